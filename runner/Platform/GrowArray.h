// A growable array of plain values (instance pointers, indices): {items,
// capacity, count}, starting at 32 and doubling. Storage comes from the
// tracked allocator and is kept until Free: clearing only resets the count,
// so a list reused every frame stops allocating once grown.
//
// A growth that cannot be had (the allocator refuses, or the count would pass
// INT32_MAX) is reported through the allocator's failure handler, and Add
// answers false with the array as it was: nothing is ever dropped silently.
#pragma once
#include <cstdint>

#include "Platform/MemoryManager.h"

template <class T>
struct TGrowArray {
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    [[nodiscard]] bool Grow() {
        constexpr int32_t kFirst = 32;
        constexpr int64_t kMostItems = INT32_MAX;
        const int64_t grown = capacity ? int64_t(capacity) * 2 : kFirst;
        const int64_t wanted = grown < kMostItems ? grown : kMostItems;
        const size_t bytes = sizeof(T) * static_cast<size_t>(wanted);
        if (wanted <= capacity) {
            MemoryManager::ReportFailure(bytes + sizeof(T));
            return false;
        }
        void* block = MemoryManager::ReAlloc(items, bytes, __FILE__, __LINE__);
        if (!block) return false;  // reported by the allocator; the old block stays
        items = static_cast<T*>(block);
        capacity = static_cast<int32_t>(wanted);
        return true;
    }
    bool Add(T value) {
        if (count == capacity && !Grow()) return false;
        items[count++] = value;
        return true;
    }
    bool Contains(T value) const {
        for (int32_t i = 0; i < count; ++i)
            if (items[i] == value) return true;
        return false;
    }
    // Adds unless the value is already there.
    bool AddOnce(T value) { return Contains(value) || Add(value); }
    // Removes every occurrence, keeping the order of the rest.
    void Remove(T value) {
        int32_t kept = 0;
        for (int32_t i = 0; i < count; ++i)
            if (items[i] != value) items[kept++] = items[i];
        count = kept;
    }
    void Clear() { count = 0; }
    void Free() {
        MemoryManager::Free(items);
        items = nullptr;
        count = capacity = 0;
    }
};
