// The script text scrambling the runner's CStream::Descramble undoes.
#pragma once
#include <cstdint>
#include <vector>

// Scrambles the text in place with the seed's table; false (nothing changed)
// when it holds a zero byte, which the scrambled form cannot carry.
bool ScrambleText(std::vector<uint8_t>& text, uint32_t seed);

// The block of a skeleton sprite (kind 2) for SpriteDef::payload: version 0
// or 1 carries images[0] (empty bytes when none), version 2 every image. The
// texts are scrambled as the runner's skeleton loader expects.
#include <string>
struct SkeletonPageImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
};
std::vector<uint8_t> SkeletonPayload(uint32_t version, const std::string& json, const std::string& atlas,
                                     const std::vector<SkeletonPageImage>& images);
