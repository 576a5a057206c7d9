/*
 * Keeps the table of surfaces, each an id mapped to a texture-table slot and its requested size,
 * and the render-target stack behind surface_set_target and surface_reset_target. Each slot-0 set
 * saves the view port, view, cull bypass and all four targets into s_stack. Unless the surface is
 * already bound, the set also binds it and maps the view onto it, and the matching reset restores
 * the top entry. Slots 1 to 3 are bound in place with no stack entry. Surface draws pass to the
 * texture draws, skipping surfaces whose draw would change no pixel, and buffer transfers reach
 * the pixels through a callback table.
 */
#include "Graphics/Graphics_Surface.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Passes.h"
#include "Sprite/Sprite_Main.h"  // the culling bypass each target saves

bool GR_SurfaceDepthBuffers = true;

namespace {

// π / 180.
constexpr float kDegToRad = 0.017453292f;

// Owns every surface record; std::map keeps ids in ascending order, which Surface_ListIds answers
// in.
std::map<int32_t, std::unique_ptr<SSurface>> s_surfaces;
// Next id to try for a new surface; it only moves up, so this counter never hands out a freed id
// again.
int32_t s_nextId = 0;
// The surface bound in each of the four target slots, -1 for none; only slot 0 is saved and
// restored through the stack.
int32_t s_targets[4] = {-1, -1, -1, -1};

// What a slot-0 set replaces and its matching reset puts back: view port, view rectangle and
// angle, the camera matrices (new format only), the cull bypass and all four targets.
struct SSurfaceStackEntry {
    SViewPort port;
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0, angle = 0;
    float proj[16] = {}, view[16] = {};
    bool noCull = false;
    int32_t targets[4] = {-1, -1, -1, -1};
};
// Entries 0 to s_depth - 1 are in use; with kSurfaceStackSize 17, the seventeenth nested set fills
// entry 16 and an eighteenth is refused.
SSurfaceStackEntry s_stack[kSurfaceStackSize];
int32_t s_depth = 0;

// The active camera for a new-format game; null for older games, which use the view globals
// instead.
CCamera* NewFormatCamera() { return Run_NewFormat ? g_CameraManager.GetActiveCamera() : nullptr; }

void SaveState(SSurfaceStackEntry& e) {
    e.port = GR_ViewPort;
    if (const CCamera* camera = NewFormatCamera()) {
        e.viewX = camera->GetViewX();
        e.viewY = camera->GetViewY();
        e.viewW = camera->GetViewWidth();
        e.viewH = camera->GetViewHeight();
        e.angle = camera->GetViewAngle();
        memcpy(e.proj, camera->GetProjMat(), sizeof e.proj);
        memcpy(e.view, camera->GetViewMat(), sizeof e.view);
    } else {
        e.viewX = GR_ViewArea.x;
        e.viewY = GR_ViewArea.y;
        e.viewW = GR_ViewArea.w;
        e.viewH = GR_ViewArea.h;
        e.angle = GR_ViewArea.angle;
    }
    e.noCull = GR_SpriteCullBypass;
    // The targets are saved so the reset can tell whether this set changed any binding.
    std::copy_n(s_targets, 4, e.targets);
}

bool IsTarget(int32_t id) { return std::find(s_targets, s_targets + 4, id) != s_targets + 4; }

CTexture* TextureOf(const SSurface* s) { return s ? GR_Texture_GetGLObject(s->texture) : nullptr; }

// A surface holding nothing but transparent black, drawn by the built-in
// program (texel times draw colour: zero) under a blend whose destination
// factors are 1 for a zero source (normal, add, subtract and max all are),
// with no depth or stencil test to write and no fog to colour it, changes no
// pixel: the draw is left out. The game lays several such surfaces over
// every frame, most of them empty most of the time.
bool DrawChangesNothing(const SSurface* s) {
    // The draw log must see every draw, and a texture with any non-blank pixel changes the target,
    // so either case draws.
    if (g_GRDrawLogOn || !TexturesM_IsBlank(TextureOf(s))) return false;
    // A requested or applied custom program could give a zero texel colour, so the shortcut holds
    // only for the built-in program.
    if (ShaderManager_RequestedProgram() != -1 || ShaderManager_AppliedProgram() != -1) return false;
    const auto keepsTarget = [](int32_t factor) { return factor == 2 || factor == 4 || factor == 6; };
    return g_GPUState.GetRenderState(RS_BLENDENABLE) != 0 && g_GPUState.GetRenderState(RS_ZTESTENABLE) == 0 &&
           g_GPUState.GetRenderState(RS_STENCILENABLE) == 0 && g_GPUState.GetRenderState(RS_FOGENABLE) == 0 &&
           keepsTarget(g_GPUState.GetRenderState(RS_DESTBLEND)) && keepsTarget(g_GPUState.GetRenderState(RS_DESTBLENDALPHA));
}

// Makes a new record when id is -1, or remakes the texture of an existing one; a width or height
// of 0 or less gives no texture and fails. On failure the record is erased, even one that existed
// before, so a failed resize removes the surface. A special surface passes format as the texture
// kind; plain ones pass 4.
int32_t Create(int32_t width, int32_t height, int32_t id, bool special, int kind) {
    SSurface* s = nullptr;
    if (id == -1) {
        while (s_surfaces.count(s_nextId)) ++s_nextId;
        id = s_nextId++;
        auto record = std::make_unique<SSurface>();
        record->id = id;
        s = record.get();
        s_surfaces[id] = std::move(record);
    } else {
        s = GR_Surface_Get(id);
        if (!s) return -1;
    }
    const int texture = width > 0 && height > 0 ? GR_Texture_CreateEmpty(width, height, true, special, special ? kind : 4) : -1;
    const CTexture* t = GR_Texture_GetGLObject(texture);
    // The texture counts only once its GL object has a nonzero size; the record keeps the
    // requested size.
    if (t && t->width > 0 && t->height > 0) {
        s->texture = texture;
        s->width = width;
        s->height = height;
        // The application surface's size is mirrored into the globals that its width and height
        // queries answer from.
        if (id == GR_ApplicationSurface) {
            GR_AppSurfaceWidth = width;
            GR_AppSurfaceHeight = height;
        }
        return id;
    }
    GR_Texture_Free(texture);
    // A failed application surface is left at 1 x 1 in those globals.
    if (id == GR_ApplicationSurface) GR_AppSurfaceWidth = GR_AppSurfaceHeight = 1;
    s_surfaces.erase(id);
    return -1;
}

}  // namespace

SSurface* GR_Surface_Get(int32_t id) {
    auto it = s_surfaces.find(id);
    return it == s_surfaces.end() ? nullptr : it->second.get();
}

bool GR_Surface_Exists(int32_t id) { return GR_Surface_Get(id) != nullptr; }

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id) { return Create(width, height, id, false, 4); }

int32_t GR_Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t format) { return Create(width, height, id, true, format); }

// The application surface survives unless force is set. Pending batches are flushed before the
// texture goes, and a surface bound as a target is unbound by one reset first.
void GR_Surface_Free(int32_t id, bool force) {
    if (id == GR_ApplicationSurface && !force) return;
    GR_Batch_Flush();
    SSurface* s = GR_Surface_Get(id);
    if (!s) return;
    if (IsTarget(id)) surface_reset_target_native();
    GR_Texture_Free(s->texture);
    s_surfaces.erase(id);
}

// True when the surface is bound in a slot now or in any saved entry that a reset would bind
// again.
bool GR_Surface_IsOnStack(int32_t id) {
    if (IsTarget(id)) return true;
    for (int32_t d = 0; d < s_depth; ++d)
        if (std::find(s_stack[d].targets, s_stack[d].targets + 4, id) != s_stack[d].targets + 4) return true;
    return false;
}

// Refused while the surface is on the stack. Otherwise the texture is freed and made afresh at the
// new size under the same id, as a plain surface; if that fails, the surface no longer exists.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height) {
    if (GR_Surface_IsOnStack(id)) {
        VM_Error("Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface stack.");
        return false;
    }
    GR_Batch_Flush();
    SSurface* s = GR_Surface_Get(id);
    if (!s) return false;
    GR_Texture_Free(s->texture);
    s->texture = -1;
    s->width = s->height = 0;
    if (id == GR_ApplicationSurface) GR_AppSurfaceWidth = GR_AppSurfaceHeight = 1;
    return GR_Surface_Create(width, height, id) >= 0;
}

// Resets the target once for each surface bound in a slot, frees every texture and forgets the
// application surface id.
void GR_Surface_FreeAll() {
    for (auto& [id, s] : s_surfaces) {
        if (IsTarget(id)) surface_reset_target_native();
        GR_Texture_Free(s->texture);
    }
    s_surfaces.clear();
    GR_ApplicationSurface = kNoApplicationSurface;
}

// The application surface answers from the globals, not from its record.
int32_t GR_Surface_GetWidth(int32_t id) {
    if (id == GR_ApplicationSurface) return GR_AppSurfaceWidth;
    const SSurface* s = GR_Surface_Get(id);
    return s ? s->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id) {
    if (id == GR_ApplicationSurface) return GR_AppSurfaceHeight;
    const SSurface* s = GR_Surface_Get(id);
    return s ? s->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id) {
    const SSurface* s = GR_Surface_Get(id);
    return s ? s->texture : -1;
}

// A change of binding needs the device and flushes the pending batch, so earlier draws land on the
// old target. The stack limit is checked for every slot, though only slot 0 pushes.
bool GR_Surface_SetTarget(int32_t slot, int32_t id) {
    if (slot < 0 || slot > 3) return false;
    if (s_targets[slot] != id) {
        if (!GR_GLDeviceUp) return false;
        GR_Batch_Flush();
    }
    const SSurface* s = GR_Surface_Get(id);
    if (!s) {
        VM_Error("Trying to set a surface target that does not exist.");
        return false;
    }
    CTexture* t = TextureOf(s);
    if (!t) return false;
    if (s_depth >= kSurfaceStackSize) {
        VM_Error("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // Slots 1 to 3 have no stack entry; setting a slot's current surface again does nothing.
    if (slot > 0) {
        if (s_targets[slot] == id) return true;
        if (!TexturesM_SetRenderTarget(slot, t)) return false;  // the slot keeps what it had
        s_targets[slot] = id;
        return true;
    }
    // The state is saved and the depth raised even when the surface is already the target, so each
    // set pairs with one reset; that reset then finds its targets unchanged and pops no
    // framebuffer.
    SaveState(s_stack[s_depth]);
    ++s_depth;
    if (s_targets[0] == id) return true;
    // A bind that fails takes its entry back off the stack: the script's
    // matching reset would otherwise pop a target that was never set.
    if (!TexturesM_PushFramebuffer()) {
        --s_depth;
        VM_Error("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!TexturesM_SetRenderTarget(0, t)) {
        TexturesM_PopFramebuffer();
        --s_depth;
        return false;
    }
    // The surface's requested size becomes both the view port and the view rectangle, so room
    // coordinates map 1 : 1 onto its pixels.
    GR_SetViewPort(0, 0, s->width, s->height);
    // Without a camera (a newer game between rooms) the view is set directly.
    if (NewFormatCamera()) View_SetCameraRect(0, 0, float(s->width), float(s->height), 0);
    else GR_SetViewTransform(0, 0, float(s->width), float(s->height), 0);
    s_targets[0] = id;
    GR_MarkViewBoundsDirty();
    return true;
}

// Pops the top entry. When its saved targets match the current ones, no framebuffer is popped and
// the view is left alone. Otherwise the batch is flushed, the framebuffer popped and the saved
// view port and view restored. A missing device or failed pop returns before the depth drops.
bool surface_reset_target_native() {
    if (s_depth == 0) {
        VM_Error("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SSurfaceStackEntry& e = s_stack[s_depth - 1];
    const bool unchanged = std::equal(e.targets, e.targets + 4, s_targets);
    if (!unchanged) {
        if (!GR_GLDeviceUp) return false;
        GR_Batch_Flush();
        if (!TexturesM_PopFramebuffer()) return false;
    }
    --s_depth;
    std::copy_n(e.targets, 4, s_targets);
    GR_SpriteCullBypass = e.noCull;
    // Leaving the last surface while the GUI is drawn applies the GUI transform instead of the
    // saved view.
    if (s_depth == 0 && Room_DrawState.drawingGUI) {
        Room_SetGUITransform();
        return true;
    }
    if (unchanged) return true;
    GR_SetViewPort(e.port.x, e.port.y, e.port.w, e.port.h);
    // The camera gets its saved rectangle, then its saved projection and view matrices, before
    // being applied.
    if (CCamera* camera = NewFormatCamera()) {
        camera->SetViewRect(e.viewX, e.viewY, e.viewW, e.viewH, e.angle);
        camera->SetProjMat(e.proj);
        camera->SetViewMat(e.view);
        camera->Apply();
    } else {
        GR_SetViewTransform(e.viewX, e.viewY, e.viewW, e.viewH, e.angle);
    }
    GR_MarkViewBoundsDirty();
    return true;
}

int32_t GR_Surface_GetTarget() { return s_targets[0]; }
// -1 for a slot outside 0 to 3.
int32_t GR_Surface_GetTargetExt(int32_t slot) { return slot >= 0 && slot < 4 ? s_targets[slot] : -1; }
int32_t GR_Surface_StackDepth() { return s_depth; }

void GR_Surface_Draw(int32_t id, float x, float y) {
    if (const SSurface* s = GR_Surface_Get(id); s && !DrawChangesNothing(s)) GR_Texture_DrawSimple(s->texture, x, y);
}

// Angles arrive in degrees and the texture draw takes radians (90 becomes about 1.5708); the
// origin offset is 0, 0.
void GR_Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xscale, float yscale, float angleDegrees, float alpha) {
    if (const SSurface* s = GR_Surface_Get(id); s && !DrawChangesNothing(s))
        GR_Texture_Draw(s->texture, colour, 0, 0, x, y, xscale, yscale, angleDegrees * kDegToRad, alpha);
}

// Scales come from the requested size: a 200 x 100 surface stretched to 300 x 50 draws at xscale
// 1.5, yscale 0.5. Zero or negative sizes draw nothing.
void GR_Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height, float alpha) {
    const SSurface* s = GR_Surface_Get(id);
    if (!s || width <= 0 || height <= 0 || s->width <= 0 || s->height <= 0 || DrawChangesNothing(s)) return;
    GR_Texture_Draw(s->texture, colour, 0, 0, x, y, width / float(s->width), height / float(s->height), 0, alpha);
}

// Each check returns false before anything is done, leaving the caller free to draw the surface
// instead.
bool GR_Surface_CopyToDisplay(int32_t id, float x, float y, float width, float height) {
    const SSurface* s = GR_Surface_Get(id);
    CTexture* t = TextureOf(s);
    // Besides a usable texture, needs the device up, GL calls passed straight through, no draw log
    // and a GL major version of 3 or more.
    if (!t || t->framebuffer == 0xFFFFFFFFu || !GR_GLDeviceUp || !GLC_PassThrough() || g_GRDrawLogOn || GR_Caps.major < 3) return false;
    // 1 : 1 on whole pixels of the display, under a view that maps room
    // coordinates to its pixels and a view port that holds the whole rectangle.
    const int32_t ix = int32_t(x), iy = int32_t(y);
    // x and y must be whole and the size the surface's own: x 10.5 truncates to 10, compares
    // unequal and refuses.
    if (float(ix) != x || float(iy) != y || width != float(s->width) || height != float(s->height)) return false;
    if (t->width != s->width || t->height != s->height || TexturesM_RenderTargetSign() <= 0 || D3D_Mode) return false;
    const SViewPort& port = GR_ViewPort;
    // The rectangle must lie wholly inside a view port that starts at the display origin.
    if (port.x != 0 || port.y != 0 || ix < 0 || iy < 0 || ix + s->width > port.w || iy + s->height > port.h) return false;
    if (!Matrix_IsIdentity(GR_MatrixStore[MATRIX_WORLD]) || !GR_ViewTransformIs(0, 0, float(port.w), float(port.h), 0))
        return false;
    // The draw's own state: the built-in program, every colour channel
    // written, and nothing waiting that would change GL state before it.
    if (ShaderManager_RequestedProgram() != -1 || ShaderManager_AppliedProgram() != -1 || g_GPUState.IsDirty() ||
        g_GPUState.GetRenderState(RS_COLORWRITEENABLE) != 15)
        return false;
    // Queued draws are sent first so the copy lands above them.
    GR_Batch_Flush();
    // The surface's row 0 is the top of its picture; the display counts GL
    // rows from the bottom, so the copy turns it over.
    const int32_t top = GR_DisplayHeight - iy;
    // Only the read binding moves to the surface; afterwards it is put back on the current
    // framebuffer.
    constexpr GLenum kReadFramebuffer = 0x8CA8;
    GLC_BindFramebuffer(kReadFramebuffer, t->framebuffer);
    TexturesM_NoteTargetDrawn();
    GLC_BlitFramebuffer(0, 0, s->width, s->height, ix, top, ix + s->width, top - s->height);
    GLC_BindFramebuffer(kReadFramebuffer, TexturesM_CurrentFramebuffer());
    // The copy counts as one batch.
    ++GR_BatchCount;
    return true;
}

// A missing surface is reported and answers false; a skipped no-op draw still answers true.
bool GR_Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float alpha) {
    const SSurface* s = GR_Surface_Get(id);
    if (!s) {
        Code_Error_Report("Trying to use non-existing surface.", false);
        return false;
    }
    if (!DrawChangesNothing(s)) GR_Texture_DrawPart(s->texture, colour, left, top, width, height, x, y, xscale, yscale, 0, alpha);
    return true;
}

void GR_Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float width, float height,
                            float x, float y, float xscale, float yscale, float angleDegrees, float alpha) {
    if (const SSurface* s = GR_Surface_Get(id); s && !DrawChangesNothing(s))
        GR_Texture_DrawGeneral(s->texture, c1, c2, c3, c4, left, top, width, height, x, y, xscale, yscale, angleDegrees * kDegToRad, alpha);
}

void GR_Surface_DrawTiled(int32_t id, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) {
    if (const SSurface* s = GR_Surface_Get(id); s && !DrawChangesNothing(s))
        GR_Texture_DrawTiled(s->texture, htiled, vtiled, colour, 0, 0, x, y, xscale, yscale, areaLeft, areaTop, areaWidth, areaHeight, alpha);
}

// Binds the destination through the stack and resets after, so the caller's target and view come
// back. White at alpha 1 leaves the texels as they are. The flush comes before the GPU state pop
// so the draw is made with depth test and blend off.
bool GR_Surface_CopyPart(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
                         int32_t height) {
    const SSurface* src = GR_Surface_Get(source);
    if (!src || !GR_Surface_Exists(destination)) return false;
    if (!GR_Surface_SetTarget(0, destination)) return false;
    g_GPUState.Push();
    g_GPUState.SetRenderState(RS_ZTESTENABLE, 0);
    // A copy, not a draw: the source's pixels replace the destination's.
    g_GPUState.SetRenderState(RS_BLENDENABLE, 0);
    GR_Texture_DrawPart(src->texture, 0xFFFFFF, float(left), float(top), float(width), float(height), float(x), float(y), 1.0f, 1.0f, 0.0f,
                        1.0f);
    GR_Batch_Flush();
    g_GPUState.Pop();
    surface_reset_target_native();
    return true;
}

// Parts of the request outside the texture stay zero. Example: x -10, width 50 on a 30-wide
// texture: x0 0, x1 30, so 30 columns are read into columns 10 to 39; columns 0 to 9 and 40 to 49
// stay 0.
TBitmap* GR_Surface_ToBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!GR_GLDeviceUp || width <= 0 || height <= 0) return nullptr;
    // The result is as large as the request, so a script's wild size would be a
    // wild allocation: nothing larger than any surface can be is made.
    if (width > GR_SurfaceMaxSide || height > GR_SurfaceMaxSide) {
        g_pDebugConsole->Output("Surface grab of %d x %d refused: larger than any surface\n", width, height);
        return nullptr;
    }
    GR_Batch_Flush();
    CTexture* t = TextureOf(GR_Surface_Get(id));
    if (!t) return nullptr;
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    // 64-bit edges: x near 2^31 plus the width must not wrap round into the surface.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, t->width), y1 = std::min<int64_t>(int64_t(y) + height, t->height);
    if (x < 0 || y < 0 || int64_t(x) + width > t->width || int64_t(y) + height > t->height)
        g_pDebugConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y, width, height);
    if (x1 > x0 && y1 > y0) {
        const int32_t cw = int32_t(x1 - x0), ch = int32_t(y1 - y0);
        // A failed read leaves the whole result zero; a block that is read is freed with VN_Free.
        if (uint32_t* read = Graphics_ReadSurfacePixels(t, int32_t(x0), int32_t(y0), cw, ch)) {
            for (int32_t r = 0; r < ch; ++r)
                memcpy(&pixels[size_t(y0 - y + r) * size_t(width) + size_t(x0 - x)], read + size_t(r) * size_t(cw), size_t(cw) * 4);
            VN_Free(read);
        }
    }
    auto* bitmap = new TBitmap;
    bitmap->SetPixelFormat(BITMAP_32BIT);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    // Each row is copied through the pointer GetScanLine gives; a null row is skipped.
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* row = nullptr;
        int pitch = 0;
        bitmap->GetScanLine(r, &row, &pitch);
        if (row) memcpy(row, &pixels[size_t(r) * size_t(width)], size_t(width) * 4);
    }
    bitmap->Unlock(nullptr);
    return bitmap;
}

int32_t Surface_CountLive() { return int32_t(s_surfaces.size()); }

// ---- buffer transfers -----------------------------------------------------------------------

namespace {

int BufferSurfaceWidth(int surface) { return GR_Surface_GetWidth(surface); }
int BufferSurfaceHeight(int surface) { return GR_Surface_GetHeight(surface); }
bool BufferSurfaceExists(int surface) { return GR_Surface_Exists(surface); }

// The surface's width x height pixels, rows packed, as the buffer asks for them.
bool BufferSurfaceRead(int surface, uint8_t* pixels) {
    // pixels must hold width x height x 4 bytes. Queued draws are flushed first so they show in
    // the read; fails without a device, surface or texture.
    const SSurface* s = GR_Surface_Get(surface);
    if (!GR_GLDeviceUp || !s || s->width <= 0 || s->height <= 0) return false;
    GR_Batch_Flush();
    CTexture* t = TextureOf(s);
    uint32_t* read = t ? Graphics_ReadSurfacePixels(t, 0, 0, s->width, s->height) : nullptr;
    if (!read) return false;
    memcpy(pixels, read, size_t(s->width) * size_t(s->height) * 4);
    VN_Free(read);
    return true;
}

// pixels must hold width x height x 4 bytes, replacing the whole surface; a missing surface or
// texture does nothing.
void BufferSurfaceWrite(int surface, const uint8_t* pixels) {
    const SSurface* s = GR_Surface_Get(surface);
    CTexture* t = TextureOf(s);
    if (!t || s->width <= 0 || s->height <= 0) return;
    // The buffer's bytes may lie at any offset: copied into whole words first.
    std::vector<uint32_t> words(size_t(s->width) * size_t(s->height));
    memcpy(words.data(), pixels, words.size() * 4);
    GR_Texture_UpdateRegion(words.data(), t, 0, 0, s->width, s->height);
}

// Handed to the buffer code by GR_Surface_InstallBufferAccess; as a namespace-scope constant it
// lasts the whole program, so that pointer stays valid.
const SBufferSurfaceAccess kBufferSurfaces = {BufferSurfaceExists, BufferSurfaceWidth, BufferSurfaceHeight,
                                              BufferSurfaceRead, BufferSurfaceWrite};

}  // namespace

void GR_Surface_InstallBufferAccess() { Buffer_SetSurfaceAccess(&kBufferSurfaces); }

// Walks the map in ascending id order; a max of 0 or less writes nothing and answers 0.
int32_t Surface_ListIds(int32_t* ids, int32_t max) {
    int32_t n = 0;
    for (const auto& [id, surface] : s_surfaces) {
        if (n >= max) break;
        ids[n++] = id;
    }
    return n;
}
