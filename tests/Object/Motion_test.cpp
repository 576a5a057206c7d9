// Instance motion, image state, paths, the physics shape checks and bounding
// boxes.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <memory>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Code/Code_Error.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Physics/Physics_World.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Room.h"
#include "Run/Run_State.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

namespace {

// Sprites: 0 a 16x16 box with origin (8, 8) and 3 frames; 1 the same with one
// frame and precise collisions. Paths: 0 a line from (0, 0) to (100, 0);
// 1 a line from (10, 10) to (10, 50).
class Motion : public testing::Test {
protected:
    // Builds an in-memory archive with one texture page entry shared by every frame, loads sprites
    // and paths from it, adds one object and turns on the collision tree and box rounding.
    void SetUp() override {
        ArchiveWriter w;
        const int page = w.AddTexturePage(STexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
        SpriteDef s;
        s.name = "sprBox";
        s.xOrigin = s.yOrigin = 8;
        s.collisionKind = 0;
        s.frames = {page, page, page};
        w.AddSprite(s);
        s.name = "sprOne";
        s.collisionKind = 1;
        s.frames = {page};
        w.AddSprite(s);
        w.AddPath(PathDef{"pthLine", 0, false, 4, {{0, 0, 100}, {100, 0, 100}}});
        w.AddPath(PathDef{"pthDown", 0, false, 4, {{10, 10, 100}, {10, 50, 100}}});
        archive = std::make_unique<FixtureArchive>(w);
        Sprite_Init();
        ASSERT_TRUE(Sprite_Load(archive->Chunk("SPRT")));
        Path_Init();
        ASSERT_TRUE(Path_Load(archive->Chunk("PATH")));
        object = world.AddObject("o");
        g_UseCollisionTree = true;
        g_BoxRounding = true;
    }
    // Both switches are set back to true because some tests turn them off.
    void TearDown() override {
        Path_FreeAll();
        Sprite_Free();
        g_UseCollisionTree = true;
        g_BoxRounding = true;
    }
    // Instances made here belong to the world.
    CInstance* Make(float x = 0, float y = 0) { return world.Create(object, x, y); }

    std::unique_ptr<FixtureArchive> archive;
    CInstanceWorld world;
    int32_t object = -1;
};

// Each case starts on a fresh instance. The y axis grows downwards, so vspeed 5 means direction
// 270; speed 3 at 45 gives 3·cos 45 ≈ 2.1213 across and -2.1213 vertically; components 3 and 4
// give speed 5 and direction 360 − 53.13 = 306.87. A negative direction is kept as given, while
// 450 becomes 90.
TEST_F(Motion, SpeedDirectionAndComponentsStayInStepWithSnapping) {
    struct Case {
        const char* what;
        void (*apply)(CInstance*);
        float speed, direction, hspeed, vspeed;
    };
    const Case cases[] = {
        {"still", [](CInstance* i) { i->SetHSpeed(0); }, 0, 0, 0, 0},
        {"down", [](CInstance* i) { i->SetVSpeed(5); }, 5, 270, 0, 5},
        {"up", [](CInstance* i) { i->SetVSpeed(-2); }, 2, 90, 0, -2},
        {"left", [](CInstance* i) { i->SetHSpeed(-3); }, 3, 180, -3, 0},
        {"speed at 45", [](CInstance* i) { i->SetDirection(45); i->SetSpeed(3); }, 3, 45, 2.1213203f, -2.1213203f},
        {"speed at 90", [](CInstance* i) { i->SetDirection(90); i->SetSpeed(3); }, 3, 90, 0, -3},
        {"negative direction keeps its sign", [](CInstance* i) { i->SetSpeed(1); i->SetDirection(-90); }, 1, -90, 0, 1},
        {"direction beyond a turn", [](CInstance* i) { i->SetSpeed(2); i->SetDirection(450); }, 2, 90, 0, -2},
        {"motion added", [](CInstance* i) { i->SetHSpeed(1); i->AddMotion(90, 1); }, std::sqrt(2.0f), 45, 1, -1},
        {"diagonal components", [](CInstance* i) { i->SetHSpeed(3); i->SetVSpeed(4); }, 5, 306.8699f, 3, 4},
    };
    for (const Case& c : cases) {
        CInstance* i = Make();
        c.apply(i);
        EXPECT_NEAR(i->speed, c.speed, 1e-4) << c.what;
        EXPECT_NEAR(i->direction, c.direction, 1e-3) << c.what;
        EXPECT_NEAR(i->hspeed, c.hspeed, 1e-4) << c.what;
        EXPECT_NEAR(i->vspeed, c.vspeed, 1e-4) << c.what;
    }
    // Snapped components are whole numbers exactly, not nearly.
    CInstance* i = Make();
    // cos 90° in float is a tiny nonzero value, so only the snapping makes hspeed exactly 0.
    i->SetSpeed(3);
    i->SetDirection(90);
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, -3.0f);
}

// Friction 2 on speed 1.5 stops at 0 rather than going to -0.5, and friction 1 on speed 5 leaves
// 4; two steps of gravity 0.5 along 270 give vspeed 1, speed exactly 1 and direction 270.
TEST_F(Motion, FrictionStopsWithoutReversingAndGravityAccelerates) {
    CInstance* i = Make();
    i->SetHSpeed(1.5f);
    i->friction = 2;
    i->ApplyFrictionAndGravity();
    EXPECT_EQ(i->speed, 0.0f);
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, 0.0f);
    i->ApplyFrictionAndGravity();  // still: nothing
    EXPECT_EQ(i->speed, 0.0f);

    i->SetHSpeed(5);
    i->friction = 1;
    i->ApplyFrictionAndGravity();
    EXPECT_FLOAT_EQ(i->speed, 4.0f);
    EXPECT_FLOAT_EQ(i->hspeed, 4.0f);

    CInstance* falling = Make();
    falling->gravity = 0.5f;
    falling->ApplyFrictionAndGravity();
    falling->ApplyFrictionAndGravity();
    EXPECT_NEAR(falling->hspeed, 0.0f, 1e-6);  // components are not snapped, only speed and direction
    EXPECT_FLOAT_EQ(falling->vspeed, 1.0f);
    EXPECT_EQ(falling->speed, 1.0f);
    EXPECT_FLOAT_EQ(falling->direction, 270.0f);
}

// The collider's object has collision events, so a scale change puts it on the moved and event
// lists; the box is computed and the tree reset first so that only this change is seen.
TEST_F(Motion, ScalesAngleAndBlendKeepThePlainDrawBitAndMarkTheBox) {
    const int32_t collider = world.AddObject("collider");
    Object_Get(collider)->flags |= OBJECT_COLLISION_EVENT;
    CInstance* i = world.Create(collider);
    i->ComputeBoundingBox(false);
    CollisionTree_Reset();
    i->SetImageXScale(2);
    EXPECT_FALSE(i->flags & INSTANCE_PLAIN_DRAW);
    EXPECT_TRUE(i->flags & INSTANCE_BBOX_DIRTY);
    EXPECT_TRUE(CollisionTree_IsMoved(i));
    EXPECT_TRUE(CollisionTree_IsInEventList(i));
    // Plain draw returns once the scale is 1 again; blend, angle and alpha each clear it on their
    // own.
    i->SetImageXScale(1);
    EXPECT_TRUE(i->flags & INSTANCE_PLAIN_DRAW);
    i->SetImageBlend(0x00FF00);
    EXPECT_FALSE(i->flags & INSTANCE_PLAIN_DRAW);
    i->SetImageBlend(0xFFFFFF);
    i->SetImageAngle(10);
    EXPECT_FALSE(i->flags & INSTANCE_PLAIN_DRAW);
    i->SetImageAngle(0);
    i->SetImageAlpha(0.5f);
    EXPECT_FALSE(i->flags & INSTANCE_PLAIN_DRAW);

    // An instance whose object neither collides nor was queried, and that is
    // not solid, stays off the moved list.
    CInstance* quiet = Make();
    // Moving still marks the box dirty.
    quiet->SetPosition(3, 3);
    EXPECT_TRUE(quiet->flags & INSTANCE_BBOX_DIRTY);
    EXPECT_FALSE(CollisionTree_IsMoved(quiet));
}

// Sprite 0 has three frames and sprite 1 one: 2.9 fits three frames but not one, so it resets to
// 0, while 0.5 fits three and is kept.
TEST_F(Motion, SpriteChangesKeepTheImageIndexOnlyWhileItFits) {
    CInstance* i = Make();
    i->SetSpriteIndex(0);
    i->imageIndex = 2.9f;
    EXPECT_FLOAT_EQ(i->GetImageNumber(), 3.0f);
    i->SetSpriteIndex(0);  // unchanged: nothing
    EXPECT_FLOAT_EQ(i->imageIndex, 2.9f);
    i->SetSpriteIndex(1);
    EXPECT_FLOAT_EQ(i->imageIndex, 0.0f);
    i->imageIndex = 0.5f;
    i->SetSpriteIndex(0);
    EXPECT_FLOAT_EQ(i->imageIndex, 0.5f);
    i->SetSpriteIndex(55);  // no such sprite: no frames
    EXPECT_FLOAT_EQ(i->imageIndex, 0.0f);
    EXPECT_FLOAT_EQ(i->GetImageNumber(), 0.0f);
}

TEST_F(Motion, PathsStartEndAndRepeatByTheirEndAction) {
    // Absolute, backwards: the instance starts on the end point and stops at 0.
    CInstance* back = Make(500, 500);
    back->SetPath(0, false, 0, -25, 1, 0);
    EXPECT_FLOAT_EQ(back->x, 100.0f);
    EXPECT_FLOAT_EQ(back->pPathAndTimeline->pathPosition, 1.0f);
    int ends = 0;
    for (int step = 0; step < 10; ++step) ends += back->AdvancePath() ? 1 : 0;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(back->pPathAndTimeline->pathIndex, -1);
    EXPECT_FLOAT_EQ(back->x, 0.0f);
    EXPECT_EQ(back->speed, 0.0f);
    EXPECT_FLOAT_EQ(back->direction, 180.0f);  // the direction follows the path

    // Relative, continue: each lap shifts the start by the end-to-start vector.
    CInstance* walker = Make(1000, 0);
    // Relative, end action 2, speed 50 on the 100-long line: two steps per lap, so four steps make
    // two laps and the start moves 1000 → 1100 → 1200.
    walker->SetPath(0, true, 2, 50, 1, 0);
    for (int step = 0; step < 4; ++step) walker->AdvancePath();
    EXPECT_FLOAT_EQ(walker->pPathAndTimeline->pathStartX, 1200.0f);
    EXPECT_FLOAT_EQ(walker->x, 1200.0f);

    // Reverse: the speed turns at the end.
    CInstance* bouncer = Make();
    // The first step reaches 0.5, the second reaches the end where the speed turns to -50, and the
    // third comes back to 0.5, x 50.
    bouncer->SetPath(0, true, 3, 50, 1, 0);
    EXPECT_FALSE(bouncer->AdvancePath());
    EXPECT_TRUE(bouncer->AdvancePath());
    EXPECT_FLOAT_EQ(bouncer->pPathAndTimeline->pathSpeed, -50.0f);
    EXPECT_FALSE(bouncer->AdvancePath());
    EXPECT_FLOAT_EQ(bouncer->x, 50.0f);

    // Rotated by 90 degrees and scaled by 2: the line runs upwards, twice as long.
    CInstance* turned = Make(0, 0);
    turned->SetPath(0, true, 0, 100, 2, 90);
    turned->AdvancePath();
    EXPECT_NEAR(turned->x, 0.0f, 1e-3);
    EXPECT_NEAR(turned->y, -100.0f, 1e-3);

    // Failures: a missing path and a negative scale leave path -1 and no move.
    CInstance* idle = Make(7, 7);
    // Path 9 is missing; the next call has a negative scale.
    idle->SetPath(9, false, 0, 1, 1, 0);
    EXPECT_EQ(idle->pPathAndTimeline->pathIndex, -1);
    idle->SetPath(1, false, 0, 1, -1, 0);
    EXPECT_EQ(idle->pPathAndTimeline->pathIndex, -1);
    EXPECT_FLOAT_EQ(idle->x, 7.0f);
    EXPECT_FALSE(idle->AdvancePath());
}

// With scale 0 the length is 0: the position never moves, the end is never reported, and hspeed
// stays finite.
TEST_F(Motion, APathScaledToZeroNeitherAdvancesNorEnds) {
    CInstance* i = Make(20, 30);
    i->SetPath(0, true, 0, 10, 0, 0);
    ASSERT_EQ(i->pPathAndTimeline->pathIndex, 0);
    for (int step = 0; step < 5; ++step) EXPECT_FALSE(i->AdvancePath());
    EXPECT_FLOAT_EQ(i->pPathAndTimeline->pathPosition, 0.0f);
    EXPECT_EQ(i->pPathAndTimeline->pathIndex, 0);
    EXPECT_FLOAT_EQ(i->x, 20.0f);  // a path of scale 0 is its start point
    EXPECT_FLOAT_EQ(i->y, 30.0f);
    EXPECT_TRUE(std::isfinite(i->hspeed));
}

// Positions clamp to [0, 1]; the record these calls use starts with timeline -1 and timeline speed
// 1.
TEST_F(Motion, PathPositionsAreClamped) {
    CInstance* i = Make();
    i->SetPathPosition(1.5f);
    EXPECT_FLOAT_EQ(i->pPathAndTimeline->pathPosition, 1.0f);
    i->SetPathPositionPrevious(-2);
    EXPECT_FLOAT_EQ(i->pPathAndTimeline->pathPositionPrevious, 0.0f);
    EXPECT_EQ(i->pPathAndTimeline->timelineIndex, -1);
    EXPECT_FLOAT_EQ(i->pPathAndTimeline->timelineSpeed, 1.0f);
}

// Exactly one point is allocated for a circle shape, so reading a second would go past the block;
// the build must report the shape instead.
TEST_F(Motion, CircleShapesWithTooFewPointsAreReportedWithoutReadingPastThem) {
    LogCapture log;
    g_ErrorDialogsOn = false;
    CObject* o = Object_Get(object);
    o->spriteIndex = 0;
    o->usesPhysics = true;
    o->shapeKind = SHAPE_CIRCLE;
    o->pointCount = 1;
    o->shapePoints = static_cast<SShapePoint*>(MemoryManager::Alloc(sizeof(SShapePoint), __FILE__, __LINE__, true));
    // A local physics world; the room's pointer to it is cleared before it goes out of scope.
    CPhysicsWorld world1(30, 0.1f);
    world.room.physicsWorld = &world1;
    CInstance* i = Make();
    i->BuildPhysicsFixture(&world.room);
    EXPECT_TRUE(log.Contains("Corrupt shape data for o\n"));
    // A circle needs equal scales on both axes; y scale 2 against x scale 1 is reported.
    i->SetImageYScale(2);
    i->BuildPhysicsFixture(&world.room);
    EXPECT_TRUE(log.Contains("Image scale for physics object using circle collision should not vary across axes: o\n"));
    world.room.physicsWorld = nullptr;
}

// At (100.4, 50.6) with origin 8 the top is 42.6, giving 43 rounded and 42 truncated, while the
// left, 92.4, gives 92 either way. Right and bottom lie 15 past left and top; double width gives
// 100.4 − 16 = 84.4 → 84. Mirroring or a quarter turn of a square leaves the box as it was.
TEST_F(Motion, BoundingBoxesFollowOriginScaleAngleAndTheRoundingSwitch) {
    struct Case {
        const char* what;
        bool rounding;
        float xscale, angle;
        SBoundingBox box;
    };
    const Case cases[] = {
        {"rounded", true, 1, 0, {92, 43, 107, 58}},
        {"truncated", false, 1, 0, {92, 42, 107, 57}},
        {"double width", true, 2, 0, {84, 43, 115, 58}},
        {"mirrored", true, -1, 0, {92, 43, 107, 58}},
        {"quarter turn", true, 1, 90, {92, 43, 107, 58}},
    };
    for (const Case& c : cases) {
        g_BoxRounding = c.rounding;
        CInstance* i = Make(100.4f, 50.6f);
        i->SetSpriteIndex(0);
        i->SetImageXScale(c.xscale);
        i->SetImageAngle(c.angle);
        const SBoundingBox& b = i->GetBoundingBox();
        EXPECT_EQ(b.left, c.box.left) << c.what;
        EXPECT_EQ(b.top, c.box.top) << c.what;
        EXPECT_EQ(b.right, c.box.right) << c.what;
        EXPECT_EQ(b.bottom, c.box.bottom) << c.what;
        // Reading the box clears its dirty bit.
        EXPECT_FALSE(i->flags & INSTANCE_BBOX_DIRTY);
    }
    // Without a collision tree boxes are rounded whatever the rounding switch.
    g_UseCollisionTree = false;
    g_BoxRounding = false;
    CInstance* i = Make(100.4f, 50.6f);
    i->SetSpriteIndex(0);
    EXPECT_EQ(i->GetBoundingBox().top, 43);
}

// Positions, scales and angles that are not finite or lie beyond int32 give a
// box inside int32 (NaN counts as 0), rotated or not.
TEST_F(Motion, BoxesOfNonFiniteOrHugeValuesStayInsideInt32) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        int32_t sprite;  // 40: none
        float x, xscale, angle;
        int32_t left, right;
    };
    const Case cases[] = {
        {"NaN x", 0, nan, 1, 0, 0, 15},
        {"NaN x, no sprite", 40, nan, 1, 0, 0, 0},
        {"huge x", 0, 3e9f, 1, 0, INT32_MAX, INT32_MAX - 1},
        {"huge negative x", 0, -3e9f, 1, 0, INT32_MIN, INT32_MIN},
        {"infinite x, no sprite", 40, inf, 1, 0, INT32_MAX, INT32_MAX},
        {"NaN scale", 0, 100, nan, 0, 0, -1},
        {"infinite scale", 0, 100, inf, 0, INT32_MIN, INT32_MAX - 1},
        {"NaN angle", 0, 100, 1, nan, 0, -1},
        {"huge x, rotated", 0, 3e9f, 1, 45, INT32_MAX, INT32_MAX - 1},
    };
    for (const Case& c : cases) {
        CInstance* i = Make(c.x, 50);
        i->SetSpriteIndex(c.sprite);
        i->SetImageXScale(c.xscale);
        i->SetImageAngle(c.angle);
        const SBoundingBox& b = i->GetBoundingBox();
        EXPECT_EQ(b.left, c.left) << c.what;
        EXPECT_EQ(b.right, c.right) << c.what;
    }
}

// Without a sprite the box is a single point truncated toward zero, 10.7 → 10 and -3.6 → -3, even
// with rounding on; the precise bit is cleared.
TEST_F(Motion, WithoutACollisionSpriteTheBoxIsOnePoint) {
    CInstance* none = Make(10.7f, -3.6f);
    none->SetSpriteIndex(40);
    none->flags |= INSTANCE_PRECISE;
    const SBoundingBox& b = none->GetBoundingBox();
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.right, 10);
    EXPECT_EQ(b.top, -3);
    EXPECT_EQ(b.bottom, -3);
    EXPECT_FALSE(none->flags & INSTANCE_PRECISE);

    // A mask naming no sprite gives the point box even with a valid sprite.
    CInstance* masked = Make(5, 5);
    masked->SetSpriteIndex(0);
    masked->SetMaskIndex(33);
    EXPECT_EQ(masked->GetBoundingBox().left, 5);
    EXPECT_EQ(masked->GetBoundingBox().right, 5);

    // The mask wins over the sprite, and its precision is taken.
    CInstance* precise = Make(100, 100);
    // Sprite 55 does not exist, yet mask 1's box, 100 − 8 = 92, is used and its precise collision
    // taken.
    precise->SetSpriteIndex(55);
    precise->SetMaskIndex(1);
    EXPECT_EQ(precise->GetBoundingBox().left, 92);
    EXPECT_TRUE(precise->flags & INSTANCE_PRECISE);
}

// The refresh hook for sprite 1 marks the box of each instance using it, active or deactivated,
// and leaves sprite 0's user alone.
TEST_F(Motion, ASpriteChangeMarksTheBoxesOfItsUsersInBothRoomLists) {
    CInstance* user = Make();
    user->SetSpriteIndex(1);
    CInstance* asleep = Make();
    asleep->SetSpriteIndex(1);
    ASSERT_TRUE(world.room.active.Remove(asleep));
    world.room.deactivated.Append(asleep);
    CInstance* bystander = Make();
    bystander->SetSpriteIndex(0);
    // Reading each box first clears any dirty bit, so the later flags come only from the refresh.
    for (CInstance* i : {user, asleep, bystander}) i->GetBoundingBox();
    ASSERT_NE(g_pSpriteRefreshInstances, nullptr);
    g_pSpriteRefreshInstances(1);
    EXPECT_TRUE(user->flags & INSTANCE_BBOX_DIRTY);
    EXPECT_TRUE(asleep->flags & INSTANCE_BBOX_DIRTY);
    EXPECT_FALSE(bystander->flags & INSTANCE_BBOX_DIRTY);
}

// Corners run top-left, top-right, bottom-right, bottom-left, half a unit before the pixel edges:
// 100 − 8 − 0.5 = 91.5 and 100 + 8 − 0.5 = 107.5.
TEST_F(Motion, RotatedCornersRunAroundTheRectangle) {
    CInstance* i = Make(100, 50);
    i->SetSpriteIndex(0);
    double c[8];
    i->GetRotatedCorners(c);
    const double expected[8] = {91.5, 41.5, 107.5, 41.5, 107.5, 57.5, 91.5, 57.5};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(c[k], expected[k], 1e-4) << k;
    i->SetImageAngle(90);
    i->GetRotatedCorners(c);
    EXPECT_NEAR(c[0], 91.5, 1e-3);  // (-8, -8) turned a quarter: (-8, +8)
    EXPECT_NEAR(c[1], 57.5, 1e-3);
}

}  // namespace
