// The built-in function table, name lookup, the temporary text arena and the
// typed argument getters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "ErrorCapture.h"
#include "Script/Script_Main.h"

namespace {

// Two routines that are told apart only by their address, so the tests can check which table entry
// holds which routine.
void Nothing(SValue&, CInstance*, CInstance*, int, SValue*) {}
void Other(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(2.0); }

class FunctionTable : public testing::Test {
protected:
    void SetUp() override { ResetErrorRoad(); }
    // Frees the function table, the scripts and the script table, because all three are global and
    // would otherwise carry over to later tests.
    void TearDown() override {
        Function_Free();
        Script_FreeAll();
        Code_SetScriptTable(nullptr, 0);
    }
};

TEST_F(FunctionTable, GrowsBy500AndTheFirstOfTwoNamesWins) {
    // The third argument cycles -1, 0, 1; 1200 entries grow the table in steps of 500 to a
    // capacity of 1500. Entry 7 gets 7 % 3 - 1 = 0 arguments, and its reserved field reads -1.
    for (int i = 0; i < 1200; ++i) Code_RegisterBuiltin(("f" + std::to_string(i)).c_str(), Nothing, i % 3 - 1);
    EXPECT_EQ(g_FunctionCount, 1200);
    EXPECT_EQ(g_FunctionCapacity, 1500);
    EXPECT_EQ(g_pFunctions[7].reserved, -1);
    EXPECT_EQ(g_pFunctions[7].argumentCount, 0);

    // The duplicate "f3" is appended as entry 1200, but the lookup returns the first match, index
    // 3.
    Code_RegisterBuiltin("f3", Other, 2);
    int index = 0;
    ASSERT_TRUE(Function_Find("f3", &index));
    EXPECT_EQ(index, 3);

    // Function_Replace swaps the routine of the entry found by name, index 3; the neighbouring
    // entry 4 keeps Nothing.
    Function_Replace("f3", Other);
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int argc = 0;
    Function_GetInfo(3, &name, &routine, &argc);
    EXPECT_STREQ(name, "f3");
    EXPECT_EQ(routine, &Other);
    Function_GetInfo(1200, &name, &routine, &argc);  // the second "f3": unchanged
    EXPECT_EQ(routine, &Other);
    Function_GetInfo(4, &name, &routine, &argc);
    EXPECT_EQ(routine, &Nothing);

    // Out of range leaves the outputs alone.
    name = "kept";
    // Index -1 and index 1201, one past the last of the 1201 entries, both leave every output
    // untouched.
    Function_GetInfo(-1, &name, &routine, &argc);
    Function_GetInfo(1201, &name, &routine, &argc);
    EXPECT_STREQ(name, "kept");

    // Freeing resets both the count and the capacity to zero, after which no name can be found.
    Function_Free();
    EXPECT_EQ(g_FunctionCount, 0);
    EXPECT_EQ(g_FunctionCapacity, 0);
    EXPECT_FALSE(Function_Find("f3", &index));
}

TEST_F(FunctionTable, LongNamesAreCutAt63Characters) {
    const std::string longName(100, 'n');
    Code_RegisterBuiltin(longName.c_str(), Nothing, 0);
    // The stored entry name holds 63 characters, and a lookup with exactly those 63 characters
    // finds the entry.
    EXPECT_EQ(std::string(g_pFunctions[0].name), std::string(63, 'n'));
    int index = -5;
    EXPECT_TRUE(Function_Find(std::string(63, 'n').c_str(), &index));
    EXPECT_EQ(index, 0);
}

// A name longer than an entry holds is still found, called and reported by its
// whole name; a shorter name that shares its first 63 characters stays apart.
TEST_F(FunctionTable, NamesOfAnyLengthAreFoundWhole) {
    // A 63-character name, one of 64, one of 100, and a 64-character name that shares the
    // 100-character name's first 63 characters but ends in 'd'. Each is registered with its own
    // length as the argument count, so GetInfo can confirm the entry.
    const std::string names[] = {std::string(63, 'a'), std::string(64, 'b'), std::string(100, 'c'),
                                 std::string(64, 'c').replace(63, 1, "d")};
    for (const std::string& name : names) Code_RegisterBuiltin(name.c_str(), Nothing, int(name.size()));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i].size());
        int index = -5;
        ASSERT_TRUE(Function_Find(names[i].c_str(), &index));
        EXPECT_EQ(index, i);
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int count = -2;
        Function_GetInfo(index, &name, &routine, &count);
        EXPECT_EQ(std::string(name), names[i]);
        EXPECT_EQ(count, int(names[i].size()));
    }
    int index = -5;
    // Adding one extra character to a registered long name makes the lookup fail, so the match is
    // on the whole name, not on a prefix.
    EXPECT_FALSE(Function_Find((std::string(64, 'b') + "x").c_str(), &index));
    Function_Free();
    EXPECT_FALSE(Function_Find(std::string(64, 'b').c_str(), &index));
}

TEST_F(FunctionTable, FindPrefersScriptsThenScriptExecuteThenBuiltins) {
    Code_RegisterBuiltin("script_execute", Nothing, -1);
    Code_RegisterBuiltin("shared", Nothing, 1);
    Code_RegisterBuiltin("plain", Nothing, 1);
    ASSERT_TRUE(Script_Resize(3));
    // A script named "shared" at index 2 takes precedence over the builtin of the same name and is
    // reported as FUNCTION_SCRIPT_BASE + 2.
    Script_Set(2, "shared", 2);

    int index = 0;
    EXPECT_TRUE(Function_Find("shared", &index));
    EXPECT_EQ(index, FUNCTION_SCRIPT_BASE + 2);
    EXPECT_TRUE(Function_Find("plain", &index));
    EXPECT_EQ(index, 2);

    // Without compiled code script_execute is the interpreter's own.
    EXPECT_TRUE(Function_Find("script_execute", &index));
    EXPECT_EQ(index, FUNCTION_SCRIPT_EXECUTE);
    static const SScriptTableEntry table[] = {{"vnx_Script_a", nullptr}};
    // Once a script table is set, "script_execute" resolves to its builtin entry, index 0, instead
    // of the interpreter's own.
    Code_SetScriptTable(table, 1);
    EXPECT_TRUE(Function_Find("script_execute", &index));
    EXPECT_EQ(index, 0);

    // A null name, an empty name, a name that differs only in case, and an unknown name all fail
    // and set index to -1, so the lookup is case-sensitive.
    for (const char* missing : {static_cast<const char*>(nullptr), "", "Plain", "nothing"}) {
        index = 9;
        EXPECT_FALSE(Function_Find(missing, &index));
        EXPECT_EQ(index, -1);
    }
}

// ---- temporary text arena -----------------------------------------------------------

TEST(TempString, TextsStayValidWhenTheArenaGrows) {
    std::vector<std::pair<char*, std::string>> texts;
    for (int i = 0; i < 200; ++i) {
        // Lengths grow by 7 characters per text, so the arena has to grow several times; every
        // earlier pointer must still read its own text afterwards.
        const std::string text = "text" + std::to_string(i) + std::string(static_cast<size_t>(i * 7), '.');
        char* p = TempString_Alloc(text.size() + 1);
        ASSERT_NE(p, nullptr);
        memcpy(p, text.c_str(), text.size() + 1);
        texts.emplace_back(p, text);
    }
    for (const auto& [p, text] : texts) EXPECT_EQ(std::string(p), text);

    // After a reset the arena can hand out memory again; the final reset leaves it empty for later
    // tests.
    TempString_Reset();
    char* again = TempString_Alloc(10);
    ASSERT_NE(again, nullptr);
    TempString_Reset();
}

// ---- argument getters -----------------------------------------------------------------

class Getters : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        Code_RegisterBuiltin("draw_thing", Nothing, -1);
        // Makes "draw_thing" the current builtin, so every getter error names it; the error text
        // numbers arguments from one.
        g_pCurrentBuiltin = &g_pFunctions[0];
    }
    void TearDown() override {
        g_pCurrentBuiltin = nullptr;
        Function_Free();
        TempString_Reset();
    }
    // The error raised since the last call, "" when none.
    static std::string TakeError() {
        // Reads the text only when an error was raised since the last reset, then resets, so each
        // check sees only the error of its own call.
        std::string text = g_VMErrorRaised ? Code_Error_LastText() : "";
        Code_Error_Reset();
        return text;
    }
    static SValue Str(const char* text) { return SValue::String(text); }
};

struct NumberCase {
    SValue value;
    // Kept as a double so one field can hold both signed and unsigned 32-bit results.
    double expected;
    std::string error;
};

TEST_F(Getters, KLGI32TruncatesAndKeepsTheLow32Bits) {
    // 4294967295 keeps its low 32 bits and reads -1, and 3000000000 - 4294967296 gives
    // -1294967296. -1.9 truncates toward zero to -1. Strings take decimal, hex and trailing
    // blanks, "3.75 " giving 3; "12abc" reports a failed conversion, while "abc", "-5" and " 5"
    // are rejected as wrong type.
    const std::vector<NumberCase> cases = {
        {SValue::Real(4294967295.0), -1, ""},
        {SValue::Real(3000000000.0), -1294967296.0, ""},
        {SValue::Real(-1.9), -1, ""},
        {SValue::Real(1e30), -1, ""},  // saturates to INT64_MAX, low bits all set
        {SValue::Bool(true), 1, ""},
        {SValue::Int64(0x100000005ll), 5, ""},
        {SValue::Int32(-7), -7, ""},
        {Str("12"), 12, ""},
        {Str("0x1F"), 31, ""},
        {Str("3.75 "), 3, ""},
        {Str("12abc"), 0, "draw_thing argument 2 unable to convert to integer from provided string (12abc), result is nan"},
        {Str("abc"), 0, "draw_thing argument 2 incorrect type (string) expecting a Number (KLGI32)"},
        {Str("-5"), 0, "draw_thing argument 2 incorrect type (string) expecting a Number (KLGI32)"},
        {Str(" 5"), 0, "draw_thing argument 2 incorrect type (string) expecting a Number (KLGI32)"},
        {SValue(), 0, "draw_thing argument 2 incorrect type (undefined) expecting a Number (KLGI32)"},
        {SValue::Pointer(nullptr), 0, "draw_thing argument 2 incorrect type (ptr) expecting a Number (KLGI32)"},
    };
    for (const NumberCase& c : cases) {
        SValue args[2] = {SValue::Real(0), c.value};
        EXPECT_EQ(KLGI32(args, 1), static_cast<int32_t>(c.expected)) << c.value.KindName() << " " << c.expected;
        EXPECT_EQ(TakeError(), c.error);
    }
}

TEST_F(Getters, KLGU32WrapsNegativesAndSaturates) {
    // -3.9 truncates to -3 and wraps to 4294967293, 1e12 saturates at 4294967295, -1e12 reads
    // 2147483648, and NaN reads 0.
    const std::vector<NumberCase> cases = {
        {SValue::Real(-1.0), 4294967295.0, ""},
        {SValue::Real(-3.9), 4294967293.0, ""},
        {SValue::Real(1e12), 4294967295.0, ""},
        {SValue::Real(-1e12), 2147483648.0, ""},
        {SValue::Real(NAN), 0, ""},
        {SValue::Int32(-2), 4294967294.0, ""},
        {Str("0x1F"), 31, ""},
        {Str("x"), 0, "draw_thing argument 1 incorrect type (string) expecting a Number (KLGU32)"},
    };
    for (const NumberCase& c : cases) {
        SValue args[1] = {c.value};
        EXPECT_EQ(KLGU32(args, 0), static_cast<uint32_t>(c.expected)) << c.expected;
        EXPECT_EQ(TakeError(), c.error);
    }
}

TEST_F(Getters, KLGBReadsTruthAndRejectsStrings) {
    // A real is true only above 0.5, so 0.5 is false and 0.51 is true; undefined reads false with
    // no error, and any string is an error.
    const std::vector<NumberCase> cases = {
        {SValue::Real(0.5), 0, ""},
        {SValue::Real(0.51), 1, ""},
        {SValue::Bool(true), 1, ""},
        {SValue::Int32(0), 0, ""},
        {SValue::Int64(2), 1, ""},
        {SValue(), 0, ""},
        {Str("1"), 0, "draw_thing argument 1 incorrect type (string) expecting a Number (KLGB)"},
    };
    for (const NumberCase& c : cases) {
        SValue args[1] = {c.value};
        EXPECT_EQ(KLGB(args, 0), c.expected != 0) << c.value.KindName();
        EXPECT_EQ(TakeError(), c.error);
    }
}

TEST_F(Getters, RealGettersConvertAndLetNaNThrough) {
    // Unlike KLGI32, KLGR turns the unconvertible "7x" into NaN without raising an error; an unset
    // value is named "unknown". The KLGI64 error message carries no getter name in parentheses.
    SValue args[5] = {SValue::Int32(-4), Str("2.5e1"), Str("7x"), SValue::Unset(), SValue::Int64(1ll << 40)};
    EXPECT_EQ(KLGR(args, 0), -4.0);
    EXPECT_EQ(KLGR(args, 1), 25.0);
    EXPECT_TRUE(std::isnan(KLGR(args, 2)));
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(KLGF(args, 3), 0.0f);
    EXPECT_EQ(TakeError(), "draw_thing argument 4 incorrect type (unknown) expecting a Number (KLGF)");
    EXPECT_EQ(KLGR(args, 3), 0.0);
    EXPECT_EQ(TakeError(), "draw_thing argument 4 incorrect type (unknown) expecting a Number (KLGR)");
    EXPECT_EQ(KLGI64(args, 4), 1ll << 40);
    EXPECT_EQ(KLGI64(args, 0), -4);
    EXPECT_EQ(KLGI64(args, 3), 0);
    EXPECT_EQ(TakeError(), "draw_thing argument 4 incorrect type (unknown) expecting a Number");
}

TEST_F(Getters, PointerGetters) {
    int target = 0;
    SValue args[3] = {SValue::Pointer(&target), SValue::Real(-2.7), Str("p")};
    EXPECT_EQ(KLGPtr(args, 0), &target);
    // KLGPtr rejects numbers. KLGPtrOrInt truncates -2.7 to -2, returns a pointer as its address,
    // and gives -1 with an error for a string.
    EXPECT_EQ(KLGPtr(args, 1), nullptr);
    EXPECT_EQ(TakeError(), "draw_thing argument 2 incorrect type (number) expecting a Pointer");
    EXPECT_EQ(KLGPtrOrInt(args, 1), -2);
    EXPECT_EQ(KLGPtrOrInt(args, 0), reinterpret_cast<int64_t>(&target));
    EXPECT_EQ(KLGPtrOrInt(args, 2), -1);
    EXPECT_EQ(TakeError(), "draw_thing argument 3 incorrect type (string) expecting a Number or Pointer");
}

TEST_F(Getters, KLGSGivesTextsAndNumbersAsTextInTheArena) {
    SValue empty;
    empty.kind = VALUE_STRING;  // a string value without a record
    empty.pString = nullptr;
    SValue args[6] = {Str("hello"), SValue::Real(3.5), SValue::Int32(-12), SValue::Bool(true), SValue(), empty};
    // Number texts are written into the temporary arena, each call getting its own buffer; a real
    // prints with two decimals, and true prints "1".
    EXPECT_STREQ(KLGS(args, 0), "hello");
    const char* a = KLGS(args, 1);
    const char* b = KLGS(args, 2);
    EXPECT_NE(a, b);
    EXPECT_STREQ(a, "3.50");  // as string() prints a real
    EXPECT_STREQ(b, "-12");
    EXPECT_STREQ(KLGS(args, 3), "1");
    EXPECT_EQ(TakeError(), "");
    // Undefined gives "" with an error, but a string value with no record gives "" silently.
    EXPECT_STREQ(KLGS(args, 4), "");
    EXPECT_EQ(TakeError(), "draw_thing argument 5 incorrect type (undefined) expecting a String (KLGS)");
    EXPECT_STREQ(KLGS(args, 5), "");
    EXPECT_EQ(TakeError(), "");
    args[5].kind = VALUE_UNDEFINED;
}

// A number read as text is the text the value itself writes, at every size.
TEST_F(Getters, KLGSWritesNumbersAsTheValueTextDoes) {
    const SValue numbers[] = {SValue::Real(0),       SValue::Real(-0.5),         SValue::Real(1e300),   SValue::Real(-1e300),
                              SValue::Real(INFINITY), SValue::Real(NAN),      SValue::Real(123456789.125),
                              SValue::Real(-1e-300), SValue::Real(0.25), SValue::Real(-0.75), SValue::Real(0.125), SValue::Real(-2.005), SValue::Real(1e15 + 0.5),
                              SValue::Real(0.1), SValue::Real(-45035996273704.5), SValue::Int32(INT32_MIN),   SValue::Int64(INT64_MIN), SValue::Int64(INT64_MAX),
                              SValue::Bool(false)};
    for (const SValue& n : numbers) {
        char* expected = nullptr;
        int position = 0, capacity = 0;
        // The reference text comes from the value's own AppendText into a buffer it allocates,
        // which Code_Free releases after the comparison.
        n.AppendText(expected, position, capacity);
        ASSERT_NE(expected, nullptr);
        EXPECT_STREQ(KLGS(&n, 0), expected);
        Code_Free(expected);
    }
    EXPECT_EQ(TakeError(), "");
}

// The texts of reals, written out: whole numbers without decimals (saturating
// past the 64-bit range, NaN as 0 there), fractions with two decimals rounded
// from the exact value, quarters and halves on either side of the sizes where
// they stay exact in hundredths, and a text that lands across a block end.
TEST_F(Getters, KLGSOfARealIsItsTextWithTwoDecimalsForAFraction) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {7.0, "7"},
        {-12.0, "-12"},
        {4503599627370496.0, "4503599627370496"},
        {1e300, "9223372036854775807"},
        {-1e300, "-9223372036854775808"},
        {INFINITY, "9223372036854775807"},
        {-INFINITY, "-9223372036854775808"},
        {NAN, "nan"},
        {-NAN, "-nan"},
        {12.5, "12.50"},
        {-0.5, "-0.50"},
        {0.25, "0.25"},
        {-0.75, "-0.75"},
        {1.125, "1.12"},
        {0.375, "0.38"},
        {0.1, "0.10"},
        {2.675, "2.67"},
        {-2.005, "-2.00"},
        {3.14159, "3.14"},
        {0.999, "1.00"},
        {-0.004, "-0.00"},
        {1e-300, "0.00"},
        {-1e-300, "-0.00"},
        {1e15 + 0.5, "1000000000000000.50"},
        {-45035996273704.5, "-45035996273704.50"},
        {90071992547409.75, "90071992547409.75"},
        {-90071992547409.75, "-90071992547409.75"},
        {90071992547410.25, "90071992547410.25"},
        {1125899906842623.5, "1125899906842623.50"},
        {2251799813685247.5, "2251799813685247.50"},
    };
    for (const auto& c : cases) EXPECT_STREQ(KLGS(std::vector<SValue>{SValue::Real(c.value)}.data(), 0), c.text) << c.value;
    // Many texts in one call: each stays whole and apart from the others.
    std::vector<const char*> texts;
    const SValue quarter = SValue::Real(-90071992547409.75), whole = SValue::Real(-1e300);
    // 300 texts are requested without a reset in between, alternating the two widest shapes, so
    // the arena must both grow and keep every earlier pointer intact.
    for (int i = 0; i < 300; ++i) texts.push_back(KLGS(i % 2 ? &quarter : &whole, 0));
    for (int i = 0; i < 300; ++i) ASSERT_STREQ(texts[size_t(i)], i % 2 ? "-90071992547409.75" : "-9223372036854775808") << i;
    TempString_Reset();
    EXPECT_EQ(TakeError(), "");
}

TEST_F(Getters, ErrorsOutsideABuiltinNameNoFunction) {
    // With no current builtin, the error names the function <undefined>.
    g_pCurrentBuiltin = nullptr;
    SValue args[1] = {Str("z")};
    KLGI32(args, 0);
    EXPECT_EQ(TakeError(), "<undefined> argument 1 incorrect type (string) expecting a Number (KLGI32)");
}

}  // namespace
