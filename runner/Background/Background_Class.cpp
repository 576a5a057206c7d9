/*
 * Holds one image either as a texture-page record from the archive or as its own CPU bitmap, a
 * texture made from it and a page entry naming that texture. Decoding runs LoadFromFile, then
 * LoadFromData, which picks a decoder from the leading bytes, then CreateFromPixels, SetMadeSize
 * and AdoptBitmap. The loaders and creators start from Release, and m_ownPageEntry decides whether
 * the page entry is freed or only dropped. Drawing goes through the page entry when there is one
 * and the bare texture otherwise.
 */
#include "Background/Background_Class.h"

#include <cstring>

#include "Base/Base_Reader.h"
#include "Graphics/Graphics_TexturesM.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/Angle.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {
enum class ImageKind { None, JPEG, GIF, PNG };

// Checks each format's leading signature, testing the length first so a short buffer is never read
// past its end; null or unmatched data gives None.
ImageKind KindOf(const uint8_t* data, size_t length) {
    if (!data) return ImageKind::None;
    if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageKind::JPEG;
    if (length >= 4 && memcmp(data, "GIF8", 4) == 0) return ImageKind::GIF;
    if (length >= 4 && data[0] == 0x89 && memcmp(data + 1, "PNG", 3) == 0) return ImageKind::PNG;
    return ImageKind::None;
}
}  // namespace

// The page entry is freed only when it was made here; an archive record is left to the archive.
CBackground::~CBackground() {
    delete m_bitmap;
    if (m_ownPageEntry) TPE_Free(m_pageEntry);
    FreeTexture();
}

// Returns to an empty background: the tile geometry is cleared, but the tile table, the tile and
// frame counts and the frame time are left as they are.
void CBackground::Release() {
    delete m_bitmap;
    m_bitmap = nullptr;
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
    if (m_ownPageEntry) TPE_Free(m_pageEntry);
    m_ownPageEntry = false;
    m_pageEntry = TPE{};
    FreeTexture();
    m_tileWidth = m_tileHeight = m_tileBorderX = m_tileBorderY = m_tileColumns = 0;
}

// Reads three flag words and a texture-page reference; if any read fails nothing is set. The size
// is the record's ow and oh, or 0 without a record.
bool CBackground::LoadFromChunk(Base_Reader& r) {
    Release();
    const uint32_t transparent = r.U32(), smooth = r.U32(), preload = r.U32();
    STexturePageEntry* record = r.TexturePage(r.U32());
    if (r.Failed()) return false;
    m_pageEntry = TPE_FromArchive(record);
    m_width = record ? record->ow : 0;
    m_height = record ? record->oh : 0;
    m_transparent = transparent != 0;
    m_smooth = smooth != 0;
    m_preload = preload != 0;
    // Older archives, or entries with fewer than four bytes left, carry no tile set, and that
    // still counts as success.
    if (!r.Archive().generation2 || r.Remaining() < 4) return true;
    const uint32_t version = r.U32();
    if (version < 2) return true;
    m_tileWidth = r.I32();
    m_tileHeight = r.I32();
    m_tileBorderX = r.I32();
    m_tileBorderY = r.I32();
    m_tileColumns = r.I32();
    m_framesPerTile = r.I32();
    m_tileCount = r.I32();
    r.U32();
    m_frameTime = r.I64();
    if (r.Failed()) return false;
    if (m_framesPerTile < 0 || m_tileCount < 0) return r.Fail("tile set of %d tiles x %d frames", m_tileCount, m_framesPerTile);
    // Counts are multiplied in 64 bits so they cannot wrap: 10 tiles of 3 frames make 30 ids, 120
    // bytes, which must fit in what is left of the chunk.
    const uint64_t ids = uint64_t(m_tileCount) * uint64_t(m_framesPerTile);
    if (ids * 4 > r.Remaining()) return r.Fail("%llu tile ids run past the chunk end", (unsigned long long)ids);
    m_tileTable = r.Bytes(ids * 4);
    return !r.Failed();
}

// Index i covers tile count times frames per tile, checked in 64 bits; memcpy reads the id at any
// alignment in host byte order.
uint32_t CBackground::TileId(int i) const {
    if (!m_tileTable || i < 0 || int64_t(i) >= int64_t(m_tileCount) * m_framesPerTile) return 0;
    uint32_t id;
    memcpy(&id, m_tileTable + size_t(i) * 4, 4);
    return id;
}

// The last flag is not used. When SetMadeSize clamped the size, the pixels no longer match it, so
// a filled bitmap stands in for the image.
void CBackground::CreateFromPixels(const uint32_t* pixels, int width, int height, bool removeBack, bool smooth, bool preload, bool) {
    Release();
    m_transparent = removeBack;
    m_smooth = smooth;
    m_preload = preload;
    SetMadeSize(width, height);
    if (m_width != width || m_height != height) {
        AdoptBitmap(GR_Bitmap32_CreateFilled(m_width, m_height, 0x0000FF));  // opaque red
    } else {
        // Both conversions take the pixels as opaque unless background removal
        // makes the bottom-left colour transparent.
        AdoptBitmap(GR_Bitmap32_FromPixels(pixels, width, height, removeBack, smooth));
    }
}

// The background is replaced only when the decoder gives pixels and a positive size; otherwise it
// is left untouched. The decoded buffer is freed either way.
int CBackground::LoadFromJPEG(const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert) {
    int w = 0, h = 0;
    uint32_t* pixels = JPEG_Decode(data, length, &w, &h, 0);
    const bool ok = pixels && w > 0 && h > 0;
    if (ok) CreateFromPixels(pixels, w, h, removeBack, smooth, preload, convert);
    VN_Free(pixels);
    return ok ? 1 : 0;
}

int CBackground::LoadFromGIF(const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert) {
    int w = 0, h = 0;
    uint32_t* pixels = GIF_Decode(data, length, &w, &h, 0);
    const bool ok = pixels && w > 0 && h > 0;
    if (ok) CreateFromPixels(pixels, w, h, removeBack, smooth, preload, convert);
    VN_Free(pixels);
    return ok ? 1 : 0;
}

int CBackground::LoadFromPNG(const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert) {
    // A PNG that does not decode is a failure like any other: the background
    // keeps its image instead of being rebuilt from no pixels.
    int w = 0, h = 0;
    uint32_t* pixels = LoadPNGToBitmap32(data, length, &w, &h, 0);
    const bool ok = pixels && w > 0 && h > 0;
    if (ok) CreateFromPixels(pixels, w, h, removeBack, smooth, preload, convert);
    // PNG pixels go back through the loader's own free function rather than VN_Free.
    FreeLoadedPNG(pixels);
    return ok ? 1 : 0;
}

// Data of no known kind fails like a bad decode, with the same console message; a null name prints
// as empty.
int CBackground::LoadFromData(const char* name, const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert) {
    int loaded = 0;
    switch (KindOf(data, length)) {
    case ImageKind::JPEG: loaded = LoadFromJPEG(data, length, removeBack, smooth, preload, convert); break;
    case ImageKind::GIF: loaded = LoadFromGIF(data, length, removeBack, smooth, preload, convert); break;
    case ImageKind::PNG: loaded = LoadFromPNG(data, length, removeBack, smooth, preload, convert); break;
    case ImageKind::None: break;
    }
    if (!loaded) g_pDebugConsole->Output("Failed to decode background data in %s\n", name ? name : "");
    return loaded;
}

// A file that cannot be read returns 0 without a message; a read buffer is freed after decoding.
int CBackground::LoadFromFile(const char* path, bool removeBack, bool smooth, bool preload, bool convert) {
    size_t size = 0;
    uint8_t* data = LoadSave_ReadFile(path, &size);
    if (!data) return 0;
    const int loaded = LoadFromData(path, data, size, removeBack, smooth, preload, convert);
    VN_Free(data);
    return loaded;
}

// Each side is clamped on its own: with a maximum of 4096, 5000 x 100 becomes 4096 x 100, after
// the message.
void CBackground::SetMadeSize(int width, int height) {
    const int maximum = TexturesM_GetMaxTextureSize();
    if (width > maximum || height > maximum) {
        g_pDebugConsole->Output("Error creating background: image width or height exceeds maximum texture size of %d\n", maximum);
        width = width > maximum ? maximum : width;
        height = height > maximum ? maximum : height;
    }
    m_width = width;
    m_height = height;
}

// Takes ownership of the bitmap, which Release or the destructor deletes. The texture comes first
// because MakePageEntry records its id in the page entry.
void CBackground::AdoptBitmap(CBitmap32* bitmap) {
    m_bitmap = bitmap;
    m_texture = GR_Texture_CreateFromBitmap(m_bitmap);
    if (m_preload) GR_Texture_Prefetch(m_texture);
    MakePageEntry();
}

void CBackground::CreateColour(int width, int height, uint32_t colour, bool preload) {
    Release();
    m_preload = preload;
    SetMadeSize(width, height);
    AdoptBitmap(GR_Bitmap32_CreateFilled(m_width, m_height, colour));
}

void CBackground::CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind, bool preload) {
    Release();
    m_preload = preload;
    SetMadeSize(width, height);
    AdoptBitmap(GR_Bitmap32_CreateGradient(m_width, m_height, colour1, colour2, kind));
}

// Both need CPU bitmaps, which an archive background only has after DetachFromPage. The texture is
// rebuilt from the changed bitmap and the page entry remade so it names the new texture.
void CBackground::SetAlphaFrom(const CBackground* other) {
    if (!other || !m_bitmap || !other->m_bitmap) {
        g_pDebugConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    GR_Bitmap32_AlphaFromBitmap(m_bitmap, other->m_bitmap);
    RecreateTexture();
    MakePageEntry();
}

// Null or self is ignored. An archive page entry is shared, since the archive keeps owning it; a
// made entry is not, so this copy builds its own. Tile data is not copied.
void CBackground::Assign(const CBackground* source) {
    if (!source || source == this) return;
    Release();
    m_width = source->m_width;
    m_height = source->m_height;
    m_transparent = source->m_transparent;
    m_smooth = source->m_smooth;
    m_preload = source->m_preload;
    if (source->m_pageEntry && !source->m_ownPageEntry) m_pageEntry = source->m_pageEntry;
    if (source->m_bitmap) m_bitmap = GR_Bitmap32_Copy(source->m_bitmap);
    m_texture = GR_Texture_CreateFromBitmap(m_bitmap);
    if (m_preload && m_texture >= 0) GR_Texture_Prefetch(m_texture);
    if (!source->m_pageEntry || source->m_ownPageEntry) MakePageEntry();
}

// Turns an archive background into one that owns its pixels. The factor compares the record's crop
// width with its stored width: cropW 256 and w 128 give 2, so a bitmap of ow/2 x oh/2 takes the
// pixels at xo/2, yo/2, skipping any outside it.
int CBackground::DetachFromPage() {
    if (m_bitmap) return 0;
    const STexturePageEntry* e = TPE_Get(m_pageEntry);
    if (!e || e->w <= 0 || e->h <= 0) return 0;
    const int factor = int(float(e->cropW) / float(e->w));
    if (factor <= 0) return 0;  // a page entry drawn smaller than its pixels
    uint32_t* pixels = GR_Texture_ReadPixels(e->tp, e->x, e->y, e->w, e->h);
    if (!pixels) return 0;
    CBitmap32* b = GR_Bitmap32_Create(e->ow / factor, e->oh / factor);
    const int x0 = e->xo / factor, y0 = e->yo / factor;
    for (int row = 0; row < e->h; ++row) {
        const int y = y0 + row;
        if (y < 0 || y >= b->height) continue;
        for (int col = 0; col < e->w; ++col) {
            const int x = x0 + col;
            if (x >= 0 && x < b->width) b->pixels[size_t(y) * b->width + x] = pixels[size_t(row) * e->w + col];
        }
    }
    VN_Free(pixels);
    m_bitmap = b;
    // The archive reference must go, or MakePageEntry would keep it and build nothing.
    if (!m_ownPageEntry) m_pageEntry = TPE{};
    RecreateTexture();
    MakePageEntry();
    // Scaling the crop size by the factor keeps the new entry drawing at the record's size: 128 x
    // 2 gives 256.
    if (STexturePageEntry* own = TPE_Get(m_pageEntry)) {
        own->cropW = int16_t(own->cropW * factor);
        own->cropH = int16_t(own->cropH * factor);
    }
    return 1;
}

// The page entry is not touched here, so callers follow with MakePageEntry to record the new
// texture id.
void CBackground::RecreateTexture() {
    FreeTexture();
    m_texture = GR_Texture_CreateFromBitmap(m_bitmap);
    if (m_preload && m_texture >= 0) GR_Texture_Prefetch(m_texture);
}

// An archive entry is kept as it is. An own entry is freed and rebuilt from the bitmap size and
// the current texture id; with no bitmap none is made, and drawing falls back to the texture.
void CBackground::MakePageEntry() {
    if (m_pageEntry && !m_ownPageEntry) return;
    if (m_ownPageEntry) TPE_Free(m_pageEntry);
    m_pageEntry = TPE{};
    m_ownPageEntry = false;
    if (!m_bitmap) return;
    const int16_t w = int16_t(m_bitmap->width), h = int16_t(m_bitmap->height);
    m_pageEntry = TPE_CreateOwn(STexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(m_texture)});
    m_ownPageEntry = true;
}

void CBackground::FreeTexture() {
    if (m_texture >= 0) GR_Texture_Free(m_texture);
    m_texture = -1;
}

TextureRef CBackground::GetTexture() const {
    TextureRef ref;
    if (m_pageEntry) ref.entry = m_pageEntry;
    else ref.texture = m_texture;
    return ref;
}

int CBackground::Draw(float x, float y) const {
    return m_pageEntry ? GR_TPE_DrawSimple(m_pageEntry, x, y) : GR_Texture_DrawSimple(m_texture, x, y);
}

// Angles come in degrees and reach the draw call in radians.
int CBackground::DrawExt(uint32_t colour, float x, float y, float xs, float ys, float angle, float alpha) const {
    const float a = angle * kDegToRad;
    return m_pageEntry ? GR_TPE_Draw(m_pageEntry, colour, 0, 0, x, y, xs, ys, a, alpha) : GR_Texture_Draw(m_texture, colour, 0, 0, x, y, xs, ys, a, alpha);
}

// Scales from the image size: a 64-wide image stretched to 128 draws at xs 2. A size that is not
// positive, NaN included, or an empty image draws nothing and returns 0.
int CBackground::DrawStretched(uint32_t colour, float x, float y, float width, float height, float alpha) const {
    if (!(width > 0) || !(height > 0) || m_width < 1 || m_height < 1) return 0;
    const float xs = width / float(m_width), ys = height / float(m_height);
    return m_pageEntry ? GR_TPE_Draw(m_pageEntry, colour, 0, 0, x, y, xs, ys, 0, alpha) : GR_Texture_Draw(m_texture, colour, 0, 0, x, y, xs, ys, 0, alpha);
}

int CBackground::DrawPart(uint32_t colour, float left, float top, float w, float h, float x, float y, float xs, float ys, float alpha) const {
    return m_pageEntry ? GR_TPE_DrawPart(m_pageEntry, colour, left, top, w, h, x, y, xs, ys, 0, alpha)
                       : GR_Texture_DrawPart(m_texture, colour, left, top, w, h, x, y, xs, ys, 0, alpha);
}

int CBackground::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x, float y, float xs,
                             float ys, float angle, float alpha) const {
    const float a = angle * kDegToRad;
    return m_pageEntry ? GR_TPE_DrawGeneral(m_pageEntry, c1, c2, c3, c4, left, top, w, h, x, y, xs, ys, a, alpha)
                       : GR_Texture_DrawGeneral(m_texture, c1, c2, c3, c4, left, top, w, h, x, y, xs, ys, a, alpha);
}

int CBackground::DrawTiled(bool htiled, bool vtiled, uint32_t colour, float x, float y, float xs, float ys, float al, float at, float aw, float ah,
                           float alpha) const {
    return m_pageEntry ? GR_TPE_DrawTiled(m_pageEntry, htiled, vtiled, colour, 0, 0, x, y, xs, ys, al, at, aw, ah, alpha)
                       : GR_Texture_DrawTiled(m_texture, htiled, vtiled, colour, 0, 0, x, y, xs, ys, al, at, aw, ah, alpha);
}
