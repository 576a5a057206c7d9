// Small JPEG and GIF files for tests and fuzz seeds, encoded in memory with
// libjpeg and giflib.
#pragma once
#include <cstdint>
#include <vector>

namespace vntools {

// A w x h JPEG at quality 100 of samples (1 component: grey, 3: RGB), rows from the top.
std::vector<uint8_t> EncodeJPEG(int w, int h, int components, const std::vector<uint8_t>& samples);

// A w x h GIF of palette indices over the four colours red, green, blue and
// white; control is the graphic control block's first byte (bit 0:
// transparency), whose transparent index is 1.
std::vector<uint8_t> EncodeGIF(int w, int h, const std::vector<uint8_t>& indices, int control);

// A GIF whose canvas (logical screen) and frames are sized and placed apart,
// over the same four colours, without control blocks.
struct SGifFrame {
    int left, top, width, height;
    std::vector<uint8_t> indices;  // width x height
};
std::vector<uint8_t> EncodeGIFFrames(int canvasWidth, int canvasHeight, const std::vector<SGifFrame>& frames);

}  // namespace vntools
