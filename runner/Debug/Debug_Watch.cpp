// Compiled watch code from the debugger: reading, patching and evaluating it.
#include "Debug/Debug_Watch.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_VM.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Packet.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Variable/Variable_Names.h"

namespace {

// Written as a whole word 4 bytes before each end mark in Debug_ReadWatch.
constexpr uint32_t kEndWord = 0xC0070000u;
// Watch code comes from outside: a loop in it must not hang the paused game.
constexpr int64_t kWatchBranches = 1000000;

// Created on first need by WatchInstance and kept across evaluations as self and other when no
// script is paused; only Debug_FreeWatchInstance deletes it.
CInstance* s_watchInstance = nullptr;
// Saved and restored around each run, so an evaluation started inside another gives the outer
// table back when it ends.
const std::vector<std::string>* s_strings = nullptr;  // of the watch code running

// Puts a word at a request offset of the copy; false when it does not fit.
bool PatchWord(std::vector<uint8_t>& code, int64_t at, uint32_t word, uint32_t keepMask) {
    // The word must lie wholly inside the copy: for 12 bytes, at may be 0 to 8; signed arithmetic
    // makes every offset fail for a copy shorter than 4 bytes.
    if (at < 0 || at > int64_t(code.size()) - 4) return false;
    uint32_t old;
    memcpy(&old, code.data() + at, 4);
    // Bits in keepMask come from the old word and the rest from the new one: mask 0xF0000000, old
    // 0xA0000123 and id 5 give 0xA0000005.
    word = (old & keepMask) | (word & ~keepMask);
    memcpy(code.data() + at, &word, 4);
    return true;
}

CInstance* WatchInstance() {
    if (!s_watchInstance) s_watchInstance = new CInstance(0.0f, 0.0f, 0, 0, false);
    return s_watchInstance;
}

}  // namespace

// Reads, in order, the optional id, the expression text, the code bytes, variable groups, function
// groups, string constants and end marks; a bad name or patch only clears runnable, so reading
// continues and the reader stays aligned.
bool Debug_ReadWatch(SDebugReader& r, bool withId, SDebugWatch* watch) {
    *watch = SDebugWatch{};
    if (withId) watch->id = r.U32();
    std::vector<char> text;
    if (!r.Text(text)) return false;  // the expression: not needed to run it
    const uint32_t size = r.U32();
    if (!r.Need(size)) return false;
    watch->code.assign(r.data + r.at, r.data + r.at + size);
    r.at += size;
    std::vector<uint8_t>& code = watch->code;

    const uint32_t variables = r.U32();
    for (uint32_t g = 0; g < variables && r.ok; ++g) {
        if (!r.Text(text)) return false;
        // The claimed count is capped at the 8-byte entries left plus one: with 20 bytes left a
        // claim of 1000 becomes 3, and the extra pass fails the reader instead of looping on.
        const uint32_t m = std::min<uint64_t>(r.U32(), r.Room(8) + 1);
        for (uint32_t i = 0; i < m && r.ok; ++i) {
            const int32_t scope = r.I32();
            const uint32_t offset = r.U32();
            if (!r.ok) break;
            const int32_t id = Code_Variable_FindByName(text.data(), scope);
            // The offset is widened before adding 4, so an offset near the u32 maximum cannot wrap
            // to a small one.
            if (id < 0 || !PatchWord(code, int64_t(offset) + 4, uint32_t(id), 0xF0000000u)) watch->runnable = false;
        }
    }
    const uint32_t functions = r.U32();
    for (uint32_t g = 0; g < functions && r.ok; ++g) {
        if (!r.Text(text)) return false;
        int index = -1;
        const bool found = Function_Find(text.data(), &index) && index >= 0;
        const uint32_t m = std::min<uint64_t>(r.U32(), r.Room(4) + 1);
        for (uint32_t i = 0; i < m && r.ok; ++i) {
            const uint32_t offset = r.U32();
            if (!r.ok) break;
            // A mask of 0 replaces the whole word with the function index.
            if (!found || !PatchWord(code, int64_t(offset) + 4, uint32_t(index), 0)) watch->runnable = false;
        }
    }
    const uint32_t strings = std::min<uint64_t>(r.U32(), r.Room(4) + 1);
    for (uint32_t s = 0; s < strings && r.ok; ++s) {
        if (!r.Text(text)) return false;
        // Kept in request order; that position is the index Debug_StringTableEntry looks up.
        watch->strings.emplace_back(text.data());
    }
    const uint32_t marks = std::min<uint64_t>(r.U32(), r.Room(4) + 1);
    for (uint32_t i = 0; i < marks && r.ok; ++i) {
        const uint32_t offset = r.U32();
        if (!r.ok) break;
        // An offset below 4 gives a negative position, which PatchWord rejects.
        if (!PatchWord(code, int64_t(offset) - 4, kEndWord, 0)) watch->runnable = false;
    }
    // True even when runnable is false: the request was well formed, only this watch cannot run.
    return r.ok;
}

bool Debug_EvaluateWatch(const SDebugWatch& watch, SValue* result) {
    result->SetUndefined();
    // VMBuffer takes an int32_t size and whole words, hence the size checks.
    if (!watch.runnable || watch.code.empty() || watch.code.size() % 4 != 0 || watch.code.size() > size_t(INT32_MAX))
        return false;
    CCode unit(-1, false);
    unit.m_pName = "<watch>";
    unit.m_pSource = "";
    unit.m_pBuffer = new VMBuffer(watch.code.data(), int32_t(watch.code.size()), 0, 0);
    if (!unit.m_pBuffer->Decode()) return false;  // malformed: not run, not reported

    // Inside a paused script the watch sees what the script sees.
    const SVMFrame* paused = g_pCurrentVMFrame;
    // Without a paused frame, self and other are both the watch instance and there are no locals.
    CInstance* self = paused ? paused->self : WatchInstance();
    CInstance* other = paused ? paused->other : self;
    CScriptObject* locals = paused ? paused->locals : nullptr;

    // Every global the run may change is saved first and restored afterwards, also when it fails,
    // so the paused game resumes in the same state.
    const bool suppressed = g_VMErrorsSuppressed, raised = g_VMErrorRaised, mirror = DebugConsole_GetMirror();
    const bool pauseRequest = g_VMPauseRequested;
    const SVMStep step = g_VMStep;
    const int64_t budget = g_VMBranchBudget;
    const std::vector<std::string>* strings = s_strings;
    g_VMErrorsSuppressed = true;
    g_VMErrorRaised = false;
    DebugConsole_SetMirror(false);
    g_VMPauseRequested = false;
    // Clearing the step and pause request keeps the watch's own code from stopping the game again.
    g_VMStep.mode = -1;
    g_VMBranchBudget = std::min(budget, kWatchBranches);
    s_strings = &watch.strings;

    SValue value;
    VM_ExecuteCode(&unit, self, other, &value, locals, 0, nullptr, 0, nullptr);
    // Read before g_VMErrorRaised is given back its earlier value.
    const bool failed = g_VMErrorRaised;

    // The outer budget is charged for what the watch used unless it is unlimited: budget 5,000,000
    // with 400,000 left of the 1,000,000 cap leaves 4,400,000.
    const int64_t used = std::min(budget, kWatchBranches) - g_VMBranchBudget;
    g_VMBranchBudget = budget == INT64_MAX ? budget : budget - used;
    s_strings = strings;
    g_VMStep = step;
    g_VMPauseRequested = pauseRequest;
    DebugConsole_SetMirror(mirror);
    g_VMErrorRaised = raised;
    g_VMErrorsSuppressed = suppressed;
    if (failed) return false;
    *result = value;
    return true;
}

double Debug_EvaluateCode(const uint8_t* condition, uint32_t length) {
    // A null condition reads as an empty request, so Debug_ReadWatch fails and the error path is
    // taken.
    SDebugReader r{condition, condition ? length : 0};
    SDebugWatch watch;
    SValue value;
    if (Debug_ReadWatch(r, false, &watch) && Debug_EvaluateWatch(watch, &value)) {
        switch (value.Kind()) {
            case VALUE_REAL:
            case VALUE_BOOL: return value.real;
            case VALUE_INT32: return double(value.v32);
            case VALUE_INT64: return double(value.v64);
            default: break;  // no number: the condition cannot decide
        }
    }
    // Reached on any read or run failure and on any value that is not a number.
    g_VMErrorRaised = true;
    return 0.0;
}

const char* Debug_StringTableEntry(uint32_t index) {
    // s_strings is set only while Debug_EvaluateWatch runs code, so outside that this answers
    // null.
    if (!s_strings || index >= s_strings->size()) return nullptr;
    return (*s_strings)[index].c_str();
}

// The next WatchInstance call builds a fresh instance.
void Debug_FreeWatchInstance() {
    delete s_watchInstance;
    s_watchInstance = nullptr;
}
