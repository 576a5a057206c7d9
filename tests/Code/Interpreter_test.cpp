// The bytecode interpreter run on small programs: operators by table, variable
// access, calls and recursion, with-statements, control flow, and bad programs
// that must end in a runtime error rather than a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "Debug/Debug_Link.h"
#include "Debug/Profiler.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Script/Script_Main.h"
#include "VMAssembler.h"
#include "Variable/Variable_Main.h"

namespace {

// SetUp refills this with six entries before every test, so index 0 always reads "12abc", 1 "ab",
// 2 "cd", 3 "TRUE", 4 "yes" and 5 "xyz".
std::vector<std::string> s_texts;      // vm_text(i) answers text i; -1 answers undefined
std::vector<int32_t> s_visited;        // ids vm_note saw as self, with other's id after each
// Parallel to s_visited: entry i is the other instance seen at the i-th vm_note call, or -1 when
// other was null.
std::vector<int32_t> s_visitedOther;

// Built-in for the text table: it answers a string for an index inside the table and undefined for
// anything else.
void VmText(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // With no arguments the index becomes -1, which falls into the undefined branch below.
    const int i = argc > 0 ? args[0].ToInt32() : -1;
    // The size_t cast happens only after i >= 0 is checked, so a negative index can never wrap
    // into a huge valid-looking one.
    if (i >= 0 && size_t(i) < s_texts.size()) result.SetString(s_texts[size_t(i)].c_str());
    else result.SetUndefined();
}
// Variadic built-in (registered with -1): it adds every argument read as a real, so zero arguments
// give real 0.
void VmSum(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += args[i].ToReal();
    result.SetReal(sum);
}
// Never writes result; the calls test relies on the value this leaves reading as real 0.
void VmNothing(SValue&, CInstance*, CInstance*, int, SValue*) {}
// Records which instances a call ran as, with -1 for a null pointer; the with tests compare these
// ids against the instances they created.
void VmNote(SValue&, CInstance* self, CInstance* other, int, SValue*) {
    s_visited.push_back(self ? self->id : -1);
    s_visitedOther.push_back(other ? other->id : -1);
}
// Answers the name of the built-in the VM marks as running; the calls test expects "vm_name" here
// and a null marker once the call is over. With no marker it answers the empty string.
void VmName(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetString(g_pCurrentBuiltin ? g_pCurrentBuiltin->name : "");
}

// Shared fixture: SetUp registers five test built-ins and resolves their indices into the m_
// fields that Call words need. Unit and Run execute a program directly. Script rebuilds the whole
// script store so programs can call each other by script id.
class Interpreter : public testing::Test {
protected:
    void SetUp() override {
        // Clears captured error text so Error() starts empty for each test.
        ResetErrorRoad();
        s_texts = {"12abc", "ab", "cd", "TRUE", "yes", "xyz"};
        s_visited.clear();
        s_visitedOther.clear();
        // Registration has to come before the Function_Find calls, which look these names up to
        // fill the index fields.
        Code_RegisterBuiltin("vm_text", VmText, 1);
        Code_RegisterBuiltin("vm_sum", VmSum, -1);
        Code_RegisterBuiltin("vm_nothing", VmNothing, 0);
        Code_RegisterBuiltin("vm_note", VmNote, 0);
        Code_RegisterBuiltin("vm_name", VmName, 0);
        Function_Find("vm_text", &m_text);
        Function_Find("vm_sum", &m_sum);
        Function_Find("vm_nothing", &m_nothing);
        Function_Find("vm_note", &m_note);
        Function_Find("vm_name", &m_name);
        // The fixture's self comes from Loose; the object-read test expects such an instance not
        // to be found through its object index.
        self = world.Loose(m_object);
    }
    void TearDown() override {
        // Frees the script store and the function table, so the next test's SetUp starts from
        // nothing.
        Script_FreeAll();
        Function_Free();
    }

    // A unit running the program's words, owned by the test.
    CCode* Unit(const VMProgram& p, int32_t locals = 8) {
        // The unique_ptr kept in m_units holds the unit until the fixture is destroyed, so the raw
        // pointer returned stays valid for the whole test.
        auto unit = std::make_unique<CCode>(-1, false);
        const std::vector<uint8_t> bytes = p.Bytes();
        unit->m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), locals, 0);
        // This name is what a run without a line table reports in its error text ("at
        // vnx_Script_test").
        unit->m_pName = "vnx_Script_test";
        m_units.push_back(std::move(unit));
        return m_units.back().get();
    }
    // The same instance serves as both self and other; with no argument it is the fixture's self.
    // A program that leaves nothing on the stack leaves result as a default SValue.
    SValue Run(const VMProgram& p, CInstance* who = nullptr) {
        SValue result;
        VM_ExecuteCode(Unit(p), who ? who : self, who ? who : self, &result, nullptr, 0, nullptr, 0, nullptr);
        return result;
    }
    // Pushes text i as a value (and, with asString, as a static string entry).
    VMProgram& Text(VMProgram& p, int i, bool asString) {
        // The index is turned into a value because built-in arguments are values; vm_text then
        // replaces that argument with its result.
        p.PushInt(i).Conv(VM_INT32, VM_VARIABLE).Call(m_text, 1);
        if (asString) p.Conv(VM_VARIABLE, VM_STRING);
        return p;
    }
    // A script of the store running the program; returns its index.
    int32_t Script(const char* name, const VMProgram& p) {
        const int32_t index = Script_Number();
        std::vector<std::pair<std::string, CCode*>> kept;
        // The store is emptied and rebuilt from m_scripts each time. Every script therefore gets a
        // fresh CCode, and anything set on a script's code before a later Script call is replaced.
        Script_Resize(0);
        m_scripts.push_back({name, p});
        Script_Resize(int32_t(m_scripts.size()));
        for (size_t i = 0; i < m_scripts.size(); ++i) {
            Script_Set(int32_t(i), m_scripts[i].first.c_str(), -1);
            CScript* s = Script_Data(int32_t(i));
            s->m_pCode = new CCode(-1, false);
            const std::vector<uint8_t> bytes = m_scripts[i].second.Bytes();
            s->m_pCode->m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 8, 0);
            // The code shares the script's name, so errors raised inside name the script, as in
            // "In script failing:".
            s->m_pCode->m_pName = s->m_pName;
        }
        return index;
    }
    static std::string Error() { return LastErrorText(); }

    CInstanceWorld world;
    // world is declared before m_object, so it is constructed first and AddObject can run in this
    // initializer, before SetUp uses m_object.
    int32_t m_object = world.AddObject("objTest");
    CInstance* self = nullptr;
    // Filled by Function_Find in SetUp; -1 until then.
    int m_text = -1, m_sum = -1, m_nothing = -1, m_note = -1, m_name = -1;
    std::vector<std::unique_ptr<CCode>> m_units;
    // Every program added so far, kept so that Script can rebuild the whole store.
    std::vector<std::pair<std::string, VMProgram>> m_scripts;
};

// ---- operators -----------------------------------------------------------------------------

struct SOpCase {
    const char* name;
    // Appends words that leave one value on the stack; it takes the fixture so the lambdas can
    // reach the protected Text helper through InterpreterOps.
    std::function<void(VMProgram&, Interpreter&)> build;
    uint32_t kind;      // expected result kind
    double real;        // for numbers
    const char* text;   // for strings, or the error expected
};

// Exposes the protected Text helper and the vm_text index to the case lambdas. Their downcast from
// Interpreter& is valid because the running test object is an InterpreterOps.
class InterpreterOps : public Interpreter {
public:
    VMProgram& TextAt(VMProgram& p, int i, bool asString) { return Text(p, i, asString); }
    int TextIndex() const { return m_text; }
};

TEST_F(InterpreterOps, ClassicResultsByTypePair) {
    using P = VMProgram;
    // In these programs each Op names the kind of the top entry first and the entry beneath
    // second. For example, real 7 beneath text 0 ("12abc", read as 12) adds to 19, and "ab" times
    // 3 gives "ababab". In "-7 quotient 2" the result truncates to -3. For the 0.5 divisor, the
    // expected divide-by-zero error shows the half is counted as zero. In the epsilon case, 0.1 +
    // 0.2 compares equal to 0.3.
    const std::vector<SOpCase> cases = {
        {"real plus text reads its number", [](P& p, Interpreter& t) { p.PushReal(7); static_cast<InterpreterOps&>(t).TextAt(p, 0, true).Op(VM_OP_ADD, VM_STRING, VM_REAL); }, VALUE_REAL, 19, nullptr},
        {"two strings join", [](P& p, Interpreter& t) { auto& o = static_cast<InterpreterOps&>(t); o.TextAt(p, 1, true); o.TextAt(p, 2, true).Op(VM_OP_ADD, VM_STRING, VM_STRING); }, VALUE_STRING, 0, "abcd"},
        {"two string values join into a value", [](P& p, Interpreter& t) { auto& o = static_cast<InterpreterOps&>(t); o.TextAt(p, 1, false); o.TextAt(p, 2, false).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE); }, VALUE_STRING, 0, "abcd"},
        {"int times text repeats", [](P& p, Interpreter& t) { p.PushInt(3); static_cast<InterpreterOps&>(t).TextAt(p, 1, true).Op(VM_OP_MUL, VM_STRING, VM_INT32); }, VALUE_STRING, 0, "ababab"},
        {"negative times text is empty", [](P& p, Interpreter& t) { p.PushInt(-2); static_cast<InterpreterOps&>(t).TextAt(p, 1, true).Op(VM_OP_MUL, VM_STRING, VM_INT32); }, VALUE_STRING, 0, ""},
        {"int quotient", [](P& p, Interpreter&) { p.PushInt(7).PushInt(2).Op(VM_OP_REM, VM_INT32, VM_INT32); }, VALUE_REAL, 3, nullptr},
        {"int quotient truncates", [](P& p, Interpreter&) { p.PushInt(-7).PushInt(2).Op(VM_OP_REM, VM_INT32, VM_INT32); }, VALUE_REAL, -3, nullptr},
        {"real quotient by a half", [](P& p, Interpreter&) { p.PushReal(5).PushReal(0.5).Op(VM_OP_REM, VM_REAL, VM_REAL); }, VALUE_REAL, 0, "DoRem :: Divide by zero"},
        // A real divisor beyond the 32-bit integers saturates; its low bits (0 here) are never the divisor.
        {"int by a real beyond 32 bits", [](P& p, Interpreter&) { p.PushInt(-7).PushReal(4294967296.0).Op(VM_OP_REM, VM_REAL, VM_INT32); }, VALUE_REAL, 0, nullptr},
        {"remainder takes the left sign", [](P& p, Interpreter&) { p.PushInt(-5).PushInt(3).Op(VM_OP_MOD, VM_INT32, VM_INT32); }, VALUE_REAL, -2, nullptr},
        {"real remainder by zero", [](P& p, Interpreter&) { p.PushReal(5.5).PushInt(0).Op(VM_OP_MOD, VM_INT32, VM_REAL); }, VALUE_REAL, 0, "DoMod :: Divide by zero"},
        {"real division by zero is infinite", [](P& p, Interpreter&) { p.PushReal(1).PushReal(0).Op(VM_OP_DIV, VM_REAL, VM_REAL); }, VALUE_REAL, INFINITY, nullptr},
        {"int division by zero", [](P& p, Interpreter&) { p.PushInt(1).PushInt(0).Op(VM_OP_DIV, VM_INT32, VM_INT32); }, VALUE_REAL, 0, "DoDiv :: Divide by zero"},
        {"int sum wraps", [](P& p, Interpreter&) { p.PushInt(INT32_MAX).PushInt(1).Op(VM_OP_ADD, VM_INT32, VM_INT32); }, VALUE_REAL, double(INT32_MIN), nullptr},
        {"smallest int over -1", [](P& p, Interpreter&) { p.PushInt(INT32_MIN).PushInt(-1).Op(VM_OP_DIV, VM_INT32, VM_INT32); }, VALUE_REAL, double(INT32_MIN), nullptr},
        {"real shift right reads unsigned", [](P& p, Interpreter&) { p.PushReal(-8).PushReal(1).Op(VM_OP_SHR, VM_REAL, VM_REAL); }, VALUE_REAL, 18446744073709551612.0, nullptr},
        {"int64 shift right", [](P& p, Interpreter&) { p.PushLong(-8).PushLong(1).Op(VM_OP_SHR, VM_INT64, VM_INT64); }, VALUE_INT64, -4, nullptr},
        {"unsigned int64 shift right", [](P& p, Interpreter&) { p.PushLong(-8).PushLong(1).Op(VM_OP_SHR, VM_INT64, VM_INT64, 0x8000); }, VALUE_INT64, 9223372036854775804.0, nullptr},
        {"bool counts in or only as 1", [](P& p, Interpreter&) { p.PushBool(2).PushReal(4).Op(VM_OP_OR, VM_REAL, VM_BOOL); }, VALUE_REAL, 4, nullptr},
        {"bool and bool", [](P& p, Interpreter&) { p.PushBool(1).PushBool(2).Op(VM_OP_AND, VM_BOOL, VM_BOOL); }, VALUE_BOOL, 1, nullptr},
        {"not of bool 0", [](P& p, Interpreter&) { p.PushBool(0).Unary(VM_OP_NOT, VM_BOOL); }, VALUE_BOOL, 1, nullptr},
        {"not of a real complements its integer", [](P& p, Interpreter&) { p.PushReal(5.7).Unary(VM_OP_NOT, VM_REAL); }, VALUE_REAL, -6, nullptr},
        {"not of a bool value keeps the kind", [](P& p, Interpreter&) { p.PushBool(1).Conv(VM_BOOL, VM_VARIABLE).Unary(VM_OP_NOT, VM_VARIABLE); }, VALUE_BOOL, -2, nullptr},
        {"negate a text", [](P& p, Interpreter& t) { static_cast<InterpreterOps&>(t).TextAt(p, 0, true).Unary(VM_OP_NEG, VM_STRING); }, VALUE_REAL, -12, nullptr},
        {"half is not true", [](P& p, Interpreter&) { p.PushReal(0.5).Conv(VM_REAL, VM_BOOL); }, VALUE_BOOL, 0, nullptr},
        {"just above half is true", [](P& p, Interpreter&) { p.PushReal(0.51).Conv(VM_REAL, VM_BOOL); }, VALUE_BOOL, 1, nullptr},
        {"TRUE converts to bool", [](P& p, Interpreter& t) { static_cast<InterpreterOps&>(t).TextAt(p, 3, true).Conv(VM_STRING, VM_BOOL); }, VALUE_BOOL, 1, nullptr},
        {"yes is no bool", [](P& p, Interpreter& t) { static_cast<InterpreterOps&>(t).TextAt(p, 4, true).Conv(VM_STRING, VM_BOOL); }, VALUE_BOOL, 0, "unable to convert string \"yes\" to bool"},
        {"float to real passes an integer", [](P& p, Interpreter&) { p.PushReal(2.75).Conv(VM_REAL, VM_FLOAT).Conv(VM_FLOAT, VM_REAL); }, VALUE_REAL, 2, nullptr},
        {"int to text", [](P& p, Interpreter&) { p.PushInt(-42).Conv(VM_INT32, VM_STRING); }, VALUE_STRING, 0, "-42"},
        {"undefined in a difference", [](P& p, Interpreter& t) { p.PushInt(-1).Conv(VM_INT32, VM_VARIABLE).Call(static_cast<InterpreterOps&>(t).TextIndex(), 1).PushReal(1).Op(VM_OP_SUB, VM_REAL, VM_VARIABLE); }, VALUE_REAL, 0, "DoSub :2: undefined value"},
        {"text without a number in a difference", [](P& p, Interpreter& t) { p.PushReal(1); static_cast<InterpreterOps&>(t).TextAt(p, 5, true).Op(VM_OP_SUB, VM_STRING, VM_REAL); }, VALUE_REAL, 0, "unable to convert string \"xyz\" to float"},
        {"less of two texts", [](P& p, Interpreter& t) { auto& o = static_cast<InterpreterOps&>(t); o.TextAt(p, 1, true); o.TextAt(p, 2, true).Cmp(1, VM_STRING, VM_STRING); }, VALUE_BOOL, 1, nullptr},
        {"equal within epsilon", [](P& p, Interpreter&) { p.PushReal(0.1).PushReal(0.2).Op(VM_OP_ADD, VM_REAL, VM_REAL).PushReal(0.3).Cmp(3, VM_REAL, VM_REAL); }, VALUE_BOOL, 1, nullptr},
    };
    for (const SOpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with empty error text, so one case's error cannot satisfy the next
        // case's find.
        ResetErrorRoad();
        VMProgram p;
        c.build(p, *this);
        SValue result = Run(p);
        // The text field has two uses, told apart by kind: for string results it is the expected
        // output, and for any other kind it is an expected error fragment.
        if (c.text && c.kind != VALUE_STRING) {
            EXPECT_NE(Error().find(c.text), std::string::npos) << Error();
            // After an error the result value is not part of the table, so nothing else is
            // checked.
            continue;
        }
        EXPECT_EQ(Error(), "");
        ASSERT_EQ(result.Kind(), c.kind);
        // A null string record or null text compares as "", so the empty result of the
        // negative-repeat case matches either way.
        if (c.kind == VALUE_STRING) EXPECT_STREQ(result.pString && result.pString->text ? result.pString->text : "", c.text);
        else if (c.kind == VALUE_INT64) EXPECT_EQ(double(result.v64), c.real);
        else EXPECT_EQ(result.real, c.real);
    }
}

// ---- variables -------------------------------------------------------------------------------

TEST_F(Interpreter, InstanceGlobalAndLocalVariablesKeepTheirValues) {
    VMProgram p;
    p.PushReal(3).Pop(-1, 100001, VM_REAL);                       // self.a = 3
    p.PushReal(4).Pop(-5, 100002, VM_REAL);                       // global.b = 4
    // Reads self.a and global.b back as values: 3 + 4 = 7.
    p.PushVar(-1, 100001).PushVar(-5, 100002).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE);
    p.Word(VMWord(VM_OP_POP, VM_VARIABLE, VM_VARIABLE, 0xFFF9, true)).Word(VMRef(100003));  // local c (fast store)
    // Reads the local c (7) and global b (4): 7 * 4 = 28.
    p.PushLocal(100003).PushGlobal(100002).Op(VM_OP_MUL, VM_VARIABLE, VM_VARIABLE);
    const SValue result = Run(p);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.real, 28.0);
    SValue a;
    // Reading self.a after the run shows the instance store keeps what the program wrote.
    ASSERT_TRUE(Variable_GetOnInstance(self, 100001, ARRAY_INDEX_NONE, &a));
    EXPECT_EQ(a.real, 3.0);
}

TEST_F(Interpreter, ReadingAnUnsetVariableNamesTheObject) {
    VMProgram p;
    p.PushVar(-1, 100004);
    Run(p);
    // The message is checked in two pieces: the object name and the variable id with its index
    // part.
    EXPECT_NE(Error().find("Variable objTest."), std::string::npos) << Error();
    EXPECT_NE(Error().find("(100004, -2147483648) not set before reading it."), std::string::npos) << Error();
}

TEST_F(Interpreter, ObjectWithoutInstancesAndLocalsReadBeforeSet) {
    VMProgram objectRead;
    // Only the loose self exists, and the expected error shows that objTest has no instances
    // reachable by its object index 0.
    objectRead.PushVar(int16_t(m_object), 100001);
    Run(objectRead);
    EXPECT_NE(Error().find("Unable to find any instance for object index '0' name 'objTest'"), std::string::npos) << Error();

    ResetErrorRoad();
    VMProgram localRead;
    // Local 100002 was never stored in this unit, so the read must fail.
    localRead.PushLocal(100002);
    Run(localRead);
    EXPECT_NE(Error().find("local variable"), std::string::npos);
    EXPECT_NE(Error().find("not set before reading it."), std::string::npos) << Error();
}

TEST_F(Interpreter, BadReferenceToleranceReadsUndefined) {
    // The flag is global, so it is turned off right after the run to keep it from reaching later
    // tests.
    VM_BadRefTolerance = true;
    VMProgram p;
    p.PushVar(-1, 100004);
    const SValue result = Run(p);
    VM_BadRefTolerance = false;
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

// ---- calls -----------------------------------------------------------------------------------

TEST_F(Interpreter, BuiltinCallsReplaceTheirArgumentsByTheResult) {
    VMProgram p;
    // Stack trace: 100, then vm_sum(2, 3) gives 5, then vm_nothing adds 0 to it, and the last add
    // gives 100 + 5 = 105.
    p.PushReal(100);
    p.PushReal(2).Conv(VM_REAL, VM_VARIABLE).PushReal(3).Conv(VM_REAL, VM_VARIABLE).Call(m_sum, 2);
    p.Call(m_nothing, 0).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE);  // nothing writes nothing: real 0
    p.Op(VM_OP_ADD, VM_VARIABLE, VM_REAL);
    const SValue result = Run(p);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.real, 105.0);

    VMProgram named;
    named.Call(m_name, 0);
    const SValue name = Run(named);
    ASSERT_EQ(name.Kind(), VALUE_STRING);
    EXPECT_STREQ(name.pString->text, "vm_name");
    // The running-built-in marker is cleared once the call returns.
    EXPECT_EQ(g_pCurrentBuiltin, nullptr);
}

TEST_F(Interpreter, RecursiveScriptsGrowTheStackAndKeepTheirArguments) {
    // count(n) = n <= 0 ? 0 : 1 + count(n - 1), deep enough to move the stack.
    VMProgram count;
    // PushVar(-13, 0) reads argument 0 of the running script. Cmp(2) with n beneath and 0 on top
    // is the n <= 0 test.
    count.PushVar(-13, 0).PushReal(0).Cmp(2, VM_REAL, VM_VARIABLE);
    // Branch leaves a slot that Land fills in later; when n <= 0 is false, control skips the base
    // case.
    const int32_t toRecurse = count.Branch(VM_OP_BF);
    count.PushReal(0).Conv(VM_REAL, VM_VARIABLE).Ret();
    count.Land(toRecurse);
    // n - 1 is passed to script 0, which is count itself.
    count.PushVar(-13, 0).PushReal(1).Op(VM_OP_SUB, VM_REAL, VM_VARIABLE).Call(100000, 1);
    count.PushVar(-13, 0).Op(VM_OP_SUB, VM_VARIABLE, VM_VARIABLE);  // count(n-1) - n, reading n after the call
    // -(count(n-1) - n) + 1 = 1 + n - count(n-1); for example f(1) = 2, f(2) = 1, f(3) = 3 and
    // f(4) = 2.
    count.Unary(VM_OP_NEG, VM_VARIABLE).PushReal(1).Op(VM_OP_ADD, VM_REAL, VM_VARIABLE).Ret();
    Script("count", count);
    VMProgram main;
    main.PushReal(600).Conv(VM_REAL, VM_VARIABLE).Call(100000, 1);
    const SValue result = Run(main);
    EXPECT_EQ(Error(), "");
    // f(n) = 1 + n - f(n-1), f(0) = 0: f(2k) = k, so only a level that read
    // its own n after the deeper calls moved the stack gives f(600) = 300.
    EXPECT_EQ(result.real, 300.0);
    // Once the outermost run is done, the argument globals are back to empty.
    EXPECT_EQ(g_pCurrentArguments, nullptr);
    EXPECT_EQ(g_CurrentArgumentCount, 0);
}

TEST_F(Interpreter, ScriptCallFormsAndTheirErrors) {
    VMProgram twice;
    twice.PushVar(-13, 0).PushVar(-13, 0).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE).Ret();
    Script("twice", twice);
    VMProgram exits;
    exits.PushReal(9).Exit();
    Script("exits", exits);

    VMProgram byIndex;  // 499999: the first argument names the script
    byIndex.PushReal(21).Conv(VM_REAL, VM_VARIABLE).PushInt(0).Conv(VM_INT32, VM_VARIABLE).Call(499999, 2);
    // Script 0 (twice) runs on 21 and gives 42.
    EXPECT_EQ(Run(byIndex).real, 42.0);

    VMProgram exit;  // exit in a called script gives real 0 to the caller
    exit.PushReal(5).Call(100001, 0).Op(VM_OP_ADD, VM_VARIABLE, VM_REAL);
    // 5 + 0 = 5.
    EXPECT_EQ(Run(exit).real, 5.0);
    EXPECT_EQ(Error(), "");

    VMProgram missing;
    // Only two scripts exist, so id 100009 (index 9) has none.
    missing.Call(100009, 0);
    Run(missing);
    EXPECT_NE(Error().find("call to non-existent script"), std::string::npos) << Error();
}

TEST_F(Interpreter, AScriptWithoutCodeRemovesItsArguments) {
    VMProgram any;
    Script("empty", any);
    delete Script_Data(0)->m_pCode;
    Script_Data(0)->m_pCode = nullptr;
    VMProgram p;
    p.PushReal(5);
    Text(p, 1, false);
    // Stack: 5, the value "ab", then the value 1. The call with two arguments must remove both and
    // leave one entry that adds as 0. Otherwise the add would see the wrong operands and the
    // result would not be 5 with no error.
    p.PushReal(1).Conv(VM_REAL, VM_VARIABLE).Call(100000, 2).Op(VM_OP_ADD, VM_VARIABLE, VM_REAL);
    const SValue result = Run(p);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.real, 5.0);
}

TEST_F(Interpreter, ScriptPerformRunsByteCodeAndConsumesItsArguments) {
    VMProgram twice;
    twice.PushVar(-13, 0).PushVar(-13, 0).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE).Ret();
    Script("twice", twice);
    SValue args[1];
    args[0].SetString("ab");
    SValue result;
    EXPECT_TRUE(Script_Perform(0, self, self, 1, &result, args));
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_STREQ(result.pString->text, "abab");
    // Script_Perform takes ownership of its arguments and leaves them undefined.
    EXPECT_EQ(args[0].Kind(), VALUE_UNDEFINED);

    VMProgram failing;
    failing.PushVar(-1, 100005);
    Script("failing", failing);
    // Suppressed errors make Script_Perform return false instead of reporting. The flag is global
    // and is restored at once.
    g_VMErrorsSuppressed = true;
    EXPECT_FALSE(Script_Perform(1, self, self, 0, &result, nullptr));
    g_VMErrorsSuppressed = false;
    // Even when suppressed, the error text is recorded with the script's name in front.
    EXPECT_EQ(std::string(Code_Error_LastText()).rfind("In script failing:\n", 0), 0u) << Code_Error_LastText();
}

// ---- with ------------------------------------------------------------------------------------

TEST_F(Interpreter, WithVisitsAnObjectsInstancesInItsOrder) {
    struct SCase {
        int count;
        std::vector<int> order;  // positions in creation order
    };
    // The table gives the expected visiting order per instance count: one and two instances in
    // creation order, three in reverse.
    for (const SCase& c : {SCase{1, {0}}, SCase{2, {0, 1}}, SCase{3, {2, 1, 0}}}) {
        SCOPED_TRACE(c.count);
        const int32_t object = world.AddObject(("objWith" + std::to_string(c.count)).c_str());
        std::vector<CInstance*> made;
        for (int i = 0; i < c.count; ++i) made.push_back(world.Create(object));
        CInstance* caller = world.Loose(m_object);
        s_visited.clear();
        s_visitedOther.clear();
        VMProgram p;
        // PushI pushes the target object's index for the with statement.
        p.PushI(int16_t(object));
        // The body runs between PUSHENV and POPENV; the POPENV branch goes back to body for each
        // further instance.
        const int32_t push = p.Branch(VM_OP_PUSHENV);
        const int32_t body = p.Here();
        // The note's result is discarded so the stack does not grow on each pass.
        p.Call(m_note, 0).PopNull(VM_VARIABLE);
        const int32_t pop = p.Branch(VM_OP_POPENV, body);
        p.LandAt(push, pop);
        p.Call(m_note, 0);  // after the loop: self and other are back
        Run(p, caller);
        EXPECT_EQ(Error(), "");
        ASSERT_EQ(s_visited.size(), size_t(c.count) + 1);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(s_visited[size_t(i)], made[size_t(c.order[size_t(i)])]->id);
            // Inside the body, other stays the instance that ran the with.
            EXPECT_EQ(s_visitedOther[size_t(i)], caller->id);
        }
        // After the loop, both self and other are the caller again.
        EXPECT_EQ(s_visited.back(), caller->id);
        EXPECT_EQ(s_visitedOther.back(), caller->id);
    }
}

TEST_F(Interpreter, WithTargetsThatRunNothingOrFail) {
    // None of these targets has an instance here, so each runs the body zero times.
    for (int16_t target : {int16_t(-4), int16_t(-20), int16_t(55)}) {
        s_visited.clear();
        VMProgram p;
        p.PushI(target);
        const int32_t push = p.Branch(VM_OP_PUSHENV);
        const int32_t body = p.Here();
        p.Call(m_note, 0).PopNull(VM_VARIABLE);
        p.LandAt(push, p.Branch(VM_OP_POPENV, body));
        Run(p);
        EXPECT_TRUE(s_visited.empty()) << target;
    }
    VMProgram global;
    global.PushI(-5);
    const int32_t push = global.Branch(VM_OP_PUSHENV);
    // The body is empty, so POPENV loops back to the word right after PUSHENV.
    global.LandAt(push, global.Branch(VM_OP_POPENV, push + 1));
    Run(global);
    // A global target is refused outright with an error, not skipped.
    EXPECT_NE(Error().find("Cannot use global in with statement"), std::string::npos) << Error();
}

// ---- control flow and bad programs ------------------------------------------------------------

TEST_F(Interpreter, DupBreakChecksAndEmptyResults) {
    VMProgram dup;  // depth form: the third entry copied to the top
    dup.PushInt(1).PushInt(2).PushInt(3).Dup(VM_INT32, 0x8000 | 2).Op(VM_OP_SUB, VM_INT32, VM_INT32);
    EXPECT_EQ(Run(dup).real, 2.0);  // 3 - 1

    // The 0xFFFFFFFF word checks the top int as an array index: 0 and 31999 pass, while -1 and
    // 32000 each raise their own message.
    for (int32_t index : {-1, 0, 31999, 32000}) {
        ResetErrorRoad();
        VMProgram check;
        // PopNull drops the checked index afterwards.
        check.PushInt(index).Word(0xFFFFFFFFu).PopNull(VM_INT32);
        Run(check);
        const bool bad = index < 0 || index >= 32000;
        EXPECT_EQ(Error().find(index < 0 ? "Array index must be positive" : "Array index must be < 32000") != std::string::npos, bad)
            << index;
    }

    ResetErrorRoad();
    SValue result = SValue::Real(77);
    VMProgram nothing;
    nothing.PushReal(1).PopNull(VM_REAL);
    VM_ExecuteCode(Unit(nothing), self, self, &result, nullptr, 0, nullptr, 0, nullptr);
    // The preset 77 survives because the program ends with an empty stack.
    EXPECT_EQ(result.real, 77.0);  // nothing left on the stack: no write
}

TEST_F(Interpreter, BadProgramsStopWithAnError) {
    struct SBad {
        const char* name;
        std::vector<uint32_t> words;
        const char* error;
    };
    const std::vector<SBad> cases = {
        {"pop of an empty stack", {VMWord(VM_OP_ADD, VM_REAL, VM_REAL)}, "stack underflow"},
        {"a number read as a string", {VMWord(VM_OP_PUSH, VM_INT64, 0, 0, true), 0x1234, 0, VMWord(VM_OP_NEG, VM_STRING)}, "stack underflow"},
        {"a branch outside the code", {VMWord(VM_OP_B, 0, 0, 40)}, "malformed bytecode"},
        {"an operand past the end", {VMWord(VM_OP_PUSH, VM_REAL, 0, 0, true), 0}, "malformed bytecode"},
        {"a branch into an operand", {VMWord(VM_OP_PUSH, VM_INT32, 0, 0, true), 7, (VM_OP_B << 24) | 0x7FFFFFu}, "malformed bytecode"},
        {"a built-in index past the table", {VMWord(VM_OP_CALL, VM_INT32, 0, 0, true), 99999}, "call to non-existent function index 99999"},
        {"pop env without a record", {VMWord(VM_OP_PUSH, VM_INT32, 0, 0, true), 0, (VM_OP_POPENV << 24) | 0x7FFFFEu}, "stack underflow"},
        // vm_text(1) is a string value: it stays the stack's to release.
        {"a string value with no left operand", {VMWord(VM_OP_PUSH, VM_REAL, 0, 0, true), 0, 0x3FF00000u, VMWord(VM_OP_CONV, VM_REAL, VM_VARIABLE), VMWord(VM_OP_CALL, VM_INT32, 0, 1, true), 0, VMWord(VM_OP_MUL, VM_VARIABLE, VM_BOOL)}, "stack underflow"},
        {"arguments that are no values", {VMWord(VM_OP_PUSH, VM_INT64, 0, 0, true), 1, 2, VMWord(VM_OP_CALL, VM_INT32, 0, 1, true), 0}, "stack underflow"},
    };
    for (const SBad& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrorRoad();
        VMProgram p;
        // The words are set directly so that malformed sequences bypass the builder.
        p.words = c.words;
        // A string left on the stack by the stopped unit is released with it.
        Run(p);
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

TEST_F(Interpreter, AStoppedUnitReleasesWhatItsLevelsHold) {
    VMProgram callee;
    Text(callee, 1, true);
    // The callee fails after it has pushed a string, so its level is holding a string when it
    // stops.
    callee.Word(VMWord(VM_OP_ADD, VM_REAL, VM_REAL));  // underflow after the string
    Script("callee", callee);
    SValue held;
    held.SetString("kept");
    SRefString* record = held.pString;
    g_VMErrorsSuppressed = true;
    VMProgram p;
    Text(p, 2, true);
    p.PushReal(1).Conv(VM_REAL, VM_VARIABLE).Call(100000, 1);
    // The copy in args shares held's string record, which brings the count to 2.
    SValue args[1] = {held};
    EXPECT_EQ(record->refCount, 2);
    // No result slot is given, and the single argument is passed in args.
    VM_ExecuteCode(Unit(p), self, self, nullptr, nullptr, 1, args, 0, nullptr);
    g_VMErrorsSuppressed = false;
    EXPECT_TRUE(g_VMErrorRaised);
    // The caller's argument is bitwise on the stack and stays the caller's.
    EXPECT_EQ(record->refCount, 2);
    // The error path still clears the argument globals.
    EXPECT_EQ(g_pCurrentArguments, nullptr);
}

TEST_F(Interpreter, NestedRunsRestoreTheArgumentGlobals) {
    VMProgram inner;
    // The inner unit returns its first argument.
    inner.PushVar(-13, 0).Ret();
    CCode* innerUnit = Unit(inner);
    SValue outerArgs[2] = {SValue::Real(1), SValue::Real(2)};
    // Sets the argument globals as an outer run would, so the test can check that the inner run
    // puts them back.
    g_pCurrentArguments = outerArgs;
    g_CurrentArgumentCount = 2;
    SValue innerArg[1] = {SValue::Real(5)};
    SValue result;
    VM_ExecuteCode(innerUnit, self, self, &result, nullptr, 1, innerArg, 0, nullptr);
    EXPECT_EQ(result.real, 5.0);
    EXPECT_EQ(g_pCurrentArguments, outerArgs);
    EXPECT_EQ(g_CurrentArgumentCount, 2);
    // Clearing these keeps the outer values from reaching later tests.
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
}

TEST_F(Interpreter, ErrorsNameTheSourceLineOfTheRunningUnit) {
    VMProgram p;
    p.PushReal(1).PushVar(-1, 100006).Op(VM_OP_ADD, VM_VARIABLE, VM_REAL);
    CCode* unit = Unit(p);
    // Each entry pairs a code offset with a source offset. The failing read falls under the second
    // entry, whose source offset 8 lies in the second source line.
    static const SVMLineEntry lines[] = {{0, 0}, {12, 8}};
    unit->m_pName = "vnx_Object_objTest_Step_3";
    unit->m_pSource = "x = 1;\ny = self.q + 1;";
    unit->m_pLines = lines;
    // The table size is given in bytes, not as an entry count.
    unit->m_lineBytes = sizeof lines;
    VM_ExecuteCode(unit, self, self, nullptr, nullptr, 0, nullptr, 0, nullptr);
    // The action number comes from the digits that end the unit's name.
    EXPECT_NE(Error().find("action number 3\n"), std::string::npos) << Error();
    EXPECT_NE(Error().find(" at vnx_Object_objTest_Step_3 (line 2) - y = self.q + 1;\n"), std::string::npos) << Error();

    ResetErrorRoad();
    VMProgram bare;
    bare.PushVar(-1, 100006);
    Run(bare);
    // With no line table, the error only names the unit.
    EXPECT_NE(Error().find("\nat vnx_Script_test\n"), std::string::npos) << Error();
}

// ---- decoding and source lines -----------------------------------------------------------------

TEST(InterpreterDecode, FastFormsAreChosenByShape) {
    struct SCase {
        std::vector<uint32_t> words;
        VMHandler expected;
    };
    const uint32_t call = VMWord(VM_OP_CALL, VM_INT32, 0, 0, true);
    // Call ids pick the handler: 100000 and 500000 go to the script form, 499999 and 500001 to the
    // general form, and 99999 and -1 to the built-in form. The local fast pop needs the flag and
    // its reference word, and setting 0x100 on the conversion falls back to DoConv.
    const std::vector<SCase> cases = {
        {{call, 100000}, DoCallScript},  {{call, 499999}, DoCall},         {{call, 500000}, DoCallScript},
        {{call, 500001}, DoCall},        {{call, 99999}, DoCallBuiltin},   {{call, uint32_t(-1)}, DoCallBuiltin},
        {{VMWord(VM_OP_POP, VM_VARIABLE, VM_VARIABLE, 0xFFF9, true), VMRef(100001)}, DoPopLocal},
        {{VMWord(VM_OP_POP, VM_VARIABLE, VM_VARIABLE, 0xFFF9, false)}, DoPop},
        {{VMWord(VM_OP_CONV, VM_INT32, VM_VARIABLE)}, VM_ConvIntToVariable},
        {{VMWord(VM_OP_CONV, VM_INT32, VM_VARIABLE, 0x100)}, DoConv},
    };
    for (const SCase& c : cases) {
        // The size is given in bytes, four per word.
        VMBuffer buffer(reinterpret_cast<const uint8_t*>(c.words.data()), int32_t(c.words.size() * 4), 0, 0);
        ASSERT_TRUE(buffer.Decode());
        EXPECT_EQ(buffer.m_handlers[0], c.expected);
        // The second word is an operand in every case, so it gets no handler.
        EXPECT_EQ(buffer.m_handlers[1], nullptr);
    }
    VMBuffer empty(nullptr, 0, 0, 0);
    ASSERT_TRUE(empty.Decode());
    // An empty buffer still decodes and has a null first handler.
    EXPECT_EQ(empty.m_handlers[0], nullptr);
    EXPECT_EQ(VM_OperandSize(7), 0);
    EXPECT_EQ(VM_OperandSize(0x12), 4);
}

TEST(InterpreterLines, FindNumberAndText) {
    const SVMLineEntry table[] = {{0, 0}, {8, 6}, {16, 12}};
    // Find returns the last entry whose code offset is at most the query, so 8 through 15 all map
    // to table[1].
    EXPECT_EQ(VMLineTable_Find(table, sizeof table, 8), &table[1]);
    EXPECT_EQ(VMLineTable_Find(table, sizeof table, 15), &table[1]);
    const SVMLineEntry late[] = {{4, 0}};
    // No entry starts at or before offset 0, so nothing is found.
    EXPECT_EQ(VMLineTable_Find(late, sizeof late, 0), nullptr);
    // A size of 4 bytes finds nothing.
    EXPECT_EQ(VMLineTable_Find(table, 4, 8), nullptr);

    const char* text = "a = 1\nb = 2\nc = 3";
    EXPECT_EQ(VMLineTable_LineNumber(&table[0], text, nullptr), 1);
    // Source offset 12 is the "c" after two newlines, so the line number is 3 and its text is "c =
    // 3".
    EXPECT_EQ(VMLineTable_LineNumber(&table[2], text, nullptr), 3);
    EXPECT_STREQ(VMLineTable_LineText(&table[2], text), "c = 3");
    // A null entry gives placeholder text and line -1.
    EXPECT_STREQ(VMLineTable_LineText(nullptr, text), "<unknown source line>");
    EXPECT_EQ(VMLineTable_LineNumber(nullptr, text, nullptr), -1);

    const char* marked = "x\n #line scr_move 40\ny\nz";
    const SVMLineEntry inZ{0, 23};
    // The marker's file name is returned through this pointer, and the caller frees it.
    char* file = nullptr;
    // The first marker ends the walk: lines before it, plus its number, less one.
    EXPECT_EQ(VMLineTable_LineNumber(&inZ, marked, &file), 39);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "scr_move");
    free(file);
}

}  // namespace

// A breakpoint's condition runs as a watch expression: a value of at most 0.5
// does not pause, an error does; either way the instruction beneath runs once.
TEST_F(Interpreter, ConditionalBreakpointsDecideThePause) {
    // The test needs header major version 2 and restores the saved value at the end.
    const int32_t savedMajor = g_GameHeader.majorVersion;
    g_GameHeader.majorVersion = 2;
    struct SCase {
        const char* name;
        std::vector<uint32_t> condition;
        bool pauses;
    };
    VMProgram zero, one, bad;
    // 0.5 is at most 0.5, so this condition must not pause; one answers 2, and bad underflows.
    zero.PushReal(0.5).Conv(VM_REAL, VM_VARIABLE).Ret();
    one.PushReal(2).Conv(VM_REAL, VM_VARIABLE).Ret();
    bad.Word(VMWord(VM_OP_ADD, VM_REAL, VM_REAL));
    const std::vector<SCase> cases = {{"at most 0.5", zero.words, false}, {"above 0.5", one.words, true},
                                      {"an error", bad.words, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrorRoad();
        // Unpausing before each case means IsPaused reflects only this case.
        g_Profiler.SetPaused(false);
        // self.x = 3; self.x += 4 under a breakpoint on the add; the result is 7.
        VMProgram p;
        p.PushReal(3).Conv(VM_REAL, VM_VARIABLE).Pop(-1, 100000);
        p.PushVar(-1, 100000).PushReal(4);
        // at is the word index of the add; the breakpoint address below is 4 * at bytes into the
        // code.
        const int32_t at = p.Here();
        p.Op(VM_OP_ADD, VM_REAL, VM_VARIABLE).Ret();
        CCode* unit = Unit(p);
        VMBuffer* buffer = unit->m_pBuffer;
        // The code range is registered before the breakpoint is placed in it and cleared after the
        // run.
        Debug_AddCodeRange(buffer->m_code, uint32_t(buffer->m_size));
        // The condition as the debugger sends it: its text, its words, and no
        // variables, functions, strings or end marks to patch.
        std::vector<uint32_t> words = {4, 0x00636261u /* "abc" */, uint32_t(c.condition.size() * 4)};
        words.insert(words.end(), c.condition.begin(), c.condition.end());
        words.insert(words.end(), {0, 0, 0, 0});
        std::vector<uint8_t> code(words.size() * 4);
        memcpy(code.data(), words.data(), code.size());
        VM_AddBreakpoint(buffer->m_code + 4 * at, uint32_t(code.size()), code.data());
        VM_InsertBreakpoints();
        SValue result;
        VM_ExecuteCode(unit, self, self, &result, nullptr, 0, nullptr, 0, nullptr);
        // The inserted breakpoints and this entry are both removed so that later tests run
        // unpatched code.
        VM_RemoveBreakpoints();
        VM_RemoveBreakpoint(buffer->m_code + 4 * at);
        Debug_ClearCodeRanges();
        // 3 + 4 = 7 shows the add ran exactly once, even when the condition ran first.
        EXPECT_EQ(result.real, 7.0);
        EXPECT_EQ(g_Profiler.IsPaused(), c.pauses);
        EXPECT_EQ(Error(), "") << "the condition's error is not reported";
        // A failing condition raises no VM error in the running unit.
        EXPECT_FALSE(g_VMErrorRaised);
    }
    g_Profiler.SetPaused(false);
    g_GameHeader.majorVersion = savedMajor;
}

// ---- profiling ---------------------------------------------------------------------------------

namespace {

// Calls of the node reached from the root through the keys, -1 when there is none.
int64_t ProfiledCalls(const std::vector<uint32_t>& path) {
    // Node 0 is the root, and a child or sibling link of 0 or less means there is none.
    const auto& nodes = g_Profiler.Nodes();
    int32_t at = 0;
    for (uint32_t key : path) {
        int32_t child = nodes[size_t(at)].firstChild;
        while (child > 0 && nodes[size_t(child)].key != key) child = nodes[size_t(child)].nextSibling;
        if (child <= 0) return -1;
        at = child;
    }
    return int64_t(nodes[size_t(at)].calls);
}

// The section kind goes in the top four bits and the index in the low 28, the same packing the
// runner key uses below.
constexpr uint32_t CodeKey(int32_t codeIndex) { return (uint32_t(PROFILE_CODE) << 28) | uint32_t(codeIndex); }

}  // namespace

// With profiling on, a unit, each script it calls and each built-in a level
// calls is a section of the tree, closed exactly once however its level ends:
// a return, an exit, running off the end, or a runtime error deep inside.
TEST_F(Interpreter, ProfiledUnitsScriptsAndBuiltinsCloseTheirSections) {
    VMProgram returns, exits, runsOff, callsFailing, fails;
    returns.PushReal(1).Conv(VM_REAL, VM_VARIABLE).Call(m_sum, 1).Ret();
    exits.PushReal(9).Exit();
    runsOff.PushReal(1).PopNull(VM_REAL);
    callsFailing.Call(100004, 0).PopNull(VM_VARIABLE);
    fails.Word(VMWord(VM_OP_ADD, VM_REAL, VM_REAL));
    // Adds the scripts in order as indices 0 to 4, called as 100000 to 100004; callsFailing calls
    // 100004, which is fails.
    for (VMProgram* s : {&returns, &exits, &runsOff, &callsFailing, &fails}) Script("profiled", *s);
    // This has to come after every Script call, because each call rebuilds every script's code.
    // The indices 50 to 54 become the scripts' section keys.
    for (int32_t i = 0; i < 5; ++i) Script_Data(i)->m_pCode->m_index = 50 + i;
    const uint32_t sum = uint32_t(m_sum), nothing = uint32_t(m_nothing);

    struct SCase {
        const char* name;
        std::function<void(VMProgram&)> build;
        std::vector<std::pair<std::vector<uint32_t>, int64_t>> calls;  // path from the unit, calls
        bool error;
    };
    const std::vector<SCase> cases = {
        {"built-ins and scripts that return, exit and run off their end",
         [&](VMProgram& p) {
             // The two vm_nothing calls share one node with 2 calls, followed by scripts 0, 1 and
             // 2.
             for (int32_t target : {m_nothing, m_nothing, 100000, 100001, 100002}) p.Call(target, 0).PopNull(VM_VARIABLE);
         },
         {{{}, 1}, {{nothing}, 2}, {{CodeKey(50)}, 1}, {{CodeKey(50), sum}, 1}, {{CodeKey(51)}, 1}, {{CodeKey(52)}, 1}},
         false},
        {"a runtime error two scripts deep",
         [](VMProgram& p) { p.Call(100003, 0).PopNull(VM_VARIABLE); },
         {{{}, 1}, {{CodeKey(53)}, 1}, {{CodeKey(53), CodeKey(54)}, 1}},
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrorRoad();
        // A fresh tree, active profiling and an open frame are all needed before the run for
        // sections to be recorded.
        g_Profiler.Init(nullptr, 0);
        g_Profiler.SetActive(true);
        g_Profiler.StartFrame();
        ASSERT_TRUE(g_bProfile);
        VMProgram p;
        c.build(p);
        CCode* unit = Unit(p);
        // The unit's index makes CodeKey(40) the first key of every expected path.
        unit->m_index = 40;
        SValue result;
        // The unit's own section is expected with one call, opened by this run.
        Code_RunUnit(self, self, unit, &result, 0);
        EXPECT_EQ(Error().empty(), !c.error) << Error();
        for (const auto& [path, calls] : c.calls) {
            std::vector<uint32_t> full = {CodeKey(40)};
            full.insert(full.end(), path.begin(), path.end());
            // Each expected path is prefixed with the unit's key before it is looked up.
            EXPECT_EQ(ProfiledCalls(full), calls) << "section " << (path.empty() ? 0 : path.back());
        }
        // Nothing was left open: the next section opens at the root.
        Profiler_Begin(PROFILE_RUNNER, ePS_HandleStep);
        Profiler_End();
        EXPECT_EQ(ProfiledCalls({(uint32_t(PROFILE_RUNNER) << 28) | ePS_HandleStep}), 1);
        // Ending the frame and shutting down leaves the next case to start a new tree.
        g_Profiler.EndFrame();
        g_Profiler.Shutdown();
    }
}
