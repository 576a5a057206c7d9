// Makes the pixels of the runner's two built-in fonts from a monospaced bold
// TrueType face and writes them as a C++ source file:
//
//  - the debug font sheet (built-in image 15, 256 x 128): the glyph rows of the
//    legacy default font (characters 32 to 136, {x, y, width, height}, line
//    height 15) and the debug overlay's metrics table (codes 0 to 127) share
//    it; the overlay's "0" and "A" have cells of their own sizes;
//  - the default font of newer archives: 96 glyph records (characters 32 to
//    127, every advance 9, the tallest 21 pixels from the line top) and the
//    PNG of the 256 x 128 sheet they lie on.
//
// Glyph pixels are white with the coverage as alpha. The output depends only
// on the face file and the FreeType and libpng in use: the same inputs give
// the same bytes, run after run.
//
// Usage: make_default_fonts FACE.ttf OUT.cpp [OUT.png]
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSheetW = 256, kSheetH = 128;

struct SSheet {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kSheetW) * kSheetH, 0x00FFFFFFu);
    void Put(int x, int y, uint8_t alpha) {
        if (x < 0 || y < 0 || x >= kSheetW || y >= kSheetH) return;
        uint32_t& p = pixels[size_t(y) * kSheetW + size_t(x)];
        const uint32_t a = p >> 24 > alpha ? p >> 24 : alpha;
        p = a << 24 | 0x00FFFFFFu;
    }
};

struct SBox {
    int x, y, w, h;
    bool Touches(const SBox& o) const {  // with a one-pixel border around each
        return x - 1 <= o.x + o.w && o.x - 1 <= x + w && y - 1 <= o.y + o.h && o.y - 1 <= y + h;
    }
};

FT_Face g_face;

bool Fail(const char* what) {
    fprintf(stderr, "make_default_fonts: %s\n", what);
    return false;
}

// Renders a character with its pen at cellX + penX and its baseline at
// cellY + baseline, clipped to the cell. False when the face has no glyph.
bool RenderInto(SSheet& sheet, uint32_t character, const SBox& cell, int penX, int baseline) {
    const FT_UInt index = FT_Get_Char_Index(g_face, character);
    if (!index) return false;
    if (FT_Load_Glyph(g_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) return false;
    const FT_Bitmap& b = g_face->glyph->bitmap;
    const int left = cell.x + penX + g_face->glyph->bitmap_left;
    const int top = cell.y + baseline - g_face->glyph->bitmap_top;
    for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned col = 0; col < b.width; ++col) {
            const int x = left + int(col), y = top + int(row);
            if (x < cell.x || y < cell.y || x >= cell.x + cell.w || y >= cell.y + cell.h) continue;
            sheet.Put(x, y, b.buffer[size_t(row) * size_t(b.pitch < 0 ? -b.pitch : b.pitch) + col]);
        }
    return true;
}

// Ink extent of a character at the current size: its advance in pixels, the
// left bearing, the width and the rows above and below the baseline.
struct SInk {
    int advance = 0, left = 0, width = 0, above = 0, below = 0;
    bool present = false;
};
SInk Measure(uint32_t character) {
    SInk ink;
    const FT_UInt index = FT_Get_Char_Index(g_face, character);
    if (!index || FT_Load_Glyph(g_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) return ink;
    const FT_GlyphSlot g = g_face->glyph;
    ink.present = true;
    ink.advance = int((g->advance.x + 32) >> 6);
    ink.left = g->bitmap_left;
    ink.width = int(g->bitmap.width);
    ink.above = g->bitmap_top;
    ink.below = int(g->bitmap.rows) - g->bitmap_top;
    return ink;
}

// A hollow box for characters the face does not cover.
void DrawBox(SSheet& sheet, const SBox& cell) {
    for (int y = cell.y + 2; y < cell.y + cell.h - 2; ++y)
        for (int x = cell.x + 1; x < cell.x + cell.w - 1; ++x) {
            const bool edge = x == cell.x + 1 || x == cell.x + cell.w - 2 || y == cell.y + 2 || y == cell.y + cell.h - 3;
            if (edge) sheet.Put(x, y, 255);
        }
}

// Places boxes left to right, top to bottom, two pixels apart (each keeps a
// clear pixel on every side), around boxes already taken.
struct SPacker {
    std::vector<SBox> taken;
    int x, y, rowHeight;
    int rowTop;
    bool Place(int w, int h, SBox& out) {
        for (;;) {
            if (x + w + 1 > kSheetW) {
                x = 2;
                y += rowHeight + 2;
            }
            if (y + h + 1 > kSheetH) return false;
            SBox b{x, y, w, h};
            bool clear = true;
            for (const SBox& t : taken)
                if (b.Touches(t)) {
                    x = t.x + t.w + 2;
                    clear = false;
                    break;
                }
            if (!clear) continue;
            taken.push_back(b);
            x += w + 2;
            out = b;
            return true;
        }
    }
};

// ---- the debug font sheet ------------------------------------------------------------
constexpr int kLegacyFirst = 32, kLegacyLast = 136;
constexpr int kLegacyCount = kLegacyLast - kLegacyFirst + 1;  // 105
constexpr int kLegacyPixels = 11;                             // face size in pixels
constexpr int kLegacyBaseline = 11;                           // rows above the baseline in a cell
constexpr int kLegacyShort = 13, kLegacyTall = 15;            // cell heights; descenders take the tall one

struct SDebugFont {
    SSheet sheet;
    uint8_t rows[kLegacyCount][4] = {};
    uint8_t overlay[128][4] = {};
};

bool MakeDebugFont(SDebugFont& f) {
    if (FT_Set_Pixel_Sizes(g_face, 0, kLegacyPixels)) return Fail("cannot size the face");
    SPacker pack{{}, 38, 2, kLegacyTall, 2};
    // The overlay's own cells for "0" and "A", and the first rows of the
    // legacy table, sit where callers expect them.
    const SBox zero{1, 48, 11, 15}, letterA{11, 65, 9, 14};
    pack.taken = {zero, letterA};
    const SBox fixed[4] = {{255, 2, 7, 13}, {7, 2, 7, 13}, {16, 2, 7, 13}, {24, 2, 12, 13}};
    for (int i = 1; i < 4; ++i) pack.taken.push_back(fixed[i]);
    for (int c = kLegacyFirst; c <= kLegacyLast; ++c) {
        const int i = c - kLegacyFirst;
        SBox cell;
        if (i < 4) {
            cell = fixed[i];
        } else {
            const SInk ink = Measure(uint32_t(c));
            const int height = ink.present && kLegacyBaseline + ink.below > kLegacyShort ? kLegacyTall : kLegacyShort;
            if (!pack.Place(7, height, cell)) return Fail("the legacy glyphs do not fit the sheet");
        }
        if (c != 32) {
            // Glyphs narrower than their cell are centred in it.
            const SInk ink = Measure(uint32_t(c));
            const int pen = ink.present ? (cell.w - ink.advance) / 2 : 0;
            if (c >= 127 || !RenderInto(f.sheet, uint32_t(c), cell, pen, kLegacyBaseline)) DrawBox(f.sheet, cell);
        }
        f.rows[i][0] = uint8_t(cell.x);
        f.rows[i][1] = uint8_t(cell.y);
        f.rows[i][2] = uint8_t(cell.w);
        f.rows[i][3] = uint8_t(cell.h);
    }
    // The overlay reads the legacy cells for codes 33 to 127; its space and its
    // "0" and "A" have their own sizes; control codes draw and advance nothing.
    for (int c = 33; c < 128; ++c) memcpy(f.overlay[c], f.rows[c - kLegacyFirst], 4);
    const uint8_t space[4] = {0, 32, 13, 13};
    memcpy(f.overlay[32], space, 4);
    const SBox own[2] = {zero, letterA};
    const uint32_t ownChars[2] = {'0', 'A'};
    for (int k = 0; k < 2; ++k) {
        const SInk ink = Measure(ownChars[k]);
        RenderInto(f.sheet, ownChars[k], own[k], (own[k].w - ink.advance) / 2, kLegacyBaseline);
        const uint8_t cell[4] = {uint8_t(own[k].x), uint8_t(own[k].y), uint8_t(own[k].w), uint8_t(own[k].h)};
        memcpy(f.overlay[ownChars[k]], cell, 4);
    }
    return true;
}

// ---- the default font of newer archives ------------------------------------------------
constexpr int kNewFirst = 32, kNewLast = 127, kNewCount = kNewLast - kNewFirst + 1;  // 96
constexpr int kNewPixels = 15;   // 11 points at 96 dots per inch
constexpr int kNewShift = 9;
constexpr int kNewTallest = 21;  // line pitch: rows from the line top to the lowest ink

struct SNewGlyph {
    int character, x, y, width, height, shift, offset;
};
struct SNewFont {
    SSheet sheet;
    SNewGlyph glyphs[kNewCount] = {};
    std::vector<uint8_t> png;
};

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

// libpng reports errors by longjmp: nothing here owns memory across it but the
// vector, which outlives the call.
bool EncodePNG(const SSheet& sheet, std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, kSheetW, kSheetH, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(kSheetW) * 4);
    for (int y = 0; y < kSheetH; ++y) {
        for (int x = 0; x < kSheetW; ++x) {
            const uint32_t p = sheet.pixels[size_t(y) * kSheetW + size_t(x)];
            row[size_t(x) * 4 + 0] = uint8_t(p);
            row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 4 + 2] = uint8_t(p >> 16);
            row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool MakeNewFont(SNewFont& f) {
    if (FT_Set_Pixel_Sizes(g_face, 0, kNewPixels)) return Fail("cannot size the face");
    SInk inks[kNewCount];
    int lowest = 0;
    for (int i = 0; i < kNewCount; ++i) {
        inks[i] = Measure(uint32_t(kNewFirst + i));
        if (inks[i].present && inks[i].width > 0 && inks[i].below > lowest) lowest = inks[i].below;
    }
    // The baseline sits so that the lowest ink ends on the line's last row: the
    // rows above the ascender are the line's leading.
    const int baseline = kNewTallest - lowest;
    SPacker pack{{}, 2, 2, kNewTallest, 2};
    for (int i = 0; i < kNewCount; ++i) {
        const int c = kNewFirst + i;
        const SInk& ink = inks[i];
        SNewGlyph& g = f.glyphs[i];
        g.character = c;
        g.shift = kNewShift;
        const bool blank = !ink.present || ink.width == 0;
        // A blank glyph is a clear cell as wide as the advance; an inked one
        // runs from the line top down to its lowest ink, from its left bearing.
        g.offset = blank ? 0 : (ink.left < 0 ? 0 : ink.left);
        g.width = blank ? kNewShift : ink.width;
        g.height = blank ? kNewTallest - 1 : baseline + ink.below;
        if (g.height > kNewTallest) g.height = kNewTallest;
        SBox cell;
        if (!pack.Place(g.width, g.height, cell)) return Fail("the default font glyphs do not fit the sheet");
        g.x = cell.x;
        g.y = cell.y;
        if (!blank) RenderInto(f.sheet, uint32_t(c), cell, -g.offset, baseline);
    }
    if (!EncodePNG(f.sheet, f.png)) return Fail("cannot encode the PNG");
    return true;
}

// ---- output ------------------------------------------------------------------------------
void WriteBytes(std::string& out, const uint8_t* data, size_t n) {
    char buf[16];
    for (size_t i = 0; i < n; ++i) {
        snprintf(buf, sizeof buf, "%u,", data[i]);
        out += buf;
        if (i % 32 == 31) out += '\n';
    }
    out += '\n';
}

std::string Source(const SDebugFont& d, const SNewFont& n) {
    std::string out;
    char buf[256];
    out += "// Written by tools/fonts/make_default_fonts at build time. Do not edit.\n";
    out += "#include \"Font/Font_Default.h\"\n\n";
    out += "const uint32_t g_DebugFontImage[256 * 128] = {\n";
    for (size_t i = 0; i < d.sheet.pixels.size(); ++i) {
        snprintf(buf, sizeof buf, "0x%08xu,", d.sheet.pixels[i]);
        out += buf;
        if (i % 16 == 15) out += '\n';
    }
    out += "};\n\nconst uint8_t g_DebugFontGlyphs[105 * 4] = {\n";
    WriteBytes(out, &d.rows[0][0], sizeof d.rows);
    out += "};\n\nconst uint8_t g_DebugOverlayMetrics[128 * 4] = {\n";
    WriteBytes(out, &d.overlay[0][0], sizeof d.overlay);
    out += "};\n\nnamespace {\nconst uint8_t kDefaultFontPNG[] = {\n";
    WriteBytes(out, n.png.data(), n.png.size());
    out += "};\nconst SDefaultFontGlyph kDefaultFontGlyphs[96] = {\n";
    for (const SNewGlyph& g : n.glyphs) {
        snprintf(buf, sizeof buf, "    {{%d, %d, %d, %d, %d, %d, %d, 0}, nullptr},\n", g.character, g.x, g.y, g.width, g.height, g.shift, g.offset);
        out += buf;
    }
    out += "};\n}  // namespace\n\n";
    snprintf(buf, sizeof buf,
             "const SDefaultFontRecord g_DefaultFontRecord = {\"builtin\", \"DejaVu Sans Mono\", 11, 1, 0, 0x03010020u, 127, 1.0f, 1.0f, 96,\n"
             "    kDefaultFontGlyphs, 0, %d, kDefaultFontPNG};\n",
             int(n.png.size()));
    out += buf;
    return out;
}

bool WriteFile(const char* path, const void* data, size_t n) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const bool ok = fwrite(data, 1, n, f) == n;
    return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: make_default_fonts FACE.ttf OUT.cpp [OUT.png]\n");
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library)) return Fail("FreeType does not start"), 1;
    if (FT_New_Face(library, argv[1], 0, &g_face)) return Fail("cannot open the face"), 1;
    // Heap objects: the sheets are too large for a comfortable stack.
    auto debug = std::make_unique<SDebugFont>();
    auto fresh = std::make_unique<SNewFont>();
    const bool ok = MakeDebugFont(*debug) && MakeNewFont(*fresh);
    FT_Done_Face(g_face);
    FT_Done_FreeType(library);
    if (!ok) return 1;
    const std::string source = Source(*debug, *fresh);
    // Written beside and renamed over, so a failed run leaves no half file.
    const std::string temp = std::string(argv[2]) + ".tmp";
    if (!WriteFile(temp.c_str(), source.data(), source.size()) || rename(temp.c_str(), argv[2]) != 0) return Fail("cannot write the source"), 1;
    if (argc > 3 && !WriteFile(argv[3], fresh->png.data(), fresh->png.size())) return Fail("cannot write the PNG"), 1;
    return 0;
}
