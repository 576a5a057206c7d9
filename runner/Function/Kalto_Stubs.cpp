// The platform group's names whose service does not exist on this platform:
// advertising, clickable web areas, another phone system's live tiles, an
// older social network's functions, permissions, and the built-ins of
// consoles and other platforms. Each accepts its arguments, makes the checks
// scripts rely on, and answers a fixed value.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Room/Room_Draw.h"
#include "Devize/Vornic.h"
#include "Extension/Extension_Native.h"
#include "Function/Kalto_Functions.h"
#include "Platform/DebugConsole.h"

namespace {

// ---- advertising -------------------------------------------------------------------------------

// The delegate's advertising hooks: no adverts are shown here.
void IOS_AdsEnable(int32_t, int32_t) {}
// This hook, and the three that follow, ignore their arguments.
void IOS_AdsDisable(int32_t) {}
void IOS_AdsMove(int32_t, int32_t, int32_t) {}
void IOS_AdsPreload(const char*) {}
void IOS_AdsSetup(const char*) {}
// Both size hooks answer 0, so ads_get_display_width and ads_get_display_height answer 0 after
// scaling for a valid slot.
int32_t IOS_AdsDisplayWidth() { return 0; }
int32_t IOS_AdsDisplayHeight() { return 0; }
// The only hook with an effect: it forwards the script's text to the native extension under the
// "event:" selector.
void IOS_AdsEvent(const char* text) {
    UNativeValue value[1] = {};
    value[0].text = text;
    NativeExtension_Send("event:", value);
}

// Accepts slots 0 to 4 inclusive; 5 or -1 is reported and refused, so the caller skips its hook.
bool AdSlotFits(int32_t slot) {
    if (slot >= 0 && slot <= 4) return true;
    Code_Error_Report("Illegal advertising slot number", false);
    return false;
}

// Reads only the first two arguments, converted from GUI to display pixels; no slot is checked,
// although the rows register three and five arguments.
KALTO_ROUTINE(F_AdsEnable) {
    (void)result, (void)argc;
    IOS_AdsEnable(Ads_GuiToDisplayX(KLGF(args, 0)), Ads_GuiToDisplayY(KLGF(args, 1)));
}
KALTO_ROUTINE(F_AdsDisable) {
    (void)result;
    // The older name passes no slot; it means the first.
    const int32_t slot = argc > 0 ? KLGI32(args, 0) : 0;
    // An out-of-range slot is reported here and the hook is not called.
    if (AdSlotFits(slot)) IOS_AdsDisable(slot);
}
// The slot is the third argument, after x and y, and it is checked before the position is
// converted.
KALTO_ROUTINE(F_AdsMove) {
    (void)result, (void)argc;
    const int32_t slot = KLGI32(args, 2);
    if (AdSlotFits(slot)) IOS_AdsMove(Ads_GuiToDisplayX(KLGF(args, 0)), Ads_GuiToDisplayY(KLGF(args, 1)), slot);
}
KALTO_ROUTINE(F_AdsEvent) {
    (void)result, (void)argc;
    IOS_AdsEvent(KLGS(args, 0));
}
// Passes only the text through; result is not set.
KALTO_ROUTINE(F_AdsEventPreload) {
    (void)result, (void)argc;
    IOS_AdsPreload(KLGS(args, 0));
}
// The row registers two arguments, but only the first reaches the hook.
KALTO_ROUTINE(F_AdsSetup) {
    (void)result, (void)argc;
    IOS_AdsSetup(KLGS(args, 0));
}
// Size gives a display-space length and Scale turns it into GUI units; the first argument is the
// slot, and an invalid slot leaves the answer at 0.
template <int32_t (*Size)(), int32_t (*Scale)(float)>
KALTO_ROUTINE(F_AdsDisplaySize) {
    (void)argc;
    result.SetReal(0);
    // Example: with a display width of 1920 and a GUI width of 960, a width of 640 would answer
    // 320.
    if (AdSlotFits(KLGI32(args, 0))) result.SetReal(Scale(float(Size())));
}

// ---- fixed answers -----------------------------------------------------------------------------

KALTO_ROUTINE(F_Nothing) { (void)result, (void)argc, (void)args; }
// These fixed answers are shared by many rows; F_Nothing leaves result as the caller set it.
KALTO_ROUTINE(F_Zero) {
    (void)argc, (void)args;
    result.SetReal(0);
}
KALTO_ROUTINE(F_One) {
    (void)argc, (void)args;
    result.SetReal(1);
}
// Every name in kOtherPlatforms answers -1 through this routine.
KALTO_ROUTINE(F_MinusOne) {
    (void)argc, (void)args;
    result.SetReal(-1);
}
// Gives an empty string rather than 0 for rows whose scripts expect text, such as
// openfeint_accept_challenge and extension_stubfunc_string.
KALTO_ROUTINE(F_EmptyText) {
    (void)argc, (void)args;
    result.SetString("");
}

// ---- live tiles ------------------------------------------------------------------------------------

constexpr const char* kTilesUnsupported = "Windows Phone functionality not supported on this platform\n";

// One string argument, else the name's own line.
template <const char* Usage>
KALTO_ROUTINE(F_TileText) {
    // One string argument prints the shared unsupported line, and anything else prints the name's
    // usage line; for example, winphone_tile_title(5) prints "incorrect arguments to
    // winphone_tile_title( title )". Neither case reports an error.
    result.SetReal(0);
    if (argc == 1 && args[0].Kind() == VALUE_STRING) g_pDebugConsole->Output(kTilesUnsupported);
    else g_pDebugConsole->Output("%s", Usage);
}
// Prints the unsupported line whatever the arguments, and leaves result untouched.
KALTO_ROUTINE(F_TileUnsupported) {
    (void)result, (void)argc, (void)args;
    g_pDebugConsole->Output(kTilesUnsupported);
}
// Answers 0 without checking either argument.
KALTO_ROUTINE(F_TileWideContent) {
    (void)argc, (void)args;
    result.SetReal(0);
    g_pDebugConsole->Output(kTilesUnsupported);
}
// Accepts 1 to 9 arguments, and only the first one's type is checked; later filenames may be of
// any kind.
KALTO_ROUTINE(F_TileCycleImages) {
    result.SetReal(0);
    if (argc >= 1 && argc <= 9 && args[0].Kind() == VALUE_STRING) {
        g_pDebugConsole->Output(kTilesUnsupported);
        return;
    }
    // Zero arguments, ten arguments or a numeric first argument all end here, with both the usage
    // line and an error report.
    g_pDebugConsole->Output("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    Code_Error_Report("Illegal argument count", false);
}

// Builds a named constexpr char array by joining string literals; a string literal cannot be a
// template argument, but a named array can.
#define TILE_USAGE(id, name, argument) constexpr char id[] = "incorrect arguments to " name "( " argument " )\n";
// The macro is undefined after the last use so it stays local to these declarations.
TILE_USAGE(kTitle, "winphone_tile_title", "title")
TILE_USAGE(kBackTitle, "winphone_tile_back_title", "title")
TILE_USAGE(kBackContent, "winphone_tile_back_content", "content")
TILE_USAGE(kBackContentWide, "winphone_tile_back_content_wide", "content")
TILE_USAGE(kFrontImage, "winphone_tile_front_image", "filename")
TILE_USAGE(kFrontImageSmall, "winphone_tile_front_image_small", "filename")
TILE_USAGE(kFrontImageWide, "winphone_tile_front_image_wide", "filename")
TILE_USAGE(kBackImage, "winphone_tile_back_image", "filename")
TILE_USAGE(kBackImageWide, "winphone_tile_back_image_wide", "filename")
TILE_USAGE(kIconImage, "winphone_tile_icon_image", "filename")
TILE_USAGE(kSmallIconImage, "winphone_tile_small_icon_image", "filename")
TILE_USAGE(kSmallBackgroundImage, "winphone_tile_small_background_image", "filename")
#undef TILE_USAGE

// ---- the older social network ------------------------------------------------------------------

constexpr size_t kMappingLimit = 50;
// Filled by the map built-ins and capped at kMappingLimit; each registration clears it and
// Platform_FreeState releases it.
std::vector<SAchievementMapping> s_achievementMap;
std::vector<SAchievementMapping> s_leaderboardMap;

// Once 50 entries exist, further calls are dropped without an error; achievement entries always
// carry type 0.
KALTO_ROUTINE(F_MapAchievement) {
    (void)result, (void)argc;
    if (s_achievementMap.size() < kMappingLimit) s_achievementMap.push_back({KLGS(args, 0), KLGS(args, 1), 0});
}
// The type comes from the third argument only when exactly three are passed; otherwise it is 1.
KALTO_ROUTINE(F_MapLeaderboard) {
    (void)result;
    if (s_leaderboardMap.size() < kMappingLimit)
        s_leaderboardMap.push_back({KLGS(args, 0), KLGS(args, 1), argc == 3 ? KLGI32(args, 2) : 1});
}

// ---- other platforms' names ----------------------------------------------------------------------

struct SStubGroup {
    // -1 lets the registry take any number of arguments.
    int argumentCount;  // -1: any
    // Names are split on whitespace, so the trailing space on each line only separates one literal
    // line from the next.
    const char* names;  // separated by spaces
};
// Groups are keyed by argument count, and one prefix may have several groups with the same count,
// such as the two -1 groups for the two console services.
const SStubGroup kOtherPlatforms[] = {
    {1,
     "ps4_share_screenshot_enable ps4_share_video_enable ps4_touchpad_mouse_enable "},
    {-1,
     "xboxone_fire_event xboxone_get_stats_for_user "},
    {0,
     "xboxone_get_user_count xboxone_generate_player_session_id xboxone_get_savedata_user "
     "xboxone_get_file_error xboxone_was_terminated xboxone_is_suspending xboxone_is_constrained "
     "xboxone_suspend "},
    {1,
     "xboxone_get_user xboxone_get_activating_user xboxone_user_is_active xboxone_user_is_guest "
     "xboxone_user_is_signed_in xboxone_user_is_remote xboxone_gamedisplayname_for_user "
     "xboxone_appdisplayname_for_user xboxone_user_id_for_user xboxone_agegroup_for_user "
     "xboxone_gamerscore_for_user xboxone_reputation_for_user xboxone_user_for_pad "
     "xboxone_pad_count_for_user xboxone_set_savedata_user xboxone_show_help xboxone_stats_get_stat_names "
     "xboxone_stats_add_user xboxone_stats_remove_user xboxone_matchmaking_start xboxone_matchmaking_stop "
     "xboxone_matchmaking_session_get_users xboxone_matchmaking_session_leave "
     "xboxone_matchmaking_set_find_timeout xboxone_chat_get_muted xboxone_chat_add_user "
     "xboxone_chat_remove_user xboxone_set_service_configuration_id "},
    {2,
     "xboxone_pad_for_user xboxone_sponsor_for_user xboxone_show_account_picker "
     "xboxone_show_profile_card_for_user xboxone_stats_setup xboxone_stats_delete_stat "
     "xboxone_stats_get_stat xboxone_stats_flush_user xboxone_matchmaking_set_joinable_session "
     "xboxone_chat_add_user_to_channel xboxone_chat_remove_user_from_channel xboxone_chat_set_muted "},
    {3,
     "xboxone_check_privilege xboxone_stats_set_stat_real xboxone_stats_set_stat_int "
     "xboxone_stats_set_stat_string xboxone_achievements_set_progress xboxone_set_rich_presence "
     "xboxone_matchmaking_find xboxone_matchmaking_send_invites xboxone_matchmaking_join_session "
     "xboxone_chat_set_communication_relationship "},
    {4,
     "xboxone_sprite_add_from_gamerpicture xboxone_matchmaking_create xboxone_matchmaking_join_invite "
     "xboxone_read_player_leaderboard "},
    {6,
     "xboxone_stats_get_leaderboard "},
    {7,
     "xboxone_stats_get_social_leaderboard "},
    {-1,
     "xboxlive_gamertag_for_user xboxlive_fire_event xboxlive_get_stats_for_user "
     "xboxlive_matchmaking_create xboxlive_matchmaking_find "},
    {0,
     "xboxlive_get_user_count xboxlive_generate_player_session_id xboxlive_get_savedata_user "
     "xboxlive_get_file_error "},
    {1,
     "xboxlive_get_user xboxlive_get_activating_user xboxlive_user_is_active xboxlive_user_is_guest "
     "xboxlive_user_is_signed_in xboxlive_user_is_signing_in xboxlive_user_is_remote "
     "xboxlive_gamedisplayname_for_user xboxlive_appdisplayname_for_user xboxlive_user_id_for_user "
     "xboxlive_agegroup_for_user xboxlive_gamerscore_for_user xboxlive_reputation_for_user "
     "xboxlive_user_for_pad xboxlive_pad_count_for_user xboxlive_set_savedata_user "
     "xboxlive_stats_get_stat_names xboxlive_stats_add_user xboxlive_stats_remove_user "
     "xboxlive_matchmaking_start xboxlive_matchmaking_stop xboxlive_matchmaking_session_get_users "
     "xboxlive_matchmaking_session_leave xboxlive_matchmaking_set_find_timeout xboxlive_chat_get_muted "
     "xboxlive_chat_add_user xboxlive_chat_remove_user xboxlive_set_service_configuration_id "},
    {2,
     "xboxlive_pad_for_user xboxlive_sponsor_for_user xboxlive_show_account_picker "
     "xboxlive_show_profile_card_for_user xboxlive_stats_setup xboxlive_stats_delete_stat "
     "xboxlive_stats_get_stat xboxlive_stats_flush_user xboxlive_matchmaking_set_joinable_session "
     "xboxlive_chat_add_user_to_channel xboxlive_chat_remove_user_from_channel xboxlive_chat_set_muted "},
    {3,
     "xboxlive_stats_set_stat_real xboxlive_stats_set_stat_int xboxlive_stats_set_stat_string "
     "xboxlive_achievements_set_progress xboxlive_set_rich_presence xboxlive_matchmaking_send_invites "
     "xboxlive_matchmaking_join_session xboxlive_chat_set_communication_relationship "},
    {4,
     "xboxlive_sprite_add_from_gamerpicture xboxlive_read_player_leaderboard "
     "xboxlive_matchmaking_join_invite "},
    {6,
     "xboxlive_stats_get_leaderboard "},
    {7,
     "xboxlive_stats_get_social_leaderboard "},
    {0,
     "uwp_was_terminated uwp_is_suspending uwp_is_constrained uwp_suspend "},
    {1,
     "uwp_show_help "},
    {3,
     "uwp_check_privilege "},
    {0,
     "psn_default_user_name psn_exit_np_libs psn_tick_error_dialog psn_default_user "
     "psn_np_commerce_dialog_tick psn_load_modules psn_setup_trophies psn_tick "},
    {1,
     "psn_name_for_pad psn_get_trophy_unlock_state psn_name_for_user psn_user_for_pad "
     "psn_set_content_restriction psn_get_avatar_url psn_net_check psn_init_trophy psn_np_status "
     "psn_show_error_dialog "},
    {2,
     "psn_unlock_trophy psn_get_leaderboard_score psn_check_np_availability psn_get_tus_data "
     "psn_get_tus_variable psn_delete_tus_data psn_content_restriction_add psn_check_free_space "},
    {3,
     "psn_init_np_libs psn_post_leaderboard_score psn_np_commerce_dialog_open psn_np_notify_plus_feature "
     "psn_set_tus_variable "},
    {4,
     "psn_get_leaderboard_score_range psn_post_leaderboard_score_comment psn_get_friends_scores "
     "psn_set_tus_data "},
    {0,
     "matchmaking_reset_create_params matchmaking_reset_find_params matchmaking_session_find "
     "matchmaking_stop matchmaking_tick_invites "},
    {1,
     "matchmaking_session_get_users matchmaking_session_get_owner matchmaking_session_set_closed "
     "matchmaking_session_set_open matchmaking_session_set_hidden matchmaking_session_join "
     "matchmaking_session_leave matchmaking_session_update matchmaking_session_invite_start "
     "matchmaking_join_invite "},
    {2,
     "matchmaking_add_create_param matchmaking_session_create matchmaking_start "},
    {3,
     "matchmaking_add_find_param matchmaking_send_invites "},
    {4,
     "matchmaking_send_invites_no_ui "},
    {0,
     "video_close video_draw "},
    {1,
     "video_open video_set_volume "},
    {-1,
     "switch_controller_is_at_rest switch_leaderboard_get_scores switch_leaderboard_post_common_data "
     "switch_controller_acceleration switch_controller_angular_velocity switch_controller_direction "
     "switch_controller_angle "},
    {0,
     "switch_get_operation_mode switch_get_performance_mode switch_language_get_desired_language "
     "switch_controller_vibration_permitted switch_controller_show_strap_guide "
     "switch_controller_support_show switch_controller_support_set_defaults "
     "switch_controller_support_get_player_count switch_controller_support_get_selected_id "
     "switch_controller_joycon_get_holdtype switch_controller_get_supported_styles "
     "switch_controller_get_handheld_activation_mode switch_screenshot_disable switch_screenshot_enable "
     "switch_recording_enable switch_recording_disable switch_save_data_commit switch_save_data_unmount "
     "switch_accounts_get_accounts switch_accounts_open_preselected_user "
     "switch_controller_get_default_joycon_assignment switch_controller_start_lr_assignment "
     "switch_controller_stop_lr_assignment switch_error_begin switch_error_end "},
    {1,
     "switch_set_cpu_boost_mode switch_get_performance_config switch_set_local_network_mode "
     "switch_controller_support_set_show_explain_text "
     "switch_controller_support_set_show_identification_colors "
     "switch_controller_support_set_show_identification_colours "
     "switch_controller_support_set_left_justify switch_controller_support_set_permit_joycon_dual "
     "switch_controller_support_set_singleplayer_only switch_controller_support_set_maintain_connections "
     "switch_controller_support_set_player_min switch_controller_support_set_player_max "
     "switch_controller_joycon_set_holdtype switch_controller_joycon_left_connected "
     "switch_controller_joycon_right_connected switch_controller_set_supported_styles "
     "switch_controller_set_handheld_activation_mode switch_controller_get_sixaxis_handle_count "
     "switch_screenshot_set_orientation switch_save_data_mount switch_theme_set "
     "switch_accounts_get_nickname switch_accounts_open_user switch_accounts_close_user "
     "switch_accounts_login_user switch_accounts_is_user_open switch_accounts_is_user_online "
     "switch_accounts_get_online_token switch_irsensor_get_mode "
     "switch_irsensor_cluster_config_set_defaults switch_irsensor_cluster_create_state_buffer "
     "switch_irsensor_moment_config_set_defaults switch_irsensor_moment_create_state_buffer "
     "switch_irsensor_image_config_set_defaults switch_irsensor_image_create_state_buffers "
     "switch_irsensor_hand_create_state_buffers switch_bnvib_load switch_bnvib_unload "
     "switch_bnvib_is_looping switch_bnvib_get_loop_end_position switch_bnvib_get_loop_interval "
     "switch_bnvib_get_loop_start_position switch_bnvib_get_length switch_bnvib_get_sampling_rate "
     "switch_matchmaking_start switch_matchmaking_stop switch_gameserver_logout_user "
     "switch_controller_set_default_joycon_assignment switch_error_show_os_code switch_show_store "
     "switch_error_get_os_code_info switch_error_set_application_code switch_error_set_dialog_message "
     "switch_error_set_fullscreen_message switch_error_set_language_code "},
    {2,
     "switch_set_performance_config switch_controller_support_set_identification_color "
     "switch_controller_support_set_identification_colour switch_controller_support_set_explain_text "
     "switch_controller_set_gyro_zero_drift_mode switch_controller_is_sensor_fusion_enabled "
     "switch_controller_get_sensor_fusion_params switch_controller_reset_sensor_fusion_params "
     "switch_add_ssl_certificate switch_irsensor_set_mode switch_irsensor_common_config_set_exposure_time "
     "switch_irsensor_common_config_set_light_target switch_irsensor_common_config_set_gain "
     "switch_irsensor_common_config_is_negative_image_used "
     "switch_irsensor_cluster_config_set_object_pixel_count_min "
     "switch_irsensor_cluster_config_set_object_pixel_count_max "
     "switch_irsensor_cluster_config_set_object_intensity_min "
     "switch_irsensor_cluster_config_set_external_light_filtering "
     "switch_irsensor_moment_config_set_preprocess "
     "switch_irsensor_moment_config_set_preprocess_intensity_threshold "
     "switch_irsensor_image_config_set_format switch_irsensor_image_config_set_orig_format "
     "switch_irsensor_image_config_set_trimming_format "
     "switch_irsensor_image_config_set_external_light_filtering switch_irsensor_hand_config_set_mode "
     "switch_bnvib_get_value switch_matchmaking_session_leave switch_matchmaking_session_join "},
    {3,
     "switch_controller_get_gyro_zero_drift_mode switch_controller_enable_sensor_fusion "
     "switch_accounts_select_account switch_irsensor_image_config_set_trimming_start "
     "switch_matchmaking_session_find switch_matchmaking_session_autojoin switch_gameserver_login_user "
     "switch_leaderboard_post_score "},
    {4,
     "switch_controller_set_sensor_fusion_params "},
    {5,
     "switch_irsensor_common_config_set_all switch_irsensor_cluster_config_set_window_of_interest "
     "switch_irsensor_moment_config_set_window_of_interest "},
    {6,
     "switch_controller_vibrate_hd switch_matchmaking_session_create "},
    {8,
     "switch_controller_support_set_all "},
};

}  // namespace

// The ratio is display over GUI, and a negative GUI width counts as unset, giving a ratio of 1;
// with a display of 1920 and a GUI of 960, x = 100 gives 200. A zero GUI width answers 0 instead
// of dividing.
int32_t Ads_GuiToDisplayX(float x) {
    const float display = float(Runner_DisplayWidth());
    const float gui = g_GUI.width < 0 ? display : float(g_GUI.width);
    return gui != 0.0f ? int32_t(x * (display / gui)) : 0;
}
// Same as the X conversion, vertically; int32_t truncates toward zero, so 33.7 becomes 33.
int32_t Ads_GuiToDisplayY(float y) {
    const float display = float(Runner_DisplayHeight());
    const float gui = g_GUI.height < 0 ? display : float(g_GUI.height);
    return gui != 0.0f ? int32_t(y * (display / gui)) : 0;
}
// This is the inverse of the X conversion: with a display of 1920 and a GUI of 960, 200 gives 100.
// The guard keeps a zero display out of the divisor, while a zero GUI width makes the ratio
// infinite, so a finite x gives 0.
int32_t Ads_DisplayToGuiX(float x) {
    const float display = float(Runner_DisplayWidth());
    const float gui = g_GUI.width < 0 ? display : float(g_GUI.width);
    return display != 0.0f ? int32_t(x / (display / gui)) : 0;
}
// This is the vertical inverse, with the same guard and truncation.
int32_t Ads_DisplayToGuiY(float y) {
    const float display = float(Runner_DisplayHeight());
    const float gui = g_GUI.height < 0 ? display : float(g_GUI.height);
    return display != 0.0f ? int32_t(y / (display / gui)) : 0;
}

// Swapping with an empty vector frees the storage, which clear() would keep.
void Platform_FreeState() {
    std::vector<SAchievementMapping>().swap(s_achievementMap);
    std::vector<SAchievementMapping>().swap(s_leaderboardMap);
}

// These references stay bound to the same vectors, whose contents grow as scripts map names.
const std::vector<SAchievementMapping>& Kalto_AchievementMappings() { return s_achievementMap; }
const std::vector<SAchievementMapping>& Kalto_LeaderboardMappings() { return s_leaderboardMap; }

// Clearing first means a repeated registration starts with empty mappings while keeping their
// capacity.
void RegisterStubFunctions() {
    s_achievementMap.clear();
    s_leaderboardMap.clear();
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int argumentCount;
    };
    // Some routines appear under names with different counts: F_AdsDisable takes a slot as
    // ads_disable (1) but none as Kalto_DisableAds (0), which then defaults to slot 0.
    static const SEntry kEntries[] = {
        {"Kalto_EnableAds", F_AdsEnable, 5},
        {"ads_disable", F_AdsDisable, 1},
        {"Kalto_DisableAds", F_AdsDisable, 0},
        {"ads_enable", F_AdsEnable, 3},
        {"ads_move", F_AdsMove, 3},
        {"ads_event", F_AdsEvent, 1},
        {"ads_event_preload", F_AdsEventPreload, 1},
        {"ads_get_display_width", F_AdsDisplaySize<IOS_AdsDisplayWidth, Ads_DisplayToGuiX>, 1},
        {"ads_get_display_height", F_AdsDisplaySize<IOS_AdsDisplayHeight, Ads_DisplayToGuiY>, 1},
        {"ads_interstitial_available", F_Zero, 0},
        {"ads_interstitial_display", F_Zero, 0},
        {"ads_engagement_available", F_Zero, 1},
        {"ads_engagement_launch", F_Nothing, 1},
        {"ads_engagement_active", F_Zero, 1},
        {"ads_set_reward_callback", F_Nothing, 1},
        {"ads_setup", F_AdsSetup, 2},
        {"clickable_add", F_Nothing, 6},
        {"clickable_add_ext", F_Nothing, 8},
        {"clickable_change", F_Nothing, 4},
        {"clickable_change_ext", F_Nothing, 5},
        {"clickable_delete", F_Nothing, 1},
        {"clickable_exists", F_Nothing, 1},
        {"clickable_set_style", F_Nothing, 2},
        {"os_request_permission", F_Zero, 1},
        {"os_check_permission", F_Zero, 1},
        {"openfeint_start", F_Nothing, 0},
        {"Kalto_OF_StartDashboard", F_Nothing, 0},
        {"achievement_map_achievement", F_MapAchievement, 2},
        {"Kalto_OF_AddAchievement", F_MapAchievement, 2},
        {"achievement_map_leaderboard", F_MapLeaderboard, 3},
        {"Kalto_OF_AddLeaderboard", F_MapLeaderboard, 3},
        {"openfeint_send_challenge", F_Nothing, 3},
        {"Kalto_OF_SendChallenge", F_Nothing, 3},
        {"openfeint_send_social", F_Nothing, 3},
        {"Kalto_OF_SendSocial", F_Nothing, 3},
        {"openfeint_send_invite", F_Nothing, 1},
        {"Kalto_OF_SendInvite", F_Nothing, 1},
        {"openfeint_set_url", F_Nothing, 1},
        {"Kalto_OF_SetURL", F_Nothing, 1},
        {"openfeint_accept_challenge", F_EmptyText, 0},
        {"Kalto_OF_AcceptChallenge", F_EmptyText, 0},
        {"openfeint_send_result", F_Nothing, 2},
        {"Kalto_OF_SendChallengeResult", F_Nothing, 2},
        {"device_is_keypad_open", F_Zero, 0},
        {"Kalto_IsKeypadOpen", F_Zero, 0},
        {"window_has_focus", F_One, 0},
        {"winphone_tile_title", F_TileText<kTitle>, 1},
        {"winphone_tile_back_title", F_TileText<kBackTitle>, 1},
        {"winphone_tile_back_content", F_TileText<kBackContent>, 1},
        {"winphone_tile_back_content_wide", F_TileText<kBackContentWide>, 1},
        {"winphone_tile_count", F_TileUnsupported, 1},
        {"winphone_tile_front_image", F_TileText<kFrontImage>, 1},
        {"winphone_tile_front_image_small", F_TileText<kFrontImageSmall>, 1},
        {"winphone_tile_front_image_wide", F_TileText<kFrontImageWide>, 1},
        {"winphone_tile_back_image", F_TileText<kBackImage>, 1},
        {"winphone_tile_back_image_wide", F_TileText<kBackImageWide>, 1},
        {"winphone_tile_background_color", F_TileUnsupported, 1},
        {"winphone_tile_background_colour", F_TileUnsupported, 1},
        {"winphone_tile_icon_image", F_TileText<kIconImage>, 1},
        {"winphone_tile_small_icon_image", F_TileText<kSmallIconImage>, 1},
        {"winphone_tile_small_background_image", F_TileText<kSmallBackgroundImage>, 1},
        {"winphone_tile_wide_content", F_TileWideContent, 2},
        {"winphone_tile_cycle_images", F_TileCycleImages, -1},
        {"extension_stubfunc_real", F_Zero, 0},
        {"extension_stubfunc_string", F_EmptyText, 0},
    };
    // The explicit rows are registered first, then every other-platform name.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.argumentCount);
    // Every other platform's name reaches one routine.
    for (const SStubGroup& group : kOtherPlatforms) {
        // Extraction skips whitespace, so a trailing space yields no empty name.
        std::istringstream names(group.names);
        // Each name gets its group's count; for example, psn_tick registers with 0 arguments and
        // answers -1.
        for (std::string name; names >> name;) Code_RegisterBuiltin(name.c_str(), F_MinusOne, group.argumentCount);
    }
}
