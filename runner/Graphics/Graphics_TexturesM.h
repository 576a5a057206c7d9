// GL texture objects as far as drawing needs them: a CTexture over 32-bit
// pixels whose GL texture is made at its first bind, the table of the eight
// texture stages with the 16 x 16 white default texture, the sampler cache of
// each texture, the base framebuffer the platform hands over every refresh and
// the render-target sign.
#pragma once
#include <cstdint>

class CTexture {
public:
    int32_t format = 6;
    int32_t width = 0;
    int32_t height = 0;
    int32_t kind = 0;
    int32_t textureIndex = -1;  // slot of the texture table, -1 when none
    uint32_t flags = 0;
    uint32_t glTexture = 0xFFFFFFFFu;
    uint32_t framebuffer = 0xFFFFFFFFu;
    int32_t cachedMag = -1, cachedMin = -1, cachedWrapU = -1, cachedWrapV = -1;
    bool allDirty = true;
    int32_t samplerGeneration = -1;
    uint32_t* pixels = nullptr;  // owned (MemoryManager), width x height
    CTexture* next = nullptr;

    // A texture of the pixels (copied), uploaded at its first bind.
    static CTexture* CreateFromPixels(const uint32_t* pixels, int width, int height);
    // Copies new pixels of the same size and drops the GL copy, so the next bind uploads them.
    void SetPixels(const uint32_t* pixels);
    void Upload();
    void Release();  // GL objects gone, pixels kept
    static void Free(CTexture* texture);
    bool HasGL() const { return glTexture != 0xFFFFFFFFu; }
};

constexpr uint32_t TEXTURE_NPOT = 0x04;  // a size is not a power of two: wrapping is clamped

// Binds for drawing; null binds the default texture. Nothing before the device is up.
void TexturesM_SetTexture(int stage, CTexture* texture);
// The forced flag of a stage re-bind before a draw.
void TexturesM_SetForceRebind(bool on);
CTexture* TexturesM_StageTexture(int stage);
bool TexturesM_StageDirty(int stage);
void TexturesM_ClearStageDirty(int stage);
void TexturesM_MarkStageDirty();  // the active stage
void TexturesM_ApplyStageSampler(int stage);
void TexturesM_BindDefaultTexture();
void TexturesM_ResetDefaultTexture();
void TexturesM_FreeDefaultTexture();
CTexture* TexturesM_DefaultTexture();
void TexturesM_SetBlending(bool on);
int TexturesM_ActiveStage();
void TexturesM_SetActiveStage(int stage);  // glActiveTexture when it changes
uint32_t TexturesM_BindCount();
void TexturesM_ResetBindCount();

// +1 while the display is the target, -1 while a surface is.
int TexturesM_RenderTargetSign();
void TexturesM_SetRenderTargetSign(int sign);
// The platform's framebuffer for this refresh and the drawable's size; bound at once.
void TexturesM_SetBaseFramebuffer(uint32_t name, int width, int height);
uint32_t TexturesM_CurrentFramebuffer();
// Binds the current framebuffer again.
void TexturesM_BindCurrentFramebuffer();
// The device's largest texture side.
int TexturesM_GetMaxTextureSize();
