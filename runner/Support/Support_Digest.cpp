/*
 * Computes MD5, SHA-1 and CRC-32 checksums. The two hash contexts are incremental: Init or Reset
 * first, then Update or Input any number of times, then Final or Result. They gather bytes into a
 * 64-byte block and run the block function each time it fills, carrying a running bit count that
 * the padding step appends. CRC-32 instead folds bytes through a global 256-entry table that the
 * first call builds when nobody has.
 */
#include "Support/Support_Digest.h"

#include <cstdio>
#include <cstring>

// ---- MD5 --------------------------------------------------------------------------

namespace {

// Callers pass shifts between 1 and 30 only, so neither shift here reaches 32, which C++ leaves
// undefined for a 32-bit value.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr uint32_t kMD5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// Row i >> 4 picks the round and i & 3 picks the shift within it, so the four shifts repeat four
// times per round.
constexpr int kMD5Shift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Reads the block as 16 little-endian words and mixes them in 64 steps, four rounds of 16, each
// with its own function f and word order g; for example step 17 is round 1 with g = (5*17 + 1) &
// 15 = 6.
void MD5_Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i >> 4) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            case 1: f = (d & b) | (~d & c); g = (5 * i + 1) & 15; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) & 15; break;
            default: f = c ^ (b | ~d); g = (7 * i) & 15; break;
        }
        uint32_t rotated = Rotl(a + f + kMD5Sine[i] + x[g], kMD5Shift[i >> 4][i & 3]);
        // Rotates the registers one place: the new b is the old b plus the mixed value, and the
        // others shift down.
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    // Adding the block's result to the previous state chains the blocks together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Context::Init() {
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    memset(buffer, 0, sizeof buffer);
    memset(digest, 0, sizeof digest);
}

void MD5Context::Update(const void* bytes, size_t length) {
    const auto* input = static_cast<const uint8_t*>(bytes);
    // Bytes already waiting in buffer: after 100 bytes count[0] is 800, 800 >> 3 = 100 and 100 &
    // 63 = 36.
    size_t index = (count[0] >> 3) & 63;
    // The low and high words are joined so a carry out of the low word reaches the high one.
    uint64_t bits = (uint64_t(count[1]) << 32 | count[0]) + uint64_t(length) * 8;
    count[0] = uint32_t(bits);
    count[1] = uint32_t(bits >> 32);
    while (length > 0) {
        // Takes at most what fills the current block, so a block is transformed as soon as it
        // reaches 64 bytes.
        size_t take = 64 - index < length ? 64 - index : length;
        memcpy(buffer + index, input, take);
        index += take;
        input += take;
        length -= take;
        if (index == 64) {
            MD5_Transform(state, buffer);
            index = 0;
        }
    }
}

void MD5Context::Final() {
    uint8_t bits[8];
    // The length is captured before padding because the padding Updates below also advance count.
    for (int i = 0; i < 8; ++i) bits[i] = uint8_t(count[i >> 2] >> ((i & 3) * 8));
    size_t index = (count[0] >> 3) & 63;
    static const uint8_t kPadding[64] = {0x80};
    // Pads to 56 bytes past a block boundary so the 8 length bytes end a block: index 36 pads 20
    // bytes, while index 60 pads 60, giving 128 bytes and two blocks.
    Update(kPadding, index < 56 ? 56 - index : 120 - index);
    Update(bits, 8);
    for (int i = 0; i < 16; ++i) digest[i] = uint8_t(state[i >> 2] >> ((i & 3) * 8));
}

void MD5_ToHex(const MD5Context& context, char* out) {
    // Each call writes two digits and a NUL that the next call overwrites; the last NUL lands at
    // out[32].
    for (int i = 0; i < 16; ++i) snprintf(out + i * 2, 3, "%02x", context.digest[i]);
}

// ---- SHA-1 ------------------------------------------------------------------------

namespace {

// Unlike MD5 the words are big-endian, and the 16 are expanded to 80 before the rounds.
void SHA1_ProcessBlock(SHA1Context& c) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = uint32_t(c.block[t * 4]) << 24 | uint32_t(c.block[t * 4 + 1]) << 16 |
               uint32_t(c.block[t * 4 + 2]) << 8 | uint32_t(c.block[t * 4 + 3]);
    for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = c.digest[0], b = c.digest[1], d3 = c.digest[2], d = c.digest[3], e = c.digest[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) { f = (b & d3) | (~b & d); k = 0x5A827999; }
        else if (t < 40) { f = b ^ d3 ^ d; k = 0x6ED9EBA1; }
        else if (t < 60) { f = (b & d3) | (b & d) | (d3 & d); k = 0x8F1BBCDC; }
        else { f = b ^ d3 ^ d; k = 0xCA62C1D6; }
        uint32_t temp = Rotl(a, 5) + f + e + w[t] + k;
        e = d;
        d = d3;
        d3 = Rotl(b, 30);
        b = a;
        a = temp;
    }
    c.digest[0] += a;
    c.digest[1] += b;
    c.digest[2] += d3;
    c.digest[3] += d;
    c.digest[4] += e;
    // Resetting blockIndex lets Input and Result start filling the next block.
    c.blockIndex = 0;
}

}  // namespace

void SHA1Context::Reset() {
    digest[0] = 0x67452301;
    digest[1] = 0xEFCDAB89;
    digest[2] = 0x98BADCFE;
    digest[3] = 0x10325476;
    digest[4] = 0xC3D2E1F0;
    lengthLow = lengthHigh = 0;
    memset(block, 0, sizeof block);
    blockIndex = 0;
    computed = false;
    corrupted = false;
}

void SHA1Context::Input(const void* bytes, size_t length) {
    if (length == 0) return;
    if (computed || corrupted) {
        corrupted = true;
        return;
    }
    const auto* input = static_cast<const uint8_t*>(bytes);
    while (length-- > 0) {
        block[blockIndex++] = *input++;
        lengthLow += 8;
        // lengthLow wraps to 0 after 2^32 bits and carries into lengthHigh.
        if (lengthLow == 0 && ++lengthHigh == 0) {
            corrupted = true;  // more than 2^64 bits
            return;
        }
        if (blockIndex == 64) SHA1_ProcessBlock(*this);
    }
}

int SHA1Context::Result() {
    if (corrupted) return 0;
    if (!computed) {
        // When the 0x80 byte leaves more than 56 bytes used, the length cannot fit: with 60 bytes
        // waiting, index becomes 61, so this block is zero-filled and processed and the length
        // goes into a fresh one.
        block[blockIndex++] = 0x80;
        if (blockIndex > 56) {
            while (blockIndex < 64) block[blockIndex++] = 0;
            SHA1_ProcessBlock(*this);
        }
        while (blockIndex < 56) block[blockIndex++] = 0;
        for (int i = 0; i < 4; ++i) {
            // The 64-bit length is stored big-endian, high word first.
            block[56 + i] = uint8_t(lengthHigh >> (24 - i * 8));
            block[60 + i] = uint8_t(lengthLow >> (24 - i * 8));
        }
        SHA1_ProcessBlock(*this);
        memset(block, 0, sizeof block);
        // computed makes later Result calls return the same digest without padding again, and
        // makes later Input mark the context corrupted.
        computed = true;
    }
    return 1;
}

void SHA1_ToHex(const SHA1Context& context, char* out) {
    // Each word takes eight digits plus a NUL, which the next word overwrites.
    for (int i = 0; i < 5; ++i) snprintf(out + i * 8, 9, "%08x", context.digest[i]);
}

// ---- CRC-32 -----------------------------------------------------------------------

namespace {
uint32_t g_crcTable[256];
bool g_crcTableBuilt = false;
}  // namespace

void CRC32_InitTable() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Reflected form: the register shifts right and takes the polynomial whenever the bit
        // shifted out is 1.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_crcTable[n] = c;
    }
    g_crcTableBuilt = true;
}

uint32_t CRC32_Calc(const void* bytes, int length) {
    // Empty or null input returns the starting register unchanged.
    if (length <= 0 || !bytes) return 0xFFFFFFFFu;
    if (!g_crcTableBuilt) CRC32_InitTable();
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t c = 0xFFFFFFFFu;
    // Each byte indexes the table with the low byte of the register, replacing eight single-bit
    // steps.
    for (int i = 0; i < length; ++i) c = g_crcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c;
}

uint32_t CRC32_CalcString(const char* text) {
    if (!text) return 0xFFFFFFFFu;
    size_t length = strlen(text);
    // Clamped so the int parameter cannot overflow; a longer text is checked over its first
    // 0x7FFFFFFF bytes.
    if (length > 0x7FFFFFFF) length = 0x7FFFFFFF;
    return CRC32_Calc(text, int(length));
}
