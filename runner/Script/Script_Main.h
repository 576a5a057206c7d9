// The script store: every script of the game by index from 0, with its name,
// bound when the game is prepared to its compiled routine by code index.
#pragma once
#include <cstdint>

struct SChunk;
struct SValue;
struct SScriptTableEntry;
class CCode;
class CInstance;

class CScript {
public:
    CScript(const char* name, int32_t codeIndex);
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Binds the script to the compiled routine of its code index; false when the
    // game has no compiled routine for it.
    bool Compile();
    CCode* GetCode() const { return m_pCode; }
    // The script's source text from the debug information, "" without it.
    const char* GetSource() const;

    CCode* m_pCode;                       // byte code only; null in a compiled game
    const SScriptTableEntry* m_pEntry;    // the compiled routine once compiled
    int32_t m_codeIndex;
    const char* m_pName;                  // the store's copy of the name
};

// Destroys every script and empties the store (before the chunks are read).
void Script_Init();
// Reads the SCPT chunk {u32 count, count u32 entry offsets (0: empty slot)},
// entries {u32 name, u32 code index}, into the store. A corrupt chunk changes
// nothing, reports on the debug console and answers false.
bool Script_Load(const SChunk& chunk);
// Sizes the store to count empty slots, dropping what it held (the first step
// of reading the scripts of an archive).
bool Script_Resize(int32_t count);
// Puts a script of that name and code index in a slot (replacing what was there).
bool Script_Set(int32_t index, const char* name, int32_t codeIndex);
// The code indexes of the global scripts, run once by Script_Prepare. The list
// is the archive's and must stay alive until then.
void Script_SetGlobalScripts(const int32_t* codeIndexes, int32_t count);

// Binds every script, then runs the global scripts on the global instance.
// An unbound script is the fatal error "COMPILATION ERROR in Script: %s\n%s"
// and answers false.
bool Script_Prepare();

int32_t Script_Number();
CScript* Script_Data(int32_t index);       // null out of range or for an empty slot
bool Script_Exists(int32_t index);
const char* Script_GetName(int32_t index); // "<undefined>" out of range or for an empty slot
// The highest index with exactly that name, -1 when none.
int32_t Script_Find(const char* name);

// The method a name refers to (object model): the script of that name, then,
// from the last slot down, the first whole code entry that shares its body.
CScript* Script_FindMethod(const char* name);

// Runs script index for self and other with argc arguments from the block args
// (contiguous values, may be null for none). The arguments are consumed: every
// one is released and left undefined afterwards. False when there is no such
// script.
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, SValue* result, SValue* args);

// Destroys every script and frees the store (game end).
void Script_FreeAll();
