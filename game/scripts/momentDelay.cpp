// The hit-stop: half speed until the controller's next alarm pass, so the
// frame after a hit lasts twice as long. Never stacks with another slow-down.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(momentDelay) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_momentDelay");
    result.SetReal(0);
    if (!Equal(BuiltinGet(self, builtin::room_speed), R(60))) return result;
    With(self, other, object::objControlerN, [](CInstance* controller) {
        BuiltinSet(controller, builtin::room_speed, ARRAY_INDEX_NONE, R(30));
        I(controller, var::slown)->SetReal(30);
        BuiltinSet(controller, builtin::alarm, 0, R(1));
    });
    return result;
}
