// The afterimage variant of a player sprite.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrAfterImageGet) {
    Trace trace("vnx_Script_scrAfterImageGet");
    (void)self, (void)other;
    static constexpr int32_t kPairs[][2] = {{sprite::sprPlayerIdle, sprite::sprPlayerIdleAi}, {sprite::sprPlayerRun, sprite::sprPlayerRunAi},
                                            {sprite::sprPlayerSpin, sprite::sprPlayerSpinAi}, {sprite::sprPlayerYay, sprite::sprPlayerYayAi},
                                            {sprite::sprPlayerAir, sprite::sprPlayerAirAi},   {sprite::sprPlayerShoot, sprite::sprPlayerShootAi}};
    // Default when there is no argument or argv[0] matches no pair: the air afterimage.
    result.SetReal(sprite::sprPlayerAirAi);
    if (argc < 1) return result;
    // Compares argv[0] with each left sprite in table order; on a match, e.g. sprPlayerRun, the
    // right one (sprPlayerRunAi) replaces the default and the search stops.
    for (const auto& pair : kPairs)
        if (Equal(*argv[0], R(pair[0]))) {
            result.SetReal(pair[1]);
            break;
        }
    return result;
}
