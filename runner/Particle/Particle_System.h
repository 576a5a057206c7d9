// Particle systems: one global slot table of systems, each owning its live
// particles (records kept from step to step) and its emitters, and the update
// step the frame's particle phase runs. Bad indices are silent no-ops that
// answer -1, false or 0, but for the debug-console lines of particle creation
// and streams.
#pragma once
#include <cstdint>

struct SParticle;

struct SParticleEmitter {
    bool exists;
    int32_t number;  // per step; negative n: one particle with chance 1 in -n
    float xmin, xmax, ymin, ymax;
    int32_t distribution;  // 0 linear, 1 gaussian, 2 inverse gaussian
    int32_t shape;         // 0 rectangle, 1 ellipse, 2 diamond, 3 line
    int32_t type;
};

struct SParticleSystem {
    int32_t capacity;
    SParticle** particles;  // oldest first; entries past count keep spare records
    int32_t count;
    int32_t emitterSlots;
    SParticleEmitter** emitters;
    bool oldToNew;
    float depth;
    float x, y;
    bool automaticUpdate;
    bool automaticDraw;
    int32_t elementID;  // its layer element, -1 none
    bool destroyAtRoomEnd;
};

// layer: a layer id or -1 (any room without layers ignores it). -1 when the
// layer cannot take the system.
int32_t ParticleSystem_Create(int32_t layer, bool persistent);
bool ParticleSystem_Exists(int32_t ps);
void ParticleSystem_Clear(int32_t ps);
void ParticleSystem_Destroy(int32_t ps);
void ParticleSystem_DestroyAll();
void ParticleSystem_DrawOrder(int32_t ps, bool oldToNew);
void ParticleSystem_Position(int32_t ps, float x, float y);
void ParticleSystem_AutomaticUpdate(int32_t ps, bool on);
void ParticleSystem_AutomaticDraw(int32_t ps, bool on);
// Stores the depth; on rooms with layers the system is re-placed after the phase.
void ParticleSystem_Depth(int32_t ps, float depth);
void ParticleSystem_Update(int32_t ps);
void ParticleSystem_UpdateAll();
int32_t ParticleSystem_Count();
int32_t ParticleSystem_Slots();
SParticleSystem* ParticleSystem_Get(int32_t ps);
// Empties the slot without touching any layer (the record is freed).
void ParticleSystem_Free(int32_t ps);

void Particles_Create(int32_t ps, int32_t type, int32_t number, float x, float y);
void Particles_CreateColour(int32_t ps, int32_t type, uint32_t colour, int32_t number, float x, float y);
void Particles_Clear(int32_t ps);
int32_t Particles_Count(int32_t ps);

int32_t ParticleEmitter_Create(int32_t ps);
bool ParticleEmitter_Exists(int32_t ps, int32_t em);
void ParticleEmitter_Clear(int32_t ps, int32_t em);
void ParticleEmitter_Destroy(int32_t ps, int32_t em);
void ParticleEmitter_DestroyAll(int32_t ps);
void ParticleEmitter_Region(int32_t ps, int32_t em, float xmin, float xmax, float ymin, float ymax, int32_t shape, int32_t distribution);
void ParticleEmitter_Burst(int32_t ps, int32_t em, int32_t type, int32_t number);
void ParticleEmitter_Stream(int32_t ps, int32_t em, int32_t type, int32_t number);
// A value over 0..1 of the distribution kind.
float ParticleEmitter_Distribution(int32_t kind);
// Live emitters of all systems together.
int32_t ParticleEmitter_Count();
