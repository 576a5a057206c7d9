// The miscellaneous built-in group: events and external calls, debug output,
// variables by name, alarms and game speed, dates, and the built-ins that have
// no effect on this platform (Steam, Windows tiles and charms). Every routine
// has the built-in shape of Code_Function.h and is named F_ + the built-in's
// name.
#pragma once
#include <cstdint>

class CInstance;
struct SValue;

// Registers the group's 102 built-ins in the order scripts know them; the 21
// external built-ins are left out when external calls are off ("-steam"), the
// four GIF built-ins with an archive of the first generation.
void InitMiscFunctions();
// The 82 steam_* stubs.
void InitSteamFunctions();
// The 33 win8_* and 21 uwp_* stubs.
void InitWin8Functions();

#define VN_MISC_BUILTIN(name) void F_##name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

// ---- events and external calls (Function_Event.cpp)
VN_MISC_BUILTIN(event_inherited);
VN_MISC_BUILTIN(event_perform);
VN_MISC_BUILTIN(event_user);
VN_MISC_BUILTIN(event_perform_object);
VN_MISC_BUILTIN(external_define);
VN_MISC_BUILTIN(external_define0);
VN_MISC_BUILTIN(external_define1);
VN_MISC_BUILTIN(external_define2);
VN_MISC_BUILTIN(external_define3);
VN_MISC_BUILTIN(external_define4);
VN_MISC_BUILTIN(external_define5);  // also external_define6 ... external_define8
VN_MISC_BUILTIN(external_call);
VN_MISC_BUILTIN(external_call0);
VN_MISC_BUILTIN(external_call1);
VN_MISC_BUILTIN(external_call2);
VN_MISC_BUILTIN(external_call3);
VN_MISC_BUILTIN(external_call4);
VN_MISC_BUILTIN(external_call5);
VN_MISC_BUILTIN(external_call6);
VN_MISC_BUILTIN(external_call7);
VN_MISC_BUILTIN(external_call8);
VN_MISC_BUILTIN(external_free);

// ---- debug output (Function_Debug.cpp)
VN_MISC_BUILTIN(show_debug_message);
VN_MISC_BUILTIN(show_debug_overlay);
VN_MISC_BUILTIN(debug_event);
VN_MISC_BUILTIN(debug_get_callstack);

// ---- GIF recording (Function_Gif.cpp)
VN_MISC_BUILTIN(gif_add_surface);
VN_MISC_BUILTIN(gif_save);
VN_MISC_BUILTIN(gif_save_buffer);
VN_MISC_BUILTIN(gif_open);

// ---- variables by name (Function_Variable.cpp)
VN_MISC_BUILTIN(variable_global_exists);
VN_MISC_BUILTIN(variable_global_get);
VN_MISC_BUILTIN(variable_global_set);
VN_MISC_BUILTIN(variable_instance_exists);
VN_MISC_BUILTIN(variable_instance_get);
VN_MISC_BUILTIN(variable_instance_set);
VN_MISC_BUILTIN(variable_instance_names_count);
VN_MISC_BUILTIN(variable_instance_get_names);

// ---- alarms, game speed and the rest (Function_Misc.cpp)
VN_MISC_BUILTIN(alarm_set);
VN_MISC_BUILTIN(alarm_get);
VN_MISC_BUILTIN(game_set_speed);
VN_MISC_BUILTIN(game_get_speed);
VN_MISC_BUILTIN(extension_get_string);
// window_handle, window_device, set_program_priority, set_application_title
// and the clipboard built-ins share one routine that does nothing.
VN_MISC_BUILTIN(misc_no_effect);

// The game-speed target in frames per second, 0 when the room speed paces the frames.
double Misc_GameSpeed();

class IniFile;
// The option of an extension from the runner's options file: false with
// nothing written when the file has no section named like the extension; the
// value, or "<none>" for a missing key, otherwise.
bool Misc_ExtensionOption(const IniFile* options, const char* extension, const char* option, SValue& result);

// ---- the debug console output of show_debug_message (Function_Debug.cpp)
// Writes the text in console calls of at most 1023 characters, the newline
// included in the last one.
void Debug_WriteMessage(const char* text);
