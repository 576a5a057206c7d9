// The game's two shaders of its own, compiled from the game's sources on the
// shared headless context: the red flash palette of the last hit point and the
// striped afterimage silhouette. Neither applies the draw colour or alpha.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "Code/Code_Function.h"
#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"

namespace {

std::string Source(const std::string& name) {
    std::ifstream in(std::string(VN_GAME_SOURCE) + "/game/manifest/shaders/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

enum { kPlayerRed, kAfterImage };
constexpr uint32_t kBackground = 0xFF808080u;
constexpr uint32_t kRed = 0xFF0000FFu;

uint32_t Texel(double r, double g, double b, double a) {
    auto byte = [](double v) { return uint32_t(v * 255 + 0.5); };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24;
}

class GameShaders : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        ResetErrorRoad();
        Shader_RegisterFunctions();
        vntools::ArchiveWriter w;
        const std::vector<std::string> attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
        for (const char* name : {"shaderPlayerRed", "shaderAfterImage1"}) {
            const std::string vertex = Source(std::string(name) + ".vsh"), fragment = Source(std::string(name) + ".fsh");
            ASSERT_FALSE(vertex.empty() || fragment.empty()) << name;
            w.AddShader({name, 1, vertex, fragment, attributes});
        }
        archive = std::make_unique<FixtureArchive>(w);
        ASSERT_TRUE(Shader_LoadChunk(archive->Chunk("SHDR")));
        GR_SetViewTransform(0, 0, kTestDisplayWidth, kTestDisplayHeight, 0);
    }
    void TearDown() override {
        if (texture >= 0) GR_Texture_Free(texture);
        shader_reset_native();
        Shader_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }
    // One row of texels drawn 20 pixels a texel from (0, 0) through a shader,
    // in a blue draw colour at half alpha that the shaders must ignore.
    void DrawRow(int shader, const std::vector<uint32_t>& texels) {
        GR_Clear(kBackground, 7, 1.0f);
        texture = GR_Texture_Create(int(texels.size()), 1, texels.data(), texels.size() * 4);
        ASSERT_GE(texture, 0);
        CallBuiltinNamed("shader_set", {SValue::Real(shader)});
        GR_Texture_Draw(texture, 0xFF0000, 0, 0, 0, 0, 20, 20, 0, 0.5f);
        CallBuiltinNamed("shader_reset", {});
        GR_Batch_Flush();
    }
    std::unique_ptr<FixtureArchive> archive;
    int texture = -1;
};

TEST_F(GameShaders, TheFlashPaletteSortsTexelsIntoRedBlueAndNothing) {
    struct Case {
        const char* what;
        uint32_t texel;
        uint32_t expected;
    } const cases[] = {
        {"dark: transparent", Texel(0.2, 0.1, 0.1, 1), kBackground},
        {"reddish: pure red", Texel(0.9, 0.2, 0.1, 1), kRed},
        {"bright green: pure red", Texel(0.1, 0.9, 0.1, 1), kRed},
        {"white: pure red", Texel(1, 1, 1, 1), kRed},
        {"blue: the palette's blue", Texel(0.1, 0.3, 0.9, 1), 0xFFFF7E00u},
        {"light grey: blue once cut", Texel(0.6, 0.6, 0.6, 1), 0xFFFF7E00u},
        {"faint: its alpha cut to 0", Texel(0.9, 0.2, 0.1, 0.3), kBackground},
    };
    std::vector<uint32_t> texels;
    for (const Case& c : cases) texels.push_back(c.texel);
    DrawRow(kPlayerRed, texels);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint32_t got = GraphicsGL_Pixel(int(i) * 20 + 10, 10);
        if (cases[i].expected == 0xFFFF7E00u) {
            EXPECT_EQ(got & 0xFFFF00FFu, 0xFFFF0000u) << cases[i].what;  // no red, full blue
            EXPECT_NEAR(double((got >> 8) & 0xFF), 126, 1.5) << cases[i].what;
        } else {
            EXPECT_EQ(got, cases[i].expected) << cases[i].what;
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameShaders, TheAfterimageIsARedSilhouetteStripedByRoomColumn) {
    DrawRow(kAfterImage, {Texel(0.1, 0.9, 0.1, 1), Texel(1, 0.75, 1, 1), Texel(0.9, 0.5, 0.9, 1), Texel(0, 0.9, 0, 0)});
    for (int x = 4; x < 16; ++x) {
        SCOPED_TRACE(x);
        // Odd columns keep the silhouette, even ones are dropped.
        EXPECT_EQ(GraphicsGL_Pixel(x, 10), x % 2 ? kRed : kBackground);
        EXPECT_EQ(GraphicsGL_Pixel(20 + x, 10), x % 2 ? kRed : kBackground);
        EXPECT_EQ(GraphicsGL_Pixel(40 + x, 10), kBackground);  // too little green
        EXPECT_EQ(GraphicsGL_Pixel(60 + x, 10), x % 2 ? kRed : kBackground);  // green decides, not alpha
    }
    // "vy" is declared for the callers that set it; an unused uniform may be
    // gone, and setting the handle -1 writes nothing.
    const double handle = CallBuiltinNamed("shader_get_uniform", {SValue::Real(kAfterImage), SValue::String("vy")}).ToReal();
    CallBuiltinNamed("shader_set", {SValue::Real(kAfterImage)});
    CallBuiltinNamed("shader_set_uniform_f", {SValue::Real(handle), SValue::Real(1234)});
    CallBuiltinNamed("shader_set_uniform_f", {SValue::Real(-1), SValue::Real(1234)});
    CallBuiltinNamed("shader_reset", {});
    EXPECT_EQ(LastErrorText(), "");
}

}  // namespace
