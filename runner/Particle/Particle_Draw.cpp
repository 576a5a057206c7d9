/*
 * Draws particle systems one particle at a time, picking for each particle a sprite, an embedded
 * shape entry or a built-in shape texture from its type. The blend mode is switched between normal
 * and additive only as the types ask, and is set back to normal at the end of every pass. The
 * depth queries and DrawAtDepth scan every system slot but only count systems whose automatic draw
 * is on. Shape lookups keep two per-shape tables: embedded entries found by name, and texture ids
 * made from the runner's built-in images. Init and Shutdown tear down the types, the effect cache
 * and the systems.
 */
#include "Particle/Particle_Draw.h"

#include <cmath>
#include <cstring>

#include "Devize/Devize_Splash.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TextureGroups.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Layer.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Index i is shape constant i, and its built-in texture is image i + 1 in
// ParticleShapes_CreateTextures, so the order here must match the shape numbering everywhere.
constexpr const char* kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel", "pt_shape_disk",   "pt_shape_square",    "pt_shape_line",  "pt_shape_star",  "pt_shape_circle", "pt_shape_ring",
    "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark", "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"};

// An empty TPE means no embedded image was found; the entries are tested through their bool
// conversion.
TPE s_embedded[kParticleShapeCount];
// -1 until ParticleShapes_CreateTextures runs; Particles_Shutdown frees them and puts -1 back.
int s_shapeTextures[kParticleShapeCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Returned by the depth queries when no automatically drawn system qualifies, so callers can use
// it as a stop value.
constexpr float kNoDepth = -1000000000.0f;

// The layout must total 24 bytes, the stride handed to GR_Batch_AllocVerts.
struct SVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SVertex) == 24);

// Folds 0..4 into a triangle wave 0..2..0. The callers pass (n % 16) * 0.25, which is 0 to 3.75,
// and subtract 1, giving a wiggle in -1..1; for example n = 12 gives t = 3, folded to 1, wiggle 0.
float Fold(float t) { return t > 2.0f ? 4.0f - t : t; }

// The graphics state's blend mode as far as particles care: normal, additive
// or another mode (which particles leave alone until the end of the system).
enum { kBlendOther = -1, kBlendNormal = 0, kBlendAdditive = 1 };
// Only these two source and destination pairs are recognised; any other pair counts as
// kBlendOther, which DrawParticle never switches away from.
int CurrentBlend() {
    const int32_t src = g_GPUState.GetRenderState(RS_SRCBLEND), dest = g_GPUState.GetRenderState(RS_DESTBLEND);
    if (src == 5 && dest == 6) return kBlendNormal;
    if (src == 5 && dest == 2) return kBlendAdditive;
    return kBlendOther;
}

// Fallback for shapes without an embedded entry: a 64 by 64 quad centred on the particle and
// scaled by xs and ys. It is written as two triangles of six vertices and rotated about its centre
// by angle degrees.
void DrawShapeQuad(int texture, uint32_t colour, float alpha, float x, float y, float xs, float ys, float angle) {
    auto* v = static_cast<SVertex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, GR_Texture_GetGLObject(texture), 24, 6));
    // The centre is truncated toward zero, so quads snap to whole pixels.
    const float x0 = std::trunc(x), y0 = std::trunc(y);
    const float l = -32.0f * xs, r = 32.0f * xs, t = -32.0f * ys, b = 32.0f * ys;
    float a = alpha * 255.0f;
    // The last test catches NaN, which fails both comparisons before it; NaN alpha draws fully
    // transparent.
    const uint32_t alphaByte = a > 255.0f ? 255u : a < 0.0f ? 0u : !(a == a) ? 0u : uint32_t(a);
    // Only the low 24 bits of the colour are kept; the clamped alpha goes in the top byte.
    const uint32_t word = (alphaByte << 24) | (colour & 0xFFFFFF);
    // The vertices form two triangles: top-left, top-right, bottom-right, then bottom-right,
    // bottom-left, top-left. The u and v coordinates follow the same corners.
    const float dx[6] = {l, r, r, r, l, l}, dy[6] = {t, t, b, b, b, t};
    const float us[6] = {0, 1, 1, 1, 0, 0}, vs[6] = {0, 0, 1, 1, 1, 0};
    // Near-zero angles skip the cosine and sine and use the unrotated offsets directly.
    const bool rotated = std::fabs(angle) >= 0.0001f;
    const float rad = angle * 0.017453292f;
    const float c = rotated ? std::cos(rad) : 1.0f, s = rotated ? std::sin(rad) : 0.0f;
    for (int i = 0; i < 6; ++i) {
        if (rotated) {
            v[i].x = x0 + dx[i] * c + dy[i] * s;
            v[i].y = y0 - dx[i] * s + dy[i] * c;
        } else {
            v[i].x = x0 + dx[i];
            v[i].y = y0 + dy[i];
        }
        v[i].z = GR_Depth;
        v[i].colour = word;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
}

// Draws one particle; false when the drawing of the system stops here.
bool DrawParticle(const SParticleSystem& s, const SParticle& p, int& blend) {
    // A particle with lifetime below 1 stops the whole pass, not just this particle. It also keeps
    // the stretched-frame division below from dividing by zero.
    if (p.lifetime < 1) return false;
    const SParticleType* t = ParticleType_Get(p.type);
    // A particle whose type no longer exists is skipped and drawing goes on.
    if (!t) return true;
    CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Get(t->sprite) : nullptr;
    int64_t frame = 0;  // start image + age can pass the int range
    if (sprite) {
        const int frames = sprite->m_numFrames;
        // A sprite with no frames ends the pass.
        if (frames <= 0) return false;
        // Stretching spreads the frames over the lifetime. For example, start 0, age 5, 8 frames
        // and lifetime 20 give 0 + 40 / 20 = frame 2; the 64-bit product avoids overflow.
        if (t->animate && t->stretch) frame = int64_t(p.startImage) + int64_t(p.age) * frames / p.lifetime;
        else if (t->animate) frame = int64_t(p.startImage) + p.age;
        else frame = p.startImage;
    } else if (t->shape < 0 || t->shape >= kParticleShapeCount) {
        // Without a sprite the shape must index the shape tables; an out-of-range shape ends the
        // pass.
        return false;
    }
    const int64_t age = p.age, seed = p.seed;
    float angle = p.angle;
    if (t->orientationRelative) angle += p.direction;
    // Orientation uses age + 2 * seed and size uses age + seed, so the two wiggles are out of
    // phase for the same particle.
    angle += t->orientationWiggle * (Fold(float((age + 2 * seed) % 16) * 0.25f) - 1.0f);
    const float size = p.size + t->sizeWiggle * (Fold(float((age + seed) % 16) * 0.25f) - 1.0f);
    const float xs = t->xscale * size, ys = t->yscale * size;
    // The blend only flips between normal and additive, and only when the current one is wrong for
    // this type, so runs of same-blend particles cost no state changes.
    if (t->additive && blend == kBlendNormal) {
        blend = kBlendAdditive;
        GR_SetBlendMode(1);
    } else if (!t->additive && blend == kBlendAdditive) {
        blend = kBlendNormal;
        GR_SetBlendMode(0);
    }
    // Particle positions are relative to the system's position.
    const float x = p.x + s.x, y = p.y + s.y;
    if (sprite) {
        sprite->Draw(p.colour, float(frame), x, y, xs, ys, angle, p.alpha);
    } else if (s_embedded[t->shape]) {
        // The embedded entry is drawn with its origin at 32, 32, matching the fallback quad's
        // centre; this call takes the angle in radians.
        GR_TPE_Draw(s_embedded[t->shape], p.colour, 32.0f, 32.0f, x, y, xs, ys, angle * 0.017453292f, p.alpha);
    } else {
        DrawShapeQuad(s_shapeTextures[t->shape], p.colour, p.alpha, x, y, xs, ys, angle);
    }
    return true;
}

// oldToNew draws index 0 upward; otherwise it draws from count - 1 down to 0, with end -1
// excluded.
void DrawInOrder(int32_t ps) {
    const SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s) return;
    if (s->oldToNew) ParticleSystem_Draw(ps, 0, s->count, 1);
    else ParticleSystem_Draw(ps, s->count - 1, -1, -1);
}

}  // namespace

// The loop test also checks that i is inside 0..count, so a first index out of range draws
// nothing. The final GR_SetBlendMode(0) runs even when no particle was drawn.
void ParticleSystem_Draw(int32_t ps, int32_t first, int32_t end, int32_t step) {
    const SParticleSystem* s = ParticleSystem_Get(ps);
    if (!s || (step != 1 && step != -1)) return;
    int blend = CurrentBlend();
    for (int32_t i = first; i != end && i >= 0 && i < s->count; i += step) {
        if (!DrawParticle(*s, *s->particles[i], blend)) break;
    }
    GR_SetBlendMode(0);
}

// Draws even when the system's automatic draw is off.
void ParticleSystem_DrawIt(int32_t ps) { DrawInOrder(ps); }

void ParticleSystem_DrawElement(int32_t ps) {
    const SParticleSystem* s = ParticleSystem_Get(ps);
    if (s && s->automaticDraw) DrawInOrder(ps);
}

float ParticleSystem_MaxDepth() {
    float best = kNoDepth;
    for (int32_t i = 0; i < ParticleSystem_Slots(); ++i) {
        const SParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->automaticDraw && s->depth > best) best = s->depth;
    }
    return best;
}

// Returns the largest automatically drawn depth strictly below the given one. Starting from
// ParticleSystem_MaxDepth and feeding each result back visits every distinct depth from highest to
// lowest, until kNoDepth comes back.
float ParticleSystem_NextDepthBelow(float depth) {
    float best = kNoDepth;
    for (int32_t i = 0; i < ParticleSystem_Slots(); ++i) {
        const SParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->automaticDraw && s->depth < depth && s->depth > best) best = s->depth;
    }
    return best;
}

void ParticleSystem_DrawAtDepth(float depth) {
    for (int32_t i = 0; i < ParticleSystem_Slots(); ++i) {
        const SParticleSystem* s = ParticleSystem_Get(i);
        // Systems within 0.01 of the depth are all drawn, in slot order.
        if (s && s->automaticDraw && std::fabs(s->depth - depth) < 0.01f) DrawInOrder(i);
    }
}

void ParticleShapes_FindEmbedded() {
    for (int shape = 0; shape < kParticleShapeCount; ++shape) {
        const SEmbeddedImage* image = EmbeddedImage_Find(kShapeNames[shape], true);
        // An image with no entry counts as none and leaves an empty TPE.
        s_embedded[shape] = image && image->entry ? TPE_FromArchive(image->entry) : TPE();
    }
}

const TPE* ParticleShapes_Embedded(int32_t shape) {
    if (shape < 0 || shape >= kParticleShapeCount || !s_embedded[shape]) return nullptr;
    return &s_embedded[shape];
}

void ParticleShapes_CreateTextures() {
    for (int i = 0; i < kParticleShapeCount; ++i) {
        // Textures from an earlier call are freed before being replaced.
        if (s_shapeTextures[i] >= 0) GR_Texture_Free(s_shapeTextures[i]);
        s_shapeTextures[i] = EmbeddedImage_Load(i + 1);
    }
}

int ParticleShapes_Texture(int32_t shape) {
    if (shape < 0 || shape >= kParticleShapeCount) return -1;
    return s_shapeTextures[shape];
}

void Particles_Init() {
    // Types are freed before the effect cache forgets them, so the next effect remakes its types.
    ParticleType_FreeAll();
    ParticleEffect_Forget();
    ParticleSystem_DestroyAll();
}

// Also frees the saved layer names and the shape textures, resetting each texture id to -1.
void Particles_Shutdown() {
    ParticleSystem_DestroyAll();
    ParticleType_FreeAll();
    ParticleEffect_Forget();
    ParticleLayer_FreeSavedNames();
    for (int& texture : s_shapeTextures) {
        if (texture >= 0) GR_Texture_Free(texture);
        texture = -1;
    }
}
