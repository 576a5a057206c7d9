// Text layout: a text becomes lines of 32-bit characters (legacy '#' breaks,
// real line breaks, optional word wrap by a pixel width), the block of lines is
// placed by the alignment, and each non-empty line is drawn by the current font.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CFont;

// The lines of one text: every line a 0-terminated run inside one buffer.
struct TStringList {
    std::vector<uint32_t> buffer;  // the text's characters and a final 0
    std::vector<size_t> lines;     // start of each line in the buffer
    int Count() const { return int(lines.size()); }
    const uint32_t* Line(int i) const { return buffer.data() + lines[size_t(i)]; }
};

void GR_Text_SetFont(int font);
int GR_Text_GetFont();
void GR_Text_SetHAlign(int align);  // 0 left, 1 centre, 2 right; anything else 0
void GR_Text_SetVAlign(int align);  // 0 top, 1 middle, 2 bottom; anything else 0
int GR_Text_GetHAlign();
int GR_Text_GetVAlign();
// The font the next draw uses: the selected one while it exists, else the
// fallback font (the default font record in newer archives, the debug font
// sheet in older ones).
CFont* GR_Text_SelectFont();
// Splits UTF-8 text; width below 0 does not wrap, and wrapping measures with
// the current draw font.
void GR_Text_SplitLines(const char* text, int width, TStringList* list);
int GR_Text_Width(const char* text, int separation, int width);
int GR_Text_Height(const char* text, int separation, int width);
void GR_Text_Draw(const char* text, int separation, int width, float x, float y);
void GR_Text_DrawTransformed(const char* text, int separation, int width, float x, float y, float xscale, float yscale, float angle);
void GR_Text_DrawColour(const char* text, int separation, int width, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                        float alpha);
void GR_Text_DrawTransformedColour(const char* text, int separation, int width, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x,
                                   float y, float xscale, float yscale, float angle, float alpha);
// Font -1, both alignments 0, draw colour black and opaque (game restart).
void GR_Text_ResetState();
void GR_Text_Shutdown();  // game end: the fallback font goes too
// The fallback font and its table texture go (made again at next need); the
// rest of the text state stays.
void GR_Text_ForgetFallback();
