// Base64 text of bytes: the standard alphabet (A-Z a-z 0-9 + /) with '='
// padding.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes the encoding of length bytes and a NUL to out, which holds
// 4 * ceil(length / 3) + 1 bytes.
void Base64Encode(const void* data, size_t length, char* out);
// Decodes the NUL-terminated text up to its end, its first '=' or its first
// character outside the alphabet, writing at most capacity bytes; with
// terminate set the last byte is kept for a NUL. Answers the bytes written,
// the NUL not counted.
int32_t Base64Decode(const char* text, int32_t capacity, uint8_t* out, bool terminate);
// The byte count decoding a well-formed text gives, from its length and its
// last group alone.
int32_t Base64DecodedLength(const char* text);
