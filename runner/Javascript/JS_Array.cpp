// Array and arguments objects over their element store, and [[Put]].
#include "Javascript/JS_Array.h"

#include <cstring>

#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Platform/MemoryManager.h"

namespace {

// The most elements a store may hold: a larger index or length would ask for
// gigabytes. Larger indexes become ordinary properties, larger lengths a RangeError.
constexpr uint64_t kElementLimit = 1u << 24;
// Indexes that address elements at all (beyond: ordinary names).
constexpr uint64_t kIndexLimit = 2147483647u;

// A null object or a null class name counts as no match.
bool IsClass(const CScriptObject* object, const char* name) {
    return object && object->className && strcmp(object->className, name) == 0;
}

// Frees whatever the cell holds, then leaves it empty with the given kind.
void ReleaseElement(SValue* cell, uint32_t kind) {
    if (cell->NeedsFree()) cell->Free();
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = kind;
}

CScriptObject* NewStore(int32_t capacity) {
    CScriptObject* store = CScriptObject::Allocate(capacity, VALUE_UNSET, capacity > 0);
    // The store has room for capacity cells but holds no elements yet.
    store->variableCount = 0;
    return store;
}

// Writes v at index (growing count and capacity as a write past the end does); flags as given.
void StoreElement(CScriptObject* store, int32_t index, const SValue& value, uint32_t flags) {
    // The store is registered as the collector's owner while cells are resized and assigned; every
    // exit must pass GC_PopOwner.
    GC_PushOwner(store);
    if (index >= store->slotCapacity || !store->slots) {
        // Growth is by half, or straight to the index when that is further. Example: capacity 8
        // and index 9 grows to 12; index 20 grows to 21; capacity 0 grows to index + 1.
        const int64_t grown = static_cast<int64_t>(store->slotCapacity) * 3 / 2;
        JS_ElementStore_Resize(store, index < grown ? static_cast<int32_t>(grown) : index + 1);
    }
    if (index >= store->variableCount) {
        // The gap reads undefined and stays writable like any element.
        for (int32_t i = store->variableCount; i < index; ++i)
            if (store->slots[i].Kind() == VALUE_UNSET) {
                ReleaseElement(&store->slots[i], VALUE_UNDEFINED);
                store->slots[i].flags = 6;
            }
        store->variableCount = index + 1;
    }
    SValue* cell = &store->slots[index];
    *cell = value;
    cell->flags = flags;
    GC_PopOwner();
}

}  // namespace

void JS_ElementStore_Resize(CScriptObject* store, int32_t capacity) {
    if (capacity < 0) capacity = 0;
    SValue* grown = capacity > 0 ? static_cast<SValue*>(VN_Alloc(sizeof(SValue) * static_cast<size_t>(capacity))) : nullptr;
    // Only as many cells as both sizes share are kept. Example: shrinking from 10 to 4 copies
    // cells 0-3, and cells 4-9 of the old block are released before it is freed.
    const int32_t keep = store->slots ? (capacity < store->slotCapacity ? capacity : store->slotCapacity) : 0;
    // The kept cells move bitwise: their references go with them.
    if (keep > 0) memcpy(static_cast<void*>(grown), store->slots, sizeof(SValue) * static_cast<size_t>(keep));
    for (int32_t i = keep; i < capacity; ++i) {
        grown[i].v64 = 0;
        grown[i].flags = 0;
        grown[i].kind = VALUE_UNSET;
    }
    if (store->slots) {
        for (int32_t i = keep; i < store->slotCapacity; ++i) ReleaseElement(&store->slots[i], VALUE_UNSET);
        VN_Free(store->slots);
    }
    store->slots = grown;
    store->slotCapacity = capacity;
    // Example: 6 elements shrunk to capacity 4 leave 4 elements.
    if (store->variableCount > capacity) store->variableCount = capacity;
}

CScriptObject* JS_ElementStore(CScriptObject* object) {
    // An object that has slots of its own is never treated as a wrapper; the store is the object
    // found by JS_FindInternal at 1.
    if (!object || object->slots) return nullptr;
    const SValue* cell = JS_FindInternal(object, 1);
    if (!cell || cell->Kind() != VALUE_OBJECT || !cell->pObj) return nullptr;
    return cell->pObj;
}

bool JS_IsIndexName(const char* name, uint64_t* index) {
    if (!name) return false;
    uint64_t value = 0;
    for (const char* p = name; *p; ++p) {
        // Only digits are accepted, leading zeros included: "007" gives 7.
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Saturating keeps the value from wrapping, so "4294967296" and any longer run of digits
        // are refused.
        if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturate: beyond every index
    }
    if (value > 0xFFFFFFFFull) return false;
    if (index) *index = value;
    return true;
}

void JS_Array_Create(SValue* result, int32_t capacity) {
    SValue made;
    made.InitNewObject();
    CScriptObject* array = made.pObj;
    JS_SetupObject(array, g_JSArrayPrototype, "Array");
    array->getOwnProperty = JS_Array_GetOwnProperty;
    array->defineOwnProperty = JS_Array_DefineOwnProperty;
    // length is an accessor property, so reading or assigning it runs JS_Array_GetLength or
    // JS_Array_SetLength.
    CScriptObject* length = JS_NewAccessorFromNatives(JS_Array_GetLength, JS_Array_SetLength);
    array->AddObjectProperty("length", length, 6);
    CScriptObject* prototype = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    prototype->AddObjectProperty("constructor", array, 6);
    JS_StoreObject(array, JS_Slot(array, 0), prototype, 0);
    // Slot 1 holds the element store that JS_ElementStore returns for this array.
    JS_StoreObject(array, JS_Slot(array, 1), NewStore(capacity), 6);
    *result = made;
}

void JS_Array_GetLength(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = JS_Self(self);
    CScriptObject* store = IsClass(object, "Array") ? JS_ElementStore(object) : nullptr;
    // A non-array, or an array without a store, reports length 0.
    result.SetReal(store ? store->variableCount : 0);
}

void JS_Array_SetLength(SValue&, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* object = JS_Self(self);
    CScriptObject* store = IsClass(object, "Array") ? JS_ElementStore(object) : nullptr;
    if (!store) return;
    SValue number = SValue::Real(0);
    // A conversion that does not finish normally leaves the length unchanged.
    if (argc > 0 && F_JS_ToUint32(&number, args[0]) != JS_DONE) return;
    const double wanted = JS_NumberOf(number);
    if (wanted > static_cast<double>(kElementLimit)) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const int32_t length = static_cast<int32_t>(wanted);
    const int32_t oldCapacity = store->slotCapacity;
    if (length != oldCapacity) {
        // Capacity is set to exactly the new length. Example: length 3 on capacity 8 releases
        // cells 3-7.
        JS_ElementStore_Resize(store, length);
        // Only cells beyond the old capacity are made undefined here; cells inside it keep their
        // values or their unset kind.
        for (int32_t i = oldCapacity; i < length; ++i) {
            store->slots[i].kind = VALUE_UNDEFINED;
            store->slots[i].flags = 6;
        }
    }
    store->variableCount = length;
}

void JS_Array_GetOwnProperty(CScriptObject* object, SValue* out, const char* name) {
    uint64_t index = 0;
    CScriptObject* store = JS_ElementStore(object);
    // An index below the element count is served from the store; any other name, an index past the
    // length included, falls to ordinary properties.
    if (store && JS_IsIndexName(name, &index) && index < static_cast<uint64_t>(store->variableCount)) {
        JS_CopyCell(out, store->slots[index]);
        return;
    }
    JS_DefaultGetOwnProperty(object, out, name);
}

int JS_Array_DefineOwnProperty(CScriptObject* object, const char* name, SValue* value, bool throwFlag) {
    uint64_t index = 0;
    CScriptObject* store = JS_ElementStore(object);
    // kIndexLimit is above kElementLimit, so in effect an index below 2^24 is written into the
    // store. The write ignores throwFlag and always answers 1.
    if (store && JS_IsIndexName(name, &index) && index <= kIndexLimit && index < kElementLimit) {
        JS_Array_SetElement(store, static_cast<int32_t>(index), *value);
        return 1;
    }
    return JS_DefaultDefineOwnProperty(object, name, value, throwFlag);
}

bool JS_Array_GetElement(const SValue& objectValue, const SValue& key, SValue* out) {
    if (objectValue.Kind() != VALUE_OBJECT || !objectValue.pObj) return false;
    CScriptObject* object = objectValue.pObj;
    if (!IsClass(object, "Array")) {
        SValue name = SValue::Unset();
        // For a non-array, the key is turned to text and looked up through the prototype chain;
        // false when the property is absent.
        F_JS_ToString(&name, key);
        SValue found = SValue::Unset();
        JS_GetProperty(object, &found, JS_TextOf(name));
        if (found.Kind() == VALUE_UNSET) return false;
        *out = found;
        return true;
    }
    if (key.Kind() == VALUE_UNDEFINED) {
        out->SetUndefined();
        return true;
    }
    int32_t index;
    if (key.Kind() == VALUE_REAL)
        index = JS_IsNonFinite(key.real) || key.real >= 2147483648.0 || key.real < -2147483648.0
                    ? -1
                    : static_cast<int32_t>(key.real);
    else
        index = KLGI32(&key, 0);
    CScriptObject* store = JS_ElementStore(object);
    if (!store || index < 0 || index >= store->variableCount) {
        out->SetUndefined();
        return true;
    }
    JS_CopyCell(out, store->slots[index]);
    return true;
}

void JS_Array_SetElement(CScriptObject* store, int32_t index, const SValue& value) {
    // A negative index or one at or above kElementLimit is dropped without an error.
    if (!store || index < 0 || static_cast<uint64_t>(index) >= kElementLimit) return;
    StoreElement(store, index, value, 6);
}

void JS_Array_PutByName(CScriptObject* array, const SValue& value, const char* name) {
    uint64_t index = 0;
    CScriptObject* store = JS_ElementStore(array);
    if (store && JS_IsIndexName(name, &index) && index <= kIndexLimit && index < kElementLimit) {
        JS_Array_SetElement(store, static_cast<int32_t>(index), value);
        return;
    }
    // Any other name becomes an ordinary property, defined without throwing.
    SValue copy = value;
    JS_DefineOwnProperty(array, name, &copy, false);
}

bool JS_CanPut(CScriptObject* object, const char* name) {
    SValue found = SValue::Unset();
    JS_GetOwnPropertyViaHook(object, &found, name);
    if (found.Kind() != VALUE_UNSET) {
        // An own accessor is writable only when its record holds a setter object in slot 1.
        if (JS_IsAccessorRecord(found)) {
            const SValue* setter = found.pObj->FindSlot(1);
            return setter && setter->Kind() != VALUE_UNSET && setter->Kind() != VALUE_UNDEFINED && setter->pObj;
        }
        return (found.flags & PROPERTY_WRITABLE) != 0;
    }
    // When nothing is found on the object and it has no prototype, its extensibility decides.
    if (!object->prototype) return object->IsExtensible();
    for (CScriptObject* o = object->prototype; o; o = o->prototype) {
        JS_GetOwnPropertyViaHook(o, &found, name);
        if (found.Kind() == VALUE_UNSET) continue;
        // An inherited accessor or undefined-kind entry defers to the object's extensibility; an
        // inherited data property decides by its writable flag.
        if (found.Kind() == VALUE_UNDEFINED || JS_IsAccessorRecord(found)) return object->IsExtensible();
        return (found.flags & PROPERTY_WRITABLE) != 0;
    }
    return object->IsExtensible();
}

void JS_Put(CScriptObject* object, const SValue& value, const char* name, bool throwFlag) {
    if (!object) return;
    if (!JS_CanPut(object, name)) {
        if (throwFlag) JS_ThrowTypeError("NoMessage");
        return;
    }
    SValue own = SValue::Unset();
    JS_GetOwnPropertyViaHook(object, &own, name);
    if (own.Kind() != VALUE_UNSET && !JS_IsAccessorRecord(own)) {
        SValue v = value;
        // An existing own data property keeps its flags; only its value changes. Dispatch by class
        // sends array and arguments indexes into the element store.
        v.flags = own.flags;
        if (IsClass(object, "Array"))
            JS_Array_PutByName(object, v, name);
        else if (IsClass(object, "Arguments"))
            JS_Arguments_PutByName(object, v, name);
        else
            JS_DefineOwnProperty(object, name, &v, throwFlag);
        return;
    }
    // Walks from the object itself. The first accessor found, own or inherited, runs its setter
    // with the original object as this, and the first data property ends the walk.
    for (CScriptObject* o = object; o; o = o->prototype) {
        SValue found = SValue::Unset();
        JS_GetOwnPropertyViaHook(o, &found, name);
        if (found.Kind() == VALUE_UNSET) continue;
        if (JS_IsAccessorRecord(found)) {
            JS_CallSetter(object, value, &found);
            return;
        }
        break;
    }
    SValue v = value;
    // A new own property is created with flags 7.
    v.flags = 7;
    JS_DefineOwnProperty(object, name, &v, throwFlag);
}

void JS_Arguments_GetOwnProperty(CScriptObject* object, SValue* out, const char* name) {
    uint64_t index = 0;
    CScriptObject* store = JS_ElementStore(object);
    if (store && JS_IsIndexName(name, &index) && index < static_cast<uint64_t>(store->variableCount)) {
        JS_CopyCell(out, store->slots[index]);
        return;
    }
    JS_DefaultGetOwnProperty(object, out, name);
}

void JS_Arguments_PutByName(CScriptObject* object, const SValue& value, const char* name) {
    GC_PushOwner(object);
    uint64_t index = 0;
    CScriptObject* store = JS_ElementStore(object);
    // kElementLimit alone bounds the index here, since it is below kIndexLimit.
    if (store && JS_IsIndexName(name, &index) && index < kElementLimit) {
        const int32_t i = static_cast<int32_t>(index);
        if (i < store->variableCount) {
            SValue* cell = &store->slots[i];
            // The value's own flags are stored, unlike JS_Array_SetElement, which always stores 6.
            const uint32_t flags = value.flags;
            GC_PushOwner(store);
            *cell = value;
            cell->flags = flags;
            GC_PopOwner();
        } else {
            // Past the arguments: the store grows, so the write never lands outside it.
            StoreElement(store, i, value, value.flags);
        }
    } else {
        SValue copy = value;
        JS_DefineOwnProperty(object, name, &copy, false);
    }
    GC_PopOwner();
}

void JS_Array_isArray(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Only an object whose class name is "Array" counts; any other kind of value gives false.
    result.SetBool(argc > 0 && args[0].Kind() == VALUE_OBJECT && IsClass(args[0].pObj, "Array"));
}
