// Collision masks are the manifest's: a rectangle reaches past its image, an
// empty mask overlaps nothing.
#include <gtest/gtest.h>

#include "GameAccess.h"

using namespace gametest;

// A line of water is a rectangle reaching far past its 160 x 32 image; the
// empty mask of a retired cloud meets nothing, not even a wall on top of it.
TEST_F(GameStart, RectanglesReachPastTheirImageAndEmptyMasksMeetNothing) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    CInstance* wall = Make(game::object::objWall_n, 400, 400);
    ASSERT_NE(wall, nullptr);
    SetB(wall, "mask_index", game::sprite::mask16);

    CInstance* line = Make(game::object::objWall_n, 400, 400);
    ASSERT_NE(line, nullptr);
    SetB(line, "mask_index", game::sprite::sprWaterLine);
    // The box is -160..320 across and 15..30000 down from the image's corner,
    // the origin at (8, 24): x 232 .. 712, y 391 .. far below.
    struct Probe {
        double x, y;
        bool inside;
    };
    for (const Probe& p : {Probe{700, 5000, true}, Probe{240, 392, true}, Probe{720, 500, false}, Probe{400, 380, false}}) {
        const SValue hit = CallBuiltinNamed("collision_point", {Rv(p.x), Rv(p.y), Rv(line->id), Rv(1), Rv(0)}, wall);
        EXPECT_EQ(hit.ToReal() == line->id, p.inside) << p.x << "," << p.y;
    }

    SetB(line, "mask_index", game::sprite::noMask);
    EXPECT_EQ(CallBuiltinNamed("place_meeting", {Rv(400), Rv(400), Rv(game::object::objWall_n)}, line).ToBool(), false);
    EXPECT_EQ(CallBuiltinNamed("instance_place", {Rv(400), Rv(400), Rv(line->id)}, wall).ToReal(), -4);  // noone
    EXPECT_EQ(CallBuiltinNamed("collision_point", {Rv(400), Rv(400), Rv(line->id), Rv(1), Rv(0)}, wall).ToReal(), -4);
    // The wall itself still meets what it overlaps.
    CInstance* other = Make(game::object::objWall_n, 404, 404);
    SetB(other, "mask_index", game::sprite::mask16);
    EXPECT_EQ(CallBuiltinNamed("instance_place", {Rv(400), Rv(400), Rv(other->id)}, wall).ToReal(), other->id);
}
