// The String methods: UTF-16 positions over UTF-8 text, index reads of String
// objects, fromCharCode's pairing, byte-wise split, case mapping by the
// character table and trim's white space; the number reading's white space
// from the same table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "JSMethodCall.h"
#include "Javascript/JS_String.h"

namespace {

SValue Num(double d) { return SValue::Real(d); }

// Each method runs on a String object made from the text, so the this conversion goes through that
// object.
SValue StringMethod(const char* name, const char* text, std::vector<SValue> args) {
    return CallMethod(g_JSStringPrototype, name, StringObject(text), std::move(args));
}

}  // namespace

TEST_F(JSWorld, StringIndexesCountUtf16Units) {
    // The two-byte character at byte 1 is one unit, so four bytes give length 3 and charCodeAt(1)
    // reads the whole character.
    CScriptObject* s = StringObject("a\xC3\xB1" "b");
    EXPECT_EQ(Get(s, "length").real, 3);
    EXPECT_EQ(StringMethod("charCodeAt", "a\xC3\xB1" "b", {Num(1)}).real, 241);

    // One character above U+FFFF: two units, each index reads one surrogate half.
    CScriptObject* emoji = StringObject("\xF0\x9F\x98\x80");
    EXPECT_EQ(Get(emoji, "length").real, 2);
    EXPECT_EQ(StringMethod("charCodeAt", "\xF0\x9F\x98\x80", {Num(0)}).real, 0xD83D);
    EXPECT_EQ(StringMethod("charCodeAt", "\xF0\x9F\x98\x80", {Num(1)}).real, 0xDE00);
    EXPECT_EQ(Text(Get(emoji, "1")), "\xED\xB8\x80") << "a lone surrogate is written as its own three bytes";

    // Two-byte characters from U+0400 (lead bytes 0xD0-0xDF) are one unit each.
    CScriptObject* cyrillic = StringObject("\xD0\xB6\xD0\xB8x");
    // Two two-byte characters and x give length 3 from five bytes.
    EXPECT_EQ(Get(cyrillic, "length").real, 3);
    EXPECT_EQ(StringMethod("charCodeAt", "\xD0\xB6\xD0\xB8x", {Num(1)}).real, 0x438);
    EXPECT_EQ(Text(StringMethod("charAt", "\xD0\xB6\xD0\xB8x", {Num(2)})), "x");
}

TEST_F(JSWorld, StringObjectIndexNames) {
    CScriptObject* s = StringObject("x");
    SValue v = SValue::Unset();
    // Names the string does not answer leave v Unset, so each read starts by resetting v.
    JS_String_GetOwnProperty(s, &v, "0");
    EXPECT_EQ(Text(v), "x");
    EXPECT_EQ(v.flags, 1u) << "enumerable, read-only";
    v = SValue::Unset();
    JS_String_GetOwnProperty(s, &v, "00");
    EXPECT_EQ(v.Kind(), VALUE_UNSET) << "not an index name";
    v = SValue::Unset();
    JS_String_GetOwnProperty(s, &v, "5");
    // 5 is an index name past the end, so it reads undefined rather than Unset.
    EXPECT_EQ(v.Kind(), VALUE_UNDEFINED);
    v = SValue::Unset();
    JS_String_GetOwnProperty(s, &v, "length");
    EXPECT_EQ(v.real, 1);
}

TEST_F(JSWorld, StringMethodsOnTheirEdges) {
    struct Case {
        const char* method;
        const char* self;
        std::vector<SValue> args;
        const char* expected;  // the result as text
    };
    // Positions are truncated, so 1.9 reads b; -1, infinity and 99 give the empty string or 0; a
    // missing position counts as 0; an empty search at 10 is found at the length, 3; b after a
    // four-byte character is at unit 3; lastIndexOf with NaN searches from the end and with -5
    // only at 0; slice counts negative positions from the end and gives nothing for reversed
    // bounds, while substring clamps them to 0 and swaps them.
    const Case cases[] = {
        {"charAt", "abc", {Num(-1)}, ""},
        {"charAt", "abc", {Num(INFINITY)}, ""},
        {"charAt", "abc", {Num(1.9)}, "b"},
        {"charCodeAt", "abc", {Num(99)}, "0"},
        {"charCodeAt", "abc", {}, "97"},
        {"concat", "a", {Str("b"), Num(1)}, "ab1"},
        {"indexOf", "abc", {Str("cd")}, "-1"},
        {"indexOf", "abc", {Str(""), Num(10)}, "3"},
        {"indexOf", "abcabc", {Str("c"), Num(3)}, "5"},
        {"indexOf", "a\xF0\x9F\x98\x80" "b", {Str("b")}, "3"},
        {"lastIndexOf", "abcabc", {Str("bc")}, "4"},
        {"lastIndexOf", "xaz", {Str("ab")}, "-1"},
        {"lastIndexOf", "abc", {Str("a"), Num(-5)}, "-1"},
        {"lastIndexOf", "abca", {Str("a"), Num(NAN)}, "0"},
        {"lastIndexOf", "bca", {Str("a"), Num(NAN)}, "-1"},
        {"lastIndexOf", "abc", {Str("")}, "3"},
        {"localeCompare", "a", {Str("b")}, "-1"},
        {"localeCompare", "b", {Str("a")}, "1"},
        {"localeCompare", "a", {Str("a")}, "0"},
        {"slice", "hello", {Num(1), Num(-1)}, "ell"},
        {"slice", "hello", {Num(-3)}, "llo"},
        {"slice", "hello", {Num(3), Num(1)}, ""},
        {"slice", "hello", {Num(1), SValue()}, "ello"},
        {"substring", "hello", {Num(4), Num(1)}, "ell"},
        {"substring", "hello", {Num(-2)}, "hello"},
        {"substring", "hello", {Num(NAN), Num(2)}, "he"},
        // A surrogate pair cut in half keeps its high half only at the end.
        {"substring", "\xF0\x9F\x98\x80" "a", {Num(0), Num(1)}, "\xED\xA0\xBD"},
        {"slice", "\xF0\x9F\x98\x80" "a", {Num(1)}, "\xED\xB8\x80" "a"},
        {"toUpperCase", "\xC3\x9F", {}, "\xC3\x9F"},
        {"toUpperCase", "\xC3\xA9", {}, "\xC3\x89"},
        {"toUpperCase", "\xD0\xB6i", {}, "\xD0\x96I"},
        {"toLowerCase", "\xC3\x80" "B", {}, "\xC3\xA0" "b"},
        {"toLowerCase", "\xF0\x90\x90\x80", {}, "\xF0\x90\x90\xA8"},
        {"trim", "\x0B" "a\x0B", {}, "\x0B" "a\x0B"},
        {"trim", " \xC2\xA0\xE2\x80\xA8" "a b\t\n\r\x0C\xE2\x80\xA9", {}, "a b"},
        {"trim", "\xE3\x80\x80" "a", {}, "\xE3\x80\x80" "a"},
        {"trim", " \t ", {}, ""},
        {"toString", "abc", {}, "abc"},
        {"valueOf", "abc", {}, "abc"},
    };
    // No case may throw. trim leaves the vertical tab and U+3000 in place, although the number
    // reading below skips U+3000.
    for (const Case& c : cases) {
        const SValue result = StringMethod(c.method, c.self, c.args);
        EXPECT_EQ(Text(result), c.expected) << c.method << " on [" << c.self << "]";
        EXPECT_EQ(Thrown(), "") << c.method;
    }
}

TEST_F(JSWorld, FromCharCodePairsSurrogatesAndEndsAtZero) {
    struct Case {
        std::vector<SValue> units;
        const char* expected;
    };
    // Each argument becomes a 16-bit unit: 65 + 65536 and -65471 both wrap to 65, and NaN becomes
    // 0, which ends the string, so that row gives AA. A high surrogate before a non-surrogate is
    // dropped, one alone at the end stays as three bytes, and the text 66 reads as the number 66,
    // B.
    const Case cases[] = {
        {{Num(0xD83D), Num(0xDE00)}, "\xF0\x9F\x98\x80"},
        {{Num(0xD83D), Num(65)}, "A"},
        {{Num(65), Num(0), Num(66)}, "A"},
        {{Num(0x7F)}, "\x7F"},
        {{Num(0x7FF)}, "\xDF\xBF"},
        {{Num(0xE000)}, "\xEE\x80\x80"},
        {{Num(0xD83D)}, "\xED\xA0\xBD"},
        {{Num(65 + 65536), Num(-65471), Num(NAN), Num(66)}, "AA"},
        {{Str("66")}, "B"},
    };
    for (const Case& c : cases) {
        // fromCharCode is read from the String constructor and called with the global object as
        // this.
        const SValue result = CallMethod(Constructor("String"), "fromCharCode", Global(), c.units);
        EXPECT_EQ(Text(result), c.expected);
    }
}

TEST_F(JSWorld, SplitByBytesWithItsLimit) {
    struct Case {
        const char* subject;
        std::vector<SValue> args;
        std::vector<std::string> expected;
    };
    // The limit goes through an unsigned 32-bit conversion: 4294967298 is 2^32 + 2, so it limits
    // to 2, and NaN becomes 0, giving nothing. An empty separator splits every byte, so one
    // character's two bytes come apart; with no separator or an undefined one the whole text is
    // one piece, even at limit 0; a trailing separator leaves an empty last piece.
    const Case cases[] = {
        {"a,b,,c", {Str(",")}, {"a", "b", "", "c"}},
        {"a,b,,c", {Str(","), Num(2)}, {"a", "b"}},
        {"a,b,,c", {Str(","), Num(4294967298.0)}, {"a", "b"}},
        {"a,b", {Str(","), Num(NAN)}, {}},
        {"", {Str(",")}, {""}},
        {"", {Str("")}, {}},
        {"ab", {Str("")}, {"a", "b"}},
        {"\xC3\xA9", {Str("")}, {"\xC3", "\xA9"}},
        {"a,b", {}, {"a,b"}},
        {"a,b", {SValue(), Num(0)}, {"a,b"}},
        {"a,b", {Str(","), Num(0)}, {}},
        {"ab--cd--", {Str("--")}, {"ab", "cd", ""}},
    };
    for (const Case& c : cases) {
        const SValue result = StringMethod("split", c.subject, c.args);
        EXPECT_EQ(Elements(result), c.expected) << "[" << c.subject << "]";
    }
}

TEST_F(JSWorld, StringCalledAndItsFailures) {
    // String called as a function gives text; with no argument, the empty string.
    EXPECT_EQ(Text(CallMethod(Global(), "String", Global(), {})), "");
    EXPECT_EQ(Text(CallMethod(Global(), "String", Global(), {Num(1.5)})), "1.5");

    // A this that does not convert to a string.
    SValue result;
    // No this at all cannot become a string, so charAt throws.
    JS_String_charAt(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    ClearThrown();
    CallMethod(g_JSStringPrototype, "toString", g_JSStringPrototype, {});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage") << "the prototype is of class [[String]]";
    ClearThrown();
    // toLocaleUpperCase can be called but throws a ReferenceError.
    CallMethod(g_JSStringPrototype, "toLocaleUpperCase", StringObject("a"), {});
    EXPECT_EQ(Thrown(), "ReferenceError: unimplemented function");
}

TEST_F(JSWorld, NumberReadingSkipsWhiteSpaceByTheCharacterTable) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"\xE3\x80\x80" "1", 1},          // U+3000, a space separator
        {"\xE2\x80\x8B" "2", 2},          // U+200B, a format character
        {"\xE0\xA4\x83" "3", 3},          // U+0903, a spacing mark
        {"4\xEE\x80\x80", 4},             // U+E000, private use
        {"\xC2\xA0" "5\xE2\x80\xA9", 5},  // no-break space, paragraph separator
        {"\xC3\xA9" "6", NAN},            // a letter
        {"\xE2\x80\x90" "7", NAN},        // U+2010, a dash
    };
    for (const Case& c : cases) {
        // Leading and trailing characters of the classes in each row's comment are skipped; a
        // letter or a dash makes the whole text NaN.
        const double d = JS_StringToNumber(c.text);
        // NaN never equals itself, so the NaN rows are checked with isnan.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(d)) << c.text;
        else
            EXPECT_EQ(d, c.expected) << c.text;
    }
}
