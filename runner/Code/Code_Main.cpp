// Code units, the live list, the code table and the binding to the compiled
// game's script table.
#include "Code/Code_Main.h"

#include "Code/Code_Error.h"
#include "Code/Code_Load.h"
#include "Code/Code_VM.h"
#include "Debug/Profiler.h"
#include "Devize/Devize_Load.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

// Head of the list of linked code units, newest first. The constructor pushes each unit with a
// non-negative index onto the front, and the destructor unlinks it. g_CodeCount tracks how many
// units are linked.
CCode* g_pFirstCode = nullptr;
int32_t g_CodeCount = 0;

namespace {

// Set only by Code_SetScriptTable. While this is non-null the game counts as compiled, and units
// bind to routines instead of byte code.
const SScriptTableEntry* s_scriptTable = nullptr;
int32_t s_scriptCount = 0;

// Unit pointers, addressed by the index Code_Add returns. A slot may hold null, and Code_FreeTable
// deletes every slot.
CCode** s_table = nullptr;
int32_t s_tableCount = 0;
int32_t s_tableCapacity = 0;

// The first growth sizes the table to the script count, or to 1 when there is none. Later growth
// is about 1.5 times, rounded up: 4 becomes (12+1)/2 = 6, and 6 becomes 9.
bool GrowTable() {
    int64_t capacity;
    if (s_tableCapacity == 0) capacity = s_scriptCount > 0 ? s_scriptCount : 1;
    else capacity = (static_cast<int64_t>(s_tableCapacity) * 3 + 1) / 2;
    // Refuses a size whose byte count would pass INT32_MAX. On refusal, or when ReAlloc fails,
    // s_table and its capacity stay as they were.
    if (capacity > INT32_MAX / static_cast<int64_t>(sizeof(CCode*))) return false;
    void* grown = MemoryManager::ReAlloc(s_table, sizeof(CCode*) * static_cast<size_t>(capacity), __FILE__, __LINE__);
    if (!grown) return false;
    s_table = static_cast<CCode**>(grown);
    s_tableCapacity = static_cast<int32_t>(capacity);
    return true;
}

}  // namespace

// ---- compiled game ----------------------------------------------------------------

void Code_SetScriptTable(const SScriptTableEntry* table, int32_t count) {
    s_scriptTable = table;
    // A null table or a count below 1 leaves a count of 0, so every Code_GetScriptEntry lookup is
    // rejected.
    s_scriptCount = table && count > 0 ? count : 0;
}

const SScriptTableEntry* Code_GetScriptEntry(int32_t codeIndex) {
    if (!s_scriptTable || codeIndex < 0 || codeIndex >= s_scriptCount) return nullptr;
    return &s_scriptTable[codeIndex];
}

int32_t Code_GetScriptTableCount() { return s_scriptCount; }

bool Code_IsCompiled() { return s_scriptTable != nullptr; }

// ---- code units -------------------------------------------------------------------

CCode::CCode(int32_t codeIndex, bool alternative)
    : m_pNext(nullptr),
      m_kind(alternative ? CODE_KIND_RUN_ALTERNATIVE : CODE_KIND_RUN),
      m_pName(nullptr),
      m_index(codeIndex),
      m_pEntry(nullptr),
      m_unlinked(codeIndex < 0),
      m_pBuffer(nullptr),
      m_pBody(nullptr),
      m_pSource(""),
      m_pLines(nullptr),
      m_lineBytes(0),
      m_codeOffset(0),
      m_localCount(0),
      m_argumentCount(0),
      m_argumentFlags(0) {
    // Compiled path: the name is borrowed from the script entry. When the index is past the table,
    // m_pEntry stays null and Code_RunUnit runs nothing for this unit.
    if (Code_IsCompiled() && codeIndex >= 0) {
        m_pEntry = Code_GetScriptEntry(codeIndex);
        if (m_pEntry) {
            m_pName = m_pEntry->name;
        } else {
            g_pDebugConsole->Output("Code index %d is outside the script table (%d entries): it runs nothing\n",
                                    codeIndex, s_scriptCount);
        }
    }
    SCodeEntry entry;
    // Byte-code path, used only when no script table is bound. The argument word packs the count
    // in its low 13 bits and the flags in the next 3. For example, 0x2003 gives 3 arguments and
    // flag 1.
    if (!Code_IsCompiled() && codeIndex >= 0 && Code_GetCodeEntry(codeIndex, &entry)) {
        m_pName = entry.name;
        m_pBody = entry.body;
        m_codeOffset = int32_t(entry.startOffset);
        m_localCount = entry.localCount;
        m_argumentCount = entry.argumentWord & 0x1FFF;
        m_argumentFlags = (entry.argumentWord >> 13) & 0x7;
        m_pBuffer = new VMBuffer(entry.body, int32_t(entry.length), entry.localCount, entry.argumentWord);
        Code_DebugInfo(codeIndex, &m_pSource, &m_pLines, &m_lineBytes);
    }
    // Units with a negative index are never linked, so the destructor can skip searching the list
    // for them.
    if (!m_unlinked) {
        m_pNext = g_pFirstCode;
        g_pFirstCode = this;
        ++g_CodeCount;
    }
}

CCode::~CCode() {
    delete m_pBuffer;
    if (m_unlinked) return;
    // Walking pointer-to-link lets the head and inner nodes be removed the same way.
    for (CCode** link = &g_pFirstCode; *link; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            --g_CodeCount;
            return;
        }
    }
}

void CCode::SetConstant(const SValue& value) {
    m_kind = CODE_KIND_CONSTANT;
    m_value = value;
}

// ---- code table -------------------------------------------------------------------

int32_t Code_Add(int32_t codeIndex, bool alternative) {
    if (s_tableCount >= s_tableCapacity && !GrowTable()) return 0;
    // A slot gets a unit only when its index is not -1 and either compiled scripts or byte-code
    // entries exist. Otherwise the slot is null.
    const bool hasCode = Code_IsCompiled() || Code_CodeEntryCount() > 0;
    CCode* unit = (codeIndex != -1 && hasCode) ? new CCode(codeIndex, alternative) : nullptr;
    s_table[s_tableCount] = unit;
    // The returned value is the unit's position in s_table, not its code index.
    return s_tableCount++;
}

CCode* Code_Get(int32_t tableIndex) {
    if (tableIndex < 0 || tableIndex >= s_tableCount) return nullptr;
    return s_table[tableIndex];
}

int32_t Code_TableCount() { return s_tableCount; }

void Code_FreeTable() {
    // Each delete also unlinks the unit from g_pFirstCode through the destructor.
    for (int32_t i = 0; i < s_tableCount; ++i) delete s_table[i];
    MemoryManager::Free(s_table);
    s_table = nullptr;
    s_tableCount = 0;
    s_tableCapacity = 0;
}

// ---- running ----------------------------------------------------------------------

void Code_RunUnit(CInstance* self, CInstance* other, CCode* unit, SValue* result, int eventFlag) {
    // The error flag is cleared before every run, even when the unit is null.
    g_VMErrorRaised = false;
    if (!unit) return;
    switch (unit->m_kind) {
        case CODE_KIND_RUN:
        case CODE_KIND_RUN_ALTERNATIVE:
            // A compiled routine takes precedence. Byte code runs only when there is no routine
            // and the buffer holds at least one byte.
            if (unit->m_pEntry && unit->m_pEntry->routine)
                reinterpret_cast<EventRoutine>(unit->m_pEntry->routine)(self, other);
            else if (unit->m_pBuffer && unit->m_pBuffer->m_size >= 1) {
                // Closed however the unit ends: a runtime error unwinds its levels and returns here.
                SProfileSection section(PROFILE_CODE, unit->m_index);
                VM_ExecuteCode(unit, self, other, result, nullptr, 0, nullptr, eventFlag, nullptr);
            }
            break;
        case CODE_KIND_CONSTANT:
            // A constant unit writes its stored value only when the caller passed a result.
            if (result) *result = unit->m_value;
            break;
        default:
            break;
    }
}

bool Code_Run(CInstance* self, CInstance* other, CCode* unit, SValue* result, int eventFlag) {
    // Returns true whatever the unit did.
    Code_RunUnit(self, other, unit, result, eventFlag);
    return true;
}

void Code_Main_End() {}
