// A rising text that replaces the caller's previous one, so a speaker never
// shows two of its lines at a time.
#include "GameCode.h"
#include "Function/Function_Game.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrRisingTextShop) {
    (void)other;
    Trace trace("vnx_Script_scrRisingTextShop");
    result.SetReal(0);
    *I(self, var::basex) = Arg(argc, argv, 0);
    *I(self, var::basey) = Arg(argc, argv, 1);
    *I(self, var::drawText) = Arg(argc, argv, 2);
    SValue* made = I(self, var::myRisingText);
    if (CInstance* previous = Inst(*made))
        With(self, other, previous->id, [](CInstance* s) { instance_destroy_native(s, s, 0, nullptr); });
    *made = Create(self, Real(*I(self, var::basex)), Real(*I(self, var::basey)), object::fxRisingText);
    if (CInstance* text = Inst(*made)) *I(text, var::text) = *I(self, var::drawText);
    return result;
}
