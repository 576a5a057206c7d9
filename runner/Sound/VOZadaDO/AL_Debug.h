// The audio debug view: the AL sources with their buffers and cursors, drawn
// by the debug overlay over the game when its audio flag is set.
#pragma once
#include <cstdint>

// What the view draws with: the overlay's outlined text, filled rectangle,
// debug-font text width and line height.
struct SAudioDebugDraw {
    // Draws text with a one-pixel outline; answers the width drawn.
    int32_t (*PrintOutlined)(uint32_t outlineColour, uint32_t colour, float x, float y, const char* text);
    void (*FillRect)(uint32_t colour, float x, float y, float w, float h);
    // Width of at most maxLength characters of text in the debug font.
    int32_t (*TextWidth)(const char* text, int32_t maxLength);
    int32_t (*LineHeight)();
};
// Set by the overlay; null until then, and the view draws nothing.
void Audio_SetDebugDraw(const SAudioDebugDraw* draw);
const SAudioDebugDraw* Audio_GetDebugDraw();
// Set by the voice table: whether the voice at an index is in use. A source's
// buffer columns are shown only while the voice that owns it (source id - 1) is.
void Audio_SetDebugVoiceInUse(bool (*inUse)(int32_t index));

// Draws the view; nothing without a current context.
void Audio_DrawDebug();
// The sync-group view of the stream manager (the overlay's 0x20 flag).
void Audio_DrawOggDebug();
