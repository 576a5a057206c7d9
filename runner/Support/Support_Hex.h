// Byte texts in hexadecimal, as the ds text forms and streams write them:
// two digits a byte, upper case when written, either case when read.
#pragma once
#include <cstddef>
#include <cstdint>

// The value of a hex digit, -1 for any other character.
inline int Hex_Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte of the two digits at pair, -1 when either is not a hex digit (the
// text's terminator included, so a lone last digit is no byte).
inline int Hex_Byte(const char* pair) {
    const int hi = Hex_Digit(pair[0]);
    if (hi < 0) return -1;
    const int lo = Hex_Digit(pair[1]);
    return lo < 0 ? -1 : hi << 4 | lo;
}

// The number of whole hex pairs that lead the text.
inline size_t Hex_LeadingPairs(const char* text) {
    size_t pairs = 0;
    while (Hex_Byte(text + 2 * pairs) >= 0) ++pairs;
    return pairs;
}

// Decodes the first pairs pairs of text (checked by Hex_LeadingPairs) into out.
inline void Hex_Decode(const char* text, size_t pairs, uint8_t* out) {
    for (size_t i = 0; i < pairs; ++i) out[i] = static_cast<uint8_t>(Hex_Byte(text + 2 * i));
}

// Writes 2 x n upper-case digits of the bytes to out (no terminator).
inline void Hex_Encode(const uint8_t* bytes, size_t n, char* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
}
