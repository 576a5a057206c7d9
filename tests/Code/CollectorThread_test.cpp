// The "GC Thread" clears the objects a collection freed while the main thread
// goes on: it copies and releases the strings and arrays those objects shared
// with live values, writes into the shared arrays and makes new objects whose
// slot maps grow through the same sizes. The counts of what was shared must
// come out exact. The sanitized half of the test script also runs this file
// under the thread sanitizer, where any access the two threads race on fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_GC.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"

namespace {

constexpr int32_t kShared = 24;        // live strings and arrays, kShared of each
constexpr int32_t kObjectsPerRound = 24;
constexpr int32_t kSlotsPerObject = 90; // past 64 buckets: the maps grow through the kept sizes
constexpr int32_t kRounds = 40;

class CollectorThreadStress : public testing::Test {
protected:
    void SetUp() override {
        savedRequest = GC_MultithreadRequest;
        g_ObjectModel = true;
        GC_Reset();
        // Objects earlier tests left unreachable would be counted with this test's own.
        GC_FullCollect(nullptr);
        GC_StartThread();
        GC_MultithreadRequest = true;
        live.resize(2 * kShared);
        for (int32_t i = 0; i < kShared; ++i) {
            live[size_t(i)] = SValue::String(("shared text " + std::to_string(i)).c_str());
            // An array of a number and a string of its own, owned by its live value.
            SValue& array = live[size_t(kShared + i)];
            const SValue number = SValue::Real(i);
            Code_SetIndexed(&array, &number, 0);
            const SValue text = SValue::String("element");
            Code_SetIndexed(&array, &text, 1);
        }
    }
    void TearDown() override {
        GC_Reset();
        for (SValue& v : live) v.Free();
        GC_MultithreadRequest = savedRequest;
        g_ObjectModel = false;
    }

    // An unreachable object whose slots hold copies of the live values.
    CScriptObject* Sharing(int32_t seed) {
        CScriptObject* o = CScriptObject::Allocate(0, VALUE_UNSET, false);
        for (int32_t s = 0; s < kSlotsPerObject; ++s) *o->GetOrAddSlot(s) = live[size_t(seed + s) % live.size()];
        return o;
    }

    static int32_t Count(const SValue& v) {
        return v.Kind() == VALUE_STRING ? v.pString->refCount : v.pArray->refCount;
    }

    std::vector<SValue> live;
    bool savedRequest = true;
};

}  // namespace

TEST_F(CollectorThreadStress, CountsComeOutExactWhileTheThreadFinalises) {
    int32_t freed = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        for (int32_t o = 0; o < kObjectsPerRound; ++o) Sharing(round + o);
        // Queues what is unreachable to the thread and returns at once.
        GC_CollectGeneration(0, round, false);
        freed += GC_Generation(0).freed;
        // Meanwhile, on this thread: copies and releases of the shared values,
        // writes into the shared arrays, and new objects (freed next round).
        for (int32_t k = 0; k < 2 * kShared; ++k) {
            SValue copy = live[size_t(k)];
            SValue assigned;
            assigned = copy;
            if (k >= kShared) {
                const SValue element = live[size_t(k - kShared)];
                Code_SetIndexed(&live[size_t(k)], &element, 2);  // in place: the live value owns it
            }
            assigned.Free();
            copy.Free();
        }
        for (int32_t o = 0; o < kObjectsPerRound / 2; ++o) Sharing(round * 7 + o);
    }
    GC_CollectGeneration(0, kRounds, false);
    freed += GC_Generation(0).freed;
    GC_Reset();  // waits for the thread's last pass

    EXPECT_EQ(freed, kRounds * kObjectsPerRound + kRounds * (kObjectsPerRound / 2));
    // Each string is held by its live value and by the third element of the
    // array of the same number; each array by its live value alone.
    for (int32_t i = 0; i < kShared; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Count(live[size_t(i)]), 2);
        const SValue& array = live[size_t(kShared + i)];
        EXPECT_EQ(Count(array), 1);
        ASSERT_EQ(array.pArray->rowCount, 1);
        ASSERT_EQ(array.pArray->rows[0].length, 3);
        EXPECT_EQ(array.pArray->rows[0].items[2].pString, live[size_t(i)].pString);
    }
}
