// A room with a physics world for the physics tests: objects, instances with
// box or circle bodies, the physics built-ins registered, events recorded,
// and frames stepped the way the frame's path phase steps them.
#pragma once
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BuiltinCall.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Function/Function_Physics.h"

class PhysicsRoom : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        Function_Free();
        InitPhysicsFunctions();
        Physics_InstallAssertHandler();
        // Categories come from the collision pair list, kept for physics games.
        Object_RecordPairsFlag = true;
        MakeWorld(60, 0.1f);
    }
    void TearDown() override {
        world.room.physicsWorld = nullptr;
        physics.reset();
        PhysicsFixture_DeleteAll();
        PhysicsJoint_DeleteAll();
        EventRecorder_Remove();
        Function_Free();
        Object_RecordPairsFlag = false;
        ResetErrorRoad();
    }

    void MakeWorld(int32_t updateSpeed, float scale) {
        world.room.physicsWorld = nullptr;
        physics = std::make_unique<CPhysicsWorld>(updateSpeed, scale);
        world.room.physicsWorld = physics.get();
    }

    // A definition in the table: a box (half sizes in pixels) or a circle.
    int32_t BoxDefinition(float halfWidth, float halfHeight, float density) {
        const double id = CallReal("physics_fixture_create");
        CallBuiltinNamed("physics_fixture_set_box_shape", {SValue::Real(id), SValue::Real(halfWidth), SValue::Real(halfHeight)});
        CallBuiltinNamed("physics_fixture_set_density", {SValue::Real(id), SValue::Real(density)});
        return static_cast<int32_t>(id);
    }
    int32_t CircleDefinition(float radius, float density) {
        const double id = CallReal("physics_fixture_create");
        CallBuiltinNamed("physics_fixture_set_circle_shape", {SValue::Real(id), SValue::Real(radius)});
        CallBuiltinNamed("physics_fixture_set_density", {SValue::Real(id), SValue::Real(density)});
        return static_cast<int32_t>(id);
    }
    double Bind(int32_t definition, CInstance* instance) {
        return CallBuiltinNamed("physics_fixture_bind", {SValue::Real(definition), SValue::Real(instance->id)}).real;
    }
    // An instance of the object at (x, y) with a box body.
    CInstance* Box(int32_t object, float x, float y, float halfWidth, float halfHeight, float density) {
        CInstance* i = world.Create(object, x, y);
        const int32_t def = BoxDefinition(halfWidth, halfHeight, density);
        Bind(def, i);
        return i;
    }
    static b2Body* BodyOf(const CInstance* i) { return i->pPhysicsObject ? i->pPhysicsObject->m_pBody : nullptr; }

    // One frame's physics update at the room speed.
    void Frame(int32_t roomSpeed = 60, int32_t count = 1) {
        for (int32_t n = 0; n < count; ++n) physics->Update(roomSpeed, false);
    }
    static std::string LastError() {
        const char* text = Code_Error_LastText();
        return text ? text : "";
    }

    CInstanceWorld world;
    std::unique_ptr<CPhysicsWorld> physics;
};
