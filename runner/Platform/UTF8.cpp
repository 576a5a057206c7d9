/*
 * Decodes and encodes code points by hand, and builds length, comparison, substring search and
 * last-match search on UTF8_GetChar, so every helper steps on the same boundaries.
 * ConvertHashNewlines rewrites text in place with the same decoding.
 */
#include "Platform/UTF8.h"

#include <cstring>

namespace {
// The order matters. 0xF0-0xF7 is caught before the 0x20 test because those bytes also have bit
// 0x20 set. Any other byte with 0x20 set, 0xF8-0xFF included, reads as 3 bytes, and every
// remaining byte at or above 0x80 reads as 2.
inline int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xF8) == 0xF0) return 4;
    if (lead & 0x20) return 3;
    return 2;
}

// Reads the payload of a continuation byte without stepping over the NUL.
inline uint32_t Continuation(const unsigned char*& p) {
    // On the NUL the pointer is not incremented, so the cursor stays on the terminator and the
    // caller's loop on *p ends there.
    if (*p == 0) return 0;
    return *p++ & 0x3Fu;
}
}  // namespace

uint32_t UTF8_GetChar(const char** cursor) {
    auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    uint32_t lead = *p;
    if (lead == 0) return 0;
    ++p;
    uint32_t result;
    switch (SequenceLength(static_cast<unsigned char>(lead))) {
        case 1:
            result = lead;
            break;
        case 2:
            // Example: bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
            result = (lead & 0x1Fu) << 6;
            result |= Continuation(p);
            break;
        case 3:
            result = (lead & 0x0Fu) << 12;
            result |= Continuation(p) << 6;
            result |= Continuation(p);
            break;
        default:
            result = (lead & 0x07u) << 18;
            result |= Continuation(p) << 12;
            result |= Continuation(p) << 6;
            result |= Continuation(p);
            break;
    }
    // Once a NUL has stopped the sequence, later continuations read as 0 and do not move.
    *cursor = reinterpret_cast<const char*>(p);
    return result;
}

void UTF8_PutChar(char** cursor, uint32_t codePoint) {
    auto* p = reinterpret_cast<unsigned char*>(*cursor);
    // Values of 0x110000 and above fall to the four-byte branch and keep only their low 21 bits.
    // No terminator is written, and the caller needs room for up to 4 bytes.
    if (codePoint < 0x80) {
        *p++ = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (codePoint >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (codePoint >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | ((codePoint >> 18) & 0x07));
        *p++ = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(p);
}

int UTF8_Length(const char* text) {
    if (!text) return 0;
    int count = 0;
    while (*text) {
        UTF8_GetChar(&text);
        ++count;
    }
    return count;
}

int UTF8_CompareN(const char* a, const char* b, int n) {
    // Both texts advance together. When both read 0 they have ended equal, so the loop stops with
    // 0. A shorter text shows its 0 against the other's code point: "ab" against "abc" with n 3
    // gives 0 - 'c' = -99.
    for (int i = 0; i < n; ++i) {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
        if (ca == 0) break;
    }
    return 0;
}

const char* UTF8_FindString(const char* text, const char* pattern) {
    if (!text || !pattern || !*text) return nullptr;
    int patternLength = UTF8_Length(pattern);
    for (const char* p = text; *p;) {
        if (UTF8_CompareN(p, pattern, patternLength) == 0) return p;
        // Stepping by whole code points keeps every candidate start on a boundary, never inside a
        // multi-byte sequence.
        UTF8_GetChar(&p);
    }
    return nullptr;
}

const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2) {
    if (!text) return nullptr;
    // Forward scan with the lead-byte rule, so that the positions are the same
    // code-point boundaries every other helper steps on.
    const char* found = nullptr;
    const char* p = text;
    while (*p) {
        const char* position = p;
        uint32_t c = UTF8_GetChar(&p);
        if (c == c1 || c == c2) found = position;
    }
    // After the loop p sits on the NUL, so asking for 0 answers the terminator's position even
    // when another match was seen.
    if (c1 == 0 || c2 == 0) found = p;
    return found;
}

int ConvertHashNewlines(char* text, bool newerFormat) {
    if (!text) return 0;
    if (newerFormat) return UTF8_Length(text);
    // Each code point is copied byte for byte (or replaced by one byte), so the
    // result is never longer than the text and the rewrite can stay in place.
    const char* read = text;
    char* write = text;
    uint32_t previous = 0;
    int count = 0;
    while (*read) {
        const char* start = read;
        uint32_t c = UTF8_GetChar(&read);
        if (c == '#') {
            if (previous == '\\') {
                // The backslash was already written, so it is overwritten in place. previous
                // becomes '#', so a following '#' turns into a plain line feed rather than another
                // escape.
                write[-1] = '#';
                previous = '#';
                continue;
            }
            *write++ = '\n';
        } else {
            size_t length = static_cast<size_t>(read - start);
            // memmove is used because, once an escape has made write lag behind read, the two
            // ranges can overlap.
            memmove(write, start, length);
            write += length;
        }
        previous = c;
        ++count;
    }
    *write = '\0';
    return count;
}
