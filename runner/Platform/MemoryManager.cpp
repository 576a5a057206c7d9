// Tracked allocator: eight size-class pools carved from large chunks, guarded
// system blocks for everything else, one failure handler.
//
// Guarded block (system block of size + 32 bytes; the caller gets raw + 32):
//   +0  u64 zero
//   +8  u32 requested size, low 32 bits
//   +12 u32 0xDEADC0DE
//   +16 u32 0xBAADB00B
//   +20 u32 requested size, high 32 bits
//   +24 8 bytes zero
// The words below a guarded address are all written, so stale words of an
// earlier block at the same place can never pass for an aligned marker.
//
// Aligned block moved forward from its underlying block: u32 0x1234ABCD at
// aligned - 8 and (offset from the underlying user address | 0x80000000) at
// aligned - 4.
//
// Pool chunk: a 16-byte head {next chunk, owning pool} and a data region of
// (P + 1) * B bytes filled with 0x78, holding P - 1 blocks aligned to B.
// Chunks are page-backed regions, kept for the life of the program.
//
// Under AddressSanitizer every pool block is poisoned while it is free and only
// its requested bytes are addressable while it is live, so overruns, use after
// free and double frees of pooled blocks are reported like those of system blocks.
#include "Platform/MemoryManager.h"
#include "Platform/MemoryPages.h"
#include "Platform/MemoryResize.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "Platform/DebugConsole.h"

#if defined(__SANITIZE_ADDRESS__)
#define VN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VN_ASAN 1
#endif
#endif
#if VN_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace MemoryManager {
namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kChunkHeadSize = 16;
constexpr uint32_t kGuardWord0 = 0xDEADC0DEu;
constexpr uint32_t kGuardWord1 = 0xBAADB00Bu;
constexpr uint32_t kAlignMarker = 0x1234ABCDu;
constexpr uint32_t kAlignOffsetFlag = 0x80000000u;
constexpr unsigned char kChunkFill = 0x78;
constexpr size_t kChunkTableStart = 16;
// No object can be larger than PTRDIFF_MAX; larger requests fail before the system is asked.
constexpr size_t kMaxRequest = static_cast<size_t>(PTRDIFF_MAX) - kHeaderSize;

// ---- sanitizer helpers (no-ops in normal builds) ----

inline void Poison([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if VN_ASAN
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

inline void Unpoison([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#if VN_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

// Whether the n bytes below p may be read to look for a header. Pointers the
// allocator did not hand out reach the header checks; under ASan the bytes below
// them may be a redzone, which is never one of our headers.
inline bool CanReadBelow(const void* p, size_t n) {
    if (reinterpret_cast<uintptr_t>(p) < n) return false;
#if VN_ASAN
    return __asan_region_is_poisoned(const_cast<char*>(static_cast<const char*>(p)) - n, n) == nullptr;
#else
    return true;
#endif
}

inline uint32_t ReadWord(const void* p) {
    uint32_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

inline void WriteWord(void* p, uint32_t w) { memcpy(p, &w, sizeof w); }

// ---- pools ----

struct MemoryPool;

struct ChunkHead {
    ChunkHead* next;
    MemoryPool* pool;
};
static_assert(sizeof(ChunkHead) == kChunkHeadSize);

// A free block links to the next through its first 8 bytes. Under ASan those
// bytes are poisoned with the rest of the free block, so the allocator opens
// them only for the moment it reads or writes the link.
inline void* LoadLink(void* block) {
    Unpoison(block, sizeof(void*));
    void* next;
    memcpy(&next, block, sizeof next);
    Poison(block, sizeof(void*));
    return next;
}

bool GrowChunkTableFor(size_t count);
void InsertChunk(uintptr_t start, uintptr_t last);

struct MemoryPool {
    const size_t blockSize;  // B
    const size_t factor;     // P: a chunk holds P - 1 blocks
    ChunkHead* chunks = nullptr;
    void* freeList = nullptr;
    int32_t usedCount = 0;
    int32_t freeCount = 0;
    int32_t chunkCount = 0;

    void Reset() {
        chunks = nullptr;
        freeList = nullptr;
        usedCount = freeCount = chunkCount = 0;
    }

    size_t BlockSize() const { return blockSize; }
    size_t ChunkBytes() const { return kChunkHeadSize + (factor + 1) * blockSize; }

    // First block of a chunk: the first multiple of B at or after the end of the head.
    char* FirstBlock(ChunkHead* chunk) const {
        uintptr_t dataStart = reinterpret_cast<uintptr_t>(chunk) + kChunkHeadSize;
        uintptr_t first = (dataStart + blockSize - 1) & ~(static_cast<uintptr_t>(blockSize) - 1);
        return reinterpret_cast<char*>(first);
    }

    bool NewChunk() {
        if (!GrowChunkTableFor(1)) return false;
        size_t bytes = ChunkBytes();
        // Backed in one request: the fill below would otherwise fault in the
        // chunk page by page in the middle of whatever asked for a block.
        auto* raw = static_cast<char*>(MemoryPages::AllocBacked(bytes));
        if (!raw) return false;
        memset(raw + kChunkHeadSize, kChunkFill, bytes - kChunkHeadSize);
        auto* chunk = reinterpret_cast<ChunkHead*>(raw);
        chunk->next = chunks;
        chunk->pool = this;
        chunks = chunk;
        ++chunkCount;
        InsertChunk(reinterpret_cast<uintptr_t>(raw), reinterpret_cast<uintptr_t>(raw) + bytes - 1);

        // Each block links to the one before it, so the chunk is handed out from
        // its highest block downward.
        char* block = FirstBlock(chunk);
        void* previous = freeList;
        for (size_t i = 0; i + 1 < factor; ++i, block += blockSize) {
            memcpy(block, &previous, sizeof previous);
            previous = block;
        }
        freeList = previous;
        freeCount += static_cast<int32_t>(factor - 1);
        Poison(raw + kChunkHeadSize, bytes - kChunkHeadSize);
        return true;
    }

    void* Alloc(size_t size, bool clear) {
        if (!freeList && !NewChunk()) return nullptr;
        void* block = freeList;
        freeList = LoadLink(block);
        // The next taker reads the new head's link: freed blocks are cold by
        // then, so ask for it now.
        if (freeList) __builtin_prefetch(freeList);
        --freeCount;
        ++usedCount;
        if (clear) {
            Unpoison(block, blockSize);
            memset(block, 0, blockSize);
            Poison(static_cast<char*>(block) + size, blockSize - size);
        } else {
            Unpoison(block, size);
        }
        return block;
    }

    bool Free(void* block) {
        // Blocks are aligned to their size: anything else is a pointer into a
        // block, and pushing it would hand out overlapping memory later.
        if (reinterpret_cast<uintptr_t>(block) & (blockSize - 1)) {
            g_pDebugConsole->Output("MemoryManager: %p is not a block of the %zu-byte pool\n", block, blockSize);
            __builtin_trap();
        }
#if VN_ASAN
        if (__asan_address_is_poisoned(block)) {
            g_pDebugConsole->Output("MemoryManager: pooled block %p freed twice or never handed out\n", block);
            __asan_describe_address(block);
            __builtin_trap();
        }
#endif
        Unpoison(block, sizeof(void*));
        memcpy(block, &freeList, sizeof freeList);
        Poison(block, blockSize);
        freeList = block;
        --usedCount;
        ++freeCount;
        return true;
    }

    // Every free block must lie in the block area of one of this pool's chunks.
    void Validate() const {
        for (void* block = freeList; block; block = LoadLink(block)) {
            auto address = reinterpret_cast<uintptr_t>(block);
            bool inside = false;
            for (ChunkHead* chunk = chunks; chunk && !inside; chunk = chunk->next) {
                uintptr_t start = reinterpret_cast<uintptr_t>(chunk) + kChunkHeadSize;
                inside = address >= start && address < start + factor * blockSize;
            }
            if (!inside) {
                g_pDebugConsole->Output("MemoryPool: free list of the %zu-byte pool is corrupt at %p\n", blockSize,
                                        block);
                __builtin_trap();
            }
        }
    }
};

MemoryPool s_pools[kPoolCount] = {
    {8, 16384}, {16, 16384}, {32, 8192}, {64, 8192}, {128, 4096}, {256, 4096}, {512, 4096}, {16384, 16},
};

// Every chunk of every pool, sorted by start, for finding the pool of an address.
struct ChunkRange {
    uintptr_t start;
    uintptr_t last;  // address of the chunk's last byte
};
ChunkRange* s_chunkTable;
size_t s_chunkCount;
size_t s_chunkCapacity;

bool s_poolsEnabled;
bool s_poolsInitialised;

// Totals of guarded blocks.
int64_t s_totalBytes;
int32_t s_liveBlocks;
int64_t s_frameCount;

FailureHandler s_failureHandler;

// The allocator's lock: recursive, held for a few dozen instructions at a
// time and nearly always free. Taking it is one atomic exchange and giving it
// back one plain store, where a recursive system mutex costs two atomic
// operations and two library calls, on every allocation and free. A waiter
// spins briefly, then yields its core. Constant-initialised and trivially
// destroyed, so blocks may be allocated before any constructor ran and freed
// by static destructors at exit.
thread_local char t_lockMark;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

class CAllocatorLock {
public:
    void Lock() {
        const void* me = &t_lockMark;
        if (m_owner.load(std::memory_order_relaxed) == me) {
            ++m_depth;
            return;
        }
        for (int spins = 0;; ++spins) {
            const void* expected = nullptr;
            if (m_owner.load(std::memory_order_relaxed) == nullptr &&
                m_owner.compare_exchange_weak(expected, me, std::memory_order_acquire, std::memory_order_relaxed))
                break;
            if (spins < 100) CpuRelax();
            else std::this_thread::yield();
        }
        m_depth = 1;
    }
    void Unlock() {
        if (--m_depth == 0) m_owner.store(nullptr, std::memory_order_release);
    }

private:
    std::atomic<const void*> m_owner{nullptr};
    int32_t m_depth = 0;
};

constinit CAllocatorLock s_lock;

class CLockHold {
public:
    CLockHold() { s_lock.Lock(); }
    ~CLockHold() { s_lock.Unlock(); }
    CLockHold(const CLockHold&) = delete;
    CLockHold& operator=(const CLockHold&) = delete;
};

bool GrowChunkTableFor(size_t extra) {
    if (s_chunkCount + extra < s_chunkCapacity) return true;
    size_t capacity = s_chunkCapacity * 3 / 2;
    auto* grown = static_cast<ChunkRange*>(realloc(s_chunkTable, capacity * sizeof(ChunkRange)));
    if (!grown) return false;
    s_chunkTable = grown;
    s_chunkCapacity = capacity;
    return true;
}

void InsertChunk(uintptr_t start, uintptr_t last) {
    ChunkRange* end = s_chunkTable + s_chunkCount;
    ChunkRange* place =
        std::upper_bound(s_chunkTable, end, start, [](uintptr_t a, const ChunkRange& r) { return a < r.start; });
    memmove(place + 1, place, static_cast<size_t>(end - place) * sizeof(ChunkRange));
    *place = {start, last};
    ++s_chunkCount;
}

// The pool whose chunk holds the address, or null. Binary search: constant
// work per chunk count doubling.
MemoryPool* FindPool(const void* p) {
    if (!s_poolsInitialised || s_chunkCount == 0) return nullptr;
    auto address = reinterpret_cast<uintptr_t>(p);
    ChunkRange* end = s_chunkTable + s_chunkCount;
    ChunkRange* after =
        std::upper_bound(s_chunkTable, end, address, [](uintptr_t a, const ChunkRange& r) { return a < r.start; });
    if (after == s_chunkTable) return nullptr;
    const ChunkRange& range = after[-1];
    if (address > range.last) return nullptr;
    return reinterpret_cast<ChunkHead*>(range.start)->pool;
}

void* PoolAlloc(size_t size, bool clear) {
    if (!s_poolsEnabled && !s_poolsInitialised) return nullptr;
    if (!s_poolsInitialised) {
        s_chunkTable = static_cast<ChunkRange*>(malloc(kChunkTableStart * sizeof(ChunkRange)));
        if (!s_chunkTable) return nullptr;
        s_chunkCapacity = kChunkTableStart;
        s_chunkCount = 0;
        for (MemoryPool& pool : s_pools) pool.Reset();
        s_poolsInitialised = true;
    }
    int index = PoolIndexForSize(size);
    if (index < 0) return nullptr;
    return s_pools[index].Alloc(size, clear);
}

// ---- guarded blocks ----

bool HasGuardWords(const void* user) {
    if (!CanReadBelow(user, kHeaderSize)) return false;
    auto* raw = static_cast<const char*>(user) - kHeaderSize;
    return ReadWord(raw + 12) == kGuardWord0 && ReadWord(raw + 16) == kGuardWord1;
}

size_t GuardedSize(const void* user) {
    auto* raw = static_cast<const char*>(user) - kHeaderSize;
    return static_cast<size_t>(ReadWord(raw + 8)) | (static_cast<size_t>(ReadWord(raw + 20)) << 32);
}

// The user address of the guarded block under an aligned address, or null
// when the address carries no valid aligned marker.
char* AlignedBase(const void* aligned) {
    if (!CanReadBelow(aligned, 8)) return nullptr;
    auto* p = static_cast<const char*>(aligned);
    uint32_t marker = ReadWord(p - 8);
    uint32_t offset = ReadWord(p - 4);
    if (marker != kAlignMarker || !(offset & kAlignOffsetFlag)) return nullptr;
    uint32_t distance = offset & ~kAlignOffsetFlag;
    if (distance < 8 || reinterpret_cast<uintptr_t>(p) < distance) return nullptr;
    char* base = const_cast<char*>(p) - distance;
    return HasGuardWords(base) ? base : nullptr;
}

void* AllocGuarded(size_t size, bool clear) {
    if (size > kMaxRequest) return nullptr;
    auto* raw = static_cast<char*>(malloc(size + kHeaderSize));
    if (!raw) return nullptr;
    memset(raw, 0, kHeaderSize);
    WriteWord(raw + 8, static_cast<uint32_t>(size));
    WriteWord(raw + 12, kGuardWord0);
    WriteWord(raw + 16, kGuardWord1);
    WriteWord(raw + 20, static_cast<uint32_t>(static_cast<uint64_t>(size) >> 32));
    {
        CLockHold lock;
        s_totalBytes += static_cast<int64_t>(size);
        ++s_liveBlocks;
    }
    char* user = raw + kHeaderSize;
    if (clear) {
        MemoryPages::Prefault(user, size);
        memset(user, 0, size);
    }
    return user;
}

// Forgets a guarded block in the totals; the caller releases raw with free().
void* UnlinkGuarded(void* user) {
    s_totalBytes -= static_cast<int64_t>(GuardedSize(user));
    --s_liveBlocks;
    auto* raw = static_cast<char*>(user) - kHeaderSize;
    // A second free of the same block must not find the guard words again.
    WriteWord(raw + 12, 0);
    WriteWord(raw + 16, 0);
    return raw;
}

void* AllocBlock(size_t size, bool clear) {
    {
        CLockHold lock;
        if (void* block = PoolAlloc(size, clear)) return block;
    }
    return AllocGuarded(size, clear);
}

}  // namespace

int PoolIndexForSize(size_t size) {
    if (size <= 8) return 0;
    if (size <= 512) return std::bit_width(size - 1) - 3;
    if (size == 16384) return 7;
    return -1;
}

void Init() {
    CLockHold lock;
    s_poolsEnabled = true;
}

void* Alloc(size_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    void* block = AllocBlock(size, clear);
    if (!block) ReportFailure(size);
    return block;
}

void* AllocAligned(size_t size, size_t align, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    if (align < 1) align = 1;
    align = std::bit_ceil(align);
    if (align > kAlignOffsetFlag || size > kMaxRequest - (align - 1)) return nullptr;
    auto* block = static_cast<char*>(AllocBlock(size + align - 1, false));
    if (!block) return nullptr;
    auto address = reinterpret_cast<uintptr_t>(block);
    auto* aligned = reinterpret_cast<char*>((address + align - 1) & ~(static_cast<uintptr_t>(align) - 1));
    if (aligned != block) {
        // Pooled blocks are aligned to their class, which is at least align, so
        // only guarded blocks move; their user address is at least 8-aligned,
        // which leaves room for the two words below the aligned address.
        WriteWord(aligned - 8, kAlignMarker);
        WriteWord(aligned - 4, static_cast<uint32_t>(aligned - block) | kAlignOffsetFlag);
    }
    if (clear) memset(aligned, 0, size);
    return aligned;
}

void Free(void* block) {
    if (!block) return;
    void* raw = nullptr;
    {
        CLockHold lock;
        if (MemoryPool* pool = FindPool(block)) {
            pool->Free(block);
            return;
        }
        // The marker is checked first: a guarded address has zeros where an aligned one has its marker.
        if (char* base = AlignedBase(block)) raw = UnlinkGuarded(base);
        else if (HasGuardWords(block)) raw = UnlinkGuarded(block);
    }
    free(raw ? raw : block);
}

bool IsAllocated(const void* block) {
    if (!block) return false;
    CLockHold lock;
    if (FindPool(block)) return false;
    return AlignedBase(block) || HasGuardWords(block);
}

namespace {

// The new block of a growing one: `count` bytes copied from `from`, zero after
// them, as a cleared block would be. A large block is cleared only past the
// copy, which a growing array otherwise writes twice at every step; pool
// blocks are small and cleared whole.
void* AllocGrown(size_t size, const void* from, size_t count) {
    void* pooled;
    {
        CLockHold lock;
        pooled = PoolAlloc(size, true);
    }
    if (pooled) {
        memcpy(pooled, from, count);
        return pooled;
    }
    auto* user = static_cast<char*>(AllocGuarded(size, false));
    if (!user) return nullptr;
    MemoryPages::Prefault(user, size);
    memcpy(user, from, count);
    memset(user + count, 0, size - count);
    return user;
}

}  // namespace

void* ReAlloc(void* block, size_t size, const char* file, int line) {
    if (!block) return Alloc(size, file, line, true);
    size_t capacity;
    {
        CLockHold lock;
        if (MemoryPool* pool = FindPool(block)) {
            capacity = pool->BlockSize();
        } else if (char* base = AlignedBase(block)) {
            capacity = GuardedSize(base) - static_cast<size_t>(static_cast<char*>(block) - base);
        } else if (HasGuardWords(block)) {
            capacity = GuardedSize(block);
        } else {
            g_pDebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
            __builtin_trap();
        }
        // The whole requested size is compared: a request of 4 GiB or more never
        // passes for a small one.
        if (size <= capacity) {
            Unpoison(block, size);
            return block;
        }
    }
    // A pooled block may have only its requested bytes open to ASan; the whole
    // capacity is copied, as callers may have used it.
    Unpoison(block, capacity);
    void* moved = AllocGrown(size, block, capacity);
    if (!moved) {
        ReportFailure(size);
        return nullptr;
    }
    Free(block);
    return moved;
}

void* Resize(void* block, size_t size, const char* file, int line) {
    if (!block) return Alloc(size, file, line, false);
    if (size == 0) return nullptr;
    size_t capacity;
    {
        CLockHold lock;
        if (MemoryPool* pool = FindPool(block)) {
            capacity = pool->BlockSize();
        } else if (char* base = AlignedBase(block)) {
            capacity = GuardedSize(base) - static_cast<size_t>(static_cast<char*>(block) - base);
        } else if (HasGuardWords(block)) {
            if (size > kMaxRequest) {
                capacity = 0;
            } else {
                // The system resizes the whole block, header included; a large
                // block is remapped rather than copied.
                const size_t old = GuardedSize(block);
                // The guard words go first, so that a freed old place never
                // passes for a live block; a failure puts them back.
                auto* raw = static_cast<char*>(block) - kHeaderSize;
                WriteWord(raw + 12, 0);
                WriteWord(raw + 16, 0);
                auto* resized = static_cast<char*>(realloc(raw, size + kHeaderSize));
                if (!resized) {
                    WriteWord(raw + 12, kGuardWord0);
                    WriteWord(raw + 16, kGuardWord1);
                } else {
                    WriteWord(resized + 8, static_cast<uint32_t>(size));
                    WriteWord(resized + 12, kGuardWord0);
                    WriteWord(resized + 16, kGuardWord1);
                    WriteWord(resized + 20, static_cast<uint32_t>(static_cast<uint64_t>(size) >> 32));
                    s_totalBytes += static_cast<int64_t>(size) - static_cast<int64_t>(old);
                    return resized + kHeaderSize;
                }
                capacity = 0;
            }
            // Failed: the block stays as it was.
        } else {
            g_pDebugConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
            __builtin_trap();
        }
    }
    if (capacity == 0) {
        ReportFailure(size);
        return nullptr;
    }
    void* moved = AllocBlock(size, false);
    if (!moved) {
        ReportFailure(size);
        return nullptr;
    }
    Unpoison(block, capacity);
    memcpy(moved, block, std::min(capacity, size));
    Free(block);
    return moved;
}

void SetLengthRaw(void** variable, size_t size, const char* file, int line) {
    *variable = ReAlloc(*variable, size, file, line);
}

void SetFailureHandler(FailureHandler handler) { s_failureHandler = handler; }

void ReportFailure(size_t size) {
    FailureHandler handler = s_failureHandler;
    if (!handler) return;
    char text[1024];
    snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
             static_cast<unsigned long long>(size));
    handler(text, 1);
}

void ReportTotal() {
    int64_t total = TotalBytes();
    g_pDebugConsole->Output("Total memory used = %ld(0x%08lx) bytes\n", static_cast<long>(total),
                            static_cast<unsigned long>(total));
}

void FrameTick() { ++s_frameCount; }

void MarkStart(int) {}

int64_t TotalBytes() {
    CLockHold lock;
    return s_totalBytes;
}

int32_t LiveBlocks() {
    CLockHold lock;
    return s_liveBlocks;
}

SPoolInfo GetPoolInfo(int pool) {
    if (pool < 0 || pool >= kPoolCount) return {};
    CLockHold lock;
    const MemoryPool& p = s_pools[pool];
    return {p.blockSize, p.usedCount, p.freeCount, p.chunkCount};
}

void ValidatePools() {
    CLockHold lock;
    for (const MemoryPool& pool : s_pools) pool.Validate();
}

}  // namespace MemoryManager

void MemoryScope_Begin(const char*) {}
void MemoryScope_End() {}
