// Type tests and the array built-ins through the built-in table.
#include <limits>

#include "Code/Code_Array.h"
#include "Code/Code_Compare.h"
#include "MathCall.h"

namespace {

// A one-row array value of reals.
SValue RealArray(std::initializer_list<double> items) {
    // Each element is written with Code_SetIndexed at the next index, starting from a default
    // value, so the row grows one element at a time.
    SValue a;
    int i = 0;
    for (double d : items) {
        const SValue v = SValue::Real(d);
        Code_SetIndexed(&a, &v, i++);
    }
    // No write happened for an empty list, so the value is given an array record and kind by hand;
    // RealArray({}) is therefore an array with no rows rather than the default value.
    if (i == 0) {
        a.pArray = SRefArray::New(nullptr);
        a.kind = VALUE_ARRAY;
    }
    return a;
}

// Answers -1 when the value has no array record or the row is absent, so a test can tell a missing
// row from an empty one.
int32_t Length(const SValue& a, int row = 0) {
    const SArrayRow* r = a.pArray ? a.pArray->Row(row) : nullptr;
    return r ? r->length : -1;
}

// -999 marks an element that Code_ElementForRead could not give; no expected value in these tests
// is -999, so a miss fails the comparison.
double At(const SValue& a, int index) {
    const SValue* e = Code_ElementForRead(&a, index);
    return e ? e->real : -999;
}

}  // namespace

TEST_F(MathBuiltins, KindTestsCompareTheKindWord) {
    SValue array = RealArray({1});
    struct Case {
        SValue value;
        const char* yes;  // the one test that answers 1
        const char* type;
    };
    const std::vector<Case> cases = {
        {R(1), "is_real", "number"},          {S("a"), "is_string", "string"},
        {array, "is_array", "array"},        {SValue::Pointer(nullptr), "is_ptr", "ptr"},
        {SValue(), "is_undefined", "undefined"}, {SValue::Int32(5), "is_int32", "int32"},
        {SValue::Int64(5), "is_int64", "int64"}, {SValue::Bool(true), "is_bool", "bool"},
    };
    // is_vec3, is_vec4 and is_matrix never appear as any case's yes, so every kind here must
    // answer 0 to them.
    const char* tests[] = {"is_real", "is_string", "is_array", "is_ptr",    "is_vec3",  "is_undefined",
                           "is_int32", "is_vec4",  "is_matrix", "is_int64", "is_bool"};
    for (const Case& c : cases) {
        for (const char* t : tests) {
            const SValue r = Call(t, {c.value});
            ASSERT_EQ(r.Kind(), VALUE_REAL) << t;  // a real, not a bool
            EXPECT_EQ(r.real, std::string(t) == c.yes ? 1.0 : 0.0) << t << " of " << c.type;
        }
        // typeof names each kind by its own word, for example "number" for a real and "ptr" for a
        // null pointer.
        const SValue type = Call("typeof", {c.value});
        ASSERT_EQ(type.Kind(), VALUE_STRING);
        EXPECT_STREQ(type.pString->Text(), c.type);
    }
}

TEST_F(MathBuiltins, NanAndInfinityTestsReportNothing) {
    struct Case {
        SValue value;
        double nan, inf;
    };
    // Strings are judged by their text. "abc" counts as neither, "1x" counts as NaN and "1e999" as
    // infinity. The undefined value counts as neither.
    const std::vector<Case> cases = {
        {S("abc"), 0, 0},
        {S("1x"), 1, 0},
        {S("1e999"), 0, 1},
        {SValue(), 0, 0},
        {R(std::numeric_limits<double>::quiet_NaN()), 1, 0},
        {R(-std::numeric_limits<double>::infinity()), 0, 1},
        {R(3), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real("is_nan", {c.value}), c.nan);
        EXPECT_EQ(Real("is_infinity", {c.value}), c.inf);
    }
    // None of these inputs may raise an error, and errors must not merely have been suppressed.
    EXPECT_FALSE(g_VMErrorRaised);
    EXPECT_FALSE(g_VMErrorsSuppressed);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathBuiltins, LengthsAndHeights) {
    SValue a = RealArray({1, 2, 3});
    const SValue v = R(7);
    Code_SetIndexed(&a, &v, 2 * ARRAY_ROW_STRIDE + 1);  // row 2 of length 2, row 1 empty
    // The 1d length reads row 0 only, so it stays 3 after the write into row 2.
    EXPECT_EQ(Real("array_length_1d", {a}), 3.0);
    EXPECT_EQ(Real("array_length_2d", {a, R(2)}), 2.0);
    EXPECT_EQ(Real("array_length_2d", {a, R(1)}), 0.0);
    // A negative row answers 0 and raises no error, as the check at the end confirms.
    EXPECT_EQ(Real("array_length_2d", {a, R(-1)}), 0.0);
    // The height counts rows up to the highest one written: rows 0, 1 and 2 give 3, even though
    // row 1 is empty.
    EXPECT_EQ(Real("array_height_2d", {a}), 3.0);
    EXPECT_EQ(Real("array_height_2d", {a, R(0)}), 0.0);
    // A value that is not an array gives 0 for both length and height, without an error.
    EXPECT_EQ(Real("array_length_1d", {R(4)}), 0.0);
    EXPECT_EQ(Real("array_height_2d", {S("x")}), 0.0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathBuiltins, ArraySetWritesTheSharedRecordInPlace) {
    std::vector<SValue> args = {RealArray({1, 2}), R(5), R(1)};
    const SValue other = args[0];  // another variable referring to the same array
    // array_set returns undefined. It writes the value 1 at index 5 into the record that both
    // args[0] and other refer to.
    EXPECT_EQ(CallOn("array_set", args).Kind(), VALUE_UNDEFINED);
    // Writing index 5 into a two-element row grows it to six elements, and the gap at indices 2 to
    // 4 reads as 0.
    EXPECT_EQ(Length(other), 6);
    EXPECT_EQ(At(other, 5), 1.0);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(At(other, i), 0.0);

    // pre gives the value written, post the element before.
    std::vector<SValue> post = {RealArray({4}), R(0), R(9)};
    // The post form returns the element as it was before the write, which is 4, and the write of 9
    // still happens.
    EXPECT_EQ(CallOn("array_set_post", post).real, 4.0);
    EXPECT_EQ(At(post[0], 0), 9.0);
    std::vector<SValue> pre = {RealArray({4}), R(0), R(9)};
    EXPECT_EQ(CallOn("array_set_pre", pre).real, 9.0);

    // On an empty array, writing row 1, element 3 creates row 1 with length 4.
    std::vector<SValue> twoD = {RealArray({}), R(1), R(3), S("s")};
    CallOn("array_set_2D", twoD);
    EXPECT_EQ(Length(twoD[0], 1), 4);
    EXPECT_EQ(Call("array_get_2D", {twoD[0], R(1), R(3)}).Kind(), VALUE_STRING);
    // The flat index ARRAY_ROW_STRIDE + 3 splits into row 1, element 3, so the one-index array_get
    // reaches the same element as array_get_2D.
    EXPECT_EQ(Call("array_get", {twoD[0], R(ARRAY_ROW_STRIDE + 3)}).Kind(), VALUE_STRING);
    twoD[3] = R(8);
    // The 2D post form returns the earlier string "s", not the 8 that it writes.
    EXPECT_EQ(CallOn("array_set_2D_post", twoD).Kind(), VALUE_STRING);
    twoD[3] = R(9);
    EXPECT_EQ(CallOn("array_set_2D_pre", twoD).real, 9.0);
    EXPECT_EQ(Real("array_get_2D", {twoD[0], R(1), R(3)}), 9.0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(MathBuiltins, ArrayErrorsAreFatalWithTheirTexts) {
    const SValue a = RealArray({1, 2});
    SValue empty;
    empty.kind = VALUE_ARRAY;  // an array value without a record
    empty.pArray = nullptr;
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* error;
    };
    // Texts are compared exactly, including their casing. "Index [r,c]" splits a flat index by
    // ARRAY_ROW_STRIDE, so 3 * ARRAY_ROW_STRIDE shows as [3,0]. As these cases show, the range
    // gives the row count and then the addressed row's length, or -1 for a missing row.
    const std::vector<Case> cases = {
        {"array_get", {a, R(-1)}, "array_get :: Index [0,-1] out of range [1,2]"},
        {"array_get", {a, R(3 * ARRAY_ROW_STRIDE)}, "array_get :: Index [3,0] out of range [1,-1]"},
        {"array_get", {R(1), R(0)}, "array_get :: argument 0 is not an array"},
        {"array_get", {empty, R(0)}, "array_get :: takes 2 arguments"},
        {"array_set", {a, R(-1), R(0)}, "array_set :: variable Index [0,-1] out of range [1,2]"},
        {"array_set", {R(1), R(0)}, "array_set :: argument 0 is not an array"},
        {"array_set", {a, R(0)}, "array_set :: takes 3 arguments"},
        {"array_set", {empty, R(0), R(0)}, "array_set :: takes 3 arguments"},
        {"array_set_pre", {a, R(-2), R(0)}, "array_set_pre :: variable Index [0,-2] out of range [1,2]"},
        {"array_set_post", {a, R(-2), R(0)}, "array_set_post :: variable Index [0,-2] out of range [1,2]"},
        {"array_set_post", {R(0), R(0), R(0)}, "trying to index a variable which is not an array"},
        {"array_get_2D", {a, R(0), R(5)}, "array_get_2d :: variable Index [0,5] out of range [1,2]"},
        {"array_get_2D", {a, R(0)}, "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", {R(0), R(0)}, "array_get_2D :: argument 0 is not an array"},
        {"array_set_2D", {a, R(-1), R(0), R(0)}, "array_set_2d :: variable Index [-1,0] out of range [1,-1]"},
        {"array_set_2D_pre", {a, R(0), R(-1), R(0)}, "array_set_2d_pre :: variable Index [0,-1] out of range [1,2]"},
        {"array_set_2D_post", {a, R(0), R(4), R(0)}, "array_set_2d_post :: variable Index [0,4] out of range [1,2]"},
        {"array_set_2D", {a, R(0), R(0)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D_pre", {S("x"), R(0), R(0), R(0)}, "array_set_2d :: argument 0 is not an array"},
        {"array_equals", {a}, "array_equals :: takes 2 arguments"},
        {"array_equals", {R(0), a}, "array_equals :: argument 0 is not an array"},
        {"array_equals", {a, R(0)}, "array_equals :: argument 1 is not an array"},
        {"array_copy", {a, R(0), a, R(0)}, "array_copy :: takes 5 arguments"},
        {"array_copy", {R(0), R(0), a, R(0), R(1)}, "array_copy :: argument 0 is not an array"},
        {"array_copy", {a, R(0), R(0), R(0), R(1)}, "array_copy :: argument 2 is not an array"},
    };
    for (const Case& c : cases) {
        // The case's arguments are copied because CallOn takes them by non-const reference and a
        // call may write into them.
        std::vector<SValue> args = c.args;
        CallOn(c.name, args);
        // Each of these errors is fatal and sets the aborting flag.
        EXPECT_TRUE(g_ErrorAborting) << c.name;
        // TakeError also resets the error road, so each case starts with no error pending.
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
    // Nothing was written by a failed call.
    EXPECT_EQ(Length(a), 2);
    // No failed call added a row either.
    EXPECT_EQ(a.pArray->rowCount, 1);
}

TEST_F(MathBuiltins, ArrayEqualsComparesElementsWithTheEpsilon) {
    // The two values differ by 1e-6, which is inside the default epsilon of 1e-5, so they compare
    // equal.
    SValue x1 = RealArray({1}), x2 = RealArray({1.000001});
    const SValue text = S("x");
    Code_SetIndexed(&x1, &text, 1);
    Code_SetIndexed(&x2, &text, 1);
    const SValue inner = RealArray({5});
    SValue shared1, shared2, distinct1, distinct2;
    // shared1 and shared2 hold the same inner record, while distinct1 and distinct2 hold equal but
    // separate records. The expectations show that nested arrays compare equal only when they hold
    // the same record.
    Code_SetIndexed(&shared1, &inner, 0);
    Code_SetIndexed(&shared2, &inner, 0);
    const SValue innerCopy1 = RealArray({5}), innerCopy2 = RealArray({5});
    Code_SetIndexed(&distinct1, &innerCopy1, 0);
    Code_SetIndexed(&distinct2, &innerCopy2, 0);
    SValue intArray;
    const SValue one = SValue::Int32(1);
    // An int32 of 1 compares equal to the real 1, as the second case expects.
    Code_SetIndexed(&intArray, &one, 0);
    struct Case {
        SValue a, b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {x1, x2, true},
        {RealArray({1}), intArray, true},
        {shared1, shared2, true},
        {distinct1, distinct2, false},
        {RealArray({1, 2}), RealArray({1}), false},
        {RealArray({1.1}), RealArray({1}), false},
        {RealArray({}), RealArray({}), true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const SValue r = Call("array_equals", {cases[i].a, cases[i].b});
        // The answer is of bool kind, with its truth carried in real as 1 or 0.
        ASSERT_EQ(r.Kind(), VALUE_BOOL) << i;
        EXPECT_EQ(r.real, cases[i].equal ? 1.0 : 0.0) << i;
    }
    // With an epsilon of 1e-8, the 1e-6 difference makes the arrays unequal.
    Code_SetCompareEpsilon(1e-8);
    EXPECT_EQ(Call("array_equals", {x1, x2}).real, 0.0);
    // The epsilon is a global setting, so the default is restored for the tests that follow.
    Code_SetCompareEpsilon(1e-5);
}

TEST_F(MathBuiltins, ArrayCreateFillsOneRow) {
    SValue r = Call("array_create", {R(3), S("s")});
    ASSERT_EQ(r.Kind(), VALUE_ARRAY);
    ASSERT_EQ(Length(r), 3);
    const SRefString* text = r.pArray->rows[0].items[0].pString;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.pArray->rows[0].items[i].pString, text);  // one shared string
    r = Call("array_create", {R(2)});
    ASSERT_EQ(Length(r), 2);
    // Without a fill argument, each element is the real 0.
    EXPECT_EQ(At(r, 0), 0.0);
    EXPECT_EQ(At(r, 1), 0.0);
    r = Call("array_create", {R(0)});
    ASSERT_EQ(r.Kind(), VALUE_ARRAY);
    // A size of 0 still gives an array value, but one with no rows.
    EXPECT_EQ(r.pArray->rowCount, 0);
    EXPECT_EQ(Real("array_length_1d", {r}), 0.0);
}

TEST_F(MathBuiltins, ArrayCopyCopiesRangesLikeAMove) {
    struct Case {
        std::vector<double> dest;
        int destIndex, srcIndex, length;
        bool sameArray;
        std::vector<double> src, expected;
    };
    // Fields are dest, destIndex, srcIndex, length, sameArray, src and expected. In the second
    // case, src[1..2] = {2,3} goes to dest[2..3], which grows {7} to {7,0,2,3}. In the fourth
    // case, three elements from index 0 go to index 1 of the same array, giving {0,0,1,2} with no
    // element overwritten before it is read.
    const std::vector<Case> cases = {
        // A short source leaves the rest of the destination alone.
        {{7, 7, 7}, 0, 0, 3, false, {1, 2}, {1, 2, 7}},
        {{7}, 2, 1, 2, false, {1, 2, 3}, {7, 0, 2, 3}},
        {{7, 7}, 0, 0, 0, false, {1, 2}, {7, 7}},
        // Within one array either way round, as a move would.
        {{0, 1, 2, 3}, 1, 0, 3, true, {}, {0, 0, 1, 2}},
        {{0, 1, 2, 3}, 0, 1, 3, true, {}, {1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        SValue dest;
        for (size_t i = 0; i < c.dest.size(); ++i) {
            const SValue v = R(c.dest[i]);
            Code_SetIndexed(&dest, &v, int(i));
        }
        SValue src;
        for (size_t i = 0; i < c.src.size(); ++i) {
            const SValue v = R(c.src[i]);
            Code_SetIndexed(&src, &v, int(i));
        }
        // With sameArray set, the source argument is dest itself, so both arguments name one
        // record and src stays empty.
        std::vector<SValue> args = {dest, R(c.destIndex), c.sameArray ? dest : src, R(c.srcIndex), R(c.length)};
        EXPECT_EQ(CallOn("array_copy", args).Kind(), VALUE_UNDEFINED);
        // dest is read after the call, so the result must have been written into the record that
        // dest shares with args[0].
        ASSERT_EQ(Length(dest), int(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(At(dest, int(i)), c.expected[i]) << i;
    }
    EXPECT_EQ(TakeError(), "");
}
