// Collision query built-ins over a small room, on both query roads (the
// collision tree and the list scan), which must answer alike.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CollisionSprites.h"
#include "ErrorCapture.h"
#include "GameFunctionTestSupport.h"
#include "InstanceWorld.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_CollisionQuery.h"
#include "Support/Support_DsList.h"

namespace {

// Each test runs twice, with the parameter choosing the collision tree (true) or the list scan
// (false); both objects use the same box sprite, so only their object ids tell them apart.
class CollisionQuery : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_UseCollisionTree = GetParam();
        g_BoxRounding = true;
        // Reset on every run so that a value an earlier test left behind does not carry into this
        // one.
        CollisionTree_AllInstances = false;
        CollisionTree_Reset();
        RegisterCollisionAndMotionBuiltins();
        wall = CollisionObject(kSprBox);
        ball = CollisionObject(kSprBox);
    }
    // The tree road is switched back on after each run so that tests outside this suite start on
    // it.
    void TearDown() override {
        DsList_FreeAll();
        CollisionTree_Reset();
        g_UseCollisionTree = true;
        ResetErrorRoad();
    }
    // A 16 x 16 box centred on (x, y): it covers x - 8 ... x + 7.
    CInstance* Place(int32_t object, float x, float y, bool solid = false) {
        // Every placed instance is entered in the tree on both roads, so the two runs share the
        // same setup.
        CInstance* i = world.Create(object, x, y);
        if (solid) i->flags |= INSTANCE_SOLID;
        CollisionTree_AddInstance(i);
        return i;
    }
    // Built-ins answer reals, so ids are compared as doubles.
    static double Id(const CInstance* i) { return static_cast<double>(i->id); }

    CInstanceWorld world;
    CCollisionSprites sprites;
    int32_t wall = -1, ball = -1;
};

TEST_P(CollisionQuery, ShapeQueriesFindTheInstanceThatTouchesTheShape) {
    CInstance* self = Place(ball, 0.0f, 0.0f);
    CInstance* w = Place(wall, 100.0f, 100.0f);  // box 92 ... 107
    struct SCase {
        const char* name;
        std::initializer_list<SValue> args;
        double expected;
    };
    // -4 is what the single-answer queries return when nothing is found.
    const double hit = Id(w), none = -4.0;
    // Worked cases: the point (92, 107) is the wall box's corner pixel and x 108 is one past it;
    // reversed rectangle corners still hit; the circle at (100, 80) with radius 12.5 reaches y
    // 92.5 and so covers the box's top row; the vertical line at x 200 passes right of the box;
    // instance_position with the ball target finds nothing because the only ball sits at the
    // origin.
    const SCase cases[] = {
        {"collision_point", {R(92), R(107), R(-3), R(0), R(1)}, hit},
        {"collision_point", {R(108), R(100), R(-3), R(0), R(1)}, none},
        {"collision_point", {R(100), R(100), R(wall), R(0), R(1)}, hit},
        {"collision_point", {R(100), R(100), R(ball), R(0), R(1)}, none},
        {"collision_point", {R(100), R(100), R(Id(w)), R(0), R(1)}, hit},
        {"collision_rectangle", {R(0), R(0), R(92), R(92), R(-3), R(0), R(1)}, hit},
        {"collision_rectangle", {R(108), R(0), R(120), R(200), R(-3), R(0), R(1)}, none},
        {"collision_rectangle", {R(120), R(120), R(100), R(100), R(wall), R(0), R(1)}, hit},
        {"collision_circle", {R(100), R(80), R(12.5), R(-3), R(0), R(1)}, hit},
        {"collision_circle", {R(80), R(80), R(12), R(-3), R(0), R(1)}, none},
        {"collision_ellipse", {R(90), R(60), R(110), R(93), R(-3), R(0), R(1)}, hit},
        {"collision_line", {R(0), R(0), R(200), R(200), R(-3), R(0), R(1)}, hit},
        {"collision_line", {R(200), R(0), R(200), R(200), R(-3), R(0), R(1)}, none},
        {"collision_line", {R(100), R(300), R(100), R(0), R(wall), R(0), R(1)}, hit},
        {"instance_position", {R(95), R(95), R(-3)}, hit},
        {"instance_position", {R(95), R(95), R(ball)}, none},
    };
    // Every answer must be a real; the name and first two arguments are streamed to identify the
    // failing case.
    for (const SCase& c : cases) {
        SValue r = CallBuiltin(c.name, self, c.args);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(r.real, c.expected) << c.name << " " << c.args.begin()[0].real << "," << c.args.begin()[1].real;
    }
}

// With notMe set to 1 the caller is skipped (-4), and with 0 it is found. Target -1 finds nothing
// even with notMe at 0, and neither place_meeting target meets the caller at its own spot.
TEST_P(CollisionQuery, NotMeAndSelfTargetsNeverFindTheCaller) {
    CInstance* self = Place(ball, 50.0f, 50.0f);
    EXPECT_EQ(CallBuiltin("collision_point", self, {R(50), R(50), R(-3), R(0), R(1)}).real, -4.0);
    EXPECT_EQ(CallBuiltin("collision_point", self, {R(50), R(50), R(-3), R(0), R(0)}).real, Id(self));
    EXPECT_EQ(CallBuiltin("collision_point", self, {R(50), R(50), R(-1), R(0), R(0)}).real, -4.0);
    // Naming the caller's own id as the target with notMe set still finds nothing.
    EXPECT_EQ(CallBuiltin("collision_rectangle", self, {R(40), R(40), R(60), R(60), R(Id(self)), R(0), R(1)}).real, -4.0);
    EXPECT_EQ(CallBuiltin("place_meeting", self, {R(50), R(50), R(-1)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("place_meeting", self, {R(50), R(50), R(-3)}).real, 0.0);
}

// Worked numbers: the ball at x 85 covers 77 ... 92 and touches the wall's left column 92, while
// at 84 it covers 76 ... 91 and misses. At y 115 it covers 107 ... 122 and meets the bottom row
// 107, while at 116 it misses. place_free counts only solid instances, while place_empty counts
// any. Target -2 is given the wall as its extra argument.
TEST_P(CollisionQuery, PlaceQueriesTryTheCallerElsewhereAndPutItBack) {
    CInstance* self = Place(ball, 0.0f, 0.0f);
    CInstance* w = Place(wall, 100.0f, 100.0f, true);
    const SBoundingBox before = self->GetBoundingBox();
    EXPECT_EQ(CallBuiltin("place_meeting", self, {R(85), R(100), R(wall)}).real, 1.0);
    EXPECT_EQ(CallBuiltin("place_meeting", self, {R(84), R(100), R(wall)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("place_meeting", self, {R(85), R(100), R(-4)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("place_meeting", self, {R(85), R(100), R(-2)}, w).real, 1.0);
    EXPECT_EQ(CallBuiltin("instance_place", self, {R(100), R(115), R(-3)}).real, Id(w));
    EXPECT_EQ(CallBuiltin("instance_place", self, {R(100), R(116), R(-3)}).real, -4.0);
    EXPECT_EQ(CallBuiltin("place_free", self, {R(100), R(100)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("place_free", self, {R(100), R(130)}).real, 1.0);
    EXPECT_EQ(CallBuiltin("place_empty", self, {R(100), R(100)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("place_empty", self, {R(100), R(100), R(ball)}).real, 1.0);
    // Once the wall is no longer solid, place_free ignores it even though the boxes overlap.
    w->flags &= ~INSTANCE_SOLID;
    EXPECT_EQ(CallBuiltin("place_free", self, {R(100), R(100)}).real, 1.0);
    // The caller's position and box must be back where they were after all the trial moves.
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->y, 0.0f);
    const SBoundingBox after = self->GetBoundingBox();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
}

// position_meeting answers a bool kind rather than a real. Target -1 at (0, 0) meets the caller
// itself. The native calls show that x 107.5 lies inside the last pixel column 107, while 108 lies
// outside.
TEST_P(CollisionQuery, PositionMeetingIsABoolAndTheTreeTestsTheWholePixel) {
    CInstance* self = Place(ball, 0.0f, 0.0f);
    Place(wall, 100.0f, 100.0f);  // box 92 ... 107
    SValue r = CallBuiltin("position_meeting", self, {R(100), R(100), R(-3)});
    EXPECT_EQ(r.Kind(), VALUE_BOOL);
    EXPECT_EQ(r.real, 1.0);
    EXPECT_EQ(CallBuiltin("position_meeting", self, {R(100), R(100), R(ball)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("position_meeting", self, {R(0), R(0), R(-1)}).real, 1.0);
    EXPECT_EQ(CallBuiltin("position_empty", self, {R(100), R(100)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("position_empty", self, {R(200), R(100)}).real, 1.0);
    EXPECT_EQ(position_meeting_native(self, nullptr, wall, 107.5f, 100.0f), 1);
    EXPECT_EQ(position_meeting_native(self, nullptr, wall, 108.0f, 100.0f), 0);
}

TEST_P(CollisionQuery, ListsAppendTheHitsNearestFirstAndAnswerTheirNumber) {
    CInstance* self = Place(ball, 0.0f, 0.0f);
    CInstance* far = Place(wall, 130.0f, 100.0f);
    CInstance* near = Place(wall, 100.0f, 100.0f);
    CInstance* middle = Place(wall, 115.0f, 100.0f);
    // The list starts with a user item, to show that queries append rather than replace.
    const int32_t list = DsList_Create();
    DsList_Get(list)->Add(R(-7));
    // This rectangle spans x 0 and y 90 ... 110, which meets no box, so it answers 0 and appends
    // nothing.
    SValue r = CallBuiltin("collision_rectangle_list", self, {R(0), R(90), R(0), R(110), R(-3), R(0), R(1), R(list), R(1)});
    EXPECT_EQ(r.real, 0.0);
    // x 90 ... 150 covers all three walls; they are sorted by distance from the centre (120, 100):
    // middle at 115 is 5 away, far at 130 is 10 away, and near at 100 is 20 away.
    r = CallBuiltin("collision_rectangle_list", self, {R(90), R(90), R(150), R(110), R(wall), R(0), R(1), R(list), R(1)});
    EXPECT_EQ(r.real, 3.0);
    r = CallBuiltin("collision_point_list", self, {R(60), R(100), R(-3), R(0), R(1), R(list), R(1)});
    EXPECT_EQ(r.real, 0.0);
    CDsList* l = DsList_Get(list);
    ASSERT_EQ(l->Size(), 4);
    EXPECT_EQ(l->GetItem(0)->real, -7.0);  // the user's items stay
    // Ordered from the rectangle's centre (120, 100) by the instances' positions.
    EXPECT_EQ(l->GetItem(1)->real, Id(middle));
    EXPECT_EQ(l->GetItem(2)->real, Id(far));
    EXPECT_EQ(l->GetItem(3)->real, Id(near));
    l->Clear();
    // The caller moved to (100, 100) covers 92 ... 107, so it meets near (92 ... 107) and middle
    // (107 ... 122) but not far, and near, at distance 0, comes first.
    EXPECT_EQ(CallBuiltin("instance_place_list", self, {R(100), R(100), R(-3), R(list), R(1)}).real, 2.0);
    EXPECT_EQ(l->GetItem(0)->real, Id(near));
    l->Clear();
    // Registered with four arguments: without the fifth the list is in found order.
    EXPECT_EQ(CallBuiltin("instance_position_list", self, {R(107), R(100), R(-3), R(list)}).real, 2.0);
    // With notMe at 0 the circle around the origin finds the caller itself.
    EXPECT_EQ(CallBuiltin("collision_circle_list", self, {R(0), R(0), R(5), R(-3), R(0), R(0), R(list), R(0)}).real, 1.0);
    // The line along y 100 crosses all three walls, while the caller at y 0 is not on it.
    EXPECT_EQ(CallBuiltin("collision_line_list", self, {R(0), R(100), R(200), R(100), R(-3), R(0), R(1), R(list), R(1)}).real, 3.0);
    // The ellipse's bounds span x 90 ... 140 with its widest row at y 100, so it reaches into all
    // three walls.
    EXPECT_EQ(CallBuiltin("collision_ellipse_list", self, {R(90), R(90), R(140), R(110), R(-3), R(0), R(1), R(list), R(0)}).real, 3.0);
}

TEST_P(CollisionQuery, AMissingListIsAnErrorAndLeavesTheResultUndefined) {
    CInstance* self = Place(ball, 0.0f, 0.0f);
    // List 12 was never created, so the query reports an error instead of answering a count.
    SValue r = CallBuiltin("collision_point_list", self, {R(0), R(0), R(-3), R(0), R(0), R(12), R(0)});
    EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    // The last error text may be null, so it is guarded before the search.
    EXPECT_NE(std::string(Code_Error_LastText() ? Code_Error_LastText() : "").find("Data structure with index does not exist."), std::string::npos);
}

// Hits that cannot be stored are never dropped in silence: the store's failure
// is reported and the query ends there, keeping the hits it already had.
TEST_P(CollisionQuery, AHitTheStoreCannotHoldIsReportedAndEndsTheQuery) {
    // Two overlapping walls both lie inside the query rectangle, so a query that kept going would
    // store two hits.
    CInstance* self = Place(ball, 0.0f, 0.0f);
    Place(wall, 100.0f, 100.0f);
    Place(wall, 104.0f, 100.0f);
    // The handler is a lambda without captures, so the count lives in a static, which is zeroed on
    // each parameterised run.
    static int s_reports;
    s_reports = 0;
    MemoryManager::SetFailureHandler([](const char*, int) { ++s_reports; });
    // A store already at the largest count it can have: one real slot, the
    // rest never touched because growing must fail first.
    SCollisionHits hits;
    // Count and capacity at INT32_MAX mean that any added hit must first grow the store, and
    // growing past that size fails.
    hits.items = static_cast<CInstance**>(VN_Alloc(sizeof(CInstance*)));
    hits.items[0] = nullptr;
    hits.count = hits.capacity = INT32_MAX;
    // The query answers nullptr after one failure report, leaving the count and the only real slot
    // as they were.
    EXPECT_EQ(Command_CollisionRectangle(self, -3, false, true, &hits, 90, 90, 110, 110), nullptr);
    EXPECT_EQ(s_reports, 1);
    EXPECT_EQ(hits.count, INT32_MAX);
    EXPECT_EQ(hits.items[0], nullptr);
    MemoryManager::SetFailureHandler(nullptr);
    hits.Free();

    // A store that grows takes every hit.
    SCollisionHits grown;
    // A default store grows as needed and takes both walls.
    Command_CollisionRectangle(self, -3, false, true, &grown, 90, 90, 110, 110);
    EXPECT_EQ(grown.count, 2);
    grown.Free();
}

// Boxes left of or above the origin: the tree must find what the list scan finds.
TEST_P(CollisionQuery, NegativeCoordinatesFindTheSameOnBothRoads) {
    // The caller is far away at (500, 500) so that it can never be one of the hits.
    CInstance* self = Place(ball, 500.0f, 500.0f);
    CInstance* w = Place(wall, -20.0f, -20.0f);  // box -28 ... -13
    // A corner of -12.5 reaches into pixel -13, the box's last column, while -12 stays one pixel
    // past it.
    EXPECT_EQ(CallBuiltin("collision_rectangle", self, {R(-12.5), R(-12.5), R(-5), R(-5), R(-3), R(0), R(1)}).real, Id(w));
    EXPECT_EQ(CallBuiltin("collision_rectangle", self, {R(-12), R(-12), R(-5), R(-5), R(-3), R(0), R(1)}).real, -4.0);
    EXPECT_EQ(CallBuiltin("collision_line", self, {R(-12.5), R(-12.5), R(-5), R(-5), R(wall), R(0), R(1)}).real, Id(w));
}

TEST_P(CollisionQuery, DestroyedAndDeactivatedInstancesBlockNothing) {
    CInstance* self = Place(ball, 0.0f, 0.0f);
    CInstance* w = Place(wall, 100.0f, 100.0f, true);
    CInstanceWorld::Deactivate(w);  // still in the room's lists until the flush
    EXPECT_EQ(CallBuiltin("place_free", self, {R(100), R(100)}).real, 1.0);
    EXPECT_EQ(CallBuiltin("place_empty", self, {R(100), R(100)}).real, 1.0);
    EXPECT_EQ(CallBuiltin("collision_point", self, {R(100), R(100), R(-3), R(0), R(1)}).real, -4.0);
    // The deactivated flag is cleared by hand before Destroy, so the destroyed case is checked
    // separately from the deactivated one.
    w->flags &= ~INSTANCE_DEACTIVATED;
    CInstanceWorld::Destroy(w);
    EXPECT_EQ(CallBuiltin("place_free", self, {R(100), R(100)}).real, 1.0);
    // A query that names the destroyed instance's own id finds nothing.
    EXPECT_EQ(CallBuiltin("instance_place", self, {R(100), R(100), R(Id(w))}).real, -4.0);
}

TEST_P(CollisionQuery, AnObjectWithoutInstancesFindsNothing) {
    CInstance* self = Place(ball, 0.0f, 0.0f);
    // A new object with no instances finds nothing, and so does an object id such as 9999 that was
    // never created.
    const int32_t empty = CollisionObject(kSprBox);
    EXPECT_EQ(CallBuiltin("collision_rectangle", self, {R(-100), R(-100), R(100), R(100), R(empty), R(0), R(0)}).real, -4.0);
    EXPECT_EQ(CallBuiltin("place_empty", self, {R(0), R(0), R(empty)}).real, 1.0);
    EXPECT_EQ(CallBuiltin("collision_point", self, {R(0), R(0), R(9999), R(0), R(0)}).real, -4.0);
}

// With no caller there is nothing to move: the place queries meet nothing, and place_free answers
// 1.
TEST_P(CollisionQuery, WithoutSelfThePlaceQueriesMeetNothing) {
    Place(wall, 100.0f, 100.0f, true);
    EXPECT_EQ(CallBuiltin("place_meeting", nullptr, {R(100), R(100), R(-3)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("instance_place", nullptr, {R(100), R(100), R(-3)}).real, -4.0);
    EXPECT_EQ(CallBuiltin("place_free", nullptr, {R(100), R(100)}).real, 1.0);
}

// The point, circle and instance-position queries search the tree but answer
// exactly as a scan of the lists does: the same first hit and the same hits in
// the same order. Each layout is compared with a plain scan of the room's list
// (all) or the object's family list, testing every instance in turn.
TEST(CollisionQueryTreeAgainstScan, EveryLayoutAnswersAsTheListScan) {
    // This is not a fixture test, so the globals the fixture would set are set here by hand.
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    g_UseCollisionTree = true;
    g_BoxRounding = true;
    CollisionTree_AllInstances = false;
    CollisionTree_Reset();
    CInstanceWorld world;
    CCollisionSprites sprites;
    // The second argument names the parent: crate is a child of wall and pallet is a child of
    // crate, so the family lists of wall and crate reach these instances.
    const int32_t wall = world.AddObject("wall");
    const int32_t crate = world.AddObject("crate", wall);
    const int32_t other = world.AddObject("other");
    const int32_t pallet = world.AddObject("pallet", crate);
    Object_Get(wall)->spriteIndex = kSprBox;
    Object_Get(crate)->spriteIndex = kSprHalf;
    Object_Get(other)->spriteIndex = kSprRotated;
    Object_Get(pallet)->spriteIndex = kSprBox;

    struct SPlaced {
        int32_t object;
        float x, y;
        float angle = 0.0f;
        bool deactivated = false;
        bool movedLast = false;  // entered in the tree again after the rest
    };
    struct SLayout {
        const char* name;
        std::vector<SPlaced> placed;
    };
    const std::vector<SLayout> layouts = {
        {"apart", {{wall, 0, 0}, {wall, 40, 0}, {crate, 80, 0}, {other, 120, 0}}},
        {"stacked", {{wall, 10, 10}, {crate, 12, 10}, {wall, 14, 12}, {other, 11, 9}, {wall, 10, 10, 0, false, true}}},
        {"reentered first of the list", {{wall, 0, 0, 0, false, true}, {wall, 2, 0}, {crate, 4, 0}, {wall, 6, 2}}},
        {"edges and negatives", {{wall, -8, -8}, {wall, 8, -8}, {crate, -8, 8}, {other, 8, 8, 45}}},
        {"with sleepers", {{wall, 0, 0, 0, true}, {wall, 1, 1}, {crate, 2, 2, 0, true}, {other, 0, 0, 30}}},
        // Children and grandchildren met among strangers, one after another.
        {"families mixed", {{pallet, 0, 0}, {other, 1, 0}, {crate, 2, 1}, {pallet, 3, 1}, {other, 0, 2}, {wall, 2, 2}, {pallet, 1, 1}}},
    };
    struct SShape {
        float x1, y1, x2, y2;  // a point when both corners agree
    };
    // The points probe box edges (7.99 is inside a box centred at 0, while 8 is one past it),
    // negative and fractional coordinates, and empty space; shapes with two different corners are
    // used only as ellipse bounds.
    const SShape shapes[] = {{0, 0, 0, 0},      {7.99f, 0, 7.99f, 0}, {8, 0, 8, 0},       {-8, -8, -8, -8}, {-0.5f, -0.5f, -0.5f, -0.5f},
                             {11, 11, 11, 11},  {12, 10, 12, 10},     {17, 17, 17, 17},   {80, 0, 80, 0},   {-20, -20, 20, 20},
                             {4, 4, 16, 16},    {-1, -1, 1, 1},       {100, 100, 101, 101}, {6, -3, 14, 7}};
    for (const SLayout& layout : layouts) {
        // The tree is emptied for each layout, and the layout's instances are destroyed at the
        // end, so layouts do not see each other.
        CollisionTree_Reset();
        std::vector<CInstance*> made;
        for (const SPlaced& p : layout.placed) {
            CInstance* i = world.Create(p.object, p.x, p.y);
            i->imageAngle = p.angle;
            CollisionTree_AddInstance(i);
            made.push_back(i);
        }
        // Every object indexed, as an earlier rectangle query of each would leave it.
        for (int32_t target : {wall, crate, other, pallet, -3}) Command_PrepareTreeQuery(target, nullptr);
        for (size_t k = 0; k < made.size(); ++k) {
            // Marking instances moved and then refreshing enters them in the tree again after the
            // rest, so tree order differs from list order; deactivated instances stay in the
            // lists.
            if (layout.placed[k].movedLast) made[k]->MarkMoved();
            if (layout.placed[k].deactivated) CInstanceWorld::Deactivate(made[k]);
        }
        CollisionTree_RefreshMoved();
        // The first placed instance is the caller, which notMe excludes.
        CInstance* self = made.front();

        for (int32_t target : {-3, wall, crate, other, pallet})
            for (const SShape& shape : shapes)
                for (int kind = 0; kind < 3; ++kind)
                    for (bool precise : {false, true})
                        for (bool notMe : {false, true}) {
                            // kind 0 is a point, kind 1 an ellipse and kind 2 an instance
                            // position; shapes that are not points are tried only as ellipses.
                            const bool point = shape.x1 == shape.x2 && shape.y1 == shape.y2;
                            if (kind != 1 && !point) continue;
                            auto test = [&](CInstance* i) {
                                if (kind == 1) return CInstance::CollisionEllipse(i, precise, shape.x1, shape.y1, shape.x2, shape.y2) != 0;
                                // The instance position check always tests precisely, and in the
                                // scan below it ignores notMe.
                                return CInstance::CollisionPoint(i, kind == 2 || precise, shape.x1, shape.y1) != 0;
                            };
                            std::vector<CInstance*> expected;
                            auto consider = [&](CInstance* i) {
                                if (i->IsActive() && !(kind != 2 && notMe && i == self) && test(i)) expected.push_back(i);
                            };
                            // The expected hits come from the room's active list for -3, otherwise
                            // from the target's instance nodes, skipping inactive instances, in
                            // list order.
                            if (target == -3)
                                for (CInstance* i = world.room.active.first; i; i = i->pNext) consider(i);
                            else
                                for (SObjectInstanceNode* n = Object_Get(target)->instances; n; n = n->next) consider(n->instance);

                            SCollisionHits hits;
                            CInstance* first = nullptr;
                            // Each query runs twice: without a store it answers the first hit, and
                            // with a store it collects every hit.
                            if (kind == 0) {
                                first = Command_CollisionPoint(self, target, precise, notMe, nullptr, shape.x1, shape.y1);
                                Command_CollisionPoint(self, target, precise, notMe, &hits, shape.x1, shape.y1);
                            } else if (kind == 1) {
                                first = Command_CollisionEllipse(self, target, precise, notMe, nullptr, shape.x1, shape.y1, shape.x2, shape.y2);
                                Command_CollisionEllipse(self, target, precise, notMe, &hits, shape.x1, shape.y1, shape.x2, shape.y2);
                            } else {
                                first = Command_InstancePosition(target, nullptr, shape.x1, shape.y1);
                                Command_InstancePosition(target, &hits, shape.x1, shape.y1);
                            }
                            const std::vector<CInstance*> found(hits.items, hits.items + hits.count);
                            hits.Free();
                            const std::string where = std::string(layout.name) + " kind " + std::to_string(kind) + " target " +
                                                      std::to_string(target) + " at " + std::to_string(shape.x1) + "," +
                                                      std::to_string(shape.y1) + " precise " + std::to_string(precise) + " notMe " +
                                                      std::to_string(notMe);
                            // The first hit must be the head of the scan, and the stored hits must
                            // match the scan in content and order.
                            EXPECT_EQ(first, expected.empty() ? nullptr : expected.front()) << where;
                            EXPECT_EQ(found, expected) << where;
                        }
        // Each instance has its deactivated flag cleared before it is destroyed.
        for (CInstance* i : made) {
            i->flags &= ~INSTANCE_DEACTIVATED;
            CInstanceWorld::Destroy(i);
        }
    }
    CollisionTree_Reset();
}

// Unlike the rectangle and place queries, the point query leaves the index as
// it found it: what the tree holds stays as the other queries left it.
TEST(CollisionQueryTreeAgainstScan, APointQueryIndexesNothing) {
    g_UseCollisionTree = true;
    CollisionTree_AllInstances = false;
    CollisionTree_Reset();
    CInstanceWorld world;
    CCollisionSprites sprites;
    const int32_t ball = CollisionObject(kSprBox);
    CInstance* b = world.Create(ball, 50.0f, 50.0f);
    CollisionTree_AddInstance(b);
    // The point and ellipse queries find b without entering it in the index, whereas the rectangle
    // query below does enter it.
    EXPECT_EQ(Command_CollisionPoint(nullptr, ball, false, false, nullptr, 50, 50), b);
    EXPECT_EQ(Command_CollisionPoint(nullptr, -3, false, false, nullptr, 50, 50), b);
    EXPECT_EQ(Command_CollisionEllipse(nullptr, -3, false, false, nullptr, 40, 40, 60, 60), b);
    EXPECT_FALSE(CollisionTree_Holds(b));
    EXPECT_FALSE(CollisionTree_AllInstances);
    EXPECT_EQ(Command_CollisionRectangle(nullptr, ball, false, false, nullptr, 40, 40, 60, 60), b);
    EXPECT_TRUE(CollisionTree_Holds(b));
    CollisionTree_Reset();
}

// Runs the suite on both roads, naming the runs Tree and Lists.
INSTANTIATE_TEST_SUITE_P(Roads, CollisionQuery, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Tree" : "Lists"; });

}  // namespace
