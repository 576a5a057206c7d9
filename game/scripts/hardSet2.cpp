// The hard-mode spawn set of the catacombs: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(hardSet2) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_hardSet2");
    result.SetReal(0);
    // The cap is 20 for every level; levels other than 1–3 write no channels.
    Set(self, var::enemyMaxCount, 20);
    switch (SpawnLevel()) {
        case 1:
            // Three channels are written, with last argument 2: bats and obake, wandering gas, and
            // a lone obake row whose numbers (1600, 600, 120) are the largest here.
            WriteSpawnLevel(self,
                            {
                                {0, 480, 80, 1, 1, 0, {object::enmBat, object::enmObake}},
                                {600, 320, 48, 1, 1, 0, {object::gasWander}},
                                {1600, 600, 120, 1, 1, 0, {object::enmObake}},
                            },
                            2);
            break;
        case 2:
            // The same as level 1, except that wander skulls replace bats and the gas row adds
            // gasChaser ahead of gasWander.
            WriteSpawnLevel(self,
                            {
                                {0, 480, 80, 1, 1, 0, {object::enmWanderSkull, object::enmObake}},
                                {600, 320, 48, 1, 1, 0, {object::gasChaser, object::gasWander}},
                                {1600, 600, 120, 1, 1, 0, {object::enmObake}},
                            },
                            2);
            break;
        case 3:
            // The same lists as level 2; the first row's second number drops from 480 to 320, and
            // the gas row's fifth number rises from 1 to 2.
            WriteSpawnLevel(self,
                            {
                                {0, 320, 80, 1, 1, 0, {object::enmWanderSkull, object::enmObake}},
                                {600, 320, 48, 1, 2, 0, {object::gasChaser, object::gasWander}},
                                {1600, 600, 120, 1, 1, 0, {object::enmObake}},
                            },
                            2);
            break;
        default:
            break;
    }
    return result;
}
