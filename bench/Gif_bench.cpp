// GIF recording on the headless context: one quantised frame of a phone-sized
// surface, and encoding thirty such frames.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Value.h"
#include "Function/Function_Misc.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_HeadlessGL.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"

namespace {

// Shared by the headless context, every gif_open call and the test picture, so the recorded
// frames, the surface and the display are all the same phone-sized area.
constexpr int kWidth = 320, kHeight = 568;

// A surface with a busy picture: bands of colour with a diagonal pattern.
int32_t PictureSurface() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Red rises across x and green down y, for example x = 160 gives 160 * 255 / 320 =
            // 127. Blue switches every 16 steps along the diagonal: at (10, 5), (15 / 16) % 2 is
            // 0, giving 40, while at (10, 6) it is 1, giving 200.
            const uint32_t r = uint32_t((x * 255) / kWidth), g = uint32_t((y * 255) / kHeight), b = uint32_t(((x + y) / 16) % 2 ? 200 : 40);
            // Red goes in the low byte, green in the next, blue in bits 16 to 23, and alpha is
            // opaque in the top byte.
            pixels[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | r | g << 8 | b << 16;
        }
    const int32_t s = GR_Surface_Create(kWidth, kHeight, -1);
    GR_Texture_UpdateRegion(pixels.data(), GR_Texture_GetGLObject(GR_Surface_Get(s)->texture), 0, 0, kWidth, kHeight);
    return s;
}

struct SContext {
    CHeadlessContext context;
    bool open = false;
    int32_t surface = -1;
    // The graphics setup and the picture are made only when the context opens. Otherwise surface
    // stays -1 and both benchmarks skip on open being false.
    SContext() {
        // The last argument 0 leaves a GALLIUM_DRIVER already set in the environment as it is.
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        open = context.Open(kWidth, kHeight);
        if (!open) return;
        GLC_SetMode(false, true);
        GR_SetDisplaySize(kWidth, kHeight);
        TexturesM_SetBaseFramebuffer(context.Framebuffer(), kWidth, kHeight);
        GR_D3D_Init(nullptr, kWidth, kHeight, 0);
        surface = PictureSurface();
    }
};

// The function-local static builds the context and picture on first use only. Both benchmarks
// share it, and it lives until the process exits.
SContext& Context() {
    static SContext c;
    return c;
}

// The routine writes its result into a fresh SValue, and the result comes back as a real. Callers
// cast it to int32_t when it is a gif or buffer handle.
double Call(void (*routine)(SValue&, CInstance*, CInstance*, int, SValue*), std::vector<SValue> args) {
    SValue result;
    routine(result, nullptr, nullptr, int(args.size()), args.data());
    return result.ToReal();
}

}  // namespace

static void BM_GifAddSurfaceQuantised(benchmark::State& state) {
    SContext& c = Context();
    if (!c.open) {
        state.SkipWithError("no headless GL");
        return;
    }
    int32_t gif = int32_t(Call(F_gif_open, {SValue::Real(kWidth), SValue::Real(kHeight)}));
    int frames = 0;
    for (auto _ : state) {
        // Each timed iteration adds one frame of the shared picture surface to the open recording.
        benchmark::DoNotOptimize(Call(F_gif_add_surface, {SValue::Real(gif), SValue::Real(c.surface), SValue::Real(3)}));
        // Keep the recording small: start a new one now and then.
        if (++frames == 20) {
            state.PauseTiming();
            Buffer_Free(int32_t(Call(F_gif_save_buffer, {SValue::Real(gif)})));
            gif = int32_t(Call(F_gif_open, {SValue::Real(kWidth), SValue::Real(kHeight)}));
            frames = 0;
            state.ResumeTiming();
        }
    }
    // The last recording holds 0 to 19 frames, and it too is saved and freed.
    Buffer_Free(int32_t(Call(F_gif_save_buffer, {SValue::Real(gif)})));
}
BENCHMARK(BM_GifAddSurfaceQuantised)->Unit(benchmark::kMillisecond);

static void BM_GifSaveBuffer30Frames(benchmark::State& state) {
    SContext& c = Context();
    if (!c.open) {
        state.SkipWithError("no headless GL");
        return;
    }
    for (auto _ : state) {
        // Opening the recording and adding 30 frames are untimed, and so is freeing the buffer
        // afterwards. Only F_gif_save_buffer is measured.
        state.PauseTiming();
        const int32_t gif = int32_t(Call(F_gif_open, {SValue::Real(kWidth), SValue::Real(kHeight)}));
        for (int i = 0; i < 30; ++i) Call(F_gif_add_surface, {SValue::Real(gif), SValue::Real(c.surface), SValue::Real(3)});
        state.ResumeTiming();
        const int32_t buffer = int32_t(Call(F_gif_save_buffer, {SValue::Real(gif)}));
        state.PauseTiming();
        Buffer_Free(buffer);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GifSaveBuffer30Frames)->Unit(benchmark::kMillisecond);
