// Timelines: the TMLN chunk, the store's indexes and names, moment lookups and
// edits, and running a moment's code or script.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "Code/Code_Main.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"

using namespace vntools;

namespace {

// Records, in order, each routine the timelines run.
std::vector<std::string> g_ran;

// Routines that moment code units and script moments reach by name through kTable.
void vnx_Timeline_tlA_0(CInstance*, CInstance*) { g_ran.push_back("code0"); }
void vnx_Timeline_tlA_1(CInstance*, CInstance*) { g_ran.push_back("code1"); }
SValue& vnx_Script_scrMoment(CInstance*, CInstance*, SValue& result, int, SValue**) {
    g_ran.push_back("script");
    return result;
}

// The name-to-routine table installed in SetUp; a loaded moment's code unit takes its name from
// here, as GetCode(1)->m_pName shows.
const SScriptTableEntry kTable[] = {
    {"vnx_Timeline_tlA_0", reinterpret_cast<CodeRoutine>(&vnx_Timeline_tlA_0)},
    {"vnx_Timeline_tlA_1", reinterpret_cast<CodeRoutine>(&vnx_Timeline_tlA_1)},
    {"vnx_Script_scrMoment", reinterpret_cast<CodeRoutine>(&vnx_Script_scrMoment)},
};

class TimeLines : public testing::Test {
protected:
    // Installs the three-entry table before the store starts, and teardown frees in reverse order
    // so no timeline outlives the table.
    void SetUp() override {
        g_ran.clear();
        Code_SetScriptTable(kTable, 3);
        TimeLine_Init();
    }
    void TearDown() override {
        TimeLine_Free();
        Script_FreeAll();
        Code_SetScriptTable(nullptr, 0);
    }
    // tlA: moments 0, 10, 20 (the last without code); an empty slot; tlB without moments.
    static void ThreeSlots(ArchiveWriter& w) {
        w.AddTimeLine(TimeLineDef{"tlA", {{0, 0}, {10, 1}, {20, -1}}});
        w.AddEmptySlot("TMLN");
        w.AddTimeLine(TimeLineDef{"tlB", {}});
    }
};

TEST_F(TimeLines, LoadsSlotsNamesAndMomentCode) {
    ArchiveWriter w;
    ThreeSlots(w);
    FixtureArchive a(w);
    ASSERT_TRUE(TimeLine_Load(a.Chunk("TMLN")));
    EXPECT_TRUE(TimeLine_Prepare());

    // Number counts every slot, the empty one included (3), while CountUsed counts only loaded
    // timelines (2).
    EXPECT_EQ(TimeLine_Number(), 3);
    EXPECT_EQ(TimeLine_CountUsed(), 2);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_Get(1), nullptr);
    EXPECT_EQ(TimeLine_Get(3), nullptr);
    EXPECT_STREQ(TimeLine_GetName(0), "tlA");
    EXPECT_STREQ(TimeLine_GetName(2), "tlB");
    // A negative, empty or out-of-range index all give "<undefined>".
    for (int missing : {-1, 1, 3}) EXPECT_STREQ(TimeLine_GetName(missing), "<undefined>") << missing;
    EXPECT_EQ(TimeLine_Find("tlB"), 2);
    // Name lookup is case-sensitive, and a null name finds nothing.
    EXPECT_EQ(TimeLine_Find("tlb"), -1);
    EXPECT_EQ(TimeLine_Find(nullptr), -1);

    const CTimeLine* t = TimeLine_Get(0);
    ASSERT_EQ(t->GetCount(), 3);
    EXPECT_EQ(t->GetTime(1), 10);
    // A moment index past the end reads as time 0.
    EXPECT_EQ(t->GetTime(3), 0);
    ASSERT_NE(t->GetCode(0), nullptr);
    EXPECT_EQ(t->GetCode(1)->m_index, 1);
    EXPECT_STREQ(t->GetCode(1)->m_pName, "vnx_Timeline_tlA_1");
    EXPECT_EQ(t->GetCode(2), nullptr);  // code index -1: runs nothing
    EXPECT_EQ(t->GetCode(-1), nullptr);
    EXPECT_EQ(TimeLine_Get(2)->GetCount(), 0);

    // PerformMoment reports true for every index in range, even moment 2 with no code, but only
    // the two code units run; index 3 is refused.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(t->PerformMoment(i, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string>{"code0", "code1"}));
    EXPECT_FALSE(t->PerformMoment(3, nullptr, nullptr));
}

// Moments added as 20, 0, 10 are kept sorted as 0, 10, 20. At 10.5 the first moment at or after is
// index 2 and the last at or before is 1. Past 20 the first lookup gives the count (3), and before
// 0 the last gives -1.
TEST_F(TimeLines, PositionLookups) {
    CTimeLine t;
    for (int time : {20, 0, 10}) t.AddScriptMoment(time, 0);
    const CTimeLine empty;
    struct Case {
        double position;
        int firstAtOrAfter, lastAtOrBefore;
    };
    for (const Case& c : std::vector<Case>{{-1, 0, -1}, {0, 0, 0}, {10, 1, 1}, {10.5, 2, 1}, {20, 2, 2}, {20.5, 3, 2}}) {
        EXPECT_EQ(t.FirstAtOrAfter(c.position), c.firstAtOrAfter) << c.position;
        EXPECT_EQ(t.LastAtOrBefore(c.position), c.lastAtOrBefore) << c.position;
    }
    EXPECT_EQ(empty.FirstAtOrAfter(0), 0);
    EXPECT_EQ(empty.LastAtOrBefore(5), -1);
    // FindMoment matches an exact time only.
    EXPECT_EQ(t.FindMoment(10), 1);
    EXPECT_EQ(t.FindMoment(11), -1);
}

TEST_F(TimeLines, MomentEditsKeepOrderAndFreeReplacedCode) {
    ArchiveWriter w;
    ThreeSlots(w);
    FixtureArchive a(w);
    ASSERT_TRUE(TimeLine_Load(a.Chunk("TMLN")));
    CTimeLine* t = TimeLine_Get(0);
    // Counts live code units so the edits below can show which ones are freed.
    const int32_t liveUnits = g_CodeCount;

    t->AddScriptMoment(10, 7);  // a moment at 10 exists: nothing changes
    ASSERT_EQ(t->GetCount(), 3);
    EXPECT_NE(t->GetCode(1), nullptr);
    EXPECT_EQ(t->GetScript(1), -1);

    t->AddScriptMoment(15, 0);
    t->AddScriptMoment(-5, 0);
    ASSERT_EQ(t->GetCount(), 5);
    std::vector<int> times;
    for (int i = 0; i < t->GetCount(); ++i) times.push_back(t->GetTime(i));
    EXPECT_EQ(times, (std::vector<int>{-5, 0, 10, 15, 20}));

    t->SetScriptMoment(10, 0);  // the moment's code unit is replaced by the script
    EXPECT_EQ(t->GetCode(2), nullptr);
    EXPECT_EQ(t->GetScript(2), 0);
    // Replacing moment 10's unit frees exactly one.
    EXPECT_EQ(g_CodeCount, liveUnits - 1);
    t->SetScriptMoment(11, 0);  // no moment at 11
    EXPECT_EQ(t->GetCount(), 5);

    t->ClearMoment(15);  // a script moment
    t->ClearMoment(0);   // a code moment: its unit goes
    t->ClearMoment(99);
    times.clear();
    for (int i = 0; i < t->GetCount(); ++i) times.push_back(t->GetTime(i));
    EXPECT_EQ(times, (std::vector<int>{-5, 10, 20}));

    EXPECT_EQ(g_CodeCount, liveUnits - 2);  // both units of the archive are gone
    t->AddScriptMoment(30, 0);
    t->Clear();
    EXPECT_EQ(t->GetCount(), 0);
}

// Script 0 is named scrMoment, so its moment reaches vnx_Script_scrMoment. A moment naming a
// script that does not exist returns false and runs nothing.
TEST_F(TimeLines, AScriptMomentRunsTheScript) {
    ASSERT_TRUE(Script_Resize(1));
    Script_Set(0, "scrMoment", 2);
    ASSERT_TRUE(Script_Prepare());
    const int32_t index = TimeLine_Add();
    CTimeLine* t = TimeLine_Get(index);
    t->AddScriptMoment(5, 0);
    t->AddScriptMoment(6, 3);  // no script 3
    EXPECT_TRUE(t->PerformMoment(0, nullptr, nullptr));
    EXPECT_FALSE(t->PerformMoment(1, nullptr, nullptr));
    EXPECT_EQ(g_ran, (std::vector<std::string>{"script"}));
}

// New timelines are named "__newtimeline" plus their index. Adding 20 more moves no name already
// handed out, since the pointer stays the same. Only a used slot can be deleted, so the empty slot
// 1 and out-of-range indexes are refused. After 3 plus 20 additions the next index is 24, not a
// freed one.
TEST_F(TimeLines, AddedTimelinesAreNamedByIndexAndDeletingKeepsTheOthersIndexes) {
    ArchiveWriter w;
    ThreeSlots(w);
    FixtureArchive a(w);
    ASSERT_TRUE(TimeLine_Load(a.Chunk("TMLN")));
    const char* keptName = TimeLine_GetName(2);

    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_Find("__newtimeline3"), 3);
    EXPECT_EQ(TimeLine_Get(3)->GetCount(), 0);
    for (int i = 0; i < 20; ++i) TimeLine_Add();
    EXPECT_EQ(TimeLine_GetName(2), keptName);  // names handed out stay where they are

    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_FALSE(TimeLine_Delete(0));
    EXPECT_FALSE(TimeLine_Delete(1));
    EXPECT_FALSE(TimeLine_Delete(-1));
    EXPECT_FALSE(TimeLine_Delete(TimeLine_Number()));
    // An instance running timeline 2 still runs tlB.
    EXPECT_STREQ(TimeLine_GetName(2), "tlB");
    EXPECT_STREQ(TimeLine_GetName(0), "<undefined>");
    EXPECT_EQ(TimeLine_Find("tlA"), -1);
    EXPECT_EQ(TimeLine_Add(), 24);  // indexes are not reused
}

// Each corruption is made on a fresh copy of a good archive; the store keeps
// what it held and the log names the chunk.
TEST_F(TimeLines, ACorruptChunkLoadsNothing) {
    ArchiveWriter w;
    ThreeSlots(w);
    FixtureArchive good(w);
    // Offsets of the first entry and of the chunk end, and the event record offset stored at entry
    // + 20, are used to aim the corruptions.
    const uint32_t entry = w.EntryOffset("TMLN", 0);
    const uint32_t chunkEnd = w.ChunkDataOffset("TMLN") + w.ChunkLength("TMLN");
    const uint32_t event1 = good.Get32(entry + 20);
    struct Corruption {
        const char* what;
        uint32_t offset, value;
    };
    const std::vector<Corruption> corruptions = {
        {"entry outside the chunk", w.ChunkDataOffset("TMLN") + 4, chunkEnd},
        {"name outside the archive", entry, 0xFFFFFFF0u},
        {"moment count past the chunk", entry + 4, 0x10000000u},
        {"event outside the chunk", entry + 20, chunkEnd - 4},
        {"action count past the chunk", event1 + 4, 0x40000000u},
        {"action outside the chunk", event1 + 8, 8},
        {"action cut by the chunk end", event1 + 8, chunkEnd - 32},
    };
    for (const Corruption& c : corruptions) {
        // The store is reset and given one timeline each round, so a refused load must leave
        // exactly that one slot and its name.
        TimeLine_Init();
        ASSERT_EQ(TimeLine_Add(), 0);
        // A copy of the good bytes, so only one word differs per case.
        FixtureArchive bad(std::vector<uint8_t>(good.bytes));
        bad.Put32(c.offset, c.value);
        LogCapture log;
        EXPECT_FALSE(TimeLine_Load(bad.Chunk("TMLN"))) << c.what;
        EXPECT_TRUE(log.Contains("TMLN: ")) << c.what;
        EXPECT_EQ(TimeLine_Number(), 1) << c.what;
        EXPECT_STREQ(TimeLine_GetName(0), "__newtimeline0") << c.what;
    }
}

// Zeroing the word at entry + 12 removes moment 0's event, and zeroing the action count at event +
// 4 empties moment 1's. Loading still succeeds, with no code on either moment and the times kept.
TEST_F(TimeLines, AMomentWithoutEventOrActionsRunsNothing) {
    ArchiveWriter w;
    ThreeSlots(w);
    FixtureArchive a(w);
    const uint32_t entry = w.EntryOffset("TMLN", 0);
    a.Put32(entry + 12, 0);             // moment 0: no event
    a.Put32(a.Get32(entry + 20) + 4, 0);  // moment 1: an event without actions
    ASSERT_TRUE(TimeLine_Load(a.Chunk("TMLN")));
    const CTimeLine* t = TimeLine_Get(0);
    ASSERT_EQ(t->GetCount(), 3);
    EXPECT_EQ(t->GetCode(0), nullptr);
    EXPECT_EQ(t->GetCode(1), nullptr);
    EXPECT_EQ(t->GetTime(1), 10);
}

}  // namespace
