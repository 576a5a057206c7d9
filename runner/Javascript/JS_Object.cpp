// The object model: property cells, the three hooks and their chain walks,
// [[Delete]] and [[DefineOwnProperty]], descriptors and accessor properties.
#include "Javascript/JS_Object.h"

#include <cmath>
#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Variable/Variable_Names.h"

// Prototype objects shared by the object model; JS_NewPlainObject links each new plain object to
// g_JSObjectPrototype, so objects made while it is still null get a null prototype.
CScriptObject* g_JSObjectPrototype = nullptr;
CScriptObject* g_JSFunctionPrototype = nullptr;
CScriptObject* g_JSArrayPrototype = nullptr;
CScriptObject* g_JSStringPrototype = nullptr;
CScriptObject* g_JSBooleanPrototype = nullptr;
CScriptObject* g_JSNumberPrototype = nullptr;

namespace {

// The cell of a slot: through the slot array when the object has one.
SValue* FindCell(CScriptObject* object, int32_t slot) {
    // A negative slot never has a cell; with a slot array the index must be below slotCapacity,
    // otherwise the object's own slot lookup decides.
    if (slot < 0) return nullptr;
    if (object->slots) return slot < object->slotCapacity ? &object->slots[slot] : nullptr;
    return object->FindSlot(slot);
}

// Unlike FindCell, this adds the slot when the object has no slot array; with an array, an index
// at or past slotCapacity still yields null, which DefineOwnProperty handles through
// AddValueProperty.
SValue* CellForWrite(CScriptObject* object, int32_t slot) {
    if (slot < 0) return nullptr;
    if (object->slots) return slot < object->slotCapacity ? &object->slots[slot] : nullptr;
    return object->GetOrAddSlot(slot);
}

// The old payload is freed before the bits are zeroed, so an owned value is not leaked when a cell
// is emptied.
void ReleaseTo(SValue* cell, uint32_t kind) {
    if (cell->NeedsFree()) cell->Free();
    cell->v64 = 0;
    cell->kind = kind;
}

// Undefined counts as absent too, so DefineOwnProperty and JS_FromPropertyDescriptor treat a cell
// holding undefined like a missing property.
bool IsAbsent(const SValue& value) { return value.Kind() == VALUE_UNSET || value.Kind() == VALUE_UNDEFINED; }

// Values equal for the define rules: numbers by equality, strings by bytes,
// objects by identity, undefined and null always; other kinds never.
bool SameForDefine(const SValue& a, const SValue& b) {
    // Kinds must match first: an int32 5 and a real 5.0 are not the same here, and NaN never
    // equals itself.
    if (a.Kind() != b.Kind()) return false;
    switch (a.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            return JS_NumberOf(a) == JS_NumberOf(b);
        case VALUE_STRING: return strcmp(JS_TextOf(a), JS_TextOf(b)) == 0;
        case VALUE_OBJECT:
        case VALUE_ACCESSOR: return a.pObj == b.pObj;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return true;
        default: return false;
    }
}

// The function half of an accessor record (slot 0 getter, 1 setter), or null.
CScriptObject* AccessorHalf(const SValue& accessor, int32_t slot) {
    // Null when the value is not an accessor record or the half is missing, unset or undefined.
    if (!JS_IsAccessorRecord(accessor)) return nullptr;
    const SValue* cell = accessor.pObj->FindSlot(slot);
    if (!cell || cell->Kind() == VALUE_UNSET || cell->Kind() == VALUE_UNDEFINED) return nullptr;
    return cell->pObj;
}

// Present means given, even as an empty half; only an unset cell means the descriptor left that
// half out. The accessor must hold a non-null object.
bool HalfPresent(const SValue& accessor, int32_t slot) {
    const SValue* cell = accessor.pObj->FindSlot(slot);
    return cell && cell->Kind() != VALUE_UNSET;
}

// A null function still marks the half present but empty; the write barrier runs only for a real
// function.
void SetHalf(CScriptObject* record, int32_t slot, CScriptObject* function) {
    SValue* cell = record->GetOrAddSlot(slot);
    cell->pObj = function;
    cell->kind = VALUE_ACCESSOR;
    cell->flags = 0;
    if (function) GC_WriteBarrier(record, function);
}

// Construct hook for native accessor functions: constructing one just yields a fresh plain object.
void NewPlainObjectRoutine(SValue& result, CInstance*, CInstance*, int, SValue*) { JS_NewPlainObject(&result); }

// The raw routine pointer is stored under "[[Call_Cpp_Builtin]]"; callers pass length 0 for a
// getter and 1 for a setter.
CScriptFunction* NativeAccessorHalf(void* routine, double length) {
    SValue made;
    made.InitNewFunctionObject();
    auto* function = static_cast<CScriptFunction*>(made.pObj);
    function->AddPointerProperty("[[Call_Cpp_Builtin]]", routine, 0);
    function->hasInstance = JS_Function_HasInstance;
    function->construct = NewPlainObjectRoutine;
    function->AddRealProperty("length", length, 0);
    return function;
}

}  // namespace

const char* JS_SlotName(int32_t slot) { return Code_Variable_InstanceSlotName(slot); }

// Index 0 maps to the "prototype" slot and any other index to "[[Elements]]"; the slot is looked
// up, or added, with no object given.
int32_t JS_InternalSlot(int32_t n) {
    return Code_Variable_SlotOfOrAdd(nullptr, n == 0 ? "prototype" : "[[Elements]]");
}

SValue* JS_Slot(CScriptObject* object, int32_t n) { return CellForWrite(object, JS_InternalSlot(n)); }

SValue* JS_FindInternal(CScriptObject* object, int32_t n) { return FindCell(object, JS_InternalSlot(n)); }

bool JS_IsFunctionObject(const CScriptObject* object) { return object && object->classKind == OBJECT_KIND_FUNCTION; }
bool JS_IsGameInstance(const CScriptObject* object) { return object && object->classKind == 1; }

// The record itself travels as a VALUE_OBJECT whose class kind marks it, while its halves are
// stored as VALUE_ACCESSOR cells.
bool JS_IsAccessorRecord(const SValue& value) {
    return value.Kind() == VALUE_OBJECT && value.pObj && value.pObj->classKind == OBJECT_KIND_ACCESSOR;
}

// A pointer cell's copy has the owned bit cleared, so the copy's flags do not mark the pointee as
// owned; other kinds keep their flags.
void JS_CopyCell(SValue* out, const SValue& cell) {
    *out = cell;
    out->flags = cell.Kind() == VALUE_PTR ? (cell.flags & ~VALUE_FLAG_OWNED) : cell.flags;
}

// A null cell is ignored; the old value is freed before the object is stored, and the barrier
// tells the collector that the holder now references the value.
void JS_StoreObject(CScriptObject* holder, SValue* cell, CScriptObject* value, uint32_t flags) {
    if (!cell) return;
    if (cell->NeedsFree()) cell->Free();
    cell->pObj = value;
    cell->kind = VALUE_OBJECT;
    cell->flags = flags;
    if (value) GC_WriteBarrier(holder, value);
}

// The assignment runs with the holder pushed as the collector's owner; afterwards the flags are
// replaced by the given ones, so any flags carried in the value are discarded.
void JS_StoreValue(CScriptObject* holder, SValue* cell, const SValue& value, uint32_t flags) {
    if (!cell) return;
    GC_PushOwner(holder);
    *cell = value;
    cell->flags = flags;
    GC_PopOwner();
}

// The default hooks are installed on the object itself, so the hook walks find them before any on
// the prototype chain.
void JS_SetupObject(CScriptObject* object, CScriptObject* prototype, const char* className) {
    object->prototype = prototype;
    object->className = className;
    object->objectFlags |= OBJECT_EXTENSIBLE;
    object->getOwnProperty = JS_DefaultGetOwnProperty;
    object->deleteProperty = JS_DefaultDelete;
    object->defineOwnProperty = JS_DefaultDefineOwnProperty;
}

CScriptObject* JS_NewPlainObjectWith(CScriptObject* prototype, const char* className) {
    SValue made;
    made.InitNewObject();
    JS_SetupObject(made.pObj, prototype, className);
    return made.pObj;
}

// Whatever out held before is freed first.
void JS_NewPlainObject(SValue* out) {
    CScriptObject* object = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    if (out->NeedsFree()) out->Free();
    out->pObj = object;
    out->kind = VALUE_OBJECT;
    out->flags = 0;
}

// ---- lookups ----------------------------------------------------------------------------------

void JS_DefaultGetOwnProperty(CScriptObject* object, SValue* out, const char* name) {
    // The name is registered even on a miss; a missing cell reports VALUE_UNSET, which
    // JS_GetProperty reads as "look further up the chain".
    const int32_t slot = Code_Variable_SlotOfOrAdd(object, name);
    const SValue* cell = FindCell(object, slot);
    if (!cell) {
        if (out->NeedsFree()) out->Free();
        out->kind = VALUE_UNSET;
        return;
    }
    JS_CopyCell(out, *cell);
}

void JS_GetOwnPropertyViaHook(CScriptObject* object, SValue* out, const char* name) {
    // The first hook on the chain is used, but it is always called with the original object, so an
    // inherited hook reads this object's own cells. With no hook anywhere the result is unset.
    for (CScriptObject* o = object; o; o = o->prototype) {
        if (o->getOwnProperty) {
            o->getOwnProperty(object, out, name);
            return;
        }
    }
    if (out->NeedsFree()) out->Free();
    out->kind = VALUE_UNSET;
}

// Same walk as for the get hook, falling back to the default define routine when no object on the
// chain has one.
TDefineOwnPropertyRoutine JS_DefineHookOf(const CScriptObject* object) {
    for (const CScriptObject* o = object; o; o = o->prototype)
        if (o->defineOwnProperty) return o->defineOwnProperty;
    return JS_DefaultDefineOwnProperty;
}

// The default hook returns 1 on success, 0 on a quiet rejection and 2 on a rejection when
// throwFlag was set.
int JS_DefineOwnProperty(CScriptObject* object, const char* name, SValue* descriptor, bool throwFlag) {
    return JS_DefineHookOf(object)(object, name, descriptor, throwFlag);
}

void JS_GetProperty(CScriptObject* object, SValue* out, const char* name) {
    // A chain that loops (a prototype set to a descendant) ends after a bound.
    int guard = 0;
    // Each object on the chain answers through its hook; the first result that is not unset wins,
    // so an own cell holding undefined still stops the walk. After 100000 steps the lookup gives
    // up as not found.
    for (CScriptObject* o = object; o && guard < 100000; o = o->prototype, ++guard) {
        JS_GetOwnPropertyViaHook(o, out, name);
        if (out->Kind() != VALUE_UNSET) return;
    }
    if (out->NeedsFree()) out->Free();
    out->kind = VALUE_UNSET;
}

// An accessor record found anywhere on the chain is run as a getter with the original object as
// this; a record with no getter yields undefined.
void JS_GetValue(CScriptObject* object, SValue* out, const char* name) {
    JS_GetProperty(object, out, name);
    if (!JS_IsAccessorRecord(*out)) return;
    SValue accessor = *out;
    out->SetUndefined();
    JS_CallGetter(object, out, accessor);
}

// ---- delete ------------------------------------------------------------------------------------

void JS_DefaultDelete(CScriptObject* object, SValue* result, const char* name, bool strict) {
    // Only objects whose className is "Array" or "Arguments" have index names routed to their
    // element store.
    const bool elements = object->className &&
                          (strcmp(object->className, "Array") == 0 || strcmp(object->className, "Arguments") == 0);
    uint64_t index = 0;
    // An index within the store's variableCount is reset to undefined in place, so the length is
    // unchanged; an index at or past the count reports false, e.g. "7" with 5 elements.
    if (elements && name && *name && JS_IsIndexName(name, &index)) {
        CScriptObject* store = JS_ElementStore(object);
        if (store && index < static_cast<uint64_t>(store->variableCount) && store->slots) {
            SValue* cell = &store->slots[index];
            ReleaseTo(cell, VALUE_UNDEFINED);
            result->SetBool(true);
        } else {
            result->SetBool(false);
        }
        return;
    }
    if (elements && name && *name) {
        bool digits = true;
        for (const char* p = name; *p; ++p) digits = digits && *p >= '0' && *p <= '9';
        if (digits) {  // beyond every possible length
            result->SetBool(false);
            return;
        }
    }
    // SlotOf, not SlotOfOrAdd, so deleting never registers a name; a missing or unset property
    // deletes successfully.
    const int32_t slot = Code_Variable_SlotOf(object, name);
    SValue* cell = FindCell(object, slot);
    if (!cell || cell->Kind() == VALUE_UNSET) {
        result->SetBool(true);
        return;
    }
    // The payload is freed and the cell left unset with no flags, so later lookups see no property
    // at all.
    if (cell->flags & PROPERTY_CONFIGURABLE) {
        ReleaseTo(cell, VALUE_UNDEFINED);
        cell->kind = VALUE_UNSET;
        cell->flags = 0;
        result->SetBool(true);
        return;
    }
    if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
    result->SetBool(false);
}

// ---- define -------------------------------------------------------------------------------------

namespace {

int DefineOwnProperty(CScriptObject* object, const char* name, SValue* descriptor, bool throwFlag) {
    // Results follow JS_DefineOwnProperty: 1 success, reject is 2 or 0 depending on throwFlag. The
    // descriptor is the new value itself, with its flags holding the wanted attributes; an
    // accessor descriptor is a record value.
    const int reject = throwFlag ? 2 : 0;
    SValue current = SValue::Unset();
    JS_GetOwnPropertyViaHook(object, &current, name);
    const uint32_t cur = current.flags, want = descriptor->flags;
    // A new property needs an extensible object and takes the wanted flags as they are.
    if (IsAbsent(current)) {
        if (!object->IsExtensible()) return reject;
        SValue* cell = CellForWrite(object, Code_Variable_SlotOfOrAdd(object, name));
        if (!cell) return reject;
        JS_StoreValue(object, cell, *descriptor, want);
        return 1;
    }
    // An unset descriptor asks for nothing, and identical flags and value change nothing; both
    // succeed at once.
    if (descriptor->Kind() == VALUE_UNSET) return 1;
    if (cur == want && SameForDefine(current, *descriptor)) return 1;
    // A non-configurable property may not become configurable, nor enumerable when it was not;
    // dropping enumerable is allowed by these checks.
    if (!(cur & PROPERTY_CONFIGURABLE)) {
        if (want & PROPERTY_CONFIGURABLE) return reject;
        if (!(cur & PROPERTY_ENUMERABLE) && (want & PROPERTY_ENUMERABLE)) return reject;
    }
    const bool curAccessor = JS_IsAccessorRecord(current), newAccessor = JS_IsAccessorRecord(*descriptor);
    uint32_t flags = want;
    SValue value = *descriptor;
    // Switching between data and accessor needs a configurable property; attribute bits the
    // current property lacks are dropped. Example: current configurable and not enumerable, wanted
    // enumerable and configurable, so enumerable is removed and only configurable stays.
    if (curAccessor != newAccessor) {
        if (!(cur & PROPERTY_CONFIGURABLE)) return reject;
        flags = want & ~(~cur & (PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE));
    } else if (curAccessor && newAccessor) {
        // Replace the halves the descriptor gives; a fixed property keeps its halves.
        if (!(cur & PROPERTY_CONFIGURABLE)) {
            // A non-configurable accessor rejects any given half that names a different function.
            for (int32_t half = 0; half < 2; ++half)
                if (HalfPresent(*descriptor, half) && AccessorHalf(*descriptor, half) != AccessorHalf(current, half))
                    return reject;
        }
        // A fresh record merges the halves, taking each from the descriptor when given and
        // otherwise from the current record, so the current record is never changed in place.
        CScriptObject* record = JS_NewAccessorRecord();
        for (int32_t half = 0; half < 2; ++half) {
            const SValue& source = HalfPresent(*descriptor, half) ? *descriptor : current;
            if (HalfPresent(source, half)) SetHalf(record, half, AccessorHalf(source, half));
        }
        value.SetUndefined();
        value.pObj = record;
        value.kind = VALUE_OBJECT;
    } else if (!(cur & (PROPERTY_WRITABLE | PROPERTY_CONFIGURABLE))) {
        if (want & PROPERTY_WRITABLE) return reject;
        if (current.Kind() != descriptor->Kind()) return reject;
        if (!SameForDefine(current, *descriptor)) return reject;
    }
    const int32_t slot = Code_Variable_SlotOfOrAdd(object, name);
    SValue* cell = CellForWrite(object, slot);
    // When the slot array is too small for the slot, the property is added through
    // AddValueProperty instead.
    if (!cell) {
        object->AddValueProperty(name, value, flags);
        return 1;
    }
    JS_StoreValue(object, cell, value, flags);
    return 1;
}

}  // namespace

int JS_DefaultDefineOwnProperty(CScriptObject* object, const char* name, SValue* descriptor, bool throwFlag) {
    // The object stays pushed as the collector's owner for the whole define, so every store inside
    // it is attributed to this object.
    GC_PushOwner(object);
    const int result = DefineOwnProperty(object, name, descriptor, throwFlag);
    GC_PopOwner();
    return result;
}

// ---- accessors ----------------------------------------------------------------------------------

CScriptObject* JS_NewAccessorRecord() {
    // Both halves start unset, meaning neither is present until SetHalf fills them.
    CScriptObject* record = CScriptObject::Allocate(2, VALUE_UNSET, false);
    record->classKind = OBJECT_KIND_ACCESSOR;
    record->GetOrAddSlot(0);
    record->GetOrAddSlot(1);
    return record;
}

// Implemented with the calls (JS_Function.cpp).
int JS_CallAccessorHalf(CScriptObject* function, CScriptObject* self, SValue* result, const SValue* argument);

// The getter runs with self as this and no argument; its result lands in out.
void JS_CallGetter(CScriptObject* self, SValue* out, const SValue& accessor) {
    CScriptObject* getter = AccessorHalf(accessor, 0);
    if (!getter) {
        out->SetUndefined();
        return;
    }
    JS_CallAccessorHalf(getter, self, out, nullptr);
}

// A null cell is treated like a record without a setter; the setter's return value is discarded.
void JS_CallSetter(CScriptObject* self, const SValue& value, SValue* cell) {
    CScriptObject* setter = cell ? AccessorHalf(*cell, 1) : nullptr;
    if (!setter) return;  // no setter: the assignment is ignored
    SValue ignored;
    JS_CallAccessorHalf(setter, self, &ignored, &value);
}

// Only the halves given are filled; the others stay unset, so a define merging this record keeps
// the existing ones.
CScriptObject* JS_NewNativeAccessor(TBuiltinGetter getter, TBuiltinSetter setter) {
    CScriptObject* record = JS_NewAccessorRecord();
    if (getter) SetHalf(record, 0, NativeAccessorHalf(reinterpret_cast<void*>(getter), 0.0));
    if (setter) SetHalf(record, 1, NativeAccessorHalf(reinterpret_cast<void*>(setter), 1.0));
    return record;
}

CScriptObject* JS_NewAccessorFromNatives(TScriptRoutine getter, TScriptRoutine setter) {
    CScriptObject* record = JS_NewAccessorRecord();
    if (getter) SetHalf(record, 0, JS_NewFunction(getter, 0.0));
    if (setter) SetHalf(record, 1, JS_NewFunction(setter, 1.0));
    return record;
}

// ---- descriptors ----------------------------------------------------------------------------------

int JS_ToPropertyDescriptor(SValue* out, const SValue& value) {
    // Returns 1 with an undefined result when value is not an object or the fields are invalid,
    // and 0 on success. A field counts when found anywhere on the chain; its value is then read
    // through JS_GetValue, so getters run.
    out->SetUndefined();
    out->flags = 0;
    if (value.Kind() != VALUE_OBJECT || !value.pObj) return 1;
    CScriptObject* object = value.pObj;
    bool data = false;
    auto present = [&](const char* name, SValue* field) {
        SValue probe = SValue::Unset();
        JS_GetProperty(object, &probe, name);
        if (probe.Kind() == VALUE_UNSET) return false;
        JS_GetValue(object, field, name);
        return true;
    };
    SValue field = SValue::Unset();
    // The given value becomes the result with its flags cleared; without a value field the result
    // stays undefined.
    if (present("value", &field)) {
        *out = field;
        out->flags = 0;
        data = true;
    }
    uint32_t flags = 0;
    static const char* const kBits[3] = {"enumerable", "configurable", "writable"};
    // Bit 0 is enumerable, bit 1 configurable, bit 2 writable; example: {writable:false} sets no
    // bit yet still marks a data descriptor.
    for (int bit = 0; bit < 3; ++bit) {
        field = SValue::Unset();
        if (present(kBits[bit], &field)) {
            if (JS_ToBoolean(field)) flags |= 1u << bit;
            if (bit == 2) data = true;
        }
    }
    CScriptObject* record = nullptr;
    static const char* const kHalves[2] = {"get", "set"};
    for (int32_t half = 0; half < 2; ++half) {
        field = SValue::Unset();
        if (!present(kHalves[half], &field)) continue;
        const bool function = field.Kind() == VALUE_OBJECT && JS_IsFunctionObject(field.pObj);
        // A get or set beside value or writable, or one that is neither a function nor undefined,
        // fails the whole conversion.
        if (data || !(function || field.Kind() == VALUE_UNDEFINED)) {
            out->SetUndefined();
            return 1;
        }
        if (!record) record = JS_NewAccessorRecord();
        // An undefined half is stored as present but empty.
        SetHalf(record, half, function ? field.pObj : nullptr);
    }
    if (record) {
        out->SetUndefined();
        out->pObj = record;
        out->kind = VALUE_OBJECT;
    }
    out->flags = flags;
    return 0;
}

void JS_FromPropertyDescriptor(SValue* out, const SValue& property) {
    // An absent property, unset or undefined, yields undefined instead of a descriptor object.
    if (IsAbsent(property)) {
        out->SetUndefined();
        return;
    }
    SValue made;
    JS_NewPlainObject(&made);
    CScriptObject* object = made.pObj;
    // Each field is defined on the new plain object with a fixed flags value through its define
    // hook, never throwing.
    auto define = [&](const char* name, SValue v) {
        v.flags = 7;
        JS_DefineOwnProperty(object, name, &v, false);
    };
    if (JS_IsAccessorRecord(property)) {
        for (int32_t half = 0; half < 2; ++half) {
            SValue v;
            v.pObj = AccessorHalf(property, half);  // null reads as an empty reference
            v.kind = VALUE_OBJECT;
            define(half == 0 ? "get" : "set", v);
        }
    } else {
        define("value", property);
        define("writable", SValue::Bool((property.flags & PROPERTY_WRITABLE) != 0));
    }
    define("enumerable", SValue::Bool((property.flags & PROPERTY_ENUMERABLE) != 0));
    define("configurable", SValue::Bool((property.flags & PROPERTY_CONFIGURABLE) != 0));
    *out = made;
}

// ---- the value core's cycle guard ---------------------------------------------------------------

int CScriptObject_GetVisitMark(const CScriptObject* object) { return object ? object->visitMark : 0; }

// A null object reads as mark 0, and setting a mark on null does nothing.
void CScriptObject_SetVisitMark(CScriptObject* object, int mark) {
    if (object) object->visitMark = mark;
}
