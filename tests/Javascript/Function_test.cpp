// Calls of function objects, arguments objects, Function.prototype's apply,
// call, bind and toString, the Array constructor, and error objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "JSWorld.h"

namespace {

// argc starts at -1 so a test can tell that the recorder was never called.
struct SCallRecord {
    CScriptObject* self = nullptr;
    int argc = -1;
    std::vector<std::string> args;
};
SCallRecord s_call;

// Records the this it was given, the argument count and the text of each argument, and returns
// argc as a real.
void Recorder(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    s_call.self = JS_Self(self);
    s_call.argc = argc;
    s_call.args.clear();
    for (int i = 0; i < argc; ++i) s_call.args.push_back(JSWorld::Text(args[i]));
    result.SetReal(argc);
}

// Fetches the named method from Function.prototype and calls it with self as this, so call, apply
// and bind act on that function.
SValue CallMethod(const char* name, CScriptFunction* self, std::vector<SValue> args) {
    SValue method = SValue::Unset();
    JS_GetValue(g_JSFunctionPrototype, &method, name);
    SValue result;
    JS_CallFunction(self, &result, static_cast<CScriptFunction*>(method.pObj), int(args.size()), args.data());
    return result;
}

}  // namespace

TEST_F(JSWorld, NativeCallsUseTheBoundThis) {
    CScriptFunction* f = JS_NewFunction(Recorder, 2);
    CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    SValue args[2] = {SValue::Real(1), Str("b")};
    SValue result;
    // The native function receives the object passed to JS_CallFunction as its this.
    EXPECT_EQ(JS_CallFunction(o, &result, f, 2, args), JS_DONE);
    EXPECT_EQ(s_call.self, o);
    EXPECT_EQ(s_call.args, (std::vector<std::string>{"1", "b"}));
    // A number is not callable, so JS_Call reports it as not convertible and calls nothing.
    EXPECT_EQ(JS_Call(o, &result, SValue::Real(3), 0, nullptr), JS_NOT_CONVERTIBLE);
}

TEST_F(JSWorld, CallApplyAndBind) {
    CScriptFunction* f = JS_NewFunction(Recorder, 3);
    CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");

    // With no this argument, the global object becomes this.
    CallMethod("call", f, {});
    EXPECT_EQ(s_call.self, Global());
    EXPECT_EQ(s_call.argc, 0);
    CallMethod("call", f, {Obj(o), SValue::Real(5)});
    EXPECT_EQ(s_call.self, o);
    EXPECT_EQ(s_call.args, (std::vector<std::string>{"5"}));
    // Setting the kind by hand gives a null value; call treats null like a missing this.
    SValue null;
    null.kind = VALUE_NULL;
    CallMethod("call", f, {null});
    EXPECT_EQ(s_call.self, Global());
    CallMethod("call", f, {Str("s")});
    ASSERT_NE(s_call.self, nullptr);
    EXPECT_STREQ(s_call.self->className, "String") << "a primitive this becomes its wrapper";

    // A null argument list means the function is called with no arguments.
    CallMethod("apply", f, {Obj(o), null});
    EXPECT_EQ(s_call.self, o);
    EXPECT_EQ(s_call.argc, 0);
    SValue list;
    SValue items[2] = {Str("x"), SValue::Real(2)};
    JS_Array_Construct(list, nullptr, nullptr, 2, items);
    CallMethod("apply", f, {Obj(o), list});
    EXPECT_EQ(s_call.args, (std::vector<std::string>{"x", "2"}));
    // Resets the record, so argc of -1 afterwards proves apply called nothing.
    s_call = {};
    CallMethod("apply", f, {Obj(o), SValue::Real(5)});
    EXPECT_EQ(s_call.argc, -1) << "not called";
    EXPECT_EQ(Thrown(), "TypeError: Second argument to Function.prototype.apply is not an object");
    ClearThrown();

    // The bound length is the target's length minus the bound arguments: 3 - 1 = 2.
    SValue bound = CallMethod("bind", f, {Obj(o), SValue::Real(-1)});
    ASSERT_EQ(bound.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Get(bound.pObj, "length").real, 2);
    // The bound arguments are kept in an internal array under "[[BoundArgs]]".
    CScriptObject* boundArgs = GetObject(bound.pObj, "[[BoundArgs]]");
    ASSERT_NE(boundArgs, nullptr);
    EXPECT_STREQ(boundArgs->className, "Array");
    EXPECT_EQ(Get(boundArgs, "length").real, 1) << "bind(o, -1) keeps the argument, no RangeError";
    EXPECT_EQ(Thrown(), "");
    SValue result;
    // Only the caller's single argument "x" arrives, even though one argument was bound.
    JS_CallFunction(Global(), &result, static_cast<CScriptFunction*>(bound.pObj), 1, items);
    EXPECT_EQ(s_call.self, o) << "the bound this replaces the caller's";
    EXPECT_EQ(s_call.args, (std::vector<std::string>{"x"})) << "bound arguments are not prepended";
    // Four bound arguments give 3 - 4 = -1, which is clamped.
    SValue many = CallMethod("bind", f, {Obj(o), SValue::Real(1), SValue::Real(2), SValue::Real(3), SValue::Real(4)});
    EXPECT_EQ(Get(many.pObj, "length").real, 0) << "never below 0";
    // Reading caller on a bound function throws a TypeError.
    Get(bound.pObj, "caller");
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
    ClearThrown();

    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    // Each of these methods checks that its this is callable and names itself in the TypeError.
    for (const char* name : {"call", "apply", "bind"}) {
        SValue method = SValue::Unset();
        JS_GetValue(g_JSFunctionPrototype, &method, name);
        SValue r;
        JS_CallFunction(plain, &r, static_cast<CScriptFunction*>(method.pObj), 0, nullptr);
        EXPECT_EQ(Thrown(), std::string("TypeError: Using Function.prototype.") + name + " on a non-callable object");
        ClearThrown();
    }
}

TEST_F(JSWorld, FunctionToString) {
    CScriptFunction* f = JS_NewFunction(Recorder, 0);
    SValue text = CallMethod("toString", f, {});
    // rfind from position 0 matches only at the start, so this checks that the text begins with
    // the prefix.
    EXPECT_EQ(Text(text).rfind("function 0x", 0), 0u) << Text(text);
    CScriptObject* plain = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    SValue method = SValue::Unset();
    JS_GetValue(g_JSFunctionPrototype, &method, "toString");
    SValue r;
    JS_CallFunction(plain, &r, static_cast<CScriptFunction*>(method.pObj), 0, nullptr);
    // toString with a non-function this throws a TypeError.
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}

TEST_F(JSWorld, ArgumentsObjects) {
    CScriptFunction* f = JS_NewFunction(Recorder, 3);
    SValue args[1] = {Str("only")};
    SValue arguments;
    // One value is passed to a function declared with three parameters. The last argument, false,
    // is the non-strict form, which has a callee.
    JS_NewArgumentsObject(&arguments, f, 1, args, false);
    CScriptObject* a = arguments.pObj;
    EXPECT_STREQ(a->className, "Arguments");
    EXPECT_EQ(Get(a, "length").real, 1);
    // length follows the values passed, but the element store is sized to the three declared
    // parameters, so index 1 reads as undefined.
    EXPECT_EQ(JS_ElementStore(a)->variableCount, 3);
    EXPECT_EQ(Get(a, "1").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Text(Get(a, "0")), "only");
    EXPECT_EQ(GetObject(a, "callee"), f);
    // A write to an index inside the store replaces that element.
    JS_Put(a, Str("changed"), "0", false);
    EXPECT_EQ(Text(Get(a, "0")), "changed");
    JS_Put(a, Str("named"), "30", false);
    EXPECT_EQ(Text(Get(a, "30")), "named") << "a new index is an ordinary property";
    // Writing by name to index 40 grows the store to at least 41 slots instead of writing past its
    // end.
    JS_Arguments_PutByName(a, Str("far"), "40");
    EXPECT_EQ(Text(Get(a, "40")), "far") << "the store grew instead of writing outside it";
    EXPECT_GE(JS_ElementStore(a)->slotCapacity, 41);
    SValue strict;
    JS_NewArgumentsObject(&strict, f, 1, args, true);
    // The strict form (true) gets no callee property.
    EXPECT_EQ(Get(strict.pObj, "callee").Kind(), VALUE_UNSET);
}

TEST_F(JSWorld, ArrayConstructor) {
    struct Case {
        SValue arg;
        bool rangeError;
        double length;
    };
    const Case cases[] = {
        {SValue::Real(3), false, 3},  {SValue::Int32(2), false, 2},     {SValue::Real(3.5), true, 0},
        {SValue::Real(-1), true, 0},  {SValue::Int64(-1), true, 0},     {SValue::Real(NAN), true, 0},
        {Str("3"), false, 1},         {SValue::Real(5e9), true, 0},
    };
    for (const Case& c : cases) {
        ClearThrown();
        SValue result;
        SValue arg = c.arg;
        JS_Array_Construct(result, nullptr, nullptr, 1, &arg);
        if (c.rangeError) {
            EXPECT_EQ(Thrown(), "RangeError: NoMessage") << Text(c.arg);
            // On a RangeError no array is returned and the result stays undefined.
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
            continue;
        }
        ASSERT_EQ(result.Kind(), VALUE_OBJECT);
        EXPECT_EQ(Get(result.pObj, "length").real, c.length) << Text(c.arg);
    }
    SValue three;
    SValue n = SValue::Real(3);
    JS_Array_Construct(three, nullptr, nullptr, 1, &n);
    // A length-only array holds no elements, so its slots stay unset.
    EXPECT_EQ(JS_ElementStore(three.pObj)->slots[0].Kind(), VALUE_UNSET) << "no element set";
    SValue two;
    SValue pair[2] = {SValue::Real(1), SValue::Real(2)};
    JS_Array_Construct(two, nullptr, nullptr, 2, pair);
    EXPECT_EQ(Get(two.pObj, "length").real, 2);
    EXPECT_EQ(JS_ElementStore(two.pObj)->slots[1].flags, 6u);
}

TEST_F(JSWorld, ErrorObjects) {
    SValue e;
    SValue x = Str("x");
    JS_Error_Construct(e, nullptr, nullptr, 1, &x);
    // The message argument is stored as given, name comes from the prototype, and callstack starts
    // empty; the text joins name and message with ": ".
    EXPECT_EQ(Text(Get(e.pObj, "message")), "x");
    EXPECT_EQ(Text(Get(e.pObj, "name")), "Error");
    EXPECT_EQ(Text(Get(e.pObj, "callstack")), "");
    EXPECT_EQ(Text(e), "Error: x");

    SValue range;
    JS_RangeError_Construct(range, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(Text(Get(range.pObj, "message")), "");
    // Without a message the text is just the name.
    EXPECT_EQ(Text(range), "RangeError");
    EXPECT_EQ(range.pObj->prototype, g_JSRangeErrorPrototype);
    EXPECT_EQ(g_JSRangeErrorPrototype->prototype, g_JSErrorPrototype);

    SValue m = Str("m");
    SValue unnamed;
    JS_Error_Construct(unnamed, nullptr, nullptr, 1, &m);
    // With an empty name the text is just the message.
    unnamed.pObj->AddStringProperty("name", "", 0);
    EXPECT_EQ(Text(unnamed), "m");

    SValue n = SValue::Real(42);
    SValue numbered;
    JS_Error_Construct(numbered, nullptr, nullptr, 1, &n);
    // A non-string message is converted to text.
    EXPECT_EQ(Text(Get(numbered.pObj, "message")), "42");

    SValue r;
    // Error.prototype.toString called with a prototype as this throws a TypeError.
    JS_Error_toString(r, JS_AsSelf(g_JSTypeErrorPrototype), nullptr, 0, nullptr);
    EXPECT_EQ(Thrown(), "TypeError: NoMessage");
}
