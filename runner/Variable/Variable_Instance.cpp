// Instance built-in variables: the names under which game code reads and
// writes an instance's fields (position, motion, sprite and image state, flags,
// alarms, path and timeline state, layer, physics body) and a few values every
// instance sees alike. Motion, image and mask writes go through the instance's
// own setters, which mark the box dirty and tell the collision index.
// Registration order fixes the table indexes: x is 0, layer is 86.
#include <cmath>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "IO/IO_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Object/Object_Physics.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Platform/Angle.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"
#include "Graphics/Graphics_Device.h"

namespace {

// ---- value helpers -----------------------------------------------------------------

// A setter's value as a double: the payload of a real, else its conversion.
double AsReal(const SValue* value) { return value->Kind() == VALUE_REAL ? value->real : value->ToReal(); }
// Most setters narrow through here, so stored values keep single precision even when game code
// passes a double.
float AsSingle(const SValue* value) { return static_cast<float>(AsReal(value)); }

// lrint into a 32-bit field: nearest integer, ties to even, the low 32 bits kept.
int32_t Lrint32(double d) {
    // llrint rounds to the nearest integer with ties to even (2.5 gives 2, 3.5 gives 4). Going
    // through uint32_t then keeps only the low 32 bits, so 4294967297.0 becomes 1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::llrint(d))));
}
// lrintf: the value narrowed to single precision first.
int32_t Lrintf32(const SValue* value) { return Lrint32(AsSingle(value)); }

// ---- plain fields ------------------------------------------------------------------

template <float CInstance::*F>
bool GV_Float(CInstance* self, int32_t, SValue* out) {
    // Generic getter for any float member named by the template's pointer-to-member; the array
    // index is ignored, as in every plain-field routine here.
    out->SetReal(self->*F);
    return true;
}
template <float CInstance::*F>
bool SV_Float(CInstance* self, int32_t, const SValue* value) {
    // Writes the member directly and skips the instance's setters, so nothing is marked dirty. It
    // serves only fields such as xprevious, friction or image_speed whose change needs no
    // follow-up.
    self->*F = AsSingle(value);
    return true;
}
template <int32_t CInstance::*F>
bool GV_Int(CInstance* self, int32_t, SValue* out) {
    // Integer members are handed out as reals; game code sees no separate integer kind.
    out->SetReal(self->*F);
    return true;
}
template <uint32_t Flag>
bool GV_Flag(CInstance* self, int32_t, SValue* out) {
    // Reads one bit of the instance flags as 1 or 0, whatever other bits are set.
    out->SetReal((self->flags & Flag) ? 1.0 : 0.0);
    return true;
}
// Sets or clears a single bit and leaves the other flags as they were.
void SetFlag(CInstance* self, uint32_t flag, bool on) {
    if (on) self->flags |= flag;
    else self->flags &= ~flag;
}

// Writes through one of the instance's float setters.
template <void (CInstance::*Set)(float)>
bool SV_Call(CInstance* self, int32_t, const SValue* value) {
    (self->*Set)(AsSingle(value));
    return true;
}

// ---- position and motion -----------------------------------------------------------

bool SV_X(CInstance* self, int32_t, const SValue* value) {
    // The current y is passed back unchanged, so a write to x alone still goes through SetPosition
    // and its box and collision bookkeeping.
    self->SetPosition(AsSingle(value), self->y);
    return true;
}
bool SV_Y(CInstance* self, int32_t, const SValue* value) {
    // Mirror of SV_X: x is kept and only y takes the new value.
    self->SetPosition(self->x, AsSingle(value));
    return true;
}

// ---- alarms and flags --------------------------------------------------------------

int32_t AlarmSlot(int32_t index) { return (index >= 0 && index < INSTANCE_ALARM_COUNT) ? index : 0; }

// An index outside 0 ... INSTANCE_ALARM_COUNT-1 reads alarm 0 rather than failing; the setter maps
// the same way.
bool GV_Alarm(CInstance* self, int32_t index, SValue* out) {
    out->SetReal(self->GetAlarm(AlarmSlot(index)));
    return true;
}
// Alarms count whole steps: the value is rounded down (2.7 gives 2, -0.5 gives -1).
bool SV_Alarm(CInstance* self, int32_t index, const SValue* value) {
    // The value is narrowed to float before flooring, then converted by Real_TruncToInt32, which
    // leaves an already whole number as it is.
    self->SetAlarm(AlarmSlot(index), Real_TruncToInt32(std::floor(AsSingle(value))));
    return true;
}

// A solid instance must be in the collision index; a non-solid one leaves it
// unless a test against all instances keeps everyone there or its object takes
// part in collisions.
bool SV_Solid(CInstance* self, int32_t, const SValue* value) {
    // Rounding decides the state: 0.4 gives 0 (not solid), 0.6 gives 1 (solid), 0.5 gives 0
    // because ties go to even.
    if (Lrintf32(value) != 0) {
        // The dirty box and MarkMoved make the collision index refile the instance at its current
        // box.
        self->flags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        CollisionTree_MarkMoved(self);
        return true;
    }
    self->flags &= ~INSTANCE_SOLID;
    // An instance without an object counts as one whose object has no collision flags, so it can
    // leave the index.
    const uint32_t objectFlags = self->pObject ? self->pObject->flags : 0;
    if (!CollisionTree_AllInstances && !(objectFlags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)))
        CollisionTree_RemoveInstance(self);
    return true;
}
bool SV_Visible(CInstance* self, int32_t, const SValue* value) {
    // Same rounding as solid: any value that rounds to a non-zero integer, negatives included,
    // turns the flag on.
    SetFlag(self, INSTANCE_VISIBLE, Lrintf32(value) != 0);
    return true;
}
bool SV_Persistent(CInstance* self, int32_t, const SValue* value) {
    SetFlag(self, INSTANCE_PERSISTENT, Lrintf32(value) != 0);
    return true;
}

// A new depth is filed once in the depth-changed list; the end of the phase
// re-sorts the listed instances into the room's order.
bool SV_Depth(CInstance* self, int32_t, const SValue* value) {
    const float depth = AsSingle(value);
    // Writing the same depth returns early, so the depth-changed list and the re-sort are left
    // alone.
    if (depth == self->depth) return true;
    self->depth = depth;
    Run_DepthChangedList.AddOnce(self);
    return true;
}

// ---- bounding box ------------------------------------------------------------------

template <int32_t SBoundingBox::*Edge>
bool GV_BBox(CInstance* self, int32_t, SValue* out) {
    // Edges come from GetBoundingBox rather than a stored field and are integers, so reads give
    // whole numbers.
    out->SetReal(self->GetBoundingBox().*Edge);
    return true;
}

// ---- sprite and image --------------------------------------------------------------

bool SV_SpriteIndex(CInstance* self, int32_t, const SValue* value) {
    // Unlike mask_index, the id is converted with ToInt32 and the instance's setter takes care of
    // the rest.
    self->SetSpriteIndex(value->ToInt32());
    return true;
}
bool GV_ImageIndex(CInstance* self, int32_t, SValue* out) {
    // Read through GetImageIndex while the setter for image_index writes the field directly, so a
    // read may differ from the value last written.
    out->SetReal(self->GetImageIndex());
    return true;
}
bool GV_ImageSingle(CInstance* self, int32_t, SValue* out) {
    // A stopped animation (speed exactly 0) reports its current image; any other speed reports -1.
    out->SetReal(self->imageSpeed == 0.0f ? self->imageIndex : -1.0f);
    return true;
}
// Below 0 the animation resumes where it is; otherwise it stops on that image.
bool SV_ImageSingle(CInstance* self, int32_t, const SValue* value) {
    // Example: writing 3 sets image 3 with speed 0, so image_single then reads 3; writing -1 sets
    // speed 1 and leaves the image index as it was.
    const float single = AsSingle(value);
    if (single < 0.0f) {
        self->imageSpeed = 1.0f;
    } else {
        self->imageIndex = single;
        self->imageSpeed = 0.0f;
    }
    return true;
}
bool GV_ImageNumber(CInstance* self, int32_t, SValue* out) {
    // The count comes from GetImageNumber and cannot be written.
    out->SetReal(self->GetImageNumber());
    return true;
}

// The sprite's size or origin times the instance's scale; 0 without a sprite.
template <int CSprite::*F, float CInstance::*Scale>
bool GV_SpriteScaled(CInstance* self, int32_t, SValue* out) {
    // Sprite_Exists is checked before Sprite_Get, so an unknown sprite index reads 0 instead of
    // reaching a missing sprite.
    const CSprite* sprite = Sprite_Exists(self->spriteIndex) ? Sprite_Get(self->spriteIndex) : nullptr;
    // Example: a sprite 32 pixels wide with image_xscale 2 gives sprite_width 64; a negative scale
    // gives a negative result.
    out->SetReal(sprite ? self->*Scale * static_cast<float>(sprite->*F) : 0.0f);
    return true;
}

bool SV_ImageAlpha(CInstance* self, int32_t, const SValue* value) {
    // Goes through the instance's setter rather than writing imageAlpha directly.
    self->SetImageAlpha(AsSingle(value));
    return true;
}
bool GV_ImageBlend(CInstance* self, int32_t, SValue* out) {
    // The blend colour is handed out as a plain real number.
    out->SetReal(self->imageBlend);
    return true;
}
bool SV_ImageBlend(CInstance* self, int32_t, const SValue* value) {
    // The colour is converted by KLGU32 and stored only through SetImageBlend.
    self->SetImageBlend(KLGU32(value, 0));
    return true;
}
bool SV_MaskIndex(CInstance* self, int32_t, const SValue* value) {
    // Rounded like solid, so 2.5 selects mask 2 and 3.5 selects mask 4.
    self->SetMaskIndex(Lrintf32(value));
    return true;
}

// ---- path and timeline -------------------------------------------------------------

// Without the path-and-timeline state a field reads its default (path index and
// the timeline fields -1, the rest 0). Writes make the state first.
template <float SPathAndTimeline::*F, int Default>
bool GV_PathFloat(CInstance* self, int32_t, SValue* out) {
    // Reading never creates the path-and-timeline state; only writes do.
    const SPathAndTimeline* state = self->pPathAndTimeline;
    // Default is an int template argument converted to float, so -1 reads back as -1.0.
    out->SetReal(state ? state->*F : static_cast<float>(Default));
    return true;
}
template <int32_t SPathAndTimeline::*F, int Default>
bool GV_PathInt(CInstance* self, int32_t, SValue* out) {
    const SPathAndTimeline* state = self->pPathAndTimeline;
    // Used for path_index, path_endaction and timeline_index, whose defaults come from their
    // registration lines.
    out->SetReal(state ? state->*F : Default);
    return true;
}
template <float SPathAndTimeline::*F>
bool SV_PathFloat(CInstance* self, int32_t, const SValue* value) {
    // The value is narrowed to float before it is stored.
    self->PathAndTimeline()->*F = AsSingle(value);
    return true;
}
template <int32_t SPathAndTimeline::*F>
bool SV_PathInt(CInstance* self, int32_t, const SValue* value) {
    // Integer fields round ties to even: timeline_index 1.5 gives 2, 2.5 gives 2.
    self->PathAndTimeline()->*F = Lrintf32(value);
    return true;
}
template <uint32_t Flag>
bool SV_TimelineFlag(CInstance* self, int32_t, const SValue* value) {
    // Rounding happens at double precision and the result must be above zero: 0.5 and -1 turn the
    // flag off, 0.6 turns it on.
    SetFlag(self, Flag, Lrint32(AsReal(value)) > 0);
    return true;
}

// ---- values every instance sees alike ----------------------------------------------

bool GV_AsyncLoad(CInstance*, int32_t, SValue* out) {
    // Every instance reads the same runner value; self is never touched.
    out->SetReal(Run_AsyncLoad);
    return true;
}
bool GV_EventData(CInstance*, int32_t, SValue* out) {
    out->SetReal(IO_EventData);
    return true;
}
bool GV_IapData(CInstance*, int32_t, SValue* out) {
    // Always -1, whatever the instance or index.
    out->SetReal(-1.0);
    return true;
}
bool GV_DisplayAA(CInstance*, int32_t, SValue* out) {
    // Shared display value, the same for every instance.
    out->SetReal(GR_DisplayAA);
    return true;
}
bool GV_DeltaTime(CInstance*, int32_t, SValue* out) {
    // The runner's frame delta is widened to double before it is returned.
    out->SetReal(static_cast<double>(Run_DeltaTime));
    return true;
}
bool GV_WebGLEnabled(CInstance*, int32_t, SValue* out) {
    // A constant 1 for every instance.
    out->SetReal(1.0);
    return true;
}

// ---- layer -------------------------------------------------------------------------

// Instances on a layer the runner made for their depth read as on no layer.
bool GV_Layer(CInstance* self, int32_t, SValue* out) {
    // -1 stands for no layer and is also the result when the layer lookup fails.
    int32_t id = -1;
    if (self->flags & INSTANCE_ON_LAYER) {
        const CLayer* layer = CLayerManager::GetLayerFromID(Room_Current, self->layerId);
        // Dynamic layers are hidden: such an instance reads -1 even though it is on a layer.
        if (layer && !layer->m_dynamic) id = layer->m_id;
    }
    out->SetReal(id);
    return true;
}
// The id is recorded even when no layer has it; the instance then stays off
// every layer.
bool SV_Layer(CInstance* self, int32_t, const SValue* value) {
    // The instance leaves its current layer first, so it is never filed on two layers at once.
    CLayerManager::RemoveInstance(Room_Current, self);
    // Truncation toward zero: 3.9 records layer 3 and -1.5 records -1.
    self->layerId = Real_TruncToInt32(AsReal(value));
    if (CLayer* layer = CLayerManager::GetLayerFromID(Room_Current, self->layerId))
        CLayerManager::AddInstanceToLayer(Room_Current, layer, self);
    return true;
}

// ---- physics -----------------------------------------------------------------------

CPhysicsObject* PhysicsOf(const CInstance* self) {
    // A physics object without a body counts as none, so every getter then reads undefined and
    // every setter raises an error.
    CPhysicsObject* physics = self->pPhysicsObject;
    return physics && physics->m_pBody ? physics : nullptr;
}
CPhysicsWorld* World() { return Physics_CurrentWorld(); }
// Dereferences the world without a test, so each caller checks World() first.
float WorldScale() { return World()->m_scale; }

// Steps per second: the game speed's rate when one is set, else the room speed.
double StepsPerSecond() {
    // With the game speed disabled and a room speed of 60, this returns 60; with no current room
    // it returns 0.
    if (Run_GameSpeed.enabled) return Run_GameSpeed.timer.GetFPS();
    return Room_Current ? Room_Current->m_speed : 0.0;
}

void SetPhysicsUndefined(SValue* out) { out->SetUndefined(); }

using BodyValue = float (CPhysicsObject::*)() const;
using BodyFlag = bool (CPhysicsObject::*)() const;

// The body a setter writes, or null after the error the write raises. Values
// measured in room space need the room's world as well, tested first.
CPhysicsObject* BodyForWrite(CInstance* self, bool needsWorld) {
    // The world is tested before the body, so in a room without physics the world message is the
    // one raised.
    if (needsWorld && !World()) {
        VM_Error("Can not set any physics properties as physics has not been in this room.");
        return nullptr;
    }
    CPhysicsObject* body = PhysicsOf(self);
    if (!body) {
        // Uses the object's name so the message says which object lacks physics.
        VM_Error("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
                 Object_GetName(self->objectIndex));
        return nullptr;
    }
    return body;
}

// Getters of values in body units.
template <BodyValue F>
bool GV_Body(CInstance* self, int32_t, SValue* out) {
    // Values such as damping, mass and inertia are returned exactly as the body gives them,
    // without scaling.
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body) SetPhysicsUndefined(out);
    else out->SetReal((body->*F)());
    return true;
}
// Getters of body values in room space (metres / scale), which need the world.
template <BodyValue F>
bool GV_BodyPixels(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body || !World()) SetPhysicsUndefined(out);
    else out->SetReal((body->*F)() / WorldScale());
    return true;
}
// Velocity per step (pixels per step).
template <BodyValue F>
bool GV_BodySpeed(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body || !World()) SetPhysicsUndefined(out);
    else out->SetReal((body->*F)() / (WorldScale() * StepsPerSecond()));
    return true;
}
template <BodyValue F>
bool GV_BodyDegrees(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body) SetPhysicsUndefined(out);
    else out->SetReal((body->*F)() * double(kRadToDeg));
    return true;
}
template <BodyFlag F>
bool GV_BodyFlag(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body) SetPhysicsUndefined(out);
    else out->SetReal((body->*F)() ? 1.0 : 0.0);
    return true;
}
template <int32_t Type>
bool GV_BodyType(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body) SetPhysicsUndefined(out);
    else out->SetReal(body->GetType() == Type ? 1.0 : 0.0);
    return true;
}

bool SV_PhyRotation(CInstance* self, int32_t, const SValue* value) {
    // Rotation needs no world, only the body, and the value is passed through as given.
    CPhysicsObject* body = BodyForWrite(self, false);
    if (!body) return false;
    body->SetRotation(AsSingle(value));
    return true;
}
template <bool IsX>
bool SV_PhyPosition(CInstance* self, int32_t, const SValue* value) {
    CPhysicsObject* body = BodyForWrite(self, true);
    if (!body) return false;
    // Pixels times the world scale give metres: 32 with scale 0.1 gives 3.2. The other coordinate
    // is read back from the body so only one axis moves.
    const float v = AsSingle(value) * WorldScale();
    body->SetPosition(IsX ? v : body->GetX(), IsX ? body->GetY() : v);
    return true;
}
bool SV_PhyAngularVelocity(CInstance* self, int32_t, const SValue* value) {
    CPhysicsObject* body = BodyForWrite(self, false);
    if (!body) return false;
    // Passed to the body as given, with no unit conversion.
    body->SetAngularVelocity(AsSingle(value));
    return true;
}
// Velocity per second (PerStep false) or per step (PerStep true), in pixels.
template <bool IsX, bool PerStep>
bool SV_PhyVelocity(CInstance* self, int32_t, const SValue* value) {
    CPhysicsObject* body = BodyForWrite(self, true);
    if (!body) return false;
    // Computed in double and narrowed once at the end. Example: 1 pixel per step with scale 0.1 at
    // 60 steps per second gives 0.1 * 60 = 6.
    double v = AsReal(value) * WorldScale();
    if (PerStep) v *= StepsPerSecond();
    const float metres = static_cast<float>(v);
    // The other velocity component is read from the body and written back unchanged.
    body->SetLinearVelocity(IsX ? metres : body->GetLinearVelocityX(), IsX ? body->GetLinearVelocityY() : metres);
    return true;
}
template <void (CPhysicsObject::*Set)(float)>
bool SV_BodyValue(CInstance* self, int32_t, const SValue* value) {
    CPhysicsObject* body = BodyForWrite(self, false);
    if (!body) return false;
    (body->*Set)(AsSingle(value));
    return true;
}
template <void (CPhysicsObject::*Set)(bool)>
bool SV_BodyFlag(CInstance* self, int32_t, const SValue* value) {
    CPhysicsObject* body = BodyForWrite(self, false);
    if (!body) return false;
    (body->*Set)(AsReal(value) > 0.5);
    return true;
}

bool GV_PhySpeed(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body || !World()) {
        SetPhysicsUndefined(out);
        return true;
    }
    // Both components are divided by the same factor before hypot: velocities 3 and 4 with scale
    // 0.1 at 10 steps per second give hypot(3, 4) = 5 pixels per step.
    const double perStep = WorldScale() * StepsPerSecond();
    out->SetReal(std::hypot(body->GetLinearVelocityX() / perStep, body->GetLinearVelocityY() / perStep));
    return true;
}
bool GV_PhySleeping(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* body = PhysicsOf(self);
    if (!body) SetPhysicsUndefined(out);
    else out->SetReal(body->IsAwake() ? 0.0 : 1.0);
    return true;
}
template <float CPhysicsObject::*F>
bool GV_PhyPrevious(CInstance* self, int32_t, SValue* out) {
    const CPhysicsObject* physics = PhysicsOf(self);
    if (!physics || !World()) SetPhysicsUndefined(out);
    else out->SetReal(physics->*F / WorldScale());
    return true;
}

// Contact points only need the room's world.
bool GV_PhyCollisionPoints(CInstance* self, int32_t, SValue* out) {
    // Needs only the world, not the body, so an instance without a body still asks the world for
    // its count.
    CPhysicsWorld* world = World();
    if (!world) SetPhysicsUndefined(out);
    else out->SetReal(world->GetContactPointCount(self));
    return true;
}
template <bool Normal, bool IsX>
bool GV_PhyContact(CInstance* self, int32_t index, SValue* out) {
    CPhysicsWorld* world = World();
    // The outputs start at zero; without a world the lookup is skipped and the result is
    // undefined.
    float x = 0.0f, y = 0.0f;
    // The array index goes to the world unchecked here; whether a contact exists at it is decided
    // there.
    const bool found = world && (Normal ? world->GetContactNormal(self, index, &x, &y)
                                        : world->GetContactPoint(self, index, &x, &y));
    if (!found) SetPhysicsUndefined(out);
    else out->SetReal(IsX ? x : y);
    return true;
}

}  // namespace

// Each entry pairs a name with a getter and an optional setter; the last argument is true exactly
// where a setter is given, and a null setter leaves the name read-only. Adding or moving a line
// shifts the index of every later name.
void Variable_BuiltIn_RegisterInstance() {
    Variable_BuiltIn_Add("x", GV_Float<&CInstance::x>, SV_X, true);
    Variable_BuiltIn_Add("y", GV_Float<&CInstance::y>, SV_Y, true);
    Variable_BuiltIn_Add("xprevious", GV_Float<&CInstance::xprevious>, SV_Float<&CInstance::xprevious>, true);
    Variable_BuiltIn_Add("yprevious", GV_Float<&CInstance::yprevious>, SV_Float<&CInstance::yprevious>, true);
    Variable_BuiltIn_Add("xstart", GV_Float<&CInstance::xstart>, SV_Float<&CInstance::xstart>, true);
    Variable_BuiltIn_Add("ystart", GV_Float<&CInstance::ystart>, SV_Float<&CInstance::ystart>, true);
    Variable_BuiltIn_Add("hspeed", GV_Float<&CInstance::hspeed>, SV_Call<&CInstance::SetHSpeed>, true);
    Variable_BuiltIn_Add("vspeed", GV_Float<&CInstance::vspeed>, SV_Call<&CInstance::SetVSpeed>, true);
    Variable_BuiltIn_Add("direction", GV_Float<&CInstance::direction>, SV_Call<&CInstance::SetDirection>, true);
    Variable_BuiltIn_Add("speed", GV_Float<&CInstance::speed>, SV_Call<&CInstance::SetSpeed>, true);
    Variable_BuiltIn_Add("friction", GV_Float<&CInstance::friction>, SV_Float<&CInstance::friction>, true);
    Variable_BuiltIn_Add("gravity", GV_Float<&CInstance::gravity>, SV_Float<&CInstance::gravity>, true);
    Variable_BuiltIn_Add("gravity_direction", GV_Float<&CInstance::gravityDirection>,
                         SV_Float<&CInstance::gravityDirection>, true);
    // Read-only: membership in the collision index changes only through the runner, for example
    // through solid.
    Variable_BuiltIn_Add("in_collision_tree", GV_Flag<INSTANCE_IN_TREE>, nullptr, false);
    Variable_BuiltIn_Add("object_index", GV_Int<&CInstance::objectIndex>, nullptr, false);
    Variable_BuiltIn_Add("id", GV_Int<&CInstance::id>, nullptr, false);
    // The one array variable among the plain fields; its index selects the alarm slot.
    Variable_BuiltIn_Add("alarm", GV_Alarm, SV_Alarm, true);
    Variable_BuiltIn_Add("solid", GV_Flag<INSTANCE_SOLID>, SV_Solid, true);
    Variable_BuiltIn_Add("visible", GV_Flag<INSTANCE_VISIBLE>, SV_Visible, true);
    Variable_BuiltIn_Add("persistent", GV_Flag<INSTANCE_PERSISTENT>, SV_Persistent, true);
    Variable_BuiltIn_Add("depth", GV_Float<&CInstance::depth>, SV_Depth, true);
    Variable_BuiltIn_Add("bbox_left", GV_BBox<&SBoundingBox::left>, nullptr, false);
    Variable_BuiltIn_Add("bbox_right", GV_BBox<&SBoundingBox::right>, nullptr, false);
    Variable_BuiltIn_Add("bbox_top", GV_BBox<&SBoundingBox::top>, nullptr, false);
    Variable_BuiltIn_Add("bbox_bottom", GV_BBox<&SBoundingBox::bottom>, nullptr, false);
    Variable_BuiltIn_Add("sprite_index", GV_Int<&CInstance::spriteIndex>, SV_SpriteIndex, true);
    // Read through GetImageIndex but written straight into the field without any setter.
    Variable_BuiltIn_Add("image_index", GV_ImageIndex, SV_Float<&CInstance::imageIndex>, true);
    Variable_BuiltIn_Add("image_single", GV_ImageSingle, SV_ImageSingle, true);
    Variable_BuiltIn_Add("image_number", GV_ImageNumber, nullptr, false);
    Variable_BuiltIn_Add("sprite_width", GV_SpriteScaled<&CSprite::m_width, &CInstance::imageXScale>, nullptr, false);
    Variable_BuiltIn_Add("sprite_height", GV_SpriteScaled<&CSprite::m_height, &CInstance::imageYScale>, nullptr, false);
    Variable_BuiltIn_Add("sprite_xoffset", GV_SpriteScaled<&CSprite::m_xOrigin, &CInstance::imageXScale>, nullptr, false);
    Variable_BuiltIn_Add("sprite_yoffset", GV_SpriteScaled<&CSprite::m_yOrigin, &CInstance::imageYScale>, nullptr, false);
    Variable_BuiltIn_Add("image_xscale", GV_Float<&CInstance::imageXScale>, SV_Call<&CInstance::SetImageXScale>, true);
    Variable_BuiltIn_Add("image_yscale", GV_Float<&CInstance::imageYScale>, SV_Call<&CInstance::SetImageYScale>, true);
    Variable_BuiltIn_Add("image_angle", GV_Float<&CInstance::imageAngle>, SV_Call<&CInstance::SetImageAngle>, true);
    Variable_BuiltIn_Add("image_alpha", GV_Float<&CInstance::imageAlpha>, SV_ImageAlpha, true);
    Variable_BuiltIn_Add("image_blend", GV_ImageBlend, SV_ImageBlend, true);
    Variable_BuiltIn_Add("image_speed", GV_Float<&CInstance::imageSpeed>, SV_Float<&CInstance::imageSpeed>, true);
    Variable_BuiltIn_Add("mask_index", GV_Int<&CInstance::maskIndex>, SV_MaskIndex, true);
    // Read-only here; the default of -1 means no path while no path-and-timeline state exists.
    Variable_BuiltIn_Add("path_index", GV_PathInt<&SPathAndTimeline::pathIndex, -1>, nullptr, false);
    // Path position writes go through the instance's setters rather than the plain SV_PathFloat.
    Variable_BuiltIn_Add("path_position", GV_PathFloat<&SPathAndTimeline::pathPosition, 0>,
                         SV_Call<&CInstance::SetPathPosition>, true);
    Variable_BuiltIn_Add("path_positionprevious", GV_PathFloat<&SPathAndTimeline::pathPositionPrevious, 0>,
                         SV_Call<&CInstance::SetPathPositionPrevious>, true);
    Variable_BuiltIn_Add("path_speed", GV_PathFloat<&SPathAndTimeline::pathSpeed, 0>,
                         SV_PathFloat<&SPathAndTimeline::pathSpeed>, true);
    Variable_BuiltIn_Add("path_scale", GV_PathFloat<&SPathAndTimeline::pathScale, 0>,
                         SV_PathFloat<&SPathAndTimeline::pathScale>, true);
    Variable_BuiltIn_Add("path_orientation", GV_PathFloat<&SPathAndTimeline::pathOrientation, 0>,
                         SV_PathFloat<&SPathAndTimeline::pathOrientation>, true);
    Variable_BuiltIn_Add("path_endaction", GV_PathInt<&SPathAndTimeline::pathEndAction, 0>,
                         SV_PathInt<&SPathAndTimeline::pathEndAction>, true);
    Variable_BuiltIn_Add("timeline_index", GV_PathInt<&SPathAndTimeline::timelineIndex, -1>,
                         SV_PathInt<&SPathAndTimeline::timelineIndex>, true);
    // Both timeline floats default to -1 when the instance has no path-and-timeline state.
    Variable_BuiltIn_Add("timeline_position", GV_PathFloat<&SPathAndTimeline::timelinePosition, -1>,
                         SV_PathFloat<&SPathAndTimeline::timelinePosition>, true);
    Variable_BuiltIn_Add("timeline_speed", GV_PathFloat<&SPathAndTimeline::timelineSpeed, -1>,
                         SV_PathFloat<&SPathAndTimeline::timelineSpeed>, true);
    Variable_BuiltIn_Add("timeline_running", GV_Flag<INSTANCE_TIMELINE_RUNNING>,
                         SV_TimelineFlag<INSTANCE_TIMELINE_RUNNING>, true);
    Variable_BuiltIn_Add("timeline_loop", GV_Flag<INSTANCE_TIMELINE_LOOP>, SV_TimelineFlag<INSTANCE_TIMELINE_LOOP>, true);
    Variable_BuiltIn_Add("async_load", GV_AsyncLoad, nullptr, false);
    Variable_BuiltIn_Add("event_data", GV_EventData, nullptr, false);
    Variable_BuiltIn_Add("iap_data", GV_IapData, nullptr, false);
    // Physics names start here; each getter reads undefined without a body, and each setter raises
    // an error and returns false.
    Variable_BuiltIn_Add("phy_rotation", GV_BodyDegrees<&CPhysicsObject::GetAngle>, SV_PhyRotation, true);
    Variable_BuiltIn_Add("phy_position_x", GV_BodyPixels<&CPhysicsObject::GetX>, SV_PhyPosition<true>, true);
    Variable_BuiltIn_Add("phy_position_y", GV_BodyPixels<&CPhysicsObject::GetY>, SV_PhyPosition<false>, true);
    Variable_BuiltIn_Add("phy_angular_velocity", GV_BodyDegrees<&CPhysicsObject::GetAngularVelocity>,
                         SV_PhyAngularVelocity, true);
    Variable_BuiltIn_Add("phy_linear_velocity_x", GV_BodyPixels<&CPhysicsObject::GetLinearVelocityX>,
                         SV_PhyVelocity<true, false>, true);
    Variable_BuiltIn_Add("phy_linear_velocity_y", GV_BodyPixels<&CPhysicsObject::GetLinearVelocityY>,
                         SV_PhyVelocity<false, false>, true);
    Variable_BuiltIn_Add("phy_speed_x", GV_BodySpeed<&CPhysicsObject::GetLinearVelocityX>, SV_PhyVelocity<true, true>,
                         true);
    Variable_BuiltIn_Add("phy_speed_y", GV_BodySpeed<&CPhysicsObject::GetLinearVelocityY>, SV_PhyVelocity<false, true>,
                         true);
    Variable_BuiltIn_Add("phy_angular_damping", GV_Body<&CPhysicsObject::GetAngularDamping>,
                         SV_BodyValue<&CPhysicsObject::SetAngularDamping>, true);
    Variable_BuiltIn_Add("phy_linear_damping", GV_Body<&CPhysicsObject::GetLinearDamping>,
                         SV_BodyValue<&CPhysicsObject::SetLinearDamping>, true);
    Variable_BuiltIn_Add("phy_bullet", GV_BodyFlag<&CPhysicsObject::IsBullet>, SV_BodyFlag<&CPhysicsObject::SetBullet>,
                         true);
    Variable_BuiltIn_Add("phy_fixed_rotation", GV_BodyFlag<&CPhysicsObject::IsFixedRotation>,
                         SV_BodyFlag<&CPhysicsObject::SetFixedRotation>, true);
    Variable_BuiltIn_Add("phy_active", GV_BodyFlag<&CPhysicsObject::IsActive>, SV_BodyFlag<&CPhysicsObject::SetActive>,
                         true);
    Variable_BuiltIn_Add("phy_mass", GV_Body<&CPhysicsObject::GetMass>, nullptr, false);
    Variable_BuiltIn_Add("phy_inertia", GV_Body<&CPhysicsObject::GetInertia>, nullptr, false);
    Variable_BuiltIn_Add("phy_com_x", GV_BodyPixels<&CPhysicsObject::GetWorldCentreX>, nullptr, false);
    Variable_BuiltIn_Add("phy_com_y", GV_BodyPixels<&CPhysicsObject::GetWorldCentreY>, nullptr, false);
    Variable_BuiltIn_Add("phy_speed", GV_PhySpeed, nullptr, false);
    // Matches GetType against 2; phy_kinematic below uses 1.
    Variable_BuiltIn_Add("phy_dynamic", GV_BodyType<2>, nullptr, false);
    Variable_BuiltIn_Add("phy_kinematic", GV_BodyType<1>, nullptr, false);
    Variable_BuiltIn_Add("phy_sleeping", GV_PhySleeping, nullptr, false);
    Variable_BuiltIn_Add("phy_position_xprevious", GV_PhyPrevious<&CPhysicsObject::m_prevX>, nullptr, false);
    Variable_BuiltIn_Add("phy_position_yprevious", GV_PhyPrevious<&CPhysicsObject::m_prevY>, nullptr, false);
    Variable_BuiltIn_Add("phy_collision_points", GV_PhyCollisionPoints, nullptr, false);
    // The array index picks the contact; template arguments choose point or normal and which axis.
    Variable_BuiltIn_Add("phy_collision_x", GV_PhyContact<false, true>, nullptr, false);
    Variable_BuiltIn_Add("phy_collision_y", GV_PhyContact<false, false>, nullptr, false);
    Variable_BuiltIn_Add("phy_col_normal_x", GV_PhyContact<true, true>, nullptr, false);
    Variable_BuiltIn_Add("phy_col_normal_y", GV_PhyContact<true, false>, nullptr, false);
    Variable_BuiltIn_Add("display_aa", GV_DisplayAA, nullptr, false);
    Variable_BuiltIn_Add("delta_time", GV_DeltaTime, nullptr, false);
    Variable_BuiltIn_Add("webgl_enabled", GV_WebGLEnabled, nullptr, false);
    // Registered last, so its index follows every name above it.
    Variable_BuiltIn_Add("layer", GV_Layer, SV_Layer, true);
}
