// The spawn set of the boss area: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(spawnerSet5) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_spawnerSet5");
    result.SetReal(0);
    // spawnerInit runs this set for area 5 whether or not hard mode is on. spawnerStep's own
    // switch-on, when the player is below the spawner, skips area 5, so these channels count only
    // while active is already set.
    Set(self, var::enemyMaxCount, 20);
    switch (SpawnLevel()) {
        case 1:
            WriteSpawnLevel(self,
                            {
                                {100000000, 1000000, 0, 1, 1, 0, {object::FINALBOSS}},
                                {800, 160, 32, 1, 3, 0, {object::gasAscendFast, object::gasAscendFast}},
                                {1000, 240, 32, 1, 1, 1, {object::gasDescendFast}},
                                {0, 1000000, 32, 1, 1, 1, {object::aboveLaser}},
                            },
                            0);
            break;
        case 2:
            WriteSpawnLevel(self,
                            {
                                {160, 160, 32, 1, 2, 0, {object::enmWhiteJelly}},
                                {800, 360, 32, 1, 1, 0, {object::enmRedBall, object::enmBat}},
                            },
                            1);
            break;
        case 3:
            WriteSpawnLevel(self,
                            {
                                {160, 240, 64, 1, 1, 0, {object::enmWhiteJelly, object::enmBat}},
                                {800, 600, 32, 1, 2, 0, {object::enmRedBall, object::enmBat, object::enmRedBall}},
                            },
                            1);
            break;
        default:
            break;
    }
    return result;
}
