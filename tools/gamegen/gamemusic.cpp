// Encodes the game's placeholder music as Ogg Vorbis, one file per music entry
// of the manifest's sounds.txt, from a seed of its name:
//   gamemusic MANIFEST_DIR OUT_DIR        writes OUT_DIR/<name>.ogg
// Built with the reference encoder, which exports the same vorbis_* names as the
// runner's decoder: this program never links the runner or the archive writer.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Manifest.h"

namespace {

bool WritePage(FILE* f, const ogg_page& page) {
    return fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
           fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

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
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.1f) != 0) {
        fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 4242);  // a fixed serial number: the same bytes every build
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    bool ok = true;
    while (ogg_stream_flush(&os, &page)) ok = ok && WritePage(f, page);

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
    const long block = 1024;
    for (long done = 0;; done += block) {
        const long n = done < frames ? std::min(block, frames - done) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (long i = 0; i < n; ++i) {
                const long t = done + i;
                if (t % noteFrames == 0) note = root * 2 * std::pow(2.0, kScale[next() % 5] / 12.0 + double(next() % 2));
                phase += note / kRate;
                bassPhase += root / 2 / kRate;
                const double env = 1.0 - double(t % noteFrames) / noteFrames * 0.7;
                const double lead = (phase - std::floor(phase)) < 0.5 ? 0.25 : -0.25;
                buffer[0][i] = float(env * lead + 0.2 * std::sin(2 * M_PI * bassPhase));
            }
        }
        vorbis_analysis_wrote(&vd, int(n));
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) ok = ok && WritePage(f, page);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page)) ok = ok && WritePage(f, page);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return fclose(f) == 0 && ok;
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
