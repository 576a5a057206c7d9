// The debug overlay: the frame-rate line with texture binds and draw calls,
// the timing bars of the frame's sections, the about panel, in its own bitmap
// font through the vertex batch over the display. Also the bar records the
// frame code opens and closes.
#pragma once
#include <cstdint>

constexpr int kDebugBarRecords = 1024;  // per frame
constexpr int kDebugBarOpen = 20;       // open at once

struct SDebugBar {
    int64_t start, end;
    uint32_t colour;  // 0xAABBGGRR
    const char* label;
};

// The overlay's flag word is the runner option set by "-debug", "-audiodebug"
// and the options file (g_RunnerOptions.debugOutputMask): 0x01 about panel,
// 0x02 frame rate and bars, 0x08 options panel, 0x10 audio, 0x20 streams.
extern float Debug_FrameRate;

void Debug_InitOverlay();
void Debug_FreeOverlay();
void DebugBar_StartFrame();
void DebugBar_Begin(uint32_t colour, const char* label);
void DebugBar_End();
const SDebugBar* DebugBar_Records(int* count);
int DebugBar_OpenCount();
void Debug_DrawOverlay();
// The frame's tap on the overlay: the hidden sequences that show the about and
// options panels, the CLOSE button and the options' switches.
void Debug_HandleOverlayTaps();
void Debug_BeginOverlay();
void Debug_EndOverlay();

int Debug_PrintOutlined(uint32_t outlineColour, uint32_t colour, float x, float y, const char* format, ...) __attribute__((format(printf, 5, 6)));
void Debug_Print(uint32_t colour, float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
void Debug_PrintCentred(uint32_t colour, float y, float width, const char* format, ...) __attribute__((format(printf, 4, 5)));
float DebugFont_DrawText(uint32_t colour, const char* text, int maxChars, float x, float y, float xscale, float yscale);
int DebugFont_TextWidth(const char* text, int maxLength);
int Debug_LineHeight();
// The debug font's texture (built-in image 15); null until the overlay is initialised.
class CTexture;
CTexture* Debug_FontTexture();
void Debug_FillRect(uint32_t colour, float x, float y, float w, float h);
// The text the last formatted print drew (cut to the 2048-byte buffer).
const char* Debug_LastText();

uint8_t Colour_FloatToByte(float f);
uint32_t Colour_SetAlpha(uint32_t colour, uint32_t alpha);
