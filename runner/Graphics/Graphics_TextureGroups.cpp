/*
 * Loads two archive chunks into file-level tables: embedded images (EMBI) into s_images and
 * texture groups (TGIN) into s_groups. Each loader empties its table first and only fills it once
 * the whole chunk has read without failure, so a failed load leaves it empty. Names and the
 * groups' extra lists stay as pointers into the archive; list items are read through
 * TextureGroup_Item because they may be unaligned. Group page lists hold archive page numbers
 * until TextureGroups_RemapPages turns them into texture indices. Lookups scan in load order, and
 * TextureGroups_Free empties both tables.
 */
#include "Graphics/Graphics_TextureGroups.h"

#include <cstdint>
#include <cstring>

#include "Animation/Animation_SpriteData.h"
#include "Base/Base_Reader.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {
std::vector<SEmbeddedImage> s_images;
std::vector<STextureGroup> s_groups;

// A list {u32 n, n u32} at an archive offset, checked to lie in the chunk.
bool ReadList(Base_Reader& r, uint32_t offset, STextureGroup::SList& list) {
    // The list is reset first, so an early return leaves it empty. The byte count is computed in
    // 64 bits so a huge count cannot wrap.
    list = {};
    if (!r.Seek(offset)) return false;
    if (!r.ListCount(list.count)) return false;
    list.items = reinterpret_cast<const uint32_t*>(r.Bytes(uint64_t(list.count) * 4));
    return !r.Failed();
}
}  // namespace

uint32_t TextureGroup_Item(const STextureGroup::SList& list, uint32_t i) {
    uint32_t v = 0;
    // An index at or past count yields 0. memcpy avoids an unaligned 32-bit load.
    if (i < list.count) memcpy(&v, reinterpret_cast<const uint8_t*>(list.items) + size_t(i) * 4, 4);
    return v;
}

bool EmbeddedImages_Load(const SChunk& chunk) {
    s_images.clear();
    Base_Reader r(chunk, "EMBI");
    // Any version other than 1 is refused without a report.
    if (r.U32() != 1) return false;
    const uint32_t count = r.U32();
    // Each image is two u32 values (name offset, entry offset), 8 bytes. For example, a count of
    // 1000 needs 8000 remaining bytes, checked before any allocation.
    if (r.Failed() || uint64_t(count) * 8 > r.Remaining()) {
        r.Fail("%u embedded images do not fit", count);
        r.Report();
        return false;
    }
    std::vector<SEmbeddedImage> images(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const uint32_t name = r.U32(), entry = r.U32();
        images[i].name = r.String(name);
        images[i].entry = r.TexturePage(entry);
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    s_images = std::move(images);
    return true;
}

const SEmbeddedImage* EmbeddedImage_Find(const char* name, bool substring) {
    if (!name) return nullptr;
    for (const SEmbeddedImage& image : s_images) {
        // Images without a name are skipped. The first match in chunk order wins.
        if (!image.name) continue;
        if (substring ? strstr(image.name, name) != nullptr : strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

int EmbeddedImages_Count() { return int(s_images.size()); }

bool TextureGroups_Load(const SChunk& chunk) {
    s_groups.clear();
    Base_Reader r(chunk, "TGIN");
    if (r.I32() > 1) return false;
    uint32_t count = 0;
    if (!r.ListCount(count)) {
        r.Report();
        return false;
    }
    // Every record offset is read before any record is visited, because r.Entry moves the reader
    // to each record.
    std::vector<uint32_t> records(count);
    for (uint32_t i = 0; i < count; ++i) records[i] = r.U32();
    std::vector<STextureGroup> groups(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Each record is 24 bytes: six u32 offsets for name, pages, sprites, skeletons, fonts and
        // tilesets.
        if (!r.Entry(records[i], 24)) break;
        uint32_t offsets[6];
        for (uint32_t& o : offsets) o = r.U32();
        STextureGroup& g = groups[i];
        g.name = r.String(offsets[0]);
        STextureGroup::SList pages;
        if (!ReadList(r, offsets[1], pages) || !ReadList(r, offsets[2], g.sprites) || !ReadList(r, offsets[3], g.skeletons) ||
            !ReadList(r, offsets[4], g.fonts) || !ReadList(r, offsets[5], g.tilesets))
            break;
        g.pageCount = int32_t(pages.count);
        g.textures.reserve(pages.count);
        for (uint32_t k = 0; k < pages.count; ++k) g.textures.push_back(int32_t(TextureGroup_Item(pages, k)));
        // Each skeleton sprite of the group (read with the sprites, before this
        // chunk) adds the textures of its atlas pages, already table indices.
        for (uint32_t k = 0; k < g.skeletons.count; ++k) {
            const uint32_t index = TextureGroup_Item(g.skeletons, k);
            // Indices beyond INT32_MAX are treated as no sprite.
            const CSprite* sprite = index <= uint32_t(INT32_MAX) ? Sprite_Get(int(index)) : nullptr;
            const CSkeletonSpriteData* data = sprite ? sprite->m_skeleton : nullptr;
            if (!data) continue;
            const int pages = data->GetPageCount();
            for (int p = 0; p < pages; ++p) g.textures.push_back(int32_t(data->GetPageTexture(p)));
        }
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    s_groups = std::move(groups);
    return true;
}

void TextureGroups_RemapPages(const int32_t* pages, int count) {
    // Only the chunk's own entries are archive page numbers.
    for (STextureGroup& g : s_groups)
        for (int32_t k = 0; k < g.pageCount && size_t(k) < g.textures.size(); ++k) {
            int32_t& t = g.textures[size_t(k)];
            if (t >= 0 && t < count) t = pages[t];
        }
}

const STextureGroup* TextureGroup_Find(const char* name) {
    if (!name) return nullptr;
    for (const STextureGroup& g : s_groups)
        if (g.name && strcmp(g.name, name) == 0) return &g;
    return nullptr;
}

const STextureGroup* TextureGroup_FindByTexture(int32_t texture) {
    // Skeleton atlas textures count too. The first group listing the texture is returned.
    for (const STextureGroup& g : s_groups)
        for (int32_t t : g.textures)
            if (t == texture) return &g;
    return nullptr;
}

int TextureGroups_Count() { return int(s_groups.size()); }

void TextureGroups_Free() {
    s_groups.clear();
    s_images.clear();
}
