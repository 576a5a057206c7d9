// Ogg Vorbis encoding for the programs that make sound files at build time (the
// test fixtures and the game's placeholder music). Header-only: it needs the
// reference encoder, which only those programs link.
#pragma once
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace ogg_writer {

inline bool WritePage(FILE* f, const ogg_page& page) {
    return fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
           fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}

// Writes frames of audio to path; fill(channels, start, count) writes count
// samples per channel starting at frame start, called in order. The stream's
// serial number is fixed so the same input gives the same bytes every build.
template <class Fill>
bool Write(const char* path, int channels, long rate, float quality, int serial, long frames, Fill fill) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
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
    ogg_stream_init(&os, serial);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    bool ok = true;
    while (ogg_stream_flush(&os, &page)) ok = ok && WritePage(f, page);

    const long block = 1024;
    for (long done = 0;; done += block) {
        const long n = done < frames ? std::min(block, frames - done) : 0;
        if (n > 0) fill(vorbis_analysis_buffer(&vd, int(n)), done, n);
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

}  // namespace ogg_writer
