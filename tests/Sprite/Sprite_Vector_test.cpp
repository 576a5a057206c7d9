// Vector sprites: payloads made with the vector writer, read from SPRT entries
// and ".kls" files; sizes, boxes and masks; gradients; damaged payloads; and
// drawing with clips on the headless GL context.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "ArchiveFixture.h"
#include "ErrorCapture.h"
#include "Platform/Platform_Http.h"
#include "Support/Support_HttpJobs.h"
#include "GraphicsFixture.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_TPE.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_View.h"
#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"
#include "VectorWriter.h"

using namespace vntools;

namespace {

constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

// One frame: a 20 x 20 pixel red square at the origin (twips 0..400) and a
// green 10 x 10 one inside it; bounds 0..20 pixels.
VectorDef TwoSquares() {
    VectorDef d;
    d.shapes.push_back(VectorSquare(10, 0, 0, 400, kRed));
    d.shapes.push_back(VectorSquare(11, 100, 100, 200, kGreen));
    d.bounds[1] = d.bounds[3] = 400;
    VectorFrame f;
    f.bounds[1] = f.bounds[3] = 400;
    VectorItem a, b;
    a.shape = 0;
    b.shape = 1;
    b.depth = 2;
    f.items = {a, b};
    d.frames.push_back(f);
    return d;
}

std::unique_ptr<CSprite> Parsed(const VectorDef& def, int xorig = 0, int yorig = 0) {
    auto s = std::make_unique<CSprite>();
    const std::vector<uint8_t> bytes = WriteVectorData(def);
    if (!s->LoadVectorData(bytes.data(), bytes.size(), xorig, yorig)) return nullptr;
    s->m_kind = SPRITE_VECTOR;
    return s;
}

// Channels within 3 of each other: full colour through the colour rule comes
// out at 254 of 255, and blending takes a little more.
testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    for (int i = 0; i < 32; i += 8) {
        const int a = int((actual >> i) & 0xFF), e = int((expected >> i) & 0xFF);
        if (abs(a - e) > 3) return testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return testing::AssertionSuccess();
}

}  // namespace

TEST(VectorSprites, FromTheArchiveKeepTheirPagesAndTakeTheirFramesFromTheTimeline) {
    ArchiveWriter writer;
    SpriteDef def;
    def.name = "vec";
    def.kind = 1;
    def.vectorVersion = 8;
    def.frames = {-1, -1};  // two fill pages
    def.collisionKind = 0;
    def.xOrigin = 5;
    def.bboxLeft = 1, def.bboxRight = 9;
    VectorDef v = TwoSquares();
    v.frames.push_back(v.frames[0]);
    def.payload = WriteVectorData(v);
    writer.AddSprite(def);
    FixtureArchive archive(writer);
    Sprite_Init();
    ASSERT_TRUE(Sprite_Load(archive.Chunk("SPRT")));
    const CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_kind, SPRITE_VECTOR);
    EXPECT_TRUE(s->m_vectorFromArchive);
    EXPECT_EQ(s->m_frames.size(), 2u);
    EXPECT_EQ(s->m_numFrames, 2);
    EXPECT_EQ(s->m_width, 20);
    EXPECT_EQ(s->m_height, 20);
    // Not precise: the entry's box and origin stay.
    EXPECT_EQ(s->m_bbox.left, 1);
    EXPECT_EQ(s->m_bbox.right, 9);
    EXPECT_EQ(s->m_xOrigin, 5);
    EXPECT_EQ(s->GetFrameBounds(1).right, 20);
    Sprite_Free();
}

TEST(VectorSprites, FilesAddedAtRunTimeTakeTheBoxOriginAndMasksOfTheirData) {
    TempFolder files;
    LoadSave_SetDirectories(files.path.c_str(), "/nonexistent");
    Sprite_Init();
    VectorDef v = TwoSquares();
    v.bounds[0] = 20;  // min x 1 pixel
    v.maskWidth = 4;
    v.maskHeight = 2;
    // Runs: 3 clear, 2 solid, then a run of 100 solid that the mask cannot hold.
    v.masks = {{0x02, 0x81, 0xE3}, {}};
    const std::vector<uint8_t> bytes = WriteVectorData(v);
    files.Write("shape.KLS", std::string(bytes.begin(), bytes.end()));
    const int index = Sprite_Add("shape.KLS", 1, false, true, false, true, 3, 4);
    ASSERT_GE(index, 0);
    const CSprite* s = Sprite_Get(index);
    EXPECT_EQ(s->m_kind, SPRITE_VECTOR);
    EXPECT_EQ(s->m_width, 4);  // the masks' size
    EXPECT_EQ(s->m_height, 2);
    EXPECT_TRUE(s->m_precise);
    EXPECT_EQ(s->m_bbox.left, 1);
    EXPECT_EQ(s->m_bbox.right, 20);
    EXPECT_EQ(s->m_xOrigin, 3);
    EXPECT_EQ(s->m_yOrigin, 4);
    EXPECT_EQ(s->m_radius, 23);  // origin (3, 4) to the corner (20, 20): 23.3, truncated
    ASSERT_EQ(s->m_masks.size(), 2u);
    EXPECT_EQ(s->m_masks[0].bytes, (std::vector<uint8_t>{0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(s->m_masks[1].bytes, (std::vector<uint8_t>(8, 0)));
    // Replacing takes no vector files.
    EXPECT_EQ(Sprite_Replace(index, "shape.KLS", 1, false, true, false, true, 0, 0), 0);
    HttpClient_Shutdown();
    Http_FreeAll();
    Sprite_Free();
}

TEST(VectorSprites, GradientColoursAndTextures) {
    SVectorFillStyle style;
    style.kind = VECTOR_FILL_GRADIENT;
    style.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    // t = 128: half of each end, each half rounded down (alpha 127 + 127).
    EXPECT_EQ(Vector_GradientColour(style, 128), 0xFE7F7F7Fu);
    EXPECT_EQ(Vector_GradientColour(style, 0), 0xFF000000u);
    EXPECT_EQ(Vector_GradientColour(style, 999), 0xFFFFFFFFu);
    style.stops = {{100, 0xFF0000FFu}, {100, 0xFF00FF00u}};
    EXPECT_EQ(Vector_GradientColour(style, 50), 0xFF0000FFu);   // below the first stop
    EXPECT_EQ(Vector_GradientColour(style, 100), 0xFF0000FFu);  // equal ratios: t = 0
    EXPECT_EQ(Vector_GradientColour(style, 200), 0xFF00FF00u);  // past the last
    // Radial: the centre texel is ratio 0, the corner ratio 360 clamped to 255.
    style.gradientKind = 1;
    style.stops = {{0, kRed}, {255, kBlue}};
    const int radial = Vector_CreateGradientTexture(style);
    const std::vector<uint32_t> texels = TexturePixels(radial);
    ASSERT_EQ(texels.size(), 64u * 64u);
    EXPECT_EQ(texels[31 * 64 + 31], kRed);
    EXPECT_EQ(texels[0], kBlue);
    GR_Texture_Free(radial);
    style.gradientKind = 0;
    const int linear = Vector_CreateGradientTexture(style);
    EXPECT_EQ(TexturePixels(linear).size(), 256u);
    GR_Texture_Free(linear);
    style.gradientKind = 5;
    EXPECT_EQ(Vector_CreateGradientTexture(style), -1);
}

TEST(VectorSprites, DamagedPayloadsAreRejectedOrSkippedWithoutReadingPastThem) {
    VectorDef good = TwoSquares();
    good.version = 6;
    VectorFill gradient;
    gradient.kind = 2;
    gradient.stops = {{0, kRed}, {255, kBlue}};
    good.shapes[0].subshapes[0].fills.push_back(gradient);
    VectorFill bitmapOfNoShape;
    bitmapOfNoShape.kind = 3;
    bitmapOfNoShape.bitmapId = 77;
    good.shapes[0].subshapes[0].fills.push_back(bitmapOfNoShape);
    good.maskWidth = good.maskHeight = 2;
    good.masks = {{0x81}};
    const std::vector<uint8_t> bytes = WriteVectorData(good);
    // Every truncation fails cleanly; the whole payload loads.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CSprite s;
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(n));
        EXPECT_EQ(s.LoadVectorData(cut.data(), cut.size(), 0, 0), 0) << n;
    }
    std::unique_ptr<CSprite> whole = Parsed(good);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->m_vector->shapes[0].subshapes[0].fills[2].bitmapShape, -1);
    EXPECT_GE(whole->m_vector->shapes[0].subshapes[0].fills[1].texture, 0);

    struct Case {
        const char* what;
        void (*damage)(VectorDef&);
        bool loads;
    };
    const Case cases[] = {
        {"triangle index past the vertices", [](VectorDef& d) { d.shapes[0].subshapes[0].meshes[0].fillTris[2] = 9; }, false},
        {"fringe edge past the offsets",
         [](VectorDef& d) {
             d.shapes[0].subshapes[0].meshes[0].fillFringeEdges = {0, 3};
             d.shapes[0].subshapes[0].meshes[0].fillFringeOffsets = {0, 0};
         },
         false},
        {"mask larger than it can be", [](VectorDef& d) { d.maskWidth = d.maskHeight = 1 << 16; }, false},
        {"masks of 16 MB each, 64 MB in all", [](VectorDef& d) { d.maskWidth = d.maskHeight = 1 << 12, d.masks.assign(4, {}); }, true},
        {"masks of 16 MB each, more than 64 MB in all",
         [](VectorDef& d) { d.maskWidth = d.maskHeight = 1 << 12, d.masks.assign(5, {}); }, false},
        {"item of no shape", [](VectorDef& d) { d.frames[0].items[0].shape = 40; }, true},
        {"fill style of no style", [](VectorDef& d) { d.shapes[0].subshapes[0].meshes[0].fillStyle = 12; }, true},
    };
    for (const Case& c : cases) {
        VectorDef d = good;
        c.damage(d);
        EXPECT_EQ(Parsed(d) != nullptr, c.loads) << c.what;
    }
    // Huge counts: a shape count far beyond the bytes.
    std::vector<uint8_t> huge = bytes;
    huge[8] = huge[9] = huge[10] = 0xFF;
    CSprite s;
    EXPECT_EQ(s.LoadVectorData(huge.data(), huge.size(), 0, 0), 0);
    EXPECT_EQ(s.LoadVectorData(nullptr, 0, 0, 0), 0);
    // Bounds beyond any integer clamp, bounds that are not numbers read as 0; the size
    // follows the box and the radius stays finite.
    VectorDef wild = TwoSquares();
    wild.bounds[0] = -1e38f;
    wild.bounds[1] = std::numeric_limits<float>::quiet_NaN();
    wild.bounds[3] = 1e38f;
    wild.frames[0].bounds[1] = std::numeric_limits<float>::infinity();
    wild.frames[0].bounds[3] = -1e38f;
    std::unique_ptr<CSprite> w = Parsed(wild);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_bbox.left, -1000000000);
    EXPECT_EQ(w->m_bbox.right, 0);
    EXPECT_EQ(w->m_bbox.bottom, 1000000000);
    EXPECT_EQ(w->m_height, 1000000000);
    EXPECT_GT(w->m_radius, 0);
    EXPECT_EQ(w->GetFrameBounds(0).right, 0);
    EXPECT_EQ(w->GetFrameBounds(0).bottom, -1000000000);
    // A header word of 0: no tables, data version 4 (8-word meshes, no fringes).
    VectorDef old = TwoSquares();
    old.version = 4;
    std::unique_ptr<CSprite> v4 = Parsed(old);
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(v4->m_vector->version, 4u);
}

TEST(VectorSprites, ShapesContainPointsByTheirTriangles) {
    std::unique_ptr<CSprite> s = Parsed(TwoSquares());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ShapeContainsPoint(10, 100, 100, 0, 1, 1, 110, 110), 1);
    EXPECT_EQ(s->ShapeContainsPoint(10, 100, 100, 0, 1, 1, 125, 110), 0);
    EXPECT_EQ(s->ShapeContainsPoint(10, 100, 100, 0, 2, 2, 135, 110), 1);
    EXPECT_EQ(s->ShapeContainsPoint(10, 100, 100, 90, 1, 1, 110, 95), 1);  // turned up
    EXPECT_EQ(s->ShapeContainsPoint(99, 100, 100, 0, 1, 1, 110, 110), 0);
}

namespace {

class VectorPixels : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        GR_Clear(0xFF000000u, 7, 1.0f);
    }
};

}  // namespace

TEST_F(VectorPixels, FramesDrawAtTheirOriginScaleAndColour) {
    std::unique_ptr<CSprite> s = Parsed(TwoSquares(), 10, 10);
    ASSERT_NE(s, nullptr);
    s->Draw(0xFFFFFF, 0, 100, 100, 2, 2, 0, 1);
    GR_Batch_Flush();
    // The origin (10, 10) sits at (100, 100); the red square covers 80..120.
    EXPECT_TRUE(Near(GraphicsGL_Pixel(85, 85), kRed));
    EXPECT_TRUE(Near(GraphicsGL_Pixel(100, 100), kGreen));  // the inner square, drawn later
    EXPECT_TRUE(Near(GraphicsGL_Pixel(125, 100), 0xFF000000u));
    // A blue draw colour keeps only the blue channel of the fills.
    GR_Clear(0xFF000000u, 7, 1.0f);
    s->Draw(0xFF0000, 0, 100, 100, 2, 2, 0, 1);
    GR_Batch_Flush();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(85, 85), 0xFF000000u));
}

// The stretched form scales the frame to the box from its top-left corner,
// origin aside; the simple form draws in white whatever the draw colour.
TEST_F(VectorPixels, StretchedAndSimpleForms) {
    std::unique_ptr<CSprite> s = Parsed(TwoSquares(), 10, 10);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_width, 20);
    s->DrawStretched(0, 0xFFFFFF, 50, 50, 40, 40, 1);
    GR_Batch_Flush();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(55, 55), kRed));
    EXPECT_TRUE(Near(GraphicsGL_Pixel(70, 70), kGreen));
    EXPECT_TRUE(Near(GraphicsGL_Pixel(45, 45), 0xFF000000u));
    EXPECT_TRUE(Near(GraphicsGL_Pixel(93, 70), 0xFF000000u));

    GR_Clear(0xFF000000u, 7, 1.0f);
    draw_set_colour_native(0xFF0000);
    GR_SetDrawAlpha(0.0f);
    s->DrawSimple(0, 100, 100);
    GR_Batch_Flush();
    GR_Colour_Reset();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(92, 92), kRed)) << "neither the blue draw colour nor alpha 0 reach the frame";
    EXPECT_TRUE(Near(GraphicsGL_Pixel(100, 100), kGreen));
}

TEST_F(VectorPixels, AClipItemLimitsTheItemsUpToItsClipDepth) {
    // A 10 x 10 clip square at (5, 5) over depth 2 .. 3; a red 20 x 20 square
    // at depth 2 shows only inside it; a blue strip at depth 4 draws everywhere.
    VectorDef d;
    d.shapes.push_back(VectorSquare(1, 100, 100, 200, kGreen));  // the clip
    d.shapes.push_back(VectorSquare(2, 0, 0, 400, kRed));
    d.shapes.push_back(VectorSquare(3, 0, 300, 100, kBlue));
    d.bounds[1] = d.bounds[3] = 400;
    VectorFrame f;
    VectorItem clip, inside, after;
    clip.shape = 0;
    clip.depth = 1;
    clip.clipDepth = 3;
    inside.shape = 1;
    inside.depth = 2;
    after.shape = 2;
    after.depth = 4;
    f.items = {clip, inside, after};
    d.frames.push_back(f);
    std::unique_ptr<CSprite> s = Parsed(d);
    ASSERT_NE(s, nullptr);
    s->Draw(0xFFFFFF, 0, 100, 100, 2, 2, 0, 1);
    GR_Batch_Flush();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(120, 120), kRed));          // inside the clip
    EXPECT_TRUE(Near(GraphicsGL_Pixel(105, 105), 0xFF000000u));   // outside it: nothing
    EXPECT_TRUE(Near(GraphicsGL_Pixel(102, 135), kBlue));         // after the clip ended
    // The stencil test is off again for what follows.
    GR_Clear(0xFF000000u, 3, 1.0f);
    draw_set_colour_native(0x00FF00u);
    GR_Draw_Rectangle(false, 0, 0, 20, 20);
    GR_Batch_Flush();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(10, 10), kGreen));
}

TEST_F(VectorPixels, DrawShapeClipGroups) {
    std::unique_ptr<CSprite> s = Parsed(TwoSquares());
    ASSERT_NE(s, nullptr);
    s->DrawShape(-1, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    s->DrawShape(11, 1, 2, 0xFFFFFF, 0, 50, 50, 1, 1, 0, 1);   // clip: 55..65
    s->DrawShape(10, 2, 0, 0xFFFFFF, 0, 50, 50, 1, 1, 0, 1);   // red 50..70, only inside
    s->DrawShape(-2, 0, 0, 0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    GR_Batch_Flush();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(60, 60), kRed));
    EXPECT_TRUE(Near(GraphicsGL_Pixel(52, 52), 0xFF000000u));
    s->DrawShape(10, 0, 0, 0xFFFFFF, 0, 150, 150, 1, 1, 0, 1);  // after the group: everywhere
    GR_Batch_Flush();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(152, 152), kRed));
}

TEST_F(VectorPixels, FringesFadeOutsideTheEdgesOnlyWithAntiAliasing) {
    VectorDef d = TwoSquares();
    d.version = 6;
    VectorMesh& m = d.shapes[0].subshapes[0].meshes[0];
    m.fillFringeEdges = {0, 1};                        // the top edge
    m.fillFringeOffsets = {0, -1, 0, -1, 0, 0, 0, 0};  // its vertices move up
    std::unique_ptr<CSprite> s = Parsed(d);
    ASSERT_NE(s, nullptr);
    s->Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    GR_Batch_Flush();
    EXPECT_TRUE(Near(GraphicsGL_Pixel(110, 99), 0xFF000000u));  // no fringe without anti-aliasing
    GR_Clear(0xFF000000u, 7, 1.0f);
    GR_VectorAntialias = true;
    s->Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    GR_Batch_Flush();
    GR_VectorAntialias = false;
    // Two pixels wide at level 1: half way up, about half the red.
    const uint32_t fringe = GraphicsGL_Pixel(110, 99);
    EXPECT_GT(fringe & 0xFF, 0x20u);
    EXPECT_LT(fringe & 0xFF, 0xE0u);
    EXPECT_TRUE(Near(GraphicsGL_Pixel(110, 96), 0xFF000000u));
    EXPECT_TRUE(Near(GraphicsGL_Pixel(102, 103), kRed));
}

TEST_F(VectorPixels, MeshesOfTooManyVerticesAreSkippedWithAMessage) {
    VectorDef d = TwoSquares();
    VectorMesh& big = d.shapes[0].subshapes[0].meshes[0];
    big.fillVerts.resize(2 * 65537, 0.0f);
    std::unique_ptr<CSprite> s = Parsed(d);
    ASSERT_NE(s, nullptr);
    LogLines log;
    s->Draw(0xFFFFFF, 0, 100, 100, 1, 1, 0, 1);
    GR_Batch_Flush();
    EXPECT_EQ(log.Count("SWF subshape has too many verts!!"), 1);
    EXPECT_TRUE(Near(GraphicsGL_Pixel(102, 102), 0xFF000000u));  // the big mesh is not drawn
    EXPECT_TRUE(Near(GraphicsGL_Pixel(110, 110), kGreen));       // the rest is
}

namespace {

// Drawing read through the draw log: the vertices every batch received, in
// the drawing plane before world, view and projection (the matrix store
// needs the device, hence the headless context). Leaves the matrices, the
// viewport and the shader as the display has them.
class VectorDrawLog : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        savedPort = GR_GLViewPort;
        GR_Batch_Flush();
        GR_DrawLog_Reset();
        g_GRDrawLogOn = true;
    }
    void TearDown() override {
        if (!GraphicsGL_Open()) return;
        GR_Batch_Flush();
        g_GRDrawLogOn = false;
        GR_VectorAntialias = false;
        Shader_Request(nullptr);
        GR_GLViewPort = savedPort;
        float identity[16];
        Matrix_Identity(identity);
        GR_SetMatrix(MATRIX_WORLD, identity);
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    }
    // The triangle vertices drawn since the log was reset, in order, and the
    // textures of the batches that took them.
    static std::vector<SVertexPosColourTex> Drawn(std::vector<const CTexture*>* textures = nullptr) {
        GR_Batch_Flush();
        std::vector<SVertexPosColourTex> out;
        for (const SGRDrawRecord& r : g_GRDrawLog)
            if (r.call && std::string(r.call) == "GR_Batch_Flush" && r.primitive == GR_PRIM_TRIANGLELIST) {
                out.insert(out.end(), r.vertices.begin(), r.vertices.end());
                if (textures) textures->push_back(r.object);
            }
        return out;
    }
    SViewPort savedPort;
};

}  // namespace

TEST_F(VectorDrawLog, FringesKeepTheirWidthOnScreenThroughWorldViewAndViewport) {
    // The red square's top edge (y 100 once placed) has fringe offsets of one
    // unit upwards; at level 1 the fringe is 2 pixels on screen, whatever
    // scales the world, the view and the viewport add.
    VectorDef d = TwoSquares();
    d.version = 6;
    VectorMesh& m = d.shapes[0].subshapes[0].meshes[0];
    m.fillFringeEdges = {0, 1};
    m.fillFringeOffsets = {0, -1, 0, -1, 0, 0, 0, 0};
    std::unique_ptr<CSprite> s = Parsed(d);
    ASSERT_NE(s, nullptr);
    const struct {
        const char* name;
        float viewX, viewW, viewH, worldScale;
        int portW, portH;
        float fringeY;  // the fringe's outer edge in the drawing plane
    } cases[] = {
        {"one pixel per unit", 0, 320, 568, 1, 320, 568, 98},
        {"a view of half the size: twice the pixels", 0, 160, 284, 1, 320, 568, 99},
        {"a world scaled by 4", 0, 320, 568, 4, 320, 568, 99.5f},
        {"a viewport of half the view", 0, 320, 568, 1, 160, 284, 96},
        {"no viewport: the level in shape units", 0, 320, 568, 1, 0, 0, 100 - 0.05f},
        {"a view a million pixels along", 1e6f, 320, 568, 1, 320, 568, 98},
    };
    GR_VectorAntialias = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GR_DrawLog_Reset();
        GR_SetViewTransform(c.viewX, 0, c.viewW, c.viewH, 0);
        float world[16];
        Matrix_Identity(world);
        world[0] = world[5] = c.worldScale;
        GR_SetMatrix(MATRIX_WORLD, world);
        GR_GLViewPort = SViewPort{0, 0, c.portW, c.portH};
        s->DrawVectorFrame(0, 0xFFFFFF, 0, 0, c.viewX + 100, 100, 1, 1, 0, 1);
        const std::vector<SVertexPosColourTex> v = Drawn();
        ASSERT_GE(v.size(), 6u);
        // Inner a, inner b, fringe a; fringe a, inner b, fringe b.
        EXPECT_NEAR(v[0].y, 100, 1e-3);
        EXPECT_NEAR(v[2].x, c.viewX + 100, 1e-3);
        EXPECT_NEAR(v[2].y, c.fringeY, 1e-3);
        EXPECT_NEAR(v[5].x, c.viewX + 120, 1e-3);
        EXPECT_NEAR(v[5].y, c.fringeY, 1e-3);
        EXPECT_EQ(v[2].colour >> 24, 0u);  // the fringe fades out
    }
}

TEST_F(VectorDrawLog, WithAShaderSolidColoursReadOneTexelOfTheFirstPage) {
    // The red square also has a blue outline strip, drawn from its line part.
    VectorDef d = TwoSquares();
    VectorSubshape& sub = d.shapes[0].subshapes[0];
    sub.lineColours = {kBlue};
    sub.meshes[0].lineColour = 0;
    sub.meshes[0].lineVerts = {0, 0, 400, 0, 400, 20, 0, 20};
    sub.meshes[0].lineTris = {0, 1, 2, 0, 2, 3};
    CShader shader;  // program -1: drawn through the built-in programs
    const struct {
        const char* name;
        bool shader, entries, pageAlive, textured;
    } cases[] = {
        {"a shader and a page", true, true, true, true},
        {"no shader", false, true, true, false},
        {"no page entries", true, false, true, false},
        {"the page texture freed", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSprite> s = Parsed(d);
        ASSERT_NE(s, nullptr);
        std::unique_ptr<CBitmap32> sheet(GR_Bitmap32_CreateFilled(64, 32, 0xFFFFFF));
        const int page = GR_Texture_CreateFromBitmap(sheet.get());
        const STextureEntry* pageEntry = GR_Texture_Get(page);
        ASSERT_NE(pageEntry, nullptr);
        const CTexture* pageTexture = pageEntry->texture;
        if (c.entries) {
            // The first entry's source corner is (16, 8) on the 64 x 32 page.
            s->m_frames.push_back(TPE_CreateOwn(STexturePageEntry{16, 8, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)}));
            s->m_frames.push_back(TPE_CreateOwn(STexturePageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)}));
            s->m_ownEntries = true;
        }
        if (!c.pageAlive) GR_Texture_Free(page);
        Shader_Request(c.shader ? &shader : nullptr);
        GR_DrawLog_Reset();
        s->DrawVectorFrame(0, 0xFFFFFF, 0, 0, 100, 100, 1, 1, 0, 1);
        std::vector<const CTexture*> textures;
        const std::vector<SVertexPosColourTex> v = Drawn(&textures);
        Shader_Request(nullptr);
        // The fill, the line and the second square all take the page, or none does.
        ASSERT_FALSE(textures.empty());
        for (const CTexture* t : textures) EXPECT_EQ(t, c.textured ? pageTexture : nullptr);
        ASSERT_EQ(v.size(), 18u);
        for (const SVertexPosColourTex& p : v) {
            EXPECT_FLOAT_EQ(p.u, c.textured ? 16.0f / 64 : 0.0f);
            EXPECT_FLOAT_EQ(p.v, c.textured ? 8.0f / 32 : 0.0f);
        }
        // The colours are those of the untextured draw.
        EXPECT_TRUE(Near(v[0].colour, kRed));
        EXPECT_TRUE(Near(v[6].colour, kBlue));
        EXPECT_TRUE(Near(v[12].colour, kGreen));
        if (c.pageAlive) GR_Texture_Free(page);
    }
}

// An item's colour multiply and add are any 32-bit words of the data; the
// drawn colour is add + multiply x (style colour x draw colour >> 8) >> 8,
// each channel clamped to 0..255, for the extreme words as for the usual ones.
TEST_F(VectorDrawLog, ItemColourTransformsOfAnyWordStayInRange) {
    // Style channels red 254, green 128, blue 0, alpha 255; through a white
    // draw colour at alpha 1 they weigh 253, 127, 0 and 254.
    const uint32_t style = 0xFF0080FEu;
    const int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t multiply, add;
        uint32_t drawn;  // 0xAABBGGRR
    } cases[] = {
        {256, 0, 0xFE007FFDu},
        {highest, 0, 0xFF00FFFFu},
        {lowest, 0, 0x00000000u},
        {0, 0, 0x00000000u},
        {0, 100, 0x64646464u},
        {16777216, 0, 0xFF00FFFFu},
        {256, highest, 0xFFFFFFFFu},
        {256, lowest, 0x00000000u},
        {128, -50, 0x4D000D4Cu},
        {-256, 255, 0x01FF8002u},
        {lowest, highest, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "multiply " << c.multiply << ", add " << c.add);
        VectorDef d;
        d.shapes.push_back(VectorSquare(10, 0, 0, 400, style));
        d.bounds[1] = d.bounds[3] = 400;
        VectorFrame f;
        f.bounds[1] = f.bounds[3] = 400;
        VectorItem item;
        for (int i = 0; i < 4; ++i) {
            item.multiply[i] = c.multiply;
            item.add[i] = c.add;
        }
        f.items = {item};
        d.frames.push_back(f);
        std::unique_ptr<CSprite> s = Parsed(d);
        ASSERT_NE(s, nullptr);
        GR_DrawLog_Reset();
        s->DrawVectorFrame(0, 0xFFFFFF, 0, 0, 100, 100, 1, 1, 0, 1);
        const std::vector<SVertexPosColourTex> v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        for (const SVertexPosColourTex& p : v) EXPECT_EQ(p.colour, c.drawn) << std::hex << p.colour;
    }
}
