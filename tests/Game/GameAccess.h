// The small accessors the game tests share: globals and instance variables by
// their game slots, built-in variables by name, routines of the script table run
// directly, instances made, counted and listed through the built-ins.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Variable/Variable_Main.h"

namespace gametest {

inline SValue Rv(double d) { return SValue::Real(d); }
inline SValue Global(int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, 100000 + slot, index, &out);
    return out;
}
inline double G(int32_t slot) { return Global(slot).ToReal(); }
inline void SetG(int32_t slot, double value) {
    const SValue v = Rv(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
inline SValue Var(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, 100000 + slot, index, &out);
    return out;
}
inline double V(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Var(instance, slot, index).ToReal(); }
inline void Set(CInstance* instance, int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = Rv(value);
    Variable_SetValue(instance, 100000 + slot, index, &v);
}
inline int32_t BuiltinId(const char* name) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == name) return (*v)->id;
    return -1;
}
inline double B(CInstance* instance, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, BuiltinId(name), index, &out);
    return out.ToReal();
}
inline void SetB(CInstance* instance, const char* name, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = Rv(value);
    Variable_SetValue(instance, BuiltinId(name), index, &v);
}
inline SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> args = {}, CInstance* other = nullptr) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, other ? other : self, result, int(args.size()),
                                                                 pointers.data());
    return result;
}
inline void RunEvent(int32_t code, CInstance* self, CInstance* other = nullptr) {
    reinterpret_cast<void (*)(CInstance*, CInstance*)>(g_GameScripts[code].routine)(self, other ? other : self);
}
// The id each instance a test made or listed had, so asking after one that has
// since been destroyed never reads its freed memory.
inline std::unordered_map<const CInstance*, int32_t>& KnownIds() {
    static std::unordered_map<const CInstance*, int32_t> known;
    return known;
}
// Ids start again with every test's game, and a freed instance's memory may
// hold a new one: what an earlier test knew is forgotten as each test starts.
class CForgetKnownIds : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { KnownIds().clear(); }
};
inline const bool g_forgetKnownIdsPerTest = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CForgetKnownIds);
    return true;
}();
inline CInstance* Remember(CInstance* instance) {
    if (instance) KnownIds()[instance] = instance->id;
    return instance;
}
inline CInstance* Make(int32_t object, double x = 0, double y = 0) {
    const SValue id = CallBuiltinNamed("instance_create_depth", {Rv(x), Rv(y), Rv(0), Rv(object)});
    return Remember(Instance_IdMap.Find(id.ToInt32()));
}
inline int CountOf(int32_t object) { return int(CallBuiltinNamed("instance_number", {Rv(object)}).ToReal()); }
inline std::vector<CInstance*> All(int32_t object) {
    std::vector<CInstance*> out;
    for (int i = 0; i < CountOf(object); ++i)
        out.push_back(Remember(Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(i)}).ToInt32())));
    return out;
}
// Whether the instance is still in the room. Ask only after instances the test
// made or listed (an unknown pointer has to be read for its id).
inline bool Alive(CInstance* instance) {
    const auto known = KnownIds().find(instance);
    const int32_t id = known != KnownIds().end() ? known->second : instance->id;
    return CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool();
}

}  // namespace gametest
