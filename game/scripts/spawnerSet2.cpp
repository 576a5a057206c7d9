// The spawn set of the catacombs: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(spawnerSet2) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_spawnerSet2");
    result.SetReal(0);
    // Same cap of 20 as the cavern. spawnerStep checks it against the number of enemies alive
    // before it counts down any channel.
    Set(self, var::enemyMaxCount, 20);
    switch (SpawnLevel()) {
        case 1:
            // spawnerStep reads each entry this way: the first number is the depth left before the
            // first firing, and the second is the depth it resets to, moved up or down by a random
            // amount up to the third. Here the first channel fires after 800 of depth, then every
            // 120 to 360.
            WriteSpawnLevel(self,
                            {
                                {800, 240, 120, 1, 1, 0, {object::enmObake}},
                                {1000, 400, 80, 1, 1, 0, {object::gasWander, object::enmBat}},
                                {2000, 1200, 300, 0, 1, 0, {object::enmObake}},
                            },
                            2);
            break;
        case 2:
            WriteSpawnLevel(self,
                            {
                                {1500, 320, 100, 1, 1, 0, {object::enmWanderSkull, object::enmObake, object::enmObake, object::enmObake}},
                                {600, 400, 80, 1, 1, 0, {object::enmObake, object::gasWander, object::gasWander}},
                            },
                            1);
            break;
        case 3:
            // In the third level, the gas and obake channels place one or two per firing; their
            // fourth and fifth numbers are the fewest and the most.
            WriteSpawnLevel(self,
                            {
                                {1000, 640, 120, 1, 1, 0, {object::enmWanderSkull}},
                                {600, 400, 80, 1, 2, 0, {object::gasWander}},
                                {800, 1200, 300, 1, 2, 0, {object::enmObake}},
                            },
                            2);
            break;
        default:
            break;
    }
    return result;
}
