#include "Platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define VN_PAGES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VN_PAGES_ASAN 1
#endif
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace MemoryPages {

void* AllocBacked(size_t bytes) {
    if (bytes == 0) return nullptr;
#if VN_PAGES_ASAN
    // The leak checker scans heap blocks for pointers but not private
    // mappings: regions that hold pointers to heap blocks stay on the heap in
    // sanitized builds.
    return calloc(1, bytes);
#else
    void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    // A kernel without the request (before 5.14) answers EINVAL: the pages are
    // then backed on first touch as usual.
    (void)madvise(region, bytes, MADV_POPULATE_WRITE);
    return region;
#endif
}

void Prefault([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#if !VN_PAGES_ASAN
    // Below a few pages the request costs about what the faults would.
    constexpr size_t kSmallest = size_t(4) << 12;
    if (!block || bytes < kSmallest) return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(uintptr_t(page) - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(uintptr_t(page) - 1);
    if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

}  // namespace MemoryPages
