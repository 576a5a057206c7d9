// The win8_* and uwp_* built-ins: Windows tiles, charms, search and app bars
// do not exist on this platform. Each call answers 0 and says so on the debug
// console.
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Misc.h"
#include "Platform/DebugConsole.h"

namespace {

// Every win8_* name registered below shares this handler. Whatever the arguments, it answers the
// real 0 and writes one line to the debug console, so a script carries on as if the feature had
// simply reported nothing.
void Win8NotSupported(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(0.0);
    g_pDebugConsole->Output("Windows8 functionality not supported\n");
}

// The uwp_* counterpart of Win8NotSupported. It has its own console line, so a log shows which of
// the two groups a script called.
void UwpNotSupported(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(0.0);
    g_pDebugConsole->Output("Windows UWP functionality not supported\n");
}

// One registration row: the name scripts call and the argument count passed to
// Code_RegisterBuiltin together with the shared handler.
struct SWindowsEntry {
    const char* name;
    int count;
};

// The counts differ from name to name (0 up to 8 here) even though the handler never reads its
// arguments; they are only what registration is told for each name.
constexpr SWindowsEntry kWin8Entries[] = {
    {"win8_livetile_tile_clear", 0},
    {"win8_livetile_badge_clear", 0},
    {"win8_search_disable", 0},
    {"win8_device_touchscreen_available", 0},
    {"win8_livetile_notification_end", 0},
    {"win8_livetile_badge_notification", 1},
    {"win8_livetile_queue_enable", 1},
    {"win8_appbar_enable", 1},
    {"win8_appbar_remove_element", 1},
    {"win8_settingscharm_remove_entry", 1},
    {"win8_search_enable", 1},
    {"win8_search_add_suggestions", 1},
    {"win8_secondarytile_delete", 1},
    {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_expiry", 1},
    {"win8_livetile_notification_tag", 1},
    {"win8_livetile_notification_text_add", 1},
    {"win8_livetile_notification_image_add", 1},
    {"win8_share_screenshot", 2},
    {"win8_settingscharm_add_entry", 2},
    {"win8_secondarytile_badge_notification", 2},
    {"win8_livetile_notification_secondary_begin", 2},
    {"win8_share_image", 3},
    {"win8_share_file", 3},
    {"win8_share_url", 3},
    {"win8_share_text", 3},
    {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_get_xaml_property", 3},
    {"win8_livetile_tile_notification", 4},
    {"win8_settingscharm_add_xaml_entry", 4},
    {"win8_settingscharm_set_xaml_property", 4},
    {"win8_appbar_add_element", 6},
    {"win8_secondarytile_pin", 8},
};

// Same row form for the uwp_* names, every one of which is routed to UwpNotSupported.
constexpr SWindowsEntry kUwpEntries[] = {
    {"uwp_livetile_tile_clear", 0},
    {"uwp_livetile_badge_clear", 0},
    {"uwp_livetile_notification_end", 0},
    {"uwp_device_touchscreen_available", 0},
    {"uwp_livetile_badge_notification", 1},
    {"uwp_livetile_queue_enable", 1},
    {"uwp_secondarytile_delete", 1},
    {"uwp_secondarytile_tile_clear", 1},
    {"uwp_secondarytile_badge_clear", 1},
    {"uwp_livetile_notification_begin", 1},
    {"uwp_livetile_notification_expiry", 1},
    {"uwp_livetile_notification_tag", 1},
    {"uwp_livetile_notification_text_add", 1},
    {"uwp_livetile_notification_image_add", 1},
    {"uwp_livetile_notification_template_add", 1},
    {"uwp_appbar_enable", 1},
    {"uwp_appbar_remove_element", 1},
    {"uwp_secondarytile_badge_notification", 2},
    {"uwp_livetile_notification_secondary_begin", 2},
    {"uwp_appbar_add_element", 7},
    {"uwp_secondarytile_pin", 8},
};

}  // namespace

// Registers the win8_* table first, then the uwp_* table, each row with its own count and its
// group's shared handler.
void InitWin8Functions() {
    for (const SWindowsEntry& e : kWin8Entries) Code_RegisterBuiltin(e.name, Win8NotSupported, e.count);
    for (const SWindowsEntry& e : kUwpEntries) Code_RegisterBuiltin(e.name, UwpNotSupported, e.count);
}
