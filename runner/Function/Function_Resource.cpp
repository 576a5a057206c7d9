// Asset lookup by name, the prefetch and flush built-ins of sprites and
// backgrounds, texture groups, the texture debug messages, and the
// registration of every resource built-in in its order.
#include "Function/Function_Resource.h"

#include <vector>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Array.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Devize/Devize_Header.h"
#include "Font/Font_Main.h"
#include "Function/Function_Resource_Shared.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_TextureGroups.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Platform/DebugConsole.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"

// Within this file only LogTexture reads the level, and it needs a value above 1 before it writes
// a line for a texture that no texture group holds.
int g_TextureDebugLevel = 0;

namespace {

// The texture object of a texture value: an own or archive page entry names
// its page; anything that names no live texture gives none.
CTexture* TextureOf(const TextureRef& ref) {
    // A plain texture value already carries its texture index; a page entry is resolved below and
    // its page index replaces it.
    int index = ref.texture;
    if (ref.IsEntry()) {
        // A page entry that no longer resolves gives no texture rather than falling through with a
        // stale index.
        const STexturePageEntry* e = TPE_Get(ref.entry);
        if (!e) return nullptr;
        index = e->tp;
    }
    // A negative index, such as -1 for a value that names no texture, is turned away before the
    // table lookup.
    if (index < 0) return nullptr;
    const STextureEntry* t = GR_Texture_Get(index);
    return t ? t->texture : nullptr;
}

// A null texture is ignored, so callers can pass TextureOf or TextureById straight in without
// checking; the flag picks the static Prefetch or the texture's own Release.
void PrefetchOrRelease(CTexture* texture, bool prefetch) {
    if (!texture) return;
    if (prefetch) CTexture::Prefetch(texture);
    else texture->Release();
}

// Frames are visited one by one from 0 to m_numFrames - 1, so a page shared by several frames is
// prefetched or released once for each frame that uses it.
void SpriteFrames(const CSprite* s, bool prefetch) {
    for (int f = 0; f < s->m_numFrames; ++f) PrefetchOrRelease(TextureOf(s->GetTexture(f)), prefetch);
}

// The sprite kinds that prefetch and flush cannot handle: a line each, and
// false. Skeleton pages belong to the skeletal animation service, which keeps
// no pages here.
bool SpriteTexturesHandled(const CSprite* s, const char* builtin, int index) {
    // Vector sprites are refused with a line naming the built-in and the sprite id.
    if (s->m_kind == SPRITE_VECTOR) {
        Resource_Log("%s: not supported for vector sprites (sprite id %d)\n", builtin, index);
        return false;
    }
    // A skeleton sprite is always refused, but a line is written only when it has no skeleton; one
    // with a skeleton returns false silently.
    if (s->m_kind == SPRITE_SKELETON) {
        if (!s->m_skeleton) Resource_Log("%s: spine sprite does not have skeleton (sprite id %d)\n", builtin, index);
        return false;
    }
    return true;
}

void SpritePrefetch(SValue& result, const SValue* args, bool prefetch) {
    const char* builtin = prefetch ? "sprite_prefetch" : "sprite_flush";
    // The -1 stays only when the sprite's kind is refused; a missing sprite is answered 0 after
    // its line, the same answer as success.
    result.SetReal(-1);
    const int index = KLGI32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        Resource_Log("%s: Sprite id %d not found\n", builtin, index);
        result.SetReal(0);
        return;
    }
    // Drawing still queued with the textures goes out before they are released.
    if (!prefetch) GR_Batch_Flush();
    // Because the batch flush above comes first, a flush of a vector or skeleton sprite still
    // sends the queued drawing out even though no texture is released.
    if (!SpriteTexturesHandled(s, builtin, index)) return;
    SpriteFrames(s, prefetch);
    result.SetReal(0);
}

// The single row of an array argument; null, after the line, for anything else.
const SArrayRow* ArrayRowArg(const SValue& value, const char* builtin) {
    // Anything other than an array, a number for example, is refused with the wrong-type line.
    if (value.Kind() != VALUE_ARRAY) {
        Resource_Log("%s: parameter should be array of sprite indices\n", builtin);
        return nullptr;
    }
    // Only an array with exactly one row is taken; a two-row array or one with no rows gets the
    // invalid-array line.
    if (!value.pArray || value.pArray->rowCount != 1) {
        Resource_Log("%s: array parameter invalid\n", builtin);
        return nullptr;
    }
    return &value.pArray->rows[0];
}

// Entries are handled in order: a non-number or a missing sprite is logged and skipped, while a
// refused sprite kind stops the walk with -1. For example, [3, "a", 7] handles 3, logs "a",
// handles 7 and answers 0.
void SpritePrefetchMulti(SValue& result, const SValue* args, bool prefetch) {
    const char* builtin = prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
    result.SetReal(-1);
    const SArrayRow* row = ArrayRowArg(args[0], builtin);
    if (!row) return;
    if (!prefetch) GR_Batch_Flush();
    for (int i = 0; i < row->length; ++i) {
        const SValue& item = row->items[i];
        if (item.Kind() != VALUE_REAL) {
            Resource_Log("%s: array entry %d has wrong type\n", builtin, i);
            continue;
        }
        // The number is truncated toward zero, so an entry of 2.9 names sprite 2.
        const int index = int(item.real);
        const CSprite* s = Sprite_Get(index);
        if (!s) {
            Resource_Log("%s: Sprite id %d not found\n", builtin, index);
            continue;
        }
        // A vector or skeleton sprite ends the walk there.
        if (!SpriteTexturesHandled(s, builtin, index)) return;
        SpriteFrames(s, prefetch);
    }
    result.SetReal(0);
}

// Unlike the sprite version, a missing background leaves the answer at -1 after its line.
void BackgroundPrefetch(SValue& result, const SValue* args, bool prefetch) {
    result.SetReal(-1);
    const int index = KLGI32(args, 0);
    const CBackground* b = Background_Get(index);
    if (!b) {
        Resource_Log("%s: Background id %d not found\n", prefetch ? "background_prefetch" : "background_flush", index);
        return;
    }
    if (!prefetch) GR_Batch_Flush();
    PrefetchOrRelease(TextureOf(b->GetTexture()), prefetch);
    result.SetReal(0);
}

// Every entry is visited, since no background kind ends the walk; skipped entries still leave the
// answer at 0.
void BackgroundPrefetchMulti(SValue& result, const SValue* args, bool prefetch) {
    const char* builtin = prefetch ? "background_prefetch_multi" : "background_flush_multi";
    result.SetReal(-1);
    const SArrayRow* row = ArrayRowArg(args[0], builtin);
    if (!row) return;
    if (!prefetch) GR_Batch_Flush();
    for (int i = 0; i < row->length; ++i) {
        const SValue& item = row->items[i];
        if (item.Kind() != VALUE_REAL) {
            Resource_Log("%s: array entry %d has wrong type\n", builtin, i);
            continue;
        }
        const int index = int(item.real);
        const CBackground* b = Background_Get(index);
        if (!b) {
            Resource_Log("%s: Background id %d not found\n", builtin, index);
            continue;
        }
        PrefetchOrRelease(TextureOf(b->GetTexture()), prefetch);
    }
    result.SetReal(0);
}

// A negative id skips the lookup and gives no texture.
CTexture* TextureById(int id) {
    const STextureEntry* t = id >= 0 ? GR_Texture_Get(id) : nullptr;
    return t ? t->texture : nullptr;
}

// A texture counts as ready only when it exists and HasGL reports true; an unknown id is never
// ready.
bool TextureReady(int id) {
    const CTexture* t = TextureById(id);
    return t && t->HasGL();
}

// A string argument names a texture group and every texture id it lists is handled; any other
// argument is read as a single texture id.
void TextureGroupPrefetch(const SValue* args, bool prefetch) {
    if (args[0].Kind() == VALUE_STRING) {
        const char* name = KLGS(args, 0);
        const STextureGroup* group = TextureGroup_Find(name);
        if (!group) {
            Resource_Log("%s(): Texture group %s not found\n", prefetch ? "texture_prefetch" : "texture_flush", name);
            return;
        }
        for (int32_t id : group->textures) PrefetchOrRelease(TextureById(id), prefetch);
        return;
    }
    PrefetchOrRelease(TextureById(KLGI32(args, 0)), prefetch);
}

// Picks which list of a texture group TextureGroupList returns.
enum EGroupList { GROUP_TEXTURES, GROUP_SPRITES, GROUP_FONTS, GROUP_TILESETS };

// The answer is -1 only when the argument count is wrong; an unknown group name still gives an
// array, with no items in it.
void TextureGroupList(SValue& result, int argc, const SValue* args, EGroupList which, const char* builtin) {
    result.SetReal(-1);
    if (argc != 1) {
        char text[128];
        snprintf(text, sizeof text, "%s() - needs the name of the texture group", builtin);
        Code_Error_Show(text, false);
        return;
    }
    std::vector<double> items;
    // A name that matches no group leaves items empty, so the array made below has length 0.
    if (const STextureGroup* group = TextureGroup_Find(KLGS(args, 0))) {
        if (which == GROUP_TEXTURES) {
            for (int32_t id : group->textures) items.push_back(id);
        } else {
            // Sprites, fonts and tilesets are kept in lists of the same shape, so one of the three
            // is chosen and read through TextureGroup_Item by position.
            const STextureGroup::SList& list = which == GROUP_SPRITES ? group->sprites : which == GROUP_FONTS ? group->fonts : group->tilesets;
            for (uint32_t i = 0; i < list.count; ++i) items.push_back(TextureGroup_Item(list, i));
        }
    }
    Graphics_MakeRealArray(result, items.data(), int(items.size()));
}

// A negative or unknown index writes nothing. A texture inside a group is written with the group's
// name, or an empty name when the group has none; one outside every group is written only above
// level 1.
void LogTexture(int index, const char* what) {
    if (index < 0) return;
    const STextureEntry* t = GR_Texture_Get(index);
    if (!t) return;
    if (const STextureGroup* group = TextureGroup_FindByTexture(index))
        g_pDebugConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what, group->name ? group->name : "", index,
                                t->width, t->height);
    else if (g_TextureDebugLevel > 1)
        g_pDebugConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, index, t->width, t->height);
}

}  // namespace

// The two entry points differ only in the word put into the line.
void Texture_LogUnpacked(int texture) { LogTexture(texture, "unpacked"); }
void Texture_LogFlushed(int texture) { LogTexture(texture, "flushed"); }

// ---- asset lookup ---------------------------------------------------------------------------

RES_BUILTIN(asset_get_index) { Code_Constant_Resolve(KLGS(args, 0), &result); }

// Objects come first here, sprites first in asset_get_index: a name shared by
// an object and a sprite gives the sprite's index and the object's type.
RES_BUILTIN(asset_get_type) {
    // Each of the eleven lookups runs while the table is built, before any result is checked; the
    // scan then takes the first row that found the name, so table order decides. Both sound tables
    // answer 2, and a name found only as a script answers 6.
    const char* name = KLGS(args, 0);
    const struct {
        bool found;
        int type;
    } lookups[] = {{Object_Find(name) >= 0, 0},     {Sprite_Find(name) >= 0, 1},   {Sound_Find(name) >= 0, 2},
                   {Audio_Find(name) >= 0, 2},      {Background_Find(name) >= 0, 4}, {Path_Find(name) >= 0, 5},
                   {Font_Find(name) >= 0, 7},       {TimeLine_Find(name) >= 0, 8}, {Script_Find(name) >= 0, 6},
                   {Room_Find(name) >= 0, 3},       {Shader_Find(name) >= 0, 10}};
    // Stays -1 when no table knows the name.
    result.SetReal(-1);
    for (const auto& l : lookups)
        if (l.found) {
            result.SetReal(l.type);
            return;
        }
}

// ---- prefetch and flush -------------------------------------------------------------------------

RES_BUILTIN(sprite_prefetch) { SpritePrefetch(result, args, true); }
// Each prefetch built-in shares its helper with the matching flush; the flag alone picks Prefetch
// or Release and whether queued drawing is flushed first.
RES_BUILTIN(sprite_flush) { SpritePrefetch(result, args, false); }
RES_BUILTIN(sprite_prefetch_multi) { SpritePrefetchMulti(result, args, true); }
RES_BUILTIN(sprite_flush_multi) { SpritePrefetchMulti(result, args, false); }
RES_BUILTIN(background_prefetch) { BackgroundPrefetch(result, args, true); }
RES_BUILTIN(background_flush) { BackgroundPrefetch(result, args, false); }
RES_BUILTIN(background_prefetch_multi) { BackgroundPrefetchMulti(result, args, true); }
RES_BUILTIN(background_flush_multi) { BackgroundPrefetchMulti(result, args, false); }

// ---- textures and texture groups -------------------------------------------------------------------

RES_BUILTIN(texture_is_ready) {
    // A group is ready only when every texture in it is ready, so a group listing no textures
    // answers 1; an unknown group name answers 0 after its line.
    result.SetReal(0);
    if (args[0].Kind() == VALUE_STRING) {
        const char* name = KLGS(args, 0);
        const STextureGroup* group = TextureGroup_Find(name);
        if (!group) {
            Resource_Log("texture_is_ready(): Texture group %s not found\n", name);
            return;
        }
        for (int32_t id : group->textures)
            if (!TextureReady(id)) return;
        result.SetReal(1);
        return;
    }
    result.SetReal(TextureReady(KLGI32(args, 0)) ? 1 : 0);
}

// Both this and texture_flush answer -1 whatever the helper does, since the helper reports nothing
// back.
RES_BUILTIN(texture_prefetch) {
    result.SetReal(-1);
    TextureGroupPrefetch(args, true);
}
RES_BUILTIN(texture_flush) {
    result.SetReal(-1);
    TextureGroupPrefetch(args, false);
}

// Each built-in passes its own name so the wrong-count message names the caller.
RES_BUILTIN(texturegroup_get_textures) { TextureGroupList(result, argc, args, GROUP_TEXTURES, "texturegroup_get_textures"); }
RES_BUILTIN(texturegroup_get_sprites) { TextureGroupList(result, argc, args, GROUP_SPRITES, "texturegroup_get_sprites"); }
RES_BUILTIN(texturegroup_get_fonts) { TextureGroupList(result, argc, args, GROUP_FONTS, "texturegroup_get_fonts"); }
RES_BUILTIN(texturegroup_get_tilesets) { TextureGroupList(result, argc, args, GROUP_TILESETS, "texturegroup_get_tilesets"); }

// Stores the new level and answers -1.
RES_BUILTIN(texture_debug_messages) {
    g_TextureDebugLevel = KLGI32(args, 0);
    result.SetReal(-1);
}

// ---- registration ---------------------------------------------------------------------------------

int Resource_BuiltinCount(bool generation2) {
    // Counts with the same test that InitResourceFunctions uses to register, so the two agree only
    // while both conditions stay the same.
    int n = 0;
// An entry counts when it is RES_ANY, or when whether it is RES_GEN2 matches the flag: with
// generation2 true a RES_GEN1 entry gives (false == true), which adds 0. The bool result is added
// as 0 or 1.
#define COUNT(name, routine, count, gen) n += (gen) == RES_ANY || ((gen) == RES_GEN2) == generation2;
    RESOURCE_BUILTINS(COUNT)
#undef COUNT
    return n;
}

void InitResourceFunctions() {
    // The archive generation is read once, so every entry below is tested against the same value.
    const bool generation2 = g_ArchiveGeneration2;
// Each listed name is registered as its own string, bound to Res_ plus its routine, so alias names
// such as sprite_name and sprite_get_name reach the same function under separate names.
#define REG(name, routine, count, gen) \
    if ((gen) == RES_ANY || ((gen) == RES_GEN2) == generation2) Code_RegisterBuiltin(#name, Res_##routine, count);
    RESOURCE_BUILTINS(REG)
#undef REG
}
