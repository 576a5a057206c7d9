// A burst of flash balls scattered around a point.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrFlashballfx) {
    (void)other;
    Trace trace("vnx_Script_scrFlashballfx");
    result.SetReal(0);
    const int pieces = BurstCount(self, argc, argv);
    *I(self, var::pvary) = Arg(argc, argv, 4);
    // A count of zero or less creates nothing.
    for (int k = 0; k < pieces; ++k) {
        const double spread = Real(*I(self, var::pvary));
        // Each ball falls within pvary pixels of (smx, smy) on each axis: pvary 6 gives an x from
        // smx - 6 to smx + 6. smx and smy are read from self, not from this call's arguments.
        const double x = Real(*I(self, var::smx)) + Real(Call(self, nullptr, func::random_range, {R(-spread), R(spread)}));
        const double y = Real(*I(self, var::smy)) + Real(Call(self, nullptr, func::random_range, {R(-spread), R(spread)}));
        Create(self, x, y, object::fxFlashBall);
    }
    return result;
}
