// Shared helpers of the value-core tests: error capture and value inspection.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"

// Starts every test with no error raised.
class CodeTest : public testing::Test {
protected:
    void SetUp() override { Code_Error_Reset(); }
    // The text of the last error, or "" when none was raised since the last call.
    std::string TakeError() {
        std::string text = g_VMErrorRaised ? Code_Error_LastText() : "";
        Code_Error_Reset();
        return text;
    }
};

inline std::string TextOf(const SValue& v) {
    if (v.Kind() != VALUE_STRING) return "<kind " + std::to_string(v.Kind()) + ">";
    return (v.pString && v.pString->text) ? v.pString->text : "<null>";
}

// The value's text as string() gives it.
inline std::string Printed(const SValue& v) {
    char* text = nullptr;
    int position = 0;
    int capacity = 0;
    v.AppendText(text, position, capacity);
    std::string s = text ? text : "";
    Code_Free(text);
    return s;
}

inline int32_t RefCount(const SValue& v) {
    if (v.Kind() == VALUE_STRING) return v.pString ? v.pString->refCount : -1;
    if (v.Kind() == VALUE_ARRAY) return v.pArray ? v.pArray->refCount : -1;
    return -1;
}
