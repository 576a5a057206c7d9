// CFont: turns a line of characters into glyph quads. Texture fonts come from
// the archive (glyph records used in place); FreeType fonts are rasterised on
// demand into a glyph cache texture; sprite fonts draw one sprite frame per
// character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Graphics/Graphics_TPE.h"

class Base_Reader;
struct FT_FaceRec_;

// One glyph, 16 bytes followed by its kerning pairs; the same layout in the
// archive and in memory.
struct SFontGlyph {
    uint16_t character;
    int16_t x, y;  // FreeType fonts: cell in the glyph cache, -1 while not cached
    int16_t width;  // sprite fonts: the frame index
    int16_t height;
    int16_t shift;  // advance to the next character
    int16_t offset;
    int16_t kerningCount;  // pairs {i16 other, i16 amount} follow
};
static_assert(sizeof(SFontGlyph) == 16, "archive record layout");

// The built-in default font of second-generation archives: glyph records with
// their kerning pairs and the PNG image the glyphs lie on.
struct SDefaultFontGlyph {
    SFontGlyph glyph;
    const int16_t* pairs;  // glyph.kerningCount x {other character, amount}
};
struct SDefaultFontRecord {
    const char* resourceName;  // "builtin"
    const char* fontName;
    int size;
    int bold, italic;
    uint32_t range;  // bits 0-15 first character, 16-23 charset, 24-31 antialias + 1
    int last;
    float xScale, yScale;
    int glyphCount;
    const SDefaultFontGlyph* glyphs;
    int kerningPairCount;
    int pngSize;
    const uint8_t* png;
};

struct SGlyphCacheSlot {
    int lessRecent = -1, moreRecent = -1;  // slot indices
    SFontGlyph* glyph = nullptr;
    int x = 0, y = 0;
    int lastFrame = -1;  // frame in which a glyph was last looked up through it
};

struct SGlyphCache {
    int mostRecent = -1, leastRecent = -1;
    int texture = -1;
    FT_FaceRec_* face = nullptr;  // owned by the font
    int cellWidth = 0, cellHeight = 0;
    int width = 0, height = 0;
    int spacingX = 2, spacingY = 2;
    int ascender = 0;  // 26.6
    std::vector<SGlyphCacheSlot> slots;

    void Init(int width, int height, FT_FaceRec_* face, int maxSlots);
    // Renders the glyph into the least recently used cell; answers the slot.
    int Insert(SFontGlyph* glyph, int frame, bool antialias);
};

// Text is a zero-terminated array of 32-bit characters.
int Text_Length32(const uint32_t* text);

// Font texture page size used to size glyph caches (font_texture_page_size).
extern int g_FontTexturePageSize;
// Whether FreeType fonts added from now on are antialiased (font_add_enable_aa).
extern bool g_FontAddAntialias;

class CFont {
public:
    CFont();
    virtual ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    void Clear();
    // One FONT entry at the reader's cursor (the name word already read).
    bool LoadFromChunk(Base_Reader& reader);
    // A FreeType font; a file that is missing or rejected leaves it without glyphs.
    void ConstructFreeType(const char* fileName, bool bold, bool italic, int first, int last, float size);
    // A sprite font over the characters of a UTF-8 map.
    void ConstructFromSprite(int sprite, const char* map, bool proportional, int separation);
    // The legacy default font: one 4-byte row {x, y, width, height} per character
    // first .. last, on a 256 x 128 image held by the texture (not owned).
    void ConstructDefault(const uint8_t* table, int first, int last, int texture);
    // The default font of second-generation archives; the font owns the texture
    // it makes from the record's PNG.
    void ConstructDefaultFromPNG(const SDefaultFontRecord& record);
    void FreeTexture();

    // The glyph of the character, else of 0x25AF, else null. FreeType glyphs are
    // rendered into the cache on lookup.
    SFontGlyph* GetGlyph(uint32_t character);
    // As GetGlyph without touching the cache (measuring).
    const SFontGlyph* FindGlyph(uint32_t character) const;
    int GetGlyphShift(uint32_t character) const;
    int TextWidth(const uint32_t* text) const;
    int TextHeight() const { return int(m_lineHeight * m_yScale); }
    TextureRef GetTexture() const;

    // One line of text at (x, y): the pen starts at x, y is the top of the line.
    // Colours are 0xBBGGRR, alpha 0 to 1, angles in degrees (counter-clockwise on
    // screen). The gradient variants take the colours of the line's top-left,
    // top-right, bottom-right and bottom-left corners and put each glyph where
    // their single-colour twins put it; at scale 1 and angle 0 all four agree.
    // Glyph quads go into the vertex batch; a batch without room ends the line.
    void Draw_String(const uint32_t* text, uint32_t colour, float x, float y, float alpha);
    // The given scales replace the font's own.
    void Draw_String_Transformed(const uint32_t* text, uint32_t colour, float x, float y, float xscale, float yscale, float angle, float alpha);
    void Draw_String_Color(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y, float alpha);
    void Draw_String_Color_Transformed(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y, float xscale,
                                       float yscale, float angle, float alpha);

    const char* GetName() const { return m_name ? m_name : ""; }
    float GetSize() const { return m_size; }
    bool GetBold() const { return m_bold; }
    bool GetItalic() const { return m_italic; }
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    int GlyphCount() const { return int(m_glyphs.size()); }
    const SGlyphCache& GlyphCache() const { return m_cache; }

    char* m_name = nullptr;  // owned
    float m_size = 12.0f;
    int m_yOffset = 0;
    bool m_bold = false, m_italic = false;
    int m_charset = 0;
    int m_antialias = 0;
    int m_first = 32, m_last = 128;
    int m_sprite = -1;
    int m_textureWidth = 0, m_textureHeight = 0;
    int m_lineHeight = 0;
    int m_texture = -1;
    TPE m_pageEntry;
    float m_xScale = 1.0f, m_yScale = 1.0f;
    float m_texelInset = 0.0f;

private:
    int FindIndex(uint32_t character) const;
    bool LoadFreeTypeFace();

    std::vector<SFontGlyph*> m_glyphs;       // sorted by character
    std::vector<SFontGlyph> m_ownGlyphs;     // FreeType, sprite and legacy default fonts
    std::vector<uint32_t> m_glyphBlock;      // default font from a PNG: records, each followed by its pairs
    std::vector<uint8_t> m_imageData;        // default font from a PNG: the image, kept for its texture
    std::vector<uint8_t> m_fontFile;         // FreeType fonts: kept for the face's life
    struct FaceDeleter {
        void operator()(FT_FaceRec_* face) const;
    };
    std::unique_ptr<FT_FaceRec_, FaceDeleter> m_face;
    SGlyphCache m_cache;
    std::vector<int> m_cachedSlots;  // per glyph: cache slot last given, -1 for none
};
