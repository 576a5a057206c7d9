// Scratch room for the argument copies of a call. Up to kStackArgumentBytes
// they live on the caller's stack (the call road stays free of heap
// allocation); a longer list (a script run on a long array) takes a heap block
// freed when the scope ends, so no argument count can run the stack out.
#pragma once
#include <alloca.h>

#include <cstddef>

#include "Platform/MemoryManager.h"

constexpr size_t kStackArgumentBytes = 4096;

class CArgumentHeap {
public:
    CArgumentHeap() = default;
    ~CArgumentHeap() { MemoryManager::Free(m_block); }
    CArgumentHeap(const CArgumentHeap&) = delete;
    CArgumentHeap& operator=(const CArgumentHeap&) = delete;
    void* Take(size_t bytes) { return m_block = MemoryManager::Alloc(bytes, __FILE__, __LINE__, false); }

private:
    void* m_block = nullptr;
};

// bytes of scratch: the stack when small, else heap's block (null when that
// allocation failed). alloca must run in the calling function's own frame,
// hence a macro.
#define VN_ARGUMENT_SCRATCH(heap, bytes) \
    ((bytes) <= kStackArgumentBytes ? alloca((bytes) > 0 ? (bytes) : 1) : (heap).Take(bytes))
