// PNG images through libpng: the header alone (size without decoding) and the
// whole image as 32-bit pixels (bytes R, G, B, A in memory).
#pragma once
#include <cstddef>
#include <cstdint>

// Largest width or height accepted; larger images are refused before any
// pixel memory is taken.
constexpr int kPNGMaxSide = 16384;

// True when the bytes start with the PNG signature.
bool PNG_IsPNG(const uint8_t* data, size_t length);

// Reads the size from the image header without decoding; false for data that is
// not a PNG, is cut short or has a side of 0 or above kPNGMaxSide.
bool PNG_ReadSize(const uint8_t* data, size_t length, int* width, int* height);

// Decodes the whole image (any colour type and bit depth) into a new block of
// width x height pixels (MemoryManager; the caller frees it with VN_Free). Null
// for anything libpng refuses; never reads past data + length.
uint32_t* PNG_Decode(const uint8_t* data, size_t length, int* width, int* height);
