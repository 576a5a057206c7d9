// Sprite and background drawing built-ins. Each resolves the record, applies
// the subimage rule (a negative subimage is the caller's image_index, floored)
// and calls the record's own draw.
#include "Function/Function_SpriteDraw.h"

#include <cmath>
#include <cstdio>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Texture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Unlike VN_BUILTIN, this names self, because the subimage rule and draw_self use the calling
// instance.
#define BUILTIN(name) void F_##name(SValue& result, CInstance* self, CInstance*, int, SValue* args)

// A non-negative subimage is returned unchanged. A negative one with no instance becomes 0.
// Otherwise the instance's image index is floored and converted; for example, -1 with an image
// index of 2.7 gives frame 2.
int SubimageFor(CInstance* instance, int subimage) {
    if (subimage >= 0 || !instance) return subimage < 0 ? 0 : subimage;
    return Real_TruncToInt32(std::floor(double(instance->GetImageIndex())));
}

// The subimage is read before the sprite index; a missing sprite is reported.
const CSprite* SpriteArgs(const SValue* args, CInstance* self, int* frame) {
    // frame is written only when the sprite exists, so every caller sets it to 0 beforehand.
    const int32_t subimage = KLGI32(args, 1);
    const int32_t index = KLGI32(args, 0);
    // Existence is tested with Sprite_Exists and the record fetched afterwards with Sprite_Get. A
    // missing sprite returns null, and the subimage rule never runs.
    if (!Sprite_Exists(index)) {
        Code_Error_Report("Trying to draw non-existing sprite.", false);
        return nullptr;
    }
    *frame = SubimageFor(self, subimage);
    return Sprite_Get(index);
}

// Part and general draws (and draw_sprite_pos) have no vector or skeleton form.
bool Refused(const CSprite* sprite, const char* name) {
    // One static buffer is reused by every call. snprintf keeps at most 95 characters plus the
    // terminator, so an overlong name is cut short, never overrun.
    static char message[96];
    if (sprite->m_kind == SPRITE_SKELETON) {
        snprintf(message, sizeof message, "%s: not supported for skeleton based sprites", name);
    } else if (sprite->m_kind == SPRITE_VECTOR) {
        snprintf(message, sizeof message, "%s: not supported for vector sprites", name);
    } else {
        // Every sprite kind other than skeleton and vector passes without a report.
        return false;
    }
    Code_Error_Report(message, false);
    return true;
}

// With no current room both bounds are 0, and the tiled draws receive a zero-sized area.
float RoomWidth() { return Room_Current ? float(Room_Current->m_width) : 0.0f; }
float RoomHeight() { return Room_Current ? float(Room_Current->m_height) : 0.0f; }

BUILTIN(draw_self) {
    (void)result;
    (void)args;
    // Delegates to draw_self_native, so the native path and the script path behave alike.
    draw_self_native(self);
}
BUILTIN(draw_sprite) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    const float x = KLGF(args, 2), y = KLGF(args, 3);
    // x and y are args[2] and args[3], after the sprite and the subimage.
    s->DrawSimple(frame, x, y);
}
BUILTIN(draw_sprite_ext) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    const float x = KLGF(args, 2), y = KLGF(args, 3), xs = KLGF(args, 4), ys = KLGF(args, 5), angle = KLGF(args, 6);
    const uint32_t colour = uint32_t(KLGI32(args, 7));
    // The resolved frame is passed as a float. The colour is converted to uint32 without masking,
    // unlike draw_sprite_ext_native.
    s->Draw(colour, float(frame), x, y, xs, ys, angle, KLGF(args, 8));
}
// The four corners given; the subimage as it is (-1 is the last frame).
BUILTIN(draw_sprite_pos) {
    (void)result;
    (void)self;
    // This path skips SpriteArgs and SubimageFor. It looks the sprite up with Sprite_Get and tests
    // for null instead of calling Sprite_Exists.
    const int32_t index = KLGI32(args, 0);
    const int32_t subimage = KLGI32(args, 1);
    float p[8];
    // The eight corner values come from args[2] to args[9], and alpha from args[10], which
    // accounts for the 11 registered arguments.
    for (int i = 0; i < 8; ++i) p[i] = KLGF(args, 2 + i);
    const float alpha = KLGF(args, 10);
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        Code_Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    // The kind check runs before the frame count. A skeleton or vector sprite is therefore
    // reported even if it has frames, while a bitmap sprite with no frames is skipped silently.
    if (Refused(s, "draw_sprite_pos") || s->m_numFrames <= 0) return;
    s->DrawPos(subimage, 0xFFFFFFFFu, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], alpha);
}
BUILTIN(draw_sprite_part) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    const float l = KLGF(args, 2), t = KLGF(args, 3), w = KLGF(args, 4), h = KLGF(args, 5), x = KLGF(args, 6), y = KLGF(args, 7);
    if (Refused(s, "draw_sprite_part")) return;
    // The plain form uses a fixed white, unit scale and the current draw alpha from
    // GR_GetDrawAlphaF.
    s->DrawPart(frame, 0xFFFFFF, l, t, w, h, x, y, 1.0f, 1.0f, GR_GetDrawAlphaF());
}
BUILTIN(draw_sprite_part_ext) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    // The source rectangle (left, top, width, height) is args[2] to args[5], and the destination
    // is args[6] and args[7].
    const float l = KLGF(args, 2), t = KLGF(args, 3), w = KLGF(args, 4), h = KLGF(args, 5), x = KLGF(args, 6), y = KLGF(args, 7);
    const float xs = KLGF(args, 8), ys = KLGF(args, 9);
    const uint32_t colour = uint32_t(KLGI32(args, 10));
    const float alpha = KLGF(args, 11);
    // All arguments are read before the kind check, so a refused draw still converts all twelve.
    if (Refused(s, "draw_sprite_part_ext")) return;
    s->DrawPart(frame, colour, l, t, w, h, x, y, xs, ys, alpha);
}
BUILTIN(draw_sprite_general) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    float f[9];
    // The nine geometry floats are args[2] to args[10], the four colours args[11] to args[14] and
    // alpha args[15], matching the registered count of 16.
    for (int i = 0; i < 9; ++i) f[i] = KLGF(args, 2 + i);
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = uint32_t(KLGI32(args, 11 + i));
    const float alpha = KLGF(args, 15);
    if (Refused(s, "draw_sprite_general")) return;
    s->DrawGeneral(frame, c[0], c[1], c[2], c[3], f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], alpha);
}
BUILTIN(draw_sprite_stretched) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    const float x = KLGF(args, 2), y = KLGF(args, 3), w = KLGF(args, 4), h = KLGF(args, 5);
    // White and the current draw alpha fill in for the colour and alpha that the ext form takes as
    // args[6] and args[7].
    s->DrawStretched(frame, 0xFFFFFF, x, y, w, h, GR_GetDrawAlphaF());
}
BUILTIN(draw_sprite_stretched_ext) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    const float x = KLGF(args, 2), y = KLGF(args, 3), w = KLGF(args, 4), h = KLGF(args, 5);
    const uint32_t colour = uint32_t(KLGI32(args, 6));
    s->DrawStretched(frame, colour, x, y, w, h, KLGF(args, 7));
}
BUILTIN(draw_sprite_tiled) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    const float x = KLGF(args, 2), y = KLGF(args, 3);
    // Tiles in both directions at unit scale, bounded by the current room's width and height. This
    // form performs no skeleton or vector check.
    s->DrawTiled(frame, true, true, 0xFFFFFF, x, y, 1.0f, 1.0f, 0.0f, 0.0f, RoomWidth(), RoomHeight(), GR_GetDrawAlphaF());
}
BUILTIN(draw_sprite_tiled_ext) {
    (void)result;
    int frame = 0;
    const CSprite* s = SpriteArgs(args, self, &frame);
    if (!s) return;
    const float x = KLGF(args, 2), y = KLGF(args, 3), xs = KLGF(args, 4), ys = KLGF(args, 5);
    const uint32_t colour = uint32_t(KLGI32(args, 6));
    // The scales, colour and alpha come from args[4] to args[7]; the rest is the same as
    // draw_sprite_tiled.
    s->DrawTiled(frame, true, true, colour, x, y, xs, ys, 0.0f, 0.0f, RoomWidth(), RoomHeight(), KLGF(args, 7));
}

// ---- backgrounds: frame 0 of a sprite in the newer format ------------------------------------

// Exactly one of the two is set; both null (reported) when the index names nothing.
struct SBackgroundArg {
    const CSprite* sprite = nullptr;
    const CBackground* background = nullptr;
    bool Missing() const { return !sprite && !background; }
};
SBackgroundArg BackgroundArg(const SValue* args) {
    // The background index is args[0]. There is no subimage, so every background draw reads its
    // other values one place earlier than the matching sprite draw.
    const int32_t index = KLGI32(args, 0);
    SBackgroundArg b;
    // g_ArchiveGeneration2 decides how the index is read: as a sprite when it is set, and as a
    // background otherwise.
    if (g_ArchiveGeneration2)
        b.sprite = Sprite_Get(index);
    else
        b.background = Background_Get(index);
    if (b.Missing()) Code_Error_Report("Trying to draw non-existing background.", false);
    return b;
}

BUILTIN(draw_background) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    const float x = KLGF(args, 1), y = KLGF(args, 2);
    // Sprites are drawn at frame 0 through the same DrawSimple that draw_sprite uses.
    if (b.sprite)
        b.sprite->DrawSimple(0, x, y);
    else
        b.background->Draw(x, y);
}
BUILTIN(draw_background_ext) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    const float x = KLGF(args, 1), y = KLGF(args, 2), xs = KLGF(args, 3), ys = KLGF(args, 4), angle = KLGF(args, 5);
    const uint32_t colour = uint32_t(KLGI32(args, 6));
    const float alpha = KLGF(args, 7);
    if (b.sprite)
        b.sprite->Draw(colour, 0.0f, x, y, xs, ys, angle, alpha);
    else
        b.background->DrawExt(colour, x, y, xs, ys, angle, alpha);
}
// f holds left, top, width, height, x and y. The plain and ext part draws share this helper and
// differ only in colour, scale and alpha.
void BackgroundPart(const SBackgroundArg& b, uint32_t colour, const float* f, float xs, float ys, float alpha) {
    if (b.sprite)
        b.sprite->DrawPart(0, colour, f[0], f[1], f[2], f[3], f[4], f[5], xs, ys, alpha);
    else
        b.background->DrawPart(colour, f[0], f[1], f[2], f[3], f[4], f[5], xs, ys, alpha);
}
BUILTIN(draw_background_part) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    float f[6];
    for (int i = 0; i < 6; ++i) f[i] = KLGF(args, 1 + i);
    // Only six values are read, args[1] to args[6]. White, unit scale and the current draw alpha
    // fill in the rest.
    BackgroundPart(b, 0xFFFFFF, f, 1.0f, 1.0f, GR_GetDrawAlphaF());
}
BUILTIN(draw_background_part_ext) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    float f[8];
    for (int i = 0; i < 8; ++i) f[i] = KLGF(args, 1 + i);
    const uint32_t colour = uint32_t(KLGI32(args, 9));
    // f[6] and f[7] (args[7] and args[8]) are the scales, the colour is args[9] and alpha
    // args[10], giving 11 arguments.
    BackgroundPart(b, colour, f, f[6], f[7], KLGF(args, 10));
}
BUILTIN(draw_background_general) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    float f[9];
    // The nine floats are args[1] to args[9], the colours args[10] to args[13] and alpha args[14],
    // giving 15 arguments. Neither the sprite path nor the background path has a kind check.
    for (int i = 0; i < 9; ++i) f[i] = KLGF(args, 1 + i);
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = uint32_t(KLGI32(args, 10 + i));
    const float alpha = KLGF(args, 14);
    if (b.sprite)
        b.sprite->DrawGeneral(0, c[0], c[1], c[2], c[3], f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], alpha);
    else
        b.background->DrawGeneral(c[0], c[1], c[2], c[3], f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], alpha);
}
void BackgroundStretched(const SBackgroundArg& b, uint32_t colour, float x, float y, float w, float h, float alpha) {
    if (b.sprite)
        b.sprite->DrawStretched(0, colour, x, y, w, h, alpha);
    else
        b.background->DrawStretched(colour, x, y, w, h, alpha);
}
BUILTIN(draw_background_stretched) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    const float x = KLGF(args, 1), y = KLGF(args, 2), w = KLGF(args, 3), h = KLGF(args, 4);
    BackgroundStretched(b, 0xFFFFFF, x, y, w, h, GR_GetDrawAlphaF());
}
BUILTIN(draw_background_stretched_ext) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    const float x = KLGF(args, 1), y = KLGF(args, 2), w = KLGF(args, 3), h = KLGF(args, 4);
    const uint32_t colour = uint32_t(KLGI32(args, 5));
    BackgroundStretched(b, colour, x, y, w, h, KLGF(args, 6));
}
void BackgroundTiled(const SBackgroundArg& b, uint32_t colour, float x, float y, float xs, float ys, float alpha) {
    if (b.sprite)
        b.sprite->DrawTiled(0, true, true, colour, x, y, xs, ys, 0.0f, 0.0f, RoomWidth(), RoomHeight(), alpha);
    else
        b.background->DrawTiled(true, true, colour, x, y, xs, ys, 0.0f, 0.0f, RoomWidth(), RoomHeight(), alpha);
}
BUILTIN(draw_background_tiled) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    const float x = KLGF(args, 1), y = KLGF(args, 2);
    // Unit scale, white and the current draw alpha stand in for the arguments the ext form reads.
    BackgroundTiled(b, 0xFFFFFF, x, y, 1.0f, 1.0f, GR_GetDrawAlphaF());
}
BUILTIN(draw_background_tiled_ext) {
    (void)result;
    (void)self;
    const SBackgroundArg b = BackgroundArg(args);
    if (b.Missing()) return;
    const float x = KLGF(args, 1), y = KLGF(args, 2), xs = KLGF(args, 3), ys = KLGF(args, 4);
    const uint32_t colour = uint32_t(KLGI32(args, 5));
    // The scales are args[3] and args[4], the colour args[5] and alpha args[6].
    BackgroundTiled(b, colour, x, y, xs, ys, KLGF(args, 6));
}

// ---- vector sprite shapes --------------------------------------------------------------------

// The shapes of vector sprites; a missing sprite is reported.
bool ShapeSprite(const SValue* args) {
    // Only existence is tested here; the sprite's kind is not checked.
    if (Sprite_Exists(KLGI32(args, 0))) return true;
    Code_Error_Report("Trying to draw non-existing sprite.", false);
    return false;
}
BUILTIN(collision_shape) {
    (void)self;
    if (!ShapeSprite(args)) return;
    const CSprite* s = Sprite_Get(KLGI32(args, 0));
    // The shape index is an integer; the remaining seven arguments are floats. Any non-zero answer
    // from ShapeContainsPoint becomes true. With a missing sprite the result is left as preset.
    result.SetBool(s->ShapeContainsPoint(KLGI32(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5), KLGF(args, 6),
                                         KLGF(args, 7), KLGF(args, 8)) != 0);
}
// sprite, shape, depth, clip depth, x, y, x scale, y scale, angle, colour, fringe colour, alpha.
BUILTIN(draw_shape) {
    (void)result;
    (void)self;
    if (!ShapeSprite(args)) return;
    // The read order differs from the call order. The colours, args[9] and args[10] read as
    // unsigned, come after the three integers. The floats args[4] to args[8] follow, and alpha
    // args[11] is last.
    Sprite_Get(KLGI32(args, 0))
        ->DrawShape(KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGU32(args, 9), KLGU32(args, 10), KLGF(args, 4), KLGF(args, 5),
                    KLGF(args, 6), KLGF(args, 7), KLGF(args, 8), KLGF(args, 11));
}
BUILTIN(draw_shape_string) {
    (void)result;
    (void)self;
    // Only the existence check and its report run; no other argument is read.
    ShapeSprite(args);
}

}  // namespace

// A global that starts out null; nothing in this file reads or writes it afterwards.
CInstance* Graphics_InstanceBeingDrawn = nullptr;

void draw_self_native(CInstance* instance) {
    // A null instance returns silently, with no report.
    if (!instance) return;
    const CSprite* s = Sprite_Get(instance->spriteIndex);
    if (!s) {
        Code_Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    // DrawInstance receives the whole instance, so this path applies no subimage rule of its own.
    s->DrawInstance(instance);
}

void draw_sprite_native(CInstance* instance, int sprite, int subimage, float x, float y) {
    const CSprite* s = Sprite_Get(sprite);
    if (!s) {
        // Unlike the script path, a missing sprite is reported through VM_Error with its index.
        VM_Error("Unable to render sprite %d\n", sprite);
        return;
    }
    // A negative subimage takes the instance's image index without std::floor. Any value still
    // negative is clamped to 0 on the next line.
    if (subimage < 0 && instance) subimage = Real_TruncToInt32(instance->GetImageIndex());
    s->DrawSimple(subimage < 0 ? 0 : subimage, x, y);
}

void draw_sprite_ext_native(CInstance* instance, int sprite, int subimage, float x, float y, float xscale, float yscale, float angle,
                            uint32_t colour, float alpha) {
    const CSprite* s = Sprite_Get(sprite);
    if (!s) {
        VM_Error("Unable to render sprite %d\n", sprite);
        return;
    }
    if (subimage < 0 && instance) subimage = Real_TruncToInt32(instance->GetImageIndex());
    // The colour is masked to its low 24 bits before drawing. For example, 0xFF00FF00 arrives as
    // 0x00FF00.
    s->Draw(colour & 0xFFFFFFu, float(subimage < 0 ? 0 : subimage), x, y, xscale, yscale, angle, alpha);
}

void SpriteDraw_RegisterFunctions() {
// The name is stringized, so each script name is exactly the routine's suffix. Each count must
// equal the highest argument index the routine reads plus one; draw_sprite_general, for instance,
// reads args[0] to args[15], so it registers 16.
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
    REG(draw_self, 0);
    REG(draw_sprite, 4);
    REG(draw_sprite_ext, 9);
    REG(draw_sprite_pos, 11);
    REG(draw_sprite_part, 8);
    REG(draw_sprite_part_ext, 12);
    REG(draw_sprite_general, 16);
    REG(draw_sprite_stretched, 6);
    REG(draw_sprite_stretched_ext, 8);
    REG(draw_sprite_tiled, 4);
    REG(draw_sprite_tiled_ext, 8);
    REG(draw_background, 3);
    REG(draw_background_ext, 8);
    REG(draw_background_part, 7);
    REG(draw_background_part_ext, 11);
    REG(draw_background_general, 15);
    REG(draw_background_stretched, 5);
    REG(draw_background_stretched_ext, 7);
    REG(draw_background_tiled, 3);
    REG(draw_background_tiled_ext, 7);
    REG(collision_shape, 9);
    REG(draw_shape, 12);
    REG(draw_shape_string, 11);
#undef REG
}
