/*
 * Drives the software mixer through a pumped output device and checks the frames it writes. It
 * covers sample reproduction, 16-bit clamping, buffer queues and loops, resampling, gain ramps,
 * and when a sound starts. Direct calls to ALu_CalcSourceGains, ALu_SetupSpeakers, ALu_MixToOutput
 * and ALu_ParseLayout check the distance, cone, Doppler and panning maths and the speaker layouts.
 * PlainVoice is a per-frame reference model of one unpanned 16-bit source, compared bit for bit
 * with the mixer over odd pitches and pass lengths. Other tests pump by a clock, mix from a second
 * thread, and stop every source.
 */
#include <algorithm>
#include <cmath>
#include <atomic>
#include <string>
#include <thread>

#include "ErrorCapture.h"
#include "Sound/VOZadaDO/AL_Internal.h"
#include "SoundFixture.h"

namespace {

// √2: a source at the centre of a stereo pair gets 1/√2 on each side, so 0.5 becomes 0.5/√2 ≈
// 0.354.
constexpr float kRoot2 = 1.41421356f;

}  // namespace

using Mixer = PumpContext;

TEST_F(Mixer, SixteenBitSourceAtPitchOneReproducesItsSamples) {
    static int16_t samples[2 * 300];
    // (i × 7919) mod 65536 − 32768 lies in −32768..32767, so every value fits int16 and differs
    // from its neighbours, which makes a shifted or dropped frame show.
    for (int i = 0; i < 600; ++i) samples[i] = int16_t((i * 7919) % 65536 - 32768);
    const int32_t s = NewSource();
    alSourcei(s, AL_BUFFER, NewBuffer(AL_FORMAT_STEREO16, samples, sizeof samples, 44100));
    alSourcei(s, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(s);
    // Two passes of 256 frames cover the 300 stereo frames (600 values) and then 212 frames of
    // silence after the source stops.
    std::vector<int16_t> out = Pump16(256);
    const std::vector<int16_t> rest = Pump16(256);
    out.insert(out.end(), rest.begin(), rest.end());
    for (int i = 0; i < 600; ++i) ASSERT_EQ(out[size_t(i)], samples[i]) << i;
    for (size_t i = 600; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(State(s), AL_STOPPED);
}

TEST_F(Mixer, PansByDirection) {
    Open(44100, AL_FORMAT_STEREO_FLOAT32);
    // Only the first eight values are set, and only those eight (8 × sizeof(float)) are put in
    // each buffer.
    static const float kOne[64] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    struct Case {
        const char* name;
        float x, y, z;
        float left, right;
    } cases[] = {
        // Inverse clamped at distance 10 with reference 1: g = 0.1.
        {"straight right", 10, 0, 0, 0.0f, 0.5f * 0.1f},
        {"straight left", -10, 0, 0, 0.5f * 0.1f, 0.0f},
        {"at the listener", 0, 0, 0, 0.5f / kRoot2, 0.5f / kRoot2},
        {"ahead", 0, 0, -1, 0.5f * std::cos(0.7853982f), 0.5f * std::sin(0.7853982f)},
    };
    for (const Case& c : cases) {
        const int32_t s = NewSource();
        alSourcei(s, AL_BUFFER, NewBuffer(AL_FORMAT_MONO_FLOAT32, kOne, 8 * sizeof(float), 44100));
        alSource3f(s, AL_POSITION, c.x, c.y, c.z);
        alSourcePlay(s);
        // The checks read out[2] and out[3], the left and right of the second output frame.
        const std::vector<float> out = PumpFloat(4);
        EXPECT_NEAR(out[2], c.left, 1e-6) << c.name;
        EXPECT_NEAR(out[3], c.right, 1e-6) << c.name;
        alSourceStop(s);
    }
}

TEST_F(Mixer, SixteenBitOutputClampsAndTruncatesTowardZero) {
    // Each value ×32768, clamped and truncated toward zero: 1.5 → 32767, −1.5 → −32768, ±100.7 →
    // ±100, 0.99999 → 32767.67 → 32767, −1.0 → −32768 exactly.
    static const float kValues[] = {1.5f, -1.5f, 100.7f / 32768, -100.7f / 32768, 0.99999f, -1.0f};
    const int32_t s = NewSource();
    alSourcei(s, AL_BUFFER, NewBuffer(AL_FORMAT_MONO_FLOAT32, kValues, sizeof kValues, 44100));
    alSourcei(s, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(s);
    const std::vector<int16_t> out = Pump16(6);
    const int16_t expected[] = {32767, -32768, 100, -100, 32767, -32768};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out[size_t(2 * i)], expected[i]) << i;
        EXPECT_EQ(out[size_t(2 * i + 1)], expected[i]) << i;
    }
}

// A double-format buffer has no mixing function and a masked source is not heard, yet both must
// advance. Each holds 100 frames: after 3 passes of 30 (90 frames) both still play, and 10 more
// end both.
TEST_F(Mixer, UnmixableAndUnheardSourcesStillStopOnTime) {
    static const double kDoubles[100] = {0.5};
    static const int16_t kLoud[100] = {20000, 20000, 20000};
    const int32_t doubles = NewSource(), masked = NewSource();
    alSourcei(doubles, AL_BUFFER, NewBuffer(AL_FORMAT_MONO_DOUBLE_EXT, kDoubles, sizeof kDoubles, 44100));
    alSourcei(masked, AL_BUFFER, NewBuffer(AL_FORMAT_MONO16, kLoud, sizeof kLoud, 44100));
    alSourcePlay(doubles);
    alSourcePlay(masked);
    alSourceListenerMask(masked, 2);  // the device listens on bit 0 only
    LogLines log;
    for (int pass = 0; pass < 3; ++pass) {
        const std::vector<int16_t> out = Pump16(30);
        for (int16_t v : out) ASSERT_EQ(v, 0);
        EXPECT_EQ(State(doubles), AL_PLAYING);
        EXPECT_EQ(State(masked), AL_PLAYING);
    }
    // The missing-mixer line is logged once per pass, so three passes give three lines.
    EXPECT_EQ(log.Count("no mixing function for 1 source channels 8 source bytes"), 3);
    Pump16(10);
    EXPECT_EQ(State(doubles), AL_STOPPED);
    EXPECT_EQ(State(masked), AL_STOPPED);
}

// Buffer a holds 4 frames and b holds 2. After 3 frames the third output frame is 300 and nothing
// is processed. After 2 more, a's last frame (400) and b's first (500) have played and a counts as
// processed. After 3 more, 600 plays and then silence, and both count.
TEST_F(Mixer, QueuesPlayInOrderAndLoopsWrap) {
    static const int16_t kA[4] = {100, 200, 300, 400};
    static const int16_t kB[2] = {500, 600};
    const int32_t a = NewBuffer(AL_FORMAT_MONO16, kA, sizeof kA, 44100);
    const int32_t b = NewBuffer(AL_FORMAT_MONO16, kB, sizeof kB, 44100);
    const int32_t queued = NewSource();
    const int32_t both[2] = {a, b};
    alSourceQueueBuffers(queued, 2, both);
    alSourcei(queued, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(queued);
    std::vector<int16_t> out = Pump16(3);
    // Index 4 is the left of the third stereo frame.
    EXPECT_EQ(out[4], 300);
    int32_t processed = 0;
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 0);
    out = Pump16(2);
    EXPECT_EQ(out[0], 400);
    EXPECT_EQ(out[2], 500);
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 1);
    out = Pump16(3);
    EXPECT_EQ(out[0], 600);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(State(queued), AL_STOPPED);
    int32_t attached = 1;
    alGetSourcei(queued, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0) << "a finished queue leaves no current buffer";
    alGetSourcei(queued, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 2);

    alSourceStop(queued);
    int32_t back[2];
    // Unqueues both buffers of the stopped source before b is attached on its own to the looping
    // source.
    alSourceUnqueueBuffers(queued, 2, back);
    const int32_t looped = NewSource();
    alSourcei(looped, AL_BUFFER, b);
    alSourcei(looped, AL_LOOPING, 1);
    alSourcei(looped, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(looped);
    // A looping two-frame buffer wraps from its last frame to its first: 500, 600, 500, 600, 500.
    out = Pump16(5);
    const int16_t expected[5] = {500, 600, 500, 600, 500};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[size_t(2 * i)], expected[i]) << i;
    EXPECT_EQ(State(looped), AL_PLAYING);
}

// A step longer than several buffers (very high pitch on one-frame buffers)
// keeps wrapping until the cursor is inside a buffer, and never reads outside one.
TEST_F(Mixer, AStepAcrossSeveralBufferEndsStaysInsideTheData) {
    // One heap block per frame, so a read outside a buffer is a sanitizer report.
    std::vector<std::vector<int16_t>> frames;
    // Values 1000 through 6000 tell which buffer each output frame came from.
    for (int i = 0; i < 6; ++i) frames.push_back({int16_t(1000 * (i + 1))});
    int32_t buffers[6];
    for (int i = 0; i < 6; ++i) buffers[i] = NewBuffer(AL_FORMAT_MONO16, frames[size_t(i)].data(), 2, 44100);
    const int32_t s = NewSource();
    alSourceQueueBuffers(s, 6, buffers);
    alSourcei(s, AL_SOURCE_UNPANNED, 1);
    alSourcef(s, AL_PITCH, 2.5f);
    alSourcePlay(s);
    // At pitch 2.5 the cursor crosses up to three one-frame buffers per step. After 7.5 only
    // silence remains, and all six buffers count as processed.
    const std::vector<int16_t> out = Pump16(4);
    // Cursor 0, 2.5, 5, 7.5: frames 0, 2 (+ half of 3's step), 5, then the end.
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[2], 3000);  // the last frame of a queued buffer holds itself
    EXPECT_EQ(out[4], 6000);
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(State(s), AL_STOPPED);
    int32_t processed = 0;
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 6);

    static const int16_t kLoop[3] = {10, 20, 30};
    const int32_t looped = NewSource();
    alSourcei(looped, AL_BUFFER, NewBuffer(AL_FORMAT_MONO16, kLoop, sizeof kLoop, 44100));
    alSourcei(looped, AL_LOOPING, 1);
    alSourcei(looped, AL_SOURCE_UNPANNED, 1);
    alSourcef(looped, AL_PITCH, 7.0f);  // 7 frames a step round a 3-frame loop
    alSourcePlay(looped);
    // At pitch 7, each step wraps more than twice round the 3-frame loop.
    const std::vector<int16_t> loop = Pump16(4);
    const int16_t expected[4] = {10, 20, 30, 10};  // positions 0, 7, 14, 21 mod 3
    for (int i = 0; i < 4; ++i) EXPECT_EQ(loop[size_t(2 * i)], expected[i]) << i;
    int32_t position = -1;
    alGetSourcei(looped, AL_SAMPLE_OFFSET, &position);
    // Four steps of 7 frames reach 28, and 28 mod 3 = 1 is where the cursor rests.
    EXPECT_EQ(position, 28 % 3);
}

// Each format is played looping at half the device rate. Mono 8-bit repeats each frame twice,
// while the others show the midpoint 0 between 0.5 and −0.5, both after frame 0 and when frame 1
// wraps back to frame 0.
TEST_F(Mixer, ResamplersInterpolateExceptMono8) {
    Open(44100, AL_FORMAT_STEREO_FLOAT32);
    // Unsigned 8-bit centres on 128, so 128 + 64 is +0.5 and 128 − 64 is −0.5.
    static const uint8_t kMono8[2] = {128 + 64, 128 - 64};
    static const int16_t kMono16[2] = {16384, -16384};
    static const uint8_t kStereo8[4] = {128 + 64, 128, 128 - 64, 128};
    static const float kStereoFloat[4] = {0.5f, 0.0f, -0.5f, 0.0f};
    struct Case {
        const char* name;
        int32_t format;
        const void* data;
        int32_t bytes;
        float expected[4];  // left channel of the first four output frames
    } cases[] = {
        {"mono 8: nearest", AL_FORMAT_MONO8, kMono8, 2, {0.5f, 0.5f, -0.5f, -0.5f}},
        {"mono 16: linear", AL_FORMAT_MONO16, kMono16, 4, {0.5f, 0.0f, -0.5f, 0.0f}},
        {"stereo 8: linear", AL_FORMAT_STEREO8, kStereo8, 4, {0.5f, 0.0f, -0.5f, 0.0f}},
        {"stereo float: linear", AL_FORMAT_STEREO_FLOAT32, kStereoFloat, 16, {0.5f, 0.0f, -0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        const int32_t s = NewSource();
        // Half the device rate: every source frame spans two output frames.
        alSourcei(s, AL_BUFFER, NewBuffer(c.format, c.data, c.bytes, 22050));
        alSourcei(s, AL_SOURCE_UNPANNED, 1);
        alSourcei(s, AL_LOOPING, 1);
        alSourcePlay(s);
        const std::vector<float> out = PumpFloat(4);
        // Even indices are the left channel of each stereo output frame.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[size_t(2 * i)], c.expected[i], 1e-6) << c.name << " " << i;
        alSourceStop(s);
    }
}

// A new gain is reached by a straight ramp over the next pass. From 1.0 to 0.2 over 8 frames the
// step is 0.8 / 8 = 0.1, giving 1.0, 0.9, … 0.3, and the following pass starts at 0.2.
TEST_F(Mixer, GainChangesRampAcrossTheBlock) {
    Open(44100, AL_FORMAT_STEREO_FLOAT32);
    static float ones[64];
    for (float& v : ones) v = 1.0f;
    const int32_t s = NewSource();
    alSourcei(s, AL_BUFFER, NewBuffer(AL_FORMAT_MONO_FLOAT32, ones, sizeof ones, 44100));
    alSourcei(s, AL_SOURCE_UNPANNED, 1);
    alSourcei(s, AL_LOOPING, 1);
    alSourcePlay(s);
    std::vector<float> out = PumpFloat(8);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[size_t(2 * i)], 1.0f) << "the first pass starts at its gain";
    alSourcef(s, AL_GAIN, 0.2f);
    out = PumpFloat(8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[size_t(2 * i)], 1.0f - 0.1f * float(i), 1e-5) << i;
    out = PumpFloat(4);
    EXPECT_NEAR(out[0], 0.2f, 1e-6);
    // At or below 0.001 a slot is skipped.
    alSourcef(s, AL_GAIN, 0.0009f);
    // The first pass after each change ramps; only the second shows the settled value.
    PumpFloat(4);
    out = PumpFloat(4);
    EXPECT_EQ(out[0], 0.0f);
    // 0.002 is above the 0.001 cut, so the slot is mixed again and reads 0.002 once the ramp is
    // over.
    alSourcef(s, AL_GAIN, 0.002f);
    PumpFloat(4);
    out = PumpFloat(4);
    EXPECT_NEAR(out[0], 0.002f, 1e-7);
}

// Sources started in one audio tick begin in the same output frame, also when
// a pass ran between the tick and their start.
TEST_F(Mixer, StartsLineUpWithTheTickThatPlayedThem) {
    Open(44100, AL_FORMAT_STEREO_FLOAT32);
    static float ones[2048];
    for (float& v : ones) v = 1.0f;
    const int32_t early = NewSource(), late = NewSource();
    for (int32_t s : {early, late}) {
        alSourcei(s, AL_BUFFER, NewBuffer(AL_FORMAT_MONO_FLOAT32, ones, sizeof ones, 44100));
        alSourcei(s, AL_SOURCE_UNPANNED, 1);
    }
    // ALu_PlayTime and ALu_LastMixTime are in microseconds here: 10000 of them at 44100 Hz is 441
    // frames.
    ALu_PlayTime = 1000000 + 10000;  // the tick: 10 ms after the last pass ended
    alSourcePlay(early);
    ALu_LastMixTime = 1000000;
    std::vector<float> out = PumpFloat(1024);
    // The early source starts 441 frames into the pass, 10 ms after the pass's start time.
    for (int i = 0; i < 441; ++i) ASSERT_EQ(out[size_t(2 * i)], 0.0f) << i;
    for (int i = 441; i < 1024; ++i) ASSERT_EQ(out[size_t(2 * i)], 1.0f) << i;

    // The late one, played in the same tick after that pass, is started at
    // the same frame in its own first pass: 1024 - 441 frames into the sound.
    alSourcePlay(late);
    // The last pass now ends after the tick, so the late start lies in the past and the source
    // begins at the first frame of this pass.
    ALu_LastMixTime = 1000000 + 10000 + 1;  // the pass ended after the tick
    out = PumpFloat(16);
    // Both sources play ones, so the sum in each frame is 2.
    EXPECT_EQ(out[0], 2.0f) << "both sound from the first frame";
    int32_t earlyPosition = 0, latePosition = 0;
    alGetSourcei(early, AL_SAMPLE_OFFSET, &earlyPosition);
    alGetSourcei(late, AL_SAMPLE_OFFSET, &latePosition);
    // 1024 − 441 = 583 frames from the first pass plus the 16 from this one.
    EXPECT_EQ(earlyPosition, 1024 - 441 + 16);
    EXPECT_EQ(latePosition, 16) << "a start in the past is not shifted";
}

// Each case places an unpanned source at the given distance on x and reads the overall gain.
// Inverse: ref / d, e.g. 2/10 = 0.2 and 2/0.5 = 4, since maxGain is 1000. Clamped models first
// hold d within [ref, max], and when max is below ref the gain is 1. Linear at d 20 with rolloff 2
// gives 1 − 2 × (10 − 2)/(10 − 2) = −1, with d held at max. Exponent: (8/2)^−0.5 = 0.5. An unknown
// model gives 1.
TEST(MixerGains, DistanceModels) {
    ALCcontext context;
    ALCdevice device;
    ALu_SetupSpeakers(&device);
    struct Case {
        int32_t model;
        float distance, reference, max, rolloff;
        float expected;
    } cases[] = {
        {AL_NONE, 10, 1, 100, 1, 1.0f},
        {AL_INVERSE_DISTANCE, 10, 2, 100, 1, 2.0f / 10.0f},
        {AL_INVERSE_DISTANCE, 0.5f, 2, 100, 1, 2.0f / 0.5f},
        {AL_INVERSE_DISTANCE, 10, 0, 100, 1, 1.0f},
        {AL_INVERSE_DISTANCE_CLAMPED, 0.5f, 2, 100, 1, 1.0f},
        {AL_INVERSE_DISTANCE_CLAMPED, 200, 2, 100, 1, 2.0f / 100.0f},
        {AL_INVERSE_DISTANCE_CLAMPED, 10, 5, 2, 1, 1.0f},  // max below reference
        {AL_LINEAR_DISTANCE, 6, 2, 10, 1, 0.5f},
        {AL_LINEAR_DISTANCE, 20, 2, 10, 2, 1.0f - 2.0f},  // not limited below 0 before min gain
        {AL_LINEAR_DISTANCE, 20, 5, 5, 1, 1.0f},
        {AL_LINEAR_DISTANCE_CLAMPED, 1, 2, 10, 1, 1.0f},
        {AL_EXPONENT_DISTANCE, 8, 2, 100, 0.5f, 0.5f},
        {AL_EXPONENT_DISTANCE_CLAMPED, 800, 2, 8, 0.5f, 0.5f},
        {0xD00F, 10, 1, 100, 1, 1.0f},
    };
    for (const Case& c : cases) {
        ALsource s;
        s.unpanned = true;
        s.distanceModel = c.model;
        s.referenceDistance = c.reference;
        s.maxDistance = c.max;
        s.rolloffFactor = c.rolloff;
        s.position[0] = c.distance;
        s.minGain = 0.0f;
        s.maxGain = 1000.0f;
        float gains[10];
        const float g = ALu_CalcSourceGains(&s, &context, &device, gains, 1.0f);
        // std::max with 0 matches minGain 0 lifting the negative linear result to 0.
        EXPECT_NEAR(g, std::max(c.expected, 0.0f), 1e-5) << std::hex << c.model << std::dec << " d " << c.distance;
        EXPECT_FLOAT_EQ(gains[0], g);
        EXPECT_FLOAT_EQ(gains[1], g);
        // For an unpanned source both channel gains equal the overall gain, and slot 9, the pitch
        // factor, stays 1 for a still source.
        EXPECT_FLOAT_EQ(gains[9], 1.0f);
    }
}

// Cone angles are compared whole against the 45° between the source's facing and the listener. At
// 180° (facing away) the gain is the outer 0.25; at 0° it is 1. At 45° the gain is 1 + (0.25 − 1)
// × (45 − 30)/(90 − 30), a quarter of the way to the outer gain.
TEST(MixerGains, ConeDopplerAndListenerGain) {
    ALCcontext context;
    ALCdevice device;
    ALu_SetupSpeakers(&device);
    ALsource s;
    s.position[2] = -1;  // one unit ahead, facing away from the listener
    s.direction[2] = -1;
    s.coneInnerAngle = 30;
    s.coneOuterAngle = 90;
    s.coneOuterGain = 0.25f;
    float gains[10];
    EXPECT_NEAR(ALu_CalcSourceGains(&s, &context, &device, gains, 1.0f), 0.25f, 1e-6);
    s.direction[2] = 1;  // facing the listener: inside the inner cone
    EXPECT_NEAR(ALu_CalcSourceGains(&s, &context, &device, gains, 1.0f), 1.0f, 1e-6);
    s.direction[0] = 1;  // 45 degrees: a quarter of the way from the inner to the outer cone
    s.direction[2] = 1;
    EXPECT_NEAR(ALu_CalcSourceGains(&s, &context, &device, gains, 1.0f), 1.0f + (0.25f - 1.0f) * 15.0f / 60.0f, 1e-4);

    ALsource moving;
    moving.position[2] = -10;
    moving.velocity[2] = 10;  // toward the listener
    ALu_CalcSourceGains(&moving, &context, &device, gains, 1.0f);
    // Approaching at 10 with a speed of sound of 343.3 gives the pitch factor 343.3 / 333.3 ≈
    // 1.030; a Doppler factor of 0 leaves it at 1.
    EXPECT_NEAR(gains[9], 343.3f / (343.3f - 10.0f), 1e-5);
    moving.dopplerFactor = 0;
    ALu_CalcSourceGains(&moving, &context, &device, gains, 1.0f);
    EXPECT_FLOAT_EQ(gains[9], 1.0f);

    context.listenerGain = 0.5f;
    ALsource near;
    near.minGain = 0.3f;  // the limits apply before the listener's gain
    near.position[0] = 100;
    // At distance 100 the distance gain falls below 0.3, so minGain lifts it to 0.3, and the
    // listener gain 0.5 then halves it to 0.15.
    EXPECT_NEAR(ALu_CalcSourceGains(&near, &context, &device, gains, 1.0f), 0.15f, 1e-6);
}

// P = distance / reference = 2 / 4 = 0.5 blends the centre split with the full right pan. Left:
// 0.5 × 1/√2 + 0.5 × 0 = 0.5/√2; right: 0.5 × 1/√2 + 0.5 × 1.
TEST(MixerGains, ACloseSourcePansLess) {
    ALCcontext context;
    ALCdevice device;
    ALu_SetupSpeakers(&device);
    ALsource s;
    s.referenceDistance = 4;
    s.position[0] = 2;  // half the reference distance to the right: P = 0.5
    float gains[10];
    const float g = ALu_CalcSourceGains(&s, &context, &device, gains, 1.0f);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_NEAR(gains[0], 0.5f / kRoot2, 1e-6);
    EXPECT_NEAR(gains[1], 0.5f + 0.5f / kRoot2, 1e-6);
}

// Each device format sets the output channel count and the order of speaker columns in a frame.
TEST(MixerSpeakers, LayoutsByDeviceFormat) {
    struct Case {
        int32_t format;
        int32_t outputChannels;
        std::vector<int32_t> order;
    } cases[] = {
        {AL_FORMAT_MONO16, 1, {2}},
        {AL_FORMAT_STEREO16, 2, {0, 1}},
        {AL_FORMAT_STEREO_FLOAT32, 2, {0, 1}},
        {AL_FORMAT_QUAD16, 4, {4, 0, 1, 5}},
        {AL_FORMAT_51CHN32, 6, {0, 1, 2, 3, 4, 5}},
        {AL_FORMAT_71CHN32, 8, {0, 1, 2, 3, 7, 8, 4, 5}},
    };
    for (const Case& c : cases) {
        ALCdevice device;
        device.format = c.format;
        ALu_SetupSpeakers(&device);
        EXPECT_EQ(device.outputChannels, c.outputChannels) << std::hex << c.format;
        for (size_t k = 0; k < c.order.size(); ++k) EXPECT_EQ(device.speakerOrder[k], c.order[k]) << k;
    }
    ALCdevice stereo;
    ALu_SetupSpeakers(&stereo);
    // Row 128 is a quarter turn (right) and 384 three quarters (left), so a full turn is 512 rows.
    // Row 0, straight ahead, splits equally at cos 45°.
    EXPECT_FLOAT_EQ(stereo.panning[128][1], 1.0f);  // right
    EXPECT_NEAR(stereo.panning[128][0], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(stereo.panning[384][0], 1.0f);  // left
    EXPECT_NEAR(stereo.panning[0][0], std::cos(0.7853982f), 1e-6);  // ahead: between both

    // A mono device plays every source at its overall gain.
    ALCdevice mono;
    mono.format = AL_FORMAT_MONO16;
    ALu_SetupSpeakers(&mono);
    ALCcontext context;
    ALsource s;
    s.position[0] = 3;
    s.position[2] = 1;
    float gains[10];
    // A mono device has one column, which receives the source's overall gain whatever its
    // position.
    const float g = ALu_CalcSourceGains(&s, &context, &mono, gains, 1.0f);
    EXPECT_NEAR(gains[0], g, 1e-6);
}

TEST(MixerSpeakers, StereoRoutingOnWideOutputs) {
    // Two stereo frames with sound only in the first frame's left channel; blockRight has it only
    // in the second frame's right. The checks read output frame 1 for block and frame 0 for
    // blockRight.
    const float block[4] = {1.0f, 0.0f, 1.0f, 0.0f};  // left only, two frames
    const float blockRight[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    float gains[10];
    for (float& g : gains) g = 1.0f;
    struct Case {
        int32_t width;
        std::vector<float> left, right;  // one output frame
    } cases[] = {
        {1, {0.5f}, {0.5f}},
        {2, {1, 0}, {0, 1}},
        {4, {1, 0, 1, 0}, {0, 1, 0, 1}},
        {6, {1, 0, 0.5f, 0.5f, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1}},
        {8, {1, 0, 0.5f, 0.5f, 1, 0, 1, 0}, {0, 1, 0.5f, 0.5f, 0, 1, 0, 1}},
        {3, {0, 0, 0}, {0, 0, 0}},
    };
    // Expected routing: mono takes half of each side, and 4, 6 and 8 channels repeat left and
    // right in later pairs. Six and eight channels give 0.5 to both centre-pair slots. A width of
    // 3 gets no sound.
    for (const Case& c : cases) {
        std::vector<float> out(size_t(2 * c.width), 0.0f);
        ALu_MixToOutput(2, block, c.width, out.data(), gains, gains, 0, 0, 2);
        for (int j = 0; j < c.width; ++j) EXPECT_FLOAT_EQ(out[size_t(c.width + j)], c.left[size_t(j)]) << c.width << " slot " << j;
        std::fill(out.begin(), out.end(), 0.0f);
        ALu_MixToOutput(2, blockRight, c.width, out.data(), gains, gains, 0, 0, 2);
        for (int j = 0; j < c.width; ++j) EXPECT_FLOAT_EQ(out[size_t(j)], c.right[size_t(j)]) << c.width << " slot " << j;
    }
}

TEST(MixerSpeakers, LayoutTextMovesAndSortsSpeakers) {
    float angles[2] = {-1.5707964f, 1.5707964f};
    int32_t columns[2] = {0, 1};
    LogLines log;
    // Spaces around names and values are accepted. The unknown "xx" and the out-of-range 200 are
    // logged, and "=4" and "junk" set nothing.
    ALu_ParseLayout(angles, columns, 2, "fl=120, fr   =-30,  xx=5, bl=200, =4, junk");
    // After parsing the speakers are sorted by angle, so fr at −30° comes before fl at 120° and
    // the columns swap.
    EXPECT_EQ(columns[0], 1);
    EXPECT_EQ(columns[1], 0);
    // Degrees are turned into radians with 0.017453294 per degree.
    EXPECT_NEAR(angles[0], -30 * 0.017453294f, 1e-6);
    EXPECT_NEAR(angles[1], 120 * 0.017453294f, 1e-6);
    EXPECT_EQ(log.Count("Unknown speaker for layout: \"xx\""), 1);
    EXPECT_EQ(log.Count("Invalid angle for speaker \"bl\": 200"), 1);
    float unchanged[2] = {-1.0f, 1.0f};
    // An empty layout text changes no angle.
    ALu_ParseLayout(unchanged, columns, 2, "");
    EXPECT_EQ(unchanged[0], -1.0f);
}

TEST_F(Mixer, PumpingByTheClockCarriesTheRemainder) {
    static int16_t samples[441];
    for (int16_t& v : samples) v = 1000;
    const int32_t s = NewSource();
    alSourcei(s, AL_BUFFER, NewBuffer(AL_FORMAT_MONO16, samples, sizeof samples, 44100));
    // Frames are owed for the time since the previous reading, so the first reading only records
    // the time.
    EXPECT_EQ(ALC_PumpToTime(device, 5000000), 0) << "the first reading only starts the clock";
    alSourcePlay(s);
    int32_t total = 0;
    int64_t now = 5000000;
    for (int i = 0; i < 9; ++i) {
        now += 1000;
        total += ALC_PumpCurrent(now);  // 44.1 frames a millisecond
    }
    // 9 ms at 44.1 frames per millisecond is 396.9 frames. Whole frames are mixed and the fraction
    // is carried, so the total is 396, short of the 441-frame buffer.
    EXPECT_EQ(total, 396);
    EXPECT_EQ(State(s), AL_PLAYING);
    now += 1000;
    total += ALC_PumpCurrent(now);
    // The 10th millisecond brings the total to exactly 441, the buffer's last frame.
    EXPECT_EQ(total, 441);
    EXPECT_EQ(State(s), AL_STOPPED) << "the sound ends with its last frame, 10 ms in";
    EXPECT_EQ(ALu_LastMixTime.load(), now) << "passes are stamped with the pumped clock";
}

// An output thread mixing while the main thread creates, queues, plays,
// unqueues and deletes: every call and every pass is whole under the context
// lock (the sanitizer builds check the memory side).
TEST_F(Mixer, PassesAndCallsFromTwoThreadsDoNotInterleave) {
    // Each round queues two 64-frame buffers, each with a slightly different rate, and the pitch
    // cycles from 1 to 5, so the output thread meets varied states.
    static int16_t samples[64];
    for (int i = 0; i < 64; ++i) samples[i] = int16_t(i * 100);
    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    std::thread output([&] {
        std::vector<int16_t> out(2 * 64);
        while (!done) {
            ALC_PumpRender(device, out.data(), 64);
            ++passes;
        }
    });
    // At least 2000 rounds. The loop goes on until the output thread has done 200 passes, with a
    // cap of 2,000,000 rounds.
    for (int round = 0; round < 2000 || (passes < 200 && round < 2000000); ++round) {
        int32_t buffers[2];
        alGenBuffers(2, buffers);
        for (int32_t b : buffers) alBufferData(b, AL_FORMAT_MONO16, samples, sizeof samples, 44100 + round);
        const int32_t s = NewSource();
        alSourceQueueBuffers(s, 2, buffers);
        alSourcef(s, AL_PITCH, 1.0f + float(round % 5));
        alSourcePlay(s);
        // Every third source is paused before it is stopped, so a stop from the paused state is
        // exercised too.
        if (round % 3 == 0) alSourcePause(s);
        alSourceStop(s);
        int32_t back[2];
        alSourceUnqueueBuffers(s, 2, back);
        alDeleteSources(1, &s);
        alDeleteBuffers(2, back);
        // Every call of a round, including the deletes, must leave no AL error.
        ASSERT_EQ(alGetError(), AL_NO_ERROR) << round;
    }
    done = true;
    output.join();
    // Checks that the output thread really mixed while the calls ran.
    EXPECT_GE(passes.load(), 200);
}

namespace {

// One unpanned 16-bit source played by the documented per-frame rules: the
// value at the cursor plus (next - value) x fraction / 16384, the next frame
// of the last one being the loop start when looping, else itself; the cursor
// steps by truncate(pitch x rate ratio x 16384) in 1/16384 frames; a
// non-looping source falls silent after its last frame.
struct PlainVoice {
    // Interleaved 16-bit samples of the buffer, read from frame 0.
    const int16_t* data;
    int32_t frames, channels;
    bool looping;
    // Cursor advance per output frame in 1/16384 frames; for pitch 1.1, trunc(1.1 × 16384) =
    // 18022.
    uint32_t step;
    // Whole-frame cursor; the part below one frame is kept in fraction.
    uint64_t position = 0;
    uint32_t fraction = 0;
    // Set once a non-looping voice steps past its last frame; from then on it writes silence.
    bool ended = false;

    // Scales a sample by 1/32768, so −32768 maps to −1.0.
    float Sample(uint64_t frame, int32_t channel) const { return float(data[frame * uint64_t(channels) + uint64_t(channel)]) / 32768.0f; }
    // Left and right of the next output frame (a mono source feeds both).
    void Next(float* out) {
        if (ended) {
            out[0] = out[1] = 0.0f;
            return;
        }
        // The frame to interpolate toward: the next frame inside the buffer, else frame 0 when
        // looping, else the last frame itself, which then holds flat.
        const uint64_t next = position + 1 < uint64_t(frames) ? position + 1 : looping ? 0 : position;
        const float t = float(fraction) * (1.0f / 16384.0f);
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t channel = channels == 1 ? 0 : c;
            const float v = Sample(position, channel);
            out[c] = v + (Sample(next, channel) - v) * t;
        }
        // Bits above the low 14 of the summed fraction are whole frames. With step 18022 from 0:
        // position + 1, fraction 18022 − 16384 = 1638.
        fraction += step;
        position += fraction >> 14;
        fraction &= 16383;
        // % wraps even when one step passes the loop's end more than once, as at pitch 4 on a
        // 7-frame buffer.
        if (position >= uint64_t(frames)) {
            if (looping)
                position %= uint64_t(frames);
            else
                ended = true;
        }
    }
};

}  // namespace

// Odd inputs of a pass: a crawling pitch (0.01), a fast one (4), a buffer of
// one frame, runs that end at every offset of a few frames, passes of one
// frame; mono and stereo sources, float and 16-bit output. Every sample must
// be the one the per-frame rules give, bit for bit.
TEST_F(Mixer, OddPitchesAndTinyBuffersFollowThePerFrameRules) {
    static int16_t noise[2 * 4099];
    // The high 16 bits of a 32-bit product give spread values, so any interpolation mistake
    // changes the result.
    for (int i = 0; i < 2 * 4099; ++i) noise[i] = int16_t((uint32_t(i) * 2654435761u) >> 16);
    struct Case {
        const char* name;
        float pitch;
        int32_t frames;  // of the buffer
        bool looping;
    } cases[] = {
        {"pitch 0.01", 0.01f, 5, false},        {"pitch 0.01 looping", 0.01f, 3, true},
        {"pitch 4", 4.0f, 4099, false},         {"pitch 4 looping", 4.0f, 7, true},
        {"one frame", 1.0f, 1, false},          {"one frame looping", 1.3f, 1, true},
        {"two frames looping", 1.1f, 2, true},  {"pitch 1.1 ends inside a run", 1.1f, 1023, false},
        {"pitch 1.1 looping", 1.1f, 4099, true},
    };
    // The same source runs through passes of uneven length, so a pass ends at varied offsets
    // inside the sound, including one-frame passes.
    const int32_t passes[] = {1024, 1, 333, 1024, 7};
    for (int32_t outputFormat : {AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_STEREO16}) {
        Open(44100, outputFormat);
        for (int32_t channels : {1, 2}) {
            for (const Case& c : cases) {
                const std::string name = std::string(c.name) + (channels == 1 ? ", mono" : ", stereo") +
                                         (outputFormat == AL_FORMAT_STEREO16 ? " into 16-bit" : " into float");
                const int32_t s = NewSource();
                alSourcei(s, AL_BUFFER, NewBuffer(channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, noise,
                                                  c.frames * channels * 2, 44100));
                alSourcei(s, AL_SOURCE_UNPANNED, 1);
                alSourcei(s, AL_LOOPING, c.looping ? 1 : 0);
                alSourcef(s, AL_PITCH, c.pitch);
                alSourcePlay(s);
                // Built with the same float steps as the step rule: pitch × 44100/44100 × 16384,
                // truncated to an integer.
                PlainVoice voice{noise, c.frames, channels, c.looping, uint32_t(1.0f * c.pitch * 44100.0f / 44100.0f * 16384.0f)};
                for (int32_t frames : passes) {
                    std::vector<float> out(size_t(frames) * 2);
                    std::vector<int16_t> out16(size_t(frames) * 2);
                    // Only the vector for the output format being tested is filled; the other
                    // stays zero and unused.
                    if (outputFormat == AL_FORMAT_STEREO16)
                        out16 = Pump16(frames);
                    else
                        out = PumpFloat(frames);
                    for (int32_t f = 0; f < frames; ++f) {
                        float expected[2];
                        voice.Next(expected);
                        for (int32_t k = 0; k < 2; ++k) {
                            const size_t at = size_t(f) * 2 + size_t(k);
                            // 16-bit output is the float result × 32768, clamped to the int16
                            // range and truncated by the cast, as in the clamping test.
                            if (outputFormat == AL_FORMAT_STEREO16)
                                ASSERT_EQ(out16[at], int16_t(std::clamp(expected[k] * 32768.0f, -32768.0f, 32767.0f)))
                                    << name << ", frame " << f << " of a pass of " << frames;
                            else
                                ASSERT_EQ(out[at], expected[k]) << name << ", frame " << f << " of a pass of " << frames;
                        }
                    }
                    // After each pass the source is stopped exactly when the model has run past
                    // its last frame.
                    EXPECT_EQ(State(s), voice.ended ? AL_STOPPED : AL_PLAYING) << name;
                }
                alSourceStop(s);
            }
        }
    }
}

// A pass over sources that are all stopped (by the caller, or by reaching
// their end) writes silence over whatever the output held, and starts none.
TEST_F(Mixer, APassWithEverySourceStoppedIsSilent) {
    // Three sources of 64 loud frames. The first and third are stopped by the caller, and the
    // second plays out.
    static int16_t loud[64];
    for (int16_t& v : loud) v = 20000;
    int32_t sources[3];
    for (int32_t& s : sources) {
        s = NewSource();
        alSourcei(s, AL_BUFFER, NewBuffer(AL_FORMAT_MONO16, loud, sizeof loud, 44100));
        alSourcePlay(s);
    }
    // The third source loops, so only the explicit stop below can end it.
    alSourcei(sources[2], AL_LOOPING, 1);
    EXPECT_NE(Pump16(16)[0], 0);
    alSourceStop(sources[0]);
    alSourceStop(sources[2]);
    // 16 + 64 frames pass the 64-frame end of the second source.
    Pump16(64);  // the other one reaches its end
    for (int32_t s : sources) EXPECT_EQ(State(s), AL_STOPPED);
    // Filled with 1234 so any value the pass leaves unwritten shows.
    std::vector<int16_t> out(2 * 100, 1234);
    // The pass must overwrite the whole block with zeros and leave every source stopped.
    ASSERT_TRUE(ALC_PumpRender(device, out.data(), 100));
    for (int16_t v : out) ASSERT_EQ(v, 0);
    for (int32_t s : sources) EXPECT_EQ(State(s), AL_STOPPED);
}
