// The rooms the enemy tests share: the game started, the run's globals an
// enemy reads set to a quiet start (no damage, no time stop, no upgrades),
// and either a player at (120, 300) with the view at (160, 200), or the menu
// room emptied for the free flyers. Enemies are made in it and their events
// run directly, frame by frame in the runner's order.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "GameAccess.h"
#include "GameFixture.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"

namespace enemytest {

constexpr int32_t kNone = -1;

// The events of one object that a frame runs: its alarms in order, Step, End Step.
struct Events {
    int32_t step;
    int32_t endStep;
    std::vector<std::pair<int, int32_t>> alarms;
};

inline void ViewAt(double x, double y) {
    CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {gametest::Rv(0)}), gametest::Rv(x), gametest::Rv(y)});
}

}  // namespace enemytest

class EnemyRoom : public GameStart {
protected:
    // Starts the game with the globals of an enemy test in the area given;
    // the slots listed are zeroed besides the common ones.
    void StartEnemyRoom(double area, std::initializer_list<int32_t> alsoZeroed = {}) {
        using namespace gametest;
        namespace g = game;
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        QuietRun(area, alsoZeroed);
        SetG(g::var::ammo, 8);
        SetG(g::var::stammo, 8);
        SetG(g::var::rechargeAmount, 100);
        const SValue off = Rv(0);  // the player's upgrade table (CANDLE off)
        Variable_SetValue(g_pGlobal, 100000 + g::var::ug, 7 * 32000 + 1, &off);
        m_player = Make(g::object::objPlayer_n, 120, 300);
        ASSERT_NE(m_player, nullptr);
        SetG(g::var::plx, 120);
        SetG(g::var::ply, 300);
        enemytest::ViewAt(160, 200);
    }
    // Starts the game in the menu room with its ground, player, camera and
    // well taken away, for enemies that fly free of walls and know the player
    // only by the globals the test sets; then the quiet globals.
    void StartEmptyMenuRoom(double area, std::initializer_list<int32_t> alsoZeroed = {}) {
        StartEmptiedMenuRoom();
        if (HasFatalFailure()) return;
        QuietRun(area, alsoZeroed);
    }
    // The menu room emptied so, the globals left as the game set them.
    void StartEmptiedMenuRoom() {
        using namespace gametest;
        namespace g = game;
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        Frames(1);
        if (Room_CurrentIndex != g::room::rmMenu) {
            CallBuiltinNamed("room_goto", {Rv(g::room::rmMenu)});
            Frames(1);
        }
        ASSERT_EQ(Room_CurrentIndex, g::room::rmMenu);
        for (int32_t object : {g::object::objPlayer_n, g::object::parentCamera, g::object::ditherFade, g::object::objWell,
                               g::object::parentWall})
            for (CInstance* i : All(object)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
        Frames(1);
    }
    void TearDown() override {
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // A block of 16-pixel cells of the object, from (left, top).
    CInstance* Block(int32_t object, double left, double top, double wide = 1, double high = 1) {
        using gametest::SetB;
        CInstance* block = gametest::Make(object, left + 8 * wide, top + 8 * high);
        SetB(block, "x", left + 8 * wide);
        SetB(block, "y", top + 8 * high);
        SetB(block, "sprite_index", game::sprite::mask16);
        SetB(block, "mask_index", game::sprite::mask16);
        SetB(block, "image_xscale", wide);
        SetB(block, "image_yscale", high);
        return block;
    }
    // One frame of the instance in the runner's order: each running alarm
    // counts down and fires at 0, then Step, then End Step.
    void Frame(CInstance* e, const enemytest::Events& ev) {
        using gametest::Alive;
        for (const auto& [k, code] : ev.alarms) {
            if (!Alive(e)) return;
            double a = gametest::B(e, "alarm", k);
            if (a <= 0) continue;
            a -= 1;
            gametest::SetB(e, "alarm", a <= 0 ? -1 : a, k);
            if (a <= 0) gametest::RunEvent(code, e);
        }
        if (Alive(e)) gametest::RunEvent(ev.step, e);
        if (Alive(e) && ev.endStep != enemytest::kNone) gametest::RunEvent(ev.endStep, e);
        ++m_frame;
    }
    // The run's globals an enemy reads, at a quiet start: the random numbers
    // from one seed, full hit points, no damage, death, time stop, combo or
    // upgrade, the area's first level, the player's gravity and the runner at
    // its normal speed.
    void QuietRun(double area, std::initializer_list<int32_t> alsoZeroed) {
        using namespace gametest;
        namespace g = game;
        m_controller = All(g::object::objControlerN).at(0);
        Reseed(5);
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerHpMax, 4);
        for (int32_t slot : {g::var::playerDamaged, g::var::death, g::var::pTimeStop, g::var::pugRip, g::var::pugKnifefork,
                             g::var::bodiesEaten, g::var::comboCount, g::var::killCount, g::var::wrapMode, g::var::falldepth,
                             g::var::hardMode, g::var::playStyle, g::var::pugExplodingKnees, g::var::lowSpec})
            SetG(slot, 0);
        for (int32_t slot : alsoZeroed) SetG(slot, 0);
        SetG(g::var::area, area);
        SetG(g::var::level, 1);
        SetG(g::var::grav, 0.2);
        SetG(g::var::maxgrav, 7);
        SetB(m_controller, "room_speed", 60);
    }
    // Names of the objects' routines that ran as stubs.
    std::vector<std::string> OwnStubs(const std::vector<std::string>& objects) const {
        std::vector<std::string> out;
        for (const SStubCall& c : g_stubCalls)
            for (const std::string& o : objects)
                if (c.name.rfind("vnx_Object_" + o + "_", 0) == 0) out.push_back(c.name);
        return out;
    }
    int m_frame = 0;
    CInstance* m_controller = nullptr;
    CInstance* m_player = nullptr;  // none in the empty menu room
};

#define EV(object, ...) \
    enemytest::Events { game::code::vnx_Object_##object##_Step_0, game::code::vnx_Object_##object##_Step_2, {__VA_ARGS__} }
#define AL(object, k) \
    std::pair<int, int32_t> { k, game::code::vnx_Object_##object##_Alarm_##k }
#define TOUCH(object) game::code::vnx_Object_##object##_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf
