// Script functions made by "@@script_ref@@" run in the interpreter: arguments
// padded to the function's length, the bound this, construction through "@@new@@".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "JSWorld.h"
#include "Javascript/JS_Helpers.h"
#include "Script/Script_Main.h"
#include "VMAssembler.h"

namespace {

// Before each test, compiled functions are freed and the JS helpers registered so builtins can be
// called by name; tear-down frees the scripts and functions again.
struct ScriptFunctionTest : JSWorld {
    void SetUp() override {
        JSWorld::SetUp();
        Function_Free();
        JS_RegisterHelpers();
    }
    void TearDown() override {
        Script_FreeAll();
        Function_Free();
        JSWorld::TearDown();
    }
    // Script 0 runs the program and declares argumentCount arguments.
    SValue FunctionOf(const VMProgram& p, int32_t argumentCount) {
        // A single script slot named scrThird gets a fresh code object over the assembled bytes.
        Script_Resize(1);
        Script_Set(0, "scrThird", -1);
        CScript* s = Script_Data(0);
        s->m_pCode = new CCode(-1, false);
        const std::vector<uint8_t> bytes = p.Bytes();
        s->m_pCode->m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 8, 0);
        // The code takes the script's name pointer, which toString later prints.
        s->m_pCode->m_pName = s->m_pName;
        s->m_pCode->m_argumentCount = argumentCount;
        SValue result;
        std::vector<SValue> args = {SValue::Real(100000)};
        // The function object comes from the script-reference builtin, which must report success.
        EXPECT_TRUE(CallBuiltinInto(result, "@@script_ref@@", args));
        return result;
    }
};

}  // namespace

TEST_F(ScriptFunctionTest, MissingArgumentsArePaddedToTheFunctionsLength) {
    VMProgram third;
    // The program returns the argument at index 2, the third one.
    third.PushVar(-13, 2).Ret();
    SValue f = FunctionOf(third, 3);
    ASSERT_EQ(f.Kind(), VALUE_OBJECT);
    // length reports the declared count, 3, and the prototype points back through constructor.
    EXPECT_EQ(Get(f.pObj, "length").real, 3);
    EXPECT_STREQ(f.pObj->className, "Function");
    CScriptObject* prototype = GetObject(f.pObj, "prototype");
    ASSERT_NE(prototype, nullptr);
    EXPECT_STREQ(prototype->className, "FunctionPrototype");
    EXPECT_EQ(GetObject(prototype, "constructor"), f.pObj);

    auto* function = static_cast<CScriptFunction*>(f.pObj);
    SValue one[1] = {Str("a")};
    SValue result;
    // Only one argument is given, so the third slot holds undefined because arguments are padded
    // to length 3.
    EXPECT_EQ(JS_CallFunction(Global(), &result, function, 1, one), JS_DONE);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << "argument 3 of a call with one argument";
    SValue three[3] = {Str("a"), Str("b"), Str("c")};
    EXPECT_EQ(JS_CallFunction(Global(), &result, function, 3, three), JS_DONE);
    EXPECT_EQ(Text(result), "c");

    SValue text;
    JS_Function_toString(text, JS_AsSelf(function), nullptr, 0, nullptr);
    // toString prints the script name with an empty body.
    EXPECT_EQ(Text(text), "function scrThird() {}");

    // "new" makes a fresh object with the function's prototype, whatever the code returns.
    SValue made;
    // @@new@@ takes the function first, then the constructor arguments.
    std::vector<SValue> args = {f, Str("x"), Str("y"), Str("z")};
    ASSERT_TRUE(CallBuiltinInto(made, "@@new@@", args));
    ASSERT_EQ(made.Kind(), VALUE_OBJECT);
    EXPECT_EQ(made.pObj->prototype, prototype);
    SValue isInstance;
    std::vector<SValue> pair = {f, made};
    ASSERT_TRUE(CallBuiltinInto(isInstance, "@@instanceof@@", pair));
    // instanceof answers with a real, 1 for true.
    EXPECT_EQ(isInstance.real, 1.0);
}

TEST_F(ScriptFunctionTest, AScriptReferenceWithoutAScriptGivesUndefined) {
    SValue result;
    std::vector<SValue> args = {SValue::Real(100000 + 7)};
    ASSERT_TRUE(CallBuiltinInto(result, "@@script_ref@@", args));
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}
