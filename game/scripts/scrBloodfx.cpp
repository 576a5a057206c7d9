// Two smoke puffs rising apart from the caller: an enemy's death or stomp.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(emitMovingFx);

GAME_SCRIPT(scrBloodfx) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrBloodfx");
    result.SetReal(0);
    // Both puffs start from this one read of the caller's position.
    const SValue x = BuiltinGet(self, builtin::x), y = BuiltinGet(self, builtin::y);
    const double right = Real(Call(self, nullptr, func::random, {R(20)}));
    Run(vnx_Script_emitMovingFx, self, other, {x, y, R(sprite::sprSmoke), R(0.5), R(right), R(2)});
    // A draw of 5 gives 175, so this puff's angle lies between 160 and 180, mirroring the first
    // puff's 0 to 20.
    const double left = 180 - Real(Call(self, nullptr, func::random, {R(20)}));
    Run(vnx_Script_emitMovingFx, self, other, {x, y, R(sprite::sprSmoke), R(0.5), R(left), R(2)});
    return result;
}
