// Global built-in variables. Their getters and setters ignore the instance; the
// indexed ones use the array index.
#include "Variable/Variable_Global.h"

#include <utility>

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Variable/Variable_Main.h"

namespace {

constexpr int32_t kArgumentVariables = 16;
constexpr const char* kArgumentNotProvided = "illegal access of argument, argument is not provided to script";

// The argument array holds exactly the count of the running level: nothing
// beyond it may be read or written.
SValue* ArgumentFor(int32_t k) {
    if (k < 0 || k >= g_CurrentArgumentCount || !g_pCurrentArguments) {
        Code_Error_Report(kArgumentNotProvided, true);
        return nullptr;
    }
    return &g_pCurrentArguments[k];
}

bool GV_Argument(CInstance*, int32_t index, SValue* out) {
    SValue* argument = ArgumentFor(index);
    if (!argument) {
        if (out->NeedsFree()) out->Free();
        out->v64 = 0;
        out->kind = VALUE_UNDEFINED;
        return true;
    }
    *out = *argument;
    return true;
}

// argument[index] = value: indexes outside 0 ... 15 write argument 0.
bool SV_Argument(CInstance*, int32_t index, const SValue* value) {
    const int32_t k = (index >= 0 && index < kArgumentVariables) ? index : 0;
    SValue* argument = ArgumentFor(k);
    if (!argument) return false;
    Code_SetIndexed(argument, value, ARRAY_INDEX_NONE);
    return true;
}

template <int K>
bool GV_ArgumentK(CInstance*, int32_t index, SValue* out) {
    if (out->NeedsFree()) out->Free();
    out->v64 = 0;
    out->kind = VALUE_UNDEFINED;
    if (K < g_CurrentArgumentCount && g_pCurrentArguments) Code_GetIndexed(out, &g_pCurrentArguments[K], index);
    return true;
}

template <int K>
bool SV_ArgumentK(CInstance*, int32_t index, const SValue* value) {
    SValue* argument = ArgumentFor(K);
    if (!argument) return false;
    Code_SetIndexed(argument, value, index);
    return true;
}

bool GV_ArgumentCount(CInstance*, int32_t, SValue* out) {
    out->SetReal(static_cast<double>(g_CurrentArgumentCount));
    return true;
}

template <int... K>
void RegisterArgumentK(std::integer_sequence<int, K...>) {
    static const char* const names[] = {"argument0",  "argument1",  "argument2",  "argument3",
                                        "argument4",  "argument5",  "argument6",  "argument7",
                                        "argument8",  "argument9",  "argument10", "argument11",
                                        "argument12", "argument13", "argument14", "argument15"};
    (Variable_BuiltIn_Add(names[K], GV_ArgumentK<K>, SV_ArgumentK<K>, true), ...);
}

}  // namespace

void Variable_BuiltIn_RegisterGlobals() {
    Variable_BuiltIn_FirstGlobal = Variable_BuiltIn_Count();
    Variable_BuiltIn_Add("argument", GV_Argument, SV_Argument, true);
    RegisterArgumentK(std::make_integer_sequence<int, kArgumentVariables>());
    Variable_BuiltIn_Add("argument_count", GV_ArgumentCount, nullptr, false);
}
