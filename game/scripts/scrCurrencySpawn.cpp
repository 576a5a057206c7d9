// Turns a value in gems into gem pickups at the caller: large gems worth 10
// first, then small ones worth 2 (an odd rest rounds up by one gem). The gems
// of an enemy stomped this very step fly to the player at once.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

void Drop(CInstance* self, SValue* myGem, double worth, bool large, bool attracted) {
    *myGem = Create(self, B(self, builtin::x), B(self, builtin::y), object::objCurrency);
    CInstance* gem = Inst(*myGem);
    if (!gem) return;
    Set(gem, var::getAmount, worth);
    if (large) Set(gem, var::size, 1);
    if (attracted) Set(gem, var::attracted, 1);
}

}  // namespace

GAME_SCRIPT(scrCurrencySpawn) {
    (void)other;
    Trace trace("vnx_Script_scrCurrencySpawn");
    result.SetReal(0);
    SValue* amount = I(self, var::moniAmount);
    *amount = Arg(argc, argv, 0);
    if (amount->Kind() != VALUE_REAL) amount->SetReal(Real(*amount));
    Set(self, var::atrState, 0);
    const double parent = Real(Call(self, self, func::object_get_parent, {BuiltinGet(self, builtin::object_index)}));
    if (Same(parent, object::subparentEnemy) && Same(V(self, var::stomped), 1)) Set(self, var::atrState, 1);
    const bool attracted = T(self, var::atrState);
    SValue* myGem = I(self, var::myGem);
    // A value no gem count could pay out is not dropped at all.
    if (!std::isfinite(Real(*amount)) || Real(*amount) > 1e6) return result;
    while (AtLeast(Real(*amount), 10)) {
        Drop(self, myGem, 10, true, attracted);
        amount->SetReal(Real(*amount) - 10);
    }
    trace.Line(12);
    while (Greater(Real(*amount), 0)) {
        Drop(self, myGem, 2, false, attracted);
        amount->SetReal(Real(*amount) - 2);
    }
    return result;
}
