// The hard-mode spawn set of the aquifer: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(hardSet4) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_hardSet4");
    result.SetReal(0);
    // The cap is 20 for every level; levels other than 1–3 write no channels.
    Set(self, var::enemyMaxCount, 20);
    switch (SpawnLevel()) {
        case 1:
            // Five channels are written, with last argument 4: a turtle row, a squid row listing
            // the squid twice, a micro-bubble row, a jelly-and-squid row listing the red jelly
            // twice, and a small-bubble row. Both bubble rows start their first number at 0.
            WriteSpawnLevel(self,
                            {
                                {1200, 1000, 16, 1, 1, 0, {object::enmTurtle}},
                                {100, 600, 120, 1, 2, 0, {object::enmSquid, object::enmSquid}},
                                {0, 48, 16, 1, 3, 0, {object::airBubbleMicro}},
                                {1000, 210, 32, 1, 2, 0, {object::enmRedJelly, object::enmRedJelly, object::enmSquid}},
                                {0, 128, 16, 1, 1, 0, {object::airBubbleS}},
                            },
                            4);
            break;
        case 2:
            // The same as level 1, except that the fourth row's middle object becomes the mohawk
            // enemy and the small-bubble row's second number drops from 128 to 112.
            WriteSpawnLevel(self,
                            {
                                {1200, 1000, 16, 1, 1, 0, {object::enmTurtle}},
                                {100, 600, 120, 1, 2, 0, {object::enmSquid, object::enmSquid}},
                                {0, 48, 16, 1, 3, 0, {object::airBubbleMicro}},
                                {1000, 210, 32, 1, 2, 0, {object::enmRedJelly, object::enmMohawkmon, object::enmSquid}},
                                {0, 112, 16, 1, 1, 0, {object::airBubbleS}},
                            },
                            4);
            break;
        case 3:
            // The same as level 2, except that the fourth row's second number drops from 210 to
            // 200.
            WriteSpawnLevel(self,
                            {
                                {1200, 1000, 16, 1, 1, 0, {object::enmTurtle}},
                                {100, 600, 120, 1, 2, 0, {object::enmSquid, object::enmSquid}},
                                {0, 48, 16, 1, 3, 0, {object::airBubbleMicro}},
                                {1000, 200, 32, 1, 2, 0, {object::enmRedJelly, object::enmMohawkmon, object::enmSquid}},
                                {0, 112, 16, 1, 1, 0, {object::airBubbleS}},
                            },
                            4);
            break;
        default:
            break;
    }
    return result;
}
