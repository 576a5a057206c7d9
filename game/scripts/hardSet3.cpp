// The hard-mode spawn set of the limbo: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(hardSet3) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_hardSet3");
    result.SetReal(0);
    // The cap of 16 survives only for levels outside 1–3. Each listed level overrides it with 12
    // and writes channels, while other levels write none.
    Set(self, var::enemyMaxCount, 16);
    switch (SpawnLevel()) {
        case 1:
            Set(self, var::enemyMaxCount, 12);
            // Three channels are written, with last argument 2: two seven-object mixed rows with
            // close numbers (320/100/50 and 320/92/64), and a shard row with first number 0 and
            // fifth number 3.
            WriteSpawnLevel(self,
                            {
                                {320, 100, 50, 1, 1, 0, {object::gasAscendFast, object::gasStraightBounce, object::gasWander, object::enmRedJelly, object::gasChaser, object::enmMohawkmon, object::enmRedBall}},
                                {320, 92, 64, 1, 1, 0, {object::enmSquid, object::enmTurtle, object::enmEyefish, object::enmBat, object::enmObake, object::enmWanderSkull, object::limboDebris}},
                                {0, 64, 32, 1, 3, 0, {object::limboShard}},
                            },
                            2);
            break;
        case 2:
            Set(self, var::enemyMaxCount, 12);
            // The rows and cap are identical to level 1.
            WriteSpawnLevel(self,
                            {
                                {320, 100, 50, 1, 1, 0, {object::gasAscendFast, object::gasStraightBounce, object::gasWander, object::enmRedJelly, object::gasChaser, object::enmMohawkmon, object::enmRedBall}},
                                {320, 92, 64, 1, 1, 0, {object::enmSquid, object::enmTurtle, object::enmEyefish, object::enmBat, object::enmObake, object::enmWanderSkull, object::limboDebris}},
                                {0, 64, 32, 1, 3, 0, {object::limboShard}},
                            },
                            2);
            break;
        case 3:
            Set(self, var::enemyMaxCount, 12);
            // Again identical to levels 1 and 2, so within levels 1–3 the spawn level changes
            // nothing in this set; a change to one level's rows leaves the others as they are.
            WriteSpawnLevel(self,
                            {
                                {320, 100, 50, 1, 1, 0, {object::gasAscendFast, object::gasStraightBounce, object::gasWander, object::enmRedJelly, object::gasChaser, object::enmMohawkmon, object::enmRedBall}},
                                {320, 92, 64, 1, 1, 0, {object::enmSquid, object::enmTurtle, object::enmEyefish, object::enmBat, object::enmObake, object::enmWanderSkull, object::limboDebris}},
                                {0, 64, 32, 1, 3, 0, {object::limboShard}},
                            },
                            2);
            break;
        default:
            break;
    }
    return result;
}
