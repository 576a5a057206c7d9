/*
 * Reads the running game's globals and instances' own variables by their slot in the ids header,
 * shifted into the runner's slot range, and writes globals as reals. It also calls a built-in by
 * name, finds an object's first active instance, and gives the player a gun through the game's own
 * stat script.
 */
#include "GameState.h"

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Variable/Variable_Main.h"
#include "game_ids.h"

// The game's own script that gives the player a gun's statistics.
SValue& vnx_Script_bStatUpdate(CInstance* self, CInstance* other, SValue& result, int argc, SValue** argv);

namespace GameState {

namespace {
// The ids header counts variables from 0; the runner's own slots start here.
constexpr int32_t kFirstGameSlot = 100000;
}  // namespace

double Global(int32_t slot) { return OwnAt(g_pGlobal, slot, ARRAY_INDEX_NONE); }

void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    // The header's slot is shifted past the runner's own slots: slot 5 is written as 100005.
    Variable_SetValue(g_pGlobal, kFirstGameSlot + slot, ARRAY_INDEX_NONE, &v);
}

double Own(CInstance* instance, int32_t slot) { return OwnAt(instance, slot, ARRAY_INDEX_NONE); }

double OwnAt(CInstance* instance, int32_t slot, int32_t index) {
    SValue v;
    // A variable that cannot be read, or reads as undefined, comes back as 0, so unset and zero
    // look alike.
    if (!Variable_GetOnInstance(instance, kFirstGameSlot + slot, index, &v)) return 0;
    return v.Kind() == VALUE_UNDEFINED ? 0 : v.ToReal();
}

void Builtin(const char* name, std::vector<SValue> arguments) {
    int index = -1;
    // An unknown name, or one found with a negative index, makes the call do nothing.
    if (!Function_Find(name, &index) || index < 0) return;
    std::vector<SValue*> pointers;
    // The pointers point into `arguments`, which is taken by value and not resized afterwards, so
    // they stay valid for the call.
    for (SValue& a : arguments) pointers.push_back(&a);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(arguments.size()), index, pointers.data());
}

CInstance* First(int32_t object) {
    CInstance* found = nullptr;
    // ForEach still visits every active instance; only the first one seen is kept.
    ForEach(object, [&](CInstance* i) {
        if (!found) found = i;
    });
    return found;
}

void GiveGun(CInstance* player, int gun) {
    // The gun type global is set before the script runs, and the level passed to it is whatever
    // the level global already holds.
    SetGlobal(game::var::pGunType, gun);
    SValue type = SValue::Real(gun), level = SValue::Real(Global(game::var::pGunLevel)), result;
    SValue* arguments[] = {&type, &level};
    vnx_Script_bStatUpdate(player, nullptr, result, 2, arguments);
}

}  // namespace GameState
