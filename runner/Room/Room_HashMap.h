// CHashMap: the int32-keyed map a room keeps for its layers, its elements and
// its instance elements. Open addressing with robin-hood probing over a
// power-of-two entry array; the map grows (doubling, every entry placed again)
// before an insert when the count exceeds 0.6 of the capacity.
//
// The hash of a key is the one the slot maps use (1 + key x 2654435761 in 32
// bits, low 31 bits, never 0). Lookups compare the key as well as the hash:
// two keys 2^31 apart share a reduced hash, and an id read from the archive can
// be any int32.
#pragma once
#include <cstdint>

#include "Code/Code_Slot.h"

struct SHashMapEntry {
    void* value;
    int32_t key;
    uint32_t hash;  // 0: empty
};

class CHashMapBase {
public:
    explicit CHashMapBase(int32_t capacity);
    ~CHashMapBase();
    CHashMapBase(const CHashMapBase&) = delete;
    CHashMapBase& operator=(const CHashMapBase&) = delete;

    void* FindValue(int32_t key) const {
        if (!m_entries) return nullptr;
        const uint32_t h = SlotMap_Hash(key);
        const uint32_t m = static_cast<uint32_t>(m_mask);
        uint32_t i = h & m;
        for (uint32_t distance = 0;; ++distance) {
            const SHashMapEntry& e = m_entries[i];
            if (e.hash == 0) return nullptr;
            if (e.hash == h && e.key == key) return e.value;
            // An entry nearer its home than we are to ours ends the probe: the
            // key would have displaced it.
            if (((i - e.hash) & m) < distance) return nullptr;
            i = (i + 1) & m;
        }
    }
    // Asks for the line of the key's home entry ahead of a lookup or insert.
    void PrefetchHome(int32_t key) const {
        if (m_entries) __builtin_prefetch(&m_entries[SlotMap_Hash(key) & static_cast<uint32_t>(m_mask)], 1);
    }
    // Enters the value under the key, replacing the value of an equal key.
    void InsertValue(int32_t key, void* value);
    // Removes the key; an absent key changes nothing.
    void Delete(int32_t key);

    // Empties the map into a fresh zeroed entry array of the capacity it keeps.
    void Reset();
    // Frees the entry array; the capacity is kept for the next Reset.
    void FreeEntries();

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    int32_t Threshold() const { return m_threshold; }

private:
    void Grow();
    void Place(SHashMapEntry entry);

    int32_t m_capacity;   // power of two
    int32_t m_count;
    int32_t m_mask;       // capacity - 1
    int32_t m_threshold;  // capacity x 0.6, truncated
    SHashMapEntry* m_entries;
};

template <class T>
class CHashMap : public CHashMapBase {
public:
    explicit CHashMap(int32_t capacity = 128) : CHashMapBase(capacity) {}
    T* Find(int32_t key) const { return static_cast<T*>(FindValue(key)); }
    void Insert(int32_t key, T* value) { InsertValue(key, value); }
};
