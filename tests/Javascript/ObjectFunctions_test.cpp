// The Object constructor, the functions on it and Object.prototype's methods:
// own-property listing, create and the define family, sealing and freezing,
// and the numbers some methods answer instead of booleans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCapture.h"
#include "JSMethodCall.h"

namespace {

// Calls a function stored on the Object constructor, such as Object.keys, with the global object
// as this.
SValue ObjectFunction(const char* name, std::vector<SValue> args) {
    return CallMethod(Constructor("Object"), name, JSWorld::Global(), std::move(args));
}

// Calls an Object.prototype method with self as this.
SValue ProtoMethod(const char* name, CScriptObject* self, std::vector<SValue> args) {
    return CallMethod(g_JSObjectPrototype, name, self, std::move(args));
}

// Returns the object JS_NewPlainObject stores in a fresh SValue.
CScriptObject* NewObject() {
    SValue made;
    JS_NewPlainObject(&made);
    return made.pObj;
}

// {value: v, enumerable: e} as a descriptor object.
SValue Descriptor(double value, bool enumerable) {
    // Both fields use attributes 7 so the define functions find them as enumerable properties.
    CScriptObject* d = NewObject();
    d->AddRealProperty("value", value, 7);
    d->AddBoolProperty("enumerable", enumerable, 7);
    return Obj(d);
}

}  // namespace

TEST_F(JSWorld, KeysAndOwnPropertyNames) {
    CScriptObject* o = NewObject();
    // Attributes 7 include the enumerable bit and 6 lack it, so keys lists only a while
    // getOwnPropertyNames lists both.
    o->AddRealProperty("a", 1, 7);
    o->AddRealProperty("b", 2, 6);
    EXPECT_EQ(Elements(ObjectFunction("keys", {Obj(o)})), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Elements(ObjectFunction("getOwnPropertyNames", {Obj(o)})), (std::vector<std::string>{"a", "b"}));

    // An Array of three literal elements (attributes 7) lists them after its named properties.
    SValue array;
    JS_Array_Create(&array, 8);
    CScriptObject* store = JS_ElementStore(array.pObj);
    for (int i = 0; i < 3; ++i) {
        JS_Array_SetElement(store, i, SValue::Real(i));
        // Each element slot keeps its own attribute flags; 7 makes the elements enumerable so keys
        // includes them.
        store->slots[i].flags = 7;
    }
    array.pObj->AddRealProperty("x", 0, 7);
    SValue keys = ObjectFunction("keys", {array});
    // Named properties come first, then the indices as strings; the result is an array of length 4
    // whose elements keep attributes 7.
    EXPECT_EQ(Elements(keys), (std::vector<std::string>{"x", "0", "1", "2"}));
    EXPECT_EQ(Get(keys.pObj, "length").real, 4);
    EXPECT_EQ(JS_ElementStore(keys.pObj)->slots[0].flags, 7u);
}

TEST_F(JSWorld, CreateAndDefine) {
    // create with an unset prototype returns undefined and throws; null gives an object with no
    // prototype; a number throws.
    SValue bare = ObjectFunction("create", {SValue::Unset()});
    EXPECT_EQ(bare.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    ClearThrown();
    SValue null;
    // Makes a null value by setting the kind directly.
    null.kind = VALUE_NULL;
    SValue orphan = ObjectFunction("create", {null});
    ASSERT_EQ(orphan.Kind(), VALUE_OBJECT);
    EXPECT_EQ(orphan.pObj->prototype, nullptr);
    ObjectFunction("create", {SValue::Real(5)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    ClearThrown();

    CScriptObject* prototype = NewObject();
    CScriptObject* map = NewObject();
    map->AddValueProperty("p", Descriptor(1, true), 7);
    // The second argument maps names to descriptors; p becomes an own property of the new object,
    // not of the prototype.
    SValue made = ObjectFunction("create", {Obj(prototype), Obj(map)});
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(made.pObj->prototype, prototype);
    SValue own = SValue::Unset();
    JS_DefaultGetOwnProperty(made.pObj, &own, "p");
    EXPECT_EQ(own.real, 1);
    // Only enumerable was given, so the flags are the enumerable bit alone, read as 1.
    EXPECT_EQ(own.flags, 1u) << "attributes left out are clear";
    EXPECT_EQ(Get(prototype, "p").Kind(), VALUE_UNSET);

    // defineProperties checks every descriptor before it defines any.
    CScriptObject* target = NewObject();
    CScriptObject* mixed = NewObject();
    mixed->AddValueProperty("good", Descriptor(2, true), 7);
    CScriptObject* bad = NewObject();
    // A get that is a number, not a function, makes this descriptor invalid, so good is never
    // defined either.
    bad->AddRealProperty("get", 5, 7);
    mixed->AddObjectProperty("bad", bad, 7);
    ObjectFunction("defineProperties", {Obj(target), Obj(mixed)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    ClearThrown();
    EXPECT_EQ(Get(target, "good").Kind(), VALUE_UNSET);

    LogLines log;
    // A string property map is not converted: a log line is written and a TypeError thrown,
    // counted through the LogLines capture.
    ObjectFunction("defineProperties", {Obj(target), Str("props")});
    EXPECT_EQ(log.Count("should be converting this to a String but they don't exist yet"), 1);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    ClearThrown();

    // defineProperty returns its target; Descriptor(3, false) leaves q not writable, not
    // enumerable and not configurable. getOwnPropertyDescriptor reports writable as false, and
    // undefined for an absent name.
    SValue defined = ObjectFunction("defineProperty", {Obj(target), Str("q"), Descriptor(3, false)});
    EXPECT_EQ(defined.pObj, target);
    SValue descriptor = ObjectFunction("getOwnPropertyDescriptor", {Obj(target), Str("q")});
    EXPECT_EQ(Get(descriptor.pObj, "value").real, 3);
    EXPECT_EQ(Text(Get(descriptor.pObj, "writable")), "false");
    EXPECT_EQ(ObjectFunction("getOwnPropertyDescriptor", {Obj(target), Str("none")}).Kind(), VALUE_UNDEFINED);
    // q is fixed: changing its value is rejected.
    ObjectFunction("defineProperty", {Obj(target), Str("q"), Descriptor(4, false)});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

// seal makes isSealed true while isFrozen stays false as long as a is writable; after freeze a
// non-strict JS_Put is ignored and a keeps 1.
TEST_F(JSWorld, SealFreezeAndTheirTests) {
    CScriptObject* o = NewObject();
    o->AddRealProperty("a", 1, 7);
    EXPECT_EQ(Text(ObjectFunction("isSealed", {Obj(o)})), "false");
    EXPECT_EQ(ObjectFunction("seal", {Obj(o)}).pObj, o);
    EXPECT_EQ(Text(ObjectFunction("isSealed", {Obj(o)})), "true");
    EXPECT_EQ(Text(ObjectFunction("isFrozen", {Obj(o)})), "false") << "still writable";
    ObjectFunction("freeze", {Obj(o)});
    EXPECT_EQ(Text(ObjectFunction("isFrozen", {Obj(o)})), "true");
    JS_Put(o, SValue::Real(9), "a", false);
    EXPECT_EQ(Get(o, "a").real, 1);

    // Only enumerable properties count for the tests.
    CScriptObject* hidden = NewObject();
    // w has attributes 4, without the enumerable bit; since isFrozen looks only at enumerable
    // properties, a non-extensible object holding only w reads as frozen.
    hidden->AddRealProperty("w", 1, 4);
    ObjectFunction("preventExtensions", {Obj(hidden)});
    EXPECT_EQ(Text(ObjectFunction("isExtensible", {Obj(hidden)})), "false");
    EXPECT_EQ(Text(ObjectFunction("isFrozen", {Obj(hidden)})), "true");

    // Each of these throws a TypeError for a number argument instead of converting it to an
    // object.
    for (const char* name : {"getPrototypeOf", "seal", "freeze", "isSealed", "isExtensible", "keys"}) {
        ObjectFunction(name, {SValue::Real(1)});
        EXPECT_EQ(Thrown(), "TypeError: NoMessage") << name;
        ClearThrown();
    }
}

TEST_F(JSWorld, ObjectCalledAndConstructed) {
    // Object called with undefined makes a fresh object on Object.prototype; with a string it
    // wraps it in a String object.
    SValue plain = CallMethod(Global(), "Object", Global(), {SValue()});
    ASSERT_EQ(plain.Kind(), VALUE_OBJECT);
    EXPECT_EQ(plain.pObj->prototype, g_JSObjectPrototype);
    SValue wrapped = CallMethod(Global(), "Object", Global(), {Str("ab")});
    ASSERT_EQ(wrapped.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(wrapped.pObj->className, "String");

    CScriptFunction* constructor = static_cast<CScriptFunction*>(Constructor("Object"));
    SValue number, same;
    SValue five = SValue::Real(5), existing = plain;
    // construct wraps a number in a Number object, and given an existing object returns that same
    // object.
    constructor->construct(number, JS_AsSelf(constructor), nullptr, 1, &five);
    EXPECT_STREQ(number.pObj->className, "Number");
    constructor->construct(same, JS_AsSelf(constructor), nullptr, 1, &existing);
    EXPECT_EQ(same.pObj, plain.pObj);
    EXPECT_EQ(ObjectFunction("getPrototypeOf", {plain}).pObj, g_JSObjectPrototype);
}

TEST_F(JSWorld, PrototypeMethodsAnswerAsGiven) {
    CScriptObject* o = NewObject();
    o->AddValueProperty("u", SValue(), 7);
    o->AddRealProperty("h", 1, 6);
    struct Case {
        const char* method;
        std::vector<SValue> args;
        const char* expected;
        uint32_t kind;
    };
    // hasOwnProperty answers a bool and ignores inherited names such as toString; u holding
    // undefined still counts as own. propertyIsEnumerable and isPrototypeOf answer reals 1 or 0,
    // and a non-object argument gives 0.
    const Case cases[] = {
        {"toString", {}, "[object Object]", VALUE_STRING},
        {"toLocaleString", {}, "[object Object]", VALUE_STRING},
        {"hasOwnProperty", {Str("u")}, "true", VALUE_BOOL},
        {"hasOwnProperty", {Str("toString")}, "false", VALUE_BOOL},
        {"propertyIsEnumerable", {Str("u")}, "1", VALUE_REAL},
        {"propertyIsEnumerable", {Str("h")}, "0", VALUE_REAL},
        {"propertyIsEnumerable", {Str("none")}, "0", VALUE_REAL},
        {"isPrototypeOf", {SValue::Real(5)}, "0", VALUE_REAL},
    };
    for (const Case& c : cases) {
        const SValue result = ProtoMethod(c.method, o, c.args);
        EXPECT_EQ(Text(result), c.expected) << c.method;
        EXPECT_EQ(result.Kind(), c.kind) << c.method;
    }
    EXPECT_EQ(Text(ProtoMethod("isPrototypeOf", g_JSObjectPrototype, {Obj(o)})), "true");
    // An object is not its own prototype, so this is false.
    EXPECT_EQ(Text(ProtoMethod("isPrototypeOf", o, {Obj(o)})), "false") << "not the object itself";
    EXPECT_EQ(ProtoMethod("valueOf", o, {}).pObj, o);
    // The tag uses the prototype's class name, giving "[[Array]]" for the Array prototype.
    EXPECT_EQ(Text(ProtoMethod("toString", g_JSArrayPrototype, {})), "[object [[Array]]]");

    // toLocaleString with a toString that is not a function.
    o->AddRealProperty("toString", 1, 7);
    // toLocaleString calls this's toString, so a number stored there throws a TypeError.
    ProtoMethod("toLocaleString", o, {});
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}
