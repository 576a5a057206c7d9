// Text without a valid font draws with the fallback font: the default font
// record in newer archives, the debug font sheet in older ones.
#include <gtest/gtest.h>

#include "Devize/Devize_Header.h"
#include "Font/Font_Class.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Device.h"
#include "GraphicsFixture.h"

namespace {
struct FallbackScene {
    // A fallback font an earlier test made may draw from a texture freed since:
    // each test builds its own, as a new game does.
    FallbackScene() {
        GR_Text_Shutdown();
        GR_Text_ResetState();
        g_ArchiveGeneration2 = false;
    }
    ~FallbackScene() {
        GR_Text_Shutdown();
        g_ArchiveGeneration2 = false;
    }
};
}  // namespace

TEST(TextFallback, EachFormatHasItsOwnFallbackFont) {
    FallbackScene scene;
    const struct {
        bool newer;
        const char* name;
        int lineHeight, widthOfAbc;
    } cases[] = {{false, "debug", 15, 21}, {true, "DejaVu Sans Mono", 21, 27}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_ArchiveGeneration2 = c.newer;
        GR_Text_SetFont(12345);  // no such font
        EXPECT_EQ(GR_Text_GetFont(), -1);
        CFont* font = GR_Text_SelectFont();
        ASSERT_NE(font, nullptr);
        EXPECT_STREQ(font->GetName(), c.name);
        EXPECT_EQ(GR_Text_Width("abc", -1, -1), c.widthOfAbc);
        EXPECT_EQ(GR_Text_Height("abc\nd", -1, -1), 2 * c.lineHeight);
        EXPECT_EQ(GR_Text_SelectFont(), font) << "made once and kept";
        GR_Text_Shutdown();  // game end: the next game builds its own
    }
}

TEST(TextFallback, DrawingWithoutAFontReachesTheBatch) {
    FallbackScene scene;
    g_GRDrawLogOn = true;
    GR_DrawLog_Reset();
    GR_Text_Draw("Hi", -1, -1, 10, 10);
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    size_t vertices = 0;
    for (const SGRDrawRecord& c : g_GRDrawLog) {
        vertices += c.vertices.size();
    }
    EXPECT_EQ(vertices, 12u) << "two glyph quads";
}

// A device start empties the texture table. A fallback font made before it
// must not, at the next game end, free the texture that took its slot since.
TEST(TextFallback, ADeviceStartLeavesNoFallbackHoldingAnotherTexturesSlot) {
    GraphicsLog_Start();
    FallbackScene scene;
    const uint32_t pixel = 0xFF00FF00u;
    for (bool newer : {false, true}) {
        SCOPED_TRACE(newer ? "newer" : "older");
        g_ArchiveGeneration2 = newer;
        ASSERT_NE(GR_Text_SelectFont(), nullptr);
        ASSERT_TRUE(GR_D3D_Init(nullptr, kTestDisplayWidth, kTestDisplayHeight, 0));
        const int later = GR_Texture_Create(1, 1, &pixel, 4);
        GR_Text_Shutdown();
        EXPECT_TRUE(GR_Texture_Exists(later));
        EXPECT_TRUE(GR_Texture_Exists(GR_WhiteTextureIndex));
        EXPECT_EQ(GR_Text_Width("abc", -1, -1), newer ? 27 : 21) << "made again when next used";
        GR_Texture_Free(later);
    }
    GR_Text_Shutdown();
    GraphicsLog_Start();
}
