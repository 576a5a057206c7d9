// 1 when the caller lies above view 0's top by more than `above` or below its
// bottom edge by more than `below`; destroys nothing.
#include "ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(checkOutOfViewV) {
    Trace trace("vnx_Script_checkOutOfViewV");
    const double above = argc > 0 ? Real(*argv[0]) : 0;
    const double below = argc > 1 ? Real(*argv[1]) : 0;
    const double y = Real(BuiltinGet(self, builtin::y));
    bool outside = Less(y, ViewGet(self, other, kViewY) - above);
    if (!outside) outside = Greater(y, ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) + below);
    result.SetReal(outside ? 1 : 0);
    return result;
}
