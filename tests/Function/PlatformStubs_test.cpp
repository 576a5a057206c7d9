// The built-ins without effect here: every steam_*, win8_* and uwp_* name with
// its registered count and fixed answer, the CD routines, and the platform
// group's advertising, clickable, live-tile, older social-network and other
// platforms' names.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Error.h"
#include "ErrorCapture.h"
#include "Function/Function_CDAudio.h"
#include "Devize/Vornic.h"
#include "Function/Function_Misc.h"
#include "Function/Kalto_Functions.h"
#include "Room/Room_Draw.h"
#include <cstring>

namespace {

// A real -1 (MinusOne) and a 64-bit -1 (Int64MinusOne) are different answers, because CheckGroups
// compares the value's kind as well as its number.
enum class EAnswer { MinusOne, Zero, EmptyText, Int64MinusOne, Undefined };

// One row of a table: every name in names is registered to take count arguments and gives answer
// when called with that many.
struct SGroup {
    EAnswer answer;
    int count;
    const char* names;  // separated by spaces
};

// Each name with its registered argument count and its answer.
const SGroup kSteam[] = {
    {EAnswer::MinusOne, 0,
     "steam_is_overlay_enabled steam_is_overlay_activated steam_is_cloud_enabled_for_app "
     "steam_is_cloud_enabled_for_account steam_get_quota_total steam_get_quota_free steam_is_screenshot_requested "
     "steam_is_user_logged_on steam_stats_ready steam_get_app_id steam_get_user_account_id "
     "steam_ugc_num_subscribed_items"},
    {EAnswer::MinusOne, 1,
     "steam_activate_overlay steam_file_persisted steam_file_delete steam_file_exists steam_file_size "
     "steam_file_share steam_set_achievement steam_get_achievement steam_clear_achievement steam_get_stat_int "
     "steam_get_stat_float steam_get_stat_avg_rate steam_download_friends_scores steam_ugc_get_item_update_progress "
     "steam_ugc_subscribe_item steam_ugc_unsubscribe_item steam_ugc_get_subscribed_items steam_ugc_send_query"},
    {EAnswer::MinusOne, 2,
     "steam_file_write_file steam_set_stat_int steam_set_stat_float steam_upload_score steam_ugc_download "
     "steam_ugc_create_item steam_ugc_set_item_title steam_ugc_set_item_description steam_ugc_set_item_visibility "
     "steam_ugc_set_item_tags steam_ugc_set_item_content steam_ugc_set_item_preview steam_ugc_submit_item_update "
     "steam_ugc_get_item_install_info steam_ugc_get_item_update_info steam_ugc_request_item_details "
     "steam_ugc_query_set_cloud_filename_filter steam_ugc_query_set_match_any_tag steam_ugc_query_set_search_text "
     "steam_ugc_query_set_ranked_by_trend_days steam_ugc_query_add_required_tag steam_ugc_query_add_excluded_tag "
     "steam_ugc_query_set_return_long_description steam_ugc_query_set_return_total_only "
     "steam_ugc_query_set_allow_cached_response"},
    {EAnswer::MinusOne, 3,
     "steam_file_write steam_send_screenshot steam_set_stat_avg_rate steam_create_leaderboard "
     "steam_download_scores_around_user steam_download_scores steam_upload_score_buffer steam_upload_score_ext"},
    {EAnswer::MinusOne, 4, "steam_publish_workshop_file steam_upload_score_buffer_ext"},
    {EAnswer::Zero, 0, "steam_initialised"},
    {EAnswer::Zero, 1, "steam_activate_overlay_browser steam_activate_overlay_store steam_get_user_persona_name"},
    {EAnswer::Zero, 2, "steam_activate_overlay_user"},
    {EAnswer::EmptyText, 0, "steam_get_persona_name"},
    {EAnswer::EmptyText, 1, "steam_file_read steam_current_game_language steam_available_languages"},
    {EAnswer::Int64MinusOne, 0, "steam_get_user_steam_id"},
    {EAnswer::Int64MinusOne, 3, "steam_ugc_create_query_all"},
    {EAnswer::Int64MinusOne, 4, "steam_ugc_create_query_user"},
    {EAnswer::Int64MinusOne, 5, "steam_ugc_create_query_all_ex"},
    {EAnswer::Int64MinusOne, 7, "steam_ugc_create_query_user_ex"},
    {EAnswer::Undefined, 0, "steam_reset_all_stats steam_reset_all_stats_achievements"},
    {EAnswer::Undefined, 2, "steam_ugc_start_item_update"},
};

// All Windows 8 names answer zero; each call also logs one line, which CheckGroups compares.
const SGroup kWin8[] = {
    {EAnswer::Zero, 0,
     "win8_livetile_tile_clear win8_livetile_badge_clear win8_search_disable win8_device_touchscreen_available "
     "win8_livetile_notification_end"},
    {EAnswer::Zero, 1,
     "win8_livetile_badge_notification win8_livetile_queue_enable win8_appbar_enable win8_appbar_remove_element "
     "win8_settingscharm_remove_entry win8_search_enable win8_search_add_suggestions win8_secondarytile_delete "
     "win8_livetile_notification_begin win8_livetile_notification_expiry win8_livetile_notification_tag "
     "win8_livetile_notification_text_add win8_livetile_notification_image_add"},
    {EAnswer::Zero, 2,
     "win8_share_screenshot win8_settingscharm_add_entry win8_secondarytile_badge_notification "
     "win8_livetile_notification_secondary_begin"},
    {EAnswer::Zero, 3,
     "win8_share_image win8_share_file win8_share_url win8_share_text win8_settingscharm_add_html_entry "
     "win8_settingscharm_get_xaml_property"},
    {EAnswer::Zero, 4,
     "win8_livetile_tile_notification win8_settingscharm_add_xaml_entry win8_settingscharm_set_xaml_property"},
    {EAnswer::Zero, 6, "win8_appbar_add_element"},
    {EAnswer::Zero, 8, "win8_secondarytile_pin"},
};

// The UWP names are registered by the same init call as the Windows 8 ones, as the count check in
// the Windows test shows.
const SGroup kUwp[] = {
    {EAnswer::Zero, 0,
     "uwp_livetile_tile_clear uwp_livetile_badge_clear uwp_livetile_notification_end uwp_device_touchscreen_available"},
    {EAnswer::Zero, 1,
     "uwp_livetile_badge_notification uwp_livetile_queue_enable uwp_secondarytile_delete "
     "uwp_secondarytile_tile_clear uwp_secondarytile_badge_clear uwp_livetile_notification_begin "
     "uwp_livetile_notification_expiry uwp_livetile_notification_tag uwp_livetile_notification_text_add "
     "uwp_livetile_notification_image_add uwp_livetile_notification_template_add uwp_appbar_enable "
     "uwp_appbar_remove_element"},
    {EAnswer::Zero, 2, "uwp_secondarytile_badge_notification uwp_livetile_notification_secondary_begin"},
    {EAnswer::Zero, 7, "uwp_appbar_add_element"},
    {EAnswer::Zero, 8, "uwp_secondarytile_pin"},
};

// Splits on runs of whitespace, so an empty or all-space string gives no names.
std::vector<std::string> Split(const char* names) {
    std::istringstream in(names);
    std::vector<std::string> out;
    for (std::string name; in >> name;) out.push_back(name);
    return out;
}

// Total of names over every row of a table, compared with the registry size to prove the table
// covers exactly what an init call registers.
template <size_t N>
size_t CountNames(const SGroup (&groups)[N]) {
    size_t n = 0;
    for (const SGroup& g : groups) n += Split(g.names).size();
    return n;
}

// Fixture that empties the registry before and after each test; TearDown fails any test that
// leaves a runtime error set, so a test that expects an error clears it itself.
class PlatformStubs : public testing::Test {
protected:
    void SetUp() override {
        // The counts below are of the table these tests fill: start it empty,
        // whatever an earlier test left registered.
        Function_Free();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
    }
    void TearDown() override {
        EXPECT_FALSE(g_ErrorOccurred) << "unexpected runtime error: " << LastErrorText();
        Function_Free();
        ResetErrorRoad();
    }

    // Every name registered once with its count; called with that many
    // arguments (texts, which no stub reads) it gives the group's answer.
    template <size_t N>
    void CheckGroups(const SGroup (&groups)[N], const char* consoleLine) {
        // Built from the whole registry, not only the table's names, so a duplicate registration
        // fails even for a name outside the group under test.
        std::map<std::string, int> registered;
        for (int i = 0; i < g_FunctionCount; ++i) {
            const char* name = nullptr;
            BuiltinRoutine routine = nullptr;
            // Starts at -2, a value no row uses, since -1 is itself a registered count in the
            // platform group.
            int count = -2;
            Function_GetInfo(i, &name, &routine, &count);
            EXPECT_TRUE(registered.emplace(name, count).second) << name << " registered twice";
        }
        for (const SGroup& g : groups) {
            for (const std::string& name : Split(g.names)) {
                // ASSERT ends the check at the first missing name, before it is looked up in the
                // map or called.
                ASSERT_EQ(registered.count(name), 1u) << name;
                EXPECT_EQ(registered[name], g.count) << name;
                // Every argument is text, because the stubs ignore their arguments.
                std::vector<SValue> args(size_t(g.count), SValue::String("text"));
                // steam_activate_overlay reads its first argument as a number (a text raises a
                // type error, as the next test shows), so it alone gets a real.
                if (name == "steam_activate_overlay") args[0] = SValue::Real(1);
                // The log is captured per call, so the console check below sees only that one
                // call's lines.
                LogLines log;
                const SValue r = CallBuiltinNamed(name.c_str(), args);
                switch (g.answer) {
                    case EAnswer::MinusOne: EXPECT_TRUE(r.Kind() == VALUE_REAL && r.real == -1.0) << name; break;
                    case EAnswer::Zero: EXPECT_TRUE(r.Kind() == VALUE_REAL && r.real == 0.0) << name; break;
                    case EAnswer::EmptyText: EXPECT_EQ(TextOf(r), "") << name; break;
                    case EAnswer::Int64MinusOne: EXPECT_TRUE(r.Kind() == VALUE_INT64 && r.v64 == -1) << name; break;
                    case EAnswer::Undefined: EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << name; break;
                }
                // Windows names log their one line on every call, while Steam names must log
                // nothing.
                if (consoleLine) {
                    EXPECT_EQ(LogLines::Lines(), std::vector<std::string>{consoleLine}) << name;
                } else {
                    EXPECT_TRUE(LogLines::Lines().empty()) << name;
                }
            }
        }
    }
};

TEST_F(PlatformStubs, SteamNamesAnswerAsTabledWithoutReadingTheirArguments) {
    InitSteamFunctions();
    // After the empty start, Steam's init alone fills the registry, so its size must equal the
    // table's 82 names; a name left out of the table or registered extra shows up here.
    EXPECT_EQ(size_t(g_FunctionCount), CountNames(kSteam));
    EXPECT_EQ(CountNames(kSteam), 82u);
    CheckGroups(kSteam, nullptr);
}

TEST_F(PlatformStubs, SteamOverlayReadsItsNumber) {
    InitSteamFunctions();
    CallBuiltinNamed("steam_activate_overlay", {SValue::String("x")});
    EXPECT_NE(LastErrorText().find("argument 1 incorrect type (string) expecting a Number (KLGI32)"), std::string::npos);
    // Cleared after the check, so TearDown's check for a leftover error passes.
    ResetErrorRoad();
}

TEST_F(PlatformStubs, WindowsNamesAnswerZeroAndSaySoEachCall) {
    InitWin8Functions();
    // One init call registers both Windows tables: 33 + 21 = 54 names.
    EXPECT_EQ(size_t(g_FunctionCount), CountNames(kWin8) + CountNames(kUwp));
    EXPECT_EQ(CountNames(kWin8), 33u);
    EXPECT_EQ(CountNames(kUwp), 21u);
    CheckGroups(kWin8, "Windows8 functionality not supported");
    CheckGroups(kUwp, "Windows UWP functionality not supported");
}

// The CD routines are called directly through their function pointers, with no instance pointers,
// instead of by name.
TEST_F(PlatformStubs, CdRoutinesPlayNothingAndAlwaysFindADisc) {
    struct SCase {
        BuiltinRoutine routine;
        int count;
        double answer;  // NAN: the result stays undefined
    };
    const SCase cases[] = {
        {F_cd_init, 0, NAN},          {F_cd_present, 0, 1},        {F_cd_number, 0, 0},
        {F_cd_playing, 0, 0},         {F_cd_paused, 0, 0},         {F_cd_track, 0, 0},
        {F_cd_length, 0, 0},          {F_cd_track_length, 1, 0},   {F_cd_position, 0, 0},
        {F_cd_track_position, 0, 0},  {F_cd_play, 2, NAN},         {F_cd_stop, 0, NAN},
        {F_cd_pause, 0, NAN},         {F_cd_resume, 0, NAN},       {F_cd_set_position, 1, NAN},
        {F_cd_set_track_position, 1, NAN}, {F_cd_open_door, 0, NAN}, {F_cd_close_door, 0, NAN},
    };
    for (const SCase& c : cases) {
        // Two reals cover the largest count in the table, 2; each routine is told only its own
        // count.
        SValue args[2] = {SValue::Real(1), SValue::Real(2)};
        SValue result;
        c.routine(result, nullptr, nullptr, c.count, args);
        // NaN is the only value not equal to itself, so this branch picks the rows whose result
        // must stay undefined.
        if (c.answer != c.answer) {
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        } else {
            EXPECT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.real, c.answer);
        }
    }
    // After a play call the CD layer still reports nothing playing and a disc present.
    SValue playArgs[2] = {SValue::Real(1), SValue::Real(2)};
    SValue ignored;
    F_cd_play(ignored, nullptr, nullptr, 2, playArgs);
    EXPECT_EQ(CDAudio_IsPlaying(), 0);
    EXPECT_EQ(CDAudio_Present(), 1);
}

}  // namespace

namespace {

TEST_F(PlatformStubs, EveryGroupRegisteredTogetherResolvesTheNamesTheGameCalls) {
    // This init call registers every group at once; the names come from the Steam, event,
    // variable, date, Windows and game groups.
    InitVNXFunctions();
    for (const char* name : {"steam_get_persona_name", "steam_download_scores", "steam_download_scores_around_user",
                             "event_inherited", "event_user", "variable_instance_get", "date_current_datetime",
                             "win8_search_enable", "uwp_appbar_enable", "game_set_speed"}) {
        int index = -1;
        // Only the found flag is checked; the index it writes is not.
        EXPECT_TRUE(Function_Find(name, &index)) << name;
    }
}

}  // namespace

// ---- the platform group's stubs ---------------------------------------------------------------

namespace {

class PlatformGroupStubs : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        // A zeroed g_GUI has no GUI size, so the advertising scale falls back to the display's own
        // units; the display is fixed at 320 by 568 for the scaling test.
        g_GUI = SGUISettings{};
        Runner_SetDisplaySize(320, 568);
        // The registry is emptied first, so it holds only the platform group's names and the
        // shared-routine count is of those alone.
        Function_Free();
        InitKaltoFunctions();
    }
    void TearDown() override {
        Function_Free();
        g_GUI = SGUISettings{};
        ResetErrorRoad();
    }
    // Linear search of the registry; null when the name is not registered, and count is written
    // only on a match.
    static BuiltinRoutine RoutineOf(const char* name, int* count = nullptr) {
        for (int i = 0; i < g_FunctionCount; ++i) {
            const char* n = nullptr;
            BuiltinRoutine routine = nullptr;
            int c = -2;
            Function_GetInfo(i, &n, &routine, &c);
            if (strcmp(n, name) == 0) {
                if (count) *count = c;
                return routine;
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(PlatformGroupStubs, OtherPlatformsNamesShareOneRoutineAnsweringMinusOne) {
    // The routine registered under this name stands for the one the other platforms' names share.
    const BuiltinRoutine stub = RoutineOf("ps4_share_screenshot_enable");
    ASSERT_NE(stub, nullptr);
    int shared = 0;
    for (int i = 0; i < g_FunctionCount; ++i) {
        const char* n = nullptr;
        BuiltinRoutine routine = nullptr;
        int c = -2;
        Function_GetInfo(i, &n, &routine, &c);
        // Entries are matched by routine pointer, so 327 counts every name registered to that one
        // routine.
        shared += routine == stub ? 1 : 0;
    }
    EXPECT_EQ(shared, 327);
    // A name of each family with its registered count; any arguments answer -1.
    const std::pair<const char*, int> samples[] = {
        {"ps4_touchpad_mouse_enable", 1},        {"xboxone_fire_event", -1},
        {"xboxone_stats_get_social_leaderboard", 7}, {"xboxlive_matchmaking_find", -1},
        {"xboxlive_get_file_error", 0},          {"uwp_check_privilege", 3},
        {"psn_get_leaderboard_score_range", 4},  {"matchmaking_send_invites_no_ui", 4},
        {"video_set_volume", 1},                 {"switch_controller_support_set_all", 8},
        {"switch_controller_vibrate_hd", 6},     {"switch_irsensor_common_config_set_all", 5},
        {"switch_irsensor_moment_config_set_preprocess_intensity_threshold", 2},  // 64 characters
    };
    // Each call passes two arguments whatever the registered count, 7 or -1 alike, and the shared
    // routine still answers -1.
    for (const auto& [name, count] : samples) {
        int registered = -2;
        EXPECT_EQ(RoutineOf(name, &registered), stub) << name;
        EXPECT_EQ(registered, count) << name;
        EXPECT_EQ(CallReal(name, {SValue::String("anything"), SValue::Real(3)}), -1) << name;
    }
}

TEST_F(PlatformGroupStubs, FixedAnswersAndAdvertisingSlots) {
    enum class EAnswer { Undefined, Zero, One, EmptyText };
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        EAnswer answer;
        const char* error;  // null: none
    } cases[] = {
        {"ads_move", {SValue::Real(1), SValue::Real(2), SValue::Real(4)}, EAnswer::Undefined, nullptr},
        {"ads_move", {SValue::Real(1), SValue::Real(2), SValue::Real(5)}, EAnswer::Undefined, "Illegal advertising slot number"},
        {"ads_disable", {SValue::Real(-1)}, EAnswer::Undefined, "Illegal advertising slot number"},
        {"Kalto_DisableAds", {}, EAnswer::Undefined, nullptr},
        {"ads_get_display_width", {SValue::Real(0)}, EAnswer::Zero, nullptr},
        {"ads_get_display_height", {SValue::Real(9)}, EAnswer::Zero, "Illegal advertising slot number"},
        {"Kalto_EnableAds", {SValue::Real(1), SValue::Real(2), SValue::Real(0), SValue::Real(0), SValue::Real(0)},
         EAnswer::Undefined, nullptr},
        {"ads_interstitial_available", {}, EAnswer::Zero, nullptr},
        {"ads_engagement_active", {SValue::Real(0)}, EAnswer::Zero, nullptr},
        {"ads_set_reward_callback", {SValue::Real(0)}, EAnswer::Undefined, nullptr},
        {"clickable_add_ext", std::vector<SValue>(8, SValue::Real(0)), EAnswer::Undefined, nullptr},
        {"os_request_permission", {SValue::String("camera")}, EAnswer::Zero, nullptr},
        {"window_has_focus", {}, EAnswer::One, nullptr},
        {"Kalto_IsKeypadOpen", {}, EAnswer::Zero, nullptr},
        {"extension_stubfunc_real", {}, EAnswer::Zero, nullptr},
        {"extension_stubfunc_string", {}, EAnswer::EmptyText, nullptr},
        {"openfeint_accept_challenge", {}, EAnswer::EmptyText, nullptr},
        {"Kalto_OF_SendChallengeResult", {SValue::Real(1), SValue::String("x")}, EAnswer::Undefined, nullptr},
        {"winphone_tile_title", {SValue::Real(1)}, EAnswer::Zero, nullptr},
        {"winphone_tile_cycle_images", {SValue::Real(1)}, EAnswer::Zero, "Illegal argument count"},
    };
    // The answer is checked even when the call raises an error: an advertising call with a bad
    // slot still gives its usual answer. Slots 0 and 4 are accepted, -1, 5 and 9 rejected.
    for (const SCase& c : cases) {
        ResetErrorRoad();
        const SValue r = CallBuiltinNamed(c.name, c.args);
        switch (c.answer) {
            case EAnswer::Undefined: EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name; break;
            case EAnswer::Zero: EXPECT_TRUE(r.Kind() == VALUE_REAL && r.real == 0) << c.name; break;
            case EAnswer::One: EXPECT_TRUE(r.Kind() == VALUE_REAL && r.real == 1) << c.name; break;
            case EAnswer::EmptyText: EXPECT_EQ(TextOf(r), "") << c.name; break;
        }
        // winphone_tile_cycle_images raises a count error with one argument, while the live-tile
        // test calls it with two without one.
        if (c.error) EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.name;
        else EXPECT_FALSE(g_ErrorOccurred) << c.name << ": " << LastErrorText();
    }
    ResetErrorRoad();
}

TEST_F(PlatformGroupStubs, AdvertisingPositionsScaleBetweenGuiAndDisplay) {
    // SetUp zeroed g_GUI, so a display value maps to itself.
    EXPECT_EQ(Ads_GuiToDisplayX(100), 100);  // no GUI size: the display's own
    g_GUI.width = 160;
    g_GUI.height = 284;
    // With a 320 by 568 display and a 160 by 284 GUI both ratios are 2: 100.7 times 2 is 201.4,
    // cut to 201, and back from the display 201 / 2 = 100.5, cut to 100.
    EXPECT_EQ(Ads_GuiToDisplayX(100.7f), 201);  // truncated
    EXPECT_EQ(Ads_GuiToDisplayY(10), 20);
    EXPECT_EQ(Ads_DisplayToGuiX(201), 100);
}

// Only some live-tile names check their argument type: winphone_tile_title logs its usage line for
// a number but the unsupported line for a text, while the background colour takes a number.
TEST_F(PlatformGroupStubs, LiveTilesLogTheirOwnLines) {
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        const char* line;
    } cases[] = {
        {"winphone_tile_title", {SValue::String("t")}, "Windows Phone functionality not supported on this platform\n"},
        {"winphone_tile_title", {SValue::Real(1)}, "incorrect arguments to winphone_tile_title( title )\n"},
        {"winphone_tile_back_content_wide", {SValue::Real(1)}, "incorrect arguments to winphone_tile_back_content_wide( content )\n"},
        {"winphone_tile_small_background_image", {SValue::Real(1)},
         "incorrect arguments to winphone_tile_small_background_image( filename )\n"},
        {"winphone_tile_background_colour", {SValue::Real(1)}, "Windows Phone functionality not supported on this platform\n"},
        {"winphone_tile_cycle_images", {SValue::String("a"), SValue::String("b")},
         "Windows Phone functionality not supported on this platform\n"},
    };
    for (const SCase& c : cases) {
        LogLines log;
        CallBuiltinNamed(c.name, c.args);
        EXPECT_EQ(log.All() + "\n", c.line) << c.name;  // the log sink takes lines without their ends
        EXPECT_FALSE(g_ErrorOccurred) << c.name;
    }
}

TEST_F(PlatformGroupStubs, MappingTablesHoldFiftyEntries) {
    // 51 entries go into each table, one more than it holds.
    for (int i = 0; i < 51; ++i) {
        CallBuiltinNamed("achievement_map_achievement", {SValue::String("n"), SValue::String(std::to_string(i).c_str())});
        CallBuiltinNamed("Kalto_OF_AddLeaderboard", {SValue::String("n"), SValue::String("id"), SValue::Real(i)});
    }
    ASSERT_EQ(Kalto_AchievementMappings().size(), 50u);
    // The 51st entry is dropped rather than replacing the oldest, so the last kept identifier is
    // "49".
    EXPECT_EQ(Kalto_AchievementMappings().back().identifier, "49");
    ASSERT_EQ(Kalto_LeaderboardMappings().size(), 50u);
    // The leaderboard type is taken from the third argument, so the entry made with 7 has type 7.
    EXPECT_EQ(Kalto_LeaderboardMappings()[7].type, 7);
    std::vector<SValue> two = {SValue::String("n"), SValue::String("id")};
    Function_Free();
    InitKaltoFunctions();  // a new start empties the tables
    CallBuiltinNamed("achievement_map_leaderboard", two);
    EXPECT_EQ(Kalto_LeaderboardMappings().at(0).type, 1);  // fewer than three arguments: type 1
    // Freeing the platform state empties both tables without a new start.
    Platform_FreeState();  // the runner frees the game
    EXPECT_TRUE(Kalto_AchievementMappings().empty());
    EXPECT_TRUE(Kalto_LeaderboardMappings().empty());
}
