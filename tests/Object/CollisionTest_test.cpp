// Collision tests of one instance against a point, a rectangle, an ellipse, a
// segment and another instance, and the quad tests behind rotated rectangles.
#include <gtest/gtest.h>

#include "CollisionSprites.h"
#include "InstanceWorld.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"

namespace {

// Instances of kSprBox at (100, 100) have the box (92, 92)-(107, 107).
class CollisionTests : public testing::Test {
protected:
    void SetUp() override {
        // Every test runs with the collision tree and box rounding switched on.
        g_UseCollisionTree = true;
        g_BoxRounding = true;
    }
    CInstance* Make(int32_t sprite, float x = 100, float y = 100) { return world.Create(CollisionObject(sprite), x, y); }

    CInstanceWorld world;
    CCollisionSprites sprites;
};

TEST_F(CollisionTests, PointEdgesFollowTheInclusiveBox) {
    CInstance* i = Make(kSprBox);
    struct Case {
        float x, y;
        int hit;
    };
    // A hit needs 92 <= x < 108: the right pixel 107 counts across its full width, so 107.5 hits
    // and 108 misses.
    const Case cases[] = {
        {107.5f, 100, 1}, {108.0f, 100, 0}, {91.999f, 100, 0}, {92.0f, 100, 1}, {100, 107.9f, 1}, {100, 108.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CInstance::CollisionPoint(i, false, c.x, c.y), c.hit) << c.x << "," << c.y;
        // For a plain rectangle sprite, the precise test reads the mask and agrees with the box.
        EXPECT_EQ(CInstance::CollisionPoint(i, true, c.x, c.y), c.hit) << "a rectangle sprite answers the same when precise";
    }
}

TEST_F(CollisionTests, RectangleAndSegmentTouchingTheBoxHit) {
    CInstance* i = Make(kSprBox);
    // A rectangle whose right edge equals the box's left edge, 92, touches it.
    EXPECT_EQ(CInstance::CollisionRectangle(i, true, 80, 95, 92, 96), 1) << "max x = left touches";
    EXPECT_EQ(CInstance::CollisionRectangle(i, true, 80, 95, 91.5f, 96), 0);
    EXPECT_EQ(CInstance::CollisionRectangle(i, true, 108, 95, 110, 96), 0) << "min x = right + 1 misses";
    // The corners are given reversed and are ordered before the test.
    EXPECT_EQ(CInstance::CollisionRectangle(i, false, 120, 120, 90, 90), 1) << "corners in any order";
    // A vertical segment takes no clipping in x and is tested over its y range.
    EXPECT_EQ(CInstance::CollisionLine(i, false, 100, 0, 100, 95), 1);
    EXPECT_EQ(CInstance::CollisionLine(i, false, 100, 0, 100, 91), 0);
    // The segments on this line and the next are tested against the whole box, not a single pixel.
    EXPECT_EQ(CInstance::CollisionLine(i, false, 0, 0, 200, 200), 1) << "diagonal through the box";
    EXPECT_EQ(CInstance::CollisionLine(i, false, 0, 200, 90, 110), 0) << "ends left of the box";
}

TEST_F(CollisionTests, EllipseRejectsBoxesOffItsCorners) {
    CInstance* i = Make(kSprBox);
    // The rectangle (60, 60)-(95, 95) reaches into the box only at its corner,
    // where the inscribed ellipse is not.
    EXPECT_EQ(CInstance::CollisionRectangle(i, false, 60, 60, 95, 95), 1);
    // The inscribed ellipse misses the box's corner region that the rectangle reaches.
    EXPECT_EQ(CInstance::CollisionEllipse(i, false, 60, 60, 95, 95), 0);
    EXPECT_EQ(CInstance::CollisionEllipse(i, false, 60, 80, 120, 120), 1);
    // One pixel wide after rounding: tested as a rectangle.
    EXPECT_EQ(CInstance::CollisionEllipse(i, false, 95.2f, 0, 94.9f, 93), 1);
}

TEST_F(CollisionTests, PreciseTestsReadTheMask) {
    CInstance* i = Make(kSprHalf);  // solid columns 92 ... 99
    EXPECT_EQ(CInstance::CollisionPoint(i, true, 95, 100), 1);
    EXPECT_EQ(CInstance::CollisionPoint(i, true, 104, 100), 0);
    // Without precise, the box covers columns 92 to 107, so column 104 hits.
    EXPECT_EQ(CInstance::CollisionPoint(i, false, 104, 100), 1) << "without precise the box decides";
    EXPECT_EQ(CInstance::CollisionRectangle(i, true, 102, 90, 110, 110), 0);
    EXPECT_EQ(CInstance::CollisionRectangle(i, true, 99, 90, 110, 110), 1);
    // The segment stays within columns 103 to 106, all in the empty half.
    EXPECT_EQ(CInstance::CollisionLine(i, true, 103, 80, 106, 120), 0);

    CInstance* box = Make(kSprBox, 113, 100);  // box 105 ... 120: meets only the empty half
    // The boxes overlap, but the masks meet only where the half-solid sprite is empty.
    EXPECT_EQ(Collision_Instance(i, box, false), 1);
    EXPECT_EQ(Collision_Instance(i, box, true), 0);
    box->SetPosition(106, 100);  // box 98 ... 113 reaches the solid half
    EXPECT_EQ(Collision_Instance(i, box, true), 1);
}

TEST_F(CollisionTests, BoxesSharingACornerPixelTouchButRotatedEdgesDoNot) {
    CInstance* a = Make(kSprBox, 100, 100);
    CInstance* b = Make(kSprBox, 116, 116);  // box 108 ... 123: apart
    EXPECT_EQ(Collision_Instance(a, b, true), 0);
    b->SetPosition(115, 115);  // box 107 ... 122 shares pixel (107, 107)
    // Boxes are inclusive, so sharing the single pixel (107, 107) counts as a hit.
    EXPECT_EQ(Collision_Instance(a, b, true), 1);

    CInstance* r1 = Make(kSprRotated, 300, 300);
    CInstance* r2 = Make(kSprRotated, 316, 300);
    // Rectangles x 291.5 ... 307.5 and 307.5 ... 323.5 share an edge only.
    EXPECT_EQ(Collision_Instance(r1, r2, false), 0);
    r2->SetPosition(315, 300);
    EXPECT_EQ(Collision_Instance(r1, r2, false), 1);
    // Turned by 45 degrees the corners no longer fill the box.
    r1->SetImageAngle(45);
    EXPECT_EQ(CInstance::CollisionPoint(r1, false, 301, 301), 1);
    // After the turn, (291, 291) lies beyond the rotated rectangle although it was inside the
    // unturned box.
    EXPECT_EQ(CInstance::CollisionPoint(r1, false, 291, 291), 0);
}

TEST_F(CollisionTests, NeverWithItselfNorWithADeletedInstance) {
    CInstance* a = Make(kSprBox);
    CInstance* b = Make(kSprBox);
    EXPECT_EQ(Collision_Instance(a, a, true), 0);
    EXPECT_EQ(Collision_Instance(a, b, true), 1);
    CInstanceWorld::Destroy(b);
    // A destroyed instance hits nothing, as either argument.
    EXPECT_EQ(Collision_Instance(a, b, true), 0);
    EXPECT_EQ(Collision_Instance(b, a, true), 0);
    EXPECT_EQ(CInstance::CollisionPoint(b, false, 100, 100), 0);
}

TEST_F(CollisionTests, NoCollisionSpriteNoHit) {
    CInstance* a = Make(kSprBox);
    // A mask index with no sprite behind it gives no collision shape at all.
    a->SetMaskIndex(99);
    EXPECT_EQ(CInstance::CollisionPoint(a, false, static_cast<float>(a->bbox.left), static_cast<float>(a->bbox.top)), 0);
    EXPECT_EQ(Collision_Instance(a, Make(kSprBox), false), 0);
}

TEST(CollisionQuads, SeparatingAxes) {
    // Each quad is four corners given as x, y pairs in order.
    const double unit[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    const double edge[8] = {10, 0, 20, 0, 20, 10, 10, 10};
    const double inside[8] = {9, 9, 12, 9, 12, 12, 9, 12};
    const double diamond[8] = {15, 5, 20, 0, 25, 5, 20, 10};
    EXPECT_EQ(Collision_QuadQuad(unit, edge), 0) << "touching along an edge is apart";
    EXPECT_EQ(Collision_QuadQuad(unit, inside), 1);
    EXPECT_EQ(Collision_QuadQuad(unit, diamond), 0);
    EXPECT_EQ(Collision_QuadPoint(unit, 5, 5), 1);
    // A point on an edge is outside, matching the edge-touching case above.
    EXPECT_EQ(Collision_QuadPoint(unit, 10, 5), 0) << "strictly inside only";
    EXPECT_EQ(Collision_QuadSegment(unit, -5, -5, 15, 15), 1);
    EXPECT_EQ(Collision_QuadSegment(unit, -5, 12, 15, 30), 0);
    EXPECT_EQ(Collision_QuadSegment(unit, 5, 5, 5, 5), 1) << "a segment of no length inside";
    // The ellipse test takes a mutable array, so it gets a fresh copy before each call.
    double a[8];
    std::copy(unit, unit + 8, a);
    double centre[2] = {14, 5};
    // The x radius of 5 from 14 reaches x = 9, inside the quad. From 16 it reaches only 11, so the
    // second call misses.
    EXPECT_EQ(Collision_QuadEllipse(a, centre, 5, 2), 1);
    std::copy(unit, unit + 8, a);
    centre[0] = 16;
    centre[1] = 5;
    EXPECT_EQ(Collision_QuadEllipse(a, centre, 5, 2), 0);
}

}  // namespace
