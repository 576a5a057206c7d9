// The built-ins without effect here: every steam_*, win8_* and uwp_* name with
// its registered count and fixed answer, and the CD routines.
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

namespace {

enum class EAnswer { MinusOne, Zero, EmptyText, Int64MinusOne, Undefined };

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

std::vector<std::string> Split(const char* names) {
    std::istringstream in(names);
    std::vector<std::string> out;
    for (std::string name; in >> name;) out.push_back(name);
    return out;
}

template <size_t N>
size_t CountNames(const SGroup (&groups)[N]) {
    size_t n = 0;
    for (const SGroup& g : groups) n += Split(g.names).size();
    return n;
}

class PlatformStubs : public testing::Test {
protected:
    void SetUp() override {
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
        std::map<std::string, int> registered;
        for (int i = 0; i < g_FunctionCount; ++i) {
            const char* name = nullptr;
            BuiltinRoutine routine = nullptr;
            int count = -2;
            Function_GetInfo(i, &name, &routine, &count);
            EXPECT_TRUE(registered.emplace(name, count).second) << name << " registered twice";
        }
        for (const SGroup& g : groups) {
            for (const std::string& name : Split(g.names)) {
                ASSERT_EQ(registered.count(name), 1u) << name;
                EXPECT_EQ(registered[name], g.count) << name;
                std::vector<SValue> args(size_t(g.count), SValue::String("text"));
                if (name == "steam_activate_overlay") args[0] = SValue::Real(1);
                LogLines log;
                const SValue r = CallBuiltinNamed(name.c_str(), args);
                switch (g.answer) {
                    case EAnswer::MinusOne: EXPECT_TRUE(r.Kind() == VALUE_REAL && r.real == -1.0) << name; break;
                    case EAnswer::Zero: EXPECT_TRUE(r.Kind() == VALUE_REAL && r.real == 0.0) << name; break;
                    case EAnswer::EmptyText: EXPECT_EQ(TextOf(r), "") << name; break;
                    case EAnswer::Int64MinusOne: EXPECT_TRUE(r.Kind() == VALUE_INT64 && r.v64 == -1) << name; break;
                    case EAnswer::Undefined: EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << name; break;
                }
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
    EXPECT_EQ(size_t(g_FunctionCount), CountNames(kSteam));
    EXPECT_EQ(CountNames(kSteam), 82u);
    CheckGroups(kSteam, nullptr);
}

TEST_F(PlatformStubs, SteamOverlayReadsItsNumber) {
    InitSteamFunctions();
    CallBuiltinNamed("steam_activate_overlay", {SValue::String("x")});
    EXPECT_NE(LastErrorText().find("argument 1 incorrect type (string) expecting a Number (KLGI32)"), std::string::npos);
    ResetErrorRoad();
}

TEST_F(PlatformStubs, WindowsNamesAnswerZeroAndSaySoEachCall) {
    InitWin8Functions();
    EXPECT_EQ(size_t(g_FunctionCount), CountNames(kWin8) + CountNames(kUwp));
    EXPECT_EQ(CountNames(kWin8), 33u);
    EXPECT_EQ(CountNames(kUwp), 21u);
    CheckGroups(kWin8, "Windows8 functionality not supported");
    CheckGroups(kUwp, "Windows UWP functionality not supported");
}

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
        SValue args[2] = {SValue::Real(1), SValue::Real(2)};
        SValue result;
        c.routine(result, nullptr, nullptr, c.count, args);
        if (c.answer != c.answer) {
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        } else {
            EXPECT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.real, c.answer);
        }
    }
    SValue playArgs[2] = {SValue::Real(1), SValue::Real(2)};
    SValue ignored;
    F_cd_play(ignored, nullptr, nullptr, 2, playArgs);
    EXPECT_EQ(CDAudio_IsPlaying(), 0);
    EXPECT_EQ(CDAudio_Present(), 1);
}

}  // namespace

namespace {

TEST_F(PlatformStubs, EveryGroupRegisteredTogetherResolvesTheNamesTheGameCalls) {
    InitVNXFunctions();
    for (const char* name : {"steam_get_persona_name", "steam_download_scores", "steam_download_scores_around_user",
                             "event_inherited", "event_user", "variable_instance_get", "date_current_datetime",
                             "win8_search_enable", "uwp_appbar_enable", "game_set_speed"}) {
        int index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
    }
}

}  // namespace
