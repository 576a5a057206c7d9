// The input step: queued key events, the keyboard string, the pointer buttons
// the shell reports, double clicks and the bounds of every index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ErrorCapture.h"
#include "Function/Function_Interaction.h"
#include "IO/IO_Main.h"
#include "InputFixture.h"

namespace {

class InputState : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Registers the built-ins so Press and Release go through the same named calls a script
        // uses.
        Interaction_RegisterFunctions();
    }
    // Queued only; the key's flags stay clear until the next Step.
    static void Press(int32_t key) { CallBuiltinNamed("keyboard_key_press", {SValue::Real(key)}); }
    static void Release(int32_t key) { CallBuiltinNamed("keyboard_key_release", {SValue::Real(key)}); }
    // Held, pressed and released of a key as one word "hpr", '-' for clear.
    static std::string Flags(int32_t key) {
        return std::string(IO_KeyDown(key) ? "h" : "-") + (IO_KeyPressed(key) ? "p" : "-") +
               (IO_KeyReleased(key) ? "r" : "-");
    }
};

TEST_F(InputState, QueuedKeyEventsShowFromTheNextStepFrameByFrame) {
    struct Case {
        const char* what;
        void (*queue)();
        int32_t key;
        std::vector<std::string> frames;  // flags of the key after each step
        std::string text;                 // keyboard_string after the last step
    };
    // Each case starts on a fresh input state: after the first step the key reads held and
    // pressed, after the second released, then clear. A press and a release queued together look
    // like a lone press because the release waits a step. Mapping 65 to 66 moves the flags to 66
    // while the string still gets "A". Key 300 changes nothing, so key 0 is the one checked.
    const Case cases[] = {
        {"a press", [] { Press(65); }, 65, {"hp-", "--r", "---"}, "A"},
        {"a press and a release in one step", [] { Press(65), Release(65); }, 65, {"hp-", "--r", "---"}, "A"},
        {"a mapped key", [] { CallBuiltinNamed("keyboard_set_map", {SValue::Real(65), SValue::Real(66)}), Press(65); },
         66, {"hp-", "--r"}, "A"},
        {"return adds no character", [] { Press(13); }, 13, {"hp-", "--r"}, ""},
        {"a key out of range changes nothing", [] { Press(300); }, 0, {"---", "---"}, ""},
    };
    for (const Case& c : cases) {
        // Restarting input between cases keeps one case's queue and string out of the next.
        IO_Quit();
        IO_Init();
        c.queue();
        EXPECT_EQ(Flags(c.key), "---") << c.what << ": nothing before the step";
        for (size_t f = 0; f < c.frames.size(); ++f) {
            Step();
            EXPECT_EQ(Flags(c.key), c.frames[f]) << c.what << ", frame " << f + 1;
        }
        EXPECT_EQ(std::string(IO_GetKeyboardString()), c.text) << c.what;
    }
}

TEST_F(InputState, AnEventForAKeyAlreadyProcessedWaitsForTheNextStep) {
    LogLines log;
    // Both events target key 65 in one step; the release finds the key already handled, is carried
    // to the following step and logs one line.
    Press(65);
    Release(65);
    Step();
    EXPECT_EQ(log.Count("Key already processed this frame, queueing for next frame.."), 1);
    Step();
    EXPECT_TRUE(IO_KeyReleased(65));
    EXPECT_EQ(log.Count("Key already processed"), 1) << "the release went through the second time";
}

TEST_F(InputState, BackspaceAndControlCharactersEditTheString) {
    struct Case {
        const char* before;
        int32_t key;
        const char* after;
    };
    // Backspace (8) removes the last character and does nothing on an empty string, 13 adds
    // nothing and 32 appends a space; in every case the last character reads as the key.
    const Case cases[] = {{"AB", 8, "A"}, {"", 8, ""}, {"AB", 13, "AB"}, {"AB", 32, "AB "}};
    for (const Case& c : cases) {
        IO_SetKeyboardString(c.before);
        Press(c.key);
        Step();
        Step();
        EXPECT_EQ(std::string(IO_GetKeyboardString()), c.after) << c.before << " + " << c.key;
        EXPECT_EQ(IO_GetLastChar(), c.key);
    }
}

TEST_F(InputState, AFullKeyboardStringTakesNoMoreCharactersButBackspaceStillWorks) {
    const std::string full(1023, 'x');
    // 1022 characters leave room for one typed character: "A" makes 1023, then "B" is dropped
    // instead of the string starting over, and backspace still removes the "A". Assignment has its
    // own limit of 1024.
    IO_SetKeyboardString(std::string(1022, 'x').c_str());
    Press(65);
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1022, 'x') + "A");
    Press(66);
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1022, 'x') + "A") << "never starts over";
    Press(8);
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1022, 'x'));
    IO_SetKeyboardString(std::string(2000, 'y').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u) << "an assignment is cut to 1024 characters";
}

TEST_F(InputState, AssignedKeyValuesLastOneStepAndAnAssignedStringStays) {
    Press(70);
    Step();
    // Assigned right after a step, the last key reads 5 at once; the next step sets it to 0
    // although no key was queued, while the assigned string is kept.
    IO_SetLastKey(5);
    IO_SetKeyboardString("hello");
    EXPECT_EQ(IO_GetLastKey(), 5);
    Step();
    EXPECT_EQ(IO_GetLastKey(), 0) << "the pending last key is published again";
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "hello");
}

TEST_F(InputState, OnScreenKeyboardTextReplacesTheStringAtTheNextStep) {
    const uint32_t text[] = {'h', 0xE9, 'y'};
    // Text from the on-screen keyboard is stored UTF-8 encoded at the next step, so code point
    // 0xE9 takes two bytes; the last character, last key and current key all become the final code
    // point.
    IO_SetTextInput(text, 3);
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "");
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "h\xC3\xA9y");
    EXPECT_EQ(IO_GetLastChar(), 'y');
    EXPECT_EQ(IO_GetLastKey(), 'y');
    EXPECT_EQ(IO_GetCurrentKey(), 'y');
    std::vector<uint32_t> longText(1500, 'z');
    // 1500 code points are cut to 1024 characters.
    IO_SetTextInput(longText.data(), int32_t(longText.size()));
    Step();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'z'));
}

TEST_F(InputState, AKeyTheShellHoldsStaysHeldUntilItGoesUp) {
    // With first argument 0 the key reads pressed on the first step only, and IO_HoldKey before
    // each step keeps it held; first argument 1 later makes it read released.
    IO_QueueKeyEvent(0, 37, 37);
    for (int frame = 0; frame < 4; ++frame) {
        IO_HoldKey(37);
        Step();
        EXPECT_EQ(Flags(37), frame == 0 ? "hp-" : "h--") << "frame " << frame;
    }
    IO_QueueKeyEvent(1, 37, 37);
    Step();
    EXPECT_EQ(Flags(37), "--r");
}

TEST_F(InputState, PointerButtonsFollowTheRawWordsWithEdgesForOneStep) {
    // Bit n of the raw word is button n + 1: 0b101 sets bits 0 and 2, so buttons 1 and 3 go down
    // and button 2 does not. Pressed and released each last one step, and the wheel flag clears on
    // the step after its own.
    IO_SetRawButtons(3, 0b101);
    Step();
    EXPECT_TRUE(IO_MouseButtonIsDown(1, 3) && IO_MouseButtonPressed(1, 3));
    EXPECT_TRUE(IO_MouseButtonIsDown(3, 3) && IO_MouseButtonPressed(3, 3));
    EXPECT_FALSE(IO_MouseButtonIsDown(2, 3));
    Step();
    EXPECT_TRUE(IO_MouseButtonIsDown(1, 3));
    EXPECT_FALSE(IO_MouseButtonPressed(1, 3));
    IO_SetRawButtons(3, 0);
    Step();
    EXPECT_TRUE(IO_MouseButtonReleased(1, 3) && IO_MouseButtonReleased(3, 3));
    EXPECT_FALSE(IO_MouseButtonIsDown(1, 3));
    IO_QueueWheel(0, true);
    Step();
    EXPECT_TRUE(IO_MouseWheelUp(0));
    Step();
    EXPECT_FALSE(IO_MouseWheelUp(0));
}

TEST_F(InputState, ASecondQuickTouchReadsAsTheRightButton) {
    struct Case {
        const char* what;
        bool enabled;
        int64_t gap;  // microseconds between the two presses
        int32_t button;
    };
    const Case cases[] = {
        {"quick", true, 200000, 2},
        {"slow", true, 400000, 1},
        {"switched off", false, 200000, 1},
    };
    for (const Case& c : cases) {
        IO_Quit();
        IO_Init();
        CallBuiltinNamed("device_mouse_dbclick_enable", {SValue::Real(c.enabled ? 1 : 0)});
        // The zero-length step registers the first press at the current clock; the gap is split
        // between the step after the lift and the step after the second touch, so the presses are
        // exactly gap apart.
        Touch(0, 10, 10);
        Step(0);
        Lift(0);
        Step(c.gap / 2);
        Touch(0, 10, 10);
        Step(c.gap / 2);
        EXPECT_TRUE(IO_MouseButtonPressed(c.button, 0)) << c.what;
        EXPECT_TRUE(IO_MouseButtonIsDown(c.button, 0)) << c.what;
        // 3 - button is the other one of buttons 1 and 2.
        EXPECT_FALSE(IO_MouseButtonIsDown(3 - c.button, 0)) << c.what;
        Step();
        EXPECT_TRUE(IO_MouseButtonIsDown(c.button, 0)) << c.what << ": held for as long as the touch lasts";
    }
}

TEST_F(InputState, IndicesOutOfRangeReadClearAndWritesAreIgnored) {
    // Only device 0 accepts its word; 12 and -1 are out of range and are ignored.
    IO_SetRawButtons(0, 7);
    IO_SetRawButtons(12, 7);
    IO_SetRawButtons(-1, 7);
    Step();
    struct Read {
        const char* what;
        bool value;
    };
    // Every read is out of range in key, button or device and must be false, though word 7 puts
    // buttons 1 to 3 of device 0 down.
    const Read reads[] = {
        {"key 256", IO_KeyDown(256)},          {"key -5", IO_KeyPressed(-5)},
        {"button 4", IO_MouseButtonIsDown(4, 0)}, {"button 0", IO_MouseButtonIsDown(0, 0)},
        {"device 10", IO_MouseButtonIsDown(1, 10)}, {"device -1", IO_MouseButtonPressed(1, -1)},
        {"wheel of device 12", IO_MouseWheelUp(12)},
    };
    for (const Read& r : reads) EXPECT_FALSE(r.value) << r.what;
    // A key outside the map reads back unchanged.
    EXPECT_EQ(IO_KeyMapGet(300), 300);
    // Button 5 and device 11 are out of range, so neither write lands and mouse_button stays 0;
    // the in-range write of 2 then survives a step.
    IO_SetMouseButton(5, 0);
    IO_SetMouseButton(2, 11);
    EXPECT_EQ(IO_MouseButtonDown(0), 0);
    EXPECT_EQ(IO_MouseButtonDown(11), 0);
    IO_SetMouseButton(2, 0);
    Step();
    EXPECT_EQ(IO_MouseButtonDown(0), 2) << "mouse_button keeps what a script gave it";
    // 300 is outside the key range, so the current key stays 0.
    IO_SetCurrentKey(300);
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(InputState, IoClearEmptiesKeysStringAndDeviceZeroOnly) {
    IO_SetKeyboardString("abc");
    Press(65);
    IO_SetRawButtons(0, 1);
    IO_SetRawButtons(1, 1);
    Step();
    // Clears the held keys, the keyboard string and device 0's buttons at once, without a step.
    CallBuiltinNamed("io_clear");
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_FALSE(IO_MouseButtonIsDown(1, 0));
    EXPECT_TRUE(IO_MouseButtonIsDown(1, 1)) << "other devices keep theirs";
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "");
}

}  // namespace

namespace {

TEST_F(InputState, TheFirstPressSoonAfterStartIsTheLeftButton) {
    // Starting the clock at 0 instead of the fixture's 1000000 puts this first press 100000
    // microseconds after time zero, inside the 200000-microsecond quick gap, yet it must still
    // read as the left button.
    g_TestClock = 0;
    Touch(0, 10, 10);
    Step(100000);
    EXPECT_TRUE(IO_MouseButtonIsDown(1, 0));
    EXPECT_FALSE(IO_MouseButtonIsDown(2, 0));
}

}  // namespace
