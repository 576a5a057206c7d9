// The display and window built-ins. On the phone the game runs full screen in
// a window the system owns, so most of them answer fixed values or only keep a
// value for their getter; a shell with a window of its own (the desktop)
// installs a window host that sizes, places and fills the screen with it; the real work is the display size and reset, the frame's timing
// switches, the view-relative mouse and screen captures.
#include <algorithm>
#include <string>

#include "Code/Code_Function.h"
#include "Function/Function_Graphics.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "Platform/DebugConsole.h"
#include "Option/Option_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Platform_Window.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Score.h"
#include "Sprite/Sprite_Vector.h"

namespace {

#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int argc, SValue* args)
#define UNUSED_ARGS (void)result, (void)argc, (void)args

// Reads the window rectangle (top row first), makes it opaque and writes it as
// a PNG in the save area. An empty name or rectangle writes nothing.
void SaveWindowRect(const char* name, int x, int y, int w, int h) {
    // A null or empty name, or a width or height below 1, returns before anything is read, so the
    // pixel count below is always positive.
    if (!name || !*name || w < 1 || h < 1) return;
    // A side larger than GR_SurfaceMaxSide is refused with a console message and is not read.
    if (w > GR_SurfaceMaxSide || h > GR_SurfaceMaxSide) {
        g_pDebugConsole->Output("screen_save_part of %d x %d refused: larger than any surface\n", w, h);
        return;
    }
    // The buffer returned here is released with VN_Free once the file is written; a null return
    // means the read failed and no file is made.
    uint32_t* pixels = GR_ReadScreen(0, 0, x, y, w, h);
    if (!pixels) return;
    // The count is multiplied in size_t so w * h cannot overflow int, and each pixel's top byte is
    // set whatever the read left there, so the PNG has no transparent pixels.
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) pixels[i] |= 0xFF000000u;
    write_png_file(name, pixels, w, h);
    VN_Free(pixels);
}

// The value expression is pasted into the body, so it is evaluated on every call and may read
// args, as the view-mouse getters do.
#define ANSWER(name, value) \
    BUILTIN(name) {         \
        UNUSED_ARGS;        \
        result.SetReal(value); \
    }
// Accepts its arguments and leaves result as it was passed in.
#define NOTHING(name) \
    BUILTIN(name) { UNUSED_ARGS; }

// The monitor where a window host knows it, else the whole drawable.
int32_t DisplayWidth() {
    // Both start at 0, so a missing host, a host without displaySize, or a hook that leaves a side
    // unset all fall back to the drawable.
    int32_t w = 0, h = 0;
    if (const SWindowHost* host = Window_Host(); host && host->displaySize) host->displaySize(&w, &h);
    // Each side falls back on its own: a host that reports 1920 by 0 gives width 1920 and the
    // drawable's height.
    return w > 0 ? w : Display_GetWidth();
}
int32_t DisplayHeight() {
    int32_t w = 0, h = 0;
    if (const SWindowHost* host = Window_Host(); host && host->displaySize) host->displaySize(&w, &h);
    return h > 0 ? h : Display_GetHeight();
}

// These fixed answers ignore any arguments, so display_test_all reports 1 for every mode it is
// asked about, and the display mouse always reads 0, 0.
ANSWER(display_get_width, DisplayWidth())
ANSWER(display_get_height, DisplayHeight())
ANSWER(display_get_colordepth, 32)
ANSWER(display_get_frequency, 60)
ANSWER(display_test_all, 1)
ANSWER(display_mouse_get_x, 0)
ANSWER(display_mouse_get_y, 0)
ANSWER(display_get_windows_vertex_buffer_method, 0)
ANSWER(display_get_windows_alternate_sync, 0)
ANSWER(display_set_windows_vertex_buffer_method, 0)
ANSWER(display_set_windows_alternate_sync, 0)
ANSWER(display_set_ui_visibility, 0)
NOTHING(display_mouse_set)

// The platform's status-bar orientation: 1 -> 1, 2 -> 3, 3 -> 2, 4 -> 0, else -1.
BUILTIN(display_get_orientation) {
    UNUSED_ARGS;
    // Indexed by the platform value; entry 0 is never read because only 1 to 4 reach the lookup.
    static const int kMap[5] = {-1, 1, 3, 2, 0};
    const int32_t o = IOS_GetStatusBarOrientation();
    // For example 2 reads kMap[2] and gives 3, while 0 or 5 fail the range test and give -1.
    result.SetReal(o >= 1 && o <= 4 ? kMap[o] : -1);
}

// Changing the display mode is not possible here; the reset still happens.
#define DISPLAY_RESETS(name)   \
    BUILTIN(name) {            \
        UNUSED_ARGS;           \
        Display_Reset();       \
        result.SetReal(1);     \
    }
// Each of these ignores its arguments, calls Display_Reset at once and reports 1.
DISPLAY_RESETS(display_set_size)
DISPLAY_RESETS(display_set_colordepth)
DISPLAY_RESETS(display_set_frequency)
DISPLAY_RESETS(display_set_all)

// The reset waits for the next frame.
BUILTIN(display_reset) {
    UNUSED_ARGS;
    // Only the second argument, the vsync flag, is read and it applies now, while the reset itself
    // is deferred through GR_DisplayResetCountdown.
    Display_SetVSync(KLGB(args, 1));
    GR_DisplayResetCountdown = 1;
}

BUILTIN(display_set_timing_method) {
    UNUSED_ARGS;
    const int32_t method = KLGI32(args, 0);
    // Any value other than 0 or 1 is ignored and the previous method stays.
    if (method == 0 || method == 1) Run_TimingMethod = method;
}
// A nonzero Run_TimingMethod reads back as 1.
ANSWER(display_get_timing_method, Run_TimingMethod == 0 ? 0 : 1)
BUILTIN(display_set_sleep_margin) {
    UNUSED_ARGS;
    // Stored as given, negatives included.
    g_SleepMargin = KLGI32(args, 0);
}
// Read back through uint32_t, so a margin stored as -1 is reported as 4294967295, while 10 comes
// back as 10.
ANSWER(display_get_sleep_margin, double(uint32_t(g_SleepMargin)))

BUILTIN(draw_enable_drawevent) {
    UNUSED_ARGS;
    Run_DrawingEnabled = KLGB(args, 0);
}
BUILTIN(draw_enable_swf_aa) {
    UNUSED_ARGS;
    GR_VectorAntialias = KLGB(args, 0);
}
BUILTIN(draw_set_swf_aa_level) {
    UNUSED_ARGS;
    // Clamped on the way in, so 1.5 is kept as 1 and -0.2 as 0; the getter below returns the
    // clamped value.
    GR_VectorAntialiasLevel = std::clamp(KLGF(args, 0), 0.0f, 1.0f);
}
ANSWER(draw_get_swf_aa_level, GR_VectorAntialiasLevel)

NOTHING(window_set_visible)
NOTHING(window_set_showborder)
NOTHING(window_set_showicons)
NOTHING(window_set_stayontop)
NOTHING(window_set_sizeable)
BUILTIN(window_set_fullscreen) {
    UNUSED_ARGS;
    // Without a host or its setFullscreen hook, the request is dropped.
    if (const SWindowHost* host = Window_Host(); host && host->setFullscreen) host->setFullscreen(KLGB(args, 0));
}
ANSWER(window_get_visible, 1)
ANSWER(window_get_showborder, 0)
ANSWER(window_get_showicons, 0)
ANSWER(window_get_stayontop, 0)
ANSWER(window_get_sizeable, 0)
BUILTIN(window_get_fullscreen) {
    UNUSED_ARGS;
    const SWindowHost* host = Window_Host();
    // With no host or no fullscreen hook the answer is 1, matching a game that fills the system's
    // window.
    result.SetReal(host && host->fullscreen ? (host->fullscreen() ? 1 : 0) : 1);
}

BUILTIN(window_set_caption) {
    UNUSED_ARGS;
    const char* caption = KLGS(args, 0);
    // A null string from the argument getter becomes an empty caption, so Window_SetCaption is not
    // handed null from here.
    Window_SetCaption(caption ? caption : "");
}
BUILTIN(window_get_caption) {
    UNUSED_ARGS;
    const char* caption = Window_GetCaption();
    // Likewise, a null caption is returned to the script as an empty string.
    result.SetString(caption ? caption : "");
}

// Forwards the first argument, as a 32-bit integer, to the named setter; no range is checked here.
#define WINDOW_LIMIT(name, core)            \
    BUILTIN(name) {                         \
        UNUSED_ARGS;                        \
        core(KLGI32(args, 0));              \
    }
WINDOW_LIMIT(window_set_min_width, Window_SetMinWidth)
WINDOW_LIMIT(window_set_max_width, Window_SetMaxWidth)
WINDOW_LIMIT(window_set_min_height, Window_SetMinHeight)
WINDOW_LIMIT(window_set_max_height, Window_SetMaxHeight)

BUILTIN(window_set_cursor) {
    UNUSED_ARGS;
    Window_SetCursor(KLGI32(args, 0));
}
// Reports 0 whatever window_set_cursor last passed on.
ANSWER(window_get_cursor, 0)

BUILTIN(window_set_colour) {
    UNUSED_ARGS;
    // Read as unsigned 32 bits; the getter below asks Window_GetColour and keeps no copy of its
    // own.
    Window_SetColour(KLGU32(args, 0));
}
ANSWER(window_get_colour, Window_GetColour())

BUILTIN(window_set_position) {
    UNUSED_ARGS;
    // Position and size reach only a host's hooks; without a host they do nothing.
    if (const SWindowHost* host = Window_Host(); host && host->setPosition) host->setPosition(KLGI32(args, 0), KLGI32(args, 1));
}
BUILTIN(window_set_size) {
    UNUSED_ARGS;
    const int32_t w = KLGI32(args, 0), h = KLGI32(args, 1);
    // A width or height below 1 is dropped before the host sees it.
    if (w < 1 || h < 1) return;
    if (const SWindowHost* host = Window_Host(); host && host->setSize) host->setSize(w, h);
}
BUILTIN(window_set_rectangle) {
    UNUSED_ARGS;
    // Unlike position and size, the rectangle goes to Window_SetRectangle whether or not a host is
    // installed.
    Window_SetRectangle(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3));
}
BUILTIN(window_center) {
    UNUSED_ARGS;
    if (const SWindowHost* host = Window_Host(); host && host->centre) host->centre();
}
// window_default does nothing, and the getters below report the window's origin as 0, 0 and its
// size as the drawable's, not as the host window's or monitor's.
NOTHING(window_default)
ANSWER(window_get_x, 0)
ANSWER(window_get_y, 0)
ANSWER(window_get_width, Display_GetWidth())
ANSWER(window_get_height, Display_GetHeight())

BUILTIN(window_get_visible_rects) {
    UNUSED_ARGS;
    // Always an empty array; the four registered arguments are never read.
    Graphics_MakeRealArray(result, nullptr, 0);
}

// The view getters below read their first argument as the view index; the views-wide pair takes
// device 0's mouse.
ANSWER(window_mouse_get_x, IO_WindowMouseX())
ANSWER(window_mouse_get_y, IO_WindowMouseY())
NOTHING(window_mouse_set)
ANSWER(window_view_mouse_get_x, IO_ViewMouseX(KLGI32(args, 0)))
ANSWER(window_view_mouse_get_y, IO_ViewMouseY(KLGI32(args, 0)))
NOTHING(window_view_mouse_set)
ANSWER(window_views_mouse_get_x, IO_DeviceMouseX(0))
ANSWER(window_views_mouse_get_y, IO_DeviceMouseY(0))
NOTHING(window_views_mouse_set)

// The rectangle the application surface is presented in.
BUILTIN(screen_save) {
    UNUSED_ARGS;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // The save covers the presented surface, right - left by bottom - top; a degenerate rectangle
    // writes nothing.
    GR_AppSurface_GetPosition(&left, &top, &right, &bottom);
    SaveWindowRect(KLGS(args, 0), left, top, right - left, bottom - top);
}

// Clipped to the window first; nothing is written when nothing is left.
BUILTIN(screen_save_part) {
    UNUSED_ARGS;
    const char* name = KLGS(args, 0);
    // In 64 bits: the script's corners may lie anywhere in the 32-bit range.
    int64_t x = KLGI32(args, 1), y = KLGI32(args, 2), w = KLGI32(args, 3), h = KLGI32(args, 4);
    // A negative corner shrinks the size by the part lying off the window: x = -10 with w = 50
    // becomes x = 0, w = 40.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // The far side is then cut at the drawable: on a width of 100, x = 80 with w = 40 leaves w =
    // 20, and any x at or past 100 leaves w below 1.
    w = std::min<int64_t>(w, Display_GetWidth() - x);
    h = std::min<int64_t>(h, Display_GetHeight() - y);
    if (w < 1 || h < 1) return;
    // After the test above, x and y lie inside the drawable and w and h within its size, so the
    // int casts keep their values.
    SaveWindowRect(name, int(x), int(y), int(w), int(h));
}

}  // namespace

// REG turns the F_ function's own name into the script name so the two stay in step; REG_AS
// registers a second spelling that calls an existing function.
void InitDisplayFunctions() {
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
#define REG_AS(name, fn, count) Code_RegisterBuiltin(#name, F_##fn, count)
    REG(display_get_width, 0);
    REG(display_get_height, 0);
    REG(display_get_colordepth, 0);
    REG(display_get_frequency, 0);
    REG(display_get_orientation, 0);
    REG(display_set_size, 2);
    REG(display_set_colordepth, 1);
    REG(display_set_frequency, 1);
    REG(display_set_all, 4);
    REG(display_test_all, 4);
    REG(display_reset, 2);
    REG(display_mouse_get_x, 0);
    REG(display_mouse_get_y, 0);
    REG(display_mouse_set, 2);
    REG(display_get_windows_vertex_buffer_method, 0);
    REG(display_get_windows_alternate_sync, 0);
    REG(display_set_windows_vertex_buffer_method, 1);
    REG(display_set_windows_alternate_sync, 1);
    REG(display_set_ui_visibility, 1);
    REG(display_set_timing_method, 1);
    REG(display_get_timing_method, 0);
    REG(display_set_sleep_margin, 1);
    REG(display_get_sleep_margin, 0);
    REG(draw_enable_drawevent, 1);
    REG(draw_enable_swf_aa, 1);
    REG(draw_set_swf_aa_level, 1);
    REG(draw_get_swf_aa_level, 0);
    REG(window_set_visible, 1);
    REG(window_set_showborder, 1);
    REG(window_set_showicons, 1);
    REG(window_set_stayontop, 1);
    REG(window_set_sizeable, 1);
    REG(window_get_visible, 0);
    REG(window_get_showborder, 0);
    REG(window_get_showicons, 0);
    REG(window_get_stayontop, 0);
    REG(window_get_sizeable, 0);
    REG(window_set_fullscreen, 1);
    REG(window_get_fullscreen, 0);
    REG(window_set_caption, 1);
    REG(window_get_caption, 0);
    REG(window_set_min_width, 1);
    REG(window_set_max_width, 1);
    REG(window_set_min_height, 1);
    REG(window_set_max_height, 1);
    REG(window_set_cursor, 1);
    REG(window_get_cursor, 0);
    REG(window_set_colour, 1);
    // Both spellings share one function and one argument count.
    REG_AS(window_set_color, window_set_colour, 1);
    REG(window_get_colour, 0);
    REG_AS(window_get_color, window_get_colour, 0);
    REG(window_set_position, 2);
    REG(window_set_size, 2);
    REG(window_set_rectangle, 4);
    REG(window_center, 0);
    REG(window_default, 0);
    REG(window_get_x, 0);
    REG(window_get_y, 0);
    REG(window_get_width, 0);
    REG(window_get_height, 0);
    REG(window_get_visible_rects, 4);
    REG(window_mouse_get_x, 0);
    REG(window_mouse_get_y, 0);
    REG(window_mouse_set, 2);
    REG(window_view_mouse_get_x, 1);
    REG(window_view_mouse_get_y, 1);
    REG(window_view_mouse_set, 3);
    REG(window_views_mouse_get_x, 0);
    REG(window_views_mouse_get_y, 0);
    REG(window_views_mouse_set, 2);
    REG(screen_save, 1);
    REG(screen_save_part, 5);
#undef REG_AS
#undef REG
}
