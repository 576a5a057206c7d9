// The dynamic value: lifetime, copy, assignment and the operator family.
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "CodeTestSupport.h"

namespace {

// One row of the operator table: run builds the result, and the other fields give the kind,
// payload and error text the test expects from it.
struct OperatorCase {
    const char* name;
    std::function<SValue()> run;
    uint32_t kind;      // expected kind of the result
    // It is held as a double and cast to int32 or int64 only when compared, so integer payloads
    // such as 1099511627776 must be exact in a double.
    double number;      // expected real/bool payload, or integer payload
    const char* text;   // expected string text, or null
    const char* error;  // expected error text, or "" for none
};

// Makes gtest print a case by its name field rather than by the struct's bytes.
void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.name; }

class ValueOperators : public CodeTest, public testing::WithParamInterface<OperatorCase> {};

// Each case checks the captured error first, then the result kind, then only the payload field
// that kind uses; kinds without a branch in the switch, such as undefined and unset, are checked
// by kind and error alone.
TEST_P(ValueOperators, GiveTheStatedResultAndError) {
    const OperatorCase& c = GetParam();
    SValue result = c.run();
    EXPECT_EQ(TakeError(), c.error) << c.name;
    // ASSERT ends the case on a kind mismatch, so the payload is never read through the wrong
    // member.
    ASSERT_EQ(result.Kind(), c.kind) << c.name;
    switch (c.kind) {
        case VALUE_REAL:
        case VALUE_BOOL: EXPECT_DOUBLE_EQ(result.real, c.number) << c.name; break;
        case VALUE_INT32: EXPECT_EQ(result.v32, static_cast<int32_t>(c.number)) << c.name; break;
        case VALUE_INT64: EXPECT_EQ(result.v64, static_cast<int64_t>(c.number)) << c.name; break;
        case VALUE_STRING: EXPECT_EQ(TextOf(result), c.text) << c.name; break;
        default: break;
    }
}

SValue Str(const char* s) { return SValue::String(s); }

// Writing index 0 into an undefined value makes it an array holding the real 1, printed as "{ { 1
// },  }" in the error texts below.
SValue OneElementArray() {
    SValue a;
    SValue one = SValue::Real(1);
    Code_SetIndexed(&a, &one, 0);
    return a;
}

// The rows fix the promotion rules: int32 and int64 results wrap, integer division by zero gives
// 0, an int64 value widens an int32 partner, a real constant added to an int32 loses its fraction
// while a real value keeps it, int32 minus an int constant gives a real, and on a bad operand the
// left side comes back unchanged with an error.
const OperatorCase kOperatorCases[] = {
    {"real times string repeats", [] { return 3.0 * Str("ab"); }, VALUE_STRING, 0, "ababab", ""},
    {"int32 value times string repeats", [] { SValue v = SValue::Int32(2); v *= Str("xy"); return v; }, VALUE_STRING, 0, "xyxy", ""},
    {"repeat count 0 gives empty", [] { return 0 * Str("ab"); }, VALUE_STRING, 0, "", ""},
    {"negative repeat count gives empty", [] { return -2.0 * Str("ab"); }, VALUE_STRING, 0, "", ""},
    {"string times number is an error", [] { return Str("ab") * 3; }, VALUE_STRING, 0, "ab",
     "invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
    {"string minus number", [] { return Str("10") - 4; }, VALUE_REAL, 6, nullptr, ""},
    {"string plus number is an error", [] { return Str("10") + 4; }, VALUE_STRING, 0, "10", "unable to add a number to string"},
    {"string plus number value is an error", [] { return Str("10") + SValue::Real(4); }, VALUE_STRING, 0, "10",
     "unable to add a number to string"},
    {"string plus string", [] { return Str("ab") + Str("cd"); }, VALUE_STRING, 0, "abcd", ""},
    {"string plus text constant", [] { SValue v = Str("ab"); v += "cd"; return v; }, VALUE_STRING, 0, "abcd", ""},
    {"real plus text constant parses it", [] { SValue v = SValue::Real(1); v += "2.5"; return v; }, VALUE_REAL, 3.5, nullptr, ""},
    {"int32 divided by int32 zero", [] { return SValue::Int32(7) / SValue::Int32(0); }, VALUE_INT32, 0, nullptr, ""},
    {"int32 min divided by -1 wraps", [] { return SValue::Int32(INT32_MIN) / SValue::Int32(-1); }, VALUE_INT32, INT32_MIN, nullptr, ""},
    {"int32 divided truncates", [] { return SValue::Int32(-7) / SValue::Int32(2); }, VALUE_INT32, -3, nullptr, ""},
    {"int32 divided by real", [] { return SValue::Int32(7) / SValue::Real(2); }, VALUE_REAL, 3.5, nullptr, ""},
    {"int32 divided by int64 widens", [] { return SValue::Int32(7) / SValue::Int64(2); }, VALUE_INT64, 3, nullptr, ""},
    {"int64 divided by int64 zero", [] { return SValue::Int64(7) / SValue::Int64(0); }, VALUE_INT64, 0, nullptr, ""},
    {"real divided by real zero is IEEE", [] { return SValue::Real(1) / 0.0; }, VALUE_REAL, INFINITY, nullptr, ""},
    {"int32 += real constant drops the fraction", [] { SValue v = SValue::Int32(5); v += 2.7; return v; }, VALUE_REAL, 7.0, nullptr, ""},
    {"int32 + real constant", [] { return SValue::Int32(5) + 2.7; }, VALUE_REAL, 7.0, nullptr, ""},
    {"int32 + real value keeps the fraction", [] { return SValue::Int32(5) + SValue::Real(2.7); }, VALUE_REAL, 7.7, nullptr, ""},
    {"bool += 1 stays bool", [] { SValue v = SValue::Bool(true); v += 1; return v; }, VALUE_BOOL, 2.0, nullptr, ""},
    {"int32 + int32 wraps", [] { return SValue::Int32(INT32_MAX) + SValue::Int32(1); }, VALUE_INT32, INT32_MIN, nullptr, ""},
    {"int32 += int constant", [] { SValue v = SValue::Int32(5); v += 3; return v; }, VALUE_INT32, 8, nullptr, ""},
    {"int64 += int constant", [] { SValue v = SValue::Int64(5); v += -3; return v; }, VALUE_INT64, 2, nullptr, ""},
    {"int32 += int64 constant keeps low bits", [] { SValue v = SValue::Int32(1); v += int64_t{0x100000001}; return v; }, VALUE_INT32, 2, nullptr, ""},
    {"int64 + real value becomes real", [] { return SValue::Int64(2) + SValue::Real(0.5); }, VALUE_REAL, 2.5, nullptr, ""},
    {"int32 - int constant becomes real", [] { return SValue::Int32(5) - 2; }, VALUE_REAL, 3, nullptr, ""},
    {"int32 - int32", [] { return SValue::Int32(5) - SValue::Int32(7); }, VALUE_INT32, -2, nullptr, ""},
    {"int64 - int64 constant", [] { return SValue::Int64(5) - int64_t{7}; }, VALUE_INT64, -2, nullptr, ""},
    {"int constant minus value", [] { return 10 - SValue::Int32(3); }, VALUE_REAL, 7, nullptr, ""},
    {"int32 times int64 widens", [] { return SValue::Int32(1 << 20) * SValue::Int64(1 << 20); }, VALUE_INT64, 1099511627776.0, nullptr, ""},
    {"int32 times int32 wraps", [] { return SValue::Int32(1 << 20) * SValue::Int32(1 << 11); }, VALUE_INT32, INT32_MIN, nullptr, ""},
    {"int64 constant times value", [] { return int64_t{3} * SValue::Int32(4); }, VALUE_INT64, 12, nullptr, ""},
    {"real or int", [] { SValue v = SValue::Real(5.9); v |= SValue::Int32(2); return v; }, VALUE_REAL, 7, nullptr, ""},
    {"int32 or", [] { SValue v = SValue::Int32(4); v |= SValue::Real(3); return v; }, VALUE_INT32, 7, nullptr, ""},
    {"increment string", [] { SValue v = Str("4"); ++v; return v; }, VALUE_REAL, 5, nullptr, ""},
    {"decrement int32 wraps", [] { SValue v = SValue::Int32(INT32_MIN); --v; return v; }, VALUE_INT32, INT32_MAX, nullptr, ""},
    {"float constant plus value", [] { return 1.5f + SValue::Real(1); }, VALUE_REAL, 2.5, nullptr, ""},
    {"value plus float", [] { return SValue_AddFloat(SValue::Real(1), 0.25f); }, VALUE_REAL, 1.25, nullptr, ""},
    // Unset and undefined operands: the operator's error, the left unchanged.
    {"undefined plus number", [] { return SValue() + 1; }, VALUE_UNDEFINED, 0, nullptr,
     "invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
    {"undefined plus undefined", [] { return SValue() + SValue(); }, VALUE_UNDEFINED, 0, nullptr,
     "invalid type for += lhs=undefined (type=5), rhs=undefined (type=5)"},
    {"unset minus number", [] { return SValue::Unset() - 1; }, VALUE_UNSET, 0, nullptr,
     "invalid type for -= lhs=unset (type=16777215), rhs=1 (type=0)"},
    {"increment undefined", [] { SValue v; ++v; return v; }, VALUE_UNDEFINED, 0, nullptr,
     "invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)"},
    {"real times undefined leaves the real", [] { return SValue::Real(5) * SValue(); }, VALUE_REAL, 5, nullptr,
     "REAL argument is undefined"},
    {"real plus unset leaves the real", [] { return SValue::Real(5) + SValue::Unset(); }, VALUE_REAL, 5, nullptr,
     "REAL argument is unset"},
    {"int32 minus unset leaves the int", [] { return SValue::Int32(5) - SValue::Unset(); }, VALUE_INT32, 5, nullptr,
     "I32 argument is unset"},
    {"real minus bad string leaves the real", [] { return SValue::Real(5) - Str("abc"); }, VALUE_REAL, 5, nullptr,
     "unable to convert string \"abc\" to number"},
    {"string minus undefined leaves the string", [] { return Str("10") - SValue(); }, VALUE_STRING, 0, "10",
     "REAL argument is undefined"},
    {"array plus number", [] { SValue a = OneElementArray(); a += 1; return SValue::Real(a.Kind()); }, VALUE_REAL, VALUE_ARRAY,
     nullptr, "invalid type for += lhs={ { 1 },  } (type=2), rhs=1 (type=0)"},
    {"number plus array", [] { return SValue::Real(1) + OneElementArray(); }, VALUE_REAL, 1, nullptr, "REAL argument is array"},
    {"real divided by pointer", [] { return SValue::Real(1) / SValue::Pointer(nullptr); }, VALUE_REAL, 1, nullptr,
     "invalid type for /= lhs=1 (type=0), rhs=(nil) (type=3)"},
};

// Each row becomes its own test, and PrintTo above gives its name in failure messages.
INSTANTIATE_TEST_SUITE_P(Table, ValueOperators, testing::ValuesIn(kOperatorCases));

using Value = CodeTest;

// With the extra bit in kind, the constant form reports invalid operands and leaves 2; the value
// form adds 1 and keeps the bit.
TEST_F(Value, ConstantFormsTakeTheErrorPathForMarkedCells) {
    SValue cell = SValue::Real(2);
    cell.kind |= VALUE_MARK_NESTED_LIST;
    cell += 1;
    EXPECT_EQ(TakeError(), "invalid type for += lhs=2 (type=0), rhs=1 (type=0)");
    EXPECT_EQ(cell.real, 2.0);
    // The value forms read the kind through its low bits.
    cell += SValue::Real(1);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(cell.real, 3.0);
    EXPECT_EQ(cell.kind, VALUE_REAL | VALUE_MARK_NESTED_LIST);
}

// 3.000001 lies within the epsilon of 3, so == and both non-strict comparisons hold while < and >
// fail; 3.5 is far enough away to compare normally.
TEST_F(Value, ComparisonOperatorsUseTheGlobalEpsilon) {
    SValue v = SValue::Real(3.000001);
    EXPECT_TRUE(v == 3);
    EXPECT_FALSE(v < 3);
    EXPECT_TRUE(v <= 3);
    EXPECT_TRUE(v >= 3);
    EXPECT_FALSE(v > 3);
    EXPECT_TRUE(v < 3.5);
    EXPECT_TRUE(2 < v);
    EXPECT_TRUE(SValue_IntGreaterThan(4, v));
    EXPECT_TRUE(SValue::Int64(5) == int64_t{5});
    EXPECT_TRUE(SValue::Int64(5) >= int64_t{5});
    EXPECT_TRUE(SValue::Int64(4) < int64_t{5});
    EXPECT_EQ(TakeError(), "");
    // Relational operators report a failed string parse; equality does not.
    EXPECT_FALSE(SValue::String("abc") == 1);
    EXPECT_EQ(TakeError(), "");
    EXPECT_FALSE(SValue::String("abc") < 1);
    // The relational form words its message with "float", unlike the "number" the arithmetic
    // operators use.
    EXPECT_EQ(TakeError(), "unable to convert string \"abc\" to float");
}

TEST_F(Value, KindNames) {
    // Kinds 0 to 14 each have a name; 15 and the unset kind both fall back to "unknown".
    const struct {
        uint32_t kind;
        const char* name;
    } cases[] = {{0, "number"},   {1, "string"}, {2, "array"},  {3, "ptr"},      {4, "vec3"},     {5, "undefined"},
                 {6, "object"},   {7, "int32"},  {8, "vec4"},   {9, "vec44"},    {10, "int64"},   {11, "accessor"},
                 {12, "null"},    {13, "bool"},  {14, "iterator"}, {15, "unknown"}, {VALUE_UNSET, "unknown"}};
    for (const auto& c : cases) {
        SValue v;
        v.v64 = 0;
        v.kind = c.kind;
        EXPECT_STREQ(v.KindName(), c.name) << c.kind;
        v.kind = VALUE_UNDEFINED;  // nothing to release
    }
}

// For these five kinds the copy constructor copies only flags and kind; the payload stays as the
// 0xAB fill left by memset, which the check on v64 detects.
TEST_F(Value, CopyOfPayloadlessKindsCopiesOnlyFlagsAndKind) {
    for (uint32_t kind : {4u, 8u, 9u, 11u, 12u}) {
        SValue source;
        source.v64 = 0x1111111111111111;
        source.flags = 0x20;
        source.kind = kind;
        alignas(SValue) unsigned char storage[sizeof(SValue)];
        memset(storage, 0xAB, sizeof storage);
        // The filled bytes must reach memory: the copy is inline, and a store
        // just before an object's construction may otherwise be dropped.
        asm volatile("" : : "r"(storage) : "memory");
        SValue* copy = new (storage) SValue(source);
        EXPECT_EQ(copy->flags, 0x20u);
        EXPECT_EQ(copy->kind, kind);
        EXPECT_EQ(static_cast<uint64_t>(copy->v64), 0xABABABABABABABABull) << kind;
        copy->kind = VALUE_UNDEFINED;
        source.kind = VALUE_UNDEFINED;
    }
}

// Copy construction and assignment both add a reference to the same record, giving a count of 3,
// and leaving the block brings it back to 1.
TEST_F(Value, CopiesShareStringsUntilTheLastRelease) {
    SValue a = SValue::String("shared");
    {
        SValue b(a);
        SValue c;
        c = b;
        EXPECT_EQ(a.pString, c.pString);
        EXPECT_EQ(RefCount(a), 3);
    }
    EXPECT_EQ(RefCount(a), 1);
    a.SetReal(1);  // the last release frees the record (checked by the leak sanitizer)
}

// Self-assignment must not drop the only reference before taking it again, which would free the
// record; a count still at 1 also shows no reference was added.
TEST_F(Value, SelfAssignmentKeepsTheValue) {
    SValue s = SValue::String("me");
    SValue& alias = s;
    s = alias;
    EXPECT_EQ(TextOf(s), "me");
    EXPECT_EQ(RefCount(s), 1);
}

TEST_F(Value, AssigningAnElementToTheOnlyHolderOfItsArrayKeepsTheElement) {
    // a = a[0] where a holds the only reference: the element outlives the array.
    SValue a;
    SValue text = SValue::String("kept");
    Code_SetIndexed(&a, &text, 0);
    text.SetReal(0);
    // Holds only if the element is taken before a's old array is released; that release would free
    // the element a[0] points at.
    a = *a[0];
    EXPECT_EQ(TextOf(a), "kept");
    EXPECT_EQ(RefCount(a), 1);

    // The same with a nested array as the element.
    SValue outer;
    SValue inner;
    SValue one = SValue::Real(1);
    Code_SetIndexed(&inner, &one, 2);
    Code_SetIndexed(&outer, &inner, 0);
    // inner gives up its reference, so the outer array's element is the only holder of the nested
    // array.
    inner.SetUndefined();
    outer = *outer[0];
    ASSERT_EQ(outer.Kind(), VALUE_ARRAY);
    EXPECT_EQ(RefCount(outer), 1);
    // Index 2 was written into an empty row, so the row grew to length 3 with the real 1 at the
    // end.
    EXPECT_EQ(outer.pArray->rows[0].length, 3);
    EXPECT_EQ(outer.pArray->rows[0].items[2].real, 1.0);
}

// Both forms are given a pointer into s's own record, so the text must be copied before that
// record is released.
TEST_F(Value, AssigningTheOwnTextOfAStringValue) {
    SValue s = SValue::String("text");
    s = s.pString->text;
    EXPECT_EQ(TextOf(s), "text");
    s.SetString(s.pString->text);
    EXPECT_EQ(TextOf(s), "text");
}

// Counts its own destructions through the caller's int, so the test sees how often an owned
// pointer is deleted.
class CountedPointee : public IValueOwned {
public:
    explicit CountedPointee(int* deletions) : m_deletions(deletions) {}
    ~CountedPointee() override { ++*m_deletions; }

private:
    int* m_deletions;
};

// The flag stays only on the value SetPointer was told owns the pointer; copies and assignments
// share the pointer without it, so the three values leaving scope delete it once.
TEST_F(Value, OwnedPointerIsDeletedOnceWhateverIsCopied) {
    int deletions = 0;
    {
        SValue owner;
        owner.SetPointer(new CountedPointee(&deletions), true);
        SValue copy(owner);
        SValue assigned;
        assigned = owner;
        EXPECT_EQ(copy.ptr, owner.ptr);
        EXPECT_EQ(copy.flags & VALUE_FLAG_OWNED, 0u);
        EXPECT_EQ(assigned.flags & VALUE_FLAG_OWNED, 0u);
    }
    EXPECT_EQ(deletions, 1);
}

// Storing element into the array adds a reference to its record; SetString releases the array
// first, which drops that count back to 1, and it resets flags.
TEST_F(Value, SetStringReleasesAHeldArrayFirst) {
    SValue v;
    SValue element = SValue::String("e");
    Code_SetIndexed(&v, &element, 0);
    EXPECT_EQ(RefCount(element), 2);
    v.SetString("now a string");
    EXPECT_EQ(RefCount(element), 1);
    EXPECT_EQ(TextOf(v), "now a string");
    EXPECT_EQ(v.flags, 0u);
}

// SetStringRecord takes a reference on the given record; the count still at 2 after passing v's
// own record shows it neither frees that record nor adds a reference.
TEST_F(Value, SetStringRecordSharesTheRecord) {
    SValue kept = SValue::String("kept text");
    SValue v = SValue::Real(1);
    v.SetStringRecord(kept.pString);
    EXPECT_EQ(v.pString, kept.pString);
    EXPECT_EQ(RefCount(kept), 2);
    v.SetStringRecord(v.pString);  // its own record: still alive
    EXPECT_EQ(RefCount(kept), 2);
}

// An out-of-range index reports an error and returns a scratch undefined value rather than null,
// so callers can dereference the result without a check.
TEST_F(Value, IndexErrorsGiveAScratchValueNotNull) {
    SValue a;
    SValue one = SValue::Real(1);
    Code_SetIndexed(&a, &one, 1);
    SValue* element = a[5];
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(TakeError(), "second index out of bounds request 0,5 maximum size is 1");
    // A caller writing through it harms nothing, and the next one sees undefined.
    *element = SValue::String("scribble");
    // Scaling by ARRAY_ROW_STRIDE makes the index select row 3, which fails the first-index check
    // rather than the second.
    element = a[3 * ARRAY_ROW_STRIDE];
    EXPECT_EQ(TakeError(), "first index out of bounds request 3 maximum size is 1");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Kind(), VALUE_UNDEFINED);

    SValue notArray = SValue::Real(4);
    // Indexing a non-array gives back the value itself along with the error.
    EXPECT_EQ(notArray[0], &notArray);
    EXPECT_EQ(TakeError(), "trying to index variable that is not an array");
}

// Index 0 was never written and prints as 0; the bool true prints as 1 with type 13.
TEST_F(Value, ReportInvalidOperandsPrintsBothValues) {
    SValue arr;
    SValue two = SValue::Int32(2);
    Code_SetIndexed(&arr, &two, 1);
    ReportInvalidOperands("/=", arr, SValue::Bool(true));
    EXPECT_EQ(TakeError(), "invalid type for /= lhs={ { 0,2 },  } (type=2), rhs=1 (type=13)");
}

// Reals are written with two decimals, string text is appended as is and the buffer grows past 300
// characters; undefined is refused with an error and leaves the length at 9 + 300 = 309.
TEST_F(Value, TextBufferGrowsAndAppendsValues) {
    STextBuffer buffer;
    buffer.AppendValue(SValue::Real(2.5));
    buffer.Append(" and ");
    buffer.AppendValue(SValue::String(std::string(300, 'x').c_str()));
    EXPECT_EQ(std::string(buffer.Text()), "2.50 and " + std::string(300, 'x'));
    EXPECT_GE(buffer.capacity, buffer.length + 1);
    EXPECT_EQ(TakeError(), "");
    buffer.AppendValue(SValue());
    EXPECT_EQ(TakeError(), "unable to add undefined to a string");
    EXPECT_EQ(buffer.length, 309);
}

// Asking for 10 on an empty buffer gives 15; the second, larger growth must keep the text already
// written.
TEST_F(Value, ReserveGrowsByHalfAgain) {
    STextBuffer buffer;
    buffer.Reserve(10);
    EXPECT_EQ(buffer.capacity, 15);
    buffer.Append("0123456789");
    buffer.Reserve(10);  // 15 - 10 - 1 < 10: grows to max(22, 30)
    EXPECT_EQ(buffer.capacity, 30);
    EXPECT_STREQ(buffer.Text(), "0123456789");
}

}  // namespace
