/*
 * Holds the application surface's size and letterbox state, a table of view-port records and the
 * window's caption, colour, cursor and size limits, and maps pointer positions between device,
 * surface, port and room coordinates. A device point is shifted by the bars from
 * GR_AppSurface_GetOffsets and scaled from the input space to surface pixels. It then goes through
 * a record's port, and then either its camera's inverse view-projection (new format) or its view
 * rectangle and angle. IO_SetViewPort must fill a record before anything maps through it; an
 * inactive record leaves the outputs as the caller set them.
 */
#include "Graphics/Graphics_AppSurface.h"

#include <cmath>
#include <string>

#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Device.h"
#include "IO/IO_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Lists.h"

int32_t GR_ApplicationSurface = kNoApplicationSurface;
// -1 means no size yet; the offset and position functions treat any size of zero or less as no
// letterbox and answer the full display.
int32_t GR_AppSurfaceWidth = -1, GR_AppSurfaceHeight = -1;
int32_t GR_AppSurfaceRememberedWidth = -1, GR_AppSurfaceRememberedHeight = -1;
bool GR_AppSurfaceDrawEnabled = true;
bool GR_AppSurfaceEnabled = true;
bool GR_AppSurfaceApplied = true;
bool GR_KeepAspect = false;
bool GR_AppSurfaceResizePending = false;
int32_t GR_AppSurfaceResizeWidth = 0, GR_AppSurfaceResizeHeight = 0;
// Divides the input-to-surface factor in every device mapping, so 2 here halves the surface pixels
// each device pixel covers.
float GR_PortScaleX = 1.0f, GR_PortScaleY = 1.0f;

namespace {

// One per record index: view is the room rectangle shown, port the rectangle it fills in the
// surface, angle in degrees; surface -1 marks a view drawn into the application surface, and
// camera is used only in the new format.
struct SViewPortRecord {
    bool active = false;
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    float portX = 0, portY = 0, portW = 0, portH = 0;
    float angle = 0;
    int32_t surface = -1;
    int32_t camera = -1;
};
SViewPortRecord s_records[kViewPortRecords];
// Equals the number of records with active set; IO_SetViewPort, IO_ClearViewPort and
// GR_Window_Init keep it so.
int s_activeCount = 0;
// The device mappings divide by these minus twice the bar offset, so they must stay positive.
int32_t s_inputWidth = 640, s_inputHeight = 480;

constexpr float kDegToRad = 0.017453294f;

// Saturating: room positions from scripts may lie anywhere (or be NaN, which gives 0).
int32_t ClampToInt32(double v) {
    // NaN is the only value unequal to itself.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}
// Under the default rounding mode, ties go to even: 2.5 gives 2, 3.5 gives 4.
int32_t Nearest(float v) { return ClampToInt32(std::nearbyint(double(v))); }

const SViewPortRecord* Active(int record) {
    if (record < 0 || record >= kViewPortRecords || !s_records[record].active) return nullptr;
    return &s_records[record];
}

// A record of a visible room view drawn into the application surface.
bool Eligible(int record) {
    const SViewPortRecord* r = Active(record);
    // The record indexes the room's view array, hence the ROOM_VIEW_COUNT bound; records drawn to
    // other surfaces are skipped.
    if (!r || r->surface != -1 || !Room_Current || record >= ROOM_VIEW_COUNT) return false;
    const SRoomView* view = Room_Current->m_pViews[record];
    return view && view->visible;
}

// The unmapped point in port space, with the bars counted in (newer format test).
bool PortHolds(const SViewPortRecord& r, int32_t dx, int32_t dy, int32_t ox, int32_t oy) {
    // Same device-to-surface factor as IO_DeviceToRoomInView, compared against the half-open port
    // rectangle.
    const int32_t qx = int32_t(float(GR_AppSurfaceWidth) / (GR_PortScaleX * float(s_inputWidth - 2 * ox)) * float(dx));
    const int32_t qy = int32_t(float(GR_AppSurfaceHeight) / (GR_PortScaleY * float(s_inputHeight - 2 * oy)) * float(dy));
    return r.portX <= float(qx) && float(qx) < r.portX + r.portW && r.portY <= float(qy) && float(qy) < r.portY + r.portH;
}

// The walk from record 31 down; answers the first record that passes (-1 for
// none) with the mapping through the last record tried in x, y.
int Walk(int32_t dx, int32_t dy, int32_t* x, int32_t* y, bool* any) {
    int32_t ox = 0, oy = 0;
    GR_AppSurface_GetOffsets(&ox, &oy);
    *any = false;
    // Higher records are tried first and the first hit wins; with no hit, x and y keep the mapping
    // through the lowest eligible record.
    for (int i = kViewPortRecords - 1; i >= 0; --i) {
        if (!Eligible(i)) continue;
        *any = true;
        IO_DeviceToRoomInView(i, dx, dy, x, y);
        const SViewPortRecord& r = s_records[i];
        // The new format tests the point in port space; the old one tests the mapped room point
        // against the half-open view rectangle.
        const bool hit = Run_NewFormat ? PortHolds(r, dx, dy, ox, oy)
                                       : r.viewX <= float(*x) && float(*x) < r.viewX + r.viewW && r.viewY <= float(*y) && float(*y) < r.viewY + r.viewH;
        if (hit) return i;
    }
    return -1;
}

}  // namespace

void GR_Window_Init() {
    GR_AppSurfaceEnabled = GR_AppSurfaceApplied = true;
    // Contents stay, but IO_SetViewPort overwrites every field before a record is active again.
    for (SViewPortRecord& r : s_records) r.active = false;
    s_activeCount = 0;
}

void GR_AppSurface_Reset() {
    GR_ApplicationSurface = kNoApplicationSurface;
    GR_AppSurfaceWidth = GR_AppSurfaceHeight = -1;
    GR_AppSurfaceRememberedWidth = GR_AppSurfaceRememberedHeight = -1;
    GR_AppSurfaceDrawEnabled = true;
    GR_AppSurfaceResizePending = false;
    GR_AppSurfaceResizeWidth = GR_AppSurfaceResizeHeight = 0;
}

void GR_AppSurface_GetOffsets(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (!GR_KeepAspect || !GR_AppSurfaceApplied || GR_AppSurfaceWidth <= 0 || GR_AppSurfaceHeight <= 0) return;
    const float a = float(GR_AppSurfaceWidth) / float(GR_AppSurfaceHeight);
    const float w = float(GR_DisplayWidth), h = float(GR_DisplayHeight);
    // Example: surface 640x480 (a 1.333) on a 1920x1080 display: 1920/1.333 = 1440 >= 1080, so
    // bars left and right, x = (1920 - 1440) / 2 = 240. On 1280x1024, 960 < 1024, so y = (1024 -
    // 960) / 2 = 32.
    if (w / a >= h) *x = int32_t((w - a * h) * 0.5f);
    else *y = int32_t((h - float(GR_AppSurfaceHeight) / float(GR_AppSurfaceWidth) * w) * 0.5f);
}

void GR_AppSurface_GetPosition(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    const float w = float(GR_DisplayWidth), h = float(GR_DisplayHeight);
    *left = *top = 0;
    *right = GR_DisplayWidth;
    *bottom = GR_DisplayHeight;
    if (!GR_KeepAspect || !GR_AppSurfaceApplied || GR_AppSurfaceWidth <= 0 || GR_AppSurfaceHeight <= 0) return;
    int32_t ox = 0, oy = 0;
    GR_AppSurface_GetOffsets(&ox, &oy);
    const float a = float(GR_AppSurfaceWidth) / float(GR_AppSurfaceHeight);
    // With the 240 example above: left 240, right 1440 + 240 = 1680, top 0, bottom 1080.
    if (w / a >= h) {
        *left = ox;
        *right = int32_t(a * h + float(ox));
    } else {
        *top = oy;
        *bottom = int32_t(float(GR_AppSurfaceHeight) / float(GR_AppSurfaceWidth) * w + float(oy));
    }
}

void IO_SetInputSpace(int32_t width, int32_t height) {
    // Non-positive sizes are ignored, keeping the divisors of the mappings positive.
    if (width > 0 && height > 0) {
        s_inputWidth = width;
        s_inputHeight = height;
    }
}

void IO_GetInputSpace(int32_t* width, int32_t* height) {
    *width = s_inputWidth;
    *height = s_inputHeight;
}

void IO_SetViewPort(int record, int32_t surface, int32_t camera, float portX, float portY, float portW, float portH, float viewX, float viewY,
                    float viewW, float viewH, float angle) {
    if (record < 0 || record >= kViewPortRecords) return;
    SViewPortRecord& r = s_records[record];
    // Counts only a change from inactive to active; setting an active record again replaces its
    // fields without counting twice.
    if (!r.active) ++s_activeCount;
    // The struct holds view before port, so the arguments are reordered here.
    r = SViewPortRecord{true, viewX, viewY, viewW, viewH, portX, portY, portW, portH, angle, surface, camera};
}

void IO_ClearViewPort(int record) {
    if (record < 0 || record >= kViewPortRecords || !s_records[record].active) return;
    s_records[record].active = false;
    --s_activeCount;
}

int IO_ViewPortCount() { return s_activeCount; }

void IO_DeviceToRoomInView(int record, int32_t dx, int32_t dy, int32_t* x, int32_t* y) {
    const SViewPortRecord* r = Active(record);
    // Returns without writing, so callers preload x and y (the view mouse functions pass the raw
    // position).
    if (!r || r->portW == 0 || r->portH == 0) return;
    int32_t ox = 0, oy = 0;
    GR_AppSurface_GetOffsets(&ox, &oy);
    // Example: input 1920 wide, bar 240, surface 640, scale 1: dx 960 gives 640 / 1440 * 720 =
    // 320.
    int32_t px = int32_t(float(GR_AppSurfaceWidth) / (GR_PortScaleX * float(s_inputWidth - 2 * ox)) * float(dx - ox));
    int32_t py = int32_t(float(GR_AppSurfaceHeight) / (GR_PortScaleY * float(s_inputHeight - 2 * oy)) * float(dy - oy));
    px -= int32_t(r->portX);
    py -= int32_t(r->portY);
    if (Run_NewFormat) {
        *x = px;
        *y = py;
        CCamera* camera = g_CameraManager.GetCamera(r->camera);
        if (!camera) return;
        if (camera->GetAutoBuild()) camera->UpdateViewFromPosition();
        // Port pixel to normalised space: with portW 640, px 0 gives -1, 320 gives 0, 640 gives 1.
        const float nx = 2.0f * float(px) / r->portW - 1.0f, ny = 2.0f * float(py) / r->portH - 1.0f;
        float m[16];
        // Column-major matrix, translation in elements 12 and 13, z taken as 0; adding 0.5 before
        // the integer cast rounds.
        camera->GetInvViewProjMat(m);
        *x = int32_t(m[0] * nx + m[4] * ny + m[12] + 0.5f);
        *y = int32_t(m[1] * nx + m[5] * ny + m[13] + 0.5f);
        return;
    }
    const float sx = r->viewW * float(px) / r->portW, sy = r->viewH * float(py) / r->portH;
    if (fabsf(r->angle) < 0.0001f) {
        *x = Nearest(r->viewX + sx);
        *y = Nearest(r->viewY + sy);
        return;
    }
    const float hw = r->viewW / 2, hh = r->viewH / 2, ddx = sx - hw, ddy = sy - hh;
    // Turns the offset from the view centre by the negated angle, undoing the view's rotation.
    const float s = sinf(r->angle * -kDegToRad), c = cosf(r->angle * -kDegToRad);
    *x = Nearest(hw + ddx * c + ddy * s + r->viewX);
    *y = Nearest(hh + ddy * c - ddx * s + r->viewY);
}

void IO_DeviceToRoom(int32_t dx, int32_t dy, int32_t* x, int32_t* y) {
    bool any = false;
    // Walk's index is not needed here; its mapping is the answer whenever any view is eligible.
    Walk(dx, dy, x, y, &any);
    if (any) return;
    int32_t ox = 0, oy = 0;
    GR_AppSurface_GetOffsets(&ox, &oy);
    float fx = 1.0f, fy = 1.0f;
    // Without a room both factors are 1, so the result is the device point less the bars.
    if (Room_Current) {
        fx = float(Room_Current->m_width) / float(s_inputWidth - 2 * ox);
        fy = float(Room_Current->m_height) / float(s_inputHeight - 2 * oy);
    }
    *x = int32_t(fx * float(dx - ox));
    *y = int32_t(fy * float(dy - oy));
}

int IO_FindViewAt(int32_t dx, int32_t dy) {
    if (!Room_Current) return -1;
    int32_t x = 0, y = 0;
    bool any = false;
    return Walk(dx, dy, &x, &y, &any);
}

void IO_RoomToDeviceInView(int record, int32_t* x, int32_t* y, float rx, float ry) {
    *x = Nearest(rx);
    *y = Nearest(ry);
    const SViewPortRecord* r = Active(record);
    // An inactive record or empty view keeps the rounded room point.
    if (!r || r->viewW == 0 || r->viewH == 0) return;
    if (Run_NewFormat) {
        const CCamera* camera = g_CameraManager.GetCamera(r->camera);
        if (!camera) return;
        float m[16];
        camera->GetViewProjMat(m);
        // Homogeneous divide; normalised 0 then lands at portW / 2 + portX.
        const float w = m[3] * rx + m[7] * ry + m[15];
        *x = ClampToInt32(((m[0] * rx + m[4] * ry + m[12]) / w * 0.5f + 0.5f) * r->portW + r->portX);
        *y = ClampToInt32(((m[1] * rx + m[5] * ry + m[13]) / w * 0.5f + 0.5f) * r->portH + r->portY);
        return;
    }
    const float a = (rx - r->viewX) * r->portW / r->viewW, b = (ry - r->viewY) * r->portH / r->viewH;
    // Angles under 0.01 degrees in magnitude count as none here.
    if (fabsf(r->angle) >= 0.01f) {
        const float hw = r->portW / 2, hh = r->portH / 2;
        // Rotates by the positive angle about the port centre, the reverse of the turn in
        // IO_DeviceToRoomInView.
        const float s = sinf(r->angle * kDegToRad), c = cosf(r->angle * kDegToRad);
        *x = Nearest((b - hh) * s + (a - hw) * c + hw + r->portX);
        *y = Nearest((b - hh) * c + hh - (a - hw) * s + r->portY);
        return;
    }
    *x = Nearest(r->portX + a);
    *y = Nearest(r->portY + b);
}

namespace {
bool IsDevice(int32_t device) { return device >= 0 && device < IO_DEVICES; }
void DeviceToRoom(int32_t device, int32_t* x, int32_t* y) {
    *x = g_InputState.deviceX[device];
    *y = g_InputState.deviceY[device];
    // Without a room the raw device position is answered.
    if (Room_Current) IO_DeviceToRoom(*x, *y, x, y);
}
}  // namespace

int32_t IO_DeviceMouseX(int32_t device) {
    // A device index outside 0 to IO_DEVICES - 1 answers 0, as does IO_DeviceMouseY.
    if (!IsDevice(device)) return 0;
    int32_t x = 0, y = 0;
    DeviceToRoom(device, &x, &y);
    return x;
}

int32_t IO_DeviceMouseY(int32_t device) {
    if (!IsDevice(device)) return 0;
    int32_t x = 0, y = 0;
    DeviceToRoom(device, &x, &y);
    return y;
}

// An inactive record maps nothing: the raw position stays.
int32_t IO_ViewMouseX(int record) {
    // Always the first device's position.
    int32_t x = g_InputState.deviceX[0], y = g_InputState.deviceY[0];
    IO_DeviceToRoomInView(record, x, y, &x, &y);
    return x;
}

int32_t IO_ViewMouseY(int record) {
    int32_t x = g_InputState.deviceX[0], y = g_InputState.deviceY[0];
    IO_DeviceToRoomInView(record, x, y, &x, &y);
    return y;
}

int32_t IO_WindowMouseX() { return g_InputState.deviceX[0]; }
int32_t IO_WindowMouseY() { return g_InputState.deviceY[0]; }

namespace {
std::string s_caption;
}  // namespace

// Null is stored as empty; the pointer from Window_GetCaption stays valid until the next set.
void Window_SetCaption(const char* caption) { s_caption = caption ? caption : ""; }
const char* Window_GetCaption() { return s_caption.c_str(); }

namespace {
uint32_t s_windowColour = 0xFF000000u;
}  // namespace

// Stored opaque and read without alpha: setting 0x123456 stores 0xFF123456 and reads back
// 0x123456.
void Window_SetColour(uint32_t colour) { s_windowColour = colour | 0xFF000000u; }
uint32_t Window_GetColour() { return s_windowColour & 0xFFFFFFu; }

int32_t Window_Cursor = 0;
void Window_SetCursor(int32_t cursor) { Window_Cursor = cursor; }

namespace {
// Index 0 minimum width, 1 maximum width, 2 minimum height, 3 maximum height; -1 means no limit
// set.
int32_t s_windowLimits[4] = {-1, -1, -1, -1};
}  // namespace

void Window_SetMinWidth(int32_t width) { s_windowLimits[0] = width; }
void Window_SetMaxWidth(int32_t width) { s_windowLimits[1] = width; }
void Window_SetMinHeight(int32_t height) { s_windowLimits[2] = height; }
void Window_SetMaxHeight(int32_t height) { s_windowLimits[3] = height; }
// An index outside 0 to 3 answers -1, as an unset limit does.
int32_t Window_GetLimit(int which) { return which >= 0 && which < 4 ? s_windowLimits[which] : -1; }
void Window_SetRectangle(int32_t, int32_t, int32_t, int32_t) {}

bool GR_ShadersSupported() { return true; }
const char* MessageText_Hook(const char* text) { return text; }
