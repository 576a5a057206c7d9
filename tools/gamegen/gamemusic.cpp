// Encodes the game's placeholder music as Ogg Vorbis, one file per music entry
// of the manifest's sounds.txt, from a seed of its name:
//   gamemusic MANIFEST_DIR OUT_DIR        writes OUT_DIR/<name>.ogg
// Built with the reference encoder, which exports the same vorbis_* names as the
// runner's decoder: this program never links the runner or the archive writer.
#include <cmath>
#include <cstdio>
#include <string>

#include "Manifest.h"
#include "OggWriter.h"

namespace {

uint64_t Seed(const std::string& name) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= uint8_t(c);
        h *= 0x100000001b3ull;
    }
    return h | 1;
}

// A loop of square-ish notes on a pentatonic scale over a soft bass; the note
// sequence comes from the seed, so every build plays the same tune.
bool Encode(const gamegen::SoundEntry& s, const std::string& path) {
    constexpr long kRate = 22050;
    const long frames = kRate * s.milliseconds / 1000;
    uint64_t state = Seed(s.name);
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    static const double kScale[5] = {0, 2, 4, 7, 9};
    const double root = 110.0 * std::pow(2.0, double(next() % 12) / 12.0);
    const long noteFrames = kRate / 4;
    double note = root, phase = 0, bassPhase = 0;
    // A fixed serial number: the same bytes every build.
    return ogg_writer::Write(path.c_str(), 1, kRate, 0.1f, 4242, frames, [&](float** buffer, long start, long n) {
        for (long i = 0; i < n; ++i) {
            const long t = start + i;
            if (t % noteFrames == 0) note = root * 2 * std::pow(2.0, kScale[next() % 5] / 12.0 + double(next() % 2));
            phase += note / kRate;
            bassPhase += root / 2 / kRate;
            const double env = 1.0 - double(t % noteFrames) / noteFrames * 0.7;
            const double lead = (phase - std::floor(phase)) < 0.5 ? 0.25 : -0.25;
            buffer[0][i] = float(env * lead + 0.2 * std::sin(2 * M_PI * bassPhase));
        }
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
