// Content the generator makes itself: texture pages of sprite frames (drawn by
// SpriteArt), font glyph sheets rasterised with FreeType.
// Everything comes from the manifest and fixed seeds, so the same manifest
// always gives the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveWriter.h"
#include "Manifest.h"

namespace gamegen {

// One image to be put on a texture page.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // R, G, B, A bytes in memory
};

// The collision mask of a sprite: its box (the part inside the image), an
// ellipse inside it when circular, nothing when empty.
std::vector<uint8_t> SpriteMask(const SpriteEntry& sprite);

// A font's glyph sheet and records (positions inside the sheet).
struct FontSheet {
    Picture sheet;
    std::vector<vntools::GlyphDef> glyphs;
    int first = 32, last = 127;
};
// Rasterises every character of the font's text files (and printable ASCII);
// a character the face lacks stops the generator, naming it and its file.
FontSheet RasteriseFont(const FontEntry& font, const std::string& sourceRoot);

// Packs pictures onto power-of-two pages with 2 px between neighbours; answers
// the page-record ids in the order given.
std::vector<int> PackPictures(vntools::ArchiveWriter& writer, const std::vector<const Picture*>& pictures);

uint64_t NameSeed(const std::string& name);

}  // namespace gamegen
