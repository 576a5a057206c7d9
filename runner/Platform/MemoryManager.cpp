// Placeholder allocator (system heap); the pooled allocator replaces it.
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>

namespace MemoryManager {
static FailureHandler s_handler;
void Init() {}
void* Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    return clear ? calloc(1, size) : malloc(size);
}
void* AllocAligned(size_t size, size_t align, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    void* p = aligned_alloc(align, (size + align - 1) / align * align);
    if (p && clear) memset(p, 0, size);
    return p;
}
void* ReAlloc(void* block, size_t size, const char*, int) { return realloc(block, size); }
void Free(void* block) { free(block); }
bool IsAllocated(const void*) { return false; }
void SetLengthRaw(void** variable, size_t size, const char* file, int line) { *variable = ReAlloc(*variable, size, file, line); }
void SetFailureHandler(FailureHandler handler) { s_handler = handler; }
void ReportTotal() {}
void FrameTick() {}
void MarkStart(int) {}
int64_t TotalBytes() { return 0; }
int32_t LiveBlocks() { return 0; }
}  // namespace MemoryManager

void MemoryScope_Begin(const char*) {}
void MemoryScope_End() {}
