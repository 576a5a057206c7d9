// Variable names and ids: the name tables, ids by name and names by id.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// Game variable ids are a slot index plus this base: SetName with index 2 answers kSlot + 2, and
// subtracting kSlot gives the slot back.
constexpr int32_t kSlot = VARIABLE_SLOT_BASE;

// Each test gets a fresh world. Slot expectations such as "armour" landing on slot 1 assume the
// name tables hold only the names set earlier in that test.
struct NamesTest : testing::Test {
    CInstanceWorld world{4, 4};
};

// New names get consecutive ids and a repeated name gets its first id back. A built-in name such
// as "x" returns the built-in id instead of a new game id.
TEST_F(NamesTest, FindOrAddIsIdempotentAndKnowsBuiltins) {
    const int32_t first = Code_Variable_FindOrAdd("score_total");
    const int32_t second = Code_Variable_FindOrAdd("lives_left");
    EXPECT_GE(first, kSlot);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Code_Variable_FindOrAdd("score_total"), first);
    EXPECT_EQ(Code_Variable_FindOrAdd("another"), second + 1) << "the list grew once per new name";
    EXPECT_EQ(Code_Variable_FindOrAdd("x"), Variable_BuiltIn_Find("x"));
    // Under the old code layout, scope 0 resolves through the game table. The flag is set back to
    // true afterwards because the next test expects scope 0 to name nothing.
    g_NewCodeLayout = false;
    EXPECT_STREQ(Code_Variable_NameOf(nullptr, 0, first), "score_total");
    g_NewCodeLayout = true;
}

TEST_F(NamesTest, SetNameAndNameOfByScope) {
    // Instance and global scope both answer kSlot plus the given index, each entering the name in
    // its own table.
    EXPECT_EQ(Code_Variable_SetName("speed_max", VARIABLE_SCOPE_INSTANCE, 2), kSlot + 2);
    EXPECT_EQ(Code_Variable_SetName("gems", VARIABLE_SCOPE_GLOBAL, 1), kSlot + 1);
    // An index beyond the instance array is still entered in the hash.
    EXPECT_EQ(Code_Variable_SetName("far_slot", VARIABLE_SCOPE_INSTANCE, 40), kSlot + 40);
    // VARIABLE_SCOPE_LOOKUP in both arguments only looks a name up. It answers the existing game
    // id, the built-in id, or -1 for a name never entered.
    EXPECT_EQ(Code_Variable_SetName("gems", VARIABLE_SCOPE_LOOKUP, VARIABLE_SCOPE_LOOKUP), kSlot + 1);
    EXPECT_EQ(Code_Variable_SetName("speed_max", VARIABLE_SCOPE_LOOKUP, VARIABLE_SCOPE_LOOKUP), kSlot + 2);
    EXPECT_EQ(Code_Variable_SetName("y", VARIABLE_SCOPE_LOOKUP, VARIABLE_SCOPE_LOOKUP), Variable_BuiltIn_Find("y"));
    EXPECT_EQ(Code_Variable_SetName("nowhere", VARIABLE_SCOPE_LOOKUP, VARIABLE_SCOPE_LOOKUP), -1);
    // A scope value of 3 still answers kSlot plus the index.
    EXPECT_EQ(Code_Variable_SetName("ignored", 3, 9), kSlot + 9);

    struct Case {
        int32_t scope;
        int32_t id;
        const char* name;
    };
    // Negative scopes such as -9 and -11, and an instance id used as the scope, all resolve
    // through the instance table. Ids with no name in the chosen table, the raw id 5, and scope 0
    // all fall back to the placeholder text.
    const std::vector<Case> cases = {
        {VARIABLE_SCOPE_INSTANCE, kSlot + 2, "speed_max"},
        {-9, kSlot + 40, "far_slot"},
        {-11, kSlot + 2, "speed_max"},
        {kSlot + 17, kSlot + 2, "speed_max"},  // an instance id as the scope
        {VARIABLE_SCOPE_GLOBAL, kSlot + 1, "gems"},
        {VARIABLE_SCOPE_GLOBAL, kSlot + 3, "<unknown variable>"},
        {VARIABLE_SCOPE_GLOBAL, kSlot + 5000, "<unknown variable>"},
        {VARIABLE_SCOPE_INSTANCE, 5, "<unknown variable>"},
        {0, kSlot + 2, "<unknown variable>"},
    };
    // A null code unit is passed because none of these scopes are local.
    for (const Case& c : cases) EXPECT_STREQ(Code_Variable_NameOf(nullptr, c.scope, c.id), c.name) << c.scope << " " << c.id;
    // GetName resolves a built-in id to its own name, and a game id through the global table.
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, Variable_BuiltIn_Find("x")), "x");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, kSlot + 1), "gems");
}

// SlotOf consults only the table that matches the instance. g_pGlobal uses the global names and
// any other instance uses the instance names, so a name from the other table answers -1.
TEST_F(NamesTest, SlotsByNameOnInstancesAndTheGlobalInstance) {
    Code_Variable_SetName("hp", VARIABLE_SCOPE_INSTANCE, 0);
    Code_Variable_SetName("level", VARIABLE_SCOPE_GLOBAL, 0);
    CInstance* instance = world.Loose();
    EXPECT_EQ(Code_Variable_SlotOf(instance, "hp"), 0);
    EXPECT_EQ(Code_Variable_SlotOf(instance, "level"), -1);
    EXPECT_EQ(Code_Variable_SlotOf(g_pGlobal, "level"), 0);
    EXPECT_EQ(Code_Variable_SlotOf(g_pGlobal, "hp"), -1);

    // New names take the first free slot of their array.
    EXPECT_EQ(Code_Variable_SlotOfOrAdd(instance, "armour"), 1);
    // A second SlotOfOrAdd for the same name returns the slot it already took rather than adding
    // it again.
    EXPECT_EQ(Code_Variable_SlotOfOrAdd(instance, "armour"), 1);
    // Every ordinary instance shares the instance table, so another instance sees the same slot.
    EXPECT_EQ(Code_Variable_SlotOf(world.Loose(), "armour"), 1);
    EXPECT_EQ(Code_Variable_SlotOfOrAdd(g_pGlobal, "coins"), 1);
    // Twenty more names take slots 2 through 21, which puts "grow19" at 2 + 19 = 21.
    for (int i = 0; i < 20; ++i) Code_Variable_SlotOfOrAdd(instance, ("grow" + std::to_string(i)).c_str());
    EXPECT_EQ(Code_Variable_SlotOf(instance, "grow19"), 21);
    // The name found by id, the slot found by name and the instance lookup all agree on slot 21.
    EXPECT_STREQ(Code_Variable_NameOf(nullptr, VARIABLE_SCOPE_INSTANCE, kSlot + 21), "grow19");
    EXPECT_EQ(Code_Variable_FindInstanceName("grow19"), 21);
}

// "both" is entered in both tables with different slots, so the FIND_ANY result shows that the
// instance table is searched before the global one.
TEST_F(NamesTest, FindByNameSearchesScopesInOrder) {
    Code_Variable_SetName("both", VARIABLE_SCOPE_INSTANCE, 3);
    Code_Variable_SetName("both", VARIABLE_SCOPE_GLOBAL, 2);
    Code_Variable_SetName("only_global", VARIABLE_SCOPE_GLOBAL, 1);
    struct Case {
        const char* name;
        int32_t scope;
        int32_t id;
    };
    const int32_t x = Variable_BuiltIn_Find("x");
    const std::vector<Case> cases = {
        {"x", VARIABLE_FIND_GLOBAL, x},           {"x", VARIABLE_FIND_INSTANCE, x},
        {"x", VARIABLE_FIND_LOCAL, x},            {"x", VARIABLE_FIND_ANY, x},
        {"both", VARIABLE_FIND_ANY, kSlot + 3},   {"both", VARIABLE_FIND_GLOBAL, kSlot + 2},
        {"only_global", VARIABLE_FIND_INSTANCE, -1}, {"only_global", VARIABLE_FIND_ANY, kSlot + 1},
        {"both", VARIABLE_FIND_LOCAL, -1},        {"missing", VARIABLE_FIND_ANY, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Code_Variable_FindByName(c.name, c.scope), c.id) << c.name << " " << c.scope;
}

// Builds the local-name block: {count, per unit {name count, name offset,
// per name {index, name offset}}} with names placed in a fake archive.
struct LocalsBlock {
    // Holds the NUL-terminated strings that the data block refers to by byte offset.
    std::vector<uint8_t> archive;
    std::vector<uint8_t> data;

    // Appends the text with its terminator and returns the offset where it starts.
    uint32_t Text(const char* text) {
        uint32_t offset = static_cast<uint32_t>(archive.size());
        archive.insert(archive.end(), text, text + strlen(text) + 1);
        return offset;
    }
    // Appends v as four little-endian bytes.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Reports "scr_move" as the running code unit, so local lookups use that unit's names.
const char* RunningScript() { return "scr_move"; }

TEST_F(NamesTest, LocalNamesOfTheRunningCodeUnit) {
    LocalsBlock block;
    // Four leading zero bytes put the unit name at offset 4. The archive ends up 4 + 9 + 3 + 3 =
    // 19 bytes long.
    block.archive.assign(4, 0);
    const uint32_t unit = block.Text("scr_move");
    const uint32_t a = block.Text("dx");
    const uint32_t b = block.Text("dy");
    // The block reads: 1 unit with 2 names, the unit name offset, then index 0 with "dx" and index
    // 1 with "dy".
    block.U32(1);
    block.U32(2);
    block.U32(unit);
    block.U32(0);
    block.U32(a);
    block.U32(1);
    block.U32(b);
    ASSERT_TRUE(Code_Variable_LoadLocals(block.data.data(), block.data.size(), block.archive.data(), block.archive.size()));
    // A local id is kSlot plus the index inside the unit. LOCAL_ALT resolves the same way, and a
    // unit that was never loaded gets the placeholder.
    EXPECT_STREQ(Code_Variable_NameOf("scr_move", VARIABLE_SCOPE_LOCAL, kSlot + 1), "dy");
    EXPECT_STREQ(Code_Variable_NameOf("scr_move", VARIABLE_SCOPE_LOCAL_ALT, kSlot), "dx");
    EXPECT_STREQ(Code_Variable_NameOf("scr_other", VARIABLE_SCOPE_LOCAL, kSlot), "<unknown variable>");

    // A local search needs Code_Variable_RunningCode to name the unit. The hook is cleared
    // afterwards so later tests see no running unit.
    EXPECT_EQ(Code_Variable_FindByName("dy", VARIABLE_FIND_LOCAL), -1) << "no code unit is running";
    Code_Variable_RunningCode = RunningScript;
    EXPECT_EQ(Code_Variable_FindByName("dy", VARIABLE_FIND_LOCAL), kSlot + 1);
    Code_Variable_RunningCode = nullptr;

    // Counts and offsets outside the data are refused.
    std::vector<uint8_t> shortData(block.data.begin(), block.data.end() - 3);
    EXPECT_FALSE(Code_Variable_LoadLocals(shortData.data(), shortData.size(), block.archive.data(), block.archive.size()));
    LocalsBlock bad = block;
    // Byte 4 is the low byte of the name count, so 2 becomes 255: far more name pairs than the
    // data holds.
    bad.data[4] = 0xFF;  // name count
    EXPECT_FALSE(Code_Variable_LoadLocals(bad.data.data(), bad.data.size(), bad.archive.data(), bad.archive.size()));
    bad = block;
    // Byte 8 is the low byte of the unit name offset, so 4 becomes 240, which lies past the
    // 19-byte archive.
    bad.data[8] = 0xF0;  // unit name offset
    EXPECT_FALSE(Code_Variable_LoadLocals(bad.data.data(), bad.data.size(), bad.archive.data(), bad.archive.size()));
}

// Growth is checked before each insert. Inserts 1 through 77 see counts 0 through 76, none above
// the threshold of 76, so the capacity stays 128. The 78th insert sees count 77 and doubles the
// capacity to 256, and every name is still found afterwards.
TEST(NameHash, GrowsBeforeTheInsertThatFindsTheCountAboveTheThreshold) {
    CVariableNameHash hash;
    hash.Init(128);
    EXPECT_EQ(hash.threshold, 76);
    for (int i = 0; i < 77; ++i) hash.Insert(("name" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(hash.capacity, 128) << "the 77th name goes in at count 76";
    hash.Insert("name77", 77);
    EXPECT_EQ(hash.capacity, 256);
    for (int i = 0; i < 78; ++i) EXPECT_EQ(hash.Find(("name" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(hash.Find("name78"), -1);
    // A name inserted again is a second entry; the first met answers.
    hash.Insert("name5", 500);
    EXPECT_EQ(hash.count, 79);
    EXPECT_EQ(hash.Find("name5"), 5);
    hash.Free();
}

}  // namespace
