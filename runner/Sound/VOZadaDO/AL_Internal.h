// The records behind the AL ids and the device base, shared by the object layer,
// the mixer and the back ends. Nothing outside Sound/ includes this.
#pragma once
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "Platform/Mutex.h"
#include "Sound/VOZadaDO/AL.h"

struct ALsource;

struct ALbuffer {
    ALbuffer* next = nullptr;  // context buffer list, creation order
    ALbuffer* prev = nullptr;
    ALbuffer* queueNext = nullptr;  // the one source queue the buffer is in
    ALbuffer* queuePrev = nullptr;
    ALsource* queueOwner = nullptr;  // the source whose queue holds it, null when none
    const void* data = nullptr;      // the caller's samples; never copied
    int32_t size = 0;                // bytes
    int32_t format = 0;
    int32_t frequency = 0;
    uint32_t loopStart = 0;  // frames; where looping and queue entry begin
    uint32_t frameCount = 0;
    bool ownsData = false;
    int32_t id = 0;
    char* name = nullptr;  // tracked copy, null shows as "test"
};

constexpr int kALMaxSlots = 9;  // speaker columns and output slots

struct ALsource {
    ALsource* next = nullptr;  // context source list (or free list)
    ALsource* prev = nullptr;
    ALbuffer* queueHead = nullptr;
    ALbuffer* queueTail = nullptr;
    uint32_t buffersQueued = 0;
    uint32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    int32_t id = 0;
    int32_t state = AL_INITIAL;
    bool firstMix = false;
    bool unpanned = false;
    float currentGains[kALMaxSlots] = {};
    int64_t playTime = 0;
    int32_t delayedFrames = 0;
    float pitch = 1.0f;
    float gainInUse = 1.0f;
    float gainRequested = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = FLT_MAX;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool relative = false;
    bool looping = false;
    int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t samplePosition = 0;  // frames into the current buffer
    uint32_t fraction = 0;        // 1/16384 frames
    float dopplerFactor = 1.0f;
    ALbuffer* currentBuffer = nullptr;
    int32_t sourceType = AL_UNDETERMINED;
    float pitchFactorInUse = 1.0f;  // the doppler factor of the last pass
};

struct ALCcontext {
    uint16_t error = 0;  // copy of the last error; never read
    float listenerPosition[3] = {0, 0, 0};
    float listenerVelocity[3] = {0, 0, 0};
    float listenerUp[3] = {0, 1, 0};
    float listenerAt[3] = {0, 0, -1};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t listenerMaskForPlay = 1;
    int32_t distanceModel = 0;
    Mutex lock{"ALC"};
    ALsource* sourceHead = nullptr;
    ALsource* sourceTail = nullptr;
    ALsource* freeSources = nullptr;  // deleted sources, newest first
    int32_t nextSourceId = 1;
    ALbuffer* bufferHead = nullptr;
    ALbuffer* bufferTail = nullptr;
    int32_t nextBufferId = 1;
    ALCdevice* device = nullptr;
    // Id -> record for the listed sources and buffers (null once deleted), so a
    // call finds its record without walking the lists.
    std::vector<ALsource*> sourcesById;
    std::vector<ALbuffer*> buffersById;
};

// Output (or input) endpoint. The back ends override what they need; the base
// does nothing and succeeds.
struct ALCdevice {
    int32_t format = AL_FORMAT_STEREO16;
    uint32_t frequency = 48000;
    uint32_t updateSize = 1600;  // frames per pass of the null back end
    uint32_t listenerMask = 1;
    int32_t outputChannels = 2;
    int32_t speakerOrder[kALMaxSlots] = {};
    float panning[512][kALMaxSlots] = {};

    ALCdevice() = default;
    virtual ~ALCdevice() = default;
    ALCdevice(const ALCdevice&) = delete;
    ALCdevice& operator=(const ALCdevice&) = delete;

    virtual bool openPlayback(const char* /*name*/) { return true; }
    virtual void closePlayback() {}
    virtual bool resetPlayback() { return true; }
    virtual bool startPlayback() { return true; }
    virtual void stopPlayback() {}
    virtual void closeDevice() {}
    virtual bool restartPlayback() { return true; }
    virtual bool openRecording(int32_t /*frequency*/, int32_t /*bufferSize*/) { return true; }
    virtual void closeRecording() {}
    virtual void startRecording() {}
    virtual void stopRecording() {}
    virtual void captureSamples(int16_t* /*out*/, int32_t /*count*/) {}
    virtual int32_t availableSamples() { return 0; }
};

// The current context, read by the mixer on the output thread.
extern std::atomic<ALCcontext*> AL_CurrentContext;
// Writes the error into the latch and the context's copy.
void AL_SetError(ALCcontext* context, int32_t error);
