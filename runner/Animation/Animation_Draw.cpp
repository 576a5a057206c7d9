// Drawing skeletons into the vertex batch: region and mesh attachments in draw
// order, multiplied colours, slot blend modes, clipping, the tint-black
// uniform, and the bounds as lines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_SpriteData.h"
#include "Animation/Animation_State.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_Texture.h"
#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Platform/Support.h"

// When true, DrawSkeleton sets each slot's blend render states and restores the four saved states
// afterwards.
bool g_SkeletonBlendModesEnabled = false;
// The shader whose tint uniform was last looked up; a change forces the tint to be sent again.
CShader* g_SkeletonTintShader = nullptr;
// Location of the tint uniform in g_SkeletonTintShader; -1 means it has none and no tint is sent.
int32_t g_SkeletonTintUniform = -1;
// The last tint value sent, compared so an unchanged tint causes no flush.
float g_SkeletonTintValue[4] = {0, 0, 0, 0};

namespace {

// World vertices of the attachment being drawn; capacity in 8-byte units (one x, y pair).
float* g_vertexScratch = nullptr;
// The scratch buffer is replaced rather than extended, so its contents do not survive growth.
uint64_t g_vertexScratchCapacity = 0;

// The scratch holds at least need pairs; false (and the scratch unchanged) when
// that cannot be had.
bool GrowScratch(uint64_t need) {
    if (need <= g_vertexScratchCapacity) return true;
    if (need > (uint64_t(1) << 26)) return false;  // 512 MiB of vertices: never a real attachment
    // Rounds up to a power of two, so a need of 37 pairs allocates 64 pairs, 512 bytes.
    uint64_t capacity = 1;
    while (capacity < need) capacity <<= 1;
    void* block = MemoryManager::AllocAligned(size_t(capacity * 8), 128, __FILE__, __LINE__, true);
    if (!block) return false;
    // The old block is freed only after the new one is obtained, so a failed allocation leaves the
    // scratch usable.
    if (g_vertexScratch) MemoryManager::Free(g_vertexScratch);
    g_vertexScratch = static_cast<float*>(block);
    g_vertexScratchCapacity = capacity;
    return true;
}

// The source and destination blend factors set for a slot.
struct SBlend {
    int32_t source, destination;
};
// Each of the three special blend modes gets its own pair; normal and any other value fall to the
// default pair.
SBlend BlendFor(int mode) {
    switch (mode) {
    case SP_BLEND_ADDITIVE: return {5, 2};
    case SP_BLEND_MULTIPLY: return {9, 6};
    case SP_BLEND_SCREEN: return {2, 4};
    default: return {5, 6};
    }
}

// NaN and non-positive values give 0, values at or above 4294967295 give 255, and anything else
// keeps the low 8 bits of its truncated integer, so 200.7 gives 200.
uint8_t Byte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0f) return 0xFF;
    return uint8_t(uint32_t(v) & 0xFF);
}

// With compare set, the animation changes only when its name differs from track 0's, and a given
// skin is reapplied only when its name differs; a null skin always resets to the default skin, if
// any, and the slots to the setup pose.
void ApplyAnimationAndSkin(CSkeletonAnimation* s, const char* animation, const char* skin, bool compare) {
    spSkeletonData* data = s->m_skeletonData;
    if (!s->m_skeleton || !data) return;
    if (animation) {
        if (!compare || strcmp(animation, s->GetAnimationName(0)) != 0) s->SetAnimation(animation);
    } else if (!data->animations.empty()) {
        s->SetAnimation(nullptr);
    }
    if (skin) {
        if (!compare || strcmp(skin, s->GetSkinName()) != 0) {
            spSkeleton_setSkinByName(s->m_skeleton, skin);
            spSkeleton_setSlotsToSetupPose(s->m_skeleton);
        }
    } else {
        if (data->defaultSkin) spSkeleton_setSkinByName(s->m_skeleton, data->defaultSkin->name.c_str());
        spSkeleton_setSlotsToSetupPose(s->m_skeleton);
    }
}

}  // namespace

// Uses the skeleton state of g_CurrentSkeletonInstance when there is one, posing it and drawing it
// with its bounds if m_drawCollision is set; otherwise the sprite is drawn through a temporary
// state.
void CSkeletonSpriteData::Draw(uint32_t colour, float frame, float x, float y, float xscale, float yscale, float angle, float alpha) {
    CInstance* instance = g_CurrentSkeletonInstance;
    CSkeletonAnimation* state = instance ? instance->GetSkeletonAnimation() : nullptr;
    if (state) {
        spBone_setYDown(1);
        if (!state->m_skeleton) return;
        if (!state->UpdateToFrame(instance, nullptr, frame, x, y, xscale, yscale, angle)) return;
        DrawSkeleton(state->m_skeleton, colour, alpha);
        if (state->m_drawCollision) DrawCollision(state->m_bounds);
        return;
    }
    DrawWithAnimation(nullptr, nullptr, colour, nullptr, frame, x, y, xscale, yscale, angle, alpha);
}

void CSkeletonSpriteData::DrawWithAnimation(const char* animation, const char* skin, uint32_t colour, CInstance* instance, float frame,
                                            float x, float y, float xscale, float yscale, float angle, float alpha) {
    spBone_setYDown(1);
    CSkeletonAnimation* own = instance ? instance->GetSkeletonAnimation() : nullptr;
    // Without an instance state, a state built from this sprite data is used for this draw only.
    CSkeletonAnimation* state = own ? own : new CSkeletonAnimation(this);
    ApplyAnimationAndSkin(state, animation, skin, true);
    const bool alive = state->UpdateToFrame(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    if (alive && state->m_skeleton) DrawSkeleton(state->m_skeleton, colour, alpha);
    if (!own && alive) delete state;
}

// Draws a fresh state posed at a time rather than a frame; a null or unknown skin falls back to
// the default skin, and the slots are reset to the setup pose before posing.
void CSkeletonSpriteData::DrawAtTime(const char* animation, const char* skin, uint32_t colour, float time, float x, float y, float xscale,
                                     float yscale, float angle, float alpha) {
    spBone_setYDown(1);
    CSkeletonAnimation state(this);
    if (!state.m_skeleton) return;
    if (animation) state.SetAnimation(animation);
    if (!skin || !spSkeleton_setSkinByName(state.m_skeleton, skin)) {
        if (m_skeletonData->defaultSkin) spSkeleton_setSkinByName(state.m_skeleton, m_skeletonData->defaultSkin->name.c_str());
    }
    spSkeleton_setSlotsToSetupPose(state.m_skeleton);
    state.UpdateToTime(time, x, y, xscale, yscale, angle);
    DrawSkeleton(state.m_skeleton, colour, alpha);
}

// Draws a clone of source with the given animation and skin, then carries over source's
// attachments by slot name before drawing.
void CSkeletonSpriteData::DrawInstanceCopy(CSkeletonAnimation* source, const char* animation, const char* skin, uint32_t colour, float frame,
                                           float x, float y, float xscale, float yscale, float angle, float alpha) {
    spBone_setYDown(1);
    if (!source || !source->m_skeleton) return;
    CSkeletonAnimation copy(nullptr);
    copy.Clone(source);
    if (!copy.m_skeleton) return;
    if (animation) copy.SetAnimation(animation);
    if (!skin || !spSkeleton_setSkinByName(copy.m_skeleton, skin)) {
        if (m_skeletonData && m_skeletonData->defaultSkin) spSkeleton_setSkinByName(copy.m_skeleton, m_skeletonData->defaultSkin->name.c_str());
    }
    spSkeleton_setSlotsToSetupPose(copy.m_skeleton);
    copy.UpdateToFrame(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
    // The instance's run-time attachments carry over; its empty slots stay empty.
    for (const spSlot* s : source->m_skeleton->slots) {
        spSlot* mine = spSkeleton_findSlot(copy.m_skeleton, s->data->name.c_str());
        if (!mine) continue;
        if (!s->attachment) {
            spSlot_setAttachment(mine, nullptr);
            continue;
        }
        // A source attachment is matched by name among the clone's created attachments; without a
        // match the clone keeps its own attachment for that slot.
        if (spAttachment* created = copy.FindCreatedAttachment(s->attachment->name.c_str())) spSlot_setAttachment(mine, created);
    }
    DrawSkeleton(copy.m_skeleton, colour, alpha);
}

// Poses a fresh state of the named animation with sprite passed to UpdateToFrame and draws only
// its bounds.
void CSkeletonSpriteData::DrawCollisionForAnimation(const char* animation, CSprite* sprite, float frame, float x, float y, float xscale,
                                                    float yscale, float angle) {
    spBone_setYDown(1);
    CSkeletonAnimation state(this);
    if (!state.m_skeleton) return;
    state.SetAnimation(animation);
    state.UpdateToFrame(nullptr, sprite, frame, x, y, xscale, yscale, angle);
    DrawCollision(state.m_bounds);
}

// Walks the slots in draw order, building region quads and mesh triangles in world space, clipping
// them when a clipping attachment is active, and writing them into the vertex batch with a colour
// that multiplies attachment, instance, skeleton and slot colours.
void CSkeletonSpriteData::DrawSkeleton(spSkeleton* skeleton, uint32_t colour, float alpha) {
    if (!skeleton) return;
    int32_t saved[4] = {};
    static const int kBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
    if (g_SkeletonBlendModesEnabled)
        for (int i = 0; i < 4; ++i) saved[i] = g_GPUState.GetRenderState(kBlendStates[i]);
    CShader* shader = Shader_Requested();
    bool sendTint = false;
    // A shader change refetches the tint uniform and forces the tint to be sent for the first
    // attachment drawn.
    if (shader != g_SkeletonTintShader) {
        g_SkeletonTintShader = shader;
        if (shader) g_SkeletonTintUniform = Shader_GetUniform(shader, "vn_SpineTintBlackColour");
        sendTint = true;
    }
    // Red is the low byte, green the next and blue the third, so 0x0000FF gives r=255, g=0, b=0.
    const float r = float(colour & 0xFF), g = float((colour >> 8) & 0xFF), b = float((colour >> 16) & 0xFF);
    const spColor& sc = skeleton->color;

    for (spSlot* slot : skeleton->drawOrder) {
        spAttachment* a = slot->attachment;
        if (!a) continue;
        if (g_SkeletonBlendModesEnabled) {
            const SBlend blend = BlendFor(slot->data->blendMode);
            g_GPUState.SetRenderState(RS_SRCBLEND, blend.source);
            g_GPUState.SetRenderState(RS_SRCBLENDALPHA, blend.source);
            g_GPUState.SetRenderState(RS_DESTBLEND, blend.destination);
            g_GPUState.SetRenderState(RS_DESTBLENDALPHA, blend.destination);
        }
        const bool coloured = a->type == SP_ATTACHMENT_REGION || a->type == SP_ATTACHMENT_MESH;
        // Only region and mesh attachments carry a colour; the others take a default-constructed
        // one.
        const spColor ac = coloured ? a->color : spColor{};
        if (shader && g_SkeletonTintUniform != -1) {
            const spColor dark = slot->hasDarkColor ? slot->darkColor : spColor{0, 0, 0, 0};
            // The dark colour is scaled by the instance colour over 255: dark red 0.5 with r=255
            // sends 0.5; the fourth value is the draw alpha.
            const float value[4] = {dark.r * r / 255.0f, dark.g * g / 255.0f, dark.b * b / 255.0f, alpha};
            if (sendTint || memcmp(value, g_SkeletonTintValue, sizeof value) != 0) {
                // Vertices already batched must be drawn with the old tint, so the batch is
                // flushed before the uniform changes.
                GR_Batch_Flush();
                // The uniform writers act on the active shader: a shader set since the last flush becomes it now.
                if (Shader_Active() != shader) Shader_Apply();
                memcpy(g_SkeletonTintValue, value, sizeof value);
                Shader_SetUniformFArray(g_SkeletonTintUniform, 4, value);
                sendTint = false;
            }
        }
        const float* vertices = nullptr;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        int vertexFloats = 0, indexCount = 0;
        static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
        const spAtlasRegion* region = a->region;
        switch (a->type) {
        case SP_ATTACHMENT_CLIPPING:
            // The clipper is created on the first clipping attachment met and kept on this sprite
            // data.
            if (!m_clipper) m_clipper = spSkeletonClipping_create();
            spSkeletonClipping_clipStart(m_clipper, slot, a);
            // A clipping attachment draws nothing; continue also skips the clipEnd call below for
            // its own slot.
            continue;
        case SP_ATTACHMENT_REGION:
            // A region needs four x, y pairs for its corners.
            if (!GrowScratch(4)) break;
            spRegionAttachment_computeWorldVertices(a, slot->bone, g_vertexScratch, 0, 2);
            vertices = g_vertexScratch, uvs = a->uvs, indices = kQuad, vertexFloats = 8, indexCount = 6;
            break;
        case SP_ATTACHMENT_MESH:
            // A mesh whose arrays disagree with its counts is skipped, never read past.
            if (a->meshUVs.size() != size_t(a->worldVerticesLength) || a->triangles.empty()) break;
            // A mesh needs worldVerticesLength floats, so 10 floats ask for 6 pairs.
            if (!GrowScratch(uint64_t(a->worldVerticesLength) / 2 + 1)) break;
            spVertexAttachment_computeWorldVertices(a, slot, 0, a->worldVerticesLength, g_vertexScratch, 0, 2);
            vertices = g_vertexScratch, uvs = a->meshUVs.data(), indices = a->triangles.data();
            vertexFloats = a->worldVerticesLength, indexCount = int(a->triangles.size());
            break;
        default:
            break;
        }
        // While clipping is active, the clipper's output arrays replace the vertices, UVs and
        // indices.
        if (vertices && m_clipper && spSkeletonClipping_isClipping(m_clipper)) {
            spSkeletonClipping_clipTriangles(m_clipper, vertices, vertexFloats, indices, indexCount, uvs, 2);
            vertices = m_clipper->clippedVertices.data(), uvs = m_clipper->clippedUVs.data();
            indices = m_clipper->clippedTriangles.data(), indexCount = int(m_clipper->clippedTriangles.size());
            vertexFloats = int(m_clipper->clippedVertices.size());
        }
        const STextureEntry* texture = region && region->page ? GR_Texture_Get(int(region->page->rendererObject)) : nullptr;
        if (vertices && texture && texture->texture && indexCount > 0 && vertexFloats > 0) {
            // Each channel multiplies four colours with the instance channel in 0..255; alpha is
            // scaled by 255, so all factors at 1 give 255.
            const uint32_t c = uint32_t(Byte(ac.r * r * sc.r * slot->color.r)) | uint32_t(Byte(ac.g * g * sc.g * slot->color.g)) << 8 |
                               uint32_t(Byte(ac.b * b * sc.b * slot->color.b)) << 16 |
                               uint32_t(Byte(alpha * 255.0f * ac.a * sc.a * slot->color.a)) << 24;
            const float z = GR_Depth;
            // The batch takes at most its own size at once.
            for (int done = 0; done < indexCount;) {
                // The chunk is kept a multiple of three so no triangle is split between batches: a
                // limit of 1000 gives chunks of 999.
                const int chunk = std::min(indexCount - done, GR_GetMaxBatchVerts() / 3 * 3);
                SVertexPosColourTex* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, texture->texture, 24, chunk));
                for (int k = 0; k < chunk; ++k) {
                    const int i = indices[done + k];
                    if (i * 2 + 1 >= vertexFloats) {  // an index past the vertices draws a degenerate point
                        v[k] = SVertexPosColourTex{0, 0, z, c, 0, 0};
                        continue;
                    }
                    v[k] = SVertexPosColourTex{vertices[i * 2], vertices[i * 2 + 1], z, c, uvs[i * 2], uvs[i * 2 + 1]};
                }
                done += chunk;
            }
        }
        // Every drawn slot is passed to clipEnd so clipping can stop at its end slot; clipEnd2
        // closes any clipping still open after the last slot.
        if (m_clipper) spSkeletonClipping_clipEnd(m_clipper, slot);
    }
    if (m_clipper) spSkeletonClipping_clipEnd2(m_clipper);
    // Restores the four blend states saved before the loop.
    if (g_SkeletonBlendModesEnabled)
        for (int i = 0; i < 4; ++i) g_GPUState.SetRenderState(kBlendStates[i], saved[i]);
}

// Outlines the bounds rectangle and every bounding polygon in the current draw colour, as batched
// line primitives on the white texture when a shader is requested and through GR_Draw_Line
// otherwise.
void CSkeletonSpriteData::DrawCollision(const spSkeletonBounds* bounds) {
    if (!bounds) return;
    const bool batched = Shader_Requested() != nullptr;
    const uint32_t colour = GR_GetDrawColour();
    const float z = GR_Depth;
    auto line = [&](float x1, float y1, float x2, float y2) {
        if (!batched) {
            GR_Draw_Line(x1, y1, x2, y2);
            return;
        }
        SVertexPosColourTex* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_LINELIST, GR_WhiteTexture, 24, 2));
        v[0] = SVertexPosColourTex{x1, y1, z, colour, 0, 0};
        v[1] = SVertexPosColourTex{x2, y2, z, colour, 0, 0};
    };
    line(bounds->minX, bounds->minY, bounds->minX, bounds->maxY);
    line(bounds->minX, bounds->maxY, bounds->maxX, bounds->maxY);
    line(bounds->maxX, bounds->maxY, bounds->maxX, bounds->minY);
    line(bounds->maxX, bounds->minY, bounds->minX, bounds->minY);
    for (int p = 0; p < bounds->count; ++p) {
        const spPolygon& poly = bounds->polygons[size_t(p)];
        if (poly.count < 2) continue;
        for (int i = 0; i + 1 < poly.count; i += 2) {
            // The modulo joins the last point back to the first.
            const int j = (i + 2) % poly.count;
            line(poly.vertices[size_t(i)], poly.vertices[size_t(i) + 1], poly.vertices[size_t(j)], poly.vertices[size_t(j) + 1]);
        }
    }
}
