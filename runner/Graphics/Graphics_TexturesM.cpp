/*
 * Manages the GL side of textures: every CTexture sits in the singly linked list s_list and gets
 * its GL texture lazily, from PNG, "RAW " or PVR source bytes or from its CPU pixel buffer.
 * Binding goes through TexturesM_SetTexture, which reuploads when the stage's mip mode no longer
 * matches, falls back to the default texture when an upload fails, and records per-stage bindings
 * and per-texture sampler values so repeated GL calls are skipped. Release drops GL objects but
 * keeps the source, so a later bind rebuilds them; Free also unlinks and deletes. Render targets
 * use a framebuffer stack whose top entry is the current target. A short list of targets with
 * contents known after a clear lets redundant clears be skipped.
 */
#include "Graphics/Graphics_TexturesM.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Function/Function_Resource.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_PNG.h"
#include "Graphics/Graphics_View.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {

CTexture* s_list = nullptr;
CTexture* s_default = nullptr;
// The texture each stage is believed to hold. s_stageDirty flags stages whose GL binding may
// differ from this record.
CTexture* s_stages[GPU_STAGES] = {};
bool s_stageDirty[GPU_STAGES] = {true, true, true, true, true, true, true, true};
bool s_forceRebind = false;
int s_activeStage = 0;
uint32_t s_bindCount = 0;
// 1 for the base target; −1 while a texture render target is set, until the stack returns to depth
// 0.
int s_targetSign = 1;
uint32_t s_framebuffer = 0;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

void RecordOnStage(CTexture* t) {
    // Counts only real changes of the recorded texture.
    if (s_stages[s_activeStage] != t) ++s_bindCount;
    s_stages[s_activeStage] = t;
}

void ApplySampler(CTexture* t, bool clampForced) {
    const int s = s_activeStage;
    const SGPUAppliedRecords& a = g_GPUApplied;
    // The whole update is skipped while the texture matches the current sampler generation, so any
    // sampler-table change must produce a new generation. Each GL parameter is then set only when
    // its cached value differs or allDirty is set. GLC_TexParameterf acts on the bound texture, so
    // t must be bound on the active stage.
    if (t->samplerGeneration == a.samplerGeneration) return;
    int wrapU = a.samplerTable[SS_ADDRESSU][s], wrapV = a.samplerTable[SS_ADDRESSV][s];
    if (clampForced) wrapU = wrapV = 1;
    const int mag = a.samplerTable[SS_MAGFILTER][s], min = a.samplerTable[SS_MINFILTER][s];
    if (t->allDirty || t->cachedMag != mag) {
        t->cachedMag = mag;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, float(mag == 1 ? GL_LINEAR : GL_NEAREST));
    }
    if (t->flags & TEXTURE_MIPS_PRESENT) {
        const int mip = a.samplerTable[SS_MIPFILTER][s];
        if (t->allDirty || t->cachedMin != min || t->cachedMip != mip) {
            t->cachedMin = min;
            t->cachedMip = mip;
            // Mip mode 0 picks the *_MIPMAP_NEAREST filters and any other mode the *_MIPMAP_LINEAR
            // ones; min 0 selects NEAREST and otherwise LINEAR.
            const GLenum filter = mip == 0 ? (min == 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST)
                                           : (min == 0 ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
            GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(filter));
        }
        if (GR_Caps.anisotropic) {
            // Only mip mode 2 uses the table's anisotropy. It is capped by the device limit, so a
            // table value of 16 on a device with a maximum of 8 gives 8.
            const int aniso = mip == 2 ? a.samplerTable[SS_MAXANISO][s] : 1;
            if (t->allDirty || t->cachedMaxAniso != aniso) {
                t->cachedMaxAniso = aniso;
                GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(std::min(aniso, int(GR_Caps.maxAnisotropy))));
            }
        }
    } else if (t->allDirty || t->cachedMin != min) {
        t->cachedMin = min;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(min == 1 ? GL_LINEAR : GL_NEAREST));
    }
    if (t->allDirty || t->cachedWrapU != wrapU) {
        t->cachedWrapU = wrapU;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, float(wrapU == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT));
    }
    if (t->allDirty || t->cachedWrapV != wrapV) {
        t->cachedWrapV = wrapV;
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, float(wrapV == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT));
    }
    t->allDirty = false;
    t->samplerGeneration = a.samplerGeneration;
}

bool NeedsUpload(const CTexture* t, int mipMode);

void BindAndApply(CTexture* t, int mipMode) {
    // The upload first drops the existing GL objects, so a mip-mode change rebuilds the texture.
    if (NeedsUpload(t, mipMode)) {
        t->Release();
        t->Upload(1, mipMode);
    }
    // A texture whose upload failed draws as the default texture.
    if (!t->HasGL() && s_default && t != s_default) {
        if (!s_default->HasGL()) s_default->Upload(0, -1);
        t = s_default;
    }
    // Unlike RecordOnStage, every call counts as a bind.
    ++s_bindCount;
    GLC_BindTexture(GL_TEXTURE_2D, t->glTexture);
    s_stages[s_activeStage] = t;
    ApplySampler(t, (t->flags & TEXTURE_NPOT) != 0);
}

}  // namespace

namespace {

constexpr uint32_t kNoName = 0xFFFFFFFFu;
constexpr uint32_t kUnpacked = 0x80;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

enum class SourceKind { None, PNG, Raw, PVR, Unknown };

SourceKind KindOf(const uint8_t* data, int size) {
    if (!data) return SourceKind::None;
    // PNG needs 8 bytes, RAW a 16-byte header, and the PVR tag sits at offset 44, so at least 52
    // bytes.
    if (size >= 8 && PNG_IsPNG(data, size_t(size))) return SourceKind::PNG;
    if (size >= 16 && memcmp(data, "RAW ", 4) == 0) return SourceKind::Raw;
    if (size >= 52 && memcmp(data + 44, "PVR!", 4) == 0) return SourceKind::PVR;
    return SourceKind::Unknown;
}

// A "RAW " block's size when its pixels are all there.
bool RawBlock(const CTexture* t, int* w, int* h, bool* rgba4444) {
    // Header: width at offset 4, height at 8, 16-bit 4444 flag (1) at 12, pixels from 16. For
    // example, 64×32 in 4444 needs 4096 bytes after the header. KindOf guarantees sourceSize ≥ 16,
    // so the subtraction cannot go negative.
    const uint32_t bw = Le32(t->source + 4), bh = Le32(t->source + 8);
    *rgba4444 = Le32(t->source + 12) == 1;
    if (bw == 0 || bh == 0 || bw > uint32_t(kPNGMaxSide) || bh > uint32_t(kPNGMaxSide)) return false;
    if (uint64_t(bw) * bh * (*rgba4444 ? 2 : 4) > uint64_t(t->sourceSize) - 16) return false;
    *w = int(bw);
    *h = int(bh);
    return true;
}

CTexture* NewTexture(int format, int width, int height, int kind) {
    auto* t = new CTexture;
    t->format = format;
    t->width = width;
    t->height = height;
    t->kind = kind;
    // New textures go to the head of s_list.
    t->next = s_list;
    s_list = t;
    return t;
}

bool BuildsMips(const CTexture* t, int mipMode) { return mipMode == 1 || (mipMode == 2 && (t->flags & TEXTURE_MIPS_WANTED)); }

// Whether binding under the stage's mip mode needs a (re)upload.
bool NeedsUpload(const CTexture* t, int mipMode) {
    if (!t->HasGL()) return true;
    switch (mipMode) {
    case 0: return (t->flags & TEXTURE_MIPS_PRESENT) != 0;
    case 1: return (t->flags & TEXTURE_FROM_PIXELS) && !(t->flags & TEXTURE_MIPS_PRESENT);
    case 2: return ((t->flags & TEXTURE_MIPS_WANTED) != 0) != ((t->flags & TEXTURE_MIPS_PRESENT) != 0);
    default: return false;
    }
}

// Render targets whose pixels are known (see the header). A handful at
// most; a name leaves the list when its framebuffer is deleted, since GL
// hands deleted names out again.
struct SKnownTarget {
    uint32_t framebuffer;
    bool colourKnown;
    uint32_t colour;
    bool depthKnown;  // depth 1.0 and this stencil value
    int stencil;
};
std::vector<SKnownTarget> s_knownTargets;
uint32_t s_knownSince = 0;  // GLC_DirectDrawCount when the list was last good

// Direct GL calls since the list was made may have drawn anywhere.
void DropKnownAfterDirectDraws() {
    const uint32_t now = GLC_DirectDrawCount();
    if (now == s_knownSince) return;
    s_knownSince = now;
    s_knownTargets.clear();
}

SKnownTarget* FindKnown(uint32_t framebuffer) {
    for (SKnownTarget& k : s_knownTargets)
        if (k.framebuffer == framebuffer) return &k;
    return nullptr;
}

void ForgetKnown(uint32_t framebuffer) {
    if (SKnownTarget* k = FindKnown(framebuffer)) {
        *k = s_knownTargets.back();
        s_knownTargets.pop_back();
    }
}

void DeleteGL(CTexture* t) {
    if (t->HasGL()) {
        GLC_DeleteTextures(1, &t->glTexture);
        t->glTexture = kNoName;
        // Stages that held the texture are cleared and marked dirty, so the next SetTexture binds
        // again rather than trusting a deleted name.
        for (int s = 0; s < GPU_STAGES; ++s)
            if (s_stages[s] == t) {
                s_stages[s] = nullptr;
                s_stageDirty[s] = true;
            }
    }
    if (t->framebuffer != kNoName) {
        ForgetKnown(t->framebuffer);
        GLC_DeleteFramebuffers(1, &t->framebuffer);
    }
    if (t->depthBuffer != kNoName) GLC_DeleteRenderbuffers(1, &t->depthBuffer);
    if (t->stencilBuffer != kNoName) GLC_DeleteRenderbuffers(1, &t->stencilBuffer);
    t->framebuffer = t->depthBuffer = t->stencilBuffer = kNoName;
}

GLuint NewBoundTexture() {
    GLuint name = 0;
    GLC_GenTextures(1, &name);
    GLC_BindTexture(GL_TEXTURE_2D, name);
    // Binding changes the active stage behind its record, hence the dirty mark.
    TexturesM_MarkStageDirty();
    return name;
}

// Copies w x h pixels into the texture's buffer at its row pitch, clipped to
// the storage.
void CopyIntoBuffer(CTexture* t, const uint32_t* pixels, int w, int h) {
    if (!t->pixels || !pixels || w <= 0 || h <= 0 || t->width <= 0 || t->height <= 0) return;
    // A smaller source leaves the rest zeroed rather than stale. For example, 10×10 into 16×16
    // copies 10 rows of 10 pixels at a stride of 16 over a zeroed buffer.
    if (w < t->width || h < t->height) memset(t->pixels, 0, size_t(t->width) * size_t(t->height) * 4);
    const int cw = std::min(w, t->width), ch = std::min(h, t->height);
    for (int y = 0; y < ch; ++y) memcpy(t->pixels + size_t(y) * t->width, pixels + size_t(y) * w, size_t(cw) * 4);
}

int RoundedSide(int n) {
    int r = TexturesM_TextureSizeFor(n);
    // For example, 3000 rounds to 4096 (when the device allows it) and is then halved to 2048.
    return r > 2048 ? r / 2 : r;
}

bool s_pvrReported = false;

}  // namespace

// Smallest power of two at or above n, capped at the device maximum; a maximum of 0 or less is
// returned unchanged. For example, n=300 gives 512, and n=5000 with a maximum of 4096 gives 4096.
// Testing r > max/2 stops the doubling before it overflows.
int TexturesM_TextureSizeFor(int n) {
    const int max = GR_Caps.maxTextureSize;
    if (max <= 0) return max;
    int r = 1;
    while (r < n) {
        if (r > max / 2) return max;
        r *= 2;
    }
    return r;
}

// Only the size is read here; pixels are decoded on upload. Bit 0 of createFlags clears flag 0x02,
// which Upload passes as the last argument of LoadPNGToBitmap32. Format 6 is reported as 32 bits
// and any other format as 16.
CTexture* CTexture::Create(const uint8_t* source, int size, STextureInfo* info, int format, int createFlags) {
    CTexture* t = NewTexture(format, 0, 0, 0);
    t->source = source;
    t->sourceSize = size > 0 ? size : 0;
    t->flags = (createFlags & 1) ? 0 : 0x02;
    int w = 0, h = 0;
    bool rgba4444 = false;
    switch (KindOf(source, t->sourceSize)) {
    case SourceKind::PNG:
        if (PNG_ReadSize(source, size_t(t->sourceSize), &w, &h)) t->format = 6;
        else g_pDebugConsole->Output("getTextureInfo :: a PNG error occured\n");
        break;
    case SourceKind::Raw:
        if (RawBlock(t, &w, &h, &rgba4444)) t->format = rgba4444 ? 11 : 6;
        break;
    case SourceKind::PVR:
        // Width and height are read from their header offsets; PVR data is never decoded.
        w = int(Le32(source + 8));
        h = int(Le32(source + 4));
        t->format = 6;
        break;
    default: break;
    }
    t->width = w;
    t->height = h;
    if (info) *info = STextureInfo{t->width, t->height, t->format == 6 ? 32 : 16, t->format};
    return t;
}

CTexture* CTexture::CreateBlank(int width, int height, int kind, int createFlags, int format) {
    // A non-positive side gives a 0×0 texture of kind 0.
    if (width <= 0 || height <= 0) return NewTexture(format, 0, 0, 0);
    const int w = GR_Caps.npot ? width : RoundedSide(width), h = GR_Caps.npot ? height : RoundedSide(height);
    CTexture* t = NewTexture(format, w, h, kind);
    TexturesM_BindDefaultTexture();
    // Without flag 0x02 only a zeroed CPU buffer (16 bytes longer than the pixels) is made, and GL
    // comes later on upload. With it, the texture becomes a GL render target at once; flag 0x04
    // adds depth.
    if (!(createFlags & 0x02)) {
        t->pixels = static_cast<uint32_t*>(VN_AllocClear(size_t(w) * size_t(h) * 4 + 16));
        return t;
    }
    if (createFlags & 0x04) t->flags |= TEXTURE_DEPTH;
    t->glTexture = NewBoundTexture();
    GLC_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (!IsPowerOfTwo(w) || !IsPowerOfTwo(h)) t->flags |= TEXTURE_NPOT;
    CreateTexture(t, w, h);
    return t;
}

CTexture* CTexture::CreateFromPixels(const uint32_t* pixels, int width, int height, STextureInfo* info) {
    // Sides beyond any image the engine decodes would overflow the buffer size.
    if (width < 0 || height < 0 || width > kPNGMaxSide || height > kPNGMaxSide) return nullptr;
    // Without NPOT support, info reports the rounded-up size the storage will have.
    if (info)
        *info = STextureInfo{GR_Caps.npot ? width : TexturesM_TextureSizeFor(width), GR_Caps.npot ? height : TexturesM_TextureSizeFor(height), 32, 6};
    CTexture* t = CreateBlank(width, height, 0, 0, 6);
    if (t->width == 0 || t->height == 0 || width == 0 || height == 0) return t;
    CopyIntoBuffer(t, pixels, width, height);
    // With the device down, the upload waits for the first bind.
    if (!t->HasGL() && GR_GLDeviceUp) {
        t->Release();
        t->Upload(1, -1);
    }
    g_pSilentConsole->Output("finished(2)!!\n");
    return t;
}

// The first argument is ignored. Only a texture without a GL object is uploaded here; an existing
// one gets no GL call, and UpdateRegion is the path that sends pixels to it.
int CTexture::SetPixels(int, int w, int h, const uint32_t* source) {
    CopyIntoBuffer(this, source, w, h);
    if (!HasGL() && pixels && GR_GLDeviceUp) {
        Release();
        Upload(1, -1);
    }
    return 1;
}

void CTexture::GenerateMipmaps(int width, int height, const uint32_t* pixels) {
    // Each level averages 2×2 blocks per byte with truncating division until 1×1. An odd last row
    // or column is dropped. A one-pixel-wide or one-pixel-tall level averages pairs along its
    // length. The buffers a and b alternate; both are sized for level 1, which is the largest. For
    // example, 5×3 gives 2×1, then 1×1.
    if (width <= 1 && height <= 1) return;
    int w = width, h = height;
    const int nw = w >= 2 ? w / 2 : 1, nh = h >= 2 ? h / 2 : 1;
    std::vector<uint32_t> a(size_t(nw) * size_t(nh)), b(a.size());
    const uint32_t* src = pixels;
    uint32_t* dst = a.data();
    for (int level = 1;; ++level) {
        const int dw = w >= 2 ? w / 2 : 1, dh = h >= 2 ? h / 2 : 1;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                uint32_t out = 0;
                if (w > 1 && h > 1) {
                    const uint32_t p[4] = {src[size_t(2 * y) * w + 2 * x], src[size_t(2 * y) * w + 2 * x + 1], src[size_t(2 * y + 1) * w + 2 * x],
                                           src[size_t(2 * y + 1) * w + 2 * x + 1]};
                    for (int sh = 0; sh < 32; sh += 8)
                        out |= ((((p[0] >> sh) & 0xFF) + ((p[1] >> sh) & 0xFF) + ((p[2] >> sh) & 0xFF) + ((p[3] >> sh) & 0xFF)) / 4) << sh;
                } else {
                    // A row or a column: pairs along it.
                    const size_t i = size_t(y) * dw + x;
                    const uint32_t p0 = src[2 * i], p1 = src[2 * i + 1];
                    for (int sh = 0; sh < 32; sh += 8) out |= ((((p0 >> sh) & 0xFF) + ((p1 >> sh) & 0xFF)) / 2) << sh;
                }
                dst[size_t(y) * dw + x] = out;
            }
        GLC_TexImage2D(GL_TEXTURE_2D, level, GL_RGBA, dw, dh, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst);
        if (dw == 1 && dh == 1) break;
        w = dw;
        h = dh;
        src = dst;
        dst = dst == a.data() ? b.data() : a.data();
    }
}

void CTexture::Upload(int bindDefault, int mipMode) {
    // Binding the default first leaves the stage record on it, since the new GL name is bound
    // without being recorded.
    if (bindDefault) TexturesM_BindDefaultTexture();
    const bool mips = BuildsMips(this, mipMode);
    bool builtMips = false;
    switch (KindOf(source, sourceSize)) {
    case SourceKind::PNG: {
        g_pSilentConsole->Output("Texture #3 %d,%d\n", width, height);
        int w = 0, h = 0;
        // Decoded size replaces the stored size.
        uint32_t* decoded = LoadPNGToBitmap32(source, size_t(sourceSize), &w, &h, (flags & 0x02) ? 1 : 0);
        // Every early return leaves the texture without a GL object, so binding draws the default
        // texture in its place.
        if (!decoded) {
            g_pDebugConsole->Output("LoadTextureFromPNG :: a PNG error occured\n");
            return;
        }
        TexturesM_BindDefaultTexture();
        width = w;
        height = h;
        glTexture = NewBoundTexture();
        GLC_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded);
        flags |= TEXTURE_FROM_PIXELS;
        if (mips) GenerateMipmaps(w, h, decoded), builtMips = true;
        FreeLoadedPNG(decoded);
        format = 6;
        break;
    }
    case SourceKind::Raw: {
        int w = 0, h = 0;
        bool rgba4444 = false;
        if (!RawBlock(this, &w, &h, &rgba4444)) return;
        width = w;
        height = h;
        glTexture = NewBoundTexture();
        if (rgba4444) {
            format = 11;
            // 4444 data never gets mips or TEXTURE_FROM_PIXELS, so mip mode 1 does not reupload
            // it.
            GLC_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, source + 16);
        } else {
            format = 6;
            GLC_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, source + 16);
            flags |= TEXTURE_FROM_PIXELS;
            if (mips) GenerateMipmaps(w, h, reinterpret_cast<const uint32_t*>(source + 16)), builtMips = true;
        }
        break;
    }
    case SourceKind::PVR:
        // GL ES drivers without PVRTC (Mesa among them) cannot take the page: it
        // stays without a GL texture and draws as the default texture.
        if (!s_pvrReported) g_pDebugConsole->Output("PVRTC textures are not supported by this device\n");
        s_pvrReported = true;
        return;
    case SourceKind::Unknown:
        g_pDebugConsole->Output("FAILED: Unknown texture format. %08x\n", sourceSize >= 4 ? Le32(source) : 0u);
        return;
    case SourceKind::None:
        g_pSilentConsole->Output("Texture #1 %d,%d\n", width, height);
        if (pixels) {
            g_pSilentConsole->Output("Texture #2 %d,%d\n", width, height);
            glTexture = NewBoundTexture();
            GLC_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            flags |= TEXTURE_FROM_PIXELS;
            if (mips) GenerateMipmaps(width, height, pixels), builtMips = true;
        } else {
            glTexture = NewBoundTexture();
            GLC_TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // A texture with neither source nor pixels is rebuilt as an empty render target with a
            // framebuffer.
            CreateTexture(this, width, height);
        }
        break;
    }
    if (builtMips) flags |= TEXTURE_MIPS_PRESENT;
    flags |= kUnpacked;
    if (g_TextureDebugLevel != 0) Texture_LogUnpacked(textureIndex);
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) flags |= TEXTURE_NPOT;
    // Clearing the cache markers makes the next ApplySampler send every parameter.
    allDirty = true;
    samplerGeneration = -1;
}

void CTexture::Release() {
    if ((flags & kUnpacked) && g_TextureDebugLevel != 0) Texture_LogFlushed(textureIndex);
    // Source bytes and the pixel buffer survive, so Upload can recreate the texture.
    flags &= ~(kUnpacked | TEXTURE_MIPS_PRESENT);
    DeleteGL(this);
    allDirty = true;
    samplerGeneration = -1;
}

void CTexture::Free(CTexture* t) {
    if (!t) return;
    // The batch is told about the texture before it is released and deleted.
    GR_Batch_ForgetTexture(t);
    t->Release();
    for (int s = 0; s < GPU_STAGES; ++s)
        if (s_stages[s] == t) {
            s_stages[s] = nullptr;
            s_stageDirty[s] = true;
        }
    VN_Free(t->pixels);
    // Walks the links by address so unlinking the head needs no special case.
    for (CTexture** p = &s_list; *p; p = &(*p)->next)
        if (*p == t) {
            *p = t->next;
            break;
        }
    delete t;
}

void CTexture::Prefetch(CTexture* t) {
    if (!t || !GR_GLDeviceUp) return;
    // Uses the requested stage-0 mip mode, where SetTexture uses the applied one.
    const int mode = g_GPUState.GetSamplerState(0, SS_MIPENABLE);
    if (NeedsUpload(t, mode)) {
        t->Release();
        t->Upload(1, mode);
    }
}

uint32_t* CTexture::GetSourcePixels(bool* decoded) {
    *decoded = false;
    int w = 0, h = 0;
    bool rgba4444 = false;
    switch (KindOf(source, sourceSize)) {
    case SourceKind::None: return pixels;
    case SourceKind::PNG: {
        uint32_t* p = LoadPNGToBitmap32(source, size_t(sourceSize), &w, &h, 0);
        *decoded = p != nullptr;
        return p;
    }
    case SourceKind::Raw:
        if (!RawBlock(this, &w, &h, &rgba4444) || rgba4444) return nullptr;
        return reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(source + 16));
    case SourceKind::PVR: return nullptr;
    default: g_pDebugConsole->Output("FAILED\n"); return nullptr;
    }
}

int CTexture::UpdateRegion(CTexture* t, int x, int y, int w, int h) {
    if (!t || !t->pixels) return 0;
    // No GL object means nothing is sent, but the call still reports success.
    if (!t->HasGL() || x + w < 0 || y + h < 0) return 1;
    // The rectangle is clipped to the texture. For example, x=−4, w=10 on width 16 gives left 0,
    // right 6, so 6 columns are copied row by row into a tight block.
    int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + w, t->width), bottom = std::min(y + h, t->height);
    if (right <= left || bottom <= top) return 1;
    const int cw = right - left, ch = bottom - top;
    std::vector<uint32_t> block(size_t(cw) * size_t(ch));
    for (int r = 0; r < ch; ++r) memcpy(&block[size_t(r) * cw], t->pixels + size_t(top + r) * t->width + left, size_t(cw) * 4);
    // Binding the default first records it on the stage, and the direct bind of t that follows is
    // marked dirty. Known-content tracking forgets this target since its pixels change.
    TexturesM_BindDefaultTexture();
    GLC_BindTexture(GL_TEXTURE_2D, t->glTexture);
    TexturesM_MarkStageDirty();
    TexturesM_NoteWritten(t);
    GLC_TexSubImage2D(GL_TEXTURE_2D, 0, left, top, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    return 1;
}

void CreateTexture(CTexture* t, int w, int h) {
    if (!t || !t->HasGL()) return;
    GLC_BindTexture(GL_TEXTURE_2D, t->glTexture);
    TexturesM_MarkStageDirty();
    // Render targets start with linear filtering and clamped edges.
    GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, float(GL_LINEAR));
    GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, float(GL_LINEAR));
    GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, float(GL_CLAMP_TO_EDGE));
    GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, float(GL_CLAMP_TO_EDGE));
    GLuint fb = 0;
    GLC_GenFramebuffers(1, &fb);
    t->framebuffer = fb;
    GLC_BindFramebuffer(GL_FRAMEBUFFER, fb);
    GLC_FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->glTexture, 0);
    // Packed depth-stencil is used when available; otherwise a 16- or 24-bit depth buffer, plus a
    // separate 8-bit stencil buffer when supported.
    if (t->flags & TEXTURE_DEPTH) {
        GLuint rb = 0;
        GLC_GenRenderbuffers(1, &rb);
        t->depthBuffer = rb;
        GLC_BindRenderbuffer(GL_RENDERBUFFER, rb);
        if (GR_Caps.packedDepthStencil) {
            GLC_RenderbufferStorage(GL_RENDERBUFFER, 0x88F0, w, h);
            GLC_BindRenderbuffer(GL_RENDERBUFFER, 0);
            GLC_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
            GLC_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        } else {
            GLC_RenderbufferStorage(GL_RENDERBUFFER, GR_Caps.depth24 ? 0x81A6 : GL_DEPTH_COMPONENT16, w, h);
            GLC_BindRenderbuffer(GL_RENDERBUFFER, 0);
            GLC_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
            if (GR_Caps.stencil8) {
                GLuint sb = 0;
                GLC_GenRenderbuffers(1, &sb);
                t->stencilBuffer = sb;
                g_pSilentConsole->Output("StencilID: %d\n", int(sb));
                GLC_BindRenderbuffer(GL_RENDERBUFFER, sb);
                GLC_RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
                GLC_BindRenderbuffer(GL_RENDERBUFFER, 0);
                GLC_FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sb);
            }
        }
    }
    GLC_Viewport(0, 0, w, h);
    GLC_Scissor(0, 0, w, h);
    GLC_ClearColor(0, 0, 0, 0);
    GLC_ClearDepthf(1.0f);
    // Scissoring is off during the clear so the whole new target is cleared to transparent, depth
    // 1, whatever the scissor box was. Viewport and scissor then go back to GR_GLViewPort.
    GLC_Disable(GL_SCISSOR_TEST);
    GLC_Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    GLC_Enable(GL_SCISSOR_TEST);
    GLC_Viewport(GR_GLViewPort.x, GR_GLViewPort.y, GR_GLViewPort.w, GR_GLViewPort.h);
    GLC_Scissor(GR_GLViewPort.x, GR_GLViewPort.y, GR_GLViewPort.w, GR_GLViewPort.h);
    // An incomplete framebuffer is only logged; the texture is still returned to use.
    const GLenum status = GLC_CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        g_pDebugConsole->Output("CreateTexture(): Ooops frame buffer Kaput(1) 0x%04x (%d)\n", unsigned(status), int(status));
    // The current target is rebound, so creating a target does not change where drawing goes.
    GLC_BindFramebuffer(GL_FRAMEBUFFER, s_framebuffer);
}

void TexturesM_SetActiveStage(int stage) {
    // The GL call is made only on change, so s_activeStage must match GL's active unit.
    if (stage == s_activeStage) return;
    s_activeStage = stage;
    GLC_ActiveTexture(GL_TEXTURE0 + GLenum(stage));
}
int TexturesM_ActiveStage() { return s_activeStage; }

void TexturesM_ForgetStageBindings() {
    // Drops every stage record when GL bindings may have changed outside this code.
    for (int s = 0; s < GPU_STAGES; ++s) {
        s_stages[s] = nullptr;
        s_stageDirty[s] = true;
    }
    s_activeStage = 0;
    GLC_ActiveTexture(GL_TEXTURE0);
}

void TexturesM_SetTexture(int stage, CTexture* texture) {
    if (stage < 0 || stage >= GPU_STAGES) return;
    // A null texture binds the default with mip mode −1, which never reuploads it for mips.
    CTexture* shown = texture ? texture : s_default;
    // Rebinding is skipped when the stage already holds this texture with a GL object, unless
    // s_forceRebind is set.
    if (!s_forceRebind && s_stages[stage] == shown && shown && shown->HasGL()) return;
    if (!GR_GLDeviceUp || !shown) return;
    TexturesM_SetActiveStage(stage);
    BindAndApply(shown, texture ? g_GPUState.GetAppliedSamplerState(stage, SS_MIPENABLE) : -1);
}

void TexturesM_SetForceRebind(bool on) { s_forceRebind = on; }
CTexture* TexturesM_StageTexture(int stage) { return stage >= 0 && stage < GPU_STAGES ? s_stages[stage] : nullptr; }
bool TexturesM_StageDirty(int stage) { return stage >= 0 && stage < GPU_STAGES && s_stageDirty[stage]; }
void TexturesM_ClearStageDirty(int stage) {
    if (stage >= 0 && stage < GPU_STAGES) s_stageDirty[stage] = false;
}
// Only the active stage is marked.
void TexturesM_MarkStageDirty() { s_stageDirty[s_activeStage] = true; }

void TexturesM_ApplyStageSampler(int stage) {
    if (!GR_GLDeviceUp) return;
    TexturesM_SetActiveStage(stage);
    if (CTexture* t = s_stages[stage]) ApplySampler(t, (t->flags & TEXTURE_NPOT) != 0);
}

void TexturesM_BindDefaultTexture() {
    // The stage is recorded even when the default is absent or the device is down.
    RecordOnStage(s_default);
    if (!s_default || !GR_GLDeviceUp) return;
    if (!s_default->HasGL()) s_default->Upload(0, -1);
    GLC_BindTexture(GL_TEXTURE_2D, s_default->glTexture);
    ApplySampler(s_default, false);
}

void TexturesM_ResetDefaultTexture() {
    TexturesM_FreeDefaultTexture();
    // createFlags 0 guarantees a CPU buffer; 0xFF bytes make it opaque white.
    CTexture* t = CTexture::CreateBlank(16, 16, 1, 0, 6);
    memset(t->pixels, 0xFF, size_t(t->width) * size_t(t->height) * 4);
    s_default = t;
    if (!t->HasGL() && GR_GLDeviceUp) {
        t->Release();
        t->Upload(1, -1);
    }
    g_pSilentConsole->Output("finished(2)!!\n");
}

void TexturesM_FreeDefaultTexture() {
    CTexture* t = s_default;
    // s_default is cleared before Free so nothing treats a freed texture as the default.
    s_default = nullptr;
    CTexture::Free(t);
}

CTexture* TexturesM_DefaultTexture() { return s_default; }
void TexturesM_SetBlending(bool) {}
uint32_t TexturesM_BindCount() { return s_bindCount; }
void TexturesM_ResetBindCount() { s_bindCount = 0; }

int TexturesM_RenderTargetSign() { return s_targetSign; }
void TexturesM_SetRenderTargetSign(int sign) { s_targetSign = sign < 0 ? -1 : 1; }

namespace {

struct SFramebufferEntry {
    uint32_t framebuffer = 0;
    // With kColourAttachments at 1, DetachExtraColours loops over no index and SetRenderTarget
    // accepts only index 0.
    uint32_t colour[4] = {};  // GL names of colour attachments 1..3 (0 is the target itself)
    int32_t width = -1, height = -1;
};

SFramebufferEntry s_fbStack[kFramebufferStackSize];
int s_fbDepth = 0;
bool s_fbInitialised = false;
int s_targetWidth = -1, s_targetHeight = -1;
constexpr int kColourAttachments = 1;

// Runs on first use: entry 0 is the current framebuffer at display size.
void InitFramebufferStack() {
    if (s_fbInitialised) return;
    s_fbDepth = 0;
    s_fbStack[0] = SFramebufferEntry{};
    s_fbStack[0].framebuffer = s_framebuffer;
    s_fbStack[0].width = GR_DisplayWidth;
    s_fbStack[0].height = GR_DisplayHeight;
    s_targetWidth = GR_DisplayWidth;
    s_targetHeight = GR_DisplayHeight;
    s_fbInitialised = true;
}

void DetachExtraColours(SFramebufferEntry& e) {
    for (int i = 1; i < kColourAttachments; ++i)
        if (e.colour[i]) {
            GLC_FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_TEXTURE_2D, 0, 0);
            e.colour[i] = 0;
        }
}

}  // namespace

int TexturesM_PushFramebuffer() {
    InitFramebufferStack();
    // The last slot is never pushed into, so depth stops at kFramebufferStackSize − 1.
    if (s_fbDepth >= kFramebufferStackSize - 1) return 0;
    // The new level starts on the same target as the one below.
    s_fbStack[s_fbDepth + 1] = s_fbStack[s_fbDepth];
    ++s_fbDepth;
    return 1;
}

int TexturesM_PopFramebuffer() {
    // The flush comes first so pending geometry lands on the target being left.
    GR_Batch_Flush();
    if (!s_fbInitialised) {
        InitFramebufferStack();
        return 0;
    }
    if (s_fbDepth == 0) return 0;
    DetachExtraColours(s_fbStack[s_fbDepth]);
    const SFramebufferEntry& below = s_fbStack[s_fbDepth - 1];
    s_framebuffer = below.framebuffer;
    GLC_BindFramebuffer(GL_FRAMEBUFFER, s_framebuffer);
    s_targetWidth = below.width;
    s_targetHeight = below.height;
    if (--s_fbDepth == 0) s_targetSign = 1;
    return 1;
}

// Replaces the top entry rather than pushing, so callers push first to be able to return with Pop.
int TexturesM_SetRenderTarget(int index, CTexture* texture) {
    GR_Batch_Flush();
    if (index < 0 || index >= kColourAttachments || !texture) return 0;
    InitFramebufferStack();
    if (!texture->HasGL()) {
        texture->Release();
        texture->Upload(1, -1);
    }
    SFramebufferEntry& e = s_fbStack[s_fbDepth];
    // A framebuffer name of 0 leaves the target as it was but reports success.
    if (texture->framebuffer == 0) return 1;
    DetachExtraColours(e);
    GLC_BindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
    e.framebuffer = texture->framebuffer;
    e.width = texture->width;
    e.height = texture->height;
    s_framebuffer = e.framebuffer;
    s_targetWidth = e.width;
    s_targetHeight = e.height;
    s_targetSign = -1;
    return 1;
}

int TexturesM_FramebufferDepth() { return s_fbDepth; }

void TexturesM_TargetSize(int* width, int* height) {
    *width = s_targetWidth;
    *height = s_targetHeight;
}

// Replaces the top entry's target without pushing.
void TexturesM_SetBaseFramebuffer(uint32_t name, int width, int height) {
    SFramebufferEntry& e = s_fbStack[s_fbDepth];
    if (e.framebuffer != 0) DetachExtraColours(e);
    s_framebuffer = name;
    GLC_BindFramebuffer(GL_FRAMEBUFFER, name);
    e.framebuffer = name;
    e.width = width;
    e.height = height;
    s_targetWidth = width;
    s_targetHeight = height;
}

uint32_t TexturesM_CurrentFramebuffer() { return s_framebuffer; }

namespace {

// Only a surface's own framebuffer is tracked: the platform's is never
// sampled, may lose its pixels when presented, and only a surface's leaves
// the list when it is deleted.
bool TracksCurrentTarget() { return s_fbDepth > 0 && s_framebuffer != s_fbStack[0].framebuffer; }

// Flag bit 1 covers colour, and bit 2 covers depth together with stencil. A partial clear of an
// untracked target is ignored. For example, a target known to be colour 0 stays known after a
// partial clear with 0, but not after one with 0xFF.
void NoteCleared(uint32_t framebuffer, int flags, uint32_t colour, int stencil, bool whole) {
    SKnownTarget* k = FindKnown(framebuffer);
    if (!k) {
        if (!whole) return;
        s_knownTargets.push_back(SKnownTarget{framebuffer, false, 0, false, 0});
        k = &s_knownTargets.back();
    }
    // A clear of part of the target keeps what is known only where it writes
    // what the whole already holds.
    if (flags & 1) {
        if (whole) k->colourKnown = true, k->colour = colour;
        else if (k->colour != colour) k->colourKnown = false;
    }
    if (flags & 2) {
        if (whole) k->depthKnown = true, k->stencil = stencil;
        else if (k->stencil != stencil) k->depthKnown = false;
    }
    if (!k->colourKnown && !k->depthKnown) ForgetKnown(framebuffer);
}

}  // namespace

// When false, ClearChangesNothing and IsBlank always answer false.
bool TexturesM_LeaveOutUnchanging = true;

// True only when every requested part is known to hold the requested value already. For example,
// known colour 0 and stencil 0 with flags 3, colour 0, stencil 0 gives true; stencil 1 gives
// false.
bool TexturesM_ClearChangesNothing(int flags, uint32_t colour, int stencil) {
    DropKnownAfterDirectDraws();
    if (!TexturesM_LeaveOutUnchanging || s_knownTargets.empty() || !TracksCurrentTarget()) return false;
    const SKnownTarget* k = FindKnown(s_framebuffer);
    return k && (!(flags & 1) || (k->colourKnown && k->colour == colour)) && (!(flags & 2) || (k->depthKnown && k->stencil == stencil));
}

void TexturesM_NoteTargetCleared(int flags, uint32_t colour, int stencil, bool whole) {
    DropKnownAfterDirectDraws();
    if (TracksCurrentTarget()) NoteCleared(s_framebuffer, flags, colour, stencil, whole);
}

void TexturesM_NoteTargetDrawn() {
    // Any draw makes the current target's contents unknown.
    if (!s_knownTargets.empty()) ForgetKnown(s_framebuffer);
}

bool TexturesM_IsBlank(const CTexture* texture) {
    // Mip levels below the first are not cleared with it.
    if (!TexturesM_LeaveOutUnchanging || !texture || texture->framebuffer == kNoName || !texture->HasGL() || (texture->flags & TEXTURE_MIPS_PRESENT))
        return false;
    DropKnownAfterDirectDraws();
    const SKnownTarget* k = s_knownTargets.empty() ? nullptr : FindKnown(texture->framebuffer);
    // Blank means colour known to be 0: all four bytes zero, alpha included.
    return k && k->colourKnown && k->colour == 0;
}

void TexturesM_NoteWritten(const CTexture* texture) {
    if (texture && texture->framebuffer != kNoName && !s_knownTargets.empty()) ForgetKnown(texture->framebuffer);
}
void TexturesM_BindCurrentFramebuffer() { GLC_BindFramebuffer(GL_FRAMEBUFFER, s_framebuffer); }
int TexturesM_GetMaxTextureSize() { return GR_Caps.maxTextureSize; }

void TexturesM_ReleaseAll(bool all) {
    // Released textures keep their sources and rebuild on their next bind. TEXTURE_KEEP spares a
    // texture unless all is set.
    for (CTexture* t = s_list; t; t = t->next)
        if (all || !(t->flags & TEXTURE_KEEP)) t->Release();
}

void TexturesM_PrefetchTexture(CTexture*) {}
void TexturesM_SetTexturePriority(CTexture*) {}

void GL_BindFramebufferCheckedAt(uint32_t name, const char* file, int line) {
    // The name equal to kNoName's value is logged with the call site, but it is still bound.
    if (name == 0xFFFFFFFFu) g_pDebugConsole->Output("File: %s\n, Line: %d\n\n", file, line);
    GLC_BindFramebuffer(GL_FRAMEBUFFER, name);
}

void* Graphics_WindowHandle = nullptr;

namespace {
int32_t s_framebufferWidth = 0, s_framebufferHeight = 0;
}  // namespace

void Graphics_CreateWindow(int width, int height) {
    // Records the size for the framebuffer getters; no native window handle is kept.
    GR_SetWindowSize(width, height);
    s_framebufferWidth = width;
    s_framebufferHeight = height;
    Graphics_WindowHandle = nullptr;
}

int32_t Graphics_GetFramebufferWidth() { return s_framebufferWidth; }
int32_t Graphics_GetFramebufferHeight() { return s_framebufferHeight; }

void Graphics_DestroyWindow(void*) {}
