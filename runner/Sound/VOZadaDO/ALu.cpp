/*
 * Mixes every playing source of the current context into one device buffer, then moves their
 * cursors on. ALu_SetupSpeakers builds the device's output width, slot order and a 512-row panning
 * table from its format and an optional layout string. CalcSourceGains turns a source's position,
 * cone, distance model and doppler into per-slot gains plus a pitch ratio, using that table.
 * ALu_MixAt resamples each audible source into a scratch block, ramps its gains from last pass's
 * values into a float mix buffer through ALu_MixToOutput, and writes the mix out as float or
 * clamped 16-bit. The resamplers only read a source's cursor, so ALu_AdvanceSources has to follow
 * each pass: it moves the cursor, walks loops and queues, and stops sources that run out, using
 * the delayedFrames and pitchFactorInUse that the pass left behind. Both passes hold the context
 * lock, and the scratch buffers are shared process-wide state.
 */
#include "Sound/VOZadaDO/ALu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/Angle.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Sound/VOZadaDO/AL_Internal.h"

// Time of the end of the latest ALu_MixAt pass, taken from its now argument or from Timing_Time.
// The next pass compares a newly started source's playTime with it to delay that source within the
// block. A value below 1 means no pass has been timed yet.
std::atomic<int64_t> ALu_LastMixTime{0};

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kFractionBits = 14;
constexpr uint32_t kFractionOne = 1u << kFractionBits;  // the cursor's fraction is in 1/16384 frames
// A per-frame gain step no larger than this counts as steady. AccumulateChannel, MixAddsAnything
// and the stereo fast path all use this same threshold, so their decisions agree.
constexpr float kRampEpsilon = 1.1920929e-07f;
// Gains at or below this magnitude count as inaudible. After any ramp, such a channel adds
// nothing, and a source whose routed slots are all like that is not resampled.
constexpr float kSilentGain = 0.001f;

// Grow-only scratch of the mix passes; only the output thread touches it.
float* s_mixBuffer = nullptr;
size_t s_mixCapacity = 0;  // floats
float* s_blockBuffer = nullptr;
size_t s_blockCapacity = 0;

// Grows *buffer to hold at least floats values and never shrinks it. Old contents are freed, not
// copied, and both scratches are rewritten each pass. On a failed allocation the capacity drops to
// 0, so the next call tries again, and the caller must check the pointer.
void EnsureScratch(float** buffer, size_t* capacity, size_t floats) {
    if (floats <= *capacity) return;
    VN_Free(*buffer);
    *buffer = static_cast<float*>(MemoryManager::Alloc(floats * sizeof(float), "Files/Sound/VOZadaDO/ALu", __LINE__, true));
    *capacity = *buffer ? floats : 0;
}

// ---- vectors -------------------------------------------------------------------------

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Scales v to unit length in place; a zero vector is left unchanged rather than divided by zero.
void Normalise(float* v) {
    const float length = std::sqrt(Dot(v, v));
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

// Right-handed cross product a x b; with at and up as inputs it gives the listener's right axis.
void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Into listener space: right, up, and forward as -z.
void Rotate(const float* v, const float* right, const float* up, const float* at, float* out) {
    // Example: a point one unit along at maps to (0, 0, -1).
    const float x = Dot(v, right), y = Dot(v, up), z = -Dot(v, at);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// ---- attenuation ---------------------------------------------------------------------

float Inverse(float d, float ref, float roll) {
    // Example: ref 1, roll 1, d 4 gives 1 / (1 + 3) = 0.25. A non-positive ref or denominator,
    // such as a large roll with d below ref, yields 1 instead of a negative or infinite gain.
    const float denominator = ref + roll * (d - ref);
    return ref > 0.0f && denominator > 0.0f ? ref / denominator : 1.0f;
}

float Linear(float d, float ref, float max, float roll) {
    // Equal ref and max would divide by zero, so the gain stays 1. Example: ref 1, max 11, roll 1,
    // d 6 gives 1 - 5/10 = 0.5. Beyond max the distance is held at max, so the gain stops falling
    // there even without clamping.
    if (max == ref) return 1.0f;
    return 1.0f - roll * (std::min(d, max) - ref) / (max - ref);
}

float Exponent(float d, float ref, float roll) {
    // Computes (d/ref)^-roll in double precision; ref 2, d 8, roll 1 gives 0.25. A zero or
    // negative d or ref gives 1.
    if (ref > 0.0f && d > 0.0f) return float(std::pow(double(d) / double(ref), -double(roll)));
    return 1.0f;
}

float Attenuation(int32_t model, float d, float ref, float max, float roll) {
    const bool clamped = model == AL_INVERSE_DISTANCE_CLAMPED || model == AL_LINEAR_DISTANCE_CLAMPED ||
                         model == AL_EXPONENT_DISTANCE_CLAMPED;
    // Clamped models hold d within [ref, max]. When max is below ref, or either is NaN, the source
    // is not attenuated at all.
    if (clamped) {
        if (!(max >= ref)) return 1.0f;
        d = std::min(std::max(d, ref), max);
    }
    // Any other model value gives gain 1.
    switch (model) {
        case AL_INVERSE_DISTANCE:
        case AL_INVERSE_DISTANCE_CLAMPED: return Inverse(d, ref, roll);
        case AL_LINEAR_DISTANCE:
        case AL_LINEAR_DISTANCE_CLAMPED: return Linear(d, ref, max, roll);
        case AL_EXPONENT_DISTANCE:
        case AL_EXPONENT_DISTANCE_CLAMPED: return Exponent(d, ref, roll);
        default: return 1.0f;
    }
}

// ---- cursor --------------------------------------------------------------------------

// Frames per output frame, in 1/16384 frames.
uint32_t Step(const ALsource* s, const ALbuffer* b, const ALCdevice* d) {
    // Source frames advanced per output frame, in fixed point. Example: pitch 1 and doppler factor
    // 1, with a 22050 Hz buffer on a 44100 Hz device, gives 8192, half a frame per output frame.
    // Negative or NaN results become 0, so the cursor stands still, and values of 2^31 or more
    // saturate.
    const float step = s->pitchFactorInUse * s->pitch * float(b->frequency) / float(d->frequency) * 16384.0f;
    if (!(step >= 0.0f)) return 0;
    return step >= 2147483648.0f ? 0x7FFFFFFFu : uint32_t(step);
}

// The buffer that follows b for the source: the next one of its own queue.
ALbuffer* NextQueued(const ALsource* s, const ALbuffer* b) { return b->queueOwner == s ? b->queueNext : nullptr; }

// Brings a cursor that reached the end of *b back inside a buffer: around the
// loop, or on into the queue (empty buffers are passed over). Crossing several
// buffer ends at once (high pitch, tiny buffers) keeps going until the cursor
// lies inside one. False when the data ends, or when the next buffer has
// another format than the one being read.
bool WrapCursor(const ALsource* s, const ALbuffer** b, uint64_t* position) {
    // The format being read when the call starts. A format change across the queue ends the read,
    // so the resampler chosen for this format never reads a differently laid out buffer.
    const int32_t format = (*b)->format;
    while (*position >= (*b)->frameCount) {
        const ALbuffer* current = *b;
        if (s->looping) {
            // The loop span runs from loopStart to the end. A loopStart at or past the end gives
            // span 0, which ends the read rather than dividing by zero. Example: 100 frames,
            // loopStart 20, position 130 gives 20 + 30 % 80 = 50.
            const uint64_t span = current->frameCount - std::min(current->loopStart, current->frameCount);
            if (span == 0) return false;
            *position = current->loopStart + (*position - current->frameCount) % span;
            // A looped position always lands inside the span, so no further round is needed.
            return true;
        }
        // The overshoot carries into the next buffer, counted from its loopStart; an empty next
        // buffer keeps the while loop going.
        const ALbuffer* next = NextQueued(s, current);
        if (!next) return false;
        *position = *position - current->frameCount + next->loopStart;
        *b = next;
        // An empty buffer may have any format, since nothing is read from it.
        if (next->frameCount > 0 && next->format != format) return false;
    }
    return true;
}

// ---- resamplers ----------------------------------------------------------------------

template <class T>
float Sample(const uint8_t* at);
template <>
float Sample<uint8_t>(const uint8_t* at) {
    // Unsigned 8-bit samples are centred on 128, so 0 maps to -1 and 255 to just under 1.
    return (float(*at) - 128.0f) / 128.0f;
}
template <>
float Sample<int16_t>(const uint8_t* at) {
    int16_t v;
    memcpy(&v, at, sizeof v);  // the caller's image need not be aligned
    // Full scale is 32768, so -32768 maps exactly to -1.
    return float(v) / 32768.0f;
}
template <>
float Sample<float>(const uint8_t* at) {
    float v;
    memcpy(&v, at, sizeof v);
    return v;
}

// Linear resampling of 16-bit frames whose following frame lies in the same
// buffer, several output frames at a time: the same per-frame arithmetic as
// the scalar loop (value + (next - value) x fraction, each step rounded as
// there, the 1/32768 and 1/16384 scalings exact), so the samples are
// identical. Answers how many frames of the run it wrote; the caller does
// the rest one by one.
template <int C>
int32_t LinearRun16([[maybe_unused]] const uint8_t* data, [[maybe_unused]] float* out, [[maybe_unused]] uint64_t c,
                    [[maybe_unused]] uint32_t step, [[maybe_unused]] int32_t run) {
#if defined(__SSE2__)
    const __m128 sampleScale = _mm_set1_ps(1.0f / 32768.0f);
    const __m128 fractionScale = _mm_set1_ps(1.0f / float(kFractionOne));
    const __m128i fractionMask = _mm_set1_epi32(int32_t(kFractionOne - 1));
    // Each frame reads its own frame and the next as one load; the fractions
    // come from the cursor's low 32 bits, which wrap without touching the
    // 14 bits used.
    auto lerp = [&](__m128i value, __m128i next, __m128i fractions) {
        const __m128 v = _mm_mul_ps(_mm_cvtepi32_ps(value), sampleScale);
        const __m128 n = _mm_mul_ps(_mm_cvtepi32_ps(next), sampleScale);
        // Only the low 14 bits of each lane's cursor are the fraction; masking them and scaling by
        // 1/16384 gives t in [0, 1).
        const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(fractions, fractionMask)), fractionScale);
        return _mm_add_ps(v, _mm_mul_ps(_mm_sub_ps(n, v), t));
    };
    int32_t k = 0;
    if constexpr (C == 1) {
        // Reads 32 bits at the cursor's frame. On little-endian x86 the low half is this frame's
        // sample and the high half the next frame's, so one load feeds both ends of the lerp. The
        // caller's run guarantees that the next frame exists.
        auto pair = [data](uint64_t cursor) {  // value, next
            uint32_t v;
            memcpy(&v, data + (cursor >> kFractionBits) * sizeof(int16_t), sizeof v);
            return v;
        };
        // Each iteration moves all four lanes on by four steps. Only their low 32 bits are kept,
        // which is enough for the fraction.
        const __m128i advance = _mm_set1_epi32(int32_t(uint32_t(uint64_t(step) * 4)));
        __m128i fractions = _mm_setr_epi32(int32_t(uint32_t(c)), int32_t(uint32_t(c + step)),
                                           int32_t(uint32_t(c + 2 * uint64_t(step))), int32_t(uint32_t(c + 3 * uint64_t(step))));
        // The four cursors of an iteration hang off its first, not off each
        // other, so their loads need not wait on a chain of additions.
        const uint64_t step2 = 2 * uint64_t(step), step3 = 3 * uint64_t(step), step4 = 4 * uint64_t(step);
        for (; k + 4 <= run; k += 4) {
            const __m128i pairs = _mm_setr_epi32(int32_t(pair(c)), int32_t(pair(c + step)), int32_t(pair(c + step2)),
                                                 int32_t(pair(c + step3)));
            // Shifting left and then arithmetically right by 16 sign-extends the low sample; the
            // plain arithmetic shift below yields the high one.
            const __m128i value = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
            const __m128i next = _mm_srai_epi32(pairs, 16);
            // Stores four mono output frames at once.
            _mm_storeu_ps(out + k, lerp(value, next, fractions));
            fractions = _mm_add_epi32(fractions, advance);
            c += step4;
        }
    } else {
        static_assert(C == 2);
        auto frames = [data](uint64_t cursor) {  // left, right, next left, next right
            uint64_t v;
            // Reads eight bytes at the cursor's frame: left, right, then the next frame's left and
            // right, for the same reason as the mono pair.
            memcpy(&v, data + (cursor >> kFractionBits) * sizeof(int16_t) * 2, sizeof v);
            return _mm_cvtsi64_si128(int64_t(v));
        };
        // Lanes pair up as the left and right of two output frames, so each pair shares one
        // fraction and the vector advances two steps per iteration.
        const __m128i advance = _mm_set1_epi32(int32_t(uint32_t(uint64_t(step) * 2)));
        const int32_t c0 = int32_t(uint32_t(c)), c1 = int32_t(uint32_t(c + step));
        __m128i fractions = _mm_setr_epi32(c0, c0, c1, c1);
        for (; k + 2 <= run; k += 2) {
            // 32-bit lanes: this frame, the second's, this one's next, the second's next.
            const __m128i both = _mm_unpacklo_epi32(frames(c), frames(c + step));
            // Interleaving each 16-bit value with itself and shifting right by 16 sign-extends it.
            // The result is left and right of the first frame, then of the second, in the order
            // the output interleaves them.
            const __m128i value = _mm_srai_epi32(_mm_unpacklo_epi16(both, both), 16);
            const __m128i next = _mm_srai_epi32(_mm_unpackhi_epi16(both, both), 16);
            _mm_storeu_ps(out + size_t(k) * 2, lerp(value, next, fractions));
            fractions = _mm_add_epi32(fractions, advance);
            c += 2 * uint64_t(step);
        }
    }
    // k is a multiple of 4 for mono or 2 for stereo and never passes run. Without SSE2 it is 0,
    // and the scalar loop does the whole run.
    return k;
#else
    return 0;
#endif
}

using Resampler = int32_t (*)(float* block, int32_t frames, const ALbuffer* b, const ALsource* s, const ALCdevice* d);

// Fills block with up to frames interleaved float frames of C channels, read from b at the
// source's cursor by nearest or linear lookup. Answers how many frames it wrote, which is fewer
// when the data ends. It works on local copies of the cursor and buffer pointer and never changes
// the source, so ALu_AdvanceSources repeats the same movement.
template <class T, int C, bool Nearest>
int32_t Resample(float* block, int32_t frames, const ALbuffer* b, const ALsource* s, const ALCdevice* d) {
    constexpr size_t kFrameBytes = sizeof(T) * C;
    const uint32_t step = Step(s, b, d);
    uint64_t position = s->samplePosition;
    // Only the low 14 bits of the stored fraction are used.
    uint32_t fraction = s->fraction & (kFractionOne - 1);
    // Set offsets (or a shortened buffer) can leave the cursor past the end.
    if (position >= b->frameCount && !WrapCursor(s, &b, &position)) return 0;
    const float fractionScale = 1.0f / float(kFractionOne);
    for (int32_t i = 0; i < frames;) {
        const auto* data = static_cast<const uint8_t*>(b->data);
        // The frames whose following frame lies in the same buffer need no
        // edge or wrap checks: they run in a tight loop on one fixed-point
        // cursor, with the same arithmetic as the general frame below.
        if (const uint64_t edge = uint64_t(b->frameCount - 1) << kFractionBits,
            cursor = (position << kFractionBits) | fraction;
            cursor < edge) {
            // Counts the steps before the cursor reaches edge, rounded up so every frame of the
            // run starts strictly before the last frame. Example: 10 frames, cursor at frame 7
            // with fraction 0, step 16384: edge is 9 x 16384 and reach is (2 x 16384 + 16383) /
            // 16384 = 2, so frames 7 and 8 run here and frame 9 takes the general path. A zero
            // step never moves, so the whole rest of the block fits in one run.
            const uint64_t reach = step == 0 ? uint64_t(frames - i) : (edge - cursor + step - 1) / step;
            const int32_t run = int32_t(std::min<uint64_t>(reach, uint64_t(frames - i)));
            uint64_t c = cursor;
            float* out = block + size_t(i) * C;
            int32_t k = 0;
            // Only 16-bit linear data has the SSE2 run. It answers how many frames it did, and the
            // scalar loop carries on from there with the cursor moved on by that many steps.
            if constexpr (std::is_same_v<T, int16_t> && !Nearest) k = LinearRun16<C>(data, out, c, step, run);
            out += size_t(k) * C;
            c += uint64_t(k) * step;
            for (; k < run; ++k, out += C, c += step) {
                const uint8_t* current = data + (c >> kFractionBits) * kFrameBytes;
                if constexpr (Nearest) {
                    for (int ch = 0; ch < C; ++ch) out[ch] = Sample<T>(current + ch * sizeof(T));
                } else {
                    // The fraction comes from the cursor's low 32 bits.
                    const float t = float(uint32_t(c) & (kFractionOne - 1)) * fractionScale;
                    for (int ch = 0; ch < C; ++ch) {
                        const float v = Sample<T>(current + ch * sizeof(T));
                        out[ch] = v + (Sample<T>(current + kFrameBytes + ch * sizeof(T)) - v) * t;
                    }
                }
            }
            i += run;
            // Splits the fixed-point cursor back into frame and fraction. The run can end on or
            // past the last frame; a wrap or queue step then decides whether reading goes on.
            position = c >> kFractionBits;
            fraction = uint32_t(c) & (kFractionOne - 1);
            if (position >= b->frameCount && !WrapCursor(s, &b, &position)) return i;
            continue;
        }
        // The general path handles the last frame of a buffer, where the following frame may lie
        // beyond the data.
        const uint8_t* current = data + position * kFrameBytes;
        float* out = block + size_t(i) * C;
        if constexpr (Nearest) {
            for (int c = 0; c < C; ++c) out[c] = Sample<T>(current + c * sizeof(T));
        } else {
            uint64_t nextIndex = position + 1;
            // At the end of the data, a looping source blends toward loopStart (or toward itself
            // if loopStart lies ahead), and a non-looping one toward the same frame. The end
            // sample is thus held rather than read past the buffer.
            if (nextIndex >= b->frameCount) nextIndex = s->looping ? std::min<uint64_t>(b->loopStart, position) : position;
            const uint8_t* next = data + nextIndex * kFrameBytes;
            const float t = float(fraction) * fractionScale;
            for (int c = 0; c < C; ++c) {
                const float v = Sample<T>(current + c * sizeof(T));
                out[c] = v + (Sample<T>(next + c * sizeof(T)) - v) * t;
            }
        }
        // Advances by one step: whole frames carry out of the 14-bit fraction into position.
        fraction += step;
        position += fraction >> kFractionBits;
        fraction &= kFractionOne - 1;
        ++i;
        if (position >= b->frameCount && !WrapCursor(s, &b, &position)) return i;
    }
    return frames;
}

// Chooses the resampler for a buffer's channel count and bytes per sample. Mono 8-bit is read
// nearest and every other supported case linearly. Any other width gets null, which ALu_MixAt
// reports before skipping the source.
Resampler PickResampler(int32_t channels, int32_t bytes) {
    if (channels == 1) {
        if (bytes == 1) return Resample<uint8_t, 1, true>;
        if (bytes == 2) return Resample<int16_t, 1, false>;
        if (bytes == 4) return Resample<float, 1, false>;
    } else if (channels == 2) {
        if (bytes == 1) return Resample<uint8_t, 2, false>;
        if (bytes == 2) return Resample<int16_t, 2, false>;
        if (bytes == 4) return Resample<float, 2, false>;
    }
    return nullptr;
}

// ---- stereo routing ------------------------------------------------------------------

// Factor of a stereo source's channel (0 left, 1 right) in an output slot, by
// the output's channel count; widths without a row route nothing.
float StereoRoute(int32_t outputChannels, int32_t channel, int32_t slot) {
    // Example: on six outputs the left channel goes at 1 to slots 0 and 4, both channels go at 0.5
    // to slots 2 and 3, and nothing goes to slots 1 and 5. On mono output each channel contributes
    // half.
    const bool left = channel == 0;
    switch (outputChannels) {
        case 1: return slot == 0 ? 0.5f : 0.0f;
        case 2: return slot == (left ? 0 : 1) ? 1.0f : 0.0f;
        case 4: return (left ? (slot == 0 || slot == 2) : (slot == 1 || slot == 3)) ? 1.0f : 0.0f;
        case 6:
            if (slot == 2 || slot == 3) return 0.5f;
            return (left ? (slot == 0 || slot == 4) : (slot == 1 || slot == 5)) ? 1.0f : 0.0f;
        case 8:
            if (slot == 2 || slot == 3) return 0.5f;
            return (left ? (slot == 0 || slot == 4 || slot == 6) : (slot == 1 || slot == 5 || slot == 7)) ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

// ---- speakers ------------------------------------------------------------------------

struct SSpeakerSet {
    int32_t outputChannels;
    int32_t count;  // speakers with an angle
    // Speaker direction in radians, 0 ahead and positive to the right, matching how
    // CalcSourceGains turns x and z into a table row. The angles are sorted ascending before the
    // table is built.
    float angles[kALMaxSlots];
    // The panning-table column fed by the speaker at the same index of angles.
    int32_t columns[kALMaxSlots];
    int32_t slotOrder[kALMaxSlots];  // column of each output slot after set-up; -1: keep the sorted list
};

// Speaker set for a device format: output width, angled speakers with their panning columns, and
// for the 5.1, 6.1 and 7.1 formats an explicit column per output slot. Mono has one speaker at
// column 2.
SSpeakerSet SpeakersFor(int32_t format) {
    constexpr float d30 = 0.5235988f, d45 = 0.7853982f, d90 = 1.5707964f, d110 = 1.9198622f, d135 = 2.3561945f,
                    d150 = 2.6179941f;
    switch (format) {
        case AL_FORMAT_MONO8:
        case AL_FORMAT_MONO16:
        case AL_FORMAT_MONO_FLOAT32:
            return {1, 1, {0}, {2}, {-1}};
        case AL_FORMAT_QUAD8:
        case AL_FORMAT_QUAD16:
        case AL_FORMAT_QUAD32:
            return {4, 4, {-d135, -d45, d45, d135}, {4, 0, 1, 5}, {-1}};
        case AL_FORMAT_51CHN8:
        case AL_FORMAT_51CHN16:
        case AL_FORMAT_51CHN32:
            // Six outputs but five angled speakers: slot 3 is given column 3, which no speaker
            // pans into and which CalcSourceGains fills with the plain source gain.
            return {6, 5, {-d110, -d30, 0, d30, d110}, {4, 0, 2, 1, 5}, {0, 1, 2, 3, 4, 5}};
        case AL_FORMAT_61CHN8:
        case AL_FORMAT_61CHN16:
        case AL_FORMAT_61CHN32:
            // Front, centre and LFE, then the sides and the back centre.
            return {7, 6, {-d90, -d30, 0, d30, d90, kPi}, {7, 0, 2, 1, 8, 6}, {0, 1, 2, 3, 7, 8, 6}};
        case AL_FORMAT_71CHN8:
        case AL_FORMAT_71CHN16:
        case AL_FORMAT_71CHN32:
            return {8, 7, {-d150, -d90, -d30, 0, d30, d90, d150}, {4, 7, 0, 2, 1, 8, 5}, {0, 1, 2, 3, 7, 8, 4, 5}};
        default:  // the stereo formats, and whatever else a device claims
            return {2, 2, {-d90, d90}, {0, 1}, {-1}};
    }
}

// Panning column for a speaker name in short or long form, compared exactly and case-sensitively.
// Anything else gives -1, which ALu_ParseLayout logs and skips.
int32_t ColumnOfName(const char* name) {
    static const struct {
        const char* shortName;
        const char* longName;
        int32_t column;
    } kNames[] = {{"fl", "front-left", 0}, {"fr", "front-right", 1}, {"fc", "front-center", 2},
                  {"bl", "back-left", 4},  {"br", "back-right", 5},  {"bc", "back-center", 6},
                  {"sl", "side-left", 7},  {"sr", "side-right", 8}};
    for (const auto& n : kNames)
        if (strcmp(name, n.shortName) == 0 || strcmp(name, n.longName) == 0) return n.column;
    return -1;
}

}  // namespace

// ---- speaker set-up ------------------------------------------------------------------

const char* ALConfig_GetString(const char*, const char* defaultValue) { return defaultValue; }

// Applies a layout of comma-separated name=degrees items, such as "fl=-30, fr=30", to the speakers
// whose column matches, then sorts the speakers by angle, keeping each with its column. Items
// without '=' or with an empty name are ignored. Unknown names and angles outside -180..180 are
// reported and leave the speaker unchanged.
void ALu_ParseLayout(float* angles, int32_t* columns, int32_t count, const char* layout) {
    if (!layout || !*layout) return;
    char text[256];
    snprintf(text, sizeof text, "%s", layout);  // at most 255 characters are used
    char* item = text;
    while (item) {
        char* comma = strchr(item, ',');
        if (comma) *comma = '\0';
        char* equals = strchr(item, '=');
        if (equals && equals != item) {
            *equals = '\0';
            // Trims trailing blanks off the name. Leading blanks after a comma are skipped at the
            // end of the loop, so "fl = 30" still matches.
            for (char* end = equals - 1; end >= item && (*end == ' ' || *end == '\t'); --end) *end = '\0';
            const int32_t column = ColumnOfName(item);
            if (column < 0) {
                g_pDebugConsole->Output("Unknown speaker for %s: \"%s\"\n", "layout", item);
            } else {
                // strtol skips leading whitespace and reads an optional sign and decimal digits
                // after '='; no digits at all gives 0.
                const long angle = strtol(equals + 1, nullptr, 10);
                if (angle < -180 || angle > 180) {
                    g_pDebugConsole->Output("Invalid angle for speaker \"%s\": %ld\n", item, angle);
                } else {
                    // Every speaker with that column takes the angle; a column not in this set's
                    // list changes nothing.
                    for (int32_t i = 0; i < count; ++i)
                        if (columns[i] == column) angles[i] = float(angle) * kDegToRad;
                }
            }
        }
        if (!comma) break;
        item = comma + 1;
        while (*item == ' ') ++item;
    }
    // Stable for equal angles: insertion sort.
    for (int32_t i = 1; i < count; ++i) {
        // Angles and columns move together, so each column keeps its angle. Building the table
        // needs ascending order to find the pair of speakers around a direction.
        const float a = angles[i];
        const int32_t c = columns[i];
        int32_t j = i - 1;
        for (; j >= 0 && angles[j] > a; --j) {
            angles[j + 1] = angles[j];
            columns[j + 1] = columns[j];
        }
        angles[j + 1] = a;
        columns[j + 1] = c;
    }
}

// Sets the device's output width, slot order and 512 panning rows from its format; CalcSourceGains
// reads speakerOrder and panning from the device.
void ALu_SetupSpeakers(ALCdevice* device) {
    SSpeakerSet set = SpeakersFor(device->format);
    device->outputChannels = set.outputChannels;
    if (set.count > 1) ALu_ParseLayout(set.angles, set.columns, set.count, ALConfig_GetString("layout", ""));
    // Slots first follow the angle-sorted columns, and slots beyond the speaker count point at
    // column 0.
    for (int32_t i = 0; i < kALMaxSlots; ++i) device->speakerOrder[i] = i < set.count ? set.columns[i] : 0;

    const float* A = set.angles;
    const int32_t* K = set.columns;
    const int32_t c = set.count;
    for (int32_t i = 0; i < 512; ++i) {
        float* gain = device->panning[i];
        for (int32_t k = 0; k < kALMaxSlots; ++k) gain[k] = 0.0f;
        const int32_t r = i % 128;
        static const float kQuadrant[4] = {0.0f, kHalfPi, -kPi, -kHalfPi};
        // Row i stands for a direction. i / 128 picks a quarter turn starting at 0, pi/2, -pi or
        // -pi/2, and atan(r / (128 - r)) places the direction inside it. This is the inverse of
        // how CalcSourceGains turns |x| and |z| into a row. Example: row 64 is pi/4, row 128 is
        // pi/2 to the right, row 256 is -pi behind, and row 384 is -pi/2 to the left.
        const float a = std::atan(float(r) / float(128 - r)) + kQuadrant[i / 128];
        if (c == 1) {
            gain[K[0]] = 1.0f;
            continue;
        }
        bool placed = false;
        for (int32_t j = 0; j + 1 < c && !placed; ++j) {
            if (A[j] <= a && a < A[j + 1]) {
                // Between two adjacent speakers the angle maps to t in [0, pi/2), and the pair
                // gets cos t and sin t, so the summed power stays 1. Example: stereo at -pi/2 and
                // pi/2 with a at 0 gives t = pi/4 and about 0.707 to each.
                const float t = (a - A[j]) * kHalfPi / (A[j + 1] - A[j]);
                gain[K[j]] = std::cos(t);
                gain[K[j + 1]] = std::sin(t);
                placed = true;
            }
        }
        if (!placed) {
            // Directions outside the first-to-last speaker range lie in the gap across the back.
            // An angle below the first speaker is moved up a full turn, so the gap runs
            // continuously from the last speaker to the first plus 2 pi.
            const float wrapped = a >= A[0] ? a : a + kTwoPi;
            const float t = (wrapped - A[c - 1]) * kHalfPi / (A[0] + kTwoPi - A[c - 1]);
            gain[K[c - 1]] = std::cos(t);
            gain[K[0]] = std::sin(t);
        }
    }
    // Formats with an explicit slot order override the sorted list for their output slots.
    if (set.slotOrder[0] >= 0)
        for (int32_t k = 0; k < set.outputChannels; ++k) device->speakerOrder[k] = set.slotOrder[k];
}

// ---- gains ---------------------------------------------------------------------------

namespace {

// The listener's axes, the same for every source of a pass.
struct SListenerBasis {
    float at[3], up[3], right[3];
};

// Builds unit at, up and right axes from the context's listener orientation, with right = at x up.
// up is normalised but not made orthogonal to at.
SListenerBasis ListenerBasis(const ALCcontext* ctx) {
    SListenerBasis basis;
    memcpy(basis.at, ctx->listenerAt, sizeof basis.at);
    memcpy(basis.up, ctx->listenerUp, sizeof basis.up);
    Normalise(basis.at);
    Normalise(basis.up);
    Cross(basis.at, basis.up, basis.right);
    Normalise(basis.right);
    return basis;
}

// Fills gains with one gain per output slot, puts the doppler pitch ratio in slot 9, and answers
// the overall source gain g. Unless the source is relative, it is first brought into listener
// space. The gain is attenuated by distance and cone, clamped to the source's min and max, and
// scaled by the listener gain. It is then panned through the device's panning rows, blended with
// an even share that grows as the source nears the listener.
float CalcSourceGains(ALsource* s, ALCcontext* ctx, ALCdevice* device, float* gains, float gain,
                      const SListenerBasis& basis) {
    float position[3], velocity[3], direction[3], listenerVelocity[3] = {0, 0, 0};
    if (s->relative) {
        memcpy(position, s->position, sizeof position);
        memcpy(velocity, s->velocity, sizeof velocity);
        memcpy(direction, s->direction, sizeof direction);
    } else {
        const float *at = basis.at, *up = basis.up, *right = basis.right;
        float relative[3];
        for (int k = 0; k < 3; ++k) relative[k] = s->position[k] - ctx->listenerPosition[k];
        Rotate(relative, right, up, at, position);
        Rotate(s->velocity, right, up, at, velocity);
        Rotate(s->direction, right, up, at, direction);
        Rotate(ctx->listenerVelocity, right, up, at, listenerVelocity);
    }

    const float distance = std::sqrt(Dot(position, position));
    float toListener[3];
    // Unit vector from the source to the listener. A source at the listener's position gets the
    // zero vector, which makes the cosine and both doppler speeds 0.
    for (int k = 0; k < 3; ++k) toListener[k] = distance != 0.0f ? -position[k] / distance : -position[k];

    const float attenuation = Attenuation(s->distanceModel, distance, s->referenceDistance, s->maxDistance, s->rolloffFactor);

    Normalise(direction);
    const float cosine = std::clamp(Dot(direction, toListener), -1.0f, 1.0f);
    const float inner = s->coneInnerAngle, outer = s->coneOuterAngle;
    // The angle is at most 180 degrees (or NaN): cones wider than that, the
    // usual 360, need no arc cosine to know they give 1.
    const bool noCone = inner > 181.0f && outer > 181.0f && cosine == cosine;
    const float angle = noCone ? 0.0f : std::acos(cosine) * kRadToDeg;
    float cone;
    // Inside the inner angle the gain is 1 and past the outer angle it is coneOuterGain; between
    // them it moves linearly. Example: inner 30, outer 90 and outer gain 0 give 0.5 at 60 degrees.
    if (noCone)
        cone = 1.0f;
    else if (inner <= angle && angle <= outer && outer > inner)
        cone = 1.0f + (s->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
    else if (angle <= outer)
        cone = 1.0f;
    else
        cone = s->coneOuterGain;

    // maxGain clamps first, so minGain wins if the two conflict; listenerGain applies after the
    // clamp.
    const float g = std::max(std::min(attenuation * gain * cone, s->maxGain), s->minGain) * ctx->listenerGain;

    for (int k = 0; k < kALMaxSlots; ++k) gains[k] = 0.0f;
    const int32_t slots = std::min<int32_t>(device->outputChannels, kALMaxSlots);
    // An unpanned source puts g on every slot and keeps the pitch unchanged.
    if (s->unpanned) {
        gains[9] = 1.0f;
        for (int32_t k = 0; k < slots; ++k) gains[k] = g;
        return g;
    }

    const float factor = s->dopplerFactor * ctx->dopplerFactor;
    // A zero doppler factor leaves the pitch ratio at 1.
    if (factor == 0.0f) {
        gains[9] = 1.0f;
    } else {
        const float speed = ctx->speedOfSound * ctx->dopplerVelocity;
        const float limit = speed / factor;
        // Speeds along the source-listener line are clamped just inside speed / factor, which
        // keeps the denominator positive for a positive factor. Example: speed 343, factor 1 and a
        // source moving toward the listener at 34.3 give 343 / 308.7, about 1.11.
        auto clampSpeed = [limit](float v) { return v >= limit ? limit - 1.0f : v <= -limit ? 1.0f - limit : v; };
        const float vs = clampSpeed(Dot(toListener, velocity));
        const float vl = clampSpeed(Dot(toListener, listenerVelocity));
        gains[9] = (speed - factor * vl) / (speed - factor * vs);
    }

    // Dividing by the larger of distance and referenceDistance keeps x and z within the unit disc;
    // inside the reference distance they shrink, lowering spread. Height (y) is dropped, so a
    // source overhead has little spread.
    const float scale = std::max(distance, s->referenceDistance);
    float x = position[0], z = position[2];
    if (scale > 0.0f) {
        x /= scale;
        z /= scale;
    }
    const float spread = std::sqrt(x * x + z * z);
    const float ax = std::fabs(x), az = std::fabs(z);
    // Inverts the table's construction: J is 128 |x| / (|x| + |z|) rounded, kept for sources
    // ahead, mirrored to 256 - J behind, and reflected to 512 - index on the left. Example: x 0.5
    // and z -0.5 give J 64, row 64, pi/4 to the right.
    const int32_t J = (ax + az) > 0.0f ? int32_t(std::floor(ax * 128.0f / (ax + az) + 0.5f)) : 0;
    int32_t index = z > 0.0f ? 256 - J : J;
    if (x < 0.0f) index = 512 - index;
    // A source straight ahead but slightly left gives 512, which wraps to row 0.
    index %= 512;
    // The unspread part is split equally so its power sums to (1 - spread)^2 over the slots. At
    // the listener's position spread is 0, and each stereo slot gets g / sqrt 2.
    const float share = (1.0f - spread) / std::sqrt(float(device->outputChannels));
    for (int32_t k = 0; k < slots; ++k) {
        const int32_t column = device->speakerOrder[k];
        // Column 3 has no speaker in the panning rows and gets g outright.
        gains[k] = column == 3 ? g : (device->panning[index][column] * spread + share) * g;
    }
    return g;
}

}  // namespace

// Does the same as the pass's gain step, but builds the listener basis for this one call.
float ALu_CalcSourceGains(ALsource* s, ALCcontext* ctx, ALCdevice* device, float* gains, float gain) {
    return CalcSourceGains(s, ctx, device, gains, gain, ListenerBasis(ctx));
}

// ---- accumulation --------------------------------------------------------------------

namespace {

// Adds one source channel into one output slot, ramping the gain over the
// first rampFrames; a gain that ends silent adds nothing after the ramp.
// Strides of 0 are read from the arguments.
template <int InStride, int OutStride>
void AccumulateChannel(const float* in, float* o, float g, float step, int32_t rampFrames, int32_t frames,
                       int32_t inStride = InStride, int32_t outStride = OutStride) {
    const size_t is = InStride ? size_t(InStride) : size_t(inStride);
    const size_t os = OutStride ? size_t(OutStride) : size_t(outStride);
    int32_t f = 0;
    // The ramp runs only when the step exceeds kRampEpsilon. g then ends near the target after
    // rampFrames frames, or partway there when the block is shorter.
    if (std::fabs(step) > kRampEpsilon) {
        const int32_t ramp = std::min(frames, rampFrames);
        for (; f < ramp; ++f) {
            o[size_t(f) * os] += in[size_t(f) * is] * g;
            g += step;
        }
    }
    // After the ramp, a gain at or below kSilentGain skips the remaining frames, as
    // MixAddsAnything expects.
    if (std::fabs(g) > kSilentGain)
        for (; f < frames; ++f) o[size_t(f) * os] += in[size_t(f) * is] * g;
}

// A mono or stereo source into a stereo output at steady gains (no ramp):
// slot j adds value x gains[j] where it is heard, as the per-slot loop does,
// in one pass over the output. A mono source feeds both slots from its one
// channel, a stereo one each slot from its own. Slots not heard keep their
// samples untouched.
template <int SourceChannels, bool BothHeard>
void AccumulateSteadyStereo(const float* in, float* o, const float* gains, const bool* heard, int32_t frames) {
    int32_t f = 0;
#if defined(__SSE2__)
    const __m128 g = _mm_setr_ps(gains[0], gains[1], gains[0], gains[1]);
    // Lanes are left, right, left, right, so the gain and heard masks repeat for each frame pair.
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(heard[0] ? -1 : 0, heard[1] ? -1 : 0, heard[0] ? -1 : 0, heard[1] ? -1 : 0));
    auto add = [&](float* at, __m128 values) {
        const __m128 before = _mm_loadu_ps(at);
        const __m128 sum = _mm_add_ps(before, _mm_mul_ps(values, g));
        // When a slot is not heard, the masked blend writes back its earlier sample, leaving it as
        // the scalar loop would.
        if constexpr (BothHeard)
            _mm_storeu_ps(at, sum);
        else
            _mm_storeu_ps(at, _mm_or_ps(_mm_and_ps(keep, sum), _mm_andnot_ps(keep, before)));
    };
    if constexpr (SourceChannels == 1) {
        for (; f + 4 <= frames; f += 4) {
            const __m128 x = _mm_loadu_ps(in + f);
            // Unpacking duplicates each mono sample into a left-right pair, covering four frames
            // in two stores.
            add(o + size_t(f) * 2, _mm_unpacklo_ps(x, x));
            add(o + size_t(f) * 2 + 4, _mm_unpackhi_ps(x, x));
        }
    } else {
        // A stereo source is already interleaved like the output, two frames per vector.
        for (; f + 2 <= frames; f += 2) add(o + size_t(f) * 2, _mm_loadu_ps(in + size_t(f) * 2));
    }
#endif
    // Handles the leftover frames, or the whole block without SSE2.
    for (; f < frames; ++f)
        for (int j = 0; j < 2; ++j)
            if (heard[j]) o[size_t(f) * 2 + j] += in[size_t(f) * SourceChannels + (SourceChannels == 1 ? 0 : j)] * gains[j];
}

// Whether ALu_MixToOutput with these gains adds anything: a routed slot that
// ramps, or one heard at its gain. A source that adds nothing need not be
// resampled; its cursor moves on in ALu_AdvanceSources all the same.
bool MixAddsAnything(int32_t sourceChannels, int32_t outputChannels, const float* currentGains, const float* newGains,
                     int32_t rampFrames) {
    const int32_t slots = std::min(outputChannels, kALMaxSlots);
    for (int32_t i = 0; i < sourceChannels; ++i) {
        for (int32_t j = 0; j < slots; ++j) {
            const float route = sourceChannels == 1 ? 1.0f : StereoRoute(outputChannels, i, j);
            if (route == 0.0f) continue;
            const float g = route * currentGains[j];
            const float step = rampFrames > 0 ? (route * newGains[j] - g) / float(rampFrames) : 0.0f;
            // Applies the same tests as AccumulateChannel: a step above kRampEpsilon means a ramp
            // writes, and otherwise only a gain above kSilentGain does.
            if (std::fabs(step) > kRampEpsilon || std::fabs(g) > kSilentGain) return true;
        }
    }
    return false;
}

}  // namespace

// Adds frames of block, from firstFrame on, into the interleaved out buffer. Each source channel
// goes to the slots StereoRoute routes it to (for mono, every slot), ramping from currentGains to
// newGains over rampFrames. It adds rather than stores, so the caller clears out before the first
// source.
void ALu_MixToOutput(int32_t sourceChannels, const float* block, int32_t outputChannels, float* out,
                     const float* currentGains, const float* newGains, int32_t rampFrames, int32_t firstFrame,
                     int32_t frames) {
    const int32_t slots = std::min(outputChannels, kALMaxSlots);
    // The common case, a mono or stereo source into stereo output at gains
    // that do not move, in one pass; a stereo source's channels each reach
    // their own slot at routing factor 1.
    if (outputChannels == 2 && (sourceChannels == 1 || sourceChannels == 2)) {
        bool steady = true;
        bool heard[2];
        for (int32_t j = 0; j < 2; ++j) {
            // Steady means every slot's step is within kRampEpsilon, so newGains can be ignored
            // and currentGains used throughout.
            const float step = rampFrames > 0 ? (newGains[j] - currentGains[j]) / float(rampFrames) : 0.0f;
            steady = steady && !(std::fabs(step) > kRampEpsilon);
            heard[j] = std::fabs(currentGains[j]) > kSilentGain;
        }
        if (steady) {
            const float* in = block + size_t(firstFrame) * sourceChannels;
            const bool both = heard[0] && heard[1];
            if (sourceChannels == 1)
                (both ? AccumulateSteadyStereo<1, true> : AccumulateSteadyStereo<1, false>)(in, out, currentGains, heard, frames);
            else
                (both ? AccumulateSteadyStereo<2, true> : AccumulateSteadyStereo<2, false>)(in, out, currentGains, heard, frames);
            return;
        }
    }
    // The general path makes one pass per routed channel-slot pair, each ramping its own gain.
    for (int32_t i = 0; i < sourceChannels; ++i) {
        for (int32_t j = 0; j < slots; ++j) {
            const float route = sourceChannels == 1 ? 1.0f : StereoRoute(outputChannels, i, j);
            if (route == 0.0f) continue;
            float g = route * currentGains[j];
            const float target = route * newGains[j];
            const float step = rampFrames > 0 ? (target - g) / float(rampFrames) : 0.0f;
            const float* in = block + size_t(firstFrame) * sourceChannels + i;
            float* o = out + j;
            // The usual widths get strides the compiler can see.
            if (outputChannels == 2 && sourceChannels == 1)
                AccumulateChannel<1, 2>(in, o, g, step, rampFrames, frames);
            else if (outputChannels == 2 && sourceChannels == 2)
                AccumulateChannel<2, 2>(in, o, g, step, rampFrames, frames);
            else
                AccumulateChannel<0, 0>(in, o, g, step, rampFrames, frames, sourceChannels, outputChannels);
        }
    }
}

// ---- passes --------------------------------------------------------------------------

void ALu_Mix(ALCdevice* device, void* out, int32_t frames) { ALu_MixAt(device, out, frames, -1); }

// Runs one mix pass and records now as the pass time if it is non-negative; ALu_Mix passes -1 to
// use Timing_Time. Sources that are not playing, have no buffer, or share no listenerMask bit with
// the device are skipped.
void ALu_MixAt(ALCdevice* device, void* out, int32_t frames, int64_t now) {
    ALCcontext* ctx = AL_CurrentContext.load(std::memory_order_acquire);
    if (!ctx || !device || frames <= 0) return;
    MutexLock lock(ctx->lock);

    const int32_t W = ALFormat_Channels(device->format);
    const uint32_t deviceMask = device->listenerMask;
    int32_t widest = 0;
    // The widest playing source format sizes the block scratch.
    for (ALsource* s = ctx->sourceHead; s; s = s->next)
        if (s->state == AL_PLAYING && s->currentBuffer && (s->listenerMask & deviceMask))
            widest = std::max(widest, ALFormat_Channels(s->currentBuffer->format));
    // Scratch sizes are frames times the output width, and frames times the widest source's
    // channels, each at least one channel.
    EnsureScratch(&s_mixBuffer, &s_mixCapacity, size_t(frames) * size_t(std::max(W, 1)));
    EnsureScratch(&s_blockBuffer, &s_blockCapacity, size_t(frames) * size_t(std::max(widest, 1)));
    // On allocation failure the pass writes nothing to out and leaves the last mix time unchanged.
    if (!s_mixBuffer || !s_blockBuffer) return;
    memset(s_mixBuffer, 0, size_t(frames) * size_t(W) * sizeof(float));

    const int64_t lastMix = ALu_LastMixTime.load(std::memory_order_relaxed);
    const SListenerBasis basis = ListenerBasis(ctx);
    for (ALsource* s = ctx->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->currentBuffer || !(s->listenerMask & deviceMask)) continue;
        const ALbuffer* b = s->currentBuffer;

        // A source started after the last pass ended begins as far into this
        // block as its start lies after that pass, so starts in one tick line up.
        int32_t delay = 0;
        s->delayedFrames = 0;
        // Applies only to sources that have not moved yet (position 0), and only once a pass has
        // been timed. Example: a start 5000 units after the last pass, at 44100 Hz, gives d
        // 220500000, a delay of 220 frames. The source then fills the last frames - 220 frames,
        // and delayedFrames tells ALu_AdvanceSources to move it that far only.
        if (s->samplePosition == 0 && lastMix >= 1) {
            const int64_t d = (s->playTime - lastMix) * int64_t(b->frequency);
            // The delay must be at least one frame and less than the whole block; otherwise the
            // source starts at the block's beginning.
            if (d > 999999 && d / 1000000 < frames) {
                delay = int32_t(d / 1000000);
                s->delayedFrames = frames - delay;
            }
        }
        const int32_t toMix = frames - delay;

        const bool firstPass = s->firstMix;
        // On its first pass a source starts at its target gains and rampFrames is 0, so it does
        // not fade in from silence.
        if (firstPass) {
            float start[kALMaxSlots + 1];
            s->gainInUse = s->gainRequested;
            CalcSourceGains(s, ctx, device, start, s->gainRequested, basis);
            memcpy(s->currentGains, start, sizeof s->currentGains);
            s->firstMix = false;
        }
        float gains[kALMaxSlots + 1];
        CalcSourceGains(s, ctx, device, gains, s->gainRequested, basis);

        const int32_t channels = ALFormat_Channels(b->format);
        const Resampler resample = PickResampler(channels, ALFormat_Bytes(b->format));
        if (!resample) {
            g_pDebugConsole->Output("no mixing function for %d source channels %d source bytes\n", channels,
                                    ALFormat_Bytes(b->format));
            continue;
        }
        // The doppler ratio from the new gains is read by Step both in this pass and in
        // ALu_AdvanceSources.
        s->pitchFactorInUse = gains[9];
        const int32_t rampFrames = firstPass ? 0 : toMix;
        // A source that would add nothing skips resampling but still gets its gains updated below.
        if (MixAddsAnything(channels, W, s->currentGains, gains, rampFrames)) {
            const int32_t produced = resample(s_blockBuffer, toMix, b, s, device);
            // The delay shifts where the source lands in the mix. produced may fall short when the
            // data ends, leaving the rest of the source's span silent.
            ALu_MixToOutput(channels, s_blockBuffer, W, s_mixBuffer + size_t(delay) * W, s->currentGains, gains,
                            rampFrames, 0, std::min(produced, toMix));
        }
        // The target gains become the start of the next pass's ramp.
        memcpy(s->currentGains, gains, sizeof s->currentGains);
        s->gainInUse = s->gainRequested;
    }

    const size_t samples = size_t(frames) * size_t(W);
    // Float devices take the mix as it is and 16-bit ones convert it. A null out or any other
    // sample size writes nothing, though the pass still runs and is timed.
    switch (out ? ALFormat_Bytes(device->format) : 0) {
        case 4: memcpy(out, s_mixBuffer, samples * sizeof(float)); break;
        case 2: {
            auto* o = static_cast<int16_t*>(out);
            size_t i = 0;
#if defined(__SSE2__)
            // The same rules four at a time: NaN to 0, clamped, truncated.
            const __m128 scale = _mm_set1_ps(32768.0f), top = _mm_set1_ps(32767.0f), bottom = _mm_set1_ps(-32768.0f);
            for (; i + 8 <= samples; i += 8) {
                __m128i halves[2];
                for (int h = 0; h < 2; ++h) {
                    __m128 v = _mm_mul_ps(_mm_loadu_ps(s_mixBuffer + i + size_t(h) * 4), scale);
                    // cmpord is false only for NaN, so the mask zeroes NaN lanes, and the
                    // saturating pack keeps the clamped values.
                    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
                    halves[h] = _mm_cvttps_epi32(_mm_max_ps(_mm_min_ps(v, top), bottom));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_packs_epi32(halves[0], halves[1]));
            }
#endif
            for (; i < samples; ++i) {
                float v = s_mixBuffer[i] * 32768.0f;
                if (v > 32767.0f)
                    v = 32767.0f;
                else if (v < -32768.0f)
                    v = -32768.0f;
                else if (v != v)
                    v = 0.0f;
                o[i] = int16_t(v);  // toward zero
            }
            break;
        }
        default: break;
    }
    // Stored after the output is written, so the next pass measures new starts against the end of
    // this one.
    ALu_LastMixTime.store(now >= 0 ? now : Timing_Time(), std::memory_order_relaxed);
}

// Moves every playing source with a buffer on by the frames just mixed, using the resamplers' step
// and wrap rules, and stores the new cursor. It follows ALu_MixAt with the same frame count and
// uses that pass's delayedFrames and pitchFactorInUse.
void ALu_AdvanceSources(ALCdevice* device, int32_t frames) {
    ALCcontext* ctx = AL_CurrentContext.load(std::memory_order_acquire);
    if (!ctx || !device || frames <= 0) return;
    MutexLock lock(ctx->lock);
    for (ALsource* s = ctx->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->currentBuffer) continue;
        // A source that started inside the block only played its delayedFrames.
        const int32_t advance = s->delayedFrames > 0 ? s->delayedFrames : frames;
        // Example: fraction 8000, an advance of 3 frames and step 8192 give 8000 + 24576 = 32576.
        // That carries one whole frame (16384) and keeps a fraction of 16192.
        const uint64_t fraction = uint64_t(s->fraction & (kFractionOne - 1)) +
                                  uint64_t(advance) * Step(s, s->currentBuffer, device);
        uint64_t position = uint64_t(s->samplePosition) + (fraction >> kFractionBits);
        s->fraction = uint32_t(fraction & (kFractionOne - 1));
        bool stopped = false;
        while (position >= s->currentBuffer->frameCount) {
            ALbuffer* b = s->currentBuffer;
            if (s->looping) {
                const uint64_t span = b->frameCount - std::min(b->loopStart, b->frameCount);
                // A loopStart at or past the end stops the source rather than dividing by zero.
                if (span == 0) {
                    stopped = true;
                    break;
                }
                position = b->loopStart + (position - b->frameCount) % span;
                break;
            }
            // Walking the queue counts each finished buffer in buffersProcessed, including the
            // last one when the queue runs out.
            if (s->queueHead) {
                ALbuffer* next = NextQueued(s, b);
                position -= b->frameCount;
                s->currentBuffer = next;
                ++s->buffersProcessed;
                if (!next) {
                    stopped = true;
                    break;
                }
                position += next->loopStart;
            } else {
                stopped = true;
                break;
            }
        }
        // A stopped source rewinds to frame 0, and its currentBuffer is null if its queue ran out.
        if (stopped) {
            s->state = AL_STOPPED;
            s->samplePosition = 0;
            s->fraction = 0;
        } else {
            s->samplePosition = uint32_t(position);
        }
    }
}
