// The contact mover of the player against one-way platforms: its diagonal
// step onto a platform edge also stops at walls.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPlayerPlatformCollision) {
    (void)other;
    Trace trace("vnx_Script_scrPlayerPlatformCollision");
    result.SetReal(0);
    Player_ContactMove(self, argc > 0 ? int32_t(Real(*argv[0])) : -4, true);
    return result;
}
