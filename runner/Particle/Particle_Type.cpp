/*
 * Keeps the particle types in a growable global slot table, along with the setters that fill them
 * and the rules that apply them to particles. Particle_Init draws a new particle's starting values
 * from its type's ranges. Particle_UpdateColour and Particle_UpdateAlpha run in the system's
 * motion pass each step and derive colour and alpha from age over lifetime. Particles find their
 * type by index on every use, so those of a destroyed type find nothing. The six colour integers
 * mean different things for each colourMode, and each colour setter writes the mode and values
 * together.
 */
#include "Particle/Particle_Type.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Code/Code_Convert.h"
#include "Function/Function_Colour.h"
#include "Platform/Random.h"

namespace {

SParticleType** s_types = nullptr;
int32_t s_typeSlots = 0;

void SetDefaults(SParticleType& t) {
    const bool additive = t.additive;
    // These are read before the memset wipes the record and are restored at the end.
    const int32_t keep3 = t.colour[3], keep4 = t.colour[4], keep5 = t.colour[5];
    std::memset(&t, 0, sizeof t);
    t.sprite = -1;
    t.animate = true;
    t.sizeMin = t.sizeMax = 1.0f;
    t.xscale = t.yscale = 1.0f;
    t.lifeMin = t.lifeMax = 100;
    t.gravityDirection = 270.0f;
    // Colour modes 0 to 2 default to these three entries.
    t.colour[0] = t.colour[1] = t.colour[2] = 0xFFFFFF;
    t.alpha1 = t.alpha2 = t.alpha3 = 1.0f;
    // Clearing keeps the blend flag and the last three colour parameters.
    t.additive = additive;
    t.colour[3] = keep3;
    t.colour[4] = keep4;
    t.colour[5] = keep5;
}

// min + random × (max − min) when the range is positive; otherwise min without a draw.
double InRange(double min, double max) {
    const double span = max - min;
    // An empty or reversed range gives min and uses no draw, e.g. 5..3 gives 5.
    if (span > 0.0) return min + Random_Real(1.0) * span;
    return min;
}

uint32_t BirthColour(const SParticleType& t) {
    switch (t.colourMode) {
        case 3: {
            const auto channel = [&](int i) {
                // Through float like every integer range; at most 2^32, so the
                // 64-bit conversion is exact.
                return uint32_t(int64_t(InRange(float(uint32_t(t.colour[i])), float(uint32_t(t.colour[i + 1]))))) & 0xFF;
            };
            // The pairs (0,1), (2,3) and (4,5) are the red, green and blue ranges, with red in the
            // low byte; e.g. red 100..200 with a draw of 0.5 gives 150.
            const uint32_t r = channel(0);
            const uint32_t g = channel(2);
            const uint32_t b = channel(4);
            return r | (g << 8) | (b << 16);
        }
        case 4: {
            const auto channel = [&](int i) {
                // Each value is truncated and clamped to 0..255 before Colour_FromHSV.
                double v = std::trunc(InRange(double(t.colour[i]), double(t.colour[i + 1])));
                return float(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
            };
            const float h = channel(0);
            const float s = channel(2);
            const float v = channel(4);
            return Colour_FromHSV(h, s, v);
        }
        // The mix is drawn once at birth; Particle_UpdateColour does not change mode 5 later.
        case 5: return Colour_Merge(uint32_t(t.colour[0]), uint32_t(t.colour[1]), float(Random_Real(1.0)));
        // Modes 0, 1 and 2 start on the first colour; modes 1 and 2 then change it with age.
        default: return uint32_t(t.colour[0]);
    }
}

}  // namespace

SParticleType* ParticleType_Get(int32_t ind) {
    if (ind < 0 || ind >= s_typeSlots) return nullptr;
    return s_types[ind];
}

int32_t ParticleType_Slots() { return s_typeSlots; }

int32_t ParticleType_Create() {
    int32_t slot = 0;
    while (slot < s_typeSlots && s_types[slot]) ++slot;
    if (slot == s_typeSlots) {
        auto** grown = static_cast<SParticleType**>(std::realloc(s_types, sizeof(SParticleType*) * size_t(s_typeSlots + 1)));
        if (!grown) throw std::bad_alloc();
        s_types = grown;
        s_types[s_typeSlots++] = nullptr;
    }
    auto* t = new SParticleType();
    SetDefaults(*t);
    s_types[slot] = t;
    return slot;
}

bool ParticleType_Exists(int32_t ind) { return ParticleType_Get(ind) != nullptr; }

void ParticleType_Clear(int32_t ind) {
    if (SParticleType* t = ParticleType_Get(ind)) SetDefaults(*t);
}

void ParticleType_Destroy(int32_t ind) {
    SParticleType* t = ParticleType_Get(ind);
    if (!t) return;
    // Particles of this type keep its index, so a later ParticleType_Create that reuses the slot
    // gives them the new type.
    delete t;
    s_types[ind] = nullptr;
}

void ParticleType_FreeAll() {
    for (int32_t i = 0; i < s_typeSlots; ++i) delete s_types[i];
    std::free(s_types);
    s_types = nullptr;
    s_typeSlots = 0;
}

// Counts live types; the system's life pass uses this count as its spawn-chain depth limit.
int32_t ParticleType_Count() {
    int32_t n = 0;
    for (int32_t i = 0; i < s_typeSlots; ++i) n += s_types[i] ? 1 : 0;
    return n;
}

// Declares t and leaves the setter when the index has no type.
#define WITH_TYPE(ind)                   \
    SParticleType* t = ParticleType_Get(ind); \
    if (!t) return

void ParticleType_Shape(int32_t ind, int32_t shape) {
    WITH_TYPE(ind);
    t->shape = shape;
    // Setting a shape clears any sprite.
    t->sprite = -1;
}

void ParticleType_Sprite(int32_t ind, int32_t sprite, bool animate, bool stretch, bool random) {
    WITH_TYPE(ind);
    t->sprite = sprite;
    t->animate = animate;
    t->stretch = stretch;
    t->randomStart = random;
}

void ParticleType_Size(int32_t ind, float min, float max, float increment, float wiggle) {
    WITH_TYPE(ind);
    t->sizeMin = min;
    t->sizeMax = max;
    t->sizeIncrement = increment;
    t->sizeWiggle = wiggle;
}

void ParticleType_Scale(int32_t ind, float xscale, float yscale) {
    WITH_TYPE(ind);
    t->xscale = xscale;
    t->yscale = yscale;
}

void ParticleType_Life(int32_t ind, int32_t min, int32_t max) {
    WITH_TYPE(ind);
    t->lifeMin = min;
    t->lifeMax = max;
}

void ParticleType_Step(int32_t ind, int32_t number, int32_t type) {
    WITH_TYPE(ind);
    t->stepNumber = number;
    t->stepType = type;
}

void ParticleType_Death(int32_t ind, int32_t number, int32_t type) {
    WITH_TYPE(ind);
    t->deathNumber = number;
    t->deathType = type;
}

void ParticleType_Speed(int32_t ind, float min, float max, float increment, float wiggle) {
    WITH_TYPE(ind);
    t->speedMin = min;
    t->speedMax = max;
    t->speedIncrement = increment;
    t->speedWiggle = wiggle;
}

void ParticleType_Direction(int32_t ind, float min, float max, float increment, float wiggle) {
    WITH_TYPE(ind);
    t->directionMin = min;
    t->directionMax = max;
    t->directionIncrement = increment;
    t->directionWiggle = wiggle;
}

void ParticleType_Gravity(int32_t ind, float amount, float direction) {
    WITH_TYPE(ind);
    t->gravityAmount = amount;
    t->gravityDirection = direction;
}

void ParticleType_Orientation(int32_t ind, float min, float max, float increment, float wiggle, bool relative) {
    WITH_TYPE(ind);
    t->orientationMin = min;
    t->orientationMax = max;
    t->orientationIncrement = increment;
    t->orientationWiggle = wiggle;
    t->orientationRelative = relative;
}

void ParticleType_Colour1(int32_t ind, int32_t colour) {
    WITH_TYPE(ind);
    t->colourMode = 0;
    t->colour[0] = colour;
}

void ParticleType_Colour2(int32_t ind, int32_t colour1, int32_t colour2) {
    WITH_TYPE(ind);
    t->colourMode = 1;
    t->colour[0] = colour1;
    t->colour[1] = colour2;
}

void ParticleType_Colour3(int32_t ind, int32_t colour1, int32_t colour2, int32_t colour3) {
    WITH_TYPE(ind);
    t->colourMode = 2;
    t->colour[0] = colour1;
    t->colour[1] = colour2;
    t->colour[2] = colour3;
}

void ParticleType_ColourRGB(int32_t ind, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin, int32_t bmax) {
    WITH_TYPE(ind);
    t->colourMode = 3;
    const int32_t values[6] = {rmin, rmax, gmin, gmax, bmin, bmax};
    // The six values are copied in min/max pairs for hue, saturation and value.
    std::memcpy(t->colour, values, sizeof values);
}

void ParticleType_ColourHSV(int32_t ind, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin, int32_t vmax) {
    WITH_TYPE(ind);
    t->colourMode = 4;
    const int32_t values[6] = {hmin, hmax, smin, smax, vmin, vmax};
    std::memcpy(t->colour, values, sizeof values);
}

void ParticleType_ColourMix(int32_t ind, int32_t colour1, int32_t colour2) {
    WITH_TYPE(ind);
    t->colourMode = 5;
    t->colour[0] = colour1;
    t->colour[1] = colour2;
}

void ParticleType_Alpha1(int32_t ind, float alpha) {
    WITH_TYPE(ind);
    // All three points are equal, so alpha stays constant over the life.
    t->alpha1 = t->alpha2 = t->alpha3 = alpha;
}

void ParticleType_Alpha2(int32_t ind, float alpha1, float alpha2) {
    WITH_TYPE(ind);
    t->alpha1 = alpha1;
    // The mid-life alpha is the average, e.g. 1 and 0 give 0.5.
    t->alpha2 = (alpha1 + alpha2) / 2.0f;
    t->alpha3 = alpha2;
}

void ParticleType_Alpha3(int32_t ind, float alpha1, float alpha2, float alpha3) {
    WITH_TYPE(ind);
    t->alpha1 = alpha1;
    t->alpha2 = alpha2;
    t->alpha3 = alpha3;
}

void ParticleType_Blend(int32_t ind, bool additive) {
    WITH_TYPE(ind);
    t->additive = additive;
}

#undef WITH_TYPE

void Particle_Init(int32_t ind, SParticle* p, float x, float y) {
    const SParticleType* t = ParticleType_Get(ind);
    if (!t || !p) return;
    p->alive = true;
    // Every later type lookup for this particle uses this index.
    p->type = ind;
    p->x = p->xprevious = x;
    p->y = p->yprevious = y;
    p->speed = float(InRange(t->speedMin, t->speedMax));
    p->direction = float(InRange(t->directionMin, t->directionMax));
    p->angle = float(InRange(t->orientationMin, t->orientationMax));
    p->age = 0;
    // A life of 2^31 - 1 becomes 2^31 as a float: saturate, never overflow.
    p->lifetime = Real_TruncToInt32(InRange(float(t->lifeMin), float(t->lifeMax)));
    p->colour = BirthColour(*t);
    p->alpha = t->alpha1;
    p->size = float(InRange(t->sizeMin, t->sizeMax));
    // With randomStart off, the start frame is 0.
    p->startImage = t->randomStart ? int32_t(Random_Int(10000)) : 0;
    // The seed shifts the wiggle phases in the motion pass.
    p->seed = int32_t(Random_Int(100000));
}

void Particle_UpdateColour(SParticle* p) {
    const SParticleType* t = ParticleType_Get(p->type);
    // A particle that has not aged yet, or has no lifetime, keeps its birth colour.
    if (!t || p->age < 1 || p->lifetime <= 0) return;  // the birth colour holds
    const float life = float(p->age) / float(p->lifetime);
    if (t->colourMode == 1) {
        // Mode 1 blends over the whole life: age 25 of 100 is a quarter of the way from the first
        // colour to the second.
        p->colour = Colour_Merge(uint32_t(t->colour[0]), uint32_t(t->colour[1]), std::fmin(life, 1.0f));
    } else if (t->colourMode == 2) {
        // Mode 2 blends first to second over the first half of the life, then second to third; age
        // 75 of 100 gives k = 1.5, halfway from the second colour to the third.
        const float k = std::fmin(2.0f * life, 2.0f);
        p->colour = k < 1.0f ? Colour_Merge(uint32_t(t->colour[0]), uint32_t(t->colour[1]), k)
                             : Colour_Merge(uint32_t(t->colour[1]), uint32_t(t->colour[2]), k - 1.0f);
    }
}

void Particle_UpdateAlpha(SParticle* p, const SParticleType& t) {
    // Alpha passes through alpha1 at birth, alpha2 at mid-life and alpha3 at the end; age 25 of
    // 100 gives k = 0.5, halfway from alpha1 to alpha2. A lifetime under 1 gives alpha2.
    const float k = p->lifetime < 1 ? 1.0f : 2.0f * float(p->age) / float(p->lifetime);
    p->alpha = k < 1.0f ? t.alpha1 * (1.0f - k) + t.alpha2 * k : t.alpha2 * (2.0f - k) + t.alpha3 * (k - 1.0f);
}
