// The spawner's start: counters at zero, switched off, and the spawn set of
// the area (the hard-mode one when hard mode is on).
#include "EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(spawnerSet1);
GAME_SCRIPT(spawnerSet2);
GAME_SCRIPT(spawnerSet3);
GAME_SCRIPT(spawnerSet4);
GAME_SCRIPT(spawnerSet5);
GAME_SCRIPT(hardSet1);
GAME_SCRIPT(hardSet2);
GAME_SCRIPT(hardSet3);
GAME_SCRIPT(hardSet4);

GAME_SCRIPT(spawnerInit) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_spawnerInit");
    result.SetReal(0);
    Set(self, var::depthMeasure, 0);
    Set(self, var::falldepthMem, 0);
    Set(self, var::enemyMaxCount, 10);
    Set(self, var::active, 0);
    const double area = GV(var::area);
    const bool hard = GT(var::hardMode);
    // Set 4 serves the aquifer (area 3) and set 3 limbo (area 4).
    if (Same(area, 1)) Run(hard ? vnx_Script_hardSet1 : vnx_Script_spawnerSet1, self, other);
    else if (Same(area, 2)) Run(hard ? vnx_Script_hardSet2 : vnx_Script_spawnerSet2, self, other);
    else if (Same(area, 4)) Run(hard ? vnx_Script_hardSet3 : vnx_Script_spawnerSet3, self, other);
    else if (Same(area, 3)) Run(hard ? vnx_Script_hardSet4 : vnx_Script_spawnerSet4, self, other);
    else if (Same(area, 5)) Run(vnx_Script_spawnerSet5, self, other);
    return result;
}
