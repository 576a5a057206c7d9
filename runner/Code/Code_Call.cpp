// The call entry of compiled code. The built-in road is the hottest call path of
// the game: no heap allocation, no reference counting of the arguments, no trace
// frame.
#include "Code/Code_Call.h"

#include <cstring>
#include <new>

#include "Code/Code_Array.h"
#include "Code/Code_ArgumentScratch.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Extension/Extension_Main.h"
#include "Script/Script_Main.h"

SValue* g_pCurrentArguments = nullptr;
int g_CurrentArgumentCount = 0;

namespace {

// What the result held before the call. The result is made undefined without a
// release, and the old payload is released only once the routine is done (also
// when it unwinds): an argument may be a bitwise copy of it.
class COldResult {
public:
    explicit COldResult(SValue& result) : m_result(result) {
        memcpy(static_cast<void*>(&m_words.value), &result, sizeof(SValue));
        result.v64 = 0;
        result.flags = 0;
        result.kind = VALUE_UNDEFINED;
    }
    ~COldResult() {
        SValue& old = m_words.value;
        if (!old.NeedsFree()) return;
        // An array the result owned is released as this copy's, so the result
        // slot (which holds something new by now) does not stay its owner.
        if (old.Kind() == VALUE_ARRAY && old.pArray && old.pArray->owner == &m_result) old.pArray->owner = &old;
        old.Free();
    }
    COldResult(const COldResult&) = delete;
    COldResult& operator=(const COldResult&) = delete;

private:
    // Raw storage: no constructor or destructor of SValue runs on it.
    union UWords {
        UWords() {}
        ~UWords() {}
        SValue value;
    };
    UWords m_words;
    SValue& m_result;
};

// Names the running built-in for the argument getters; the caller's comes back
// after the routine, so nested calls leave it right.
class CCurrentBuiltin {
public:
    explicit CCurrentBuiltin(SFunctionEntry* entry) : m_saved(g_pCurrentBuiltin) { g_pCurrentBuiltin = entry; }
    ~CCurrentBuiltin() { g_pCurrentBuiltin = m_saved; }
    CCurrentBuiltin(const CCurrentBuiltin&) = delete;
    CCurrentBuiltin& operator=(const CCurrentBuiltin&) = delete;

private:
    SFunctionEntry* m_saved;
};

// A call whose argument copies found no room runs nothing: an error, the
// result left undefined.
__attribute__((noinline)) SValue& NoRoomForArguments(SValue& result, int argc) {
    COldResult old(result);
    VM_Error("no memory for the %d arguments of a call", argc);
    return result;
}

// A function index that is not a built-in: a script runs on counted copies of
// the arguments (the script consumes them); an extension function reads bitwise
// copies and answers real 0 unless it writes a result; anything else is an
// error. The copies are taken before the result is cleared: an argument may be
// the result itself.
__attribute__((noinline)) SValue& CallNonBuiltin(CInstance* self, CInstance* other, SValue& result, int argc,
                                                 int index, SValue** args) {
    const int script = index - FUNCTION_SCRIPT_BASE;
    if (index >= FUNCTION_SCRIPT_BASE && index < FUNCTION_SCRIPT_EXECUTE && Script_Exists(script)) {
        CArgumentHeap heap;
        auto* copies = static_cast<SValue*>(VN_ARGUMENT_SCRATCH(heap, sizeof(SValue) * static_cast<size_t>(argc)));
        if (!copies) return NoRoomForArguments(result, argc);
        for (int i = 0; i < argc; ++i) new (&copies[i]) SValue(*args[i]);
        COldResult old(result);
        Script_Perform(script, self, other, argc, &result, copies);
        return result;
    }
    const int extension = index - FUNCTION_EXTENSION_BASE;
    if (index >= FUNCTION_EXTENSION_BASE && Extension_GetCallKind(extension) != EXTENSION_CALL_NONE) {
        CArgumentHeap heap;
        auto* copies = static_cast<SValue*>(VN_ARGUMENT_SCRATCH(heap, sizeof(SValue) * static_cast<size_t>(argc)));
        if (!copies) return NoRoomForArguments(result, argc);
        for (int i = 0; i < argc; ++i) memcpy(static_cast<void*>(&copies[i]), args[i], sizeof(SValue));
        COldResult old(result);
        result.SetReal(0.0);
        Extension_Call(extension, argc, copies, result);
        return result;
    }
    COldResult old(result);
    VM_Error("call to non-existent function index %d", index);
    return result;
}

// A built-in reads bitwise copies of its arguments side by side.
inline SValue& RunBuiltin(CInstance* self, CInstance* other, SValue& result, int argc, int index, SValue** args, SValue* copies) {
    for (int i = 0; i < argc; ++i) memcpy(static_cast<void*>(&copies[i]), args[i], sizeof(SValue));
    COldResult old(result);
    SFunctionEntry* entry = &g_pFunctions[index];
    CCurrentBuiltin current(entry);
    entry->routine(result, self, other, argc, copies);
    return result;
}

// A built-in call with more arguments than the fixed room holds: the copies
// go to the scratch room, on the stack or the heap by size.
__attribute__((noinline)) SValue& CallBuiltinLong(CInstance* self, CInstance* other, SValue& result, int argc, int index,
                                                  SValue** args) {
    CArgumentHeap heap;
    auto* copies = static_cast<SValue*>(VN_ARGUMENT_SCRATCH(heap, sizeof(SValue) * static_cast<size_t>(argc)));
    if (!copies) return NoRoomForArguments(result, argc);
    return RunBuiltin(self, other, result, argc, index, args, copies);
}

// Built-in calls of up to this many arguments copy them into a room of fixed
// size in the caller's frame: no scratch sizing and no heap guard on the way.
constexpr int kFixedArguments = 16;

}  // namespace

SValue& VM_CallBuiltin(CInstance* self, CInstance* other, SValue& result, int argc, int index, SValue** args) {
    if (argc < 0) argc = 0;
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(g_FunctionCount) || !g_pFunctions[index].routine)
        return CallNonBuiltin(self, other, result, argc, index, args);
    if (argc > kFixedArguments) return CallBuiltinLong(self, other, result, argc, index, args);
    // Raw storage: the copies are bitwise, no constructor or destructor runs on them.
    alignas(SValue) unsigned char room[sizeof(SValue) * kFixedArguments];
    return RunBuiltin(self, other, result, argc, index, args, reinterpret_cast<SValue*>(room));
}
