// The chunk pass over a game-sized archive (about 26 MB): every chunk handed to
// its store in place, texture pages made from their image headers only.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ArchiveWriter.h"
#include "Devize/Devize_Archive.h"
#include "Sprite/Sprite_Main.h"
#include "Graphics/Graphics_Texture.h"

namespace {

// 2,400 sprites of four frames each make 9,600 frame page entries over 25 textures, and 25
// textures of 1,000,000 bytes are 25 MB of the archive's roughly 26 MB.
constexpr int kSprites = 2400;
constexpr int kFramesPerSprite = 4;
constexpr int kTextures = 25;
constexpr size_t kTextureBytes = 1000 * 1000;

// A PNG whose header names a 2048 x 2048 page, padded to the size such a page
// takes in the archive. Only the header is ever read by the pass.
std::vector<uint8_t> PageImage(uint8_t seed) {
    // A PNG file starts with an 8-byte signature, then the IHDR chunk's length and type, so the
    // big-endian width sits at byte 16 and the height at byte 20; both are overwritten here.
    std::vector<uint8_t> png = vntools::EncodePNG(1, 1, {0xFFFFFFFFu});
    const uint8_t side[4] = {0, 0, 8, 0};  // 2048, big-endian
    memcpy(&png[16], side, 4);
    memcpy(&png[20], side, 4);
    // The padding lies past the end of the PNG data and is never read; the seed only makes each
    // texture's bytes differ.
    png.resize(kTextureBytes, seed);
    return png;
}

std::vector<uint8_t> BuildArchive() {
    vntools::ArchiveWriter w;
    w.AddHeader(vntools::HeaderDef{});
    vntools::OptionsDef o;
    for (int i = 0; i < 16; ++i) o.constants.push_back({"kOption" + std::to_string(i), std::to_string(i)});
    w.AddOptions(o);
    w.AddLanguages(vntools::LanguagesDef{});
    for (int s = 0; s < kSprites; ++s) {
        vntools::SpriteDef d;
        d.name = "sprBench" + std::to_string(s);
        d.width = d.height = 32;
        d.bboxRight = d.bboxBottom = 31;
        for (int f = 0; f < kFramesPerSprite; ++f) {
            // Frames take the pages in turn, for example sprite 10 frame 2 gives (40 + 2) % 25 =
            // 17, so every texture is used.
            const int16_t page = int16_t((s * kFramesPerSprite + f) % kTextures);
            // Each frame sits 32 pixels further right on its page, and the frame list keeps the
            // value AddTexturePage returns.
            d.frames.push_back(w.AddTexturePage(STexturePageEntry{int16_t(f * 32), 0, 32, 32, 0, 0, 32, 32, 32, 32, page}));
        }
        // One full 32 x 32 mask, every byte 1.
        d.masks.assign(1, std::vector<uint8_t>(32 * 32, 1));
        w.AddSprite(d);
    }
    for (int b = 0; b < 100; ++b) {
        vntools::BackgroundDef d;
        d.name = "bgBench" + std::to_string(b);
        d.texturePage = w.AddTexturePage(STexturePageEntry{0, 0, 256, 256, 0, 0, 256, 256, 256, 256, int16_t(b % kTextures)});
        w.AddBackground(d);
    }
    for (int p = 0; p < 50; ++p) {
        vntools::PathDef d;
        d.name = "pathBench" + std::to_string(p);
        for (int i = 0; i < 16; ++i) d.points.push_back({float(i * 10), float(i % 4), 100});
        w.AddPath(d);
    }
    for (int f = 0; f < 8; ++f) {
        vntools::FontDef d;
        d.name = "fntBench" + std::to_string(f);
        d.texturePage = w.AddTexturePage(STexturePageEntry{0, 0, 128, 128, 0, 0, 128, 128, 128, 128, 0});
        // Character codes 32 to 127 give 96 glyphs per font.
        for (uint16_t c = 32; c < 128; ++c) d.glyphs.push_back(vntools::GlyphDef{c, 0, 0, 6, 11, 7, 0, {}});
        w.AddFont(d);
    }
    for (int t = 0; t < kTextures; ++t) {
        vntools::TextureDef d;
        d.image = PageImage(uint8_t(t));
        w.AddTexture(d);
    }
    return w.Finish();
}

void BM_ArchiveChunkPass(benchmark::State& state) {
    std::vector<uint8_t> archive = BuildArchive();
    for (auto _ : state) {
        const bool ok = Archive_ProcessChunks(archive.data(), archive.size());
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("the chunk pass failed");
        // The texture pages the pass made are freed with the clock stopped, so every pass starts
        // with none and the freeing is not timed.
        state.PauseTiming();
        TexturePages_FreeAll();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(archive.size()) / 1e6;
    // Read after the last pass, this counts the sprites it loaded.
    state.counters["sprites"] = Sprite_Number();
    // Bytes per second come from the whole archive counted once per pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(archive.size()));
}
BENCHMARK(BM_ArchiveChunkPass)->Unit(benchmark::kMillisecond);

}  // namespace
