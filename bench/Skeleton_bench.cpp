// Skeletons: posing 100 skeletons of 30 bones (one animation step and world
// transform each), and drawing 50 skeletons of 30 slots into the vertex batch.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_SpriteData.h"
#include "Animation/Animation_State.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/MemoryManager.h"
#include "Scrambler.h"

namespace {

// A chain of 30 bones, each with a slot showing a region, rotated by one animation.
std::pair<std::string, std::string> ChainTexts() {
    std::string bones = "{\"name\": \"b0\"}", slots, skin, timelines;
    for (int i = 1; i < 30; ++i) bones += ", {\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"b" + std::to_string(i - 1) + "\", \"x\": 4}";
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        slots += std::string(i ? ", " : "") + "{\"name\": \"s" + n + "\", \"bone\": \"b" + n + "\", \"attachment\": \"r\"}";
        skin += std::string(i ? ", " : "") + "\"s" + n + "\": {\"r\": {\"type\": \"region\", \"width\": 4, \"height\": 4}}";
        timelines += std::string(i ? ", " : "") + "{\"type\": \"rotate\", \"bone\": \"b" + n + "\", \"keys\": [[0, 0], [1, 30], [2, 0]]}";
    }
    const std::string json = "{\"bones\": [" + bones + "], \"slots\": [" + slots + "], \"skins\": [{\"name\": \"default\", \"attachments\": {" +
                             skin + "}}], \"animations\": [{\"name\": \"wave\", \"timelines\": [" + timelines + "]}]}";
    return {json, "page p.png 16 16\nregion r 0 0 4 4\n"};
}

struct SChain {
    CSkeletonSpriteData data;
    SChain() {
        MemoryManager::Init();
        const auto [json, atlas] = ChainTexts();
        // A one-pixel page texture made from pixels (no file, no decoder).
        std::vector<uint8_t> block = SkeletonPayload(0, json, atlas, {});
        uint32_t jl, al;
        memcpy(&jl, &block[4], 4);
        memcpy(&al, &block[8], 4);
        data.LoadFromMemory(block.data() + 24, jl, al, 0, 0, 0);
    }
};

void BM_SkeletonPose100(benchmark::State& st) {
    SChain chain;
    spBone_setYDown(1);
    std::vector<std::unique_ptr<CSkeletonAnimation>> states;
    for (int i = 0; i < 100; ++i) states.push_back(std::make_unique<CSkeletonAnimation>(&chain.data));
    float frame = 0;
    for (auto _ : st) {
        frame += 1;
        for (auto& s : states) s->UpdateToFrame(nullptr, nullptr, frame, 100, 100, 1, 1, 0);
    }
}
BENCHMARK(BM_SkeletonPose100);

void BM_SkeletonDraw50(benchmark::State& st) {
    SChain chain;
    spBone_setYDown(1);
    // Draw into the batch with the GL calls off: the batch is dropped, not drawn.
    std::vector<std::unique_ptr<CSkeletonAnimation>> states;
    for (int i = 0; i < 50; ++i) {
        states.push_back(std::make_unique<CSkeletonAnimation>(&chain.data));
        states.back()->UpdateToFrame(nullptr, nullptr, float(i), 100, 100, 1, 1, 0);
    }
    g_GRDrawLogOn = false;
    GLC_SetMode(true, false);
    GR_SetDisplaySize(320, 568);
    GR_D3D_Init(nullptr, 320, 568, 0);
    // The page has no image: give it a texture so that every region is written.
    const std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFFu);
    chain.data.GetAtlas()->pages->rendererObject = GR_Texture_Create(16, 16, pixels.data(), pixels.size() * 4);
    int before = GR_BatchCount;
    for (auto& s : states) chain.data.DrawSkeleton(s->m_skeleton, 0xFFFFFF, 1);
    GR_Batch_Flush();
    if (GR_BatchCount == before) st.SkipWithError("nothing was drawn");
    for (auto _ : st) {
        GLC_ClearLog();
        for (auto& s : states) chain.data.DrawSkeleton(s->m_skeleton, 0xFFFFFF, 1);
        GR_Batch_Flush();
    }
}
BENCHMARK(BM_SkeletonDraw50);

}  // namespace
