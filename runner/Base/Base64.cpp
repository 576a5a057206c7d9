/*
 * Turns bytes into Base64 text and back, in the standard alphabet with '=' padding. Encoding
 * writes whole 3-byte groups, then pads a 1- or 2-byte tail. Decoding packs characters into a
 * 24-bit group and writes bytes as each group of four fills. Decoding stops at the first '=' or
 * non-alphabet character, and keeps a short final group.
 */
#include "Base/Base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for anything else.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void Base64Encode(const void* data, size_t length, char* out) {
    const auto* in = static_cast<const uint8_t*>(data);
    size_t o = 0;
    size_t i = 0;
    // Each 3 input bytes form one 24-bit group and give 4 characters, 6 bits each, most
    // significant first.
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        out[o++] = kAlphabet[group >> 18 & 63];
        out[o++] = kAlphabet[group >> 12 & 63];
        out[o++] = kAlphabet[group >> 6 & 63];
        out[o++] = kAlphabet[group & 63];
    }
    const size_t left = length - i;
    if (left) {
        // A tail of 1 byte gives 2 characters and "=="; a tail of 2 bytes gives 3 characters and
        // "=".
        const uint32_t group = uint32_t(in[i]) << 16 | (left == 2 ? uint32_t(in[i + 1]) << 8 : 0u);
        out[o++] = kAlphabet[group >> 18 & 63];
        out[o++] = kAlphabet[group >> 12 & 63];
        out[o++] = left == 2 ? kAlphabet[group >> 6 & 63] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
}

int32_t Base64Decode(const char* text, int32_t capacity, uint8_t* out, bool terminate) {
    if (!text || !out || capacity <= 0) return 0;
    int32_t written = 0;
    uint32_t group = 0;
    int held = 0;
    for (const char* p = text; *p; ++p) {
        const int sextet = SextetOf(*p);
        // '=' and any other character outside the alphabet end the decode here.
        if (sextet < 0) break;
        group = group << 6 | static_cast<uint32_t>(sextet);
        if (++held == 4) {
            for (int shift = 16; shift >= 0; shift -= 8)
                if (written < capacity) out[written++] = static_cast<uint8_t>(group >> shift);
            group = 0;
            held = 0;
        }
    }
    // A final group of 2 or 3 characters carries 1 or 2 bytes.
    if (held >= 2) {
        const int32_t limit = terminate ? capacity - 1 : capacity;
        // Aligns a partial group as if it held four characters. Example: "QQ" (Q is 16) builds
        // 0x410, shifted by 12 to 0x410000; its one byte is 0x41. A lone leftover character
        // carries no whole byte and is dropped.
        group <<= 6 * (4 - held);
        const int bytes = held - 1;
        for (int b = 0; b < bytes; ++b)
            if (written < limit) out[written++] = static_cast<uint8_t>(group >> (16 - 8 * b));
    }
    if (terminate && written < capacity - 1) out[written] = 0;
    return written;
}

int32_t Base64DecodedLength(const char* text) {
    if (!text) return 0;
    const size_t n = strlen(text);
    if (n == 0) return 0;
    // The offset where the last group starts. Each earlier group counts 3 bytes. After that
    // group's first character, each alphabet character adds one byte, up to the first '='.
    // Example: "QUE=" gives 0 + 2 = 2, and "QUJD" gives 3.
    const size_t last = (n - 1) / 4 * 4;
    int32_t count = static_cast<int32_t>(3 * ((n - 1) / 4));
    for (size_t i = last + 1; i < n && SextetOf(text[i]) >= 0; ++i) ++count;
    return count;
}
