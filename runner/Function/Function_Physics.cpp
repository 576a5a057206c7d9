// Physics built-ins: each reads its arguments, finds the current room's world
// (and the calling instance's body where it acts on one), calls the physics
// area and writes the result. Positions and lengths are pixels here and
// metres in the world; angles degrees here.
#include <box2d/box2d.h>

#include <cstdio>

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Physics.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Platform/Angle.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Iterator.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_DsList.h"

namespace {

// Shared error texts; kNoBindWorld is used both by binding and by fixture removal, not only by
// binding.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoInstanceBody = "The instance does not have an associated physics representation";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBindWorld = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* kNoJoint = "A joint does not exist";

// Every physics error in this file goes through Code_Error_Report with false as its second
// argument.
void Report(const char* text) { Code_Error_Report(text, false); }

// The current world, or null after the error (no room and no world may differ).
CPhysicsWorld* WorldOrReport(const char* noRoom, const char* noWorld) {
    // The room is checked first, so with no room the caller's noRoom text is reported even though
    // no world could exist either.
    if (!Run_CurrentRoom) {
        Report(noRoom);
        return nullptr;
    }
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) Report(noWorld);
    return world;
}

// The calling instance's physics object, or null after the error.
CPhysicsObject* BodyOrReport(CInstance* self) {
    CPhysicsObject* object = PhysicsObject_Of(self);
    // An object that exists but has no body is reported the same way as an instance with no object
    // at all.
    if (!object || !object->m_pBody) {
        Report(kNoInstanceBody);
        return nullptr;
    }
    return object;
}

CPhysicsFixture* FixtureOrReport(int32_t id) {
    CPhysicsFixture* fixture = PhysicsFixture_Find(id);
    if (!fixture) Report(kNoFixture);
    return fixture;
}

// Used by every instance loop here (bind, overlap test, fixture removal) to pass over inactive
// instances.
bool Skipped(const CInstance* i) { return !i->IsActive(); }

// ---- world -----------------------------------------------------------------------------

void F_physics_world_create(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float scale = KLGF(args, 0);
    // The room is checked before the scale, so with no room a bad scale is never reported.
    if (!Run_CurrentRoom) {
        Report(kNoRoom);
        return;
    }
    // The scale must pass Physics_IsSane and be above 0: 0, a negative value and anything
    // Physics_IsSane rejects all stop here without touching the world.
    if (!(Physics_IsSane(scale) && scale > 0.0f)) {
        Physics_CheckFailed("b2IsValid(scale) && scale > 0.0f");
        return;
    }
    // The game speed when one is in force, else the room speed.
    const int32_t speed = Run_FrameSpeed(nullptr);
    if (CPhysicsWorld* world = Run_CurrentRoom->physicsWorld) {
        // Bodies already made keep the scale they were made with.
        world->m_scale = scale;
        // An existing world is updated in place rather than replaced, so its bodies, joints and
        // fixtures stay.
        world->m_updateSpeed = speed;
        return;
    }
    // The new world is stored on the current room, and later calls find it through
    // Physics_CurrentWorld.
    Run_CurrentRoom->physicsWorld = new CPhysicsWorld(speed, scale);
}

void F_physics_world_gravity(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float gx = KLGF(args, 0), gy = KLGF(args, 1);
    if (CPhysicsWorld* world = WorldOrReport(kNoRoom, kNoWorld)) world->SetGravity(gx, gy);
}

void F_physics_world_update_speed(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t speed = KLGI32(args, 0);
    // No range check: 0 or a negative speed is stored as given.
    if (CPhysicsWorld* world = WorldOrReport(kNoRoom, kNoWorld)) world->m_updateSpeed = speed;
}

void F_physics_world_update_iterations(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t iterations = KLGI32(args, 0);
    CPhysicsWorld* world = WorldOrReport(kNoRoom, kNoWorld);
    if (!world) return;
    // Each iteration is a pass over every contact and joint: past this a
    // single step would stall the game.
    if (iterations > 1000) {
        Physics_CheckFailed("iterations <= 1000");
        return;
    }
    world->m_iterations = iterations;
}

void F_physics_pause_enable(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const bool pause = KLGB(args, 0);
    // No room check here, so a missing room and a missing world give the same message, which
    // carries its own prefix.
    if (CPhysicsWorld* world = Physics_CurrentWorld()) world->m_paused = pause;
    else Report("physics_pause_enable() The current room does not have a physics world representation");
}

// ---- fixtures --------------------------------------------------------------------------

void F_physics_fixture_create(SValue& result, CInstance*, CInstance*, int, SValue*) {
    // Needs no world: a fixture can be made and shaped before physics_world_create, except for the
    // scaled shape setters.
    result.SetReal(PhysicsFixture_Create()->id);
}

template <typename Apply>
void WithFixture(SValue* args, Apply apply) {
    // Argument 0 is always the fixture id; the lambda runs only when the id is found.
    if (CPhysicsFixture* fixture = FixtureOrReport(KLGI32(args, 0))) apply(fixture);
}

// The scaled shape setters need the current world for its scale.
template <typename Apply>
void WithScaledFixture(SValue* args, Apply apply) {
    // The scale is read at the time of the call: a radius of 32 pixels at scale 0.1 is stored as
    // 3.2, and a later change of scale does not rescale it.
    CPhysicsFixture* fixture = FixtureOrReport(KLGI32(args, 0));
    if (!fixture) return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        Report(kNoWorld);
        return;
    }
    apply(fixture, world->m_scale);
}

void F_physics_fixture_set_kinematic(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Only ever sets kinematic to true; no built-in here clears it.
    WithFixture(args, [](CPhysicsFixture* f) { f->kinematic = true; });
}
void F_physics_fixture_set_awake(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // The setting is read before the fixture lookup, so it is read even when the id is unknown.
    const bool awake = KLGB(args, 1);
    WithFixture(args, [awake](CPhysicsFixture* f) { f->awake = awake; });
}
void F_physics_fixture_set_density(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 1);
    WithFixture(args, [v](CPhysicsFixture* f) { f->def.density = v; });
}
void F_physics_fixture_set_restitution(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 1);
    WithFixture(args, [v](CPhysicsFixture* f) { f->def.restitution = v; });
}
void F_physics_fixture_set_friction(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 1);
    // Negative friction is clamped: -0.5 is stored as 0, while 0.3 is kept.
    WithFixture(args, [v](CPhysicsFixture* f) { f->def.friction = v < 0.0f ? 0.0f : v; });
}
void F_physics_fixture_set_collision_group(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t group = KLGI32(args, 1);
    // The low 16 bits are kept and read as signed: 65535 is stored as -1 and 32768 as -32768,
    // while -1 stays -1.
    WithFixture(args, [group](CPhysicsFixture* f) { f->def.filter.groupIndex = static_cast<int16_t>(group & 0xFFFF); });
}
void F_physics_fixture_set_sensor(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const bool sensor = KLGB(args, 1);
    WithFixture(args, [sensor](CPhysicsFixture* f) { f->def.isSensor = sensor; });
}
void F_physics_fixture_set_linear_damping(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 1);
    WithFixture(args, [v](CPhysicsFixture* f) { f->linearDamping = v; });
}
void F_physics_fixture_set_angular_damping(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 1);
    WithFixture(args, [v](CPhysicsFixture* f) { f->angularDamping = v; });
}
void F_physics_fixture_set_circle_shape(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float r = KLGF(args, 1);
    WithScaledFixture(args, [r](CPhysicsFixture* f, float scale) {
        // The scaled radius, not the pixel one, is what Physics_IsSane checks.
        if (Physics_IsSane(r * scale)) f->SetCircleShape(r * scale);
        else Physics_CheckFailed("b2IsValid(radius)");
    });
}
void F_physics_fixture_set_box_shape(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float w = KLGF(args, 1), h = KLGF(args, 2);
    WithScaledFixture(args, [w, h](CPhysicsFixture* f, float scale) {
        // Both sides are scaled by the same world scale; either one failing Physics_IsSane leaves
        // the shape unchanged.
        if (Physics_IsSane(w * scale) && Physics_IsSane(h * scale)) f->SetBoxShape(w * scale, h * scale);
        else Physics_CheckFailed("b2IsValid(hx) && b2IsValid(hy)");
    });
}
void F_physics_fixture_set_edge_shape(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float x1 = KLGF(args, 1), y1 = KLGF(args, 2), x2 = KLGF(args, 3), y2 = KLGF(args, 4);
    // All four scaled coordinates must pass before the edge is set; one failure reports and
    // changes nothing.
    WithScaledFixture(args, [=](CPhysicsFixture* f, float s) {
        if (Physics_IsSane(x1 * s) && Physics_IsSane(y1 * s) && Physics_IsSane(x2 * s) && Physics_IsSane(y2 * s))
            f->SetEdgeShape(x1 * s, y1 * s, x2 * s, y2 * s);
        else Physics_CheckFailed("v1.IsValid() && v2.IsValid()");
    });
}
void F_physics_fixture_set_polygon_shape(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Needs no world, unlike the scaled setters; the points come later through
    // physics_fixture_add_point.
    WithFixture(args, [](CPhysicsFixture* f) { f->SetPolygonShape(); });
}
void F_physics_fixture_set_chain_shape(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const bool loop = KLGB(args, 1);
    WithFixture(args, [loop](CPhysicsFixture* f) { f->SetChainShape(loop); });
}
void F_physics_fixture_add_point(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 1), y = KLGF(args, 2);
    WithScaledFixture(args, [x, y](CPhysicsFixture* f, float s) {
        // A point is checked after scaling, so a pixel value that scales to something
        // Physics_IsSane rejects fails here.
        if (!Physics_IsSane(x * s) || !Physics_IsSane(y * s)) {
            Physics_CheckFailed("v.IsValid()");
            return;
        }
        // A failed AddPoint is reported only when the fixture already has a shape kind; on a
        // fixture with no shape it fails without a message.
        if (!f->AddPoint(x * s, y * s) && f->shapeKind != PHYSICS_SHAPE_NONE)
            Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
    });
}

void BindTo(SValue& result, CInstance* self, CInstance* other, SValue* args, float ox, float oy) {
    // -1 is the answer for every early return and for a target that matches no active instance.
    result.SetReal(-1.0);
    CPhysicsFixture* fixture = FixtureOrReport(KLGI32(args, 0));
    if (!fixture) return;
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        Report(kNoBindWorld);
        return;
    }
    // Offsets are checked as given and passed on unscaled; checks run fixture, then world, then
    // offsets.
    if (!Physics_IsSane(ox) || !Physics_IsSane(oy)) {
        Physics_CheckFailed("b2IsValid(offset)");
        return;
    }
    int32_t last = -1;
    // Binds the fixture to every active instance the target matches; the result is the value from
    // the last bind, so earlier ones are not reported.
    for (CInstanceIterator it(KLGI32(args, 1), self, other); CInstance* i = it.Current(); it.Next()) {
        if (Skipped(i)) continue;
        last = world->BindFixture(fixture, i, ox, oy);
    }
    result.SetReal(last);
}

void F_physics_fixture_bind(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    BindTo(result, self, other, args, 0.0f, 0.0f);
}
void F_physics_fixture_bind_ext(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    // Offsets come from arguments 2 and 3; physics_fixture_bind uses 0, 0.
    BindTo(result, self, other, args, KLGF(args, 2), KLGF(args, 3));
}
// No lookup or report here: what an unknown id does is up to PhysicsFixture_Delete.
void F_physics_fixture_delete(SValue&, CInstance*, CInstance*, int, SValue* args) { PhysicsFixture_Delete(KLGI32(args, 0)); }

// ---- bodies ----------------------------------------------------------------------------

// The calling instance's body and the world, checked in that order; null after the error.
CPhysicsObject* BodyAndWorld(CInstance* self, CPhysicsWorld** world) {
    // The body is checked before the world, so an instance without a body reports that even when
    // the room has no world.
    CPhysicsObject* object = BodyOrReport(self);
    if (!object) return nullptr;
    *world = Physics_CurrentWorld();
    if (!*world) {
        Report(kNoWorld);
        return nullptr;
    }
    return object;
}

template <void (CPhysicsObject::*Apply)(float, float, float, float)>
void ApplyAtPoint(CInstance* self, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), vx = KLGF(args, 2), vy = KLGF(args, 3);
    CPhysicsWorld* world = nullptr;
    // The point is scaled to metres but the vector is passed as given: x = 100 at scale 0.1
    // becomes 10.
    if (CPhysicsObject* object = BodyAndWorld(self, &world)) (object->*Apply)(x * world->m_scale, y * world->m_scale, vx, vy);
}

void F_physics_apply_force(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    ApplyAtPoint<&CPhysicsObject::ApplyForce>(self, args);
}
void F_physics_apply_impulse(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    ApplyAtPoint<&CPhysicsObject::ApplyImpulse>(self, args);
}
void F_physics_apply_local_force(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    ApplyAtPoint<&CPhysicsObject::ApplyLocalForce>(self, args);
}
void F_physics_apply_local_impulse(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    ApplyAtPoint<&CPhysicsObject::ApplyLocalImpulse>(self, args);
}
void F_physics_apply_angular_impulse(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    const float impulse = KLGF(args, 0);
    CPhysicsWorld* world = nullptr;
    // The world is required here though only the body is used.
    if (CPhysicsObject* object = BodyAndWorld(self, &world)) object->ApplyAngularImpulse(impulse);
}
void F_physics_apply_torque(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    const float torque = KLGF(args, 0);
    // Unlike the other appliers, only the body is checked; no world check is made.
    if (CPhysicsObject* object = BodyOrReport(self)) object->ApplyTorque(torque);
}
void F_physics_mass_properties(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    const float mass = KLGF(args, 0), cx = KLGF(args, 1), cy = KLGF(args, 2), inertia = KLGF(args, 3);
    CPhysicsWorld* world = nullptr;
    // Only the centre is scaled; mass and inertia are passed as given.
    if (CPhysicsObject* object = BodyAndWorld(self, &world))
        object->SetMassData(mass, cx * world->m_scale, cy * world->m_scale, inertia);
}

void F_physics_test_overlap(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), angle = KLGF(args, 2);
    const int32_t target = KLGI32(args, 3);
    // 0 is the answer for every failure and for no overlap; checks run body, world, then
    // transform.
    result.SetReal(0.0);
    CPhysicsWorld* world = nullptr;
    if (!BodyAndWorld(self, &world)) return;
    // The angle is turned from degrees to radians: 90 becomes about 1.5708.
    const float px = x * world->m_scale, py = y * world->m_scale, a = angle * kDegToRad;
    if (!Physics_IsSane(px) || !Physics_IsSane(py) || !Physics_IsSane(a)) {
        Physics_CheckFailed("b2IsValid(transform)");
        return;
    }
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) {
        if (Skipped(i)) continue;
        // Stops at the first active instance that overlaps, so later matches are not tested.
        if (world->TestOverlap(self, i, px, py, a)) {
            result.SetReal(1.0);
            return;
        }
    }
}

void F_physics_remove_fixture(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    const int32_t target = KLGI32(args, 0), id = KLGI32(args, 1);
    // The world is checked before result is written, so with no world result keeps the caller's
    // value.
    if (!Physics_CurrentWorld()) {
        Report(kNoBindWorld);
        return;
    }
    // Stays -1 only when no active matched instance has a physics object; otherwise the last such
    // instance decides between 1 and 0.
    result.SetReal(-1.0);
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) {
        if (Skipped(i)) continue;
        if (CPhysicsObject* object = PhysicsObject_Of(i)) result.SetReal(object->RemoveFixture(id) ? 1.0 : 0.0);
    }
}

template <float (CPhysicsObject::*Get)(int32_t) const>
void GetFixtureValue(SValue& result, CInstance* self, SValue* args) {
    const int32_t id = KLGI32(args, 0);
    // -1 covers a missing body; an unknown fixture id is left to the getter.
    result.SetReal(-1.0);
    if (CPhysicsObject* object = BodyOrReport(self)) result.SetReal((object->*Get)(id));
}
void F_physics_get_friction(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    GetFixtureValue<&CPhysicsObject::GetFriction>(result, self, args);
}
void F_physics_get_density(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    GetFixtureValue<&CPhysicsObject::GetDensity>(result, self, args);
}
void F_physics_get_restitution(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    GetFixtureValue<&CPhysicsObject::GetRestitution>(result, self, args);
}

template <void (CPhysicsObject::*Set)(int32_t, float)>
void SetFixtureValue(SValue& result, CInstance* self, SValue* args, bool clampNegative) {
    const int32_t id = KLGI32(args, 0);
    float v = KLGF(args, 1);
    // Only friction is clamped: -2 becomes 0 for friction but stays -2 for density and
    // restitution.
    if (clampNegative && v < 0.0f) v = 0.0f;
    // 0 is written before the body check, so the answer is 0 whether or not the setter ran.
    result.SetReal(0.0);
    if (CPhysicsObject* object = BodyOrReport(self)) (object->*Set)(id, v);
}
void F_physics_set_friction(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    SetFixtureValue<&CPhysicsObject::SetFriction>(result, self, args, true);
}
void F_physics_set_density(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    SetFixtureValue<&CPhysicsObject::SetDensity>(result, self, args, false);
}
void F_physics_set_restitution(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    SetFixtureValue<&CPhysicsObject::SetRestitution>(result, self, args, false);
}

// ---- joints ----------------------------------------------------------------------------

// -1 self, -2 other, an object index: the first instance of the object, an id: that instance.
CInstance* JointInstance(int32_t target, CInstance* self, CInstance* other) {
    // The id range is tested before the object range, so a target at or above
    // TARGET_FIRST_INSTANCE_ID is never read as an object index; other negatives give null.
    if (target == TARGET_SELF) return self;
    if (target == TARGET_OTHER) return other;
    if (target >= TARGET_FIRST_INSTANCE_ID) return Instance_IdMap.Find(target);
    if (target >= 0) {
        const CObject* object = Object_Get(target);
        // The first instance is the head of the object's instance list; an object with no
        // instances gives null.
        return object && object->instances ? object->instances->instance : nullptr;
    }
    return nullptr;
}

// The two bodies of a creator, or false after its error.
bool JointBodies(const char* name, int32_t t1, int32_t t2, CInstance* self, CInstance* other, CPhysicsWorld** world,
                 b2Body** a, b2Body** b) {
    CInstance* i1 = JointInstance(t1, self, other);
    CInstance* i2 = JointInstance(t2, self, other);
    if (!i1 || !i2) {
        char message[128];
        // Names the first target that failed: t1 when both are missing.
        snprintf(message, sizeof message, "Unable to find instance: %d", i1 ? t2 : t1);
        Report(message);
        return false;
    }
    *world = Physics_CurrentWorld();
    const CPhysicsObject* o1 = PhysicsObject_Of(i1);
    const CPhysicsObject* o2 = PhysicsObject_Of(i2);
    // A body of another room's world cannot be joined to this world's bodies.
    auto usable = [world](const CPhysicsObject* o) { return o && o->m_pBody && o->m_pWorld == *world; };
    if (!usable(o1) || !usable(o2)) {
        // With no world the world error is reported in place of the body error.
        if (*world) {
            char message[256];
            snprintf(message, sizeof message, "%s: An instance does not have an associated physics representation", name);
            Report(message);
        } else {
            Report(kNoWorld);
        }
        return false;
    }
    // Catches the case where both bodies passed the test against a null world.
    if (!*world) {
        Report(kNoWorld);
        return false;
    }
    *a = o1->m_pBody;
    *b = o2->m_pBody;
    return true;
}

// Writes -1 first, so every failure inside JointBodies leaves -1; the trailing return has no
// semicolon, so each use supplies it.
#define JOINT_PROLOGUE(name)                                                                   \
    result.SetReal(-1.0);                                                                      \
    CPhysicsWorld* world = nullptr;                                                            \
    b2Body *a = nullptr, *b = nullptr;                                                         \
    if (!JointBodies(name, KLGI32(args, 0), KLGI32(args, 1), self, other, &world, &a, &b)) return

void F_physics_joint_distance_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_distance_create");
    // Arguments 2 to 5 are passed as given; any conversion to metres is left to the world.
    result.SetReal(world->CreateDistanceJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5), KLGB(args, 6)));
}
void F_physics_joint_rope_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_rope_distance_create");
    result.SetReal(world->CreateRopeJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5), KLGF(args, 6),
                                          KLGB(args, 7)));
}
void F_physics_joint_revolute_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_revolute_create");
    result.SetReal(world->CreateRevoluteJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                              KLGB(args, 6), KLGF(args, 7), KLGF(args, 8), KLGB(args, 9), KLGB(args, 10)));
}
void F_physics_joint_prismatic_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_prismatic_create");
    result.SetReal(world->CreatePrismaticJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                               KLGF(args, 6), KLGF(args, 7), KLGB(args, 8), KLGF(args, 9), KLGF(args, 10),
                                               KLGB(args, 11), KLGB(args, 12)));
}
void F_physics_joint_pulley_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_pulley_create");
    result.SetReal(world->CreatePulleyJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                            KLGF(args, 6), KLGF(args, 7), KLGF(args, 8), KLGF(args, 9), KLGF(args, 10),
                                            KLGB(args, 11)));
}
void F_physics_joint_wheel_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_wheel_create");
    result.SetReal(world->CreateWheelJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                           KLGB(args, 6), KLGF(args, 7), KLGF(args, 8), KLGF(args, 9), KLGF(args, 10),
                                           KLGB(args, 11)));
}
void F_physics_joint_weld_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_weld_create");
    result.SetReal(world->CreateWeldJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5), KLGF(args, 6),
                                          KLGB(args, 7)));
}
void F_physics_joint_friction_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_friction_create");
    result.SetReal(world->CreateFrictionJoint(a, b, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                              KLGB(args, 6)));
}
void F_physics_joint_gear_create(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    JOINT_PROLOGUE("physics_joint_gear_create");
    // Joints are looked up only after both bodies are found, so a missing body is reported first
    // and a missing joint leaves -1.
    CPhysicsJoint* j1 = PhysicsJoint_Find(KLGI32(args, 2));
    CPhysicsJoint* j2 = PhysicsJoint_Find(KLGI32(args, 3));
    if (!j1 || !j2) {
        Report(kNoJoint);
        return;
    }
    result.SetReal(world->CreateGearJoint(a, b, j1, j2, KLGF(args, 4)));
}
#undef JOINT_PROLOGUE

CPhysicsJoint* JointOrReport(int32_t id) {
    CPhysicsJoint* joint = PhysicsJoint_Find(id);
    if (!joint) Report(kNoJoint);
    return joint;
}

void F_physics_joint_enable_motor(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const bool on = KLGB(args, 1);
    if (CPhysicsJoint* joint = JointOrReport(KLGI32(args, 0))) joint->EnableMotor(on);
}
void F_physics_joint_get_value(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t value = KLGI32(args, 1);
    result.SetReal(0.0);
    // A missing joint gives 0 here, not the -1 the creators use.
    if (CPhysicsJoint* joint = JointOrReport(KLGI32(args, 0))) result.SetReal(joint->GetValue(value));
}
void F_physics_joint_set_value(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t value = KLGI32(args, 1);
    const float v = KLGF(args, 2);
    if (CPhysicsJoint* joint = JointOrReport(KLGI32(args, 0))) joint->SetValue(value, v);
}
void F_physics_joint_delete(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = KLGI32(args, 0);
    // Only the world is checked; an unknown joint id is left to DeleteJoint.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        Report(kNoWorld);
        return;
    }
    world->DeleteJoint(id);
}

// ---- debug drawing ---------------------------------------------------------------------

void F_physics_world_draw_debug(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const uint32_t flags = KLGU32(args, 0);
    CPhysicsWorld* world = Physics_CurrentWorld();
    // Report returns void, so its call can stand as the return value.
    if (!world) return Report(kNoWorld);
    world->DrawDebug(flags);
}
void F_physics_draw_debug(SValue&, CInstance* self, CInstance*, int, SValue*) {
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) return Report(kNoWorld);
    // An instance without a physics object draws nothing and reports nothing; the inverse scale
    // turns metres back to pixels: 1 / 0.1 = 10.
    if (const CPhysicsObject* object = PhysicsObject_Of(self)) object->DrawDebug(1.0f / world->m_scale);
}

// ---- particles ---------------------------------------------------------------------------

// The world, or null after "<name>() The current room does not have ...".
CPhysicsWorld* ParticleWorld(const char* name) {
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (!world) {
        char message[160];
        // The text is "<name>() " followed by kNoWorld; snprintf cuts it at 159 characters if the
        // name is long.
        snprintf(message, sizeof message, "%s() %s", name, kNoWorld);
        Report(message);
    }
    return world;
}

IBuffer* BufferOrReport(int32_t id) {
    IBuffer* buffer = Buffer_Get(id);
    // Every buffer read in this file reports through here.
    if (!buffer) Report("Illegal Buffer Index");
    return buffer;
}

void F_physics_particle_create(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const uint32_t flags = KLGU32(args, 0);
    const float x = KLGF(args, 1), y = KLGF(args, 2), vx = KLGF(args, 3), vy = KLGF(args, 4);
    const int32_t colour = KLGI32(args, 5);
    const float alpha = KLGF(args, 6);
    const int32_t category = KLGI32(args, 7);
    result.SetReal(-1.0);
    // Position, velocity and colour are passed as given, with no scaling in this routine.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_create"))
        result.SetReal(world->CreateParticle(flags, x, y, vx, vy, colour, alpha, category));
}
void F_physics_particle_delete(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t index = KLGI32(args, 0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete")) world->DeleteParticle(index);
}
void F_physics_particle_delete_region_circle(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), r = KLGF(args, 2);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_circle"))
        world->DeleteParticlesInCircle(x, y, r);
}
void F_physics_particle_delete_region_box(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), hw = KLGF(args, 2), hh = KLGF(args, 3);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_box"))
        world->DeleteParticlesInBox(x, y, hw, hh);
}
void F_physics_particle_delete_region_poly(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = KLGI32(args, 0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_delete_region_poly");
    if (!world) return;
    CDsList* list = DsList_Get(id);
    // A missing or empty list returns with no message.
    if (!list || list->Empty()) return;
    std::vector<float> points;
    // The list holds x, y pairs; an odd last item is dropped: 7 items make 3 pairs and only the
    // first 6 values are read.
    const int32_t pairs = list->Size() / 2;
    for (int32_t k = 0; k < pairs * 2; ++k) points.push_back(static_cast<float>(list->GetItem(k)->ToReal()));
    world->DeleteParticlesInPolygon(points.data(), pairs);
}
void F_physics_particle_set_flags(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t index = KLGI32(args, 0);
    const uint32_t flags = KLGU32(args, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_flags")) world->SetParticleFlags(index, flags);
}
void F_physics_particle_set_category_flags(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t category = KLGI32(args, 0);
    const uint32_t flags = KLGU32(args, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_category_flags"))
        world->SetCategoryFlags(category, flags);
}
void F_physics_particle_set_group_flags(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t slot = KLGI32(args, 0);
    const uint32_t flags = KLGU32(args, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_set_group_flags")) world->SetGroupFlags(slot, flags);
}
void F_physics_particle_get_group_flags(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t slot = KLGI32(args, 0);
    result.SetReal(-1.0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_get_group_flags"))
        result.SetReal(world->GetGroupFlags(slot));
}
void F_physics_particle_draw(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const uint32_t mask = KLGU32(args, 0);
    const int32_t category = KLGI32(args, 1), sprite = KLGI32(args, 2), frame = KLGI32(args, 3);
    CPhysicsWorld* world = ParticleWorld("physics_particles_draw");
    if (!world) return;
    if (CSprite* s = Sprite_Get(sprite)) world->DrawParticles(mask, category, s, frame);
}
void F_physics_particle_draw_ext(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const uint32_t mask = KLGU32(args, 0);
    const int32_t category = KLGI32(args, 1), sprite = KLGI32(args, 2), frame = KLGI32(args, 3);
    const float xs = KLGF(args, 4), ys = KLGF(args, 5), angle = KLGF(args, 6);
    const int32_t colour = KLGI32(args, 7);
    const float alpha = KLGF(args, 8);
    CPhysicsWorld* world = ParticleWorld("physics_particles_draw");
    if (!world) return;
    if (CSprite* s = Sprite_Get(sprite))
        world->DrawParticlesExt(mask, category, s, frame, xs, ys, angle * static_cast<float>(3.14159265358979323846 / 180.0), colour, alpha);
}
void F_physics_particle_count(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1.0);
    // -1 only without a world; otherwise the number of particles.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_count")) result.SetReal(world->m_pParticles->Count());
}
void F_physics_particle_get_data(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = KLGI32(args, 0);
    const uint32_t flags = KLGU32(args, 1);
    result.SetReal(-1.0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_data");
    if (!world) return;
    // Writes every particle, from 0 up to the count; result stays -1 even when the write runs.
    if (IBuffer* buffer = BufferOrReport(id)) world->WriteParticleData(buffer, flags, 0, world->m_pParticles->Count());
}
void F_physics_particle_get_data_particle(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t index = KLGI32(args, 0), id = KLGI32(args, 1);
    const uint32_t flags = KLGU32(args, 2);
    result.SetReal(-1.0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_get_data_particle");
    if (!world) return;
    if (IBuffer* buffer = BufferOrReport(id)) {
        // index + 1 in 64 bits: the largest index must not wrap into a range.
        if (index < 0 || int64_t(index) + 1 > world->m_pParticles->Count()) return;
        // A half-open range of one particle: with 10 particles, index 9 writes [9, 10) while index
        // 10 is rejected above.
        world->WriteParticleData(buffer, flags, index, index + 1);
    }
}
void F_physics_particle_group_begin(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const uint32_t flags = KLGU32(args, 0), groupFlags = KLGU32(args, 1);
    const float x = KLGF(args, 2), y = KLGF(args, 3), angle = KLGF(args, 4), vx = KLGF(args, 5), vy = KLGF(args, 6);
    const float av = KLGF(args, 7);
    const int32_t colour = KLGI32(args, 8);
    const float alpha = KLGF(args, 9), strength = KLGF(args, 10);
    const int32_t category = KLGI32(args, 11);
    // Each group call checks for a world on its own and only forwards its arguments; nothing here
    // tracks whether begin was called.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_begin"))
        world->BeginParticleGroup(flags, groupFlags, x, y, angle, vx, vy, av, colour, alpha, strength, category);
}
void F_physics_particle_group_circle(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float r = KLGF(args, 0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_circle")) world->SetGroupCircle(r);
}
void F_physics_particle_group_box(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float hw = KLGF(args, 0), hh = KLGF(args, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_box")) world->SetGroupBox(hw, hh);
}
void F_physics_particle_group_polygon(SValue&, CInstance*, CInstance*, int, SValue*) {
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_polygon")) world->SetGroupPolygon();
}
void F_physics_particle_group_add_point(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_add_point")) world->AddGroupPoint(x, y);
}
void F_physics_particle_group_end(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1.0);
    // -1 only without a world; otherwise whatever EndParticleGroup returns.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_end")) result.SetReal(world->EndParticleGroup());
}
void F_physics_particle_group_join(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t a = KLGI32(args, 0), b = KLGI32(args, 1);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_join")) world->JoinParticleGroups(a, b);
}
void F_physics_particle_group_delete(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t slot = KLGI32(args, 0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_delete")) world->DeleteParticleGroup(slot);
}
void F_physics_particle_group_count(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t slot = KLGI32(args, 0);
    result.SetReal(-1.0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_group_count")) result.SetReal(world->GetGroupCount(slot));
}
void F_physics_particle_group_get_data(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t slot = KLGI32(args, 0), id = KLGI32(args, 1);
    const uint32_t flags = KLGU32(args, 2);
    result.SetReal(-1.0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_group_get_data");
    if (!world) return;
    // A missing buffer is reported, while a free group slot gives no message and no write.
    if (IBuffer* buffer = BufferOrReport(id))
        if (const SPhysicsParticleGroup* g = world->GroupAt(slot))
            world->WriteParticleData(buffer, flags, g->first, g->first + g->count);
}

// The group queries: each answers 0 for a free or out-of-range slot.
enum class GroupQuery { Mass, Inertia, CentreX, CentreY, VelX, VelY, AngVel, X, Y, Angle };

double QueryGroup(CPhysicsWorld* world, int32_t slot, GroupQuery query) {
    const SPhysicsParticleGroup* g = world->GroupAt(slot);
    // A free or out-of-range slot gives 0, while a missing world gives -1 in the routine below.
    if (!g) return 0.0;
    const CPhysicsParticleSystem& p = *world->m_pParticles;
    const float inv = 1.0f / world->m_scale;
    switch (query) {
        case GroupQuery::Mass: return p.GroupMass(g);
        case GroupQuery::Inertia: return p.GroupInertia(g);
        // Metres to pixels: a centre at 5 m with scale 0.1 is 5 / 0.1 = 50 pixels.
        case GroupQuery::CentreX: return p.GroupCentre(g).x * inv;
        case GroupQuery::CentreY: return p.GroupCentre(g).y * inv;
        case GroupQuery::VelX: return p.GroupLinearVelocity(g).x * inv;
        case GroupQuery::VelY: return p.GroupLinearVelocity(g).y * inv;
        // Radians to degrees, so pi per second comes back as 180.
        case GroupQuery::AngVel: return p.GroupAngularVelocity(g) * kRadToDeg;
        case GroupQuery::X: return g->position.x * inv;
        case GroupQuery::Y: return g->position.y * inv;
        case GroupQuery::Angle: return g->angle * kRadToDeg;
    }
    return 0.0;
}

// One routine per query value, each registered under its own name; kNames picks the error prefix
// by the enum's position.
template <GroupQuery Query>
void F_physics_particle_group_query(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    static constexpr const char* kNames[] = {
        "physics_particle_group_get_mass",  "physics_particle_group_get_inertia", "physics_particle_group_get_centre_x",
        "physics_particle_group_get_centre_y", "physics_particle_group_get_vel_x", "physics_particle_group_get_vel_y",
        "physics_particle_group_get_ang_vel", "physics_particle_group_get_x",     "physics_particle_group_get_y",
        "physics_particle_group_get_angle"};
    const int32_t slot = KLGI32(args, 0);
    result.SetReal(-1.0);
    if (CPhysicsWorld* world = ParticleWorld(kNames[static_cast<int>(Query)]))
        result.SetReal(QueryGroup(world, slot, Query));
}

// The world's particle parameters.
void F_physics_particle_get_max_count(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1.0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_max_count"))
        result.SetReal(world->m_pParticles->m_maxCount);
}
void F_physics_particle_get_radius(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1.0);
    // The stored radius is in metres: 0.5 at scale 0.1 comes back as 5 pixels.
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_radius"))
        result.SetReal(world->m_pParticles->m_radius / world->m_scale);
}
void F_physics_particle_get_density(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1.0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_density")) result.SetReal(world->m_pParticles->m_density);
}
void F_physics_particle_get_damping(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1.0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_damping")) result.SetReal(world->m_pParticles->m_damping);
}
void F_physics_particle_get_gravity_scale(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(-1.0);
    if (CPhysicsWorld* world = ParticleWorld("physics_particle_gravity_scale"))
        result.SetReal(world->m_pParticles->m_gravityScale);
}
void F_physics_particle_set_max_count(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t count = KLGI32(args, 0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_max_count");
    if (!world) return;
    // Particles already made stay; a smaller maximum only stops new ones.
    if (count < 0) return void(Physics_CheckFailed("count >= 0"));
    world->m_pParticles->m_maxCount = count;
}
void F_physics_particle_set_radius(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float radius = KLGF(args, 0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_radius");
    if (!world) return;
    // Pixels to metres before the check: 8 at scale 0.1 is stored as 0.8.
    const float r = radius * world->m_scale;
    if (!(Physics_IsSane(r) && r > 0.0f)) return void(Physics_CheckFailed("radius > 0.0f"));
    world->m_pParticles->m_radius = r;
}
void F_physics_particle_set_density(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_density");
    if (!world) return;
    // Density must pass Physics_IsSane and be above 0, so 0 is rejected.
    if (!(Physics_IsSane(v) && v > 0.0f)) return void(Physics_CheckFailed("density > 0.0f"));
    world->m_pParticles->m_density = v;
}
void F_physics_particle_set_damping(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_damping");
    if (!world) return;
    // Any value that passes Physics_IsSane is stored, negatives included.
    if (!Physics_IsSane(v)) return void(Physics_CheckFailed("b2IsValid(damping)"));
    world->m_pParticles->m_damping = v;
}
void F_physics_particle_set_gravity_scale(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const float v = KLGF(args, 0);
    CPhysicsWorld* world = ParticleWorld("physics_particle_set_gravity_scale");
    if (!world) return;
    // Any value that passes Physics_IsSane is stored, so 0 and negative scales are accepted.
    if (!Physics_IsSane(v)) return void(Physics_CheckFailed("b2IsValid(gravityScale)"));
    world->m_pParticles->m_gravityScale = v;
}

}  // namespace

// The physics built-ins in registration order. The four group-shape names
// register one argument more than they read.
void InitPhysicsFunctions() {
    // Each line binds a script name to its routine with the argument count given to
    // Code_RegisterBuiltin; the order here is the registration order.
    Code_RegisterBuiltin("physics_world_create", F_physics_world_create, 1);
    Code_RegisterBuiltin("physics_world_gravity", F_physics_world_gravity, 2);
    Code_RegisterBuiltin("physics_world_update_speed", F_physics_world_update_speed, 1);
    Code_RegisterBuiltin("physics_world_update_iterations", F_physics_world_update_iterations, 1);
    Code_RegisterBuiltin("physics_world_draw_debug", F_physics_world_draw_debug, 1);
    Code_RegisterBuiltin("physics_pause_enable", F_physics_pause_enable, 1);

    Code_RegisterBuiltin("physics_fixture_create", F_physics_fixture_create, 0);
    Code_RegisterBuiltin("physics_fixture_set_kinematic", F_physics_fixture_set_kinematic, 1);
    Code_RegisterBuiltin("physics_fixture_set_awake", F_physics_fixture_set_awake, 2);
    Code_RegisterBuiltin("physics_fixture_set_density", F_physics_fixture_set_density, 2);
    Code_RegisterBuiltin("physics_fixture_set_restitution", F_physics_fixture_set_restitution, 2);
    Code_RegisterBuiltin("physics_fixture_set_friction", F_physics_fixture_set_friction, 2);
    Code_RegisterBuiltin("physics_fixture_set_collision_group", F_physics_fixture_set_collision_group, 2);
    Code_RegisterBuiltin("physics_fixture_set_sensor", F_physics_fixture_set_sensor, 2);
    Code_RegisterBuiltin("physics_fixture_set_linear_damping", F_physics_fixture_set_linear_damping, 2);
    Code_RegisterBuiltin("physics_fixture_set_angular_damping", F_physics_fixture_set_angular_damping, 2);
    Code_RegisterBuiltin("physics_fixture_set_circle_shape", F_physics_fixture_set_circle_shape, 2);
    Code_RegisterBuiltin("physics_fixture_set_box_shape", F_physics_fixture_set_box_shape, 3);
    Code_RegisterBuiltin("physics_fixture_set_edge_shape", F_physics_fixture_set_edge_shape, 5);
    Code_RegisterBuiltin("physics_fixture_set_polygon_shape", F_physics_fixture_set_polygon_shape, 1);
    Code_RegisterBuiltin("physics_fixture_set_chain_shape", F_physics_fixture_set_chain_shape, 2);
    Code_RegisterBuiltin("physics_fixture_add_point", F_physics_fixture_add_point, 3);
    Code_RegisterBuiltin("physics_fixture_bind", F_physics_fixture_bind, 2);
    Code_RegisterBuiltin("physics_fixture_bind_ext", F_physics_fixture_bind_ext, 4);
    Code_RegisterBuiltin("physics_fixture_delete", F_physics_fixture_delete, 1);

    Code_RegisterBuiltin("physics_apply_force", F_physics_apply_force, 4);
    Code_RegisterBuiltin("physics_apply_impulse", F_physics_apply_impulse, 4);
    Code_RegisterBuiltin("physics_apply_angular_impulse", F_physics_apply_angular_impulse, 1);
    Code_RegisterBuiltin("physics_apply_local_force", F_physics_apply_local_force, 4);
    Code_RegisterBuiltin("physics_apply_local_impulse", F_physics_apply_local_impulse, 4);
    Code_RegisterBuiltin("physics_apply_torque", F_physics_apply_torque, 1);
    Code_RegisterBuiltin("physics_mass_properties", F_physics_mass_properties, 4);
    // physics_draw_debug takes no arguments and uses only the calling instance.
    Code_RegisterBuiltin("physics_draw_debug", F_physics_draw_debug, 0);
    Code_RegisterBuiltin("physics_test_overlap", F_physics_test_overlap, 4);
    Code_RegisterBuiltin("physics_remove_fixture", F_physics_remove_fixture, 2);
    Code_RegisterBuiltin("physics_get_friction", F_physics_get_friction, 1);
    Code_RegisterBuiltin("physics_get_density", F_physics_get_density, 1);
    Code_RegisterBuiltin("physics_get_restitution", F_physics_get_restitution, 1);
    Code_RegisterBuiltin("physics_set_friction", F_physics_set_friction, 2);
    Code_RegisterBuiltin("physics_set_density", F_physics_set_density, 2);
    Code_RegisterBuiltin("physics_set_restitution", F_physics_set_restitution, 2);

    Code_RegisterBuiltin("physics_joint_distance_create", F_physics_joint_distance_create, 7);
    Code_RegisterBuiltin("physics_joint_rope_create", F_physics_joint_rope_create, 8);
    Code_RegisterBuiltin("physics_joint_revolute_create", F_physics_joint_revolute_create, 11);
    Code_RegisterBuiltin("physics_joint_prismatic_create", F_physics_joint_prismatic_create, 13);
    Code_RegisterBuiltin("physics_joint_pulley_create", F_physics_joint_pulley_create, 12);
    Code_RegisterBuiltin("physics_joint_wheel_create", F_physics_joint_wheel_create, 12);
    Code_RegisterBuiltin("physics_joint_gear_create", F_physics_joint_gear_create, 5);
    Code_RegisterBuiltin("physics_joint_weld_create", F_physics_joint_weld_create, 8);
    Code_RegisterBuiltin("physics_joint_friction_create", F_physics_joint_friction_create, 7);
    Code_RegisterBuiltin("physics_joint_enable_motor", F_physics_joint_enable_motor, 2);
    Code_RegisterBuiltin("physics_joint_get_value", F_physics_joint_get_value, 2);
    Code_RegisterBuiltin("physics_joint_set_value", F_physics_joint_set_value, 3);
    Code_RegisterBuiltin("physics_joint_delete", F_physics_joint_delete, 1);

    Code_RegisterBuiltin("physics_particle_create", F_physics_particle_create, 8);
    Code_RegisterBuiltin("physics_particle_delete", F_physics_particle_delete, 1);
    Code_RegisterBuiltin("physics_particle_delete_region_circle", F_physics_particle_delete_region_circle, 3);
    Code_RegisterBuiltin("physics_particle_delete_region_box", F_physics_particle_delete_region_box, 4);
    Code_RegisterBuiltin("physics_particle_delete_region_poly", F_physics_particle_delete_region_poly, 1);
    Code_RegisterBuiltin("physics_particle_set_flags", F_physics_particle_set_flags, 2);
    Code_RegisterBuiltin("physics_particle_set_category_flags", F_physics_particle_set_category_flags, 2);
    Code_RegisterBuiltin("physics_particle_draw", F_physics_particle_draw, 4);
    Code_RegisterBuiltin("physics_particle_draw_ext", F_physics_particle_draw_ext, 9);
    Code_RegisterBuiltin("physics_particle_count", F_physics_particle_count, 0);
    Code_RegisterBuiltin("physics_particle_get_data", F_physics_particle_get_data, 2);
    Code_RegisterBuiltin("physics_particle_get_data_particle", F_physics_particle_get_data_particle, 3);
    Code_RegisterBuiltin("physics_particle_group_begin", F_physics_particle_group_begin, 12);
    Code_RegisterBuiltin("physics_particle_group_circle", F_physics_particle_group_circle, 2);
    Code_RegisterBuiltin("physics_particle_group_box", F_physics_particle_group_box, 3);
    Code_RegisterBuiltin("physics_particle_group_polygon", F_physics_particle_group_polygon, 1);
    Code_RegisterBuiltin("physics_particle_group_add_point", F_physics_particle_group_add_point, 3);
    Code_RegisterBuiltin("physics_particle_group_end", F_physics_particle_group_end, 0);
    Code_RegisterBuiltin("physics_particle_group_join", F_physics_particle_group_join, 2);
    Code_RegisterBuiltin("physics_particle_group_delete", F_physics_particle_group_delete, 1);
    Code_RegisterBuiltin("physics_particle_group_count", F_physics_particle_group_count, 1);
    Code_RegisterBuiltin("physics_particle_group_get_data", F_physics_particle_group_get_data, 3);
    // The ten group queries share one template, instantiated once per query value.
    Code_RegisterBuiltin("physics_particle_group_get_mass", F_physics_particle_group_query<GroupQuery::Mass>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_inertia", F_physics_particle_group_query<GroupQuery::Inertia>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_centre_x", F_physics_particle_group_query<GroupQuery::CentreX>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_centre_y", F_physics_particle_group_query<GroupQuery::CentreY>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_vel_x", F_physics_particle_group_query<GroupQuery::VelX>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_vel_y", F_physics_particle_group_query<GroupQuery::VelY>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_ang_vel", F_physics_particle_group_query<GroupQuery::AngVel>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_x", F_physics_particle_group_query<GroupQuery::X>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_y", F_physics_particle_group_query<GroupQuery::Y>, 1);
    Code_RegisterBuiltin("physics_particle_group_get_angle", F_physics_particle_group_query<GroupQuery::Angle>, 1);
    Code_RegisterBuiltin("physics_particle_set_group_flags", F_physics_particle_set_group_flags, 2);
    Code_RegisterBuiltin("physics_particle_get_group_flags", F_physics_particle_get_group_flags, 1);
    Code_RegisterBuiltin("physics_particle_get_max_count", F_physics_particle_get_max_count, 0);
    Code_RegisterBuiltin("physics_particle_get_radius", F_physics_particle_get_radius, 0);
    Code_RegisterBuiltin("physics_particle_get_density", F_physics_particle_get_density, 0);
    Code_RegisterBuiltin("physics_particle_get_damping", F_physics_particle_get_damping, 0);
    Code_RegisterBuiltin("physics_particle_get_gravity_scale", F_physics_particle_get_gravity_scale, 0);
    Code_RegisterBuiltin("physics_particle_set_max_count", F_physics_particle_set_max_count, 1);
    Code_RegisterBuiltin("physics_particle_set_radius", F_physics_particle_set_radius, 1);
    Code_RegisterBuiltin("physics_particle_set_density", F_physics_particle_set_density, 1);
    Code_RegisterBuiltin("physics_particle_set_damping", F_physics_particle_set_damping, 1);
    Code_RegisterBuiltin("physics_particle_set_gravity_scale", F_physics_particle_set_gravity_scale, 1);
}
