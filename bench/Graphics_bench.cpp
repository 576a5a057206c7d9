// The vertex batch: 10,000 same-texture quads reserved, written and flushed,
// with GL switched to its call log (the batch's own cost), and a frame of
// 10,000 16 x 16 textured quads drawn on the headless llvmpipe device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_HeadlessGL.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"

namespace {

constexpr int kQuads = 10000;
constexpr int kWidth = 320, kHeight = 568;
constexpr float kSide = 16.0f;

void Quads(CTexture* texture) {
    for (int q = 0; q < kQuads; ++q) {
        auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, texture, 24, 6));
        const float x = float((q * 37) % (kWidth - 16)), y = float((q * 91) % (kHeight - 16));
        v[0] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
        v[1] = {x + kSide, y, 0, 0xFFFFFFFFu, 1, 0};
        v[2] = {x + kSide, y + kSide, 0, 0xFFFFFFFFu, 1, 1};
        v[3] = v[2];
        v[4] = {x, y + kSide, 0, 0xFFFFFFFFu, 0, 1};
        v[5] = v[0];
    }
    GR_Batch_Flush();
}

CTexture* QuadTexture() {
    std::vector<uint32_t> pixels(16 * 16);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x010203u);
    return CTexture::CreateFromPixels(pixels.data(), 16, 16);
}

}  // namespace

static void BM_BatchQuads10000(benchmark::State& state) {
    g_GRDrawLogOn = false;  // the batch alone, without the test recorder
    GLC_SetMode(true, false);
    GR_SetDisplaySize(kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0);
    CTexture* texture = QuadTexture();
    Quads(texture);  // the memory grows once
    for (auto _ : state) {
        GLC_ClearLog();
        Quads(texture);
    }
    state.counters["draws"] = GLC_Count("glDrawArrays");
    CTexture::Free(texture);
    GR_ReleaseGL();
    GLC_SetMode(false, true);
}
BENCHMARK(BM_BatchQuads10000)->Unit(benchmark::kMicrosecond);

static void BM_FrameQuads10000Llvmpipe(benchmark::State& state) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    CHeadlessContext context;
    if (!context.Open(kWidth, kHeight)) {
        state.SkipWithError("no headless GL");
        return;
    }
    GLC_SetMode(false, true);
    GR_SetDisplaySize(kWidth, kHeight);
    TexturesM_SetBaseFramebuffer(context.Framebuffer(), kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0);
    CTexture* texture = QuadTexture();
    int draws = 0;
    for (auto _ : state) {
        const int before = GR_BatchCount;
        GR_Clear(0xFF000000u, 7, 1.0f);
        Quads(texture);
        draws = GR_BatchCount - before;
        benchmark::DoNotOptimize(GR_GetPixel(0, 0));  // waits for the GPU to finish the frame
    }
    state.counters["draws"] = draws;
    CTexture::Free(texture);
    GR_ReleaseGL();
}
BENCHMARK(BM_FrameQuads10000Llvmpipe)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 GR_TPE_Draw quads of one 256 x 256 page, scaled and half of them
// turned, with GL calls only logged: the CPU time of the texture-page road and
// the draw calls it takes.
static void BM_TPEDraw10000(benchmark::State& state) {
    g_GRDrawLogOn = false;
    GLC_SetMode(true, false);
    GR_SetDisplaySize(kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0);
    const int page = GR_Texture_CreateEmpty(256, 256);
    const TPE entry = TPE_CreateOwn(STexturePageEntry{32, 64, 16, 16, 1, 1, 16, 16, 18, 18, int16_t(page)});
    auto draw = [&] {
        for (int q = 0; q < kQuads; ++q)
            GR_TPE_Draw(entry, 0xFFFFFF, 8, 8, float((q * 37) % kWidth), float((q * 91) % kHeight), 1.5f, 1.5f, (q & 1) ? 0.5f : 0.0f, 1.0f);
        GR_Batch_Flush();
    };
    draw();  // the batch memory grows once
    int draws = 0;
    for (auto _ : state) {
        GLC_ClearLog();
        draw();
        draws = GLC_Count("glDrawArrays");
    }
    state.counters["draws"] = draws;
    TPE_Free(entry);
    GR_Texture_Free(page);
    GR_ReleaseGL();
    GLC_SetMode(false, true);
}
BENCHMARK(BM_TPEDraw10000)->Unit(benchmark::kMicrosecond);
