// Hard limbo's numbers and chunk sets: an empty shaft with one side room; the first level has a long lead-in.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

// Declared here so the Run calls below can name them.
GAME_SCRIPT(scrStartPatLimboHard);
GAME_SCRIPT(scrEndPatLimboHard);
GAME_SCRIPT(scrLeftPatLimboHard);
GAME_SCRIPT(scrRightPatLimboHard);
GAME_SCRIPT(scrShopPatLimboHard);

GAME_SCRIPT(scrLevelPatLimboHard) {
    Trace trace("vnx_Script_scrLevelPatLimboHard");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double level = Real(*G(var::level));
    I(self, var::extraColumn)->SetReal(7);
    // Example: level 3 gives a length of 19.
    I(self, var::levelLength)->SetReal(16 + level);
    // -34 on the first level is the long lead-in; every later level starts at -10.
    I(self, var::genCount)->SetReal(level == 1 ? -34 : -10);
    // Exactly one right room; the made counters and shop flag start at 0 so placement begins fresh
    // each level.
    I(self, var::rightRoomAmt)->SetReal(1);
    I(self, var::rightRoomMade)->SetReal(0);
    I(self, var::leftRoomAmt)->SetReal(0);
    I(self, var::shopMade)->SetReal(0);
    trace.Line(14);
    // The parts run in start, end, left, right, shop order before the main chunk set is filled.
    Run(vnx_Script_scrStartPatLimboHard, self, other);
    Run(vnx_Script_scrEndPatLimboHard, self, other);
    Run(vnx_Script_scrLeftPatLimboHard, self, other);
    Run(vnx_Script_scrRightPatLimboHard, self, other);
    Run(vnx_Script_scrShopPatLimboHard, self, other);
    FillChunks(self, var::partMain, chunk::scrLevelPatLimboHard);
    return result;
}
