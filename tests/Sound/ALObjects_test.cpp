/*
 * Tests an OpenAL-style sound layer call by call: id handout and reuse, argument checks on buffer
 * data, buffers that own their samples, buffers kept while sources use them, source and listener
 * parameters with their ranges, buffer queues, play offsets, the one-slot error latch, and the
 * CALContextHold lock shared between threads. Most tests run inside the ALObjects (PumpContext)
 * fixture and read alGetError right after the call they check, since the latch keeps only the
 * latest error. Pump16 drives the mixer by a number of frames, which is how tests reach the states
 * that mixing sets, such as the gain read back and a source's stop at the end of its queue.
 * ALWithoutContext runs with no current context.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "Platform/MemoryManager.h"
#include "SoundFixture.h"

namespace {

// Eight 16-bit mono frames, 16 bytes in all. Many buffers point at this array, and it lives in
// static storage for the whole run.
const int16_t kMono16[8] = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};

}  // namespace

using ALObjects = PumpContext;

// Source and buffer ids each count up from 1, with separate counters, so the first two buffers are
// also 1 and 2.
TEST_F(ALObjects, IdsCountFromOneAndDeletedSourcesComeBackNewestFirstUnchanged) {
    int32_t ids[3] = {};
    alGenSources(3, ids);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 3);
    int32_t buffers[2] = {};
    alGenBuffers(2, buffers);
    EXPECT_EQ(buffers[0], 1);
    EXPECT_EQ(buffers[1], 2);

    alSourcef(1, AL_GAIN, 0.25f);
    alSourcei(1, AL_LOOPING, 1);
    alSourcef(2, AL_PITCH, 2.0f);
    alSourcePlay(2);
    const int32_t doomed[2] = {1, 2};
    // Deleted ids go onto a reuse list and come back newest first: 2 was deleted last, so the next
    // three ids are 2, then 1, then the fresh 4.
    alDeleteSources(2, doomed);  // 1 first, then 2: 2 is the newest deleted

    int32_t again[3] = {};
    alGenSources(3, again);
    EXPECT_EQ(again[0], 2);
    EXPECT_EQ(again[1], 1);
    EXPECT_EQ(again[2], 4);
    float pitch = 0;
    // A reused id keeps its pitch, play state and looping flag from before the delete.
    alGetSourcef(2, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 2.0f);
    EXPECT_EQ(State(2), AL_PLAYING);  // deleting never stopped it
    int32_t looping = 0;
    alGetSourcei(1, AL_LOOPING, &looping);
    EXPECT_EQ(looping, 1);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// One mono 16-bit buffer of 16 bytes at 22050 Hz is made, then every bad alBufferData call must
// leave it exactly as it was.
TEST_F(ALObjects, BufferDataChecksItsArgumentsAndNeverCopies) {
    const int32_t buffer = NewBuffer(AL_FORMAT_MONO16, kMono16, sizeof kMono16, 22050);
    ASSERT_EQ(alGetError(), AL_NO_ERROR);
    struct Case {
        int32_t id, format, size, rate;
        const void* data;
        int32_t error;
    } cases[] = {
        {buffer, AL_FORMAT_MONO16, 0, 8000, kMono16, AL_INVALID_VALUE},
        {buffer, AL_FORMAT_MONO16, -2, 8000, kMono16, AL_INVALID_VALUE},
        {buffer, AL_FORMAT_MONO16, 3, 8000, kMono16, AL_INVALID_VALUE},     // not a whole frame
        {buffer, AL_FORMAT_STEREO16, 6, 8000, kMono16, AL_INVALID_VALUE},   // one and a half frames
        {buffer, AL_FORMAT_QUAD16, 8, 8000, kMono16, AL_INVALID_ENUM},      // an output format only
        {buffer, 0x4321, 8, 8000, kMono16, AL_INVALID_ENUM},
        {buffer, AL_FORMAT_MONO16, 4, 0, kMono16, AL_INVALID_VALUE},
        {buffer, AL_FORMAT_MONO16, 4, 8000, nullptr, AL_INVALID_VALUE},
        {99, AL_FORMAT_MONO16, 4, 8000, kMono16, AL_INVALID_NAME},
        {0, AL_FORMAT_MONO16, 4, 8000, kMono16, AL_INVALID_NAME},
    };
    // Size must be positive and a whole number of frames: 3 bytes is one and a half 2-byte mono
    // frames, and 6 bytes is one and a half 4-byte stereo frames. A zero rate, null data, id 0 or
    // an unknown id are rejected as well.
    for (const Case& c : cases) {
        alBufferData(c.id, c.format, c.data, c.size, c.rate);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.format << " size " << std::dec << c.size;
        int32_t size = 0, rate = 0, bits = 0, channels = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        alGetBufferi(buffer, AL_FREQUENCY, &rate);
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        // These reads check the buffer made above, never the id the case passed, so a rejected
        // call on any id must not have touched it.
        EXPECT_EQ(size, int32_t(sizeof kMono16)) << "the buffer stays as it was";
        EXPECT_EQ(rate, 22050);
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(channels, 1);
    }
    int32_t value = 0;
    // Reading the buffer fails three ways: an unknown parameter gives AL_INVALID_ENUM, an unknown
    // id gives AL_INVALID_NAME, a null out-pointer gives AL_INVALID_VALUE.
    alGetBufferi(buffer, 0x1234, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alGetBufferi(77, AL_SIZE, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetBufferi(buffer, AL_SIZE, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Double samples are accepted (and never mixed).
    static const double kDoubles[2] = {0.5, -0.5};
    // A double-sample format is accepted and replaces the mono data without error.
    alBufferData(buffer, AL_FORMAT_MONO_DOUBLE_EXT, kDoubles, sizeof kDoubles, 8000);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(alIsBuffer(buffer));
    EXPECT_FALSE(alIsBuffer(0));
    // buffer + 1 was never generated in this test, so it is not a buffer.
    EXPECT_FALSE(alIsBuffer(buffer + 1));
}

TEST_F(ALObjects, AnOwnedBufferFreesItsSamplesWithItself) {
    // The 8192-byte block comes from VN_AllocClear, so MemoryManager::IsAllocated can show whether
    // it is still alive.
    constexpr size_t kBytes = 8192;  // a guarded block, so its life can be seen
    void* samples = VN_AllocClear(kBytes);
    const int32_t buffer = NewBuffer(AL_FORMAT_STEREO16, samples, kBytes, 44100);
    // After alBufferOwnData the buffer frees its samples itself, which is why deleting it makes
    // the block unallocated.
    alBufferOwnData(buffer);
    alBufferName(buffer, "owned");
    ASSERT_TRUE(MemoryManager::IsAllocated(samples));
    alDeleteBuffers(1, &buffer);
    EXPECT_FALSE(MemoryManager::IsAllocated(samples));
    EXPECT_FALSE(alIsBuffer(buffer));
    // Owning and naming a deleted buffer are silent no-ops: the latch still reads AL_NO_ERROR
    // afterwards.
    alBufferOwnData(buffer);  // gone: nothing happens
    alBufferName(buffer, "gone");
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// A buffer attached to source a and a buffer queued on source b must both survive a delete call,
// which answers AL_INVALID_VALUE.
TEST_F(ALObjects, ABufferInUseIsNotDeleted) {
    const int32_t buffer = NewBuffer(AL_FORMAT_MONO16, kMono16, sizeof kMono16, 44100);
    const int32_t queued = NewBuffer(AL_FORMAT_MONO16, kMono16, sizeof kMono16, 44100);
    const int32_t a = NewSource(), b = NewSource();
    alSourcei(a, AL_BUFFER, buffer);
    alSourceQueueBuffers(b, 1, &queued);
    alDeleteBuffers(1, &buffer);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_TRUE(alIsBuffer(buffer));
    alDeleteBuffers(1, &queued);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_TRUE(alIsBuffer(queued));

    // Setting AL_BUFFER to 0 detaches; stopping b marks its queued buffer processed so that
    // unqueueing it can succeed.
    alSourcei(a, AL_BUFFER, 0);
    alSourceStop(b);
    int32_t out = 0;
    alSourceUnqueueBuffers(b, 1, &out);
    const int32_t both[2] = {buffer, queued};
    // With no source using either of them, both buffers delete in one call.
    alDeleteBuffers(2, both);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_FALSE(alIsBuffer(buffer));
    EXPECT_FALSE(alIsBuffer(queued));
}

// AL_BUFFER may be changed only in the initial or stopped state; while playing or paused the
// change fails and the attachment stays.
TEST_F(ALObjects, BufferParameterOnlyWhileInitialOrStopped) {
    const int32_t buffer = NewBuffer(AL_FORMAT_MONO16, kMono16, sizeof kMono16, 44100);
    const int32_t s = NewSource();
    int32_t attached = -1;
    alGetSourcei(s, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);
    alSourcei(s, AL_BUFFER, buffer);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alGetSourcei(s, AL_BUFFER, &attached);
    // The AL_BUFFER read only says whether a buffer is attached (0 or 1).
    EXPECT_EQ(attached, 1) << "1 for a buffer, never its id";

    alSourcePlay(s);
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcePause(s);
    alSourcei(s, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcei(s, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 1);

    alSourceStop(s);
    // An id that is not a buffer detaches whatever was attached and raises no error.
    alSourcei(s, AL_BUFFER, 12345);  // not a buffer: clears
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alGetSourcei(s, AL_BUFFER, &attached);
    EXPECT_EQ(attached, 0);
}

TEST_F(ALObjects, QueuesCountProcessedBuffersAndUnqueueOnlyThose) {
    int32_t buffers[3];
    for (int32_t& b : buffers) b = NewBuffer(AL_FORMAT_MONO16, kMono16, sizeof kMono16, 44100);
    const int32_t s = NewSource();
    // The unknown id 555 is dropped and the other three are queued in order, so the queue holds 3.
    const int32_t withUnknown[4] = {buffers[0], 555, buffers[1], buffers[2]};
    alSourceQueueBuffers(s, 4, withUnknown);
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << "unknown ids are skipped";
    int32_t queued = 0, processed = 0, attached = 0;
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(s, AL_BUFFER, &attached);
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(attached, 1) << "the queue head becomes the current buffer";

    // A buffer is in one queue at a time.
    const int32_t other = NewSource();
    // buffers[1] is still queued on s, so queueing it on another source fails.
    alSourceQueueBuffers(other, 1, &buffers[1]);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);

    int32_t out[3] = {};
    // Nothing has played yet, so nothing is processed: unqueueing fails and the queue keeps all 3.
    alSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 3);

    // Stopping counts every queued buffer as processed, so all 3 can then be unqueued.
    alSourceStop(s);
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 3);
    // Unqueueing hands the buffers back in queue order and leaves the count, the processed count
    // and the attachment at 0.
    alSourceUnqueueBuffers(s, 3, out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(out[0], buffers[0]);
    EXPECT_EQ(out[1], buffers[1]);
    EXPECT_EQ(out[2], buffers[2]);
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(s, AL_BUFFER, &attached);
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(attached, 0);
    // Once unqueued, the buffer can go on another source's queue.
    alSourceQueueBuffers(other, 1, &buffers[1]);  // free again
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Every case sets a parameter on the same source, then reads it back; a rejected value leaves the
// last accepted one or the default. Pitch 0 reads back as 0.001, a negative or NaN pitch keeps
// 1.5, and a rejected cone inner angle, minimum gain or reference distance reads as its default of
// 360, 0 or 1.
TEST_F(ALObjects, SourceFloatParametersKeepTheirRanges) {
    const int32_t s = NewSource();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t param;
        float value;
        int32_t error;
        float readBack;  // what alGetSourcef answers afterwards
    } cases[] = {
        {AL_PITCH, 0.0f, AL_NO_ERROR, 0.001f},
        {AL_PITCH, 1.5f, AL_NO_ERROR, 1.5f},
        {AL_PITCH, -1.0f, AL_INVALID_VALUE, 1.5f},
        {AL_PITCH, nan, AL_INVALID_VALUE, 1.5f},
        {AL_CONE_INNER_ANGLE, 361.0f, AL_INVALID_VALUE, 360.0f},
        {AL_CONE_OUTER_ANGLE, 90.0f, AL_NO_ERROR, 90.0f},
        {AL_MIN_GAIN, 1.5f, AL_INVALID_VALUE, 0.0f},
        {AL_MAX_GAIN, 0.5f, AL_NO_ERROR, 0.5f},
        {AL_CONE_OUTER_GAIN, nan, AL_INVALID_VALUE, 0.0f},
        {AL_SOURCE_DOPPLER_FACTOR, 0.25f, AL_NO_ERROR, 0.25f},
        {AL_SOURCE_DOPPLER_FACTOR, 2.0f, AL_INVALID_VALUE, 0.25f},
        {AL_REFERENCE_DISTANCE, -1.0f, AL_INVALID_VALUE, 1.0f},
        {AL_ROLLOFF_FACTOR, 3.0f, AL_NO_ERROR, 3.0f},
        {AL_MAX_DISTANCE, 100.0f, AL_NO_ERROR, 100.0f},
        {AL_MAX_DISTANCE, nan, AL_INVALID_VALUE, 100.0f},
    };
    for (const Case& c : cases) {
        alSourcef(s, c.param, c.value);
        EXPECT_EQ(alGetError(), c.error) << std::hex << c.param << " " << c.value;
        float value = -7;
        alGetSourcef(s, c.param, &value);
        EXPECT_FLOAT_EQ(value, c.readBack) << std::hex << c.param;
    }
    // An unknown float parameter gives AL_INVALID_ENUM.
    alSourcef(s, 0x7777, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // A NaN in any component of a 3-float position is rejected; AL_ORIENTATION is not a 3-float
    // source parameter, so it gives AL_INVALID_ENUM.
    alSource3f(s, AL_POSITION, 1.0f, nan, 0.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSource3f(s, AL_ORIENTATION, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);

    int32_t asInt = 0;
    // Integer reads of float parameters are allowed for some, such as rolloff (3.0 reads 3). A
    // source with no buffer reads as AL_UNDETERMINED, and pitch has no integer read.
    alGetSourcei(s, AL_ROLLOFF_FACTOR, &asInt);
    EXPECT_EQ(asInt, 3);
    alGetSourcei(s, AL_SOURCE_TYPE, &asInt);
    EXPECT_EQ(asInt, AL_UNDETERMINED);
    alGetSourcei(s, AL_PITCH, &asInt);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM) << "pitch is read as a float only";
}

TEST_F(ALObjects, ExtraSourceParameters) {
    const int32_t s = NewSource();
    int32_t model = 0;
    // Each source has its own distance model, starting at AL_INVERSE_DISTANCE_CLAMPED and
    // changeable through alSourcei.
    alGetSourcei(s, AL_SOURCE_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, AL_INVERSE_DISTANCE_CLAMPED);
    alSourcei(s, AL_SOURCE_DISTANCE_MODEL, AL_LINEAR_DISTANCE);
    alGetSourcei(s, AL_SOURCE_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, AL_LINEAR_DISTANCE);
    alSourcei(s, AL_SOURCE_UNPANNED, 5);
    alSourcef(s, AL_SOURCE_DOPPLER_FACTOR, 0.5f);
    float doppler = 0;
    alGetSourcef(s, AL_SOURCE_DOPPLER_FACTOR, &doppler);
    EXPECT_FLOAT_EQ(doppler, 0.5f);
    // Looping takes only 0 or 1, so 2 is an invalid value.
    alSourcei(s, AL_LOOPING, 2);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alSourcei(s, AL_SOURCE_RELATIVE, 1);
    alSourcei(s, 0x4444, 1);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
}

// The gain read back is the one the mixer last used, not the one last set: 1.0 until a pass runs,
// 0.5 after 16 frames have been pumped.
TEST_F(ALObjects, GainReadsWhatTheLastPassUsed) {
    const int32_t buffer = NewBuffer(AL_FORMAT_MONO16, kMono16, sizeof kMono16, 44100);
    const int32_t s = NewSource();
    alSourcei(s, AL_BUFFER, buffer);
    alSourcei(s, AL_LOOPING, 1);
    alSourcef(s, AL_GAIN, 0.5f);
    float gain = 0;
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 1.0f);
    alSourcePlay(s);
    Pump16(16);
    alGetSourcef(s, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
}

// The latch keeps the latest error, not the first: the enum error is overwritten by the value
// error. Reading the latch clears it.
TEST_F(ALObjects, ErrorLatchHoldsTheLastErrorUntilRead) {
    const int32_t s = NewSource();
    alSourcei(s, 0x4444, 1);              // enum
    alSourcef(s, AL_GAIN, -1.0f);         // value, overwrites
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Calls that need an existing source answer AL_INVALID_NAME and change nothing;
// the setters whose answer for a missing id is silence stay silent.
TEST_F(ALObjects, MissingSourcesAreNamedOrIgnoredNeverFollowed) {
    // Every call below runs with ids 0, -3 and 42, none of them a source: calls that need a source
    // latch AL_INVALID_NAME, and the three setters latch nothing.
    const int32_t buffer = NewBuffer(AL_FORMAT_MONO16, kMono16, sizeof kMono16, 44100);
    int32_t out[1] = {};
    struct Case {
        const char* call;
        void (*run)(int32_t source, int32_t buffer, int32_t* out);
        int32_t error;
    } cases[] = {
        {"play", [](int32_t s, int32_t, int32_t*) { alSourcePlay(s); }, AL_INVALID_NAME},
        {"pause", [](int32_t s, int32_t, int32_t*) { alSourcePause(s); }, AL_INVALID_NAME},
        {"stop", [](int32_t s, int32_t, int32_t*) { alSourceStop(s); }, AL_INVALID_NAME},
        {"mask", [](int32_t s, int32_t, int32_t*) { alSourceListenerMask(s, 2); }, AL_INVALID_NAME},
        {"queue", [](int32_t s, int32_t b, int32_t*) { alSourceQueueBuffers(s, 1, &b); }, AL_INVALID_NAME},
        {"unqueue", [](int32_t s, int32_t, int32_t* o) { alSourceUnqueueBuffers(s, 1, o); }, AL_INVALID_NAME},
        {"get i", [](int32_t s, int32_t, int32_t* o) { alGetSourcei(s, AL_SOURCE_STATE, o); }, AL_INVALID_NAME},
        {"get f", [](int32_t s, int32_t, int32_t*) { float f; alGetSourcef(s, AL_GAIN, &f); }, AL_INVALID_NAME},
        {"set i", [](int32_t s, int32_t b, int32_t*) { alSourcei(s, AL_BUFFER, b); }, AL_NO_ERROR},
        {"set f", [](int32_t s, int32_t, int32_t*) { alSourcef(s, AL_GAIN, 0.5f); }, AL_NO_ERROR},
        {"set 3f", [](int32_t s, int32_t, int32_t*) { alSource3f(s, AL_POSITION, 1, 2, 3); }, AL_NO_ERROR},
    };
    for (int32_t missing : {0, -3, 42}) {
        for (const Case& c : cases) {
            c.run(missing, buffer, out);
            EXPECT_EQ(alGetError(), c.error) << c.call << " " << missing;
        }
    }
    // The queue call changed nothing: the buffer can still be queued elsewhere.
    const int32_t s = NewSource();
    // A fresh source can queue the buffer, proving the queue calls on missing ids left it free.
    alSourceQueueBuffers(s, 1, &buffer);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// 44100 mono frames at 22050 Hz make a 2-second buffer; 1.5 s × 22050 = 33075 frames.
TEST_F(ALObjects, OffsetsCountFramesOnlyWhilePlayingOrPaused) {
    static int16_t samples[44100];
    const int32_t buffer = NewBuffer(AL_FORMAT_MONO16, samples, sizeof samples, 22050);
    const int32_t s = NewSource();
    alSourcei(s, AL_BUFFER, buffer);
    alSourcef(s, AL_SAMPLE_OFFSET, 33075.0f);
    int32_t frames = -1;
    alGetSourcei(s, AL_SAMPLE_OFFSET, &frames);
    // An offset set before playing is not reported; the read gives 0 until the source plays or
    // pauses.
    EXPECT_EQ(frames, 0) << "not playing yet";
    alSourcePlay(s);  // restarts at 0
    alSourcePause(s);
    alSourcef(s, AL_SEC_OFFSET, 1.5f);
    alGetSourcei(s, AL_SAMPLE_OFFSET, &frames);
    // The seconds offset set while paused becomes 1.5 × 22050 = 33075 frames. The integer seconds
    // read truncates it to 1, the float read gives 1.5.
    EXPECT_EQ(frames, 33075);
    int32_t seconds = 0;
    float secondsF = 0;
    alGetSourcei(s, AL_SEC_OFFSET, &seconds);
    alGetSourcef(s, AL_SEC_OFFSET, &secondsF);
    EXPECT_EQ(seconds, 1);
    EXPECT_FLOAT_EQ(secondsF, 1.5f);
    alGetSourcei(s, AL_BYTE_OFFSET, &frames);
    EXPECT_EQ(frames, 0);
    // Playing a paused source resumes from its current position instead of starting again at 0.
    alSourcePlay(s);  // resuming keeps the position
    alGetSourcei(s, AL_SAMPLE_OFFSET, &frames);
    EXPECT_EQ(frames, 33075);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    const int32_t empty = NewSource();
    // A source with no buffer has no rate to turn seconds into frames, so the seconds offset fails
    // with AL_INVALID_NAME; 5e9 frames is beyond the int32 range and is an invalid value.
    alSourcef(empty, AL_SEC_OFFSET, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME) << "seconds need a buffer to count in";
    alSourcef(empty, AL_SAMPLE_OFFSET, 5e9f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

TEST_F(ALObjects, ListenerCallsCheckTheirParameters) {
    // Listener gain must be a non-negative number; pitch and direction are not listener parameters
    // and give AL_INVALID_ENUM.
    alListenerf(AL_GAIN, -0.5f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListenerf(AL_GAIN, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListenerf(AL_PITCH, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    alListener3f(AL_DIRECTION, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    const float orientation[6] = {0, 0, -1, 0, 1, 0};
    // A six-float orientation and a 3-float position are accepted.
    alListenerfv(AL_ORIENTATION, orientation);
    alListener3f(AL_POSITION, 1, 2, 3);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // The listed models are accepted; the values in the next loop are not distance models and give
    // AL_INVALID_VALUE.
    for (int32_t model : {AL_NONE, AL_INVERSE_DISTANCE, AL_EXPONENT_DISTANCE_CLAMPED}) {
        alDistanceModel(model);
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << model;
    }
    for (int32_t model : {1, 0xD000, 0xD007}) {
        alDistanceModel(model);
        EXPECT_EQ(alGetError(), AL_INVALID_VALUE) << model;
    }
}

// Calls inside a hold take no turn of their own, but the lock stays held to
// the end of the outermost hold: another thread's call waits for it, also
// after an inner hold has ended.
TEST_F(ALObjects, AHoldKeepsOtherThreadsOutUntilTheOutermostHoldEnds) {
    // The first part nests two holds on this thread, starts another thread while the outer one is
    // still open, and checks that its pitch write waits until the outer hold ends.
    const int32_t source = NewSource();
    std::atomic<bool> done{false};
    std::thread other;
    {
        CALContextHold outer;
        {
            CALContextHold inner;
            // Inside a hold, a call takes no lock of its own, so this set does not block on the
            // hold this thread already owns.
            alSourcef(source, AL_PITCH, 0.25f);
            EXPECT_EQ(inner.SourceState(source), AL_INITIAL);
        }
        other = std::thread([&] {
            alSourcef(source, AL_PITCH, 0.5f);
            done = true;
        });
        // The other thread gets 50 ms to try; it must still be blocked, and the pitch must still
        // read 0.25.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(done) << "the other thread got in while the hold was open";
        float pitch = 0;
        alGetSourcef(source, AL_PITCH, &pitch);
        EXPECT_FLOAT_EQ(pitch, 0.25f);
    }
    // Leaving the outer hold lets the waiting write go through, so the pitch then reads 0.5.
    other.join();
    EXPECT_TRUE(done);
    float pitch = 0;
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.5f);

    // Once its holds have ended, this thread's calls wait for another's hold.
    std::atomic<bool> holding{false}, released{false};
    // The second part swaps roles: the other thread takes a hold, flags that it holds it, then
    // sleeps 50 ms before flagging the release.
    other = std::thread([&] {
        CALContextHold hold;
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released = true;
    });
    while (!holding) std::this_thread::yield();
    // This call blocks until the other thread's hold ends, so released must already be true when
    // it returns.
    alSourcef(source, AL_PITCH, 0.75f);
    EXPECT_TRUE(released) << "a call got in during another thread's hold";
    other.join();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// With no current context, generating leaves the id untouched (77 stays 77), setters do nothing,
// and alIsBuffer is false; the latch then reads AL_INVALID_NAME.
TEST(ALWithoutContext, CallsDoNothing) {
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    int32_t id = 77;
    alGenSources(1, &id);
    EXPECT_EQ(id, 77);
    alSourcef(1, AL_GAIN, 1.0f);
    alListenerf(AL_GAIN, 1.0f);
    EXPECT_FALSE(alIsBuffer(1));
    alSourcePlay(1);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
}

TEST_F(ALObjects, PlayingWithoutABufferWaitsSilentlyForAQueue) {
    static const int16_t kLoud[4] = {8000, 8000, 8000, 8000};
    const int32_t s = NewSource();
    // An unpanned mono voice is heard at the full sample value, so the first frame after queueing
    // should be exactly 8000.
    alSourcei(s, AL_SOURCE_UNPANNED, 1);
    alSourcePlay(s);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // A playing source with nothing queued outputs silence and stays in AL_PLAYING instead of
    // stopping.
    for (int16_t v : Pump16(32)) ASSERT_EQ(v, 0);
    EXPECT_EQ(State(s), AL_PLAYING);
    const int32_t buffer = NewBuffer(AL_FORMAT_MONO16, kLoud, sizeof kLoud, 44100);
    alSourceQueueBuffers(s, 1, &buffer);
    // A buffer queued onto the playing source is heard on the very next pump.
    EXPECT_EQ(Pump16(2)[0], 8000);
    Pump16(4);
    // After 2 + 4 pumped frames, the 4-frame queue has run out and the source is stopped.
    EXPECT_EQ(State(s), AL_STOPPED);
}
