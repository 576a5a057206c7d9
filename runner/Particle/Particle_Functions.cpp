// Thin particle built-ins: read the arguments, call the particle area, store
// the result as a real where there is one (otherwise the result stays as the
// caller prepared it).
#include "Particle/Particle_Functions.h"

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Layer.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Room/Room_Layers.h"

namespace {

using A = SValue*;
// A capture-less lambda with the built-in signature, so it converts to a BuiltinRoutine function
// pointer. The two instance parameters are unnamed because no particle routine uses them, and the
// (void) casts silence unused-parameter warnings.
#define ROUTINE [](SValue & result, CInstance*, CInstance*, int argc, SValue* args)

// Stores a boolean result as the real 1 or 0.
inline void Flag(SValue& result, bool on) { result.SetReal(on ? 1.0 : 0.0); }

// A layer argument: a name (case-insensitive) when the value is a string, else
// an id, looked up in the target room of the layer functions.
CLayer* LayerArg(const SValue* args, int index) {
    // With no target room the lookup yields null; the callers then return -1 or do nothing.
    CRoom* room = CLayerManager::GetTargetRoom();
    if (!room) return nullptr;
    // Any value that is not a string is read as a 32-bit integer id.
    if (args[index].Kind() == VALUE_STRING) return CLayerManager::GetLayerFromName(room, KLGS(args, index));
    return CLayerManager::GetLayerFromID(room, KLGI32(args, index));
}

// One registration row: the script name, its routine and the argument count given to
// Code_RegisterBuiltin.
struct SEntry {
    const char* name;
    BuiltinRoutine routine;
    int count;
};

// The colour setters share their routines between the two spellings.
const BuiltinRoutine kColourMix = ROUTINE { (void)result, (void)argc; ParticleType_ColourMix(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)); };
// All seven arguments are read as 32-bit integers and passed on in order: the type, then the six
// colour values.
const BuiltinRoutine kColourRGB = ROUTINE {
    (void)result, (void)argc;
    ParticleType_ColourRGB(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5), KLGI32(args, 6));
};
// Same argument handling as the RGB routine, handed to the HSV setter.
const BuiltinRoutine kColourHSV = ROUTINE {
    (void)result, (void)argc;
    ParticleType_ColourHSV(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5), KLGI32(args, 6));
};
// Each colour routine below is shared by its color and colour spellings.
const BuiltinRoutine kColour1 = ROUTINE { (void)result, (void)argc; ParticleType_Colour1(KLGI32(args, 0), KLGI32(args, 1)); };
const BuiltinRoutine kColour2 = ROUTINE { (void)result, (void)argc; ParticleType_Colour2(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)); };
// Also registered as part_type_color and part_type_colour, both taking four arguments.
const BuiltinRoutine kColour3 = ROUTINE {
    (void)result, (void)argc;
    ParticleType_Colour3(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3));
};
// The type is read as an integer and the three alphas as reals; also registered as
// part_type_alpha.
const BuiltinRoutine kAlpha3 = ROUTINE { (void)result, (void)argc; ParticleType_Alpha3(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3)); };
// The script order (system, x, y, type, colour, number) is reordered to the callee's (system,
// type, colour, number, x, y). The colour is read unsigned so high bits are kept.
const BuiltinRoutine kCreateColour = ROUTINE {
    (void)result, (void)argc;
    Particles_CreateColour(KLGI32(args, 0), KLGI32(args, 3), KLGU32(args, 4), KLGI32(args, 5), KLGF(args, 1), KLGF(args, 2));
};

}  // namespace

// Builds the table locally and registers every row, so each routine must be a plain function
// pointer, not a capturing lambda.
void InitParticleFunctions() {
    // Several rows reorder arguments: part_particles_create maps (system, x, y, type, number) and
    // the effect rows map (kind, x, y, size, colour) to the callee's order.
    // part_system_create_layer treats its second argument as optional (not persistent) and returns
    // -1 when the layer is not found. part_system_layer always returns -1 and only moves the
    // system when the layer is found.
    const SEntry entries[] = {
        {"part_type_create", ROUTINE { (void)argc, (void)args; result.SetReal(ParticleType_Create()); }, 0},
        {"part_type_destroy", ROUTINE { (void)result, (void)argc; ParticleType_Destroy(KLGI32(args, 0)); }, 1},
        {"part_type_exists", ROUTINE { (void)argc; Flag(result, ParticleType_Exists(KLGI32(args, 0))); }, 1},
        {"part_type_clear", ROUTINE { (void)result, (void)argc; ParticleType_Clear(KLGI32(args, 0)); }, 1},
        {"part_type_shape", ROUTINE { (void)result, (void)argc; ParticleType_Shape(KLGI32(args, 0), KLGI32(args, 1)); }, 2},
        {"part_type_sprite", ROUTINE {
             (void)result, (void)argc;
             ParticleType_Sprite(KLGI32(args, 0), KLGI32(args, 1), KLGB(args, 2), KLGB(args, 3), KLGB(args, 4));
         }, 5},
        {"part_type_size", ROUTINE {
             (void)result, (void)argc;
             ParticleType_Size(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4));
         }, 5},
        {"part_type_scale", ROUTINE { (void)result, (void)argc; ParticleType_Scale(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2)); }, 3},
        {"part_type_life", ROUTINE { (void)result, (void)argc; ParticleType_Life(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)); }, 3},
        {"part_type_step", ROUTINE { (void)result, (void)argc; ParticleType_Step(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)); }, 3},
        {"part_type_death", ROUTINE { (void)result, (void)argc; ParticleType_Death(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)); }, 3},
        {"part_type_speed", ROUTINE {
             (void)result, (void)argc;
             ParticleType_Speed(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4));
         }, 5},
        {"part_type_direction", ROUTINE {
             (void)result, (void)argc;
             ParticleType_Direction(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4));
         }, 5},
        {"part_type_orientation", ROUTINE {
             (void)result, (void)argc;
             ParticleType_Orientation(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGB(args, 5));
         }, 6},
        {"part_type_gravity", ROUTINE { (void)result, (void)argc; ParticleType_Gravity(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2)); }, 3},
        {"part_type_color_mix", kColourMix, 3},
        {"part_type_color_rgb", kColourRGB, 7},
        {"part_type_color_hsv", kColourHSV, 7},
        {"part_type_color1", kColour1, 2},
        {"part_type_color2", kColour2, 3},
        {"part_type_color3", kColour3, 4},
        {"part_type_color", kColour3, 4},
        {"part_type_colour_mix", kColourMix, 3},
        {"part_type_colour_rgb", kColourRGB, 7},
        {"part_type_colour_hsv", kColourHSV, 7},
        {"part_type_colour1", kColour1, 2},
        {"part_type_colour2", kColour2, 3},
        {"part_type_colour3", kColour3, 4},
        {"part_type_colour", kColour3, 4},
        {"part_type_alpha1", ROUTINE { (void)result, (void)argc; ParticleType_Alpha1(KLGI32(args, 0), KLGF(args, 1)); }, 2},
        {"part_type_alpha2", ROUTINE { (void)result, (void)argc; ParticleType_Alpha2(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2)); }, 3},
        {"part_type_alpha3", kAlpha3, 4},
        {"part_type_alpha", kAlpha3, 4},
        {"part_type_blend", ROUTINE { (void)result, (void)argc; ParticleType_Blend(KLGI32(args, 0), KLGB(args, 1)); }, 2},
        {"part_system_create", ROUTINE { (void)argc, (void)args; result.SetReal(ParticleSystem_Create(-1, true)); }, 0},
        {"part_system_destroy", ROUTINE { (void)result, (void)argc; ParticleSystem_Destroy(KLGI32(args, 0)); }, 1},
        {"part_system_exists", ROUTINE { (void)argc; Flag(result, ParticleSystem_Exists(KLGI32(args, 0))); }, 1},
        {"part_system_clear", ROUTINE { (void)result, (void)argc; ParticleSystem_Clear(KLGI32(args, 0)); }, 1},
        {"part_system_draw_order", ROUTINE { (void)result, (void)argc; ParticleSystem_DrawOrder(KLGI32(args, 0), KLGB(args, 1)); }, 2},
        {"part_system_depth", ROUTINE { (void)result, (void)argc; ParticleSystem_Depth(KLGI32(args, 0), KLGF(args, 1)); }, 2},
        {"part_system_position", ROUTINE { (void)result, (void)argc; ParticleSystem_Position(KLGI32(args, 0), KLGF(args, 1), KLGF(args, 2)); }, 3},
        {"part_system_automatic_update", ROUTINE { (void)result, (void)argc; ParticleSystem_AutomaticUpdate(KLGI32(args, 0), KLGB(args, 1)); }, 2},
        {"part_system_automatic_draw", ROUTINE { (void)result, (void)argc; ParticleSystem_AutomaticDraw(KLGI32(args, 0), KLGB(args, 1)); }, 2},
        {"part_system_update", ROUTINE { (void)result, (void)argc; ParticleSystem_Update(KLGI32(args, 0)); }, 1},
        {"part_system_drawit", ROUTINE { (void)result, (void)argc; ParticleSystem_DrawIt(KLGI32(args, 0)); }, 1},
        {"part_system_create_layer", ROUTINE {
             const bool persistent = argc > 1 ? KLGB(args, 1) : false;
             CLayer* layer = LayerArg(args, 0);
             result.SetReal(layer ? ParticleSystem_Create(layer->m_id, persistent) : -1);
         }, 2},
        {"part_system_get_layer", ROUTINE { (void)argc; result.SetReal(ParticleSystem_GetLayer(KLGI32(args, 0))); }, 1},
        {"part_system_layer", ROUTINE {
             (void)argc;
             result.SetReal(-1);
             if (CLayer* layer = LayerArg(args, 1)) ParticleSystem_SetLayer(KLGI32(args, 0), layer->m_id);
         }, 2},
        {"part_particles_create", ROUTINE {
             (void)result, (void)argc;
             Particles_Create(KLGI32(args, 0), KLGI32(args, 3), KLGI32(args, 4), KLGF(args, 1), KLGF(args, 2));
         }, 5},
        {"part_particles_create_color", kCreateColour, 6},
        {"part_particles_create_colour", kCreateColour, 6},
        {"part_particles_clear", ROUTINE { (void)result, (void)argc; Particles_Clear(KLGI32(args, 0)); }, 1},
        {"part_particles_count", ROUTINE { (void)argc; result.SetReal(Particles_Count(KLGI32(args, 0))); }, 1},
        {"part_emitter_create", ROUTINE { (void)argc; result.SetReal(ParticleEmitter_Create(KLGI32(args, 0))); }, 1},
        {"part_emitter_destroy", ROUTINE { (void)result, (void)argc; ParticleEmitter_Destroy(KLGI32(args, 0), KLGI32(args, 1)); }, 2},
        {"part_emitter_destroy_all", ROUTINE { (void)result, (void)argc; ParticleEmitter_DestroyAll(KLGI32(args, 0)); }, 1},
        {"part_emitter_exists", ROUTINE { (void)argc; Flag(result, ParticleEmitter_Exists(KLGI32(args, 0), KLGI32(args, 1))); }, 2},
        {"part_emitter_clear", ROUTINE { (void)result, (void)argc; ParticleEmitter_Clear(KLGI32(args, 0), KLGI32(args, 1)); }, 2},
        {"part_emitter_region", ROUTINE {
             (void)result, (void)argc;
             ParticleEmitter_Region(KLGI32(args, 0), KLGI32(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5), KLGI32(args, 6),
                                    KLGI32(args, 7));
         }, 8},
        {"part_emitter_burst", ROUTINE {
             (void)result, (void)argc;
             ParticleEmitter_Burst(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3));
         }, 4},
        {"part_emitter_stream", ROUTINE {
             (void)result, (void)argc;
             ParticleEmitter_Stream(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3));
         }, 4},
        {"effect_create_below", ROUTINE {
             (void)result, (void)argc;
             ParticleEffect_Create(true, KLGI32(args, 0), KLGI32(args, 3), KLGU32(args, 4), KLGF(args, 1), KLGF(args, 2));
         }, 5},
        {"effect_create_above", ROUTINE {
             (void)result, (void)argc;
             ParticleEffect_Create(false, KLGI32(args, 0), KLGI32(args, 3), KLGU32(args, 4), KLGF(args, 1), KLGF(args, 2));
         }, 5},
        {"effect_clear", ROUTINE { (void)result, (void)argc, (void)args; ParticleEffect_Clear(); }, 0},
    };
    // Rows are registered in table order; both spellings of a name register the same routine
    // pointer.
    for (const SEntry& e : entries) Code_RegisterBuiltin(e.name, e.routine, e.count);
}
