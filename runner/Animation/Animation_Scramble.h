// The scrambling of the texts of skeleton sprites in the game archive. Each
// text is scrambled on its own: byte b is stored as (b + key) mod 256, the key
// starting at the seed and becoming key x (key + 1) mod 256 after every byte.
// The archive writer scrambles with the same seed.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kSkeletonScrambleSeed = 0xA7;

inline void Skeleton_ScrambleText(uint8_t* text, size_t length) {
    uint8_t key = kSkeletonScrambleSeed;
    for (size_t i = 0; i < length; ++i) {
        text[i] = uint8_t(text[i] + key);
        key = uint8_t(key * (key + 1));
    }
}

// From the stored bytes into out (which may be the same block).
inline void Skeleton_UnscrambleText(const uint8_t* stored, uint8_t* out, size_t length) {
    uint8_t key = kSkeletonScrambleSeed;
    for (size_t i = 0; i < length; ++i) {
        out[i] = uint8_t(stored[i] - key);
        key = uint8_t(key * (key + 1));
    }
}
