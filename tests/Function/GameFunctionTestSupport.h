// Registers the game built-in group and calls its collision, motion and path
// built-ins by name through the call entry, as compiled code does.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Function/Function_Game.h"
#include "Function/Function_Game_Collision.h"

// The group's own registration, as start-up runs it.
inline void RegisterCollisionAndMotionBuiltins() {
    int index;
    if (!Function_Find("place_meeting", &index)) RegisterGameFunctions();
}

// Calls the built-in by name with the given arguments; self and other as given.
inline SValue CallBuiltin(const char* name, CInstance* self, std::initializer_list<SValue> arguments, CInstance* other = nullptr) {
    return CallBuiltinNamed(name, arguments, self, other);
}

inline SValue R(double d) { return SValue::Real(d); }
