// The call entry of compiled code: argument copies, the result slot, the current
// built-in, and indexes that are not built-ins.
#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "ErrorCapture.h"
#include "Script/Script_Main.h"

namespace {

// What the last routine saw.
struct SSeen {
    int argc = -1;
    uint32_t resultKind = 0;
    int32_t refCountOfFirst = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    std::string firstText;
    std::string currentName;
};
SSeen g_seen;

void Observe(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    g_seen.argc = argc;
    g_seen.resultKind = result.Kind();
    g_seen.self = self;
    g_seen.other = other;
    g_seen.currentName = g_pCurrentBuiltin ? g_pCurrentBuiltin->name : "";
    if (argc > 0 && args[0].Kind() == VALUE_STRING) {
        g_seen.refCountOfFirst = args[0].pString->refCount;
        g_seen.firstText = KLGS(args, 0);
    }
}

// string_upper-like: reads its argument, writes a new string result.
void Shout(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    std::string text = KLGS(args, 0);
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    result.SetString((text + "!").c_str());
}

void ReturnFirst(SValue& result, CInstance*, CInstance*, int, SValue* args) { result = args[0]; }

int g_inner = -1;
// Calls another built-in, then reads a bad argument of its own.
void Outer(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    SValue innerResult;
    SValue* innerArgs[1] = {&args[0]};
    VM_CallBuiltin(self, other, innerResult, 1, g_inner, innerArgs);
    result.SetReal(KLGR(args, 0));
}

class CallEntry : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_seen = SSeen{};
        Code_RegisterBuiltin("observe", Observe, -1);
        Code_RegisterBuiltin("string_shout", Shout, 1);
        Code_RegisterBuiltin("outer", Outer, 1);
        Code_RegisterBuiltin("return_first", ReturnFirst, 1);
        g_inner = 0;
    }
    void TearDown() override {
        Function_Free();
        Script_FreeAll();
        Code_SetScriptTable(nullptr, 0);
        TempString_Reset();
    }
    static std::string TextOf(const SValue& v) {
        return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "<not a string>";
    }
};

CInstance* const kSelf = reinterpret_cast<CInstance*>(0x1000);
CInstance* const kOther = reinterpret_cast<CInstance*>(0x2000);

TEST_F(CallEntry, ArgumentsArePassedAsUncountedCopiesAndStayTheCallers) {
    SValue text = SValue::String("abc");
    SValue number = SValue::Real(4.0);
    SValue flag = SValue::Bool(true);
    SValue* args[3] = {&text, &number, &flag};
    SValue result = SValue::Real(9.0);

    SValue& returned = VM_CallBuiltin(kSelf, kOther, result, 3, 0, args);

    EXPECT_EQ(&returned, &result);
    EXPECT_EQ(g_seen.argc, 3);
    EXPECT_EQ(g_seen.self, kSelf);
    EXPECT_EQ(g_seen.other, kOther);
    EXPECT_EQ(g_seen.refCountOfFirst, 1);  // no reference taken for the call
    EXPECT_EQ(g_seen.firstText, "abc");
    EXPECT_EQ(g_seen.resultKind, VALUE_UNDEFINED);
    EXPECT_EQ(g_seen.currentName, "observe");
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
    EXPECT_EQ(text.pString->refCount, 1);
    EXPECT_EQ(TextOf(text), "abc");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);  // the routine wrote nothing
}

TEST_F(CallEntry, ZeroArgumentsPassAnEmptyArray) {
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_EQ(g_seen.argc, 0);
}

TEST_F(CallEntry, AResultThatHeldAStringReleasesItAfterTheCall) {
    SValue result = SValue::String("old");
    SValue keeper = result;  // a second holder sees the count
    ASSERT_EQ(keeper.pString->refCount, 2);
    VM_CallBuiltin(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_EQ(g_seen.resultKind, VALUE_UNDEFINED);
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(keeper.pString->refCount, 1);
    EXPECT_EQ(TextOf(keeper), "old");
}

TEST_F(CallEntry, TheResultMayBeOneOfTheArguments) {
    // s = string_shout(s): the routine reads its argument while the result is
    // being replaced; the old string must outlive the routine.
    SValue s = SValue::String("quiet words");
    SValue* args[1] = {&s};
    VM_CallBuiltin(nullptr, nullptr, s, 1, 1, args);
    EXPECT_EQ(TextOf(s), "QUIET WORDS!");
    EXPECT_EQ(s.pString->refCount, 1);

    // a = return_first(a) with an array the result owns: one holder afterwards,
    // and writes through it stay in place.
    SValue a;
    SValue one = SValue::Real(1.0);
    Code_SetIndexed(&a, &one, 0);
    SValue* arrayArgs[1] = {&a};
    VM_CallBuiltin(nullptr, nullptr, a, 1, 3, arrayArgs);
    ASSERT_EQ(a.Kind(), VALUE_ARRAY);
    EXPECT_EQ(a.pArray->refCount, 1);
    SRefArray* before = a.pArray;
    SValue two = SValue::Real(2.0);
    Code_SetIndexed(&a, &two, 1);
    EXPECT_EQ(a.pArray, before);
}

TEST_F(CallEntry, NestedCallsLeaveTheOuterBuiltinCurrent) {
    SValue text = SValue::String("nope");
    SValue* args[1] = {&text};
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, 1, 2, args);
    EXPECT_EQ(g_seen.currentName, "observe");
    EXPECT_STREQ(Code_Error_LastText(), "outer argument 1 incorrect type (string) expecting a Number (KLGR)");
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

TEST_F(CallEntry, AnIndexThatNamesNothingIsAnErrorNotACrash) {
    for (int index : {-1, 4, 99999, 100000 + 5, 499999, 500000, 500003}) {
        ResetErrorRoad();
        SValue result = SValue::String("was here");
        VM_CallBuiltin(nullptr, nullptr, result, 0, index, nullptr);
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << index;
        EXPECT_EQ(std::string(Code_Error_LastText()), "call to non-existent function index " + std::to_string(index));
        EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
    }
}

// A compiled script: argument0 + argument1 as text, and it overwrites its
// own argument 0 (which must not reach the caller).
SValue& vnx_Script_join(CInstance*, CInstance*, SValue& result, int argc, SValue** args) {
    std::string joined;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) joined += ",";
        joined += KLGS(args[i], 0);
    }
    result.SetString(joined.c_str());
    args[0]->SetReal(0.0);
    return result;
}

TEST_F(CallEntry, AScriptIndexRunsTheScriptOnCopiesOfTheArguments) {
    static const SScriptTableEntry table[] = {{"vnx_Script_join", reinterpret_cast<CodeRoutine>(&vnx_Script_join)}};
    Code_SetScriptTable(table, 1);
    ASSERT_TRUE(Script_Resize(1));
    Script_Set(0, "join", 0);
    ASSERT_TRUE(Script_Prepare());

    int index = -1;
    ASSERT_TRUE(Function_Find("join", &index));
    SValue a = SValue::String("x");
    SValue b = SValue::Real(2.0);
    SValue* args[2] = {&a, &b};
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, 2, index, args);
    EXPECT_EQ(TextOf(result), "x,2");
    EXPECT_EQ(TextOf(a), "x");
    EXPECT_EQ(a.pString->refCount, 1);
    EXPECT_FALSE(g_VMErrorRaised);
}

// A compiled script: the sum of its arguments.
SValue& vnx_Script_sum(CInstance*, CInstance*, SValue& result, int argc, SValue** args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += args[i]->real;
    result.SetReal(sum);
    return result;
}

// The copies of a call's arguments must fit wherever the count leads: a list far
// longer than the stack could hold (a script run on a long array) still reaches
// the built-in or the script whole.
TEST_F(CallEntry, ArgumentListsLongerThanTheStackReachTheRoutine) {
    static const SScriptTableEntry table[] = {{"vnx_Script_sum", reinterpret_cast<CodeRoutine>(&vnx_Script_sum)}};
    Code_SetScriptTable(table, 1);
    ASSERT_TRUE(Script_Resize(1));
    Script_Set(0, "sum", 0);
    ASSERT_TRUE(Script_Prepare());
    int script = -1;
    ASSERT_TRUE(Function_Find("sum", &script));

    constexpr int kCount = 2000000;  // 32 MB of copies, 16 MB of pointers
    std::vector<SValue> values(kCount);
    std::vector<SValue*> args(kCount);
    for (int i = 0; i < kCount; ++i) {
        values[i].SetReal(1.0);
        args[i] = &values[i];
    }
    for (int count : {1, 255, 256, 257, kCount}) {
        SValue result;
        VM_CallBuiltin(nullptr, nullptr, result, count, 0, args.data());
        EXPECT_EQ(g_seen.argc, count);
        VM_CallBuiltin(nullptr, nullptr, result, count, script, args.data());
        EXPECT_EQ(result.real, double(count));
    }
    EXPECT_FALSE(g_VMErrorRaised);
}

}  // namespace
