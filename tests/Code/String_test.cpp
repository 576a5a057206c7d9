// String records and the text copy helpers.
#include <cstring>

#include "Code/Code_String.h"
#include "CodeTestSupport.h"

namespace {

using StringHelpers = CodeTest;

// Changing source after InitString shows the record keeps its own copy; a null source still gets a
// record with null text, length 0 and one reference.
TEST_F(StringHelpers, RecordsCopyTheirText) {
    char source[] = "hello";
    SValue v;
    v.InitString(source);
    source[0] = 'j';
    EXPECT_EQ(TextOf(v), "hello");
    EXPECT_EQ(v.pString->length, 5);
    EXPECT_EQ(v.pString->refCount, 1);

    SValue none;
    none.InitString(nullptr);
    EXPECT_EQ(none.pString->text, nullptr);
    EXPECT_EQ(none.pString->length, 0);
    EXPECT_EQ(none.pString->refCount, 1);
}

// InitString keeps the flags set before it, while SetString resets them to 0.
TEST_F(StringHelpers, InitStringLeavesTheFlags) {
    SValue v;
    v.flags = 0x7;
    v.InitString("x");
    EXPECT_EQ(v.flags, 0x7u);
    v.SetString("y");
    EXPECT_EQ(v.flags, 0u);
}

TEST_F(StringHelpers, DupAndConcat) {
    EXPECT_EQ(String_Dup(nullptr), nullptr);
    char* dup = String_Dup("abc");
    EXPECT_STREQ(dup, "abc");
    Code_Free(dup);

    // One null operand gives a new copy of the other, two nulls give null, and two empty strings
    // give an empty but non-null result.
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {{"ab", "cd", "abcd"}, {"ab", nullptr, "ab"}, {nullptr, "cd", "cd"}, {"", "", ""}, {nullptr, nullptr, nullptr}};
    for (const auto& c : cases) {
        char* joined = String_Concat(c.a, c.b);
        if (c.joined) {
            EXPECT_STREQ(joined, c.joined);
            EXPECT_NE(joined, c.a);
            EXPECT_NE(joined, c.b);
        } else {
            EXPECT_EQ(joined, nullptr);
        }
        Code_Free(joined);
    }
}

TEST_F(StringHelpers, LengthWithin) {
    // The count stops at the limit or at the terminator, whichever comes first: "abc" with limit 2
    // gives 2.
    EXPECT_EQ(Text_LengthWithin("abc", 2), 2u);
    EXPECT_EQ(Text_LengthWithin("abc", 8), 3u);
    const char bytes[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(Text_LengthWithin(bytes, 4), 4u);
}

TEST_F(StringHelpers, ConcatenationMakesANewRecord) {
    SValue a = SValue::String("ab");
    SValue b = a;
    // a shares its record with b, so appending gives a a new record and leaves b's text and count
    // as they were.
    a += SValue::String("cd");
    EXPECT_EQ(TextOf(a), "abcd");
    EXPECT_EQ(TextOf(b), "ab");
    EXPECT_EQ(RefCount(b), 1);
    a += a;
    EXPECT_EQ(TextOf(a), "abcdabcd");
    EXPECT_EQ(a.pString->length, 8);

    SValue missing;
    missing.pString = nullptr;
    missing.kind = VALUE_STRING;
    missing += SValue::String("x");
    EXPECT_EQ(TextOf(missing), "x");
}

}  // namespace
