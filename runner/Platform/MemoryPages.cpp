#include "Platform/MemoryPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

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

#if !VN_PAGES_ASAN
namespace {

// Regions are carved in order from large reservations marked for huge pages
// and backed 2 MiB at a time. A fresh small page costs a fault of its own
// at its first touch even after it was backed (on a virtual machine that
// maps guest pages lazily this is most of the cost of a new instance's
// memory); a huge page is one backing and one mapping for 512 of them.
// Where the system gives no huge pages the same calls back small pages, as
// before. Regions are never returned, so a bump pointer is all the
// bookkeeping; the reservation itself costs address space only.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kReservation = size_t(256) << 20;
constexpr size_t kSmallPage = 4096;

std::mutex s_lock;
char* s_next = nullptr;
char* s_backedEnd = nullptr;
char* s_end = nullptr;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) & ~(to - 1); }

// A region of its own, backed in one request, for what no reservation holds.
void* AllocOwn(size_t bytes) {
    void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    // A kernel without the request (before 5.14) answers EINVAL: the pages are
    // then backed on first touch as usual.
    (void)madvise(region, bytes, MADV_POPULATE_WRITE);
    return region;
}

bool Reserve() {
    void* raw = mmap(nullptr, kReservation + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return false;
    char* start = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(raw), kHugePage));
    (void)madvise(start, kReservation, MADV_HUGEPAGE);
    s_next = s_backedEnd = start;
    s_end = start + kReservation;
    return true;
}

}  // namespace
#endif

void* AllocBacked(size_t bytes) {
    if (bytes == 0) return nullptr;
#if VN_PAGES_ASAN
    // The leak checker scans heap blocks for pointers but not private
    // mappings: regions that hold pointers to heap blocks stay on the heap in
    // sanitized builds.
    return calloc(1, bytes);
#else
    const size_t size = RoundUp(bytes, kSmallPage);
    if (size > kReservation / 4) return AllocOwn(size);
    std::lock_guard<std::mutex> lock(s_lock);
    // What is left of a reservation too small for the request stays unused;
    // at most the rest of one huge page of it was backed.
    if (size_t(s_end - s_next) < size && !Reserve()) return AllocOwn(size);
    char* region = s_next;
    s_next += size;
    if (s_next > s_backedEnd) {
        char* to = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(s_next), kHugePage));
        (void)madvise(s_backedEnd, size_t(to - s_backedEnd), MADV_POPULATE_WRITE);
        s_backedEnd = to;
    }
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
