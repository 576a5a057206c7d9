// The game-service built-ins of the platform group: sign-in, the service's
// screens, loads of friends, leaderboards, progress, challenges and photos,
// challenges, banners, and the posts that feed the achievement report queue.
#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Extension/Extension_Native.h"
#include "Function/Kalto_Functions.h"
#include "Platform/DebugConsole.h"
#include "Platform/Platform_AchievementCache.h"
#include "Platform/Platform_GameCenter.h"

namespace {

// Hands the sign-in to the delegate and leaves result untouched; the same routine serves
// achievement_login and Kalto_LoginAchievements.
KALTO_ROUTINE(F_AchievementLogin) {
    (void)result, (void)argc, (void)args;
    IOS_AchievementLogin();
}
KALTO_ROUTINE(F_AchievementLogout) {
    (void)result, (void)argc, (void)args;
    IOS_AchievementLogout();
}
// Answers 1 or 0 from the achievement cache's availability, which is the same check the post
// built-ins make before they queue anything.
KALTO_ROUTINE(F_AchievementAvailable) {
    (void)argc, (void)args;
    result.SetReal(AchievementCache_IsAvailable() ? 1 : 0);
}
// Answers 1 only while the local player is authenticated; Kalto_OF_IsOnline maps to this routine
// too.
KALTO_ROUTINE(F_AchievementLoginStatus) {
    (void)argc, (void)args;
    result.SetReal(IOS_LocalPlayerAuthenticated() ? 1 : 0);
}
KALTO_ROUTINE(F_ShowAchievements) {
    (void)result, (void)argc, (void)args;
    IOS_ShowAchievements();
}
KALTO_ROUTINE(F_ShowLeaderboards) {
    (void)result, (void)argc, (void)args;
    IOS_ShowLeaderboards();
}
// Each missing argument falls back to a default (0, empty text, 0), so the native selector always
// receives three values even though the row registers two arguments.
KALTO_ROUTINE(F_AchievementShow) {
    (void)result;
    UNativeValue values[3] = {};
    values[0].i = argc > 0 ? KLGI32(args, 0) : 0;
    values[1].text = argc > 1 ? KLGS(args, 1) : "";
    values[2].i = argc > 2 ? KLGI32(args, 2) : 0;
    NativeExtension_Send("Show:OptArg:NumArg:", values);
}
// Answers 0 before the send and reads the first argument without checking argc; the row registers
// one argument.
KALTO_ROUTINE(F_AchievementEvent) {
    (void)argc;
    result.SetReal(0);
    g_pDebugConsole->Output("Calling F_Kalto_AchievementEvent\n");
    UNativeValue text[1] = {};
    text[0].text = KLGS(args, 0);
    NativeExtension_Send("Event:", text);
}
// Always answers 0; the argument is not read.
KALTO_ROUTINE(F_AchievementGetInfo) {
    (void)argc, (void)args;
    result.SetReal(0);
}
KALTO_ROUTINE(F_LoadFriends) {
    (void)result, (void)argc, (void)args;
    IOS_LoadFriends();
}
// Passes the name and three integers to the delegate as given and answers 0 whatever the load
// does.
KALTO_ROUTINE(F_LoadLeaderboard) {
    (void)argc;
    result.SetReal(0);
    IOS_LoadLeaderboard(KLGS(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3));
}
KALTO_ROUTINE(F_LoadProgress) {
    (void)argc, (void)args;
    result.SetReal(0);
    IOS_LoadAchievementProgress();
}
// Result is not set; only the first argument is read.
KALTO_ROUTINE(F_GetPic) {
    (void)result, (void)argc;
    IOS_LoadPic(KLGS(args, 0));
}
KALTO_ROUTINE(F_GetChallenges) {
    (void)result, (void)argc, (void)args;
    IOS_LoadChallenges();
}
// Passes two strings, two integers and a final string to the delegate, in argument order, and
// answers 0.
KALTO_ROUTINE(F_SendChallenge) {
    (void)argc;
    result.SetReal(0);
    IOS_SendChallenge(KLGS(args, 0), KLGS(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGS(args, 4));
}
// A flag is on only for a value above 0, so (1, 0, -1) becomes (true, false, false).
KALTO_ROUTINE(F_ShowChallengeNotifications) {
    (void)result, (void)argc;
    GameCenter_SetChallengeBanners(KLGI32(args, 0) > 0, KLGI32(args, 1) > 0, KLGI32(args, 2) > 0);
}
KALTO_ROUTINE(F_AchievementReset) {
    (void)result, (void)argc, (void)args;
    IOS_ResetAchievements();
}

// The post built-ins' shared checks: (identifier string, number real).
bool PostArgumentsFit(int argc, const SValue* args) {
    // A wrong count or type is reported and answered false, so the post leaves result at 0 and
    // queues nothing.
    if (argc != 2) {
        Code_Error_Report("Illegal argument count", false);
        return false;
    }
    // Scripts must pass a real number, not numeric text: ("hi", "5") is rejected here.
    if (args[0].Kind() != VALUE_STRING || args[1].Kind() != VALUE_REAL) {
        Code_Error_Report("Illegal argument type", false);
        return false;
    }
    return true;
}

// Carries a float's bit pattern in the cache's 32-bit value, with memcpy copying the bytes rather
// than casting pointers; 100.0f becomes 0x42C80000.
uint32_t FloatBits(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Scores do not need a signed-in player: the queue keeps them until one is.
KALTO_ROUTINE(F_PostScore) {
    // Setting 0 first means every early return answers 0.
    result.SetReal(0);
    if (!PostArgumentsFit(argc, args) || !AchievementCache_IsAvailable()) return;
    // Scores are stored as integers, not float bits: 12.7 truncates to 12, and a negative score
    // wraps, so -1 becomes 0xFFFFFFFF.
    AchievementCache_Add(ACHIEVEMENT_SCORE, KLGS(args, 0), uint32_t(KLGI32(args, 1)));
}

// One body serves both percent posts and increments; Kind picks the cache entry type, and unlike
// scores the post needs bit 0 of the sign-in bits set.
template <int32_t Kind>
KALTO_ROUTINE(F_PostAchievement) {
    result.SetReal(0);
    if (!PostArgumentsFit(argc, args) || !AchievementCache_IsAvailable() || !(GameCenter_SignInBits() & 1)) return;
    AchievementCache_Add(Kind, KLGS(args, 0), FloatBits(KLGF(args, 1)));
}

}  // namespace

// Several names share one routine; for example, achievement_post and Kalto_PostAchievement both
// queue percentages.
void RegisterGameServiceFunctions() {
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int argumentCount;
    };
    static const SEntry kEntries[] = {
        {"achievement_login", F_AchievementLogin, 0},
        {"Kalto_LoginAchievements", F_AchievementLogin, 0},
        {"achievement_logout", F_AchievementLogout, 0},
        {"Kalto_LogoutAchievements", F_AchievementLogout, 0},
        {"achievement_post", F_PostAchievement<ACHIEVEMENT_PERCENT>, 2},
        {"Kalto_PostAchievement", F_PostAchievement<ACHIEVEMENT_PERCENT>, 2},
        {"achievement_post_score", F_PostScore, 2},
        {"Kalto_PostScore", F_PostScore, 2},
        {"achievement_increment", F_PostAchievement<ACHIEVEMENT_INCREMENT>, 2},
        {"achievement_available", F_AchievementAvailable, 0},
        {"Kalto_AchievementsAvailable", F_AchievementAvailable, 0},
        {"achievement_event", F_AchievementEvent, 1},
        {"achievement_reset", F_AchievementReset, 0},
        {"achievement_show_achievements", F_ShowAchievements, 0},
        {"achievement_show_leaderboards", F_ShowLeaderboards, 0},
        {"achievement_load_friends", F_LoadFriends, 0},
        {"achievement_load_progress", F_LoadProgress, 0},
        {"achievement_get_challenges", F_GetChallenges, 0},
        {"achievement_show", F_AchievementShow, 2},
        {"achievement_load_leaderboard", F_LoadLeaderboard, 4},
        {"achievement_get_pic", F_GetPic, 1},
        {"achievement_get_info", F_AchievementGetInfo, 1},
        {"achievement_send_challenge", F_SendChallenge, 5},
        {"achievement_show_challenge_notifications", F_ShowChallengeNotifications, 3},
        {"achievement_login_status", F_AchievementLoginStatus, 0},
        {"Kalto_OF_IsOnline", F_AchievementLoginStatus, 0},
    };
    // Each row hands its name, routine and argument count to the registry in table order.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.argumentCount);
}
