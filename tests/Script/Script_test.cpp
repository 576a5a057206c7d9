// The script store: names, lookup, binding to compiled routines, the global
// scripts and running a script by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "ErrorCapture.h"
#include "Script/Script_Main.h"

namespace {

// Set by the routines while they run, so the tests can check what a call saw.
std::vector<std::string> g_calls;
CInstance* g_lastSelf = nullptr;
int g_argumentCountSeen = -1;
SValue* g_argumentsSeen = nullptr;

// Records the caller's self and the argument globals as they are during the call, then returns the
// sum of the real arguments. Arguments of any other kind are skipped.
SValue& vnx_Script_scrAdd(CInstance* self, CInstance*, SValue& result, int argc, SValue** args) {
    g_calls.push_back("scrAdd");
    g_lastSelf = self;
    g_argumentCountSeen = g_CurrentArgumentCount;
    g_argumentsSeen = g_pCurrentArguments;
    double sum = 0;
    for (int i = 0; i < argc; ++i)
        if (args[i]->Kind() == VALUE_REAL) sum += args[i]->real;
    result.SetReal(sum);
    return result;
}

void vnx_GlobalScript_0(CInstance* self, CInstance*) {
    g_calls.push_back("global0");
    g_lastSelf = self;
}
void vnx_GlobalScript_1(CInstance*, CInstance*) { g_calls.push_back("global1"); }

// Entries 0 and 1 bind to the same add routine. Entries 2 and 3 are the global scripts. A slot's
// code index picks its entry.
const SScriptTableEntry kTable[] = {
    {"vnx_Script_scrAdd", reinterpret_cast<CodeRoutine>(&vnx_Script_scrAdd)},
    {"vnx_Script_scrAdd", reinterpret_cast<CodeRoutine>(&vnx_Script_scrAdd)},
    {"vnx_GlobalScript_0", reinterpret_cast<CodeRoutine>(&vnx_GlobalScript_0)},
    {"vnx_GlobalScript_1", reinterpret_cast<CodeRoutine>(&vnx_GlobalScript_1)},
};

// Only its address is used: SetUp stores it in g_pGlobal, and the tests compare self pointers
// against it.
int g_globalInstance = 0;

class Scripts : public testing::Test {
protected:
    // Slots 0, 1 and 3 are filled and slot 2 is left empty. Slots 1 and 3 share the name scrTwin
    // and code index 1.
    void SetUp() override {
        ResetErrorRoad();
        g_calls.clear();
        g_lastSelf = nullptr;
        Code_SetScriptTable(kTable, 4);
        g_pGlobal = reinterpret_cast<CInstance*>(&g_globalInstance);
        ASSERT_TRUE(Script_Resize(4));
        Script_Set(0, "scrAdd", 0);
        Script_Set(1, "scrTwin", 1);
        Script_Set(3, "scrTwin", 1);  // slot 2 stays empty
    }
    void TearDown() override {
        Script_FreeAll();
        Code_SetScriptTable(nullptr, 0);
        g_pGlobal = nullptr;
    }
};

TEST_F(Scripts, NamesAndLookup) {
    EXPECT_EQ(Script_Number(), 4);
    EXPECT_STREQ(Script_GetName(0), "scrAdd");
    // Covers a negative index, the empty slot and the first index past the end.
    for (int index : {-1, 2, 4}) {
        EXPECT_STREQ(Script_GetName(index), "<undefined>") << index;
        EXPECT_FALSE(Script_Exists(index));
        EXPECT_EQ(Script_Data(index), nullptr);
    }
    EXPECT_EQ(Script_Find("scrTwin"), 3);  // the highest index wins
    // Lookup is case-sensitive, and a null name finds nothing.
    EXPECT_EQ(Script_Find("scradd"), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
}

TEST_F(Scripts, PrepareBindsEveryScriptThenRunsTheGlobalScriptsOnTheGlobalInstance) {
    // The list names table entries 3 then 2, and they run in that order, after every script is
    // bound. global0 runs last, so the self it recorded is the global instance.
    static const int32_t globals[] = {3, 2};
    Script_SetGlobalScripts(globals, 2);
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"global1", "global0"}));
    EXPECT_EQ(g_lastSelf, g_pGlobal);
    EXPECT_EQ(Script_Data(0)->m_pEntry, &kTable[0]);
    // A slot bound to a compiled routine has no code unit of its own.
    EXPECT_EQ(Script_Data(0)->GetCode(), nullptr);  // compiled: no code unit
    EXPECT_FALSE(g_ErrorOccurred);
}

TEST_F(Scripts, AnUnboundScriptStopsPreparationWithACompilationError) {
    // Code index 9 is past the table's 4 entries, so binding fails before any global script can
    // run. The game is then set to abort.
    Script_Set(2, "scrLost", 9);
    static const int32_t globals[] = {2};
    Script_SetGlobalScripts(globals, 1);
    EXPECT_FALSE(Script_Prepare());
    EXPECT_EQ(LastErrorText(),
              "COMPILATION ERROR in Script: scrLost\n"
              "no compiled routine for code index 9 (script table of 4 entries)");
    EXPECT_TRUE(g_ErrorAborting);
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
    EXPECT_TRUE(g_calls.empty());  // no global script ran

    // Not bound, so it cannot be performed either; the failure is kept as text.
    SValue result;
    // An unbound slot cannot run. Perform returns false and keeps the failure as error text.
    EXPECT_FALSE(Script_Perform(2, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_STREQ(Code_Error_LastText(), "In script scrLost:\nthe script is not bound to compiled code");
    EXPECT_TRUE(g_VMErrorRaised);
}

TEST_F(Scripts, AScriptRecordWithoutANameStillNamesItselfInItsErrors) {
    Script_Set(2, "scrLost", 9);
    Script_Data(2)->m_pName = nullptr;
    static const int32_t globals[] = {2};
    Script_SetGlobalScripts(globals, 1);
    EXPECT_FALSE(Script_Prepare());
    // The rfind at position 0 checks that the text starts with the header. A null name is reported
    // as "<undefined>".
    EXPECT_EQ(LastErrorText().rfind("COMPILATION ERROR in Script: <undefined>\n", 0), 0u) << LastErrorText();

    SValue result;
    EXPECT_FALSE(Script_Perform(2, nullptr, nullptr, 0, &result, nullptr));
    EXPECT_STREQ(Code_Error_LastText(), "In script <undefined>:\nthe script is not bound to compiled code");
}

TEST_F(Scripts, WithoutCompiledCodeNothingBinds) {
    // With no table at all, the first slot, scrAdd, is the one named in the error.
    Code_SetScriptTable(nullptr, 0);
    EXPECT_FALSE(Script_Prepare());
    EXPECT_NE(LastErrorText().find("COMPILATION ERROR in Script: scrAdd\n"), std::string::npos);
}

TEST_F(Scripts, PerformConsumesItsArgumentsAndRestoresTheArgumentGlobals) {
    ASSERT_TRUE(Script_Prepare());
    // Outer argument globals are set before the call, so the test can check they are restored
    // afterwards.
    SValue outer[1] = {SValue::Real(99)};
    g_pCurrentArguments = outer;
    g_CurrentArgumentCount = 1;

    SValue args[3] = {SValue::Real(1), SValue::Real(2), SValue::Real(4)};
    SValue shared = SValue::String("s");
    SValue result;
    EXPECT_TRUE(Script_Perform(0, g_pGlobal, nullptr, 3, &result, args));
    // The result 7 is the sum of the three real arguments, 1 + 2 + 4.
    EXPECT_EQ(result.real, 7.0);
    EXPECT_EQ(g_argumentCountSeen, 3);
    EXPECT_EQ(g_argumentsSeen, args);
    // The routine saw the caller's array itself, with a count of 3. Afterwards every argument is
    // left undefined, because Perform consumes them.
    for (const SValue& a : args) EXPECT_EQ(a.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(g_pCurrentArguments, outer);
    EXPECT_EQ(g_CurrentArgumentCount, 1);

    // A string argument's reference goes with it.
    SValue withString[1] = {shared};
    ASSERT_EQ(shared.pString->refCount, 2);
    Script_Perform(0, nullptr, nullptr, 1, &result, withString);
    EXPECT_EQ(shared.pString->refCount, 1);

    EXPECT_FALSE(Script_Perform(2, nullptr, nullptr, 0, &result, nullptr));  // empty slot
    EXPECT_FALSE(Script_Perform(7, nullptr, nullptr, 0, &result, nullptr));
    // outer is a local array, so the globals are cleared before it goes out of scope.
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
}

}  // namespace
