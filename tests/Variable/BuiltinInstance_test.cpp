// Instance built-in variables: table order, what each write does to the
// instance (through its own setters), the narrowing rules, flags, depth,
// path and timeline state, layers and the physics values.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "ErrorCapture.h"
#include "IO/IO_Main.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Object/Object_Physics.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Lists.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Main.h"
#include "Run/Run_Frame.h"
#include "Graphics/Graphics_Device.h"

namespace {

// Each test has one object named "obj" and an instance of it created at (10, 20) through the
// world. The helpers read and write built-in variables by id, as a game does.
class InstanceVariables : public testing::Test {
protected:
    void SetUp() override {
        // Error state is cleared before and after each test, so the physics error texts are read
        // fresh.
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        object = world.AddObject("obj");
        self = world.Create(object, 10.0f, 20.0f);
    }
    void TearDown() override { ResetErrorRoad(); }

    // Any built-in id is accepted here, unlike the global fixture, which refuses instance ids.
    static int32_t Id(const char* name) {
        const int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    SValue Get(const char* name, int32_t index = ARRAY_INDEX_NONE) {
        SValue out;
        EXPECT_TRUE(Variable_GetOnInstance(self, Id(name), index, &out)) << name;
        return out;
    }
    double Real(const char* name, int32_t index = ARRAY_INDEX_NONE) {
        SValue out = Get(name, index);
        EXPECT_EQ(out.Kind(), VALUE_REAL) << name;
        return out.real;
    }
    bool Set(const char* name, const SValue& value, int32_t index = ARRAY_INDEX_NONE) {
        return Variable_SetValue(self, Id(name), index, &value);
    }
    bool Set(const char* name, double value, int32_t index = ARRAY_INDEX_NONE) { return Set(name, SValue::Real(value), index); }

    CInstanceWorld world;
    int32_t object = -1;
    CInstance* self = nullptr;
};

// Compiled games are bound to these indexes: the instance group first, the
// global group from 87 on.
TEST_F(InstanceVariables, RegistrationOrderGivesTheFixedIndexes) {
    // Each pair pins a name to its table index; a variable registered before any of them would
    // move the later ones and fail here.
    const std::vector<std::pair<const char*, int32_t>> anchors = {
        {"x", 0},           {"y", 1},          {"id", 15},         {"alarm", 16},
        {"depth", 20},      {"sprite_index", 25}, {"mask_index", 39}, {"timeline_loop", 51},
        {"phy_rotation", 55}, {"phy_col_normal_y", 82}, {"webgl_enabled", 85}, {"layer", 86},
        {"argument_relative", 87}, {"argument", 88}, {"argument0", 89}, {"argument15", 104},
        {"argument_count", 105},
    };
    for (const auto& [name, index] : anchors) EXPECT_EQ(Variable_BuiltIn_Find(name), index) << name;
    EXPECT_EQ(Variable_BuiltIn_FirstGlobal, 87);
    // The platform group closes the table.
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), Variable_BuiltIn_Count() - 1);
    EXPECT_EQ(Variable_BuiltIn_Find("os_type"), Variable_BuiltIn_Find("font_texture_page_size") + 1);
}

TEST_F(InstanceVariables, ReadOnlyVariablesRefuseWritesAndKeepTheInstance) {
    // 34 names, each in the instance range; the count at the end of the test relies on that.
    const char* readOnly[] = {"in_collision_tree", "object_index", "id", "bbox_left", "bbox_right", "bbox_top",
                              "bbox_bottom", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
                              "sprite_yoffset", "path_index", "async_load", "event_data", "iap_data", "phy_mass",
                              "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic",
                              "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious",
                              "phy_collision_points", "phy_collision_x", "phy_collision_y", "phy_col_normal_x",
                              "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled"};
    for (const char* name : readOnly) {
        // The table marks each one unwritable, and the write returns false.
        EXPECT_EQ(Variable_BuiltIn_Entry(Id(name))->canSet, 0) << name;
        EXPECT_FALSE(Set(name, 5.0)) << name;
    }
    // Refused writes leave the instance alone: the object is unchanged and no path state exists,
    // though an accepted path write would make one.
    EXPECT_EQ(self->objectIndex, object);
    EXPECT_EQ(self->pPathAndTimeline, nullptr);
    // Every other instance variable is writable.
    int32_t writable = 0;
    // Sums canSet over ids 0 to 86; with 34 read-only names that leaves 87 − 34 = 53 writable
    // instance variables.
    for (int32_t i = 0; i < Variable_BuiltIn_FirstGlobal; ++i) writable += Variable_BuiltIn_Entry(i)->canSet;
    EXPECT_EQ(writable, 87 - static_cast<int32_t>(std::size(readOnly)));
}

// Fields stored as they are, in single precision, whatever kind the value has.
TEST_F(InstanceVariables, PlainFieldsStoreTheValueInSinglePrecision) {
    struct Case {
        const char* name;
        // A pointer to member, so one loop checks each field on self directly.
        float CInstance::*field;
    };
    const Case cases[] = {{"xprevious", &CInstance::xprevious}, {"yprevious", &CInstance::yprevious},
                          {"xstart", &CInstance::xstart},       {"ystart", &CInstance::ystart},
                          {"friction", &CInstance::friction},   {"gravity", &CInstance::gravity},
                          {"gravity_direction", &CInstance::gravityDirection},
                          {"image_speed", &CInstance::imageSpeed}, {"image_index", &CInstance::imageIndex}};
    for (const Case& c : cases) {
        // 0.1 is kept as the float 0.1f, so the read gives that float widened to double, not 0.1.
        EXPECT_TRUE(Set(c.name, 0.1)) << c.name;
        EXPECT_EQ(self->*c.field, 0.1f) << c.name;
        EXPECT_EQ(Real(c.name), static_cast<double>(0.1f)) << c.name;
        // An integer value is converted into the same float field.
        EXPECT_TRUE(Set(c.name, SValue::Int32(7))) << c.name;
        EXPECT_EQ(self->*c.field, 7.0f) << c.name;
    }
    EXPECT_TRUE(Set("image_index", 40.0));
    EXPECT_EQ(self->imageIndex, 40.0f) << "no wrap-around on write";
}

TEST_F(InstanceVariables, PositionAndMotionGoThroughTheInstanceSetters) {
    // The dirty flag is cleared first so the check sees only what the write does; the instance was
    // made at x 10, so writing 10 changes nothing.
    self->flags &= ~INSTANCE_BBOX_DIRTY;
    EXPECT_TRUE(Set("x", 10.0));
    EXPECT_FALSE(self->flags & INSTANCE_BBOX_DIRTY) << "an unchanged position does not dirty the box";
    // y goes from 20 to 25, a real move, so the box is marked dirty.
    EXPECT_TRUE(Set("y", 25.0));
    EXPECT_EQ(self->x, 10.0f);
    EXPECT_EQ(self->y, 25.0f);
    EXPECT_TRUE(self->flags & INSTANCE_BBOX_DIRTY);

    EXPECT_TRUE(Set("direction", 450.0));
    EXPECT_EQ(Real("direction"), 90.0) << "kept modulo 360";
    // At direction 90, a speed of 4 gives hspeed 0 and vspeed -4, since up is negative y.
    EXPECT_TRUE(Set("speed", 4.0));
    EXPECT_EQ(Real("hspeed"), 0.0);
    EXPECT_EQ(Real("vspeed"), -4.0);
    // Components 3 and 4 give speed 5 and direction 360 − 53.13 = 306.87, the angle of (3, -4)
    // with y turned upward.
    EXPECT_TRUE(Set("hspeed", 3.0));
    EXPECT_TRUE(Set("vspeed", 4.0));
    EXPECT_EQ(Real("speed"), 5.0);
    EXPECT_NEAR(Real("direction"), 306.87, 0.01);
}

TEST_F(InstanceVariables, AlarmsTakeTheIndexAndRoundDown) {
    struct Case {
        int32_t index;
        double value;
        int32_t alarm;
        int32_t expected;
    };
    // Values round down, so -0.5 gives -1, not 0. Indexes outside 0 to 11, including -1 and no
    // index at all, write alarm 0.
    const Case cases[] = {
        {3, 2.7, 3, 2}, {3, -0.5, 3, -1}, {11, 5.99, 11, 5}, {12, 8.0, 0, 8}, {-1, 9.0, 0, 9}, {ARRAY_INDEX_NONE, 4.0, 0, 4},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Set("alarm", c.value, c.index));
        EXPECT_EQ(self->alarm[c.alarm], c.expected) << "alarm[" << c.index << "] = " << c.value;
        EXPECT_EQ(Real("alarm", c.index), c.expected);
    }
    EXPECT_TRUE(Set("alarm", 1e30, 2));
    EXPECT_EQ(self->alarm[2], INT32_MAX) << "a huge count saturates";
}

TEST_F(InstanceVariables, FlagWritesFollowTheirRoundingRules) {
    struct Case {
        const char* name;
        uint32_t flag;
        double value;
        bool set;
    };
    // solid, visible and persistent are set by any nonzero rounded value, so -1 sets solid.
    // timeline_running needs a positive value, so -1 clears it. 0.5 rounds to the even 0 and
    // clears timeline_loop, while 1.5 rounds to 2 and sets it.
    const Case cases[] = {
        {"solid", INSTANCE_SOLID, -1.0, true},           {"solid", INSTANCE_SOLID, 0.4, false},
        {"visible", INSTANCE_VISIBLE, 0.4, false},       {"visible", INSTANCE_VISIBLE, 0.6, true},
        {"persistent", INSTANCE_PERSISTENT, 2.0, true},  {"persistent", INSTANCE_PERSISTENT, -0.2, false},
        {"timeline_running", INSTANCE_TIMELINE_RUNNING, -1.0, false},
        {"timeline_running", INSTANCE_TIMELINE_RUNNING, 0.6, true},
        {"timeline_loop", INSTANCE_TIMELINE_LOOP, 0.5, false},  // ties to even: 0
        {"timeline_loop", INSTANCE_TIMELINE_LOOP, 1.5, true},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Set(c.name, c.value));
        EXPECT_EQ((self->flags & c.flag) != 0, c.set) << c.name << " = " << c.value;
        EXPECT_EQ(Real(c.name), c.set ? 1.0 : 0.0) << c.name;
    }
}

TEST_F(InstanceVariables, SolidEntersTheCollisionIndexAndLeavingItDependsOnTheObject) {
    // With the index in use and not holding every instance, solid alone decides whether this plain
    // object's instance is in it.
    g_UseCollisionTree = true;
    CollisionTree_AllInstances = false;
    EXPECT_TRUE(Set("solid", 1.0));
    EXPECT_TRUE(CollisionTree_IsMoved(self));
    EXPECT_TRUE(Set("solid", 0.0));
    EXPECT_FALSE(CollisionTree_IsMoved(self)) << "a non-solid instance of a plain object leaves the index";

    // Kept while every instance is in the index, or while its object collides.
    EXPECT_TRUE(Set("solid", 1.0));
    CollisionTree_AllInstances = true;
    EXPECT_TRUE(Set("solid", 0.0));
    EXPECT_TRUE(CollisionTree_IsMoved(self));
    CollisionTree_AllInstances = false;
    self->pObject->flags |= OBJECT_IN_COLLISION_INDEX;
    EXPECT_TRUE(Set("solid", 0.0));
    EXPECT_TRUE(CollisionTree_IsMoved(self));
    // Empties the index so no later test sees this instance in it.
    CollisionTree_Reset();
}

TEST_F(InstanceVariables, DepthChangesAreListedOnce) {
    // Cleared first so the count holds only this test's changes.
    Run_DepthChangedList.Clear();
    self->depth = 5.0f;
    EXPECT_TRUE(Set("depth", 5.0));
    EXPECT_EQ(Run_DepthChangedList.count, 0) << "the same depth is no change";
    // Two different depths are written, yet the list holds self once, with the last depth stored.
    EXPECT_TRUE(Set("depth", -3.5));
    EXPECT_TRUE(Set("depth", 8.0));
    EXPECT_EQ(self->depth, 8.0f);
    ASSERT_EQ(Run_DepthChangedList.count, 1);
    EXPECT_EQ(Run_DepthChangedList.items[0], self);
}

TEST_F(InstanceVariables, BoundingBoxReadsRecomputeADirtyBox) {
    // A box no recomputation would give, so the reads show whether the box was recomputed.
    self->bbox = SBoundingBox{-99, -99, -99, -99};
    self->flags &= ~INSTANCE_BBOX_DIRTY;
    EXPECT_EQ(Real("bbox_left"), -99.0) << "a clean box is read as it is";
    self->flags |= INSTANCE_BBOX_DIRTY;
    // Reading a dirty box recomputes it, clears the flag and returns the new edge.
    const double right = Real("bbox_right");
    EXPECT_FALSE(self->flags & INSTANCE_BBOX_DIRTY);
    EXPECT_EQ(right, self->bbox.right);
    EXPECT_NE(right, -99.0);
}

TEST_F(InstanceVariables, ImageSingleStopsOrResumesTheAnimation) {
    // A nonzero speed means animating, which reads as -1.
    self->imageIndex = 2.0f;
    self->imageSpeed = 0.5f;
    EXPECT_EQ(Real("image_single"), -1.0) << "animating";
    // A value other than -1 sets the frame and stops the animation.
    EXPECT_TRUE(Set("image_single", 3.0));
    EXPECT_EQ(self->imageIndex, 3.0f);
    EXPECT_EQ(self->imageSpeed, 0.0f);
    EXPECT_EQ(Real("image_single"), 3.0);
    // -1 resumes at speed 1, not at the earlier 0.5.
    EXPECT_TRUE(Set("image_single", -1.0));
    EXPECT_EQ(self->imageSpeed, 1.0f);
    EXPECT_EQ(self->imageIndex, 3.0f) << "the index stays";
}

TEST_F(InstanceVariables, ImageStateKeepsThePlainDrawFlag) {
    // The plain draw flag follows the image state: alpha below 1 clears it, and 1 sets it again.
    EXPECT_TRUE(Set("image_alpha", 0.5));
    EXPECT_FALSE(self->flags & INSTANCE_PLAIN_DRAW);
    EXPECT_TRUE(Set("image_alpha", 1.0));
    EXPECT_TRUE(self->flags & INSTANCE_PLAIN_DRAW);
    // -1 becomes 0xFFFFFFFF as an unsigned colour, which clears the flag; 0xFFFFFF sets it back.
    EXPECT_TRUE(Set("image_blend", -1.0));
    EXPECT_EQ(self->imageBlend, 0xFFFFFFFFu) << "through the unsigned argument rule";
    EXPECT_FALSE(self->flags & INSTANCE_PLAIN_DRAW);
    EXPECT_TRUE(Set("image_blend", static_cast<double>(0xFFFFFF)));
    EXPECT_TRUE(self->flags & INSTANCE_PLAIN_DRAW);
    // A scale other than 1 also clears it.
    EXPECT_TRUE(Set("image_xscale", -2.0));
    EXPECT_FALSE(self->flags & INSTANCE_PLAIN_DRAW);
    EXPECT_EQ(Real("image_xscale"), -2.0);
    EXPECT_TRUE(Set("mask_index", 2.5));
    EXPECT_EQ(self->maskIndex, 2) << "ties to even";
}

TEST_F(InstanceVariables, SpriteSizesAreScaledAndZeroWithoutSprite) {
    // With no sprite, size and offset reads are 0.
    self->spriteIndex = -1;
    EXPECT_EQ(Real("sprite_width"), 0.0);
    EXPECT_EQ(Real("sprite_yoffset"), 0.0);

    std::vector<uint32_t> pixels(16 * 8, 0xFFFFFFFF);
    Sprite_Init();
    // 16 by 8 pixels and one frame, with the origin at 3, 2, as the offset reads below show.
    const int sprite = Sprite_AddFromPixels(pixels.data(), 16, 8, 1, false, false, 3, 2);
    ASSERT_GE(sprite, 0);
    EXPECT_TRUE(Set("sprite_index", SValue::Int32(sprite)));
    EXPECT_EQ(self->spriteIndex, sprite);
    EXPECT_TRUE(Set("image_xscale", -2.0));
    EXPECT_TRUE(Set("image_yscale", 0.5));
    // Sizes and offsets are scaled: 16 × -2 = -32, 8 × 0.5 = 4, 3 × -2 = -6 and 2 × 0.5 = 1.
    EXPECT_EQ(Real("sprite_width"), -32.0);
    EXPECT_EQ(Real("sprite_height"), 4.0);
    EXPECT_EQ(Real("sprite_xoffset"), -6.0);
    EXPECT_EQ(Real("sprite_yoffset"), 1.0);
    EXPECT_EQ(Real("image_number"), 1.0);
    Sprite_Free();
}

TEST_F(InstanceVariables, PathAndTimelineStateIsMadeByTheFirstWrite) {
    // Values read while the instance has no path and timeline state; timeline_speed reads -1 here
    // but 1 once the state exists.
    const std::vector<std::pair<const char*, double>> defaults = {
        {"path_index", -1}, {"path_position", 0}, {"path_speed", 0}, {"path_scale", 0},
        {"path_endaction", 0}, {"timeline_index", -1}, {"timeline_position", -1}, {"timeline_speed", -1}};
    for (const auto& [name, value] : defaults) EXPECT_EQ(Real(name), value) << name;
    EXPECT_EQ(self->pPathAndTimeline, nullptr) << "reads make nothing";

    // The first write to any such variable makes the state with its defaults and stores the value.
    EXPECT_TRUE(Set("path_speed", 2.5));
    ASSERT_NE(self->pPathAndTimeline, nullptr);
    EXPECT_EQ(Real("path_speed"), 2.5);
    EXPECT_EQ(Real("path_index"), -1.0);
    EXPECT_EQ(Real("path_scale"), 0.0);
    EXPECT_EQ(Real("timeline_speed"), 1.0);
    EXPECT_EQ(Real("timeline_index"), -1.0);

    // Positions are clamped to 0 to 1, so 2 reads 1 and -1 reads 0.
    EXPECT_TRUE(Set("path_position", 2.0));
    EXPECT_EQ(Real("path_position"), 1.0) << "clamped to the path";
    EXPECT_TRUE(Set("path_positionprevious", -1.0));
    EXPECT_EQ(Real("path_positionprevious"), 0.0);
    // 2.6 rounds to 3.
    EXPECT_TRUE(Set("path_endaction", 2.6));
    EXPECT_EQ(self->pPathAndTimeline->pathEndAction, 3);
    // Only the index is stored, and the timeline is not set running.
    EXPECT_TRUE(Set("timeline_index", 4.0));
    EXPECT_EQ(self->pPathAndTimeline->timelineIndex, 4);
    EXPECT_FALSE(self->flags & INSTANCE_TIMELINE_RUNNING) << "nothing is started";
    EXPECT_TRUE(Set("timeline_position", 12.5));
    EXPECT_EQ(Real("timeline_position"), 12.5);
}

TEST_F(InstanceVariables, LayerWritesMoveTheInstanceAndDynamicLayersReadAsNone) {
    // A local room is made current so the layer calls find it; it is cleared again at the end,
    // before the room is destroyed.
    CRoom room;
    Room_SetCurrent(&room);
    self = room.AddInstance(object, 10.0f, 20.0f);  // on no layer: the layer model is off
    // The named layer belongs to the game, while the dynamic one is made for depth 10.
    const int32_t named = CLayerManager::AddLayer(&room, 0, "Named")->m_id;
    const int32_t dynamic = CLayerManager::AddDynamicLayer(&room, 10)->m_id;
    // Ids above every layer id handed out so far name no layer.
    const int32_t missing = CLayerManager::LastLayerID() + 100;
    EXPECT_EQ(Real("layer"), -1.0);
    // named + 0.9 is cut to named, so the fraction never reaches the next id.
    EXPECT_TRUE(Set("layer", named + 0.9));
    EXPECT_EQ(self->layerId, named) << "truncated";
    EXPECT_TRUE(self->flags & INSTANCE_ON_LAYER);
    EXPECT_EQ(Real("layer"), named);

    // A dynamic layer takes the instance, but reads of layer return -1.
    EXPECT_TRUE(Set("layer", dynamic));
    EXPECT_TRUE(self->flags & INSTANCE_ON_LAYER);
    EXPECT_EQ(self->layerId, dynamic);
    EXPECT_EQ(Real("layer"), -1.0) << "a layer made for a depth is not the game's";

    // An id that names no layer takes the instance off its layer but keeps the id.
    EXPECT_TRUE(Set("layer", missing));
    EXPECT_FALSE(self->flags & INSTANCE_ON_LAYER) << "taken off its layer";
    EXPECT_EQ(self->layerId, missing) << "the id is still recorded";
    EXPECT_EQ(Real("layer"), -1.0);
    Room_SetCurrent(nullptr);
}

TEST_F(InstanceVariables, SharedValuesReadTheRunState) {
    // These read run-wide globals, the same for every instance; iap_data and webgl_enabled read
    // fixed values.
    Run_AsyncLoad = 12;
    IO_EventData = 7;
    Run_DeltaTime = 16667;
    GR_DisplayAA = 4;
    EXPECT_EQ(Real("async_load"), 12.0);
    EXPECT_EQ(Real("event_data"), 7.0);
    EXPECT_EQ(Real("iap_data"), -1.0);
    EXPECT_EQ(Real("delta_time"), 16667.0);
    EXPECT_EQ(Real("display_aa"), 4.0);
    EXPECT_EQ(Real("webgl_enabled"), 1.0);
    // in_collision_tree reads the instance's INSTANCE_IN_TREE flag.
    self->flags |= INSTANCE_IN_TREE;
    EXPECT_EQ(Real("in_collision_tree"), 1.0);
}

// ---- physics -----------------------------------------------------------------------

class PhysicsVariables : public InstanceVariables {
protected:
    void SetUp() override {
        InstanceVariables::SetUp();
        // Room speed 30 is the step rate that the per-step speeds use.
        room.m_speed = 30;
        Room_SetCurrent(&room);
        // A dynamic box bound at the instance's position, in a world the room
        // holds only when a test says so.
        CPhysicsFixture* box = PhysicsFixture_Create();
        box->SetBoxShape(1.0f, 1.0f);
        box->def.density = 1.0f;
        world_.BindFixture(box, self, 0.0f, 0.0f);
        // The fixture is deleted by id once bound; the body still has a fixture, which the contact
        // test reaches through GetFixtureList.
        PhysicsFixture_Delete(box->id);
        // The body is taken off the instance and kept in physics, so each test chooses through
        // WithBody whether the instance has one.
        physics = self->pPhysicsObject;
        self->pPhysicsObject = nullptr;
        // m_scale converts pixels to metres: at 0.1, 30 pixels are 3 metres.
        scale = world_.m_scale;
    }
    void TearDown() override {
        // The body is put back and the room's world pointer cleared, since world_ ends with the
        // fixture.
        self->pPhysicsObject = physics;
        room.physicsWorld = nullptr;
        Room_SetCurrent(nullptr);
        InstanceVariables::TearDown();
    }
    void WithBody() { self->pPhysicsObject = physics; }
    void WithWorld() { room.physicsWorld = &world_; }
    b2Body* Body() { return physics->m_pBody; }

    CPhysicsWorld world_{30, 0.1f};
    CPhysicsObject* physics = nullptr;
    CRoom room;
    float scale = 0.1f;
};

TEST_F(PhysicsVariables, WithoutBodyReadsAreUndefinedAndWritesReport) {
    // The world alone: body values read undefined, while the contact count needs no body.
    WithWorld();
    for (const char* name : {"phy_rotation", "phy_mass", "phy_speed_x", "phy_sleeping", "phy_position_xprevious"})
        EXPECT_EQ(Get(name).Kind(), VALUE_UNDEFINED) << name;
    EXPECT_EQ(Real("phy_collision_points"), 0.0) << "contacts need only the world";

    // A write without a body fails and reports an error that names the object.
    EXPECT_FALSE(Set("phy_rotation", 10.0));
    EXPECT_STREQ(Code_Error_LastText(),
                 "Can not set the physics property for object \"obj\", as physics have not been enabled for this object.");
}

TEST_F(PhysicsVariables, RoomSpaceValuesNeedTheWorldFirst) {
    // The body alone: room-space values need the world's scale and read undefined, while the angle
    // needs none, so 1 radian reads about 57.3 degrees.
    WithBody();
    EXPECT_EQ(Get("phy_position_x").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Get("phy_speed").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Get("phy_collision_points").Kind(), VALUE_UNDEFINED);
    Body()->SetTransform(Body()->GetPosition(), 1.0f);
    EXPECT_NEAR(Real("phy_rotation"), 57.2957763671875, 1e-4) << "body values need no world";

    // With neither body nor world, each write names the world in its error.
    self->pPhysicsObject = nullptr;
    for (const char* name : {"phy_position_x", "phy_linear_velocity_y", "phy_speed_x"}) {
        Code_Error_Reset();
        EXPECT_FALSE(Set(name, 1.0)) << name;
        EXPECT_STREQ(Code_Error_LastText(), "Can not set any physics properties as physics has not been in this room.")
            << "the world is tested before the body";
    }
}

TEST_F(PhysicsVariables, ValuesConvertBetweenPixelsAndMetres) {
    WithBody();
    WithWorld();
    // The body was bound at x 10 pixels, stored as 1 metre at scale 0.1.
    EXPECT_NEAR(Real("phy_position_x"), 10.0, 1e-4) << "bound at the instance's position";
    // 30 and 50 pixels become 3 and 5 metres.
    EXPECT_TRUE(Set("phy_position_x", 30.0));
    EXPECT_TRUE(Set("phy_position_y", 50.0));
    EXPECT_FLOAT_EQ(Body()->GetPosition().x, 30.0f * scale);
    EXPECT_FLOAT_EQ(Body()->GetPosition().y, 50.0f * scale);
    EXPECT_NEAR(Real("phy_position_x"), 30.0, 1e-4);

    // Degrees go to radians: 90 becomes π/2.
    EXPECT_TRUE(Set("phy_rotation", 90.0));
    EXPECT_NEAR(Body()->GetAngle(), M_PI / 2, 1e-6);
    EXPECT_NEAR(Real("phy_rotation"), 90.0, 1e-3);

    Body()->SetAwake(false);
    EXPECT_EQ(Real("phy_sleeping"), 1.0);
    // 20 pixels per second becomes 2 metres per second.
    EXPECT_TRUE(Set("phy_linear_velocity_x", 20.0));
    EXPECT_FLOAT_EQ(Body()->GetLinearVelocity().x, 20.0f * scale);
    EXPECT_EQ(Real("phy_sleeping"), 0.0) << "a velocity write wakes the body";

    // Per step: room speed 30 steps per second.
    Body()->SetLinearVelocity(b2Vec2(3.0f, 4.0f));
    // Read per step: (3, 4) m/s has length 5, and 5 / (0.1 × 30) ≈ 16.67 pixels per step.
    EXPECT_NEAR(Real("phy_speed"), 5.0 / (scale * 30.0), 1e-4);
    EXPECT_NEAR(Real("phy_speed_x"), 3.0 / (scale * 30.0), 1e-4);
    // Writes go the other way: 2 pixels per step is 2 × 0.1 × 30 = 6 metres per second.
    EXPECT_TRUE(Set("phy_speed_y", 2.0));
    EXPECT_NEAR(Body()->GetLinearVelocity().y, 2.0 * scale * 30.0, 1e-4);
    Run_GameSpeed.enabled = true;
    // At 60 steps a second, the same 6 m/s reads 6 / (0.1 × 60) = 1 pixel per step.
    Run_GameSpeed.timer.Init(60.0);
    EXPECT_NEAR(Real("phy_speed_y"), 2.0 * 30.0 / 60.0, 1e-4) << "the game speed replaces the room speed";
    Run_GameSpeed.enabled = false;

    // Mass 2 centred at (3, 4) with inertia 1 about the centre reads 51 about the origin.
    physics->SetMassData(2.0f, 3.0f, 4.0f, 1.0f + 2.0f * 25.0f);
    EXPECT_NEAR(Real("phy_mass"), 2.0, 1e-6);
    EXPECT_NEAR(Real("phy_inertia"), 1.0 + 2.0 * 25.0, 1e-4);

    // phy_bullet takes a value above 0.5 as true, so 0.6 sets it.
    EXPECT_TRUE(Set("phy_bullet", 0.6));
    EXPECT_EQ(Real("phy_bullet"), 1.0);
    EXPECT_TRUE(Set("phy_active", 0.5));
    EXPECT_EQ(Real("phy_active"), 0.0) << "0.5 is not above 0.5";
    // Damping is stored with no pixel scaling.
    EXPECT_TRUE(Set("phy_linear_damping", 0.25));
    EXPECT_EQ(Body()->GetLinearDamping(), 0.25f);
}

TEST_F(PhysicsVariables, ContactPointsAreIndexedAndUndefinedPastTheCount) {
    WithBody();
    WithWorld();
    // A contact built by hand, with one manifold of one point and both fixtures on the body, made
    // current on the world.
    SPhysicsContact contact{};
    contact.manifoldCount = 1;
    contact.fixtureA = Body()->GetFixtureList();
    contact.fixtureB = Body()->GetFixtureList();
    contact.manifolds[0].pointCount = 1;
    contact.worldManifolds[0].points[0].Set(1.2f, 3.4f);
    contact.worldManifolds[0].normal.Set(0.0f, -1.0f);
    world_.m_pCurrentContact = &contact;
    EXPECT_EQ(Real("phy_collision_points"), 1.0);
    // Points are held in metres and read in pixels, so 1.2 and 3.4 become 12 and 34; the normal is
    // a direction and is not scaled.
    EXPECT_NEAR(Real("phy_collision_x", 0), 12.0, 1e-4);
    EXPECT_NEAR(Real("phy_collision_y", 0), 34.0, 1e-4);
    EXPECT_EQ(Real("phy_col_normal_y", 0), -1.0);
    // Indexes past pointCount, and negative ones, read undefined.
    EXPECT_EQ(Get("phy_collision_x", 1).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Get("phy_col_normal_x", -1).Kind(), VALUE_UNDEFINED);
    // Cleared because contact is a local that ends with the test.
    world_.m_pCurrentContact = nullptr;
}

}  // namespace
