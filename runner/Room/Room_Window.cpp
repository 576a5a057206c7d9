// The helpers of the room draw between rooms and the graphics core: the window
// size a room asks for, the presentation of the application surface, the GUI
// transform, the default camera and the cache of prepared 2-D view cameras.
#include <algorithm>
#include <cmath>

#include "Code/Code_Value.h"
#include "Devize/Vornic.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Passes.h"

namespace {

// Marks a GUI offset that was never set; GUI_ComputeTransform then uses zero for it.
constexpr float kUnsetOffset = 2147483648.0f;

// One prepared 2-D camera; stamp holds the GR_FrameCount of its last use.
struct SCameraCacheEntry {
    CCamera camera;
    int64_t stamp = -1;  // -1 free
};
// Sixteen slots; when all are in use, storing replaces the one with the oldest stamp.
SCameraCacheEntry s_cameraCache[16];
// The window is one the player sizes (the desktop): the whole drawable, with
// the picture scaled by whole numbers inside it.
bool s_wholeNumberScaling = false;
// The window is a handheld's screen: the whole display, with the picture
// keeping its aspect at any scale inside it, centred.
bool s_fillDisplay = false;
// Counts 2-D cameras built because the cache had no match; Camera_CacheReset zeroes it.
int32_t s_cacheBuilds = 0;

// Compared in double so the difference itself is not rounded to float.
bool NearlyEqual(float a, float b) { return std::fabs(double(a) - double(b)) <= g_CompareEpsilon; }

// The window (back buffer) size; before one is set, the display's.
void WindowSize(int* w, int* h) {
    GR_GetWindowSize(w, h);
    // A window with no size yet falls back to the graphics layer's display size, and failing that
    // to the runner's.
    if (*w <= 0 || *h <= 0) {
        *w = GR_DisplayWidth > 0 ? GR_DisplayWidth : Runner_DisplayWidth();
        *h = GR_DisplayHeight > 0 ? GR_DisplayHeight : Runner_DisplayHeight();
    }
}

}  // namespace

SGUISettings g_GUI;

void Room_SetWholeNumberScaling(bool on) { s_wholeNumberScaling = on; }
void Room_SetFillDisplay(bool on) { s_fillDisplay = on; }

// ---- window size ----------------------------------------------------------------------------

void Room_UpdateWindowSize() {
    // Without a current room the window keeps its size.
    const CRoom* room = Room_Current;
    if (!room) return;
    // Port edges are summed in 64 bits: a saved game or a script may hold any port.
    int64_t width, height;
    // Without views the window matches the room; with views it spans the farthest right and bottom
    // edge of any visible port, starting at 8 by 8.
    if (!room->m_enableViews) {
        width = room->m_width;
        height = room->m_height;
    } else {
        width = 8;
        height = 8;
        for (const SRoomView* v : room->m_pViews) {
            if (!v || !v->visible) continue;
            width = std::max(width, int64_t(v->xport) + v->wport);
            height = std::max(height, int64_t(v->yport) + v->hport);
        }
    }
    // Never larger than the display.
    if (width > GR_DisplayWidth) width = GR_DisplayWidth;
    if (height > GR_DisplayHeight) height = GR_DisplayHeight;
    if (s_wholeNumberScaling || s_fillDisplay) {
        // A window the player sizes, or a handheld's screen, is all drawable,
        // whatever the room's ports.
        width = GR_DisplayWidth;
        height = GR_DisplayHeight;
    }
    int w, h;
    WindowSize(&w, &h);
    // The window is resized only when its size really changes.
    if (width == w && height == h) return;
    GR_SetWindowSize(int32_t(width), int32_t(height));
}

// ---- presenting the application surface ------------------------------------------------------

void Room_PresentRect(int32_t surfaceW, int32_t surfaceH, int32_t windowW, int32_t windowH, bool keepAspect, int32_t* rect) {
    // Starts as the whole window; the cases below shrink it to the area the surface is shown in,
    // as left, top, right, bottom.
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = windowW;
    rect[3] = windowH;
    // Surface 320x240 in a 1280x1000 window: fit is min(4, 4.17) = 4, giving 1280x960 at top 20.
    if (s_wholeNumberScaling && surfaceW > 0 && surfaceH > 0 && windowW > 0 && windowH > 0) {
        // A window the player sizes: the picture keeps its aspect, at the
        // largest whole-number scale that fits (sharp pixels), centred.
        const double fit = std::min(double(windowW) / surfaceW, double(windowH) / surfaceH);
        // A window smaller than the surface keeps the fractional fit, since flooring it would give
        // 0.
        const double scale = fit >= 1.0 ? std::floor(fit) : fit;
        const int32_t w = int32_t(surfaceW * scale), h = int32_t(surfaceH * scale);
        rect[0] = (windowW - w) / 2;
        rect[1] = (windowH - h) / 2;
        rect[2] = rect[0] + w;
        rect[3] = rect[1] + h;
        return;
    }
    // On a handheld's screen the aspect is kept even when the caller did not ask for it.
    if (s_fillDisplay) keepAspect = true;  // a screen of another shape shows the picture undistorted
    // Any zero or negative size leaves the whole window.
    if (!keepAspect || surfaceW <= 0 || surfaceH <= 0 || windowW <= 0 || windowH <= 0) return;
    const double aspect = double(surfaceW) / double(surfaceH);
    const double w = windowW, h = windowH;
    // Surface 320x240 in 800x800: 800 / 1.33 = 600 < 800, so it shows 600 high from top 100 to
    // 700.
    if (w / aspect < h) {
        // Letterbox: full width, bars above and below.
        const double shown = w * surfaceH / surfaceW;
        rect[1] = int32_t((h - shown) / 2);
        rect[3] = rect[1] + int32_t(shown);
    } else if (w / aspect > h) {
        // Pillarbox: full height, bars left and right.
        const double shown = aspect * h;
        // Surface 320x240 in 1000x600: 600 * 1.33 = 800 wide, from left 100 to 900.
        rect[0] = int32_t((w - shown) / 2);
        rect[2] = rect[0] + int32_t(shown);
    }
}

// Shows a surface in the area (x, y, width, height), shrunk by Room_PresentRect; restoreStates
// also resets render states and the viewport for later drawing.
void Room_DrawApplicationSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect, bool restoreStates) {
    // Anything still batched is drawn before the surface is shown.
    GR_Batch_Flush();
    // A surface with no texture shows nothing.
    if (GR_Surface_GetTexture(surface) < 0) return;
    const int32_t sw = GR_Surface_GetWidth(surface), sh = GR_Surface_GetHeight(surface);
    if (restoreStates && GR_GLDeviceUp) {
        // None of these may change how the surface lands in the window.
        GR_ApplyRenderStateGL(RS_CULLMODE, 0);
        GR_ApplyRenderStateGL(RS_ZTESTENABLE, 0);
        GR_ApplyRenderStateGL(RS_LIGHTING, 0);
        GR_ApplyRenderStateGL(RS_FOGENABLE, 0);
        GR_ApplyRenderStateGL(RS_BLENDENABLE, 0);
        GR_ApplyRenderStateGL(RS_ALPHATESTENABLE, 0);
        GR_ApplyRenderStateGL(RS_STENCILENABLE, 0);
    }
    int32_t rect[4];
    Room_PresentRect(sw, sh, int32_t(width), int32_t(height), keepAspect, rect);
    const float left = x + float(rect[0]), top = y + float(rect[1]), shownW = float(rect[2] - rect[0]), shownH = float(rect[3] - rect[1]);
    // A surface that GR_Surface_CopyToDisplay shows needs no stretched draw; otherwise it is drawn
    // white-tinted and fully opaque.
    if (!restoreStates || !GR_Surface_CopyToDisplay(surface, left, top, shownW, shownH))
        GR_Surface_DrawStretched(surface, 0xFFFFFF, left, top, shownW, shownH, 1.0f);
    GR_Batch_Flush();
    if (restoreStates) {
        int w, h;
        WindowSize(&w, &h);
        GR_ViewPort = SViewPort{rect[0], 0, rect[2] - rect[0], h};
        // GR_ApplyRenderStateGL changed state directly, so the tracked GPU state is pushed again.
        if (GR_GLDeviceUp) g_GPUState.ForceApply();
    }
}

// ---- the GUI transform -------------------------------------------------------------------------

void GUI_ComputeTransform(float* view, float* inverse, float* xscale, float* yscale, float* xoffset, float* yoffset) {
    // Builds the GUI view matrix and its inverse and reports the scale and offset used; the
    // inverse maps window coordinates back into GUI coordinates for Window_DeviceToGUI.
    Matrix_Identity(view);
    Matrix_Identity(inverse);
    int windowW, windowH;
    WindowSize(&windowW, &windowH);
    const bool appSurface = GR_Surface_Exists(GR_ApplicationSurface);
    // A GUI size of 0 counts as unset, like -1.
    float guiW = g_GUI.width > 0 ? float(g_GUI.width) : float(appSurface ? GR_AppSurfaceWidth : windowW);
    float guiH = g_GUI.height > 0 ? float(g_GUI.height) : float(appSurface ? GR_AppSurfaceHeight : windowH);
    // A size of at least 1 keeps the scale divisions finite.
    if (guiW <= 0) guiW = 1;
    if (guiH <= 0) guiH = 1;
    int32_t rect[4];
    // The GUI covers only the area the surface is presented in, so letterbox bars lie outside it.
    if (appSurface) Room_PresentRect(GR_AppSurfaceWidth, GR_AppSurfaceHeight, windowW, windowH, GR_KeepAspectOption, rect);
    else Room_PresentRect(windowW, windowH, windowW, windowH, false, rect);
    const float pw = float(rect[2] - rect[0]), ph = float(rect[3] - rect[1]);
    // Unmaximised, the GUI stretches over the presented area: presented 1280 wide, GUI 640 gives
    // xscale 2 and xoffset -640.
    if (!g_GUI.maximise) {
        *xscale = pw / guiW;
        *yscale = ph / guiH;
        *xoffset = -std::floor(pw / 2);
        *yoffset = -std::floor(ph / 2);
    } else {
        *xoffset = (g_GUI.xoffset == kUnsetOffset ? -0.0f : g_GUI.xoffset) - std::floor(float(windowW) / 2);
        *yoffset = (g_GUI.yoffset == kUnsetOffset ? -0.0f : g_GUI.yoffset) - std::floor(float(windowH) / 2);
        *xscale = g_GUI.xscale != 0.0f ? g_GUI.xscale : 1.0f;
        *yscale = g_GUI.yscale != 0.0f ? g_GUI.yscale : 1.0f;
    }
    // An empty presentation (no window yet) maps 1 : 1 rather than dividing by 0.
    if (!(*xscale > 0.0f)) *xscale = 1.0f;
    // The negated test also catches NaN.
    if (!(*yscale > 0.0f)) *yscale = 1.0f;
    // Scales the x and y columns of the rotation rows; the inverse gets the reciprocal scales.
    for (int row = 0; row < 3; ++row) {
        view[row * 4 + 0] *= *xscale;
        view[row * 4 + 1] *= *yscale;
        inverse[row * 4 + 0] *= 1.0f / *xscale;
        inverse[row * 4 + 1] *= 1.0f / *yscale;
    }
    view[12] += *xoffset;
    view[13] += *yoffset;
    // Shifts drawing to depth 16000, inside the 1 to 32000 range of GUI_Begin's projection.
    view[14] += 16000.0f;
    // With window 1280, xoffset -640 and xscale 2 this is 0, so device x 1280 maps to GUI x 640.
    inverse[12] -= (*xoffset + float(windowW) / 2) / *xscale;
    inverse[13] -= (*yoffset + float(windowH) / 2) / *yscale;
    inverse[14] += -1.0f;
}

// Applies only the x and y rows and translation of the stored inverse, with one fused multiply-add
// per axis.
void Window_DeviceToGUI(float x, float y, float* guiX, float* guiY) {
    const float* m = g_GUI.transform;
    *guiX = std::fma(m[4], y, m[0] * x) + m[12];
    *guiY = std::fma(m[5], y, m[1] * x) + m[13];
}

// Refreshes the view matrix, the stored inverse and the cull rect without touching viewport or
// projection.
void GUI_UpdateTransform() {
    float view[16], xscale, yscale, xoffset, yoffset;
    GUI_ComputeTransform(view, g_GUI.transform, &xscale, &yscale, &xoffset, &yoffset);
    GR_SetMatrix(MATRIX_VIEW, view);
    int w, h;
    WindowSize(&w, &h);
    // The window edges mapped into GUI coordinates, truncated toward zero; with the numbers above,
    // left 0 and right 640.
    GR_CullRect = SCullRect{int32_t((-xoffset - float(w) / 2) / xscale), int32_t((-float(h) / 2 - yoffset) / yscale),
                            int32_t((float(w) / 2 - xoffset) / xscale), int32_t((float(h) / 2 - yoffset) / yscale)};
    GR_MarkViewBoundsDirty();
}

// Starts GUI drawing: the viewport is the whole window, with an orthographic projection, then the
// same transform as GUI_UpdateTransform.
void GUI_Begin() {
    int w, h;
    WindowSize(&w, &h);
    GR_SetViewPort(0, 0, w, h);
    float projection[16];
    // The height's sign follows TexturesM_RenderTargetSign, so the GUI appears the same way up
    // whatever is being drawn to.
    Matrix_BuildOrtho(projection, float(w), -(float(h) * float(TexturesM_RenderTargetSign())), 1.0f, 32000.0f);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    float view[16], xscale, yscale, xoffset, yoffset;
    GUI_ComputeTransform(view, g_GUI.transform, &xscale, &yscale, &xoffset, &yoffset);
    GR_SetMatrix(MATRIX_VIEW, view);
    // Floors the near edges and ceils the far ones so partly visible GUI pixels are still inside
    // the cull rect.
    GR_CullRect = SCullRect{int32_t(std::floor((-float(w) / 2 - xoffset) / xscale)), int32_t(std::floor((-float(h) / 2 - yoffset) / yscale)),
                            int32_t(std::ceil((float(w) / 2 - xoffset) / xscale)), int32_t(std::ceil((float(h) / 2 - yoffset) / yscale))};
    GR_MarkViewBoundsDirty();
}

void Room_SetGUITransform() { GUI_Begin(); }

// ---- view cameras ------------------------------------------------------------------------------

void Room_CreateDefaultCamera() { g_DefaultCameraID = g_CameraManager.CreateCamera()->GetID(); }

// Uses the camera whose id Room_CreateDefaultCamera stored, and makes it the active one.
void Room_ApplyDefaultCamera(float x, float y, float width, float height, float angle) {
    Camera_SetView(g_CameraManager.GetCamera(g_DefaultCameraID), x, y, width, height, angle);
    g_CameraManager.SetActiveCamera(g_DefaultCameraID);
}

// The layer model draws through the default camera; otherwise the view transform is set directly.
void View_SetCameraRect(float x, float y, float width, float height, float angleDegrees) {
    if (g_LayerModel) Room_ApplyDefaultCamera(x, y, width, height, angleDegrees);
    else GR_SetViewTransform(x, y, width, height, angleDegrees);
}

// A stored camera whose view matches all five values within g_CompareEpsilon; a hit refreshes its
// stamp so it is replaced last.
CCamera* Camera_CacheFind(float x, float y, float width, float height, float angle) {
    for (SCameraCacheEntry& e : s_cameraCache) {
        // Free slots hold no camera.
        if (e.stamp < 0) continue;
        const CCamera& c = e.camera;
        if (NearlyEqual(c.m_viewHeight, height) && NearlyEqual(c.m_viewWidth, width) && NearlyEqual(c.m_viewX, x) &&
            NearlyEqual(c.m_viewY, y) && NearlyEqual(c.m_viewAngle, angle)) {
            e.stamp = GR_FrameCount;
            return &e.camera;
        }
    }
    return nullptr;
}

// Copies the camera into the first free slot or, when none is free, over the one used longest ago.
void Camera_CacheStore(const CCamera* camera) {
    SCameraCacheEntry* target = nullptr;
    for (SCameraCacheEntry& e : s_cameraCache)
        if (e.stamp < 0) {
            target = &e;
            break;
        }
    if (!target) {
        target = &s_cameraCache[0];
        for (SCameraCacheEntry& e : s_cameraCache)
            if (e.stamp < target->stamp) target = &e;
    }
    target->camera = *camera;
    target->stamp = GR_FrameCount;
}

// Frees every slot and zeroes the build count.
void Camera_CacheReset() {
    for (SCameraCacheEntry& e : s_cameraCache) e = SCameraCacheEntry{};
    s_cacheBuilds = 0;
}

int32_t Camera_CacheBuilds() { return s_cacheBuilds; }

// Sets a camera's view to the rectangle and angle and applies it; a null camera is ignored.
void Camera_SetView(CCamera* camera, float x, float y, float width, float height, float angle) {
    if (!camera) return;
    if (camera->Is2D()) {
        // A 2-D view matching a cached one reuses its prepared view instead of building a new one.
        if (const CCamera* cached = Camera_CacheFind(x, y, width, height, angle)) {
            camera->CopyView(*cached);
            camera->m_autoBuild = false;
            camera->Apply();
            return;
        }
        // Builds an orthographic view about the rectangle's centre, then stores it for later
        // matches.
        camera->SetViewRect(x, y, width, height, angle);
        camera->BuildOrthoView(x + width * 0.5f, y + height * 0.5f);
        ++s_cacheBuilds;
        camera->Apply();
        Camera_CacheStore(camera);
        return;
    }
    // Other cameras look at the rectangle's centre from a distance equal to its width.
    const float cx = x + width * 0.5f, cy = y + height * 0.5f;
    // Degrees to radians, negated so the up vector turns against the angle.
    const float a = -angle * 0.017453292f;
    const float eye[3] = {cx, cy, -width}, target[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    float m[16];
    Matrix_BuildLookAt(m, eye, target, up);
    camera->SetViewMat(m);
    // A zero width has no aspect ratio, so the projection is left as it was.
    if (width != 0.0f) {
        Matrix_BuildPerspective(m, 1.0f, -height / width, 1.0f, 32000.0f);
        camera->SetProjMat(m);
    }
    camera->Apply();
    // The view area and cull rect are set here only on the non-2-D path.
    GR_ViewArea = SViewArea{x, y, width, height, angle};
    GR_SetCullRect(x, y, width, height, angle);
}
