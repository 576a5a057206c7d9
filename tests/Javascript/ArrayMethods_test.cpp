// Array.prototype: the generic methods through "length" and index names, the
// store methods, sort's exact quicksort and comparisons, and comparators that
// change the array under the sort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JSCallWorld.h"

namespace {

using JSArrayMethods = JSCallWorld;

// Short makers for undefined, a hole (an unset slot) and a number.
SValue U() { return SValue(); }
SValue Hole() { return SValue::Unset(); }
SValue R(double d) { return SValue::Real(d); }

CScriptObject* Proto() { return g_JSArrayPrototype; }

// The elements as text, "_" for a hole, "u" for undefined; strings quoted.
std::string Dump(const SValue& array) {
    CScriptObject* store = array.Kind() == VALUE_OBJECT ? JS_ElementStore(array.pObj) : nullptr;
    if (!store) return "<none>";
    std::string out;
    for (int32_t i = 0; i < store->variableCount; ++i) {
        if (i) out += ' ';
        const SValue& e = store->slots[i];
        if (e.Kind() == VALUE_UNSET)
            out += '_';
        else if (e.Kind() == VALUE_UNDEFINED)
            out += 'u';
        else if (e.Kind() == VALUE_STRING)
            out += "'" + JSWorld::Text(e) + "'";
        else
            out += JSWorld::Text(e);
    }
    return out;
}

// Reads the element store's count directly, so it can be compared with the "length" property.
int32_t Count(const SValue& array) { return JS_ElementStore(array.pObj)->variableCount; }

// Native callbacks: what they saw, and what they answer.
struct SCallbackLog {
    // calls holds each call's arguments as comma-joined text, thirdArgument the object passed
    // third, and self the this object the callback saw.
    std::vector<std::string> calls;
    CScriptObject* thirdArgument = nullptr;
    CScriptObject* self = nullptr;
};
// Global so the native callbacks can log into it; tests reset it with s_log = {} before each
// method.
SCallbackLog s_log;

void Record(int argc, SValue* args, CInstance* self) {
    std::string call;
    for (int i = 0; i < argc; ++i) call += (i ? "," : "") + JSWorld::Text(args[i]);
    s_log.calls.push_back(call);
    if (argc > 2 && args[2].Kind() == VALUE_OBJECT) s_log.thirdArgument = args[2].pObj;
    // JS_Self maps the caller to the script object used as this; the some test expects null when
    // thisArg is not an object.
    s_log.self = JS_Self(self);
}

void IsEven(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Record(argc, args, self);
    // The value is truncated to an integer before the parity test, so 2.5 counts as even.
    result.SetBool(static_cast<int64_t>(JS_NumberOf(args[0])) % 2 == 0);
}
void Double(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Record(argc, args, self);
    result.SetReal(2 * JS_NumberOf(args[0]));
}
void Sum(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Record(argc, args, self);
    result.SetReal(JS_NumberOf(args[0]) + JS_NumberOf(args[1]));
}
void Concatenate(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Record(argc, args, self);
    result.SetString((JSWorld::Text(args[0]) + JSWorld::Text(args[1])).c_str());
}
void Ascending(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(JS_NumberOf(args[0]) - JS_NumberOf(args[1]));
}
void AlwaysHalf(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0.5); }
void AlwaysZero(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }
void Throws(SValue&, CInstance*, CInstance*, int, SValue*) {
    s_log.calls.push_back("throw");
    // Logs the call before throwing, so the test can count how often the sort called it.
    JS_ThrowTypeError("from the comparator");
}

// A comparator that changes the array it sorts on its first call.
SValue s_sorted;
// s_change picks what Changing does on its next call and is set back to 0 afterwards, so the
// change happens only once per sort.
int s_change = 0;
void Changing(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    CScriptObject* store = JS_ElementStore(s_sorted.pObj);
    if (s_change == 1) {
        // Appends the 100 values 1000 to 1099 after the current elements, growing the store.
        for (int i = 0; i < 100; ++i) JS_Array_SetElement(store, store->variableCount, SValue::Real(1000 + i));
    } else if (s_change == 2) {
        SValue ignored;
        SValue zero = SValue::Real(0);
        // Sets length to 0 through the array's length setter, which empties it.
        JS_Array_SetLength(ignored, JS_AsSelf(s_sorted.pObj), nullptr, 1, &zero);
    } else if (s_change == 3) {
        // The element store itself is replaced.
        SValue other;
        JS_Array_Create(&other, 2);
        // Writes another array's element store into the sorted array, so the store the sort
        // started with is no longer the array's.
        JS_StoreObject(s_sorted.pObj, JS_Slot(s_sorted.pObj, 1), JS_ElementStore(other.pObj), 6);
    }
    s_change = 0;
    result.SetReal(JS_NumberOf(args[0]) - JS_NumberOf(args[1]));
}

// Wraps a native routine as a script function object; length is passed to JS_NewFunction and is 2
// for the comparators.
SValue Fn(TScriptRoutine routine, double length = 1) {
    SValue v;
    v.pObj = JS_NewFunction(routine, length);
    v.kind = VALUE_OBJECT;
    return v;
}

}  // namespace

// Elements are written straight into the store so holes and undefined can be placed. With the
// default separator, [1, hole, 3] joins as "1,3", while [1, undefined, 3] gives "1,,3".
TEST_F(JSArrayMethods, JoinAndToStringWithHolesUndefinedAndSeparators) {
    struct Case {
        std::vector<SValue> elements;
        std::vector<SValue> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{R(1), Hole(), R(3)}, {}, "1,3"},  // the hole drops the separator after it
        {{R(1), U(), R(3)}, {}, "1,,3"},
        {{R(1), Null(), Str("a")}, {Str("-")}, "1--a"},
        {{R(1), R(2)}, {U()}, "1undefined2"},
        {{Hole(), R(2)}, {}, "2"},
        {{}, {}, ""},
        {{R(0.5), Str("x"), SValue::Bool(true)}, {Str("")}, "0.5xtrue"},
    };
    for (const Case& c : cases) {
        SValue array;
        JS_Array_Create(&array, 8);
        CScriptObject* store = JS_ElementStore(array.pObj);
        // Slots are filled directly and the count is set afterwards, bypassing the setters that
        // could not leave a hole.
        for (size_t i = 0; i < c.elements.size(); ++i) store->slots[i] = c.elements[i];
        store->variableCount = static_cast<int32_t>(c.elements.size());
        EXPECT_EQ(Text(Call(Proto(), "join", array.pObj, c.args)), c.expected);
        EXPECT_EQ(Thrown(), "");
        // Only with no arguments does toString give the same text as join.
        if (c.args.empty()) {
            EXPECT_EQ(Text(array), c.expected) << "toString joins";
        }
    }
}

TEST_F(JSArrayMethods, ConcatAppendsElementsOfArraysAndTextOfTheRest) {
    SValue a = Literal({R(1)});
    SValue b = Literal({R(2), Hole(), R(3)});
    // An argument that is not an array is appended as text: 2 becomes '2' and null becomes 'null'.
    EXPECT_EQ(Dump(Call(Proto(), "concat", a.pObj, {R(2)})), "1 '2'");
    EXPECT_EQ(Dump(Call(Proto(), "concat", a.pObj, {b, Str("x"), Null()})), "1 2 3 'x' 'null'") << "holes close up";
}

TEST_F(JSArrayMethods, PushPopShiftAndUnshift) {
    SValue a = Literal({R(1), R(2), R(3)});
    EXPECT_EQ(Number(Call(Proto(), "push", a.pObj, {R(4)})), 4);
    EXPECT_EQ(Number(Call(Proto(), "push", a.pObj, {R(5), R(6)})), 6) << "two values go the generic way";
    EXPECT_EQ(Dump(a), "1 2 3 4 5 6");
    EXPECT_EQ(Number(Call(Proto(), "pop", a.pObj)), 6);
    EXPECT_EQ(Number(Get(a.pObj, "length")), 5);
    EXPECT_EQ(Number(Call(Proto(), "shift", a.pObj)), 1);
    EXPECT_EQ(Dump(a), "2 3 4 5");
    SValue tagged = Str("a");
    // The flags word is set to PROPERTY_ALL, to check that unshift stores the argument with its
    // flags as given.
    tagged.flags = PROPERTY_ALL;
    EXPECT_EQ(Number(Call(Proto(), "unshift", a.pObj, {tagged, R(0)})), 6);
    EXPECT_EQ(Dump(a), "'a' 0 2 3 4 5");
    EXPECT_EQ(JS_ElementStore(a.pObj)->slots[0].flags, PROPERTY_ALL) << "unshift keeps the arguments' flags word";

    SValue empty = Literal({});
    EXPECT_EQ(Call(Proto(), "pop", empty.pObj).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Number(Get(empty.pObj, "length")), 0);
    EXPECT_EQ(Call(Proto(), "shift", empty.pObj).Kind(), VALUE_UNDEFINED);

    // An array-like object goes through its "length" and index names.
    CScriptObject* like = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    like->AddRealProperty("length", 2, 7);
    like->AddStringProperty("0", "a", 7);
    like->AddStringProperty("1", "b", 7);
    EXPECT_EQ(Number(Call(Proto(), "push", like, {Str("c")})), 3);
    EXPECT_EQ(Text(Get(like, "2")), "c");
    EXPECT_EQ(Text(Call(Proto(), "pop", like)), "c");
    EXPECT_EQ(Number(Get(like, "length")), 2);
    EXPECT_EQ(Text(Call(Proto(), "join", like, {Str("+")})), "a+b");
}

TEST_F(JSArrayMethods, ReverseSliceAndSplice) {
    SValue a = Literal({R(1), Hole(), R(3), R(4)});
    // reverse returns the same object. The hole ends up at index 2 and shows as an empty field
    // between two separators.
    EXPECT_EQ(Call(Proto(), "reverse", a.pObj).pObj, a.pObj);
    EXPECT_EQ(Text(a), "4,3,,1");

    struct SliceCase {
        std::vector<SValue> args;
        std::string expected;
    };
    // A negative value counts back from the length, so slice(-2) on four elements starts at index
    // 2 and gives 3,4. An end before the start gives nothing, and -10 to 10 covers the whole
    // array.
    const std::vector<SliceCase> slices = {
        {{}, "1,2,3,4"},       {{R(1)}, "2,3,4"},        {{R(-2)}, "3,4"},
        {{R(1), R(-1)}, "2,3"}, {{R(3), R(1)}, ""},       {{R(-10), R(10)}, "1,2,3,4"},
    };
    SValue b = Literal({R(1), R(2), R(3), R(4)});
    for (const SliceCase& c : slices) EXPECT_EQ(Text(Call(Proto(), "slice", b.pObj, c.args)), c.expected);

    struct SpliceCase {
        std::vector<SValue> args;
        std::string removed, after;
    };
    // splice(1, 2, 'a', 'b', 'c') removes 2 and 3 and inserts three strings. splice(-1, 5) starts
    // at index 4 and removes only the one element left. A start past the end removes nothing.
    const std::vector<SpliceCase> splices = {
        {{R(1), R(2), Str("a"), Str("b"), Str("c")}, "2,3", "1,a,b,c,4,5"},
        {{R(1), R(3)}, "2,3,4", "1,5"},
        {{R(-1), R(5)}, "5", "1,2,3,4"},
        {{R(2), R(0), Str("x")}, "", "1,2,x,3,4,5"},
        {{R(9), R(1)}, "", "1,2,3,4,5"},
    };
    for (const SpliceCase& c : splices) {
        SValue s = Literal({R(1), R(2), R(3), R(4), R(5)});
        EXPECT_EQ(Text(Call(Proto(), "splice", s.pObj, c.args)), c.removed);
        EXPECT_EQ(Text(s), c.after);
        // After each splice the length property must equal the store's count.
        EXPECT_EQ(Number(Get(s.pObj, "length")), Count(s));
    }
}

TEST_F(JSArrayMethods, IndexOfAndLastIndexOfAreStrictAndTakeAStart) {
    SValue a = Literal({R(1), R(2), R(3), R(2)});
    struct Case {
        const char* method;
        std::vector<SValue> args;
        double expected;
    };
    // Matching is strict, so the string '2' finds nothing. A start index moves the search:
    // indexOf(2, 2) finds the later 2 at index 3, and lastIndexOf(2, 2) finds the earlier one at
    // index 1.
    const std::vector<Case> cases = {
        {"indexOf", {R(2)}, 1},          {"indexOf", {R(2), R(2)}, 3},    {"indexOf", {R(2), R(-1)}, -1},
        {"indexOf", {Str("2")}, -1},     {"indexOf", {R(9)}, -1},         {"indexOf", {}, -1},
        {"lastIndexOf", {R(2)}, 3},      {"lastIndexOf", {R(2), R(10)}, 3}, {"lastIndexOf", {R(2), R(2)}, 1},
        {"lastIndexOf", {R(1), R(-1)}, -1}, {"lastIndexOf", {SValue::Bool(true)}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number(Call(Proto(), c.method, a.pObj, c.args)), c.expected) << c.method << " " << c.args.size();
    SValue empty = Literal({});
    EXPECT_EQ(Number(Call(Proto(), "indexOf", empty.pObj, {U()})), -1);
    SValue withTrue = Literal({R(0), SValue::Bool(true)});
    EXPECT_EQ(Number(Call(Proto(), "indexOf", withTrue.pObj, {R(1)})), 1) << "true strictly equals 1 here";
}

TEST_F(JSArrayMethods, CallbackMethodsSkipHolesAndSeeTheArray) {
    SValue a = Literal({R(1), Hole(), R(2), R(4)});
    CScriptObject* thisArg = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");

    // The log is cleared before each method, so its calls, this and third argument belong to that
    // method alone.
    s_log = {};
    EXPECT_EQ(Number(Call(Proto(), "every", a.pObj, {Fn(IsEven), Obj(thisArg)})), 0);
    // The single call logs as "1,0,1,2,4": element 1, index 0, and the array as text, where the
    // hole leaves "1,2,4". Since 1 is odd, every stops there.
    EXPECT_EQ(s_log.calls, (std::vector<std::string>{"1,0,1,2,4"})) << "ends at the first false";
    EXPECT_EQ(s_log.thirdArgument, a.pObj);
    EXPECT_EQ(s_log.self, thisArg);

    s_log = {};
    // some stops at the first even element, 2 at index 2, after two calls: one for index 0 and one
    // for index 2.
    EXPECT_EQ(Number(Call(Proto(), "some", a.pObj, {Fn(IsEven), R(5)})), 1);
    EXPECT_EQ(s_log.calls.size(), 2u);
    EXPECT_EQ(s_log.self, nullptr) << "a thisArg that is not an object gives no this";

    s_log = {};
    EXPECT_EQ(Call(Proto(), "forEach", a.pObj, {Fn(IsEven)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(s_log.calls.size(), 3u) << "the hole is skipped";
    // map keeps the hole in its result; filter keeps only 2 and 4.
    EXPECT_EQ(Dump(Call(Proto(), "map", a.pObj, {Fn(Double)})), "2 _ 4 8");
    EXPECT_EQ(Dump(Call(Proto(), "filter", a.pObj, {Fn(IsEven)})), "2 4");

    SValue empty = Literal({});
    EXPECT_EQ(Call(Proto(), "every", empty.pObj, {Fn(IsEven)}).Kind(), VALUE_BOOL);
    EXPECT_EQ(Number(Call(Proto(), "every", empty.pObj, {Fn(IsEven)})), 1);
    EXPECT_EQ(Number(Call(Proto(), "some", empty.pObj, {Fn(IsEven)})), 0);

    // Passing a number as the callback makes each method throw the same message, ending with its
    // own name.
    for (const char* method : {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"}) {
        Call(Proto(), method, a.pObj, {R(3)});
        EXPECT_EQ(Thrown(), std::string("TypeError: Could not call comparison function from Array.prototype.") + method);
    }
}

TEST_F(JSArrayMethods, ReduceAndReduceRight) {
    SValue a = Literal({R(1), R(2), R(3)});
    // Without an initial value the first element starts the sum: 1+2+3 = 6. With 10 it is 10+1+2+3
    // = 16.
    EXPECT_EQ(Number(Call(Proto(), "reduce", a.pObj, {Fn(Sum)})), 6);
    EXPECT_EQ(Number(Call(Proto(), "reduce", a.pObj, {Fn(Sum), R(10)})), 16);
    // reduceRight goes from the end, building "3", then "32", then "321".
    EXPECT_EQ(Text(Call(Proto(), "reduceRight", a.pObj, {Fn(Concatenate)})), "321");
    s_log = {};
    EXPECT_EQ(Text(Call(Proto(), "reduceRight", a.pObj, {Fn(Concatenate), Str("x")})), "x321");
    // The first call gets accumulator 'x', element 3 and index 2, followed by the array as text.
    EXPECT_EQ(s_log.calls.front(), "x,3,2,1,2,3") << "accumulator, element, index, array";
    SValue empty = Literal({});
    // An empty array with no initial value gives an unset value; with 7 the result is 7.
    EXPECT_EQ(Call(Proto(), "reduce", empty.pObj, {Fn(Sum)}).Kind(), VALUE_UNSET);
    EXPECT_EQ(Number(Call(Proto(), "reduce", empty.pObj, {Fn(Sum), R(7)})), 7);
}

TEST_F(JSArrayMethods, SortWithoutComparatorComparesTextAndPutsUndefinedLast) {
    SValue a = Literal({R(10), U(), R(9), Str("b"), R(1), U(), Str("B")});
    EXPECT_EQ(Call(Proto(), "sort", a.pObj).pObj, a.pObj);
    // Without a comparator the elements compare as text: "1" < "10" < "9" < "B" < "b". Both
    // undefined values go last.
    EXPECT_EQ(Dump(a), "1 10 9 'B' 'b' u u");
    SValue numbers = Literal({R(3), R(-1), R(20), R(2.5)});
    Call(Proto(), "sort", numbers.pObj, {Fn(Ascending, 2)});
    EXPECT_EQ(Dump(numbers), "-1 2.5 3 20");
}

TEST_F(JSArrayMethods, SortFollowsItsQuicksortExactly) {
    // Every pair equal: the middle element swapped to the front of each range
    // is all that moves. 0.5 truncates to 0, so it orders like 0.
    for (TScriptRoutine comparator : {AlwaysZero, AlwaysHalf}) {
        SValue a = Literal({R(1), R(2), R(3), R(4), R(5)});
        Call(Proto(), "sort", a.pObj, {Fn(comparator, 2)});
        // The same order comes from both all-equal comparators, 0 and 0.5.
        EXPECT_EQ(Dump(a), "3 1 4 2 5");
    }
}

TEST_F(JSArrayMethods, SortRejectsAComparatorThatIsNotAFunction) {
    SValue a = Literal({R(2), R(1)});
    // Each non-function comparator throws, and the array stays unsorted as "2 1".
    for (SValue bad : {U(), R(1), Str("f"), Null()}) {
        Call(Proto(), "sort", a.pObj, {bad});
        EXPECT_EQ(Thrown(), "TypeError: Could not call comparison function from Array.prototype.sort");
    }
    EXPECT_EQ(Dump(a), "2 1");
}

TEST_F(JSArrayMethods, AThrowingComparatorEndsTheSortAtOnce) {
    SValue a = Literal({R(3), R(1), R(2), R(5), R(4)});
    s_log = {};
    Call(Proto(), "sort", a.pObj, {Fn(Throws, 2)});
    // The sort stops after one comparator call, and the error reported is the comparator's own.
    EXPECT_EQ(s_log.calls.size(), 1u);
    EXPECT_EQ(Thrown(), "TypeError: from the comparator");
}

TEST_F(JSArrayMethods, AComparatorThatChangesTheArrayNeverMakesTheSortLeaveTheStore) {
    // 1: grows the store (its cells move); 2: empties it; 3: replaces it.
    for (int change : {1, 2, 3}) {
        // Ten elements in descending order, so the sort has to call the comparator.
        s_sorted = Literal({R(9), R(8), R(7), R(6), R(5), R(4), R(3), R(2), R(1), R(0)});
        s_change = change;
        Call(Proto(), "sort", s_sorted.pObj, {Fn(Changing, 2)});
        EXPECT_EQ(Thrown(), "");
        const int32_t count = Count(s_sorted);
        // Growing the store leaves 110 elements with the appended ones at the end. Emptying it or
        // replacing it both leave 0 elements.
        EXPECT_EQ(count, change == 1 ? 110 : change == 2 ? 0 : 0) << change;
        if (change == 1) {
            EXPECT_EQ(Number(JS_ElementStore(s_sorted.pObj)->slots[109]), 1099);
        }
        // Cleared so the global no longer holds the array after the loop.
        s_sorted = SValue();
    }
}

TEST_F(JSArrayMethods, StoreMethodsNeedAnArray) {
    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    plain->AddRealProperty("length", 2, 7);
    // Given a plain object with a length property, each of these methods throws "TypeError:
    // NoMessage".
    for (const char* method : {"sort", "unshift", "indexOf", "lastIndexOf"}) {
        Call(Proto(), method, plain, {});
        EXPECT_EQ(Thrown(), "TypeError: NoMessage") << method;
    }
    // forEach throws the same error for the plain object.
    Call(Proto(), "forEach", plain, {Fn(IsEven)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(JSArrayMethods, ToLocaleStringCallsEachElementsOwnMethod) {
    SValue a = Literal({R(1.5), Null(), Hole(), R(2)});
    // Null gives an empty field with its separator, while the hole adds nothing.
    EXPECT_EQ(Text(Call(Proto(), "toLocaleString", a.pObj)), "1.5,,2");
    EXPECT_EQ(Thrown(), "");
}

TEST_F(JSArrayMethods, ElementsThatCannotBecomeTextAreTypeErrors) {
    // An object without toString or valueOf anywhere on its chain.
    SValue bare = Obj(JS_NewPlainObjectWith(nullptr, "Object"));
    struct Case {
        const char* method;
        std::vector<SValue> elements;
        std::vector<SValue> args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"join", {R(1), bare}, {}, "TypeError: Array.join : toString on element caused exception"},
        {"join", {R(1)}, {bare}, "TypeError: Array.join : toString on seperator caused exception"},
        {"concat", {R(1)}, {bare}, "TypeError: Array.concat : toString on element caused exception"},
        {"sort", {R(1), bare, R(0)}, {},
         "TypeError: Could not convert array entry to string in call to Array.prototype.sort."},
    };
    for (const Case& c : cases) {
        SValue array;
        JS_Array_Create(&array, 8);
        CScriptObject* store = JS_ElementStore(array.pObj);
        for (size_t i = 0; i < c.elements.size(); ++i) store->slots[i] = c.elements[i];
        store->variableCount = static_cast<int32_t>(c.elements.size());
        // Each failing call returns undefined and leaves a TypeError whose message names the
        // method and what failed to convert.
        EXPECT_EQ(Call(Proto(), c.method, array.pObj, c.args).Kind(), VALUE_UNDEFINED) << c.method;
        EXPECT_EQ(Thrown(), c.error) << c.method;
    }
}
