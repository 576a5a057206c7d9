// The texture table and the textured-quad routines: slots and their reuse,
// texel factors from the storage size, and the quads each routine puts into
// the vertex batch (corners, texture rectangles, clipping, rotation thresholds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "GraphicsFixture.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3DPrimitive.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"

namespace {

// The vertices of the quads drawn by f, as flushed from the batch.
template <typename F>
std::vector<SVertexPosColourTex> Drawn(F f, int* result = nullptr) {
    // The log is emptied and switched on only around f, so the result holds this draw's records
    // alone, not those of earlier tests or later flushes.
    GR_DrawLog_Reset();
    g_GRDrawLogOn = true;
    const int r = f();
    // Quads wait in the batch until a flush, so f's vertices reach the log here, before logging is
    // switched off.
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    if (result) *result = r;
    std::vector<SVertexPosColourTex> v;
    // Only records made by GR_Batch_Flush are gathered; records other calls leave in the log are
    // skipped.
    for (const SGRDrawRecord& rec : g_GRDrawLog)
        if (strcmp(rec.call, "GR_Batch_Flush") == 0) v.insert(v.end(), rec.vertices.begin(), rec.vertices.end());
    return v;
}

// Each extreme starts at a sentinel any drawn vertex replaces; an empty vector returns the
// sentinel itself.
float MinX(const std::vector<SVertexPosColourTex>& v) {
    float m = 1e9f;
    for (const auto& p : v) m = std::min(m, p.x);
    return m;
}
float MaxX(const std::vector<SVertexPosColourTex>& v) {
    float m = -1e9f;
    for (const auto& p : v) m = std::max(m, p.x);
    return m;
}
float MaxU(const std::vector<SVertexPosColourTex>& v) {
    float m = -1e9f;
    for (const auto& p : v) m = std::max(m, p.u);
    return m;
}

// A 64 x 32 page with one entry: stored pixels (8, 4) 16 x 8 on the page, lying
// at (4, 2) of a 24 x 12 untrimmed image.
struct Page {
    // Members are built in declaration order, so the texture exists before the entry that stores
    // its index; the destructor frees the entry first.
    int texture = GR_Texture_CreateEmpty(64, 32);
    // With the stored pixels at x 8..24 and y 4..12 of the 64 x 32 page, texture coordinates run u
    // 0.125..0.375 and v 0.125..0.375, as the region tests below expect.
    TPE entry = TPE_CreateOwn(STexturePageEntry{8, 4, 16, 8, 4, 2, 16, 8, 24, 12, int16_t(texture)});
    ~Page() {
        TPE_Free(entry);
        GR_Texture_Free(texture);
    }
    STexturePageEntry& E() { return *TPE_Get(entry); }
};

}  // namespace

TEST(TextureTable, SlotsAreReusedAndInvalidIndicesAnswerFalse) {
    const int a = GR_Texture_CreateEmpty(4, 4), b = GR_Texture_CreateEmpty(8, 8);
    ASSERT_GE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(GR_Texture_GetGLObject(b)->textureIndex, b);
    GR_Texture_Free(a);
    EXPECT_FALSE(GR_Texture_Exists(a));
    // Freeing an index whose slot is already empty is ignored.
    GR_Texture_Free(a);  // ignored
    const int c = GR_Texture_CreateEmpty(2, 2);
    // The freed slot is handed out again, so an index kept from before now names the new texture.
    EXPECT_EQ(c, a);  // a stale index names the new texture
    // -1 and 1 << 20 lie outside the table: drawing returns 0 and the used width answers 1.0.
    for (int bad : {-1, 1 << 20}) {
        EXPECT_FALSE(GR_Texture_Exists(bad));
        EXPECT_EQ(GR_Texture_Draw(bad, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1), 0);
        EXPECT_FLOAT_EQ(GR_Texture_GetUsedWidth(bad), 1.0f);
    }
    // A default-constructed entry handle draws nothing and returns 0.
    EXPECT_EQ(GR_TPE_Draw(TPE{}, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1), 0);
    GR_Texture_Free(b);
    GR_Texture_Free(c);
}

TEST(TextureTable, TexelFactorsComeFromTheStorage) {
    const uint32_t pixels[6] = {};
    // A 3 x 2 image may sit in wider storage: the texel width is 1 / storage width and the used
    // width 3 / storage width, which is also the largest u a full draw reaches.
    const int t = GR_Texture_Create(3, 2, pixels, sizeof pixels);
    const STextureEntry* e = GR_Texture_Get(t);
    ASSERT_NE(e, nullptr);
    const CTexture* object = e->texture;
    EXPECT_EQ(e->width, 3);
    EXPECT_FLOAT_EQ(e->texelWidth, 1.0f / float(object->width));
    EXPECT_FLOAT_EQ(GR_Texture_GetUsedWidth(t), 3.0f / float(object->width));
    // Drawn at (10, 20) without scaling, the 3-pixel-wide texture spans x 10..13.
    const auto v = Drawn([&] { return GR_Texture_DrawSimple(t, 10, 20); });
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(MaxX(v), 13);
    EXPECT_FLOAT_EQ(MaxU(v), 3.0f / float(object->width));
    GR_Texture_Free(t);
    // Sizes no image can have are refused, or give a texture of size 0.
    EXPECT_EQ(GR_Texture_Create(1 << 20, 1 << 20, nullptr, size_t(1) << 42), -1);
    // An unmakeable width still yields an index: its object has no pixels and the table records
    // width 0.
    const int huge = GR_Texture_CreateEmpty(1 << 20, 4);
    EXPECT_EQ(GR_Texture_GetGLObject(huge)->pixels, nullptr);
    EXPECT_EQ(GR_Texture_Get(huge)->width, 0);
    GR_Texture_Free(huge);
}

TEST(TextureTable, ZeroSizesBecomeOneOrEight) {
    Page p;
    // The draw raises a crop width of 0 to 1 and writes it back into the entry, so the quad is 1
    // pixel wide.
    p.E().cropW = 0;
    const auto v = Drawn([&] { return GR_TPE_Draw(p.entry, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1); });
    EXPECT_EQ(p.E().cropW, 1);
    EXPECT_FLOAT_EQ(MaxX(v) - MinX(v), 1);
    // Texture made from no data: drawn 8 wide, with texel width 1 / 8 = 0.125.
    const int empty = GR_Texture_CreateFromData(nullptr, 0);
    const auto w = Drawn([&] { return GR_Texture_Draw(empty, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1); });
    EXPECT_FLOAT_EQ(MaxX(w), 8);
    EXPECT_FLOAT_EQ(GR_Texture_Get(empty)->texelWidth, 0.125f);
    GR_Texture_Free(empty);
}

TEST(TextureTable, PartsAreClippedToTheStoredPixels) {
    Page p;
    struct Case {
        const char* name;
        float left, top, w, h;
        size_t vertices;
        float x0, x1, u0, u1;  // drawn at (100, 100), scale 1
    } cases[] = {
        {"inside the trimmed border", 0, 0, 3, 2, 0, 0, 0, 0, 0},
        {"starting in the border", 2, 2, 6, 4, 6, 102, 106, 8.0f / 64, 12.0f / 64},
        {"running past the right edge", 16, 4, 20, 4, 6, 100, 104, 20.0f / 64, 24.0f / 64},
    };
    // Part rectangles are in untrimmed image pixels, whose stored pixels lie at x 4..20. A part at
    // 2 wide 6 clips to 4..8, drawn at 100 + (4 - 2) = 102 to 106, u (8 + 0) / 64 to 12 / 64; one
    // at 16 wide 20 clips to 16..20, drawn 100..104, u 20 / 64 to 24 / 64; one at 0 wide 3 lies
    // wholly in the border and draws nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DrawPart and DrawGeneral must clip the same way.
        for (bool general : {false, true}) {
            int result = 0;
            const auto v = Drawn(
                [&] {
                    return general ? GR_TPE_DrawGeneral(p.entry, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, c.left, c.top, c.w, c.h, 100, 100, 1, 1, 0, 1)
                                   : GR_TPE_DrawPart(p.entry, 0xFFFFFF, c.left, c.top, c.w, c.h, 100, 100, 1, 1, 0, 1);
                },
                &result);
            // A part clipped away entirely still returns 1.
            EXPECT_EQ(result, 1);
            ASSERT_EQ(v.size(), c.vertices);
            // The empty case has no extremes to compare; MinX would answer its sentinel.
            if (v.empty()) continue;
            EXPECT_FLOAT_EQ(MinX(v), c.x0);
            EXPECT_FLOAT_EQ(MaxX(v), c.x1);
            EXPECT_FLOAT_EQ(MaxU(v), c.u1);
        }
    }
}

TEST(TextureTable, RotationThresholdsDifferByRoutine) {
    const int t = GR_Texture_CreateEmpty(16, 16);
    // At 0.0005 radians GR_Texture_Draw draws unrotated while GR_Texture_DrawGeneral turns the
    // quad, so the two routines use different thresholds.
    const float angle = 0.0005f;
    const auto plain = Drawn([&] { return GR_Texture_Draw(t, 0xFFFFFF, 0, 0, 0, 0, 10, 10, angle, 1); });
    const auto general = Drawn([&] { return GR_Texture_DrawGeneral(t, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 16, 16, 0, 0, 10, 10, angle, 1); });
    ASSERT_EQ(plain.size(), 6u);
    ASSERT_EQ(general.size(), 6u);
    // Vertex 1 is taken as the top-right corner.
    EXPECT_FLOAT_EQ(plain[1].y, 0);  // top-right stays on the top edge
    EXPECT_LT(general[1].y, -0.01f);  // turned counter-clockwise: up
    GR_Texture_Free(t);
}

TEST(TextureTable, AlphaIsClampedInEveryConversion) {
    Page p;
    for (float alpha : {1.5f, -0.2f}) {
        // Alpha above 1 clamps to 255 and below 0 to 0, in the top byte of the vertex colour.
        const uint32_t expected = alpha > 1 ? 0xFFu : 0u;
        const auto a = Drawn([&] { return GR_Texture_Draw(p.texture, 0x123456, 0, 0, 0, 0, 1, 1, 0, alpha); });
        const auto b = Drawn([&] { return GR_TPE_DrawGeneral(p.entry, 0, 0, 0, 0, 4, 2, 4, 4, 0, 0, 1, 1, 0, alpha); });
        const auto c = Drawn([&] { return GR_TPE_Draw(p.entry, 0x123456, 0, 0, 0, 0, 1, 1, 0, alpha); });
        for (const auto* v : {&a, &b, &c}) {
            ASSERT_FALSE(v->empty());
            EXPECT_EQ((*v)[0].colour >> 24, expected) << alpha;
        }
        // Clamping alpha leaves the RGB part 0x123456 unchanged.
        EXPECT_EQ(a[0].colour & 0xFFFFFF, 0x123456u);
    }
}

TEST(TextureTable, TiledDrawsStartAtTheRemainderAndRefuseBadScales) {
    const int t = GR_Texture_CreateEmpty(32, 32);
    int result = 0;
    // Tiling across x from -5 with 32-wide tiles over 64 pixels gives columns at -5, 27 and 59; 59
    // is still inside, 91 is not.
    const auto v = Drawn([&] { return GR_Texture_DrawTiled(t, true, false, 0xFFFFFF, 0, 0, -5, 0, 1, 1, 0, 0, 64, 32, 1); }, &result);
    EXPECT_EQ(result, 1);
    ASSERT_GE(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, -5);  // the first column; the next would start at 27
    EXPECT_EQ(v.size(), 3u * 4);  // columns at -5, 27 and 59
    Page p;
    // A negative x scale is refused: nothing is drawn and 0 is returned.
    EXPECT_EQ(GR_TPE_DrawTiled(p.entry, true, true, 0xFFFFFF, 0, 0, 0, 0, -1, 1, 0, 0, 0, 0, 1), 0);
    // A scale of 0.01 on a 64 x 64 area is refused as well.
    EXPECT_EQ(GR_Texture_DrawTiled(t, true, true, 0xFFFFFF, 0, 0, 0, 0, 0.01f, 1, 0, 0, 64, 64, 1), 0);
    GR_Texture_Free(t);
}

TEST(TextureTable, ScriptValuesResolveThroughTheTableOrTheHandles) {
    Page p;
    int texture = -2;
    TPE entry;
    // -1 resolves to no texture.
    EXPECT_EQ(GR_Texture_ResolveScriptValue(-1, &texture, &entry), SCRIPT_TEXTURE_NONE);
    // A table index resolves as itself, returned through texture.
    EXPECT_EQ(GR_Texture_ResolveScriptValue(p.texture, &texture, &entry), SCRIPT_TEXTURE_INDEX);
    EXPECT_EQ(texture, p.texture);
    // Page references lie above 16384, out of the range the index test above uses.
    const int64_t reference = GR_Texture_PageReference(p.entry);
    EXPECT_GT(reference, 16384);
    EXPECT_EQ(GR_Texture_ResolveScriptValue(reference, &texture, &entry), SCRIPT_TEXTURE_PAGE);
    EXPECT_EQ(entry, p.entry);
    // Changing the upper 32 bits of a valid reference, or passing a number that is neither index
    // nor reference, resolves to invalid.
    EXPECT_EQ(GR_Texture_ResolveScriptValue(reference + (int64_t(1) << 32), &texture, &entry), SCRIPT_TEXTURE_INVALID);
    EXPECT_EQ(GR_Texture_ResolveScriptValue(12345678, &texture, &entry), SCRIPT_TEXTURE_INVALID);
}

// 3-D primitives given a page reference map their coordinates into its region.
TEST(TextureTable, PrimitivesOnAPageReferenceMapIntoItsRegion) {
    Page p;
    const auto v = Drawn([&] {
        // Given a page reference, vertex coordinates 0..1 map into the entry's region: u 8 /
        // 64..24 / 64 and v 4 / 32..12 / 32.
        D3D_PrimitiveBegin(GR_PRIM_TRIANGLELIST, GR_Texture_PageReference(p.entry));
        D3D_VertexTexture(0, 0, 0, 0, 0);
        D3D_VertexTexture(1, 0, 0, 1, 0);
        D3D_VertexTexture(1, 1, 0, 1, 1);
        D3D_PrimitiveEnd();
        return 1;
    });
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].u, 8.0f / 64);
    EXPECT_FLOAT_EQ(v[0].v, 4.0f / 32);
    EXPECT_FLOAT_EQ(v[2].u, 24.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 12.0f / 32);
}

// The shapes map their texture coordinates into a page reference's region too:
// with repeats of 1 every shape spans exactly the entry's rectangle.
TEST(TextureTable, ShapesOnAPageReferenceMapIntoItsRegion) {
    Page p;
    const int64_t ref = GR_Texture_PageReference(p.entry);
    struct Shape {
        const char* name;
        void (*draw)(int64_t);
    };
    const Shape shapes[] = {
        {"block", [](int64_t t) { D3D_DrawBlock(0, 0, 0, 10, 10, 10, t, 1, 1); }},
        {"cylinder", [](int64_t t) { D3D_DrawCylinder(0, 0, 0, 10, 10, 10, t, 1, 1, true, 8); }},
        {"cone", [](int64_t t) { D3D_DrawCone(0, 0, 0, 10, 10, 10, t, 1, 1, true, 8); }},
        {"ellipsoid", [](int64_t t) { D3D_DrawEllipsoid(0, 0, 0, 10, 10, 10, t, 1, 1, 8); }},
        {"wall", [](int64_t t) { D3D_DrawWall(0, 0, 0, 10, 0, 10, t, 1, 1); }},
        {"floor", [](int64_t t) { D3D_DrawFloor(0, 0, 0, 10, 10, 10, t, 1, 1); }},
    };
    // With repeats of 1 each shape's u and v must span exactly the entry's rectangle, no more and
    // no less.
    for (const Shape& shape : shapes) {
        const auto v = Drawn([&] {
            shape.draw(ref);
            return 1;
        });
        ASSERT_FALSE(v.empty()) << shape.name;
        float minU = 1e9f, maxU = -1e9f, minV = 1e9f, maxV = -1e9f;
        for (const auto& q : v) {
            minU = std::min(minU, q.u), maxU = std::max(maxU, q.u);
            minV = std::min(minV, q.v), maxV = std::max(maxV, q.v);
        }
        EXPECT_FLOAT_EQ(minU, 8.0f / 64) << shape.name;
        EXPECT_FLOAT_EQ(maxU, 24.0f / 64) << shape.name;
        EXPECT_FLOAT_EQ(minV, 4.0f / 32) << shape.name;
        EXPECT_FLOAT_EQ(maxV, 12.0f / 32) << shape.name;
    }
    // A texture index keeps the coordinates as given.
    const auto plain = Drawn([&] {
        // Drawn with a plain texture index and repeats 2 and 3, the wall's u reaches 2, unmapped.
        D3D_DrawWall(0, 0, 0, 10, 0, 10, p.texture, 2, 3);
        return 1;
    });
    ASSERT_FALSE(plain.empty());
    EXPECT_FLOAT_EQ(MaxU(plain), 2.0f);
}

// draw_texture_flush drops the GL copies, except of textures marked to keep;
// the next bind uploads them again.
TEST(TextureTable, TextureFlushReleasesTheGLCopies) {
    // Graphics start-up empties the texture table, so this test's textures start fresh.
    GraphicsLog_Start();
    // The flush routine is found by name through CallBuiltinNamed only after this registration.
    GPU_RegisterFlushFunctions();
    const uint32_t pixels[4] = {};
    const int a = GR_Texture_Create(2, 2, pixels, sizeof pixels), b = GR_Texture_Create(2, 2, pixels, sizeof pixels);
    CTexture* ta = GR_Texture_GetGLObject(a);
    CTexture* tb = GR_Texture_GetGLObject(b);
    ASSERT_TRUE(ta->HasGL());
    // TEXTURE_KEEP exempts b from the flush, so its GL copy survives.
    tb->flags |= TEXTURE_KEEP;
    CallBuiltinNamed("draw_texture_flush");
    EXPECT_FALSE(ta->HasGL());
    EXPECT_TRUE(tb->HasGL());
    // Binding a flushed texture uploads its GL copy again.
    TexturesM_SetTexture(0, ta);
    EXPECT_TRUE(ta->HasGL());
    GR_Texture_Free(a);
    GR_Texture_Free(b);
}
