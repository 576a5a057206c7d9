// A burst of smoke puffs, each sent in a direction near the given angle.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrSmokefxAngle) {
    (void)other;
    Trace trace("vnx_Script_scrSmokefxAngle");
    result.SetReal(0);
    const int pieces = BurstCount(self, argc, argv);
    *I(self, var::smokeAngle) = Arg(argc, argv, 4);
    *I(self, var::smokeAngleVary) = Arg(argc, argv, 5);
    for (int k = 0; k < pieces; ++k) {
        const double x = Real(*I(self, var::smx)) + SmallOffset(self);
        const double y = Real(*I(self, var::smy)) + SmallOffset(self);
        SValue* smoke = I(self, var::mySmoke);
        *smoke = Create(self, x, y, object::fxSmoke);
        // The distance from the base direction is drawn first, then its side.
        const double spread = Real(Call(self, nullptr, func::random, {*I(self, var::smokeAngleVary)}));
        const double side = Real(Call(self, nullptr, func::choose, {R(1), R(-1)}));
        I(self, var::angleRand)->SetReal(Real(*I(self, var::smokeAngle)) + side * spread);
        if (CInstance* puff = Inst(*smoke)) *I(puff, var::smokedir) = *I(self, var::angleRand);
    }
    return result;
}
