// Font measuring and the glyph cache's miss path.
#include <benchmark/benchmark.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

#include "ArchiveWriter.h"
#include "Base/Base_Reader.h"
#include "Base/LoadSave_Stub.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"

namespace {
// An archive font of the printable ASCII range, 96 glyphs.
CFont* ArchiveFont(std::vector<uint8_t>& bytes, SArchive& archive) {
    vntools::ArchiveWriter w;
    vntools::FontDef d;
    d.name = "fntBench";
    d.xScale = 1.25f;
    for (uint16_t c = 32; c < 128; ++c) d.glyphs.push_back(vntools::GlyphDef{c, 0, 0, 6, 11, int16_t(6 + c % 3), 0, {}});
    w.AddFont(d);
    bytes = w.Finish();
    archive = SArchive{bytes.data(), bytes.size(), true, 17};
    Font_Init();
    Font_Load(SChunk{&archive, w.ChunkDataOffset("FONT"), w.ChunkLength("FONT")});
    return Font_Get(0);
}

std::vector<uint32_t> HundredCharacters() {
    std::vector<uint32_t> text;
    for (int i = 0; i < 100; ++i) text.push_back(uint32_t(33 + (i * 7) % 94));
    text.push_back(0);
    return text;
}
}  // namespace

static void BM_TextWidth100(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    SArchive archive;
    CFont* font = ArchiveFont(bytes, archive);
    const std::vector<uint32_t> text = HundredCharacters();
    for (auto _ : state) benchmark::DoNotOptimize(font->TextWidth(text.data()));
    Font_FreeAll();
}
BENCHMARK(BM_TextWidth100);

static void BM_TextWidth100FreeType(benchmark::State& state) {
    struct stat st;
    if (stat("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &st) != 0) {
        state.SkipWithError("needs fonts-dejavu-core");
        return;
    }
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
        g->x = g->y = -1;
        benchmark::DoNotOptimize(font->GetGlyph(c));
        c = c == 126 ? 33 : c + 1;
    }
    Font_FreeAll();
}
BENCHMARK(BM_GlyphCacheMiss);
