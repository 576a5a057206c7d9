// Motion and path built-ins moving self in a small room of 16 x 16 boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "CollisionSprites.h"
#include "ErrorCapture.h"
#include "GameFunctionTestSupport.h"
#include "InstanceWorld.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// Fixture for the motion tests: the collision tree is on, box rounding is on, and the wall and
// ball objects share the box sprite in a 640 by 480 room made current. The test setup places the
// box sprite at x - 8 to x + 7 around the instance position.
class Motion : public testing::Test {
protected:
    // The collision tree is reset before objects are made, so instances from a previous test are
    // not in it.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_UseCollisionTree = true;
        g_BoxRounding = true;
        CollisionTree_AllInstances = false;
        CollisionTree_Reset();
        RegisterCollisionAndMotionBuiltins();
        wall = CollisionObject(kSprBox);
        ball = CollisionObject(kSprBox);
        // The fixture owns the room; TearDown clears Room_Current before deleting it, so the
        // current room never points at freed memory.
        room = new CRoom;
        room->m_width = 640;
        room->m_height = 480;
        Room_Current = room;
    }
    void TearDown() override {
        Room_Current = nullptr;
        delete room;
        CollisionTree_Reset();
        ResetErrorRoad();
    }
    // Creates an instance, marks it solid when asked and adds it to the collision tree.
    CInstance* Place(int32_t object, float x, float y, bool solid = false) {
        CInstance* i = world.Create(object, x, y);
        if (solid) i->flags |= INSTANCE_SOLID;
        CollisionTree_AddInstance(i);
        return i;
    }

    CInstanceWorld world;
    CCollisionSprites sprites;
    CRoom* room = nullptr;
    int32_t wall = -1, ball = -1;
};

// Worked cases with snap 16: 8 / 16 = 0.5 rounds to 0, 24 / 16 = 1.5 rounds to 2, giving 32, and
// -9 / 16 rounds to -1, giving -16. A snap of 0 leaves the position as it is.
TEST_F(Motion, SnapRoundsHalvesToTheEvenNeighbour) {
    struct SCase {
        float x, y, snap, ex, ey;
    } cases[] = {{8, 24, 16, 0, 32}, {24, 8, 16, 32, 0}, {25, 7, 16, 32, 0}, {-9, 40, 16, -16, 32}, {13, 13, 0, 13, 13}};
    for (const SCase& c : cases) {
        CInstance* self = Place(ball, c.x, c.y);
        CallBuiltin("move_snap", self, {R(c.snap), R(c.snap)});
        EXPECT_EQ(self->x, c.ex) << c.x;
        EXPECT_EQ(self->y, c.ey) << c.y;
        // After snapping, place_snapped must answer 1 for the same grid.
        EXPECT_EQ(CallBuiltin("place_snapped", self, {R(c.snap), R(c.snap)}).real, 1.0);
    }
    CInstance* off = Place(ball, 17, 32);
    // 17 is not a multiple of 16, so the answer is 0.
    EXPECT_EQ(CallBuiltin("place_snapped", off, {R(16), R(16)}).real, 0.0);
}

TEST_F(Motion, ContactStopsNextToASolidAndOutsideLeavesIt) {
    Place(wall, 100, 0, true);  // box 92 ... 107
    CInstance* self = Place(ball, 0, 0);
    // The ball moves right until its box ends at 91, just short of the wall's box: 84 + 7 = 91.
    CallBuiltin("move_contact_solid", self, {R(0), R(0)});
    EXPECT_NEAR(self->x, 84.0f, 1e-4);  // its box ends at 91
    EXPECT_EQ(self->y, 0.0f);

    CInstance* stuck = Place(ball, 95, 0);
    CallBuiltin("move_contact_solid", stuck, {R(0), R(0)});
    // A ball that starts overlapping the wall does not move.
    EXPECT_EQ(stuck->x, 95.0f);  // already overlapping: no move
    // Direction 90 moves up, toward smaller y: 5 pixels gives -5.
    CallBuiltin("move_outside_all", stuck, {R(90), R(5)});
    EXPECT_NEAR(stuck->y, -5.0f, 1e-4);
    // The ball stops at -16, whose box runs from -24 to -9, just above the wall's top at -8.
    CallBuiltin("move_contact", stuck, {R(90)});  // overlapping: steps out upwards
    EXPECT_NEAR(stuck->y, -16.0f, 1e-3);

    CInstance* far = Place(ball, 0, 200);
    CallBuiltin("move_contact_all", far, {R(0), R(0)});
    EXPECT_NEAR(far->x, 1000.0f, 1e-2);  // nothing on the way: 1000 steps
}

TEST_F(Motion, PlainBounceAgainstAVerticalWallReversesOnlyHspeed) {
    Place(wall, 100, 100, true);
    // The ball's box is 74 to 89. One step at hspeed 3 would end it at 92, inside the wall, so
    // only the horizontal component reverses.
    CInstance* self = Place(ball, 82, 100);
    self->SetHSpeed(3);
    self->SetVSpeed(1);
    CallBuiltin("move_bounce", self, {R(0)});
    EXPECT_EQ(self->hspeed, -3.0f);
    EXPECT_EQ(self->vspeed, 1.0f);
    // With hspeed now -3 the ball moves away from the wall, so there is nothing to bounce off.
    CallBuiltin("move_bounce_solid", self, {R(0)});  // moving away: nothing changes
    EXPECT_EQ(self->hspeed, -3.0f);
}

TEST_F(Motion, AdvancedBounceOfACollidingInstanceWithFreeNeighboursReverses) {
    CInstance* w = Place(wall, 100, 100, true);
    CInstance* self = Place(ball, 100, 100);
    // The previous position equals the current one inside the wall, so the instance cannot step
    // back out of it before bouncing.
    self->xprevious = 100;
    self->yprevious = 100;
    self->SetDirection(0);
    self->SetSpeed(40);
    // The argument 1 selects the advanced bounce.
    CallBuiltin("move_bounce_all", self, {R(1)});
    (void)w;
    // Every probe blocked or not, the direction changes from 0 when colliding.
    EXPECT_NE(self->direction, 0.0f);

    // Placed far from any wall.
    CInstance* loose = Place(ball, 300, 300);
    loose->SetDirection(30);
    loose->SetSpeed(4);
    CallBuiltin("move_bounce", loose, {R(1)});
    EXPECT_EQ(loose->direction, 30.0f);  // free around and not colliding: unchanged
}

// Wraps horizontally only. Worked cases: -1 + 640 = 639, 641 - 640 = 1, -5 lies within the margin
// of 10 and stays, and -11 + 640 + 2 * 10 = 649.
TEST_F(Motion, WrapMovesAcrossTheRoomWithTheMargin) {
    struct SCase {
        float x, margin, expected;
    } cases[] = {{-1, 0, 639}, {641, 0, 1}, {-5, 10, -5}, {-11, 10, 649}, {320, 0, 320}};
    for (const SCase& c : cases) {
        CInstance* self = Place(ball, c.x, 50);
        CallBuiltin("move_wrap", self, {R(1), R(0), R(c.margin)});
        EXPECT_EQ(self->x, c.expected) << c.x;
        EXPECT_EQ(self->y, 50.0f);
    }
}

TEST_F(Motion, MotionSetAddAndTowardsPoint) {
    CInstance* self = Place(ball, 10, 10);
    // Direction 90 points up, so vspeed is negative.
    CallBuiltin("motion_set", self, {R(90), R(2)});
    EXPECT_EQ(self->vspeed, -2.0f);
    // Adding speed 2 at direction 0 gives components (2, -2) and speed sqrt(8).
    CallBuiltin("motion_add", self, {R(0), R(2)});
    EXPECT_EQ(self->hspeed, 2.0f);
    EXPECT_EQ(self->vspeed, -2.0f);
    EXPECT_NEAR(self->speed, std::sqrt(8.0f), 1e-5);

    // The point is straight below, so the direction is 270 with all 3 in vspeed.
    CallBuiltin("move_towards_point", self, {R(10), R(40), R(3)});
    EXPECT_EQ(self->direction, 270.0f);
    EXPECT_EQ(self->vspeed, 3.0f);

    CInstance* still = Place(ball, 5, 5);
    // The direction is set without a speed, so the components stay 0. Moving toward its own
    // position gives direction 0 and hspeed 3.
    still->direction = 45.0f;  // speed 0: components already 0
    CallBuiltin("move_towards_point", still, {R(5), R(5), R(3)});
    EXPECT_EQ(still->direction, 0.0f);
    EXPECT_EQ(still->hspeed, 3.0f);
}

TEST_F(Motion, DistancesAreMeasuredFromTheBoxes) {
    CInstance* self = Place(ball, 100, 100);  // box 92 ... 107
    EXPECT_EQ(CallBuiltin("distance_to_point", self, {R(100), R(100)}).real, 0.0);
    // The box's right and bottom edges are 107, so the gaps are 3 and 4, giving 5.
    EXPECT_EQ(CallBuiltin("distance_to_point", self, {R(110), R(111)}).real, 5.0);
    // No ball other than self exists, so the answer is 1000000.
    EXPECT_EQ(CallBuiltin("distance_to_object", self, {R(ball)}).real, 1000000.0);
    Place(wall, 100, 150);  // box top 142: gap 35
    Place(wall, 150, 100);  // box left 142: gap 35
    CInstance* near = Place(wall, 130, 130);  // gaps 15, 15
    // The nearest wall's box starts at 122 on both axes, leaving gaps of 15 and 15 and a distance
    // of sqrt(450). The object index and that instance's id give the same answer.
    EXPECT_NEAR(CallBuiltin("distance_to_object", self, {R(wall)}).real, std::sqrt(450.0), 1e-4);
    EXPECT_NEAR(CallBuiltin("distance_to_object", self, {R(near->id)}).real, std::sqrt(450.0), 1e-4);
}

TEST_F(Motion, RandomPlacementStaysWhenNoSpotIsFree) {
    room->m_width = 32;
    room->m_height = 32;
    // Walls every 8 pixels from 0 to 32 on both axes, 25 in all, cover the 32 by 32 room.
    for (float y = 0; y <= 32; y += 8)
        for (float x = 0; x <= 32; x += 8) Place(wall, x, y, true);
    CInstance* self = Place(ball, 16, 16);
    CallBuiltin("move_random", self, {R(0), R(0)});
    EXPECT_EQ(self->x, 16.0f);
    EXPECT_EQ(self->y, 16.0f);

    // A sprite as wide as the room leaves no range: it still lands inside.
    room->m_width = 640;
    room->m_height = 16;
    // In a room 16 high, a 16-pixel box fits only at y = 8 (box 0 to 15). The two checks below pin
    // y to exactly 8.
    CInstance* wide = Place(ball, 1000, 1000);
    CallBuiltin("move_random", wide, {R(0), R(0)});
    EXPECT_GE(wide->y, 8.0f);
    EXPECT_LE(wide->y, 8.0f);
}

TEST_F(Motion, PathEndKeepsThePathStateAndMpPathNeedsAPath) {
    CInstance* self = Place(ball, 10, 10);
    ASSERT_EQ(self->pPathAndTimeline, nullptr);
    // path_end creates the path state when it is missing, with path index -1.
    CallBuiltin("path_end", self, {});
    ASSERT_NE(self->pPathAndTimeline, nullptr);
    EXPECT_EQ(self->pPathAndTimeline->pathIndex, -1);
    // Path 42 is not available here, so the call returns undefined and records an error.
    SValue r = CallBuiltin("mp_linear_path", self, {R(42), R(100), R(100), R(4), R(0)});
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    EXPECT_STREQ(Code_Error_LastText() ? "error" : "none", "error");
}

TEST_F(Motion, LinearStepWalksToTheGoalUnlessBlocked) {
    CInstance* self = Place(ball, 0, 0);
    // Steps of 4 from 0: the first reaches 4 and returns 0, the second reaches 8, and the third
    // ends at 10 and returns 1 for the reached goal.
    EXPECT_EQ(CallBuiltin("mp_linear_step", self, {R(10), R(0), R(4), R(0)}).real, 0.0);
    EXPECT_EQ(self->x, 4.0f);
    CallBuiltin("mp_linear_step", self, {R(10), R(0), R(4), R(0)});
    EXPECT_EQ(CallBuiltin("mp_linear_step", self, {R(10), R(0), R(4), R(0)}).real, 1.0);
    EXPECT_EQ(self->x, 10.0f);
    Place(wall, 40, 0, true);
    // A step of 20 from 10 would put the box at 22 to 37, overlapping the wall's box at 32 to 47,
    // so the instance stays and 0 is returned.
    EXPECT_EQ(CallBuiltin("mp_linear_step", self, {R(60), R(0), R(20), R(0)}).real, 0.0);
    EXPECT_EQ(self->x, 10.0f);
}

TEST_F(Motion, GridCellsRectanglesAndRoutes) {
    // A grid of 4 by 3 cells, each 16 by 16, at the origin.
    const double g = CallBuiltin("mp_grid_create", nullptr, {R(0), R(0), R(4), R(3), R(16), R(16)}).real;
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(1), R(1)}).real, 0.0);
    // The rectangle covers column 1 in rows 0 and 1, while row 2 stays free.
    CallBuiltin("mp_grid_add_rectangle", nullptr, {R(g), R(16), R(0), R(31), R(31)});
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(1), R(1)}).real, -1.0);
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(1), R(2)}).real, 0.0);
    // A cell outside the grid reads -1.
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(9), R(0)}).real, -1.0);
    CallBuiltin("mp_grid_clear_cell", nullptr, {R(g), R(1), R(0)});
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(1), R(0)}).real, 0.0);
    CallBuiltin("mp_grid_clear_all", nullptr, {R(g)});
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(1), R(1)}).real, 0.0);
    // No wall exists yet, so this first call marks nothing.
    CallBuiltin("mp_grid_add_instances", nullptr, {R(g), R(wall), R(0)});
    Place(wall, 40, 24);  // box 32 ... 47, 16 ... 31: cell (2, 1)
    CallBuiltin("mp_grid_add_instances", nullptr, {R(g), R(wall), R(0)});
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(2), R(1)}).real, -1.0);
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(1), R(1)}).real, 0.0);
    SValue r = CallBuiltin("mp_grid_to_ds_grid", nullptr, {R(g)});
    // The conversion to a ds_grid returns undefined.
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    CallBuiltin("mp_grid_destroy", nullptr, {R(g)});
    // After destruction the grid reads -1, as for a cell outside the grid.
    EXPECT_EQ(CallBuiltin("mp_grid_get_cell", nullptr, {R(g), R(0), R(0)}).real, -1.0);
}

}  // namespace
