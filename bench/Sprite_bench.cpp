// Sprite drawing: 10,000 CSprite::Draw of 16 x 16 frames of one page (frame
// pick, culling, the quad into the vertex batch), with GL switched to its call
// log so that only the runner's CPU work is measured; the draw calls of a
// frame are counted once the batch memory has grown.
#include <benchmark/benchmark.h>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "Sprite/Sprite_Class.h"

namespace {
constexpr int kSprites = 10000;
constexpr int kWidth = 320, kHeight = 568;

void DrawFrame(const CSprite& sprite) {
    for (int i = 0; i < kSprites; ++i) {
        const float x = float(8 + (i * 37) % (kWidth - 16)), y = float(8 + (i * 91) % (kHeight - 16));
        sprite.Draw(0xFFFFFF, float(i & 3), x, y, 1, 1, 0, 1);
    }
    GR_Batch_Flush();
}
}  // namespace

static void BM_SpriteDraw10000(benchmark::State& state) {
    g_GRDrawLogOn = false;
    GLC_SetMode(true, false);
    GR_SetDisplaySize(kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0);
    GR_SetViewTransform(0, 0, kWidth, kHeight, 0);
    CBitmap32* sheet = GR_Bitmap32_CreateFilled(64, 16, 0xFFFFFF);
    const int page = GR_Texture_CreateFromBitmap(sheet);
    CSprite sprite;
    sprite.m_width = sprite.m_height = 16;
    sprite.m_xOrigin = sprite.m_yOrigin = 8;
    sprite.m_numFrames = 4;
    for (int16_t i = 0; i < 4; ++i)
        sprite.m_frames.push_back(TPE_CreateOwn(STexturePageEntry{int16_t(16 * i), 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)}));
    sprite.m_ownEntries = true;
    sprite.m_radius = sprite.ComputeRadius();
    DrawFrame(sprite);  // the batch memory grows once
    for (auto _ : state) {
        GLC_ClearLog();
        DrawFrame(sprite);
    }
    state.counters["draws"] = GLC_Count("glDrawArrays");
    sprite.Clear();
    GR_Texture_Free(page);
    delete sheet;
    GR_ReleaseGL();
    GLC_SetMode(false, true);
}
BENCHMARK(BM_SpriteDraw10000)->Unit(benchmark::kMillisecond);
