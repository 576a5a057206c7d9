/*
 * Turns a UTF-8 text into lines of 32-bit characters, places the block of lines by the current
 * alignment and has the current font draw each line. Every measure and draw first picks the draw
 * font through GR_Text_SelectFont, and the line splitter reads that font when it wraps, so
 * selecting must come before splitting. The state shared by all of it is the selected font index,
 * the two alignments, the draw font and a fallback font that is built at first need and kept until
 * GR_Text_ForgetFallback. Plain and transformed draws each use one layout pass that calls a
 * drawing lambda for each non-empty line.
 */
#include "Graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Devize/Devize_Header.h"
#include "Font/Font_Class.h"
#include "Font/Font_Default.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/UTF8.h"

namespace {

// Font index as the script set it; -1 means the fallback font is drawn with.
int s_font = -1;
int s_halign = 0, s_valign = 0;
// Font chosen by the last GR_Text_SelectFont; the split and measure helpers read it, so it only
// means something after a select.
CFont* s_drawFont = nullptr;
// The font drawn with when no valid font is set, made at first need and kept
// until game end, and the table texture of the legacy one's sheet.
CFont* s_fallback = nullptr;
int s_fallbackTexture = -1;

// Built once and then reused. Newer archives take the default font record; older ones get a
// texture made from the debug font sheet. The sheet can be deleted right after, because the
// texture creator copies raw pixels. A null sheet gives texture index -1.
CFont* FallbackFont() {
    if (s_fallback) return s_fallback;
    s_fallback = new CFont;
    if (g_ArchiveGeneration2) {
        s_fallback->ConstructDefaultFromPNG(g_DefaultFontRecord);
        return s_fallback;
    }
    // Older archives draw with the debug font sheet and its glyph rows.
    CBitmap32* sheet = GR_Bitmap32_Create(kDebugFontWidth, kDebugFontHeight);
    if (sheet && sheet->valid) sheet->pixels.assign(g_DebugFontImage, g_DebugFontImage + size_t(kDebugFontWidth) * kDebugFontHeight);
    s_fallbackTexture = GR_Texture_CreateFromBitmap(sheet);
    delete sheet;
    s_fallback->ConstructDefault(g_DebugFontGlyphs, kDebugFontFirst, kDebugFontLast, s_fallbackTexture);
    return s_fallback;
}

constexpr float kDegToRad = 0.017453294f;
// Width meaning no wrapping; GR_Text_SplitLines turns any negative width into it.
constexpr int kNoWrap = 10000000;

// Splits at CR and LF in place: each break becomes the 0 ending its line, and the line's start
// goes into the list. remembered holds the last break ending a line, so in "A\r\nB" the CR ends
// "A", the LF differs from it and is skipped, and the lines are "A" and "B". Two equal breaks, as
// in "A\n\nB", leave an empty line between. Starting remembered at b[0] keeps a leading break from
// being skipped, so it gives a leading empty line. A break at the very end adds no empty line.
void SplitUnwrapped(TStringList* list, int n) {
    uint32_t* b = list->buffer.data();
    uint32_t remembered = b[0];
    int start = 0;
    while (start < n) {
        const uint32_t first = b[start];
        // A break of the other kind right after a break (CR LF, LF CR) is part of it.
        if ((first == 10 || first == 13) && first != remembered) {
            ++start;
            continue;
        }
        int end = start;
        while (end < n && b[end] != 10 && b[end] != 13) ++end;
        if (end < n) remembered = b[end];
        // When end is n, this writes over the buffer's final 0, which GR_Text_SplitLines always
        // adds.
        b[end] = 0;
        list->lines.push_back(size_t(start));
        start = end + 1;
    }
}

// Breaks at LF (10) and where the draw font's glyph shifts reach the width; CR gets no special
// handling here. Leading spaces are skipped before measuring but stay in the line text. Trailing
// spaces are cut off, and a line of spaces only is dropped.
void SplitWrapped(TStringList* list, int n, int width) {
    uint32_t* b = list->buffer.data();
    int start = 0;
    while (start < n) {
        int cursor = start;
        while (cursor < n && b[cursor] == 32) ++cursor;
        if (width >= 1) {
            int sum = 0;
            while (cursor < n && b[cursor] != 10 && sum < width) sum += s_drawFont ? s_drawFont->GetGlyphShift(b[cursor++]) : (++cursor, 0);
            // The last glyph overflowed, so it moves to the next line: with shifts of 10 and width
            // 45, five glyphs sum to 50 and the cursor steps back onto the fifth.
            if (sum > width) --cursor;
        }
        if (cursor < n && b[cursor] == 10) {
            b[cursor] = 0;
            list->lines.push_back(size_t(start));
            start = cursor + 1;
            continue;
        }
        if (cursor == start) return;  // not one character fits: the rest gives no lines
        // Mid-word: the line breaks at the last space before the cursor. When the word alone is
        // wider than the line, the line runs on to the word's end, so a word is never split. With
        // 10 per glyph and width 45, "hello world" gives "hello" and then "world".
        if (cursor < n && b[cursor] != 32) {
            int back = cursor;
            while (back > start && b[back] != 32) --back;
            if (back > start) cursor = back;
            else
                while (cursor < n && b[cursor] != 32) ++cursor;
        }
        int end = cursor;
        while (end > start && b[end - 1] == 32) --end;
        if (end > start) {
            b[end] = 0;
            list->lines.push_back(size_t(start));
        }
        // The cursor now sits on the breaking space or past the text, and that space is dropped.
        start = cursor + 1;
    }
}

// A negative separation means the font's own line height.
int Separation(int separation) { return separation < 0 && s_drawFont ? s_drawFont->TextHeight() : separation; }

int LineWidth(const uint32_t* line) { return s_drawFont ? s_drawFont->TextWidth(line) : 0; }

// Centring uses half the width rounded toward zero, so a 15-pixel line starts 7 pixels left of x.
int HOffset(const uint32_t* line) {
    if (s_halign == 1) return -(LineWidth(line) / 2);
    if (s_halign == 2) return -LineWidth(line);
    return 0;
}

// Lays the block out and hands each non-empty line to draw(line, x, y).
template <class DrawLine>
void DrawLines(const char* text, int separation, int width, float x, float y, DrawLine draw) {
    if (!GR_Text_SelectFont()) return;
    TStringList list;
    GR_Text_SplitLines(text, width, &list);
    const int sep = Separation(separation), lines = list.Count();
    // Middle alignment lifts the block by half its height in whole pixels and bottom alignment by
    // all of it: separation 20 and 3 lines move y up by 30 or by 60.
    if (s_valign == 1) y -= float((sep * lines) / 2);
    else if (s_valign == 2) y -= float(sep * lines);
    for (int i = 0; i < lines; ++i) {
        const uint32_t* line = list.Line(i);
        // Empty lines are not drawn but still advance y, so blank lines keep their space.
        if (line[0]) draw(line, x + float(HOffset(line)), y);
        y += float(sep);
    }
}

// The same layout turned by angle degrees. Each line moves by separation × yscale along (sin,
// cos), the block's down direction after the turn, and the horizontal alignment offset moves along
// (cos, −sin). At angle 90, lines step right and text runs upward. Middle alignment here takes
// half the block as a float, not the whole-pixel half that DrawLines uses.
template <class DrawLine>
void DrawLinesTransformed(const char* text, int separation, int width, float x, float y, float xscale, float yscale, float angle, DrawLine draw) {
    if (!GR_Text_SelectFont()) return;
    TStringList list;
    GR_Text_SplitLines(text, width, &list);
    const int sep = Separation(separation), lines = list.Count();
    const float s = sinf(angle * kDegToRad), c = cosf(angle * kDegToRad);
    const float sx = float(sep) * yscale * s, sy = float(sep) * yscale * c;
    if (s_valign == 1) {
        x += -(float(lines) * 0.5f) * sx;
        y += -(float(lines) * 0.5f) * sy;
    } else if (s_valign == 2) {
        x -= sx * float(lines);
        y -= sy * float(lines);
    }
    for (int i = 0; i < lines; ++i) {
        const uint32_t* line = list.Line(i);
        if (line[0]) {
            float o = 0;
            if (s_halign == 1) o = -0.5f * xscale * float(LineWidth(line));
            else if (s_halign == 2) o = -(float(LineWidth(line)) * xscale);
            draw(line, x + o * c, y - o * s);
        }
        x += sx;
        y += sy;
    }
}

}  // namespace

// An unknown font index builds the fallback now and stores -1, so later selects use the fallback.
void GR_Text_SetFont(int font) {
    if (Font_Exists(font)) {
        s_font = font;
        return;
    }
    FallbackFont();
    s_font = -1;
}
int GR_Text_GetFont() { return s_font; }
void GR_Text_SetHAlign(int align) { s_halign = align >= 0 && align <= 2 ? align : 0; }
void GR_Text_SetVAlign(int align) { s_valign = align >= 0 && align <= 2 ? align : 0; }
int GR_Text_GetHAlign() { return s_halign; }
int GR_Text_GetVAlign() { return s_valign; }

// Called before every measure and draw, so a font freed since GR_Text_SetFont falls back instead
// of being used.
CFont* GR_Text_SelectFont() {
    s_drawFont = Font_Exists(s_font) ? Font_Get(s_font) : FallbackFont();
    return s_drawFont;
}

// Works on a copy because ConvertHashNewlines rewrites the text in place; its result n is taken as
// the character count, with one UTF8_GetChar call per character. Non-null text always leaves a
// final 0 in the buffer, while n below 1 gives no lines. Wrapping reads s_drawFont, so select the
// font first.
void GR_Text_SplitLines(const char* text, int width, TStringList* list) {
    list->buffer.clear();
    list->lines.clear();
    if (!text) return;
    std::string converted(text);
    const int n = ConvertHashNewlines(converted.data(), g_ArchiveGeneration2);
    list->buffer.reserve(size_t(n > 0 ? n : 0) + 1);
    const char* cursor = converted.c_str();
    for (int i = 0; i < n; ++i) list->buffer.push_back(UTF8_GetChar(&cursor));
    list->buffer.push_back(0);
    if (n < 1) return;
    // A width of exactly kNoWrap also turns wrapping off.
    if (width < 0) width = kNoWrap;
    if (width == kNoWrap) SplitUnwrapped(list, n);
    else SplitWrapped(list, n, width);
}

// The separation is not used; the result is the widest line, 0 when there are no lines.
int GR_Text_Width(const char* text, int, int width) {
    GR_Text_SelectFont();
    TStringList list;
    GR_Text_SplitLines(text, width, &list);
    int widest = 0;
    for (int i = 0; i < list.Count(); ++i) widest = std::max(widest, LineWidth(list.Line(i)));
    return widest;
}

// The first line counts the font height and each further line the separation: 3 lines, height 16
// and separation 20 give 16 + 2 × 20 = 56. The draws align vertically by separation × lines
// instead.
int GR_Text_Height(const char* text, int separation, int width) {
    GR_Text_SelectFont();
    TStringList list;
    GR_Text_SplitLines(text, width, &list);
    if (list.Count() == 0) return 0;
    const int lineHeight = s_drawFont ? s_drawFont->TextHeight() : 0;
    const int sep = separation < 0 ? lineHeight : separation;
    return lineHeight + sep * (list.Count() - 1);
}

// Colour and alpha are read once, before layout, and every line uses them.
void GR_Text_Draw(const char* text, int separation, int width, float x, float y) {
    const uint32_t colour = GR_GetDrawColour();
    const float alpha = GR_GetDrawAlphaF();
    DrawLines(text, separation, width, x, y, [&](const uint32_t* line, float lx, float ly) { s_drawFont->Draw_String(line, colour, lx, ly, alpha); });
}

void GR_Text_DrawColour(const char* text, int separation, int width, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                        float alpha) {
    // Every line gets the same four corner colours.
    DrawLines(text, separation, width, x, y,
              [&](const uint32_t* line, float lx, float ly) { s_drawFont->Draw_String_Color(line, c1, c2, c3, c4, lx, ly, alpha); });
}

void GR_Text_DrawTransformed(const char* text, int separation, int width, float x, float y, float xscale, float yscale, float angle) {
    const uint32_t colour = GR_GetDrawColour();
    const float alpha = GR_GetDrawAlphaF();
    DrawLinesTransformed(text, separation, width, x, y, xscale, yscale, angle, [&](const uint32_t* line, float lx, float ly) {
        // The font's own scale multiplies the requested one.
        s_drawFont->Draw_String_Transformed(line, colour, lx, ly, s_drawFont->m_xScale * xscale, s_drawFont->m_yScale * yscale, angle, alpha);
    });
}

void GR_Text_DrawTransformedColour(const char* text, int separation, int width, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x,
                                   float y, float xscale, float yscale, float angle, float alpha) {
    DrawLinesTransformed(text, separation, width, x, y, xscale, yscale, angle, [&](const uint32_t* line, float lx, float ly) {
        s_drawFont->Draw_String_Color_Transformed(line, c1, c2, c3, c4, lx, ly, s_drawFont->m_xScale * xscale, s_drawFont->m_yScale * yscale,
                                                  angle, alpha);
    });
}

// Leaves the fallback font alive; only GR_Text_ForgetFallback drops it.
void GR_Text_ResetState() {
    s_font = -1;
    s_halign = s_valign = 0;
    s_drawFont = nullptr;
    GR_Colour_Reset();
}

// s_drawFont is cleared when it points at the fallback, so it never points at the deleted font;
// the next GR_Text_SelectFont builds the fallback again.
void GR_Text_ForgetFallback() {
    if (s_drawFont == s_fallback) s_drawFont = nullptr;
    delete s_fallback;
    s_fallback = nullptr;
    if (s_fallbackTexture >= 0) GR_Texture_Free(s_fallbackTexture);
    s_fallbackTexture = -1;
}

// The fallback and its texture go first, then font -1, both alignments 0 and the colour reset.
void GR_Text_Shutdown() {
    GR_Text_ForgetFallback();
    GR_Text_ResetState();
}
