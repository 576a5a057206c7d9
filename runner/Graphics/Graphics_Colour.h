// The draw colour and draw alpha every untinted draw uses, the corner colours
// of textured quads, and the circle tables of round primitives.
#pragma once
#include <cstdint>

extern uint32_t GR_DrawColour;   // draw alpha << 24 | colour (red in the low byte)
extern bool GR_CornerIdEnabled;  // quads carry their corner number in red and blue bit 0

uint32_t MakeColourRGB(uint8_t red, uint8_t green, uint8_t blue);
uint32_t draw_set_colour_native(uint32_t colour);
void GR_SetDrawAlpha(float alpha);  // truncated to a byte after clamping to 0..1
uint32_t GR_GetDrawColour();
float GR_GetDrawAlphaF();
// The four corner words (top-left, top-right, bottom-right, bottom-left) of a
// colour and alpha; valid until the next call.
const uint32_t* GR_ColourCorners(uint32_t colour, float alpha);
// Precision 4..64 in steps of 4 (below 5 gives 4, above 64 gives 64).
void GR_SetCirclePrecision(int precision);
int GR_GetCirclePrecision();
// cos and sin of i * 2 pi / precision for i = 0..precision.
constexpr int kCircleTableSize = 68;
extern float GR_CircleCos[kCircleTableSize], GR_CircleSin[kCircleTableSize];
// Opaque black, alpha 255 (game restart and end).
void GR_Colour_Reset();
