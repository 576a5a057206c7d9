/*
 * Keeps the report queue in one file-scope struct and mirrors it to the signed-in player's cache
 * file after each change. Add and Load fill the queue. Process sends its front entry and acts on
 * the outcome that service callbacks store through AchievementCache_SetState. Save writes the
 * file, or deletes it when the queue is empty. Parse and Serialise convert between entries and the
 * file image.
 */
#include "Platform/Platform_AchievementCache.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <list>

#include "Base/LoadSave_File.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Platform_GameCenter.h"

namespace {

// current points into entries only while haveCurrent is true. state is also set from outside
// through AchievementCache_SetState, which is how the outcome of the entry in flight arrives.
struct SQueue {
    std::list<SAchievementCacheEntry> entries;
    std::list<SAchievementCacheEntry>::iterator current;
    bool haveCurrent = false;
    bool dirty = false;
    int32_t state = ACH_IDLE;
    int32_t wait = 0;
    bool available = false;
};
SQueue s_queue;

// Built at first use, so the lock exists whenever Process first needs it.
Mutex& QueueMutex() {
    static Mutex mutex("comsachievementcache");
    return mutex;
}

// Little-endian whatever the host order, to match the file layout: bytes 01 00 00 00 give 1.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void WriteU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void Append(int32_t kind, const char* identifier, uint32_t value) {
    s_queue.entries.push_back(SAchievementCacheEntry{kind, value, identifier ? identifier : ""});
    s_queue.dirty = true;
}

// Drops the entry in flight and writes the file at once, so an accepted report is not read back
// and sent again after a restart.
void RemoveCurrent() {
    if (s_queue.haveCurrent) s_queue.entries.erase(s_queue.current);
    s_queue.haveCurrent = false;
    s_queue.dirty = true;
    AchievementCache_Save();
}

float AsFloat(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

std::vector<SAchievementCacheEntry> AchievementCache_Parse(const uint8_t* bytes, size_t size) {
    std::vector<SAchievementCacheEntry> out;
    size_t offset = 0;
    // Nine bytes is the smallest record: four of kind, the NUL of an empty identifier and four of
    // value. Example: identifier "ab" has its text at 4, its NUL at 6 and its value at 7 to 10, so
    // the next record starts at 11.
    while (bytes && size - offset >= 9) {
        const uint8_t* text = bytes + offset + 4;
        // Searches only to the end of the image, so a missing NUL cannot lead the read past it.
        const void* nul = memchr(text, 0, size - offset - 4);
        if (!nul) break;  // unterminated: the damage ends the read
        const size_t length = size_t(static_cast<const uint8_t*>(nul) - text);
        if (size - offset < length + 9) break;  // the value is cut off
        out.push_back(SAchievementCacheEntry{int32_t(ReadU32(bytes + offset)), ReadU32(text + length + 1),
                                             std::string(reinterpret_cast<const char*>(text), length)});
        offset += length + 9;
    }
    return out;
}

std::vector<uint8_t> AchievementCache_Serialise(const std::vector<SAchievementCacheEntry>& entries) {
    std::vector<uint8_t> out;
    for (const SAchievementCacheEntry& e : entries) {
        WriteU32(out, uint32_t(e.kind));
        out.insert(out.end(), e.identifier.begin(), e.identifier.end());
        out.push_back(0);
        WriteU32(out, e.value);
    }
    return out;
}

std::string AchievementCache_FileName(const char* playerId) {
    return std::string(playerId ? playerId : "") + "achievementcache.dat";
}

void AchievementCache_Reset() {
    s_queue.entries.clear();
    s_queue.haveCurrent = false;
    s_queue.dirty = false;
    s_queue.state = ACH_IDLE;
    s_queue.wait = 0;
}

void AchievementCache_Add(int32_t kind, const char* identifier, uint32_t value) {
    AchievementCache_Load();
    if (s_queue.entries.size() > size_t(ACHIEVEMENT_QUEUE_LIMIT)) return;
    Append(kind, identifier, value);
    AchievementCache_Save();
}

void AchievementCache_Load() {
    // Only an empty queue is filled, so reports already queued in this run are never doubled by
    // the file's copy.
    if (!s_queue.entries.empty()) return;
    const char* player = IOS_LocalPlayerId();
    if (!player) return;
    // A player with nothing waiting to be reported has no cache file: that is
    // no failed read.
    const std::string name = AchievementCache_FileName(player);
    if (!LoadSave_SaveFileExists(name.c_str())) return;
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name.c_str(), &size);
    if (!bytes) return;
    bool added = false;
    for (const SAchievementCacheEntry& e : AchievementCache_Parse(bytes, size)) {
        if (s_queue.entries.size() > size_t(ACHIEVEMENT_QUEUE_LIMIT)) continue;
        Append(e.kind, e.identifier.c_str(), e.value);
        added = true;
    }
    VN_Free(bytes);
    // One write for the whole load (the same file as a write per record).
    if (added) AchievementCache_Save();
}

void AchievementCache_Save() {
    const char* player = IOS_LocalPlayerId();
    if (player) {
        const std::string path = LoadSave_SavePath(AchievementCache_FileName(player).c_str());
        if (!path.empty()) {
            if (s_queue.entries.empty()) {
                unlink(path.c_str());
            } else {
                const std::vector<uint8_t> bytes =
                    AchievementCache_Serialise({s_queue.entries.begin(), s_queue.entries.end()});
                LoadSave_WriteFile(path.c_str(), bytes.data(), bytes.size());
            }
        }
    }
    s_queue.dirty = false;
}

void AchievementCache_Process() {
    // Checked before the lock: with no service or nothing queued, a frame does no work.
    if (!s_queue.available || s_queue.entries.empty()) return;
    MutexLock lock(QueueMutex());
    switch (s_queue.state) {
        case ACH_IDLE: {
            // Always the front entry; a refused one was moved to the back, so the others get their
            // turn.
            s_queue.current = s_queue.entries.begin();
            s_queue.haveCurrent = true;
            // Set before posting: the post functions may set accepted or failed themselves before
            // they return, and that result must not be overwritten.
            s_queue.state = ACH_IN_FLIGHT;
            const SAchievementCacheEntry entry = *s_queue.current;
            if (entry.kind == ACHIEVEMENT_PERCENT || entry.kind == ACHIEVEMENT_INCREMENT) {
                IOS_PostAchievement(entry.kind, entry.identifier.c_str(), AsFloat(entry.value));
            } else if (entry.kind == ACHIEVEMENT_SCORE) {
                IOS_PostScore(ACHIEVEMENT_SCORE, entry.identifier.c_str(), int32_t(entry.value));
            } else {
                // A kind that cannot be posted is dropped rather than retried, and the usual wait
                // follows.
                RemoveCurrent();
                s_queue.wait = ACHIEVEMENT_RETRY_FRAMES;
                s_queue.state = ACH_WAITING;
            }
            break;
        }
        case ACH_IN_FLIGHT:
            break;
        case ACH_ACCEPTED:
            RemoveCurrent();
            s_queue.state = ACH_IDLE;
            break;
        case ACH_FAILED:
            s_queue.wait = ACHIEVEMENT_RETRY_FRAMES;
            s_queue.state = ACH_WAITING;
            // Moves the refused entry to the back without copying it; the file is then rewritten
            // in the new order.
            if (s_queue.haveCurrent) s_queue.entries.splice(s_queue.entries.end(), s_queue.entries, s_queue.current);
            s_queue.dirty = true;
            AchievementCache_Save();
            s_queue.haveCurrent = false;
            break;
        case ACH_WAITING:
            // Counts down once per call: a wait of 600 reaches 0 after 600 calls, and the 601st
            // call returns to idle.
            if (s_queue.wait > 0) --s_queue.wait;
            else s_queue.state = ACH_IDLE;
            break;
        default:
            break;
    }
}

void AchievementCache_SetState(int32_t state) { s_queue.state = state; }
int32_t AchievementCache_GetState() { return s_queue.state; }
int32_t AchievementCache_WaitFrames() { return s_queue.wait; }
void AchievementCache_SetAvailable(bool available) { s_queue.available = available; }
bool AchievementCache_IsAvailable() { return s_queue.available; }
std::vector<SAchievementCacheEntry> AchievementCache_Entries() { return {s_queue.entries.begin(), s_queue.entries.end()}; }
int32_t AchievementCache_Count() { return int32_t(s_queue.entries.size()); }
