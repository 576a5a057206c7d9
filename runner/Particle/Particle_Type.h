// Particle types: one global slot table of looks and behaviours shared by every
// particle system (the effects keep their own types in it too), the particle
// record, and how a particle is set up from its type and changes colour and
// alpha over its life. Indices are slot numbers; a bad index is a silent no-op.
#pragma once
#include <cstdint>

struct SParticleType {
    int32_t sprite;
    bool animate, stretch, randomStart;
    int32_t shape;
    float sizeMin, sizeMax, sizeIncrement, sizeWiggle;
    float xscale, yscale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncrement, speedWiggle;
    float directionMin, directionMax, directionIncrement, directionWiggle;
    float gravityAmount, gravityDirection;
    float orientationMin, orientationMax, orientationIncrement, orientationWiggle;
    bool orientationRelative;
    int32_t colourMode;   // 0 one colour .. 5 mix
    int32_t colour[6];    // meaning depends on the mode
    float alpha1, alpha2, alpha3;
    bool additive;
};

struct SParticle {
    bool alive;
    int32_t type;
    int32_t age;
    int32_t lifetime;
    float x, y;  // relative to the system's position
    float xprevious, yprevious;
    float speed;      // pixels per step
    float direction;  // degrees
    float angle;      // drawn orientation, degrees
    uint32_t colour;  // 0xBBGGRR
    float alpha;
    float size;
    int32_t startImage;
    int32_t seed;  // 0-99999, phase of the wiggles
};

int32_t ParticleType_Create();
bool ParticleType_Exists(int32_t ind);
void ParticleType_Clear(int32_t ind);
void ParticleType_Destroy(int32_t ind);
void ParticleType_Shape(int32_t ind, int32_t shape);
void ParticleType_Sprite(int32_t ind, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_Size(int32_t ind, float min, float max, float increment, float wiggle);
void ParticleType_Scale(int32_t ind, float xscale, float yscale);
void ParticleType_Life(int32_t ind, int32_t min, int32_t max);
void ParticleType_Step(int32_t ind, int32_t number, int32_t type);
void ParticleType_Death(int32_t ind, int32_t number, int32_t type);
void ParticleType_Speed(int32_t ind, float min, float max, float increment, float wiggle);
void ParticleType_Direction(int32_t ind, float min, float max, float increment, float wiggle);
void ParticleType_Gravity(int32_t ind, float amount, float direction);
void ParticleType_Orientation(int32_t ind, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_Colour1(int32_t ind, int32_t colour);
void ParticleType_Colour2(int32_t ind, int32_t colour1, int32_t colour2);
void ParticleType_Colour3(int32_t ind, int32_t colour1, int32_t colour2, int32_t colour3);
void ParticleType_ColourRGB(int32_t ind, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin, int32_t bmax);
void ParticleType_ColourHSV(int32_t ind, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin, int32_t vmax);
void ParticleType_ColourMix(int32_t ind, int32_t colour1, int32_t colour2);
void ParticleType_Alpha1(int32_t ind, float alpha);
void ParticleType_Alpha2(int32_t ind, float alpha1, float alpha2);
void ParticleType_Alpha3(int32_t ind, float alpha1, float alpha2, float alpha3);
void ParticleType_Blend(int32_t ind, bool additive);
int32_t ParticleType_Count();
// Number of slots the table holds (empty ones included).
int32_t ParticleType_Slots();
// The type in the slot, null for a bad index or an empty slot.
SParticleType* ParticleType_Get(int32_t ind);
// Frees every type and the table.
void ParticleType_FreeAll();

// Fills p from type ind at (x, y); the order of the random draws is fixed.
// Nothing for a bad type.
void Particle_Init(int32_t ind, SParticle* p, float x, float y);
// Recomputes p's colour from its age.
void Particle_UpdateColour(SParticle* p);
// Recomputes p's alpha from its age.
void Particle_UpdateAlpha(SParticle* p, const SParticleType& type);
