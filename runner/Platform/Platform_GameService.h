// The platform's game service as the runner sees it: the local player, sign-in,
// friends and players, photos, leaderboard ranges, achievements, challenges,
// reports and the service's own screens. The shell installs the service it has
// (its own local service here); without one the service is unavailable.
//
// Completions may arrive on any thread. The calls below hand the service
// completions that only queue the caller's routine; GameService_RunCompletions
// runs the queue on the main thread (the platform step calls it every frame),
// so every routine the runner gives sees the runner's state on its own thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SGamePlayer {
    std::string playerID, alias;
    std::string teamPlayerID, gamePlayerID;  // given on the newer system only
};
struct SGameScore {
    std::string playerID;
    int64_t value = 0;
    int64_t rank = 0;
};
struct SGameAchievement {
    std::string identifier;
    double percentComplete = 0;
};
struct SGameChallenge {
    std::string receivingPlayerID, issuingPlayerID;
    std::string receivingTeamPlayerID, issuingTeamPlayerID, receivingGamePlayerID, issuingGamePlayerID;
    std::string message, completedDate, issuedDate;
    int32_t state = 0;
    int32_t type = 0;  // 0 an achievement challenge, 1 a score challenge
    std::string identifier;  // the achievement, or the score's leaderboard
    int64_t score = 0;
};
// RGBA pixels, 4 bytes each; empty when there is no photo.
struct SGamePhoto {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Every error is a text, "" for success.
using GameDone = std::function<void(const std::string& error)>;
using GameIdsDone = std::function<void(const std::vector<std::string>& ids, const std::string& error)>;
using GamePlayersDone = std::function<void(const std::vector<SGamePlayer>& players, const std::string& error)>;
using GamePhotoDone = std::function<void(const SGamePhoto& photo, const std::string& error)>;
using GameScoresDone = std::function<void(const std::vector<SGameScore>& scores, const std::string& error)>;
using GameAchievementsDone = std::function<void(const std::vector<SGameAchievement>& list, const std::string& error)>;
using GameChallengesDone = std::function<void(const std::vector<SGameChallenge>& list, const std::string& error)>;
// The sign-in state has settled (presentScreen false), or the service asks for
// its sign-in screen to be shown (true). Runs again whenever the state changes.
using GameAuthenticateHandler = std::function<void(bool presentScreen, const std::string& error)>;
// A challenge event: 1007 completed locally, 1008 completed by a remote
// player, 1009 received, 1011 selected by the player.
using GameChallengeHandler = std::function<void(int32_t kind, const SGameChallenge& challenge)>;

// The service's operations. Each Load/Report routine answers once through its
// completion, on whatever thread the service likes.
struct SGameService {
    bool (*Available)();
    // The local player, null when the service has none; read on the main thread.
    const SGamePlayer* (*LocalPlayer)();
    bool (*IsAuthenticated)();
    // The newer system: players carry team and game player ids.
    bool (*HasPlayerTeamIds)();
    void (*SetAuthenticateHandler)(GameAuthenticateHandler handler);
    void (*PresentSignInScreen)();
    void (*LoadFriends)(GameIdsDone done);
    void (*LoadPlayers)(const std::vector<std::string>& ids, GamePlayersDone done);
    void (*LoadPhoto)(const std::string& playerID, GamePhotoDone done);
    // scope 0 everyone, 1 friends; the range starts at location (from 1) and holds length entries.
    void (*LoadScores)(const std::string& leaderboard, int32_t scope, int32_t location, int32_t length,
                       GameScoresDone done);
    void (*LoadAchievements)(GameAchievementsDone done);
    void (*ResetAchievements)(GameDone done);
    void (*LoadChallenges)(GameChallengesDone done);
    void (*ReportScore)(const std::string& leaderboard, int64_t value, GameDone done);
    void (*ReportAchievement)(const std::string& identifier, double percent, bool banner, GameDone done);
    void (*IssueChallenge)(const std::string& playerID, int32_t type, const std::string& identifier, int64_t score,
                           const std::string& message);
    // 0 leaderboards, 1 achievements.
    void (*ShowScreen)(int32_t viewState);
    // The shared challenge event handler, installed once a player is signed in.
    void (*SetChallengeHandler)(GameChallengeHandler handler);
};

// The service from now on (null: none). Main thread, before the runner starts.
void GameService_Install(const SGameService* service);
const SGameService* GameService_Get();

// Queues a routine for the main thread; safe on any thread.
void GameService_Dispatch(std::function<void()> routine);
// Runs the queued routines (main thread), those queued meanwhile included.
void GameService_RunCompletions();
// Forgets queued routines (a test, or the process end).
void GameService_DropCompletions();

// The operations with their completions marshalled to the main thread; each
// does nothing (and never completes) without a service.
void GameService_SetAuthenticateHandler(GameAuthenticateHandler handler);
void GameService_SetChallengeHandler(GameChallengeHandler handler);
void GameService_LoadFriends(GameIdsDone done);
void GameService_LoadPlayers(const std::vector<std::string>& ids, GamePlayersDone done);
void GameService_LoadPhoto(const std::string& playerID, GamePhotoDone done);
void GameService_LoadScores(const std::string& leaderboard, int32_t scope, int32_t location, int32_t length,
                            GameScoresDone done);
void GameService_LoadAchievements(GameAchievementsDone done);
void GameService_ResetAchievements(GameDone done);
void GameService_LoadChallenges(GameChallengesDone done);
void GameService_ReportScore(const std::string& leaderboard, int64_t value, GameDone done);
void GameService_ReportAchievement(const std::string& identifier, double percent, bool banner, GameDone done);
