// What the hand-written game routines share: the call-trace frame, global and
// instance slots, built-in calls by function-list position, built-in variables
// through their resolved ids, and the truth rule of game code.
#pragma once
#include <initializer_list>

#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_Value.h"
#include "Code/Code_With.h"
#include "GameRuntime.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

extern SCallTraceFrame* g_GameCallTrace;

// Script routines this code calls (defined by hand or generated).
#define GAME_SCRIPT(name) SValue& vnx_Script_##name(CInstance* self, CInstance* other, SValue& result, int argc, SValue** argv)
GAME_SCRIPT(instance_create);
GAME_SCRIPT(object_get_depth);
GAME_SCRIPT(__view_get);
GAME_SCRIPT(__init_action);
GAME_SCRIPT(__init_global);
GAME_SCRIPT(__global_object_depths);
GAME_SCRIPT(scrInitialize);
GAME_SCRIPT(scrGlobalStuff);
GAME_SCRIPT(steamAchInit);
GAME_SCRIPT(scrControlInit);
GAME_SCRIPT(scrPlayerRecord);
GAME_SCRIPT(scrLoadSave);
GAME_SCRIPT(scrShaderListInit);
GAME_SCRIPT(unlockInit);
GAME_SCRIPT(scrUpgrades);
GAME_SCRIPT(soundInitialize);
GAME_SCRIPT(langString);
GAME_SCRIPT(scrPlayerGlobalStat);
GAME_SCRIPT(scrPlayerLevelCurve);
GAME_SCRIPT(scrTouchButtonsCreation);
GAME_SCRIPT(bStatInitialize);
GAME_SCRIPT(soundPlayOL);
GAME_SCRIPT(groundRoom);
GAME_SCRIPT(ResetPlayer);
GAME_SCRIPT(BackToSurface);

namespace gc {

// Links the routine into the call trace while it runs. The line of a frame
// is set at a few coarse points of each routine (trace.Line), not before
// every statement: a store before each statement was measured on the two
// hottest game paths (the instrumented player Begin Step with its movement,
// wall and water scripts, and the level builder with its chunk placer),
// medians of repeated runs on a shared machine, coarse -> per statement:
// BM_PlayerBeginStep 3.80 -> 3.88 us CPU (4.66 -> 4.84 us wall, +2 to +4 %),
// BM_LevelSlowestStep 0.90 -> 0.975 ms (+8 %). Both exceed the 2 % the game
// may spend on its error report, so the coarse points stay; an error still
// names every routine on the trace, with the line of its last point.
struct Trace {
    SCallTraceFrame frame;
    explicit Trace(const char* name, int32_t line = 1) : frame{g_GameCallTrace, name, line} {
        g_GameCallTrace = &frame;
        if (g_GameRoutineHook) g_GameRoutineHook(name);
    }
    ~Trace() { g_GameCallTrace = frame.previous; }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    void Line(int32_t line) { frame.line = line; }
};

// The cell of a game variable (through the slot array when the object has one);
// a cell keeps its address while the object lives.
inline SValue* I(CInstance* self, int32_t slot) { return self->VariableCell(slot); }
inline SValue* G(int32_t slot) { return I(g_pGlobal, slot); }

// Calls the built-in at a function-list position; the arguments stay ours.
inline SValue Call(CInstance* self, CInstance* other, int32_t func, std::initializer_list<SValue> args = {}) {
    SValue* pointers[16];
    int n = 0;
    for (const SValue& a : args) pointers[n++] = const_cast<SValue*>(&a);
    SValue result;
    VM_CallBuiltin(self, other, result, n, Game_FunctionList()[func]->index, pointers);
    return result;
}
// The same with the arguments where they lie (variable cells): a shared value
// such as an array is handed over without taking and dropping a reference.
inline SValue CallInPlace(CInstance* self, CInstance* other, int32_t func, std::initializer_list<SValue*> args) {
    SValue* pointers[16];
    int n = 0;
    for (SValue* a : args) pointers[n++] = a;
    SValue result;
    VM_CallBuiltin(self, other, result, n, Game_FunctionList()[func]->index, pointers);
    return result;
}

// A built-in outside the function list, looked up by name on first use
// (cache starts at -2). A name the runner lacks is reported on the console
// once and answers -1, so the caller skips the call instead of failing.
inline int32_t NamedBuiltin(const char* name, int32_t& cache) {
    if (cache == -2) {
        int index = -1;
        if (!Function_Find(name, &index) || index < 0) {
            index = -1;
            g_pDebugConsole->Output("built-in %s is missing: its calls are skipped\n", name);
        }
        cache = index;
    }
    return cache;
}
// Calls such a built-in; the real 0 when it is missing.
inline SValue CallNamed(CInstance* self, CInstance* other, const char* name, int32_t& cache,
                        std::initializer_list<SValue> args = {}) {
    SValue result = SValue::Real(0);
    const int32_t index = NamedBuiltin(name, cache);
    if (index < 0) return result;
    SValue* pointers[16];
    int n = 0;
    for (const SValue& a : args) pointers[n++] = const_cast<SValue*>(&a);
    VM_CallBuiltin(self, other, result, n, index, pointers);
    return result;
}

// Runs a script routine with the given arguments and a fresh result.
template <typename Routine>
SValue Run(Routine routine, CInstance* self, CInstance* other, std::initializer_list<SValue> args = {}) {
    SValue* pointers[16];
    int n = 0;
    for (const SValue& a : args) pointers[n++] = const_cast<SValue*>(&a);
    SValue result;
    routine(self, other, result, n, pointers);
    return result;
}

// A built-in variable (os_type, room, alarm ...) by its reference in the variable list.
inline SValue BuiltinGet(CInstance* self, int32_t ref, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(self, Game_VariableList()[ref]->id, index, &out);
    return out;
}
inline void BuiltinSet(CInstance* self, int32_t ref, int32_t index, const SValue& value) {
    Variable_SetValue(self, Game_VariableList()[ref]->id, index, &value);
}

// The game's truth rule: a number above 0.5. A variable nobody has set yet
// counts as false, so a flag read before its owner initialised it is off.
inline bool Truth(const SValue& v) {
    const uint32_t k = v.Kind();
    if (k == VALUE_UNDEFINED || k == VALUE_UNSET) return false;
    return v.ToBool();
}
// The next value of an on/off flag that holds 1 for on and -1 for off: any
// value above one half turns off, anything else on. Multiplying by -1 instead
// would leave a damaged stored 0 at 0 for ever.
inline double Toggled(const SValue& flag) { return Truth(flag) ? -1 : 1; }
inline double Real(const SValue& v) {
    const uint32_t k = v.Kind();
    if (k == VALUE_UNDEFINED || k == VALUE_UNSET) return 0;
    return v.ToReal();
}
// The compiled operators' equality of two values (numbers within the epsilon).
inline bool Equal(const SValue& a, const SValue& b) { return Value_Compare(a, b, 0, g_CompareEpsilon) == 0; }
// Their strict orders on numbers: within the epsilon neither holds.
inline bool Less(double a, double b) { return b - a > g_CompareEpsilon; }
inline bool Greater(double a, double b) { return a - b > g_CompareEpsilon; }

inline SValue R(double d) { return SValue::Real(d); }
inline void SetReal(SValue* slot, double d) { slot->SetReal(d); }

// instance_create(x, y, object): the new instance's id.
inline SValue Create(CInstance* self, double x, double y, int32_t object) {
    return Run(vnx_Script_instance_create, self, self, {R(x), R(y), R(object)});
}
// The instance of an id, null for none (ids count from 100000).
inline CInstance* InstanceOf(const SValue& id) {
    const double n = Real(id);
    return n >= 100000 ? Instance_IdMap.Find(int32_t(n)) : nullptr;
}

// array[index] := value on a slot (the slot becomes an array when it is not one).
inline void SetAt(SValue* slot, int32_t index, const SValue& value) { Code_SetIndexed(slot, &value, index); }
inline SValue At(SValue* slot, int32_t index) {
    SValue out;
    Code_GetIndexed(&out, slot, index);
    return out;
}


// Runs body(instance) with each instance a with-statement on target visits
// as self; self and other are put back afterwards.
template <typename Body>
void With(CInstance* self, CInstance* other, int32_t target, Body body) {
    CInstance* s = self;
    CInstance* o = other;
    SWithIterator with;
    if (with.Begin(&s, &o, target) > 0) {
        do {
            body(s);
        } while (with.Next(&s, &o));
    }
    with.End(&s, &o);
}

// The live instance an id names, null for none (or for a variable not set yet).
inline CInstance* Inst(const SValue& id) {
    const uint32_t k = id.Kind();
    if (k == VALUE_UNDEFINED || k == VALUE_UNSET) return nullptr;
    return Instance_IdMap.Find(id.ToInt32());
}

// Argument n of a script, the real 0 when the caller passed fewer; surplus
// arguments are never read.
inline SValue Arg(int argc, SValue** argv, int n) { return n < argc ? *argv[n] : SValue::Real(0); }

}  // namespace gc
