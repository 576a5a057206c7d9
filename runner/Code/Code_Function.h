// The built-in function table and the typed argument getters of built-in
// routines. Built-ins are registered by name at start-up; compiled code calls
// them by table index through VM_CallBuiltin (Code_Call.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"

class CInstance;

// A built-in routine: writes its result; reads its argc arguments (a contiguous
// array it does not own and must not release) with the getters below.
using BuiltinRoutine = void (*)(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

struct SFunctionEntry {
    char name[64];            // first field: the current entry's address is also its name
    BuiltinRoutine routine;
    int32_t argumentCount;    // -1 for any number
    int32_t reserved;         // -1
};

// The table; entries are never removed while the game runs, their index is the
// built-in's identity.
extern SFunctionEntry* g_pFunctions;
extern int32_t g_FunctionCount;
extern int32_t g_FunctionCapacity;

// The entry of the built-in that is running, null outside every call. The
// argument getters name it in their errors.
extern SFunctionEntry* g_pCurrentBuiltin;

// Function index space of Function_Find.
constexpr int32_t FUNCTION_SCRIPT_BASE = 100000;     // + script index
constexpr int32_t FUNCTION_SCRIPT_EXECUTE = 499999;  // the interpreter's own script_execute
constexpr int32_t FUNCTION_EXTENSION_BASE = 500000;  // + extension function id

// Appends an entry (name cut at 63 characters); the table grows by 500 entries.
// A name registered twice gets two entries; lookups find the first.
void Code_RegisterBuiltin(const char* name, BuiltinRoutine routine, int argumentCount);
// The first entry of exactly that name gets the new routine; nothing when none.
void Function_Replace(const char* name, BuiltinRoutine routine);
// By exact name: a script (100000 + index), an extension function (500000 + id),
// "script_execute" without compiled code (499999), else the first built-in of
// that name. False with -1 when nothing matches or the name is null or empty.
bool Function_Find(const char* name, int* index);
// The entry's fields for 0 <= index < count; outputs untouched otherwise.
void Function_GetInfo(int index, const char** name, BuiltinRoutine* routine, int* argumentCount);
// Frees the table (count and capacity 0).
void Function_Free();

// ---- temporary text arena -------------------------------------------------------
// Texts made for string arguments live here until the next reset (start of every
// frame). A text handed out stays where it is when the arena grows.
char* TempString_Alloc(size_t n);
void TempString_Reset();

// ---- argument getters -----------------------------------------------------------
// Each reads args[index] (the caller guarantees it exists). A wrong kind raises
// "%s argument %d incorrect type (%s) expecting ..." with the running built-in's
// name, the argument number from 1 and the kind's name, and gives the default.
// A string whose first byte is an ASCII digit reads as a number ("0x1F" is 31).
bool KLGB(const SValue* args, int index);        // real > 0.5; default false
int32_t KLGI32(const SValue* args, int index);   // truncated, low 32 bits; default 0
uint32_t KLGU32(const SValue* args, int index);  // negative reals wrap (-1 is 0xFFFFFFFF)
int64_t KLGI64(const SValue* args, int index);
double KLGR(const SValue* args, int index);
float KLGF(const SValue* args, int index);
void* KLGPtr(const SValue* args, int index);      // pointer only; default null
int64_t KLGPtrOrInt(const SValue* args, int index);  // default -1
// The text of a string; numbers, bools and objects as text in the arena;
// default "". Never null.
const char* KLGS(const SValue* args, int index);
