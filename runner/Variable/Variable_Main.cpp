// The built-in variable table, variable access by id on instances and targets,
// the global-declaration flags and the saved-game record of the globals.
#include "Variable/Variable_Main.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_Object.h"
#include "Code/Code_String.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Lists.h"
#include "Variable/Variable_Global.h"
#include "Variable/Variable_Names.h"

// Keeps a fixed table of built-in variables, each with a getter and an optional setter, found by
// name through a hash and by id as the table index. Other ids, from VARIABLE_SLOT_BASE up, name
// slot cells (id minus the base) on an instance, on the global instance, or on the scope chain
// that starts at g_pGlobal and follows scopeNext. Target reads and writes turn a target number
// into every active instance, one instance id, or an object index; an object index also reaches
// the pending object-change and pending-activation lists. A byte per slot marks the globals, and
// the global cells and these flags are saved to a buffer and loaded back, with the load checking
// the whole record before it changes anything.
int32_t Variable_BuiltIn_FirstGlobal = 0;
// When null, no variable reads as a built-in function object; FunctionValueForName returns false
// at once.
bool (*Variable_FindBuiltinRoutine)(const char* name, TScriptRoutine* routine) = nullptr;

namespace {

// Entries 0 to s_builtinCount-1 are live, and an entry's index is the id that scripts use for it.
SBuiltinVariable s_builtins[BUILTIN_VARIABLE_MAX];
int32_t s_builtinCount = 0;
CVariableNameHash s_builtinIndex;

// One byte per slot number; non-zero: the slot is read through the global
// instance when code names it without a scope.
struct SGlobalFlags {
    int32_t length = 0;
    uint8_t* bytes = nullptr;
};
SGlobalFlags s_globalFlags;

constexpr const char* kUnknownObject = "<unknown_object>";

// The unsigned cast turns negative ids into huge values, so one comparison rejects both ends: id
// -1 becomes 0xFFFFFFFF and is never built-in.
bool IsBuiltinId(int32_t id) { return static_cast<uint32_t>(id) <= static_cast<uint32_t>(BUILTIN_VARIABLE_LAST_ID); }

// The cell of a slot without creating it.
SValue* FindCell(CScriptObject* object, int32_t slot) {
    // With a dense slot array, a slot outside the capacity gives null rather than a new cell;
    // without one, the object's own slot lookup decides.
    if (object->slots) return (slot >= 0 && slot < object->slotCapacity) ? &object->slots[slot] : nullptr;
    return object->FindSlot(slot);
}

// The exact object is tried first; an instance whose object index is not in Object_Map matches
// nothing else.
bool ObjectMatches(const CInstance* instance, int32_t objectIndex) {
    if (instance->objectIndex == objectIndex) return true;
    const CObject* object = Object_Map.Find(instance->objectIndex);
    return object && object->IsDescendantOf(objectIndex);
}

CInstance* FirstActiveInRoom() {
    // Walks the whole run list through pNext and skips inactive instances, so the first one may
    // lie past several deactivated entries.
    for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext)
        if (i->IsActive()) return i;
    return nullptr;
}

// The instance of an id unless it is destroyed; deactivated ones count.
CInstance* InstanceById(int32_t id) {
    CInstance* instance = Instance_IdMap.Find(id);
    return (instance && !instance->IsDeleted()) ? instance : nullptr;
}

// Calls visit for every active instance of the object's list (which holds its
// descendants' instances too), stopping at the list's first empty entry.
template <class Visit>
void ForEachInObjectList(int32_t objectIndex, Visit&& visit) {
    const CObject* object = Object_Map.Find(objectIndex);
    if (!object) return;
    // A node with a null instance ends the walk even if more nodes follow it.
    for (const SObjectInstanceNode* node = object->instances; node && node->instance; node = node->next)
        if (node->instance->IsActive()) visit(node->instance);
}

// Calls visit for every active instance of a pending list that matches the
// object (exactly, or also through an ancestor).
template <class Visit>
void ForEachPending(const SInstanceArray& list, int32_t objectIndex, bool ancestors, Visit&& visit) {
    for (int32_t i = 0; i < list.count; ++i) {
        CInstance* instance = list.items[i];
        // Null entries and inactive instances are skipped before any matching is done.
        if (!instance || !instance->IsActive()) continue;
        if (ancestors ? ObjectMatches(instance, objectIndex) : instance->objectIndex == objectIndex) visit(instance);
    }
}

// First instance an object index selects for a read.
CInstance* FirstPending(const SInstanceArray& list, int32_t objectIndex, bool ancestors) {
    for (int32_t i = 0; i < list.count; ++i) {
        CInstance* instance = list.items[i];
        if (!instance || !instance->IsActive()) continue;
        if (ancestors ? ObjectMatches(instance, objectIndex) : instance->objectIndex == objectIndex) return instance;
    }
    return nullptr;
}

CInstance* FirstOfObject(int32_t objectIndex, bool ancestors) {
    // The object list already holds descendants, so ancestors only changes the matching on the two
    // pending lists, which are searched after it: object changes first, then activations.
    if (const CObject* object = Object_Map.Find(objectIndex)) {
        for (const SObjectInstanceNode* node = object->instances; node && node->instance; node = node->next)
            if (node->instance->IsActive()) return node->instance;
    }
    if (CInstance* instance = FirstPending(Run_PendingObjectChanges, objectIndex, ancestors)) return instance;
    return FirstPending(Run_PendingActivations, objectIndex, ancestors);
}

// The store of Variable_SetValueForTarget on one instance.
bool StoreOnInstance(CInstance* instance, int32_t id, int32_t arrayIndex, const SValue* value) {
    if (IsBuiltinId(id)) {
        // A built-in id above the registered count, a read-only entry or a missing setter all
        // report failure without touching the instance.
        if (id >= s_builtinCount) return false;
        const SBuiltinVariable& entry = s_builtins[id];
        return (entry.canSet && entry.setter) ? entry.setter(instance, arrayIndex, value) : false;
    }
    // An instance with no variables accepts the store and drops it, still reporting success.
    if (instance->variableCount != 0) Code_SetIndexed(instance->SlotCell(id - VARIABLE_SLOT_BASE), value, arrayIndex);
    return true;
}

void StoreSlot(CInstance* instance, int32_t slot, int32_t arrayIndex, const SValue* value) {
    // Takes a raw slot number, so there is no built-in check and no base to subtract.
    Code_SetIndexed(instance->SlotCell(slot), value, arrayIndex);
}

bool IsAccessorValue(const SValue* value) {
    // Scope_Get and Scope_Set call the accessor's getter or setter instead of handing out or
    // overwriting this value.
    return value->Kind() == VALUE_OBJECT && value->pObj && value->pObj->classKind == OBJECT_KIND_ACCESSOR;
}

// A variable named like a built-in function reads as a function object for it.
bool FunctionValueForName(int32_t id, SValue* out) {
    if (!Variable_FindBuiltinRoutine) return false;
    // The name is found in the global scope; with no name or no matching routine, out is left as
    // it was.
    const char* name = Code_Variable_GetName(nullptr, VARIABLE_SCOPE_GLOBAL, id);
    TScriptRoutine routine = nullptr;
    if (!name || !Variable_FindBuiltinRoutine(name, &routine)) return false;
    // The function object is created in out first, and only then is its routine filled in.
    out->InitNewFunctionObject();
    static_cast<CScriptFunction*>(out->pObj)->routine = routine;
    return true;
}

}  // namespace

// ---- table ----------------------------------------------------------------------------

void Variable_BuiltIn_Init() {
    s_builtinIndex.Init(128);
    // Names from an earlier fill are freed, so Init can run again and rebuild the table from
    // empty.
    for (SBuiltinVariable& entry : s_builtins) {
        Code_Free(entry.name);
        entry = SBuiltinVariable{nullptr, nullptr, nullptr, 0};
    }
    s_builtinCount = 0;
    // Instance variables are registered before the globals, so they take the lower ids.
    Variable_BuiltIn_RegisterInstance();
    Variable_BuiltIn_RegisterGlobals();
}

void Variable_BuiltIn_Add(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool /*declared*/) {
    // A full table prints an internal error and drops the variable, so later lookups of its name
    // find nothing new.
    if (s_builtinCount >= BUILTIN_VARIABLE_MAX) {
        g_pReleaseConsole->Output("%s\n", "INTERNAL ERROR: Adding too many variables");
        return;
    }
    SBuiltinVariable& entry = s_builtins[s_builtinCount];
    Code_Free(entry.name);
    entry.name = String_Dup(name);
    entry.getter = getter;
    entry.setter = setter;
    // Whether an entry can be written follows only from whether a setter was given; the declared
    // argument is ignored.
    entry.canSet = setter ? 1 : 0;
    s_builtinIndex.Insert(name, s_builtinCount);
    ++s_builtinCount;
}

int32_t Variable_BuiltIn_Find(const char* name) { return s_builtinIndex.Find(name); }

const char* Variable_BuiltIn_GetName(int32_t index) {
    // Out-of-range ids and unnamed entries get a placeholder text, so callers never get null.
    if (index < 0 || index >= s_builtinCount || !s_builtins[index].name) return "<unknown built-in variable>";
    return s_builtins[index].name;
}

void Variable_BuiltIn_Free() {
    for (SBuiltinVariable& entry : s_builtins) {
        Code_Free(entry.name);
        entry = SBuiltinVariable{nullptr, nullptr, nullptr, 0};
    }
    s_builtinCount = 0;
    s_builtinIndex.Free();
    // Freeing the table also frees the global flags and the globals, so a later Init starts from
    // nothing.
    Variable_GlobalFlags_Free();
    Variable_Global_Free();
}

int32_t Variable_BuiltIn_Count() { return s_builtinCount; }

const SBuiltinVariable* Variable_BuiltIn_Entry(int32_t index) {
    return (index >= 0 && index < s_builtinCount) ? &s_builtins[index] : nullptr;
}

// ---- the global instance --------------------------------------------------------------

void Variable_CreateGlobalInstance(int32_t globalCount, int32_t instanceCount) {
    // A second call keeps the existing global instance and ignores the new counts.
    if (g_pGlobal) return;
    CInstance* global = new CInstance(0.0f, 0.0f, 0, -1, false);
    // The global instance is sized for both kinds of slot: with 40 globals and 55 instance
    // variables it gets 55 cells.
    global->variableCount = std::max(globalCount, instanceCount);
    global->slotCapacity = global->variableCount;
    global->generation = 3;
    global->scopeNext = nullptr;
    g_pGlobal = global;
    // The global is handed to the collector and the collector thread is started only when
    // g_ObjectModel is set.
    if (g_ObjectModel) {
        GC_RememberObject(3, global);
        GC_StartThread();
    }
}

void Variable_FreeGlobalInstance() {
    if (!g_pGlobal) return;
    // The global is taken out of the collector's remembered sets before it is deleted, so no set
    // keeps a pointer to freed memory.
    GC_RemoveFromRememberedSets(g_pGlobal);
    delete g_pGlobal;
    g_pGlobal = nullptr;
}

// ---- one instance ---------------------------------------------------------------------

bool Variable_GetOnInstance(CInstance* instance, int32_t id, int32_t arrayIndex, SValue* out) {
    // The kind is reset first so that every failing path leaves out marked unset.
    out->kind = VALUE_UNSET;
    if (IsBuiltinId(id)) {
        if (id >= s_builtinCount || !s_builtins[id].getter) return false;
        return s_builtins[id].getter(instance, arrayIndex, out);
    }
    // Negative ids, ids between the built-in range and VARIABLE_SLOT_BASE, a null instance and an
    // instance without variables all fail.
    if (id < VARIABLE_SLOT_BASE || !instance || instance->variableCount == 0) return false;
    // FindCell does not create cells, so reading a slot that does not exist fails instead of
    // adding one.
    SValue* cell = FindCell(instance, id - VARIABLE_SLOT_BASE);
    if (!cell) return false;
    return Code_GetIndexed(out, cell, arrayIndex);
}

bool Variable_SetValue(CInstance* instance, int32_t id, int32_t arrayIndex, const SValue* value) {
    if (IsBuiltinId(id)) {
        if (id >= s_builtinCount) return false;
        const SBuiltinVariable& entry = s_builtins[id];
        return (entry.canSet && entry.setter) ? entry.setter(instance, arrayIndex, value) : false;
    }
    if (id < VARIABLE_SLOT_BASE || !instance) return false;
    // Unlike the read, a write to an instance with no variables reports success and stores
    // nothing.
    if (instance->variableCount == 0) return true;
    Code_SetIndexed(instance->SlotCell(id - VARIABLE_SLOT_BASE), value, arrayIndex);
    return true;
}

// ---- targets --------------------------------------------------------------------------

bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, SValue* out) {
    // The flag is cleared for every read, so only this lookup can set it.
    g_FailedRead.noInstance = false;
    CInstance* instance = nullptr;
    // TARGET_ALL reads the first active instance, numbers from TARGET_FIRST_INSTANCE_ID up are
    // instance ids, and other non-negative numbers are object indexes matched through ancestors;
    // other negative targets find nothing.
    if (target == TARGET_ALL)
        instance = FirstActiveInRoom();
    else if (target >= TARGET_FIRST_INSTANCE_ID)
        instance = InstanceById(target);
    else if (target >= 0)
        instance = FirstOfObject(target, true);
    if (!instance) {
        g_FailedRead.noInstance = true;
        return false;
    }
    return Variable_GetOnInstance(instance, id, arrayIndex, out);
}

bool Variable_GetOnTargetOrError(int32_t target, int32_t id, int32_t arrayIndex, SValue* out) {
    // Only this read may decide the message: an earlier failure's record is stale.
    g_FailedRead.outOfRange = false;
    if (Variable_GetOnTarget(target, id, arrayIndex, out)) return true;
    // An index error is checked before a missing instance, so it decides the message when both
    // flags are set.
    if (g_FailedRead.outOfRange) {
        VM_Error("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", g_FailedRead.row, g_FailedRead.column,
                 g_FailedRead.rowCount, g_FailedRead.rowLength, target, id, id, arrayIndex);
    } else if (g_FailedRead.noInstance) {
        VM_Error("Unable to find any instance for object index '%d' name '%s'", target, Object_GetName(target));
    } else {
        VM_Error("Variable Get %d (%d, %d)", target, id, arrayIndex);
    }
    return false;
}

const char* Variable_GetTargetObjectName(int32_t target) {
    // Decodes the target the same way as Variable_GetOnTarget, but only the TARGET_ALL case
    // records a missing instance.
    if (target == TARGET_ALL) {
        CInstance* instance = FirstActiveInRoom();
        if (!instance) {
            g_FailedRead.noInstance = true;
            return kUnknownObject;
        }
        return Object_GetName(instance->objectIndex);
    }
    if (target < 0) return kUnknownObject;
    if (target < TARGET_FIRST_INSTANCE_ID) return Object_GetName(target);
    CInstance* instance = InstanceById(target);
    return instance ? Object_GetName(instance->objectIndex) : kUnknownObject;
}

// Takes a raw slot, matches pending instances by exact object only, and sets no failure flags;
// once an instance is found it reports success whatever the indexed read returns.
bool Variable_GetInstanceValueForTarget(int32_t target, int32_t slot, int32_t arrayIndex, SValue* out) {
    CInstance* instance = nullptr;
    if (target == TARGET_ALL)
        instance = FirstActiveInRoom();
    else if (target >= TARGET_FIRST_INSTANCE_ID)
        instance = InstanceById(target);
    else if (target >= 0)
        instance = FirstOfObject(target, false);
    if (!instance) return false;
    Code_GetIndexed(out, instance->SlotCell(slot), arrayIndex);
    return true;
}

bool Variable_SetValueForTarget(int32_t target, int32_t id, int32_t arrayIndex, const SValue* value) {
    // Every active instance in the run list is written, and the result is that of the last store
    // only.
    if (target == TARGET_ALL) {
        bool result = false, found = false;
        for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext) {
            if (!i->IsActive()) continue;
            found = true;
            result = StoreOnInstance(i, id, arrayIndex, value);
        }
        // An empty room raises a script error and still returns false.
        if (!found) VM_Error("Unable to find any instance for object index '%d'", target);
        return result;
    }
    if (target < 0) return false;
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        CInstance* instance = InstanceById(target);
        if (!instance) {
            VM_Error("Unable to find any instance for object index '%d'", target);
            return false;
        }
        return StoreOnInstance(instance, id, arrayIndex, value);
    }
    // For an object index the store reaches the object list, then pending object changes, then
    // pending activations, all matched through ancestors; found records whether any instance was
    // written.
    bool result = false, found = false;
    auto store = [&](CInstance* i) {
        found = true;
        result = StoreOnInstance(i, id, arrayIndex, value);
    };
    ForEachInObjectList(target, store);
    ForEachPending(Run_PendingObjectChanges, target, true, store);
    ForEachPending(Run_PendingActivations, target, true, store);
    if (!found) {
        const CObject* object = Object_Map.Find(target);
        VM_Error("Unable to find any instance for object index '%d' name '%s'", target,
                 (object && object->name) ? object->name : "(null)");
    }
    return result;
}

bool Variable_SetInstanceValueForTarget(int32_t target, int32_t slot, int32_t arrayIndex, const SValue* value) {
    // Reports success even when no instance matches; a missing instance id is passed over without
    // an error.
    if (target == TARGET_ALL) {
        for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext)
            if (i->IsActive()) StoreSlot(i, slot, arrayIndex, value);
        return true;
    }
    if (target < 0) return false;
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        if (CInstance* instance = InstanceById(target)) StoreSlot(instance, slot, arrayIndex, value);
        return true;
    }
    // Object indexes reach only the object list and pending object changes, matched on the exact
    // object; pending activations are not written.
    auto store = [&](CInstance* i) { StoreSlot(i, slot, arrayIndex, value); };
    ForEachInObjectList(target, store);
    ForEachPending(Run_PendingObjectChanges, target, false, store);
    return true;
}

// ---- global instance and scope chain --------------------------------------------------

bool Variable_Global_Get(int32_t id, int32_t arrayIndex, SValue* out) {
    CInstance* global = g_pGlobal;
    if (!global || global->variableCount == 0) return false;
    // The indexed read's own result is returned unless the cell is unset and the id names a
    // built-in function, in which case a function object is returned instead.
    bool result = Code_GetIndexed(out, global->SlotCell(id - VARIABLE_SLOT_BASE), arrayIndex);
    if (out->Kind() == VALUE_UNSET && FunctionValueForName(id, out)) return true;
    return result;
}

void Variable_Global_Set(int32_t id, int32_t arrayIndex, const SValue* value) {
    CInstance* global = g_pGlobal;
    if (!global) return;
    // The write sits between GC_PushOwner and GC_PopOwner on the global; the pop runs even when
    // nothing is written, so the pair always matches.
    GC_PushOwner(global);
    if (global->variableCount != 0) {
        SValue* cell = global->SlotCell(id - VARIABLE_SLOT_BASE);
        const uint32_t flags = cell->flags;
        const bool wasUnset = cell->Kind() == VALUE_UNSET;
        Code_SetIndexed(cell, value, arrayIndex);
        // A cell written for the first time gets PROPERTY_ALL; a later write restores the flags
        // saved before the store, which Code_SetIndexed may change.
        cell->flags = wasUnset ? PROPERTY_ALL : flags;
    }
    GC_PopOwner();
}

bool Variable_Scope_Get(int32_t id, int32_t arrayIndex, SValue* out) {
    out->kind = VALUE_UNSET;
    const int32_t slot = id - VARIABLE_SLOT_BASE;
    // The first scope whose cell is set decides the result: a plain value is returned at once, and
    // an accessor is answered by calling its getter on that scope.
    for (CScriptObject* scope = g_pGlobal; scope; scope = scope->scopeNext) {
        if (scope->variableCount == 0) continue;
        Code_GetIndexed(out, scope->SlotCell(slot), arrayIndex);
        if (out->Kind() == VALUE_UNSET) continue;
        if (!IsAccessorValue(out)) return true;
        SValue accessor = *out;
        out->kind = VALUE_UNSET;
        JS_CallGetter(scope, out, accessor);
        if (out->Kind() != VALUE_UNSET) return true;
        // A getter that returns nothing ends the search; outer scopes are not tried and only the
        // function-name fallback remains.
        break;
    }
    return FunctionValueForName(id, out);
}

void Variable_Scope_Set(int32_t id, int32_t arrayIndex, const SValue* value) {
    const int32_t slot = id - VARIABLE_SLOT_BASE;
    CScriptObject* owner = nullptr;
    SValue* cell = nullptr;
    // Finds the nearest scope that already holds a value for the slot, so an existing inner
    // binding is overwritten rather than shadowed.
    for (CScriptObject* scope = g_pGlobal; scope; scope = scope->scopeNext) {
        if (scope->variableCount == 0) continue;
        SValue* c = scope->SlotCell(slot);
        if (c->Kind() != VALUE_UNSET) {
            owner = scope;
            cell = c;
            break;
        }
    }
    // When no scope holds the slot, the value is created on the global instance; without one, or
    // with no variables on it, the write is dropped.
    if (!cell) {
        CScriptObject* head = g_pGlobal;
        if (!head || head->variableCount == 0) return;
        owner = head;
        cell = head->SlotCell(slot);
    }
    // An accessor in the cell takes the whole value through its setter; the array index is not
    // used.
    if (IsAccessorValue(cell)) {
        JS_CallSetter(owner, *value, cell);
        return;
    }
    const uint32_t flags = cell->flags;
    const bool wasUnset = cell->Kind() == VALUE_UNSET;
    GC_PushOwner(owner);
    Code_SetIndexed(cell, value, arrayIndex);
    GC_PopOwner();
    // Flags are restored after the store for the same reason as in Variable_Global_Set: first
    // writes get PROPERTY_ALL.
    cell->flags = wasUnset ? PROPERTY_ALL : flags;
}

bool Variable_Scope_Delete(int32_t id, int32_t arrayIndex) {
    const int32_t slot = id - VARIABLE_SLOT_BASE;
    for (CScriptObject* scope = g_pGlobal; scope; scope = scope->scopeNext) {
        if (scope->variableCount == 0) continue;
        SValue* cell = scope->SlotCell(slot);
        if (cell->Kind() == VALUE_UNSET) continue;
        // Only the nearest scope holding the slot is considered; if its cell is not configurable
        // the delete fails and outer scopes stay untouched.
        if (!(cell->flags & PROPERTY_CONFIGURABLE)) return false;
        const SValue unset = SValue::Unset();
        GC_PushOwner(scope);
        Code_SetIndexed(cell, &unset, arrayIndex);
        GC_PopOwner();
        return true;
    }
    // A name that no scope holds counts as deleted.
    return true;
}

// ---- global-declaration flags ---------------------------------------------------------

void Variable_GlobalFlags_Init() {
    // The flag array starts with 10000 entries, all cleared, each one standing for a slot.
    MemoryManager::SetLength(&s_globalFlags.bytes, 10000, __FILE__, __LINE__);
    memset(s_globalFlags.bytes, 0, 10000);
    s_globalFlags.length = 10000;
}

void Variable_GlobalFlags_Free() {
    VN_Free(s_globalFlags.bytes);
    s_globalFlags.bytes = nullptr;
    s_globalFlags.length = 0;
}

int32_t Variable_GlobalFlags_Length() { return s_globalFlags.length; }

bool Variable_IsGlobalFlagged(int32_t id) {
    // The subtraction is done in 64 bits so an id near INT32_MIN cannot overflow into a valid
    // index.
    const int64_t n = static_cast<int64_t>(id) - VARIABLE_SLOT_BASE;
    return n >= 0 && n < s_globalFlags.length && s_globalFlags.bytes[n] != 0;
}

// ---- saved game -----------------------------------------------------------------------

namespace {

// Bytes between the read position and the end of the buffer.
int32_t BytesRemaining(IBuffer* buffer) {
    const int position = buffer->GetPosition();
    // Seeking to the end measures the buffer, and the read position is put back before returning;
    // a position past the end gives 0.
    const int end = buffer->Seek(eBuffer_SeekEnd, 0);
    buffer->Seek(eBuffer_SeekStart, position);
    return end > position ? end - position : 0;
}

bool ReadNumber(IBuffer* buffer, SValue* number) {
    // A non-zero result from Read is a failed read; anything other than a number or bool is
    // rejected too.
    if (buffer->Read(eBuffer_S32, *number) != 0) return false;
    const uint32_t kind = number->Kind();
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

bool ReadInt32(IBuffer* buffer, int32_t* out) {
    SValue number;
    if (!ReadNumber(buffer, &number)) return false;
    switch (number.Kind()) {
        case VALUE_INT32: *out = number.v32; break;
        case VALUE_INT64: *out = static_cast<int32_t>(number.v64); break;
        // Reals and bools both arrive here and are converted by truncating the real field.
        default: *out = static_cast<int32_t>(Real_TruncToInt64(number.real)); break;
    }
    return true;
}

bool ReadBool(IBuffer* buffer, bool* out) {
    SValue number;
    if (!ReadNumber(buffer, &number)) return false;
    switch (number.Kind()) {
        case VALUE_INT32: *out = number.v32 > 0; break;
        case VALUE_INT64: *out = number.v64 > 0; break;
        case VALUE_BOOL: *out = number.real != 0.0; break;
        // Reals count as true only above one half: 0.5 reads false and 0.75 reads true.
        default: *out = number.real > 0.5; break;
    }
    return true;
}

// Every stored number and value takes at least four bytes.
constexpr int32_t kMinItemBytes = 4;

}  // namespace

// The record holds a count, that many values, the flag length, then one 0-or-1 number per flag.
void Variable_SaveGlobals(IBuffer* buffer) {
    const int32_t count = Code_Variable_GlobalCount();
    buffer->Write(eBuffer_S32, SValue::Int32(count));
    for (int32_t i = 0; i < count; ++i) {
        // Without a global instance, unset values are written so the record keeps the count it
        // announces.
        if (g_pGlobal)
            g_pGlobal->SlotCell(i)->WriteToBuffer(buffer);
        else
            SValue::Unset().WriteToBuffer(buffer);
    }
    buffer->Write(eBuffer_S32, SValue::Int32(s_globalFlags.length));
    for (int32_t i = 0; i < s_globalFlags.length; ++i)
        buffer->Write(eBuffer_S32, SValue::Int32(s_globalFlags.bytes[i] ? 1 : 0));
}

bool Variable_LoadGlobals(IBuffer* buffer) {
    const int32_t gameCount = Code_Variable_GlobalCount();
    bool reported = false;
    // The whole record is read before anything changes: a damaged record
    // leaves the globals and the flags as they were.
    int32_t storedCount = 0;
    // Each item takes at least four bytes, so with 400 bytes left a count above 100 is rejected
    // before any memory is reserved.
    bool ok = ReadInt32(buffer, &storedCount) && storedCount >= 0 && storedCount <= BytesRemaining(buffer) / kMinItemBytes;
    // A count that differs from the game's is reported but the load goes on; reported stops a
    // second message later.
    if (ok && storedCount != gameCount) {
        VM_Error("Save game format has changed");
        reported = true;
    }
    std::vector<SValue> values;
    if (ok) {
        values.resize(static_cast<size_t>(storedCount));
        for (int32_t i = 0; i < storedCount && ok; ++i) ok = values[i].ReadFromBuffer(buffer);
    }
    int32_t flagCount = 0;
    std::vector<uint8_t> flags;
    if (ok) ok = ReadInt32(buffer, &flagCount) && flagCount >= 0 && flagCount <= BytesRemaining(buffer) / kMinItemBytes;
    if (ok) {
        flags.resize(static_cast<size_t>(flagCount));
        for (int32_t i = 0; i < flagCount && ok; ++i) {
            bool flag = false;
            ok = ReadBool(buffer, &flag);
            flags[i] = flag ? 1 : 0;
        }
    }
    // A missing global instance also fails the load, but only after the whole record has been
    // read.
    if (!ok || !g_pGlobal) {
        if (!reported) VM_Error("Save game format has changed");
        return false;
    }

    // Only the shared part is copied: with 12 stored values and 10 game globals, the first 10 are
    // replaced and the last 2 are dropped.
    const int32_t kept = std::min(storedCount, gameCount);
    for (int32_t i = 0; i < kept; ++i) {
        SValue* cell = g_pGlobal->SlotCell(i);
        SValue& loaded = values[i];
        // The cell's old contents are released and the loaded payload is moved in field by field
        // instead of being copied.
        if (cell->NeedsFree()) cell->Free();
        cell->v64 = loaded.v64;
        cell->flags = loaded.flags;
        cell->kind = loaded.kind;
        // The array was read into the temporary: its writing owner is the cell now.
        if (cell->Kind() == VALUE_ARRAY && cell->pArray && cell->pArray->owner == &loaded) cell->pArray->owner = cell;
        // The temporary is cleared so that it no longer refers to the payload that the cell now
        // holds.
        loaded.v64 = 0;
        loaded.kind = VALUE_UNDEFINED;
    }
    // A record with no flags frees the flag array; otherwise it is resized to the stored length
    // and filled.
    if (flagCount == 0) {
        Variable_GlobalFlags_Free();
    } else {
        MemoryManager::SetLength(&s_globalFlags.bytes, static_cast<size_t>(flagCount), __FILE__, __LINE__);
        memcpy(s_globalFlags.bytes, flags.data(), static_cast<size_t>(flagCount));
        s_globalFlags.length = flagCount;
    }
    return true;
}
