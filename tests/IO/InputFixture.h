// The input area as a test drives it: a fresh input state, a clock the test
// moves, input fed as the shell feeds it, and one input step at a time.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "Code/Code_Function.h"
#include "Devize/Devize_Header.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "IO/IO_Gesture.h"
#include "IO/IO_Main.h"
#include "IO/InputQuery.h"
#include "Support/Support_HttpJobs.h"
#include "IO/IO_Record.h"

inline int64_t g_TestClock = 0;

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        g_TestClock = 1000000;
        IO_Clock = [] { return g_TestClock; };
        IO_Recording = IO_Playback = false;
        IO_Init();
    }
    void TearDown() override {
        IO_Quit();
        Gesture_FreeAll();
        InputQuery_SetResponder(nullptr);
        InputQuery_Clear();
        Http_FreeAll();
        Function_Free();
        EventRecorder_Remove();
        g_ArchiveGeneration2 = false;
        ResetErrorRoad();
    }

    // One input step, the clock moved on by the step's time first.
    static void Step(int64_t microseconds = 16667) {
        g_TestClock += microseconds;
        IO_Update();
    }
    // A finger of the device down at (x, y), or up.
    static void Touch(int32_t device, int32_t x, int32_t y) {
        IO_SetDevicePosition(device, x, y);
        IO_SetRawButtons(device, 1);
        IO_AddTouchReport(x, y, device);
    }
    static void Lift(int32_t device) { IO_SetRawButtons(device, 0); }
};
