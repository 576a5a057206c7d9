// Writes the game's music as Ogg Vorbis, one file per music entry of the
// manifest's sounds.txt:
//   gamemusic MANIFEST_DIR OUT_DIR        writes OUT_DIR/<name>.ogg
// Each track is a short tune in the style its line gives (tempo, mode, key):
// a melody over a chord progression, a bass and a beat, in whole bars, so the
// game can loop it without a seam. The melody's choices come from a seed of
// the name, so every build writes the same tune.
// Built with the reference encoder, which exports the same vorbis_* names as the
// runner's decoder: this program never links the runner or the archive writer.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Manifest.h"
#include "OggWriter.h"

namespace {

constexpr long kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

class Random {
public:
    explicit Random(const std::string& name) {
        for (char c : name) {
            m_state ^= uint8_t(c);
            m_state *= 0x100000001b3ull;
        }
        m_state |= 1;
    }
    uint64_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int Below(int n) { return int(Next() % uint64_t(n)); }
    double Unit() { return double(Next() % 1000001) / 1000000.0; }

private:
    uint64_t m_state = 0xcbf29ce484222325ull;
};

double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Semitone steps of each mode's seven degrees (the pentatonic repeats two to fill seven).
const std::array<int, 7>& Steps(gamegen::TuneStyle::Mode mode) {
    static const std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11}, kMinor = {0, 2, 3, 5, 7, 8, 10}, kDorian = {0, 2, 3, 5, 7, 9, 10},
                                    kPhrygian = {0, 1, 3, 5, 7, 8, 10}, kPentatonic = {0, 2, 4, 7, 9, 12, 14};
    switch (mode) {
        case gamegen::TuneStyle::Major: return kMajor;
        case gamegen::TuneStyle::Minor: return kMinor;
        case gamegen::TuneStyle::Dorian: return kDorian;
        case gamegen::TuneStyle::Phrygian: return kPhrygian;
        case gamegen::TuneStyle::Pentatonic: return kPentatonic;
    }
    return kMajor;
}

// Four chords (scale degrees of their roots) for each four bars: progressions
// that sound like the mode, the last leading back to the first.
std::array<int, 4> Progression(gamegen::TuneStyle::Mode mode, Random& random) {
    static const std::array<int, 4> kMajor[] = {{0, 4, 5, 3}, {0, 3, 4, 0}, {0, 5, 3, 4}};
    static const std::array<int, 4> kMinor[] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}};
    static const std::array<int, 4> kDorian[] = {{0, 3, 0, 6}, {0, 6, 3, 0}};
    static const std::array<int, 4> kPhrygian[] = {{0, 1, 0, 6}, {0, 1, 6, 0}};
    switch (mode) {
        case gamegen::TuneStyle::Major:
        case gamegen::TuneStyle::Pentatonic: return kMajor[random.Below(3)];
        case gamegen::TuneStyle::Minor: return kMinor[random.Below(3)];
        case gamegen::TuneStyle::Dorian: return kDorian[random.Below(2)];
        case gamegen::TuneStyle::Phrygian: return kPhrygian[random.Below(2)];
    }
    return kMajor[0];
}

// The loop as one buffer: a note that rings past the end goes on at the start,
// which is where the game's loop brings it.
struct Loop {
    std::vector<float> samples;
    void Add(long at, float value) {
        const long n = long(samples.size());
        samples[size_t(((at % n) + n) % n)] += value;
    }
};

enum class Voice { Lead, Bass, Kick, Snare, Hat };

// One note or drum hit from `start` for `length` samples.
void Play(Loop& loop, Voice voice, long start, long length, double midi, float gain, Random& random) {
    const double hz = Hz(midi);
    double phase = 0, noise = 0;
    const long ring = voice == Voice::Kick ? kRate / 6 : voice == Voice::Snare ? kRate / 8 : voice == Voice::Hat ? kRate / 30 : length;
    for (long i = 0; i < ring; ++i) {
        const double t = double(i) / kRate, along = double(i) / double(ring);
        double value = 0;
        switch (voice) {
            case Voice::Lead: {
                // A soft pulse with a little vibrato that comes in as the note is held.
                phase += hz * std::pow(2.0, 0.15 / 12.0 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t * 4)) / kRate;
                const double p = phase - std::floor(phase);
                const double attack = std::min(1.0, t * 200), release = std::min(1.0, (1.0 - along) * 12);
                value = (p < 0.3 ? 0.8 : -0.35) * attack * release * (1.0 - 0.35 * along);
                break;
            }
            case Voice::Bass: {
                phase += hz / kRate;
                const double p = phase - std::floor(phase);
                const double tri = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
                value = tri * std::min(1.0, t * 300) * std::min(1.0, (1.0 - along) * 20) * (1.0 - 0.5 * along);
                break;
            }
            case Voice::Kick:
                phase += (45.0 + 110.0 * (1.0 - along) * (1.0 - along)) / kRate;
                value = std::sin(kTwoPi * phase) * (1.0 - along) * (1.0 - along);
                break;
            case Voice::Snare:
                noise += 0.6 * ((random.Unit() * 2 - 1) - noise);
                value = (0.8 * noise + 0.3 * std::sin(kTwoPi * 190 * t)) * (1.0 - along) * (1.0 - along);
                break;
            case Voice::Hat: {
                const double white = random.Unit() * 2 - 1;
                value = (white - noise) * (1.0 - along);  // the difference keeps only the hiss
                noise = white;
                break;
            }
        }
        loop.Add(start + i, float(value * gain));
    }
}

// A tune of whole bars: a two-bar motif that comes back varied over the
// chords, a bass that walks each chord, and a beat as busy as the tempo.
std::vector<float> Compose(const gamegen::SoundEntry& s) {
    Random random(s.name);
    const gamegen::TuneStyle& style = s.tune;
    const std::array<int, 7>& steps = Steps(style.mode);
    const long beat = kRate * 60 / style.tempo, eighth = beat / 2, bar = beat * 4;
    // As many bars as fit the manifest's length, in groups of four.
    const long groups = std::max(1L, std::lround(double(s.milliseconds) / 1000.0 * kRate / double(bar * 4)));
    const long bars = groups * 4;
    Loop loop;
    loop.samples.assign(size_t(bars * bar), 0.0f);
    const bool calm = style.tempo < 95, driving = style.tempo >= 140;

    auto pitch = [&](int degree, int octave) {
        const int d = ((degree % 7) + 7) % 7;
        const int extra = (degree - d) / 7;
        return double(style.root + 12 * (octave + extra) + steps[size_t(d)]);
    };

    // The motif: eighth-note slots of two bars, each a scale degree or a rest.
    std::array<int, 16> motif{};
    int degree = 2 * random.Below(3);  // starts on a chord tone
    for (int i = 0; i < 16; ++i) {
        const bool strong = i % 4 == 0;
        const bool rest = !strong && random.Below(calm ? 3 : 4) == 0;
        if (rest) {
            motif[size_t(i)] = -100;
            continue;
        }
        const int move = strong ? (random.Below(2) ? 2 : -2) : random.Below(5) - 2;  // leaps on the beat, steps between
        degree = std::clamp(degree + move, -2, 9);
        motif[size_t(i)] = degree;
    }

    for (long g = 0; g < groups; ++g) {
        const std::array<int, 4> chords = Progression(style.mode, random);
        for (int b = 0; b < 4; ++b) {
            const long barStart = (g * 4 + b) * bar;
            const int chord = chords[size_t(b)];
            // Bass: the chord's root on the beats, its fifth on the off-beats of busy tunes.
            for (int q = 0; q < (calm ? 2 : 4); ++q) {
                const long at = barStart + q * (calm ? 2 * beat : beat);
                Play(loop, Voice::Bass, at, calm ? 2 * beat - 200 : beat - 200, pitch(chord, -2), 0.30f, random);
                if (!calm && driving) Play(loop, Voice::Bass, at + eighth, eighth - 100, pitch(chord + 4, -2), 0.18f, random);
            }
            // Melody: the motif moved to the chord; the second bar of each pair
            // varied, and the last bar of the loop ending on the key note.
            const bool lastBar = g == groups - 1 && b == 3;
            for (int i = 0; i < 8; ++i) {
                int note = motif[size_t((b % 2) * 8 + i)];
                if (note == -100) continue;
                // On the beat the note moves to the nearest tone of the chord, so
                // the motif keeps its shape and follows the harmony.
                if (i % 2 == 0) {
                    int best = note, distance = 99;
                    for (int tone = chord - 7; tone <= chord + 14; ++tone) {
                        const int offset = ((tone - chord) % 7 + 7) % 7;
                        const bool inChord = offset == 0 || offset == 2 || offset == 4;
                        if (inChord && std::abs(tone - note) < distance) best = tone, distance = std::abs(tone - note);
                    }
                    note = best;
                }
                if (b == 3 && i >= 4 && random.Below(2)) note += random.Below(3) - 1;
                if (lastBar && i >= 6) {
                    if (i == 6) Play(loop, Voice::Lead, barStart + 6 * eighth, 2 * eighth - 300, pitch(0, 0), 0.22f, random);
                    continue;
                }
                // A note holds until the next one or the end of the bar.
                int length = 1;
                while (i + length < 8 && motif[size_t((b % 2) * 8 + i + length)] == -100) ++length;
                Play(loop, Voice::Lead, barStart + i * eighth, length * eighth - 300, pitch(note, 0), 0.22f, random);
            }
            // The beat.
            for (int q = 0; q < 4; ++q) {
                const long at = barStart + q * beat;
                if (q % 2 == 0 || driving) Play(loop, Voice::Kick, at, 0, 0, calm ? 0.35f : 0.5f, random);
                if (q % 2 == 1 && !calm) Play(loop, Voice::Snare, at, 0, 0, 0.22f, random);
                for (int h = 0; h < (driving ? 4 : calm ? 1 : 2); ++h)
                    Play(loop, Voice::Hat, at + h * beat / (driving ? 4 : calm ? 1 : 2), 0, 0, calm ? 0.05f : 0.08f, random);
            }
        }
    }
    // Mixed voices can add past full scale; a soft limit keeps peaks round.
    for (float& v : loop.samples) v = float(std::tanh(double(v) * 1.2) * 0.8);
    return loop.samples;
}

bool Encode(const gamegen::SoundEntry& s, const std::string& path) {
    const std::vector<float> samples = Compose(s);
    // A fixed serial number: the same bytes every build.
    return ogg_writer::Write(path.c_str(), 1, kRate, 0.1f, 4242, long(samples.size()), [&](float** buffer, long start, long n) {
        for (long i = 0; i < n; ++i) buffer[0][i] = samples[size_t(start + i)];
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: gamemusic MANIFEST_DIR OUT_DIR\n");
        return 2;
    }
    const gamegen::Manifest manifest = gamegen::ReadManifest(argv[1]);
    for (const gamegen::SoundEntry& s : manifest.sounds) {
        if (s.kind != gamegen::SoundEntry::Music) continue;
        const std::string path = std::string(argv[2]) + "/" + s.name + ".ogg";
        if (!Encode(s, path)) {
            fprintf(stderr, "gamemusic: could not write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
