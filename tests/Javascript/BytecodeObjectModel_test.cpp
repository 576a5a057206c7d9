// Bytecode with the object model on: the operators' object-model modes,
// comparison modes 7 to 13, property access through instance codes -9 and -10,
// calls of values, and script exceptions resuming at their handler inside the
// running bytecode (within one level, three script calls out, and across a
// nested run).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "BuiltinCall.h"
#include "ErrorCapture.h"
#include "JSWorld.h"
#include "Javascript/JS_Helpers.h"
#include "Script/Script_Main.h"
#include "VMAssembler.h"

namespace {

CCode* s_inner = nullptr;  // the unit om_run runs in a nested run

void OmText(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetString("ab"); }
void OmRun(SValue& result, CInstance* self, CInstance* other, int, SValue*) {
    VM_ExecuteCode(s_inner, self, other, &result, nullptr, 0, nullptr, 0, nullptr);
}
// A native function: the sum of its arguments plus 1000 when this is the global.
void OmSum(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    double sum = self == g_pGlobal ? 1000 : 0;
    for (int i = 0; i < argc; ++i) sum += args[i].ToReal();
    result.SetReal(sum);
}

constexpr uint32_t Mode(uint32_t m) { return m << 8; }

struct BytecodeObjectModel : JSWorld {
    void SetUp() override {
        JSWorld::SetUp();
        Function_Free();
        JS_RegisterHelpers();
        Code_RegisterBuiltin("om_text", OmText, 0);
        Code_RegisterBuiltin("om_run", OmRun, 0);
        for (const char* name : {"@@try_hook@@", "@@throw@@", "@@finish_catch@@", "@@try_unhook@@", "@@NewObject@@",
                                 "@@script_ref@@", "@@GlobalScope@@", "om_text", "om_run"}) {
            int index = -1;
            Function_Find(name, &index);
            m_index[name] = index;
        }
    }
    void TearDown() override {
        Script_FreeAll();
        Function_Free();
        JSWorld::TearDown();
    }

    int F(const char* name) { return m_index[name]; }
    CCode* Unit(const VMProgram& p) {
        auto unit = std::make_unique<CCode>(-1, false);
        const std::vector<uint8_t> bytes = p.Bytes();
        unit->m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 8, 0);
        unit->m_pName = "vnx_Script_om";
        m_units.push_back(std::move(unit));
        return m_units.back().get();
    }
    SValue Run(const VMProgram& p) {
        SValue result = SValue::Unset();
        VM_ExecuteCode(Unit(p), nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        return result;
    }
    // Scripts 0.. run the programs (script calls are 100000 + index).
    void Scripts(const std::vector<VMProgram>& programs) {
        Script_Resize(int32_t(programs.size()));
        for (size_t i = 0; i < programs.size(); ++i) {
            Script_Set(int32_t(i), ("scrOm" + std::to_string(i)).c_str(), -1);
            CScript* s = Script_Data(int32_t(i));
            s->m_pCode = new CCode(-1, false);
            const std::vector<uint8_t> bytes = programs[i].Bytes();
            s->m_pCode->m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 8, 0);
            s->m_pCode->m_pName = s->m_pName;
        }
    }
    static VMProgram& Value(VMProgram& p, double d) { return p.PushReal(d).Conv(VM_REAL, VM_VARIABLE); }
    // Pushes a try record whose catch position is patched by Catch().
    int32_t Try(VMProgram& p) {
        Value(p, -1);  // finally: none
        const int32_t at = p.Here();
        p.PushInt(0).Conv(VM_INT32, VM_VARIABLE);
        p.Call(F("@@try_hook@@"), 2).PopNull(VM_VARIABLE);
        return at + 1;
    }
    static void Catch(VMProgram& p, int32_t operand) { p.words[size_t(operand)] = uint32_t(p.Here() * 4); }
    static int32_t SlotId(const char* name) { return 100000 + Code_Variable_SlotOfOrAdd(nullptr, name); }
    static int32_t Depth() {
        int32_t n = 0;
        for (SVMFrame* f = g_pCurrentVMFrame; f; f = f->outer) ++n;
        return n;
    }

    std::map<std::string, int> m_index;
    std::vector<std::unique_ptr<CCode>> m_units;
};

}  // namespace

TEST_F(BytecodeObjectModel, ABinaryOperatorOfEachModeByTable) {
    struct SCase {
        const char* name;
        uint32_t opcode, mode;
        double left, right;
        double expected;
    };
    const double nan = std::nan("");
    const std::vector<SCase> cases = {
        {"add mode 2", VM_OP_ADD, 2, 2, 3, 5},
        {"add mode 1 of numbers", VM_OP_ADD, 1, 2.5, 3, 5.5},
        {"sub", VM_OP_SUB, 1, 7, 2, 5},
        {"mul", VM_OP_MUL, 1, 3, 4, 12},
        {"div by zero", VM_OP_DIV, 1, 1, 0, INFINITY},
        {"mod keeps the left's sign", VM_OP_MOD, 1, -5, 3, -2},
        {"mod by zero", VM_OP_MOD, 1, 5, 0, nan},
        {"mod of an infinite left", VM_OP_MOD, 1, INFINITY, 2, nan},
        {"mod by an infinity", VM_OP_MOD, 1, 5, INFINITY, 5},
        {"and in 32 bits", VM_OP_AND, 1, 4294967302.0, 3, 2},
        {"or", VM_OP_OR, 3, 4, 1, 5},
        {"xor", VM_OP_XOR, 1, 6, 3, 5},
        {"shl counts modulo 32", VM_OP_SHL, 1, 1, 33, 2},
        {"shr is arithmetic", VM_OP_SHR, 1, -8, 1, -4},
        {"unsigned shr", VM_OP_SHR, 1 | 0x80, -8, 1, 2147483644.0},
        {"rem stays classic", VM_OP_REM, 1, 7, 2, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        VMProgram p;
        // The low byte's high bit is the shift's unsigned flag (instruction bit 15).
        const uint32_t low = Mode(c.mode & 0xF) | ((c.mode & 0x80) ? 0x8000u : 0u);
        Value(p, c.left).PushReal(c.right).Op(c.opcode, VM_REAL, VM_VARIABLE, low).Ret();
        const SValue r = Run(p);
        ASSERT_TRUE(r.Kind() == VALUE_REAL) << r.Kind();
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(r.real));
        else EXPECT_EQ(r.real, c.expected);
    }
}

TEST_F(BytecodeObjectModel, AddConcatenatesStringsAndUnaryAndConversionModes) {
    VMProgram add;
    Value(add, 1).Call(F("om_text"), 0).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE, Mode(1)).Ret();
    EXPECT_EQ(Text(Run(add)), "1ab");

    VMProgram undefinedPlus;
    undefinedPlus.PushReal(1).Op(VM_OP_ADD, VM_REAL, VM_UNDEFINED, Mode(1)).Ret();
    EXPECT_TRUE(std::isnan(Run(undefinedPlus).real));

    VMProgram negate;
    negate.Word(VMWord(VM_OP_NEG, VM_UNDEFINED, 0, Mode(1))).Ret();
    const SValue n = Run(negate);
    uint64_t bits = 0;
    memcpy(&bits, &n.real, 8);
    EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull) << "NaN with every bit but the sign";

    VMProgram plus;
    plus.PushBool(1).Word(VMWord(VM_OP_NEG, VM_BOOL, 0, Mode(2))).Ret();
    EXPECT_EQ(Run(plus).real, 1.0);

    VMProgram complement;
    complement.PushReal(5.7).Word(VMWord(VM_OP_NOT, VM_REAL, 0, Mode(2))).Ret();
    EXPECT_EQ(Run(complement).real, -6.0);

    VMProgram logicalNot;
    logicalNot.PushReal(0).Word(VMWord(VM_OP_NOT, VM_REAL, 0, Mode(1))).Conv(VM_BOOL, VM_VARIABLE).Ret();
    EXPECT_EQ(Run(logicalNot).real, 1.0);

    VMProgram truth;
    truth.Call(F("om_text"), 0).Word(VMWord(VM_OP_CONV, VM_VARIABLE, VM_BOOL, 0x100)).Conv(VM_BOOL, VM_VARIABLE).Ret();
    EXPECT_EQ(Run(truth).real, 1.0);

    VMProgram number;
    number.PushBool(1).Word(VMWord(VM_OP_CONV, VM_BOOL, VM_VARIABLE, 0x200)).Ret();
    const SValue one = Run(number);
    EXPECT_EQ(one.Kind(), VALUE_REAL);
    EXPECT_EQ(one.real, 1.0);
    EXPECT_FALSE(g_VMErrorRaised);
}

TEST_F(BytecodeObjectModel, ComparisonModesSevenToThirteen) {
    struct SCase {
        uint32_t mode;
        double left, right;
        int32_t expected;
    };
    const double nan = std::nan("");
    const std::vector<SCase> cases = {
        {7, 1, 2, 1}, {7, 2, 1, 0}, {8, 1, 2, 0}, {8, 2, 1, 1}, {9, 2, 2, 1}, {9, 3, 2, 0}, {10, 1, 2, 0},
        {10, 2, 2, 1}, {7, nan, 1, 0}, {8, nan, 1, 0}, {9, nan, 1, 0}, {10, nan, 1, 0}, {12, 1, 1, 1}, {13, 1, 1, 0},
        {12, nan, nan, 0}, {13, nan, nan, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.left << " " << c.right);
        VMProgram p;
        Value(p, c.left).PushReal(c.right).Cmp(c.mode, VM_REAL, VM_VARIABLE).Conv(VM_BOOL, VM_VARIABLE).Ret();
        EXPECT_EQ(Run(p).real, c.expected);
    }
    // "in": the left as a property name of the right object.
    for (double name : {3.0, 4.0}) {
        VMProgram in;
        Value(in, name);
        Value(in, 1);
        Value(in, 3).Call(F("@@NewObject@@"), 2);
        in.Cmp(11, VM_VARIABLE, VM_VARIABLE).Conv(VM_BOOL, VM_VARIABLE).Ret();
        EXPECT_EQ(Run(in).real, name == 3.0 ? 1.0 : 0.0);
    }
    VMProgram notObject;
    Value(notObject, 3);
    Value(notObject, 3).Cmp(11, VM_VARIABLE, VM_VARIABLE).Ret();
    Run(notObject);
    EXPECT_EQ(Thrown(), "TypeError: right-hand side of in operator must be an object");
}

TEST_F(BytecodeObjectModel, PropertiesReadWrittenAndDeletedThroughTheStack) {
    const int32_t x = SlotId("x");
    VMProgram p;
    p.Call(F("@@NewObject@@"), 0).Pop(-7, 100001);
    // obj.x = 5; obj[3] = 7; then obj.x + obj[3].
    Value(p, 5).PushLocal(100001).Pop(-9, x);
    Value(p, 7).PushLocal(100001);
    Value(p, 3).Pop(-10, 0);
    p.PushLocal(100001).PushVar(-9, x);
    p.PushLocal(100001);
    Value(p, 3).PushVar(-10, 0).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE, Mode(2));
    // delete obj.x, after which it reads undefined.
    p.PushLocal(100001).Word(VMWord(VM_OP_POP, VM_VARIABLE, 8, uint16_t(-9), true)).Word(VMRef(x));
    p.PushLocal(100001).PushVar(-9, x).PopNull(VM_VARIABLE).Ret();
    EXPECT_EQ(Run(p).real, 12.0);
    EXPECT_FALSE(g_VMErrorRaised);

    VMProgram absent;
    absent.Call(F("@@NewObject@@"), 0).PushVar(-9, x).Ret();
    EXPECT_EQ(Run(absent).Kind(), VALUE_UNDEFINED);

    // A base that is undefined throws a TypeError; with nothing to catch it the unit stops.
    VMProgram undefinedBase;
    undefinedBase.Call(F("@@NewObject@@"), 0).PushVar(-9, x).PushVar(-9, x).Ret();
    Run(undefinedBase);
    EXPECT_EQ(Thrown(), "TypeError: Variable undefined.x(" + std::to_string(x) + ", -2147483648) cannot be resolved.");
    EXPECT_TRUE(g_VMErrorRaised);
}

TEST_F(BytecodeObjectModel, ThrowCaughtInTheSameLevelResumesWithTheValue) {
    VMProgram p;
    Value(p, 11);  // beneath the try: the handler keeps it
    const int32_t handler = Try(p);
    Value(p, 13);  // above the try: released by the resume
    Value(p, 5).Call(F("@@throw@@"), 1).PopNull(VM_VARIABLE);
    Value(p, 99).Ret();
    Catch(p, handler);
    p.Call(F("@@finish_catch@@"), 0).PopNull(VM_VARIABLE).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE, Mode(2)).Ret();
    EXPECT_EQ(Run(p).real, 16.0) << "the thrown 5 pushed above what stood on the stack at the try";
    EXPECT_FALSE(g_JSException.inFlight);
    EXPECT_FALSE(g_JSException.pending);
    EXPECT_FALSE(g_VMErrorRaised);
}

TEST_F(BytecodeObjectModel, AThrowThreeScriptCallsDownResumesInTheCaller) {
    const int32_t message = SlotId("message");
    // Script 0 calls 1 calls 2, which adds to an unset local: a ReferenceError.
    VMProgram s0, s1, s2;
    Value(s0, 1).Call(100001, 1).Ret();
    Value(s1, 2).Call(100002, 1).Ret();
    s2.PushVar(-7, 100005).PushReal(1).Op(VM_OP_ADD, VM_REAL, VM_VARIABLE, Mode(2)).Ret();
    Scripts({s0, s1, s2});
    VMProgram p;
    const int32_t handler = Try(p);
    Value(p, 3).Call(100000, 1).Ret();
    Catch(p, handler);
    p.PushVar(-9, message).Call(F("@@finish_catch@@"), 0).PopNull(VM_VARIABLE).Ret();
    const SValue r = Run(p);
    EXPECT_EQ(Text(r), "could not find variable before '+'");
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(g_pCurrentArguments, nullptr);
    EXPECT_FALSE(g_JSException.pending);
}

TEST_F(BytecodeObjectModel, AThrowInANestedRunIsCaughtByTheOuterRun) {
    VMProgram inner;
    Value(inner, 7).Call(F("@@throw@@"), 1).PopNull(VM_VARIABLE);
    Value(inner, 1).Ret();
    s_inner = Unit(inner);
    VMProgram p;
    const int32_t handler = Try(p);
    p.Call(F("om_run"), 0).Ret();
    Catch(p, handler);
    p.Call(F("@@finish_catch@@"), 0).PopNull(VM_VARIABLE).Ret();
    EXPECT_EQ(Run(p).real, 7.0);
    EXPECT_EQ(Depth(), 0);
    EXPECT_FALSE(g_VMErrorRaised);
}

TEST_F(BytecodeObjectModel, AThrowNothingCatchesIsAFatalErrorNamingTheValue) {
    g_VMErrorsSuppressed = false;
    ResetErrorRoad();
    VMProgram p;
    Value(p, 5).Call(F("@@throw@@"), 1).PopNull(VM_VARIABLE);
    Value(p, 1).Ret();
    Run(p);
    EXPECT_NE(LastErrorText().find("Unable to find a handler for exception 5\nNO CALLSTACK\n"), std::string::npos)
        << LastErrorText();
    EXPECT_FALSE(g_JSException.pending);
    ResetErrorRoad();
    g_VMErrorsSuppressed = true;
}

// With nothing to catch it, a throw in a nested run stops the outer run too:
// the search has left its levels.
TEST_F(BytecodeObjectModel, AnUncaughtThrowInANestedRunStopsEveryRun) {
    VMProgram inner;
    Value(inner, 7).Call(F("@@throw@@"), 1).PopNull(VM_VARIABLE);
    Value(inner, 1).Ret();
    s_inner = Unit(inner);
    VMProgram script;
    script.Call(F("om_run"), 0).PopNull(VM_VARIABLE);
    Value(script, 2).Ret();
    Scripts({script});
    VMProgram p;
    p.Call(100000, 0).PopNull(VM_VARIABLE);
    Value(p, 3).Ret();
    const SValue r = Run(p);
    EXPECT_NE(r.Kind(), VALUE_REAL) << "the outer run ran on after the throw";
    EXPECT_TRUE(g_VMErrorRaised);
    EXPECT_EQ(Depth(), 0);
    EXPECT_FALSE(g_JSException.pending);
}

TEST_F(BytecodeObjectModel, CallsOfValues) {
    // A native function: this is the receiver converted (the global here), the arguments follow.
    // The functions are held in global variables 2 and 3.
    CScriptFunction* sum = JS_NewFunction(OmSum, 0);
    *Global()->GetOrAddSlot(2) = Obj(sum);
    // The stack: the arguments (argument 0 on top), the receiver, the callee.
    VMProgram call;
    Value(call, 2);
    Value(call, 1);
    call.Call(F("@@NewObject@@"), 0);  // receiver: a fresh object (this is not the global)
    call.PushGlobal(100002).Word(VMWord(VM_OP_CALL, VM_VARIABLE, 0, 2)).Ret();
    EXPECT_EQ(Run(call).real, 3.0);
    VMProgram onGlobal;
    Value(onGlobal, 2);
    onGlobal.Call(F("@@GlobalScope@@"), 0);
    onGlobal.PushGlobal(100002).Word(VMWord(VM_OP_CALL, VM_VARIABLE, 0, 1)).Ret();
    EXPECT_EQ(Run(onGlobal).real, 1002.0);

    // A script function runs as a level of the same run, its missing argument undefined.
    VMProgram third;
    third.PushVar(-13, 1).Ret();
    Scripts({third});
    CScript* s = Script_Data(0);
    s->m_pCode->m_argumentCount = 2;
    SValue f;
    std::vector<SValue> args = {SValue::Real(100000)};
    ASSERT_TRUE(CallBuiltinInto(f, "@@script_ref@@", args));
    ASSERT_EQ(f.Kind(), VALUE_OBJECT);
    *Global()->GetOrAddSlot(3) = f;
    VMProgram script;
    Value(script, 4);
    script.Call(F("@@NewObject@@"), 0).PushGlobal(100003);
    script.Word(VMWord(VM_OP_CALL, VM_VARIABLE, 0, 1));
    script.Ret();
    EXPECT_EQ(Run(script).Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(g_VMErrorRaised);

    // Not callable: a TypeError; unset: a ReferenceError.
    VMProgram notCallable;
    Value(notCallable, 1);
    Value(notCallable, 1).Word(VMWord(VM_OP_CALL, VM_VARIABLE, 0, 0)).Ret();
    Run(notCallable);
    EXPECT_EQ(Thrown(), "TypeError: Invalid callv target #2");
    VMProgram unset;
    Value(unset, 1).PushVar(-7, 100006).Word(VMWord(VM_OP_CALL, VM_VARIABLE, 0, 0)).Ret();
    Run(unset);
    EXPECT_EQ(Thrown(), "ReferenceError: Invalid callv target");
}

// Untrusted bytecode in object-model form: a missing operand, an operand of a
// wrong entry, a bad swap or a delete without its base stop the unit with an
// error and touch nothing they did not pop.
TEST_F(BytecodeObjectModel, MalformedObjectModelInstructionsStopTheUnit) {
    const std::vector<std::vector<uint32_t>> programs = {
        {VMWord(VM_OP_PUSH, VM_REAL, 0, 0, true), 0, 0, VMWord(VM_OP_XOR, VM_REAL, VM_REAL, Mode(1))},
        {VMWord(VM_OP_PUSH, VM_INT32, 0, 0, true), 1, VMWord(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE, Mode(1))},
        {VMWord(VM_OP_NEG, VM_STRING, 0, Mode(1))},
        {VMWord(VM_OP_CALL, VM_INT32, 0, 0, true), uint32_t(F("om_text")), VMWord(VM_OP_OR, VM_VARIABLE, VM_INT64, Mode(1))},
        {VMWord(VM_OP_CMP, VM_VARIABLE, VM_REAL, Mode(11))},
        {VMWord(VM_OP_POP, VM_IMMEDIATE, VM_VARIABLE, 0x0104)},
        {VMWord(VM_OP_POP, VM_VARIABLE, 8, uint16_t(-10), true), VMRef(100001)},
        {VMWord(VM_OP_PUSH, VM_VARIABLE, 0, uint16_t(-10), true), VMRef(100001)},
        {VMWord(VM_OP_CALL, VM_VARIABLE, 0, 3)},
    };
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(i);
        g_VMErrorRaised = false;
        VMProgram p;
        Value(p, 1);  // one value beneath: none of them may reach below it
        for (uint32_t w : programs[i]) p.Word(w);
        p.Ret();
        Run(p);
        EXPECT_TRUE(g_VMErrorRaised);
    }
}

// The swap form of the store moves the top value beneath the next; type B 9
// with instance -12 makes a local undefined.
TEST_F(BytecodeObjectModel, SwapFormAndUndefiningALocal) {
    VMProgram swap;
    Value(swap, 1);
    Value(swap, 2).Word(VMWord(VM_OP_POP, VM_IMMEDIATE, VM_VARIABLE, 0x0004));
    swap.Op(VM_OP_SUB, VM_VARIABLE, VM_VARIABLE).Ret();
    EXPECT_EQ(Run(swap).real, 1.0) << "2 - 1 after the swap";

    VMProgram undefine;
    Value(undefine, 5).Pop(-7, 100001);
    undefine.Word(VMWord(VM_OP_POP, VM_VARIABLE, 9, uint16_t(-12), true)).Word(VMRef(100001));
    undefine.PushVar(-7, 100001).Ret();
    EXPECT_EQ(Run(undefine).Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(g_VMErrorRaised);
}

// A try record a level leaves behind (no "@@try_unhook@@") goes with the level,
// with the object model on or off (records left over would leak: the leak
// checker of the sanitized build sees them).
TEST_F(BytecodeObjectModel, TryRecordsGoWithTheirLevel) {
    for (bool model : {true, false}) {
        SCOPED_TRACE(model);
        g_ObjectModel = model;
        VMProgram script;
        Try(script);
        Value(script, 1).Ret();
        Scripts({script});
        VMProgram p;
        Try(p);
        p.Call(100000, 0).Ret();
        Run(p);
        g_ObjectModel = true;
        // Nothing is left to find: a throw now has no handler.
        VMProgram thrower;
        Value(thrower, 5).Call(F("@@throw@@"), 1).Ret();
        g_VMErrorRaised = false;
        Run(thrower);
        EXPECT_TRUE(g_VMErrorRaised);
        JS_Exception_Reset();
        Script_FreeAll();
    }
}
