// The collector with the object model on: the step policy by table, marking a
// long chain without recursion, reachability, freeing and promotion.
#include <gtest/gtest.h>

#include <vector>

#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"
#include "Graphics/Graphics_Camera.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Layers.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsPriority.h"
#include "Support/Support_DsQueue.h"
#include "Support/Support_DsStack.h"

namespace {

class Collector : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ObjectModel = true;
        GC_Reset();
        GC_RememberObject(3, g_pGlobal);
        // Objects earlier tests left unreachable would be freed by the first
        // collection here and counted with this test's own.
        GC_FullCollect(nullptr);
    }
    void TearDown() override {
        GC_Reset();
        g_ObjectModel = false;
    }
    static CScriptObject* NewObject() { return CScriptObject::Allocate(0, VALUE_UNSET, false); }
    // Stores the object in global slot n through the barrier, as code would.
    static void Hold(int32_t n, CScriptObject* object) {
        SValue* cell = g_pGlobal->GetOrAddSlot(n);
        cell->pObj = object;
        cell->flags = 0;
        cell->kind = VALUE_OBJECT;
        GC_WriteBarrier(g_pGlobal, object);
    }

    CInstanceWorld world;
};

TEST(CollectorOff, EntriesReturnAtOnce) {
    GC_Collect();
    EXPECT_EQ(GC_FrameCounter(), 0);
    EXPECT_FALSE(GC_FullCollect(nullptr));
    GC_PushOwner(reinterpret_cast<CScriptObject*>(16));
    EXPECT_EQ(GC_CurrentOwner(), nullptr);
}

TEST_F(Collector, StepPolicyByTable) {
    struct SCase {
        const char* name;
        int32_t n, baselineLive, live, freed, maxAge, previousMaxAge, target;
        float freedRatio;
        int32_t expected;
    };
    const std::vector<SCase> cases = {
        {"no baseline yet", 0, 0, 500, 0, 0, 0, 0, 4096.0f, 0},
        {"few live objects", 0, 100, 200, 0, 0, 0, 0, 4096.0f, 0},
        {"live grew past twice the baseline", 0, 300, 700, 0, 10, 0, 0, 4096.0f, 1},
        {"little freed against the baseline ratio", 0, 500, 600, 30, 10, 0, 0, 1.0f, 1},
        {"steady", 0, 500, 600, 600, 10, 0, 0, 1.0f, 0},
        {"old objects move up one", 0, 500, 600, 600, 31, 0, 0, 1.0f, 1},
        {"old objects skip a generation", 0, 500, 600, 600, 31, 20, 2, 1.0f, 2},
        {"ages falling move up one", 0, 500, 600, 600, 31, 40, 2, 1.0f, 1},
        {"the oldest wraps to the youngest", 3, 300, 700, 0, 0, 0, 0, 4096.0f, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        GC_Reset();
        SGCGeneration& r = GC_Generation(c.n);
        r.baselineLive = c.baselineLive;
        r.live = c.live;
        r.freed = c.freed;
        r.maxAge = c.maxAge;
        r.previousMaxAge = c.previousMaxAge;
        r.target = c.target;
        r.baselineFreedRatio = c.freedRatio;
        EXPECT_EQ(GC_DecideNext(c.n), c.expected);
        if (c.n == 3 && c.expected == 0) { EXPECT_EQ(GC_Generation(3).baselineLive, c.live); }
    }
}

TEST_F(Collector, ALongChainIsMarkedWithoutRecursion) {
    std::vector<CScriptObject*> chain(200000);
    for (CScriptObject*& o : chain) o = NewObject();
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->prototype = chain[i + 1];
    Hold(0, chain.front());
    CScriptObject* loose = NewObject();
    EXPECT_FALSE(GC_FullCollect(chain.back()));  // reachable through the whole chain
    EXPECT_TRUE(GC_FullCollect(loose));
    EXPECT_GE(loose->tableIndex, 0);  // asking frees nothing
    GC_FullCollect(nullptr);
    EXPECT_EQ(loose->tableIndex, -1);
    EXPECT_GE(chain.back()->tableIndex, 0);
    // The chain goes with the next collection: unlinked, so that each object's
    // dispose lookup does not walk the rest of the chain.
    for (CScriptObject* o : chain) o->prototype = nullptr;
    g_pGlobal->GetOrAddSlot(0)->SetUndefined();
    GC_FullCollect(nullptr);
}

TEST_F(Collector, CollectionsFreeTheUnreachableAndPromoteSurvivors) {
    CScriptObject* kept = NewObject();
    Hold(0, kept);
    CScriptObject* dropped = NewObject();
    const int32_t liveBefore = GC_LiveObjectCount();
    GC_CollectGeneration(0, 0, true);
    EXPECT_EQ(dropped->tableIndex, -1);
    EXPECT_EQ(GC_LiveObjectCount(), liveBefore - 1);
    EXPECT_GE(kept->tableIndex, 0);
    EXPECT_EQ(kept->generation, 0);

    GC_CollectGeneration(2, 1, true);
    EXPECT_EQ(kept->generation, 1);
    GC_CollectGeneration(3, 2, true);
    EXPECT_EQ(kept->generation, 2);
    EXPECT_GE(kept->tableIndex, 0);
    EXPECT_EQ(GC_ObjectTableEntry(kept->tableIndex), kept);
}

SValue ObjectValue(CScriptObject* object) {
    SValue v;
    v.pObj = object;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
    return v;
}

// Objects referred to only by container cells (keys and priorities too) or by
// the selves of layer and camera scripts are roots of every collection.
TEST_F(Collector, ContainersAndSpareInstancesKeepTheirObjects) {
    std::vector<CScriptObject*> held;
    auto fresh = [&] {
        held.push_back(NewObject());
        return ObjectValue(held.back());
    };
    const SValue none = SValue::Real(1.0);
    DsList_Find(DsList_Create())->Add(fresh());
    const int32_t map = DsMap_Create();
    DsMap_Get(map)->Set(fresh(), fresh(), nullptr);
    DsStack_Find(DsStack_Create())->Push(fresh());
    DsQueue_Find(DsQueue_Create())->Enqueue(fresh());
    DsGrid_Find(DsGrid_Create(3, 2))->SetCell(2, 1, fresh());
    DsPriority_Find(DsPriority_Create())->Add(fresh(), none);
    DsPriority_Find(DsPriority_Create())->Add(none, fresh());

    Layer_SpareInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    CScriptObject* layerHeld = NewObject();
    *Layer_SpareInstance->GetOrAddSlot(0) = ObjectValue(layerHeld);
    g_CameraManager.BeginRoom();
    ASSERT_NE(g_CameraManager.ScriptInstance(), nullptr);
    CScriptObject* cameraHeld = NewObject();
    *g_CameraManager.ScriptInstance()->GetOrAddSlot(0) = ObjectValue(cameraHeld);
    held.push_back(layerHeld);
    held.push_back(cameraHeld);
    CScriptObject* loose = NewObject();

    for (CScriptObject* o : held) EXPECT_FALSE(GC_FullCollect(o));
    EXPECT_TRUE(GC_FullCollect(loose));
    GC_CollectGeneration(0, 0, true);
    for (CScriptObject* o : held) EXPECT_GE(o->tableIndex, 0);
    EXPECT_EQ(loose->tableIndex, -1);

    // Without them the same objects go.
    Ds_FreeAll();
    *Layer_SpareInstance->GetOrAddSlot(0) = none;
    *g_CameraManager.ScriptInstance()->GetOrAddSlot(0) = none;
    for (CScriptObject* o : held) EXPECT_TRUE(GC_FullCollect(o));
    g_CameraManager.EndRoom();
    delete Layer_SpareInstance;
    Layer_SpareInstance = nullptr;
}

TEST_F(Collector, TheStepAdvancesTheFrameAndCollectsTheYoungest) {
    CScriptObject* dropped = NewObject();
    GC_Collect();
    EXPECT_EQ(GC_FrameCounter(), 1);
    EXPECT_EQ(dropped->tableIndex, -1);
    EXPECT_EQ(GC_Generation(0).lastFrame, 0);
    EXPECT_EQ(GC_NextGeneration(), 0);  // 200 live objects or fewer stay young
}

}  // namespace

// The finalisation thread's wait after a pass: none the first time, then down
// to 0.9 of what is left at once, up toward it by 2% at a time, never below 0.
TEST(CollectorThread, PassDelaysFollowTheTimeLeftBeforeTheDeadline) {
    const struct {
        double delay, remaining;
        bool first;
        double next;
    } cases[] = {
        {500, 10000, true, 0},    // the first paced pass waits nothing
        {0, 10000, false, 200},   // up by 2% of the difference
        {1000, 1000, false, 900}, // 0.9 of what is left is shorter
        {100, 1000, false, 118},  // 900 is not shorter: 100 + 0.02 x 900
        {100, -500, false, 0},    // the deadline passed: no wait
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GC_NextPassDelay(c.delay, c.remaining, c.first), c.next) << c.delay << " " << c.remaining;
}
