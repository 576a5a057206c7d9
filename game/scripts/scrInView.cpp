// 1 when the caller lies inside view 0 shrunk across by marginx on both sides,
// with its top moved down by marginyTop and its bottom down by marginyBottom.
// The margins stay on the caller.
#include "ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrInView) {
    Trace trace("vnx_Script_scrInView");
    result.SetReal(0);
    const int32_t slots[3] = {var::marginx, var::marginyTop, var::marginyBottom};
    for (int i = 0; i < 3; ++i) *I(self, slots[i]) = i < argc ? *argv[i] : R(0);
    const double marginx = Real(*I(self, var::marginx));
    const double x = Real(BuiltinGet(self, builtin::x));
    const double y = Real(BuiltinGet(self, builtin::y));
    // Each edge is read once: the view getters only read, and nothing runs
    // between the tests that could move the view.
    const double viewX = ViewGet(self, other, kViewX);
    if (!Greater(x, viewX + marginx)) return result;
    if (!Less(x, viewX + ViewGet(self, other, kViewWidth) - marginx)) return result;
    const double viewY = ViewGet(self, other, kViewY);
    if (!Greater(y, viewY + Real(*I(self, var::marginyTop)))) return result;
    if (!Less(y, viewY + ViewGet(self, other, kViewHeight) + Real(*I(self, var::marginyBottom)))) return result;
    result.SetReal(1);
    return result;
}
