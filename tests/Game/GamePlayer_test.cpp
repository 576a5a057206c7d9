// The player on the headless runner: run state, initialisation, the level cue,
// gravity, the contact mover and the collision step, movement, jumps, water
// and oxygen, pose and aim, the input merges and the touch buttons, and the
// player's events frame by frame in a small test room (walls, a one-way
// platform, a box and water) laid in the level room. Later issues' routines
// are stubs; the controller's Begin Step, a stub here, gets a stand-in that
// runs the touch pass and the mobile merge, as the controller will.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "Function/Kalto_Functions.h"
#include "Graphics/Graphics_Device.h"
#include "GameFixture.h"
#include "IO/IO_Main.h"
#include "Object/Object_Instance.h"
#include "Platform/Platform_IOS.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"
#include "Room/Room_Draw.h"

namespace {

namespace g = game;

constexpr const char* kFaked[] = {"display_get_width", "display_get_height", "window_set_size",      "window_set_position",
                                  "surface_create",    "surface_resize",     "os_lock_orientation",  "display_set_gui_size",
                                  "achievement_login", "audio_group_load",   "audio_channel_num",    "display_get_orientation",
                                  "draw_sprite",       "audio_stop_all",     "surface_set_target",   "surface_reset_target",
                                  "surface_exists"};
std::vector<std::string> g_calls;  // faked calls: "name(args)"
double g_orientation = 1;
bool g_surfacesExist = false;  // what the faked surface_exists answers

std::string Describe(int argc, const SValue* args) {
    std::string s = "(";
    for (int i = 0; i < argc; ++i) {
        char number[32];
        snprintf(number, sizeof number, "%s%g", i ? "," : "", args[i].Kind() == VALUE_REAL ? args[i].real : -999.0);
        s += number;
    }
    return s + ")";
}

template <int N>
void Fake(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const std::string name = kFaked[N];
    g_calls.push_back(name + Describe(argc, args));
    if (name == "display_get_width") result.SetReal(320);
    else if (name == "display_get_height") result.SetReal(568);
    else if (name == "display_get_orientation") result.SetReal(g_orientation);
    else if (name == "surface_exists") result.SetReal(g_surfacesExist ? 1 : 0);
    else result.SetReal(0);
}
template <int... N>
void InstallFakes(std::integer_sequence<int, N...>) {
    (Function_Replace(kFaked[N], &Fake<N>), ...);
}

int32_t IdOf(const char* builtin) {
    for (SCompiledVariable* const* v = Game_VariableList(); *v; ++v)
        if (std::string((*v)->name) == builtin) return (*v)->id;
    return -1;
}

SValue Get(CInstance* self, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(self, 100000 + slot, index, &out);
    return out;
}
double Num(CInstance* self, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = Get(self, slot, index);
    return v.Kind() == VALUE_REAL ? v.real : (v.Kind() == VALUE_UNDEFINED || v.Kind() == VALUE_UNSET ? -1e300 : v.ToReal());
}
void Put(CInstance* self, int32_t slot, double v) {
    const SValue value = SValue::Real(v);
    Variable_SetValue(self, 100000 + slot, ARRAY_INDEX_NONE, &value);
}
double Glob(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Num(g_pGlobal, slot, index); }
void SetGlob(int32_t slot, double v) { Put(g_pGlobal, slot, v); }
double Builtin(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(self, IdOf(name), index, &out);
    return out.ToReal();
}
void SetBuiltin(CInstance* self, const char* name, double v, int32_t index = ARRAY_INDEX_NONE) {
    const SValue value = SValue::Real(v);
    Variable_SetValue(self, IdOf(name), index, &value);
}

SValue RunScript(int32_t code, CInstance* self, std::vector<SValue> args = {}) {
    std::vector<SValue*> pointers;
    for (SValue& a : args) pointers.push_back(&a);
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, int(args.size()), pointers.data());
    return result;
}
void RunEvent(int32_t code, CInstance* self) {
    reinterpret_cast<void (*)(CInstance*, CInstance*)>(g_GameScripts[code].routine)(self, self);
}

CInstance* Find(int32_t object, int n = 0) {
    const SValue id = CallBuiltinNamed("instance_find", {SValue::Real(object), SValue::Real(n)});
    return Instance_IdMap.Find(id.ToInt32());
}
int Count(int32_t object) { return int(CallBuiltinNamed("instance_number", {SValue::Real(object)}).ToReal()); }

// The controller's Begin Step until it is written: the touch pass and the mobile merge.
bool g_standIn = true;

}  // namespace

class GamePlayer : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        g_calls.clear();
        g_orientation = 1;
        g_surfacesExist = false;
        g_standIn = true;
        g_KaltoOsType = 3;
        IOS_SetDeviceModel("iPhone5,1");
        // The touch cases give their positions in GUI coordinates: with no
        // display size known (as in a process that never opened a display) the
        // GUI transform is the identity. A pixel test earlier in the process
        // leaves the phone display's size behind; it comes back afterwards.
        m_displayWidth = GR_DisplayWidth;
        m_displayHeight = GR_DisplayHeight;
        GR_SetDisplaySize(0, 0);
        Game_SetStubHook([](int32_t code, const char* name) {
            g_stubCalls.push_back({code, name});
            if (g_standIn && std::string(name) == "vnx_Object_objControlerN_Step_1") {
                CInstance* c = Find(g::object::objControlerN);
                RunScript(g::code::vnx_Script_scrTouchButtonsBegin, c);
                RunScript(g::code::vnx_Script_scrControlInputMobile, c);
            }
        });
    }
    void TearDown() override {
        for (int d = 0; d < IO_DEVICES; ++d) IO_SetRawButtons(d, 0);
        GameStart::TearDown();
        Run_FrameWaiting = true;
        IOS_SetDeviceModel(nullptr);
        GR_SetDisplaySize(m_displayWidth, m_displayHeight);
    }
    int m_displayWidth = 0, m_displayHeight = 0;
    // Boots, initialises the run as the controller does, and enters the level
    // room; the room's own player leaves (each test places its own).
    void Enter(double area = 1, double level = 2) {
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        InstallFakes(std::make_integer_sequence<int, int(std::size(kFaked))>{});
        Run_FrameWaiting = false;
        m_controller = Find(g::object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
        SetGlob(g::var::initTimes, 0);
        RunScript(g::code::vnx_Script_scrInitialize, m_controller);
        Reseed(7);
        CallBuiltinNamed("room_goto", {SValue::Real(g::room::rmMain)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, g::room::rmMain);
        m_controller = Find(g::object::objControlerN);
        // The room's own player (and its depth meter) and its walls leave: each
        // test places its player and the blocks it needs.
        for (int32_t object : {g::object::objPlayer_n, g::object::objDepthMeter, g::object::objWall_n}) {
            std::vector<double> ids;
            for (int i = 0, n = Count(object); i < n; ++i)
                if (CInstance* found = Find(object, i)) ids.push_back(found->id);
            for (double id : ids) CallBuiltinNamed("instance_destroy", {SValue::Real(id)});
        }
        Frames(1);
        ASSERT_EQ(Count(g::object::objPlayer_n), 0);
        for (int i = 0; i < 16; ++i) g_GUI.transform[i] = (i % 5 == 0) ? 1 : 0;  // device pixels are GUI units
        SetGlob(g::var::area, area);
        SetGlob(g::var::level, level);
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // A block of 16-px cells of the object, from (left, top).
    CInstance* Block(int32_t object, double left, double top, double cellsWide = 1, double cellsHigh = 1) {
        const SValue id = RunScript(g::code::vnx_Script_instance_create, m_controller,
                                    {SValue::Real(left + 8 * cellsWide), SValue::Real(top + 8 * cellsHigh), SValue::Real(object)});
        CInstance* block = Instance_IdMap.Find(id.ToInt32());
        SetBuiltin(block, "sprite_index", g::sprite::mask16);
        SetBuiltin(block, "mask_index", g::sprite::mask16);
        SetBuiltin(block, "image_xscale", cellsWide);
        SetBuiltin(block, "image_yscale", cellsHigh);
        return block;
    }
    // The test room: a floor from x 160 to 320 at y 400, a one-way platform at
    // y 352 (x 256-288), a wall column at x 304-320 from y 300, a box with its
    // wall at x 192-208, y 336, and water below y 600 over a lower floor at 700.
    void TestRoom() {
        Block(g::object::subparentSolidWall, 160, 400, 6, 1);
        Block(g::object::subparentSolidWall, 304, 300, 1, 6);
        Block(g::object::parentThinwall, 256, 352, 2, 1);
        Block(g::object::parentWall, 192, 336, 1, 1);
        Block(g::object::objBox_n, 192, 336, 1, 1);
        Block(g::object::parentWater, 160, 600, 10, 6);
        Block(g::object::subparentSolidWall, 160, 696, 10, 1);
    }
    CInstance* Player(double x = 240, double y = 392) {
        const SValue id = RunScript(g::code::vnx_Script_instance_create, m_controller,
                                    {SValue::Real(x), SValue::Real(y), SValue::Real(g::object::objPlayer_n)});
        return Instance_IdMap.Find(id.ToInt32());
    }
    // A finger on touch device d at GUI (x, y), or lifted.
    void Touch(int32_t d, int32_t x, int32_t y) {
        IO_SetDevicePosition(d, x, y);
        IO_SetRawButtons(d, 1);
    }
    void Lift(int32_t d) { IO_SetRawButtons(d, 0); }

    CInstance* m_controller = nullptr;
};

// ---- run state and initialisation ----------------------------------------------------------

TEST_F(GamePlayer, ARunResetRestoresEveryStartValue) {
    Enter();
    for (int32_t slot : {g::var::playerHp, g::var::stammo, g::var::oxygen, g::var::area, g::var::death, g::var::spinJumping})
        SetGlob(slot, 77);
    SetBuiltin(m_controller, "x", 31);
    SetBuiltin(m_controller, "y", 45);
    RunScript(g::code::vnx_Script_scrPlayerGlobalStat, m_controller);
    const struct {
        int32_t slot;
        double value;
    } expected[] = {{g::var::playerHp, 4},     {g::var::playerHpMax, 4},      {g::var::ammo, 8},           {g::var::stammo, 8},
                    {g::var::pGunType, 2},     {g::var::pGunLevel, 0},        {g::var::oxygen, 100},       {g::var::oxygenMax, 100},
                    {g::var::grav, 0.2},       {g::var::maxgrav, 7},          {g::var::gemStreakTimerStart, 300},
                    {g::var::gemStreakThreshold, 100}, {g::var::rechargeAmount, 100}, {g::var::heartPieceMax, 4},
                    {g::var::area, 0},         {g::var::level, 0},            {g::var::pCamFocus, -1},     {g::var::plxDir, 1},
                    {g::var::plx, 31},         {g::var::ply, 45},             {g::var::eplx, 31},          {g::var::eply, 45},
                    {g::var::death, 0},        {g::var::spinJumping, 0},      {g::var::puDepletionRate, 0.1},
                    {g::var::playerLevel, 1},  {g::var::gemTimerMax, 150},    {g::var::oxygenDepRate, 13}};
    for (const auto& e : expected) EXPECT_DOUBLE_EQ(Glob(e.slot), e.value) << e.slot;
}

TEST_F(GamePlayer, AnewPlayerStartsEachLevelFromTheStartState) {
    struct Case {
        double style, rocket, hard;
        double jump, depletion;
    } const cases[] = {{0, 0, 0, 4.4, 13}, {0, 1, 0, 5, 13}, {3, 1, 0, 4.25, 13}, {3, 0, 1, 3.74, 7}};
    Enter();
    for (const Case& c : cases) {
        SetGlob(g::var::playStyle, c.style);
        SetGlob(g::var::pugRocket, c.rocket);
        SetGlob(g::var::hardMode, c.hard);
        SetGlob(g::var::plxDir, -1);
        SetGlob(g::var::stammo, 1);
        CInstance* p = Player(240.4, 391.6);
        EXPECT_NEAR(Num(p, g::var::jumpsp), c.jump, 1e-9) << c.style << c.rocket;
        EXPECT_EQ(Glob(g::var::oxygenDepRate), c.depletion);
        EXPECT_EQ(Builtin(p, "alarm", 9), c.depletion);
        EXPECT_EQ(Glob(g::var::stammo), Glob(g::var::ammo));
        EXPECT_EQ(Builtin(p, "image_xscale"), -1);
        EXPECT_EQ(Num(p, g::var::xx), 240) << "rounded";
        EXPECT_EQ(Num(p, g::var::napping), 0);
        for (int row = 0; row <= 8; ++row) {
            EXPECT_EQ(Num(p, g::var::afterImage, row * 32000 + 0), g::sprite::sprPlayerIdle);
            EXPECT_EQ(Num(p, g::var::afterImage, row * 32000 + 2), 1);
        }
        EXPECT_EQ(Num(p, g::var::alive), 1) << "the parent's Create ran";
        CallBuiltinNamed("instance_destroy", {SValue::Real(p->id)});
    }
    // The Create made the depth meter, the camera and the level's opening dither.
    EXPECT_GE(Count(g::object::objDepthMeter), 1);
    EXPECT_GE(Count(g::object::camMain), 1);
    EXPECT_GE(Count(g::object::objEnterDither), 1);
    // Not the area's first level: the controller runs the cue 60 steps later.
    EXPECT_EQ(Builtin(m_controller, "alarm", 2), 60);
}

TEST_F(GamePlayer, ASurfaceRoomStartsThePlayerAsleepWithTheStyleApplied) {
    Enter();
    CallBuiltinNamed("room_goto", {SValue::Real(g::room::rmGroundRuin)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, g::room::rmGroundRuin);
    m_controller = Find(g::object::objControlerN);
    SetGlob(g::var::playStyle, 2);
    g_stubCalls.clear(), g_routineRuns.clear();
    CInstance* p = Player(100, 100);
    EXPECT_EQ(Num(p, g::var::napping), 1);
    // Style 2: its statistics (six hit points) and its own animations.
    EXPECT_EQ(Num(p, g::var::selectedNum), 2);
    EXPECT_EQ(Glob(g::var::playerHpMax), 6);
    EXPECT_EQ(Num(p, g::var::spriteIdle), g::sprite::sprPlayerIdleBoulder);
    EXPECT_EQ(Num(p, g::var::spriteRun), g::sprite::sprPlayerRunSpin);
    EXPECT_EQ(Num(p, g::var::imgsprun), 0.25);
}

// ---- level cue -----------------------------------------------------------------------------------

TEST_F(GamePlayer, TheLevelCueRunsOncePerLevelAndNeverInATimeStop) {
    Enter();
    struct Case {
        double area, timeStop;
        int titles;
        double firstLand;
    } const cases[] = {{1, 0, 1, 1}, {3, 0, 1, 1}, {5, 0, 0, 1}, {2, 1, 0, 0}};
    for (const Case& c : cases) {
        const int before = Count(g::object::levelNumber);
        SetGlob(g::var::area, c.area);
        SetGlob(g::var::firstLand, 0);
        SetGlob(g::var::pTimeStop, c.timeStop);
        g_stubCalls.clear(), g_routineRuns.clear();
        RunScript(g::code::vnx_Script_levelBeginCue, m_controller);
        RunScript(g::code::vnx_Script_levelBeginCue, m_controller);  // a second trigger in the same step
        EXPECT_EQ(Count(g::object::levelNumber) - before, c.titles) << c.area;
        EXPECT_EQ(Glob(g::var::firstLand), c.firstLand) << c.area;
        const bool music = c.area != 5 && c.timeStop == 0;
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), music ? 1 : 0) << c.area;
        if (c.timeStop == 0) {
            EXPECT_EQ(Glob(g::var::bgm), Glob(g::var::areaBgm, int32_t(c.area))) << c.area;
        }
    }
}

// ---- gravity ---------------------------------------------------------------------------------------

TEST_F(GamePlayer, GravityAndTerminalSpeedFollowAreaWaterStyleAndBalloon) {
    Enter();
    CInstance* p = Player();
    struct Case {
        double area, water, style, balloon, ysp, expected;
    } const cases[] = {
        {1, 0, 0, 0, 0, 0.2},         {1, 0, 0, 0, 6.9, 7},   {1, 0, 0, 0, -4, -3.8},        {1, 1, 0, 0, 0, 0.2 / 1.4},
        {1, 1, 0, 0, 5.95, 6},        {1, 0, 3, 0, 0, 0.2 / 1.5}, {1, 0, 3, 0, 6.95, 7},     {4, 1, 0, 0, 0, 0.2},
        {4, 0, 0, 0, 5.9, 6},         {1, 0, 0, 1, 5.9, 6},   {1, 1, 0, 1, 4.99, 5},         {1, 0, 0, 0, 6.99999, 7},
    };
    for (const Case& c : cases) {
        SetGlob(g::var::area, c.area);
        SetGlob(g::var::gInWater, c.water);
        SetGlob(g::var::playStyle, c.style);
        SetGlob(g::var::ballooning, c.balloon);
        Put(p, g::var::ysp, c.ysp);
        RunScript(g::code::vnx_Script_scrGravity_n, p);
        EXPECT_NEAR(Num(p, g::var::ysp), c.expected, 1e-9) << c.area << " " << c.water << " " << c.style << " " << c.ysp;
    }
}

// ---- contact mover and collision step -----------------------------------------------------------

TEST_F(GamePlayer, TheContactMoverStopsAtThePixelAndNeverChangesSpeeds) {
    Enter();
    // A wall whose top is at y 420 and whose left side is at x 400.
    Block(g::object::parentWall, 160, 420, 10, 2);
    Block(g::object::parentWall, 400, 200, 1, 20);
    CInstance* m = Player(240, 300);  // its box: x -4..3, y -6..7 around the point
    struct Case {
        double xx, yy, xsp, ysp;
        double outx, outy, xcol, ycol;
    } const cases[] = {
        {240, 410.3, 0, 3.5, 240, 412, 0, 1},     // first overlap at 413: stops at 412
        {240, 300.5, 2, 3, 240, 300.5, 0, 0},     // nothing met: no rounding, no move
        {393.6, 300, 4, 0, 396, 300, 1, 0},       // first overlap at x 397
        {240, 413.4, 0, 0, 240, 413, 0, 0},       // speed 0 while overlapping: rounded, result 0
        {240, 380, 0, -3, 240, 380, 0, 0},        // moving away
        {394, 192, 3, 0.5, 394, 192, 1, 1},       // the column's top corner, slow fall: move dropped, both set
    };
    // The box meets the floor from yy 413 and the column from xx 397 (and not at the corner alone).
    ASSERT_FALSE(CallBuiltinNamed("place_meeting", {SValue::Real(240), SValue::Real(412), SValue::Real(g::object::parentWall)}, m).ToBool());
    ASSERT_TRUE(CallBuiltinNamed("place_meeting", {SValue::Real(240), SValue::Real(413), SValue::Real(g::object::parentWall)}, m).ToBool());
    ASSERT_FALSE(CallBuiltinNamed("place_meeting", {SValue::Real(396), SValue::Real(300), SValue::Real(g::object::parentWall)}, m).ToBool());
    ASSERT_TRUE(CallBuiltinNamed("place_meeting", {SValue::Real(397), SValue::Real(300), SValue::Real(g::object::parentWall)}, m).ToBool());
    ASSERT_TRUE(CallBuiltinNamed("place_meeting", {SValue::Real(397), SValue::Real(193), SValue::Real(g::object::parentWall)}, m).ToBool());
    ASSERT_FALSE(CallBuiltinNamed("place_meeting", {SValue::Real(397), SValue::Real(192), SValue::Real(g::object::parentWall)}, m).ToBool());
    for (const Case& c : cases) {
        Put(m, g::var::xx, c.xx);
        Put(m, g::var::yy, c.yy);
        Put(m, g::var::xsp, c.xsp);
        Put(m, g::var::ysp, c.ysp);
        RunScript(g::code::vnx_Script_scrCheckCollisionWith, m, {SValue::Real(g::object::parentWall)});
        EXPECT_NEAR(Num(m, g::var::xx), c.outx, 1e-9) << c.xx << "," << c.yy;
        EXPECT_NEAR(Num(m, g::var::yy), c.outy, 1e-9) << c.xx << "," << c.yy;
        EXPECT_EQ(Num(m, g::var::xcollision), c.xcol) << c.xx << "," << c.yy;
        EXPECT_EQ(Num(m, g::var::ycollision), c.ycol) << c.xx << "," << c.yy;
        EXPECT_EQ(Num(m, g::var::xsp), c.xsp);
        EXPECT_EQ(Num(m, g::var::ysp), c.ysp);
    }
}

TEST_F(GamePlayer, TheCollisionStepGroundsOnWallsAndPlatformsFromAboveOnly) {
    Enter();
    TestRoom();
    CInstance* p = Player(240, 300);
    struct Case {
        const char* what;
        double xx, yy, xsp, ysp;
        double grounded, outYsp, outYy;
    } const cases[] = {
        {"fall onto the floor", 240, 390.5, 0, 3, 1, 0, 392},
        {"fall onto the platform", 272, 342, 0, 3, 1, 0, 344},
        {"rise through the platform", 272, 376, 0, -4, 0, -4, 374},  // met 3 px higher: lifted 2 px, keeps the speed
        {"fall while inside the platform", 272, 350, 0, 2, 0, 2, 350},
        {"step off a ledge", 240, 300, 0, 0, 0, 0.2, 300},
    };
    for (const Case& c : cases) {
        Put(p, g::var::xx, c.xx);
        Put(p, g::var::yy, c.yy);
        Put(p, g::var::xsp, c.xsp);
        Put(p, g::var::ysp, c.ysp);
        Put(p, g::var::grounded, std::string(c.what) == "step off a ledge" ? 1 : 0);
        Put(p, g::var::airstatus, 0);
        RunScript(g::code::vnx_Script_scrWallCol, p);
        EXPECT_EQ(Num(p, g::var::grounded), c.grounded) << c.what;
        EXPECT_NEAR(Num(p, g::var::ysp), c.outYsp, 1e-9) << c.what;
        EXPECT_NEAR(Num(p, g::var::yy), c.outYy, 1e-9) << c.what;
    }
}

TEST_F(GamePlayer, AHeadBumpBreaksTheBoxAboveAndTheLandingFrameRecharges) {
    Enter();
    TestRoom();
    CInstance* p = Player(200, 362);
    CInstance* box = Find(g::object::objBox_n);
    Put(box, g::var::wallHp, 3);
    Put(p, g::var::xx, 200);
    Put(p, g::var::yy, 359);
    Put(p, g::var::ysp, -3);
    Put(p, g::var::grounded, 0);
    RunScript(g::code::vnx_Script_scrWallCol, p);
    EXPECT_EQ(Num(p, g::var::ycollision), -1);
    EXPECT_EQ(Num(box, g::var::wallHp), 0);
    EXPECT_EQ(Num(p, g::var::ysp), 1);
    EXPECT_EQ(Num(p, g::var::boxAbove), box->id);

    // Landing: the combo ends and the gun recharges in the collision frame.
    SetGlob(g::var::comboCount, 3);
    SetGlob(g::var::highCombo, 0);
    SetGlob(g::var::recordMaxCombo, 100);
    SetGlob(g::var::ammo, 8);
    SetGlob(g::var::stammo, 2);
    Put(p, g::var::jetFrame, 50);
    Put(p, g::var::xx, 240);
    Put(p, g::var::yy, 390);
    Put(p, g::var::ysp, 3);
    Put(p, g::var::airstatus, 1);
    RunScript(g::code::vnx_Script_scrWallCol, p);
    EXPECT_EQ(Num(p, g::var::grounded), 1);
    EXPECT_EQ(Glob(g::var::comboCount), 0);  // the combo is done and kept as the run's best
    EXPECT_EQ(Glob(g::var::highCombo), 3);
    EXPECT_EQ(Glob(g::var::stammo), 8);      // the gun refilled, the jetpack too
    EXPECT_EQ(Num(p, g::var::jetFrame), 0);
    // Pushing against the wall with no direction keeps wallColliding; with right held it is set.
    Put(p, g::var::wallColliding, 0);
    Put(p, g::var::xx, 299);
    Put(p, g::var::xsp, 2);
    Put(p, g::var::airstatus, 0);
    SetGlob(g::var::dRight, 1);
    RunScript(g::code::vnx_Script_scrWallCol, p);
    EXPECT_EQ(Num(p, g::var::xsp), 0);
    EXPECT_EQ(Num(p, g::var::wallColliding), 1);
    SetGlob(g::var::dRight, 0);
    Put(p, g::var::xx, 299);
    Put(p, g::var::xsp, 2);
    RunScript(g::code::vnx_Script_scrWallCol, p);
    EXPECT_EQ(Num(p, g::var::wallColliding), 1);
}

// ---- movement, jump and up button -----------------------------------------------------------------

TEST_F(GamePlayer, HeldDirectionsAccelerateBrakeAndCap) {
    Enter();
    TestRoom();
    CInstance* p = Player(240, 392);
    struct Case {
        const char* what;
        double left, right, grounded, water, xsp;
        double expected;
        int puffs;
    } const cases[] = {
        {"accelerate", 0, 1, 1, 0, 0, 0.2, 1},         {"ground cap", 0, 1, 1, 0, 1.9, 2, 0},
        {"air cap", 0, 1, 0, 0, 2.4, 2.5, 0},          {"water air cap", 0, 1, 0, 1, 2.2, 2.3, 0},
        {"turn brake", 1, 0, 1, 0, 2, -0.2, 1},        {"air turn brake", 1, 0, 0, 0, 2, 0.8, 0},
        {"friction", 0, 0, 1, 0, 1, 0.6, 0},           {"snap to 0", 0, 0, 1, 0, 0.5, 0, 0},
        {"air friction", 0, 0, 0, 0, 1, 0.9, 0},       {"both held", 1, 1, 1, 0, 1, 0, 0},
        {"over the cap, not held", 0, 0, 0, 0, 4, 3.9, 0},
    };
    for (const Case& c : cases) {
        SetGlob(g::var::dLeft, c.left);
        SetGlob(g::var::dRight, c.right);
        SetGlob(g::var::gInWater, c.water);
        SetGlob(g::var::dUp, 0);
        Put(p, g::var::grounded, c.grounded);
        Put(p, g::var::airstatus, c.grounded ? 0 : 1);
        Put(p, g::var::wallColliding, 0);
        Put(p, g::var::xsp, c.xsp);
        const int before = Count(g::object::objJumpSmallerFx);
        RunScript(g::code::vnx_Script_scrPlMovement, p);
        EXPECT_NEAR(Num(p, g::var::xsp), c.expected, 1e-9) << c.what;
        EXPECT_EQ(Count(g::object::objJumpSmallerFx) - before, c.puffs) << c.what;
    }
    // The ledge probe: standing still facing right at the floor's right end.
    SetGlob(g::var::dLeft, 0);
    SetGlob(g::var::dRight, 0);
    SetBuiltin(p, "x", 165);
    SetBuiltin(p, "image_xscale", -1);
    Put(p, g::var::grounded, 1);
    Put(p, g::var::xsp, 0);
    RunScript(g::code::vnx_Script_scrPlMovement, p);
    EXPECT_EQ(Num(p, g::var::onEdge), -1);
    SetBuiltin(p, "x", 157);
    RunScript(g::code::vnx_Script_scrPlMovement, p);
    EXPECT_EQ(Num(p, g::var::onEdge), 1);
}

TEST_F(GamePlayer, JumpsReleasesForcedJumpsWallKicksAndTheJetpack) {
    Enter();
    TestRoom();
    CInstance* p = Player(240, 392);
    Put(p, g::var::grounded, 1);
    SetGlob(g::var::dUp, 1);
    SetGlob(g::var::interactable, 0);
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_NEAR(Num(p, g::var::ysp), -4.4, 1e-9);
    EXPECT_EQ(Num(p, g::var::jumpShootLock), 1);
    EXPECT_EQ(Num(p, g::var::grounded), 0);
    // Held: no shot while the jump lock stands; a release halves the rise and unlocks.
    SetGlob(g::var::dUp, 0);
    SetGlob(g::var::dUpHeld, 1);
    Put(p, g::var::shotDelay, 0);
    g_stubCalls.clear(), g_routineRuns.clear();
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_EQ(Num(p, g::var::shotDelay), 0) << "no shot, so no fire delay";
    SetGlob(g::var::dUpHeld, 0);
    SetGlob(g::var::dUpRel, 1);
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_NEAR(Num(p, g::var::ysp), -2.2, 1e-9);
    EXPECT_EQ(Num(p, g::var::jumpShootLock), 0);
    Put(p, g::var::ysp, 3);
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_EQ(Num(p, g::var::ysp), 3) << "a release while falling changes nothing";
    SetGlob(g::var::dUpRel, 0);
    SetGlob(g::var::dUpHeld, 1);
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_EQ(Num(p, g::var::shotDelay), 1) << "held up fires in the air";

    // Jetpack: only with no shots left, capped at 3 * jetFrame / 90.
    SetGlob(g::var::pugJet, 1);
    Put(p, g::var::shotDelay, 1);
    SetGlob(g::var::stammo, 2);
    Put(p, g::var::ysp, 5);
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_EQ(Num(p, g::var::ysp), 5);
    SetGlob(g::var::stammo, 0);
    Put(p, g::var::jetFrame, 10);
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_NEAR(Num(p, g::var::ysp), 3 * 10.5 / 90, 1e-9);
    EXPECT_EQ(Num(p, g::var::jetpacking), 1);
    SetGlob(g::var::dUpHeld, 0);
    SetGlob(g::var::pugJet, 0);

    // Forced jump: 2.7 up by default, the horizontal speed kept.
    Put(p, g::var::xsp, 1.5);
    RunScript(g::code::vnx_Script_scrFjump, m_controller, {SValue::Real(0), SValue::Real(0)});
    EXPECT_NEAR(Num(p, g::var::ysp), -2.7, 1e-9);
    EXPECT_EQ(Num(p, g::var::xsp), 1.5);
    EXPECT_EQ(Num(m_controller, g::var::yfjumpdef), 2.7);

    // Wall kick off the column on the right (x 304) with left held in a spin.
    SetBuiltin(p, "x", 299);
    SetBuiltin(p, "y", 380);
    Put(p, g::var::grounded, 0);
    Put(p, g::var::hardLandJump, 0);
    SetGlob(g::var::spinJumping, 1);
    SetGlob(g::var::dLeft, 1);
    SetGlob(g::var::dUp, 1);
    RunScript(g::code::vnx_Script_scrUpButtonFunctions, p);
    EXPECT_EQ(Num(p, g::var::ysp), -4);
    EXPECT_EQ(Num(p, g::var::xsp), -2);
    EXPECT_EQ(Builtin(p, "alarm", 10), 30);
    EXPECT_EQ(Num(p, g::var::tinyJumpThreshold), 1);
    EXPECT_EQ(Glob(g::var::spinJumping), 0);
    // In water the jump is 3.8.
    SetGlob(g::var::dLeft, 0);
    SetGlob(g::var::gInWater, 1);
    RunScript(g::code::vnx_Script_scrJump, p);
    EXPECT_NEAR(Num(p, g::var::ysp), -3.8, 1e-9);
}

// ---- water and oxygen --------------------------------------------------------------------------

TEST_F(GamePlayer, EnteringWaterBrakesTheDiveSplashesAndStartsTheBreath) {
    Enter();
    TestRoom();
    CInstance* p = Player(240, 500);
    Put(p, g::var::xx, 240);
    Put(p, g::var::yy, 603);
    Put(p, g::var::ysp, 7);
    SetGlob(g::var::gInWater, 0);
    const int before = Count(g::object::fxSplash);
    RunScript(g::code::vnx_Script_scrCheckInWater, p);
    EXPECT_EQ(Glob(g::var::gInWater), 1);
    EXPECT_EQ(Num(p, g::var::ysp), 0.5);
    EXPECT_EQ(Count(g::object::fxSplash) - before, 24);
    // The player's box reaches 7 px below yy: at yy 603 the water (from 600) is met up to yy - 10.
    EXPECT_EQ(Num(p, g::var::sp), 11);
    EXPECT_EQ(Builtin(m_controller, "alarm", 2), 90);
    EXPECT_EQ(Num(p, g::var::breath), -15);
    EXPECT_EQ(Builtin(p, "alarm", 8), 1);
    // Already in: nothing more.
    RunScript(g::code::vnx_Script_scrCheckInWater, p);
    EXPECT_EQ(Count(g::object::fxSplash) - before, 24);
    // Gain: capped at 100, the oxygen tick and breath restart.
    struct Case {
        double oxygen, amount, expected;
    } const gains[] = {{90, 30, 100}, {20, 30, 50}, {100, 0, 100}};
    for (const Case& c : gains) {
        SetGlob(g::var::oxygen, c.oxygen);
        RunScript(g::code::vnx_Script_gainOxygen, m_controller, {SValue::Real(c.amount)});
        EXPECT_EQ(Glob(g::var::oxygen), c.expected);
    }
    EXPECT_EQ(Builtin(p, "alarm", 9), 30);
    EXPECT_EQ(Builtin(p, "alarm", 8), 5);
    EXPECT_EQ(Num(p, g::var::oxyGetStun), 7);
}

TEST_F(GamePlayer, OxygenFallsInWaterUntilADrowningHit) {
    struct Case {
        double hard;
        int period;
    } const cases[] = {{0, 13}, {1, 7}};
    for (const Case& c : cases) {
        Enter();
        TestRoom();
        SetGlob(g::var::hardMode, c.hard);
        CInstance* p = Player(240, 640);
        Frames(2);
        ASSERT_EQ(Glob(g::var::gInWater), 1);
        const double start = Glob(g::var::oxygen);
        Frames(c.period * 4);
        EXPECT_NEAR(start - Glob(g::var::oxygen), 4, 1) << c.hard;
        // No loss during invulnerability or a time stop.
        SetGlob(g::var::playerDamaged, 1);
        const double held = Glob(g::var::oxygen);
        Frames(c.period * 2);
        EXPECT_EQ(Glob(g::var::oxygen), held);
        SetGlob(g::var::playerDamaged, 0);
        // At 0: one drowning hit, 240 steps invulnerable.
        SetGlob(g::var::oxygen, 1);
        SetGlob(g::var::playerHp, 3);
        const int numbers = Count(g::object::objDmgCalcFxPlayer);
        Frames(c.period + 1);
        EXPECT_EQ(Glob(g::var::playerHp), 2);
        EXPECT_EQ(Glob(g::var::playerDamaged), 1);
        EXPECT_EQ(Num(p, g::var::hitInvi), 240);
        EXPECT_EQ(Count(g::object::objDmgCalcFxPlayer), numbers + 1);  // one damage number
        End();
    }
}

// ---- pose and aim ----------------------------------------------------------------------------------

TEST_F(GamePlayer, TheAirFrameFollowsTheVerticalSpeedAndTheAimTurnsAndSnaps) {
    Enter();
    TestRoom();
    CInstance* p = Player(240, 300);
    struct Frame {
        double ysp, frame;
    } const frames[] = {{-2.5, 0}, {-1.5, 1}, {-0.5, 1}, {0, 2}, {0.5, 2}, {1.9, 3}, {2.5, 4}, {7, 4}};
    Put(p, g::var::grounded, 0);
    SetGlob(g::var::spinJumping, 0);
    SetGlob(g::var::yayJumping, 0);
    Put(p, g::var::airborneShot, 0);
    for (const Frame& f : frames) {
        Put(p, g::var::ysp, f.ysp);
        RunScript(g::code::vnx_Script_playerSpriteControl, p);
        EXPECT_EQ(Builtin(p, "sprite_index"), g::sprite::sprPlayerAir);
        EXPECT_EQ(Builtin(p, "image_index"), f.frame) << f.ysp;
    }
    // Dead in the air keeps frame 0; grounded and still, frame 1.
    SetGlob(g::var::death, 1);
    Put(p, g::var::xsp, 0.3);
    RunScript(g::code::vnx_Script_playerSpriteControl, p);
    EXPECT_EQ(Builtin(p, "sprite_index"), g::sprite::sprPlDead);
    EXPECT_EQ(Builtin(p, "image_index"), 0);
    Put(p, g::var::grounded, 1);
    Put(p, g::var::deathani, 0);
    RunScript(g::code::vnx_Script_playerSpriteControl, p);
    EXPECT_EQ(Builtin(p, "image_index"), 1);
    EXPECT_EQ(Num(p, g::var::xsp), 0);
    SetGlob(g::var::death, 0);

    // Aim: limit 10, acceleration 3, deceleration 1.
    SetGlob(g::var::aimAngleLimit, 10);
    SetGlob(g::var::aimAngleAccl, 3);
    SetGlob(g::var::aimAngleDccl, 1);
    Put(p, g::var::aimAngle, 0);
    SetGlob(g::var::dRight, 1);
    SetGlob(g::var::dLeft, 0);
    std::vector<double> seen;
    for (int i = 0; i < 5; ++i) {
        RunScript(g::code::vnx_Script_scrAimControl, p);
        seen.push_back(Num(p, g::var::aimAngle));
    }
    EXPECT_EQ(seen, (std::vector<double>{3, 6, 9, 10, 10}));
    SetGlob(g::var::dRight, 0);
    seen.clear();
    for (int i = 0; i < 10; ++i) {
        RunScript(g::code::vnx_Script_scrAimControl, p);
        seen.push_back(Num(p, g::var::aimAngle));
    }
    EXPECT_EQ(seen, (std::vector<double>{9, 8, 7, 6, 5, 4, 3, 2, 0, 0}));
    Put(p, g::var::aimAngle, 5);
    SetGlob(g::var::dLeft, 1);
    RunScript(g::code::vnx_Script_scrAimControl, p);
    EXPECT_EQ(Num(p, g::var::aimAngle), 1) << "turning back is faster";
}

// ---- touch buttons and the merges --------------------------------------------------------------

TEST_F(GamePlayer, PhoneTouchZonesBecomeTheMergedFlags) {
    Enter();
    g_standIn = false;
    // The controller's own Begin Step would take each edge first: the passes
    // run here, by hand, once per frame.
    CallBuiltinNamed("instance_deactivate_object", {SValue::Real(g::object::objControlerN)});
    struct Case {
        int32_t x, y;
        double left, right, up, pause;
    } const cases[] = {
        {10, 200, 1, 0, 1 * 0, 0}, {46, 200, 1, 0, 0, 0},  {47, 200, 0, 1, 0, 0},  {103, 200, 0, 1, 0, 0},
        {104, 200, 0, 0, 1, 0},    {150, 200, 0, 0, 1, 0}, {10, 160, 0, 0, 0, 0},  {10, 150, 0, 0, 0, 0},
        {10, 143, 0, 0, 0, 1},     {10, 344, 1, 0, 0, 0},  {10, 345, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetGlob(g::var::pauseInput, 0);
        SetGlob(g::var::dLeft, 0);
        Touch(0, c.x, c.y);
        Frames(1);
        RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
        RunScript(g::code::vnx_Script_scrControlInputMobile, m_controller);
        EXPECT_EQ(Glob(g::var::dLeft), c.left) << c.x << "," << c.y;
        EXPECT_EQ(Glob(g::var::dRight), c.right) << c.x << "," << c.y;
        EXPECT_EQ(Glob(g::var::dUp), c.up) << c.x << "," << c.y;
        EXPECT_EQ(Glob(g::var::pauseInput), c.pause) << c.x << "," << c.y;
        Lift(0);
        Frames(1);
        RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
        RunScript(g::code::vnx_Script_scrControlInputMobile, m_controller);
    }
    // While left is held, 94..103 is the jump zone; the jump finger never holds left.
    Touch(0, 10, 200);
    Frames(1);
    RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
    RunScript(g::code::vnx_Script_scrControlInputMobile, m_controller);
    Touch(1, 98, 200);
    Frames(1);
    RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
    RunScript(g::code::vnx_Script_scrControlInputMobile, m_controller);
    EXPECT_EQ(Glob(g::var::dUp), 1);
    EXPECT_EQ(Glob(g::var::dRight), 0);
    Lift(0);
    Touch(1, 20, 200);  // the jump finger slides onto left
    Frames(1);
    RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
    RunScript(g::code::vnx_Script_scrControlInputMobile, m_controller);
    EXPECT_EQ(Glob(g::var::dLeft), 0);
    EXPECT_EQ(Glob(g::var::dUpHeld), 1);
    Lift(1);
    Frames(1);
    RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
    RunScript(g::code::vnx_Script_scrControlInputMobile, m_controller);
    EXPECT_EQ(Glob(g::var::dUpRel), 1);
    EXPECT_EQ(Glob(g::var::dUpHeld), 0);
    // Device 9 is not examined; no pad connected reads 0.
    Touch(9, 10, 200);
    Frames(1);
    RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
    RunScript(g::code::vnx_Script_scrControlInputMobile, m_controller);
    EXPECT_EQ(Glob(g::var::dLeft), 0);
    EXPECT_EQ(Glob(g::var::padUp) + Glob(g::var::padLeft) + Glob(g::var::padRight), 0);
    // A pause tap while paused does nothing.
    Lift(9);
    Frames(1);
    SetGlob(g::var::isPaused, 1);
    SetGlob(g::var::pauseInput, 0);
    Touch(2, 10, 100);
    Frames(1);
    RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
    EXPECT_EQ(Glob(g::var::pauseInput), 0);
}

TEST_F(GamePlayer, TabletLayoutsFollowTheOrientation) {
    Enter();
    SetGlob(g::var::isTablet, 1);
    SetGlob(g::var::isAndroidTablet, 0);
    SetGlob(g::var::tabletOrientation, 0);
    SetGlob(g::var::tabletButtonAdjustx, 0);
    RunScript(g::code::vnx_Script_scrTouchButtonsCreation, m_controller);
    EXPECT_EQ(Num(m_controller, g::var::leftEnd), -78);
    struct Case {
        double orientation, leftEnd, vbottom, tablet;
    } const cases[] = {{1, 8, 265, 1}, {3, 8, 265, 1}, {0, -78, 250, 0}, {3, -78, 250, 0}, {2, -78, 250, 0}, {1, 8, 265, 1}};
    for (const Case& c : cases) {
        g_orientation = c.orientation;
        RunScript(g::code::vnx_Script_scrTouchButtonsBegin, m_controller);
        EXPECT_EQ(Num(m_controller, g::var::leftEnd), c.leftEnd) << c.orientation;
        EXPECT_EQ(Num(m_controller, g::var::vbottom), c.vbottom) << c.orientation;
        EXPECT_EQ(Glob(g::var::tabletOrientation), c.tablet) << c.orientation;
    }
}

TEST_F(GamePlayer, TheButtonsShowTheirPressedFrame) {
    Enter();
    g_surfacesExist = true;
    SetGlob(g::var::touchButtonShow, 1);
    SetGlob(g::var::dLeft, 1);
    SetGlob(g::var::dRight, 0);
    SetGlob(g::var::dUpHeld, 1);
    g_calls.clear();
    RunScript(g::code::vnx_Script_drawTouchButtons, m_controller);
    std::vector<std::string> draws;
    for (const std::string& c : g_calls)
        if (c.rfind("draw_sprite", 0) == 0) draws.push_back(c);
    const double y = 284 - 24 + Glob(g::var::g_buttonYAdjustment);
    char expected[3][64];
    snprintf(expected[0], 64, "draw_sprite(%d,1,0,%g)", g::sprite::sprHudButtonLS, y);
    snprintf(expected[1], 64, "draw_sprite(%d,0,47,%g)", g::sprite::sprHudButtonRS, y);
    snprintf(expected[2], 64, "draw_sprite(%d,1,114,%g)", g::sprite::sprHudButtonS, y);
    ASSERT_EQ(draws.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(draws[size_t(i)], expected[i]);
    // Onto the button surface, in one bracket.
    EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(), [](const std::string& c) { return c.rfind("surface_set_target(", 0) == 0; }), 1);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), std::string("surface_reset_target()")), 1);
    SetGlob(g::var::touchButtonShow, 0);
    g_calls.clear();
    RunScript(g::code::vnx_Script_drawTouchButtons, m_controller);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(GamePlayer, TheDesktopMergeReadsKeysAndConsumesTheKeyEvents) {
    Enter();
    g_standIn = false;
    Put(m_controller, g::var::vkLeftPressed, 1);
    Put(m_controller, g::var::vkUpHeld, 1);
    RunScript(g::code::vnx_Script_scrControlInput, m_controller);
    EXPECT_EQ(Glob(g::var::dLeftPressed), 1);
    EXPECT_EQ(Glob(g::var::anyInput), 1);
    EXPECT_EQ(Glob(g::var::dUpHeld), 1);
    RunScript(g::code::vnx_Script_scrControlInput, m_controller);
    EXPECT_EQ(Glob(g::var::dLeftPressed), 0) << "one merge per key event";
    EXPECT_EQ(Glob(g::var::anyInput), 0);
    EXPECT_EQ(Glob(g::var::dUpHeld), 1) << "held follows the key";
    IO_HoldKey(68);
    IO_QueueKeyEvent(0, 68, 'd');
    Frames(1);
    RunScript(g::code::vnx_Script_scrControlInput, m_controller);
    EXPECT_EQ(Glob(g::var::dRight), 1);
    EXPECT_EQ(Glob(g::var::dRightPressed), 1);
}

// ---- the player's events, frame by frame --------------------------------------------------------

TEST_F(GamePlayer, TouchesMakeThePlayerRunJumpAndLand) {
    Enter();
    TestRoom();
    CInstance* p = Player(200, 392);
    Frames(2);
    ASSERT_EQ(Num(p, g::var::grounded), 1);
    ASSERT_EQ(Builtin(p, "y"), 392);
    // Run right: 0.2 more per frame up to 2.
    Touch(0, 70, 250);
    std::vector<double> speeds;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        speeds.push_back(std::round(Num(p, g::var::xsp) * 10) / 10);
    }
    // The player's Begin Step runs before the controller's here, so it reads the flags a frame late.
    EXPECT_EQ(speeds, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1, 1.2, 1.4, 1.6, 1.8, 2, 2}));
    EXPECT_GT(Builtin(p, "x"), 200);
    EXPECT_EQ(Builtin(p, "sprite_index"), Num(p, g::var::spriteRun));
    // Jump with a second finger, keep it held: the player rises, falls and lands.
    // With no charge left the held button only clicks the empty gun in the air,
    // so the arc is the jump's own.
    SetGlob(g::var::stammo, 0);
    Touch(1, 140, 250);
    Frames(2);
    EXPECT_NEAR(Num(p, g::var::ysp), -4.4, 1e-9);
    EXPECT_EQ(Glob(g::var::spinJumping), 1);
    double top = 392;
    int frames = 0;
    for (; frames < 120; ++frames) {
        Frames(1);
        top = std::min(top, Builtin(p, "y"));
        if (Num(p, g::var::grounded) == 1) break;
    }
    // Up through the one-way platform and down onto it.
    EXPECT_LE(top, 345);  // feet above the platform top (352)
    EXPECT_LT(top, 392 - 40);
    EXPECT_EQ(Builtin(p, "y"), 344);
    EXPECT_GE(Builtin(p, "x"), 256 - 3);
    EXPECT_GT(frames, 20);
    // The landing plays one frame after the collision step grounded the player.
    Lift(1);
    const double airstatus = Num(p, g::var::airstatus);
    Frames(1);
    EXPECT_EQ(airstatus, 1);
    EXPECT_EQ(Num(p, g::var::airstatus), 0);
    EXPECT_EQ(Glob(g::var::spinJumping), 0);
    EXPECT_EQ(Glob(g::var::firstLand), 1) << "the landing ran the level cue";
}

TEST_F(GamePlayer, DeathOpensTheGameOverScreenOnce) {
    struct Case {
        int skips;
        int framesToMenu;
    } const cases[] = {{0, 1 + 30 + 120}, {3, 4}};  // the death flash slows the room to 20: 1.5 s is 30 steps
    for (const Case& c : cases) {
        Enter();
        TestRoom();
        CInstance* p = Player(200, 392);
        Frames(2);
        g_stubCalls.clear(), g_routineRuns.clear();
        SetGlob(g::var::gameGem, 7);
        SetGlob(g::var::totalGems, 100);
        SetGlob(g::var::playerHp, 0);
        Frames(1);
        EXPECT_EQ(Glob(g::var::death), 1);
        EXPECT_EQ(Num(p, g::var::deathani), 1);
        int frame = 1;
        for (; frame < 400 && Count(g::object::DeathMenu) == 0; ++frame) {
            if (frame <= c.skips) {
                Touch(1, 140, 250);
                Frames(1);
                Lift(1);
                Frames(1);
                ++frame;
                continue;
            }
            Frames(1);
        }
        EXPECT_EQ(Count(g::object::DeathMenu), 1) << c.skips;
        if (c.skips == 0) {
            EXPECT_EQ(frame, c.framesToMenu);
        }
        // A confirm during the screen's reveal only skips it: the screen stays, alone.
        Frames(20);
        Touch(1, 140, 250);
        Frames(2);
        EXPECT_EQ(Count(g::object::DeathMenu), 1) << c.skips;
        // The run's end was saved once: its gems joined the total once.
        EXPECT_EQ(Glob(g::var::totalGems), 107);
        EXPECT_EQ(Builtin(p, "sprite_index"), g::sprite::sprPlDead);
        End();
    }
}

// The death sequence's first alarm is one and a half seconds of the room
// speed, read after the death flash has slowed the room to 20: 30 steps,
// whatever the speed was (play at 60, a hit-stop at 40).
TEST_F(GamePlayer, TheFirstDeathAlarmFollowsTheRoomSpeed) {
    Enter();
    TestRoom();
    CInstance* p = Player(200, 392);
    struct Case {
        double speed, alarm;
    } const cases[] = {{60, 30}, {40, 30}};
    for (const Case& c : cases) {
        SetBuiltin(p, "room_speed", c.speed);
        SetGlob(g::var::death, 1);
        Put(p, g::var::prvdeath, 0);
        RunScript(g::code::vnx_Script_scrPlMovement, p);
        EXPECT_EQ(Builtin(p, "alarm", 0), c.alarm) << c.speed;
        SetBuiltin(p, "alarm", -1, 0);
        RunScript(g::code::vnx_Script_scrPlMovement, p);
        EXPECT_EQ(Builtin(p, "alarm", 0), -1) << "once per death";
    }
}

TEST_F(GamePlayer, FlagsCycleActivationCreepsAndDebugKeysNeedDebugMode) {
    Enter();
    TestRoom();
    CInstance* p = Player(200, 392);
    Frames(1);
    // Shot flag over two Steps, hit flag over two End Steps.
    SetGlob(g::var::pFired, 1);
    SetGlob(g::var::pHit, 1);
    std::vector<double> fired, hit;
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        fired.push_back(Glob(g::var::pFired));
        hit.push_back(Glob(g::var::pHit));
    }
    EXPECT_EQ(fired, (std::vector<double>{2, 0, 0}));
    EXPECT_EQ(hit, (std::vector<double>{2, 0, 0}));
    // Activation: at most one 16-px row per step.
    const double a = Num(p, g::var::activatey);
    Frames(3);
    EXPECT_LE(Num(p, g::var::activatey) - a, 48);
    // The fall depth follows the depth meter.
    EXPECT_EQ(Glob(g::var::falldepth), Num(p, g::var::yy) - 392);
    // Debug keys are inert without debug mode.
    SetGlob(g::var::debugMode, 0);
    const double oxygen = Glob(g::var::oxygen);
    for (int32_t code : {g::code::vnx_Object_objPlayer_n_KeyPress_85, g::code::vnx_Object_objPlayer_n_KeyPress_67,
                         g::code::vnx_Object_objPlayer_n_KeyPress_48})
        RunEvent(code, p);
    EXPECT_EQ(Glob(g::var::oxygen), oxygen);
    EXPECT_EQ(Count(g::object::boxFlash), 0);
    SetGlob(g::var::debugMode, 1);
    RunEvent(g::code::vnx_Object_objPlayer_n_KeyPress_67, p);
    RunEvent(g::code::vnx_Object_objPlayer_n_KeyPress_85, p);
    EXPECT_EQ(Count(g::object::boxFlash), 1);
    EXPECT_EQ(Glob(g::var::oxygen), oxygen + 100);
}

// ---- bad input ------------------------------------------------------------------------------------

TEST_F(GamePlayer, AMissingPlayerIsAnErrorToReadAndNooneIgnoresWrites) {
    Enter();
    SValue out;
    ResetErrorRoad();
    EXPECT_FALSE(Variable_GetOnTargetOrError(g::object::objPlayer_n, 100000 + g::var::xx, ARRAY_INDEX_NONE, &out));
    EXPECT_NE(LastErrorText().find("Unable to find any instance for object index '0' name 'objPlayer_n'"), std::string::npos)
        << LastErrorText();
    ResetErrorRoad();
    // A splash effect written through noone (a failed create) changes nothing and reports nothing.
    const SValue value = SValue::Real(5);
    Variable_SetInstanceValueForTarget(-4, g::var::ysp, ARRAY_INDEX_NONE, &value);
    EXPECT_EQ(LastErrorText(), "");
    // Scripts that reach every player do nothing without one.
    RunScript(g::code::vnx_Script_scrFjump, m_controller, {SValue::Real(1), SValue::Real(2)});
    RunScript(g::code::vnx_Script_gainOxygen, m_controller, {SValue::Real(10)});
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the level room end to end -----------------------------------------------------------------

// The run's second level of area 1 as the game makes it: the builder lays the
// level, the room's own player falls to the start chunk, and the controller's
// own Begin Step turns touches into the flags the player reads, among the
// walls the builder laid, which dress and settle themselves.
TEST_F(GamePlayer, InTheBuiltLevelTouchesMakeTheRoomsPlayerRunJumpAndLand) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    InstallFakes(std::make_integer_sequence<int, int(std::size(kFaked))>{});
    Run_FrameWaiting = false;
    m_controller = Find(g::object::objControlerN);
    ASSERT_NE(m_controller, nullptr);
    SetGlob(g::var::initTimes, 0);
    RunScript(g::code::vnx_Script_scrInitialize, m_controller);
    SetGlob(g::var::area, 1);
    SetGlob(g::var::level, 2);
    SetGlob(g::var::hardMode, -1);
    SetGlob(g::var::firstBoot, 2);
    // A seed whose level has floor under the player's column: the enemies the
    // builder places draw random numbers too, so the layout follows from all of them.
    Reseed(6);
    CallBuiltinNamed("room_goto", {SValue::Real(g::room::rmMain)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, g::room::rmMain);
    m_controller = Find(g::object::objControlerN);
    for (int i = 0; i < 16; ++i) g_GUI.transform[i] = (i % 5 == 0) ? 1 : 0;  // device pixels are GUI units
    CInstance* p = Find(g::object::objPlayer_n);
    CInstance* builder = Find(g::object::objBuilder);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(Glob(g::var::noControl), 0);
    // The whole level at once (the builder lays a piece a step while it ends
    // near the view; the view is put far below for these steps).
    const SValue camera = CallBuiltinNamed("view_get_camera", {SValue::Real(0)});
    CallBuiltinNamed("camera_set_view_pos", {camera, SValue::Real(160), SValue::Real(1e6)});
    int pieces = 0;
    for (; Num(builder, g::var::endReached) != 1 && pieces < 400; ++pieces) RunScript(g::code::vnx_Script_scrBuilder, builder);
    ASSERT_EQ(Num(builder, g::var::endReached), 1);
    ASSERT_GT(Count(g::object::objWall_n), 240);
    // The fall from the room's top onto the start chunk, below the nine lead-in rows.
    int fall = 0;
    while (Num(p, g::var::grounded) != 1 && fall < 600) Frames(1), ++fall;
    ASSERT_EQ(Num(p, g::var::grounded), 1);
    const double ground = Builtin(p, "y"), startX = Builtin(p, "x");
    EXPECT_GT(ground, 704 + 9 * 16);
    EXPECT_GT(fall, 60);  // 7 px a frame at the most
    EXPECT_EQ(Glob(g::var::firstLand), 1) << "the landing ran the level cue";
    Frames(2);
    // Run right: 0.2 more per frame, read a frame late.
    Touch(0, 70, 250);
    std::vector<double> speeds;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        speeds.push_back(std::round(Num(p, g::var::xsp) * 10) / 10);
    }
    EXPECT_EQ(speeds, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1, 1.2, 1.4}));
    EXPECT_GT(Builtin(p, "x"), startX + 4);
    EXPECT_EQ(Builtin(p, "y"), ground);
    // Jump with a second finger held: up 4.4 px a frame, 0.2 less each frame.
    Touch(1, 140, 250);
    Frames(2);  // read a frame late too
    EXPECT_NEAR(Num(p, g::var::ysp), -4.4, 1e-9);
    EXPECT_EQ(Num(p, g::var::grounded), 0);
    EXPECT_EQ(Glob(g::var::spinJumping), 1);
    double top = ground;
    int air = 0;
    for (; air < 300 && Num(p, g::var::grounded) != 1; ++air) {
        Frames(1);
        top = std::min(top, Builtin(p, "y"));
    }
    EXPECT_LE(top, ground - 45);
    EXPECT_GT(air, 40);
    ASSERT_EQ(Num(p, g::var::grounded), 1) << "the player lands again";
    Lift(1);
    Frames(1);
    EXPECT_EQ(Num(p, g::var::airstatus), 0);
    EXPECT_EQ(Glob(g::var::spinJumping), 0);
    EXPECT_EQ(LastErrorText(), "");
}
