// Extension packages: the EXTN chunk, the call road of every extension function
// by its id, the initialisation and finalisation passes, and the lookup by name
// through which the built-in function lookup reaches extension functions
// (Function_Find answers 500000 + id; VM_CallBuiltin sends such indexes to
// Extension_Call).
#pragma once
#include <cstdint>

struct SChunk;
struct SValue;
class CExtension;
class CExtensionFunction;

// Call kinds of the per-id table.
constexpr int32_t EXTENSION_CALL_NONE = -1;      // no function has the id
constexpr int32_t EXTENSION_CALL_NATIVE = 0;     // a routine of the external function table
constexpr int32_t EXTENSION_CALL_PLATFORM = 2;   // a method of a native extension class

// Function ids above this are a corrupt archive: ids index tables of highest id + 1 entries.
constexpr int32_t EXTENSION_MAX_ID = 65535;

// Reads the EXTN chunk, replacing the packages held before. A corrupt chunk
// loads nothing, reports on the debug console and answers false.
bool Extension_Load(const SChunk& chunk);
// Drops the packages of the folder "KaltoGames" and builds the per-id tables;
// every function takes the platform road. True.
bool Extension_Prepare();
// Runs each file's initialisation (finalisation) function: a script of that
// name, else a function of the same package. A missing function or a failing
// script is a fatal error that stops the pass with false.
bool Extension_CallInitFunctions();
bool Extension_CallFinalFunctions();
// Destroys every package and the per-id tables (game end).
void Extension_FreeAll();

// The id of the first function of that exact name (packages in order) whose id
// is 0 or more; -1 when none.
int Extension_FindFunction(const char* name);
int Extension_Find(const char* name);  // the same, for the built-in function lookup

int32_t Extension_Number();               // package slots
CExtension* Extension_Get(int32_t slot);  // null out of range or for an empty slot
int32_t Extension_HighestId();            // 0 with no functions
CExtensionFunction* Extension_GetFunction(int32_t id);  // null when no function has the id
int32_t Extension_GetCallKind(int32_t id);              // EXTENSION_CALL_NONE outside the table

// Calls function id with argc arguments (read, not released). False when the
// id is outside 0 .. highest id or no function has it; the result is then
// untouched.
bool Extension_Call(int32_t id, int argc, SValue* args, SValue& result);
// The platform road: the arguments go to the package's native class as reals
// and texts; a text answer becomes a string result, else the real answer.
void Extension_CallPlatform(int32_t id, int argc, SValue* args, SValue& result);
