// Variable names: the resolution list, the global and instance name arrays, the
// instance name hash and the local name lists of the code units.
#include "Variable/Variable_Names.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "Code/Code_Convert.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Script/Script_Main.h"
#include "Code/Code_String.h"
#include "Object/Object_Instance.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Main.h"

// g_NewCodeLayout is set by the header reader (Devize_Header.cpp).
const char* (*Code_Variable_RunningCode)() = nullptr;

namespace {

// Name arrays start with this many slots and grow by whole multiples of it; for example,
// Reserve(20) on a capacity of 8 grows to 16, then to 24.
constexpr int32_t kNameArrayStep = 8;
// NameOf returns this instead of null, so a printed name never comes out empty.
constexpr const char* kUnknownVariable = "<unknown variable>";

// capacity x 0.6 in single precision, truncated.
int32_t GrowthThreshold(int32_t capacity) { return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f); }

// One name per slot (owned copies, null for an empty slot).
struct SNameArray {
    // There are capacity entries. Each is either null or an owned copy made by String_Dup and
    // released with Code_Free.
    char** names = nullptr;
    int32_t capacity = 0;
    // One past the highest index ever Set. IndexOf and FreeSlot scan only below it, while Get
    // accepts any index below capacity.
    int32_t count = 0;

    // Frees every slot up to capacity, not just up to count, then zeroes the fields so Reset or
    // another Free can follow.
    void Free() {
        for (int32_t i = 0; i < capacity; ++i) Code_Free(names[i]);
        VN_Free(names);
        names = nullptr;
        capacity = count = 0;
    }
    // Discards all names. A capacity of zero or less leaves an empty array.
    void Reset(int32_t newCapacity) {
        Free();
        if (newCapacity <= 0) return;
        names = static_cast<char**>(VN_AllocClear(sizeof(char*) * static_cast<size_t>(newCapacity)));
        // A failed allocation leaves an empty table, never a capacity without one.
        capacity = names ? newCapacity : 0;
    }
    // Room for index; grows by whole steps.
    void Reserve(int32_t index) {
        // Slots added here are set to null so that Free, IndexOf and FreeSlot treat them as empty.
        if (index < capacity) return;
        int32_t newCapacity = capacity;
        while (newCapacity <= index) newCapacity += kNameArrayStep;
        MemoryManager::SetLength(&names, sizeof(char*) * static_cast<size_t>(newCapacity), __FILE__, __LINE__);
        for (int32_t i = capacity; i < newCapacity; ++i) names[i] = nullptr;
        capacity = newCapacity;
    }
    // Replaces any name already at the index. For example, Set(10, "x") with count 3 makes the
    // count 11, leaves slots 3 to 9 null, and FreeSlot then answers 3.
    void Set(int32_t index, const char* name) {
        Reserve(index);
        Code_Free(names[index]);
        names[index] = String_Dup(name);
        if (count < index + 1) count = index + 1;
    }
    // A linear search returning the lowest index holding that name. Null slots are skipped.
    int32_t IndexOf(const char* name) const {
        for (int32_t i = 0; i < count; ++i)
            if (names[i] && strcmp(names[i], name) == 0) return i;
        return -1;
    }
    // The first empty slot below the count, else the end.
    int32_t FreeSlot() const {
        for (int32_t i = 0; i < count; ++i)
            if (!names[i]) return i;
        return count;
    }
    // Indices between count and capacity read as null, like empty slots.
    const char* Get(int32_t index) const { return (index >= 0 && index < capacity) ? names[index] : nullptr; }
};

// A code unit's name with its local names in slot order. Position i answers for id 100000 + i.
struct SLocalNames {
    char* codeName;
    std::vector<char*> names;
};

struct SNameTables {
    SNameArray globals;
    SNameArray instances;
    CVariableNameHash instanceHash;
    // Names in order of first resolution, with an index of their positions.
    std::vector<char*> resolution;
    CVariableNameHash resolutionIndex;
    std::vector<SLocalNames> locals;
    int32_t globalCount = 0;
    int32_t instanceCount = 0;

    // The 8-slot arrays give names set before Code_Variable_Init some room. The global array grows
    // on demand, but the instance array accepts only indices below its capacity.
    SNameTables() {
        globals.Reset(kNameArrayStep);
        instances.Reset(kNameArrayStep);
    }
};

// The first call constructs the tables. Code_Variable_Free empties them but keeps the object.
SNameTables& Tables() {
    // Never destroyed: names are looked up until the very end of the process.
    static SNameTables* tables = new SNameTables();
    return *tables;
}

// Frees each code name and every local name it owns, then empties the list.
void FreeLocals(std::vector<SLocalNames>& locals) {
    for (SLocalNames& list : locals) {
        Code_Free(list.codeName);
        for (char* name : list.names) Code_Free(name);
    }
    locals.clear();
}

// Answers the first list whose code name matches exactly. A null code name finds nothing.
const SLocalNames* FindLocals(const char* codeName) {
    if (!codeName) return nullptr;
    for (const SLocalNames& list : Tables().locals)
        if (list.codeName && strcmp(list.codeName, codeName) == 0) return &list;
    return nullptr;
}

// Compares pointers only. When there is no object or no global instance, the answer is false.
bool IsGlobalInstance(const CScriptObject* object) {
    return object && g_pGlobal && object == static_cast<const CScriptObject*>(g_pGlobal);
}

}  // namespace

// ---- name hash ------------------------------------------------------------------------

uint32_t CVariableNameHash::HashName(const char* name) {
    uint32_t h = MurmurHash3_String(name) & 0x7FFFFFFFu;
    // 0 marks an empty entry; such a name must still be reachable.
    return h ? h : 1u;
}

// The capacity must be a power of two, because buckets are chosen with mask = capacity - 1. For
// example, 128 gives mask 127 and threshold 76 (76.8 truncated). The zeroed entries all read as
// empty.
void CVariableNameHash::Init(int32_t newCapacity) {
    Free();
    capacity = newCapacity;
    mask = newCapacity - 1;
    threshold = GrowthThreshold(newCapacity);
    count = 0;
    entries = static_cast<SEntry*>(VN_AllocClear(sizeof(SEntry) * static_cast<size_t>(newCapacity)));
}

// Only entries with a non-zero hash own a name.
void CVariableNameHash::Free() {
    for (int32_t i = 0; i < capacity; ++i)
        if (entries[i].hash) Code_Free(entries[i].name);
    VN_Free(entries);
    entries = nullptr;
    capacity = count = mask = threshold = 0;
}

// Robin-hood placement. The distance counts probes from the travelling entry's home bucket, and
// own is how far the resident sits from its home. When the resident sits closer to home, the two
// swap and the resident travels on. For example, with mask 7, a resident at bucket 5 with home 5
// (own 0) meets an entry of home 4 at distance 1: they swap, and the resident continues from
// bucket 6. The loop ends only at an empty bucket, and Insert's growth keeps at least one empty
// bucket.
void CVariableNameHash::Place(SEntry entry) {
    const uint32_t m = static_cast<uint32_t>(mask);
    uint32_t i = entry.hash & m;
    for (uint32_t distance = 0;; ++distance) {
        SEntry& e = entries[i];
        if (e.hash == 0) {
            e = entry;
            return;
        }
        const uint32_t own = (i - e.hash) & m;
        if (own < distance) {
            std::swap(e, entry);
            distance = own;
        }
        i = (i + 1) & m;
    }
}

// The entries move together with their name pointers, so the old array is freed without freeing
// any names, and the count stays the same.
void CVariableNameHash::Grow() {
    SEntry* old = entries;
    const int32_t oldCapacity = capacity;
    capacity *= 2;
    mask = capacity - 1;
    threshold = GrowthThreshold(capacity);
    entries = static_cast<SEntry*>(VN_AllocClear(sizeof(SEntry) * static_cast<size_t>(capacity)));
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash) Place(old[i]);
    VN_Free(old);
}

// Growth is checked before counting. With 128 buckets, count 77 exceeds 76, so the 78th insert
// first doubles the table to 256. No check for duplicates is made here.
void CVariableNameHash::Insert(const char* name, int32_t slot) {
    if (!name) return;
    if (!entries) Init(128);
    if (count > threshold) Grow();
    ++count;
    Place(SEntry{slot, String_Dup(name), HashName(name)});
}

// The probe stops at an empty bucket, or at a resident closer to its home than the current
// distance. Robin-hood order means the name cannot lie beyond that point. Hashes are compared
// before the strings.
int32_t CVariableNameHash::Find(const char* name) const {
    if (!name || !entries) return -1;
    const uint32_t h = HashName(name);
    const uint32_t m = static_cast<uint32_t>(mask);
    uint32_t i = h & m;
    for (uint32_t distance = 0;; ++distance) {
        const SEntry& e = entries[i];
        if (e.hash == 0 || ((i - e.hash) & m) < distance) return -1;
        if (e.hash == h && strcmp(e.name, name) == 0) return e.slot;
        i = (i + 1) & m;
    }
}

// A linear scan over the buckets, so "first" means bucket order, not insertion order.
const char* CVariableNameHash::NameOf(int32_t slot) const {
    for (int32_t i = 0; i < capacity; ++i)
        if (entries[i].hash && entries[i].slot == slot) return entries[i].name;
    return nullptr;
}

// ---- tables ---------------------------------------------------------------------------

void Code_Variable_Init(int32_t globalCount, int32_t instanceCount) {
    SNameTables& t = Tables();
    // Reset discards the previous names. The resolution list and the local lists are left as they
    // were.
    t.globals.Reset(globalCount);
    t.instances.Reset(instanceCount);
    // Init also frees the names the old hash held.
    t.instanceHash.Init(128);
    t.globalCount = globalCount > 0 ? globalCount : 0;
    t.instanceCount = instanceCount > 0 ? instanceCount : 0;
}

void Code_Variable_Free() {
    SNameTables& t = Tables();
    t.globals.Free();
    t.instances.Free();
    t.instanceHash.Free();
    for (char* name : t.resolution) Code_Free(name);
    t.resolution.clear();
    t.resolutionIndex.Free();
    FreeLocals(t.locals);
    t.globalCount = t.instanceCount = 0;
}

int32_t Code_Variable_GlobalCount() { return Tables().globalCount; }
int32_t Code_Variable_InstanceCount() { return Tables().instanceCount; }

int32_t Code_Variable_SetName(const char* name, int32_t scope, int32_t index) {
    SNameTables& t = Tables();
    switch (scope) {
        case VARIABLE_SCOPE_INSTANCE:
            // Instance names outside the array's capacity are not stored in the array, but they
            // still go into the hash below. Code_Variable_InstanceSlotName reads them from there.
            if (index >= 0 && index < t.instances.capacity) t.instances.Set(index, name);
            t.instanceHash.Insert(name, index);
            return VARIABLE_SLOT_BASE + index;
        case VARIABLE_SCOPE_GLOBAL:
            // The array grows to the index rather than write past its end.
            if (index >= 0) t.globals.Set(index, name);
            return VARIABLE_SLOT_BASE + index;
        // The lookup order is global names, then instance names, then built-ins. A built-in match
        // returns its index with no 100000 added, and no match returns -1.
        case VARIABLE_SCOPE_LOOKUP: {
            if (!name) return -1;
            int32_t i = t.globals.IndexOf(name);
            if (i >= 0) return VARIABLE_SLOT_BASE + i;
            int32_t slot = t.instanceHash.Find(name);
            if (slot >= 0) return VARIABLE_SLOT_BASE + slot;
            return Variable_BuiltIn_Find(name);
        }
        default:
            // Any other scope stores nothing and only forms the id.
            return VARIABLE_SLOT_BASE + index;
    }
}

// Built-ins are checked first, so they never enter the resolution list. For example, new names "a"
// and then "b" get 100000 and 100001, and "a" asked again gets 100000.
int32_t Code_Variable_FindOrAdd(const char* name) {
    if (!name) return -1;
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    SNameTables& t = Tables();
    int32_t position = t.resolutionIndex.Find(name);
    if (position < 0) {
        position = static_cast<int32_t>(t.resolution.size());
        t.resolution.push_back(String_Dup(name));
        t.resolutionIndex.Insert(name, position);
    }
    return VARIABLE_SLOT_BASE + position;
}

int32_t Code_Variable_SlotOf(const CScriptObject* instance, const char* name) {
    if (!name) return -1;
    // Only the global instance without the object model uses the global name array. Every other
    // object, including the global instance under the object model, uses the instance hash. The
    // result is a bare slot, without 100000 added.
    if (IsGlobalInstance(instance) && !g_ObjectModel) return Tables().globals.IndexOf(name);
    return Tables().instanceHash.Find(name);
}

int32_t Code_Variable_SlotOfOrAdd(const CScriptObject* instance, const char* name) {
    if (!name) return -1;
    SNameTables& t = Tables();
    int32_t slot = Code_Variable_SlotOf(instance, name);
    if (slot >= 0) return slot;
    // A new name takes the first empty slot below the count, else the next slot. Instance names go
    // into both the array and the hash, so both lookups see them.
    if (IsGlobalInstance(instance) && !g_ObjectModel) {
        slot = t.globals.FreeSlot();
        t.globals.Set(slot, name);
        return slot;
    }
    slot = t.instances.FreeSlot();
    t.instances.Set(slot, name);
    t.instanceHash.Insert(name, slot);
    return slot;
}

const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id) {
    // Ids below 100000 go to the built-in table, which answers unknown indices with its own text.
    if (id < VARIABLE_SLOT_BASE) return Variable_BuiltIn_GetName(id);
    return Code_Variable_NameOf(codeName, scope, id);
}

const char* Code_Variable_InstanceSlotName(int32_t slot) {
    const SNameTables& t = Tables();
    if (slot < 0) return nullptr;
    // Slots below the count come from the array. Higher slots can exist only in the hash, having
    // been named by SetName beyond the array's capacity.
    return slot < t.instances.count ? t.instances.Get(slot) : t.instanceHash.NameOf(slot);
}

const char* Code_Variable_NameOf(const char* codeName, int32_t scope, int32_t id) {
    if (id < VARIABLE_SLOT_BASE) return kUnknownVariable;
    const SNameTables& t = Tables();
    const int32_t n = id - VARIABLE_SLOT_BASE;
    const char* name = nullptr;
    // In the old layout an id indexes the resolution list whatever the scope is.
    if (!g_NewCodeLayout) {
        if (n < static_cast<int32_t>(t.resolution.size())) name = t.resolution[n];
    } else if (scope == VARIABLE_SCOPE_LOCAL || scope == VARIABLE_SCOPE_LOCAL_ALT) {
        const SLocalNames* list = FindLocals(codeName);
        // A method's locals are listed under its script's name.
        if (!list && g_ObjectModel && codeName) {
            if (const CScript* script = Script_FindMethod(codeName)) {
                char scriptName[256];
                // snprintf cuts the formatted name to fit the 256-byte buffer.
                snprintf(scriptName, sizeof scriptName, "vnx_Script_%s", script->m_pName ? script->m_pName : "");
                list = FindLocals(scriptName);
            }
        }
        if (list && n < static_cast<int32_t>(list->names.size())) name = list->names[n];
    } else if (scope == VARIABLE_SCOPE_GLOBAL) {
        name = t.globals.Get(n);
    } else if (scope == VARIABLE_SCOPE_INSTANCE || scope == -9 || scope == -11 || scope > VARIABLE_SLOT_BASE) {
        name = (n < t.instances.count) ? t.instances.Get(n) : t.instanceHash.NameOf(n);
    }
    // Callers print the name: an empty slot reads as unknown rather than null.
    return name ? name : kUnknownVariable;
}

bool Code_Variable_LoadLocals(const uint8_t* data, size_t length, const uint8_t* archive, size_t archiveSize) {
    size_t position = 0;
    // Reads little-endian values. The first test stops a position past the end from wrapping the
    // subtraction, so, for example, length 10 at position 8 leaves 2 bytes and fails.
    auto readU32 = [&](uint32_t* out) {
        if (position > length || length - position < 4) return false;
        const uint8_t* p = data + position;
        *out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        position += 4;
        return true;
    };
    // A text of the archive: its offset inside and a terminating NUL before the end.
    auto textAt = [&](uint32_t offset) -> const char* {
        // The offset must lie inside the archive, and a NUL must follow before the archive ends;
        // otherwise the answer is null.
        if (!archive || offset >= archiveSize) return nullptr;
        const void* end = memchr(archive + offset, 0, archiveSize - offset);
        return end ? reinterpret_cast<const char*>(archive + offset) : nullptr;
    };
    // Read whole before anything is replaced: a malformed block keeps the old lists.
    std::vector<SLocalNames> parsed;
    auto fail = [&]() {
        FreeLocals(parsed);
        return false;
    };
    uint32_t unitCount;
    // The layout is a unit count, then per unit a name count and a code-name offset, followed by
    // one pair per name: an index that is not used and a name offset.
    if (!data || !readU32(&unitCount)) return false;
    for (uint32_t u = 0; u < unitCount; ++u) {
        uint32_t nameCount, codeNameOffset;
        if (!readU32(&nameCount) || !readU32(&codeNameOffset)) return fail();
        // Each name takes 8 bytes: a count beyond the data is malformed.
        if (nameCount > (length - position) / 8) return fail();
        const char* codeName = textAt(codeNameOffset);
        if (!codeName) return fail();
        SLocalNames list{String_Dup(codeName), {}};
        list.names.reserve(nameCount);
        for (uint32_t i = 0; i < nameCount; ++i) {
            uint32_t unusedIndex = 0, nameOffset = 0;
            // In range: the count was checked against the bytes left.
            readU32(&unusedIndex);
            readU32(&nameOffset);
            const char* name = textAt(nameOffset);
            // A name whose offset does not resolve is stored as an empty copy, and the block still
            // loads.
            list.names.push_back(String_Dup(name ? name : ""));
        }
        parsed.push_back(std::move(list));
    }
    SNameTables& t = Tables();
    // The old lists are freed only once every unit has been parsed.
    FreeLocals(t.locals);
    t.locals.swap(parsed);
    return true;
}

// Does nothing. The tables remain until Code_Variable_Free.
void Code_Variable_End() {}

int32_t Code_Variable_LocalListCount() { return int32_t(Tables().locals.size()); }

// Leaves nameCount untouched when the list number is out of range.
const char* Code_Variable_LocalList(int32_t list, int32_t* nameCount) {
    const std::vector<SLocalNames>& locals = Tables().locals;
    if (list < 0 || size_t(list) >= locals.size()) return nullptr;
    if (nameCount) *nameCount = int32_t(locals[size_t(list)].names.size());
    return locals[size_t(list)].codeName;
}

const char* Code_Variable_LocalName(int32_t list, int32_t i) {
    const std::vector<SLocalNames>& locals = Tables().locals;
    if (list < 0 || size_t(list) >= locals.size() || i < 0 || size_t(i) >= locals[size_t(list)].names.size())
        return nullptr;
    return locals[size_t(list)].names[size_t(i)];
}

// ---- ids by name ----------------------------------------------------------------------

int32_t Code_Variable_FindByName(const char* name, int32_t scope) {
    if (!name) return -1;
    // Every scope tries the built-ins first. Instance, global and local ids share the range 100000
    // + n, so an id found with scope 3 does not tell which scope matched.
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    const SNameTables& t = Tables();
    if (scope == VARIABLE_FIND_INSTANCE || scope == VARIABLE_FIND_ANY) {
        int32_t slot = t.instanceHash.Find(name);
        if (slot >= 0) return VARIABLE_SLOT_BASE + slot;
    }
    if (scope == VARIABLE_FIND_GLOBAL || scope == VARIABLE_FIND_ANY) {
        int32_t i = t.globals.IndexOf(name);
        if (i >= 0) return VARIABLE_SLOT_BASE + i;
    }
    if (scope == VARIABLE_FIND_LOCAL || scope == VARIABLE_FIND_ANY) {
        // Locals are searched only when the hook is set and the running code unit has a list.
        const SLocalNames* list = Code_Variable_RunningCode ? FindLocals(Code_Variable_RunningCode()) : nullptr;
        if (list) {
            for (size_t i = 0; i < list->names.size(); ++i)
                if (strcmp(list->names[i], name) == 0) return VARIABLE_SLOT_BASE + static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Unlike Code_Variable_FindByName, returns the bare slot with no 100000 added.
int32_t Code_Variable_FindInstanceName(const char* name) { return Tables().instanceHash.Find(name); }
