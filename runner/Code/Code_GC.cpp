// The object table, the remembered sets fed by the write barrier and the owner
// stack. Collection itself only runs with the object model on, which this game
// never switches on: those entries return at once.
#include "Code/Code_GC.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <chrono>
#include <vector>

#include "Code/Code_ScriptObject.h"
#include "Code/Code_Object.h"
#include "Code/Code_Slot.h"
#include "Code/Code_Global.h"
#include "Graphics/Graphics_Camera.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_Lists.h"
#include "Room/Room_Layers.h"
#include "Run/Run_Room.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

bool g_ObjectModel = false;
bool g_GCDisposeOnRecycle = true;
bool GC_MultithreadRequest = true;

namespace {

struct SObjectTable {
    CScriptObject** entries = nullptr;
    int32_t capacity = 0;
    int32_t live = 0;
    int32_t hint = 0;
};
SObjectTable s_table;
uint32_t s_epoch = 0;

// Created on first use so that no allocation happens before the allocator starts.
CPointerSet* s_remembered[GC_GENERATIONS];

CPointerSet& RememberedSet(int32_t generation) {
    CPointerSet*& set = s_remembered[generation];
    if (!set) set = new CPointerSet();
    return *set;
}

struct SOwnerStack {
    CScriptObject** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
SOwnerStack s_owners;

}  // namespace

// ---- barrier and owners ---------------------------------------------------------------

void GC_WriteBarrier(CScriptObject* owner, CScriptObject* object) {
    if (!owner || !object || !g_ObjectModel) return;
    const int32_t older = owner->generation;
    const int32_t younger = object->generation;
    if (older <= younger) return;
    GC_RememberObject(younger, object);
    for (int32_t g = younger + 1; g < older; ++g) GC_RememberObject(g, owner);
}

CScriptObject* GC_CurrentOwner() { return s_owners.count > 0 ? s_owners.items[s_owners.count - 1] : nullptr; }

void GC_PushOwner(CScriptObject* object) {
    if (!g_ObjectModel) return;
    if (s_owners.count == s_owners.capacity) {
        s_owners.capacity = s_owners.capacity ? s_owners.capacity * 2 : 1;
        MemoryManager::SetLength(&s_owners.items, sizeof(CScriptObject*) * static_cast<size_t>(s_owners.capacity),
                                 "../Platform/MemoryManager", __LINE__);
    }
    s_owners.items[s_owners.count++] = object;
}

void GC_PopOwner() {
    if (s_owners.count > 0) --s_owners.count;
}

// ---- object table ---------------------------------------------------------------------

void GC_RegisterObject(CScriptObject* object) {
    if (s_table.live >= s_table.capacity) {
        const int32_t old = s_table.capacity;
        s_table.capacity = old ? old * 3 / 2 : 128;
        MemoryManager::SetLength(&s_table.entries, sizeof(CScriptObject*) * static_cast<size_t>(s_table.capacity),
                                 "../Platform/MemoryManager", __LINE__);
        std::fill(s_table.entries + old, s_table.entries + s_table.capacity, nullptr);
    }
    int32_t entry = -1;
    int32_t i = s_table.hint;
    for (int32_t n = 0; n < s_table.capacity; ++n) {
        if (i >= s_table.capacity) i = 0;
        if (!s_table.entries[i]) {
            entry = i;
            break;
        }
        ++i;
    }
    if (entry >= 0) {
        s_table.entries[entry] = object;
        s_table.hint = entry;
    }
    ++s_table.live;
    object->generation = 0;
    object->creationStamp = s_epoch;
    object->tableIndex = entry;
    if (g_ObjectModel && entry >= 0) {
        SGCGeneration& young = GC_Generation(0);
        young.lowest = std::min(young.lowest, entry);
        young.highest = std::max(young.highest, entry);
    }
}

void GC_UnregisterObject(CScriptObject* object) {
    const int32_t index = object->tableIndex;
    if (index < 0) return;
    if (index < s_table.capacity && s_table.entries[index] == object) {
        s_table.entries[index] = nullptr;
        s_table.hint = std::min(s_table.hint, index);
        --s_table.live;
    }
    object->tableIndex = -1;
}

int32_t GC_LiveObjectCount() { return s_table.live; }
int32_t GC_ObjectTableCapacity() { return s_table.capacity; }
CScriptObject* GC_ObjectTableEntry(int32_t index) {
    return (index >= 0 && index < s_table.capacity) ? s_table.entries[index] : nullptr;
}
uint32_t GC_Epoch() { return s_epoch; }

// ---- generations ----------------------------------------------------------------------

void GC_RememberObject(int32_t generation, CScriptObject* object) {
    if (!object || generation < 0 || generation >= GC_GENERATIONS) return;
    RememberedSet(generation).Insert(object, object);
}

void GC_ForgetObject(int32_t generation, CScriptObject* object) {
    if (!object || generation < 0 || generation >= GC_GENERATIONS || !s_remembered[generation]) return;
    s_remembered[generation]->Remove(object);
}

bool GC_IsRemembered(int32_t generation, const CScriptObject* object) {
    if (generation < 0 || generation >= GC_GENERATIONS || !s_remembered[generation]) return false;
    return s_remembered[generation]->Contains(object);
}

void GC_RemoveFromRememberedSets(CScriptObject* object) {
    if (!object) return;
    for (int32_t g = 0; g <= object->generation && g < GC_GENERATIONS; ++g) GC_ForgetObject(g, object);
}

// ---- collection -----------------------------------------------------------------------
// A generational mark-and-sweep over the object table, run one generation per
// frame while the object model is on. With the "GC Thread" running (and the
// threaded setting on), the memory of freed objects is released there and the
// objects return to the free list at the next collection.

void (*GC_ContainerRoots)(void (*visit)(CScriptObject* object)) = nullptr;

namespace {

SGCGeneration s_generations[GC_GENERATIONS] = {{}, {}, {}, {}};
int32_t s_next = 0;
int32_t s_frame = 0;
int32_t s_collecting = 4;  // the generation being collected; 4 outside a collection
bool s_rootFlag = false;
int32_t s_marked = 0;
std::vector<uint32_t> s_bits;
std::vector<CScriptObject*> s_markStack;

constexpr int32_t kMinimumLive = 200;
constexpr float kLiveGrowth = 2.0f;
constexpr float kFreedCeiling = 4.0f;
constexpr float kRelativeFreed = 0.5f;
constexpr float kFreedDecay = 1.1f;
constexpr float kDurationRatio = 2.0f;
constexpr int32_t kMaxAge = 30;

void PushRoot(SGCGeneration& g, CScriptObject* object, bool force) {
    if (!object || (!force && object->generation != g.number)) return;
    if (g.rootCount == g.rootCapacity) {
        g.rootCapacity = g.rootCapacity ? g.rootCapacity * 2 : 1;
        MemoryManager::SetLength(&g.roots, sizeof(CScriptObject*) * size_t(g.rootCapacity), "../Platform/MemoryManager",
                                 __LINE__);
    }
    g.roots[g.rootCount++] = object;
}

void PushValue(const SValue& v) {
    const uint32_t kind = v.Kind();
    if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && v.pObj) s_markStack.push_back(v.pObj);
}

// Marks one object; its references go on the mark stack.
void MarkOne(CScriptObject* o) {
    if (!s_rootFlag && o->generation > s_collecting) return;
    s_rootFlag = false;
    if (o->markStamp >= s_epoch) return;
    o->markStamp = s_epoch;
    ++s_marked;
    o->objectFlags &= ~OBJECT_DISPOSED;
    if (o->classKind == OBJECT_KIND_FUNCTION) {
        auto* f = static_cast<CScriptFunction*>(o);
        PushValue(f->scope);
        PushValue(f->secondValue);
    }
    if (o->tableIndex >= 0 && size_t(o->tableIndex) < s_bits.size() * 32)
        s_bits[size_t(o->tableIndex) / 32] |= 1u << (o->tableIndex % 32);
    if (o->prototype) s_markStack.push_back(o->prototype);
    if (CSlotMap* map = o->slotMap)
        for (int32_t i = 0; i < map->capacity; ++i)
            if (map->buckets[i].hash) PushValue(*map->buckets[i].cell);
    if (o->slots)
        for (int32_t i = 0; i < o->variableCount && i < o->slotCapacity; ++i) PushValue(o->slots[i]);
}

bool IsMarked(int32_t slot) { return (s_bits[size_t(slot) / 32] >> (slot % 32)) & 1u; }

void SizeBits() { s_bits.assign((size_t(std::max(s_table.capacity, 0)) + 31) / 32, 0u); }

// Instances belong to their room and are freed by it; the collector frees
// every other object it finds unreachable.
bool Collectable(CScriptObject* o) { return dynamic_cast<CInstance*>(o) == nullptr; }

void ForEachRoomInstance(void (*visit)(CScriptObject*)) {
    for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext) visit(i);
    if (SRunRoom* room = Run_CurrentRoom)
        for (CInstance* i = room->deactivated.first; i; i = i->pNext) visit(i);
    // The selves of layer and camera scripts live outside the room's lists.
    if (Layer_SpareInstance) visit(Layer_SpareInstance);
    if (CInstance* camera = g_CameraManager.ScriptInstance()) visit(camera);
}

SGCGeneration* s_rootTarget = nullptr;

// ---- finalisation on the "GC Thread" ----
// The queue and the thread's two lists change hands only through the pass
// counters: the main thread fills the queue, then raises requested (release);
// the thread sees it (acquire), clears the queued objects' memory into its
// lists and raises done (release); the main thread touches the queue or the
// lists again only after seeing done reach requested (acquire).
std::atomic<uint32_t> s_requested{0};
std::atomic<uint32_t> s_done{0};
std::vector<CScriptObject*> s_queue;
CScriptObject* s_finalisedHead = nullptr;
CScriptObject* s_finalisedTail = nullptr;
int32_t s_finalisedCount = 0;
SValue* s_cellHead = nullptr;
SValue* s_cellTail = nullptr;
bool s_threaded = true;
CThread* s_thread = nullptr;  // lives as long as the process

// The thread paces itself on the machine's clock, never on the runner's (which a
// headless run drives by hand, and which only the main thread may move).
int64_t MachineMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SpinUntil(int64_t end) {
    while (MachineMicroseconds() < end) std::this_thread::yield();
}

void ThreadMain(CThread* thread) {
    uint32_t done = s_done.load(std::memory_order_relaxed);
    int64_t previousStart = -1;
    double delay = 0;
    bool firstPaced = true;
    while (!thread->StopRequested()) {
        if (done == s_requested.load(std::memory_order_acquire)) {
            // Idle: a short blocking wait in place of spinning.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        // Each pass after the first has until the gap since the previous one
        // (at most 40 ms) to finish; what it leaves is spent waiting.
        const int64_t now = MachineMicroseconds();
        const bool paced = previousStart >= 0;
        const int64_t deadline = paced ? now + std::min<int64_t>(now - previousStart, 40000) : 0;
        for (CScriptObject* o : s_queue) {
            CScriptObject::Clear(o, true, &s_cellHead, &s_cellTail);
            o->nextFree = s_finalisedHead;
            if (!s_finalisedTail) s_finalisedTail = o;
            s_finalisedHead = o;
            ++s_finalisedCount;
        }
        ++done;
        s_done.store(done, std::memory_order_release);
        if (paced) {
            const int64_t t = MachineMicroseconds();
            delay = GC_NextPassDelay(delay, double(deadline - t), firstPaced);
            firstPaced = false;
            SpinUntil(t + int64_t(delay));
        }
        previousStart = now;
    }
}

// Waits for the thread's pass, takes its lists into the free lists and empties the queue.
void FinishFinalisation() {
    if (!s_thread) return;
    while (s_done.load(std::memory_order_acquire) != s_requested.load(std::memory_order_relaxed))
        std::this_thread::yield();
    CScriptObject::AdoptFinalised(s_finalisedHead, s_finalisedTail, s_finalisedCount);
    Slot_RecycleCellList(s_cellHead, s_cellTail);
    s_finalisedHead = s_finalisedTail = nullptr;
    s_finalisedCount = 0;
    s_cellHead = s_cellTail = nullptr;
    s_queue.clear();
}

// An unreachable object handed to the thread: unregistered and its references
// released here, its memory cleared there.
void QueueForFinalisation(CScriptObject* o) {
    GC_UnregisterObject(o);
    o->generation = 0;
    CScriptObject::ReleaseReferences(o);
    o->className = nullptr;
    o->prototype = nullptr;
    o->scopeNext = nullptr;
    s_queue.push_back(o);
}

// The "dispose" method of a plain object the collector is about to free, or
// nothing (an object disposed before, or one with a slot array, has none).
bool DisposeMethod(CScriptObject* o, SValue& method) {
    if (o->classKind != OBJECT_KIND_PLAIN || o->slots || (o->objectFlags & OBJECT_DISPOSED)) return false;
    method = SValue::Unset();
    JS_GetProperty(o, &method, "dispose");
    return method.Kind() == VALUE_OBJECT && JS_IsCallable(method);
}

// Objects made while a collection runs (by dispose methods) are not its to free.
bool MadeDuringCollection(const CScriptObject* o) { return o->creationStamp == s_epoch; }

}  // namespace

double GC_NextPassDelay(double delay, double remaining, bool first) {
    if (first) return 0;
    const double shorter = 0.9 * remaining;
    const double next = shorter < delay ? shorter : delay + 0.02 * (remaining - delay);
    return std::max(next, 0.0);
}

void GC_MarkObject(CScriptObject* object) {
    if (!object) return;
    // The root flag covers the first object only; what it reaches follows the limit.
    MarkOne(object);
    while (!s_markStack.empty()) {
        CScriptObject* o = s_markStack.back();
        s_markStack.pop_back();
        MarkOne(o);
    }
}

SGCGeneration& GC_Generation(int32_t generation) { return s_generations[std::clamp(generation, 0, GC_GENERATIONS - 1)]; }
int32_t GC_NextGeneration() { return s_next; }
int32_t GC_FrameCounter() { return s_frame; }

void GC_CollectGeneration(int32_t g, int32_t frame, bool withRoots) {
    if (g > 3 || g < 0 || !g_ObjectModel) return;
    ++s_epoch;
    FinishFinalisation();
    s_threaded = GC_MultithreadRequest;
    const bool threaded = s_thread && s_threaded;
    const auto start = std::chrono::steady_clock::now();
    const int32_t slotCount = s_table.capacity;
    const int32_t liveAtStart = s_table.live;
    SizeBits();
    SGCGeneration& record = s_generations[g];
    record.number = g;
    record.rootCount = 0;
    if (withRoots && Run_CurrentRoom) {
        s_rootTarget = &record;
        auto force = [](CScriptObject* o) { PushRoot(*s_rootTarget, o, true); };
        ForEachRoomInstance(force);
        if (GC_ContainerRoots) GC_ContainerRoots(force);
    }
    s_marked = 0;
    s_collecting = g;
    int32_t maxAge = 0;
    const CPointerSet& remembered = RememberedSet(g);
    std::vector<CScriptObject*> members;
    for (int32_t i = 0; i < remembered.Capacity(); ++i)
        if (remembered.Bucket(i).hash) members.push_back(static_cast<CScriptObject*>(remembered.Bucket(i).value));
    for (CScriptObject* o : members) {
        s_rootFlag = true;
        if (o->generation == g) maxAge = std::max(maxAge, int32_t(s_epoch - o->creationStamp));
        GC_MarkObject(o);
    }
    for (int32_t i = 0; i < record.rootCount; ++i) {
        s_rootFlag = true;
        GC_MarkObject(record.roots[i]);
    }
    s_collecting = 4;

    // Sweep the range generations 0 to g occupy.
    int32_t lowest = INT32_MAX, highest = -1;
    for (int32_t k = 0; k <= g; ++k) {
        lowest = std::min(lowest, s_generations[k].lowest);
        highest = std::max(highest, s_generations[k].highest);
    }
    // Dispose methods run first, while everything they may touch still lives;
    // an object whose method ran survives this collection with everything it
    // reaches, and the next collection that finds it unreachable frees it
    // without another call.
    std::vector<CScriptObject*> disposing;
    for (int32_t i = std::max(lowest, 0); i <= highest && i < slotCount; ++i) {
        CScriptObject* o = s_table.entries[i];
        SValue method;
        if (o && !IsMarked(i) && o->generation <= g && Collectable(o) && DisposeMethod(o, method)) disposing.push_back(o);
    }
    for (CScriptObject* o : disposing) {
        SValue method;
        if (o->tableIndex < 0 || !DisposeMethod(o, method)) continue;
        JS_Call(o, nullptr, method, 0, nullptr);
        s_collecting = g;
        s_rootFlag = true;
        GC_MarkObject(o);
        s_collecting = 4;
        o->objectFlags |= OBJECT_DISPOSED;
    }
    const bool disposeOnRecycle = g_GCDisposeOnRecycle;
    g_GCDisposeOnRecycle = false;
    int32_t freed = 0, seen = 0;
    for (int32_t i = std::max(lowest, 0); i <= highest && i < slotCount && seen < liveAtStart; ++i) {
        CScriptObject* o = s_table.entries[i];
        if (IsMarked(i) || o) ++seen;
        if (!o || IsMarked(i) || o->generation > g || !Collectable(o) || MadeDuringCollection(o)) continue;
        if (o->tableIndex != i) g_pDebugConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", o->tableIndex, i);
        for (int32_t k = 0; k <= g; ++k) GC_ForgetObject(k, o);
        if (threaded && o->classKind != OBJECT_KIND_FUNCTION) QueueForFinalisation(o);
        else CScriptObject::Recycle(o, true);
        ++freed;
    }
    g_GCDisposeOnRecycle = disposeOnRecycle;
    if (threaded) s_requested.fetch_add(1, std::memory_order_release);
    // Remembered sets move up a generation.
    for (int32_t k = g - 2; k >= 0; --k) {
        const CPointerSet& from = RememberedSet(k);
        for (int32_t i = 0; i < from.Capacity(); ++i)
            if (from.Bucket(i).hash) GC_RememberObject(k + 1, static_cast<CScriptObject*>(from.Bucket(i).value));
        RememberedSet(k).Clear();
    }
    // Older collections promote and compact the table.
    if (g >= 2) {
        for (SGCGeneration& r : s_generations) {
            r.lowest = 2147483647;
            r.highest = -1;
        }
        int32_t hole = 0;
        for (int32_t i = 0; i < slotCount && i < s_table.capacity; ++i) {
            CScriptObject* o = s_table.entries[i];
            if (!o) continue;
            if (o->generation < g - 1) ++o->generation;
            while (hole < i && s_table.entries[hole]) ++hole;
            if (hole < i) {
                s_table.entries[hole] = o;
                s_table.entries[i] = nullptr;
                o->tableIndex = hole;
            }
            SGCGeneration& r = s_generations[std::min(o->generation, GC_GENERATIONS - 1)];
            r.lowest = std::min(r.lowest, o->tableIndex);
            r.highest = std::max(r.highest, o->tableIndex);
        }
        s_table.hint = 0;
    }
    // Statistics.
    if (record.lastFrame == -1) {
        record.baselineLive = s_marked;
        record.target = g;
    } else if (record.lastFrame + 1 < frame) {
        record.target = g;
        for (int32_t j = g + 1; j < GC_GENERATIONS; ++j)
            if (s_generations[j].lastFrame > record.lastFrame) {
                record.baselineLive = s_marked;
                record.baselineFreedRatio = s_marked ? float(freed) / float(s_marked) : 4096.0f;
                record.previousMaxAge = record.maxAge;
                record.target = j;
            }
    }
    record.maxAge = maxAge;
    record.lastFrame = frame;
    record.live = s_marked;
    record.freed = freed;
    record.duration = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

int32_t GC_DecideNext(int32_t n) {
    SGCGeneration& r = s_generations[n];
    int32_t next;
    if (r.baselineLive == 0 || r.live <= kMinimumLive) {
        next = 0;
    } else {
        bool promote = float(r.live) / float(r.baselineLive) > kLiveGrowth;
        if (!promote && r.baselineFreedRatio > 0) {
            const float x = float(r.freed) / float(r.live);
            if (x < kFreedCeiling && x / r.baselineFreedRatio < kRelativeFreed) promote = true;
            r.baselineFreedRatio *= kFreedDecay;
        } else if (r.baselineFreedRatio > 0) {
            r.baselineFreedRatio *= kFreedDecay;
        }
        if (!promote && n == 1 && s_generations[0].duration >= 1)
            promote = double(r.duration) / double(s_generations[0].duration) > kDurationRatio;
        if (n <= 1 && r.maxAge > kMaxAge)
            next = (r.target <= n || r.maxAge < r.previousMaxAge) ? n + 1 : n + 2;
        else
            next = promote ? n + 1 : 0;
    }
    if (next > 3) {
        next = 0;
        s_generations[3].baselineLive = s_generations[3].live;
    }
    return next;
}

void GC_Collect() {
    if (!g_ObjectModel) return;
    const int32_t n = s_next;
    GC_CollectGeneration(n, s_frame, true);
    s_next = GC_DecideNext(n);
    ++s_frame;
}

bool GC_FullCollect(CScriptObject* object) {
    if (!g_ObjectModel) return false;
    FinishFinalisation();
    ++s_epoch;
    SizeBits();
    s_collecting = 4;
    GC_MarkObject(g_pGlobal);
    if (Run_CurrentRoom) {
        ForEachRoomInstance([](CScriptObject* o) { GC_MarkObject(o); });
        if (GC_ContainerRoots) GC_ContainerRoots([](CScriptObject* o) { GC_MarkObject(o); });
    }
    if (object) return object->tableIndex >= 0 && !IsMarked(object->tableIndex);
    // Every dispose method runs before anything is freed.
    const int32_t slotCount = s_table.capacity;
    std::vector<CScriptObject*> disposing;
    for (int32_t i = 0; i < slotCount; ++i) {
        CScriptObject* o = s_table.entries[i];
        SValue method;
        if (o && !IsMarked(i) && Collectable(o) && DisposeMethod(o, method)) disposing.push_back(o);
    }
    for (CScriptObject* o : disposing) {
        SValue method;
        if (o->tableIndex < 0 || !DisposeMethod(o, method)) continue;
        JS_Call(o, nullptr, method, 0, nullptr);
        o->objectFlags |= OBJECT_DISPOSED;
    }
    const bool disposeOnRecycle = g_GCDisposeOnRecycle;
    g_GCDisposeOnRecycle = false;
    for (int32_t i = 0; i < slotCount && i < s_table.capacity; ++i) {
        CScriptObject* o = s_table.entries[i];
        if (o && !IsMarked(i) && Collectable(o) && !MadeDuringCollection(o)) CScriptObject::Recycle(o, true);
    }
    g_GCDisposeOnRecycle = disposeOnRecycle;
    return false;
}

void GC_Reset() {
    FinishFinalisation();
    for (CPointerSet* set : s_remembered)
        if (set) set->Clear();
    s_owners.count = 0;
    s_next = 0;
    s_frame = 0;
    for (int32_t g = 0; g < GC_GENERATIONS; ++g) {
        SGCGeneration& r = s_generations[g];
        CScriptObject** roots = r.roots;
        const int32_t capacity = r.rootCapacity;
        const int64_t duration = r.duration;
        r = SGCGeneration{};
        r.roots = roots;
        r.rootCapacity = capacity;
        r.number = g;
        r.duration = duration;
    }
}

void GC_FreeAllObjects() {
    if (!g_ObjectModel) return;
    FinishFinalisation();
    const bool dispose = g_GCDisposeOnRecycle;
    g_GCDisposeOnRecycle = false;
    for (int32_t i = 0; i < s_table.capacity; ++i) {
        CScriptObject* o = s_table.entries[i];
        if (o && Collectable(o)) CScriptObject::Recycle(o, true);
    }
    g_GCDisposeOnRecycle = dispose;
}

void GC_StartThread() {
    if (s_thread) return;
    s_thread = new CThread();
    if (!s_thread->Start(ThreadMain, nullptr, "GC Thread")) {
        delete s_thread;
        s_thread = nullptr;
    }
}
