// The older blend-mode call, passed on to the GPU state.
#include "GameCode.h"

GAME_SCRIPT(draw_set_blend_mode) {
    gc::Trace trace("vnx_Script_draw_set_blend_mode");
    result.SetReal(0);
    const SValue mode = argc > 0 ? *argv[0] : SValue();
    gc::Call(self, other, game::func::gpu_set_blendmode, {mode});
    return result;
}
