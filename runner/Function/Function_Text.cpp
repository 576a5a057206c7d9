// Text built-ins. The draw forms take any value and draw its text; the
// measuring forms take a string (numbers formatted by the getter).
#include "Function/Function_Text.h"

#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Text.h"
#include "Platform/MemoryManager.h"

// Text built-ins for font and alignment, measuring and drawing, mostly thin wrappers over the
// GR_Text layer. The draw forms turn their text argument into a C string through CDrawText, which
// borrows a string value, or formats any other value with Graphics_ValueToString and frees that
// block when the holder is destroyed. The measuring forms read a string with KLGS and duplicate it
// before measuring. The _native functions give other code the font and alignment setters without a
// script call. Text_RegisterFunctions registers each built-in, and the colour forms under both
// spellings.
char* Graphics_ValueToString(const SValue& value, int initialSize, char** out) {
    // A non-positive initial size falls back to 16 bytes.
    int capacity = initialSize > 0 ? initialSize : 16;
    char* text = static_cast<char*>(VN_Alloc(size_t(capacity)));
    int position = 0;
    // When allocation fails, nothing is formatted and null is both stored and returned.
    if (text) {
        text[0] = '\0';
        value.AppendText(text, position, capacity);
        // This shrinks the block to the written length plus its terminator. If the realloc returns
        // null, the original block is kept.
        if (char* fitted = static_cast<char*>(VN_ReAlloc(text, size_t(position) + 1))) text = fitted;
    }
    *out = text;
    return text;
}

void draw_set_font_native(int font) { GR_Text_SetFont(font); }
void draw_set_halign_native(int align) { GR_Text_SetHAlign(align); }
void draw_set_valign_native(int align) { GR_Text_SetVAlign(align); }

namespace {

#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int, SValue* args)

// The text of a draw argument: a string value is used where it lies; any other
// value is formatted into a block freed when the holder goes.
class CDrawText {
public:
    // A string value is borrowed, not copied: m_text points into the value's own text, so the
    // holder must not outlive the value. A missing string or text becomes the empty string.
    explicit CDrawText(const SValue& value) {
        if (value.Kind() == VALUE_STRING) {
            m_text = value.pString && value.pString->text ? value.pString->text : "";
            return;
        }
        // Other kinds are formatted into a block starting at 1024 bytes, which m_owned then holds.
        Graphics_ValueToString(value, 1024, &m_owned);
        // If formatting could not allocate, the text falls back to the empty string and nothing is
        // freed later.
        m_text = m_owned ? m_owned : "";
    }
    ~CDrawText() {
        if (m_owned) VN_Free(m_owned);
    }
    // Copying is deleted because two holders would both free the same m_owned block.
    CDrawText(const CDrawText&) = delete;
    CDrawText& operator=(const CDrawText&) = delete;
    const char* Text() const { return m_text; }

private:
    // This points into the value's string, into m_owned or at a literal empty string, so it is
    // never null.
    const char* m_text = "";
    // Set only for non-string values; the destructor frees it.
    char* m_owned = nullptr;
};

BUILTIN(draw_set_font) {
    (void)result;
    GR_Text_SetFont(KLGI32(args, 0));
}
BUILTIN(draw_get_font) {
    (void)args;
    result.SetReal(double(GR_Text_GetFont()));
}
BUILTIN(draw_set_halign) {
    (void)result;
    GR_Text_SetHAlign(KLGI32(args, 0));
}
BUILTIN(draw_get_halign) {
    (void)args;
    result.SetReal(double(GR_Text_GetHAlign()));
}
BUILTIN(draw_set_valign) {
    (void)result;
    GR_Text_SetVAlign(KLGI32(args, 0));
}
BUILTIN(draw_get_valign) {
    (void)args;
    result.SetReal(double(GR_Text_GetVAlign()));
}

// The getter's text lives in its own scratch; measuring wraps with the font,
// which may format other values, so the text is copied first.
template <bool Height>
void Measure(SValue& result, const SValue* args, bool ext) {
    const char* given = KLGS(args, 0);
    char* text = String_Dup(given ? given : "");
    // The plain forms pass -1 for both separation and width, as draw_text does.
    const int separation = ext ? KLGI32(args, 1) : -1;
    const int width = ext ? KLGI32(args, 2) : -1;
    // Height picks the measuring call at compile time; both calls take the same three arguments.
    const int answer = Height ? GR_Text_Height(text, separation, width) : GR_Text_Width(text, separation, width);
    // The duplicate is freed before the result is set.
    Code_Free(text);
    result.SetReal(double(answer));
}
BUILTIN(string_width) { Measure<false>(result, args, false); }
BUILTIN(string_height) { Measure<true>(result, args, false); }
BUILTIN(string_width_ext) { Measure<false>(result, args, true); }
BUILTIN(string_height_ext) { Measure<true>(result, args, true); }

BUILTIN(draw_text) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    // The holder lives to the end of the built-in, so its borrowed or owned text stays valid
    // through the draw call.
    const CDrawText text(args[2]);
    // -1, -1 stand in for separation and width; the _ext form passes its arguments 3 and 4 there
    // instead.
    GR_Text_Draw(text.Text(), -1, -1, x, y);
}
BUILTIN(draw_text_ext) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const CDrawText text(args[2]);
    const int separation = KLGI32(args, 3), width = KLGI32(args, 4);
    GR_Text_Draw(text.Text(), separation, width, x, y);
}
BUILTIN(draw_text_transformed) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const CDrawText text(args[2]);
    const float xs = KLGF(args, 3), ys = KLGF(args, 4), angle = KLGF(args, 5);
    GR_Text_DrawTransformed(text.Text(), -1, -1, x, y, xs, ys, angle);
}
BUILTIN(draw_text_ext_transformed) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const CDrawText text(args[2]);
    const int separation = KLGI32(args, 3), width = KLGI32(args, 4);
    const float xs = KLGF(args, 5), ys = KLGF(args, 6), angle = KLGF(args, 7);
    GR_Text_DrawTransformed(text.Text(), separation, width, x, y, xs, ys, angle);
}

// The four corner colours of a colour draw, in argument order.
struct SCorners {
    uint32_t c[4];
};
SCorners ReadCorners(const SValue* args, int first) {
    SCorners k;
    // Each colour is read as a signed 32-bit integer and converted, so -1 becomes 0xFFFFFFFF.
    for (int i = 0; i < 4; ++i) k.c[i] = uint32_t(KLGI32(args, first + i));
    return k;
}

BUILTIN(draw_text_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const CDrawText text(args[2]);
    const SCorners k = ReadCorners(args, 3);
    // The alpha follows the four colours, at argument 7.
    GR_Text_DrawColour(text.Text(), -1, -1, k.c[0], k.c[1], k.c[2], k.c[3], x, y, KLGF(args, 7));
}
BUILTIN(draw_text_ext_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const CDrawText text(args[2]);
    const int separation = KLGI32(args, 3), width = KLGI32(args, 4);
    const SCorners k = ReadCorners(args, 5);
    GR_Text_DrawColour(text.Text(), separation, width, k.c[0], k.c[1], k.c[2], k.c[3], x, y, KLGF(args, 9));
}
BUILTIN(draw_text_transformed_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const CDrawText text(args[2]);
    const float xs = KLGF(args, 3), ys = KLGF(args, 4), angle = KLGF(args, 5);
    const SCorners k = ReadCorners(args, 6);
    // The arguments run x, y, text, xs, ys, angle, then four colours, then alpha at 10.
    GR_Text_DrawTransformedColour(text.Text(), -1, -1, k.c[0], k.c[1], k.c[2], k.c[3], x, y, xs, ys, angle, KLGF(args, 10));
}
BUILTIN(draw_text_ext_transformed_colour) {
    (void)result;
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const CDrawText text(args[2]);
    const int separation = KLGI32(args, 3), width = KLGI32(args, 4);
    const float xs = KLGF(args, 5), ys = KLGF(args, 6), angle = KLGF(args, 7);
    const SCorners k = ReadCorners(args, 8);
    // Here the alpha comes last, at argument 12.
    GR_Text_DrawTransformedColour(text.Text(), separation, width, k.c[0], k.c[1], k.c[2], k.c[3], x, y, xs, ys, angle, KLGF(args, 12));
}

}  // namespace

void Text_RegisterFunctions() {
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
// REG2 registers one function under two names, so both spellings of colour run the same code.
#define REG2(name, alias, count) \
    REG(name, count);            \
    Code_RegisterBuiltin(#alias, F_##name, count)
    REG(draw_set_font, 1);
    REG(draw_get_font, 0);
    REG(draw_set_halign, 1);
    REG(draw_get_halign, 0);
    REG(draw_set_valign, 1);
    REG(draw_get_valign, 0);
    REG(string_width, 1);
    REG(string_height, 1);
    REG(string_width_ext, 3);
    REG(string_height_ext, 3);
    REG(draw_text, 3);
    REG(draw_text_ext, 5);
    REG(draw_text_transformed, 6);
    REG(draw_text_ext_transformed, 8);
    // Each count is the highest argument read plus one; for example, 8 for draw_text_colour's
    // alpha at 7.
    REG2(draw_text_colour, draw_text_color, 8);
    REG2(draw_text_ext_colour, draw_text_ext_color, 10);
    REG2(draw_text_transformed_colour, draw_text_transformed_color, 11);
    REG2(draw_text_ext_transformed_colour, draw_text_ext_transformed_color, 13);
#undef REG2
#undef REG
}
