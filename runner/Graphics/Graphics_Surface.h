// Surfaces: off-screen render targets addressed by integer ids, the target
// stack and the surface draws.
#pragma once
#include <cstdint>

class TBitmap;

struct SSurface {
    int32_t id = -1;
    int32_t texture = -1;  // texture table index, -1 while being made again
    int32_t width = 0, height = 0;  // as asked for (the texture may be larger)
};

// Surfaces' render targets get a depth buffer (surface_depth_disable clears it).
extern bool GR_SurfaceDepthBuffers;
// Nested surface_set_target calls the stack holds.
constexpr int32_t kSurfaceStackSize = 17;

SSurface* GR_Surface_Get(int32_t id);
bool GR_Surface_Exists(int32_t id);
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id);  // id -1: a new one; -1 on failure
int32_t GR_Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t format);
void GR_Surface_Free(int32_t id, bool force);
bool GR_Surface_IsOnStack(int32_t id);
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
void GR_Surface_FreeAll();
int32_t GR_Surface_GetWidth(int32_t id);   // -1 for an id that is not present
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);  // texture table index or -1
bool GR_Surface_SetTarget(int32_t slot, int32_t id);
bool surface_reset_target_native();
int32_t GR_Surface_GetTarget();
int32_t GR_Surface_GetTargetExt(int32_t slot);
int32_t GR_Surface_StackDepth();

void GR_Surface_Draw(int32_t id, float x, float y);
void GR_Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float angleDegrees, float alpha);
void GR_Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height, float alpha);
// The whole surface onto the display 1 : 1 at (x, y) as a framebuffer copy,
// where a white, opaque, unblended draw of it under the built-in program
// would give the same pixels (the caller has switched blending, depth,
// stencil, alpha test and fog off); false, having done nothing, otherwise.
// A copy costs the software rasteriser a fraction of the textured draw.
bool GR_Surface_CopyToDisplay(int32_t id, float x, float y, float width, float height);
bool GR_Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float alpha);
void GR_Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float width, float height,
                            float x, float y, float xscale, float yscale, float angleDegrees, float alpha);
void GR_Surface_DrawTiled(int32_t id, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
// Copies the source's rectangle into the destination with its top-left at (x, y),
// one texel per pixel, replacing the pixels (alpha included). false when either
// surface is missing.
bool GR_Surface_CopyPart(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
                         int32_t height);
// The largest side a surface may have; a pixel read larger than that is refused.
constexpr int32_t GR_SurfaceMaxSide = 8192;
TBitmap* GR_Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);  // null on failure
int32_t Surface_CountLive();  // surfaces that exist (debug_event "ResourceCounts")
// Lets buffer_get_surface and buffer_set_surface reach the surfaces' pixels.
void GR_Surface_InstallBufferAccess();
// The ids of the surfaces in table order (ascending), at most max; answers how many.
int32_t Surface_ListIds(int32_t* ids, int32_t max);
