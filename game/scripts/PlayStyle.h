// The five play styles (0 to 4): what the style menu previews and what the
// player uses in play. Shared by the style scripts and the unlock notices.
#pragma once
#include <cstdint>

#include "game_ids.h"

namespace gc {

constexpr int32_t kStyleCount = 5;

struct StylePreview {
    int32_t idle, run, air, spin, shoot;
    double runSpeed, idleSpeed;
};

// The style menu's animations (not quite the in-play set: see StyleSprites).
constexpr StylePreview kStylePreviews[kStyleCount] = {
    {game::sprite::sprPlayerIdle, game::sprite::sprPlayerRunExg, game::sprite::sprPlayerAir, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, 0.25, 0.1},
    {game::sprite::sprPlayerIdleBun, game::sprite::sprPlayerRunHandsUp, game::sprite::sprPlayerAirHands, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, 0.3, 0.1},
    {game::sprite::sprPlayerSpin, game::sprite::sprPlayerRunSpin, game::sprite::sprPlayerAir, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, 0.3, 0.1},
    {game::sprite::sprPlayerIdleLevi, game::sprite::sprPlayerRunLevi, game::sprite::sprPlayerAir, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, 0.3, 0.1},
    {game::sprite::sprPlayerIdleHandstand, game::sprite::sprPlayerRunHandstand, game::sprite::sprPlayerAir, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, 0.3, 0.1},
};

struct StyleSprites {
    int32_t idle, run, air, spin, shoot, yay;
};

// The player's animation states in play.
constexpr StyleSprites kStyleSprites[kStyleCount] = {
    {game::sprite::sprPlayerIdle, game::sprite::sprPlayerRunExg, game::sprite::sprPlayerAir, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, game::sprite::sprPlayerYay},
    {game::sprite::sprPlayerIdleBun, game::sprite::sprPlayerRunHandsUp, game::sprite::sprPlayerAirHands, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, game::sprite::sprPlayerYay},
    {game::sprite::sprPlayerIdleBoulder, game::sprite::sprPlayerRunSpin, game::sprite::sprPlayerAirSpin, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, game::sprite::sprPlayerYay},
    {game::sprite::sprPlayerIdleLevi, game::sprite::sprPlayerRunLevi, game::sprite::sprPlayerRunLevi, game::sprite::sprPlayerSpin,
     game::sprite::sprPlayerShoot, game::sprite::sprPlayerYay},
    {game::sprite::sprPlayerIdleHandstand, game::sprite::sprPlayerRunHandstand, game::sprite::sprPlayerAirHandstand,
     game::sprite::sprPlayerSpin, game::sprite::sprPlayerShoot, game::sprite::sprPlayerYay},
};

}  // namespace gc
