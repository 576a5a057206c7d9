/*
 * Checks the runtime's string built-ins by calling them by name: converting values to text,
 * formatting, code points, one-based character positions, byte access, search and replace, case
 * filters and malformed UTF-8. Most tests run a table of TextCase rows through CallCase, and check
 * single numeric or text results with Real and Text. Several tests end by asserting that no error
 * text was left behind. Error tests suppress VM errors and read the raised flag instead.
 */
#include <climits>
#include <cmath>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Function/Function_Math.h"
#include "Function/Function_String.h"
#include "StringCall.h"

namespace {

// Fixture for every test here: the base SetUp runs before the registration call, so every builtin
// these tests name exists before a test calls it.
class StringBuiltins : public BuiltinCalls {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        InitMathFunctions();  // registers the string group in its place
    }
};

// One table row: the builtin's name, its arguments, and the exact text the call must return.
struct TextCase {
    const char* name;
    std::vector<SValue> args;
    std::string expected;
};

// Returns the call's text, or a marker such as <kind N> when the result is not a string, so a
// wrong kind shows up as a readable mismatch; a string value with no buffer or no text reads as
// empty.
std::string CallCase(const TextCase& c) {
    SValue result = CallBuiltinNamed(c.name, c.args);
    if (result.Kind() != VALUE_STRING) return "<kind " + std::to_string(result.Kind()) + ">";
    return (result.pString && result.pString->text) ? result.pString->text : "";
}

}  // namespace

// Whole reals print as integers, others with two decimals (3.14159 gives 3.14, -0.5 gives -0.50),
// and 1e20 prints as the int64 maximum. string_format takes value, integer places and decimals:
// 3.14159 with 5 and 2 pads 3 to five places then adds .14; 1.5 with 3 and 0 rounds to 2 and pads
// to three; negative widths give the bare value; a string comes back as is.
TEST_F(StringBuiltins, ValueTextFollowsTheRuntimeRules) {
    const std::vector<TextCase> cases = {
        {"string", {R(3)}, "3"},
        {"string", {R(3.14159)}, "3.14"},
        {"string", {R(-0.5)}, "-0.50"},
        {"string", {R(1e20)}, "9223372036854775807"},
        {"string", {SValue::Bool(true)}, "1"},
        {"string", {SValue::Int32(-7)}, "-7"},
        {"string", {SValue::Int64(1234567890123LL)}, "1234567890123"},
        {"string", {SValue()}, "undefined"},
        {"string", {S("text")}, "text"},
        {"string_format", {R(3.14159), R(5), R(2)}, "    3.14"},
        {"string_format", {R(1.5), R(3), R(0)}, "  2"},
        {"string_format", {R(-2), R(-4), R(-1)}, "-2"},
        {"string_format", {S("x"), R(5), R(5)}, "x"},
    };
    // The streamed name and expected text identify which row failed, since every row shares this
    // one assertion.
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name << " -> " << c.expected;
    // Converting every row, undefined included, must leave no error text.
    EXPECT_EQ(LastErrorText(), "");
}

// An unset value, unlike the undefined one above, raises a VM error; with errors suppressed the
// test can observe the flag and the non-string result.
TEST_F(StringBuiltins, UnsetValueIsAnError) {
    g_VMErrorsSuppressed = true;
    SValue r = Call("string", {SValue::Unset()});
    EXPECT_TRUE(g_VMErrorRaised);
    EXPECT_NE(r.Kind(), VALUE_STRING);
}

TEST_F(StringBuiltins, FormatHasNoLengthLimitAndBoundsHugeWidths) {
    // 1e300 with two decimals is longer than any fixed scratch buffer.
    std::string big = Text("string_format", {R(1e300), R(0), R(2)});
    // The integer part of 1e300 has 301 digits, and the point and two decimals bring the length to
    // 304.
    EXPECT_EQ(big.size(), 304u);
    EXPECT_EQ(big.substr(0, 4), "1000");
    EXPECT_EQ(big.substr(big.size() - 3), ".00");
    // A width near the int limit neither overflows nor asks for gigabytes.
    std::string wide = Text("string_format", {R(1), R(INT_MAX), R(INT_MAX)});
    EXPECT_LT(wide.size(), 4096u);
    // The digits and point survive the width bound, so the value is still formatted rather than
    // dropped.
    EXPECT_NE(wide.find("1."), std::string::npos);
}

// chr encodes a code point as one to four UTF-8 bytes, 0 gives empty text and -1 gives byte 0x7F;
// ansi_char keeps only the low byte, so 0x141 becomes 0x41 and 233 stays one byte.
TEST_F(StringBuiltins, CharactersAndCodePoints) {
    const std::vector<TextCase> cases = {
        {"chr", {R(65)}, "A"},
        {"chr", {R(233)}, "\xC3\xA9"},
        {"chr", {R(0x20AC)}, "\xE2\x82\xAC"},
        {"chr", {R(0x1F600)}, "\xF0\x9F\x98\x80"},
        {"chr", {R(0)}, ""},
        {"chr", {R(-1)}, "\x7F"},
        {"ansi_char", {R(233)}, "\xE9"},
        {"ansi_char", {R(0x141)}, "A"},
        {"ansi_char", {R(0)}, ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name;
    // ord reads only the first character, so the leading two-byte sequence yields 233; empty text
    // yields 0.
    EXPECT_EQ(Real("ord", {S("\xC3\xA9t\xC3\xA9")}), 233);
    EXPECT_EQ(Real("ord", {S("")}), 0);
    EXPECT_EQ(Real("ord", {S("\xF0\x9F\x98\x80")}), 0x1F600);
    // string_length counts characters and string_byte_length counts bytes, so one two-byte
    // character makes them differ by one.
    EXPECT_EQ(Real("string_length", {S("h\xC3\xA9llo")}), 5);
    EXPECT_EQ(Real("string_byte_length", {S("h\xC3\xA9llo")}), 6);
    EXPECT_EQ(Real("string_length", {R(1.5)}), 4);  // a number reads as its text 1.50
}

// Positions start at 1 and are clamped: 0 and INT_MIN act as 1, counts past the end stop there.
// Copy of hello from 4 for 99 keeps positions 4 and 5, giving lo; a start of 9 or a negative count
// gives empty. string_insert takes the inserted text first; position 99 appends it and 0 prepends
// it.
TEST_F(StringBuiltins, PositionsCountCharactersFromOne) {
    const std::vector<TextCase> cases = {
        {"string_copy", {S("hello"), R(0), R(2)}, "he"},
        {"string_copy", {S("hello"), R(4), R(99)}, "lo"},
        {"string_copy", {S("hello"), R(9), R(2)}, ""},
        {"string_copy", {S("hello"), R(2), R(-1)}, ""},
        {"string_copy", {S("h\xC3\xA9llo"), R(2), R(2)}, "\xC3\xA9l"},
        {"string_copy", {S("hello"), R(INT_MIN), R(INT_MAX)}, "hello"},
        {"string_char_at", {S("hello"), R(0)}, "h"},
        {"string_char_at", {S("hello"), R(6)}, ""},
        {"string_char_at", {S("h\xC3\xA9llo"), R(2)}, "\xC3\xA9"},
        {"string_char_at", {S("hello"), R(INT_MIN)}, "h"},
        {"string_delete", {S("hello"), R(2), R(99)}, "h"},
        {"string_delete", {S("hello"), R(0), R(1)}, "hello"},
        {"string_delete", {S("hello"), R(6), R(1)}, "hello"},
        {"string_delete", {S("h\xC3\xA9llo"), R(2), R(1)}, "hllo"},
        {"string_delete", {S("hello"), R(2), R(INT_MAX)}, "h"},
        {"string_insert", {S("XY"), S("abc"), R(1)}, "XYabc"},
        {"string_insert", {S("XY"), S("abc"), R(99)}, "abcXY"},
        {"string_insert", {S("XY"), S("abc"), R(0)}, "XYabc"},
        {"string_insert", {S("XY"), S("\xC3\xA9t\xC3\xA9"), R(3)}, "\xC3\xA9tXY\xC3\xA9"},
        {"string_insert", {S("XY"), S("abc"), R(INT_MIN)}, "XYabc"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name;
    EXPECT_EQ(Real("string_pos", {S("l"), S("hello")}), 3);
    // llo starts at byte 4 but character 3, and the character position is returned.
    EXPECT_EQ(Real("string_pos", {S("llo"), S("h\xC3\xA9llo")}), 3);
    // An empty needle, an empty haystack, or a needle longer than the text all give 0, the
    // not-found value.
    EXPECT_EQ(Real("string_pos", {S(""), S("hello")}), 0);
    EXPECT_EQ(Real("string_pos", {S("x"), S("")}), 0);
    EXPECT_EQ(Real("string_pos", {S("hello!"), S("hello")}), 0);
    // string_ord_at gives -1 past the end, unlike ord of empty text, which gives 0.
    EXPECT_EQ(Real("string_ord_at", {S("hello"), R(6)}), -1);
    EXPECT_EQ(Real("string_ord_at", {S("h\xC3\xA9llo"), R(2)}), 233);
}

// Byte positions also start at 1 and are clamped into the text: 99 reads the last byte and INT_MIN
// the first; empty text reads 0.
TEST_F(StringBuiltins, BytePositions) {
    EXPECT_EQ(Real("string_byte_at", {S("abc"), R(99)}), 99);  // clamped to the last byte, 'c'
    EXPECT_EQ(Real("string_byte_at", {S("abc"), R(INT_MIN)}), 97);
    EXPECT_EQ(Real("string_byte_at", {S(""), R(1)}), 0);
    // Byte access ignores character boundaries and returns the second byte of a two-byte sequence.
    EXPECT_EQ(Real("string_byte_at", {S("\xC3\xA9"), R(2)}), 0xA9);
    // Only the low byte of the written value is kept (0x158 stores 0x58), and writing 0 cuts the
    // text at that position.
    EXPECT_EQ(Text("string_set_byte_at", {S("abc"), R(2), R(0x158)}), "aXc");
    EXPECT_EQ(Text("string_set_byte_at", {S("abc"), R(2), R(0)}), "a");
    EXPECT_EQ(LastErrorText(), "");
}

// Unlike reads, a write position outside 1..length is not clamped: 4, 0 and INT_MIN each report
// the index error and return the text unchanged.
TEST_F(StringBuiltins, SetByteBeyondTheEndReportsAndReturnsTheText) {
    for (double position : {4.0, 0.0, double(INT_MIN)}) {
        // Reset before each call so the error text found belongs to this position.
        Code_Error_Reset();
        EXPECT_EQ(Text("string_set_byte_at", {S("abc"), R(position), R(65)}), "abc");
        EXPECT_NE(LastErrorText().find("string_set_byte_at : index beyond end of string"), std::string::npos);
    }
    EXPECT_EQ(Run_PendingRoom, ROOM_NONE);  // not fatal
}

// string_replace_all does not rescan inserted text, so replacing a with aa in aaa gives six
// letters; an empty search text changes nothing. string_replace changes only the first match.
TEST_F(StringBuiltins, RepeatReplaceAndCount) {
    const std::vector<TextCase> cases = {
        {"string_repeat", {S("ab"), R(3)}, "ababab"},
        {"string_repeat", {S("ab"), R(0)}, ""},
        {"string_repeat", {S("ab"), R(-2)}, ""},
        {"string_repeat", {S(""), R(INT_MAX)}, ""},
        {"string_replace_all", {S("aaa"), S("a"), S("aa")}, "aaaaaa"},
        {"string_replace_all", {S("h\xC3\xA9 h\xC3\xA9"), S("\xC3\xA9"), S("e")}, "he he"},
        {"string_replace_all", {S("abc"), S(""), S("x")}, "abc"},
        {"string_replace_all", {S(""), S("a"), S("x")}, ""},
        {"string_replace", {S("abab"), S("b"), S("")}, "aab"},
        {"string_replace", {S("abab"), S("z"), S("y")}, "abab"},
        {"string_replace", {S("abab"), S("ab"), S("X")}, "Xab"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name;
    // Matches may overlap: aa occurs in aaaa at positions 1, 2 and 3. An empty needle counts one
    // per character of the haystack, 3 for abc.
    EXPECT_EQ(Real("string_count", {S("aa"), S("aaaa")}), 3);
    EXPECT_EQ(Real("string_count", {S("a"), S("")}), 0);
    EXPECT_EQ(Real("string_count", {S(""), S("abc")}), 3);
    EXPECT_EQ(Real("string_count", {S("\xC3\xA9"), S("\xC3\xA9\xC3\xA9x\xC3\xA9")}), 3);
    // Continuation bytes never match on their own: the search steps by character.
    EXPECT_EQ(Real("string_count", {S("\xA9"), S("\xC3\xA9\xC3\xA9")}), 0);
    EXPECT_EQ(LastErrorText(), "");
}

// abcd repeated INT_MAX times is too long for a string, so the call returns empty with an error
// naming string_repeat. Empty text repeated INT_MAX times stays length zero and is accepted.
TEST_F(StringBuiltins, RepeatTooLongForAStringIsRefused) {
    EXPECT_EQ(Text("string_repeat", {S("abcd"), R(INT_MAX)}), "");
    EXPECT_NE(LastErrorText().find("string_repeat"), std::string::npos);
    EXPECT_EQ(Run_PendingRoom, ROOM_NONE);
}

// The filters keep only ASCII letters and digits here: the two-byte character is dropped along
// with punctuation and spaces.
TEST_F(StringBuiltins, CaseAndFilters) {
    const std::vector<TextCase> cases = {
        {"string_upper", {S("Hello, World 1")}, "HELLO, WORLD 1"},
        {"string_lower", {S("Hello, World 1")}, "hello, world 1"},
        {"string_letters", {S("a1-B\xC3\xA9")}, "aB"},
        {"string_digits", {S("a1-2")}, "12"},
        {"string_lettersdigits", {S("a1-B\xC3\xA9 2")}, "a1B2"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name;
    // Non-ASCII characters survive a case conversion, mapped or not.
    EXPECT_EQ(Real("string_length", {Call("string_upper", {S("\xC3\xA9t\xC3\xA9")})}), 3);
}

// Each # becomes CR LF, a backslash-escaped # stays as written with its backslash, and a number
// converts to its text first.
TEST_F(StringBuiltins, HashToNewline) {
    const std::vector<TextCase> cases = {
        {"string_hash_to_newline", {S("a#b")}, "a\r\nb"},
        {"string_hash_to_newline", {S("a\\#b")}, "a\\#b"},
        {"string_hash_to_newline", {S("##")}, "\r\n\r\n"},
        {"string_hash_to_newline", {R(12)}, "12"},
        {"string_hash_to_newline", {S("")}, ""},
        {"string_hash_to_newline", {S("\xC3\xA9#")}, "\xC3\xA9\r\n"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name;
}

TEST_F(StringBuiltins, MalformedUtf8NeverReadsPastTheEnd) {
    // Lead bytes that promise more bytes than the text holds: the sequence stops
    // at the terminator, its missing bits read as zero (so a lone 0xF0 is the
    // character 0, which ends a text it is written into). Copies and a replace
    // without a match keep the bytes; rewriting texts re-encode the character.
    struct Case {
        const char* text;
        // Character count; each truncated sequence counts as one character.
        double length;
        // Expected results of string_upper, string_copy from 1 for 10, string_delete of the first
        // character, and string_char_at 2.
        std::string upper, copy, deleteFirst, secondChar;
        // countA is string_count of a; posOf82 is string_pos of the lone byte 0x82, 0 because a
        // continuation byte never matches alone.
        double countA, posOf82;
        // replaced is string_replace_all of the lone byte 0xC3 with x; hashed is
        // string_hash_to_newline.
        std::string replaced, hashed;
    } cases[] = {
        {"\xF0", 1, "", "", "", "", 0, 0, "\xF0", ""},
        {"a\xE2\x82", 2, "A\xE2\x82\x80", "a\xE2\x82", "\xE2\x82\x80", "\xE2\x82\x80", 1, 0, "a\xE2\x82", "a\xE2\x82\x80"},
        {"\xC3", 1, "\xC3\x80", "\xC3", "", "", 0, 0, "x", "\xC3\x80"},
        {"\xF0\x9F\x98", 1, "\xF0\x9F\x98\x80", "\xF0\x9F\x98", "", "", 0, 0, "\xF0\x9F\x98", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        // The trace prints the input bytes, since every row shares one set of assertions.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(Real("string_length", {S(c.text)}), c.length);
        EXPECT_EQ(CallCase({"string_upper", {S(c.text)}, ""}), c.upper);
        EXPECT_EQ(CallCase({"string_copy", {S(c.text), R(1), R(10)}, ""}), c.copy);
        EXPECT_EQ(CallCase({"string_delete", {S(c.text), R(1), R(1)}, ""}), c.deleteFirst);
        EXPECT_EQ(CallCase({"string_char_at", {S(c.text), R(2)}, ""}), c.secondChar);
        EXPECT_EQ(Real("string_count", {S("a"), S(c.text)}), c.countA);
        // Only the input that is a lone 0xC3 matches and becomes x; no other input contains that
        // byte.
        EXPECT_EQ(CallCase({"string_replace_all", {S(c.text), S("\xC3"), S("x")}, ""}), c.replaced);
        EXPECT_EQ(CallCase({"string_hash_to_newline", {S(c.text)}, ""}), c.hashed);
        EXPECT_EQ(Real("string_pos", {S("\x82"), S(c.text)}), c.posOf82);
    }
}

// Undefined, an array and a pointer each raise a VM error when read as string_length's argument;
// the flag is cleared before each value so each kind is checked on its own.
TEST_F(StringBuiltins, WrongKindIsTheGetterError) {
    SValue array;
    const SValue one = R(1);
    // Storing at index 0 turns the default value into a one-element array, freed at the end.
    Code_SetIndexed(&array, &one, 0);
    const SValue pointer = SValue::Pointer(nullptr);
    for (const SValue& wrong : {SValue(), array, pointer}) {
        SCOPED_TRACE(wrong.Kind());
        g_VMErrorsSuppressed = true;
        g_VMErrorRaised = false;
        Call("string_length", {wrong});
        EXPECT_TRUE(g_VMErrorRaised);
    }
    array.Free();
}

// String_FromValue gives the same text as the string builtin in an allocated buffer, released with
// Code_Free.
TEST_F(StringBuiltins, StringFromValueGivesATrackedCopy) {
    char* text = String_FromValue(SValue::Real(2.5));
    EXPECT_STREQ(text, "2.50");
    Code_Free(text);
}

// An array prints with nested braces and commas as shown. Infinities clamp to the int64 limits
// like 1e20, 0.005 rounds up to 0.01, and false prints as 0; NaN only has to contain nan.
TEST_F(StringBuiltins, ValueTextOfArraysAndLimits) {
    SValue array;
    const SValue one = R(1), a = S("a");
    Code_SetIndexed(&array, &one, 0);
    Code_SetIndexed(&array, &a, 1);
    const std::vector<TextCase> cases = {
        {"string", {array}, "{ { 1,a },  }"},
        {"string", {R(INFINITY)}, "9223372036854775807"},
        {"string", {R(-INFINITY)}, "-9223372036854775808"},
        {"string", {R(-3)}, "-3"},
        {"string", {R(0.005)}, "0.01"},
        {"string", {SValue::Bool(false)}, "0"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name << " -> " << c.expected;
    EXPECT_EQ(Text("string", {R(NAN)}).find("nan") != std::string::npos, true);
    // A bool converts to text before counting, so true has length 1.
    EXPECT_EQ(Real("string_length", {SValue::Bool(true)}), 1);
    array.Free();
}

// Copy from -5 starts at 1; delete from 5 for 9 removes only the last character; inserting the
// two-byte character into ab at 2 puts it between a and b; zero or negative delete counts change
// nothing.
TEST_F(StringBuiltins, EmptyTextsAndCountsBelowOne) {
    const std::vector<TextCase> cases = {
        {"string_copy", {S(""), R(1), R(5)}, ""},
        {"string_copy", {S("hello"), R(1), R(0)}, ""},
        {"string_copy", {S("h\xC3\xA9llo"), R(-5), R(3)}, "h\xC3\xA9l"},
        {"string_delete", {S("hello"), R(2), R(0)}, "hello"},
        {"string_delete", {S("hello"), R(2), R(-3)}, "hello"},
        {"string_delete", {S(""), R(1), R(1)}, ""},
        {"string_delete", {S("h\xC3\xA9llo"), R(5), R(9)}, "h\xC3\xA9ll"},
        {"string_insert", {S(""), S("abc"), R(2)}, "abc"},
        {"string_insert", {S("XY"), S(""), R(5)}, "XY"},
        {"string_insert", {S("\xC3\xA9"), S("ab"), R(2)}, "a\xC3\xA9" "b"},
        {"string_char_at", {S(""), R(1)}, ""},
        {"string_char_at", {S("h\xC3\xA9llo"), R(5)}, "o"},
        {"string_repeat", {S("\xC3\xA9"), R(2)}, "\xC3\xA9\xC3\xA9"},
        {"string_replace", {S(""), S("a"), S("b")}, ""},
        {"string_replace", {S("abc"), S(""), S("x")}, "abc"},
        {"string_replace_all", {S("abab"), S("ab"), S("")}, ""},
        {"string_letters", {S("")}, ""},
        {"string_upper", {S("")}, ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(CallCase(c), c.expected) << c.name << " -> " << c.expected;
    // Position 0 clamps to the first character; empty text gives -1.
    EXPECT_EQ(Real("string_ord_at", {S("hello"), R(0)}), 'h');
    EXPECT_EQ(Real("string_ord_at", {S(""), R(1)}), -1);
    // Both needles are found by character: the first two-byte match is character 2, and lo plus
    // that character starts at character 4.
    EXPECT_EQ(Real("string_pos", {S("\xC3\xA9"), S("h\xC3\xA9llo\xC3\xA9")}), 2);
    EXPECT_EQ(Real("string_pos", {S("lo\xC3\xA9"), S("h\xC3\xA9llo\xC3\xA9")}), 4);
    EXPECT_EQ(Real("string_count", {S("ab"), S("ababab")}), 3);
    EXPECT_EQ(Real("string_count", {S(""), S("")}), 0);
    EXPECT_EQ(Real("string_byte_length", {S("")}), 0);
    EXPECT_EQ(Real("string_length", {S("")}), 0);
    EXPECT_EQ(Real("string_byte_at", {S("abc"), R(0)}), 'a');
    // Position 3 is the last byte, so the write is in range and replaces c.
    EXPECT_EQ(Text("string_set_byte_at", {S("abc"), R(3), R(0x41)}), "abA");
    EXPECT_EQ(LastErrorText(), "");
}
