// The compiled game's descriptor, the byte-code chunks (VARI, FUNC, CODE, STRG)
// and the resolution of variable and function names to the runner's tables.
#include "Code/Code_Load.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Base/Base_Reader.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Code/Code_VM.h"
#include "Devize/Vornic.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

CompiledGameFillRoutine s_fill = nullptr;
SCompiledGameDesc* s_desc = nullptr;

// The id fields of the compiled game's list entries as the game's data held
// them before any start wrote them, by entry.
std::unordered_map<const void*, int32_t> s_originalIds;

// Variable ids sit below the slot reserved for "arguments"; no count or id of
// the variable chunk reaches it.
constexpr int32_t kMaxVariableCount = 10000000;

// Counts of the variable store; a count below 1 in the descriptor keeps the last one.
int32_t s_globalCount = 0;
int32_t s_instanceCount = 0;
int32_t s_localCount = 0;

// What the first pass kept.
SArchive s_archive;
uint32_t s_stringCount = 0;
const uint8_t* s_stringOffsets = nullptr;
const uint8_t* s_variableChunk = nullptr;
uint32_t s_variableWords = 0;
bool s_hasCode = false;
SChunk s_codeChunk;  // CODE of a game that runs byte code
uint32_t s_codeCount = 0;

// Every word the loader rewrote inside an archive, with its value before, so a
// later load of the same memory starts again from the original values.
struct SPatch {
    uint64_t offset;
    uint32_t original;
    uint32_t written;
};
struct SPatchJournal {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::vector<SPatch> patches;
};
SPatchJournal s_journal;

// Names no VARI or FUNC entry may hold beyond this many occurrences: each takes
// an instruction and its operand word.
uint64_t MaxOccurrences(const SArchive& archive) { return archive.size / 8; }

uint32_t ReadWord(const SArchive& archive, uint64_t offset) {
    uint32_t v;
    memcpy(&v, archive.data + offset, 4);
    return v;
}

void WriteWord(const SArchive& archive, uint64_t offset, uint32_t value) {
    const uint32_t before = ReadWord(archive, offset);
    if (s_journal.data != archive.data || s_journal.size != archive.size) {
        s_journal = SPatchJournal{archive.data, archive.size, {}};
    }
    s_journal.patches.push_back(SPatch{offset, before, value});
    memcpy(archive.data + offset, &value, 4);
}

// Puts back what an earlier load of this memory rewrote (newest first, so a word
// patched twice ends with its first value). Words that no longer hold what was
// written (a new archive read into the same place) are left alone.
void RestorePatches(const SArchive& archive) {
    if (s_journal.data != archive.data || s_journal.size != archive.size) {
        s_journal = SPatchJournal{archive.data, archive.size, {}};
        return;
    }
    for (auto it = s_journal.patches.rbegin(); it != s_journal.patches.rend(); ++it)
        if (it->offset + 4 <= archive.size && ReadWord(archive, it->offset) == it->written)
            memcpy(archive.data + it->offset, &it->original, 4);
    s_journal.patches.clear();
}

int32_t SignExtend(uint32_t value, int bits) {
    const uint32_t shift = 32u - uint32_t(bits);
    return int32_t(value << shift) >> shift;
}

// Walks a chain of count occurrences starting at the instruction at first: the
// operand word follows the instruction, and before patching its low distanceBits
// bits hold the distance to the next instruction. patch(old word) gives the new
// word. False (with nothing more written) when an operand lies outside the archive.
template <class Patch>
bool PatchChain(const SArchive& archive, uint32_t first, uint32_t count, int distanceBits, Patch patch) {
    int64_t occurrence = first;
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t operand = occurrence + 4;
        if (operand < 0 || uint64_t(operand) + 4 > archive.size) return false;
        const uint32_t old = ReadWord(archive, uint64_t(operand));
        WriteWord(archive, uint64_t(operand), patch(old));
        const int32_t distance = distanceBits >= 32 ? int32_t(old) : SignExtend(old & ((1u << distanceBits) - 1u), distanceBits);
        occurrence += distance;
    }
    return true;
}

// The follow-up of a name that cannot be bound: the load stops (the start
// sequence ends the game, or asks the shell to exit when no game launched this one).
void ReportUnresolved(const char* what, const char* name) {
    VM_Error("Error on load\nUnable to find %s %s\n", what, name ? name : "");
}

// The first time an entry is seen its id is the game's own; later starts put
// that value back before anything reads it.
void RestoreOriginalIds(SCompiledGameDesc& desc) {
    auto restore = [](const void* entry, int32_t& id) {
        auto [it, fresh] = s_originalIds.try_emplace(entry, id);
        if (!fresh) id = it->second;
    };
    if (desc.variables)
        for (SCompiledVariable** v = desc.variables; *v; ++v) restore(*v, (*v)->id);
    if (desc.functions)
        for (SCompiledFunctionRef** f = desc.functions; *f; ++f) restore(*f, (*f)->index);
}

bool LoadVariablesOld(const SChunk& chunk) {
    Base_Reader r(chunk, "VARI");
    const SArchive& archive = r.Archive();
    while (!r.Failed() && r.Remaining() >= 12) {
        const char* name = r.String(r.U32());
        const uint32_t count = r.U32();
        const uint32_t first = r.U32();
        if (r.Failed()) break;
        const int32_t id = Code_Variable_FindOrAdd(name);
        if (id < 0) {
            ReportUnresolved("variable", name);
            return false;
        }
        if (count > MaxOccurrences(archive) ||
            !PatchChain(archive, first, count, 29, [id](uint32_t old) { return (old & 0xF0000000u) | (uint32_t(id) & 0x0FFFFFFFu); }))
            r.Fail("occurrences of variable %s run outside the archive", name ? name : "");
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    return true;
}

bool LoadFunctionsOld(const SChunk& chunk) {
    Base_Reader r(chunk, "FUNC");
    const SArchive& archive = r.Archive();
    while (!r.Failed() && r.Remaining() >= 12) {
        const char* name = r.String(r.U32());
        const uint32_t count = r.U32();
        const uint32_t first = r.U32();
        if (r.Failed()) break;
        int index = -1;
        if (!Function_Find(name, &index)) {
            ReportUnresolved("function", name);
            return false;
        }
        if (count > MaxOccurrences(archive) || !PatchChain(archive, first, count, 32, [index](uint32_t) { return uint32_t(index); }))
            r.Fail("occurrences of function %s run outside the archive", name ? name : "");
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    return true;
}

// Operand size of an older instruction with bit 30 set, by its data type.
uint32_t OperandSize(uint32_t word) {
    static const uint32_t kSizes[7] = {8, 4, 4, 8, 4, 4, 4};
    const uint32_t type = (word >> 16) & 0xF;
    return type < 7 ? kSizes[type] : 0;
}

}  // namespace

// ---- descriptor ----------------------------------------------------------------------------

void Code_SetCompiledGame(CompiledGameFillRoutine fill) { s_fill = fill; }

void Code_FillCompiledGame() {
    Code_FreeCompiledGame();
    s_desc = static_cast<SCompiledGameDesc*>(VN_AllocClear(sizeof(SCompiledGameDesc)));
    if (s_fill) s_fill(*s_desc);
    RestoreOriginalIds(*s_desc);
    Code_SetScriptTable(s_desc->scripts, s_desc->scriptCount);
    Code_Error_SetCallTraceHead(s_desc->callTraceHead);
}

const SCompiledGameDesc* Code_CompiledGame() { return s_desc; }

void Code_FreeCompiledGame() {
    if (!s_desc) return;
    Code_SetScriptTable(nullptr, 0);
    Code_Error_SetCallTraceHead(nullptr);
    VN_Free(s_desc);
    s_desc = nullptr;
}

void Code_PrepareGlobals() {
    const SCompiledGameDesc* desc = s_desc;
    if (desc && desc->variables) {
        if (desc->globalCount >= 1 && !g_pGlobal) s_globalCount = desc->globalCount;
        if (desc->instanceCount >= 1) s_instanceCount = desc->instanceCount;
        Code_Variable_Init(s_globalCount, s_instanceCount);
        // The list is null-terminated: the counts never reach past its end.
        int32_t listed = 0;
        while (desc->variables[listed]) ++listed;
        for (int32_t i = 0; i < s_instanceCount && i < listed; ++i)
            Code_Variable_SetName(desc->variables[i]->name, VARIABLE_SCOPE_INSTANCE, i);
        for (int32_t i = 0; i < s_globalCount && i < listed; ++i)
            Code_Variable_SetName(desc->variables[i]->name, VARIABLE_SCOPE_GLOBAL, i);
        for (int32_t i = 0; i < listed; ++i)
            if (desc->variables[i]->id == -1) desc->variables[i]->id = Variable_BuiltIn_Find(desc->variables[i]->name);
    }
    Variable_CreateGlobalInstance(s_globalCount, s_instanceCount);
}

bool Code_ResolveSlots() {
    const SCompiledGameDesc* desc = s_desc;
    if (!desc) return true;
    if (desc->variables) {
        // Compiled code addresses game name k as slot k: a name that lands
        // anywhere else (a duplicate, a built-in's name, a list not empty
        // beforehand) would have every access read the wrong variable.
        const int32_t gameNames = std::max(desc->globalCount, desc->instanceCount);
        int32_t k = 0;
        for (SCompiledVariable** v = desc->variables; *v; ++v, ++k) {
            (*v)->id = Code_Variable_FindOrAdd((*v)->name);
            if (k < gameNames && (*v)->id != VARIABLE_SLOT_BASE + k) {
                VM_Error("Error on load\nVariable %s has the id %d, not its slot %d\n", (*v)->name ? (*v)->name : "", (*v)->id,
                         VARIABLE_SLOT_BASE + k);
                return false;
            }
        }
    }
    if (desc->functions)
        for (SCompiledFunctionRef** f = desc->functions; *f; ++f) {
            int index = -1;
            // Compiled code calls through this index without checking it.
            if (!Function_Find((*f)->name, &index)) {
                (*f)->index = -1;
                ReportUnresolved("function", (*f)->name);
                return false;
            }
            (*f)->index = index;
        }
    return true;
}

// ---- first pass ------------------------------------------------------------------------------

bool Code_Load(uint8_t* archive, size_t size) {
    s_archive = SArchive{archive, size <= 0xFFFFFFFFu ? size : 0, g_ArchiveGeneration2, g_GameHeader.formatVersion};
    s_stringCount = 0;
    s_stringOffsets = nullptr;
    s_variableChunk = nullptr;
    s_variableWords = 0;
    s_hasCode = false;
    s_codeChunk = SChunk{};
    s_codeCount = 0;
    CChunkWalker walker(s_archive);
    if (!walker.ContainerOk()) {
        g_pDebugConsole->Output("The game archive is not a valid FORM file (%zu bytes)\n", size);
        return false;
    }
    RestorePatches(s_archive);

    SChunk chunk;
    uint32_t tag;
    while (walker.Next(chunk, tag)) {
        if (chunk.length == 0) continue;
        if (tag == Archive_Tag("GEN8") || tag == Archive_Tag("GEN7") || tag == Archive_Tag("GENL")) {
            g_pSilentConsole->Output("Get Header Information\n");
            if (!Archive_LoadHeader(chunk)) return false;
            if (g_Startup.launchedGame) g_ExternalCallsOff = true;
            // Later chunks of this pass follow the layouts the header selects.
            s_archive.generation2 = g_ArchiveGeneration2;
            s_archive.formatVersion = g_GameHeader.formatVersion;
            g_pSilentConsole->Output("InitVNXFunctions\n");
            InitVNXFunctions();
        } else if (tag == Archive_Tag("STRG")) {
            g_pSilentConsole->Output("ID_STRG\n");
            Base_Reader r(chunk, "STRG");
            uint32_t count = 0;
            if (!r.ListCount(count)) {
                r.Report();
                return false;
            }
            s_stringCount = count;
            s_stringOffsets = r.Bytes(uint64_t(count) * 4);
        } else if (tag == Archive_Tag("VARI")) {
            g_pSilentConsole->Output("VARI_Load()\n");
            const bool wholeChunk = !g_NewCodeLayout || chunk.length >= 32;
            if (!Code_LoadVariables(chunk) && wholeChunk) return false;
            s_variableChunk = s_archive.data + chunk.offset;
            s_variableWords = chunk.length / 4;
        } else if (tag == Archive_Tag("CODE")) {
            g_pSilentConsole->Output("Code_Load()\n");
            s_hasCode = true;
            // A compiled game runs no byte code: its entries are not kept.
            if (!Code_IsCompiled()) {
                Base_Reader r(chunk, "CODE");
                uint32_t count = 0;
                if (r.ListCount(count)) {
                    s_codeChunk = SChunk{&s_archive, chunk.offset, chunk.length};
                    s_codeCount = count;
                } else {
                    r.Report();
                }
            }
        }
    }
    if (walker.Failed()) {
        g_pDebugConsole->Output("Chunk at %llu runs past the end of the game archive\n", (unsigned long long)walker.Offset());
        return false;
    }
    return true;
}

void Code_ForgetArchive(const uint8_t* archive) {
    if (s_journal.data == archive) s_journal = SPatchJournal{};
    if (s_archive.data != archive) return;
    s_archive = SArchive{};
    s_stringCount = 0;
    s_stringOffsets = nullptr;
    s_variableChunk = nullptr;
    s_variableWords = 0;
    s_codeChunk = SChunk{};
    s_codeCount = 0;
}

bool Code_LoadVariables(const SChunk& chunk) {
    if (!g_NewCodeLayout) return LoadVariablesOld(chunk);
    if (chunk.length < 32) return false;
    Base_Reader r(chunk, "VARI");
    const SArchive& archive = r.Archive();
    const uint32_t globals = r.U32();
    uint32_t instances = r.U32();
    const uint32_t locals = r.U32();
    if (r.Failed()) {
        r.Report();
        return false;
    }
    if (instances == 0) instances = 2;
    // The counts size the name tables and the global instance: a count beyond
    // the table limit, or beyond the bytes left in the chunk (which could name
    // no more variables than that), is a damaged chunk, refused before
    // anything is sized by it.
    const uint64_t limit = std::min<uint64_t>(kMaxVariableCount, std::max<uint64_t>(r.Remaining(), 2));
    for (const uint32_t count : {globals, instances, locals})
        if (count > limit) r.Fail("variable count %u is more than the chunk can hold", count);
    if (r.Failed()) {
        r.Report();
        return false;
    }
    s_globalCount = int32_t(globals);
    s_instanceCount = int32_t(instances);
    s_localCount = int32_t(locals);
    Code_Variable_Init(s_globalCount, s_instanceCount);
    g_pSilentConsole->Output("got %d global variables\n", s_globalCount);
    g_pSilentConsole->Output("got %d instance variables\n", s_instanceCount);
    g_pSilentConsole->Output("got %d local variables\n", s_localCount);
    constexpr int32_t kArgumentsSlot = 10000000;
    if (g_ObjectModel) Code_Variable_SetName("arguments", VARIABLE_SCOPE_INSTANCE, kArgumentsSlot);

    while (r.Remaining() >= 20) {
        const uint32_t nameOffset = r.U32();
        if (nameOffset == 0) break;
        const char* name = r.String(nameOffset);
        const int32_t scope = r.I32();
        const int32_t id = r.I32();
        const uint32_t count = r.U32();
        const uint32_t first = r.U32();
        if (r.Failed()) break;
        // A slot number is the base plus the id, and the name tables grow to
        // it: an id beyond the limit of the counts is a damaged entry.
        if (id != VARIABLE_SCOPE_LOOKUP && (id < 0 || uint64_t(id) >= limit)) {
            r.Fail("variable %s has the id %d, outside the variable table", name ? name : "", id);
            break;
        }
        int32_t result;
        if (id == VARIABLE_SCOPE_LOOKUP)
            result = (g_ObjectModel && strcmp(name, "arguments") == 0) ? VARIABLE_SLOT_BASE + kArgumentsSlot
                                                                      : Code_Variable_SetName(name, VARIABLE_SCOPE_LOOKUP, VARIABLE_SCOPE_LOOKUP);
        else
            result = Code_Variable_SetName(name, scope, id);
        if (result < 0) {
            ReportUnresolved("variable", name);
            return false;
        }
        if (count > MaxOccurrences(archive) ||
            !PatchChain(archive, first, count, 28, [result](uint32_t old) { return (old & 0xF0000000u) | (uint32_t(result) & 0x0FFFFFFFu); }))
            r.Fail("occurrences of variable %s run outside the archive", name);
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    return true;
}

bool Code_LoadFunctions(const SChunk& chunk) {
    if (!g_NewCodeLayout) return LoadFunctionsOld(chunk);
    Base_Reader r(chunk, "FUNC");
    const SArchive& archive = r.Archive();
    uint32_t count = r.U32();
    if (!r.Failed() && count > r.Remaining() / 12) r.Fail("%u functions do not fit in the chunk", count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const char* name = r.String(r.U32());
        const uint32_t occurrences = r.U32();
        const uint32_t first = r.U32();
        if (r.Failed()) break;
        int index = -1;
        if (!Function_Find(name, &index)) {
            ReportUnresolved("function", name);
            return false;
        }
        if (occurrences > MaxOccurrences(archive) ||
            !PatchChain(archive, first, occurrences, 32, [index](uint32_t) { return uint32_t(index); }))
            r.Fail("occurrences of function %s run outside the archive", name ? name : "");
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    const uint64_t rest = r.Tell();
    if (rest < r.ChunkEnd() &&
        !Code_Variable_LoadLocals(archive.data + rest, size_t(r.ChunkEnd() - rest), archive.data, archive.size)) {
        g_pDebugConsole->Output("FUNC: the local variable names are corrupt\n");
        return false;
    }
    return true;
}

uint32_t Code_RenumberInstruction(uint32_t word) {
    const uint32_t old = (word >> 24) & 0x1F;
    uint32_t renumbered = old;
    if (old >= 1 && old <= 16) renumbered = old + 4;
    else if (old >= 17 && old <= 22) renumbered = 21;
    else if (old >= 23 && old <= 30) renumbered = old - 1;
    uint32_t result = (word & ~(0x1Fu << 24)) | (renumbered << 24);
    // The comparison instruction carries its kind (1 to 6) in bits 8 to 15.
    if (renumbered == 21) result = (result & ~0xFF00u) | ((old - 16) & 0xFF) << 8;
    return result;
}

bool Code_LoadChunk(const SChunk& chunk) {
    Base_Reader r(chunk, "CODE");
    if (r.Archive().formatVersion > 14) return true;
    const SArchive& archive = r.Archive();
    uint32_t count = 0;
    if (!r.ListCount(count)) {
        r.Report();
        return false;
    }
    const uint64_t table = r.Tell();
    // Check every entry before rewriting any: a corrupt chunk changes nothing.
    struct SBody {
        uint64_t start, length;
    };
    std::vector<SBody> bodies;
    bodies.reserve(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        r.Seek(table + 4 * uint64_t(i));
        const uint32_t reference = r.U32();
        if (!r.Entry(reference, 8)) break;
        r.U32();  // name
        const uint32_t length = r.U32();
        if (!r.Failed() && !r.InChunk(r.Tell(), length)) r.Fail("code entry %u body of %u bytes runs past the chunk", i, length);
        bodies.push_back(SBody{r.Tell(), length});
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    for (const SBody& body : bodies) {
        uint64_t position = body.start;
        const uint64_t end = body.start + body.length;
        while (position + 4 <= end) {
            const uint32_t word = ReadWord(archive, position);
            const uint32_t renumbered = Code_RenumberInstruction(word);
            if (renumbered != word) WriteWord(archive, position, renumbered);
            position += 4;
            if (word & (1u << 30)) position += OperandSize(word);
        }
    }
    return true;
}

uint32_t Code_StringCount() { return s_stringCount; }
const uint8_t* Code_StringOffsets() { return s_stringOffsets; }
bool Code_HasCodeChunk() { return s_hasCode; }
const uint8_t* Code_VariableChunk(uint32_t* words) {
    if (words) *words = s_variableWords;
    return s_variableChunk;
}
int32_t Code_LocalVariableCount() { return s_localCount; }

int32_t Code_CodeEntryCount() { return s_codeChunk.archive ? int32_t(s_codeCount) : 0; }

bool Code_GetCodeEntry(int32_t index, SCodeEntry* out) {
    if (!s_codeChunk.archive || index < 0 || uint32_t(index) >= s_codeCount) return false;
    Base_Reader r(s_codeChunk, "CODE");
    r.Seek(r.ChunkStart() + 4 + 4 * uint64_t(index));
    const uint32_t reference = r.U32();
    if (r.Failed() || !r.Entry(reference, 8)) return false;
    SCodeEntry e{};
    e.name = r.String(r.U32());
    e.length = r.U32();
    uint64_t body = r.Tell();
    if (s_archive.formatVersion > 14) {
        e.localCount = r.U16();
        e.argumentWord = r.U16();
        const uint64_t field = r.Tell();
        const int32_t relative = r.I32();
        e.startOffset = r.U32();
        body = uint64_t(int64_t(field) + relative);
    }
    if (r.Failed() || e.length % 4 != 0 || e.startOffset % 4 != 0 || e.startOffset > e.length ||
        int64_t(body) < 0 || !r.InArchive(body, e.length))
        return false;
    e.body = s_archive.data + body;
    *out = e;
    return true;
}

const char* Code_StringAt(uint32_t index) {
    if (!s_stringOffsets || index >= s_stringCount || !s_archive.data) return nullptr;
    uint32_t offset;
    memcpy(&offset, s_stringOffsets + 4 * uint64_t(index), 4);
    uint32_t length;
    if (uint64_t(offset) + 4 > s_archive.size) return nullptr;
    memcpy(&length, s_archive.data + offset, 4);
    const uint64_t text = uint64_t(offset) + 4;
    if (text + length + 1 > s_archive.size || s_archive.data[text + length] != 0) return nullptr;
    return reinterpret_cast<const char*>(s_archive.data + text);
}

void Code_DebugInfo(int32_t codeIndex, const char** source, const SVMLineEntry** lines, int32_t* lineBytes) {
    *source = "";
    *lines = nullptr;
    *lineBytes = 0;
    const SDebugSideFile& file = RunnerLoadGame_DebugFile();
    if (!file.dbgi || !file.bytes || file.dbgi < file.bytes || codeIndex < 0) return;
    const uint8_t* base = file.dbgi;
    const uint64_t room = uint64_t(file.bytes + file.size - base);
    auto u32 = [&](uint64_t at, uint32_t& v) {
        if (at + 4 > room) return false;
        memcpy(&v, base + at, 4);
        return true;
    };
    uint32_t count = 0;
    if (!u32(0, count) || uint32_t(codeIndex) >= count) return;
    const uint64_t entry = 4 + 16 * uint64_t(codeIndex);
    uint32_t sourceAt, sourceLength, linesAt, lineCount;
    if (!u32(entry, sourceAt) || !u32(entry + 4, sourceLength) || !u32(entry + 8, linesAt) || !u32(entry + 12, lineCount))
        return;
    if (uint64_t(sourceAt) + sourceLength + 1 <= room && base[uint64_t(sourceAt) + sourceLength] == 0)
        *source = reinterpret_cast<const char*>(base + sourceAt);
    const uint64_t bytes = uint64_t(lineCount) * 8;
    if (lineCount && linesAt % 4 == 0 && reinterpret_cast<uintptr_t>(base + linesAt) % 4 == 0 && linesAt + bytes <= room &&
        bytes <= INT32_MAX) {
        *lines = reinterpret_cast<const SVMLineEntry*>(base + linesAt);
        *lineBytes = int32_t(bytes);
    }
}
