// A rising text in the gem colours (none in the trailer room).
#include "GameCode.h"

using namespace gc;
using namespace game;

// In the trailer room it returns before storing any argument, so basex, basey and drawText keep
// their earlier values there.
GAME_SCRIPT(scrRisingGemmy) {
    (void)other;
    Trace trace("vnx_Script_scrRisingGemmy");
    result.SetReal(0);
    if (Equal(BuiltinGet(self, builtin::room), R(room::rmTrailer))) return result;
    *I(self, var::basex) = Arg(argc, argv, 0);
    *I(self, var::basey) = Arg(argc, argv, 1);
    *I(self, var::drawText) = Arg(argc, argv, 2);
    SValue* made = I(self, var::myRisingText);
    *made = Create(self, Real(*I(self, var::basex)), Real(*I(self, var::basey)), object::fxRisingGemmyText);
    if (CInstance* text = Inst(*made)) *I(text, var::text) = *I(self, var::drawText);
    return result;
}
