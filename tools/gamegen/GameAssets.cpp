#include "GameAssets.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace gamegen {

namespace {

constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}
bool InsideEllipse(int x, int y, int left, int top, int right, int bottom) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left + 1) / 2.0, ry = (bottom - top + 1) / 2.0;
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};
struct FreeTypeFace {
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
    }
};

// Decodes UTF-8 text into code points (invalid bytes are skipped).
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = uint8_t(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = cp << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

const char* FacePath(const std::string& face) {
    return face == "misaki" ? "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// One rendered glyph: its ink box, where the box stands from the pen (left) and
// from the baseline (top, upward), and the pen's advance.
struct GlyphCell {
    uint32_t character;
    int width, top, left, advance;
    std::vector<uint8_t> coverage;  // width x rows
    int rows;
};

// At 8 pixels some of the face's glyphs do not read: its "G" comes out as an
// "O" with a speck inside, its "Q" as an "O" with a dot under it, its "/" a
// short stub that runs into its neighbours, and its widest letters spill out
// of an 8-pixel step. These are drawn by hand to read at one pixel a pixel.
// Rows from the top, '#' inked; top is the first row's height above the
// baseline (a row below the baseline holds a tail).
struct DrawnGlyph {
    uint32_t character;
    int top;
    const char* rows[8];
};
constexpr DrawnGlyph kDrawnGlyphs[] = {
    {U'G', 6, {".####", "#....", "#..##", "#...#", "#...#", ".###."}},
    {U'\u011E', 8, {"#...#", ".###.", ".####", "#....", "#..##", "#...#", "#...#", ".###."}},  // G with breve
    {U'Q', 6, {".###.", "#...#", "#...#", "#...#", "#.#.#", ".###.", "....#"}},
    {U'/', 6, {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#...."}},
    {U'\u0416', 6, {"#..#..#", ".#.#.#.", "..###..", ".#.#.#.", "#..#..#", "#..#..#"}},             // Zhe
    {U'\u0429', 6, {"#..#..#", "#..#..#", "#..#..#", "#..#..#", "#..#..#", "#######", "......#"}},  // Shcha
};
const DrawnGlyph* DrawnGlyphOf(uint32_t c) {
    for (const DrawnGlyph& d : kDrawnGlyphs)
        if (d.character == c) return &d;
    return nullptr;
}

bool InkedColumn(const GlyphCell& c, int x) {
    for (int y = 0; y < c.rows; ++y)
        if (c.coverage[size_t(y * c.width + x)]) return true;
    return false;
}

// A font that steps every character by the same advance: each glyph trimmed
// to its inked columns and centred in its step, so a narrow "I" stands in the
// middle of its place rather than at its left with a hole after it, and a
// text's ink is centred where its width in steps is.
void CentreInCells(std::vector<GlyphCell>& cells, int advance) {
    for (GlyphCell& c : cells) {
        c.advance = advance;
        int first = 0, last = c.width - 1;
        while (first <= last && !InkedColumn(c, first)) ++first;
        while (last >= first && !InkedColumn(c, last)) --last;
        if (first > last) {
            c.left = 0;
            continue;
        }
        std::vector<uint8_t> trimmed;
        const int width = last - first + 1;
        for (int y = 0; y < c.rows; ++y)
            for (int x = first; x <= last; ++x) trimmed.push_back(c.coverage[size_t(y * c.width + x)]);
        c.coverage = std::move(trimmed);
        c.width = width;
        c.left = int(std::floor((advance - width) / 2.0));
    }
}

}  // namespace

uint64_t NameSeed(const std::string& name) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= uint8_t(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::vector<uint8_t> SpriteMask(const SpriteEntry& s) {
    std::vector<uint8_t> mask(size_t(s.width) * size_t(s.height), 0);
    if (s.mask == SpriteEntry::Empty) return mask;
    // A rectangle's box may reach past the image; its mask holds the part inside
    // (the runner tests rectangles by the box alone).
    const int top = std::max(0, s.boxTop), bottom = std::min(s.height - 1, s.boxBottom);
    const int left = std::max(0, s.boxLeft), right = std::min(s.width - 1, s.boxRight);
    const bool circle = s.mask == SpriteEntry::Ellipse;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (!circle || InsideEllipse(x, y, s.boxLeft, s.boxTop, s.boxRight, s.boxBottom)) mask[size_t(y * s.width + x)] = 1;
    return mask;
}

FontSheet RasteriseFont(const FontEntry& font, const std::string& sourceRoot) {
    // The characters the game's texts use, each with the file it first appears in.
    std::map<uint32_t, std::string> wanted;
    for (uint32_t c = 32; c < 127; ++c) wanted.emplace(c, "printable ASCII");
    for (const std::string& file : font.texts) {
        std::ifstream in(sourceRoot + "/" + file, std::ios::binary);
        if (!in) Fail(font.where, "text file " + file + " cannot be read");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (uint32_t c : CodePoints(text))
            if (c >= 32 && c < 0x10000) wanted.emplace(c, file);
    }
    FreeTypeLibrary ft;
    // The faces in the order they are asked for a glyph; the first sets the line.
    std::vector<std::string> faceNames;
    {
        std::istringstream list(font.face);
        std::string name;
        while (std::getline(list, name, ',')) faceNames.push_back(name);
    }
    std::vector<FreeTypeFace> faces(faceNames.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        if (!ft.library || FT_New_Face(ft.library, FacePath(faceNames[i]), 0, &faces[i].face) != 0)
            Fail(font.where, std::string("font face ") + FacePath(faceNames[i]) + " cannot be opened");
        FT_Set_Pixel_Sizes(faces[i].face, 0, FT_UInt(font.size));
    }
    const int ascender = int((faces[0].face->size->metrics.ascender + 63) >> 6);
    const int lineHeight = std::max(1, int((faces[0].face->size->metrics.height + 63) >> 6));

    std::vector<GlyphCell> cells;
    for (const auto& [c, file] : wanted) {
        FT_Face face = nullptr;
        FT_UInt index = 0;
        for (size_t i = 0; i < faces.size() && index == 0; ++i) {
            face = faces[i].face;
            index = FT_Get_Char_Index(face, c);
        }
        if (index == 0) {
            char text[64];
            snprintf(text, sizeof text, "no glyph for character U+%04X", c);
            Fail(font.where, std::string(text) + " (in " + file + ") in face " + font.face);
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) Fail(font.where, "a glyph cannot be rendered");
        const FT_GlyphSlot g = face->glyph;
        GlyphCell cell{c, int(g->bitmap.width), int(g->bitmap_top), int(g->bitmap_left), int((g->advance.x + 63) >> 6), {}, int(g->bitmap.rows)};
        cell.coverage.assign(size_t(cell.width) * size_t(cell.rows), 0);
        for (int y = 0; y < cell.rows; ++y)
            for (int x = 0; x < cell.width; ++x) {
                const uint8_t* row = g->bitmap.buffer + y * g->bitmap.pitch;
                cell.coverage[size_t(y * cell.width + x)] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
        if (face == faces[0].face && faceNames[0] == "dejavu" && font.size == 8)
            if (const DrawnGlyph* drawn = DrawnGlyphOf(c)) {
                cell.rows = 0;
                while (cell.rows < 8 && drawn->rows[cell.rows]) ++cell.rows;
                cell.width = int(strlen(drawn->rows[0]));
                cell.top = drawn->top;
                cell.coverage.assign(size_t(cell.width) * size_t(cell.rows), 0);
                for (int y = 0; y < cell.rows; ++y)
                    for (int x = 0; x < cell.width; ++x) cell.coverage[size_t(y * cell.width + x)] = drawn->rows[y][x] == '#' ? 255 : 0;
            }
        cells.push_back(std::move(cell));
    }
    if (font.advance > 0) CentreInCells(cells, font.advance);

    // Glyph rectangles laid out in rows with a 1 px transparent gap on every side.
    FontSheet out;
    const int sheetWidth = 256;
    int x = 1, y = 1, tallest = 0;
    struct Placed {
        int x, y, width, height;
    };
    std::vector<Placed> placed;
    for (const GlyphCell& c : cells) {
        const int width = std::max(1, c.width), height = std::max(lineHeight, ascender - c.top + c.rows);
        if (x + width + 1 > sheetWidth) {
            x = 1;
            y += tallest + 2;
            tallest = 0;
        }
        placed.push_back({x, y, width, height});
        x += width + 2;
        tallest = std::max(tallest, height);
    }
    out.sheet.width = sheetWidth;
    out.sheet.height = y + tallest + 1;
    out.sheet.pixels.assign(size_t(out.sheet.width) * size_t(out.sheet.height), 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        const GlyphCell& c = cells[i];
        const Placed& p = placed[i];
        const int top = std::max(0, ascender - c.top);
        for (int row = 0; row < c.rows; ++row)
            for (int col = 0; col < c.width; ++col)
                if (c.coverage[size_t(row * c.width + col)] && top + row < p.height)
                    out.sheet.pixels[size_t((p.y + top + row) * out.sheet.width + p.x + col)] = Rgba(255, 255, 255);
        vntools::GlyphDef g{uint16_t(c.character), int16_t(p.x), int16_t(p.y), int16_t(c.width), int16_t(p.height),
                            int16_t(c.advance), int16_t(c.left), {}};
        out.glyphs.push_back(g);
    }
    out.first = int(cells.front().character);
    out.last = int(cells.back().character);
    return out;
}

std::vector<int> PackPictures(vntools::ArchiveWriter& writer, const std::vector<const Picture*>& pictures) {
    constexpr int kGap = 2;
    // Tallest first (ties by position given), shelf by shelf.
    std::vector<size_t> order(pictures.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pictures[a]->height > pictures[b]->height; });

    struct Spot {
        int page, x, y;
    };
    std::vector<Spot> spots(pictures.size());
    struct Page {
        int size, shelfX, shelfY, shelfHeight, usedWidth, usedHeight;
    };
    std::vector<Page> pages;
    auto open = [&](int size) {
        pages.push_back(Page{size, kGap, kGap, 0, 0, 0});
        return int(pages.size() - 1);
    };
    int current = -1;
    for (size_t i : order) {
        const Picture& p = *pictures[i];
        const int need = std::max(p.width, p.height) + 2 * kGap;
        if (need > 1024) {  // a page of its own
            int size = 1024;
            while (size < need) size *= 2;
            const int page = open(size);
            spots[i] = Spot{page, kGap, kGap};
            pages[size_t(page)].usedWidth = p.width + kGap;
            pages[size_t(page)].usedHeight = p.height + kGap;
            continue;
        }
        if (current < 0) current = open(1024);
        Page* pg = &pages[size_t(current)];
        if (pg->shelfX + p.width + kGap > pg->size) {
            pg->shelfY += pg->shelfHeight + kGap;
            pg->shelfX = kGap;
            pg->shelfHeight = 0;
        }
        if (pg->shelfY + p.height + kGap > pg->size) {
            current = open(1024);
            pg = &pages[size_t(current)];
        }
        spots[i] = Spot{current, pg->shelfX, pg->shelfY};
        pg->shelfX += p.width + kGap;
        pg->shelfHeight = std::max(pg->shelfHeight, p.height);
        pg->usedWidth = std::max(pg->usedWidth, pg->shelfX);
        pg->usedHeight = std::max(pg->usedHeight, pg->shelfY + pg->shelfHeight + kGap);
    }
    // Each page shrinks to the smallest power of two that holds what is on it.
    std::vector<int> textures;
    for (Page& pg : pages) {
        int w = 16, h = 16;
        while (w < pg.usedWidth) w *= 2;
        while (h < pg.usedHeight) h *= 2;
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0);
        const int page = int(&pg - pages.data());
        for (size_t i = 0; i < pictures.size(); ++i) {
            if (spots[i].page != page) continue;
            const Picture& p = *pictures[i];
            for (int y = 0; y < p.height; ++y)
                memcpy(&pixels[size_t((spots[i].y + y) * w + spots[i].x)], &p.pixels[size_t(y * p.width)], size_t(p.width) * 4);
        }
        vntools::TextureDef texture;
        texture.image = vntools::EncodePNG(w, h, pixels);
        textures.push_back(writer.AddTexture(texture));
    }
    std::vector<int> records;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = *pictures[i];
        const int16_t w = int16_t(p.width), h = int16_t(p.height);
        records.push_back(writer.AddTexturePage(
            STexturePageEntry{int16_t(spots[i].x), int16_t(spots[i].y), w, h, 0, 0, w, h, w, h, int16_t(textures[size_t(spots[i].page)])}));
    }
    return records;
}

}  // namespace gamegen
