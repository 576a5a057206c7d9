// Combat and gains of the game on the headless runner: the damage the player
// takes and deals, stomps and corpses, gems, hit points, combo end and the
// gun's recharge, the player's drawing (through a recorder of the drawing
// built-ins), the play and menu cameras, the labels and the test objects and
// rooms. The player's own events belong to another part of the game and are
// stubs here: the tests set the globals and instance variables its routines
// read, and stand-in enemies are plain instances of the enemy parent carrying
// ehp, xsp and a facing.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "GameAccess.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

using game::var::kCount;
using gametest::Rv;
using gametest::Global;
using gametest::SetG;
using gametest::Var;
using gametest::V;
using gametest::BuiltinId;
using gametest::B;
using gametest::SetB;
using gametest::RunScript;
using gametest::RunEvent;
using gametest::Make;
using gametest::CountOf;

// ---- the drawing recorder ------------------------------------------------------------------

struct SDraw {
    // The name of the recorded built-in, taken from kRecorded by the recorder's index.
    std::string call;
    // Only the non-string arguments, in order and as reals. A string argument is left out, so for
    // draw_text args holds only the position.
    std::vector<double> args;
    // The value is copied from g_shader after the call updates it. A shader_set therefore carries
    // its own shader, and a shader_reset carries -1.
    double shader = -1;  // the shader set when the call was made
    // Only the last string argument of a call is kept.
    std::string text;    // draw_text's text
};
// Every recorded call, in the order made. GameCombat::SetUp and GamePlayerDraw::Draw clear it.
std::vector<SDraw> g_draws;
// Mirrors the shader last set through the recorder: the first argument of shader_set, or -1 after
// shader_reset and at setup.
double g_shader = -1;

// The position of a name in this array is the template argument of its Record instantiation, so a
// new name is recorded as soon as it is appended here.
constexpr const char* kRecorded[] = {"draw_sprite_ext", "draw_sprite",   "draw_line_colour", "draw_circle",
                                     "draw_set_colour", "draw_self",     "shader_set",       "shader_reset",
                                     "shader_set_uniform_f", "shader_get_uniform", "draw_set_halign", "draw_set_valign",
                                     "draw_text"};

// There is one instantiation per recorded name, so a plain function pointer can still know which
// built-in it replaces.
template <int N>
void Record(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SDraw d;
    d.call = kRecorded[N];
    for (int i = 0; i < argc; ++i) {
        if (args[i].Kind() == VALUE_STRING) d.text = TextOf(args[i]);
        else d.args.push_back(args[i].ToReal());
    }
    // at(0) throws when shader_set is called with no real argument, instead of reading past the
    // end.
    if (d.call == "shader_set") g_shader = d.args.at(0);
    if (d.call == "shader_reset") g_shader = -1;
    d.shader = g_shader;
    g_draws.push_back(d);
    // shader_get_uniform answers 7 as its handle, which is how the trail test recognises the
    // uniform in shader_set_uniform_f. Every other recorded call returns 0.
    result.SetReal(d.call == "shader_get_uniform" ? 7 : 0);
}
// A fold over the index pack replaces each name in kRecorded with Record at the same index.
template <int... N>
void InstallRecorder(std::integer_sequence<int, N...>) {
    (Function_Replace(kRecorded[N], &Record<N>), ...);
}
// Keeps the recorded calls of one name, in the order they were made.
std::vector<SDraw> Calls(const std::string& name) {
    std::vector<SDraw> out;
    for (const SDraw& d : g_draws)
        if (d.call == name) out.push_back(d);
    return out;
}

// ---- values ----------------------------------------------------------------------------------

double G(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Global(slot, index).ToReal(); }
// Writes one element of a global array, such as ug at row 7, column 1, using the same
// 100000-offset id that Set uses for instance variables.
void SetGAt(int32_t slot, int32_t index, double value) {
    const SValue v = Rv(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, index, &v);
}
// Writes an instance variable by slot, optionally at an array index; the double overload below
// wraps the value with Rv.
void Set(CInstance* instance, int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) {
    Variable_SetValue(instance, 100000 + slot, index, &v);
}
void Set(CInstance* instance, int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) { Set(instance, slot, Rv(value), index); }


// A stand-in enemy exactly at (x, y): the enemy parent's Create puts it on the
// 16-pixel grid, so it is moved back.
CInstance* Standin(double x, double y) {
    CInstance* enemy = Make(game::object::subparentEnemy, x, y);
    const SValue vx = Rv(x), vy = Rv(y);
    // x and y are written after Make, so the grid snapping done by the parent's Create is undone.
    Variable_SetValue(enemy, BuiltinId("x"), ARRAY_INDEX_NONE, &vx);
    Variable_SetValue(enemy, BuiltinId("y"), ARRAY_INDEX_NONE, &vy);
    return enemy;
}
// Returns the first instance of an object; the tests treat nullptr as "none left".
CInstance* FirstOf(int32_t object) {
    return Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(0)}).ToInt32());
}
// Asks the runtime through instance_exists, so an instance destroyed by a script counts as gone.
bool Alive(CInstance* instance) {
    return CallBuiltinNamed("instance_exists", {Rv(instance->id)}).ToBool();
}
// The one-shot effects showing this sprite at this x.
int Effects(double sprite, double x) {
    int n = 0;
    // Walks every one-shot effect by index. An effect counts only if both its sprite and its x
    // match exactly.
    for (int i = 0; i < CountOf(game::object::parentNoloopFx); ++i) {
        CInstance* fx = Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(game::object::parentNoloopFx), Rv(i)}).ToInt32());
        n += fx && B(fx, "sprite_index") == sprite && B(fx, "x") == x ? 1 : 0;
    }
    return n;
}
// Reads the top of view 0's camera; the y values of the reward text and the trail uniform are
// checked against it.
double ViewTop() { return CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }
double ViewHeight() {
    return CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
}

}  // namespace

// Starts a running game and puts a player at (120, 300) with a full run state of 4 hit points and
// 8 shots. The stub and routine logs are empty when each test begins.
class GameCombat : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        g_draws.clear();
        g_shader = -1;
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Set to false for the test's own script and event runs, and set back to true in TearDown
        // before the base teardown.
        Run_FrameWaiting = false;
        // The controller instance holds room_speed, the alarm and the meters that the scripts
        // under test change.
        m_controller = FirstOf(game::object::objControlerN);
        ASSERT_NE(m_controller, nullptr);
        // The same seed in every test, so the random parts (shake and jitter offsets) repeat from
        // run to run.
        Reseed(11);
        // The run state the player's initialisation would give.
        SetG(game::var::playerHp, 4);
        SetG(game::var::playerHpMax, 4);
        SetG(game::var::playerDamaged, 0);
        SetG(game::var::death, 0);
        SetG(game::var::ammo, 8);
        SetG(game::var::stammo, 8);
        SetG(game::var::heartPiece, 0);
        SetG(game::var::heartPieceMax, 4);
        SetG(game::var::gemStreakTimerStart, 300);
        SetG(game::var::gemStreakThreshold, 100);
        // Every counter, upgrade flag and state flag here starts at 0, so a test sets only the
        // ones it needs.
        for (int32_t slot : {game::var::comboCount, game::var::highCombo, game::var::recordMaxCombo, game::var::killCount,
                             game::var::currency, game::var::gameGem, game::var::gemStreak, game::var::gemStreakTimer,
                             game::var::pugTime, game::var::pTimeStop, game::var::pugExplodingKnees, game::var::pugGemPop,
                             game::var::pugGemPowered, game::var::pugLessResist, game::var::pugLasersight,
                             game::var::gInWater, game::var::playStyle, game::var::pHit})
            SetG(slot, 0);
        SetG(game::var::rechargeAmount, 100);
        // The no-damage and no-kill trackers start at 1; the damage and kill tests check that they
        // fall to 0.
        SetG(game::var::achNoDamage, 1);
        SetG(game::var::achAreaNoDamage, 1);
        SetG(game::var::achNoKill, 1);
        // Row 7, column 1 of ug, with rows 32000 apart, is the CANDLE upgrade that the damage
        // cases switch on.
        SetGAt(game::var::ug, 7 * 32000 + 1, 0);
        // 60 is the normal speed; a hit on the player lowers it to 40, which is how the damage
        // test recognises a hurt.
        SetB(m_controller, "room_speed", 60);
        m_player = Make(game::object::objPlayer_n, 120, 300);
        ASSERT_NE(m_player, nullptr);
        // The player's own step does not run here, so the player's position globals are set by
        // hand to match the instance.
        SetG(game::var::plx, 120);
        SetG(game::var::ply, 300);
        // Creating the player may log calls, so the logs are cleared here and counts start from
        // zero in each test.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    void TearDown() override {
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    CInstance* m_controller = nullptr;
    CInstance* m_player = nullptr;
};

// ---- damage to the player ----------------------------------------------------------------

TEST_F(GameCombat, DamageToThePlayerFollowsItsStates) {
    // Each row gives the inputs (damaged, dead, hp, dmg, candle, timeout, timeStop) and the
    // expected outcome. For example, a plain hit takes 4 to 3, makes the player invulnerable for
    // 90 frames, and slows the room to 40.
    struct Case {
        const char* what;
        double damaged, dead, hp, dmg, candle, timeout, timeStop;
        double hpAfter, invulnerable, speed, shakes, sparks, numbers, fields;
    } const cases[] = {
        {"a plain hit", 0, 0, 4, 1, 0, 0, 0, 3, 90, 40, 1, 1, 1, 0},
        {"damage 0 still hurts", 0, 0, 4, 0, 0, 0, 0, 4, 90, 40, 1, 1, 1, 0},
        {"the last hit point", 0, 0, 1, 1, 0, 0, 0, 0, 90, 40, 1, 0, 1, 0},
        {"beyond the last", 0, 0, 1, 3, 0, 0, 0, -2, 90, 40, 1, 0, 1, 0},
        {"CANDLE", 0, 0, 4, 1, 1, 0, 0, 3, 240, 40, 1, 1, 1, 0},
        {"TIMEOUT", 0, 0, 4, 1, 0, 1, 0, 3, 90, 40, 1, 1, 1, 1},
        {"TIMEOUT in a time stop", 0, 0, 4, 1, 0, 1, 1, 3, 90, 40, 1, 1, 1, 0},
        {"dead", 0, 1, 0, 1, 0, 0, 0, 0, 90, 60, 0, 0, 0, 0},
        {"invulnerable", 1, 0, 4, 1, 0, 0, 0, 4, -1, 60, 0, 0, 0, 0},
    };
    // The cases share one player and controller, so every value a case depends on is reset before
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(game::var::playerDamaged, c.damaged);
        SetG(game::var::death, c.dead);
        SetG(game::var::playerHp, c.hp);
        SetGAt(game::var::ug, 7 * 32000 + 1, c.candle);
        SetG(game::var::pugTime, c.timeout);
        SetG(game::var::pTimeStop, c.timeStop);
        SetG(game::var::pHit, 0);
        SetG(game::var::achNoDamage, 1);
        SetB(m_controller, "room_speed", 60);
        // Controller alarm 0 and player alarm 1 start unset (-1), so a value read afterwards was
        // set by this contact.
        SetB(m_controller, "alarm", -1, 0);
        SetB(m_player, "alarm", -1, 1);
        Set(m_player, game::var::ysp, 0);
        const int fieldsBefore = CountOf(game::object::parentTimeField);
        const int numbersBefore = CountOf(game::object::objDmgCalcFxPlayer);
        g_stubCalls.clear(), g_routineRuns.clear();
        // A new source for every case, 50 above the player, so its stored arguments and effects
        // are its own.
        CInstance* source = Standin(120, 250);
        // The arguments are the damage and two impact values; they are stored on the source as
        // pdmg, pximpact and pyimpact, in every case.
        RunScript(game::code::vnx_Script_scrTypicalDamage, source, {Rv(c.dmg), Rv(3), Rv(2)});
        EXPECT_EQ(V(source, game::var::pdmg), c.dmg);
        EXPECT_EQ(V(source, game::var::pximpact), 3);
        EXPECT_EQ(V(source, game::var::pyimpact), 2);
        // Hit points have no lower bound: 1 minus 3 gives -2. Damage 0 leaves 4 but still counts
        // as a hurt.
        EXPECT_EQ(G(game::var::playerHp), c.hpAfter);
        // playerDamaged becomes 1 in every case, even for a dead player.
        EXPECT_EQ(G(game::var::playerDamaged), 1);
        EXPECT_EQ(B(m_player, "alarm", 1), c.invulnerable);
        EXPECT_EQ(B(m_controller, "room_speed"), c.speed);
        // Only a hurt lowers room_speed to 40, so the speed column decides whether the slowdown,
        // hit flag, sound and duck are expected.
        const bool hurt = c.speed == 40;
        // A hurt also sets the controller's alarm 0 to 40 and slown to 23.
        EXPECT_EQ(B(m_controller, "alarm", 0), hurt ? 40 : -1);
        if (hurt) {
            EXPECT_EQ(V(m_controller, game::var::slown), 23);
        }
        EXPECT_EQ(G(game::var::pHit), hurt ? 1 : 0);
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlay"), hurt ? 1 : 0);
        EXPECT_EQ(RoutineCalls("vnx_Script_bgmDuck"), hurt ? 1 : 0);
        EXPECT_EQ(CountOf(game::object::objDmgCalcFxPlayer) - numbersBefore, c.numbers);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrSShake"), c.shakes);
        // The spark: a one-shot effect the source keeps as its myFx.
        const SValue sparkId = Var(source, game::var::myFx);
        // myFx is left unset when no spark is made, so its kind is checked before it is used as an
        // id.
        CInstance* spark = sparkId.Kind() == VALUE_REAL ? Instance_IdMap.Find(sparkId.ToInt32()) : nullptr;
        // No spark appears when the hit takes the player to 0 or below, or when the player is dead
        // or already damaged.
        EXPECT_EQ(spark != nullptr, c.sparks == 1);
        if (spark) {
            EXPECT_EQ(B(spark, "sprite_index"), game::sprite::spPlayerDamageSpark);
            EXPECT_EQ(B(spark, "depth"), -100000);
        }
        // A time field appears only for TIMEOUT outside a time stop.
        EXPECT_EQ(CountOf(game::object::parentTimeField) - fieldsBefore, c.fields);
        // Knock-back (even when dead) and the trackers whenever the contact counts:
        // the forced jump keeps its arguments on the source and throws the player up.
        const bool counted = c.damaged == 0;
        // A dead player still counts the contact; only the damaged (invulnerable) case skips it.
        EXPECT_EQ(Var(source, game::var::yfjumpdef).Kind() == VALUE_REAL, counted);
        if (counted) {
            EXPECT_EQ(V(source, game::var::yfjump), 2);
            EXPECT_EQ(V(m_player, game::var::ysp), -2);
            EXPECT_EQ(V(m_player, game::var::grounded), 0);
        }
        EXPECT_EQ(G(game::var::achNoDamage), counted ? 0 : 1);
        if (counted) {
            EXPECT_NEAR(V(source, game::var::pdir), 270, 1e-9);  // the player is straight below
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

// The first contact sets playerDamaged, and no frame runs before the second, so the second only
// records pdmg and the impacts on its own source.
TEST_F(GameCombat, ASecondContactInTheSameFrameOnlyStoresItsArguments) {
    CInstance* first = Standin(100, 300);
    CInstance* second = Standin(140, 300);
    RunScript(game::code::vnx_Script_scrTypicalDamage, first, {Rv(1), Rv(3), Rv(2)});
    g_stubCalls.clear(), g_routineRuns.clear();
    RunScript(game::code::vnx_Script_scrTypicalDamage, second, {Rv(2), Rv(5), Rv(4)});
    // 4 minus the first contact's 1; the second contact's 2 is not applied.
    EXPECT_EQ(G(game::var::playerHp), 3);
    EXPECT_EQ(V(second, game::var::pdmg), 2);
    EXPECT_EQ(V(second, game::var::pximpact), 5);
    EXPECT_EQ(V(second, game::var::pyimpact), 4);
    // pdir stays unset, and no stub is called, because the hurt path is skipped entirely.
    EXPECT_EQ(Var(second, game::var::pdir).Kind(), VALUE_UNSET);
    EXPECT_TRUE(g_stubCalls.empty());
    // The damage number shows the damage and the direction towards the player.
    CInstance* number = FirstOf(game::object::objDmgCalcFxPlayer);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(V(number, game::var::dmgamt), 1);
    // The first source at (100, 300) is level with and left of the player at (120, 300), so the
    // direction to the player is 0 degrees.
    EXPECT_NEAR(V(number, game::var::enemydir), 0, 1e-9);
    // The number appears 4 above the player's y of 300.
    EXPECT_EQ(B(number, "y"), 296);
}

TEST_F(GameCombat, TheDamageBoxHurtsOnceAndLivesItsFrame) {
    // A box made directly gets damage 1 and an alarm 0 of 1, so it survives a single frame.
    CInstance* box = Make(game::object::objDamageBox, 120, 300);
    EXPECT_EQ(V(box, game::var::boxDmg), 1);
    EXPECT_EQ(B(box, "alarm", 0), 1);
    // Touching the player once takes 4 to 3.
    RunEvent(game::code::vnx_Object_objDamageBox_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, box, m_player);
    EXPECT_EQ(G(game::var::playerHp), 3);
    RunEvent(game::code::vnx_Object_objDamageBox_Alarm_0, box);
    EXPECT_FALSE(Alive(box));
    // scrDamageBox sets its box up after the Create.
    CInstance* maker = Make(game::object::subparentEnemy, 0, 0);
    // The arguments give x 50, damage 7, alarm 20, the sprite and an x scale of 2. The maker keeps
    // the box as myDmgBox and the x as dmgx.
    RunScript(game::code::vnx_Script_scrDamageBox, maker,
              {Rv(50), Rv(60), Rv(7), Rv(20), Rv(game::sprite::sprTouchWide), Rv(2)});
    CInstance* made = Instance_IdMap.Find(Var(maker, game::var::myDmgBox).ToInt32());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(V(made, game::var::boxDmg), 7);
    EXPECT_EQ(B(made, "alarm", 0), 20);
    EXPECT_EQ(B(made, "sprite_index"), game::sprite::sprTouchWide);
    EXPECT_EQ(B(made, "image_xscale"), 2);
    EXPECT_EQ(B(made, "x"), 50);
    EXPECT_EQ(V(maker, game::var::dmgx), 50);
}

// ---- damage to enemies --------------------------------------------------------------------

TEST_F(GameCombat, StompsBounceRechargeAndHurt) {
    // Each row gives dead, play style, BLAST MODULE flag and enemy hp, then the expected hp, hit
    // and stomped flags, blasts, smoke puffs and bounce calls. A stomp takes 100 hp: 250 becomes
    // 150.
    struct Case {
        const char* what;
        double dead, style, blast, ehp;
        double ehpAfter, flagged, blasts, puffs, calls;
    } const cases[] = {
        {"a plain stomp", 0, 1, 0, 100, 0, 1, 0, 0, 1},
        {"a strong enemy survives", 0, 1, 0, 250, 150, 1, 0, 0, 1},
        {"play style 2", 0, 2, 0, 100, 0, 1, 0, 0, 1},
        {"BLAST MODULE", 0, 1, 1, 300, 200, 1, 1, 4, 1},
        {"dead player", 1, 1, 1, 100, 100, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(game::var::death, c.dead);
        SetG(game::var::playStyle, c.style);
        SetG(game::var::pugExplodingKnees, c.blast);
        // Two shots left, so every stomp that counts shows as a refill to 8.
        SetG(game::var::stammo, 2);
        Set(m_player, game::var::ysp, 0);
        const int blastsBefore = CountOf(game::object::bulletBlast);
        CInstance* enemy = Make(game::object::subparentEnemy, 120, 310);
        Set(enemy, game::var::ehp, c.ehp);
        g_stubCalls.clear(), g_routineRuns.clear();
        // The player is the other instance in the stomp, and the player is the one that bounces.
        RunScript(game::code::vnx_Script_scrEnemyStomped, enemy, {}, m_player);
        EXPECT_EQ(V(enemy, game::var::ehp), c.ehpAfter);
        for (int32_t flag : {game::var::hit, game::var::stomped}) {
            const SValue v = Var(enemy, flag);
            EXPECT_EQ(v.Kind() == VALUE_REAL && v.real == 1, c.flagged == 1);
        }
        // BLAST MODULE adds one blast and four smoke puffs; the enemy still loses only 100 hp.
        EXPECT_EQ(CountOf(game::object::bulletBlast) - blastsBefore, c.blasts);
        EXPECT_EQ(RoutineCalls("vnx_Script_emitSmoke"), c.puffs);
        // The bounce: the forced jump's arguments stay on the enemy, the player goes up.
        EXPECT_EQ(Var(enemy, game::var::yfjumpdef).Kind() == VALUE_REAL, c.calls == 1);
        // Play style 2 bounces at 1.5 and the others at 2.5; the player's ysp becomes the negative
        // of it.
        const double bounce = c.style == 2 ? 1.5 : 2.5;
        if (c.calls) {
            EXPECT_EQ(V(enemy, game::var::yfjump), bounce);
            EXPECT_EQ(V(m_player, game::var::ysp), -bounce);
        } else {
            // A dead player's stomp does nothing, so ysp keeps the 0 set above.
            EXPECT_EQ(V(m_player, game::var::ysp), 0);
        }
        EXPECT_EQ(RoutineCalls("vnx_Script_scrBloodfx"), c.calls);
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), c.calls);
        // The blast's sound, and the recharge's for the gun that was not full.
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlay"), c.blasts + c.calls);
        // The stomp refills the gun (the recharge is this game's own).
        EXPECT_EQ(G(game::var::stammo), c.calls ? 8 : 2);
        EXPECT_EQ(LastErrorText(), "");
    }
    EXPECT_EQ(LastErrorText(), "");
}

// Bullet damage stuns and delays the moment. Damage has no floor. Each enemy death raises the
// combo and kill counters by one.
TEST_F(GameCombat, EveryKillCountsOnceAndBulletsStun) {
    CInstance* enemy = Make(game::object::subparentEnemy, 120, 310);
    Set(enemy, game::var::ehp, 10);
    CInstance* bullet = Make(game::object::bulletDrone, 120, 300);
    // The bullet is the caller and the enemy the other instance: 10 minus 4 leaves 6.
    RunScript(game::code::vnx_Script_scrDamageEnemy, bullet, {Rv(4)}, enemy);
    EXPECT_EQ(V(enemy, game::var::ehp), 6);
    EXPECT_EQ(V(enemy, game::var::damageStun), 1);
    EXPECT_EQ(RoutineCalls("vnx_Script_momentDelay"), 1);
    // A direct call on the enemy subtracts 10 from 6, giving -4.
    RunScript(game::code::vnx_Script_scrDamageToEnemy, enemy, {Rv(10)});
    EXPECT_EQ(V(enemy, game::var::ehp), -4);  // no lower bound
    SetG(game::var::comboCount, 3);
    SetG(game::var::killCount, 10);
    SetG(game::var::area, 1);
    const int titlesBefore = CountOf(game::object::levelNumber);
    for (int kill = 1; kill <= 2; ++kill) {
        // Every kill asks for the level's opening cue: with the level not yet
        // begun, each ask shows the title and marks the level begun.
        SetG(game::var::firstLand, 0);
        RunScript(game::code::vnx_Script_scrEnemyDeath, enemy);
        EXPECT_EQ(G(game::var::comboCount), 3 + kill);
        EXPECT_EQ(G(game::var::killCount), 10 + kill);
        EXPECT_EQ(G(game::var::firstLand), 1);
        // One more level title per kill, because firstLand is reset to 0 before each kill.
        EXPECT_EQ(CountOf(game::object::levelNumber) - titlesBefore, kill);
    }
    EXPECT_EQ(G(game::var::achNoKill), 0);
    // gunshotStop is called once per death.
    EXPECT_EQ(RoutineCalls("vnx_Script_gunshotStop"), 2);
}

TEST_F(GameCombat, CorpsesFlyWithTheBlow) {
    // impact, the enemy's xsp and its facing go in; the corpse's ysp, the enemy's xsp and the
    // corpse's xsp come out.
    struct Case {
        // ysp is the impact capped at 4. When the enemy's speed is below 0.5 in size, it becomes
        // 1.5 in the direction it faces. The corpse's xsp is that speed times the capped impact (2
        // × 4 = 8, -3 × 2 = -6), or 0.5 in that direction when the impact is 0.
        double impact, xsp, facing;
        double ysp, enemyXsp, corpseXsp;
    } const cases[] = {
        {7, 2, 1, 4, 2, 8},          // the impact is capped at 4
        {2, -3, 1, 2, -3, -6},       // moving left, facing right
        {0, 0, -1, 0, -1.5, -0.5},   // at rest facing left: pushed and drifting
        {0, 0, 1, 0, 1.5, 0.5},
        {1, 0.3, -1, 1, -1.5, -1.5}, // nearly at rest: the facing wins
        {1, 0.5, -1, 1, 0.5, 0.5},   // exactly 0.5 is not below it
        {0, 2, 1, 0, 2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.impact) + " " + std::to_string(c.xsp) + " " + std::to_string(c.facing));
        CInstance* enemy = Standin(90, 400);
        Set(enemy, game::var::xsp, c.xsp);
        SetB(enemy, "image_xscale", c.facing);
        // The arguments are the corpse sprite, the impact and the explosion effect flag that the
        // corpse shows as explosionFx.
        RunScript(game::code::vnx_Script_scrDeadBody, enemy, {Rv(game::sprite::sprBatDead), Rv(c.impact), Rv(1)});
        CInstance* corpse = Instance_IdMap.Find(Var(enemy, game::var::myDeadBody).ToInt32());
        ASSERT_NE(corpse, nullptr);
        EXPECT_EQ(B(corpse, "object_index"), game::object::objDeadBody);
        EXPECT_EQ(B(corpse, "x"), 90);
        EXPECT_EQ(B(corpse, "sprite_index"), game::sprite::sprBatDead);
        EXPECT_EQ(B(corpse, "image_xscale"), c.facing);
        EXPECT_EQ(V(corpse, game::var::explosionFx), 1);
        EXPECT_EQ(V(corpse, game::var::ysp), c.ysp);
        EXPECT_DOUBLE_EQ(V(enemy, game::var::xsp), c.enemyXsp);
        EXPECT_DOUBLE_EQ(V(corpse, game::var::xsp), c.corpseXsp);
        // impactSp on the enemy keeps the same capped impact as the corpse's ysp.
        EXPECT_EQ(V(enemy, game::var::impactSp), c.ysp);
    }
}

// ---- gains -----------------------------------------------------------------------------------

TEST_F(GameCombat, GemsFillTheMoneyAndTheStreak) {
    // Each row gives the upgrades and the held amounts, then the expected streak timer, the bullet
    // damage (-1 for no bullet) and the shots after.
    struct Case {
        const char* what;
        // The streak timer restarts at 300 (gemStreakTimerStart), or at 480 with GEM SICK.
        double obtainable, amount, currency, pop, sick, powered, stammo;
        double timer, bulletDamage, stammoAfter, achievements;
    } const cases[] = {
        {"a small gem", 1, 5, 0, 0, 0, 0, 8, 300, -1, 8, 0},
        {"GEM SICK", 1, 5, 0, 0, 1, 0, 8, 480, -1, 8, 0},
        {"popping, value 10", 1, 10, 0, 1, 0, 0, 8, 300, 30, 8, 0},
        {"popping, value 9", 1, 9, 0, 1, 0, 0, 8, 300, 20, 8, 0},
        {"GEM POWERED, 6 with 2 shots", 1, 6, 0, 0, 0, 1, 2, 300, -1, 5, 0},
        {"GEM POWERED, 100 fills to 8", 1, 100, 0, 0, 0, 1, 2, 300, -1, 8, 0},
        {"GEM POWERED with the gun full", 1, 6, 0, 0, 0, 1, 8, 300, -1, 8, 0},
        {"from 3000 held", 1, 5, 2995, 0, 0, 0, 8, 300, -1, 8, 1},
        {"from 5000 held", 1, 5, 4999, 0, 0, 0, 8, 300, -1, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(game::var::currency, c.currency);
        // gameGem and gemStreak start at 20 and 40 in every case, so their growth is exactly the
        // gem's value.
        SetG(game::var::gameGem, 20);
        SetG(game::var::gemStreak, 40);
        SetG(game::var::gemStreakTimer, 12);
        SetG(game::var::pugGemPop, c.pop);
        SetG(game::var::pugLessResist, c.sick);
        SetG(game::var::pugGemPowered, c.powered);
        SetG(game::var::stammo, c.stammo);
        Set(m_controller, game::var::gemStreakAscend, 9);
        CInstance* gem = Make(game::object::objCurrency, 130, 290);
        Set(gem, game::var::obtainable, c.obtainable);
        Set(gem, game::var::getAmount, c.amount);
        const int bulletsBefore = CountOf(game::object::bulletDrone);
        // The flashes at x 130 are counted before the gain, so only the one this gem makes is
        // compared.
        const int flashesBefore = Effects(game::sprite::sprFxGemGetS, 130);
        g_stubCalls.clear(), g_routineRuns.clear();
        RunScript(game::code::vnx_Script_scrGainGem, gem, {Rv(c.amount)}, m_player);
        EXPECT_EQ(G(game::var::currency), c.currency + c.amount);
        EXPECT_EQ(G(game::var::gameGem), 20 + c.amount);
        EXPECT_EQ(G(game::var::gemStreak), 40 + c.amount);
        EXPECT_EQ(G(game::var::gemStreakTimer), c.timer);
        // The controller's gemStreakAscend is reset from 9 to 0 by every gain.
        EXPECT_EQ(V(m_controller, game::var::gemStreakAscend), 0);
        EXPECT_EQ(G(game::var::stammo), c.stammoAfter);
        // (the trophy reports of 3000 and 5000 held gems have no effect on this platform)
        EXPECT_FALSE(Alive(gem));
        // The pickup flash: one more one-shot effect at the gem.
        EXPECT_EQ(Effects(game::sprite::sprFxGemGetS, 130), flashesBefore + 1);
        // Without a bullet the gain plays soundPlayOL once, and the case ends here.
        if (c.bulletDamage < 0) {
            EXPECT_EQ(CountOf(game::object::bulletDrone), bulletsBefore);
            EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), 1);
            continue;
        }
        ASSERT_EQ(CountOf(game::object::bulletDrone), bulletsBefore + 1);
        CInstance* bullet = Instance_IdMap.Find(Var(gem, game::var::myBullet).ToInt32());
        ASSERT_NE(bullet, nullptr);
        // With GEM POPPED a value of 10 fires a bullet of damage 30 with the bigger sprite; a
        // value of 9 fires damage 20.
        EXPECT_EQ(V(bullet, game::var::bdmg), c.bulletDamage);
        EXPECT_EQ(V(bullet, game::var::bSpeed), 6);
        EXPECT_EQ(B(bullet, "sprite_index"), c.bulletDamage == 30 ? game::sprite::sprBulTripleB : game::sprite::sprBulTriple);
        // The bullet goes roughly straight up, within 2 degrees of 90.
        EXPECT_NEAR(V(bullet, game::var::bDir), 90, 2);
    }
    // A gem not yet obtainable is neither counted nor removed.
    SetG(game::var::currency, 7);
    CInstance* early = Make(game::object::objCurrency, 130, 290);
    Set(early, game::var::obtainable, 0);
    RunScript(game::code::vnx_Script_scrGainGem, early, {Rv(50)}, m_player);
    EXPECT_EQ(G(game::var::currency), 7);
    EXPECT_TRUE(Alive(early));
    EXPECT_EQ(LastErrorText(), "");
}

// The gain without a pickup books currency, gameGem and the streak in the same way, and GEM SICK
// still gives the 480 timer. GEM POPPED makes no bullet, nothing is destroyed, and one soundPlay
// plays.
TEST_F(GameCombat, GemsFromNoPickupAreBookedTheSameWay) {
    SetG(game::var::pugLessResist, 1);
    SetG(game::var::pugGemPop, 1);
    SetG(game::var::gemStreak, 3);
    RunScript(game::code::vnx_Script_nonGemGainGem, m_player, {Rv(100)});
    EXPECT_EQ(G(game::var::currency), 100);
    EXPECT_EQ(G(game::var::gameGem), 100);
    EXPECT_EQ(G(game::var::gemStreak), 103);
    EXPECT_EQ(G(game::var::gemStreakTimer), 480);
    EXPECT_EQ(CountOf(game::object::bulletDrone), 0);  // no upgrade effect
    EXPECT_TRUE(Alive(m_player));
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlay"), 1);
}

TEST_F(GameCombat, HealingFillsHeartPiecesBeyondTheMaximum) {
    // hp, hpMax, pieces and piecesMax before, and the gain. Points beyond the maximum become heart
    // pieces. Each full set of pieces raises both hp and hpMax by one and shows one rising text.
    struct Case {
        double hp, hpMax, pieces, piecesMax, gain;
        double hpAfter, hpMaxAfter, piecesAfter, texts;
    } const cases[] = {
        {3, 4, 2, 4, 3, 5, 5, 0, 1},   // 2 surplus points complete a set
        {4, 4, 0, 4, 9, 6, 6, 1, 2},   // two sets and one piece left
        {2, 4, 0, 4, 2, 4, 4, 0, 0},   // exactly to the maximum
        {1, 4, 3, 4, 1, 2, 4, 3, 0},
        {4, 4, 0, 0, 2, 6, 6, 0, 2},   // a set of no pieces counts as one
        {4, 4, 0, -3, 1, 5, 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + "+" + std::to_string(c.gain));
        SetG(game::var::playerHp, c.hp);
        SetG(game::var::playerHpMax, c.hpMax);
        SetG(game::var::heartPiece, c.pieces);
        SetG(game::var::heartPieceMax, c.piecesMax);
        g_stubCalls.clear(), g_routineRuns.clear();
        RunScript(game::code::vnx_Script_gainHp, m_player, {Rv(c.gain)});
        EXPECT_EQ(G(game::var::playerHp), c.hpAfter);
        EXPECT_EQ(G(game::var::playerHpMax), c.hpMaxAfter);
        EXPECT_EQ(G(game::var::heartPiece), c.piecesAfter);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrRisingText"), c.texts);
        // Every heal plays one sound, even when nothing passes the maximum.
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlay"), 1);
    }
}

TEST_F(GameCombat, TheLevelCurveAndTheUnusedExperienceScripts) {
    // The curve fills 17 entries of nextLevel, indexed by level.
    RunScript(game::code::vnx_Script_scrPlayerLevelCurve, m_controller);
    const double curve[17] = {0, 50, 100, 150, 400, 500, 10000, 1500, 1000000, 100000,
                              10000, 10000, 10000, 10000, 10000, 10000, 10000};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(G(game::var::nextLevel, i), curve[i]) << i;
    struct Case {
        double level, exp, after;
    } const levels[] = {{1, 51, 2}, {1, 50, 1}, {5, 1e9, 5}, {3, 120, 3}, {3, 99, 2}};
    for (const Case& c : levels) {
        SetG(game::var::playerLevel, c.level);
        SetG(game::var::playerExp, c.exp);
        RunScript(game::code::vnx_Script_scrPlayerLevel, m_controller);
        EXPECT_EQ(G(game::var::playerLevel), c.after) << c.level << " " << c.exp;
    }
    SetG(game::var::currencyStreak, 40);
    // The streak gains twice the charge: 40 + 2 × 35 = 110. Player alarm 8 is set to 180.
    RunScript(game::code::vnx_Script_gainCharge, m_controller, {Rv(35)});
    EXPECT_EQ(G(game::var::currencyStreak), 110);
    EXPECT_EQ(B(m_player, "alarm", 8), 180);
    EXPECT_EQ(G(game::var::puDepletionRate), 0);
    // The depletion rate starts at 0 after gainCharge, and the charge timer sets it to 0.1.
    RunScript(game::code::vnx_Script_playerChargeTimer, m_controller);
    EXPECT_EQ(G(game::var::puDepletionRate), 0.1);
}

// ---- combo end and recharge ---------------------------------------------------------------

TEST_F(GameCombat, LandingEndsTheComboAndKeepsTheRecords) {
    // combo, the run's best and the saved record go in; the expected best, record and rewards come
    // out, and whether save.ini is written. The best and the record take the larger value. A
    // reward needs a combo of at least 5. The file is written only when the record rises.
    struct Case {
        double combo, high, record;
        double highAfter, recordAfter, rewards;
        bool written;
    } const cases[] = {
        {4, 0, 3, 4, 4, 0, true},      // below 5: no reward, but the record rises
        {0, 2, 9, 2, 9, 0, false},     // nothing but the reset
        {12, 3, 20, 12, 20, 1, false}, // the run's best rises, the record does not
        {25, 3, 20, 25, 25, 1, true},
        {5, 7, 7, 7, 7, 1, false},
    };
    const std::filesystem::path save = m_folder / "save.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        // save.ini is removed each time, so its presence shows that this case wrote it.
        std::filesystem::remove(save);
        SetG(game::var::comboCount, c.combo);
        SetG(game::var::highCombo, c.high);
        SetG(game::var::recordMaxCombo, c.record);
        // The reward text takes its x from the player's xx.
        Set(m_player, game::var::xx, 133.5);
        const int before = CountOf(game::object::comboRewardText);
        g_stubCalls.clear(), g_routineRuns.clear();
        RunScript(game::code::vnx_Script_comboDone, m_player);
        EXPECT_EQ(G(game::var::comboCount), 0);
        EXPECT_EQ(G(game::var::highCombo), c.highAfter);
        EXPECT_EQ(G(game::var::recordMaxCombo), c.recordAfter);
        EXPECT_EQ(CountOf(game::object::comboRewardText) - before, c.rewards);
        EXPECT_EQ(RoutineCalls("vnx_Script_momentDelay"), c.rewards);
        // (the combo trophies are reported, to no effect on this platform)
        EXPECT_EQ(RoutineCalls("vnx_Script_steamAchGet"), c.combo >= 30 ? 2 : c.combo >= 10 ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(save), c.written);
        if (c.written) {
            std::ifstream in(save);
            std::stringstream text;
            text << in.rdbuf();
            EXPECT_NE(text.str().find("[stats]"), std::string::npos);
            EXPECT_NE(text.str().find("recordMaxCombo"), std::string::npos);
            EXPECT_NE(text.str().find(std::to_string(int(c.recordAfter))), std::string::npos);
        }
        if (c.rewards) {
            CInstance* reward = FirstOf(game::object::comboRewardText);
            ASSERT_NE(reward, nullptr);
            EXPECT_EQ(B(reward, "x"), 133.5);
            // The reward stands 128 below the view's top.
            EXPECT_EQ(B(reward, "y"), ViewTop() + 128);
            // Each reward is destroyed, so FirstOf in a later case finds only that case's reward.
            CallBuiltinNamed("instance_destroy", {Rv(reward->id)});
        }
    }
}

TEST_F(GameCombat, RechargeShowsItselfOnlyWhenTheGunWasNotFull) {
    // 3 shots is a partial gun and 8 a full one. Both end at 8, but only the partial gun shows the
    // flash, sound, shake and a meterJiggle of 4.
    for (double shots : {3.0, 8.0}) {
        SCOPED_TRACE(shots);
        SetG(game::var::stammo, shots);
        Set(m_player, game::var::jetFrame, 50);
        Set(m_controller, game::var::meterJiggle, 0);
        // myFx is preset to -1, so an id left from an earlier case cannot pass for a new flash.
        Set(m_controller, game::var::myFx, -1);
        g_stubCalls.clear(), g_routineRuns.clear();
        RunScript(game::code::vnx_Script_scrRecharge, m_controller, {Rv(100)});
        const int shown = shots < 8 ? 1 : 0;
        EXPECT_EQ(G(game::var::stammo), 8);
        // The flash: a one-shot effect at three quarters, kept as the caller's myFx.
        CInstance* flash = Instance_IdMap.Find(Var(m_controller, game::var::myFx).ToInt32());
        EXPECT_EQ(flash != nullptr, shown == 1);
        if (flash) {
            EXPECT_EQ(B(flash, "sprite_index"), game::sprite::sprFxAmmoCharge);
            EXPECT_EQ(B(flash, "image_xscale"), 0.75);
            EXPECT_EQ(B(flash, "depth"), -50000);
        }
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlay"), shown);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrSShake"), shown);
        EXPECT_EQ(V(m_controller, game::var::meterJiggle), shown ? 4 : 0);
        EXPECT_EQ(V(m_player, game::var::jetFrame), 0);  // the jetpack is refilled always
    }
    // The gem recharge leaves the meter and the jetpack alone.
    SetG(game::var::stammo, 2);
    Set(m_player, game::var::jetFrame, 50);
    CInstance* gem = Make(game::object::objCurrency, 0, 0);
    // The gem recharge adds half the gem's value, rounded: 2 + 4 = 6.
    Set(gem, game::var::getAmount, 7);  // round(3.5) = 4
    RunScript(game::code::vnx_Script_scrRechargeGem, gem);
    EXPECT_EQ(G(game::var::stammo), 6);
    EXPECT_EQ(V(m_player, game::var::jetFrame), 50);
    EXPECT_EQ(V(m_controller, game::var::meterJiggle), 0);
}

// ---- the player's drawing ---------------------------------------------------------------

class GamePlayerDraw : public GameCombat {
protected:
    // Records the drawing built-ins and draws the player at (120, 300) with alpha 0.5, with every
    // draw-blocking state off. The after-image rows 0 to 8 get known values.
    void SetUp() override {
        GameCombat::SetUp();
        InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
        SetB(m_player, "x", 120);
        SetB(m_player, "y", 300);
        SetB(m_player, "sprite_index", game::sprite::sprPlayerIdle);
        SetB(m_player, "image_index", 0);
        SetB(m_player, "image_alpha", 0.5);
        for (int32_t slot : {game::var::goalStop, game::var::noDraw, game::var::jetpacking, game::var::oxyGetStun,
                             game::var::flickerTime, game::var::aimAngle, game::var::xsp})
            Set(m_player, slot, 0);
        Set(m_player, game::var::dFlash, -1);
        Set(m_player, game::var::afterImageNumber, 8);
        Set(m_player, game::var::flickerAt, 45);
        Set(m_player, game::var::flickerDur, 6);
        Set(m_player, game::var::jetMax, 90);
        // Rows are 32000 apart. Column 0 is the sprite, 1 the frame (the row number), 2 the facing
        // (alternating), 3 x = 100 + 10 × row, and 4 y = 200 + row.
        for (int row = 0; row <= 8; ++row) {
            const int32_t base = row * 32000;
            Set(m_player, game::var::afterImage, game::sprite::sprPlayerIdle, base + 0);
            Set(m_player, game::var::afterImage, row, base + 1);
            Set(m_player, game::var::afterImage, row % 2 ? -1 : 1, base + 2);
            Set(m_player, game::var::afterImage, 100 + 10 * row, base + 3);
            Set(m_player, game::var::afterImage, 200 + row, base + 4);
        }
    }
    // Each Draw clears the recorder and the logs first, so the checks see only one playerDraw.
    void Draw() {
        g_draws.clear();
        g_stubCalls.clear(), g_routineRuns.clear();
        RunScript(game::code::vnx_Script_playerDraw, m_player);
    }
};

TEST_F(GamePlayerDraw, TheGemHighTrailShortensAsItRunsOut) {
    // With the streak at 100 (the threshold) or more and the player alive, the trail shows timer /
    // 300 × 8 + 1 images, at most nine. For example, 150 gives 5 and 37.5 gives 2.
    struct Case {
        double streak, timer;
        bool dead;
        int images;
    } const cases[] = {
        {100, 300, false, 9}, {100, 150, false, 5}, {100, 37.5, false, 2}, {100, 600, false, 9},
        {100, 0, false, 1},   {99, 300, false, 0},  {150, 300, true, 0},
    };
    Set(m_player, game::var::dFlash, 1);  // the sprite itself out of the way
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.streak) + " " + std::to_string(c.timer));
        SetG(game::var::gemStreak, c.streak);
        SetG(game::var::gemStreakTimer, c.timer);
        SetG(game::var::death, c.dead ? 1 : 0);
        Draw();
        const std::vector<SDraw> images = Calls("draw_sprite_ext");
        ASSERT_EQ(int(images.size()), c.images);
        // Each image is drawn between its own shader_set and shader_reset.
        EXPECT_EQ(int(Calls("shader_set").size()), c.images);
        EXPECT_EQ(int(Calls("shader_reset").size()), c.images);
        for (int k = 0; k < c.images; ++k) {
            const int row = c.images - 1 - k;  // oldest first
            const SDraw& d = images[size_t(k)];
            EXPECT_EQ(d.shader, game::shader::shaderAfterImage1);
            EXPECT_EQ(d.args[0], game::sprite::sprPlayerIdle);
            EXPECT_EQ(d.args[1], row);
            // x and y are allowed a small spread around the stored row values (±1 in x, -2 to +1
            // in y).
            EXPECT_GE(d.args[2], 100 + 10 * row - 1);
            EXPECT_LE(d.args[2], 100 + 10 * row + 1);
            EXPECT_GE(d.args[3], 200 + row - 2);
            EXPECT_LE(d.args[3], 200 + row + 1);
            EXPECT_EQ(d.args[4], row % 2 ? -1 : 1);
            // Each image is drawn in white (0xFFFFFF) at full alpha.
            EXPECT_EQ(d.args[7], 0xFFFFFF);
            EXPECT_EQ(d.args[8], 1);
        }
        for (const SDraw& u : Calls("shader_set_uniform_f")) {
            // The uniform is set through the handle 7 that the recorder returns for
            // shader_get_uniform, with the view's top as its value.
            EXPECT_EQ(u.args[0], 7);
            EXPECT_EQ(u.args[1], ViewTop());
        }
    }
}

TEST_F(GamePlayerDraw, TheLastHitPointFlashesRedAndShakes) {
    SetG(game::var::playerHp, 1);
    std::string pattern;
    // 102 draws make two full cycles of 51.
    for (int frame = 1; frame <= 102; ++frame) {
        Draw();
        const std::vector<SDraw> sprites = Calls("draw_sprite_ext");
        if (sprites.size() == 1) {
            // The plain sprite uses no shader, stands at x 120 and keeps the alpha of 0.5.
            EXPECT_EQ(sprites[0].shader, -1) << frame;
            EXPECT_EQ(sprites[0].args[2], 120);
            EXPECT_EQ(sprites[0].args[8], 0.5);
            pattern += 'n';
        } else {
            // A red frame draws the sprite twice under the red shader, shaken by up to 2 in x and
            // 1 in y.
            ASSERT_EQ(sprites.size(), 2u) << frame;
            for (const SDraw& d : sprites) {
                EXPECT_EQ(d.shader, game::shader::shaderPlayerRed);
                EXPECT_LE(std::fabs(d.args[2] - 120), 2);
                EXPECT_LE(std::fabs(d.args[3] - 300), 1);
                EXPECT_EQ(d.args[6], 0);
                EXPECT_EQ(d.args[7], 0xFFFFFF);
            }
            pattern += 'r';
        }
    }
    // Each cycle is 44 plain draws and then 7 red ones.
    const std::string cycle = std::string(44, 'n') + std::string(7, 'r');
    EXPECT_EQ(pattern, cycle + cycle);
    // With more hit points the sprite is plain and the count is kept.
    SetG(game::var::playerHp, 2);
    // With 2 hit points the flicker count is not advanced, so it stays at 30.
    Set(m_player, game::var::flickerTime, 30);
    Draw();
    EXPECT_EQ(Calls("draw_sprite_ext").size(), 1u);
    EXPECT_EQ(V(m_player, game::var::flickerTime), 30);
}

// With every overlay switched on, dFlash 1 removes only the player's sprite (9 trail images
// instead of 10). The laser line, flame, bubble and combo digit stay.
TEST_F(GamePlayerDraw, BlinkingSkipsOnlyTheSprite) {
    SetG(game::var::gemStreak, 100);
    SetG(game::var::gemStreakTimer, 300);
    SetG(game::var::pugLasersight, 1);
    SetG(game::var::gInWater, 1);
    SetG(game::var::oxygen, 50);
    SetG(game::var::comboCount, 5);
    Set(m_player, game::var::jetpacking, 1);
    for (double flash : {1.0, -1.0}) {
        Set(m_player, game::var::dFlash, flash);
        Draw();
        EXPECT_EQ(Calls("draw_sprite_ext").size(), flash > 0 ? 9u : 10u);
        EXPECT_EQ(Calls("draw_line_colour").size(), 1u);
        ASSERT_EQ(Calls("draw_sprite").size(), 3u);  // flame, bubble and the combo's one digit
        EXPECT_EQ(Calls("draw_sprite")[2].args[0], game::sprite::sprComboNumber);
        EXPECT_EQ(RoutineCalls("vnx_Script_drawComboNumber"), 1);
        EXPECT_EQ(Calls("draw_set_halign").at(0).args[0], 1);
    }
    // goalStop or noDraw ends the draw before any call: nothing is recorded and no stub is
    // reached.
    for (int32_t slot : {game::var::goalStop, game::var::noDraw}) {
        Set(m_player, slot, 1);
        Draw();
        EXPECT_TRUE(g_draws.empty());
        EXPECT_TRUE(g_stubCalls.empty());
        Set(m_player, slot, 0);
    }
}

TEST_F(GamePlayerDraw, TheLaserSightStepsDownToTheViewsBottom) {
    SetG(game::var::pugLasersight, 1);
    // The view is moved to (40, 200), so its bottom decides where the line stops.
    CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {Rv(0)}), Rv(40), Rv(200)});
    const double bottom = ViewTop() + ViewHeight();
    double expected = 0;
    // The line grows in steps of 8 and stops at the first step past the view's bottom.
    while (true) {
        expected += 8;
        if (300 + expected > bottom) break;
    }
    Draw();
    std::vector<SDraw> lines = Calls("draw_line_colour");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args[0], 120);
    // The line starts 8 below the player's y of 300.
    EXPECT_EQ(lines[0].args[1], 308);
    EXPECT_NEAR(lines[0].args[2], 120, 1e-9);
    EXPECT_NEAR(lines[0].args[3], 300 + expected, 1e-9);
    EXPECT_EQ(lines[0].args[4], 255);
    EXPECT_EQ(lines[0].args[5], 255);
    // Aimed sideways or up the line is not stepped (and the draw returns).
    for (double aim : {90.0, -90.0, 135.0}) {
        Set(m_player, game::var::aimAngle, aim);
        Draw();
        lines = Calls("draw_line_colour");
        ASSERT_EQ(lines.size(), 1u) << aim;
        EXPECT_EQ(lines[0].args[2], 120);
        // When aimed sideways or up, the line ends at the player's own position.
        EXPECT_EQ(lines[0].args[3], 300);
    }
    // A wall below ends the line at the last point tested.
    Set(m_player, game::var::aimAngle, 0);
    CInstance* wall = Make(game::object::subparentSolidWall, 120, 340);
    SetB(wall, "sprite_index", game::sprite::sprTile1);
    Draw();
    lines = Calls("draw_line_colour");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args[3], 332);  // the first step that reaches the wall's top
}

TEST_F(GamePlayerDraw, TheJetFlameFollowsTheFuel) {
    Set(m_player, game::var::jetpacking, 1);
    // Fuel below 30 shows the large flame, below 60 the medium and below 90 the small. At 90 and
    // above the sprite is the one already set. The frame is the fuel, and the flame is drawn 16
    // below the player.
    struct Case {
        double fuel, sprite;
    } const cases[] = {
        {95, game::sprite::sprJetL},  // out of the bands before any flame: the large one
        {0, game::sprite::sprJetL},   {29, game::sprite::sprJetL}, {30, game::sprite::sprJetM}, {59, game::sprite::sprJetM},
        {60, game::sprite::sprJetS},  {89, game::sprite::sprJetS}, {90, game::sprite::sprJetS},  // kept
        {120, game::sprite::sprJetS},
    };
    for (const Case& c : cases) {
        Set(m_player, game::var::jetFrame, c.fuel);
        Draw();
        const std::vector<SDraw> flames = Calls("draw_sprite");
        ASSERT_EQ(flames.size(), 1u) << c.fuel;
        EXPECT_EQ(flames[0].args[0], c.sprite) << c.fuel;
        EXPECT_EQ(flames[0].args[1], c.fuel);
        EXPECT_EQ(flames[0].args[2], 120);
        EXPECT_EQ(flames[0].args[3], 316);
    }
}

TEST_F(GamePlayerDraw, TheOxygenBubbleShowsWhatIsLeft) {
    SetG(game::var::gInWater, 1);
    // Oxygen of 100 and above shows frame 0. Each step below adds to the frame: 50 gives 7.5. A
    // stun shows the white bubble one frame lower and counts the stun down by one per draw. Oxygen
    // of 0 or less draws no bubble and keeps the stun.
    struct Case {
        double oxygen, stun;
        int drawn;
        double sprite, frame, stunAfter;
    } const cases[] = {
        {120, 0, 1, game::sprite::sprAirBubble16, 0, 0},
        {100, 0, 1, game::sprite::sprAirBubble16, 0, 0},
        {50, 0, 1, game::sprite::sprAirBubble16, 7.5, 0},
        {50, 2, 1, game::sprite::sprAirBubble16White, 6.5, 1},
        {120, 3, 1, game::sprite::sprAirBubble16White, 0, 2},
        {0, 2, 0, 0, 0, 2},
        {-5, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.oxygen) + " " + std::to_string(c.stun));
        SetG(game::var::oxygen, c.oxygen);
        Set(m_player, game::var::oxyGetStun, c.stun);
        Draw();
        const std::vector<SDraw> bubbles = Calls("draw_sprite");
        ASSERT_EQ(int(bubbles.size()), c.drawn);
        // The colour is set to white before the bubble, even when no bubble is drawn.
        EXPECT_EQ(Calls("draw_set_colour").at(0).args[0], 0xFFFFFF);
        EXPECT_EQ(V(m_player, game::var::oxyGetStun), c.stunAfter);
        if (!c.drawn) continue;
        EXPECT_EQ(bubbles[0].args[0], c.sprite);
        EXPECT_EQ(bubbles[0].args[1], c.frame);
        // The bubble is drawn 4 above the player.
        EXPECT_EQ(bubbles[0].args[3], 296);
    }
}

TEST_F(GamePlayerDraw, TheComboCountFromFive) {
    for (double combo : {4.0, 5.0, 12.0}) {
        SetG(game::var::comboCount, combo);
        Draw();
        EXPECT_EQ(RoutineCalls("vnx_Script_drawComboNumber"), combo >= 5 ? 1 : 0) << combo;
    }
}

// ---- cameras -------------------------------------------------------------------------------

TEST_F(GameCombat, CamerasEaseTowardsTheirPointPerAxis) {
    // rmInit is no surface room: objCam_n keeps its place and is not free.
    CInstance* cam = Make(game::object::objCam_n, 240, 100);
    // A plain camera in rmInit is not free. It points at x 80 and y 300, keeps xx at its own 240,
    // and starts with daop 3.
    EXPECT_EQ(V(cam, game::var::freeCam), 0);
    EXPECT_EQ(V(cam, game::var::camPointy), 300);
    EXPECT_EQ(V(cam, game::var::camPointx), 80);
    EXPECT_EQ(V(cam, game::var::xx), 240);
    EXPECT_EQ(V(cam, game::var::daop), 3);
    // Sets the player's position globals and runs one Step of the camera.
    auto step = [&](CInstance* c, double plx, double ply) {
        SetG(game::var::plx, plx);
        SetG(game::var::ply, ply);
        RunEvent(game::code::vnx_Object_objCam_n_Step_0, c);
    };
    // Left half, alive: the camera changes sides with divisor 1, then 5; it aims 48 below the player.
    step(cam, 100, 300);
    // On the left half, the first step jumps to the target with divisor 1: y = 300 + 48 = 348.
    EXPECT_EQ(V(cam, game::var::xx), 80);
    EXPECT_EQ(V(cam, game::var::yy), 348);
    EXPECT_EQ(B(cam, "y"), 348);
    step(cam, 100, 400);
    EXPECT_EQ(V(cam, game::var::camSlowdown), 5);
    // From then on it moves a fifth of the way each step: 348 + 100 / 5 = 368, and y is that value
    // rounded.
    EXPECT_DOUBLE_EQ(V(cam, game::var::yy), 348 + (448 - 348) / 5.0);
    EXPECT_EQ(B(cam, "y"), std::round(V(cam, game::var::yy)));
    // Right half: the height on entering is kept, 56 above it.
    step(cam, 200, 500);
    EXPECT_EQ(V(cam, game::var::memorizey), 500);
    EXPECT_EQ(V(cam, game::var::camPointy), 396);
    EXPECT_EQ(V(cam, game::var::xx), 240);
    EXPECT_EQ(V(cam, game::var::yy), 444);
    step(cam, 200, 900);
    // A lower player on the same side keeps the point at 396, and the divisor becomes 3.
    EXPECT_EQ(V(cam, game::var::camPointy), 396);
    EXPECT_EQ(V(cam, game::var::camSlowdown), 3);
    // Back left while dead keeps the memory; alive clears it.
    SetG(game::var::death, 1);
    step(cam, 100, 700);
    EXPECT_EQ(V(cam, game::var::memorizey), 500);
    // Dead, the camera aims at the remembered 500 instead of following the player.
    EXPECT_EQ(V(cam, game::var::camPointy), 500);
    SetG(game::var::death, 0);
    step(cam, 100, 700);
    EXPECT_EQ(V(cam, game::var::memorizey), 0);
    // The menu camera is free anywhere: it starts at 464 and clamps its height.
    CInstance* menu = Make(game::object::camMenu, 10, 10);
    EXPECT_EQ(V(menu, game::var::freeCam), 1);
    // The menu camera starts at (120, 464) whatever its spawn point, with an x divisor of 10.
    EXPECT_EQ(B(menu, "y"), 464);
    EXPECT_EQ(B(menu, "x"), 120);
    EXPECT_EQ(V(menu, game::var::camSlowdownX), 10);
    struct Case {
        double ply, target;
    } const clamps[] = {{100, 160}, {300, 300}, {500, 464}, {160, 160}, {464, 464}};
    for (const Case& c : clamps) {
        Set(menu, game::var::yy, 464);
        Set(menu, game::var::xx, 120);
        SetG(game::var::plx, 220);
        SetG(game::var::ply, c.ply);
        RunEvent(game::code::vnx_Object_camMenu_Step_0, menu);
        EXPECT_EQ(V(menu, game::var::camPointy), c.target) << c.ply;
        EXPECT_DOUBLE_EQ(V(menu, game::var::yy), 464 + (c.target - 464) / 5) << c.ply;
        EXPECT_DOUBLE_EQ(V(menu, game::var::xx), 120 + (220 - 120) / 10.0);
        EXPECT_EQ(B(menu, "x"), 130);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameCombat, TheBackgroundRidesAFifthOfTheView) {
    CInstance* bg = Make(game::object::objBackground, 33, 0);
    CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {Rv(0)}), Rv(0), Rv(510)});
    RunEvent(game::code::vnx_Object_objBackground_Step_0, bg);
    // The background's y is a fifth of the view's y: 510 / 5 = 102. Its x stays where it was made.
    EXPECT_EQ(B(bg, "y"), 102);
    EXPECT_EQ(B(bg, "x"), 33);
}

// ---- labels ----------------------------------------------------------------------------------

TEST_F(GameCombat, LabelsAndTheTouchOverlay) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    CInstance* label = Make(game::object::floatingText, 50, 60);
    // A label made without room code keeps its default text.
    EXPECT_EQ(TextOf(Var(label, game::var::text)), "VARSK#########");
    g_draws.clear();
    g_stubCalls.clear(), g_routineRuns.clear();
    RunEvent(game::code::vnx_Object_floatingText_Draw_0, label);
    // The alignment, then the outlined text: two colours and five copies.
    ASSERT_EQ(g_draws.size(), 8u);
    EXPECT_EQ(g_draws[0].call, "draw_set_halign");
    EXPECT_EQ(Calls("draw_text").size(), 5u);
    EXPECT_EQ(g_draws[0].args[0], 1);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrDrawBorderTextBlack"), 1);

    CInstance* overlay = Make(game::object::debugPrint, 0, 0);
    CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {Rv(0)}), Rv(7), Rv(9)});
    g_draws.clear();
    RunEvent(game::code::vnx_Object_debugPrint_Draw_64, overlay);
    const std::vector<SDraw> lines = Calls("draw_text");
    ASSERT_EQ(lines.size(), 12u);
    const double ys[12] = {0, 8, 16, 32, 40, 48, 64, 72, 80, 96, 104, 112};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(lines[size_t(i)].args[0], -80);
        EXPECT_EQ(lines[size_t(i)].args[1], ys[i]);
    }
    EXPECT_EQ(Calls("draw_set_valign").at(0).args[0], 0);
    EXPECT_EQ(Calls("draw_set_colour").at(0).args[0], 0xFFFFFF);
    EXPECT_EQ(V(overlay, game::var::xplacement), -80);
    // The last two lines are the mouse position minus the view position of (7, 9).
    EXPECT_EQ(std::stod(lines[10].text), B(overlay, "mouse_x") - 7);
    EXPECT_EQ(std::stod(lines[11].text), B(overlay, "mouse_y") - 9);
}

// ---- test objects ----------------------------------------------------------------------------

TEST_F(GameCombat, TheFlameEmitterKeepsItsRhythmInATimeStop) {
    // The emitter is tested in rmMenu, so frames run through a room with a player.
    CallBuiltinNamed("room_goto", {Rv(game::room::rmMenu)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, game::room::rmMenu);
    // The room's own player leaves: its Begin Step would set the time stop from
    // where it stands, and here the test sets it.
    while (CInstance* player = FirstOf(game::object::objPlayer_n)) CallBuiltinNamed("instance_destroy", {Rv(player->id)});
    CInstance* fire = Make(game::object::firetest, 100, 100);
    EXPECT_EQ(V(fire, game::var::xx), 100);
    // The emitter starts with alarm 0 at 3, and emits once every three frames: 9 frames give 3
    // emits.
    EXPECT_EQ(B(fire, "alarm", 0), 3);
    g_stubCalls.clear(), g_routineRuns.clear();
    Frames(9);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 3);
    SetG(game::var::pTimeStop, 1);
    g_stubCalls.clear(), g_routineRuns.clear();
    Frames(9);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 0);
    // In a time stop nothing is emitted, and the alarm is held at 1 or more instead of running
    // out.
    EXPECT_GE(B(fire, "alarm", 0), 1);
    SetG(game::var::pTimeStop, 0);
    g_stubCalls.clear(), g_routineRuns.clear();
    Frames(3);
    // After the stop ends, the rhythm goes on: 3 frames give 1 emit.
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 1);
}

TEST_F(GameCombat, TheParticleFountainCirclesOnAFigureOfEight) {
    InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
    CInstance* fx = Make(game::object::fxtest, 200, 100);
    for (int row = 0; row <= 64; ++row) {
        // Rows 0 to 64 are 32000 apart. Column 2 starts at row / 2, and column 0 at the emitter's
        // x of 200.
        EXPECT_EQ(V(fx, game::var::fPart, row * 32000 + 2), row / 2.0);
        EXPECT_EQ(V(fx, game::var::fPart, row * 32000 + 0), 200);
    }
    // Time is stopped and the emitter stands in the shaft: the particles stay,
    // the orbit goes on.
    SetG(game::var::pTimeStop, 1);
    // The room has to be wider than the orbit and the particles; the time-stop case depends on it.
    ASSERT_GT(B(fx, "room_width"), 200 + 160 + 8);
    for (int n = 1; n <= 45; ++n) {
        RunEvent(game::code::vnx_Object_fxtest_Step_0, fx);
        // Step n puts the emitter at angle 2n degrees: x = 200 + 8 cos t and y = 100 - 4 sin 2t,
        // which traces a figure of eight.
        const double t = 2.0 * n;
        const double pi = 3.14159265358979323846;
        // (positions are kept in single precision)
        EXPECT_NEAR(B(fx, "x"), 200 + 8 * std::cos(t * pi / 180), 1e-4) << n;
        EXPECT_NEAR(B(fx, "y"), 100 - 4 * std::sin(2 * t * pi / 180), 1e-4) << n;
    }
    // After 45 steps in the time stop, the particles keep their start values (row 3 still holds
    // 1.5).
    EXPECT_EQ(V(fx, game::var::fPart, 3 * 32000 + 2), 1.5);
    g_draws.clear();
    RunEvent(game::code::vnx_Object_fxtest_Draw_0, fx);
    const std::vector<SDraw> circles = Calls("draw_circle");
    ASSERT_EQ(circles.size(), 64u);  // rows 0 to 31 are alive: a red and a black circle each
    // The circle radii checked are 16 for the first and 16 / 1.5 for circle 32.
    EXPECT_EQ(circles[0].args[2], 16);
    EXPECT_EQ(circles[32].args[2], 16 / 1.5);
    EXPECT_EQ(g_draws.back().call, "draw_self");
    // The draw ends with draw_self, and the colour is reset to 0.
    EXPECT_EQ(Calls("draw_set_colour").back().args[0], 0);
    Set(fx, game::var::active, 0);
    g_draws.clear();
    RunEvent(game::code::vnx_Object_fxtest_Draw_0, fx);
    EXPECT_TRUE(Calls("draw_circle").empty());
    const std::vector<SDraw> smoke = Calls("draw_sprite");
    // With the emitter inactive, no circles are drawn; one smoke sprite is drawn for each of the
    // rows 0 to 31, with frame row / 2 (row 5 gives 2.5).
    ASSERT_EQ(smoke.size(), 32u);
    EXPECT_EQ(smoke[5].args[0], game::sprite::sprFxSmallSmoke);
    EXPECT_EQ(smoke[5].args[1], 2.5);
}

TEST_F(GameCombat, TheTrailerMarkerHoldsTheCameraUntilTouched) {
    // The camera the player's Create spawned is the one the marker holds.
    CInstance* cam = Instance_IdMap.Find(Var(m_player, game::var::myCam).ToInt32());
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(B(cam, "object_index"), game::object::camMain);
    CInstance* marker = Make(game::object::trailerEndsetter, 240, 240);
    // Making the marker sets the camera's roomEnd to 80 and keeps the camera as the marker's
    // myCam.
    EXPECT_EQ(V(cam, game::var::roomEnd), 80);
    EXPECT_EQ(V(marker, game::var::myCam), cam->id);
    // rmTrailer's creation code for the marker sets the camera's daop to 0.
    RunEvent(game::code::vnx_RoomCC_rmTrailer_0_Create, marker);
    EXPECT_EQ(V(cam, game::var::daop), 0);
    // Touching the player clears roomEnd to -1 and destroys the marker.
    RunEvent(game::code::vnx_Object_trailerEndsetter_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, marker, m_player);
    EXPECT_EQ(V(cam, game::var::roomEnd), -1);
    EXPECT_FALSE(Alive(marker));
    // Without a camera the marker holds nothing and raises nothing.
    CallBuiltinNamed("instance_destroy", {Rv(cam->id)});
    CInstance* lone = Make(game::object::trailerEndsetter, 240, 240);
    // The marker's creation code runs with no camera present, and must report no error.
    RunEvent(game::code::vnx_RoomCC_rmTrailer_0_Create, lone);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- test rooms ------------------------------------------------------------------------------

TEST_F(GameCombat, TheRecordsCharacterSpeaksBothLanguages) {
    // The language flag, the best combo and the total gems go in; the expected dialogue comes out.
    // "combo" becomes "combos" above 1. 10000 gems adds a closing line that 9999 does not.
    struct Case {
        double jp, combo, gems;
        const char* text;
    } const cases[] = {
        {0, 1, 9999, "Your max combo#is 1 combo!\\you have collected#a total of#9999 gems!"},
        {0, 0, 0, "Your max combo#is 0 combo!\\you have collected#a total of#0 gems!"},
        {0, 2, 10000, "Your max combo#is 2 combos!\\you have collected#a total of#10000 gems!\\That's a lotta#gems!!!"},
        {1, 7, 120, "あなたの#さいだいコンボすう は 7 で\\いままでで ごうけい#120こ ジェムを#あつめたよ！"},
        {1, 7, 10000, "あなたの#さいだいコンボすう は 7 で\\いままでで ごうけい#10000こ ジェムを#あつめたよ！\\めちゃ あつめたねー！"},
    };
    for (const Case& c : cases) {
        SetG(game::var::languageJp, c.jp);
        SetG(game::var::highCombo, c.combo);
        SetG(game::var::totalGems, c.gems);
        // A new character each case, so the dialogue is set only by this case's creation code.
        CInstance* npc = Make(game::object::npcTest, 0, 0);
        RunEvent(game::code::vnx_RoomCC_rmMenuBackup_7_Create, npc);
        EXPECT_EQ(TextOf(Var(npc, game::var::npcDialogue)), c.text);
    }
}

TEST_F(GameCombat, TheTestRoomsGiveTheirInstancesTheirCode) {
    SetG(game::var::languageJp, 0);
    SetG(game::var::highCombo, 3);
    SetG(game::var::totalGems, 5);
    // Collects the text of every instance of an object, sorted, so the check does not depend on
    // instance order. floatingText keeps its words in text; the others keep theirs in npcDialogue.
    auto texts = [](int32_t object) {
        std::vector<std::string> out;
        const int n = CountOf(object);
        for (int i = 0; i < n; ++i) {
            CInstance* inst = Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(i)}).ToInt32());
            out.push_back(TextOf(Var(inst, object == game::object::floatingText ? game::var::text : game::var::npcDialogue)));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    CallBuiltinNamed("room_goto", {Rv(game::room::rmMenuBackup)});
    // One frame completes the room change before the room's instances are read.
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, game::room::rmMenuBackup);
    EXPECT_EQ(texts(game::object::floatingText),
              (std::vector<std::string>{"M to skip level#N to skip to Limbo#U to get HP and gems#Z to toggle BGM#T to spawn "
                                        "item#W to change shader#R to reset#Y to upgrade",
                                        "tutorial"}));
    EXPECT_EQ(V(FirstOf(game::object::objTeleportTo), game::var::destination), game::room::rmTutorialMain);
    EXPECT_EQ(TextOf(Var(FirstOf(game::object::objShoeMaker), game::var::speechText)), "thank you for##playtesting! :)");
    EXPECT_EQ(texts(game::object::npcTest).size(), 2u);

    CallBuiltinNamed("room_goto", {Rv(game::room::rmDebug)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, game::room::rmDebug);
    std::vector<double> upgrades;
    // Every upgrade pickup in rmDebug is read by index; the sorted values are compared below.
    for (int i = 0; i < CountOf(game::object::objObtainableUg); ++i)
        upgrades.push_back(V(Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(game::object::objObtainableUg), Rv(i)})
                                                     .ToInt32()),
                             game::var::whichUg));
    std::sort(upgrades.begin(), upgrades.end());
    EXPECT_EQ(upgrades, (std::vector<double>{0, 1, 2, 3, 7, 8, 9, 10, 11, 12}));

    // With the language set to Japanese, rmTutorialMain's characters get their Japanese lines.
    SetG(game::var::languageJp, 1);
    CallBuiltinNamed("room_goto", {Rv(game::room::rmTutorialMain)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, game::room::rmTutorialMain);
    EXPECT_EQ(texts(game::object::npcTest),
              (std::vector<std::string>{"くうちゅうで ジャンプ しようと#すると\\ガンブーツが うてるよ！",
                                        "すばやく たくさんジェムを#あつめると\\すこしのあいだ つよくなるよ!",
                                        "ちゃくちすると ガンブーツが#サイジュウデン されるよ"}));

    CallBuiltinNamed("room_goto", {Rv(game::room::rmTrailer)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, game::room::rmTrailer);
    EXPECT_EQ(texts(game::object::floatingText).size(), 8u);
    CInstance* builder = FirstOf(game::object::objBuilder);
    ASSERT_NE(builder, nullptr);
    // The builder in rmTrailer gets these fixed values from the room's code.
    EXPECT_EQ(V(builder, game::var::levelLength), 3);
    EXPECT_EQ(V(builder, game::var::rightRoom), -1);
    EXPECT_EQ(V(builder, game::var::genCount), 0);
    // The shaft has its floors: walls beyond the placed entrance.
    EXPECT_GT(CountOf(game::object::objWall_n), 4);
}

TEST_F(GameCombat, TheTestLevelsHaveTheirPillarsAndFloorsWithGaps) {
    // Each entry is a wall expected at a point in a room; isPillar is 1 for a pillar and -1 for a
    // plain wall.
    struct Pillar {
        int32_t room;
        double x, y, isPillar;
    } const pillars[] = {
        {game::room::rmWater, 160, 688, -1},       {game::room::rmWater, 160, 672, -1},      {game::room::rmWater, 320, 688, 1},
        {game::room::rmEndOfDemo, 160, 688, 1},    {game::room::rmEndOfDemo, 320, 688, 1},   {game::room::rmBossFrog, 208, 688, 1},
        {game::room::rmBossFrog, 48, 688, 1},      {game::room::rmEnemyTest, 320, 688, 1},   {game::room::rmEnemyTest, 160, 688, 1},
        {game::room::rmTutorialMain, 160, 688, 1}, {game::room::rmTutorialMain, 320, 688, 1},
    };
    // A probe straight down that must meet a floor (stand) or pass a gap (fall).
    struct Probe {
        // Each probe is a vertical segment from top to bottom; floor says whether it must cross a
        // wall.
        int32_t room;
        double x, top, bottom;
        bool floor;
    } const probes[] = {
        {game::room::rmTutorialMain, 190, 650, 720, true},  {game::room::rmTutorialMain, 244, 650, 720, false},
        {game::room::rmTutorialMain, 240, 2600, 2800, true}, {game::room::rmEndOfDemo, 190, 650, 720, true},
        {game::room::rmEndOfDemo, 244, 650, 720, false},     {game::room::rmEnemyTest, 240, 176, 210, true},
        {game::room::rmEnemyTest, 244, 650, 720, false},     {game::room::rmTrailer, 240, 176, 210, true},
        {game::room::rmTrailer, 260, 600, 680, false},       {game::room::rmBossFrog, 80, 650, 720, true},
        {game::room::rmBossFrog, 128, 650, 720, false},      {game::room::rmDebug, 64, 540, 580, true},
        {game::room::rmDebug, 216, 540, 580, false},         {game::room::rmMenuBackup, 900, 520, 620, true},
        {game::room::rmMenuBackup, 1200, 520, 620, false},   {game::room::rmMenuBackup, 1200, 620, 800, true},
    };
    SetG(game::var::languageJp, 0);
    SetG(game::var::totalGems, 0);
    // Each room is entered once, and only the entries for that room are checked there.
    for (int32_t room : {game::room::rmWater, game::room::rmEndOfDemo, game::room::rmBossFrog, game::room::rmEnemyTest,
                         game::room::rmTutorialMain, game::room::rmTrailer, game::room::rmDebug, game::room::rmMenuBackup}) {
        SCOPED_TRACE(room);
        CallBuiltinNamed("room_goto", {Rv(room)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, room);
        for (const Pillar& p : pillars) {
            if (p.room != room) continue;
            const SValue id = CallBuiltinNamed("instance_position", {Rv(p.x), Rv(p.y), Rv(game::object::objWall_n)});
            CInstance* wall = Instance_IdMap.Find(id.ToInt32());
            ASSERT_NE(wall, nullptr) << p.x << "," << p.y;
            EXPECT_EQ(V(wall, game::var::isPillar), p.isPillar) << p.x << "," << p.y;
        }
        for (const Probe& p : probes) {
            if (p.room != room) continue;
            // collision_line returns an instance id when it hits, and ids are not negative, so any
            // negative result is a miss.
            const double hit = CallBuiltinNamed("collision_line", {Rv(p.x), Rv(p.top), Rv(p.x), Rv(p.bottom),
                                                                   Rv(game::object::objWall_n), Rv(0), Rv(0)})
                                   .ToReal();
            EXPECT_EQ(hit >= 0, p.floor) << p.x << " " << p.top << ".." << p.bottom;
        }
        // rmEnemyTest's teleporter leads back to rmMenu.
        if (room == game::room::rmEnemyTest) {
            EXPECT_EQ(V(FirstOf(game::object::objTeleportTo), game::var::destination), game::room::rmMenu);
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameCombat, ACameraWithoutAPlayerIsTheRuntimesError) {
    // With the player gone, the camera's Create finds no player instance, and the runtime raises
    // its own error for the missing object.
    CallBuiltinNamed("instance_destroy", {Rv(m_player->id)});
    Make(game::object::objCam_n, 240, 100);
    EXPECT_NE(LastErrorText().find("Unable to find any instance for object index"), std::string::npos) << LastErrorText();
}
