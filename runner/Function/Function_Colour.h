// Colour words and their conversions, shared by the colour built-ins, coloured
// text, the health bar and the particles. A colour word holds red in bits 0-7,
// green in 8-15 and blue in 16-23 (hex BBGGRR); the words built here have the
// top byte 0. HSV triples are floats on a 0-255 scale (hue 255 is a full turn).
#pragma once
#include <cstdint>

// Each channel limited to [0, 255]; NaN becomes 0.
void Colour_ClampRGB(float& r, float& g, float& b);
// h, s and v already in [0, 255].
uint32_t Colour_FromHSV(float h, float s, float v);
// Unrounded hue, saturation and value, each in [0, 255].
void Colour_ToHSV(uint32_t colour, float* h, float* s, float* v);
// Per channel a + (b - a) * amount rounded to nearest (halves to even); amounts
// outside [0, 1] wrap each channel modulo 256 rather than clamping.
uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount);
// (x & 0xFF) << 16 | (y & 0xFF) << 8 | (z & 0xFF).
uint32_t Colour_Pack(int x, int y, int z);
// bytes[0] << 16 | bytes[1] << 8 | bytes[2].
uint32_t Colour_PackBytes(const uint8_t* bytes);
