// Variables by name: a name becomes the id compiled code would use (a
// built-in variable's index, else 100000 + its slot in the instance or global
// name list), then the ordinary variable services read or write it. Only the
// set forms add names.
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Value.h"
#include "Function/Function_Misc.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Iterator.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// The variable id of the name on the object: its built-in index, else 100000
// plus its slot (added when asked), -1 when it has none. An empty name names
// nothing and is never added.
int32_t ResolveName(const CScriptObject* object, const char* name, bool add) {
    if (!name || !*name) return -1;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    const int32_t slot = add ? Code_Variable_SlotOfOrAdd(object, name) : Code_Variable_SlotOf(object, name);
    return slot < 0 ? -1 : slot + VARIABLE_SLOT_BASE;
}

bool IsInstanceBuiltin(int32_t id) { return id >= 0 && id < VARIABLE_SLOT_BASE && id < Variable_BuiltIn_FirstGlobal; }

// Only instance ids name instances here (self, other and object indexes do not).
CInstance* LiveInstance(int32_t id) {
    if (id < TARGET_FIRST_INSTANCE_ID) return nullptr;
    CInstance* instance = Instance_IdMap.Find(id);
    return (instance && !instance->IsDeleted()) ? instance : nullptr;
}

// Reads the whole variable into result, which stays undefined when the read
// fails or finds an unset slot.
void ReadInto(SValue& result, CInstance* instance, int32_t id) {
    SValue value;
    if (Variable_GetOnInstance(instance, id, ARRAY_INDEX_NONE, &value) && value.Kind() != VALUE_UNSET) result = value;
}

bool Exists(CInstance* instance, int32_t id) {
    SValue value;
    return Variable_GetOnInstance(instance, id, ARRAY_INDEX_NONE, &value) && value.Kind() != VALUE_UNSET;
}

}  // namespace

// ---- globals ---------------------------------------------------------------------------

void F_variable_global_exists(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = ResolveName(g_pGlobal, KLGS(args, 0), false);
    result.SetBool(id >= 0 && g_pGlobal && Exists(g_pGlobal, id));
}

void F_variable_global_get(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = ResolveName(g_pGlobal, KLGS(args, 0), false);
    if (id < 0 || IsInstanceBuiltin(id) || !g_pGlobal) return;
    ReadInto(result, g_pGlobal, id);
}

void F_variable_global_set(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (!g_pGlobal) return;
    const int32_t id = ResolveName(g_pGlobal, KLGS(args, 0), true);
    if (id < 0 || IsInstanceBuiltin(id)) return;
    if (id < VARIABLE_SLOT_BASE) Variable_SetValue(g_pGlobal, id, ARRAY_INDEX_NONE, &args[1]);
    else Variable_Global_Set(id, ARRAY_INDEX_NONE, &args[1]);
}

// ---- instances -------------------------------------------------------------------------

void F_variable_instance_exists(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    const int32_t target = KLGI32(args, 0);
    const char* name = KLGS(args, 1);
    result.SetBool(false);
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive()) continue;
        const int32_t id = ResolveName(i, name, false);
        if (id >= 0 && Exists(i, id)) {
            result.SetBool(true);
            return;
        }
    }
}

void F_variable_instance_get(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    CInstance* instance = LiveInstance(KLGI32(args, 0));
    if (!instance) return;
    const int32_t id = ResolveName(instance, KLGS(args, 1), false);
    if (id >= 0) ReadInto(result, instance, id);
}

void F_variable_instance_set(SValue&, CInstance*, CInstance*, int, SValue* args) {
    CInstance* instance = LiveInstance(KLGI32(args, 0));
    if (!instance) return;
    const int32_t id = ResolveName(instance, KLGS(args, 1), true);
    if (id >= 0) Variable_SetValue(instance, id, ARRAY_INDEX_NONE, &args[2]);
}

namespace {

CScriptObject* NamesOwner(int32_t id) {
    if (id == TARGET_GLOBAL) return g_pGlobal;
    return LiveInstance(id);
}

}  // namespace

void F_variable_instance_names_count(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const CScriptObject* owner = NamesOwner(KLGI32(args, 0));
    result.SetReal(owner && owner->slotMap ? double(owner->slotMap->count) : -1.0);
}

void F_variable_instance_get_names(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = KLGI32(args, 0);
    result.SetUndefined();
    result.pArray = SRefArray::New(&result);
    result.kind = VALUE_ARRAY;
    const CScriptObject* owner = NamesOwner(id);
    if (!owner || !owner->slotMap) return;
    const int32_t scope = id == TARGET_GLOBAL ? VARIABLE_SCOPE_GLOBAL : VARIABLE_SCOPE_INSTANCE;
    const CSlotMap* map = owner->slotMap;
    int32_t n = 0;
    for (int32_t b = 0; b < map->capacity; ++b) {
        const SSlotBucket& bucket = map->buckets[b];
        if (bucket.hash == 0) continue;
        SValue name;
        name.InitString(Code_Variable_GetName(nullptr, scope, bucket.key + VARIABLE_SLOT_BASE));
        Code_SetArrayElement(&result, &name, n++);
    }
}
