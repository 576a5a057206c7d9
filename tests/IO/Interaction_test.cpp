// The interaction built-ins: registration by archive format, key and button
// rules, dialogs through the shell's queue, notices, and the high-score table.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Devize/Devize_Header.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "Function/Function_Interaction.h"
#include "Debug/Debug_Link.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Platform/Platform_Keyboard.h"
#include "IO/InputQuery.h"
#include "InputFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_HighScore.h"
#include "Run/Run_Score.h"
#include "Support/Support_DsMap.h"

namespace {

// Every request the responder received, in order; cleared in SetUp because it outlives a test.
std::vector<SInputQueryRequest> s_shown;
// For each dialog event, the async map flattened to strings by key.
std::vector<std::map<std::string, std::string>> s_dialogEvents;

// Answers every request at once: texts with "12.5", questions yes, logins as given.
void Responder(const SInputQueryRequest& request) {
    s_shown.push_back(request);
    // The answer is given inside the show call, yet it reaches an event only when
    // Async_DeliverResults runs.
    InputQuery_Answer(request.kind == INPUTQUERY_QUESTION ? "1" : "12.5", "user", "secret", 1);
}

void CaptureDialog(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    std::map<std::string, std::string> seen;
    // An empty record is still pushed when there is no map, so the number of records always equals
    // the number of events.
    if (CDsMap* map = DsMap_Get(Run_AsyncLoad)) {
        for (const SValue* key = map->FindFirst(); key; key = map->FindNext(*key)) {
            const SValue& v = map->Find(*key)->value;
            // Strings are kept as text and any other value goes through ToReal and std::to_string,
            // so a real 12.5 is stored as std::to_string(12.5), the form the expectations compare
            // against.
            seen[key->pString->text] = v.Kind() == VALUE_STRING ? v.pString->text : std::to_string(v.ToReal());
        }
    }
    s_dialogEvents.push_back(seen);
}

class Interaction : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Interaction_RegisterFunctions();
        s_shown.clear();
        s_dialogEvents.clear();
    }
    static std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING ? v.pString->text : "<not a string>"; }
    static SValue R(double d) { return SValue::Real(d); }

    CInstanceWorld world;
};

TEST_F(Interaction, TheGroupFollowsTheArchiveFormat) {
    struct Case {
        bool newer;
        int32_t count;
        bool keyboardVirtual, joystick, gesture;
    };
    // Newer archives register 120 built-ins (98 + 22) with the on-screen keyboard and gesture
    // calls; older ones register 108 with the joystick calls instead, and end on a different name.
    const Case cases[] = {{true, 98 + 22, true, false, true}, {false, 108, false, true, false}};
    for (const Case& c : cases) {
        // Empties the table so each case's count starts from zero.
        Function_Free();
        g_ArchiveGeneration2 = c.newer;
        Interaction_RegisterFunctions();
        EXPECT_EQ(g_FunctionCount, c.count);
        int index;
        EXPECT_EQ(Function_Find("keyboard_virtual_show", &index), c.keyboardVirtual);
        EXPECT_EQ(Function_Find("joystick_pov", &index), c.joystick);
        EXPECT_EQ(Function_Find("gesture_get_tap_count", &index), c.gesture);
        const char* last = nullptr;
        BuiltinRoutine routine = nullptr;
        int args = 0;
        // Index g_FunctionCount - 1 is the most recently registered name.
        Function_GetInfo(g_FunctionCount - 1, &last, &routine, &args);
        EXPECT_STREQ(last, c.gesture ? "gesture_get_tap_count" : "get_save_filename_ext");
    }
}

TEST_F(Interaction, EveryGroupTogetherRegistersNoNameTwice) {
    Function_Free();
    // Registers every group together, so a name repeated across groups is caught too.
    InitVNXFunctions();
    std::set<std::string> names;
    for (int32_t i = 0; i < g_FunctionCount; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int args = 0;
        Function_GetInfo(i, &name, &routine, &args);
        // insert's second member is false when the name is already in the set.
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_EQ(names.count("highscore_add"), 1u);
}

TEST_F(Interaction, KeyChecksWithTheNoKeyAndAnyKeyForms) {
    struct Case {
        int32_t key;
        double idle, held65;
    };
    // When idle, only key 0 reads true. With 65 held, keys 1 and 65 read held and pressed, while
    // 0, 66 and the out-of-range 256 and -5 read false. Released reads true only for 0, since
    // nothing went up.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {65, 0, 1}, {66, 0, 0}, {256, 0, 0}, {-5, 0, 0}};
    std::vector<double> idle, held;
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("keyboard_check", {R(c.key)}), c.idle) << c.key;
        // The native check gives the same answers as the scripted one.
        EXPECT_EQ(keyboard_check_native(c.key), c.idle) << c.key;
    }
    IO_HoldKey(65);
    Step();
    for (const Case& c : cases) {
        EXPECT_EQ(CallReal("keyboard_check", {R(c.key)}), c.held65) << c.key;
        EXPECT_EQ(CallReal("keyboard_check_pressed", {R(c.key)}), c.held65) << c.key;
        EXPECT_EQ(CallReal("keyboard_check_released", {R(c.key)}), c.key == 0 ? 1 : 0) << c.key;
    }
    // Clears key 65's held state at once, without a step.
    CallBuiltinNamed("keyboard_clear", {R(65)});
    EXPECT_EQ(CallReal("keyboard_check", {R(65)}), 0);
}

TEST_F(Interaction, TheKeyMapChangesQueuedKeysUntilItIsUnset) {
    EXPECT_EQ(CallReal("keyboard_get_map", {R(300)}), 300);
    CallBuiltinNamed("keyboard_set_map", {R(65), R(66)});
    CallBuiltinNamed("keyboard_set_map", {R(300), R(1)});
    EXPECT_EQ(CallReal("keyboard_get_map", {R(65)}), 66);
    // Unsetting maps every key back to itself.
    CallBuiltinNamed("keyboard_unset_map");
    EXPECT_EQ(CallReal("keyboard_get_map", {R(65)}), 65);
}

TEST_F(Interaction, ButtonChecksWithTheNoneAndAnyForms) {
    struct Case {
        int32_t button;
        double idle, leftHeld;
    };
    // Button 0 is the none form and -1 the any form: when idle only 0 is true; with device 0's
    // left button down, -1 and 1 are true, 2 is not down, and 4 and -2 are out of range.
    const Case cases[] = {{0, 1, 0}, {-1, 0, 1}, {1, 0, 1}, {2, 0, 0}, {4, 0, 0}, {-2, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(CallReal("mouse_check_button", {R(c.button)}), c.idle) << c.button;
    IO_SetRawButtons(0, 1);
    // Device 1 holds its left button too, so the test can show that mouse_clear leaves other
    // devices alone.
    IO_SetRawButtons(1, 1);
    Step();
    for (const Case& c : cases) EXPECT_EQ(CallReal("mouse_check_button", {R(c.button)}), c.leftHeld) << c.button;
    SValue result;
    // Device 12 is out of range and reads as holding nothing, so button 0 (none) is true and
    // button 1 false.
    IO_MouseCheckButton(result, 0, 12);
    EXPECT_EQ(result.real, 1) << "a device out of range holds nothing";
    IO_MouseCheckButton(result, 1, 12);
    EXPECT_EQ(result.real, 0);
    CallBuiltinNamed("mouse_clear", {R(0)});
    EXPECT_EQ(CallReal("mouse_check_button", {R(1)}), 1) << "mouse_clear(0) clears nothing";
    // -1 clears every button, of device 0 only.
    CallBuiltinNamed("mouse_clear", {R(-1)});
    EXPECT_EQ(CallReal("mouse_check_button", {R(-1)}), 0);
    EXPECT_TRUE(IO_MouseButtonIsDown(1, 1)) << "other devices keep theirs";
}

TEST_F(Interaction, DialogsGoThroughTheShellsQueueAndAnswerWithEvents) {
    const int32_t object = world.AddObject("listener");
    EventRecorder_SetRoutine(1, CaptureDialog);
    // The listener's dialog event runs routine slot 1, which is CaptureDialog.
    AddOwnEvent(object, EVENT_OTHER, ASYNC_DIALOG, 1);
    Object_BuildEventLists();
    world.Create(object);
    // The window caption becomes the caption of every dialog.
    Window_SetCaption("Falling");
    InputQuery_SetResponder(Responder);

    // All four are requested before any delivery; each call returns the id that its answer event
    // carries back.
    const SValue message = CallBuiltinNamed("show_message_async", {R(42)});
    const SValue question = CallBuiltinNamed("show_question_async", {SValue::String("Sure?")});
    const SValue text = CallBuiltinNamed("get_string_async", {SValue::String("Name"), SValue::String("me")});
    const SValue login = CallBuiltinNamed("get_login_async", {SValue::String("ann"), SValue::String("pw")});
    // One dialog at a time: the next appears in the pass that delivers the answer.
    for (size_t pass = 1; pass <= 4; ++pass) {
        ASSERT_EQ(s_shown.size(), pass);
        // Only the first dialog is shown before any delivery; each delivery runs one answer's
        // event and shows the next queued dialog.
        Async_DeliverResults();
        ASSERT_EQ(s_dialogEvents.size(), pass);
    }
    EXPECT_EQ(s_shown[0].text, "42");
    EXPECT_EQ(s_shown[0].caption, "Falling");
    // The message's real 42 is shown as text, and the prompt's default text is passed through
    // unchanged.
    EXPECT_EQ(s_shown[2].defaultText, "me");
    ASSERT_EQ(s_dialogEvents.size(), 4u);
    EXPECT_EQ(s_dialogEvents[0].size(), 2u) << "a message answers with id and status only";
    EXPECT_EQ(s_dialogEvents[0].at("id"), std::to_string(message.real));
    EXPECT_EQ(s_dialogEvents[1].at("result"), "1");
    EXPECT_EQ(s_dialogEvents[1].at("id"), std::to_string(question.real));
    EXPECT_EQ(s_dialogEvents[2].at("result"), "12.5");
    EXPECT_EQ(s_dialogEvents[2].at("value"), std::to_string(12.5));
    EXPECT_EQ(s_dialogEvents[2].at("id"), std::to_string(text.real));
    EXPECT_EQ(s_dialogEvents[3].at("username"), "user");
    EXPECT_EQ(s_dialogEvents[3].at("password"), "secret");
    EXPECT_EQ(s_dialogEvents[3].at("status"), std::to_string(5.0)) << "the name's byte length + 1";
    EXPECT_EQ(s_dialogEvents[3].at("id"), std::to_string(login.real));
}

TEST_F(Interaction, OldDialogNamesShowANoticeAndHashesBreakLinesInOlderArchives) {
    InputQuery_SetResponder(Responder);
    // The blocking name returns undefined and shows a notice that names the async call to use.
    EXPECT_EQ(CallBuiltinNamed("show_message", {SValue::String("hi")}).Kind(), VALUE_UNDEFINED);
    ASSERT_EQ(s_shown.size(), 1u);
    EXPECT_EQ(s_shown[0].text,
              "'show_message' has been deprecated on this platform.\nPlease use 'show_message_async' instead.");
    struct Case {
        bool newer;
        const char* shown;
    };
    // Older archives turn a lone # into a line break and \# into a plain #; newer ones show the
    // text as given.
    const Case cases[] = {{false, "a\nb#c"}, {true, "a#b\\#c"}};
    for (const Case& c : cases) {
        g_ArchiveGeneration2 = c.newer;
        Async_DeliverResults();  // the dialog before is answered and gone
        s_shown.clear();
        CallBuiltinNamed("show_question_async", {SValue::String("a#b\\#c")});
        ASSERT_EQ(s_shown.size(), 1u);
        EXPECT_EQ(s_shown[0].text, c.shown);
    }
}

TEST_F(Interaction, TextInputLeavesHeldKeysAndQuestionsClearThem) {
    IO_HoldKey(65);
    Step();
    // A text prompt leaves held keys alone, while a question clears them at once.
    CallBuiltinNamed("get_string_async", {SValue::String("p"), SValue::String("")});
    EXPECT_TRUE(IO_KeyDown(65));
    CallBuiltinNamed("show_question_async", {SValue::String("q")});
    EXPECT_FALSE(IO_KeyDown(65));
}

TEST_F(Interaction, NamesWithoutADialogHereLogTheirLineAndAnswerTheirPreset) {
    struct Case {
        const char* name;
        int args;
        const char* line;
        SValue result;
    };
    const Case cases[] = {
        {"show_message_ext", 4, "show_message_ext(str,but1,but2,but3) not impleneted", SValue::Real(1)},
        {"message_size", 2, "message_size(w,h)not impleneted", SValue()},
        {"show_menu", 2, "show_menu(str,default) not implemented.", SValue::Real(0)},
        {"get_color", 1, "get_color(def) is not implemented", SValue::Real(0)},
        {"get_directory", 1, "get_directory(dname) not implemented.", SValue::String("")},
        {"show_info", 0, "show_info(str) not supported", SValue()},
        {"load_info", 1, "load_info(str) not supported", SValue::Real(0)},
    };
    for (const Case& c : cases) {
        LogLines log;
        // Each name gets as many zero arguments as its case lists; the log must carry its line
        // once, and the result must match the preset's kind and, for reals, its value.
        const SValue r = c.args == 0   ? CallBuiltinNamed(c.name)
                         : c.args == 1 ? CallBuiltinNamed(c.name, {R(0)})
                         : c.args == 2 ? CallBuiltinNamed(c.name, {R(0), R(0)})
                                       : CallBuiltinNamed(c.name, {R(0), R(0), R(0), R(0)});
        EXPECT_EQ(log.Count(c.line), 1) << c.name;
        EXPECT_EQ(r.Kind(), c.result.Kind()) << c.name;
        if (r.Kind() == VALUE_REAL) {
            EXPECT_EQ(r.real, c.result.real) << c.name;
        }
    }
    // get_open_filename answers with an empty string.
    EXPECT_EQ(Text(CallBuiltinNamed("get_open_filename", {SValue::String("*.txt"), SValue::String("a.txt")})), "");
}

TEST_F(Interaction, HighScoresAddTheCurrentScoreAndDrawAsRightAlignedRows) {
    // From an empty table, the current score lands in place 1 under the name DEFAULT.
    HighScore_Clear();
    Run_Score = 77;
    CallBuiltinNamed("highscore_add_current");
    EXPECT_EQ(Text(CallBuiltinNamed("highscore_name", {R(1)})), "DEFAULT");
    EXPECT_EQ(CallReal("highscore_value", {R(1)}), 77);
    // Drawn in the fallback font of older archives (7 pixels a character, glyph
    // quads reaching 1.5 pixels past the image on every side): per row the name
    // starts at x1 and the score ends at x2.
    g_GRDrawLogOn = true;
    // Logging is on only around this call and the batch is flushed before reading, so the log
    // holds just the table's quads.
    GR_DrawLog_Reset();
    CallBuiltinNamed("draw_highscore", {R(0), R(0), R(200), R(105)});
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    std::map<float, std::pair<float, float>> rows;  // quad top -> leftmost, rightmost x
    for (const SGRDrawRecord& c : g_GRDrawLog)
        for (size_t q = 0; q + 6 <= c.vertices.size(); q += 6) {
            const SVertexPosColourTex &topLeft = c.vertices[q], &bottomRight = c.vertices[q + 2];
            // The first quad at a given top sets both ends; later quads at that top only widen
            // them.
            auto [at, fresh] = rows.try_emplace(topLeft.y, topLeft.x, bottomRight.x);
            at->second.first = std::min(at->second.first, topLeft.x);
            at->second.second = std::max(at->second.second, bottomRight.x);
        }
    std::vector<float> tops;
    for (const auto& row : rows) tops.push_back(row.first);
    ASSERT_EQ(tops.size(), 10u) << "one row of text per place";
    for (int32_t place = 0; place < 10; ++place) {
        SCOPED_TRACE(place);
        // Rows are 10 pixels apart from y1: place 3 has its top at 30 - 1.5 = 28.5. A left of -1.5
        // is x1 0 less the overhang and a right of 201.5 is x2 200 plus it, so the name starts at
        // x1 and the score ends at x2.
        EXPECT_FLOAT_EQ(tops[size_t(place)], 10.0f * float(place) - 1.5f);
        EXPECT_FLOAT_EQ(rows[tops[size_t(place)]].first, -1.5f);
        EXPECT_FLOAT_EQ(rows[tops[size_t(place)]].second, 201.5f) << "right-aligned to x2";
    }
    GR_Text_Shutdown();
}

TEST_F(Interaction, TheOnScreenKeyboardIsShownAndHidden) {
    // The on-screen keyboard calls exist only in the newer group, so the table is rebuilt in that
    // format.
    Function_Free();
    g_ArchiveGeneration2 = true;
    Interaction_RegisterFunctions();
    CallBuiltinNamed("keyboard_virtual_show", {R(0), R(0), R(0), R(1)});
    // The status answers as a bool: true after show, false after hide.
    EXPECT_EQ(CallBuiltinNamed("keyboard_virtual_status").Kind(), VALUE_BOOL);
    EXPECT_TRUE(CallBuiltinNamed("keyboard_virtual_status").real);
    CallBuiltinNamed("keyboard_virtual_hide");
    EXPECT_FALSE(CallBuiltinNamed("keyboard_virtual_status").real);
}

}  // namespace

TEST_F(Interaction, ShowErrorReportsAndTellsTheDebuggerOnlyFromADebuggableNewerArchive) {
    struct Case {
        bool generation2;
        uint8_t debugByte;
        bool queued;
    };
    // The error text is captured in every case, but the debugger gets a "Show error" message of
    // kind 1 only when the archive is newer and the header's debug byte is 0.
    const Case cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    for (const Case& c : cases) {
        g_ArchiveGeneration2 = c.generation2;
        // Each case clears the debugger queue and the error capture after setting format and debug
        // byte, so it reads only its own results.
        g_GameHeader.debug = c.debugByte;
        Debug_ClearQueued();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        CallBuiltinNamed("show_error", {SValue::String("the pump failed"), R(0)});
        EXPECT_NE(LastErrorText().find("the pump failed"), std::string::npos);
        int32_t kind = 0;
        const char* queued = Debug_QueuedMessage(0, &kind);
        EXPECT_EQ(queued != nullptr, c.queued) << c.generation2 << int(c.debugByte);
        if (queued) {
            EXPECT_STREQ(queued, "Show error");
            EXPECT_EQ(kind, 1);
        }
    }
    // The fixture's TearDown resets the format but not the header's debug byte, so the test puts
    // both back here.
    g_ArchiveGeneration2 = false;
    g_GameHeader.debug = 0;
}
