// The player's landing and turning dust: one copy, its mirror, or both (emitTo
// 0 both, 1 only the mirrored, -1 only the unmirrored), played once.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_objJumpSmallerFx_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objJumpSmallerFx_Create_0");
    // Starting at frame 0 and advancing half a frame per step, each sprite frame stays on screen
    // for two steps.
    SetBuiltin(self, builtin::image_index, 0);
    SetBuiltin(self, builtin::image_speed, 0.5);
    // With emitTo left at 0, both copies are drawn unless it is changed after creation.
    SetVar(self, var::emitTo, 0);
}

void vnx_Object_objJumpSmallerFx_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objJumpSmallerFx_Draw_0");
    const SValue emitTo = *I(self, var::emitTo);
    // image_index grows in half steps (0, 0.5, 1, ...). Truncating it makes both copies show the
    // same whole frame: 2.5 draws frame 2.
    const double frame = Real_TruncToInt32(Builtin(self, builtin::image_index));
    auto copy = [&](double xscale) {
        Call(self, other, func::draw_sprite_ext,
             {R(sprite::sprJumpSmallerFx), R(frame), R(X(self)), R(Y(self)), R(xscale), R(1), R(0), R(0xFFFFFF), R(1)});
    };
    // Both copies share the same origin, with x scale 1 and -1. Any emitTo other than 1 or -1
    // draws both.
    if (!Equal(emitTo, R(1))) copy(1);
    if (!Equal(emitTo, R(-1))) copy(-1);
}

// Other event 7 fires when the animation passes its last frame, so the dust removes itself after
// one play.
void vnx_Object_objJumpSmallerFx_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objJumpSmallerFx_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
