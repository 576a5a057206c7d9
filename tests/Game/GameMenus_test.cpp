// The menus on the game's own archive: the pause menu and what it opens (the
// confirmation, the option screens with their display, button and language
// screens, the palette menu), the play menu before a run and the menu texts.
// Inputs are written to the merged flags, each menu's Begin Step run as its
// instance; texts come from the language scripts, so tests that read an
// entry's text give the menu its label texts first.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Function/Kalto_Functions.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_IOS.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

namespace var = game::var;
namespace code = game::code;
namespace object = game::object;
namespace room = game::room;

// Each var:: slot is added to this base before it reaches Variable_GetOnInstance or
// Variable_SetValue. Alarm is the exception: it looks up its variable id by name.
constexpr int32_t kSlotBase = 100000;

// Reads a global from g_pGlobal as a whole value, not an array element.
SValue Global(int32_t slot) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, kSlotBase + slot, ARRAY_INDEX_NONE, &out);
    return out;
}
// Undefined and unset values become -1e300, so a variable the game never wrote fails any
// comparison with an expected number. Without this, it would pass on whatever ToReal makes of it.
double Number(const SValue& v) { return v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_UNSET ? -1e300 : v.ToReal(); }
double GlobalReal(int32_t slot) { return Number(Global(slot)); }
// Writes through Variable_SetValue. An index other than ARRAY_INDEX_NONE writes one array element
// of the global.
void SetGlobal(int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(g_pGlobal, kSlotBase + slot, index, &v);
}
void SetGlobal(int32_t slot, double value) { SetGlobal(slot, SValue::Real(value)); }
// Reads a variable of one instance. The tests pass an index to read a single element, such as
// pauseMenu[3], which holds the text of the entry at cursor 3.
SValue Get(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, kSlotBase + slot, index, &out);
    return out;
}
double Var(CInstance* instance, int32_t slot) { return Number(Get(instance, slot)); }
// Anything that is not a string with text gives "?". A failing text comparison then shows a
// readable value instead of reading through a null pointer.
std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "?"; }
void SetVar(CInstance* instance, int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, kSlotBase + slot, index, &v);
}
void SetVar(CInstance* instance, int32_t slot, double value) { SetVar(instance, slot, SValue::Real(value)); }
SValue S(const char* text) { return SValue::String(text); }
// Walks the compiled variable list up to its terminating null, finds the entry named "alarm" and
// reads element k of it on the instance. Returns -1 if no variable has that name. Example:
// Alarm(controller, 8) reads alarm[8].
double Alarm(CInstance* instance, int32_t k) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v) {
        if (std::string((*v)->name) != "alarm") continue;
        SValue out;
        Variable_GetOnInstance(instance, (*v)->id, k, &out);
        return out.ToReal();
    }
    return -1;
}

// The arguments are held by value in args, and pointers are taken only after the vector is
// complete, so they stay valid for the call. The same instance is passed as both self and other.
// The routine writes its result into the returned SValue.
SValue RunScript(int32_t routine, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[routine].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
// Event routines take only self and other, with no arguments and no result. The routine index
// comes from StepsOf or from a code:: constant.
void RunEvent(int32_t routine, CInstance* self) {
    using EventRoutine = void (*)(CInstance*, CInstance*);
    reinterpret_cast<EventRoutine>(g_GameScripts[routine].routine)(self, self);
}
// Looks up instance 0 of the object with instance_find, then maps the returned id through
// Instance_IdMap. The tests treat a null result as "no instance of this object".
CInstance* FirstOf(int32_t object) {
    const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object), SValue::Real(0)});
    return Instance_IdMap.Find(id.ToInt32());
}
// Reads instance_number as a real and truncates it to an int.
int CountOf(int32_t object) { return int(CallBuiltinNamed("instance_number", {SValue::Real(object)}).ToReal()); }
bool Exists(CInstance* instance) { return CallBuiltinNamed("instance_exists", {SValue::Real(instance->id)}).ToBool(); }
// Reads the whole file into a string. When the file cannot be opened, nothing is copied and the
// text is empty, so a find on it returns npos.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every menu object of the pause, to count that one at most exists.
constexpr int32_t kMenus[] = {object::objPauseMenu,   object::ConfirmMenu,   object::ShaderMenu,       object::OptionMenu,
                              object::OptionMenuIpad, object::OptionMenuPC,  object::OptionMenuAndroid, object::DisplayMenu,
                              object::ButtonMenu,     object::ButtonAdjustMenu, object::LanguageMenu,    object::RecordMenu,
                              object::DebugMenu};

// Routine indices of a menu's Create, Begin Step (the Step_1 routine) and Draw events.
struct Step {
    int32_t create, beginStep, draw;
};
// Only the objects listed here have routines. Any other object gets -1 in every field, so Press
// must only be given one of these menus. RecordMenu and DebugMenu are in kMenus but not here.
// PlayMenu is here but not in kMenus.
Step StepsOf(int32_t object) {
    switch (object) {
        case object::objPauseMenu: return {code::vnx_Object_objPauseMenu_Create_0, code::vnx_Object_objPauseMenu_Step_1, code::vnx_Object_objPauseMenu_Draw_0};
        case object::ConfirmMenu: return {code::vnx_Object_ConfirmMenu_Create_0, code::vnx_Object_ConfirmMenu_Step_1, code::vnx_Object_ConfirmMenu_Draw_0};
        case object::ShaderMenu: return {code::vnx_Object_ShaderMenu_Create_0, code::vnx_Object_ShaderMenu_Step_1, code::vnx_Object_ShaderMenu_Draw_0};
        case object::OptionMenu: return {code::vnx_Object_OptionMenu_Create_0, code::vnx_Object_OptionMenu_Step_1, code::vnx_Object_OptionMenu_Draw_0};
        case object::OptionMenuIpad: return {code::vnx_Object_OptionMenuIpad_Create_0, code::vnx_Object_OptionMenuIpad_Step_1, code::vnx_Object_OptionMenuIpad_Draw_0};
        case object::OptionMenuPC: return {code::vnx_Object_OptionMenuPC_Create_0, code::vnx_Object_OptionMenuPC_Step_1, code::vnx_Object_OptionMenuPC_Draw_0};
        case object::OptionMenuAndroid: return {code::vnx_Object_OptionMenuAndroid_Create_0, code::vnx_Object_OptionMenuAndroid_Step_1, code::vnx_Object_OptionMenuAndroid_Draw_0};
        case object::DisplayMenu: return {code::vnx_Object_DisplayMenu_Create_0, code::vnx_Object_DisplayMenu_Step_1, code::vnx_Object_DisplayMenu_Draw_0};
        case object::ButtonMenu: return {code::vnx_Object_ButtonMenu_Create_0, code::vnx_Object_ButtonMenu_Step_1, code::vnx_Object_ButtonMenu_Draw_0};
        case object::ButtonAdjustMenu: return {code::vnx_Object_ButtonAdjustMenu_Create_0, code::vnx_Object_ButtonAdjustMenu_Step_1, code::vnx_Object_ButtonAdjustMenu_Draw_0};
        case object::LanguageMenu: return {code::vnx_Object_LanguageMenu_Create_0, code::vnx_Object_LanguageMenu_Step_1, code::vnx_Object_LanguageMenu_Draw_0};
        case object::PlayMenu: return {code::vnx_Object_PlayMenu_Create_0, code::vnx_Object_PlayMenu_Step_1, code::vnx_Object_PlayMenu_Draw_0};
        default: return {-1, -1, -1};
    }
}

// Call counters for the replaced audio built-ins, indexed by the Counted enum. Five of the eight
// slots are used.
int g_calls[8];
enum Counted { kResumeAll, kPauseSound, kResumeSound, kPlaySound, kStopSound };
// Plays and stops are counted for one sound only when a test names it (the menus'
// own effect sounds play and stop through the same built-ins).
double g_countedSound = -1;
// When g_countedSound is negative, every call counts. Otherwise a call counts only if its first
// argument equals that sound. A call with no arguments then never counts.
bool Counted(int argc, const SValue* argv) { return g_countedSound < 0 || (argc > 0 && argv[0].ToReal() == g_countedSound); }
// Zeroes the counters and replaces the audio built-ins for the rest of the test. audio_is_paused
// and audio_is_playing always answer 1, so any check the game makes sees the sound as paused and
// playing. Every stub returns 0.
void CountCalls() {
    for (int& c : g_calls) c = 0;
    Function_Replace("audio_is_paused", [](SValue& r, CInstance*, CInstance*, int, SValue*) { r.SetReal(1); });
    Function_Replace("audio_is_playing", [](SValue& r, CInstance*, CInstance*, int, SValue*) { r.SetReal(1); });
    // The comma operator bumps the counter and then sets the result in one expression.
    Function_Replace("audio_resume_all", [](SValue& r, CInstance*, CInstance*, int, SValue*) { ++g_calls[kResumeAll], r.SetReal(0); });
    Function_Replace("audio_pause_sound", [](SValue& r, CInstance*, CInstance*, int, SValue*) { ++g_calls[kPauseSound], r.SetReal(0); });
    Function_Replace("audio_resume_sound", [](SValue& r, CInstance*, CInstance*, int, SValue*) { ++g_calls[kResumeSound], r.SetReal(0); });
    Function_Replace("audio_play_sound", [](SValue& r, CInstance*, CInstance*, int argc, SValue* argv) {
        if (Counted(argc, argv)) ++g_calls[kPlaySound];
        r.SetReal(0);
    });
    Function_Replace("audio_stop_sound", [](SValue& r, CInstance*, CInstance*, int argc, SValue* argv) {
        if (Counted(argc, argv)) ++g_calls[kStopSound];
        r.SetReal(0);
    });
}

}  // namespace

// The game booted into a room, paused, with a menu opened from the controller.
class Menus : public GameStart {
protected:
    // The OS type and device model are set after the base setup and undone in TearDown.
    void SetUp() override {
        GameStart::SetUp();
        g_KaltoOsType = 3;
        IOS_SetDeviceModel("iPhone5,1");
    }
    // Boot clears Run_FrameWaiting, so it is set back to true here. The device model is cleared
    // after the base teardown.
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
        IOS_SetDeviceModel(nullptr);
    }
    // Starts the game and runs one frame. If the booted room is not the wanted one, it goes there
    // and runs one more frame, because room_goto takes effect on the next frame. The pause state,
    // inputs, platform flags and display settings are written after the last frame, so they are
    // what each test starts from.
    void Boot(int32_t where = room::rmMain) {
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        Frames(1);
        if (Room_CurrentIndex != where) {
            CallBuiltinNamed("room_goto", {SValue::Real(where)});
            Frames(1);
            ASSERT_EQ(Room_CurrentIndex, where);
        }
        m_controller = FirstOf(object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
        // The pause is set and pTimeStop cleared, so a menu's Begin Step does not close itself for
        // lack of a pause.
        SetGlobal(var::isPaused, 1);
        SetGlobal(var::pTimeStop, 0);
        Inputs(0, 0, 0, 0);
        SetGlobal(var::pauseInput, 0);
        // All platform flags are zeroed. Tests set the ones a case needs before opening a menu,
        // because the menus read them as they open.
        for (int32_t flag : {var::isPC, var::isAndroid, var::isTablet, var::isAndroidTablet, var::debugMode}) SetGlobal(flag, 0);
        // The display settings the save file gives a desktop.
        for (auto [slot, value] : {std::pair{var::pcbgNum, 0.0}, {var::pcDispScale, 1.0}, {var::tateRotation, 1.0},
                                   {var::pcVsync, 1.0}, {var::disp4x3, 0.0}})
            SetGlobal(slot, value);
    }
    // Creates the menu through the game's own instance_create script, run as the controller at (0,
    // 0), so the menu's Create event runs as it would in play. The instance is then found by the
    // id the script returns.
    CInstance* Open(int32_t object) {
        const SValue id = RunScript(code::vnx_Script_instance_create, m_controller,
                                    {SValue::Real(0), SValue::Real(0), SValue::Real(object)});
        return Instance_IdMap.Find(id.ToInt32());
    }
    // Writes the pressed flags the menus read. The tests use the third flag, dUp, as the confirm
    // press.
    static void Inputs(double left, double right, double up, double cancel) {
        SetGlobal(var::dLeftPressed, left);
        SetGlobal(var::dRightPressed, right);
        SetGlobal(var::dUp, up);
        SetGlobal(var::padCancel, cancel);
    }
    // One Begin Step of the menu with these presses.
    static void Press(CInstance* menu, double left, double right, double up, double cancel = 0) {
        // The presses are cleared again after the one Begin Step, so a later frame or step does
        // not see them a second time.
        Inputs(left, right, up, cancel);
        RunEvent(StepsOf(menu->objectIndex).beginStep, menu);
        Inputs(0, 0, 0, 0);
    }
    // The one menu that exists (null when none or several do).
    static CInstance* TheMenu() {
        // Sums instance_number over every kMenus object and keeps the last first instance found.
        // Example: a pause menu plus a leftover option screen give a count of 2, so the result is
        // null. PlayMenu is not in kMenus and never counts.
        CInstance* found = nullptr;
        int count = 0;
        for (int32_t object : kMenus) {
            count += CountOf(object);
            if (CInstance* m = FirstOf(object)) found = m;
        }
        return count == 1 ? found : nullptr;
    }
    // The save file in the fixture's folder. Empty text if the game has not written it.
    std::string Saved() const { return ReadFile(m_folder / "save.ini"); }
    CInstance* m_controller = nullptr;
};

// ---- conventions and the pause menu ----------------------------------------------------------

TEST_F(Menus, CursorsWrapAtBothEndsOfEveryList) {
    // Each case sets the platform flags, opens the menu, and checks that the cursor starts at 0
    // and that maxMenu is the last index. Left from 0 wraps to the last index. Right from the last
    // index wraps to 0. Both at once come back to 0. That makes 1 + 1 + 2 move sounds, so 4 in
    // all.
    Boot();
    const struct {
        int32_t object;
        double pc, android, tablet;
        double last;
    } cases[] = {
        {object::objPauseMenu, 0, 0, 0, 5}, {object::objPauseMenu, 1, 0, 0, 6}, {object::ConfirmMenu, 0, 0, 0, 1},
        {object::OptionMenu, 0, 0, 0, 4},   {object::OptionMenuIpad, 0, 0, 1, 5}, {object::OptionMenuPC, 1, 0, 0, 5},
        {object::OptionMenuAndroid, 0, 1, 0, 5}, {object::DisplayMenu, 1, 0, 0, 5}, {object::ButtonMenu, 0, 1, 1, 2},
        {object::LanguageMenu, 0, 0, 0, 9},  {object::ShaderMenu, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        SetGlobal(var::isPC, c.pc);
        SetGlobal(var::isAndroid, c.android);
        SetGlobal(var::isTablet, c.tablet);
        CInstance* menu = Open(c.object);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Var(menu, var::cursorAt), 0);
        EXPECT_EQ(Var(menu, var::maxMenu), c.last);
        // The palette menu is only checked for its opening values. It is destroyed and the loop
        // moves on without presses.
        if (c.object == object::ShaderMenu) {
            CallBuiltinNamed("instance_destroy", {SValue::Real(menu->id)});
            continue;
        }
        const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
        Press(menu, 1, 0, 0);
        EXPECT_EQ(Var(menu, var::cursorAt), c.last);
        Press(menu, 0, 1, 0);
        EXPECT_EQ(Var(menu, var::cursorAt), 0);
        Press(menu, 1, 1, 0);  // both at once: back where it was, two move sounds
        EXPECT_EQ(Var(menu, var::cursorAt), 0);
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds + 4);
        EXPECT_TRUE(Exists(menu));
        CallBuiltinNamed("instance_destroy", {SValue::Real(menu->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// With no presses, powan grows by 0.4 per step and stops at 1.2, while wholePowan counts 3, 2, 1,
// 0 and wholePowan2 counts 1, 0, 0, 0. A move sets powan back to 0 and powanx to 1.
TEST_F(Menus, ThePopInSettlesAndEveryMoveRestartsTheSlide) {
    Boot();
    CInstance* menu = Open(object::OptionMenu);
    const double powan[] = {0.4, 0.8, 1.2, 1.2};
    const double title[] = {3, 2, 1, 0}, items[] = {1, 0, 0, 0};
    for (int n = 0; n < 4; ++n) {
        Press(menu, 0, 0, 0);
        EXPECT_NEAR(Var(menu, var::powan), powan[n], 1e-9) << n;
        EXPECT_EQ(Var(menu, var::wholePowan), title[n]) << n;
        EXPECT_EQ(Var(menu, var::wholePowan2), items[n]) << n;
    }
    Press(menu, 0, 1, 0);
    EXPECT_EQ(Var(menu, var::powan), 0);
    EXPECT_EQ(Var(menu, var::powanx), 1);
}

// Each case puts the pause cursor on an item and confirms with a cancel in the same step. The
// pause menu must be gone, exactly one menu of the expected kind must exist, and pauseInput must
// stay 0. For the confirmation dialog, its confirmType must match the item. A confirmType of -1
// means there is nothing to check.
TEST_F(Menus, PauseMenuItemsHandOverToOneScreen) {
    const struct {
        double item, pc, android, tablet;
        int32_t opened;
        double confirmType;
    } cases[] = {
        {1, 0, 0, 0, object::ConfirmMenu, 0},     {2, 0, 0, 0, object::ConfirmMenu, 1},
        {3, 0, 0, 0, object::ShaderMenu, -1},     {4, 0, 0, 0, object::RecordMenu, -1},
        {5, 0, 1, 1, object::OptionMenuAndroid, -1}, {5, 1, 0, 1, object::OptionMenuPC, -1},
        {5, 0, 0, 1, object::OptionMenuIpad, -1}, {5, 0, 0, 0, object::OptionMenu, -1},
        {6, 1, 0, 0, object::ConfirmMenu, 4},
    };
    Boot();
    for (const auto& c : cases) {
        // The trace carries the item and the expected object, so a failing case can be told apart.
        SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.opened));
        SetGlobal(var::isPC, c.pc);
        SetGlobal(var::isAndroid, c.android);
        SetGlobal(var::isTablet, c.tablet);
        CInstance* pause = Open(object::objPauseMenu);
        SetVar(pause, var::cursorAt, c.item);
        Press(pause, 0, 0, 1, 1);  // a cancel in the same step is dropped
        EXPECT_FALSE(Exists(pause));
        CInstance* next = TheMenu();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->objectIndex, c.opened);
        EXPECT_EQ(GlobalReal(var::pauseInput), 0);
        if (c.confirmType >= 0) { EXPECT_EQ(Var(next, var::confirmType), c.confirmType); }
        CallBuiltinNamed("instance_destroy", {SValue::Real(next->id)});
    }
}

// The columns are: cursor item, presses (up, cancel), globals written after opening (pauseInput,
// isPaused, pTimeStop), then the expected move sounds, audio_resume_all calls and
// audio_pause_sound calls.
TEST_F(Menus, ResumeCancelAndTheEndOfThePauseCloseThePauseMenu) {
    Boot();
    CountCalls();
    const struct {
        double item, up, cancel, pauseInput, paused, timeStop;
        int sounds, resumes, musicHeld;
    } cases[] = {
        {0, 1, 0, 0, 1, 0, 1, 1, 0},  // resume: the go-back sound
        {3, 0, 1, 0, 1, 0, 0, 1, 0},  // cancel: silent
        {3, 0, 0, 1, 1, 0, 0, 1, 0},  // a new pause request
        {3, 0, 0, 0, 0, 0, 0, 1, 0},  // the pause cleared by someone else
        {0, 1, 0, 0, 1, 1, 1, 1, 1},  // in a time stop the music stays paused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        SetGlobal(var::isPaused, 1);
        SetGlobal(var::pauseInput, 0);
        CInstance* pause = Open(object::objPauseMenu);
        // The counters are cleared after Open, so calls made by the menu's Create event are not
        // counted.
        for (int& n : g_calls) n = 0;
        SetVar(pause, var::cursorAt, c.item);
        SetGlobal(var::pauseInput, c.pauseInput);
        SetGlobal(var::isPaused, c.paused);
        SetGlobal(var::pTimeStop, c.timeStop);
        const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
        // The globals are written just before this one Begin Step. The step must see the request,
        // the cleared pause or the time stop, and close the menu on it.
        Press(pause, 0, 0, c.up, c.cancel);
        EXPECT_FALSE(Exists(pause));
        EXPECT_EQ(TheMenu(), nullptr);
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds + c.sounds);
        EXPECT_EQ(g_calls[kResumeAll], c.resumes);
        EXPECT_EQ(g_calls[kPauseSound], c.musicHeld);
    }
    // Without a request and still paused it stays.
    SetGlobal(var::isPaused, 1);
    SetGlobal(var::pauseInput, 0);
    // The same menu with no request and the pause still set must survive one step.
    CInstance* pause = Open(object::objPauseMenu);
    Press(pause, 0, 0, 0);
    EXPECT_TRUE(Exists(pause));
}

// Each case opens the pause menu in rmMenu, where atSurface is 1, and confirms item 1 or item 2.
// The pause menu closes with no confirmation dialog, and the next frame is in rmMain or rmPlayMenu
// respectively. area becomes 1 only for rmMain. Boot and End run per case because the room
// changes.
TEST_F(Menus, AtTheSurfaceQuickStartAndStyleSelectNeedNoConfirmation) {
    for (const auto& [item, room] : {std::pair{1.0, room::rmMain}, std::pair{2.0, room::rmPlayMenu}}) {
        Boot(room::rmMenu);
        CInstance* pause = Open(object::objPauseMenu);
        EXPECT_EQ(Var(pause, var::atSurface), 1);
        SetVar(pause, var::cursorAt, item);
        Press(pause, 0, 0, 1);
        EXPECT_FALSE(Exists(pause));  // the reset cleared the pause
        EXPECT_EQ(TheMenu(), nullptr);
        Frames(1);
        EXPECT_EQ(Room_CurrentIndex, room);
        EXPECT_EQ(GlobalReal(var::area), room == room::rmMain ? 1 : 0);
        End();
    }
}

// The held flags dLeft and dRight are written, not the pressed ones, and cleared after the step.
// With debugMode 0 the pause menu stays. With debugMode 1 it is replaced by DebugMenu.
TEST_F(Menus, DebugModeOpensTheDebugMenuWithBothArrowsHeld) {
    Boot();
    for (double debug : {0.0, 1.0}) {
        SetGlobal(var::debugMode, debug);
        CInstance* pause = Open(object::objPauseMenu);
        SetGlobal(var::dLeft, 1);
        SetGlobal(var::dRight, 1);
        Press(pause, 0, 0, 0);
        SetGlobal(var::dLeft, 0);
        SetGlobal(var::dRight, 0);
        CInstance* menu = TheMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectIndex, debug > 0 ? object::DebugMenu : object::objPauseMenu);
        CallBuiltinNamed("instance_destroy", {SValue::Real(menu->id)});
    }
}

// ---- confirmation -------------------------------------------------------------------------

TEST_F(Menus, NoAndCancelReturnToTheItemThatAsked) {
    // Each confirmation type returns to the pause item that opened it: 0 to 1, 1 to 2, 4 to 6.
    // "No" is cursor 1 confirmed, with one sound. Cancel is silent.
    Boot();
    const struct {
        double type, item;
    } cases[] = {{0, 1}, {1, 2}, {4, 6}};
    for (const auto& c : cases) {
        for (bool cancel : {false, true}) {
            SCOPED_TRACE(std::to_string(c.type) + (cancel ? " cancel" : " no"));
            CInstance* dialog = Open(object::ConfirmMenu);
            SetVar(dialog, var::confirmType, c.type);
            const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
            if (cancel) {
                Press(dialog, 0, 0, 0, 1);
            } else {
                SetVar(dialog, var::cursorAt, 1);
                Press(dialog, 0, 0, 1);
            }
            CInstance* pause = TheMenu();
            ASSERT_NE(pause, nullptr);
            EXPECT_EQ(pause->objectIndex, object::objPauseMenu);
            EXPECT_EQ(Var(pause, var::cursorAt), c.item);
            EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds + (cancel ? 0 : 1));
            CallBuiltinNamed("instance_destroy", {SValue::Real(pause->id)});
        }
    }
}

// Confirming type 1 on the dialog's first step clears the pause and removes every menu. The next
// frame is in rmPlayMenu.
TEST_F(Menus, YesAbandonsTheRunForTheStyleChoice) {
    Boot();
    CInstance* dialog = Open(object::ConfirmMenu);
    SetVar(dialog, var::confirmType, 1);
    Press(dialog, 0, 0, 1, 1);  // yes on the first step; the cancel is dropped
    EXPECT_FALSE(Exists(dialog));
    EXPECT_EQ(TheMenu(), nullptr);
    EXPECT_EQ(GlobalReal(var::isPaused), 0);
    Frames(1);
    EXPECT_EQ(Room_CurrentIndex, room::rmPlayMenu);
}

// A pause request arriving while the dialog is open closes it. audio_resume_all is never called.
// audio_resume_sound is called once, or not at all when a time stop holds.
TEST_F(Menus, ADialogClosedByTheEndOfThePauseResumesOnlyTheMusic) {
    Boot();
    CountCalls();
    for (double timeStop : {0.0, 1.0}) {
        CInstance* dialog = Open(object::ConfirmMenu);
        for (int& n : g_calls) n = 0;
        SetGlobal(var::pTimeStop, timeStop);
        SetGlobal(var::pauseInput, 1);
        Press(dialog, 0, 0, 0);
        SetGlobal(var::pauseInput, 0);
        EXPECT_FALSE(Exists(dialog));
        EXPECT_EQ(g_calls[kResumeAll], 0);
        EXPECT_EQ(g_calls[kResumeSound], timeStop > 0 ? 0 : 1);
    }
}

// ---- option screens -----------------------------------------------------------------------

TEST_F(Menus, OptionTogglesShowAndSaveAtOnce) {
    // Each case stores a flag as 1, confirms its item and expects -1, with the key written to
    // save.ini at once. The entry's text is rebuilt from the labels set here, giving "LABEL: OFF",
    // and the screen stays open.
    Boot();
    const struct {
        int32_t object;
        double item;
        int32_t flag;
        const char* key;
    } cases[] = {
        {object::OptionMenu, 2, var::touchButtonShow, "touchShow=\"-1.000000\""},
        {object::OptionMenu, 3, var::showTimer, "showtimer=\"-1.000000\""},
        {object::OptionMenuIpad, 4, var::lowSpec, "lowSpec=\"-1.000000\""},
        {object::OptionMenuAndroid, 2, var::touchButtonShow, "touchShow=\"-1.000000\""},
        {object::OptionMenuPC, 2, var::showTimer, "showtimer=\"-1.000000\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        SetGlobal(var::isAndroid, c.object == object::OptionMenuAndroid ? 1 : 0);
        SetGlobal(c.flag, 1);
        CInstance* screen = Open(c.object);
        // The label texts are given before the press, because the entry text is built from them.
        for (int32_t label : {var::bgmText, var::buttonsText, var::timerText, var::lowSpecText, var::volumeText})
            SetVar(screen, label, S("LABEL"));
        SetVar(screen, var::onText, S("ON"));
        SetVar(screen, var::offText, S("OFF"));
        SetVar(screen, var::cursorAt, c.item);
        Press(screen, 0, 0, 1);
        EXPECT_EQ(GlobalReal(c.flag), -1);
        EXPECT_NE(Saved().find(c.key), std::string::npos) << Saved();
        EXPECT_EQ(Text(Get(screen, var::pauseMenu, int32_t(c.item))), "LABEL: OFF");
        EXPECT_TRUE(Exists(screen));
        CallBuiltinNamed("instance_destroy", {SValue::Real(screen->id)});
    }
    // A damaged stored flag still switches: above one half it turns off, any
    // other value (a 0 among them) turns on, on every screen with the flag.
    const struct {
        int32_t object;
        double item;
        int32_t flag;
    } flags[] = {
        {object::OptionMenu, 1, var::noBgm},         {object::OptionMenu, 2, var::touchButtonShow},
        {object::OptionMenu, 3, var::showTimer},     {object::OptionMenuIpad, 4, var::lowSpec},
        {object::ButtonMenu, 1, var::touchButtonShow},
    };
    for (const auto& f : flags) {
        // Pairs of stored value and expected value after one confirm: 0 to 1, 0.3 to 1, 2 to -1,
        // -1 to 1, 1 to -1.
        for (auto [stored, next] : {std::pair{0.0, 1.0}, {0.3, 1.0}, {2.0, -1.0}, {-1.0, 1.0}, {1.0, -1.0}}) {
            SCOPED_TRACE(std::to_string(f.object) + " " + std::to_string(f.flag) + " " + std::to_string(stored));
            SetGlobal(var::isAndroid, 0);
            SetGlobal(f.flag, stored);
            CInstance* screen = Open(f.object);
            SetVar(screen, var::cursorAt, f.item);
            Press(screen, 0, 0, 1);
            EXPECT_EQ(GlobalReal(f.flag), next);
            // Only destroyed if the confirm left it open.
            if (Exists(screen)) CallBuiltinNamed("instance_destroy", {SValue::Real(screen->id)});
        }
    }
}

// The music item confirmed again and again from a damaged stored flag never
// leaves more than one voice of the music.
TEST_F(Menus, MusicConfirmedManyTimesNeverDoublesTheMusic) {
    Boot();
    // static, so the captureless lambdas below can reach it and still convert to the built-in's
    // function type.
    static int voices = 0;
    Function_Replace("audio_play_sound", [](SValue& r, CInstance*, CInstance*, int argc, SValue* argv) {
        // Only plays of the current bgm count as a voice. A stop of it drops the count to 0.
        if (argc > 0 && argv[0].ToReal() == GlobalReal(var::bgm)) ++voices;
        r.SetReal(0);
    });
    Function_Replace("audio_stop_sound", [](SValue& r, CInstance*, CInstance*, int argc, SValue* argv) {
        if (argc > 0 && argv[0].ToReal() == GlobalReal(var::bgm)) voices = 0;
        r.SetReal(0);
    });
    SetGlobal(var::area, 1);
    for (double stored : {0.0, 0.3, 2.0}) {
        SCOPED_TRACE(stored);
        voices = 0;
        SetGlobal(var::noBgm, stored);
        CInstance* screen = Open(object::OptionMenu);
        // Seven confirms in a row flip noBgm back and forth. After each one there must be one
        // voice while noBgm is at most 0.5, none while it is above, and never two.
        for (int press = 0; press < 7; ++press) {
            SetVar(screen, var::cursorAt, 1);
            Press(screen, 0, 0, 1);
            EXPECT_LE(voices, 1) << press;
            EXPECT_EQ(voices, GlobalReal(var::noBgm) > 0.5 ? 0 : 1) << press;
        }
        CallBuiltinNamed("instance_destroy", {SValue::Real(screen->id)});
    }
}

// The volume shows as tenths and drops by one tenth per confirm. Example from 0.6: shown 5, 4, 3,
// 2, 1, 0, then 0 wraps to full (10), then 9. So 0.9 is what save.ini holds at the end.
TEST_F(Menus, TheVolumeStepsDownAndWrapsToFull) {
    Boot();
    SetGlobal(var::isPC, 1);
    SetGlobal(var::masterGain, 0.6);
    CInstance* screen = Open(object::OptionMenuPC);
    SetVar(screen, var::volumeText, S("VOL"));
    SetVar(screen, var::cursorAt, 3);
    for (const char* shown : {"VOL: 5", "VOL: 4", "VOL: 3", "VOL: 2", "VOL: 1", "VOL: 0", "VOL: 10", "VOL: 9"}) {
        Press(screen, 0, 0, 1);
        EXPECT_EQ(Text(Get(screen, var::pauseMenu, 3)), shown);
    }
    EXPECT_NE(Saved().find("masterGain=\"0.900000\""), std::string::npos) << Saved();
}

// Cases: noBgm -1 switched off stops the music once. noBgm 1 switched on in area 1 plays it and
// pauses it at once. In area 5 nothing plays unless fightStarted is set.
TEST_F(Menus, MusicOnStartsTheAreaMusicHeldPausedExceptBeforeTheLastFight) {
    Boot();
    CountCalls();
    const struct {
        double noBgm, area, fight;
        int plays, stops;
    } cases[] = {{-1, 1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, 5, 0, 0, 0}, {1, 5, 1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.noBgm) + " area " + std::to_string(c.area));
        for (int& n : g_calls) n = 0;
        // Only calls naming the bgm count, read again for each case.
        g_countedSound = GlobalReal(var::bgm);  // the music, not the menu's confirm sound
        SetGlobal(var::noBgm, c.noBgm);
        SetGlobal(var::area, c.area);
        SetGlobal(var::fightStarted, c.fight);
        CInstance* screen = Open(object::OptionMenu);
        SetVar(screen, var::cursorAt, 1);
        Press(screen, 0, 0, 1);
        // Each confirm negates the stored flag: -1 becomes 1, and 1 becomes -1.
        EXPECT_EQ(GlobalReal(var::noBgm), -c.noBgm);
        EXPECT_EQ(g_calls[kPlaySound], c.plays);
        EXPECT_EQ(g_calls[kPauseSound], c.plays);
        EXPECT_EQ(g_calls[kStopSound], c.stops);
        CallBuiltinNamed("instance_destroy", {SValue::Real(screen->id)});
    }
    // Set back so later counting in this test counts every sound.
    g_countedSound = -1;
    EXPECT_NE(Saved().find("nobgm=\"-1.000000\""), std::string::npos) << Saved();
}

// Cases: OptionMenu item 0, or a cancel on OptionMenuPC, go back to the pause menu at item 5.
// OptionMenuPC item 4 opens DisplayMenu. Item 4 of OptionMenu, or item 5 of OptionMenuIpad, opens
// LanguageMenu. OptionMenuAndroid item 2 on an Android tablet opens ButtonMenu. Every new screen
// opens with its cursor at 0.
TEST_F(Menus, OptionScreensOpenTheirSubScreensAndGoBackToOptions) {
    Boot();
    const struct {
        int32_t object;
        double item, androidTablet, cancel;
        int32_t opened;
        double cursor;
    } cases[] = {
        {object::OptionMenu, 0, 0, 0, object::objPauseMenu, 5},      {object::OptionMenuPC, 3, 0, 1, object::objPauseMenu, 5},
        {object::OptionMenuPC, 4, 0, 0, object::DisplayMenu, 0},     {object::OptionMenu, 4, 0, 0, object::LanguageMenu, 0},
        {object::OptionMenuAndroid, 2, 1, 0, object::ButtonMenu, 0}, {object::OptionMenuIpad, 5, 0, 0, object::LanguageMenu, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.object) + " " + std::to_string(c.item));
        SetGlobal(var::isAndroid, c.object == object::OptionMenuAndroid ? 1 : 0);
        SetGlobal(var::isAndroidTablet, c.androidTablet);
        CInstance* screen = Open(c.object);
        SetVar(screen, var::cursorAt, c.item);
        // A cancel case sends no confirm, so the cancel alone decides.
        Press(screen, 0, 0, c.cancel > 0 ? 0 : 1, c.cancel);
        CInstance* next = TheMenu();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->objectIndex, c.opened);
        EXPECT_EQ(Var(next, var::cursorAt), c.cursor);
        CallBuiltinNamed("instance_destroy", {SValue::Real(next->id)});
    }
}

// ---- display, buttons, language ---------------------------------------------------------------

TEST_F(Menus, DisplayChoicesCycleAndSave) {
    // Items 1, 4, 5 and 2 are confirmed in that order. pcbgNum 3 at its maximum 3 wraps to 0.
    // Rotation 3 wraps to 0. vsync 1 becomes -1. The scale steps from 2 to 2.5 only when windowed.
    Boot();
    SetGlobal(var::isPC, 1);
    SetGlobal(var::pcbgNum, 3);
    SetGlobal(var::pcbgMax, 3);
    SetGlobal(var::pcDispScale, 2);
    SetGlobal(var::tateRotation, 3);
    SetGlobal(var::disp4x3, -1);
    SetGlobal(var::pcVsync, 1);
    CInstance* screen = Open(object::DisplayMenu);
    for (double item : {1, 4, 5, 2}) {
        SetVar(screen, var::cursorAt, item);
        Press(screen, 0, 0, 1);
    }
    EXPECT_EQ(GlobalReal(var::pcbgNum), 0);
    EXPECT_EQ(GlobalReal(var::tateRotation), 0);
    EXPECT_EQ(GlobalReal(var::disp4x3), 1);
    EXPECT_EQ(GlobalReal(var::windowWidth), 760);
    EXPECT_EQ(GlobalReal(var::windowHeight), 568);
    EXPECT_EQ(GlobalReal(var::pcVsync), -1);
    // The controller's alarm 8 is set to 2 by the display changes.
    EXPECT_EQ(Alarm(m_controller, 8), 2);
    const bool full = CallBuiltinNamed("window_get_fullscreen", {}).ToBool();
    EXPECT_EQ(GlobalReal(var::pcDispScale), full ? 2 : 2.5);  // full screen keeps the scale but still saves it
    const std::string saved = Saved();
    for (const char* line : {"pcbgNum=\"0.000000\"", "taterotation=\"0.000000\"", "vsync=\"-1.000000\"", "pcDispScale="})
        EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
    // Cancel returns to the PC option screen on its display item, 4.
    Press(screen, 0, 0, 0, 1);
    CInstance* back = TheMenu();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->objectIndex, object::OptionMenuPC);
    EXPECT_EQ(Var(back, var::cursorAt), 4);
}

// Cases, as start, left, right, after: right adds 2 but brings 48 to 50 and leaves 50 at 50. From
// 49 it reaches 51, and 51 stays 51. Left takes away 2: 0 becomes -2, and -2 becomes -4. Every
// press plays one sound and leaves the cursor at 0.
TEST_F(Menus, TheButtonOffsetStopsAt50InwardAndIsSavedOnlyOnConfirm) {
    Boot();
    const struct {
        double start, left, right, after;
    } cases[] = {{48, 0, 1, 50}, {50, 0, 1, 50}, {49, 0, 1, 51}, {51, 0, 1, 51}, {0, 1, 0, -2}, {-2, 1, 0, -4}};
    CInstance* screen = Open(object::ButtonAdjustMenu);
    for (const auto& c : cases) {
        SetGlobal(var::tabletButtonAdjustx, c.start);
        const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
        Press(screen, c.left, c.right, 0);
        EXPECT_EQ(GlobalReal(var::tabletButtonAdjustx), c.after) << c.start;
        EXPECT_EQ(Var(screen, var::cursorAt), 0);
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds + 1);
    }
    // Cancel writes no save file and returns to ButtonMenu at item 2.
    Press(screen, 0, 0, 0, 1);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "save.ini"));
    CInstance* buttons = TheMenu();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->objectIndex, object::ButtonMenu);
    EXPECT_EQ(Var(buttons, var::cursorAt), 2);
    // Into the adjust screen again (its cursor given as 2, wrapped to 0), then confirm.
    Press(buttons, 0, 0, 1);
    screen = TheMenu();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectIndex, object::ButtonAdjustMenu);
    EXPECT_EQ(Var(screen, var::cursorAt), 2);
    // Confirming on the adjust screen saves the offset of -4 reached above and returns to
    // ButtonMenu.
    Press(screen, 0, 0, 1);
    EXPECT_NE(Saved().find("tabletButtonAdjustx=\"-4.000000\""), std::string::npos) << Saved();
    ASSERT_NE(TheMenu(), nullptr);
    EXPECT_EQ(TheMenu()->objectIndex, object::ButtonMenu);
}

// Whatever a settings menu stores, the next start loads back unchanged: each
// menu is driven to the ends of what it can store (from the values the load
// keeps), then the save file is read as at a start. The load must keep the
// stored text, say nothing and give the global the stored value.
TEST_F(Menus, EverySettingAMenuStoresLoadsBackUnchanged) {
    // Each case clears every menu, writes a fresh save file, sets its globals and drives one menu.
    // It checks what was stored, then overwrites the global and runs scrLoadSave as a start would.
    // The stored text must be unchanged, nothing must be logged about save.ini, and the global
    // must equal the stored value.
    Boot();
    struct Case {
        const char* what;
        int32_t menu;
        double cursor;
        // left and right are both 0 for menus that change on a confirm. confirm is false for the
        // palette menu, which stores on the move itself.
        double left, right;  // presses before the confirm (none for the menus that store on a move)
        bool confirm;
        std::vector<std::pair<int32_t, double>> state;  // globals set before the menu opens
        const char* section;
        const char* key;
        int32_t global;
        bool desktop;  // the menu and the load on the computer
    };
    // 4e-6 below 0.1 still prints as 0.099996 with six decimals.
    const double tiny = 4e-6;  // under the comparisons' margin
    const Case cases[] = {
        {"offset held at 51", object::ButtonAdjustMenu, 0, 0, 1, true, {{var::tabletButtonAdjustx, 51}}, "option", "tabletButtonAdjustx", var::tabletButtonAdjustx, false},
        {"offset 48 in to 50", object::ButtonAdjustMenu, 0, 0, 1, true, {{var::tabletButtonAdjustx, 48}}, "option", "tabletButtonAdjustx", var::tabletButtonAdjustx, false},
        {"offset -160 out", object::ButtonAdjustMenu, 0, 1, 0, true, {{var::tabletButtonAdjustx, -160}}, "option", "tabletButtonAdjustx", var::tabletButtonAdjustx, false},
        {"offset -400 out", object::ButtonAdjustMenu, 0, 1, 0, true, {{var::tabletButtonAdjustx, -400}}, "option", "tabletButtonAdjustx", var::tabletButtonAdjustx, false},
        {"volume 0.1 to the remainder", object::OptionMenuPC, 3, 0, 0, true, {{var::masterGain, 0.1}}, "option", "masterGain", var::masterGain, true},
        {"volume from a read-back 0.3 to just under 0", object::OptionMenuPC, 3, 0, 0, true, {{var::masterGain, 0.19999999999999998 - 0.1}}, "option", "masterGain", var::masterGain, true},
        {"volume a stored 0.099996 to below 0", object::OptionMenuPC, 3, 0, 0, true, {{var::masterGain, 0.1 - tiny}}, "option", "masterGain", var::masterGain, true},
        {"volume 0 wraps to full", object::OptionMenuPC, 3, 0, 0, true, {{var::masterGain, 0}}, "option", "masterGain", var::masterGain, true},
        {"scale 3 to 3.5", object::DisplayMenu, 2, 0, 0, true, {{var::pcDispScale, 3}}, "option", "pcDispScale", var::pcDispScale, true},
        {"scale 3.5 wraps to 1", object::DisplayMenu, 2, 0, 0, true, {{var::pcDispScale, 3.5}}, "option", "pcDispScale", var::pcDispScale, true},
        {"border 2 to the last", object::DisplayMenu, 1, 0, 0, true, {{var::pcbgNum, 2}, {var::pcbgMax, 3}}, "option", "pcbgNum", var::pcbgNum, true},
        {"border wraps to 0", object::DisplayMenu, 1, 0, 0, true, {{var::pcbgNum, 3}, {var::pcbgMax, 3}}, "option", "pcbgNum", var::pcbgNum, true},
        {"rotation 2 to 3", object::DisplayMenu, 4, 0, 0, true, {{var::tateRotation, 2}}, "option", "taterotation", var::tateRotation, true},
        {"rotation wraps to 0", object::DisplayMenu, 4, 0, 0, true, {{var::tateRotation, 3}}, "option", "taterotation", var::tateRotation, true},
        {"full screen switched", object::DisplayMenu, 3, 0, 0, true, {}, "option", "fullscreenSet", var::fullscreenSet, true},
        {"full screen switched back", object::DisplayMenu, 3, 0, 0, true, {}, "option", "fullscreenSet", var::fullscreenSet, true},
        {"vsync off", object::DisplayMenu, 5, 0, 0, true, {{var::pcVsync, 1}}, "option", "vsync", var::pcVsync, true},
        {"vsync on", object::DisplayMenu, 5, 0, 0, true, {{var::pcVsync, -1}}, "option", "vsync", var::pcVsync, true},
        {"palette 36 to the last earned", object::ShaderMenu, 0, 0, 1, false, {{var::shaderArUnlocked, 37}, {var::shaderType, 36}}, "stats", "shader", var::shaderType, false},
        {"palette wraps to 0", object::ShaderMenu, 0, 0, 1, false, {{var::shaderArUnlocked, 37}, {var::shaderType, 37}}, "stats", "shader", var::shaderType, false},
        {"palette 0 back to the last earned", object::ShaderMenu, 0, 1, 0, false, {{var::shaderArUnlocked, 37}, {var::shaderType, 0}}, "stats", "shader", var::shaderType, false},
        {"music off", object::OptionMenu, 1, 0, 0, true, {{var::noBgm, -1}}, "stats", "nobgm", var::noBgm, false},
        {"music on", object::OptionMenu, 1, 0, 0, true, {{var::noBgm, 1}}, "stats", "nobgm", var::noBgm, false},
        {"buttons hidden", object::OptionMenu, 2, 0, 0, true, {{var::touchButtonShow, 1}}, "option", "touchShow", var::touchButtonShow, false},
        {"buttons shown from their screen", object::ButtonMenu, 1, 0, 0, true, {{var::touchButtonShow, -1}}, "option", "touchShow", var::touchButtonShow, false},
        {"timer shown", object::OptionMenu, 3, 0, 0, true, {{var::showTimer, -1}}, "option", "showtimer", var::showTimer, false},
        {"timer hidden", object::OptionMenu, 3, 0, 0, true, {{var::showTimer, 1}}, "option", "showtimer", var::showTimer, false},
        {"low spec on", object::OptionMenuIpad, 4, 0, 0, true, {{var::lowSpec, -1}}, "option", "lowSpec", var::lowSpec, false},
        {"low spec off", object::OptionMenuIpad, 4, 0, 0, true, {{var::lowSpec, 1}}, "option", "lowSpec", var::lowSpec, false},
        {"the first style", object::PlayMenu, 0, 0, 0, true, {{var::playStyle, 0}, {var::styleUnlock, 4}}, "stats", "style", var::playStyle, false},
        {"the last style", object::PlayMenu, 4, 0, 0, true, {{var::playStyle, 4}, {var::styleUnlock, 4}}, "stats", "style", var::playStyle, false},
        {"hard mode on", object::PlayMenu, 0, 1, 0, true, {{var::playStyle, 0}, {var::styleUnlock, 4}, {var::hardUnlocked, 1}, {var::hardMode, -1}}, "option", "hardMode", var::hardMode, false},
        {"hard mode off", object::PlayMenu, 0, 1, 0, true, {{var::playStyle, 0}, {var::styleUnlock, 4}, {var::hardUnlocked, 1}, {var::hardMode, 1}}, "option", "hardMode", var::hardMode, false},
        {"the first language", object::LanguageMenu, 1, 0, 0, true, {}, "option", "globalLanguage", var::globalLanguage, false},
        {"the last language", object::LanguageMenu, 9, 0, 0, true, {}, "option", "globalLanguage", var::globalLanguage, false},
    };
    // Scans save.ini line by line, dropping a trailing \r and tracking the current [section]. In
    // the wanted section it returns the text between key=" and the final quote. Example:
    // vsync="-1.000000" is 17 characters, so the result is substr(7, 9), which is -1.000000. It
    // returns "(none)" when the key is absent.
    const auto stored = [&](const char* section, const char* key) {
        std::istringstream lines(Saved());
        std::string current;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > 1 && line.front() == '[') current = line.substr(1, line.size() - 2);
            else if (current == section && line.rfind(std::string(key) + "=\"", 0) == 0)
                return line.substr(std::strlen(key) + 2, line.size() - std::strlen(key) - 3);
        }
        return std::string("(none)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Menus left by an earlier case, including the screen a confirm went back to and any
        // PlayMenu, are removed so TheMenu and the new menu start alone.
        for (int32_t object : kMenus)
            while (CInstance* left = FirstOf(object)) CallBuiltinNamed("instance_destroy", {SValue::Real(left->id)});
        while (CInstance* left = FirstOf(object::PlayMenu)) CallBuiltinNamed("instance_destroy", {SValue::Real(left->id)});
        // The file is replaced by one holding only fullscreenreset, so each case's check sees only
        // what its own menu wrote.
        std::filesystem::remove(m_folder / "save.ini");
        // The computer's one-time full-screen reset is behind it.
        std::ofstream(m_folder / "save.ini") << "[option]\r\nfullscreenreset=\"-1.000000\"\r\n";
        SetGlobal(var::isPC, c.desktop ? 1 : 0);
        SetGlobal(var::isAndroid, 0);
        for (const auto& [slot, value] : c.state) SetGlobal(slot, value);
        CInstance* screen = Open(c.menu);
        ASSERT_NE(screen, nullptr);
        for (int32_t label : {var::bgmText, var::buttonsText, var::timerText, var::lowSpecText, var::volumeText})
            SetVar(screen, label, S("LABEL"));
        SetVar(screen, var::cursorAt, c.cursor);
        // Moves come first. A confirm follows as a separate step.
        if (c.left + c.right > 0) Press(screen, c.left, c.right, 0);
        if (c.confirm) Press(screen, 0, 0, 1);
        // The global is read after the menu, as the value the load must bring back.
        const SValue chosen = Global(c.global);
        const std::string text = stored(c.section, c.key);
        ASSERT_NE(text, "(none)") << Saved();
        // What the menu set is stored (to six decimals); the full-screen entry
        // stores the window's state, which the load brings back.
        if (chosen.Kind() == VALUE_STRING) EXPECT_EQ(text, Text(chosen));
        else if (c.global != var::fullscreenSet) EXPECT_NEAR(std::stod(text), chosen.ToReal(), 5e-7) << text;

        // The next start reads the file.
        SetGlobal(c.global, chosen.Kind() == VALUE_STRING ? S("none") : SValue::Real(12345));
        SetGlobal(var::initTimes, 2);
        // Captures log lines while the load runs. No line may mention save.ini.
        LogLines log;
        RunScript(code::vnx_Script_scrLoadSave, m_controller);
        EXPECT_EQ(log.Count("save.ini:"), 0) << log.All();
        // The load must not rewrite the entry it read.
        EXPECT_EQ(stored(c.section, c.key), text);
        if (chosen.Kind() == VALUE_STRING) EXPECT_EQ(Text(Global(c.global)), text);
        else EXPECT_EQ(GlobalReal(c.global), std::stod(text));
    }
}

// Each case opens the language screen and presses left from item 0, wrapping to item 9 and its
// text. It then confirms item 2, which sets "japanese". The way back depends on the flags, checked
// in this order: Android, then PC, then tablet, each to item 5, and otherwise OptionMenu at item
// 4.
TEST_F(Menus, ALanguageIsSavedAndTheWayBackFollowsThePlatform) {
    Boot();
    const struct {
        double android, pc, tablet;
        int32_t back;
        double cursor;
    } cases[] = {{1, 1, 1, object::OptionMenuAndroid, 5}, {0, 1, 1, object::OptionMenuPC, 5},
                 {0, 0, 1, object::OptionMenuIpad, 5},    {0, 0, 0, object::OptionMenu, 4}};
    for (const auto& c : cases) {
        SetGlobal(var::isAndroid, c.android);
        SetGlobal(var::isPC, c.pc);
        SetGlobal(var::isTablet, c.tablet);
        CInstance* screen = Open(object::LanguageMenu);
        Press(screen, 1, 0, 0);  // from back to the last language
        EXPECT_EQ(Text(Get(screen, var::pauseMenu, 9)), "РУССКИЙ");
        SetVar(screen, var::cursorAt, 2);
        Press(screen, 0, 0, 1);
        EXPECT_EQ(Text(Global(var::globalLanguage)), "japanese");
        CInstance* back = TheMenu();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->objectIndex, c.back);
        EXPECT_EQ(Var(back, var::cursorAt), c.cursor);
        CallBuiltinNamed("instance_destroy", {SValue::Real(back->id)});
    }
    EXPECT_NE(Saved().find("globalLanguage=\"japanese\""), std::string::npos) << Saved();
    // Cancel writes nothing.
    SetGlobal(var::globalLanguage, S("german"));
    CInstance* screen = Open(object::LanguageMenu);
    SetVar(screen, var::cursorAt, 7);
    Press(screen, 0, 0, 0, 1);
    EXPECT_EQ(Text(Global(var::globalLanguage)), "german");
}

// ---- palette menu -------------------------------------------------------------------------

TEST_F(Menus, PalettesWrapOverTheEarnedOnesAndRepeatWhileHeld) {
    // With palettes 0 to 3 earned and 3 chosen, right wraps to 0 and sets powanx to 4. Left then
    // wraps back to 3, which is saved at once.
    Boot();
    SetGlobal(var::shaderArUnlocked, 3);
    SetGlobal(var::shaderType, 3);
    CInstance* menu = Open(object::ShaderMenu);
    Press(menu, 0, 1, 0);
    EXPECT_EQ(GlobalReal(var::shaderType), 0);
    EXPECT_EQ(Var(menu, var::powanx), 4);
    Press(menu, 1, 0, 0);
    EXPECT_EQ(GlobalReal(var::shaderType), 3);
    EXPECT_NE(Saved().find("shader=\"3.000000\""), std::string::npos) << Saved();

    // Held right: the press, then once more at the 30th step and every 8 after.
    SetGlobal(var::shaderType, 0);
    SetVar(menu, var::buttonHold, 0);
    SetGlobal(var::dRight, 1);
    std::vector<int> changes;
    double last = 0;
    for (int step = 1; step <= 46; ++step) {
        Press(menu, 0, step == 1 ? 1 : 0, 0);
        if (GlobalReal(var::shaderType) != last) changes.push_back(step);
        last = GlobalReal(var::shaderType);
    }
    EXPECT_EQ(changes, (std::vector<int>{1, 30, 38, 46}));
    // Left pressed while right is held: one change left and the hold cleared.
    SetGlobal(var::dLeft, 1);
    // Left pressed with right still held moves once and clears buttonHold, so the repeat starts
    // over.
    Press(menu, 1, 0, 0);
    EXPECT_EQ(Var(menu, var::buttonHold), 0);
    SetGlobal(var::dLeft, 0);
    SetGlobal(var::dRight, 0);

    // With only palette 0 earned it stays 0, still sounding and saving.
    SetGlobal(var::shaderArUnlocked, 0);
    SetGlobal(var::shaderType, 0);
    std::filesystem::remove(m_folder / "save.ini");
    const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
    Press(menu, 1, 0, 0);
    EXPECT_EQ(GlobalReal(var::shaderType), 0);
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds + 1);
    EXPECT_NE(Saved().find("shader=\"0.000000\""), std::string::npos);

    // Back returns to the pause menu on its palette item.
    Press(menu, 0, 0, 1);
    CInstance* pause = TheMenu();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->objectIndex, object::objPauseMenu);
    EXPECT_EQ(Var(pause, var::cursorAt), 3);
}

// ---- play menu ----------------------------------------------------------------------------

class PlayMenuScreen : public Menus {
protected:
    // The globals are written before Open, because the Create event reads them.
    void OpenPlayMenu(double style, double unlock, double hardUnlocked, double hardMode) {
        Boot(room::rmMain);
        SetGlobal(var::playStyle, style);
        SetGlobal(var::styleUnlock, unlock);
        SetGlobal(var::hardUnlocked, hardUnlocked);
        SetGlobal(var::hardMode, hardMode);
        m_menu = Open(object::PlayMenu);
        ASSERT_NE(m_menu, nullptr);
    }
    CInstance* m_menu = nullptr;
};

// Cases: cursor 4 with right stays at 4 and bumps smoothx to 4. Cursor 0 with left stays at 0 with
// smoothx -4. Both at once leave 2 with no bump. Cursor 1 with right moves to 2. selectedNum
// starts each case at -1 and takes the cursor only when there was a press.
TEST_F(PlayMenuScreen, TheCursorStopsAtBothEndsAndBumpsTheRow) {
    OpenPlayMenu(3, 4, -1, -1);
    EXPECT_EQ(Var(m_menu, var::cursorAt), 3);
    EXPECT_EQ(Var(m_menu, var::smoothx), 0);  // the row glides from style 0
    const struct {
        double start, left, right, cursor, smoothx;
    } cases[] = {{4, 0, 1, 4, 4}, {0, 1, 0, 0, -4}, {2, 1, 1, 2, 0}, {1, 0, 1, 2, 0}};
    for (const auto& c : cases) {
        SetVar(m_menu, var::cursorAt, c.start);
        SetVar(m_menu, var::smoothx, 0);
        // Each press updates the style under the cursor, which the update leaves in selectedNum.
        SetVar(m_menu, var::selectedNum, -1);
        Press(m_menu, c.left, c.right, 0);
        EXPECT_EQ(Var(m_menu, var::cursorAt), c.cursor) << c.start;
        EXPECT_EQ(Var(m_menu, var::smoothx), c.smoothx) << c.start;
        EXPECT_EQ(Var(m_menu, var::selectedNum), c.left + c.right > 0 ? c.cursor : -1) << c.start;
    }
    EXPECT_EQ(GlobalReal(var::hardMode), -1);  // not unlocked: the bump alone
}

// Left on style 0, with hard mode unlocked, switches hardMode from -1 to 1, sets time to 0 and
// calls the smoke effect once. A second left switches it back without another smoke.
TEST_F(PlayMenuScreen, LeftOnTheFirstStyleSwitchesHardModeOnceUnlocked) {
    OpenPlayMenu(0, 4, 1, -1);
    const int smoke = RoutineCalls("vnx_Script_scrSmokefxAngle");
    SetVar(m_menu, var::time, 2);
    Press(m_menu, 1, 0, 0);
    EXPECT_EQ(GlobalReal(var::hardMode), 1);
    EXPECT_EQ(Var(m_menu, var::time), 0);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrSmokefxAngle"), smoke + 1);
    Press(m_menu, 1, 0, 0);
    EXPECT_EQ(GlobalReal(var::hardMode), -1);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrSmokefxAngle"), smoke + 1);
}

// Style 3 is above the unlocked 2, so a confirm on it sets no selection, plays no sound and writes
// no file.
TEST_F(PlayMenuScreen, ALockedStyleIgnoresConfirmAnUnlockedOneSavesAndStartsTheRun) {
    OpenPlayMenu(3, 2, -1, -1);
    const int sounds = RoutineCalls("vnx_Script_soundPlayOL");
    Press(m_menu, 0, 0, 1);
    EXPECT_EQ(Var(m_menu, var::selected), 0);
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), sounds);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "save.ini"));

    // The move and the confirm share one step. The cursor reaches 2 first, and that style is
    // chosen and saved together with hardMode.
    Press(m_menu, 1, 0, 1);  // the style reached by the move is chosen
    EXPECT_EQ(Var(m_menu, var::selected), 1);
    EXPECT_EQ(GlobalReal(var::playStyle), 2);
    const std::string saved = Saved();
    EXPECT_NE(saved.find("style=\"2.000000\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("hardMode=\"-1.000000\""), std::string::npos) << saved;
    // Once selected is 1, neither the move nor the confirm changes the cursor.
    Press(m_menu, 0, 1, 1);  // departing: input ignored
    EXPECT_EQ(Var(m_menu, var::cursorAt), 2);

    // The closing wipe's 65th Draw, counted from the confirming step, starts the run.
    for (int draw = 1; draw <= 64; ++draw) RunEvent(code::vnx_Object_PlayMenu_Draw_0, m_menu);
    // After 64 Draws, vdithy has reached 320 and plSpDescend is about 104, while the room is still
    // rmMain.
    EXPECT_EQ(Var(m_menu, var::vdithy), 320);
    EXPECT_NEAR(Var(m_menu, var::plSpDescend), 104, 0.01);  // the runner's fall after 64 frames
    EXPECT_EQ(Room_CurrentIndex, room::rmMain);
    // The frame runs the 65th Draw, which starts the run and rebuilds the room, so m_menu no
    // longer points to a live instance.
    Frames(1);  // the 65th Draw; the room is made afresh
    m_menu = nullptr;
    EXPECT_EQ(GlobalReal(var::area), 1);
    EXPECT_EQ(GlobalReal(var::level), 1);
}

// After 71 Draws with style 3 saved, yall has settled at 0, smoothx at 144, and tiley is in the
// range (-16, 0].
TEST_F(PlayMenuScreen, TheLayoutSlidesInAndTheRowGlidesToTheSavedStyle) {
    OpenPlayMenu(3, 4, -1, -1);
    for (int draw = 0; draw < 71; ++draw) RunEvent(code::vnx_Object_PlayMenu_Draw_0, m_menu);
    EXPECT_EQ(Var(m_menu, var::yall), 0);
    EXPECT_EQ(Var(m_menu, var::smoothx), 144);
    EXPECT_GT(Var(m_menu, var::tiley), -16);
    EXPECT_LE(Var(m_menu, var::tiley), 0);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- texts --------------------------------------------------------------------------------

TEST_F(Menus, TheWhompTextSwellsWithTheSineOfItsPhase) {
    // drawWhompText adds its fifth argument to time and takes the sine. From time 0 that is
    // sin(0.06). From pi - 0.06 it is sin(pi), which is about 0. Its copy loop leaves i one above
    // the fourth argument: 4 gives 5, and 0 gives 1.
    Boot();
    CInstance* menu = Open(object::OptionMenu);
    RunScript(code::vnx_Script_whompCreate, menu);
    EXPECT_EQ(Var(menu, var::time), 0);
    RunScript(code::vnx_Script_drawWhompText, menu, {SValue::Real(10), SValue::Real(20), S("HARD"), SValue::Real(4), SValue::Real(0.06)});
    EXPECT_NEAR(Var(menu, var::sineTime), std::sin(0.06), 1e-12);
    EXPECT_EQ(Var(menu, var::i), 5);  // five red copies, the white one at i = 5
    SetVar(menu, var::time, 3.14159265358979 - 0.06);
    RunScript(code::vnx_Script_drawWhompText, menu, {SValue::Real(10), SValue::Real(20), S("HARD"), SValue::Real(0), SValue::Real(0.06)});
    EXPECT_NEAR(Var(menu, var::sineTime), 0, 1e-9);
    EXPECT_EQ(Var(menu, var::i), 1);
}

TEST_F(Menus, ReleaseNotesAndCreditsKeepTheirForm) {
    Boot();
    for (double jp : {0.0, 1.0}) {
        SetGlobal(var::languageJp, jp);
        const std::string notes = Text(RunScript(code::vnx_Script_releasenoteText, m_controller));
        EXPECT_EQ(notes.size(), jp > 0 ? 424u : 305u);
        size_t pages = 1;
        // Each find starts one past the last match, so consecutive breaks are each counted once.
        for (size_t at = notes.find("\\\r\n"); at != std::string::npos; at = notes.find("\\\r\n", at + 1)) ++pages;
        EXPECT_EQ(pages, 7u);
        EXPECT_NE(notes.substr(notes.size() - 2), "\r\n");
    }
    const std::string credits = Text(RunScript(code::vnx_Script_scrCreditText, m_controller));
    EXPECT_EQ(credits.size(), 1377u);
    std::vector<std::string> lines;
    // A final piece with no CRLF after it is still kept as the last line.
    for (size_t from = 0;;) {
        const size_t at = credits.find("\r\n", from);
        lines.push_back(credits.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    EXPECT_EQ(lines.size(), 241u);
    int text = 0;
    for (const std::string& line : lines) {
        text += line.empty() ? 0 : 1;
        EXPECT_LE(line.size(), 19u) << line;
        EXPECT_EQ(line.find_first_of("#\\"), std::string::npos) << line;
    }
    EXPECT_EQ(text, 79);
    for (int n = 1; n <= 32; ++n) EXPECT_TRUE(lines[size_t(n)].empty()) << n;
}

// Left and right held with debug mode open the debug menu, and that ends the
// pause menu's step: a confirm in the same step opens nothing beside it.
TEST_F(Menus, TheDebugMenuTakesOverAloneEvenWithAConfirmInTheSameStep) {
    // Items 0, 1, 3, 4 and 5 are each confirmed in the same step as both arrows are held. Only
    // DebugMenu may remain, and pauseInput stays 0.
    Boot();
    SetGlobal(var::debugMode, 1);
    for (double item : {0.0, 1.0, 3.0, 4.0, 5.0}) {
        SCOPED_TRACE(item);
        CInstance* pause = Open(object::objPauseMenu);
        SetVar(pause, var::cursorAt, item);
        SetGlobal(var::dLeft, 1);
        SetGlobal(var::dRight, 1);
        Press(pause, 0, 0, 1);
        SetGlobal(var::dLeft, 0);
        SetGlobal(var::dRight, 0);
        CInstance* menu = TheMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectIndex, object::DebugMenu);
        EXPECT_EQ(GlobalReal(var::pauseInput), 0);
        CallBuiltinNamed("instance_destroy", {SValue::Real(menu->id)});
    }
}
