/*
 * Brings up and tears down the GL device side of the renderer and reads pixels back.
 * GL_ReadCapabilities fills GR_Caps from the version and extension strings. GL_InitDevice resets
 * GL state, restores shaders and builds the default programs, and GR_D3D_Init wraps it: it empties
 * the surfaces and the texture table, resets state and viewport, then makes the 1x1 white texture
 * again in the fresh table. GR_ReadScreen reads the window or a surface into a VN_Alloc'd top-down
 * RGBA block, which the bitmap grab and pixel query build on. Texture region updates and surface
 * reads flush the vertex batch first.
 */
#include "Graphics/Graphics_Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_DsMap.h"

bool GR_GLDeviceUp = false;
int GR_DisplayWidth = 0, GR_DisplayHeight = 0;
SGLCapabilities GR_Caps;
// Bit 3 of the init option flags.
int GR_InterpolationOption = 0;
// Bit 4 of the init option flags.
bool GR_KeepAspectOption = false;
bool GR_VSync = false;
int32_t GR_DisplayAA = 0;
// 1x1 white texel, kept both as a table index and as the object that index held when it was made.
CTexture* GR_WhiteTexture = nullptr;
int GR_WhiteTextureIndex = -1;

namespace {

// A null GL string prints and searches as empty.
const char* Text(const char* s) { return s ? s : ""; }

// VN_Alloc'd copy including the terminator; the caller frees it with VN_Free.
char* CopyText(const char* text) {
    const size_t n = strlen(text) + 1;
    auto* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// "OpenGL ES M.m" anywhere in the version text (drivers add their own words around it).
bool ParseESVersion(const char* version, int* major, int* minor) {
    const char* at = strstr(version, "OpenGL ES ");
    if (!at) return false;
    at += 10;
    if (*at < '0' || *at > '9') return false;
    int ma = 0, mi = 0;
    while (*at >= '0' && *at <= '9') ma = ma * 10 + (*at++ - '0');
    if (*at++ != '.' || *at < '0' || *at > '9') return false;
    while (*at >= '0' && *at <= '9') mi = mi * 10 + (*at++ - '0');
    *major = ma;
    *minor = mi;
    return true;
}

}  // namespace

void GR_SetDisplaySize(int width, int height) {
    GR_DisplayWidth = width;
    GR_DisplayHeight = height;
}

void GL_ReadCapabilities() {
    SGLCapabilities& c = GR_Caps;
    const char* version = GLC_GetString(GL_VERSION);
    g_pDebugConsole->Output("OpenGL: version string %s\n", Text(version));
    // Any previous copy is freed, so a repeated device init replaces it.
    VN_Free(c.glslVersion);
    c.glslVersion = nullptr;
    g_pDebugConsole->Output("OpenGL: vendor string %s\n", Text(GLC_GetString(GL_VENDOR)));
    // Starts from the current value, so a query that writes nothing keeps it.
    GLint maxSize = c.maxTextureSize;
    GLC_GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    c.maxTextureSize = maxSize;
    if (const char* glsl = GLC_GetString(GL_SHADING_LANGUAGE_VERSION)) {
        c.glslVersion = CopyText(glsl);
        g_pDebugConsole->Output("OpenGL GLSL: version string %s\n", glsl);
    } else {
        g_pDebugConsole->Output("Error finding GLSL version, using 0\n");
        c.glslVersion = CopyText("0");
    }
    version = Text(version);
    // "ES-CM" has a dash where ParseESVersion expects a space, so this profile needs its own
    // match. A text that matches neither keeps the earlier major and minor.
    if (strstr(version, "OpenGL ES-CM 1.1")) {
        c.major = 1;
        c.minor = 1;
    } else {
        ParseESVersion(version, &c.major, &c.minor);
    }
    // With minor never negative, this is true for any major of 2 or more.
    const bool atLeast2 = c.major > 2 || (c.major == 2 && c.minor >= 0);
    if (strstr(version, "OpenGL ES 2.0") || c.major >= 2 || (c.major == 1 && c.minor >= 1)) {
        c.vertexBuffers = true;
        g_pDebugConsole->Output("OpenGL: VBOs supported\n");
        if (atLeast2) {
            c.npot = true;
            g_pDebugConsole->Output("OpenGL: Non-power-of-two textures supported\n");
        }
    }
    const char* extensions = GLC_GetString(GL_EXTENSIONS);
    g_pDebugConsole->Output("Extensions:\n%s\n", Text(extensions));
    if (extensions && strstr(extensions, "GL_OES_depth24")) {
        c.depth24 = true;
        g_pDebugConsole->Output("OpenGL: 24bit depth supported\n");
    }
    if (extensions && strstr(extensions, "GL_OES_packed_depth_stencil")) {
        c.packedDepthStencil = true;
        g_pDebugConsole->Output("OpenGL: packed 24bit depth/8bit stencil supported\n");
    }
    // Separate 8-bit stencil comes either from the extension or from ES 2 or later.
    if ((extensions && strstr(extensions, "GL_OES_stencil8")) || atLeast2) {
        c.stencil8 = true;
        g_pDebugConsole->Output("OpenGL: seperate 8bit stencil supported\n");
    }
    if (extensions && strstr(extensions, "GL_EXT_texture_filter_anisotropic")) {
        // Clears any pending error, then sets the anisotropy on the bound texture. Only if that
        // raises no error is the extension counted and its maximum read.
        GLC_GetError();
        GLC_TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
        if (GLC_GetError() == GL_NO_ERROR) {
            c.anisotropic = true;
            GLint most = 1;
            GLC_GetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
            c.maxAnisotropy = most;
            g_pDebugConsole->Output("Anisotropic filtering supported, max aniso %d\n", most);
        }
    }
    // Non-power-of-two support can come from this extension even below ES 2.
    if (extensions && strstr(extensions, "GL_OES_texture_npot")) {
        c.npot = true;
        g_pDebugConsole->Output("OpenGL: Non-power-of-two textures supported (through extension)\n");
    }
}

// Stores the five GL strings and the maximum texture size in the map under the GL names; a null
// map does nothing.
void GL_QueryInfo(CDsMap* map) {
    if (!map) return;
    const struct {
        const char* key;
        GLenum name;
    } texts[] = {{"GL_VERSION", GL_VERSION},
                 {"GL_VENDOR", GL_VENDOR},
                 {"GL_RENDERER", GL_RENDERER},
                 {"GL_EXTENSIONS", GL_EXTENSIONS},
                 {"GL_SHADING_LANGUAGE_VERSION", GL_SHADING_LANGUAGE_VERSION}};
    for (const auto& t : texts) map->AddNamed(t.key, Text(GLC_GetString(t.name)), 0);
    GLint size = 1024;  // what a device that leaves the value unset answers
    GLC_GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    map->AddNamed("GL_MAX_TEXTURE_SIZE", nullptr, size);
}

// The cached array and texture-stage bindings are forgotten so that nothing is skipped as already
// bound. Shaders are restored before the default programs are built. The return value is always 1.
int GL_InitDevice(void*, int, int, uint32_t optionFlags) {
    GR_GLDeviceUp = true;
    GLC_ForgetHeldArrays();
    TexturesM_ForgetStageBindings();
    GLC_DepthRangef(0.0f, 1.0f);
    GLC_Enable(GL_SCISSOR_TEST);
    GLC_Disable(GL_BLEND);
    GLC_Disable(GL_CULL_FACE);
    GLC_Disable(GL_STENCIL_TEST);
    GLC_Disable(GL_DITHER);
    GLC_DepthFunc(GL_LEQUAL);
    GL_ReadCapabilities();
    GR_InterpolationOption = (optionFlags >> 3) & 1;
    GR_KeepAspectOption = (optionFlags >> 4) & 1;
    GR_KeepAspect = GR_KeepAspectOption != 0;
    TexturesM_ResetDefaultTexture();
    ShaderManager_RestoreAll();
    GR_CreateDefaultShaders();
    return 1;
}

bool GR_D3D_Init(void* context, int width, int height, uint32_t optionFlags) {
    // The window is clipped to the display. For example, a 2560x1440 request on a 1920x1080
    // display gives 1920x1080.
    const int w = width < GR_DisplayWidth ? width : GR_DisplayWidth;
    const int h = height < GR_DisplayHeight ? height : GR_DisplayHeight;
    Window_SetSize(w, h);
    GL_InitDevice(context, w, h, optionFlags);
    float identity[16];
    Matrix_Identity(identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    // The text fallback font and the surfaces hold their textures by table
    // index: they are given back while that index is still their own (the
    // font is made again when next used). Kept across the emptying, they
    // would later free whatever took the index.
    GR_Text_ForgetFallback();
    GR_Surface_FreeAll();
    // The table is emptied after the font and surfaces have freed their own indices, and before
    // state defaults are restored.
    GR_Texture_FreeTableMemory();
    g_GPUState.SetDefaults();
    GR_ResetDeviceState();
    GR_Clear(0, 7, 1.0f);
    if (GR_GLDeviceUp) {
        GR_Batch_Flush();
        GR_ViewPort = SViewPort{0, 0, GR_DisplayWidth, GR_DisplayHeight};
        GR_SetViewportGL(0, 0, GR_DisplayWidth, GR_DisplayHeight);
    }
    GR_SetViewTransform(0, 0, float(GR_DisplayWidth), float(GR_DisplayHeight), 0);
    Debug_InitOverlay();
    // The table was just emptied: the white texture gets a slot again.
    CTexture::Free(GR_WhiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    GR_WhiteTextureIndex = GR_Texture_Create(1, 1, &white, 4);
    GR_WhiteTexture = GR_Texture_GetGLObject(GR_WhiteTextureIndex);
    return true;
}

// Releases GL objects before forgetting the default slots, so the next GR_CreateDefaultShaders
// builds them again on the new context.
void GR_ReleaseGL() {
    ShaderManager_ReleaseGL();
    TexturesM_FreeDefaultTexture();
    GR_Texture_ReleaseGLObjects(true);
    GR_ResetDefaultShaders();
    ShaderManager_FreeAll();
}

void GR_Shutdown() {
    // If the table slot still holds the same object, it is freed through the table; otherwise the
    // object is freed on its own.
    if (GR_Texture_GetGLObject(GR_WhiteTextureIndex) == GR_WhiteTexture) GR_Texture_Free(GR_WhiteTextureIndex);
    else CTexture::Free(GR_WhiteTexture);
    GR_WhiteTexture = nullptr;
    GR_WhiteTextureIndex = -1;
    GR_Surface_FreeAll();
    Debug_FreeOverlay();
}

void GR_InitCircleTable() { GR_SetCirclePrecision(24); }

int Display_GetWidth() { return GR_DisplayWidth; }
int Display_GetHeight() { return GR_DisplayHeight; }
// Fixed answers that are not queried from the device.
int Display_GetColourDepth() { return 32; }
int Display_GetFrequency() { return 60; }
// The arguments are ignored, and the call always resets and answers 1.
int Display_SetSize(int, int, int, int) {
    Display_Reset();
    return 1;
}
void Display_SetVSync(bool vsync) { GR_VSync = vsync; }

// Returns w*h RGBA words, zero-filled first, which the caller frees with VN_Free. A size of zero
// or below returns null. A negative render target sign means a surface is bound.
uint32_t* GR_ReadScreen(int, int, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    GR_Batch_Flush();
    const size_t row = size_t(w) * 4;
    GLC_PixelStorei(GL_PACK_ALIGNMENT, 4);
    auto* block = static_cast<uint8_t*>(VN_AllocClear(row * size_t(h)));
    if (TexturesM_RenderTargetSign() < 0) {
        // A surface keeps the top of its image in GL row 0: rows come in order.
        GLC_ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, block);
        return reinterpret_cast<uint32_t*>(block);
    }
    // A rectangle far outside the window (a script's room position) reads nothing.
    const int64_t glY = int64_t(GR_DisplayHeight) - y - h;
    // Out of int range the block is returned zero-filled, without a read.
    if (glY < INT32_MIN || glY > INT32_MAX) return reinterpret_cast<uint32_t*>(block);
    GLC_ReadPixels(x, int(glY), w, h, GL_RGBA, GL_UNSIGNED_BYTE, block);
    // GL hands the bottom row first: swap the rows in place so the block runs
    // top-down, without a second block of the whole area.
    for (size_t top = 0, bottom = size_t(h) - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(block + top * row, block + (top + 1) * row, block + bottom * row);
    return reinterpret_cast<uint32_t*>(block);
}

// Start coordinates below 0 become 0, and the width and height are trimmed to the view. For
// example, a 640-wide view with x = 600 and w = 100 grabs 40 columns. The caller owns the returned
// bitmap; a grab that ends up empty returns null.
TBitmap* GR_ReadScreenToBitmap(int x, int y, int w, int h) {
    // The position is on the render target, the clipping uses the view's size.
    // 64-bit sums: a script's position or size near 2^31 must not wrap.
    const int64_t cx = std::max(x, 0), cy = std::max(y, 0);
    const int64_t viewW = int64_t(GR_CullRect.right) - GR_CullRect.left, viewH = int64_t(GR_CullRect.bottom) - GR_CullRect.top;
    int64_t cw = w, ch = h;
    if (cx + cw > viewW) cw = viewW - cx;
    if (cy + ch > viewH) ch = viewH - cy;
    if (cw <= 0 || ch <= 0) return nullptr;
    if (cw > GR_SurfaceMaxSide || ch > GR_SurfaceMaxSide) {
        g_pDebugConsole->Output("Screen grab of %lld x %lld refused: larger than any surface\n", (long long)cw, (long long)ch);
        return nullptr;
    }
    uint32_t* pixels = GR_ReadScreen(0, 0, int(cx), int(cy), int(cw), int(ch));
    if (!pixels) return nullptr;
    auto* bitmap = new TBitmap;
    bitmap->SetPixelFormat(BITMAP_32BIT);
    bitmap->SetWidth(int(cw));
    bitmap->SetHeight(int(ch));
    for (int r = 0; r < int(ch); ++r) {
        uint8_t* row = nullptr;
        bitmap->GetScanLine(r, &row, nullptr);
        // Source rows are cw words apart because the screen block was read at that width.
        if (row) memcpy(row, pixels + size_t(r) * size_t(cw), size_t(cw) * 4);
    }
    bitmap->Unlock(nullptr);
    VN_Free(pixels);
    return bitmap;
}

// Returns 0 when the read fails; otherwise the single RGBA word.
uint32_t GR_GetPixel(int x, int y) {
    uint32_t* p = GR_ReadScreen(0, 0, x, y, 1, 1);
    if (!p) return 0;
    const uint32_t word = p[0];
    VN_Free(p);
    return word;
}

// The flush runs first so that batched draws still using the texture are sent before it changes. A
// negative x or y skips source columns or rows. For example, x = -3 with w = 10 on a 5-wide
// texture starts at column 0, skips 3 source columns and writes 5.
void GR_Texture_UpdateRegion(const uint32_t* pixels, CTexture* texture, int x, int y, int w, int h) {
    GR_Batch_Flush();
    if (!texture || !pixels) return;
    const int x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    const int skipX = x0 - x, skipY = y0 - y;
    const int cw = (w - skipX) < (texture->width - x0) ? (w - skipX) : (texture->width - x0);
    const int ch = (h - skipY) < (texture->height - y0) ? (h - skipY) : (texture->height - y0);
    if (cw < 1 || ch < 1) return;
    if (!texture->HasGL()) texture->Upload();
    GLC_BindTexture(GL_TEXTURE_2D, texture->glTexture);
    // Binding here bypasses the stage cache, so the stage is marked to rebind.
    TexturesM_MarkStageDirty();
    TexturesM_NoteWritten(texture);
    // An unclipped region goes up in one call; a clipped one goes row by row with a source stride
    // of w.
    if (skipX == 0 && skipY == 0 && cw == w && ch == h) {
        GLC_TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        return;
    }
    for (int r = 0; r < ch; ++r)
        GLC_TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0 + r, cw, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels + size_t(skipY + r) * size_t(w) + size_t(skipX));
}

uint32_t* Graphics_ReadSurfacePixels(CTexture* texture, int x, int y, int w, int h) {
    // A framebuffer value of 0xFFFFFFFF means the texture is not a surface, and null is returned.
    if (!texture || texture->framebuffer == 0xFFFFFFFFu || w <= 0 || h <= 0) return nullptr;
    GR_Batch_Flush();
    GLC_PixelStorei(GL_PACK_ALIGNMENT, 4);
    GLC_Flush();
    auto* pixels = static_cast<uint32_t*>(VN_AllocClear(size_t(w) * size_t(h) * 4));
    if (!pixels) return nullptr;
    GLC_BindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
    GLC_Flush();
    GLC_ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Rebinds the current target after the read; rows are returned in GL order, not flipped.
    TexturesM_BindCurrentFramebuffer();
    return pixels;
}
