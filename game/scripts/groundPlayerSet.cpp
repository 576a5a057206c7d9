// The resting pose of the player when a surface room starts: a variant drawn
// per room, written into the calling player; elsewhere nothing is written.
#include "Function/Function_Math.h"
#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

// One pose: the sprite, its animation speed, the position, and the horizontal scale, where -1
// mirrors the sprite.
struct Pose {
    int32_t sprite;
    double imageSpeed;
    double x, y;
    double xscale;
};
// A room's possible poses. Slots past the filled ones are zero and must never be drawn.
struct RoomPoses {
    int32_t room;
    int64_t draw;  // irandom(draw); -1: no draw, variant 0
    Pose poses[6];
};

// irandom(n) yields 0..n inclusive, so draw must be at most the number of filled poses minus one:
// 5 with six poses, 3 with four, and 2 with three each. The double room has a single pose and no
// draw.
const RoomPoses kRooms[] = {
    {room::rmMenu,
     5,
     {{sprite::sprPlayerNap, 0.015, 112, 506, 1},
      {sprite::sprPlayerLegswing, 0.15, 112, 512, 1},
      {sprite::sprPlayerLookingDown, 0, 290, 496, 1},
      {sprite::sprPlayerGroundsit, 0, 80, 512, 1},
      {sprite::sprPlayerBalancing, 0.25, 295, 496, 1},
      {sprite::sprPlayerLookingDown, 0, 290, 496, 1}}},
    {room::rmGroundRuin,
     3,
     {{sprite::sprPlayerBalancing, 0.25, 96, 424, 1},
      {sprite::sprPlayerClimb, 0.25, 89, 464, 1},
      {sprite::sprPlayerLegswing, 0.15, 88, 485, 1},
      {sprite::sprPlayerBalancing, 0.25, 295, 496, 1}}},
    {room::rmGroundGrave,
     2,
     {{sprite::sprPlayerMourn, 0.25, 96, 512, 1},
      {sprite::sprPlayerGroundsit, 0.25, 92, 512, 1},
      {sprite::sprPlayerLookingDown, 0, 290, 496, 1}}},
    {room::rmGroundMeteor,
     2,
     {{sprite::sprPlayerBalancing, 0.25, 184, 440, 1},
      {sprite::sprPlayerPull, 0.25, 131, 480, 1},
      {sprite::sprPlayerPull, 0.25, 390, 496, -1}}},
    {room::rmGroundDouble, -1, {{sprite::sprPlayerDig, 0.3, 130, 520, 1}}},
};

}  // namespace

GAME_SCRIPT(groundPlayerSet) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_groundPlayerSet");
    result.SetReal(0);
    // If the caller's room is not in the table, the loop finds no match and every nap variable
    // keeps its old value.
    const SValue current = BuiltinGet(self, builtin::room);
    for (const RoomPoses& r : kRooms) {
        if (!Equal(current, R(r.room))) continue;
        // For example, rmGroundRuin draws 0..3; a draw of 2 picks the leg-swing pose at (88, 485)
        // with scale 1.
        const int64_t variant = r.draw < 0 ? 0 : irandom_native(r.draw);
        // napRand records which variant was chosen.
        I(self, var::napRand)->SetReal(double(variant));
        const Pose& p = r.poses[variant];
        I(self, var::napSprite)->SetReal(p.sprite);
        I(self, var::napImgSp)->SetReal(p.imageSpeed);
        I(self, var::napx)->SetReal(p.x);
        I(self, var::napy)->SetReal(p.y);
        I(self, var::napXscale)->SetReal(p.xscale);
        // Only the first matching room is used.
        break;
    }
    return result;
}
