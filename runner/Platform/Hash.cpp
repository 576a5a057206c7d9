/*
 * Computes the hash in three stages. Each full 4-byte block is mixed into h, the one to three
 * leftover bytes are folded in without h's rotate-and-multiply, and then the length and a final
 * avalanche are applied.
 */
#include "Platform/Hash.h"

#include <cstring>

namespace {
// r must be between 1 and 31, since a shift by 32 is undefined; this file uses only 15 and 13.
inline uint32_t Rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
}  // namespace

uint32_t MurmurHash3_String(const char* text) {
    if (!text) return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    const size_t length = strlen(text);
    const size_t blocks = length / 4;
    const uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
    uint32_t h = 0;
    for (size_t i = 0; i < blocks; ++i) {
        // Blocks are read little-endian whatever the host order.
        const uint8_t* p = bytes + i * 4;
        uint32_t k = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xe6546b64u;
    }
    const uint8_t* tail = bytes + blocks * 4;
    uint32_t k = 0;
    // A 7-byte text has one block, and case 3 folds tail bytes 2, 1 and 0.
    switch (length & 3) {
        case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
        case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = Rotl(k, 15);
            k *= c2;
            h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}
