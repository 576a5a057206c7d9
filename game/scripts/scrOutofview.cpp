// Destroys the caller in the level room when it is more than 160 above view
// 0's top or more than 3000 below that same top edge.
#include "Function/Function_Game.h"
#include "ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrOutofview");
    result.SetReal(0);
    const double y = Real(BuiltinGet(self, builtin::y));
    if (!Less(y, ViewGet(self, other, kViewY) - 160) && !Greater(y, ViewGet(self, other, kViewY) + 3000)) return result;
    if (Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) instance_destroy_native(self, other, 0, nullptr);
    return result;
}
