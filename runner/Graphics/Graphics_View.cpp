#include "Graphics/Graphics_View.h"

#include <cmath>
#include <cstring>

#include "Debug/Profiler.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Platform/Timing.h"
#include "Run/Run_Lists.h"

SViewArea GR_ViewArea;
SCullRect GR_CullRect;
SViewBounds GR_ViewBounds;
bool GR_ViewBoundsStale = false;
SProjectionRecord GR_ProjectionState;
SViewPort GR_ViewPort;
SViewPort GR_GLViewPort;
bool GR_InFrame = false;
int GR_FrameCount = 0;
bool GR_PresentRequested = false;
int64_t GR_PresentTime = 0;

namespace {
int s_windowWidth = 0, s_windowHeight = 0;

// A view's edge as a whole number: views come from rooms, saved games and scripts,
// so a wild one is clamped to +-1e9 (a box that still has a width) and NaN is 0.
int32_t Edge(float v) {
    if (!(v == v)) return 0;
    return v <= -1e9f ? -1000000000 : v >= 1e9f ? 1000000000 : int32_t(v);
}
}  // namespace

void GR_SetCullRect(float x, float y, float w, float h, float angle) {
    if (fabsf(angle) < 0.001f) {
        GR_CullRect = SCullRect{Edge(x - 0.999f), Edge(y - 0.999f), Edge(x + 0.999f + w), Edge(y + 0.999f + h)};
        return;
    }
    const float c = fabsf(cosf(angle * 0.017453292f)), s = fabsf(sinf(angle * 0.017453292f));
    const float W = c * w + s * h, H = s * w + c * h;
    GR_CullRect = SCullRect{Edge(x + (w - W) / 2), Edge(y + (h - H) / 2), Edge(x + (w + W) / 2), Edge(y + (h + H) / 2)};
}

namespace {

// The matrices of the last few view transforms: a surface target set and
// reset around each small stamp asks for the same two over and over.
struct SViewTransformMemo {
    float key[8];  // x, y, w, h, angle, target sign, 3-D mode, perspective
    float view[16], projection[16];
};
constexpr int kViewTransformMemos = 4;
SViewTransformMemo s_viewMemos[kViewTransformMemos];
int s_viewMemosUsed = 0, s_viewMemoNext = 0;

// The view and projection matrices of a view rectangle, from the last few
// asked for when they were asked for before.
const SViewTransformMemo& ViewTransformMatrices(float x, float y, float w, float h, float angle) {
    const bool perspective = D3D_Mode && g_GPUSetters.perspective;
    const float sign = float(TexturesM_RenderTargetSign());
    const float key[8] = {x, y, w, h, angle, sign, D3D_Mode ? 1.0f : 0.0f, perspective ? 1.0f : 0.0f};
    // Compared bit for bit: the builders give the same bits for the same bits.
    for (int i = 0; i < s_viewMemosUsed; ++i)
        if (memcmp(s_viewMemos[i].key, key, sizeof key) == 0) return s_viewMemos[i];
    const float cx = x + w / 2, cy = y + h / 2;
    const float target[3] = {cx, cy, 0};
    const float a = -angle * 0.017453292f;
    const float up[3] = {sinf(a), cosf(a), 0};
    SViewTransformMemo& m = s_viewMemos[s_viewMemoNext];
    s_viewMemoNext = (s_viewMemoNext + 1) % kViewTransformMemos;
    if (s_viewMemosUsed < kViewTransformMemos) ++s_viewMemosUsed;
    memcpy(m.key, key, sizeof key);
    if (perspective) {
        const float eye[3] = {cx, cy, -w};
        Matrix_BuildLookAt(m.view, eye, target, up);
        Matrix_BuildPerspective(m.projection, 1.0f, sign * h / w, 1.0f, 32000.0f);
    } else {
        const float eye[3] = {cx, cy, -16000.0f};
        Matrix_BuildLookAt(m.view, eye, target, up);
        Matrix_BuildOrtho(m.projection, w, sign * h * (D3D_Mode ? 1.0f : -1.0f), 1.0f, 32000.0f);
    }
    return m;
}

}  // namespace

void GR_SetViewTransform(float x, float y, float w, float h, float angle) {
    GR_ViewArea = SViewArea{x, y, w, h, angle};
    GR_SetCullRect(x, y, w, h, angle);
    GR_ProjectionState.orthographic = !(D3D_Mode && g_GPUSetters.perspective);
    GR_ProjectionState.znear = 1.0f;
    GR_ProjectionState.zfar = 32000.0f;
    const SViewTransformMemo& m = ViewTransformMatrices(x, y, w, h, angle);
    GR_SetMatrices(nullptr, m.view, m.projection);
}

bool GR_ViewTransformIs(float x, float y, float w, float h, float angle) {
    const SViewTransformMemo& m = ViewTransformMatrices(x, y, w, h, angle);
    return memcmp(GR_MatrixStore[MATRIX_VIEW], m.view, sizeof m.view) == 0 &&
           memcmp(GR_MatrixStore[MATRIX_PROJECTION], m.projection, sizeof m.projection) == 0;
}

void GR_MarkViewBoundsDirty() { GR_ViewBoundsStale = true; }

void GR_UpdateViewBounds() {
    if (!GR_ViewBoundsStale) return;
    // The world matrix is nearly always the identity, its own exact inverse.
    float m[16];
    GR_GetMatrix(MATRIX_WORLD, m);
    if (!Matrix_IsIdentity(m)) Matrix_Inverse(m);
    const float corners[4][2] = {{float(GR_CullRect.left), float(GR_CullRect.top)},
                                 {float(GR_CullRect.right), float(GR_CullRect.top)},
                                 {float(GR_CullRect.right), float(GR_CullRect.bottom)},
                                 {float(GR_CullRect.left), float(GR_CullRect.bottom)}};
    for (int i = 0; i < 4; ++i) {
        const int32_t px = int32_t(m[0] * corners[i][0] + m[4] * corners[i][1] + m[12]);
        const int32_t py = int32_t(m[1] * corners[i][0] + m[5] * corners[i][1] + m[13]);
        if (i == 0 || px < GR_ViewBounds.minX) GR_ViewBounds.minX = px;
        if (i == 0 || px > GR_ViewBounds.maxX) GR_ViewBounds.maxX = px;
        if (i == 0 || py < GR_ViewBounds.minY) GR_ViewBounds.minY = py;
        if (i == 0 || py > GR_ViewBounds.maxY) GR_ViewBounds.maxY = py;
    }
    GR_ViewBoundsStale = false;
}

void GR_SetViewPort(int x, int y, int w, int h) {
    if (!GR_GLDeviceUp) return;
    GR_Batch_Flush();
    GR_ViewPort = SViewPort{x, y, w, h};
    GR_SetViewportGL(x, y, w, h);
}

void GR_SetViewportGL(int x, int y, int w, int h) {
    GR_GLViewPort = SViewPort{x, y, w, h};
    // GL counts rows from the bottom; the display's rows are counted from the top.
    const int flippedY = TexturesM_RenderTargetSign() > 0 ? GR_DisplayHeight - y - h : y;
    GLC_Enable(GL_SCISSOR_TEST);
    GLC_Viewport(x, flippedY, w, h);
    GLC_Scissor(x, flippedY, w, h);
}

void GR_SetWindowSize(int w, int h) {
    if (w > GR_DisplayWidth) w = GR_DisplayWidth;
    if (h > GR_DisplayHeight) h = GR_DisplayHeight;
    if (w == s_windowWidth && h == s_windowHeight) return;
    s_windowWidth = w;
    s_windowHeight = h;
    if (GR_GLDeviceUp) {
        GR_Batch_Flush();
        GR_ViewPort = SViewPort{0, 0, w, h};
        GR_SetViewportGL(0, 0, w, h);
    }
    GR_SetViewTransform(0, 0, float(w), float(h), 0);
}

void GR_GetWindowSize(int* w, int* h) {
    *w = s_windowWidth;
    *h = s_windowHeight;
}

void Window_SetSize(int width, int height) { GR_SetWindowSize(width, height); }
int32_t Window_Width() { return s_windowWidth; }
int32_t Window_Height() { return s_windowHeight; }

void GR_TargetSize(int* w, int* h) {
    *w = GR_DisplayWidth;
    *h = GR_DisplayHeight;
}

// ---- the frame -------------------------------------------------------------------------------

void GR_BeginFrame() {
    if (GR_InFrame || !GR_GLDeviceUp) return;
    GR_InFrame = true;
    DebugBar_StartFrame();
    DebugBar_Begin(0xFF4040FFu, "glFlush");
    DebugBar_End();
    GR_PresentRequested = false;
    TexturesM_BindDefaultTexture();
    GLC_SetClearDeferral(true);
}

void GR_EndFrame() {
    if (!GR_InFrame) return;
    Debug_DrawOverlay();
    if (GR_GLDeviceUp) {
        GR_Batch_Flush();
        GR_Batch_Reset();
        TexturesM_SetActiveStage(0);
        GLC_ActiveTexture(GL_TEXTURE0);
    }
    // The shells read and present the frame with GL directly.
    GLC_SetClearDeferral(false);
    GR_InFrame = false;
}

int GR_RequestPresent() {
    GR_PresentRequested = true;
    return 1;
}

int Start_Frame() {
    if (!GR_GLDeviceUp) return 0;
    const SProfileSection section(PROFILE_RUNNER, ePS_Start_Frame);
    GR_BeginFrame();
    return 1;
}

int End_Frame(bool present) {
    if (!GR_GLDeviceUp) return 0;
    const SProfileSection section(PROFILE_RUNNER, ePS_End_Frame);
    GR_EndFrame();
    if (present) {
        const int64_t start = Timing_Time();
        GR_RequestPresent();
        GR_PresentTime = Timing_Time() - start;
        ++GR_FrameCount;
    }
    return 1;
}

int Display_Reset() {
    // Every surface goes, the application surface with them: the next frame makes it again.
    GR_Surface_FreeAll();
    GR_Clear(0, 7, 1.0f);
    if (Run_NewFormat) g_GPUState.ForceApply();
    else GR_ResetDeviceState();
    return 1;
}

void Display_ResetPending() {}

int32_t GR_DisplayResetCountdown = 0;
