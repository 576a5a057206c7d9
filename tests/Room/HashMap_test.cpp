// The rooms' int32-keyed maps: growth past 0.6 of the capacity, agreement with a
// reference map under mixed inserts, replacements and deletes, and keys whose
// reduced hashes are equal.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

#include "Room/Room_HashMap.h"

namespace {
// Values are pointers made from integers and are only compared by address.
int* Value(intptr_t v) { return reinterpret_cast<int*>(v); }
}  // namespace

TEST(RoomHashMap, TakesSeventySevenKeysAtCapacity128AndDoublesOnTheNext) {
    CHashMap<int> map(128);
    // 0.6 of 128 is 76.8, truncated to 76. The test shows 77 keys still fit and the 78th insert
    // doubles the capacity, so growth happens only once the count has passed the threshold.
    EXPECT_EQ(map.Threshold(), 76);
    for (int32_t k = 0; k < 77; ++k) map.Insert(k * 7, Value(k + 1));
    EXPECT_EQ(map.Capacity(), 128);
    map.Insert(1000, Value(1000));
    EXPECT_EQ(map.Capacity(), 256);
    EXPECT_EQ(map.Count(), 78);
    // Every key survives the rehash into 256 slots.
    for (int32_t k = 0; k < 77; ++k) EXPECT_EQ(map.Find(k * 7), Value(k + 1));
    EXPECT_EQ(map.Find(1000), Value(1000));
}

TEST(RoomHashMap, AgreesWithAReferenceMapUnderMixedOperations) {
    CHashMap<int> map(8);
    std::map<int32_t, intptr_t> reference;
    std::mt19937 random(12345);
    // Keys bunched in a small range (many collisions and replacements) plus
    // keys 2^31 apart, whose reduced hashes are equal.
    auto key = [&random]() -> int32_t {
        // Keys fall in -50..249, so the same keys come back often for replacements and deletes.
        const int32_t k = int32_t(random() % 300) - 50;
        // A quarter of the draws flip the sign bit, giving the partner key 2^31 away.
        return (random() % 4 == 0) ? int32_t(uint32_t(k) ^ 0x80000000u) : k;
    };
    for (int step = 0; step < 20000; ++step) {
        const int32_t k = key();
        // About a third of the steps delete, and some of those keys are absent.
        if (random() % 3 == 0) {
            map.Delete(k);
            reference.erase(k);
        } else {
            const intptr_t v = intptr_t(step + 1);
            map.Insert(k, Value(v));
            reference[k] = v;
        }
        // The count is checked after every step, so a replacement must not add an entry and a
        // delete of an absent key must not remove one.
        ASSERT_EQ(map.Count(), int32_t(reference.size())) << "step " << step;
    }
    // Afterwards every key the generator could produce, and its partner, is looked up.
    for (int32_t k = -50; k < 250; ++k)
        for (int32_t kk : {k, int32_t(uint32_t(k) ^ 0x80000000u)}) {
            auto it = reference.find(kk);
            EXPECT_EQ(map.Find(kk), it == reference.end() ? nullptr : Value(it->second)) << kk;
        }
}

TEST(RoomHashMap, KeysTwoToTheThirtyOneApartAnswerOnlyForThemselves) {
    CHashMap<int> map;
    const int32_t a = 5, b = int32_t(5u ^ 0x80000000u);
    map.Insert(a, Value(1));
    EXPECT_EQ(map.Find(b), nullptr);
    map.Insert(b, Value(2));
    EXPECT_EQ(map.Find(a), Value(1));
    EXPECT_EQ(map.Find(b), Value(2));
    map.Delete(b);
    EXPECT_EQ(map.Find(a), Value(1));
    EXPECT_EQ(map.Find(b), nullptr);
    // INT_MIN and 0 are also 2^31 apart.
    map.Insert(INT_MIN, Value(3));
    map.Insert(0, Value(4));
    EXPECT_EQ(map.Find(INT_MIN), Value(3));
    EXPECT_EQ(map.Find(0), Value(4));
}

TEST(RoomHashMap, FreedEntriesFindNothingAndComeBackAtTheKeptCapacity) {
    CHashMap<int> map(128);
    for (int32_t k = 0; k < 100; ++k) map.Insert(k, Value(k + 1));
    // 100 keys pass the threshold of 76 at capacity 128, so the map has doubled to 256.
    EXPECT_EQ(map.Capacity(), 256);
    // FreeEntries empties the map. A Delete on the empty map must do nothing harmful.
    map.FreeEntries();
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_EQ(map.Count(), 0);
    map.Delete(3);
    map.Reset();
    EXPECT_EQ(map.Capacity(), 256);
    // The kept capacity sets the threshold: 256 * 0.6 = 153.6, truncated to 153.
    EXPECT_EQ(map.Threshold(), 153);
    map.Insert(3, Value(9));
    EXPECT_EQ(map.Find(3), Value(9));
}
