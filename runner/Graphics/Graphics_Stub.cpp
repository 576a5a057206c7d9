#include "Graphics/Graphics_Stub.h"

#include <cstring>
#include <memory>

#include "Graphics/Graphics_PNG.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/MemoryManager.h"

SGRStubDraw g_GRStubDraw;
int g_GRStubFlushCount = 0;
int g_GRStubUploadCount = 0;
int g_GRStubMaxTextureSize = 4096;
int GR_FrameCount = 0;

namespace {
std::vector<std::unique_ptr<STextureSlot>>& Textures() {
    static std::vector<std::unique_ptr<STextureSlot>> table;
    return table;
}
GRStubDecoder s_decoder;

int NewSlot(STextureSlot* slot) {
    auto& t = Textures();
    for (size_t i = 0; i < t.size(); ++i)
        if (!t[i]) {
            t[i].reset(slot);
            return static_cast<int>(i);
        }
    t.emplace_back(slot);
    return static_cast<int>(t.size() - 1);
}

uint32_t* Decode(const uint8_t* data, size_t length, int* width, int* height) {
    *width = *height = 0;
    return s_decoder && data ? s_decoder(data, length, width, height) : nullptr;
}

int Record(const char* call, TPE entry, int texture, std::initializer_list<float> args) {
    if (entry ? !TPE_Get(entry) : !GR_Texture_Exists(texture)) return 0;
    g_GRStubDraw.call = call;
    g_GRStubDraw.entry = entry;
    g_GRStubDraw.texture = texture;
    int i = 0;
    for (float a : args)
        if (i < 12) g_GRStubDraw.args[i++] = a;
    ++g_GRStubDraw.count;
    return 1;
}
}  // namespace

CBitmap32* GR_Bitmap32_Create(int width, int height) {
    auto* b = new CBitmap32;
    b->width = width > 0 ? width : 0;
    b->height = height > 0 ? height : 0;
    b->pixels.assign(size_t(b->width) * size_t(b->height), 0);
    return b;
}

CBitmap32* GR_Bitmap32_Copy(const CBitmap32* bitmap) { return bitmap ? new CBitmap32(*bitmap) : nullptr; }

CBitmap32* GR_Bitmap32_CreateFilled(int width, int height, uint32_t colour) {
    CBitmap32* b = GR_Bitmap32_Create(width < 1 ? 1 : width, height < 1 ? 1 : height);
    for (uint32_t& p : b->pixels) p = colour | 0xFF000000u;
    return b;
}

CBitmap32* GR_Bitmap32_CreateFromRegion(const CBitmap32* bitmap, int x, int y, int width, int height) {
    if (!bitmap || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > bitmap->width || y + height > bitmap->height)
        return GR_Bitmap32_Create(0, 0);
    CBitmap32* b = GR_Bitmap32_Create(width, height);
    for (int r = 0; r < height; ++r)
        memcpy(&b->pixels[size_t(r) * width], &bitmap->pixels[size_t(y + r) * bitmap->width + x], size_t(width) * 4);
    return b;
}

CBitmap32* GR_Bitmap32_FromPixels(const uint32_t* pixels, int width, int height, bool removeBack, bool) {
    CBitmap32* b = GR_Bitmap32_Create(width, height);
    if (!pixels || b->pixels.empty()) return b;
    memcpy(b->pixels.data(), pixels, b->pixels.size() * 4);
    if (removeBack) {
        const uint32_t key = b->pixels[size_t(height - 1) * width] & 0x00FFFFFFu;
        for (uint32_t& p : b->pixels) p = (p & 0x00FFFFFFu) == key ? (p & 0x00FFFFFFu) : (p | 0xFF000000u);
    }
    return b;
}

void GR_Bitmap32_AlphaFromBitmap(CBitmap32* bitmap, const CBitmap32* other) {
    if (!bitmap || !other) return;
    for (int y = 0; y < bitmap->height && y < other->height; ++y)
        for (int x = 0; x < bitmap->width && x < other->width; ++x) {
            uint32_t& p = bitmap->pixels[size_t(y) * bitmap->width + x];
            const uint32_t o = other->pixels[size_t(y) * other->width + x];
            const uint32_t brightness = ((o & 0xFF) + ((o >> 8) & 0xFF) + ((o >> 16) & 0xFF)) / 3;
            const uint32_t alpha = p >> 24;
            p = (p & 0x00FFFFFFu) | (alpha < brightness ? alpha : brightness) << 24;
        }
}

bool GR_Bitmap32_FindBounds(const CBitmap32* bitmap, SRect& bounds) {
    bounds = SRect{0, 0, 0, 0};
    if (!bitmap) return false;
    int l = bitmap->width, t = bitmap->height, r = -1, btm = -1;
    for (int y = 0; y < bitmap->height; ++y)
        for (int x = 0; x < bitmap->width; ++x)
            if (bitmap->pixels[size_t(y) * bitmap->width + x] >> 24) {
                if (x < l) l = x;
                if (x > r) r = x;
                if (y < t) t = y;
                if (y > btm) btm = y;
            }
    if (r < 0) return false;
    bounds = SRect{l, t, r, btm};
    return true;
}

int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (!bitmap) return -1;
    auto* slot = new STextureSlot;
    slot->width = bitmap->width;
    slot->height = bitmap->height;
    slot->pixels = bitmap->pixels;
    return NewSlot(slot);
}

int GR_Texture_CreateEmpty(int width, int height) {
    auto* slot = new STextureSlot;
    slot->width = width;
    slot->height = height;
    slot->pixels.assign(size_t(width) * size_t(height), 0);
    return NewSlot(slot);
}

int GR_Texture_CreateOver(const uint8_t* data, size_t size, uint32_t flags) {
    auto* slot = new STextureSlot;
    if (data && Texture_ReadImageSize(data, size, &slot->width, &slot->height)) {
        slot->source = data;
        slot->sourceSize = size;
        slot->decoded = false;
    }
    slot->flags = flags;
    return NewSlot(slot);
}

void GR_Texture_Free(int id) {
    auto& t = Textures();
    if (id < 0 || size_t(id) >= t.size()) return;
    t[size_t(id)].reset();
}

bool GR_Texture_Exists(int id) { return GR_Texture_Peek(id) != nullptr; }

STextureSlot* GR_Texture_Peek(int id) {
    auto& t = Textures();
    return id >= 0 && size_t(id) < t.size() ? t[size_t(id)].get() : nullptr;
}

STextureSlot* GR_Texture_Get(int id) {
    STextureSlot* s = GR_Texture_Peek(id);
    if (s && !s->decoded) {
        s->decoded = true;
        int w = 0, h = 0;
        uint32_t* pixels = Texture_DecodeImage(s->source, s->sourceSize, &w, &h);
        if (pixels) {
            s->pixels.assign(pixels, pixels + size_t(w) * size_t(h));
            VN_Free(pixels);
        }
        s->width = w;
        s->height = h;
    }
    return s;
}

void GR_Texture_Prefetch(int id) {
    if (STextureSlot* s = GR_Texture_Get(id)) s->loaded = true;
}

void GR_Texture_UploadRect(int id, int, int, int, int) {
    if (GR_Texture_Get(id)) ++g_GRStubUploadCount;
}

int GR_GetMaxTextureSize() { return g_GRStubMaxTextureSize; }

uint32_t* Graphics_ReadTexturePixels(int id, int x, int y, int width, int height) {
    STextureSlot* s = GR_Texture_Get(id);
    if (!s || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > s->width || y + height > s->height) return nullptr;
    auto* out = static_cast<uint32_t*>(VN_Alloc(size_t(width) * size_t(height) * 4));
    for (int r = 0; r < height; ++r)
        memcpy(out + size_t(r) * width, &s->pixels[size_t(y + r) * s->width + x], size_t(width) * 4);
    return out;
}

void GR_Batch_Flush() { ++g_GRStubFlushCount; }

uint32_t* JPEG_Decode(const uint8_t* data, size_t length, int* width, int* height, int) { return Decode(data, length, width, height); }
uint32_t* GIF_Decode(const uint8_t* data, size_t length, int* width, int* height, int) { return Decode(data, length, width, height); }
uint32_t* LoadPNGToBitmap32(const uint8_t* data, size_t length, int* width, int* height, int) {
    return s_decoder ? Decode(data, length, width, height) : PNG_Decode(data, length, width, height);
}
void FreeLoadedPNG(uint32_t* pixels) { VN_Free(pixels); }
void GR_Stub_SetDecoder(GRStubDecoder decoder) { s_decoder = decoder; }

int GR_TPE_DrawSimple(TPE e, float x, float y) { return Record("GR_TPE_DrawSimple", e, -1, {x, y}); }
int GR_Texture_DrawSimple(int t, float x, float y) { return Record("GR_Texture_DrawSimple", TPE{}, t, {x, y}); }
int GR_TPE_Draw(TPE e, uint32_t, float xo, float yo, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_TPE_Draw", e, -1, {xo, yo, x, y, xs, ys, a, alpha});
}
int GR_Texture_Draw(int t, uint32_t, float xo, float yo, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_Texture_Draw", TPE{}, t, {xo, yo, x, y, xs, ys, a, alpha});
}
int GR_TPE_DrawPart(TPE e, uint32_t, float l, float t, float w, float h, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_TPE_DrawPart", e, -1, {l, t, w, h, x, y, xs, ys, a, alpha});
}
int GR_Texture_DrawPart(int tex, uint32_t, float l, float t, float w, float h, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_Texture_DrawPart", TPE{}, tex, {l, t, w, h, x, y, xs, ys, a, alpha});
}
int GR_TPE_DrawGeneral(TPE e, uint32_t, uint32_t, uint32_t, uint32_t, float l, float t, float w, float h, float x, float y, float xs, float ys,
                       float a, float alpha) {
    return Record("GR_TPE_DrawGeneral", e, -1, {l, t, w, h, x, y, xs, ys, a, alpha});
}
int GR_Texture_DrawGeneral(int tex, uint32_t, uint32_t, uint32_t, uint32_t, float l, float t, float w, float h, float x, float y, float xs,
                           float ys, float a, float alpha) {
    return Record("GR_Texture_DrawGeneral", TPE{}, tex, {l, t, w, h, x, y, xs, ys, a, alpha});
}
int GR_TPE_DrawTiled(TPE e, bool, bool, uint32_t, float, float, float x, float y, float xs, float ys, float al, float at, float aw, float ah,
                     float alpha) {
    return Record("GR_TPE_DrawTiled", e, -1, {x, y, xs, ys, al, at, aw, ah, alpha});
}
int GR_Texture_DrawTiled(int t, bool, bool, uint32_t, float, float, float x, float y, float xs, float ys, float al, float at, float aw,
                         float ah, float alpha) {
    return Record("GR_Texture_DrawTiled", TPE{}, t, {x, y, xs, ys, al, at, aw, ah, alpha});
}
