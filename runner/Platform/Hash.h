// Name hashing shared by the runner's name maps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// 32-bit MurmurHash3 (x86 variant, seed 0) over the text's bytes without the NUL.
uint32_t MurmurHash3_String(const char* text);
uint32_t MurmurHash3_Bytes(const void* data, size_t length, uint32_t seed);

// 1 when both texts are equal byte for byte.
int StringKeyEqual(const char* a, const char* b);

// Name -> index map of a resource store: robin-hood open addressing with linear
// probing over the low 31 bits of the name's hash. Unlike a hash-only map, a
// lookup compares the names, so two names whose hashes collide never answer each
// other's index. A name may be present at several indices (two resources of the
// same name); a lookup answers the lowest of them. Keys are not copied: the
// caller keeps each name alive until it removes it.
class CNameIndexMap {
public:
    explicit CNameIndexMap(int capacity = 128);

    void Clear();  // keeps the capacity
    void Insert(const char* name, int index);
    // Removes the entry for exactly this (name, index) pair; false when absent.
    bool Remove(const char* name, int index);
    // Lowest index stored under the name, or -1.
    int Find(const char* name) const;
    int Count() const { return m_count; }
    int Capacity() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        uint32_t hash;  // 0 marks an empty bucket
        int index;
        const char* name;
    };
    static uint32_t KeyHash(const char* name);
    int Distance(uint32_t hash, size_t position) const;
    void Grow();
    void Place(Entry entry);

    std::vector<Entry> m_entries;
    int m_count = 0;
    int m_threshold = 0;
};
