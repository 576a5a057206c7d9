/*
 * Tests the UTF-8 helpers: decoding and encoding single code points, counting code points, bounded
 * comparison by code point, the substring and last-of searches, and the rewrite of '#' into
 * newlines. Truncated input runs on exact heap copies so that a read past the NUL is caught. The
 * decoder must stop at the NUL and leave the cursor there.
 */
#include "Platform/UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
// A heap copy of exactly the text's bytes and its NUL, so that reading past
// the NUL is caught by the sanitizer build.
std::unique_ptr<char[]> ExactCopy(const char* text) {
    // The length includes the NUL.
    size_t n = strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    memcpy(copy.get(), text, n);
    return copy;
}
}  // namespace

TEST(UTF8, DecodesByLeadByteAndEncodesBack) {
    struct Case {
        uint32_t codePoint;
        const char* bytes;
    };
    // The cases sit on each boundary between the 1-, 2-, 3- and 4-byte forms (0x7F/0x80,
    // 0x7FF/0x800, 0xFFFF/0x10000) and include the top code point 0x10FFFF.
    const Case cases[] = {
        {0x41, "A"},          {0x7F, "\x7F"},         {0x80, "\xC2\x80"},         {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},  {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"},   {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},               {0x1F600, "\xF0\x9F\x98\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        const char* cursor = c.bytes;
        EXPECT_EQ(UTF8_GetChar(&cursor), c.codePoint);
        // The cursor advances by exactly the length of the sequence.
        EXPECT_EQ(cursor, c.bytes + strlen(c.bytes));

        // The zeroed buffer has room for the longest form and supplies the terminator STREQ needs.
        char out[8] = {};
        char* put = out;
        UTF8_PutChar(&put, c.codePoint);
        EXPECT_EQ(put - out, static_cast<ptrdiff_t>(strlen(c.bytes)));
        EXPECT_STREQ(out, c.bytes);
    }
}

TEST(UTF8, LengthCountsCodePoints) {
    EXPECT_EQ(UTF8_Length(""), 0);
    EXPECT_EQ(UTF8_Length("abc"), 3);
    EXPECT_EQ(UTF8_Length("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 3);  // 2-, 3- and 4-byte sequences
    EXPECT_EQ(UTF8_Length("a\xC3\xA9z"), 3);
}

// A lead byte announcing more bytes than remain must not carry the cursor past
// the terminating NUL: decoding stops there and the cursor stays on it.
TEST(UTF8, TruncatedSequencesStopAtTheNul) {
    struct Case {
        const char* text;
        int length;
        uint32_t lastCodePoint;
    };
    // The last value is what the decoder builds from the bytes it has, with absent continuations
    // counting as zero. For 0xC3 alone that is (0xC3 & 0x1F) << 6 = 0x0C0. For E2 82 it is (2 <<
    // 12) | (2 << 6) = 0x2080. For a lone 0xF0 it is 0.
    const Case cases[] = {
        {"\xC3", 1, 0x0C0},             {"ab\xE2\x82", 3, 0x2080},  {"\xE2", 1, 0x2000},
        {"\xF0\x9F\x98", 1, 0x1F600}, {"x\xF0", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto text = ExactCopy(c.text);
        const char* end = text.get() + strlen(c.text);
        EXPECT_EQ(UTF8_Length(text.get()), c.length);

        // Each GetChar call must either consume input or stop on the NUL, or the loop below would
        // never end.
        const char* cursor = text.get();
        uint32_t last = 0;
        while (*cursor) last = UTF8_GetChar(&cursor);
        EXPECT_EQ(cursor, end);
        EXPECT_EQ(last, c.lastCodePoint);
        EXPECT_EQ(UTF8_GetChar(&cursor), 0u);  // at the NUL: nothing more
        EXPECT_EQ(cursor, end);

        // Searching for code point 0 finds the terminator itself.
        EXPECT_EQ(UTF8_FindLastOf(text.get(), 0, 0), end);
        EXPECT_EQ(UTF8_FindString(text.get(), "zz"), nullptr);
        // Comparing a truncated text with itself for up to 10 code points stops at the NUL and
        // reports equal.
        EXPECT_EQ(UTF8_CompareN(text.get(), text.get(), 10), 0);
    }
}

TEST(UTF8, CompareN) {
    struct Case {
        const char* a;
        const char* b;
        int n;
        int expected;
    };
    // n counts code points, and the result is the difference of decoded code points. If one string
    // ends first, its side counts as 0, giving -'c' or 'c'. With n = 1 the whole two-byte é is
    // compared, giving 0xE9 - 'e'.
    const Case cases[] = {
        {"abc", "abd", 2, 0},   {"abc", "abd", 3, 'c' - 'd'}, {"abc", "abc", 10, 0},
        {"ab", "abc", 3, -'c'}, {"abc", "ab", 5, 'c'},        {"x", "y", 0, 0},
        {"\xC3\xA9", "e", 1, 0xE9 - 'e'},                     {"a\xE2\x82\xAC", "a\xE2\x82\xAC", 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UTF8_CompareN(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b;
}

TEST(UTF8, FindString) {
    struct Case {
        const char* text;
        const char* pattern;
        int offset;  // -1: not found
    };
    // An empty pattern matches at offset 0 of a non-empty text, but an empty text gives null.
    // Offsets are in bytes, so the euro sign after the two-byte é starts at byte 3.
    const Case cases[] = {
        {"", "", -1},        {"", "a", -1},          {"abc", "", 0},
        {"hello world", "o w", 4},                   {"abc", "abcd", -1}, {"abab", "ba", 1},
        {"a\xC3\xA9\xE2\x82\xAC" "b", "\xE2\x82\xAC" "b", 3},              {"abc", "c", 2},
    };
    for (const Case& c : cases) {
        const char* found = UTF8_FindString(c.text, c.pattern);
        if (c.offset < 0) EXPECT_EQ(found, nullptr) << c.text << " / " << c.pattern;
        else EXPECT_EQ(found, c.text + c.offset) << c.text << " / " << c.pattern;
    }
}

TEST(UTF8, FindLastOf) {
    const char* path = "a/b/c";
    // Either code point counts as a match, and the last match in the string wins.
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '\\'), path + 3);
    const char* mixed = "a\\b/c\\d";
    EXPECT_EQ(UTF8_FindLastOf(mixed, '/', '\\'), mixed + 5);
    EXPECT_EQ(UTF8_FindLastOf(path, 'x', 'y'), nullptr);
    EXPECT_EQ(UTF8_FindLastOf(path, 0, 'x'), path + 5);  // the terminator itself
    const char* accented = "\xC3\xA9x\xC3\xA9";
    // 0xE9 matches the decoded é, and the result points at its lead byte, offset 3.
    EXPECT_EQ(UTF8_FindLastOf(accented, 0xE9, 0xE9), accented + 3);
}

TEST(UTF8, ConvertHashNewlines) {
    struct Case {
        const char* text;
        bool newerFormat;
        const char* result;
        int count;
    };
    // Without newerFormat, each '#' becomes a newline and each backslash-'#' pair becomes a plain
    // '#'. The count is the number of code points in the result, so the é/euro case gives 3. With
    // newerFormat the text is left alone.
    const Case cases[] = {
        {"a#b\\#c", false, "a\nb#c", 5},
        {"#", false, "\n", 1},
        {"\\#\\#", false, "##", 2},
        {"\\##", false, "#\n", 2},
        {"\xC3\xA9#\xE2\x82\xAC", false, "\xC3\xA9\n\xE2\x82\xAC", 3},
        {"plain", false, "plain", 5},
        {"a#b\\#c", true, "a#b\\#c", 6},
        // A truncated sequence is copied as it stands: the rewrite never grows the text.
        {"ab#\xE2", false, "ab\n\xE2", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto text = ExactCopy(c.text);
        EXPECT_EQ(ConvertHashNewlines(text.get(), c.newerFormat), c.count);
        EXPECT_STREQ(text.get(), c.result);
    }
    // A null text gives 0.
    EXPECT_EQ(ConvertHashNewlines(nullptr, false), 0);
}
