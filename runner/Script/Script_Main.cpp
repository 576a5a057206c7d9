// The script store, the binding of scripts to compiled routines, the global
// scripts and running a script by index.
#include "Script/Script_Main.h"

#include <cstdio>
#include <cstring>

#include "Code/Code_ArgumentScratch.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_VM.h"
#include "Platform/MemoryManager.h"

namespace {

int32_t s_count = 0;
CScript** s_scripts = nullptr;
char** s_names = nullptr;  // owned copies, parallel to s_scripts

// Not owned: the array passed to Script_SetGlobalScripts must stay valid for as long as
// Script_Prepare may read it.
const int32_t* s_globalScripts = nullptr;
int32_t s_globalCount = 0;

// Deletes each record and its name copy, then both arrays, leaving an empty store with a count of
// 0.
void DestroyAll() {
    for (int32_t i = 0; i < s_count; ++i) {
        delete s_scripts[i];
        Code_Free(s_names[i]);
    }
    MemoryManager::Free(s_scripts);
    MemoryManager::Free(s_names);
    s_scripts = nullptr;
    s_names = nullptr;
    s_count = 0;
}

// A script's name as errors print it: a record without one still reads.
const char* NameOf(const CScript* script) { return script->m_pName ? script->m_pName : "<undefined>"; }

}  // namespace

// ---- CScript ----------------------------------------------------------------------

CScript::CScript(const char* name, int32_t codeIndex)
    : m_pCode(nullptr), m_pEntry(nullptr), m_codeIndex(codeIndex), m_pName(name) {}

CScript::~CScript() { delete m_pCode; }

// Compiled routines are used when present, and byte code only without them. A failure leaves its
// reason in the error text, which Script_Prepare shows.
bool CScript::Compile() {
    if (Code_IsCompiled()) {
        m_pEntry = Code_GetScriptEntry(m_codeIndex);
        if (m_pEntry && m_pEntry->routine) return true;
        // A table entry without a routine counts as missing. Clearing m_pEntry sends
        // Script_Perform to its not-bound branch.
        m_pEntry = nullptr;
        char text[128];
        snprintf(text, sizeof text, "no compiled routine for code index %d (script table of %d entries)",
                 m_codeIndex, Code_GetScriptTableCount());
        Code_Error_SetText(text);
        return false;
    }
    if (Code_CodeEntryCount() > 0) {
        // Any earlier CCode is replaced, so compiling twice keeps a single record.
        delete m_pCode;
        m_pCode = new CCode(m_codeIndex, false);
        return true;
    }
    Code_Error_SetText("the game has neither compiled code nor byte code");
    return false;
}

const char* CScript::GetSource() const { return (m_pCode && m_pCode->m_pSource) ? m_pCode->m_pSource : ""; }

// ---- the store --------------------------------------------------------------------

void Script_Init() { DestroyAll(); }

// The store is always emptied first. A count of 0 succeeds with an empty store, and a negative
// count fails with an empty store.
bool Script_Resize(int32_t count) {
    DestroyAll();
    if (count <= 0) return count == 0;
    auto* scripts = static_cast<CScript**>(MemoryManager::Alloc(sizeof(CScript*) * static_cast<size_t>(count),
                                                                __FILE__, __LINE__, true));
    auto* names = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * static_cast<size_t>(count), __FILE__,
                                                           __LINE__, true));
    // If either allocation fails, both are freed and the store stays empty.
    if (!scripts || !names) {
        MemoryManager::Free(scripts);
        MemoryManager::Free(names);
        return false;
    }
    s_scripts = scripts;
    s_names = names;
    s_count = count;
    return true;
}

bool Script_Set(int32_t index, const char* name, int32_t codeIndex) {
    if (index < 0 || index >= s_count) return false;
    // The name is copied first, so a failed copy leaves the slot as it was. The record points at
    // the store's copy, which lives until the slot is replaced or destroyed.
    char* copy = String_Dup(name ? name : "");
    if (!copy) return false;
    delete s_scripts[index];
    Code_Free(s_names[index]);
    s_names[index] = copy;
    s_scripts[index] = new CScript(copy, codeIndex);
    return true;
}

void Script_SetGlobalScripts(const int32_t* codeIndexes, int32_t count) {
    s_globalScripts = codeIndexes;
    // A null array or a count of 0 or less stores a count of 0.
    s_globalCount = codeIndexes && count > 0 ? count : 0;
}

// The order matters. Every script is bound first, and the first failure stops preparation with a
// fatal report. Then the global scripts run, and only then, under the object model, each byte-code
// script starting at offset 0 runs once.
bool Script_Prepare() {
    for (int32_t i = 0; i < s_count; ++i) {
        CScript* script = s_scripts[i];
        if (!script || script->Compile()) continue;
        char text[1024];
        snprintf(text, sizeof text, "COMPILATION ERROR in Script: %s\n%s", NameOf(script), Code_Error_LastText());
        Code_Error_Show(text, true);
        return false;
    }
    for (int32_t i = 0; i < s_globalCount; ++i) {
        CCode unit(s_globalScripts[i], false);
        SValue result;
        Code_Run(g_pGlobal, g_pGlobal, &unit, &result, 0);
    }
    if (!g_ObjectModel) return true;
    // With the object model every whole script entry runs once to define its methods.
    for (int32_t i = 0; i < s_count; ++i) {
        CScript* script = s_scripts[i];
        // Scripts bound to compiled routines have no m_pCode and are skipped here.
        if (!script || !script->m_pCode || script->m_pCode->m_codeOffset != 0) continue;
        SValue result;
        Script_Perform(i, g_pGlobal, g_pGlobal, 0, &result, nullptr);
    }
    return true;
}

int32_t Script_Number() { return s_count; }

CScript* Script_Data(int32_t index) { return (index >= 0 && index < s_count) ? s_scripts[index] : nullptr; }

bool Script_Exists(int32_t index) { return Script_Data(index) != nullptr; }

const char* Script_GetName(int32_t index) {
    return Script_Exists(index) && s_names[index] ? s_names[index] : "<undefined>";
}

int32_t Script_Find(const char* name) {
    if (!name) return -1;
    // Searches from the last slot down, so when two scripts share a name, the higher index wins.
    for (int32_t i = s_count - 1; i >= 0; --i) {
        if (s_scripts[i] && s_names[i] && strcmp(s_names[i], name) == 0) return i;
    }
    return -1;
}

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int argc, SValue* result, SValue* args) {
    CScript* script = Script_Data(index);
    if (!script) return false;
    // Null args forces argc to 0, so the scope below never clears through a null pointer.
    if (!args || argc < 0) argc = 0;

    // Also when the routine unwinds: the arguments are consumed and the caller's
    // argument globals come back.
    struct SArgumentScope {
        // Captured when the scope is built, before the globals are pointed at this call's
        // arguments.
        SValue* savedArguments = g_pCurrentArguments;
        int savedCount = g_CurrentArgumentCount;
        SValue* args;
        int argc;
        ~SArgumentScope() {
            // Every argument is set undefined on exit, so the caller cannot read a consumed
            // argument afterwards.
            for (int i = 0; i < argc; ++i) args[i].SetUndefined();
            g_pCurrentArguments = savedArguments;
            g_CurrentArgumentCount = savedCount;
        }
    } scope{.args = args, .argc = argc};

    if (CCode* code = script->m_pCode) {
        // Byte code: an empty body runs nothing and succeeds.
        if (code->m_pEntry || !code->m_pBuffer || code->m_pBuffer->m_size == 0) return true;
        g_pCurrentArguments = args;
        g_CurrentArgumentCount = argc;
        // Cleared before the run, so only an error raised by this call is reported.
        g_VMErrorRaised = false;
        VM_ExecuteCode(code, self, other, result, nullptr, argc, args, self != nullptr, nullptr);
        if (g_VMErrorRaised) {
            char text[1024];
            snprintf(text, sizeof text, "In script %s:\n%s", NameOf(script),
                     Code_Error_LastText());
            Code_Error_SetText(text);
            return false;
        }
    } else if (script->m_pEntry && script->m_pEntry->routine) {
        g_pCurrentArguments = args;
        g_CurrentArgumentCount = argc;
        CArgumentHeap heap;
        // Scratch space for argc pointers, because the routine takes a pointer to each argument
        // rather than the array itself.
        auto** pointers = static_cast<SValue**>(VN_ARGUMENT_SCRATCH(heap, sizeof(SValue*) * static_cast<size_t>(argc)));
        if (!pointers) {
            VM_Error("no memory for the %d arguments of a call", argc);
            return false;
        }
        for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
        SValue scratch;
        // A null result is routed to a local scratch value, because the routine takes a reference.
        reinterpret_cast<ScriptRoutine>(script->m_pEntry->routine)(self, other, result ? *result : scratch, argc,
                                                                    pointers);
    } else {
        // Not bound (preparation failed or was not run): nothing can run.
        char text[1024];
        snprintf(text, sizeof text, "In script %s:\n%s", NameOf(script), "the script is not bound to compiled code");
        Code_Error_SetText(text);
        // The VM error flag is raised, so callers that check it see this failure the same way as a
        // byte-code error.
        g_VMErrorRaised = true;
        return false;
    }
    return true;
}

CScript* Script_FindMethod(const char* name) {
    const int32_t found = Script_Find(name);
    CScript* script = Script_Data(found);
    // Script records with no code buffer come back unchanged, including a null result.
    if (!script || !script->m_pCode || !script->m_pCode->m_pBuffer) return script;
    const uint8_t* body = script->m_pCode->m_pBody;
    // For byte code, the highest-index script starting at offset 0 of the same body is returned,
    // which is the whole entry holding the method. When none matches, the named script itself is
    // returned.
    for (int32_t i = s_count - 1; i >= 0; --i) {
        CScript* s = s_scripts[i];
        if (s && s->m_pCode && s->m_pCode->m_codeOffset == 0 && s->m_pCode->m_pBody == body) return s;
    }
    return script;
}

void Script_FreeAll() {
    // Unlike Script_Init, this also forgets the global-script list.
    DestroyAll();
    s_globalScripts = nullptr;
    s_globalCount = 0;
}
