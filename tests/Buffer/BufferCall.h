// Calls of the buffer built-ins through the built-in table, as compiled code
// makes them.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"

// Base fixture for the buffer tests: SetUp clears captured errors, turns off error dialogs and
// registers the buffer built-ins, and TearDown frees every buffer and the function table. The
// helpers call a built-in by name and convert its result for comparison.
class BufferBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        InitBufferFunctions();
    }
    void TearDown() override {
        Buffer_FreeAll();
        Function_Free();
        ResetErrorRoad();
    }

    static SValue Call(const char* name, std::initializer_list<SValue> arguments) {
        return CallBuiltinNamed(name, arguments);
    }
    // Any number-like result as a double.
    static double Num(const char* name, std::initializer_list<SValue> arguments) {
        // Bool results are read from the real field; any other kind records a test failure and
        // returns -999, so the caller's comparison fails too.
        SValue r = Call(name, arguments);
        switch (r.Kind()) {
            case VALUE_REAL:
            case VALUE_BOOL: return r.real;
            case VALUE_INT32: return r.v32;
            case VALUE_INT64: return double(r.v64);
            default: ADD_FAILURE() << name << " kind " << r.Kind(); return -999;
        }
    }
    static std::string Text(const char* name, std::initializer_list<SValue> arguments) {
        SValue r = Call(name, arguments);
        // A non-string result becomes "<kind N>", so a mismatch shows the kind; a null string
        // gives empty text.
        if (r.Kind() != VALUE_STRING) return "<kind " + std::to_string(r.Kind()) + ">";
        return (r.pString && r.pString->text) ? r.pString->text : "";
    }
    static std::vector<int> Bytes(int id, int count) {
        std::vector<int> bytes;
        // Each byte is read with its own buffer_peek as U8.
        for (int i = 0; i < count; ++i) bytes.push_back(int(Num("buffer_peek", {R(id), R(i), R(eBuffer_U8)})));
        return bytes;
    }
    static SValue S(const char* text) { return SValue::String(text); }
    static SValue R(double d) { return SValue::Real(d); }
};
