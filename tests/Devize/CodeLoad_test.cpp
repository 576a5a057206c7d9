// Byte-code archives: variables and functions bound by name through their
// occurrence chains, the older opcode numbering, and loading the same archive
// memory a second time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Code/Code_Function.h"
#include "Code/Code_Load.h"
#include "ErrorCapture.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

using namespace vntools;

namespace {

constexpr uint32_t kPush = 0xC0000000u | (7u << 24);  // an instruction that names a variable or function
constexpr uint32_t kOperandTag = 0xA0000000u;         // the kind bits an operand keeps in its top 4 bits

void Nothing(SValue&, CInstance*, CInstance*, int, SValue*) {}

class ByteCodeLoad : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        Variable_BuiltIn_Init();
        Code_Variable_Init(0, 0);
        Code_RegisterBuiltin("first_fn", Nothing, 0);
        Code_RegisterBuiltin("test_fn", Nothing, 0);
    }
    void TearDown() override {
        if (!m_bytes.empty()) Code_ForgetArchive(m_bytes.data());
        Function_Free();
        Variable_BuiltIn_Free();
        Code_Variable_Free();
    }

    // One code entry of eight words: instructions at 0, 2, 4 and 6, each followed by its operand.
    static ByteCodeDef Program(const std::string& variableName, int32_t variableId) {
        ByteCodeDef code;
        code.globalCount = 4;
        code.instanceCount = 2;
        code.localCount = 1;
        code.code = {CodeEntryDef{"gml_Script_a", {kPush, kOperandTag, kPush, kOperandTag, kPush, kOperandTag, kPush, 0}}};
        code.variables = {VariableRefDef{"score", VARIABLE_SCOPE_GLOBAL, 3, {{0, 0}, {0, 4}}},
                          VariableRefDef{variableName, VARIABLE_SCOPE_LOOKUP, variableId, {{0, 2}}}};
        code.functions = {FunctionRefDef{"test_fn", {{0, 6}}}};
        code.locals = {LocalNamesDef{"gml_Script_a", {"i", "j"}}};
        return code;
    }

    std::vector<uint8_t>& Build(ArchiveWriter& w, const ByteCodeDef& code) {
        w.AddHeader(HeaderDef{});
        w.AddByteCode(code);
        m_bytes = w.Finish();
        m_archive = SArchive{m_bytes.data(), m_bytes.size(), w.Options().generation2, w.Options().formatVersion};
        return m_bytes;
    }
    uint32_t Operand(ArchiveWriter& w, int word) const {
        uint32_t v;
        memcpy(&v, &m_bytes[w.CodeOccurrenceOffset(CodeOccurrenceDef{0, word}) + 4], 4);
        return v;
    }
    SChunk Chunk(ArchiveWriter& w, const char* tag) const { return SChunk{&m_archive, w.ChunkDataOffset(tag), w.ChunkLength(tag)}; }

    std::vector<uint8_t> m_bytes;
    SArchive m_archive;
};

}  // namespace

TEST_F(ByteCodeLoad, NamesAreBoundThroughTheirOccurrenceChains) {
    ArchiveWriter w;
    Build(w, Program("x", VARIABLE_SCOPE_LOOKUP));
    ASSERT_TRUE(Code_Load(m_bytes.data(), m_bytes.size()));
    EXPECT_EQ(Code_VariableChunk(nullptr), m_bytes.data() + w.ChunkDataOffset("VARI"));
    EXPECT_EQ(Code_LocalVariableCount(), 1);
    EXPECT_GT(Code_StringCount(), 0u);
    // Each operand keeps its kind bits and takes the id in the low 28 bits.
    for (int word : {0, 4}) EXPECT_EQ(Operand(w, word), kOperandTag | uint32_t(VARIABLE_SLOT_BASE + 3)) << word;
    EXPECT_EQ(Operand(w, 2), kOperandTag | uint32_t(Variable_BuiltIn_Find("x")));

    ASSERT_TRUE(Code_LoadFunctions(Chunk(w, "FUNC")));
    int index = -1;
    ASSERT_TRUE(Function_Find("test_fn", &index));
    EXPECT_EQ(Operand(w, 6), uint32_t(index));
}

// The archive memory is patched in place; a second load of the same memory (a
// restart in the same process) must bind from the original chains.
TEST_F(ByteCodeLoad, ASecondLoadOfTheSameMemoryBindsTheSame) {
    ArchiveWriter w;
    Build(w, Program("x", VARIABLE_SCOPE_LOOKUP));
    ASSERT_TRUE(Code_Load(m_bytes.data(), m_bytes.size()));
    ASSERT_TRUE(Code_LoadFunctions(Chunk(w, "FUNC")));
    const std::vector<uint8_t> once = m_bytes;
    Code_Variable_Init(0, 0);
    ASSERT_TRUE(Code_Load(m_bytes.data(), m_bytes.size()));
    ASSERT_TRUE(Code_LoadFunctions(Chunk(w, "FUNC")));
    EXPECT_EQ(m_bytes, once);
}

TEST_F(ByteCodeLoad, AnUnknownNameStopsTheLoad) {
    {
        ArchiveWriter w;
        Build(w, Program("no_such_variable", VARIABLE_SCOPE_LOOKUP));
        EXPECT_FALSE(Code_Load(m_bytes.data(), m_bytes.size()));
        EXPECT_STREQ(Code_Error_LastText(), "Error on load\nUnable to find variable no_such_variable\n");
    }
    ResetErrorRoad();
    {
        ByteCodeDef code = Program("x", VARIABLE_SCOPE_LOOKUP);
        code.functions[0].name = "no_such_function";
        ArchiveWriter w;
        Build(w, code);
        ASSERT_TRUE(Code_Load(m_bytes.data(), m_bytes.size()));
        EXPECT_FALSE(Code_LoadFunctions(Chunk(w, "FUNC")));
        EXPECT_STREQ(Code_Error_LastText(), "Error on load\nUnable to find function no_such_function\n");
    }
}

// Counts and ids of the variable chunk come from the archive: one larger than
// the chunk could describe fails the load before any table is sized by it.
TEST_F(ByteCodeLoad, VariableCountsAndIdsBeyondTheChunkFailTheLoad) {
    struct SCase {
        const char* what;
        uint32_t at;  // offset inside the VARI data
        uint32_t value;
    };
    const SCase cases[] = {
        {"global count", 0, 0x7FFFFFFFu},
        {"instance count", 4, 0x7FFFFFFFu},
        {"local count", 8, 0xFFFFFFFFu},
        {"global count just past the chunk", 0, 41},
        {"global id far beyond the table", 12 + 8, 0x7FFFFFF0u},
        {"negative global id", 12 + 8, 0xFFFFFFF0u},
    };
    for (const SCase& c : cases) {
        ArchiveWriter w;
        Build(w, Program("x", VARIABLE_SCOPE_LOOKUP));
        ASSERT_EQ(w.ChunkLength("VARI"), 52u);
        memcpy(&m_bytes[w.ChunkDataOffset("VARI") + c.at], &c.value, 4);
        Code_Variable_Init(3, 3);
        EXPECT_FALSE(Code_Load(m_bytes.data(), m_bytes.size())) << c.what;
        EXPECT_LE(Code_Variable_GlobalCount(), 41) << c.what;
        EXPECT_LE(Code_Variable_InstanceCount(), 41) << c.what;
    }
    // The counts the chunk can hold still load.
    ArchiveWriter w;
    Build(w, Program("x", VARIABLE_SCOPE_LOOKUP));
    const uint32_t fits = 40;
    memcpy(&m_bytes[w.ChunkDataOffset("VARI")], &fits, 4);
    EXPECT_TRUE(Code_Load(m_bytes.data(), m_bytes.size()));
    EXPECT_EQ(Code_Variable_GlobalCount(), 40);
}

TEST_F(ByteCodeLoad, ChainsThatLeaveTheArchiveFailWithoutHarm) {
    ArchiveWriter w;
    Build(w, Program("x", VARIABLE_SCOPE_LOOKUP));
    // The second entry's first occurrence, then its occurrence count.
    const uint32_t vari = w.ChunkDataOffset("VARI");
    const uint32_t second = vari + 12 + 20;
    uint32_t far = uint32_t(m_bytes.size());
    memcpy(&m_bytes[second + 16], &far, 4);
    EXPECT_FALSE(Code_Load(m_bytes.data(), m_bytes.size()));
    ArchiveWriter again;
    Build(again, Program("x", VARIABLE_SCOPE_LOOKUP));
    const uint32_t huge = 0xFFFFFFFFu;
    memcpy(&m_bytes[second + 12], &huge, 4);
    EXPECT_FALSE(Code_Load(m_bytes.data(), m_bytes.size()));
}

TEST_F(ByteCodeLoad, OlderArchivesUseTheOlderLayoutsAndOpcodes) {
    ArchiveOptions older;
    older.formatVersion = 14;
    ArchiveWriter w(older);
    ByteCodeDef code;
    // Old opcodes 17 and 22 (comparisons), 1 with an 8-byte operand whose words
    // look like opcodes but must be skipped, 23, 31 and 0.
    const uint32_t withOperand = (1u << 30) | (1u << 24) | (0u << 16);
    code.code = {CodeEntryDef{"gml_Script_old",
                              {17u << 24, 22u << 24, withOperand, 17u << 24, 17u << 24, 23u << 24, 31u << 24, 0u, kPush, kOperandTag}}};
    code.variables = {VariableRefDef{"speedy", 0, 0, {{0, 8}}}};
    code.functions = {FunctionRefDef{"first_fn", {}}};
    Build(w, code);
    ASSERT_TRUE(Code_Load(m_bytes.data(), m_bytes.size()));
    EXPECT_EQ(Operand(w, 8), kOperandTag | uint32_t(Code_Variable_FindOrAdd("speedy")));
    ASSERT_TRUE(Code_LoadChunk(Chunk(w, "CODE")));
    ASSERT_TRUE(Code_LoadFunctions(Chunk(w, "FUNC")));
    const uint32_t body = w.CodeOccurrenceOffset(CodeOccurrenceDef{0, 0});
    auto word = [&](int i) {
        uint32_t v;
        memcpy(&v, &m_bytes[body + 4 * i], 4);
        return v;
    };
    EXPECT_EQ(word(0), 21u << 24 | 1u << 8);
    EXPECT_EQ(word(1), 21u << 24 | 6u << 8);
    EXPECT_EQ(word(2), (1u << 30) | (5u << 24));
    EXPECT_EQ(word(3), 17u << 24);  // operand words stay as they are
    EXPECT_EQ(word(4), 17u << 24);
    EXPECT_EQ(word(5), 22u << 24);
    EXPECT_EQ(word(6), 31u << 24);
    EXPECT_EQ(word(7), 0u);
}

TEST(ByteCodeRenumbering, EveryOldOpcodeHasItsNewNumber) {
    for (uint32_t old = 0; old < 32; ++old) {
        const uint32_t word = Code_RenumberInstruction(0xE000AB00u | old << 24);
        const uint32_t renumbered = (word >> 24) & 0x1F;
        uint32_t expected = old;
        if (old >= 1 && old <= 16) expected = old + 4;
        else if (old >= 17 && old <= 22) expected = 21;
        else if (old >= 23 && old <= 30) expected = old - 1;
        EXPECT_EQ(renumbered, expected) << old;
        EXPECT_EQ(word & 0xE0000000u, 0xE0000000u) << old;
        EXPECT_EQ((word >> 8) & 0xFF, expected == 21 ? old - 16 : 0xABu) << old;
    }
}
