// The interpreter's entry, its stack blocks, the instruction loops, calls,
// with-statements and the control-flow instructions.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_ArgumentScratch.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_VMStack.h"
#include "Code/Code_With.h"
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Watch.h"
#include "Debug/Profiler.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_CommandLine.h"
#include "Extension/Extension_Main.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Script/Script_Main.h"

using namespace vm;

// The innermost running frame; frames are chained through outer and inner, and every call out to a
// routine or debugger restores this pointer afterwards, since nested runs change it.
SVMFrame* g_pCurrentVMFrame = nullptr;
// Read and cleared only by VM_RunDebug while a debugger is connected: when set, the next dispatch
// pauses.
bool g_VMPauseRequested = false;
SVMStep g_VMStep;
// Counts the entries into VM_Run and VM_RunDebug; VM_Init resets it.
int64_t g_VMRunCount = 0;
// Every branch that Branch takes decrements this, and at zero the frame stops with an error;
// INT64_MAX in effect means no limit.
int64_t g_VMBranchBudget = INT64_MAX;

// Bytes that a value of each 4-bit type takes on the stack; 0 marks types that never sit there as
// values.
const int32_t g_VMTypeWidth[16] = {8, 4, 4, 8, 4, 16, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace vm {

const uint8_t g_VMTypeClass[16] = {1, 2, 2, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Tag (type + 1) to class; records, with-records and untagged words are class 0.
const uint8_t g_VMTagClass[256] = {0, 1, 2, 2, 1, 2, 3, 4};

}  // namespace vm

namespace {

// A pooled block holds the 16384-byte stack followed by its tag bytes, one per 4-byte word: 16384
// + 4096 = 20480 bytes, which fits in the 32768-byte block.
constexpr int32_t kBlockSize = 32768;
constexpr int32_t kStackSize = 16384;
constexpr int32_t kBlocksPerChunk = 31;
// A grown stack is kGrowStep bytes larger each time; kGrowMargin is the headroom that calls keep
// below the stack top before entering code.
constexpr int32_t kGrowStep = 16384;
constexpr int32_t kGrowMargin = 1024;

// The caller's state, written below a script call's arguments.
struct SVMCallRecord {
    // The caller's resume offset, which the callee's return passes to EnterCode.
    int32_t pc;
    int32_t levelCounter;
    int32_t argumentCount;
    int32_t previousRecord;  // distance from the block's end; -1 for none
    CInstance* self;
    CInstance* other;
    VMBuffer* buffer;
    const SVMLineEntry* lines;
    const char* source;
    const char* name;
    // Freed by VM_ReturnFromScript when non-null.
    void* releaseOnReturn;
    // Whether the caller's locals belong to someone else, so that the return restores the flag
    // that RecycleOwnLocals checks.
    int32_t localsShared;
    int32_t lineBytes;
    CScriptObject* locals;
    CCode* unit;             // the caller's unit (error reports)
    int32_t argumentsPos;    // the caller's argument array, distance from the block's end; -1 for none
    int32_t aboveArguments;  // the callee's result slot ends here, distance from the block's end
    void* context;           // the caller's code context (its try records)
    int32_t profiled;        // the call opened a profiler section, which its return closes
    int32_t spare;
};
constexpr int32_t kRecordSize = int32_t(sizeof(SVMCallRecord));
static_assert(kRecordSize % 8 == 0, "records keep the stack 8-aligned below them");

// ---- stack pool ---------------------------------------------------------------------------
struct SStackPool {
    // Every chunk is a single aligned allocation whose first block holds only this link; blocks 1
    // to 31 go to the free list.
    void* chunks = nullptr;  // each chunk's first word links the previous one
    // Free blocks are linked through their own first word.
    void* free = nullptr;
    int32_t used = 0;
    int32_t freeCount = 0;
};
SStackPool s_pool;

// Pops a free block, carving a new chunk when the list is empty. The chunk size, 32 × 32768, is a
// multiple of its alignment, as aligned_alloc needs, and the whole chunk is filled with a fixed
// byte. Blocks are linked from 31 down to 1 so that the lowest address is handed out first.
uint8_t* TakeBlock() {
    if (!s_pool.free) {
        // 32 blocks of room: the head word, then 31 aligned blocks.
        auto* chunk = static_cast<uint8_t*>(aligned_alloc(kBlockSize, size_t(kBlockSize) * (kBlocksPerChunk + 1)));
        if (!chunk) return nullptr;
        memset(chunk, 0x78, size_t(kBlockSize) * (kBlocksPerChunk + 1));
        *reinterpret_cast<void**>(chunk) = s_pool.chunks;
        s_pool.chunks = chunk;
        for (int32_t i = kBlocksPerChunk; i >= 1; --i) {
            uint8_t* block = chunk + size_t(i) * kBlockSize;
            *reinterpret_cast<void**>(block) = s_pool.free;
            s_pool.free = block;
            ++s_pool.freeCount;
        }
    }
    auto* block = static_cast<uint8_t*>(s_pool.free);
    s_pool.free = *reinterpret_cast<void**>(block);
    --s_pool.freeCount;
    ++s_pool.used;
    return block;
}

// Pooled blocks go back on the free list; a stack that GrowStack replaced came from MemoryManager
// and goes back there. The frame's stack pointer is cleared either way.
void ReturnBlock(SVMFrame* f) {
    if (f->pooled) {
        *reinterpret_cast<void**>(f->stack) = s_pool.free;
        s_pool.free = f->stack;
        --s_pool.used;
        ++s_pool.freeCount;
    } else {
        MemoryManager::Free(f->stack);
    }
    f->stack = nullptr;
}

// Positions are distances from the block's top end, so they stay valid after GrowStack, which
// keeps the contents at the top end. For example, with a 16384-byte stack, stack + 16000 is
// position 384.
int32_t PosOf(const SVMFrame* f, const void* p) { return int32_t((f->stack + f->stackSize) - static_cast<const uint8_t*>(p)); }
uint8_t* AtPos(const SVMFrame* f, int32_t pos) { return f->stack + f->stackSize - pos; }
bool InBlock(const SVMFrame* f, const void* p) {
    return p >= static_cast<const void*>(f->stack) && p < static_cast<const void*>(f->stack + f->stackSize);
}

// Replaces the stack by one kGrowStep larger, contents at its top end.
bool GrowStack(SVMFrame* f, uint8_t*& sp) {
    // The new allocation holds the stack plus a quarter of its size for tags; for example 16384
    // grows to 32768, allocating 40960 bytes, with the old bytes copied to offset 16384 and the
    // old tags to offset 4096 of the tag area. Raw pointers into the old block are rebased by
    // delta, while the positions kept in records need no change.
    const int32_t size = f->stackSize + kGrowStep;
    if (size > VM_STACK_LIMIT) return false;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size) + size_t(size) / 4, __FILE__, __LINE__, true));
    if (!block) return false;
    uint8_t* tags = block + size;
    memcpy(block + kGrowStep, f->stack, size_t(f->stackSize));
    memcpy(tags + kGrowStep / 4, f->tags, size_t(f->stackSize) / 4);
    const ptrdiff_t delta = (block + size) - (f->stack + f->stackSize);
    // Only pointers inside the old block move, which is why this runs before ReturnBlock releases
    // that block.
    auto move = [&](auto*& p) {
        if (p && InBlock(f, p)) p = reinterpret_cast<std::remove_reference_t<decltype(p)>>(reinterpret_cast<uint8_t*>(p) + delta);
    };
    move(g_pCurrentArguments);
    move(f->arguments);
    sp += delta;
    f->callRecord += delta;
    ReturnBlock(f);
    f->stack = block;
    f->tags = tags;
    f->stackSize = size;
    // No longer pooled: the next ReturnBlock frees this stack through MemoryManager.
    f->pooled = false;
    return true;
}

SVMCallRecord LoadRecord(const uint8_t* p) { return Ld<SVMCallRecord>(p); }

// Loads the code of a buffer into the frame at pc.
void EnterCode(SVMFrame* f, VMBuffer* buffer, int32_t pc) {
    f->buffer = buffer;
    f->code = buffer->m_code;
    f->codeSize = buffer->m_size;
    f->handlers = buffer->m_handlers;
    f->map = buffer->m_map;
    f->pc = pc;
    f->index = (pc >= 0 && pc < buffer->m_size && buffer->m_map[pc / 4] >= 0) ? buffer->m_map[pc / 4] : buffer->m_count;
    if (pc < 0 || pc > buffer->m_size) f->pc = buffer->m_size;
}

// A null unit clears the name, line table and source, so error reports and line lookups find
// nothing.
void LoadUnit(SVMFrame* f, CCode* unit) {
    f->unit = unit;
    f->codeName = unit ? unit->m_pName : nullptr;
    f->lines = unit ? unit->m_pLines : nullptr;
    f->lineBytes = unit ? unit->m_lineBytes : 0;
    f->source = unit ? unit->m_pSource : nullptr;
}

// Only locals that the frame owns are recycled, first leaving the remembered sets under the object
// model; the pointer is cleared in both cases.
void RecycleOwnLocals(SVMFrame* f) {
    if (!f->localsShared && f->locals) {
        if (g_ObjectModel) GC_RemoveFromRememberedSets(f->locals);
        CScriptObject::Recycle(f->locals, true);
    }
    f->locals = nullptr;
}

// Counts the runs from the innermost frame outward, including the current one.
int32_t NestedRuns() {
    int32_t n = 0;
    for (SVMFrame* f = g_pCurrentVMFrame; f; f = f->outer) ++n;
    return n;
}

// The call-trace head when no compiled game gave one.
SCallTraceFrame* s_traceHead = nullptr;

// Moving pc to the end makes the dispatch loop exit, and Finish then sees stopped and unwinds
// every level.
void Stop(SVMFrame* f) {
    f->stopped = true;
    f->pc = f->codeSize;
}

// Every level of every run gets a code context of its own: the key its try
// records are kept under. A level's records go with it.
uintptr_t s_contextSerial = 0;
// Keys are distinct nonzero counters that are never dereferenced here; they only name the try
// records of each level.
void* NewContext() { return reinterpret_cast<void*>(++s_contextSerial); }
void DropContext(void* context) { JS_TryStack_Clear(context); }

// Bytes of the entry that starts at p (a record, a with-record word, a value).
int32_t EntryBytes(const SVMFrame* f, const uint8_t* p);

}  // namespace

// ---- stack helpers ------------------------------------------------------------------------

namespace vm {

// Both report and stop the frame, returning sp unchanged so the handler can return it directly.
uint8_t* Underflow(SVMFrame* f, uint8_t* sp) {
    VM_ErrorAt(f, "stack underflow or wrong entry type at offset %d of %s", f->instructionOffset,
               f->codeName ? f->codeName : "<unknown>");
    return sp;
}

uint8_t* Overflow(SVMFrame* f, uint8_t* sp) {
    VM_ErrorAt(f, "stack overflow at offset %d of %s", f->instructionOffset, f->codeName ? f->codeName : "<unknown>");
    return sp;
}

// Walks the entries from sp up to end by their tags, releasing string references and variables and
// stepping by each entry's width. String slots are cleared after release, so a second release of
// the same range does nothing. Untagged words step by 4.
void ReleaseRange(SVMFrame* f, uint8_t* sp, uint8_t* end) {
    uint8_t* p = sp;
    while (p < end) {
        const uint8_t tag = TagAt(f, p);
        switch (tag) {
            case VM_STRING + 1: {
                if (SRefString* s = Ld<SRefString*>(p)) s->Release();
                St(p, static_cast<SRefString*>(nullptr));
                p += 8;
                break;
            }
            case VM_VARIABLE + 1: ReleaseValueAt(p); p += 16; break;
            case VM_REAL + 1:
            case VM_INT64 + 1: p += 8; break;
            // A list marker sits above its cursor and list words; the list is freed only when its
            // word at +16 lies inside the range. The words after the marker are then stepped one
            // at a time as env words.
            case TAG_ENV_LIST: {
                if (p + 24 <= end) {
                    CInstance** list = Ld<CInstance**>(p + 16);
                    MemoryManager::Free(list);
                    St(p + 16, static_cast<CInstance**>(nullptr));
                }
                p += 8;
                break;
            }
            case TAG_ENV: p += 8; break;
            case TAG_RECORD: p += kRecordSize; break;
            default: p += 4; break;
        }
    }
}

}  // namespace vm

namespace {

// The widths match those that ReleaseRange steps over, so Resume can tell whether a position falls
// on an entry boundary.
int32_t EntryBytes(const SVMFrame* f, const uint8_t* p) {
    const uint8_t tag = TagAt(f, p);
    switch (tag) {
        case VM_STRING + 1:
        case VM_REAL + 1:
        case VM_INT64 + 1:
        case TAG_ENV_LIST:
        case TAG_ENV: return 8;
        case VM_VARIABLE + 1: return 16;
        case TAG_RECORD: return kRecordSize;
        default: return 4;
    }
}

}  // namespace

namespace vm {

// Fails, with sp unchanged, if the top entry is not of the given type. Numeric types become reals
// and strings copy the pointer bits, so the reference moves rather than being added to. inVariable
// tells the caller that the value came from a variable entry.
bool PopAsValue(SVMFrame* f, uint8_t*& sp, uint32_t type, RawValue& out, bool& inVariable) {
    if (!CanPopT(f, sp, type)) return false;
    inVariable = false;
    switch (type) {
        case VM_REAL: out.Set(Ld<double>(sp), VALUE_REAL); break;
        case VM_FLOAT: out.Set(double(Ld<float>(sp)), VALUE_REAL); break;
        case VM_INT32: out.Set(double(Ld<int32_t>(sp)), VALUE_REAL); break;
        case VM_INT64: out.Set(double(Ld<int64_t>(sp)), VALUE_REAL); break;
        case VM_BOOL: out.Set(double(Ld<int32_t>(sp)), VALUE_BOOL); break;
        case VM_VARIABLE: out.Load(sp); inVariable = true; break;
        case VM_STRING: out.Set(0.0, VALUE_STRING); memcpy(out.bytes, sp, 8); break;
        case VM_UNDEFINED: out.Set(0.0, VALUE_UNDEFINED); break;
        default: out.Set(0.0, VALUE_UNSET); break;
    }
    sp += g_VMTypeWidth[type];
    return true;
}

// True only when the range is made of typed values that end exactly at p + bytes; for example 12
// bytes over a real and then an int pass, but 12 bytes starting at a 16-byte variable overshoot
// and fail.
bool WholeEntries(const SVMFrame* f, const uint8_t* p, int32_t bytes) {
    const uint8_t* end = p + bytes;
    while (p < end) {
        const uint8_t tag = TagAt(f, p);
        if (g_VMTagClass[tag] == 0) return false;
        p += g_VMTypeWidth[tag - 1];
    }
    return p == end;
}

}  // namespace vm

// ---- errors -------------------------------------------------------------------------------

void VM_ErrorAt(SVMFrame* frame, const char* format, ...) {
    // The flag is set even when reports are suppressed; DoBreak relies on it to see errors raised
    // by a condition. The message is cut to 1023 characters.
    g_VMErrorRaised = true;
    // Suppressed or not, the unit stops here: its levels are unwound by the loop.
    if (frame) Stop(frame);
    if (g_VMErrorsSuppressed) return;
    char text[1024];
    text[0] = 0;
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    VM_Error("%s", text);
}

void VM_ThrowReference(SVMFrame* frame, const char* text) {
    // Under the object model this becomes a script exception that a try can catch; otherwise it is
    // an error that stops the frame.
    if (g_ObjectModel) JS_ThrowReferenceError(text);
    else VM_ErrorAt(frame, "%s", text);
}

void VM_ThrowType(SVMFrame* frame, const char* text) {
    if (g_ObjectModel) JS_ThrowTypeError(text);
    else VM_ErrorAt(frame, "%s", text);
}

bool VM_Unwinding() { return g_JSException.pending; }

// ---- script exceptions ----------------------------------------------------------------------
// The handler search walks the running frames (activations) from the innermost
// outward, leaving script levels that hold no try record. The frame whose
// level holds the handler resumes there at its next dispatch: the stack drops
// to where it stood when the try record was pushed and the thrown value is
// pushed on it. Frames inside it stop and unwind.

namespace {

void* Innermost() { return g_pCurrentVMFrame; }
void* OuterOf(void* a) { return static_cast<SVMFrame*>(a)->outer; }
void* ContextOf(void* a) { return static_cast<SVMFrame*>(a)->context; }
int32_t DepthOf(void* a) { return static_cast<SVMFrame*>(a)->callDepth; }
// The root level of a frame has depth 0 and is never popped here.
void PopLevel(void* a) {
    SVMFrame* f = static_cast<SVMFrame*>(a);
    if (f->callDepth >= 1) VM_ReturnFromScript(f, nullptr);
}

// Ends every run nested inside the chosen frame, then points the frame at the handler offset,
// which must be a decoded instruction start.
void ResumeAt(void* a, int32_t position) {
    SVMFrame* f = static_cast<SVMFrame*>(a);
    // The runs inside the handler's frame end.
    for (SVMFrame* inner = g_pCurrentVMFrame; inner && inner != f; inner = inner->outer) Stop(inner);
    if (position < 0 || position >= f->codeSize || position % 4 != 0 || f->map[position / 4] < 0) {
        VM_ErrorAt(f, "exception handler at offset %d lies outside %s", position, f->codeName ? f->codeName : "<unknown>");
        return;
    }
    const STryRecord* record = *JS_TryStack(f->context);
    // The drop target is the stack position that Hooked stored when the try record was made, or
    // the level's floor when the record has none.
    f->resumePos = record && record->stackPosition >= 0 ? record->stackPosition : PosOf(f, f->callRecord);
    if (record && record->self) {
        f->self = static_cast<CInstance*>(record->self);
        f->other = static_cast<CInstance*>(record->other);
    }
    f->pc = position;
    // The list's closing null entry: the loop's next dispatch resumes.
    f->index = f->buffer->m_count;
}

// callTopPos holds the position just above the arguments of a routine call in progress and is -1
// at other times, so a try record made from inside a call remembers where that call's stack stood.
void Hooked(void* a, STryRecord* record) {
    SVMFrame* f = static_cast<SVMFrame*>(a);
    if (!f || !record) return;
    record->stackPosition = f->callTopPos;
    record->self = f->self;
    record->other = f->other;
}

// No handler anywhere: the search has left every script level, so every
// running frame stops (unwinding what its stack holds) and the error is fatal.
void Unhandled(const char* text) {
    // Stops every frame before reporting, so each run unwinds its stack as it returns.
    for (SVMFrame* f = g_pCurrentVMFrame; f; f = f->outer) Stop(f);
    if (g_pCurrentVMFrame) VM_ErrorAt(g_pCurrentVMFrame, "%s", text);
    else VM_Error("%s", text);
}

// The resume of a frame the handler search chose: the stack drops to the try
// record's position (the level's floor when the entries above it no longer
// end there) and the thrown value is pushed.
uint8_t* Resume(SVMFrame* f, uint8_t* sp) {
    // A stored position outside the current level's part of the stack falls back to the level's
    // floor.
    uint8_t* target = AtPos(f, f->resumePos);
    f->resumePos = -1;
    if (target > f->callRecord || target < f->stack) target = f->callRecord;
    // The stack only ever drops here, and only when the entries walked from sp end exactly at the
    // target; otherwise the whole level above its record is released.
    if (target > sp) {
        const uint8_t* p = sp;
        while (p < target) p += EntryBytes(f, p);
        if (p != target) target = f->callRecord;
        ReleaseRange(f, sp, target);
        sp = target;
    }
    g_JSException.pending = false;
    // pc was checked in ResumeAt, so this map entry is an instruction index and the fast loop is
    // back in step.
    f->index = f->map[f->pc / 4];
    if (!CanPush(f, sp, 16)) return Overflow(f, sp);
    // The copy is pushed with no GC owner set.
    GC_PushOwner(nullptr);
    sp = PushCopy(f, sp, g_JSException.value);
    GC_PopOwner();
    return sp;
}

}  // namespace

extern const SJSActivations g_VMActivations = {Innermost, OuterOf, ContextOf, DepthOf, PopLevel, ResumeAt, Hooked, Unhandled};

// ---- breakpoints --------------------------------------------------------------------------

void VM_Init() {
    // The branch budget is not reset here.
    g_VMPauseRequested = false;
    g_VMStep = SVMStep{};
    g_VMRunCount = 0;
}

void VM_Shutdown() {}

// ---- running ------------------------------------------------------------------------------

namespace {

// Bytes that follow the word, nonzero only when bit 30 is set.
int32_t OperandBytes(uint32_t word) { return (word & 0x40000000u) ? VM_DecodeOperandSize(word) : 0; }

// Leaves every level of a stopped unit as at its end, releasing what its stack holds.
void Unwind(SVMFrame* f, uint8_t* sp) {
    while (f->callDepth >= 1) {
        ReleaseRange(f, sp, f->callRecord);
        sp = VM_ReturnFromScript(f, f->callRecord);
    }
    ReleaseRange(f, sp, f->callRecord);
}

// The value at the top as a whole value (moved off the stack).
void TakeResult(SVMFrame* f, uint8_t* sp, SValue* result) {
    const uint8_t tag = TagAt(f, sp);
    RawValue raw;
    int32_t width = 4;
    switch (tag) {
        case VM_VARIABLE + 1: raw.Load(sp); width = 16; break;
        case VM_REAL + 1: raw.Set(Ld<double>(sp), VALUE_REAL); width = 8; break;
        case VM_INT64 + 1: raw.Set(0.0, VALUE_INT64); memcpy(raw.bytes, sp, 8); width = 8; break;
        case VM_STRING + 1: raw.Set(0.0, VALUE_STRING); memcpy(raw.bytes, sp, 8); width = 8; break;
        case VM_FLOAT + 1: raw.Set(double(Ld<float>(sp)), VALUE_REAL); break;
        case VM_BOOL + 1: raw.Set(Ld<int32_t>(sp) ? 1.0 : 0.0, VALUE_BOOL); break;
        case VM_INT32 + 1: raw.Set(double(Ld<int32_t>(sp)), VALUE_REAL); break;
        default: ReleaseRange(f, sp, f->callRecord); return;
    }
    if (sp + width > f->callRecord) {
        raw.Set(0.0, VALUE_UNDEFINED);
        width = int32_t(f->callRecord - sp);
    }
    ReleaseRange(f, sp + width, f->callRecord);
    if (result) {
        if (result->NeedsFree()) result->Free();
        memcpy(static_cast<void*>(result), raw.bytes, 16);
    } else if (raw.v().NeedsFree()) {
        raw.v().Free();
    }
}

void Finish(SVMFrame* f, uint8_t* sp, SValue* result, int32_t savedArgumentCount) {
    // A handler this frame was chosen for and never reached: the exception ends here.
    if (f->resumePos >= 0 || (g_JSException.pending && g_JSException.resumeActivation == f)) {
        f->resumePos = -1;
        g_JSException.pending = false;
        f->stopped = true;
    }
    if (f->stopped || g_ErrorAborting) {
        Unwind(f, sp);
    } else if (sp < f->callRecord) {
        TakeResult(f, sp, result);
    }
    g_CurrentArgumentCount = savedArgumentCount;
}

}  // namespace

// The fast loop dispatches through the handler list that Decode built, keeping index in step with
// pc. pc is advanced before the handler runs, so branches, calls and returns simply overwrite it.
void VM_Run(SVMFrame* f, SValue* result) {
    ++g_VMRunCount;
    const int32_t savedCount = g_CurrentArgumentCount;
    g_pCurrentVMFrame = f;
    uint8_t* sp = f->callRecord;
    for (;;) {
        while (f->pc < f->codeSize && !g_ErrorAborting) {
            const int32_t at = f->pc;
            const uint32_t word = Ld<uint32_t>(f->code + at);
            VMHandler h = f->handlers[f->index];
            f->instructionOffset = at;
            // A null handler before the end is the closing entry that ResumeAt points at, or else
            // a sign that the index and pc have gone apart.
            if (!h) {
                if (f->resumePos >= 0) {
                    sp = Resume(f, sp);
                    continue;
                }
                VM_ErrorAt(f, "instruction %d of %s is out of step with its code", f->index, f->codeName ? f->codeName : "");
                break;
            }
            // A breakpoint word stands in for the decoded instruction.
            if ((word >> 24) == 0xFFu) h = DoBreak;
            f->pc = at + 4 + OperandBytes(word);
            ++f->index;
            sp = h(word, sp, f->code + at + 4, f);
        }
        // Only a script level that ran off its end goes on; the root level ending, a stop or an
        // abort leaves the loop.
        if (f->stopped || g_ErrorAborting || f->callDepth < 1) break;
        // Running off the end of a called script acts like exit.
        ReleaseRange(f, sp, f->callRecord);
        sp = VM_ReturnFromScript(f, f->callRecord);
        // The caller receives real 0 in the callee's result slot, as DoExit gives.
        sp = PushReal16(f, sp, 0.0);
    }
    Finish(f, sp, result, savedCount);
}

namespace {

int32_t CurrentLine(const SVMFrame* f) {
    return VMLineTable_LineNumber(VMLineTable_Find(f->lines, f->lineBytes, f->instructionOffset), f->source, nullptr);
}

// Each frame counts its root level plus its script levels.
int32_t TotalDepth() {
    int32_t depth = 0;
    for (SVMFrame* f = g_pCurrentVMFrame; f; f = f->outer) depth += f->callDepth + 1;
    return depth;
}

// No stepping when the mode is negative or the unit has no source, and no break while still on the
// line the step began on. Mode 0 breaks on any new line, mode 1 only at or above the starting
// depth, and mode 2 also needs another source. For example a step taken at depth 3 with mode 1
// ignores new lines inside a call at depth 4.
bool StepBreaks(const SVMFrame* f) {
    if (g_VMStep.mode < 0 || !f->source) return false;
    const int32_t line = CurrentLine(f);
    if (f->source == g_VMStep.source && line == g_VMStep.line) return false;
    const int32_t depth = TotalDepth();
    switch (g_VMStep.mode) {
        case 0: return true;
        case 1: return depth <= g_VMStep.depth;
        case 2: return f->source != g_VMStep.source && depth <= g_VMStep.depth;
        default: return false;
    }
}

}  // namespace

// Unlike VM_Run, it picks each handler from g_VMHandlers by opcode, so the fast forms that Select
// chooses are not used. A pause turns the word into a break word with low bits 0 and no operand,
// and DoBreak then rewinds pc and runs the real instruction.
void VM_RunDebug(SVMFrame* f, SValue* result) {
    ++g_VMRunCount;
    const int32_t savedCount = g_CurrentArgumentCount;
    g_pCurrentVMFrame = f;
    uint8_t* sp = f->callRecord;
    for (;;) {
        while (f->pc < f->codeSize && !g_ErrorAborting) {
            // Checked before each dispatch because this loop never reads the null closing entry.
            if (f->resumePos >= 0) {
                sp = Resume(f, sp);
                continue;
            }
            const int32_t at = f->pc;
            f->instructionOffset = at;
            uint32_t word = Ld<uint32_t>(f->code + at);
            if (Debug_IsConnected()) {
                bool brk = StepBreaks(f);
                if (g_VMPauseRequested) brk = true;
                if (brk) {
                    g_VMPauseRequested = false;
                    g_VMStep.mode = -1;
                    word = 0xFF0F0000u;
                }
            }
            f->pc = at + 4 + OperandBytes(word);
            ++f->index;
            const VMHandler h = (word >> 24) == 0xFFu ? DoBreak : g_VMHandlers[(word >> 24) & 0x1F];
            sp = h(word, sp, f->code + at + 4, f);
        }
        if (f->stopped || g_ErrorAborting || f->callDepth < 1) break;
        ReleaseRange(f, sp, f->callRecord);
        sp = VM_ReturnFromScript(f, f->callRecord);
        sp = PushReal16(f, sp, 0.0);
    }
    Finish(f, sp, result, savedCount);
}

namespace {

// Slot 0 of a level's locals holds its arguments object (or null) as an object value.
void StoreArgumentsObject(CScriptObject* locals, CScriptObject* argumentsObject) {
    if (locals->variableCount < 1) return;
    GC_PushOwner(locals);
    SValue* cell = locals->GetOrAddSlot(0);
    if (cell) {
        if (cell->NeedsFree()) cell->Free();
        cell->pObj = argumentsObject;
        cell->flags = 5;
        cell->kind = VALUE_OBJECT;
        GC_WriteBarrier(GC_CurrentOwner(), argumentsObject);
    }
    GC_PopOwner();
}

}  // namespace

// Decodes the unit, sets up a pooled stack block holding the arguments and a root record, runs the
// code with or without the debugger, then restores the argument globals and returns the block. The
// result, if any, goes to `result`.
void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, SValue* result, CScriptObject* locals, int argc,
                    SValue* args, int /*unused*/, CScriptObject* argumentsObject) {
    if (!code || !code->m_pBuffer) return;
    VMBuffer* buffer = code->m_pBuffer;
    // A unit that fails to decode is reported once per buffer and silently skipped after that.
    if (!buffer->Decode()) {
        if (!buffer->m_reported) {
            buffer->m_reported = true;
            VM_Error("malformed bytecode in %s: it does not run", code->m_pName ? code->m_pName : "<unknown>");
        }
        return;
    }
    if (g_RunnerOptions.scriptTrace) g_pDebugConsole->Output("script = %s\n", code->m_pName ? code->m_pName : "");
    if (NestedRuns() >= VM_NESTED_RUN_LIMIT) {
        VM_Error("interpreter runs nested more than %d deep", VM_NESTED_RUN_LIMIT);
        return;
    }
    if (argc < 0 || !args) argc = 0;
    // The arguments, a blank 16 bytes, the root record and the margin must fit in one block; for
    // example 1000 arguments need over 16000 bytes and are rejected.
    if (int64_t(argc) * 16 + 16 + kRecordSize + kGrowMargin > kStackSize) {
        VM_Error("too many arguments (%d) for a call of %s", argc, code->m_pName ? code->m_pName : "<unknown>");
        return;
    }
    if (!Code_Error_GetCallTraceHead()) Code_Error_SetCallTraceHead(&s_traceHead);
    uint8_t* block = TakeBlock();
    if (!block) {
        VM_Error("no memory for an interpreter stack");
        return;
    }

    // The frame lives on the native stack; it is current only until it is unlinked after the run.
    SVMFrame frame{};
    SVMFrame* f = &frame;
    f->stack = block;
    f->stackSize = kStackSize;
    f->context = NewContext();
    f->callTopPos = -1;
    f->resumePos = -1;
    f->tags = block + kStackSize;
    f->pooled = true;
    // Clears the one tag byte kept per stack word, which starts right after the stack in the same
    // block.
    memset(f->tags, 0, kStackSize / 4);
    uint8_t* top = block + kStackSize;
    // From the top down: 16 blank bytes, the arguments, then the root record; for example argc = 2
    // puts the arguments at top - 48. They are bitwise copies, and nothing above the root record
    // is released by this run.
    uint8_t* argBase = top - 16 - 16 * argc;
    if (argc) memcpy(static_cast<void*>(argBase), args, size_t(argc) * 16);
    SValue* savedArguments = g_pCurrentArguments;
    const int savedCount = g_CurrentArgumentCount;
    g_pCurrentArguments = reinterpret_cast<SValue*>(argBase);
    g_CurrentArgumentCount = argc;

    uint8_t* root = argBase - kRecordSize;
    SVMCallRecord rootRecord{};
    rootRecord.previousRecord = -1;
    rootRecord.argumentsPos = -1;
    St(root, rootRecord);
    f->tags[(root - block) / 4] = TAG_RECORD;
    f->callRecord = root;

    // A missing self falls back to the global instance and a missing other to self.
    f->self = self ? self : g_pGlobal;
    f->other = other ? other : f->self;
    f->arguments = reinterpret_cast<SValue*>(argBase);
    f->argumentCount = argc;
    LoadUnit(f, code);
    EnterCode(f, buffer, code->m_codeOffset);
    f->outer = g_pCurrentVMFrame;
    if (f->outer) f->outer->inner = f;
    g_pCurrentVMFrame = f;

    // Locals given by the caller are marked shared, so RecycleOwnLocals leaves them alone.
    if (locals) {
        f->locals = locals;
        f->localsShared = 1;
    } else {
        const int32_t n = std::max(Code_LocalVariableCount(), buffer->m_localCount);
        f->locals = VM_NewLocals(n);
        f->localsShared = 0;
    }
    if (g_ObjectModel && f->locals) StoreArgumentsObject(f->locals, argumentsObject);

    if (Debug_IsConnected()) VM_RunDebug(f, result);
    else VM_Run(f, result);

    // Teardown runs in reverse of setup: the try records of the root level, the frame link, the
    // argument globals, temporary strings, then the locals and the block.
    DropContext(f->context);
    g_pCurrentVMFrame = f->outer;
    if (f->outer) f->outer->inner = nullptr;
    g_pCurrentArguments = savedArguments;
    g_CurrentArgumentCount = savedCount;
    TempString_Reset();
    RecycleOwnLocals(f);
    ReturnBlock(f);
}

// ---- simple instructions ------------------------------------------------------------------

VM_HANDLER(DoPushI) {
    (void)operand;
    if (!CanPush(frame, sp, 4)) return Overflow(frame, sp);
    // The low 16 bits are sign-extended, so 0xFFFF pushes -1.
    return PushRaw(frame, sp, int32_t(int16_t(word & 0xFFFF)), VM_INT32);
}

namespace {

// Variables are deep-copied and strings get a new reference object on the same text; any other
// type is a byte copy that takes the source's tag.
uint8_t* CopyEntry(SVMFrame* f, uint8_t* sp, const uint8_t* from, uint32_t type) {
    switch (type) {
        case VM_VARIABLE: {
            RawValue raw;
            raw.Load(from);
            return PushCopy(f, sp, raw.v());
        }
        case VM_STRING: {
            const SRefString* s = Ld<SRefString*>(from);
            return PushRaw(f, sp, new SRefString(s ? s->text : nullptr), VM_STRING);
        }
        default: {
            const int32_t w = g_VMTypeWidth[type];
            sp -= w;
            memcpy(sp, from, size_t(w));
            f->tags[(sp - f->stack) / 4] = TagAt(f, from);
            return sp;
        }
    }
}

}  // namespace

VM_HANDLER(DoDup) {
    (void)operand;
    // Types above 6 have no stack width, and the instruction does nothing for them.
    const uint32_t type = (word >> 16) & 0xFF;
    if (type > 6) return sp;
    const int32_t w = g_VMTypeWidth[type];
    // Bit 15 picks the entry `depth` entries down; for example an int (4 bytes) at depth 2 is
    // copied from sp + 8.
    if (word & 0x8000u) {
        const int32_t depth = int32_t(word & 0x7FFF);
        const uint8_t* from = sp + int64_t(depth) * w;
        if (!CanPop(frame, sp, (depth + 1) * w) || !CanPopT(frame, from, type)) return Underflow(frame, sp);
        if (!CanPush(frame, sp, w)) return Overflow(frame, sp);
        return CopyEntry(frame, sp, from, type);
    }
    if (word & 0xFF00u) {
        if (type != VM_VARIABLE) {
            VM_Error("Argument type %d currently unhandled by DoDup swap mode", int(type));
            return sp;
        }
        // Swap mode for variables: the top nibble counts the values on top and the low nibble
        // those beneath them, and the top group is moved below the other; for example low bits
        // 0x21 move the top two values under the third. Each nibble is at most 15, so the saved
        // buffer is large enough.
        const int32_t top = int32_t((word >> 4) & 0xF) * 16, next = int32_t(word & 0xF) * 16;
        if (!CanPopValues(frame, sp, (top + next) / 16)) return Underflow(frame, sp);
        uint8_t saved[15 * 16];
        memcpy(saved, sp, size_t(top));
        memmove(sp, sp + top, size_t(next));
        memcpy(sp + next, saved, size_t(top));
        return sp;  // tags: every word moved holds a whole value, tagged alike
    }
    // Plain mode copies count = low bits + 1 entries of the given type; for example low bits 0
    // duplicate just the top entry.
    const int32_t count = int32_t(word & 0x7FFF) + 1;
    if (!CanPop(frame, sp, count * w)) return Underflow(frame, sp);
    for (int32_t i = 0; i < count; ++i)
        if (!CanPopT(frame, sp + i * w, type)) return Underflow(frame, sp);
    if (!CanPush(frame, sp, count * w)) return Overflow(frame, sp);
    // Copy the deepest first so the copies keep the order.
    uint8_t* p = sp;
    for (int32_t i = count - 1; i >= 0; --i) p = CopyEntry(frame, p, sp + i * w, type);
    return p;
}

namespace {

// The offset counts from the instruction's own start, not from pc, which has already moved past
// it. Decode has checked every target, so the map entry is an instruction index, and a branch to
// the end gets m_count.
inline void Branch(SVMFrame* f, uint32_t word) {
    if (--g_VMBranchBudget <= 0) {
        VM_ErrorAt(f, "branch budget exhausted");
        return;
    }
    const int32_t offset = int32_t(word << 9) >> 9;
    f->pc = f->instructionOffset + 4 * offset;
    f->index = f->pc < f->codeSize ? f->map[f->pc / 4] : f->buffer->m_count;
}

}  // namespace

VM_HANDLER(DoB) {
    (void)operand;
    Branch(frame, word);
    return sp;
}

VM_HANDLER(DoBT) {
    (void)operand;
    // The int condition is popped whether or not the branch is taken.
    if (!CanPopT(frame, sp, VM_INT32)) return Underflow(frame, sp);
    if (Ld<int32_t>(sp) != 0) Branch(frame, word);
    return sp + 4;
}

VM_HANDLER(DoBF) {
    (void)operand;
    if (!CanPopT(frame, sp, VM_INT32)) return Underflow(frame, sp);
    if (Ld<int32_t>(sp) == 0) Branch(frame, word);
    return sp + 4;
}

VM_HANDLER(DoPopNull) {
    (void)operand;
    const uint32_t type = (word >> 16) & 0xF;
    if (type > 6) return sp;
    // Drops the top entry of the word's type, releasing any reference it holds; under the object
    // model an unset variable instead raises a reference error and stays on the stack.
    if (!CanPopT(frame, sp, type)) return Underflow(frame, sp);
    if (type == VM_VARIABLE) {
        RawValue raw;
        raw.Load(sp);
        if (raw.v().Kind() == VALUE_UNSET && g_ObjectModel) {
            VM_ThrowReference(frame, "DoPopNull : Could not find variable");
            return sp;
        }
    }
    ReleaseRange(frame, sp, sp + g_VMTypeWidth[type]);
    return sp + g_VMTypeWidth[type];
}

// ---- calls --------------------------------------------------------------------------------

namespace {

// The built-in call shared by DoCallBuiltin and DoCall.
uint8_t* CallBuiltin(uint32_t word, uint8_t* sp, int32_t index, SVMFrame* f, bool ownerEntry) {
    const int32_t n = int32_t(word & 0xFFFF);
    if (!CanPopValues(f, sp, n)) return Underflow(f, sp);
    if (index < 0 || index >= g_FunctionCount || !g_pFunctions[index].routine) {
        VM_ErrorAt(f, "call to non-existent function index %d", index);
        return sp;
    }
    // With no arguments, the result needs 16 fresh bytes below sp.
    if (n == 0 && !CanPush(f, sp, 16)) return Overflow(f, sp);
    SFunctionEntry* entry = &g_pFunctions[index];
    RawValue result;
    new (result.bytes) SValue(SValue::Real(0.0));
    // The routine reads an aligned array: the stack's values or, when the stack
    // sits 4 bytes off, bitwise copies.
    CArgumentHeap heap;
    SValue* args = reinterpret_cast<SValue*>(sp);
    if (reinterpret_cast<uintptr_t>(sp) % alignof(SValue) != 0) {
        args = static_cast<SValue*>(VN_ARGUMENT_SCRATCH(heap, size_t(n) * 16));
        if (!args) {
            VM_ErrorAt(f, "no memory for the %d arguments of a call", n);
            return sp;
        }
        memcpy(static_cast<void*>(args), sp, size_t(n) * 16);
    }
    const bool profiled = g_bProfile;
    if (profiled) g_Profiler.Begin(PROFILE_BUILTIN, index);
    SFunctionEntry* savedBuiltin = g_pCurrentBuiltin;
    g_pCurrentBuiltin = entry;
    SCallTraceFrame** head = Code_Error_GetCallTraceHead();
    // The trace entry is linked only for the length of the routine.
    SCallTraceFrame trace{head ? *head : nullptr, entry->name, -1};
    if (head) *head = &trace;
    // Lets Hooked store where this call's stack ends if the routine makes a try record.
    f->callTopPos = PosOf(f, sp + 16 * n);
    if (ownerEntry) GC_PushOwner(nullptr);
    entry->routine(result.v(), f->self, f->other, n, args);
    if (ownerEntry) GC_PopOwner();
    f->callTopPos = -1;
    g_pCurrentBuiltin = savedBuiltin;
    // The routine may have run nested interpreter code that changed the current frame.
    g_pCurrentVMFrame = f;
    TempString_Reset();
    if (profiled && g_bProfile) g_Profiler.End();
    if (head) *head = trace.previous;
    // Scratch copies go back bitwise, so the release below frees what the array holds now.
    if (args != reinterpret_cast<SValue*>(sp)) memcpy(static_cast<void*>(sp), args, size_t(n) * 16);
    // While an exception travels the stack stays as it was; the resume releases it.
    if (g_JSException.pending) {
        if (result.v().NeedsFree()) result.v().Free();
        return sp;
    }
    ReleaseRange(f, sp, sp + 16 * n);
    // For example with n = 3 the arguments span sp to sp + 48 and the result goes to sp + 32,
    // where the first-pushed argument was; with n = 0 it goes to sp - 16.
    uint8_t* slot = n > 0 ? sp + 16 * (n - 1) : sp - 16;
    result.Store(slot);
    Tag(f, slot, VM_VARIABLE);
    return slot;
}

// Removes n arguments and puts real 0 in their place (a call that runs nothing).
uint8_t* ReplaceArguments(SVMFrame* f, uint8_t* sp, int32_t n) {
    ReleaseRange(f, sp, sp + 16 * n);
    uint8_t* slot = n > 0 ? sp + 16 * (n - 1) : sp - 16;
    // With no arguments the new slot lies below sp and must still be inside the block.
    if (slot < f->stack) return Overflow(f, sp);
    RawValue raw;
    raw.Set(0.0, VALUE_REAL);
    raw.Store(slot);
    Tag(f, slot, VM_VARIABLE);
    return slot;
}

// An operand of 499999 takes the script index from the top argument, which is consumed; any other
// operand counts from 100000, so 100007 calls script 7.
uint8_t* CallScript(uint32_t word, uint8_t* sp, int32_t operand, SVMFrame* f) {
    int32_t n = int32_t(word & 0xFFFF);
    if (!CanPopValues(f, sp, n)) return Underflow(f, sp);
    int32_t index = operand - 100000;
    if (operand == 499999) {
        if (n < 1) {
            VM_ErrorAt(f, "call to non-existent script\n");
            return sp;
        }
        RawValue first;
        first.Load(sp);
        index = first.v().ToInt32();
        ReleaseRange(f, sp, sp + 16);
        sp += 16;
        --n;
    }
    CScript* script = Script_Data(index);
    if (!script) {
        VM_ErrorAt(f, "call to non-existent script\n");
        return sp;
    }
    (void)n;
    return VM_EnterScript(script, n, sp, f, nullptr, nullptr);
}

// "this" of a call of a value: the bound receiver, else the receiver as an object.
bool ThisOf(SVMFrame* f, CScriptFunction* function, const SValue& receiver, CScriptObject*& self) {
    // A bound receiver takes precedence over the value beneath the callee, and any other receiver
    // is converted to an object.
    if (function->secondValue.Kind() == VALUE_OBJECT && function->secondValue.pObj) {
        self = function->secondValue.pObj;
        return true;
    }
    const uint32_t kind = receiver.Kind();
    if ((kind == VALUE_OBJECT || kind == 3) && receiver.pObj) {
        self = receiver.pObj;
        return true;
    }
    SValue object = SValue::Unset();
    if (F_JS_ToObject(&object, receiver) != JS_DONE || object.Kind() != VALUE_OBJECT || !object.pObj) {
        if (!g_JSException.pending) VM_ErrorAt(f, "could not convert rvalue of kind=%d to object", int(kind));
        return false;
    }
    self = object.pObj;
    return true;
}

// The bound arguments of a bound function (an Array in "[[BoundArgs]]"), none otherwise.
int32_t BoundArguments(CScriptFunction* function, const SValue*& values) {
    values = nullptr;
    const SValue* cell = function->FindPropertyByName("[[BoundArgs]]");
    if (!cell || cell->Kind() != VALUE_OBJECT || !cell->pObj) return 0;
    CScriptObject* store = JS_ElementStore(cell->pObj);
    if (!store || !store->slots) return 0;
    SValue length = SValue::Unset();
    JS_GetValue(cell->pObj, &length, "length");
    const double n = JS_IsNumberKind(length.Kind()) ? JS_NumberOf(length) : 0.0;
    const int32_t count = n > 0 ? int32_t(std::min<double>(n, store->variableCount)) : 0;
    values = store->slots;
    return std::min(count, store->slotCapacity);
}

// callv: the callee value on top, the receiver beneath it, then the n arguments.
uint8_t* CallValue(uint32_t word, uint8_t* sp, SVMFrame* f) {
    const int32_t n = int32_t(word & 0xFFFF);
    if (!CanPopValues(f, sp, n + 2)) return Underflow(f, sp);
    RawValue callee, receiver;
    callee.Load(sp);
    receiver.Load(sp + 16);
    if (callee.v().Kind() == VALUE_UNSET) {
        VM_ThrowReference(f, "Invalid callv target");
        return sp;
    }
    CScriptFunction* function = nullptr;
    if (callee.v().Kind() == VALUE_OBJECT && callee.v().pObj && JS_IsFunctionObject(callee.v().pObj))
        function = static_cast<CScriptFunction*>(callee.v().pObj);
    if (!function) {
        if (VM_BadRefTolerance) return sp;
        VM_ThrowType(f, "Invalid callv target #2");
        return sp;
    }
    CScript* script = static_cast<CScript*>(function->script);
    if (!script && !function->routine) {
        VM_ThrowType(f, "Invalid callv target #1");
        return sp;
    }
    CScriptObject* self = nullptr;
    if (!ThisOf(f, function, receiver.v(), self)) return sp;
    // The call's arguments: the bound ones first, then the stack's, then
    // undefined up to the function's length.
    const SValue* bound = nullptr;
    const int32_t boundCount = BoundArguments(function, bound);
    int64_t total = int64_t(boundCount) + n;
    CCode* code = script ? script->GetCode() : nullptr;
    if (script) {
        const double length = JS_FunctionLength(function);
        // Padding to the declared length is done only for script functions and for lengths below
        // 65536.
        if (length > double(total) && length < 65536) total = int64_t(length);
    }
    // For example n = 2 gives above = sp + 64. With one bound argument and length 4, total is 4,
    // args = sp, and the two stack arguments move from sp + 32 to sp + 16, leaving undefined at sp
    // + 48.
    uint8_t* above = sp + 32 + 16 * int64_t(n);
    // The array may reach below sp, and this path does not grow the stack, so it is rejected when
    // too close to the block start.
    if (total * 16 + kGrowMargin > above - f->stack || total > 65535) return Overflow(f, sp);
    // The callee and receiver leave the stack; the arguments move to end at `above`.
    ReleaseRange(f, sp, sp + 32);
    uint8_t* args = above - 16 * total;
    memmove(args + 16 * boundCount, sp + 32, size_t(n) * 16);
    for (int64_t i = 0; i < total; ++i) Tag(f, args + 16 * i, VM_VARIABLE);
    for (int32_t i = 0; i < boundCount; ++i) {
        RawValue copy;
        new (copy.bytes) SValue(bound[i]);
        copy.Store(args + 16 * i);
    }
    for (int64_t i = boundCount + n; i < total; ++i) {
        RawValue undefined;
        undefined.Set(0.0, VALUE_UNDEFINED);
        undefined.Store(args + 16 * i);
    }
    // What lies between the old top and the arguments holds nothing now.
    for (uint8_t* p = std::min(sp, args); p < args; p += 4) f->tags[(p - f->stack) / 4] = TAG_NONE;
    const int32_t argc = int32_t(total);
    if (!script) {
        RawValue result;
        new (result.bytes) SValue(SValue::Real(0.0));
        CArgumentHeap heap;
        SValue* aligned = reinterpret_cast<SValue*>(args);
        if (reinterpret_cast<uintptr_t>(args) % alignof(SValue) != 0) {
            aligned = static_cast<SValue*>(VN_ARGUMENT_SCRATCH(heap, size_t(argc) * 16));
            if (!aligned) {
                VM_ErrorAt(f, "no memory for the %d arguments of a call", argc);
                return args;
            }
            memcpy(static_cast<void*>(aligned), args, size_t(argc) * 16);
        }
        f->callTopPos = PosOf(f, above);
        GC_PushOwner(nullptr);
        function->routine(result.v(), JS_AsSelf(self), f->other, argc, aligned);
        GC_PopOwner();
        f->callTopPos = -1;
        g_pCurrentVMFrame = f;
        if (aligned != reinterpret_cast<SValue*>(args)) memcpy(static_cast<void*>(args), aligned, size_t(argc) * 16);
        if (g_JSException.pending) {
            if (result.v().NeedsFree()) result.v().Free();
            return args;
        }
        ReleaseRange(f, args, above);
        uint8_t* slot = above - 16;
        result.Store(slot);
        Tag(f, slot, VM_VARIABLE);
        return slot;
    }
    // A script with no code gives real 0 in place of its arguments.
    if (!code || !code->m_pBuffer) return ReplaceArguments(f, args, argc);
    // A level of its own in this frame, with fresh locals linked to the
    // function's captured scope.
    CScriptObject* locals = nullptr;
    // Flag 4 means the code runs with no locals of its own, and flag 1 means it needs an arguments
    // object.
    if (!(code->m_argumentFlags & 4)) {
        locals = VM_NewLocals(std::max(Code_LocalVariableCount(), code->m_pBuffer->m_localCount));
        if (function->scope.Kind() == VALUE_OBJECT && function->scope.pObj) locals->scopeNext = function->scope.pObj;
    }
    SValue argumentsObject;
    if (code->m_argumentFlags & 1) {
        SValue* aligned = reinterpret_cast<SValue*>(args);
        std::vector<SValue> copies;
        if (reinterpret_cast<uintptr_t>(args) % alignof(SValue) != 0) {
            copies.resize(size_t(argc));
            memcpy(static_cast<void*>(copies.data()), args, size_t(argc) * 16);
            aligned = copies.data();
        }
        JS_NewArgumentsObject(&argumentsObject, function, argc, aligned, false);
        // The copies were bitwise: the stack keeps its references.
        for (SValue& c : copies) new (&c) SValue();
    }
    const int32_t depth = f->callDepth;
    uint8_t* top = VM_EnterScript(script, argc, args, f, locals,
                                  argumentsObject.Kind() == VALUE_OBJECT ? argumentsObject.pObj : nullptr);
    // An unchanged depth means VM_EnterScript pushed no level.
    if (f->callDepth == depth) {
        // Nothing entered: the locals made here go.
        if (locals) CScriptObject::Recycle(locals, true);
        return top;
    }
    // Unless flag 2 is set, the new level owns these locals, so its return recycles them.
    if (locals && !(code->m_argumentFlags & 2)) f->localsShared = 0;
    // Set after VM_EnterScript so that the record keeps the caller's self.
    f->self = JS_AsSelf(self);
    return top;
}

}  // namespace

// Select sends here only type-2 calls whose operand is below 100000.
VM_HANDLER(DoCallBuiltin) { return CallBuiltin(word, sp, Ld<int32_t>(operand), frame, true); }

VM_HANDLER(DoCallScript) { return CallScript(word, sp, Ld<int32_t>(operand), frame); }

VM_HANDLER(DoCall) {
    const uint32_t type = (word >> 16) & 0xF;
    // Type 5 is callv. For type 2 the operand chooses: 0 to 99999 a built-in, 100000 to 500000 a
    // script (499999 included) and above 500000 an extension numbered from 500000.
    if (type == 5) return CallValue(word, sp, frame);
    if (type != 2) {
        VM_ErrorAt(frame, "DoCall :: Execution Engine type error");
        return sp;
    }
    const int32_t v = Ld<int32_t>(operand);
    if (v >= 0 && v < 100000) return CallBuiltin(word, sp, v, frame, false);
    if (v >= 100000 && v <= 500000) return CallScript(word, sp, v, frame);
    const int32_t n = int32_t(word & 0xFFFF);
    if (!CanPopValues(frame, sp, n)) return Underflow(frame, sp);
    if (v < 0 || Extension_GetCallKind(v - 500000) == EXTENSION_CALL_NONE) {
        VM_ErrorAt(frame, "call to non-existent function index %d", v);
        return sp;
    }
    if (n == 0 && !CanPush(frame, sp, 16)) return Overflow(frame, sp);
    CArgumentHeap heap;
    // Extension arguments always go through scratch copies that are not copied back; the stack's
    // originals are released after the call.
    auto* args = static_cast<SValue*>(VN_ARGUMENT_SCRATCH(heap, size_t(n) * 16));
    if (n && !args) {
        VM_ErrorAt(frame, "no memory for the %d arguments of a call", n);
        return sp;
    }
    if (n) memcpy(static_cast<void*>(args), sp, size_t(n) * 16);
    RawValue result;
    new (result.bytes) SValue(SValue::Real(0.0));
    Extension_Call(v - 500000, n, args, result.v());
    g_pCurrentVMFrame = frame;
    ReleaseRange(frame, sp, sp + 16 * n);
    uint8_t* slot = n > 0 ? sp + 16 * (n - 1) : sp - 16;
    result.Store(slot);
    Tag(frame, slot, VM_VARIABLE);
    return slot;
}

// Pushes a call record below the n arguments at sp and switches the frame to the script's code and
// locals. It returns the record's address as the new stack top, so the callee's entries build
// downward from there.
uint8_t* VM_EnterScript(CScript* script, int argc, uint8_t* sp, SVMFrame* f, CScriptObject* locals,
                        CScriptObject* argumentsObject) {
    CCode* code = script->GetCode();
    // A script without code runs nothing; its arguments go like any call's.
    if (!code || !code->m_pBuffer || !code->m_pBuffer->Decode()) {
        if (code && code->m_pBuffer && !code->m_pBuffer->m_reported) {
            code->m_pBuffer->m_reported = true;
            VM_ErrorAt(f, "malformed bytecode in %s: it does not run", code->m_pName ? code->m_pName : "<unknown>");
            return sp;
        }
        return ReplaceArguments(f, sp, argc);
    }
    if (g_RunnerOptions.scriptTrace) g_pDebugConsole->Output("script call = %s\n", script->m_pName ? script->m_pName : "");
    // The stack grows when fewer than margin + record + 8 bytes lie below sp; GrowStack rebases sp
    // as well.
    if (sp - f->stack < kGrowMargin + kRecordSize + 8 && !GrowStack(f, sp)) {
        VM_ErrorAt(f, "stack overflow: script calls nested too deep in %s", f->codeName ? f->codeName : "<unknown>");
        return sp;
    }
    // Taken before any shift, so the callee's result slot ends where its arguments ended.
    uint8_t* aboveArguments = sp + 16 * argc;
    // Keep the argument array 8-aligned for the readers of argument values.
    if (reinterpret_cast<uintptr_t>(sp) % 8 != 0) {
        const size_t t = size_t(sp - f->stack) / 4;
        memmove(sp - 4, sp, size_t(argc) * 16);
        memmove(f->tags + t - 1, f->tags + t, size_t(argc) * 4);
        sp -= 4;
        f->tags[t - 1 + size_t(argc) * 4] = TAG_NONE;
    }
    uint8_t* rec = sp - kRecordSize;
    SVMCallRecord r{};
    r.pc = f->pc;
    r.levelCounter = f->levelCounter;
    r.argumentCount = g_CurrentArgumentCount;
    // Positions rather than pointers, so the record stays right after GrowStack.
    r.previousRecord = PosOf(f, f->callRecord);
    r.self = f->self;
    r.other = f->other;
    r.buffer = f->buffer;
    r.lines = f->lines;
    r.source = f->source;
    r.name = f->codeName;
    r.localsShared = f->localsShared;
    r.lineBytes = f->lineBytes;
    r.locals = f->locals;
    r.unit = f->unit;
    r.argumentsPos = (g_pCurrentArguments && InBlock(f, g_pCurrentArguments)) ? PosOf(f, g_pCurrentArguments) : -1;
    r.aboveArguments = PosOf(f, aboveArguments);
    r.context = f->context;
    r.profiled = g_bProfile ? 1 : 0;
    St(rec, r);
    Tag(f, rec, TAG_RECORD - 1);

    g_pCurrentArguments = reinterpret_cast<SValue*>(sp);
    g_CurrentArgumentCount = argc;
    LoadUnit(f, code);
    EnterCode(f, code->m_pBuffer, code->m_codeOffset);
    f->levelCounter = 0;
    f->callRecord = rec;
    f->context = NewContext();
    if (code->m_argumentFlags & 4) {
        f->locals = nullptr;
        f->localsShared = 1;
    } else if (locals) {
        f->locals = locals;
        f->localsShared = 1;
        if (g_ObjectModel) StoreArgumentsObject(locals, argumentsObject);
    } else {
        f->locals = VM_NewLocals(std::max(Code_LocalVariableCount(), code->m_pBuffer->m_localCount));
        f->localsShared = 0;
    }
    // Profiling is sampled at entry and kept in the record, so the return closes exactly the
    // sections that entries opened.
    ++f->callDepth;
    if (r.profiled) g_Profiler.Begin(PROFILE_CODE, code->m_index);
    return rec;
}

// Walks the records from the innermost outward up to the root record, each giving the caller's
// code, pc and arguments. It stops early on a record outside the block or on a link that does not
// point further out, so a damaged chain cannot loop.
int32_t VM_CallRecords(const SVMFrame* f, SVMCallView* out, int32_t max) {
    int32_t n = 0;
    const uint8_t* at = f ? f->callRecord : nullptr;
    while (at && n < max && InBlock(f, at) && PosOf(f, at) >= kRecordSize) {
        const SVMCallRecord r = LoadRecord(at);
        if (r.previousRecord < 0) break;  // the root record
        SVMCallView& v = out[n++];
        v.code = r.buffer ? r.buffer->m_code : nullptr;
        v.pc = r.pc;
        v.self = r.self;
        v.other = r.other;
        v.argumentCount = r.argumentCount;
        v.arguments = r.argumentsPos >= 0 && r.argumentsPos <= f->stackSize
                          ? reinterpret_cast<const SValue*>(AtPos(f, r.argumentsPos))
                          : nullptr;
        if (!v.arguments) v.argumentCount = 0;
        v.locals = r.locals;
        if (r.previousRecord >= PosOf(f, at)) break;  // outer records lie nearer the block end
        at = AtPos(f, r.previousRecord);
    }
    return n;
}

// The order matters: the callee's context and locals go before the caller's are restored, and
// g_pCurrentArguments still names the callee's arguments when they are released. It returns the
// position just above those arguments, so a 16-byte result stored just below it replaces them.
uint8_t* VM_ReturnFromScript(SVMFrame* f, uint8_t* /*sp*/) {
    const SVMCallRecord r = LoadRecord(f->callRecord);
    --f->callDepth;
    // Every way out of a level comes here (return, exit, running off the end,
    // a stopped unit's unwinding, an exception leaving it): its section closes.
    if (r.profiled && g_bProfile) g_Profiler.End();
    DropContext(f->context);
    f->context = r.context;
    RecycleOwnLocals(f);
    // The callee's arguments are its own.
    SValue* args = g_pCurrentArguments;
    for (int32_t i = 0; i < g_CurrentArgumentCount; ++i) ReleaseValueAt(reinterpret_cast<uint8_t*>(&args[i]));
    f->self = r.self;
    f->other = r.other;
    f->levelCounter = r.levelCounter;
    f->locals = r.locals;
    f->localsShared = r.localsShared;
    f->unit = r.unit;
    f->codeName = r.name;
    f->lines = r.lines;
    f->lineBytes = r.lineBytes;
    f->source = r.source;
    EnterCode(f, r.buffer, r.pc);
    f->callRecord = AtPos(f, r.previousRecord);
    g_pCurrentArguments = r.argumentsPos >= 0 ? reinterpret_cast<SValue*>(AtPos(f, r.argumentsPos)) : nullptr;
    g_CurrentArgumentCount = r.argumentCount;
    if (r.releaseOnReturn) MemoryManager::Free(r.releaseOnReturn);
    return AtPos(f, r.aboveArguments);
}

VM_HANDLER(DoRet) {
    (void)operand;
    // At the root level the value stays on the stack for Finish to take as the run's result.
    if (frame->callDepth == 0) {
        frame->pc = frame->codeSize;
        return sp;
    }
    // The returned value as a whole value.
    RawValue value;
    const uint32_t type = (word >> 16) & 0xFF;
    int32_t w = 0;
    // A return with no value gives undefined.
    if (type == VM_IMMEDIATE) {
        value.Set(0.0, VALUE_UNDEFINED);
    } else if (type <= 6) {
        if (!CanPopT(frame, sp, type)) return Underflow(frame, sp);
        w = g_VMTypeWidth[type];
        switch (type) {
            case VM_VARIABLE: value.Load(sp); break;
            case VM_STRING: value.Set(0.0, VALUE_STRING); memcpy(value.bytes, sp, 8); break;
            case VM_INT64: value.Set(0.0, VALUE_INT64); memcpy(value.bytes, sp, 8); break;
            case VM_REAL: value.Set(Ld<double>(sp), VALUE_REAL); break;
            case VM_FLOAT: value.Set(double(Ld<float>(sp)), VALUE_REAL); break;
            case VM_BOOL: value.Set(Ld<int32_t>(sp) ? 1.0 : 0.0, VALUE_BOOL); break;
            default: value.Set(double(Ld<int32_t>(sp)), VALUE_REAL); break;
        }
    } else {
        value.Set(0.0, VALUE_UNDEFINED);
    }
    // Everything between the returned value and the level's record is released; the value itself
    // moves to the result slot unreleased.
    ReleaseRange(frame, sp + w, frame->callRecord);
    uint8_t* above = VM_ReturnFromScript(frame, sp);
    uint8_t* slot = above - 16;
    value.Store(slot);
    Tag(frame, slot, VM_VARIABLE);
    return slot;
}

VM_HANDLER(DoExit) {
    (void)word;
    (void)operand;
    // At the root level the run just ends, and Finish takes whatever is on top.
    if (frame->callDepth == 0) {
        frame->pc = frame->codeSize;
        return sp;
    }
    ReleaseRange(frame, sp, frame->callRecord);
    uint8_t* above = VM_ReturnFromScript(frame, sp);
    return PushReal16(frame, above, 0.0);
}

// ---- break --------------------------------------------------------------------------------

VM_HANDLER(DoBreak) {
    (void)operand;
    // Low bits 0xFFFF check the int index on top, which stays on the stack; for example 32000 is
    // reported as out of range. Other nonzero low bits do nothing.
    const uint32_t low = word & 0xFFFF;
    if (low == 0xFFFF) {
        if (!CanPopT(frame, sp, VM_INT32)) return Underflow(frame, sp);
        const int32_t i = Ld<int32_t>(sp);
        if (i < 0) VM_ErrorAt(frame, "Array index must be positive");
        else if (i >= 32000) VM_ErrorAt(frame, "Array index must be < %d", 32000);
        return sp;
    }
    if (low != 0) return sp;
    // A breakpoint or a step: the real instruction runs once after the pause.
    // A breakpoint's condition (second-generation archives) decides the pause.
    // The condition runs as a watch on this frame's self, other and locals, errors
    // trapped: a value above 0.5 pauses, and so does an error.
    bool pause = true;
    uint32_t length = 0;
    // Only archives with a major version above 1 have breakpoint conditions.
    const uint8_t* condition = g_GameHeader.majorVersion > 1
                                   ? Debug_BreakpointCondition(frame->code + frame->instructionOffset, &length)
                                   : nullptr;
    if (condition) {
        // The error flag is saved and cleared so that only errors from the condition count, then
        // restored; the evaluation may change the current frame, so it is set back.
        const bool raised = g_VMErrorRaised;
        g_VMErrorRaised = false;
        pause = Debug_EvaluateCode(condition, length) > 0.5 || g_VMErrorRaised;
        g_VMErrorRaised = raised;
        g_pCurrentVMFrame = frame;
    }
    if (pause) g_Profiler.SetPaused(true);
    // pc goes back to this instruction, and breakpoints come out before its word is read again.
    frame->pc = frame->instructionOffset;
    VM_RemoveBreakpoints();
    if (pause && Debug_IsConnected()) {
        Debug_SetPaused(true);
        Debug_WaitWhilePaused();
    }
    const uint32_t real = Ld<uint32_t>(frame->code + frame->pc);
    uint8_t* result = sp;
    if ((real >> 24) != 0xFFu) {
        frame->pc += 4 + OperandBytes(real);
        // The real instruction runs through g_VMHandlers, with index one past this instruction's
        // map entry, as if it had been dispatched normally.
        frame->index = frame->map[frame->instructionOffset / 4] + 1;
        result = g_VMHandlers[(real >> 24) & 0x1F](real, sp, frame->code + frame->instructionOffset + 4, frame);
    } else {
        // A break word of the code itself: step over it as the decoder did.
        frame->pc += 4 + OperandBytes(real);
        frame->index = frame->map[frame->instructionOffset / 4] + 1;
    }
    Debug_ReinsertBreakpoints();
    return result;
}

// ---- with-statements ----------------------------------------------------------------------

namespace {

// An 8-byte slot: the first word gets the tag and the second is marked empty.
uint8_t* PushWord(SVMFrame* f, uint8_t* sp, const void* value, uint8_t tag) {
    sp -= 8;
    St(sp, value);
    f->tags[(sp - f->stack) / 4] = tag;
    f->tags[(sp - f->stack) / 4 + 1] = TAG_NONE;
    return sp;
}

// [0, other, self] with the frame's pair.
uint8_t* PushEnvRecord(SVMFrame* f, uint8_t* sp) {
    sp = PushWord(f, sp, f->self, TAG_ENV);
    sp = PushWord(f, sp, f->other, TAG_ENV);
    return PushWord(f, sp, nullptr, TAG_ENV);
}

// Checks that `words` 8-byte env slots lie on the stack; only the first may be a list marker.
bool EnvAt(const SVMFrame* f, const uint8_t* p, int32_t words) {
    if (!CanPop(f, p, words * 8)) return false;
    for (int32_t i = 0; i < words; ++i) {
        const uint8_t tag = TagAt(f, p + 8 * i);
        if (tag != TAG_ENV && !(i == 0 && tag == TAG_ENV_LIST)) return false;
    }
    return true;
}

}  // namespace

VM_HANDLER(PushEnv) {
    (void)operand;
    if (word & 0x800000u) {
        VM_ErrorAt(frame, "FOo");
        return sp;
    }
    if (!CanPopT(frame, sp, VM_INT32)) return Underflow(frame, sp);
    const int32_t target = Ld<int32_t>(sp);
    sp += 4;
    // 40 bytes is the largest with-record, five words.
    if (!CanPush(frame, sp, 40)) return Overflow(frame, sp);
    if (target == -5 || target == -7) {
        VM_ErrorAt(frame, target == -5 ? "Cannot use global in with statement" : "Cannot use local in with statement");
        return sp;
    }
    CInstance* self = frame->self;
    CInstance* other = frame->other;
    // -1 and -6 keep self and make other the current self; -2 swaps the two; any other negative
    // target except -3 skips the body by branching.
    if (target == -1 || target == -6) {
        sp = PushEnvRecord(frame, sp);
        frame->other = self;
        return sp;
    }
    if (target == -2) {
        sp = PushEnvRecord(frame, sp);
        frame->self = other;
        frame->other = self;
        return sp;
    }
    if (target != -3 && target < 0) {
        sp = PushEnvRecord(frame, sp);
        Branch(frame, word);
        return sp;
    }
    SWithIterator it;
    CInstance* first = self;
    CInstance* dummy = other;
    const int n = it.Begin(&first, &dummy, target);
    CInstance** list = it.list;
    // The list is detached before End, so from here this handler holds it.
    it.list = nullptr;
    CInstance* visitFirst = first;
    it.End(&first, &dummy);
    first = visitFirst;
    // With nothing to visit, the record is still pushed before the branch.
    if (n <= 0) {
        sp = PushEnvRecord(frame, sp);
        Branch(frame, word);
        return sp;
    }
    if (n == 1) {
        sp = PushEnvRecord(frame, sp);
        MemoryManager::Free(list);
        frame->self = first;
    } else if (n == 2) {
        // Two are visited in list order: the first now, the second pending.
        sp = PushWord(frame, sp, self, TAG_ENV);
        sp = PushWord(frame, sp, other, TAG_ENV);
        sp = PushWord(frame, sp, nullptr, TAG_ENV);
        sp = PushWord(frame, sp, first, TAG_ENV);
        frame->self = list[1];
        MemoryManager::Free(list);
    } else {
        // Five words: the saved pair, the list, a cursor at its end and the list marker. PopEnv
        // moves the cursor down one entry per pass.
        sp = PushWord(frame, sp, self, TAG_ENV);
        sp = PushWord(frame, sp, other, TAG_ENV);
        sp = PushWord(frame, sp, list, TAG_ENV);
        sp = PushWord(frame, sp, list + n, TAG_ENV);
        sp = PushWord(frame, sp, reinterpret_cast<void*>(intptr_t(-1)), TAG_ENV_LIST);
        frame->self = first;
    }
    frame->other = self;
    return sp;
}

VM_HANDLER(PopEnv) {
    (void)operand;
    // Type byte 0xF0 leaves the statement early, skipping pending instances and any list entries
    // left.
    const bool leave = ((word >> 16) & 0xFF) == 0xF0;
    for (;;) {
        if (!EnvAt(frame, sp, 1)) return Underflow(frame, sp);
        const intptr_t marker = intptr_t(Ld<void*>(sp));
        // The 0 marker ends the record: the saved pair is restored and three words dropped.
        if (marker == 0) {
            if (!EnvAt(frame, sp, 3)) return Underflow(frame, sp);
            frame->other = Ld<CInstance*>(sp + 8);
            frame->self = Ld<CInstance*>(sp + 16);
            return sp + 24;
        }
        if (marker == -1 && TagAt(frame, sp) == TAG_ENV_LIST) {
            if (!EnvAt(frame, sp, 5)) return Underflow(frame, sp);
            CInstance** cursor = Ld<CInstance**>(sp + 8);
            CInstance** list = Ld<CInstance**>(sp + 16);
            // Each pass moves the cursor down and, while entries are left and non-null, visits the
            // next one by branching back; at a null entry or the list start the list is freed and
            // the five words dropped.
            if (!leave && cursor > list) {
                --cursor;
                if (*cursor) {
                    St(sp + 8, cursor);
                    frame->self = *cursor;
                    Branch(frame, word);
                    return sp;
                }
            }
            MemoryManager::Free(list);
            frame->other = Ld<CInstance*>(sp + 24);
            frame->self = Ld<CInstance*>(sp + 32);
            return sp + 40;
        }
        // A pending instance.
        sp += 8;
        if (!leave) {
            frame->self = reinterpret_cast<CInstance*>(marker);
            Branch(frame, word);
            return sp;
        }
    }
}

// ---- handler table ------------------------------------------------------------------------

const VMHandler g_VMHandlers[32] = {
    DoPush, DoPushLocal, DoPushGlobal, DoPushBuiltin, DoPushI, DoPop,  DoDup,  DoConv,
    DoMul,  DoDiv,       DoRem,        DoMod,         DoAdd,   DoSub,  DoAnd,  DoOr,
    DoXor,  DoNeg,       DoNot,        DoShl,         DoShr,   DoCmp,  DoB,    DoBT,
    DoBF,   DoCall,      PushEnv,      PopEnv,        DoRet,   DoExit, DoPopNull, DoPopNull,
};
