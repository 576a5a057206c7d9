// The particle actions: one particle system of their own and sixteen type
// and sixteen emitter slots addressed by small numbers, turned into the
// indices the particle cores use.
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Action.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

// Keeps one particle system plus sixteen type slots and sixteen emitter slots for the particle
// actions, mapping the small slot numbers the actions take to the indices the particle cores use.
// System() makes the system on first need, so most actions create one even when their slot number
// is then rejected. Only the two type-create actions fill a type slot, through TypeFor; the other
// actions read slots with TypeIn, which gives -1 for a number out of range. action_partsyst_create
// clears the system and empties every slot, and action_partsyst_destroy drops the system so the
// next action makes a new one.
int32_t Action_ParticleSystem = -1;
// A slot value below 0 means empty, and the reset loop in action_partsyst_create writes -1 into
// every slot of both arrays.
int32_t Action_ParticleTypes[kActionParticleSlots];
int32_t Action_ParticleEmitters[kActionParticleSlots];

#define ACTION(name) void F_##name([[maybe_unused]] SValue& result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
                                   [[maybe_unused]] int argc, [[maybe_unused]] SValue* args)

namespace {

// The actions' system, made as part_system_create makes one when there is none.
int32_t System() {
    // Any negative index counts as no system, so after action_partsyst_destroy sets -1, the next
    // call makes a new one.
    if (Action_ParticleSystem < 0) Action_ParticleSystem = ParticleSystem_Create(-1, true);
    return Action_ParticleSystem;
}

// Valid slot numbers are 0 to 15, so 16 or -1 are rejected.
inline bool SlotInRange(int32_t slot) { return slot >= 0 && slot < kActionParticleSlots; }

// The type in the slot, made when the slot is empty; -1 for a slot out of range.
int32_t TypeFor(int32_t slot) {
    if (!SlotInRange(slot)) return -1;
    // An existing type is reused, so calling a create action twice on one slot reconfigures the
    // same type.
    if (Action_ParticleTypes[slot] < 0) Action_ParticleTypes[slot] = ParticleType_Create();
    return Action_ParticleTypes[slot];
}

// The type a slot holds without making one (-1 when out of range).
int32_t TypeIn(int32_t slot) { return SlotInRange(slot) ? Action_ParticleTypes[slot] : -1; }

// The system is made before the emitter number is checked. An out-of-range emitter returns without
// a message, while an empty in-range one reports an error. The type slot is read without creating
// anything, so an out-of-range type number passes -1.
void EmitFrom(SValue* args, bool burst) {
    const int32_t emitter = KLGI32(args, 0), type = KLGI32(args, 1), number = KLGI32(args, 2);
    const int32_t ps = System();
    if (!SlotInRange(emitter)) return;
    if (Action_ParticleEmitters[emitter] < 0) {
        Code_Error_Report("The particle emitter must first be created.", false);
        return;
    }
    const int32_t em = Action_ParticleEmitters[emitter];
    if (burst) ParticleEmitter_Burst(ps, em, TypeIn(type), number);
    else ParticleEmitter_Stream(ps, em, TypeIn(type), number);
}

}  // namespace

ACTION(action_partsyst_create) {
    const float depth = KLGF(args, 0);
    const int32_t ps = System();
    // When a system already exists, it is cleared and reused rather than replaced, then given the
    // depth from args[0].
    ParticleSystem_Clear(ps);
    ParticleSystem_Depth(ps, depth);
    // Types and emitters made before stay allocated; the slots forget them.
    for (int32_t k = 0; k < kActionParticleSlots; ++k) {
        Action_ParticleTypes[k] = -1;
        Action_ParticleEmitters[k] = -1;
    }
}

ACTION(action_partsyst_destroy) {
    if (Action_ParticleSystem >= 0) ParticleSystem_Destroy(Action_ParticleSystem);
    Action_ParticleSystem = -1;
}

ACTION(action_partsyst_clear) {
    // Clearing never makes a system; when there is none, there is nothing to do.
    if (Action_ParticleSystem >= 0) Particles_Clear(Action_ParticleSystem);
}

ACTION(action_parttype_create_old) {
    const int32_t slot = KLGI32(args, 0), shape = KLGI32(args, 1);
    const float sizeMin = KLGF(args, 2), sizeMax = KLGF(args, 3);
    const int32_t colour1 = KLGI32(args, 4), colour2 = KLGI32(args, 5);
    System();
    const int32_t type = TypeFor(slot);
    if (type < 0) return;
    ParticleType_Shape(type, shape);
    // The old form sets only the size range, passing 0 for both remaining size parameters, plus
    // two colours from args[4] and args[5].
    ParticleType_Size(type, sizeMin, sizeMax, 0.0f, 0.0f);
    ParticleType_Colour2(type, colour1, colour2);
}

ACTION(action_parttype_create) {
    const int32_t slot = KLGI32(args, 0), shape = KLGI32(args, 1), sprite = KLGI32(args, 2);
    const float sizeMin = KLGF(args, 3), sizeMax = KLGF(args, 4), increment = KLGF(args, 5);
    System();
    const int32_t type = TypeFor(slot);
    if (type < 0) return;
    ParticleType_Shape(type, shape);
    ParticleType_Sprite(type, sprite, true, false, false);
    ParticleType_Size(type, sizeMin, sizeMax, increment, 0.0f);
}

ACTION(action_parttype_color) {
    const int32_t slot = KLGI32(args, 0), kind = KLGI32(args, 1), colour1 = KLGI32(args, 2), colour2 = KLGI32(args, 3);
    const float alpha1 = KLGF(args, 4), alpha2 = KLGF(args, 5);
    System();
    const int32_t type = TypeIn(slot);
    if (!SlotInRange(slot)) return;
    // A non-zero kind uses the two-colour form and kind 0 the mixed one, so kind 1 goes to
    // ParticleType_Colour2; the alpha pair is set in both cases.
    if (kind != 0) ParticleType_Colour2(type, colour1, colour2);
    else ParticleType_ColourMix(type, colour1, colour2);
    ParticleType_Alpha2(type, alpha1, alpha2);
}

ACTION(action_parttype_life) {
    const int32_t slot = KLGI32(args, 0), lifeMin = KLGI32(args, 1), lifeMax = KLGI32(args, 2);
    System();
    if (SlotInRange(slot)) ParticleType_Life(TypeIn(slot), lifeMin, lifeMax);
}

ACTION(action_parttype_speed) {
    const int32_t slot = KLGI32(args, 0);
    const float speedMin = KLGF(args, 1), speedMax = KLGF(args, 2), directionMin = KLGF(args, 3), directionMax = KLGF(args, 4),
                friction = KLGF(args, 5);
    System();
    if (!SlotInRange(slot)) return;
    const int32_t type = TypeIn(slot);
    // Friction goes in as a negative speed increment, so friction 0.1 passes -0.1.
    ParticleType_Speed(type, speedMin, speedMax, -friction, 0.0f);
    ParticleType_Direction(type, directionMin, directionMax, 0.0f, 0.0f);
}

ACTION(action_parttype_gravity) {
    const int32_t slot = KLGI32(args, 0);
    const float amount = KLGF(args, 1), direction = KLGF(args, 2);
    System();
    if (SlotInRange(slot)) ParticleType_Gravity(TypeIn(slot), amount, direction);
}

ACTION(action_parttype_secondary) {
    const int32_t slot = KLGI32(args, 0), stepSlot = KLGI32(args, 1), stepCount = KLGI32(args, 2), deathSlot = KLGI32(args, 3),
                  deathCount = KLGI32(args, 4);
    System();
    if (!SlotInRange(slot)) return;
    const int32_t type = TypeIn(slot);
    // The step and death slots are read without creating anything, so an out-of-range slot number
    // passes -1 as the secondary type.
    ParticleType_Step(type, stepCount, TypeIn(stepSlot));
    ParticleType_Death(type, deathCount, TypeIn(deathSlot));
}

ACTION(action_partemit_create) {
    const int32_t slot = KLGI32(args, 0), shape = KLGI32(args, 1);
    const float xmin = KLGF(args, 2), xmax = KLGF(args, 3), ymin = KLGF(args, 4), ymax = KLGF(args, 5);
    const int32_t ps = System();
    if (!SlotInRange(slot)) return;
    // An emitter is made only for an empty slot, so calling again on the same slot only resets its
    // region and shape.
    if (Action_ParticleEmitters[slot] < 0) Action_ParticleEmitters[slot] = ParticleEmitter_Create(ps);
    ParticleEmitter_Region(ps, Action_ParticleEmitters[slot], xmin, xmax, ymin, ymax, shape, 0);
}

ACTION(action_partemit_destroy) {
    const int32_t slot = KLGI32(args, 0);
    const int32_t ps = System();
    // The slot keeps the index: a later burst passes the check and emits nothing.
    if (SlotInRange(slot) && Action_ParticleEmitters[slot] >= 0) ParticleEmitter_Destroy(ps, Action_ParticleEmitters[slot]);
}

ACTION(action_partemit_burst) { EmitFrom(args, true); }
ACTION(action_partemit_stream) { EmitFrom(args, false); }
