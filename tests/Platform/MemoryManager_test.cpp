/*
 * Tests the allocator behind VN_Alloc, VN_ReAlloc and VN_Free. Requests that fit a size class
 * (powers of two from 8 to 512, and 16384) come from pooled chunks, aligned to the class size and
 * not counted in TotalBytes or LiveBlocks; all other sizes get guarded system blocks that are
 * counted and that IsAllocated recognises. A request that cannot be met goes to the failure
 * handler, which the fixture replaces with RecordFailure for each test. ValidatePools checks the
 * free lists after heavy use, and death tests cover freeing or resizing pointers the allocator
 * does not own.
 */
#include "Platform/MemoryManager.h"
#include "Platform/MemoryResize.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/DebugConsole.h"

namespace {

// What the last failure reported; s_failureCalls lets each test assert exactly how many failures
// its calls caused.
std::string s_failureText;
int s_failureFlag;
int s_failureCalls;

void RecordFailure(const char* text, int flag) {
    s_failureText = text;
    s_failureFlag = flag;
    ++s_failureCalls;
}

// Installs a recording failure handler for the test's life.
class MemoryManagerTest : public testing::Test {
protected:
    void SetUp() override {
        s_failureText.clear();
        s_failureFlag = 0;
        s_failureCalls = 0;
        MemoryManager::SetFailureHandler(RecordFailure);
    }
    // The handler goes back to null so recording stops with the fixture.
    void TearDown() override { MemoryManager::SetFailureHandler(nullptr); }
};

// Reports whether the first n bytes all hold value; true when n is zero.
bool AllBytesAre(const void* p, size_t n, unsigned char value) {
    auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != value) return false;
    return true;
}

// 2^63 bytes: no allocation of this size can succeed, and its low 32 bits are all zero, so a small
// value OR-ed into it gives a size whose low bits alone look small.
constexpr size_t kHugeRequest = size_t{1} << 63;

}  // namespace

TEST_F(MemoryManagerTest, ZeroSizeGivesNullWithoutFailure) {
    EXPECT_EQ(VN_Alloc(0), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 16, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(VN_ReAlloc(nullptr, 0), nullptr);
    EXPECT_EQ(s_failureCalls, 0);
    VN_Free(nullptr);  // does nothing
}

// Every request size goes to its class (aligned to the class size, not counted
// in the guarded totals) or to a guarded block that is counted.
TEST_F(MemoryManagerTest, RequestsGoToTheirClassOrAGuardedBlock) {
    struct Case {
        size_t size;
        size_t blockSize;  // 0: guarded system block
    };
    // Sizes between 513 and 16383, and above 16384, have no class and get guarded blocks; for
    // example 9 goes to the 16-byte class and 16385 to a guarded block.
    const Case cases[] = {{1, 8},     {8, 8},     {9, 16},    {16, 16},   {17, 32},       {32, 32},
                          {33, 64},   {64, 64},   {65, 128},  {128, 128}, {129, 256},     {256, 256},
                          {257, 512}, {512, 512}, {513, 0},   {1000, 0},  {16383, 0},     {16384, 16384},
                          {16385, 0}, {100000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Totals, live count and class use are taken again before every case, because the other
        // cases and the test runner may hold blocks of their own.
        int64_t total = MemoryManager::TotalBytes();
        int32_t live = MemoryManager::LiveBlocks();
        int pool = MemoryManager::PoolIndexForSize(c.size);
        int32_t used = pool >= 0 ? MemoryManager::GetPoolInfo(pool).usedBlocks : 0;

        void* p = VN_Alloc(c.size);
        ASSERT_NE(p, nullptr);
        memset(p, 0xAB, c.size);
        if (c.blockSize) {
            ASSERT_GE(pool, 0);
            EXPECT_EQ(MemoryManager::GetPoolInfo(pool).blockSize, c.blockSize);
            EXPECT_EQ(MemoryManager::GetPoolInfo(pool).usedBlocks, used + 1);
            // A pooled block lies on a multiple of its class size, for instance a 17-byte request
            // lands on a 32-byte boundary.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.blockSize, 0u);
            // IsAllocated answers only for guarded blocks, never for pooled ones.
            EXPECT_FALSE(MemoryManager::IsAllocated(p));
            EXPECT_EQ(MemoryManager::TotalBytes(), total);
            // The whole class size is usable after a resize within it.
            EXPECT_EQ(VN_ReAlloc(p, c.blockSize), p);
            memset(p, 0xCD, c.blockSize);
        } else {
            EXPECT_EQ(pool, -1);
            EXPECT_TRUE(MemoryManager::IsAllocated(p));
            // The guarded total grows by the size requested, not by any rounded size.
            EXPECT_EQ(MemoryManager::TotalBytes(), total + static_cast<int64_t>(c.size));
            EXPECT_EQ(MemoryManager::LiveBlocks(), live + 1);
        }
        VN_Free(p);
        EXPECT_EQ(MemoryManager::TotalBytes(), total);
        EXPECT_EQ(MemoryManager::LiveBlocks(), live);
        if (pool >= 0) {
            EXPECT_EQ(MemoryManager::GetPoolInfo(pool).usedBlocks, used);
        }
    }
}

TEST_F(MemoryManagerTest, ClearedBlocksAreZero) {
    for (size_t size : {size_t{5}, size_t{200}, size_t{16384}, size_t{3000}}) {
        SCOPED_TRACE(size);
        // Dirty a block of the same size first so a reused one would show.
        void* dirty = VN_Alloc(size);
        memset(dirty, 0xEE, size);
        VN_Free(dirty);
        void* p = VN_AllocClear(size);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AllBytesAre(p, size, 0));
        VN_Free(p);
    }
}

TEST_F(MemoryManagerTest, FreshChunkIsHandedOutFromItsHighestBlockDown) {
    // Drain the 8-byte class so that the next request opens a new chunk.
    std::vector<void*> held;
    // Every block already free in the 8-byte class is taken, so the next request has to open a
    // chunk.
    const int32_t drained = MemoryManager::GetPoolInfo(0).freeBlocks;
    for (int32_t i = 0; i < drained; ++i) held.push_back(VN_Alloc(8));
    const MemoryManager::SPoolInfo before = MemoryManager::GetPoolInfo(0);
    ASSERT_EQ(before.freeBlocks, 0);

    auto* first = static_cast<char*>(VN_Alloc(8));
    const MemoryManager::SPoolInfo after = MemoryManager::GetPoolInfo(0);
    EXPECT_EQ(after.chunks, before.chunks + 1);
    // The new chunk holds 16383 blocks, one handed out at once, which leaves 16382 free.
    EXPECT_EQ(after.freeBlocks, 16382);

    // The chunk's 16383 blocks follow one another downward from the first one.
    char* expected = first;
    for (int i = 1; i < 16383; ++i) {
        expected -= 8;
        void* next = VN_Alloc(8);
        ASSERT_EQ(next, expected) << "block " << i;
        held.push_back(next);
    }
    EXPECT_EQ(MemoryManager::GetPoolInfo(0).freeBlocks, 0);
    held.push_back(first);
    for (void* p : held) VN_Free(p);
    // With every block returned, the 8-byte class's free lists must still check out.
    MemoryManager::ValidatePools();
}

TEST_F(MemoryManagerTest, ReAllocKeepsBlocksWithinCapacityAndMovesOthers) {
    // A 10-byte block has the 16-byte class's capacity.
    auto* small = static_cast<unsigned char*>(VN_Alloc(10));
    for (int i = 0; i < 10; ++i) small[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(VN_ReAlloc(small, 16), small);
    small[10] = 11;
    small[15] = 16;
    // A request at or below the capacity returns the same block, so a size of 0 neither frees nor
    // shrinks it.
    EXPECT_EQ(VN_ReAlloc(small, 0), small);  // never shrinks, never moves
    EXPECT_EQ(VN_ReAlloc(small, 3), small);

    auto* moved = static_cast<unsigned char*>(VN_ReAlloc(small, 17));
    ASSERT_NE(moved, small);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 32, 0u);  // the 32-byte class
    for (int i = 0; i < 10; ++i) EXPECT_EQ(moved[i], i + 1);
    // Moving copies the whole old capacity: byte 15, written past the original 10-byte request,
    // comes along, and the bytes beyond it start at zero.
    EXPECT_EQ(moved[15], 16);
    EXPECT_EQ(moved[16], 0);

    // Guarded blocks: capacity is the requested size.
    int64_t total = MemoryManager::TotalBytes();
    auto* big = static_cast<unsigned char*>(VN_ReAlloc(moved, 1000));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(MemoryManager::IsAllocated(big));
    EXPECT_EQ(big[0], 1);
    // Leaving the 32-byte class copies its 32 bytes; the rest of the 1000 comes zeroed.
    EXPECT_TRUE(AllBytesAre(big + 32, 1000 - 32, 0));
    memset(big, 0x5A, 1000);
    EXPECT_EQ(VN_ReAlloc(big, 600), big);
    auto* bigger = static_cast<unsigned char*>(VN_ReAlloc(big, 5000));
    ASSERT_NE(bigger, big);
    EXPECT_TRUE(AllBytesAre(bigger, 1000, 0x5A));
    EXPECT_TRUE(AllBytesAre(bigger + 1000, 4000, 0));
    // Only the 5000-byte block is counted: the 1000-byte block it replaced is no longer in the
    // total.
    EXPECT_EQ(MemoryManager::TotalBytes(), total + 5000);

    // SetLength writes the moved block back into the variable. The system
    // likely hands back the place of a dirty block just freed: the bytes
    // past the copy are zero all the same.
    auto* dirty = static_cast<unsigned char*>(VN_Alloc(20000));
    memset(dirty, 0xEE, 20000);
    VN_Free(dirty);
    unsigned char* variable = bigger;
    // SetLength takes the variable's address so it can store the block's new place there.
    MemoryManager::SetLength(&variable, 20000, __FILE__, __LINE__);
    ASSERT_NE(variable, nullptr);
    EXPECT_TRUE(AllBytesAre(variable, 1000, 0x5A));
    EXPECT_TRUE(AllBytesAre(variable + 1000, 19000, 0));
    VN_Free(variable);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
    EXPECT_EQ(s_failureCalls, 0);
}

// Exact resizing keeps the leading bytes whichever way the block goes, keeps
// the totals right, and leaves the block whole when a request cannot be met.
TEST_F(MemoryManagerTest, ResizeKeepsLeadingBytesAndTotals) {
    const int64_t total = MemoryManager::TotalBytes();
    const int32_t live = MemoryManager::LiveBlocks();

    // A pooled block moves to a guarded one.
    auto* p = static_cast<unsigned char*>(MemoryManager::Resize(nullptr, 24, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    memset(p, 0x11, 24);
    // A 24-byte pooled block becomes a counted guarded block of 3000 bytes with its 24 bytes kept.
    p = static_cast<unsigned char*>(MemoryManager::Resize(p, 3000, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    EXPECT_TRUE(AllBytesAre(p, 24, 0x11));
    EXPECT_EQ(MemoryManager::TotalBytes(), total + 3000);

    // Guarded blocks grow and shrink to the exact size, several times over.
    const size_t sizes[] = {size_t{1} << 20, size_t{8} << 20, 5000, size_t{3} << 20, 700};
    size_t filled = 3000;
    memset(p, 0x22, filled);
    for (size_t size : sizes) {
        p = static_cast<unsigned char*>(MemoryManager::Resize(p, size, __FILE__, __LINE__));
        ASSERT_NE(p, nullptr) << size;
        // Only the bytes both sizes share must survive: going from 8 MiB down to 5000 keeps 5000
        // bytes, going up from 5000 to 3 MiB keeps 5000.
        EXPECT_TRUE(AllBytesAre(p, std::min(filled, size), 0x22)) << size;
        EXPECT_EQ(MemoryManager::TotalBytes(), total + static_cast<int64_t>(size)) << size;
        EXPECT_EQ(MemoryManager::LiveBlocks(), live + 1) << size;
        memset(p, 0x22, size);
        filled = size;
    }

    // A request past every limit fails through the handler and keeps the block.
    EXPECT_EQ(MemoryManager::Resize(p, kHugeRequest, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(s_failureCalls, 1);
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    EXPECT_TRUE(AllBytesAre(p, 700, 0x22));
    // Resizing to 0 answers null but leaves the block counted and allocated, which is why it is
    // freed afterwards.
    EXPECT_EQ(MemoryManager::Resize(p, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager::TotalBytes(), total + 700);
    VN_Free(p);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
    EXPECT_EQ(MemoryManager::LiveBlocks(), live);
}

// A request of 4 GiB or more must not be taken for its low 32 bits (which
// would hand back the same, far too small block).
TEST_F(MemoryManagerTest, ReAllocComparesTheWholeRequestedSize) {
    auto* p = static_cast<char*>(VN_Alloc(100));
    strcpy(p, "kept");
    const size_t wrapped = kHugeRequest | 50;  // low 32 bits: 50
    // The request is compared whole, so 2^63 | 50 fails through the handler instead of matching
    // the block's 100-byte capacity.
    EXPECT_EQ(VN_ReAlloc(p, wrapped), nullptr);
    EXPECT_EQ(s_failureCalls, 1);
    EXPECT_STREQ(p, "kept");
    VN_Free(p);
}

TEST_F(MemoryManagerTest, FailedRequestsGoToTheHandler) {
    EXPECT_EQ(VN_Alloc(kHugeRequest), nullptr);
    EXPECT_EQ(s_failureCalls, 1);
    // The message gives the requested size in decimal and ends with a line feed; the handler
    // receives flag 1 with it.
    EXPECT_EQ(s_failureText, "Memory allocation failed: Attempting to allocate 9223372036854775808 bytes\n");
    EXPECT_EQ(s_failureFlag, 1);

    // A failed resize leaves the old block valid.
    auto* p = static_cast<char*>(VN_Alloc(40));
    strcpy(p, "still here");
    EXPECT_EQ(VN_ReAlloc(p, kHugeRequest), nullptr);
    EXPECT_EQ(s_failureCalls, 2);
    EXPECT_STREQ(p, "still here");
    VN_Free(p);

    // Aligned requests fail quietly.
    EXPECT_EQ(MemoryManager::AllocAligned(kHugeRequest, 64, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(s_failureCalls, 2);
}

TEST_F(MemoryManagerTest, AlignedBlocksAreAlignedAndReleaseCleanly) {
    struct Case {
        size_t size;
        size_t align;
        bool guarded;
    };
    // 100 at 128 takes 227 bytes: the 256-byte class, already aligned.
    const Case cases[] = {{100, 128, false}, {5, 8, false},     {1000, 64, true},
                          {1000, 4096, true}, {16384, 16384, true}, {3, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.align);
        int64_t total = MemoryManager::TotalBytes();
        int32_t live = MemoryManager::LiveBlocks();
        void* p = MemoryManager::AllocAligned(c.size, c.align, __FILE__, __LINE__, true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.align, 0u);
        // These blocks come back zeroed, which a reused dirty block would show.
        EXPECT_TRUE(AllBytesAre(p, c.size, 0));
        memset(p, 0x11, c.size);
        EXPECT_EQ(MemoryManager::IsAllocated(p), c.guarded);
        EXPECT_EQ(MemoryManager::LiveBlocks(), live + (c.guarded ? 1 : 0));
        VN_Free(p);
        EXPECT_EQ(MemoryManager::TotalBytes(), total);
        EXPECT_EQ(MemoryManager::LiveBlocks(), live);
    }
}

TEST_F(MemoryManagerTest, ForeignPointersGoToTheSystem) {
    // Freed with the system free (the leak checker of the sanitizer build would
    // report it otherwise); never counted.
    int64_t total = MemoryManager::TotalBytes();
    void* system = malloc(48);
    memset(system, 0, 48);
    EXPECT_FALSE(MemoryManager::IsAllocated(system));
    // A pointer the allocator did not hand out goes to the system free, and the totals do not
    // change.
    MemoryManager::Free(system);
    EXPECT_EQ(MemoryManager::TotalBytes(), total);

    static char notHeap[64];
    EXPECT_FALSE(MemoryManager::IsAllocated(notHeap + 40));
    EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
}

TEST_F(MemoryManagerTest, ResizingAForeignBlockStopsTheProgram) {
    // The threadsafe style runs the child by re-executing the test binary instead of continuing
    // from a forked copy of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* system = malloc(64);
    memset(system, 0, 64);
    // The question mark is escaped because the expected message is a regular expression.
    EXPECT_DEATH(VN_ReAlloc(system, 128), "Why are we reallocing a block that we didn't alloc\\?!");
    // The program stopped only in the child process; here the block is still this process's to
    // free.
    free(system);
}

TEST_F(MemoryManagerTest, ValidateStopsOnACorruptFreeList) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* block = VN_Alloc(24);
    VN_Free(block);  // now the head of the 32-byte free list
    // The freed block is poisoned for the sanitizer, so its first word, the free-list link, is
    // unpoisoned before it is read and overwritten.
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(void*));
    void* link;
    memcpy(&link, block, sizeof link);
    static char outside[64];
    void* bogus = outside + 32;
    // The head of the free list now points into a static array outside every chunk, which
    // ValidatePools must reject.
    memcpy(block, &bogus, sizeof bogus);
    EXPECT_DEATH(MemoryManager::ValidatePools(), "free list");
    memcpy(block, &link, sizeof link);
    // The saved link goes back and the whole 32-byte block is poisoned again, so the pool is as it
    // was and the last check passes.
    ASAN_POISON_MEMORY_REGION(block, 32);
    MemoryManager::ValidatePools();
}

#if defined(VN_ASAN)
// The sanitizer sees pooled blocks as it sees system blocks.
TEST_F(MemoryManagerTest, SanitizerSeesPooledBlockMisuse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Volatile keeps the compiler from dropping the stores the sanitizer is expected to catch.
    auto* p = static_cast<volatile char*>(VN_Alloc(20));
    p[19] = 1;
    EXPECT_DEATH(p[20] = 1, "use-after-poison");  // past the request, inside the 32-byte block
    VN_Free(const_cast<char*>(p));
    // A freed pooled block is poisoned whole, so even its first byte is out of bounds.
    EXPECT_DEATH(p[0] = 1, "use-after-poison");
    EXPECT_DEATH(VN_Free(const_cast<char*>(p)), "freed twice");
}
#endif

// Audio, decoding and loading threads allocate through the same allocator.
TEST_F(MemoryManagerTest, ThreadsShareTheAllocator) {
    // Baselines for the totals and for every class, compared after all threads have freed what
    // they took.
    const int64_t total = MemoryManager::TotalBytes();
    const int32_t live = MemoryManager::LiveBlocks();
    int32_t used[MemoryManager::kPoolCount];
    for (int i = 0; i < MemoryManager::kPoolCount; ++i) used[i] = MemoryManager::GetPoolInfo(i).usedBlocks;

    constexpr int kThreads = 8;
    constexpr int kSlots = 64;
    constexpr int kSteps = 20000;
    std::vector<int> errors(kThreads, 0);
    auto work = [&](int id) {
        struct Slot {
            unsigned char* block = nullptr;
            size_t size = 0;
            unsigned char fill = 0;
        } slots[kSlots];
        // Each thread gets a different seed, so the threads take different sequences of sizes and
        // operations; the shift-and-xor steps below advance it.
        uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(id + 1);
        auto next = [&] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return state;
        };
        auto check = [&](const Slot& s) {
            if (!AllBytesAre(s.block, s.size, s.fill)) ++errors[id];
        };
        for (int step = 0; step < kSteps; ++step) {
            Slot& s = slots[next() % kSlots];
            uint32_t r = next();
            if (!s.block) {
                // One value in 16 asks for a large block, half of those 16384 bytes for that class
                // and the rest 700 to 3699 bytes for guarded blocks; otherwise 1 to 512 bytes go
                // to the small classes.
                size_t size = r % 16 == 0 ? (r % 32 == 0 ? 16384 : 700 + r % 3000) : 1 + r % 512;
                // Two values in three use VN_Alloc and the rest VN_AllocClear, so both paths run
                // under contention.
                s.block = static_cast<unsigned char*>(r % 3 ? VN_Alloc(size) : VN_AllocClear(size));
                s.size = size;
                // Each block carries its own fill byte, so a block shared with another slot or
                // thread would show up in the checks.
                s.fill = static_cast<unsigned char>(r >> 8);
                memset(s.block, s.fill, size);
            } else if (r % 4 == 0) {
                check(s);
                size_t size = s.size + 1 + r % 800;
                s.block = static_cast<unsigned char*>(VN_ReAlloc(s.block, size));
                // After a resize, which may move the block, the bytes of the old size must still
                // hold the fill.
                if (!AllBytesAre(s.block, s.size, s.fill)) ++errors[id];
                memset(s.block, s.fill, size);
                s.size = size;
            } else {
                check(s);
                VN_Free(s.block);
                s.block = nullptr;
            }
        }
        // Blocks still held at the end are checked and freed, so the totals can return to their
        // baselines.
        for (Slot& s : slots) {
            if (!s.block) continue;
            check(s);
            VN_Free(s.block);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(work, i);
    for (std::thread& t : threads) t.join();

    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(errors[i], 0) << "thread " << i;
    MemoryManager::ValidatePools();
    EXPECT_EQ(MemoryManager::TotalBytes(), total);
    EXPECT_EQ(MemoryManager::LiveBlocks(), live);
    for (int i = 0; i < MemoryManager::kPoolCount; ++i) EXPECT_EQ(MemoryManager::GetPoolInfo(i).usedBlocks, used[i]);
    EXPECT_EQ(s_failureCalls, 0);
}

TEST_F(MemoryManagerTest, ReportTotalLogsTheGuardedBytes) {
    static std::string logged;
    // The lambda captures nothing, so it can be passed as a plain function; logged is static for
    // it to reach.
    Platform_SetLogSink([](const char* text) { logged = text; });
    void* p = VN_Alloc(5000);
    long total = static_cast<long>(MemoryManager::TotalBytes());
    MemoryManager::ReportTotal();
    Platform_SetLogSink(nullptr);
    char expected[128];
    // The expected line is built with the same format, using the total read just before reporting.
    snprintf(expected, sizeof expected, "Total memory used = %ld(0x%08lx) bytes", total, static_cast<unsigned long>(total));
    EXPECT_EQ(logged, expected);
    // The 5000-byte guarded block is part of the total that was reported.
    EXPECT_GE(total, 5000);
    VN_Free(p);
}

TEST_F(MemoryManagerTest, FreeingAPointerIntoAPooledBlockStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* p = static_cast<char*>(VN_Alloc(100));
    // A pointer 8 bytes into a block of the 128-byte class is not the start of a block, so freeing
    // it stops the program.
    EXPECT_DEATH(VN_Free(p + 8), "is not a block of the 128-byte pool");
    VN_Free(p);
}
