// json_encode and json_decode through the built-in table, as compiled code calls them.
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Array.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File.h"
#include "../Function/StringCall.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"

namespace {

// Adds the file and data-structure builtins to the base fixture's setup, and frees every map and
// list in teardown so one test's ids do not leak into the next.
class JsonBuiltins : public BuiltinCalls {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        InitFileFunctions();
        InitDSFunctions();
    }
    void TearDown() override {
        Ds_FreeAll();
        BuiltinCalls::TearDown();
    }
    // Nested entries store a slot number in a real whose kind carries mark bits, so the mark is
    // masked off with VALUE_KIND_MASK before ToInt32 reads the slot.
    static int32_t Index(const SValue& marked) {
        SValue plain = marked;
        plain.kind &= VALUE_KIND_MASK;
        return plain.ToInt32();
    }
    // Gives a placeholder for anything that is not a string with text, so a bad entry fails the
    // comparison instead of dereferencing null.
    static std::string Str(const SValue& v) {
        return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "<not a string>";
    }
};

}  // namespace

TEST_F(JsonBuiltins, EncodesMapsInTheRunnersSpacing) {
    struct Case {
        const char* key;
        SValue value;
        const char* expected;
    } cases[] = {
        {"a", SValue::Real(1), "{ \"a\": 1.000000 }"},
        {"b", SValue::String("x"), "{ \"b\": \"x\" }"},
        {"s", SValue::String("a/b\"c\\\n\t\x01\xC3\xA9"), "{ \"s\": \"a\\/b\\\"c\\\\\\n\\t\\u0001\xC3\xA9\" }"},
        {"u", SValue(), "{ \"u\": null }"},
        // 64-bit integers are written whole, not from their low 32 bits.
        {"i", SValue::Int64(4294967297LL), "{ \"i\": 4294967297 }"},
        {"n", SValue::Int64(-8589934593LL), "{ \"n\": -8589934593 }"},
        {"k", SValue::Int32(-7), "{ \"k\": -7 }"},
        {"t", SValue::Bool(true), "{ \"t\": true }"},
    };
    // A fresh map per case makes the one key its only entry, so the expected text cannot depend on
    // bucket order.
    for (const Case& c : cases) {
        const int32_t id = DsMap_Create();
        DsMap_Get(id)->Add(SValue::String(c.key), c.value);
        EXPECT_EQ(Text("json_encode", {R(id)}), c.expected) << c.key;
        DsMap_Destroy(id);
    }
}

TEST_F(JsonBuiltins, EncodesEmptyMapsNestedListsAndBadIds) {
    const int32_t id = DsMap_Create();
    EXPECT_EQ(Text("json_encode", {R(id)}), "{ }");
    const int32_t list = DsList_Create();
    // A real holding the list id, with its kind set to the nested-list mark, makes the encoder
    // write an array instead of the number.
    SValue marked = SValue::Real(list);
    marked.kind = VALUE_MARK_NESTED_LIST;
    DsMap_Get(id)->Add(SValue::String("l"), marked);
    EXPECT_EQ(Text("json_encode", {R(id)}), "{ \"l\": [ ] }");
    DsList_Find(list)->Add(SValue());
    DsList_Find(list)->Add(SValue::Real(2.5));
    EXPECT_EQ(Text("json_encode", {R(id)}), "{ \"l\": [ null, 2.500000 ] }");
    // Ids that name no map, such as 99 or -1, encode to the empty string.
    EXPECT_EQ(Text("json_encode", {R(99)}), "");
    EXPECT_EQ(Text("json_encode", {R(-1)}), "");
}

// The map's only entry points back at the map itself, so the encoder has to stop somewhere, and
// the check only asks that a null was written where it stopped.
TEST_F(JsonBuiltins, MapHoldingItselfEncodesWithoutEndlessRecursion) {
    const int32_t id = DsMap_Create();
    SValue self = SValue::Real(id);
    self.kind = VALUE_MARK_NESTED_MAP;
    DsMap_Get(id)->Add(SValue::String("me"), self);
    const std::string text = Text("json_encode", {R(id)});
    EXPECT_NE(text.find("null"), std::string::npos);
    // Take the mark off so destroying the map does not destroy it twice.
    DsMap_Get(id)->Find("me")->value.kind = VALUE_REAL;
}

// Text that is not a JSON object is still decoded into a new map, with the argument kept as a
// string under "default". The real 7 becomes "7.00", and a leading UTF-8 byte order mark is
// dropped.
TEST_F(JsonBuiltins, DecodesTextsUnderDefaultWhenNotAnObject) {
    struct Case {
        SValue argument;
        const char* expected;  // the "default" string
    } cases[] = {
        {S("hello"), "hello"},
        {R(7), "7.00"},
        {S("{bad}"), "{bad}"},
        {S("[1,2"), "[1,2"},
        {S("\xEF\xBB\xBFplain"), "plain"},
    };
    for (const Case& c : cases) {
        const SValue id = Call("json_decode", {c.argument});
        // A negative id would mean the decode failed.
        ASSERT_GE(id.real, 0) << c.expected;
        const SDsMapEntry* entry = DsMap_Get(static_cast<int32_t>(id.real))->Find("default");
        ASSERT_NE(entry, nullptr) << c.expected;
        EXPECT_EQ(Str(entry->value), c.expected);
    }
}

// A top-level array also lands under "default", as an entry carrying the nested-list mark whose
// slot holds the list of the two reals.
TEST_F(JsonBuiltins, DecodesArraysAsNestedLists) {
    const SValue id = Call("json_decode", {S("[1,2]")});
    const SDsMapEntry* entry = DsMap_Get(static_cast<int32_t>(id.real))->Find("default");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->value.kind & VALUE_MARK_NESTED_LIST);
    const CDsList* list = DsList_Find(Index(entry->value));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 2);
    EXPECT_EQ(list->GetItem(0)->real, 1);
    EXPECT_EQ(list->GetItem(1)->real, 2);
    // The inner list took its slot before the map holding it.
    EXPECT_LT(Index(entry->value), 1 + static_cast<int32_t>(id.real));
}

// A null value makes no key at all. The integer 8589934593 stays exact as a real because it is
// below 2^53, true reads back as 1.0, and an inner object becomes a marked nested map.
TEST_F(JsonBuiltins, DecodesObjectsLeavingNullsOut) {
    const SValue id = Call("json_decode", {S("{ \"k\": null, \"n\": 8589934593, \"t\": true, \"m\": { \"x\": \"y\" } }")});
    const CDsMap* map = DsMap_Get(static_cast<int32_t>(id.real));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Find("k"), nullptr);
    EXPECT_EQ(map->Find("n")->value.Kind(), VALUE_REAL);
    EXPECT_EQ(map->Find("n")->value.real, 8589934593.0);
    EXPECT_EQ(map->Find("t")->value.real, 1.0);
    const SDsMapEntry* inner = map->Find("m");
    ASSERT_TRUE(inner->value.kind & VALUE_MARK_NESTED_MAP);
    EXPECT_EQ(Str(DsMap_Get(Index(inner->value))->Find("x")->value), "y");
    // Re-encoding shows the decoded numbers are reals, printed with six decimals, and that the k
    // key is absent.
    EXPECT_EQ(Text("json_encode", {id}), "{ \"n\": 8589934593.000000, \"t\": 1.000000, \"m\": { \"x\": \"y\" } }")
        << "order of the map's buckets may differ";
}

// A failed decode returns -1, and any maps or lists made during the attempt are gone afterwards.
TEST_F(JsonBuiltins, FailuresAreCleanAndMakeNothing) {
    const int32_t before = DsMap_CountLive();
    // An unclosed quote is neither valid JSON nor usable as a string retry.
    EXPECT_EQ(Real("json_decode", {S("say \"hi")}), -1);
    std::string deep(200, '[');
    deep += std::string(200, ']');
    // Too deep for the parser, and the retry as a string breaks on the quotes
    // of the first wrapping.
    EXPECT_EQ(Real("json_decode", {S(deep.c_str())}), -1);
    EXPECT_EQ(DsMap_CountLive(), before);
    EXPECT_EQ(DsList_CountLive(), 0);
}
