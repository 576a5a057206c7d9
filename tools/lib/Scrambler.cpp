/*
 * Builds the scrambled forms the runner reads back. Script text is mapped byte by byte through a
 * seeded table. The skeleton sprite payload is built from little-endian words, with its two texts
 * scrambled in place as they are appended.
 */
#include "Scrambler.h"

#include <algorithm>

#include "Animation/Animation_Scramble.h"
#include "Support/Support_Stream.h"

bool ScrambleText(std::vector<uint8_t>& text, uint32_t seed) {
    // This check runs before any change, so text holding a zero byte is left untouched, and the
    // lookup below only indexes 0 to 254.
    if (std::find(text.begin(), text.end(), 0) != text.end()) return false;
    uint8_t table[256];
    Stream_ScrambleTable(seed, table);
    for (uint8_t& byte : text) byte = table[byte - 1];
    return true;
}

std::vector<uint8_t> SkeletonPayload(uint32_t version, const std::string& json, const std::string& atlas,
                                     const std::vector<SkeletonPageImage>& images) {
    std::vector<uint8_t> out;
    auto word = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto text = [&out](const std::string& t) {
        const size_t at = out.size();
        out.insert(out.end(), t.begin(), t.end());
        Skeleton_ScrambleText(out.data() + at, t.size());
    };
    word(version);
    word(uint32_t(json.size()));
    word(uint32_t(atlas.size()));
    // Versions 0 and 1 give the image's byte count before its width and height and put the bytes
    // after the texts. Version 2 and above give an image count, then width, height and size before
    // each image's bytes.
    if (version <= 1) {
        const SkeletonPageImage none;
        const SkeletonPageImage& image = images.empty() ? none : images[0];
        word(uint32_t(image.bytes.size()));
        word(image.width);
        word(image.height);
        text(json);
        text(atlas);
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    } else {
        word(uint32_t(images.size()));
        text(json);
        text(atlas);
        for (const SkeletonPageImage& image : images) {
            word(image.width);
            word(image.height);
            word(uint32_t(image.bytes.size()));
            out.insert(out.end(), image.bytes.begin(), image.bytes.end());
        }
    }
    return out;
}
