/*
 * Builds CFont objects from four sources and answers glyph lookups for drawing and measuring.
 * Archive fonts point into the archive's data. FreeType fonts are rasterised on lookup into an
 * SGlyphCache texture. Sprite fonts and built-in default fonts own their glyph records in
 * m_ownGlyphs or m_glyphBlock. Every constructor calls Clear first, then leaves m_glyphs holding
 * pointers sorted by character, which FindIndex binary-searches. GetGlyph falls back to one
 * replacement character. For FreeType fonts, GetGlyph renders uncached glyphs into the least
 * recently inserted cache cell and stamps the frame, so Insert can flush queued quads before
 * overwriting a cell.
 */
#include "Font/Font_Class.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "Base/Base_Reader.h"
#include "IO/iPad/LoadSave.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

// Starting side of the square glyph-cache texture. LoadFreeTypeFace halves it until the page is no
// more than about four times the area the needed cells take.
int g_FontTexturePageSize = 1024;
// Read only when ConstructFreeType runs: true gives m_antialias 3, false gives 0. Insert renders
// in mono when it is 0.
bool g_FontAddAntialias = true;

namespace {
// FindGlyph and GetGlyph look this up once when a character is missing, and never retry it for
// itself.
constexpr uint32_t kFallbackCharacter = 0x25AF;
constexpr uint32_t kCellClear = 0x00FFFFFFu;  // white, alpha 0

// 26.6 fixed point rounded up to whole pixels.
inline int Ceil26(long v) { return int((v + 63) >> 6); }

// The copy comes from VN_Alloc and is released by VN_Free in Clear. Callers here never pass null.
char* CopyText(const char* text) {
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// Decodes UTF-8 into code points; malformed bytes are taken one by one.
std::vector<uint32_t> DecodeUtf8(const char* text) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
    while (*p) {
        uint32_t c = *p;
        // The lead byte sets how many continuation bytes to take, and the mask keeps its payload
        // bits. Example: "é" is C3 A9; 0xC3 gives extra 1 and 0xC3 & 0x1F = 3, then (3 << 6) |
        // 0x29 = 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3Fu >> extra;
        ++p;
        // Stops at the first byte that is not 10xxxxxx, including the terminator, so a cut-short
        // sequence yields a partial value. A stray continuation byte is pushed as its own value.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3F);
        out.push_back(c);
    }
    return out;
}
}  // namespace

// A null pointer counts as empty text.
int Text_Length32(const uint32_t* text) {
    int n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

// Runs when m_face is reset or destroyed.
void CFont::FaceDeleter::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

CFont::CFont() { Clear(); }

CFont::~CFont() { Clear(); }

void CFont::Clear() {
    VN_Free(m_name);
    m_name = nullptr;
    // The cache is dropped before the face it points at is released. Its texture is freed by
    // FreeTexture, because m_texture aliases it for FreeType fonts.
    m_cache = SGlyphCache{};
    m_face.reset();
    m_fontFile.clear();
    m_glyphs.clear();
    m_ownGlyphs.clear();
    m_glyphBlock.clear();
    m_imageData.clear();
    m_cachedSlots.clear();
    FreeTexture();
    // Archive page entries are not owned and are left alone. Only entries made by TPE_CreateOwn
    // are freed.
    if (m_pageEntry && TPE_IsOwn(m_pageEntry)) TPE_Free(m_pageEntry);
    m_pageEntry = TPE{};
    m_size = 12.0f;
    m_yOffset = 0;
    m_bold = m_italic = false;
    m_first = 32;
    m_last = 128;
    m_sprite = -1;
    m_xScale = m_yScale = 1.0f;
    m_texelInset = 0;
    m_lineHeight = 0;
    m_textureWidth = m_textureHeight = 0;
}

void CFont::FreeTexture() {
    if (m_texture >= 0) GR_Texture_Free(m_texture);
    m_texture = -1;
}

bool CFont::LoadFromChunk(Base_Reader& r) {
    Clear();
    // Header words in archive order: typeface string reference, size word, bold, italic, packed
    // range, last, texture page reference, then the x and y scales.
    const char* typeface = r.String(r.U32());
    const uint32_t sizeWord = r.U32();
    const uint32_t bold = r.U32(), italic = r.U32(), range = r.U32(), last = r.U32();
    STexturePageEntry* record = r.TexturePage(r.U32());
    const float xs = r.F32(), ys = r.F32();
    const int version = r.Archive().formatVersion;
    const int yOffset = version > 16 ? r.I32() : 0;
    uint32_t count = 0;
    r.ListCount(count);
    // One failure check covers every header read above.
    if (r.Failed()) return false;
    m_glyphs.reserve(count);
    const uint64_t table = r.Tell();
    for (uint32_t i = 0; i < count; ++i) {
        // Each pass seeks back to its own 4-byte slot in the offset table, so wherever checking
        // the previous record left the cursor does not matter.
        r.Seek(table + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        // Records are used in place, so the archive data must outlive the font. Each record must
        // fit, be aligned for SFontGlyph, and have its kerning pairs (4 bytes each) inside the
        // chunk.
        if (!r.Entry(ref, sizeof(SFontGlyph))) return false;
        if (ref % alignof(SFontGlyph)) return r.Fail("glyph %u is not aligned", i);
        auto* g = reinterpret_cast<SFontGlyph*>(r.Archive().data + ref);
        if (g->kerningCount < 0 || !r.InChunk(uint64_t(ref) + sizeof(SFontGlyph), uint64_t(g->kerningCount) * 4))
            return r.Fail("glyph %u has %d kerning pairs past the chunk end", i, g->kerningCount);
        m_glyphs.push_back(g);
    }
    // Lookups are binary searches: keep the table ordered whatever the archive says.
    std::stable_sort(m_glyphs.begin(), m_glyphs.end(), [](const SFontGlyph* a, const SFontGlyph* b) { return a->character < b->character; });
    m_pageEntry = TPE_FromArchive(record);
    m_textureWidth = record ? record->w : 0;
    m_textureHeight = record ? record->h : 0;
    if (version > 16) {
        // From version 17 on, a word with the sign bit set carries a float's bits with the sign
        // cleared. Example: 0xC1480000 masks to 0x41480000, which is 12.5f.
        if (int32_t(sizeWord) >= 0) {
            m_size = float(int32_t(sizeWord));
        } else {
            const uint32_t bits = sizeWord & 0x7FFFFFFFu;
            memcpy(&m_size, &bits, 4);
        }
    } else {
        m_size = float(int32_t(sizeWord));
    }
    m_yOffset = yOffset;
    m_bold = bold != 0;
    m_italic = italic != 0;
    // Range packs the first character in bits 0-15, the charset in 16-23 and antialias + 1 in
    // 24-31. A zero charset or antialias byte leaves the current value. Example: 0x04010020 gives
    // first 32, charset 1, antialias 3.
    m_first = int(range & 0xFFFF);
    if ((range >> 16) & 0xFF) m_charset = int((range >> 16) & 0xFF);
    if (range >> 24) m_antialias = int(range >> 24) - 1;
    m_last = int(last);
    m_xScale = xs;
    m_yScale = ys;
    m_name = CopyText(typeface ? typeface : "");
    // Line height is the tallest glyph's height.
    for (const SFontGlyph* g : m_glyphs) m_lineHeight = std::max(m_lineHeight, int(g->height));
    return true;
}

int CFont::FindIndex(uint32_t c) const {
    // An empty table gives high -1 and an immediate miss. Writing middle as low + half the gap
    // keeps the sum from overflowing.
    int low = 0, high = int(m_glyphs.size()) - 1;
    while (high >= low) {
        const int middle = low + (high - low) / 2;
        const uint32_t here = m_glyphs[size_t(middle)]->character;
        if (here == c) return middle;
        if (here > c) high = middle - 1;
        else low = middle + 1;
    }
    return -1;
}

const SFontGlyph* CFont::FindGlyph(uint32_t c) const {
    int i = FindIndex(c);
    if (i < 0 && c != kFallbackCharacter) i = FindIndex(kFallbackCharacter);
    return i < 0 ? nullptr : m_glyphs[size_t(i)];
}

SFontGlyph* CFont::GetGlyph(uint32_t c) {
    int i = FindIndex(c);
    if (i < 0 && c != kFallbackCharacter) i = FindIndex(kFallbackCharacter);
    if (i < 0) return nullptr;
    SFontGlyph* g = m_glyphs[size_t(i)];
    // Only LoadFreeTypeFace fills m_cachedSlots, so other fonts skip the cache.
    if (!m_cachedSlots.empty()) {
        // x and y at -1 mark a glyph with no cell, either never inserted or evicted by Insert.
        // Only then is a cell taken, so a cached glyph's slot entry is current.
        if (g->x == -1 && g->y == -1) m_cachedSlots[size_t(i)] = m_cache.Insert(g, GR_FrameCount, m_antialias != 0);
        const int slot = m_cachedSlots[size_t(i)];
        // The stamp tells Insert that quads for this cell may already be queued this frame.
        if (slot >= 0) m_cache.slots[size_t(slot)].lastFrame = GR_FrameCount;
    }
    return g;
}

int CFont::GetGlyphShift(uint32_t c) const {
    const SFontGlyph* g = FindGlyph(c);
    return g ? g->shift : 0;
}

int CFont::TextWidth(const uint32_t* text) const {
    int width = 0;
    if (!text) return 0;
    for (; *text; ++text) {
        const SFontGlyph* g = FindGlyph(*text);
        // Truncated after every character, as the pen advances.
        width = int(float(width) + m_xScale * float(g ? g->shift : 0));
    }
    return width;
}

TextureRef CFont::GetTexture() const {
    TextureRef ref;
    // A page entry wins over the font's own texture.
    if (m_pageEntry) ref.entry = m_pageEntry;
    else ref.texture = m_texture;
    return ref;
}

void CFont::ConstructFreeType(const char* fileName, bool bold, bool italic, int first, int last, float size) {
    Clear();
    m_name = CopyText(fileName ? fileName : "");
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    // First and last only size the glyph cache. The face's whole BMP mapping is still loaded.
    m_first = std::max(first, 0);
    m_last = std::min(last, 255);
    m_charset = 0;
    m_antialias = g_FontAddAntialias ? 3 : 0;
    LoadFreeTypeFace();
}

bool CFont::LoadFreeTypeFace() {
    size_t size = 0;
    uint8_t* data = nullptr;
    // The save area is tried before the bundle.
    if (LoadSave_SaveFileExists(m_name)) data = LoadSave_ReadSaveFile(m_name, &size);
    else if (LoadSave_BundleFileExists(m_name, 0)) data = LoadSave_ReadBundleFile(m_name, &size);
    if (!data) {
        g_pDebugConsole->Output("FreeType :: unable to find font file %s\n", m_name);
        return false;
    }
    // FT_New_Memory_Face reads from the buffer for the face's life, so the bytes are copied into
    // m_fontFile before the loaded block is freed.
    m_fontFile.assign(data, data + size);
    VN_Free(data);
    FT_Library library = Font_FreeTypeLibrary();
    if (!library) return false;
    FT_Face face = nullptr;
    FT_Error e = FT_New_Memory_Face(library, m_fontFile.data(), FT_Long(m_fontFile.size()), 0, &face);
    if (e) {
        g_pDebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", e, e, m_name);
        return false;
    }
    m_face.reset(face);
    // Size in 26.6 at 96 dpi. Example: 12 becomes 768 units, a 16-pixel em.
    e = FT_Set_Char_Size(face, 0, FT_F26Dot6(m_size * 64.0), 96, 96);
    if (e) {
        g_pDebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e, e);
        m_face.reset();
        return false;
    }
    e = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (e) {
        g_pDebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", e, e);
        m_face.reset();
        return false;
    }
    std::vector<std::pair<uint32_t, FT_UInt>> codes;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
        if (c < 0x10000) codes.emplace_back(uint32_t(c), index);
    const long ascender = face->size->metrics.ascender;
    m_ownGlyphs.assign(codes.size() + 1, SFontGlyph{});
    // Glyph 0 is a space made by hand, so every font has one.
    SFontGlyph& space = m_ownGlyphs[0];
    // x and y of 0 keep the hand-made space out of the cache, since GetGlyph inserts only glyphs
    // at -1, -1.
    space = SFontGlyph{32, 0, 0, 0, 0, 0, 0, 0};
    if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), FT_LOAD_DEFAULT)) space.shift = int16_t(Ceil26(face->glyph->metrics.horiAdvance));
    for (size_t i = 0; i < codes.size(); ++i) {
        SFontGlyph& g = m_ownGlyphs[i + 1];
        // A glyph whose load fails keeps zero metrics but still gets a cell on first lookup.
        g = SFontGlyph{uint16_t(codes[i].first), -1, -1, 0, 0, 0, 0, 0};
        if (FT_Load_Glyph(face, codes[i].second, FT_LOAD_DEFAULT)) continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        g.width = int16_t(Ceil26(m.width));
        // Height runs from the line top (ascender) down to the glyph's bottom, rounded up.
        // Example: ascender 960, bearing 640 and height 640 give (960 + 63) >> 6 = 15.
        g.height = int16_t((ascender + 63 + m.height - m.horiBearingY) >> 6);
        g.shift = int16_t(Ceil26(m.horiAdvance));
        g.offset = int16_t(Ceil26(m.horiBearingX));
        if (g.character == 33)
            g_pDebugConsole->Output("Font character (%04x) glyph=%d width=%d, shift=%d, offset=%d\n", 33, int(codes[i].second), g.width, g.shift,
                                    g.offset);
    }
    // Pointers are taken only after sorting moves the records. m_ownGlyphs must not be resized
    // afterwards.
    std::stable_sort(m_ownGlyphs.begin(), m_ownGlyphs.end(), [](const SFontGlyph& a, const SFontGlyph& b) { return a.character < b.character; });
    m_glyphs.clear();
    for (SFontGlyph& g : m_ownGlyphs) m_glyphs.push_back(&g);
    m_lineHeight = Ceil26(face->size->metrics.height);

    const int glyphCount = int(m_glyphs.size());
    // Cell area with 4 pixels of slack each way. Example: a 20-pixel advance and a 24-pixel line
    // give 24 x 28 = 672.
    const long cellArea = long(Ceil26(face->size->metrics.max_advance) + 4) * long(m_lineHeight + 4);
    int n = m_last - m_first >= 1 ? m_last - m_first : glyphCount;
    n = std::min(n + 1, glyphCount);
    int side = g_FontTexturePageSize;
    while (side > 1 && cellArea > 0 && long(side) * side / cellArea > 4L * n) side /= 2;
    m_cache.Init(side, side, face, n);
    m_cachedSlots.assign(size_t(glyphCount), -1);
    // Aliasing the cache texture lets FreeTexture free it and lets GetTexture return it, since
    // FreeType fonts have no page entry.
    m_texture = m_cache.texture;
    m_texelInset = 0;
    return true;
}

void SGlyphCache::Init(int w, int h, FT_FaceRec_* f, int maxSlots) {
    face = f;
    spacingX = spacingY = 2;
    width = w;
    height = h;
    cellWidth = Ceil26(f->size->metrics.max_advance);
    cellHeight = Ceil26(f->size->metrics.height);
    ascender = int(f->size->metrics.ascender);
    // Cells start at (2, 2) with 2-pixel gaps, capped to maxSlots and never fewer than 1. Example:
    // 256 x 256 with 20 x 24 cells gives (252 / 22) x (252 / 26) = 11 x 9 = 99.
    int count = ((w - 4) / (cellWidth + 2)) * ((h - 4) / (cellHeight + 2));
    count = std::max(1, std::min(count, maxSlots));
    texture = GR_Texture_CreateEmpty(w, h);
    if (CTexture* t = GR_Texture_GetGLObject(texture)) {
        // Starts fully transparent white, so unused cells draw nothing.
        const std::vector<uint32_t> clear(size_t(w) * size_t(h), kCellClear);
        t->SetPixels(0, w, h, clear.data());
    }
    slots.assign(size_t(count), SGlyphCacheSlot{});
    int x = 2, y = 2;
    for (int i = 0; i < count; ++i) {
        SGlyphCacheSlot& s = slots[size_t(i)];
        s.x = x;
        s.y = y;
        // Slot 0 starts most recent and the last slot least recent, so the first inserts take
        // slots from the end.
        s.lessRecent = i + 1 < count ? i + 1 : -1;
        s.moreRecent = i - 1;
        x += cellWidth + 2;
        // Wraps when another full cell would not fit before the right edge.
        if (x > w - cellWidth) {
            x = 2;
            y += cellHeight + 2;
        }
    }
    mostRecent = 0;
    leastRecent = count - 1;
}

int SGlyphCache::Insert(SFontGlyph* glyph, int frame, bool antialias) {
    const int index = leastRecent;
    SGlyphCacheSlot& s = slots[size_t(index)];
    // With one slot, or when the slot is already in front, no relinking is needed.
    if (index != mostRecent) {
        // Unlink from the least recent end and put in front.
        leastRecent = s.moreRecent;
        slots[size_t(leastRecent)].lessRecent = -1;
        s.moreRecent = -1;
        s.lessRecent = mostRecent;
        slots[size_t(mostRecent)].moreRecent = index;
        mostRecent = index;
    }
    if (s.glyph) {
        // Quads already queued with the old glyph must draw before its pixels go.
        if (s.lastFrame == frame) GR_Batch_Flush();
        // The evicted glyph is marked uncached, so its next lookup inserts it again.
        s.glyph->x = s.glyph->y = -1;
    }
    s.glyph = glyph;
    glyph->x = int16_t(s.x);
    glyph->y = int16_t(s.y);
    CTexture* t = GR_Texture_GetGLObject(texture);
    // Without CPU pixels, only the cell position is assigned.
    if (!t || !t->pixels) return index;
    // Everything written stays inside the cell and the texture's pixel buffer
    // (whose rows are the GL storage's width).
    const int pitch = t->width;
    const int cellRight = std::min({s.x + cellWidth, width, t->width}), cellBottom = std::min({s.y + cellHeight, height, t->height});
    for (int y = s.y; y < cellBottom; ++y)
        for (int x = s.x; x < cellRight; ++x) t->pixels[size_t(y) * pitch + x] = kCellClear;
    if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->character), FT_LOAD_DEFAULT) &&
        !FT_Render_Glyph(face->glyph, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO)) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        // Rows start at the ascender minus the glyph's bearing, rounded up, matching how
        // LoadFreeTypeFace measured the glyph's height from the line top.
        const int top = std::max(0, int((ascender + 63 - face->glyph->metrics.horiBearingY) >> 6));
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int y = s.y + top + int(row);
            if (y >= cellBottom) break;
            const uint8_t* src = bm.buffer + long(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int x = s.x + int(col);
                if (x >= cellRight) break;
                // Mono bitmaps pack 8 pixels per byte, high bit first. Each bit becomes alpha 0 or
                // 255.
                const uint32_t alpha = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col / 8] >> (7 - col % 8)) & 1) * 255u : src[col];
                t->pixels[size_t(y) * pitch + x] = 0x00FFFFFFu | alpha << 24;
            }
        }
    }
    // The whole cell is uploaded even when rendering fails, so the cleared cell replaces the old
    // glyph on the GPU.
    CTexture::UpdateRegion(t, s.x, s.y, cellWidth, cellHeight);
    return index;
}

void CFont::ConstructFromSprite(int spriteIndex, const char* map, bool proportional, int separation) {
    Clear();
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite || sprite->m_frames.empty()) return;
    m_sprite = spriteIndex;
    std::vector<uint32_t> chars = DecodeUtf8(map);
    // Characters beyond the sprite's frame count are dropped.
    int count = chars.empty() ? 0 : std::min(int(chars.size()), sprite->m_numFrames);
    // A space is added when the map lacks one. It overwrites the first dropped character or is
    // appended.
    const bool addSpace = std::find(chars.begin(), chars.begin() + count, 32u) == chars.begin() + count;
    if (addSpace) {
        if (size_t(count) < chars.size()) chars[size_t(count)] = 32;
        else chars.push_back(32);
        ++count;
    }
    m_ownGlyphs.assign(size_t(count), SFontGlyph{});
    int widest = -999;
    for (int i = 0; i < count; ++i) {
        SFontGlyph& g = m_ownGlyphs[size_t(i)];
        // Width holds the frame index and height the sprite height, as Draw_String reads them.
        g = SFontGlyph{uint16_t(chars[size_t(i)]), 0, 0, int16_t(i), int16_t(sprite->m_height), 0, 0, 0};
        const bool hasFrame = i < sprite->m_numFrames && size_t(i) < sprite->m_frames.size();
        const STexturePageEntry* e = hasFrame ? TPE_Get(sprite->m_frames[size_t(i)]) : nullptr;
        if (proportional && e) {
            g.shift = int16_t(e->cropW + separation);
            g.offset = int16_t(-e->xo);
        } else {
            g.shift = int16_t(sprite->m_width + separation);
        }
        // The added space is left out of the maximum, then takes the widest mapped advance.
        if (!(addSpace && i == count - 1)) widest = std::max(widest, int(g.shift));
    }
    if (addSpace) m_ownGlyphs[size_t(count - 1)].shift = int16_t(widest);
    m_lineHeight = sprite->m_height;
    std::stable_sort(m_ownGlyphs.begin(), m_ownGlyphs.end(), [](const SFontGlyph& a, const SFontGlyph& b) { return a.character < b.character; });
    for (SFontGlyph& g : m_ownGlyphs) m_glyphs.push_back(&g);
    m_first = m_glyphs.empty() ? 0 : m_glyphs[0]->character;
    // Last is the smallest character plus the glyph count.
    m_last = m_first + count;
}

void CFont::ConstructDefault(const uint8_t* table, int first, int last, int texture) {
    Clear();
    m_name = CopyText("debug");
    m_size = 10.0f;
    m_charset = 0;
    m_antialias = 3;
    m_first = first;
    m_last = last;
    // Draw widens quads and texture rectangles by this half texel on every side.
    m_texelInset = 0.5f;
    // Characters are 16-bit in the glyph record.
    const int low = std::max(first, 0), high = std::min(last, 0xFFFF);
    const int count = table && high >= low ? high - low + 1 : 0;
    m_ownGlyphs.assign(size_t(count), SFontGlyph{});
    for (int i = 0; i < count; ++i) {
        // Rows are indexed from first, so clamping skips rows. Example: first -2 makes the first
        // record use row 2.
        const uint8_t* row = table + 4 * size_t(low - first + i);
        SFontGlyph& g = m_ownGlyphs[size_t(i)];
        // The shift is the width, so the font is measured by its image widths.
        g = SFontGlyph{uint16_t(low + i), int16_t(row[0]), int16_t(row[1]), int16_t(row[2]), int16_t(row[3]), int16_t(row[2]), 0, 0};
        m_lineHeight = std::max(m_lineHeight, int(g.height));
        m_glyphs.push_back(&g);
    }
    // An owned entry covering the whole 256 x 128 sheet at the texture's origin. Clear frees the
    // entry but not the texture.
    m_pageEntry = TPE_CreateOwn(STexturePageEntry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, int16_t(texture)});
}

void CFont::ConstructDefaultFromPNG(const SDefaultFontRecord& record) {
    Clear();
    if (record.png && record.pngSize > 0) {
        // The bytes are kept in m_imageData for as long as the texture made from them.
        m_imageData.assign(record.png, record.png + record.pngSize);
        m_texture = GR_Texture_CreateFromData(m_imageData.data(), m_imageData.size());
        // An image whose header does not read is no texture.
        const STextureEntry* t = GR_Texture_Get(m_texture);
        if (!t || t->width <= 0 || t->height <= 0) {
            GR_Texture_Free(m_texture);
            m_texture = -1;
        }
    }
    // Without a valid texture, no page entry is made and m_texture stays -1, so drawing finds no
    // target.
    if (const STextureEntry* t = GR_Texture_Get(m_texture); t && t->width > 0 && t->height > 0) {
        m_textureWidth = t->width;
        m_textureHeight = t->height;
        const int16_t w = int16_t(t->width), h = int16_t(t->height);
        m_pageEntry = TPE_CreateOwn(STexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, int16_t(m_texture)});
    }
    m_size = float(record.size);
    m_bold = record.bold != 0;
    m_italic = record.italic != 0;
    m_first = int(record.range & 0xFFFF);
    if ((record.range >> 16) & 0xFF) m_charset = int((record.range >> 16) & 0xFF);
    if (record.range >> 24) m_antialias = int(record.range >> 24) - 1;
    m_last = record.last;
    m_xScale = record.xScale;
    m_yScale = record.yScale;
    // One block: each record followed by its pairs, 4 bytes per pair.
    const int count = record.glyphs ? std::max(record.glyphCount, 0) : 0;
    size_t words = 0;
    for (int i = 0; i < count; ++i) {
        const SDefaultFontGlyph& src = record.glyphs[i];
        // Each record takes 4 words plus one word per pair, and a null pair pointer counts as
        // none. Example: two glyphs, one with 3 pairs, need 4 + 3 + 4 = 11 words.
        words += sizeof(SFontGlyph) / 4 + (src.pairs ? size_t(std::max<int16_t>(src.glyph.kerningCount, 0)) : 0);
    }
    m_glyphBlock.assign(words, 0);
    // uint32_t storage keeps every record at least as aligned as SFontGlyph needs.
    auto* at = reinterpret_cast<uint8_t*>(m_glyphBlock.data());
    for (int i = 0; i < count; ++i) {
        const SDefaultFontGlyph& src = record.glyphs[i];
        auto* g = reinterpret_cast<SFontGlyph*>(at);
        *g = src.glyph;
        // Negative counts become 0, matching the words counted above.
        g->kerningCount = src.pairs ? std::max<int16_t>(src.glyph.kerningCount, 0) : 0;
        if (g->kerningCount) memcpy(at + sizeof(SFontGlyph), src.pairs, size_t(g->kerningCount) * 4);
        at += sizeof(SFontGlyph) + size_t(g->kerningCount) * 4;
        m_lineHeight = std::max(m_lineHeight, int(g->height));
        m_glyphs.push_back(g);
    }
    // Only the pointers are sorted. The records stay in block order, each ahead of its pairs.
    std::stable_sort(m_glyphs.begin(), m_glyphs.end(), [](const SFontGlyph* a, const SFontGlyph* b) { return a->character < b->character; });
    m_name = CopyText(record.fontName ? record.fontName : "");
}
