// SDL back ends: the desktop output (float stereo at the rate SDL grants, mixed
// in SDL's callback) and the microphone capture (16-bit mono at the hardware
// rate into a ring, decimated to 16000 Hz when read).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/RingBuffer.h"
#include "Sound/VOZadaDO/ALC_Backends.h"
#include "Sound/VOZadaDO/ALc.h"
#include "Sound/VOZadaDO/AL_Internal.h"
#include "Sound/VOZadaDO/ALu.h"

namespace {

// Ending SDL's audio joins SDL's device-watching thread, which looks for
// devices only every tenth of a second, so the last device to let go of the
// audio would wait up to that long: at start-up when the output fails to open,
// at the game's end when it closes. That device ends SDL's audio on a thread
// of its own instead, while SDL still counts its hold; whatever touches SDL's
// audio next first waits for that thread and drops the hold, so SDL starts
// its audio again from nothing, as it did before, and never from two threads.
struct SAudioEnding {
    std::thread thread;
    ~SAudioEnding() {
        if (thread.joinable()) thread.join();
    }
};
SAudioEnding s_ending;
int s_holds = 0;  // devices holding SDL's audio

// SDL's audio subsystem, held while a device uses it (SDL counts the holds).
class CSDLAudio {
public:
    bool Acquire() {
        if (m_held) return true;
        ALC_FinishAudioEnding();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        m_held = true;
        ++s_holds;
        return true;
    }
    void Release() {
        if (!m_held) return;
        m_held = false;
        if (--s_holds > 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        s_ending.thread = std::thread(SDL_AudioQuit);
    }
    ~CSDLAudio() { Release(); }

private:
    bool m_held = false;
};

struct ALCdevice_sdl final : ALCdevice {
    int32_t requestedRate;
    CSDLAudio audio;
    SDL_AudioDeviceID unit = 0;

    explicit ALCdevice_sdl(int32_t rate) : requestedRate(rate) {}
    ~ALCdevice_sdl() override { closePlayback(); }

    bool openPlayback(const char*) override {
        if (!audio.Acquire()) {
            g_pDebugConsole->Output("Error: SDL_InitSubSystem unable to find a default audio output device (%s)\n",
                                    SDL_GetError());
            return false;
        }
        return true;
    }

    bool resetPlayback() override {
        if (unit) SDL_CloseAudioDevice(unit);
        SDL_AudioSpec want{}, have{};
        want.freq = requestedRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = Render;
        want.userdata = this;
        unit = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!unit) {
            g_pDebugConsole->Output("Error: resetPlayback : SDL_OpenAudioDevice failed (%s)\n", SDL_GetError());
            return false;
        }
        frequency = uint32_t(have.freq);
        format = AL_FORMAT_STEREO_FLOAT32;
        return true;
    }

    bool startPlayback() override {
        SDL_PauseAudioDevice(unit, 0);
        return true;
    }

    void stopPlayback() override {
        if (unit) SDL_PauseAudioDevice(unit, 1);
    }

    void closePlayback() override {
        // Waits for a running callback, so the mixer is done with this device.
        if (unit) SDL_CloseAudioDevice(unit);
        unit = 0;
        audio.Release();
    }

    void closeDevice() override { closePlayback(); }

    bool restartPlayback() override {
        if (!openPlayback("null")) return false;
        ALu_SetupSpeakers(this);
        return resetPlayback() && startPlayback();
    }

    static void Render(void* user, Uint8* stream, int length) {
        auto* device = static_cast<ALCdevice_sdl*>(user);
        const int32_t frames = length / int32_t(2 * sizeof(float));
        // Silence first: without a current context the mixer leaves the block as it is.
        memset(stream, 0, size_t(length));
        ALu_Mix(device, stream, frames);
        ALu_AdvanceSources(device, frames);
    }
};

// The microphone. Every start reopens the input at 16000 Hz; the ring holds 32
// seconds of input at the hardware rate.
struct ALCcapture_sdl final : ALCdevice {
    CSDLAudio audio;
    SDL_AudioDeviceID unit = 0;
    std::atomic<bool> recording{false};
    RingBuffer* ring = nullptr;
    float ratio = 1.0f;  // hardware rate / requested rate
    int32_t bufferSize = 0;
    int32_t hardwareRate = 0;
    int16_t* conversion = nullptr;
    size_t conversionBytes = 0;

    ~ALCcapture_sdl() override { closeRecording(); }

    void startRecording() override {
        closeRecording();
        openRecording(16000, 32000);
        recording = true;
        if (!unit) {
            g_pDebugConsole->Output("Error : startRecording : no capture device is open\n");
            return;
        }
        SDL_PauseAudioDevice(unit, 0);
    }

    void stopRecording() override {
        recording = false;
        if (unit) SDL_PauseAudioDevice(unit, 1);
    }

    bool openRecording(int32_t requested, int32_t size) override {
        if (!audio.Acquire()) {
            g_pDebugConsole->Output("Error: SDL_InitSubSystem unable to find a default audio input device (%s)\n",
                                    SDL_GetError());
            return false;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;  // what SDL reports for the default input, else the common rate
        char* name = nullptr;
        SDL_AudioSpec hardware{};
        if (SDL_GetDefaultAudioInfo(&name, &hardware, 1) == 0 && hardware.freq > 0) want.freq = hardware.freq;
        SDL_free(name);
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = Capture;
        want.userdata = this;
        unit = SDL_OpenAudioDevice(nullptr, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!unit) {
            g_pDebugConsole->Output("Error : openRecording : SDL_OpenAudioDevice failed (%s)\n", SDL_GetError());
            closeRecording();
            return false;
        }
        hardwareRate = have.freq;
        ratio = float(hardwareRate) / float(requested);
        bufferSize = size;
        frequency = uint32_t(requested);
        // One second of input at the hardware rate.
        conversionBytes = size_t(2 * hardwareRate);
        conversion = static_cast<int16_t*>(VN_AllocClear(conversionBytes));
        if (!conversion) {
            closeRecording();
            return false;
        }
        ring = new RingBuffer(32 * conversionBytes);
        return true;
    }

    void closeRecording() override {
        if (recording) stopRecording();
        // Closing waits for a running callback, so the ring is no longer written.
        if (unit) SDL_CloseAudioDevice(unit);
        unit = 0;
        delete ring;
        ring = nullptr;
        VN_Free(conversion);
        conversion = nullptr;
        conversionBytes = 0;
        audio.Release();
    }

    static void Capture(void* user, Uint8* stream, int length) {
        auto* device = static_cast<ALCcapture_sdl*>(user);
        // What does not fit is dropped.
        if (device->recording && device->ring) device->ring->Write(stream, size_t(length));
    }

    void captureSamples(int16_t* out, int32_t count) override {
        if (!conversion || !ring || ratio <= 0.0f) {
            memset(out, 0, sizeof(int16_t) * size_t(count));
            return;
        }
        // A request larger than one second of input is cut to what the
        // conversion buffer holds; the rest of out stays silent.
        const int32_t most = int32_t(double(conversionBytes) / (double(ratio) * 2.0));
        if (count > most) {
            memset(out + most, 0, sizeof(int16_t) * size_t(count - most));
            count = most;
        }
        const size_t bytes = size_t(double(count) * double(ratio) * 2.0) & ~size_t(1);
        const size_t got = ring->Read(conversion, bytes);
        const size_t samples = bytes / 2;
        memset(reinterpret_cast<uint8_t*>(conversion) + got, 0, bytes - got);
        if (samples == 0) {
            memset(out, 0, sizeof(int16_t) * size_t(count));
            return;
        }
        const uint64_t step = uint64_t(ratio * 16384.0f);
        auto at = [&](uint64_t i) { return int32_t(conversion[std::min<uint64_t>(i, samples - 1)]); };
        uint64_t read = 0;
        for (int32_t k = 0; k < count; ++k) {
            const uint64_t target = uint64_t(k) * step / 16384;
            if (read < target) {
                // Pairwise running average, in 32 bits so loud samples do not wrap.
                int32_t v = at(read);
                for (uint64_t i = read + 1; i < target; ++i) v = (v + at(i)) >> 1;
                out[k] = int16_t(v);
                read = target;
            } else {
                out[k] = int16_t(at(read));
            }
        }
    }

    int32_t availableSamples() override {
        if (!ring || ratio <= 0.0f) return 0;
        return int32_t(double(ring->Available()) / (double(ratio) * 2.0));
    }
};

}  // namespace

void ALC_FinishAudioEnding() {
    if (!s_ending.thread.joinable()) return;
    s_ending.thread.join();
    // Only SDL's count of the hold is left to drop: its audio has ended.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ALCdevice* ALCdevice_sdl_New(int32_t requestedRate) { return new ALCdevice_sdl(requestedRate); }
ALCdevice* ALCcapture_sdl_New() { return new ALCcapture_sdl; }
