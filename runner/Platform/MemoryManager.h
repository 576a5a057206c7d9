// Tracked allocator behind every runtime allocation: size-class pools for small
// blocks, guarded system blocks otherwise. Every call carries a source tag.
#pragma once
#include <cstddef>
#include <cstdint>

namespace MemoryManager {

using FailureHandler = void (*)(const char* text, int flag);

void Init();
void* Alloc(size_t size, const char* file, int line, bool clear);
void* AllocAligned(size_t size, size_t align, const char* file, int line, bool clear);
void* ReAlloc(void* block, size_t size, const char* file, int line);
void Free(void* block);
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
void ReportTotal();
void FrameTick();
void MarkStart(int value);

// Totals of guarded (non-pooled) blocks.
int64_t TotalBytes();
int32_t LiveBlocks();

}  // namespace MemoryManager

// Labelled scopes of the allocator's statistics; they only mark the log here.
void MemoryScope_Begin(const char* label);
void MemoryScope_End();

#define VN_Alloc(size) MemoryManager::Alloc((size), __FILE__, __LINE__, false)
#define VN_AllocClear(size) MemoryManager::Alloc((size), __FILE__, __LINE__, true)
#define VN_ReAlloc(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
#define VN_Free(block) MemoryManager::Free(block)
