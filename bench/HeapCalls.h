// Counts the C library's allocations while a measured loop runs: a benchmark
// program includes this in exactly one of its files, sets s_countHeap around
// the loop and reads s_heapCalls. Left out under the address sanitizer, which
// owns the allocator.
#pragma once
#include <cstddef>
#include <cstdint>

namespace {

bool s_countHeap = false;
int64_t s_heapCalls = 0;

}  // namespace

#if !defined(VN_ASAN)
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
    if (s_countHeap) ++s_heapCalls;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    if (s_countHeap) ++s_heapCalls;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    if (s_countHeap) ++s_heapCalls;
    return __libc_realloc(block, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    if (s_countHeap) ++s_heapCalls;
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    if (s_countHeap) ++s_heapCalls;
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (s_countHeap) ++s_heapCalls;
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif
