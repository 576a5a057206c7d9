// Ogg Vorbis sounds: the stream manager that decodes every playing compressed
// or streamed voice on four "OggThread" threads into two 16 KB AL buffers kept
// queued on the voice's source, the whole decode of decode-on-load sounds, and
// the reading of a sound's rate, channels and length. The decoder is Tremor.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct SAudioAsset;
struct SAudioVoice;
struct SOggThread;
struct SOggSyncGroup;

// Set while the application is suspended: every decode thread only sleeps.
extern std::atomic<bool> g_OggSuspended;

class COggAudio {
public:
    COggAudio();
    ~COggAudio();
    // threadCount records (not started); channel count := voices rounded down
    // to a multiple of threadCount.
    void Init(int32_t threadCount, int32_t voiceCount);
    // Asks the channel of the voice's source to play the sound. The channel
    // index, or -1 when a streamed sound has no file or the thread cannot start.
    int32_t PlaySound(int32_t sourceIndex, SAudioAsset* sound, bool loop, uint32_t listenerMask, int32_t syncGroup,
                      float startOffset);
    void StopSound(int32_t sourceIndex);
    void PauseSound(int32_t sourceIndex);
    void ResumeSound(int32_t sourceIndex);
    void SetPosition(int32_t sourceIndex, float seconds);
    // What the track position needs of a voice's channel: buffers finished,
    // the AL source it feeds, its start offset in seconds. False without one.
    bool ChannelPosition(int32_t sourceIndex, int32_t* buffersRefilled, int32_t* source, float* startOffset);
    // A streamed sound's bundle path is found first.
    void ReadSoundInfo(SAudioAsset* sound);
    // Per tick: prints the threads' messages, releases voices whose channels
    // finished, frees destroyed streams no channel plays.
    void Update(std::vector<std::unique_ptr<SAudioVoice>>& voices);
    void Suspend();
    void Resume();
    // Quits, joins and frees every decode thread and every sync group.
    void Shutdown();

    // Sync groups: several Ogg sounds mixed sample-aligned on a thread of
    // their own ("Ogg Sync Thread") into one AL source. Bad indices do nothing.
    int32_t CreateSyncGroup(bool looping);  // the index, -1 when its thread cannot start
    void DestroySyncGroup(int32_t group);
    void StartSyncGroup(int32_t group);
    void StopSyncGroup(int32_t group);
    void PauseSyncGroup(int32_t group);
    void ResumeSyncGroup(int32_t group);
    bool IsSyncGroupPlaying(int32_t group);
    float GetSyncGroupTrackPos(int32_t group);  // seconds; -1 for a bad index
    void SetDebugSyncGroup(int32_t group) { m_debugSyncGroup = group; }
    void DrawDebug();
    // Restarts after running dry and the group's AL source (tests, debug
    // view); -1 and 0 for a bad index.
    int32_t SyncGroupUnderruns(int32_t group);
    int32_t SyncGroupSource(int32_t group);

    int32_t ThreadCount() const { return int32_t(m_threads.size()); }
    int32_t ChannelCount() const { return m_channelCount; }
    // Whether thread t has been started (tests, debug view).
    bool ThreadStarted(int32_t t) const;
    // The voice index channel j of thread t serves; -1 when not started.
    int32_t ChannelVoice(int32_t t, int32_t j) const;

private:
    SOggThread* ThreadFor(int32_t sourceIndex, bool start);
    SOggSyncGroup* SyncGroup(int32_t group) const;
    std::vector<std::unique_ptr<SOggThread>> m_threads;
    int32_t m_channelCount = 0;
    std::vector<std::unique_ptr<SOggSyncGroup>> m_syncGroups;  // a freed slot is null
    int32_t m_debugSyncGroup = -1;
};

// Made by Audio_CreateSources; null before and after shutdown.
extern std::unique_ptr<COggAudio> g_OggAudio;

// The whole Ogg stream of a sound's compressed data in a new AL buffer (its
// samples a tracked block the caller hands to the buffer); 0 on failure.
int32_t DecompressOgg(SAudioAsset* sound);
// Fills sample rate, channels, total frames and length of an Ogg sound.
void Ogg_ReadSoundInfo(SAudioAsset* sound);
// Opens the sounds as one looping sync group without its thread or AL source
// and mixes that many 16 KB blocks as the group thread does (benchmarks);
// the blocks mixed, 0 when a sound does not open.
int32_t OggSync_MixBlocks(SAudioAsset* const* sounds, int32_t count, int32_t blocks);
// Finds and keeps a streamed sound's bundle path; false when no file is there.
bool Audio_FindBundlePath(SAudioAsset* sound);
