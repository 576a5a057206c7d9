#include "Shell_GameService.h"

#include <cstdio>
#include <map>
#include <utility>

#include "Platform/DebugConsole.h"
#include "Platform/Platform_GameCenter.h"

namespace {

struct SPending {
    int64_t due;
    std::function<void()> settle;
};

struct SLocalService {
    bool available = true;
    SGamePlayer player{"L:1", "Player", "", ""};
    bool newerSystem = false;
    bool showsScreen = false;
    bool accepts = true;
    bool authenticated = false;
    int delay = 1;
    int failures = 0;
    std::string failureText;
    std::vector<SGamePlayer> players, friends;
    std::map<std::string, std::vector<SGameScore>> leaderboards;
    std::vector<SGameAchievement> achievements;
    std::vector<SGameChallenge> challenges;
    std::map<std::string, SGamePhoto> photos;
    GameAuthenticateHandler handler;
    GameChallengeHandler challengeHandler;
    int64_t refresh = 0;
    std::vector<SPending> pending;
    std::vector<std::string> log;
};
SLocalService s_local;

void Later(std::function<void()> settle) { s_local.pending.push_back({s_local.refresh + s_local.delay, std::move(settle)}); }

void Log(const std::string& line) {
    s_local.log.push_back(line);
    g_pDebugConsole->Output("game service: %s\n", line.c_str());
}

// A player as the current system gives it: team and game ids only on the newer one.
SGamePlayer AsGiven(SGamePlayer player) {
    if (!s_local.newerSystem) player.teamPlayerID.clear(), player.gamePlayerID.clear();
    return player;
}

const SGamePlayer* FindPlayer(const std::string& id) {
    if (!s_local.player.playerID.empty() && s_local.player.playerID == id) return &s_local.player;
    for (const auto* list : {&s_local.friends, &s_local.players})
        for (const SGamePlayer& p : *list)
            if (p.playerID == id) return &p;
    return nullptr;
}

// Sign-in settles: the player is signed in when one exists and accepts.
void Settle() {
    s_local.authenticated = s_local.accepts && !s_local.player.playerID.empty();
    if (s_local.handler) s_local.handler(false, s_local.authenticated ? "" : "The requested operation has been cancelled.");
}

// A report succeeds unless a failure is injected or nobody is signed in.
std::string ReportError() {
    if (s_local.failures > 0) {
        --s_local.failures;
        return s_local.failureText.empty() ? "The request failed." : s_local.failureText;
    }
    if (!s_local.authenticated) return "The requested operation could not be completed because local player has not been authenticated.";
    return "";
}

bool Available() { return s_local.available; }
const SGamePlayer* LocalPlayer() {
    static SGamePlayer given;
    if (s_local.player.playerID.empty()) return nullptr;
    given = AsGiven(s_local.player);
    return &given;
}
bool IsAuthenticated() { return s_local.authenticated; }
bool HasPlayerTeamIds() { return s_local.newerSystem; }

void SetAuthenticateHandler(GameAuthenticateHandler handler) {
    s_local.handler = std::move(handler);
    Later([]() {
        if (s_local.showsScreen && s_local.handler) s_local.handler(true, "");
        else Settle();
    });
}

void PresentSignInScreen() {
    Log("screen sign-in");
    Later(Settle);
}

void LoadFriends(GameIdsDone done) {
    Later([done]() {
        if (!s_local.authenticated) return done({}, "The local player has not been authenticated.");
        std::vector<std::string> ids;
        for (const SGamePlayer& p : s_local.friends) ids.push_back(p.playerID);
        done(ids, "");
    });
}

void LoadPlayers(const std::vector<std::string>& ids, GamePlayersDone done) {
    Later([ids, done]() {
        std::vector<SGamePlayer> found;
        for (const std::string& id : ids)
            if (const SGamePlayer* p = FindPlayer(id)) found.push_back(AsGiven(*p));
        if (found.empty() && !ids.empty()) return done({}, "The requested players were not found.");
        done(found, "");
    });
}

void LoadPhoto(const std::string& playerID, GamePhotoDone done) {
    Later([playerID, done]() {
        const auto it = s_local.photos.find(playerID);
        if (it == s_local.photos.end()) return done(SGamePhoto{}, "The player has no photo.");
        done(it->second, "");
    });
}

void LoadScores(const std::string& leaderboard, int32_t scope, int32_t location, int32_t length, GameScoresDone done) {
    Later([=]() {
        const auto it = s_local.leaderboards.find(leaderboard);
        if (it == s_local.leaderboards.end()) return done({}, "The requested leaderboard does not exist.");
        std::vector<SGameScore> range;
        for (const SGameScore& score : it->second) {
            if (scope == 1) {
                bool isFriend = score.playerID == s_local.player.playerID;
                for (const SGamePlayer& f : s_local.friends) isFriend = isFriend || f.playerID == score.playerID;
                if (!isFriend) continue;
            }
            if (score.rank >= location && score.rank < int64_t(location) + length) range.push_back(score);
        }
        done(range, "");
    });
}

void LoadAchievements(GameAchievementsDone done) {
    Later([done]() { done(s_local.achievements, ""); });
}

void ResetAchievements(GameDone done) {
    Later([done]() {
        s_local.achievements.clear();
        Log("reset");
        done("");
    });
}

void LoadChallenges(GameChallengesDone done) {
    Later([done]() { done(s_local.challenges, ""); });
}

void ReportScore(const std::string& leaderboard, int64_t value, GameDone done) {
    Later([leaderboard, value, done]() {
        const std::string error = ReportError();
        Log((error.empty() ? "score " : "refused score ") + leaderboard + " " + std::to_string(value));
        done(error);
    });
}

void ReportAchievement(const std::string& identifier, double percent, bool, GameDone done) {
    Later([identifier, percent, done]() {
        const std::string error = ReportError();
        char line[64];
        snprintf(line, sizeof line, " %g", percent);
        Log((error.empty() ? "achievement " : "refused achievement ") + identifier + line);
        done(error);
    });
}

void IssueChallenge(const std::string& playerID, int32_t, const std::string& identifier, int64_t, const std::string&) {
    Log("challenge " + playerID + " " + identifier);
}

void ShowScreen(int32_t viewState) { Log(viewState == 1 ? "screen achievements" : "screen leaderboards"); }

void SetChallengeHandler(GameChallengeHandler handler) { s_local.challengeHandler = std::move(handler); }

const SGameService kService = {
    Available,   LocalPlayer,      IsAuthenticated,   HasPlayerTeamIds, SetAuthenticateHandler, PresentSignInScreen,
    LoadFriends, LoadPlayers,      LoadPhoto,         LoadScores,       LoadAchievements,       ResetAchievements,
    LoadChallenges, ReportScore,   ReportAchievement, IssueChallenge,   ShowScreen,             SetChallengeHandler,
};

}  // namespace

const SGameService& LocalGameService() { return kService; }

void LocalGameService_Reset() { s_local = SLocalService{}; }
void LocalGameService_SetAvailable(bool available) { s_local.available = available; }
void LocalGameService_SetPlayer(const SGamePlayer& player) {
    s_local.player = player;
    s_local.authenticated = s_local.authenticated && !player.playerID.empty();
}
void LocalGameService_SetNewerSystem(bool newer) { s_local.newerSystem = newer; }
void LocalGameService_SetSignIn(bool showsScreen, bool accepts) {
    s_local.showsScreen = showsScreen;
    s_local.accepts = accepts;
}
void LocalGameService_SetSignedIn(bool signedIn) {
    s_local.accepts = signedIn;
    if (s_local.handler) Later(Settle);
    else s_local.authenticated = signedIn && !s_local.player.playerID.empty();
}
void LocalGameService_SetDelay(int refreshes) { s_local.delay = refreshes < 1 ? 1 : refreshes; }
void LocalGameService_FailReports(int count, const std::string& error) {
    s_local.failures = count;
    s_local.failureText = error;
}
void LocalGameService_SetPlayers(const std::vector<SGamePlayer>& players) { s_local.players = players; }
void LocalGameService_SetFriends(const std::vector<SGamePlayer>& friends) { s_local.friends = friends; }
void LocalGameService_SetLeaderboard(const std::string& identifier, const std::vector<SGameScore>& scores) {
    s_local.leaderboards[identifier] = scores;
}
void LocalGameService_SetAchievements(const std::vector<SGameAchievement>& achievements) {
    s_local.achievements = achievements;
}
void LocalGameService_SetChallenges(const std::vector<SGameChallenge>& challenges) { s_local.challenges = challenges; }
void LocalGameService_SetPhoto(const std::string& playerID, const SGamePhoto& photo) { s_local.photos[playerID] = photo; }

void LocalGameService_ChallengeEvent(int32_t kind, const SGameChallenge& challenge) {
    Later([kind, challenge]() {
        // The banner questions: received locally, completed locally, completed remotely.
        const int32_t banner = kind == 1009 ? 0 : kind == 1007 ? 1 : kind == 1008 ? 2 : -1;
        if (banner >= 0 && GameCenter_ChallengeBanner(banner)) Log("banner " + std::to_string(kind));
        if (s_local.challengeHandler) s_local.challengeHandler(kind, challenge);
    });
}

void LocalGameService_Refresh() {
    ++s_local.refresh;
    // Settling may queue more; those wait for their own refresh.
    std::vector<SPending> due;
    for (size_t i = 0; i < s_local.pending.size();) {
        if (s_local.pending[i].due <= s_local.refresh) {
            due.push_back(std::move(s_local.pending[i]));
            s_local.pending.erase(s_local.pending.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (SPending& p : due) p.settle();
}

const std::vector<std::string>& LocalGameService_Log() { return s_local.log; }
