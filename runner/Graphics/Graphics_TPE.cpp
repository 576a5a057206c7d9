/*
 * Maps texture page entries to TPE handles, each an index into one slot table plus that slot's
 * generation. Archive records are borrowed and found by address, so a record keeps one handle
 * while it stays in the table. Copies made by TPE_CreateOwn are owned and deleted on release.
 * Releasing a slot raises its generation and queues the index for reuse, so older handles to it
 * stop resolving.
 */
#include "Graphics/Graphics_TPE.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace {
struct Slot {
    STexturePageEntry* entry = nullptr;
    uint32_t generation = 0;
    // Owned entries are deleted when the slot is released or the table is destroyed.
    bool own = false;
};

struct Table {
    std::vector<Slot> slots;
    std::vector<int32_t> freeSlots;
    std::unordered_map<const STexturePageEntry*, int32_t> archiveIndex;
    int live = 0;
    ~Table() {
        for (Slot& s : slots)
            if (s.own) delete s.entry;
    }
};

Table& Entries() {
    static Table table;
    return table;
}

TPE Insert(STexturePageEntry* entry, bool own) {
    Table& t = Entries();
    int32_t index;
    // Freed slots are reused last-freed first; the slot keeps the generation Release already
    // raised.
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<int32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& s = t.slots[static_cast<size_t>(index)];
    s.entry = entry;
    s.own = own;
    ++t.live;
    return TPE{index, s.generation};
}

Slot* Lookup(TPE h) {
    Table& t = Entries();
    if (h.index < 0 || static_cast<size_t>(h.index) >= t.slots.size()) return nullptr;
    Slot& s = t.slots[static_cast<size_t>(h.index)];
    // Example: handle {3, 0} is refused once slot 3 has been released, since its generation is now
    // 1, even after the slot is reused.
    if (!s.entry || s.generation != h.generation) return nullptr;
    return &s;
}

void Release(Table& t, int32_t index) {
    Slot& s = t.slots[static_cast<size_t>(index)];
    if (s.own) delete s.entry;
    else t.archiveIndex.erase(s.entry);
    s.entry = nullptr;
    s.own = false;
    ++s.generation;
    t.freeSlots.push_back(index);
    --t.live;
}
}  // namespace

TPE TPE_FromArchive(STexturePageEntry* record) {
    if (!record) return TPE{};
    Table& t = Entries();
    auto found = t.archiveIndex.find(record);
    if (found != t.archiveIndex.end()) {
        const Slot& s = t.slots[static_cast<size_t>(found->second)];
        return TPE{found->second, s.generation};
    }
    TPE h = Insert(record, false);
    t.archiveIndex.emplace(record, h.index);
    return h;
}

TPE TPE_CreateOwn(const STexturePageEntry& value) { return Insert(new STexturePageEntry(value), true); }

void TPE_Free(TPE handle) {
    // Archive records are shared by every resource that names them: only the
    // game end forgets them.
    Slot* s = Lookup(handle);
    if (s && s->own) Release(Entries(), handle.index);
}

STexturePageEntry* TPE_Get(TPE handle) {
    Slot* s = Lookup(handle);
    return s ? s->entry : nullptr;
}

bool TPE_IsOwn(TPE handle) {
    Slot* s = Lookup(handle);
    return s && s->own;
}

// Archive records are released too, so every handle given out so far stops resolving.
void TPE_FreeAll() {
    Table& t = Entries();
    for (size_t i = 0; i < t.slots.size(); ++i)
        if (t.slots[i].entry) Release(t, static_cast<int32_t>(i));
}

int TPE_LiveCount() { return Entries().live; }
