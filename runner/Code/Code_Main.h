// Code units and the code table. A code unit is one piece of runnable game code
// (a script, an object event's action, a timeline moment, room or instance
// creation code); in a compiled game it is bound by its code index to an entry
// of the compiled game's script table.
#pragma once
#include <cstdint>

#include "Code/Code_Value.h"

class CInstance;
class VMBuffer;
struct SVMLineEntry;

// Compiled routines. Script entries are called as scripts, every other entry
// (events, creation code, global scripts) as events.
using EventRoutine = void (*)(CInstance* self, CInstance* other);
using ScriptRoutine = SValue& (*)(CInstance* self, CInstance* other, SValue& result, int argc, SValue** args);
// The stored form of either; cast back to the kind the entry is.
using CodeRoutine = void (*)();

// One entry of the compiled game's script table, addressed by code index.
struct SScriptTableEntry {
    const char* name;  // the routine's name, also the name its call-trace frame shows
    CodeRoutine routine;
};

// Binds the compiled game's script table (static data of the game; null and 0
// unbind it). From then on the game counts as compiled and every code unit is
// bound by its code index.
void Code_SetScriptTable(const SScriptTableEntry* table, int32_t count);
// The entry of a code index, null outside the table.
const SScriptTableEntry* Code_GetScriptEntry(int32_t codeIndex);
int32_t Code_GetScriptTableCount();
// True while a compiled script table is bound.
bool Code_IsCompiled();

constexpr int32_t CODE_KIND_RUN = 1;
constexpr int32_t CODE_KIND_RUN_ALTERNATIVE = 2;
constexpr int32_t CODE_KIND_CONSTANT = 3;

class CCode {
public:
    // Kind 2 with the alternative flag, else 1. A negative index gives a unit
    // that is not linked into the live list.
    CCode(int32_t codeIndex, bool alternative);
    ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // Makes this a unit that yields a copy of the value (kind 3).
    void SetConstant(const SValue& value);

    CCode* m_pNext;               // link in the live list
    int32_t m_kind;
    SValue m_value;               // the value of a constant unit
    const char* m_pName;          // null for an index outside the code table
    int32_t m_index;              // code index, -1 for none
    const SScriptTableEntry* m_pEntry;  // the compiled routine, null when unbound
    bool m_unlinked;              // not in the live list
    // Byte code (a game without compiled code): the buffer the interpreter runs,
    // the source text and line table when the debug side file has them, and the
    // entry's start offset, local count, argument count and argument flags.
    VMBuffer* m_pBuffer;
    const uint8_t* m_pBody;       // the entry's body in the archive (shared bodies compare equal)
    const char* m_pSource;        // "" without debug information
    const SVMLineEntry* m_pLines; // null without a line table
    int32_t m_lineBytes;
    int32_t m_codeOffset;
    int32_t m_localCount;
    int32_t m_argumentCount;
    int32_t m_argumentFlags;
};

// The live list of code units (profiler and debugger enumerate it).
extern CCode* g_pFirstCode;
extern int32_t g_CodeCount;

// Appends a new unit for the code index to the code table (an empty entry for
// -1 or a game without code) and returns its table index.
int32_t Code_Add(int32_t codeIndex, bool alternative);
// The unit at a table index; null outside the table or for an empty entry.
CCode* Code_Get(int32_t tableIndex);
int32_t Code_TableCount();
// Deletes every unit of the code table and frees the table.
void Code_FreeTable();

// Runs a unit for self and other: a compiled unit calls its routine, a unit
// with byte code runs in the interpreter, a constant unit replaces the result
// by its value, anything else runs nothing. Clears the
// error-raised flag first. eventFlag: 1 from the event performer, 0 for scripts.
void Code_RunUnit(CInstance* self, CInstance* other, CCode* unit, SValue* result, int eventFlag);
// Code_RunUnit; true.
bool Code_Run(CInstance* self, CInstance* other, CCode* unit, SValue* result, int eventFlag);
// The module's shutdown hook.
void Code_Main_End();
