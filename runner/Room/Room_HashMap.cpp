/*
 * Maps int32 keys to pointers in one array where a hash of 0 marks an empty slot and each probe
 * starts at hash & mask, stepping on with wrap-around. InsertValue counts first, grows past the
 * threshold, then lets Place keep robin-hood order; Delete pulls the displaced run behind a
 * removed key back. After FreeEntries the next InsertValue calls Reset to allocate again.
 */
#include "Room/Room_HashMap.h"

#include <utility>

#include "Platform/MemoryManager.h"

namespace {
// Example: capacity 128 gives 76, so 77 entries fit before the next insert doubles the map.
int32_t GrowthThreshold(int32_t capacity) { return static_cast<int32_t>(static_cast<double>(capacity) * 0.6); }

SHashMapEntry* NewEntries(int32_t capacity) {
    return static_cast<SHashMapEntry*>(VN_AllocClear(sizeof(SHashMapEntry) * static_cast<size_t>(capacity)));
}
}  // namespace

CHashMapBase::CHashMapBase(int32_t capacity)
    : m_capacity(capacity), m_count(0), m_mask(capacity - 1), m_threshold(GrowthThreshold(capacity)), m_entries(NewEntries(capacity)) {}

CHashMapBase::~CHashMapBase() { VN_Free(m_entries); }

void CHashMapBase::Place(SHashMapEntry entry) {
    const uint32_t m = static_cast<uint32_t>(m_mask);
    uint32_t i = entry.hash & m;
    bool carriesOwn = true;  // the carried entry is still the one being inserted
    for (uint32_t distance = 0;; ++distance) {
        SHashMapEntry& e = m_entries[i];
        if (e.hash == 0) {
            e = entry;
            return;
        }
        if (carriesOwn && e.hash == entry.hash && e.key == entry.key) {
            e.value = entry.value;
            // InsertValue already counted it.
            --m_count;
            return;
        }
        // Resident's distance from home: with mask 7, home 6 at slot 1 is (1 - 6) & 7 = 3.
        const uint32_t own = (i - e.hash) & m;
        if (own < distance) {
            std::swap(e, entry);
            distance = own;
            carriesOwn = false;
        }
        i = (i + 1) & m;
    }
}

void CHashMapBase::Grow() {
    SHashMapEntry* old = m_entries;
    const int32_t oldCapacity = m_capacity;
    m_capacity *= 2;
    m_mask = m_capacity - 1;
    m_threshold = GrowthThreshold(m_capacity);
    m_entries = NewEntries(m_capacity);
    m_count = 0;
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash) {
            ++m_count;
            Place(old[i]);
        }
    VN_Free(old);
}

void CHashMapBase::InsertValue(int32_t key, void* value) {
    if (!m_entries) Reset();
    // The count test runs before the key is looked for, so replacing a value can also grow the
    // map.
    if (m_count > m_threshold) Grow();
    ++m_count;
    Place(SHashMapEntry{value, key, SlotMap_Hash(key)});
}

void CHashMapBase::Delete(int32_t key) {
    if (!m_entries) return;
    const uint32_t h = SlotMap_Hash(key);
    const uint32_t m = static_cast<uint32_t>(m_mask);
    uint32_t i = h & m;
    for (uint32_t distance = 0;; ++distance) {
        const SHashMapEntry& e = m_entries[i];
        if (e.hash == 0 || ((i - e.hash) & m) < distance) return;
        if (e.hash == h && e.key == key) break;
        i = (i + 1) & m;
    }
    // Shift the following entries back while they are away from their home.
    for (;;) {
        const uint32_t next = (i + 1) & m;
        const SHashMapEntry& n = m_entries[next];
        // Only displaced entries move back; one at its home, or an empty slot, ends the run.
        if (n.hash == 0 || ((next - n.hash) & m) == 0) break;
        m_entries[i] = n;
        i = next;
    }
    m_entries[i] = SHashMapEntry{nullptr, 0, 0};
    --m_count;
}

void CHashMapBase::Reset() {
    VN_Free(m_entries);
    m_entries = NewEntries(m_capacity);
    m_count = 0;
    m_mask = m_capacity - 1;
    m_threshold = GrowthThreshold(m_capacity);
}

void CHashMapBase::FreeEntries() {
    VN_Free(m_entries);
    m_entries = nullptr;
    m_count = 0;
}
