// Number text, ToNumber, ToInt32 and ToUint32, ToString of every kind, and the
// equality and relational comparisons, as tables of their edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "JSWorld.h"

namespace {

// Formats through a 128-byte buffer. A digit count of 0 asks for the shortest text that reads back
// to the same double; a positive count rounds to that many significant digits (123.456 with 2
// gives "120"). A null return becomes "<null>" so a failure shows up in the compared text.
std::string DigitsOf(double d, int digits = 0) {
    char buffer[128];
    const char* end = JS_DoubleToText(buffer, d, digits, sizeof buffer);
    return end ? std::string(buffer) : std::string("<null>");
}

}  // namespace

TEST(NumberText, ShortestAndFixedDigitsWithTheLayoutRules) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // The rows pin where the layout switches between plain digits and exponent form: 1e-6 stays
    // "0.000001" while 1e-7 becomes "1e-7". Negative zero keeps its sign here, unlike ToString
    // below.
    const Case cases[] = {
        {1e21, 0, "1e+21"},
        {1.5e21, 0, "1500000000000000000000"},
        {1.23e22, 0, "12300000000000000000000"},
        {1e22, 0, "1e+22"},
        {1e-6, 0, "0.000001"},
        {1e-7, 0, "1e-7"},
        {0.1 + 0.2, 0, "0.30000000000000004"},
        {-0.0, 0, "-0"},
        {0.0, 0, "0"},
        {123.456, 0, "123.456"},
        {-1.5, 0, "-1.5"},
        {100, 0, "100"},
        {5e-324, 0, "5e-324"},
        {1.7976931348623157e308, 0, "1.7976931348623157e+308"},
        {1.2345e-7, 0, "1.2345e-7"},
        {NAN, 0, "NaN"},
        {-INFINITY, 0, "-Infinity"},
        {123.456, 2, "120"},
        {0.000123456, 3, "0.000123"},
        {2.5, 1, "2"},  // an exact tie rounds to even
        {1.0 / 3.0, 5, "0.33333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DigitsOf(c.value, c.digits), c.text) << c.value << " digits " << c.digits;
    }
    char small[12];
    // With 5 digits the call needs 15 bytes, so the 12-byte buffer is refused with null. The
    // shortest form of 1.0 fits, so the same buffer succeeds with digit count 0.
    EXPECT_EQ(JS_DoubleToText(small, 1.0, 5, sizeof small), nullptr) << "digit count + 10 bytes are needed";
    EXPECT_NE(JS_DoubleToText(small, 1.0, 0, sizeof small), nullptr);
}

TEST(NumberText, ToStringOfEveryKind) {
    SValue array;
    // An array kind with a null array pointer still converts, to the fixed text "[[unknown]]".
    array.kind = VALUE_ARRAY;
    array.pArray = nullptr;
    struct Case {
        SValue value;
        const char* text;
    };
    const Case cases[] = {
        {SValue::Real(-0.0), "0"},          {SValue::Real(NAN), "NaN"},       {SValue::Real(INFINITY), "Infinity"},
        {SValue::Int32(-7), "-7"},          {SValue::Int64(1LL << 40), "1099511627776"},
        {SValue::Bool(true), "true"},       {SValue(), "undefined"},          {array, "[[unknown]]"},
        {JS_MakeString("x"), "x"},
    };
    for (const Case& c : cases) {
        SValue out = SValue::Unset();
        // ToString writes into out and reports JS_DONE. Negative zero prints as "0" here, while
        // DigitsOf gives "-0".
        ASSERT_EQ(F_JS_ToString(&out, c.value), JS_DONE);
        EXPECT_STREQ(JS_TextOf(out), c.text);
    }
    SValue null;
    // Null has no factory in these tests, so its kind is set by hand.
    null.kind = VALUE_NULL;
    SValue out = SValue::Unset();
    F_JS_ToString(&out, null);
    EXPECT_STREQ(JS_TextOf(out), "null");
}

TEST(NumberText, ToNumberOfStrings) {
    struct Case {
        const char* text;
        double value;
    };
    // Leading and trailing white space is dropped, including the multi-byte Unicode spaces and
    // line separator. Empty or blank text reads as 0, hex needs at least one valid digit, and only
    // the exact spelling "Infinity" is accepted. The table expects "0xFFFFFFFF" to read as -1.
    const Case cases[] = {
        {"  42  ", 42},
        {"\t\n12.5\r", 12.5},
        {"42abc", NAN},
        {"", 0},
        {"   ", 0},
        {"0x1A", 26},
        {"0XfF", 255},
        {"0xFFFFFFFF", -1},
        {"0x", NAN},
        {"0x1G", NAN},
        {"+Infinity", INFINITY},
        {"-Infinity", -INFINITY},
        {"Infinity", INFINITY},
        {"infinity", NAN},
        {"inf", NAN},
        {"nan", NAN},
        {"\xC2\xA0" "1", 1},           // no-break space
        {"\xE3\x80\x80" "7\xE2\x80\xA8", 7},  // ideographic space, line separator
        {"1e3", 1000},
        {".5", 0.5},
        {"-.5e1", -5},
        {"1 2", NAN},
        {"x1", NAN},
    };
    for (const Case& c : cases) {
        const double d = JS_StringToNumber(c.text);
        // NaN never equals itself, so those rows are checked with isnan instead of EXPECT_EQ.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(d)) << "'" << c.text << "' gave " << d;
        else
            EXPECT_EQ(d, c.value) << "'" << c.text << "'";
    }
    // A null text pointer reads as 0, like the empty string.
    EXPECT_EQ(JS_StringToNumber(nullptr), 0.0);
}

TEST(NumberText, ToInt32AndToUint32) {
    struct Case {
        double in;
        double int32;
        double uint32;
    };
    // Both conversions truncate toward zero and wrap modulo 2^32. For example, 2147483648 gives
    // -2147483648 signed, and -1.5 truncates to -1, which is 4294967295 unsigned. NaN and the
    // infinities give 0.
    const Case cases[] = {
        {2147483648.0, -2147483648.0, 2147483648.0}, {4294967295.0, -1, 4294967295.0}, {-1.5, -1, 4294967295.0},
        {NAN, 0, 0}, {INFINITY, 0, 0}, {-0.0, 0, 0}, {4294967296.0 + 5, 5, 5}, {-2147483649.0, 2147483647.0, 2147483647.0},
    };
    for (const Case& c : cases) {
        SValue a = SValue::Unset(), b = SValue::Unset();
        ASSERT_EQ(F_JS_ToInt32(&a, SValue::Real(c.in)), JS_DONE);
        ASSERT_EQ(F_JS_ToUint32(&b, SValue::Real(c.in)), JS_DONE);
        EXPECT_EQ(a.real, c.int32) << c.in;
        EXPECT_EQ(b.real, c.uint32) << c.in;
    }
    // A kind outside the language leaves the preset value.
    SValue preset = SValue::Real(99);
    SValue pointer = SValue::Pointer(nullptr);
    // A pointer kind makes ToNumber return JS_DONE without writing, so the preset 99 survives.
    EXPECT_EQ(F_JS_ToNumber(&preset, pointer), JS_DONE);
    EXPECT_EQ(preset.real, 99);
}

TEST(Comparison, StrictLooseAndRelational) {
    SValue null;
    null.kind = VALUE_NULL;
    // Strict equality compares the numeric kinds by value here, so true equals 1 and an int32 3
    // equals a real 3, while a string never equals a number.
    EXPECT_TRUE(JS_StrictEquals(SValue::Bool(true), SValue::Real(1)));
    EXPECT_TRUE(JS_StrictEquals(SValue::Int32(3), SValue::Real(3)));
    EXPECT_FALSE(JS_StrictEquals(JS_MakeString("1"), SValue::Real(1)));
    EXPECT_FALSE(JS_StrictEquals(SValue::Real(NAN), SValue::Real(NAN)));
    EXPECT_TRUE(JS_StrictEquals(SValue::Real(0.0), SValue::Real(-0.0)));

    struct Case {
        SValue a, b;
        bool equal;
    };
    const Case loose[] = {
        {JS_MakeString("1"), SValue::Real(1), true},   {null, SValue(), true},
        {null, SValue::Real(0), false},                {SValue::Bool(true), JS_MakeString("1"), true},
        {SValue::Real(NAN), SValue::Real(NAN), false}, {JS_MakeString("a"), JS_MakeString("a"), true},
        {SValue::Int64(5), SValue::Real(5), true},     {SValue(), SValue::Real(0), false},
    };
    for (const Case& c : loose) {
        // out starts at -1, so a call that wrote nothing would fail the check.
        SValue out = SValue::Real(-1);
        ASSERT_EQ(JS_LooseEquals(&out, c.a, c.b), JS_DONE);
        EXPECT_EQ(out.real, c.equal ? 1.0 : 0.0) << JSWorld::Text(c.a) << " == " << JSWorld::Text(c.b);
    }

    struct Less {
        SValue a, b;
        int result;  // 1, 0, or -1 for undefined
    };
    const Less less[] = {
        {JS_MakeString("a"), JS_MakeString("b"), 1},  {JS_MakeString("ab"), JS_MakeString("a"), 0},
        {JS_MakeString("a"), JS_MakeString("ab"), 1}, {JS_MakeString("\xC3\xA9"), JS_MakeString("z"), 0},
        {SValue::Real(NAN), SValue::Real(1), -1},     {SValue::Real(-INFINITY), SValue::Real(1), 1},
        {JS_MakeString("10"), SValue::Real(9), 0},
    };
    for (const Less& c : less) {
        SValue out = SValue::Unset();
        ASSERT_EQ(JS_CompareLess(&out, c.a, c.b, true), JS_DONE);
        // A NaN operand makes the comparison undefined rather than false.
        if (c.result < 0)
            EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
        else
            EXPECT_EQ(out.real, c.result) << JSWorld::Text(c.a) << " < " << JSWorld::Text(c.b);
    }
}

TEST_F(JSWorld, ObjectsConvertThroughValueOfAndToStringAndWrappers) {
    // An object without callable valueOf/toString cannot become a primitive.
    CScriptObject* bare = JS_NewPlainObjectWith(nullptr, "Object");
    SValue out = SValue::Unset();
    // The object is made with a null first argument and has no valueOf or toString to call, so
    // ToPrimitive reports JS_NOT_CONVERTIBLE. Inside == the same failure becomes a thrown
    // TypeError.
    EXPECT_EQ(F_JS_ToPrimitive(&out, Obj(bare), JS_HINT_NUMBER), JS_NOT_CONVERTIBLE);
    SValue eq = SValue::Real(0);
    EXPECT_EQ(JS_LooseEquals(&eq, SValue::Real(1), Obj(bare)), JS_EXCEPTION);
    EXPECT_EQ(Thrown(), "TypeError: Failed to convert right-hand-side of == to a primitive.");
    // The thrown value is cleared so the conversions below start with nothing pending.
    ClearThrown();

    // valueOf as a native function: the number 7.
    CScriptObject* seven = JS_NewPlainObjectWith(nullptr, "Object");
    seven->AddObjectProperty("valueOf", JS_NewFunction([](SValue& r, CInstance*, CInstance*, int, SValue*) { r.SetReal(7); }, 0), 6);
    SValue n = SValue::Unset();
    EXPECT_EQ(F_JS_ToNumber(&n, Obj(seven)), JS_DONE);
    EXPECT_EQ(n.real, 7);
    // Text goes through the same valueOf path, giving "7".
    EXPECT_EQ(Text(Obj(seven)), "7");

    // Wrappers.
    SValue wrapped = SValue::Unset();
    ASSERT_EQ(F_JS_ToObject(&wrapped, JS_MakeString("h\xC3\xA9")), JS_DONE);
    ASSERT_EQ(wrapped.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(wrapped.pObj->className, "String");
    // The length counts characters rather than bytes: "h" plus the two-byte é gives 2, and index
    // "1" returns both bytes of é.
    EXPECT_EQ(Get(wrapped.pObj, "length").real, 2);
    EXPECT_EQ(Text(Get(wrapped.pObj, "1")), "\xC3\xA9");
    ASSERT_EQ(F_JS_ToObject(&wrapped, SValue::Int32(4)), JS_DONE);
    EXPECT_STREQ(wrapped.pObj->className, "Number");
    EXPECT_EQ(Get(wrapped.pObj, "[[PrimitiveValue]]").real, 4);
    // The number wrapper holds its primitive in "[[PrimitiveValue]]" and gets the shared number
    // prototype.
    EXPECT_EQ(wrapped.pObj->prototype, g_JSNumberPrototype);
    SValue boolean;
    SValue arg = SValue::Real(0);
    // Constructing a Boolean from 0 stores a bool-kind primitive whose real is 0.
    JS_Boolean_Construct(boolean, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(Get(boolean.pObj, "[[PrimitiveValue]]").Kind(), VALUE_BOOL);
    EXPECT_EQ(Get(boolean.pObj, "[[PrimitiveValue]]").real, 0.0);
    // Undefined has no wrapper, so ToObject refuses it.
    EXPECT_EQ(F_JS_ToObject(&wrapped, SValue()), JS_NOT_CONVERTIBLE);
}

TEST_F(JSWorld, UnhandledKindsReportTheirErrors) {
    SValue pointer = SValue::Pointer(nullptr);
    // The flag is cleared before each call so that each check sees only the error raised by that
    // one call.
    g_VMErrorRaised = false;
    EXPECT_FALSE(JS_ToBoolean(pointer));
    EXPECT_TRUE(g_VMErrorRaised);
    g_VMErrorRaised = false;
    EXPECT_FALSE(JS_IsCallable(pointer));
    EXPECT_TRUE(g_VMErrorRaised);
    g_VMErrorRaised = false;
    // Unlike the pointer kind, an unset value is rejected without raising the VM error.
    EXPECT_FALSE(JS_IsCallable(SValue::Unset()));
    EXPECT_FALSE(g_VMErrorRaised) << "unset is quietly not callable";
    SValue out = SValue::Unset();
    EXPECT_EQ(F_JS_ToPrimitive(&out, pointer, JS_HINT_NONE), JS_NOT_CONVERTIBLE);
}
