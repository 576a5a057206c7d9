// Tracked allocator behind every runtime allocation: size-class pools for small
// blocks, guarded system blocks otherwise. Every call carries a source tag
// (file, line), which is not stored. Thread-safe: every operation runs under the
// allocator's recursive mutex.
//
// Pools serve requests of 1 to 512 bytes (classes of 8, 16, ... 512 bytes) and of
// exactly 16384 bytes; a pooled block is aligned to its class size. Other sizes
// (and every request before Init) are system blocks behind a 32-byte header.
// A failed Alloc or ReAlloc calls the failure handler with
// "Memory allocation failed: Attempting to allocate %llu bytes\n" and flag 1.
#pragma once
#include <cstddef>
#include <cstdint>

namespace MemoryManager {

using FailureHandler = void (*)(const char* text, int flag);

// Enables the pools; until then every request is a guarded system block.
void Init();
// Size 0 gives null.
void* Alloc(size_t size, const char* file, int line, bool clear);
// align is a power of two. Size 0 gives null; failure returns null without the handler.
// The block must not be resized with ReAlloc.
void* AllocAligned(size_t size, size_t align, const char* file, int line, bool clear);
// Null block: a cleared Alloc. A size within the block's capacity (pool class
// size or guarded size) returns the same block: blocks never shrink. Otherwise
// the block moves to a new cleared one; on failure null is returned and the old
// block stays valid. Resizing a block this allocator did not hand out stops the program.
void* ReAlloc(void* block, size_t size, const char* file, int line);
// Null does nothing; a pointer the allocator does not know goes to the system free.
void Free(void* block);
// True for live guarded blocks (aligned ones included); false for pooled blocks.
bool IsAllocated(const void* block);

// Resizes the block held in *variable (ReAlloc rules) and stores the result back.
void SetLengthRaw(void** variable, size_t size, const char* file, int line);
template <class T>
inline void SetLength(T** variable, size_t size, const char* file, int line) {
    void* p = *variable;
    SetLengthRaw(&p, size, file, line);
    *variable = static_cast<T*>(p);
}

void SetFailureHandler(FailureHandler handler);
// Reports a request of that many bytes that cannot be met, as a failed Alloc does.
void ReportFailure(size_t size);
void ReportTotal();
void FrameTick();
void MarkStart(int value);

// Totals of guarded (non-pooled) blocks.
int64_t TotalBytes();
int32_t LiveBlocks();

// Size classes, for diagnostics and tests.
constexpr int kPoolCount = 8;
struct SPoolInfo {
    size_t blockSize;
    int32_t usedBlocks;  // handed out
    int32_t freeBlocks;  // on the free list
    int32_t chunks;
};
SPoolInfo GetPoolInfo(int pool);
// Class of a request size, or -1 when that size is not pooled.
int PoolIndexForSize(size_t size);
// Walks every free list; a block outside its pool's chunks stops the program.
void ValidatePools();

}  // namespace MemoryManager

// Labelled scopes of the allocator's statistics; they only mark the log here.
void MemoryScope_Begin(const char* label);
void MemoryScope_End();

#define VN_Alloc(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define VN_AllocClear(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define VN_ReAlloc(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define VN_Free(block) MemoryManager::Free(block)
