/*
 * Keeps the texture table: each slot holds a texture object, the size its creator asked for, and
 * the factors that map that size onto the GL storage. Creators build a CTexture and take the first
 * free slot through TakeSlot, which also writes the index into the object. Freeing only marks the
 * slot free, so later creators reuse its index. Archive pages are also listed in s_pages, so game
 * end can free them together. Images are read back from source pixels or from GL, and script
 * texture values resolve to a table index or a texture-page handle.
 */
#include "Graphics/Graphics_Texture.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_PNG.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Platform/MemoryManager.h"

namespace {
// Entries sit behind unique_ptr, so pointers from GR_Texture_Get stay valid when the vector grows.
std::vector<std::unique_ptr<STextureEntry>> s_table;
std::vector<int> s_pages;  // indices of the archive pages made since the last TexturePages_FreeAll

// A "RAW " image is a 4-byte tag, the width at byte 4, the height at byte 8, then width × height
// 32-bit pixels from byte 16.
constexpr size_t kRawHeader = 16;

// Refuses zero or oversized sides and data too short for the pixels. The count is done in 64 bits
// so the product cannot overflow: 2 × 2 needs 16 pixel bytes, so at least 32 bytes in all.
bool RawSize(const uint8_t* data, size_t length, uint32_t* w, uint32_t* h) {
    if (!data || length < kRawHeader || memcmp(data, "RAW ", 4) != 0) return false;
    memcpy(w, data + 4, 4);
    memcpy(h, data + 8, 4);
    if (*w == 0 || *h == 0 || *w > uint32_t(kPNGMaxSide) || *h > uint32_t(kPNGMaxSide)) return false;
    return uint64_t(*w) * *h * 4 <= length - kRawHeader;
}

// Takes the first free slot (or a new one) for the object, which learns its index.
int TakeSlot(CTexture* texture, int width, int height, float texelWidth, float texelHeight) {
    size_t i = 0;
    while (i < s_table.size() && s_table[i]->inUse) ++i;
    if (i == s_table.size()) s_table.push_back(std::make_unique<STextureEntry>());
    STextureEntry& e = *s_table[i];
    e.texture = texture;
    e.width = int16_t(width);
    e.height = int16_t(height);
    e.texelWidth = texelWidth;
    e.texelHeight = texelHeight;
    e.inUse = true;
    // A null texture still takes the slot and marks it in use.
    if (texture) texture->textureIndex = int(i);
    return int(i);
}

// Factors from the GL storage's size (1.0 for a side of 0).
int TakeSlotFor(CTexture* texture, int width, int height) {
    // The factors come from the object's storage size, which can exceed the asked size: a 100-wide
    // image in 128-wide storage gives 1/128, so GR_Texture_GetUsedWidth answers 100/128 = 0.78125.
    const int sw = texture ? texture->width : 0, sh = texture ? texture->height : 0;
    return TakeSlot(texture, width, height, sw > 0 ? 1.0f / float(sw) : 1.0f, sh > 0 ? 1.0f / float(sh) : 1.0f);
}

// Copies a width × height rectangle at (x, y) from an image whose rows are pitch pixels long into
// a new MemoryManager block; the caller checks the bounds. Null when the allocation fails.
uint32_t* CopyRect(const uint32_t* pixels, int pitch, int x, int y, int width, int height) {
    auto* out = static_cast<uint32_t*>(VN_Alloc(size_t(width) * size_t(height) * 4));
    if (!out) return nullptr;
    for (int r = 0; r < height; ++r) memcpy(out + size_t(r) * width, pixels + size_t(y + r) * pitch + x, size_t(width) * 4);
    return out;
}
}  // namespace

// Sizes are zeroed first, so a failure leaves 0 × 0; the "RAW " header is tried before PNG.
bool Texture_ReadImageSize(const uint8_t* data, size_t length, int* width, int* height) {
    *width = *height = 0;
    uint32_t w, h;
    if (RawSize(data, length, &w, &h)) {
        *width = int(w);
        *height = int(h);
        return true;
    }
    return PNG_ReadSize(data, length, width, height);
}

// "RAW " pixels are copied into a new block; any other data goes to PNG_Decode.
uint32_t* Texture_DecodeImage(const uint8_t* data, size_t length, int* width, int* height) {
    *width = *height = 0;
    uint32_t w, h;
    if (RawSize(data, length, &w, &h)) {
        auto* pixels = static_cast<uint32_t*>(VN_Alloc(size_t(w) * h * 4));
        if (!pixels) return nullptr;
        memcpy(pixels, data + kRawHeader, size_t(w) * h * 4);
        *width = int(w);
        *height = int(h);
        return pixels;
    }
    return PNG_Decode(data, length, width, height);
}

int GR_Texture_CreateEmpty(int width, int height, bool renderTarget, bool special, int formatKind) {
    int flags = 0;
    // Flags are set only for render targets: 2, plus 4 when surfaces have depth buffers, plus 8
    // for special.
    if (renderTarget) flags = 2 | (GR_SurfaceDepthBuffers ? 4 : 0) | (special ? 8 : 0);
    const int format = formatKind == 1 ? 12 : formatKind == 2 ? 13 : 6;
    // Sides no image can have make a texture of size 0 rather than a huge buffer.
    if (width < 0 || height < 0 || width > kPNGMaxSide || height > kPNGMaxSide) width = height = 0;
    CTexture* t = CTexture::CreateBlank(width, height, 0, flags, format);
    return TakeSlotFor(t, width, height);
}

int GR_Texture_CreateFromData(const uint8_t* data, size_t size) {
    STextureInfo info;
    // Sizes over INT32_MAX are clamped to fit the int parameter.
    CTexture* t = CTexture::Create(data, size > size_t(INT32_MAX) ? INT32_MAX : int(size), &info, 6, 1);
    return TakeSlotFor(t, info.width, info.height);
}

int GR_Texture_Wrap(CTexture* texture, int width, int height) {
    // Unlike TakeSlotFor, this takes the factors from the given size, not from the object's
    // storage.
    return TakeSlot(texture, width, height, width > 0 ? 1.0f / float(width) : 1.0f, height > 0 ? 1.0f / float(height) : 1.0f);
}

int GR_Texture_Create(int width, int height, const void* pixels, size_t byteSize) {
    // Only an exact byte count means raw pixels: 4 × 4 with 64 bytes is raw, and anything else is
    // handed on as encoded data of byteSize bytes.
    if (width > 0 && height > 0 && byteSize == size_t(width) * size_t(height) * 4) {
        CTexture* t = CTexture::CreateFromPixels(static_cast<const uint32_t*>(pixels), width, height);
        if (!t) return -1;
        return TakeSlotFor(t, width, height);
    }
    return GR_Texture_CreateFromData(static_cast<const uint8_t*>(pixels), byteSize);
}

int GR_Texture_CreateFromPage(const uint8_t* data, size_t size, int flag) {
    STextureInfo info;
    CTexture* t = CTexture::Create(data, size > size_t(INT32_MAX) ? INT32_MAX : int(size), &info, 6, flag & 1);
    const int index = TakeSlotFor(t, info.width, info.height);
    // Listed so TexturePages_FreeAll can free the archive pages at game end.
    s_pages.push_back(index);
    return index;
}

int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (!bitmap) return -1;
    // The byte size is the pixel count × 4, so the raw path is taken only when the bitmap holds
    // exactly width × height pixels.
    return GR_Texture_Create(bitmap->width, bitmap->height, bitmap->pixels.data(), bitmap->pixels.size() * 4);
}

int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha) {
    // alpha must hold width × height bytes.
    if (width <= 0 || height <= 0 || width > kPNGMaxSide || height > kPNGMaxSide || !alpha) return -1;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // Each byte becomes alpha over white: 0x80 gives 0x80FFFFFF.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
    // Format kind 4 maps to the default format 6. The upload needs the object's pixel buffer, and
    // on any failure the slot is freed again.
    const int index = GR_Texture_CreateEmpty(width, height, false, false, 4);
    CTexture* t = GR_Texture_GetGLObject(index);
    if (!t || !t->pixels || !t->SetPixels(0, width, height, pixels.data())) {
        GR_Texture_Free(index);
        return -1;
    }
    return index;
}

// The slot is only marked free and stays in the table, so its index goes to the next texture
// created.
void GR_Texture_Free(int index) {
    STextureEntry* e = GR_Texture_Get(index);
    if (!e) return;
    CTexture::Free(e->texture);
    e->texture = nullptr;
    e->inUse = false;
}

bool GR_Texture_Exists(int index) { return GR_Texture_Get(index) != nullptr; }

STextureEntry* GR_Texture_Get(int index) {
    if (index < 0 || size_t(index) >= s_table.size() || !s_table[size_t(index)]->inUse) return nullptr;
    return s_table[size_t(index)].get();
}

CTexture* GR_Texture_GetGLObject(int index) {
    STextureEntry* e = GR_Texture_Get(index);
    return e ? e->texture : nullptr;
}

float GR_Texture_GetUsedWidth(int index) {
    const STextureEntry* e = GR_Texture_Get(index);
    return e ? float(e->width) * e->texelWidth : 1.0f;
}

float GR_Texture_GetUsedHeight(int index) {
    const STextureEntry* e = GR_Texture_Get(index);
    return e ? float(e->height) * e->texelHeight : 1.0f;
}

void GR_Texture_Prefetch(int index) {
    if (STextureEntry* e = GR_Texture_Get(index)) CTexture::Prefetch(e->texture);
}

// Texture priorities mean nothing to GL ES.
void GR_Texture_SetPriority(int, float) {}

void GR_Texture_ReleaseGLObjects(bool all) { TexturesM_ReleaseAll(all); }

// Entries are destroyed, but their CTexture objects are not freed.
void GR_Texture_FreeTableMemory() {
    s_table.clear();
    s_pages.clear();
}

void GR_Texture_FreeAll() {
    for (auto& e : s_table)
        if (e->inUse) {
            // The white texture pointer is cleared when its object is freed here, and its index is
            // reset below, so neither names a freed texture.
            if (e->texture == GR_WhiteTexture) GR_WhiteTexture = nullptr;
            CTexture::Free(e->texture);
        }
    s_table.clear();
    s_pages.clear();
    GR_WhiteTextureIndex = -1;
    GR_Surface_FreeAll();
}

int GR_Texture_Count() { return int(s_table.size()); }

void TexturePages_FreeAll() {
    // Each listed index goes through GR_Texture_Free, which ignores slots that are already free.
    for (int index : s_pages) GR_Texture_Free(index);
    s_pages.clear();
}

int TexturePages_Count() { return int(s_pages.size()); }

uint32_t* Graphics_ReadTexturePixels(CTexture* t, int x, int y, int width, int height) {
    if (!t || x < 0 || y < 0 || width <= 0 || height <= 0) return nullptr;
    // Without an attached framebuffer, and when the texture scale is not 1 or no GL object exists,
    // the rectangle is cut from the source pixels in the image's own size instead of being read
    // from GL.
    if (t->framebuffer == 0xFFFFFFFFu && (GR_TextureScale != 1 || !t->HasGL())) {
        bool decoded = false;
        // decoded says the pixels were decoded for this call; they are freed after the copy.
        uint32_t* pixels = t->GetSourcePixels(&decoded);
        if (!pixels) return nullptr;
        // The image's own size: the buffer's storage, else the decoded source.
        int w = t->width, h = t->height;
        if (t->source) Texture_ReadImageSize(t->source, size_t(t->sourceSize), &w, &h);
        // A rectangle outside the image gives null here, as it does on the GL path below.
        uint32_t* out = (x + width <= w && y + height <= h) ? CopyRect(pixels, w, x, y, width, height) : nullptr;
        if (decoded) FreeLoadedPNG(pixels);
        return out;
    }
    if (!t->HasGL() || x + width > t->width || y + height > t->height) return nullptr;
    // Pending batch draws are flushed first so the read sees them. A temporary framebuffer holds
    // the texture as its colour attachment and is deleted afterwards, then the current framebuffer
    // is bound again.
    GR_Batch_Flush();
    GLC_PixelStorei(GL_PACK_ALIGNMENT, 4);
    GLC_Flush();
    GLuint fb = 0;
    GLC_GenFramebuffers(1, &fb);
    GL_BindFramebufferChecked(fb);
    GLC_FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->glTexture, 0);
    // Cleared: with GL switched off nothing is read into it.
    auto* out = static_cast<uint32_t*>(VN_AllocClear(size_t(width) * size_t(height) * 4));
    GLC_Flush();
    if (out) GLC_ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    GLC_DeleteFramebuffers(1, &fb);
    TexturesM_BindCurrentFramebuffer();
    return out;
}

uint32_t* GR_Texture_ReadPixels(int index, int x, int y, int width, int height) {
    return Graphics_ReadTexturePixels(GR_Texture_GetGLObject(index), x, y, width, height);
}

// Index 5 with generation 3 gives 0x0000000340000005; a freed or stale handle gives -1.
int64_t GR_Texture_PageReference(TPE entry) {
    if (!TPE_Get(entry)) return -1;
    return int64_t(uint64_t(entry.generation) << 32 | (0x40000000u | uint32_t(entry.index)));
}

int GR_Texture_ScriptTextureIndex(int64_t value) {
    int texture = -1;
    TPE entry;
    GR_Texture_ResolveScriptValue(value, &texture, &entry);
    return texture;
}

EScriptTexture GR_Texture_ResolveScriptValue(int64_t value, int* texture, TPE* entry) {
    *texture = -1;
    *entry = TPE{};
    // -1 is none; a value from 0 to 0x4000 that names an existing slot is a texture index.
    if (value == -1) return SCRIPT_TEXTURE_NONE;
    if (value >= 0 && value <= 0x4000 && GR_Texture_Exists(int(value))) {
        *texture = int(value);
        return SCRIPT_TEXTURE_INDEX;
    }
    const uint32_t low = uint32_t(uint64_t(value)), generation = uint32_t(uint64_t(value) >> 32);
    // Any other value up to 0x4000, a freed index or other negative value among them, is invalid,
    // and so is a low word without bit 30 or with bit 31. 0x0000000340000005 passes and asks for
    // handle index 5, generation 3.
    if (value <= 0x4000 || !(low & 0x40000000u) || (low & 0x80000000u)) return SCRIPT_TEXTURE_INVALID;
    const TPE handle{int32_t(low & 0x3FFFFFFFu), generation};
    const STexturePageEntry* e = TPE_Get(handle);
    // A live entry whose page is no longer in the table is invalid too; otherwise both the page's
    // index and the handle are returned.
    if (!e || !GR_Texture_Exists(e->tp)) return SCRIPT_TEXTURE_INVALID;
    *texture = e->tp;
    *entry = handle;
    return SCRIPT_TEXTURE_PAGE;
}
