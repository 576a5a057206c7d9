// Linear and potential-field stepping of an instance among 16 x 16 boxes
// (origin in the middle, so a box at x covers x - 8 ... x + 7), through the
// mp_ built-ins as compiled code calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "BuiltinCall.h"
#include "CollisionSprites.h"
#include "ErrorCapture.h"
#include "InstanceWorld.h"
#include "Code/Code_Function.h"
#include "Function/Function_Game.h"
#include "Motion/Motion_Grid.h"
#include "Motion/Motion_Stepping.h"
#include "Object/Object_Collision.h"
#include "Object/Object_CollisionTree.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

SValue R(double d) { return SValue::Real(d); }

Points PointsOf(int path) {
    Points points;
    const CPath* p = Path_Get(path);
    for (int i = 0; i < p->GetNumber(); ++i) points.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
    return points;
}

class MotionStepping : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_UseCollisionTree = true;
        g_BoxRounding = true;
        CollisionTree_AllInstances = false;
        CollisionTree_Reset();
        int index;
        if (!Function_Find("mp_linear_step", &index)) RegisterGameFunctions();
        wall = CollisionObject(kSprBox);
        ball = CollisionObject(kSprBox);
        rock = CollisionObject(kSprBox);
        path = Path_Add();
        MP_PotentialSettings(30, 10, 3, true);
    }
    void TearDown() override {
        MP_PotentialSettings(30, 10, 3, true);
        // The grid tests count the grids they make from none.
        MotionGrid_DestroyAll();
        Path_FreeAll();
        CollisionTree_Reset();
        ResetErrorRoad();
    }
    CInstance* Place(int32_t object, float x, float y, bool solid = false) {
        CInstance* i = world.Create(object, x, y);
        if (solid) i->flags |= INSTANCE_SOLID;
        CollisionTree_AddInstance(i);
        return i;
    }
    // The eight solid neighbours of a box at the origin: every look-ahead of
    // a potential step with step 4 meets one of them.
    void Surround() {
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i || j) Place(wall, 16.0f * i, 16.0f * j, true);
    }
    double Call(const char* name, CInstance* self, std::initializer_list<SValue> args) {
        return CallBuiltinNamed(name, args, self).real;
    }

    CInstanceWorld world;
    CCollisionSprites sprites;
    int32_t wall = -1, ball = -1, rock = -1;
    int path = -1;
};

TEST_F(MotionStepping, LinearStepsGoStraightAndFaceTheirMove) {
    const struct {
        float gx, gy, step;
        double result;
        float x, y, direction;
    } cases[] = {
        {10, 0, 4, 0, 4, 0, 0},
        {-10, 0, 4, 0, -4, 0, 180},
        {0, -10, 4, 0, 0, -4, 90},
        {0, 10, 4, 0, 0, 4, 270},
        {30, 40, 5, 0, 3, 4, 306.8699f},
        {2.5f, 0, 4, 1, 2.5f, 0, 0},  // within one step: lands on the goal
        {0, 0, 4, 1, 0, 0, 45},       // already there: nothing changes
    };
    for (const auto& c : cases) {
        CInstance* self = Place(ball, 0, 0);
        self->SetDirection(45);
        EXPECT_EQ(Call("mp_linear_step", self, {R(c.gx), R(c.gy), R(c.step), R(0)}), c.result) << c.gx << "," << c.gy;
        EXPECT_FLOAT_EQ(self->x, c.x);
        EXPECT_FLOAT_EQ(self->y, c.y);
        EXPECT_NEAR(self->direction, c.direction, 1e-3) << c.gx << "," << c.gy;
        CInstanceWorld::Destroy(self);
        CollisionTree_RemoveInstance(self);
    }
    CInstance* self = Place(ball, 0, 0);
    Call("mp_linear_step", self, {R(2.5), R(0), R(4), R(0)});
    EXPECT_EQ(Call("mp_linear_step", self, {R(2.5), R(0), R(4), R(0)}), 1.0);
    EXPECT_EQ(self->x, 2.5f);
}

TEST_F(MotionStepping, TheSpotTestFollowsTargetAndCheckAll) {
    // The step from 0 to 20 (box 12 ... 27) meets a box at 30 (22 ... 37).
    struct SCase {
        const char* name;
        bool solid;
        int target;  // -3: check all from the flag; 0: the wall object; 1: the wall's id; 2: an object without instances
        bool checkAll;
        bool blocked;
    } cases[] = {
        {"mp_linear_step", false, -3, false, false},    {"mp_linear_step", false, -3, true, true},
        {"mp_linear_step", true, -3, false, true},      {"mp_potential_step", false, -3, false, false},
        {"mp_potential_step", false, -3, true, true},   {"mp_potential_step", true, -3, false, true},
        {"mp_linear_step_object", false, 0, true, true}, {"mp_linear_step_object", false, 1, true, true},
        {"mp_linear_step_object", true, 2, true, false}, {"mp_potential_step_object", false, 0, true, true},
        {"mp_potential_step_object", true, 2, true, false},
    };
    // A potential step that cannot go straight turns away; keep it straight.
    MP_PotentialSettings(1, 1, 1, false);
    for (const SCase& c : cases) {
        CInstance* w = Place(wall, 30, 0, c.solid);
        CInstance* self = Place(ball, 0, 0);
        const double last = c.target == -3 ? (c.checkAll ? 1.0 : 0.0) : c.target == 0 ? wall : c.target == 1 ? w->id : rock;
        EXPECT_EQ(Call(c.name, self, {R(60), R(0), R(20), R(last)}), 0.0);
        EXPECT_EQ(self->x, c.blocked ? 0.0f : 20.0f) << c.name << " target " << c.target << " solid " << c.solid;
        for (CInstance* i : {w, self}) {
            CInstanceWorld::Destroy(i);
            CollisionTree_RemoveInstance(i);
        }
    }
}

TEST_F(MotionStepping, AnOccupiedGoalWithinOneStepCountsAsReached) {
    Place(wall, 20, 0, true);  // 12 ... 27: the goal 12 puts the box on 4 ... 19
    for (const char* name : {"mp_linear_step", "mp_potential_step"}) {
        CInstance* self = Place(ball, 0, 0);
        self->SetDirection(45);
        EXPECT_EQ(Call(name, self, {R(12), R(0), R(16), R(0)}), 1.0) << name;
        EXPECT_EQ(self->x, 0.0f) << name;
        EXPECT_EQ(self->direction, 45.0f) << name;
    }
}

TEST_F(MotionStepping, LinearPathsListEveryStepAndLeaveTheInstance) {
    Path_Get(path)->SetKind(1);
    Path_Get(path)->SetClosed(true);
    CInstance* self = Place(ball, 0, 0);
    self->SetDirection(45);
    EXPECT_EQ(Call("mp_linear_path", self, {R(path), R(20), R(0), R(8), R(0)}), 1.0);
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {8, 0}, {16, 0}, {20, 0}}));
    EXPECT_EQ(Path_Get(path)->GetKind(), 0);
    EXPECT_EQ(Path_Get(path)->GetClosed(), 0);

    Place(wall, 40, 0, true);  // 32 ... 47: the box at 32 meets it
    EXPECT_EQ(Call("mp_linear_path", self, {R(path), R(100), R(0), R(8), R(0)}), 0.0);
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {8, 0}, {16, 0}, {24, 0}}));
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->y, 0.0f);
    EXPECT_EQ(self->direction, 45.0f);
    // The object form checks the given object only; a rock is nowhere.
    EXPECT_EQ(Call("mp_linear_path_object", self, {R(path), R(100), R(0), R(8), R(rock)}), 1.0);
    EXPECT_EQ(Call("mp_linear_path", self, {R(path), R(100), R(0), R(0), R(0)}), 0.0);
}

TEST_F(MotionStepping, PotentialStepsTurnNoMoreThanTheMaximumRotation) {
    // Facing 0 with the goal straight up and nothing in the way: 90 is too
    // far, the closest allowed direction is 30.
    CInstance* self = Place(ball, 0, 0);
    self->SetDirection(0);
    EXPECT_EQ(Call("mp_potential_step", self, {R(0), R(-100), R(4), R(0)}), 0.0);
    EXPECT_FLOAT_EQ(self->direction, 30.0f);
    EXPECT_NEAR(self->x, 4 * std::cos(30 * M_PI / 180), 1e-4);
    EXPECT_NEAR(self->y, -4 * std::sin(30 * M_PI / 180), 1e-4);
    // The goal now lies at about 92.02; tried in steps of 10 from it, the
    // first within 30 of 30 is goal - 40.
    const float goal = 90.0f + std::atan2(self->x, 100.0f + self->y) * 57.295776f;
    EXPECT_EQ(Call("mp_potential_step", self, {R(0), R(-100), R(4), R(0)}), 0.0);
    EXPECT_NEAR(self->direction, goal - 40.0f, 1e-3);
}

TEST_F(MotionStepping, PotentialStepsTryTheGoalThenClockwiseThenCounterClockwise) {
    // Goal straight up with a wall above: of 45 and 135, 45 (goal - r) comes first.
    const struct {
        float wx, wy;  // a second wall, or none at 1000
        float direction;
    } cases[] = {{1000, 1000, 45}, {34, -34, 135}, {-1000, 1000, 90}};
    EXPECT_EQ(Call("mp_potential_settings", nullptr, {R(180), R(45), R(3), R(1)}), 0.0);
    for (const auto& c : cases) {
        CInstance* blocker = c.direction == 90 ? nullptr : Place(wall, 0, -56, true);
        CInstance* second = Place(wall, c.wx, c.wy, true);
        CInstance* self = Place(ball, 0, 0);
        self->SetDirection(90);
        EXPECT_EQ(Call("mp_potential_step", self, {R(0), R(-200), R(16), R(0)}), 0.0);
        EXPECT_FLOAT_EQ(self->direction, c.direction);
        for (CInstance* i : {blocker, second, self}) {
            if (!i) continue;
            CInstanceWorld::Destroy(i);
            CollisionTree_RemoveInstance(i);
        }
    }
}

TEST_F(MotionStepping, BoxedInPotentialStepsTurnOnTheSpotWhenSet) {
    Surround();
    CInstance* self = Place(ball, 0, 0);
    self->SetDirection(0);
    for (float expected : {30.0f, 60.0f}) {
        EXPECT_EQ(Call("mp_potential_step", self, {R(100), R(0), R(4), R(0)}), 0.0);
        EXPECT_EQ(self->direction, expected);
        EXPECT_EQ(self->x, 0.0f);
    }
    Call("mp_potential_settings", nullptr, {R(30), R(10), R(3), R(0)});
    Call("mp_potential_step", self, {R(100), R(0), R(4), R(0)});
    EXPECT_EQ(self->direction, 60.0f);
}

TEST_F(MotionStepping, SettingsBelowOneAreStoredAsOne) {
    // Maximum rotation and rotation step 1: facing 0, the goal at 90 is
    // reached through direction 1 (goal - 89).
    for (double bad : {0.0, -5.0, std::nan("")}) {
        Call("mp_potential_settings", nullptr, {R(bad), R(bad), R(bad), R(0)});
        CInstance* self = Place(ball, 0, 0);
        self->SetDirection(0);
        Call("mp_potential_step", self, {R(0), R(-100), R(4), R(0)});
        EXPECT_FLOAT_EQ(self->direction, 1.0f) << bad;
        CInstanceWorld::Destroy(self);
        CollisionTree_RemoveInstance(self);
    }
    // Look-ahead 1: a wall two steps ahead does not turn the instance.
    CInstance* w = Place(wall, 24, 0, true);
    CInstance* self = Place(ball, 0, 0);
    self->SetDirection(0);
    Call("mp_potential_step", self, {R(100), R(0), R(4), R(0)});
    EXPECT_EQ(self->direction, 0.0f);
    EXPECT_EQ(self->x, 4.0f);
    // Look-ahead 3 sees it and turns away.
    Call("mp_potential_settings", nullptr, {R(30), R(10), R(3), R(1)});
    Call("mp_potential_step", self, {R(100), R(0), R(4), R(0)});
    EXPECT_NE(self->direction, 0.0f);
    (void)w;
}

TEST_F(MotionStepping, PotentialPathsReachTheGoalOrGiveUp) {
    CInstance* self = Place(ball, 0, 0);
    self->SetDirection(20);
    EXPECT_EQ(Call("mp_potential_path", self, {R(path), R(40), R(0), R(8), R(2), R(0)}), 1.0);
    EXPECT_EQ(PointsOf(path), (Points{{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {40, 0}}));
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->direction, 20.0f);

    // A wall across the straight way: a detour is found within factor 4, not within factor 1.
    for (float y = -32; y <= 32; y += 16) Place(wall, 48, y, true);
    EXPECT_EQ(Call("mp_potential_path", self, {R(path), R(100), R(0), R(4), R(4), R(0)}), 1.0);
    EXPECT_EQ(PointsOf(path).back(), (std::pair<float, float>{100, 0}));
    EXPECT_EQ(Call("mp_potential_path", self, {R(path), R(100), R(0), R(4), R(1), R(0)}), 0.0);
    EXPECT_GT(Path_Get(path)->GetLength(), 100.0f);
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->direction, 20.0f);

    // Bad step sizes and factors write nothing.
    const double bad[][2] = {{0, 2}, {-4, 2}, {4, 0.5}, {4, std::numeric_limits<double>::infinity()}, {4, std::nan("")}};
    for (const auto& b : bad) EXPECT_EQ(Call("mp_potential_path", self, {R(path), R(100), R(0), R(b[0]), R(b[1]), R(0)}), 0.0);
}

TEST_F(MotionStepping, ADeadEndStopsAfterAHundredStepsWithoutProgress) {
    Surround();
    CInstance* self = Place(ball, 0, 0);
    EXPECT_EQ(Call("mp_potential_path", self, {R(path), R(100), R(0), R(4), R(1000), R(1)}), 0.0);
    // The start, then one point per step: a hundred that did not grow the path and the one that gave up.
    EXPECT_EQ(Path_Get(path)->GetNumber(), 102);
    EXPECT_EQ(self->direction, 0.0f);
}

TEST_F(MotionStepping, NonFiniteGoalsNeitherMoveNorLoop) {
    CInstance* self = Place(ball, 0, 0);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (double bad : {inf, -inf, nan}) {
        EXPECT_EQ(Call("mp_linear_step", self, {R(bad), R(0), R(4), R(0)}), 0.0);
        EXPECT_EQ(Call("mp_potential_step", self, {R(0), R(bad), R(4), R(0)}), 0.0);
        EXPECT_EQ(Call("mp_linear_path", self, {R(path), R(bad), R(0), R(4), R(0)}), 0.0);
        EXPECT_EQ(Call("mp_potential_path", self, {R(path), R(0), R(bad), R(4), R(2), R(0)}), 0.0);
        EXPECT_EQ(self->x, 0.0f);
        EXPECT_EQ(self->y, 0.0f);
    }
    // A direction beyond float steps neither hangs the turn test.
    self->direction = 1e30f;
    Call("mp_potential_step", self, {R(100), R(0), R(4), R(0)});
}

// mp_grid_add_instances on a grid of 8 x 8 cells: a half-solid sprite (left
// columns of its mask) at (16, 8) has the box 8 ... 23 x 0 ... 15, cell
// columns 1 and 2, rows 0 and 1; only column 1 meets the mask.
TEST_F(MotionStepping, GridsBlockTheCellsAnInstanceCovers) {
    const int32_t half = CollisionObject(kSprHalf);
    struct Case {
        bool precise, skeleton, ownMask;
        bool column2;  // whether column 2 ends blocked (column 1 always is)
    } cases[] = {
        {true, false, false, false},   // precise: the mask decides
        {false, false, false, true},   // the whole box block
        {false, true, false, false},   // a skeleton sprite is tested as precise
        {false, true, true, true},     // ... unless a mask sprite of its own stands in
        {true, true, true, false},
    };
    CSprite* sprite = Sprite_Get(kSprHalf);
    for (const Case& c : cases) {
        const double g = Call("mp_grid_create", nullptr, {R(0), R(0), R(4), R(3), R(8), R(8)});
        CInstance* i = Place(half, 16, 8);
        sprite->m_kind = c.skeleton ? SPRITE_SKELETON : SPRITE_BITMAP;
        i->maskIndex = c.ownMask ? kSprHalf : -1;
        i->flags |= INSTANCE_BBOX_DIRTY;
        Call("mp_grid_add_instances", nullptr, {R(g), R(half), R(c.precise)});
        sprite->m_kind = SPRITE_BITMAP;
        std::vector<double> cells;
        for (int h = 0; h < 4; ++h)
            for (int v = 0; v < 3; ++v) cells.push_back(Call("mp_grid_get_cell", nullptr, {R(g), R(h), R(v)}));
        const double two = c.column2 ? -1 : 0;
        const std::vector<double> expected = {0, 0, 0, -1, -1, 0, two, two, 0, 0, 0, 0};
        EXPECT_EQ(cells, expected) << c.precise << c.skeleton << c.ownMask;
        CInstanceWorld::Destroy(i);
        CollisionTree_RemoveInstance(i);
        Call("mp_grid_destroy", nullptr, {R(g)});
    }
    // Deleted instances are skipped.
    const double g = Call("mp_grid_create", nullptr, {R(0), R(0), R(4), R(3), R(8), R(8)});
    Call("mp_grid_add_instances", nullptr, {R(g), R(half), R(0)});
    EXPECT_EQ(Call("mp_grid_get_cell", nullptr, {R(g), R(1), R(0)}), 0.0);
    // A path that does not exist: the error, and the result left undefined.
    const SValue result = CallBuiltinNamed("mp_grid_path", {R(g), R(path + 1), R(4), R(4), R(20), R(4), R(0)});
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_NE(LastErrorText().find("Trying to assign to a non-existing path."), std::string::npos);
    EXPECT_EQ(Call("mp_grid_path", nullptr, {R(g), R(path), R(4), R(4), R(20), R(4), R(0)}), 1.0);
    EXPECT_EQ(PointsOf(path), (Points{{4, 4}, {12, 4}, {20, 4}}));
}

}  // namespace
