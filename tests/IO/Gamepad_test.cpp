// Pads: the arcade pad, thresholds and dead zones, SDL controllers through a
// virtual joystick, connection events, mapping strings and the built-ins.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "IO/Gamepad_Class.h"
#include "IO/Gamepad_Mapping.h"
#include "IO/IO_Main.h"
#include "InputFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"

namespace {

// One flattened map per delivered system event, filled by CaptureSystemEvent and emptied in SetUp.
std::vector<std::map<std::string, std::string>> s_systemEvents;

void CaptureSystemEvent(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    std::map<std::string, std::string> seen;
    if (CDsMap* map = DsMap_Get(Run_AsyncLoad)) {
        for (const SValue* key = map->FindFirst(); key; key = map->FindNext(*key)) {
            const SValue& v = map->Find(*key)->value;
            // Reals are truncated to int before printing, so pad index 1 reads "1" rather than
            // "1.000000".
            seen[key->pString->text] = v.Kind() == VALUE_STRING ? v.pString->text : std::to_string(int(v.ToReal()));
        }
    }
    s_systemEvents.push_back(seen);
}

class Gamepads : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Set before the built-ins are registered. The mapping-list test finds this line as the
        // only stored mapping, so it is read during this setup.
        setenv("SDL_GAMECONTROLLERCONFIG", "0300,EnvPad,a:b0,platform:Linux", 1);
        Gamepad_RegisterFunctions();
        s_systemEvents.clear();
        EventRecorder_SetRoutine(1, CaptureSystemEvent);
        const int32_t object = world.AddObject("listener");
        AddOwnEvent(object, EVENT_OTHER, ASYNC_SYSTEM_EVENT, 1);
        Object_BuildEventLists();
        world.Create(object);
    }
    // The joystick is closed before its virtual device is detached. Tests that unplug the pad set
    // both fields to their empty values, so nothing is released twice.
    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        if (virtualIndex >= 0) SDL_JoystickDetachVirtual(virtualIndex);
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        InputTest::TearDown();
    }
    // A virtual controller with every standard button and axis.
    void Attach() {
        // SDL_JoystickAttachVirtualEx reads the whole descriptor, so it is zeroed and its version
        // field set.
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The axis and button counts equal SDL's controller enum sizes, so every standard
        // controller input exists.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        // A negative index means the attach failed, and SDL_GetError explains why.
        virtualIndex = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(virtualIndex, 0) << SDL_GetError();
        // The opened handle is what the SDL_JoystickSetVirtual* calls drive.
        joystick = SDL_JoystickOpen(virtualIndex);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    // Wraps the built-ins that take a pad and one value, returning the real result.
    static double Call2(const char* name, int32_t pad, int32_t value) {
        return CallReal(name, {SValue::Real(pad), SValue::Real(value)});
    }

    CInstanceWorld world;
    // -1 and nullptr mean nothing is attached, which TearDown checks.
    int virtualIndex = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(Gamepads, TheArcadePadSumsItsDirectionsAndIsNeverConnected) {
    // The bit values for up, down and the face button come from the arcade pad's button codes;
    // each Step applies them to the pad.
    IO_iCadeButton(0x01, true);  // up
    Step();
    EXPECT_EQ(Call2("gamepad_axis_value", 0, GP_AXISLV), -1) << "up reads -1 on the inverted axis";
    IO_iCadeButton(0x04, true);  // down as well
    Step();
    // Up and down held together sum to 0 on the vertical axis.
    EXPECT_EQ(Call2("gamepad_axis_value", 0, GP_AXISLV), 0);
    IO_iCadeButton(0x20, true);
    Step();
    EXPECT_EQ(Call2("gamepad_button_check", 0, GP_FACE1), 1);
    EXPECT_EQ(Call2("gamepad_button_check_pressed", 0, GP_FACE1), 1);
    Step();
    // Pressed lasts one step: the button is still held, but it no longer reads as pressed.
    EXPECT_EQ(Call2("gamepad_button_check_pressed", 0, GP_FACE1), 0);
    EXPECT_EQ(CallReal("gamepad_is_connected", {SValue::Real(0)}), 0);
    EXPECT_EQ(CallReal("gamepad_button_count", {SValue::Real(0)}), 0);
    // The arcade pad is never reported connected and has no buttons to count, yet the device count
    // is 5.
    EXPECT_EQ(CallReal("gamepad_get_device_count"), 5);
}

TEST_F(Gamepads, ThresholdAndDeadZoneShapeTheValuesRead) {
    struct Case {
        float deadZone;
        float axis;
        float expected;
    };
    const Case cases[] = {
        {0.25f, 0.625f, 0.5f}, {0.25f, 0.2f, 0.0f}, {0.25f, -0.625f, -0.5f}, {0.0f, 0.3f, 0.3f},
        {1.0f, 0.5f, 0.0f},    {1.0f, 1.0f, 1.0f},   {1.0f, -1.0f, -1.0f},   {1.0f, -0.99f, 0.0f},
    };
    // The reads below show 4 button slots and 2 axes.
    CGamepad pad(4, 2);
    for (const Case& c : cases) {
        pad.axisDeadZone = c.deadZone;
        const float axes[2] = {c.axis, 0};
        // A null button array updates only the axes.
        pad.Update(nullptr, axes);
        EXPECT_FLOAT_EQ(pad.AxisValue(0), c.expected) << c.deadZone << " " << c.axis;
        EXPECT_FLOAT_EQ(pad.AxisValue(0 | GAMEPAD_AXIS_INVERT), -c.expected);
    }
    pad.axisDeadZone = 0;
    // With threshold 0, a button value of 0 already counts as down. The second identical update
    // makes pressed false.
    pad.buttonThreshold = 0;
    const float none[4] = {};
    pad.Update(none, nullptr);
    pad.Update(none, nullptr);
    for (int32_t slot = 0; slot < 4; ++slot) {
        EXPECT_TRUE(pad.ButtonDown(slot));
        EXPECT_FALSE(pad.ButtonPressed(slot));
    }
    // Slots past the count or below zero read as not down.
    EXPECT_FALSE(pad.ButtonDown(4)) << "outside the counts";
    EXPECT_FALSE(pad.ButtonDown(-1));
    pad.buttonThreshold = 0.5f;
    // At threshold 0.5, axis 0 at -0.8 is down as its negative half with value 0.8. Axis 1 at 0.3
    // does not reach the threshold on its positive half.
    const float axes[2] = {-0.8f, 0.3f};
    pad.Update(none, axes);
    EXPECT_TRUE(pad.ButtonDown(0 | GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_AXIS_NEGATIVE)) << "the negative half of axis 0";
    EXPECT_FLOAT_EQ(pad.ButtonValue(0 | GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_AXIS_NEGATIVE), 0.8f);
    EXPECT_FALSE(pad.ButtonDown(1 | GAMEPAD_AXIS_AS_BUTTON));
}

// The first SDL controller is pad 1 here. It reports 26 buttons and 4 axes, and its connection and
// loss arrive as system events.
TEST_F(Gamepads, AnSdlControllerIsPadOneWithItsSlotsEdgesAndConnectionEvents) {
    Attach();
    Step();
    EXPECT_EQ(CallReal("gamepad_is_connected", {SValue::Real(1)}), 1);
    EXPECT_EQ(CallBuiltinNamed("gamepad_get_description", {SValue::Real(1)}).pString->text, std::string("Test Pad"));
    EXPECT_EQ(CallReal("gamepad_button_count", {SValue::Real(1)}), 26);
    EXPECT_EQ(CallReal("gamepad_axis_count", {SValue::Real(1)}), 4);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
    // SDL axes span -32768..32767, so -16384 reads about -0.5.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -16384);
    // A full right trigger reads 1 through the shoulder constant.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Step();
    struct Read {
        const char* name;
        int32_t value;
        double expected;
    };
    // Raw slots 11, 6 and 25 are the slots that face 1, start and select translate to in the table
    // further down.
    const Read reads[] = {
        {"gamepad_button_check_pressed", GP_FACE1, 1}, {"gamepad_button_check", GP_FACE2, 0},
        {"gamepad_button_check", GP_START, 1},          {"gamepad_button_check", GP_SELECT, 1},
        {"gamepad_button_value", GP_SHOULDERRB, 1},     {"gamepad_button_check", 11, 1},
        {"gamepad_button_value", 6, 1},                 {"gamepad_button_value", 25, 1},
    };
    for (const Read& r : reads) EXPECT_EQ(Call2(r.name, 1, r.value), r.expected) << r.name << " " << r.value;
    EXPECT_NEAR(Call2("gamepad_axis_value", 1, GP_AXISLV), -0.5, 0.001) << "stick up reads negative";
    Step();
    EXPECT_EQ(Call2("gamepad_button_check_pressed", 1, GP_FACE1), 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    Step();
    EXPECT_EQ(Call2("gamepad_button_check_released", 1, GP_FACE1), 1);

    // Closing and detaching unplugs the pad. Clearing the fields keeps TearDown from repeating the
    // release.
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(virtualIndex);
    virtualIndex = -1;
    Step();
    EXPECT_EQ(CallReal("gamepad_is_connected", {SValue::Real(1)}), 0);
    EXPECT_EQ(Call2("gamepad_button_check", 1, GP_START), 0) << "a lost pad reads nothing";
    Async_DeliverResults();
    // Both the connection and the loss are delivered, with the pad's index as a number.
    ASSERT_EQ(s_systemEvents.size(), 2u);
    EXPECT_EQ(s_systemEvents[0].at("event_type"), "gamepad discovered");
    EXPECT_EQ(s_systemEvents[0].at("pad_index"), "1");
    EXPECT_EQ(s_systemEvents[1].at("event_type"), "gamepad lost");
}

TEST_F(Gamepads, ARestartAnnouncesEveryConnectedPadAgain) {
    Attach();
    Step();
    Async_DeliverResults();
    // Earlier events are drained and cleared, so only the repost is counted.
    s_systemEvents.clear();
    Gamepad_PostDiscovered();
    Async_DeliverResults();
    ASSERT_EQ(s_systemEvents.size(), 1u);
    EXPECT_EQ(s_systemEvents[0].at("event_type"), "gamepad discovered");
}

TEST_F(Gamepads, ConstantsTranslateBySlotTableAndUnknownPadsReadNothing) {
    // Until a controller is attached, pad 1 has no slot table.
    EXPECT_EQ(Gamepad_TranslateButton(1, GP_FACE1), -1) << "no controller yet";
    Attach();
    Step();
    struct Case {
        int32_t constant, slot;
    };
    // Each constant maps to a slot, and an axis constant has no button slot. A value that is not a
    // GP_ constant, 7, passes through as slot 7.
    const Case buttons[] = {{GP_FACE1, 11}, {GP_FACE4, 14}, {GP_SHOULDERL, 15}, {GP_SHOULDERLB, 21},
                            {GP_SHOULDERRB, 22}, {GP_SELECT, 25}, {GP_START, 6}, {GP_STICKL, 24},
                            {GP_STICKR, 23}, {GP_PADU, 17}, {GP_PADR, 20}, {GP_AXISLH, -1}, {7, 7}};
    for (const Case& c : buttons) EXPECT_EQ(Gamepad_TranslateButton(1, c.constant), c.slot) << c.constant;
    EXPECT_EQ(Gamepad_TranslateAxis(1, GP_AXISRV), 3);
    // On pad 0 the left vertical axis translates to 0x8001, while the right stick and select do
    // not exist there.
    EXPECT_EQ(Gamepad_TranslateAxis(0, GP_AXISLV), 0x8001);
    EXPECT_EQ(Gamepad_TranslateAxis(0, GP_AXISRH), -1);
    EXPECT_EQ(Gamepad_TranslateButton(0, GP_SELECT), -1);
    // A pad index with nothing behind it translates to -1.
    EXPECT_EQ(Gamepad_TranslateButton(7, 3), -1);
    // Pad 9 is out of range: all three reads give 0, and asking for its mapping returns an error
    // text.
    for (const char* name : {"gamepad_button_check", "gamepad_axis_value", "gamepad_button_value"})
        EXPECT_EQ(Call2(name, 9, 0), 0) << name;
    EXPECT_EQ(CallBuiltinNamed("gamepad_get_mapping", {SValue::Real(9)}).pString->text,
              std::string("device index out of range"));
    // The virtual pad's GUID reads "none".
    EXPECT_EQ(CallBuiltinNamed("gamepad_get_guid", {SValue::Real(1)}).pString->text, std::string("none"));
}

TEST_F(Gamepads, ThresholdsAndDeadZonesOutsideZeroToOneAreErrorsThatKeepTheOldValue) {
    struct Case {
        const char* set;
        const char* get;
        double value;
        double kept;
        const char* error;
    };
    const Case cases[] = {
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 1, 1, nullptr},
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", 1.0001, 0.5, "Button threshold is outside the accepted range"},
        {"gamepad_set_button_threshold", "gamepad_get_button_threshold", -0.1, 0.5, "Button threshold is outside the accepted range"},
        {"gamepad_set_axis_deadzone", "gamepad_get_axis_deadzone", 2, 0, "Axis dead zone is outside the accepted range"},
    };
    // IO_Quit and registering again restore the defaults for each case, a button threshold of 0.5
    // and a dead zone of 0. That is why a refused value reads back 0.5 even after the first case
    // set 1.
    for (const Case& c : cases) {
        IO_Quit();
        Gamepad_RegisterFunctions();
        LogLines log;
        CallBuiltinNamed(c.set, {SValue::Real(0), SValue::Real(c.value)});
        // The range is inclusive, so 1 is kept while 1.0001 and -0.1 are refused.
        EXPECT_NEAR(CallReal(c.get, {SValue::Real(0)}), c.kept, 1e-6) << c.set << " " << c.value;
        // When no error is expected, even the generic range phrase must not appear in the log.
        EXPECT_EQ(log.All().find(c.error ? c.error : "outside the accepted range") != std::string::npos, c.error != nullptr)
            << c.set << " " << c.value;
        // The error state is reset so the next case starts clean.
        ResetErrorRoad();
    }
}

TEST_F(Gamepads, MappingStringsParseAndPrintAsStored) {
    struct Case {
        const char* text;
        const char* printed;  // null: no mapping
    };
    // The printed form is guid, name, platform, then bindings in a fixed order. Linux and android
    // are lowercased, Mac OS X is kept, and unknown or absent platforms print as Windows. Keys
    // with a leading plus are dropped, an entry with no colon ends parsing, bad bindings are
    // skipped, and an oversized index clamps to 2147483647.
    const Case cases[] = {
        {"0300,Pad,a:b1,leftx:-a2~,platform:Linux", "0300,Pad,platform:linux,a:b1,leftx:a2,"},
        {"0300,Pad", nullptr},
        {"0300,Pad,", "0300,Pad,platform:Windows,"},
        {"0300,Pad,+leftx:a1,b:b2", "0300,Pad,platform:Windows,b:b2,"},
        {"0300,Pad,dpup:h0.1,x:h0.4,platform:Mac OS X", "0300,Pad,platform:Mac OS X,x:h0.4,dpup:h0.1,"},
        {"0300,Pad,A:b3,platform:ANDROID", "0300,Pad,platform:android,a:b3,"},
        {"0300,Pad,a:b1,stop,b:b2", "0300,Pad,platform:Windows,a:b1,"},
        {"0300,Pad,a:q7,b:,y:b99999999999,platform:beos", "0300,Pad,platform:Windows,y:b2147483647,"},
    };
    for (const Case& c : cases) {
        SGamepadMapping* m = GamepadMapping_Parse(c.text);
        if (!c.printed) {
            EXPECT_EQ(m, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.text;
        // ToString returns a buffer from new[] that the caller must release with delete[].
        char* printed = GamepadMapping_ToString(m);
        EXPECT_STREQ(printed, c.printed);
        delete[] printed;
        GamepadMapping_Free(m);
    }
    SGamepadMapping* m = GamepadMapping_Parse("0300,Pad,a:b1,leftx:-a2~,platform:Linux");
    EXPECT_EQ(m->platform, 6);
    // Binding slot 16 keeps kind 1 and flags 2|4, even though the printed form shows neither
    // marker.
    EXPECT_EQ(m->bindings[16].kind, 1);
    EXPECT_EQ(m->bindings[16].flags, 2 | 4);
    GamepadMapping_Free(m);
    m = GamepadMapping_Parse("0300,Pad,,a:b1");
    EXPECT_EQ(m->platform, 3) << "no platform named: the phone's";
    GamepadMapping_Free(m);
}

TEST_F(Gamepads, MappingTextsAddEveryNonCommentLineNewestFirst) {
    LogLines log;
    const std::string text = "# comment\r\n\r\n0300,One,a:b0\r\n\r\nbad line\n0300,Two,b:b1\n\n";
    // Counts the stored list before parsing: only the environment's line.
    const int32_t before = [] {
        int32_t n = 0;
        for (const SGamepadMapping* m = GamepadMapping_List(); m; m = m->next) ++n;
        return n;
    }();
    EXPECT_EQ(before, 1) << "the environment's mapping";
    // Comments and blank lines are skipped, and CR LF endings are accepted. The return value
    // counts only the two lines that parsed.
    EXPECT_EQ(GamepadMapping_ParseText(text.data(), text.size()), 2);
    EXPECT_EQ(log.Count("Unable to parse mapping string - bad line"), 1);
    const std::string all = CallBuiltinNamed("gamepad_get_hardware_mappings").pString->text;
    // The list prints newest first, so the environment's mapping comes last.
    EXPECT_EQ(all, "0300,Two,platform:Windows,b:b1,\n0300,One,platform:Windows,a:b0,\n"
                   "0300,EnvPad,platform:linux,a:b0,\n");
    CallBuiltinNamed("gamepad_add_hardware_mapping_from_string", {SValue::String("0300,Three,")});
    // An rfind anchored at 0 is a prefix test: the string added last heads the list.
    EXPECT_EQ(std::string(CallBuiltinNamed("gamepad_get_hardware_mappings").pString->text).rfind("0300,Three,", 0), 0u);
    // Long and junk texts are bounded: a line of 100000 bytes parses or is refused, never overruns.
    const std::string longText = "0300," + std::string(100000, 'n') + ",a:" + std::string(5000, '9');
    // There is no expectation here; the call only has to stay within its input.
    GamepadMapping_ParseText(longText.data(), longText.size());
}

// A pad's own mapping is set by test_mapping. A failed parse clears it instead of keeping the old
// one, and remove clears it too.
TEST_F(Gamepads, APadsOwnMappingIsTestedRemovedAndPrinted) {
    const SValue pad = SValue::Real(2);
    EXPECT_EQ(std::string(CallBuiltinNamed("gamepad_get_mapping", {pad}).pString->text), "no mapping");
    CallBuiltinNamed("gamepad_test_mapping", {pad, SValue::String("0300,Mine,x:b3")});
    EXPECT_EQ(std::string(CallBuiltinNamed("gamepad_get_mapping", {pad}).pString->text), "0300,Mine,platform:Windows,x:b3,");
    CallBuiltinNamed("gamepad_test_mapping", {pad, SValue::String("junk")});
    EXPECT_EQ(std::string(CallBuiltinNamed("gamepad_get_mapping", {pad}).pString->text), "no mapping");
    CallBuiltinNamed("gamepad_test_mapping", {pad, SValue::String("0300,Mine,x:b3")});
    CallBuiltinNamed("gamepad_remove_mapping", {pad});
    EXPECT_EQ(std::string(CallBuiltinNamed("gamepad_get_mapping", {pad}).pString->text), "no mapping");
    LogLines log;
    // Setting the option returns 0 and logs a line.
    EXPECT_EQ(CallBuiltinNamed("gamepad_set_option", {pad, SValue::String("rumble"), SValue::Real(1)}).ToReal(), 0);
    EXPECT_EQ(log.Count("Failed to set option 'rumble' for gamepad 2."), 1);
    // Getting the option returns undefined and logs a line.
    EXPECT_EQ(CallBuiltinNamed("gamepad_get_option", {pad, SValue::String("rumble")}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(log.Count("Could not get option 'rumble' for gamepad 2."), 1);
    CallBuiltinNamed("gamepad_set_colour", {pad, SValue::Real(0x123456)});
    // The colour 0x123456 produces the log line "0x1123456".
    EXPECT_EQ(log.Count("setting pad color to 0x1123456"), 1);
}

// Mutated mapping texts parse or are refused; what parses prints and parses again.
TEST_F(Gamepads, MutatedMappingTextsStayBounded) {
    // The seed holds a comment, CR LF, a hat binding, axis markers and a platform, so mutations
    // reach each of these branches.
    const std::string seed = "# c\n0300,Pad,a:b1,leftx:-a2~,dpup:h0.1,platform:Linux\r\n0300,Two,b:b2,righty:+a3\n";
    // A fixed seed and a linear congruential step make every run apply the same mutations.
    uint32_t r = 4242;
    auto next = [&r] { return r = r * 1664525u + 1013904223u; };
    const char alphabet[] = ",:.~+-abhx019#\r\n ";
    for (int round = 0; round < 2000; ++round) {
        std::string text = seed;
        // One to four bytes are replaced from the alphabet. The -1 leaves out the array's
        // terminating NUL.
        for (int e = 1 + int(next() % 4); e > 0; --e) text[next() % text.size()] = alphabet[next() % (sizeof alphabet - 1)];
        // One round in three is also truncated, possibly to empty.
        if (next() % 3 == 0) text.resize(next() % text.size());
        // The exact-size copy has no terminator past its end, so the parser must stay within the
        // length it is given.
        std::vector<char> exact(text.begin(), text.end());
        GamepadMapping_ParseText(exact.data(), exact.size());
    }
    // Every mapping that was stored must print to a string that parses again.
    for (const SGamepadMapping* m = GamepadMapping_List(); m; m = m->next) {
        char* printed = GamepadMapping_ToString(m);
        SGamepadMapping* again = GamepadMapping_Parse(printed);
        ASSERT_NE(again, nullptr) << printed;
        GamepadMapping_Free(again);
        delete[] printed;
    }
}

}  // namespace

// On a computer the first controller is pad 0 (the games read it there) and
// there is no arcade pad; a pad unplugged with a button held leaves nothing held.
TEST_F(Gamepads, OnTheDesktopTheFirstControllerIsPadZeroAndUnpluggingItReleasesEverything) {
    // The first-controller pad is set before Gamepad_Init, so the attached controller lands on pad
    // 0 and pad 1 stays empty.
    Gamepad_SetFirstControllerPad(0);
    Gamepad_Init();
    Attach();
    Step();
    EXPECT_EQ(CallReal("gamepad_is_connected", {SValue::Real(0)}), 1);
    EXPECT_EQ(CallReal("gamepad_is_connected", {SValue::Real(1)}), 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Step();
    EXPECT_EQ(Call2("gamepad_button_check_pressed", 0, GP_FACE1), 1);
    EXPECT_EQ(Call2("gamepad_button_check", 0, GP_PADL), 1);
    EXPECT_NEAR(Call2("gamepad_axis_value", 0, GP_AXISLH), 1.0, 0.001);

    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(virtualIndex);
    virtualIndex = -1;
    // After the unplug, the held button, the d-pad and the full axis all read 0, not their last
    // values.
    Step();
    EXPECT_EQ(CallReal("gamepad_is_connected", {SValue::Real(0)}), 0);
    for (const int32_t button : {GP_FACE1, GP_PADL}) EXPECT_EQ(Call2("gamepad_button_check", 0, button), 0) << button;
    EXPECT_EQ(Call2("gamepad_axis_value", 0, GP_AXISLH), 0);
    // Pad 1 is restored and the system initialised again, so later tests see the default layout.
    Gamepad_SetFirstControllerPad(1);
    Gamepad_Init();
}

// An input script's controller takes the first controller pad: pad 1 on the
// phone, pad 0 on the desktop.
TEST_F(Gamepads, AScriptedControllerIsTheFirstControllerPad) {
    // The loop runs with the first controller on pad 1, then on pad 0.
    for (const int32_t first : {1, 0}) {
        SCOPED_TRACE(first);
        Gamepad_SetFirstControllerPad(first);
        Gamepad_Init();
        // Scripted presses reach the pad on the next Step, which also connects it.
        Gamepad_ScriptButton(GP_FACE1, true);
        Gamepad_ScriptButton(GP_START, true);
        Step();
        EXPECT_EQ(CallReal("gamepad_is_connected", {SValue::Real(first)}), 1);
        EXPECT_EQ(Call2("gamepad_button_check_pressed", first, GP_FACE1), 1);
        EXPECT_EQ(Call2("gamepad_button_check", first, GP_START), 1);
        Gamepad_ScriptButton(GP_FACE1, false);
        Step();
        // Releasing face 1 reads as released, and start stays held.
        EXPECT_EQ(Call2("gamepad_button_check_released", first, GP_FACE1), 1);
        EXPECT_EQ(Call2("gamepad_button_check", first, GP_START), 1);
        // Quitting clears the scripted pad before the next layout is set up.
        Gamepad_Quit();
    }
    // The default first-controller pad of 1 is restored for later tests.
    Gamepad_SetFirstControllerPad(1);
    Gamepad_Init();
}
