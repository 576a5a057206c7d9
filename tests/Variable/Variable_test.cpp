// Variable access by id: the built-in table, one instance, targets, the global
// instance and scope chain, the argument variables and the saved globals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Platform/Hash.h"
#include "Run/Run_Lists.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// Game variable ids are kSlot plus the slot index, as in the names tests.
constexpr int32_t kSlot = VARIABLE_SLOT_BASE;

// A growable byte buffer with the typed items the saved game uses.
class ByteBuffer : public IBuffer {
public:
    // Grows as writes pass its end. Reads and writes share a single cursor.
    std::vector<uint8_t> bytes;
    // Seek moves this cursor without clamping it, so every read checks the range itself.
    int position = 0;

    // S32 and U32 store four bytes, truncating a real value to int32. F64 and U64 store the raw
    // eight bytes. A string is stored with its terminator, and a missing string is stored as
    // empty.
    int Write(int type, const SValue& value) override {
        switch (type) {
            case eBuffer_S32:
            case eBuffer_U32: return Put(static_cast<int32_t>(value.Kind() == VALUE_REAL ? value.real : value.v32), 4);
            case eBuffer_F64: return PutBytes(&value.real, 8);
            case eBuffer_U64: return PutBytes(&value.v64, 8);
            case eBuffer_String: {
                const char* text = value.pString && value.pString->text ? value.pString->text : "";
                return PutBytes(text, strlen(text) + 1);
            }
            default: return -1;
        }
    }
    // Integer items come back as reals, F64 as a real and U64 as an Int64. On failure the result
    // is -1 and the cursor does not move.
    int Read(int type, SValue& result) override {
        switch (type) {
            case eBuffer_S32:
            case eBuffer_U32: {
                int32_t v;
                if (!GetBytes(&v, 4)) return -1;
                result = SValue::Real(v);
                return 0;
            }
            case eBuffer_F64: {
                double d;
                if (!GetBytes(&d, 8)) return -1;
                result = SValue::Real(d);
                return 0;
            }
            case eBuffer_U64: {
                int64_t v;
                if (!GetBytes(&v, 8)) return -1;
                result = SValue::Int64(v);
                return 0;
            }
            case eBuffer_String: {
                // Searching for the terminator inside the remaining bytes keeps a string without a
                // NUL from running past the end.
                const void* end = position < static_cast<int>(bytes.size())
                                      ? memchr(bytes.data() + position, 0, bytes.size() - position)
                                      : nullptr;
                if (!end) return -1;
                std::string text(reinterpret_cast<const char*>(bytes.data() + position));
                position += static_cast<int>(text.size()) + 1;
                result = SValue::String(text.c_str());
                return 0;
            }
            default: return -1;
        }
    }
    // The base selects the start, the end or the current cursor, and the offset is added to it.
    int Seek(int base, int offset) override {
        int from = base == eBuffer_SeekStart ? 0 : base == eBuffer_SeekEnd ? static_cast<int>(bytes.size()) : position;
        position = from + offset;
        return position;
    }
    int GetPosition() const override { return position; }

    void WriteS32(int32_t v) { Write(eBuffer_S32, SValue::Real(v)); }

private:
    int Put(int32_t v, int n) { return PutBytes(&v, n); }
    // Overwrites the bytes in place when the range already exists, which lets a test replace a
    // field that was written earlier.
    int PutBytes(const void* data, size_t n) {
        if (bytes.size() < position + n) bytes.resize(position + n);
        memcpy(bytes.data() + position, data, n);
        position += static_cast<int>(n);
        return 0;
    }
    // Refuses a negative cursor or a read that runs past the end, leaving the cursor unchanged.
    bool GetBytes(void* out, size_t n) {
        if (position < 0 || position + n > bytes.size()) return false;
        memcpy(out, bytes.data() + position, n);
        position += static_cast<int>(n);
        return true;
    }
};

// Counts the stores a test built-in receives.
std::vector<CInstance*> s_stores;
// The getter always reads 42.0. The setter records each instance a store reaches, so a test can
// check which instances were visited and in what order.
bool GV_Probe(CInstance*, int32_t, SValue* out) {
    out->SetReal(42.0);
    return true;
}
bool SV_Probe(CInstance* self, int32_t, const SValue*) {
    s_stores.push_back(self);
    return true;
}

// probe holds the id the test built-in receives: the table count just before it is added, as the
// first table test confirms.
struct VariableTest : testing::Test {
    CInstanceWorld world{8, 8};
    int32_t probe = -1;

    void SetUp() override {
        s_stores.clear();
        probe = Variable_BuiltIn_Count();
        Variable_BuiltIn_Add("test_probe", GV_Probe, SV_Probe, true);
        // Clearing the error text means LastError reflects only what the test itself does.
        Code_Error_Reset();
    }
    // Returned as std::string so EXPECT_EQ compares the text rather than pointers.
    static std::string LastError() { return Code_Error_LastText(); }
};

// ---- table ----------------------------------------------------------------------------

TEST_F(VariableTest, TableRegistersByNameAndRefusesWritesWithoutSetter) {
    // Names outside the table, below 0 or at the count, get the placeholder. Built-ins such as "x"
    // sit below Variable_BuiltIn_FirstGlobal, while the argument variables sit at or above it.
    int32_t id = Variable_BuiltIn_Find("id");
    ASSERT_GE(id, 0);
    EXPECT_STREQ(Variable_BuiltIn_GetName(id), "id");
    EXPECT_EQ(Variable_BuiltIn_Find("test_probe"), probe);
    EXPECT_EQ(Variable_BuiltIn_Find("no_such_variable"), -1);
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(Variable_BuiltIn_Count()), "<unknown built-in variable>");
    EXPECT_LT(Variable_BuiltIn_Find("x"), Variable_BuiltIn_FirstGlobal);
    EXPECT_GE(Variable_BuiltIn_Find("argument0"), Variable_BuiltIn_FirstGlobal);

    CInstance* instance = world.Create(world.AddObject("obj"));
    const int32_t before = instance->id;
    SValue value = SValue::Real(7.0);
    // "id" has no setter, so the store fails, the instance id stays the same, and no error text is
    // raised.
    EXPECT_FALSE(Variable_SetValue(instance, id, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(instance->id, before);
    EXPECT_STREQ(Code_Error_LastText(), "") << "a read-only variable refuses silently";
    SValue out;
    // Reading "id" gives the instance id as a real.
    EXPECT_TRUE(Variable_GetOnInstance(instance, id, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, before);
}

// Once BUILTIN_VARIABLE_MAX entries exist, a further Add is dropped: the count stays put and the
// name is not found.
TEST_F(VariableTest, TableHoldsAtMost500Entries) {
    while (Variable_BuiltIn_Count() < BUILTIN_VARIABLE_MAX)
        Variable_BuiltIn_Add(("filler" + std::to_string(Variable_BuiltIn_Count())).c_str(), GV_Probe, nullptr, false);
    Variable_BuiltIn_Add("one_too_many", GV_Probe, nullptr, false);
    EXPECT_EQ(Variable_BuiltIn_Count(), BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
}

// Two names whose 31-bit hashes are equal must not answer for each other.
TEST_F(VariableTest, BuiltinLookupComparesNamesNotOnlyHashes) {
    // Tries "gamevar0", "gamevar1" and so on, keyed by the hash masked to 31 bits, until two names
    // collide. a and b are set only on a collision, which is what ends the loop.
    std::unordered_map<uint32_t, std::string> seen;
    std::string a, b;
    for (int i = 0; a.empty(); ++i) {
        std::string name = "gamevar" + std::to_string(i);
        uint32_t h = MurmurHash3_String(name.c_str()) & 0x7FFFFFFFu;
        auto [it, added] = seen.emplace(h, name);
        if (!added) {
            a = it->second;
            b = name;
        }
    }
    // Only a is registered, so if lookups compared hashes alone, b would wrongly resolve to a's
    // entry.
    Variable_BuiltIn_Add(a.c_str(), GV_Probe, nullptr, false);
    EXPECT_EQ(Variable_BuiltIn_Find(b.c_str()), -1) << a << " and " << b << " share a hash";
    EXPECT_GE(Variable_BuiltIn_Find(a.c_str()), 0);
    EXPECT_GE(Code_Variable_FindOrAdd(b.c_str()), kSlot) << "a game variable is not bound to the built-in";
}

// ---- one instance ---------------------------------------------------------------------

TEST_F(VariableTest, SlotsOnOneInstance) {
    // Reading a slot that was never written fails, leaves out unset, and does not create a cell.
    CInstance* instance = world.Create(world.AddObject("obj"));
    SValue out;
    EXPECT_FALSE(Variable_GetOnInstance(instance, kSlot + 5, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
    EXPECT_EQ(instance->FindSlot(5), nullptr);

    SValue value = SValue::String("hello");
    EXPECT_TRUE(Variable_SetValue(instance, kSlot + 5, ARRAY_INDEX_NONE, &value));
    EXPECT_TRUE(Variable_GetOnInstance(instance, kSlot + 5, ARRAY_INDEX_NONE, &out));
    EXPECT_STREQ(out.pString->text, "hello");

    // An element write makes an array; the indexed read gets the element.
    SValue element = SValue::Real(3.0);
    // An element index is row * ARRAY_ROW_STRIDE + column, here row 2 and column 1.
    EXPECT_TRUE(Variable_SetValue(instance, kSlot + 6, 2 * ARRAY_ROW_STRIDE + 1, &element));
    SValue read;
    EXPECT_TRUE(Variable_GetOnInstance(instance, kSlot + 6, 2 * ARRAY_ROW_STRIDE + 1, &read));
    EXPECT_EQ(read.real, 3.0);

    // An object holding no variables ignores writes and refuses reads.
    instance->variableCount = 0;
    EXPECT_TRUE(Variable_SetValue(instance, kSlot + 7, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(instance->FindSlot(7), nullptr);
    SValue refused;
    EXPECT_FALSE(Variable_GetOnInstance(instance, kSlot + 5, ARRAY_INDEX_NONE, &refused));
}

// ---- targets --------------------------------------------------------------------------

TEST_F(VariableTest, ReadsByTargetSeeActiveInstancesAndIdsReachDeactivatedOnes) {
    // The cases show what each target reaches. Target -3 and the object index see only the active
    // instance, reading 2.0. An instance id also reaches the deactivated one, reading 1.0. Targets
    // -1 and -4, an unknown object and an unknown id find nothing.
    int32_t object = world.AddObject("obj");
    CInstance* sleeping = world.Create(object);
    CInstance* awake = world.Create(object);
    CInstanceWorld::Deactivate(sleeping);
    SValue value = SValue::Real(1.0);
    Variable_SetValue(sleeping, kSlot + 1, ARRAY_INDEX_NONE, &value);
    value.SetReal(2.0);
    Variable_SetValue(awake, kSlot + 1, ARRAY_INDEX_NONE, &value);

    struct Case {
        int32_t target;
        bool found;
        double value;
    };
    const std::vector<Case> cases = {
        {-3, true, 2.0}, {object, true, 2.0}, {sleeping->id, true, 1.0}, {awake->id, true, 2.0},
        {-1, false, 0},  {-4, false, 0},      {object + 9, false, 0},    {awake->id + 50, false, 0},
    };
    for (const Case& c : cases) {
        SValue out;
        EXPECT_EQ(Variable_GetOnTarget(c.target, kSlot + 1, ARRAY_INDEX_NONE, &out), c.found) << c.target;
        // g_FailedRead.noInstance is set exactly when a read finds no instance.
        EXPECT_EQ(g_FailedRead.noInstance, !c.found) << c.target;
        if (c.found) {
            EXPECT_EQ(out.real, c.value) << c.target;
        }
    }

    SValue write = SValue::Real(5.0);
    // A store by instance id reaches a deactivated instance too.
    EXPECT_TRUE(Variable_SetValueForTarget(sleeping->id, kSlot + 1, ARRAY_INDEX_NONE, &write));
    EXPECT_EQ(sleeping->FindSlot(1)->real, 5.0);
    // Once awake is destroyed, its id is not found. -3 now finds nothing, because the only other
    // instance is deactivated.
    CInstanceWorld::Destroy(awake);
    SValue out;
    EXPECT_FALSE(Variable_GetOnTarget(awake->id, kSlot + 1, ARRAY_INDEX_NONE, &out));
    EXPECT_FALSE(Variable_GetOnTarget(-3, kSlot + 1, ARRAY_INDEX_NONE, &out));
}

// This call takes the raw slot 5 rather than kSlot + 5. It creates the cell and succeeds with an
// unset value, while target -2 fails.
TEST_F(VariableTest, SlotReadForTargetCreatesTheCell) {
    CInstance* instance = world.Create(world.AddObject("obj"));
    SValue out;
    EXPECT_TRUE(Variable_GetInstanceValueForTarget(instance->id, 5, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.Kind(), VALUE_UNSET);
    EXPECT_NE(instance->FindSlot(5), nullptr);
    EXPECT_FALSE(Variable_GetInstanceValueForTarget(-2, 5, ARRAY_INDEX_NONE, &out));
}

// Stores by id to a target with no instance fail and report an error, with the object name added
// for object indexes. A registered object prints its name, 77 prints '(null)', and -3 and 123456
// print no name part. Stores by slot to the same targets succeed silently. Target -4 fails
// silently both ways.
TEST_F(VariableTest, StoresOnAnEmptyTargetReport) {
    const int32_t object = world.AddObject("obj_empty");
    const std::string objectText = std::to_string(object);
    struct Case {
        int32_t target;
        bool bySlot;
        bool result;
        std::string message;
    };
    const std::vector<Case> cases = {
        {-3, false, false, "Unable to find any instance for object index '-3'"},
        {-3, true, true, ""},
        {77, false, false, "Unable to find any instance for object index '77' name '(null)'"},
        {object, false, false, "Unable to find any instance for object index '" + objectText + "' name 'obj_empty'"},
        {object, true, true, ""},
        {123456, false, false, "Unable to find any instance for object index '123456'"},
        {123456, true, true, ""},
        {-4, false, false, ""},
        {-4, true, false, ""},
    };
    SValue value = SValue::Real(1.0);
    for (const Case& c : cases) {
        Code_Error_Reset();
        bool result = c.bySlot ? Variable_SetInstanceValueForTarget(c.target, 0, ARRAY_INDEX_NONE, &value)
                               : Variable_SetValueForTarget(c.target, kSlot, ARRAY_INDEX_NONE, &value);
        EXPECT_EQ(result, c.result) << c.target << (c.bySlot ? " by slot" : " by id");
        EXPECT_EQ(LastError(), c.message) << c.target << (c.bySlot ? " by slot" : " by id");
    }
}

// The child's object has parent as its parent, so a store by the parent's index reaches both
// instances before visiting the pending lists.
TEST_F(VariableTest, StoresByObjectIndexVisitTheListsTheirWayDoes) {
    int32_t parent = world.AddObject("obj_parent");
    int32_t child = world.AddObject("obj_child", parent);
    CInstance* p = world.Create(parent);
    CInstance* c = world.Create(child);
    Run_PendingObjectChanges.Add(p);  // listed twice: stored twice by id
    CInstance* activated = world.Loose(child);
    Run_PendingActivations.Add(activated);

    SValue value = SValue::Real(1.0);
    EXPECT_TRUE(Variable_SetValueForTarget(parent, probe, ARRAY_INDEX_NONE, &value));
    // The order is the parent instance, then the child, then the pending object changes (p again),
    // then the pending activations.
    EXPECT_EQ(s_stores, (std::vector<CInstance*>{p, c, p, activated}));

    // By slot: the activation list is not visited, pending changes only for
    // the object itself.
    EXPECT_TRUE(Variable_SetInstanceValueForTarget(parent, 3, ARRAY_INDEX_NONE, &value));
    EXPECT_NE(c->FindSlot(3), nullptr);
    EXPECT_EQ(activated->FindSlot(3), nullptr);
    EXPECT_TRUE(Variable_SetInstanceValueForTarget(child, 4, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(activated->FindSlot(4), nullptr);

    // A read by object index falls back on the pending lists.
    s_stores.clear();
    // With c destroyed, the child index has no live instance. The read still succeeds through the
    // pending activation, and the probe getter supplies 42.
    CInstanceWorld::Destroy(c);
    SValue out;
    EXPECT_TRUE(Variable_GetOnTarget(child, probe, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 42.0);
}

TEST_F(VariableTest, FailedTargetReadsRaiseTheMatchingMessage) {
    int32_t object = world.AddObject("obj_reader");
    CInstance* instance = world.Create(object);
    SValue array;
    SValue element = SValue::Real(1.0);
    // Writing row 1, column 1 into an empty value makes an array of two rows.
    Code_SetIndexed(&array, &element, ARRAY_ROW_STRIDE + 1);  // rows 0 and 1
    Variable_SetValue(instance, kSlot + 2, ARRAY_INDEX_NONE, &array);

    struct Case {
        int32_t target;
        int32_t id;
        int32_t index;
        std::string message;
    };
    // Row 3 is beyond the 2 rows and is reported as "[3,0] out of range [2,-1]", followed by
    // target.id(id,index). An unknown object index is named '<undefined>'. A variable that was
    // never set reports "Variable Get" with the target, the id and the index.
    const std::vector<Case> cases = {
        {object, kSlot + 2, 3 * ARRAY_ROW_STRIDE, "Variable Index [3,0] out of range [2,-1] - " + std::to_string(object) + "." +
                                                      std::to_string(kSlot + 2) + "(" + std::to_string(kSlot + 2) + "," +
                                                      std::to_string(3 * ARRAY_ROW_STRIDE) + ")"},
        {object + 5, kSlot, ARRAY_INDEX_NONE,
         "Unable to find any instance for object index '" + std::to_string(object + 5) + "' name '<undefined>'"},
        {object, kSlot + 6, ARRAY_INDEX_NONE,
         "Variable Get " + std::to_string(object) + " (" + std::to_string(kSlot + 6) + ", " + std::to_string(ARRAY_INDEX_NONE) + ")"},
    };
    for (const Case& c : cases) {
        Code_Error_Reset();
        SValue out;
        EXPECT_FALSE(Variable_GetOnTargetOrError(c.target, c.id, c.index, &out));
        EXPECT_EQ(LastError(), c.message);
    }
    Code_Error_Reset();
    SValue out;
    // An in-range element read succeeds without raising any text.
    EXPECT_TRUE(Variable_GetOnTargetOrError(object, kSlot + 2, ARRAY_ROW_STRIDE + 1, &out));
    EXPECT_EQ(out.real, 1.0);
    EXPECT_EQ(LastError(), "");
}

// With no instances, -3 gives the placeholder and sets noInstance. Once an instance exists, -3,
// the object index and the instance id all give the object name, while -1 and an unknown id still
// give the placeholder.
TEST_F(VariableTest, TargetObjectNames) {
    int32_t object = world.AddObject("obj_named");
    EXPECT_STREQ(Variable_GetTargetObjectName(-3), "<unknown_object>");
    EXPECT_TRUE(g_FailedRead.noInstance);
    CInstance* instance = world.Create(object);
    EXPECT_STREQ(Variable_GetTargetObjectName(-3), "obj_named");
    EXPECT_STREQ(Variable_GetTargetObjectName(object), "obj_named");
    EXPECT_STREQ(Variable_GetTargetObjectName(instance->id), "obj_named");
    EXPECT_STREQ(Variable_GetTargetObjectName(-1), "<unknown_object>");
    EXPECT_STREQ(Variable_GetTargetObjectName(instance->id + 1), "<unknown_object>");
}

// ---- global instance and scope chain --------------------------------------------------

TEST_F(VariableTest, GlobalInstanceIsSizedByTheLargerCount) {
    // The global instance is sized by the larger count: (30, 12) gives 30 slots and (5, 12) gives
    // 12.
    Variable_FreeGlobalInstance();
    Variable_CreateGlobalInstance(30, 12);
    ASSERT_NE(g_pGlobal, nullptr);
    EXPECT_EQ(g_pGlobal->variableCount, 30);
    EXPECT_EQ(g_pGlobal->generation, 3);
    Variable_FreeGlobalInstance();
    Variable_CreateGlobalInstance(5, 12);
    EXPECT_EQ(g_pGlobal->variableCount, 12);
}

// A first write sets the cell's flags to PROPERTY_ALL, and later writes leave whatever flags the
// cell holds.
TEST_F(VariableTest, GlobalAndScopeWritesKeepAttributes) {
    SValue value = SValue::Real(1.0);
    Variable_Global_Set(kSlot + 3, ARRAY_INDEX_NONE, &value);
    SValue* cell = g_pGlobal->FindSlot(3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->flags, PROPERTY_ALL) << "a first write makes the variable enumerable, configurable, writable";
    cell->flags = PROPERTY_WRITABLE;
    value.SetReal(2.0);
    Variable_Global_Set(kSlot + 3, ARRAY_INDEX_NONE, &value);
    EXPECT_EQ(cell->flags, PROPERTY_WRITABLE);
    SValue out;
    EXPECT_TRUE(Variable_Global_Get(kSlot + 3, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 2.0);

    // Delete needs the configurable flag. With only PROPERTY_WRITABLE it fails and the value stays
    // 2.0; with PROPERTY_ALL it succeeds and leaves the cell unset but still present.
    EXPECT_FALSE(Variable_Scope_Delete(kSlot + 3, ARRAY_INDEX_NONE)) << "not configurable";
    EXPECT_EQ(cell->real, 2.0);
    cell->flags = PROPERTY_ALL;
    EXPECT_TRUE(Variable_Scope_Delete(kSlot + 3, ARRAY_INDEX_NONE));
    EXPECT_EQ(cell->Kind(), VALUE_UNSET);

    // A scope object linked behind the global instance is searched next.
    CScriptObject* locals = VM_NewLocals(8);
    // Scope lookups start at g_pGlobal and follow scopeNext. A Set updates the object that already
    // holds the slot.
    g_pGlobal->scopeNext = locals;
    locals->GetOrAddSlot(4)->SetReal(9.0);
    SValue found;
    EXPECT_TRUE(Variable_Scope_Get(kSlot + 4, ARRAY_INDEX_NONE, &found));
    EXPECT_EQ(found.real, 9.0);
    value.SetReal(10.0);
    Variable_Scope_Set(kSlot + 4, ARRAY_INDEX_NONE, &value);
    EXPECT_EQ(locals->FindSlot(4)->real, 10.0);
    Variable_Scope_Set(kSlot + 5, ARRAY_INDEX_NONE, &value);
    EXPECT_EQ(g_pGlobal->FindSlot(5)->real, 10.0) << "a new variable goes to the head of the chain";
    SValue missing;
    EXPECT_FALSE(Variable_Scope_Get(kSlot + 6, ARRAY_INDEX_NONE, &missing));
    // Unlinking before recycling keeps the global instance from pointing at a recycled object.
    g_pGlobal->scopeNext = nullptr;
    CScriptObject::Recycle(locals, false);
}

// ---- arguments ------------------------------------------------------------------------

TEST_F(VariableTest, ArgumentWritesStayInsideTheArgumentArray) {
    SValue arguments[2] = {SValue::Real(1.0), SValue::Real(2.0)};
    // Two arguments are provided, so only indexes 0 and 1 are writable.
    g_pCurrentArguments = arguments;
    g_CurrentArgumentCount = 2;
    CInstance* self = world.Loose();
    const int32_t argument = Variable_BuiltIn_Find("argument");
    const int32_t argument1 = Variable_BuiltIn_Find("argument1");
    const int32_t argument2 = Variable_BuiltIn_Find("argument2");
    SValue value = SValue::Real(7.0);
    const std::string refused = "illegal access of argument, argument is not provided to script";

    EXPECT_TRUE(Variable_SetValue(self, argument, 1, &value));
    EXPECT_EQ(arguments[1].real, 7.0);
    // An index of 20 is above 15, so it writes argument 0, not an element past the array.
    EXPECT_TRUE(Variable_SetValue(self, argument, 20, &value)) << "indexes above 15 write argument 0";
    EXPECT_EQ(arguments[0].real, 7.0);
    value.SetReal(8.0);
    EXPECT_TRUE(Variable_SetValue(self, argument1, ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(arguments[1].real, 8.0);

    // Index 2, index 15 and argument2 all lie past the two provided arguments, so each store fails
    // with the same message.
    for (auto [id, index] : std::vector<std::pair<int32_t, int32_t>>{{argument, 2}, {argument, 15}, {argument2, ARRAY_INDEX_NONE}}) {
        Code_Error_Reset();
        EXPECT_FALSE(Variable_SetValue(self, id, index, &value));
        EXPECT_EQ(LastError(), refused);
    }
    // Reads beyond the count: argument raises, argumentk reads undefined.
    Code_Error_Reset();
    SValue out;
    EXPECT_TRUE(Variable_GetOnInstance(self, argument2, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(LastError(), "");
    EXPECT_TRUE(Variable_GetOnInstance(self, argument, 2, &out));
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(LastError(), refused);
    // argument_count reads the provided count as a real.
    EXPECT_TRUE(Variable_GetOnInstance(self, Variable_BuiltIn_Find("argument_count"), ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(out.real, 2.0);
    // Cleared so later tests do not see this stack array as the current arguments.
    g_pCurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
}

// ---- saved globals --------------------------------------------------------------------

struct SavedGlobalsTest : VariableTest {
    // A record as Variable_SaveGlobals writes it: count reals, then flags.
    static ByteBuffer Record(int32_t count, const std::vector<int32_t>& flags) {
        // Writes the count, count reals valued 100 + i, the flag count, then the flags, and
        // finally rewinds the buffer for reading.
        ByteBuffer buffer;
        buffer.WriteS32(count);
        for (int32_t i = 0; i < count; ++i) SValue::Real(100 + i).WriteToBuffer(&buffer);
        buffer.WriteS32(static_cast<int32_t>(flags.size()));
        for (int32_t f : flags) buffer.WriteS32(f);
        buffer.position = 0;
        return buffer;
    }
};

TEST_F(SavedGlobalsTest, RoundTripOfValuesAndFlags) {
    g_pGlobal->GetOrAddSlot(0)->SetString("name");
    SValue element = SValue::Real(4.0);
    Code_SetIndexed(g_pGlobal->GetOrAddSlot(1), &element, ARRAY_ROW_STRIDE + 2);
    g_pGlobal->GetOrAddSlot(2)->SetReal(2.5);
    // The flags are initialised before saving, so the record carries 10000 flags.
    Variable_GlobalFlags_Init();
    ByteBuffer buffer;
    Variable_SaveGlobals(&buffer);

    // The copy shares the cell's string, giving a reference count of 2. Overwriting the cells
    // drops it to 1, and assigning the copy back raises it again before the load.
    SValue kept = *g_pGlobal->FindSlot(0);  // shares the old string
    ASSERT_EQ(kept.pString->refCount, 2);
    for (int32_t i = 0; i < 3; ++i) g_pGlobal->FindSlot(i)->SetReal(-1.0);
    EXPECT_EQ(kept.pString->refCount, 1);
    *g_pGlobal->FindSlot(0) = kept;
    buffer.position = 0;
    EXPECT_TRUE(Variable_LoadGlobals(&buffer));
    EXPECT_EQ(LastError(), "");
    // The count falls back to 1 because loading released the cell's old string and stored a new
    // one.
    EXPECT_EQ(kept.pString->refCount, 1) << "the old value of the cell was released";
    EXPECT_STREQ(g_pGlobal->FindSlot(0)->pString->text, "name");
    SValue out;
    EXPECT_TRUE(Code_GetIndexed(&out, g_pGlobal->FindSlot(1), ARRAY_ROW_STRIDE + 2));
    EXPECT_EQ(out.real, 4.0);
    EXPECT_EQ(g_pGlobal->FindSlot(2)->real, 2.5);
    // The flags read back at the length that was saved.
    EXPECT_EQ(Variable_GlobalFlags_Length(), 10000);
    // The loaded array is written in place through its cell.
    SValue* cell = g_pGlobal->FindSlot(1);
    SRefArray* array = cell->pArray;
    Code_SetIndexed(cell, &element, 0);
    EXPECT_EQ(cell->pArray, array);
}

// Records of another global count: every stored value is read, the slots the
// game has are kept and the flags after them are read where they are.
TEST_F(SavedGlobalsTest, RecordsOfAnotherCountKeepTheGamesSlots) {
    // Both a shorter and a longer record load successfully but report the format change. Slots
    // below the stored count take 100 + i, the rest keep "before", no slot past the game count is
    // created, and the flags {0, 1, 1} are read after all the stored values.
    const int32_t gameCount = Code_Variable_GlobalCount();
    for (int32_t stored : {gameCount - 3, gameCount + 3}) {
        for (int32_t i = 0; i < gameCount; ++i) g_pGlobal->GetOrAddSlot(i)->SetString("before");
        ByteBuffer buffer = Record(stored, {0, 1, 1});
        Code_Error_Reset();
        EXPECT_TRUE(Variable_LoadGlobals(&buffer));
        EXPECT_EQ(LastError(), "Save game format has changed");
        for (int32_t i = 0; i < gameCount; ++i) {
            const SValue* cell = g_pGlobal->FindSlot(i);
            if (i < stored) {
                EXPECT_EQ(cell->real, 100 + i) << stored << " " << i;
            } else {
                EXPECT_STREQ(cell->pString->text, "before") << stored << " " << i;
            }
        }
        EXPECT_EQ(g_pGlobal->FindSlot(gameCount + 1), nullptr);
        EXPECT_EQ(Variable_GlobalFlags_Length(), 3);
        // Flag i answers for id kSlot + i. A flag past the 3 that were read counts as not flagged.
        EXPECT_FALSE(Variable_IsGlobalFlagged(kSlot));
        EXPECT_TRUE(Variable_IsGlobalFlagged(kSlot + 2));
        EXPECT_FALSE(Variable_IsGlobalFlagged(kSlot + 3));
    }
}

// After each damaged record, slot 0 still holds -5 and the flags still number 10000, so loading
// validates the whole record before it changes any slot or flag.
TEST_F(SavedGlobalsTest, DamagedRecordsChangeNothing) {
    const int32_t gameCount = Code_Variable_GlobalCount();
    g_pGlobal->GetOrAddSlot(0)->SetReal(-5.0);
    Variable_GlobalFlags_Init();
    ByteBuffer whole = Record(gameCount, {1, 1});
    std::vector<ByteBuffer> damaged;
    // The cuts fall inside the count, among the values, and inside the last flag.
    for (size_t cut : {size_t(2), size_t(20), whole.bytes.size() - 2}) {
        ByteBuffer b = whole;
        b.bytes.resize(cut);
        damaged.push_back(b);
    }
    ByteBuffer hugeCount;
    hugeCount.WriteS32(0x7FFFFFF0);
    hugeCount.position = 0;
    damaged.push_back(hugeCount);
    ByteBuffer hugeFlags = Record(gameCount, {});
    // With no flags, the last four bytes are the flag count, which is overwritten with 2^30.
    hugeFlags.position = static_cast<int>(hugeFlags.bytes.size()) - 4;
    hugeFlags.WriteS32(1 << 30);
    hugeFlags.position = 0;
    damaged.push_back(hugeFlags);
    // A count of -2 writes no values, and the load must refuse it.
    ByteBuffer negative = Record(-2, {});
    damaged.push_back(negative);

    for (ByteBuffer& buffer : damaged) {
        Code_Error_Reset();
        EXPECT_FALSE(Variable_LoadGlobals(&buffer));
        EXPECT_EQ(LastError(), "Save game format has changed");
        EXPECT_EQ(g_pGlobal->FindSlot(0)->real, -5.0);
        EXPECT_EQ(Variable_GlobalFlags_Length(), 10000);
    }
}

}  // namespace
