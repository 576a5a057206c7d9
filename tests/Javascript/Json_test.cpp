// JSON.parse through the tokener with its two syntax errors, JSON.stringify
// through the runner's encoder with its object branch, and the guard against
// objects that contain themselves.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "JSCallWorld.h"
#include "Javascript/JS_Json.h"
#include "Support/Support_Json.h"

namespace {

using JSJson = JSCallWorld;

// Shorthand for a real value.
SValue R(double d) { return SValue::Real(d); }

CScriptObject* JSON() { return JSCallWorld::GlobalObject("JSON"); }

// JSON.parse is called with no this, as a plain function call.
SValue Parse(const SValue& text) { return JSCallWorld::Call(JSON(), "parse", nullptr, {text}); }
SValue Parse(const char* text) { return Parse(JSWorld::Str(text)); }
std::string Stringify(const SValue& value) { return JSWorld::Text(JSCallWorld::Call(JSON(), "stringify", nullptr, {value})); }

// A plain object with the Object prototype and class name, the same shape a parsed object has.
CScriptObject* NewObject() { return JS_NewPlainObjectWith(g_JSObjectPrototype, "Object"); }

// An ordinary assignment; elements stored this way into an array are not enumerable, as the array
// tests show.
void Set(CScriptObject* object, const char* name, const SValue& value) { JS_Put(object, value, name, false); }

}  // namespace

// true and false parse as the reals 1 and 0 with PROPERTY_ALL flags, and null parses as undefined,
// not VALUE_NULL.
TEST_F(JSJson, ParseMakesArraysObjectsAndScalars) {
    SValue list = Parse("[1,2,3]");
    ASSERT_EQ(list.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(list.pObj->className, "Array");
    EXPECT_EQ(Number(Get(list.pObj, "length")), 3);
    EXPECT_EQ(Text(list), "1,2,3");

    SValue object = Parse("{\"a\": true, \"b\": false, \"c\": null, \"d\": {\"e\": [\"x\", 2.5]}}");
    ASSERT_EQ(object.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(object.pObj->className, "Object");
    EXPECT_EQ(object.pObj->prototype, g_JSObjectPrototype);
    const SValue a = Get(object.pObj, "a");
    EXPECT_EQ(a.Kind(), VALUE_REAL);
    EXPECT_EQ(a.real, 1);
    EXPECT_EQ(a.flags, PROPERTY_ALL);
    EXPECT_EQ(Number(Get(object.pObj, "b")), 0);
    EXPECT_EQ(Get(object.pObj, "c").Kind(), VALUE_UNDEFINED);
    CScriptObject* e = GetObject(GetObject(object.pObj, "d"), "e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Text(e ? Obj(e) : SValue()), "x,2.5");

    EXPECT_EQ(Parse("null").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Text(Parse("\"x\"")), "x");
    EXPECT_EQ(Number(Parse(R(12))), 12) << "a number argument is read as its text";
    EXPECT_EQ(Parse(" [1] \n").Kind(), VALUE_OBJECT) << "white space around the value";
    EXPECT_EQ(Number(Get(Parse("[]").pObj, "length")), 0);
    EXPECT_EQ(Thrown(), "");
}

// Input that ends early reports a generic parse error; text left over after a complete value
// reports its 0-based position, e.g. in "[1] x" index 4 is the 'x'.
TEST_F(JSJson, ParseErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"[1, ", "SyntaxError: JSON.parse - error parsing input data"},
        {"", "SyntaxError: JSON.parse - error parsing input data"},
        {"{\"a\":", "SyntaxError: JSON.parse - error parsing input data"},
        {"1 2", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 2 of input"},
        {"[1] x", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 4 of input"},
        {"[1,}", "SyntaxError: JSON.parse - unexpected non-whitespace character at pos 3 of input"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.text).Kind(), VALUE_UNDEFINED) << c.text;
        EXPECT_EQ(Thrown(), c.error) << c.text;
    }
    // Nested beyond the tokener's depth: an error, never a deep recursion.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    Parse(deep.c_str());
    EXPECT_NE(Thrown().find("SyntaxError: JSON.parse"), std::string::npos);

    // An object with no prototype cannot be turned into text, so parse throws before any
    // tokenizing.
    CScriptObject* inconvertible = JS_NewPlainObjectWith(nullptr, "Object");
    Parse(Obj(inconvertible));
    EXPECT_EQ(Thrown(), "TypeError: Could not convert JSON.parse argument to string before parsing");
}

// o gets a and s, the non-enumerable "hidden" (flags 6), the bracketed "[[internal]]" and child;
// json-c reads the output back so the test does not depend on key order, and exactly 3 keys (a, s,
// child) must come back.
TEST_F(JSJson, StringifyWritesOwnEnumerablePropertiesOnly) {
    CScriptObject* o = NewObject();
    Set(o, "a", R(1));
    Set(o, "s", Str("x\"y"));
    o->AddRealProperty("hidden", 2, 6);  // not enumerable
    o->AddRealProperty("[[internal]]", 3, 7);
    CScriptObject* child = NewObject();
    Set(child, "t", SValue::Bool(true));
    Set(o, "child", Obj(child));
    // heir owns only "own"; the properties it inherits from o are not written.
    CScriptObject* heir = JS_NewPlainObjectWith(o, "Object");  // inherits, owns nothing
    Set(heir, "own", Null());
    const std::string text = Stringify(Obj(o));
    EXPECT_EQ(Thrown(), "");
    json_object* back = json_tokener_parse(text.c_str());
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(json_object_object_length(back), 3) << text;
    json_object* member = nullptr;
    EXPECT_TRUE(json_object_object_get_ex(back, "a", &member));
    EXPECT_EQ(json_object_get_double(member), 1);
    EXPECT_TRUE(json_object_object_get_ex(back, "s", &member));
    EXPECT_STREQ(json_object_get_string(member), "x\"y");
    EXPECT_FALSE(json_object_object_get_ex(back, "hidden", &member));
    EXPECT_TRUE(json_object_object_get_ex(back, "child", &member));
    EXPECT_STREQ(json_object_to_json_string_ext(member, JSON_C_TO_STRING_PLAIN), "{\"t\":true}");
    json_object_put(back);
    EXPECT_EQ(Stringify(Obj(heir)), "{ \"own\": null }");
    EXPECT_EQ(Stringify(R(2.5)), "2.5");
    EXPECT_EQ(Stringify(Str("q")), "\"q\"");
    EXPECT_EQ(Stringify(SValue()), "null");
}

// Reals are written with a fractional part, e.g. 1 becomes 1.0.
TEST_F(JSJson, StringifyOfArraysAndAccessors) {
    // A literal's elements are enumerable; an element stored later is not.
    SValue list = Literal({R(1), Str("b")});
    Set(list.pObj, "2", R(3));
    EXPECT_EQ(Stringify(list), "{ \"0\": 1.0, \"1\": \"b\" }");

    // An engine array writes every element, row after row.
    SValue engine;
    engine.kind = VALUE_ARRAY;
    engine.pArray = SRefArray::New(&engine);
    SValue one = R(1), two = Str("two");
    Code_SetArrayElement(&engine, &one, 0);
    Code_SetArrayElement(&engine, &two, ARRAY_ROW_STRIDE);
    EXPECT_EQ(Stringify(engine), "[ 1.0, \"two\" ]");

    // An accessor property gives its record: no getter runs.
    static int getterCalls = 0;
    struct Getter {
        static void Run(SValue& r, CInstance*, CInstance*, int, SValue*) {
            ++getterCalls;
            r.SetReal(5);
        }
    };
    CScriptObject* o = NewObject();
    o->AddObjectProperty("g", JS_NewAccessorFromNatives(Getter::Run, nullptr), 7);
    EXPECT_EQ(Stringify(Obj(o)), "{ \"g\": { } }");
    EXPECT_EQ(getterCalls, 0);

    // What parse makes, stringify writes back.
    const SValue parsed = Parse("{\"k\": [1, {\"z\": \"w\"}], \"n\": -2}");
    EXPECT_EQ(Stringify(parsed), "{ \"k\": { }, \"n\": -2.0 }")
        << "parsed elements are not enumerable, like any element stored later";
}

// Each failing case returns undefined and throws the same TypeError, whether the cycle is direct,
// runs through an array literal, or the chain is just too deep.
TEST_F(JSJson, AnObjectThatContainsItselfIsATypeError) {
    const std::string error = "TypeError: JSON.stringify : the object contains itself or is nested too deeply";
    CScriptObject* direct = NewObject();
    Set(direct, "me", Obj(direct));
    EXPECT_EQ(Call(JSON(), "stringify", nullptr, {Obj(direct)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), error);

    CScriptObject* a = NewObject();
    CScriptObject* b = NewObject();
    SValue list = Literal({Obj(b)});
    Set(a, "list", list);
    Set(b, "back", Obj(a));
    EXPECT_EQ(Call(JSON(), "stringify", nullptr, {Obj(a)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), error);

    // The same object twice side by side is no cycle.
    CScriptObject* shared = NewObject();
    Set(shared, "v", R(1));
    CScriptObject* twice = NewObject();
    Set(twice, "x", Obj(shared));
    Set(twice, "y", Obj(shared));
    EXPECT_EQ(Stringify(Obj(twice)), "{ \"x\": { \"v\": 1.0 }, \"y\": { \"v\": 1.0 } }");
    EXPECT_EQ(Thrown(), "");

    // A chain deeper than the encoder follows ends the same way, without a deep recursion.
    CScriptObject* top = NewObject();
    CScriptObject* at = top;
    for (int i = 0; i < 10000; ++i) {
        CScriptObject* next = NewObject();
        Set(at, "next", Obj(next));
        at = next;
    }
    EXPECT_EQ(Call(JSON(), "stringify", nullptr, {Obj(top)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Thrown(), error);
}

// Json_FromValue is called directly, with no JSON object involved, and JsonPtr owns the result it
// returns.
TEST_F(JSJson, TheEncoderConvertsScriptObjectsForEveryCaller) {
    CScriptObject* o = NewObject();
    Set(o, "a", Str("b"));
    JsonPtr json(Json_FromValue(Obj(o)));
    EXPECT_EQ(Json_ToText(json.get()), "{ \"a\": \"b\" }");
}
