// Lowers the game speed for a number of steps; never raises it.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(speedChange) {
    (void)other;
    Trace trace("vnx_Script_speedChange");
    result.SetReal(0);
    const SValue speed = Arg(argc, argv, 0);
    if (Greater(Real(speed), Real(BuiltinGet(self, builtin::room_speed)))) return result;
    BuiltinSet(self, builtin::room_speed, ARRAY_INDEX_NONE, speed);
    const SValue duration = Arg(argc, argv, 1);
    Variable_SetValueForTarget(object::objControlerN, Game_VariableList()[builtin::alarm]->id, 0, &duration);
    return result;
}
