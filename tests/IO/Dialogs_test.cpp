// Dialogs, the on-screen keyboard and push results as scripts see them: the
// asynchronous events their answers and transitions post.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "InputFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Function/Function_Date.h"
#include "Function/Function_Interaction.h"
#include "Platform/Platform_Keyboard.h"
#include "Platform/Platform_Push.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"

namespace {

// Holds one delivered async event: its subtype and its async map flattened to strings.
struct SEvent {
    int32_t subtype;
    std::map<std::string, std::string> entries;
};
// Global because Capture is a plain function routine with no context; SetUp empties both vectors.
std::vector<SEvent> s_events;
std::vector<SInputQueryRequest> s_shown;

// Records the event, then copies every entry of the map at Run_AsyncLoad. Non-string values go
// through std::to_string of their real, so 12 becomes the same text as std::to_string(12.0), which
// is the form the expectations use. If the map is not found, the event is kept with no entries.
void Capture(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    SEvent e{Run_CurrentEvent.subtype, {}};
    if (CDsMap* map = DsMap_Get(Run_AsyncLoad))
        for (const SDsMapEntry* entry : map->Entries())
            e.entries[entry->key.pString->text] = entry->value.Kind() == VALUE_STRING
                                                      ? entry->value.pString->text
                                                      : std::to_string(entry->value.ToReal());
    s_events.push_back(e);
}

// Each request passed to the responder is recorded, so tests can count how many dialogs were put
// up.
void Remember(const SInputQueryRequest& request) { s_shown.push_back(request); }

class Dialogs : public InputTest {
protected:
    CInstanceWorld world;
    void SetUp() override {
        InputTest::SetUp();
        g_ArchiveGeneration2 = true;  // the keyboard_virtual_* names come with the newer format
        // The function table is emptied before the interaction built-ins are registered.
        Function_Free();
        Interaction_RegisterFunctions();
        s_events.clear();
        s_shown.clear();
        const int32_t object = world.AddObject("listener");
        // Routine 1 is Capture. The listener gets other-events for dialog, push and system
        // subtypes, all bound to routine 1. The event lists are built before the instance is
        // created so that it receives them.
        EventRecorder_SetRoutine(1, Capture);
        for (int32_t subtype : {ASYNC_DIALOG, ASYNC_PUSH, ASYNC_SYSTEM_EVENT}) AddOwnEvent(object, EVENT_OTHER, subtype, 1);
        Object_BuildEventLists();
        world.Create(object);
        InputQuery_SetResponder(Remember);
    }
    // The responder is removed before the queue is cleared. Http_FreeAll frees the pending jobs,
    // which dialogs share: the first test checks g_pHttpHead, and the vanished-job test drops a
    // dialog through Http_FreeAll.
    void TearDown() override {
        InputQuery_SetResponder(nullptr);
        InputQuery_Clear();
        Http_FreeAll();
        Keyboard_Reset();
        Push_Reset();
        InputTest::TearDown();
    }
    static double Id(const SValue& v) { return v.real; }
};

// Ids are consecutive, and only the oldest dialog is shown. An answer posts nothing until
// delivery, and that same delivery shows the next dialog.
TEST_F(Dialogs, OneAtATimeOldestFirstTheNextAFrameAfterAnAnswer) {
    const double a = CallBuiltinNamed("show_message_async", {SValue::String("a")}).real;
    const double b = CallBuiltinNamed("show_message_async", {SValue::String("b")}).real;
    const double c = CallBuiltinNamed("show_message_async", {SValue::String("c")}).real;
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    ASSERT_EQ(s_shown.size(), 1u);
    // No dialog has been answered, so delivery has no result to post and does not advance the
    // queue.
    Async_DeliverResults();  // nothing answered: nothing posted, nothing else shown
    EXPECT_TRUE(s_events.empty());
    EXPECT_EQ(s_shown.size(), 1u);
    for (double expected : {a, b, c}) {
        ASSERT_NE(InputQuery_Current(), nullptr);
        EXPECT_EQ(InputQuery_Current()->id, expected);
        // Null texts with status 0 answer a plain message.
        InputQuery_Answer(nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(InputQuery_Current(), nullptr) << "the next waits for the frame";
        Async_DeliverResults();
        ASSERT_FALSE(s_events.empty());
        EXPECT_EQ(s_events.back().subtype, ASYNC_DIALOG);
        EXPECT_EQ(s_events.back().entries.at("id"), std::to_string(expected));
        EXPECT_EQ(s_events.back().entries.at("status"), std::to_string(0.0));
    }
    EXPECT_EQ(s_events.size(), 3u);
    // Once all three are answered and delivered, no job is left in the list.
    EXPECT_EQ(g_pHttpHead, nullptr);
}

// The integer answer "12abc" keeps its text as the result and reads its leading digits as the
// value 12. A string answer has the value 0. The question's result is the string "0". A login with
// a name gives status 4, while an empty name gives status 0.
TEST_F(Dialogs, AnswersGiveTheirMaps) {
    struct Case {
        const char* builtin;
        const char* answer;    // text, or the user name of a login
        const char* password;  // login only
        int32_t status;        // question: 1 yes / 0 no
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"get_integer_async", "12abc", nullptr, 1, {{"result", "12abc"}, {"value", std::to_string(12.0)}, {"status", std::to_string(1.0)}}},
        {"get_string_async", "x", nullptr, 1, {{"result", "x"}, {"value", std::to_string(0.0)}, {"status", std::to_string(1.0)}}},
        {"show_question_async", nullptr, nullptr, 0, {{"result", "0"}, {"status", std::to_string(0.0)}}},
        {"get_login_async", "ann", "pw", 1, {{"username", "ann"}, {"password", "pw"}, {"status", std::to_string(4.0)}}},
        {"get_login_async", "", "pw", 1, {{"username", ""}, {"status", std::to_string(0.0)}}},
    };
    for (const Case& c : cases) {
        const bool login = std::string(c.builtin) == "get_login_async";
        // A login takes default user and password strings; the other built-ins take a prompt and a
        // default.
        const SValue id = login ? CallBuiltinNamed(c.builtin, {SValue::String("u"), SValue::String("p")})
                                : CallBuiltinNamed(c.builtin, {SValue::String("prompt"), SValue::String("")});
        // A login answer passes user and password, and its status argument is 0. The others pass
        // their text and status.
        if (login) InputQuery_Answer(nullptr, c.answer, c.password, 0);
        else InputQuery_Answer(c.answer, nullptr, nullptr, c.status);
        // Events are cleared after the answer but before delivery, so exactly this dialog's event
        // is counted.
        s_events.clear();
        Async_DeliverResults();
        ASSERT_EQ(s_events.size(), 1u) << c.builtin;
        EXPECT_EQ(s_events[0].entries.at("id"), std::to_string(id.real));
        for (const auto& [key, value] : c.expected) EXPECT_EQ(s_events[0].entries.at(key), value) << c.builtin << " " << key;
    }
}

// Answering a synchronous question must not be taken as the answer to the async message on screen.
// Nothing is posted, and the message stays current.
TEST_F(Dialogs, SynchronousQuestionsNeverCompleteTheDialogOnScreen) {
    const double id = CallBuiltinNamed("show_message_async", {SValue::String("waiting")}).real;
    // The question responder always answers 1.
    InputQuery_SetQuestionResponder([](const char*, const char*) { return int32_t(1); });
    EXPECT_EQ(InputQuery_ShowQuestion("", "Sure?"), 1);
    Async_DeliverResults();
    EXPECT_TRUE(s_events.empty());
    ASSERT_NE(InputQuery_Current(), nullptr);
    EXPECT_EQ(InputQuery_Current()->id, id);
    // The responder is cleared so later tests are not answered by it.
    InputQuery_SetQuestionResponder(nullptr);
}

TEST_F(Dialogs, AnAnswerForAVanishedJobIsDropped) {
    const double id = CallBuiltinNamed("get_string_async", {SValue::String("p"), SValue::String("")}).real;
    // Freeing the jobs removes the dialog's job, so its later completion finds no owner.
    Http_FreeAll();
    InputQuery_Complete(int32_t(id), 1, "late");
    // An id that was never issued is dropped the same way; neither completion posts an event.
    InputQuery_Complete(12345, 1, "never");
    Async_DeliverResults();
    EXPECT_TRUE(s_events.empty());
}

TEST_F(Dialogs, KeyboardTransitionsPostOneEventEach) {
    // The keyboard spans y 300..500 against a window ending at 400. That leaves 100 points inside,
    // which at scale 2 is 200 pixels.
    Keyboard_SetGeometry({0, 300, 320, 200}, {0, 0, 320, 400}, 2.0);  // half of it below the window
    // Type 3 with return key 10; the system values it maps to are checked below.
    CallBuiltinNamed("keyboard_virtual_show", {SValue::Real(3), SValue::Real(10), SValue::Real(0), SValue::Real(0)});
    EXPECT_EQ(Keyboard_SystemType(), 7);         // e-mail
    EXPECT_EQ(Keyboard_SystemReturnKey(), 11);   // 10 and 11 swap
    EXPECT_TRUE(CallBuiltinNamed("keyboard_virtual_status").real);
    EXPECT_EQ(CallBuiltinNamed("keyboard_virtual_height").real, 200);  // 100 points inside, in pixels
    CallBuiltinNamed("keyboard_virtual_hide");
    EXPECT_FALSE(CallBuiltinNamed("keyboard_virtual_status").real);
    // Show and hide each post two transitions, and all four are delivered together in order.
    Async_DeliverResults();
    ASSERT_EQ(s_events.size(), 4u);
    const char* statuses[] = {"showing", "visible", "hiding", "hidden"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s_events[i].subtype, ASYNC_SYSTEM_EVENT);
        EXPECT_EQ(s_events[i].entries.at("event_type"), "virtual keyboard status");
        EXPECT_EQ(s_events[i].entries.at("keyboard_status"), statuses[i]);
    }
    // Types 0, 1, 4 and 6 pass through, and type 9 becomes 0. Return keys 10 and 11 swap, 0, 1 and
    // 9 are kept, and 12 becomes 0.
    struct Case {
        int32_t type, returnKey, systemType, systemReturnKey;
    } cases[] = {{0, 0, 0, 0}, {9, 12, 0, 0}, {1, 11, 1, 10}, {6, 9, 6, 9}, {4, 1, 4, 1}};
    for (const Case& c : cases) {
        IOS_KeyboardToggle(true, c.type, c.returnKey, 0, false, nullptr, 0);
        EXPECT_EQ(Keyboard_SystemType(), c.systemType) << c.type;
        EXPECT_EQ(Keyboard_SystemReturnKey(), c.systemReturnKey) << c.returnKey;
    }
}

TEST_F(Dialogs, KeyboardTextReachesKeyboardString) {
    // Starting text is given as code points: 'a' and U+1F600. U+1F600 is stored as its four UTF-8
    // bytes.
    const uint32_t start[] = {0x61, 0x1F600};
    IOS_KeyboardToggle(true, 0, 0, 0, false, start, 2);
    Keyboard_InsertText("e\xCC\x81");  // e and a combining acute
    EXPECT_STREQ(IO_GetKeyboardString(), "a\xF0\x9F\x98\x80" "e\xCC\x81");
    // Backspace removes one code point, the two-byte combining mark, and leaves the plain e.
    Keyboard_Backspace();  // one code point: the mark
    EXPECT_STREQ(IO_GetKeyboardString(), "a\xF0\x9F\x98\x80" "e");
}

TEST_F(Dialogs, PushResultsBecomeEvent71) {
    Push_SetEnabled(true);
    InitPushFunctions();
    // As the checks below show, (1,0) gives a register event with status 1 and reg_id, (0,0) gives
    // an error entry, and (1,2) gives a local event carrying data.
    Push_QueueResult(1, 0, "token");
    Push_QueueResult(0, 0, "refused");
    Push_QueueResult(1, 2, "payload");
    Async_DeliverResults();
    ASSERT_EQ(s_events.size(), 3u);
    EXPECT_EQ(s_events[0].entries, (std::map<std::string, std::string>{
                                       {"type", "register"}, {"status", std::to_string(1.0)}, {"reg_id", "token"}}));
    EXPECT_EQ(s_events[1].entries.at("error"), "refused");
    EXPECT_EQ(s_events[2].entries.at("type"), "local");
    EXPECT_EQ(s_events[2].entries.at("data"), "payload");
    // Setting the badge number returns -1.
    EXPECT_EQ(CallBuiltinNamed("push_set_application_badge_number", {SValue::Real(3)}).real, -1);
    // Push is switched off again so later tests start with it disabled.
    Push_SetEnabled(false);
}

TEST_F(Dialogs, PushSchedulingConvertsDaysToSeconds) {
    // Static, so the capture-free lambda can reach it while still converting to the host's plain
    // function pointer.
    static std::vector<double> s_scheduled;
    static const SPushHost host{[](double seconds, const char*, const char*, const char*) { s_scheduled.push_back(seconds); },
                                nullptr, nullptr, nullptr, nullptr, nullptr};
    Push_SetHost(&host);
    InitPushFunctions();
    Date_RegisterFunctions();
    // Date values count in days, so now + 1 is a day ahead.
    const double now = CallBuiltinNamed("date_current_datetime").real;
    // While push is off the call returns 0 and schedules nothing; the count of two below confirms
    // this.
    EXPECT_EQ(CallBuiltinNamed("push_local_notification", {SValue::Real(now + 1), SValue::String("t"), SValue::String("m"), SValue::String("d")}).real, 0)
        << "push is off";
    Push_SetEnabled(true);
    // A date three days past is scheduled at 0 seconds rather than a negative delay. One day ahead
    // is 86400 seconds, give or take a second for time passing between the calls.
    for (double when : {now - 3, now + 1}) {
        EXPECT_EQ(CallBuiltinNamed("push_local_notification", {SValue::Real(when), SValue::String("t"), SValue::String("m"), SValue::String("d")}).real, 1);
    }
    ASSERT_EQ(s_scheduled.size(), 2u);
    EXPECT_EQ(s_scheduled[0], 0);
    EXPECT_NEAR(s_scheduled[1], 86400, 1);
    // Asking for the first local notification with -1 returns -1.
    EXPECT_EQ(CallBuiltinNamed("push_get_first_local_notification", {SValue::Real(-1)}).real, -1);
    Push_SetHost(nullptr);
    Push_SetEnabled(false);
}

}  // namespace
