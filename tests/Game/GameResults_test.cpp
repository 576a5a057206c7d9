// The screens that end levels and runs, on the game's own archive: the level
// result screen, the game-over and ending panels with their gem count-up
// toward the unlock goals, the records and online boards screens, and the
// ending's objects (credits roll, cat, box flash, sparkles, fade-out).
// Events run either through the frame loop (timings as frame counts) or one
// by one as the instance (inputs written to the merged flags).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Function/Kalto_Functions.h"
#include "GameFixture.h"
#include "GameRuntime.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_GameService.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Platform_LocalBoards.h"
#include "Room/Room_Main.h"
#include "Run/Run_Async.h"
#include "Run/Run_Frame.h"
#include "Shell_GameService.h"
#include "Variable/Variable_Main.h"

namespace {

namespace var = game::var;
namespace code = game::code;
namespace object = game::object;
namespace room = game::room;

constexpr int32_t kSlotBase = 100000;

double Number(const SValue& v) { return v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_UNSET ? -1e300 : v.ToReal(); }
SValue Global(int32_t slot) {
    SValue out;
    Variable_GetOnInstance(g_pGlobal, kSlotBase + slot, ARRAY_INDEX_NONE, &out);
    return out;
}
double GlobalReal(int32_t slot) { return Number(Global(slot)); }
void SetGlobal(int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(g_pGlobal, kSlotBase + slot, ARRAY_INDEX_NONE, &v);
}
SValue Get(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, kSlotBase + slot, index, &out);
    return out;
}
double Var(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Number(Get(instance, slot, index)); }
void SetVar(CInstance* instance, int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, kSlotBase + slot, index, &v);
}
void SetVar(CInstance* instance, int32_t slot, double value) { SetVar(instance, slot, SValue::Real(value)); }
std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "?"; }
double Builtin(CInstance* instance, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v) {
        if (std::string((*v)->name) != name) continue;
        SValue out;
        Variable_GetOnInstance(instance, (*v)->id, index, &out);
        return out.ToReal();
    }
    return -1e300;
}
void SetBuiltin(CInstance* instance, const char* name, double value, int32_t index = ARRAY_INDEX_NONE) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v) {
        if (std::string((*v)->name) != name) continue;
        const SValue s = SValue::Real(value);
        Variable_SetValue(instance, (*v)->id, index, &s);
    }
}
double Alarm(CInstance* instance, int32_t k) { return Builtin(instance, "alarm", k); }

SValue RunScript(int32_t routine, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[routine].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
void RunEvent(int32_t routine, CInstance* self) {
    using EventRoutine = void (*)(CInstance*, CInstance*);
    reinterpret_cast<EventRoutine>(g_GameScripts[routine].routine)(self, self);
}
CInstance* FirstOf(int32_t object) {
    const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object), SValue::Real(0)});
    return Instance_IdMap.Find(id.ToInt32());
}
int CountOf(int32_t object) { return int(CallBuiltinNamed("instance_number", {SValue::Real(object)}).ToReal()); }
bool Exists(int32_t id) { return CallBuiltinNamed("instance_exists", {SValue::Real(id)}).ToBool(); }
// Only for an instance not yet freed (destroyed in this frame at most).
bool Exists(CInstance* instance) { return Exists(instance->id); }
double Row(CInstance* menu, int32_t row, int32_t column) { return Var(menu, var::rs, row * 32000 + column); }

struct Panel {
    int32_t object, create, beginStep, draw, alarm0, alarm1, alarm2;
};
constexpr Panel kDeath = {object::DeathMenu,
                          code::vnx_Object_DeathMenu_Create_0,
                          code::vnx_Object_DeathMenu_Step_1,
                          code::vnx_Object_DeathMenu_Draw_0,
                          code::vnx_Object_DeathMenu_Alarm_0,
                          code::vnx_Object_DeathMenu_Alarm_1,
                          code::vnx_Object_DeathMenu_Alarm_2};
constexpr Panel kEnd = {object::EndMenu,
                        code::vnx_Object_EndMenu_Create_0,
                        code::vnx_Object_EndMenu_Step_1,
                        code::vnx_Object_EndMenu_Draw_0,
                        code::vnx_Object_EndMenu_Alarm_0,
                        code::vnx_Object_EndMenu_Alarm_1,
                        code::vnx_Object_EndMenu_Alarm_2};

}  // namespace

class Results : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        g_KaltoOsType = 3;
        IOS_SetDeviceModel("iPhone5,1");
    }
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
        IOS_SetDeviceModel(nullptr);
    }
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
        // The level room's start field blows its wind round the player; the
        // panels' sound counts leave it out.
        for (int n = 0; n < 4; ++n)
            if (CInstance* field = FirstOf(object::startTimeField)) CallBuiltinNamed("instance_destroy", {}, field, field);
        SetGlobal(var::isPaused, 0);
        SetGlobal(var::pauseInput, 0);
        Inputs(0, 0, 0, 0);
        SetGlobal(var::unlockMax, 0);
        SetGlobal(var::hardUnlocked, 1);
    }
    CInstance* Make(int32_t object, double x = 0, double y = 0) {
        const SValue id = RunScript(code::vnx_Script_instance_create, m_controller,
                                    {SValue::Real(x), SValue::Real(y), SValue::Real(object)});
        return Instance_IdMap.Find(id.ToInt32());
    }
    static void Inputs(double left, double right, double up, double cancel) {
        SetGlobal(var::dLeftPressed, left);
        SetGlobal(var::dRightPressed, right);
        SetGlobal(var::dUp, up);
        SetGlobal(var::padCancel, cancel);
    }
    static void Press(CInstance* self, int32_t beginStep, double left, double right, double up, double cancel = 0) {
        Inputs(left, right, up, cancel);
        RunEvent(beginStep, self);
        Inputs(0, 0, 0, 0);
    }
    int Sounds() const { return RoutineCalls("vnx_Script_soundPlayOL"); }
    // A panel with every row shown, ready to count.
    CInstance* Counting(const Panel& p, double total, double gems) {
        SetGlobal(var::totalGems, total);
        SetGlobal(var::gameGem, gems);
        // The ending panel follows the final boss's save, which banked the run's gems.
        SetGlobal(var::gemsBanked, p.object == kEnd.object ? gems : 0);
        CInstance* menu = Make(p.object);
        SetVar(menu, var::resultShown, 6);
        RunEvent(p.beginStep, menu);
        return menu;
    }
    CInstance* m_controller = nullptr;
};

// ---- the run-end panels --------------------------------------------------------------------

// The rows come one after another with a sound each; the long pause follows
// row 4 on the game-over panel and row 3 on the ending panel.
TEST_F(Results, RowsAreReleasedOnTheirSteps) {
    const struct {
        Panel panel;
        int steps[7];
    } cases[] = {{kDeath, {45, 55, 67, 81, 97, 127, 147}}, {kEnd, {45, 55, 67, 81, 111, 129, 149}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel.object);
        Boot();
        SetGlobal(var::totalGems, 0);
        SetGlobal(var::gameGem, 0);
        CInstance* menu = Make(c.panel.object);
        ASSERT_NE(menu, nullptr);
        const int sounds = Sounds();
        std::vector<int> released;
        for (int step = 1; step <= 200; ++step) {
            const double before = Var(menu, var::resultShown);
            Frames(1);
            if (Var(menu, var::resultShown) != before) released.push_back(step);
        }
        ASSERT_EQ(released.size(), 7u);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(released[k], c.steps[k]) << k;
        // The reveal's sounds: seven, whatever else the screen plays.
        EXPECT_GE(Sounds() - sounds, 7);
        // A row shown counts its drop down to 0.
        EXPECT_EQ(Row(menu, 6, 0), 1);
        EXPECT_EQ(Row(menu, 6, 1), 0);
        End();
    }
}

// The count-up: steps of at most a thirtieth of the goal span and one gem at
// the end; it stops exactly on every goal it passes, each stop waits for its
// acknowledgement at notice stage 3, and the choices open at the total.
TEST_F(Results, TheCountStopsOnEveryGoalUntilAcknowledged) {
    Boot();
    const struct {
        double total, gems;
        std::vector<double> goals;
    } cases[] = {{1400, 1400, {1000}}, {2100, 1200, {1000, 2000}}, {950, 50, {}}, {300, 900, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        CInstance* menu = Counting(kDeath, c.total, c.gems);
        const double start = std::max(0.0, c.total - c.gems);
        EXPECT_EQ(Var(menu, var::fakeTotalGems), start);
        size_t stops = 0;
        double last = Var(menu, var::fakeTotalGems);
        for (int frame = 0; frame < 2000 && Var(menu, var::sequenceOver) == 0; ++frame) {
            RunEvent(kDeath.draw, menu);
            const double now = Var(menu, var::fakeTotalGems);
            const double prev = Var(menu, var::gr) > 0 ? Var(menu, var::tng, int32_t(Var(menu, var::gr)) - 1) : 0;
            EXPECT_LE(now - last, std::ceil((Var(menu, var::tng, int32_t(Var(menu, var::gr))) - prev) / 30));
            if (c.total - last <= 15 && now != last) { EXPECT_EQ(now - last, 1); }
            last = now;
            if (Var(menu, var::goalPassed) == 1) {
                ASSERT_LT(stops, c.goals.size());
                EXPECT_EQ(now, c.goals[stops]);
                EXPECT_EQ(Var(menu, var::goalNotif), 1);
                EXPECT_EQ(Alarm(menu, 1), 45);
                // A confirm before the notice text shows changes nothing.
                Press(menu, kDeath.beginStep, 0, 0, 1);
                EXPECT_EQ(Var(menu, var::goalPassed), 1);
                RunEvent(kDeath.alarm1, menu);
                EXPECT_EQ(Var(menu, var::goalNotif), 2);
                RunEvent(kDeath.draw, menu);
                EXPECT_EQ(Var(menu, var::fakeTotalGems), now);  // held while announced
                RunEvent(kDeath.alarm1, menu);
                EXPECT_EQ(Var(menu, var::goalNotif), 3);
                const double gr = Var(menu, var::gr);
                Press(menu, kDeath.beginStep, 0, 0, 1);
                EXPECT_EQ(Var(menu, var::goalPassed), 0);
                EXPECT_EQ(Var(menu, var::gr), gr + 1);
                ++stops;
            }
        }
        EXPECT_EQ(stops, c.goals.size());
        EXPECT_EQ(Var(menu, var::sequenceOver), 1);
        EXPECT_EQ(Var(menu, var::fakeTotalGems), c.total);
        CallBuiltinNamed("instance_destroy", {SValue::Real(menu->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// Acknowledging the last goal marks every goal passed; a total already past
// every goal never stops.
TEST_F(Results, TheLastGoalSetsUnlockMax) {
    Boot();
    CInstance* menu = Counting(kDeath, 500100, 200);
    EXPECT_EQ(Var(menu, var::gr), 40);
    RunEvent(kDeath.draw, menu);
    for (int n = 0; n < 100 && Var(menu, var::goalPassed) == 0; ++n) RunEvent(kDeath.draw, menu);
    ASSERT_EQ(Var(menu, var::fakeTotalGems), 500000);
    RunEvent(kDeath.alarm1, menu);
    RunEvent(kDeath.alarm1, menu);
    Press(menu, kDeath.beginStep, 0, 0, 1);
    EXPECT_EQ(Var(menu, var::gr), 41);
    EXPECT_EQ(GlobalReal(var::unlockMax), 1);
    CInstance* later = Counting(kDeath, 600000, 100);
    EXPECT_EQ(Var(later, var::gr), 41);
    for (int n = 0; n < 100; ++n) RunEvent(kDeath.draw, later);
    EXPECT_EQ(Var(later, var::goalPassed), 0);
    EXPECT_EQ(Var(later, var::sequenceOver), 1);
}

// A confirm during the reveal shows every row and locks the choices for 20
// steps; left and right are silent until the count is over, then wrap.
TEST_F(Results, GameOverSkipLocksAndTheCursorWaitsForTheCount) {
    Boot();
    SetGlobal(var::totalGems, 100);
    SetGlobal(var::gameGem, 0);
    CInstance* menu = Make(object::DeathMenu);
    const int sounds = Sounds();
    Press(menu, kDeath.beginStep, 1, 0, 0);
    Press(menu, kDeath.beginStep, 0, 1, 0);
    EXPECT_EQ(Sounds(), sounds);
    EXPECT_EQ(Var(menu, var::cursorAt), 0);
    Press(menu, kDeath.beginStep, 0, 0, 1);
    EXPECT_EQ(Var(menu, var::resultShown), 6);
    EXPECT_EQ(Var(menu, var::inputDisable), 1);
    EXPECT_EQ(Alarm(menu, 2), 20);
    RunEvent(kDeath.beginStep, menu);
    EXPECT_EQ(Row(menu, 6, 0), 1);
    RunEvent(kDeath.draw, menu);
    EXPECT_EQ(Var(menu, var::sequenceOver), 1);
    const int afterCount = Sounds();
    // Still locked: the confirm picks nothing.
    Press(menu, kDeath.beginStep, 0, 0, 1);
    Frames(1);
    EXPECT_TRUE(Exists(menu));
    Press(menu, kDeath.beginStep, 1, 0, 0);
    EXPECT_EQ(Var(menu, var::cursorAt), 2);
    Press(menu, kDeath.beginStep, 0, 1, 0);
    EXPECT_EQ(Var(menu, var::cursorAt), 0);
    EXPECT_EQ(Sounds(), afterCount + 2);
}

// The three choices: a new run in the level room, the play menu, a surface room.
TEST_F(Results, GameOverChoicesLeaveTheRoom) {
    const struct {
        double cursor;
        int32_t room;  // -1: any surface room
    } cases[] = {{0, room::rmMain}, {1, room::rmPlayMenu}, {2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        Boot();
        CInstance* menu = Counting(kDeath, 100, 0);
        RunEvent(kDeath.draw, menu);
        ASSERT_EQ(Var(menu, var::sequenceOver), 1);
        SetGlobal(var::area, 2);
        SetVar(menu, var::cursorAt, c.cursor);
        Press(menu, kDeath.beginStep, 0, 0, 1);
        Frames(2);
        EXPECT_EQ(CountOf(object::DeathMenu), 0);
        if (c.room >= 0)
            EXPECT_EQ(Room_CurrentIndex, c.room);
        else
            EXPECT_TRUE(Room_CurrentIndex != room::rmMain && Room_CurrentIndex != room::rmPlayMenu);
        if (c.cursor == 0) { EXPECT_EQ(GlobalReal(var::area), 1); }
        End();
    }
}

// The ending panel: the run's gems count once although the clear is saved
// again; a first clear shows the hard-mode notice before the choice; the
// choice hides the panel and leaves 120 steps later.
TEST_F(Results, EndingPanelHardNoticeThenTheChoice) {
    const struct {
        double hardUnlocked;
        bool notice;
    } cases[] = {{-1, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hardUnlocked);
        Boot();
        SetGlobal(var::hardUnlocked, c.hardUnlocked);
        SetGlobal(var::bossDead, 2);
        CInstance* menu = Counting(kEnd, 500, 40);
        EXPECT_EQ(GlobalReal(var::totalGems), 500);
        EXPECT_EQ(GlobalReal(var::gameGem), 40);
        EXPECT_EQ(Var(menu, var::fakeTotalGems), 460);
        EXPECT_EQ(Var(menu, var::hardUnlockNotif), c.notice ? 1 : 0);
        for (int n = 0; n < 60; ++n) RunEvent(kEnd.draw, menu);
        EXPECT_EQ(Var(menu, var::fakeTotalGems), 500);
        EXPECT_EQ(Var(menu, var::sequenceOver), c.notice ? 0 : 1);
        if (c.notice) {
            EXPECT_EQ(Var(menu, var::hardUnlockNotif), 2);
            Press(menu, kEnd.beginStep, 0, 0, 1);
            EXPECT_EQ(Var(menu, var::hardUnlockNotif), 0);
            RunEvent(kEnd.draw, menu);
            EXPECT_EQ(Var(menu, var::sequenceOver), 1);
        }
        // Left and right stay on the single choice, silently.
        const int sounds = Sounds();
        Press(menu, kEnd.beginStep, 1, 1, 0);
        EXPECT_EQ(Var(menu, var::cursorAt), 0);
        EXPECT_EQ(Sounds(), sounds);
        Press(menu, kEnd.beginStep, 0, 0, 1);
        EXPECT_EQ(Var(menu, var::drawStuff), 0);
        EXPECT_EQ(Alarm(menu, 2), 120);
        SetBuiltin(menu, "alarm", 50, 2);
        Press(menu, kEnd.beginStep, 0, 0, 1);  // the wait is not restarted
        EXPECT_EQ(Alarm(menu, 2), 50);
        // Nothing is drawn or counted any more.
        SetVar(menu, var::fakeTotalGems, 10);
        RunEvent(kEnd.draw, menu);
        EXPECT_EQ(Var(menu, var::fakeTotalGems), 10);
        Frames(52);
        EXPECT_EQ(CountOf(object::EndMenu), 0);
        EXPECT_NE(Room_CurrentIndex, room::rmMain);
        End();
    }
}

// ---- the level result screen -----------------------------------------------------------------

// Offers and picks from the play style and the extra-offer upgrade; the
// heart due; the falling sound except in the water area.
TEST_F(Results, ResultScreenTakesTheLevelsSummary) {
    const struct {
        double style, youth, area, heart;
        double offers, cursor, picks, whooshNone, wasHeart;
    } cases[] = {
        {0, 0, 1, 0, 2, 1, 1, 0, 0}, {0, 1, 2, 1, 3, 1, 1, 0, 1}, {2, 0, 3, 0, 1, 0, 1, 1, 0}, {4, 0, 1, 1, 2, 1, 0, 0, 1},
    };
    Boot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style * 10 + c.youth);
        SetGlobal(var::playStyle, c.style);
        SetGlobal(var::pugYouth, c.youth);
        SetGlobal(var::area, c.area);
        SetGlobal(var::level, 1);
        SetGlobal(var::heartGoal, c.heart);
        SetGlobal(var::gemGet, 9);
        SetGlobal(var::ammo, 6);
        CInstance* screen = Make(object::Result, 80, 144);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Var(screen, var::levelUgMax), c.offers);
        EXPECT_EQ(Var(screen, var::cursorAt), c.cursor);
        EXPECT_EQ(Var(screen, var::levelUgX), 80 - 38 * c.cursor);
        EXPECT_EQ(GlobalReal(var::levelUp), c.picks);
        EXPECT_EQ(Var(screen, var::whoosh) == -1, c.whooshNone == 1);
        EXPECT_EQ(Var(screen, var::wasHeartGoal), c.wasHeart);
        EXPECT_EQ(Var(screen, var::heartReceived), 1 - c.wasHeart);
        EXPECT_EQ(GlobalReal(var::gemGet), 0);
        EXPECT_EQ(GlobalReal(var::stammo), 6);
        EXPECT_EQ(GlobalReal(var::pTimeStop), 1);
        EXPECT_EQ(Builtin(screen, "y"), 142);
        EXPECT_EQ(Alarm(screen, 4), 60);
        RunEvent(code::vnx_Object_Result_Alarm_4, screen);
        EXPECT_EQ(Var(screen, var::next), 4);
        SetVar(screen, var::next, 7);
        RunEvent(code::vnx_Object_Result_Alarm_4, screen);
        EXPECT_EQ(Var(screen, var::next), 7);
        CallBuiltinNamed("instance_destroy", {SValue::Real(screen->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// The walls scroll 6 pixels a frame (3 in the water area); after an area's
// third level the next area's walls rise from stage 4 on.
TEST_F(Results, ResultWallsScrollAndTheNextAreaRises) {
    Boot();
    const struct {
        double area, level, next;
        double tiley[4];
        double bordery;
    } cases[] = {{1, 3, 4, {-6, -12, -2, -8}, 35}, {1, 2, 4, {-6, -12, -2, -8}, 36}, {3, 3, 0, {-3, -6, -9, -12}, 36},
                 {5, 3, 4, {-6, -12, -2, -8}, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area * 10 + c.level);
        SetGlobal(var::area, c.area);
        SetGlobal(var::level, c.level);
        CInstance* screen = Make(object::Result, 80, 144);
        SetVar(screen, var::next, c.next);
        for (double expected : c.tiley) {
            RunEvent(code::vnx_Object_Result_Draw_0, screen);
            EXPECT_EQ(Var(screen, var::tiley), expected);
        }
        EXPECT_EQ(Var(screen, var::bordery), c.bordery);
        EXPECT_NEAR(Var(screen, var::circle), 12, 1e-9);
        CallBuiltinNamed("instance_destroy", {SValue::Real(screen->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// The end of the screen: the wipe, then the next level in the level room.
TEST_F(Results, ResultScreenEndsWithTheWipeAndTheNextLevel) {
    Boot();
    SetGlobal(var::area, 1);
    SetGlobal(var::level, 2);
    CInstance* screen = Make(object::Result, 80, 144);
    RunEvent(code::vnx_Object_Result_Alarm_0, screen);
    EXPECT_EQ(CountOf(object::objTransDither), 1);
    EXPECT_EQ(Alarm(screen, 1), 90);
    RunEvent(code::vnx_Object_Result_KeyPress_89, screen);
    EXPECT_EQ(GlobalReal(var::levelUp), 2);
    RunEvent(code::vnx_Object_Result_Alarm_1, screen);
    Frames(2);
    EXPECT_EQ(Room_CurrentIndex, room::rmMain);
    EXPECT_EQ(GlobalReal(var::level), 3);
}

// ---- records and the online boards -------------------------------------------------------

TEST_F(Results, RecordsScreenReturnsToThePauseMenuOnItsStatisticsEntry) {
    Boot();
    SetGlobal(var::isPaused, 1);
    const struct {
        double up, cancel, pc;
        int sounds;
        int32_t opened;
    } cases[] = {{1, 0, 0, 1, object::objPauseMenu}, {0, 1, 0, 0, object::objPauseMenu}, {1, 1, 0, 1, object::objPauseMenu},
                 {1, 0, 1, 1, object::SteamLeaderboardMenu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up * 100 + c.cancel * 10 + c.pc);
        SetGlobal(var::isPC, c.pc);
        CInstance* records = Make(object::RecordMenu);
        ASSERT_NE(records, nullptr);
        EXPECT_EQ(Var(records, var::maxMenu), 1);
        EXPECT_EQ(Var(records, var::leaderboardItem), 0);
        EXPECT_EQ(Var(records, var::backItem), 1);
        SetVar(records, var::cursorAt, c.pc ? 0 : 1);
        const int sounds = Sounds();
        Press(records, code::vnx_Object_RecordMenu_Step_1, 0, 0, c.up, c.cancel);
        EXPECT_FALSE(Exists(records));
        EXPECT_EQ(CountOf(c.opened), 1);
        if (c.opened == object::objPauseMenu) { EXPECT_EQ(Var(FirstOf(c.opened), var::cursorAt), 4); }
        EXPECT_EQ(Sounds() - sounds, c.sounds);
        CallBuiltinNamed("instance_destroy", {SValue::Real(FirstOf(c.opened)->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// Views wrap at both ends; a reply is taken only for the latest request, its
// rows fill the table and the rest stays "-"; a reply that is not an object
// changes nothing.
TEST_F(Results, OnlineBoardsPageAndTakeOnlyTheLatestReply) {
    Boot();
    SetGlobal(var::isPaused, 1);
    CInstance* boards = Make(object::SteamLeaderboardMenu);
    ASSERT_NE(boards, nullptr);
    Press(boards, code::vnx_Object_SteamLeaderboardMenu_Step_1, 1, 0, 0);
    EXPECT_EQ(Var(boards, var::showingBoard), 7);
    Press(boards, code::vnx_Object_SteamLeaderboardMenu_Step_1, 0, 1, 0);
    EXPECT_EQ(Var(boards, var::showingBoard), 0);

    auto reply = [&](double id, const char* entries) {
        const SValue map = CallBuiltinNamed("ds_map_create", {});
        CallBuiltinNamed("ds_map_add", {map, SValue::String("id"), SValue::Real(id)});
        CallBuiltinNamed("ds_map_add", {map, SValue::String("entries"), SValue::String(entries)});
        Run_AsyncLoad = map.ToInt32();
        RunEvent(code::vnx_Object_SteamLeaderboardMenu_Other_69, boards);
        Run_AsyncLoad = -1;
        CallBuiltinNamed("ds_map_destroy", {map});
    };
    SetVar(boards, var::score_get, 12);
    const char* two = R"({"entries":[{"name":"ann","score":5,"rank":1},{"name":"bo","score":3,"rank":2}]})";
    reply(11, two);  // an earlier request
    EXPECT_EQ(Text(Get(boards, var::steam_rank, 0)), "-");
    reply(12, "[1,2]");
    EXPECT_EQ(Text(Get(boards, var::steam_rank, 0)), "-");
    reply(12, two);
    EXPECT_EQ(Var(boards, var::steam_rank, 0), 1);
    EXPECT_EQ(Text(Get(boards, var::steam_name, 1)), "bo");
    EXPECT_EQ(Var(boards, var::steam_score, 1), 3);
    EXPECT_EQ(Text(Get(boards, var::steam_name, 2)), "-");
    RunEvent(code::vnx_Object_SteamLeaderboardMenu_Draw_0, boards);
    Press(boards, code::vnx_Object_SteamLeaderboardMenu_Step_1, 0, 0, 1, 1);
    EXPECT_FALSE(Exists(boards));
    EXPECT_EQ(CountOf(object::RecordMenu), 1);
    EXPECT_EQ(Var(FirstOf(object::RecordMenu), var::cursorAt), 0);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the ending ---------------------------------------------------------------------------

// Nine counted presses skip the roll; the hint spells out the count; the
// camera is sent back; the pit follows two meows, or none after a skip.
TEST_F(Results, CreditsSkipAndThePitAfterTheMeows) {
    Boot();
    CInstance* credits = Make(object::Credit);
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(Alarm(credits, 1), 456);
    EXPECT_GT(Text(Get(credits, var::actualText)).size(), 100u);
    const char* hints[] = {"s", "sk", "ski", "skip", "Skip", "SKip", "SKIp", "SKIP", ""};
    for (int n = 0; n < 9; ++n) {
        Press(credits, code::vnx_Object_Credit_Step_0, 0, 0, 1);
        RunEvent(code::vnx_Object_Credit_Draw_0, credits);
        EXPECT_EQ(Text(Get(credits, var::skipText)), hints[n]) << n;
        RunEvent(code::vnx_Object_Credit_Step_0, credits);  // held: not counted
    }
    EXPECT_EQ(Var(credits, var::scrolly), -2710);
    EXPECT_EQ(Var(credits, var::meowCount), 5);
    CInstance* camera = FirstOf(object::parentCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Var(camera, var::endingCamera), 2);
    // Presses past the end do nothing.
    Press(credits, code::vnx_Object_Credit_Step_0, 0, 0, 1);
    EXPECT_EQ(Var(credits, var::skipInput), 9);
    SetVar(camera, var::endingCamera, 3);
    RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_EQ(Var(credits, var::finalScroll), 1);
    EXPECT_EQ(Alarm(credits, 0), 60);
    RunEvent(code::vnx_Object_Credit_Alarm_0, credits);
    RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_EQ(Var(credits, var::finalScroll), 3);
    EXPECT_EQ(Alarm(credits, 3), 270);
    const int sounds = Sounds();
    RunEvent(code::vnx_Object_Credit_Alarm_3, credits);
    EXPECT_EQ(Sounds(), sounds);
    EXPECT_FALSE(Exists(credits));

    // Without a skip: two meows 210 steps apart, then the pit.
    CInstance* again = Make(object::Credit);
    SetVar(again, var::finalScroll, 3);
    RunEvent(code::vnx_Object_Credit_Alarm_3, again);
    EXPECT_EQ(Alarm(again, 3), 210);
    RunEvent(code::vnx_Object_Credit_Alarm_3, again);
    EXPECT_EQ(Alarm(again, 3), 180);
    EXPECT_EQ(Sounds(), sounds + 2);
    RunEvent(code::vnx_Object_Credit_Alarm_3, again);
    EXPECT_FALSE(Exists(again));
    EXPECT_EQ(LastErrorText(), "");
}

// The box grows for 27 steps with the shake held at 1, holds 138 and narrows
// away in 79; the walls built after it use the first tile set.
TEST_F(Results, BoxFlashGrowsHoldsAndNarrows) {
    Boot();
    CInstance* box = Make(object::boxFlash, 40, 120);
    ASSERT_NE(box, nullptr);
    const int32_t id = box->id;
    CInstance* camera = FirstOf(object::camMain);
    int grown = 0, gone = 0;
    for (int step = 1; step <= 400; ++step) {
        if (camera) SetVar(camera, var::camShakeAmt, 5);
        Frames(1);
        if (!Exists(id)) {
            gone = step;
            break;
        }
        if (grown == 0 && Var(box, var::phase) == 1) grown = step;
        if (grown == 0 && camera) { EXPECT_EQ(Var(camera, var::camShakeAmt), 1) << step; }
    }
    // The hold's alarm fires before the Step of step 27 + 138, which narrows
    // for the first time: the 79th narrowing step is 243.
    EXPECT_EQ(grown, 27);
    EXPECT_EQ(gone, 27 + 138 + 79 - 1);
    EXPECT_EQ(GlobalReal(var::wallTile), game::sprite::sprTile1);
}

// The sparkles come ever faster while the view rises, slower while it comes
// back, and end with a last sparkle once it is back.
TEST_F(Results, SparkleGapsFollowTheCamera) {
    Boot();
    CInstance* camera = FirstOf(object::parentCamera);
    ASSERT_NE(camera, nullptr);
    SetVar(camera, var::endingCamera, 1);
    CInstance* sparkle = Make(object::endingSparkle);
    const double rising[] = {120, 80, 53, 35, 23, 15, 10, 7, 4, 3, 3};
    for (double gap : rising) {
        RunEvent(code::vnx_Object_endingSparkle_Alarm_0, sparkle);
        EXPECT_EQ(std::floor(Alarm(sparkle, 0)), gap);
    }
    SetVar(camera, var::endingCamera, 2);
    for (double gap : {3, 4, 5}) {
        RunEvent(code::vnx_Object_endingSparkle_Alarm_0, sparkle);
        EXPECT_EQ(std::floor(Alarm(sparkle, 0)), gap);
    }
    SetVar(camera, var::endingCamera, 3);
    RunEvent(code::vnx_Object_endingSparkle_Alarm_0, sparkle);
    EXPECT_FALSE(Exists(sparkle));
}

// The fade-out: black by step 110, then the thanks and the ending panel. An
// alarm set by a lower alarm's event counts down in the same step, so the
// thanks come at 239 and 419 and the panel at 599.
TEST_F(Results, FadeOutThanksThenOneEndingPanel) {
    Boot();
    SetGlobal(var::totalGems, 0);
    SetGlobal(var::gameGem, 0);
    CInstance* fade = Make(object::endingFadeOut);
    ASSERT_NE(fade, nullptr);
    int black = 0, thanks = 0, thanksEnd = 0, panel = 0;
    for (int step = 1; step <= 640; ++step) {
        Frames(1);
        if (black == 0 && Var(fade, var::fadeFrame) == 0) black = step;
        if (thanks == 0 && Var(fade, var::showThanks) == 1) thanks = step;
        if (thanksEnd == 0 && Var(fade, var::showThanks) == 2) thanksEnd = step;
        if (panel == 0 && CountOf(object::EndMenu) == 1) panel = step;
    }
    EXPECT_EQ(black, 110);
    EXPECT_EQ(thanks, 239);
    EXPECT_EQ(thanksEnd, 419);
    EXPECT_EQ(panel, 599);
    EXPECT_EQ(CountOf(object::EndMenu), 1);
    EXPECT_TRUE(Exists(fade));
}

// The cat is picked up only from behind with both facing the same way; the
// player then carries it and may shoot again.
TEST_F(Results, CatIsPickedUpOnlyFromBehind) {
    const struct {
        double catScale, playerScale, dx;
        bool picked;
    } cases[] = {{1, 1, 4, true}, {1, 1, 2, false}, {1, -1, 4, false}, {-1, -1, -5, true}, {-1, -1, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catScale * 100 + c.dx);
        Boot();
        CInstance* player = FirstOf(object::objPlayer_n);
        ASSERT_NE(player, nullptr);
        const double px = Builtin(player, "x"), py = Builtin(player, "y");
        SetBuiltin(player, "image_xscale", c.playerScale);
        CInstance* cat = Make(object::Cat, px + c.dx, py);
        ASSERT_NE(cat, nullptr);
        EXPECT_EQ(Var(player, var::atPit), 1);
        SetVar(cat, var::xdir, c.catScale);
        SetBuiltin(cat, "image_xscale", c.catScale);
        SetGlobal(var::noShot, 1);
        RunEvent(code::vnx_Object_Cat_Step_0, cat);
        EXPECT_EQ(Var(cat, var::pickedUp), c.picked ? 1 : 0);
        if (c.picked) {
            EXPECT_EQ(Var(player, var::noDraw), 1);
            EXPECT_EQ(GlobalReal(var::noShot), 0);
            EXPECT_EQ(Var(cat, var::xx), px);
            EXPECT_EQ(Alarm(cat, 1), 5);
            SetBuiltin(cat, "image_index", 9.5);
            RunEvent(code::vnx_Object_Cat_Step_0, cat);
            EXPECT_FALSE(Exists(cat));
            EXPECT_EQ(GlobalReal(var::ending), 1);
            EXPECT_EQ(Var(player, var::spriteIdle), game::sprite::sprPlayerIdleCat);
            EXPECT_EQ(Var(player, var::noDraw), 0);
            EXPECT_EQ(GlobalReal(var::pGunType), 0);
        }
        End();
    }
}

// ---- the panels' layout ---------------------------------------------------------------------

namespace {

struct SDrawCall {
    std::string what;
    std::vector<double> args;
};
std::vector<SDrawCall> g_draws;
template <int N>
void Record(const char* name) {
    static const char* s_name;
    s_name = name;
    Function_Replace(name, [](SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
        SDrawCall call{s_name, {}};
        for (int a = 0; a < argc; ++a) call.args.push_back(args[a].Kind() == VALUE_STRING ? 0 : args[a].ToReal());
        g_draws.push_back(call);
        result.SetReal(0);
    });
}
std::vector<SDrawCall> Drawn(const char* what, double first = -1) {
    std::vector<SDrawCall> out;
    for (const SDrawCall& c : g_draws)
        if (c.what == what && (first < 0 || (!c.args.empty() && c.args[0] == first))) out.push_back(c);
    return out;
}

}  // namespace

// Where the panels put their parts once the pop-in has settled: the black
// band, the five rows, the bar with its fill and start mark, the choices.
// The ending panel stands 6 pixels higher with its rows in place and its gem
// section and choice lower.
TEST_F(Results, PanelsLayOutRowsBarAndChoices) {
    const struct {
        Panel panel;
        double bandTop, barY, choiceX, choiceY;
    } cases[] = {{kDeath, 80, 177, 17.2, 186}, {kEnd, 74, 182, 73.2, 196}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel.object);
        Boot();
        Record<0>("draw_sprite");
        Record<1>("draw_sprite_stretched");
        Record<2>("draw_rectangle");
        Record<3>("draw_text");
        CInstance* menu = Counting(c.panel, 1500, 600);
        for (int n = 0; n < 5; ++n) RunEvent(c.panel.beginStep, menu);
        g_draws.clear();
        RunEvent(c.panel.draw, menu);
        const std::vector<SDrawCall> band = Drawn("draw_rectangle");
        ASSERT_FALSE(band.empty());
        const double vx = band[0].args[0], vy = band[0].args[1] - c.bandTop;
        EXPECT_EQ(band[0].args[2], vx + 160);
        EXPECT_EQ(band[0].args[3], vy + c.bandTop + 128);
        // The rows' labels, at the same places on both panels.
        std::vector<double> rows;
        for (const SDrawCall& d : Drawn("draw_sprite", game::sprite::sprResultStuff))
            if (d.args[1] != 0) rows.push_back(d.args[3] - vy);
        EXPECT_EQ(rows, (std::vector<double>{88, 98, 108, 122, 136}));
        // The red frame, the fill from the starting total (900 of 1000) and the start mark.
        const std::vector<SDrawCall> bar = Drawn("draw_sprite_stretched");
        ASSERT_EQ(bar.size(), 6u);
        EXPECT_EQ(bar[0].args[1], 1);
        EXPECT_EQ(bar[0].args[2], vx + 32);
        EXPECT_EQ(bar[0].args[3], vy + c.barY);
        EXPECT_EQ(bar[0].args[4], 96);
        EXPECT_EQ(bar[3].args[1], 0);
        EXPECT_NEAR(bar[3].args[4], 86.4, 1e-9);
        const std::vector<SDrawCall> marks = Drawn("draw_sprite", game::sprite::sprPixel);
        ASSERT_EQ(marks.size(), 6u);
        EXPECT_NEAR(marks[0].args[2], vx + 32 + 86.4, 1e-9);
        EXPECT_EQ(Var(menu, var::fakeTotalGems), 934);

        // Counted to the end, the choices show.
        for (int n = 0; n < 100 && Var(menu, var::sequenceOver) == 0; ++n) {
            if (Var(menu, var::goalPassed) == 1) {
                RunEvent(c.panel.alarm1, menu);
                RunEvent(c.panel.alarm1, menu);
                Press(menu, c.panel.beginStep, 0, 0, 1);
            }
            RunEvent(c.panel.draw, menu);
        }
        ASSERT_EQ(Var(menu, var::sequenceOver), 1);
        g_draws.clear();
        RunEvent(c.panel.draw, menu);
        const std::vector<SDrawCall> texts = Drawn("draw_text");
        // The highlighted entry: its red shadow a pixel left and down, then the white
        // text (the outlined title and numbers drawn before it are five texts each).
        size_t white = 0;
        for (size_t i = 1; i < texts.size() && white == 0; ++i)
            if (texts[i].args[0] - texts[i - 1].args[0] == 1 && texts[i].args[1] - texts[i - 1].args[1] == -1) white = i;
        ASSERT_GT(white, 0u);
        EXPECT_NEAR(texts[white].args[0] - vx, c.choiceX, 1e-9);
        EXPECT_EQ(texts[white].args[1] - vy, c.choiceY);
        End();
    }
}

namespace {
int g_available;  // 0 never, 1 always, 2 after the sign-in
bool g_signedIn;
int g_logins, g_views;
std::vector<std::pair<std::string, double>> g_posts;
void FakeGameService() {
    g_signedIn = false;
    g_logins = g_views = 0;
    g_posts.clear();
    Function_Replace("achievement_available", [](SValue& r, CInstance*, CInstance*, int, SValue*) {
        r.SetReal(g_available == 1 || (g_available == 2 && g_signedIn) ? 1 : 0);
    });
    Function_Replace("achievement_login", [](SValue& r, CInstance*, CInstance*, int, SValue*) {
        ++g_logins, g_signedIn = true, r.SetReal(0);
    });
    Function_Replace("achievement_post_score", [](SValue& r, CInstance*, CInstance*, int, SValue* args) {
        g_posts.push_back({Text(args[0]), args[1].ToReal()});
        r.SetReal(0);
    });
    Function_Replace("achievement_show_leaderboards", [](SValue& r, CInstance*, CInstance*, int, SValue*) {
        ++g_views, r.SetReal(0);
    });
}
}  // namespace

// The leaderboard entry on a phone posts the stored records (no time without
// a record) and opens the platform's view; without the game service it only
// asks for the sign-in, unless the service is there right after it.
TEST_F(Results, RecordsPostToThePlatformBoards) {
    const struct {
        int available;
        double fastest, fastestHard;
        int logins, sounds, posts, views;
    } cases[] = {{1, -1, -1, 0, 1, 2, 1}, {1, 3600, 7200, 0, 1, 4, 1}, {0, 3600, -1, 1, 0, 0, 0}, {2, -1, 7200, 1, 1, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available * 10 + (c.fastest > 0) + 2 * (c.fastestHard > 0));
        Boot();
        SetGlobal(var::isPaused, 1);
        SetGlobal(var::isPC, 0);
        g_available = c.available;
        FakeGameService();
        SetGlobal(var::recordMaxGemsSingleRun, 321);
        SetGlobal(var::recordMaxCombo, 12);
        SetGlobal(var::recordFastestGame, c.fastest);
        SetGlobal(var::recordFastestGameHard, c.fastestHard);
        CInstance* records = Make(object::RecordMenu);
        const int sounds = Sounds();
        Press(records, code::vnx_Object_RecordMenu_Step_1, 0, 0, 1);
        EXPECT_TRUE(Exists(records));
        EXPECT_EQ(g_logins, c.logins);
        EXPECT_EQ(Sounds() - sounds, c.sounds);
        ASSERT_EQ(int(g_posts.size()), c.posts);
        EXPECT_EQ(g_views, c.views);
        if (c.posts > 0) {
            EXPECT_EQ(g_posts[0], (std::pair<std::string, double>{"gemsSingleRun", 321}));
            EXPECT_EQ(g_posts[1], (std::pair<std::string, double>{"longestCombo", 12}));
        }
        if (c.posts == 4) { EXPECT_EQ(g_posts[2].first, "fastestClearTime"); }
        End();
    }
}

// Without a skip the roll waits 456 steps, moves 0.6 a step and stops at
// 2550 pixels, sending the camera back once; the closing roll waits for the
// camera to be back.
TEST_F(Results, CreditsRollStopsAndWaitsForTheCamera) {
    Boot();
    CInstance* camera = FirstOf(object::parentCamera);
    ASSERT_NE(camera, nullptr);
    SetVar(camera, var::endingCamera, 1);
    CInstance* credits = Make(object::Credit);
    RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_EQ(Var(credits, var::scrolly), -150);
    RunEvent(code::vnx_Object_Credit_Alarm_1, credits);
    RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_NEAR(Var(credits, var::scrolly), -150.6, 1e-9);
    SetVar(credits, var::scrolly, -2549.9);
    RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_EQ(Var(credits, var::stopScroll), 0);
    EXPECT_EQ(Var(camera, var::endingCamera), 1);
    RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_EQ(Var(credits, var::stopScroll), 1);
    EXPECT_EQ(Var(camera, var::endingCamera), 2);
    const double stopped = Var(credits, var::scrolly);
    SetVar(camera, var::endingCamera, 1);  // the stop is sent once
    for (int n = 0; n < 3; ++n) RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_EQ(Var(camera, var::endingCamera), 1);
    EXPECT_EQ(Var(credits, var::scrolly), stopped);
    EXPECT_EQ(Var(credits, var::finalScroll), 0);
    SetVar(camera, var::endingCamera, 3);
    RunEvent(code::vnx_Object_Credit_Step_0, credits);
    EXPECT_EQ(Var(credits, var::finalScroll), 1);
    RunEvent(code::vnx_Object_Credit_Alarm_0, credits);
    int steps = 0;
    while (Var(credits, var::finalScroll) == 2 && steps < 1000) RunEvent(code::vnx_Object_Credit_Step_0, credits), ++steps;
    EXPECT_EQ(steps, 266);  // from -2550.5 past -2710 at 0.6 a step
    EXPECT_EQ(Alarm(credits, 3), 270);
}

// A stored fastest time of one frame or less is no record: neither the records
// screen nor the end-of-run save posts it (a 0 would hold the board for ever).
// The texts stay as they are.
TEST_F(Results, OnlyTimesAboveOneFrameArePosted) {
    const struct {
        double time;
        bool posted;
    } cases[] = {{-1, false}, {0, false}, {1, false}, {1.5, true}, {3600, true}};
    Boot();
    SetGlobal(var::isPaused, 1);
    SetGlobal(var::isPC, 0);
    SetGlobal(var::bossDead, 0);
    g_available = 1;
    for (const auto& c : cases) {
        for (bool hard : {false, true}) {
            SCOPED_TRACE(std::to_string(c.time) + (hard ? " hard" : ""));
            SetGlobal(var::recordFastestGame, hard ? -1 : c.time);
            SetGlobal(var::recordFastestGameHard, hard ? c.time : -1);
            const char* board = hard ? "fastestClearTimeHard" : "fastestClearTime";
            auto Posted = [&]() {
                int n = 0;
                for (const auto& p : g_posts) n += p.first == board ? 1 : 0;
                return n;
            };
            FakeGameService();
            CInstance* records = Make(object::RecordMenu);
            Press(records, code::vnx_Object_RecordMenu_Step_1, 0, 0, 1);
            EXPECT_EQ(Posted(), c.posted ? 1 : 0);
            if (Exists(records)) CallBuiltinNamed("instance_destroy", {SValue::Real(records->id)});
            FakeGameService();
            RunScript(code::vnx_Script_saveStats, m_controller);
            EXPECT_EQ(Posted(), c.posted ? 1 : 0);
        }
    }
    // The texts of the records screen keep their rules.
    SetGlobal(var::recordFastestGame, 0);
    EXPECT_EQ(Text(RunScript(code::vnx_Script_stringGameTimeConvert, m_controller)), "NO RECORD");
    SetGlobal(var::recordFastestGame, 1);
    EXPECT_EQ(Text(RunScript(code::vnx_Script_stringGameTimeConvert, m_controller)), "00:00:01");
}

// On the computer the end of a run posts the records to the desktop's boards
// by their names, times in thousandths as the boards screen reads them back;
// the phone's boards keep their hundredths.
TEST_F(Results, ADesktopRunPostsItsRecordsToTheBoardsTheBoardsScreenReads) {
    Boot();
    SetGlobal(var::bossDead, 0);
    SetGlobal(var::gameGem, 64);
    SetGlobal(var::recordMaxGemsSingleRun, 0);
    SetGlobal(var::recordMaxCombo, 12);
    SetGlobal(var::recordFastestGame, 7261);  // 02:01:01
    SetGlobal(var::recordFastestGameHard, -1);
    g_available = 1;
    const struct {
        double osType, isPC;
        std::vector<std::pair<std::string, double>> posts;
    } cases[] = {
        {0, 1, {{"Gems in One Run", 64}, {"Longest Combo", 12}, {"Fastest Clear", 121010}}},
        {3, 0, {{"gemsSingleRun", 64}, {"longestCombo", 12}, {"fastestClearTime", 12101}}},
    };
    for (const auto& c : cases) {
        g_KaltoOsType = int32_t(c.osType);
        SetGlobal(var::isPC, c.isPC);
        FakeGameService();
        RunScript(code::vnx_Script_saveStats, m_controller);
        EXPECT_EQ(g_posts, c.posts) << "os_type " << c.osType;
    }
    g_KaltoOsType = 3;
}

// Headless on the computer with the shell's own game service: the 64 gems a
// run posts at its end show on the boards screen as the player's row, once the
// service has answered the screen's download.
TEST_F(Results, APostedScoreShowsOnTheDesktopBoardsScreen) {
    g_KaltoOsType = 0;
    LocalGameService_Reset();
    GameService_Install(&LocalGameService());
    LocalBoards_SetEnabled(true);
    const auto settle = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            LocalGameService_Refresh();
            Frames(1);
        }
    };
    Boot();
    settle(3);  // the start's sign-in
    SetGlobal(var::isPC, 1);
    SetGlobal(var::bossDead, 0);
    SetGlobal(var::gameGem, 64);
    SetGlobal(var::recordMaxGemsSingleRun, 0);
    RunScript(code::vnx_Script_saveStats, m_controller);
    settle(3);
    const std::vector<std::string>& log = LocalGameService_Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "score Gems in One Run 64"), log.end());

    SetGlobal(var::isPaused, 1);
    CInstance* boards = Make(object::SteamLeaderboardMenu);
    ASSERT_NE(boards, nullptr);
    EXPECT_EQ(Text(Get(boards, var::steam_rank, 0)), "-");  // "..." until the reply
    settle(4);
    ASSERT_TRUE(Exists(boards));
    EXPECT_EQ(Var(boards, var::steam_rank, 0), 1);
    EXPECT_EQ(Text(Get(boards, var::steam_name, 0)), "Player");
    EXPECT_EQ(Var(boards, var::steam_score, 0), 64);
    EXPECT_EQ(Text(Get(boards, var::steamName)), "Player");  // drawn as the player's own row
    EXPECT_EQ(Text(Get(boards, var::steam_rank, 1)), "-");
    EXPECT_EQ(LastErrorText(), "");
    LocalBoards_SetEnabled(false);
    GameService_Install(nullptr);
}

// The shell's own service with the game's boards set up as the game program
// sets them up: once a faster clear has lowered a fastest-time record, the
// next posting replaces the slower time on its board, on the phone's boards
// (hundredths) and the computer's (thousandths), normal and hard alike; the
// gem board still keeps the larger count.
TEST_F(Results, TheTimeBoardsKeepTheFasterClear) {
    const struct {
        double osType, isPC;
        const char *gems, *time, *timeHard;
        int64_t slow, fast;  // 7261 and 5000 frames as each board counts them
    } cases[] = {
        {3, 0, "gemsSingleRun", "fastestClearTime", "fastestClearTimeHard", 12101, 8333},
        {0, 1, "Gems in One Run", "Fastest Clear", "Fastest Hard Clear", 121010, 83330},
    };
    const auto settle = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            LocalGameService_Refresh();
            Frames(1);
        }
    };
    const auto mine = [&](const char* board) {
        int64_t value = -1;
        GameService_LoadScores(board, 0, 1, 10, [&](const std::vector<SGameScore>& scores, const std::string&) {
            for (const SGameScore& s : scores)
                if (s.playerID == "L:1") value = s.value;
        });
        settle(3);
        return value;
    };
    LocalGameService_Reset();
    for (const char* const* board = Game_LowerIsBetterBoards(); *board; ++board) LocalGameService_SetBoardOrder(*board, true);
    GameService_Install(&LocalGameService());
    Boot();
    settle(3);  // the start's sign-in
    SetGlobal(var::bossDead, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        g_KaltoOsType = int32_t(c.osType);
        SetGlobal(var::isPC, c.isPC);
        for (const auto& [frames, gems] : {std::pair{7261.0, 40.0}, std::pair{5000.0, 30.0}}) {
            SetGlobal(var::recordFastestGame, frames);
            SetGlobal(var::recordFastestGameHard, frames);
            SetGlobal(var::recordMaxGemsSingleRun, gems);
            SetGlobal(var::gameGem, 0);
            RunScript(code::vnx_Script_saveStats, m_controller);
            settle(10);
        }
        EXPECT_EQ(mine(c.time), c.fast);
        EXPECT_EQ(mine(c.timeHard), c.fast);
        EXPECT_EQ(mine(c.gems), 40);
    }
    GameService_Install(nullptr);
    g_KaltoOsType = 3;
}

// A run's gems join the total once, however often the run is saved (a clear
// saves at the final boss's defeat and again on the ending panel); the next
// run's start opens the bank again. The ending panel counts up from the total
// without this run's gems.
TEST_F(Results, ARunsGemsAreBankedOnceAndTheEndingCountsUpToThem) {
    Boot();
    SetGlobal(var::totalGems, 1000);
    SetGlobal(var::gameGem, 250);
    SetGlobal(var::gemsBanked, 0);
    SetGlobal(var::bossDead, 0);
    RunScript(code::vnx_Script_saveStats, m_controller);
    EXPECT_EQ(GlobalReal(var::totalGems), 1250);
    RunScript(code::vnx_Script_saveStats, m_controller);
    EXPECT_EQ(GlobalReal(var::totalGems), 1250);
    // Gems picked up after the boss's save join at the panel's: the panel
    // counts up from the total before the run.
    SetGlobal(var::gameGem, 260);
    CInstance* late = Make(object::EndMenu);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(GlobalReal(var::totalGems), 1260);
    EXPECT_EQ(Var(late, var::fakeTotalGems), 1000);
    CallBuiltinNamed("instance_destroy", {SValue::Real(late->id)});
    SetGlobal(var::totalGems, 1250);
    SetGlobal(var::gameGem, 250);
    SetGlobal(var::gemsBanked, 250);
    CInstance* panel = Make(object::EndMenu);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(GlobalReal(var::totalGems), 1250);
    EXPECT_EQ(GlobalReal(var::gameGem), 250);
    EXPECT_EQ(Var(panel, var::fakeTotalGems), 1000);
    CallBuiltinNamed("instance_destroy", {SValue::Real(panel->id)});
    // The ending panel alone (no save before it) banks the gems itself.
    SetGlobal(var::gemsBanked, 0);
    panel = Make(object::EndMenu);
    EXPECT_EQ(GlobalReal(var::totalGems), 1500);
    EXPECT_EQ(Var(panel, var::fakeTotalGems), 1250);
    CallBuiltinNamed("instance_destroy", {SValue::Real(panel->id)});
    // The next run starts with the bank open: its save adds its own gems.
    RunScript(code::vnx_Script_scrGlobalStuff, m_controller);
    EXPECT_EQ(GlobalReal(var::gemsBanked), 0);
    EXPECT_EQ(GlobalReal(var::gameGem), 0);
    SetGlobal(var::totalGems, 1500);
    SetGlobal(var::gameGem, 40);
    RunScript(code::vnx_Script_saveStats, m_controller);
    RunScript(code::vnx_Script_saveStats, m_controller);
    EXPECT_EQ(GlobalReal(var::totalGems), 1540);
    std::ifstream file(m_folder / "save.ini");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("gems=\"1540.000000\""), std::string::npos) << text.str();
}
