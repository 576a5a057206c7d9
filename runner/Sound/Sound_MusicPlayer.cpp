// The music player (see Sound_MusicPlayer.h). The MP3 decoder stays inside this
// file: callers see a file name, a loop flag and a volume.
#include "Sound/Sound_MusicPlayer.h"

#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "Platform/DebugConsole.h"
#include "Platform/Platform_IOS.h"
#include "Sound/VOZadaDO/AL.h"
#include "Variable/Variable_Global.h"

namespace {

// Four buffers of a quarter second at 44.1 kHz: about a second queued, so a
// frame that takes long does not starve the music between two refills.
constexpr int32_t kBufferCount = 4;
constexpr int32_t kBufferFrames = 11025;
constexpr float kMusicFactor = 1.0f;

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Lower(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---- the decoder -----------------------------------------------------------------------------

// A block of decoded samples: 16-bit, interleaved, in the stream's layout.
struct SDecoded {
    int32_t frames = 0;
    int32_t rate = 0;
    int32_t channels = 0;
    bool failed = false;  // a decode error, logged; the stream is over
};

// One MP3 stream over a file.
class CMp3Decoder {
public:
    CMp3Decoder() = default;
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;
    ~CMp3Decoder() { Close(); }

    // False with the reason in *why when the file does not open or holds no
    // MPEG audio the decoder can start on.
    bool Open(const std::string& path, std::string* why) {
        Close();
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        FILE* probe = fopen(path.c_str(), "rb");
        if (!probe) {
            *why = strerror(errno);
            return false;
        }
        fclose(probe);
        int error = MPG123_OK;
        m_handle = mpg123_new(nullptr, &error);
        if (!m_handle) {
            *why = mpg123_plain_strerror(error);
            return false;
        }
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Any rate and channel count the stream has, always as 16-bit samples:
        // the mixer resamples.
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i) mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open(m_handle, path.c_str()) != MPG123_OK) {
            *why = mpg123_strerror(m_handle);
            Close();
            return false;
        }
        long rate = 0;
        int channels = 0, encoding = 0;
        const int result = mpg123_getformat(m_handle, &rate, &channels, &encoding);
        if (result != MPG123_OK || rate <= 0 || channels < 1 || channels > 2) {
            *why = result == MPG123_DONE || result == MPG123_OK ? "no MPEG audio in the file" : mpg123_strerror(m_handle);
            Close();
            return false;
        }
        m_rate = int32_t(rate);
        m_channels = channels;
        return true;
    }

    void Close() {
        if (m_handle) {
            mpg123_close(m_handle);
            mpg123_delete(m_handle);
        }
        m_handle = nullptr;
        m_rate = m_channels = 0;
    }

    bool Rewind() {
        if (!m_handle) return false;
        if (mpg123_seek(m_handle, 0, SEEK_SET) < 0) {
            g_pDebugConsole->Output("Music player: cannot rewind: %s\n", mpg123_strerror(m_handle));
            return false;
        }
        return true;
    }

    // Decodes at most `frames` frames into out (room for two channels). The
    // block ends early where the stream changes its layout: the next call
    // starts in the new one. 0 frames at the end of the stream.
    SDecoded Read(int16_t* out, int32_t frames) {
        SDecoded block{0, m_rate, m_channels, false};
        if (!m_handle || m_channels <= 0) return block;
        size_t got = 0;
        const size_t want = size_t(frames) * size_t(m_channels) * 2;
        while (got < want) {
            size_t done = 0;
            const int result = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(out) + got, want - got, &done);
            got += done;
            if (result == MPG123_OK) continue;
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(m_handle, &rate, &channels, &encoding);
                if (rate <= 0 || channels < 1 || channels > 2) {
                    g_pDebugConsole->Output("Music player: unusable stream layout (%ld Hz, %d channels)\n", rate, channels);
                    block.failed = true;
                    break;
                }
                m_rate = int32_t(rate);
                m_channels = channels;
                if (got > 0) break;
                block.rate = m_rate;
                block.channels = m_channels;
                continue;
            }
            if (result != MPG123_DONE) {
                g_pDebugConsole->Output("Music player: decode error: %s\n", mpg123_strerror(m_handle));
                block.failed = true;
            }
            break;
        }
        block.frames = int32_t(got / (size_t(block.channels) * 2));
        return block;
    }

private:
    mpg123_handle* m_handle = nullptr;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
};

// ---- the player ------------------------------------------------------------------------------

struct SMusicPlayer {
    std::string file;         // the open file's absolute path, "" none
    CMp3Decoder decoder;
    int32_t loops = 0;        // passes still to come after this one; -1 forever
    bool playing = false;     // started and neither paused nor stopped nor finished
    bool decoded = false;     // the last pass is decoded: nothing more to queue
    float volume = 1.0f;      // the music volume
    ALCcontext* context = nullptr;  // where the source and buffers live
    int32_t source = 0;
    int32_t buffers[kBufferCount] = {};
    std::vector<int16_t> samples[kBufferCount];  // what each buffer points at
};

SMusicPlayer s_player;

std::string Absolute(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::absolute(path, ignored).lexically_normal().string();
}

int32_t Queued() {
    int32_t queued = 0;
    alGetSourcei(s_player.source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

int32_t SourceState() {
    int32_t state = 0;
    alGetSourcei(s_player.source, AL_SOURCE_STATE, &state);
    return state;
}

// The source and buffers on the current context, made on first use (after
// the audio system has taken the sources its voices own).
bool HaveSource() {
    ALCcontext* current = alcGetCurrentContext();
    if (!current) return false;
    if (s_player.source && s_player.context == current) return true;
    s_player.source = 0;
    alGenSources(1, &s_player.source);
    alGenBuffers(kBufferCount, s_player.buffers);
    if (!s_player.source || !s_player.buffers[kBufferCount - 1]) return false;
    s_player.context = current;
    // A source taken back from the free list keeps what its last user set.
    alSourcei(s_player.source, AL_BUFFER, 0);
    alSourcei(s_player.source, AL_LOOPING, 0);
    alSourcei(s_player.source, AL_SOURCE_RELATIVE, 1);
    alSource3f(s_player.source, AL_POSITION, 0, 0, 0);
    alSourcef(s_player.source, AL_PITCH, 1.0f);
    // Music is not placed in the room: each channel reaches its speaker whole.
    alSourcei(s_player.source, AL_SOURCE_UNPANNED, 1);
    for (auto& block : s_player.samples) block.assign(size_t(kBufferFrames) * 2, 0);
    return true;
}

void ApplyVolume() {
    if (s_player.source) alSourcef(s_player.source, AL_GAIN, std::clamp(kMusicFactor * s_player.volume, 0.0f, 1.0f));
}

// Stops the source and takes every buffer off its queue.
void Flush() {
    if (!s_player.source || s_player.context != alcGetCurrentContext()) return;
    alSourceStop(s_player.source);
    const int32_t queued = Queued();
    for (int32_t i = 0; i < queued; ++i) {
        int32_t id = 0;
        alSourceUnqueueBuffers(s_player.source, 1, &id);
    }
}

// Decodes the next block into buffer `index`, going round the loops; false
// when nothing is left to play.
bool Fill(int32_t index) {
    if (s_player.decoded) return false;
    int16_t* out = s_player.samples[index].data();
    SDecoded block = s_player.decoder.Read(out, kBufferFrames);
    // A pass that ends with nothing in the block starts the next one here;
    // a pass that gives nothing right after a rewind would loop forever.
    bool rewound = false;
    while (block.frames == 0 && !block.failed && s_player.loops != 0 && !rewound) {
        if (s_player.loops > 0) --s_player.loops;
        if (!s_player.decoder.Rewind()) break;
        rewound = true;
        block = s_player.decoder.Read(out, kBufferFrames);
    }
    if (block.frames == 0) {
        s_player.decoded = true;
        return false;
    }
    const int32_t format = block.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(s_player.buffers[index], format, out, block.frames * block.channels * 2, block.rate);
    if (block.failed) s_player.decoded = true;
    return true;
}

int32_t IndexOf(int32_t buffer) {
    for (int32_t i = 0; i < kBufferCount; ++i)
        if (s_player.buffers[i] == buffer) return i;
    return -1;
}

// Fills and queues every buffer from where the decoder stands.
void Prime() {
    for (int32_t i = 0; i < kBufferCount; ++i) {
        if (!Fill(i)) break;
        alSourceQueueBuffers(s_player.source, 1, &s_player.buffers[i]);
    }
}

// Back to the start of the file with the queue filled again; a playing
// player goes on playing from there.
void Rewind() {
    Flush();
    s_player.decoded = false;
    if (!s_player.decoder.Rewind()) s_player.decoded = true;
    Prime();
    if (s_player.playing) alSourcePlay(s_player.source);
}

void Close() {
    Flush();
    s_player.decoder.Close();
    s_player.file.clear();
    s_player.playing = false;
    s_player.decoded = false;
}

// The music has played to its end when nothing is left to decode and the
// source has played everything it was given.
bool Finished() {
    if (!s_player.decoded || !s_player.source) return false;
    if (SourceState() != AL_STOPPED) return false;
    int32_t processed = 0;
    alGetSourcei(s_player.source, AL_BUFFERS_PROCESSED, &processed);
    return processed >= Queued();
}

}  // namespace

std::string MusicPlayer_FindFile(const char* name) {
    const std::string lower = Lower(name ? name : "");
    if (const char* bundle = IOS_GetBundleDirectory()) {
        const std::string path = std::string(bundle) + "games/" + lower;
        if (IsFile(path)) return path;
    }
    return Variable_WorkingDirectory() + lower;
}

void MusicPlayer_Play(const char* name, bool loop) {
    const std::string path = Absolute(MusicPlayer_FindFile(name));
    if (!s_player.file.empty() && s_player.file == path) {
        s_player.loops = loop ? -1 : 0;
        ApplyVolume();
        Rewind();
        return;
    }
    Close();
    std::string why;
    if (!HaveSource()) {
        why = "no audio output";
    } else if (s_player.decoder.Open(path, &why)) {
        s_player.loops = loop ? -1 : 0;
        s_player.file = path;
        ApplyVolume();
        Prime();
        alSourcePlay(s_player.source);
        s_player.playing = true;
        return;
    }
    g_pDebugConsole->Output("Music player: cannot open %s: %s\n", path.c_str(), why.c_str());
    Close();
}

void MusicPlayer_Stop() { Close(); }

void MusicPlayer_Pause() {
    if (!s_player.playing) return;
    alSourcePause(s_player.source);
    s_player.playing = false;
}

void MusicPlayer_Resume() {
    if (s_player.file.empty() || s_player.playing) return;
    if (Finished()) {
        s_player.playing = true;
        Rewind();
        return;
    }
    alSourcePlay(s_player.source);
    s_player.playing = true;
}

void MusicPlayer_SetVolume(float volume) {
    s_player.volume = volume;
    ApplyVolume();
}

bool MusicPlayer_IsPlaying() { return s_player.playing && !Finished(); }

void MusicPlayer_Update() {
    if (s_player.file.empty() || !s_player.source || s_player.context != alcGetCurrentContext()) return;
    int32_t processed = 0;
    alGetSourcei(s_player.source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        int32_t id = 0;
        alSourceUnqueueBuffers(s_player.source, 1, &id);
        const int32_t index = IndexOf(id);
        if (index >= 0 && Fill(index)) alSourceQueueBuffers(s_player.source, 1, &id);
    }
    if (!s_player.playing || SourceState() != AL_STOPPED) return;
    if (Queued() > 0)
        alSourcePlay(s_player.source);  // it ran dry before this refill
    else if (s_player.decoded)
        s_player.playing = false;  // played to the end
}

void MusicPlayer_Release() {
    if (s_player.source && s_player.context == alcGetCurrentContext()) {
        Close();
        alSourcei(s_player.source, AL_BUFFER, 0);
        alDeleteSources(1, &s_player.source);
        alDeleteBuffers(kBufferCount, s_player.buffers);
    } else {
        // The context went with its sources and buffers: only the decoder is left.
        s_player.decoder.Close();
        s_player.file.clear();
        s_player.playing = false;
        s_player.decoded = false;
    }
    s_player.source = 0;
    std::fill(std::begin(s_player.buffers), std::end(s_player.buffers), 0);
    s_player.context = nullptr;
}

const std::string& MusicPlayer_OpenFile() { return s_player.file; }
int32_t MusicPlayer_Source() { return s_player.source; }
float MusicPlayer_Volume() { return s_player.volume; }
