// The text built-ins: font and alignment, measuring, and the eight draw forms.
#pragma once

struct SValue;

void Text_RegisterFunctions();

// The value's text in a new MemoryManager block (the caller frees it with
// VN_Free), grown from the initial size and shrunk to fit; also stored in
// *out. Strings as they are, reals with two decimals or whole.
char* Graphics_ValueToString(const SValue& value, int initialSize, char** out);

// Direct-call twins of the setters.
void draw_set_font_native(int font);
void draw_set_halign_native(int align);
void draw_set_valign_native(int align);
