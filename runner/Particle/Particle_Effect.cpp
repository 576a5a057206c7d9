/*
 * Provides the twelve ready-made effects through two lazily made particle systems (below and
 * above) and 38 cached particle types. Every ParticleEffect_Create call reconfigures the one type
 * for that kind and size, with values chosen by size and scaled by a time factor from the frame
 * rates, then emits particles. Types are reused between calls, so only the settings a case sets
 * are refreshed. ParticleEffect_Forget must run when the type table is freed so the types are made
 * again. ParticleEffect_Clear empties both systems.
 */
#include "Particle/Particle_Effect.h"

#include <cmath>

#include "Code/Code_Convert.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Random.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"

namespace {

// -1 means not made; EnsureSystem also remakes a handle whose system no longer exists.
int32_t s_below = -1, s_above = -1;
bool s_typesMade = false;
// Handles from ParticleType_Create, valid only while s_typesMade is true.
int32_t s_types[38];

// Indices into s_types, in the order the types are made.
enum {
    // Burst types are at 0, 2 and 4 and core types at 1, 3 and 5, indexed as 2 * sz and 2 * sz +
    // 1; each later block holds three types, one per size.
    kExplosion = 0,  // burst, core per size: 0-5
    kRing = 6,
    kEllipse = 9,
    kFirework = 12,
    kSmoke = 15,
    kSmokeUp = 18,
    kStar = 21,
    kSpark = 24,
    kFlare = 27,
    kCloud = 30,
    kRain = 33,
    kSnow = 34,
};

// Shape numbers in the order of the shape table in Particle_Draw.
constexpr int kShapeLine = 3, kShapeStar = 4, kShapeRing = 6, kShapeFlare = 8, kShapeSpark = 9, kShapeExplosion = 10, kShapeSnow = 13;

// Converts a lifetime in 30-per-second steps to the current rate. At 60 frames a second k is 0.5,
// so 20 steps become lround(40) = 40; speeds are multiplied by k in the same way.
int32_t Life(float steps, float k) { return int32_t(std::lround(steps / k)); }

// Both systems have no layer (-1) and are persistent. The depth depends on whether the room uses
// the layer model.
void EnsureSystem(int32_t& ps, float layerDepth, float plainDepth) {
    if (ParticleSystem_Exists(ps)) return;
    ps = ParticleSystem_Create(-1, true);
    ParticleSystem_Depth(ps, g_LayerModel ? layerDepth : plainDepth);
}

// The flag is cleared by ParticleEffect_Forget, after which the next call makes 38 new types.
void MakeTypes() {
    if (s_typesMade) return;
    // 38 types: explosion 6, ring/ellipse/firework/smoke/smokeup/star/spark/flare/cloud 3 each, rain 1, snow 1.
    for (int32_t& t : s_types) t = ParticleType_Create();
    s_typesMade = true;
}

// Emits n particles, each offset by Random_Int(2 * h) - h on both axes. With h = 15 the particles
// land in a square around (x, y) with about 15 pixels to each side.
void Spread(int32_t ps, int32_t type, uint32_t colour, int32_t n, float x, float y, int32_t h) {
    for (int32_t i = 0; i < n; ++i) {
        const float dx = float(Random_Int(2 * h));
        const float dy = float(Random_Int(2 * h));
        Particles_CreateColour(ps, type, colour, 1, x - float(h) + dx, y - float(h) + dy);
    }
}

}  // namespace

void ParticleEffect_Forget() {
    s_typesMade = false;
    s_below = s_above = -1;
}

float ParticleEffect_TimeFactor() {
    // The target rate is the game-speed timer truncated under the layer model, otherwise the room
    // speed; it is 0 with no room, which gives factor 1.
    const int32_t target = g_LayerModel ? Real_TruncToInt32(Run_GameSpeed.timer.GetFPS()) : (Room_Current ? Room_Current->m_speed : 0);
    const int32_t measured = Run_Fps;
    // When running well below target, the measured rate is used instead. Target 60 and measured 45
    // give a ratio of 1.33, so k = 30 / 45 = 0.667; measured 55 gives 1.09, so k = 30 / 60 = 0.5.
    if (target > 30 && measured > 30) {
        if (float(target) / float(measured) >= 1.2f) return 30.0f / float(measured);
        return 30.0f / float(target);
    }
    return 1.0f;
}

void ParticleEffect_Create(bool below, int32_t kind, int32_t size, uint32_t colour, float x, float y) {
    // Systems and types are made before the kind is checked, so an invalid kind still creates
    // them.
    EnsureSystem(s_below, 50.0f, 100000.0f);
    EnsureSystem(s_above, -15000.0f, -100000.0f);
    MakeTypes();
    if (kind < 0 || kind > 11) return;
    const int32_t ps = below ? s_below : s_above;
    const float k = ParticleEffect_TimeFactor();
    // Size 0 is small and 2 is large; any other value is treated as medium.
    const int sz = size == 0 ? 0 : size == 2 ? 2 : 1;
    const auto pick = [sz](float a, float b, float c) { return sz == 0 ? a : sz == 1 ? b : c; };
    // Only rain and snow use the room size; both fall back to 0 without a room.
    const float roomW = Room_Current ? float(Room_Current->m_width) : 0.0f;
    const float roomH = Room_Current ? float(Room_Current->m_height) : 0.0f;

    switch (kind) {
        case 0: {  // explosion: a burst, then a black core growing in place
            const int32_t burst = s_types[kExplosion + 2 * sz], core = s_types[kExplosion + 2 * sz + 1];
            const float sizes = pick(0.1f, 0.3f, 0.4f);
            ParticleType_Shape(burst, kShapeExplosion);
            // Size, speed and their increments are multiplied by k, and lifetimes are divided by
            // it, so an effect covers the same distance and time at any frame rate.
            ParticleType_Size(burst, sizes, sizes, pick(0.05f, 0.1f, 0.2f) * k, 0);
            ParticleType_Speed(burst, pick(2, 4, 7) * k, pick(2, 4, 7) * k, pick(-0.1f, -0.18f, -0.2f) * k, 0);
            ParticleType_Direction(burst, 0, 360, 0, 0);
            ParticleType_Orientation(burst, 0, 360, 0, 0, false);
            ParticleType_Alpha2(burst, 0.6f, 0);
            ParticleType_Life(burst, Life(pick(10, 12, 15), k), Life(pick(15, 17, 20), k));
            ParticleType_Shape(core, kShapeExplosion);
            ParticleType_Size(core, sizes, sizes, pick(0.1f, 0.2f, 0.4f) * k, 0);
            ParticleType_Orientation(core, 0, 360, 0, 0, false);
            ParticleType_Alpha2(core, 0.8f, 0);
            ParticleType_Life(core, Life(pick(15, 17, 20), k), Life(pick(15, 17, 20), k));
            // Twenty burst particles in the given colour, then one core particle in colour 0.
            Particles_CreateColour(ps, burst, colour, 20, x, y);
            Particles_CreateColour(ps, core, 0, 1, x, y);
            break;
        }
        case 1:
        case 2: {  // ring, ellipse
            const bool ring = kind == 1;
            const int32_t t = s_types[(ring ? kRing : kEllipse) + sz];
            ParticleType_Shape(t, kShapeRing);
            // Ring and ellipse types are separate entries, so only ellipse types get the
            // half-height scale.
            if (!ring) ParticleType_Scale(t, 1.0f, 0.5f);
            // Size starts at 0 and grows by the increment each step.
            ParticleType_Size(t, 0, 0, (ring ? pick(0.15f, 0.25f, 0.4f) : pick(0.2f, 0.35f, 0.6f)) * k, 0);
            ParticleType_Alpha2(t, 1, 0);
            ParticleType_Life(t, Life(pick(10, 13, 18), k), Life(pick(12, 15, 20), k));
            Particles_CreateColour(ps, t, colour, 1, x, y);
            break;
        }
        case 3: {  // firework: only the middle type is used, for every size
            // The other two firework entries are made but never configured.
            const int32_t t = s_types[kFirework + 1];
            ParticleType_Shape(t, kShapeFlare);
            ParticleType_Size(t, 0.1f, 0.2f, 0, 0);
            ParticleType_Speed(t, 0.5f * k, pick(3, 6, 8) * k, 0, 0);
            ParticleType_Direction(t, 0, 360, 0, 0);
            ParticleType_Gravity(t, pick(0.1f, 0.15f, 0.17f) * k, 270);
            ParticleType_Alpha2(t, 1, 0.4f);
            ParticleType_Life(t, Life(pick(15, 20, 30), k), Life(pick(25, 30, 40), k));
            // 75, 150 or 250 particles all start at (x, y) and spread by speed and direction.
            Particles_CreateColour(ps, t, colour, int32_t(pick(75, 150, 250)), x, y);
            break;
        }
        case 4:
        case 5: {  // smoke, rising smoke
            const int32_t t = s_types[(kind == 4 ? kSmoke : kSmokeUp) + sz];
            ParticleType_Shape(t, kShapeExplosion);
            ParticleType_Size(t, pick(0.2f, 0.4f, 0.4f), pick(0.4f, 0.7f, 1.0f), -0.01f * k, 0);
            // Plain smoke gets no speed and stays where it is spread; rising smoke moves at
            // direction 90.
            if (kind == 5) {
                ParticleType_Speed(t, pick(3, 5, 6) * k, pick(4, 6, 7) * k, 0, 0);
                ParticleType_Direction(t, 90, 90, 0, 0);
            }
            ParticleType_Alpha2(t, 0.4f, 0);
            const int32_t life = Life(pick(25, 30, 50), k);
            ParticleType_Life(t, life, life);
            // 6, 11 or 16 particles spread within 5, 15 or 30 pixels of the position.
            Spread(ps, t, colour, int32_t(pick(6, 11, 16)), x, y, int32_t(pick(5, 15, 30)));
            break;
        }
        case 6:
        case 7:
        case 8: {  // star, spark, flare
            const int32_t base = kind == 6 ? kStar : kind == 7 ? kSpark : kFlare;
            const int32_t t = s_types[base + sz];
            ParticleType_Shape(t, kind == 6 ? kShapeStar : kind == 7 ? kShapeSpark : kShapeFlare);
            // The small one's range is reversed on purpose: every particle takes 0.4.
            ParticleType_Size(t, pick(0.4f, 0.75f, 1.2f), pick(0.3f, 0.75f, 1.2f), pick(-0.02f, -0.03f, -0.04f) * k, 0);
            ParticleType_Orientation(t, 0, 360, 0, 0, false);
            ParticleType_Alpha1(t, 1);
            const int32_t life = Life(pick(20, 25, 30), k);
            ParticleType_Life(t, life, life);
            Particles_CreateColour(ps, t, colour, 1, x, y);
            break;
        }
        case 9: {  // cloud
            const int32_t t = s_types[kCloud + sz];
            const float s = pick(2, 4, 8);
            ParticleType_Shape(t, kShapeExplosion);
            ParticleType_Scale(t, 1.0f, 0.5f);
            ParticleType_Size(t, s, s, 0, 0);
            // Alpha goes 0, then 0.3, then 0: the cloud fades in and out over its 100-step life.
            ParticleType_Alpha3(t, 0, 0.3f, 0);
            const int32_t life = Life(100, k);
            ParticleType_Life(t, life, life);
            Particles_CreateColour(ps, t, colour, 1, x, y);
            break;
        }
        // x and y are ignored; drops start just above the room.
        case 10: {  // rain over the whole room, whatever the position
            const int32_t t = s_types[kRain];
            ParticleType_Shape(t, kShapeLine);
            ParticleType_Size(t, 0.2f, 0.3f, 0, 0);
            ParticleType_Speed(t, 7 * k, 7 * k, 0, 0);
            ParticleType_Direction(t, 260, 260, 0, 0);
            ParticleType_Orientation(t, 0, 0, 0, 0, true);
            ParticleType_Alpha1(t, 0.4f);
            // Life scales with room height: a 480-pixel room at k = 1 gives 96 steps at 7 pixels a
            // step.
            const int32_t life = Life(0.2f * roomH, k);
            ParticleType_Life(t, life, life);
            const int32_t n = int32_t(pick(2, 5, 9));
            for (int32_t i = 0; i < n; ++i) {
                // x runs from 0 to 1.2 times the room width, and y from -30 to -10.
                const float px = float(Random_Real(1.0) * 1.2 * roomW);
                const float py = float(Random_Real(20.0) - 30.0);
                Particles_CreateColour(ps, t, colour, 1, px, py);
            }
            break;
        }
        case 11: {  // snow
            const int32_t t = s_types[kSnow];
            ParticleType_Shape(t, kShapeSnow);
            ParticleType_Size(t, 0.1f, 0.25f, 0, 0);
            ParticleType_Speed(t, 2.5f * k, 3 * k, 0, 0);
            // Direction is 240 to 300 with a wiggle of 20.
            ParticleType_Direction(t, 240, 300, 0, 20);
            ParticleType_Orientation(t, 0, 360, 0, 0, false);
            ParticleType_Alpha1(t, 0.6f);
            const int32_t life = Life(0.5f * roomH, k);
            ParticleType_Life(t, life, life);
            const int32_t n = int32_t(pick(1, 3, 7));
            for (int32_t i = 0; i < n; ++i) {
                // Shifted left by 60 compared with rain.
                const float px = float(Random_Real(1.0) * 1.2 * roomW - 60.0);
                const float py = float(Random_Real(20.0) - 30.0);
                Particles_CreateColour(ps, t, colour, 1, px, py);
            }
            break;
        }
        default: break;
    }
}

// Clears both effect systems; they stay alive for the next effect.
void ParticleEffect_Clear() {
    Particles_Clear(s_below);
    Particles_Clear(s_above);
}
