// The view transform (view and projection for a view rectangle), the culling
// rectangle and view bounds, view ports and the window size, and the frame
// bracket that opens and closes GL work once per displayed frame.
#pragma once
#include <cstdint>

struct SViewArea {
    float x = 0, y = 0, w = 0, h = 0, angle = 0;
};
struct SCullRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct SViewBounds {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
struct SProjectionRecord {
    bool orthographic = true;
    float znear = 1.0f, zfar = 32000.0f;
    bool customOrtho = false;
};
struct SViewPort {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

extern SViewArea GR_ViewArea;
extern SCullRect GR_CullRect;
extern SViewBounds GR_ViewBounds;
extern bool GR_ViewBoundsStale;
extern SProjectionRecord GR_ProjectionState;
extern SViewPort GR_ViewPort;    // as last set
extern SViewPort GR_GLViewPort;  // as handed to GL, before the flip
extern bool GR_InFrame;
extern int GR_FrameCount;  // frames presented so far
extern bool GR_PresentRequested;  // read and cleared by the platform shell
extern int64_t GR_PresentTime;    // µs the last present request took

void GR_SetViewTransform(float x, float y, float w, float h, float angle);
// Whether the view and projection matrices held are those the view transform
// of that rectangle sets.
bool GR_ViewTransformIs(float x, float y, float w, float h, float angle);
void GR_SetCullRect(float x, float y, float w, float h, float angle);
void GR_MarkViewBoundsDirty();
void GR_UpdateViewBounds();
void GR_SetViewPort(int x, int y, int w, int h);
void GR_SetViewportGL(int x, int y, int w, int h);
void GR_SetWindowSize(int w, int h);
void GR_GetWindowSize(int* w, int* h);
// The current target's size: the display while it is the target.
void GR_TargetSize(int* w, int* h);

int Start_Frame();
int End_Frame(bool present);
void GR_BeginFrame();
void GR_EndFrame();
int GR_RequestPresent();

int Display_Reset();
void Display_ResetPending();
// Frames until display_reset's reset: the frame runs the reset when it reaches 1.
extern int32_t GR_DisplayResetCountdown;

// The window size of start-up (kept within the display).
void Window_SetSize(int width, int height);
int32_t Window_Width();
int32_t Window_Height();
