// Registers the game built-in group and calls its collision, motion and path
// built-ins by name through the call entry, as compiled code does.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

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
    int index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    std::vector<SValue> values(arguments);
    std::vector<SValue*> pointers;
    for (SValue& v : values) pointers.push_back(&v);
    SValue result;
    VM_CallBuiltin(self, other, result, static_cast<int>(values.size()), index, pointers.data());
    return result;
}

inline SValue R(double d) { return SValue::Real(d); }
