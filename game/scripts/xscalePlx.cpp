// Faces the player: right when the player is right of the caller, else left.
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(xscalePlx) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_xscalePlx");
    result.SetReal(0);
    BSet(self, builtin::image_xscale, Greater(GV(var::plx), X(self)) ? 1 : -1);
    return result;
}
