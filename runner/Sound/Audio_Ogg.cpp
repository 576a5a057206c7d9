// Ogg Vorbis decoding on four threads, whole decodes and sound information
// (see Audio_Ogg.h). Threads never print: they leave their messages for the
// main thread, which prints them at the next audio tick.
#include "Sound/Audio_Ogg.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Sound/Audio_Main.h"
#include "Sound/VOZadaDO/AL.h"

std::atomic<bool> g_OggSuspended{false};
std::unique_ptr<COggAudio> g_OggAudio;

namespace {

constexpr int32_t kHalfBytes = 16384;
constexpr size_t kMessageMax = 2048;
constexpr size_t kLineMax = 256;
// A decode-on-load sound larger than this is refused (a damaged stream can
// claim any length).
constexpr int64_t kWholeDecodeMax = int64_t(1) << 30;

enum : uint8_t { CMD_PLAY = 1, CMD_LOOP = 2, CMD_PAUSE = 4, CMD_STOP = 8, CMD_SEEK = 0x10 };
enum : int32_t { STREAM_CLOSED = 0, STREAM_ONCE = 1, STREAM_LOOP = 2, STREAM_ENDED = 3 };

// Compressed bytes in memory read through the decoder's callbacks; nothing is
// read outside [data, data + size).
struct SOggMemory {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t offset = 0;
};

size_t OggMem_Read(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<SOggMemory*>(source);
    if (!m->data || size == 0 || m->offset >= m->size) return 0;
    const uint64_t wanted = uint64_t(size) * count;
    const uint64_t n = std::min<uint64_t>(uint64_t(m->size - m->offset), wanted);
    memcpy(ptr, m->data + m->offset, size_t(n));
    m->offset += int64_t(n);
    return size_t(n / size);
}

int OggMem_Seek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<SOggMemory*>(source);
    int64_t target = 0;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = m->offset + offset; break;
        case SEEK_END: target = m->size + offset; break;
        default: return -1;
    }
    if (target < 0) return -1;
    if (target > m->size) {
        m->offset = m->size;
        return -1;
    }
    m->offset = target;
    return 0;
}

int OggMem_Close(void*) { return 0; }

long OggMem_Tell(void* source) { return long(static_cast<SOggMemory*>(source)->offset); }

const ov_callbacks kMemoryCallbacks = {OggMem_Read, OggMem_Seek, OggMem_Close, OggMem_Tell};

int32_t FormatOf(int32_t channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

}  // namespace

struct SOggChannel {
    OggVorbis_File file{};
    int32_t rate = 0, channels = 0;
    uint8_t* decode = nullptr;  // two halves of kHalfBytes
    int32_t nextHalf = 0;
    int32_t alBuffers[2] = {0, 0};
    int32_t source = -1;
    int32_t voiceIndex = -1;
    SAudioAsset* current = nullptr;
    SAudioAsset* requested = nullptr;
    SOggMemory memory;
    int32_t state = STREAM_CLOSED;
    bool buffersMade = false;
    bool active = false;
    uint8_t command = 0;
    uint32_t listenerMask = 1;
    uint32_t maskInUse = 1;
    std::atomic<int32_t> buffersRefilled{0};
    int32_t seekMs = 0;
    float requestedSeek = 0;
};

struct SOggThread {
    char messages[kMessageMax] = {};
    size_t messageLength = 0;
    bool messagePending = false;
    bool quit = false;
    bool started = false;
    std::unique_ptr<SOggChannel[]> channels;
    int32_t channelCount = 0;
    int32_t index = 0;
    std::vector<uint8_t> snapshot;
    Mutex lock{"OggMutex"};
    CThread thread;
    std::atomic<bool> suspended{false};

    ~SOggThread() { Stop(); }

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FlushLog();
    bool Start(int32_t perThread);
    void Stop();
    void Main();
    void Process(SOggChannel& ch, uint8_t command);
    bool OpenStream(SOggChannel& ch);
    bool FillAndQueue(SOggChannel& ch);
    void Service(SOggChannel& ch);
    void Close(SOggChannel& ch);
    int32_t Refill(SOggChannel& ch, int32_t buffer, bool loop);
    // Ends a channel's play, unless a new request arrived meanwhile.
    void Finish(SOggChannel& ch) {
        MutexLock l(lock);
        if (ch.command == 0) ch.active = false;
    }
};

void SOggThread::Log(const char* format, ...) {
    char line[kLineMax];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    MutexLock l(lock);
    const size_t room = kMessageMax - 1 - messageLength;
    const size_t n = std::min(strlen(line), room);
    memcpy(messages + messageLength, line, n);
    messageLength += n;
    messages[messageLength] = 0;
    messagePending = messageLength > 0;
}

void SOggThread::FlushLog() {
    MutexLock l(lock);
    if (!messagePending) return;
    g_pDebugConsole->Output("(%d): %s", index, messages);
    messageLength = 0;
    messages[0] = 0;
    messagePending = false;
}

bool SOggThread::Start(int32_t perThread) {
    if (started) return true;
    if (perThread < 1 || 4 * (perThread - 1) + index >= int32_t(g_AudioSources.size())) return false;
    channelCount = perThread;
    channels = std::make_unique<SOggChannel[]>(size_t(perThread));
    for (int32_t j = 0; j < perThread; ++j) {
        SOggChannel& ch = channels[size_t(j)];
        ch.voiceIndex = index + 4 * j;
        ch.source = g_AudioSources[size_t(ch.voiceIndex)];
        Audio_CheckALError("SOggChannel before alGenBuffers");
        alGenBuffers(2, ch.alBuffers);
        Audio_CheckALError("SOggChannel alGenBuffers");
        ch.buffersMade = ch.alBuffers[0] > 0 && ch.alBuffers[1] > 0;
        ch.decode = static_cast<uint8_t*>(VN_AllocClear(2 * kHalfBytes));
    }
    snapshot.assign(size_t(perThread), 0);
    quit = false;
    if (!thread.Start([](CThread* t) { static_cast<SOggThread*>(t->UserData())->Main(); }, this, "OggThread")) {
        g_pDebugConsole->Output("Error %d creating ogg thread\n", thread.CreationError());
        Stop();
        return false;
    }
    started = true;
    return true;
}

void SOggThread::Stop() {
    if (started) {
        {
            MutexLock l(lock);
            quit = true;
        }
        thread.Join();
        started = false;
    }
    for (int32_t j = 0; j < channelCount; ++j) {
        SOggChannel& ch = channels[size_t(j)];
        if (ch.state != STREAM_CLOSED) Close(ch);
        if (ch.buffersMade) alDeleteBuffers(2, ch.alBuffers);
        ch.buffersMade = false;
        VN_Free(ch.decode);
        ch.decode = nullptr;
    }
    channels.reset();
    channelCount = 0;
}

void SOggThread::Main() {
    for (;;) {
        const int64_t t0 = Timing_Time();
        const bool isSuspended = g_OggSuspended.load();
        suspended.store(isSuspended);
        if (!isSuspended) {
            bool quitting = false;
            {
                MutexLock l(lock);
                quitting = quit;
                for (int32_t j = 0; j < channelCount; ++j) {
                    SOggChannel& ch = channels[size_t(j)];
                    snapshot[size_t(j)] = ch.command;
                    ch.current = ch.requested;
                    ch.seekMs = int32_t(ch.requestedSeek * 1000.0f);
                    ch.maskInUse = ch.listenerMask;
                    ch.command = 0;
                }
            }
            if (quitting) {
                MutexLock l(lock);
                for (int32_t j = 0; j < channelCount; ++j) {
                    SOggChannel& ch = channels[size_t(j)];
                    if (ch.state != STREAM_CLOSED) Close(ch);
                    ch.active = false;
                }
                return;
            }
            for (int32_t j = 0; j < channelCount; ++j) Process(channels[size_t(j)], snapshot[size_t(j)]);
        }
        const int64_t sleepMs = 16 - (Timing_Time() - t0) / 1000;
        if (sleepMs > 0) Thread_Sleep(int(sleepMs));
    }
}

void SOggThread::Process(SOggChannel& ch, uint8_t command) {
    if (command == 0 && ch.state == STREAM_CLOSED) return;
    if ((command == CMD_STOP || (command & CMD_PLAY)) && ch.state != STREAM_CLOSED) Close(ch);
    if (command == CMD_STOP) {
        Finish(ch);
        return;
    }
    if (command & CMD_PLAY) {
        if (!OpenStream(ch)) {
            // Nothing will play: the next update releases the voice.
            Finish(ch);
            return;
        }
        ch.state = (command & CMD_LOOP) ? STREAM_LOOP : STREAM_ONCE;
        vorbis_info* info = ov_info(&ch.file, -1);
        ch.rate = info ? int32_t(info->rate) : 0;
        ch.channels = info ? info->channels : 0;
        ch.buffersRefilled = 0;
        alSourcei(ch.source, AL_BUFFER, 0);
        if (int32_t e = alGetError()) Log("AL Error %x detaching buffer", unsigned(e));
        alSourcei(ch.source, AL_LOOPING, 0);
        if (int32_t e = alGetError()) Log("AL Error %x set looping to false", unsigned(e));
        if ((command & CMD_SEEK) && ch.seekMs > 0) ov_time_seek(&ch.file, ch.seekMs);
        ch.nextHalf = 0;
        if (!FillAndQueue(ch)) return;
        alSetListenerMask(ch.maskInUse);
        alSourcePlay(ch.source);
    } else if ((command & CMD_SEEK) && ch.state != STREAM_CLOSED) {
        int32_t wasState = 0;
        alGetSourcei(ch.source, AL_SOURCE_STATE, &wasState);
        alSourceStop(ch.source);
        int32_t queued = 0;
        alGetSourcei(ch.source, AL_BUFFERS_QUEUED, &queued);
        for (int32_t i = 0; i < queued; ++i) {
            int32_t id = 0;
            alSourceUnqueueBuffers(ch.source, 1, &id);
        }
        ch.buffersRefilled = 0;
        ov_time_seek(&ch.file, ch.seekMs);
        ch.nextHalf = 0;
        if (!FillAndQueue(ch)) return;
        alSourcePlay(ch.source);
        alSourcef(ch.source, AL_SAMPLE_OFFSET, 0);
        if (wasState == AL_PAUSED) alSourcePause(ch.source);
    }
    if (ch.state != STREAM_CLOSED) Service(ch);
}

bool SOggThread::OpenStream(SOggChannel& ch) {
    SAudioAsset* sound = ch.current;
    if (!sound) return false;
    if (sound->streamed) {
        FILE* f = fopen(sound->bundlePath.c_str(), "rb");
        if (!f) {
            Log("Could not open Ogg file %s\n", sound->bundlePath.c_str());
            return false;
        }
        const int r = ov_open(f, &ch.file, nullptr, 0);
        if (r < 0) {
            fclose(f);
            Log("ov_open error %d\n", r);
            return false;
        }
        return true;
    }
    ch.memory = SOggMemory{sound->compressedData, sound->compressedSize, 0};
    const int r = ov_open_callbacks(&ch.memory, &ch.file, nullptr, 0, kMemoryCallbacks);
    if (r < 0) {
        Log("ov_open_callbacks error %d\n", r);
        return false;
    }
    return true;
}

bool SOggThread::FillAndQueue(SOggChannel& ch) {
    const bool loop = ch.state == STREAM_LOOP;
    if (Refill(ch, ch.alBuffers[0], loop) == 0) {
        Close(ch);
        Finish(ch);
        return false;
    }
    const int32_t n = Refill(ch, ch.alBuffers[1], loop) > 0 ? 2 : 1;
    if (n == 1) ch.state = STREAM_ENDED;
    alSourceQueueBuffers(ch.source, n, ch.alBuffers);
    return true;
}

void SOggThread::Service(SOggChannel& ch) {
    int32_t processed = 0;
    alGetSourcei(ch.source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        int32_t id = 0;
        alSourceUnqueueBuffers(ch.source, 1, &id);
        if (id <= 0) break;
        ++ch.buffersRefilled;
        if (ch.state == STREAM_ENDED) continue;
        if (Refill(ch, id, ch.state == STREAM_LOOP) > 0)
            alSourceQueueBuffers(ch.source, 1, &id);
        else
            ch.state = STREAM_ENDED;
    }
    int32_t sourceState = 0;
    alGetSourcei(ch.source, AL_SOURCE_STATE, &sourceState);
    if (sourceState != AL_STOPPED) return;
    if (ch.state == STREAM_ENDED) {
        Close(ch);
        Finish(ch);
    } else {
        alSourcePlay(ch.source);  // the source ran dry before the refill
    }
}

void SOggThread::Close(SOggChannel& ch) {
    alSourceStop(ch.source);
    int32_t queued = 0;
    alGetSourcei(ch.source, AL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        int32_t id = 0;
        alSourceUnqueueBuffers(ch.source, 1, &id);
    }
    ov_clear(&ch.file);
    ch.state = STREAM_CLOSED;
    ch.buffersRefilled = 0;
}

int32_t SOggThread::Refill(SOggChannel& ch, int32_t buffer, bool loop) {
    uint8_t* half = ch.decode + size_t(ch.nextHalf) * kHalfBytes;
    int32_t got = 0;
    bool readSinceRewind = true;
    while (got < kHalfBytes) {
        int bitstream = 0;
        const long n = ov_read(&ch.file, reinterpret_cast<char*>(half + got), kHalfBytes - got, &bitstream);
        if (n > 0) {
            got += int32_t(n);
            readSinceRewind = true;
        } else if (n == 0) {
            // A stream that gives nothing right after a rewind would loop forever.
            if (!loop || !readSinceRewind) break;
            const int r = ov_raw_seek(&ch.file, 0);
            if (r != 0) {
                Log("ov_raw_seek error %d\n", r);
                break;
            }
            readSinceRewind = false;
        } else {
            Log("ov_read error: %d\n", int(n));
            got = 0;
            break;
        }
    }
    if (got > 0 && ch.rate > 0) alBufferData(buffer, FormatOf(ch.channels), half, got, ch.rate);
    ch.nextHalf ^= 1;
    return ch.rate > 0 ? got : 0;
}

// ---- the manager ---------------------------------------------------------------------------

COggAudio::COggAudio() = default;
COggAudio::~COggAudio() { Shutdown(); }

void COggAudio::Init(int32_t threadCount, int32_t voiceCount) {
    Shutdown();
    threadCount = std::max(threadCount, 1);
    m_channelCount = voiceCount / threadCount * threadCount;
    for (int32_t t = 0; t < threadCount; ++t) {
        auto thread = std::make_unique<SOggThread>();
        thread->index = t;
        m_threads.push_back(std::move(thread));
    }
}

SOggThread* COggAudio::ThreadFor(int32_t sourceIndex, bool start) {
    const int32_t threads = int32_t(m_threads.size());
    if (sourceIndex < 0 || threads == 0 || sourceIndex >= m_channelCount) return nullptr;
    SOggThread* t = m_threads[size_t(sourceIndex % threads)].get();
    if (!t->started && start) t->Start(m_channelCount / threads);
    return t->started ? t : nullptr;
}

bool COggAudio::ThreadStarted(int32_t t) const {
    return t >= 0 && t < int32_t(m_threads.size()) && m_threads[size_t(t)]->started;
}

int32_t COggAudio::ChannelVoice(int32_t t, int32_t j) const {
    if (!ThreadStarted(t) || j < 0 || j >= m_threads[size_t(t)]->channelCount) return -1;
    return m_threads[size_t(t)]->channels[size_t(j)].voiceIndex;
}

int32_t COggAudio::PlaySound(int32_t sourceIndex, SAudioAsset* sound, bool loop, uint32_t listenerMask,
                             int32_t syncGroup, float startOffset) {
    if (syncGroup != -1) return 0;  // sync groups have their own threads
    if (!sound || (sound->streamed && sound->bundlePath.empty())) return -1;
    SOggThread* t = ThreadFor(sourceIndex, true);
    if (!t) return -1;
    const int32_t channel = sourceIndex / int32_t(m_threads.size());
    SOggChannel& ch = t->channels[size_t(channel)];
    {
        MutexLock l(t->lock);
        ch.command = CMD_PLAY | (loop ? CMD_LOOP : 0);
        ch.listenerMask = listenerMask;
        if (startOffset > 0) {
            ch.requestedSeek = startOffset;
            ch.command |= CMD_SEEK;
        } else {
            ch.requestedSeek = 0;
        }
        ch.requested = sound;
        ch.active = true;
        ch.buffersRefilled = 0;
    }
    alBufferName(ch.alBuffers[0], sound->fileName.c_str());
    alBufferName(ch.alBuffers[1], sound->fileName.c_str());
    return channel;
}

void COggAudio::StopSound(int32_t sourceIndex) {
    SOggThread* t = ThreadFor(sourceIndex, true);
    if (!t) return;
    MutexLock l(t->lock);
    t->channels[size_t(sourceIndex / int32_t(m_threads.size()))].command = CMD_STOP;
}

void COggAudio::PauseSound(int32_t sourceIndex) {
    SOggThread* t = ThreadFor(sourceIndex, true);
    if (!t) return;
    SOggChannel& ch = t->channels[size_t(sourceIndex / int32_t(m_threads.size()))];
    int32_t state = 0;
    alGetSourcei(ch.source, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) return;
    if (state == AL_PLAYING) {
        alSourcePause(ch.source);
        return;
    }
    MutexLock l(t->lock);
    ch.command |= CMD_PAUSE;
}

void COggAudio::ResumeSound(int32_t sourceIndex) {
    SOggThread* t = ThreadFor(sourceIndex, true);
    if (!t) return;
    SOggChannel& ch = t->channels[size_t(sourceIndex / int32_t(m_threads.size()))];
    int32_t state = 0;
    alGetSourcei(ch.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    if (state == AL_PAUSED) {
        alSourcePlay(ch.source);
        return;
    }
    MutexLock l(t->lock);
    ch.command &= uint8_t(~CMD_PAUSE);
}

void COggAudio::SetPosition(int32_t sourceIndex, float seconds) {
    SOggThread* t = ThreadFor(sourceIndex, true);
    if (!t) return;
    MutexLock l(t->lock);
    SOggChannel& ch = t->channels[size_t(sourceIndex / int32_t(m_threads.size()))];
    ch.requestedSeek = seconds;
    ch.command |= CMD_SEEK;
}

bool COggAudio::ChannelPosition(int32_t sourceIndex, int32_t* buffersRefilled, int32_t* source, float* startOffset) {
    SOggThread* t = ThreadFor(sourceIndex, false);
    if (!t) return false;
    SOggChannel& ch = t->channels[size_t(sourceIndex / int32_t(m_threads.size()))];
    *buffersRefilled = ch.buffersRefilled.load();
    *source = ch.source;
    MutexLock l(t->lock);
    *startOffset = ch.requestedSeek;
    return true;
}

void COggAudio::ReadSoundInfo(SAudioAsset* sound) {
    if (!sound) return;
    if (sound->streamed && sound->bundlePath.empty()) Audio_FindBundlePath(sound);
    Ogg_ReadSoundInfo(sound);
}

void COggAudio::Update(std::vector<std::unique_ptr<SAudioVoice>>& voices) {
    for (auto& t : m_threads) {
        if (!t->started) continue;
        t->FlushLog();
        for (int32_t j = 0; j < t->channelCount; ++j) {
            SOggChannel& ch = t->channels[size_t(j)];
            if (ch.voiceIndex >= int32_t(voices.size())) break;
            SAudioVoice* v = voices[size_t(ch.voiceIndex)].get();
            if (!v->active || !v->ogg) continue;
            bool active = false;
            {
                MutexLock l(t->lock);
                active = ch.active;
            }
            if (!active) Audio_VoiceRelease(v);
        }
    }
    for (size_t i = g_AudioStreams.size(); i-- > 0;) {
        SAudioAsset* stream = g_AudioStreams[i].get();
        if (!stream || !stream->destroyed) continue;
        bool inUse = false;
        for (auto& t : m_threads) {
            if (!t->started) continue;
            MutexLock l(t->lock);
            for (int32_t j = 0; j < t->channelCount && !inUse; ++j) {
                const SOggChannel& ch = t->channels[size_t(j)];
                inUse = ch.active && (ch.current == stream || ch.requested == stream);
            }
        }
        if (!inUse) g_AudioStreams[i].reset();
    }
}

void COggAudio::Suspend() {
    g_OggSuspended = true;
    for (auto& t : m_threads) {
        if (!t->started) continue;
        while (!t->suspended.load() && t->thread.IsRunning()) Thread_Sleep(1);
        g_pDebugConsole->Output("Ogg thread %d suspended\n", t->index);
    }
}

void COggAudio::Resume() { g_OggSuspended = false; }

void COggAudio::Shutdown() {
    for (auto& t : m_threads) t->Stop();
    m_threads.clear();
}

// ---- whole sounds --------------------------------------------------------------------------

bool Audio_FindBundlePath(SAudioAsset* sound) {
    char path[1024];
    if (LoadSave_MakeBundlePath(path, sizeof path, sound->fileName.c_str()) == 0 && path[0] &&
        LoadSave_BundleFileExists(path))
        sound->bundlePath = path;
    return !sound->bundlePath.empty();
}

int32_t DecompressOgg(SAudioAsset* sound) {
    if (!sound || !sound->compressedData || sound->compressedSize <= 0) return 0;
    g_pDebugConsole->Output("Decoding ogg %s ...\n", sound->fileName.c_str());
    SOggMemory memory{sound->compressedData, sound->compressedSize, 0};
    OggVorbis_File file{};
    const int r = ov_open_callbacks(&memory, &file, nullptr, 0, kMemoryCallbacks);
    if (r < 0) {
        g_pDebugConsole->Output("Error %d opening ogg stream for %s\n", r, sound->fileName.c_str());
        return 0;
    }
    vorbis_info* info = ov_info(&file, -1);
    const int32_t channels = info ? info->channels : 0;
    const int32_t rate = info ? int32_t(info->rate) : 0;
    const int32_t frameBytes = channels == 1 ? 2 : 4;
    const int64_t total = ov_pcm_total(&file, -1);
    const int64_t expected = total > 0 ? total * frameBytes : 0;
    uint8_t* data = nullptr;
    if (expected > 0 && expected <= kWholeDecodeMax)
        data = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(expected), __FILE__, __LINE__, false));
    if (!data) {
        g_pDebugConsole->Output("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                                int32_t(std::min<int64_t>(expected, INT32_MAX)), sound->fileName.c_str());
        ov_clear(&file);
        return 0;
    }
    int64_t got = 0;
    while (got < expected) {
        int bitstream = 0;
        const int chunk = int(std::min<int64_t>(expected - got, 1 << 20));
        const long n = ov_read(&file, reinterpret_cast<char*>(data + got), chunk, &bitstream);
        if (n == 0) break;
        if (n < 0) {
            g_pDebugConsole->Output("ov_read error: %d\n", int(n));
            break;
        }
        got += n;
    }
    if (got != expected)
        g_pDebugConsole->Output("Ogg unexpected decompressed size: %d (expected: %d)\n", int32_t(got), int32_t(expected));
    ov_clear(&file);
    got -= got % frameBytes;
    if (got <= 0 || rate <= 0 || channels > 2) {
        VN_Free(data);
        return 0;
    }
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, FormatOf(channels), data, int32_t(got), rate);
    if (Audio_CheckALError("DecompressOgg: alBufferData") != AL_NO_ERROR || buffer <= 0) {
        if (buffer > 0) alDeleteBuffers(1, &buffer);
        VN_Free(data);
        return 0;
    }
    return buffer;
}

void Ogg_ReadSoundInfo(SAudioAsset* sound) {
    if (!sound) return;
    OggVorbis_File file{};
    SOggMemory memory;
    if (sound->streamed) {
        if (sound->bundlePath.empty() && !Audio_FindBundlePath(sound)) {
            char path[1024];
            LoadSave_MakeBundlePath(path, sizeof path, sound->fileName.c_str());
            g_pDebugConsole->Output("can't find file for %s at %s\n", sound->fileName.c_str(), path);
            return;
        }
        FILE* f = fopen(sound->bundlePath.c_str(), "rb");
        if (!f) return;
        if (ov_open(f, &file, nullptr, 0) < 0) {
            fclose(f);
            return;
        }
    } else {
        memory = SOggMemory{sound->compressedData, sound->compressedSize, 0};
        if (!memory.data || ov_open_callbacks(&memory, &file, nullptr, 0, kMemoryCallbacks) < 0) return;
    }
    vorbis_info* info = ov_info(&file, -1);
    sound->sampleRate = info ? int32_t(info->rate) : 0;
    sound->channels = info ? info->channels : 1;
    sound->totalFrames = ov_pcm_total(&file, -1);
    sound->length = sound->totalFrames > 0 && sound->sampleRate > 0 ? float(double(sound->totalFrames) / sound->sampleRate) : 0;
    ov_clear(&file);
}
