// The vertex batch: when it starts a new draw, strip joins, memory growth, and
// the flush that applies state and program changes. GL is off and logged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "GraphicsFixture.h"

namespace {

class Batch : public testing::Test {
protected:
    void SetUp() override {
        GraphicsLog_Start();
        g_GRDrawLogOn = true;
        GR_DrawLog_Reset();
        uint32_t pixel = 0xFF00FF00u;
        a = CTexture::CreateFromPixels(&pixel, 1, 1);
        b = CTexture::CreateFromPixels(&pixel, 1, 1);
    }
    void TearDown() override {
        g_GRDrawLogOn = false;
        CTexture::Free(a);
        CTexture::Free(b);
    }
    // A strip of n vertices whose x are first, first + 1, ...
    static void Strip(int n, float first) {
        auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLESTRIP, nullptr, 24, n));
        for (int i = 0; i < n; ++i) v[i] = SVertexPosColourTex{first + float(i), 0, 0, 0xFFFFFFFFu, 0, 0};
    }
    CTexture* a = nullptr;
    CTexture* b = nullptr;
};

}  // namespace

TEST_F(Batch, DrawsGroupByKindTextureAndLayout) {
    struct Step {
        int kind;
        int texture;  // 0 a, 1 b
        int layout;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int draws;
    };
    const std::vector<Case> cases = {
        {"same everything", {{4, 0, 24}, {4, 0, 24}, {4, 0, 24}}, 1},
        {"texture changes", {{4, 0, 24}, {4, 1, 24}}, 2},
        {"layout changes", {{4, 0, 24}, {4, 0, 16}}, 2},
        {"kind changes", {{4, 0, 24}, {2, 0, 24}}, 2},
        {"line strips never share", {{3, 0, 16}, {3, 0, 16}, {3, 0, 16}}, 3},
        {"fans never share", {{6, 0, 24}, {6, 0, 24}}, 2},
        {"strips join", {{5, 0, 24}, {5, 0, 24}}, 1},
    };
    for (const Case& c : cases) {
        GLC_ClearLog();
        for (const Step& s : c.steps) GR_Batch_AllocVerts(s.kind, s.texture ? b : a, s.layout, 4);
        GR_Batch_Flush();
        EXPECT_EQ(GLC_Count("glDrawArrays"), c.draws) << c.what;
    }
}

TEST_F(Batch, StripsAreStitchedKeepingTheirWinding) {
    struct Case {
        int first, second;
        std::vector<float> xs;  // the drawn strip
    };
    const std::vector<Case> cases = {
        {4, 4, {0, 1, 2, 3, 3, 10, 10, 11, 12, 13}},
        {3, 4, {0, 1, 2, 2, 10, 10, 10, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        GR_DrawLog_Reset();
        Strip(c.first, 0);
        Strip(c.second, 10);
        GR_Batch_Flush();
        ASSERT_EQ(g_GRDrawLog.size(), 1u);
        std::vector<float> xs;
        for (const SVertexPosColourTex& v : g_GRDrawLog[0].vertices) xs.push_back(v.x);
        EXPECT_EQ(xs, c.xs) << c.first << " + " << c.second;
    }
}

TEST_F(Batch, MemoryGrowsByPowersOfTwoAndHoldsABatchTheCapacityCut) {
    GR_Batch_Free();  // memory never shrinks: start from none, as a new process does
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, a, 24, 10000);
    EXPECT_EQ(GR_Batch_CapacityBytes(), 262144);  // the next power of two of 240000
    GR_Batch_Flush();
    // 10,000 quads of 24-byte vertices: the first pass grows the memory, and from
    // then on the batch holds 16384 vertices and more, three draws for the lot.
    for (int pass = 0; pass < 2; ++pass) {
        GLC_ClearLog();
        for (int q = 0; q < 10000; ++q) GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, a, 24, 6);
        GR_Batch_Flush();
        if (pass == 1) {
            EXPECT_EQ(GLC_Count("glDrawArrays"), 3);
        }
    }
    EXPECT_EQ(GR_Batch_CapacityBytes(), 524288);
}

TEST_F(Batch, DirtyStateAndPendingProgramsCloseTheBatchFirst) {
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, a, 24, 3);
    GR_SetBlendMode(1);
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, a, 24, 3);
    GR_Batch_Flush();
    // The first triangle is drawn under the old blend mode, then the new one applies.
    std::vector<std::string> names = GraphicsLog_Names();
    std::vector<std::string> order;
    for (const std::string& n : names)
        if (n == "glDrawArrays" || n == "glBlendFuncSeparate") order.push_back(n);
    EXPECT_EQ(order, (std::vector<std::string>{"glDrawArrays", "glBlendFuncSeparate", "glBlendFuncSeparate", "glDrawArrays"}));
    // A flush without an open batch still applies state and a program change.
    GLC_ClearLog();
    GR_SetBlendMode(0);
    ShaderManager_RequestProgram(GR_DefaultShaderSlot(0));
    EXPECT_TRUE(ShaderManager_ChangePending());
    GR_Batch_Flush();
    EXPECT_EQ(GLC_Count("glBlendFuncSeparate"), 2);
    EXPECT_FALSE(ShaderManager_ChangePending());
    EXPECT_EQ(ShaderManager_AppliedProgram(), GR_DefaultShaderSlot(0));
    ShaderManager_RequestProgram(-1);
    GR_Batch_Flush();
    EXPECT_EQ(ShaderManager_AppliedProgram(), -1);
}

TEST_F(Batch, AFreedTextureLeavesThePendingBatchUntextured) {
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, a, 24, 3);
    CTexture::Free(a);
    a = nullptr;
    GR_Batch_Flush();
    ASSERT_EQ(g_GRDrawLog.size(), 1u);
    EXPECT_EQ(g_GRDrawLog[0].object, nullptr);
    EXPECT_EQ(TexturesM_StageTexture(0), TexturesM_DefaultTexture());
}

TEST_F(Batch, TheRecorderAndTheCallLogAreBounded) {
    for (size_t i = 0; i < kGRDrawLogMax + 10; ++i) GR_Batch_AllocVerts(GR_PRIM_LINESTRIP, a, 16, 2);
    GR_Batch_Flush();
    EXPECT_EQ(g_GRDrawLog.size(), kGRDrawLogMax);
    size_t n = 0;
    GLC_Log(&n);
    EXPECT_EQ(n, kGLCallLogMax);
    EXPECT_GT(GLC_Dropped(), 0u);
}

// A caller that gives back more than it reserved (a text cut short twice) leaves
// an empty batch, never a negative count the next reservation would write before.
TEST_F(Batch, GivingBackMoreThanWasReservedEmptiesTheBatch) {
    struct Case {
        int reserved, givenBack, thenReserved, drawn;
    } cases[] = {
        {6, 2, 0, 4}, {6, 6, 6, 6}, {6, 1000, 6, 6}, {0, 5, 3, 3}, {6, -4, 0, 6}, {6, INT32_MAX, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reserved << " back " << c.givenBack);
        GLC_ClearLog();
        if (c.reserved) GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, a, 24, c.reserved);
        GR_Batch_UnreserveVerts(c.givenBack);
        if (c.thenReserved) GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, a, 24, c.thenReserved);
        GR_Batch_Flush();
        size_t n = 0;
        const SGLCall* calls = GLC_Log(&n);
        int drawn = 0;
        for (size_t i = 0; i < n; ++i)
            if (std::string(calls[i].name) == "glDrawArrays") drawn += int(calls[i].args[2]);
        EXPECT_EQ(drawn, c.drawn);
    }
}
