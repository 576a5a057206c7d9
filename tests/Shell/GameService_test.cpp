// The game service against the shell's local service: sign-in and its social
// events, the service's screens, loads with their result maps, challenges and
// banners, the report queue with its cache file and retry timing, and the
// completions that reach the runner on its own thread only. Frames are
// stepped by hand: the service settles, then the platform step runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveWriter.h"
#include "BuiltinCall.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_Function.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "Extension/Extension_Native.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Misc.h"
#include "Function/Kalto_Functions.h"
#include "Platform/Platform_AchievementCache.h"
#include "Platform/Platform_GameCenter.h"
#include "Platform/Platform_GameService.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Platform_LocalBoards.h"
#include "Run/Run_Async.h"
#include "Shell.h"
#include "Shell_GameService.h"
#include "headless/Shell_Headless.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// Every URL the shell asks to open, in order. SetUp clears it and installs RecordUrl as the
// opener, so a test can check that no link was opened, or exactly one.
std::vector<std::string> g_opened;
// Records the URL and answers true, so the caller sees the link as opened.
bool RecordUrl(const char* url) {
    g_opened.push_back(url);
    return true;
}

// Reads the whole file as raw bytes. A missing file gives an empty vector, because the failed
// stream makes both iterators equal at once.
std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record as the cache file holds it.
void Record(std::vector<uint8_t>& out, uint32_t kind, const std::string& id, uint32_t value) {
    // The kind goes out as four bytes, lowest first, so kind 1 gives 01 00 00 00. The identifier
    // follows with a terminating zero, then the value in the same order. A record is therefore 9
    // bytes plus the identifier's length, and "lbMain" gives 15.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(kind >> (8 * i)));
    out.insert(out.end(), id.begin(), id.end());
    out.push_back(0);
    // A negative value arrives already cast to uint32_t: -2 becomes 0xFFFFFFFE and is written as
    // FE FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Each test gets its own temporary folder, used as both runner directories, a freshly reset and
// installed local service, and a cleared job list and URL log. TearDown undoes the installs and
// frees what the built-ins created, so the next test starts from the same state.
class GameService : public testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test's name, so two test processes, or two
        // tests, never share a cache or state file.
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_gs_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Http_FreeAll();  // the social events read here are the only jobs on the list
        IOS_Reset();
        IOS_SetUrlOpener(RecordUrl);
        g_opened.clear();
        // Both directories point at the test folder, which is where CacheFile looks for the
        // per-player cache file.
        Runner_SetDirectories(m_folder.c_str(), m_folder.c_str());
        LocalGameService_Reset();
        // The local service is reset before it is installed. Each test therefore starts with the
        // default player "L:1" named "Player", unless it sets up another player first.
        GameService_Install(&LocalGameService());
        // Resets the sign-in state read through GameCenter_SignedIn, GameCenter_SignInBits and
        // GameCenter_MayReport, so those values come from this test alone.
        GameCenter_Reset();
    }
    void TearDown() override {
        LocalBoards_SetEnabled(false);
        Http_FreeAll();
        // Runs after the jobs are freed and before the service is uninstalled. Completions still
        // queued are dropped, so none runs against a later test's state.
        GameService_DropCompletions();
        // No service stays installed between tests; the headless tests also install null
        // themselves so the shell can put in its own.
        GameService_Install(nullptr);
        NativeExtension_FreeAll();
        Sprite_Free();  // photos become sprites
        Function_Free();
        Ds_FreeAll();
        IOS_Reset();
        ResetErrorRoad();
        std::error_code ignored;
        // The error_code overload keeps remove_all from throwing when something in the folder
        // cannot be removed.
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Registration, which reads the service's availability once.
    void Register() { InitKaltoFunctions(); }

    // One refresh: the service settles what is due, then the frame's platform step.
    static void Frames(int n) {
        // Each loop pass is one frame: the service settles what is due, then the platform step
        // delivers completions. The report queue's frame counts below assume exactly this order,
        // with one tick per refresh.
        for (int i = 0; i < n; ++i) {
            LocalGameService_Refresh();
            PlatformFunctions_Tick();
        }
    }

    // The social events waiting on the job list, each map built now as the
    // asynchronous phase would (-1 for an event without map).
    static std::vector<int32_t> TakeSocialMaps() {
        // Pops each job from the head under the HTTP mutex, runs its post phase to build the map,
        // runs its cleanup and deletes it. Maps come out in the order the jobs were queued.
        std::vector<int32_t> maps;
        HttpMutex_Lock();
        while (HTTP_REQ_CONTEXT* job = g_pHttpHead) {
            // The job is unlinked before its post phase runs, so the list stays consistent
            // whatever that phase does.
            g_pHttpHead = job->pNext;
            // EXPECT rather than ASSERT while the mutex is held: an ASSERT would return with the
            // lock taken and stall every later use of the job list.
            EXPECT_EQ(job->state, HTTP_STATE_COMPLETE);
            int32_t map = -1;
            // The post phase writes the map index through the pointer. An event that builds no map
            // leaves the -1 set above, which ProgressDeliveredAfterSignOutHasNoMap checks.
            EXPECT_EQ(job->post(job, job->pData, &map), ASYNC_SOCIAL);
            maps.push_back(map);
            if (job->cleanup) job->cleanup(job, job->pData);
            delete job;
        }
        HttpMutex_Unlock();
        return maps;
    }
    static std::string Text(int32_t map, const char* key) {
        // DsMap_Get gives null for -1, so a missing map, a missing key and a non-string value all
        // yield the "<missing key>" text. A failed comparison then names the key.
        const SDsMapEntry* e = DsMap_Get(map) ? DsMap_Get(map)->Find(key) : nullptr;
        return e && e->value.Kind() == VALUE_STRING ? TextOf(e->value) : "<missing " + std::string(key) + ">";
    }
    static double Real(int32_t map, const char* key) {
        const SDsMapEntry* e = DsMap_Get(map) ? DsMap_Get(map)->Find(key) : nullptr;
        // A missing key, or one holding a string, gives -12345, so any Real comparison against an
        // expected value fails instead of crashing.
        return e && e->value.Kind() == VALUE_REAL ? e->value.real : -12345;
    }
    // True for a value of any kind, unlike Text and Real, which also check the kind.
    static bool Has(int32_t map, const char* key) { return DsMap_Get(map) && DsMap_Get(map)->Find(key); }

    // Signs in through the built-in and answers the sign-in event's map.
    int32_t SignIn() {
        // Two frames carry a plain sign-in through to its event. Exactly one event is expected; -1
        // is answered when none came, so the later map checks fail cleanly.
        CallBuiltinNamed("achievement_login");
        Frames(2);
        const std::vector<int32_t> maps = TakeSocialMaps();
        EXPECT_EQ(maps.size(), 1u);
        return maps.empty() ? -1 : maps.back();
    }

    // The cache file sits in the save folder, named by the player's id followed by
    // achievementcache.dat. The default "L:1" is the local player, as the first sign-in test
    // shows.
    std::filesystem::path CacheFile(const char* player = "L:1") const { return m_folder / (std::string(player) + "achievementcache.dat"); }

    std::filesystem::path m_folder;
};

}  // namespace

// ---- sign-in ------------------------------------------------------------------------------

TEST_F(GameService, SignInGivesOneEventAndLaterLoginsDoNothing) {
    Register();
    // Registration read the local service's default availability, which is 1.
    EXPECT_EQ(CallReal("achievement_available"), 1);
    EXPECT_EQ(CallReal("achievement_login_status"), 0);
    const int32_t map = SignIn();
    EXPECT_EQ(Real(map, "id"), 1002);
    EXPECT_EQ(Text(map, "name"), "Player");
    EXPECT_EQ(Text(map, "playerid"), "L:1");
    // The older system gives no team or game ids: empty texts.
    EXPECT_EQ(Text(map, "team_player_id"), "");
    EXPECT_EQ(Text(map, "game_player_id"), "");
    EXPECT_EQ(CallReal("achievement_login_status"), 1);
    EXPECT_EQ(CallReal("Kalto_OF_IsOnline"), 1);
    EXPECT_TRUE(GameCenter_SignedIn());
    // Only bit 0 of the sign-in bits is checked here. The account-change test shows it cleared
    // again on sign-out.
    EXPECT_EQ(GameCenter_SignInBits() & 1, 1);

    // A second login under the other built-in name does nothing once signed in: three frames bring
    // no event, and no URL is opened.
    CallBuiltinNamed("Kalto_LoginAchievements");
    Frames(3);
    EXPECT_TRUE(TakeSocialMaps().empty());
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(GameService, ACancelledSignInScreenReportsNotLoggedInAndTheNextLoginOpensTheServiceApp) {
    // Sets the service up to show its sign-in screen and then report the player not signed in. The
    // log shows the screen, and the event that follows is "Not logged in".
    LocalGameService_SetSignIn(true, false);
    Register();
    CallBuiltinNamed("achievement_login");
    Frames(1);
    EXPECT_EQ(LocalGameService_Log(), std::vector<std::string>{"screen sign-in"});
    EXPECT_TRUE(TakeSocialMaps().empty());  // nothing until the screen is answered
    // The second refresh answers the screen. The resulting map has no team id key at all, and its
    // player id is the text "-1".
    Frames(1);
    const std::vector<int32_t> maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Text(maps[0], "name"), "Not logged in");
    EXPECT_EQ(Text(maps[0], "playerid"), "-1");
    EXPECT_FALSE(Has(maps[0], "team_player_id"));
    EXPECT_EQ(CallReal("achievement_login_status"), 0);

    // After a cancelled screen, the next login opens the service app through the URL opener
    // instead of showing the screen again; RecordUrl catches it.
    CallBuiltinNamed("achievement_login");
    EXPECT_EQ(g_opened, std::vector<std::string>{"gamecenter:"});
}

TEST_F(GameService, TheHandlerRunsAgainWhenTheAccountChangesAndEachRunPostsAFreshEvent) {
    // The newer system, with a player that has team and game ids, so the sign-in map carries both
    // as texts.
    LocalGameService_SetNewerSystem(true);
    LocalGameService_SetPlayer({"T:7", "Seven", "TP7", "GP7"});
    Register();
    const int32_t first = SignIn();
    EXPECT_EQ(Text(first, "team_player_id"), "TP7");
    EXPECT_EQ(Text(first, "game_player_id"), "GP7");
    // Signing out on the service's side runs the handler again. Two frames later there is one
    // fresh event, and both GameCenter_SignedIn and bit 0 drop.
    LocalGameService_SetSignedIn(false);
    Frames(2);
    std::vector<int32_t> maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Text(maps[0], "name"), "Not logged in");
    EXPECT_FALSE(GameCenter_SignedIn());
    EXPECT_EQ(GameCenter_SignInBits() & 1, 0);
}

TEST_F(GameService, AvailabilityIsReadOnceAtRegistration) {
    // Unavailable at registration. Turning it on afterwards changes nothing, because the value was
    // read only then.
    LocalGameService_SetAvailable(false);
    Register();
    LocalGameService_SetAvailable(true);
    EXPECT_EQ(CallReal("achievement_available"), 0);
    CallBuiltinNamed("achievement_login");
    Frames(3);
    EXPECT_TRUE(TakeSocialMaps().empty());
    // The post answers 0 and queues nothing, since the service counted as unavailable at
    // registration.
    EXPECT_EQ(CallReal("achievement_post_score", {SValue::String("lb"), SValue::Real(5)}), 0);
    EXPECT_EQ(AchievementCache_Count(), 0);
}

TEST_F(GameService, LogoutStopsReportsButKeepsThePlayerSignedIn) {
    Register();
    SignIn();
    // Logout clears only the right to report: the player stays signed in, and a posted score still
    // enters the queue.
    CallBuiltinNamed("achievement_logout");
    EXPECT_TRUE(GameCenter_SignedIn());
    EXPECT_FALSE(GameCenter_MayReport());
    // The score is queued while reporting is forbidden; the first frame sends it, and it is
    // refused inside that same step.
    CallBuiltinNamed("achievement_post_score", {SValue::String("lb"), SValue::Real(5)});
    Frames(1);
    // Refused inside the step: moved to the back and waiting.
    Frames(1);
    // Waiting with one entry: the refused score stays queued for a later attempt.
    EXPECT_EQ(AchievementCache_GetState(), ACH_WAITING);
    EXPECT_EQ(AchievementCache_Count(), 1);
}

// ---- screens, loads and challenges ---------------------------------------------------------------

TEST_F(GameService, ScreensOpenOnlyForASignedInPlayer) {
    Register();
    // Before sign-in the screen built-in opens nothing, so the log stays empty.
    CallBuiltinNamed("achievement_show_leaderboards");
    EXPECT_TRUE(LocalGameService_Log().empty());
    SignIn();
    CallBuiltinNamed("achievement_show_leaderboards");
    CallBuiltinNamed("achievement_show_achievements");
    // Screens are logged in call order, once each.
    EXPECT_EQ(LocalGameService_Log(), (std::vector<std::string>{"screen leaderboards", "screen achievements"}));
}

TEST_F(GameService, LeaderboardRangesGiveTheirEntriesOrTheirCountCodes) {
    // Only P:2 is known as a player. P:9 has a score but no player record, which drives the third
    // case.
    LocalGameService_SetPlayers({{"P:2", "Two", "", ""}});
    // Entries are player, score and rank; the signed-in L:1 holds rank 1.
    LocalGameService_SetLeaderboard("lbMain", {{"L:1", 900, 1}, {"P:2", 800, 2}, {"P:9", 700, 3}});
    Register();
    SignIn();
    // Each case gives a rank range and the expected numentries. That is the entry count, or -1
    // when the range holds no score, or -2 when a score's player cannot be found, so the score and
    // player counts differ (ranks 1..3 include P:9).
    struct SCase {
        int32_t first, last;
        double numentries;
    } cases[] = {
        {1, 2, 2},    // both players known
        {5, 10, -1},  // no scores in the range
        {1, 3, -2},   // one score's player is unknown: the counts differ
    };
    for (const SCase& c : cases) {
        // The load answers 0 at once; its map arrives with the event after three frames.
        EXPECT_EQ(CallReal("achievement_load_leaderboard", {SValue::String("lbMain"), SValue::Real(c.first),
                                                            SValue::Real(c.last), SValue::Real(0)}),
                  0);
        Frames(3);
        const std::vector<int32_t> maps = TakeSocialMaps();
        ASSERT_EQ(maps.size(), 1u) << c.first;
        EXPECT_EQ(Real(maps[0], "id"), 1004);
        EXPECT_EQ(Text(maps[0], "leaderboardid"), "lbMain");
        EXPECT_EQ(Real(maps[0], "numentries"), c.numentries) << c.first << ".." << c.last;
        // Player0 exists only when entries were given; both negative codes come with no entries at
        // all.
        EXPECT_EQ(Has(maps[0], "Player0"), c.numentries > 0);
    }
    // Range 1..2 again, to check the keys. Index 0 is rank 1, so Player1 is P:2's name "Two" with
    // score 800 and rank 2, and Playerid0 is L:1.
    CallBuiltinNamed("achievement_load_leaderboard", {SValue::String("lbMain"), SValue::Real(1), SValue::Real(2), SValue::Real(0)});
    Frames(3);
    const int32_t map = TakeSocialMaps().at(0);
    EXPECT_EQ(Text(map, "Player1"), "Two");
    EXPECT_EQ(Real(map, "Score1"), 800);
    EXPECT_EQ(Real(map, "Rank1"), 2);
    EXPECT_EQ(Text(map, "Playerid0"), "L:1");
}

TEST_F(GameService, FriendsAndAFriendsPhotoNeedNoPlayerLookup) {
    LocalGameService_SetNewerSystem(true);
    LocalGameService_SetFriends({{"F:1", "Ann", "TA", "GA"}, {"F:2", "Bob", "TB", "GB"}});
    // A 4 by 2 photo of eight identical pixels; only the sprite's index is checked below.
    std::vector<uint32_t> pixels(4 * 2, 0xff0000ffu);
    LocalGameService_SetPhoto("F:2", {4, 2, pixels});
    Register();
    SignIn();
    // Friends come straight from the friend list. Name, id and, on the newer system, team and game
    // ids go under Friend, Friendid, FriendTeamId and FriendGameId with the friend's index.
    CallBuiltinNamed("achievement_load_friends");
    Frames(3);
    std::vector<int32_t> maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Real(maps[0], "numfriends"), 2);
    EXPECT_EQ(Text(maps[0], "Friend1"), "Bob");
    EXPECT_EQ(Text(maps[0], "Friendid0"), "F:1");
    EXPECT_EQ(Text(maps[0], "FriendTeamId1"), "TB");
    EXPECT_EQ(Text(maps[0], "FriendGameId0"), "GA");

    // The sprite count before the load, which is the index the photo's new sprite must take.
    const int sprites = Sprite_Number();
    // Collects log output from here on, so the counts below cover only these loads.
    LogLines log;
    CallBuiltinNamed("achievement_get_pic", {SValue::String("F:2")});
    Frames(1);  // a lookup would need a second refresh
    maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Real(maps[0], "id"), 1006);
    EXPECT_EQ(Text(maps[0], "playerid"), "F:2");
    EXPECT_EQ(Real(maps[0], "spriteid"), sprites);
    EXPECT_EQ(Text(maps[0], "team_player_id"), "TB");
    EXPECT_EQ(log.Count("Loaded pic ok"), 1);

    // A player without a photo: sprite -1, after a lookup.
    CallBuiltinNamed("achievement_get_pic", {SValue::String("L:1")});
    // Two frames: one for the player lookup, one for the event. The lookup's log line reports one
    // player.
    Frames(2);
    maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Real(maps[0], "spriteid"), -1);
    EXPECT_EQ(log.Count("No pic loaded"), 1);
    EXPECT_EQ(log.Count("loaded info for 1 players"), 1);
}

TEST_F(GameService, ProgressAndChallengeMapsCarryTheirKeys) {
    // Percentages reach the map truncated to whole numbers, so 99.9 becomes 99.
    LocalGameService_SetAchievements({{"ach.first", 99.9}, {"ach.second", 12.5}});
    SGameChallenge challenge;
    challenge.receivingPlayerID = "L:1";
    challenge.issuingPlayerID = "F:1";
    challenge.message = "beat this";
    challenge.type = 1;
    challenge.identifier = "lbMain";
    challenge.score = 4321;
    LocalGameService_SetChallenges({challenge});
    Register();
    SignIn();
    EXPECT_EQ(CallReal("achievement_load_progress"), 0);
    CallBuiltinNamed("achievement_get_challenges");
    // A challenge event posted directly through the iOS layer, next to the two loads.
    IOS_PostChallengeEvent(1009, challenge);
    // After two frames the three maps arrive in this order: the posted challenge event, then
    // progress, then the challenge list, even though the loads were asked for first.
    Frames(2);
    const std::vector<int32_t> maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(Real(maps[0], "id"), 1009);
    EXPECT_EQ(Text(maps[0], "issuerid"), "F:1");
    EXPECT_EQ(Real(maps[0], "score"), 4321);
    EXPECT_EQ(Real(maps[1], "id"), 1005);
    EXPECT_EQ(Real(maps[1], "numentries"), 2);
    EXPECT_EQ(Text(maps[1], "Ach0"), "ach.first");
    EXPECT_EQ(Real(maps[1], "AchComp0"), 99);  // truncated
    EXPECT_EQ(Real(maps[2], "id"), 1010);
    EXPECT_EQ(Real(maps[2], "numchallenges"), 1);
    EXPECT_EQ(Text(maps[2], "Challenge0message"), "beat this");
    EXPECT_EQ(Real(maps[2], "Challenge0score"), 4321);
    EXPECT_FALSE(Has(maps[2], "Challenge0teamplayerid"));  // the older system
}

TEST_F(GameService, ProgressDeliveredAfterSignOutHasNoMap) {
    Register();
    SignIn();
    CallBuiltinNamed("achievement_load_progress");
    Frames(1);
    // The player signs out between the service's answer and the building of the map in
    // TakeSocialMaps. The progress event then builds no map and its index stays -1.
    LocalGameService_SetPlayer({"", "", "", ""});
    const std::vector<int32_t> maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0], -1);
}

TEST_F(GameService, ChallengeEventsAfterSignInPostTheirMapsAndAskForBannersByTheFlags) {
    Register();
    SGameChallenge challenge;
    challenge.issuingPlayerID = "F:1";
    challenge.identifier = "ach.first";
    LocalGameService_ChallengeEvent(1009, challenge);  // nobody signed in: no handler yet
    Frames(2);
    EXPECT_TRUE(TakeSocialMaps().empty());
    SignIn();
    // After sign-in all three banner flags are on.
    EXPECT_TRUE(GameCenter_ChallengeBanner(0) && GameCenter_ChallengeBanner(1) && GameCenter_ChallengeBanner(2));
    // The arguments are the three flags in order: the first is turned off and the other two stay
    // on.
    CallBuiltinNamed("achievement_show_challenge_notifications", {SValue::Real(0), SValue::Real(1), SValue::Real(1)});
    EXPECT_FALSE(GameCenter_ChallengeBanner(0));
    EXPECT_TRUE(GameCenter_ChallengeBanner(1));
    // Three events of different kinds in one refresh; their maps arrive in posting order.
    for (int32_t kind : {1009, 1007, 1011}) LocalGameService_ChallengeEvent(kind, challenge);
    Frames(1);
    const std::vector<int32_t> maps = TakeSocialMaps();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(Real(maps[0], "id"), 1009);
    EXPECT_EQ(Real(maps[2], "id"), 1011);
    EXPECT_EQ(Text(maps[1], "identifier"), "ach.first");
    EXPECT_EQ(Real(maps[1], "score"), 0);  // an achievement challenge
    // Once the received banner is off, only the first (earlier) received event showed one.
    EXPECT_EQ(std::count(LocalGameService_Log().begin(), LocalGameService_Log().end(), "banner 1007"), 1);
    EXPECT_EQ(std::count(LocalGameService_Log().begin(), LocalGameService_Log().end(), "banner 1009"), 1);
}

TEST_F(GameService, ChallengesAreSentOnlyWhileReportsAreAllowed) {
    Register();
    // The arguments are friend id, board, score, type and message.
    const auto send = []() {
        return CallReal("achievement_send_challenge", {SValue::String("F:1"), SValue::String("lbMain"), SValue::Real(10),
                                                       SValue::Real(1), SValue::String("go")});
    };
    // Before sign-in reports are not allowed: the send answers 0 and nothing reaches the service.
    EXPECT_EQ(send(), 0);
    EXPECT_TRUE(LocalGameService_Log().empty());
    SignIn();
    send();
    // Once signed in, the service logs the challenge by recipient and board.
    EXPECT_EQ(LocalGameService_Log(), std::vector<std::string>{"challenge F:1 lbMain"});
}

// ---- completions on the runner's thread ------------------------------------------------------------

TEST_F(GameService, CompletionsFromAnotherThreadRunOnlyInThePlatformStep) {
    Register();
    std::thread::id ranOn;
    bool ran = false;
    // The completion is queued from a second thread, and the join guarantees it is queued before
    // the checks run.
    std::thread worker([&]() {
        GameService_Dispatch([&]() {
            ran = true;
            ranOn = std::this_thread::get_id();
        });
    });
    worker.join();
    // Queuing alone runs nothing.
    EXPECT_FALSE(ran);
    // Only the platform step runs it, on the thread that calls the step, which is the test's own.
    PlatformFunctions_Tick();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// ---- the post built-ins ---------------------------------------------------------------------------

TEST_F(GameService, PostsCheckTheirArguments) {
    Register();
    SignIn();
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        const char* error;  // null: queued
    } cases[] = {
        {"achievement_post_score", {SValue::String("lb")}, "Illegal argument count"},
        {"achievement_post", {SValue::String("a"), SValue::Real(1), SValue::Real(2)}, "Illegal argument count"},
        {"achievement_post_score", {SValue::Real(1), SValue::Real(2)}, "Illegal argument type"},
        {"achievement_increment", {SValue::String("a"), SValue::String("b")}, "Illegal argument type"},
        {"Kalto_PostScore", {SValue::String("lb"), SValue::Real(7)}, nullptr},
        {"Kalto_PostAchievement", {SValue::String("a"), SValue::Real(50)}, nullptr},
        {"achievement_increment", {SValue::String("a"), SValue::Real(1)}, nullptr},
    };
    // Counts the cases that should queue. Each accepted post adds exactly one report and a
    // rejected one adds none, so the cache count must track this number after every case.
    int queued = 0;
    for (const SCase& c : cases) {
        // Errors are cleared before each call, so LastErrorText and g_ErrorOccurred reflect this
        // case only.
        ResetErrorRoad();
        const SValue r = CallBuiltinNamed(c.name, c.args);
        // Every call answers real 0, whether it was rejected or queued.
        EXPECT_TRUE(r.Kind() == VALUE_REAL && r.real == 0) << c.name;
        if (c.error) {
            EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.name << ": " << LastErrorText();
        } else {
            EXPECT_FALSE(g_ErrorOccurred) << c.name;
            ++queued;
        }
        EXPECT_EQ(AchievementCache_Count(), queued) << c.name;
    }
}

TEST_F(GameService, AchievementPostsNeedASignedInPlayerButScoresDoNot) {
    Register();
    // Achievement posts and increments made before sign-in are dropped, not queued.
    CallBuiltinNamed("achievement_post", {SValue::String("a"), SValue::Real(50)});
    CallBuiltinNamed("achievement_increment", {SValue::String("a"), SValue::Real(1)});
    EXPECT_EQ(AchievementCache_Count(), 0);
    // A score is queued even before sign-in, and its negative value is kept as given.
    CallBuiltinNamed("achievement_post_score", {SValue::String("lb"), SValue::Real(-3)});
    ASSERT_EQ(AchievementCache_Count(), 1);
    EXPECT_EQ(int32_t(AchievementCache_Entries()[0].value), -3);
}

// ---- the report queue -----------------------------------------------------------------------------

TEST_F(GameService, AScorePostedBeforeSignInIsRetriedEvery603FramesThenSentAndTheFileEmptied) {
    Register();
    CallBuiltinNamed("achievement_post_score", {SValue::String("lbMain"), SValue::Real(100)});
    // Frame 1 sends (refused at once: nobody may report); frame 2 moves it back.
    Frames(2);
    EXPECT_EQ(AchievementCache_GetState(), ACH_WAITING);
    // After 600 more frames (602 in all) the score is still waiting.
    Frames(600);
    EXPECT_EQ(AchievementCache_GetState(), ACH_WAITING);
    // At frame 603 the wait is over and the queue is idle, ready to send again.
    Frames(1);
    EXPECT_EQ(AchievementCache_GetState(), ACH_IDLE);
    Frames(1);  // frame 604: the second attempt, 603 frames after the first
    // Frame 604 is the second attempt, 603 frames after the first one in frame 1. It is refused
    // again, so the queue ends as failed.
    EXPECT_EQ(AchievementCache_GetState(), ACH_FAILED);  // refused again inside the step
    // Nobody has signed in, so no player's cache file has been written.
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));

    CallBuiltinNamed("achievement_login");
    Frames(2);
    // The sign-in event is taken off the job list and not inspected.
    TakeSocialMaps();
    ASSERT_TRUE(GameCenter_MayReport());
    // The next change writes the signed-in player's file.
    CallBuiltinNamed("achievement_post_score", {SValue::String("lbOther"), SValue::Real(5)});
    // Two records back to back: "lbMain" takes 6 + 9 bytes and "lbOther" 7 + 9, 31 in all. The
    // earlier score was kept and written with the new one.
    EXPECT_EQ(std::filesystem::file_size(CacheFile()), (6 + 9) + (7 + 9));
    // 700 frames are enough for both reports to go out, in queue order.
    Frames(700);
    EXPECT_EQ(AchievementCache_Count(), 0);
    EXPECT_EQ(LocalGameService_Log(), (std::vector<std::string>{"score lbMain 100", "score lbOther 5"}));
    // Emptied: the file goes, so nothing is sent again at the next sign-in.
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

TEST_F(GameService, AFailedReportMovesBehindTheOthersAndIsRetried) {
    Register();
    SignIn();
    // Only the next report fails, with the message "offline".
    LocalGameService_FailReports(1, "offline");
    CallBuiltinNamed("achievement_post_score", {SValue::String("a"), SValue::Real(1)});
    CallBuiltinNamed("achievement_post_score", {SValue::String("b"), SValue::Real(2)});
    Frames(1);  // "a" in flight
    EXPECT_EQ(AchievementCache_GetState(), ACH_IN_FLIGHT);
    Frames(1);  // its failure arrives and it moves behind "b" in the same step
    ASSERT_EQ(AchievementCache_Count(), 2);
    EXPECT_EQ(AchievementCache_Entries()[0].identifier, "b");
    // After a failure the queue waits 600 frames before sending again.
    EXPECT_EQ(AchievementCache_WaitFrames(), 600);
    // 610 frames cover the wait and both sends: b goes first, then a is sent a second time.
    Frames(610);
    EXPECT_EQ(AchievementCache_Count(), 0);
    // The first log line is the failed attempt at a.
    EXPECT_EQ(LocalGameService_Log(), (std::vector<std::string>{"refused score a 1", "score b 2", "score a 1"}));
}

TEST_F(GameService, IncrementsAreRefusedEveryTimeAndCycleToTheBack) {
    Register();
    SignIn();
    LogLines log;
    CallBuiltinNamed("achievement_increment", {SValue::String("inc"), SValue::Real(1)});
    CallBuiltinNamed("achievement_post", {SValue::String("pct"), SValue::Real(50)});
    // Two frames: the increment is refused with the log line and moves behind pct, which is now at
    // the front.
    Frames(2);
    EXPECT_EQ(log.Count("Achievement incrementing not supported by this system"), 1);
    EXPECT_EQ(AchievementCache_Entries()[0].identifier, "pct");
    // Over 700 frames pct is sent, then the increment comes to the front again, is refused a
    // second time and stays. It never leaves the queue.
    Frames(700);
    EXPECT_EQ(AchievementCache_Count(), 1);
    EXPECT_EQ(AchievementCache_Entries()[0].kind, ACHIEVEMENT_INCREMENT);
    EXPECT_EQ(log.Count("Achievement incrementing not supported by this system"), 2);
    // The service only ever sees pct, never the increment.
    EXPECT_EQ(LocalGameService_Log(), std::vector<std::string>{"achievement pct 50"});
}

TEST_F(GameService, TheQueueHoldsAtMost2049Reports) {
    Register();
    // No sign-in is needed for scores, so all 2060 posts (values 0 to 2059) try to enter the
    // queue.
    for (int i = 0; i < 2060; ++i) CallBuiltinNamed("achievement_post_score", {SValue::String("x"), SValue::Real(i)});
    EXPECT_EQ(AchievementCache_Count(), 2049);
    // The last kept value is 2048. The first 2049 posts stay, and the eleven that come after the
    // queue is full are dropped rather than replacing older ones.
    EXPECT_EQ(int32_t(AchievementCache_Entries().back().value), 2048);
}

TEST_F(GameService, TheCacheFileIsTheRecordsBackToBack) {
    Register();
    SignIn();
    LocalGameService_SetDelay(100000);  // the reports stay in flight
    CallBuiltinNamed("achievement_post_score", {SValue::String("a"), SValue::Real(-2)});
    CallBuiltinNamed("achievement_post", {SValue::String("bb"), SValue::Real(50)});
    CallBuiltinNamed("achievement_increment", {SValue::String("ccc"), SValue::Real(1.5)});
    std::vector<uint8_t> expected;
    // Kinds follow the built-ins: 1 for a score, 2 for an achievement post, 3 for an increment.
    // The score is stored as its integer; the other two as the bits of a float.
    Record(expected, 1, "a", 0xFFFFFFFEu);
    Record(expected, 2, "bb", 0x42480000u);   // 50.0f
    Record(expected, 3, "ccc", 0x3FC00000u);  // 1.5f
    // 10 + 11 + 12 bytes: each record is 9 bytes plus its identifier's length.
    EXPECT_EQ(expected.size(), 33u);
    EXPECT_EQ(Bytes(CacheFile()), expected);
    // Two players keep separate files.
    EXPECT_FALSE(std::filesystem::exists(CacheFile("P:2")));
}

TEST_F(GameService, LoadingReadsWholeRecordsAndSavesOnce) {
    // The two good records take 12 and 13 bytes, 25 in all.
    std::vector<uint8_t> good;
    Record(good, 1, "lbA", 10);
    Record(good, 2, "achB", 0x3F800000u);
    struct SCase {
        const char* what;
        std::vector<uint8_t> tail;
        size_t records;
    } cases[] = {
        {"nothing more", {}, 2},
        {"a cut-off value", {1, 0, 0, 0, 'x', 0, 5, 0}, 2},
        {"an unterminated identifier", {1, 0, 0, 0, 'x', 'y', 'z', 'w', 'v'}, 2},
        {"a short kind", {1, 0}, 2},
        {"one more whole record", {3, 0, 0, 0, 0, 1, 0, 0, 0}, 3},  // an empty identifier is a record
    };
    // Each tail is appended to the good records. Only whole records count: "a cut-off value" has
    // its kind, "x", the zero and only two of four value bytes, so it adds nothing. Neither does
    // an identifier with no zero before the end, or a kind shorter than four bytes.
    for (const SCase& c : cases) {
        std::vector<uint8_t> file = good;
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(AchievementCache_Parse(file.data(), file.size()).size(), c.records) << c.what;
    }
    // Through sign-in: the damaged tail is dropped and the file rewritten whole.
    std::vector<uint8_t> file = good;
    // A kind plus one identifier byte with no terminator, which loading drops.
    file.insert(file.end(), {1, 0, 0, 0, 'x'});
    std::ofstream(CacheFile(), std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    Register();
    CallBuiltinNamed("achievement_login");
    // The delay is set after the login call, so the sent reports stay in flight and the queue
    // still holds both when counted.
    LocalGameService_SetDelay(100000);  // the reports stay in flight
    Frames(2);
    TakeSocialMaps();
    ASSERT_EQ(AchievementCache_Count(), 2);
    EXPECT_EQ(AchievementCache_Entries()[1].identifier, "achB");
    // The rewritten file equals the good records alone: the damaged tail is gone.
    EXPECT_EQ(Bytes(CacheFile()), good);
}

TEST_F(GameService, AnExtensionThatTakesScoresAcceptsThem) {
    // Static, so the lambda below can record into it without a capture.
    static std::vector<std::string> s_seen;
    s_seen.clear();
    SNativeClass scores;
    scores.name = "ScoreSink";
    // The selector takes an object and an integer: a[0].text is the board and a[1].i the score.
    scores.methods = {{"PostScore:Score:", "v", {"@", "i"},
                       [](void*, const UNativeValue* a, UNativeValue&) { s_seen.push_back(std::string(a[0].text) + "=" + std::to_string(a[1].i)); }}};
    NativeClass_Register(scores);
    const char* names[] = {"ScoreSink"};
    NativeExtension_SetUp(names, 1);
    LocalGameService_SetAvailable(true);
    Register();
    // Nobody signed in: the extension's acceptance stands only when the service may report too.
    CallBuiltinNamed("achievement_post_score", {SValue::String("lb"), SValue::Real(9)});
    Frames(1);
    // The extension hears the score in the first frame, even though nobody is signed in.
    EXPECT_EQ(s_seen, std::vector<std::string>{"lb=9"});
    // The queued score stays until sign-in; then the queue drains and the service logs it once.
    SignIn();
    Frames(700);
    EXPECT_EQ(AchievementCache_Count(), 0);
    EXPECT_EQ(LocalGameService_Log(), std::vector<std::string>{"score lb 9"});
}

// ---- the local service's own state ----------------------------------------------------------------

namespace {

// The scores of a board as the service answers them: "player value rank" each.
std::vector<std::string> Board(const std::string& board) {
    // Loads the board through the installed service and collects each returned score as "player
    // value rank". Three refresh-and-run rounds let the load finish before the rows are read.
    std::vector<std::string> rows;
    // The completion writes into rows by reference, so it must run before this function returns. A
    // load not finished after the three rounds leaves rows empty.
    GameService_LoadScores(board, 0, 1, 100, [&](const std::vector<SGameScore>& scores, const std::string&) {
        for (const SGameScore& s : scores) rows.push_back(s.playerID + " " + std::to_string(s.value) + " " + std::to_string(s.rank));
    });
    for (int i = 0; i < 3; ++i) {
        LocalGameService_Refresh();
        GameService_RunCompletions();
    }
    return rows;
}

std::vector<std::string> Achievements() {
    // The same pattern for achievements, with each percentage truncated to a whole number.
    std::vector<std::string> rows;
    GameService_LoadAchievements([&](const std::vector<SGameAchievement>& list, const std::string&) {
        for (const SGameAchievement& a : list) rows.push_back(a.identifier + " " + std::to_string(int(a.percentComplete)));
    });
    for (int i = 0; i < 3; ++i) {
        LocalGameService_Refresh();
        GameService_RunCompletions();
    }
    return rows;
}

void Settle() {
    // Three rounds of refresh then completions, enough for the reports and resets used here to
    // finish.
    for (int i = 0; i < 3; ++i) {
        LocalGameService_Refresh();
        GameService_RunCompletions();
    }
}

}  // namespace

TEST_F(GameService, AReportedScoreEntersItsBoardKeepingThePlayersBetterEntryByTheBoardsOrder) {
    struct SCase {
        const char* what;
        std::vector<int64_t> earlier;  // reported while the board still ranked higher first
        bool lowerIsBetter;
        std::vector<int64_t> reports;
        std::vector<std::string> board;  // the others' entries stay, ranks from 1
    } const cases[] = {
        {"higher is better by default", {}, false, {50, 30, 70}, {"L:1 70 1", "P:2 60 2", "P:3 10 3"}},
        {"a worse report keeps the entry", {}, false, {65, 20}, {"L:1 65 1", "P:2 60 2", "P:3 10 3"}},
        {"lower is better", {}, true, {50, 30, 70}, {"P:3 10 1", "L:1 30 2", "P:2 60 3"}},
        {"lower: the best of all", {}, true, {5}, {"L:1 5 1", "P:3 10 2", "P:2 60 3"}},
        {"negative and huge values", {}, false, {-4, INT64_C(9007199254740993)}, {"L:1 9007199254740993 1", "P:2 60 2", "P:3 10 3"}},
        // A time board set up after it kept a slow time: ranked again at once,
        // and the next faster time replaces the slow one.
        {"set lower later: ranked again", {40, 70}, true, {}, {"P:3 10 1", "P:2 60 2", "L:1 70 3"}},
        {"set lower later: a faster time replaces", {70}, true, {45, 50}, {"P:3 10 1", "L:1 45 2", "P:2 60 3"}},
    };
    for (const SCase& c : cases) {
        // Each case starts from a fresh service with L:1 signed in, P:2 at 60 and P:3 at 10.
        LocalGameService_Reset();
        LocalGameService_SetSignedIn(true);
        LocalGameService_SetLeaderboard("lb", {{"P:2", 60, 1}, {"P:3", 10, 2}});
        // Earlier reports go in under the default higher-first order and settle before the order
        // changes. In "ranked again", 40 then 70 leave 70.
        for (int64_t value : c.earlier) GameService_ReportScore("lb", value, [](const std::string&) {});
        Settle();
        // Switching to lower-first ranks the board again at once. In "a faster time replaces", the
        // kept 70 is then beaten by 45, while 50 is worse than 45 and changes nothing.
        if (c.lowerIsBetter) LocalGameService_SetBoardOrder("lb", true);
        for (int64_t value : c.reports) GameService_ReportScore("lb", value, [](const std::string&) {});
        Settle();
        EXPECT_EQ(Board("lb"), c.board) << c.what;
    }
    // A refused report (nobody signed in) enters nothing.
    LocalGameService_Reset();
    // After the reset nobody is signed in, so the report is refused and the board stays empty.
    GameService_ReportScore("lb2", 9, [](const std::string&) {});
    Settle();
    EXPECT_TRUE(Board("lb2").empty());
}

// The desktop's boards screen asks for ranges of a board by its name, and the
// ranks round the player; the replies carry the request's id and the entries
// as JSON text, a posted score among them.
TEST_F(GameService, DesktopBoardDownloadsAreAnsweredFromTheLocalBoards) {
    // Local boards answer the desktop downloads, and InitSteamFunctions registers those built-ins.
    LocalBoards_SetEnabled(true);
    InitSteamFunctions();
    Register();
    SignIn();
    LocalGameService_SetPlayers({{"P:2", "Two", "", ""}});
    LocalGameService_SetLeaderboard("Gems in One Run", {{"P:2", 100, 1}, {"P:3", 50, 2}});
    // 64 falls between 100 and 50, so the player takes rank 2 and P:3 moves to rank 3.
    CallBuiltinNamed("achievement_post_score", {SValue::String("Gems in One Run"), SValue::Real(64)});
    Frames(3);
    TakeSocialMaps();
    // P:3 has no known player, so its name in the reply is its id.
    const std::string two = R"({"name":"Two","score":100,"rank":1})", me = R"({"name":"Player","score":64,"rank":2})",
                      three = R"({"name":"P:3","score":50,"rank":3})";
    struct SCase {
        const char* builtin;
        const char* board;
        int32_t a, b;
        std::string entries;
    } const cases[] = {
        {"steam_download_scores", "Gems in One Run", 1, 8, "[" + two + "," + me + "," + three + "]"},
        {"steam_download_scores", "Gems in One Run", 2, 2, "[" + me + "]"},
        {"steam_download_scores_around_user", "Gems in One Run", -1, 0, "[" + two + "," + me + "]"},
        {"steam_download_scores_around_user", "Gems in One Run", -5, 2, "[" + two + "," + me + "," + three + "]"},
        {"steam_download_scores", "Longest Combo", 1, 8, "[]"},  // nothing posted there yet
    };
    for (const SCase& c : cases) {
        // The two numbers are a rank range, or offsets around the player's rank 2. So -1..0 covers
        // ranks 1..2, and -5..2 covers what exists of ranks -3..4, which is ranks 1..3.
        const double id = CallReal(c.builtin, {SValue::String(c.board), SValue::Real(c.a), SValue::Real(c.b)});
        EXPECT_GE(id, 0) << c.builtin;
        Frames(3);
        // The mutex is released before the ASSERTs, so a failure cannot return with the lock held.
        HttpMutex_Lock();
        HTTP_REQ_CONTEXT* job = g_pHttpHead;
        ASSERT_NE(job, nullptr) << c.builtin << " " << c.a;
        g_pHttpHead = job->pNext;
        HttpMutex_Unlock();
        // job->pNext still holds the old next, so null here proves the reply was the only job.
        ASSERT_EQ(job->pNext, nullptr) << "one reply";
        int32_t map = -1;
        EXPECT_EQ(job->post(job, job->pData, &map), ASYNC_STEAM);
        job->cleanup(job, job->pData);
        delete job;
        // The reply's id matches the one the download built-in returned.
        EXPECT_EQ(Real(map, "id"), id);
        EXPECT_EQ(Text(map, "entries"), "{\"entries\":" + c.entries + "}") << c.builtin << " " << c.a << " " << c.b;
    }
    // The persona name is the signed-in player's name.
    EXPECT_EQ(TextOf(CallBuiltinNamed("steam_get_persona_name")), "Player");
    LocalBoards_SetEnabled(false);
}

TEST_F(GameService, AchievementsKeepTheirHighestPercentageAndAResetEmptiesThem) {
    LocalGameService_SetSignedIn(true);
    // a is reported 40, then 25, then 80; only rises count, so a ends at 80, and b stays at 100.
    for (const auto& [id, percent] : std::vector<std::pair<std::string, double>>{{"a", 40}, {"b", 100}, {"a", 25}, {"a", 80}})
        GameService_ReportAchievement(id, percent, false, [](const std::string&) {});
    Settle();
    EXPECT_EQ(Achievements(), (std::vector<std::string>{"a 80", "b 100"}));
    // The reset empties the whole list.
    GameService_ResetAchievements([](const std::string&) {});
    Settle();
    EXPECT_TRUE(Achievements().empty());
}

TEST_F(GameService, TheStateIsAFileInTheSaveAreaThatSurvivesARestart) {
    const std::string file = (m_folder / "gameservice.dat").string();
    LocalGameService_SetStateFile(file);
    LocalGameService_SetSignedIn(true);
    LocalGameService_SetBoardOrder("times", true);
    // Names with the file's separators inside them come back whole.
    GameService_ReportScore("times", 95, [](const std::string&) {});
    // Tab, newline and backslash inside names must survive the file's format.
    GameService_ReportScore("odd\tboard\nname\\", 3, [](const std::string&) {});
    GameService_ReportAchievement("ach\t1", 60, false, [](const std::string&) {});
    Settle();
    ASSERT_TRUE(std::filesystem::exists(file));

    // A new process: the service starts empty and reads its file.
    LocalGameService_Reset();
    EXPECT_TRUE(Board("times").empty());
    // Setting the file again reads the saved boards, order and achievements back.
    LocalGameService_SetStateFile(file);
    LocalGameService_SetSignedIn(true);
    EXPECT_EQ(Board("times"), std::vector<std::string>{"L:1 95 1"});
    EXPECT_EQ(Board("odd\tboard\nname\\"), std::vector<std::string>{"L:1 3 1"});
    EXPECT_EQ(Achievements(), std::vector<std::string>{"ach\t1 60"});
    // The order survived too: a smaller time is the better one.
    GameService_ReportScore("times", 80, [](const std::string&) {});
    GameService_ReportScore("times", 99, [](const std::string&) {});
    Settle();
    EXPECT_EQ(Board("times"), std::vector<std::string>{"L:1 80 1"});

    // A file that is not the service's is left alone and the state starts empty.
    LocalGameService_Reset();
    // A file in another format: it is neither read nor overwritten.
    std::ofstream(m_folder / "other.dat") << "[stats]\nscore=5\n";
    LocalGameService_SetStateFile((m_folder / "other.dat").string());
    EXPECT_TRUE(Board("stats").empty());
    EXPECT_TRUE(Achievements().empty());
}

// ---- on the headless shell -------------------------------------------------------------------------

namespace {

// Steps taken in the current run; RunPlayerGame resets it.
int g_steps = 0;
// Whether this run posts the score and opens the screen.
bool g_postInThisRun = true;
// Whether step 10 pushes a focus loss and gain.
bool g_loseFocus = false;
// Set once the score has been posted, so the post happens only once per run.
bool g_posted = false;

// The player object's Step: signs in on its first frame, posts a score and
// opens the leaderboards once signed in, and ends the game after 30 frames.
void vnx_Object_objPlayer_Step_0(CInstance*, CInstance*) {
    ++g_steps;
    // Login on the first step. The status is polled on every step, so the post happens on the
    // first step that finds the player signed in.
    if (g_steps == 1) CallBuiltinNamed("achievement_login");
    if (g_postInThisRun && !g_posted && CallReal("achievement_login_status") == 1) {
        CallBuiltinNamed("achievement_post_score", {SValue::String("lbMain"), SValue::Real(1234)});
        CallBuiltinNamed("achievement_show_leaderboards");
        g_posted = true;
    }
    if (g_loseFocus && g_steps == 10) {
        // Lost then gained in the same step, so extensions hear pause then resume.
        SShellInputEvent e;
        e.kind = SShellInputEvent::FocusLost;
        Shell_Headless_Push(e);
        e.kind = SShellInputEvent::FocusGained;
        Shell_Headless_Push(e);
    }
    if (g_steps == 30) {
        SValue code = SValue::Real(0);
        // Ends the game with code 0, which Shell_Run then answers.
        game_end_native(1, &code);
    }
}

// The name pairs the Step routine above with the player object.
const SScriptTableEntry kPlayerScripts[] = {
    {"vnx_Object_objPlayer_Step_0", reinterpret_cast<CodeRoutine>(&vnx_Object_objPlayer_Step_0)}};

// Gives the runner the one-entry script table in place of compiled code.
void FillPlayerGame(SCompiledGameDesc& desc) {
    desc.scriptCount = 1;
    desc.scripts = kPlayerScripts;
}

}  // namespace

// The one-room game whose player object runs the Step above.
static std::string WritePlayerGame(const std::filesystem::path& folder) {

    vntools::ArchiveWriter w;
    vntools::HeaderDef header;
    header.roomOrder = {0};
    w.AddHeader(header);
    vntools::ObjectDef player;
    player.name = "objPlayer";
    player.events = {{3, 0, {0}}};
    w.AddObject(player);
    vntools::RoomDef room;
    room.name = "rmPlay";
    room.speed = 60;
    // One instance of object 0 with id 100001, which the "Instances" layer lists.
    room.instances = {{0, 0, 0, 100001}};
    vntools::RoomLayerDef layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.instances = {100001};
    room.layers = {layer};
    w.AddRoom(room);
    const std::vector<uint8_t> bytes = w.Finish();
    const std::string game = (folder / "game.ios").string();
    // The archive is written to game.ios in the folder, and its path is answered for the command
    // line.
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return game;
}

// Plays the player game from its first step on the headless shell, the folder
// its bundle and save area; answers the shell's exit code.
static int RunPlayerGame(const std::filesystem::path& folder, const std::string& game,
                         std::vector<std::string> lowerIsBetterBoards = {}) {
    // Per-run state is reset here; g_postInThisRun and g_loseFocus are set by each test before the
    // run.
    g_steps = 0;
    g_posted = false;
    // The game path is quoted so a space in the temporary folder keeps it one argument.
    Runner_SetCommandLine(("-game \"" + game + "\"").c_str());
    SShellConfig config;
    // A trailing slash is added, and the save area is the same folder, so the cache file and
    // gameservice.dat land in m_folder.
    config.bundleDirectory = folder.string() + "/";
    config.saveDirectory = config.bundleDirectory;
    config.lowerIsBetterBoards = std::move(lowerIsBetterBoards);
    return Shell_Run(Shell_Headless(), config);
}

TEST_F(GameService, AGameSignsInPostsAScoreThatSurvivesARestartAndOpensTheLeaderboard) {
    const std::string game = WritePlayerGame(m_folder);
    g_postInThisRun = true;
    GameService_Install(nullptr);  // the shell installs its own
    Code_SetCompiledGame(FillPlayerGame);
    const auto run = [&]() { return RunPlayerGame(m_folder, game); };

    // The first run: the service is offline, so the score waits in the cache file.
    LocalGameService_FailReports(1000, "offline");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(g_posted);
    // A copy, since the service's log is cleared by the reset before the second run.
    const std::vector<std::string> firstLog = LocalGameService_Log();
    EXPECT_NE(std::find(firstLog.begin(), firstLog.end(), "screen leaderboards"), firstLog.end());
    std::vector<uint8_t> expected;
    Record(expected, 1, "lbMain", 1234);
    // The cache file holds exactly the one queued record, 15 bytes.
    EXPECT_EQ(Bytes(CacheFile()), expected);

    // A new process: nothing is posted this time; sign-in loads the file and sends the score.
    GameCenter_Reset();
    LocalGameService_Reset();
    g_postInThisRun = false;
    EXPECT_EQ(run(), 0);
    // The compiled game is cleared so no later test runs the player script.
    Code_SetCompiledGame(nullptr);
    const std::vector<std::string>& log = LocalGameService_Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "score lbMain 1234"), log.end());
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    // The service kept the score in its own file in the save area.
    EXPECT_EQ(LocalGameService_StateFile(), (m_folder / "gameservice.dat").string());
    LocalGameService_Reset();
    LocalGameService_SetStateFile((m_folder / "gameservice.dat").string());
    EXPECT_EQ(Board("lbMain"), std::vector<std::string>{"L:1 1234 1"});
}

// The game names its time boards to the shell, which sets them up on its own
// service over what the service's file remembers: a time kept from before
// under the larger-first order gives way to the game's faster post.
TEST_F(GameService, TheShellSetsUpTheBoardsTheGameRanksLowerFirstOverTheServicesFile) {
    const std::string game = WritePlayerGame(m_folder);
    const std::string file = (m_folder / "gameservice.dat").string();
    LocalGameService_SetStateFile(file);
    // The file is set before seeding the board, so L:1's 2000 is stored under the default
    // higher-first order; the reset then empties memory only.
    LocalGameService_SetLeaderboard("lbMain", {{"L:1", 2000, 1}, {"P:2", 1500, 2}});
    LocalGameService_Reset();
    g_postInThisRun = true;
    GameService_Install(nullptr);  // the shell installs its own
    Code_SetCompiledGame(FillPlayerGame);
    // lbMain is named as lower-first, so the board is ranked again and the posted 1234 replaces
    // the kept 2000.
    EXPECT_EQ(RunPlayerGame(m_folder, game, {"lbMain"}), 0);
    Code_SetCompiledGame(nullptr);
    EXPECT_TRUE(g_posted);  // 1234
    // P:2's 1500 now ranks below 1234.
    EXPECT_EQ(Board("lbMain"), (std::vector<std::string>{"L:1 1234 1", "P:2 1500 2"}));
    // The file keeps the order for the next start.
    LocalGameService_Reset();
    LocalGameService_SetStateFile(file);
    LocalGameService_SetSignedIn(true);
    // 1300 is worse than 1234 under lower-first, so the board is unchanged, which shows the order
    // came back from the file.
    GameService_ReportScore("lbMain", 1300, [](const std::string&) {});
    Settle();
    EXPECT_EQ(Board("lbMain"), (std::vector<std::string>{"L:1 1234 1", "P:2 1500 2"}));
}

TEST_F(GameService, ExtensionsNamedByTheConfigurationHearLaunchAndServiceSelectorsInListOrder) {
    static std::vector<std::string> s_heard;
    s_heard.clear();
    SNativeClass probe;
    probe.name = "ProbeExt";
    // Each created object is its own text, so a recorded line tells which class heard the call.
    probe.create = []() -> void* { return const_cast<char*>("probe"); };
    probe.methods = {
        {"onLaunch:", "v", {"@"}, [](void* o, const UNativeValue*, UNativeValue&) { s_heard.push_back(std::string(static_cast<const char*>(o)) + " onLaunch:"); }},
        {"Init", "v", {}, [](void* o, const UNativeValue*, UNativeValue&) { s_heard.push_back(std::string(static_cast<const char*>(o)) + " Init"); }},
        {"Login", "v", {}, [](void* o, const UNativeValue*, UNativeValue&) { s_heard.push_back(std::string(static_cast<const char*>(o)) + " Login"); }},
        {"onPause", "v", {}, [](void* o, const UNativeValue*, UNativeValue&) { s_heard.push_back(std::string(static_cast<const char*>(o)) + " onPause"); }},
        {"onResume", "v", {}, [](void* o, const UNativeValue*, UNativeValue&) { s_heard.push_back(std::string(static_cast<const char*>(o)) + " onResume"); }},
        {"PostScore:Score:", "v", {"@", "i"}, [](void* o, const UNativeValue* a, UNativeValue&) {
             s_heard.push_back(std::string(static_cast<const char*>(o)) + " PostScore " + a[0].text + " " + std::to_string(a[1].i));
         }},
    };
    NativeClass_Register(probe);
    // A subclass answers what its superclass answers.
    SNativeClass second;
    second.name = "ProbeTwo";
    // It has no methods of its own.
    second.superclass = "ProbeExt";
    second.create = []() -> void* { return const_cast<char*>("two"); };
    NativeClass_Register(second);

    const std::string game = WritePlayerGame(m_folder);
    // The count from the configuration, the first class from the options (quoted), the second configured.
    std::ofstream(m_folder / "options.ini") << "[iOS]\nKLNumExtensionClasses=1\nKLExtensionClass0=\"ProbeExt\"\n";
    // The configured count 2 wins over the options file's 1, and adds ProbeTwo as the second
    // class.
    IOS_SetBundleOption("KLNumExtensionClasses", "2");
    IOS_SetBundleOption("KLExtensionClass1", "ProbeTwo");
    GameService_Install(nullptr);
    Code_SetCompiledGame(FillPlayerGame);
    g_postInThisRun = true;
    g_loseFocus = true;
    EXPECT_EQ(RunPlayerGame(m_folder, game), 0);
    Code_SetCompiledGame(nullptr);
    g_loseFocus = false;
    // Each class hears onLaunch: and Init before the next class is set up; every later selector
    // then goes to each class in list order.
    EXPECT_EQ(s_heard, (std::vector<std::string>{"probe onLaunch:", "probe Init", "two onLaunch:", "two Init", "probe Login",
                                                 "two Login", "probe PostScore lbMain 1234", "two PostScore lbMain 1234",
                                                 "probe onPause", "two onPause", "probe onResume", "two onResume"}));
}

TEST_F(GameService, ExtensionsNamedByTheConfigurationAloneAreSetUpWithoutAnOptionsFile) {
    static int s_inits = 0;
    s_inits = 0;
    SNativeClass only;
    only.name = "ConfiguredOnly";
    only.methods = {{"Init", "v", {}, [](void*, const UNativeValue*, UNativeValue&) { ++s_inits; }}};
    NativeClass_Register(only);
    const std::string game = WritePlayerGame(m_folder);
    // No options.ini is written, so the configuration alone names the class.
    IOS_SetBundleOption("KLNumExtensionClasses", "1");
    IOS_SetBundleOption("KLExtensionClass0", "ConfiguredOnly");
    GameService_Install(nullptr);
    Code_SetCompiledGame(FillPlayerGame);
    g_postInThisRun = false;
    EXPECT_EQ(RunPlayerGame(m_folder, game), 0);
    Code_SetCompiledGame(nullptr);
    // Init is heard once, and exactly one extension was set up.
    EXPECT_EQ(s_inits, 1);
    EXPECT_EQ(NativeExtension_Count(), 1);
}

TEST_F(GameService, ServiceAndAdvertisingSelectorsCarryTheirArgumentsToTheExtensions) {
    static std::vector<std::string> s_heard;
    s_heard.clear();
    SNativeClass listener;
    listener.name = "Listener";
    listener.methods = {
        {"Show:OptArg:NumArg:", "v", {"i", "*", "i"}, [](void*, const UNativeValue* a, UNativeValue&) {
             s_heard.push_back("Show " + std::to_string(a[0].i) + " " + a[1].text + " " + std::to_string(a[2].i));
         }},
        {"Event:", "v", {"*"}, [](void*, const UNativeValue* a, UNativeValue&) { s_heard.push_back(std::string("Event ") + a[0].text); }},
        {"event:", "v", {"*"}, [](void*, const UNativeValue* a, UNativeValue&) { s_heard.push_back(std::string("ads ") + a[0].text); }},
        {"LoadLeaderboard:MinIndex:MaxIndex:Filter:", "v", {"*", "i", "i", "i"}, [](void*, const UNativeValue* a, UNativeValue&) {
             s_heard.push_back(std::string("Leaderboard ") + a[0].text + " " + std::to_string(a[1].i) + " " +
                               std::to_string(a[2].i) + " " + std::to_string(a[3].i));
         }},
        {"LoadFriends", "v", {}, [](void*, const UNativeValue*, UNativeValue&) { s_heard.push_back("LoadFriends"); }},
        {"Logout", "v", {}, [](void*, const UNativeValue*, UNativeValue&) { s_heard.push_back("Logout"); }},
    };
    NativeClass_Register(listener);
    const char* names[] = {"Listener"};
    NativeExtension_SetUp(names, 1);
    Register();
    LogLines log;
    CallBuiltinNamed("achievement_show", {SValue::Real(2), SValue::String("text"), SValue::Real(7)});
    EXPECT_EQ(CallReal("achievement_event", {SValue::String("boss")}), 0);
    CallBuiltinNamed("ads_event", {SValue::String("shown")});
    // The filter argument is 3, but the expected list shows the extension receiving 1.
    CallBuiltinNamed("achievement_load_leaderboard", {SValue::String("lb"), SValue::Real(1), SValue::Real(10), SValue::Real(3)});
    CallBuiltinNamed("achievement_load_friends");  // sent even when nobody is signed in
    // Logout is forwarded to the extension as well.
    CallBuiltinNamed("achievement_logout");
    EXPECT_EQ(s_heard, (std::vector<std::string>{"Show 2 text 7", "Event boss", "ads shown", "Leaderboard lb 1 10 1",
                                                 "LoadFriends", "Logout"}));
    // The log names the called function once.
    EXPECT_EQ(log.Count("Calling F_Kalto_AchievementEvent"), 1);
}
