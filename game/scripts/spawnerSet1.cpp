// The spawn set of the cavern: the cap on active enemies and, per level,
// the channels the spawner counts down and fires.
#include "SpawnSets.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(spawnerSet1) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_spawnerSet1");
    result.SetReal(0);
    // Cap on active enemies for this area, replacing the 10 that spawnerInit writes; spawnerStep
    // fires nothing while the count of enemies is at or above it.
    Set(self, var::enemyMaxCount, 20);
    // A level outside 1 to 3 falls to default and writes no channels, so only the cap changes.
    switch (SpawnLevel()) {
        case 1:
            WriteSpawnLevel(self,
                            {
                                {160, 160, 32, 1, 1, 0, {object::enmWhiteJelly}},
                            },
                            0);
            break;
        case 2:
            // The last argument is one less than the entry count. Five of the six names in the
            // second entry are bats, so a name picked at random from that list is a bat about five
            // times in six.
            WriteSpawnLevel(self,
                            {
                                {160, 240, 120, 1, 1, 0, {object::enmWhiteJelly}},
                                {2000, 360, 32, 1, 1, 0, {object::enmRedBall, object::enmBat, object::enmBat, object::enmBat, object::enmBat, object::enmBat}},
                            },
                            1);
            break;
        case 3:
            WriteSpawnLevel(self,
                            {
                                {160, 320, 64, 1, 1, 0, {object::enmWhiteJelly, object::enmWhiteJelly}},
                                {800, 560, 100, 1, 1, 0, {object::enmBat, object::enmBat}},
                                {1300, 800, 100, 1, 1, 0, {object::enmRedBall, object::enmRedBall, object::enmRedBall}},
                            },
                            2);
            break;
        default:
            break;
    }
    return result;
}
