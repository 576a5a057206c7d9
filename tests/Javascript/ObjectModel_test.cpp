// Property access, [[Delete]], [[DefineOwnProperty]], descriptors, accessors,
// Array objects with their element store, arguments objects and [[Put]].
#include <gtest/gtest.h>

#include <cmath>

#include "JSWorld.h"

namespace {

// Returns a copy of v carrying the given attribute flags, which the define functions read as the
// descriptor's bits.
SValue Data(SValue v, uint32_t flags) {
    v.flags = flags;
    return v;
}

// Returns a new Array object whose element store starts at the given capacity and whose length is
// 0.
CScriptObject* NewArray(int capacity = 8) {
    SValue a;
    JS_Array_Create(&a, capacity);
    return a.pObj;
}

// Reads length as a real; .real means something only when length holds a number.
double LengthOf(CScriptObject* array) { return JSWorld::Get(array, "length").real; }

// Record how many times CountingSetter ran and the object it ran on; tests reset the count before
// each use.
int s_setterCalls = 0;
CScriptObject* s_setterThis = nullptr;
void CountingSetter(SValue&, CInstance* self, CInstance*, int, SValue*) {
    ++s_setterCalls;
    s_setterThis = JS_Self(self);
}
void FortyTwo(SValue& r, CInstance*, CInstance*, int, SValue*) { r.SetReal(42); }
// Reads the very property it serves, so each read of loop calls this getter again.
void SelfReadingGetter(SValue& r, CInstance* self, CInstance*, int, SValue*) { JS_GetValue(JS_Self(self), &r, "loop"); }

}  // namespace

TEST_F(JSWorld, LookupsWalkThePrototypeChainAndRunHooksOnTheObjectAsked) {
    CScriptObject* base = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    CScriptObject* derived = JS_NewPlainObjectWith(base, "Object");
    base->AddRealProperty("inherited", 1, 7);
    derived->AddRealProperty("own", 2, 7);
    EXPECT_EQ(Get(derived, "inherited").real, 1);
    EXPECT_EQ(Get(derived, "own").real, 2);
    EXPECT_EQ(Get(derived, "missing").Kind(), VALUE_UNSET);
    // A String object reached as a prototype still answers its characters for the object asked.
    SValue string = SValue::Unset();
    F_JS_ToObject(&string, Str("ab"));
    CScriptObject* child = JS_NewPlainObjectWith(string.pObj, "Object");
    // With no own hook, the lookup uses the String hook found on the chain but applies it to
    // child.
    child->getOwnProperty = nullptr;  // finds the String hook on the chain
    SValue own = SValue::Unset();
    JS_GetOwnPropertyViaHook(child, &own, "length");
    EXPECT_EQ(own.Kind(), VALUE_UNSET) << "the hook ran on the child, which has no length of its own";
    // The full lookup walks the chain and finds length on the String object: "ab" gives 2.
    EXPECT_EQ(Get(child, "length").real, 2);
}

TEST_F(JSWorld, DeleteFollowsTheArrayRuleAndTheConfigurableBit) {
    CScriptObject* array = NewArray();
    JS_Put(array, SValue::Real(10), "0", false);
    JS_Put(array, SValue::Real(11), "1", false);
    SValue result;
    // Deleting index 3, past the length of 2, answers 0 and leaves length alone.
    JS_DefaultDelete(array, &result, "3", false);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_EQ(LengthOf(array), 2);
    // Deleting element 1 succeeds without shrinking length, and the slot then reads undefined
    // rather than unset.
    JS_DefaultDelete(array, &result, "1", false);
    EXPECT_EQ(result.real, 1.0);
    EXPECT_EQ(LengthOf(array), 2);
    EXPECT_EQ(Get(array, "1").Kind(), VALUE_UNDEFINED);

    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    plain->AddRealProperty("1", 5, 7);
    plain->AddRealProperty("fixed", 6, 5);
    // On a plain object a missing name deletes successfully (1), while fixed, with attributes 5
    // and so not configurable, answers 0 quietly or throws a TypeError in strict mode.
    JS_DefaultDelete(plain, &result, "1", false);
    EXPECT_EQ(result.real, 1.0);
    EXPECT_EQ(Get(plain, "1").Kind(), VALUE_UNSET);
    JS_DefaultDelete(plain, &result, "never-named", false);
    EXPECT_EQ(result.real, 1.0);
    JS_DefaultDelete(plain, &result, "fixed", false);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_EQ(Thrown(), "");
    JS_DefaultDelete(plain, &result, "fixed", true);
    EXPECT_EQ(Thrown(), "TypeError: Trying to delete a non-configurable variable in a strict mode script.");
}

TEST_F(JSWorld, DefineOwnPropertyRules) {
    CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    // Attributes 0 leave p not writable, not enumerable and not configurable. The results are 1
    // for success, 2 for a rejection with the throw flag set and 0 for a silent rejection.
    SValue d = Data(SValue::Real(1), 0);  // frozen
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "p", &d, true), 1);
    SValue same = Data(SValue::Real(1), 0);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "p", &same, true), 1) << "an identical descriptor succeeds";
    SValue other = Data(SValue::Real(2), 0);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "p", &other, true), 2);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "p", &other, false), 0);
    // Making a non-configurable property configurable is refused, and the value stays 1.
    SValue loosen = Data(SValue::Real(1), PROPERTY_CONFIGURABLE);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "p", &loosen, false), 0);
    EXPECT_EQ(Get(o, "p").real, 1);

    // A property holding undefined counts as absent, whatever its attributes.
    SValue undefinedFixed = Data(SValue(), 0);
    JS_DefaultDefineOwnProperty(o, "u", &undefinedFixed, false);
    SValue replacement = Data(Str("now"), 7);
    // The fixed undefined property is replaced as if absent, so the new value and attributes take
    // effect.
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "u", &replacement, true), 1);
    EXPECT_EQ(Text(Get(o, "u")), "now");

    // Not extensible: no new property.
    o->objectFlags &= ~OBJECT_EXTENSIBLE;
    // With OBJECT_EXTENSIBLE cleared, a new name is refused with 2 and q is not added.
    SValue fresh = Data(SValue::Real(3), 7);
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "q", &fresh, true), 2);
    EXPECT_EQ(Get(o, "q").Kind(), VALUE_UNSET);
}

TEST_F(JSWorld, RedefiningAnAccessorReplacesTheGivenHalves) {
    CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    // The first accessor has FortyTwo as its getter and no setter.
    CScriptObject* first = JS_NewAccessorFromNatives(FortyTwo, nullptr);
    SValue d = Data(Obj(first), 7);
    ASSERT_EQ(JS_DefaultDefineOwnProperty(o, "a", &d, true), 1);
    // A second accessor with only a setter keeps the getter.
    CScriptObject* second = JS_NewAccessorRecord();
    // Only slot 1 of the new record is filled, with the setter marked VALUE_ACCESSOR, so the
    // redefinition supplies a setter alone and the old getter survives.
    CScriptFunction* setter = JS_NewFunction(CountingSetter, 1);
    SValue* cell = second->GetOrAddSlot(1);
    cell->pObj = setter;
    cell->kind = VALUE_ACCESSOR;
    SValue d2 = Data(Obj(second), 7);
    g_VMErrorRaised = false;
    EXPECT_EQ(JS_DefaultDefineOwnProperty(o, "a", &d2, true), 1);
    EXPECT_FALSE(g_VMErrorRaised) << "no fatal error for two accessors";
    EXPECT_EQ(Get(o, "a").real, 42);
    s_setterCalls = 0;
    JS_Put(o, SValue::Real(5), "a", false);
    EXPECT_EQ(s_setterCalls, 1);
    // The setter runs once, with o as this.
    EXPECT_EQ(s_setterThis, o);
}

TEST_F(JSWorld, DescriptorsBothWays) {
    CScriptObject* fields = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    fields->AddRealProperty("value", 9, 7);
    fields->AddBoolProperty("writable", true, 7);
    fields->AddBoolProperty("enumerable", true, 7);
    SValue d = SValue::Unset();
    // Answers 0 for a valid descriptor and 1 for an invalid one; configurable is absent, so only
    // the writable and enumerable bits are set.
    ASSERT_EQ(JS_ToPropertyDescriptor(&d, Obj(fields)), 0);
    EXPECT_EQ(d.real, 9);
    EXPECT_EQ(d.flags, PROPERTY_WRITABLE | PROPERTY_ENUMERABLE);

    fields->AddObjectProperty("get", JS_NewFunction(FortyTwo, 0), 7);
    // value together with get, a get that is not a function and a non-object each make the
    // descriptor invalid.
    EXPECT_EQ(JS_ToPropertyDescriptor(&d, Obj(fields)), 1) << "value and get together";
    CScriptObject* badGet = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    badGet->AddRealProperty("get", 1, 7);
    EXPECT_EQ(JS_ToPropertyDescriptor(&d, Obj(badGet)), 1);
    EXPECT_EQ(JS_ToPropertyDescriptor(&d, SValue::Real(1)), 1);

    CScriptObject* accessor = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    accessor->AddObjectProperty("get", JS_NewFunction(FortyTwo, 0), 7);
    ASSERT_EQ(JS_ToPropertyDescriptor(&d, Obj(accessor)), 0);
    // A descriptor with only get becomes an accessor record.
    ASSERT_TRUE(JS_IsAccessorRecord(d));
    CScriptObject* target = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    JS_DefineOwnProperty(target, "x", &d, false);
    EXPECT_EQ(Get(target, "x").real, 42) << "getter-only accessor reads through the getter";
    JS_Put(target, SValue::Real(1), "x", false);
    EXPECT_EQ(Get(target, "x").real, 42) << "no setter: the write changes nothing";

    SValue back = SValue::Unset();
    // undefined converts back to undefined; a data value with attributes 5 reads back as writable
    // and enumerable but not configurable, each reported as the real 1 or 0.
    JS_FromPropertyDescriptor(&back, SValue());
    EXPECT_EQ(back.Kind(), VALUE_UNDEFINED);
    JS_FromPropertyDescriptor(&back, Data(SValue::Real(3), 5));
    ASSERT_EQ(back.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(back.pObj, "value").real, 3);
    EXPECT_EQ(Get(back.pObj, "writable").real, 1.0);
    EXPECT_EQ(Get(back.pObj, "enumerable").real, 1.0);
    EXPECT_EQ(Get(back.pObj, "configurable").real, 0.0);

    // A fresh accessor record holds no getter and no setter.
    CScriptObject* empty = JS_NewAccessorRecord();
    CScriptObject* holder = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    holder->AddObjectProperty("none", empty, 7);
    EXPECT_EQ(Get(holder, "none").Kind(), VALUE_UNDEFINED) << "an accessor with neither half reads undefined";
}

TEST_F(JSWorld, ArrayElementStoreGrowsAndShrinks) {
    CScriptObject* array = NewArray();
    CScriptObject* store = JS_ElementStore(array);
    EXPECT_EQ(LengthOf(array), 0);
    // Writing index 4 into an empty array sets length to 5 and leaves 0..3 reading undefined.
    JS_Put(array, SValue::Real(4), "4", false);
    EXPECT_EQ(LengthOf(array), 5);
    for (const char* name : {"0", "1", "2", "3"}) EXPECT_EQ(Get(array, name).Kind(), VALUE_UNDEFINED) << name;
    JS_Put(array, SValue::Real(10), "10", false);
    // Index 10 grows the store to capacity 12, and index 100 grows it to exactly 101.
    EXPECT_EQ(store->slotCapacity, 12);
    JS_Put(array, SValue::Real(100), "100", false);
    EXPECT_EQ(store->slotCapacity, 101);

    CScriptObject* five = NewArray();
    for (int i = 0; i < 5; ++i) JS_Put(five, Str("s"), std::to_string(i).c_str(), false);
    // Setting length to 2 shrinks the store to capacity 2 and drops elements 2 and up, so "3"
    // reads unset.
    JS_Put(five, SValue::Real(2), "length", false);
    EXPECT_EQ(LengthOf(five), 2);
    EXPECT_EQ(JS_ElementStore(five)->slotCapacity, 2);
    EXPECT_EQ(Get(five, "3").Kind(), VALUE_UNSET);

    CScriptObject* three = NewArray();
    for (int i = 0; i < 3; ++i) JS_Put(three, SValue::Real(i), std::to_string(i).c_str(), false);
    // Growing length to 20 resizes the store to 20; slot 10 reads undefined while slot 5 stays
    // unset.
    JS_Put(three, SValue::Real(20), "length", false);
    EXPECT_EQ(LengthOf(three), 20);
    EXPECT_EQ(JS_ElementStore(three)->slotCapacity, 20);
    EXPECT_EQ(JS_ElementStore(three)->slots[10].Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(JS_ElementStore(three)->slots[5].Kind(), VALUE_UNSET) << "a hole";
}

TEST_F(JSWorld, IndexNamesAndOrdinaryNamesOfArrays) {
    CScriptObject* array = NewArray();
    // "007" is taken as index 7 and the empty name as index 0; -1, 1.5, x and names at or above
    // 2^32 stay ordinary properties, so length stays 8.
    JS_Put(array, SValue::Real(7), "007", false);
    EXPECT_EQ(Get(array, "7").real, 7);
    JS_Put(array, SValue::Real(1), "", false);
    EXPECT_EQ(Get(array, "0").real, 1);
    for (const char* name : {"-1", "1.5", "x", "4294967296", "3000000000"}) {
        JS_Put(array, Str(name), name, false);
        EXPECT_EQ(Text(Get(array, name)), name) << name;
    }
    EXPECT_EQ(LengthOf(array), 8) << "none of those names is an element";
    // An element read through JS_Array_GetElement, with an out-of-range key.
    SValue out = SValue::Unset();
    // JS_Array_GetElement truncates 7.9 to 7 and answers undefined for negative or huge keys; it
    // returns true for an array and false for a non-object.
    EXPECT_TRUE(JS_Array_GetElement(Obj(array), SValue::Real(7.9), &out));
    EXPECT_EQ(out.real, 7);
    EXPECT_TRUE(JS_Array_GetElement(Obj(array), SValue::Real(-3), &out));
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(JS_Array_GetElement(Obj(array), SValue::Real(1e300), &out));
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(JS_Array_GetElement(SValue::Real(1), SValue::Real(0), &out));
    // A length beyond what a store can hold is a RangeError, not an allocation.
    JS_Put(array, SValue::Real(4294967295.0), "length", false);
    EXPECT_EQ(Thrown(), "RangeError: NoMessage");
    EXPECT_EQ(LengthOf(array), 8);
}

TEST_F(JSWorld, PutHonoursWritableAndInheritedAccessors) {
    CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    // Enumerable only, not writable: a non-strict write is ignored, a strict one throws a
    // TypeError.
    o->AddRealProperty("ro", 1, PROPERTY_ENUMERABLE);
    JS_Put(o, SValue::Real(2), "ro", false);
    EXPECT_EQ(Get(o, "ro").real, 1);
    EXPECT_EQ(Thrown(), "");
    JS_Put(o, SValue::Real(2), "ro", true);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    ClearThrown();

    CScriptObject* ancestor = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    // The setter-only accessor sits on the ancestor; a write through child calls it with child as
    // this rather than adding an own property.
    ancestor->AddObjectProperty("acc", JS_NewAccessorFromNatives(nullptr, CountingSetter), 7);
    CScriptObject* child = JS_NewPlainObjectWith(ancestor, "Object");
    s_setterCalls = 0;
    JS_Put(child, SValue::Real(3), "acc", false);
    EXPECT_EQ(s_setterCalls, 1);
    EXPECT_EQ(s_setterThis, child);
    JS_Put(child, SValue::Real(3), "plain", false);
    // A property created by a plain write gets attributes 7.
    EXPECT_EQ(Get(child, "plain").flags, 7u);

    SValue isArray;
    SValue args[1] = {Obj(NewArray())};
    // isArray answers 1 for an Array object, and 0 for a string or when no argument is given.
    JS_Array_isArray(isArray, nullptr, nullptr, 1, args);
    EXPECT_EQ(isArray.real, 1.0);
    args[0] = Str("[]");
    JS_Array_isArray(isArray, nullptr, nullptr, 1, args);
    EXPECT_EQ(isArray.real, 0.0);
    JS_Array_isArray(isArray, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(isArray.real, 0.0);
}

TEST_F(JSWorld, GettersThatRecurseStopWithAnError) {
    CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    o->AddObjectProperty("loop", JS_NewAccessorFromNatives(SelfReadingGetter, nullptr), 7);
    // Clears the error flag first, so only this lookup can set it.
    g_VMErrorRaised = false;
    SValue v = SValue::Unset();
    // The getter reads loop again on each call, so the lookup must stop by raising the VM error
    // instead of recursing without end.
    JS_GetValue(o, &v, "loop");
    EXPECT_TRUE(g_VMErrorRaised);
}

TEST_F(JSWorld, ElementsBelowAWrittenIndexStayWritable) {
    CScriptObject* array = NewArray();
    // Writing index 5 first leaves 0..4 empty; a later write to 2 must still land, and so must
    // index 12 after length grows to 30.
    JS_Put(array, SValue::Real(9), "5", false);
    JS_Put(array, SValue::Real(1), "2", false);
    EXPECT_EQ(Get(array, "2").real, 1) << "the gap left by index 5 takes later writes";
    JS_Put(array, SValue::Real(30), "length", false);
    JS_Put(array, SValue::Real(2), "12", false);
    EXPECT_EQ(Get(array, "12").real, 2);
}
