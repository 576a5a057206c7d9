// The final area's numbers and chunk sets: no side-room plan of its own, a
// long lead-in before the start chunk, open drops as main chunks.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat6);
GAME_SCRIPT(scrEndPat6);
GAME_SCRIPT(scrLeftPat6);
GAME_SCRIPT(scrRightPat6);
GAME_SCRIPT(scrShopPat6);

GAME_SCRIPT(scrLevelPat6) {
    Trace trace("vnx_Script_scrLevelPat6");
    (void)argc, (void)argv;
    result.SetReal(0);
    I(self, var::extraColumn)->SetReal(1);
    I(self, var::genCount)->SetReal(-10);
    for (int32_t slot : {var::bossItemSpawn, var::rightRoomAmt, var::rightRoomMade, var::leftRoomAmt, var::shopMade})
        I(self, slot)->SetReal(0);
    Run(vnx_Script_scrStartPat6, self, other);
    Run(vnx_Script_scrEndPat6, self, other);
    Run(vnx_Script_scrLeftPat6, self, other);
    Run(vnx_Script_scrRightPat6, self, other);
    Run(vnx_Script_scrShopPat6, self, other);
    FillChunks(self, var::partMain, chunk::scrLevelPat6);
    return result;
}
