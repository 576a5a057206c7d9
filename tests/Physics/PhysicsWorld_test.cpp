// The physics world: units, sub-steps, copy back to instances, paused worlds,
// deleted instances, gravity and waking, the world built-ins, room copies and
// worlds that outlive or are outlived by their bodies.
#include <cmath>

#include "PhysicsWorldFixture.h"
#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Code/Code_Main.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Platform/Angle.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

using PhysicsWorld = PhysicsRoom;

// However the frame is cut into kit steps, it advances 1 / room speed: a body
// falling from rest under gravity 10 reaches 10 / room speed metres per second.
TEST_F(PhysicsWorld, AFrameAdvancesOneOverRoomSpeedWhateverTheUpdateSpeed) {
    struct Case {
        int32_t updateSpeed, roomSpeed;
        float velocity;  // metres per second after one frame
    };
    // Update speed 50 does not divide room speed 60, yet one frame still gives 10/60. A zero or
    // negative update speed, or a zero room speed, is expected to leave the ball at rest.
    const Case cases[] = {
        {60, 60, 10.0f / 60}, {120, 60, 10.0f / 60}, {30, 60, 10.0f / 60}, {60, 30, 10.0f / 30},
        {50, 60, 10.0f / 60}, {0, 60, 0.0f},         {-5, 60, 0.0f},       {60, 0, 0.0f},
    };
    const int32_t object = world.AddObject("ball");
    for (const Case& c : cases) {
        // Each case gets a fresh world, so every ball starts at rest and only its own frame is
        // measured.
        MakeWorld(c.updateSpeed, 0.1f);
        CInstance* ball = Box(object, 100.0f, 100.0f, 5.0f, 5.0f, 1.0f);
        Frame(c.roomSpeed);
        // The velocity's y is positive because gravity is (0, 10) and y grows downwards; for {60,
        // 60} one frame gives 10 × 1/60 ≈ 0.1667 m/s.
        EXPECT_NEAR(BodyOf(ball)->GetLinearVelocity().y, c.velocity, 1e-5f)
            << c.updateSpeed << " steps per second at room speed " << c.roomSpeed;
        EXPECT_EQ(BodyOf(ball)->GetLinearVelocity().x, 0.0f);
    }
}

TEST_F(PhysicsWorld, BodiesFallAndTheirInstancesFollowInPixelsAndDegrees) {
    const int32_t object = world.AddObject("crate");
    // At scale 0.1, the box at (200, 50) pixels has its body at (20, 5) metres.
    CInstance* crate = Box(object, 200.0f, 50.0f, 8.0f, 8.0f, 1.0f);
    const b2Vec2 start = BodyOf(crate)->GetPosition();
    EXPECT_FLOAT_EQ(start.x, 20.0f) << "metres = pixels x scale";
    EXPECT_FLOAT_EQ(start.y, 5.0f);
    // The y is compared frame by frame, so every one of the 30 frames must move the crate down,
    // not just the total.
    float previousY = crate->y;
    for (int32_t frame = 0; frame < 30; ++frame) {
        Frame();
        EXPECT_GT(crate->y, previousY) << "y grows downwards with gravity (0, 10)";
        previousY = crate->y;
    }
    EXPECT_FLOAT_EQ(crate->x, 200.0f);
    // Pixels are metres divided by the scale, so a body at 12 m shows y 120.
    EXPECT_NEAR(crate->y, BodyOf(crate)->GetPosition().y / 0.1f, 1e-3f);

    // A body turned by a radians shows image_angle -a in degrees.
    BodyOf(crate)->SetTransform(BodyOf(crate)->GetPosition(), 0.5f);
    // A frame is needed before the turn shows on the instance; image_angle only changes in the
    // copy back. 0.5 rad gives about -28.65 degrees.
    Frame();
    EXPECT_NEAR(crate->imageAngle, -BodyOf(crate)->GetAngle() * kRadToDeg, 1e-3f);
    // SetTransform kept the position, so the origin before this last step is where the 30 frames
    // left it: 5 m plus the pixels fallen times 0.1.
    EXPECT_NEAR(crate->pPhysicsObject->m_prevY, start.y + (previousY - 50.0f) * 0.1f, 1e-3f)
        << "the origin before the last step";
}

TEST_F(PhysicsWorld, AnOffsetTurnsWithTheBody) {
    // With no gravity, only SetTransform moves the body, so the positions can be checked exactly.
    physics->SetGravity(0.0f, 0.0f);
    const int32_t object = world.AddObject("arm");
    CInstance* arm = world.Create(object, 100.0f, 100.0f);
    const int32_t def = BoxDefinition(4.0f, 4.0f, 1.0f);
    // With an offset of (10, 0) pixels, the body for the instance at x 100 sits at 90 pixels,
    // which is 9 m.
    CallBuiltinNamed("physics_fixture_bind_ext", {SValue::Real(def), SValue::Real(arm->id), SValue::Real(10.0), SValue::Real(0.0)});
    EXPECT_NEAR(BodyOf(arm)->GetPosition().x, 9.0f, 1e-5f) << "the body origin sits the offset away";
    Frame();
    EXPECT_NEAR(arm->x, 100.0f, 1e-3f);
    // The body at (9, 10) m is (90, 100) pixels. Adding the offset turned a quarter turn gives the
    // instance (90, 110) and image_angle -90.
    BodyOf(arm)->SetTransform(b2Vec2(9.0f, 10.0f), b2_pi / 2);
    Frame();
    EXPECT_NEAR(arm->x, 90.0f, 1e-3f);
    EXPECT_NEAR(arm->y, 110.0f, 1e-3f) << "(10, 0) turned by a quarter turn is (0, 10)";
    EXPECT_NEAR(arm->imageAngle, -90.0f, 1e-3f);
}

TEST_F(PhysicsWorld, APausedWorldDoesNotStepAndDeletedInstancesLoseTheirBodiesFirst) {
    const int32_t object = world.AddObject("o");
    CInstance* a = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    CInstance* b = Box(object, 150.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    CallBuiltinNamed("physics_pause_enable", {SValue::Real(1.0)});
    // Ten paused frames leave velocity and y exactly at their start values, not merely close.
    Frame(60, 10);
    EXPECT_EQ(BodyOf(a)->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(a->y, 50.0f);
    CallBuiltinNamed("physics_pause_enable", {SValue::Real(0.0)});

    // The destroyed instance's body is gone after the next frame, leaving only a's body in the
    // world; a then falls again because the pause is off.
    CInstanceWorld::Destroy(b);
    Frame();
    EXPECT_EQ(b->pPhysicsObject, nullptr);
    EXPECT_EQ(physics->m_pWorld->GetBodyCount(), 1);
    EXPECT_GT(a->y, 50.0f);
}

TEST_F(PhysicsWorld, APausedWorldStillRunsPathsAndMovesBodiesPhysicsDoesNotMove) {
    Path_Init();
    const int path = Path_Add();
    Path_Get(path)->AddPoint(100.0f, 100.0f, 100.0f);
    Path_Get(path)->AddPoint(300.0f, 100.0f, 100.0f);
    const int32_t object = world.AddObject("rider");
    // Density 0 makes this box a static body, like the wall in the gravity test; the rock below is
    // dynamic.
    CInstance* platform = Box(object, 100.0f, 100.0f, 5.0f, 5.0f, 0.0f);
    CInstance* rock = Box(object, 100.0f, 100.0f, 5.0f, 5.0f, 1.0f);
    for (CInstance* i : {platform, rock}) i->SetPath(path, false, 0, 10.0f, 1.0f, 0.0f);
    // The pause is set on the world directly, and Update is called with true rather than Frame's
    // false. Both instances still advance 10 pixels along the path.
    physics->m_paused = true;
    physics->Update(60, true);
    EXPECT_NEAR(platform->x, 110.0f, 1e-3f);
    // Only the static body is moved to 110 pixels, which is 11 m; the dynamic rock's body stays at
    // 10 m because a paused world does not step it.
    EXPECT_NEAR(BodyOf(platform)->GetPosition().x, 11.0f, 1e-4f) << "a static body follows its path";
    EXPECT_NEAR(rock->x, 110.0f, 1e-3f);
    EXPECT_NEAR(BodyOf(rock)->GetPosition().x, 10.0f, 1e-4f) << "a dynamic body is left to physics";
    // The paths are freed so no path outlives this test.
    Path_FreeAll();
}

TEST_F(PhysicsWorld, GravityWakesSleepingDynamicBodiesOnlyWhenNotZero) {
    const int32_t object = world.AddObject("o");
    CInstance* body = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    CInstance* wall = Box(object, 150.0f, 50.0f, 5.0f, 5.0f, 0.0f);
    // Both bodies are put to sleep by hand so the test sees only what the gravity built-in wakes.
    BodyOf(body)->SetAwake(false);
    BodyOf(wall)->SetAwake(false);
    // Setting zero gravity leaves the sleeping dynamic body asleep.
    CallBuiltinNamed("physics_world_gravity", {SValue::Real(0.0), SValue::Real(0.0)});
    EXPECT_FALSE(BodyOf(body)->IsAwake());
    CallBuiltinNamed("physics_world_gravity", {SValue::Real(0.0), SValue::Real(5.0)});
    EXPECT_TRUE(BodyOf(body)->IsAwake());
    EXPECT_FALSE(BodyOf(wall)->IsAwake()) << "static bodies are left asleep";
    EXPECT_EQ(physics->m_pWorld->GetGravity().y, 5.0f);
}

TEST_F(PhysicsWorld, TheWorldBuiltinsReportAMissingRoomOrWorld) {
    // Clearing the pointer makes every world built-in below find the room without a world. The
    // fixture still owns and frees the world itself.
    world.room.physicsWorld = nullptr;
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* error;
    };
    // Only the pause message carries the built-in's name in front. Matching is by substring, so
    // the other three rows match their plain text.
    const Case cases[] = {
        {"physics_world_gravity", {SValue::Real(0), SValue::Real(1)}, "The current room does not have a physics world representation"},
        {"physics_world_update_speed", {SValue::Real(30)}, "The current room does not have a physics world representation"},
        {"physics_world_update_iterations", {SValue::Real(3)}, "The current room does not have a physics world representation"},
        {"physics_pause_enable", {SValue::Real(1)},
         "physics_pause_enable() The current room does not have a physics world representation"},
    };
    for (const Case& c : cases) {
        // The error is reset before each call so LastError reflects only that built-in.
        Code_Error_Reset();
        CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(LastError().find(c.error), std::string::npos) << c.name << ": " << LastError();
    }
    // With no current room at all, both create and gravity report that no room is available. The
    // room is restored afterwards for the tests and TearDown that follow.
    Run_SetCurrentRoom(nullptr);
    Code_Error_Reset();
    CallBuiltinNamed("physics_world_create", {SValue::Real(0.1)});
    EXPECT_NE(LastError().find("No room is available to create a physics world for"), std::string::npos);
    CallBuiltinNamed("physics_world_gravity", {SValue::Real(0), SValue::Real(1)});
    EXPECT_NE(LastError().find("No room is available to create a physics world for"), std::string::npos);
    Run_SetCurrentRoom(&world.room);
}

TEST_F(PhysicsWorld, CreatingOnARoomThatHasAWorldKeepsItsBodies) {
    const int32_t object = world.AddObject("o");
    CInstance* a = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    CPhysicsWorld* before = physics.get();
    // Creating on a room that has a world keeps the same object and only changes its scale. The
    // existing body stays at 50 px × 0.1 = 5 m rather than 50 × 0.5.
    CallBuiltinNamed("physics_world_create", {SValue::Real(0.5)});
    EXPECT_EQ(world.room.physicsWorld, before);
    EXPECT_EQ(physics->m_scale, 0.5f);
    EXPECT_NE(BodyOf(a), nullptr);
    EXPECT_FLOAT_EQ(BodyOf(a)->GetPosition().x, 5.0f) << "bodies keep the scale they were made with";

    CallBuiltinNamed("physics_world_update_speed", {SValue::Real(90)});
    CallBuiltinNamed("physics_world_update_iterations", {SValue::Real(4)});
    EXPECT_EQ(physics->m_updateSpeed, 90);
    EXPECT_EQ(physics->m_iterations, 4);

    // Without a world the built-in makes one.
    world.room.physicsWorld = nullptr;
    // A world made by the built-in starts with 10 iterations.
    CallBuiltinNamed("physics_world_create", {SValue::Real(0.25)});
    ASSERT_NE(world.room.physicsWorld, nullptr);
    EXPECT_EQ(world.room.physicsWorld->m_scale, 0.25f);
    EXPECT_EQ(world.room.physicsWorld->m_iterations, 10);
    // The test owns the world the built-in made, so it frees it and points the room back at the
    // fixture's world before TearDown clears it.
    delete world.room.physicsWorld;
    world.room.physicsWorld = physics.get();
}

TEST_F(PhysicsWorld, RoomCopiesMakeTheirWorldFromTheDefinitionOrCopyTheSettings) {
    // The fixture's world is dropped so the only worlds alive are those the room copies make.
    world.room.physicsWorld = nullptr;
    physics.reset();
    CRoom definition;
    definition.m_physicsWorld = true;
    definition.m_physicsGravityX = -2;
    definition.m_physicsGravityY = 9;
    definition.m_physicsPixToMeters = 0.05f;
    // The room speed 40 becomes the copy's update speed.
    definition.m_speed = 40;
    {
        CRoom copy;
        copy.CopyFrom(&definition, false, false);
        ASSERT_NE(copy.physicsWorld, nullptr);
        EXPECT_EQ(copy.physicsWorld->m_scale, 0.05f);
        EXPECT_EQ(copy.physicsWorld->m_updateSpeed, 40);
        EXPECT_EQ(copy.physicsWorld->m_pWorld->GetGravity(), b2Vec2(-2.0f, 9.0f));
        // The iterations are changed only on the copy, so 3 in the second room shows that copying
        // a room with a world copies that world's settings. The definition's fields are not used
        // there.
        copy.physicsWorld->m_iterations = 3;

        CRoom second;
        second.CopyFrom(&copy, false, false);
        ASSERT_NE(second.physicsWorld, nullptr);
        // The second room gets its own world object, not a pointer shared with the first copy.
        EXPECT_NE(second.physicsWorld, copy.physicsWorld);
        EXPECT_EQ(second.physicsWorld->m_iterations, 3);
        EXPECT_EQ(second.physicsWorld->m_pWorld->GetGravity(), b2Vec2(-2.0f, 9.0f));
    }
    // With physics off, the definition yields a room without a world.
    definition.m_physicsWorld = false;
    CRoom plain;
    plain.CopyFrom(&definition, false, false);
    EXPECT_EQ(plain.physicsWorld, nullptr);
    // The fixture's room becomes current again and gets a fresh world for the tests and TearDown.
    Run_SetCurrentRoom(&world.room);
    MakeWorld(60, 0.1f);
}

// Rooms written with physics on: the room being run makes its world from the
// definition (scale, whole-number gravity, update speed from the room speed).
TEST_F(PhysicsWorld, ARoomFromTheArchiveWithPhysicsOnStartsWithItsWorld) {
    world.room.physicsWorld = nullptr;
    physics.reset();
    vntools::ArchiveWriter writer;
    vntools::RoomDef on;
    on.name = "rmPhysics";
    on.speed = 50;
    on.physics = true;
    // The gravity is expected as (1, -4), each part truncated toward zero to a whole number.
    on.gravityX = 1.9f;
    on.gravityY = -4.2f;
    on.pixelsToMetres = 0.02f;
    writer.AddRoom(on);
    // This room keeps the default fields, so it is expected to have no world.
    vntools::RoomDef off;
    off.name = "rmPlain";
    writer.AddRoom(off);
    {
        FixtureArchive archive(writer);
        Room_Init();
        // The rooms are loaded from the archive's ROOM chunk and freed inside the scope, before
        // the archive goes away.
        ASSERT_TRUE(Room_Load(archive.Chunk("ROOM")));
        CRoom run;
        run.CopyFrom(Room_Get(0), false, false);
        ASSERT_NE(run.physicsWorld, nullptr);
        EXPECT_EQ(run.physicsWorld->m_scale, 0.02f);
        EXPECT_EQ(run.physicsWorld->m_updateSpeed, 50);
        EXPECT_EQ(run.physicsWorld->m_pWorld->GetGravity(), b2Vec2(1.0f, -4.0f));
        CRoom plain;
        plain.CopyFrom(Room_Get(1), false, false);
        EXPECT_EQ(plain.physicsWorld, nullptr);
        Room_FreeAll();
    }
    Code_FreeTable();
    Run_SetCurrentRoom(&world.room);
    MakeWorld(60, 0.1f);
}

// A body belongs to the world it was bound in: freeing its instance while
// another room's world is current removes it from its own world, and a world
// that goes first takes the bodies of instances that live on.
TEST_F(PhysicsWorld, BodiesLeaveTheWorldTheyWereBoundInWhicheverRoomIsCurrent) {
    const int32_t object = world.AddObject("o");
    CInstance* a = Box(object, 50.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    CInstance* b = Box(object, 80.0f, 50.0f, 5.0f, 5.0f, 1.0f);
    // This world is never put on a room, so bodies bound in it are not in the room's world.
    auto other = std::make_unique<CPhysicsWorld>(60, 0.1f);
    CInstance* c = world.Create(object, 10.0f, 10.0f);
    other->BindFixture(PhysicsFixture_Find(BoxDefinition(5.0f, 5.0f, 1.0f)), c, 0.0f, 0.0f);
    ASSERT_EQ(other->m_pWorld->GetBodyCount(), 1);

    // This instance is made with new outside the instance world and bound into the room's world.
    // That world now holds a, b and loose: 3 bodies.
    auto* loose = new CInstance(20.0f, 20.0f, ++Instance_IdCounter, object, false);
    physics->BindFixture(PhysicsFixture_Find(BoxDefinition(5.0f, 5.0f, 1.0f)), loose, 0.0f, 0.0f);
    ASSERT_EQ(physics->m_pWorld->GetBodyCount(), 3);

    // While the other world is current, freeing a's physics object and deleting loose still take
    // both bodies out of the room's world (3 to 1). The other world keeps its single body.
    world.room.physicsWorld = other.get();  // another room's world is current
    delete a->pPhysicsObject;
    a->pPhysicsObject = nullptr;
    delete loose;
    EXPECT_EQ(physics->m_pWorld->GetBodyCount(), 1);
    EXPECT_EQ(other->m_pWorld->GetBodyCount(), 1);

    world.room.physicsWorld = physics.get();
    // Freeing the room's world clears b's physics object. c was bound in the other world, so it
    // keeps its object until that world is freed.
    physics.reset();
    world.room.physicsWorld = nullptr;
    EXPECT_EQ(b->pPhysicsObject, nullptr) << "the instance no longer points into a freed world";
    EXPECT_NE(c->pPhysicsObject, nullptr);
    other.reset();
    EXPECT_EQ(c->pPhysicsObject, nullptr);
    // A fresh world is made so TearDown has one to free.
    MakeWorld(60, 0.1f);
}

}  // namespace
