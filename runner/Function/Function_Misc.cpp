// The miscellaneous group's registration and its small built-ins: the calling
// instance's alarms, the game speed, extension options, and the built-ins that
// do nothing on this platform (window handles, priority, title, clipboard).
#include "Function/Function_Misc.h"

#include <cmath>

#include "Base/IniFile.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Function/Function_Date.h"
#include "Object/Object_Instance.h"
#include "Run/Run_State.h"

// ---- alarms ----------------------------------------------------------------------------

void F_alarm_set(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    // Both arguments are read before self is tested; with no calling instance the call does
    // nothing and reports no error.
    const int32_t alarm = KLGI32(args, 0), steps = KLGI32(args, 1);
    if (self) self->SetAlarm(alarm, steps);
}

void F_alarm_get(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const int32_t alarm = KLGI32(args, 0);
    // -1 stands in only for a missing calling instance; whatever GetAlarm returns for the given
    // alarm number, in range or not, is passed on as it is.
    result.SetReal(self ? self->GetAlarm(alarm) : -1.0);
}

// ---- game speed ------------------------------------------------------------------------

double Misc_GameSpeed() {
    const SRunGameSpeed& speed = Run_GameSpeed;
    // A disabled target and a rate that is not above 0 (NaN included, since the comparison fails)
    // both come out as 0, so callers can treat any result of 0 or below as pacing by room speed.
    return (speed.enabled && speed.timer.targetRate > 0.0) ? speed.timer.targetRate : 0.0;
}

namespace {

// A usable target paces the frames at that rate; none (0, or a rate that is not
// a finite number above 0) hands pacing back to the room speed. Either way the
// timer's clock restarts.
void SetGameSpeed(double framesPerSecond) {
    // Init runs first and enabled is then read back from the timer's own rate, so whether a value
    // counts as a target is decided by what Init stores, not by the value passed in.
    Run_GameSpeed.timer.Init(framesPerSecond);
    Run_GameSpeed.enabled = Run_GameSpeed.timer.targetRate > 0.0;
}

}  // namespace

void F_game_set_speed(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const double value = KLGR(args, 0);
    const int32_t type = KLGI32(args, 1);
    // The negated test catches NaN as well as negatives: -1 and NaN both report the error and
    // leave the current speed as it was.
    if (!(value >= 0.0)) {
        Code_Error_Show("game_set_speed() - game time can't run backwards", false);
        return;
    }
    // 0 is tested before the type, so a value of 0 hands pacing back to the room speed whatever
    // type is passed.
    if (value == 0.0) {
        SetGameSpeed(0.0);
    } else if (type == 0) {
        SetGameSpeed(value);
    } else if (type == 1) {
        // Microseconds per frame: a rate that comes out 0 or infinite is no target.
        SetGameSpeed(1000000.0 / value);
    }
}

void F_game_get_speed(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t type = KLGI32(args, 0);
    const double target = Misc_GameSpeed();
    // Any non-zero type gives microseconds per frame, not only 1: a 60 fps target comes back as
    // 1000000 / 60 = 16666.67.
    if (target <= 0.0) result.SetReal(0.0);
    else result.SetReal(type == 0 ? target : 1000000.0 / target);
}

// ---- extension options -----------------------------------------------------------------

bool Misc_ExtensionOption(const IniFile* options, const char* extension, const char* option, SValue& result) {
    if (!options || !extension || !options->FindSection(extension)) return false;
    const char* value = option ? options->FindKey(extension, option) : nullptr;
    result.SetString(value ? value : "<none>");
    return true;
}

void F_extension_get_string(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // result is written before any check, so each early return below leaves this value rather than
    // whatever the caller passed.
    result.SetString(nullptr);
    // argc is checked before either argument is read.
    if (argc != 2) {
        Code_Error_Report("extension_get_string() - should be passed two parameters", false);
        return;
    }
    const char* extension = KLGS(args, 0);
    const char* option = KLGS(args, 1);
    // On false Misc_ExtensionOption returns before touching result, so result keeps the value set
    // at the top of this routine.
    if (!Misc_ExtensionOption(RunnerLoadGame_Options(), extension, option, result)) {
        Code_Error_Report("extension_get_string() - Extension not found, extension name not listed with options", false);
    }
}

// ---- no effect here --------------------------------------------------------------------

void F_misc_no_effect(SValue&, CInstance*, CInstance*, int, SValue*) {}

// ---- registration ----------------------------------------------------------------------

namespace {

// One registration row: the script name, the routine to call and the argument count handed
// unchanged to Code_RegisterBuiltin.
struct SEntry {
    const char* name;
    BuiltinRoutine routine;
    int count;
};

// The array size comes from the template, so each table is registered whole and in its written
// order.
template <size_t N>
void Register(const SEntry (&entries)[N]) {
    for (const SEntry& e : entries) Code_RegisterBuiltin(e.name, e.routine, e.count);
}

}  // namespace

// The order of the Register calls below is the registration order, with the date built-ins
// registered between the variable table and the speed table.
void InitMiscFunctions() {
    static const SEntry kEvents[] = {
        {"event_inherited", F_event_inherited, 0},
        {"event_perform", F_event_perform, 2},
        {"event_user", F_event_user, 1},
        {"event_perform_object", F_event_perform_object, 3},
    };
    // external_define5 serves external_define5 through external_define8, each registered with 3
    // arguments, unlike the growing counts of define0 to define4.
    static const SEntry kExternals[] = {
        {"external_define", F_external_define, -1},
        {"external_define0", F_external_define0, 3},
        {"external_define1", F_external_define1, 4},
        {"external_define2", F_external_define2, 5},
        {"external_define3", F_external_define3, 6},
        {"external_define4", F_external_define4, 7},
        {"external_define5", F_external_define5, 3},
        {"external_define6", F_external_define5, 3},
        {"external_define7", F_external_define5, 3},
        {"external_define8", F_external_define5, 3},
        {"external_call", F_external_call, -1},
        {"external_call0", F_external_call0, 1},
        {"external_call1", F_external_call1, 2},
        {"external_call2", F_external_call2, 3},
        {"external_call3", F_external_call3, 4},
        {"external_call4", F_external_call4, 5},
        {"external_call5", F_external_call5, 6},
        {"external_call6", F_external_call6, 7},
        {"external_call7", F_external_call7, 8},
        {"external_call8", F_external_call8, 9},
        {"external_free", F_external_free, 1},
    };
    // The four entries bound to F_misc_no_effect accept their arguments but write no result and
    // change nothing.
    static const SEntry kSystem[] = {
        {"window_handle", F_misc_no_effect, 0},
        {"window_device", F_misc_no_effect, 0},
        {"show_debug_message", F_show_debug_message, 1},
        {"show_debug_overlay", F_show_debug_overlay, 1},
        {"debug_event", F_debug_event, 1},
        {"debug_get_callstack", F_debug_get_callstack, 0},
        {"set_program_priority", F_misc_no_effect, 1},
        {"set_application_title", F_misc_no_effect, 1},
    };
    static const SEntry kGif[] = {
        {"gif_add_surface", F_gif_add_surface, 3},
        {"gif_save", F_gif_save, 2},
        {"gif_save_buffer", F_gif_save_buffer, 1},
        {"gif_open", F_gif_open, -1},
    };
    static const SEntry kVariables[] = {
        {"alarm_set", F_alarm_set, 2},
        {"alarm_get", F_alarm_get, 1},
        {"variable_global_exists", F_variable_global_exists, 1},
        {"variable_global_get", F_variable_global_get, 1},
        {"variable_global_set", F_variable_global_set, 2},
        {"variable_instance_exists", F_variable_instance_exists, 2},
        {"variable_instance_get", F_variable_instance_get, 2},
        {"variable_instance_set", F_variable_instance_set, 3},
        {"variable_instance_names_count", F_variable_instance_names_count, 1},
        {"variable_instance_get_names", F_variable_instance_get_names, 1},
        {"clipboard_has_text", F_misc_no_effect, 0},
        {"clipboard_set_text", F_misc_no_effect, 1},
        {"clipboard_get_text", F_misc_no_effect, 0},
    };
    static const SEntry kSpeed[] = {
        {"game_set_speed", F_game_set_speed, 2},
        {"game_get_speed", F_game_get_speed, 2},
        {"extension_get_string", F_extension_get_string, 2},
    };
    Register(kEvents);
    // When g_ExternalCallsOff is set, none of the 21 external names is registered.
    if (!g_ExternalCallsOff) Register(kExternals);
    Register(kSystem);
    // The GIF table is registered only when g_ArchiveGeneration2 is set.
    if (g_ArchiveGeneration2) Register(kGif);
    Register(kVariables);
    Date_RegisterFunctions();
    Register(kSpeed);
}
