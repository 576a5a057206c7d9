// The surface on the game's own archive: the talk marker, the dialogue and
// choice boxes, the talking characters, the title over the well and the
// scenery. The controller is switched off so the tests own the merged input
// flags; every timing is a frame count.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

namespace var = game::var;
namespace code = game::code;
namespace object = game::object;
namespace room = game::room;

// Every game variable is addressed as kSlotBase plus its slot from the var namespace, so the
// helpers below add it and callers pass only the slot.
constexpr int32_t kSlotBase = 100000;

// Undefined and unset values turn into -1e300, far below any real value, so comparisons such as
// "== 1" or "!= 1" treat a missing variable as unset instead of reading a stray zero.
double Number(const SValue& v) { return v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_UNSET ? -1e300 : v.ToReal(); }
// Reads a global variable by slot; the value comes back as stored, so string globals stay readable
// through Text.
SValue Global(int32_t slot) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, kSlotBase + slot, ARRAY_INDEX_NONE, &out);
    return out;
}
// Same read as Global, passed through Number so a missing global compares as -1e300.
double GlobalReal(int32_t slot) { return Number(Global(slot)); }
void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, kSlotBase + slot, ARRAY_INDEX_NONE, &v);
}
// Reads an instance variable; the index selects an array element, and ARRAY_INDEX_NONE reads the
// plain value.
SValue Get(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, kSlotBase + slot, index, &out);
    return out;
}
// Numeric form of Get, with the same -1e300 for undefined or unset values.
double Var(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Number(Get(instance, slot, index)); }
void SetVar(CInstance* instance, int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, kSlotBase + slot, index, &v);
}
void SetVar(CInstance* instance, int32_t slot, double value) { SetVar(instance, slot, SValue::Real(value)); }
// Anything that is not a string with text becomes "?", so a wrong kind fails an expected-text
// comparison visibly instead of crashing on a null pointer.
std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "?"; }
SValue S(const char* text) { return SValue::String(text); }
// Built-in variables have no slot, so the compiled variable list is searched by name up to its
// null terminator and the matching id is used. An unknown name returns -1e300, like a missing
// value in Number.
SValue Builtin(CInstance* instance, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v) {
        if (std::string((*v)->name) != name) continue;
        SValue out;
        Variable_GetOnInstance(instance, (*v)->id, index, &out);
        return out;
    }
    return SValue::Real(-1e300);
}
// Writes a built-in by name through the same search; an unknown name writes nothing.
void SetBuiltin(CInstance* instance, const char* name, double value) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v) {
        if (std::string((*v)->name) != name) continue;
        const SValue value_ = SValue::Real(value);
        Variable_SetValue(instance, (*v)->id, ARRAY_INDEX_NONE, &value_);
    }
}
using ScriptRoutine = SValue& (*)(CInstance*, CInstance*, SValue&, int, SValue**);
// Runs an object event with the instance as both self and other, as the event would run for
// itself.
void RunEvent(int32_t routine, CInstance* self) {
    using EventRoutine = void (*)(CInstance*, CInstance*);
    reinterpret_cast<EventRoutine>(g_GameScripts[routine].routine)(self, self);
}
// Calls a compiled script with self as both self and other. args is taken by value, so the pointer
// array stays valid for the whole call; the script writes its return into result.
SValue RunScript(int32_t routine, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[routine].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
// Finds the first instance of an object (index 0) and maps its id to the live instance. Callers
// assert the result is not null before using it.
CInstance* FirstOf(int32_t object) {
    const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object), SValue::Real(0)});
    return Instance_IdMap.Find(id.ToInt32());
}
// instance_number returns a real, which is truncated to an int count.
int CountOf(int32_t object) { return int(CallBuiltinNamed("instance_number", {SValue::Real(object)}).ToReal()); }
bool Exists(int32_t id) { return CallBuiltinNamed("instance_exists", {SValue::Real(id)}).ToBool(); }
// Reads a whole file into a string, for searching the save file for keys.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The menu room with the controller switched off: the tests set the input
// flags; the player stands on the ground, awake.
class Surface : public GameStart {
protected:
    // Restores the frame-waiting flag that Boot clears, after the base teardown, so each test
    // starts from the same setting.
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
    }
    // Starts the game, optionally moves to another room, switches off the controller, and returns
    // with the player awake in a known state. Each step runs frames, so the order matters: the
    // room change must finish before the controller is found and deactivated.
    void Boot(int32_t where = room::rmMenu) {
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Cleared so that Frames runs steps straight away; TearDown sets it again.
        Run_FrameWaiting = false;
        Frames(1);
        if (Room_CurrentIndex != where) {
            CallBuiltinNamed("room_goto", {SValue::Real(where)});
            Frames(1);
            ASSERT_EQ(Room_CurrentIndex, where);
        }
        // Off and out of the player's activation region.
        SetBuiltin(FirstOf(object::objControlerN), "x", -100000);
        // Deactivated after the move, so the controller is neither running nor caught up in any
        // activation region the player sweeps.
        CallBuiltinNamed("instance_deactivate_object", {SValue::Real(object::objControlerN)});
        // Fixed seed, so that later random choices, such as grass removal and tree frames, repeat
        // across runs.
        Reseed(7);
        // All three input flags start at 0 before the room's first steps run.
        Press(0);
        Frames(2);  // the room's first steps
        // A time stop left on by the first steps would freeze the characters and scenery the tests
        // check.
        SetGlobal(var::pTimeStop, 0);
        m_player = FirstOf(object::objPlayer_n);
        // Some rooms have no player, so the wake-up step is skipped when FirstOf finds none.
        if (m_player) SetVar(m_player, var::napping, 0);
    }
    // Only these three merged flags are written; the tests set dLeft, dRight and anyInput directly
    // where they need held directions or a wake touch.
    static void Press(double up, double left = 0, double right = 0) {
        SetGlobal(var::dUp, up);
        SetGlobal(var::dLeftPressed, left);
        SetGlobal(var::dRightPressed, right);
    }
    // One frame with these presses held for it alone.
    void Frame(double up = 0, double left = 0, double right = 0) {
        // Press then Frames then Press(0): the values are seen by exactly one step, which makes a
        // 'u' in a press string one jump press and no more.
        Press(up, left, right);
        Frames(1);
        Press(0);
    }
    // Creates at depth 0 and returns the live instance, or null if it destroyed itself during
    // creation.
    CInstance* Make(int32_t object, double x, double y) {
        const SValue id = CallBuiltinNamed("instance_create_depth", {SValue::Real(x), SValue::Real(y), SValue::Real(0), SValue::Real(object)});
        return Instance_IdMap.Find(id.ToInt32());
    }
    // Set by Boot, and null in a room without a player.
    CInstance* m_player = nullptr;
};

// ---- the marker ------------------------------------------------------------------------------

TEST_F(Surface, TheMarkerBlinksWhileIdleAndPopsUpWhileThePlayerCanTalk) {
    // The marker logic runs as a script on the release-notes object, whose checkThis frame the
    // test reads directly.
    Boot();
    CInstance* thing = FirstOf(object::releaseNotes);
    ASSERT_NE(thing, nullptr);
    ASSERT_NE(m_player, nullptr);
    // With the player deactivated, contact cannot happen even if interactable is set.
    CallBuiltinNamed("instance_deactivate_object", {SValue::Real(object::objPlayer_n)});
    // Out of contact (no active player): the idle cycle of 20 steps.
    auto frames = [&](int steps, bool contact) {
        std::vector<int> out;
        SetGlobal(var::interactable, contact ? 1 : 0);
        for (int i = 0; i < steps; ++i) {
            RunScript(code::vnx_Script_scrCheckThisSignStep, thing);
            out.push_back(int(std::floor(Var(thing, var::checkThis))));
        }
        return out;
    };
    // Idle trace from 0: ten steps on frame 0, nine on frame 1, one on frame 2, then back to 0 — a
    // 20-step cycle, and the 21st step shows the wrap.
    SetVar(thing, var::checkThis, 0);
    std::vector<int> idle(10, 0);
    idle.insert(idle.end(), 9, 1);
    idle.push_back(2);
    idle.push_back(0);
    EXPECT_EQ(frames(21, false), idle);

    CallBuiltinNamed("instance_activate_object", {SValue::Real(object::objPlayer_n)});
    // Putting the marker's own xx/yy on the player gives overlap, so only the interactable flag
    // decides between idle and pop-up.
    SetVar(thing, var::xx, Builtin(m_player, "x"));
    SetVar(thing, var::yy, Builtin(m_player, "y"));
    // Overlapping while the player may not talk: still idle.
    SetVar(thing, var::checkThis, 0);
    EXPECT_EQ(frames(3, false), (std::vector<int>{0, 0, 0}));
    // Contact: the pop-up, then frame 5 held.
    SetVar(thing, var::checkThis, 0.5);
    EXPECT_EQ(frames(14, true), (std::vector<int>{2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}));
    EXPECT_NEAR(Var(thing, var::checkThis), 5.3, 1e-6);
    // Contact ends: down through 3 and 1 into the idle cycle.
    EXPECT_EQ(frames(2, false), (std::vector<int>{3, 1}));
    // A single step of contact: 2.3, then about 0.4.
    SetVar(thing, var::checkThis, 0);
    // From 0, one contact step lands on 2 (2.3), and one step without contact drops straight to 0
    // (about 0.4), not back through 3 and 1.
    EXPECT_EQ(frames(1, true), (std::vector<int>{2}));
    EXPECT_EQ(frames(1, false), (std::vector<int>{0}));
    EXPECT_NEAR(Var(thing, var::checkThis), 0.4, 1e-6);
}

// ---- the dialogue box ------------------------------------------------------------------------

TEST_F(Surface, TheDialogueBoxTypesPagesAndReportsTheEnd) {
    Boot();
    // A tree is used only as an owner for the box; the box id is stored in its myTextBox and its
    // end in its textOver.
    CInstance* opener = Make(object::objTree, 0, 0);
    ASSERT_NE(opener, nullptr);
    const std::string cr = "\r\n";
    // Each character of presses is one Frame; shown records the box's drawText after that frame.
    // For example, in the first case four quiet frames type "a" then "ab" and wait, the 'u' on
    // frame 5 shows the empty start of page two, and the last 'u' closes the box.
    struct Case {
        std::string text;
        std::string presses;  // per frame: '.' none, 'u' jump
        std::vector<std::string> shown;  // drawText after each frame, "X" once closed
    } const cases[] = {
        // Two pages, typed one character per step; the page waits for a press.
        {"ab\\cd", "....u....u", {"a", "ab", "ab", "ab", "", "c", "cd", "cd", "cd", "X"}},
        // A press while typing shows the rest; the next press turns the page or closes.
        {"abcd", ".u..u", {"a", "abcd", "abcd", "abcd", "X"}},
        // A carriage return with its line feed is one "#", typed and completed alike.
        {"a" + cr + "b", "...", {"a", "a#", "a#b"}},
        {"a" + cr + "bc", ".u", {"a", "a#bc"}},
        // The separator's own line break is skipped with it.
        {"ab\\" + cr + "cd", "...u.", {"a", "ab", "ab", "", "c"}},
        // An empty text: complete at once, the first press closes.
        {"", ".u", {"", "X"}},
        // A trailing separator gives an empty last page.
        {"a\\", "..u.u", {"a", "a", "", "", "X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case so the check below sees only this box's end.
        SetVar(opener, var::textOver, 0);
        // Opens a box for the text, owned by the opener.
        RunScript(code::vnx_Script_scrTextBoxNormal, opener, {S(c.text.c_str())});
        const int32_t box = int32_t(Var(opener, var::myTextBox));
        ASSERT_TRUE(Exists(box));
        std::vector<std::string> shown;
        // Looks the box up again on every frame, because closing destroys it and a stale pointer
        // must not be read.
        for (char p : c.presses) {
            Frame(p == 'u' ? 1 : 0);
            CInstance* b = Instance_IdMap.Find(box);
            shown.push_back(b ? Text(Get(b, var::drawText)) : "X");
        }
        EXPECT_EQ(shown, c.shown);
        // textOver is 1 exactly when the box closed within the case's frames, so an open box
        // leaves it at 0.
        EXPECT_EQ(Var(opener, var::textOver), shown.back() == "X" ? 1 : 0);
        // Boxes still open at the end of a case are destroyed so they do not take the next case's
        // presses.
        if (Exists(box)) CallBuiltinNamed("instance_destroy", {SValue::Real(box)});
    }
    // Japanese texts count characters, not bytes.
    RunScript(code::vnx_Script_scrTextBoxNormal, opener, {S("トマト")});
    // Three katakana characters are nine bytes in UTF-8; after two frames exactly two characters
    // are shown.
    CInstance* b = Instance_IdMap.Find(int32_t(Var(opener, var::myTextBox)));
    Frame();
    Frame();
    EXPECT_EQ(Text(Get(b, var::drawText)), "トマ");
}

// ---- the choice box --------------------------------------------------------------------------

TEST_F(Surface, TheChoiceBoxAsksAndHandsTheAnswerBack) {
    Boot();
    CInstance* asker = Make(object::objTree, 0, 0);
    ASSERT_NE(asker, nullptr);
    // answer reads choice[0] on the asker, preset to -1 so an unanswered box leaves it unchanged.
    struct Case {
        const char* question;
        std::string presses;  // '.' none, 'u' jump, 'l' left, 'r' right
        double answer;        // choice[0] afterwards; -1 when the box is still open
        std::string lastPage;
    } const cases[] = {
        {"ab", "..u", 0, ""},            // the answers show as the last character is typed
        {"ab", ".u.", -1, "ab"},         // the completing press never answers
        {"ab", ".u.rru", 1, ""},         // right twice stays on 1
        {"ab", "..rlllu", 0, ""},        // left at 0 stays at 0
        {"", ".u", 0, ""},               // empty: answers shown after the first step
        {"a\\b", "..u.u", 0, ""},
        {"a\\\r\nb", "..u...", -1, "\r\nb"},  // only the separator is skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.question) + " " + c.presses);
        // The choice is an array on the asker, so element 0 is reset before each case.
        SetVar(asker, var::choice, SValue::Real(-1), 0);
        // Opens a choice box with the question and the two answers "yes!" and "nope"; the index 0
        // answer is the left one.
        RunScript(code::vnx_Script_scrTextBoxChoice, asker, {S(c.question), S("yes!"), S("nope"), SValue::Real(0), SValue::Real(0)});
        const int32_t box = int32_t(Var(asker, var::myTextBox));
        std::string page;
        for (char p : c.presses) {
            // Each press character maps to exactly one of jump, left or right for a single frame.
            Frame(p == 'u', p == 'l', p == 'r');
            // The last page text is kept from the last frame the box still existed, for the
            // open-box cases.
            if (CInstance* b = Instance_IdMap.Find(box)) page = Text(Get(b, var::drawText));
        }
        // Right once moves to answer 1 and a second right stays there; left at 0 stays at 0.
        EXPECT_EQ(Var(asker, var::choice, 0), c.answer);
        // The box exists exactly when no answer was given, so an answer both writes the choice and
        // closes the box.
        EXPECT_EQ(Exists(box), c.answer == -1);
        if (c.answer == -1) { EXPECT_EQ(page, c.lastPage); }
        // Unanswered boxes are removed so the next case starts with a single box.
        if (Exists(box)) CallBuiltinNamed("instance_destroy", {SValue::Real(box)});
    }
}

// ---- the talking characters ------------------------------------------------------------------

// A character placed at the player, who stands still on the ground awake.
class Characters : public Surface {
protected:
    CInstance* Place(int32_t object) {
        Boot();
        // Without a player there is no spot to place at, so null is returned and the test's
        // ASSERT_NE stops it.
        if (!m_player) return nullptr;
        // On the well's left rim, until the player stands still there.
        SetGlobal(var::noControl, 1);
        // Both the variable position xx/yy and the built-in x/y are set, so the two agree at 280,
        // 496.
        for (auto [slot, name, value] : {std::tuple{var::xx, "x", 280.0}, {var::yy, "y", 496.0}}) {
            SetVar(m_player, slot, value);
            SetBuiltin(m_player, name, value);
        }
        // Any speed carried over from the room's steps is cleared before settling.
        SetVar(m_player, var::xsp, 0);
        SetVar(m_player, var::ysp, 0);
        // Runs frames until the player has been grounded with zero horizontal speed for three
        // steps in a row, giving up after 300.
        for (int i = 0, still = 0; i < 300 && still < 3; ++i) {
            Frame();
            still = Var(m_player, var::grounded) == 1 && Var(m_player, var::xsp) == 0 ? still + 1 : 0;
        }
        // Created on the player's settled position so that the two overlap from the first step.
        CInstance* c = Make(object, Number(Builtin(m_player, "x")), Number(Builtin(m_player, "y")));
        // noControl is set again after creation, and two steps let the new character register the
        // contact.
        SetGlobal(var::noControl, 1);
        Frame();
        Frame();
        return c;
    }
    // Frames until the open choice box shows its answers, then the answer.
    void Answer(CInstance* asker, int which) {
        // The box is found through the asker's myTextBox, so the asker must have opened it.
        CInstance* box = Instance_IdMap.Find(int32_t(Var(asker, var::myTextBox)));
        ASSERT_NE(box, nullptr);
        // Waits up to 200 frames for the answers to appear, since a press before then only
        // completes the typing.
        for (int i = 0; i < 200 && Var(box, var::showChoice) != 1; ++i) Frame();
        // One right press moves to the second answer; with which 0 the first stays selected.
        if (which == 1) Frame(0, 0, 1);
        // The jump press gives the selected answer.
        Frame(1);
    }
    // Frames through every page of the open dialogue box, pressing at each end.
    void ReadAll(CInstance* speaker) {
        // The id is kept, not the pointer, because the box is destroyed when its last page is
        // dismissed.
        const int32_t box = int32_t(Var(speaker, var::myTextBox));
        for (int i = 0; i < 2000 && Exists(box); ++i) {
            CInstance* b = Instance_IdMap.Find(box);
            // Presses only when the page is ready to turn, so no press is spent completing the
            // typing; a press on the last page closes the box.
            Frame(Var(b, var::nextPageOk) == 1 ? 1 : 0);
        }
    }
    void StepAway() {
        // Moves the player 200 pixels right along x.
        for (const char* axis : {"x"}) SetBuiltin(m_player, axis, Number(Builtin(m_player, axis)) + 200);
        // xx is moved by the same amount so the two positions stay equal, as Place set them.
        SetVar(m_player, var::xx, Var(m_player, var::xx) + 200);
    }
    // The save file is read fresh from the fixture's folder on every call.
    std::string Saved() const { return ReadFile(m_folder / "save.ini"); }
};

TEST_F(Characters, ATextCharacterTalksUntilItsBoxClosesThenWaitsForThePlayerToStepAway) {
    CInstance* npc = Place(object::npcTest);
    ASSERT_NE(npc, nullptr);
    // Place has to leave the player in contact, or the press below would start nothing.
    ASSERT_EQ(GlobalReal(var::interactable), 1);
    // '#' stands for a line break in the dialogue text, as the dialogue box test shows for a
    // carriage return.
    EXPECT_EQ(Text(Get(npc, var::npcDialogue)), "pretty boring in#here");
    // One jump press starts the talk and takes control from the player.
    Frame(1);
    EXPECT_EQ(Var(npc, var::speaking), 1);
    EXPECT_EQ(GlobalReal(var::noControl), 1);
    ASSERT_EQ(CountOf(object::TextBox), 1);
    // Reads every page until the box is gone.
    ReadAll(npc);
    EXPECT_EQ(CountOf(object::TextBox), 0);
    // One more step lets the character see its box has closed and give control back.
    Frame();
    EXPECT_EQ(Var(npc, var::speaking), 0);
    EXPECT_EQ(GlobalReal(var::noControl), 0);
    EXPECT_EQ(Var(npc, var::interactOk), 0);
    // Spent: a press while still touching it starts nothing.
    SetGlobal(var::noControl, 1);
    // With noControl at the value Place used, a press while still in contact would start the talk
    // if the character were not spent.
    Frame(1);
    EXPECT_EQ(Var(npc, var::speaking), 0);
    EXPECT_EQ(CountOf(object::TextBox), 0);
    // Off it and back: ready again.
    StepAway();
    // One step after stepping away sets interactOk again.
    Frame();
    EXPECT_EQ(Var(npc, var::interactOk), 1);
}

TEST_F(Characters, ATextCharacterStandsStillInATimeStopOutsideEveryField) {
    CInstance* npc = Place(object::Tomato);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(Text(Get(npc, var::npcDialogue)), "tomato");
    // Its Step alone, with a time stop on, away from the room's edges (where
    // time flows) and from every time field.
    SetBuiltin(npc, "x", 208);
    SetGlobal(var::pTimeStop, 1);
    SetGlobal(var::dUp, 1);
    // Kept to check that the marker frame does not change during the frozen step.
    const double sign = Var(npc, var::checkThis);
    // Only this object's Step runs, with the time stop and a held jump, so nothing else in the
    // room reacts.
    RunEvent(code::vnx_Object_Tomato_Step_0, npc);
    SetGlobal(var::dUp, 0);
    SetGlobal(var::pTimeStop, 0);
    // The built-in x is moved back onto xx before any further frame runs.
    SetBuiltin(npc, "x", Var(npc, var::xx));
    // In the time stop the animation is stopped and the held jump starts no talk.
    EXPECT_EQ(Number(Builtin(npc, "image_speed")), 0);
    EXPECT_EQ(Var(npc, var::speaking), 0);
    EXPECT_EQ(Var(npc, var::checkThis), sign) << "the marker stops changing";
    // With time flowing again, the same press starts the talk and its animation runs at 0.1.
    Frame(1);
    EXPECT_NEAR(Number(Builtin(npc, "image_speed")), 0.1, 1e-6);
    EXPECT_EQ(Var(npc, var::speaking), 1);
}

TEST_F(Characters, TheAmbienceSwitchStepsItsModesInTheMenuRoom) {
    CInstance* amb = Place(object::ambToggler);
    ASSERT_NE(amb, nullptr);
    // Starting at mode 0, four uses go through the four modes and end back at 0.
    SetGlobal(var::globalAmbience, 0);
    std::vector<std::string> shown;
    // Each use is one press frame and one quiet frame; the talk ends by that second frame, with
    // interactOk already 1.
    for (int use = 0; use < 4; ++use) {
        // Each use creates exactly one rising text, counted from this baseline.
        const int texts = CountOf(object::fxRisingText);
        Frame(1);
        EXPECT_EQ(Var(amb, var::speaking), 1);
        Frame();
        EXPECT_EQ(Var(amb, var::speaking), 0);
        EXPECT_EQ(Var(amb, var::interactOk), 1) << "usable again at once";
        shown.push_back(Text(Get(amb, var::amtxt)));
        EXPECT_EQ(CountOf(object::fxRisingText), texts + 1);
        // noControl is set again, as Place left it, before the next press.
        SetGlobal(var::noControl, 1);
    }
    // The texts come from amtxt after each use, in mode order; '#' marks a line break.
    EXPECT_EQ(shown, (std::vector<std::string>{"amb:#constant#scary#sounds", "amb:#unplugged",
                                               "amb:#randomizing#between#3 tracks", "amb:#many#sounds"}));
    // After four uses the mode has come back to 0.
    EXPECT_EQ(GlobalReal(var::globalAmbience), 0);
}

TEST_F(Characters, ThePaletteSwitchStepsThroughTheUnlockedPalettesAndSavesThem) {
    CInstance* sw = Place(object::shaderToggler);
    ASSERT_NE(sw, nullptr);
    CInstance* controller = nullptr;
    // Briefly activates the controller only to get its pointer.
    for (int i = 0; i < 1; ++i) {
        CallBuiltinNamed("instance_activate_object", {SValue::Real(object::objControlerN)});
        controller = FirstOf(object::objControlerN);
        CallBuiltinNamed("instance_deactivate_object", {SValue::Real(object::objControlerN)});
    }
    ASSERT_NE(controller, nullptr);
    struct Case {
        double type, unlocked, after;
    } const cases[] = {{0, 0, 0}, {3, 3, 0}, {1, 3, 2}};
    for (const Case& c : cases) {
        SetGlobal(var::shaderType, c.type);
        SetGlobal(var::shaderArUnlocked, c.unlocked);
        // The press frame runs with the controller off.
        Frame(1);
        // The switch acts in the next step, through the controller.
        CallBuiltinNamed("instance_activate_object", {SValue::Real(object::objControlerN)});
        Frame();
        CallBuiltinNamed("instance_deactivate_object", {SValue::Real(object::objControlerN)});
        // The new palette is both in the global and in the save file.
        EXPECT_EQ(GlobalReal(var::shaderType), c.after);
        EXPECT_NE(Saved().find("shader=\"" + std::to_string(int(c.after))), std::string::npos) << Saved();
        // noControl is set again, as Place left it, before the next press.
        SetGlobal(var::noControl, 1);
    }
}

// Answers the language question; the save and the restart follow at once.
class Language : public Characters {
protected:
    void Choose(int which) {
        CInstance* lang = Place(object::langNpc);
        ASSERT_NE(lang, nullptr);
        // One press starts the question.
        Frame(1);
        // The id is kept because the restart removes this instance, and Exists is checked by id
        // afterwards.
        const int32_t id = lang->id;
        // Answer 0 is English and answer 1 Japanese.
        Answer(lang, which);
        const std::string saved = Saved();
        // The save stores the choice under jp, with the same number, and no globalLanguage key.
        EXPECT_NE(saved.find("jp=\"" + std::to_string(which)), std::string::npos) << saved;
        EXPECT_EQ(saved.find("globalLanguage"), std::string::npos);
        // Within three steps the game restarts, and the character's id no longer exists.
        Frames(3);
        EXPECT_FALSE(Exists(id)) << "the game restarted";
    }
};
TEST_F(Language, EnglishIsSavedAs0) { Choose(0); }
TEST_F(Language, JapaneseIsSavedAs1) { Choose(1); }

TEST_F(Characters, TheReleaseNotesAreShownOnYesAndNotOnNo) {
    CInstance* notes = Place(object::releaseNotes);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(Text(Get(notes, var::npcDialogue)), "hear about changes?");
    Frame(1);
    // Answer 1 is "no": the talk ends at once with no notes box.
    Answer(notes, 1);
    Frame();
    EXPECT_EQ(Var(notes, var::speaking), 0);
    EXPECT_EQ(GlobalReal(var::noControl), 0);
    EXPECT_EQ(CountOf(object::TextBox), 0);
    // Asked again at once, "yes" opens the notes; their last page ends it.
    SetGlobal(var::noControl, 1);
    // The same character is asked again straight away, without stepping off.
    Frame(1);
    // Answer 0 is "yes".
    Answer(notes, 0);
    Frame();
    ASSERT_EQ(CountOf(object::TextBox), 1);
    EXPECT_EQ(Var(notes, var::speaking), 1);
    // The notes box holds its text as a string in textString.
    EXPECT_EQ(Get(FirstOf(object::TextBox), var::textString).Kind(), uint32_t(VALUE_STRING));
    // Reading every page to the end closes the box, and one more frame ends the talk.
    ReadAll(notes);
    Frame();
    EXPECT_EQ(Var(notes, var::speaking), 0);
    EXPECT_EQ(GlobalReal(var::noControl), 0);
}

TEST_F(Characters, TheHitPointOfferRepeatsUntilRefused) {
    CInstance* offer = Place(object::npcChoiceTest);
    ASSERT_NE(offer, nullptr);
    // Starting hit points of 2: four accepted offers bring them to 6.
    SetGlobal(var::playerHp, 2);
    Frame(1);
    // Answer 0 accepts, and after each accept the character is still speaking, so the offer comes
    // again.
    for (int i = 0; i < 4; ++i) {
        Answer(offer, 0);
        Frame();
        EXPECT_EQ(Var(offer, var::speaking), 1);
    }
    // Answer 1 refuses, which ends the talk.
    Answer(offer, 1);
    Frame();
    EXPECT_EQ(GlobalReal(var::playerHp), 6);
    EXPECT_EQ(Var(offer, var::speaking), 0);
}

TEST_F(Characters, TheTeleporterAsksAndStartsArea2) {
    CInstance* tp = Place(object::Teleporter);
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(Text(Get(tp, var::npcDialogue)), "(debug purposes)#teleport to area 2?");
    Frame(1);
    // Answer 0 accepts.
    Answer(tp, 0);
    // Two steps take the game to the main room with area set to 2.
    Frames(2);
    EXPECT_EQ(Room_CurrentIndex, room::rmMain);
    EXPECT_EQ(GlobalReal(var::area), 2);
}

TEST_F(Characters, TheShoemakerSpeaksWhileThePlayerIsNearAndIsAnsweredOnce) {
    CInstance* shoe = Place(object::objShoeMaker);
    ASSERT_NE(shoe, nullptr);
    // showText is 1 while the player stands on the shoemaker.
    EXPECT_EQ(Var(shoe, var::showText), 1);
    // The rising-text count is read before either round, so the end check covers both rounds.
    const int texts = CountOf(object::fxRisingText);
    for (int round = 0; round < 2; ++round) {
        // Stepping away hides the text and marks it answered.
        StepAway();
        Frame();
        EXPECT_EQ(Var(shoe, var::showText), 0);
        EXPECT_EQ(Var(shoe, var::answered), 1);
        // Returning onto the shoemaker's x shows the text again.
        SetBuiltin(m_player, "x", Number(Builtin(shoe, "x")));
        SetVar(m_player, var::xx, Number(Builtin(shoe, "x")));
        Frame();
        EXPECT_EQ(Var(shoe, var::showText), 1);
    }
    // Only the first time it is answered produces a rising text.
    EXPECT_EQ(CountOf(object::fxRisingText), texts + 1) << "answered once";
}

// ---- the title, the well and the scenery -----------------------------------------------------

TEST_F(Surface, TheTitleFadesInWhenCentredAndThenOpensTheEntrance) {
    Boot();
    CInstance* entrance = FirstOf(object::objTeleportMain);
    ASSERT_NE(entrance, nullptr);
    // With firstBoot and titleOk cleared, the title runs its full first-boot sequence.
    SetGlobal(var::firstBoot, 0);
    SetVar(entrance, var::titleOk, 0);
    // View x of view 0, found through the script; the title is placed 80 pixels to its right.
    const double vx = Number(RunScript(code::vnx_Script___view_get, m_player, {SValue::Real(0), SValue::Real(0)}));
    SetVar(m_player, var::napping, 1);
    // A napping player keeps the title from starting, checked below.
    CInstance* title = Make(object::objTitle, vx + 80, 300);
    // The camera settles; the title is kept at the view's centre.
    auto centred = [&] {
        // The title is moved back onto view x + 80 before each Step, so the centring condition
        // holds even while the camera moves.
        SetBuiltin(title, "x", Number(RunScript(code::vnx_Script___view_get, m_player, {SValue::Real(0), SValue::Real(0)})) + 80);
        // Only the title's Step runs here, not a full frame.
        RunEvent(code::vnx_Object_objTitle_Step_0, title);
    };
    centred();
    EXPECT_EQ(GlobalReal(var::firstBoot), 0) << "no trigger while the player naps";
    SetVar(m_player, var::napping, 0);
    // Once the player is awake, the same centred Step starts the sequence: firstBoot becomes 1 and
    // alarm[2] is set to 15.
    centred();
    EXPECT_EQ(GlobalReal(var::firstBoot), 1);
    EXPECT_EQ(Number(Builtin(title, "alarm", 2)), 15);
    // After alarm[2]'s 15 steps the fade runs at 0.32 frames per step.
    Frames(15);
    EXPECT_NEAR(Number(Builtin(title, "image_speed")), 0.32, 1e-6);
    int fade = 0;
    while (fade < 60 && Number(Builtin(title, "image_speed")) != 0) Frames(1), ++fade;
    // It stops after 29 steps on frame 9; 29 steps at 0.32 come to about 9.3.
    EXPECT_EQ(fade, 29);
    EXPECT_EQ(int(Number(Builtin(title, "image_index"))), 9);
    // y rises by 3 pixels over the nine frames, so at index 9 the title sits at 297.
    EXPECT_NEAR(Number(Builtin(title, "y")), 300 - 3 * Number(Builtin(title, "image_index")) / 9, 1e-4);
    // The entrance opens on the 75th step after the fade: still shut after 74, open after one
    // more.
    Frames(74);  // the burst, then 75 steps counted from its own alarm phase
    EXPECT_EQ(Var(entrance, var::titleOk), 0);
    Frames(1);
    EXPECT_EQ(Var(entrance, var::titleOk), 1);
}

TEST_F(Surface, AfterAResetTheTitleStandsFinishedAndOpensTheEntranceIn10Steps) {
    Boot();
    CInstance* entrance = FirstOf(object::objTeleportMain);
    SetVar(entrance, var::titleOk, 0);
    // A second start makes the title skip its sequence on creation.
    SetGlobal(var::initTimes, 2);
    SetGlobal(var::firstBoot, 0);
    // x 2000 is far from view x + 80, so the title does not depend on being centred.
    CInstance* title = Make(object::objTitle, 2000, 300);
    // Creation alone sets firstBoot and the final frame 9.
    EXPECT_EQ(GlobalReal(var::firstBoot), 1);
    EXPECT_EQ(Number(Builtin(title, "image_index")), 9);
    // titleOk is still 0 after nine steps and set on the tenth.
    Frames(9);
    EXPECT_EQ(Var(entrance, var::titleOk), 0);
    Frames(1);
    EXPECT_EQ(Var(entrance, var::titleOk), 1);
}

// The sitting and leg-swinging spots lie 8 pixels into the ground: the player
// who wakes there stands up on the ground and walks off, in both directions.
TEST_F(Surface, APlayerWokenOnASpotInTheGroundStandsUpAndWalks) {
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        Boot();
        ASSERT_NE(m_player, nullptr);
        // Asleep at 80, 512, the pose's spot in the ground.
        SetVar(m_player, var::napping, 1);
        SetVar(m_player, var::napx, 80);
        SetVar(m_player, var::napy, 512);
        // noControl is cleared so the held direction below moves the player once awake.
        SetGlobal(var::noControl, 0);
        // anyInput stays 0 while asleep, so nothing wakes it early.
        SetGlobal(var::anyInput, 0);
        Frames(3);
        ASSERT_EQ(Number(Builtin(m_player, "y")), 512) << "asleep where the pose lies";
        // One step of any input wakes the player.
        SetGlobal(var::anyInput, 1);
        Frames(1);
        SetGlobal(var::anyInput, 0);
        EXPECT_EQ(Var(m_player, var::napping), 0);
        Frames(1);
        // One step after waking the player stands 8 pixels higher, at 504.
        EXPECT_EQ(Number(Builtin(m_player, "y")), 504) << "standing on the ground";
        // Holding right or left for 20 steps should carry the player more than 20 pixels from 80
        // that way.
        SetGlobal(side > 0 ? var::dRight : var::dLeft, 1);
        Frames(20);
        SetGlobal(side > 0 ? var::dRight : var::dLeft, 0);
        EXPECT_GT((Number(Builtin(m_player, "x")) - 80) * side, 20);
        EXPECT_EQ(Number(Builtin(m_player, "y")), 504);
        // Ends this run so the next side boots a fresh game.
        End();
    }
}

// Walking into either side of every surface room and of the tutorial never
// takes the player out of the room: the ground ends at a wall, not at a drop
// out of the world.
TEST_F(Surface, EverySurfaceRoomAndTheTutorialKeepThePlayerWithinItsSides) {
    struct Case {
        const char* name;
        int32_t room;
        double width;
        double leftX, rightX;        // where the player wakes for each walk; 0: where it is placed
        double leftSide, rightSide;  // where its walls stand
    };
    // The four ground rooms and the menu are 416 wide with walls at 0 and 416, and the player
    // wakes at 100 or 400. The tutorial is 480 wide with walls at 160 and 320, and its player
    // walks from where it is placed.
    const Case cases[] = {
        {"rmMenu", room::rmMenu, 416, 100, 400, 0, 416},
        {"rmGroundRuin", room::rmGroundRuin, 416, 100, 400, 0, 416},
        {"rmGroundGrave", room::rmGroundGrave, 416, 100, 400, 0, 416},
        {"rmGroundMeteor", room::rmGroundMeteor, 416, 100, 400, 0, 416},
        {"rmGroundDouble", room::rmGroundDouble, 416, 100, 400, 0, 416},
        {"rmTutorialMain", room::rmTutorialMain, 480, 0, 0, 160, 320},
    };
    // Each room is walked both ways, each walk in a fresh game.
    for (const Case& k : cases) {
        for (const double side : {-1.0, 1.0}) {
            SCOPED_TRACE(std::string(k.name) + (side < 0 ? " left" : " right"));
            Boot(k.room);
            ASSERT_NE(m_player, nullptr);
            SetGlobal(var::noControl, 0);
            // A wake x of 0 leaves the player where the room placed it.
            const double wakeX = side < 0 ? k.leftX : k.rightX;
            if (wakeX > 0) {
                // Asleep on the ground at that spot, then woken by a touch.
                SetVar(m_player, var::napping, 1);
                SetVar(m_player, var::napx, wakeX);
                SetVar(m_player, var::napy, 512);
                SetGlobal(var::anyInput, 0);
                Frames(3);
                SetGlobal(var::anyInput, 1);
                Frames(1);
                SetGlobal(var::anyInput, 0);
                Frames(1);
                // After waking, the player must be exactly at the nap x before walking.
                ASSERT_EQ(Number(Builtin(m_player, "x")), wakeX);
            }
            // The lowest and highest x over the walk show both whether the player left the room
            // and whether it came near the side.
            double lowest = 1e300, highest = -1e300;
            SetGlobal(side < 0 ? var::dLeft : var::dRight, 1);
            // 600 steps with the direction held, then 30 more to settle.
            for (int f = 0; f < 600; ++f) {
                Frames(1);
                const double x = Number(Builtin(m_player, "x"));
                lowest = std::min(lowest, x);
                highest = std::max(highest, x);
            }
            SetGlobal(side < 0 ? var::dLeft : var::dRight, 0);
            Frames(30);
            // The room does not change during the walk.
            EXPECT_EQ(Room_CurrentIndex, k.room);
            EXPECT_GT(lowest, 0);
            EXPECT_LT(highest, k.width);
            // The reached extreme lies within 40 pixels of the wall on that side.
            EXPECT_LT(side < 0 ? lowest - k.leftSide : k.rightSide - highest, 40) << "it did reach the side";
            // Still on its feet in the room; from the left side (the wake
            // side of the well) it walks back.
            EXPECT_LT(Number(Builtin(m_player, "y")), k.room == room::rmTutorialMain ? 300000 : 800);
            // From the left wall, 20 steps of right carry the player more than 10 pixels back.
            if (side < 0) {
                const double atWall = Number(Builtin(m_player, "x"));
                SetGlobal(var::dRight, 1);
                Frames(20);
                SetGlobal(var::dRight, 0);
                EXPECT_GT(Number(Builtin(m_player, "x")) - atWall, 10) << "walks back from the side";
            }
            // Ends this run so the next Boot starts a fresh game.
            End();
        }
    }
    // The old surface room's ground, walked from the middle, leads to its
    // teleporter or its well first: its sides are walls from the ground up.
    Boot(room::rmMenuBackup);
    // Columns at x 4 and 1596 are probed every 16 pixels from 0 to 768; each point must hit a
    // solid wall, which the test counts as a result of at least 100000.
    for (const double x : {4.0, 1596.0})
        for (double y = 0; y < 780; y += 16)
            EXPECT_GE(CallBuiltinNamed("collision_point", {SValue::Real(x), SValue::Real(y), SValue::Real(object::subparentSolidWall),
                                                           SValue::Real(0), SValue::Real(0)})
                          .ToReal(),
                      100000)
                << x << ", " << y;
}

TEST_F(Surface, TheWellsRimIsSolidAndItsOpeningIsNot) {
    Boot();
    CInstance* well = FirstOf(object::objWell);
    ASSERT_NE(well, nullptr);
    // The menu room holds exactly one title.
    EXPECT_EQ(CountOf(object::objTitle), 1);
    // Offsets are measured from the well's origin at its own y.
    const double x = Number(Builtin(well, "x")), y = Number(Builtin(well, "y"));
    // Points from -8 to 23 and from 88 to 119 lie on the rim and must hit a solid wall.
    for (double dx : {-8.0, 7.0, 16.0, 23.0, 88.0, 103.0, 112.0, 119.0})
        EXPECT_TRUE(CallBuiltinNamed("collision_point", {SValue::Real(x + dx), SValue::Real(y), SValue::Real(object::subparentSolidWall), SValue::Real(0), SValue::Real(0)}).ToReal() >= 100000) << dx;
    // Points from 24 to 87 lie in the opening; a negative result means no invisible wall is hit.
    for (double dx : {24.0, 56.0, 87.0})
        EXPECT_LT(CallBuiltinNamed("collision_point", {SValue::Real(x + dx), SValue::Real(y), SValue::Real(object::objInvisWall), SValue::Real(0), SValue::Real(0)}).ToReal(), 0) << dx;
}

TEST_F(Surface, GrassSwaysAtItsOwnSpeedAndLiesDownOnceShot) {
    Boot();
    // 14 tufts are placed in the room; some remove themselves at creation, so between 7 and 14
    // remain.
    const int placed = 14;
    EXPECT_LE(CountOf(object::objGrass), placed);
    EXPECT_GE(CountOf(object::objGrass), placed / 2);
    CInstance* tuft = nullptr;
    // Creates tufts until one survives, for at most 20 tries.
    for (int i = 0; i < 20 && !tuft; ++i) {
        tuft = Make(object::objGrass, 100, 300);
        if (tuft && tuft->IsDeleted()) tuft = nullptr;  // one in ten goes at once
    }
    ASSERT_NE(tuft, nullptr);
    // The sway speed is drawn per tuft, between 0.15 and 0.25.
    const double speed = Number(Builtin(tuft, "image_speed"));
    EXPECT_GE(speed, 0.15);
    EXPECT_LE(speed, 0.25);
    Frame();
    EXPECT_EQ(Var(tuft, var::active), 1);
    // Hit points of 0 lay the tuft down on the next step: inactive, on the lying sprite, with no
    // collision mask.
    SetVar(tuft, var::objHp, 0);
    Frame();
    EXPECT_EQ(Var(tuft, var::active), 0);
    EXPECT_EQ(Number(Builtin(tuft, "sprite_index")), game::sprite::sprGrassLay);
    EXPECT_EQ(Number(Builtin(tuft, "mask_index")), game::sprite::noMask);
}

TEST_F(Surface, TheNightSkyFollowsTheViewSlowly) {
    Boot();
    CInstance* sky = FirstOf(object::objBgNightsky);
    ASSERT_NE(sky, nullptr);
    // One Step alone moves the sky onto the view just read.
    RunEvent(code::vnx_Object_objBgNightsky_Step_0, sky);
    // View x and view y of view 0, read through the script after the Step.
    const double vx = Number(RunScript(code::vnx_Script___view_get, sky, {SValue::Real(0), SValue::Real(0)}));
    const double vy = Number(RunScript(code::vnx_Script___view_get, sky, {SValue::Real(1), SValue::Real(0)}));
    // The sky follows x at 1/1.2 of the view plus 120: with the view at 0 it sits at 120, and at
    // 120 it sits at 220.
    EXPECT_EQ(Number(Builtin(sky, "x")), std::floor(120 + vx / 1.2));
    // y follows the view centre, view y plus half the camera height, divided by 1.1 and floored.
    EXPECT_EQ(Number(Builtin(sky, "y")), std::floor((vy + GlobalReal(var::g_cameraHeight) / 2) / 1.1));
}

TEST_F(Characters, TheDemoEndRestartsOnlyAfterItsFourthPage) {
    CInstance* npc = Place(object::endOfDemoNpc);
    ASSERT_NE(npc, nullptr);
    // The id is kept because the restart removes this instance.
    const int32_t id = npc->id;
    Frame(1);
    ASSERT_EQ(CountOf(object::TextBox), 1);
    CInstance* box = FirstOf(object::TextBox);
    // The first page is counted before any turn.
    int pages = 1;
    const int32_t boxId = box->id;
    // Runs until the box is gone, for at most 400 frames, checking on every frame that the game
    // has not restarted.
    for (int i = 0; i < 400 && Exists(boxId); ++i) {
        ASSERT_TRUE(Exists(id)) << "no restart before the last page is dismissed";
        EXPECT_EQ(Var(npc, var::speaking), 1);
        const bool turn = Var(box, var::nextPageOk) == 1;
        // A turn press counts a new page only while text remains (inputTextAt below textLength);
        // the press on the last page closes the box instead.
        if (turn && Var(box, var::inputTextAt) < Var(box, var::textLength)) ++pages;
        // The first page is checked as it waits for its turn.
        if (turn && pages == 1) { EXPECT_EQ(Text(Get(box, var::drawText)), "Wow you're really#good at this game!"); }
        Frame(turn ? 1 : 0);
    }
    EXPECT_EQ(pages, 4);
    // Within two steps of the last page being dismissed, the game restarts.
    Frames(2);
    EXPECT_FALSE(Exists(id)) << "the game restarted";
}

TEST_F(Characters, TheEndOfContentCharacterNeverFreezesAndIsSpentAfterTalking) {
    CInstance* npc = Place(object::polygonBuildNpc);
    ASSERT_NE(npc, nullptr);
    // x 208 keeps it away from the room's edges and every time field, as in the time-stop test
    // above.
    SetBuiltin(npc, "x", 208);
    SetGlobal(var::pTimeStop, 1);
    SetGlobal(var::dUp, 1);
    // Unlike the text character, the held jump in the time stop starts the talk, and the animation
    // keeps running at 0.1.
    RunEvent(code::vnx_Object_polygonBuildNpc_Step_0, npc);
    SetGlobal(var::dUp, 0);
    SetGlobal(var::pTimeStop, 0);
    // The built-in x is moved back onto xx before the frames below.
    SetBuiltin(npc, "x", Var(npc, var::xx));
    EXPECT_EQ(Var(npc, var::speaking), 1) << "talks in a time stop";
    EXPECT_NEAR(Number(Builtin(npc, "image_speed")), 0.1, 1e-6);
    ReadAll(npc);
    Frame();
    EXPECT_EQ(Var(npc, var::speaking), 0);
    // After talking it is spent: interactOk stays 0.
    EXPECT_EQ(Var(npc, var::interactOk), 0);
}

TEST_F(Surface, SceneryPicksItsFramesAndMaterials) {
    Boot();
    int second = 0;
    // 600 trees are created and destroyed; each starts with a still animation, and about one in
    // six should land on frame 1, within 60 to 140.
    for (int i = 0; i < 600; ++i) {
        CInstance* tree = Make(object::objTree, 0, 0);
        second += Number(Builtin(tree, "image_index")) == 1 ? 1 : 0;
        EXPECT_EQ(Number(Builtin(tree, "image_speed")), 0);
        CallBuiltinNamed("instance_destroy", {SValue::Real(tree->id)});
    }
    EXPECT_GT(second, 60);
    EXPECT_LT(second, 140);
    struct Case {
        int32_t object;
        const char* material;
    } const cases[] = {{object::groundBench, "metal"}, {object::ruinPole, "thin"}, {object::jizoShrine, "foliage"}};
    for (const Case& c : cases) {
        CInstance* thing = Make(c.object, 100, 100);
        EXPECT_EQ(Text(Get(thing, var::material)), c.material) << c.object;
    }
    // Counts of even and odd frames among the poles.
    std::vector<int> poles(2, 0);
    for (int i = 0; i < 40; ++i) {
        CInstance* pole = Make(object::ruinPole, 100, 100);
        // A pole created at y 100 ends up between 100 and 156.
        const double y = Number(Builtin(pole, "y"));
        EXPECT_GE(y, 100);
        EXPECT_LE(y, 156);
        // Over 40 poles both even and odd frames appear.
        ++poles[size_t(Number(Builtin(pole, "image_index"))) % 2];
    }
    EXPECT_GT(poles[0], 0);
    EXPECT_GT(poles[1], 0);
}

namespace {
// Global because the replacement draw function below is a capture-free lambda, which can convert
// to a plain function pointer only if it captures nothing.
std::vector<std::vector<double>> g_sprites;
}

// The real draw_sprite is swapped for a recorder, so the marker script's draw calls can be read as
// argument lists.
TEST_F(Surface, TheMarkerIsDrawnAboveTheSpeakerUnlessItSpeaks) {
    Boot();
    CInstance* thing = FirstOf(object::releaseNotes);
    ASSERT_NE(thing, nullptr);
    g_sprites.clear();
    int index = -1;
    BuiltinRoutine original = nullptr;
    // The original entry is fetched first, so it can be put back at the end.
    ASSERT_TRUE(Function_Find("draw_sprite", &index));
    const char* name = nullptr;
    int arguments = 0;
    Function_GetInfo(index, &name, &original, &arguments);
    // Records each call's arguments as reals, and returns 0 without drawing.
    Function_Replace("draw_sprite", [](SValue& r, CInstance*, CInstance*, int argc, SValue* argv) {
        std::vector<double> call;
        for (int k = 0; k < argc; ++k) call.push_back(argv[k].ToReal());
        g_sprites.push_back(call);
        r.SetReal(0);
    });
    SetVar(thing, var::xx, 40);
    SetVar(thing, var::yy, 60);
    // A speaking thing draws no marker, whatever its frame.
    SetVar(thing, var::checkThis, 3.8);
    SetVar(thing, var::speaking, 1);
    // The draw script runs directly on the thing, not through a frame.
    RunScript(code::vnx_Script_scrCheckThisDraw, thing);
    EXPECT_TRUE(g_sprites.empty());
    SetVar(thing, var::speaking, 0);
    RunScript(code::vnx_Script_scrCheckThisDraw, thing);
    ASSERT_EQ(g_sprites.size(), 1u);
    // Not speaking, one call: sprCheckThis, subimage 3 from checkThis 3.8, at x 40 = xx, and y 40,
    // which is yy 60 minus 20.
    EXPECT_EQ(g_sprites[0], (std::vector<double>{double(game::sprite::sprCheckThis), 3, 40, 40}));
    // The original draw_sprite is put back so later tests draw normally.
    Function_Replace("draw_sprite", original);
}
