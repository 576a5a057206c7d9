/*
 * Holds the installed game service and wraps its operations so that every completion only queues a
 * routine, which the main thread runs later. GameService_Dispatch appends to a mutex-guarded
 * queue, and GameService_RunCompletions takes the whole queue and runs it. Each wrapper checks for
 * an installed service and otherwise returns without calling anything, so its completion never
 * runs. GameService_Install must therefore run before any wrapper is used.
 */
#include "Platform/Platform_GameService.h"

#include <utility>

#include "Platform/Mutex.h"

namespace {

const SGameService* s_service = nullptr;

Mutex& QueueMutex() {
    static Mutex mutex("comsgameservice");
    return mutex;
}
std::vector<std::function<void()>>& Queue() {
    // Allocated on first use and never destroyed, so a Dispatch that comes late still finds a live
    // vector.
    static auto* queue = new std::vector<std::function<void()>>;
    return *queue;
}

// A completion that copies its arguments into a routine for the main thread.
template <typename... Args>
std::function<void(const Args&...)> OnMainThread(std::function<void(const Args&...)> done) {
    // The arguments are copied by value into the queued routine, so it does not depend on
    // references the service passed on its own thread outliving that call.
    return [done = std::move(done)](const Args&... args) {
        GameService_Dispatch([done, args...]() { done(args...); });
    };
}

}  // namespace

void GameService_Install(const SGameService* service) { s_service = service; }
const SGameService* GameService_Get() { return s_service; }

void GameService_Dispatch(std::function<void()> routine) {
    MutexLock lock(QueueMutex());
    Queue().push_back(std::move(routine));
}

void GameService_RunCompletions() {
    for (;;) {
        std::vector<std::function<void()>> ready;
        {
            MutexLock lock(QueueMutex());
            // The queue is swapped out under the lock and run after the lock is released, so a
            // routine that calls GameService_Dispatch does not wait on a mutex its own thread
            // already holds.
            ready.swap(Queue());
        }
        // The loop ends only when a pass finds nothing queued, so routines queued by earlier
        // routines run in this same call.
        if (ready.empty()) return;
        for (std::function<void()>& routine : ready) routine();
    }
}

void GameService_DropCompletions() {
    MutexLock lock(QueueMutex());
    // Routines cleared here never run, so their completions are lost.
    Queue().clear();
}

void GameService_SetAuthenticateHandler(GameAuthenticateHandler handler) {
    if (!s_service) return;
    s_service->SetAuthenticateHandler([handler = std::move(handler)](bool presentScreen, const std::string& error) {
        GameService_Dispatch([handler, presentScreen, error]() { handler(presentScreen, error); });
    });
}
void GameService_SetChallengeHandler(GameChallengeHandler handler) {
    // The challenge entry may be null in the service table, in which case no handler is
    // registered.
    if (!s_service || !s_service->SetChallengeHandler) return;
    s_service->SetChallengeHandler([handler = std::move(handler)](int32_t kind, const SGameChallenge& challenge) {
        GameService_Dispatch([handler, kind, challenge]() { handler(kind, challenge); });
    });
}
void GameService_LoadFriends(GameIdsDone done) {
    if (s_service) s_service->LoadFriends(OnMainThread(std::move(done)));
}
void GameService_LoadPlayers(const std::vector<std::string>& ids, GamePlayersDone done) {
    if (s_service) s_service->LoadPlayers(ids, OnMainThread(std::move(done)));
}
void GameService_LoadPhoto(const std::string& playerID, GamePhotoDone done) {
    if (s_service) s_service->LoadPhoto(playerID, OnMainThread(std::move(done)));
}
void GameService_LoadScores(const std::string& leaderboard, int32_t scope, int32_t location, int32_t length,
                            GameScoresDone done) {
    if (s_service) s_service->LoadScores(leaderboard, scope, location, length, OnMainThread(std::move(done)));
}
void GameService_LoadAchievements(GameAchievementsDone done) {
    if (s_service) s_service->LoadAchievements(OnMainThread(std::move(done)));
}
void GameService_ResetAchievements(GameDone done) {
    if (s_service) s_service->ResetAchievements(OnMainThread(std::move(done)));
}
void GameService_LoadChallenges(GameChallengesDone done) {
    if (s_service) s_service->LoadChallenges(OnMainThread(std::move(done)));
}
void GameService_ReportScore(const std::string& leaderboard, int64_t value, GameDone done) {
    if (s_service) s_service->ReportScore(leaderboard, value, OnMainThread(std::move(done)));
}
void GameService_ReportAchievement(const std::string& identifier, double percent, bool banner, GameDone done) {
    if (s_service) s_service->ReportAchievement(identifier, percent, banner, OnMainThread(std::move(done)));
}
