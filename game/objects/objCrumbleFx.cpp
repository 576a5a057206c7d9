// Crumbling dust played once.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_objCrumbleFx_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCrumbleFx_Create_0");
    // Starts on the first frame and advances half a frame per step.
    SetBuiltin(self, builtin::image_index, 0);
    SetBuiltin(self, builtin::image_speed, 0.5);
}

// Other event 7 fires at animation end. The dust destroys itself there, so it plays once.
void vnx_Object_objCrumbleFx_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objCrumbleFx_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
