/*
 * Test helpers that find a builtin by name, call it through the VM with pointers to the caller's
 * values, and unwrap string or real results; an unknown name records a test failure.
 */
#include "BuiltinCall.h"

#include <gtest/gtest.h>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Array.h"

bool CallBuiltinInto(SValue& result, const char* name, std::vector<SValue>& values, CInstance* self, CInstance* other) {
    int index = -1;
    const bool found = Function_Find(name, &index) && index >= 0;
    EXPECT_TRUE(found) << name;
    if (!found) return false;
    // VM_CallBuiltin takes an array of value pointers, so one pointer is built per element of
    // values.
    std::vector<SValue*> pointers;
    pointers.reserve(values.size());
    for (SValue& v : values) pointers.push_back(&v);
    VM_CallBuiltin(self, other, result, static_cast<int>(values.size()), index, pointers.data());
    return true;
}

SValue CallBuiltinNamed(const char* name, std::vector<SValue> values, CInstance* self, CInstance* other) {
    SValue result;
    CallBuiltinInto(result, name, values, self, other);
    return result;
}

std::string TextOf(const SValue& value) {
    EXPECT_EQ(value.Kind(), VALUE_STRING);
    return value.Kind() == VALUE_STRING && value.pString && value.pString->text ? value.pString->text : "";
}

double CallReal(const char* name, std::initializer_list<SValue> values) {
    const SValue r = CallBuiltinNamed(name, values);
    // A non-real result gives NaN, which fails any equality check.
    return r.Kind() == VALUE_REAL ? r.real : __builtin_nan("");
}
