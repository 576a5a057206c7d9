/*
 * Converts colour words to and from 0-255 HSV triples, blends two colour words channel by channel,
 * and packs three integers or bytes into one word. Colour_ToHSV and Colour_FromHSV use the same
 * hue scale: a 0-360 degree hue is scaled into 0-255 with the float constants below.
 * Colour_FromHSV rebuilds each channel as a 0-1 float and turns it into a byte through
 * ChannelByte. Colour_Merge unpacks both words, blends each byte with MergeChannel and repacks
 * them with red in the low byte. The pack helpers put their first argument in bits 16-23.
 */
#include "Function/Function_Colour.h"

#include <cmath>

namespace {

// Single-precision constants, given by their exact float values.
constexpr float kInv255 = 0.003921568859368563f;      // nearest float to 1/255
constexpr float kDegreesToHue = 0.7083333730697632f;  // nearest float to 255/360
constexpr float kHueToDegrees = 1.4117647409439087f;  // nearest float to 360/255
// One unit in the last place above the nearest float to 6/255; the sector
// boundaries of the conversion depend on this exact value.
constexpr float kHueToSector = 0.02352941408753395f;

// fmaxf returns its other operand when one is NaN, so a NaN input leaves fmaxf as 0 and the result
// is 0.
inline float Clamp255(float v) { return fminf(fmaxf(v, 0.0f), 255.0f); }

// Adds 0.5 before truncation, so halves round up: 0.5 gives 128.0 and then 128. The clamp comes
// before the cast so that out-of-range or NaN channels never reach the int conversion.
inline uint32_t ChannelByte(float c) {
    float scaled = fmaf(c, 255.0f, 0.5f);
    int value = static_cast<int>(fminf(fmaxf(scaled, 0.0f), 255.0f));
    return static_cast<uint32_t>(value);
}

// Computes b * amount + a * (1 - amount) with one fused step, and lrintf rounds it to nearest
// even. For a = 0, b = 255 and amount 0.5 the sum is 127.5, which becomes 128. The mask wraps
// results above 255 or below 0.
inline uint32_t MergeChannel(uint32_t a, uint32_t b, float amount) {
    float keep = (1.0f - amount) * static_cast<float>(a);
    return static_cast<uint32_t>(lrintf(fmaf(static_cast<float>(b), amount, keep))) & 0xFF;
}

}  // namespace

void Colour_ClampRGB(float& r, float& g, float& b) {
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
}

void Colour_ToHSV(uint32_t colour, float* h, float* s, float* v) {
    float r = static_cast<float>(colour & 0xFF) * kInv255;
    float g = static_cast<float>((colour >> 8) & 0xFF) * kInv255;
    float b = static_cast<float>((colour >> 16) & 0xFF) * kInv255;
    float max = fmaxf(r, fmaxf(g, b));
    float min = fminf(r, fminf(g, b));
    float delta = max - min;
    float saturation = max == 0.0f ? 0.0f : delta / max;
    float degrees = 0.0f;
    if (saturation != 0.0f) {
        // Ties go to the first channel tested: red, then green.
        if (r == max)
            degrees = (g - b) * 60.0f / delta;
        else if (g == max)
            degrees = (b - r) * 60.0f / delta + 120.0f;
        else
            degrees = (r - g) * 60.0f / delta + 240.0f;
        // Only the red branch can go negative. Magenta (r = b = 1, g = 0) hits r == max first and
        // gives -60, which becomes 300.
        if (degrees < 0.0f) degrees += 360.0f;
    }
    *h = Clamp255(degrees * kDegreesToHue);
    *s = Clamp255(saturation * 255.0f);
    *v = Clamp255(max * 255.0f);
}

uint32_t Colour_FromHSV(float h, float s, float v) {
    float sat = s * kInv255;
    float val = v * kInv255;
    float red = val, green = val, blue = val;
    if (sat != 0.0f) {
        // Hue 255 is a full turn: back to red.
        float sector = h * kHueToDegrees == 360.0f ? 0.0f : h * kHueToSector;
        int i = static_cast<int>(sector);
        float f = sector - static_cast<float>(i);
        float fs = f * sat;
        // The sector's three derived levels: p is val * (1 - sat), q is val * (1 - f * sat), and t
        // is val * (1 - (1 - f) * sat).
        float p = fmaf(-sat, val, val);
        float q = fmaf(-fs, val, val);
        float t = fmaf(fs - sat, val, val);
        switch (i) {
            case 0: red = val; green = t; blue = p; break;
            case 1: red = q; green = val; blue = p; break;
            case 2: red = p; green = val; blue = t; break;
            case 3: red = p; green = q; blue = val; break;
            case 4: red = t; green = p; blue = val; break;
            default: red = val; green = p; blue = q; break;
        }
    }
    // Red goes into bits 0-7, green into 8-15 and blue into 16-23, which matches the layout
    // Colour_ToHSV reads.
    return ChannelByte(red) | ChannelByte(green) << 8 | ChannelByte(blue) << 16;
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount) {
    uint32_t red = MergeChannel(a & 0xFF, b & 0xFF, amount);
    uint32_t green = MergeChannel((a >> 8) & 0xFF, (b >> 8) & 0xFF, amount);
    uint32_t blue = MergeChannel((a >> 16) & 0xFF, (b >> 16) & 0xFF, amount);
    return red | green << 8 | blue << 16;
}

uint32_t Colour_Pack(int x, int y, int z) {
    return (static_cast<uint32_t>(x) & 0xFF) << 16 | (static_cast<uint32_t>(y) & 0xFF) << 8 |
           (static_cast<uint32_t>(z) & 0xFF);
}

uint32_t Colour_PackBytes(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]);
}
