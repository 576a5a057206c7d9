// Charge from gems for the unused charge mechanism: the streak grows by twice
// the amount and the player's alarm 8 runs the depletion later.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(gainCharge) {
    Trace trace("vnx_Script_gainCharge");
    result.SetReal(0);
    SValue* streak = G(var::currencyStreak);
    streak->SetReal(Real(*streak) + Real(Arg(argc, argv, 0)) * 2);
    With(self, other, object::objPlayer_n, [&](CInstance* player) {
        G(var::puDepletionRate)->SetReal(0);
        BuiltinSet(player, builtin::alarm, 8, R(60));
        if (Real(*streak) >= 100) BuiltinSet(player, builtin::alarm, 8, R(180));
    });
    return result;
}
