// The 3-D primitive builder and shapes as a model records them, the recorder's
// lists, recolouring, GL buffers, the model text format and the d3d_model_*
// built-ins of the older format. GL is off and logged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_D3DPrimitive.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Model.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "GraphicsFixture.h"
#include "LongFolder.h"
#include "IO/iPad/LoadSave.h"
#include "Run/Run_Lists.h"

namespace {

SValue R(double d) { return SValue::Real(d); }
SValue S(const char* t) {
    SValue v;
    v.SetString(t);
    return v;
}

// Vertex counts of the last drawn node's triangle, line and point lists, plus its gpu figure. The
// counts are vertices, so three triangles read as 9.
struct SCounts {
    int triangles = 0, lines = 0, points = 0, gpu = 0;
};
SCounts Counts() {
    SCounts c;
    Model_LastNodeCounts(&c.triangles, &c.lines, &c.points, &c.gpu);
    return c;
}

class Models : public testing::Test {
protected:
    // Each test starts with the logged graphics device, a white draw colour, the older model
    // format and a fresh model. The save and bundle folders are named by process id so that
    // concurrent runs do not share them. TearDown removes them and restores the newer format.
    void SetUp() override {
        GraphicsLog_Start();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        GR_DrawColour = 0xFFFFFFFFu;
        Run_NewFormat = false;
        Function_Free();
        D3D_RegisterFunctions();
        folder = std::filesystem::temp_directory_path() / ("vn_models_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "save");
        std::filesystem::create_directories(folder / "bundle");
        LoadSave_SetDirectories((folder / "save").string().c_str(), (folder / "bundle").string().c_str());
        model = Model_Create();
    }
    void TearDown() override {
        Model_FreeAll();
        Function_Free();
        Run_NewFormat = true;
        GR_DrawColour = 0xFFFFFFFFu;
        std::filesystem::remove_all(folder);
        ResetErrorRoad();
    }
    // Appends one item of the given kind with its slots. In this file, kind 0 opens a primitive
    // whose first slot is the primitive type, kind 2 adds a vertex at x, y, z, and kind 1 closes
    // the primitive.
    void Add(int kind, std::vector<double> slots = {}) { Model_AddItem(model, kind, slots.data(), int(slots.size())); }
    // A primitive of n vertices at (i, i % 2 * 10 + i / 7, 0).
    void Primitive(int kind, int n) {
        Add(0, {double(kind)});
        // x equals the vertex index, so the list checks below read each emitted vertex's origin
        // from x.
        for (int i = 0; i < n; ++i) Add(2, {double(i), double(i % 2 * 10 + i / 7), 0});
        Add(1);
    }
    std::filesystem::path folder;
    int model = -1;
};

}  // namespace

TEST_F(Models, StripsAndFansBecomeListsInTheirWinding) {
    Primitive(GR_PRIM_TRIANGLESTRIP, 5);
    Primitive(GR_PRIM_TRIANGLEFAN, 2);
    Primitive(GR_PRIM_LINESTRIP, 3);
    Primitive(GR_PRIM_POINTLIST, 4);
    Model_Draw(model, -1, 0, 0, 0);
    const SCounts c = Counts();
    // The counts are vertices: the 5-vertex strip gives 3 triangles (9), the 2-vertex fan gives
    // none, and the 3-vertex line strip gives 2 segments (4).
    EXPECT_EQ(c.triangles, 9);
    EXPECT_EQ(c.lines, 4);
    EXPECT_EQ(c.points, 4);
    const SVertexPosNormalColourTex* t = Model_LastNodeList(0);
    // The triangles are (0, 1, 2), (3, 2, 1) and (2, 3, 4): every second strip triangle is
    // reversed so that all keep one winding.
    const int want[9] = {0, 1, 2, 3, 2, 1, 2, 3, 4};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i].x, float(want[i])) << i;
    const SVertexPosNormalColourTex* l = Model_LastNodeList(1);
    // The line strip 0, 1, 2 becomes (0, 1) and (1, 2): vertex 1 ends the first segment and starts
    // the second.
    EXPECT_EQ(l[1].x, 1.0f);
    EXPECT_EQ(l[2].x, 1.0f);
}

TEST_F(Models, LongPrimitivesStayContinuousAcrossTheBuilder) {
    // Expected vertex counts: a triangle strip or fan of n vertices gives 3 (n - 2), a line strip
    // gives 2 (n - 1), and lists give n. For example, 2501 strip vertices give 7497.
    struct Case {
        int kind, n, triangles, lines;
    };
    // Strips and fans continue with the vertices they need; lists restart empty.
    const Case cases[] = {{GR_PRIM_LINESTRIP, 2500, 0, 2 * 2499}, {GR_PRIM_TRIANGLESTRIP, 2501, 3 * 2499, 0},
                          {GR_PRIM_TRIANGLEFAN, 2200, 3 * 2198, 0}, {GR_PRIM_TRIANGLELIST, 1000, 1000, 0}, {GR_PRIM_LINELIST, 2500, 0, 2500}};
    for (const Case& c : cases) {
        // Cleared for each case so that the draw holds only this primitive.
        Model_Clear(model);
        Primitive(c.kind, c.n);
        Model_Draw(model, -1, 0, 0, 0);
        EXPECT_EQ(Counts().triangles, c.triangles) << c.kind;
        EXPECT_EQ(Counts().lines, c.lines) << c.kind;
        if (c.kind == GR_PRIM_LINESTRIP) {
            const SVertexPosNormalColourTex* l = Model_LastNodeList(1);
            // Segment i must end at vertex i + 1, so no joint is lost or doubled anywhere along
            // the 2499 segments.
            for (int i = 0; i < c.lines / 2; ++i) ASSERT_EQ(l[2 * i + 1].x, float(i + 1)) << i;
        }
        if (c.kind == GR_PRIM_TRIANGLESTRIP) {
            // The same triangles, in the same winding, as one strip of every vertex.
            const SVertexPosNormalColourTex* t = Model_LastNodeList(0);
            for (int i = 0; i < c.n - 2; ++i) {
                // Even triangles are (i, i + 1, i + 2) and odd ones are (i + 2, i + 1, i); for i =
                // 1 that gives (3, 2, 1).
                const int a = i % 2 ? i + 2 : i, b = i + 1, d = i % 2 ? i : i + 2;
                ASSERT_EQ(t[3 * i].x, float(a)) << i;
                ASSERT_EQ(t[3 * i + 1].x, float(b)) << i;
                ASSERT_EQ(t[3 * i + 2].x, float(d)) << i;
            }
        }
        if (c.kind == GR_PRIM_TRIANGLEFAN) {
            const SVertexPosNormalColourTex* t = Model_LastNodeList(0);
            // Every fan triangle begins at vertex 0, so the hub is carried along wherever the
            // builder continues.
            for (int i = 0; i < c.n - 2; ++i) ASSERT_EQ(t[3 * i].x, 0.0f) << i;
        }
    }
}

TEST_F(Models, ShapesClampTheirStepsAndSkipEmptyWalls) {
    struct Case {
        int kind;
        std::vector<double> slots;
        int triangles;
    };
    // The expected counts are vertices, six per wall segment. Steps of 0 or 2 are raised to 3
    // segments (18), and 200 is capped at 128 (768). Closing adds two fans of 3 triangles (36),
    // and 24 steps give 12 rings of 48 triangles. A wall whose two ends share x and y draws
    // nothing.
    const std::vector<Case> cases = {
        {11, {0, 0, 0, 10, 10, 10, 1, 1, 0, 0}, 3 * 6},          // open cylinder, steps 0: 3 segments
        {11, {0, 0, 0, 10, 10, 10, 1, 1, 0, 2}, 3 * 6},
        {12, {0, 0, 0, 10, 10, 10, 1, 1, 0, 200}, 3 * 256},      // 128 segments
        {11, {0, 0, 0, 10, 10, 10, 1, 1, 1, 3}, 3 * (6 + 3 + 3)},  // closed: two fans of 3
        {13, {0, 0, 0, 10, 10, 10, 1, 1, 24}, 12 * 3 * 48},      // 12 rings
        {10, {0, 0, 0, 10, 10, 10, 1, 1}, 36},
        {14, {5, 5, 0, 5, 5, 10, 1, 1}, 0},                      // a wall of no length
        {15, {0, 0, 0, 10, 10, 10, 1, 1}, 6},
    };
    for (const Case& c : cases) {
        Model_Clear(model);
        Add(c.kind, c.slots);
        // Repeat is set to 0 before the draw and checked after it, so drawing a shape must leave
        // the texture repeat setting as it found it.
        GR_Texture_SetRepeat(0);
        Model_Draw(model, -1, 0, 0, 0);
        EXPECT_EQ(Counts().triangles, c.triangles) << c.kind;
        EXPECT_EQ(GR_Texture_GetRepeat(), 0) << c.kind;
    }
}

TEST_F(Models, GivenColoursKeepTheirLowBitAndDrawColoursAreRecoloured) {
    D3D_PrimitiveBegin(GR_PRIM_POINTLIST, -1);
    // An alpha of 2.0 is clamped to 0xFF, and a given colour gets bit 0 set, giving 0xFF000001.
    D3D_VertexColour(0, 0, 0, 0, 2.0f);
    // A plain vertex takes the draw colour with bit 0 cleared, so white becomes 0xFFFFFFFE. This
    // low bit is what later tells given colours from draw colours.
    D3D_Vertex(0, 0, 0);
    D3D_VertexColour(0, 0, 0, 0x102030, std::nanf(""));  // no alpha at all: transparent
    // A huge negative alpha clamps to 0, as NaN does.
    D3D_VertexColour(0, 0, 0, 0x102030, -1e30f);
    EXPECT_EQ(D3D_PrimitiveVertices()[0].colour, 0xFF000001u);
    EXPECT_EQ(D3D_PrimitiveVertices()[1].colour, 0xFFFFFFFEu);
    EXPECT_EQ(D3D_PrimitiveVertices()[2].colour, 0x00102031u);
    EXPECT_EQ(D3D_PrimitiveVertices()[3].colour, 0x00102031u);
    D3D_PrimitiveEnd();
    D3D_PrimitiveEnd();  // the same vertices again
    GR_Batch_Flush();

    Add(0, {GR_PRIM_TRIANGLELIST});
    Add(2, {0, 0, 0});
    // Vertex 1 carries its own colour, 0x00FF00 with alpha 1; the other two take the draw colour.
    Add(3, {1, 0, 0, 0x00FF00, 1});
    Add(2, {2, 0, 0});
    Add(1);
    GR_DrawColour = 0xFF0000FFu;
    Model_Draw(model, -1, 0, 0, 0);
    EXPECT_EQ(Counts().gpu, 1);
    GR_DrawColour = 0xFFFF0000u;
    Model_Draw(model, -1, 0, 0, 0);
    const SVertexPosNormalColourTex* t = Model_LastNodeList(0);
    // Redrawn under a new draw colour, the draw-colour vertices follow it, while the given vertex
    // keeps 0xFF00FF01, its colour with bit 0 set.
    EXPECT_EQ(t[0].colour, 0xFFFF0000u);
    EXPECT_EQ(t[1].colour, 0xFF00FF01u);
    EXPECT_EQ(t[2].colour, 0xFFFF0000u);

    // Only own colours: never recoloured, the GL buffers stay.
    const int own = Model_Create();
    Model_AddItem(own, 0, std::vector<double>{GR_PRIM_TRIANGLELIST}.data(), 1);
    // Colour 255 with alpha 1 is 0xFF0000FF, whose low bit is already set.
    for (int i = 0; i < 3; ++i) Model_AddItem(own, 3, std::vector<double>{double(i), 0, 0, 255, 1}.data(), 5);
    Model_AddItem(own, 1, nullptr, 0);
    Model_Draw(own, -1, 0, 0, 0);
    const int buffers = GLC_Count("glGenBuffers");
    GR_DrawColour = 0xFF00FF00u;
    Model_Draw(own, -1, 0, 0, 0);
    // The second draw generates no new GL buffer.
    EXPECT_EQ(GLC_Count("glGenBuffers"), buffers);
    EXPECT_EQ(Model_LastNodeList(0)[0].colour, 0xFF0000FFu);
}

TEST_F(Models, LaterItemsShowOnlyInNewTexturesUntilCleared) {
    Primitive(GR_PRIM_TRIANGLELIST, 3);
    Model_Draw(model, -1, 0, 0, 0);
    Primitive(GR_PRIM_TRIANGLELIST, 3);
    Model_Draw(model, -1, 0, 0, 0);
    // Drawn again with the same texture, the model still shows only its first 3 vertices; a
    // texture number not drawn before builds a node with all 6.
    EXPECT_EQ(Counts().triangles, 3);
    Model_Draw(model, 123456789, 0, 0, 0);
    EXPECT_EQ(Counts().triangles, 6);
    // An empty model builds a node that draws nothing and leaves the world matrix as it was.
    const int empty = Model_Create();
    float before[16], after[16];
    GR_GetMatrix(MATRIX_WORLD, before);
    // Drawing at (5, 6, 7) must leave the world matrix byte for byte as it was.
    Model_Draw(empty, -1, 5, 6, 7);
    GR_GetMatrix(MATRIX_WORLD, after);
    EXPECT_EQ(memcmp(before, after, sizeof before), 0);
    EXPECT_EQ(Counts().triangles, 0);
}

TEST_F(Models, TheTextFormat) {
    Add(2, {1, 2, 3});
    Add(11, {0, 0, 0, 1, 1, 1, 1, 1, 1, 24});
    const std::string path = (folder / "m.txt").string();
    ASSERT_TRUE(Model_SaveToFile(model, path.c_str()));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The saved text holds the version 100 and the item count. Then each item has its kind and ten
    // slots, each slot printed with four decimals in 11 characters; unset slots are written as 0.
    EXPECT_EQ(text.str(),
              "100\n2\n2     1.0000     2.0000     3.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000\n"
              "11     0.0000     0.0000     0.0000     1.0000     1.0000     1.0000     1.0000     1.0000     1.0000    24.0000\n");

    struct Case {
        const char* text;
        bool ok;
        int items;
    };
    // Failed loads leave 0 items, so the model is emptied even when loading fails; this covers a
    // version other than 100, a count over 1000000, and empty text. A count larger than the lines
    // present reads only the lines that are there.
    const Case cases[] = {
        {"100\r\n\r\n1\r\n2 1 2 3 0 0 0 0 0 0 0", true, 1},  // CR LF, blank lines, no final break
        {"101\n1\n2 1 2 3 0 0 0 0 0 0 0\n", false, 0},
        {"100\n3\n2 1 2 3\n", true, 1},                      // fewer lines and fields than stated
        {"100\n1000001\n2 1 2 3\n", false, 0},               // more items than any model holds
        {"100\n", true, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Model_LoadFromText(model, reinterpret_cast<const uint8_t*>(c.text), strlen(c.text)), c.ok) << c.text;
        EXPECT_EQ(Model_ItemCount(model), c.items) << c.text;
    }
    // A colour slot read as 255.9 is the colour 255.
    const char* colour = "100\n3\n0 1 0 0 0 0 0 0 0 0 0\n3 0 0 0 255.9 1 0 0 0 0 0\n1 0 0 0 0 0 0 0 0 0 0\n";
    // The colour slot 255.9 is truncated to 255, so the single point is 0xFF0000FF with alpha 1.
    ASSERT_TRUE(Model_LoadFromText(model, reinterpret_cast<const uint8_t*>(colour), strlen(colour)));
    Model_Draw(model, -1, 0, 0, 0);
    ASSERT_EQ(Counts().points, 1);
    // List 2 is the point list, after triangles (0) and lines (1).
    EXPECT_EQ(Model_LastNodeList(2)[0].colour, 0xFF0000FFu);
    // The file saved above still loads its two items.
    ASSERT_TRUE(Model_LoadFromFile(model, path.c_str()));
    EXPECT_EQ(Model_ItemCount(model), 2);

    // Numbers no slot can hold are saturated, not converted blindly: a colour of
    // 1e30 is the largest integer, a kind past every kind is skipped when drawn.
    const char* huge = "100\n3\n99999999999 1 2 3\n3 0 0 0 1e30 nan -1e30\nnot a number\n";
    // The line of words still counts as an item.
    ASSERT_TRUE(Model_LoadFromText(model, reinterpret_cast<const uint8_t*>(huge), strlen(huge)));
    EXPECT_EQ(Model_ItemCount(model), 3);
    Model_Draw(model, -1, 0, 0, 0);
    ASSERT_TRUE(Model_SaveToFile(model, path.c_str()));
    std::ifstream saved(path);
    std::stringstream savedText;
    savedText << saved.rdbuf();
    // The kind 99999999999 is written back as 2147483647, the int maximum.
    EXPECT_NE(savedText.str().find("\n2147483647     1.0000     2.0000     3.0000"), std::string::npos) << savedText.str();
    // The colour 1e30 is likewise saved as 2147483647.
    EXPECT_NE(savedText.str().find("\n3     0.0000     0.0000     0.0000 2147483647.0000"), std::string::npos) << savedText.str();
    // The line of words became kind 0 with zero slots.
    EXPECT_NE(savedText.str().find("\n0     0.0000"), std::string::npos) << savedText.str();
}

// A model drawn with a page reference binds the page's texture and maps its
// coordinates into the entry's region, as the immediate calls do.
TEST_F(Models, APageReferenceDrawsWithItsPageAndRegion) {
    const int page = GR_Texture_CreateEmpty(64, 32);
    const TPE entry = TPE_CreateOwn(STexturePageEntry{8, 4, 16, 8, 0, 0, 16, 8, 16, 8, int16_t(page)});
    Add(0, {double(GR_PRIM_POINTLIST)});
    // Kind 4 adds a vertex with texture coordinates, here (1, 1), at the origin.
    Add(4, {0, 0, 0, 1, 1});
    Add(1);
    GR_DrawLog_Reset();
    // Draw logging is on only around this draw, so the log holds just its records.
    g_GRDrawLogOn = true;
    Model_Draw(model, GR_Texture_PageReference(entry), 0, 0, 0);
    g_GRDrawLogOn = false;
    const SGRDrawRecord* batch = nullptr;
    // The last flush that carried vertices is the model's batch.
    for (const SGRDrawRecord& r : g_GRDrawLog)
        if (strcmp(r.call, "GR_Batch_Flush") == 0 && !r.vertices.empty()) batch = &r;
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->object, GR_Texture_GetGLObject(page));
    // The coordinate (1, 1) must land at 8 + 16 = 24 of 64 across and 4 + 8 = 12 of 32 down, from
    // the entry's numbers 8, 4, 16 and 8.
    EXPECT_FLOAT_EQ(batch->vertices[0].u, 24.0f / 64);
    EXPECT_FLOAT_EQ(batch->vertices[0].v, 12.0f / 32);
    // Models are freed before the entry and page they reference.
    Model_FreeAll();
    TPE_Free(entry);
    GR_Texture_Free(page);
}

TEST_F(Models, BuiltInsOfTheOlderFormat) {
    Model_FreeAll();
    // Indices are reused: after model 0 is destroyed, the next create returns 0 again.
    EXPECT_EQ(CallBuiltinNamed("d3d_model_create").real, 0);
    EXPECT_EQ(CallBuiltinNamed("d3d_model_create").real, 1);
    CallBuiltinNamed("d3d_model_destroy", {R(0)});
    EXPECT_EQ(CallBuiltinNamed("d3d_model_create").real, 0);

    // One coloured vertex and one cylinder go into model 0, making the two items counted after
    // loading.
    CallBuiltinNamed("d3d_model_vertex_colour", {R(0), R(1), R(2), R(3), R(255.9), R(1)});
    CallBuiltinNamed("d3d_model_cylinder", {R(0), R(0), R(0), R(0), R(1), R(1), R(1), R(1), R(1), R(1), R(24)});
    CallBuiltinNamed("d3d_model_save", {R(0), S("models/a.txt")});
    // The subfolder is created under the save area.
    EXPECT_TRUE(std::filesystem::exists(folder / "save" / "models" / "a.txt"));
    EXPECT_EQ(CallBuiltinNamed("d3d_model_load", {R(1), S("models/a.txt")}).real, 1);
    EXPECT_EQ(Model_ItemCount(1), 2);
    {
        LogLines log;
        EXPECT_EQ(CallBuiltinNamed("d3d_model_load", {R(1), S("missing.txt")}).real, 0);
        // A failed load logs the file name and returns 0; the check after this block shows model 1
        // keeps its two items.
        EXPECT_EQ(log.Count("d3d_model_load - unable to find file missing.txt"), 1);
    }
    EXPECT_EQ(Model_ItemCount(1), 2);
    // Loading into index 77, which was never created, still reports 1.
    EXPECT_EQ(CallBuiltinNamed("d3d_model_load", {R(77), S("models/a.txt")}).real, 1);

    const int buffer = Buffer_Create(64, 1, 1);
    CallBuiltinNamed("d3d_model_save_buffer", {R(0), R(buffer)});
    IBuffer* b = Buffer_Get(buffer);
    ASSERT_NE(b, nullptr);
    // Saving into a buffer leaves its position at 0, and the text starts with the version line.
    EXPECT_EQ(b->GetPosition(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->Data()), 4), "100\n");
    const int copy = int(CallBuiltinNamed("d3d_model_create").real);
    CallBuiltinNamed("d3d_model_load_buffer", {R(copy), R(buffer)});
    EXPECT_EQ(Model_ItemCount(copy), 2);
    CallBuiltinNamed("d3d_model_load_buffer", {R(copy), R(-5)});
    // An index naming no buffer leaves the target model empty.
    EXPECT_EQ(Model_ItemCount(copy), 0);
    Buffer_Free(buffer);
}

// Saved and loaded from a save area, and loaded from a bundle, whose paths are
// longer than 1 KiB.
TEST_F(Models, SavedAndLoadedUnderVeryLongFolderPaths) {
    LongFolder save("modelsave"), bundle("modelbundle");
    // Both the save area and the bundle sit under paths longer than 1 KiB.
    LoadSave_SetDirectories(save.Dir().c_str(), bundle.Dir().c_str());
    Model_FreeAll();
    const int a = int(CallBuiltinNamed("d3d_model_create").real), b = int(CallBuiltinNamed("d3d_model_create").real);
    CallBuiltinNamed("d3d_model_cylinder", {R(a), R(0), R(0), R(0), R(1), R(1), R(1), R(1), R(1), R(1), R(24)});
    CallBuiltinNamed("d3d_model_save", {R(a), S("far.txt")});
    ASSERT_TRUE(std::filesystem::exists(save.path / "far.txt"));
    EXPECT_EQ(CallBuiltinNamed("d3d_model_load", {R(b), S("far.txt")}).real, 1);
    EXPECT_EQ(Model_ItemCount(b), Model_ItemCount(a));
    // Once the file exists only in the bundle, loading by name still finds it there.
    std::filesystem::rename(save.path / "far.txt", bundle.path / "shipped.txt");
    Model_Clear(b);
    EXPECT_EQ(CallBuiltinNamed("d3d_model_load", {R(b), S("shipped.txt")}).real, 1);
    EXPECT_EQ(Model_ItemCount(b), Model_ItemCount(a));
    // Restores the fixture's folders for whatever runs after this test.
    LoadSave_SetDirectories((folder / "save").string().c_str(), (folder / "bundle").string().c_str());
}

TEST_F(Models, PrimitivesWithoutARecorderGoToTheBatch) {
    struct Case {
        int kind;
        int64_t texture;
        int vertices, drawn;
    };
    const Case cases[] = {
        {GR_PRIM_TRIANGLELIST, -1, 3, 3},
        {GR_PRIM_TRIANGLELIST, 0xDEADBEEFLL, 6, 6},  // a number that names no texture draws untextured
        {GR_PRIM_LINESTRIP, -1, 1500, 1500 + 1},     // the overflow repeats the joining vertex
        {7, -1, 5, 0},                               // no such kind: nothing is submitted
    };
    for (const Case& c : cases) {
        // The batch is flushed and the GL log cleared first, so only this case's draws are
        // counted.
        GR_Batch_Flush();
        GLC_ClearLog();
        D3D_PrimitiveBegin(c.kind, c.texture);
        for (int i = 0; i < c.vertices; ++i) D3D_Vertex(float(i), 0, 0);
        D3D_PrimitiveEnd();
        GR_Batch_Flush();
        size_t n = 0;
        const SGLCall* calls = GLC_Log(&n);
        int drawn = 0;
        for (size_t i = 0; i < n; ++i)
            if (strcmp(calls[i].name, "glDrawArrays") == 0) drawn += int(calls[i].args[2]);
        EXPECT_EQ(drawn, c.drawn) << c.kind;
    }
}
