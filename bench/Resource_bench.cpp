// Resources made and found while the game runs: sprite_add of a 256 x 256 PNG
// strip of 8 frames (decode, cut, textures, box and masks; GL switched to its
// call log), asset_get_index among 2,000 sprites, and parsing a vector sprite
// payload of about 1 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ArchiveWriter.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Value.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Device.h"
#include "IO/iPad/LoadSave.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"
#include "VectorWriter.h"

namespace {

std::string ScratchFolder() {
    // The folder name carries the process id, so two benchmark processes running at once get
    // separate scratch folders; create_directories does nothing if the folder already exists.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vnbench_resource_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace

static void BM_SpriteAddStrip256x256x8(benchmark::State& state) {
    GLC_SetMode(true, false);
    GR_SetDisplaySize(320, 568);
    const std::string dir = ScratchFolder();
    // A 256 x 256 image (65,536 pixels) is eight frames of the strip side by side.
    std::vector<uint32_t> pixels(256 * 256);
    // The shift keeps the scrambled part in the low 24 bits, so the top byte comes only from the
    // test: indices divisible by 7 (0, 7, 14, ...) get a zero top byte and the rest get 0xFF.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 7 ? 0xFF000000u : 0u) | uint32_t(i * 2654435761u) >> 8;
    const std::vector<uint8_t> png = vntools::EncodePNG(256, 256, pixels);
    std::ofstream(dir + "/strip.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // The scratch folder is set as the first directory before Sprite_Init, so Sprite_Add below can
    // find "strip.png" by its bare name.
    LoadSave_SetDirectories(dir.c_str(), "/nonexistent");
    Sprite_Init();
    for (auto _ : state) {
        // Each iteration loads the file afresh, so the timing covers decoding, cutting into frames
        // and building textures.
        const int index = Sprite_Add("strip.png", 8, true, true, false, true, 0, 0);
        if (index < 0) state.SkipWithError("the strip did not load");
        // The sprite is deleted in the same iteration, so the sprite count stays flat however many
        // iterations run.
        Sprite_Delete(index);
    }
    Sprite_Free();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SpriteAddStrip256x256x8)->Unit(benchmark::kMillisecond);

static void BM_AssetGetIndex2000(benchmark::State& state) {
    Sprite_Init();
    // 2,000 empty sprites make the lookup search a table of realistic size.
    for (int i = 0; i < 2000; ++i) Sprite_CreateEmpty();
    // n++ % 3 cycles through the three names in turn; the third one times a failed lookup.
    const char* names[] = {"__newsprite1999", "__newsprite17", "no_such_asset"};
    size_t n = 0;
    for (auto _ : state) {
        SValue result;
        Code_Constant_Resolve(names[n++ % 3], &result);
        benchmark::DoNotOptimize(result);
    }
    Sprite_Free();
}
BENCHMARK(BM_AssetGetIndex2000)->Unit(benchmark::kMicrosecond);

static void BM_VectorParse1MB(benchmark::State& state) {
    // 400 shapes of one subshape, each a fan of 60 triangles with fringes.
    vntools::VectorDef def;
    def.version = 8;
    for (uint32_t s = 0; s < 400; ++s) {
        // The square only supplies the shape's structure; its fill geometry is replaced below.
        vntools::VectorShape shape = vntools::VectorSquare(s, 0, 0, 400, 0xFF0000FFu);
        vntools::VectorMesh& m = shape.subshapes[0].meshes[0];
        m.fillVerts.clear();
        m.fillTris.clear();
        // 62 vertices give a fan of 60 triangles: triangle t uses 0, t+1 and t+2, so the last one
        // is 0, 60, 61. Each vertex has two fringe offsets.
        for (int v = 0; v < 62; ++v) {
            // The coordinates wrap at 400, e.g. v = 61 gives 427 % 400 = 27.
            m.fillVerts.push_back(float(v * 7 % 400));
            m.fillVerts.push_back(float(v * 13 % 400));
            m.fillFringeOffsets.push_back(0.5f);
            m.fillFringeOffsets.push_back(-0.5f);
        }
        for (uint32_t t = 0; t < 60; ++t) m.fillTris.insert(m.fillTris.end(), {0, t + 1, t + 2});
        // 61 fringe edges join consecutive vertices, from (0, 1) up to (60, 61).
        for (uint32_t e = 0; e < 61; ++e) m.fillFringeEdges.insert(m.fillFringeEdges.end(), {e, e + 1});
        def.shapes.push_back(shape);
    }
    def.bounds[1] = def.bounds[3] = 400;
    vntools::VectorFrame f;
    f.items.resize(100);
    // 10 frames, each holding 100 default items.
    def.frames.assign(10, f);
    const std::vector<uint8_t> bytes = vntools::WriteVectorData(def);
    // The counter records the real size of the payload, so the "about 1 MB" can be checked.
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        // A new sprite for each iteration makes every parse start empty, and its destruction is
        // timed too.
        CSprite sprite;
        if (!sprite.LoadVectorData(bytes.data(), bytes.size(), 0, 0)) state.SkipWithError("the payload did not parse");
    }
}
BENCHMARK(BM_VectorParse1MB)->Unit(benchmark::kMillisecond);
