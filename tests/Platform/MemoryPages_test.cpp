#include "Platform/MemoryPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Regions are carved one after another from shared reservations: each must
// come zeroed and writable to its last byte, and none may share a byte with
// another, whatever the mix of sizes (some end a reservation's backed part
// midway, some are larger than what is left of it).
TEST(MemoryPages, RegionsAreZeroedWritableAndApart) {
    const size_t sizes[] = {1, 4096, 4097, 100000, size_t(1) << 20, (size_t(1) << 20) + 16, 3 << 20, 262192, 2101248};
    std::vector<std::pair<uintptr_t, uintptr_t>> taken;
    for (int round = 0; round < 4; ++round)
        for (size_t bytes : sizes) {
            auto* region = static_cast<unsigned char*>(MemoryPages::AllocBacked(bytes));
            ASSERT_NE(region, nullptr) << bytes;
            EXPECT_EQ(region[0], 0);
            EXPECT_EQ(region[bytes / 2], 0);
            EXPECT_EQ(region[bytes - 1], 0);
            memset(region, 0xA5, bytes);
            taken.emplace_back(reinterpret_cast<uintptr_t>(region), reinterpret_cast<uintptr_t>(region) + bytes);
        }
    std::sort(taken.begin(), taken.end());
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_LE(taken[i - 1].second, taken[i].first) << "regions " << i - 1 << " and " << i;
    EXPECT_EQ(MemoryPages::AllocBacked(0), nullptr);
}

}  // namespace
