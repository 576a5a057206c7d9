// The catacombs' numbers and chunk sets: tall chunks, two side rooms (three
// on the last level).
#include "LevelBuild.h"

using namespace gc;
using namespace game;

// Declared here so the Run calls below can name them.
GAME_SCRIPT(scrStartPat2);
GAME_SCRIPT(scrEndPat2);
GAME_SCRIPT(scrLeftPat2);
GAME_SCRIPT(scrRightPat2);
GAME_SCRIPT(scrShopPat2);

GAME_SCRIPT(scrLevelPat2) {
    Trace trace("vnx_Script_scrLevelPat2");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double level = Real(*G(var::level));
    // levelLength is 13 plus the level, e.g. level 2 gives 15.
    I(self, var::extraColumn)->SetReal(3);
    I(self, var::levelLength)->SetReal(13 + level);
    I(self, var::genCount)->SetReal(-10);
    // Both choices are 2, so the amount is always 2 until level 3 sets it to 3.
    I(self, var::rightRoomAmt)->SetReal(Choose(self, {R(2), R(2)}));
    if (level == 3) I(self, var::rightRoomAmt)->SetReal(3);
    I(self, var::rightRoomMade)->SetReal(0);
    I(self, var::leftRoomAmt)->SetReal(0);
    I(self, var::shopMade)->SetReal(0);
    // The parts run in start, end, left, right, shop order before the main chunk set is filled.
    trace.Line(15);
    Run(vnx_Script_scrStartPat2, self, other);
    Run(vnx_Script_scrEndPat2, self, other);
    Run(vnx_Script_scrLeftPat2, self, other);
    Run(vnx_Script_scrRightPat2, self, other);
    Run(vnx_Script_scrShopPat2, self, other);
    FillChunks(self, var::partMain, chunk::scrLevelPat2);
    return result;
}
