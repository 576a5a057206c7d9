// The steam_* built-ins: no Steam client exists on this platform, so each
// gives a fixed answer and posts no event. Only steam_activate_overlay reads
// its argument; no other argument can cause an error. The one exception: a
// shell that keeps the desktop boards locally (Platform_LocalBoards.h) answers
// the board downloads and the player's name from them.
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Misc.h"
#include "Platform/Platform_LocalBoards.h"

namespace {

// These stubs ignore every argument and give one fixed answer each: -1 as a real, 0 as a real, an
// empty string, or -1 as a 64-bit integer. SteamNothing leaves result as the caller set it.
void SteamMinusOne(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void SteamZero(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0.0); }
void SteamEmptyText(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetString(""); }
// SetInt64 rather than SetReal, so the id-returning names, steam_get_user_steam_id and the query
// creators, give an integer-typed -1.
void SteamNoId(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetInt64(-1); }
void SteamNothing(SValue&, CInstance*, CInstance*, int, SValue*) {}

// The integer read is kept so the argument passes through the usual integer conversion and its
// checks; the answer is -1 whatever the argument is.
void SteamActivateOverlay(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    (void)KLGI32(args, 0);
    result.SetReal(-1.0);
}

// With local boards off this answers -1, like the stubs. Otherwise the board name (argument 0) and
// the two integers are passed straight to LocalBoards_Download, and its answer is returned as a
// real.
void SteamDownloadScores(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (!LocalBoards_Enabled()) return result.SetReal(-1.0);
    result.SetReal(LocalBoards_Download(KLGS(args, 0), KLGI32(args, 1), KLGI32(args, 2)));
}

// Same shape as SteamDownloadScores, but the board is read around the local player.
void SteamDownloadScoresAroundUser(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (!LocalBoards_Enabled()) return result.SetReal(-1.0);
    result.SetReal(LocalBoards_DownloadAroundPlayer(KLGS(args, 0), KLGI32(args, 1), KLGI32(args, 2)));
}

// The c_str pointer lives at least until the end of this statement, so SetString receives it while
// the name still exists. With boards off the name is "".
void SteamPersonaName(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetString(LocalBoards_Enabled() ? LocalBoards_PlayerName().c_str() : "");
}

// One registration row: the script-visible name, the routine that answers it, and the argument
// count handed to Code_RegisterBuiltin.
struct SSteamEntry {
    const char* name;
    BuiltinRoutine routine;
    int count;
};

// Names that share a routine give the same answer, so steam_file_exists and steam_set_achievement
// both return -1. Only steam_get_persona_name consults the local boards;
// steam_get_user_persona_name answers 0.
constexpr SSteamEntry kSteamEntries[] = {
    {"steam_is_overlay_enabled", SteamMinusOne, 0},
    {"steam_is_overlay_activated", SteamMinusOne, 0},
    {"steam_is_cloud_enabled_for_app", SteamMinusOne, 0},
    {"steam_is_cloud_enabled_for_account", SteamMinusOne, 0},
    {"steam_get_quota_total", SteamMinusOne, 0},
    {"steam_get_quota_free", SteamMinusOne, 0},
    {"steam_is_screenshot_requested", SteamMinusOne, 0},
    {"steam_is_user_logged_on", SteamMinusOne, 0},
    {"steam_stats_ready", SteamMinusOne, 0},
    {"steam_get_app_id", SteamMinusOne, 0},
    {"steam_get_user_account_id", SteamMinusOne, 0},
    {"steam_ugc_num_subscribed_items", SteamMinusOne, 0},
    {"steam_activate_overlay", SteamActivateOverlay, 1},
    {"steam_file_persisted", SteamMinusOne, 1},
    {"steam_file_delete", SteamMinusOne, 1},
    {"steam_file_exists", SteamMinusOne, 1},
    {"steam_file_size", SteamMinusOne, 1},
    {"steam_file_share", SteamMinusOne, 1},
    {"steam_set_achievement", SteamMinusOne, 1},
    {"steam_get_achievement", SteamMinusOne, 1},
    {"steam_clear_achievement", SteamMinusOne, 1},
    {"steam_get_stat_int", SteamMinusOne, 1},
    {"steam_get_stat_float", SteamMinusOne, 1},
    {"steam_get_stat_avg_rate", SteamMinusOne, 1},
    {"steam_download_friends_scores", SteamMinusOne, 1},
    {"steam_ugc_get_item_update_progress", SteamMinusOne, 1},
    {"steam_ugc_subscribe_item", SteamMinusOne, 1},
    {"steam_ugc_unsubscribe_item", SteamMinusOne, 1},
    {"steam_ugc_get_subscribed_items", SteamMinusOne, 1},
    {"steam_ugc_send_query", SteamMinusOne, 1},
    {"steam_file_write_file", SteamMinusOne, 2},
    {"steam_set_stat_int", SteamMinusOne, 2},
    {"steam_set_stat_float", SteamMinusOne, 2},
    {"steam_upload_score", SteamMinusOne, 2},
    {"steam_ugc_download", SteamMinusOne, 2},
    {"steam_ugc_create_item", SteamMinusOne, 2},
    {"steam_ugc_set_item_title", SteamMinusOne, 2},
    {"steam_ugc_set_item_description", SteamMinusOne, 2},
    {"steam_ugc_set_item_visibility", SteamMinusOne, 2},
    {"steam_ugc_set_item_tags", SteamMinusOne, 2},
    {"steam_ugc_set_item_content", SteamMinusOne, 2},
    {"steam_ugc_set_item_preview", SteamMinusOne, 2},
    {"steam_ugc_submit_item_update", SteamMinusOne, 2},
    {"steam_ugc_get_item_install_info", SteamMinusOne, 2},
    {"steam_ugc_get_item_update_info", SteamMinusOne, 2},
    {"steam_ugc_request_item_details", SteamMinusOne, 2},
    {"steam_ugc_query_set_cloud_filename_filter", SteamMinusOne, 2},
    {"steam_ugc_query_set_match_any_tag", SteamMinusOne, 2},
    {"steam_ugc_query_set_search_text", SteamMinusOne, 2},
    {"steam_ugc_query_set_ranked_by_trend_days", SteamMinusOne, 2},
    {"steam_ugc_query_add_required_tag", SteamMinusOne, 2},
    {"steam_ugc_query_add_excluded_tag", SteamMinusOne, 2},
    {"steam_ugc_query_set_return_long_description", SteamMinusOne, 2},
    {"steam_ugc_query_set_return_total_only", SteamMinusOne, 2},
    {"steam_ugc_query_set_allow_cached_response", SteamMinusOne, 2},
    {"steam_file_write", SteamMinusOne, 3},
    {"steam_send_screenshot", SteamMinusOne, 3},
    {"steam_set_stat_avg_rate", SteamMinusOne, 3},
    {"steam_create_leaderboard", SteamMinusOne, 3},
    {"steam_download_scores_around_user", SteamDownloadScoresAroundUser, 3},
    {"steam_download_scores", SteamDownloadScores, 3},
    {"steam_upload_score_buffer", SteamMinusOne, 3},
    {"steam_upload_score_ext", SteamMinusOne, 3},
    {"steam_publish_workshop_file", SteamMinusOne, 4},
    {"steam_upload_score_buffer_ext", SteamMinusOne, 4},
    {"steam_initialised", SteamZero, 0},
    {"steam_activate_overlay_browser", SteamZero, 1},
    {"steam_activate_overlay_store", SteamZero, 1},
    {"steam_get_user_persona_name", SteamZero, 1},
    {"steam_activate_overlay_user", SteamZero, 2},
    {"steam_get_persona_name", SteamPersonaName, 0},
    {"steam_file_read", SteamEmptyText, 1},
    {"steam_current_game_language", SteamEmptyText, 1},
    {"steam_available_languages", SteamEmptyText, 1},
    {"steam_get_user_steam_id", SteamNoId, 0},
    {"steam_ugc_create_query_all", SteamNoId, 3},
    {"steam_ugc_create_query_user", SteamNoId, 4},
    {"steam_ugc_create_query_all_ex", SteamNoId, 5},
    {"steam_ugc_create_query_user_ex", SteamNoId, 7},
    {"steam_reset_all_stats", SteamNothing, 0},
    {"steam_reset_all_stats_achievements", SteamNothing, 0},
    {"steam_ugc_start_item_update", SteamNothing, 2},
};

}  // namespace

// The table is constant, so every call registers the same names with the same counts, in table
// order.
void InitSteamFunctions() {
    for (const SSteamEntry& e : kSteamEntries) Code_RegisterBuiltin(e.name, e.routine, e.count);
}
