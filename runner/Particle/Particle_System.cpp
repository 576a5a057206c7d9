/*
 * Keeps every particle system in a growable global slot table and runs each system's step. A step
 * has three passes over the particle list. LifePass ages particles and appends those spawned at
 * death or per step, Compact moves dead records behind the live ones, and MotionAndAppearancePass
 * moves and recolours the rest; each streaming emitter then bursts new particles. Records past
 * count are spares that Append zero-fills for reuse. Emitter records also stay allocated after a
 * destroy, with exists marking the live ones and s_liveEmitters counting them across all systems.
 */
#include "Particle/Particle_System.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Code/Code_Error.h"
#include "Debug/Profiler.h"
#include "Particle/Particle_Layer.h"
#include "Particle/Particle_Type.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Room/Room_Layers.h"
#include "Run/Run_Frame.h"

namespace {

SParticleSystem** s_systems = nullptr;
int32_t s_systemSlots = 0;
// Raised on emitter create and lowered when a live emitter is destroyed or freed, so
// ParticleEmitter_Count needs no walk.
int32_t s_liveEmitters = 0;

// Spawn-chain depth of each particle during one life pass (index = list
// entry). A particle created by a spawn of this pass is one deeper than its
// parent; beyond the number of particle types a chain can only be a cycle (A spawns
// B spawns A ...), so such a particle stops spawning and the pass ends.
std::vector<int32_t> s_spawnDepth;
// Set only while LifePass runs, so Append records spawn depths only for particles spawned there.
bool s_inLifePass = false;
// The depth of the particle LifePass is handling; Append gives its children this value plus one.
int32_t s_spawnParentDepth = 0;

// Degrees to radians, because std::cos and std::sin take radians.
constexpr float kDegToRad = 0.017453294f;

void SetDefaults(SParticleSystem& s) {
    s.capacity = 0;
    s.particles = nullptr;
    s.count = 0;
    s.emitterSlots = 0;
    s.emitters = nullptr;
    s.oldToNew = true;
    s.depth = 0.0f;
    s.x = s.y = 0.0f;
    s.automaticUpdate = true;
    s.automaticDraw = true;
    s.elementID = -1;
    s.destroyAtRoomEnd = false;
}

void FreeParticles(SParticleSystem& s) {
    // Deletes every record up to capacity, spares included, not only the live ones.
    for (int32_t i = 0; i < s.capacity; ++i) delete s.particles[i];
    MemoryManager::Free(s.particles);
    s.particles = nullptr;
    s.capacity = 0;
    s.count = 0;
}

void FreeEmitters(SParticleSystem& s) {
    for (int32_t i = 0; i < s.emitterSlots; ++i) {
        // Only emitters still marked as existing were counted, so only those are taken off the
        // count.
        if (s.emitters[i] && s.emitters[i]->exists) --s_liveEmitters;
        delete s.emitters[i];
    }
    std::free(s.emitters);
    s.emitters = nullptr;
    s.emitterSlots = 0;
}

// Grows the list to hold `wanted` entries (new entries null). False, after
// the allocator's failure report, when that many cannot be held.
bool Reserve(SParticleSystem& s, int64_t wanted) {
    if (wanted <= s.capacity) return true;
    // The size is worked out in 64 bits, so a wanted count near INT32_MAX cannot overflow before
    // the check.
    const uint64_t bytes = uint64_t(wanted) * sizeof(SParticle*);
    if (wanted > INT32_MAX) {
        MemoryManager::ReportFailure(size_t(bytes));
        return false;
    }
    void* block = s.particles;
    void* grown = MemoryManager::ReAlloc(block, size_t(bytes), __FILE__, __LINE__);
    if (!grown) return false;
    s.particles = static_cast<SParticle**>(grown);
    // New entries start null, which tells Append to allocate a record there.
    for (int32_t i = s.capacity; i < int32_t(wanted); ++i) s.particles[i] = nullptr;
    s.capacity = int32_t(wanted);
    return true;
}

// The record for the next particle, zero-filled, appended at entry count.
SParticle* Append(SParticleSystem& s) {
    // The list grows 100 entries past the count, e.g. a full list of 100 grows to 200.
    if (s.count >= s.capacity && !Reserve(s, int64_t(s.count) + 100)) return nullptr;
    SParticle*& slot = s.particles[s.count];
    // A spare left behind by Compact is reused, and the memset wipes its old state.
    if (!slot) slot = new SParticle();
    std::memset(slot, 0, sizeof *slot);
    if (s_inLifePass) {
        // Spawns can push the list past the depth table sized at the start of the pass, so the
        // table grows to the new capacity.
        if (size_t(s.count) >= s_spawnDepth.size()) s_spawnDepth.resize(size_t(s.capacity));
        s_spawnDepth[size_t(s.count)] = s_spawnParentDepth + 1;
    }
    ++s.count;
    return slot;
}

void CreateIn(SParticleSystem& s, int32_t type, int32_t number, float x, float y, bool recolour, uint32_t colour) {
    for (int32_t n = 0; n < number; ++n) {
        SParticle* p = Append(s);
        if (!p) return;
        Particle_Init(type, p, x, y);
        // This replaces the birth colour; for colour modes 1 and 2 the update pass recomputes it
        // from the first aged step on.
        if (recolour) p->colour = colour;
    }
}

// Particles_Create's checks and messages.
bool CheckCreate(int32_t ps, int32_t type) {
    if (!ParticleSystem_Get(ps)) {
        g_pDebugConsole->Output("part_particles_create :: particle system does not exist!\n");
        return false;
    }
    if (!ParticleType_Exists(type)) {
        g_pDebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return false;
    }
    return true;
}

// With mustExist false, a destroyed emitter's record is still returned, which streams rely on.
SParticleEmitter* GetEmitter(int32_t ps, int32_t em, bool mustExist = true) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s || em < 0 || em >= s->emitterSlots) return nullptr;
    SParticleEmitter* e = s->emitters[em];
    if (!e || (mustExist && !e->exists)) return nullptr;
    return e;
}

// True with chance 1 in -n (n < 0) by truncating a real draw.
bool Chance(int32_t n) { return int64_t(Random_Real(1.0) * -double(n)) == 0; }

// Turns 0..4 into a triangle rising 0 to 2 and falling back, e.g. 2.5 becomes 1.5.
float Fold(float t) { return t > 2.0f ? 4.0f - t : t; }

void LifePass(int32_t ps, SParticleSystem& s) {
    if (s_spawnDepth.size() < size_t(s.capacity)) s_spawnDepth.resize(size_t(s.capacity));
    // Particles present when the pass starts are depth 0, and only particles spawned in this pass
    // go deeper.
    std::fill(s_spawnDepth.begin(), s_spawnDepth.begin() + s.count, 0);
    s_inLifePass = true;
    const int32_t maxDepth = ParticleType_Count();
    // s.count is read on each turn, so particles spawned in this pass are also walked, aged and
    // allowed to spawn, until the depth limit stops the chain.
    for (int32_t i = 0; i < s.count; ++i) {
        SParticle* p = s.particles[i];
        ++p->age;
        const SParticleType* t = ParticleType_Get(p->type);
        s_spawnParentDepth = s_spawnDepth[size_t(i)];
        // A particle whose type is gone still ages and dies but spawns nothing. With 3 types, a
        // chain A, B, A... stops once a child's depth passes 3.
        const bool maySpawn = t && s_spawnParentDepth <= maxDepth;
        const float px = p->x, py = p->y;
        // For example, a lifetime of 30 means the 30th pass marks the particle dead.
        if (p->age >= p->lifetime) {
            p->alive = false;
            if (maySpawn && t->deathNumber != 0) {
                const int32_t type = t->deathType;
                if (t->deathNumber > 0) {
                    if (CheckCreate(ps, type)) CreateIn(s, type, t->deathNumber, px, py, false, 0);
                } else if (Chance(t->deathNumber)) {
                    if (CheckCreate(ps, type)) CreateIn(s, type, 1, px, py, false, 0);
                }
            }
        }
        p = s.particles[i];  // the list may have moved
        // A particle that died in this pass does not step-spawn. Both kinds of spawn start at its
        // position from before this step's motion.
        if (maySpawn && p->alive && t->stepNumber != 0) {
            const int32_t number = t->stepNumber > 0 ? t->stepNumber : (Chance(t->stepNumber) ? 1 : 0);
            // A type that steps its own type is reported as an error and spawns nothing.
            if (t->stepType == p->type) {
                Code_Error_Report("Error: a particle cannot spawn another of the same type", false);
            } else if (number > 0 && CheckCreate(ps, t->stepType)) {
                CreateIn(s, t->stepType, number, px, py, false, 0);
            }
        }
    }
    s_inLifePass = false;
}

// Live particles keep their order, so the list stays oldest first; dead records are swapped behind
// count for reuse, not deleted.
void Compact(SParticleSystem& s) {
    int32_t kept = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        if (!s.particles[i]->alive) continue;
        if (kept != i) std::swap(s.particles[kept], s.particles[i]);  // records stay in the list
        ++kept;
    }
    s.count = kept;
}

void MotionAndAppearancePass(SParticleSystem& s) {
    // The gravity's direction is the type's: its cosine and sine are worked
    // out once per run of particles of one type.
    const SParticleType* lastType = nullptr;
    int32_t lastIndex = -1;
    float gravityCos = 0.0f, gravitySin = 0.0f;
    for (int32_t i = 0; i < s.count; ++i) {
        SParticle* p = s.particles[i];
        // Neighbouring particles of one type reuse the last lookup.
        const SParticleType* t = p->type == lastIndex ? lastType : ParticleType_Get(p->type);
        // Particles whose type was destroyed are left unmoved and unchanged.
        if (!t) continue;
        if (t != lastType) {
            lastType = t;
            lastIndex = p->type;
            const float gd = t->gravityDirection * kDegToRad;
            gravityCos = std::cos(gd);
            gravitySin = std::sin(gd);
        }
        p->xprevious = p->x;
        p->yprevious = p->y;
        p->speed = std::fmax(p->speed + t->speedIncrement, 0.0f);
        p->direction += t->directionIncrement;
        p->angle += t->orientationIncrement;
        // Gravity is added to the motion as a vector, and the sum is turned back into a direction
        // and a speed; y is negated for screen coordinates. Example: speed 2 at 90 degrees with
        // gravity 1 at 0 gives hx about 1 and vy -2; atan2 gives about -63.4 degrees, so the
        // direction becomes 63.4 and the speed sqrt(5), about 2.24.
        if (t->gravityAmount != 0.0f) {
            const float d = p->direction * kDegToRad;
            const float hx = p->speed * std::cos(d) + t->gravityAmount * gravityCos;
            const float vy = -(p->speed * std::sin(d) + t->gravityAmount * gravitySin);
            float dir;
            if (hx == 0.0f) {
                // A vy at or below 0 points up on screen (90); above 0 it points down (270).
                dir = vy <= 0.0f ? 90.0f : 270.0f;
            } else {
                const float a = std::atan2(vy, hx) * 57.2957764f;
                dir = (a > 0.0f ? 360.0f : 0.0f) - a;
            }
            // Wraps the angle into 0..360, e.g. 370 becomes 10.
            dir -= std::floor(dir * 0.0027777778f) * 360.0f;
            p->direction = dir;
            p->speed = std::sqrt(hx * hx + vy * vy);
        }
        // Wiggle changes only this step's movement; the stored direction and speed are untouched.
        float moveDir = p->direction, moveSpeed = p->speed;
        if (t->directionWiggle != 0.0f || t->speedWiggle != 0.0f) {
            const int64_t age = p->age, seed = p->seed;
            // The seed shifts each particle's phase; one wave repeats every 24 steps, the other
            // every 20. At age 10 with seed 1, 13/6 is about 2.17, which folds to 1.83, so the
            // direction moves by 0.83 times directionWiggle.
            const float t1 = Fold(float((age + 3 * seed) % 24) / 6.0f);
            const float t2 = Fold(float((age + 4 * seed) % 20) * 0.2f);
            moveDir += t->directionWiggle * (t1 - 1.0f);
            moveSpeed += t->speedWiggle * (t2 - 1.0f);
        }
        const float md = moveDir * kDegToRad;
        p->x += std::cos(md) * moveSpeed;
        // Subtracting on y makes 90 degrees point up on screen.
        p->y -= std::sin(md) * moveSpeed;
        // Appearance. Each particle's motion and appearance are independent of
        // the others', so one walk over the list does both.
        p->size = std::fmax(p->size + t->sizeIncrement, 0.0f);
        Particle_UpdateColour(p);
        Particle_UpdateAlpha(p, *t);
    }
}

}  // namespace

SParticleSystem* ParticleSystem_Get(int32_t ps) {
    if (ps < 0 || ps >= s_systemSlots) return nullptr;
    return s_systems[ps];
}

int32_t ParticleSystem_Slots() { return s_systemSlots; }

int32_t ParticleSystem_Create(int32_t layer, bool persistent) {
    int32_t slot = 0;
    while (slot < s_systemSlots && s_systems[slot]) ++slot;
    if (slot == s_systemSlots) {
        auto** grown = static_cast<SParticleSystem**>(std::realloc(s_systems, sizeof(SParticleSystem*) * size_t(s_systemSlots + 1)));
        if (!grown) throw std::bad_alloc();
        s_systems = grown;
        s_systems[s_systemSlots++] = nullptr;
    }
    auto* s = new SParticleSystem();
    SetDefaults(*s);
    s_systems[slot] = s;
    // Placement runs after the slot is filled because it looks the system up by index. If it
    // fails, the slot is emptied again.
    if (g_LayerModel && !ParticleLayer_PlaceNew(slot, layer, persistent)) {
        delete s;
        s_systems[slot] = nullptr;
        return -1;
    }
    return slot;
}

bool ParticleSystem_Exists(int32_t ps) { return ParticleSystem_Get(ps) != nullptr; }

void ParticleSystem_Clear(int32_t ps) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return;
    FreeParticles(*s);
    FreeEmitters(*s);
    // Unlike Free, this keeps the slot and record and resets it to defaults, including elementID
    // -1 and destroyAtRoomEnd false.
    if (g_LayerModel) ParticleLayer_RemoveElement(ps);
    SetDefaults(*s);
}

void ParticleSystem_Free(int32_t ps) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return;
    FreeParticles(*s);
    FreeEmitters(*s);
    delete s;
    // The layer is not touched here; Destroy calls Clear first to remove the element.
    s_systems[ps] = nullptr;
}

void ParticleSystem_Destroy(int32_t ps) {
    if (!ParticleSystem_Get(ps)) return;
    ParticleSystem_Clear(ps);
    ParticleSystem_Free(ps);
}

void ParticleSystem_DestroyAll() {
    // Game start and end: the rooms and their layers are being dropped too.
    for (int32_t i = 0; i < s_systemSlots; ++i) ParticleSystem_Free(i);
    std::free(s_systems);
    s_systems = nullptr;
    s_systemSlots = 0;
    s_liveEmitters = 0;
    // Swapping with an empty vector releases the depth table's memory.
    std::vector<int32_t>().swap(s_spawnDepth);
}

void ParticleSystem_DrawOrder(int32_t ps, bool oldToNew) {
    if (SParticleSystem* s = ParticleSystem_Get(ps)) s->oldToNew = oldToNew;
}

void ParticleSystem_Position(int32_t ps, float x, float y) {
    if (SParticleSystem* s = ParticleSystem_Get(ps)) {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_AutomaticUpdate(int32_t ps, bool on) {
    if (SParticleSystem* s = ParticleSystem_Get(ps)) s->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int32_t ps, bool on) {
    if (SParticleSystem* s = ParticleSystem_Get(ps)) s->automaticDraw = on;
}

void ParticleSystem_Depth(int32_t ps, float depth) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return;
    s->depth = depth;
    // The index is passed to Run_AddParticleDepthChange instead of re-placing the system here.
    if (g_LayerModel) Run_AddParticleDepthChange(ps);
}

void ParticleSystem_Update(int32_t ps) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return;
    // The order matters. Compact runs before motion so that only live particles move. Emitters
    // burst last, so their new particles do not move until the next step.
    LifePass(ps, *s);
    Compact(*s);
    MotionAndAppearancePass(*s);
    for (int32_t e = 0; e < s->emitterSlots; ++e) {
        const SParticleEmitter* em = s->emitters[e];
        if (em && em->exists && em->number != 0) ParticleEmitter_Burst(ps, e, em->type, em->number);
    }
}

void ParticleSystem_UpdateAll() {
    const SProfileSection section(PROFILE_RUNNER, ePS_ParticleSystem_UpdateAll);
    for (int32_t i = 0; i < s_systemSlots; ++i) {
        if (s_systems[i] && s_systems[i]->automaticUpdate) ParticleSystem_Update(i);
    }
}

int32_t ParticleSystem_Count() {
    int32_t n = 0;
    for (int32_t i = 0; i < s_systemSlots; ++i) n += s_systems[i] ? 1 : 0;
    return n;
}

void Particles_Create(int32_t ps, int32_t type, int32_t number, float x, float y) {
    // A number below 1 does nothing, with no console message.
    if (!CheckCreate(ps, type) || number < 1) return;
    CreateIn(*ParticleSystem_Get(ps), type, number, x, y, false, 0);
}

void Particles_CreateColour(int32_t ps, int32_t type, uint32_t colour, int32_t number, float x, float y) {
    if (!CheckCreate(ps, type) || number < 1) return;
    CreateIn(*ParticleSystem_Get(ps), type, number, x, y, true, colour);
}

void Particles_Clear(int32_t ps) {
    // Frees all particle records as well as emptying the list; emitters are kept.
    if (SParticleSystem* s = ParticleSystem_Get(ps)) FreeParticles(*s);
}

int32_t Particles_Count(int32_t ps) {
    const SParticleSystem* s = ParticleSystem_Get(ps);
    return s ? s->count : 0;
}

int32_t ParticleEmitter_Create(int32_t ps) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return -1;
    int32_t slot = 0;
    while (slot < s->emitterSlots && s->emitters[slot] && s->emitters[slot]->exists) ++slot;
    if (slot == s->emitterSlots) {
        auto** grown = static_cast<SParticleEmitter**>(std::realloc(s->emitters, sizeof(SParticleEmitter*) * size_t(s->emitterSlots + 1)));
        if (!grown) throw std::bad_alloc();
        s->emitters = grown;
        s->emitters[s->emitterSlots++] = nullptr;
    }
    delete s->emitters[slot];
    s->emitters[slot] = new SParticleEmitter();
    s->emitters[slot]->exists = true;
    ++s_liveEmitters;
    return slot;
}

bool ParticleEmitter_Exists(int32_t ps, int32_t em) { return GetEmitter(ps, em) != nullptr; }

void ParticleEmitter_Clear(int32_t ps, int32_t em) {
    if (SParticleEmitter* e = GetEmitter(ps, em)) {
        *e = SParticleEmitter();
        e->exists = true;
    }
}

void ParticleEmitter_Destroy(int32_t ps, int32_t em) {
    if (SParticleEmitter* e = GetEmitter(ps, em)) {
        // The record is kept with exists false, so Create can reuse the slot and Stream can still
        // write to it.
        e->exists = false;
        --s_liveEmitters;
    }
}

void ParticleEmitter_DestroyAll(int32_t ps) {
    if (SParticleSystem* s = ParticleSystem_Get(ps)) FreeEmitters(*s);
}

void ParticleEmitter_Region(int32_t ps, int32_t em, float xmin, float xmax, float ymin, float ymax, int32_t shape, int32_t distribution) {
    SParticleEmitter* e = GetEmitter(ps, em);
    if (!e) return;
    e->xmin = xmin;
    e->xmax = xmax;
    e->ymin = ymin;
    e->ymax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

float ParticleEmitter_Distribution(int32_t kind) {
    // Any kind other than 1 or 2, 0 included, gives a plain uniform draw.
    if (kind != 1 && kind != 2) return float(Random_Real(1.0));
    float x;
    for (;;) {
        // x is drawn uniformly over -3..3 and kept with probability exp(-x²/2), which gives a bell
        // curve cut off at ±3.
        x = float(Random_Real(1.0) * 6.0 - 3.0);
        const float p = std::exp(-0.5f * x * x);
        if (Random_Real(1.0) < p) break;
    }
    // Kind 1 centres on 0.5: x = 0.6 gives 0.6. Kind 2 piles values at both ends: x = 0.6 gives
    // 0.1 and x = -0.6 gives 0.9.
    if (kind == 1) return x / 6.0f + 0.5f;
    return x < 0.0f ? (x + 6.0f) / 6.0f : x / 6.0f;
}

void ParticleEmitter_Burst(int32_t ps, int32_t em, int32_t type, int32_t number) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    const SParticleEmitter* e = GetEmitter(ps, em);
    if (!s || !e) return;
    int64_t n = number;
    if (n < 0) {
        // With a negative number, one particle is made only when Random_Int(number) answers 0.
        if (Random_Int(number) != 0) return;
        n = 1;
    }
    if (n == 0) return;
    // Room for all n is reserved once, so the loop below does not regrow the list.
    if (int64_t(s->capacity) <= int64_t(s->count) + n && !Reserve(*s, int64_t(s->count) + n)) return;
    const SParticleEmitter region = *e;  // a copy: the emitter list is not touched while placing
    for (int64_t k = 0; k < n; ++k) {
        float u, v;
        for (;;) {
            u = ParticleEmitter_Distribution(region.distribution);
            v = ParticleEmitter_Distribution(region.distribution);
            // For distribution 2, one coordinate, picked at random, is replaced by a uniform draw.
            if (region.distribution == 2) {
                if (region.shape == 3) break;  // the line is placed from u alone
                const double r = Random_Real(1.0);
                const double w = Random_Real(1.0);
                if (r < 0.5) u = float(w);
                else v = float(w);
            }
            // Ellipse and diamond reject points outside the shape fitted in the unit square and
            // draw again.
            if (region.shape == 1 && (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) > 0.25f) continue;
            if (region.shape == 2 && std::fabs(u - 0.5f) + std::fabs(v - 0.5f) > 0.5f) continue;
            break;
        }
        const float x = region.xmin + (region.xmax - region.xmin) * u;
        // The line uses u on both axes, so points run from (xmin, ymin) to (xmax, ymax); u = 0.25
        // over x 0..100 and y 0..40 gives (25, 10).
        const float y = region.ymin + (region.ymax - region.ymin) * (region.shape == 3 ? u : v);
        // Each particle goes through Particles_Create, so the system and type checks run for every
        // particle.
        Particles_Create(ps, type, 1, x, y);
    }
}

void ParticleEmitter_Stream(int32_t ps, int32_t em, int32_t type, int32_t number) {
    SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) {
        g_pDebugConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    SParticleEmitter* e = GetEmitter(ps, em, false);
    if (!e) {
        g_pDebugConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    // Only stored here; ParticleSystem_Update bursts it each step.
    e->type = type;
    e->number = number;
}

int32_t ParticleEmitter_Count() { return s_liveEmitters; }
