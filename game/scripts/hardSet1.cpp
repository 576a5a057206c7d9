// The hard-mode spawn set of the cavern: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(hardSet1) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_hardSet1");
    result.SetReal(0);
    // The cap is set before the level switch, so it holds for every level, including those outside
    // 1–3 where no channels are written.
    Set(self, var::enemyMaxCount, 20);
    switch (SpawnLevel()) {
        case 1:
            // Two channels are written: a mixed-enemy row and a neon red ball row. The six numbers
            // come before each object list, and the last argument is 1 for every level of this
            // set.
            WriteSpawnLevel(self,
                            {
                                {160, 240, 64, 1, 2, 0, {object::enmWhiteJelly, object::enmBat, object::enmEyefish, object::enmRedBall}},
                                {160, 360, 32, 1, 1, 1, {object::neonRedBall}},
                            },
                            1);
            break;
        case 2:
            // The same two kinds of channel as level 1, in reverse order. The neon row's second
            // and third numbers rise to 300 and 100, and the enemy row's second number drops to
            // 220.
            WriteSpawnLevel(self,
                            {
                                {160, 300, 100, 1, 1, 1, {object::neonRedBall}},
                                {160, 220, 32, 1, 2, 0, {object::enmRedBall, object::enmBat, object::enmEyefish, object::enmWhiteJelly}},
                            },
                            1);
            break;
        case 3:
            // The neon list names neonRedBall twice. The enemy row's first number rises to 800,
            // and that row drops the white jelly.
            WriteSpawnLevel(self,
                            {
                                {160, 240, 64, 1, 1, 1, {object::neonRedBall, object::neonRedBall}},
                                {800, 200, 32, 1, 1, 0, {object::enmRedBall, object::enmBat, object::enmEyefish}},
                            },
                            1);
            break;
        default:
            break;
    }
    return result;
}
