// Value conversions, text readers, value text, string repetition, integer
// bases and value serialisation through a buffer.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "CodeTestSupport.h"

namespace {

using Convert = CodeTest;

// String builder for the case tables.
SValue Str(const char* s) { return SValue::String(s); }

// A string value with no record. The conversions below read it quietly: 0 as a number and empty as
// text, with no error raised.
SValue StringWithoutRecord() {
    SValue v;
    v.pString = nullptr;
    v.kind = VALUE_STRING;
    return v;
}

// Builds a one-row array by writing the items at indices 0, 1, 2 and so on. The first
// Code_SetIndexed on the undefined value creates the array.
SValue ArrayOf(std::initializer_list<double> items) {
    SValue a;
    int i = 0;
    for (double d : items) {
        SValue item = SValue::Real(d);
        Code_SetIndexed(&a, &item, i++);
    }
    return a;
}

// A bare value of the given kind with all payload bits zero, for kinds without a builder.
SValue OfKind(uint32_t kind) {
    SValue v;
    v.v64 = 0;
    v.kind = kind;
    return v;
}

// ---- numbers from values ----------------------------------------------------------

struct IntCase {
    // The error field is the exact message TakeError must return, "" when none is raised.
    const char* name;
    SValue value;
    int64_t expected;
    const char* error;
};

TEST_F(Convert, ToInt32) {
    // Reals truncate and saturate at the int32 limits. Strings skip blanks, read the leading
    // number and keep its low 32 bits, so 2^32 + 1 gives 1. int64 0x1FFFFFFFF keeps its low 32
    // bits, all ones, which is -1. A pointer keeps its low bits, 0x100000005 giving 5. Kinds with
    // no rule report their kind number.
    const IntCase cases[] = {
        {"real 3e9 saturates", SValue::Real(3e9), INT32_MAX, ""},
        {"real -3e9 saturates", SValue::Real(-3e9), INT32_MIN, ""},
        {"real truncates", SValue::Real(-2.9), -2, ""},
        {"NaN", SValue::Real(NAN), 0, ""},
        {"bool", SValue::Bool(true), 1, ""},
        {"string with trailing text", Str("12abc"), 12, ""},
        {"string with blanks and sign", Str("  -42"), -42, ""},
        {"string of a real", Str("12.9"), 12, ""},
        {"string of no number", Str("abc"), 0, "unable to convert string \"abc\" to integer"},
        {"empty string", Str(""), 0, "unable to convert string \"\" to integer"},
        {"string keeps the low 32 bits", Str("4294967297"), 1, ""},
        {"string without record", StringWithoutRecord(), 0, ""},
        {"array", ArrayOf({1}), 0, "I32 argument is array"},
        {"pointer low bits", SValue::Pointer(reinterpret_cast<void*>(0x100000005)), 5, ""},
        {"undefined", SValue(), 0, "I32 argument is undefined"},
        {"object", OfKind(VALUE_OBJECT), 0, "I32 argument incorrect type 6"},
        {"int32", SValue::Int32(-7), -7, ""},
        {"int64 low bits", SValue::Int64(0x1FFFFFFFF), -1, ""},
        {"unset", SValue::Unset(), 0, "I32 argument is unset"},
        {"vec3", OfKind(VALUE_VEC3), 0, "I32 argument incorrect type 4"},
    };
    // TakeError clears the error it returns, so each case starts with none pending.
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToInt32(), c.expected) << c.name;
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
}

// Unlike ToInt32, ToInt64 keeps the whole pointer and sign-extends int32. Its messages use the
// INT64 prefix for arrays and I64 for the rest.
TEST_F(Convert, ToInt64) {
    const IntCase cases[] = {
        {"real", SValue::Real(-2.9), -2, ""},
        {"huge real saturates", SValue::Real(1e30), INT64_MAX, ""},
        {"string", Str("9000000000"), 9000000000LL, ""},
        {"bad string", Str("x"), 0, "unable to convert string \"x\" to int64"},
        {"array", ArrayOf({1}), 0, "INT64 argument is array"},
        {"pointer", SValue::Pointer(reinterpret_cast<void*>(0x100000005)), 0x100000005, ""},
        {"undefined", SValue(), 0, "I64 argument is undefined"},
        {"int32 sign-extends", SValue::Int32(-1), -1, ""},
        {"unset", SValue::Unset(), 0, "I64 argument is unset"},
        {"null", OfKind(VALUE_NULL), 0, "I64 argument incorrect type 12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToInt64(), c.expected) << c.name;
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
}

// Strings read leading blanks and an exponent and stop at trailing text: " 1.5e3xyz" gives 1500.
TEST_F(Convert, ToReal) {
    const struct {
        const char* name;
        SValue value;
        double expected;
        const char* error;
    } cases[] = {
        {"real", SValue::Real(2.5), 2.5, ""},
        {"string", Str(" 1.5e3xyz"), 1500, ""},
        {"bad string", Str("abc"), 0, "unable to convert string \"abc\" to number"},
        {"string without text", StringWithoutRecord(), 0, ""},
        {"array", ArrayOf({1}), 0, "REAL argument is array"},
        {"int64", SValue::Int64(-5), -5, ""},
        {"undefined", SValue(), 0, "REAL argument is undefined"},
        {"object", OfKind(VALUE_OBJECT), 0, "REAL argument incorrect type 6"},
        {"unset", SValue::Unset(), 0, "REAL argument is unset"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToReal(), c.expected) << c.name;
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
}

// Reals are true only above 0.5, so 0.6 is true and 0.5 false. Strings take true or false in any
// case, or number text judged the same way. Negative int64 is false, and undefined is false
// without an error.
TEST_F(Convert, ToBool) {
    const struct {
        const char* name;
        SValue value;
        bool expected;
        const char* error;
    } cases[] = {
        {"0.6", SValue::Real(0.6), true, ""},
        {"0.5", SValue::Real(0.5), false, ""},
        {"TRUE", Str("TRUE"), true, ""},
        {"False", Str("False"), false, ""},
        {"number text", Str(" 0.6"), true, ""},
        {"yes", Str("yes"), false, "unable to convert string \"yes\" to bool"},
        {"array", ArrayOf({1}), false, "bool argument is array"},
        {"pointer", SValue::Pointer(nullptr), false, "bool argument is ptr"},
        {"undefined is false without error", SValue(), false, ""},
        {"int32", SValue::Int32(2), true, ""},
        {"negative int64", SValue::Int64(-2), false, ""},
        {"unset", SValue::Unset(), false, "bool argument is unset"},
        {"object", OfKind(VALUE_OBJECT), false, "bool argument incorrect type 6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.ToBool(), c.expected) << c.name;
        EXPECT_EQ(TakeError(), c.error) << c.name;
    }
}

// Strings are read as hexadecimal, "ff" giving 255, and text that is not hexadecimal gives null.
// Reals truncate, 16.7 giving 16. Int32 -1 sign-extends to a pointer of all one bits. An object
// yields its ptr payload.
TEST_F(Convert, ToPointer) {
    EXPECT_EQ(Str("ff").ToPointer(), reinterpret_cast<void*>(255));
    EXPECT_EQ(Str("zz").ToPointer(), nullptr);  // never an error
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(SValue::Real(16.7).ToPointer(), reinterpret_cast<void*>(16));
    EXPECT_EQ(SValue::Int32(-1).ToPointer(), reinterpret_cast<void*>(intptr_t{-1}));
    SValue object = OfKind(VALUE_OBJECT);
    object.ptr = &object;
    EXPECT_EQ(object.ToPointer(), &object);
    EXPECT_EQ(SValue().ToPointer(), nullptr);
    EXPECT_EQ(TakeError(), "PTR argument is undefined");
    EXPECT_EQ(ArrayOf({1}).ToPointer(), nullptr);
    EXPECT_EQ(TakeError(), "PTR argument is array");
    EXPECT_EQ(OfKind(VALUE_VEC4).ToPointer(), nullptr);
    EXPECT_EQ(TakeError(), "PTR argument incorrect type 8");
}

// ---- text readers ---------------------------------------------------------------------

TEST_F(Convert, TextReaders) {
    // A failed Text_ToBool leaves the output as it was.
    bool b = false;
    EXPECT_TRUE(Text_ToBool(" 0.6", &b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(Text_ToBool("TRUE", &b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(Text_ToBool("fAlSe", &b));
    EXPECT_FALSE(b);
    b = true;
    EXPECT_FALSE(Text_ToBool("yes", &b));
    EXPECT_TRUE(b);  // unchanged

    int32_t i = 0;
    EXPECT_TRUE(Text_ToInt32("12.9", &i));
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(Text_ToInt32("", &i));
    int64_t l = 0;
    EXPECT_TRUE(Text_ToInt64("-9000000000", &l));
    EXPECT_EQ(l, -9000000000LL);
    double d = 0;
    // A hexadecimal prefix is accepted, "0x10" giving 16; text of blanks alone fails.
    EXPECT_TRUE(Text_ToReal("0x10", &d));
    EXPECT_EQ(d, 16.0);
    EXPECT_FALSE(Text_ToReal("   ", &d));

    // The second argument only decides whether a failure is reported. The failed flag is set
    // either way, and the result is 0.
    bool failed = false;
    EXPECT_EQ(String_ToReal("abc", false, &failed), 0.0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(TakeError(), "");
    String_ToReal("abc", true, &failed);
    EXPECT_EQ(TakeError(), "unable to convert string \"abc\" to float");
    EXPECT_EQ(String_ToReal("2.5", true, &failed), 2.5);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(String_ToBool("maybe", true, &failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(TakeError(), "unable to convert string \"maybe\" to bool");
    EXPECT_EQ(String_ToInt64("x1", true, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(TakeError(), "unable to convert string \"x1\" to int64");
}

// Numbers are read and printed the "C" way whatever the process locale (a
// locale with a decimal comma would read "2.5" as 2 and print 2,50).
TEST_F(Convert, NumbersIgnoreTheProcessLocale) {
    // Builds a German locale with localedef into a temporary directory and points LOCPATH at it.
    // The test is skipped when the tool, the locale or its decimal comma is not there.
    std::string dir = testing::TempDir() + "vnlocale";
    std::string command = "localedef -i de_DE -f UTF-8 -c " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (system(("mkdir -p " + dir).c_str()) != 0 || system(command.c_str()) != 0) GTEST_SKIP() << "localedef not available";
    setenv("LOCPATH", dir.c_str(), 1);
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no decimal-comma locale";
    char probe[16];
    // The probe confirms that snprintf itself now prints 2,50, so the checks below really run
    // under a comma locale.
    snprintf(probe, sizeof probe, "%.2f", 2.5);
    if (std::string(probe) != "2,50") GTEST_SKIP() << "locale has no decimal comma";

    EXPECT_EQ(Str("2.5").ToReal(), 2.5);
    EXPECT_EQ(Printed(SValue::Real(2.5)), "2.50");
    bool b = false;
    EXPECT_TRUE(Text_ToBool("0.75", &b));
    EXPECT_TRUE(b);
    EXPECT_EQ(Value_Compare(SValue::Real(0.5), Str("0.5"), 1, 1e-5), 0);
    EXPECT_EQ(TakeError(), "");
    // Puts the process back on "C", so later tests do not run under the comma locale.
    setlocale(LC_ALL, "C");
}

// ---- value text ------------------------------------------------------------------------

TEST_F(Convert, ValueText) {
    // Reals print with two decimals unless whole: 2.5 gives "2.50", 3.14159 gives "3.14", 7.0
    // gives "7", and -0.0 gives "0". Reals past the int64 range print the int64 limits. Arrays
    // print each row braced and followed by a comma.
    const struct {
        SValue value;
        const char* text;
    } cases[] = {
        {SValue::Real(2.5), "2.50"},
        {SValue::Real(3.14159), "3.14"},
        {SValue::Real(-0.0), "0"},
        {SValue::Real(7.0), "7"},
        {SValue::Real(-12.0), "-12"},
        {SValue::Real(1e300), "9223372036854775807"},
        {SValue::Real(-INFINITY), "-9223372036854775808"},
        {SValue::Real(std::fabs(NAN)), "nan"},
        {Str("plain"), "plain"},
        {StringWithoutRecord(), ""},
        {SValue(), "undefined"},
        {SValue::Int32(-5), "-5"},
        {SValue::Int64(1LL << 40), "1099511627776"},
        {SValue::Bool(true), "1"},
        {SValue::Bool(false), "0"},
        {OfKind(VALUE_OBJECT), "null"},
        {OfKind(VALUE_VEC3), ""},
        {OfKind(VALUE_NULL), ""},
        {ArrayOf({1, 2, 3}), "{ { 1,2,3 },  }"},
        {ArrayOf({0.5}), "{ { 0.50 },  }"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printed(c.value), c.text);
    EXPECT_EQ(TakeError(), "");

    // Unset prints as empty text and raises an error, unlike undefined.
    EXPECT_EQ(Printed(SValue::Unset()), "");
    EXPECT_EQ(TakeError(), "STRING argument is unset");

    SValue array;
    Code_SetIndexed(&array, &array, 0);  // no array yet: stores the undefined value
    EXPECT_EQ(Printed(array), "{ { undefined },  }");
}

// The inner array prints in place of its element. Printing twice gives the same text, so whatever
// tracks arrays already printed is reset for each outermost call.
TEST_F(Convert, NestedAndSelfContainingArrays) {
    SValue inner = ArrayOf({1, 2});
    SValue outer = ArrayOf({0});
    Code_SetIndexed(&outer, &inner, 1);
    EXPECT_EQ(Printed(outer), "{ { 0,{ { 1,2 },  } },  }");
    EXPECT_EQ(Printed(outer), "{ { 0,{ { 1,2 },  } },  }");  // every outermost print starts afresh

    // An array holding itself prints the inner occurrence as { undefined }.
    SValue self = ArrayOf({1});
    // Code_ElementForWrite returns slot 1, growing the row, and a copy of self is constructed
    // there. The array's own record is now one of its elements.
    SValue* element = Code_ElementForWrite(&self, 1);
    new (element) SValue(self);
    EXPECT_EQ(Printed(self), "{ { 1,{ undefined } },  }");
    // Break the cycle so the records are freed.
    element->SetReal(0);
}

// AppendText writes at the position and grows the Code_Alloc buffer when needed. Here the 8
// letters plus "1.50" leave the position at 12, and the capacity must be at least 13 to hold the
// terminator.
TEST_F(Convert, TextGrowsACallerBuffer) {
    char* text = static_cast<char*>(Code_Alloc(4));
    int capacity = 4;
    int position = 0;
    text[0] = '\0';
    Str("abcdefgh").AppendText(text, position, capacity);
    SValue::Real(1.5).AppendText(text, position, capacity);
    EXPECT_STREQ(text, "abcdefgh1.50");
    EXPECT_EQ(position, 12);
    EXPECT_GE(capacity, 13);
    Code_Free(text);
}

// ---- strings from numbers ----------------------------------------------------------------

TEST_F(Convert, StringRepeat) {
    // Code_StringRepeat stores the result in its count operand: 3 times "ab" is "ababab". When
    // that text is then used as the count, it does not parse, so the result is empty; TakeError
    // drains the error raised. A piece that is not a string also gives empty.
    SValue v = SValue::Int32(3);
    SValue piece = Str("ab");
    Code_StringRepeat(&v, &piece);
    EXPECT_EQ(TextOf(v), "ababab");
    Code_StringRepeat(&v, &v);  // "ababab" parses to no count: empty
    EXPECT_EQ(TextOf(v), "");
    TakeError();
    SValue n = SValue::Real(2);
    SValue notString = SValue::Real(5);
    Code_StringRepeat(&n, &notString);
    EXPECT_EQ(TextOf(n), "");
}

// Bases outside 2 to 36, here 1 and 37, give empty text. Negatives get a minus sign, and INT32_MIN
// prints fully in base 2 and base 10.
TEST_F(Convert, IntToBase) {
    const struct {
        int32_t value;
        int base;
        const char* text;
    } cases[] = {
        {-255, 16, "-ff"}, {255, 16, "ff"},  {0, 10, "0"},   {35, 36, "z"},    {5, 2, "101"},
        {INT32_MIN, 2, "-10000000000000000000000000000000"}, {INT32_MIN, 10, "-2147483648"},
        {10, 1, ""},       {10, 37, ""},
    };
    for (const auto& c : cases) {
        // 40 characters fit 32 binary digits, a sign and the terminator.
        char out[40];
        EXPECT_STREQ(Code_IntToBase(c.value, out, c.base), c.text) << c.value << " base " << c.base;
    }
}

// ---- serialisation ----------------------------------------------------------------------

// A growing memory buffer with the typed items the serialiser uses.
class MemoryBuffer : public IBuffer {
public:
    // Bytes written so far and the next position for both reading and writing.
    std::vector<unsigned char> bytes;
    size_t position = 0;

    // U32 keeps the low 32 bits of ToInt64. Strings are written with their terminator, and a
    // missing record is written as empty text. Any other type returns -1.
    int Write(int type, const SValue& value) override {
        switch (type) {
            case eBuffer_U32: { uint32_t v = static_cast<uint32_t>(value.ToInt64()); Put(&v, 4); return 0; }
            case eBuffer_S32: { int32_t v = value.ToInt32(); Put(&v, 4); return 0; }
            case eBuffer_F64: { double v = value.ToReal(); Put(&v, 8); return 0; }
            case eBuffer_U64: { int64_t v = value.ToInt64(); Put(&v, 8); return 0; }
            case eBuffer_String: {
                const char* t = (value.pString && value.pString->text) ? value.pString->text : "";
                Put(t, strlen(t) + 1);
                return 0;
            }
            default: return -1;
        }
    }
    // A read past the end returns -1 and leaves -3 in the result through Fail. A string read stops
    // at a zero byte or at the end, then steps past the terminator.
    int Read(int type, SValue& result) override {
        switch (type) {
            case eBuffer_U32: { uint32_t v; if (!Get(&v, 4)) return Fail(result); result.SetInt64(v); return 0; }
            case eBuffer_S32: { int32_t v; if (!Get(&v, 4)) return Fail(result); result.SetInt32(v); return 0; }
            case eBuffer_F64: { double v; if (!Get(&v, 8)) return Fail(result); result.SetReal(v); return 0; }
            case eBuffer_U64: { int64_t v; if (!Get(&v, 8)) return Fail(result); result.SetInt64(v); return 0; }
            case eBuffer_String: {
                if (position >= bytes.size()) return Fail(result);
                std::string s;
                while (position < bytes.size() && bytes[position]) s += static_cast<char>(bytes[position++]);
                ++position;
                result.SetString(s.c_str());
                return 0;
            }
            default: return -1;
        }
    }
    // The whence argument is ignored: the offset becomes the absolute position and is returned.
    int Seek(int, int offset) override { return static_cast<int>(position = static_cast<size_t>(offset)); }
    int GetPosition() const override { return static_cast<int>(position); }

private:
    // Put inserts at the position instead of overwriting, so bytes already after it move along.
    void Put(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.begin() + static_cast<long>(position), b, b + n);
        position += n;
    }
    bool Get(void* p, size_t n) {
        // A read that would pass the end fails without moving the position.
        if (position + n > bytes.size()) return false;
        memcpy(p, bytes.data() + position, n);
        position += n;
        return true;
    }
    static int Fail(SValue& result) {
        result.SetReal(-3);
        return -1;
    }
};

// Raw signed 32-bit words, then back to the start for reading.
void WriteWords(MemoryBuffer& buffer, const std::vector<int32_t>& words) {
    for (int32_t word : words) buffer.Write(eBuffer_S32, SValue::Int32(word));
    // Rewinds so that ReadFromBuffer starts at the first word.
    buffer.Seek(eBuffer_SeekStart, 0);
}

// Writes the value, rewinds, reads it into a fresh value and checks that the reader used exactly
// the bytes the writer produced.
SValue RoundTrip(const SValue& value, MemoryBuffer& buffer) {
    value.WriteToBuffer(&buffer);
    buffer.Seek(eBuffer_SeekStart, 0);
    SValue back;
    EXPECT_TRUE(back.ReadFromBuffer(&buffer));
    EXPECT_EQ(buffer.position, buffer.bytes.size());
    return back;
}

TEST_F(Convert, SerialisedValuesComeBackTheSame) {
    {
        MemoryBuffer buffer;
        SValue back = RoundTrip(SValue::Int32(-77), buffer);
        EXPECT_EQ(back.Kind(), VALUE_INT32);
        EXPECT_EQ(back.v32, -77);
        // 8 bytes: a 32-bit kind word, the same layout WriteWords builds by hand, then the 32-bit
        // value.
        EXPECT_EQ(buffer.bytes.size(), 8u);
    }
    {
        MemoryBuffer buffer;
        SValue back = RoundTrip(SValue::Pointer(reinterpret_cast<void*>(0xFEDCBA9876543210)), buffer);
        EXPECT_EQ(back.Kind(), VALUE_PTR);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(back.ptr), 0xFEDCBA9876543210u);
    }
    {
        MemoryBuffer buffer;
        SValue back = RoundTrip(SValue::Bool(true), buffer);
        EXPECT_EQ(back.Kind(), VALUE_BOOL);
        // A bool comes back with its payload in real, 1.0 for true.
        EXPECT_EQ(back.real, 1.0);
    }
    {
        MemoryBuffer buffer;
        SValue back = RoundTrip(SValue::Int64(INT64_MIN), buffer);
        EXPECT_EQ(back.Kind(), VALUE_INT64);
        EXPECT_EQ(back.v64, INT64_MIN);
    }
    {
        MemoryBuffer buffer;
        SValue back = RoundTrip(Str("text"), buffer);
        EXPECT_EQ(TextOf(back), "text");
        // The length is restored along with the text.
        EXPECT_EQ(back.pString->length, 4);
    }
    {
        MemoryBuffer buffer;
        SValue back = RoundTrip(StringWithoutRecord(), buffer);
        EXPECT_EQ(TextOf(back), "\x04");
    }
    {
        MemoryBuffer buffer;
        SValue back = RoundTrip(SValue(), buffer);
        EXPECT_EQ(back.Kind(), VALUE_UNDEFINED);
    }
}

// Element 0 holds "s", and row 2 holds inner at column 1, which leaves row 1 empty and 3 rows in
// all. The copy that is read back owns its own record with a count of 1 and prints like the
// original.
TEST_F(Convert, SerialisedArraysKeepTheirShape) {
    SValue inner = ArrayOf({1.5, 2});
    SValue outer;
    SValue text = Str("s");
    Code_SetIndexed(&outer, &text, 0);
    Code_SetIndexed(&outer, &inner, 2 * ARRAY_ROW_STRIDE + 1);
    MemoryBuffer buffer;
    SValue back = RoundTrip(outer, buffer);
    ASSERT_EQ(back.Kind(), VALUE_ARRAY);
    EXPECT_EQ(back.pArray->owner, &back);
    EXPECT_EQ(back.pArray->refCount, 1);
    EXPECT_EQ(Printed(back), Printed(outer));
    EXPECT_EQ(back.pArray->rowCount, 3);
    EXPECT_EQ(back.pArray->rows[1].length, 0);

    // A value without a record reads back as an empty array, and what follows it
    // is still in step.
    SValue empty;
    empty.pArray = nullptr;
    empty.kind = VALUE_ARRAY;
    MemoryBuffer second;
    empty.WriteToBuffer(&second);
    SValue::Int32(9).WriteToBuffer(&second);
    second.Seek(eBuffer_SeekStart, 0);
    SValue a, b;
    EXPECT_TRUE(a.ReadFromBuffer(&second));
    EXPECT_TRUE(b.ReadFromBuffer(&second));
    EXPECT_EQ(a.Kind(), VALUE_ARRAY);
    EXPECT_EQ(a.pArray->rowCount, 0);
    EXPECT_EQ(b.v32, 9);
}

TEST_F(Convert, MalformedBuffersFailCleanly) {
    // Truncated: an array whose elements stop half way.
    SValue whole = ArrayOf({1, 2, 3});
    MemoryBuffer buffer;
    whole.WriteToBuffer(&buffer);
    buffer.bytes.resize(buffer.bytes.size() - 10);
    buffer.Seek(eBuffer_SeekStart, 0);
    SValue back;
    EXPECT_FALSE(back.ReadFromBuffer(&buffer));
    EXPECT_EQ(back.Kind(), VALUE_ARRAY);  // what could be read, freed with the value

    // A huge row count with nothing behind it ends at the first failed read.
    MemoryBuffer huge;
    // A kind word and a row count with no rows behind them.
    WriteWords(huge, {VALUE_ARRAY, 0x7FFFFFFF});
    SValue big;
    EXPECT_FALSE(big.ReadFromBuffer(&huge));

    // So does a row longer than any row can be.
    MemoryBuffer longRow;
    // A kind word, one row and a row length of 0x7FFFFFFF.
    WriteWords(longRow, {VALUE_ARRAY, 1, 0x7FFFFFFF});
    SValue tooLong;
    EXPECT_FALSE(tooLong.ReadFromBuffer(&longRow));

    // Nesting deeper than any saved value is refused instead of recursing on.
    MemoryBuffer deep;
    std::vector<int32_t> words;
    // Each triple is a kind word, one row and a row length of one, and the next triple is that
    // single element, so the buffer nests 100000 arrays deep.
    for (int i = 0; i < 100000; ++i) words.insert(words.end(), {VALUE_ARRAY, 1, 1});
    WriteWords(deep, words);
    SValue nested;
    EXPECT_FALSE(nested.ReadFromBuffer(&deep));

    // An empty buffer: the first read fails, and the value stays undefined.
    MemoryBuffer nothing;
    SValue none;
    EXPECT_FALSE(none.ReadFromBuffer(&nothing));
    EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
}

// Each string is written as a 32-bit length that counts the terminator, then the bytes and a zero.
// Null is written as "<null>", 6 characters plus the zero giving 7, and "ab" gives 3.
TEST_F(Convert, DebugWriteString) {
    MemoryBuffer buffer;
    Debug_WriteString(&buffer, nullptr);
    Debug_WriteString(&buffer, "ab");
    const unsigned char expected[] = {7, 0, 0, 0, '<', 'n', 'u', 'l', 'l', '>', 0, 3, 0, 0, 0, 'a', 'b', 0};
    EXPECT_EQ(buffer.bytes, std::vector<unsigned char>(expected, expected + sizeof expected));
}

}  // namespace
