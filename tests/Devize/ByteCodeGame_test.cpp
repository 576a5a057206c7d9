// A game whose code is bytecode: it boots headless, its global script calls a
// script through the function table and stores into globals, and the room's
// instance runs its Create event (and its Step unit) in the interpreter.
#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "Code/Code_Array.h"
#include "Code/Code_VM.h"
#include "Run/Run_Lists.h"
#include "Script/Script_Main.h"
#include "VMAssembler.h"
#include "Variable/Variable_Main.h"

using namespace vntools;

namespace {

class ByteCodeGame : public RunnerStart {
protected:
    void SetUp() override {
        RunnerStart::SetUp();
        Code_SetCompiledGame(nullptr);
    }
};

TEST_F(ByteCodeGame, BootsAndPlaysARoomWhoseEventsAreBytecode) {
    ArchiveWriter w;
    HeaderDef header;
    header.roomOrder = {0};
    w.AddHeader(header);
    w.AddOptions(OptionsDef{});
    const int hi = w.AddString("hi");
    w.AddScript(ScriptDef{"scrDouble", 0});
    w.AddCodeIndexList("GLOB", {1});
    ObjectDef object;
    object.name = "objCounter";
    object.events = {ObjectEventDef{0, 0, {2}}, ObjectEventDef{3, 0, {3}}};
    w.AddObject(object);
    RoomDef room;
    room.name = "rmPlay";
    RoomInstanceDef instance;
    instance.id = 100001;
    room.instances = {instance};
    w.AddRoom(room);

    // Operands the loader patches keep only their flag bits here.
    const uint32_t ref = VMRef(0) & 0xF0000000u;
    VMProgram twice;  // scrDouble(a) = a + a
    twice.PushVar(-13, 0).PushVar(-13, 0).Op(VM_OP_ADD, VM_VARIABLE, VM_VARIABLE).Ret();
    VMProgram global;  // global.counter = scrDouble(21); global.word = "hi"
    global.PushReal(21).Conv(VM_REAL, VM_VARIABLE).Call(0, 1);
    const int callAt = global.Here() - 2;
    const int counterAt = global.Here();
    global.Word(VMWord(VM_OP_POP, VM_VARIABLE, VM_VARIABLE, 0xFFFB, true)).Word(ref);
    global.Word(VMWord(VM_OP_PUSH, VM_STRING, 0, 0, true)).Word(uint32_t(hi));
    const int wordAt = global.Here();
    global.Word(VMWord(VM_OP_POP, VM_VARIABLE, VM_STRING, 0xFFFB, true)).Word(ref);
    VMProgram create;  // hits = 1
    create.PushReal(1);
    const int createAt = create.Here();
    create.Word(VMWord(VM_OP_POP, VM_VARIABLE, VM_REAL, 0xFFFF, true)).Word(ref);
    VMProgram step;  // hits = hits + 1
    const int readAt = step.Here();
    step.Word(VMWord(VM_OP_PUSH, VM_VARIABLE, 0, 0xFFFF, true)).Word(ref);
    step.PushReal(1).Op(VM_OP_ADD, VM_REAL, VM_VARIABLE);
    const int writeAt = step.Here();
    step.Word(VMWord(VM_OP_POP, VM_VARIABLE, VM_VARIABLE, 0xFFFF, true)).Word(ref);

    ByteCodeDef code;
    code.globalCount = 2;
    code.instanceCount = 1;
    code.localCount = 1;
    code.code = {CodeEntryDef{"vnx_Script_scrDouble", twice.words}, CodeEntryDef{"vnx_GlobalScript_0", global.words},
                 CodeEntryDef{"vnx_Object_objCounter_Create_0", create.words},
                 CodeEntryDef{"vnx_Object_objCounter_Step_0", step.words}};
    code.variables = {VariableRefDef{"counter", -5, 0, {{1, counterAt}}}, VariableRefDef{"word", -5, 1, {{1, wordAt}}},
                      VariableRefDef{"hits", -1, 0, {{2, createAt}, {3, readAt}, {3, writeAt}}}};
    code.functions = {FunctionRefDef{"scrDouble", {{1, callAt}}}};
    w.AddByteCode(code);
    const std::string path = Write("game.ios", w.Finish());
    // The debug side file gives the Create unit its source and lines.
    ArchiveWriter side;
    side.AddRawChunk("DBGI", DebugInfoChunk({{}, {}, {"hits = 1;", {{0, 0}}}}));
    Write("game.kldebug", side.Finish());

    Start("-game \"" + path + "\" -headless");
    ASSERT_TRUE(Runner_GameRunning());
    EXPECT_EQ(LastErrorText(), "");
    SValue counter, word;
    ASSERT_TRUE(Variable_Global_Get(100000, ARRAY_INDEX_NONE, &counter));
    EXPECT_EQ(counter.real, 42.0);
    ASSERT_TRUE(Variable_Global_Get(100001, ARRAY_INDEX_NONE, &word));
    ASSERT_EQ(word.Kind(), VALUE_STRING);
    EXPECT_STREQ(word.pString->text, "hi");

    // The room start ran the instance's Create event; its Step unit runs
    // through the code-unit entry as the event performer calls it.
    CInstance* played = Run_FirstActiveInstance();
    ASSERT_NE(played, nullptr);
    CCode createUnit(2, false);
    EXPECT_STREQ(createUnit.m_pSource, "hits = 1;");
    ASSERT_EQ(createUnit.m_lineBytes, 8);
    EXPECT_EQ(VMLineTable_LineNumber(createUnit.m_pLines, createUnit.m_pSource, nullptr), 1);
    CCode stepUnit(3, false);
    EXPECT_STREQ(stepUnit.m_pSource, "");
    for (int frame = 0; frame < 2; ++frame) Code_RunUnit(played, played, &stepUnit, nullptr, 1);
    SValue hits;
    ASSERT_TRUE(Variable_GetOnInstance(played, 100000, ARRAY_INDEX_NONE, &hits));
    EXPECT_EQ(hits.real, 3.0);
    EXPECT_EQ(LastErrorText(), "");
    RunToEnd();
}

}  // namespace
