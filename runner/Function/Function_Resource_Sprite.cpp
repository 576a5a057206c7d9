// The sprite and background built-ins: queries, origin and box changes (with
// the refresh of the instances using the sprite), resources made from the
// screen, a surface, a file, a colour or a gradient, the store operations, and
// frames and backgrounds saved as PNG files.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Function/Function_Resource_Shared.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Surface.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

// The message goes to Code_Error_Report with its second argument false.
void Resource_Report(const char* message) { Code_Error_Report(message, false); }

// The text is formatted into a 512-byte buffer first, so longer lines are cut short; it is then
// passed through "%s", so any percent sign in it is printed as is.
void Resource_Log(const char* format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    g_pDebugConsole->Output("%s", text);
}

TBitmap* Resource_ReadScreen(int x, int y, int width, int height) { return GR_ReadScreenToBitmap(x, y, width, height); }

TBitmap* Resource_ReadSurface(int surface, int x, int y, int width, int height) {
    return GR_Surface_ToBitmap(surface, x, y, width, height);
}

namespace {

// Vector and skeleton sprites count as non-bitmap; the built-ins below refuse pixel work on them.
bool IsNonBitmap(const CSprite* s) { return s->m_kind == SPRITE_VECTOR || s->m_kind == SPRITE_SKELETON; }

// Called after an origin, box or precise change so the instances using the sprite are refreshed.
void RefreshInstances(int sprite) { Instance_RefreshSpriteUsers(sprite); }

// A sprite query: the field of a present sprite, else -1.
template <class Field>
void SpriteQuery(SValue& result, const SValue* args, Field field) {
    // The callable picks the field and its value is converted to double; a sprite the index does
    // not name gives -1.
    const CSprite* s = Sprite_Get(KLGI32(args, 0));
    result.SetReal(s ? double(field(*s)) : -1.0);
}

const CBackground* BackgroundArg(const SValue* args) { return Background_Get(KLGI32(args, 0)); }

}  // namespace

// ---- sprite queries ------------------------------------------------------------------------

RES_BUILTIN(sprite_exists) { result.SetReal(Sprite_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(sprite_get_name) { result.SetString(Sprite_GetName(KLGI32(args, 0))); }
RES_BUILTIN(sprite_get_number) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_numFrames; }); }
RES_BUILTIN(sprite_get_width) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_width; }); }
RES_BUILTIN(sprite_get_height) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_height; }); }
RES_BUILTIN(sprite_get_xoffset) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_xOrigin; }); }
RES_BUILTIN(sprite_get_yoffset) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_yOrigin; }); }
RES_BUILTIN(sprite_get_bbox_mode) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_bboxMode; }); }
RES_BUILTIN(sprite_get_bbox_left) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_bbox.left; }); }
RES_BUILTIN(sprite_get_bbox_top) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_bbox.top; }); }
RES_BUILTIN(sprite_get_bbox_right) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_bbox.right; }); }
RES_BUILTIN(sprite_get_bbox_bottom) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_bbox.bottom; }); }
RES_BUILTIN(sprite_get_transparent) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_transparent ? 1 : 0; }); }
RES_BUILTIN(sprite_get_smooth) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_smooth ? 1 : 0; }); }
RES_BUILTIN(sprite_get_preload) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_preload ? 1 : 0; }); }
RES_BUILTIN(sprite_get_precise) { SpriteQuery(result, args, [](const CSprite& s) { return s.m_precise ? 1 : 0; }); }

RES_BUILTIN(sprite_get_speed) {
    const int index = KLGI32(args, 0);
    // Unlike the plain queries, a missing sprite is also logged with its index before -1 is
    // returned.
    const CSprite* s = Sprite_Get(index);
    if (!s) Resource_Log("Sprite id %d not found\n", index);
    result.SetReal(s ? double(s->m_speed) : -1.0);
}

RES_BUILTIN(sprite_get_speed_type) {
    const int index = KLGI32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (!s) Resource_Log("Sprite id %d not found\n", index);
    result.SetReal(s ? double(s->m_speedType) : -1.0);
}

// ---- sprite changes --------------------------------------------------------------------------

RES_BUILTIN(sprite_set_offset) {
    // The new origin is stored as given and then the instances using the sprite are refreshed.
    const int index = KLGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    s->m_xOrigin = KLGI32(args, 1);
    s->m_yOrigin = KLGI32(args, 2);
    RefreshInstances(index);
}

RES_BUILTIN(sprite_set_bbox_mode) {
    const int index = KLGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    s->SetBBoxMode(KLGI32(args, 1));
    RefreshInstances(index);
}

RES_BUILTIN(sprite_set_bbox) {
    const int index = KLGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    s->SetBBox(KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4));
    RefreshInstances(index);
}

RES_BUILTIN(sprite_set_precise) {
    const int index = KLGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (!s) return;
    // Only an argument above 0 turns precise collision on; 0 or a negative value turns it off.
    const bool precise = KLGI32(args, 1) > 0;
    // A vector or skeleton sprite may become precise only once it has collision masks; turning
    // precise off is always passed through.
    if (IsNonBitmap(s) && precise && s->m_masks.empty()) {
        Resource_Report("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated");
        return;
    }
    s->SetPrecise(precise);
    RefreshInstances(index);
}

RES_BUILTIN(sprite_collision_mask) {
    CSprite* s = Sprite_Get(KLGI32(args, 0));
    // A sprite with no frames is left untouched.
    if (!s || s->m_numFrames < 1) return;
    if (IsNonBitmap(s)) {
        Resource_Report("sprite_collision_mask: not supported for vector sprites");
        return;
    }
    // The sprite is marked precise before the mask is built, whatever the mask arguments say.
    s->m_precise = true;
    const SRect rect{KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5), KLGI32(args, 6)};
    // Arguments 3 to 6 form the rectangle; argument 8 becomes the top byte, so 128 gives
    // 0x80000000 and 255 gives 0xFF000000.
    s->SetCollisionMask(KLGI32(args, 1) > 0, KLGI32(args, 2), rect, KLGI32(args, 7), uint32_t(KLGI32(args, 8)) << 24);
}

RES_BUILTIN(sprite_set_alpha_from_sprite) {
    CSprite* s = Sprite_Get(KLGI32(args, 0));
    const CSprite* source = Sprite_Get(KLGI32(args, 1));
    if (!s || !source) return;
    // The destination is checked before the source, so when both are non-bitmap the destination is
    // the one reported.
    if (IsNonBitmap(s)) {
        Resource_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
        return;
    }
    if (IsNonBitmap(source)) {
        Resource_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a vector sprite");
        return;
    }
    s->SetAlphaFromSprite(source);
}

RES_BUILTIN(sprite_set_speed) {
    const int index = KLGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    // A missing sprite is logged and neither speed nor speed type changes.
    if (!s) {
        Resource_Log("Sprite id %d not found\n", index);
        return;
    }
    s->m_speed = KLGF(args, 1);
    s->m_speedType = KLGI32(args, 2);
}

// ---- sprite creation and the store -------------------------------------------------------------

RES_BUILTIN(sprite_add) {
    // sprite_add passes false in the third and sixth positions where sprite_replace passes true;
    // the remaining arguments map over in order.
    result.SetReal(Sprite_Add(KLGS(args, 0), KLGI32(args, 1), false, KLGI32(args, 2) > 0, KLGI32(args, 3) > 0, false, KLGI32(args, 4),
                              KLGI32(args, 5)));
}

RES_BUILTIN(sprite_replace) {
    const int index = KLGI32(args, 0);
    // A missing sprite gives -1 before Sprite_Replace is called.
    if (!Sprite_Exists(index)) {
        result.SetReal(-1);
        return;
    }
    result.SetReal(Sprite_Replace(index, KLGS(args, 1), KLGI32(args, 2), true, KLGI32(args, 3) > 0, KLGI32(args, 4) > 0, true,
                                  KLGI32(args, 5), KLGI32(args, 6)));
}

namespace {

// The new sprite's index is the result even when the read gives nothing.
void CreateSpriteFrom(SValue& result, TBitmap* (*read)(int, int, int, int, int), int surface, const SValue* a, bool preload) {
    // The empty sprite is made before the read, so a failed read still leaves a new empty sprite
    // and its index is the result.
    const int index = Sprite_CreateEmpty();
    result.SetReal(index);
    // The unique_ptr frees the read bitmap on every return path.
    std::unique_ptr<TBitmap> bitmap(read(surface, KLGI32(a, 0), KLGI32(a, 1), KLGI32(a, 2), KLGI32(a, 3)));
    if (!bitmap) return;
    const bool removeBack = KLGI32(a, 4) > 0;
    // The last flag is always the opposite of removeBack.
    Sprite_Get(index)->SetFromBitmap(bitmap.get(), true, removeBack, KLGI32(a, 5) > 0, preload, KLGI32(a, 6), KLGI32(a, 7), !removeBack);
}

// Gives the screen reader the same shape as the surface reader, ignoring the surface number, so
// one helper serves both sources.
TBitmap* ReadScreenAt(int, int x, int y, int w, int h) { return Resource_ReadScreen(x, y, w, h); }

void AddFrameFrom(CSprite* s, TBitmap* (*read)(int, int, int, int, int), int surface, const SValue* a) {
    std::unique_ptr<TBitmap> bitmap(read(surface, KLGI32(a, 0), KLGI32(a, 1), KLGI32(a, 2), KLGI32(a, 3)));
    if (!bitmap) return;
    const bool removeBack = KLGI32(a, 4) > 0;
    s->AddFrameFromBitmap(bitmap.get(), removeBack, KLGI32(a, 5) > 0, !removeBack);
}

}  // namespace

// Screen grabs read x, y, width, height, the two flags and two more integers from positions 0 to 7
// and preload; surface grabs take the surface first, shift the rest by one, and do not preload.
RES_BUILTIN(sprite_create_from_screen) { CreateSpriteFrom(result, ReadScreenAt, 0, args, true); }
RES_BUILTIN(sprite_create_from_surface) { CreateSpriteFrom(result, Resource_ReadSurface, KLGI32(args, 0), args + 1, false); }

RES_BUILTIN(sprite_add_from_screen) {
    CSprite* s = Sprite_Get(KLGI32(args, 0));
    if (!s) return;
    if (IsNonBitmap(s)) {
        Resource_Report("sprite_add_from_screen: not supported with vector sprites");
        return;
    }
    // The sprite index comes first, so the screen arguments start at position 1.
    AddFrameFrom(s, ReadScreenAt, 0, args + 1);
}

RES_BUILTIN(sprite_add_from_surface) {
    CSprite* s = Sprite_Get(KLGI32(args, 0));
    if (!s) return;
    if (IsNonBitmap(s)) {
        Resource_Report("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // A sprite that has frames but holds no bitmaps for them is refused; the surface number is
    // then argument 1 and the rectangle starts at position 2.
    if (s->m_bitmaps.empty() && s->m_numFrames > 0) {
        Resource_Report("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    AddFrameFrom(s, Resource_ReadSurface, KLGI32(args, 1), args + 2);
}

RES_BUILTIN(sprite_add_sprite) {
    Resource_Log("unsupported function");
    result.SetReal(-1);
}
RES_BUILTIN(sprite_replace_sprite) {
    Resource_Log("unsupported function");
    result.SetReal(-1);
}

RES_BUILTIN(sprite_delete) {
    const int index = KLGI32(args, 0);
    // A missing sprite gives -1; otherwise the result of Sprite_Delete is returned.
    result.SetReal(Sprite_Exists(index) ? Sprite_Delete(index) : -1);
}

RES_BUILTIN(sprite_duplicate) {
    const int index = KLGI32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        result.SetReal(-1);
        return;
    }
    // Skeleton sprites are checked before vector sprites; each case reports and returns before
    // duplicating.
    if (s->m_kind == SPRITE_SKELETON) {
        Resource_Report("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    if (s->m_kind == SPRITE_VECTOR) {
        Resource_Report("sprite_duplicate: not supported for vector sprites");
        return;
    }
    result.SetReal(Sprite_Duplicate(index));
}

namespace {

// The checks shared by assign and merge, in their order; false after a report.
bool CheckPair(const char* verb, const char* missing, const CSprite* target, const CSprite* source) {
    // Either sprite missing reports the given text; then target vector, source vector, target
    // skeleton and source skeleton are tested in that order, and the first match is reported as
    // "verb: text". Example: merging a vector source into a skeleton target reports the source
    // vector case.
    if (!target || !source) {
        Resource_Report(missing);
        return false;
    }
    char text[160];
    const struct {
        const CSprite* sprite;
        uint32_t kind;
        const char* what;
    } checks[] = {{target, SPRITE_VECTOR, "not supported for vector sprites - destination sprite is a vector sprite"},
                  {source, SPRITE_VECTOR, "not supported for vector sprites - source sprite is a vector sprite"},
                  {target, SPRITE_SKELETON, "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
                  {source, SPRITE_SKELETON, "not supported for skeleton based sprites - source sprite is a skeleton sprite"}};
    for (const auto& c : checks)
        if (c.sprite->m_kind == c.kind) {
            snprintf(text, sizeof text, "%s: %s", verb, c.what);
            Resource_Report(text);
            return false;
        }
    return true;
}

}  // namespace

RES_BUILTIN(sprite_assign) {
    const int target = KLGI32(args, 0), source = KLGI32(args, 1);
    if (!CheckPair("sprite_assign", "Cannot assign to or from non-existing sprite", Sprite_Get(target), Sprite_Get(source))) return;
    // The kind checks passed, so a false answer from Sprite_Assign gets its own report.
    if (!Sprite_Assign(target, source)) Resource_Report("Error assigning a sprite.");
}

RES_BUILTIN(sprite_merge) {
    CSprite* target = Sprite_Get(KLGI32(args, 0));
    const CSprite* source = Sprite_Get(KLGI32(args, 1));
    if (!CheckPair("sprite_merge", "Cannot merge to or from non-existing sprite", target, source)) return;
    // The checks above guarantee both sprites exist and are bitmap sprites before the merge.
    target->Merge(source);
}

// ---- saving ------------------------------------------------------------------------------------

RES_BUILTIN(sprite_save) {
    const CSprite* s = Sprite_Get(KLGI32(args, 0));
    if (!s) return;
    if (IsNonBitmap(s)) {
        Resource_Report("sprite_save: not supported for vector sprites");
        return;
    }
    const int frame = KLGI32(args, 1);
    const char* name = KLGS(args, 2);
    // The frame bitmap is owned here and freed on return; a null bitmap or one without pixels is
    // logged and nothing is written.
    std::unique_ptr<TBitmap> bitmap(s->GetFrameBitmap(frame));
    if (!bitmap || !bitmap->Pixels()) {
        Resource_Log("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // The bitmap's own size: a frame added from a grab may differ from the
    // sprite's, and its pixels are all there is to read.
    write_png_file(name, reinterpret_cast<const uint32_t*>(bitmap->Pixels()), bitmap->GetWidth(), bitmap->GetHeight());
}

RES_BUILTIN(sprite_save_strip) {
    const CSprite* s = Sprite_Get(KLGI32(args, 0));
    const char* name = KLGS(args, 1);
    // A missing sprite or a null file name writes nothing and reports nothing.
    if (!s || !name) return;
    if (IsNonBitmap(s)) {
        Resource_Report("sprite_save_strip: not supported for vector sprites");
        return;
    }
    // A sprite with no frames writes no file.
    if (s->m_numFrames <= 0) return;
    const int width = s->m_width, height = s->m_height;
    // The strip is the frame count times the sprite width: three frames of 32 by 16 give 96 by 16,
    // with frame i starting at column i*32.
    std::unique_ptr<CBitmap32> strip(GR_Bitmap32_CreateFilled(s->m_numFrames * width, height, 0));
    // Every pixel starts as opaque black, so parts of a cell that a smaller frame does not cover
    // stay opaque black.
    std::fill(strip->pixels.begin(), strip->pixels.end(), 0xFF000000u);
    for (int i = 0; i < s->m_numFrames; ++i) {
        const CBitmap32* frame = size_t(i) < s->m_bitmaps.size() ? s->m_bitmaps[size_t(i)] : nullptr;
        // A missing or invalid frame stops the save with a log line and no file; frames already
        // copied are dropped with the strip.
        if (!frame || !frame->valid) {
            Resource_Log("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // Each copy is clipped to both images: a frame may be smaller or larger
        // than the sprite's size.
        const int columns = std::min(frame->width, width), rows = std::min(frame->height, strip->height);
        // Example: a frame 40 wide in a 32-wide sprite copies only 32 columns per row, so it
        // cannot spill into the next frame's cell.
        for (int y = 0; y < rows; ++y)
            std::copy_n(frame->pixels.data() + size_t(y) * size_t(frame->width), columns,
                        strip->pixels.data() + size_t(y) * size_t(strip->width) + size_t(i) * size_t(width));
    }
    // The strip is turned into a platform bitmap before writing; when that gives no pixels nothing
    // is written.
    std::unique_ptr<TBitmap> bitmap(GR_Bitmap32_ToBitmap(strip.get()));
    if (bitmap && bitmap->Pixels())
        write_png_file(name, reinterpret_cast<const uint32_t*>(bitmap->Pixels()), bitmap->GetWidth(), bitmap->GetHeight());
}

// Always gives 0, whatever the arguments.
RES_BUILTIN(answer_zero) { result.SetReal(0); }

// ---- background queries ------------------------------------------------------------------------

RES_BUILTIN(background_exists) { result.SetReal(Background_Exists(KLGI32(args, 0)) ? 1 : 0); }
RES_BUILTIN(background_get_name) { result.SetString(Background_GetName(KLGI32(args, 0))); }
RES_BUILTIN(background_get_width) {
    const CBackground* b = BackgroundArg(args);
    // A missing background gives -1 here and in the flag getters below, which otherwise give 0 or
    // 1.
    result.SetReal(b ? b->GetWidth() : -1);
}
RES_BUILTIN(background_get_height) {
    const CBackground* b = BackgroundArg(args);
    result.SetReal(b ? b->GetHeight() : -1);
}
RES_BUILTIN(background_get_transparent) {
    const CBackground* b = BackgroundArg(args);
    result.SetReal(b ? (b->GetTransparent() ? 1 : 0) : -1);
}
RES_BUILTIN(background_get_smooth) {
    const CBackground* b = BackgroundArg(args);
    result.SetReal(b ? (b->GetSmooth() ? 1 : 0) : -1);
}
RES_BUILTIN(background_get_preload) {
    const CBackground* b = BackgroundArg(args);
    result.SetReal(b ? (b->GetPreload() ? 1 : 0) : -1);
}

// ---- background creation and the store -----------------------------------------------------------

RES_BUILTIN(background_set_alpha_from_background) {
    CBackground* target = Background_Get(KLGI32(args, 0));
    const CBackground* source = Background_Get(KLGI32(args, 1));
    // Both backgrounds must exist; otherwise nothing changes and nothing is reported.
    if (target && source) target->SetAlphaFrom(source);
}

RES_BUILTIN(background_create_color) {
    // The background is created first, then filled, and its index returned; the first two
    // arguments are read as integers and the third as unsigned.
    const int index = Background_CreateNew();
    Background_Get(index)->CreateColour(KLGI32(args, 0), KLGI32(args, 1), KLGU32(args, 2), true);
    result.SetReal(index);
}

RES_BUILTIN(background_create_gradient) {
    const int index = Background_CreateNew();
    // Arguments 2 and 3 are read as unsigned and argument 4 as an integer; creation and the
    // returned index follow the colour case.
    Background_Get(index)->CreateGradient(KLGI32(args, 0), KLGI32(args, 1), KLGU32(args, 2), KLGU32(args, 3), KLGI32(args, 4), true);
    result.SetReal(index);
}

namespace {

// Takes ownership of the read bitmap; the new index is the result even when the read or the
// conversion fails, which leaves an empty background.
void CreateBackgroundFrom(SValue& result, TBitmap* bitmapRead, bool removeBack, bool smooth, bool preload) {
    const int index = Background_CreateNew();
    result.SetReal(index);
    std::unique_ptr<TBitmap> bitmap(bitmapRead);
    if (!bitmap) return;
    // The platform bitmap is converted to 32-bit pixels first; an invalid conversion stops before
    // the background is filled.
    std::unique_ptr<CBitmap32> pixels(GR_Bitmap32_FromBitmapPlain(bitmap.get(), false, false));
    if (!pixels || !pixels->valid) return;
    // As in the sprite path, the last flag is the opposite of removeBack.
    Background_Get(index)->CreateFromPixels(pixels->pixels.data(), pixels->width, pixels->height, removeBack, smooth, preload, !removeBack);
}

}  // namespace

RES_BUILTIN(background_create_from_screen) {
    // The screen path reads its two flags as integers above 0 and does not preload; the surface
    // path reads them with KLGB and preloads.
    CreateBackgroundFrom(result, Resource_ReadScreen(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3)),
                         KLGI32(args, 4) > 0, KLGI32(args, 5) > 0, false);
}

RES_BUILTIN(background_create_from_surface) {
    CreateBackgroundFrom(result, Resource_ReadSurface(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4)),
                         KLGB(args, 5), KLGB(args, 6), true);
}

RES_BUILTIN(background_add) { result.SetReal(Background_Add(KLGS(args, 0), KLGB(args, 1), KLGB(args, 2), true)); }

RES_BUILTIN(background_replace) {
    const int index = KLGI32(args, 0);
    // A missing background is reported and gives 0 before Background_Replace is called.
    if (!Background_Exists(index)) {
        Resource_Report("Trying to replace non-existing background.");
        result.SetReal(0);
        return;
    }
    result.SetReal(Background_Replace(index, KLGS(args, 1), KLGB(args, 2), KLGB(args, 3), true));
}

RES_BUILTIN(background_add_background) {
    Resource_Log("unsupported function");
    result.SetReal(-1);
}
RES_BUILTIN(background_replace_background) {
    Resource_Log("unsupported function");
    result.SetReal(-1);
}

RES_BUILTIN(background_delete) {
    const int index = KLGI32(args, 0);
    // A missing background is reported and gives 0; otherwise the result of Background_Delete is
    // returned.
    if (!Background_Exists(index)) {
        Resource_Report("Trying to delete non-existing background.");
        result.SetReal(0);
        return;
    }
    result.SetReal(Background_Delete(index));
}

RES_BUILTIN(background_duplicate) {
    const int index = KLGI32(args, 0);
    // A missing background is reported and gives -1; otherwise the new background's index is
    // returned.
    if (!Background_Exists(index)) {
        Resource_Report("Trying to duplicate non-existing background.");
        result.SetReal(-1);
        return;
    }
    result.SetReal(Background_Duplicate(index));
}

RES_BUILTIN(background_assign) {
    // A false answer from Background_Assign is reported; nothing is returned.
    if (!Background_Assign(KLGI32(args, 0), KLGI32(args, 1))) Resource_Report("Error assigning a background.");
}

RES_BUILTIN(background_save) {
    const CBackground* b = BackgroundArg(args);
    const char* name = KLGS(args, 1);
    // A missing background or file name is reported, while a background without valid pixels below
    // is only logged.
    if (!b || !name) {
        Resource_Report("Trying to save non-existing background bitmap.");
        return;
    }
    if (!b->m_bitmap || !b->m_bitmap->valid) {
        Resource_Log("background_save() failed - no bitmap data available\n");
        return;
    }
    // The stored pixels are written directly at the stored bitmap's own size.
    write_png_file(name, b->m_bitmap->pixels.data(), b->m_bitmap->width, b->m_bitmap->height);
}
