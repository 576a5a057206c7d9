#include "Scrambler.h"

#include <algorithm>

#include "Support/Support_Stream.h"

bool ScrambleText(std::vector<uint8_t>& text, uint32_t seed) {
    if (std::find(text.begin(), text.end(), 0) != text.end()) return false;
    uint8_t table[256];
    Stream_ScrambleTable(seed, table);
    for (uint8_t& byte : text) byte = table[byte - 1];
    return true;
}
