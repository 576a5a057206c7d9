// The helper built-ins as compiled code calls them: registration, typeof, new,
// instanceof, object, accessor and array literals, and for-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ErrorCapture.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "JSWorld.h"
#include "Javascript/JS_Helpers.h"

namespace {

// Each test starts from an empty built-in table and registers only the helpers, so the
// registration test can check exact indexes 0 to 25 without earlier entries shifting them;
// TearDown empties the table again before the world is torn down.
struct HelperTest : JSWorld {
    void SetUp() override {
        JSWorld::SetUp();
        Function_Free();
        JS_RegisterHelpers();
    }
    void TearDown() override {
        Function_Free();
        JSWorld::TearDown();
    }
    // A name that is not registered fails the current test and returns a default SValue, so later
    // checks in the same test still run against that value.
    static SValue Call(const char* name, std::vector<SValue> args) {
        SValue result;
        EXPECT_TRUE(CallBuiltinInto(result, name, args)) << name;
        return result;
    }
    // Every key a for-in loop over the value lists.
    static std::vector<std::string> Keys(const SValue& value) {
        std::vector<std::string> keys;
        SValue iterator = Call("@@ForInIterator@@", {value});
        // A value that gives no iterator, such as undefined, yields an empty list and skips both
        // GetNext and Delete.
        if (iterator.Kind() != VALUE_ITERATOR) return keys;
        // The guard caps the walk at 1000 keys, so an iterator that never returns a non-string
        // cannot hang the test run.
        for (int guard = 0; guard < 1000; ++guard) {
            SValue key = Call("@@ForInIteratorGetNext@@", {iterator});
            if (key.Kind() != VALUE_STRING) break;
            keys.push_back(JS_TextOf(key));
        }
        // Delete runs however the loop ended, including when the guard cut it short.
        Call("@@ForInIteratorDelete@@", {iterator});
        return keys;
    }
};

}  // namespace

// Both tables follow registration order: kNames[i] must sit at g_pFunctions[i], and kCounts[i] is
// the argument count registered for that name, e.g. 2 for "@@try_hook@@" and 0 for "@@This@@".
TEST_F(HelperTest, TheTwentySixNamesInOrder) {
    static const char* const kNames[] = {
        "$PRINT", "$FAIL", "$ERROR", "ERROR", "testFailed", "@@typeof@@", "@@new@@", "@@delete@@", "@@try_hook@@",
        "@@try_unhook@@", "@@throw@@", "@@finish_catch@@", "@@finish_finally@@", "@@script_ref@@", "@@instanceof@@",
        "@@This@@", "@@Null@@", "@@Other@@", "@@GlobalScope@@", "@@NewVNXArray@@", "@@NewArray@@", "@@NewObject@@",
        "@@NewProperty@@", "@@ForInIterator@@", "@@ForInIteratorGetNext@@", "@@ForInIteratorDelete@@"};
    static const int kCounts[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(g_FunctionCount, 26);
    for (int i = 0; i < 26; ++i) {
        EXPECT_STREQ(g_pFunctions[i].name, kNames[i]);
        EXPECT_EQ(g_pFunctions[i].argumentCount, kCounts[i]) << kNames[i];
    }
    // Index 1 is "$FAIL" and index 4 is "testFailed"; they must share one routine.
    EXPECT_EQ(g_pFunctions[1].routine, g_pFunctions[4].routine) << "one routine for the failure names";
}

// The cases include an engine array with a null pArray, which typeof names "[[unknown]]", and an
// object value whose pointer is null, which is still "object".
TEST_F(HelperTest, TypeofNewAndInstanceof) {
    SValue null;
    null.kind = VALUE_NULL;
    SValue array;
    array.kind = VALUE_ARRAY;
    array.pArray = nullptr;
    struct Case {
        SValue value;
        const char* text;
    };
    const Case cases[] = {{null, "object"},        {SValue::Unset(), "undefined"}, {SValue::Int64(3), "number"},
                          {array, "[[unknown]]"},  {Str(""), "string"},            {SValue::Bool(false), "boolean"},
                          {Obj(JS_NewFunction(JS_FunctionPrototype_Call, 0)), "function"},
                          {Obj(nullptr), "object"}};
    for (const Case& c : cases) EXPECT_EQ(Text(Call("@@typeof@@", {c.value})), c.text);

    SValue boolean;
    SValue t = SValue::Bool(true);
    // Calling the Boolean constructor directly makes a wrapper object, so the first @@new@@ gets
    // an object that is not a function; a number and a missing argument then reach the two other
    // errors.
    JS_Boolean_Construct(boolean, nullptr, nullptr, 1, &t);
    Call("@@new@@", {boolean});
    EXPECT_EQ(Thrown(), "TypeError: Trying to construct something that isn't a function");
    ClearThrown();
    Call("@@new@@", {SValue::Real(1)});
    EXPECT_EQ(Thrown(), "TypeError: Trying to construct something which isn't an object");
    ClearThrown();
    Call("@@new@@", {});
    EXPECT_EQ(Thrown(), "ReferenceError: Trying to find a constructor which does not exist");
    ClearThrown();
    // With two arguments, new Array(1, 2) stores both as elements, so its length is 2.
    SValue made = Call("@@new@@", {Get(Global(), "Array"), SValue::Real(1), SValue::Real(2)});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(made.pObj, "length").real, 2);

    SValue arrayConstructor = Get(Global(), "Array");
    // The constructor comes first and the candidate instance second; the answer is a real, 1.0 or
    // 0.0.
    EXPECT_EQ(Call("@@instanceof@@", {arrayConstructor, made}).real, 1.0);
    EXPECT_EQ(Call("@@instanceof@@", {Get(Global(), "Function"), made}).real, 0.0);
    // The function's "prototype" is the number 3, not an object, which is the case the TypeError
    // below reports.
    CScriptFunction* odd = JS_NewFunction(JS_FunctionPrototype_Call, 0);
    odd->AddRealProperty("prototype", 3, 6);
    Call("@@instanceof@@", {Obj(odd), made});
    EXPECT_EQ(Thrown(), "TypeError: Left-hand side of instanceof is not an object");
    ClearThrown();
    Call("@@instanceof@@", {SValue::Real(1), made});
    EXPECT_EQ(Thrown(), "TypeError: Trying to look for instances of something which isn't an object");
    ClearThrown();
    Call("@@instanceof@@", {arrayConstructor, SValue::Unset()});
    EXPECT_EQ(Thrown(), "ReferenceError: lhs of instanceof does not exist");
}

// A three-element literal still gets 8 element slots, while a 20-element literal gets exactly 20.
TEST_F(HelperTest, ArrayLiterals) {
    SValue three = Call("@@NewArray@@", {SValue::Real(1), Str("two"), SValue::Real(3)});
    ASSERT_EQ(three.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(three.pObj, "length").real, 3);
    EXPECT_EQ(JS_ElementStore(three.pObj)->slotCapacity, 8);
    EXPECT_EQ(Text(Get(three.pObj, "1")), "two");
    std::vector<SValue> twenty(20, SValue::Real(0));
    SValue big = Call("@@NewArray@@", twenty);
    EXPECT_EQ(JS_ElementStore(big.pObj)->slotCapacity, 20);

    SValue s = Str("shared");
    // @@NewVNXArray@@ builds an engine array, not an Array object; the expected 3 counts s's own
    // reference plus one for each of the two elements it stores.
    SValue engine = Call("@@NewVNXArray@@", {s, s});
    ASSERT_EQ(engine.Kind(), VALUE_ARRAY);
    EXPECT_EQ(s.pString->refCount, 3);
    SValue empty = Call("@@NewVNXArray@@", {});
    ASSERT_EQ(empty.Kind(), VALUE_ARRAY);
    EXPECT_EQ(empty.pArray->rowCount, 0);
}

// @@NewObject@@ reads its arguments as name/value pairs: a=1 and b="x"; the trailing "odd" has no
// value, so no property "odd" is made.
TEST_F(HelperTest, ObjectAndAccessorLiterals) {
    SValue o = Call("@@NewObject@@", {Str("a"), SValue::Real(1), Str("b"), Str("x"), Str("odd")});
    ASSERT_EQ(o.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(o.pObj, "a").real, 1);
    // Properties made by the literal carry flags 7, the same value this test passes to
    // AddValueProperty for "g".
    EXPECT_EQ(Get(o.pObj, "a").flags, 7u);
    EXPECT_EQ(Get(o.pObj, "odd").Kind(), VALUE_UNSET);

    CScriptFunction* getter = JS_NewFunction([](SValue& r, CInstance*, CInstance*, int, SValue*) { r.SetReal(8); }, 0);
    // Only a getter is supplied and the first argument is unset; the unchanged 8 after JS_Put
    // shows the record has no setter.
    SValue accessor = Call("@@NewProperty@@", {SValue::Unset(), Obj(getter)});
    ASSERT_TRUE(JS_IsAccessorRecord(accessor));
    o.pObj->AddValueProperty("g", accessor, 7);
    EXPECT_EQ(Get(o.pObj, "g").real, 8);
    JS_Put(o.pObj, SValue::Real(1), "g", false);
    EXPECT_EQ(Get(o.pObj, "g").real, 8) << "no setter: the assignment changes nothing";
}

// base holds shared=1, shadowed=2 and inherited=3; o holds own=undefined, shared=1, shadowed=9 and
// gone=0, then gets base as its prototype.
TEST_F(HelperTest, ForInListsOwnThenInheritedKeysOnce) {
    SValue base = Call("@@NewObject@@", {Str("shared"), SValue::Real(1), Str("shadowed"), SValue::Real(2),
                                         Str("inherited"), SValue::Real(3)});
    SValue o = Call("@@NewObject@@", {Str("own"), SValue(), Str("shared"), SValue::Real(1), Str("shadowed"),
                                      SValue::Real(9), Str("gone"), SValue::Real(0)});
    o.pObj->prototype = base.pObj;
    SValue result;
    // "gone" is deleted before the listing, so a deleted own property must not appear.
    JS_DefaultDelete(o.pObj, &result, "gone", false);
    std::vector<std::string> keys = Keys(o);
    auto count = [&](const char* k) { return std::count(keys.begin(), keys.end(), std::string(k)); };
    EXPECT_EQ(count("own"), 1) << "a property holding undefined is listed";
    EXPECT_EQ(count("gone"), 0);
    EXPECT_EQ(count("shadowed"), 1) << "the inherited one with another value is not listed again";
    EXPECT_EQ(count("shared"), 2) << "own and inherited with the very same value are both listed";
    EXPECT_EQ(count("inherited"), 1);

    SValue constructed = Call("@@new@@", {Get(Global(), "Array"), SValue::Real(1), SValue::Real(2)});
    // Array elements made by @@new@@ are not enumerated, while the literal's two elements list as
    // "0" and "1".
    EXPECT_TRUE(Keys(constructed).empty()) << "elements with flags 6 are not enumerable";
    SValue literal = Call("@@NewArray@@", {Str("a"), Str("b")});
    EXPECT_EQ(Keys(literal), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(Keys(SValue()).empty());
    SValue null;
    null.kind = VALUE_NULL;
    EXPECT_EQ(Call("@@ForInIterator@@", {null}).Kind(), VALUE_UNDEFINED);
    // The flag is cleared first so that only the GetNext call on a number can set it.
    g_VMErrorRaised = false;
    Call("@@ForInIteratorGetNext@@", {SValue::Real(1)});
    EXPECT_TRUE(g_VMErrorRaised);
}

// F_JS_ToObject wraps the primitive "ok" in a String object; its keys are sorted because the test
// does not fix their order.
TEST_F(HelperTest, ForInOverAStringObjectListsItsIndexesAndLeavesItsTextAlone) {
    SValue string = SValue::Unset();
    ASSERT_EQ(F_JS_ToObject(&string, Str("ok")), JS_DONE);
    std::vector<std::string> keys = Keys(string);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1"}));
    // Reading the internal UTF-16 copy hands out a borrowed pointer.
    for (int i = 0; i < 2; ++i) {
        // The read is repeated so the second one is also a borrowed VALUE_PTR without
        // VALUE_FLAG_OWNED, and the text still reads "k" afterwards.
        SValue copy = SValue::Unset();
        JS_GetProperty(string.pObj, &copy, "[[PrimitiveValue_UTF16]]");
        EXPECT_EQ(copy.Kind(), VALUE_PTR);
        EXPECT_EQ(copy.flags & VALUE_FLAG_OWNED, 0u);
    }
    EXPECT_EQ(Text(Get(string.pObj, "1")), "k");
}

// Errors are unsuppressed here so testFailed reaches the error text; the % sequences must come
// back unchanged, and suppression is restored at the end to match SetUp.
TEST_F(HelperTest, TestNamesPassTheirMessageAsTextNeverAsAFormat) {
    ResetErrorRoad();
    g_VMErrorsSuppressed = false;
    Call("testFailed", {Str("100% %s %n done")});
    EXPECT_STREQ(Code_Error_LastText(), "100% %s %n done");
    ResetErrorRoad();
    // LogLines collects log output while it is alive, so $PRINT's line can be searched for the
    // literal "50% %d".
    LogLines log;
    Call("$PRINT", {Str("50% %d")});
    EXPECT_NE(log.All().find("50% %d"), std::string::npos);
    g_VMErrorsSuppressed = true;
}
