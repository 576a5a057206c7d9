/*
 * Stands in, inside the process, for the platform's game service (sign-in, players, leaderboards,
 * achievements, challenges) behind the SGameService function table. Tests shape its behaviour with
 * the LocalGameService_* setters. Every request is queued by Later and settled by
 * LocalGameService_Refresh at least one refresh later, so callbacks never run inside the call that
 * asked for them. Scores, board orders and achievements can be kept in a tab-separated state file
 * that is rewritten whole after each change. A log records the reports, screens and banners it
 * saw. All state lives in the one global s_local.
 */
#include "Shell_GameService.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "Base/LoadSave_File.h"
#include "Platform/DebugConsole.h"
#include "Platform/Platform_GameCenter.h"

namespace {

// A queued settlement: `due` is the refresh count on which LocalGameService_Refresh runs `settle`.
struct SPending {
    int64_t due;
    std::function<void()> settle;
};

// `showsScreen` makes the first sign-in ask for the screen, and `accepts` decides whether sign-in
// succeeds. `failures` counts down injected report errors, and `refresh` counts
// LocalGameService_Refresh calls.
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
    std::map<std::string, bool> lowerIsBetter;  // a board's order; higher is better unless set
    std::vector<SGameAchievement> achievements;
    std::vector<SGameChallenge> challenges;
    std::map<std::string, SGamePhoto> photos;
    GameAuthenticateHandler handler;
    GameChallengeHandler challengeHandler;
    int64_t refresh = 0;
    std::vector<SPending> pending;
    std::vector<std::string> log;
    std::string stateFile;  // "" keeps the state in memory only
};
SLocalService s_local;

// ---- the state file ---------------------------------------------------------------------------
// One record a line, fields apart by tabs: "order <board> higher|lower",
// "score <board> <player> <value>", "achievement <id> <percent>". Tabs, line
// ends and backslashes inside a field are written as \t, \n and \\.

constexpr const char* kStateHeader = "local game service 1";

// Example: a board named "a<tab>b" is written as a, backslash, t, b; carriage returns are escaped
// as \r as well.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// The result always holds at least one field, so callers may read f[0] on any line. A backslash
// before any other character yields that character, and a lone backslash at the end is kept as it
// is.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            fields.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// True when a ranks above b. Equal values give false, which is what lets the stable sort keep ties
// in their order of entry.
bool Better(const std::string& board, int64_t a, int64_t b) {
    const auto it = s_local.lowerIsBetter.find(board);
    return it != s_local.lowerIsBetter.end() && it->second ? a < b : a > b;
}

// Best first by the board's order (equal values keep their order of entry), ranks from 1.
void Rank(const std::string& board) {
    // Example, higher-better board with values 5, 9, 7 in entry order: 9 gets rank 1, 7 rank 2 and
    // 5 rank 3.
    std::vector<SGameScore>& scores = s_local.leaderboards[board];
    std::stable_sort(scores.begin(), scores.end(), [&](const SGameScore& a, const SGameScore& b) { return Better(board, a.value, b.value); });
    for (size_t i = 0; i < scores.size(); ++i) scores[i].rank = int64_t(i) + 1;
}

// Ranks are not written; LoadState recomputes them. Achievement percentages use %.17g so that a
// double reads back exactly.
void SaveState() {
    if (s_local.stateFile.empty()) return;
    std::ostringstream text;
    text << kStateHeader << '\n';
    for (const auto& [board, lower] : s_local.lowerIsBetter)
        text << "order\t" << Escape(board) << '\t' << (lower ? "lower" : "higher") << '\n';
    for (const auto& [board, scores] : s_local.leaderboards)
        for (const SGameScore& score : scores)
            text << "score\t" << Escape(board) << '\t' << Escape(score.playerID) << '\t' << score.value << '\n';
    for (const SGameAchievement& a : s_local.achievements) {
        char percent[64];
        snprintf(percent, sizeof percent, "%.17g", a.percentComplete);
        text << "achievement\t" << Escape(a.identifier) << '\t' << percent << '\n';
    }
    // Replaced whole or not at all: a full disk or a crash mid-write leaves the
    // last whole state.
    const std::string bytes = text.str();
    // On failure only the console is told; the in-memory state stays as it is.
    if (!LoadSave_WriteFile(s_local.stateFile.c_str(), bytes.data(), bytes.size()))
        g_pDebugConsole->Output("game service: could not write %s: %s\n", s_local.stateFile.c_str(), strerror(errno));
}

// Accepts only a whole decimal number: an empty string, trailing text or an out-of-range value
// (errno set) gives false.
bool ParseInt64(const std::string& text, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll(text.c_str(), &end, 10);
    if (*end || errno) return false;
    *out = v;
    return true;
}

// Callers clear the maps first. A missing file leaves the state empty, a wrong header is reported
// and ignored, and a malformed or unknown line is skipped without notice.
void LoadState() {
    std::ifstream in(s_local.stateFile, std::ios::binary);
    if (!in) return;  // nothing kept yet
    std::string line;
    if (!std::getline(in, line) || line != kStateHeader) {
        g_pDebugConsole->Output("game service: %s is not a state file; starting empty\n", s_local.stateFile.c_str());
        return;
    }
    std::set<std::string> boards;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        int64_t value = 0;
        if (f[0] == "order" && f.size() == 3) {
            s_local.lowerIsBetter[f[1]] = f[2] == "lower";
        } else if (f[0] == "score" && f.size() == 4 && ParseInt64(f[3], &value)) {
            s_local.leaderboards[f[1]].push_back({f[2], value, 0});
            boards.insert(f[1]);
        } else if (f[0] == "achievement" && f.size() == 3) {
            char* end = nullptr;
            const double percent = strtod(f[2].c_str(), &end);
            if (*end == 0 && std::isfinite(percent)) s_local.achievements.push_back({f[1], percent});
        }
    }
    // Ranking after the loop means an order line applies wherever it stands in the file; boards
    // that gained no score are not ranked.
    for (const std::string& board : boards) Rank(board);
}

// A reported score enters its board: the player's better entry stays.
void EnterScore(const std::string& board, int64_t value) {
    std::vector<SGameScore>& scores = s_local.leaderboards[board];
    const std::string& player = s_local.player.playerID;
    auto it = std::find_if(scores.begin(), scores.end(), [&](const SGameScore& s) { return s.playerID == player; });
    if (it == scores.end()) scores.push_back({player, value, 0});
    else if (Better(board, value, it->value)) it->value = value;
    Rank(board);
    SaveState();
}

// A reported achievement is kept at its highest percentage.
void EnterAchievement(const std::string& identifier, double percent) {
    // Non-finite percentages are dropped; otherwise the stored value only rises, so 50 followed by
    // 30 stays 50.
    if (!std::isfinite(percent)) return;
    auto it = std::find_if(s_local.achievements.begin(), s_local.achievements.end(),
                           [&](const SGameAchievement& a) { return a.identifier == identifier; });
    if (it == s_local.achievements.end()) s_local.achievements.push_back({identifier, percent});
    else if (percent > it->percentComplete) it->percentComplete = percent;
    SaveState();
}

// With a delay of 1, a request made before refresh 5 settles during refresh 5, never inside the
// call.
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

// Searches the local player first, then friends, then other players. An empty local id never
// matches.
const SGamePlayer* FindPlayer(const std::string& id) {
    if (!s_local.player.playerID.empty() && s_local.player.playerID == id) return &s_local.player;
    for (const auto* list : {&s_local.friends, &s_local.players})
        for (const SGamePlayer& p : *list)
            if (p.playerID == id) return &p;
    return nullptr;
}

// Sign-in settles: the player is signed in when one exists and accepts.
void Settle() {
    // The handler's first argument is false here, meaning there is no screen to show; the error
    // text is empty only on success.
    s_local.authenticated = s_local.accepts && !s_local.player.playerID.empty();
    if (s_local.handler) s_local.handler(false, s_local.authenticated ? "" : "The requested operation has been cancelled.");
}

// A report succeeds unless a failure is injected or nobody is signed in.
std::string ReportError() {
    // Injected failures take precedence over sign-in. Example: after FailReports(2, "") the first
    // two reports get "The request failed.", and the third succeeds if the player is signed in.
    if (s_local.failures > 0) {
        --s_local.failures;
        return s_local.failureText.empty() ? "The request failed." : s_local.failureText;
    }
    if (!s_local.authenticated) return "The requested operation could not be completed because local player has not been authenticated.";
    return "";
}

bool Available() { return s_local.available; }
// Answers a pointer to one static copy, which the next call overwrites; null when no player is
// set.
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
    // When the screen is wanted, the handler is told to show it, and sign-in then settles only
    // through PresentSignInScreen.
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
        // Sign-in is checked when the request settles, not when it was made.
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
        // Unknown ids are dropped. An error comes only when a non-empty list matched nobody; an
        // empty list succeeds with nothing.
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
    // Ranks come from the whole board, so the friends scope (1) keeps global ranks. Example:
    // location 1 and length 10 take ranks 1 to 10. A board that was never entered or set gives an
    // error.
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
    // Needs no sign-in; the cleared achievements are saved at once.
    Later([done]() {
        s_local.achievements.clear();
        SaveState();
        Log("reset");
        done("");
    });
}

void LoadChallenges(GameChallengesDone done) {
    Later([done]() { done(s_local.challenges, ""); });
}

void ReportScore(const std::string& leaderboard, int64_t value, GameDone done) {
    // The error is decided at settle time, so a sign-in or failure injection made after the call
    // still applies.
    Later([leaderboard, value, done]() {
        const std::string error = ReportError();
        Log((error.empty() ? "score " : "refused score ") + leaderboard + " " + std::to_string(value));
        if (error.empty()) EnterScore(leaderboard, value);
        done(error);
    });
}

void ReportAchievement(const std::string& identifier, double percent, bool, GameDone done) {
    Later([identifier, percent, done]() {
        const std::string error = ReportError();
        char line[64];
        snprintf(line, sizeof line, " %g", percent);
        Log((error.empty() ? "achievement " : "refused achievement ") + identifier + line);
        if (error.empty()) EnterAchievement(identifier, percent);
        done(error);
    });
}

// Only logged: nothing is queued and no callback runs.
void IssueChallenge(const std::string& playerID, int32_t, const std::string& identifier, int64_t, const std::string&) {
    Log("challenge " + playerID + " " + identifier);
}

// View state 1 means achievements; any other value counts as leaderboards.
void ShowScreen(int32_t viewState) { Log(viewState == 1 ? "screen achievements" : "screen leaderboards"); }

void SetChallengeHandler(GameChallengeHandler handler) { s_local.challengeHandler = std::move(handler); }

// Filled by position, so the order must follow the members of SGameService.
const SGameService kService = {
    Available,   LocalPlayer,      IsAuthenticated,   HasPlayerTeamIds, SetAuthenticateHandler, PresentSignInScreen,
    LoadFriends, LoadPlayers,      LoadPhoto,         LoadScores,       LoadAchievements,       ResetAchievements,
    LoadChallenges, ReportScore,   ReportAchievement, IssueChallenge,   ShowScreen,             SetChallengeHandler,
};

}  // namespace

const SGameService& LocalGameService() { return kService; }

// Drops everything, including pending requests (their callbacks never run), the handlers, the log
// and the state file path; nothing is saved.
void LocalGameService_Reset() { s_local = SLocalService{}; }
void LocalGameService_SetAvailable(bool available) { s_local.available = available; }
void LocalGameService_SetPlayer(const SGamePlayer& player) {
    s_local.player = player;
    // Sign-in survives only when the player was already signed in and the new id is not empty; the
    // handler is not told.
    s_local.authenticated = s_local.authenticated && !player.playerID.empty();
}
void LocalGameService_SetNewerSystem(bool newer) { s_local.newerSystem = newer; }
void LocalGameService_SetSignIn(bool showsScreen, bool accepts) {
    s_local.showsScreen = showsScreen;
    s_local.accepts = accepts;
}
void LocalGameService_SetSignedIn(bool signedIn) {
    s_local.accepts = signedIn;
    // With a handler, the change goes through Settle after the delay so the handler hears of it;
    // without one, it applies at once.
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
    // The scores' ranks are kept as given until the next score enters or the board's order is set.
    s_local.leaderboards[identifier] = scores;
    SaveState();
}
void LocalGameService_SetBoardOrder(const std::string& identifier, bool lowerIsBetter) {
    s_local.lowerIsBetter[identifier] = lowerIsBetter;
    // Re-ranks an existing board at once under its new order.
    if (s_local.leaderboards.count(identifier)) Rank(identifier);
    SaveState();
}
void LocalGameService_SetAchievements(const std::vector<SGameAchievement>& achievements) {
    s_local.achievements = achievements;
    SaveState();
}
void LocalGameService_SetStateFile(const std::string& path) {
    // Setting the same path again does not reload. Otherwise scores, orders and achievements are
    // dropped and read from the new file; players and photos are untouched.
    if (path == s_local.stateFile) return;
    s_local.stateFile = path;
    s_local.leaderboards.clear();
    s_local.lowerIsBetter.clear();
    s_local.achievements.clear();
    if (!path.empty()) LoadState();
}
const std::string& LocalGameService_StateFile() { return s_local.stateFile; }
void LocalGameService_SetChallenges(const std::vector<SGameChallenge>& challenges) { s_local.challenges = challenges; }
void LocalGameService_SetPhoto(const std::string& playerID, const SGamePhoto& photo) { s_local.photos[playerID] = photo; }

void LocalGameService_ChallengeEvent(int32_t kind, const SGameChallenge& challenge) {
    Later([kind, challenge]() {
        // The banner questions: received locally, completed locally, completed remotely.
        const int32_t banner = kind == 1009 ? 0 : kind == 1007 ? 1 : kind == 1008 ? 2 : -1;
        // The banner is logged only when the banner call reports it was shown. The challenge
        // handler runs either way, including for kinds with no banner.
        if (banner >= 0 && GameCenter_ChallengeBanner(banner)) Log("banner " + std::to_string(kind));
        if (s_local.challengeHandler) s_local.challengeHandler(kind, challenge);
    });
}

void LocalGameService_Refresh() {
    ++s_local.refresh;
    // Settling may queue more; those wait for their own refresh.
    std::vector<SPending> due;
    // Due entries are taken out before any of them runs, so requests queued while settling wait at
    // least for the next refresh.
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
