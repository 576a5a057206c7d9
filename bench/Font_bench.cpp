// Font measuring, drawing a line of text and the glyph cache's miss path.
#include <benchmark/benchmark.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

#include "ArchiveWriter.h"
#include "Base/Base_Reader.h"
#include "IO/iPad/LoadSave.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"

namespace {
// An archive font of the printable ASCII range, 96 glyphs.
CFont* ArchiveFont(std::vector<uint8_t>& bytes, SArchive& archive) {
    // Builds the font archive in memory. bytes and archive are the caller's, because the SArchive
    // points into bytes, so both must stay alive while the font is in use. Font_Init runs before
    // Font_Load, and the new font is then taken as font 0.
    vntools::ArchiveWriter w;
    vntools::FontDef d;
    d.name = "fntBench";
    d.xScale = 1.25f;
    // The sixth value is 6 + c % 3, so it runs 6, 7, 8 across the glyphs: c = 32 gives 8 and c =
    // 33 gives 6.
    for (uint16_t c = 32; c < 128; ++c) d.glyphs.push_back(vntools::GlyphDef{c, 0, 0, 6, 11, int16_t(6 + c % 3), 0, {}});
    w.AddFont(d);
    bytes = w.Finish();
    archive = SArchive{bytes.data(), bytes.size(), true, 17};
    Font_Init();
    Font_Load(SChunk{&archive, w.ChunkDataOffset("FONT"), w.ChunkLength("FONT")});
    return Font_Get(0);
}

// The same font on a 256 x 128 texture page, so that it draws.
CFont* PagedFont(std::vector<uint8_t>& bytes, SArchive& archive, int page) {
    vntools::ArchiveWriter w;
    vntools::FontDef d;
    d.name = "fntBench";
    // The empty texture's index goes into the page entry, which covers the whole 256 x 128
    // texture.
    d.texturePage = w.AddTexturePage(STexturePageEntry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, int16_t(page)});
    // The second and third values place each glyph in an 8 x 16 cell of the page: c = 65 gives 8
    // and 32, and c = 127 gives 248 and 48.
    for (uint16_t c = 32; c < 128; ++c) d.glyphs.push_back(vntools::GlyphDef{c, int16_t(c % 32 * 8), int16_t(c / 32 * 16), 6, 11, 7, 0, {}});
    w.AddFont(d);
    bytes = w.Finish();
    archive = SArchive{bytes.data(), bytes.size(), true, 17};
    Font_Init();
    Font_Load(SChunk{&archive, w.ChunkDataOffset("FONT"), w.ChunkLength("FONT")});
    return Font_Get(0);
}

// Makes 100 codes from 33 to 126. Because 7 and 94 share no factor, i = 0 to 93 gives 94 distinct
// codes (i = 1 gives 40, i = 14 gives 37), and i = 94 starts again at 33.
std::vector<uint32_t> HundredCharacters() {
    std::vector<uint32_t> text;
    for (int i = 0; i < 100; ++i) text.push_back(uint32_t(33 + (i * 7) % 94));
    // Only a pointer is passed on, so this trailing 0 is the text's only end marker.
    text.push_back(0);
    return text;
}
}  // namespace

static void BM_TextWidth100(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    SArchive archive;
    // bytes and archive stay in this frame until after Font_FreeAll.
    CFont* font = ArchiveFont(bytes, archive);
    const std::vector<uint32_t> text = HundredCharacters();
    for (auto _ : state) benchmark::DoNotOptimize(font->TextWidth(text.data()));
    Font_FreeAll();
}
BENCHMARK(BM_TextWidth100);

// One line of 100 glyphs into the vertex batch (600 vertices), flushed each time.
static void BM_DrawString100(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    SArchive archive;
    // The texture is made before the font, so its index can go into the font's page entry.
    const int page = GR_Texture_CreateEmpty(256, 128);
    CFont* font = PagedFont(bytes, archive, page);
    const std::vector<uint32_t> text = HundredCharacters();
    // The recorder stays off: this measures the drawing itself.
    for (auto _ : state) {
        font->Draw_String(text.data(), 0xFFFFFF, 10, 20, 1);
        // The flush is part of every timed pass, so the batch never carries vertices from one
        // iteration into the next.
        GR_Batch_Flush();
    }
    Font_FreeAll();
    // The texture is freed only after the fonts that draw from it.
    GR_Texture_Free(page);
}
BENCHMARK(BM_DrawString100);

// The same line rotated by 30 degrees.
static void BM_DrawString100Rotated(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    SArchive archive;
    const int page = GR_Texture_CreateEmpty(256, 128);
    CFont* font = PagedFont(bytes, archive, page);
    const std::vector<uint32_t> text = HundredCharacters();
    for (auto _ : state) {
        font->Draw_String_Transformed(text.data(), 0xFFFFFF, 10, 20, 2, 2, 30, 1);
        GR_Batch_Flush();
    }
    Font_FreeAll();
    GR_Texture_Free(page);
}
BENCHMARK(BM_DrawString100Rotated);

static void BM_TextWidth100FreeType(benchmark::State& state) {
    struct stat st;
    // The benchmark is skipped, not failed, when the DejaVu font file is absent.
    if (stat("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &st) != 0) {
        state.SkipWithError("needs fonts-dejavu-core");
        return;
    }
    // The second directory is the system's DejaVu folder, and Font_Add is given only the bare file
    // name.
    LoadSave_SetDirectories("/nonexistent", "/usr/share/fonts/truetype/dejavu");
    Font_Init();
    CFont* font = Font_Get(Font_Add("DejaVuSans.ttf", false, false, 32, 127, 12));
    const std::vector<uint32_t> text = HundredCharacters();
    for (auto _ : state) benchmark::DoNotOptimize(font->TextWidth(text.data()));
    Font_FreeAll();
}
BENCHMARK(BM_TextWidth100FreeType);

// Each iteration renders one glyph into the cache: the glyph is marked uncached
// first, so every lookup is a miss.
static void BM_GlyphCacheMiss(benchmark::State& state) {
    struct stat st;
    if (stat("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &st) != 0) {
        state.SkipWithError("needs fonts-dejavu-core");
        return;
    }
    LoadSave_SetDirectories("/nonexistent", "/usr/share/fonts/truetype/dejavu");
    Font_Init();
    CFont* font = Font_Get(Font_Add("DejaVuSans.ttf", false, false, 32, 127, 12));
    uint32_t c = 33;
    for (auto _ : state) {
        SFontGlyph* g = font->GetGlyph(c);
        // This marks the glyph uncached, so the next GetGlyph is the timed miss that renders it
        // again.
        g->x = g->y = -1;
        benchmark::DoNotOptimize(font->GetGlyph(c));
        // c cycles over 33 to 126 and goes back to 33 after 126, so successive iterations touch
        // different glyphs.
        c = c == 126 ? 33 : c + 1;
    }
    Font_FreeAll();
}
BENCHMARK(BM_GlyphCacheMiss);
