// Names of the game's variables and the ids code uses for them. Ids below
// 100000 are built-in variables; 100000 + n names slot n of an instance, of the
// global instance or of a locals object.
#pragma once
#include <cstddef>
#include <cstdint>

class CScriptObject;

constexpr int32_t VARIABLE_SLOT_BASE = 100000;

// Scopes of Code_Variable_SetName.
constexpr int32_t VARIABLE_SCOPE_INSTANCE = -1;
constexpr int32_t VARIABLE_SCOPE_GLOBAL = -5;
constexpr int32_t VARIABLE_SCOPE_LOOKUP = -6;
// Scopes of Code_Variable_NameOf besides instance and global.
constexpr int32_t VARIABLE_SCOPE_LOCAL = -7;
constexpr int32_t VARIABLE_SCOPE_LOCAL_ALT = -12;
// Scopes of Code_Variable_FindByName.
constexpr int32_t VARIABLE_FIND_GLOBAL = 0;
constexpr int32_t VARIABLE_FIND_INSTANCE = 1;
constexpr int32_t VARIABLE_FIND_LOCAL = 2;
constexpr int32_t VARIABLE_FIND_ANY = 3;

// Name -> number map with owned copies of the names: robin-hood open addressing
// over the low 31 bits of the name's MurmurHash3. A lookup compares the names,
// so two names whose hashes collide never answer for each other. Inserting a
// name already present adds a second entry; a lookup answers the first met.
class CVariableNameHash {
public:
    struct SEntry {
        int32_t slot;
        char* name;     // owned copy
        uint32_t hash;  // 0: empty
    };

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    int32_t threshold = 0;
    SEntry* entries = nullptr;

    // An empty hash of the power-of-two capacity (frees what it held).
    void Init(int32_t capacity);
    void Free();
    // Grows first when the count is above the threshold.
    void Insert(const char* name, int32_t slot);
    // The number stored under the name, -1 when absent.
    int32_t Find(const char* name) const;
    // Name of the first entry (in bucket order) holding the number, or null.
    const char* NameOf(int32_t slot) const;

    static uint32_t HashName(const char* name);

private:
    void Grow();
    void Place(SEntry entry);
};

// The game's text of the new code layout (archive format above 14).
extern bool g_NewCodeLayout;

// Name of the code unit the interpreter is running, or null; set by the
// interpreter for the debugger's local-variable lookups.
extern const char* (*Code_Variable_RunningCode)();

// New name arrays of those capacities (the game's global and instance variable
// counts) and a new empty name hash of 128 entries.
void Code_Variable_Init(int32_t globalCount, int32_t instanceCount);
// Frees every table (process exit).
void Code_Variable_Free();
// The counts given to Code_Variable_Init.
int32_t Code_Variable_GlobalCount();
int32_t Code_Variable_InstanceCount();

// Names a slot of a scope, or (scope -6) looks a name up; see the scope constants.
int32_t Code_Variable_SetName(const char* name, int32_t scope, int32_t index);
// The built-in index of a built-in variable name; else 100000 + the name's
// position in the resolution list, the name appended when new.
int32_t Code_Variable_FindOrAdd(const char* name);
// Slot of the name on the object, -1 when it has none.
int32_t Code_Variable_SlotOf(const CScriptObject* instance, const char* name);
// As Code_Variable_SlotOf; a missing name is added.
int32_t Code_Variable_SlotOfOrAdd(const CScriptObject* instance, const char* name);
// Name of a variable id: built-in names below 100000, else Code_Variable_NameOf.
const char* Code_Variable_GetName(const char* codeName, int32_t scope, int32_t id);
// The name of an instance slot (the names script objects use), null when none.
const char* Code_Variable_InstanceSlotName(int32_t slot);
// Name of a slot id in a scope; "<unknown variable>" when none.
const char* Code_Variable_NameOf(const char* codeName, int32_t scope, int32_t id);
// Reads the per-code-unit local name lists. Names are texts of the archive
// given by their offsets; every offset and count is checked against the data.
bool Code_Variable_LoadLocals(const uint8_t* data, size_t length, const uint8_t* archive, size_t archiveSize);
void Code_Variable_End();
// The per-code-unit local name lists as loaded, for the debugger: how many,
// and list n's code unit name with its number of names (null outside).
int32_t Code_Variable_LocalListCount();
const char* Code_Variable_LocalList(int32_t list, int32_t* nameCount);
// Name i of local list n, null outside.
const char* Code_Variable_LocalName(int32_t list, int32_t i);

// Id of a name for the debugger: built-in, then instance (scope 1 or 3), global
// (0 or 3), local of the running code unit (2 or 3); -1 when none.
int32_t Code_Variable_FindByName(const char* name, int32_t scope);
// Instance slot of the name from the name hash, -1 when none.
int32_t Code_Variable_FindInstanceName(const char* name);
