// The debug built-ins: message texts and their split into console calls, the
// overlay bit, the debug commands and the call stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Devize/Devize_CommandLine.h"
#include "ErrorCapture.h"
#include "Function/Function_Misc.h"
#include "InstanceWorld.h"

namespace {

// Every test registers the misc built-ins with error dialogs off. TearDown fails the test on any
// recorded runtime error, then resets the runner options and the two flags that debug_event can
// set.
class DebugBuiltins : public testing::Test {
protected:
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        InitMiscFunctions();
    }
    void TearDown() override {
        EXPECT_FALSE(g_ErrorOccurred) << "unexpected runtime error: " << LastErrorText();
        Function_Free();
        g_RunnerOptions = SRunnerOptions{};
        VM_BadRefTolerance = false;
        GC_MultithreadRequest = false;
        ResetErrorRoad();
    }
    static SValue R(double d) { return SValue::Real(d); }
};

// Builds a script array of reals, storing the items at indexes 0 upward through
// Code_SetArrayElement.
SValue ArrayOf(std::initializer_list<double> items) {
    SValue array;
    array.pArray = SRefArray::New(&array);
    array.kind = VALUE_ARRAY;
    int32_t i = 0;
    for (double d : items) {
        const SValue v = SValue::Real(d);
        Code_SetArrayElement(&array, &v, i++);
    }
    return array;
}

TEST_F(DebugBuiltins, MessagesFormatEachKindOfValueOnOneLine) {
    struct SCase {
        SValue value;
        const char* line;
    };
    // Whole reals print with no decimals and fractional reals with two. Format-like text prints
    // literally, true prints as 1, and an array prints each row inside nested braces.
    const SCase cases[] = {
        {SValue::Real(3), "3"},         {SValue::Real(2.5), "2.50"},     
        {SValue::Undefined(), "undefined"}, {SValue::String("hi %s %d"), "hi %s %d"}, {SValue::String(""), ""},
        {SValue::Int32(-7), "-7"},      {SValue::Int64(1) , "1"},        {SValue::Bool(true), "1"},
        {ArrayOf({1, 2.5}), "{ { 1,2.50 },  }"},
    };
    for (const SCase& c : cases) {
        // Each case gets its own LogLines, and the size check expects only this call's output.
        LogLines log;
        std::vector<SValue> args{c.value};
        CallBuiltinNamed("show_debug_message", args);
        ASSERT_EQ(LogLines::Lines().size(), 1u) << c.line;
        EXPECT_EQ(LogLines::Lines()[0], c.line);
    }
}

TEST_F(DebugBuiltins, LongMessagesAreSplitSoThatNoConsoleCallLosesACharacter) {
    struct SCase {
        size_t length;
        std::vector<size_t> pieces;  // characters per console call, newline not counted
    };
    // Each console call carries at most 1023 characters. Text of exactly 1023 characters is
    // followed by an empty call, and 2500 characters split into 1023 + 1023 + 454.
    const SCase cases[] = {
        {1022, {1022}},
        {1023, {1023, 0}},
        {1024, {1023, 1}},
        {2500, {1023, 1023, 454}},
    };
    for (const SCase& c : cases) {
        std::string text;
        // The letters cycle through the alphabet, so a dropped or repeated character changes the
        // joined text.
        for (size_t i = 0; i < c.length; ++i) text += char('a' + i % 26);
        LogLines log;
        CallBuiltinNamed("show_debug_message", {SValue::String(text.c_str())});
        std::vector<size_t> pieces;
        std::string joined;
        // Each captured line is one console call.
        for (const std::string& line : LogLines::Lines()) {
            pieces.push_back(line.size());
            joined += line;
        }
        EXPECT_EQ(pieces, c.pieces) << c.length;
        EXPECT_EQ(joined, text) << "every character kept, " << c.length;
    }
}

TEST_F(DebugBuiltins, OverlaySwitchTouchesOnlyItsBit) {
    g_RunnerOptions.debugOutputMask = 0x10 | 0x4;  // audio view and another bit
    CallBuiltinNamed("show_debug_overlay", {SValue::Bool(true)});
    // Turning the overlay on sets only 0x2 and leaves the other bits as they were.
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 0x10 | 0x4 | 0x2);
    CallBuiltinNamed("show_debug_overlay", {R(0)});
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 0x10 | 0x4);
    // Turning it off a second time changes nothing, so the switch does not toggle.
    CallBuiltinNamed("show_debug_overlay", {R(0)});
    EXPECT_EQ(g_RunnerOptions.debugOutputMask, 0x10 | 0x4);
}

// Matching is by prefix, so text after a command is ignored. Lowercase or shortened commands,
// format characters and the empty string change no flag.
TEST_F(DebugBuiltins, CommandsMatchTheirPrefixCaseSensitivelyFirstMatchWinning) {
    struct SCase {
        const char* command;
        bool trace, badRefs, multithread;
    };
    // Each starts from all three off, except where the command turns one off.
    const SCase cases[] = {
        {"VMTraceOn", true, false, false},        {"VMTraceOnAndMore", true, false, false},
        {"VMBadRefsIgnore", false, true, false}, {"MultithreadGCOn", false, false, true},
        {"vmtraceon", false, false, false},       {"VMTrace", false, false, false},
        {"100% %s %n", false, false, false},      {"", false, false, false},
    };
    for (const SCase& c : cases) {
        // All three flags start off for each case, so each result shows only what that one command
        // set.
        g_RunnerOptions.vmTrace = VM_BadRefTolerance = GC_MultithreadRequest = false;
        CallBuiltinNamed("debug_event", {SValue::String(c.command)});
        EXPECT_EQ(g_RunnerOptions.vmTrace, c.trace) << c.command;
        EXPECT_EQ(VM_BadRefTolerance, c.badRefs) << c.command;
        EXPECT_EQ(GC_MultithreadRequest, c.multithread) << c.command;
    }
    g_RunnerOptions.vmTrace = VM_BadRefTolerance = GC_MultithreadRequest = true;
    // Each off command clears its own flag from on.
    for (const char* off : {"VMTraceOff", "VMBadRefsCrash", "MultithreadGCOff"})
        CallBuiltinNamed("debug_event", {SValue::String(off)});
    EXPECT_FALSE(g_RunnerOptions.vmTrace);
    EXPECT_FALSE(VM_BadRefTolerance);
    EXPECT_FALSE(GC_MultithreadRequest);

    std::string huge(100000, '%');
    // A very long run of percent signs must be handled without a runtime error, which TearDown
    // checks.
    CallBuiltinNamed("debug_event", {SValue::String(huge.c_str())});
}

TEST_F(DebugBuiltins, DumpMemoryAnswersItsFirstSixCharactersOnly) {
    // Only the first six characters are compared, so text after "DumpMe" still triggers the memory
    // line.
    for (const char* command : {"DumpMemory", "DumpMeXYZ"}) {
        LogLines log;
        CallBuiltinNamed("debug_event", {SValue::String(command)});
        EXPECT_EQ(log.Count("Total memory used = "), 1) << command;
    }
    LogLines log;
    CallBuiltinNamed("debug_event", {SValue::String("dumpmemory")});
    // The lowercase form and the five-character "DumpM" print nothing.
    CallBuiltinNamed("debug_event", {SValue::String("DumpM")});
    EXPECT_TRUE(LogLines::Lines().empty());
}

TEST_F(DebugBuiltins, ResourceCountsPrintsEveryTableInOrder) {
    CInstanceWorld world;
    const int32_t object = world.AddObject("o");
    world.Create(object);
    world.Create(object);
    // Three instances are created and one is destroyed, so the count shows 2.
    CInstanceWorld::Destroy(world.Create(object));
    LogLines log;
    CallBuiltinNamed("debug_event", {SValue::String("ResourceCountsPlease")});
    const std::vector<std::string> expected = {
        "Resource Counts", "DS Lists: 0",  "DS Maps: 0",       "DS Queues: 0",  "DS Grids: 0",
        "DS Priority: 0",  "DS Stacks: 0", "MP Grids: 0",      "Instances: 2",  "Sprites: 0",
        "Surfaces: 0",     "Paths: 0",     "Buffers: 0",       "Fonts: 0",      "Rooms: 0",
        "Timelines: 0",    "Audio Emitters: 0", "Particle Systems: 0", "Particle Types: 0", "Particle Emitters: 0",
    };
    // The whole list is compared, so any table added, removed or reordered fails this test.
    EXPECT_EQ(LogLines::Lines(), expected);
}

TEST_F(DebugBuiltins, CallstackListsTheTraceInnermostFirstWithATrailingZero) {
    SCallTraceFrame* head = nullptr;
    // The built-in is given the address of the head variable, so setting head later changes the
    // trace it reads. The pointer is cleared again before these stack frames go out of scope.
    Code_Error_SetCallTraceHead(&head);
    SValue empty = CallBuiltinNamed("debug_get_callstack", {});
    ASSERT_EQ(empty.Kind(), VALUE_ARRAY);
    ASSERT_EQ(empty.pArray->rowCount, 1);
    ASSERT_EQ(empty.pArray->rows[0].length, 1);
    // An empty trace still yields one row that holds only the trailing 0.
    EXPECT_EQ(empty.pArray->rows[0].items[0].real, 0.0);

    SCallTraceFrame event{nullptr, "vnx_Object_objA_Create_0", 4};
    // The first field links to the next frame outward, so the script frame is the innermost.
    SCallTraceFrame script{&event, "vnx_Script_scrB", -1};
    head = &script;
    SValue stack = CallBuiltinNamed("debug_get_callstack", {});
    Code_Error_SetCallTraceHead(nullptr);
    ASSERT_EQ(stack.Kind(), VALUE_ARRAY);
    const SArrayRow& row = stack.pArray->rows[0];
    ASSERT_EQ(row.length, 3);
    EXPECT_EQ(TextOf(row.items[0]), "vnx_Script_scrB");
    // A frame with line -1 prints its name only. The event frame's stored 4 prints as 5.
    EXPECT_EQ(TextOf(row.items[1]), "vnx_Object_objA_Create_0:5");
    EXPECT_EQ(row.items[2].Kind(), VALUE_REAL);
    EXPECT_EQ(row.items[2].real, 0.0);
}

}  // namespace
