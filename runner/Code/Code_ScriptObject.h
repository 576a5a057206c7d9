// The runtime's collected object: a record of variable slots with a class kind,
// a prototype link and the collector's bookkeeping. Every instance, the global
// instance, the locals of interpreted code and every object of the object
// runtime is one; values of kind object refer to them.
//
// Included by every compiled routine: slot access (GetOrAddSlot) is inline.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Code/Code_Slot.h"
#include "Code/Code_Value.h"

class CInstance;
class CCode;

// Bits of CScriptObject::objectFlags.
constexpr uint32_t OBJECT_EXTENSIBLE = 0x1;  // new properties may be defined
constexpr uint32_t OBJECT_DISPOSED = 0x2;    // the collector has called its dispose method

// Class kinds.
constexpr int32_t OBJECT_KIND_PLAIN = 0;
constexpr int32_t OBJECT_KIND_ACCESSOR = 2;  // slot 0 getter, slot 1 setter
constexpr int32_t OBJECT_KIND_FUNCTION = 3;

// Attribute bits of a property's flags word (object runtime).
constexpr uint32_t PROPERTY_ENUMERABLE = 0x1;
constexpr uint32_t PROPERTY_CONFIGURABLE = 0x2;
constexpr uint32_t PROPERTY_WRITABLE = 0x4;
constexpr uint32_t PROPERTY_ALL = 0x7;

// Handler routines the object runtime installs per class.
using TGetOwnPropertyRoutine = void (*)(CScriptObject* object, SValue* result, const char* name);
// result: a bool; strict: a non-configurable property throws a TypeError.
using TDeletePropertyRoutine = void (*)(CScriptObject* object, SValue* result, const char* name, bool strict);
// 0 rejected, 1 done, 2 rejected with throwFlag set (the caller throws a TypeError).
using TDefineOwnPropertyRoutine = int (*)(CScriptObject* object, const char* name, SValue* descriptor, bool throwFlag);
// A built-in routine as a function object holds it.
using TScriptRoutine = void (*)(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

class CScriptObject {
public:
    SValue* slots;                   // slot array (no object of this runtime gets one), or null
    CScriptObject* nextFree;         // link on the object free list
    CScriptObject* scopeNext;        // next object of a scope chain
    CScriptObject* prototype;
    void* pattern;                   // regular-expression objects only
    void* patternStudy;
    const char* className;           // "Locals", "Object", ... or null
    TGetOwnPropertyRoutine getOwnProperty;
    TDeletePropertyRoutine deleteProperty;
    TDefineOwnPropertyRoutine defineOwnProperty;
    CSlotMap* slotMap;               // null until the first slot is added
    int32_t variableCount;           // 0: the object holds no variables
    uint32_t objectFlags;            // OBJECT_EXTENSIBLE, OBJECT_DISPOSED
    int32_t slotCapacity;            // length of the slot array
    uint32_t markStamp;              // collector epoch of the last marking
    int32_t generation;              // 0 new ... 3 oldest (the global instance)
    uint32_t creationStamp;          // collector epoch at creation or reuse
    int32_t tableIndex;              // entry in the object table, -1 when not registered
    int32_t classKind;               // OBJECT_KIND_*
    uint32_t fillKind;               // kind given to new slots (VALUE_UNSET for instances)
    int32_t visitMark;               // value-to-text cycle guard

    // A registered object of n slots (variable count n) with the fill kind.
    CScriptObject(int32_t n, uint32_t fill);
    virtual ~CScriptObject();
    CScriptObject(const CScriptObject&) = delete;
    CScriptObject& operator=(const CScriptObject&) = delete;

    // Objects come from the tracked allocator.
    static void* operator new(size_t size);
    static void* operator new(size_t, void* storage) { return storage; }
    static void operator delete(void* block);

    // ---- lifetime -------------------------------------------------------------------
    // A plain object of n slots, reused from the free list when one waits there.
    static CScriptObject* Allocate(int32_t n, uint32_t fill, bool withArray);
    // Constructs a function object in storage of sizeof(CScriptFunction).
    static CScriptObject* InitFunctionObject(void* storage, int32_t n, uint32_t fill);
    // Unregisters the object, calls a callable "dispose" property, empties it and
    // puts it on the free list (a function object is deleted instead). With
    // keepMap an 8-bucket slot map stays, empty, for the next user.
    static void Recycle(CScriptObject* object, bool keepMap);
    // Releases every slot. Cells go on the given list (head, tail; linked through
    // their payload word) when a head is given, else on the recycled-cell list.
    static void Clear(CScriptObject* object, bool keepMap, SValue** listHead, SValue** listTail);
    // Deletes every object of the free list.
    static void FreeRecycled();
    // Finalisation off the main thread: the references an unreachable object
    // holds are released here (main thread) before its memory goes on the
    // collector's thread through Clear; the finalised objects join the free
    // list in bulk (head to tail, count objects).
    static void ReleaseReferences(CScriptObject* object);
    static void AdoptFinalised(CScriptObject* head, CScriptObject* tail, int32_t count);
    static int32_t FreeObjectCount();
    // Number of objects waiting on the free list.
    static int32_t RecycledCount();
    // The callable "dispose" property of a plain object not yet disposed; unset otherwise.
    static SValue GetDisposeMethod(CScriptObject* object);

    // ---- slots ----------------------------------------------------------------------
    // The cell of slot n, created (holding the fill kind) when missing. The
    // cell keeps its address until the object is cleared or destroyed. The slot
    // array is not consulted: callers test it first.
    SValue* GetOrAddSlot(int32_t n) {
        if (CSlotMap* map = slotMap) return map->FindOrAdd(n, fillKind);
        return AddFirstSlot(n);
    }
    // The cell of slot n, or null when the object has none.
    SValue* FindSlot(int32_t n) const { return slotMap ? slotMap->Find(n) : nullptr; }
    // The cell of slot n through the slot array when there is one.
    SValue* SlotCell(int32_t n) {
        if (slots) return (n >= 0 && n < slotCapacity) ? &slots[n] : nullptr;
        return GetOrAddSlot(n);
    }
    // The cell of variable n: through the slot array when the object has one
    // and n is in it, else through the slot map (created when missing).
    SValue* VariableCell(int32_t n) {
        if (slots) [[unlikely]] return ArrayVariableCell(n);
        return GetOrAddSlot(n);
    }
    // Gives this object a copy of every slot of source (new cells).
    void CopySlotsFrom(const CScriptObject* source);

    // ---- named properties -------------------------------------------------------------
    bool IsExtensible() const { return (objectFlags & OBJECT_EXTENSIBLE) != 0; }
    bool HasProperty(const char* name) const;
    SValue* FindPropertyByName(const char* name);
    SValue* GetOrAddPropertyByName(const char* name);
    void AddObjectProperty(const char* name, CScriptObject* value, uint32_t attributes);
    void AddBoolProperty(const char* name, bool value, uint32_t attributes);
    void AddIntProperty(const char* name, int32_t value, uint32_t attributes);
    void AddRealProperty(const char* name, double value, uint32_t attributes);
    void AddStringProperty(const char* name, const char* value, uint32_t attributes);
    void AddPointerProperty(const char* name, void* value, uint32_t attributes);
    void AddValueProperty(const char* name, const SValue& value, uint32_t attributes);

private:
    // Gives the object its slot map and the map its first cell, slot n.
    SValue* AddFirstSlot(int32_t n);
    // VariableCell for an object with a slot array.
    SValue* ArrayVariableCell(int32_t n);
    SValue* PropertyCellForDefine(const char* name);
};

// Function object: a script object that can be called.
class CScriptFunction : public CScriptObject {
public:
    CCode* code;              // compiled or bytecode unit, or null
    TScriptRoutine routine;   // built-in routine, or null
    SValue scope;             // an object value: calls link their locals to it
    SValue secondValue;       // the bound this: an object value makes calls use it
    void* script;             // the compiled script record of a script function, or null
    TScriptRoutine construct; // run by "new"; null when the function cannot construct
    int (*hasInstance)(CScriptObject* constructor, const SValue& value);  // 0 no, 1 yes, 2 TypeError

    CScriptFunction(int32_t n, uint32_t fill);
    ~CScriptFunction() override;
};

// A new locals object of n unset slots named "Locals".
CScriptObject* VM_NewLocals(int32_t n);

// The runtime lock (see Code_RuntimeLock).
void RuntimeLock_Init();
void RuntimeLock_Enter();
void RuntimeLock_Leave();
