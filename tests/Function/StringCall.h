// Calls of the string and digest built-ins through the built-in table, as
// compiled code makes them.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"

class BuiltinCalls : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
    }
    void TearDown() override {
        Function_Free();
        ResetErrorRoad();
    }

    static SValue Call(const char* name, std::initializer_list<SValue> arguments) {
        return CallBuiltinNamed(name, arguments);
    }
    // The string result's text; a marker when the result is not a string.
    static std::string Text(const char* name, std::initializer_list<SValue> arguments) {
        SValue r = Call(name, arguments);
        if (r.Kind() != VALUE_STRING) return "<kind " + std::to_string(r.Kind()) + ">";
        return (r.pString && r.pString->text) ? r.pString->text : "";
    }
    static double Real(const char* name, std::initializer_list<SValue> arguments) {
        SValue r = Call(name, arguments);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
    static SValue S(const char* text) { return SValue::String(text); }
    static SValue R(double d) { return SValue::Real(d); }
};
