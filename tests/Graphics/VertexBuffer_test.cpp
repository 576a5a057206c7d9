// Vertex buffers: the table, the checking and unchecked element writers,
// freezing, submitting in whole primitives and buffers made from data
// buffers. GL is off and logged, but for the pixels of strips and fans too
// large for one batch, drawn on the shared headless context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_VertexBuffer.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"

namespace {

// Wraps a double as a real script argument.
SValue R(double d) { return SValue::Real(d); }

class VertexBuffers : public testing::Test {
protected:
    // Registers the vertex format and vertex builtins so CallBuiltinNamed can find them. Dialogs
    // are turned off, so errors only go to the text LastErrorText reads.
    void SetUp() override {
        GraphicsLog_Start();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        VertexFormat_RegisterFunctions();
        Vertex_RegisterFunctions();
    }
    // Freeing every buffer and format empties the table, so ids start from 0 in each test, as
    // IdsAreTheLowestFreeSlots relies on.
    void TearDown() override {
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    // Runs vertex_format_begin, each adder in order and vertex_format_end, and returns the format
    // id.
    static int Format(std::initializer_list<const char*> adders) {
        CallBuiltinNamed("vertex_format_begin");
        for (const char* a : adders) CallBuiltinNamed(a);
        return int(CallBuiltinNamed("vertex_format_end").real);
    }
    static double Call(const char* name, std::initializer_list<SValue> args = {}) { return CallBuiltinNamed(name, args).real; }
    static std::string Error() { return LastErrorText(); }
    static void ClearError() {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
    }
    // The vertex counts of the draws logged since the log was cleared.
    static std::vector<int> Draws() {
        // The flush first sends queued vertices to GL, so args[2] of each glDrawArrays is the
        // vertex count drawn.
        GR_Batch_Flush();
        std::vector<int> out;
        size_t n = 0;
        const SGLCall* calls = GLC_Log(&n);
        for (size_t i = 0; i < n; ++i)
            if (strcmp(calls[i].name, "glDrawArrays") == 0) out.push_back(int(calls[i].args[2]));
        return out;
    }
    // A buffer of n 24-byte vertices made from a data buffer.
    int FromData(int n, int format) {
        const int data = Buffer_Create(n * 24, 0, 1);
        Buffer_Get(data)->SetUsedSize(n * 24);
        const int id = int(Call("vertex_create_buffer_from_buffer", {R(data), R(format)}));
        Buffer_Free(data);
        return id;
    }
};

}  // namespace

// Deleting id 1 frees that slot, so the next create takes 1 again rather than 3.
TEST_F(VertexBuffers, IdsAreTheLowestFreeSlots) {
    EXPECT_EQ(Call("vertex_create_buffer"), 0);
    EXPECT_EQ(Call("vertex_create_buffer"), 1);
    EXPECT_EQ(Call("vertex_create_buffer"), 2);
    Call("vertex_delete_buffer", {R(1)});
    EXPECT_EQ(Call("vertex_create_buffer"), 1);
    // Asking for 10 bytes still gives 256, and the plain create gives 32768.
    const double small = Call("vertex_create_buffer_ext", {R(10)});
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(small)}), 256);
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(0)}), 32768);
    for (int i = 0; i < 40; ++i) Call("vertex_create_buffer_ext", {R(256)});  // past the first 32 slots
    // Ids 0 to 3 are taken, and the 40 creates take 4 to 43, so the next is 44, showing the table
    // grows past 32 slots.
    EXPECT_EQ(Call("vertex_create_buffer_ext", {R(256)}), 44);
}

TEST_F(VertexBuffers, CheckingWritersMatchElementsInAnyOrder) {
    // Position 3D (12 bytes), colour (4) and texcoord (8) make the 24-byte vertex used throughout.
    const int f = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    const double b = Call("vertex_create_buffer");
    Call("vertex_begin", {R(b), R(f)});
    {
        LogLines log;
        // Written before the position, the colour warns once as out of order but still lands at
        // offset 12 where the format puts it.
        Call("vertex_colour", {R(b), R(0x0000FF), R(0.5)});
        Call("vertex_position_3d", {R(b), R(1), R(2), R(3)});
        Call("vertex_texcoord", {R(b), R(0.25), R(0.75)});
        EXPECT_EQ(log.Count("warning - vertex_colour - vertex buffer is being filled out of order"), 1);
        // Counting the bare prefix shows there is no second warning of any kind.
        EXPECT_EQ(log.Count("warning - "), 1);
    }
    EXPECT_EQ(Call("vertex_get_number", {R(b)}), 1);
    const SVertexBuffer* vb = VertexBuffer_Get(int(b));
    float xyz[3];
    uint32_t colour;
    memcpy(xyz, vb->data, 12);
    memcpy(&colour, vb->data + 12, 4);
    EXPECT_EQ(xyz[2], 3.0f);
    // The colour keeps its low 24 bits as given, and alpha 0.5 becomes byte 127 in the top byte.
    EXPECT_EQ(colour, 0x7F0000FFu);
    EXPECT_EQ(Error(), "");

    struct Case {
        std::vector<const char*> format;
        std::vector<std::pair<const char*, std::vector<SValue>>> calls;
        const char* error;  // of the last call
    };
    // Each case makes a fresh format and buffer, clears the error, writes the listed calls with
    // the buffer id prepended, and expects the last call's error text. Case one writes colour
    // twice through both spellings; case two writes a normal the format lacks; case three gives
    // vertex_position one coordinate. Cases four and five are accepted: two colour elements take
    // two colour writes, and vertex_float2 fills a texcoord.
    const std::vector<Case> cases = {
        {{"vertex_format_add_position", "vertex_format_add_colour"},
         {{"vertex_colour", {R(0), R(1)}}, {"vertex_color", {R(0), R(1)}}},
         "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"},
        {{"vertex_format_add_position"}, {{"vertex_normal", {R(1), R(0), R(0)}}}, "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
        {{"vertex_format_add_position"}, {{"vertex_position", {R(1)}}}, "VERTEX BUILDER: Illegal argument count"},
        {{"vertex_format_add_colour", "vertex_format_add_colour"}, {{"vertex_colour", {R(0), R(1)}}, {"vertex_colour", {R(0), R(1)}}}, ""},
        {{"vertex_format_add_texcoord"}, {{"vertex_float2", {R(1), R(2)}}}, ""},
    };
    for (const Case& c : cases) {
        CallBuiltinNamed("vertex_format_begin");
        for (const char* a : c.format) CallBuiltinNamed(a);
        const int format = int(Call("vertex_format_end"));
        const double id = Call("vertex_create_buffer");
        Call("vertex_begin", {R(id), R(format)});
        ClearError();
        for (const auto& [name, args] : c.calls) {
            std::vector<SValue> all = {R(id)};
            all.insert(all.end(), args.begin(), args.end());
            CallBuiltinNamed(name, all);
        }
        // An empty expected error is found at position 0 of any text, so for those cases only the
        // vertex count below really checks anything.
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.calls.back().first << ": " << Error();
        if (!*c.error) {
            EXPECT_EQ(Call("vertex_get_number", {R(id)}), 1) << c.calls.back().first;
        }
    }
    // Not begun, half a vertex at the end, a frozen buffer.
    ClearError();
    const double idle = Call("vertex_create_buffer");
    // Writing to a buffer vertex_begin never opened is an error.
    Call("vertex_position", {R(idle), R(1), R(2)});
    EXPECT_NE(Error().find("VERTEX BUILDER: Must use vertex_begin() before writing to buffer"), std::string::npos);
    ClearError();
    Call("vertex_begin", {R(idle), R(f)});
    // Format f has three elements, so ending after the position alone leaves a vertex half
    // written.
    Call("vertex_position_3d", {R(idle), R(1), R(2), R(3)});
    Call("vertex_end", {R(idle)});
    EXPECT_NE(Error().find("Must finish writing vertex before end."), std::string::npos);
}

// A triangle list of 20000 drops the 2 vertices that make no triangle, leaving 19998, and 20001
// line vertices drop 1. 16383 is exactly one chunk (3 * 5461). The fan of 600 and the 40000 points
// arrive whole. A strip or fan of 20000 has 19998 triangles and is drawn as a list of 3 * 19998 =
// 59994 vertices.
TEST_F(VertexBuffers, BigListsSubmitInWholePrimitives) {
    const int f = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    struct Case {
        int vertices, kind, drawn;
    };
    // Chunks of 16383 triangle-list vertices (16384 lines); the batch may join
    // them again, so what counts is that only whole primitives reach GL.
    const Case cases[] = {
        {20000, GR_PRIM_TRIANGLELIST, 19998}, {20001, GR_PRIM_LINELIST, 20000},   {16383, GR_PRIM_TRIANGLELIST, 16383},
        {600, GR_PRIM_TRIANGLEFAN, 600},      {40000, GR_PRIM_POINTLIST, 40000},
        // Too large for one batch, a strip or fan goes as its 19998 triangles.
        {20000, GR_PRIM_TRIANGLESTRIP, 3 * 19998}, {20000, GR_PRIM_TRIANGLEFAN, 3 * 19998},
    };
    for (const Case& c : cases) {
        const int id = FromData(c.vertices, f);
        GLC_ClearLog();
        Call("vertex_submit", {R(id), R(c.kind), R(-1)});
        int drawn = 0;
        for (const int n : Draws()) drawn += n;
        EXPECT_EQ(drawn, c.drawn) << c.vertices << " of kind " << c.kind;
        Call("vertex_delete_buffer", {R(id)});
    }
    EXPECT_EQ(Error(), "");
}

TEST_F(VertexBuffers, FrozenBuffersDrawFromTheirGLCopy) {
    const int f = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    const int id = FromData(30, f);
    // Freezing drops the memory copy, so data is null, yet the submit below still draws all 30
    // vertices.
    Call("vertex_freeze", {R(id)});
    EXPECT_TRUE(VertexBuffer_Get(id)->frozen);
    EXPECT_EQ(VertexBuffer_Get(id)->data, nullptr);
    GLC_ClearLog();
    Call("vertex_submit", {R(id), R(GR_PRIM_TRIANGLELIST), R(-1)});
    EXPECT_EQ(Draws(), std::vector<int>{30});
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* error;
    };
    // A frozen buffer refuses a fan submit, a second freeze and vertex_begin. Ids 99 and 77 name
    // no buffer, and each function reports that in its own words.
    const std::vector<Case> cases = {
        {"vertex_submit", {R(id), R(GR_PRIM_TRIANGLEFAN), R(-1)}, "vertex_submit: Primitive type error."},
        {"vertex_freeze", {R(id)}, "vertex_freeze: Illegal vertex buffer specified."},
        {"vertex_submit", {R(99), R(4), R(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {"vertex_begin", {R(id), R(f)}, "Illegal vertex buffer specified"},
        {"vertex_get_number", {R(77)}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {"vertex_delete_buffer", {R(77)}, "vertex_delete_buffer: Invalid vertex buffer specified"},
    };
    for (const Case& c : cases) {
        ClearError();
        CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.name << ": " << Error();
    }
    // After the GL copies are gone the vertices are too: the submit draws nothing.
    VertexBuffer_ReleaseAllGPU();
    GLC_ClearLog();
    ClearError();
    Call("vertex_submit", {R(id), R(GR_PRIM_TRIANGLELIST), R(-1)});
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(Error(), "");
}

TEST_F(VertexBuffers, BuffersFromDataBuffers) {
    const int f = Format({"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"});
    // Bytes 0..127 let each copied byte show where in the data buffer it came from.
    const int data = Buffer_Create(128, 0, 1);
    IBuffer* d = Buffer_Get(data);
    for (int i = 0; i < 128; ++i) d->Data()[i] = uint8_t(i);
    d->SetUsedSize(100);
    const int id = int(Call("vertex_create_buffer_from_buffer", {R(data), R(f)}));
    // A used size of 100 holds 4 whole 24-byte vertices (96 bytes), and the vertex buffer's size
    // comes out as 256.
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(id)}), 256);
    EXPECT_EQ(Call("vertex_get_number", {R(id)}), 4);
    const int ext = int(Call("vertex_create_buffer_from_buffer_ext", {R(data), R(f), R(24), R(2)}));
    EXPECT_EQ(Call("vertex_get_number", {R(ext)}), 2);
    // Offset 24 and count 2 copy from byte 24 on, so the first byte is 24.
    EXPECT_EQ(VertexBuffer_Get(ext)->data[0], 24);
    // Past the end of a buffer that does not wrap: clipped, the rest zero.
    const int clipped = int(Call("vertex_create_buffer_from_buffer_ext", {R(data), R(f), R(120), R(2)}));
    // From offset 120, bytes 120..127 fill data[0..7] and the rest is zero. The copy runs to the
    // end of the 128-byte storage, past the used size of 100.
    EXPECT_EQ(VertexBuffer_Get(clipped)->data[7], 127);
    EXPECT_EQ(VertexBuffer_Get(clipped)->data[8], 0);
    // Buffer type 2 wraps: from offset 16, the 48 bytes for two vertices run past byte 31 back to
    // 0, so data[16] is 0 and data[17] is 1.
    const int wrapping = Buffer_Create(32, 2, 1);
    for (int i = 0; i < 32; ++i) Buffer_Get(wrapping)->Data()[i] = uint8_t(i);
    const int wrapped = int(Call("vertex_create_buffer_from_buffer_ext", {R(wrapping), R(f), R(16), R(2)}));
    EXPECT_EQ(VertexBuffer_Get(wrapped)->data[16], 0);
    EXPECT_EQ(VertexBuffer_Get(wrapped)->data[17], 1);
    ClearError();
    Call("vertex_create_buffer_from_buffer", {R(-3), R(f)});
    EXPECT_NE(Error().find("vertex_create_buffer_from_buffer: specified buffer doesn't exists"), std::string::npos);
    ClearError();
    // Two arguments where the _ext form wants more is reported as an argument-count error.
    Call("vertex_create_buffer_from_buffer_ext", {R(data), R(12345)});
    EXPECT_NE(Error().find("vertex_create_buffer_from_buffer_ext: Illegal argument count"), std::string::npos);
    Buffer_Free(data);
    Buffer_Free(wrapping);
}

TEST_F(VertexBuffers, UncheckedWritersFollowTheCallsAndStayInside) {
    // Installs the unchecked writers until the call with true below puts the checking set back.
    Vertex_RegisterFastFunctions(false);
    // The format lists colour first, but the position written first lands at offset 0 and the
    // colour after its 8 bytes at offset 8, so these writers follow the call order, not the
    // format.
    const int f = Format({"vertex_format_add_colour", "vertex_format_add_position"});
    const double b = Call("vertex_create_buffer_ext", {R(256)});
    Call("vertex_begin", {R(b), R(f)});
    Call("vertex_position", {R(b), R(5), R(6)});
    Call("vertex_colour", {R(b), R(0xFFFFFF), R(1)});
    const SVertexBuffer* vb = VertexBuffer_Get(int(b));
    float x;
    uint32_t colour;
    memcpy(&x, vb->data, 4);
    memcpy(&colour, vb->data + 8, 4);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(vb->vertexCount, 1);
    // Calls the checking set would refuse are ignored.
    Call("vertex_position", {R(99), R(1), R(2)});
    const double idle = Call("vertex_create_buffer_ext", {R(256)});
    Call("vertex_float4", {R(idle), R(1), R(2), R(3), R(4)});
    EXPECT_EQ(VertexBuffer_Get(int(idle))->written, 0u);
    // 1000 writes of 16 bytes would be 16000 bytes, yet written must stay within capacity.
    for (int i = 0; i < 1000; ++i) Call("vertex_float4", {R(b), R(1), R(2), R(3), R(4)});  // 16 bytes into 12-byte vertices
    EXPECT_LE(VertexBuffer_Get(int(b))->written, VertexBuffer_Get(int(b))->capacity);
    EXPECT_EQ(Error(), "");

    // Elements smaller than the format's count vertices faster than they fill
    // them: a submit or a frozen copy draws only the whole vertices written.
    const int wide = Format({"vertex_format_add_position_3d", "vertex_format_add_colour"});  // 16 bytes
    const double small = Call("vertex_create_buffer_ext", {R(256)});
    Call("vertex_begin", {R(small), R(wide)});
    // 200 writes of 4 bytes fill 800 bytes. The count advances once per two writes, the format's
    // element count, so it reaches 100.
    for (int i = 0; i < 200; ++i) Call("vertex_float1", {R(small), R(i)});  // 100 "vertices" of 8 bytes
    Call("vertex_end", {R(small)});
    EXPECT_EQ(VertexBuffer_Get(int(small))->vertexCount, 100);
    for (const bool frozen : {false, true}) {
        if (frozen) Call("vertex_freeze", {R(small)});
        GLC_ClearLog();
        Call("vertex_submit", {R(small), R(GR_PRIM_POINTLIST), R(-1)});
        // 800 bytes hold 800 / 16 = 50 whole vertices, and both the memory copy and the frozen
        // copy draw just those 50.
        EXPECT_EQ(Draws(), std::vector<int>{50}) << (frozen ? "frozen" : "in memory");
    }
    Vertex_RegisterFastFunctions(true);
    ClearError();
    // With the checking writers back, the same bad id is reported.
    Call("vertex_position", {R(99), R(1), R(2)});
    EXPECT_NE(Error().find("VERTEX BUILDER: Illegal vertex buffer specified."), std::string::npos);
}

// The alpha of vertex_colour becomes a byte whatever real it is given.
TEST_F(VertexBuffers, ColourAlphaIsClampedToAByte) {
    const int f = Format({"vertex_format_add_colour"});
    const double b = Call("vertex_create_buffer");
    Call("vertex_begin", {R(b), R(f)});
    const struct {
        double alpha;
        uint32_t byte;
    } cases[] = {{0.5, 127}, {2, 255}, {-3, 0}, {1e12, 255}, {-1e12, 0}, {std::nan(""), 0}};
    // A colour-only format makes each vertex one 4-byte word, so case i sits at data + 4 * i.
    for (const auto& c : cases) Call("vertex_colour", {R(b), R(0x123456), R(c.alpha)});
    const SVertexBuffer* vb = VertexBuffer_Get(int(b));
    for (size_t i = 0; i < std::size(cases); ++i) {
        uint32_t word;
        memcpy(&word, vb->data + 4 * i, 4);
        EXPECT_EQ(word, cases[i].byte << 24 | 0x123456u) << cases[i].alpha;
    }
    EXPECT_EQ(Error(), "");
}

namespace {

// Packed like the vertex colours above, with alpha in the top byte, and compared directly with
// what GraphicsGL_Pixel returns.
constexpr uint32_t kRed = 0xFF0000FFu, kBlack = 0xFF000000u;

class VertexBufferPixels : public testing::Test {
protected:
    // Skips rather than fails where no headless GL context opens. The view transform maps the
    // display size, so vertex positions are pixel coordinates.
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        VertexFormat_RegisterFunctions();
        Vertex_RegisterFunctions();
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    }
    void TearDown() override {
        // Culling is reset here too, so a test that stops partway leaves the default state for the
        // next.
        g_GPUState.SetRenderState(RS_CULLMODE, 0);
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    // A buffer of red vertices at the points given, in the game's common
    // layout (position, colour, texture coordinate).
    static int RedBuffer(const std::vector<std::pair<float, float>>& points) {
        CallBuiltinNamed("vertex_format_begin");
        for (const char* a : {"vertex_format_add_position_3d", "vertex_format_add_colour", "vertex_format_add_texcoord"})
            CallBuiltinNamed(a);
        const int format = int(CallBuiltinNamed("vertex_format_end").real);
        const int data = Buffer_Create(int(points.size()) * 24, 0, 1);
        uint8_t* out = Buffer_Get(data)->Data();
        for (const auto& [x, y] : points) {
            const float position[3] = {x, y, 0}, uv[2] = {0, 0};
            memcpy(out, position, 12);
            memcpy(out + 12, &kRed, 4);
            memcpy(out + 16, uv, 8);
            out += 24;
        }
        Buffer_Get(data)->SetUsedSize(int(points.size()) * 24);
        const int id = int(CallBuiltinNamed("vertex_create_buffer_from_buffer", {R(data), R(format)}).real);
        Buffer_Free(data);
        return id;
    }
};

}  // namespace

// 70,000 vertices are several batches: the strip (a zig-zag band) and the fan
// (a disc) are drawn whole, and with culling on exactly one facing keeps every
// triangle, so each keeps the winding its primitive gives it.
TEST_F(VertexBufferPixels, StripsAndFansLargerThanABatchDrawWholeInTheirWinding) {
    constexpr int kVertices = 70000;
    // Asserted so the shape really spans more than one batch.
    ASSERT_GT(kVertices, GR_GetMaxBatchVerts());
    std::vector<std::pair<float, float>> strip, fan;
    for (int i = 0; i < kVertices; ++i) {
        // x advances once per pair of vertices, from 20 to 300, while y alternates between 20 and
        // 120, giving a band of triangles between those rows.
        const float x = 20.0f + 280.0f * float(i / 2) / float(kVertices / 2 - 1);
        strip.emplace_back(x, i % 2 == 0 ? 20.0f : 120.0f);
    }
    // The centre, then kVertices - 1 rim points of radius 100. The angle runs from 0 to exactly
    // 2π, so the last rim point meets the first and the disc closes.
    fan.emplace_back(160.0f, 350.0f);
    for (int i = 1; i < kVertices; ++i) {
        const double a = 2.0 * M_PI * double(i - 1) / double(kVertices - 2);
        fan.emplace_back(float(160.0 + 100.0 * std::cos(a)), float(350.0 + 100.0 * std::sin(a)));
    }
    struct Shape {
        const char* name;
        int kind;
        const std::vector<std::pair<float, float>>* points;
        std::vector<std::pair<int, int>> inside;
    };
    const Shape shapes[] = {
        {"strip", GR_PRIM_TRIANGLESTRIP, &strip, {{25, 25}, {100, 70}, {161, 50}, {230, 100}, {295, 115}}},
        {"fan", GR_PRIM_TRIANGLEFAN, &fan, {{160, 350}, {80, 350}, {240, 350}, {160, 270}, {160, 430}, {215, 405}}},
    };
    const std::pair<int, int> outside[] = {{10, 10}, {160, 150}, {40, 260}, {300, 500}};
    for (const Shape& shape : shapes) {
        const int id = RedBuffer(*shape.points);
        int wholeFacings = 0;
        // Cull mode 0 must show every inside point. Modes 1 and 2 each add 1 if all inside points
        // are red, 0 if none are, and 100 if only some are, so a total of 1 means one facing kept
        // every triangle and the other none.
        for (int cull : {0, 1, 2}) {
            GR_Clear(kBlack, 7, 1.0f);
            g_GPUState.SetRenderState(RS_CULLMODE, cull);
            CallBuiltinNamed("vertex_submit", {R(id), R(shape.kind), R(-1)});
            GR_Batch_Flush();
            // Reset before reading pixels, and before the next submit, so only that submit was
            // drawn under the mode.
            g_GPUState.SetRenderState(RS_CULLMODE, 0);
            int shown = 0;
            for (const auto& [x, y] : shape.inside) shown += GraphicsGL_Pixel(x, y) == kRed;
            for (const auto& [x, y] : outside) EXPECT_EQ(GraphicsGL_Pixel(x, y), kBlack) << shape.name << " at " << x << ", " << y;
            if (cull == 0) EXPECT_EQ(shown, int(shape.inside.size())) << shape.name << " drawn without culling";
            else wholeFacings += shown == int(shape.inside.size()) ? 1 : shown == 0 ? 0 : 100;
        }
        EXPECT_EQ(wholeFacings, 1) << shape.name << ": one facing keeps it all, the other none of it";
        CallBuiltinNamed("vertex_delete_buffer", {R(id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// A pointer GL holds already is not sent again, so what GL holds after each
// call must be what the call asked for: the buffer bound at the call (a
// deleted buffer's name may come back for the next one, and the delete has
// taken GL's binding away) and the address or offset.
TEST_F(VertexBufferPixels, AttributePointersReachGLAsAsked) {
    GLuint first = 0;
    // All changes go through the GLC_ wrappers, which may skip calls they take as repeats, while
    // the checks read GL directly with glGet, so any stale skip shows up.
    GLC_GenBuffers(1, &first);
    static const float kClientVertices[8] = {};
    struct Step {
        const char* what;
        bool makeBuffer;    // a new buffer (after deleting the last one made) bound for the call
        bool client;        // client memory with no buffer bound, else offset 16 into the bound buffer
    };
    const Step steps[] = {
        {"into a buffer", false, false},
        {"client memory", false, true},
        {"the buffer again", false, false},
        {"a buffer made after that one was deleted", true, false},
        {"another made after that one was deleted", true, false},
        {"client memory after them", false, true},
    };
    GLuint buffer = first;
    for (const Step& s : steps) {
        if (s.makeBuffer) {
            // Deleting and then generating can hand back the same name, which is the case the
            // steps check.
            GLC_DeleteBuffers(1, &buffer);
            GLC_GenBuffers(1, &buffer);
        }
        const GLuint bound = s.client ? 0 : buffer;
        GLC_BindBuffer(GL_ARRAY_BUFFER, bound);
        // 64 bytes of storage so offset 16 lies inside the buffer. Client steps bind 0 and send an
        // address instead.
        if (bound) GLC_BufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STREAM_DRAW);
        const void* pointer = s.client ? static_cast<const void*>(kClientVertices) : reinterpret_cast<const void*>(uintptr_t(16));
        GLC_VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, pointer);
        GLint held = -1;
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &held);
        void* heldPointer = nullptr;
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &heldPointer);
        EXPECT_EQ(GLuint(held), bound) << s.what;
        EXPECT_EQ(heldPointer, pointer) << s.what;
    }
    GLC_BindBuffer(GL_ARRAY_BUFFER, 0);
    GLC_DeleteBuffers(1, &buffer);
}

// A line strip of 70,000 vertices is several batches. It stays put (its
// segments have no length) but for the vertices within 8 of each multiple of
// the batch size, where it steps 4 pixels right: wherever the batches meet,
// every step is drawn, the one across the join included.
TEST_F(VertexBufferPixels, LineStripsLargerThanABatchDrawEverySegment) {
    constexpr int kVertices = 70000, kReach = 8, kStep = 4, kLeft = 20;
    const int batch = GR_GetMaxBatchVerts();
    ASSERT_GT(kVertices, 4 * batch + kReach);
    std::vector<std::pair<float, float>> strip;
    int steps = 0;
    for (int i = 0; i < kVertices; ++i) {
        // Rounds i to the nearest multiple of the batch size. For a batch B, i = B - 8 gives B,
        // and i = B / 2 - 1 gives 0, which the nearest > 0 check skips.
        const int nearest = (i + batch / 2) / batch * batch;
        // Each vertex within 8 of a join moves x on by 4 from there on, so the strip has length
        // only around the joins and each join gives 2 * 8 + 1 = 17 steps.
        if (nearest > 0 && std::abs(i - nearest) <= kReach) ++steps;
        // y 60.5 puts the line through the middle of pixel row 60, which is the row read below.
        strip.emplace_back(float(kLeft + kStep * steps), 60.5f);
    }
    // Four joins fall below 70000, so there are 4 * 17 = 68 steps in all.
    ASSERT_EQ(steps, 4 * (2 * kReach + 1));
    const int id = RedBuffer(strip);
    GR_Clear(kBlack, 7, 1.0f);
    CallBuiltinNamed("vertex_submit", {R(id), R(GR_PRIM_LINESTRIP), R(-1)});
    GR_Batch_Flush();
    int drawn = 0;
    // Samples the middle of each 4-pixel step, so a segment lost at a join leaves its pixel black.
    for (int s = 0; s < steps; ++s) drawn += GraphicsGL_Pixel(kLeft + kStep * s + kStep / 2, 60) == kRed;
    EXPECT_EQ(drawn, steps);
    // Left of the start, right of the end and four rows below the line must stay black.
    for (const auto& [x, y] : {std::pair{kLeft - 5, 60}, std::pair{kLeft + kStep * steps + 5, 60}, std::pair{150, 64}})
        EXPECT_EQ(GraphicsGL_Pixel(x, y), kBlack) << x << ", " << y;
    CallBuiltinNamed("vertex_delete_buffer", {R(id)});
    EXPECT_EQ(LastErrorText(), "");
}
