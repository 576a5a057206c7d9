// What the run author reads of the running game, and the few built-ins its
// practice starts call.
#pragma once
#include <cstdint>
#include <vector>

#include "Code/Code_Value.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Iterator.h"

namespace GameState {

// A global or an instance's own variable by its slot in the ids header; 0
// where it is not set.
double Global(int32_t slot);
void SetGlobal(int32_t slot, double value);
double Own(CInstance* instance, int32_t slot);
double OwnAt(CInstance* instance, int32_t slot, int32_t index);

// Calls a built-in by name, its result dropped; nothing where there is none.
void Builtin(const char* name, std::vector<SValue> arguments);

// Every active instance of an object (or its children), and the first.
template <typename Visit>
void ForEach(int32_t object, Visit&& visit) {
    for (CInstanceIterator it(object, nullptr, nullptr); CInstance* i = it.Current(); it.Next())
        if (i->IsActive()) visit(i);
}
CInstance* First(int32_t object);

// Gives the player gun `gun` at its present gun level, with the game's own
// statistics for it (an authoring practice's start).
void GiveGun(CInstance* player, int gun);

}  // namespace GameState
