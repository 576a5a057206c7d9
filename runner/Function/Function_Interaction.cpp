// Interaction built-ins. Each reads its arguments and calls the input area.
#include "Function/Function_Interaction.h"
#include "Debug/Debug_Link.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Devize/Vornic.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Platform/Platform_Keyboard.h"
#include "IO/InputQuery.h"
#include "Platform/DebugConsole.h"
#include "Platform/UTF8.h"
#include "Run/Run_HighScore.h"
#include "Run/Run_Score.h"

namespace {

// Defines a routine F_name with the registry's signature; only result and args are named, marked
// maybe_unused so routines that ignore them, such as F_nothing, build without unused-parameter
// warnings.
#define VN_BUILTIN(name) void F_##name([[maybe_unused]] SValue& result, CInstance*, CInstance*, int, [[maybe_unused]] SValue* args)

// ---- keys -------------------------------------------------------------------------------

using KeyFlag = bool (*)(int32_t key);

// Answers 1.0 or 0.0 for a key code under the given state test: 0 asks whether no key is in that
// state, 1 whether any key is, 2 up to IO_KEY_COUNT - 1 that key alone, and any other code gives
// 0.
double KeyRule(KeyFlag flag, int32_t key) {
    if (key == 0 || key == 1) {
        bool any = false;
        // The scan includes codes 0 and 1 themselves and stops at the first key that passes.
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k) any = flag(k);
        // Example: key 0 with nothing held leaves any false, and (0 == 1) == false is true, so the
        // answer is 1.0; key 1 in the same state gives 0.0.
        return (key == 1) == any ? 1.0 : 0.0;
    }
    // The range test comes first, so a negative or too-large code is never passed to flag.
    return key >= 2 && key < IO_KEY_COUNT && flag(key) ? 1.0 : 0.0;
}

using ButtonFlag = bool (*)(int32_t button, int32_t device);

// The same scheme for mouse buttons on one device: 0 answers whether none of buttons 1 to 3 is in
// the state, -1 whether any of them is.
double ButtonRule(ButtonFlag flag, int32_t button, int32_t device) {
    if (button == 0 || button == -1) {
        const bool any = flag(1, device) || flag(2, device) || flag(3, device);
        return (button == -1) == any ? 1.0 : 0.0;
    }
    // Any other number goes straight to flag as a single button.
    return flag(button, device) ? 1.0 : 0.0;
}

// The three keyboard checks differ only in the state test they hand to KeyRule.
VN_BUILTIN(keyboard_check) { result.SetReal(KeyRule(IO_KeyDown, KLGI32(args, 0))); }
VN_BUILTIN(keyboard_check_pressed) { result.SetReal(KeyRule(IO_KeyPressed, KLGI32(args, 0))); }
VN_BUILTIN(keyboard_check_released) { result.SetReal(KeyRule(IO_KeyReleased, KLGI32(args, 0))); }
// Mappings are held by the IO layer; keyboard_unset_map takes no argument and resets them through
// IO_KeyMapReset.
VN_BUILTIN(keyboard_set_map) { IO_KeyMapSet(KLGI32(args, 0), KLGI32(args, 1)); }
VN_BUILTIN(keyboard_get_map) { result.SetReal(IO_KeyMapGet(KLGI32(args, 0))); }
VN_BUILTIN(keyboard_unset_map) { IO_KeyMapReset(); }
// Queues a key event of kind 0, giving the code both as the key and, cast to unsigned, as the
// third field; keyboard_key_release sends kind 1 in the same way.
VN_BUILTIN(keyboard_key_press) {
    const int32_t key = KLGI32(args, 0);
    IO_QueueKeyEvent(0, key, uint32_t(key));
}
VN_BUILTIN(keyboard_key_release) {
    const int32_t key = KLGI32(args, 0);
    IO_QueueKeyEvent(1, key, uint32_t(key));
}
// Pending messages are processed first, so that events already waiting are taken in before the
// key's state is cleared rather than after.
VN_BUILTIN(keyboard_clear) {
    ProcessMessages(0);
    IO_KeyClear(KLGI32(args, 0));
}
// The mouse checks and wheel tests always use device 0; the device-aware forms are the exported
// IO_MouseCheckButton functions further down.
VN_BUILTIN(mouse_check_button) { IO_MouseCheckButton(result, KLGI32(args, 0), 0); }
VN_BUILTIN(mouse_check_button_pressed) { IO_MouseCheckButtonPressed(result, KLGI32(args, 0), 0); }
VN_BUILTIN(mouse_check_button_released) { IO_MouseCheckButtonReleased(result, KLGI32(args, 0), 0); }
// 1 or 0 for wheel movement seen on device 0.
VN_BUILTIN(mouse_wheel_up) { result.SetReal(IO_MouseWheelUp(0) ? 1 : 0); }
VN_BUILTIN(mouse_wheel_down) { result.SetReal(IO_MouseWheelDown(0) ? 1 : 0); }
VN_BUILTIN(mouse_clear) {
    ProcessMessages(0);
    const int32_t button = KLGI32(args, 0);
    // -1 clears buttons 1 to 3 one after another; any other value, 0 included, is passed on as a
    // single button.
    if (button == -1)
        for (int32_t b = 1; b <= 3; ++b) IO_MouseButtonClear(b, 0);
    else
        IO_MouseButtonClear(button, 0);
}
// Messages are drained before IO_Clear, in the same order as keyboard_clear.
VN_BUILTIN(io_clear) {
    ProcessMessages(0);
    IO_Clear();
}
// Only processes pending messages and sets no result.
VN_BUILTIN(io_handle) { ProcessMessages(0); }
// Registered without arguments, yet reads one when given.
void F_device_mouse_dbclick_enable(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    // With no argument the double-click setting is left as it is.
    if (argc > 0) IO_SetDoubleClick(KLGB(args, 0));
}

// Arguments 0 to 2 go through as integers and argument 3 as a boolean, along with the shared
// keyboard-string buffer and its length from g_InputState.
VN_BUILTIN(keyboard_virtual_show) {
    IOS_KeyboardToggle(true, KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGB(args, 3),
                       g_InputState.keyboardString, g_InputState.keyboardStringLength);
}
// Hiding passes zeros and a null buffer, because only the show path uses those parameters.
VN_BUILTIN(keyboard_virtual_hide) { IOS_KeyboardToggle(false, 0, 0, 0, false, nullptr, 0); }
// The status comes back as a boolean and the height as a real.
VN_BUILTIN(keyboard_virtual_status) { result.SetBool(IOS_KeyboardStatus()); }
VN_BUILTIN(keyboard_virtual_height) { result.SetReal(IOS_KeyboardHeight()); }

// Names kept without effect; the result stays undefined.
VN_BUILTIN(nothing) {}

// ---- splash and show --------------------------------------------------------------------

struct SSplashSettings {
    // The caption text, kept empty when no string was given.
    std::string caption;
    // True only when the last splash_set_caption received text.
    bool hasCaption = false;
    // Each flag is set by its own splash_set_* built-in; fullScreen and main are also set
    // together, as opposites, by SetFull.
    bool fullScreen = false, border = false, adapt = false, top = false, main = false, cursor = false;
    bool interrupt = false, stopKey = false, stopMouse = false;
    // Size comes from splash_set_size, and the colour from splash_set_color or from show_text's
    // third argument.
    int32_t width = 0, height = 0, colour = 0;
    // The scale as a real, from splash_set_scale.
    double scale = 0;
};
// One settings block for the whole run, shared by every splash setter and show built-in; each
// value persists until it is set again.
SSplashSettings s_splash;

VN_BUILTIN(splash_set_caption) {
    const char* text = KLGS(args, 0);
    // When KLGS gives null, the caption and its flag are cleared together.
    s_splash.hasCaption = text != nullptr;
    s_splash.caption = text ? text : "";
}
// The setters below each copy one argument into s_splash and set no result.
VN_BUILTIN(splash_set_fullscreen) { s_splash.fullScreen = KLGB(args, 0); }
VN_BUILTIN(splash_set_border) { s_splash.border = KLGB(args, 0); }
VN_BUILTIN(splash_set_size) {
    s_splash.width = KLGI32(args, 0);
    s_splash.height = KLGI32(args, 1);
}
VN_BUILTIN(splash_set_adapt) { s_splash.adapt = KLGB(args, 0); }
VN_BUILTIN(splash_set_top) { s_splash.top = KLGB(args, 0); }
VN_BUILTIN(splash_set_color) { s_splash.colour = KLGI32(args, 0); }
VN_BUILTIN(splash_set_main) { s_splash.main = KLGB(args, 0); }
VN_BUILTIN(splash_set_scale) { s_splash.scale = KLGR(args, 0); }
VN_BUILTIN(splash_set_cursor) { s_splash.cursor = KLGB(args, 0); }
VN_BUILTIN(splash_set_interrupt) { s_splash.interrupt = KLGB(args, 0); }
VN_BUILTIN(splash_set_stop_key) { s_splash.stopKey = KLGB(args, 0); }
VN_BUILTIN(splash_set_stop_mouse) { s_splash.stopMouse = KLGB(args, 0); }

// Shown reports one of these when the matching Show call returns 0.
constexpr const char* kVideoMissing = "Video file not found (or name too long).";
constexpr const char* kImageMissing = "Image file not found.";
constexpr const char* kTextMissing = "Text file not found.";

// Reports the failure when ok is zero, then clears input whether or not the show succeeded.
void Shown(int ok, const char* failure) {
    if (!ok) Code_Error_Report(failure, false);
    IO_Clear();
}

// After this call full screen and main are always opposite: show_image(file, true, ...) gives
// fullScreen true and main false.
void SetFull(bool full) {
    s_splash.fullScreen = full;
    s_splash.main = !full;
}

// The splash_show forms use the fullScreen value already held in s_splash; their second argument
// goes to the Show call unchanged.
VN_BUILTIN(splash_show_video) { Shown(ShowVideo(KLGS(args, 0), s_splash.fullScreen, KLGB(args, 1)), kVideoMissing); }
VN_BUILTIN(splash_show_image) { Shown(ShowImage(KLGS(args, 0), s_splash.fullScreen, KLGI32(args, 1)), kImageMissing); }
VN_BUILTIN(splash_show_text) { Shown(ShowText(KLGS(args, 0), s_splash.fullScreen, KLGI32(args, 1)), kTextMissing); }
// The show_ forms first set fullScreen from argument 1, so that value stays in effect for later
// splash_show calls too.
VN_BUILTIN(show_image) {
    SetFull(KLGB(args, 1));
    Shown(ShowImage(KLGS(args, 0), s_splash.fullScreen, KLGI32(args, 2)), kImageMissing);
}
VN_BUILTIN(show_video) {
    SetFull(KLGB(args, 1));
    Shown(ShowVideo(KLGS(args, 0), s_splash.fullScreen, KLGB(args, 2)), kVideoMissing);
}
// show_text also stores argument 2 as the splash colour before showing, and passes argument 3 on.
VN_BUILTIN(show_text) {
    SetFull(KLGB(args, 1));
    s_splash.colour = KLGI32(args, 2);
    Shown(ShowText(KLGS(args, 0), s_splash.fullScreen, KLGI32(args, 3)), kTextMissing);
}

// ---- dialogs ----------------------------------------------------------------------------

// Any value as dialog text, '#' line breaks converted for older archives.
std::string DialogText(const SValue& value) {
    // AppendText grows this buffer as it writes, tracking the position and the capacity; the
    // buffer stays null if the value appends nothing.
    char* text = nullptr;
    int position = 0, capacity = 0;
    value.AppendText(text, position, capacity);
    std::string result;
    if (text) {
        // The text is converted in place before it is copied out.
        ConvertHashNewlines(text, g_ArchiveGeneration2);
        result = text;
        // Freed with Code_Free once its text is copied, so the returned string holds the only
        // copy.
        Code_Free(text);
    }
    // An empty string when nothing was appended.
    return result;
}

// The window caption becomes the dialog title; the result is the real the input query returns, and
// input is cleared afterwards.
VN_BUILTIN(show_message_async) {
    const std::string text = DialogText(args[0]);
    result.SetReal(InputQuery_ShowMessageAsync(Window_GetCaption(), text.c_str()));
    IO_Clear();
}
VN_BUILTIN(show_question_async) {
    const std::string text = DialogText(args[0]);
    result.SetReal(InputQuery_ShowQuestionAsync(Window_GetCaption(), text.c_str()));
    IO_Clear();
}
// Also serves get_integer_async. The prompt must be a string (null becomes empty), while the
// default may be any value, turned into text by DialogText; input is not cleared here.
VN_BUILTIN(get_string_async) {
    const char* prompt = KLGS(args, 0);
    const std::string defaultText = DialogText(args[1]);
    result.SetReal(InputQuery_GetStringAsync(Window_GetCaption(), prompt ? prompt : "", defaultText.c_str()));
}
// Both strings are passed exactly as KLGS gives them, null included.
VN_BUILTIN(get_login_async) { result.SetReal(InputQuery_GetLoginAsync(KLGS(args, 0), KLGS(args, 1))); }

// Replaces each blocking dialog with one asynchronous message naming the call and its _async form;
// the four callers pass short fixed names, so the text fits the 256-byte buffer.
void Deprecated(const char* name) {
    char text[256];
    snprintf(text, sizeof text, "'%s' has been deprecated on this platform.\nPlease use '%s_async' instead.", name, name);
    InputQuery_ShowMessageAsync(Window_GetCaption(), text);
    IO_Clear();
}
// These are registered with their old argument counts but read no argument and set no result.
VN_BUILTIN(show_message) { Deprecated("show_message"); }
VN_BUILTIN(show_question) { Deprecated("show_question"); }
VN_BUILTIN(get_string) { Deprecated("get_string"); }
VN_BUILTIN(get_integer) { Deprecated("get_integer"); }

// A null message is reported as an empty one; argument 1 is passed to Code_Error_Report as its
// second parameter.
VN_BUILTIN(show_error) {
    const char* message = KLGS(args, 0);
    Code_Error_Report(message ? message : "", KLGB(args, 1));
    // The debug queue gets a note only while debug messages are on.
    if (Debug_MessagesOn()) Debug_QueueMessage(1, "Show error");
}
// Writes a console line and clears input; no information is shown.
VN_BUILTIN(show_info) {
    g_pDebugConsole->Output("show_info(str) not supported\n");
    IO_Clear();
}
// Writes a console line and answers 0.
VN_BUILTIN(load_info) {
    g_pDebugConsole->Output("load_info(str) not supported\n");
    result.SetReal(0);
}

// ---- high scores ------------------------------------------------------------------------

struct SHighScoreLook {
    // -1 until a background is set.
    int32_t background = -1;
    // The border is on by default.
    bool border = true;
    // Colours are integers; newColour and otherColour are also set by highscore_show_ext.
    int32_t backgroundColour = 0, newColour = 0, otherColour = 0;
    // The font size is kept here, while the font name goes to the high-score module.
    int32_t fontSize = 0;
};
// The look settings persist across calls; the show calls below do not pass them to HighScore_Show.
SHighScoreLook s_look;

// Registered with one argument, which it does not read.
VN_BUILTIN(highscore_show) {
    HighScore_Show();
    IO_Clear();
}
// Argument 0 is not read; arguments 1 to 6 set the look before the table is shown, and the
// background colour is left as it was.
VN_BUILTIN(highscore_show_ext) {
    s_look.background = KLGI32(args, 1);
    s_look.border = KLGB(args, 2);
    s_look.newColour = KLGI32(args, 3);
    s_look.otherColour = KLGI32(args, 4);
    HighScore_SetFontName(KLGS(args, 5));
    s_look.fontSize = KLGI32(args, 6);
    HighScore_Show();
    IO_Clear();
}
VN_BUILTIN(highscore_set_background) { s_look.background = KLGI32(args, 0); }
VN_BUILTIN(highscore_set_border) { s_look.border = KLGB(args, 0); }
// Without a font name nothing changes, not even the size; the third registered argument is not
// read.
VN_BUILTIN(highscore_set_font) {
    const char* name = KLGS(args, 0);
    if (!name) return;
    HighScore_SetFontName(name);
    s_look.fontSize = KLGI32(args, 1);
}
// The three strings are passed exactly as KLGS gives them, null included.
VN_BUILTIN(highscore_set_strings) { HighScore_SetStrings(KLGS(args, 0), KLGS(args, 1), KLGS(args, 2)); }
// This is the only setter of backgroundColour.
VN_BUILTIN(highscore_set_colors) {
    s_look.backgroundColour = KLGI32(args, 0);
    s_look.newColour = KLGI32(args, 1);
    s_look.otherColour = KLGI32(args, 2);
}
VN_BUILTIN(highscore_clear) { HighScore_Clear(); }
VN_BUILTIN(highscore_add) { HighScore_Add(KLGS(args, 0), KLGI32(args, 1)); }
// Adds the running score under the fixed name "DEFAULT", then clears input.
VN_BUILTIN(highscore_add_current) {
    HighScore_Add("DEFAULT", Run_Score);
    IO_Clear();
}
// Places are numbered from 1, as draw_highscore's loop shows.
VN_BUILTIN(highscore_value) { result.SetReal(HighScore_Value(KLGI32(args, 0))); }
VN_BUILTIN(highscore_name) { result.SetString(HighScore_Name(KLGI32(args, 0))); }
VN_BUILTIN(draw_highscore) {
    // Corners of the drawing box; only the height y2 - y1 and the two x edges matter.
    const int32_t x1 = KLGI32(args, 0), y1 = KLGI32(args, 1), x2 = KLGI32(args, 2), y2 = KLGI32(args, 3);
    // Integer row height: with y1 = 0, y2 = 105 and 10 places, row is 10, place 3 is drawn at y =
    // 20, and the leftover 5 pixels are unused.
    const int32_t row = (y2 - y1) / HIGHSCORE_PLACES;
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; ++place) {
        const float y = float(y1 + (place - 1) * row);
        // Names are left-aligned at x1, with -1, -1 passed for the two text options.
        GR_Text_Draw(HighScore_Name(place), -1, -1, float(x1), y);
        char score[16];
        // The score is cut to an int before printing; 16 bytes hold any int's digits and sign.
        snprintf(score, sizeof score, "%d", int(HighScore_Value(place)));
        // Right-aligned: a score 30 pixels wide with x2 = 200 starts at x = 170, and the float
        // result is cut to an integer.
        GR_Text_Draw(score, -1, -1, float(int32_t(float(x2) - float(GR_Text_Width(score, -1, -1)))), y);
    }
}

// ---- names without a dialog here --------------------------------------------------------

#define VN_NOT_OFFERED(name, line, clears, value)                    \
    VN_BUILTIN(name) {                                               \
        g_pDebugConsole->Output(line);                               \
        value;                                                       \
        if (clears) IO_Clear();                                      \
    }
// Each expansion writes its line to the debug console, evaluates value, then clears input when
// clears is true. show_message_ext answers 1; show_menu, show_menu_pos and get_color answer 0; the
// directory names answer an empty string. The message_ settings set no result and leave input
// alone.
VN_NOT_OFFERED(show_message_ext, "show_message_ext(str,but1,but2,but3) not impleneted\n", true, result.SetReal(1))
VN_NOT_OFFERED(message_background, "message_background(back) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_button, "message_button(spr) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_alpha, "message_alpha(alpha) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_text_font, "message_text_font(name,size,color,style) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_button_font, "message_button_font(name,size,color,style) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_input_font, "message_input_font(name,size,color,style) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_mouse_color, "message_mouse_color(col) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_input_color, "message_input_color(col) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_position, "message_position(x,y) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_size, "message_size(w,h)not impleneted\n", false, (void)0)
VN_NOT_OFFERED(message_caption, "message_caption(show,str) not impleneted\n", false, (void)0)
VN_NOT_OFFERED(show_menu, "show_menu(str,default) not implemented.\n", true, result.SetReal(0))
VN_NOT_OFFERED(show_menu_pos, "show_menu_pos(X,Y,str,default) not implemented.\n", true, result.SetReal(0))
VN_NOT_OFFERED(get_color, "get_color(def) is not implemented\n", true, result.SetReal(0))
VN_NOT_OFFERED(get_directory, "get_directory(dname) not implemented.\n", true, result.SetString(""))
VN_NOT_OFFERED(get_directory_alt, "get_directory_alt(capt,root) not implemented.\n", true, result.SetString(""))
#undef VN_NOT_OFFERED

// The platform's file dialogs return no name, so the chosen-name lists stay empty.
const char* Dialog_GetOpenFileName(const char*, const char*) { return nullptr; }
const char* Dialog_GetSaveFileName(const char*, const char*) { return nullptr; }

// A null name becomes an empty string; input is cleared after every file dialog.
void FileDialog(SValue& result, const char* name) {
    result.SetString(name ? name : "");
    IO_Clear();
}
// The _ext forms are registered with four arguments but pass only the first two on.
VN_BUILTIN(get_open_filename) { FileDialog(result, Dialog_GetOpenFileName(KLGS(args, 0), KLGS(args, 1))); }
VN_BUILTIN(get_open_filename_ext) { FileDialog(result, Dialog_GetOpenFileName(KLGS(args, 0), KLGS(args, 1))); }
VN_BUILTIN(get_save_filename) { FileDialog(result, Dialog_GetSaveFileName(KLGS(args, 0), KLGS(args, 1))); }
VN_BUILTIN(get_save_filename_ext) { FileDialog(result, Dialog_GetSaveFileName(KLGS(args, 0), KLGS(args, 1))); }

#undef VN_BUILTIN

// One registry entry: the name, the routine and the argument count handed to Code_RegisterBuiltin.
struct SEntry {
    const char* name;
    BuiltinRoutine routine;
    int args;
};

// Always registered; the names mapped to F_nothing stay callable but do nothing.
const SEntry kInput[] = {
    {"keyboard_check", F_keyboard_check, 1},
    {"keyboard_check_pressed", F_keyboard_check_pressed, 1},
    {"keyboard_check_released", F_keyboard_check_released, 1},
    {"keyboard_set_map", F_keyboard_set_map, 2},
    {"keyboard_get_map", F_keyboard_get_map, 1},
    {"keyboard_unset_map", F_keyboard_unset_map, 0},
    {"keyboard_key_press", F_keyboard_key_press, 1},
    {"keyboard_key_release", F_keyboard_key_release, 1},
    {"keyboard_clear", F_keyboard_clear, 1},
    {"mouse_check_button", F_mouse_check_button, 1},
    {"mouse_check_button_pressed", F_mouse_check_button_pressed, 1},
    {"mouse_check_button_released", F_mouse_check_button_released, 1},
    {"mouse_wheel_up", F_mouse_wheel_up, 0},
    {"mouse_wheel_down", F_mouse_wheel_down, 0},
    {"mouse_clear", F_mouse_clear, 1},
    {"io_clear", F_io_clear, 0},
    {"io_handle", F_io_handle, 0},
    {"device_mouse_dbclick_enable", F_device_mouse_dbclick_enable, 0},
    {"keyboard_get_numlock", F_nothing, 0},
    {"keyboard_set_numlock", F_nothing, 1},
    {"keyboard_check_direct", F_nothing, 1},
    {"keyboard_wait", F_nothing, 0},
    {"mouse_wait", F_nothing, 0},
    {"browser_input_capture", F_nothing, 1},
    {"gpio_set", F_nothing, 2},
    {"gpio_clear", F_nothing, 1},
    {"gpio_get", F_nothing, 1},
    {"gpio_set_mode", F_nothing, 2},
    {"F_GPIO_Set_Function", F_nothing, 2},
};

// Registered only when g_ArchiveGeneration2 is set.
const SEntry kOnScreenKeyboard[] = {
    {"keyboard_virtual_show", F_keyboard_virtual_show, 4},
    {"keyboard_virtual_hide", F_keyboard_virtual_hide, 0},
    {"keyboard_virtual_status", F_keyboard_virtual_status, 0},
    {"keyboard_virtual_height", F_keyboard_virtual_height, 0},
};

// Registered in place of the on-screen keyboard when g_ArchiveGeneration2 is clear; every joystick
// name maps to F_nothing.
const SEntry kJoystick[] = {
    {"joystick_exists", F_nothing, 1},    {"joystick_direction", F_nothing, 1}, {"joystick_name", F_nothing, 1},
    {"joystick_axes", F_nothing, 1},      {"joystick_buttons", F_nothing, 1},   {"joystick_has_pov", F_nothing, 1},
    {"joystick_xpos", F_nothing, 1},      {"joystick_ypos", F_nothing, 1},      {"joystick_zpos", F_nothing, 1},
    {"joystick_rpos", F_nothing, 1},      {"joystick_upos", F_nothing, 1},      {"joystick_vpos", F_nothing, 1},
    {"joystick_pov", F_nothing, 1},       {"joystick_check_button", F_nothing, 2},
};

// Always registered; get_integer_async shares get_string_async's routine.
const SEntry kDialogs[] = {
    {"splash_set_caption", F_splash_set_caption, 1},
    {"splash_set_fullscreen", F_splash_set_fullscreen, 1},
    {"splash_set_border", F_splash_set_border, 1},
    {"splash_set_size", F_splash_set_size, 2},
    {"splash_set_adapt", F_splash_set_adapt, 1},
    {"splash_set_top", F_splash_set_top, 1},
    {"splash_set_color", F_splash_set_color, 1},
    {"splash_set_main", F_splash_set_main, 1},
    {"splash_set_scale", F_splash_set_scale, 1},
    {"splash_set_cursor", F_splash_set_cursor, 1},
    {"splash_set_interrupt", F_splash_set_interrupt, 1},
    {"splash_set_stop_key", F_splash_set_stop_key, 1},
    {"splash_set_stop_mouse", F_splash_set_stop_mouse, 1},
    {"splash_show_video", F_splash_show_video, 2},
    {"splash_show_image", F_splash_show_image, 2},
    {"splash_show_text", F_splash_show_text, 2},
    {"show_image", F_show_image, 3},
    {"show_video", F_show_video, 3},
    {"show_text", F_show_text, 4},
    {"show_message_async", F_show_message_async, 1},
    {"show_question_async", F_show_question_async, 1},
    {"get_string_async", F_get_string_async, 2},
    {"get_integer_async", F_get_string_async, 2},
    {"get_login_async", F_get_login_async, 2},
    {"show_message", F_show_message, 1},
    {"show_question", F_show_question, 1},
    {"get_string", F_get_string, 2},
    {"get_integer", F_get_integer, 2},
    {"show_error", F_show_error, 2},
    {"show_info", F_show_info, 0},
    {"load_info", F_load_info, 1},
    {"highscore_show", F_highscore_show, 1},
    {"highscore_show_ext", F_highscore_show_ext, 7},
    {"highscore_set_background", F_highscore_set_background, 1},
    {"highscore_set_border", F_highscore_set_border, 1},
    {"highscore_set_font", F_highscore_set_font, 3},
    {"highscore_set_strings", F_highscore_set_strings, 3},
    {"highscore_set_colors", F_highscore_set_colors, 3},
    {"highscore_clear", F_highscore_clear, 0},
    {"highscore_add", F_highscore_add, 2},
    {"highscore_add_current", F_highscore_add_current, 0},
    {"highscore_value", F_highscore_value, 1},
    {"highscore_name", F_highscore_name, 1},
    {"draw_highscore", F_draw_highscore, 4},
    {"show_message_ext", F_show_message_ext, 4},
    {"message_background", F_message_background, 1},
    {"message_button", F_message_button, 1},
    {"message_alpha", F_message_alpha, 1},
    {"message_text_font", F_message_text_font, 4},
    {"message_button_font", F_message_button_font, 4},
    {"message_input_font", F_message_input_font, 4},
    {"message_mouse_color", F_message_mouse_color, 1},
    {"message_input_color", F_message_input_color, 1},
    {"message_position", F_message_position, 2},
    {"message_size", F_message_size, 2},
    {"message_caption", F_message_caption, 2},
    {"show_menu", F_show_menu, 2},
    {"show_menu_pos", F_show_menu_pos, 4},
    {"get_color", F_get_color, 1},
    {"get_directory", F_get_directory, 1},
    {"get_directory_alt", F_get_directory_alt, 2},
    {"get_open_filename", F_get_open_filename, 2},
    {"get_open_filename_ext", F_get_open_filename_ext, 4},
    {"get_save_filename", F_get_save_filename, 2},
    {"get_save_filename_ext", F_get_save_filename_ext, 4},
};

// N is deduced from the array, so each table is passed whole and registered in its own order.
template <size_t N>
void Register(const SEntry (&entries)[N]) {
    for (const SEntry& e : entries) Code_RegisterBuiltin(e.name, e.routine, e.args);
}

}  // namespace

// Takes the device from the caller; mouse_check_button and its two siblings pass 0.
void IO_MouseCheckButton(SValue& result, int32_t button, int32_t device) {
    result.SetReal(ButtonRule(IO_MouseButtonIsDown, button, device));
}
void IO_MouseCheckButtonPressed(SValue& result, int32_t button, int32_t device) {
    result.SetReal(ButtonRule(IO_MouseButtonPressed, button, device));
}
void IO_MouseCheckButtonReleased(SValue& result, int32_t button, int32_t device) {
    result.SetReal(ButtonRule(IO_MouseButtonReleased, button, device));
}

// Gives the same answer as keyboard_check, returned as a plain double rather than through an
// SValue.
double keyboard_check_native(int32_t key) { return KeyRule(IO_KeyDown, key); }

// The window caption is set to the archive's display name before anything is registered, so every
// dialog here is titled with it.
void Interaction_RegisterFunctions() {
    Window_SetCaption(Archive_DisplayName());
    Register(kInput);
    if (g_ArchiveGeneration2) Register(kOnScreenKeyboard);
    else Register(kJoystick);
    Register(kDialogs);
    // The gesture built-ins come last, and only with the newer-format flag.
    if (g_ArchiveGeneration2) Gesture_RegisterFunctions();
}
