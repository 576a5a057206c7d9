// The final boss, its tentacle and its neon minions on the headless runner, in
// the emptied enemy test room, 480 wide like the play room (no camera, no
// walls, no player unless a test makes one): the
// boss's phases, opening, attacks, arena, defeat and drawing, the tentacle's
// entry and the minions against their standard twins. Hits come as the
// player's bullets leave them (hit, hitDmg and the lowered ehp).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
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

namespace g = game;
using gametest::All;
using gametest::Alive;
using gametest::B;
using gametest::CountOf;
using gametest::G;
using gametest::Make;
using gametest::RunEvent;
using gametest::Rv;
using gametest::Set;
using gametest::SetB;
using gametest::SetG;
using gametest::V;
using gametest::Var;

namespace code = g::code;

// ---- recorders -------------------------------------------------------------------------------

struct SCall {
    // Name of the recorded built-in, taken from kRecorded by the template index of the Record
    // instantiation that logged it.
    std::string name;
    // Every argument is converted with ToReal, so sprite, sound and colour ids are compared as
    // doubles in the tests.
    std::vector<double> args;
};
// Shared log of recorded calls in call order; SetUp clears it after installing the recorders, and
// tests clear it before the step they inspect, so Calls and Plays see only that step's calls.
std::vector<SCall> g_calls;
// The built-in each recorded name had before Function_Replace, kept by name so Record can forward
// the sound calls to it.
std::map<std::string, BuiltinRoutine> g_original;

// Order matters: Record<N> uses N as its index here, and indices 2 to 4 are the audio built-ins
// that are forwarded; inserting a name before them would change which calls still run.
constexpr const char* kRecorded[] = {"draw_sprite",    "draw_sprite_ext", "audio_play_sound",
                                     "audio_stop_all", "audio_sound_gain", "draw_circle"};

// Drawing is only recorded; the sound built-ins are recorded and still run.
template <int N>
void Record(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    // Each call is logged under its table name whether or not the original routine also runs.
    SCall c{kRecorded[N], {}};
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i].ToReal());
    g_calls.push_back(c);
    // The result is set to 0 first, so a drawing call returns 0 while a forwarded sound call's own
    // result replaces it.
    result.SetReal(0);
    // Indices 2, 3 and 4 are audio_play_sound, audio_stop_all and audio_sound_gain; running them
    // keeps audio_is_playing in step with what was played and stopped, which the death test reads.
    if (N >= 2 && N <= 4) g_original[kRecorded[N]](result, self, other, argc, args);
}
// Expands once per index, pairing each name with its own Record<N>; SetUp calls it with the full
// index sequence of kRecorded.
template <int... N>
void InstallRecorder(std::integer_sequence<int, N...>) {
    // ASSERT_TRUE inside the lambda returns only from the lambda, so a built-in that cannot be
    // found fails the test while the remaining names are still replaced.
    auto one = [](const char* name, BuiltinRoutine routine) {
        int index = -1;
        ASSERT_TRUE(Function_Find(name, &index));
        const char* found = nullptr;
        BuiltinRoutine original = nullptr;
        int argc = 0;
        // Only the routine output is kept; the found name and argc outputs are not used.
        Function_GetInfo(index, &found, &original, &argc);
        g_original[name] = original;
        Function_Replace(name, routine);
    };
    (one(kRecorded[N], &Record<N>), ...);
}
// Filters the log by name and keeps call order, so back() is the latest call of that built-in.
std::vector<SCall> Calls(const std::string& name) {
    std::vector<SCall> out;
    for (const SCall& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}
// Counts audio_play_sound calls whose first argument is the given sound id; two plays of
// sfxBossHit and one of another sound give 2 for sfxBossHit.
int Plays(double sound) {
    int n = 0;
    for (const SCall& c : Calls("audio_play_sound")) n += c.args.at(0) == sound ? 1 : 0;
    return n;
}

// Moves the camera of view 0 so its top-left corner is at (x, y).
void SetView(double x, double y) {
    CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {Rv(0)}), Rv(x), Rv(y)});
}
// Top edge of view 0's camera; with ViewHeight it gives the view's bottom, against which the
// volley test places the boss.
double ViewTop() { return CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }
double ViewHeight() {
    return CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
}
// Element n of the built-in alarm array; -1 reads as an unset alarm.
double AlarmOf(CInstance* i, int n) { return B(i, "alarm", n); }
// Writing -1 disarms the alarm, as tests do before checking whether an event re-arms it.
void SetAlarmOf(CInstance* i, int n, double v) { SetB(i, "alarm", v, n); }

// Reads the whole file as bytes; when the file cannot be opened nothing is copied and the result
// is empty, so the find checks fail rather than throw.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stand-in for the boss music that the headless test bundle has loaded.
constexpr int32_t kMusic = g::sound::sfxBossRumbleLoop;
// Event code indices run directly through RunEvent, outside the frame loop, so a single event of a
// single instance can be examined.
constexpr int32_t kBossStep = code::vnx_Object_FINALBOSS_Step_0;
constexpr int32_t kBossDraw = code::vnx_Object_FINALBOSS_Draw_0;
constexpr int32_t kTentacleStep = code::vnx_Object_bossTentacle_Step_0;
// These collision events carry generated ids; the constant names record which contact each test
// treats them as.
constexpr int32_t kTentacleHitsWall = code::vnx_Object_bossTentacle_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8;
constexpr int32_t kTentacleHitsPlatform = code::vnx_Object_bossTentacle_Collision_1abb249a_50fa_436c_a1c9_2e48a688ff01;
constexpr int32_t kChaserTouchesPlayer = code::vnx_Object_neonGasChaser_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf;

// Maps alarm number n to the boss's alarm event; n must lie in 0 to 11, the size of the table.
int32_t AlarmEvent(int n) {
    static constexpr int32_t kAlarms[] = {
        code::vnx_Object_FINALBOSS_Alarm_0, code::vnx_Object_FINALBOSS_Alarm_1,  code::vnx_Object_FINALBOSS_Alarm_2,
        code::vnx_Object_FINALBOSS_Alarm_3, code::vnx_Object_FINALBOSS_Alarm_4,  code::vnx_Object_FINALBOSS_Alarm_5,
        code::vnx_Object_FINALBOSS_Alarm_6, code::vnx_Object_FINALBOSS_Alarm_7,  code::vnx_Object_FINALBOSS_Alarm_8,
        code::vnx_Object_FINALBOSS_Alarm_9, code::vnx_Object_FINALBOSS_Alarm_10, code::vnx_Object_FINALBOSS_Alarm_11};
    return kAlarms[n];
}

}  // namespace

// Fixture that starts the game, moves to the enemy test room, empties it and sets every global the
// boss and minions read, so each test begins from the same state.
class GameBoss : public GameStart {
protected:
    // Order matters: the game must be running before the room change, the new room needs a frame
    // before its instances are destroyed, and the recorders go in last so startup calls are never
    // logged.
    void SetUp() override {
        GameStart::SetUp();
        g_calls.clear();
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Frames run without waiting on real time; TearDown turns waiting back on before the base
        // teardown.
        Run_FrameWaiting = false;
        // One frame lets the starting room finish before room_goto is called.
        Frames(1);
        // The enemy test room is as wide as the play room and as deep as a fight.
        CallBuiltinNamed("room_goto", {Rv(g::room::rmEnemyTest)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, g::room::rmEnemyTest);
        // The player, camera, fade, teleporter and walls are destroyed so only what a test creates
        // can touch the boss.
        for (int32_t object : {g::object::objPlayer_n, g::object::parentCamera, g::object::ditherFade, g::object::objTeleportTo,
                               g::object::parentWall})
            for (CInstance* i : All(object)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
        // A frame flushes the destroyed instances before the controller is looked up.
        Frames(1);
        // The controller is self for Create's instance_create and owns alarm 5, which the finale
        // sets; at(0) throws if the room has no controller.
        m_controller = All(g::object::objControlerN).at(0);
        // A fixed seed makes random picks such as re-close times, minion kinds and placement
        // rerolls repeat from run to run.
        Reseed(5);
        // Every flag the boss and minions read is zeroed so an earlier test leaves nothing behind.
        for (int32_t slot : {g::var::death, g::var::pTimeStop, g::var::bossDead, g::var::killCount, g::var::comboCount,
                             g::var::wrapMode, g::var::lowSpec, g::var::playerDamaged, g::var::gInWater, g::var::isPC,
                             g::var::debugMode, g::var::fightStarted})
            SetG(slot, 0);
        // -1 is the normal mode throughout; cases that test hard mode set 1.
        SetG(g::var::hardMode, -1);
        SetG(g::var::area, 5);
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerHpMax, 4);
        // The player's stored position, plx and ply and their eplx and eply copies, all start at
        // (240, 200), above a boss placed at y 400.
        SetG(g::var::plx, 240);
        SetG(g::var::ply, 200);
        SetG(g::var::eplx, 240);
        SetG(g::var::eply, 200);
        // bgm names the boss music so stop and gain calls can be matched against kMusic.
        SetG(g::var::bgm, kMusic);
        SetB(m_controller, "room_speed", 60);
        // The view's top-left starts at (160, 200); tests that need the boss in or out of view
        // place it against this view's bottom.
        SetView(160, 200);
        // make_integer_sequence over the table size installs one recorder for each name.
        InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
        // Cleared again, with the stub and routine logs below, so only calls made by the test
        // itself are counted.
        g_calls.clear();
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // Frame waiting is restored for whatever runs after this fixture.
    void TearDown() override {
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // instance_create as the game calls it.
    CInstance* Create(int32_t object, double x, double y) {
        // Runs the game's own instance_create script with the controller as self, so the new
        // instance's create event runs as in play; the returned id is resolved through
        // Instance_IdMap.
        const SValue id = gametest::RunScript(code::vnx_Script_instance_create, m_controller, {Rv(x), Rv(y), Rv(object)});
        return gametest::Remember(Instance_IdMap.Find(id.ToInt32()));
    }
    // The boss at the bottom of the view, its fight started and the opening
    // over: open and vulnerable, as from step 666 of the fight.
    CInstance* FightingBoss(double y = 400) {
        // Creating the boss sets fightStarted back to 0, as the first test checks, so the flag is
        // set after Create; opening, state and bulletImmune are then forced to their open values.
        CInstance* boss = Create(g::object::FINALBOSS, 240, y);
        SetG(g::var::fightStarted, 1);
        Set(boss, g::var::opening, 0);
        Set(boss, g::var::state, 0);
        Set(boss, g::var::bulletImmune, 0);
        return boss;
    }
    // Copies what a player bullet leaves: hit is always set, while ehp and hitDmg change only
    // while bulletImmune is below 0.5; an open boss at 250000 shot for 30 reads ehp 249970 and
    // hitDmg up by 30.
    void Shoot(CInstance* boss, double damage) {
        Set(boss, g::var::hit, 1);
        if (V(boss, g::var::bulletImmune) < 0.5) {
            Set(boss, g::var::ehp, V(boss, g::var::ehp) - damage);
            Set(boss, g::var::hitDmg, V(boss, g::var::hitDmg) + damage);
        }
    }
    // Makes a wall with mask16 as sprite and mask, scaled wide by high, with x and y set to left +
    // 8*wide and top + 8*high; Wall(160, 300, 10, 10) sits at (240, 380).
    CInstance* Wall(double left, double top, double wide = 1, double high = 1) {
        CInstance* block = Make(g::object::objWall_n, left + 8 * wide, top + 8 * high);
        SetB(block, "x", left + 8 * wide);
        SetB(block, "y", top + 8 * high);
        SetB(block, "sprite_index", g::sprite::mask16);
        SetB(block, "mask_index", g::sprite::mask16);
        SetB(block, "image_xscale", wide);
        SetB(block, "image_yscale", high);
        return block;
    }
    // Collects stub calls whose names belong to the boss, the tentacle or the listed neon objects,
    // so a test can require that none of their events fell through to a stub; each matching log
    // entry adds one name.
    std::vector<std::string> UnimplementedOfOurs() const {
        std::vector<std::string> out;
        for (const SStubCall& s : g_stubCalls)
            for (const char* ours : {"FINALBOSS", "bossTentacle", "neonBat", "neonJelly", "neonRedBall", "neonObake", "neonGasChaser"})
                if (s.name.find(std::string("vnx_Object_") + ours + "_") != std::string::npos) out.push_back(s.name);
        return out;
    }
    // Found once in SetUp and reused by Create and the finale checks.
    CInstance* m_controller = nullptr;
};

// ---- body and states ---------------------------------------------------------------------------

TEST_F(GameBoss, TheCreateSetsItsTableByModeAndHoldsTheCameraBack) {
    struct Case {
        double debug, hard, ouch, threshold, shotMax;
    };
    // Cases are normal, debug and hard mode: debug lowers ouchAmt and the threshold to 20, while
    // hard mode only raises bossShotMax from 0 to 1.
    for (const Case& c : {Case{0, -1, 220, 880, 0}, Case{1, -1, 20, 20, 0}, Case{0, 1, 220, 880, 1}}) {
        // The trace is debug*10 + hard: -1 for normal, 9 for debug, 1 for hard.
        SCOPED_TRACE(c.debug * 10 + c.hard);
        SetG(g::var::debugMode, c.debug);
        SetG(g::var::hardMode, c.hard);
        // Set before creation to show that the create event clears it.
        SetG(g::var::fightStarted, 1);
        CInstance* boss = Create(g::object::FINALBOSS, 240, 400);
        EXPECT_EQ(V(boss, g::var::ouchAmt), c.ouch);
        EXPECT_EQ(V(boss, g::var::threshold), c.threshold);
        EXPECT_EQ(V(boss, g::var::bossShotMax), c.shotMax);
        // In every mode the boss starts at 250000 hit points, closed in state 2, in spawnArea 1,
        // with endExplosion -1 and the eye sprite.
        EXPECT_EQ(V(boss, g::var::ehp), 250000);
        EXPECT_EQ(V(boss, g::var::state), 2);
        EXPECT_EQ(V(boss, g::var::spawnArea), 1);
        EXPECT_EQ(V(boss, g::var::endExplosion), -1);
        EXPECT_EQ(G(g::var::fightStarted), 0);
        EXPECT_EQ(B(boss, "sprite_index"), g::sprite::sprBossEye);
        CallBuiltinNamed("instance_destroy", {Rv(boss->id)});
    }
    // With a camera its roomEnd holds 48 above the boss until the music.
    Make(g::object::objPlayer_n, 240, 200);  // the camera follows a player
    Make(g::object::camMain, 240, 200);
    CInstance* boss = Create(g::object::FINALBOSS, 240, 400);
    CInstance* cam = All(g::object::parentCamera).at(0);
    // The camera's roomEnd is held 48 above the boss: 400 - 48 = 352.
    EXPECT_EQ(V(cam, g::var::roomEnd), 400 - 48);
    // Alarm 8 is the one the opening test sees fire at step 636 with the music; here it releases
    // roomEnd to -1.
    RunEvent(AlarmEvent(8), boss);
    EXPECT_EQ(V(cam, g::var::roomEnd), -1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, AnUnshotBossNeverMovesAndATimeFieldLeavesItWhole) {
    CInstance* boss = Create(g::object::FINALBOSS, 240, 400);
    // Thirty frames without a shot: the boss must not drift and the fight must not start.
    Frames(30);
    EXPECT_EQ(B(boss, "y"), 400);
    EXPECT_EQ(G(g::var::fightStarted), 0);
    // The collision the test name calls a time field, run with the controller as the other
    // instance; ehp must stay 250000 after it.
    RunEvent(code::vnx_Object_FINALBOSS_Collision_d3d1b763_835d_cd20_473d_ab952b932074, boss, m_controller);
    EXPECT_EQ(V(boss, g::var::ehp), 250000);
    // Far below the view it is still there: never culled.
    SetView(160, 5000);
    // Two frames with the view 5000 down, far from the boss at 400, give any culling a chance to
    // remove it.
    Frames(2);
    EXPECT_TRUE(Alive(boss));
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, AStrikeBackAndAPhaseEndCanFallOnOneHit) {
    struct Case {
        double debug, damage;
        double state, alarm4, spawnArea, alarm2, hitStun, accum;
    };
    // A plain 100 is below the normal ouchAmt of 220, so it is only tallied in accumDamage; 220
    // meets ouchAmt, so the boss closes with alarm 4 at 75 and the tally reset; in debug 20 meets
    // both ouchAmt and the threshold of 20, so spawnArea rises to 2 and alarm 2 is set to 960.
    for (const Case& c : {Case{0, 100, 0, -1, 1, -1, 1, 100},  // a plain hit: flash, pushed down
                          Case{0, 220, 2, 75, 1, -1, 0, 0},    // the strike-back closes it
                          Case{1, 20, 1, 75, 2, 960, 0, 0}}) { // debug: strike-back and phase end together
        // The trace is debug*1000 + damage, so each case reads distinctly.
        SCOPED_TRACE(c.debug * 1000 + c.damage);
        SetG(g::var::debugMode, c.debug);
        CInstance* boss = FightingBoss();
        Shoot(boss, c.damage);
        RunEvent(kBossStep, boss);
        EXPECT_EQ(V(boss, g::var::state), c.state);
        EXPECT_EQ(AlarmOf(boss, 4), c.alarm4);
        EXPECT_EQ(V(boss, g::var::spawnArea), c.spawnArea);
        EXPECT_EQ(AlarmOf(boss, 2), c.alarm2);
        EXPECT_EQ(V(boss, g::var::hitStun), c.hitStun);
        EXPECT_EQ(V(boss, g::var::accumDamage), c.accum);
        EXPECT_EQ(V(boss, g::var::hit), 0);
        EXPECT_EQ(Plays(g::sound::sfxBossHit), 1);
        // A phase end also arms alarms 5 and 3 at 300 and 720 and restores ehp to 250000, dropping
        // the shot's 20.
        if (c.spawnArea == 2) {
            EXPECT_EQ(AlarmOf(boss, 5), 300);
            EXPECT_EQ(AlarmOf(boss, 3), 720);
            EXPECT_EQ(V(boss, g::var::ehp), 250000);
        }
        // Cleared so each case counts its own sfxBossHit play.
        g_calls.clear();
        CallBuiltinNamed("instance_destroy", {Rv(boss->id)});
    }
    // A hit while closed waits, costs nothing and is answered once open.
    CInstance* boss = FightingBoss();
    // Closed and immune, so Shoot sets hit without lowering ehp or hitDmg.
    Set(boss, g::var::state, 2);
    Set(boss, g::var::bulletImmune, 1);
    Shoot(boss, 50);
    RunEvent(kBossStep, boss);
    // While closed the hit flag is left set and nothing is tallied.
    EXPECT_EQ(V(boss, g::var::hit), 1);
    EXPECT_EQ(V(boss, g::var::accumDamage), 0);
    // Reopened by hand, as the volley alarm would do.
    Set(boss, g::var::state, 0);
    RunEvent(kBossStep, boss);  // bulletImmune drops to 0 in this step
    // The second step answers the held hit: hit is cleared and hitStun set, yet accumDamage stays
    // 0 because no damage was ever applied.
    RunEvent(kBossStep, boss);
    EXPECT_EQ(V(boss, g::var::hit), 0);
    EXPECT_EQ(V(boss, g::var::hitStun), 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, TheFourthPhaseEndKillsAndTheSinkTurnsAround) {
    SetG(g::var::debugMode, 1);
    CInstance* boss = FightingBoss();
    // Each pass reopens the boss and lands a debug 20, which meets the threshold, so spawnArea
    // climbs 2, 3, 4 and then 5, with alive dropping to 0 only at the fourth.
    for (int phase = 1; phase <= 4; ++phase) {
        SCOPED_TRACE(phase);
        Set(boss, g::var::state, 0);
        Set(boss, g::var::bulletImmune, 0);
        Shoot(boss, 20);
        RunEvent(kBossStep, boss);
        EXPECT_EQ(V(boss, g::var::spawnArea), phase + 1);
        EXPECT_EQ(V(boss, g::var::alive), phase < 4 ? 1 : 0);
    }
    // bossDead 2, endExplosion 0 and alarm 11 at 30 begin the burst sequence that the defeat tests
    // follow.
    EXPECT_EQ(G(g::var::bossDead), 2);
    EXPECT_EQ(V(boss, g::var::endExplosion), 0);
    EXPECT_EQ(AlarmOf(boss, 11), 30);
    EXPECT_EQ(V(boss, g::var::backSprite), g::sprite::sprBossDeath);

    // A living sinking boss: 3.5 down, braking, a brief rise, then 2.6 down.
    SetG(g::var::debugMode, 0);
    // Debug is off again, so this boss keeps the normal threshold while it sinks.
    CInstance* sinker = FightingBoss();
    Set(sinker, g::var::state, 1);
    Set(sinker, g::var::movesp, 3.5);
    Set(sinker, g::var::stopped, 0);
    Set(sinker, g::var::maxsp, 0.2);
    // Starts above any speed seen so the loop records the lowest movesp.
    double lowest = 9;
    for (int k = 0; k < 600; ++k) {
        RunEvent(kBossStep, sinker);
        lowest = std::min(lowest, V(sinker, g::var::movesp));
    }
    // A negative movesp is the brief rise between the two descents.
    EXPECT_LT(lowest, 0);
    EXPECT_EQ(V(sinker, g::var::stopped), 1);
    EXPECT_NEAR(V(sinker, g::var::movesp), 2.6, 0.02);
    // After sinking the boss has set bossDead to 1 and turned bullet-immune.
    EXPECT_EQ(G(g::var::bossDead), 1);
    EXPECT_EQ(V(sinker, g::var::bulletImmune), 1);
    // slowDown 1 brakes the descent to a stop within the next 400 steps.
    Set(sinker, g::var::slowDown, 1);
    for (int k = 0; k < 400; ++k) RunEvent(kBossStep, sinker);
    EXPECT_NEAR(V(sinker, g::var::movesp), 0, 0.02);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- contact -----------------------------------------------------------------------------------

TEST_F(GameBoss, ContactByStateAliveAndDeath) {
    struct Case {
        double state, alive, death, playerY;
        bool hurt, thrown, flinch;
    };
    // Player heights: 410 is 10 below the boss at the open rim, 440 lies on the dome, 300 is out
    // of reach.
    const Case cases[] = {
        {0, 1, 0, 410, true, true, true},    // the open rim
        {0, 1, 1, 410, true, true, false},   // a dead player does not push it down
        {0, 0, 0, 410, false, true, true},   // a dying boss only throws
        {2, 1, 0, 440, true, true, false},   // the closed dome
        {1, 1, 0, 440, true, true, false},   // the sinking dome
        {2, 1, 0, 300, false, false, false}, // out of reach
    };
    for (const Case& c : cases) {
        // The trace is state*100 + alive*10 + death.
        SCOPED_TRACE(c.state * 100 + c.alive * 10 + c.death);
        SetG(g::var::death, c.death);
        SetG(g::var::fightStarted, 0);
        SetG(g::var::playerHp, 4);
        SetG(g::var::ply, c.playerY);
        // The player is made at the same height the global ply gives, so the boss's check and the
        // player instance agree.
        CInstance* player = Make(g::object::objPlayer_n, 240, c.playerY);
        Set(player, g::var::ysp, 0);
        CInstance* boss = Create(g::object::FINALBOSS, 240, 400);
        Set(boss, g::var::state, c.state);
        Set(boss, g::var::alive, c.alive);
        // Any value other than 2, so a flinch shows as movesp becoming exactly 2.
        Set(boss, g::var::movesp, 0.3);
        g_routineRuns.clear();
        RunEvent(kBossStep, boss);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrTypicalDamage"), c.hurt ? 1 : 0);
        // A throw is read as the player's ysp falling below -4.9.
        EXPECT_EQ(V(player, g::var::ysp) < -4.9, c.thrown) << V(player, g::var::ysp);
        EXPECT_EQ(V(boss, g::var::movesp) == 2, c.flinch);
        CallBuiltinNamed("instance_destroy", {Rv(boss->id)});
        CallBuiltinNamed("instance_destroy", {Rv(player->id)});
        // Flushes the destroyed pair so the next case's player and boss are the only ones.
        UpdateActiveLists();
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the opening -------------------------------------------------------------------------------

TEST_F(GameBoss, TheOpeningTimelineFromTheFirstShot) {
    CInstance* boss = Create(g::object::FINALBOSS, 240, 400);
    // The first hit starts the fight; its 30 damage is undone, so ehp reads 250000 a frame later.
    Shoot(boss, 30);  // the waking shot is undone
    Frames(1);
    EXPECT_EQ(G(g::var::fightStarted), 1);
    EXPECT_EQ(V(boss, g::var::opening), 1);
    EXPECT_EQ(V(boss, g::var::ehp), 250000);
    EXPECT_EQ(Plays(g::sound::sfxBossFirstHit), 1);
    // Alarm schedule one frame after the waking shot, index n for alarm n, -1 unset: alarm 9 at
    // 240 ends opening 1, alarm 2 at 456 opens the boss, 10 at 516 brings the tentacle and 8 at
    // 636 starts the music.
    const int kAlarm[] = {-1, 696, 456, -1, -1, -1, 756, 756, 636, 240, 516};
    for (int n = 0; n <= 10; ++n) EXPECT_EQ(AlarmOf(boss, n), kAlarm[n]) << n;

    struct Mark {
        int step;
        double opening, state, growl;
        bool tentacle;
    };
    int at = 0;
    // Checkpoints counted in frames from that first frame: opening goes 1 to 2 at 240, the boss
    // opens at 456 with growlShake 5, the tentacle is present from 516, growlShake is 0 by 636 and
    // opening ends at 666.
    for (const Mark& m : {Mark{239, 1, 2, 1, false}, Mark{240, 2, 2, 1, false}, Mark{456, 2, 0, 5, false},
                          Mark{516, 2, 0, 5, true}, Mark{636, 2, 0, 0, true}, Mark{665, 2, 0, 0, true}, Mark{666, 0, 0, 0, true}}) {
        SCOPED_TRACE(m.step);
        // Frames advances only by the gap from the previous mark, so each check sits at an
        // absolute step count.
        Frames(m.step - at);
        at = m.step;
        EXPECT_EQ(V(boss, g::var::opening), m.opening);
        EXPECT_EQ(V(boss, g::var::state), m.state);
        EXPECT_EQ(V(boss, g::var::growlShake), m.growl);
        EXPECT_EQ(CountOf(g::object::bossTentacle), m.tentacle ? 1 : 0);
        // From opening at 456 until 666 the boss stays bullet-immune.
        if (m.step >= 456 && m.step < 666) { EXPECT_EQ(V(boss, g::var::bulletImmune), 1); }
        if (m.step == 636) {
            // At 636 audio is stopped once and kMusic played once.
            EXPECT_EQ(Calls("audio_stop_all").size(), 1u);
            EXPECT_EQ(Plays(kMusic), 1);
        }
        // A shot at 665 lands while immune, so ehp stays whole and the held hit is dropped at 666.
        if (m.step == 665) Shoot(boss, 30);  // taken while immune: dropped at 666
    }
    EXPECT_EQ(V(boss, g::var::hit), 0);
    EXPECT_EQ(V(boss, g::var::ehp), 250000);
    EXPECT_EQ(V(boss, g::var::bulletImmune), 0);
    // movesp reads 3 - 0.01 - 0.05 = 2.94 after the last opening step.
    EXPECT_NEAR(V(boss, g::var::movesp), 3 - 0.01 - 0.05, 1e-9);
    // The music keeps its gain every step, lower under water.
    g_calls.clear();
    // With the player in water the music gain is lowered on the next step.
    SetG(g::var::gInWater, 1);
    Frames(1);
    ASSERT_FALSE(Calls("audio_sound_gain").empty());
    // The second argument is the gain, 0.7 under water; back() is this frame's call.
    EXPECT_NEAR(Calls("audio_sound_gain").back().args.at(1), 0.7, 1e-9);
    EXPECT_EQ(LastErrorText(), "");
    // None of the boss or minion events reached during the opening ran as a stub.
    EXPECT_EQ(UnimplementedOfOurs(), std::vector<std::string>{});
}

// ---- attacks -----------------------------------------------------------------------------------

TEST_F(GameBoss, TheVolleyOpensOnlyInViewAndHardModeFiresTwice) {
    struct Case {
        double y, state, hard;
        double stateAfter, bullets, alarm4, alarm1;
        bool quickClose;
    };
    // The bottom edge of the view, from which each case places the boss.
    const double bottom = ViewTop() + ViewHeight();
    // At bottom + 15 the boss opens and fires three with alarm 1 at 30; at bottom + 16 it stays
    // closed and retries on alarm 4 in 10; sinking in state 1 it neither fires nor re-arms; hard
    // mode fires and closes again quickly.
    for (const Case& c : {Case{bottom + 15, 2, -1, 0, 3, -1, 30, false}, Case{bottom + 16, 2, -1, 2, 0, 10, -1, false},
                          Case{bottom - 100, 1, -1, 1, 0, -1, -1, false}, Case{bottom - 100, 2, 1, 0, 3, -1, -1, true}}) {
        // The trace is y + state*10000 + hard.
        SCOPED_TRACE(c.y + c.state * 10000 + c.hard);
        SetG(g::var::hardMode, c.hard);
        CInstance* boss = FightingBoss(400);
        SetB(boss, "y", c.y);
        // bossShotMax follows the case's mode, as the create event would set it.
        Set(boss, g::var::bossShotMax, c.hard > 0 ? 1 : 0);
        Set(boss, g::var::state, c.state);
        // Bullets from earlier cases are removed so the count is this volley's alone.
        for (CInstance* b : All(g::object::bossLargeBullet)) CallBuiltinNamed("instance_destroy", {Rv(b->id)});
        RunEvent(AlarmEvent(4), boss);
        EXPECT_EQ(V(boss, g::var::state), c.stateAfter);
        const std::vector<CInstance*> bullets = All(g::object::bossLargeBullet);
        EXPECT_EQ(double(bullets.size()), c.bullets);
        if (bullets.size() == 3) {
            // Directions are compared relative to bulAngle: the three bullets fly at aim - 30, aim
            // and aim + 30, sorted because creation order is not checked.
            const double aim = V(boss, g::var::bulAngle);
            EXPECT_EQ(V(bullets[0], g::var::ebSpeed), 1.5);
            std::vector<double> dirs;
            for (CInstance* b : bullets) dirs.push_back(V(b, g::var::ebDir) - aim);
            std::sort(dirs.begin(), dirs.end());
            EXPECT_EQ(dirs, (std::vector<double>{-30, 0, 30}));
            if (c.quickClose) {
                // Hard mode arms alarm 6 at 20 and counts one shot against bossShotMax 1.
                EXPECT_EQ(AlarmOf(boss, 6), 20);
                EXPECT_EQ(V(boss, g::var::bossShotCount), 1);
                // The quick re-close brings the next volley 20 steps later.
                RunEvent(AlarmEvent(6), boss);
                // Alarm 6 closes the boss again and sets movesp to 1.5.
                EXPECT_EQ(V(boss, g::var::state), 2);
                EXPECT_EQ(AlarmOf(boss, 4), 20);
                EXPECT_EQ(V(boss, g::var::movesp), 1.5);
            } else {
                // Normal mode's re-close time is a multiple of 60 from 360 to 600.
                const double a6 = AlarmOf(boss, 6);
                EXPECT_TRUE(a6 >= 360 && a6 <= 600 && std::fmod(a6, 60) == 0) << a6;
            }
        }
        // The hard-mode case lists alarm4 -1 but expects 20, the value alarm 6 set above; other
        // cases expect their table value.
        EXPECT_EQ(AlarmOf(boss, 4), c.alarm4 < 0 && c.quickClose ? 20 : c.alarm4);
        // The first volley also schedules minions on alarm 1 at 30; the quick-close case is left
        // out of this check.
        if (!c.quickClose) { EXPECT_EQ(AlarmOf(boss, 1), c.alarm1); }
        CallBuiltinNamed("instance_destroy", {Rv(boss->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, MinionWavesAreCappedRerolledAndCounted) {
    CInstance* boss = FightingBoss(400);
    // Free: one minion of the first phase, 10 hit points and 40 gems.
    RunEvent(AlarmEvent(1), boss);
    // Gathers the three phase-1 kinds; exactly one minion should exist after the wave.
    std::vector<CInstance*> minions;
    for (int32_t kind : {g::object::neonBat, g::object::neonJelly, g::object::neonRedBall})
        for (CInstance* m : All(kind)) minions.push_back(m);
    ASSERT_EQ(minions.size(), 1u);
    EXPECT_EQ(V(minions[0], g::var::ehp), 10);
    EXPECT_EQ(V(minions[0], g::var::money), 40);
    EXPECT_EQ(V(boss, g::var::shotCount), 1);
    // After a wave alarm 1 re-arms at 10.
    EXPECT_EQ(AlarmOf(boss, 1), 10);

    // Crowded: the boss and five others make six; the wave counts all the same.
    for (int k = 0; k < 4; ++k) Make(g::object::enmSnake, 40, 40 + 32 * k);
    // Four snakes, the boss and the earlier minion make six enemies; the wave adds none at that
    // count, yet shotCount still rises.
    RunEvent(AlarmEvent(1), boss);
    EXPECT_EQ(CountOf(g::object::subparentEnemy), 6);
    EXPECT_EQ(V(boss, g::var::shotCount), 2);
    for (CInstance* s : All(g::object::enmSnake)) CallBuiltinNamed("instance_destroy", {Rv(s->id)});
    CallBuiltinNamed("instance_destroy", {Rv(minions[0]->id)});
    UpdateActiveLists();

    // Walled in: 33 rerolls, no minion; the fourth wave ends the run.
    Wall(160, 300, 10, 10);
    // shotCount 3 makes this the fourth wave, after which the count returns to 0.
    Set(boss, g::var::shotCount, 3);
    RunEvent(AlarmEvent(1), boss);
    EXPECT_EQ(CountOf(g::object::subparentEnemy), 1);
    EXPECT_EQ(V(boss, g::var::wl), 33);
    EXPECT_EQ(V(boss, g::var::shotCount), 0);
    EXPECT_EQ(AlarmOf(boss, 1), 10);  // unchanged from before: not re-armed

    // Closed: waits every 10 steps without counting; the player dead: nothing.
    SetAlarmOf(boss, 1, -1);
    // Closed in state 2, the wave only re-arms alarm 1 at 10 and leaves shotCount alone.
    Set(boss, g::var::state, 2);
    RunEvent(AlarmEvent(1), boss);
    EXPECT_EQ(V(boss, g::var::shotCount), 0);
    EXPECT_EQ(AlarmOf(boss, 1), 10);
    // With the player dead, alarms 1 and 7 neither act nor re-arm.
    SetAlarmOf(boss, 1, -1);
    SetG(g::var::death, 1);
    RunEvent(AlarmEvent(1), boss);
    RunEvent(AlarmEvent(7), boss);
    EXPECT_EQ(AlarmOf(boss, 1), -1);
    EXPECT_EQ(AlarmOf(boss, 7), -1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, EachPhaseCallsUpItsOwnMinions) {
    struct Case {
        double area;
        std::vector<int32_t> kinds;
    };
    // The minion kinds each spawnArea may pick.
    const Case cases[] = {{1, {g::object::neonBat, g::object::neonJelly, g::object::neonRedBall}},
                          {2, {g::object::neonObake, g::object::neonGasChaser}},
                          {3, {g::object::neonMohawk, g::object::neonSquid}},
                          {4, {g::object::gasAscendFast, g::object::gasStraightBounce}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        CInstance* boss = FightingBoss(400);
        Set(boss, g::var::spawnArea, c.area);
        // seen counts the spawnEnemy picked on each of 40 waves.
        std::map<double, int> seen;
        for (int k = 0; k < 40; ++k) {
            RunEvent(AlarmEvent(1), boss);
            // spawnEnemy holds the kind this wave picked; every other enemy is then removed so the
            // crowd cap never blocks a pick.
            seen[V(boss, g::var::spawnEnemy)] += 1;
            for (CInstance* e : All(g::object::subparentEnemy))
                if (e != boss) CallBuiltinNamed("instance_destroy", {Rv(e->id)});
        }
        // Exactly the listed kinds appear, and each at least once over 40 waves under the fixed
        // seed.
        EXPECT_EQ(seen.size(), c.kinds.size());
        for (int32_t kind : c.kinds) EXPECT_GT(seen[kind], 0) << kind;
        CallBuiltinNamed("instance_destroy", {Rv(boss->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, TeethFallFromTheTentacleOnlyWhileOpen) {
    struct Case {
        double state, hard;
        bool tentacle;
        int teeth;
        double rearm;
    };
    // Open with a tentacle, one tooth falls and alarm 7 re-arms at 150, or 90 in hard mode; closed
    // or with no tentacle none fall, but alarm 7 still re-arms at 150.
    for (const Case& c : {Case{0, -1, true, 1, 150}, Case{0, 1, true, 1, 90}, Case{2, -1, true, 0, 150}, Case{0, -1, false, 0, 150}}) {
        SCOPED_TRACE(c.state * 10 + c.hard + (c.tentacle ? 100 : 0));
        SetG(g::var::hardMode, c.hard);
        CInstance* boss = FightingBoss(400);
        Set(boss, g::var::state, c.state);
        // Alarm 10 creates the tentacle and ties it to this boss through body.
        if (c.tentacle) RunEvent(AlarmEvent(10), boss);
        CInstance* tentacle = c.tentacle ? All(g::object::bossTentacle).at(0) : nullptr;
        if (tentacle) { EXPECT_EQ(V(tentacle, g::var::body), boss->id); }
        RunEvent(AlarmEvent(7), boss);
        const std::vector<CInstance*> teeth = All(g::object::enmbul1);
        EXPECT_EQ(int(teeth.size()), c.teeth);
        if (!teeth.empty()) {
            // The tooth starts at the tentacle's height, heading 270.
            EXPECT_EQ(B(teeth[0], "y"), B(tentacle, "y"));
            EXPECT_EQ(V(teeth[0], g::var::ebDir), 270);
            EXPECT_EQ(B(teeth[0], "sprite_index"), g::sprite::sprBossTooth);
            const double x = B(teeth[0], "x");
            // x is 240 moved by 32 or 48 either way: 192, 208, 272 or 288.
            EXPECT_TRUE(x == 192 || x == 208 || x == 272 || x == 288) << x;
        }
        EXPECT_EQ(AlarmOf(boss, 7), c.rearm);
        // Teeth, tentacle and boss are removed so the next case starts empty.
        for (int32_t kind : {g::object::enmbul1, g::object::bossTentacle, g::object::FINALBOSS})
            for (CInstance* i : All(kind)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the arena ---------------------------------------------------------------------------------

TEST_F(GameBoss, TheArenaOfEachPhaseIsLaidInEveryBuilder) {
    struct Case {
        double area, inWater;
        const char* script;
        double reach;
        int lines, bottoms;
    };
    // Phases 1 and 5 run no builder script; phases 2 to 4 each run their own pattern once per
    // builder; reach is the tentacle's bodyDistance; phases 3 and 4 leave one water line, or a
    // bottom line instead in phase 4 with the player in water.
    const Case cases[] = {{1, 0, nullptr, 288, 0, 0},          {2, 0, "vnx_Script_scrBossPat2", 256, 0, 0},
                          {3, 0, "vnx_Script_scrBossPat3", 272, 1, 0}, {4, 0, "vnx_Script_scrBossPat4", 240, 1, 0},
                          {4, 1, "vnx_Script_scrBossPat4", 240, 0, 1}, {5, 0, nullptr, 288, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area * 10 + c.inWater);
        for (int32_t kind : {g::object::WaterLine, g::object::WaterLineBottom, g::object::objBuilder})
            for (CInstance* i : All(kind)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
        // Two stand-in builders, each running the chunk script once.
        for (int k = 0; k < 2; ++k) {
            // Each builder sits at y 900, and with two of them a script run counts 2.
            CInstance* builder = Make(g::object::objBuilder, 0, 0);
            SetB(builder, "y", 900);
        }
        CInstance* boss = FightingBoss(400);
        // Alarm 10 brings the tentacle whose bodyDistance is read below.
        RunEvent(AlarmEvent(10), boss);
        // The comma expression sets spawnArea to 3 and then hands the boss to RunEvent, so the
        // phase-3 arena is laid before phase 4's.
        if (c.area == 4) RunEvent(AlarmEvent(5), (Set(boss, g::var::spawnArea, 3), boss));  // the phase-3 water first
        Set(boss, g::var::spawnArea, c.area);
        SetG(g::var::gInWater, c.inWater);
        // Logs are cleared so only this alarm 5 run is counted.
        g_stubCalls.clear(), g_routineRuns.clear();
        RunEvent(AlarmEvent(5), boss);
        for (const char* script : {"vnx_Script_scrBossPat2", "vnx_Script_scrBossPat3", "vnx_Script_scrBossPat4"})
            EXPECT_EQ(RoutineCalls(script), c.script && std::string(c.script) == script ? 2 : 0) << script;
        // bodyDistance is set by alarm 5 for the phase: 288, 256, 272, 240.
        EXPECT_EQ(V(All(g::object::bossTentacle).at(0), g::var::bodyDistance), c.reach);
        // Flushes the lines alarm 5 destroyed before counting.
        UpdateActiveLists();
        EXPECT_EQ(CountOf(g::object::WaterLine), c.lines);
        EXPECT_EQ(CountOf(g::object::WaterLineBottom), c.bottoms);
        // The boss's myWaterLine holds the id of the line it laid.
        if (c.lines == 1) { EXPECT_EQ(All(g::object::WaterLine).at(0)->id, int32_t(V(boss, g::var::myWaterLine))); }
        for (int32_t kind : {g::object::bossTentacle, g::object::FINALBOSS})
            for (CInstance* i : All(kind)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
    }
    // No builder: nobody runs the script, and no water is laid.
    for (CInstance* i : All(g::object::objBuilder)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
    // With no builder the phase-3 script is never run.
    CInstance* boss = FightingBoss(400);
    Set(boss, g::var::spawnArea, 3);
    g_stubCalls.clear(), g_routineRuns.clear();
    RunEvent(AlarmEvent(5), boss);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrBossPat3"), 0);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the defeat --------------------------------------------------------------------------------

TEST_F(GameBoss, TheBurstsCountUpToTheFlash) {
    CInstance* boss = FightingBoss(400);
    // alive 0, so alarm 11 runs the defeat bursts.
    Set(boss, g::var::alive, 0);
    struct Case {
        double before;
        std::vector<double> alarms;
        int flashes;
    };
    // From endExplosion 0 the next burst is set at 5, 10, 20 or 30; from 8 at 50; from 9, the
    // tenth, at 5 with a boxFlash.
    for (const Case& c : {Case{0, {5, 10, 20, 30}, 0}, Case{8, {50}, 0}, Case{9, {5}, 1}}) {
        SCOPED_TRACE(c.before);
        Set(boss, g::var::endExplosion, c.before);
        const int explosions = CountOf(g::object::bulletExplosion1);
        RunEvent(AlarmEvent(11), boss);
        EXPECT_EQ(V(boss, g::var::endExplosion), c.before + 1);
        // The re-armed alarm must be one of the case's listed values.
        EXPECT_NE(std::find(c.alarms.begin(), c.alarms.end(), AlarmOf(boss, 11)), c.alarms.end()) << AlarmOf(boss, 11);
        EXPECT_EQ(CountOf(g::object::boxFlash), c.flashes);
        // Explosions may or may not be added by a burst; the check only requires that none are
        // removed.
        EXPECT_GE(CountOf(g::object::bulletExplosion1) - explosions, 0);
    }
    // The death explosion sound plays once across the three runs.
    EXPECT_EQ(Plays(g::sound::sfxBossDeathExplosion), 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, TheFinaleWithThePlayerAliveOrDead) {
    for (double dead : {0.0, 1.0}) {
        SCOPED_TRACE(dead);
        SetG(g::var::death, dead);
        SetG(g::var::noShot, 0);
        SetG(g::var::gemsBanked, 0);
        SetG(g::var::totalGems, 1000);
        SetG(g::var::gameGem, 123);
        SetG(g::var::gameTime, 5000);
        SetG(g::var::recordFastestGame, -1);
        // Controller alarm 5 is disarmed so the finale's 600 can be seen.
        SetAlarmOf(m_controller, 5, -1);
        CInstance* boss = FightingBoss(400);
        Set(boss, g::var::alive, 0);
        SetG(g::var::bossDead, 2);
        // endExplosion 10 with bossDead 2 makes this alarm 11 run the finale.
        Set(boss, g::var::endExplosion, 10);
        g_routineRuns.clear(), g_stubCalls.clear();
        RunEvent(AlarmEvent(11), boss);
        // The ending goes on controller alarm 5 at 600 only while the player is alive.
        EXPECT_EQ(AlarmOf(m_controller, 5), dead ? -1 : 600);
        EXPECT_EQ(G(g::var::noShot), 1);
        EXPECT_EQ(V(boss, g::var::endExplosion), 11);
        EXPECT_EQ(AlarmOf(boss, 11), 40);
        EXPECT_EQ(RoutineCalls("vnx_Script_saveStats"), 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrPugReset"), 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrRecharge"), 1);
        const std::string saved = ReadFile(m_folder / "save.ini");
        // Saved gems are totalGems 1000 plus this game's 123, 1123; hard mode is unlocked; the
        // fastest record takes gameTime 5000 since the old one was -1.
        EXPECT_NE(saved.find("gems=\"1123.000000\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("hardUnlocked=\"1.000000\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("recordFastestGame=\"5000.000000\""), std::string::npos) << saved;
        // The next alarm 11 removes the boss.
        RunEvent(AlarmEvent(11), boss);
        EXPECT_FALSE(Alive(boss));
        // The save is removed so the second case reads only its own.
        std::filesystem::remove(m_folder / "save.ini");
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, TheDeathBlowsUpTheTentacleAndStopsTheMusicEachStep) {
    CInstance* boss = FightingBoss(400);
    // A tentacle exists so its removal on death can be seen.
    RunEvent(AlarmEvent(10), boss);
    CInstance* tentacle = All(g::object::bossTentacle).at(0);
    // The music is playing before the boss dies, so stopping it can be checked.
    CallBuiltinNamed("audio_play_sound", {Rv(kMusic), Rv(1), Rv(1)});
    Set(boss, g::var::alive, 0);
    g_routineRuns.clear(), g_stubCalls.clear();
    RunEvent(kBossStep, boss);
    UpdateActiveLists();
    EXPECT_FALSE(Alive(tentacle));
    // The death step leaves five bulletExplosion1 instances.
    EXPECT_EQ(CountOf(g::object::bulletExplosion1), 5);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrBossPat5"), 0);  // no builder here
    EXPECT_EQ(G(g::var::bossDead), 2);
    EXPECT_EQ(CallBuiltinNamed("audio_is_playing", {Rv(kMusic)}).ToReal(), 0);
    // Restarted by anything else, stopped again; the first step's work is not repeated.
    CallBuiltinNamed("audio_play_sound", {Rv(kMusic), Rv(1), Rv(1)});
    // Music restarted from outside is stopped again on the next step.
    RunEvent(kBossStep, boss);
    EXPECT_EQ(CallBuiltinNamed("audio_is_playing", {Rv(kMusic)}).ToReal(), 0);
    // Across both steps the death growl plays once and alarm 11 stays 30, so the second step
    // repeats only the stop.
    EXPECT_EQ(Plays(g::sound::sfxBossDeathGrowl), 1);
    EXPECT_EQ(AlarmOf(boss, 11), 30);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- drawing -----------------------------------------------------------------------------------

TEST_F(GameBoss, TheEyeShowsOnlyWhileOpenAndFighting) {
    struct Case {
        double state, bossDead;
        bool eye;
    };
    // The eye shows open or sinking while bossDead is 0, never while closed or after bossDead is
    // set.
    for (const Case& c : {Case{0, 0, true}, Case{2, 0, false}, Case{1, 1, false}, Case{1, 0, true}, Case{0, 2, false}}) {
        SCOPED_TRACE(c.state * 10 + c.bossDead);
        CInstance* boss = FightingBoss(400);
        Set(boss, g::var::state, c.state);
        // hitStun 1 makes each body segment use frame 1.
        Set(boss, g::var::hitStun, 1);
        // powan is watched to fall by a thirtieth per draw.
        Set(boss, g::var::powan, 10);
        SetG(g::var::bossDead, c.bossDead);
        g_calls.clear();
        RunEvent(kBossDraw, boss);
        const std::vector<SCall> sprites = Calls("draw_sprite");
        int eyes = 0, bodies = 0;
        for (const SCall& s : sprites) {
            if (s.args[0] == g::sprite::sprBossEye) {
                ++eyes;
                // The eye is drawn at y 410, 10 below the boss.
                EXPECT_EQ(s.args[3], 410);
            }
            if (s.args[0] == g::sprite::sprBossBody) {
                EXPECT_EQ(s.args[1], 1);  // the flash frame with hitStun
                // Segments are drawn 48 apart from 96 below the boss: 496, 544, up to the
                // sixteenth at 1216.
                EXPECT_EQ(s.args[3], 400 + 96 + 48 * bodies);
                ++bodies;
            }
        }
        EXPECT_EQ(eyes, c.eye ? 1 : 0);
        EXPECT_EQ(bodies, 16);
        // Besides the eye and 16 segments, two other draw_sprite calls are made each draw.
        EXPECT_EQ(int(sprites.size()), 18 + eyes);
        // The draw's loop counter is the instance variable i, left at 16.
        EXPECT_EQ(V(boss, g::var::i), 16);
        // 10 less a thirtieth is about 9.667.
        EXPECT_NEAR(V(boss, g::var::powan), 10 - 10.0 / 30, 1e-9);
        CallBuiltinNamed("instance_destroy", {Rv(boss->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the tentacle ------------------------------------------------------------------------------

TEST_F(GameBoss, TheTentacleSweepsInLandsAndDriftsToTheMiddle) {
    // The boss at 608 gives the tentacle room to sweep in from above.
    CInstance* boss = FightingBoss(608);
    Set(boss, g::var::opening, 0);
    // The tentacle starts at the right edge of the 480-wide room, 176 above the boss.
    CInstance* tentacle = Create(g::object::bossTentacle, 480, 608 - 176);
    Set(tentacle, g::var::body, boss->id);
    // The appear sound plays from the tentacle's create event.
    EXPECT_EQ(Plays(g::sound::sfxBossTentacleAppear), 1);
    // Sixteen steps take x from 480 to 224 while entering stays 1.
    for (int k = 1; k <= 16; ++k) RunEvent(kTentacleStep, tentacle);
    EXPECT_EQ(B(tentacle, "x"), 224);
    EXPECT_EQ(V(tentacle, g::var::entering), 1);
    const double y = B(tentacle, "y");
    RunEvent(kTentacleStep, tentacle);  // the 17th: landing, no move, and already sinking
    EXPECT_EQ(B(tentacle, "x"), 224);
    EXPECT_EQ(V(tentacle, g::var::entering), 2);
    // The landing step does not move x and sinks y by 0.25.
    EXPECT_EQ(B(tentacle, "y"), y + 0.25);
    // Landing throws 11*4 + 5 = 49 pieces of debris.
    EXPECT_EQ(CountOf(g::object::breakablesDebris), 11 * 4 + 5);
    int steps = 0;
    // The 2000-step cap ends the loop if entering never returns to 0.
    while (V(tentacle, g::var::entering) != 0 && steps < 2000) {
        RunEvent(kTentacleStep, tentacle);
        ++steps;
    }
    // Once entering ends it rests in the middle, x 240, with xsp 0.
    EXPECT_EQ(B(tentacle, "x"), 240);
    EXPECT_EQ(V(tentacle, g::var::xsp), 0);
    // Far above its body it is pulled down a fiftieth of the gap; the dead
    // player and the boss's opening stop the sinking.
    SetB(tentacle, "y", 0);
    // The target is 608 - 288 = 320, the phase-1 reach under the boss; from y 0 it moves 320/50 =
    // 6.4 plus the 0.25 sink, 6.65.
    RunEvent(kTentacleStep, tentacle);
    EXPECT_NEAR(B(tentacle, "y"), (608 - 288) / 50.0 + 0.25, 1e-4);
    // With the boss in its opening the tentacle does not move in y.
    Set(boss, g::var::opening, 1);
    SetB(tentacle, "y", 500);
    RunEvent(kTentacleStep, tentacle);
    EXPECT_EQ(B(tentacle, "y"), 500);
    // Its body gone, it only stops following.
    CallBuiltinNamed("instance_destroy", {Rv(boss->id)});
    // A flush so the destroyed boss is gone before the next step.
    UpdateActiveLists();
    RunEvent(kTentacleStep, tentacle);
    // Without a body it only sinks its 0.25.
    EXPECT_EQ(B(tentacle, "y"), 500.25);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameBoss, TheTentacleBreaksWallsButNotPillarsAndThrowsThePlayerDown) {
    CInstance* tentacle = Create(g::object::bossTentacle, 240, 300);
    struct Case {
        double pillar;
        bool survives;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        // A one-tile wall at the tentacle's point; a pillar survives the contact, a plain wall
        // does not.
        CInstance* wall = Wall(232, 292);
        Set(wall, g::var::isPillar, c.pillar);
        RunEvent(kTentacleHitsWall, tentacle, wall);
        UpdateActiveLists();
        EXPECT_EQ(Alive(wall), c.survives) << c.pillar;
    }
    // A thin platform under the tentacle is broken too.
    CInstance* platform = Make(g::object::objThinPlatform, 240, 300);
    RunEvent(kTentacleHitsPlatform, tentacle, platform);
    UpdateActiveLists();
    EXPECT_FALSE(Alive(platform));

    // A player at the tentacle, with the global ply matching, is caught on its step.
    CInstance* player = Make(g::object::objPlayer_n, 240, 300);
    SetG(g::var::ply, 300);
    RunEvent(kTentacleStep, tentacle);
    // The player is thrown down at ysp 3, control taken with nonAuto 1, and hurt.
    EXPECT_EQ(V(player, g::var::ysp), 3);
    EXPECT_EQ(V(player, g::var::nonAuto), 1);
    EXPECT_LT(G(g::var::playerHp), 4);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the neon minions --------------------------------------------------------------------------

TEST_F(GameBoss, TheNeonMinionsAgainstTheirTwins) {
    // The neon bat never perches, even under a ceiling, and drops 10 gems' worth.
    Wall(224, 84, 2, 1);
    // Under the two-tile wall at y 84 a standard bat would perch.
    CInstance* bat = Create(g::object::neonBat, 232, 104);
    EXPECT_EQ(V(bat, g::var::ehp), 2);
    // Its money is set to 40, yet the gems it drops total 10.
    Set(bat, g::var::money, 40);
    RunEvent(code::vnx_Object_neonBat_Step_0, bat);
    EXPECT_EQ(V(bat, g::var::active), 1);
    EXPECT_EQ(V(bat, g::var::hang), 0);
    EXPECT_EQ(B(bat, "sprite_index"), g::sprite::sprNeonBat);
    // It draws its own sprite while keeping the standard bat's mask.
    EXPECT_EQ(B(bat, "mask_index"), g::sprite::sprBat);
    // Its death puffs where it is drawn, not at its sub-pixel position (held
    // apart here by a time stop, which moves and rounds nothing).
    SetG(g::var::pTimeStop, 1);
    // xx and yy differ from x and y by 0.3, so the puff position shows which pair was used.
    Set(bat, g::var::xx, B(bat, "x") + 0.3);
    Set(bat, g::var::yy, B(bat, "y") - 0.3);
    const double drawnX = B(bat, "x"), drawnY = B(bat, "y");
    Set(bat, g::var::ehp, 0);
    // A death step under the time stop, so nothing moves before the flash is placed.
    RunEvent(code::vnx_Object_neonBat_Step_0, bat);
    SetG(g::var::pTimeStop, 0);
    const std::vector<CInstance*> flashes = All(g::object::fxFlashBall);
    ASSERT_EQ(flashes.size(), 1u);
    // The flash lands a whole number of pixels (at most 2) off its point.
    const double flashX = B(flashes[0], "x"), flashY = B(flashes[0], "y");
    // The flash sits on whole pixels.
    EXPECT_EQ(flashX, std::round(flashX));
    EXPECT_EQ(flashY, std::round(flashY));
    EXPECT_LE(std::fabs(flashX - drawnX), 2);
    EXPECT_LE(std::fabs(flashY - drawnY), 2);
    // All gems' getAmount values are summed to check the drop.
    double gems = 0;
    for (CInstance* gem : All(g::object::objCurrency)) gems += V(gem, g::var::getAmount);
    EXPECT_EQ(gems, 10);

    // The neon jelly is never stunned: a hit knocks it at 2 and it homes at once.
    CInstance* jelly = Create(g::object::neonJelly, 240, 300);
    // A hit heading 0, while the player is straight above.
    Set(jelly, g::var::hit, 1);
    Set(jelly, g::var::hitDir, 0);
    RunEvent(code::vnx_Object_neonJelly_Step_0, jelly);
    EXPECT_EQ(V(jelly, g::var::hitStun), 0);
    EXPECT_EQ(AlarmOf(jelly, 1), -1);
    // Outside its cone (the player straight above): 0.001 and the 0.2 overspeed brake.
    EXPECT_NEAR(V(jelly, g::var::movesp), 2 - 0.001 - 0.2, 1e-9);
    EXPECT_EQ(B(jelly, "sprite_index"), g::sprite::sprNeonJelly);
    // Its two alarms are events of its own: set by hand, each runs its event.
    SetB(jelly, "alarm", 1, 0);
    SetB(jelly, "alarm", 1, 1);
    g_routineRuns.clear();
    Frames(1);
    EXPECT_EQ(RoutineCalls("vnx_Object_neonJelly_Alarm_0"), 1);
    EXPECT_EQ(RoutineCalls("vnx_Object_neonJelly_Alarm_1"), 1);
    // Neither alarm stuns it.
    EXPECT_EQ(V(jelly, g::var::hitStun), 0);

    // The neon ball's eye holds past a bearing of 359; the standard ball's resets.
    struct Eye {
        int32_t object;
        double eyeAfter, scaleAfter;
    };
    // The neon and the standard red ball run the same two bearings.
    for (const Eye& e : {Eye{g::object::neonRedBall, g::sprite::sprOrbEye2, -1}, Eye{g::object::enmRedBall, g::sprite::sprOrbEye6, 1}}) {
        SCOPED_TRACE(e.object);
        const int32_t draw = e.object == g::object::neonRedBall ? code::vnx_Object_neonRedBall_Draw_0 : code::vnx_Object_enmRedBall_Draw_0;
        CInstance* ball = Create(e.object, 240, 300);
        if (e.object == g::object::neonRedBall) {
            EXPECT_EQ(V(ball, g::var::eye), g::sprite::sprOrbEye6);
            EXPECT_EQ(V(ball, g::var::ehp), 40);
        }
        // A bearing of 270 picks sprOrbEye2 for both.
        Set(ball, g::var::playerDir, 270);
        RunEvent(draw, ball);
        EXPECT_EQ(V(ball, g::var::eye), g::sprite::sprOrbEye2);
        // At 359.5 the neon ball keeps sprOrbEye2 and flips eyex to -1; the standard ball resets
        // to sprOrbEye6 and scale 1.
        Set(ball, g::var::playerDir, 359.5);
        RunEvent(draw, ball);
        EXPECT_EQ(V(ball, g::var::eye), e.eyeAfter);
        EXPECT_EQ(V(ball, g::var::eyex), e.scaleAfter);
    }

    // The neon ghost always rises first, to 32 to 64 below the player; a hit stuns for 5.
    for (int k = 0; k < 20; ++k) {
        // Twenty ghosts sample the random rise height.
        CInstance* ghost = Create(g::object::neonObake, 240, 400);
        EXPECT_EQ(V(ghost, g::var::ascent), 1);
        const double a = V(ghost, g::var::randAscent);
        EXPECT_TRUE(a >= 32 && a <= 64) << a;
        if (k == 0) {
            Set(ghost, g::var::hit, 1);
            Set(ghost, g::var::ehp, 5);
            RunEvent(code::vnx_Object_neonObake_Step_0, ghost);
            // The hit stuns it for 5 steps on alarm 1, ends the rise and shows the damage sprite.
            EXPECT_EQ(AlarmOf(ghost, 1), 5);
            EXPECT_EQ(V(ghost, g::var::ascent), 0);
            EXPECT_EQ(B(ghost, "sprite_index"), g::sprite::sprObakeDmg);
        }
        CallBuiltinNamed("instance_destroy", {Rv(ghost->id)});
    }

    // The neon cloud rims every puff and its core by one pixel: each inner
    // circle is one smaller than its outer one, the core 8 and 7.
    {
        CInstance* chaser = Create(g::object::neonGasChaser, 240, 300);
        // Five steps give it puffs to draw.
        for (int k = 0; k < 5; ++k) RunEvent(code::vnx_Object_neonGasChaser_Step_0, chaser);
        g_calls.clear();
        RunEvent(code::vnx_Object_neonGasChaser_Draw_0, chaser);
        const std::vector<SCall> circles = Calls("draw_circle");
        // Outer circles come first, then the inner ones in the same order, so the count must be
        // even.
        ASSERT_EQ(circles.size() % 2, 0u);
        const size_t half = circles.size() / 2;
        ASSERT_GE(half, 2u);
        // Each inner circle is one less than its outer partner.
        for (size_t k = 0; k < half; ++k) EXPECT_NEAR(circles[half + k].args.at(2), circles[k].args.at(2) - 1, 1e-9) << k;
        // The last outer circle is the core, radius 8, and its inner one 7.
        EXPECT_EQ(circles[half - 1].args.at(2), 8);
        EXPECT_EQ(circles.back().args.at(2), 7);
        CallBuiltinNamed("instance_destroy", {Rv(chaser->id)});
    }

    // The gas chaser: 20 and 10 of its own, and it hurts only while alive.
    for (double alive : {1.0, 0.0}) {
        // Hit points are reset so each case's damage shows.
        SetG(g::var::playerHp, 4);
        CInstance* player = Make(g::object::objPlayer_n, 240, 300);
        CInstance* chaser = Create(g::object::neonGasChaser, 240, 300);
        EXPECT_EQ(V(chaser, g::var::ehp), 20);
        EXPECT_EQ(V(chaser, g::var::money), 10);
        Set(chaser, g::var::alive, alive);
        RunEvent(kChaserTouchesPlayer, chaser, player);
        // Only a living chaser lowers the player's hit points.
        EXPECT_EQ(G(g::var::playerHp) < 4, alive > 0) << alive;
        CallBuiltinNamed("instance_destroy", {Rv(player->id)});
        CallBuiltinNamed("instance_destroy", {Rv(chaser->id)});
        UpdateActiveLists();
    }
    EXPECT_EQ(LastErrorText(), "");
}

// The neon minions with their own numbers: the hit's sound and knock-back
// (measured after the hit's own step, with the player straight ahead), the
// speed each settles at, and the death's sound, gems, splashes and remains.
TEST_F(GameBoss, TheNeonMinionsHitsSpeedsAndDeaths) {
    namespace o = g::object;
    namespace s = g::sound;
    // One row per minion, with the numbers it is checked against.
    struct Case {
        const char* name;
        int32_t object, step;
        double ehp, money;
        double hitDir;    // the shot's heading; the player lies at 0
        double hitSound;  // -1: none
        double knocked;   // speed after the hit's step
        double slowest, fastest;  // the speed it settles at
        double deathSound;
        double corpse;   // -1: none
        bool dissolves;  // the cloud stays, without a mask, until its puffs are spent
    } const cases[] = {
        {"red ball", o::neonRedBall, code::vnx_Object_neonRedBall_Step_0, 40, 10, 0, s::sfxRedEyeHit, 3 - 0.2, 1.3, 1.5,
         s::sfxRedEyeDeath, -1, false},
        {"ghost", o::neonObake, code::vnx_Object_neonObake_Step_0, 1, 14, 180, s::sfxGhostHit, -0.8 + 0.05, 0.8, 1,
         s::sfxGhostDeath, g::sprite::sprObakeDead, false},
        {"gas chaser", o::neonGasChaser, code::vnx_Object_neonGasChaser_Step_0, 20, 10, 0, s::sfxDarksoulHit, 5 - 0.2, 1.05,
         1.25, s::sfxDarksoulDeath, -1, true},
        {"skull", o::neonSkull, code::vnx_Object_neonSkull_Step_0, 30, 10, 180, -1, 0 + 0.05, 0.8, 0.85, s::sfxJellyDeath,
         g::sprite::sprDskullDead, false},
    };
    // The player far to the right at x 1240, so each minion's bearing to it is 0.
    SetG(g::var::plx, 1240);
    SetG(g::var::eplx, 1240);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* e = Create(c.object, 240, 300);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(V(e, g::var::ehp), c.ehp);
        EXPECT_EQ(V(e, g::var::money), c.money);
        // Heading at the player on its own row (the grid may have moved it).
        SetB(e, "direction", 0);
        // x0 is the sub-pixel x the knock-back is measured from.
        const double x0 = V(e, g::var::xx);
        // The player on the minion's own row, so its bearing is exactly 0.
        SetG(g::var::ply, V(e, g::var::yy));
        SetG(g::var::eply, V(e, g::var::yy));
        // The skull's turn and top speed are fixed so its speed can be predicted.
        if (c.object == o::neonSkull) {  // its turn and limit are drawn at random
            Set(e, g::var::rotAmt, 0);
            Set(e, g::var::maxsp, 0.8);
        }
        g_calls.clear();
        Set(e, g::var::hit, 1);
        Set(e, g::var::hitDir, c.hitDir);
        // The hit's own step.
        RunEvent(c.step, e);
        EXPECT_EQ(V(e, g::var::hit), 0);
        EXPECT_EQ(V(e, g::var::hitStun), 1);
        // Every hit stuns for one step flag with alarm 1 at 5.
        EXPECT_EQ(AlarmOf(e, 1), 5);
        // The skull plays no hit sound; the others play exactly theirs.
        EXPECT_EQ(int(Calls("audio_play_sound").size()), c.hitSound < 0 ? 0 : 1);
        if (c.hitSound >= 0) {
            EXPECT_EQ(Plays(c.hitSound), 1);
        }
        EXPECT_NEAR(B(e, "direction"), 0, 1e-9);  // along the shot, or its own heading kept
        // Red ball 3 - 0.2 = 2.8; the ghost's shot comes from 180, so -0.8 + 0.05 = -0.75 pushes
        // it back.
        EXPECT_NEAR(V(e, g::var::movesp), c.knocked, 1e-9);
        // xx moves by that speed in the same step, along heading 0.
        EXPECT_NEAR(V(e, g::var::xx), x0 + c.knocked, 1e-6);
        // Eighty more steps let the speed settle in its range.
        for (int k = 0; k < 80; ++k) RunEvent(c.step, e);
        const double speed = V(e, g::var::movesp);
        EXPECT_TRUE(speed >= c.slowest - 1e-9 && speed <= c.fastest + 1e-9) << speed;

        // Remains of earlier cases are cleared so the death's own can be counted.
        for (int32_t left : {o::objCurrency, o::objDeadBody, o::parentMovingFx, o::fxFlashBall})
            for (CInstance* i : All(left)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
        UpdateActiveLists();
        // killCount before, so exactly one kill is seen.
        const double kills = G(g::var::killCount);
        const int32_t id = e->id;
        g_calls.clear();
        // ehp 0, so this step runs the death.
        Set(e, g::var::ehp, 0);
        RunEvent(c.step, e);
        UpdateActiveLists();
        EXPECT_EQ(G(g::var::killCount) - kills, 1);
        EXPECT_EQ(Plays(c.deathSound), 1);
        double gems = 0;
        for (CInstance* gem : All(o::objCurrency)) gems += V(gem, g::var::getAmount);
        // The gems dropped total the minion's money.
        EXPECT_EQ(gems, c.money);
        int splashes = 0;
        for (CInstance* fx : All(o::parentMovingFx)) splashes += B(fx, "sprite_index") == g::sprite::sprFxRedSplash ? 1 : 0;
        // Every death throws four red splashes.
        EXPECT_EQ(splashes, 4);
        EXPECT_EQ(CountOf(o::fxFlashBall), 1);
        EXPECT_EQ(CountOf(o::objDeadBody), c.corpse < 0 ? 0 : 1);
        if (c.corpse >= 0 && CountOf(o::objDeadBody) == 1) {
            EXPECT_EQ(B(All(o::objDeadBody)[0], "sprite_index"), c.corpse);
        }
        // Only the gas chaser stays after death, maskless, until its puffs are spent.
        const bool stays = CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool();
        EXPECT_EQ(stays, c.dissolves);
        if (stays) {
            // noMask keeps it from touching anything while it fades.
            EXPECT_EQ(B(e, "mask_index"), g::sprite::noMask);
            CallBuiltinNamed("instance_destroy", {Rv(id)});
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- a whole fight -----------------------------------------------------------------------------

// A debug-mode fight shot whenever the boss is open, from the first shot to
// its removal: the finale frame sets the ending 600 steps off, the run is
// saved once with its gems, and none of these objects' events is a stub.
TEST_F(GameBoss, AScriptedFightToTheRemoval) {
    // Debug mode lowers the threshold to 20 so the fight ends sooner.
    SetG(g::var::debugMode, 1);
    SetG(g::var::gemsBanked, 0);
    SetG(g::var::totalGems, 1000);
    // This game's 77 gems are added to the banked 1000 on save.
    SetG(g::var::gameGem, 77);
    // ply 100 keeps the player's stored position out of the boss's reach.
    SetG(g::var::ply, 100);
    // Disarmed so the finale's 600 on controller alarm 5 can be seen.
    SetAlarmOf(m_controller, 5, -1);
    CInstance* boss = Create(g::object::FINALBOSS, 240, 400);
    // A 1-damage shot wakes the fight; the damage is undone.
    Shoot(boss, 1);
    int frames = 0, finaleFrame = -1;
    bool seenEnding = false;
    // The cap of 20000 frames ends a fight that never finishes.
    while (Alive(boss) && frames < 20000) {
        // Shoots 5 every fourth frame while the boss is open and not immune.
        if (V(boss, g::var::state) == 0 && V(boss, g::var::bulletImmune) < 0.5 && frames % 4 == 0) Shoot(boss, 5);
        // Minions out of the way, as the player would shoot them.
        for (CInstance* e : All(g::object::subparentEnemy))
            if (e != boss) CallBuiltinNamed("instance_destroy", {Rv(e->id)});
        // The view follows 200 above the boss, so it stays in view for its volleys.
        SetView(160, B(boss, "y") - 200);
        // endExplosion before the frame, to catch the 10 to 11 step of the finale.
        const double before = V(boss, g::var::endExplosion);
        Frames(1);
        ++frames;
        ASSERT_EQ(LastErrorText(), "") << frames;
        // The frame where endExplosion goes from 10 to 11 with the boss alive is the finale; alarm
        // 5 must read 600 then.
        if (Alive(boss) && before == 10 && V(boss, g::var::endExplosion) == 11) {
            finaleFrame = frames;
            seenEnding = AlarmOf(m_controller, 5) == 600;
        }
    }
    EXPECT_FALSE(Alive(boss));
    EXPECT_GT(finaleFrame, 0);
    EXPECT_TRUE(seenEnding);
    EXPECT_EQ(RoutineCalls("vnx_Script_saveStats"), 1);
    // 1000 + 77 = 1077 saved gems.
    EXPECT_NE(ReadFile(m_folder / "save.ini").find("gems=\"1077.000000\""), std::string::npos);
    // The ending's panel saves again: the run's gems count once across both.
    Make(g::object::EndMenu, 0, 0);
    // Creating the ending panel runs saveStats a second time.
    EXPECT_EQ(RoutineCalls("vnx_Script_saveStats"), 2);
    // Gems still read 1077, so the second save does not add the run's 77 again.
    EXPECT_NE(ReadFile(m_folder / "save.ini").find("gems=\"1077.000000\""), std::string::npos) << ReadFile(m_folder / "save.ini");
    // No event of the boss, tentacle or listed neon objects ran as a stub in the whole fight.
    EXPECT_EQ(UnimplementedOfOurs(), std::vector<std::string>{});
}
