// Drawing vector sprites: each display-list item's shape transformed by the
// item and frame matrices into triangle lists of the vertex batch, with
// solid, gradient and bitmap fills, anti-aliasing fringes, and clip items
// drawn into the stencil buffer so the items up to their clip depth draw only
// inside them.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Function/Function_Game.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "Platform/Angle.h"
#include "Platform/DebugConsole.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Vector.h"

bool GR_VectorAntialias = false;
float GR_VectorAntialiasLevel = 1.0f;

namespace {

constexpr size_t kMaxMeshVerts = 65536;
constexpr int kClipStackSize = 256;
constexpr float kTwip = 0.05f;

// Direct3D-style codes the GPU state block takes.
constexpr int32_t kCmpEqual = 3, kCmpAlways = 8;
constexpr int32_t kOpKeep = 1, kOpIncr = 7, kOpDecr = 8;

// State changes take effect when the batch is flushed: what is already in
// the batch goes out first, under the states it was made for.
void SetRS(int index, int32_t value) {
    if (g_GPUState.GetRenderState(index) == value) return;
    GR_Batch_Flush();
    g_GPUState.SetRenderState(index, value);
}
void SetSS(int index, int32_t value) {
    if (g_GPUState.GetSamplerState(0, index) == value) return;
    GR_Batch_Flush();
    g_GPUState.SetSamplerState(0, index, value);
}

struct SColourRule {
    int inner[4];   // the draw colour's multiplier, 0..255
    int outer[4];   // the same with alpha 0: fringes fade out
    int multiply[4];
    int add[4];
    int fringeAdd[4];
};

int Channel(uint32_t c, int i) { return int((c >> (8 * i)) & 0xFF); }

uint32_t Pack(const int64_t (&c)[4]) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= uint32_t(std::clamp<int64_t>(c[i], 0, 255)) << (8 * i);
    return out;
}

// A style colour through the draw colour and the item's colour transform; a
// textured fill (style colour none) takes the multiplier alone. The item's
// multiply and add are whatever 32-bit words the data held: the sum is formed
// in 64 bits, where no such word can overflow it, and only then clamped.
uint32_t ApplyRule(const SColourRule& rule, bool fringe, const uint32_t* style) {
    int64_t out[4];
    const int* multiplier = fringe ? rule.outer : rule.inner;
    const int* add = fringe ? rule.fringeAdd : rule.add;
    for (int i = 0; i < 4; ++i) {
        const int64_t base = style ? (Channel(*style, i) * multiplier[i]) >> 8 : multiplier[i];
        out[i] = int64_t(add[i]) + ((int64_t(rule.multiply[i]) * base) >> 8);
    }
    return Pack(out);
}

struct SVertex {
    float x, y;
    uint32_t colour;
    float u, v;
};

// Triangles into the batch in requests of at most a third of its vertices.
void EmitTriangles(CTexture* texture, bool textured, const std::vector<SVertex>& verts) {
    const size_t perRequest = size_t(GR_GetMaxBatchVerts() / 3) * 3;
    for (size_t at = 0; at < verts.size(); at += perRequest) {
        const int n = int(std::min(perRequest, verts.size() - at));
        if (textured) {
            auto* out = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, texture, 24, n));
            for (int i = 0; i < n; ++i) {
                const SVertex& v = verts[at + size_t(i)];
                out[i] = SVertexPosColourTex{v.x, v.y, GR_Depth, v.colour, v.u, v.v};
            }
        } else {
            auto* out = static_cast<SVertexPosColour*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 16, n));
            for (int i = 0; i < n; ++i) {
                const SVertex& v = verts[at + size_t(i)];
                out[i] = SVertexPosColour{v.x, v.y, GR_Depth, v.colour};
            }
        }
    }
}

struct SFill {
    bool skip = false;
    bool textured = false;
    CTexture* texture = nullptr;
    const uint32_t* solid = nullptr;  // the style colour of a solid fill
    SVectorMatrix uv;                 // untransformed vertex -> u, v
};

CTexture* TextureObject(int index) {
    const STextureEntry* t = index >= 0 ? GR_Texture_Get(index) : nullptr;
    return t ? t->texture : nullptr;
}

// A page entry's rectangle on its page, as a map from 0..1 texture space.
bool PageSpace(const CSprite& sprite, int page, CTexture** texture, SVectorMatrix& space) {
    if (page < 0 || size_t(page) >= sprite.m_frames.size()) return false;
    const STexturePageEntry* e = TPE_Get(sprite.m_frames[size_t(page)]);
    const STextureEntry* t = e ? GR_Texture_Get(e->tp) : nullptr;
    if (!t || !t->texture || t->width <= 0 || t->height <= 0) return false;
    *texture = t->texture;
    const float w = float(t->width), h = float(t->height);
    space = SVectorMatrix{float(e->w) / w, 0, float(e->x) / w, 0, float(e->h) / h, float(e->y) / h};
    return true;
}

// With a shader current, solid colours are drawn textured from the sprite's
// first page at the corner of its first entry: one texture serves every fill,
// and the shader always has a texture to sample.
struct SSolidTexel {
    CTexture* texture = nullptr;  // none: solid colours draw untextured
    float u = 0, v = 0;
};

SSolidTexel SolidTexelOf(const CSprite& sprite) {
    SSolidTexel texel;
    if (sprite.m_frames.empty() || !Shader_Requested()) return texel;
    const STexturePageEntry* e = TPE_Get(sprite.m_frames[0]);
    const STextureEntry* page = e ? GR_Texture_Get(e->tp) : nullptr;
    if (!page || !page->texture || page->width <= 0 || page->height <= 0) return texel;
    texel.texture = page->texture;
    texel.u = float(e->x) / float(page->width);
    texel.v = float(e->y) / float(page->height);
    return texel;
}

SFill SolidFill(const uint32_t* colour, const SSolidTexel& texel) {
    SFill f;
    f.solid = colour;
    if (texel.texture) {
        f.textured = true;
        f.texture = texel.texture;
        f.uv = SVectorMatrix{0, 0, texel.u, 0, 0, texel.v};
    }
    return f;
}

SFill FillOf(const CSprite& sprite, const SVectorData& data, const SVectorFillStyle& style, const SSolidTexel& texel) {
    SFill f;
    if (style.kind == VECTOR_FILL_SOLID) {
        f = SolidFill(&style.colour, texel);
    } else if (style.kind == VECTOR_FILL_GRADIENT) {
        // Gradient space: the gradient square of 32768 units onto 0..1.
        const SVectorMatrix square{1.0f / 32768.0f, 0, 0.5f, 0, 1.0f / 32768.0f, 0.5f};
        f.uv = square.After(style.matrix);
        SVectorMatrix page;
        if (style.page >= 0) {
            if (!PageSpace(sprite, style.page, &f.texture, page)) return f.skip = true, f;
            f.uv = page.After(f.uv);
        } else {
            f.texture = TextureObject(style.texture);
        }
        if (!f.texture) f.skip = true;
        f.textured = true;
        SetSS(SS_ADDRESSU, 1);
        SetSS(SS_ADDRESSV, 1);
    } else if (style.kind == VECTOR_FILL_BITMAP) {
        if (style.bitmapShape < 0 || size_t(style.bitmapShape) >= data.shapes.size()) return f.skip = true, f;
        const SVectorShape& bitmap = data.shapes[size_t(style.bitmapShape)];
        if (bitmap.width <= 0 || bitmap.height <= 0) return f.skip = true, f;
        const SVectorMatrix scale{1.0f / float(bitmap.width), 0, 0, 0, 1.0f / float(bitmap.height), 0};
        f.uv = scale.After(style.matrix);
        SVectorMatrix page;
        if (bitmap.page >= 0) {
            if (!PageSpace(sprite, bitmap.page, &f.texture, page)) return f.skip = true, f;
            f.uv = page.After(f.uv);
        } else {
            f.texture = TextureObject(bitmap.texture);
        }
        if (!f.texture) f.skip = true;
        f.textured = true;
        const int clamp = style.bitmapMode == 1 || style.bitmapMode == 3 ? 1 : 0;
        SetSS(SS_ADDRESSU, clamp);
        SetSS(SS_ADDRESSV, clamp);
    } else {
        f.skip = true;
    }
    return f;
}

// One part (fill or line) of a mesh: fringes first, then the triangles.
void DrawPart(const std::vector<float>& points, const std::vector<uint16_t>& tris, const std::vector<uint16_t>& fringeEdges,
              const std::vector<float>& fringeOffsets, const SVectorMatrix& m, const SFill& fill, const SColourRule& rule, bool aa, float d) {
    const size_t count = points.size() / 2;
    std::vector<float> placed(count * 2);
    for (size_t i = 0; i < count; ++i) {
        placed[2 * i] = m.X(points[2 * i], points[2 * i + 1]);
        placed[2 * i + 1] = m.Y(points[2 * i], points[2 * i + 1]);
    }
    const uint32_t inner = ApplyRule(rule, false, fill.solid);
    const uint32_t outer = ApplyRule(rule, true, fill.solid);
    auto vertex = [&](size_t i, bool fringe) {
        SVertex v{placed[2 * i], placed[2 * i + 1], fringe ? outer : inner, 0, 0};
        if (fringe) {
            const float ox = fringeOffsets[2 * i] * d, oy = fringeOffsets[2 * i + 1] * d;
            v.x += m.a * ox + m.b * oy;
            v.y += m.d * ox + m.e * oy;
        }
        if (fill.textured) {
            v.u = fill.uv.X(points[2 * i], points[2 * i + 1]);
            v.v = fill.uv.Y(points[2 * i], points[2 * i + 1]);
        }
        return v;
    };
    std::vector<SVertex> out;
    if (aa && !fringeOffsets.empty()) {
        out.reserve(fringeEdges.size() * 3);
        for (size_t e = 0; e + 1 < fringeEdges.size(); e += 2) {
            const size_t a = fringeEdges[e], b = fringeEdges[e + 1];
            out.push_back(vertex(a, false));
            out.push_back(vertex(b, false));
            out.push_back(vertex(a, true));
            out.push_back(vertex(a, true));
            out.push_back(vertex(b, false));
            out.push_back(vertex(b, true));
        }
    }
    for (uint16_t i : tris) out.push_back(vertex(i, false));
    EmitTriangles(fill.texture, fill.textured, out);
}

void DrawShapeMeshes(const CSprite& sprite, const SVectorData& data, const SVectorShape& shape, const SVectorMatrix& m, const SColourRule& rule,
                     bool aa, float d) {
    if (shape.kind != VECTOR_SHAPE) return;
    const SSolidTexel texel = SolidTexelOf(sprite);
    for (const SVectorSubshape& sub : shape.subshapes)
        for (const SVectorMesh& mesh : sub.meshes) {
            if (mesh.fillStyle >= 0 && !mesh.fillTris.empty()) {
                if (mesh.fillVerts.size() / 2 > kMaxMeshVerts) {
                    g_pDebugConsole->Output("SWF subshape has too many verts!!\n");
                    continue;
                }
                if (aa && mesh.fillFringeOffsets.size() / 2 > kMaxMeshVerts) {
                    g_pDebugConsole->Output("SWF subshape has too many aa verts!!\n");
                    continue;
                }
                if (size_t(mesh.fillStyle) < sub.fills.size()) {
                    const SFill fill = FillOf(sprite, data, sub.fills[size_t(mesh.fillStyle)], texel);
                    if (!fill.skip) DrawPart(mesh.fillVerts, mesh.fillTris, mesh.fillFringeEdges, mesh.fillFringeOffsets, m, fill, rule, aa, d);
                }
            }
            if (mesh.lineColour >= 0 && size_t(mesh.lineColour) < sub.lineColours.size() && !mesh.lineTris.empty() &&
                mesh.lineVerts.size() / 2 <= kMaxMeshVerts && mesh.lineFringeOffsets.size() / 2 <= kMaxMeshVerts) {
                const SFill line = SolidFill(&sub.lineColours[size_t(mesh.lineColour)], texel);
                DrawPart(mesh.lineVerts, mesh.lineTris, mesh.lineFringeEdges, mesh.lineFringeOffsets, m, line, rule, aa, d);
            }
        }
}

// The on-screen length, in pixels of the current viewport, of the step
// (vx, vy) from the point (x, y) of the drawing plane (at the current depth)
// through world, view and projection. Worked out from the derivative of the
// projection rather than from two projected points, so that a step of a
// twentieth of a pixel far from the origin keeps its precision; 0 when the
// point projects to no point.
float ScreenLength(const float* wvp, float x, float y, float vx, float vy) {
    const float z = GR_Depth;
    const float cx = x * wvp[0] + y * wvp[4] + z * wvp[8] + wvp[12];
    const float cy = x * wvp[1] + y * wvp[5] + z * wvp[9] + wvp[13];
    const float cw = x * wvp[3] + y * wvp[7] + z * wvp[11] + wvp[15];
    if (cw == 0.0f) return 0.0f;
    const float dx = vx * wvp[0] + vy * wvp[4], dy = vx * wvp[1] + vy * wvp[5], dw = vx * wvp[3] + vy * wvp[7];
    const float sx = (dx * cw - cx * dw) / (cw * cw) * float(GR_GLViewPort.w) * 0.5f;
    const float sy = (dy * cw - cy * dw) / (cw * cw) * float(GR_GLViewPort.h) * 0.5f;
    return hypotf(sx, sy);
}

// The larger on-screen length, in pixels, of the shape's x and y unit
// vectors placed by m; 0 when it cannot be measured.
float ScreenUnitLength(const SVectorMatrix& m) {
    const float* wvp = GR_MatrixStore[MATRIX_WORLD_VIEW_PROJECTION];
    const float len = std::max(ScreenLength(wvp, m.c, m.f, m.a, m.d), ScreenLength(wvp, m.c, m.f, m.b, m.e));
    return std::isfinite(len) ? len : 0.0f;
}

// The width of the anti-aliasing fringe in shape units: twice the level in
// screen pixels, whatever the item, world, view and viewport scales.
float FringeWidth(const SVectorMatrix& m) {
    const float len = ScreenUnitLength(m);
    return len > 0 ? GR_VectorAntialiasLevel * 2.0f / len : GR_VectorAntialiasLevel;
}

struct SSavedStates {
    int32_t addressU, addressV, ref, enable, func, pass, colourWrite, depthWrite;
    void Save() {
        addressU = g_GPUState.GetSamplerState(0, SS_ADDRESSU);
        addressV = g_GPUState.GetSamplerState(0, SS_ADDRESSV);
        SaveStencil();
    }
    void SaveStencil() {
        ref = g_GPUState.GetRenderState(RS_STENCILREF);
        enable = g_GPUState.GetRenderState(RS_STENCILENABLE);
        func = g_GPUState.GetRenderState(RS_STENCILFUNC);
        pass = g_GPUState.GetRenderState(RS_STENCILPASS);
        colourWrite = g_GPUState.GetRenderState(RS_COLORWRITEENABLE);
        depthWrite = g_GPUState.GetRenderState(RS_ZWRITEENABLE);
    }
    void Restore(bool sampler) const {
        if (sampler) {
            SetSS(SS_ADDRESSU, addressU);
            SetSS(SS_ADDRESSV, addressV);
        }
        SetRS(RS_STENCILREF, ref);
        SetRS(RS_STENCILENABLE, enable);
        SetRS(RS_STENCILFUNC, func);
        SetRS(RS_STENCILPASS, pass);
        SetRS(RS_COLORWRITEENABLE, colourWrite);
        SetRS(RS_ZWRITEENABLE, depthWrite);
    }
};

struct SClip {
    const CSprite* sprite;
    const SVectorShape* shape;
    SVectorMatrix matrix;
    SColourRule rule;
    int clipDepth;
};

// The stack of active clip shapes: each adds one to the stencil where it
// covers, and what draws inside all of them finds the stack size there.
struct SClipStack {
    SClip clips[kClipStackSize];
    int count = 0;

    void WritesOff() {
        SetRS(RS_COLORWRITEENABLE, 0);
        SetRS(RS_ZWRITEENABLE, 0);
    }
    void InsideClips(const SSavedStates& saved) {
        SetRS(RS_STENCILREF, count);
        SetRS(RS_STENCILFUNC, kCmpEqual);
        SetRS(RS_STENCILPASS, kOpKeep);
        SetRS(RS_COLORWRITEENABLE, saved.colourWrite);
        SetRS(RS_ZWRITEENABLE, saved.depthWrite);
    }
    void Undo(const SClip& c) {
        SetRS(RS_STENCILFUNC, kCmpAlways);
        SetRS(RS_STENCILPASS, kOpDecr);
        WritesOff();
        DrawShapeMeshes(*c.sprite, *c.sprite->m_vector, *c.shape, c.matrix, c.rule, false, 0);
    }
    // Undoes the clips that end before this depth.
    void EndBefore(int depth, const SSavedStates& saved) {
        bool undone = false;
        while (count > 0 && clips[count - 1].clipDepth < depth) {
            Undo(clips[--count]);
            undone = true;
        }
        if (undone) InsideClips(saved);
    }
    void EndAll() {
        while (count > 0) Undo(clips[--count]);
    }
    // Draws one item or shape: as a clip (joining the stack) or through the
    // stencil of the clips active.
    void Draw(const CSprite& sprite, const SVectorShape& shape, const SVectorMatrix& m, const SColourRule& rule, int clipDepth,
              const SSavedStates& saved) {
        // A clip beyond the stack's room draws as an ordinary shape.
        if (clipDepth > 0 && count < kClipStackSize) {
            clips[count++] = SClip{&sprite, &shape, m, rule, clipDepth};
            SetRS(RS_STENCILENABLE, 1);
            SetRS(RS_STENCILFUNC, kCmpAlways);
            SetRS(RS_STENCILPASS, kOpIncr);
            WritesOff();
            DrawShapeMeshes(sprite, *sprite.m_vector, shape, m, rule, false, 0);
            InsideClips(saved);
            return;
        }
        if (count == 0) SetRS(RS_STENCILENABLE, 0);
        const bool aa = GR_VectorAntialias;
        DrawShapeMeshes(sprite, *sprite.m_vector, shape, m, rule, aa, aa ? FringeWidth(m) : 0);
    }
};

SColourRule RuleFor(uint32_t colour, float alpha) {
    SColourRule r{};
    const int a = std::clamp(int(alpha * 255.0f), 0, 255);
    for (int i = 0; i < 3; ++i) r.inner[i] = r.outer[i] = Channel(colour, i);
    r.inner[3] = a;
    r.outer[3] = 0;
    for (int i = 0; i < 4; ++i) r.multiply[i] = 256;
    return r;
}

void ItemColours(SColourRule& r, const SVectorItem& item) {
    for (int i = 0; i < 4; ++i) {
        r.multiply[i] = item.multiply[i];
        r.add[i] = item.add[i];
        r.fringeAdd[i] = i == 0 ? 0 : item.add[i];
    }
}

SVectorMatrix Placement(float scaleX, float scaleY, float angle, float x, float y) {
    const float c = cosf(angle * kDegToRad), s = sinf(angle * kDegToRad);
    // scale, then rotate (screen convention of the sprite draws), then move.
    return SVectorMatrix{scaleX * c, scaleY * s, x, -scaleX * s, scaleY * c, y};
}

const SVectorShape* ShapeById(const SVectorData& data, int id) {
    for (const SVectorShape& s : data.shapes)
        if (int(s.id) == id) return &s;
    return nullptr;
}

// The draw_shape clip group: begun by id -1, ended by id -2.
SClipStack s_shapeClips;
SSavedStates s_shapeSaved{};

}  // namespace

void CSprite::DrawVectorFrame(int frame, uint32_t colour, int xorig, int yorig, float x, float y, float xscale, float yscale, float angle,
                              float alpha) const {
    if (!m_vector || m_vector->timeline.frames.empty()) return;
    const SVectorData& data = *m_vector;
    SSavedStates saved;
    saved.Save();
    const SColourRule base = RuleFor(colour, alpha);
    const SVectorMatrix toOrigin{1, 0, -float(xorig) / kTwip, 0, 1, -float(yorig) / kTwip};
    const SVectorMatrix frameMatrix = Placement(kTwip * xscale, kTwip * yscale, angle, x, y).After(toOrigin);
    const SVectorFrame& f = data.timeline.frames[size_t(Sprite_WrapIndex(frame, int(data.timeline.frames.size())))];
    auto clips = std::make_unique<SClipStack>();
    for (const SVectorItem& item : f.items) {
        clips->EndBefore(item.depth, saved);
        if (item.drawn == 0 || item.shape < 0 || size_t(item.shape) >= data.shapes.size()) continue;
        SColourRule rule = base;
        ItemColours(rule, item);
        clips->Draw(*this, data.shapes[size_t(item.shape)], frameMatrix.After(item.matrix), rule, item.clipDepth, saved);
    }
    clips->EndAll();
    saved.Restore(true);
}

void CSprite::DrawVectorTiled(int frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale,
                              float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) const {
    if (xscale == 0 || yscale == 0) return;
    const float tw = fabsf(xscale) * float(m_width), th = fabsf(yscale) * float(m_height);
    auto first = [](float pos, float area, bool tiled, float tile, float origin) {
        const float l = tiled ? area : 0.0f;
        float s = pos - l - origin;
        if (tile > 0) s -= floorf(s / tile) * tile;
        return origin + l + (s > 0 ? s - tile : s);
    };
    float ox = float(m_xOrigin) * xscale, oy = float(m_yOrigin) * yscale;
    if (ox < 0) ox += tw;
    if (oy < 0) oy += th;
    const float x0 = first(x, areaLeft, htiled, tw, ox), y0 = first(y, areaTop, vtiled, th, oy);
    const int columns = htiled && tw > 0 ? int(ceilf(areaWidth / tw)) + 1 : 1;
    const int rows = vtiled && th > 0 ? int(ceilf(areaHeight / th)) + 1 : 1;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            DrawVectorFrame(frame, colour, m_xOrigin, m_yOrigin, x0 + float(j) * tw, y0 + float(i) * th, xscale, yscale, 0.0f, alpha);
}

void CSprite::DrawShape(int id, int depth, int clipDepth, uint32_t colour, uint32_t fringeColour, float x, float y, float xscale, float yscale,
                        float angle, float alpha) const {
    if (!m_vector || m_vector->timeline.frames.empty()) return;
    if (id == -1) {
        s_shapeSaved.SaveStencil();
        return;
    }
    if (id == -2) {
        s_shapeClips.EndAll();
        s_shapeSaved.Restore(false);
        return;
    }
    const SVectorShape* shape = ShapeById(*m_vector, id);
    if (!shape) return;
    // The first colour with the alpha multiplies the fill; the second is
    // added to the fringes.
    SColourRule rule = RuleFor(colour, alpha);
    for (int i = 0; i < 4; ++i) rule.fringeAdd[i] = i == 3 ? 0 : Channel(fringeColour, i);
    s_shapeClips.EndBefore(depth, s_shapeSaved);
    s_shapeClips.Draw(*this, *shape, Placement(kTwip * xscale, kTwip * yscale, angle, x, y), rule, clipDepth, s_shapeSaved);
}

int CSprite::ShapeContainsPoint(int id, float x, float y, float angle, float xscale, float yscale, float px, float py) const {
    if (!m_vector) return 0;
    const SVectorShape* shape = ShapeById(*m_vector, id);
    if (!shape || shape->kind != VECTOR_SHAPE || shape->subshapes.empty()) return 0;
    const SVectorMatrix m = Placement(kTwip * xscale, kTwip * yscale, angle, x, y);
    for (const SVectorSubshape& sub : shape->subshapes)
        for (const SVectorMesh& mesh : sub.meshes) {
            if (mesh.fillStyle < 0 || mesh.fillTris.empty()) continue;
            const size_t n = std::min(mesh.fillVerts.size() / 2, kMaxMeshVerts);
            std::vector<float> p(n * 2);
            for (size_t i = 0; i < n; ++i) {
                p[2 * i] = m.X(mesh.fillVerts[2 * i], mesh.fillVerts[2 * i + 1]);
                p[2 * i + 1] = m.Y(mesh.fillVerts[2 * i], mesh.fillVerts[2 * i + 1]);
            }
            for (size_t t = 0; t + 2 < mesh.fillTris.size(); t += 3) {
                const size_t a = mesh.fillTris[t], b = mesh.fillTris[t + 1], c = mesh.fillTris[t + 2];
                if (a >= n || b >= n || c >= n) continue;
                if (PointInTriangle(px, py, p[2 * a], p[2 * a + 1], p[2 * b], p[2 * b + 1], p[2 * c], p[2 * c + 1])) return 1;
            }
        }
    return 0;
}
