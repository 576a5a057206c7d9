/*
 * Checks a byte ring buffer where a buffer of size n holds at most n - 1 bytes. Write and Read
 * return how many bytes they moved, and they stop short instead of waiting. Data wraps past the
 * end of the storage in order, and one writer thread and one reader thread pass a stream through
 * it with nothing lost or reordered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Platform/RingBuffer.h"

TEST(RingBuffer, KeepsOneByteFreeAndWrapsAroundTheEnd) {
    RingBuffer ring(8);
    const uint8_t first[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // One slot always stays empty, so only 7 of the 8 offered bytes are taken.
    EXPECT_EQ(ring.Write(first, 8), 7u);
    EXPECT_EQ(ring.Available(), 7u);

    uint8_t out[8] = {};
    EXPECT_EQ(ring.Read(out, 4), 4u);
    EXPECT_EQ(0, memcmp(out, first, 4));

    const uint8_t second[5] = {10, 11, 12, 13, 14};
    EXPECT_EQ(ring.Write(second, 5), 4u);  // 3 left + 4 new = 7, the most it holds
    EXPECT_EQ(ring.Available(), 7u);

    uint8_t all[8] = {};
    EXPECT_EQ(ring.Read(all, 8), 7u);
    // The three unread bytes of the first write come out first, then the four accepted from the
    // second write; 14 was refused.
    const uint8_t expected[7] = {5, 6, 7, 10, 11, 12, 13};
    EXPECT_EQ(0, memcmp(all, expected, 7));
    EXPECT_EQ(ring.Available(), 0u);
    EXPECT_EQ(ring.Read(all, 8), 0u);
}

TEST(RingBuffer, DegenerateSizesHoldNothing) {
    // Once one slot is kept free, sizes 0 and 1 leave no usable room, so every write and read
    // moves zero bytes.
    for (size_t size : {size_t(0), size_t(1)}) {
        RingBuffer ring(size);
        uint8_t byte = 7;
        EXPECT_EQ(ring.Write(&byte, 1), 0u) << size;
        EXPECT_EQ(ring.Available(), 0u) << size;
        EXPECT_EQ(ring.Read(&byte, 1), 0u) << size;
    }
}

// A writer and a reader on two threads see every byte once, in order.
TEST(RingBuffer, CarriesAStreamBetweenThreads) {
    RingBuffer ring(64);
    constexpr int kTotal = 100000;
    std::thread writer([&] {
        int sent = 0;
        while (sent < kTotal) {
            uint8_t chunk[13];
            const int n = std::min(13, kTotal - sent);
            for (int i = 0; i < n; ++i) chunk[i] = uint8_t(sent + i);
            // Write may take fewer bytes than offered. Only the accepted count moves sent on, and
            // the next chunk is rebuilt from sent, so refused bytes are offered again.
            sent += int(ring.Write(chunk, size_t(n)));
        }
    });
    std::vector<uint8_t> received;
    // The reader spins through zero-byte reads until every byte has arrived. Chunk sizes of 13 and
    // 17 put the wrap points at varying offsets.
    while (int(received.size()) < kTotal) {
        uint8_t chunk[17];
        const size_t n = ring.Read(chunk, sizeof chunk);
        received.insert(received.end(), chunk, chunk + n);
    }
    writer.join();
    // Byte i carries i mod 256, so a dropped, doubled or reordered byte shows up here.
    for (int i = 0; i < kTotal; ++i) ASSERT_EQ(received[size_t(i)], uint8_t(i)) << i;
}
