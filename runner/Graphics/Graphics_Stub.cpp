/*
 * Stands in for the GL texture and draw layer by keeping each texture as a CPU pixel array in a
 * slot table and turning draw calls into records. A draw checks its page entry or texture id,
 * stores its name and arguments in g_GRStubDraw and, while g_GRStubRecordCalls is set, appends an
 * SGRStubCall. Textures made over encoded image data are decoded on their first GR_Texture_Get,
 * and a CTexture is created only when GR_Texture_GetGLObject asks for one. GR_Stub_RecordBatch
 * adds flushed batches, with copies of their vertices, to the same call list.
 */
#include "Graphics/Graphics_Stub.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Graphics/Graphics_PNG.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Platform/MemoryManager.h"

SGRStubDraw g_GRStubDraw;
int g_GRStubFlushCount = 0;
int g_GRStubUploadCount = 0;
int GR_FrameCount = 0;
float GR_Depth = 0.0f;
std::vector<SGRStubCall> g_GRStubCalls;
bool g_GRStubRecordCalls = false;

namespace {
// A function-local static, so the table exists on first use whatever the order of static
// initialisation; each slot owns its STextureSlot.
std::vector<std::unique_ptr<STextureSlot>>& Textures() {
    static std::vector<std::unique_ptr<STextureSlot>> table;
    return table;
}

// Reuses the lowest freed id before growing: with ids 0, 1 and 2 in use and 1 freed, the next
// texture gets 1.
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

// Returns 0 and records nothing when the page entry (if non-empty) or else the texture id does not
// resolve. Only the first 12 arguments are kept, the draw counter rises on each success, and the
// call list stops growing at kGRStubMaxCalls.
int Record(const char* call, TPE entry, int texture, std::initializer_list<float> args, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
           float alpha) {
    if (entry ? !TPE_Get(entry) : !GR_Texture_Exists(texture)) return 0;
    g_GRStubDraw.call = call;
    g_GRStubDraw.entry = entry;
    g_GRStubDraw.texture = texture;
    int i = 0;
    for (float a : args)
        if (i < 12) g_GRStubDraw.args[i++] = a;
    ++g_GRStubDraw.count;
    if (g_GRStubRecordCalls && g_GRStubCalls.size() < kGRStubMaxCalls) {
        SGRStubCall& r = g_GRStubCalls.emplace_back();
        r.call = call;
        r.entry = entry;
        r.texture = texture;
        r.colours[0] = c1;
        r.colours[1] = c2;
        r.colours[2] = c3;
        r.colours[3] = c4;
        r.alpha = alpha;
        std::copy_n(g_GRStubDraw.args, 12, r.args);
    }
    return 1;
}

// The single colour is given to all four corners.
int Record(const char* call, TPE entry, int texture, std::initializer_list<float> args, uint32_t colour, float alpha) {
    return Record(call, entry, texture, args, colour, colour, colour, colour, alpha);
}

}  // namespace

int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (!bitmap) return -1;
    auto* slot = new STextureSlot;
    slot->width = bitmap->width;
    slot->height = bitmap->height;
    slot->pixels = bitmap->pixels;
    return NewSlot(slot);
}

// width * height pixels, all zero.
int GR_Texture_CreateEmpty(int width, int height) {
    auto* slot = new STextureSlot;
    slot->width = width;
    slot->height = height;
    slot->pixels.assign(size_t(width) * size_t(height), 0);
    return NewSlot(slot);
}

// The decoded pixels are copied into the slot and the loader's buffer is freed; null data or a
// failed decode gives -1.
int GR_Texture_CreateFromPNG(const uint8_t* data, size_t length) {
    int w = 0, h = 0;
    uint32_t* pixels = data ? LoadPNGToBitmap32(data, length, &w, &h, 0) : nullptr;
    if (!pixels) return -1;
    auto* slot = new STextureSlot;
    slot->width = w;
    slot->height = h;
    slot->pixels.assign(pixels, pixels + size_t(w) * size_t(h));
    FreeLoadedPNG(pixels);
    return NewSlot(slot);
}

// Only the data pointer is kept, so the data must outlive the slot. decoded is cleared only when a
// size is read from the header, so only such slots are decoded later by GR_Texture_Get.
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

// The id becomes free for NewSlot to hand out again.
void GR_Texture_Free(int id) {
    auto& t = Textures();
    if (id < 0 || size_t(id) >= t.size()) return;
    if (t[size_t(id)]) CTexture::Free(t[size_t(id)]->object);
    t[size_t(id)].reset();
}

// Built on first request; when the pixels do not cover width * height (for example after a failed
// decode), the object is created with no pixels and a 0 x 0 size.
CTexture* GR_Texture_GetGLObject(int id) {
    STextureSlot* s = GR_Texture_Get(id);
    if (!s) return nullptr;
    if (!s->object) {
        const bool whole = s->pixels.size() == size_t(s->width) * size_t(s->height);
        s->object = CTexture::CreateFromPixels(whole ? s->pixels.data() : nullptr, whole ? s->width : 0, whole ? s->height : 0);
        s->object->textureIndex = id;
    }
    return s->object;
}

bool GR_Texture_Exists(int id) { return GR_Texture_Peek(id) != nullptr; }

// Looks up without decoding; GR_Texture_Get decodes.
STextureSlot* GR_Texture_Peek(int id) {
    auto& t = Textures();
    return id >= 0 && size_t(id) < t.size() ? t[size_t(id)].get() : nullptr;
}

STextureSlot* GR_Texture_Get(int id) {
    STextureSlot* s = GR_Texture_Peek(id);
    if (s && !s->decoded) {
        // Set before decoding, so a failed decode is not tried again; the slot then has a 0 x 0
        // size and its pixels are left as they were.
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

// The rectangle is ignored: the whole texture is sent again. The upload counter rises even when no
// GL object exists yet.
void GR_Texture_UploadRect(int id, int, int, int, int) {
    STextureSlot* s = GR_Texture_Get(id);
    if (!s) return;
    ++g_GRStubUploadCount;
    if (s->object && s->pixels.size() == size_t(s->width) * size_t(s->height)) {
        s->object->SetPixels(0, s->width, s->height, s->pixels.data());
        CTexture::UpdateRegion(s->object, 0, 0, s->width, s->height);
    }
}

// The rectangle must lie inside the texture. The caller frees the result with VN_Free. For x = 2,
// y = 1 on a 10-wide texture, row r is copied from pixel (1 + r) * 10 + 2.
uint32_t* Graphics_ReadTexturePixels(int id, int x, int y, int width, int height) {
    STextureSlot* s = GR_Texture_Get(id);
    if (!s || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > s->width || y + height > s->height) return nullptr;
    auto* out = static_cast<uint32_t*>(VN_Alloc(size_t(width) * size_t(height) * 4));
    for (int r = 0; r < height; ++r)
        memcpy(out + size_t(r) * width, &s->pixels[size_t(y + r) * s->width + x], size_t(width) * 4);
    return out;
}

// Not capped by g_GRStubRecordCalls, only by kGRStubMaxCalls. vertexSize holds the layout id, not
// a byte size.
void GR_Stub_RecordBatch(int kind, const CTexture* texture, int layout, int count, const void* vertices) {
    if (g_GRStubCalls.size() >= kGRStubMaxCalls) return;
    SGRStubCall& r = g_GRStubCalls.emplace_back();
    r.call = "GR_Batch_Flush";
    r.texture = texture ? texture->textureIndex : -1;
    r.object = texture;
    r.primitive = kind;
    r.vertexSize = layout;
    r.vertices.resize(size_t(count));
    const int stride = GR_LayoutStride(layout);
    for (int i = 0; i < count; ++i) {
        const uint8_t* v = static_cast<const uint8_t*>(vertices) + size_t(i) * size_t(stride);
        SGRStubCall& last = g_GRStubCalls.back();
        SVertexPosColourTex& out = last.vertices[size_t(i)];
        out = SVertexPosColourTex{};
        // Each vertex starts zeroed, then takes 24 bytes for a 24-byte stride, otherwise at most
        // 16: a stride of 12 copies 12 bytes and a stride of 32 copies 16.
        memcpy(&out, v, stride == 24 ? 24 : stride < 16 ? size_t(stride) : 16);
    }
}

void GR_Stub_ResetCalls() {
    GR_Batch_Reset();
    g_GRStubCalls.clear();
}


int GR_TPE_DrawSimple(TPE e, float x, float y) {
    // The low 24 bits of GR_DrawColour are the colour and the top byte is the alpha: 0x80FFFFFF
    // gives 128 / 255, about 0.502.
    return Record("GR_TPE_DrawSimple", e, -1, {x, y}, GR_DrawColour & 0xFFFFFFu, float(GR_DrawColour >> 24) / 255.0f);
}
int GR_Texture_DrawSimple(int t, float x, float y) {
    return Record("GR_Texture_DrawSimple", TPE{}, t, {x, y}, GR_DrawColour & 0xFFFFFFu, float(GR_DrawColour >> 24) / 255.0f);
}
int GR_TPE_Draw(TPE e, uint32_t c, float xo, float yo, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_TPE_Draw", e, -1, {xo, yo, x, y, xs, ys, a, alpha}, c, alpha);
}
int GR_Texture_Draw(int t, uint32_t c, float xo, float yo, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_Texture_Draw", TPE{}, t, {xo, yo, x, y, xs, ys, a, alpha}, c, alpha);
}
int GR_TPE_DrawPart(TPE e, uint32_t c, float l, float t, float w, float h, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_TPE_DrawPart", e, -1, {l, t, w, h, x, y, xs, ys, a, alpha}, c, alpha);
}
int GR_Texture_DrawPart(int tex, uint32_t c, float l, float t, float w, float h, float x, float y, float xs, float ys, float a, float alpha) {
    return Record("GR_Texture_DrawPart", TPE{}, tex, {l, t, w, h, x, y, xs, ys, a, alpha}, c, alpha);
}
int GR_TPE_DrawGeneral(TPE e, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float l, float t, float w, float h, float x, float y, float xs,
                       float ys, float a, float alpha) {
    return Record("GR_TPE_DrawGeneral", e, -1, {l, t, w, h, x, y, xs, ys, a, alpha}, c1, c2, c3, c4, alpha);
}
int GR_Texture_DrawGeneral(int tex, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float l, float t, float w, float h, float x, float y,
                           float xs, float ys, float a, float alpha) {
    return Record("GR_Texture_DrawGeneral", TPE{}, tex, {l, t, w, h, x, y, xs, ys, a, alpha}, c1, c2, c3, c4, alpha);
}
// The two flags and the two floats after the colour are not recorded.
int GR_TPE_DrawTiled(TPE e, bool, bool, uint32_t c, float, float, float x, float y, float xs, float ys, float al, float at, float aw, float ah,
                     float alpha) {
    return Record("GR_TPE_DrawTiled", e, -1, {x, y, xs, ys, al, at, aw, ah, alpha}, c, alpha);
}
int GR_Texture_DrawTiled(int t, bool, bool, uint32_t c, float, float, float x, float y, float xs, float ys, float al, float at, float aw,
                         float ah, float alpha) {
    return Record("GR_Texture_DrawTiled", TPE{}, t, {x, y, xs, ys, al, at, aw, ah, alpha}, c, alpha);
}
