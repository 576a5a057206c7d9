// The application surface the room views are drawn into, its presentation on
// the display (stretched, or centred with bars when the game keeps its aspect
// ratio), the view-port records room drawing registers each frame, and the
// mapping of device positions to room positions through them. Also the window
// built-ins' cores, which mostly store a value on a phone.
#pragma once
#include <cstdint>

constexpr int32_t kNoApplicationSurface = int32_t(0xFEEEDEADu);
extern int32_t GR_ApplicationSurface;  // surface id, kNoApplicationSurface for none
extern int32_t GR_AppSurfaceWidth, GR_AppSurfaceHeight;  // -1 until the surface is made; 1 x 1 when that failed
extern int32_t GR_AppSurfaceRememberedWidth, GR_AppSurfaceRememberedHeight;  // the size asked for while switched off
extern bool GR_AppSurfaceDrawEnabled;  // application_surface_draw_enable
extern bool GR_AppSurfaceEnabled;      // application_surface_enable, as requested
extern bool GR_AppSurfaceApplied;      // the value room drawing uses this frame
extern bool GR_KeepAspect;             // the archive's keep-aspect option
// A surface_resize of the application surface, applied by room drawing.
extern bool GR_AppSurfaceResizePending;
extern int32_t GR_AppSurfaceResizeWidth, GR_AppSurfaceResizeHeight;
// Application-surface size / the size of the union of the visible ports (room drawing).
extern float GR_PortScaleX, GR_PortScaleY;

// Start-up: enabled and applied, no port records.
void GR_Window_Init();
// The state a start begins from and a game end leaves: no surface, no size,
// drawing enabled, no size remembered and no resize pending.
void GR_AppSurface_Reset();
// Where the application surface is presented on the display.
void GR_AppSurface_GetPosition(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The bars' widths: (0, 0) unless keep-aspect and applied are both set.
void GR_AppSurface_GetOffsets(int32_t* x, int32_t* y);

// Size of the space device positions arrive in (the shell sets it; 640 x 480 until then).
void IO_SetInputSpace(int32_t width, int32_t height);
void IO_GetInputSpace(int32_t* width, int32_t* height);

// View-port records: 0..31 (rooms use 0..7). surface -1: the application surface.
constexpr int kViewPortRecords = 32;
void IO_SetViewPort(int record, int32_t surface, int32_t camera, float portX, float portY, float portW, float portH, float viewX, float viewY,
                    float viewW, float viewH, float angle);
void IO_ClearViewPort(int record);
int IO_ViewPortCount();
// Device position to room position through one record; nothing written when
// the record is out of range, inactive or has a port of size 0.
void IO_DeviceToRoomInView(int record, int32_t dx, int32_t dy, int32_t* x, int32_t* y);
// Through the visible views drawn into the application surface (the highest
// record whose port holds the point wins), else scaled to the room.
void IO_DeviceToRoom(int32_t dx, int32_t dy, int32_t* x, int32_t* y);
int IO_FindViewAt(int32_t dx, int32_t dy);
void IO_RoomToDeviceInView(int record, int32_t* x, int32_t* y, float rx, float ry);
int32_t IO_DeviceMouseX(int32_t device);  // 0 for a device outside 0..9
int32_t IO_DeviceMouseY(int32_t device);
int32_t IO_ViewMouseX(int record);
int32_t IO_ViewMouseY(int record);
int32_t IO_WindowMouseX();
int32_t IO_WindowMouseY();

// The window caption (dialogs take it as their title); null keeps "".
void Window_SetCaption(const char* caption);
const char* Window_GetCaption();
// The window colour word: always opaque; read back without its alpha byte.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
// The cursor id (0 the default cursor, -1 none); the platform has no cursor to change.
void Window_SetCursor(int32_t cursor);
extern int32_t Window_Cursor;
// Size limits a script asks of the window: kept (-1 until set), though the
// platform's window cannot be resized; the rectangle is not applied either.
void Window_SetMinWidth(int32_t width);
void Window_SetMaxWidth(int32_t width);
void Window_SetMinHeight(int32_t height);
void Window_SetMaxHeight(int32_t height);
int32_t Window_GetLimit(int which);  // 0 min width, 1 max width, 2 min height, 3 max height
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
// The device's back buffer, as the window was created.
int32_t Graphics_GetFramebufferWidth();
int32_t Graphics_GetFramebufferHeight();
// Every program this runner draws with is a shader program.
bool GR_ShadersSupported();
// Every error and dialog text passes here before it is shown; this platform shows
// texts as they are.
const char* MessageText_Hook(const char* text);
