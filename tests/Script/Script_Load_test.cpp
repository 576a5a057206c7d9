// The SCPT chunk: slots, names and code indexes, and corrupt chunks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Script/Script_Main.h"

using namespace vntools;

namespace {

// Returns the result untouched. Only the entries' addresses and names matter to these tests.
SValue& vnx_Script_any(CInstance*, CInstance*, SValue& result, int, SValue**) { return result; }

// Binding goes by code index into this table, not by script name. A slot named scrTwin with code 1
// therefore binds to the vnx_Script_scrB entry.
const SScriptTableEntry kTable[] = {
    {"vnx_Script_scrA", reinterpret_cast<CodeRoutine>(&vnx_Script_any)},
    {"vnx_Script_scrB", reinterpret_cast<CodeRoutine>(&vnx_Script_any)},
    {"vnx_Script_scrTwin", reinterpret_cast<CodeRoutine>(&vnx_Script_any)},
};

class ScriptLoad : public testing::Test {
protected:
    // The table is installed before any load. TearDown frees the store before removing the table.
    void SetUp() override { Code_SetScriptTable(kTable, 3); }
    void TearDown() override {
        Script_FreeAll();
        Code_SetScriptTable(nullptr, 0);
    }
    // scrA (code 0), an empty slot, scrTwin (code 2), scrTwin again (code 1).
    static void FourSlots(ArchiveWriter& w) {
        w.AddScript(ScriptDef{"scrA", 0});
        w.AddEmptySlot("SCPT");
        w.AddScript(ScriptDef{"scrTwin", 2});
        w.AddScript(ScriptDef{"scrTwin", 1});
    }
};

TEST_F(ScriptLoad, ReadsSlotsNamesAndCodeIndexes) {
    ArchiveWriter w;
    FourSlots(w);
    FixtureArchive a(w);
    ASSERT_TRUE(Script_Load(a.Chunk("SCPT")));
    // The empty slot counts in the total. Its name, like that of an index past the end, reads as
    // "<undefined>".
    EXPECT_EQ(Script_Number(), 4);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_STREQ(Script_GetName(0), "scrA");
    EXPECT_STREQ(Script_GetName(1), "<undefined>");
    EXPECT_STREQ(Script_GetName(4), "<undefined>");
    EXPECT_EQ(Script_Find("scrTwin"), 3);  // the highest index wins
    EXPECT_EQ(Script_Find("scrB"), -1);
    EXPECT_EQ(Script_Data(2)->m_codeIndex, 2);
    EXPECT_EQ(Script_Data(3)->m_codeIndex, 1);

    // Names are the store's own: the archive bytes may go.
    a.bytes.assign(a.bytes.size(), 0);
    EXPECT_STREQ(Script_GetName(2), "scrTwin");

    ASSERT_TRUE(Script_Prepare());
    EXPECT_STREQ(Script_Data(3)->m_pEntry->name, "vnx_Script_scrB");
}

TEST_F(ScriptLoad, AnEmptyChunkEmptiesTheStore) {
    ArchiveWriter w;
    // A list chunk with no entries, so a successful load replaces the two slots set below with
    // none.
    w.UseListChunk("SCPT");
    FixtureArchive a(w);
    ASSERT_TRUE(Script_Resize(2));
    Script_Set(0, "old", 0);
    ASSERT_TRUE(Script_Load(a.Chunk("SCPT")));
    EXPECT_EQ(Script_Number(), 0);
    EXPECT_EQ(Script_Find("old"), -1);
}

TEST_F(ScriptLoad, ACorruptChunkKeepsTheStoreAsItWas) {
    ArchiveWriter w;
    FourSlots(w);
    FixtureArchive good(w);
    // list is the start of the chunk's data. Each corruption writes one 32-bit value at an offset
    // inside the otherwise good archive.
    const uint32_t list = w.ChunkDataOffset("SCPT");
    const uint32_t chunkEnd = list + w.ChunkLength("SCPT");
    struct Corruption {
        const char* what;
        uint32_t offset, value;
    };
    const std::vector<Corruption> corruptions = {
        {"count past the chunk", list, 1000},
        {"entry outside the chunk", list + 8, chunkEnd},
        {"entry cut by the chunk end", list + 16, chunkEnd - 4},
        {"name outside the archive", w.EntryOffset("SCPT", 2), uint32_t(good.bytes.size()) + 100},
        {"name without its terminator", w.EntryOffset("SCPT", 3), uint32_t(good.bytes.size()) - 2},
    };
    // Each pass resets the store to a single "kept" slot and damages a fresh copy of the good
    // bytes. A failed load must log a line starting "SCPT: " and leave that slot as it was.
    for (const Corruption& c : corruptions) {
        ASSERT_TRUE(Script_Resize(1));
        Script_Set(0, "kept", 1);
        FixtureArchive bad(std::vector<uint8_t>(good.bytes));
        bad.Put32(c.offset, c.value);
        LogCapture log;
        EXPECT_FALSE(Script_Load(bad.Chunk("SCPT"))) << c.what;
        EXPECT_TRUE(log.Contains("SCPT: ")) << c.what;
        EXPECT_EQ(Script_Number(), 1) << c.what;
        EXPECT_EQ(Script_Find("kept"), 0) << c.what;
    }
}

}  // namespace
