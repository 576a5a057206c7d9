#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <SDL.h>
#include <unistd.h>

#include "ErrorCapture.h"
#include "Sound/VOZadaDO/AL_Internal.h"
#include "SoundFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to five seconds (a loaded machine) for the condition.
template <class F>
bool WaitFor(F condition) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// Per process, so parallel runs of the tests do not share files.
std::string TempPath(const char* name) { return ::testing::TempDir() + std::to_string(getpid()) + "_" + name; }

// A current context on an already opened device, released at the end.
struct SContextOn {
    explicit SContextOn(ALCdevice* d) : device(d), context(alcCreateContext(d)) { alcMakeContextCurrent(context); }
    ~SContextOn() {
        alcMakeContextCurrent(nullptr);
        alcCloseDevice(device);
        alcDestroyContext(context);
    }
    ALCdevice* device;
    ALCcontext* context;
};

int32_t StateOf(int32_t source) {
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

TEST(Device, QueryTexts) {
    ALC_SetOutput(EALCOutput::Pump);
    ALCdevice* device = alcOpenDevice();
    LogLines log;
    EXPECT_STREQ(alcGetString(device, ALC_DEVICE_SPECIFIER), "VOZadaDO Device");
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    EXPECT_STREQ(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), "default");
    EXPECT_EQ(log.All(), "");
    EXPECT_EQ(alcGetString(device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(log.Count("VOZadaDo alcGetString currently does not support getting the name of a device"), 1);
    EXPECT_EQ(alcGetString(device, 0x1234), nullptr);
    EXPECT_EQ(log.Count("VOZadaDo alcGetIntegerv currently does not support parameter 4660"), 1);

    int32_t value = 99;
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 0, &value);
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, nullptr);
    EXPECT_EQ(value, 99) << "size 0 writes nothing";
    EXPECT_EQ(log.Count("VOZadaDo"), 2) << "and logs nothing";
    alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &value);
    EXPECT_EQ(value, 0) << "an output device has nothing captured";
    alcGetIntegerv(device, 0x1005, 1, &value);
    EXPECT_EQ(log.Count("VOZadaDo alcGetIntegerv currently does not support parameter 4101"), 1);
    EXPECT_TRUE(alcCloseDevice(device));
    ALC_SetOutput(EALCOutput::SDL);
}

TEST(Device, PumpFormatIsSelectable) {
    for (int32_t format : {AL_FORMAT_STEREO16, AL_FORMAT_STEREO_FLOAT32}) {
        ALC_SetOutput(EALCOutput::Pump, 22050, format);
        ALCdevice* device = alcOpenDevice();
        EXPECT_EQ(ALC_DeviceFormat(device), format);
        EXPECT_EQ(ALC_DeviceFrequency(device), 22050u);
        EXPECT_EQ(device->outputChannels, 2) << "speakers were set up for the default stereo format";
        alcCloseDevice(device);
    }
    ALC_SetOutput(EALCOutput::SDL);
}

// No output opens: the exact fallback line, then a null device that mixes on
// its own thread in 1600-frame passes at 48000 Hz and stops promptly.
TEST(Device, FallsBackToTheNullDeviceWhenTheOutputFails) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ALC_SetOutput(EALCOutput::SDL);
    LogLines log;
    ALCdevice* device = alcOpenDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(log.Count("Could not initialize audio output device.  Falling back to use dummy output."), 1);
    EXPECT_FALSE(ALC_IsPump(device));
    EXPECT_EQ(ALC_DeviceFormat(device), AL_FORMAT_STEREO16);
    EXPECT_EQ(ALC_DeviceFrequency(device), 48000u);
    unsetenv("SDL_AUDIODRIVER");

    static int16_t samples[48000 * 4];
    const auto start = Clock::now();
    {
        SContextOn on(device);
        int32_t buffer = 0, source = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof samples, 48000);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, buffer);
        alSourcePlay(source);
        ASSERT_TRUE(WaitFor([&] {
            int32_t position = 0;
            alGetSourcei(source, AL_SAMPLE_OFFSET, &position);
            return position >= 3 * 1600;
        }));
        int32_t position = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &position);
        EXPECT_EQ(position % 1600, 0) << "whole passes only";
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_GE(elapsed, 60) << "about one pass every 33 ms, not faster";
        const auto stopping = Clock::now();
        device->stopPlayback();
        device->closePlayback();
        const auto stopped = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopping).count();
        EXPECT_LT(stopped, 100);
    }
}

// The SDL output under SDL's disk driver: real code, the frames go to a file.
TEST(Device, SdlOutputWritesFloatStereo) {
    const std::string file = TempPath("sdl_output.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ALC_SetOutput(EALCOutput::SDL, 44100);
    LogLines log;
    ASSERT_TRUE(ALUT_Init(nullptr, nullptr));
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    EXPECT_EQ(log.Count("Could not initialize"), 0);
    EXPECT_EQ(ALC_DeviceFormat(device), AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(ALC_DeviceFrequency(device), 44100u);

    static int16_t samples[2048];
    for (int i = 0; i < 2048; ++i) samples[i] = int16_t(i % 2 ? -8192 : 8192);
    int32_t buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof samples, 44100);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, buffer);
    alSourcei(source, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(source);
    EXPECT_TRUE(WaitFor([&] { return StateOf(source) == AL_STOPPED; }));
    EXPECT_TRUE(ALUT_Exit());
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<float> frames;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) frames.push_back(v);
    // Find the sound's first frame, then compare the whole sound.
    size_t first = 0;
    while (first < frames.size() && frames[first] == 0.0f) ++first;
    ASSERT_LE(first + 2 * 2048, frames.size());
    for (int i = 0; i < 2048; ++i) {
        ASSERT_FLOAT_EQ(frames[first + size_t(2 * i)], i % 2 ? -0.25f : 0.25f) << i;
        ASSERT_FLOAT_EQ(frames[first + size_t(2 * i + 1)], i % 2 ? -0.25f : 0.25f) << i;
    }
    std::remove(file.c_str());
}

// Capture under the disk driver: 16-bit mono read from a file at the hardware
// rate (48000 Hz here), delivered at 16000 Hz by pairwise averages of three.
TEST(Device, CaptureDecimatesToSixteenKilohertz) {
    const std::string file = TempPath("sdl_capture.raw");
    {
        std::ofstream out(file, std::ios::binary);
        std::vector<int16_t> input;
        for (int i = 0; i < 48000; ++i) input.push_back(int16_t(i < 24000 ? 30000 : (i % 3) * 300));
        out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size() * 2));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", file.c_str(), 1);
    ALCdevice* capture = alcCaptureOpenDevice();
    EXPECT_EQ(alcCaptureOpenDevice(), capture) << "one shared capture device";
    alcCaptureStart(capture);
    int32_t available = 0;
    ASSERT_TRUE(WaitFor([&] {
        alcGetIntegerv(capture, ALC_CAPTURE_SAMPLES, 1, &available);
        return available >= 12000;
    })) << available;

    // Loud samples of one sign average without wrapping.
    std::vector<int16_t> loud(4000);
    alcCaptureSamples(capture, loud.data(), 4000);
    for (size_t k = 0; k < loud.size(); ++k) ASSERT_EQ(loud[k], 30000) << k;
    std::vector<int16_t> rest(4000);
    alcCaptureSamples(capture, rest.data(), 4000);  // the loud part ends at 8000 outputs
    std::vector<int16_t> pattern(8);
    alcCaptureSamples(capture, pattern.data(), 8);
    // Input 0, 300, 600, 0, 300, 600 ...: the first output repeats sample 0,
    // then each averages three pairwise: ((0 + 300) / 2 + 600) / 2 = 375.
    EXPECT_EQ(pattern[0], 0);
    for (int k = 1; k < 8; ++k) EXPECT_EQ(pattern[size_t(k)], 375) << k;

    // A request for more than one second is cut to one second; the rest is silent.
    std::vector<int16_t> huge(20000, 7);
    alcCaptureSamples(capture, huge.data(), 20000);
    for (size_t k = 16000; k < huge.size(); ++k) ASSERT_EQ(huge[k], 0) << k;

    EXPECT_TRUE(alcCaptureCloseDevice(capture));
    alcGetIntegerv(capture, ALC_CAPTURE_SAMPLES, 1, &available);
    EXPECT_EQ(available, 0);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILEIN");
    std::remove(file.c_str());
}

// Any failing step of the output's bring-up falls back: the platform refusing
// to start its audio, or the output device refusing to open.
TEST(Device, EveryFailingStepFallsBack) {
    struct Case {
        const char* driver;
        const char* file;
        const char* failedStep;
    } cases[] = {
        {"no-such-driver", nullptr, "Error: SDL_InitSubSystem unable to find a default audio output device"},
        {"disk", "/nonexistent-folder/out.raw", "Error: resetPlayback : SDL_OpenAudioDevice failed"},
    };
    for (const Case& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.file) setenv("SDL_DISKAUDIOFILE", c.file, 1);
        ALC_SetOutput(EALCOutput::SDL);
        LogLines log;
        ALCdevice* device = alcOpenDevice();
        EXPECT_EQ(log.Count(c.failedStep), 1) << c.driver;
        EXPECT_EQ(log.Count("Could not initialize audio output device.  Falling back to use dummy output."), 1) << c.driver;
        EXPECT_EQ(ALC_DeviceFormat(device), AL_FORMAT_STEREO16) << c.driver;
        EXPECT_STREQ(alcGetString(device, ALC_DEVICE_SPECIFIER), "VOZadaDO Device");
        alcCloseDevice(device);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
}

// Speakers are set up before the back end picks its format, so a device whose
// hardware has six channels pans for two: frames carry six channels and only
// the first two receive sound.
TEST(Device, SixChannelFramesFeedOnlyTheFirstTwo) {
    ALCdevice device;
    ALu_SetupSpeakers(&device);  // at the default stereo format
    device.format = AL_FORMAT_51CHN32;
    device.frequency = 44100;
    ALCcontext* context = alcCreateContext(&device);
    alcMakeContextCurrent(context);
    static const float kOnes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    int32_t mono = 0, stereo = 0, buffers[2];
    alGenSources(1, &mono);
    alGenSources(1, &stereo);
    alGenBuffers(2, buffers);
    alBufferData(buffers[0], AL_FORMAT_MONO_FLOAT32, kOnes, sizeof kOnes, 44100);
    alBufferData(buffers[1], AL_FORMAT_STEREO_FLOAT32, kOnes, sizeof kOnes, 44100);
    alSourcei(mono, AL_BUFFER, buffers[0]);
    alSourcei(stereo, AL_BUFFER, buffers[1]);
    alSource3f(mono, AL_POSITION, 5, 0, 0);
    alSourcePlay(mono);
    alSourcePlay(stereo);
    float out[4 * 6];
    ALu_Mix(&device, out, 4);
    for (int f = 0; f < 4; ++f) {
        EXPECT_GT(out[f * 6 + 0] + out[f * 6 + 1], 0.5f) << f;
        for (int slot = 2; slot < 6; ++slot) EXPECT_EQ(out[f * 6 + slot], 0.0f) << f << " slot " << slot;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

TEST(Device, CaptureWithoutAnInputLogsAndDeliversSilence) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ALCdevice* capture = alcCaptureOpenDevice();
    LogLines log;
    alcCaptureStart(capture);
    EXPECT_EQ(log.Count("Error: SDL_InitSubSystem unable to find a default audio input device"), 1);
    int32_t available = -1;
    alcGetIntegerv(capture, ALC_CAPTURE_SAMPLES, 1, &available);
    EXPECT_EQ(available, 0);
    std::vector<int16_t> out(64, 5);
    alcCaptureSamples(capture, out.data(), 64);
    for (int16_t v : out) EXPECT_EQ(v, 0);
    EXPECT_TRUE(alcCaptureCloseDevice(capture));
    unsetenv("SDL_AUDIODRIVER");
}

// The last output to let go of SDL's audio ends it in the background, but the
// next open still finds it ended: a microphone opened after an output that
// played, or after one that failed to open, meets the driver it asks for now,
// not the one the output started, and once the end is waited for SDL holds no
// audio at all.
TEST(Device, AnEndedOutputLeavesNoAudioForTheNextOpen) {
    struct Case {
        const char* outputFile;
        const char* outputLine;
    } cases[] = {
        {"sdl_ended.raw", nullptr},
        {"/nonexistent-folder/out.raw", "Error: resetPlayback : SDL_OpenAudioDevice failed"},
    };
    for (const Case& c : cases) {
        const std::string file = c.outputFile[0] == '/' ? std::string(c.outputFile) : TempPath(c.outputFile);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ALC_SetOutput(EALCOutput::SDL);
        {
            LogLines log;
            ALCdevice* device = alcOpenDevice();
            if (c.outputLine) EXPECT_EQ(log.Count(c.outputLine), 1) << c.outputFile;
            else EXPECT_EQ(ALC_DeviceFormat(device), AL_FORMAT_STEREO_FLOAT32) << c.outputFile;
            alcCloseDevice(device);
        }
        unsetenv("SDL_DISKAUDIOFILE");

        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        ALCdevice* capture = alcCaptureOpenDevice();
        LogLines log;
        alcCaptureStart(capture);
        EXPECT_EQ(log.Count("Error: SDL_InitSubSystem unable to find a default audio input device"), 1) << c.outputFile;
        EXPECT_TRUE(alcCaptureCloseDevice(capture));
        unsetenv("SDL_AUDIODRIVER");

        ALC_FinishAudioEnding();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << c.outputFile;
        std::remove(file.c_str());
    }
}
