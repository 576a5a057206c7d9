// The surface built-ins: creating, resizing and freeing off-screen targets,
// making them the drawing target through the surface stack, drawing them like
// images, copying between them, reading their pixels and saving them as PNG.
#include <cstdint>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Debug/Debug_Link.h"
#include "Function/Function_Graphics.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// Script built-ins for off-screen surfaces: creating, resizing, freeing and querying them, making
// them the drawing target, drawing them, saving them, reading their pixels and copying between
// them. Most built-ins read their arguments through the KLG getters, check the surface id and then
// call the GR_Surface layer, which owns the surfaces, the target stack and the application
// surface. Drawing, saving, pixel reads and copies share SurfaceThere, so a missing id reports one
// error and does nothing. Pixel reads go through ReadSurface, which flushes the draw batch first.
// InitSurfaceFunctions registers every built-in here with its argument count.
#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int argc, SValue* args)
#define UNUSED_ARGS (void)result, (void)argc, (void)args

// The largest width or height that surface_resize accepts: 8192 passes and 8193 is refused.
constexpr int32_t kMaxSurfaceSide = 8192;

// Arguments are read in order, so a type error names the first wrong one.
void ReadFloats(const SValue* args, int first, int n, float* out) {
    for (int i = 0; i < n; ++i) out[i] = KLGF(args, first + i);
}

// The draw, save, pixel and copy members do nothing for a missing surface.
bool SurfaceThere(int32_t id) {
    if (GR_Surface_Exists(id)) return true;
    Code_Error_Report("Trying to use non-existing surface.", false);
    return false;
}

void AnswerNewSurface(SValue& result, int32_t width, int32_t height, int32_t id) {
    result.SetReal(id);
    // A negative id is still answered as it is, but only a non-negative id gets a debug message.
    if (id >= 0 && Debug_MessagesOn()) Debug_QueueMessage(4, "Create %ix%i surface (id %i)", width, height, id);
}

bool SizeIsZero(int32_t width, int32_t height) {
    // Only an exact 0 is caught here, so a negative side passes on to the create call. It returns
    // true when the caller must stop.
    if (width != 0 && height != 0) return false;
    VM_Error("Can't create a surface with either a width or height of 0");
    return true;
}

BUILTIN(surface_create) {
    UNUSED_ARGS;
    const int32_t w = KLGI32(args, 0), h = KLGI32(args, 1);
    // Preset so that a refused size answers -1.
    result.SetReal(-1);
    if (SizeIsZero(w, h)) return;
    AnswerNewSurface(result, w, h, GR_Surface_Create(w, h, -1));
}

BUILTIN(surface_create_special) {
    UNUSED_ARGS;
    const int32_t w = KLGI32(args, 0), h = KLGI32(args, 1);
    result.SetReal(-1);
    if (SizeIsZero(w, h)) return;
    // The third script argument goes on as the last parameter of the special create, and the -1
    // before it matches plain surface_create.
    AnswerNewSurface(result, w, h, GR_Surface_CreateSpecial(w, h, -1, KLGI32(args, 2)));
}

BUILTIN(surface_create_ext) {
    UNUSED_ARGS;
    Code_Error_Report("surface_create_ext() not supported", false);
    // This answers -1 after the report, the same value a refused size gives.
    result.SetReal(-1);
}

BUILTIN(surface_resize) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0), w = KLGI32(args, 1), h = KLGI32(args, 2);
    // Both sides must lie in 1..kMaxSurfaceSide. When they don't, the result is left unset.
    if (w < 1 || w > kMaxSurfaceSide || h < 1 || h > kMaxSurfaceSide) {
        Code_Error_Report("Invalid surface dimensions", false);
        return;
    }
    // The room draw makes the application surface again at its next frame.
    if (id == GR_ApplicationSurface) {
        GR_AppSurfaceResizePending = true;
        GR_AppSurfaceResizeWidth = w;
        GR_AppSurfaceResizeHeight = h;
        // Answers 1 at once, before the resize has happened.
        result.SetReal(1);
        return;
    }
    if (!GR_Surface_Exists(id)) {
        Code_Error_Report("Surface does not exist", false);
        return;
    }
    // When the resize call fails, the result stays unset and nothing is logged.
    if (!GR_Surface_Resize(id, w, h)) return;
    result.SetReal(1);
    if (Debug_MessagesOn()) Debug_QueueMessage(4, "Resize surface to %ix%i (id %i)", w, h, id);
}

BUILTIN(surface_exists) {
    UNUSED_ARGS;
    result.SetReal(GR_Surface_Exists(KLGI32(args, 0)) ? 1 : 0);
}

BUILTIN(surface_free) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    // Negative ids are ignored without any report.
    if (id < 0) return;
    // The stack test comes first, so a surface still set as a target is refused with a shown error
    // before existence is even tested.
    if (GR_Surface_IsOnStack(id)) {
        Code_Error_Show(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the surface stack.", false);
        return;
    }
    // The application surface and unknown ids are skipped silently, unlike the stack refusal
    // above.
    if (id == GR_ApplicationSurface || !GR_Surface_Exists(id)) return;
    GR_Surface_Free(id, false);
    if (Debug_MessagesOn()) Debug_QueueMessage(4, "Free surface (id %i)", id);
}

BUILTIN(surface_get_width) {
    UNUSED_ARGS;
    result.SetReal(GR_Surface_GetWidth(KLGI32(args, 0)));
}
BUILTIN(surface_get_height) {
    UNUSED_ARGS;
    result.SetReal(GR_Surface_GetHeight(KLGI32(args, 0)));
}

// The surface's texture table index, handed out as a texture value.
BUILTIN(surface_get_texture) {
    UNUSED_ARGS;
    const int32_t texture = GR_Surface_GetTexture(KLGI32(args, 0));
    // A negative index answers -1. Otherwise the index itself is packed into the pointer value, so
    // texture 5 reaches the script as pointer value 5.
    if (texture < 0) result.SetReal(-1);
    else result.SetPointer(reinterpret_cast<void*>(intptr_t(texture)), false);
}

BUILTIN(surface_set_target) {
    UNUSED_ARGS;
    // Plain set_target is the same call as set_target_ext with 0 as its first argument.
    result.SetReal(GR_Surface_SetTarget(0, KLGI32(args, 0)) ? 1 : 0);
}
BUILTIN(surface_set_target_ext) {
    UNUSED_ARGS;
    result.SetReal(GR_Surface_SetTarget(KLGI32(args, 0), KLGI32(args, 1)) ? 1 : 0);
}
BUILTIN(surface_get_target) {
    UNUSED_ARGS;
    result.SetReal(GR_Surface_GetTarget());
}
BUILTIN(surface_get_target_ext) {
    UNUSED_ARGS;
    result.SetReal(GR_Surface_GetTargetExt(KLGI32(args, 0)));
}
BUILTIN(surface_reset_target) {
    UNUSED_ARGS;
    result.SetReal(surface_reset_target_native() ? 1 : 0);
}
BUILTIN(surface_depth_disable) {
    UNUSED_ARGS;
    // The global holds the opposite of the argument: passing true turns depth buffers off, and
    // surface_get_depth_disable inverts it back.
    GR_SurfaceDepthBuffers = !KLGB(args, 0);
}
BUILTIN(surface_get_depth_disable) {
    UNUSED_ARGS;
    result.SetReal(GR_SurfaceDepthBuffers ? 0 : 1);
}

// ---- drawing -------------------------------------------------------------------------------

BUILTIN(draw_surface) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    // The coordinates are read before the existence test, so a wrong argument type is reported
    // even for a missing surface.
    const float x = KLGF(args, 1), y = KLGF(args, 2);
    if (SurfaceThere(id)) GR_Surface_Draw(id, x, y);
}
BUILTIN(draw_surface_ext) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    float f[5];
    ReadFloats(args, 1, 5, f);
    const uint32_t colour = KLGU32(args, 6);
    const float alpha = KLGF(args, 7);
    if (SurfaceThere(id)) GR_Surface_DrawExt(id, colour, f[0], f[1], f[2], f[3], f[4], alpha);
}
// The part draws test nothing first: the core draws nothing for a missing surface.
BUILTIN(draw_surface_part) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    float f[6];
    ReadFloats(args, 1, 6, f);
    // The fixed colour 0xFFFFFF, scales of 1 and the current draw alpha make this the plain form
    // of draw_surface_part_ext.
    GR_Surface_DrawPart(id, 0xFFFFFF, f[0], f[1], f[2], f[3], f[4], f[5], 1.0f, 1.0f, GR_GetDrawAlphaF());
}
BUILTIN(draw_surface_part_ext) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    float f[8];
    ReadFloats(args, 1, 8, f);
    const uint32_t colour = KLGU32(args, 9);
    const float alpha = KLGF(args, 10);
    GR_Surface_DrawPart(id, colour, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], alpha);
}
BUILTIN(draw_surface_general) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    float f[9];
    ReadFloats(args, 1, 9, f);
    uint32_t c[4];
    // Arguments 10 to 13 are the four colours, read in order before the alpha at 14.
    for (int i = 0; i < 4; ++i) c[i] = KLGU32(args, 10 + i);
    const float alpha = KLGF(args, 14);
    if (SurfaceThere(id)) GR_Surface_DrawGeneral(id, c[0], c[1], c[2], c[3], f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], alpha);
}
BUILTIN(draw_surface_stretched) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    float f[4];
    ReadFloats(args, 1, 4, f);
    if (SurfaceThere(id)) GR_Surface_DrawStretched(id, 0xFFFFFF, f[0], f[1], f[2], f[3], GR_GetDrawAlphaF());
}
BUILTIN(draw_surface_stretched_ext) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    float f[4];
    ReadFloats(args, 1, 4, f);
    const uint32_t colour = KLGU32(args, 5);
    const float alpha = KLGF(args, 6);
    if (SurfaceThere(id)) GR_Surface_DrawStretched(id, colour, f[0], f[1], f[2], f[3], alpha);
}

void TiledOverRoom(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float alpha) {
    const CRoom* room = Room_Current;
    // With no current room, the area is 0 by 0.
    const float w = room ? float(room->m_width) : 0.0f, h = room ? float(room->m_height) : 0.0f;
    // The two true flags and the 0,0,w,h rectangle are the same for every tiled draw; only
    // position, scale, colour and alpha vary.
    GR_Surface_DrawTiled(id, true, true, colour, x, y, xscale, yscale, 0, 0, w, h, alpha);
}
BUILTIN(draw_surface_tiled) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    const float x = KLGF(args, 1), y = KLGF(args, 2);
    if (SurfaceThere(id)) TiledOverRoom(id, 0xFFFFFF, x, y, 1.0f, 1.0f, GR_GetDrawAlphaF());
}
BUILTIN(draw_surface_tiled_ext) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    float f[4];
    ReadFloats(args, 1, 4, f);
    const uint32_t colour = KLGU32(args, 5);
    const float alpha = KLGF(args, 6);
    if (SurfaceThere(id)) TiledOverRoom(id, colour, f[0], f[1], f[2], f[3], alpha);
}

// ---- pixels, files and copies --------------------------------------------------------------

// w x h pixels of the surface from (x, y), or null when they cannot be read.
uint32_t* ReadSurface(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    // With no device up, or with an empty size, nothing is read and null comes back.
    if (!GR_GLDeviceUp || w < 1 || h < 1) return nullptr;
    // Flushing first puts any batched draws into the texture before its pixels are read.
    GR_Batch_Flush();
    const SSurface* s = GR_Surface_Get(id);
    CTexture* t = s ? GR_Texture_GetGLObject(s->texture) : nullptr;
    // The caller owns the returned block and frees it with VN_Free, as SaveSurface and PixelWord
    // do.
    return t ? Graphics_ReadSurfacePixels(t, x, y, w, h) : nullptr;
}

void SaveSurface(int32_t id, const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
    // A null or empty name returns before the existence test, so a missing surface goes unreported
    // in that case.
    if (!name || !*name || !SurfaceThere(id)) return;
    const SSurface* s = GR_Surface_Get(id);
    // Only the part inside the surface can be read.
    if (x < 0 || y < 0 || w < 1 || h < 1 || int64_t(x) + w > s->width || int64_t(y) + h > s->height) return;
    if (uint32_t* pixels = ReadSurface(id, x, y, w, h)) {
        write_png_file(name, pixels, w, h);
        VN_Free(pixels);
    }
}

BUILTIN(surface_save) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    // Width and height are asked for before the id is tested. SaveSurface still reports a missing
    // surface unless the name is empty.
    SaveSurface(id, KLGS(args, 1), 0, 0, GR_Surface_GetWidth(id), GR_Surface_GetHeight(id));
}
BUILTIN(surface_save_part) {
    UNUSED_ARGS;
    const int32_t id = KLGI32(args, 0);
    const char* name = KLGS(args, 1);
    const int32_t x = KLGI32(args, 2), y = KLGI32(args, 3), w = KLGI32(args, 4), h = KLGI32(args, 5);
    SaveSurface(id, name, x, y, w, h);
}

// The pixel's word, red in the low byte and alpha in the top; 0 outside the surface.
uint32_t PixelWord(int32_t id, int32_t x, int32_t y) {
    const SSurface* s = GR_Surface_Get(id);
    // Coordinates outside the surface answer 0 without reading anything. x equal to the width is
    // already outside.
    if (!s || x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
    uint32_t word = 0;
    if (uint32_t* pixel = ReadSurface(id, x, y, 1, 1)) {
        word = pixel[0];
        VN_Free(pixel);
    }
    return word;
}

BUILTIN(surface_getpixel) {
    UNUSED_ARGS;
    // Preset to 0, which is the answer a missing surface keeps.
    result.SetReal(0);
    const int32_t id = KLGI32(args, 0);
    const int32_t x = KLGI32(args, 1), y = KLGI32(args, 2);
    // The mask drops the top byte, so a word 0x80336699 answers 0x336699. Only the _ext form keeps
    // alpha.
    if (SurfaceThere(id)) result.SetReal(PixelWord(id, x, y) & 0xFFFFFFu);
}
BUILTIN(surface_getpixel_ext) {
    UNUSED_ARGS;
    result.SetReal(0);
    const int32_t id = KLGI32(args, 0);
    const int32_t x = KLGI32(args, 1), y = KLGI32(args, 2);
    if (SurfaceThere(id)) result.SetReal(PixelWord(id, x, y));
}

BUILTIN(surface_copy) {
    UNUSED_ARGS;
    const int32_t destination = KLGI32(args, 0), x = KLGI32(args, 1), y = KLGI32(args, 2), source = KLGI32(args, 3);
    // A missing destination stops before the source is tested, so at most one error is reported.
    if (!SurfaceThere(destination) || !SurfaceThere(source)) return;
    // The whole source, from its 0,0 corner, goes to x,y of the destination.
    GR_Surface_CopyPart(destination, x, y, source, 0, 0, GR_Surface_GetWidth(source), GR_Surface_GetHeight(source));
}
BUILTIN(surface_copy_part) {
    UNUSED_ARGS;
    int32_t v[8];
    // All eight arguments are read first. As in surface_copy's call, v holds destination, x, y,
    // source, then source x, source y, width and height.
    for (int i = 0; i < 8; ++i) v[i] = KLGI32(args, i);
    if (!SurfaceThere(v[0]) || !SurfaceThere(v[3])) return;
    GR_Surface_CopyPart(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

}  // namespace

void InitSurfaceFunctions() {
    GR_Surface_InstallBufferAccess();
// Each count is the number of arguments the built-in reads; for example, draw_surface_general's 15
// matches its reads of arguments 0 to 14.
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
    REG(surface_create, 2);
    REG(surface_create_special, 3);
    REG(surface_create_ext, 3);
    REG(surface_resize, 3);
    REG(surface_exists, 1);
    REG(surface_free, 1);
    REG(surface_get_width, 1);
    REG(surface_get_height, 1);
    REG(surface_get_texture, 1);
    REG(surface_set_target, 1);
    REG(surface_set_target_ext, 2);
    REG(surface_get_target, 0);
    REG(surface_get_target_ext, 1);
    REG(surface_reset_target, 0);
    REG(surface_depth_disable, 1);
    REG(surface_get_depth_disable, 0);
    REG(draw_surface, 3);
    REG(draw_surface_ext, 8);
    REG(draw_surface_part, 7);
    REG(draw_surface_part_ext, 11);
    REG(draw_surface_general, 15);
    REG(draw_surface_stretched, 5);
    REG(draw_surface_stretched_ext, 7);
    REG(draw_surface_tiled, 3);
    REG(draw_surface_tiled_ext, 7);
    REG(surface_save, 2);
    REG(surface_save_part, 6);
    REG(surface_getpixel, 3);
    REG(surface_getpixel_ext, 3);
    REG(surface_copy, 4);
    REG(surface_copy_part, 8);
#undef REG
}

// A direct-call form of surface_set_target, using the same first argument 0.
bool surface_set_target_native(int32_t id) { return GR_Surface_SetTarget(0, id); }
