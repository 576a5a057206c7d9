// The cavern's numbers and chunk sets: short levels with two or three side
// rooms; the very first level of a fresh game has a longer lead-in, and the
// first level gets no shop but in play style 4.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat1);
GAME_SCRIPT(scrEndPat1);
GAME_SCRIPT(scrRightPat1);
GAME_SCRIPT(scrShopPat1);

GAME_SCRIPT(scrLevelPat1) {
    Trace trace("vnx_Script_scrLevelPat1");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double level = Real(*G(var::level));
    I(self, var::extraColumn)->SetReal(level + 1);
    I(self, var::levelLength)->SetReal(15 + level);
    I(self, var::genCount)->SetReal(-10);
    if (level == 1 && !Equal(*G(var::firstBoot), R(2))) {
        I(self, var::genCount)->SetReal(-30);
        G(var::firstBoot)->SetReal(2);
    }
    I(self, var::rightRoomAmt)->SetReal(Choose(self, {R(2), R(2), R(3)}));
    I(self, var::rightRoomMade)->SetReal(0);
    I(self, var::shopMade)->SetReal(0);
    if (Equal(*G(var::area), R(1)) && level == 1 && !Equal(*G(var::playStyle), R(4))) {
        I(self, var::shopMade)->SetReal(1);
        I(self, var::rightRoomAmt)->SetReal(2);
    }
    trace.Line(20);
    Run(vnx_Script_scrStartPat1, self, other);
    Run(vnx_Script_scrEndPat1, self, other);
    Run(vnx_Script_scrRightPat1, self, other);
    Run(vnx_Script_scrShopPat1, self, other);
    FillChunks(self, var::partMain, chunk::scrLevelPat1);
    return result;
}
