// Variable access by id. Ids 0 ... 9999 index the built-in variable table (a
// getter and a setter per entry); ids from 100000 name slot id - 100000 of an
// instance or of the global instance. Compiled code reaches a slot of self,
// other or global through the object's cell directly; it comes here for
// built-in variables and for variables of the instances a target selects.
//
// Targets: -3 every active instance of the room, 0 ... 99999 an object index
// (the object and its descendants), 100000 and above an instance id. Self,
// other, noone, global and local are resolved by the callers.
#pragma once
#include <cstdint>

#include "Code/Code_ScriptObject.h"
#include "Variable/Variable_Targets.h"

class CInstance;
class IBuffer;
struct SValue;

// Built-in variable routines: the instance the variable is read or written
// for (ignored by global variables), the array index (row * 32000 + column, or
// ARRAY_INDEX_NONE), and the value. A getter writes out and returns true.
using TGetVarRoutine = bool (*)(CInstance* self, int32_t arrayIndex, SValue* out);
using TSetVarRoutine = bool (*)(CInstance* self, int32_t arrayIndex, const SValue* value);

struct SBuiltinVariable {
    char* name;  // owned copy
    TGetVarRoutine getter;
    TSetVarRoutine setter;
    uint8_t canSet;  // 1 when a setter was given
};

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
constexpr int32_t BUILTIN_VARIABLE_LAST_ID = 9999;


// ---- built-in variable table ----------------------------------------------------------
// Clears the table and registers the instance group, then the global group.
void Variable_BuiltIn_Init();
// Appends an entry (at most 500); writable exactly when a setter is given.
void Variable_BuiltIn_Add(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool declared);
// Index of the built-in variable of exactly that name, -1 when none.
int32_t Variable_BuiltIn_Find(const char* name);
// "<unknown built-in variable>" for an index outside the table.
const char* Variable_BuiltIn_GetName(int32_t index);
// Frees every name, empties the table and frees the global-declaration flags.
void Variable_BuiltIn_Free();
int32_t Variable_BuiltIn_Count();
const SBuiltinVariable* Variable_BuiltIn_Entry(int32_t index);
// Index of the first global entry: entries below it belong to instances.
extern int32_t Variable_BuiltIn_FirstGlobal;

// The two groups (instance entries, then global entries).
void Variable_BuiltIn_RegisterInstance();
void Variable_BuiltIn_RegisterGlobals();

// ---- the global instance --------------------------------------------------------------
// Creates the global instance (g_pGlobal) with the larger of the two counts
// as its variable count, in the oldest generation.
void Variable_CreateGlobalInstance(int32_t globalCount, int32_t instanceCount);
void Variable_FreeGlobalInstance();

// ---- access on one instance -----------------------------------------------------------
bool Variable_GetOnInstance(CInstance* instance, int32_t id, int32_t arrayIndex, SValue* out);
bool Variable_SetValue(CInstance* instance, int32_t id, int32_t arrayIndex, const SValue* value);

// ---- access on a target ---------------------------------------------------------------
// The first instance of the target; sets the failed-read record's no-instance
// flag when the target has none.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, SValue* out);
// As Variable_GetOnTarget; a failure raises the matching runtime error.
bool Variable_GetOnTargetOrError(int32_t target, int32_t id, int32_t arrayIndex, SValue* out);
const char* Variable_GetTargetObjectName(int32_t target);
// Slot reads and writes on a target (slot = id - 100000).
bool Variable_GetInstanceValueForTarget(int32_t target, int32_t slot, int32_t arrayIndex, SValue* out);
// Stores on every instance of the target; raises "Unable to find any instance
// for object index ..." when it has none.
bool Variable_SetValueForTarget(int32_t target, int32_t id, int32_t arrayIndex, const SValue* value);
// Stores the slot on every instance of the target; never reports.
bool Variable_SetInstanceValueForTarget(int32_t target, int32_t slot, int32_t arrayIndex, const SValue* value);

// ---- global instance and scope chain (object model) -----------------------------------
bool Variable_Global_Get(int32_t id, int32_t arrayIndex, SValue* out);
void Variable_Global_Set(int32_t id, int32_t arrayIndex, const SValue* value);
bool Variable_Scope_Get(int32_t id, int32_t arrayIndex, SValue* out);
void Variable_Scope_Set(int32_t id, int32_t arrayIndex, const SValue* value);
bool Variable_Scope_Delete(int32_t id, int32_t arrayIndex);

// Finds the routine of the built-in function of that name; the call road
// installs it. Unset, names of built-in functions are not turned into values.
extern bool (*Variable_FindBuiltinRoutine)(const char* name, TScriptRoutine* routine);

// ---- global-declaration flags ---------------------------------------------------------
// The flags become 10000 zero bytes.
void Variable_GlobalFlags_Init();
void Variable_GlobalFlags_Free();
int32_t Variable_GlobalFlags_Length();
// True when slot id - 100000 has a non-zero flag.
bool Variable_IsGlobalFlagged(int32_t id);

// ---- saved game -----------------------------------------------------------------------
// Writes the global variables and the declaration flags (signed 32-bit numbers
// and serialised values).
void Variable_SaveGlobals(IBuffer* buffer);
// Reads that record. A record of another global count raises "Save game format
// has changed" and keeps the slots the game has. A damaged record changes
// nothing and gives false.
bool Variable_LoadGlobals(IBuffer* buffer);
