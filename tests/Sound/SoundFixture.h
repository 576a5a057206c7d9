// A current AL context on a pump device: nothing plays on its own, frames are
// mixed only when a test pumps them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Sound/VOZadaDO/ALc.h"
#include "Sound/VOZadaDO/ALu.h"

// Each test starts on a fresh 44.1 kHz 16-bit stereo pump context; a test that needs another rate
// or format calls Open again.
class PumpContext : public ::testing::Test {
protected:
    void SetUp() override { Open(44100, AL_FORMAT_STEREO16); }
    void TearDown() override {
        // Shutting down and restoring SDL output with both mix clocks at zero leaves later tests
        // none of this test's pump state.
        ALUT_Exit();
        ALC_SetOutput(EALCOutput::SDL);
        ALu_PlayTime = 0;
        ALu_LastMixTime = 0;
    }

    void Open(int32_t rate, int32_t format) {
        // Any earlier context is shut down first, which is what lets Open be called a second time
        // in one test.
        ALUT_Exit();
        ALC_SetOutput(EALCOutput::Pump, rate, format);
        ASSERT_TRUE(ALUT_Init(nullptr, nullptr));
        device = alcGetContextsDevice(alcGetCurrentContext());
        ASSERT_TRUE(ALC_IsPump(device));
        // Clears any error left by setup, so a test's first alGetError reflects only its own
        // calls.
        alGetError();
    }

    int32_t NewSource() {
        int32_t id = 0;
        alGenSources(1, &id);
        return id;
    }
    int32_t NewBuffer(int32_t format, const void* data, int32_t bytes, int32_t rate) {
        int32_t id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, format, data, bytes, rate);
        return id;
    }
    int32_t State(int32_t source) {
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
    // Pumps frames of the 16-bit stereo device.
    std::vector<int16_t> Pump16(int32_t frames) {
        // Two interleaved samples per frame, matching the stereo format set up in SetUp.
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_TRUE(ALC_PumpRender(device, out.data(), frames));
        return out;
    }
    std::vector<float> PumpFloat(int32_t frames) {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_TRUE(ALC_PumpRender(device, out.data(), frames));
        return out;
    }

    // Set by Open from the current context; both pump methods render through it.
    ALCdevice* device = nullptr;
};
