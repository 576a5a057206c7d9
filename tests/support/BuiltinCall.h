// A call of a registered built-in by name, as compiled code makes it through
// the built-in table.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"

inline SValue CallBuiltin(const char* name, std::initializer_list<SValue> arguments = {}) {
    int index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    std::vector<SValue> values(arguments);
    std::vector<SValue*> pointers;
    for (SValue& v : values) pointers.push_back(&v);
    SValue result;
    if (index >= 0) VM_CallBuiltin(nullptr, nullptr, result, int(values.size()), index, pointers.data());
    return result;
}

// The real a built-in answers; NaN when it answers something else.
inline double CallReal(const char* name, std::initializer_list<SValue> arguments = {}) {
    const SValue r = CallBuiltin(name, arguments);
    return r.Kind() == VALUE_REAL ? r.real : __builtin_nan("");
}
