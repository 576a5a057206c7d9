// The object table and the collector's hooks. Every script object is
// registered in the object table whether or not the object model is on. The
// object model is off in this game: the write barrier, the owner stack and the
// collection entries then do nothing, and objects are freed by their owners.
#pragma once
#include <cstdint>

class CScriptObject;

// The archive's object-model flag (off in this game).
extern bool g_ObjectModel;
// Recycling a plain object calls its "dispose" method while this is on.
extern bool g_GCDisposeOnRecycle;
// The request for the collector to run on its own thread, read by the collector's step
// (debug_event "MultithreadGCOn" / "MultithreadGCOff").
extern bool GC_MultithreadRequest;

// Records that owner now refers to object (generational write barrier).
void GC_WriteBarrier(CScriptObject* owner, CScriptObject* object);
// The object whose slots are being written, or null.
CScriptObject* GC_CurrentOwner();
// Writers push the object they fill and pop it afterwards (object model only).
void GC_PushOwner(CScriptObject* object);
void GC_PopOwner();

// ---- object table ---------------------------------------------------------------------
// Enters the object at the first free entry from the hint (the table grows by
// half when full) and sets its table index, generation 0 and creation stamp.
void GC_RegisterObject(CScriptObject* object);
// Clears the object's entry; its table index becomes -1.
void GC_UnregisterObject(CScriptObject* object);
int32_t GC_LiveObjectCount();
int32_t GC_ObjectTableCapacity();
CScriptObject* GC_ObjectTableEntry(int32_t index);
// The collector's epoch (advanced by every collection).
uint32_t GC_Epoch();

// ---- generations ----------------------------------------------------------------------
constexpr int32_t GC_GENERATIONS = 4;
void GC_RememberObject(int32_t generation, CScriptObject* object);
void GC_ForgetObject(int32_t generation, CScriptObject* object);
bool GC_IsRemembered(int32_t generation, const CScriptObject* object);
void GC_RemoveFromRememberedSets(CScriptObject* object);

// ---- collection (dormant while the object model is off) --------------------------------
// One of the four generation records: its collection statistics and the
// table range its objects occupy. The remembered set lives beside it.
struct SGCGeneration {
    CScriptObject** roots = nullptr;
    int32_t rootCount = 0;
    int32_t rootCapacity = 0;
    int32_t number = 0;
    int32_t lowest = 2147483647;
    int32_t highest = -1;
    int32_t lastFrame = -1;
    int32_t baselineLive = 0;
    int32_t live = 0;
    int32_t freed = 0;
    float baselineFreedRatio = 4096.0f;
    int32_t previousMaxAge = 0;
    int32_t maxAge = 0;
    int32_t target = 0;
    int64_t duration = 0;
};
SGCGeneration& GC_Generation(int32_t generation);
// The generation the next step collects, and the frame counter.
int32_t GC_NextGeneration();
int32_t GC_FrameCounter();
// The step policy after a collection of generation n: which generation comes next.
int32_t GC_DecideNext(int32_t n);
// Marks an object and everything it reaches (an explicit stack: no recursion).
void GC_MarkObject(CScriptObject* object);
// Adds (or, for a full collection, marks) the objects the ds containers hold;
// installed by the data-structure area, null until then.
extern void (*GC_ContainerRoots)(void (*visit)(CScriptObject* object));

void GC_Collect();
void GC_CollectGeneration(int32_t generation, int32_t frame, bool withRoots);
bool GC_FullCollect(CScriptObject* object);
void GC_Reset();
void GC_FreeAllObjects();
void GC_StartThread();
// The finalisation thread's pacing after a pass: the first paced pass waits 0;
// later ones move the wait toward what is left before the deadline (r, in
// microseconds): at once down to 0.9 r when that is shorter, else up by 2% of
// the difference; never below 0.
double GC_NextPassDelay(double delay, double remaining, bool first);
