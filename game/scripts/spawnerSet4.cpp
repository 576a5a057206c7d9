// The spawn set of the aquifer: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(spawnerSet4) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_spawnerSet4");
    result.SetReal(0);
    // Cap of 20 before any level; unlike the limbo set, no level here changes it.
    Set(self, var::enemyMaxCount, 20);
    switch (SpawnLevel()) {
        case 1:
            // Four channels in each level, hence the last argument 3. The bubble channel starts at
            // 0, so it fires as soon as spawnerStep counts a step, then every 32 to 64 of depth
            // (48 plus or minus up to 16), one to three bubbles each time.
            WriteSpawnLevel(self,
                            {
                                {1200, 200, 16, 1, 1, 0, {object::enmTurtle}},
                                {2500, 160, 32, 1, 1, 0, {object::enmSquid, object::enmSquid}},
                                {0, 48, 16, 1, 3, 0, {object::airBubbleMicro}},
                                {1000, 240, 32, 1, 1, 0, {object::enmRedJelly, object::enmRedJelly, object::enmRedJelly}},
                            },
                            3);
            break;
        case 2:
            // The last squid channel's fewest is 0, so one of its firings can place nothing. The
            // mixed channel places one or two enemies, each picked from a list where red jellies
            // are half the names.
            WriteSpawnLevel(self,
                            {
                                {800, 180, 16, 1, 1, 0, {object::enmTurtle, object::enmTurtle}},
                                {800, 250, 32, 1, 2, 0, {object::enmMohawkmon, object::enmSquid, object::enmRedJelly, object::enmRedJelly}},
                                {0, 48, 16, 1, 3, 0, {object::airBubbleMicro}},
                                {1000, 480, 80, 0, 1, 0, {object::enmSquid}},
                            },
                            3);
            break;
        case 3:
            // In the third level, the squid channel fires after 1500 of depth and then every 520
            // to 680, placing two to four squid each time.
            WriteSpawnLevel(self,
                            {
                                {800, 180, 16, 1, 1, 0, {object::enmTurtle, object::enmTurtle}},
                                {800, 200, 32, 1, 1, 0, {object::enmMohawkmon, object::enmSquid, object::enmMohawkmon, object::enmRedJelly}},
                                {0, 48, 16, 1, 3, 0, {object::airBubbleMicro}},
                                {1500, 600, 80, 2, 4, 0, {object::enmSquid}},
                            },
                            3);
            break;
        default:
            break;
    }
    return result;
}
