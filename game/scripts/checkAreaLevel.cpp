// The furthest code of this run in the caller's reached (area * 10 + level,
// 90 once the game is cleared, 100 more in hard mode), and the record raised
// to it. The file is written by the end-of-run save.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(checkAreaLevel) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_checkAreaLevel");
    result.SetReal(0);
    double reached = Real(*G(var::area)) * 10 + Real(*G(var::level));
    if (Equal(*G(var::bossDead), R(2))) reached = 90;
    if (Truth(*G(var::hardMode))) reached += 100;
    I(self, var::reached)->SetReal(reached);
    if (Greater(reached, Real(*G(var::recordFurthestReached)))) G(var::recordFurthestReached)->SetReal(reached);
    return result;
}
