// Ogg Vorbis decoding on four threads, whole decodes and sound information
// (see Audio_Ogg.h). Threads never print: they leave their messages for the
// main thread, which prints them at the next audio tick.
#include "Sound/Audio_Ogg.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <climits>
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
#include "Sound/VOZadaDO/AL_Debug.h"

// Read by every decode and sync-group thread at the top of each pass. While it is true they do no
// work and only sleep, and each copies what it saw into its own suspended flag, which
// COggAudio::Suspend polls.
std::atomic<bool> g_OggSuspended{false};
// SOggSyncGroup::Start reads this manager's thread and channel counts. When it is null, a group
// assumes 4 threads and 0 channels, which gives it one slot.
std::unique_ptr<COggAudio> g_OggAudio;

namespace {

// Bytes of 16-bit PCM in one half of a decode area, and in one AL buffer upload. For example,
// 16384 bytes is 4096 stereo frames or 8192 mono frames, which is what FramesPerHalf computes.
constexpr int32_t kHalfBytes = 16384;
// A worker's message buffer holds at most 2047 characters plus the terminator. Log drops whatever
// does not fit until FlushLog empties the buffer.
constexpr size_t kMessageMax = 2048;
constexpr size_t kLineMax = 256;
// A decode-on-load sound larger than this is refused (a damaged stream can
// claim any length).
constexpr int64_t kWholeDecodeMax = int64_t(1) << 30;

// Bits that a request writes into a channel's command byte under the lock. A worker takes the
// whole byte and clears it once per pass. Process tests CMD_STOP by equality, so a stop counts
// only when it is the whole byte, which StopSound ensures by assigning it.
enum : uint8_t { CMD_PLAY = 1, CMD_LOOP = 2, CMD_PAUSE = 4, CMD_STOP = 8, CMD_SEEK = 0x10 };
// STREAM_ENDED means the decoder has no more bytes. The buffers already queued drain, and Service
// closes the channel once the source stops.
enum : int32_t { STREAM_CLOSED = 0, STREAM_ONCE = 1, STREAM_LOOP = 2, STREAM_ENDED = 3 };

// Compressed bytes in memory read through the decoder's callbacks; nothing is
// read outside [data, data + size).
struct SOggMemory {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    // The next read position. Read and Seek keep it within [0, size].
    int64_t offset = 0;
};

// Copies min(bytes left, size * count) and answers whole items. For example, with size 1, count
// 4096 and 1000 bytes left, it copies 1000 and answers 1000. Null data, a zero size or an offset
// at the end answer 0, which the decoder takes as the end of the stream.
size_t OggMem_Read(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<SOggMemory*>(source);
    if (!m->data || size == 0 || m->offset >= m->size) return 0;
    // The product is taken in 64 bits so that a large count cannot wrap.
    const uint64_t wanted = uint64_t(size) * count;
    const uint64_t n = std::min<uint64_t>(uint64_t(m->size - m->offset), wanted);
    memcpy(ptr, m->data + m->offset, size_t(n));
    m->offset += int64_t(n);
    return size_t(n / size);
}

// Computes the target from whence. For example, with size 500, SEEK_END with -100 gives 400. A
// negative target fails and leaves the offset alone. A target past the end parks the offset at
// size and still fails.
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

// Nothing is released on close: the bytes stay with the asset, so ov_clear on a memory-opened
// decoder leaves compressedData untouched.
int OggMem_Close(void*) { return 0; }

long OggMem_Tell(void* source) { return long(static_cast<SOggMemory*>(source)->offset); }

// The callbacks in ov_callbacks order (read, seek, close, tell). Every in-memory open passes an
// SOggMemory as the data source.
const ov_callbacks kMemoryCallbacks = {OggMem_Read, OggMem_Seek, OggMem_Close, OggMem_Tell};

// One channel gives 16-bit mono. Any other count, 0 included, gives 16-bit stereo; DecompressOgg
// rejects more than two channels before calling this.
int32_t FormatOf(int32_t channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

}  // namespace

// One decoding slot. It is either a decode-thread channel bound to a voice's AL source, or a
// sync-group slot with no source. The main thread writes requested, command, listenerMask,
// requestedSeek and active under the worker's lock. Each pass, the worker copies the request into
// current, seekMs and maskInUse.
struct SOggChannel {
    OggVorbis_File file{};
    int32_t rate = 0, channels = 0;
    // Allocated zeroed at 2 * kHalfBytes. DecodeHalf writes into half nextHalf and then flips it,
    // so two consecutive decodes never share a half.
    uint8_t* decode = nullptr;  // two halves of kHalfBytes
    int32_t nextHalf = 0;
    // The two buffers that take turns on the source. buffersMade is set only when both names came
    // back positive, and only then does Stop delete them.
    int32_t alBuffers[2] = {0, 0};
    int32_t source = -1;
    // Thread t's channel j serves voice and source t + 4j. For example, thread 1's channels serve
    // sources 1, 5, 9 and so on.
    int32_t voiceIndex = -1;
    SAudioAsset* current = nullptr;
    SAudioAsset* requested = nullptr;
    SOggMemory memory;
    int32_t state = STREAM_CLOSED;
    bool buffersMade = false;
    // Set at once by PlaySound, so Update does not release the voice before the thread takes the
    // request. It is cleared by Finish (only when no new command waits) or on quit. Update
    // releases the voice of a channel that is no longer active.
    bool active = false;
    uint8_t command = 0;
    uint32_t listenerMask = 1;
    uint32_t maskInUse = 1;
    // Counts the buffers the source has finished since the last play or seek. It is atomic because
    // ChannelPosition reads it on the main thread without the lock.
    std::atomic<int32_t> buffersRefilled{0};
    // requestedSeek in whole milliseconds, taken each pass, and passed to ov_time_seek. For
    // example, 2.5 s becomes 2500.
    int32_t seekMs = 0;
    float requestedSeek = 0;
    // Sync-group slots only: the gain last applied and the sound's frames.
    float groupGain = 1.0f;
    // Begin sets this to the stream's total frames. MixChannels wraps the group position by it.
    // INT64_MAX, kept when the total is unknown, leaves the position unchanged.
    int64_t syncLength = INT64_MAX;
};

struct SOggWorker;
int32_t DecodeHalf(SOggWorker& w, SOggChannel& ch, bool loop, uint8_t** where);

// What a decode thread and a sync group share: the message buffer the main
// thread prints, and the "OggMutex" that guards it with the requests.
struct SOggWorker {
    char messages[kMessageMax] = {};
    size_t messageLength = 0;
    bool messagePending = false;
    // Guards the message buffer and also every request field that the main thread and the worker's
    // thread share.
    Mutex lock{"OggMutex"};
    // The worker's acknowledgement of g_OggSuspended, stored at the top of each pass. Suspend
    // waits on it.
    std::atomic<bool> suspended{false};

    // At most kLineMax - 1 characters per message; what does not fit is cut.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FlushLog(int32_t index);
};

// One decode thread serving channelCount channels. The main thread posts requests under the lock.
// About every 16 ms the thread takes them all at once and then decodes, queues and services
// without the lock.
struct SOggThread : SOggWorker {
    bool quit = false;
    bool started = false;
    std::unique_ptr<SOggChannel[]> channels;
    int32_t channelCount = 0;
    int32_t index = 0;
    // The command bytes copied under the lock, so Process can run on them after the lock is
    // released.
    std::vector<uint8_t> snapshot;
    CThread thread;

    // Stopping in the destructor means that clearing m_threads or letting Init replace the threads
    // joins each thread and frees its channels.
    ~SOggThread() { Stop(); }

    void FlushLog() { SOggWorker::FlushLog(index); }
    bool Start(int32_t perThread);
    void Stop();
    void Main();
    void Process(SOggChannel& ch, uint8_t command);
    bool OpenStream(SOggChannel& ch) { return OpenChannel(*this, ch); }
    bool FillAndQueue(SOggChannel& ch);
    void Service(SOggChannel& ch);
    void Close(SOggChannel& ch);
    int32_t Refill(SOggChannel& ch, int32_t buffer, bool loop);
    // Ends a channel's play, unless a new request arrived meanwhile.
    void Finish(SOggChannel& ch) {
        MutexLock l(lock);
        if (ch.command == 0) ch.active = false;
    }
    static bool OpenChannel(SOggWorker& w, SOggChannel& ch);
};

// Formats into a 256-byte line outside the lock, then appends as much as fits. For example, with
// 2000 characters stored the room is 47, so only 47 characters of the new line are kept. Once the
// buffer is full, further messages are lost until FlushLog empties it.
void SOggWorker::Log(const char* format, ...) {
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
    // FlushLog prints only when this is set, so an empty pass prints nothing.
    messagePending = messageLength > 0;
}

// Runs on the main thread, from Update each tick and from Quit after the join. It prints the whole
// batch prefixed by the worker's index, then empties the buffer.
void SOggWorker::FlushLog(int32_t index) {
    MutexLock l(lock);
    if (!messagePending) return;
    g_pDebugConsole->Output("(%d): %s", index, messages);
    messageLength = 0;
    messages[0] = 0;
    messagePending = false;
}

// Refuses when perThread < 1, or when this thread's last channel would need source index + 4 *
// (perThread - 1), past the sources. For example, with 32 sources, 8 per thread lets thread 3
// reach source 31. With 9 per thread, thread 0 would need source 32 and is refused.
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
        // Both halves start zeroed. DecodeHalf fills them in turns.
        ch.decode = static_cast<uint8_t*>(VN_AllocClear(2 * kHalfBytes));
    }
    snapshot.assign(size_t(perThread), 0);
    quit = false;
    // The thread gets this object as its user data. The captureless lambda calls Main, which runs
    // until it sees quit.
    if (!thread.Start([](CThread* t) { static_cast<SOggThread*>(t->UserData())->Main(); }, this, "OggThread")) {
        g_pDebugConsole->Output("Error %d creating ogg thread\n", thread.CreationError());
        // started is still false, so Stop skips the join and only tears down the channels, buffers
        // and decode areas just made.
        Stop();
        return false;
    }
    started = true;
    return true;
}

// Sets quit under the lock and joins. Main closes the open channels itself when it sees quit. The
// loop here then closes any channel still open, deletes the buffers and frees the decode areas. A
// second call finds channelCount 0 and does nothing.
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

// Each pass reads the global suspension flag and publishes it. If not suspended, it copies every
// channel's request into snapshot and the worker-side fields under the lock, clearing the commands
// so each request is acted on once. It then processes every channel without the lock and sleeps
// out the rest of 16 ms.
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
                    // current follows requested on every pass, command or not, so Update's in-use
                    // check sees the latest sound on both sides.
                    ch.current = ch.requested;
                    ch.seekMs = int32_t(ch.requestedSeek * 1000.0f);
                    ch.maskInUse = ch.listenerMask;
                    ch.command = 0;
                }
            }
            // On quit, each open channel is closed and every channel marked inactive under the
            // lock before the thread returns to the join in Stop.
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
        // The pass length is (Timing_Time() - t0) / 1000 and is subtracted from 16. For example, a
        // pass of 5000 time units sleeps 11; a pass of 16000 or more does not sleep.
        const int64_t sleepMs = 16 - (Timing_Time() - t0) / 1000;
        if (sleepMs > 0) Thread_Sleep(int(sleepMs));
    }
}

// A closed channel with no command is skipped. A stop, or a new play, first closes any open
// stream, and a stop then ends the channel. A play opens the sound, reads its format, resets the
// source, optionally seeks, fills and starts. A seek alone restarts an open stream from the new
// point. Every channel still open is then serviced.
void SOggThread::Process(SOggChannel& ch, uint8_t command) {
    if (command == 0 && ch.state == STREAM_CLOSED) return;
    // Only an exact CMD_STOP, or a byte with the play bit, closes the running stream. A lone seek
    // reuses it.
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
        // ov_info with -1 gives the format of the current logical bitstream. Missing info leaves
        // rate 0, and Refill then ends the play at the first fill.
        vorbis_info* info = ov_info(&ch.file, -1);
        ch.rate = info ? int32_t(info->rate) : 0;
        ch.channels = info ? info->channels : 0;
        ch.buffersRefilled = 0;
        // Detaching any buffer still attached leaves the source empty for the two buffers queued
        // below.
        alSourcei(ch.source, AL_BUFFER, 0);
        if (int32_t e = alGetError()) Log("AL Error %x detaching buffer", unsigned(e));
        // Looping is done by DecodeHalf rewinding the decoder into the buffers, so the source
        // itself is kept non-looping.
        alSourcei(ch.source, AL_LOOPING, 0);
        if (int32_t e = alGetError()) Log("AL Error %x set looping to false", unsigned(e));
        // PlaySound sets CMD_SEEK only for a positive start offset. For example, 1.25 s becomes
        // seekMs 1250, and the stream is positioned before the first decode.
        if ((command & CMD_SEEK) && ch.seekMs > 0) ov_time_seek(&ch.file, ch.seekMs);
        ch.nextHalf = 0;
        // On failure FillAndQueue has already closed and finished the channel, so there is nothing
        // to start.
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
    // Service also runs right after a play or seek, which is harmless with nothing processed yet.
    if (ch.state != STREAM_CLOSED) Service(ch);
}

// Static so that sync groups, which are workers but not decode threads, open slots the same way. A
// streamed sound is opened from its bundle file with ov_open; ov_clear later closes that file, and
// on an open failure it is closed here. Anything else decodes from compressedData in memory.
bool SOggThread::OpenChannel(SOggWorker& w, SOggChannel& ch) {
    SAudioAsset* sound = ch.current;
    if (!sound) return false;
    if (sound->streamed) {
        FILE* f = fopen(sound->bundlePath.c_str(), "rb");
        if (!f) {
            w.Log("Could not open Ogg file %s\n", sound->bundlePath.c_str());
            return false;
        }
        const int r = ov_open(f, &ch.file, nullptr, 0);
        if (r < 0) {
            fclose(f);
            w.Log("ov_open error %d\n", r);
            return false;
        }
        return true;
    }
    // The offset is reset to 0 on every open, so each play reads from the first byte.
    ch.memory = SOggMemory{sound->compressedData, sound->compressedSize, 0};
    const int r = ov_open_callbacks(&ch.memory, &ch.file, nullptr, 0, kMemoryCallbacks);
    if (r < 0) {
        w.Log("ov_open_callbacks error %d\n", r);
        return false;
    }
    return true;
}

// Decodes both halves. If the first gives nothing, the channel is closed and finished and false is
// answered. If only the second gives nothing, one buffer is queued and the state becomes ENDED.
// For example, a 10000-byte clip played once queues a single buffer, which drains before Service
// closes the channel.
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

// Each buffer the source has finished is unqueued and counted. Unless the stream has ended, it is
// refilled with the next half and requeued; an empty refill marks the stream ENDED. A stopped
// source is then either closed and finished, when ended, or started again.
void SOggThread::Service(SOggChannel& ch) {
    int32_t processed = 0;
    alGetSourcei(ch.source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        int32_t id = 0;
        alSourceUnqueueBuffers(ch.source, 1, &id);
        // A name of 0 or less means nothing came off the queue, so the loop stops rather than
        // counting phantom buffers.
        if (id <= 0) break;
        ++ch.buffersRefilled;
        // Once ended, finished buffers are only counted and not requeued, so the queue drains to
        // nothing.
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

// Stops and empties the source and frees the decoder, closing the file for ov_open streams. It
// leaves active alone: Finish clears it, so a play that replaces the stream keeps the voice
// active.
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

// Decodes up to one half (16384 bytes) into the channel's next half, rewinding
// at the end with loop; the half flips in every case. Answers the bytes (0:
// nothing, also after a read error) and where they are.
int32_t DecodeHalf(SOggWorker& w, SOggChannel& ch, bool loop, uint8_t** where) {
    // nextHalf alternates 0 and 1, so each call writes into the half the previous call did not
    // use.
    uint8_t* half = ch.decode + size_t(ch.nextHalf) * kHalfBytes;
    *where = half;
    int32_t got = 0;
    // Starts true so the first end of stream may rewind. It turns false after a rewind and true
    // again once bytes arrive. For example, an empty looping stream reads 0, rewinds, reads 0
    // again and stops with 0 bytes.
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
            // Raw offset 0 is the start of the physical stream, so a looped sound restarts from
            // its first sample.
            const int r = ov_raw_seek(&ch.file, 0);
            if (r != 0) {
                w.Log("ov_raw_seek error %d\n", r);
                break;
            }
            readSinceRewind = false;
        } else {
            w.Log("ov_read error: %d\n", int(n));
            // A read error discards the whole half rather than upload a partial one. Callers take
            // the 0 as the end of the stream.
            got = 0;
            break;
        }
    }
    ch.nextHalf ^= 1;
    return got;
}

// Uploads the decoded half into the given buffer as 16-bit data at the stream's rate. It answers 0
// whenever the rate is unknown, so such a stream ends at its first fill even if bytes were
// decoded.
int32_t SOggThread::Refill(SOggChannel& ch, int32_t buffer, bool loop) {
    uint8_t* half = nullptr;
    const int32_t got = DecodeHalf(*this, ch, loop, &half);
    if (got > 0 && ch.rate > 0) alBufferData(buffer, FormatOf(ch.channels), half, got, ch.rate);
    return ch.rate > 0 ? got : 0;
}

// ---- sync groups ---------------------------------------------------------------------------

namespace {

// Each mix half starts on a 128-byte boundary.
constexpr size_t kMixAlignment = 128;
// 32895 is 2 * 16384 plus 127, the most that rounding the start up to a multiple of 128 can skip.
constexpr size_t kMixAllocation = 32895;  // two halves and room to align them

int32_t SourceStateOf(int32_t source) {
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Unqueues as many buffers as the source reports queued, one per call. It is used before a group
// source is stopped for good or restarted.
void UnqueueAll(int32_t source) {
    int32_t queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        int32_t id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
    }
}

}  // namespace

// One thread and one AL source mixing up to slotCount sounds into a single 16-bit stream. Before
// each block, every slot's decoder is put at the group's frame position, so the sounds stay in
// step. The main thread fills slots and posts start, stop, pause and resume requests under the
// lock; the group thread takes them each pass and keeps two mixed blocks queued.
struct SOggSyncGroup : SOggWorker {
    // Set by Begin when a slot cannot be opened. The thread then ends itself, FlushLog reports it,
    // and Update destroys the group.
    std::atomic<bool> failed{false};
    bool quit = false;  // under the lock
    bool started = false;
    std::unique_ptr<SOggChannel[]> slots;
    int32_t slotCount = 0;
    // The next free slot. It never decreases, so a group takes at most slotCount sounds in its
    // life.
    int32_t soundsAdded = 0;  // main thread
    int32_t index = 0;
    std::vector<uint8_t> snapshot;
    CThread thread;
    // Requests, written by the main thread and taken by the group thread, both under the lock.
    bool stopRequest = false, startRequest = false, pauseRequest = false, resumeRequest = false;
    bool looping = false;
    // Follows start and stop requests, not the AL state. IsSyncGroupPlaying answers it.
    std::atomic<bool> playing{false};
    // Frames mixed so far, including blocks still queued. MixChannels seeks each slot to this
    // position modulo the slot's length.
    int64_t position = 0;                    // frames mixed so far (group thread)
    std::atomic<int64_t> playedFrames{0};    // frames of the blocks already unqueued
    // The times the source was found stopped with sounds in play and restarted. DrawDebug shows it
    // as fails.
    std::atomic<int32_t> underruns{0};
    uint8_t* mixAllocation = nullptr;
    int16_t* halves[2] = {nullptr, nullptr};
    int32_t currentHalf = 0;
    int32_t alBuffers[2] = {0, 0};
    int32_t source = 0;
    // Group thread only: the slots in play and the stream format of slot 0.
    int32_t inPlay = 0;
    int32_t rate = 0, channels = 0;

    // Quit joins the thread and frees everything, so resetting the group's pointer ends it
    // completely.
    ~SOggSyncGroup() { Quit(); }

    bool Start();
    void Quit();
    void Free();
    int32_t AddSound(SAudioAsset* sound, bool loop, uint32_t listenerMask, float startOffset);
    void Main();
    bool Begin();
    void MixChannels(int16_t* mix);
    int32_t DecodeMix(SOggChannel& ch, int16_t* mix, bool loop);
    void CloseSlot(SOggChannel& ch);
    // Frames in one 16384-byte block at the group's channel count: 4096 for stereo, 8192 for mono.
    // A count of 0 is taken as 1.
    int32_t FramesPerHalf() const { return kHalfBytes / (2 * std::max(channels, 1)); }
    // Answers failed, so one call lets Update both print a group's messages and drop a failed
    // group.
    bool FlushLog() {
        SOggWorker::FlushLog(index);
        return failed.load();
    }
};

// ---- the manager ---------------------------------------------------------------------------

COggAudio::COggAudio() = default;
COggAudio::~COggAudio() { Shutdown(); }

// Stops any previous threads first and uses at least one thread. Channels are rounded down to a
// multiple of the thread count; for example, 30 voices over 4 threads gives 28 channels, 7 per
// thread. Threads are only created here; ThreadFor starts them on first use.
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

// A source index picks thread index % threads and channel index / threads. For example, with 4
// threads, source 9 is thread 1, channel 2, whose voiceIndex is 1 + 4 * 2 = 9. It answers null for
// a bad index or a thread that has not started; with start false a thread is never started just to
// be queried.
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

// -1 for a thread not started or a channel outside its range; otherwise the voice index the
// channel serves.
int32_t COggAudio::ChannelVoice(int32_t t, int32_t j) const {
    if (!ThreadStarted(t) || j < 0 || j >= m_threads[size_t(t)]->channelCount) return -1;
    return m_threads[size_t(t)]->channels[size_t(j)].voiceIndex;
}

// With a sync group, the sound takes that group's next slot, and the slot number is answered (0
// when there is no such group). Otherwise a sound, and a bundle path when streamed, are required.
// The play request is written under the lock: play, loop and seek bits, mask, offset and sound.
// The answer is the channel's index within its thread.
int32_t COggAudio::PlaySound(int32_t sourceIndex, SAudioAsset* sound, bool loop, uint32_t listenerMask,
                             int32_t syncGroup, float startOffset) {
    if (syncGroup != -1) {
        SOggSyncGroup* g = SyncGroup(syncGroup);
        return g ? g->AddSound(sound, loop, listenerMask, startOffset) : 0;
    }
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

// Assigning rather than OR-ing drops any play or seek not yet taken, so Process sees an exact
// stop, closes the stream and ends the channel.
void COggAudio::StopSound(int32_t sourceIndex) {
    SOggThread* t = ThreadFor(sourceIndex, true);
    if (!t) return;
    MutexLock l(t->lock);
    t->channels[size_t(sourceIndex / int32_t(m_threads.size()))].command = CMD_STOP;
}

// A playing source is paused here on the main thread, and an already paused one is left alone. In
// any other state only the pause bit is added to the pending command byte.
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

// A paused source is played again here, and a playing one is left alone. In any other state only
// the pause bit is removed from the pending command byte.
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

// On the next pass, Process opens at this point when a play is also pending, or restarts an open
// stream from it.
void COggAudio::SetPosition(int32_t sourceIndex, float seconds) {
    SOggThread* t = ThreadFor(sourceIndex, true);
    if (!t) return;
    MutexLock l(t->lock);
    SOggChannel& ch = t->channels[size_t(sourceIndex / int32_t(m_threads.size()))];
    ch.requestedSeek = seconds;
    ch.command |= CMD_SEEK;
}

// Never starts a thread. The refill count and source name are read without the lock, the requested
// offset under it.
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

// A streamed sound without a path has one looked up first, so Ogg_ReadSoundInfo can open its file.
void COggAudio::ReadSoundInfo(SAudioAsset* sound) {
    if (!sound) return;
    if (sound->streamed && sound->bundlePath.empty()) Audio_FindBundlePath(sound);
    Ogg_ReadSoundInfo(sound);
}

// Runs each tick on the main thread. It prints the threads' messages and releases each active ogg
// voice whose channel has ended. It frees each destroyed stream that no channel or group still
// names, and drops groups that failed.
void COggAudio::Update(std::vector<std::unique_ptr<SAudioVoice>>& voices) {
    for (auto& t : m_threads) {
        if (!t->started) continue;
        t->FlushLog();
        for (int32_t j = 0; j < t->channelCount; ++j) {
            SOggChannel& ch = t->channels[size_t(j)];
            // Channel voice indices grow with j, so once one is past the voice list every later
            // one is too.
            if (ch.voiceIndex >= int32_t(voices.size())) break;
            SAudioVoice* v = voices[size_t(ch.voiceIndex)].get();
            if (!v->active || !v->ogg) continue;
            bool active = false;
            {
                MutexLock l(t->lock);
                active = ch.active;
            }
            // The voice is released after the lock is dropped.
            if (!active) Audio_VoiceRelease(v);
        }
    }
    // Walked from the end and reset rather than erased, so the other streams keep their indices.
    for (size_t i = g_AudioStreams.size(); i-- > 0;) {
        SAudioAsset* stream = g_AudioStreams[i].get();
        if (!stream || !stream->destroyed) continue;
        bool inUse = false;
        for (auto& t : m_threads) {
            if (!t->started) continue;
            MutexLock l(t->lock);
            for (int32_t j = 0; j < t->channelCount && !inUse; ++j) {
                const SOggChannel& ch = t->channels[size_t(j)];
                // Both fields are checked because the thread may not yet have taken the newest
                // request into current.
                inUse = ch.active && (ch.current == stream || ch.requested == stream);
            }
        }
        // A sync group keeps its sounds until it goes: a later start reopens them.
        for (auto& g : m_syncGroups) {
            if (!g || inUse) continue;
            MutexLock l(g->lock);
            for (int32_t j = 0; j < g->slotCount && !inUse; ++j)
                inUse = g->slots[size_t(j)].current == stream || g->slots[size_t(j)].requested == stream;
        }
        if (!inUse) g_AudioStreams[i].reset();
    }
    // A group whose sound could not be opened has ended its thread.
    for (auto& g : m_syncGroups)
        if (g && g->FlushLog()) g.reset();
}

// Sets the flag, then, for each started thread, waits until its next pass acknowledges it or the
// thread is no longer running. A thread in the middle of a pass finishes that pass first.
void COggAudio::Suspend() {
    g_OggSuspended = true;
    for (auto& t : m_threads) {
        if (!t->started) continue;
        while (!t->suspended.load() && t->thread.IsRunning()) Thread_Sleep(1);
        g_pDebugConsole->Output("Ogg thread %d suspended\n", t->index);
    }
}

void COggAudio::Resume() { g_OggSuspended = false; }

// Stops every decode thread, then destroys the sync groups, whose destructors join their threads.
void COggAudio::Shutdown() {
    for (auto& t : m_threads) t->Stop();
    m_threads.clear();
    m_syncGroups.clear();
    m_debugSyncGroup = -1;
}

// Slot count is channels per thread, at least 1; for example, 28 channels over 4 threads gives 7
// slots. Slots have no source of their own; the group's single source starts at gain 0, and Begin
// raises it to 1 once both blocks are queued.
bool SOggSyncGroup::Start() {
    const int32_t threads = g_OggAudio ? std::max(g_OggAudio->ThreadCount(), 1) : 4;
    const int32_t total = g_OggAudio ? g_OggAudio->ChannelCount() : 0;
    slotCount = std::max(total / threads, 1);
    slots = std::make_unique<SOggChannel[]>(size_t(slotCount));
    for (int32_t j = 0; j < slotCount; ++j) {
        SOggChannel& ch = slots[size_t(j)];
        ch.source = -1;
        ch.voiceIndex = -1;
        ch.decode = static_cast<uint8_t*>(VN_AllocClear(2 * kHalfBytes));
    }
    mixAllocation = static_cast<uint8_t*>(VN_AllocClear(kMixAllocation));
    // Rounds the address up to a multiple of 128. For example, 0x1010 + 127 = 0x108F, masked to
    // 0x1080.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(mixAllocation) + kMixAlignment - 1) & ~uintptr_t(kMixAlignment - 1);
    halves[0] = reinterpret_cast<int16_t*>(base);
    halves[1] = reinterpret_cast<int16_t*>(base + kHalfBytes);
    alGenSources(1, &source);
    alSourcef(source, AL_GAIN, 0);
    alSourcei(source, AL_SOURCE_DISTANCE_MODEL, 0);
    alSourcei(source, AL_SOURCE_UNPANNED, 1);
    alGenBuffers(2, alBuffers);
    currentHalf = 0;
    snapshot.assign(size_t(slotCount), 0);
    if (!thread.Start([](CThread* t) { static_cast<SOggSyncGroup*>(t->UserData())->Main(); }, this, "Ogg Sync Thread")) {
        g_pDebugConsole->Output("Error %d creating ogg thread\n", thread.CreationError());
        Free();
        return false;
    }
    started = true;
    return true;
}

// Sets quit under the lock and joins. It prints the last messages and then frees. Free runs even
// when the thread never started.
void SOggSyncGroup::Quit() {
    if (started) {
        {
            MutexLock l(lock);
            quit = true;
        }
        thread.Join();
        started = false;
        FlushLog();
    }
    Free();
}

// The source is stopped, emptied and deleted before the buffers, since AL will not delete a buffer
// still queued on a source. Open slot decoders are cleared, and the decode and mix areas are
// freed.
void SOggSyncGroup::Free() {
    if (source > 0) {
        alSourceStop(source);
        UnqueueAll(source);
        alDeleteSources(1, &source);
        source = 0;
    }
    if (alBuffers[0] > 0 || alBuffers[1] > 0) alDeleteBuffers(2, alBuffers);
    alBuffers[0] = alBuffers[1] = 0;
    for (int32_t j = 0; j < slotCount; ++j) {
        SOggChannel& ch = slots[size_t(j)];
        if (ch.state != STREAM_CLOSED) ov_clear(&ch.file);
        ch.state = STREAM_CLOSED;
        VN_Free(ch.decode);
        ch.decode = nullptr;
    }
    slots.reset();
    slotCount = 0;
    VN_Free(mixAllocation);
    mixAllocation = nullptr;
    halves[0] = halves[1] = nullptr;
}

// Takes the next slot and writes its request under the lock. A full group prints a message and
// answers slotCount, which names no slot. A slot is only opened when the group starts.
int32_t SOggSyncGroup::AddSound(SAudioAsset* sound, bool loop, uint32_t listenerMask, float startOffset) {
    const int32_t slot = soundsAdded;
    if (slot >= slotCount) {
        g_pDebugConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return slot;
    }
    ++soundsAdded;
    MutexLock l(lock);
    SOggChannel& ch = slots[size_t(slot)];
    ch.command = CMD_PLAY | (loop ? CMD_LOOP : 0);
    ch.listenerMask = listenerMask;
    ch.requestedSeek = startOffset > 0 ? startOffset : 0;
    ch.requested = sound;
    ch.active = true;
    ch.buffersRefilled = 0;
    return slot;
}

// The decoder is cleared on the group thread without the lock; only the active flag is changed
// under it.
void SOggSyncGroup::CloseSlot(SOggChannel& ch) {
    ov_clear(&ch.file);
    ch.state = STREAM_CLOSED;
    MutexLock l(lock);
    ch.active = false;
}

// Decodes one half of the slot and adds it into mix. The gain ramps linearly from the last applied
// gain to the sound's current gain. For example, going from 1.0 to 0.5 over 8192 samples, sample
// 4096 gets 0.75. Sums are clamped to ±32767. A slot whose sound is gone ramps to 0.
int32_t SOggSyncGroup::DecodeMix(SOggChannel& ch, int16_t* mix, bool loop) {
    uint8_t* bytes = nullptr;
    const int32_t got = DecodeHalf(*this, ch, loop, &bytes);
    const float target = ch.current ? ch.current->gain : 0.0f;
    // Samples count every channel: 16384 bytes is 8192 samples, whether mono or interleaved
    // stereo.
    const int32_t samples = got / 2;
    if (samples > 0) {
        const int16_t* decoded = reinterpret_cast<const int16_t*>(bytes);
        const float from = ch.groupGain;
        const float step = (target - from) / float(samples);
        for (int32_t k = 0; k < samples; ++k) {
            const float gain = from + step * float(k);
            const int32_t value = int32_t(float(mix[k]) + float(decoded[k]) * gain);
            mix[k] = int16_t(std::clamp(value, -32767, 32767));
        }
    }
    // Stored even when nothing was decoded, so the next block ramps from this gain.
    ch.groupGain = target;
    return got;
}

// For each slot in play that is open, a block is decoded at the group position, unless both the
// last and the current gain are below 0.01. A skipped silent slot stays aligned because it is
// seeked again before its next decode. A slot that yields nothing is closed.
void SOggSyncGroup::MixChannels(int16_t* mix) {
    for (int32_t j = 0; j < inPlay; ++j) {
        SOggChannel& ch = slots[size_t(j)];
        if (ch.state == STREAM_CLOSED || !ch.current) continue;
        if (ch.groupGain < 0.01f && ch.current->gain < 0.01f) continue;
        ++ch.buffersRefilled;
        // Every sound is put back on the group's clock before each block.
        const int64_t target = ch.syncLength > 0 ? position % ch.syncLength : position;
        if (ov_pcm_tell(&ch.file) != target) ov_pcm_seek(&ch.file, target);
        if (DecodeMix(ch, mix, looping) == 0) CloseSlot(ch);
    }
}

// Clears both halves and the counters, and sets inPlay from the last slot with a sound. Every such
// slot is reopened from the start; a slot that fails marks the group failed. Slot 0 sets the
// format. The first block is mixed while opening and the second through MixChannels, then both are
// uploaded and queued, and the source is started at gain 1.
bool SOggSyncGroup::Begin() {
    memset(halves[0], 0, kHalfBytes);
    memset(halves[1], 0, kHalfBytes);
    position = 0;
    playedFrames = 0;
    inPlay = 0;
    for (int32_t j = 0; j < slotCount; ++j)
        if (slots[size_t(j)].current) inPlay = j + 1;
    currentHalf = 0;
    for (int32_t j = 0; j < inPlay; ++j) {
        SOggChannel& ch = slots[size_t(j)];
        if (ch.state != STREAM_CLOSED) {
            ov_clear(&ch.file);
            ch.state = STREAM_CLOSED;
        }
        if (!ch.current) continue;
        ch.groupGain = ch.current->gain;
        if (!SOggThread::OpenChannel(*this, ch)) {
            Log("failed to open stream file!");
            failed = true;
            return false;
        }
        ch.state = STREAM_LOOP;
        vorbis_info* info = ov_info(&ch.file, -1);
        ch.rate = info ? int32_t(info->rate) : 0;
        ch.channels = info ? info->channels : 0;
        ch.buffersRefilled = 0;
        ch.nextHalf = 0;
        const int64_t total = ov_pcm_total(&ch.file, -1);
        ch.syncLength = total > 0 ? total : INT64_MAX;
        // A slot below 0.01 gain is not decoded for the first block. Its first decode comes in
        // MixChannels, whose seek puts it at the group position.
        if (ch.current->gain >= 0.01f && DecodeMix(ch, halves[0], looping) == 0) CloseSlot(ch);
    }
    SOggChannel& first = slots[0];
    rate = first.rate;
    channels = first.channels;
    // No format from slot 0 means nothing plays. inPlay 0 stops all mixing, and false is answered
    // without setting failed.
    if (rate <= 0 || channels <= 0) {
        inPlay = 0;
        return false;
    }
    const int32_t format = FormatOf(channels);
    alBufferData(alBuffers[0], format, halves[0], kHalfBytes, rate);
    // After the first block, position is one block's frames, so MixChannels seeks each slot there
    // for the second.
    position += FramesPerHalf();
    currentHalf = 1;
    MixChannels(halves[1]);
    alBufferData(alBuffers[1], format, halves[1], kHalfBytes, rate);
    position += FramesPerHalf();
    alSourceQueueBuffers(source, 2, alBuffers);
    alSourcePlay(source);
    alSourcef(source, AL_GAIN, 1);
    // Both halves are queued. The first buffer to come back is refilled through half 0.
    currentHalf = 0;
    return true;
}

// Each pass takes the requests, the command bytes and the slot sounds under the lock. On failure
// or quit the source is stopped, the slots closed and marked inactive, and the thread returns. A
// start while playing is logged and ignored. Otherwise a start runs Begin, a stop empties the
// source, and each finished buffer is refilled with the next mixed block. A source that ran dry is
// restarted and the underrun counted; pause and resume are then applied.
void SOggSyncGroup::Main() {
    for (;;) {
        const int64_t t0 = Timing_Time();
        const bool isSuspended = g_OggSuspended.load();
        suspended.store(isSuspended);
        bool again = false;
        if (!isSuspended) {
            bool quitting = false, start = false, stop = false, pause = false, resume = false;
            {
                MutexLock l(lock);
                quitting = quit;
                start = startRequest;
                stop = stopRequest;
                pause = pauseRequest;
                resume = resumeRequest;
                startRequest = stopRequest = pauseRequest = resumeRequest = false;
                for (int32_t j = 0; j < slotCount; ++j) {
                    SOggChannel& ch = slots[size_t(j)];
                    snapshot[size_t(j)] = ch.command;
                    ch.current = ch.requested;
                    ch.command = 0;
                }
            }
            if (failed || quitting) {
                alSourceStop(source);
                UnqueueAll(source);
                for (int32_t j = 0; j < slotCount; ++j) {
                    SOggChannel& ch = slots[size_t(j)];
                    if (ch.state != STREAM_CLOSED) CloseSlot(ch);
                    MutexLock l(lock);
                    ch.active = false;
                }
                return;
            }
            const int32_t state = SourceStateOf(source);
            if (start && state == AL_PLAYING) {
                Log("OggSyncThread already playing, ignoring new play request\n");
                // again skips the sleep, so the next pass follows at once.
                again = true;
            } else {
                // continue skips the sleep; the next pass sees failed and takes the exit path.
                if (start && !Begin() && failed) continue;
                if (stop) {
                    alSourceStop(source);
                    UnqueueAll(source);
                    inPlay = 0;
                }
                // The state was read before the start or stop. After a stop, inPlay is 0, so a
                // stopped source is neither refilled nor restarted.
                if (state == AL_PLAYING || (state == AL_STOPPED && inPlay > 0)) {
                    int32_t processed = 0;
                    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
                    for (int32_t i = 0; i < processed; ++i) {
                        int32_t id = 0;
                        alSourceUnqueueBuffers(source, 1, &id);
                        if (id <= 0) break;
                        // Every buffer that comes back adds one block's frames to playedFrames,
                        // which the track position builds on.
                        playedFrames += FramesPerHalf();
                        int16_t* half = halves[currentHalf];
                        memset(half, 0, kHalfBytes);
                        MixChannels(half);
                        alBufferData(id, FormatOf(channels), half, kHalfBytes, rate);
                        currentHalf ^= 1;
                        position += FramesPerHalf();
                        alSourceQueueBuffers(source, 1, &id);
                    }
                    const int32_t now = SourceStateOf(source);
                    // Restarting only while sounds are in play keeps a stopped group silent.
                    if (now == AL_STOPPED && inPlay > 0) {
                        alSourcePlay(source);
                        ++underruns;
                    } else if (pause && now == AL_PLAYING) {
                        alSourcePause(source);
                    }
                }
                if (resume && SourceStateOf(source) == AL_PAUSED) alSourcePlay(source);
            }
        }
        if (again) continue;
        const int64_t sleepMs = 16 - (Timing_Time() - t0) / 1000;
        if (sleepMs > 0) Thread_Sleep(int(sleepMs));
    }
}

// null for an index out of range or a slot left empty by DestroySyncGroup.
SOggSyncGroup* COggAudio::SyncGroup(int32_t group) const {
    if (group < 0 || group >= int32_t(m_syncGroups.size())) return nullptr;
    return m_syncGroups[size_t(group)].get();
}

// Reuses the first empty slot, else appends; for example, with [A, null, C] the new group gets 1.
// The index is set before Start so the thread's messages carry it. A failed start answers -1 and
// leaves the table unchanged. Capacity grows in steps of 8.
int32_t COggAudio::CreateSyncGroup(bool looping) {
    auto group = std::make_unique<SOggSyncGroup>();
    group->looping = looping;
    size_t slot = m_syncGroups.size();
    for (size_t i = 0; i < m_syncGroups.size(); ++i)
        if (!m_syncGroups[i]) {
            slot = i;
            break;
        }
    group->index = int32_t(slot);
    if (!group->Start()) return -1;
    if (slot == m_syncGroups.size()) {
        if (m_syncGroups.capacity() == slot) m_syncGroups.reserve(slot + 8);
        m_syncGroups.push_back(nullptr);
    }
    m_syncGroups[slot] = std::move(group);
    return int32_t(slot);
}

void COggAudio::DestroySyncGroup(int32_t group) {
    if (!SyncGroup(group)) return;
    m_syncGroups[size_t(group)].reset();  // quits and joins its thread
    if (m_debugSyncGroup == group) m_debugSyncGroup = -1;
}

// A group with no sound added is not started. playing turns true at once, before the thread takes
// the request.
void COggAudio::StartSyncGroup(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    if (!g || g->soundsAdded <= 0) return;
    MutexLock l(g->lock);
    g->startRequest = true;
    g->playing = true;
}

void COggAudio::StopSyncGroup(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    if (!g) return;
    MutexLock l(g->lock);
    g->stopRequest = true;
    g->playing = false;
}

void COggAudio::PauseSyncGroup(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    if (!g) return;
    MutexLock l(g->lock);
    g->pauseRequest = true;
}

void COggAudio::ResumeSyncGroup(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    if (!g) return;
    MutexLock l(g->lock);
    g->resumeRequest = true;
}

bool COggAudio::IsSyncGroupPlaying(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    return g && g->playing.load();
}

int32_t COggAudio::SyncGroupUnderruns(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    return g ? g->underruns.load() : -1;
}

int32_t COggAudio::SyncGroupSource(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    return g ? g->source : 0;
}

// Uses the rate of slot 0's sound, reading its info when unknown, or 44100 otherwise. Frames are
// those of unqueued blocks, plus finished but still queued blocks, plus the offset into the
// current one. For example, 12288 + 1 * 4096 + 1000 = 17384 stereo frames at 44100 Hz is about
// 0.394 s. -1 when there is no group.
float COggAudio::GetSyncGroupTrackPos(int32_t group) {
    SOggSyncGroup* g = SyncGroup(group);
    if (!g) return -1.0f;
    int32_t rate = 44100;
    SAudioAsset* first = nullptr;
    {
        MutexLock l(g->lock);
        if (g->slotCount > 0) first = g->slots[0].requested;
    }
    if (first) {
        if (first->sampleRate <= 0) ReadSoundInfo(first);
        if (first->sampleRate > 0) rate = first->sampleRate;
    }
    int32_t processed = 0, offset = 0;
    alGetSourcei(g->source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(g->source, AL_SAMPLE_OFFSET, &offset);
    const int32_t channels = first && first->channels > 0 ? first->channels : 1;
    const int64_t frames = g->playedFrames.load() + int64_t(processed) * (kHalfBytes / (2 * channels)) + offset;
    return float(double(frames) / double(rate));
}

// Draws only when a debug group is chosen and a drawer exists. Slot sounds are copied under the
// lock and AL is queried without it. One line per sound shows its file, format, length and wrapped
// position, coloured by the source's state.
void COggAudio::DrawDebug() {
    const SAudioDebugDraw* draw = Audio_GetDebugDraw();
    if (m_debugSyncGroup == -1 || !draw) return;
    char text[512];
    const int32_t used = int32_t(m_syncGroups.size());
    SOggSyncGroup* g = SyncGroup(m_debugSyncGroup);
    if (!g) {
        snprintf(text, sizeof text, "Audio Sync Count %d", used);
        draw->PrintOutlined(0xFF000000u, 0xFFFFFFFFu, 10, 100, text);
        return;
    }
    const float line = float(draw->LineHeight());
    snprintf(text, sizeof text, "Audio Sync Count %d Debug %d, %d channels, %d fails", used, m_debugSyncGroup,
             g->soundsAdded, g->underruns.load());
    draw->PrintOutlined(0xFF000000u, 0xFFFFFFFFu, 10, 100, text);
    float y = 100 + 2 * line;
    int32_t queued = 0, offset = 0, state = 0;
    alGetSourcei(g->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(g->source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(g->source, AL_SOURCE_STATE, &state);
    SAudioAsset* first = nullptr;
    std::vector<SAudioAsset*> sounds;
    {
        MutexLock l(g->lock);
        // At most soundsAdded slots are copied, and never more than the group has.
        for (int32_t j = 0; j < std::min(g->soundsAdded, g->slotCount); ++j) sounds.push_back(g->slots[size_t(j)].requested);
    }
    if (!sounds.empty()) first = sounds[0];
    for (int32_t b = 0; b < queued; ++b) draw->FillRect(0xFFFFFFFFu, 10 + 105.0f * float(b), y, 100, line);
    if (queued > 0) {
        const int32_t channels = first && first->channels > 0 ? first->channels : 1;
        draw->FillRect(0xFF0000FFu, 10 + float(channels) * 0.012207031f * float(offset), y, 1, line);
    }
    snprintf(text, sizeof text, "%d buffers queued", queued);
    draw->PrintOutlined(0xFF000000u, 0xFFFFFFFFu, 10, y, text);
    y += 2 * line;
    const int64_t position = g->playedFrames.load();
    for (size_t j = 0; j < sounds.size(); ++j, y += line) {
        SAudioAsset* s = sounds[j];
        uint32_t colour = 0xFF0000FFu;
        int32_t channels = 1, rate = 44100;
        int64_t syncLength = INT64_MAX, total = 0;
        if (s) {
            if (s->sampleRate <= 0) ReadSoundInfo(s);
            channels = s->channels;
            rate = s->sampleRate;
            // Uses the same total frames as Begin's ov_pcm_total, so the position shown wraps like
            // the mix does.
            syncLength = s->totalFrames > 0 ? s->totalFrames : INT64_MAX;
            if (state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED) total = s->totalFrames;
            switch (state) {
                case AL_INITIAL: colour = 0xFF00FFFFu; break;
                case AL_PAUSED: colour = 0xFFFF0000u; break;
                case AL_STOPPED: colour = 0xFFFF00FFu; break;
                case AL_PLAYING: colour = s->gain > 0.01f ? 0xFF00FF00u : 0xFF0000FFu; break;
                default: break;
            }
        }
        snprintf(text, sizeof text, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", int32_t(j),
                 s ? s->fileName.c_str() : "NULL", (long long)total, channels, rate, (long long)syncLength,
                 (long long)(syncLength > 0 ? position % syncLength : position));
        draw->PrintOutlined(0xFF000000u, colour, 10, y, text);
    }
}

// Builds a group on the stack with no thread, source or buffers, and opens each sound as a looping
// slot. It then mixes the given number of blocks through the same MixChannels the group thread
// uses. It answers the block count, or 0 when a sound cannot be opened. On every return the
// destructor frees the slots and mix area without any AL call.
int32_t OggSync_MixBlocks(SAudioAsset* const* sounds, int32_t count, int32_t blocks) {
    SOggSyncGroup g;
    g.looping = true;
    g.slotCount = count;
    g.slots = std::make_unique<SOggChannel[]>(size_t(count));
    g.mixAllocation = static_cast<uint8_t*>(VN_AllocClear(kMixAllocation));
    const uintptr_t base = (reinterpret_cast<uintptr_t>(g.mixAllocation) + kMixAlignment - 1) & ~uintptr_t(kMixAlignment - 1);
    g.halves[0] = reinterpret_cast<int16_t*>(base);
    g.halves[1] = reinterpret_cast<int16_t*>(base + kHalfBytes);
    for (int32_t j = 0; j < count; ++j) {
        SOggChannel& ch = g.slots[size_t(j)];
        ch.decode = static_cast<uint8_t*>(VN_AllocClear(2 * kHalfBytes));
        ch.current = sounds[j];
        if (!SOggThread::OpenChannel(g, ch)) return 0;
        ch.state = STREAM_LOOP;
        vorbis_info* info = ov_info(&ch.file, -1);
        ch.channels = info ? info->channels : 0;
        const int64_t total = ov_pcm_total(&ch.file, -1);
        ch.syncLength = total > 0 ? total : INT64_MAX;
        // Starting at the sound's gain gives the first block no ramp.
        ch.groupGain = sounds[j]->gain;
    }
    g.inPlay = count;
    g.channels = g.slots[0].channels;
    for (int32_t b = 0; b < blocks; ++b) {
        int16_t* half = g.halves[g.currentHalf];
        memset(half, 0, kHalfBytes);
        g.MixChannels(half);
        g.currentHalf ^= 1;
        g.position += g.FramesPerHalf();
    }
    return blocks;
}

// ---- whole sounds --------------------------------------------------------------------------

bool Audio_FindBundlePath(SAudioAsset* sound) {
    // Stores the path only when the bundle file exists. Answers whether the asset now has a path,
    // an earlier one included.
    const std::string path = LoadSave_BundlePath(sound->fileName.c_str());
    if (!path.empty() && LoadSave_BundleFileExists(path.c_str())) sound->bundlePath = path;
    return !sound->bundlePath.empty();
}

// Decodes a whole sound into one AL buffer and answers its name, or 0. Missing data, a failed
// open, an unknown size or more than 1 GiB are refused. Reading goes in chunks up to 1 MiB until
// the expected size or the end. The result is trimmed to whole frames, and empty data, no rate or
// more than two channels are rejected.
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
    // Bytes per 16-bit frame: 2 for mono, 4 for anything else.
    const int32_t frameBytes = channels == 1 ? 2 : 4;
    const int64_t total = ov_pcm_total(&file, -1);
    // For example, 441000 stereo frames expect 1764000 bytes.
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
        // Each read asks for at most 1 MiB, so the request fits the int that ov_read takes.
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
    // Drops a partial frame. For example, 1763998 stereo bytes become 1763996.
    got -= got % frameBytes;
    if (got <= 0 || rate <= 0 || channels > 2) {
        VN_Free(data);
        return 0;
    }
    int32_t buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, FormatOf(channels), data, int32_t(got), rate);
    // Either an AL error or a buffer name of 0 or less rejects the result; a buffer that was made
    // is deleted.
    if (Audio_CheckALError("DecompressOgg: alBufferData") != AL_NO_ERROR || buffer <= 0) {
        if (buffer > 0) alDeleteBuffers(1, &buffer);
        VN_Free(data);
        return 0;
    }
    return buffer;
}

// Opens the sound only to read its rate, channels and total frames, and sets length to frames /
// rate. For example, 441000 frames at 44100 Hz is 10 s. A sound that cannot be opened keeps its
// fields. Missing info gives rate 0, one channel and length 0.
void Ogg_ReadSoundInfo(SAudioAsset* sound) {
    if (!sound) return;
    OggVorbis_File file{};
    SOggMemory memory;
    if (sound->streamed) {
        if (sound->bundlePath.empty() && !Audio_FindBundlePath(sound)) {
            g_pDebugConsole->Output("can't find file for %s at %s\n", sound->fileName.c_str(),
                                    LoadSave_BundlePath(sound->fileName.c_str()).c_str());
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
