// Value comparison: the epsilon, the pair rules and the fixed order of kinds
// that do not compare.
#include <cmath>

#include "Code/Code_Compare.h"
#include "CodeTestSupport.h"

namespace {

using Compare = CodeTest;

// Short builders for each kind the cases need, so each row of the tables below fits on one line.
SValue R(double d) { return SValue::Real(d); }
SValue I(int32_t i) { return SValue::Int32(i); }
SValue L(int64_t i) { return SValue::Int64(i); }
SValue B(bool b) { return SValue::Bool(b); }
SValue S(const char* s) { return SValue::String(s); }

// A string value with no record at all. The cases expect it to compare as empty text: equal to "",
// after any other text, and a report-mode parse of it fails on the empty string.
SValue NoText() {
    SValue v;
    v.pString = nullptr;
    v.kind = VALUE_STRING;
    return v;
}

// A bare value of the given kind, for kinds that have no builder here such as vec3 and null; v64
// is zeroed first so the payload is all zero bits.
SValue OfKind(uint32_t kind) {
    SValue v;
    v.v64 = 0;
    v.kind = kind;
    return v;
}

// One row: the operands in order and the sign Value_Compare must return, -1, 0 or 1.
struct PairCase {
    const char* name;
    SValue left;
    SValue right;
    int32_t expected;
};

// Equal reals must lie within the epsilon passed below. 0.1 + 0.2 and 0.3 differ by far less than
// 1e-05, while 1 and 1.00002 differ by 2e-05 and so order. Mixed pairs show which side is
// converted: 16777217 as int32 meets 16777216.0 as single precision, where 2^24 + 1 rounds to
// 2^24, and "4294967297" against int32 keeps its low 32 bits, 2^32 + 1 leaving 1. Pairs with no
// numeric order get the fixed results listed.
TEST_F(Compare, PairRules) {
    const PairCase cases[] = {
        {"0.1 + 0.2 equals 0.3", R(0.1 + 0.2), R(0.3), 0},
        {"1 before 1.00002", R(1.0), R(1.00002), -1},
        {"1.00002 after 1", R(1.00002), R(1.0), 1},
        {"NaN equals any real", R(NAN), R(5), 0},
        {"+inf equals +inf", R(INFINITY), R(INFINITY), 0},
        {"+inf after -inf", R(INFINITY), R(-INFINITY), 1},
        {"bool against real", B(true), R(1.0), 0},
        {"int32 equals its single-precision real", I(16777217), R(16777216.0), 0},
        {"real against int32", R(2.5), I(2), 1},
        {"int32 against real", I(2), R(2.5), -1},
        {"real truncated against int64", R(5.9), L(5), 0},
        {"int64 against real", L(4), R(5.9), -1},
        {"real 5 equals string 5", R(5), S("5"), 0},
        {"real 5 equals string 5.0", R(5), S("5.0"), 0},
        {"no epsilon between number and string", R(1), S("1.000001"), -1},
        {"string against real", S("6"), R(5), 1},
        {"real against bad string", R(5), S("abc"), 1},
        {"bad string against real", S("abc"), R(5), 1},
        {"real against missing text", R(0), NoText(), 1},
        {"strings", S("abc"), S("abd"), -1},
        {"equal strings", S("x"), S("x"), 0},
        {"missing text equals empty text", NoText(), S(""), 0},
        {"missing text after other text", NoText(), S("a"), 1},
        {"other text after missing text", S("a"), NoText(), 1},
        {"both texts missing", NoText(), NoText(), 0},
        {"string against int32", S("12"), I(13), -1},
        {"int32 against string", I(13), S("12"), 1},
        {"string against int32 keeps low bits", S("4294967297"), I(1), 0},
        {"string against int64", S("9000000000"), L(9000000000LL), 0},
        {"bad string against int64", S("q"), L(0), 1},
        {"string against bool", S("true"), B(true), 0},
        {"bool against string", B(false), S("0.7"), -1},
        {"bad string against bool", S("maybe"), B(false), 1},
        {"bool against int32", B(true), I(1), 0},
        {"int32 against bool", I(2), B(true), 1},
        {"int32 min before int32 max", I(INT32_MIN), I(INT32_MAX), -1},
        {"int32 against int64", I(-1), L(-1), 0},
        {"pointer order is reversed", SValue::Pointer(reinterpret_cast<void*>(8)), SValue::Pointer(reinterpret_cast<void*>(16)), 1},
        {"equal pointers", SValue::Pointer(nullptr), SValue::Pointer(nullptr), 0},
        {"undefined equals undefined", SValue(), SValue(), 0},
        {"real before undefined", R(1), SValue(), -1},
        {"undefined after real", SValue(), R(1), 1},
        {"bool against undefined", B(true), SValue(), 1},
        {"unset against unset", SValue::Unset(), SValue::Unset(), 1},
        {"real against vec3", R(0), OfKind(VALUE_VEC3), -1},
        {"null against null", OfKind(VALUE_NULL), OfKind(VALUE_NULL), 1},
    };
    // Report flag 0 keeps failing parses quiet, so even "abc" against 5 leaves no error to take.
    for (const auto& c : cases) EXPECT_EQ(Value_Compare(c.left, c.right, 0, 1e-05), c.expected) << c.name;
    EXPECT_EQ(TakeError(), "");
}

// The comparison uses the kind without its marker bits, so a cell flagged as a nested map still
// equals plain 3.
TEST_F(Compare, MarkerBitsAreIgnored) {
    SValue cell = R(3);
    cell.kind |= VALUE_MARK_NESTED_MAP;
    EXPECT_EQ(Value_Compare(cell, R(3), 0, 1e-05), 0);
}

// Arrays are equal only when they share a record. The copy does, so 0; same holds an equal element
// in a record of its own, so 1. A value with no record gives 1 even against itself.
TEST_F(Compare, ArraysCompareByRecord) {
    SValue a;
    SValue one = R(1);
    Code_SetIndexed(&a, &one, 0);
    SValue copy = a;
    SValue same;
    Code_SetIndexed(&same, &one, 0);
    EXPECT_EQ(Value_Compare(a, copy, 0, 1e-05), 0);
    EXPECT_EQ(Value_Compare(a, same, 0, 1e-05), 1);
    SValue noRecord;
    noRecord.pArray = nullptr;
    noRecord.kind = VALUE_ARRAY;
    EXPECT_EQ(Value_Compare(noRecord, noRecord, 0, 1e-05), 1);
}

// With report flag 1 a failing parse raises an error naming the type it parsed for, which follows
// the other operand's kind, and the pair still orders as 1.
TEST_F(Compare, ReportRaisesParseErrorsAndStillOrdersAfter) {
    const struct {
        SValue left;
        SValue right;
        const char* error;
    } cases[] = {
        {R(5), S("abc"), "unable to convert string \"abc\" to float"},
        {S("abc"), I(1), "unable to convert string \"abc\" to int64"},
        {B(true), S("abc"), "unable to convert string \"abc\" to bool"},
        {NoText(), R(1), "unable to convert string \"\" to float"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value_Compare(c.left, c.right, 1, 1e-05), 1);
        EXPECT_EQ(TakeError(), c.error);
    }
}

// DsPrecision_Set stores the magnitude, -0.5 becoming 0.5. The global epsilon drives == against a
// number: 1.05 and 1 differ by 0.05, which is inside 0.1 but not inside 1e-05. An epsilon passed
// to Value_Compare is used instead of it: 1.0 and 1.4 differ by 0.4, inside 0.5.
TEST_F(Compare, EpsilonAndPrecisionSettings) {
    EXPECT_EQ(g_CompareEpsilon, 1e-05);
    EXPECT_EQ(g_DsPrecision, 1e-08);
    DsPrecision_Set(-0.5);
    EXPECT_EQ(g_DsPrecision, 0.5);
    Code_SetCompareEpsilon(0.1);
    EXPECT_TRUE(R(1.05) == 1);
    Code_SetCompareEpsilon(1e-05);
    EXPECT_FALSE(R(1.05) == 1);
    EXPECT_EQ(Value_Compare(R(1.0), R(1.4), 0, 0.5), 0);
}

}  // namespace
