// The 3-D group: which names each archive format registers, the 3-D state
// (mode, 2-D depth, fog, transforms and their stack, lights) and the gpu_*
// built-ins over the GPU state block. GL is off and logged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "GraphicsFixture.h"
#include "Run/Run_Lists.h"
#include "Support/Support_DsMap.h"

namespace {

// Returns the reals of row 0 of an array value, or an empty vector for a value that is not an
// array or has no rows.
std::vector<double> Values(const SValue& v) {
    std::vector<double> out;
    if (v.Kind() != VALUE_ARRAY || !v.pArray || v.pArray->rowCount < 1) return out;
    for (int i = 0; i < v.pArray->rows[0].length; ++i) out.push_back(v.pArray->rows[0].items[i].real);
    return out;
}
SValue R(double d) { return SValue::Real(d); }
// Builds a script array whose element i holds values[i]. The elements are written from the last
// index down to 0.
SValue ArrayOf(const std::vector<double>& values) {
    SValue a;
    a.pArray = SRefArray::New(&a);
    a.kind = VALUE_ARRAY;
    for (int i = int(values.size()) - 1; i >= 0; --i) {
        const SValue v = SValue::Real(values[size_t(i)]);
        Code_SetArrayElement(&a, &v, i);
    }
    return a;
}
// True when the name is found in the built-in function table.
bool Registered(const char* name) {
    int index = -1;
    return Function_Find(name, &index);
}

// GL calls are logged rather than made, and errors are captured with dialogs off. The GPU state
// block and the 3-D state start at their defaults, and the function table is emptied and then
// filled by the 3-D group alone under the newer format.
class D3DGroup : public testing::Test {
protected:
    void SetUp() override {
        GraphicsLog_Start();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        g_GPUState.SetDefaults();
        D3D_ResetState();
        Run_NewFormat = true;
        Function_Free();
        D3D_RegisterFunctions();
    }
    void TearDown() override {
        Function_Free();
        D3D_ResetState();
        Run_NewFormat = true;
        ResetErrorRoad();
    }
    // The format flag has to be set before registering, since the two formats register different
    // names.
    static void UseFormat(bool newer) {
        Function_Free();
        Run_NewFormat = newer;
        D3D_RegisterFunctions();
    }
    // Calls a built-in by name and returns the real part of its result.
    static double Real(const char* name, std::initializer_list<SValue> args = {}) { return CallBuiltinNamed(name, args).real; }
};

}  // namespace

TEST_F(D3DGroup, EachFormatRegistersItsOwnNames) {
    const char* legacy[] = {"d3d_start", "d3d_set_fog", "d3d_vertex_normal_texture_colour", "d3d_draw_floor", "d3d_transform_stack_discard",
                            "d3d_model_vertex_normal_texture_colour", "d3d_light_enable", "Kalto_EnableAlphaBlend", "draw_enable_alphablend"};
    const char* newer[] = {"matrix_stack_push", "gpu_set_blendmode", "gpu_get_state", "gpu_set_tex_max_aniso_ext", "draw_light_get",
                           "draw_light_define_point", "draw_get_lighting", "draw_set_lighting"};
    const char* both[] = {"matrix_build", "frustum_test_sphere", "draw_flush", "draw_texture_flush"};
    for (const bool newFormat : {false, true}) {
        // The preset draw colour shows that registering the newer format resets it to 0xFFFFFFFF,
        // while the legacy format leaves it as it was.
        GR_DrawColour = 0x12345678u;
        UseFormat(newFormat);
        for (const char* n : legacy) EXPECT_EQ(Registered(n), !newFormat) << n;
        for (const char* n : newer) EXPECT_EQ(Registered(n), newFormat) << n;
        for (const char* n : both) EXPECT_TRUE(Registered(n)) << n;
        EXPECT_EQ(GR_DrawColour, newFormat ? 0xFFFFFFFFu : 0x12345678u);
    }
    // 89 legacy names beside the 14 both formats share; the newer group is 104 names in all.
    UseFormat(false);
    EXPECT_EQ(g_FunctionCount, 89 + 14);
    UseFormat(true);
    EXPECT_EQ(g_FunctionCount, 104);
    // Restores the draw colour for the tests that follow.
    GR_DrawColour = 0xFFFFFFFFu;
}

TEST_F(D3DGroup, TheDepthOf2DDrawing) {
    struct Case {
        bool newFormat, mode;
        float given, depth;
    };
    // The newer format clamps depth to ±16000. The legacy format outside 3-D mode forces depth to
    // 0; inside 3-D mode it keeps 300 and clamps -99999 to -16000.
    const Case cases[] = {{true, false, 20000, 16000}, {true, false, -20000, -16000}, {true, false, 12.5f, 12.5f},
                          {false, false, 300, 0},      {false, true, 300, 300},       {false, true, -99999, -16000}};
    for (const Case& c : cases) {
        // The flag is set directly without registering again, because only GR_SetDepth is called.
        Run_NewFormat = c.newFormat;
        D3D_Start(c.mode);
        GR_SetDepth(c.given);
        EXPECT_EQ(GR_Depth, c.depth) << c.given;
    }
}

TEST_F(D3DGroup, ModeHiddenFlagAndFog) {
    UseFormat(false);
    const int flushes = GR_BatchCount;
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3);
    EXPECT_EQ(Real("d3d_start"), 1);
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3);
    EXPECT_EQ(Real("d3d_start"), 1);
    EXPECT_EQ(GR_BatchCount, flushes + 1);  // the second start changes nothing
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ZTESTENABLE), 1);
    Real("d3d_end");
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ZTESTENABLE), 0);
    // Outside 3-D mode, d3d_set_hidden leaves the depth test off; the next d3d_start then turns it
    // on.
    Real("d3d_set_hidden", {R(1)});
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ZTESTENABLE), 0);  // outside 3-D mode
    Real("d3d_start");
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ZTESTENABLE), 1);
    Real("d3d_end");

    // Colour 255 reads back as 0xFF0000FF: red in the low byte with full alpha. The fog start is
    // stored as the bits of a float, so it is copied out with memcpy rather than converted.
    Real("d3d_set_fog", {R(1), R(255), R(70000), R(10)});
    float start = 0;
    const int32_t bits = g_GPUState.GetRenderState(RS_FOGSTART);
    memcpy(&start, &bits, 4);
    EXPECT_EQ(start, 4464.0f);  // 70000 as a signed 16-bit value
    EXPECT_EQ(uint32_t(g_GPUState.GetRenderState(RS_FOGCOLOR)), 0xFF0000FFu);
    // Turning fog off leaves the stored start bits untouched.
    Real("d3d_set_fog", {R(0), R(0), R(1), R(2)});
    EXPECT_EQ(g_GPUState.GetRenderState(RS_FOGENABLE), 0);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_FOGSTART), bits);
}

TEST_F(D3DGroup, TransformsAndTheirStack) {
    UseFormat(false);
    auto world = [] {
        float m[16];
        GR_GetMatrix(MATRIX_WORLD, m);
        return std::vector<float>(m, m + 16);
    };
    Real("d3d_transform_set_rotation_x", {R(30)});
    const std::vector<float> rx = world();
    // The axis (2, 0, 0) is normalised, so the rotation must match the x rotation of 30 degrees
    // exactly.
    Real("d3d_transform_set_rotation_axis", {R(2), R(0), R(0), R(30)});
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(world()[size_t(i)], rx[size_t(i)], 1e-6f) << i;
    Real("d3d_transform_set_rotation_axis", {R(0), R(0), R(0), R(45)});  // no axis: unchanged, no NaN
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(world()[size_t(i)], rx[size_t(i)], 1e-6f) << i;
    // Added transforms act after the earlier ones.
    Real("d3d_transform_set_rotation_z", {R(90)});
    Real("d3d_transform_add_translation", {R(10), R(0), R(0)});
    // The point (1, 0, 0) rotated 90 degrees about z lands at y of magnitude 1, and the added
    // translation then sets x to 10. The sign of y is not checked.
    const std::vector<double> p = Values(CallBuiltinNamed("d3d_transform_vertex", {R(1), R(0), R(0)}));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], 10, 1e-5);
    EXPECT_NEAR(std::fabs(p[1]), 1, 1e-5);

    Real("d3d_transform_set_identity");
    // The stack takes 51 pushes; the 52nd returns 0.
    for (int i = 0; i < 51; ++i) EXPECT_EQ(Real("d3d_transform_stack_push"), 1) << i;
    EXPECT_EQ(Real("d3d_transform_stack_push"), 0);
    Real("d3d_transform_stack_clear");
    EXPECT_EQ(Real("d3d_transform_stack_empty"), 1);
    // Pop and discard each return 0 on an empty stack.
    EXPECT_EQ(Real("d3d_transform_stack_pop"), 0);
    EXPECT_EQ(Real("d3d_transform_stack_discard"), 0);
    Real("d3d_transform_set_translation", {R(5), R(6), R(7)});
    Real("d3d_transform_stack_push");
    Real("d3d_transform_set_identity");
    // Top copies the pushed translation back into the world matrix without popping, so the pop
    // below still returns 1 and empties the stack.
    EXPECT_EQ(Real("d3d_transform_stack_top"), 1);
    EXPECT_EQ(world()[12], 5.0f);
    Real("d3d_transform_set_identity");
    EXPECT_EQ(Real("d3d_transform_stack_pop"), 1);
    EXPECT_EQ(world()[13], 6.0f);
    EXPECT_EQ(Real("d3d_transform_stack_empty"), 1);
}

TEST_F(D3DGroup, LightsAsScriptsReadThemBack) {
    // The ambient colour reads back as 4294967295, which is 0xFFFFFFFF.
    EXPECT_EQ(Real("draw_light_get_ambient"), 4294967295.0);
    Real("draw_light_define_direction", {R(0), R(0), R(0), R(2), R(0x0080FF)});
    std::vector<double> l = Values(CallBuiltinNamed("draw_light_get", {R(0)}));
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[1], 0);   // directional
    EXPECT_EQ(l[4], -1);  // z of the reversed direction
    EXPECT_EQ(l[5], 1);
    // The colour 0x0080FF comes back with a 0xFF alpha byte added.
    EXPECT_EQ(l[6], double(0xFF0080FFu));
    // A zero direction leaves the light as it was.
    Real("draw_light_define_direction", {R(0), R(0), R(0), R(0), R(0)});
    l = Values(CallBuiltinNamed("draw_light_get", {R(0)}));
    EXPECT_EQ(l[4], -1);
    Real("draw_light_define_point", {R(3), R(1), R(2), R(3), R(50), R(0xFFFFFF)});
    Real("draw_light_enable", {R(3), R(1)});
    l = Values(CallBuiltinNamed("draw_light_get", {R(3)}));
    // For point light 3 the seven values come back as shown: 1, 1, then position 1, 2, 3, then 50,
    // and the colour with alpha added, 4294967295.
    EXPECT_EQ(l, (std::vector<double>{1, 1, 1, 2, 3, 50, 4294967295.0}));
    Real("draw_set_lighting", {R(1)});
    EXPECT_EQ(Real("draw_get_lighting"), 1);

    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
    };
    // Each call must leave an error text that contains the given message: index 8 and index -1 are
    // out of range for lights, and draw_light_get is checked with a wrong argument count and with
    // index 9.
    const std::vector<Case> cases = {
        {"draw_light_define_direction", {R(8), R(1), R(0), R(0), R(0)}, "Light index out of range - must be between 0 and 7 (inclusive)"},
        {"draw_light_enable", {R(-1), R(1)}, "Light index out of range - must be between 0 and 7 (inclusive)"},
        {"draw_light_get", {R(1), R(2)}, "draw_light_get() - wrong number of arguments - should take light index"},
        {"draw_light_get", {R(9)}, "draw_light_get() - light index out of range"},
    };
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.name << ": " << LastErrorText();
    }
}

TEST_F(D3DGroup, GpuStateStartsAsTheDefaults) {
    // The defaults read back as zfunc 4, anisotropy 16, mip enable 2 and fog {0, 0, 0, 1}. Stage 8
    // reads back 0 for the filter and -1 for the mip filter.
    EXPECT_EQ(Real("gpu_get_blendmode"), 0);
    EXPECT_EQ(Real("gpu_get_zfunc"), 4);
    EXPECT_EQ(Values(CallBuiltinNamed("gpu_get_colourwriteenable")), (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(Real("gpu_get_tex_max_aniso"), 16);
    EXPECT_EQ(Real("gpu_get_tex_mip_enable"), 2);
    EXPECT_EQ(Values(CallBuiltinNamed("gpu_get_fog")), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(Real("gpu_get_texfilter_ext", {R(8)}), 0);
    EXPECT_EQ(Real("gpu_get_tex_mip_filter_ext", {R(8)}), -1);
}

TEST_F(D3DGroup, BlendModesBothWays) {
    struct Case {
        const char* setter;
        std::vector<SValue> args;
        double mode;
    };
    // Every setter returns -1. A preset mode reads back its number, mode 7 reads back 0, and
    // factor pairs that match no preset read back -1.
    const std::vector<Case> cases = {
        {"gpu_set_blendmode", {R(1)}, 1},
        {"gpu_set_blendmode", {R(2)}, 2},
        {"gpu_set_blendmode", {R(3)}, 3},
        {"gpu_set_blendmode", {R(7)}, 0},
        {"gpu_set_blendmode_ext", {R(5), R(2)}, 1},
        {"gpu_set_blendmode_ext", {ArrayOf({1, 4, 9})}, 3},
        {"gpu_set_blendmode_ext_sepalpha", {R(5), R(2), R(5), R(6)}, -1},
        {"gpu_set_blendmode_ext", {R(9), R(9)}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallBuiltinNamed(c.setter, c.args).real, -1) << c.setter;
        EXPECT_EQ(Real("gpu_get_blendmode"), c.mode) << c.setter;
    }
    // Separate alpha stays off until the array form of the sepalpha setter is called.
    EXPECT_EQ(g_GPUState.GetRenderState(RS_SEPALPHAENABLE), 0);
    Real("gpu_set_blendmode_ext_sepalpha", {ArrayOf({5, 2, 5, 6})});
    EXPECT_EQ(g_GPUState.GetRenderState(RS_SEPALPHAENABLE), 1);
    EXPECT_EQ(Values(CallBuiltinNamed("gpu_get_blendmode_ext_sepalpha")), (std::vector<double>{5, 2, 5, 6}));
}

TEST_F(D3DGroup, SettersWriteTheStateBlock) {
    // With the enable value 0 the fog state is left at its defaults. The array form writes all
    // four values, and colour 255 gains its 0xFF alpha byte.
    Real("gpu_set_fog", {R(0), R(255), R(10), R(20)});
    EXPECT_EQ(Values(CallBuiltinNamed("gpu_get_fog")), (std::vector<double>{0, 0, 0, 1}));
    Real("gpu_set_fog", {ArrayOf({1, 255, 10, 20})});
    EXPECT_EQ(Values(CallBuiltinNamed("gpu_get_fog")), (std::vector<double>{1, double(0xFF0000FFu), 10, 20}));
    // The four flags pack into bits 1, 2, 4 and 8; the nonzero 5 counts as set, so red and blue
    // give 5.
    Real("gpu_set_colourwriteenable", {R(1), R(0), R(5), R(0)});
    EXPECT_EQ(g_GPUState.GetRenderState(RS_COLORWRITEENABLE), 5);
    Real("gpu_set_texrepeat", {R(0)});
    EXPECT_EQ(Real("gpu_get_texrepeat"), 0);
    // Turning texture repeat off sets address mode V to 1 on every stage.
    for (int s = 0; s < GPU_STAGES; ++s) EXPECT_EQ(g_GPUState.GetSamplerState(s, SS_ADDRESSV), 1) << s;
    Real("gpu_set_tex_mip_bias", {R(-0.5)});
    EXPECT_EQ(Real("gpu_get_tex_mip_bias"), -0.5);
    Real("gpu_set_tex_max_aniso_ext", {R(2), R(4)});
    EXPECT_EQ(Real("gpu_get_tex_max_aniso_ext", {R(2)}), 4);
    {
        LogLines log;
        Real("gpu_set_tex_max_aniso", {R(0)});
        Real("gpu_set_tex_max_aniso_ext", {R(9), R(4)});
        // The logged text must appear once over the two calls above, a value of 0 and a stage of
        // 9.
        EXPECT_EQ(log.Count("gpu_set_tex_max_aniso() - value must be between 1 and 16"), 1);
    }
    // Neither rejected call changed the global anisotropy.
    EXPECT_EQ(Real("gpu_get_tex_max_aniso"), 16);
    Real("gpu_push_state");
    Real("gpu_set_zfunc", {R(7)});
    Real("gpu_pop_state");
    // Popping the state restores the zfunc that was pushed.
    EXPECT_EQ(Real("gpu_get_zfunc"), 4);
}

TEST_F(D3DGroup, WrongCountsAreReportedWithTheirTexts) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* message;
        double preset;
    };
    // preset is the result a failed call must return: -1 for most calls, and 0 for the zfunc and
    // colour-write getters.
    const std::vector<Case> cases = {
        {"gpu_set_blendenable", {}, "gpu_set_blendenable() - wrong number of parameters (takes a single true\x0C" "alse parameter)", -1},
        {"gpu_set_zwriteenable", {R(1), R(1)}, "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\x0C" "alse parameter)", -1},
        {"gpu_set_fog", {R(1), R(2)}, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))", -1},
        {"gpu_set_fog", {ArrayOf({1, 2, 3})}, "gpu_set_fog() - invalid array (must be 4 values)", -1},
        {"gpu_set_blendmode_ext", {ArrayOf({1})}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)", -1},
        {"gpu_set_colorwriteenable", {R(1)}, "gpu_set_colourwriteenable() - invalid array (must be 4 values)", -1},
        {"gpu_set_texrepeat_ext", {R(1)}, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)", -1},
        {"gpu_get_zfunc", {R(1)}, "gpu_get_zfunc() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode", {R(1)}, "gpu_get_blendmode() - shouldn't take any arguments", -1},
        {"gpu_get_colourwriteenable", {R(1)}, "gpu_get_colorwriteenable_r() - shouldn't take any arguments", 0},
        {"gpu_get_tex_max_mip_ext", {}, "gpu_get_texmaxmip_ext() - should take stage index", -1},
        {"gpu_set_state", {}, "gpu_set_state() - wrong number of arguments - should take ds_map", -1},
        {"gpu_set_state", {R(-1)}, "gpu_set_state() - ds_map index is invalid", -1},
    };
    for (const Case& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const SValue result = CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(result.real, c.preset) << c.name;
        EXPECT_NE(LastErrorText().find(c.message), std::string::npos) << c.name << ": " << LastErrorText();
    }
    // None of the failed calls changed the depth function.
    EXPECT_EQ(Real("gpu_get_zfunc"), 4);
}

TEST_F(D3DGroup, TheWholeStateThroughAMap) {
    const int id = int(Real("gpu_get_state"));
    CDsMap* map = DsMap_Get(id);
    ASSERT_NE(map, nullptr);
    // The map read from the state has 98 entries. Per-stage keys end in their stage number, such
    // as mipmip7 and maxaniso3.
    EXPECT_EQ(map->Size(), 98);
    ASSERT_NE(map->Find("mipmip7"), nullptr);
    EXPECT_EQ(map->Find("fogend")->value.real, 1.0);
    EXPECT_EQ(map->Find("maxaniso3")->value.real, 16.0);

    DsMap_Destroy(id);
    const int edits = DsMap_Create();
    CDsMap* m = DsMap_Get(edits);
    auto add = [m](const char* key, double v) {
        SValue k, value = SValue::Real(v);
        k.SetString(key);
        m->Add(k, value);
    };
    add("zfunc", 2);
    add("maxaniso3", 4);
    add("magfilter", 0);
    add("maxaniso12", 4);
    add("fogstart", 2.5);
    // A real key among the string keys must not stop the string keys from being applied.
    m->Add(SValue::Real(7), SValue::Real(3));
    EXPECT_EQ(Real("gpu_set_state", {R(edits)}), -1);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ZFUNC), 2);
    EXPECT_EQ(g_GPUState.GetSamplerState(3, SS_MAXANISO), 4);
    EXPECT_EQ(g_GPUState.GetSamplerState(0, SS_MAGFILTER), 0);
    EXPECT_EQ(Values(CallBuiltinNamed("gpu_get_fog"))[2], 2.5);
    // Only stage 3 changes; the maxaniso12 entry changes no stage below GPU_STAGES.
    for (int s = 0; s < GPU_STAGES; ++s) EXPECT_EQ(g_GPUState.GetSamplerState(s, SS_MAXANISO), s == 3 ? 4 : 16) << s;
    DsMap_Destroy(edits);

    // A map read back restores what it was read from.
    const int saved = int(Real("gpu_get_state"));
    Real("gpu_set_blendmode", {R(3)});
    Real("gpu_set_tex_mip_bias_ext", {R(5), R(1.25)});
    // Applying a map saved earlier undoes changes made after it was read.
    Real("gpu_set_state", {R(saved)});
    EXPECT_EQ(Real("gpu_get_blendmode"), 0);
    EXPECT_EQ(Real("gpu_get_tex_mip_bias_ext", {R(5)}), 0);
    DsMap_Destroy(saved);
}

TEST_F(D3DGroup, FlushBuiltInsDrawWhatIsQueued) {
    const int flushes = GR_BatchCount;
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3);
    // Both flush built-ins draw the queued vertices, adding one batch each, and return 0.
    EXPECT_EQ(Real("draw_flush"), 0);
    EXPECT_EQ(GR_BatchCount, flushes + 1);
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3);
    EXPECT_EQ(Real("draw_texture_flush"), 0);
    EXPECT_EQ(GR_BatchCount, flushes + 2);
}
