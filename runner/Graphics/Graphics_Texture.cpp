#include "Graphics/Graphics_Texture.h"

#include <cstring>
#include <vector>

#include "Graphics/Graphics_PNG.h"
#include "Graphics/Graphics_Stub.h"
#include "Platform/MemoryManager.h"

namespace {
std::vector<int> s_pages;  // texture ids of the pages made since the last FreeAll

constexpr size_t kRawHeader = 16;

bool RawSize(const uint8_t* data, size_t length, uint32_t* w, uint32_t* h) {
    if (!data || length < kRawHeader || memcmp(data, "RAW ", 4) != 0) return false;
    memcpy(w, data + 4, 4);
    memcpy(h, data + 8, 4);
    if (*w == 0 || *h == 0 || *w > uint32_t(kPNGMaxSide) || *h > uint32_t(kPNGMaxSide)) return false;
    return uint64_t(*w) * *h * 4 <= length - kRawHeader;
}
}  // namespace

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

int GR_Texture_CreatePage(const uint8_t* data, size_t bound, int, int flag) {
    const int id = GR_Texture_CreateOver(data, bound, (flag & 1) ? 0u : TEXTURE_FLAG_REDUCIBLE);
    s_pages.push_back(id);
    return id;
}

int GR_Texture_CreateFromData(const uint8_t* data, size_t size) { return GR_Texture_CreateOver(data, size, 0); }

void TexturePages_FreeAll() {
    for (int id : s_pages) GR_Texture_Free(id);
    s_pages.clear();
}

int TexturePages_Count() { return int(s_pages.size()); }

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
    if (value == -1) return SCRIPT_TEXTURE_NONE;
    if (value >= 0 && value <= 0x4000 && GR_Texture_Exists(int(value))) {
        *texture = int(value);
        return SCRIPT_TEXTURE_INDEX;
    }
    const uint32_t low = uint32_t(uint64_t(value)), generation = uint32_t(uint64_t(value) >> 32);
    if (value <= 0x4000 || !(low & 0x40000000u) || (low & 0x80000000u)) return SCRIPT_TEXTURE_INVALID;
    const TPE handle{int32_t(low & 0x3FFFFFFFu), generation};
    const STexturePageEntry* e = TPE_Get(handle);
    if (!e || !GR_Texture_Exists(e->tp)) return SCRIPT_TEXTURE_INVALID;
    *texture = e->tp;
    *entry = handle;
    return SCRIPT_TEXTURE_PAGE;
}
