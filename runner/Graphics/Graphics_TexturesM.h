// GL texture objects: a CTexture over image data (PNG, "RAW ", PVR), over
// pixels of its own or over nothing (a render target), whose GL texture is made
// at its first bind and can be dropped and made again from the same data; the
// table of the eight texture stages with the 16 x 16 white default texture, the
// sampler cache of each texture, and the framebuffer stack surfaces push their
// targets on, over the base framebuffer the platform hands over every refresh.
#pragma once
#include <cstdint>

// What the creators report of a new texture.
struct STextureInfo {
    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0;
    int32_t format = 0;
};

class CTexture {
public:
    int32_t format = 6;  // 6 RGBA 8-8-8-8, 11 RGBA 4-4-4-4 from a "RAW " block
    int32_t width = 0;   // of the GL storage
    int32_t height = 0;
    int32_t kind = 0;
    int32_t textureIndex = -1;  // slot of the texture table, -1 when none
    uint32_t flags = 0;
    uint32_t glTexture = 0xFFFFFFFFu;
    uint32_t framebuffer = 0xFFFFFFFFu;
    uint32_t depthBuffer = 0xFFFFFFFFu;
    uint32_t stencilBuffer = 0xFFFFFFFFu;
    int32_t cachedMag = -1, cachedMin = -1, cachedMip = -1, cachedWrapU = -1, cachedWrapV = -1;
    int32_t cachedMaxAniso = -1;
    bool allDirty = true;
    int32_t samplerGeneration = -1;
    uint32_t* pixels = nullptr;        // owned (MemoryManager), width x height, or null
    const uint8_t* source = nullptr;   // PNG, "RAW " or PVR data the texture was made over (not owned)
    int32_t sourceSize = 0;
    CTexture* next = nullptr;

    // Over image data: reads only its header; bit 0 of createFlags clear makes
    // it reducible. No GL work.
    static CTexture* Create(const uint8_t* source, int size, STextureInfo* info, int format, int createFlags);
    // A sized texture: a cleared pixel buffer, or with createFlags 0x02 a render
    // target (0x04: with a depth buffer) made at once.
    static CTexture* CreateBlank(int width, int height, int kind, int createFlags, int format);
    // A copy of the pixels, uploaded at once; null for sizes that are negative or
    // above the largest image side.
    static CTexture* CreateFromPixels(const uint32_t* pixels, int width, int height, STextureInfo* info = nullptr);
    // Copies the pixels into the buffer (clipped to the storage); uploads only
    // when there is no GL texture yet. Always 1.
    int SetPixels(int unused, int width, int height, const uint32_t* pixels);
    // Creates the GL texture; bindDefault first binds the default texture;
    // mipMode 1 builds mip levels, 2 builds them for textures marked for them.
    void Upload(int bindDefault = 0, int mipMode = -1);
    void Release();  // GL objects gone, data kept
    static void Free(CTexture* texture);
    static void Prefetch(CTexture* texture);
    // The image's pixels: the buffer, the decoded PNG (decoded set: free with
    // FreeLoadedPNG) or a "RAW " block's own; null when unavailable.
    uint32_t* GetSourcePixels(bool* decoded);
    // Uploads that rectangle of the pixel buffer; 0 without texture or buffer.
    static int UpdateRegion(CTexture* texture, int x, int y, int w, int h);
    static void GenerateMipmaps(int width, int height, const uint32_t* pixels);
    bool HasGL() const { return glTexture != 0xFFFFFFFFu; }
};

constexpr uint32_t TEXTURE_DEPTH = 0x09;
constexpr uint32_t TEXTURE_MIPS_WANTED = 0x10;
constexpr uint32_t TEXTURE_MIPS_PRESENT = 0x20;
constexpr uint32_t TEXTURE_FROM_PIXELS = 0x40;
constexpr uint32_t TEXTURE_REDUCIBLE = 0x02;   // the texture scale may reduce its PNG source
constexpr uint32_t TEXTURE_KEEP = 0x100;       // kept by the partial release of every texture
// Releases the GL objects of every texture (all false: those without TEXTURE_KEEP).
void TexturesM_ReleaseAll(bool all);
// Prefetching and priorities mean nothing to GL ES: both do nothing.
void TexturesM_PrefetchTexture(CTexture* texture);
void TexturesM_SetTexturePriority(CTexture* texture);
// Binds a framebuffer for reading back; a name of -1 is logged with the caller's place first.
#define GL_BindFramebufferChecked(name) GL_BindFramebufferCheckedAt((name), __FILE__, __LINE__)
void GL_BindFramebufferCheckedAt(uint32_t name, const char* file, int line);
// The platform owns the one window: creating it records its size, destroying does nothing.
void Graphics_CreateWindow(int width, int height);
void Graphics_DestroyWindow(void* window);
extern void* Graphics_WindowHandle;
// Gives a texture with GL storage its framebuffer and depth/stencil buffers.
void CreateTexture(CTexture* texture, int width, int height);
// Smallest power of two >= n, capped at the device maximum.
int TexturesM_TextureSizeFor(int n);
// The framebuffer stack surfaces push targets on: 100 entries.
constexpr int kFramebufferStackSize = 100;
int TexturesM_PushFramebuffer();
int TexturesM_PopFramebuffer();
int TexturesM_SetRenderTarget(int index, CTexture* texture);
int TexturesM_FramebufferDepth();
// The current target's size (-1 before any).
void TexturesM_TargetSize(int* width, int* height);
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
// A device coming up on a new or restored context: GL has unit 0 active and
// nothing bound, whatever the stage records said before.
void TexturesM_ForgetStageBindings();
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
// Surfaces' render targets whose pixels are known: wholly cleared to one
// colour (their depth and stencil too, when those were cleared) and neither
// drawn into nor written since. A clear that writes what such a target holds
// changes no pixel, and so does a draw that samples one holding only
// transparent black under a blend that keeps the destination for a zero source.
// A hand-over to direct GL calls (GLC_ApplyPending) makes every target unknown.
// flags: 1 colour, 2 depth (to 1.0) and stencil, as the clears take them.
// Off (tests comparing pixels with and without it): nothing is left out;
// what is known is still kept.
extern bool TexturesM_LeaveOutUnchanging;
bool TexturesM_ClearChangesNothing(int flags, uint32_t colour, int stencil);  // of the current framebuffer
// A clear of the current framebuffer, of all of it or of a part.
void TexturesM_NoteTargetCleared(int flags, uint32_t colour, int stencil, bool whole);
void TexturesM_NoteTargetDrawn();  // anything drawn into the current framebuffer
bool TexturesM_IsBlank(const CTexture* texture);
void TexturesM_NoteWritten(const CTexture* texture);  // pixels uploaded into it
// The device's largest texture side.
int TexturesM_GetMaxTextureSize();
