// The collector calls the "dispose" method of a plain object it finds
// unreachable, once, with the object as this, before it frees anything: the
// object (and its method) survive that collection and go at the next one that
// finds it unreachable, without another call. Reachable objects keep theirs
// uncalled.
#include <gtest/gtest.h>

#include <vector>

#include "JSWorld.h"

namespace {

std::vector<CScriptObject*> s_disposed;

void Dispose(SValue&, CInstance* self, CInstance*, int, SValue*) { s_disposed.push_back(JS_Self(self)); }

struct DisposeTest : JSWorld {
    void SetUp() override {
        JSWorld::SetUp();
        s_disposed.clear();
        GC_Reset();
        GC_RememberObject(3, Global());
    }
    // A plain object whose "dispose" is a native function.
    static CScriptObject* Disposable() {
        CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
        o->AddObjectProperty("dispose", JS_NewFunction(Dispose, 0), 7);
        return o;
    }
};

}  // namespace

TEST_F(DisposeTest, AnUnreachableObjectIsDisposedOnceAsThis) {
    CScriptObject* dropped = Disposable();
    CScriptObject* kept = Disposable();
    SValue* cell = Global()->GetOrAddSlot(0);
    *cell = Obj(kept);
    GC_WriteBarrier(Global(), kept);
    GC_CollectGeneration(0, 0, true);
    ASSERT_EQ(s_disposed.size(), 1u);
    EXPECT_EQ(s_disposed[0], dropped);
    EXPECT_GE(dropped->tableIndex, 0) << "kept until a later collection";
    EXPECT_GE(kept->tableIndex, 0);
    GC_CollectGeneration(0, 1, true);
    EXPECT_EQ(s_disposed.size(), 1u) << "neither called again nor called for the reachable one";
    EXPECT_EQ(dropped->tableIndex, -1);
    EXPECT_GE(kept->tableIndex, 0);
    cell->SetUndefined();
}

// With the "GC Thread" running, a freed object leaves the table at once and
// comes back to the free list at the next collection, its strings released;
// "MultithreadGCOff" (the request) makes the next collection free at once.
TEST_F(DisposeTest, TheCollectorThreadFinalisesBetweenCollections) {
    GC_StartThread();
    GC_MultithreadRequest = true;
    auto loose = [] {
        CScriptObject* o = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
        o->AddStringProperty("text", "held only here", 7);
        return o;
    };
    GC_CollectGeneration(0, 0, true);  // adopts the request
    CScriptObject* first = loose();
    const int32_t freeAfterMaking = CScriptObject::FreeObjectCount();
    GC_CollectGeneration(0, 1, true);
    EXPECT_EQ(first->tableIndex, -1);
    EXPECT_EQ(CScriptObject::FreeObjectCount(), freeAfterMaking) << "still with the thread";
    GC_CollectGeneration(0, 2, true);
    EXPECT_EQ(CScriptObject::FreeObjectCount(), freeAfterMaking + 1) << "back on the free list";

    GC_MultithreadRequest = false;
    CScriptObject* second = loose();
    const int32_t freeNow = CScriptObject::FreeObjectCount();
    GC_CollectGeneration(0, 3, true);
    EXPECT_EQ(second->tableIndex, -1);
    EXPECT_EQ(CScriptObject::FreeObjectCount(), freeNow + 1) << "recycled at once";
    EXPECT_TRUE(s_disposed.empty());
}
