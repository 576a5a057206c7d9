// The 3-D primitive builder, the shapes and their built-ins.
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3DPrimitive.h"

#include <cmath>
#include <cstring>

#include "Code/Code_Function.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"

// While this is non-null, Submit passes finished primitives to the recorder instead of the draw
// batch.
GraphicsRecorder* g_ActiveRecorder = nullptr;

namespace {

constexpr int kBuilderVerts = 1000;

// A single builder is shared by the script primitive calls and the shape functions. Part resets
// it, so drawing a shape between d3d_primitive_begin and d3d_primitive_end discards the vertices
// already given.
struct SPrimitive3D {
    int kind = 0;
    // -1 means no texture; Submit then passes a null texture to the batch.
    int texture = -1;
    TPE entry;  // given as a page reference: coordinates map into its region
    // These divide the page-mapped coordinates and stay 1 when no page entry is set.
    float pageWidth = 1, pageHeight = 1;
    int count = 0;
    // Overflow runs when count reaches this value. For a kind outside 1..6 it is 0, so the builder
    // never holds more than one vertex and never submits.
    int capacity = 0;
    SVertexPosNormalColourTex vertices[kBuilderVerts];
} s_prim;


// Bit 0 of the red byte is cleared for the draw colour and set for colours given per vertex, so
// vertices from the two sources differ in that bit.
uint32_t DrawColour() { return GR_DrawColour & ~1u; }
uint32_t GivenColour(uint32_t colour, float alpha) {
    // For example, alpha 0.5 gives int(127.5), which is 127, so the top byte is 0x7F.
    const float a = alpha > 1.0f ? 1.0f : alpha > 0.0f ? alpha : 0.0f;  // NaN counts as 0
    // The colour's own top byte is discarded. For example, 0x00FF00 at alpha 0.5 becomes
    // 0x7F00FF01.
    return uint32_t(int(a * 255.0f)) << 24 | (colour & 0xFFFFFFu) | 1u;
}

void Submit() {
    // An invalid kind or an empty builder submits nothing.
    if (s_prim.kind < 1 || s_prim.kind > 6 || s_prim.count <= 0) return;
    if (g_ActiveRecorder) {
        GraphicsRecorder_AddPrimitive(g_ActiveRecorder, s_prim.kind, s_prim.count, s_prim.vertices);
        return;
    }
    CTexture* texture = s_prim.texture >= 0 ? GR_Texture_GetGLObject(s_prim.texture) : nullptr;
    // 36 matches the nine 4-byte fields of each vertex: position, normal, colour and u, v.
    void* room = GR_Batch_AllocVerts(s_prim.kind, texture, 36, s_prim.count);
    memcpy(room, s_prim.vertices, size_t(s_prim.count) * sizeof(SVertexPosNormalColourTex));
}

// Submits a full builder and restarts it with what keeps the primitive continuous.
void Overflow() {
    SVertexPosNormalColourTex* v = s_prim.vertices;
    const int n = s_prim.count;
    // These are saved before Submit. With a count of 0 all three read v[0].
    const SVertexPosNormalColourTex first = v[0], last = v[n > 0 ? n - 1 : 0], secondLast = v[n > 1 ? n - 2 : 0];
    Submit();
    switch (s_prim.kind) {
        case GR_PRIM_TRIANGLEFAN:
            // The fan keeps its centre and last rim vertex, so the next triangle joins onto the
            // previous one.
            v[0] = first, v[1] = last, s_prim.count = 2;
            break;
        case GR_PRIM_TRIANGLESTRIP:
            // After an odd count the doubled vertex keeps the winding of what follows.
            if (n % 2 == 0) v[0] = secondLast, v[1] = last, s_prim.count = 2;
            else v[0] = secondLast, v[1] = secondLast, v[2] = last, s_prim.count = 3;
            break;
        case GR_PRIM_LINESTRIP:
            // The line strip restarts at its last point so the line continues unbroken.
            v[0] = last, s_prim.count = 1;
            break;
        // List kinds restart empty. The triangle-list capacity of 999 is a multiple of 3, so a
        // split never cuts a triangle.
        default: s_prim.count = 0; break;
    }
}

void Put(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    // Overflow runs before the store, so a full builder is submitted and restarted with its
    // carried vertices first.
    if (s_prim.count >= s_prim.capacity) Overflow();
    if (s_prim.count >= kBuilderVerts) return;
    // With a page entry, u and v run from 0 to 1 across the entry's cropped region. For example, x
    // 64, cropW 32, page width 256 and u 0.5 give (64+16)/256 = 0.3125.
    if (s_prim.entry)
        if (const STexturePageEntry* e = TPE_Get(s_prim.entry)) {
            u = (float(e->x) + float(e->cropW) * u) / s_prim.pageWidth;
            v = (float(e->y) + float(e->cropH) * v) / s_prim.pageHeight;
        }
    s_prim.vertices[s_prim.count++] = SVertexPosNormalColourTex{x, y, z, nx, ny, nz, colour, u, v};
}

// ---- shapes ---------------------------------------------------------------------------------

struct SShapeScope {
    // Saves the current repeat setting for restoring on exit.
    int repeat;
    explicit SShapeScope() : repeat(GR_Texture_GetRepeat()) {
        // Flushes first so earlier batched draws keep the old repeat setting, then turns repeat on
        // for the shape.
        GR_Batch_Flush();
        GR_Texture_SetRepeat(1);
    }
    ~SShapeScope() {
        // Flushes so the shape is drawn with repeat on before the old setting returns.
        GR_Batch_Flush();
        GR_Texture_SetRepeat(repeat);
    }
};

// A script texture argument resolved once: the texture, and the page entry
// whose region texture coordinates map into when the value named one.
struct STextureArg {
    int texture = -1;
    TPE entry;
    float pageWidth = 1, pageHeight = 1;
};
// The page entry is kept only when the page texture exists and has a positive size; otherwise
// coordinates are used as given.
STextureArg ResolveTexture(int64_t value) {
    STextureArg t;
    TPE entry;
    GR_Texture_ResolveScriptValue(value, &t.texture, &entry);
    const CTexture* page = entry ? GR_Texture_GetGLObject(t.texture) : nullptr;
    if (page && page->width > 0 && page->height > 0) {
        t.entry = entry;
        t.pageWidth = float(page->width);
        t.pageHeight = float(page->height);
    }
    return t;
}

// Starts a new primitive and drops any vertices not yet submitted.
void Part(int kind, const STextureArg& texture) {
    s_prim.kind = kind;
    s_prim.texture = texture.texture;
    s_prim.entry = texture.entry;
    s_prim.pageWidth = texture.pageWidth;
    s_prim.pageHeight = texture.pageHeight;
    s_prim.count = 0;
    // Triangle lists get 999 vertices, the other kinds 1..6 get 1000, and any other kind gets 0.
    s_prim.capacity = kind == GR_PRIM_TRIANGLELIST ? 999 : kind >= 1 && kind <= 6 ? kBuilderVerts : 0;
}

void ShapeVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) { Put(x, y, z, nx, ny, nz, DrawColour(), u, v); }

// 129 entries leave room for k equal to n when n reaches the maximum of 128.
struct SCircle {
    int n;
    float c[129], s[129];
};
void BuildCircle(SCircle& t, int steps) {
    // Steps are clamped to 3..128. The entry at k = n copies entry 0, so each ring closes on
    // exactly the first point.
    t.n = steps < 3 ? 3 : steps > 128 ? 128 : steps;
    for (int k = 0; k <= t.n; ++k) {
        const float a = float(k) * 6.2831855f / float(t.n);
        t.c[k] = k == t.n ? t.c[0] : cosf(a);
        t.s[k] = k == t.n ? t.s[0] : sinf(a);
    }
}

// Walks the rim from k = n down to 0, the reverse of the top cap's order, so the bottom cap winds
// the other way. Every normal points to -z and every coordinate is 0, 0.
void BottomFan(const SCircle& t, const STextureArg& texture, float cx, float cy, float rx, float ry, float z1) {
    Part(GR_PRIM_TRIANGLEFAN, texture);
    ShapeVertex(cx, cy, z1, 0, 0, -1, 0, 0);
    for (int k = t.n; k >= 0; --k) ShapeVertex(cx + t.c[k] * rx, cy + t.s[k] * ry, z1, 0, 0, -1, 0, 0);
    Submit();
}

}  // namespace

void D3D_PrimitiveBegin(int kind, int64_t value) { Part(kind, ResolveTexture(value)); }
void D3D_Vertex(float x, float y, float z) { Put(x, y, z, 0, 0, 0, DrawColour(), 0, 0); }
void D3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha) { Put(x, y, z, 0, 0, 0, GivenColour(colour, alpha), 0, 0); }
void D3D_VertexTexture(float x, float y, float z, float u, float v) { Put(x, y, z, 0, 0, 0, DrawColour(), u, v); }
void D3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha) {
    Put(x, y, z, 0, 0, 0, GivenColour(colour, alpha), u, v);
}
void D3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz) { Put(x, y, z, nx, ny, nz, DrawColour(), 0, 0); }
void D3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha) {
    Put(x, y, z, nx, ny, nz, GivenColour(colour, alpha), 0, 0);
}
void D3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Put(x, y, z, nx, ny, nz, DrawColour(), u, v);
}
void D3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour, float alpha) {
    Put(x, y, z, nx, ny, nz, GivenColour(colour, alpha), u, v);
}
// The count is not reset, so D3D_PrimitiveCount and D3D_PrimitiveVertices still describe the
// primitive just submitted.
void D3D_PrimitiveEnd() { Submit(); }

int D3D_PrimitiveCount() { return s_prim.count; }
const SVertexPosNormalColourTex* D3D_PrimitiveVertices() { return s_prim.vertices; }

void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float H, float V) {
    SShapeScope scope;
    // Six faces of six vertices make 36, well under the 999 capacity, so the block never
    // overflows.
    Part(GR_PRIM_TRIANGLELIST, ResolveTexture(texture));
    struct SCorner {
        float a, b, u, v;
    };
    // Each face: two coordinates per corner (the third is the face's plane), six corners.
    const SCorner zFace1[6] = {{x1, y1, 0, 0}, {x1, y2, 0, V}, {x2, y2, H, V}, {x2, y2, H, V}, {x2, y1, H, 0}, {x1, y1, 0, 0}};
    const SCorner zFace2[6] = {{x1, y1, 0, 0}, {x2, y1, H, 0}, {x2, y2, H, V}, {x2, y2, H, V}, {x1, y2, 0, V}, {x1, y1, 0, 0}};
    const SCorner yFace2[6] = {{x1, z1, 0, 0}, {x1, z2, 0, V}, {x2, z2, H, V}, {x2, z2, H, V}, {x2, z1, H, 0}, {x1, z1, 0, 0}};
    const SCorner xFace2[6] = {{y2, z1, 0, 0}, {y2, z2, 0, V}, {y1, z2, H, V}, {y1, z2, H, V}, {y1, z1, H, 0}, {y2, z1, 0, 0}};
    const SCorner yFace1[6] = {{x2, z1, 0, 0}, {x2, z2, 0, V}, {x1, z2, H, V}, {x1, z2, H, V}, {x1, z1, H, 0}, {x2, z1, 0, 0}};
    const SCorner xFace1[6] = {{y1, z1, 0, 0}, {y1, z2, 0, V}, {y2, z2, H, V}, {y2, z2, H, V}, {y2, z1, H, 0}, {y1, z1, 0, 0}};
    // Each face's six corners form two triangles sharing the diagonal from corner 3 to corner 1,
    // with the face's fixed coordinate and normal supplied here.
    for (const SCorner& c : zFace1) ShapeVertex(c.a, c.b, z1, 0, 0, -1, c.u, c.v);
    for (const SCorner& c : zFace2) ShapeVertex(c.a, c.b, z2, 0, 0, 1, c.u, c.v);
    for (const SCorner& c : yFace2) ShapeVertex(c.a, y2, c.b, 0, 1, 0, c.u, c.v);
    for (const SCorner& c : xFace2) ShapeVertex(x2, c.a, c.b, 1, 0, 0, c.u, c.v);
    for (const SCorner& c : yFace1) ShapeVertex(c.a, y1, c.b, 0, -1, 0, c.u, c.v);
    for (const SCorner& c : xFace1) ShapeVertex(x1, c.a, c.b, -1, 0, 0, c.u, c.v);
    Submit();
}

void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float H, float V, bool closed, int steps) {
    SShapeScope scope;
    const STextureArg tex = ResolveTexture(texture);
    SCircle t;
    BuildCircle(t, steps);
    // The box from (x1, y1) to (x2, y2) gives the centre and radii, so a reversed corner order
    // gives a negative radius.
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    if (closed) {
        Part(GR_PRIM_TRIANGLEFAN, tex);
        // Every vertex of the top cap has coordinates 0, V.
        ShapeVertex(cx, cy, z2, 0, 0, 1, 0, V);
        for (int k = 0; k <= t.n; ++k) ShapeVertex(cx + t.c[k] * rx, cy + t.s[k] * ry, z2, 0, 0, 1, 0, V);
        Submit();
    }
    Part(GR_PRIM_TRIANGLESTRIP, tex);
    for (int k = 0; k <= t.n; ++k) {
        // For example, with 24 steps the vertex at k = 6 has u = H/4, and k = n reaches H so the
        // texture closes around the side.
        const float u = float(k) * H / float(t.n);
        ShapeVertex(cx + t.c[k] * rx, cy + t.s[k] * ry, z2, t.c[k], t.s[k], 0, u, V);
        ShapeVertex(cx + t.c[k] * rx, cy + t.s[k] * ry, z1, t.c[k], t.s[k], 0, u, 0);
    }
    Submit();
    if (closed) BottomFan(t, tex, cx, cy, rx, ry, z1);
}

void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float H, float V, bool closed, int steps) {
    SShapeScope scope;
    const STextureArg tex = ResolveTexture(texture);
    SCircle t;
    BuildCircle(t, steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    Part(GR_PRIM_TRIANGLESTRIP, tex);
    for (int k = 0; k <= t.n; ++k) {
        const float u = float(k) * H / float(t.n);
        // The apex is repeated for every k with that step's u, so the texture spreads across the
        // whole cone. The apex normal is +z and the rim normals are radial, ignoring the slope.
        ShapeVertex(cx, cy, z2, 0, 0, 1, u, V);
        ShapeVertex(cx + t.c[k] * rx, cy + t.s[k] * ry, z1, t.c[k], t.s[k], 0, u, 0);
    }
    Submit();
    if (closed) BottomFan(t, tex, cx, cy, rx, ry, z1);
}

void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float H, float V, int steps) {
    SShapeScope scope;
    const STextureArg tex = ResolveTexture(texture);
    SCircle t;
    BuildCircle(t, steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
    // The number of bands is half the steps, rounded up. For example, 24 steps give 12 bands of 50
    // vertices each, one strip per band.
    const int m = (t.n + 1) / 2;
    for (int j = 0; j < m; ++j) {
        Part(GR_PRIM_TRIANGLESTRIP, tex);
        // p runs from 0 to pi, so band 0 starts at cz + rz, which is the z2 end, and the last band
        // ends at z1.
        const float p0 = float(j) * 3.1415927f / float(m), p1 = float(j + 1) * 3.1415927f / float(m);
        for (int k = 0; k <= t.n; ++k) {
            const float u = float(k) * H / float(t.n);
            for (int ring = 0; ring < 2; ++ring) {
                const float p = ring ? p1 : p0, sp = sinf(p), cp = cosf(p);
                // The normals are unit-sphere normals and are not adjusted for unequal radii.
                const float nx = t.c[k] * sp, ny = t.s[k] * sp;
                ShapeVertex(cx + nx * rx, cy + ny * ry, cz + cp * rz, nx, ny, cp, u, float(j + ring) * V / float(m));
            }
        }
        Submit();
    }
}

void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float H, float V) {
    SShapeScope scope;
    // A wall with no horizontal extent draws nothing, whatever z1 and z2 are.
    const float length = sqrtf((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (length == 0.0f) return;
    // The normal is the horizontal direction turned a quarter turn. For example, (0,0) to (10,0)
    // gives the normal (0,-1).
    const float nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
    Part(GR_PRIM_TRIANGLEFAN, ResolveTexture(texture));
    ShapeVertex(x1, y1, z1, nx, ny, 0, 0, 0);
    ShapeVertex(x2, y2, z1, nx, ny, 0, H, 0);
    ShapeVertex(x2, y2, z2, nx, ny, 0, H, V);
    ShapeVertex(x1, y1, z2, nx, ny, 0, 0, V);
    Submit();
}

void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float H, float V) {
    SShapeScope scope;
    // Only x and z set the length, so a floor whose x and z ends coincide draws nothing even if y
    // differs.
    const float length = sqrtf((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    if (length == 0.0f) return;
    // For example, x running 0 to 10 with z equal gives the normal (0,0,1).
    const float nx = -(z2 - z1) / length, nz = (x2 - x1) / length;
    Part(GR_PRIM_TRIANGLEFAN, ResolveTexture(texture));
    ShapeVertex(x1, y1, z1, nx, 0, nz, 0, 0);
    ShapeVertex(x1, y2, z1, nx, 0, nz, 0, V);
    ShapeVertex(x2, y2, z2, nx, 0, nz, H, V);
    ShapeVertex(x2, y1, z2, nx, 0, nz, H, 0);
    Submit();
}

// ---- built-ins ------------------------------------------------------------------------------

namespace {

float F(const SValue* a, int i) { return KLGF(a, i); }
// The argument is converted to a 32-bit integer and then reinterpreted as an unsigned colour word.
uint32_t C(const SValue* a, int i) { return uint32_t(KLGI32(a, i)); }

// Passes -1 as the texture value.
void F_begin(SValue&, CInstance*, CInstance*, int, SValue* a) { D3D_PrimitiveBegin(KLGI32(a, 0), -1); }
void F_begin_texture(SValue&, CInstance*, CInstance*, int, SValue* a) { D3D_PrimitiveBegin(KLGI32(a, 0), KLGPtrOrInt(a, 1)); }
void F_end(SValue&, CInstance*, CInstance*, int, SValue*) { D3D_PrimitiveEnd(); }
void F_vertex(SValue&, CInstance*, CInstance*, int, SValue* a) { D3D_Vertex(F(a, 0), F(a, 1), F(a, 2)); }
void F_vertex_colour(SValue&, CInstance*, CInstance*, int, SValue* a) { D3D_VertexColour(F(a, 0), F(a, 1), F(a, 2), C(a, 3), F(a, 4)); }
void F_vertex_texture(SValue&, CInstance*, CInstance*, int, SValue* a) { D3D_VertexTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4)); }
void F_vertex_texture_colour(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_VertexTextureColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), F(a, 6));
}
void F_vertex_normal(SValue&, CInstance*, CInstance*, int, SValue* a) { D3D_VertexNormal(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5)); }
void F_vertex_normal_colour(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_VertexNormalColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), F(a, 7));
}
void F_vertex_normal_texture(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_VertexNormalTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7));
}
void F_vertex_normal_texture_colour(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_VertexNormalTextureColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), F(a, 6), F(a, 7), C(a, 8), F(a, 9));
}
void F_block(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_DrawBlock(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), KLGPtrOrInt(a, 6), F(a, 7), F(a, 8));
}
void F_cylinder(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_DrawCylinder(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), KLGPtrOrInt(a, 6), F(a, 7), F(a, 8), KLGB(a, 9), KLGI32(a, 10));
}
void F_cone(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_DrawCone(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), KLGPtrOrInt(a, 6), F(a, 7), F(a, 8), KLGB(a, 9), KLGI32(a, 10));
}
void F_ellipsoid(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_DrawEllipsoid(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), KLGPtrOrInt(a, 6), F(a, 7), F(a, 8), KLGI32(a, 9));
}
void F_wall(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_DrawWall(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), KLGPtrOrInt(a, 6), F(a, 7), F(a, 8));
}
void F_floor(SValue&, CInstance*, CInstance*, int, SValue* a) {
    D3D_DrawFloor(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), KLGPtrOrInt(a, 6), F(a, 7), F(a, 8));
}

}  // namespace

void D3D_RegisterPrimitiveFunctions() {
    Code_RegisterBuiltin("d3d_primitive_begin", F_begin, 1);
    Code_RegisterBuiltin("d3d_primitive_begin_texture", F_begin_texture, 2);
    Code_RegisterBuiltin("d3d_primitive_end", F_end, 0);
    Code_RegisterBuiltin("d3d_vertex", F_vertex, 3);
    // Both spellings of each colour name share one handler.
    Code_RegisterBuiltin("d3d_vertex_color", F_vertex_colour, 5);
    Code_RegisterBuiltin("d3d_vertex_colour", F_vertex_colour, 5);
    Code_RegisterBuiltin("d3d_vertex_texture", F_vertex_texture, 5);
    Code_RegisterBuiltin("d3d_vertex_texture_color", F_vertex_texture_colour, 7);
    Code_RegisterBuiltin("d3d_vertex_texture_colour", F_vertex_texture_colour, 7);
    Code_RegisterBuiltin("d3d_vertex_normal", F_vertex_normal, 6);
    Code_RegisterBuiltin("d3d_vertex_normal_color", F_vertex_normal_colour, 8);
    Code_RegisterBuiltin("d3d_vertex_normal_colour", F_vertex_normal_colour, 8);
    Code_RegisterBuiltin("d3d_vertex_normal_texture", F_vertex_normal_texture, 8);
    Code_RegisterBuiltin("d3d_vertex_normal_texture_color", F_vertex_normal_texture_colour, 10);
    Code_RegisterBuiltin("d3d_vertex_normal_texture_colour", F_vertex_normal_texture_colour, 10);
    Code_RegisterBuiltin("d3d_draw_block", F_block, 9);
    Code_RegisterBuiltin("d3d_draw_cylinder", F_cylinder, 11);
    Code_RegisterBuiltin("d3d_draw_cone", F_cone, 11);
    Code_RegisterBuiltin("d3d_draw_ellipsoid", F_ellipsoid, 10);
    Code_RegisterBuiltin("d3d_draw_wall", F_wall, 9);
    Code_RegisterBuiltin("d3d_draw_floor", F_floor, 9);
}
