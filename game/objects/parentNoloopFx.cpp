// A one-pass animation of any sprite its creator gives it: gone at the end of the pass.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_parentNoloopFx_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentNoloopFx_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
