// The runner's own OpenAL 1.1 style object layer: contexts, buffers, sources,
// the listener and the process-wide error latch. Calls keep the OpenAL names,
// enumerant values and argument orders; only this subset exists. Every call
// works on the current context under its recursive "ALC" lock, which the mixer
// also holds for each pass, so a call never lands in the middle of a pass.
#pragma once
#include <atomic>
#include <cstdint>

struct ALCdevice;
struct ALCcontext;

// ---- enumerants ----------------------------------------------------------------------
constexpr int32_t AL_NONE = 0;
constexpr int32_t AL_FALSE = 0;
constexpr int32_t AL_TRUE = 1;

constexpr int32_t AL_NO_ERROR = 0;
constexpr int32_t AL_INVALID_NAME = 0xA001;
constexpr int32_t AL_INVALID_ENUM = 0xA002;
constexpr int32_t AL_INVALID_VALUE = 0xA003;

constexpr int32_t AL_SOURCE_RELATIVE = 0x202;
constexpr int32_t AL_CONE_INNER_ANGLE = 0x1001;
constexpr int32_t AL_CONE_OUTER_ANGLE = 0x1002;
constexpr int32_t AL_PITCH = 0x1003;
constexpr int32_t AL_POSITION = 0x1004;
constexpr int32_t AL_DIRECTION = 0x1005;
constexpr int32_t AL_VELOCITY = 0x1006;
constexpr int32_t AL_LOOPING = 0x1007;
constexpr int32_t AL_BUFFER = 0x1009;
constexpr int32_t AL_GAIN = 0x100A;
constexpr int32_t AL_MIN_GAIN = 0x100D;
constexpr int32_t AL_MAX_GAIN = 0x100E;
constexpr int32_t AL_ORIENTATION = 0x100F;
constexpr int32_t AL_SOURCE_STATE = 0x1010;
constexpr int32_t AL_INITIAL = 0x1011;
constexpr int32_t AL_PLAYING = 0x1012;
constexpr int32_t AL_PAUSED = 0x1013;
constexpr int32_t AL_STOPPED = 0x1014;
constexpr int32_t AL_BUFFERS_QUEUED = 0x1015;
constexpr int32_t AL_BUFFERS_PROCESSED = 0x1016;
constexpr int32_t AL_REFERENCE_DISTANCE = 0x1020;
constexpr int32_t AL_ROLLOFF_FACTOR = 0x1021;
constexpr int32_t AL_CONE_OUTER_GAIN = 0x1022;
constexpr int32_t AL_MAX_DISTANCE = 0x1023;
constexpr int32_t AL_SEC_OFFSET = 0x1024;
constexpr int32_t AL_SAMPLE_OFFSET = 0x1025;
constexpr int32_t AL_BYTE_OFFSET = 0x1026;
constexpr int32_t AL_SOURCE_TYPE = 0x1027;
constexpr int32_t AL_UNDETERMINED = 0x1030;

constexpr int32_t AL_FREQUENCY = 0x2001;
constexpr int32_t AL_BITS = 0x2002;
constexpr int32_t AL_CHANNELS = 0x2003;
constexpr int32_t AL_SIZE = 0x2004;

// Parameters of this layer beyond OpenAL 1.1.
constexpr int32_t AL_SOURCE_DOPPLER_FACTOR = 0xC000;  // 0..1, per source
constexpr int32_t AL_SOURCE_DISTANCE_MODEL = 0xD000;  // the model the mixer uses for the source
constexpr int32_t AL_SOURCE_UNPANNED = 0xE000;        // every output slot gets the overall gain

constexpr int32_t AL_INVERSE_DISTANCE = 0xD001;
constexpr int32_t AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr int32_t AL_LINEAR_DISTANCE = 0xD003;
constexpr int32_t AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr int32_t AL_EXPONENT_DISTANCE = 0xD005;
constexpr int32_t AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;

constexpr int32_t AL_FORMAT_MONO8 = 0x1100;
constexpr int32_t AL_FORMAT_MONO16 = 0x1101;
constexpr int32_t AL_FORMAT_STEREO8 = 0x1102;
constexpr int32_t AL_FORMAT_STEREO16 = 0x1103;
constexpr int32_t AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr int32_t AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr int32_t AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr int32_t AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr int32_t AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
constexpr int32_t AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;
constexpr int32_t AL_FORMAT_QUAD8 = 0x1204;
constexpr int32_t AL_FORMAT_QUAD16 = 0x1205;
constexpr int32_t AL_FORMAT_QUAD32 = 0x1206;
constexpr int32_t AL_FORMAT_51CHN8 = 0x120A;
constexpr int32_t AL_FORMAT_51CHN16 = 0x120B;
constexpr int32_t AL_FORMAT_51CHN32 = 0x120C;
constexpr int32_t AL_FORMAT_61CHN8 = 0x120D;
constexpr int32_t AL_FORMAT_61CHN16 = 0x120E;
constexpr int32_t AL_FORMAT_61CHN32 = 0x120F;
constexpr int32_t AL_FORMAT_71CHN8 = 0x1210;
constexpr int32_t AL_FORMAT_71CHN16 = 0x1211;
constexpr int32_t AL_FORMAT_71CHN32 = 0x1212;

constexpr int32_t ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr int32_t ALC_CAPTURE_SAMPLES = 0x312;
constexpr int32_t ALC_DEVICE_SPECIFIER = 0x1005;

// Channel count and bytes per sample of a format; 0 for both when unknown.
int32_t ALFormat_Channels(int32_t format);
int32_t ALFormat_Bytes(int32_t format);

// Microseconds of Timing_Time at the start of the current audio tick;
// alSourcePlay stamps it on the source so the mixer can align starts.
extern std::atomic<int64_t> ALu_PlayTime;

// ---- contexts ------------------------------------------------------------------------
ALCcontext* alcCreateContext(ALCdevice* device);
bool alcMakeContextCurrent(ALCcontext* context);
ALCcontext* alcGetCurrentContext();
// Frees the context with its sources and buffers (their sample data stays the
// caller's unless a buffer owns it); the context must not be current.
void alcDestroyContext(ALCcontext* context);
ALCdevice* alcGetContextsDevice(ALCcontext* context);

// ---- errors --------------------------------------------------------------------------
// The last error since the previous call; clears it.
int32_t alGetError();

// ---- buffers -------------------------------------------------------------------------
void alGenBuffers(int32_t n, int32_t* ids);
void alDeleteBuffers(int32_t n, const int32_t* ids);
bool alIsBuffer(int32_t id);
// Points the buffer at data without copying: the data must outlive the buffer
// (or be handed over with alBufferOwnData).
void alBufferData(int32_t id, int32_t format, const void* data, int32_t size, int32_t frequency);
void alGetBufferi(int32_t id, int32_t param, int32_t* out);
// The buffer frees its data (a tracked block) when it is deleted.
void alBufferOwnData(int32_t id);
void alBufferName(int32_t id, const char* name);

// ---- sources -------------------------------------------------------------------------
void alGenSources(int32_t n, int32_t* ids);
void alDeleteSources(int32_t n, const int32_t* ids);
void alSourcePlay(int32_t id);
void alSourcePause(int32_t id);
void alSourceStop(int32_t id);
void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* ids);
void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* ids);
void alSourceListenerMask(int32_t id, uint32_t mask);
void alSetListenerMask(uint32_t mask);
void alSourcei(int32_t id, int32_t param, int32_t value);
void alSourcef(int32_t id, int32_t param, float value);
void alSource3f(int32_t id, int32_t param, float x, float y, float z);
void alGetSourcei(int32_t id, int32_t param, int32_t* out);
void alGetSourcef(int32_t id, int32_t param, float* out);

// Holds the current context's lock for its lifetime, so that a run of calls
// (a scan of many sources' states, the settings and start of a play) takes the
// lock once: the calls inside on the same thread take no turn of their own,
// and the mixer sees the run as one step. Holds nest. Nothing else may wait on
// a lock while a hold is open.
class CALContextHold {
public:
    CALContextHold();
    ~CALContextHold();
    CALContextHold(const CALContextHold&) = delete;
    CALContextHold& operator=(const CALContextHold&) = delete;
    // alGetSourcei without its own turn of the lock.
    void GetSourcei(int32_t id, int32_t param, int32_t* out) const;
    // Its AL_SOURCE_STATE alone: 0, and the name error, for no such source.
    int32_t SourceState(int32_t id) const;

private:
    ALCcontext* m_context;
    ALCcontext* m_outer;  // the hold this one is inside, if any
};

// ---- listener ------------------------------------------------------------------------
void alListenerf(int32_t param, float value);
void alListener3f(int32_t param, float x, float y, float z);
void alListenerfv(int32_t param, const float* values);
void alDistanceModel(int32_t model);
