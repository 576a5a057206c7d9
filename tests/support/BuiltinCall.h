// Calls a built-in by name through the function table, as compiled code calls
// it: the caller keeps the argument values, the routine sees an undefined result.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"

inline SValue CallBuiltinOn(const char* name, std::vector<SValue>& values, CInstance* self = nullptr,
                            CInstance* other = nullptr) {
    int index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    std::vector<SValue*> pointers;
    for (SValue& v : values) pointers.push_back(&v);
    SValue result;
    if (index >= 0) VM_CallBuiltin(self, other, result, int(values.size()), index, pointers.data());
    return result;
}

inline SValue CallBuiltin(const char* name, std::initializer_list<SValue> arguments, CInstance* self = nullptr,
                          CInstance* other = nullptr) {
    std::vector<SValue> values(arguments);
    return CallBuiltinOn(name, values, self, other);
}

// The text of a string value ("" without text); a value of another kind fails the test.
inline std::string TextOf(const SValue& value) {
    EXPECT_EQ(value.Kind(), VALUE_STRING);
    return value.Kind() == VALUE_STRING && value.pString && value.pString->text ? value.pString->text : "";
}
