// Bringing the device up: what the capabilities say and log, the display
// answers, and pixel writes into textures as GL receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ErrorCapture.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "Code/Code_Array.h"
#include "Support/Support_DsMap.h"

TEST(Device, CapabilitiesFromTheVersionAndExtensionTexts) {
    struct Case {
        const char* what;
        const char* version;
        const char* extensions;
        int major, minor;
        bool npot, stencil8, depth24;
        std::vector<const char*> lines;
    };
    const std::vector<Case> cases = {
        {"ES 2.0 without extensions", "OpenGL ES 2.0", nullptr, 2, 0, true, true, false,
         {"OpenGL: VBOs supported", "OpenGL: Non-power-of-two textures supported", "OpenGL: seperate 8bit stencil supported"}},
        {"a driver's ES 3.2", "OpenGL ES 3.2 Mesa 22.3.6", "GL_OES_depth24 GL_OES_packed_depth_stencil", 3, 2, true, true, true,
         {"OpenGL: 24bit depth supported", "OpenGL: packed 24bit depth/8bit stencil supported"}},
        {"ES-CM 1.1", "OpenGL ES-CM 1.1", "GL_OES_texture_npot", 1, 1, true, false, false,
         {"OpenGL: VBOs supported", "OpenGL: Non-power-of-two textures supported (through extension)"}},
    };
    GraphicsLog_Start();
    for (const Case& c : cases) {
        GR_Caps = SGLCapabilities{};
        LogLines log;
        GLC_SetStrings(c.version, "vendor", nullptr, c.extensions);
        GL_ReadCapabilities();
        EXPECT_EQ(GR_Caps.major, c.major) << c.what;
        EXPECT_EQ(GR_Caps.minor, c.minor) << c.what;
        EXPECT_EQ(GR_Caps.npot, c.npot) << c.what;
        EXPECT_EQ(GR_Caps.stencil8, c.stencil8) << c.what;
        EXPECT_EQ(GR_Caps.depth24, c.depth24) << c.what;
        EXPECT_STREQ(GR_Caps.glslVersion, "0") << c.what;
        EXPECT_EQ(log.Count("Error finding GLSL version, using 0"), 1) << c.what;
        for (const char* line : c.lines) EXPECT_EQ(log.Count(line), 1) << c.what << ": " << line;
    }
    GLC_SetStrings(nullptr, nullptr, nullptr, nullptr);
}

TEST(Device, StartUpClampsTheWindowAndBuildsTheProgramsInOrder) {
    GraphicsLog_Start();
    // Programs earlier tests added would sit after the built-in ones: start
    // from none, as a device released at a game's end does.
    GR_ReleaseGL();
    GR_SetDisplaySize(kTestDisplayWidth, kTestDisplayHeight);
    EXPECT_TRUE(GR_D3D_Init(nullptr, 1024, 768, 0x08));
    int w = 0, h = 0;
    GR_GetWindowSize(&w, &h);
    EXPECT_EQ(w, kTestDisplayWidth);
    EXPECT_EQ(h, kTestDisplayHeight);
    EXPECT_TRUE(GR_GLDeviceUp);
    EXPECT_EQ(GR_InterpolationOption, 1);
    EXPECT_NE(GR_WhiteTexture, nullptr);
    EXPECT_EQ(ShaderManager_ProgramCount(), kDefaultShaderSlots);
    // Slots are filled textured, textured with normals, lit, then colour only.
    EXPECT_EQ(GR_DefaultShaderSlot(0), 0);
    EXPECT_EQ(GR_DefaultShaderSlot(4), 4);
    EXPECT_EQ(GR_DefaultShaderSlot(12), 8);
    EXPECT_EQ(GR_DefaultShaderSlot(8), 24);
    EXPECT_EQ(Display_GetColourDepth(), 32);
    EXPECT_EQ(Display_GetFrequency(), 60);
    EXPECT_EQ(Display_SetSize(10, 10, 30, 16), 1);
    // Releasing GL frees the programs; the shutdown that follows leaves them alone.
    GR_ReleaseGL();
    EXPECT_EQ(ShaderManager_ProgramCount(), 0);
    EXPECT_EQ(GR_DefaultShaderSlot(0), -1);
    GR_Shutdown();
    EXPECT_EQ(GR_WhiteTexture, nullptr);
}

// A device start empties the texture table. A surface made before it must be
// gone with it, not left to free, at the next display reset or game end, the
// texture that took its slot since.
TEST(Device, ADeviceStartLeavesNoSurfaceHoldingAnotherTexturesSlot) {
    GraphicsLog_Start();
    const int32_t surface = GR_Surface_Create(16, 16, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(GR_D3D_Init(nullptr, kTestDisplayWidth, kTestDisplayHeight, 0));
    EXPECT_FALSE(GR_Surface_Exists(surface));
    const uint32_t pixel = 0xFF00FF00u;
    const int later = GR_Texture_Create(1, 1, &pixel, 4);
    GR_Surface_FreeAll();
    EXPECT_TRUE(GR_Texture_Exists(later));
    EXPECT_TRUE(GR_Texture_Exists(GR_WhiteTextureIndex));
    GR_Texture_Free(later);
    GraphicsLog_Start();
}

// The built-in programs hold their places from the start but are built when
// first handed out; a build in the middle of drawing must leave GL with the
// program it had bound, or the caller's next uniforms go to the wrong one.
TEST(Device, BuiltInProgramsAreBuiltOnFirstUseKeepingTheBoundProgram) {
    GraphicsLog_Start();
    GR_ReleaseGL();
    GR_SetDisplaySize(kTestDisplayWidth, kTestDisplayHeight);
    ASSERT_TRUE(GR_D3D_Init(nullptr, 1024, 768, 0));
    ASSERT_EQ(ShaderManager_ProgramCount(), kDefaultShaderSlots);
    const int slot = GR_DefaultShaderSlot(13);  // a lit program nothing has drawn with
    ASSERT_NE(slot, -1);
    GLC_ClearLog();
    constexpr uint32_t kGameProgram = 4711;
    ShaderManager_UseProgram(kGameProgram);
    const SShaderProgram* p = ShaderManager_GetProgram(slot);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->program, 0u);
    EXPECT_NE(p->attributes[SA_POSITION], -1) << "the locations are read when it is built";
    EXPECT_EQ(GLC_Count("glLinkProgram"), 1);
    EXPECT_EQ(ShaderManager_BoundProgram(), kGameProgram);
    size_t count = 0;
    const SGLCall* calls = GLC_Log(&count);
    double lastBound = -1;
    for (size_t i = 0; i < count; ++i)
        if (strcmp(calls[i].name, "glUseProgram") == 0) lastBound = calls[i].args[0];
    EXPECT_EQ(lastBound, double(kGameProgram)) << "GL holds the program bound before the build";
    // Handed out again: the same program, not built twice.
    EXPECT_EQ(ShaderManager_GetProgram(slot), p);
    EXPECT_EQ(GLC_Count("glLinkProgram"), 1);
    GR_ReleaseGL();
    GR_Shutdown();
}

TEST(Device, RegionWritesAreClippedRowByRow) {
    GraphicsLog_Start();
    std::vector<uint32_t> pixels(64, 0);
    CTexture* t = CTexture::CreateFromPixels(pixels.data(), 8, 8);
    const uint32_t source[12] = {};
    struct Case {
        const char* what;
        int x, y, w, h;
        std::vector<std::vector<double>> calls;  // x, y, w, h of each glTexSubImage2D
    };
    const std::vector<Case> cases = {
        {"inside: one call", 1, 1, 4, 3, {{1, 1, 4, 3}}},
        {"left edge: from column 0", -2, 0, 4, 3, {{0, 0, 2, 1}, {0, 1, 2, 1}, {0, 2, 2, 1}}},
        {"bottom edge", 0, 6, 4, 3, {{0, 6, 4, 1}, {0, 7, 4, 1}}},
        {"outside", 8, 0, 4, 3, {}},
    };
    for (const Case& c : cases) {
        GLC_ClearLog();
        GR_Texture_UpdateRegion(source, t, c.x, c.y, c.w, c.h);
        size_t n = 0;
        const SGLCall* log = GLC_Log(&n);
        std::vector<std::vector<double>> got;
        for (size_t i = 0; i < n; ++i)
            if (strcmp(log[i].name, "glTexSubImage2D") == 0) got.push_back({log[i].args[0], log[i].args[1], log[i].args[2], log[i].args[3]});
        EXPECT_EQ(got, c.calls) << c.what;
    }
    CTexture::Free(t);
}

TEST(Device, InformationMapsGetTheDeviceTexts) {
    GraphicsLog_Start();
    GLC_SetStrings("OpenGL ES 2.0", "a vendor", "1.00", nullptr);
    CDsMap map;
    GL_QueryInfo(&map);
    GL_QueryInfo(nullptr);  // nothing to fill
    const SDsMapEntry* version = map.Find("GL_VERSION");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->value.pString->Text(), "OpenGL ES 2.0");
    const SDsMapEntry* extensions = map.Find("GL_EXTENSIONS");
    ASSERT_NE(extensions, nullptr);
    EXPECT_STREQ(extensions->value.pString->Text(), "");
    const SDsMapEntry* size = map.Find("GL_MAX_TEXTURE_SIZE");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->value.real, 1024.0);  // a device that leaves it unset
    GLC_SetStrings(nullptr, nullptr, nullptr, nullptr);
}

// A device coming up takes the context as it finds it: a unit another user of
// the context (the shell's own drawing, a context restored) left active is not
// what the records say, so the start selects a unit before its first bind, and
// a texture bound on a stage before the start is bound again after it.
TEST(Device, StartingSelectsATextureUnitBeforeItsFirstBind) {
    GraphicsLog_Start();
    std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    CTexture* t = CTexture::CreateFromPixels(pixels.data(), 4, 4);
    TexturesM_SetTexture(5, t);
    TexturesM_SetActiveStage(0);
    GLC_ClearLog();
    GR_D3D_Init(nullptr, kTestDisplayWidth, kTestDisplayHeight, 0);
    TexturesM_SetTexture(5, t);
    size_t n = 0;
    const SGLCall* log = GLC_Log(&n);
    int active = -1;  // unknown until the start selects one
    bool firstBindOnAKnownUnit = false, seenBind = false, boundAgain = false;
    for (size_t i = 0; i < n; ++i) {
        if (strcmp(log[i].name, "glActiveTexture") == 0) active = int(log[i].args[0]) - GL_TEXTURE0;
        if (strcmp(log[i].name, "glBindTexture") != 0) continue;
        if (!seenBind) firstBindOnAKnownUnit = active >= 0;
        seenBind = true;
        if (log[i].args[1] == double(t->glTexture)) boundAgain = active == 5;
    }
    EXPECT_TRUE(firstBindOnAKnownUnit);
    EXPECT_TRUE(boundAgain) << "bound again on unit 5";
    EXPECT_EQ(TexturesM_ActiveStage(), active);
    CTexture::Free(t);
}
