// The interpreter's state as the debugger reads it while bytecode runs: the
// call stack over the frame chain and its script-call records, the locals
// block, and the frame part of the paused state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "Debug/Debug_Data.h"
#include "Debug/Debug_Packet.h"
#include "ErrorCapture.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Script/Script_Main.h"
#include "VMAssembler.h"

namespace {

// The builtins below fill these while the bytecode is paused inside them; each test parses them
// after VM_ExecuteCode returns.
std::vector<uint8_t> s_stack;  // what dbg_capture wrote
std::vector<uint8_t> s_frame;
CCode* s_nested = nullptr;     // run by dbg_nested, a second frame on the chain
// Pairs of array address and first row, passed to Debug_WriteArray in this order.
std::vector<std::pair<uint64_t, int32_t>> s_arrayAsks;  // dbg_arrays answers these
std::vector<uint8_t> s_arrays;

// Written from inside a builtin, so both describe the script frames active at that call.
void DbgCapture(SValue&, CInstance*, CInstance*, int, SValue*) {
    s_stack.clear();
    s_frame.clear();
    SDebugWriter w{s_stack};
    Debug_WriteCallStack(w, true);
    SDebugWriter f{s_frame};
    Debug_WriteFrameState(f, 16 | 64);
}
void DbgArrays(SValue&, CInstance*, CInstance*, int, SValue*) {
    s_arrays.clear();
    SDebugWriter w{s_arrays};
    for (const auto& [address, first] : s_arrayAsks) Debug_WriteArray(w, address, first);
}
// Runs s_nested with the single real argument 9 from inside a builtin, putting a second frame on
// the chain above the caller's.
void DbgNested(SValue&, CInstance* self, CInstance* other, int, SValue*) {
    SValue result;
    SValue argument = SValue::Real(9);
    VM_ExecuteCode(s_nested, self, other, &result, nullptr, 1, &argument, 0, nullptr);
}

// One call-stack entry as read back.
struct SEntry {
    uint64_t code;
    uint32_t pc, self, other;
    std::vector<double> arguments;  // reals only in these programs
    uint32_t locals;
};

// A count, then a kind and payload for each argument; every argument here must be real, and the
// loop stops if the reader fails.
std::vector<double> ReadArguments(SDebugReader& r) {
    std::vector<double> out;
    const uint32_t n = r.U32();
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        EXPECT_EQ(r.U32(), uint32_t(VALUE_REAL));
        out.push_back(r.F64());
    }
    return out;
}
// Each local is an int32, then a kind with its top four bits masked off, then a payload read only
// for reals; the count is returned so tests can check a level's locals.
uint32_t SkipLocals(SDebugReader& r) {
    const uint32_t n = r.U32();
    for (uint32_t i = 0; i < n && r.ok; ++i) {
        r.I32();
        const uint32_t kind = r.U32() & 0x0FFFFFFF;
        if (kind == VALUE_REAL) r.F64();
    }
    return n;
}

class DebugCallStack : public testing::Test {
protected:
    // Builtins are registered before Function_Find looks up the indices the programs pass to Call;
    // self is a loose instance of the test's object.
    void SetUp() override {
        ResetErrorRoad();
        s_stack.clear();
        s_frame.clear();
        Code_RegisterBuiltin("dbg_capture", DbgCapture, 0);
        Code_RegisterBuiltin("dbg_nested", DbgNested, 0);
        Function_Find("dbg_capture", &m_capture);
        Function_Find("dbg_nested", &m_nested);
        Code_RegisterBuiltin("dbg_arrays", DbgArrays, 0);
        Function_Find("dbg_arrays", &m_arrays);
        self = world.Loose(m_object);
    }
    // Scripts and functions are freed after each test, so the next SetUp registers them again.
    void TearDown() override {
        Script_FreeAll();
        Function_Free();
        s_nested = nullptr;
    }
    // m_units owns each unit for the rest of the test; Address reads its buffer's code pointer to
    // compare with stack entries.
    CCode* Unit(const VMProgram& p) {
        auto unit = std::make_unique<CCode>(-1, false);
        const std::vector<uint8_t> bytes = p.Bytes();
        unit->m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 8, 0);
        unit->m_pName = "dbg_unit";
        m_units.push_back(std::move(unit));
        return m_units.back().get();
    }
    // Script i gets a name made from "dbg_script" and i, and runs programs[i]; its code's name is
    // the script's own name pointer.
    void Scripts(const std::vector<VMProgram>& programs) {
        Script_Resize(int32_t(programs.size()));
        for (size_t i = 0; i < programs.size(); ++i) {
            m_names.push_back("dbg_script" + std::to_string(i));
            Script_Set(int32_t(i), m_names.back().c_str(), -1);
            CScript* s = Script_Data(int32_t(i));
            s->m_pCode = new CCode(-1, false);
            const std::vector<uint8_t> bytes = programs[i].Bytes();
            s->m_pCode->m_pBuffer = new VMBuffer(bytes.data(), int32_t(bytes.size()), 8, 0);
            s->m_pCode->m_pName = s->m_pName;
        }
    }
    // The stream opens with the running level's arguments, then a count of entries, each a code
    // address, pc, self and other ids, arguments and locals, with the innermost caller first.
    static std::vector<SEntry> Entries(SDebugReader& r, std::vector<double>* running) {
        *running = ReadArguments(r);
        std::vector<SEntry> out;
        const uint32_t n = r.U32();
        for (uint32_t i = 0; i < n && r.ok; ++i) {
            SEntry e;
            e.code = r.U64();
            e.pc = r.U32();
            e.self = r.U32();
            e.other = r.U32();
            e.arguments = ReadArguments(r);
            e.locals = SkipLocals(r);
            out.push_back(e);
        }
        return out;
    }
    static uint64_t Address(const CCode* unit) { return uint64_t(reinterpret_cast<uintptr_t>(unit->m_pBuffer->m_code)); }

    CInstanceWorld world;
    int32_t m_object = world.AddObject("objDebugged");
    CInstance* self = nullptr;
    int m_capture = -1, m_nested = -1, m_arrays = -1;
    std::vector<std::unique_ptr<CCode>> m_units;
    std::vector<std::string> m_names;
};

TEST_F(DebugCallStack, ScriptCallsShowTheirCallersInnermostFirst) {
    // main calls script0(7); script0 stores a local and calls script1(5, 6),
    // which captures the stack.
    VMProgram inner;
    inner.Call(m_capture, 0).PopNull(VM_VARIABLE).PushReal(0).Conv(VM_REAL, VM_VARIABLE).Ret();
    VMProgram middle;
    middle.PushReal(3).Pop(-7, 100000, VM_REAL);
    middle.PushReal(6).Conv(VM_REAL, VM_VARIABLE).PushReal(5).Conv(VM_REAL, VM_VARIABLE).Call(100001, 2);
    middle.Ret();
    Scripts({middle, inner});
    VMProgram main;
    main.PushReal(7).Conv(VM_REAL, VM_VARIABLE).Call(100000, 1).PopNull(VM_VARIABLE);
    CCode* unit = Unit(main);
    SValue result;
    VM_ExecuteCode(unit, self, self, &result, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_EQ(LastErrorText(), "");
    ASSERT_FALSE(s_stack.empty());

    SDebugReader r{s_stack.data(), s_stack.size()};
    std::vector<double> running;
    const std::vector<SEntry> entries = Entries(r, &running);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.at, s_stack.size());
    // The running level is script1, called with 5 and 6; it appears only here, not as an entry.
    EXPECT_EQ(running, (std::vector<double>{5, 6}));
    ASSERT_EQ(entries.size(), 2u);
    // script0's level (its own argument 7, its local set) called script1 ...
    EXPECT_EQ(entries[0].code, uint64_t(reinterpret_cast<uintptr_t>(Script_Data(0)->m_pCode->m_pBuffer->m_code)));
    EXPECT_EQ(entries[0].arguments, (std::vector<double>{7}));
    EXPECT_EQ(entries[0].locals, 1u);
    EXPECT_EQ(entries[0].self, uint32_t(self->id));
    // ... after main, which had no arguments, called script0.
    EXPECT_EQ(entries[1].code, Address(unit));
    EXPECT_TRUE(entries[1].arguments.empty());
    // main has run its push and conversion before calling, so its pc is past the start.
    EXPECT_GT(entries[1].pc, 0u);

    // The frame part names script1's code; its locals block is empty.
    SDebugReader f{s_frame.data(), s_frame.size()};
    EXPECT_EQ(f.U64(), uint64_t(reinterpret_cast<uintptr_t>(Script_Data(1)->m_pCode->m_pBuffer->m_code)));
    f.U32();
    EXPECT_EQ(f.U32(), uint32_t(self->id));
    EXPECT_EQ(f.U32(), uint32_t(self->id));
    EXPECT_EQ(f.U32(), 0u);  // locals
    EXPECT_EQ(f.U32(), 0u);  // no instance record asked for
    std::vector<double> again;
    // After its own fields the frame state carries the whole call stack in the same form.
    EXPECT_EQ(Entries(f, &again).size(), 2u);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.at, s_frame.size());
}

// The stack captured inside the nested unit has its argument 9 as the running level, then main's
// record with main's one local.
TEST_F(DebugCallStack, OuterFramesComeAfterTheInnerFramesRecords) {
    VMProgram nested;
    nested.Call(m_capture, 0).PopNull(VM_VARIABLE);
    s_nested = Unit(nested);
    VMProgram main;
    main.PushReal(4).Pop(-7, 100001, VM_REAL).Call(m_nested, 0).PopNull(VM_VARIABLE);
    CCode* unit = Unit(main);
    SValue result;
    VM_ExecuteCode(unit, self, self, &result, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_EQ(LastErrorText(), "");

    SDebugReader r{s_stack.data(), s_stack.size()};
    std::vector<double> running;
    const std::vector<SEntry> entries = Entries(r, &running);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(running, (std::vector<double>{9}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].code, Address(unit));
    EXPECT_EQ(entries[0].locals, 1u);
}

TEST_F(DebugCallStack, ArraysAreReadOnlyWhenALiveValueHoldsThem) {
    // A 12-row array whose row r holds r + 1 reals, nested in another array
    // that the running code has as its argument.
    SValue outer;
    outer.kind = VALUE_ARRAY;
    outer.pArray = SRefArray::New(&outer);
    SValue* slot = Array_GrowToElement(outer.pArray, 0, 0);
    slot->kind = VALUE_ARRAY;
    slot->pArray = SRefArray::New(slot);
    SRefArray* inner = slot->pArray;
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c <= r; ++c) *Array_GrowToElement(inner, r, c) = SValue::Real(r * 100 + c);
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(inner));
    // An address no array can have (a static of this test), not one beside the
    // array, where an earlier test's array may live.
    const uint64_t stranger = uint64_t(reinterpret_cast<uintptr_t>(&s_arrayAsks));
    // From row 8 the answer sends rows 8 to 11; from -3 it starts at row 0 and sends 10; from row
    // 40 it sends none; for the unknown address it reports 0 rows.
    s_arrayAsks = {{address, 8}, {address, -3}, {address, 40}, {stranger, 0}};

    VMProgram main;
    main.Call(m_arrays, 0).PopNull(VM_VARIABLE);
    SValue result;
    VM_ExecuteCode(Unit(main), self, self, &result, nullptr, 1, &outer, 0, nullptr);
    ASSERT_EQ(LastErrorText(), "");

    SDebugReader r{s_arrays.data(), s_arrays.size()};
    struct SCase {
        uint64_t address;
        uint32_t rows, first, sent;
    };
    // Each answer is address, row count, first row and rows sent, then per row its length and kind
    // and value pairs; row r holds r + 1 reals of r * 100 plus the column.
    for (const SCase& c : {SCase{address, 12, 8, 4}, SCase{address, 12, 0, 10}, SCase{address, 12, 40, 0},
                           SCase{stranger, 0, 0, 0}}) {
        EXPECT_EQ(r.U64(), c.address);
        EXPECT_EQ(r.U32(), c.rows);
        EXPECT_EQ(r.U32(), c.first);
        ASSERT_EQ(r.U32(), c.sent);
        for (uint32_t k = 0; k < c.sent; ++k) {
            const uint32_t row = c.first + k;
            ASSERT_EQ(r.U32(), row + 1);
            for (uint32_t col = 0; col <= row; ++col) {
                EXPECT_EQ(r.U32(), uint32_t(VALUE_REAL));
                EXPECT_EQ(r.F64(), double(row * 100 + col));
            }
        }
    }
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.at, s_arrays.size());
    outer.Free();
}

// Without a running frame the three writers still emit a fixed byte sequence, compared whole.
TEST(DebugCallStackIdle, WithoutBytecodeRunning) {
    std::vector<uint8_t> bytes;
    SDebugWriter w{bytes};
    Debug_WriteFrameState(w, 0x7F);
    Debug_WriteCallStack(w, false);
    Debug_WriteLocals(nullptr, w, true);
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

}  // namespace

// With g_ObjectModel set, self and other are each written as a VALUE_OBJECT kind with the
// instance's CScriptObject address instead of a plain id.
TEST_F(DebugCallStack, WithTheObjectModelSelfAndOtherAreObjectValues) {
    VMProgram main;
    main.Call(m_capture, 0).PopNull(VM_VARIABLE);
    CCode* unit = Unit(main);
    SValue result;
    g_ObjectModel = true;
    VM_ExecuteCode(unit, self, self, &result, nullptr, 0, nullptr, 0, nullptr);
    // Reset before any assertion can end the test, so later tests never run with it set.
    g_ObjectModel = false;
    ASSERT_EQ(LastErrorText(), "");
    SDebugReader f{s_frame.data(), s_frame.size()};
    EXPECT_EQ(f.U64(), Address(unit));
    f.U32();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(f.U32(), uint32_t(VALUE_OBJECT));
        EXPECT_EQ(f.U64(), uint64_t(reinterpret_cast<uintptr_t>(static_cast<CScriptObject*>(self))));
    }
    EXPECT_EQ(f.U32(), 1u);  // locals: the arguments object the run keeps in slot 0
    EXPECT_TRUE(f.ok);
}
