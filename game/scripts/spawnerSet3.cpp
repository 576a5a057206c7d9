// The spawn set of the limbo: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(spawnerSet3) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_spawnerSet3");
    result.SetReal(0);
    // 16 stays the cap only for a level outside 1 to 3, because each listed level lowers it to 8.
    Set(self, var::enemyMaxCount, 16);
    switch (SpawnLevel()) {
        case 1:
            Set(self, var::enemyMaxCount, 8);
            // A sixth number of 1 makes spawnerStep place that channel's enemies on the grid above
            // the view instead of below it, so the descending gas comes in from above while the
            // rest rise from below.
            WriteSpawnLevel(self,
                            {
                                {320, 260, 32, 1, 1, 0, {object::gasStraightBounce, object::gasAscendFast, object::gasWander, object::gasAscendFast}},
                                {1000, 480, 32, 1, 1, 1, {object::gasDescendFast}},
                                {0, 64, 32, 1, 3, 0, {object::limboShard}},
                            },
                            2);
            break;
        case 2:
            Set(self, var::enemyMaxCount, 8);
            // Four entries here, so the last argument is 3.
            WriteSpawnLevel(self,
                            {
                                {0, 240, 40, 1, 1, 0, {object::gasStraightBounce, object::gasAscendFast, object::gasWander, object::gasAscendFast}},
                                {1000, 460, 32, 1, 2, 1, {object::gasDescendFast, object::gasDescendFast}},
                                {320, 240, 32, 0, 0, 0, {object::gasStraightBounce}},
                                {0, 64, 32, 1, 3, 0, {object::limboShard}},
                            },
                            3);
            break;
        case 3:
            Set(self, var::enemyMaxCount, 8);
            // The shard channel starts at 0, so it fires on the first step spawnerStep counts. It
            // then resets to 64 plus or minus up to 32, placing one to three shards every 32 to 96
            // of depth.
            WriteSpawnLevel(self,
                            {
                                {0, 240, 100, 1, 2, 0, {object::gasStraightBounce, object::gasAscendFast, object::gasWander, object::gasChaser}},
                                {0, 360, 32, 1, 2, 1, {object::gasDescendFast}},
                                {0, 64, 32, 1, 3, 0, {object::limboShard}},
                            },
                            2);
            break;
        default:
            break;
    }
    return result;
}
