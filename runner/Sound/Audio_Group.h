// The archive's sound entries (SOND), audio groups (AGRP) and sound data (AUDO);
// audio groups loaded from their own "audiogroup%d.dat" files on a thread and
// unloaded once idle.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Mutex.h"
#include "Platform/Thread.h"

struct SChunk;
struct SAudioAsset;

enum EAudioGroupState : int32_t {
    AUDIOGROUP_UNLOADED = 0,
    AUDIOGROUP_LOADING = 1,
    AUDIOGROUP_LOADED = 2,
    AUDIOGROUP_UNLOADING = 3,
};

struct SAudioGroup {
    std::atomic<int32_t> state{AUDIOGROUP_UNLOADED};
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t listFill = 0;
    int32_t loadedCount = 0;
    int32_t progress = 0;  // percent, under the thread's mutex
    uint8_t* data = nullptr;  // the group file while loaded
    size_t dataSize = 0;
    std::string name;
    std::unique_ptr<CThread> thread;
    std::unique_ptr<Mutex> threadMutex;  // "TermMutex"
    std::vector<SAudioAsset*> sounds;

    ~SAudioGroup();
    void SetName(const char* text) { name = text ? text : ""; }
    void AddLoaded();
};

extern std::vector<std::unique_ptr<SAudioGroup>> g_AudioGroups;

// Chunk readers; false only when the chunk's own table does not fit it.
bool AudioGroup_Load(const SChunk& chunk);  // AGRP
bool Audio_Load(const SChunk& chunk);       // SOND
bool Audio_WAVs(const SChunk& chunk);       // AUDO of the archive (group 0)
// Points the sounds of group g at their entries of an AUDO chunk whose body is
// [body, body + size) inside a file that starts at base and has fileSize bytes.
void Audio_WAVsFrom(const uint8_t* body, size_t size, const uint8_t* base, size_t fileSize, int32_t group);

int32_t AudioGroup_StartLoad(int32_t group);
int32_t AudioGroup_Unload(int32_t group);
bool AudioGroup_IsLoaded(int32_t group);
double AudioGroup_GetProgress(int32_t group);
const char* AudioGroup_GetName(int32_t group);
void AudioGroup_StopAll(int32_t group);
void AudioGroup_Tick();
// Replays: a group being loaded is waited for at the next tick, so every load
// finishes at a frame boundary whatever the machine's speed (off at start).
void AudioGroup_SetFrameExact(bool on);
bool AudioGroup_IsIdle(int32_t group);
