// A small world with the game built-ins registered, and a call through the
// built-in table as compiled code makes it.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "Devize/Devize_Header.h"
#include "Function/Function_Game.h"
#include "InstanceWorld.h"
#include "Run/Run_Activate.h"

class GameBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        // A table or archive format earlier tests left would change what registers.
        Function_Free();
        g_ArchiveGeneration2 = false;
        RegisterGameFunctions();
    }
    void TearDown() override {
        Activation_Free();
        EventRecorder_Remove();
        Function_Free();
        ResetErrorRoad();
    }

    static SValue Call(const char* name, std::initializer_list<SValue> arguments, CInstance* self = nullptr,
                       CInstance* other = nullptr) {
        return CallBuiltinNamed(name, arguments, self, other);
    }
    static double Real(const char* name, std::initializer_list<SValue> arguments, CInstance* self = nullptr,
                       CInstance* other = nullptr) {
        SValue r = Call(name, arguments, self, other);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
    static SValue R(double d) { return SValue::Real(d); }

    CInstanceWorld world;
};
