// Texture query and texture state built-ins. Texture values handed to scripts
// are texture indices or page references made by the texture table, never
// addresses; every value taken back goes through the table's resolver, so a
// stale or forged value is simply no texture.
#include "Function/Function_Texture.h"

#include <cmath>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Object/Object_Instance.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

// Texture built-ins: texture and UV lookups for sprites, backgrounds and fonts, queries on script
// texture values, and setters for sampler state and the global texture scale. SetTextureValue
// hands a texture out as a page reference for page entries, or as a texture index otherwise.
// Values come back through GR_Texture_ResolveScriptValue or GR_Texture_ScriptTextureIndex, and
// anything that doesn't resolve to the needed kind gets a fixed fallback answer. EntryUVs builds
// UV arrays from an entry and its page, with kDefaultUVs when either is missing.
// Graphics_MakeMixedArray fills a one-row array from parallel number and text lists.
void Graphics_MakeMixedArray(SValue& result, int n, const double* numbers, const char* const* texts) {
    result.SetUndefined();
    // The value is cleared and made an array before any element is set.
    result.pArray = SRefArray::New(&result);
    result.kind = VALUE_ARRAY;
    // Elements are set from the last index down to 0.
    for (int i = n - 1; i >= 0; --i) {
        SValue v;
        // A non-null text wins over the number at the same index; with no numbers list, the
        // element is 0.
        if (texts && texts[i])
            v.SetString(texts[i]);
        else
            v.SetReal(numbers ? numbers[i] : 0.0);
        Code_SetArrayElement(&result, &v, i);
        v.SetUndefined();
    }
}

namespace {

#define BUILTIN(name) void F_##name(SValue& result, CInstance* self, CInstance*, int, SValue* args)

// Used when an entry or its page is missing. In EntryUVs' layout it means a 0,0 to 1,1 rectangle,
// zero offsets and ratios of 1. Fonts use only the first four values.
constexpr double kDefaultUVs[8] = {0, 0, 1, 1, 0, 0, 1, 1};

// The script value of what a resource draws from.
void SetTextureValue(SValue& result, const TextureRef& ref) {
    // A page entry becomes a 64-bit page reference; anything else answers its texture index as a
    // real.
    if (ref.IsEntry())
        result = SValue::Int64(GR_Texture_PageReference(ref.entry));
    else
        result.SetReal(double(ref.texture));
}

// The UV array of a page entry on its page; false when the entry or its page is gone.
bool EntryUVs(TPE handle, double* uvs) {
    const STexturePageEntry* e = TPE_Get(handle);
    const STextureEntry* page = e ? GR_Texture_Get(e->tp) : nullptr;
    if (!e || !page) return false;
    // w and h are reciprocals of the texel sizes, so dividing by them multiplies by the texel
    // size. With texelWidth 1/1024 and x 256, uvs[0] is 0.25.
    const float w = 1.0f / page->texelWidth, h = 1.0f / page->texelHeight;
    uvs[0] = double(float(e->x) / w);
    uvs[1] = double(float(e->y) / h);
    // The far corner is the entry's position plus its cropped size.
    uvs[2] = double(float(e->x + e->cropW) / w);
    uvs[3] = double(float(e->y + e->cropH) / h);
    uvs[4] = double(e->xo);
    uvs[5] = double(e->yo);
    // Size over original size, or 1 when the original is 0; w 32 with ow 64 gives 0.5.
    uvs[6] = e->ow != 0 ? double(float(e->w) / float(e->ow)) : 1.0;
    uvs[7] = e->oh != 0 ? double(float(e->h) / float(e->oh)) : 1.0;
    return true;
}

void SetUVs(SValue& result, TPE entry, int n) {
    double uvs[8];
    if (!entry || !EntryUVs(entry, uvs)) {
        Graphics_MakeRealArray(result, kDefaultUVs, n);
        return;
    }
    // n limits how many of the eight values go into the array.
    Graphics_MakeRealArray(result, uvs, n);
}

int FrameFor(CInstance* self, int subimage) {
    // A negative subimage means the calling instance's current frame, floored, so image index 2.7
    // gives frame 2. Without an instance, the negative value is passed on unchanged.
    if (subimage < 0 && self) return Real_TruncToInt32(std::floor(double(self->GetImageIndex())));
    return subimage;
}

// ---- sprites, backgrounds, fonts -------------------------------------------------------------

BUILTIN(sprite_get_texture) {
    const int32_t index = KLGI32(args, 0), subimage = KLGI32(args, 1);
    const CSprite* s = Sprite_Get(index);
    // A missing sprite is reported and the result is left unset.
    if (!s) {
        Code_Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    // Any non-bitmap sprite answers -1. The vector kind gets its own message, and every other kind
    // gets the skeleton one.
    if (s->m_kind != SPRITE_BITMAP) {
        result.SetReal(-1);
        Code_Error_Report(s->m_kind == SPRITE_VECTOR ? "sprite_get_texture: not supported for vector sprites"
                                                     : "sprite_get_texture: not supported for skeleton based sprites",
                          false);
        return;
    }
    SetTextureValue(result, s->GetTexture(FrameFor(self, subimage)));
}
BUILTIN(sprite_get_uvs) {
    const int32_t index = KLGI32(args, 0), subimage = KLGI32(args, 1);
    const CSprite* s = Sprite_Get(index);
    if (!s) {
        Code_Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    if (s->m_kind != SPRITE_BITMAP) {
        // Here one message serves every non-bitmap kind, and the result stays unset.
        Code_Error_Report("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    SetUVs(result, s->GetTexture(FrameFor(self, subimage)).entry, 8);
}
const CBackground* BackgroundArg(const SValue* args) {
    const int32_t index = KLGI32(args, 0);
    // Both the existence test and a non-null Get are needed before the background is used.
    if (Background_Exists(index))
        if (const CBackground* b = Background_Get(index)) return b;
    Code_Error_Report("Trying to get texture from non-existing background.", false);
    return nullptr;
}
BUILTIN(background_get_texture) {
    (void)self;
    if (const CBackground* b = BackgroundArg(args)) SetTextureValue(result, b->GetTexture());
}
BUILTIN(background_get_uvs) {
    (void)self;
    if (const CBackground* b = BackgroundArg(args)) SetUVs(result, b->GetTexture().entry, 8);
}
const CFont* FontArg(const SValue* args) {
    const int32_t index = KLGI32(args, 0);
    if (Font_Exists(index))
        if (const CFont* f = Font_Get(index)) return f;
    Code_Error_Report("trying to get texture from non-existing font", false);
    return nullptr;
}
BUILTIN(font_get_texture) {
    (void)self;
    if (const CFont* f = FontArg(args)) SetTextureValue(result, f->GetTexture());
}
BUILTIN(font_get_uvs) {
    (void)self;
    // Fonts get only the first four UV values.
    if (const CFont* f = FontArg(args)) SetUVs(result, f->GetTexture().entry, 4);
}

// ---- texture values ----------------------------------------------------------------------------

BUILTIN(texture_get_uvs) {
    (void)self;
    int texture = -1;
    TPE entry;
    // Anything that doesn't resolve to a page entry, including a plain texture index, answers the
    // default UVs.
    if (GR_Texture_ResolveScriptValue(KLGPtrOrInt(args, 0), &texture, &entry) != SCRIPT_TEXTURE_PAGE) entry = TPE{};
    SetUVs(result, entry, 8);
}
// Only texture indices are textures here; a page reference is not.
int TextureIndexArg(const SValue* args) {
    int texture = -1;
    TPE entry;
    return GR_Texture_ResolveScriptValue(KLGPtrOrInt(args, 0), &texture, &entry) == SCRIPT_TEXTURE_INDEX ? texture : -1;
}
BUILTIN(texture_exists) {
    (void)self;
    const int texture = TextureIndexArg(args);
    // The resolver's negative answer is tested first, so GR_Texture_Exists only ever sees indices.
    result.SetReal(texture >= 0 && GR_Texture_Exists(texture) ? 1.0 : 0.0);
}
BUILTIN(texture_get_width) {
    (void)self;
    const int texture = TextureIndexArg(args);
    // A value that isn't a texture index answers 1, not 0.
    result.SetReal(texture >= 0 ? double(GR_Texture_GetUsedWidth(texture)) : 1.0);
}
BUILTIN(texture_get_height) {
    (void)self;
    const int texture = TextureIndexArg(args);
    result.SetReal(texture >= 0 ? double(GR_Texture_GetUsedHeight(texture)) : 1.0);
}

// ---- sampler state and the reduction factor ---------------------------------------------------

BUILTIN(texture_set_interpolation) {
    (void)result;
    (void)self;
    GR_Texture_SetInterpolation(KLGB(args, 0) ? 1 : 0);
}
BUILTIN(texture_set_interpolation_ext) {
    (void)result;
    (void)self;
    const int32_t sampler = KLGI32(args, 0);
    const bool on = KLGB(args, 1);
    // Only samplers 0 to 7 are changed; any other number is ignored without a report.
    if (sampler >= 0 && sampler < 8) GR_Texture_SetInterpolationExt(sampler, on ? 1 : 0);
}
BUILTIN(texture_set_repeat) {
    (void)result;
    (void)self;
    GR_Texture_SetRepeat(KLGB(args, 0) ? 1 : 0);
}
BUILTIN(texture_set_repeat_ext) {
    (void)result;
    (void)self;
    const int32_t sampler = KLGI32(args, 0);
    const bool on = KLGB(args, 1);
    if (sampler >= 0 && sampler < 8) GR_Texture_SetRepeatExt(sampler, on ? 1 : 0);
}
BUILTIN(texture_set_blending) {
    (void)result;
    (void)self;
    (void)KLGB(args, 0);
    // The argument is read only so that a wrong type is still reported; the built-in itself only
    // flushes the batch.
    GR_Batch_Flush();
}
BUILTIN(texture_preload) {
    (void)result;
    (void)self;
    const int texture = GR_Texture_ScriptTextureIndex(KLGPtrOrInt(args, 0));
    // Nothing is prefetched when the value yields a negative index.
    if (texture >= 0) GR_Texture_Prefetch(texture);
}
BUILTIN(texture_set_priority) {
    (void)result;
    (void)self;
    const int texture = GR_Texture_ScriptTextureIndex(KLGPtrOrInt(args, 0));
    const int32_t priority = KLGI32(args, 1);
    // The integer priority is passed on as a float.
    if (texture >= 0) GR_Texture_SetPriority(texture, float(priority));
}
BUILTIN(texture_global_scale) {
    (void)result;
    (void)self;
    const int32_t scale = KLGI32(args, 0);
    // scale & (scale - 1) clears the lowest set bit, so it is 0 only for powers of two. 8 & 7 is 0
    // and passes, 6 & 5 is 4 and is refused, and 0 and negatives fail the first test.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        VM_Error("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    GR_TextureScale = scale;
}

}  // namespace

void Texture_RegisterFunctions() {
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
    REG(sprite_get_texture, 2);
    REG(sprite_get_uvs, 2);
    REG(background_get_uvs, 2);
    REG(font_get_uvs, 2);
    REG(background_get_texture, 1);
    REG(font_get_texture, 1);
    REG(texture_get_uvs, 1);
    REG(texture_exists, 1);
    REG(texture_get_width, 1);
    REG(texture_get_height, 1);
    REG(texture_set_interpolation, 1);
    REG(texture_set_interpolation_ext, 2);
    REG(texture_set_repeat, 1);
    REG(texture_set_repeat_ext, 2);
    REG(texture_set_blending, 1);
    REG(texture_preload, 1);
    REG(texture_set_priority, 2);
    REG(texture_global_scale, 1);
#undef REG
}
