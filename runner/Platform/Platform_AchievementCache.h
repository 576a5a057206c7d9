// The achievement report queue: scores and achievement progress posted by
// scripts wait here, stored per player in "<player id>achievementcache.dat" in
// the save area, until the game service accepts them. One report is in flight
// at a time; a refused one moves to the back and the queue waits 600 frames.
//
// The file is the records back to back in queue order, no header: kind (u32
// LE: 1 score, 2 achievement percentage, 3 achievement increment), the
// identifier and its NUL, the value (32 bits LE: a signed score for kind 1, a
// single-precision float otherwise); n + 9 bytes for an n-byte identifier.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t ACHIEVEMENT_SCORE = 1;
constexpr int32_t ACHIEVEMENT_PERCENT = 2;
constexpr int32_t ACHIEVEMENT_INCREMENT = 3;
// A report is added only while the queue holds this many or fewer, so it holds one more at most.
constexpr int32_t ACHIEVEMENT_QUEUE_LIMIT = 2048;
constexpr int32_t ACHIEVEMENT_RETRY_FRAMES = 600;

// States of the step: 0 idle, 1 in flight, 2 accepted, 3 failed, 4 waiting.
enum EAchievementState { ACH_IDLE = 0, ACH_IN_FLIGHT = 1, ACH_ACCEPTED = 2, ACH_FAILED = 3, ACH_WAITING = 4 };

struct SAchievementCacheEntry {
    int32_t kind;
    uint32_t value;  // the score's or the float's bits
    std::string identifier;
};

// Empties the queue and its state (registration; the queue lives for the run).
void AchievementCache_Reset();
void AchievementCache_Add(int32_t kind, const char* identifier, uint32_t value);
// Reads the signed-in player's file into an empty queue (nothing otherwise),
// saving once when records were read.
void AchievementCache_Load();
// Writes the queue to the signed-in player's file; an empty queue removes it,
// so an accepted last report is not sent again at the next sign-in.
void AchievementCache_Save();
// One step of the report state machine (every frame).
void AchievementCache_Process();
void AchievementCache_SetState(int32_t state);
int32_t AchievementCache_GetState();
int32_t AchievementCache_WaitFrames();
void AchievementCache_SetAvailable(bool available);
bool AchievementCache_IsAvailable();
// The queue in order (tests and the debug overlay).
std::vector<SAchievementCacheEntry> AchievementCache_Entries();
int32_t AchievementCache_Count();

// The records of a file image, whole records only: a truncated or
// unterminated last record ends the read. Kept apart for tests.
std::vector<SAchievementCacheEntry> AchievementCache_Parse(const uint8_t* bytes, size_t size);
std::vector<uint8_t> AchievementCache_Serialise(const std::vector<SAchievementCacheEntry>& entries);
// The file name of a player: "<player id>achievementcache.dat".
std::string AchievementCache_FileName(const char* playerId);
