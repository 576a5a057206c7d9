// Texture pages and the texture-page rewrite: TXTR makes a page per archive
// texture and the TPAG records take the page numbers in place.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ArchiveFixture.h"
#include "ImageFixture.h"
#include "ArchiveWriter.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_TPE.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

using namespace vntools;

namespace {

std::vector<uint8_t> SolidPNG(int w, int h, uint32_t colour) {
    return EncodePNG(w, h, std::vector<uint32_t>(size_t(w) * h, colour));
}

STexturePageEntry Record(int16_t page) { return STexturePageEntry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, page}; }

// Two textures of different sizes (4 x 4 red, 8 x 2 blue); one sprite whose
// frame lies on archive texture 1; one record naming no texture (-1).
struct TwoTextureGame {
    ArchiveWriter w;
    std::vector<uint8_t> bytes;
    TwoTextureGame(ArchiveOptions options = {}) : w(options) {
        w.AddHeader(HeaderDef{});
        const int onBlue = w.AddTexturePage(Record(1));
        w.AddTexturePage(Record(-1));
        SpriteDef s;
        s.name = "sprBlue";
        s.width = s.height = 2;
        s.bboxRight = s.bboxBottom = 1;
        s.frames = {onBlue};
        s.extended = options.generation2;
        w.AddSprite(s);
        TextureDef red;
        red.image = SolidPNG(4, 4, 0xFF0000FFu);
        w.AddTexture(red);
        TextureDef blue;
        blue.image = SolidPNG(8, 2, 0xFFFF0000u);
        blue.levels = 3;
        w.AddTexture(blue);
        bytes = w.Finish();
    }
    int16_t RecordPage(int id) const {
        int16_t tp;
        memcpy(&tp, &bytes[w.TexturePageOffset(id) + offsetof(STexturePageEntry, tp)], 2);
        return tp;
    }
};

int SpriteFramePage() {
    const TextureRef ref = Sprite_Get(0)->GetTexture(0);
    const STexturePageEntry* e = TPE_Get(ref.entry);
    return e ? e->tp : -100;
}

void EndGame() {
    Sprite_Free();
    TPE_FreeAll();
    TexturePages_FreeAll();
    Archive_Free();
    // The pass also made the global instance and its names: a later start
    // would keep this one, sized for no variables.
    Variable_FreeGlobalInstance();
    Code_Variable_Free();
    Archive_ResetHeaderSwitches();
}

}  // namespace

TEST(ArchiveTextures, PagesAreMadeWithoutDecodingAndDecodeOnFirstUse) {
    TwoTextureGame g;
    ASSERT_TRUE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    int count = 0;
    const int32_t* pages = Archive_TexturePages(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(TexturePages_Count(), 2);
    const STextureEntry* blue = GR_Texture_Get(pages[1]);
    ASSERT_NE(blue, nullptr);
    const CTexture* object = blue->texture;
    ASSERT_NE(object, nullptr);
    // Only the header was read: no pixels, no GL texture, the size known.
    EXPECT_EQ(object->pixels, nullptr);
    EXPECT_FALSE(object->HasGL());
    EXPECT_EQ(blue->width, 8);
    EXPECT_EQ(blue->height, 2);
    EXPECT_FLOAT_EQ(blue->texelWidth, 1.0f / 8);
    EXPECT_EQ(object->flags & TEXTURE_MIPS_WANTED, TEXTURE_MIPS_WANTED);
    const std::vector<uint32_t> decoded = TexturePixels(pages[1]);
    ASSERT_EQ(decoded.size(), 16u);
    EXPECT_EQ(decoded[0], 0xFFFF0000u);
    EXPECT_EQ(TexturePixels(pages[0]).at(15), 0xFF0000FFu);
    // The page-record flag bit 0 clear marks the page reducible.
    EXPECT_EQ(object->flags & TEXTURE_REDUCIBLE, TEXTURE_REDUCIBLE);
    EndGame();
}

TEST(ArchiveTextures, RecordsTakeThePageNumbersAndOutOfRangeOnesStay) {
    TwoTextureGame g;
    const int occupied = GR_Texture_CreateEmpty(1, 1);  // pages do not start at 0
    LogCapture log;
    ASSERT_TRUE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    int count = 0;
    const int32_t* pages = Archive_TexturePages(&count);
    EXPECT_EQ(g.RecordPage(0), pages[1]);
    EXPECT_NE(pages[1], 1);
    EXPECT_EQ(g.RecordPage(1), -1);
    EXPECT_TRUE(log.Contains("what!!!!"));
    EndGame();
    GR_Texture_Free(occupied);
}

// A second start in the same process reads the same (already rewritten) archive
// memory: the records are mapped from their original texture numbers again.
TEST(ArchiveTextures, ASecondStartDrawsFromTheSamePage) {
    TwoTextureGame g;
    const int occupied = GR_Texture_CreateEmpty(1, 1);
    ASSERT_TRUE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    const int firstPage = SpriteFramePage();
    ASSERT_NE(GR_Texture_Get(firstPage), nullptr);
    EXPECT_EQ(GR_Texture_Get(firstPage)->width, 8);
    EndGame();
    GR_Texture_Free(occupied);

    LogCapture log;
    ASSERT_TRUE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    const int secondPage = SpriteFramePage();
    int count = 0;
    EXPECT_EQ(secondPage, Archive_TexturePages(&count)[1]);
    ASSERT_NE(GR_Texture_Get(secondPage), nullptr);
    EXPECT_EQ(GR_Texture_Get(secondPage)->width, 8);
    EXPECT_EQ(TexturePixels(secondPage).at(0), 0xFFFF0000u);
    // Only the record that names no texture is reported.
    EXPECT_EQ(log.text.find("what!!!!"), log.text.rfind("what!!!!"));
    EndGame();
}

TEST(ArchiveTextures, ACopyOfTheArchiveMapsFromItsOwnValues) {
    TwoTextureGame g;
    std::vector<uint8_t> pristine = g.bytes;
    ASSERT_TRUE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    EndGame();
    const int occupied = GR_Texture_CreateEmpty(1, 1);
    ASSERT_TRUE(Archive_ProcessChunks(pristine.data(), pristine.size()));
    int count = 0;
    EXPECT_EQ(SpriteFramePage(), Archive_TexturePages(&count)[1]);
    EndGame();
    GR_Texture_Free(occupied);
}

TEST(ArchiveTextures, FirstGenerationEntriesHaveNoLevelCount) {
    TwoTextureGame g(ArchiveOptions{false, 17});
    ASSERT_TRUE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    int count = 0;
    const int32_t* pages = Archive_TexturePages(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(GR_Texture_GetGLObject(pages[1])->flags & TEXTURE_MIPS_WANTED, 0u);
    EXPECT_EQ(GR_Texture_Get(pages[1])->width, 8);
    EndGame();
}

TEST(ArchiveTextures, TextureWithoutDataOrWithABrokenImageIsAnEmptyPage) {
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    TextureDef none;
    none.noData = true;
    w.AddTexture(none);
    TextureDef broken;
    broken.image = SolidPNG(4, 4, 0xFFFFFFFFu);
    broken.image.resize(broken.image.size() / 2);  // header intact, data cut
    w.AddTexture(broken);
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_TRUE(Archive_ProcessChunks(bytes.data(), bytes.size()));
    int count = 0;
    const int32_t* pages = Archive_TexturePages(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(GR_Texture_Get(pages[0])->width, 0);
    // The cut image keeps its header's size but gives no pixels (and draws
    // as the default texture).
    EXPECT_EQ(GR_Texture_Get(pages[1])->width, 4);
    EXPECT_TRUE(TexturePixels(pages[1]).empty());
    EndGame();
}

TEST(ArchiveTextures, CorruptTextureChunksMakeNoPage) {
    struct Case {
        const char* what;
        uint32_t at;  // word of the first entry to spoil: 0 flags, 1 levels, 2 data offset
        uint32_t value;
    };
    const Case cases[] = {{"data offset past the archive", 2, 0x7FFFFFF0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoTextureGame g;
        const uint32_t entry = g.w.EntryOffset("TXTR", 0);
        memcpy(&g.bytes[entry + 4 * c.at], &c.value, 4);
        EXPECT_FALSE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
        EXPECT_EQ(TexturePages_Count(), 0);
        EXPECT_EQ(g.RecordPage(0), 1);
        EndGame();
    }
    // An entry reference outside the chunk.
    TwoTextureGame g;
    const uint32_t list = g.w.ChunkDataOffset("TXTR");
    const uint32_t outside = uint32_t(g.bytes.size() - 4);
    memcpy(&g.bytes[list + 4], &outside, 4);
    EXPECT_FALSE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    EXPECT_EQ(TexturePages_Count(), 0);
    EndGame();
}

TEST(ArchiveTextures, ACorruptPageListFailsTheLoad) {
    TwoTextureGame g;
    const uint32_t list = g.w.ChunkDataOffset("TPAG");
    const uint32_t outside = uint32_t(g.bytes.size() - 10);  // record would end past the archive
    memcpy(&g.bytes[list + 4], &outside, 4);
    EXPECT_FALSE(Archive_ProcessChunks(g.bytes.data(), g.bytes.size()));
    EndGame();
}
