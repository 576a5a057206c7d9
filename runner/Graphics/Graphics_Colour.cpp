/*
 * Keeps the draw colour and draw alpha, builds the colour words for a shape's four corners, and
 * holds the circle sine and cosine tables. Colours are 0xAABBGGRR. With corner ids on, the low
 * bits of red and blue mark corners 0 to 3. GR_ColourCorners returns static arrays that the next
 * call overwrites, so callers must use or copy them first.
 */
#include "Graphics/Graphics_Colour.h"

#include <cmath>

uint32_t GR_DrawColour = 0xFF000000u;
bool GR_CornerIdEnabled = false;
float GR_CircleCos[kCircleTableSize], GR_CircleSin[kCircleTableSize];

namespace {

uint32_t s_alpha = 255;
int s_precision = 24;

float s_whiteAlpha = 1.0f;
uint32_t s_white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
uint32_t s_whiteIds[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
uint32_t s_corners[4];

uint32_t AlphaPart(float alpha, uint32_t above, uint32_t below) {
    // Truncates: alpha 0.5 gives 127, so 0x7F000000. Values past either end take the given words
    // instead.
    const int a = int(alpha * 255.0f);
    if (a > 255) return above;
    if (a < 0) return below;
    return uint32_t(a) << 24;
}

void BuildTables() {
    // Fills entries 0 to precision inclusive, so the last entry repeats the first at a full turn,
    // and the tables need room for precision + 1 entries.
    for (int i = 0; i <= s_precision; ++i) {
        const float angle = float(2 * i) * 3.1415927f * (1.0f / float(s_precision));
        GR_CircleCos[i] = cosf(angle);
        GR_CircleSin[i] = sinf(angle);
    }
}

// The tables hold precision 24 from the start.
const bool s_tablesBuilt = (BuildTables(), true);



}  // namespace

uint32_t MakeColourRGB(uint8_t red, uint8_t green, uint8_t blue) { return uint32_t(blue) << 16 | uint32_t(green) << 8 | red; }

uint32_t draw_set_colour_native(uint32_t colour) {
    // Keeps the current alpha and drops any high byte of the colour passed in.
    GR_DrawColour = s_alpha << 24 | (colour & 0xFFFFFFu);
    return GR_DrawColour;
}

void GR_SetDrawAlpha(float alpha) {
    const float a = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    s_alpha = unsigned(a * 255.0f);
    GR_DrawColour = s_alpha << 24 | (GR_DrawColour & 0xFFFFFFu);
}

uint32_t GR_GetDrawColour() { return GR_DrawColour; }
// Multiplying by the constant divides by 255.
float GR_GetDrawAlphaF() { return float(s_alpha) * 0.003921569f; }

const uint32_t* GR_ColourCorners(uint32_t colour, float alpha) {
    // White corners are cached and rebuilt only when alpha moves by more than 0.0001 from the
    // cached value.
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
        if (fabsf(alpha - s_whiteAlpha) > 0.0001f) {
            s_whiteAlpha = alpha;
            const uint32_t word = AlphaPart(alpha, 0xFF000000u, 0) | 0xFFFFFFu;
            const uint32_t d = word & ~0x10001u;
            for (uint32_t& w : s_white) w = word;
            s_whiteIds[0] = d;
            s_whiteIds[1] = d | 0x1u;
            s_whiteIds[2] = d | 0x10000u;
            s_whiteIds[3] = word;
        }
        return GR_CornerIdEnabled ? s_whiteIds : s_white;
    }
    const uint32_t word = AlphaPart(alpha, 0xFF000000u, 0) | (colour & 0xFFFFFFu);
    if (GR_CornerIdEnabled) {
        // Clearing bits 0 and 16 and then setting them one by one gives each corner its own id: 0
        // neither bit, 1 bit 0, 2 bit 16, 3 both.
        const uint32_t d = word & ~0x10001u;
        s_corners[0] = d;
        s_corners[1] = d | 0x1u;
        s_corners[2] = d | 0x10000u;
        s_corners[3] = word | 0x10001u;
    } else {
        for (uint32_t& w : s_corners) w = word;
    }
    return s_corners;
}

void GR_SetCirclePrecision(int precision) {
    // Below 5 the precision becomes 4, above 64 it becomes 64, and otherwise it is rounded down to
    // a multiple of 4: 30 gives 28.
    if (precision < 5) precision = 4;
    s_precision = precision > 64 ? 64 : precision & ~3;
    BuildTables();
}

int GR_GetCirclePrecision() { return s_precision; }

void GR_Colour_Reset() {
    // The draw colour goes back to opaque black.
    s_alpha = 255;
    GR_DrawColour = 0xFF000000u;
}
