// The maths group registered alone, and calls through the built-in table as
// compiled code makes them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"
#include "Function/Function_Math.h"

class MathBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        // The group alone in the table, whatever groups earlier tests registered.
        Function_Free();
        InitMathFunctions();
    }
    void TearDown() override {
        Function_Free();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
    }

    // Calls with argument values the caller keeps (arrays written in place).
    static SValue CallOn(const char* name, std::vector<SValue>& values) {
        SValue result;
        CallBuiltinInto(result, name, values);
        return result;
    }
    static SValue Call(const char* name, std::initializer_list<SValue> arguments) {
        std::vector<SValue> values(arguments);
        return CallOn(name, values);
    }
    static double Real(const char* name, std::initializer_list<SValue> arguments) {
        SValue r = Call(name, arguments);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
    static SValue R(double d) { return SValue::Real(d); }
    static SValue S(const char* s) { return SValue::String(s); }

    // The message of the last error, "" when none; then a fresh error road.
    static std::string TakeError() {
        std::string text = Code_Error_LastText();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        return text;
    }
};

// Bit-exact comparison of reals (keeps -0 apart from +0, NaN equal to NaN).
inline bool SameReal(double a, double b) {
    if (a != a && b != b) return true;
    return a == b && std::signbit(a) == std::signbit(b);
}
