// The game's shaders from a built archive: loading with failures kept, the
// active shader, uniform lookup and writers, the shader built-ins and a
// palette shader recolouring what it draws. On the shared headless context,
// with GL calls logged while they pass through.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_TPE.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"

namespace {

// Puts each position through vn_Matrices[4] and passes colour and texture coordinate straight to
// the fragment stage; all five test shaders share it.
const char* const kVertex =
    "attribute vec3 in_Position; attribute vec4 in_Colour; attribute vec2 in_TextureCoord;"
    "uniform mat4 vn_Matrices[5]; varying vec4 v_colour; varying vec2 v_uv;"
    "void main() { gl_Position = vn_Matrices[4] * vec4(in_Position, 1.0); v_colour = in_Colour; v_uv = in_TextureCoord; }";
// Swaps one colour for another, the way the game's palette shader does.
const char* const kPalette =
    "precision mediump float; varying vec4 v_colour; varying vec2 v_uv; uniform sampler2D vn_BaseTexture;"
    "uniform vec4 u_from; uniform vec4 u_to;"
    "void main() { vec4 c = texture2D(vn_BaseTexture, v_uv) * v_colour;"
    "  gl_FragColor = distance(c, u_from) < 0.01 ? u_to : c; }";
// Uniforms of every shape the writers tell apart, and a light array too small for eight lights.
const char* const kShapes =
    "precision mediump float; varying vec4 v_colour; varying vec2 v_uv; uniform sampler2D vn_BaseTexture; uniform sampler2D s_extra;"
    "uniform vec2 u_vec2; uniform float u_float; uniform vec4 u_arr[2]; uniform mat3 u_mat3; uniform mat4 u_mat4; uniform ivec2 u_ivec2;"
    "uniform vec4 vn_Lights_Direction[1]; uniform vec4 vn_AmbientColour; uniform int vn_LightingEnabled;"
    "void main() { gl_FragColor = texture2D(vn_BaseTexture, v_uv) * texture2D(s_extra, v_uv) + vec4(u_vec2, u_float, 0.0) + u_arr[0] + u_arr[1]"
    "  + vec4(u_mat3[0], 0.0) + u_mat4[1] + vec4(float(u_ivec2.x)) + vn_Lights_Direction[0] + vn_AmbientColour + vec4(float(vn_LightingEnabled)); }";

// Shader indices in archive order; the empty slot added after shShapes gets no record, so
// shNoFragment is index 2 rather than 3.
enum { kPaletteShader, kShapesShader, kNoFragment, kBadFragment, kVersioned };

// SetUp builds an archive of five shaders and one empty slot and loads its SHDR chunk, keeping
// what loading logged in loadLog, and sets a view transform over the whole test display. TearDown
// clears the active shader, turns GL call logging off and frees the shaders and registered
// functions, so each test starts from a fresh load.
class ShaderResources : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Shader_RegisterFunctions();
        vntools::ArchiveWriter w;
        // Only shPalette names its vertex attributes; the others pass an empty list.
        w.AddShader({"shPalette", 1, kVertex, kPalette, {"in_Position", "in_Colour", "in_TextureCoord"}});
        w.AddShader({"shShapes", 1, kVertex, kShapes, {}});
        w.AddEmptySlot("SHDR");
        // A shader with no fragment source and one whose fragment cannot compile stay loaded as
        // failures.
        w.AddShader({"shNoFragment", 1, kVertex, "", {}});
        w.AddShader({"shBadFragment", 1, kVertex, "void main() { this is not glsl }", {}});
        // Same sources as shPalette but marked versioned; APaletteShaderRecoloursAQuad expects it
        // to recolour just the same.
        vntools::ShaderDef versioned{"shVersioned", 1, kVertex, kPalette, {}};
        versioned.versioned = true;
        w.AddShader(versioned);
        archive = std::make_unique<FixtureArchive>(w);
        // LogLines gathers log output only while it lives, so loadLog holds exactly what loading
        // wrote.
        LogLines log;
        ASSERT_TRUE(Shader_LoadChunk(archive->Chunk("SHDR")));
        loadLog = log.All();
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    }
    void TearDown() override {
        shader_reset_native();
        GLC_SetMode(false, true);
        Shader_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    static SValue R(double d) { return SValue::Real(d); }
    static SValue S(const char* text) {
        SValue v;
        v.SetString(text);
        return v;
    }
    // Element i holds first + i, so ArrayOf(3) holds 1, 2, 3 and ArrayOf(0) is empty.
    static SValue ArrayOf(int n, float first = 1.0f) {
        SValue a;
        a.pArray = SRefArray::New(&a);
        a.kind = VALUE_ARRAY;
        for (int i = n - 1; i >= 0; --i) {
            const SValue v = SValue::Real(first + float(i));
            Code_SetArrayElement(&a, &v, i);
        }
        return a;
    }
    // Location from the shader_get_uniform built-in; -1 when no such uniform is found.
    static int Uniform(int shader, const char* name) { return int(CallBuiltinNamed("shader_get_uniform", {R(shader), S(name)}).real); }
    // Turns logging on and empties the log, so counts and uploads read afterwards cover only later
    // calls.
    static void StartLog() {
        GLC_SetMode(true, true);
        GLC_ClearLog();
    }
    // Every logged uniform upload as "name count".
    static std::vector<std::string> Uploads() {
        std::vector<std::string> out;
        size_t n = 0;
        const SGLCall* calls = GLC_Log(&n);
        for (size_t i = 0; i < n; ++i)
            if (strncmp(calls[i].name, "glUniform", 9) == 0) out.push_back(std::string(calls[i].name) + " " + std::to_string(int(calls[i].args[1])));
        return out;
    }
    std::unique_ptr<FixtureArchive> archive;
    std::string loadLog;
};

}  // namespace

// Failed shaders keep their records, names and compiled flags. A missing fragment gets the fixed
// text "Invalid shader" and a load log line naming it; a bad fragment keeps the GL log as its
// text, is marked fragment-failed and has program -1. Shader_Find needs the exact name.
TEST_F(ShaderResources, FailuresStayInTheTableWithTheirText) {
    ASSERT_EQ(Shader_Count(), 5);  // the zero slot makes no record
    struct Case {
        int index;
        const char* name;
        double compiled;
    };
    const Case cases[] = {{kPaletteShader, "shPalette", 1}, {kShapesShader, "shShapes", 1}, {kNoFragment, "shNoFragment", 0},
                          {kBadFragment, "shBadFragment", 0}, {kVersioned, "shVersioned", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(CallBuiltinNamed("shader_get_name", {R(c.index)})), c.name);
        EXPECT_EQ(CallBuiltinNamed("shader_is_compiled", {R(c.index)}).real, c.compiled) << c.name;
        EXPECT_EQ(Shader_Find(c.name), c.index);
    }
    EXPECT_STREQ(Shader_Get(kNoFragment)->errorText, "Invalid shader");
    EXPECT_NE(loadLog.find("Invalid shader (is it marked as incompatible type for this target?) \"shNoFragment\":"), std::string::npos);
    ASSERT_NE(Shader_Get(kBadFragment)->errorText, nullptr);
    EXPECT_STRNE(Shader_Get(kBadFragment)->errorText, "Invalid shader");  // the GL log
    EXPECT_EQ(Shader_Get(kBadFragment)->fragmentFailed, 1);
    EXPECT_EQ(Shader_Get(kBadFragment)->program, -1);
    EXPECT_EQ(Shader_Get(kPaletteShader)->baseTextureUnit, 0);
    EXPECT_EQ(Shader_Find("shPalett"), -1);
}

// Loading builds nothing; each shader is built once, when first selected or
// asked about, and a build in the middle of drawing leaves the program that
// was bound bound.
TEST_F(ShaderResources, ProgramsAreBuiltWhenFirstAskedFor) {
    // Loading the chunk a second time issues no compile or link and adds no program.
    const int programs = ShaderManager_ProgramCount();
    StartLog();
    ASSERT_TRUE(Shader_LoadChunk(archive->Chunk("SHDR")));
    EXPECT_EQ(GLC_Count("glCompileShader") + GLC_Count("glLinkProgram"), 0);
    EXPECT_EQ(ShaderManager_ProgramCount(), programs);

    // Selecting builds and binds the palette program: one link, one more program, a non-zero
    // current program.
    CallBuiltinNamed("shader_set", {R(kPaletteShader)});
    EXPECT_EQ(GLC_Count("glLinkProgram"), 1);
    EXPECT_EQ(ShaderManager_ProgramCount(), programs + 1);
    GLint palette = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &palette);
    EXPECT_NE(palette, 0);

    // Looking up a uniform of shShapes builds it with a second link, yet GL's current program and
    // the manager's bound program stay the palette's.
    EXPECT_NE(Uniform(kShapesShader, "u_vec2"), -1);
    EXPECT_EQ(GLC_Count("glLinkProgram"), 2);
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, palette);
    EXPECT_EQ(ShaderManager_BoundProgram(), uint32_t(palette));

    // The bad fragment fails to build and adds nothing to the program count; asking again below
    // repeats no build.
    EXPECT_EQ(CallBuiltinNamed("shader_is_compiled", {R(kBadFragment)}).real, 0);
    EXPECT_EQ(ShaderManager_ProgramCount(), programs + 2);  // a failure takes no place
    // Asked again, nothing is built again.
    GLC_ClearLog();
    EXPECT_EQ(CallBuiltinNamed("shader_is_compiled", {R(kBadFragment)}).real, 0);
    EXPECT_NE(Uniform(kShapesShader, "u_vec2"), -1);
    CallBuiltinNamed("shader_set", {R(kShapesShader)});
    EXPECT_EQ(GLC_Count("glCompileShader") + GLC_Count("glLinkProgram"), 0);
}

// For each bad call the expected message must be in the error text, a real result must equal the
// expected one, and the active shader must still be the palette. Handles 5 and 9 lie past the five
// shaders; a plain real where an array is wanted, an empty array and a 15-element matrix array are
// refused.
TEST_F(ShaderResources, BadHandlesAreReportedAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
        double result;
    };
    const std::vector<Case> cases = {
        {"shader_set", {R(5)}, "Illegal shader handle", 0},
        {"shader_get_uniform", {R(-1), S("u_to")}, "Illegal shader handle", -1},
        {"shader_get_sampler_index", {R(9), S("vn_BaseTexture")}, "Illegal shader handle", -1},
        {"shader_is_compiled", {R(5)}, "Illegal shader handle", 0},
        {"shader_get_name", {R(5)}, "Illegal shader index 5", 0},
        {"shader_set_uniform_f_array", {R(0), R(1)}, "Illegal argument type", 0},
        {"shader_set_uniform_i_array", {R(0), ArrayOf(0)}, "Illegal array count", 0},
        {"shader_set_uniform_matrix_array", {R(0), ArrayOf(15)}, "Illegal array count", 0},
    };
    shader_set_native(kPaletteShader);
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const SValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.name << ": " << LastErrorText();
        if (result.Kind() == VALUE_REAL) {
            EXPECT_EQ(result.real, c.result) << c.name;
        }
        EXPECT_EQ(CallBuiltinNamed("shader_current").real, kPaletteShader) << c.name;
    }
}

// pending queues three triangle-list vertices with no texture, and each flush is expected to raise
// GR_BatchCount by one. Choosing -1 while no shader is active flushes nothing, switching to the
// palette flushes the queued triangle, reselecting the palette neither flushes nor re-sends
// matrices, and a reset flushes.
TEST_F(ShaderResources, SelectingFlushesOnlyOnAChange) {
    auto pending = [] { GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3); };
    const int before = GR_BatchCount;
    pending();
    CallBuiltinNamed("shader_set", {R(-1)});  // none was active: nothing to flush
    EXPECT_EQ(GR_BatchCount, before);
    EXPECT_EQ(CallBuiltinNamed("shader_current").real, -1);
    CallBuiltinNamed("shader_set", {R(kPaletteShader)});
    EXPECT_EQ(GR_BatchCount, before + 1);  // drawn with the program it was queued for
    EXPECT_EQ(CallBuiltinNamed("shader_current").real, kPaletteShader);
    pending();
    StartLog();
    CallBuiltinNamed("shader_set", {R(kPaletteShader)});  // already active
    EXPECT_EQ(GR_BatchCount, before + 1);
    EXPECT_EQ(GLC_Count("glUniformMatrix4fv"), 0);
    CallBuiltinNamed("shader_reset", {});
    EXPECT_EQ(GR_BatchCount, before + 2);
    StartLog();
    CallBuiltinNamed("shader_set", {R(kShapesShader)});
    EXPECT_EQ(GLC_Count("glUniformMatrix4fv"), 1);  // the five matrices, once
    CallBuiltinNamed("shader_reset", {});
    EXPECT_EQ(Shader_Active(), nullptr);
    EXPECT_EQ(CallBuiltinNamed("shader_current").real, -1);
}

// "u_arr" and "u_arr[0]" share one location; later elements and samplers are not found as
// uniforms. shader_get_sampler_index numbers samplers instead (vn_BaseTexture 0, s_extra 1, a
// non-sampler -1), and a shader that failed to build yields -1.
TEST_F(ShaderResources, UniformsAreFoundByLocation) {
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {{"u_arr", true}, {"u_arr[0]", true}, {"u_arr[1]", false}, {"u_vec2", true},
                          {"s_extra", false}, {"vn_BaseTexture", false}, {"u_missing", false}};
    for (const Case& c : cases) EXPECT_EQ(Uniform(kShapesShader, c.name) != -1, c.found) << c.name;
    EXPECT_EQ(Uniform(kShapesShader, "u_arr"), Uniform(kShapesShader, "u_arr[0]"));
    EXPECT_EQ(CallBuiltinNamed("shader_get_sampler_index", {R(kShapesShader), S("s_extra")}).real, 1);
    EXPECT_EQ(CallBuiltinNamed("shader_get_sampler_index", {R(kShapesShader), S("vn_BaseTexture")}).real, 0);
    EXPECT_EQ(CallBuiltinNamed("shader_get_sampler_index", {R(kShapesShader), S("u_vec2")}).real, -1);
    EXPECT_EQ(Uniform(kNoFragment, "u_vec2"), -1);
}

// Each case passes the uniform's location then its values and compares the logged glUniform calls.
// The call follows the uniform's declared shape: four values to a vec2 send one vec2, none send
// nothing. For u_arr, 6 or 8 floats send two vec4 and 3 send one; a mat3 needs all 9 values.
// shader_set_uniform_matrix with no values sends a mat4 but nothing to a mat3.
TEST_F(ShaderResources, WritersSendWhatTheUniformHolds) {
    CallBuiltinNamed("shader_set", {R(kShapesShader)});
    struct Case {
        const char* builtin;
        const char* uniform;
        std::vector<SValue> values;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"shader_set_uniform_f", "u_vec2", {R(1), R(2), R(3), R(4)}, {"glUniform2fv 1"}},
        {"shader_set_uniform_f", "u_float", {R(1), R(2), R(3), R(4)}, {"glUniform1fv 1"}},
        {"shader_set_uniform_f", "u_float", {}, {}},
        {"shader_set_uniform_i", "u_ivec2", {R(7.9), R(2)}, {"glUniform2iv 1"}},
        {"shader_set_uniform_i", "u_ivec2", {R(1e20), R(std::nan(""))}, {"glUniform2iv 1"}},  // saturated, not wrapped
        {"shader_set_uniform_f_array", "u_arr", {ArrayOf(6)}, {"glUniform4fv 2"}},
        {"shader_set_uniform_f_array", "u_arr", {ArrayOf(8)}, {"glUniform4fv 2"}},
        {"shader_set_uniform_f_array", "u_arr", {ArrayOf(3)}, {"glUniform4fv 1"}},
        {"shader_set_uniform_f_array", "u_mat3", {ArrayOf(8)}, {}},
        {"shader_set_uniform_f_array", "u_mat3", {ArrayOf(9)}, {"glUniformMatrix3fv 1"}},
        {"shader_set_uniform_i_array", "u_ivec2", {ArrayOf(5)}, {"glUniform2iv 2"}},
        {"shader_set_uniform_matrix_array", "u_mat4", {ArrayOf(20)}, {"glUniformMatrix4fv 1"}},
        {"shader_set_uniform_matrix", "u_mat4", {}, {"glUniformMatrix4fv 1"}},
        {"shader_set_uniform_matrix", "u_mat3", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<SValue> args = {R(Uniform(kShapesShader, c.uniform))};
        args.insert(args.end(), c.values.begin(), c.values.end());
        StartLog();
        CallBuiltinNamed(c.builtin, args);
        EXPECT_EQ(Uploads(), c.sent) << c.builtin << " " << c.uniform << " with " << c.values.size();
    }
    // A uniform index no integer holds names no uniform.
    StartLog();
    // Here the uniform index is 1e20, which no int holds, so nothing is sent, and no error is
    // reported.
    const double native[3] = {1e20, 1, 2};
    shader_set_uniform_f_native(3, native);
    CallBuiltinNamed("shader_set_uniform_i");  // no uniform at all: nothing read
    CallBuiltinNamed("shader_set_uniform_f");
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(LastErrorText(), "");
    // More than the uniform holds ends the game and sends nothing.
    StartLog();
    // u_arr holds eight floats, so nine are too many.
    CallBuiltinNamed("shader_set_uniform_f_array", {R(Uniform(kShapesShader, "u_arr")), ArrayOf(9)});
    EXPECT_NE(LastErrorText().find("shader_set_uniform_f_array: Array too large for shader"), std::string::npos);
    EXPECT_TRUE(Uploads().empty());
    // Without an active shader nothing is written.
    shader_reset_native();
    StartLog();
    CallBuiltinNamed("shader_set_uniform_f", {R(Uniform(kShapesShader, "u_vec2")), R(1), R(2)});
    EXPECT_TRUE(Uploads().empty());
}

// Lighting and ambient are set only for the selection, then put back to false and 0xFFFFFFFF for
// later tests. Selecting is expected to write the five matrices, vec4 values for ambient and the
// single direction element, and the lighting flag as an int.
TEST_F(ShaderResources, SelectingWritesTheLightsTheShaderHasRoomFor) {
    g_D3DLightingEnabled = true;
    g_D3DAmbient = 0x80FF0000u;
    StartLog();
    shader_set_native(kShapesShader);
    g_D3DLightingEnabled = false;
    g_D3DAmbient = 0xFFFFFFFFu;
    EXPECT_EQ(LastErrorText(), "");  // a one-element light array is no fatal error
    const std::vector<std::string> sent = Uploads();
    auto has = [&](const std::string& what) { return std::find(sent.begin(), sent.end(), what) != sent.end(); };
    EXPECT_TRUE(has("glUniformMatrix4fv 5"));
    EXPECT_TRUE(has("glUniform4fv 1"));  // ambient and the one direction element
    EXPECT_TRUE(has("glUniform1iv 1"));  // lighting on
    EXPECT_EQ(GR_BaseTextureStage, 0);
}

// A shader whose fragment failed can still be made current; the batch then draws with the built-in
// programs, so the untextured red triangle with corners 0,0, 100,0 and 0,100 shows at 10,10, and
// the base texture stage is 0.
TEST_F(ShaderResources, AFailedShaderDrawsWithTheBuiltInProgramsOnUnitZero) {
    shader_set_native(kBadFragment);
    EXPECT_EQ(CallBuiltinNamed("shader_current").real, kBadFragment);
    EXPECT_EQ(GR_BaseTextureStage, 0);
    GR_Clear(0xFF000000u, 7, 1.0f);
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3));
    v[0] = {0, 0, 0, 0xFF0000FFu, 0, 0};
    v[1] = {100, 0, 0, 0xFF0000FFu, 1, 0};
    v[2] = {0, 100, 0, 0xFF0000FFu, 0, 1};
    GR_Batch_Flush();
    EXPECT_EQ(GraphicsGL_Pixel(10, 10), 0xFF0000FFu);
}

TEST_F(ShaderResources, TexelSizesAndStagesOfNoTexture) {
    // With no texture, or an index nothing matches, texel sizes are 1, and setting a stage, even
    // stage 12, reports no error.
    EXPECT_EQ(CallBuiltinNamed("texture_get_texel_width", {R(-1)}).real, 1.0);
    EXPECT_EQ(CallBuiltinNamed("texture_get_texel_height", {R(123456789)}).real, 1.0);
    CallBuiltinNamed("texture_set_stage", {R(12), R(-1)});  // beyond the stages: nothing
    CallBuiltinNamed("texture_set_stage", {R(1), R(-1)});
    EXPECT_EQ(LastErrorText(), "");

    // A page reference names its page; once the entry is gone it binds nothing.
    const int page = GR_Texture_CreateEmpty(4, 8);
    const TPE entry = TPE_CreateOwn(STexturePageEntry{0, 0, 4, 8, 0, 0, 4, 8, 4, 8, int16_t(page)});
    const auto reference = double(GR_Texture_PageReference(entry));
    // The page is 8 high, so its texel height is 1/8 = 0.125; setting stage 1 to the reference
    // binds the page's GL object.
    EXPECT_EQ(CallBuiltinNamed("texture_get_texel_height", {R(reference)}).real, 0.125);
    CallBuiltinNamed("texture_set_stage", {R(1), R(reference)});
    EXPECT_EQ(TexturesM_StageTexture(1), GR_Texture_GetGLObject(page));
    TPE_Free(entry);
    // Once the entry is freed, setting the reference leaves stage 1 holding the page's object from
    // before, and the texel height falls back to 1; setting -1 clears the stage.
    CallBuiltinNamed("texture_set_stage", {R(1), R(reference)});
    EXPECT_EQ(TexturesM_StageTexture(1), GR_Texture_GetGLObject(page));
    EXPECT_EQ(CallBuiltinNamed("texture_get_texel_height", {R(reference)}).real, 1.0);
    CallBuiltinNamed("texture_set_stage", {R(1), R(-1)});
    EXPECT_NE(TexturesM_StageTexture(1), GR_Texture_GetGLObject(page));
    GR_Texture_Free(page);
}

TEST_F(ShaderResources, APaletteShaderRecoloursAQuad) {
    // For both the plain and the versioned palette shader, u_from is red (1,0,0,1) and u_to green;
    // 50,300 lies below both quads and keeps the clear black. shader_reset flushes the queued
    // quads before the pixels are read.
    for (const int shader : {kPaletteShader, kVersioned}) {
        GR_Clear(0xFF000000u, 7, 1.0f);
        CallBuiltinNamed("shader_set", {R(shader)});
        CallBuiltinNamed("shader_set_uniform_f", {R(Uniform(shader, "u_from")), R(1), R(0), R(0), R(1)});
        CallBuiltinNamed("shader_set_uniform_f", {R(Uniform(shader, "u_to")), R(0), R(1), R(0), R(1)});
        const uint32_t red = 0xFF0000FFu, blue = 0xFFFF0000u;
        // Two triangles per quad sharing corner 0 and the far corner, six vertices in all.
        auto quad = [](float x0, uint32_t colour) {
            auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 6));
            v[0] = {x0, 0, 0, colour, 0, 0};
            v[1] = {x0 + 100, 0, 0, colour, 1, 0};
            v[2] = {x0 + 100, 100, 0, colour, 1, 1};
            v[3] = v[2];
            v[4] = {x0, 100, 0, colour, 0, 1};
            v[5] = v[0];
        };
        quad(0, red);
        quad(150, blue);
        CallBuiltinNamed("shader_reset", {});
        EXPECT_EQ(GraphicsGL_Pixel(50, 50), 0xFF00FF00u) << shader;   // red became green
        EXPECT_EQ(GraphicsGL_Pixel(200, 50), blue) << shader;         // other colours pass
        EXPECT_EQ(GraphicsGL_Pixel(50, 300), 0xFF000000u) << shader;
    }
}
