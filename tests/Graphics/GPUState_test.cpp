// The GPU state block: lazy setting, applying to GL in order, the codes' GL
// translations, the stack, and the setters of the state built-ins. GL is off
// and its calls are logged.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_TexturesM.h"
#include "GraphicsFixture.h"

namespace {

class GPUState : public testing::Test {
protected:
    void SetUp() override {
        GraphicsLog_Start();
        GR_Batch_Flush();
        GLC_ClearLog();
    }
    // The state built-ins' setters write the device's records beside the
    // state block; the next test, on the log or on a real context, starts
    // from a device brought up anew.
    void TearDown() override { GraphicsLog_Start(); }
};

// The arguments of the only logged call of that name.
const SGLCall* Only(const char* name) {
    size_t n = 0;
    const SGLCall* calls = GLC_Log(&n);
    const SGLCall* found = nullptr;
    for (size_t i = 0; i < n; ++i)
        if (strcmp(calls[i].name, name) == 0) {
            EXPECT_EQ(found, nullptr) << name << " more than once";
            found = &calls[i];
        }
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace

// Setting a blend mode and then setting the applied mode back, before any vertex, leaves the block
// clean, so no blend call is sent for the round trip.
TEST_F(GPUState, AStateSetBackToItsAppliedValueIsCleanAndCostsNothing) {
    GR_SetBlendMode(1);  // add
    EXPECT_TRUE(g_GPUState.IsDirty());
    GR_SetBlendMode(0);  // normal again, before any vertex
    EXPECT_FALSE(g_GPUState.IsDirty());
    // Two draws around the round trip of blending off and on share one batch.
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 6);
    // Turning blending off and on again between two allocations also ends clean, so the state
    // change does not split the batch.
    g_GPUState.SetRenderState(RS_BLENDENABLE, 0);
    g_GPUState.SetRenderState(RS_BLENDENABLE, 1);
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 6);
    GR_Batch_Flush();
    // A single draw shows that both allocations of six vertices went into one batch, and that
    // neither the blend function nor any enable or disable reached GL.
    EXPECT_EQ(GLC_Count("glDrawArrays"), 1);
    EXPECT_EQ(GLC_Count("glBlendFuncSeparate"), 0);
    EXPECT_EQ(GLC_Count("glEnable") + GLC_Count("glDisable"), 0);
}

TEST_F(GPUState, ApplyingSendsTheDirtyStatesInAscendingOrder) {
    // The trailing numbers are the states' codes, set here out of order, so the check below shows
    // that applying sorts them by code and not by the order they were set.
    g_GPUState.SetRenderState(RS_STENCILWRITEMASK, 0xFF);  // 32
    g_GPUState.SetRenderState(RS_COLORWRITEENABLE, 5);     // 24
    g_GPUState.SetRenderState(RS_ZTESTENABLE, 1);          // 1
    g_GPUState.SetRenderState(RS_ZFUNC, 2);                // 9
    g_GPUState.Apply();
    EXPECT_EQ(GraphicsLog_Names(), (std::vector<std::string>{"glEnable", "glDepthFunc", "glColorMask", "glStencilMask"}));
    // Compare code 2 translates to GL_LESS.
    EXPECT_EQ(Only("glDepthFunc")->args[0], GL_LESS);
    const SGLCall* mask = Only("glColorMask");
    // The colour write value 5 is binary 0101: bit 0 (red) and bit 2 (blue) are set, so
    // glColorMask gets 1, 0, 1, 0.
    EXPECT_EQ(mask->args[0], 1);
    EXPECT_EQ(mask->args[1], 0);
    EXPECT_EQ(mask->args[2], 1);
    EXPECT_EQ(mask->args[3], 0);
    EXPECT_FALSE(g_GPUState.IsDirty());
    g_GPUState.Apply();
    // A second Apply on a clean block adds no calls, so the log still holds the four from the
    // first one.
    EXPECT_EQ(GraphicsLog_Names().size(), 4u);  // nothing left to send
}

TEST_F(GPUState, CodesTranslateToGLAndUnknownCodesGiveTheSafeValues) {
    struct Case {
        const char* what;
        uint32_t got, want;
    };
    // Each row pairs a translated code with its GL value: 0 and out-of-range codes fall back to
    // GL_ZERO, GL_ALWAYS or GL_KEEP, and a true second argument turns a colour factor into its
    // alpha twin.
    const Case cases[] = {
        {"blend 0", GR_BlendFactorGL(0, false), GL_ZERO},
        {"blend 12", GR_BlendFactorGL(12, true), GL_ZERO},
        {"src colour as alpha", GR_BlendFactorGL(3, true), GL_SRC_ALPHA},
        {"dest colour", GR_BlendFactorGL(9, false), GL_DST_COLOR},
        {"inv dest colour as alpha", GR_BlendFactorGL(10, true), GL_ONE_MINUS_DST_ALPHA},
        {"compare 0", GR_CompareFuncGL(0), GL_ALWAYS},
        {"compare never", GR_CompareFuncGL(1), GL_NEVER},
        {"compare greater or equal", GR_CompareFuncGL(7), GL_GEQUAL},
        {"compare 9", GR_CompareFuncGL(9), GL_ALWAYS},
        {"stencil 0", GR_StencilOpGL(0), GL_KEEP},
        {"stencil 7", GR_StencilOpGL(7), GL_INCR},
        {"stencil 8", GR_StencilOpGL(8), GL_DECR},
        {"stencil 99", GR_StencilOpGL(99), GL_KEEP},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // Blending always goes through the separate function, with all four factors.
    GR_SetBlendModeExt(9, 3);
    g_GPUState.Apply();
    EXPECT_EQ(GLC_Count("glBlendFunc"), 0);
    size_t n = 0;
    const SGLCall* calls = GLC_Log(&n);
    ASSERT_EQ(GLC_Count("glBlendFuncSeparate"), 4);
    // The blend call is expected to be the last one in the log, so its four arguments are read
    // from there.
    const SGLCall& last = calls[n - 1];
    EXPECT_STREQ(last.name, "glBlendFuncSeparate");
    EXPECT_EQ(last.args[0], GL_DST_COLOR);
    EXPECT_EQ(last.args[1], GL_SRC_COLOR);
    EXPECT_EQ(last.args[2], GL_DST_ALPHA);
    EXPECT_EQ(last.args[3], GL_SRC_ALPHA);
    // A cull mode outside the table turns culling off.
    g_GPUState.SetRenderState(RS_CULLMODE, 7);
    g_GPUState.Apply();
    EXPECT_EQ(Only("glDisable")->args[0], GL_CULL_FACE);
}

TEST_F(GPUState, TheFrontFaceFollowsTheRenderTarget) {
    struct Case {
        int mode, sign;
        GLenum front;
    };
    // Each row gives a cull mode and a render target sign: mode 1 with sign 1 gives
    // counter-clockwise, and flipping either the mode or the sign flips the winding.
    const Case cases[] = {{1, 1, GL_CCW}, {1, -1, GL_CW}, {2, 1, GL_CW}, {2, -1, GL_CCW}};
    for (const Case& c : cases) {
        TexturesM_SetRenderTargetSign(c.sign);
        // The log is cleared after the sign is set, so Only sees just the calls from this one cull
        // state.
        GLC_ClearLog();
        GR_ApplyRenderStateGL(RS_CULLMODE, c.mode);
        EXPECT_EQ(Only("glEnable")->args[0], GL_CULL_FACE);
        EXPECT_EQ(Only("glFrontFace")->args[0], c.front) << c.mode << " " << c.sign;
    }
    TexturesM_SetRenderTargetSign(1);
    // The choice of faces is made through glFrontFace alone, so glCullFace is never sent.
    EXPECT_EQ(GLC_Count("glCullFace"), 0);
}

TEST_F(GPUState, DefaultsLeaveStateZeroAndForceApplyCoversRenderStatesAndStageZero) {
    g_GPUState.SetRenderState(0, 77);
    g_GPUState.Apply();
    g_GPUState.SetDefaults();
    // SetDefaults leaves state 0 at the 77 set and applied before it.
    EXPECT_EQ(g_GPUState.GetRenderState(0), 77);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_DESTBLEND), 6);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_STENCILMASK), -1);
    EXPECT_EQ(g_GPUState.GetSamplerState(3, SS_MAXANISO), 16);
    // Reads outside the tables return 0: render state 36, stage 8, and sampler state 10.
    EXPECT_EQ(g_GPUState.GetRenderState(36), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(8, 0), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(0, 10), 0);
    g_GPUState.Apply();
    // The generation is read before the force, so the difference counts the sampler states that
    // ForceApply sent.
    const int generation = g_GPUApplied.samplerGeneration;
    GLC_ClearLog();
    g_GPUState.ForceApply();
    // ForceApply resends every render state but only stage 0's samplers, which gives a difference
    // of ten and one full set of blend, depth and stencil calls.
    EXPECT_EQ(g_GPUApplied.samplerGeneration - generation, 10);  // stage 0's ten sampler states only
    EXPECT_EQ(GLC_Count("glBlendFuncSeparate"), 4);
    EXPECT_EQ(GLC_Count("glDepthMask"), 1);
    EXPECT_EQ(GLC_Count("glStencilMask"), 1);
    EXPECT_EQ(GLC_Count("glStencilOp"), 3);
    EXPECT_EQ(GLC_Count("glStencilFunc"), 3);
}

TEST_F(GPUState, TheStackHolds32EntriesAndSaysSoAtBothEnds) {
    LogLines log;
    // Thirty-two pushes, each after setting the alpha reference to its index, fill the stack
    // without a warning.
    for (int i = 0; i < 32; ++i) {
        g_GPUState.SetRenderState(RS_ALPHAREF, i);
        g_GPUState.Push();
    }
    EXPECT_EQ(log.Count("GPU state stack has run out of space"), 0);
    g_GPUState.SetRenderState(RS_ALPHAREF, 100);
    g_GPUState.Push();  // the 33rd changes nothing
    EXPECT_EQ(log.Count("GPU state stack has run out of space"), 1);
    EXPECT_EQ(g_GPUState.Depth(), 32);
    g_GPUState.Pop();
    // Pop restores the last pushed entry, which holds 31, and discards the unpushed 100.
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ALPHAREF), 31);
    for (int i = 0; i < 31; ++i) g_GPUState.Pop();
    // After all 32 pops the state is the first pushed entry, which holds 0.
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ALPHAREF), 0);
    EXPECT_EQ(log.Count("Attempting to drop below bottom of GPU state stack"), 0);
    g_GPUState.SetRenderState(RS_ALPHAREF, 50);
    g_GPUState.Pop();  // empty: entry 0 again
    EXPECT_EQ(log.Count("Attempting to drop below bottom of GPU state stack"), 1);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_ALPHAREF), 0);
    EXPECT_EQ(g_GPUState.Depth(), 0);
}

TEST_F(GPUState, SettersOfTheStateBuiltIns) {
    GR_D3D_SetFog(true, 0x102030, 10, 90);
    g_GPUState.Apply();
    EXPECT_TRUE(g_GPUApplied.fog);
    // The low byte of 0x102030, 0x30, becomes the first colour channel, scaled to 0x30/255.
    EXPECT_FLOAT_EQ(g_GPUApplied.fogColour[0], 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(g_GPUApplied.fogStart, 10);
    EXPECT_FLOAT_EQ(g_GPUApplied.fogEnd, 90);
    // Off keeps the colour, start and end states but records the new values.
    GR_D3D_SetFog(false, 0xFFFFFF, 1, 2);
    EXPECT_EQ(g_GPUState.GetRenderState(RS_FOGENABLE), 0);
    // The applied fog colour keeps its value from the first call, with 0xFF added in the top byte.
    EXPECT_EQ(g_GPUState.GetRenderState(RS_FOGCOLOR), int32_t(0xFF102030u));
    // The setters' record takes the new white colour, also with 0xFF in the top byte.
    EXPECT_EQ(g_GPUSetters.fogColour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(g_GPUSetters.fogEnd, 2);

    // Start-up leaves textures clamped; a stage beyond the eight changes nothing.
    EXPECT_EQ(g_GPUState.GetSamplerState(0, SS_ADDRESSU), 1);
    g_GPUState.Apply();
    // Stage 8 is past the last stage, so after the Apply the block stays clean.
    GR_Texture_SetRepeatExt(8, 1);
    EXPECT_FALSE(g_GPUState.IsDirty());
    GR_Texture_SetRepeat(1);
    // Repeat 1 writes address mode 0 to all eight stages, while start-up leaves address mode 1
    // (clamped).
    for (int s = 0; s < 8; ++s) EXPECT_EQ(g_GPUState.GetSamplerState(s, SS_ADDRESSV), 0);
    EXPECT_EQ(GR_Texture_GetRepeat(), 1);
    GR_Texture_SetInterpolationExt(3, 0);
    // The Ext form changes stage 3 only, and stage 2 keeps the global interpolation option.
    EXPECT_EQ(g_GPUState.GetSamplerState(3, SS_MINFILTER), 0);
    EXPECT_EQ(g_GPUState.GetSamplerState(2, SS_MINFILTER), GR_InterpolationOption);
    GR_SetColourWriteEnable(true, false, true, true);
    // Red, blue and alpha on with green off gives 1 + 4 + 8 = 13, the same bit order as the 5
    // above.
    EXPECT_EQ(g_GPUState.GetRenderState(RS_COLORWRITEENABLE), 13);
    GR_SetAlphaTest(true);
    EXPECT_EQ(GR_GetAlphaTest(), 1);
    GR_D3D_SetCulling(true);
    // Culling on sets cull mode 2.
    EXPECT_EQ(g_GPUState.GetRenderState(RS_CULLMODE), 2);
}
