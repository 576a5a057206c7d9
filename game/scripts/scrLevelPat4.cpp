// The aquifer's numbers and chunk sets: few, short levels of main chunks with
// fillers between them; the first level opens with the splash into the water.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrStartPat4);
GAME_SCRIPT(scrStartPat4Splash);
GAME_SCRIPT(scrEndPat4);
GAME_SCRIPT(scrAquiferFiller);
GAME_SCRIPT(scrRightPat4);
GAME_SCRIPT(scrShopPat4);

GAME_SCRIPT(scrLevelPat4) {
    Trace trace("vnx_Script_scrLevelPat4");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double level = Real(*G(var::level));
    I(self, var::extraColumn)->SetReal(4);
    I(self, var::levelLength)->SetReal((Truth(*G(var::hardMode)) ? 4 : 5) + level);
    I(self, var::genCount)->SetReal(level == 1 ? -10 : -1);
    I(self, var::rightRoomAmt)->SetReal(Choose(self, {R(2)}));
    I(self, var::rightRoomMade)->SetReal(0);
    I(self, var::leftRoomAmt)->SetReal(Choose(self, {R(0), R(1), R(1), R(1)}));
    I(self, var::shopMade)->SetReal(0);
    trace.Line(14);
    Run(level == 1 ? vnx_Script_scrStartPat4Splash : vnx_Script_scrStartPat4, self, other);
    Run(vnx_Script_scrEndPat4, self, other);
    Run(vnx_Script_scrAquiferFiller, self, other);
    Run(vnx_Script_scrRightPat4, self, other);
    Run(vnx_Script_scrShopPat4, self, other);
    FillChunks(self, var::partMain, chunk::scrLevelPat4);
    return result;
}
