// Tying the compiled game to the runner, and the byte-code chunks of an archive.
//
// The compiled game describes itself with one record, SCompiledGameDesc, which
// it fills when asked (CompiledGame_FillDesc, installed by the program that links
// the game). Its variable list fixes the slot of every game variable and learns
// the ids of the built-in variables compiled code uses; its function list learns
// the table indices of the built-ins called through VM_CallBuiltin; its script
// table binds every code index to a compiled routine.
//
// Archives that carry byte code instead name their variables and functions in
// VARI and FUNC: every operand that names one is found through a chain of
// occurrences inside the code and patched in place with the resolved id.
#pragma once
#include <cstddef>
#include <cstdint>

struct SChunk;
struct SCallTraceFrame;
struct SScriptTableEntry;

// ---- the compiled game's descriptor ------------------------------------------------------
struct SCompiledVariable {
    const char* name;
    int32_t id;  // game names: their position; built-in references: -1 in the data
};
struct SCompiledFunctionRef {
    const char* name;
    int32_t index;  // 0 in the data; the built-in's table index once resolved
};

struct SCompiledGameDesc {
    uint8_t* archive;       // the embedded archive (writable), null: read the game file
    uint32_t archiveSize;   // bytes, the FORM header included
    int32_t globalCount;    // names at the head of the variable list that are globals
    int32_t instanceCount;  // names at the head of the variable list that are instance variables
    int32_t scriptCount;    // entries of the script table
    SCompiledVariable** variables;     // null-terminated
    SCompiledFunctionRef** functions;  // null-terminated
    const SScriptTableEntry* scripts;  // scriptCount entries, by code index
    SCallTraceFrame** callTraceHead;   // the compiled code's call-trace head
};

using CompiledGameFillRoutine = void (*)(SCompiledGameDesc& desc);
// The program that links a compiled game installs its CompiledGame_FillDesc here
// before the runner starts; without one the descriptor stays empty (no embedded
// archive, no compiled code).
void Code_SetCompiledGame(CompiledGameFillRoutine fill);

// Allocates the descriptor zero-filled and has the compiled game fill it; binds
// its script table and call-trace head. The id fields of the two lists get back
// the values they held when first seen, so a second start in the same process
// resolves them from the original data.
void Code_FillCompiledGame();
// The descriptor of this start, null before Code_FillCompiledGame and after Code_FreeCompiledGame.
const SCompiledGameDesc* Code_CompiledGame();
// Game end: unbinds the script table and the call-trace head and frees the descriptor.
void Code_FreeCompiledGame();

// Before the chunks are read: the variable names and counts from the descriptor
// (when it has a variable list), the built-in ids of its built-in references,
// then the global instance sized for both counts.
void Code_PrepareGlobals();
// After the chunks: every variable-list entry gets Code_Variable_FindOrAdd of its
// name, every function-list entry the Function_Find index of its name. False,
// through the error road, at the first game name whose id is not its slot
// (100000 + its position) or the first function name that matches nothing.
bool Code_ResolveSlots();

// ---- the first pass over the archive -------------------------------------------------------
// Reads the header (registering every built-in group), the string table, the
// variables and notes the code chunk. False when the container is broken, the
// header is corrupt or a variable cannot be resolved; nothing of the game is
// usable then. Words patched in an earlier load of the same archive memory are
// put back first, so every load patches from the archive's original values.
bool Code_Load(uint8_t* archive, size_t size);

// The archive memory is being released: what was patched in it is forgotten.
void Code_ForgetArchive(const uint8_t* archive);

// VARI. False for a chunk under 32 bytes (nothing read), a corrupt chunk or a
// name that resolves to nothing ("Error on load\nUnable to find variable %s\n").
bool Code_LoadVariables(const SChunk& chunk);
// FUNC. False for a corrupt chunk or a name that is no function ("Error on
// load\nUnable to find function %s\n"); then the local-name lists.
bool Code_LoadFunctions(const SChunk& chunk);
// CODE in the chunk pass: bodies of archives of format version 14 or lower are
// renumbered to the current opcodes; newer archives are left as they are.
bool Code_LoadChunk(const SChunk& chunk);

// What Code_Load kept.
uint32_t Code_StringCount();
const uint8_t* Code_StringOffsets();  // Code_StringCount() u32 archive offsets
bool Code_HasCodeChunk();
const uint8_t* Code_VariableChunk(uint32_t* words);  // the VARI data and its length in u32 words
int32_t Code_LocalVariableCount();

// One entry of the CODE chunk, checked against the archive.
struct SCodeEntry {
    const char* name;
    const uint8_t* body;    // the body the entry runs in (its own, or the one it shares)
    uint32_t length;        // bytes of that body
    uint32_t startOffset;   // where the entry's code starts inside the body
    int32_t localCount;
    int32_t argumentWord;
};
// Entries kept for a game that runs byte code (no compiled code bound).
int32_t Code_CodeEntryCount();
// False for an index outside the table or a damaged entry.
bool Code_GetCodeEntry(int32_t index, SCodeEntry* out);
// Source text and line table of a code index from the debug side file's DBGI
// chunk {u32 count, count entries {u32 source offset, u32 source length, u32
// line-table offset, u32 line count}}, offsets from the chunk's data, the source
// NUL-terminated, line entries {i32 code offset, i32 source position}. Leaves ""
// and no table when the file has none for it.
struct SVMLineEntry;
void Code_DebugInfo(int32_t codeIndex, const char** source, const SVMLineEntry** lines, int32_t* lineBytes);
// String n of the string table, null outside it or when damaged.
const char* Code_StringAt(uint32_t index);

// The opcode an instruction of the older byte code (format version 14 or lower)
// has in the current numbering, with the comparison kind it carries when it
// became the comparison instruction.
uint32_t Code_RenumberInstruction(uint32_t word);
