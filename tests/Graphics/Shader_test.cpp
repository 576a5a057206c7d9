// Choosing the built-in program for a draw and what it is fed: matrices only
// when they moved, fog, alpha-test and light uniforms only while their feature
// is on. GL is off and logged; every built-in uniform answers a location.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shaders.h"
#include "GraphicsFixture.h"

namespace {

class BuiltInPrograms : public testing::Test {
protected:
    void SetUp() override { GraphicsLog_Start(); }
    static void Draw(int layout) {
        GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, layout, 3);
        GR_Batch_Flush();
    }
    // The program the last glUseProgram bound.
    static double LastProgram() {
        size_t n = 0;
        const SGLCall* calls = GLC_Log(&n);
        for (size_t i = n; i-- > 0;)
            if (strcmp(calls[i].name, "glUseProgram") == 0) return calls[i].args[0];
        return -1;
    }
    static double ProgramOfSlot(int slot) { return ShaderManager_GetProgram(GR_DefaultShaderSlot(slot))->program; }
    // The float handed to the uniform at that location by the last glUniform1f to it.
    static double Uniform1f(int location) {
        size_t n = 0;
        const SGLCall* calls = GLC_Log(&n);
        for (size_t i = n; i-- > 0;)
            if (strcmp(calls[i].name, "glUniform1f") == 0 && calls[i].args[0] == location) return calls[i].args[1];
        return -12345;
    }
};

}  // namespace

TEST_F(BuiltInPrograms, TheLayoutAndFlagsPickTheSlot) {
    struct Case {
        const char* what;
        int layout;
        bool fog, alpha;
        int slot;
    };
    const Case cases[] = {
        {"textured", 24, false, false, 0},  {"textured with fog", 24, true, false, 1}, {"textured, alpha test", 24, false, true, 2},
        {"colour only", 16, false, false, 8}, {"colour only, both", 16, true, true, 11}, {"normals without lighting", 36, false, false, 4},
    };
    for (const Case& c : cases) {
        g_GPUState.SetRenderState(RS_FOGENABLE, c.fog);
        g_GPUState.SetRenderState(RS_ALPHATESTENABLE, c.alpha);
        GR_Batch_Flush();
        ShaderManager_UseProgram(0);  // whatever an earlier draw left bound: the draw binds its own
        GLC_ClearLog();
        Draw(c.layout);
        EXPECT_EQ(LastProgram(), ProgramOfSlot(c.slot)) << c.what;
    }
}

TEST_F(BuiltInPrograms, MatricesAreUploadedOnlyWhenTheyMoved) {
    Draw(24);
    GLC_ClearLog();
    Draw(24);
    Draw(24);
    EXPECT_EQ(GLC_Count("glUniformMatrix4fv"), 0);
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    GR_SetMatrix(MATRIX_WORLD, world);
    Draw(24);
    Draw(24);
    EXPECT_EQ(GLC_Count("glUniformMatrix4fv"), 1);
    // With fog and alpha test off nothing else is written.
    EXPECT_EQ(GLC_Count("glUniform1f") + GLC_Count("glUniform1i") + GLC_Count("glUniform4fv"), 0);
}

TEST_F(BuiltInPrograms, FogAndAlphaUniformsFollowTheirStates) {
    GR_D3D_SetFog(true, 0x0000FF, 50, 50);  // end = start
    GR_SetAlphaTest(true);
    GR_SetAlphaTestRef(128);
    GR_Batch_Flush();
    GLC_ClearLog();
    Draw(24);
    const SShaderProgram* p = ShaderManager_GetProgram(GR_DefaultShaderSlot(3));
    EXPECT_DOUBLE_EQ(Uniform1f(p->uniforms[SU_RCPFOGRANGE]), 1.0);
    EXPECT_DOUBLE_EQ(Uniform1f(p->uniforms[SU_FOGSTART]), 50.0);
    EXPECT_FLOAT_EQ(float(Uniform1f(p->uniforms[SU_ALPHAREFVALUE])), 128.0f / 255.0f);
    EXPECT_EQ(GLC_Count("glUniform4fv"), 1);  // the fog colour
}

TEST_F(BuiltInPrograms, LightsFillTheirSlotsAndEmptySlotsPointUp) {
    for (int i = 0; i < 3; ++i) GR_Light_DefineDirection(i, 0xFFFFFF, 0, 0, 1);
    GR_Light_DefinePoint(3, 0x00FF00, 1, 2, 3, 0);  // range 0 becomes 0.001
    for (int i = 0; i < 4; ++i) GR_Light_Enable(i, true);
    EXPECT_EQ(GR_Light_CountIndex(), 3);
    GR_D3D_SetLighting(true);
    GR_Batch_Flush();
    GLC_ClearLog();
    Draw(36);
    // Count index 3: light class 2, four slots.
    EXPECT_EQ(LastProgram(), ProgramOfSlot(12 + 4 * 2));
    size_t n = 0;
    const SGLCall* calls = GLC_Log(&n);
    const SShaderProgram* p = ShaderManager_GetProgram(GR_DefaultShaderSlot(20));
    for (size_t i = 0; i < n; ++i) {
        if (strcmp(calls[i].name, "glUniform4fv") != 0) continue;
        const bool ambient = calls[i].args[0] == p->uniforms[SU_AMBIENT];
        EXPECT_EQ(calls[i].args[1], ambient ? 1 : 4);  // four slots of each light list
        if (calls[i].args[0] == p->uniforms[SU_POINTLIGHTS_POSRANGE]) {
            EXPECT_EQ(calls[i].args[2], 1);  // x of the point light
        }
    }
    EXPECT_EQ(GLC_Count("glUniform4fv"), 5);
    GR_D3D_SetLighting(false);
}
