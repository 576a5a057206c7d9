// Code units bound to compiled routines by code index, the live list and the
// code table.
#include <gtest/gtest.h>

#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Main.h"
#include "ErrorCapture.h"

namespace {

// One call of a test routine: which routine ran and the self and other it got.
struct SRun {
    int routine;
    CInstance* self;
    CInstance* other;
};
std::vector<SRun> g_runs;

void vnx_Object_objA_Create_0(CInstance* self, CInstance* other) { g_runs.push_back({0, self, other}); }
void vnx_Object_objA_Step_0(CInstance* self, CInstance* other) { g_runs.push_back({1, self, other}); }

// Three entries. The last has a name but no routine.
const SScriptTableEntry kTable[] = {
    {"vnx_Object_objA_Create_0", reinterpret_cast<CodeRoutine>(&vnx_Object_objA_Create_0)},
    {"vnx_Object_objA_Step_0", reinterpret_cast<CodeRoutine>(&vnx_Object_objA_Step_0)},
    {"vnx_Room_rmA_Create", nullptr},
};

CInstance* const kSelf = reinterpret_cast<CInstance*>(0x1000);
CInstance* const kOther = reinterpret_cast<CInstance*>(0x2000);

class CodeUnits : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_runs.clear();
        Code_SetScriptTable(kTable, 3);
    }
    void TearDown() override {
        Code_FreeTable();
        Code_SetScriptTable(nullptr, 0);
    }
};

// Code index 1 binds to the second table entry, both its name and its routine.
TEST_F(CodeUnits, ACompiledUnitRunsTheRoutineOfItsCodeIndex) {
    CCode step(1, false);
    EXPECT_STREQ(step.m_pName, "vnx_Object_objA_Step_0");
    EXPECT_EQ(step.m_kind, CODE_KIND_RUN);
    SValue result = SValue::Real(5.0);
    // Set beforehand to show that the run clears the error flag.
    g_VMErrorRaised = true;
    EXPECT_TRUE(Code_Run(kSelf, kOther, &step, &result, 1));
    ASSERT_EQ(g_runs.size(), 1u);
    EXPECT_EQ(g_runs[0].routine, 1);
    EXPECT_EQ(g_runs[0].self, kSelf);
    EXPECT_EQ(g_runs[0].other, kOther);
    EXPECT_EQ(result.real, 5.0);  // an event leaves the result alone
    EXPECT_FALSE(g_VMErrorRaised);

    // The second argument true selects the alternative run kind, which still runs the bound
    // routine.
    CCode alternative(0, true);
    EXPECT_EQ(alternative.m_kind, CODE_KIND_RUN_ALTERNATIVE);
    Code_RunUnit(kSelf, kSelf, &alternative, nullptr, 0);
    EXPECT_EQ(g_runs.back().routine, 0);
}

TEST_F(CodeUnits, IndexesOutsideTheTableOrWithoutRoutineRunNothing) {
    LogLines log;
    // Index 3 equals the table count, so it is outside and is logged once.
    CCode beyond(3, false);
    CCode unbound(2, false);
    CCode none(-1, false);
    EXPECT_EQ(beyond.m_pName, nullptr);
    EXPECT_EQ(beyond.m_pEntry, nullptr);
    EXPECT_EQ(log.Count("Code index 3 is outside the script table (3 entries)"), 1);
    EXPECT_STREQ(unbound.m_pName, "vnx_Room_rmA_Create");
    SValue result;
    // An index outside the table, an entry without a routine, index -1 and a null unit each run
    // nothing. The result stays undefined.
    for (CCode* unit : {&beyond, &unbound, &none, static_cast<CCode*>(nullptr)}) Code_RunUnit(kSelf, kOther, unit, &result, 1);
    EXPECT_TRUE(g_runs.empty());
    EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
}

TEST_F(CodeUnits, AConstantUnitReplacesTheResultAndReleasesWhatItHeld) {
    CCode constant(-1, false);
    constant.SetConstant(SValue::Real(42.0));
    SValue result = SValue::String("held");
    SValue keeper = result;
    ASSERT_EQ(keeper.pString->refCount, 2);
    // The constant replaces the result and releases the string it held (count 2 to 1).
    Code_RunUnit(nullptr, nullptr, &constant, &result, 0);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, 42.0);
    EXPECT_EQ(keeper.pString->refCount, 1);
}

TEST_F(CodeUnits, LiveListHoldsEveryLinkedUnit) {
    const int32_t before = g_CodeCount;
    {
        CCode a(0, false);
        CCode b(1, false);
        // A negative index is not linked and does not count.
        CCode unlinked(-5, false);
        EXPECT_EQ(g_CodeCount, before + 2);
        // Each linked unit is put at the head of the list.
        EXPECT_EQ(g_pFirstCode, &b);
        EXPECT_EQ(b.m_pNext, &a);
        EXPECT_TRUE(unlinked.m_unlinked);
        {
            CCode c(0, false);
            EXPECT_EQ(g_CodeCount, before + 3);
        }
        // Removing from the middle keeps the rest linked.
        EXPECT_EQ(g_pFirstCode, &b);
        EXPECT_EQ(g_CodeCount, before + 2);
    }
    // Each destructor unlinks its unit, so the count returns to where it began.
    EXPECT_EQ(g_CodeCount, before);
}

TEST_F(CodeUnits, CodeTableHandsOutIndexesAndNullOutside) {
    std::vector<int32_t> slots;
    // Odd slots get -1, and even slot i gets i % 3. Slot 4 therefore holds index 1, and slot 1
    // holds nothing.
    for (int i = 0; i < 20; ++i) slots.push_back(Code_Add(i % 2 ? -1 : i % 3, false));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(slots[static_cast<size_t>(i)], i);
    EXPECT_EQ(Code_TableCount(), 20);
    EXPECT_EQ(Code_Get(1), nullptr);  // added for -1
    ASSERT_NE(Code_Get(4), nullptr);
    EXPECT_EQ(Code_Get(4)->m_index, 1);
    EXPECT_EQ(Code_Get(20), nullptr);
    EXPECT_EQ(Code_Get(-1), nullptr);
    Code_Run(kSelf, kOther, Code_Get(4), nullptr, 1);
    EXPECT_EQ(g_runs.back().routine, 1);
}

TEST(CodeUnitsWithoutCode, AGameWithoutCodeAddsEmptyEntries) {
    EXPECT_FALSE(Code_IsCompiled());
    // Without compiled code an index is still handed out, but its entry is empty.
    EXPECT_EQ(Code_Add(0, false), 0);
    EXPECT_EQ(Code_Get(0), nullptr);
    Code_FreeTable();
}

}  // namespace
