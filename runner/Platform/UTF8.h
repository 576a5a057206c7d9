// Stepping through NUL-terminated UTF-8 text by code point. Lenient: the lead
// byte alone decides a sequence's length (< 0x80: 1; 0xF0-0xF7: 4; bit 0x20
// set: 3; else 2) and continuation bytes are not checked. A sequence is never
// read past the terminating NUL: a truncated one ends on the NUL, with the bits
// of its missing bytes read as zero.
#pragma once
#include <cstdint>

// Decodes the code point at the cursor and advances past it (never past the NUL).
uint32_t UTF8_GetChar(const char** cursor);
inline uint32_t UTF8_GetChar(char** cursor) { return UTF8_GetChar(const_cast<const char**>(cursor)); }

// Writes the code point (1 to 4 bytes) and advances the cursor.
void UTF8_PutChar(char** cursor, uint32_t codePoint);

// Number of code points before the NUL.
int UTF8_Length(const char* text);

// Compares up to n code points: 0 when they are all equal (or n is 0), otherwise
// (code point of a - code point of b) at the first difference, the end of a text
// counting as code point 0.
int UTF8_CompareN(const char* a, const char* b, int n);

// First code-point position of text where pattern starts, or null. An empty text
// gives null; an empty pattern matches at the start of a non-empty text.
const char* UTF8_FindString(const char* text, const char* pattern);

// Position of the last code point equal to c1 or c2, or null. The terminator
// is examined too, so searching for 0 finds the end.
const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2);

// Converts the old text convention in place: "#" becomes a line feed and "\#" a
// single "#". Texts of newer-format archives (newerFormat) are left alone.
// Returns the number of code points of the result; null gives 0.
int ConvertHashNewlines(char* text, bool newerFormat);
