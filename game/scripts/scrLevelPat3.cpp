// Limbo's numbers and chunk sets: sparse chunks with wide gaps and three side rooms; the first level has a long lead-in.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat3);
GAME_SCRIPT(scrEndPat3);
GAME_SCRIPT(scrLeftPat3);
GAME_SCRIPT(scrRightPat3);
GAME_SCRIPT(scrShopPat3);

GAME_SCRIPT(scrLevelPat3) {
    Trace trace("vnx_Script_scrLevelPat3");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double level = Real(*G(var::level));
    I(self, var::extraColumn)->SetReal(7);
    I(self, var::levelLength)->SetReal(16 + level);
    I(self, var::genCount)->SetReal(level == 1 ? -34 : -10);
    I(self, var::rightRoomAmt)->SetReal(3);
    I(self, var::rightRoomMade)->SetReal(0);
    I(self, var::leftRoomAmt)->SetReal(0);
    I(self, var::shopMade)->SetReal(0);
    trace.Line(14);
    Run(vnx_Script_scrStartPat3, self, other);
    Run(vnx_Script_scrEndPat3, self, other);
    Run(vnx_Script_scrLeftPat3, self, other);
    Run(vnx_Script_scrRightPat3, self, other);
    Run(vnx_Script_scrShopPat3, self, other);
    FillChunks(self, var::partMain, chunk::scrLevelPat3);
    return result;
}
