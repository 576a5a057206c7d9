// The enemies' common ground on the headless runner: the enemy parent and its
// utility scripts, the parent objects' defaults, the spawner with its spawn
// sets and the depth spawner, the corpses, the block debris and the ground
// walkers. Routines are run directly on instances made in the boot room, with
// the run's globals set as the player's initialisation would leave them;
// walls are blocks of 16-pixel cells.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "EnemyFixture.h"
#include "GameAccess.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

namespace g = game;
using gametest::Rv;
using gametest::Global;
using gametest::G;
using gametest::SetG;
using gametest::Var;
using gametest::V;
using gametest::Set;
using gametest::BuiltinId;
using gametest::B;
using gametest::SetB;
using gametest::RunScript;
using gametest::RunEvent;
using gametest::Make;
using gametest::CountOf;
using gametest::All;
using gametest::Alive;

// Wakes every deactivated instance and settles the lists, as the next frame would.
void Activate() {
    // Deactivated instances are left out of CountOf and All, as the spawner test shows by counting
    // zero jellies before this call. Waking them alone is not enough: the active lists are rebuilt
    // here too, so the woken instances show up at once instead of at the next frame.
    CallBuiltinNamed("instance_activate_all", {});
    // Without this rebuild the instances just activated stay missing from All and CountOf until a
    // real frame runs, and a test that never runs a frame would keep seeing none.
    UpdateActiveLists();
}
// Reads the y of the camera bound to view 0. Together with ViewHeight it gives the view's bottom
// edge, which the spawn rows below the view are counted from.
double ViewTop() { return CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }
// The view's height in pixels. It is added to ViewTop to get the bottom edge that the
// below-the-view spawn row is derived from.
double ViewHeight() {
    return CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
}
using enemytest::ViewAt;

// The routine numbers of the collision events (named after the other object's guid).
constexpr int32_t kSnakeTouchesPlayer = g::code::vnx_Object_enmSnake_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf;
// The snake, corpse and burst routines below share one suffix and are each run with the fixture's
// player as the other instance. This routine is run with a time field as the other instance.
constexpr int32_t kEnemyTouchesField = g::code::vnx_Object_subparentEnemy_Collision_d3d1b763_835d_cd20_473d_ab952b932074;
constexpr int32_t kCorpseTouchesPlayer = g::code::vnx_Object_objDeadBody_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf;
constexpr int32_t kBurstTouchesPlayer = g::code::vnx_Object_uniDead_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf;

// Drawing calls, recorded in place of the built-ins.
struct SDrawCall {
    // The name of the built-in that was called, taken from kNames by the template argument.
    std::string name;
    // Every argument converted to a real, in call order, so a whole call can be compared with one
    // vector equality.
    std::vector<double> args;
};
// Filled by RecordDrawCall and cleared by the ring test before each Draw event, so it holds only
// the calls of one event.
std::vector<SDrawCall> g_drawn;
template <int N>
void RecordDrawCall(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // The order here must match the template arguments passed to Function_Replace: 0 for
    // draw_set_colour and 1 for draw_circle.
    static constexpr const char* kNames[] = {"draw_set_colour", "draw_circle"};
    SDrawCall c{kNames[N], {}};
    // Colours are numbers in the runner, so ToReal keeps them. They are later compared as 16777215
    // and 255.
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i].ToReal());
    g_drawn.push_back(c);
    // Each replaced call returns real 0, so any game code that reads the result gets a defined
    // value.
    result.SetReal(0);
}

}  // namespace

class GameEnemies : public EnemyRoom {
protected:
    // The enemy room is started with argument 1 before anything else runs. The stub and routine
    // logs are then emptied, so RoutineCalls in every test counts only what that test itself runs,
    // not the room's start-up.
    void SetUp() override {
        GameStart::SetUp();
        StartEnemyRoom(1);
        // The comma operator clears both logs in one statement.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
};

// ---- the enemy parent -------------------------------------------------------------------------

TEST_F(GameEnemies, TheEnemyParentSnapsToTheGridAndSetsTheSharedDefaults) {
    // Placing at 37, 60 shows the parent's snap to the nearest 16-pixel line: 37 / 16 is about 2.3
    // and rounds to 2, giving 32. 60 / 16 is 3.75 and rounds to 4, giving 64.
    CInstance* enemy = Make(g::object::subparentEnemy, 37, 60);
    EXPECT_EQ(B(enemy, "x"), 32);
    EXPECT_EQ(B(enemy, "y"), 64);
    EXPECT_EQ(V(enemy, g::var::alive), 1);
    EXPECT_EQ(V(enemy, g::var::ehp), 1);
    EXPECT_EQ(V(enemy, g::var::money), 1);
    // Each listed slot must hold a real after creation. A slot left undefined would make the first
    // arithmetic in a child's Step fail, so this checks that the parent set every one of them.
    for (int32_t slot : {g::var::xsp, g::var::ysp, g::var::takenImpact, g::var::hitAngle, g::var::timefieldImmune,
                         g::var::damageStun, g::var::inWater, g::var::bulletImmune, g::var::bulletThrough, g::var::hit,
                         g::var::stomped, g::var::hitStun, g::var::hitDir, g::var::hitDmg, g::var::grounded, g::var::active})
        EXPECT_EQ(Var(enemy, slot).Kind(), VALUE_REAL) << slot;
    // A child sets its own values after the parent's: the snake copies the snapped position.
    CInstance* snake = Make(g::object::enmSnake, 37, 60);
    // The snake's xx equals the snapped 32, not the asked-for 37. So the snake's own creation code
    // ran after the parent's snap.
    EXPECT_EQ(V(snake, g::var::xx), 32);
    EXPECT_EQ(V(snake, g::var::yy), 64);
    EXPECT_EQ(V(snake, g::var::ehp), 5);
    EXPECT_EQ(V(snake, g::var::money), 6);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameEnemies, ATimeFieldKillsAllButTheImmuneAtTheirNextStep) {
    // The same sequence runs once for an ordinary snake and once for one marked immune to time
    // fields. Only the outcomes that depend on the flag differ between the two passes.
    for (double immune : {0.0, 1.0}) {
        SCOPED_TRACE(immune);
        CInstance* snake = Make(g::object::enmSnake, 240, 100);
        Set(snake, g::var::timefieldImmune, immune);
        CInstance* field = Make(g::object::parentTimeField, 240, 100);
        // The enemy-versus-field collision routine is run directly. An ordinary snake's ehp falls
        // from 5 to 0, while an immune snake keeps its 5.
        RunEvent(kEnemyTouchesField, snake, field);
        EXPECT_EQ(V(snake, g::var::ehp), immune ? 5 : 0);
        // Even while time is stopped the next Step runs the death with its corpse.
        SetG(g::var::pTimeStop, 1);
        const double kills = G(g::var::killCount);
        RunEvent(g::code::vnx_Object_enmSnake_Step_0, snake);
        // Only the immune snake survives its Step. The other one dies there, not in the collision.
        EXPECT_EQ(Alive(snake), immune == 1);
        EXPECT_EQ(G(g::var::killCount) - kills, immune ? 0 : 1);
        SetG(g::var::pTimeStop, 0);
        // Each pass makes its own field, so the old one is removed first. Otherwise the second
        // snake would be overlapping two fields.
        CallBuiltinNamed("instance_destroy", {Rv(field->id)});
    }
    // Only one corpse exists across both passes: the one left by the ordinary snake's death. The
    // immune snake is still alive.
    EXPECT_EQ(CountOf(g::object::objDeadBody), 1);
}

TEST_F(GameEnemies, ContactStompsOnlyFromMoreThanTwoPixelsAbove) {
    struct Case {
        // The yy given to the snake before contact is its height relative to the player's fixed
        // position.
        double yy;
        // Expected after contact. A stomp takes 100 from the snake's 5, leaving -95, and leaves
        // the player's 4 hit points alone. A hurt costs the player one point and leaves the snake
        // at 5.
        double ehpAfter, hpAfter;
    } const cases[] = {
        {302, 5, 3},            // level with the bar: the player is hurt
        {302 + 1e-5, 5, 3},     // within the tolerance
        {302 + 2e-5, -95, 4},   // beyond it: a stomp
        {330, -95, 4},
        {250, 5, 3},
    };
    // The cases pin the edge between hurt and stomp: yy 302 plus 1e-5 still hurts, yy 302 plus
    // 2e-5 is a stomp. Far below (330) stomps and far above (250) hurts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yy);
        // Hit points and the damaged flag are put back before every case, so each case starts from
        // the same player state whatever the last one did.
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerDamaged, 0);
        CInstance* snake = Make(g::object::enmSnake, 120, 320);
        Set(snake, g::var::yy, c.yy);
        RunEvent(kSnakeTouchesPlayer, snake, m_player);
        EXPECT_EQ(LastErrorText(), "");
        EXPECT_EQ(V(snake, g::var::ehp), c.ehpAfter);
        EXPECT_EQ(G(g::var::playerHp), c.hpAfter);
        // The stomped flag is set exactly in the cases where the contact left ehp negative.
        EXPECT_EQ(V(snake, g::var::stomped), c.ehpAfter < 0 ? 1 : 0);
        // The snake is removed so the next case's snake is the only one touching the player.
        CallBuiltinNamed("instance_destroy", {Rv(snake->id)});
    }
}

TEST_F(GameEnemies, TimeStandsStillOnlyInTheShaftOutsideTimeFields) {
    // The room width comes from the controller. The shaft's right edge is this width minus 160.
    const double width = B(m_controller, "room_width");
    struct Case {
        double x, stopped;
        bool field;
        double bound;
    } const cases[] = {
        {240, 0, false, 1}, {240, 1, false, 0}, {240, 1, true, 1},        {159, 1, false, 1},
        {160, 1, false, 0}, {width - 160, 1, false, 0}, {width - 159, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SetG(g::var::pTimeStop, c.stopped);
        CInstance* thing = Make(g::object::objDeadBody, c.x, 3000);
        // x is set again after creation so the edge values such as 159 and width - 159 are the
        // ones tested.
        SetB(thing, "x", c.x);
        CInstance* field = c.field ? Make(g::object::parentTimeField, c.x, 3000) : nullptr;
        EXPECT_EQ(RunScript(g::code::vnx_Script_TimeStopBound, thing).ToReal(), c.bound);
        const bool runsOn = c.field || c.x < 160 || c.x > width - 160;
        // checkTimeStopArea does not depend on whether time is stopped. It answers 1 inside a
        // field or strictly outside the band from 160 to width - 160, as runsOn spells out.
        EXPECT_EQ(RunScript(g::code::vnx_Script_checkTimeStopArea, thing).ToReal(), runsOn ? 1 : 0);
        // alarmStop(2) holds the running alarms 0 to 2 of a frozen instance only.
        const double alarms[4] = {3, 0, -1, 7};
        // The alarms are written with SetB's index argument, one per slot.
        for (int a = 0; a < 4; ++a) SetB(thing, "alarm", alarms[a], a);
        Set(thing, g::var::i, -5);
        // alarmStop with argument 2 covers alarms 0 to 2 only.
        RunScript(g::code::vnx_Script_alarmStop, thing, {Rv(2)});
        // An instance counts as frozen exactly when TimeStopBound answered 0 for its case.
        const bool frozen = c.bound == 0;
        // When frozen, the running alarm 0 goes from 3 to 4. Alarm 1 at 0 and alarm 2 at -1 are
        // left as they are, and alarm 3 is past the range. When not frozen, nothing changes.
        EXPECT_EQ(B(thing, "alarm", 0), frozen ? 4 : 3);
        EXPECT_EQ(B(thing, "alarm", 1), 0);
        EXPECT_EQ(B(thing, "alarm", 2), -1);
        EXPECT_EQ(B(thing, "alarm", 3), 7);
        // i ends at 3 when frozen: the loop counted 0, 1 and 2 and stopped one past the limit.
        // When not frozen, i is still -5, so the script never reached its loop.
        EXPECT_EQ(V(thing, g::var::i), frozen ? 3 : -5);
        CallBuiltinNamed("instance_destroy", {Rv(thing->id)});
        // The field is removed with the thing so that no later case starts inside it.
        if (field) CallBuiltinNamed("instance_destroy", {Rv(field->id)});
    }
}

TEST_F(GameEnemies, EnemiesFaceTheirMotionOrThePlayer) {
    struct Case {
        double xsp, scaleAfter;
    } const cases[] = {{0.2, -1}, {-0.2, -1}, {0.2 + 1e-6, -1}, {0.21, 1}, {-0.5, -1}, {3, 1}, {0, -1}};
    CInstance* enemy = Make(g::object::subparentEnemy, 240, 96);
    for (const Case& c : cases) {
        SetB(enemy, "image_xscale", -1);
        Set(enemy, g::var::xsp, c.xsp);
        // xscaleXsp faces the enemy along its horizontal speed, using the dead band shown by the
        // cases.
        RunScript(g::code::vnx_Script_xscaleXsp, enemy);
        EXPECT_EQ(B(enemy, "image_xscale"), c.scaleAfter) << c.xsp;
    }
    // The enemy stands at x 240. xscalePlx faces right only for a player strictly to the right:
    // 241 gives 1, while 240 and 100 give -1.
    for (const double plx : {240.0, 241.0, 100.0}) {
        SetG(g::var::plx, plx);
        RunScript(g::code::vnx_Script_xscalePlx, enemy);
        EXPECT_EQ(B(enemy, "image_xscale"), plx > 240 ? 1 : -1) << plx;
    }
    // The position helpers: rounding ties to even, and the start at rest.
    Set(enemy, g::var::xx, 100.5);
    Set(enemy, g::var::yy, 51.5);
    RunScript(g::code::vnx_Script_roundPosition, enemy);
    EXPECT_EQ(B(enemy, "x"), 100);
    EXPECT_EQ(B(enemy, "y"), 52);
    // scrInitSpeed is given a nonzero xsp so its reset to rest can be seen. xx is taken from the
    // rounded x, 100.
    Set(enemy, g::var::xsp, 2);
    RunScript(g::code::vnx_Script_scrInitSpeed, enemy);
    EXPECT_EQ(V(enemy, g::var::xx), 100);
    EXPECT_EQ(V(enemy, g::var::xsp), 0);
}

TEST_F(GameEnemies, TheWallProbeLooksOnePixelToTheRightOfTheDirection) {
    // The block is one 16-pixel cell, so every probe in the cases either just meets it or just
    // misses it.
    Block(g::object::parentWall, 192, 400, 1, 1);  // x 192..207, y 400..415
    CInstance* crawler = Make(g::object::subparentEnemy, 0, 0);
    struct Case {
        double px, py, size, direction, found;
    } const cases[] = {
        {180, 408, 8, 0, 0},    // 176..184 to the right of heading 0 is one pixel down: still clear of x 192
        {188, 408, 8, 90, 1},   // heading up, one pixel right: 185..193 meets the block
        {187, 408, 8, 270, 0},  // heading down, one pixel left: 182..190
        {200, 394, 8, 180, 0},  // heading left, one pixel up: y 389..397
        {200, 396, 8, 0, 1},    // heading right, one pixel down: y 393..401
    };
    // crawlCheck takes a point and a size. The crawler's direction decides which side the
    // one-pixel offset goes to.
    for (const Case& c : cases) {
        SetB(crawler, "direction", c.direction);
        // The argument size of 8 describes a box from px - 4 to px + 4, as the case comments'
        // ranges show. For example, 188 at heading 90 moves one pixel right to 189, spanning 185
        // to 193, which reaches the block at 192.
        EXPECT_EQ(RunScript(g::code::vnx_Script_crawlCheck, crawler, {Rv(c.px), Rv(c.py), Rv(c.size)}).ToReal(), c.found)
            << c.px << " " << c.py << " " << c.direction;
    }
    // After the last call with size 8, boxSize holds 4, half the size passed in.
    EXPECT_EQ(V(crawler, g::var::boxSize), 4);
}

// ---- the parent objects -----------------------------------------------------------------------

TEST_F(GameEnemies, ParentsGiveTheirChildrenDefaults) {
    // A fresh field's radius is drawn from its minimum up to, but not including, its maximum: at
    // least 24 and below 26.
    CInstance* field = Make(g::object::parentTimeField, 240, 300);
    EXPECT_EQ(V(field, g::var::radiusMin), 24);
    EXPECT_EQ(V(field, g::var::radiusMax), 26);
    EXPECT_GE(V(field, g::var::radius), 24);
    EXPECT_LT(V(field, g::var::radius), 26);
    CInstance* thin = Make(g::object::parentThinwall, 240, 300);
    // The material is a string, so it is read as text and not as a number.
    EXPECT_EQ(TextOf(Var(thin, g::var::material)), "thin");
    CInstance* bullet = Make(g::object::parentPBullet, 240, 300);
    EXPECT_EQ(V(bullet, g::var::hitWallFx), g::sprite::sprFxBulletHitWall);
    // A player bullet's hit memory starts with -1 in slot 0, so no real instance id can match it
    // on the first hit.
    EXPECT_EQ(V(bullet, g::var::hitMem, 0), -1);
    EXPECT_EQ(V(bullet, g::var::bdmg), 0);
    EXPECT_EQ(V(bullet, g::var::hitIgnore), 0);
    // A shootable prop starts with one hit point and no hit effect.
    CInstance* prop = Make(g::object::parentShootableThing, 240, 300);
    EXPECT_EQ(V(prop, g::var::objHp), 1);
    EXPECT_EQ(V(prop, g::var::hitEffect), 0);
    CInstance* talker = Make(g::object::parentInteractable, 240, 300);
    EXPECT_EQ(V(talker, g::var::interactOk), 1);
    // Slot 0 of the choice array starts at -1, the same empty marker as the bullet's hit memory.
    EXPECT_EQ(V(talker, g::var::choice, 0), -1);
    EXPECT_EQ(V(talker, g::var::speaking), 0);
    // A shootable wall starts with 5 hit points.
    CInstance* wall = Make(g::object::subparentShootableWall, 240, 300);
    EXPECT_EQ(V(wall, g::var::wallHp), 5);
    // Walls, shootable walls and moving walls are all walls; thin platforms are solids only.
    for (int32_t child : {g::object::subparentShootableWall, g::object::subparentMovingWall, g::object::subparentGhostWall})
        EXPECT_TRUE(CallBuiltinNamed("object_is_ancestor", {Rv(child), Rv(g::object::parentWall)}).ToBool()) << child;
    // Thin walls are not walls, so a check against parentWall passes through them.
    EXPECT_FALSE(CallBuiltinNamed("object_is_ancestor", {Rv(g::object::parentThinwall), Rv(g::object::parentWall)}).ToBool());
    EXPECT_EQ(LastErrorText(), "");
}

// The ring shows only while the camera is strictly inside the shaft: white
// at the radius and one less, then red one more, the colour left red; the
// radius flickers anew each frame unless time is stopped.
TEST_F(GameEnemies, TheTimeFieldsRingShowsInTheShaftAndHoldsStillInATimeStop) {
    // The field sits at 240, 300. That is the centre every recorded circle must carry.
    CInstance* field = Make(g::object::parentTimeField, 240, 300);
    const std::vector<CInstance*> cameras = All(g::object::parentCamera);
    // The room may already have a camera. Only when it has none is one made, so the Draw event
    // always finds one to read.
    CInstance* camera = cameras.empty() ? Make(g::object::parentCamera, 240, 300) : cameras.front();
    // The shaft limits in the cases are counted from this room width.
    const double width = B(field, "room_width");
    // From here on the two drawing built-ins only record their calls. The game's Draw event runs
    // unchanged.
    Function_Replace("draw_set_colour", &RecordDrawCall<0>);
    Function_Replace("draw_circle", &RecordDrawCall<1>);
    struct Case {
        double cameraX;
        bool stopped;
        bool drawn;
    } const cases[] = {
        {160, false, false}, {161, false, true}, {width - 161, false, true}, {width - 160, false, false},
        {240, true, true},   {100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cameraX) + (c.stopped ? " stopped" : ""));
        SetB(camera, "x", c.cameraX);
        SetG(g::var::pTimeStop, c.stopped ? 1 : 0);
        // 30 lies outside the flicker's range of 24 to 26. A re-rolled radius always differs from
        // it, and a held one stays at exactly 30.
        Set(field, g::var::radius, 30);  // outside the flicker's range
        g_drawn.clear();
        RunEvent(g::code::vnx_Object_parentTimeField_Draw_0, field);
        // The radius is read before the drawn-or-not branch, so even a ring that is not drawn is
        // shown to re-roll its radius unless time is stopped.
        const double r = V(field, g::var::radius);
        if (c.stopped) {
            EXPECT_EQ(r, 30);
        } else {
            EXPECT_TRUE(r >= 24 && r < 26) << r;
        }
        if (!c.drawn) {
            EXPECT_TRUE(g_drawn.empty());
            continue;
        }
        // Exactly five calls: two colour changes and three circles. Any extra drawing would break
        // the comparison below.
        ASSERT_EQ(g_drawn.size(), 5u);
        const std::vector<std::pair<std::string, std::vector<double>>> expected = {
            {"draw_set_colour", {16777215}}, {"draw_circle", {240, 300, r, 1}}, {"draw_circle", {240, 300, r - 1, 1}},
            {"draw_set_colour", {255}},      {"draw_circle", {240, 300, r + 1, 1}},
        };
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(g_drawn[k].name, expected[k].first) << k;
            EXPECT_EQ(g_drawn[k].args, expected[k].second) << k;
        }
    }
    // The time stop is cleared so it does not spill over into the checks after the loop.
    SetG(g::var::pTimeStop, 0);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- spawn sets and the spawner ---------------------------------------------------------------

TEST_F(GameEnemies, EachAreaAndModeLoadsItsSpawnSet) {
    using namespace g::object;
    struct Case {
        // The label shown by SCOPED_TRACE when a case fails.
        const char* what;
        // The globals the spawner reads at creation. hard is turned into hardMode 1 or -1, never
        // 0.
        double area, hard, level;
        // The expected count cap and the expected chanMax.
        double cap, chanMax;
        // The one channel whose row and enemy list this case checks.
        int channel;
        // The six columns of that channel's row. Elsewhere in this file, column 0 is the countdown
        // and column 5 marks spawning above the view.
        std::vector<double> row;
        // The objects the channel draws from, in list order.
        std::vector<double> objects;
    } const cases[] = {
        {"cavern 2", 1, 0, 2, 20, 1, 1, {2000, 360, 32, 1, 1, 0}, {enmRedBall, enmBat, enmBat, enmBat, enmBat, enmBat}},
        {"catacombs 1", 2, 0, 1, 20, 2, 2, {2000, 1200, 300, 0, 1, 0}, {enmObake}},
        {"aquifer 2 (set 4)", 3, 0, 2, 20, 3, 3, {1000, 480, 80, 0, 1, 0}, {enmSquid}},
        {"limbo 1 (set 3)", 4, 0, 1, 8, 2, 1, {1000, 480, 32, 1, 1, 1}, {gasDescendFast}},
        {"limbo 2, a count of 0", 4, 0, 2, 8, 3, 2, {320, 240, 32, 0, 0, 0}, {gasStraightBounce}},
        {"boss area 1 runs channel 0 only", 5, 0, 1, 20, 0, 3, {0, 1000000, 32, 1, 1, 1}, {aboveLaser}},
        {"boss area in hard mode", 5, 1, 3, 20, 1, 1, {800, 600, 32, 1, 2, 0}, {enmRedBall, enmBat, enmRedBall}},
        {"hard cavern 1", 1, 1, 1, 20, 1, 1, {160, 360, 32, 1, 1, 1}, {neonRedBall}},
        {"hard catacombs 2", 2, 1, 2, 20, 2, 0, {0, 480, 80, 1, 1, 0}, {enmWanderSkull, enmObake}},
        {"hard aquifer 1", 3, 1, 1, 20, 4, 4, {0, 128, 16, 1, 1, 0}, {airBubbleS}},
        {"hard aquifer 3", 3, 1, 3, 20, 4, 3, {1000, 200, 32, 1, 2, 0}, {enmRedJelly, enmMohawkmon, enmSquid}},
        {"hard limbo 3", 4, 1, 3, 12, 2, 1, {320, 92, 64, 1, 1, 0},
         {enmSquid, enmTurtle, enmEyefish, enmBat, enmObake, enmWanderSkull, limboDebris}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(g::var::area, c.area);
        // hardMode is written as 1 or -1, the two values these cases use for on and off.
        SetG(g::var::hardMode, c.hard ? 1 : -1);
        SetG(g::var::level, c.level);
        // The spawn set is loaded when the spawner is created, so all three globals must be set
        // before Make. Changing them afterwards would not change the set.
        CInstance* spawner = Make(g::object::Spawner, 100, 100);
        // A new spawner starts switched off, whatever its set.
        EXPECT_EQ(V(spawner, g::var::active), 0);
        EXPECT_EQ(V(spawner, g::var::enemyMaxCount), c.cap);
        EXPECT_EQ(V(spawner, g::var::chanMax), c.chanMax);
        // The channel rows are stored flat, with a stride of 32000 per channel. Column k of
        // channel c is at index c * 32000 + k; for example, channel 3's column 5 is at 96005.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(V(spawner, g::var::spChannel, c.channel * 32000 + k), c.row[k]) << k;
        // enemyMax holds the last index of the channel's list, not its length. The limbo 3 list of
        // seven objects stores 6.
        EXPECT_EQ(V(spawner, g::var::enemyMax, c.channel), double(c.objects.size()) - 1);
        for (size_t k = 0; k < c.objects.size(); ++k)
            EXPECT_EQ(V(spawner, g::var::spEnemy, c.channel * 32000 + int32_t(k)), c.objects[k]) << k;
    }
    // Levels other than 1 to 3 write only the cap; other areas no set at all.
    struct Bare {
        double area, level, cap;
    } const bare[] = {{2, 7, 20}, {4, 0, 16}, {3, 4, 20}, {9, 1, 10}};
    for (const Bare& b : bare) {
        SetG(g::var::area, b.area);
        SetG(g::var::level, b.level);
        CInstance* spawner = Make(g::object::Spawner, 100, 100);
        EXPECT_EQ(V(spawner, g::var::enemyMaxCount), b.cap) << b.area << " " << b.level;
        // Without a set, spChannel never becomes an array.
        EXPECT_NE(Var(spawner, g::var::spChannel).Kind(), VALUE_ARRAY);
        // A switched-on spawner without a set does nothing.
        SetG(g::var::ply, 200);
        SetG(g::var::falldepth, 5000);
        RunEvent(g::code::vnx_Object_Spawner_Step_0, spawner);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameEnemies, TheSpawnerCountsTheFallAndPlacesDeactivatedEnemiesBelowTheView) {
    // Cavern level 1: one channel, first countdown 160, interval 160 +- 32, one white jelly below.
    CInstance* spawner = Make(g::object::Spawner, 100, 400);
    // Each step sets the player's height and total fall, then runs one Step of the spawner.
    auto step = [&](double ply, double falldepth) {
        SetG(g::var::ply, ply);
        SetG(g::var::falldepth, falldepth);
        RunEvent(g::code::vnx_Object_Spawner_Step_0, spawner);
    };
    step(300, 150);  // the player is still above it
    EXPECT_EQ(V(spawner, g::var::active), 0);
    // While off, the spawner does not even record the fall depth.
    EXPECT_EQ(V(spawner, g::var::falldepthMem), 0);
    // Once switched on, the whole 150 of depth counts against the first countdown of 160, leaving
    // 10.
    step(420, 150);  // switched on: the whole depth counts at once
    EXPECT_EQ(V(spawner, g::var::active), 1);
    EXPECT_EQ(V(spawner, g::var::depthMeasure), 150);
    EXPECT_EQ(V(spawner, g::var::spChannel, 0), 10);
    // falldepth goes down by 10, from 150 to 140, and the countdown goes up by the same 10, to 20.
    // The count follows the change in depth, up or down.
    step(430, 140);  // rising adds to the countdown
    EXPECT_EQ(V(spawner, g::var::spChannel, 0), 20);
    // Held steps lose the depth fallen meanwhile.
    SetG(g::var::death, 1);
    step(430, 400);
    EXPECT_EQ(V(spawner, g::var::spChannel, 0), 20);
    EXPECT_EQ(V(spawner, g::var::falldepthMem), 400);
    SetG(g::var::death, 0);
    ASSERT_EQ(CountOf(g::object::enmWhiteJelly), 0);
    // 420 - 400 is 20, which takes the countdown from 20 to 0. The channel fires and refills.
    step(440, 420);  // runs out: fires
    // The refill is a whole number from 128 to 192, which is 160 plus or minus 32.
    const double next = V(spawner, g::var::spChannel, 0);
    EXPECT_GE(next, 128);
    EXPECT_LE(next, 192);
    EXPECT_EQ(next, std::floor(next));
    EXPECT_EQ(CountOf(g::object::enmWhiteJelly), 0);  // waiting deactivated
    Activate();
    ASSERT_EQ(CountOf(g::object::enmWhiteJelly), 1);
    CInstance* jelly = All(g::object::enmWhiteJelly)[0];
    // The reference row is the first grid line at or below the view's bottom, plus one more row. A
    // bottom of 400 gives (25 + 1) * 16 = 416, and a bottom of 401 gives (26 + 1) * 16 = 432.
    const double row = (std::ceil((ViewTop() + ViewHeight()) / 16) + 1) * 16;
    EXPECT_EQ(V(spawner, g::var::snappyViewh), row);
    const double x = B(jelly, "x"), y = B(jelly, "y");
    // Spawn x is on the 16-pixel grid, from 192 to 288.
    EXPECT_EQ(std::fmod(x, 16), 0);
    EXPECT_GE(x, 192);
    EXPECT_LE(x, 288);
    // Spawn y is one to five rows past the reference row, from row + 16 to row + 80.
    EXPECT_GE(y, row + 16);
    EXPECT_LE(y, row + 80);
    // The spawner leaves the jelly's sprite as its own mask. That is the mask it used to check the
    // spot before placing the enemy.
    EXPECT_EQ(B(spawner, "mask_index"), g::sprite::sprEnmJelly);  // the enemy's mask tested the place
    // The cap counts active enemies: with it reached nothing counts down.
    Set(spawner, g::var::enemyMaxCount, 1);
    step(450, 1000);
    EXPECT_EQ(V(spawner, g::var::spChannel, 0), next);
    EXPECT_EQ(LastErrorText(), "");
}

// A channel marked for above places on the grid row nearest the view's top
// (a tie going to the even row) and one to five rows over it; unmarked, two to
// six rows past the first grid line under the view's bottom.
TEST_F(GameEnemies, TheSpawnerPlacesAboveOrBelowTheViewAsItsChannelSays) {
    struct Case {
        double viewTop;
        bool above;
        double row;  // the reference row the places are counted from
    } const cases[] = {
        {200, true, 192},   // 12.5 rows: the even 12
        {232, true, 224},   // 14.5 rows: the even 14
        {210, true, 208},   // 13.1 rows: 13
        {200, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewTop) + (c.above ? " above" : " below"));
        // ViewAt moves the view so its top is at the given y. The below-the-view row is worked out
        // from the moved view.
        ViewAt(160, c.viewTop);
        // For the above-the-view cases, the row comes from the table. For the below-the-view case,
        // it is worked out the same way as in the previous test.
        const double row = c.above ? c.row : (std::ceil((ViewTop() + ViewHeight()) / 16) + 1) * 16;
        // Cavern level 1: one white jelly a firing; the channel's side is the test's.
        CInstance* spawner = Make(g::object::Spawner, 100, 0);
        // Column 5 of channel 0 marks the channel as spawning above. It is written after Make,
        // because creation loads the set and would overwrite an earlier value.
        Set(spawner, g::var::spChannel, c.above ? 1 : 0, 5);
        SetG(g::var::ply, 100);
        int made = 0;
        for (int n = 0; n < 12; ++n) {
            // The countdown is put back to 0 before every Step, so each one fires.
            Set(spawner, g::var::spChannel, 0, 0);
            // The depth grows by one pixel each round. After the falldepth of 0 at creation, each
            // Step sees a fall of 1 and the zeroed countdown runs out.
            SetG(g::var::falldepth, 1 + n);
            RunEvent(g::code::vnx_Object_Spawner_Step_0, spawner);
            // Above the view, the spawner records its snapped row in snappyViewy. Below the view,
            // it uses snappyViewh.
            EXPECT_EQ(V(spawner, c.above ? g::var::snappyViewy : g::var::snappyViewh), row);
            Activate();
            for (CInstance* jelly : All(g::object::enmWhiteJelly)) {
                const double x = B(jelly, "x"), y = B(jelly, "y");
                EXPECT_EQ(std::fmod(x, 16), 0) << x;
                EXPECT_EQ(std::fmod(y, 16), 0) << y;
                if (c.above) {
                    // Above the view, the places run from five rows over the reference row up to
                    // one row over it: row - 80 to row - 16.
                    EXPECT_TRUE(y >= row - 80 && y <= row - 16) << y;
                } else {
                    EXPECT_TRUE(y >= row + 16 && y <= row + 80) << y;
                }
                // Each jelly is removed once checked, so the cap never stops a later firing and
                // All returns only the new ones.
                CallBuiltinNamed("instance_destroy", {Rv(jelly->id)});
                ++made;
            }
        }
        // More than six jellies over the twelve firings shows the placement is steady, not a
        // one-off.
        EXPECT_GT(made, 6);
        CallBuiltinNamed("instance_destroy", {Rv(spawner->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameEnemies, PlacesSearchAroundWallsAndGiveUpWhenAllAreBlocked) {
    // Fill the rows below the view with wall: no place is ever free.
    const double row = (std::ceil((ViewTop() + ViewHeight()) / 16) + 1) * 16;
    // Ten cells wide from x 160 and six rows deep from the reference row. This covers every place
    // in the first search: x 192 to 288 and y row + 16 to row + 80.
    CInstance* wall = Block(g::object::parentWall, 160, row, 10, 6);
    SetG(g::var::level, 2);  // channel 1 has a long first countdown, channel 0 fires at 160
    CInstance* spawner = Make(g::object::Spawner, 100, 0);
    SetG(g::var::ply, 100);
    // A fall of 170 runs past channel 0's first countdown of 160, so it fires on this Step.
    SetG(g::var::falldepth, 170);
    RunEvent(g::code::vnx_Object_Spawner_Step_0, spawner);
    Activate();
    EXPECT_EQ(CountOf(g::object::enmWhiteJelly), 0);
    // With every place blocked, no jelly is made and wl is left at 33. The search stopped at its
    // try limit instead of looping.
    EXPECT_EQ(V(spawner, g::var::wl), 33);
    // Leave one column free: the reroll finds it (columns 1 to 9 on rerolls).
    SetB(wall, "image_xscale", 8);  // x 160..287: only the column at 304 stays clear of it
    SetB(wall, "x", 160 + 64);
    // The fired channel's countdown is set back to 0 so the next Step fires again.
    Set(spawner, g::var::spChannel, 0, 0);
    // The rerolls use the random generator. Reseeding fixes which columns are tried, so the run
    // can be repeated.
    Reseed(3);
    int made = 0;
    for (int n = 0; n < 5; ++n) {
        Set(spawner, g::var::spChannel, 0, 0);
        SetG(g::var::falldepth, 170 + n);
        RunEvent(g::code::vnx_Object_Spawner_Step_0, spawner);
        Activate();
        for (CInstance* jelly : All(g::object::enmWhiteJelly)) {
            // Every jelly placed has to be in the one column left free.
            EXPECT_EQ(B(jelly, "x"), 304);
            CallBuiltinNamed("instance_destroy", {Rv(jelly->id)});
            ++made;
        }
    }
    // At least one of the five firings must find the free column.
    EXPECT_GT(made, 0);
}

TEST_F(GameEnemies, TheBossAreaSpawnerNeverSwitchesOn) {
    // area 5 is set before Make, so the spawner is created with that area's set.
    SetG(g::var::area, 5);
    CInstance* spawner = Make(g::object::Spawner, 100, 0);
    SetG(g::var::ply, 5000);
    // Both depth and height are far past anything that would switch an ordinary spawner on.
    SetG(g::var::falldepth, 5000);
    RunEvent(g::code::vnx_Object_Spawner_Step_0, spawner);
    EXPECT_EQ(V(spawner, g::var::active), 0);
    // It does not even start recording depth, so the boss area spawner never counts a fall.
    EXPECT_EQ(V(spawner, g::var::falldepthMem), 0);
}

TEST_F(GameEnemies, TheDepthSpawnerSendsWavesByArea) {
    using namespace g::object;
    struct Case {
        double area, level;
        double enmMax, lowSpawn, fromAbove;
        int32_t below;
        std::vector<int32_t> drawnBelow;  // the list's entries up to enmMax
        int32_t fromOver;
        double aboveMax;  // most enemies from above in one wave
        double spawnMin, spawnMax;
    } const cases[] = {
        {1, 1, 0, 2, 0, enmWhiteJelly, {enmWhiteJelly}, enmRedBall, 0, 200, 300},
        {2, 1, 1, 2, 0, -1, {enmObake, enmObake}, enmRedBall, 0, 200, 300},
        {2, 2, 2, 3, 1, -1, {enmObake, enmObake, enmRedBall}, enmRedBall, 3, 200, 300},
        {3, 1, 3, 1, 1, -1, {enmEyefish, enmCrawler, guntleBubble, enmPoofer}, enmDodger, 0, 50, 100},
    };
    // The instances of the objects made since the ids were taken.
    auto ids = [](const std::vector<int32_t>& objects) {
        std::vector<int32_t> out;
        for (int32_t object : std::set<int32_t>(objects.begin(), objects.end()))
            for (CInstance* i : All(object)) out.push_back(i->id);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area) + " " + std::to_string(c.level));
        SetG(g::var::area, c.area);
        SetG(g::var::level, c.level);
        // The depth is zeroed before Make, so the spawner's first count starts from no fall.
        SetG(g::var::falldepth, 0);
        CInstance* spawner = Make(g::object::objSpawner, 100, 0);
        // Every area starts the wave count at 500.
        EXPECT_EQ(V(spawner, g::var::totalDepthCount), 500);
        EXPECT_EQ(V(spawner, g::var::enmMax), c.enmMax);
        EXPECT_EQ(V(spawner, g::var::lowSpawn), c.lowSpawn);
        EXPECT_EQ(V(spawner, g::var::fromAbove), c.fromAbove);
        SetG(g::var::ply, 100);
        // A fall of 499 takes the count from 500 to 1. That is one pixel short of a wave.
        SetG(g::var::falldepth, 499);
        RunEvent(g::code::vnx_Object_objSpawner_Step_0, spawner);
        // The count drops pixel for pixel with the fall.
        EXPECT_EQ(V(spawner, g::var::totalDepthCount), 1);
        // The cases with -1 skip the first-wave check. Their waves are checked in the loop below.
        if (c.below >= 0) {
            SetG(g::var::falldepth, 500);
            const int before = CountOf(c.below);
            // The last pixel brings the count to zero. lowSpawn enemies of the first object appear
            // at once, with no walls to stop them.
            RunEvent(g::code::vnx_Object_objSpawner_Step_0, spawner);
            EXPECT_EQ(CountOf(c.below) - before, c.lowSpawn);  // created active, no walls in the way
            // After a wave, the count is refilled to 200 to 300 for these cases.
            EXPECT_GE(V(spawner, g::var::totalDepthCount), 200);
            EXPECT_LE(V(spawner, g::var::totalDepthCount), 300);
        }
        // Waves: lowSpawn from the list 16 to 80 under the view's bottom, and
        // 0 to aboveSpawn of the one enemy 16 to 80 over its top.
        std::vector<int32_t> watched = c.drawnBelow;
        watched.push_back(c.fromOver);
        const double top = ViewTop(), bottom = ViewTop() + ViewHeight();
        int over = 0;
        // Ten waves are run. Each one resets the count to 1 and adds one pixel of fall, so every
        // Step fires.
        for (int wave = 0; wave < 10; ++wave) {
            // The ids before the wave are kept, so only the instances the wave made are checked.
            const std::vector<int32_t> had = ids(watched);
            Set(spawner, g::var::totalDepthCount, 1);
            SetG(g::var::falldepth, G(g::var::falldepth) + 1);
            RunEvent(g::code::vnx_Object_objSpawner_Step_0, spawner);
            int under = 0, overNow = 0;
            for (int32_t id : ids(watched)) {
                if (std::find(had.begin(), had.end(), id) != had.end()) continue;
                // Each new id is resolved back to its instance to read its place.
                CInstance* made = Instance_IdMap.Find(id);
                // The enemy snaps itself to the nearest grid line: up to 8 pixels off its place.
                const double x = B(made, "x"), y = B(made, "y");
                // All spawns land from x 176 to 304 on the 16-pixel grid.
                EXPECT_TRUE(x >= 176 && x <= 304 && std::fmod(x, 16) == 0) << x;
                EXPECT_EQ(std::fmod(y, 16), 0) << y;
                // Anything below the view's bottom came from the lower list. Anything else came
                // from above.
                if (y > bottom) {
                    // Below the view, the places run from 16 to 80 under the bottom edge. The
                    // extra 8 on each side allows for the enemy's own snap to the nearest grid
                    // line.
                    EXPECT_TRUE(y >= bottom + 16 - 8 && y <= bottom + 80 + 8) << y;
                    const int32_t object = int32_t(B(made, "object_index"));
                    EXPECT_NE(std::find(c.drawnBelow.begin(), c.drawnBelow.end(), object), c.drawnBelow.end()) << object;
                    ++under;
                } else {
                    EXPECT_TRUE(y >= top - 80 - 8 && y <= top - 16 + 8) << y;
                    // From above, only the single fromOver object may appear.
                    EXPECT_EQ(B(made, "object_index"), c.fromOver);
                    ++overNow;
                }
            }
            // The lower list always gives exactly lowSpawn per wave. Only the number from above
            // varies.
            EXPECT_EQ(under, c.lowSpawn) << wave;
            EXPECT_LE(overNow, c.aboveMax) << wave;
            over += overNow;
            // Each wave refills the count within the case's range. Area 3 refills to 50 to 100, so
            // its waves come more often.
            EXPECT_GE(V(spawner, g::var::totalDepthCount), c.spawnMin);
            EXPECT_LE(V(spawner, g::var::totalDepthCount), c.spawnMax);
            // The wave's enemies are removed and the lists rebuilt. The next wave's new ids are
            // then the only ones, and the old enemies neither block places nor count.
            for (int32_t id : ids(watched)) CallBuiltinNamed("instance_destroy", {Rv(id)});
            UpdateActiveLists();
        }
        // A case allowed spawns from above must show at least one over the ten waves. A case not
        // allowed them must show none.
        EXPECT_EQ(over > 0, c.aboveMax > 0) << over;
        CallBuiltinNamed("instance_destroy", {Rv(spawner->id)});
    }
}

// ---- corpses ----------------------------------------------------------------------------------

TEST_F(GameEnemies, ACorpseStartsInertAndBlinksAwayInAPuff) {
    CInstance* corpse = Make(g::object::objDeadBody, 240, 100);
    // A new corpse has no hit points and no hit effect, so it cannot be shot. The rest-in-pieces
    // test below shows both are 1 when that upgrade is taken.
    EXPECT_EQ(V(corpse, g::var::objHp), 0);
    EXPECT_EQ(V(corpse, g::var::hitEffect), 0);
    // Alarm 3 at 8, alarm 1 at 120 and alarm 0 at 180. Alarm 1 starts the blinking and alarm 0
    // ends the corpse.
    EXPECT_EQ(B(corpse, "alarm", 3), 8);
    EXPECT_EQ(B(corpse, "alarm", 1), 120);
    EXPECT_EQ(B(corpse, "alarm", 0), 180);
    EXPECT_EQ(V(corpse, g::var::dflash), -1);
    EXPECT_EQ(B(corpse, "mask_index"), g::sprite::maskDead);
    const double xsp = V(corpse, g::var::xsp), ysp = V(corpse, g::var::ysp);
    // The throw is random: xsp from -3 up to 3 and ysp from -2 up to 2.
    EXPECT_TRUE(xsp >= -3 && xsp < 3 && ysp >= -2 && ysp < 2);
    // Alarm 1 is run directly so the blinking starts at once.
    RunEvent(g::code::vnx_Object_objDeadBody_Alarm_1, corpse);
    std::vector<double> phases;
    for (int n = 0; n < 3; ++n) {
        RunEvent(g::code::vnx_Object_objDeadBody_Step_0, corpse);
        phases.push_back(V(corpse, g::var::dflash));
    }
    // Once blinking, dflash flips sign each Step, starting from -1: 1, -1, 1.
    EXPECT_EQ(phases, (std::vector<double>{1, -1, 1}));
    // The puff takes its sprite from explosionFx, so a recognisable sprite is put there first.
    Set(corpse, g::var::explosionFx, g::sprite::sprBatDead);
    const int puffs = CountOf(g::object::fxJobutsu);
    RunEvent(g::code::vnx_Object_objDeadBody_Alarm_0, corpse);
    EXPECT_FALSE(Alive(corpse));
    ASSERT_EQ(CountOf(g::object::fxJobutsu), puffs + 1);
    // The newest puff is last in All and carries the corpse's explosion sprite.
    EXPECT_EQ(B(All(g::object::fxJobutsu).back(), "sprite_index"), g::sprite::sprBatDead);
}

TEST_F(GameEnemies, ACorpseBouncesLandsAndDrifts) {
    // The floor is ten cells from x 160 at y 400.
    Block(g::object::parentWall, 160, 400, 10, 1);
    struct Case {
        const char* what;
        double y, xsp, ysp, area;
        double xspAfter, yspAfter, bouncing, yyAfter;
    } const cases[] = {
        // maskDead's box runs from y - 8 to y - 1: at y 398 it is 2 above the floor.
        {"a hard bounce keeps bouncing", 399, 1, 2.9, 1, 0.4, -1.5, 1, 399 - 1.5},
        {"a weak bounce stops bouncing", 400, 1, 0.6, 1, 0.4, -0.35, 0, 400 - 0.35},
        {"in the air it falls", 300, 0.01, 0, 1, 0.05, 0.1, 1, 300.1},
        {"at rest it stays", 300, 0, -2, 1, 0, -1.8, 1, 298.2},
        {"the aquifer moves a quarter", 300, 2, 1, 3, 2, 1.1, 1, 300 + 1.1 / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(g::var::area, c.area);
        CInstance* corpse = Make(g::object::objDeadBody, 240, c.y);
        Set(corpse, g::var::xsp, c.xsp);
        Set(corpse, g::var::ysp, c.ysp);
        RunEvent(g::code::vnx_Object_objDeadBody_Step_0, corpse);
        EXPECT_NEAR(V(corpse, g::var::xsp), c.xspAfter, 1e-9);
        EXPECT_NEAR(V(corpse, g::var::ysp), c.yspAfter, 1e-9);
        EXPECT_EQ(V(corpse, g::var::bouncing), c.bouncing);
        EXPECT_NEAR(V(corpse, g::var::yy), c.yyAfter, 1e-9);
        // The drawn y is yy rounded to the nearest whole pixel.
        EXPECT_EQ(B(corpse, "y"), std::nearbyint(c.yyAfter));
        CallBuiltinNamed("instance_destroy", {Rv(corpse->id)});
    }
    // No longer bouncing, it closes the gap to the floor and then lands.
    SetG(g::var::area, 1);
    // Starting 5 pixels above the floor's top at 400, with a fall of 6, no longer bouncing.
    CInstance* corpse = Make(g::object::objDeadBody, 240, 395);
    Set(corpse, g::var::bouncing, 0);
    Set(corpse, g::var::xsp, 1);
    Set(corpse, g::var::ysp, 6);
    RunEvent(g::code::vnx_Object_objDeadBody_Step_0, corpse);
    // The first Step cuts the fall to the 5-pixel gap and sets y to 400, closing the gap exactly.
    EXPECT_EQ(V(corpse, g::var::ysp), 5);
    EXPECT_EQ(B(corpse, "y"), 400);
    RunEvent(g::code::vnx_Object_objDeadBody_Step_0, corpse);
    EXPECT_EQ(V(corpse, g::var::ysp), 0);
    // The second Step lands it: ysp goes to 0, and xsp is halved from 1 to 0.5 over the two Steps.
    EXPECT_EQ(V(corpse, g::var::xsp), 0.5);
}

TEST_F(GameEnemies, ACorpseMadeInAWallJumpsToAFreeSpot) {
    // A 4 by 4 block from 208, 96 covers the spot 240, 128, so the corpse is created inside a
    // wall.
    Block(g::object::parentWall, 208, 96, 4, 4);
    CInstance* corpse = Make(g::object::objDeadBody, 240, 128);
    const bool blocked =
        CallBuiltinNamed("place_meeting", {Rv(B(corpse, "x")), Rv(B(corpse, "y")), Rv(g::object::parentWall)}, corpse).ToBool();
    // A free spot within the widening search, or the 33rd try.
    EXPECT_TRUE(!blocked || V(corpse, g::var::wl) == 33);
    // Wherever it ends up, xx and yy match the drawn position.
    EXPECT_EQ(V(corpse, g::var::xx), B(corpse, "x"));
    EXPECT_EQ(V(corpse, g::var::yy), B(corpse, "y"));
    // The search radius rr grew past 4 before it stopped.
    EXPECT_GT(V(corpse, g::var::rr), 4);
}

TEST_F(GameEnemies, UpgradesLetCorpsesBeEatenOrBlownUp) {
    // Eating: only with the upgrade, alive, once the corpse is active.
    struct Eat {
        double fork, dead, active;
        bool eaten;
    } const eats[] = {{1, 0, 1, true}, {0, 0, 1, false}, {1, 1, 1, false}, {1, 0, 0, false}};
    for (const Eat& e : eats) {
        SetG(g::var::pugKnifefork, e.fork);
        SetG(g::var::death, e.dead);
        SetG(g::var::bodiesEaten, 0);
        CInstance* corpse = Make(g::object::objDeadBody, 240, 100);
        Set(corpse, g::var::active, e.active);
        const int blood = CountOf(g::object::fxBlood);
        // The contact routine is run with the fixture's player as the other instance.
        RunEvent(kCorpseTouchesPlayer, corpse, m_player);
        EXPECT_EQ(Alive(corpse), !e.eaten);
        EXPECT_EQ(G(g::var::bodiesEaten), e.eaten ? 1 : 0);
        // Eating one corpse makes exactly five blood effects.
        EXPECT_EQ(CountOf(g::object::fxBlood) - blood, e.eaten ? 5 : 0);
    }
    SetG(g::var::death, 0);
    // Shot down and active with REST IN PIECES: explosions, five of them at level 2.
    struct Rip {
        double rip;
        int big;
    } const rips[] = {{1, 1}, {2, 5}, {3, 1}};
    for (const Rip& r : rips) {
        SetG(g::var::pugRip, r.rip);
        CInstance* corpse = Make(g::object::objDeadBody, 240, 100);
        // With the upgrade, a new corpse has one hit point and a hit effect, so it can be shot.
        EXPECT_EQ(V(corpse, g::var::objHp), 1);
        EXPECT_EQ(V(corpse, g::var::hitEffect), 1);
        Set(corpse, g::var::objHp, 0);
        // Before alarm 3 makes it active, the Step puts back the hit point it lost, so it cannot
        // be destroyed yet.
        RunEvent(g::code::vnx_Object_objDeadBody_Step_0, corpse);  // not active yet: the damage is undone
        EXPECT_EQ(V(corpse, g::var::objHp), 1);
        Set(corpse, g::var::objHp, 0);
        // Alarm 3 makes the corpse active, so the next Step counts the lost hit point.
        RunEvent(g::code::vnx_Object_objDeadBody_Alarm_3, corpse);
        const int small = CountOf(g::object::explosionSmall);
        const int all = CountOf(g::object::bulletExplosion1);
        RunEvent(g::code::vnx_Object_objDeadBody_Step_0, corpse);
        EXPECT_FALSE(Alive(corpse));
        EXPECT_EQ(CountOf(g::object::explosionSmall) - small, 3);
        // explosionSmall is a child of bulletExplosion1, so the parent's count includes the three
        // small ones.
        EXPECT_EQ(CountOf(g::object::bulletExplosion1) - all, r.big + 3) << r.rip;  // the small ones are children
    }
}

TEST_F(GameEnemies, TheBurstingCorpseHurtsAndBurstsIntoFourNeedles) {
    CInstance* body = Make(g::object::uniDead, 240, 100);
    // Gravity is 0.05, alarm 3 is at 5 and alarm 0 at 75. The upward ysp is random, from -4 up to
    // -3.
    EXPECT_EQ(V(body, g::var::ugrav), 0.05);
    EXPECT_EQ(B(body, "alarm", 3), 5);
    EXPECT_EQ(B(body, "alarm", 0), 75);
    const double ysp = V(body, g::var::ysp);
    EXPECT_TRUE(ysp >= -4 && ysp < -3);
    // It falls with y itself, keeping fractions until it lands.
    Set(body, g::var::ysp, 0.3);
    RunEvent(g::code::vnx_Object_uniDead_Step_0, body);
    EXPECT_NEAR(B(body, "y"), 100.35, 1e-5);  // positions are kept in single precision
    // Eaten with the upgrade, the player still takes the contact damage.
    SetG(g::var::pugKnifefork, 1);
    // Alarm 3 makes the body active, the same step a corpse needs before it can be eaten.
    RunEvent(g::code::vnx_Object_uniDead_Alarm_3, body);
    RunEvent(kBurstTouchesPlayer, body, m_player);
    EXPECT_FALSE(Alive(body));
    EXPECT_EQ(G(g::var::bodiesEaten), 1);
    // Being eaten does not cancel the contact: the player's hit points still end at 3.
    EXPECT_EQ(G(g::var::playerHp), 3);
    CInstance* burst = Make(g::object::uniDead, 240, 100);
    const int before = CountOf(g::object::enmbul1);
    // Alarm 0 bursts the body into needles.
    RunEvent(g::code::vnx_Object_uniDead_Alarm_0, burst);
    EXPECT_FALSE(Alive(burst));
    const std::vector<CInstance*> needles = All(g::object::enmbul1);
    ASSERT_EQ(int(needles.size()) - before, 4);
    for (int k = 0; k < 4; ++k) {
        // New needles are added after any already there, so the k-th new one is at index before +
        // k.
        CInstance* needle = needles[size_t(before + k)];
        // The four needles go at 0, 90, 180 and 270 degrees, at speed 1, with their sprites turned
        // to their heading.
        EXPECT_EQ(V(needle, g::var::ebDir), 90 * k);
        EXPECT_EQ(V(needle, g::var::ebSpeed), 1);
        EXPECT_EQ(V(needle, g::var::imageAngled), 1);
        EXPECT_EQ(B(needle, "sprite_index"), g::sprite::sprUneedle);
    }
}

// ---- block debris -----------------------------------------------------------------------------

TEST_F(GameEnemies, DebrisTakesTheAreasLook) {
    struct Case {
        double area;
        int32_t sprite;
    } const cases[] = {{1, g::sprite::sprDebrisRock}, {2, g::sprite::sprDebrisWood}, {3, g::sprite::sprDebrisRock},
                       {4, g::sprite::sprPoisonPotPieces}, {5, g::sprite::sprDebrisRock}, {0, g::sprite::sprPoisonPotPieces}};
    for (const Case& c : cases) {
        SetG(g::var::area, c.area);
        CInstance* piece = Make(g::object::breakablesDebris, 240, 100);
        EXPECT_EQ(B(piece, "sprite_index"), c.sprite) << c.area;
        // Every piece gets alarms of 30, 15 and 7.
        EXPECT_EQ(B(piece, "alarm", 0), 30);
        EXPECT_EQ(B(piece, "alarm", 1), 15);
        EXPECT_EQ(B(piece, "alarm", 2), 7);
        const double image = B(piece, "image_index");
        // The piece's frame is picked at random from 0 up to 7.
        EXPECT_TRUE(image >= 0 && image < 7);
    }
}

TEST_F(GameEnemies, DebrisStopsOnFloorsReboundsOffWallsAndDiesBuried) {
    Block(g::object::parentWall, 160, 400, 10, 1);
    // A floor from x 160 at y 400, and a wall column from x 304, ten cells tall from y 200.
    Block(g::object::parentWall, 304, 200, 1, 10);
    struct Case {
        const char* what;
        double x, y, xsp, ysp;
        double xspAfter, yspAfter, xAfter, yAfter;
        bool alive;
    } const cases[] = {
        // maskCircleS reaches 5 above and 4 below the origin.
        {"lands on the floor", 240, 394, 1, 2, 0.7, 0, 240.7, 394, true},
        {"rebounds off the wall", 298, 300, 2, 0, -1.4, 0.08, 296.6, 300.08, true},
        {"drifts at least 0.05", 240, 300, -0.01, 0, -0.05, 0.08, 239.95, 300.08, true},
        {"pushed up out of the floor", 200, 398, 0, -0.08, 0, 0, 200, 390, true},
        {"buried in the wall column", 312, 300, 0, -0.08, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* piece = Make(g::object::breakablesDebris, c.x, c.y);
        Set(piece, g::var::xsp, c.xsp);
        Set(piece, g::var::ysp, c.ysp);
        RunEvent(g::code::vnx_Object_breakablesDebris_Step_0, piece);
        EXPECT_EQ(Alive(piece), c.alive);
        if (!c.alive) continue;
        EXPECT_NEAR(V(piece, g::var::xsp), c.xspAfter, 1e-9);
        EXPECT_NEAR(V(piece, g::var::ysp), c.yspAfter, 1e-9);
        EXPECT_NEAR(B(piece, "x"), c.xAfter, 1e-4);
        EXPECT_NEAR(B(piece, "y"), c.yAfter, 1e-4);
        CallBuiltinNamed("instance_destroy", {Rv(piece->id)});
    }
    // Frozen by the time stop it keeps its alarms and does not move.
    SetG(g::var::pTimeStop, 1);
    CInstance* piece = Make(g::object::breakablesDebris, 240, 300);
    RunEvent(g::code::vnx_Object_breakablesDebris_Step_0, piece);
    EXPECT_EQ(B(piece, "alarm", 0), 31);
    EXPECT_EQ(B(piece, "y"), 300);
    EXPECT_EQ(B(piece, "image_speed"), 0);
}

// ---- ground walkers ---------------------------------------------------------------------------

TEST_F(GameEnemies, ASnakeFallsLandsAndPacesItsBlock) {
    Block(g::object::parentWall, 224, 400, 1, 1);  // one cell, x 224..239
    CInstance* snake = Make(g::object::enmSnake, 232, 384);
    // The snake is placed over the middle of the cell, so its pacing turns at both ends of the one
    // block.
    Set(snake, g::var::xx, 232);  // over the middle of the block, 5 pixels above it
    Set(snake, g::var::yy, 390);
    // Its box reaches 4 below the origin: it lands with y 395.
    std::vector<double> ys;
    // 40 Steps are more than the short fall needs, so the snake has landed and settled.
    for (int n = 0; n < 40; ++n) {
        RunEvent(g::code::vnx_Object_enmSnake_Step_0, snake);
        ys.push_back(B(snake, "y"));
    }
    EXPECT_EQ(ys.back(), 395);
    EXPECT_EQ(V(snake, g::var::grounded), 1);
    EXPECT_EQ(V(snake, g::var::ysp), 0);
    EXPECT_EQ(B(snake, "sprite_index"), g::sprite::sprSnake);
    int turns = 0;
    double last = V(snake, g::var::xsp);
    // 200 Steps of pacing. y must stay at 395 the whole time, so it never walks off the edge.
    for (int n = 0; n < 200; ++n) {
        RunEvent(g::code::vnx_Object_enmSnake_Step_0, snake);
        EXPECT_EQ(B(snake, "y"), 395);
        const double xx = V(snake, g::var::xx);
        // xx stays within 8 pixels beyond either side of the 224 to 240 block.
        EXPECT_TRUE(xx >= 224 - 8 && xx <= 240 + 8) << xx;
        // A change in xsp counts as a turn. Facing must follow the sign of the latest speed.
        if (V(snake, g::var::xsp) != last) ++turns, last = V(snake, g::var::xsp);
        EXPECT_EQ(B(snake, "image_xscale"), last > 0 ? 1 : -1);
    }
    EXPECT_GE(turns, 4);
    // Out of the view's band it does not move, but gathers speed up to the cap.
    ViewAt(160, 2000);
    CInstance* faller = Make(g::object::enmSnake, 240, 100);
    for (int n = 0; n < 50; ++n) RunEvent(g::code::vnx_Object_enmSnake_Step_0, faller);
    // y stays at 96, the snapped 100, after 50 Steps.
    EXPECT_EQ(B(faller, "y"), 96);
    // Though it does not move, ysp still builds up until it reaches a cap of 7.
    EXPECT_EQ(V(faller, g::var::ysp), 7);
    EXPECT_EQ(B(faller, "sprite_index"), g::sprite::sprSnakeAir);
}

TEST_F(GameEnemies, AStompedSnakeDiesWithItsCorpseAndDrop) {
    CInstance* snake = Make(g::object::enmSnake, 240, 320);
    // yy 310 is ten pixels over the snake at 320. That is far enough above for a stomp, as the
    // contact cases showed.
    Set(snake, g::var::yy, 310);
    RunEvent(kSnakeTouchesPlayer, snake, m_player);
    // The logs are cleared after the stomp, so the counts that follow cover only the dying Step.
    g_stubCalls.clear(), g_routineRuns.clear();
    const double kills = G(g::var::killCount);
    RunEvent(g::code::vnx_Object_enmSnake_Step_0, snake);
    EXPECT_FALSE(Alive(snake));
    EXPECT_EQ(G(g::var::killCount) - kills, 1);
    // The death drops currency exactly once.
    EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
    const std::vector<CInstance*> corpses = All(g::object::objDeadBody);
    ASSERT_EQ(corpses.size(), 1u);
    EXPECT_EQ(B(corpses[0], "sprite_index"), g::sprite::sprSnakeDead);
}

TEST_F(GameEnemies, TheTurtleRestsAndWalksAndShrugsOffBullets) {
    Block(g::object::parentWall, 160, 400, 10, 1);
    CInstance* turtle = Make(g::object::enmGroundTurtle, 240, 384);
    // The turtle ignores bullets from creation.
    EXPECT_EQ(V(turtle, g::var::bulletImmune), 1);
    EXPECT_EQ(B(turtle, "mask_index"), g::sprite::sprGroundedTurtle);
    const double alarm = B(turtle, "alarm", 1);
    // The first rest lasts 60 to 120 Steps.
    EXPECT_TRUE(alarm >= 60 && alarm <= 120);
    for (double walking : {1.0, -1.0}) {
        // walking is forced to each value in turn. Only a positive value moves the turtle.
        Set(turtle, g::var::walking, walking);
        const double xx = V(turtle, g::var::xx);
        for (int n = 0; n < 30; ++n) RunEvent(g::code::vnx_Object_enmGroundTurtle_Step_0, turtle);
        // Its box reaches 7 below the origin: it stands with y 392.
        EXPECT_EQ(B(turtle, "y"), 392);
        // xx changes over 30 Steps only while walking is positive.
        EXPECT_EQ(V(turtle, g::var::xx) != xx, walking > 0);
        EXPECT_EQ(B(turtle, "sprite_index"), walking > 0 ? g::sprite::sprGroundedTurtleWalk : g::sprite::sprGroundedTurtle);
    }
    // The end of a rest sets it walking.
    RunEvent(g::code::vnx_Object_enmGroundTurtle_Alarm_1, turtle);
    EXPECT_EQ(V(turtle, g::var::walking), 1);
    const double next = B(turtle, "alarm", 1);
    // The next alarm is 120 to 300 Steps, a longer wait than the first rest.
    EXPECT_TRUE(next >= 120 && next <= 300);
}

TEST_F(GameEnemies, TheTemplateShowsItsStunFromTheLastHit) {
    CInstance* enemy = Make(g::object::enemyTemplate, 240, 100);
    EXPECT_EQ(V(enemy, g::var::ehp), 15);
    EXPECT_EQ(B(enemy, "mask_index"), g::sprite::sprEyefish);
    // hit is the flag the bullet code sets. The Step consumes it.
    Set(enemy, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enemyTemplate_Step_0, enemy);
    EXPECT_EQ(V(enemy, g::var::hit), 0);
    EXPECT_EQ(V(enemy, g::var::hitStun), 1);
    // The stun lasts 5 Steps on alarm 0.
    EXPECT_EQ(B(enemy, "alarm", 0), 5);
    // A time stop holds the alarm.
    SetG(g::var::pTimeStop, 1);
    RunEvent(g::code::vnx_Object_enemyTemplate_Step_0, enemy);
    // A time stop bumps the alarm from 5 to 6, holding it, and stops the animation.
    EXPECT_EQ(B(enemy, "alarm", 0), 6);
    EXPECT_EQ(B(enemy, "image_speed"), 0);
    SetG(g::var::pTimeStop, 0);
    // Alarm 0 ends the stun.
    RunEvent(g::code::vnx_Object_enemyTemplate_Alarm_0, enemy);
    EXPECT_EQ(V(enemy, g::var::hitStun), 0);
    // ehp at 0 is enough for the next Step to kill it.
    Set(enemy, g::var::ehp, 0);
    RunEvent(g::code::vnx_Object_enemyTemplate_Step_0, enemy);
    EXPECT_FALSE(Alive(enemy));
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprEyefishDead);
}

// ---- homing flyers ----------------------------------------------------------------------------

TEST_F(GameEnemies, TheJellyTurnsTowardThePlayerAndItsCapFollowsTheStoredHeading) {
    struct Case {
        const char* what;
        double direction, eplx, eply, movesp;
        double directionAfter, maxspAfter, movespAfter;
    } const cases[] = {
        // The player straight below (bearing 270).
        {"outside the cone: turning, no speed", 260, 240, 400, 0.2, 261.5, 0.8, 0.2},
        {"inside the cone below the cap", 265, 240, 400, 0.2, 266.5, 0.8, 0.2},
        {"swinging across the bearing", 270.5, 240, 400, 0.2, 269, 0.8, 0.2},
        {"turned clockwise through 0", 0, 240 + 100, 96 + 173.20508, 0.2, -1.5, 0.4, 0.2},
        {"a knock-back speed winds down by 0.2", 90, 240, 400, 3, 91.5, 0.4, 3 - 0.001 - 0.2},
        {"at speed 1 or less no braking, only the wind-down to the cap", 90, 240, 400, 0.9, 91.5, 0.4, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* jelly = Make(g::object::enmWhiteJelly, 240, 96);
        SetB(jelly, "direction", c.direction);
        Set(jelly, g::var::movesp, c.movesp);
        SetG(g::var::eplx, c.eplx);
        SetG(g::var::eply, c.eply);
        // The jelly's Step reads the player through eplx and eply, which are set just before.
        RunEvent(g::code::vnx_Object_enmWhiteJelly_Step_0, jelly);
        EXPECT_NEAR(B(jelly, "direction"), c.directionAfter, 1e-4);
        EXPECT_EQ(V(jelly, g::var::maxsp), c.maxspAfter);
        EXPECT_NEAR(V(jelly, g::var::movesp), c.movespAfter, 1e-9);
        const double heading = B(jelly, "direction") * 3.14159265358979 / 180;
        // Velocity follows from heading and speed. xsp is speed times the cosine, and ysp is minus
        // speed times the sine, because y grows downward.
        EXPECT_NEAR(V(jelly, g::var::xsp), c.movespAfter * std::cos(heading), 1e-4);
        EXPECT_NEAR(V(jelly, g::var::ysp), -c.movespAfter * std::sin(heading), 1e-4);
        CallBuiltinNamed("instance_destroy", {Rv(jelly->id)});
    }
}

TEST_F(GameEnemies, AHitJellyHangsStunnedThenShootsOffAlongTheShot) {
    SetG(g::var::eplx, 240);
    SetG(g::var::eply, 400);
    CInstance* jelly = Make(g::object::enmWhiteJelly, 240, 96);
    // A hit with hitDir 90 is a shot pushing straight up.
    Set(jelly, g::var::hit, 1);
    Set(jelly, g::var::hitDir, 90);
    RunEvent(g::code::vnx_Object_enmWhiteJelly_Step_0, jelly);
    EXPECT_EQ(V(jelly, g::var::hitStun), 1);
    // The stun lasts 5 Steps on alarm 1. The speed is set to 3, but yy does not change while
    // stunned.
    EXPECT_EQ(B(jelly, "alarm", 1), 5);
    EXPECT_EQ(V(jelly, g::var::movesp), 3);
    EXPECT_EQ(V(jelly, g::var::yy), 96);
    EXPECT_EQ(B(jelly, "sprite_index"), g::sprite::sprEnmJellyHit);
    // Ending the stun lets the next Step move the jelly along the shot's direction, more than 2.5
    // pixels up.
    RunEvent(g::code::vnx_Object_enmWhiteJelly_Alarm_1, jelly);
    RunEvent(g::code::vnx_Object_enmWhiteJelly_Step_0, jelly);
    EXPECT_LT(V(jelly, g::var::yy), 96 - 2.5);  // off upward at nearly 3
    EXPECT_EQ(B(jelly, "sprite_index"), g::sprite::sprEnmWhiteJelly);
    // A jelly dies without a corpse.
    Set(jelly, g::var::ehp, 0);
    RunEvent(g::code::vnx_Object_enmWhiteJelly_Step_0, jelly);
    EXPECT_FALSE(Alive(jelly));
    // No corpse follows the jelly's death. The four emitMovingFx calls are everything the test's
    // Steps emitted.
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 4);
}

TEST_F(GameEnemies, FlyersMeetWalls) {
    Block(g::object::parentWall, 160, 192, 10, 1);  // a ceiling, rows 192..207
    Block(g::object::parentWall, 304, 208, 1, 20);  // a wall on the right, x 304..319
    // A jelly rising into the ceiling turns to sink.
    CInstance* jelly = Make(g::object::enmWhiteJelly, 240, 224);
    // At yy 214 the mask's top is at 208, next to the ceiling's bottom row at 207.
    Set(jelly, g::var::yy, 214);  // its mask (rows 10..19 of 32) reaches 6 above: touching the ceiling
    SetB(jelly, "direction", 90);
    Set(jelly, g::var::movesp, 0.4);
    SetG(g::var::eplx, 240);
    // The player is far above, so the homing keeps pushing the jelly into the ceiling.
    SetG(g::var::eply, -1000);
    RunEvent(g::code::vnx_Object_enmWhiteJelly_Step_0, jelly);
    // On touching the ceiling, the heading flips to 270 and ysp is zeroed for that Step.
    EXPECT_EQ(B(jelly, "direction"), 270);
    EXPECT_EQ(V(jelly, g::var::ysp), 0);
    // The eyeball bounces off the side wall as a mirror.
    struct Case {
        double direction, eply, after;
    } const cases[] = {{45, -1000, 135}, {315, 1400, 225}, {-45, 1400, 225}};
    for (const Case& c : cases) {
        CInstance* ball = Make(g::object::enmRedBall, 288, 400);
        Set(ball, g::var::xx, 296);  // its box (x - 8 to x + 7) touches the wall
        SetB(ball, "direction", c.direction);
        Set(ball, g::var::movesp, 3);
        // The player is placed far to the right, so the ball keeps heading into the wall.
        SetG(g::var::eplx, 296 + 1000);
        SetG(g::var::eply, 400 + (c.eply < 0 ? -1000 : 1000));
        RunEvent(g::code::vnx_Object_enmRedBall_Step_0, ball);
        EXPECT_NEAR(B(ball, "direction"), c.after, 1e-4) << c.direction;
        // Against the wall, xsp is zeroed for the Step.
        EXPECT_EQ(V(ball, g::var::xsp), 0);
        CallBuiltinNamed("instance_destroy", {Rv(ball->id)});
    }
}

TEST_F(GameEnemies, BatsPerchUntilThePlayerComesDownOrThePerchGoes) {
    CInstance* ceiling = Block(g::object::parentWall, 224, 192, 1, 1);
    Block(g::object::parentWall, 160, 400, 10, 1);
    Block(g::object::parentWall, 272, 384, 1, 1);
    // Under the one-cell ceiling, so it can hang.
    CInstance* hanging = Make(g::object::enmBat, 232, 216);
    CInstance* beside = Make(g::object::enmBat, 256, 384);  // a wall on its right, the floor under it
    // No ceiling over it, and no wall beside it.
    CInstance* open = Make(g::object::enmBat, 200, 300);
    // Each new bat starts deactivated, so none count until Activate.
    EXPECT_EQ(CountOf(g::object::enmBat), 0);  // each waits deactivated
    Activate();
    SetG(g::var::ply, 100);
    SetG(g::var::eplx, 240);
    SetG(g::var::eply, 100);
    // With the player far above (ply 100), all three bats take one Step.
    for (CInstance* bat : {hanging, beside, open}) RunEvent(g::code::vnx_Object_enmBat_Step_0, bat);
    // The bat under the ceiling hangs: hang is -10, it is inactive, it uses the hanging sprite,
    // and it is set to drop at 270 with speed 2.
    EXPECT_EQ(V(hanging, g::var::hang), -10);
    EXPECT_EQ(V(hanging, g::var::active), 0);
    EXPECT_EQ(B(hanging, "sprite_index"), g::sprite::sprBatHang);
    EXPECT_EQ(B(hanging, "direction"), 270);
    EXPECT_EQ(V(hanging, g::var::movesp), 2);
    // Neither the bat beside the wall nor the open one can hang, so both are active at once.
    EXPECT_EQ(V(beside, g::var::active), 1);
    EXPECT_EQ(V(open, g::var::active), 1);
    EXPECT_EQ(B(open, "sprite_index"), g::sprite::sprBat);
    // A second Step with the player still high keeps it hanging.
    RunEvent(g::code::vnx_Object_enmBat_Step_0, hanging);
    EXPECT_EQ(V(hanging, g::var::active), 0);
    // The player comes down to its height.
    SetG(g::var::ply, B(hanging, "y") - 4 + 0.5);
    RunEvent(g::code::vnx_Object_enmBat_Step_0, hanging);
    EXPECT_EQ(V(hanging, g::var::active), 1);
    // Another loses its ceiling.
    SetG(g::var::ply, 100);
    // The same perch as the first bat, to show the other way to wake it.
    CInstance* second = Make(g::object::enmBat, 232, 216);
    Activate();
    RunEvent(g::code::vnx_Object_enmBat_Step_0, second);
    EXPECT_EQ(V(second, g::var::active), 0);
    // The lists are rebuilt after the ceiling is removed, so the bat's next check finds no wall
    // above.
    CallBuiltinNamed("instance_destroy", {Rv(ceiling->id)});
    UpdateActiveLists();
    // With the perch gone, the bat wakes even though the player is still high.
    RunEvent(g::code::vnx_Object_enmBat_Step_0, second);
    EXPECT_EQ(V(second, g::var::active), 1);
    // A bat dies with its corpse.
    Set(second, g::var::ehp, 0);
    RunEvent(g::code::vnx_Object_enmBat_Step_0, second);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprBatDead);
}

TEST_F(GameEnemies, TheEyeballsEyeLooksTowardThePlayer) {
    std::vector<double> eyes;
    CInstance* ball = Make(g::object::enmRedBall, 240, 96);
    struct Case {
        double bearing;
        int32_t eye;
        double scale;
    } const cases[] = {{359.5, g::sprite::sprOrbEye6, 1}, {270, g::sprite::sprOrbEye2, -1}, {22.5, g::sprite::sprOrbEye9, 1},
                       {0, g::sprite::sprOrbEye6, 1},     {180, g::sprite::sprOrbEye6, -1}, {300, g::sprite::sprOrbEye3, 1}};
    for (const Case& c : cases) {
        Set(ball, g::var::playerDir, c.bearing);
        // The eye is chosen in the Draw event, from playerDir.
        RunEvent(g::code::vnx_Object_enmRedBall_Draw_0, ball);
        EXPECT_EQ(V(ball, g::var::eye), c.eye) << c.bearing;
        EXPECT_EQ(V(ball, g::var::eyex), c.scale) << c.bearing;
    }
    // The trail skips its droplet in a time stop but keeps its rhythm.
    SetG(g::var::pTimeStop, 1);
    // In a time stop, alarm 0 emits no droplet but still rearms for 10 Steps, so the trail keeps
    // its rhythm.
    RunEvent(g::code::vnx_Object_enmRedBall_Alarm_0, ball);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 0);
    EXPECT_EQ(B(ball, "alarm", 0), 10);
    SetG(g::var::pTimeStop, 0);
    // With time running, the same alarm emits one droplet.
    RunEvent(g::code::vnx_Object_enmRedBall_Alarm_0, ball);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 1);
}

// ---- hoppers ----------------------------------------------------------------------------------

TEST_F(GameEnemies, TheFrogCrouchesTowardThePlayerJumpsAndLands) {
    // The view is moved so the whole jump stays in sight.
    ViewAt(120, 300);  // the whole jump stays in view (a frog out of view does not move)
    // A floor thirty cells wide, from x 0 at y 400.
    Block(g::object::parentWall, 0, 400, 30, 1);
    CInstance* frog = Make(g::object::enmFrog, 240, 384);
    const double first = B(frog, "alarm", 1);
    // The first wait before a jump is 60 to 119 Steps.
    EXPECT_TRUE(first >= 60 && first < 120) << first;
    Set(frog, g::var::yy, 392);  // its box reaches 7 below the origin: standing on the floor
    RunEvent(g::code::vnx_Object_enmFrog_Step_0, frog);
    EXPECT_EQ(V(frog, g::var::grounded), 1);
    EXPECT_EQ(B(frog, "sprite_index"), g::sprite::sprFrogIdle);
    // The player straight above counts as left.
    SetG(g::var::plx, B(frog, "x"));
    RunEvent(g::code::vnx_Object_enmFrog_Alarm_1, frog);
    EXPECT_EQ(V(frog, g::var::prepare), 1);
    EXPECT_EQ(V(frog, g::var::nsp), -2);
    // The crouch lasts 60 Steps on alarm 0. Alarm 0 then starts the leap.
    EXPECT_EQ(B(frog, "alarm", 0), 60);
    RunEvent(g::code::vnx_Object_enmFrog_Step_0, frog);
    EXPECT_EQ(B(frog, "sprite_index"), g::sprite::sprFrogPrepare);
    EXPECT_EQ(B(frog, "image_xscale"), -1);
    // The crouching Step only turns the frog to face the jump.
    EXPECT_EQ(V(frog, g::var::xx), 240);  // turned, not moved
    RunEvent(g::code::vnx_Object_enmFrog_Alarm_0, frog);
    // The jump starts with ysp -4.
    EXPECT_EQ(V(frog, g::var::ysp), -4);
    int steps = 0;
    double top = 392;
    // Steps until the frog stands again after more than two Steps, capped at 200 in case it never
    // lands.
    do {
        RunEvent(g::code::vnx_Object_enmFrog_Step_0, frog);
        top = std::min(top, V(frog, g::var::yy));
        ++steps;
    } while (!(V(frog, g::var::grounded) == 1 && V(frog, g::var::landed) == 1 && steps > 2) && steps < 200);
    // About 53 Steps in the air, about 51 pixels high at the top.
    EXPECT_NEAR(steps, 53, 2);
    EXPECT_NEAR(392 - top, 51, 2);
    // About 104 pixels to the left, close to 2 pixels a Step for the whole flight.
    EXPECT_NEAR(240 - V(frog, g::var::xx), 104, 4);
    EXPECT_EQ(B(frog, "y"), 392);
    // Landing sets the next jump's wait to 60.
    EXPECT_EQ(B(frog, "alarm", 1), 60);
    // A hit while crouching cancels the jump and waits 60 steps.
    RunEvent(g::code::vnx_Object_enmFrog_Alarm_1, frog);
    Set(frog, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmFrog_Step_0, frog);
    EXPECT_EQ(V(frog, g::var::prepare), 0);
    // The hit clears the jump's alarm 0 to 0 and sets the wait back to 60. The 5-Step stun runs on
    // alarm 2.
    EXPECT_EQ(B(frog, "alarm", 0), 0);
    EXPECT_EQ(B(frog, "alarm", 1), 60);
    EXPECT_EQ(B(frog, "alarm", 2), 5);
    EXPECT_EQ(B(frog, "sprite_index"), g::sprite::sprFrogDamage);
    // Out of view the check only repeats.
    ViewAt(160, 2000);
    Set(frog, g::var::prepare, 0);
    RunEvent(g::code::vnx_Object_enmFrog_Alarm_1, frog);
    EXPECT_EQ(V(frog, g::var::prepare), 0);
    EXPECT_EQ(B(frog, "alarm", 1), 60);
    // Time stop holds its alarms.
    SetG(g::var::pTimeStop, 1);
    // A time stop holds both running alarms by one Step: 60 becomes 61 and 5 becomes 6.
    RunEvent(g::code::vnx_Object_enmFrog_Step_0, frog);
    EXPECT_EQ(B(frog, "alarm", 1), 61);
    EXPECT_EQ(B(frog, "alarm", 2), 6);
}

TEST_F(GameEnemies, TheSkullHopsBouncesFullyAndShattersIntoDebris) {
    ViewAt(160, 300);
    // A floor from x 160 at y 400, and a wall six cells tall from x 304, y 300.
    Block(g::object::parentWall, 160, 400, 10, 1);
    Block(g::object::parentWall, 304, 300, 1, 6);
    CInstance* skull = Make(g::object::enmJumpySkull, 240, 384);
    // The jump speed is -2.2.
    EXPECT_EQ(V(skull, g::var::jumpsp), -2.2);
    EXPECT_EQ(B(skull, "mask_index"), g::sprite::sprJumpySkull);
    // The first Step switches it on and starts the leap cycle. The next leap comes in 10 to 15
    // Steps.
    RunEvent(g::code::vnx_Object_enmJumpySkull_Step_0, skull);
    EXPECT_EQ(V(skull, g::var::active), 1);
    EXPECT_EQ(V(skull, g::var::leapState), 1);
    const double alarm = B(skull, "alarm", 1);
    EXPECT_TRUE(alarm >= 10 && alarm <= 15) << alarm;
    // Two hits add up their stun.
    Set(skull, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmJumpySkull_Step_0, skull);
    // The first hit leaves the stun alarm at 2.
    EXPECT_EQ(B(skull, "alarm", 0), 2);
    Set(skull, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmJumpySkull_Step_0, skull);
    // The second hit adds 3 to the 2 the first one left, so alarm 0 reads 5.
    EXPECT_EQ(B(skull, "alarm", 0), 5);
    EXPECT_EQ(B(skull, "sprite_index"), g::sprite::sprJumpySkullDmg);
    // Ending the stun puts the skull back before it is killed below.
    RunEvent(g::code::vnx_Object_enmJumpySkull_Alarm_0, skull);
    // Against the wall in the air it comes back at full speed.
    CInstance* flying = Make(g::object::enmJumpySkull, 288, 336);
    // Switched on by hand, so the Step applies its movement straight away.
    Set(flying, g::var::active, 1);
    Set(flying, g::var::xx, 296);  // its box reaches 7 right of the origin: at the wall
    // Moving right into the wall at 304.
    Set(flying, g::var::xsp, 0.5);
    RunEvent(g::code::vnx_Object_enmJumpySkull_Step_0, flying);
    // It comes back at the same 0.5, reversed and not slowed.
    EXPECT_EQ(V(flying, g::var::xsp), -0.5);
    // It dies without a corpse and leaves two pieces.
    Set(skull, g::var::ehp, 0);
    RunEvent(g::code::vnx_Object_enmJumpySkull_Step_0, skull);
    EXPECT_FALSE(Alive(skull));
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    // Two debris pieces and no corpse.
    EXPECT_EQ(CountOf(g::object::breakablesDebris), 2);
    // The aquifer's lighter hop.
    SetG(g::var::area, 3);
    // Creation reads the area, so area 3 must be set before Make.
    CInstance* wet = Make(g::object::enmJumpySkull, 240, 200);
    // In the aquifer, the jump speed is -1.5, along with the lower gravity checked below.
    EXPECT_EQ(V(wet, g::var::jumpsp), -1.5);
    EXPECT_NEAR(V(wet, g::var::ugrav), 0.0681818181818182, 1e-15);
}

TEST_F(GameEnemies, TheLeaperGetsOutOfWallsAndLeapsOnlyForwards) {
    // One cell at 224, 400, overlapping where the first leaper is created.
    Block(g::object::parentWall, 224, 400, 1, 1);
    CInstance* freed = Make(g::object::enmLeapon, 240, 416);
    // The leaper created inside the cell finds its way out and survives.
    ASSERT_TRUE(Alive(freed));
    // Down 16 in the first pass, down 32 more in the second.
    EXPECT_EQ(B(freed, "y"), 464);
    EXPECT_EQ(V(freed, g::var::yy), 464);
    EXPECT_EQ(V(freed, g::var::bulletImmune), 1);
    // An eight-row floor from y 600, thirty cells wide.
    Block(g::object::parentWall, 0, 600, 30, 8);
    CInstance* buried = Make(g::object::enmLeapon, 240, 656);
    // Created deep inside the thick floor, it cannot get out and is destroyed.
    EXPECT_FALSE(Alive(buried));
    // Standing on the floor at 600 (its box reaches 4 below the origin).
    struct Case {
        double facing, playerX;
        bool leaps;
    } const cases[] = {{1, 300, true}, {1, 180, false}, {-1, 180, true}, {1, 420, false}};
    for (const Case& c : cases) {
        // Each case uses a new leaper standing on the thick floor.
        CInstance* leaper = Make(g::object::enmLeapon, 240, 592);
        Set(leaper, g::var::yy, 595);
        Set(leaper, g::var::facing, c.facing);
        // The first Step settles it on the floor, so the second Step is the one that decides the
        // leap.
        RunEvent(g::code::vnx_Object_enmLeapon_Step_0, leaper);
        EXPECT_EQ(V(leaper, g::var::grounded), 1);
        SetB(m_player, "x", c.playerX);
        // The player is placed level with the leaper, so only x decides.
        SetB(m_player, "y", B(leaper, "y"));
        RunEvent(g::code::vnx_Object_enmLeapon_Step_0, leaper);
        // The step of the leap still finds the floor under it, so its rest starts at once.
        EXPECT_EQ(V(leaper, g::var::leapt), c.leaps ? 2 : 0) << c.facing << " " << c.playerX;
        // A leap starts a 25-Step rest on alarm 1. Without a leap, alarm 1 stays unset at -1.
        EXPECT_EQ(B(leaper, "alarm", 1), c.leaps ? 25 : -1);
        if (c.leaps) {
            // The leap goes forward at 3 and upward.
            EXPECT_EQ(V(leaper, g::var::xsp), 3 * c.facing);
            EXPECT_LT(V(leaper, g::var::ysp), 0);
        }
        CallBuiltinNamed("instance_destroy", {Rv(leaper->id)});
    }
}

// ---- the ghost and the wandering skull --------------------------------------------------------

TEST_F(GameEnemies, TheGhostRisesToThePlayerOpensAndKeepsToTheShaft) {
    // The player's height, which the ghost's lock line is counted from.
    SetG(g::var::ply, 100);
    CInstance* ghost = Make(g::object::enmObake, 240, 800);
    Set(ghost, g::var::ascent, 1);
    // Three Steps of rising, each 2.25 pixels higher.
    for (int n = 1; n <= 3; ++n) {
        RunEvent(g::code::vnx_Object_enmObake_Step_0, ghost);
        EXPECT_EQ(V(ghost, g::var::yy), 800 - 2.25 * n);
        // The lock line is the player's y plus the ghost's randAscent, recomputed every Step.
        EXPECT_EQ(V(ghost, g::var::randLock), 100 + V(ghost, g::var::randAscent));
    }
    EXPECT_EQ(B(ghost, "sprite_index"), g::sprite::sprObakeAscend);
    // Past its lock line it brakes, then opens when it sinks back through it.
    Set(ghost, g::var::ascent, 2);
    // The lock line is set half a pixel above the ghost, so this Step crosses it.
    Set(ghost, g::var::randLock, V(ghost, g::var::yy) - 0.5);
    Set(ghost, g::var::ysp, 0);
    RunEvent(g::code::vnx_Object_enmObake_Step_0, ghost);
    // Crossing the line ends the rise. The ghost opens with two puffs of smoke and the open
    // sprite.
    EXPECT_EQ(V(ghost, g::var::ascent), 0);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitSmoke"), 2);
    EXPECT_EQ(B(ghost, "sprite_index"), g::sprite::sprObake);
    // Shot while rising: homing at once, backwards, without the puffs.
    g_stubCalls.clear(), g_routineRuns.clear();
    CInstance* shot = Make(g::object::enmObake, 240, 800);
    Set(shot, g::var::ascent, 1);
    Set(shot, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmObake_Step_0, shot);
    // A hit while rising ends the rise straight away. The ghost is stunned for 8 Steps on alarm 1.
    EXPECT_EQ(V(shot, g::var::ascent), 0);
    EXPECT_EQ(V(shot, g::var::hitStun), 1);
    EXPECT_EQ(B(shot, "alarm", 1), 8);
    // A negative speed sends it backward, away from its heading.
    EXPECT_LT(V(shot, g::var::movesp), 0);
    // Unlike a normal opening, this makes no smoke.
    EXPECT_EQ(RoutineCalls("vnx_Script_emitSmoke"), 0);
    EXPECT_EQ(B(shot, "sprite_index"), g::sprite::sprObakeDmg);
    // Both the sprite and the mask change to the damaged sprite, so collisions use the damaged
    // shape while stunned.
    EXPECT_EQ(B(shot, "mask_index"), g::sprite::sprObakeDmg);
    // Beyond the shaft's right edge it stops moving sideways, not vertically.
    const double edge = B(m_controller, "room_width") - 160;
    CInstance* far = Make(g::object::enmObake, 240, 400);
    Set(far, g::var::ascent, 0);
    // Placed 5 pixels past the right edge.
    Set(far, g::var::xx, edge + 5);
    SetB(far, "direction", 20);  // heading up-right, the player up-right too
    // The player is placed far up and to the right, so homing alone would push it further out.
    SetG(g::var::eplx, edge + 400);
    SetG(g::var::eply, 100);
    RunEvent(g::code::vnx_Object_enmObake_Step_0, far);
    // Past the edge, xsp is zeroed and xx stays put, but ysp still moves it.
    EXPECT_EQ(V(far, g::var::xsp), 0);
    EXPECT_EQ(V(far, g::var::xx), edge + 5);
    EXPECT_NE(V(far, g::var::ysp), 0);
    // It dies with its corpse.
    Set(far, g::var::ehp, 0);
    // ehp at 0 kills it on the next Step.
    RunEvent(g::code::vnx_Object_enmObake_Step_0, far);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprObakeDead);
}

TEST_F(GameEnemies, TheSkullWandersUntilAShotMakesItAngryForGood) {
    CInstance* skull = Make(g::object::enmWanderSkull, 240, 200);
    // A calm skull's speed equals its cap.
    const double speed = V(skull, g::var::movesp);
    EXPECT_EQ(V(skull, g::var::maxsp), speed);
    const double turn = V(skull, g::var::rotAmt);
    // Its turn per Step is 0.2 up to 2 in size, either way.
    EXPECT_TRUE(std::fabs(turn) >= 0.2 && std::fabs(turn) < 2);
    const double heading = B(skull, "direction");
    RunEvent(g::code::vnx_Object_enmWanderSkull_Step_0, skull);
    // One Step adds the turn to the heading, wrapped into 0 to 360.
    EXPECT_NEAR(B(skull, "direction"), std::fmod(heading + turn, 360), 1e-4);
    EXPECT_EQ(V(skull, g::var::movesp), speed);  // a calm skull never slows
    EXPECT_EQ(B(skull, "sprite_index"), g::sprite::sprSkullCalm);
    // The re-roll aims at a player within 96 pixels.
    SetG(g::var::plx, B(skull, "x") + 50);
    SetG(g::var::ply, B(skull, "y"));
    // The re-roll aims straight at that player: no turn, heading 0.
    RunEvent(g::code::vnx_Object_enmWanderSkull_Alarm_2, skull);
    EXPECT_EQ(V(skull, g::var::rotAmt), 0);
    EXPECT_NEAR(B(skull, "direction"), 0, 1e-4);
    const double next = B(skull, "alarm", 2);
    // The next re-roll comes in 30 to 179 Steps.
    EXPECT_TRUE(next >= 30 && next < 180) << next;
    // The first shot.
    Set(skull, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmWanderSkull_Step_0, skull);
    // The first hit makes it angry and raises its cap to 1.8.
    EXPECT_EQ(V(skull, g::var::angry), 1);
    EXPECT_EQ(V(skull, g::var::maxsp), 1.8);
    EXPECT_EQ(B(skull, "sprite_index"), g::sprite::sprSkullHit);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 5);  // the flash and four droplets
    // Ending the hit animation shows the angry sprite on the next Step, animating at 0.4.
    RunEvent(g::code::vnx_Object_enmWanderSkull_Alarm_1, skull);
    RunEvent(g::code::vnx_Object_enmWanderSkull_Step_0, skull);
    EXPECT_EQ(B(skull, "sprite_index"), g::sprite::sprSkullAngry);
    EXPECT_EQ(V(skull, g::var::imgSp), 0.4);
    RunEvent(g::code::vnx_Object_enmWanderSkull_Alarm_0, skull);
    // Alarm 0 rearms itself for 8 Steps.
    EXPECT_EQ(B(skull, "alarm", 0), 8);
    // Angry, a stomp still hurts the player.
    SetG(g::var::ply, V(skull, g::var::yy) - 10);
    RunEvent(g::code::vnx_Object_enmWanderSkull_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, skull, m_player);
    // ehp ends at -50, and the player's hit points end at 3.
    EXPECT_EQ(V(skull, g::var::ehp), -50);
    EXPECT_EQ(G(g::var::playerHp), 3);
    RunEvent(g::code::vnx_Object_enmWanderSkull_Step_0, skull);
    EXPECT_FALSE(Alive(skull));
    // Its death leaves two debris pieces and a corpse.
    EXPECT_EQ(CountOf(g::object::breakablesDebris), 2);
    EXPECT_EQ(CountOf(g::object::objDeadBody), 1);
}

// ---- the patrolling fish ----------------------------------------------------------------------

TEST_F(GameEnemies, TheFishSwimsToAndFroAtItsHeightAndFallsOnlyToStomps) {
    // Two wall pairs 80 pixels apart, two rows tall from y 288. The fish swims between them.
    Block(g::object::parentWall, 192, 288, 1, 2);  // walls at x 192..207 and 272..287
    Block(g::object::parentWall, 272, 288, 1, 2);
    CInstance* fish = Make(g::object::enmEyefish, 240, 304);
    // Bullets do not hurt it.
    EXPECT_EQ(V(fish, g::var::bulletImmune), 1);
    EXPECT_EQ(B(fish, "mask_index"), g::sprite::sprEyefish);
    // Its speed is always 0.5 in size. Only the sign changes on a turn.
    EXPECT_EQ(std::fabs(V(fish, g::var::xsp)), 0.5);
    double low = 240, high = 240;
    int turns = 0;
    double last = V(fish, g::var::xsp);
    // 500 Steps of swimming, tracking how far it gets each way and counting reversals.
    for (int n = 0; n < 500; ++n) {
        RunEvent(g::code::vnx_Object_enmEyefish_Step_0, fish);
        low = std::min(low, V(fish, g::var::xx));
        high = std::max(high, V(fish, g::var::xx));
        // Its y never changes while swimming.
        EXPECT_EQ(B(fish, "y"), 304);
        EXPECT_EQ(std::fabs(V(fish, g::var::xsp)), 0.5);
        if (V(fish, g::var::xsp) != last) ++turns, last = V(fish, g::var::xsp);
    }
    // Its box reaches 9 left and 8 right of the origin: it turns flush with each wall.
    EXPECT_GE(turns, 4);
    // The lowest xx allowed is the left wall's right side (207 + 1) plus 9 for the box. The
    // highest is the right wall's left side (272 - 1) minus 8. There is half a pixel of slack for
    // the 0.5 steps.
    EXPECT_GE(low, 208 + 9 - 0.5);
    EXPECT_LE(high, 271 - 8 + 0.5);
    // A bullet's hit changes nothing but is cleared; a stomp kills it.
    Set(fish, g::var::hit, 1);
    // The bullet hit is cleared, and the sprite stays the normal one.
    RunEvent(g::code::vnx_Object_enmEyefish_Step_0, fish);
    EXPECT_EQ(V(fish, g::var::hit), 0);
    EXPECT_EQ(B(fish, "sprite_index"), g::sprite::sprEyefish);
    // ply 250 is 54 pixels over the fish at 304, which is a stomp.
    SetG(g::var::ply, 250);
    Set(fish, g::var::yy, 304);
    RunEvent(g::code::vnx_Object_enmEyefish_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, fish, m_player);
    // The stomp kills it on the next Step.
    RunEvent(g::code::vnx_Object_enmEyefish_Step_0, fish);
    EXPECT_FALSE(Alive(fish));
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprEyefishDead);
}

// ---- the stationary bar -----------------------------------------------------------------------

TEST_F(GameEnemies, TheBarAttacksForGoodOnceThePlayerPassesAboveItsBase) {
    CInstance* bar = Make(g::object::enmNbar, 240, 304);
    // The bar's angle is picked at creation: 90 or 270.
    const double angle = B(bar, "image_angle");
    EXPECT_TRUE(angle == 90 || angle == 270) << angle;
    struct Case {
        double plx, ply;
        bool triggers;
    } const cases[] = {{224, 200, false}, {256, 200, false}, {240, 304, false}, {240, 400, false}, {224.5, 303, true}};
    for (const Case& c : cases) {
        SetG(g::var::plx, c.plx);
        SetG(g::var::ply, c.ply);
        // The cases run in order on the same bar, so only the last one can have switched it.
        RunEvent(g::code::vnx_Object_enmNbar_Step_0, bar);
        EXPECT_EQ(B(bar, "sprite_index"), c.triggers ? g::sprite::sprNbarShoot : g::sprite::sprNbarIdle) << c.plx << " " << c.ply;
    }
    // After a hit stun it goes back to attacking, also with the player gone.
    SetG(g::var::plx, 0);
    Set(bar, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmNbar_Step_0, bar);
    EXPECT_EQ(B(bar, "sprite_index"), g::sprite::sprNbarDmg);
    // The stun lasts 5 Steps on alarm 0.
    EXPECT_EQ(B(bar, "alarm", 0), 5);
    RunEvent(g::code::vnx_Object_enmNbar_Alarm_0, bar);
    RunEvent(g::code::vnx_Object_enmNbar_Step_0, bar);
    // After the stun it attacks again, with the player gone. Once triggered, it stays triggered.
    EXPECT_EQ(B(bar, "sprite_index"), g::sprite::sprNbarShoot);
    // One stomp kills it from full health.
    SetG(g::var::ply, 290);
    // A single stomp, then the Step that follows.
    RunEvent(g::code::vnx_Object_enmNbar_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, bar, m_player);
    RunEvent(g::code::vnx_Object_enmNbar_Step_0, bar);
    EXPECT_FALSE(Alive(bar));
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
}

// ---- the bone-throwing skeleton ---------------------------------------------------------------

TEST_F(GameEnemies, TheSkeletonThrowsABonePerCycleFromWhereItStands) {
    CInstance* skeleton = Make(g::object::enmSkeleton, 240, 100);  // in mid-air: it never falls
    // 60 hit points. Its mask is the idle sprite.
    EXPECT_EQ(V(skeleton, g::var::ehp), 60);
    EXPECT_EQ(B(skeleton, "mask_index"), g::sprite::sprEnmSkeletonIdle);
    // A hit in the very first step does not hold the animation.
    Set(skeleton, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmSkeleton_Step_0, skeleton);
    EXPECT_EQ(V(skeleton, g::var::imgSp), 0.3);
    // The stun alarm becomes 4 from a first hit.
    EXPECT_EQ(B(skeleton, "alarm", 1), 4);  // -1 + 5: a fresh stun lasts 4 steps
    EXPECT_EQ(B(skeleton, "sprite_index"), g::sprite::sprEnmSkeletonHit);
    // y stays at the snapped 96, though it is in the air.
    EXPECT_EQ(B(skeleton, "y"), 96);
    // Ending the stun so the throw below runs normally.
    RunEvent(g::code::vnx_Object_enmSkeleton_Alarm_1, skeleton);
    // The throw: the player exactly above gives a bone straight at 1 to the right.
    SetG(g::var::plx, B(skeleton, "x"));
    // Frame 4.5 is where the throw happens.
    SetB(skeleton, "image_index", 4.5);
    RunEvent(g::code::vnx_Object_enmSkeleton_Step_0, skeleton);
    // eShotDelay is set at the throw. It stops a second throw in the same cycle.
    EXPECT_EQ(V(skeleton, g::var::eShotDelay), 1);
    ASSERT_EQ(CountOf(g::object::bulletEnmBone), 1);
    CInstance* bone = All(g::object::bulletEnmBone)[0];
    // The bone appears 10 pixels above the skeleton's 96, at speed 1 to the right.
    EXPECT_EQ(B(bone, "y"), 86);
    EXPECT_EQ(V(bone, g::var::xsp), 1);
    const double yarc = V(bone, g::var::ysp);
    // The upward throw is one of -3, -3.1 or -3.2.
    EXPECT_TRUE(yarc == -3 || yarc == -3.1 || yarc == -3.2) << yarc;
    RunEvent(g::code::vnx_Object_enmSkeleton_Step_0, skeleton);
    // The next Step, still in the throw frame, makes no second bone.
    EXPECT_EQ(CountOf(g::object::bulletEnmBone), 1);  // one bone per cycle
    // The end of the animation pauses it; the alarms start the next cycle.
    SetB(skeleton, "image_index", 6.5);
    RunEvent(g::code::vnx_Object_enmSkeleton_Step_0, skeleton);
    EXPECT_EQ(V(skeleton, g::var::imgSp), 0);
    // There the animation stops, and alarm 2 starts a 30-Step wait.
    EXPECT_EQ(B(skeleton, "alarm", 2), 30);
    RunEvent(g::code::vnx_Object_enmSkeleton_Alarm_2, skeleton);
    // Alarm 2 allows another throw, then waits 15 more Steps on alarm 3.
    EXPECT_EQ(V(skeleton, g::var::eShotDelay), 0);
    EXPECT_EQ(B(skeleton, "alarm", 3), 15);
    RunEvent(g::code::vnx_Object_enmSkeleton_Alarm_3, skeleton);
    // Alarm 3 restarts the animation at 0.3.
    EXPECT_EQ(V(skeleton, g::var::imgSp), 0.3);
}

TEST_F(GameEnemies, TheSkeletonIsStompedOnlyByAFallingPlayerAbove) {
    struct Case {
        const char* what;
        // plyOffset is the player's y relative to the skeleton at 304. grounded and ysp are
        // written onto the player instance.
        double plyOffset, grounded, ysp;
        // A stomp takes 100 from the skeleton's 60, leaving -40, and spares the player. A hurt
        // costs the player one of the 4 hit points.
        double ehpAfter, hpAfter;
    } const cases[] = {
        {"falling from above", -20, 0, 2, -40, 4},
        {"standing beside it", 0, 1, 0, 60, 3},
        {"in the air below it", 20, 0, -1, 60, 3},
        {"rising above it", -20, 0, -2, 60, 4},
        {"level in the air", 0, 0, 2, 60, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hit points and the damaged flag are reset each case, so every case starts from 4.
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerDamaged, 0);
        CInstance* skeleton = Make(g::object::enmSkeleton, 240, 304);
        SetG(g::var::ply, 304 + c.plyOffset);
        Set(m_player, g::var::grounded, c.grounded);
        Set(m_player, g::var::ysp, c.ysp);
        RunEvent(g::code::vnx_Object_enmSkeleton_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, skeleton, m_player);
        EXPECT_EQ(V(skeleton, g::var::ehp), c.ehpAfter);
        EXPECT_EQ(G(g::var::playerHp), c.hpAfter);
        if (c.ehpAfter < 0) {
            // After a stomp, the next Step kills it.
            RunEvent(g::code::vnx_Object_enmSkeleton_Step_0, skeleton);
            EXPECT_FALSE(Alive(skeleton));
            // Its death leaves two debris pieces and a skeleton corpse.
            EXPECT_EQ(CountOf(g::object::breakablesDebris), 2);
            ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
            EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprSkeletonDead);
        } else {
            CallBuiltinNamed("instance_destroy", {Rv(skeleton->id)});
        }
    }
}

// ---- the wall-climbing snail ------------------------------------------------------------------

TEST_F(GameEnemies, TheSnailClingsToItsWallAndShuttlesAlongIt) {
    // A wall face x 248..263, y 160..287: within 8 pixels of the box (x - 7 to x + 6) of a snail at 240.
    Block(g::object::parentWall, 248, 160, 1, 8);
    // Its box, from 233 to 246, is within 8 pixels of the face at 248, so it clings.
    CInstance* snail = Make(g::object::enmSnail, 240, 224);
    // No wall within reach.
    CInstance* lonely = Make(g::object::enmSnail, 400, 224);
    // Inside the wall.
    CInstance* buried = Make(g::object::enmSnail, 256, 224);
    // One Step is enough to decide whether each snail clings.
    for (CInstance* s : {snail, lonely, buried}) RunEvent(g::code::vnx_Object_enmSnail_Step_0, s);
    EXPECT_TRUE(Alive(snail));
    // The snails with no wall or inside the wall are destroyed without corpses.
    EXPECT_FALSE(Alive(lonely));
    EXPECT_FALSE(Alive(buried));
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    // Facing right, toward the wall.
    EXPECT_EQ(B(snail, "image_xscale"), 1);
    double low = 224, high = 224;
    int turns = 0;
    double last = V(snail, g::var::ysp);
    // 3000 Steps of crawling: xx must never move off 240, and the speed is always 0.1 up or down.
    for (int n = 0; n < 3000; ++n) {
        RunEvent(g::code::vnx_Object_enmSnail_Step_0, snail);
        low = std::min(low, V(snail, g::var::yy));
        high = std::max(high, V(snail, g::var::yy));
        EXPECT_EQ(V(snail, g::var::xx), 240);
        EXPECT_EQ(std::fabs(V(snail, g::var::ysp)), 0.1);
        // A change in ysp is a reversal. A snail going both ways shows at least two.
        if (V(snail, g::var::ysp) != last) ++turns, last = V(snail, g::var::ysp);
    }
    EXPECT_GE(turns, 2);
    // It turns while the face still reaches 8 pixels ahead of it.
    EXPECT_GE(low, 160 + 8 - 0.2);
    // It stays 8 pixels inside the face's top (160) and bottom (288).
    EXPECT_LE(high, 288 - 8 + 1e-6);
    // image_yscale is the opposite sign of the last speed: moving down draws it flipped.
    EXPECT_EQ(B(snail, "image_yscale"), -last / 0.1);
    // Hits add up their stun; any touch hurts.
    Set(snail, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmSnail_Step_0, snail);
    // The stun runs on alarm 2 and reaches 4 from one hit.
    EXPECT_EQ(B(snail, "alarm", 2), 4);
    EXPECT_EQ(B(snail, "sprite_index"), g::sprite::sprEnmSnailHit);
    // ply 100 is far above the snail, which would be a stomp on most enemies.
    SetG(g::var::ply, 100);
    RunEvent(g::code::vnx_Object_enmSnail_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, snail, m_player);
    EXPECT_EQ(G(g::var::playerHp), 3);
    // The touch costs the player a point and leaves the snail's 20 hit points whole.
    EXPECT_EQ(V(snail, g::var::ehp), 20);
}
