// The tint-black colour of skeleton drawing reaches a shader that declares
// "vn_SpineTintBlackColour": sent at the first slot after a shader change,
// then only when the value changes. On the shared headless context.
#include <gtest/gtest.h>

#include <memory>

#include "../Animation/SkeletonFixture.h"
#include "Animation/Animation_Kit.h"
#include "Animation/Animation_State.h"
#include "ArchiveFixture.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"

extern int32_t g_SkeletonTintUniform;
extern CShader* g_SkeletonTintShader;

namespace {

const char* const kVertex =
    "attribute vec3 in_Position; attribute vec4 in_Colour; attribute vec2 in_TextureCoord;"
    "uniform mat4 vn_Matrices[5]; varying vec4 v_colour; varying vec2 v_uv;"
    "void main() { gl_Position = vn_Matrices[4] * vec4(in_Position, 1.0); v_colour = in_Colour; v_uv = in_TextureCoord; }";
const char* const kTint =
    "precision mediump float; varying vec4 v_colour; varying vec2 v_uv; uniform sampler2D vn_BaseTexture;"
    "uniform vec4 vn_SpineTintBlackColour;"
    "void main() { gl_FragColor = texture2D(vn_BaseTexture, v_uv) * v_colour + vn_SpineTintBlackColour; }";

class SkeletonTint : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        ResetErrorRoad();
        vntools::ArchiveWriter w;
        w.AddShader({"shTint", 1, kVertex, kTint, {"in_Position", "in_Colour", "in_TextureCoord"}});
        w.AddShader({"shTintToo", 1, kVertex, kTint, {"in_Position", "in_Colour", "in_TextureCoord"}});
        archive = std::make_unique<FixtureArchive>(w);
        ASSERT_TRUE(Shader_LoadChunk(archive->Chunk("SHDR")));
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
        ASSERT_TRUE(LoadBlock(data, HeroBlock())) << data.GetError();
        spBone_setYDown(1);
    }
    void TearDown() override {
        shader_reset_native();
        GLC_SetMode(false, true);
        Shader_FreeAll();
        ResetErrorRoad();
    }
    int DrawAndCountSends(CSkeletonAnimation& s, uint32_t colour) {
        GLC_SetMode(true, true);
        GLC_ClearLog();
        data.DrawSkeleton(s.m_skeleton, colour, 1);
        GR_Batch_Flush();
        int sends = 0;
        for (const std::string& name : GraphicsLog_Names()) sends += name == "glUniform4fv" ? 1 : 0;
        return sends;
    }
    std::unique_ptr<FixtureArchive> archive;
    CSkeletonSpriteData data;
};

TEST_F(SkeletonTint, SentAfterAShaderChangeAndWhenTheValueChanges) {
    CSkeletonAnimation s(&data);
    s.UpdateToFrame(nullptr, nullptr, 0, 100, 100, 1, 1, 0);
    shader_set_native(0);
    // Slots in draw order: the body (no dark colour: zeros and the alpha), the
    // arm's dark colour, the hit box (zeros again): each differs from the one before.
    EXPECT_EQ(DrawAndCountSends(s, 0xFFFFFF), 3);
    // Same shader: the body's value is the cached one, the arm and the hit box change it.
    EXPECT_EQ(DrawAndCountSends(s, 0xFFFFFF), 2);
    // Without the arm's dark colour every slot's value is the cached one: nothing is sent.
    spSkeleton_findSlot(s.m_skeleton, "arm")->hasDarkColor = false;
    EXPECT_EQ(DrawAndCountSends(s, 0xFFFFFF), 0);
    // A new caller colour changes nothing while the dark colours are black.
    EXPECT_EQ(DrawAndCountSends(s, 0x00FF00), 0);
    // Another shader: its uniform is looked up at the next draw.
    shader_set_native(1);
    DrawAndCountSends(s, 0xFFFFFF);
    EXPECT_EQ(g_SkeletonTintShader, Shader_Get(1));
    EXPECT_NE(g_SkeletonTintUniform, -1);
}

}  // namespace
