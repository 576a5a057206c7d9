// The pump back end: no thread and no device. Frames are mixed when the owner
// pumps them, by count or by the clock, so a headless run hears (and ends)
// sounds on its own clock and repeats exactly.
#include <algorithm>

#include "Sound/VOZadaDO/ALC_Backends.h"
#include "Sound/VOZadaDO/AL_Internal.h"
#include "Sound/VOZadaDO/ALc.h"
#include "Sound/VOZadaDO/ALu.h"

namespace {

constexpr int32_t kChunkFrames = 1024;  // frames per pass when pumping by the clock

struct ALCdevice_pump final : ALCdevice {
    int32_t requestedRate;
    int32_t requestedFormat;
    bool clockStarted = false;
    int64_t lastTime = 0;
    int64_t carry = 0;  // rate x microseconds not yet a whole frame
    // Sized for a chunk of the widest pump format (stereo float).
    float discard[kChunkFrames * 2] = {};

    ALCdevice_pump(int32_t rate, int32_t format) : requestedRate(rate), requestedFormat(format) {}

    bool resetPlayback() override {
        frequency = uint32_t(requestedRate);
        format = requestedFormat;
        return true;
    }
};

}  // namespace

ALCdevice* ALCdevice_pump_New(int32_t rate, int32_t format) { return new ALCdevice_pump(rate, format); }

bool ALC_IsPump(const ALCdevice* device) { return dynamic_cast<const ALCdevice_pump*>(device) != nullptr; }

bool ALC_PumpRender(ALCdevice* device, void* out, int32_t frames) {
    auto* pump = dynamic_cast<ALCdevice_pump*>(device);
    if (!pump) return false;
    if (frames <= 0) return true;
    if (out) {
        ALu_Mix(pump, out, frames);
        ALu_AdvanceSources(pump, frames);
        return true;
    }
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(kChunkFrames, frames - done);
        ALu_Mix(pump, pump->discard, n);
        ALu_AdvanceSources(pump, n);
        done += n;
    }
    return true;
}

int32_t ALC_PumpToTime(ALCdevice* device, int64_t now) {
    auto* pump = dynamic_cast<ALCdevice_pump*>(device);
    if (!pump) return 0;
    if (!pump->clockStarted || now < pump->lastTime) {
        pump->clockStarted = true;
        pump->lastTime = now;
        pump->carry = 0;
        return 0;
    }
    const int64_t scaled = (now - pump->lastTime) * int64_t(pump->frequency) + pump->carry;
    pump->lastTime = now;
    const int64_t frames = scaled / 1000000;
    pump->carry = scaled % 1000000;
    for (int64_t done = 0; done < frames;) {
        const int32_t n = int32_t(std::min<int64_t>(kChunkFrames, frames - done));
        // Stamped with the pumped clock, so start alignment follows it too.
        ALu_MixAt(pump, pump->discard, n, now);
        ALu_AdvanceSources(pump, n);
        done += n;
    }
    return int32_t(std::min<int64_t>(frames, INT32_MAX));
}
