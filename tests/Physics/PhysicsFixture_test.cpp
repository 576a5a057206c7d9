// Fixture definitions: ids, shapes and their checks, binding (body type,
// fixture ids, offsets, categories) and the fixture built-ins' errors.
#include "PhysicsWorldFixture.h"

namespace {

using PhysicsFixtures = PhysicsRoom;

// Wraps each number as a real SValue and calls the built-in by name. A result that is not a real
// comes back as -999, so it can never match an id or status these tests expect.
double Call(const char* name, std::initializer_list<double> args) {
    std::vector<SValue> values;
    for (double a : args) values.push_back(SValue::Real(a));
    const SValue r = CallBuiltinNamed(name, values);
    return r.Kind() == VALUE_REAL ? r.real : -999.0;
}

// Fixture definition ids run from 1 and keep climbing across deletes. Deleting an id that is
// already gone writes no error text.
TEST_F(PhysicsFixtures, IdsStartAtOneAndAreNeverReused) {
    EXPECT_EQ(Call("physics_fixture_create", {}), 1.0);
    EXPECT_EQ(Call("physics_fixture_create", {}), 2.0);
    // Frees id 2. The next create still answers 3, not the freed 2, so a stale id can never name a
    // newer definition.
    Call("physics_fixture_delete", {2});
    EXPECT_EQ(Call("physics_fixture_create", {}), 3.0);
    EXPECT_EQ(PhysicsFixture_Find(2), nullptr);
    // Clears the error text first, so the empty result below belongs only to the second delete of
    // id 2.
    Code_Error_Reset();
    Call("physics_fixture_delete", {2});
    EXPECT_EQ(LastError(), "") << "deleting a missing definition says nothing";
}

TEST_F(PhysicsFixtures, PolygonsMustBeConvexAndClockwiseOnTheScreenWithAtMostEightPoints) {
    struct Case {
        const char* what;
        std::vector<b2Vec2> points;  // pixels
        int acceptedCount;           // points accepted before the first refusal (all: size)
        const char* error;           // text of the refusal, "" none
    };
    // Screen y grows downward, so the first square runs clockwise on screen. The anti-clockwise
    // square is refused at its third point, the first moment an orientation exists. The concave
    // case is refused at its fourth point, which turns back past (5,2). The nine-point ring keeps
    // its first eight points and refuses the ninth with the separate count text.
    const Case cases[] = {
        {"clockwise square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4, ""},
        {"anti-clockwise square", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, 2,
         "ERROR: The polygon shape for fixture 1 is concave or ordered anti-clockwise"},
        {"concave", {{0, 0}, {10, 0}, {5, 2}, {10, 10}}, 3,
         "ERROR: The polygon shape for fixture 1 is concave or ordered anti-clockwise"},
        {"nine points", {{0, -10}, {7, -7}, {10, 0}, {7, 7}, {0, 10}, {-7, 7}, {-10, 0}, {-7, -7}, {-3, -9}}, 8,
         "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"},
    };
    for (const Case& c : cases) {
        // Each case starts with no definitions. Ids are never reused, though, so the case's id is
        // whatever the counter reached, not 1.
        PhysicsFixture_DeleteAll();
        const double id = Call("physics_fixture_create", {});
        Call("physics_fixture_set_polygon_shape", {id});
        int accepted = 0;
        LogLines log;
        for (const b2Vec2& p : c.points) {
            // Clears the error state and turns dialogs off before each point, so an error read
            // after the call comes from that point alone.
            ResetErrorRoad();
            g_ErrorDialogsOn = false;
            Call("physics_fixture_add_point", {id, p.x, p.y});
            // The first refusal ends the case. Later points are never offered, so acceptedCount
            // counts the prefix up to the failure.
            if (!LastError().empty()) break;
            ++accepted;
        }
        EXPECT_EQ(accepted, c.acceptedCount) << c.what;
        std::string error = c.error;
        // The expected text is written for fixture 1. The 10 characters "fixture 1 " are swapped
        // for the real id; with id 3 it reads "fixture 3 ".
        if (const size_t at = error.find("fixture 1 "); at != std::string::npos)
            error.replace(at, 10, "fixture " + std::to_string(int(id)) + " ");
        // The log gathers every line written during the case, so the refusal is found even if
        // later output follows it.
        EXPECT_NE(log.All().find(error), std::string::npos) << c.what << ": " << log.All();
    }
    // Leaves the error state reset for whatever test runs next in this fixture.
    ResetErrorRoad();
}

// Adding a point before any shape is chosen is refused with its own text. A chain, unlike a
// polygon, keeps all 30 points and binds them all.
TEST_F(PhysicsFixtures, ChainsTakeAnyNumberOfPointsAndAddingWithoutAShapeIsFatal) {
    const double id = Call("physics_fixture_create", {});
    Call("physics_fixture_add_point", {id, 1, 1});
    EXPECT_NE(LastError().find("physics_fixture_add_point called without shape having been set"), std::string::npos);
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    Call("physics_fixture_set_chain_shape", {id, 0});
    // The zigzag alternates y between 0 and 5 pixels. Every pair of neighbouring points stays well
    // apart, so none is dropped for being too close.
    for (int i = 0; i < 30; ++i) Call("physics_fixture_add_point", {id, i * 10.0, (i % 2) * 5.0});
    EXPECT_EQ(PhysicsFixture_Find(int32_t(id))->points.size(), 30u);
    EXPECT_EQ(LastError(), "");
    // Binding needs an instance. The body made for ground then shows the kit received a chain of
    // all 30 vertices, past the eight-point polygon cap.
    CInstance* ground = world.Create(world.AddObject("ground"), 0.0f, 0.0f);
    EXPECT_EQ(Bind(int32_t(id), ground), 0.0);
    EXPECT_EQ(BodyOf(ground)->GetFixtureList()->GetShape()->GetType(), b2Shape::e_chain);
    EXPECT_EQ(static_cast<b2ChainShape*>(BodyOf(ground)->GetFixtureList()->GetShape())->m_count, 30);
}

// Sizes in pixels are turned into metres at scale 0.1 when the shape is set: radius 20 becomes 2.
// Box arguments 10 and 30 are half extents, so vertex 2 is the corner (1, 3). The edge end x of 50
// becomes 5.
TEST_F(PhysicsFixtures, ShapesAreScaledWhenSetAndNeedAWorld) {
    const double id = Call("physics_fixture_create", {});
    Call("physics_fixture_set_circle_shape", {id, 20});
    EXPECT_FLOAT_EQ(PhysicsFixture_Find(int32_t(id))->def.shape->m_radius, 2.0f);
    Call("physics_fixture_set_box_shape", {id, 10, 30});
    const auto* box = static_cast<const b2PolygonShape*>(PhysicsFixture_Find(int32_t(id))->def.shape);
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 1.0f);
    EXPECT_FLOAT_EQ(box->m_vertices[2].y, 3.0f);
    Call("physics_fixture_set_edge_shape", {id, 0, 0, 50, 10});
    EXPECT_FLOAT_EQ(static_cast<const b2EdgeShape*>(PhysicsFixture_Find(int32_t(id))->def.shape)->m_vertex2.x, 5.0f);

    // With the room's world pointer cleared, both shape setting and point adding report the
    // missing world rather than touching the definition.
    world.room.physicsWorld = nullptr;
    for (const char* name : {"physics_fixture_set_circle_shape", "physics_fixture_add_point"}) {
        Code_Error_Reset();
        // Three arguments go to both built-ins. The circle setter reads only the first two.
        CallBuiltinNamed(name, {SValue::Real(id), SValue::Real(1), SValue::Real(1)});
        EXPECT_NE(LastError().find("The current room does not have a physics world representation"), std::string::npos) << name;
    }
    Code_Error_Reset();
    Call("physics_fixture_bind", {id, -3});
    EXPECT_NE(LastError().find("Cannot bind a fixture if no physics world exists for the current room"), std::string::npos);
    // Restores the world before checking the missing-definition texts, so only the bad id 77 can
    // cause them.
    world.room.physicsWorld = physics.get();
    Code_Error_Reset();
    Call("physics_fixture_set_density", {77, 1});
    EXPECT_NE(LastError().find("The physics fixture does not exist"), std::string::npos);
    // Binding an unknown definition answers -1 instead of an index.
    EXPECT_EQ(Call("physics_fixture_bind", {77, -3}), -1.0);
}

// Density 0 gives a static body, or a kinematic one if the definition is marked kinematic. Any
// positive density gives a dynamic body even when the kinematic mark is set. Each binding on one
// body also answers that fixture's number on that body.
TEST_F(PhysicsFixtures, BindingPicksTheBodyTypeAndNumbersFixturesPerBody) {
    struct Case {
        float density;
        bool kinematic;
        b2BodyType type;
    };
    const Case cases[] = {{0.0f, false, b2_staticBody}, {0.0f, true, b2_kinematicBody}, {0.5f, false, b2_dynamicBody},
                          {0.5f, true, b2_dynamicBody}};
    const int32_t object = world.AddObject("o");
    for (const Case& c : cases) {
        const int32_t def = BoxDefinition(5.0f, 5.0f, c.density);
        if (c.kinematic) Call("physics_fixture_set_kinematic", {double(def)});
        CInstance* i = world.Create(object, 30.0f, 30.0f);
        EXPECT_EQ(Bind(def, i), 0.0);
        EXPECT_EQ(BodyOf(i)->GetType(), c.type) << c.density << " " << c.kinematic;
    }

    // The same instance is bound twice. The first fixture answers 0 and the second answers 1, and
    // the body count stays at 5: four from the cases plus this one. The body x is 8 metres, the
    // instance's 100 pixels less the first offset of 20, times 0.1. The second offset of 50 does
    // not move it.
    CInstance* twice = world.Create(object, 100.0f, 100.0f);
    const int32_t def = BoxDefinition(5.0f, 5.0f, 1.0f);
    EXPECT_EQ(Call("physics_fixture_bind_ext", {double(def), double(twice->id), 20, 0}), 0.0);
    EXPECT_EQ(Call("physics_fixture_bind_ext", {double(def), double(twice->id), 50, 50}), 1.0);
    EXPECT_EQ(physics->m_pWorld->GetBodyCount(), 5);
    EXPECT_NEAR(BodyOf(twice)->GetPosition().x, 8.0f, 1e-5f) << "only the first binding's offset counts";
    EXPECT_EQ(twice->pPhysicsObject->m_offsetX, 20.0f);

    // All instances, and none: the last id, or -1.
    EXPECT_EQ(Call("physics_fixture_bind", {double(def), -3}), 2.0);
    // An object with no instances binds nothing and answers -1.
    EXPECT_EQ(Call("physics_fixture_bind", {double(def), double(world.AddObject("empty"))}), -1.0);
}

// A negative friction is stored as 0. A collision group of 65537 (0x10001) keeps only its low 16
// bits, which gives 1. The awake, damping and sensor settings carry over onto the bound body.
TEST_F(PhysicsFixtures, MaterialValuesAndTheGroupsLowSixteenBits) {
    const int32_t def = BoxDefinition(5.0f, 5.0f, 2.0f);
    Call("physics_fixture_set_friction", {double(def), -1});
    Call("physics_fixture_set_restitution", {double(def), 0.5});
    Call("physics_fixture_set_collision_group", {double(def), 65537});
    Call("physics_fixture_set_sensor", {double(def), 1});
    Call("physics_fixture_set_linear_damping", {double(def), 0.3});
    Call("physics_fixture_set_awake", {double(def), 0});
    const CPhysicsFixture* f = PhysicsFixture_Find(def);
    EXPECT_EQ(f->def.friction, 0.0f) << "negative friction is 0";
    EXPECT_EQ(f->def.restitution, 0.5f);
    EXPECT_EQ(f->def.filter.groupIndex, 1);
    EXPECT_TRUE(f->def.isSensor);
    CInstance* i = world.Create(world.AddObject("o"), 10.0f, 10.0f);
    Bind(def, i);
    EXPECT_FALSE(BodyOf(i)->IsAwake());
    EXPECT_FLOAT_EQ(BodyOf(i)->GetLinearDamping(), 0.3f);
    EXPECT_TRUE(BodyOf(i)->GetFixtureList()->IsSensor());
    EXPECT_EQ(PhysicsFixture_FilterOf(BodyOf(i)->GetFixtureList())->group, 1);
}

// Shapes the kit would assert on never reach it: each is refused with the
// kit check's text as a non-fatal error and nothing is bound.
TEST_F(PhysicsFixtures, ShapesTheKitWouldAssertOnAreRefusedBeforeIt) {
    // Each case names the text of the kit check it would trip. The two-point polygon instead gets
    // the engine's own text, which names the object "o".
    struct Case {
        const char* what;
        std::vector<b2Vec2> points;
        bool chain, loop;
        float density;
        const char* check;
    };
    // In the welded polygon the points lie 0.01 pixels apart, which is 0.001 metres. They merge
    // into fewer than three distinct vertices, so the collinear check text appears there too.
    const Case cases[] = {
        {"collinear polygon", {{0, 0}, {10, 0}, {20, 0}}, false, false, 1.0f, "n >= 3"},
        {"polygon of welded points", {{0, 0}, {0.01f, 0}, {0.01f, 0.01f}}, false, false, 1.0f, "n >= 3"},
        {"two-point polygon", {{0, 0}, {10, 0}}, false, false, 0.0f, "Too few vertices in polygon shape fixture for o"},
        {"chain with repeated point", {{0, 0}, {0, 0}, {10, 0}}, true, false, 0.0f,
         "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop"},
        {"loop of two points", {{0, 0}, {10, 0}}, true, true, 0.0f, "count >= 3"},
        {"chain of one point", {{0, 0}}, true, false, 0.0f, "count >= 2"},
    };
    const int32_t object = world.AddObject("o");
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const double id = Call("physics_fixture_create", {});
        if (c.chain) Call("physics_fixture_set_chain_shape", {id, c.loop ? 1.0 : 0.0});
        else Call("physics_fixture_set_polygon_shape", {id});
        for (const b2Vec2& p : c.points) Call("physics_fixture_add_point", {id, p.x, p.y});
        // Polygon cases use density 1 and chain cases density 0. The refusal must come from the
        // shape itself, whatever body type the density would choose.
        Call("physics_fixture_set_density", {id, c.density});
        CInstance* i = world.Create(object, 10.0f, 10.0f);
        // A refused shape answers -1 and leaves the instance with no physics object at all, so no
        // half-built body remains.
        EXPECT_EQ(Bind(int32_t(id), i), -1.0) << c.what;
        EXPECT_EQ(i->pPhysicsObject, nullptr) << c.what;
        EXPECT_NE(LastError().find(c.check), std::string::npos) << c.what << ": " << LastError();
    }
    ResetErrorRoad();
}

}  // namespace
