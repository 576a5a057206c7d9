// The two archive chunks that only describe textures: embedded images (named
// texture-page entries) and texture groups (the pages, sprites, fonts and
// tilesets that belong together).
#pragma once
#include <cstdint>
#include <vector>

struct SChunk;
struct STexturePageEntry;

struct SEmbeddedImage {
    const char* name = nullptr;  // in the archive
    STexturePageEntry* entry = nullptr;  // in the archive
};

struct STextureGroup {
    const char* name = nullptr;
    // The chunk's page list (texture indices once the pages are made), then the
    // atlas pages of its skeleton sprites.
    std::vector<int32_t> textures;
    int32_t pageCount = 0;  // how many of textures came from the chunk's page list
    // The other lists, in place in the archive: count and first index.
    struct SList {
        uint32_t count = 0;
        const uint32_t* items = nullptr;  // unaligned reads: use TextureGroup_Item
    } sprites, skeletons, fonts, tilesets;
};
uint32_t TextureGroup_Item(const STextureGroup::SList& list, uint32_t i);

bool EmbeddedImages_Load(const SChunk& chunk);  // false for a version other than 1
// First image whose name is the text (or, with substring, contains it); null for none.
const SEmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
int EmbeddedImages_Count();

bool TextureGroups_Load(const SChunk& chunk);  // false for a version above 1
// Page numbers of the groups' page lists become texture indices (pages[i] is
// archive page i's index); numbers not below count stay.
void TextureGroups_RemapPages(const int32_t* pages, int count);
const STextureGroup* TextureGroup_Find(const char* name);
const STextureGroup* TextureGroup_FindByTexture(int32_t texture);
int TextureGroups_Count();
// Game end.
void TextureGroups_Free();
