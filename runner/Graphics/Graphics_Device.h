// Bringing the GL ES 2 device up, what it can do, the display queries, pixel
// read-back and the release of GL objects at game end.
#pragma once
#include <cstdint>

class CDsMap;
class CTexture;
class TBitmap;

extern bool GR_GLDeviceUp;
// The display drawable's size in pixels, set by the platform shell.
extern int GR_DisplayWidth, GR_DisplayHeight;
void GR_SetDisplaySize(int width, int height);

struct SGLCapabilities {
    int32_t maxTextureSize = 2048;
    char* glslVersion = nullptr;  // a copy; "0" when GL gives none
    int32_t major = 1, minor = 0;
    bool vertexBuffers = true;
    bool npot = false;
    bool depth24 = false, packedDepthStencil = false, stencil8 = false;
    bool anisotropic = false;
    int32_t maxAnisotropy = 1;
};
extern SGLCapabilities GR_Caps;
extern int GR_InterpolationOption;  // option flag bit 3
extern bool GR_KeepAspectOption;    // option flag bit 4
extern bool GR_VSync;               // of display_reset
// The display's antialiasing level (display_aa): the drawable is made without
// multisampling, and display_reset's level is not used, so it stays 0.
extern int32_t GR_DisplayAA;

// The 1 x 1 white texture untextured primitives pass to the batch.
extern CTexture* GR_WhiteTexture;
extern int GR_WhiteTextureIndex;

bool GR_D3D_Init(void* context, int width, int height, uint32_t optionFlags);
int GL_InitDevice(void* context, int width, int height, uint32_t optionFlags);
void GL_ReadCapabilities();
// The device's texts and texture size limit into a device-information map.
void GL_QueryInfo(CDsMap* map);
void GR_ReleaseGL();
void GR_Shutdown();

// The default circle: 24 segments, 25 points (the last repeats the first).
void GR_InitCircleTable();

int Display_GetWidth();
int Display_GetHeight();
int Display_GetColourDepth();  // 32
int Display_GetFrequency();    // 60
int Display_SetSize(int w, int h, int frequency, int depth);  // 1, after a display reset
void Display_SetVSync(bool vsync);

// w x h pixels (R, G, B, A bytes, top row first) of the current target in a new
// block (VN_Free); null for an empty rectangle.
uint32_t* GR_ReadScreen(int, int, int x, int y, int w, int h);
uint32_t GR_GetPixel(int x, int y);
// The rectangle of the current target as a new 32-bit bitmap, clipped to start at
// (0, 0) and to the culling rectangle's size; null when nothing is left.
TBitmap* GR_ReadScreenToBitmap(int x, int y, int w, int h);
// Writes w x h pixels into the texture at (x, y), clipped to it row by row.
// w x h pixels (MemoryManager block) of a surface's texture read through its
// framebuffer, rows in GL order from row y; null without framebuffer.
uint32_t* Graphics_ReadSurfacePixels(CTexture* texture, int x, int y, int w, int h);
void GR_Texture_UpdateRegion(const uint32_t* pixels, CTexture* texture, int x, int y, int w, int h);
