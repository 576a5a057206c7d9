// The script text scrambling the runner's CStream::Descramble undoes.
#pragma once
#include <cstdint>
#include <vector>

// Scrambles the text in place with the seed's table; false (nothing changed)
// when it holds a zero byte, which the scrambled form cannot carry.
bool ScrambleText(std::vector<uint8_t>& text, uint32_t seed);
