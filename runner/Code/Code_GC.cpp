// The object table, the remembered sets fed by the write barrier and the owner
// stack. Collection itself only runs with the object model on, which this game
// never switches on: those entries return at once.
#include "Code/Code_GC.h"

#include <algorithm>

#include "Code/Code_ScriptObject.h"
#include "Code/Code_Slot.h"
#include "Platform/MemoryManager.h"

bool g_ObjectModel = false;
bool g_GCDisposeOnRecycle = true;
bool GC_MultithreadRequest = false;

namespace {

struct SObjectTable {
    CScriptObject** entries = nullptr;
    int32_t capacity = 0;
    int32_t live = 0;
    int32_t hint = 0;
};
SObjectTable s_table;
uint32_t s_epoch = 0;

// Created on first use so that no allocation happens before the allocator starts.
CPointerSet* s_remembered[GC_GENERATIONS];

CPointerSet& RememberedSet(int32_t generation) {
    CPointerSet*& set = s_remembered[generation];
    if (!set) set = new CPointerSet();
    return *set;
}

struct SOwnerStack {
    CScriptObject** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
SOwnerStack s_owners;

}  // namespace

// ---- barrier and owners ---------------------------------------------------------------

void GC_WriteBarrier(CScriptObject* owner, CScriptObject* object) {
    if (!owner || !object || !g_ObjectModel) return;
    const int32_t older = owner->generation;
    const int32_t younger = object->generation;
    if (older <= younger) return;
    GC_RememberObject(younger, object);
    for (int32_t g = younger + 1; g < older; ++g) GC_RememberObject(g, owner);
}

CScriptObject* GC_CurrentOwner() { return s_owners.count > 0 ? s_owners.items[s_owners.count - 1] : nullptr; }

void GC_PushOwner(CScriptObject* object) {
    if (!g_ObjectModel) return;
    if (s_owners.count == s_owners.capacity) {
        s_owners.capacity = s_owners.capacity ? s_owners.capacity * 2 : 1;
        MemoryManager::SetLength(&s_owners.items, sizeof(CScriptObject*) * static_cast<size_t>(s_owners.capacity),
                                 "../Platform/MemoryManager", __LINE__);
    }
    s_owners.items[s_owners.count++] = object;
}

void GC_PopOwner() {
    if (s_owners.count > 0) --s_owners.count;
}

// ---- object table ---------------------------------------------------------------------

void GC_RegisterObject(CScriptObject* object) {
    if (s_table.live >= s_table.capacity) {
        const int32_t old = s_table.capacity;
        s_table.capacity = old ? old * 3 / 2 : 128;
        MemoryManager::SetLength(&s_table.entries, sizeof(CScriptObject*) * static_cast<size_t>(s_table.capacity),
                                 "../Platform/MemoryManager", __LINE__);
        std::fill(s_table.entries + old, s_table.entries + s_table.capacity, nullptr);
    }
    int32_t entry = -1;
    int32_t i = s_table.hint;
    for (int32_t n = 0; n < s_table.capacity; ++n) {
        if (i >= s_table.capacity) i = 0;
        if (!s_table.entries[i]) {
            entry = i;
            break;
        }
        ++i;
    }
    if (entry >= 0) {
        s_table.entries[entry] = object;
        s_table.hint = entry;
    }
    ++s_table.live;
    object->generation = 0;
    object->creationStamp = s_epoch;
    object->tableIndex = entry;
}

void GC_UnregisterObject(CScriptObject* object) {
    const int32_t index = object->tableIndex;
    if (index < 0) return;
    if (index < s_table.capacity && s_table.entries[index] == object) {
        s_table.entries[index] = nullptr;
        s_table.hint = std::min(s_table.hint, index);
        --s_table.live;
    }
    object->tableIndex = -1;
}

int32_t GC_LiveObjectCount() { return s_table.live; }
int32_t GC_ObjectTableCapacity() { return s_table.capacity; }
CScriptObject* GC_ObjectTableEntry(int32_t index) {
    return (index >= 0 && index < s_table.capacity) ? s_table.entries[index] : nullptr;
}
uint32_t GC_Epoch() { return s_epoch; }

// ---- generations ----------------------------------------------------------------------

void GC_RememberObject(int32_t generation, CScriptObject* object) {
    if (!object || generation < 0 || generation >= GC_GENERATIONS) return;
    RememberedSet(generation).Insert(object, object);
}

void GC_ForgetObject(int32_t generation, CScriptObject* object) {
    if (!object || generation < 0 || generation >= GC_GENERATIONS || !s_remembered[generation]) return;
    s_remembered[generation]->Remove(object);
}

bool GC_IsRemembered(int32_t generation, const CScriptObject* object) {
    if (generation < 0 || generation >= GC_GENERATIONS || !s_remembered[generation]) return false;
    return s_remembered[generation]->Contains(object);
}

void GC_RemoveFromRememberedSets(CScriptObject* object) {
    if (!object) return;
    for (int32_t g = 0; g <= object->generation && g < GC_GENERATIONS; ++g) GC_ForgetObject(g, object);
}

// ---- collection -----------------------------------------------------------------------
// Objects are freed by their owners while the object model is off, so there is
// nothing to trace; the collector itself arrives with the object runtime.

void GC_Collect() {}
void GC_CollectGeneration(int32_t, int32_t, bool) {}
bool GC_FullCollect(CScriptObject*) { return false; }

void GC_Reset() {
    for (CPointerSet* set : s_remembered)
        if (set) set->Clear();
    s_owners.count = 0;
}

void GC_FreeAllObjects() {}
void GC_StartThread() {}
