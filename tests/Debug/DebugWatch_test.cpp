// Watch expressions and breakpoint conditions as the debugger compiles them:
// names patched into a private copy of the code at the request's offsets, run
// with errors trapped, "Unable to evaluate" for anything that cannot run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Output.h"
#include "Debug/Debug_Packet.h"
#include "Debug/Debug_Watch.h"
#include "ErrorCapture.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Variable/Variable_Names.h"
#include "VMAssembler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the built-ins below saw while watch code ran.
int32_t s_seenStep = -2;
std::string s_seenString;
// The self instance that DbgProbe was handed. The errors test expects the watch instance here,
// which has id 0.
CInstance* s_seenSelf = nullptr;
// Reply that DbgPausedWatch fills: eight bytes holding the value as a double when the watch reads
// and evaluates, and empty otherwise.
std::vector<uint8_t> s_pausedReply;
// Request that DbgPausedWatch reads. The test must point it at a live request before the script
// runs and reset it to null afterwards, because it is dereferenced without a check.
const Bytes* s_pausedWatch = nullptr;

// Answers 7 whatever it is given, so a watch that calls it by name shows whether the function word
// was patched.
void DbgSeven(SValue& result, CInstance*, CInstance*, int, SValue*) { result = SValue::Real(7); }
// Records what watch code sees while running: the step mode, string table entry 0 and self. It
// also writes console text so the test can check that the text stays out of the debugger's output.
void DbgProbe(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    s_seenStep = g_VMStep.mode;
    const char* entry = Debug_StringTableEntry(0);
    s_seenString = entry ? entry : "<none>";
    s_seenSelf = self;
    g_pDebugConsole->Output("probe output\n");
    result = SValue::Real(1);
}
// Raises a runtime error and then returns 0. A watch must come back "Unable" and a condition must
// set g_VMErrorRaised, with nothing logged.
void DbgFail(SValue& result, CInstance*, CInstance*, int, SValue*) {
    VM_Error("dbg_fail failed");
    result = SValue::Real(0);
}
// Evaluates a watch as a paused debugger would, from inside running code.
void DbgPausedWatch(SValue&, CInstance*, CInstance*, int, SValue*) {
    // The request carries no id word, which matches Build(false) and the false passed to
    // Debug_ReadWatch below.
    SDebugReader r{s_pausedWatch->data(), s_pausedWatch->size()};
    SDebugWatch watch;
    SValue value;
    // Cleared first so a failed read or evaluation leaves the reply empty and the test's size
    // check of 8 fails instead of reading old bytes.
    s_pausedReply.clear();
    // Evaluation runs only when the whole watch was read, because && stops at the first false.
    if (Debug_ReadWatch(r, false, &watch) && Debug_EvaluateWatch(watch, &value)) {
        SDebugWriter w{s_pausedReply};
        // Written as an 8-byte double, which the test copies back with memcpy and compares
        // exactly.
        w.F64(value.ToReal());
    }
}

// A compiled watch as the debugger sends it.
struct WatchBuilder {
    // Sent first, and only when Build is called with withId true.
    uint32_t id = 1;
    // The watch's code words, into which names are patched in a private copy and never here.
    std::vector<uint32_t> code;
    // A name and each place it is used. Every use gives the scope to search and the byte offset of
    // the code word to patch with the name's id.
    struct Variable {
        std::string name;
        std::vector<std::pair<int32_t, uint32_t>> uses;  // scope, offset
    };
    std::vector<Variable> variables;
    // A function name and the byte offsets of the code words that get its function index.
    struct Function {
        std::string name;
        std::vector<uint32_t> offsets;
    };
    std::vector<Function> functions;
    // The watch's own string table, which type-7 pushes index. It exists only while that watch
    // runs.
    std::vector<std::string> strings;
    // Byte offsets of end marks. The end word goes into the word just before each mark, so mark 12
    // writes bytes 8 to 11. Mark 0 would write before the copy.
    std::vector<uint32_t> marks;

    // Every count is a U32 placed ahead of its items, in this order: optional id, the "expression"
    // text, code byte length and words, variables, functions, strings, marks. Evaluate checks that
    // Debug_ReadWatch consumes exactly these bytes.
    Bytes Build(bool withId = true) const {
        Bytes b;
        SDebugWriter w{b};
        if (withId) w.U32(id);
        w.Text("expression");
        // The length is given in bytes, four per word, so two words send 8.
        w.U32(uint32_t(code.size() * 4));
        for (uint32_t word : code) w.U32(word);
        w.U32(uint32_t(variables.size()));
        for (const Variable& v : variables) {
            w.Text(v.name.c_str());
            w.U32(uint32_t(v.uses.size()));
            for (const auto& [scope, offset] : v.uses) {
                w.I32(scope);
                w.U32(offset);
            }
        }
        w.U32(uint32_t(functions.size()));
        for (const Function& f : functions) {
            w.Text(f.name.c_str());
            w.U32(uint32_t(f.offsets.size()));
            for (uint32_t offset : f.offsets) w.U32(offset);
        }
        w.U32(uint32_t(strings.size()));
        for (const std::string& s : strings) w.Text(s.c_str());
        w.U32(uint32_t(marks.size()));
        for (uint32_t m : marks) w.U32(m);
        return b;
    }
};

class DebugWatch : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        // Saved here and forced on for every test, then restored in TearDown so other suites keep
        // their layout.
        m_layout = g_NewCodeLayout;
        g_NewCodeLayout = true;
        Code_Variable_SetName("dbg_total", VARIABLE_SCOPE_GLOBAL, 0);
        // Instance variable 1 is "hp", which only the paused-script test sets, to 12.5.
        Code_Variable_SetName("hp", VARIABLE_SCOPE_INSTANCE, 1);
        *g_pGlobal->GetOrAddSlot(0) = SValue::Real(42);
        // Registered so that watches can resolve these names. Function_Free in TearDown removes
        // them again.
        Code_RegisterBuiltin("dbg_seven", DbgSeven, 0);
        Code_RegisterBuiltin("dbg_probe", DbgProbe, 0);
        Code_RegisterBuiltin("dbg_fail", DbgFail, 0);
        Code_RegisterBuiltin("dbg_paused_watch", DbgPausedWatch, 0);
        // Debugger output starts empty, so the errors test's check for "" sees only its own
        // evaluation.
        Debug_ClearOutput();
    }
    void TearDown() override {
        // Releases the instance that watches run against (id 0), so the next test gets a new one.
        Debug_FreeWatchInstance();
        Function_Free();
        g_NewCodeLayout = m_layout;
        // The errors test sets the step mode to 1, and this reset keeps that from reaching later
        // tests.
        g_VMStep = SVMStep{};
    }
    // The value the watch answers, or "Unable" when it cannot be evaluated.
    static std::string Evaluate(const WatchBuilder& b) {
        const Bytes bytes = b.Build();
        SDebugReader r{bytes.data(), bytes.size()};
        SDebugWatch watch;
        // true matches Build()'s leading id word.
        EXPECT_TRUE(Debug_ReadWatch(r, true, &watch));
        // The reader must end exactly at the last byte, so no field was skipped or read twice.
        EXPECT_EQ(r.at, bytes.size());
        SValue value;
        if (!Debug_EvaluateWatch(watch, &value)) return "Unable";
        // std::to_string prints six decimals, which is why 42 is expected as "42.000000".
        return std::to_string(value.ToReal());
    }
    // The global "dbg_total" pushed by a placeholder id, read at the request's offset.
    static WatchBuilder ReadScore(uint32_t offset) {
        WatchBuilder b;
        VMProgram p;
        // A placeholder id whose low bits get the found id. Offset 0 names this push, and the
        // patched word is the one after it, so offset 4 reaches past this 8-byte copy.
        p.PushGlobal(0x0FFFFFF);
        b.code = p.words;
        b.variables.push_back({"dbg_total", {{VARIABLE_FIND_GLOBAL, offset}}});
        return b;
    }
    static WatchBuilder CallFunction(const char* name, uint32_t offset) {
        WatchBuilder b;
        VMProgram p;
        // Function index 0 is a placeholder that the named function's index overwrites at the
        // given offset.
        p.Call(0, 0);
        b.code = p.words;
        b.functions.push_back({name, {offset}});
        return b;
    }

    CInstanceWorld world;
    bool m_layout = false;
};

}  // namespace

TEST_F(DebugWatch, NamesArePatchedOnlyInsideTheCopy) {
    struct Case {
        const char* what;
        WatchBuilder watch;
        const char* expected;
    };
    WatchBuilder unknown = ReadScore(0);
    unknown.variables[0].name = "no_such_variable";
    WatchBuilder endMarkBefore = ReadScore(0);
    endMarkBefore.marks = {0};
    WatchBuilder endMarkPast = ReadScore(0);
    endMarkPast.marks = {12};
    WatchBuilder malformed;
    // A push whose flag announces an operand word that never follows, so the code cannot be
    // decoded.
    malformed.code = {VMWord(VM_OP_PUSH, VM_REAL, 0, 0, true)};  // its operand is missing
    // No code, names or strings at all, which still answers "Unable" rather than a value.
    WatchBuilder empty;
    const Case cases[] = {
        {"a global by name", ReadScore(0), "42.000000"},
        {"an unknown variable", unknown, "Unable"},
        {"a variable word past the copy", ReadScore(4), "Unable"},
        {"a variable offset near 4 GiB", ReadScore(0xFFFFFFFCu), "Unable"},
        {"a built-in by name", CallFunction("dbg_seven", 0), "7.000000"},
        {"an unknown function", CallFunction("no_such_function", 0), "Unable"},
        {"a function word past the copy", CallFunction("dbg_seven", 4), "Unable"},
        {"an end mark before the copy", endMarkBefore, "Unable"},
        {"an end mark past the copy", endMarkPast, "Unable"},
        {"code that does not decode", malformed, "Unable"},
        {"no code", empty, "Unable"},
    };
    // Each case is evaluated from a fresh build, and c.what names the failing one.
    for (const Case& c : cases) EXPECT_EQ(Evaluate(c.watch), c.expected) << c.what;
}

TEST_F(DebugWatch, PatchesKeepTheReferenceBitsAndWriteTheEndWord) {
    WatchBuilder b = ReadScore(0);
    // Two more words bring the code to 16 bytes: the 8-byte push, a word that the end mark
    // replaces, and a final 0.
    b.code.push_back(0x12345678);
    b.code.push_back(0);
    b.marks = {12};
    b.strings = {"first", "second"};
    const Bytes bytes = b.Build();
    SDebugReader r{bytes.data(), bytes.size()};
    SDebugWatch watch;
    // Only reading is tested here, with no evaluation. The patched copy is in watch.code.
    ASSERT_TRUE(Debug_ReadWatch(r, true, &watch));
    EXPECT_TRUE(watch.runnable);
    ASSERT_EQ(watch.code.size(), 16u);
    uint32_t words[4];
    // Copied out with memcpy because the byte buffer need not be aligned for uint32_t.
    memcpy(words, watch.code.data(), 16);
    EXPECT_EQ(words[1], 0xA0000000u | uint32_t(VARIABLE_SLOT_BASE)) << "top 4 bits kept, the id in the low 28";
    EXPECT_EQ(words[2], 0xC0070000u) << "the word before the end mark";
    // The word at the mark itself is left as it was sent.
    EXPECT_EQ(words[3], 0u);
    EXPECT_EQ(watch.strings, (std::vector<std::string>{"first", "second"}));

    // A request that ends inside the watch is not a watch.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // Every strict prefix is tried, from 0 bytes up to one byte short, and each one must be
        // rejected.
        SDebugReader shortRead{bytes.data(), cut};
        SDebugWatch partial;
        EXPECT_FALSE(Debug_ReadWatch(shortRead, true, &partial)) << cut;
    }
}

TEST_F(DebugWatch, ErrorsAreTrappedAndTheStepAndMirrorSetAside) {
    // Reading an instance variable the watch instance never set is a runtime
    // error: trapped, nothing on screen or in the log.
    WatchBuilder unset;
    VMProgram p;
    // Reads "hp" of self, and self during a bare watch is the watch instance, which has no hp.
    p.PushVar(-1, 0x0FFFFFF);
    unset.code = p.words;
    unset.variables.push_back({"hp", {{VARIABLE_FIND_INSTANCE, 0}}});
    WatchBuilder failing = CallFunction("dbg_fail", 0);
    // Collects log lines during both evaluations so the test can check that none is an error.
    LogLines log;
    for (const WatchBuilder* b : {&unset, &failing}) {
        EXPECT_EQ(Evaluate(*b), "Unable");
        // The error text and both flags must be clear afterwards. A trapped error leaves no trace
        // for the game's own error handling.
        EXPECT_EQ(LastErrorText(), "");
        EXPECT_FALSE(g_VMErrorsSuppressed);
        EXPECT_FALSE(g_VMErrorRaised);
    }
    EXPECT_EQ(log.Count("ERROR"), 0) << log.All();

    // While it runs the step is -1 and console text stays out of the
    // debugger's output; both come back afterwards.
    g_VMStep.mode = 1;
    // Mirroring is on before the watch, and the test checks that it is on again afterwards.
    DebugConsole_SetMirror(true);
    WatchBuilder probe = CallFunction("dbg_probe", 0);
    // Entry 0 of this watch's table, which DbgProbe should read back.
    probe.strings = {"watched text"};
    EXPECT_EQ(Evaluate(probe), "1.000000");
    EXPECT_EQ(s_seenStep, -1);
    EXPECT_EQ(s_seenString, "watched text");
    EXPECT_EQ(s_seenSelf ? s_seenSelf->id : -1, 0) << "the watch instance has id 0";
    EXPECT_STREQ(Debug_GetOutput(), "");
    EXPECT_EQ(g_VMStep.mode, 1);
    EXPECT_TRUE(DebugConsole_GetMirror());
    // Once the watch has finished its table is gone, so the lookup answers null.
    EXPECT_EQ(Debug_StringTableEntry(0), nullptr) << "the table belongs to the running watch only";
    DebugConsole_SetMirror(false);
}

TEST_F(DebugWatch, AnEndlessWatchStopsAndTheBudgetIsKept) {
    WatchBuilder loop;
    VMProgram p;
    // A branch to itself, offset 0, which never ends unless a branch budget stops it.
    p.Branch(VM_OP_B, 0);
    loop.code = p.words;
    // The global budget is saved so the test can check that the watch's run leaves it as it found
    // it.
    const int64_t budget = g_VMBranchBudget;
    EXPECT_EQ(Evaluate(loop), "Unable");
    EXPECT_EQ(g_VMBranchBudget, budget);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(DebugWatch, InsideAPausedScriptTheWatchSeesItsSelf) {
    // The watch runs while this instance's script is executing, so "hp" resolves to its slot 1.
    CInstance* self = world.Create(world.AddObject("objWatched"));
    *self->GetOrAddSlot(1) = SValue::Real(12.5);
    WatchBuilder hp;
    VMProgram read;
    read.PushVar(-1, 0x0FFFFFF);
    hp.code = read.words;
    hp.variables.push_back({"hp", {{VARIABLE_FIND_INSTANCE, 0}}});
    // Without an id word, because DbgPausedWatch reads with false.
    const Bytes watch = hp.Build(false);
    s_pausedWatch = &watch;
    int function = -1;
    ASSERT_TRUE(Function_Find("dbg_paused_watch", &function));
    VMProgram main;
    // Calls the built-in and pops its result, so the watch is evaluated from inside running code.
    main.Call(function, 0).PopNull(VM_VARIABLE);
    const Bytes bytes = main.Bytes();
    CCode unit(-1, false);
    unit.m_pName = "dbg_paused";
    unit.m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 0, 0);
    SValue result;
    // The instance is both self and other, and the watch should read 12.5 from it.
    VM_ExecuteCode(&unit, self, self, &result, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_EQ(LastErrorText(), "");
    // Exactly 8 bytes means the watch both read and evaluated.
    ASSERT_EQ(s_pausedReply.size(), 8u);
    double value;
    memcpy(&value, s_pausedReply.data(), 8);
    EXPECT_EQ(value, 12.5);
    // Without a running script the watch instance has no hp.
    EXPECT_EQ(Evaluate(hp), "Unable");
    // Cleared so no later call dereferences this test's local.
    s_pausedWatch = nullptr;
}

// Type-7 pushes read the watch's own string table; an index past it, or one read
// outside any watch, pushes a null string.
TEST_F(DebugWatch, StringsComeFromTheWatchsOwnTable) {
    const struct {
        uint32_t index;
        const char* expected;
    } cases[] = {{0, "a text"}, {1, "another"}, {2, ""}};
    for (const auto& c : cases) {
        WatchBuilder b;
        VMProgram p;
        // A type-7 push followed by its operand word, the string index.
        p.Word(VMWord(VM_OP_PUSH, 7, 0, 0, true)).Word(c.index);
        b.code = p.words;
        b.strings = {"a text", "another"};
        const Bytes bytes = b.Build();
        SDebugReader r{bytes.data(), bytes.size()};
        SDebugWatch watch;
        ASSERT_TRUE(Debug_ReadWatch(r, true, &watch));
        SValue value;
        ASSERT_TRUE(Debug_EvaluateWatch(watch, &value)) << c.index;
        ASSERT_EQ(value.Kind(), VALUE_STRING) << c.index;
        EXPECT_STREQ(value.pString ? value.pString->Text() : "", c.expected) << c.index;
        // Frees the string value before the next case overwrites value.
        value.Free();
    }
    EXPECT_EQ(Debug_StringTableEntry(0), nullptr) << "no watch runs";
}

TEST_F(DebugWatch, ConditionsAnswerANumberOrRaiseTheErrorFlag) {
    struct Case {
        const char* what;
        WatchBuilder watch;
        double value;
        bool raised;
    };
    WatchBuilder text;
    VMProgram p;
    p.Word(VMWord(VM_OP_PUSH, 7, 0, 0, true)).Word(0);
    text.code = p.words;
    text.strings = {"a text"};
    const Case cases[] = {
        {"a global", ReadScore(0), 42, false},
        {"a built-in", CallFunction("dbg_seven", 0), 7, false},
        {"an unknown name", CallFunction("nothing_called_this", 0), 0, true},
        {"a failing call", CallFunction("dbg_fail", 0), 0, true},
        {"a text, which is no number", text, 0, true},
    };
    for (const Case& c : cases) {
        // Reset before each case so that each case's flag is its own.
        g_VMErrorRaised = false;
        // Debug_EvaluateCode takes the request without an id word.
        const Bytes bytes = c.watch.Build(false);
        // A case that raises the flag answers 0, never a partial value.
        EXPECT_EQ(Debug_EvaluateCode(bytes.data(), uint32_t(bytes.size())), c.value) << c.what;
        EXPECT_EQ(g_VMErrorRaised, c.raised) << c.what;
    }
    g_VMErrorRaised = false;
    // A null request with length 0 is still handled: it answers 0 and raises the flag.
    EXPECT_EQ(Debug_EvaluateCode(nullptr, 0), 0.0);
    EXPECT_TRUE(g_VMErrorRaised) << "no condition to read";
    // Left clear so the flag does not reach later tests.
    g_VMErrorRaised = false;
}

namespace {
// Copy of g_VMStep taken right after the step request was processed, before DbgStep resets it.
SVMStep s_stepTaken;
// Builds a request of five U32 words beginning with DEBUG_MAGIC and passes it to
// ProcessDebugPacket. The reply goes into s_pausedReply.
void DbgStep(SValue&, CInstance*, CInstance*, int, SValue*) {
    Bytes request;
    SDebugWriter w{request};
    for (uint32_t v : {DEBUG_MAGIC, 44u, 20u, 6u, 1u}) w.U32(v);
    ProcessDebugPacket(nullptr, s_pausedReply, request.data(), int(request.size()));
    s_stepTaken = g_VMStep;
    g_VMStep = SVMStep{};  // the step itself is the interpreter's to run
}
}  // namespace

TEST_F(DebugWatch, AStepStartsFromThePausedScriptsLineAndDepth) {
    Code_RegisterBuiltin("dbg_step", DbgStep, 0);
    int function = -1;
    ASSERT_TRUE(Function_Find("dbg_step", &function));
    VMProgram main;
    main.PushReal(1).PopNull(VM_REAL);  // line 1: 16 bytes
    main.Call(function, 0).PopNull(VM_VARIABLE);  // line 2, from offset 16
    const Bytes bytes = main.Bytes();
    static const char kSource[] = "x = 1;\nstep();";
    // Byte 16 starts the second entry, and 7 is the length of "x = 1;\n", where the second source
    // line begins.
    static const SVMLineEntry kLines[] = {{0, 0}, {16, 7}};
    CCode unit(-1, false);
    unit.m_pName = "dbg_stepping";
    unit.m_pSource = kSource;
    unit.m_pLines = kLines;
    // The line table's size in bytes, not its entry count.
    unit.m_lineBytes = int32_t(sizeof kLines);
    unit.m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 0, 0);
    s_stepTaken = SVMStep{};
    SValue result;
    // No self or other is needed, since the script only pushes, pops and calls.
    VM_ExecuteCode(&unit, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_EQ(LastErrorText(), "");
    EXPECT_EQ(s_stepTaken.mode, 1);
    EXPECT_EQ(s_stepTaken.line, 2);
    EXPECT_EQ(s_stepTaken.depth, 1) << "one frame at call depth 0";
    EXPECT_NE(s_stepTaken.source, nullptr);
    EXPECT_EQ(Debug_StepKind(), -1);

    // Without a running script: no line, no source, depth 0.
    DbgStep(result, nullptr, nullptr, 0, nullptr);
    // Called directly, outside any script, to show the values that a step without a paused script
    // starts from.
    EXPECT_EQ(s_stepTaken.mode, 1);
    EXPECT_EQ(s_stepTaken.line, -1);
    EXPECT_EQ(s_stepTaken.source, nullptr);
    EXPECT_EQ(s_stepTaken.depth, 0);
}
