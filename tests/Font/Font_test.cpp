// Fonts: the FONT chunk, glyph lookup and measuring, the font store, sprite fonts
// and FreeType fonts with their glyph cache.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>

#include "ArchiveFixture.h"
#include "IO/iPad/LoadSave.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Texture.h"
#include "ImageFixture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

namespace {
// The FreeType tests use DejaVu Sans from the Debian package fonts-dejavu-core.
const char* const kFontFolder = "/usr/share/fonts/truetype/dejavu";
// Joined to kFontFolder by FontFileAvailable, and passed to Font_Add once the fixture has set the
// second directory to that folder.
const char* const kFontFile = "DejaVuSans.ttf";

// The FreeTypeFont fixture calls this before each test. When it returns false, the test is skipped
// rather than failing on a machine without the font package.
bool FontFileAvailable() {
    struct stat st;
    return stat((std::string(kFontFolder) + "/" + kFontFile).c_str(), &st) == 0;
}

// Builds a glyph from the character, its shift (advance) and its height. Every other field is zero
// and the kerning list is empty, so the widths measured below come from the shift alone.
GlyphDef Glyph(uint16_t c, int16_t shift, int16_t height = 10) { return GlyphDef{c, 0, 0, 4, height, shift, 0, {}}; }

// The entry name is what Font_GetName and Font_Find see. The typeface "Typeface" is what
// CFont::GetName returns, and the first test checks that the two differ.
FontDef Def(const std::string& name, std::vector<GlyphDef> glyphs) {
    FontDef f;
    f.name = name;
    f.fontName = "Typeface";
    f.glyphs = std::move(glyphs);
    return f;
}

// Builds the zero-terminated 32-bit text that TextWidth takes. Each byte goes through uint8_t so
// bytes above 127 are not sign-extended; "ab" becomes {97, 98, 0}.
std::vector<uint32_t> Text(const char* ascii) {
    std::vector<uint32_t> t;
    for (const char* p = ascii; *p; ++p) t.push_back(uint8_t(*p));
    t.push_back(0);
    return t;
}

// Fonts are added to writer first; Load then builds the FONT list chunk, resets the store with
// Font_Init and parses the chunk. The destructor calls Font_FreeAll so the next test starts from
// an empty store.
struct FontArchive {
    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    explicit FontArchive(ArchiveOptions o = {}) : writer(o) {}
    bool Load() {
        writer.UseListChunk("FONT");
        archive = std::make_unique<FixtureArchive>(writer);
        Font_Init();
        return Font_Load(archive->Chunk("FONT"));
    }
    ~FontArchive() { Font_FreeAll(); }
};
}  // namespace

// Checks the raw size word at offset 8 of the first entry. Version 17 with sizeAsFloat writes a
// word other than the plain integer, while version 16 writes 12 even when asFloat is set. In every
// case GetSize reads back the requested size.
TEST(Font, SizeWordsAndVersionLayouts) {
    struct Case {
        int version;
        float size;
        bool asFloat;
        uint32_t expectedWord;
    };
    for (Case c : {Case{17, 6.0f, true, 0xC0C00000u}, Case{17, 12.0f, true, 0xC1400000u}, Case{17, 12.0f, false, 12u}, Case{16, 12.0f, true, 12u}}) {
        FontArchive fa(ArchiveOptions{true, c.version});
        FontDef d = Def("fnt", {Glyph('A', 7)});
        d.size = c.size;
        d.sizeAsFloat = c.asFloat;
        d.yOffset = 3;
        d.first = 32;
        d.charset = 1;
        d.antialias = 2;
        fa.writer.AddFont(d);
        ASSERT_TRUE(fa.Load()) << c.version;
        EXPECT_EQ(fa.archive->Get32(fa.writer.EntryOffset("FONT", 0) + 8), c.expectedWord);
        CFont* f = Font_Get(0);
        EXPECT_FLOAT_EQ(f->GetSize(), c.size) << c.version;
        // The y offset is only read from versions above 16, so version 16 loads 0 instead of 3.
        EXPECT_EQ(f->m_yOffset, c.version > 16 ? 3 : 0);
        EXPECT_EQ(f->GlyphCount(), 1);
        EXPECT_EQ(f->m_charset, 1);
        EXPECT_EQ(f->m_antialias, 2);
        EXPECT_STREQ(f->GetName(), "Typeface");
        EXPECT_STREQ(Font_GetName(0), "fnt");
    }
}

TEST(Font, LookupFallbackAndWidthTruncation) {
    FontArchive fa;
    // Written out of order: the table is sorted on load.
    FontDef d = Def("fnt", {Glyph('b', 5, 12), Glyph('a', 5, 9), Glyph(0x25AF, 8)});
    // Both scales multiply glyph metrics. An x scale of 1.5 turns a shift of 5 into 7.5 and the
    // fallback's 8 into 12, and a y scale of 2 turns height 12 into 24.
    d.xScale = 1.5f;
    d.yScale = 2.0f;
    d.glyphs[0].kerning = {{'a', -1}};
    fa.writer.AddFont(d);
    fa.writer.AddFont(Def("bare", {Glyph('x', 3)}));
    ASSERT_TRUE(fa.Load());
    CFont* f = Font_Get(0);
    EXPECT_EQ(f->GetGlyph('a')->character, 'a');
    EXPECT_EQ(f->GetGlyph('b')->character, 'b');
    EXPECT_EQ(f->GetGlyph('z')->character, 0x25AF);  // fallback
    // 7 after the first character (7.5 truncated), then 7 + 7.5 = 14.5 -> 14.
    EXPECT_EQ(f->TextWidth(Text("ab").data()), 14);
    // Empty text and a null pointer both measure 0 rather than failing.
    EXPECT_EQ(f->TextWidth(Text("").data()), 0);
    EXPECT_EQ(f->TextWidth(nullptr), 0);
    EXPECT_EQ(f->TextWidth(Text("z").data()), 12);  // measured as 0x25AF
    EXPECT_EQ(f->TextHeight(), 24);                 // tallest glyph 12 x y scale 2
    CFont* bare = Font_Get(1);
    // "bare" has no 0x25AF glyph, so a missing character gets no glyph and a shift of 0. "xqx"
    // measures 3 + 0 + 3 = 6.
    EXPECT_EQ(bare->GetGlyph('q'), nullptr);
    EXPECT_EQ(bare->GetGlyphShift('q'), 0);
    EXPECT_EQ(bare->TextWidth(Text("xqx").data()), 6);
    // A default-constructed font has no glyphs, so its height is 0.
    CFont empty;
    EXPECT_EQ(empty.TextHeight(), 0);
    // The count stops at the terminator and does not include it.
    EXPECT_EQ(Text_Length32(Text("abc").data()), 3);
}

// Five fonts, an empty slot and a second "f1" give seven slots, of which six are loaded. Font_Find
// returns the first match, index 1. Font_Add appends at index 7 and grows the capacity from 7 to
// 12. Slot 8 is rejected by Font_ReplaceSprite even though the capacity covers it, because only
// eight slots exist. A second delete of the same slot returns 0.
TEST(Font, StoreGrowsByFiveAndReplacesSpriteFonts) {
    FontArchive fa;
    for (int i = 0; i < 5; ++i) fa.writer.AddFont(Def("f" + std::to_string(i), {Glyph('a', 1)}));
    fa.writer.AddEmptySlot("FONT");
    fa.writer.AddFont(Def("f1", {Glyph('a', 1)}));
    ASSERT_TRUE(fa.Load());
    EXPECT_EQ(Font_Number(), 7);
    EXPECT_EQ(Font_CountLoaded(), 6);
    EXPECT_EQ(Font_Find("f1"), 1);
    EXPECT_EQ(Font_Find("nope"), -1);
    EXPECT_STREQ(Font_GetName(5), "<undefined>");
    EXPECT_EQ(Font_Capacity(), 7);
    // Points both directories at a path that does not exist, so the .ttf cannot be found and
    // Font_Add only reserves a named slot.
    LoadSave_SetDirectories("/nonexistent", "/nonexistent");
    EXPECT_EQ(Font_Add("missing.ttf", false, false, 32, 127, 12), 7);
    EXPECT_EQ(Font_Capacity(), 12);
    EXPECT_STREQ(Font_GetName(7), "__newfont7");
    EXPECT_EQ(Font_ReplaceSprite(5, -1, 32, false, 0), 1);  // fills the empty slot
    EXPECT_TRUE(Font_Exists(5));
    EXPECT_EQ(Font_ReplaceSprite(8, -1, 32, false, 0), 0);
    EXPECT_EQ(Font_Delete(5), 1);
    EXPECT_EQ(Font_Delete(5), 0);
}

// A font file that cannot be found still takes a slot and logs a message. The font then measures
// as zero width and has no glyphs.
TEST(Font, MissingFontFileKeepsItsSlot) {
    Font_Init();
    LoadSave_SetDirectories("/nonexistent", "/nonexistent");
    LogCapture log;
    const int i = Font_Add("nothere.ttf", false, false, 32, 127, 12);
    EXPECT_TRUE(Font_Exists(i));
    EXPECT_TRUE(log.Contains("FreeType :: unable to find font file nothere.ttf"));
    EXPECT_EQ(Font_Get(i)->TextWidth(Text("abc").data()), 0);
    EXPECT_EQ(Font_Get(i)->GetGlyph('a'), nullptr);
    Font_FreeAll();
}

// The FreeType library handle stays the same across Font_FreeAll and Font_Init, so freeing fonts
// does not shut the library down.
TEST(Font, FreeTypeStartsOncePerProcess) {
    FT_LibraryRec_* first = Font_FreeTypeLibrary();
    ASSERT_NE(first, nullptr);
    Font_Init();
    Font_FreeAll();
    Font_Init();
    EXPECT_EQ(Font_FreeTypeLibrary(), first);
}

// Each case patches one word of a freshly written archive before loading. The patched words are
// the glyph count at +44, the first glyph's reference at +48, the kerning count at glyph +12 and
// the typeface string reference at +4. The load must then fail, log the expected text and leave no
// slots.
TEST(Font, CorruptGlyphTablesLoadNothing) {
    struct Damage {
        const char* what;
        std::function<void(FixtureArchive&, const ArchiveWriter&)> apply;
        const char* message;
    };
    const std::vector<Damage> damages = {
        {"glyph count", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("FONT", 0) + 44, 0x1000000); }, "does not fit"},
        {"glyph reference", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("FONT", 0) + 48, 0xFFFFF000u); }, "outside the chunk"},
        {"kerning count", [](FixtureArchive& a, const ArchiveWriter& w) {
             // Follows the first glyph's reference, then sets the high bits of the kerning count
             // word while keeping its low bits.
             const uint32_t glyph = a.Get32(w.EntryOffset("FONT", 0) + 48);
             a.Put32(glyph + 12, 0x7FFF0000u | a.Get32(glyph + 12));
         }, "kerning"},
        {"typeface", [](FixtureArchive& a, const ArchiveWriter& w) { a.Put32(w.EntryOffset("FONT", 0) + 4, 3); }, "string reference"},
    };
    for (const Damage& d : damages) {
        // A new writer and archive for each case, so damage from one case never carries into the
        // next.
        ArchiveWriter w;
        w.AddFont(Def("fnt", {Glyph('a', 5)}));
        FixtureArchive a(w);
        d.apply(a, w);
        Font_Init();
        LogCapture log;
        EXPECT_FALSE(Font_Load(a.Chunk("FONT"))) << d.what;
        EXPECT_TRUE(log.Contains(d.message)) << d.what << ": " << log.text;
        EXPECT_EQ(Font_Number(), 0);
    }
}

TEST(Font, SpriteFontsGetASpace) {
    // A three-frame sprite 6 x 4 whose frames are trimmed to different widths.
    Sprite_Init();
    // An empty sprite whose size, frame count and owned frames are filled in by hand. The three
    // frames are trimmed to widths 2, 5 and 3 inside a 6 x 4 sprite.
    const int sprite = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(sprite);
    s->m_width = 6;
    s->m_height = 4;
    s->m_numFrames = 3;
    s->m_ownEntries = true;
    const int16_t widths[3] = {2, 5, 3};
    for (int16_t w : widths) s->m_frames.push_back(TPE_CreateOwn(STexturePageEntry{0, 0, w, 4, 1, 0, w, 4, 6, 4, 0}));
    Font_Init();
    // The UTF-8 "AB" plus é decodes to three characters, and a space is added, giving four glyphs.
    // With the true flag and separation 1, each shift is the frame's trimmed width plus 1: é gets
    // 3 + 1 = 4 and B gets 5 + 1 = 6.
    CFont* noSpace = Font_Get(Font_AddSpriteExt(sprite, "AB\xC3\xA9", true, 1));  // "ABé"
    EXPECT_EQ(noSpace->GlyphCount(), 4);
    EXPECT_EQ(noSpace->GetGlyphShift(0xE9), 4);
    EXPECT_EQ(noSpace->GetGlyphShift('B'), 6);
    EXPECT_EQ(noSpace->GetGlyphShift(' '), 6);  // as wide as the widest
    EXPECT_EQ(noSpace->GetGlyph('A')->offset, -1);
    EXPECT_EQ(noSpace->GetGlyph('B')->width, 1);  // the frame to draw
    EXPECT_EQ(noSpace->TextHeight(), 4);
    // With the false flag and separation 2, shifts come from the sprite width, 6 + 2 = 8. The text
    // already has a space, so no glyph is added and the space draws frame 1.
    CFont* withSpace = Font_Get(Font_AddSpriteExt(sprite, "A B", false, 2));
    EXPECT_EQ(withSpace->GlyphCount(), 3);
    EXPECT_EQ(withSpace->GetGlyphShift(' '), 8);
    EXPECT_EQ(withSpace->GetGlyph(' ')->width, 1);
    // Consecutive characters from '0' map to frames 0, 1 and 2. '2' gets the sprite width 6 plus
    // separation 0, and the first character reported is the space rather than '0'.
    CFont* consecutive = Font_Get(Font_AddSprite(sprite, '0', false, 0));
    EXPECT_EQ(consecutive->GetFirst(), ' ');
    EXPECT_EQ(consecutive->GetGlyphShift('2'), 6);
    Font_FreeAll();
    Sprite_Free();
}

// Skips every test when the font file is absent. Otherwise it sets the second directory to the
// font folder so Font_Add finds the file by name, and it frees all fonts afterwards.
class FreeTypeFont : public testing::Test {
protected:
    void SetUp() override {
        if (!FontFileAvailable()) GTEST_SKIP() << "needs " << kFontFolder << "/" << kFontFile << " (Debian package fonts-dejavu-core)";
        LoadSave_SetDirectories("/nonexistent", kFontFolder);
        Font_Init();
    }
    void TearDown() override { Font_FreeAll(); }
};

TEST_F(FreeTypeFont, GlyphsMeasureAndRenderIntoTheCache) {
    CFont* f = Font_Get(Font_Add(kFontFile, false, false, 32, 127, 12));
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->GlyphCount(), 100);
    EXPECT_EQ(f->m_antialias, 3);
    EXPECT_GT(f->TextHeight(), 12);
    // FindGlyph only looks the glyph up, and x stays -1 until a draw renders it. GetGlyph renders
    // into a cache cell and sets x and y.
    const SFontGlyph* a = f->FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, -1);  // not rendered until drawn
    EXPECT_GT(a->shift, 5);
    // Two A's measure exactly twice the shift, so no kerning or rounding is added between them.
    EXPECT_EQ(f->TextWidth(Text("AA").data()), 2 * a->shift);
    SFontGlyph* g = f->GetGlyph('A');
    ASSERT_NE(g->x, -1);
    // Some pixel of the cell is covered.
    const CTexture* t = GR_Texture_GetGLObject(f->m_texture);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pixels, nullptr);
    int covered = 0;
    const SGlyphCache& c = f->GlyphCache();
    for (int y = g->y; y < g->y + c.cellHeight; ++y)
        for (int x = g->x; x < g->x + c.cellWidth; ++x) covered += (t->pixels[size_t(y) * t->width + x] >> 24) > 128;
    EXPECT_GT(covered, 10);
}

TEST_F(FreeTypeFont, EvictingAGlyphUsedThisFrameFlushesTheBatch) {
    // A 64-pixel page holds only a few cells, so fewer than 40 glyphs fill the cache. The later
    // ASSERT_LT keeps the loop inside the 52 characters of others.
    g_FontTexturePageSize = 64;  // a handful of cells
    CFont* f = Font_Get(Font_Add(kFontFile, false, false, 32, 127, 12));
    ASSERT_NE(f, nullptr);
    const int slots = int(f->GlyphCache().slots.size());
    ASSERT_LT(slots, 40);
    // Setting a frame count marks the glyphs fetched next as used in this frame, so replacing one
    // of them has to flush the batch first.
    GR_FrameCount = 7;
    const int flushes = g_GRFlushCount;
    SFontGlyph* first = f->GetGlyph('a');
    const char* others = "bcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < slots; ++i) f->GetGlyph(uint8_t(others[i]));
    // The first glyph's cell went to another glyph: it is no longer cached and
    // the batch was flushed before its pixels changed.
    EXPECT_EQ(first->x, -1);
    EXPECT_GT(g_GRFlushCount, flushes);
    // Drawn again, it comes back.
    EXPECT_NE(f->GetGlyph('a')->x, -1);
    // Restores the page size the other tests use.
    g_FontTexturePageSize = 1024;
}

TEST_F(FreeTypeFont, RenderingStaysInsideItsCell) {
    CFont* f = Font_Get(Font_Add(kFontFile, false, false, 32, 127, 24));
    ASSERT_NE(f, nullptr);
    CTexture* t = GR_Texture_GetGLObject(f->m_texture);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pixels, nullptr);
    // The cache is only exposed as const, so it is cast to shrink the cell to 5 x 6, which is
    // narrower than a 24-pixel W. The texture is filled with a marker so any write outside the
    // cell shows up.
    auto& cache = const_cast<SGlyphCache&>(f->GlyphCache());
    // Narrow the cells to less than a wide glyph and mark every pixel.
    cache.cellWidth = 5;
    cache.cellHeight = 6;
    std::fill(t->pixels, t->pixels + size_t(t->width) * size_t(t->height), 0x12345678u);
    SFontGlyph* w = f->GetGlyph('W');
    ASSERT_NE(w->x, -1);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) {
            const bool inCell = x >= w->x && x < w->x + 5 && y >= w->y && y < w->y + 6;
            if (!inCell) {
                ASSERT_EQ(t->pixels[size_t(y) * t->width + x], 0x12345678u) << x << "," << y;
            }
        }
}
