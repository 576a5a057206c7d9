// Script objects: allocation and recycling, slot cells, named properties.
#include "Code/Code_ScriptObject.h"

#include <new>

#include "Code/Code_Array.h"
#include "Code/Code_GC.h"
#include "Code/Code_Object.h"
#include "Code/Code_SlotRelease.h"
#include "Platform/MemoryManager.h"
#include "Object/Object_SlotHint.h"
#include "Platform/Mutex.h"
#include "Variable/Variable_Names.h"

namespace {

// Recycled plain objects, linked through nextFree.
CScriptObject* s_freeObjects = nullptr;
int32_t s_freeObjectCount = 0;

// A released value: payload 0, flags 0, undefined.
inline void ReleaseCell(SValue* cell) {
    // Frees whatever the cell owns, then zeroes payload and flags, so a released cell never keeps
    // a stale pointer that a later NeedsFree check could free a second time.
    if (cell->NeedsFree()) cell->Free();
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = VALUE_UNDEFINED;
}

void ReleaseSlotArray(CScriptObject* object) {
    if (!object->slots) return;
    // Releases only the first min(variableCount, slotCapacity) cells. For example, 3 variables in
    // an array of 8 releases cells 0 to 2, and a count above the capacity never reads past the
    // array.
    for (int32_t i = 0; i < object->variableCount && i < object->slotCapacity; ++i) ReleaseCell(&object->slots[i]);
    VN_Free(object->slots);
    object->slots = nullptr;
    object->slotCapacity = 0;
}

// Every cell of the map released and recycled; buckets and map freed.
void DeleteSlotMap(CScriptObject* object) {
    CSlotMap* map = object->slotMap;
    if (!map) return;
    // Scans every bucket, because occupied buckets can lie anywhere in the table. An empty bucket
    // has hash 0 and is skipped; each occupied bucket's cell is released and then recycled.
    for (int32_t i = 0; i < map->capacity; ++i) {
        SSlotBucket& b = map->buckets[i];
        if (!b.hash) continue;
        ReleaseCell(b.cell);
        Slot_RecycleCell(b.cell);
    }
    CSlotMap::Delete(map);
    object->slotMap = nullptr;
}

void SetSlotArrayKinds(CScriptObject* object, int32_t count, uint32_t fill) {
    // Kinds are written only when there is a slot array and the fill differs from undefined. A
    // map-only object gets its fill kind when FindOrAdd creates each cell.
    if (fill == VALUE_UNDEFINED || !object->slots) return;
    for (int32_t i = 0; i < count; ++i) object->slots[i].kind = fill;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

CScriptObject::CScriptObject(int32_t n, uint32_t fill)
    : slots(nullptr),
      nextFree(nullptr),
      scopeNext(nullptr),
      prototype(nullptr),
      pattern(nullptr),
      patternStudy(nullptr),
      className(nullptr),
      getOwnProperty(nullptr),
      deleteProperty(nullptr),
      defineOwnProperty(nullptr),
      slotMap(nullptr),
      variableCount(n),
      objectFlags(OBJECT_EXTENSIBLE),
      slotCapacity(n),
      markStamp(GC_Epoch()),
      generation(0),
      creationStamp(GC_Epoch()),
      tableIndex(-1),
      classKind(OBJECT_KIND_PLAIN),
      fillKind(fill),
      visitMark(0) {
    // Registration gives the object its table entry (tableIndex). The destructor and Recycle undo
    // it with GC_UnregisterObject.
    GC_RegisterObject(this);
}

CScriptObject::~CScriptObject() {
    // Slot-map cells are released and recycled before the slot array is freed. Both steps run
    // before unregistering, so the collector's table entry outlives the cleanup.
    DeleteSlotMap(this);
    ReleaseSlotArray(this);
    prototype = nullptr;
    variableCount = 0;
    pattern = nullptr;
    patternStudy = nullptr;
    // A deleted object must not stay reachable through the table.
    GC_UnregisterObject(this);
}

void* CScriptObject::operator new(size_t size) {
    void* block = VN_Alloc(size);
    // Failure throws rather than returning null, so Allocate and InitNewFunctionObject never see a
    // null block.
    if (!block) throw std::bad_alloc();
    return block;
}

// Pairs with operator new, so both plain and function objects go back to the tracked allocator.
void CScriptObject::operator delete(void* block) { VN_Free(block); }

CScriptFunction::CScriptFunction(int32_t n, uint32_t fill)
    : CScriptObject(n, fill), code(nullptr), routine(nullptr), script(nullptr), construct(nullptr), hasInstance(nullptr) {
    classKind = OBJECT_KIND_FUNCTION;
    // Both values start unset. Calls link locals to scope, and use secondValue as this, only when
    // they hold an object value.
    scope.kind = VALUE_UNSET;
    secondValue.kind = VALUE_UNSET;
}

CScriptFunction::~CScriptFunction() {
    // They hold objects (collected) or nothing: no reference to drop.
    scope.kind = VALUE_UNSET;
    secondValue.kind = VALUE_UNSET;
}

CScriptObject* CScriptObject::Allocate(int32_t n, uint32_t fill, bool withArray) {
    // Reuses the most recently recycled object first, since the free list is a stack. Its slot map
    // may still be there, empty, from Recycle with keepMap.
    CScriptObject* object = s_freeObjects;
    if (object) {
        s_freeObjects = object->nextFree;
        --s_freeObjectCount;
        object->nextFree = nullptr;
        if (object->slotCapacity < n) {
            object->slotCapacity = n;
            if (withArray && object->slots)
                MemoryManager::SetLength(&object->slots, sizeof(SValue) * static_cast<size_t>(n), __FILE__, __LINE__);
        }
        // Resets per-use state. className and prototype were already nulled by Recycle or Clear,
        // and the object is registered again below because Recycle unregistered it.
        object->variableCount = n;
        object->classKind = OBJECT_KIND_PLAIN;
        object->fillKind = fill;
        object->objectFlags = OBJECT_EXTENSIBLE;
        object->visitMark = 0;
        SetSlotArrayKinds(object, n, fill);
        GC_RegisterObject(object);
    } else {
        object = new CScriptObject(n, fill);
    }
    // A slot array is built only on request and for n > 0. Each of the n cells starts with a zero
    // payload, zero flags and the fill kind.
    if (withArray && !object->slots && n > 0) {
        object->slots = static_cast<SValue*>(VN_Alloc(sizeof(SValue) * static_cast<size_t>(n)));
        object->slotCapacity = n;
        for (int32_t i = 0; i < n; ++i) {
            object->slots[i].v64 = 0;
            object->slots[i].flags = 0;
            object->slots[i].kind = fill == VALUE_UNDEFINED ? VALUE_UNDEFINED : fill;
        }
    }
    return object;
}

CScriptObject* CScriptObject::InitFunctionObject(void* storage, int32_t n, uint32_t fill) {
    // The storage must hold sizeof(CScriptFunction). The object is built in place, and its later
    // delete still goes through CScriptObject::operator delete.
    return new (storage) CScriptFunction(n, fill);
}

void CScriptObject::Recycle(CScriptObject* object, bool keepMap) {
    if (!object) return;
    // Function objects are deleted instead of pooled, because the free list feeds Allocate, which
    // hands out plain objects.
    if (object->classKind == OBJECT_KIND_FUNCTION) {
        delete object;
        return;
    }
    // Only a registered object (tableIndex 0 or more) is removed from the table. Its generation
    // resets so the next user starts as a new object.
    if (object->tableIndex >= 0) {
        GC_UnregisterObject(object);
        object->generation = 0;
    }
    // With the object runtime in Code_Object.cpp, JS_GetProperty leaves dispose unset and
    // JS_IsCallable answers false, so no dispose call is made here.
    if (g_GCDisposeOnRecycle && object->classKind == OBJECT_KIND_PLAIN && !object->slots) {
        SValue dispose = SValue::Unset();
        JS_GetProperty(object, &dispose, "dispose");
        if (dispose.Kind() == VALUE_OBJECT && JS_IsCallable(dispose)) JS_Call(object, nullptr, dispose, 0, nullptr);
    }
    object->className = nullptr;
    object->prototype = nullptr;
    Clear(object, keepMap, nullptr, nullptr);
    // The object goes on the free list after Clear, so a reused object never carries old slots.
    // scopeNext is nulled as well, so a reuse cannot inherit a scope chain.
    object->nextFree = s_freeObjects;
    s_freeObjects = object;
    ++s_freeObjectCount;
    object->scopeNext = nullptr;
}

void CScriptObject::Clear(CScriptObject* object, bool keepMap, SValue** listHead, SValue** listTail) {
    // With a list given, this runs on the collector's thread: ReleaseReferences
    // has already released every value on the main thread, so nothing here may
    // touch a reference count (the main thread changes them without a lock) or
    // the slot maps' kept bucket arrays (main-thread only): the cells are only
    // reset, and the memory goes back to the allocator, which locks, or (bucket
    // arrays carved from slabs) to a hand-off the main thread takes in.
    const bool offThread = listHead != nullptr;
    if (object->slots) {
        if (offThread) {
            VN_Free(object->slots);
            object->slots = nullptr;
            object->slotCapacity = 0;
        } else {
            ReleaseSlotArray(object);
        }
        object->variableCount = 0;
    }
    if (CSlotMap* map = object->slotMap) {
        // The loop stops as soon as count reaches 0. For example, a map with 2 cells in buckets 1
        // and 3 of 8 stops after bucket 3.
        for (int32_t i = 0; i < map->capacity && map->count > 0; ++i) {
            SSlotBucket& b = map->buckets[i];
            if (!b.hash) continue;
            SValue* cell = b.cell;
            if (offThread) {
                cell->v64 = 0;
                cell->flags = 0;
                cell->kind = VALUE_UNDEFINED;
            } else {
                ReleaseCell(cell);
            }
            if (listHead) {
                // The cell is pushed onto the front of the caller's list, linked through its
                // payload word. The first cell pushed becomes the tail, so the whole chain can be
                // handed back in one step.
                cell->ptr = *listHead;
                *listHead = cell;
                if (listTail && !*listTail) *listTail = cell;
            } else {
                Slot_RecycleCell(cell);
            }
            // The bucket is emptied (hash 0) so that a kept map reads as empty to Find and
            // FindOrAdd.
            b = SSlotBucket{nullptr, 0, 0};
            --map->count;
        }
        // A map is kept only when keepMap is set and it has at most 8 buckets. For example, a map
        // grown to 16 buckets is deleted even with keepMap.
        if (!keepMap || map->capacity > 8) {
            if (offThread) {
                Slot_DeleteMapOffThread(map);
            } else {
                CSlotMap::Delete(map);
            }
            object->slotMap = nullptr;
        } else {
            // The map stays attached, with count 0, so the next user of the recycled object skips
            // creating a map.
            map->count = 0;
        }
    }
    object->pattern = nullptr;
    object->patternStudy = nullptr;
    object->prototype = nullptr;
}

void CScriptObject::ReleaseReferences(CScriptObject* object) {
    // This must run on the main thread before an off-thread Clear. It drops what every array cell
    // and map cell owns but leaves the cells and the map in place.
    if (object->slots)
        for (int32_t i = 0; i < object->variableCount && i < object->slotCapacity; ++i) ReleaseCell(&object->slots[i]);
    if (CSlotMap* map = object->slotMap)
        for (int32_t i = 0; i < map->capacity; ++i)
            if (map->buckets[i].hash) ReleaseCell(map->buckets[i].cell);
}

void CScriptObject::AdoptFinalised(CScriptObject* head, CScriptObject* tail, int32_t count) {
    // Splices the chain head..tail in front of the free list. Its links must already run through
    // nextFree, and count must match the chain's length, since it is added without checking.
    if (!head || !tail) return;
    tail->nextFree = s_freeObjects;
    s_freeObjects = head;
    s_freeObjectCount += count;
}

int32_t CScriptObject::FreeObjectCount() { return s_freeObjectCount; }

void CScriptObject::FreeRecycled() {
    // Each object is deleted and its destructor unregisters it. The count is zeroed at the end to
    // match the empty list.
    while (CScriptObject* object = s_freeObjects) {
        s_freeObjects = object->nextFree;
        delete object;
    }
    s_freeObjectCount = 0;
}

int32_t CScriptObject::RecycledCount() { return s_freeObjectCount; }

SValue CScriptObject::GetDisposeMethod(CScriptObject* object) {
    SValue method = SValue::Unset();
    // Answers unset for anything other than a plain, map-only object that has not yet been marked
    // disposed.
    if (!object || object->classKind != OBJECT_KIND_PLAIN || object->slots || (object->objectFlags & OBJECT_DISPOSED))
        return method;
    JS_GetProperty(object, &method, "dispose");
    // A non-callable value is freed and then marked unset, so callers can test for a single kind.
    if (!JS_IsCallable(method)) {
        method.SetUndefined();
        method.kind = VALUE_UNSET;
    }
    return method;
}

// ---- slots ----------------------------------------------------------------------------

SValue* CScriptObject::AddFirstSlot(int32_t n) {
    // The first map's capacity comes from Instance_FirstSlotMapCapacity for this object.
    slotMap = CSlotMap::New(Instance_FirstSlotMapCapacity(this));
    return slotMap->FindOrAdd(n, fillKind);
}

SValue* CScriptObject::ArrayVariableCell(int32_t n) {
    // SlotCell answers null only when n lies outside the slot array. That slot then falls back to
    // the slot map.
    SValue* cell = SlotCell(n);
    return cell ? cell : GetOrAddSlot(n);
}

void CScriptObject::CopySlotsFrom(const CScriptObject* source) {
    // A source without a map leaves the target unchanged. Otherwise the target's old map and cells
    // are released first.
    if (!source || !source->slotMap) return;
    // Whatever the target held is released first: its cells would otherwise be lost.
    DeleteSlotMap(this);
    slotMap = CSlotMap::New(8);
    const CSlotMap* from = source->slotMap;
    for (int32_t i = 0; i < from->capacity; ++i) {
        const SSlotBucket& b = from->buckets[i];
        if (!b.hash) continue;
        // Each copied slot gets a fresh cell under the same key, so the two objects never share a
        // cell.
        SValue* cell = Slot_NewCell();
        // Strings and arrays gain a reference, an array without owner takes the
        // source cell as owner, objects pass the write barrier.
        new (cell) SValue(*b.cell);
        slotMap->Insert(b.key, cell);
    }
}

// ---- named properties -----------------------------------------------------------------

bool CScriptObject::HasProperty(const char* name) const {
    // Only the slot map is consulted. A property whose name has no slot number, or whose cell is
    // missing or unset, counts as absent.
    if (!slotMap) return false;
    int32_t slot = Code_Variable_SlotOf(this, name);
    if (slot < 0) return false;
    const SValue* cell = slotMap->Find(slot);
    return cell && cell->Kind() != VALUE_UNSET;
}

SValue* CScriptObject::FindPropertyByName(const char* name) {
    int32_t slot = Code_Variable_SlotOf(this, name);
    if (slot < 0) return nullptr;
    // On an object without a slot array, SlotCell goes through GetOrAddSlot, so a named slot's
    // cell is created when missing.
    return SlotCell(slot);
}

SValue* CScriptObject::GetOrAddPropertyByName(const char* name) {
    int32_t slot = Code_Variable_SlotOfOrAdd(this, name);
    if (slot < 0) return nullptr;
    return SlotCell(slot);
}

SValue* CScriptObject::PropertyCellForDefine(const char* name) {
    // Once the extensible flag is cleared, every Add*Property call becomes a silent no-op.
    if (!IsExtensible()) return nullptr;
    return GetOrAddPropertyByName(name);
}

void CScriptObject::AddObjectProperty(const char* name, CScriptObject* value, uint32_t attributes) {
    SValue* cell = PropertyCellForDefine(name);
    if (!cell) return;
    if (cell->NeedsFree()) cell->Free();
    cell->pObj = value;
    cell->kind = VALUE_OBJECT;
    cell->flags = attributes;
    // The barrier tells the collector that this object now refers to value. A null value needs no
    // barrier.
    if (value) GC_WriteBarrier(this, value);
}

void CScriptObject::AddBoolProperty(const char* name, bool value, uint32_t attributes) {
    SValue* cell = PropertyCellForDefine(name);
    if (!cell) return;
    if (cell->NeedsFree()) cell->Free();
    // Bools are stored as reals, 1.0 or 0.0, under the bool kind.
    cell->real = value ? 1.0 : 0.0;
    cell->kind = VALUE_BOOL;
    cell->flags = attributes;
}

void CScriptObject::AddIntProperty(const char* name, int32_t value, uint32_t attributes) {
    // Ints have no cell kind of their own here: 7 is stored as the real 7.0.
    AddRealProperty(name, static_cast<double>(value), attributes);
}

void CScriptObject::AddRealProperty(const char* name, double value, uint32_t attributes) {
    SValue* cell = PropertyCellForDefine(name);
    if (!cell) return;
    if (cell->NeedsFree()) cell->Free();
    cell->real = value;
    cell->kind = VALUE_REAL;
    cell->flags = attributes;
}

void CScriptObject::AddStringProperty(const char* name, const char* value, uint32_t attributes) {
    SValue* cell = PropertyCellForDefine(name);
    if (!cell) return;
    // The cell is fully reset before InitString, so a previous string or object is released
    // exactly once.
    ReleaseCell(cell);
    cell->InitString(value);
    cell->flags = attributes;
}

void CScriptObject::AddPointerProperty(const char* name, void* value, uint32_t attributes) {
    SValue* cell = PropertyCellForDefine(name);
    if (!cell) return;
    if (cell->NeedsFree()) cell->Free();
    cell->ptr = value;
    cell->kind = VALUE_PTR;
    cell->flags = attributes;
}

void CScriptObject::AddValueProperty(const char* name, const SValue& value, uint32_t attributes) {
    SValue* cell = PropertyCellForDefine(name);
    if (!cell) return;
    // The assignment runs with this object pushed as the collector's owner. PopOwner must follow
    // on every path.
    GC_PushOwner(this);
    *cell = value;
    cell->flags = attributes;
    GC_PopOwner();
}

// ---- helpers of other areas -----------------------------------------------------------

CScriptObject* VM_NewLocals(int32_t n) {
    // Locals get no slot array. Their cells come from the slot map on first use and start unset.
    CScriptObject* locals = CScriptObject::Allocate(n, VALUE_UNSET, false);
    locals->className = "Locals";
    return locals;
}

void SValue::InitNewObject() {
    // A new object's variable count is the current number of known instance variables, not a fixed
    // size.
    pObj = CScriptObject::Allocate(Code_Variable_InstanceCount(), VALUE_UNSET, false);
    kind = VALUE_OBJECT;
}

void SValue::InitNewFunctionObject() {
    // The storage comes from the tracked allocator, sized for the larger function class.
    void* storage = CScriptObject::operator new(sizeof(CScriptFunction));
    pObj = CScriptObject::InitFunctionObject(storage, Code_Variable_InstanceCount(), VALUE_UNSET);
    kind = VALUE_OBJECT;
}

// Only calls Code_RuntimeLock and discards the result. Enter and Leave must be paired on the same
// thread.
void RuntimeLock_Init() { (void)Code_RuntimeLock(); }
void RuntimeLock_Enter() { Code_RuntimeLock().Lock(); }
void RuntimeLock_Leave() { Code_RuntimeLock().Unlock(); }
