#include "SoundSynth.h"

#include <algorithm>
#include <cmath>

#include "GameAssets.h"

namespace gamegen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One period of the wave at phase p in [0, 1).
double Shape(EffectVoice::Wave wave, double p, double held) {
    switch (wave) {
        case EffectVoice::Square: return p < 0.5 ? 1.0 : -1.0;
        case EffectVoice::Triangle: return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
        case EffectVoice::Sine: return std::sin(kTwoPi * p);
        case EffectVoice::Saw: return 2.0 * p - 1.0;
        case EffectVoice::Noise: return held;  // a new random level every half period
    }
    return 0;
}

// The envelope at time t (seconds) into one repeat of length span.
double Envelope(const EffectVoice& v, double t, double span) {
    const double attack = v.attackMs / 1000.0, sustain = v.sustainMs / 1000.0;
    const double decay = v.decayMs > 0 ? v.decayMs / 1000.0 : std::max(0.001, span - attack - sustain);
    if (t < attack) return t / attack;
    t -= attack;
    if (t < sustain) return 1.0;
    t -= sustain;
    if (t >= decay) return 0.0;
    // Falls to silence at the end of the decay, quickly at first, as a struck
    // or plucked sound does.
    const double left = 1.0 - t / decay;
    return left * left;
}

}  // namespace

std::vector<float> SynthesiseEffect(const SoundEntry& s) {
    const int count = int(int64_t(kEffectRate) * s.milliseconds / 1000);
    std::vector<float> out(size_t(count), 0.0f);
    if (s.kind == SoundEntry::Silence || count == 0) return out;
    const EffectVoice& v = s.voice;
    uint64_t state = NameSeed(s.name) | 1;
    auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return double(int64_t(state % 2001) - 1000) / 1000.0;
    };
    const int repeats = std::max(1, v.repeat);
    const int span = std::max(1, count / repeats);
    const double noise = v.noisePercent / 100.0;
    const double ratio = v.endHz / v.startHz;
    // The pitch glides evenly in musical steps (exponentially in Hz): the same
    // factor every sample.
    const double glide = std::pow(ratio, 1.0 / span);
    double phase = 0, held = random(), lowpass = 0, base = v.startHz;
    for (int i = 0; i < count; ++i) {
        const int inRepeat = i % span;
        if (inRepeat == 0) phase = 0, base = v.startHz;  // every repeat starts its tone afresh
        const double t = double(inRepeat) / kEffectRate;
        double hz = base;
        base *= glide;
        if (v.vibratoSemitones > 0 && v.vibratoHz > 0)
            hz *= std::pow(2.0, v.vibratoSemitones / 12.0 * std::sin(kTwoPi * v.vibratoHz * t));
        const double before = phase;
        phase += hz / kEffectRate;
        phase -= std::floor(phase);
        if ((before < 0.5) != (phase < 0.5) || phase < before) held = random();
        const double tone = Shape(v.wave, phase, held);
        // White noise through a one-pole filter: a hiss that reads as rumble or
        // crunch rather than a click train.
        lowpass += 0.35 * (random() - lowpass);
        const double mixed = (1.0 - noise) * tone + noise * lowpass * 1.6;
        out[size_t(i)] = float(0.55 * Envelope(v, double(inRepeat) / kEffectRate, double(span) / kEffectRate) * mixed);
    }
    // No click where the sound stops: the last 2 ms fade out.
    const int fade = std::min(count, kEffectRate / 500);
    for (int i = 0; i < fade; ++i) out[size_t(count - 1 - i)] *= float(i) / float(fade);
    return out;
}

std::vector<uint8_t> MakeEffectWav(const SoundEntry& s) {
    const std::vector<float> samples = SynthesiseEffect(s);
    std::vector<uint8_t> wav;
    wav.reserve(44 + samples.size() * 2);
    auto put = [&wav](const void* p, size_t n) { wav.insert(wav.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    auto u32 = [&put](uint32_t v) { put(&v, 4); };
    auto u16 = [&put](uint16_t v) { put(&v, 2); };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    put("RIFF", 4);
    u32(36 + dataBytes);
    put("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kEffectRate);
    u32(kEffectRate * 2);
    u16(2);
    u16(16);
    put("data", 4);
    u32(dataBytes);
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    put(pcm.data(), dataBytes);
    return wav;
}

}  // namespace gamegen
