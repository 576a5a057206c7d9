// Checksums of the runner: MD5 (RFC 1321) and SHA-1 (FIPS 180-1) for the digest
// built-ins and the secure map save, and the reflected CRC-32 that hashes map
// keys and checks reliable UDP packets.
#pragma once
#include <cstddef>
#include <cstdint>

struct MD5Context {
    uint32_t count[2];   // message length in bits, low word first
    uint32_t state[4];
    uint8_t buffer[64];  // the block being filled
    uint8_t digest[16];  // set by Final

    void Init();
    void Update(const void* bytes, size_t length);
    // Pads, absorbs the length and stores the digest (state words little-endian).
    void Final();
};

struct SHA1Context {
    uint32_t digest[5];
    uint32_t lengthLow;   // message length in bits
    uint32_t lengthHigh;
    uint8_t block[64];
    int blockIndex;
    bool computed;
    bool corrupted;

    void Reset();
    // Input after Result, or a message longer than 2^64 bits, marks the context
    // corrupted.
    void Input(const void* bytes, size_t length);
    // 1 with the digest in `digest`, 0 when the context is corrupted.
    int Result();
};

// The text forms the built-ins answer: 32 lowercase hex digits (the digest bytes
// in order) and 40 (the five words, most significant digit first). out must hold
// 33 and 41 bytes.
void MD5_ToHex(const MD5Context& context, char* out);
void SHA1_ToHex(const SHA1Context& context, char* out);

// Builds the table of the reflected polynomial 0xEDB88320. CRC32_Calc builds it
// itself when nobody has yet.
void CRC32_InitTable();
// CRC-32 from 0xFFFFFFFF without the final inversion (the complement of the
// standard CRC-32); 0xFFFFFFFF for length 0 or less.
uint32_t CRC32_Calc(const void* bytes, int length);
// The same over the bytes before the NUL; 0xFFFFFFFF for null or empty text.
uint32_t CRC32_CalcString(const char* text);
