// The level objects of the shaft on the headless runner: the hard-mode pulse,
// the wall eraser and the tile picker, spikes and spike traps, gates and their
// switches, shootable props, gem blocks, torches, decorations, time fields,
// lasers, spawner objects, crumble blocks and bombs, limbo debris and the
// void ambience; and seeded levels played to their exit. Each case builds a
// small fixture of walls and a player; events run directly where the case is
// about one step, frames where it is about time. Sounds and drawing go
// through recording stand-ins of the built-ins.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "GameAccess.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

using namespace game;
using gametest::B;
using gametest::Rv;
using gametest::RunEvent;
using gametest::RunScript;
using gametest::SetB;
using gametest::SetG;

// Checks level objects by running their events or whole frames on a runner whose sound and drawing
// built-ins are replaced by Record, which appends each call's name and numeric arguments to
// g_calls for Calls, Sounds and Played to search. Instances come from Make, which notes each new
// id in g_made so Alive can still ask instance_exists after a destroy, while All returns the
// non-null instances of an object sorted by id. LevelObjects empties the room, fixes the seed and
// resets the globals the objects read, and clears the call logs only after that setup, so each
// case sees only its own calls. LevelPlay instead enters the main room with a chosen area, level,
// hardness and seed and carries the player down until the room changes. G and V read an unset or
// undefined value as 0.
double G(int32_t slot) {
    const SValue v = gametest::Global(slot);
    return v.Kind() == VALUE_UNSET || v.Kind() == VALUE_UNDEFINED ? 0 : v.ToReal();
}
double V(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = gametest::Var(instance, slot, index);
    return v.Kind() == VALUE_UNSET || v.Kind() == VALUE_UNDEFINED ? 0 : v.ToReal();
}
void Set(CInstance* instance, int32_t slot, double value) { gametest::Set(instance, slot, value); }

// ---- recording stand-ins ---------------------------------------------------------------------

struct SCall {
    std::string name;
    std::vector<double> args;
};
// Every recorded call, in order. SetUp clears it, and cases clear it again just before the step
// they check, so counts and last entries cover only that step.
std::vector<SCall> g_calls;
double g_playing = 0;  // what audio_is_playing answers

// The position of each name is the template argument of the Record instance that answers it, so
// this list and the index sequence InstallRecorder expands over must stay in step.
constexpr const char* kRecorded[] = {"audio_play_sound", "audio_sound_gain", "audio_stop_sound", "audio_pause_sound",
                                     "audio_resume_sound", "audio_is_playing", "draw_sprite", "draw_sprite_ext",
                                     "draw_self", "draw_circle"};
// String arguments are logged as 0 so every argument fits a double. audio_play_sound answers 9000
// plus the log size, e.g. 9003 when it is the third logged call, so each started sound gets a
// distinct handle that later gain or stop calls can be matched to. audio_is_playing answers
// whatever g_playing holds; every other name answers 0.
template <int N>
void Record(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SCall c{kRecorded[N], {}};
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i].Kind() == VALUE_STRING ? 0 : args[i].ToReal());
    g_calls.push_back(c);
    if (c.name == "audio_play_sound") result.SetReal(9000 + double(g_calls.size()));
    else if (c.name == "audio_is_playing") result.SetReal(g_playing);
    else result.SetReal(0);
}
// The fold expression calls Function_Replace once per index, binding kRecorded[N] to Record<N>, so
// an index sequence as long as kRecorded covers every name.
template <int... N>
void InstallRecorder(std::integer_sequence<int, N...>) {
    (Function_Replace(kRecorded[N], &Record<N>), ...);
}
// Keeps the order of the log, so front and back are the first and latest call of that name.
std::vector<SCall> Calls(const std::string& name) {
    std::vector<SCall> out;
    for (const SCall& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}
// The sounds started, by their ids.
std::vector<double> Sounds() {
    std::vector<double> out;
    // A call with no arguments is listed as -1.
    for (const SCall& c : Calls("audio_play_sound")) out.push_back(c.args.empty() ? -1 : c.args[0]);
    return out;
}
bool Played(double sound) {
    const std::vector<double> s = Sounds();
    return std::find(s.begin(), s.end(), sound) != s.end();
}

// ---- instances -------------------------------------------------------------------------------

std::map<const CInstance*, int32_t> g_made;
// Only a non-null result is noted, keyed by pointer with the id it had when made.
CInstance* Make(int32_t object, double x, double y) {
    CInstance* made = gametest::Make(object, x, y);
    if (made) g_made[made] = made->id;
    return made;
}
// Nulls are dropped and the rest sorted by id, so index 0 and back() pick the same instances
// however the runner lists them; the cases read back() as the most recently made.
std::vector<CInstance*> All(int32_t object) {
    std::vector<CInstance*> found = gametest::All(object);
    found.erase(std::remove(found.begin(), found.end(), nullptr), found.end());
    std::sort(found.begin(), found.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
    return found;
}
// Asks by the id noted at creation when the pointer came from Make, else by the instance's own id,
// and leaves the answer to the runner's instance_exists.
bool Alive(const CInstance* instance) {
    const auto made = g_made.find(instance);
    const double id = made != g_made.end() ? made->second : instance->id;
    return CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool();
}
void Destroy(CInstance* instance) { CallBuiltinNamed("instance_destroy", {Rv(instance->id)}); }
// All builds its own vector first, so destroying while walking it does not disturb the walk.
void Clear(int32_t object) {
    for (CInstance* p : All(object)) Destroy(p);
}
CInstance* Wall(double x, double y) { return Make(object::objWall_n, x, y); }
int Count(int32_t object) { return int(All(object).size()); }
// The gems in play and their total worth.
std::pair<int, double> Gems() {
    double worth = 0;
    const std::vector<CInstance*> gems = All(object::objCurrency);
    // Summing getAmount lets a case check a payout however it was split across gems.
    for (CInstance* g : gems) worth += V(g, var::getAmount);
    return {int(gems.size()), worth};
}
// Both effect parents are searched, moving and non-looping, because a case only knows the sprite a
// flash, smoke or burst uses.
std::vector<CInstance*> Effects(double sprite) {
    std::vector<CInstance*> out;
    for (CInstance* fx : All(object::parentMovingFx))
        if (B(fx, "sprite_index") == sprite) out.push_back(fx);
    for (CInstance* fx : All(object::parentNoloopFx))
        if (B(fx, "sprite_index") == sprite) out.push_back(fx);
    return out;
}

// Fixture for cases about one object: each starts from an emptied room, seed 11 and zeroed level
// globals, holding only the player and walls the case makes.
class LevelObjects : public GameStart {
protected:
    // The order matters: the base setup and Start come first, the recorder is installed only after
    // one frame, and the call logs are cleared last.
    void SetUp() override {
        GameStart::SetUp();
        g_calls.clear();
        g_made.clear();
        g_playing = 0;
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        // This frame runs before InstallRecorder, so any sound or drawing in it goes to the real
        // built-ins and never reaches g_calls.
        Frames(1);
        InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
        // A fixed seed makes every rolled choice repeat between runs; cases that test a rate
        // reseed themselves per trial.
        ClearRoom();
        Reseed(11);
        // Globals the objects read are zeroed; then spikes hurt by 1, the player has 4 hp and the
        // air is full at 100, values several cases compare against.
        for (int32_t slot : {var::area, var::level, var::hardMode, var::pTimeStop, var::hardSpikeActivate, var::lowSpec, var::ending,
                             var::playerDamaged, var::death, var::pugExplodingKnees, var::pugGravsuit, var::playStyle, var::easter,
                             var::noBgm})
            SetG(slot, 0);
        SetG(var::spikeDmg, 1);
        SetG(var::playerHp, 4);
        SetG(var::oxygen, 100);
        // Setup may itself have logged calls, stub calls or routine runs; clearing them here
        // leaves each case only its own.
        g_calls.clear();
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // No room walls, players, props or effects in the way.
    void ClearRoom() {
        // Each of these objects or parents is emptied, then one frame runs before the case builds
        // its own fixture.
        for (int32_t object : {object::objPlayer_n, object::sParentSolid, object::parentShootableThing, object::parentPBullet,
                               object::parentTimeField, object::objCurrency, object::parentMovingFx, object::parentNoloopFx})
            Clear(object);
        Frames(1);
    }
    // A player standing still at (x, y) that the test moves by hand.
    CInstance* Player(double x, double y, double ysp = 0, bool grounded = false) {
        // Position is set again after creation and copied into plx and ply, the globals the void
        // ambience case drives on their own; both speeds are zeroed and grounded set as asked.
        CInstance* p = Make(object::objPlayer_n, x, y);
        SetB(p, "x", x);
        SetB(p, "y", y);
        Set(p, var::ysp, ysp);
        Set(p, var::xsp, 0);
        Set(p, var::grounded, grounded ? 1 : 0);
        SetG(var::plx, x);
        SetG(var::ply, y);
        return p;
    }
    // Both count runs of a routine since g_routineRuns was last cleared, which is why cases clear
    // it before each event they judge.
    int Hurts() const { return RoutineCalls("vnx_Script_scrTypicalDamage"); }
    int Bounces() const { return RoutineCalls("vnx_Script_scrFjump"); }
    static double CameraOf(const char*) { return 0; }
};

// ---- the hard-mode pulse -----------------------------------------------------------------------

TEST_F(LevelObjects, ThePulseRisesOneFrameInEveryHundredAndFiftyOneAndKeepsItsRhythmInATimeStop) {
    SetG(var::hardSpikeActivate, 1);  // left raised by a level that ended on the pulse
    CInstance* pulse = Make(object::hardSpikeController, 0, 0);
    EXPECT_EQ(G(var::hardSpikeActivate), 0) << "a new level starts with the signal lowered";
    std::vector<int> raised;
    // Time stops during frames 201 to 319. The raises at 150, 301 and 452 are 151 frames apart on
    // both sides of the stop, so the stop neither pauses nor resets the count.
    for (int frame = 1; frame <= 460; ++frame) {
        SetG(var::pTimeStop, frame > 200 && frame < 320 ? 1 : 0);
        Frames(1);
        if (G(var::hardSpikeActivate) > 0.5) raised.push_back(frame);
    }
    EXPECT_EQ(raised, (std::vector<int>{150, 301, 452}));
    SetG(var::hardSpikeActivate, 1);
    RunEvent(code::vnx_Object_hardSpikeController_Other_5, pulse);
    EXPECT_EQ(G(var::hardSpikeActivate), 0) << "leaving the level lowers it";
}

// ---- the wall eraser and the tile picker ------------------------------------------------------

TEST_F(LevelObjects, TheEraserTrailsTheCameraAndRemovesTheWallsItCovers) {
    struct Case {
        double camy, lowSpec, y0, y1;
    } const cases[] = {
        {1000, 0, 700, 716}, {1000, 0, 729, 729}, {1000, 0, 728, 744}, {1000, 1, 792, 808},
        {1000, 1, 793, 793}, {1000, 0, 1200, 1200}, {1000, 0, 700.4, 716},
    };
    Clear(object::parentCamera);
    CInstance* camera = Make(object::parentCamera, 240, 0);
    // With the camera at y 1000 the eraser moves 16 down only while its y is below 729, or below
    // 793 in low spec: 728 goes to 744, 729 stays, 792 goes to 808, 793 stays, 1200 stays. It
    // rounds first, so 700.4 ends at 716. In every case x takes the camera's 260.
    for (const Case& c : cases) {
        SetG(var::lowSpec, c.lowSpec);
        CInstance* eraser = Make(object::objDitherAbove, 544, c.y0);
        SetB(camera, "x", 260);
        SetB(camera, "y", c.camy);
        RunEvent(code::vnx_Object_objDitherAbove_Step_1, eraser);
        EXPECT_EQ(B(eraser, "x"), 260) << c.y0;
        EXPECT_EQ(B(eraser, "y"), c.y1) << c.y0 << " low " << c.lowSpec;
        Destroy(eraser);
    }
    // No camera: nothing to trail, no error.
    Destroy(camera);
    // Without a camera only the rounding is left: 100.6 becomes 101 and x stays 544.
    CInstance* eraser = Make(object::objDitherAbove, 544, 100.6);
    RunEvent(code::vnx_Object_objDitherAbove_Step_1, eraser);
    EXPECT_EQ(B(eraser, "x"), 544);
    EXPECT_EQ(B(eraser, "y"), 101);
    // With the ending flag set, the eraser's own step removes it; the flag is lowered again so
    // later steps run as normal.
    SetG(var::ending, 1);
    RunEvent(code::vnx_Object_objDitherAbove_Step_1, eraser);
    EXPECT_FALSE(Alive(eraser));
    SetG(var::ending, 0);

    // A wall the block overlaps goes in the collision pass; one below it stays.
    Clear(object::parentCamera);
    CInstance* block = Make(object::objDitherAbove, 240, 400);
    CInstance* above = Wall(240, 300);
    CInstance* below = Wall(240, 560);
    CInstance* box = Make(object::objBox_n, 256, 300);
    // This frame runs the block's collision pass: the plain wall at 300 goes, the one at 560 and
    // the box at 300 stay.
    Frames(1);
    EXPECT_FALSE(Alive(above));
    EXPECT_TRUE(Alive(below));
    EXPECT_TRUE(Alive(box)) << "only plain walls are removed";
    EXPECT_TRUE(Alive(block));
    // None of the steps above, including the ones with no camera, may have left a runner error.
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(LevelObjects, TheTilePickerSumsTheNeighboursOfTheTarget) {
    struct Case {
        std::vector<std::pair<double, double>> walls;
        double frame;
    } const cases[] = {
        {{}, 0}, {{{0, -16}}, 1}, {{{16, 0}}, 2}, {{{0, 16}}, 4}, {{{-16, 0}}, 8},
        {{{0, -16}, {16, 0}, {0, 16}, {-16, 0}}, 15}, {{{16, 16}, {-32, 0}}, 0}, {{{0, 16}, {-16, 0}}, 12},
    };
    // Each neighbour one cell away adds a bit: above 1, right 2, below 4, left 8. Walls below and
    // left give 4 + 8 = 12; a diagonal at (16, 16) and a wall two cells left give 0.
    for (const Case& c : cases) {
        // A mask16 cell is given so the neighbour checks test a full cell.
        CInstance* cell = Make(object::objThinPlatform, 240, 240);
        SetB(cell, "mask_index", sprite::mask16);
        std::vector<CInstance*> made;
        for (auto [dx, dy] : c.walls) made.push_back(Wall(240 + dx, 240 + dy));
        // The script's own answer is 0; the sum lands only in image_index.
        EXPECT_EQ(RunScript(code::vnx_Script_autoTileImage, cell, {Rv(object::objWall_n)}).ToReal(), 0);
        EXPECT_EQ(B(cell, "image_index"), c.frame) << c.walls.size();
        for (CInstance* w : made) Destroy(w);
        Destroy(cell);
    }
}

// ---- spikes ------------------------------------------------------------------------------------

TEST_F(LevelObjects, ASpikeTurnsFromTheFirstHolderFoundOrGoes) {
    struct Case {
        std::vector<std::pair<double, double>> walls;
        double set, angle;
    } const cases[] = {
        {{{0, 16}}, 1, 0},          {{{16, 0}}, 2, 90},         {{{-16, 0}}, 3, 270},
        // The mask is the lower half of the cell: lifted 8 pixels it stays in
        // its own cell, so a ceiling cell above holds nothing.
        {{{0, -16}}, -1, 0},        {{{0, 16}, {16, 0}}, 1, 0}, {{{16, 0}, {-16, 0}, {0, -16}}, 2, 90},
        {{{-16, 0}, {0, -16}}, 3, 270}, {{}, -1, 0},            {{{0, 32}}, -1, 0},
    };
    // Holders are tried below, then right, then left. Below with right gives set 1 at angle 0;
    // right with left and a ceiling gives 2 at 90; left with a ceiling gives 3 at 270. No holder,
    // a ceiling alone or a wall two cells down removes the spike.
    for (const Case& c : cases) {
        std::vector<CInstance*> made;
        for (auto [dx, dy] : c.walls) made.push_back(Wall(240 + dx, 240 + dy));
        CInstance* spike = Make(object::objSpike_n, 240, 240);
        // set is 0 until the first step decides a holder.
        EXPECT_EQ(V(spike, var::set), 0);
        RunEvent(code::vnx_Object_objSpike_n_Step_0, spike);
        if (c.set < 0) {
            EXPECT_FALSE(Alive(spike)) << c.walls.size();
        } else {
            ASSERT_TRUE(Alive(spike));
            EXPECT_EQ(V(spike, var::set), c.set) << c.walls.size();
            EXPECT_EQ(B(spike, "image_angle"), c.angle);
            Destroy(spike);
        }
        for (CInstance* w : made) Destroy(w);
    }
}

TEST_F(LevelObjects, ASpikeHurtsByTheGlobalDamageUnlessThePlayerRecoversOrIsDead) {
    CInstance* spike = Make(object::objSpike_n, 240, 240);
    CInstance* player = Player(240, 236);
    struct Case {
        double damaged, dead;
        int hurts;
    } const cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    // Neither flag set hurts once; a recovering player (playerDamaged) or a dead one skips the
    // damage routine.
    for (const Case& c : cases) {
        SetG(var::playerDamaged, c.damaged);
        SetG(var::death, c.dead);
        SetG(var::spikeDmg, 1);
        g_routineRuns.clear();
        RunEvent(code::vnx_Object_objSpike_n_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, spike, player);
        EXPECT_EQ(Hurts(), c.hurts) << c.damaged << c.dead;
        if (c.hurts) {
            // The spike hands its values to the damage routine through its own variables: damage
            // taken from spikeDmg, and impacts of 3 and 2.
            EXPECT_EQ(V(spike, var::pdmg), 1);
            EXPECT_EQ(V(spike, var::pximpact), 3);
            EXPECT_EQ(V(spike, var::pyimpact), 2);
        }
    }
}

// ---- spike traps -------------------------------------------------------------------------------

class Traps : public LevelObjects {
protected:
    // A row of traps at y 240 from x, n cells long; each runs its first step.
    std::vector<CInstance*> Row(double x, int n, double y = 240) {
        // Cells are 16 apart so each trap touches its neighbours, which the end-cap images and the
        // rust spread read.
        std::vector<CInstance*> row;
        for (int k = 0; k < n; ++k) row.push_back(Make(object::spikeTrap, x + 16 * k, y));
        return row;
    }
    // Runs just the trap's step event, outside a frame, so no other object acts between calls.
    static void Step(CInstance* trap) { RunEvent(code::vnx_Object_spikeTrap_Step_0, trap); }
};

TEST_F(Traps, AGroundedPlayerOnTopArmsItsCycleOfWarningOutHeldAndBack) {
    SetG(var::level, 3);
    CInstance* trap = Row(240, 1)[0];
    // Airborne first, then grounded in hard mode, then grounded in normal mode: only the last arms
    // the trap.
    CInstance* player = Player(240, 230, 0, false);
    Step(trap);
    // Image 3 is the look of a trap with no neighbour on either side.
    EXPECT_EQ(B(trap, "image_index"), 3) << "a lone trap";
    EXPECT_EQ(V(trap, var::spikeOut), 0) << "a player in the air does not arm it";
    Set(player, var::grounded, 1);
    SetG(var::hardMode, 1);
    Step(trap);
    EXPECT_EQ(V(trap, var::spikeOut), 0) << "nor does one in hard mode";
    SetG(var::hardMode, 0);
    Step(trap);
    EXPECT_EQ(V(trap, var::spikeOut), 1);
    EXPECT_TRUE(Played(sound::sfxSpikeTrapReady));
    EXPECT_EQ(Effects(sprite::sprFlashBall).size(), 1u);
    // With the player gone nothing triggers it again, so the cycle runs once and ends idle.
    Destroy(player);
    // Phases by frame from here: 30 warning, then extending by 0.3 to 7.
    std::map<int, double> phaseAt;
    // Records the first frame of phase 2 and of phase 4 and stops at the first idle frame or frame
    // 90. Worked: phase 2 begins at 30, still 2 at 39, 3 at 40, 4 at 70 after 30 held steps, and 0
    // at 76.
    int out = 0, back = 0, idle = 0;
    for (int frame = 1; frame <= 90 && !idle; ++frame) {
        Frames(1);
        const double phase = V(trap, var::spikeOut);
        if (phase == 2 && !out) out = frame;
        if (phase == 4 && !back) back = frame;
        if (phase == 0) idle = frame;
        phaseAt[frame] = phase;
    }
    EXPECT_EQ(out, 30);
    EXPECT_EQ(phaseAt[39], 2) << "ten steps of 0.3";
    EXPECT_EQ(phaseAt[40], 3) << "one more step to switch";
    EXPECT_EQ(back, 70) << "held 30 steps";
    EXPECT_EQ(idle, 76) << "seven steps of 0.5 back";
    EXPECT_TRUE(Played(sound::sfxSpikeTrapOut));
}

TEST_F(Traps, ExtendedSpikesHurtOnlyInTheCellAbove) {
    SetG(var::level, 3);
    CInstance* trap = Row(240, 1)[0];
    Step(trap);
    Set(trap, var::spikeOut, 3);
    Set(trap, var::spikeImage, 7);
    struct Case {
        double x, y;
        int hurts;
    } const cases[] = {
        {240, 228, 1}, {246, 220, 1}, {234, 228, 1}, {240, 200, 0}, {260, 228, 0}, {240, 260, 0}, {222, 228, 0},
    };
    // With spikes fully out (phase 3, image 7) a mask12 player at (240, 228), at (246, 220) or 6
    // left is hurt; 28 higher, 20 right, below the trap or 18 left is not.
    for (const Case& c : cases) {
        CInstance* player = Player(c.x, c.y);
        SetB(player, "mask_index", sprite::mask12);
        SetB(player, "x", c.x);
        SetB(player, "y", c.y);
        g_routineRuns.clear();
        Step(trap);
        EXPECT_EQ(Hurts(), c.hurts) << c.x << "," << c.y;
        Destroy(player);
    }
    // Phase 3 alone is not enough: the spike image must have reached the frame that reaches the
    // cell above.
    Set(trap, var::spikeImage, 5);
    Set(trap, var::spikeOut, 3);
    CInstance* player = Player(240, 228);
    SetB(player, "mask_index", sprite::mask12);
    g_routineRuns.clear();
    Step(trap);
    EXPECT_EQ(Hurts(), 0) << "spikes at frame 5 do not reach";
}

TEST_F(Traps, ABusyTrapKeepsItsTriggerAndATimeStopFreezesIt) {
    SetG(var::level, 3);
    CInstance* trap = Row(240, 1)[0];
    Step(trap);
    Set(trap, var::spikeOut, 3);
    Set(trap, var::spikeImage, 7);
    // A pulse while the spikes are out is kept in activated instead of restarting the cycle.
    SetG(var::hardSpikeActivate, 1);
    Step(trap);
    SetG(var::hardSpikeActivate, 0);
    EXPECT_EQ(V(trap, var::activated), 1);
    Set(trap, var::spikeOut, 0);
    Step(trap);
    EXPECT_EQ(V(trap, var::spikeOut), 1) << "the kept trigger fires at the first idle step";
    EXPECT_EQ(V(trap, var::activated), 0);

    // Phase 2 adds 0.3 a step to spikeImage: held at 5 in a time stop, 5.3 after one free step.
    Set(trap, var::spikeOut, 2);
    Set(trap, var::spikeImage, 5);
    SetG(var::pTimeStop, 1);
    Step(trap);
    EXPECT_EQ(V(trap, var::spikeImage), 5) << "frozen";
    SetG(var::pTimeStop, 0);
    Step(trap);
    EXPECT_DOUBLE_EQ(V(trap, var::spikeImage), 5.3);
}

TEST_F(Traps, RustRollsAtARowsLeftEndAndSpreadsRight) {
    struct Case {
        double area, level, hard;
        bool rolls;
    } const cases[] = {
        {2, 1, 0, true}, {2, 2, 0, true}, {2, 3, 0, false}, {2, 1, 1, false}, {5, 1, 0, false}, {2, 7, 0, false}, {2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetG(var::area, c.area);
        SetG(var::level, c.level);
        SetG(var::hardMode, c.hard);
        int rustyRows = 0, rows = 0;
        // Sixty seeds per case turn a roll into a rate: a rolling case must give some rusty rows
        // and some clean ones, and any other case must give none.
        for (int seed = 0; seed < 60; ++seed) {
            Reseed(seed);
            std::vector<CInstance*> row = Row(200, 4, 240 + 32 * seed + 2000 * c.level + 4000 * c.area);
            // Right to left, so that the spread has to come back round.
            for (int pass = 0; pass < 4; ++pass)
                for (auto it = row.rbegin(); it != row.rend(); ++it) Step(*it);
            // Row 0 is the left end, where the roll is made; every other trap in the row must
            // match it.
            const double first = V(row[0], var::rusty);
            for (CInstance* t : row) {
                EXPECT_EQ(V(t, var::rusty) > 0, first > 0) << "a row is rusty all through or not at all";
                if (first > 0) {
                    EXPECT_EQ(B(t, "sprite_index"), sprite::sprSpikeTrapRusty);
                    EXPECT_TRUE(V(t, var::rusty) == 2 || V(t, var::rusty) == 3);
                }
            }
            // End caps hold for rusty and clean rows alike: an inner trap shows image 1 and the
            // right end 2.
            EXPECT_EQ(B(row[1], "image_index"), 1);
            EXPECT_EQ(B(row[3], "image_index"), 2);
            rustyRows += first > 0;
            ++rows;
            for (CInstance* t : row) Destroy(t);
        }
        if (c.rolls) {
            EXPECT_GT(rustyRows, 0) << c.area << "/" << c.level;
            EXPECT_LT(rustyRows, rows);
        } else {
            EXPECT_EQ(rustyRows, 0) << c.area << "/" << c.level << " hard " << c.hard;
        }
    }
}

TEST_F(Traps, AJammedTrapNeverLeavesIdleAndAHalfJammedOneClicksOnce) {
    SetG(var::level, 3);
    CInstance* trap = Row(240, 1)[0];
    Step(trap);
    // Rust 2 jams the trap: a stored trigger stays set and it never leaves idle in 40 frames. Rust
    // 3 fires once, clearing the trigger and playing the ready sound, and is still at phase 1
    // after 40 frames.
    for (double rusty : {2.0, 3.0}) {
        Set(trap, var::rusty, rusty);
        Set(trap, var::spikeOut, 0);
        Set(trap, var::activated, 1);
        g_calls.clear();
        for (int k = 0; k < 40; ++k) Frames(1);
        EXPECT_EQ(V(trap, var::spikeOut), rusty == 2 ? 0 : 1) << rusty;
        EXPECT_EQ(V(trap, var::activated), rusty == 2 ? 1 : 0) << rusty;
        EXPECT_EQ(Played(sound::sfxSpikeTrapReady), rusty == 3);
        g_calls.clear();
        // Each rusty value is drawn once; neither draws a spike sprite.
        RunEvent(code::vnx_Object_spikeTrap_Draw_0, trap);
        EXPECT_EQ(Calls("draw_sprite").size(), 0u) << "a rusty trap shows no spikes";
    }
}

// ---- gates, switches, ball spawners -------------------------------------------------------------

TEST_F(LevelObjects, ASwitchPassesItsBreakToTheGatesBesideItByTheirSide) {
    CInstance* sw = Make(object::GateSwitch, 240, 240);
    EXPECT_EQ(V(sw, var::wallHp), 5);
    struct Cell {
        double dx, dy, code;
    } const cells[] = {{0, -16, 3}, {0, 16, 1}, {-16, 0, 2}, {16, 0, 4}};
    std::vector<CInstance*> gates;
    // Gates sit one cell above, below, left and right of the switch; cells gives the breaking code
    // each should receive.
    for (const Cell& c : cells) gates.push_back(Make(object::Gate, 240 + c.dx, 240 + c.dy));
    // The gate above reads the switch below it as placement 4.
    RunEvent(code::vnx_Object_Gate_Step_0, gates[0]);
    EXPECT_EQ(V(gates[0], var::placement), 4) << "the switch below counts";
    // A switch at 1 hp survives its step; only 0 breaks it and passes the codes on.
    Set(sw, var::wallHp, 1);
    RunEvent(code::vnx_Object_GateSwitch_Step_0, sw);
    EXPECT_TRUE(Alive(sw));
    Set(sw, var::wallHp, 0);
    RunEvent(code::vnx_Object_GateSwitch_Step_0, sw);
    EXPECT_FALSE(Alive(sw));
    for (size_t k = 0; k < gates.size(); ++k) EXPECT_EQ(V(gates[k], var::breaking), cells[k].code) << k;
    EXPECT_EQ(Effects(sprite::sprSuperFlash).size(), 1u);

    // A lone switch just flashes.
    CInstance* lone = Make(object::GateSwitch, 400, 400);
    Set(lone, var::wallHp, 0);
    RunEvent(code::vnx_Object_GateSwitch_Step_0, lone);
    EXPECT_FALSE(Alive(lone));
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(LevelObjects, ALineOfGatesBreaksOneEveryFewStepsKeepingTheFirstSide) {
    std::vector<CInstance*> gates;
    for (int k = 0; k < 4; ++k) gates.push_back(Make(object::Gate, 256 + 16 * k, 240));
    CInstance* sw = Make(object::GateSwitch, 240, 240);
    // One frame lets each gate work out its placement; the first, right of the switch, reads 10.
    Frames(1);
    EXPECT_EQ(V(gates[0], var::placement), 10);
    Set(sw, var::wallHp, 0);
    std::vector<int> goneAt(gates.size(), 0);
    for (int frame = 1; frame <= 30; ++frame) {
        Frames(1);
        for (size_t k = 0; k < gates.size(); ++k)
            if (!goneAt[k] && !Alive(gates[k])) goneAt[k] = frame;
        if (frame == 2) {
            // The first gate is right of the switch, so by frame 2 it carries code 4.
            EXPECT_EQ(V(gates[0], var::breaking), 4);
        }
    }
    for (size_t k = 1; k < gates.size(); ++k) {
        EXPECT_GE(goneAt[k] - goneAt[k - 1], 3) << k;
        EXPECT_LE(goneAt[k] - goneAt[k - 1], 4) << k;
    }
    EXPECT_GT(goneAt[0], 0);
    EXPECT_TRUE(Played(sound::sndJizostomp));
}

TEST_F(LevelObjects, ABallSpawnerFiresToItsRightEverySixtySteps) {
    CInstance* spawner = Make(object::ballSpawner, 200, 240);
    std::vector<int> shots;
    // New balls are counted per frame: they appear on frames 60 and 120, starting 16 right of the
    // spawner at x 200.
    for (int frame = 1; frame <= 130; ++frame) {
        const int before = Count(object::enmStraightBall);
        Frames(1);
        if (Count(object::enmStraightBall) > before) shots.push_back(frame);
    }
    EXPECT_EQ(shots, (std::vector<int>{60, 120}));
    ASSERT_FALSE(All(object::enmStraightBall).empty());
    EXPECT_EQ(B(All(object::enmStraightBall)[0], "xstart"), 216);
    EXPECT_TRUE(Alive(spawner));
}

// ---- shootable props ---------------------------------------------------------------------------

TEST_F(LevelObjects, AChestShowsItsHitLookAndBurstsWithGemsAndBubblesByTheAir) {
    // The depth meter is made only to read room_width.
    const double width = B(Make(object::objDepthMeter, 0, 0), "room_width");
    // A chest at the exact middle keeps xscale 1; one 16 right of it is mirrored.
    CInstance* left = Make(object::Clam, width / 2, 240);
    CInstance* right = Make(object::Clam, width / 2 + 16, 240);
    EXPECT_EQ(B(left, "image_xscale"), 1) << "the middle is not mirrored";
    EXPECT_EQ(B(right, "image_xscale"), -1);
    EXPECT_EQ(V(left, var::objHp), 30);
    // tankType picks one of these four looks, and the mask always follows the sprite.
    const double looks[4] = {sprite::sprClam, sprite::sprBottle, sprite::sprAirChest, sprite::sprBarrel};
    EXPECT_EQ(B(left, "sprite_index"), looks[int(V(left, var::tankType))]);
    EXPECT_EQ(B(left, "mask_index"), B(left, "sprite_index"));

    Set(left, var::hit, 1);
    RunEvent(code::vnx_Object_Clam_Step_0, left);
    EXPECT_EQ(V(left, var::hitStun), 1);
    EXPECT_EQ(V(left, var::hit), 0);
    EXPECT_EQ(B(left, "sprite_index"), V(left, var::hitSprite));
    // After three frames hitStun is back to 0 and the normal sprite is shown again.
    for (int k = 0; k < 3; ++k) Frames(1);
    EXPECT_EQ(V(left, var::hitStun), 0) << "the hit look lasts 3 steps";
    EXPECT_EQ(B(left, "sprite_index"), V(left, var::normalSprite));

    struct Case {
        double oxygen;
        std::set<int> counts;
    } const cases[] = {{100, {2, 3}}, {40, {2, 3}}, {29, {3}}};
    // With oxygen 100 or 40 the burst leaves 2 or 3 bubbles over 20 seeds; at 29 every seed gives
    // 3. Each burst pays gems worth 2.
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int seed = 0; seed < 20; ++seed) {
            Reseed(seed);
            SetG(var::oxygen, c.oxygen);
            Clear(object::airBubbleS);
            Clear(object::objCurrency);
            CInstance* chest = Make(object::Clam, 200, 240);
            Set(chest, var::objHp, 0);
            RunEvent(code::vnx_Object_Clam_Step_0, chest);
            EXPECT_EQ(V(chest, var::active), 0);
            seen.insert(Count(object::airBubbleS));
            EXPECT_EQ(Gems().second, 2);
            Destroy(chest);
        }
        EXPECT_EQ(seen, c.counts) << c.oxygen;
    }
    EXPECT_TRUE(Played(sound::sfxChestOpen));
    EXPECT_TRUE(Played(sound::sfxAquiferTankOpen));
}

TEST_F(LevelObjects, ThePlayerBreaksChestsByAnyTouchAndRocksOnlyByALanding) {
    struct Case {
        int32_t object;
        double ysp, playStyle, knees;
        bool breaks;
        double bounce;
    } const cases[] = {
        {object::Clam, -2, 0, 0, true, 2.5},        {object::Clam, 0, 2, 0, true, 1.5},
        {object::Clam, 1, 0, 1, true, 2.5},         {object::Bottle, -1, 0, 1, true, 2.5},
        {object::Scattered16, 1, 0, 0, true, 2.5},  {object::Scattered16, 0, 0, 0, false, 0},
        {object::Scattered16, -1, 0, 0, false, 0},  {object::TorchFire, 2, 2, 1, true, 1.5},
        {object::TorchFire, 0, 0, 0, false, 0},
    };
    // Chests break at any vertical speed, the rock only while falling (ysp 1 breaks, 0 and -1 do
    // not), the flame at ysp 2 but not 0. A break bounces the player to ysp -2.5, or -1.5 with
    // playStyle 2; with exploding knees any broken prop but the bottle also makes one blast.
    for (const Case& c : cases) {
        SetG(var::playStyle, c.playStyle);
        SetG(var::pugExplodingKnees, c.knees);
        CInstance* prop = Make(c.object, 240, 240);
        CInstance* player = Player(240, 230, c.ysp);
        g_routineRuns.clear();
        Clear(object::bulletBlast);
        const int32_t events[] = {code::vnx_Object_Clam_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_Bottle_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_Scattered16_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_TorchFire_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf};
        const int32_t objects[] = {object::Clam, object::Bottle, object::Scattered16, object::TorchFire};
        // events and objects are parallel lists: the position of the case's object in objects
        // picks its collision event, so both must keep the same order.
        const int32_t event = events[std::find(std::begin(objects), std::end(objects), c.object) - std::begin(objects)];
        RunEvent(event, prop, player);
        EXPECT_EQ(V(prop, var::objHp) <= 0, c.breaks) << c.object << " ysp " << c.ysp;
        EXPECT_EQ(Bounces(), c.breaks ? 1 : 0);
        if (c.breaks) {
            EXPECT_EQ(V(player, var::ysp), -c.bounce) << c.object;
        }
        const bool blast = c.breaks && c.knees > 0 && c.object != object::Bottle;
        EXPECT_EQ(Count(object::bulletBlast), blast ? 1 : 0) << c.object;
        Destroy(prop);
        Destroy(player);
    }
}

TEST_F(LevelObjects, ARockBreaksIntoGemsAndRubbleAttractingTheLastGemOnlyWhenStomped) {
    for (bool stomped : {false, true}) {
        Clear(object::objCurrency);
        Clear(object::breakablesDebris);
        CInstance* rock = Make(object::Scattered16, 240, 240);
        // The look is rolled at creation and breaking keeps it, while the mask stays the unbroken
        // rock's.
        const double look = B(rock, "image_index");
        EXPECT_LE(look, 16);
        Set(rock, var::objHp, 0);
        Set(rock, var::stomped, stomped ? 1 : 0);
        RunEvent(code::vnx_Object_Scattered16_Step_0, rock);
        EXPECT_EQ(B(rock, "sprite_index"), sprite::sprScatteredBreak);
        EXPECT_EQ(B(rock, "image_index"), look);
        EXPECT_EQ(B(rock, "mask_index"), sprite::sprScattered);
        EXPECT_EQ(Count(object::breakablesDebris), 2);
        const std::vector<CInstance*> gems = All(object::objCurrency);
        ASSERT_FALSE(gems.empty());
        EXPECT_EQ(Gems().second, 2);
        // Only a stomp attracts the last gem made.
        EXPECT_EQ(V(gems.back(), var::attracted), stomped ? 1 : 0);
        Destroy(rock);
    }
    // One rock in about 300 is the rare one.
    int rare = 0;
    // 3000 rocks at about one in 300 expect about 10 rare ones (image 16); accepting 3 to 24
    // leaves room for chance.
    for (int k = 0; k < 3000; ++k) {
        CInstance* rock = Make(object::Scattered16, 240, 240);
        rare += B(rock, "image_index") == 16;
        Destroy(rock);
    }
    EXPECT_GT(rare, 2);
    EXPECT_LT(rare, 25);
}

TEST_F(LevelObjects, AnOpenDomeKeepsTheAirFullNearItAndTheTemplateBreaks) {
    CInstance* dome = Make(object::bubbleDome, 240, 240);
    // The player is 20 right of the dome: near enough to refill. At x 300, 60 away, it is too far.
    CInstance* player = Player(260, 240);
    SetG(var::oxygen, 40);
    RunEvent(code::vnx_Object_bubbleDome_Step_0, dome);
    EXPECT_EQ(G(var::oxygen), 40) << "closed";
    Set(dome, var::objHp, 0);
    RunEvent(code::vnx_Object_bubbleDome_Step_0, dome);
    EXPECT_EQ(V(dome, var::active), 1);
    EXPECT_EQ(B(dome, "image_index"), 1);
    EXPECT_EQ(G(var::oxygen), 100);
    SetB(player, "x", 300);
    SetG(var::oxygen, 40);
    RunEvent(code::vnx_Object_bubbleDome_Step_0, dome);
    EXPECT_EQ(G(var::oxygen), 40) << "too far";

    CInstance* plain = Make(object::shootable_thing_template, 240, 300);
    EXPECT_EQ(V(plain, var::objHp), 50);
    Set(plain, var::objHp, 0);
    RunEvent(code::vnx_Object_shootable_thing_template_Step_0, plain);
    EXPECT_FALSE(Alive(plain)) << "the template breaks once shot down";
}

// ---- gem blocks --------------------------------------------------------------------------------

TEST_F(LevelObjects, GemBlocksPayOneReactionPerDamageStepAtMostOnceInFourStepsAndBurstAStepLater) {
    struct Case {
        int32_t object;
        std::vector<std::pair<int, double>> hits;  // (frame, damage)
        double lowSpec;
        int reactions;
        int burstFrame;  // 0: none
        int gems;
        double worth;
    } const cases[] = {
        {object::gemChunk, {{1, 2}}, 0, 0, 0, 0, 0},
        {object::gemChunk, {{1, 2}, {5, 1}}, 0, 1, 0, 1, 2},
        {object::gemChunk, {{1, 50}}, 0, 10, 38, 20, 120},
        {object::gemChunk, {{1, 50}}, 1, 10, 38, 15, 120},
        {object::gemChunk, {{1, 27}}, 0, 9, 0, 9, 18},
        {object::objGemSphere, {{1, 30}}, 0, 3, 10, 19, 110},
        {object::objGemSphere, {{1, 29}}, 0, 2, 0, 0, 0},
    };
    // The table implies a chunk reacts per 3 hp lost and a sphere per 10: 27 damage gives 9 chunk
    // reactions, 29 gives 2 sphere reactions. Reactions come at most every 4 steps, so 10 chunk
    // reactions from frame 1 end at 37 and the burst follows at 38; 3 sphere reactions end at 9,
    // burst 10.
    for (const Case& c : cases) {
        SetG(var::lowSpec, c.lowSpec);
        Clear(object::objCurrency);
        CInstance* block = Make(c.object, 240, 240);
        EXPECT_EQ(V(block, var::wallHp), 30);
        int reactions = 0, burst = 0;
        // Each gem is kept by id with its worth when first seen, so one later collected or
        // destroyed still counts.
        std::map<int32_t, double> seen;  // every gem made, by id, with its worth
        for (int frame = 1; frame <= 60; ++frame) {
            for (auto [when, damage] : c.hits)
                if (when == frame) Set(block, var::wallHp, V(block, var::wallHp) - damage);
            // A reaction is counted when prvWallHp falls during the frame.
            const double paid = V(block, var::prvWallHp);
            Frames(1);
            if (V(block, var::prvWallHp) < paid) ++reactions;
            if (!burst && V(block, var::opened)) burst = frame;
            for (CInstance* g : All(object::objCurrency)) seen.emplace(g->id, V(g, var::getAmount));
        }
        EXPECT_EQ(reactions, c.reactions) << c.object << " " << c.hits.size();
        EXPECT_EQ(burst, c.burstFrame) << c.object;
        double worth = 0;
        for (const auto& [id, w] : seen) worth += w;
        const int count = int(seen.size());
        // Low spec makes 15 gems instead of 20 but the same worth of 120. A sphere pays only at
        // its burst: hit for 29 it pays nothing.
        EXPECT_EQ(count, c.gems) << c.object << " low " << c.lowSpec;
        EXPECT_EQ(worth, c.worth) << c.object;
        if (burst) {
            EXPECT_EQ(B(block, "mask_index"), sprite::noMask);
            EXPECT_EQ(B(block, "image_index"), c.object == object::gemChunk ? 1 : 2);
        }
        Destroy(block);
    }
}

// ---- torches -----------------------------------------------------------------------------------

TEST_F(LevelObjects, ATorchHangsOnAFloorThenARightThenALeftWallOrGoes) {
    struct Case {
        std::vector<std::pair<double, double>> walls;
        int32_t floor = object::objWall_n;
        double placement;
    } const cases[] = {
        {{{0, 16}}, object::objWall_n, 0},   {{{16, 0}}, object::objWall_n, 1},  {{{-16, 0}}, object::objWall_n, 2},
        {{{0, 16}, {16, 0}}, object::objWall_n, 0}, {{{16, 0}, {-16, 0}}, object::objWall_n, 1},
        {{}, object::objWall_n, -1},         {{{0, 0}}, object::objWall_n, -1},  {{{0, 16}}, object::objThinPlatform, 0},
        {{{16, 0}}, object::objThinPlatform, -1},
    };
    // Floor, then right wall, then left wall: image_index 0, 1 or 2. A thin platform counts as a
    // floor but not as a side wall; no holder, or a wall in the torch's own cell, removes the
    // torch with no flame.
    for (const Case& c : cases) {
        std::vector<CInstance*> made;
        for (auto [dx, dy] : c.walls) {
            CInstance* w = Make(c.floor, 240 + dx, 240 + dy);
            SetB(w, "mask_index", sprite::mask16);
            made.push_back(w);
        }
        CInstance* torch = Make(object::Torch, 240, 240);
        // Flames are cleared after the torch is made, so a flame counted below comes from its
        // step.
        Clear(object::TorchFire);
        RunEvent(code::vnx_Object_Torch_Step_0, torch);
        if (c.placement < 0) {
            EXPECT_FALSE(Alive(torch)) << c.walls.size();
            EXPECT_EQ(Count(object::TorchFire), 0);
        } else {
            ASSERT_TRUE(Alive(torch));
            EXPECT_EQ(B(torch, "image_index"), c.placement);
            ASSERT_EQ(Count(object::TorchFire), 1);
            // The flame sits 8 above the torch.
            EXPECT_EQ(B(All(object::TorchFire)[0], "y"), 232);
            Destroy(torch);
        }
        for (CInstance* w : made) Destroy(w);
    }
}

TEST_F(LevelObjects, AFlameGoesOutOnlyWhileTimeFlowsAndLeavesSmokeAndGems) {
    CInstance* fire = Make(object::TorchFire, 240, 240);
    EXPECT_EQ(V(fire, var::hitEffect), 0);
    // Nine particles, read at the index n * 32000 + 2, start at n / 2, from 0 to 4.
    for (int n = 0; n <= 8; ++n) EXPECT_EQ(V(fire, var::fPart, n * 32000 + 2), n / 2.0);
    Set(fire, var::objHp, 0);
    // At 0 hp in a time stop the flame stays lit; it goes out only on a step with time flowing.
    SetG(var::pTimeStop, 1);
    RunEvent(code::vnx_Object_TorchFire_Step_0, fire);
    EXPECT_EQ(V(fire, var::active), 1) << "frozen in the time stop";
    SetG(var::pTimeStop, 0);
    RunEvent(code::vnx_Object_TorchFire_Step_0, fire);
    EXPECT_EQ(V(fire, var::active), 0);
    EXPECT_EQ(B(fire, "mask_index"), sprite::noMask);
    EXPECT_TRUE(Played(sound::sfxTorchOut));
    EXPECT_EQ(Effects(sprite::sprSmoke).size(), 2u);
    EXPECT_EQ(Gems().second, 2);
    EXPECT_EQ(V(All(object::objCurrency).back(), var::attracted), 0) << "a shot attracts no gem";
    for (int n = 0; n <= 8; ++n) EXPECT_EQ(V(fire, var::fPart, n * 32000 + 2), 0) << "every particle reborn";
    g_calls.clear();
    // Drawn after going out, the fire shows nine small smoke sprites, one per particle.
    RunEvent(code::vnx_Object_TorchFire_Draw_0, fire);
    const std::vector<SCall> draws = Calls("draw_sprite");
    ASSERT_EQ(draws.size(), 9u) << "smoke only, no white cores";
    for (const SCall& d : draws) EXPECT_EQ(d.args[0], sprite::sprFxSmallSmoke);
}

// ---- decorations -------------------------------------------------------------------------------

TEST_F(LevelObjects, AChainMeasuresUpToTheCeilingAndDrawsALinkEverySixteenPixels) {
    struct Case {
        double ceiling;  // pixels above, 0: none
        double length;
        size_t links;
    } const cases[] = {{0, 176, 10}, {16, 16, 0}, {32, 32, 1}, {160, 160, 9}, {176, 176, 10}, {192, 176, 10}};
    // Length is the distance to a wall straight above, capped at 176 when there is none or it is
    // farther. Links are length / 16 - 1: 176 gives 10, 160 gives 9, 32 gives 1, 16 gives 0.
    for (const Case& c : cases) {
        CInstance* top = c.ceiling ? Wall(240, 240 - c.ceiling) : nullptr;
        CInstance* chain = Make(object::Chain, 240, 240);
        RunEvent(code::vnx_Object_Chain_Step_0, chain);
        EXPECT_EQ(V(chain, var::chainLength), c.length) << c.ceiling;
        g_calls.clear();
        RunEvent(code::vnx_Object_Chain_Draw_0, chain);
        EXPECT_EQ(Calls("draw_sprite").size(), c.links) << c.ceiling;
        EXPECT_EQ(B(chain, "image_index"), 1) << "free below";
        Destroy(chain);
        if (top) Destroy(top);
    }
    // image_index follows the cell below on each step: 0 with a wall there, 1 again once it is
    // gone.
    CInstance* floor = Wall(240, 256);
    CInstance* chain = Make(object::Chain, 240, 240);
    RunEvent(code::vnx_Object_Chain_Step_0, chain);
    EXPECT_EQ(B(chain, "image_index"), 0);
    Destroy(floor);
    RunEvent(code::vnx_Object_Chain_Step_0, chain);
    EXPECT_EQ(B(chain, "image_index"), 1);
}

TEST_F(LevelObjects, DecorationsTurnFromTheirWallAndCoralHurts) {
    struct Case {
        int32_t decoration, wall;
        double xscale;
    } const cases[] = {
        {object::catacombThings, object::objWall_n, -1}, {object::catacombThings, object::Gate, -1},
        {object::Cobweb, object::objWall_n, -1},         {object::Cobweb, object::Gate, 1},
        {object::catacombThings, -1, 1},
    };
    // The wall sits 16 to the right. catacombThings turns to -1 by a plain wall or a gate, a
    // cobweb only by a plain wall; with no wall each keeps 1.
    for (const Case& c : cases) {
        CInstance* wall = c.wall >= 0 ? Make(c.wall, 256, 240) : nullptr;
        if (wall) SetB(wall, "mask_index", sprite::mask16);
        CInstance* thing = Make(c.decoration, 240, 240);
        RunEvent(c.decoration == object::Cobweb ? code::vnx_Object_Cobweb_Step_0 : code::vnx_Object_catacombThings_Step_0, thing);
        EXPECT_EQ(B(thing, "image_xscale"), c.xscale) << c.decoration << " by " << c.wall;
        Destroy(thing);
        if (wall) Destroy(wall);
    }
    CInstance* coral = Make(object::coralSpike, 240, 240);
    CInstance* player = Player(240, 240);
    // Coral hurts with damage 1 and impacts of 0 and 2, where a spike gives 3 and 2.
    RunEvent(code::vnx_Object_coralSpike_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, coral, player);
    EXPECT_EQ(Hurts(), 1);
    EXPECT_EQ(V(coral, var::pdmg), 1);
    EXPECT_EQ(V(coral, var::pximpact), 0);
    EXPECT_EQ(V(coral, var::pyimpact), 2);
}

// ---- time fields -------------------------------------------------------------------------------

TEST_F(LevelObjects, TheStartFieldIsAbsentOnlyFromTheFirstLevelOfTheRun) {
    struct Case {
        double area, level;
        bool there;
    } const cases[] = {{1, 1, false}, {1, 2, true}, {2, 1, true}, {4, 3, true}};
    // Only area 1 level 1 removes the field at creation; elsewhere it is drawn at double scale.
    for (const Case& c : cases) {
        SetG(var::area, c.area);
        SetG(var::level, c.level);
        CInstance* field = Make(object::startTimeField, 240, 192);
        EXPECT_EQ(Alive(field), c.there) << c.area << "-" << c.level;
        if (Alive(field)) {
            EXPECT_EQ(B(field, "image_xscale"), 2);
            EXPECT_EQ(B(field, "image_yscale"), 2);
            Destroy(field);
        }
    }
}

TEST_F(LevelObjects, TheFieldsWindPlaysOneGustAtATimeAndTheRingShowsOnlyInTheShaft) {
    CInstance* field = Make(object::goalTimeField, 240, 400);
    // The radius starts between 128 and 130.
    EXPECT_EQ(V(field, var::radius) >= 128 && V(field, var::radius) <= 130, true);
    // Contact by the scaled circle: 128 pixels from the centre.
    for (auto [dx, inside] : {std::pair{100.0, true}, std::pair{124.0, true}, std::pair{140.0, false}}) {
        CInstance* player = Player(240 + dx, 400);
        SetB(player, "mask_index", sprite::mask12);
        // place_meeting runs as the player, with its mask12, against the field's scaled circle.
        const bool meets = CallBuiltinNamed("place_meeting", {Rv(240 + dx), Rv(400), Rv(object::goalTimeField)}, player, player).ToBool();
        EXPECT_EQ(meets, inside) << dx;
        Destroy(player);
    }
    CInstance* player = Player(240, 400);
    // With nothing playing, one wind sound from the range starts; the gain call addresses the
    // handle kept in voidWind and sets it to 0.5.
    g_playing = 0;
    RunEvent(code::vnx_Object_goalTimeField_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, field, player);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_GE(Sounds()[0], sound::sfxMagicWind1);
    EXPECT_LE(Sounds()[0], sound::sfxMagicWind7);
    const std::vector<SCall> gains = Calls("audio_sound_gain");
    ASSERT_FALSE(gains.empty());
    EXPECT_EQ(gains.back().args[1], 0.5);
    EXPECT_EQ(gains.back().args[0], G(var::voidWind));
    g_playing = 1;
    RunEvent(code::vnx_Object_goalTimeField_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, field, player);
    EXPECT_EQ(Sounds().size(), 1u) << "a gust playing is never doubled";

    Clear(object::parentCamera);
    CInstance* camera = Make(object::parentCamera, 240, 0);
    const double width = B(field, "room_width");
    struct Ring {
        double camx, timeStop;
        size_t circles;
    } const rings[] = {{240, 0, 3}, {160, 0, 0}, {161, 0, 3}, {width - 160, 0, 0}, {width - 161, 1, 3}};
    // The ring draws three circles only while the camera's x is more than 160 from either edge:
    // 161 draws, 160 does not, width - 160 does not, width - 161 does. In a time stop the radius
    // stays as it was.
    for (const Ring& r : rings) {
        SetB(camera, "x", r.camx);
        SetG(var::pTimeStop, r.timeStop);
        const double before = V(field, var::radius);
        g_calls.clear();
        RunEvent(code::vnx_Object_goalTimeField_Draw_0, field);
        EXPECT_EQ(Calls("draw_circle").size(), r.circles) << r.camx;
        if (r.timeStop) {
            EXPECT_EQ(V(field, var::radius), before) << "held in a time stop";
        }
        if (r.circles) {
            // The first circle is drawn at the field's current radius.
            EXPECT_EQ(Calls("draw_circle")[0].args[2], V(field, var::radius));
        }
    }
}

// ---- lasers and spawner objects ----------------------------------------------------------------

TEST_F(LevelObjects, ALaserLatchesLeftFirstMeasuresItsBeamAndDiesWithItsWall) {
    struct Case {
        double left, right;  // walls at these x offsets (0: none)
        bool lives;
        double latched, length;
    } const cases[] = {
        {-16, 64, true, 1, 64},   {-16, 160, true, 1, 160}, {-16, 176, false, 0, 0}, {-16, 0, false, 0, 0},
        {-64, 16, true, -1, -64}, {0, 0, false, 0, 0},      {-16, 16, true, 1, 16},
    };
    // The emitter takes hold of the left wall when one is beside it (latched 1), else the right
    // (latched -1), and measures to the far wall within 160: 64 and 160 work, 176 does not. A left
    // wall 64 away with a right wall beside gives length -64; no holder or no far wall removes it.
    for (const Case& c : cases) {
        std::vector<CInstance*> walls;
        if (c.left) walls.push_back(Wall(240 + c.left, 240));
        if (c.right) walls.push_back(Wall(240 + c.right, 240));
        CInstance* laser = Make(object::laserEmitter, 240, 240);
        RunEvent(code::vnx_Object_laserEmitter_Step_0, laser);
        EXPECT_EQ(Alive(laser), c.lives) << c.left << " " << c.right;
        if (Alive(laser)) {
            EXPECT_EQ(V(laser, var::latched), c.latched);
            EXPECT_EQ(V(laser, var::leng2wall), c.length) << c.left << " " << c.right;
            Destroy(laser);
        }
        for (CInstance* w : walls) Destroy(w);
    }
    // Back wall 16 left, far wall 64 right: the beam spans 240 to 304, so players at 240 and 260
    // are hurt and one at 320 is not.
    CInstance* back = Wall(224, 240);
    CInstance* far = Wall(304, 240);
    CInstance* laser = Make(object::laserEmitter, 240, 240);
    RunEvent(code::vnx_Object_laserEmitter_Step_0, laser);
    for (auto [x, hurts] : {std::pair{260.0, 1}, std::pair{240.0, 1}, std::pair{320.0, 0}}) {
        CInstance* player = Player(x, 240);
        SetB(player, "mask_index", sprite::mask12);
        g_routineRuns.clear();
        RunEvent(code::vnx_Object_laserEmitter_Step_0, laser);
        EXPECT_EQ(Hurts(), hurts) << x;
        Destroy(player);
    }
    g_calls.clear();
    RunEvent(code::vnx_Object_laserEmitter_Draw_0, laser);
    ASSERT_EQ(Calls("draw_sprite_ext").size(), 1u);
    // One beam sprite is drawn at y 232, with the beam length as its x-scale argument.
    EXPECT_EQ(Calls("draw_sprite_ext")[0].args[2], 232);
    EXPECT_EQ(Calls("draw_sprite_ext")[0].args[4], V(laser, var::leng2wall));
    // Without the wall it holds, the emitter is removed on its next step.
    Destroy(back);
    RunEvent(code::vnx_Object_laserEmitter_Step_0, laser);
    EXPECT_FALSE(Alive(laser));
    Destroy(far);
}

TEST_F(LevelObjects, TheDroneGunFiresSixShotsAtOneTiltAndGoes) {
    CInstance* gun = Make(object::bulletlaserEmitter, 240, 100);
    // The tilt is rolled once at creation, within 2 degrees either way.
    const double tilt = V(gun, var::angRand);
    EXPECT_LE(std::fabs(tilt), 2);
    std::vector<double> dirs;
    std::set<int32_t> seen;
    g_routineRuns.clear();
    // Ten frames cover all six shots and the gun's removal; each new shot is checked once, by id.
    for (int frame = 0; frame < 10; ++frame) {
        Frames(1);
        for (CInstance* b : All(object::bulletDrone))
            if (seen.insert(b->id).second) {
                dirs.push_back(V(b, var::bDir));
                EXPECT_EQ(V(b, var::bSpeed), 16);
                EXPECT_EQ(V(b, var::bdmg), 5);
                EXPECT_EQ(B(b, "sprite_index"), sprite::sprBulLaser);
            }
    }
    // Six shots are made; a live shot may leave before a frame's end shows it.
    EXPECT_EQ(std::count(g_routineRuns.begin(), g_routineRuns.end(), "vnx_Object_bulletDrone_Create_0"), 6);
    EXPECT_GE(dirs.size(), 5u);
    // Every shot flies straight down, turned by the gun's single rolled tilt.
    for (double d : dirs) EXPECT_EQ(d, 270 + tilt);
    EXPECT_FALSE(Alive(gun));
}

TEST_F(LevelObjects, SpawnerObjectsMakeTheirEnemiesWithTheirValues) {
    std::set<int> swarms;
    // Over thirty seeds the swarm sizes must be exactly 3 to 6; the spawner removes itself at
    // creation.
    for (int seed = 0; seed < 30; ++seed) {
        Reseed(seed);
        Clear(object::swarm);
        CInstance* s = Make(object::swarmSpawn, 240, 300);
        EXPECT_FALSE(Alive(s));
        swarms.insert(Count(object::swarm));
    }
    EXPECT_EQ(swarms, (std::set<int>{3, 4, 5, 6}));
    CInstance* bugs = Make(object::bugbugbug, 240, 300);
    EXPECT_FALSE(Alive(bugs));
    EXPECT_EQ(Count(object::enmBug), 5);

    const double width = B(bugs, "room_width");
    // A source at the middle drifts with xsp of 0 or more, one just right of the middle with xsp
    // of 0 or less.
    for (auto [x, sign] : {std::pair{width / 2, 1.0}, std::pair{width / 2 + 1, -1.0}}) {
        Clear(object::enmAscend);
        // Made at y 100000 it is moved 320 down.
        CInstance* source = Make(object::ascendSpawner, x, 100000);
        EXPECT_EQ(B(source, "y"), 100320);
        const double amount = V(source, var::emitAmt);
        EXPECT_GE(amount, 4);
        EXPECT_LE(amount, 7);
        EXPECT_GE(V(source, var::xsp) * sign, 0) << x;
        std::vector<int> releases;
        int goneAt = 0;
        // Releases every 20 frames: with amount 5 they come at 20, 40, 60, 80 and 100 and the
        // source goes at 120.
        for (int frame = 1; frame <= 170 && !goneAt; ++frame) {
            const int before = Count(object::enmAscend);
            Frames(1);
            if (Count(object::enmAscend) > before) releases.push_back(frame);
            if (!Alive(source)) goneAt = frame;
        }
        ASSERT_EQ(int(releases.size()), int(amount));
        for (size_t k = 0; k < releases.size(); ++k) EXPECT_EQ(releases[k], 20 * int(k + 1));
        EXPECT_EQ(goneAt, 20 * (int(amount) + 1));
    }
    // A source above the view's bottom is pulled down under it.
    CInstance* source = Make(object::ascendSpawner, 240, -2000);
    RunEvent(code::vnx_Object_ascendSpawner_Step_0, source);
    const SValue camera = CallBuiltinNamed("view_get_camera", {Rv(0)});
    // The bottom of the view plus 32, read from camera 0 after the source's step.
    const double bottom = CallBuiltinNamed("camera_get_view_y", {camera}).ToReal() +
                          CallBuiltinNamed("camera_get_view_height", {camera}).ToReal() + 32;
    EXPECT_EQ(B(source, "y"), bottom);
}

// ---- crumble blocks and bombs ------------------------------------------------------------------

TEST_F(LevelObjects, ARowOfCrumbleBlocksGoesFromWhereThePlayerStandsEachTenStepsAfterItsStart) {
    std::vector<CInstance*> row;
    // The row runs from 200 to 264; the lone block at 340 is separated from it by a gap. After one
    // frame the left end shows image 0, inner blocks 1 and the right end 2.
    for (int k = 0; k < 5; ++k) row.push_back(Make(object::crumbleBlock, 200 + 16 * k, 240));
    CInstance* lone = Make(object::crumbleBlock, 340, 240);
    Frames(1);
    EXPECT_EQ(B(row[0], "image_index"), 0);
    EXPECT_EQ(B(row[2], "image_index"), 1);
    EXPECT_EQ(B(row[4], "image_index"), 2);
    EXPECT_EQ(B(lone, "sprite_index"), sprite::sprCrumbleBlock);
    struct Touch {
        double x, y;
        bool grounded, starts;
    } const touches[] = {{200, 254, true, false}, {186, 240, true, false}, {200, 226, false, false}, {200, 226, true, true}};
    // From below, from the left side or from above in the air nothing starts; only a grounded
    // player on top starts the first block.
    for (const Touch& t : touches) {
        CInstance* player = Player(t.x, t.y, 0, t.grounded);
        SetB(player, "mask_index", sprite::mask12);
        RunEvent(code::vnx_Object_crumbleBlock_Step_0, row[0]);
        EXPECT_EQ(V(row[0], var::active) > 0, t.starts) << t.x << "," << t.y;
        Destroy(player);
    }
    EXPECT_EQ(V(row[1], var::active), 1) << "told in the same step";
    std::vector<int> goneAt(row.size(), 0);
    goneAt[0] = 0;
    // Each block goes 9 to 11 frames after its start and the next no more than a frame after the
    // one before; the lone block never starts.
    for (int frame = 1; frame <= 40; ++frame) {
        Frames(1);
        for (size_t k = 0; k < row.size(); ++k)
            if (!goneAt[k] && !Alive(row[k])) goneAt[k] = frame;
    }
    for (size_t k = 0; k < row.size(); ++k) EXPECT_GT(goneAt[k], 0) << k;
    for (size_t k = 1; k < row.size(); ++k) {
        EXPECT_GE(goneAt[k], goneAt[k - 1]) << k;
        EXPECT_LE(goneAt[k] - goneAt[k - 1], 1) << k;
    }
    EXPECT_GE(goneAt[0], 9);
    EXPECT_LE(goneAt[0], 11);
    EXPECT_TRUE(Alive(lone)) << "a gap stops the spread";
}

TEST_F(LevelObjects, ABombBurnsSixtyStepsThenHurtsAndThrowsABallOnlyAtFirst) {
    CInstance* bomb = Make(object::morphBomb, 240, 240);
    CInstance* ball = Make(object::enmSamball, 240, 240);
    SetB(ball, "mask_index", sprite::mask16);
    // Set to -4 so a throw shows as a ysp below -3, while held at rest shows above -1.
    Set(ball, var::jumpsp, -4);
    std::map<int, double> state;
    std::map<int, double> ballYsp;
    for (int frame = 1; frame <= 85 && Alive(bomb); ++frame) {
        // The ball rolls and falls by itself: hold it on the bomb, at rest.
        SetB(ball, "x", 240);
        SetB(ball, "y", 240);
        Set(ball, var::xx, 240);
        Set(ball, var::yy, 240);
        Set(ball, var::xsp, 0);
        Set(ball, var::ysp, 0);
        Set(ball, var::ehp, 1000);  // the blast hurts it too: it must outlive the test
        Frames(1);
        if (!Alive(bomb)) break;
        state[frame] = V(bomb, var::explode);
        ASSERT_TRUE(Alive(ball)) << frame;
        ballYsp[frame] = V(ball, var::ysp);
    }
    // Fuse: explode is 0 through frame 59, 1 at 60 and 2 by 62; the ball is thrown only while the
    // blast is fresh, at frame 60.
    EXPECT_EQ(state[59], 0);
    EXPECT_EQ(state[60], 1);
    EXPECT_EQ(state[62], 2);
    EXPECT_LT(ballYsp[60], -3) << "thrown while the blast is fresh";
    EXPECT_GT(ballYsp[63], -1);
    EXPECT_GT(ballYsp[59], -1);
    EXPECT_FALSE(Alive(bomb)) << "gone when the blast ends";
    // Touches by explode state.
    CInstance* b2 = Make(object::morphBomb, 300, 300);
    CInstance* player = Player(300, 300);
    // An unlit bomb (0) is harmless; states 1 and 2 hurt on touch.
    for (auto [explode, hurts] : {std::pair{0.0, 0}, std::pair{1.0, 1}, std::pair{2.0, 1}}) {
        Set(b2, var::explode, explode);
        g_routineRuns.clear();
        RunEvent(code::vnx_Object_morphBomb_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, b2, player);
        EXPECT_EQ(Hurts(), hurts) << explode;
    }
}

// ---- limbo -------------------------------------------------------------------------------------

TEST_F(LevelObjects, DebrisBobsAndBurstsUnderAFallingAirbornePlayerAbove) {
    CInstance* debris = Make(object::limboDebris, 240, 300);
    // Over 50 steps the debris stays within 3 pixels of y 300 and never moves across.
    for (int k = 0; k < 50; ++k) {
        RunEvent(code::vnx_Object_limboDebris_Step_0, debris);
        EXPECT_LE(std::fabs(B(debris, "y") - 300), 3);
        EXPECT_EQ(B(debris, "x"), 240);
    }
    const double yy = V(debris, var::yy);
    SetG(var::pTimeStop, 1);
    RunEvent(code::vnx_Object_limboDebris_Step_0, debris);
    EXPECT_EQ(V(debris, var::yy), yy) << "frozen in a time stop";
    SetG(var::pTimeStop, 0);

    struct Case {
        double ply, ysp;
        bool grounded;
        double suit;
        bool bursts;
        double bounce;
    } const cases[] = {
        {290, 2, false, 0, true, 2.5}, {290, 2, false, 1, true, 0.1}, {290, 0, false, 0, false, 0},
        {290, 2, true, 0, false, 0},   {310, 2, false, 0, false, 0},  {290, -1, false, 0, false, 0},
    };
    // A falling, airborne player 10 above bursts the debris and bounces to ysp -2.5, or only -0.1
    // with the gravity suit; standing still, grounded, 10 below or rising does not.
    for (const Case& c : cases) {
        Clear(object::objCurrency);
        Clear(object::limboShard);
        SetG(var::pugGravsuit, c.suit);
        CInstance* block = Make(object::limboDebris, 240, 300);
        CInstance* player = Player(240, c.ply, c.ysp, c.grounded);
        RunEvent(code::vnx_Object_limboDebris_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, block, player);
        EXPECT_EQ(!Alive(block), c.bursts) << c.ply << " " << c.ysp << " " << c.grounded;
        if (c.bursts) {
            EXPECT_EQ(V(player, var::ysp), -c.bounce);
            EXPECT_EQ(Gems().second, 10);
            // A burst pays gems worth 10, attracts the last one made and leaves 3 shards.
            EXPECT_EQ(V(All(object::objCurrency).back(), var::attracted), 1);
            EXPECT_EQ(Count(object::limboShard), 3);
        } else {
            Destroy(block);
        }
        Destroy(player);
    }
}

TEST_F(LevelObjects, TheVoidAmbiencePlaysTheSecretMusicOnlyInTheFinalAreaWithTheSecret) {
    struct Case {
        double area, easter;
        bool music;
    } const cases[] = {{5, 1, true}, {5, 0, false}, {4, 1, false}};
    for (const Case& c : cases) {
        SetG(var::area, c.area);
        SetG(var::easter, c.easter);
        g_calls.clear();
        CInstance* amb = Make(object::voidAmbience, 100, 500);
        // Made near the left edge it is moved to x 80; near the right edge, to width - 80.
        EXPECT_EQ(B(amb, "x"), 80);
        EXPECT_EQ(Played(sound::bgmSecret), c.music) << c.area << " " << c.easter;
        if (!c.music) {
            // Without the music nothing is kept in amb, which holds -1.
            EXPECT_EQ(V(amb, var::amb), -1);
        }
        Destroy(amb);
    }
    SetG(var::area, 5);
    SetG(var::easter, 1);
    const double width = B(Make(object::objDepthMeter, 0, 0), "room_width");
    CInstance* amb = Make(object::voidAmbience, width - 10, 500);
    EXPECT_EQ(B(amb, "x"), width - 80);
    SetG(var::pTimeStop, 1);
    // The ambience reads the player from plx and ply: 400 below it is too far, 50 below is near
    // enough.
    SetG(var::plx, width - 80);
    SetG(var::ply, 900);
    g_calls.clear();
    RunEvent(code::vnx_Object_voidAmbience_Step_0, amb);
    EXPECT_EQ(V(amb, var::voidAmb), 0) << "too far";
    EXPECT_EQ(Calls("audio_resume_sound").size(), 0u) << "not paused by the stand-in";
    SetG(var::ply, 550);
    RunEvent(code::vnx_Object_voidAmbience_Step_0, amb);
    EXPECT_EQ(V(amb, var::voidAmb), 1);
    const std::vector<SCall> gains = Calls("audio_sound_gain");
    ASSERT_FALSE(gains.empty());
    // The third argument of the gain call, 100, is its fade time.
    EXPECT_EQ(gains.back().args[2], 100);
    SetG(var::pTimeStop, 0);
    RunEvent(code::vnx_Object_voidAmbience_Step_0, amb);
    // Once time flows again the ambience fades to gain 0 and voidAmb drops back to 0.
    EXPECT_EQ(V(amb, var::voidAmb), 0);
    EXPECT_EQ(Calls("audio_sound_gain").back().args[1], 0);
    g_calls.clear();
    // The room-end event stops exactly the handle kept in amb.
    RunEvent(code::vnx_Object_voidAmbience_Other_5, amb);
    ASSERT_EQ(Calls("audio_stop_sound").size(), 1u);
    EXPECT_EQ(Calls("audio_stop_sound")[0].args[0], V(amb, var::amb));
}

// ---- seeded levels played to their exit ---------------------------------------------------------

// The objects these tests cover; none of their events may still be a stub.
const char* const kCovered[] = {
    "objDitherAbove", "hardSpikeController", "objSpike_n", "spikeTrap", "Gate", "GateSwitch", "ballSpawner", "Clam", "Bottle",
    "Scattered16", "bubbleDome", "shootable_thing_template", "gemChunk", "objGemSphere", "Torch", "TorchFire",
    "fxPoisonSmokeTrail", "catacombThings", "Cobweb", "coralSpike", "Chain", "goalTimeField", "startTimeField", "laserEmitter",
    "bulletlaserEmitter", "swarmSpawn", "bugbugbug", "ascendSpawner", "crumbleBlock", "morphBomb", "limboDebris", "voidAmbience"};

// A stub call counts when its name starts with vnx_Object_, a covered name and an underscore; the
// underscore keeps Torch from matching TorchFire events and Gate from matching GateSwitch.
std::vector<std::string> CoveredStubs() {
    std::vector<std::string> out;
    for (const SStubCall& c : g_stubCalls)
        for (const char* name : kCovered)
            if (c.name.rfind(std::string("vnx_Object_") + name + "_", 0) == 0) out.push_back(c.name);
    return out;
}

// Fixture for whole levels: it keeps what Start builds, installs the recorder and fixes the camera
// height at 284; TearDown sets Run_FrameWaiting back to true.
class LevelPlay : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
        SetG(var::g_cameraHeight, 284);
    }
    void TearDown() override {
        GameStart::TearDown();
        Run_FrameWaiting = true;
    }
    void Enter(double area, double level, bool hard, double seed) {
        SetG(var::area, area);
        SetG(var::level, level);
        // Normal mode is stored as -1, not 0.
        SetG(var::hardMode, hard ? 1 : -1);
        SetG(var::firstBoot, 2);
        SetG(var::playerHp, 4);
        SetG(var::death, 0);
        Reseed(seed);
        CallBuiltinNamed("room_goto", {Rv(room::rmMain)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, room::rmMain);
    }
    // Carries the player down the shaft through free cells, a few pixels a
    // frame, keeping it alive; answers the frames until the room changed.
    int PlayToTheExit(int limit, int& mostWalls) {
        // Each frame the player is moved to the first free spot from 6 to 96 below in steps of 6,
        // trying x 240, then 224, 256 and on outward to 176 and 304. When none is free it is
        // pushed 16 down whatever is there.
        mostWalls = 0;
        for (int frame = 1; frame <= limit; ++frame) {
            // Checked before the frame runs, so a change first seen at the start of frame k
            // returns k.
            if (Room_CurrentIndex != room::rmMain) return frame;
            std::vector<CInstance*> players = All(object::objPlayer_n);
            if (!players.empty()) {
                CInstance* p = players[0];
                const double y = B(p, "y");
                bool placed = false;
                for (double down = 6; down <= 96 && !placed; down += 6)
                    for (double x : {240.0, 224.0, 256.0, 208.0, 272.0, 192.0, 288.0, 176.0, 304.0})
                        if (!CallBuiltinNamed("place_meeting", {Rv(x), Rv(y + down), Rv(object::sParentSolid)}, p, p).ToBool()) {
                            SetB(p, "x", x);
                            SetB(p, "y", y + down);
                            Set(p, var::xx, x);
                            Set(p, var::yy, y + down);
                            placed = true;
                            break;
                        }
                if (!placed) {
                    SetB(p, "y", y + 16);
                    Set(p, var::yy, y + 16);
                }
                // Health and the death flag are reset every frame so nothing met on the way ends
                // the run.
                SetG(var::playerHp, 4);
                SetG(var::death, 0);
            }
            Frames(1);
            mostWalls = std::max(mostWalls, Count(object::objWall_n));
            // Setting LEVEL_TRACE prints the player's y, the exit line's y, the live walls and the
            // room every 250 frames.
            if (getenv("LEVEL_TRACE") && frame % 250 == 0) {
                std::vector<CInstance*> ps = All(object::objPlayer_n);
                std::vector<CInstance*> ex = All(object::objLineToResult);
                fprintf(stderr, "frame %d player %g exit %g walls %d room %d\n", frame, ps.empty() ? -1.0 : B(ps[0], "y"),
                        ex.empty() ? -1.0 : B(ex[0], "y"), Count(object::objWall_n), Room_CurrentIndex);
            }
        }
        return limit + 1;
    }
};

TEST_F(LevelPlay, SeededLevelsOfTheCavernsCatacombsAndLimboPlayToTheExit) {
    struct Case {
        double area, level;
        bool hard;
        double seed;
    } const cases[] = {{1, 2, false, 3}, {2, 1, false, 5}, {2, 3, true, 8}, {4, 2, false, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.area)) + "-" + std::to_string(int(c.level)) + (c.hard ? " hard" : ""));
        g_stubCalls.clear();
        Enter(c.area, c.level, c.hard, c.seed);
        int mostWalls = 0;
        const int frames = PlayToTheExit(4000, mostWalls);
        // A return of 4001 means the exit was never reached; the room must have changed by the
        // end.
        EXPECT_LE(frames, 4000) << "the exit was reached";
        EXPECT_NE(Room_CurrentIndex, room::rmMain);
        EXPECT_EQ(CoveredStubs(), std::vector<std::string>{});
        // The eraser must keep live walls under 400 while there were always some.
        EXPECT_LT(mostWalls, 400) << "the eraser keeps the live walls bounded";
        EXPECT_GT(mostWalls, 0);
    }
    EXPECT_EQ(LastErrorText(), "");
}

// The cavern's builder places wall crawlers (limbo's letter is checked with
// the placer): on the way down they take hold of a wall and crawl along it.
TEST_F(LevelPlay, SeededCavernLevelsPlaceCrawlersThatLandAndCrawl) {
    struct Case {
        double area, level, seed;
    } const cases[] = {{1, 2, 3}, {1, 3, 5}, {1, 2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.area)) + "-" + std::to_string(int(c.level)));
        Enter(c.area, c.level, false, c.seed);
        std::map<int32_t, std::pair<double, double>> holding;  // where each crawler was first seen holding on
        bool placed = false, crawled = false;
        int walls = 0;
        // One carried frame at a time, so crawlers can be read between frames.
        for (int frame = 0; frame < 4000 && Room_CurrentIndex == room::rmMain && !crawled; ++frame) {
            PlayToTheExit(1, walls);
            for (CInstance* crawler : All(object::enmCrawler)) {
                placed = true;
                // A latched value above 0.5 means the crawler holds a wall.
                if (V(crawler, var::latched) <= 0.5) continue;
                const std::pair<double, double> at{B(crawler, "x"), B(crawler, "y")};
                // The first place each crawler holds is kept; any later different place while
                // holding means it crawled.
                const auto [seen, first] = holding.emplace(crawler->id, at);
                if (!first && seen->second != at) crawled = true;
            }
        }
        EXPECT_TRUE(placed) << "the builder placed crawlers";
        EXPECT_FALSE(holding.empty()) << "a crawler took hold of a wall";
        EXPECT_TRUE(crawled) << "a holding crawler moved along its wall";
    }
    EXPECT_EQ(LastErrorText(), "");
}

// Limbo's legend makes a crawler of its "%" cell, but no stored limbo chunk
// holds one: here, in seeded limbo levels with their player and camera, a
// crawler is made where such a cell would make it, a cell above a wall in
// view. It falls onto the wall, takes hold and crawls along it in view.
TEST_F(LevelPlay, CrawlersInSeededLimboLevelsTakeHoldAndCrawlInView) {
    struct Case {
        double level, seed;
    } const cases[] = {{1, 3}, {2, 13}, {3, 7}};
    const SValue camera = CallBuiltinNamed("view_get_camera", {Rv(0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.level)) + " " + std::to_string(int(c.seed)));
        Enter(4, c.level, false, c.seed);
        // Down the shaft until a wall in the view's lower half has two free
        // cells above it (a pillar's top or a ledge, not a border column).
        CInstance* ledge = nullptr;
        int walls = 0;
        for (int frame = 0; frame < 3000 && !ledge && Room_CurrentIndex == room::rmMain; ++frame) {
            PlayToTheExit(1, walls);
            const double top = CallBuiltinNamed("camera_get_view_y", {camera}).ToReal();
            const double height = CallBuiltinNamed("camera_get_view_height", {camera}).ToReal();
            for (CInstance* w : All(object::objWall_n)) {
                const double x = B(w, "x"), y = B(w, "y");
                // A wall qualifies in the view's lower half, at least 32 above its bottom and
                // strictly between x 168 and 312.
                if (y < top + height / 2 || y > top + height - 32 || x <= 168 || x >= 312) continue;
                // collision_point answers a negative id when nothing is there, so both cells above
                // must be free.
                if (CallBuiltinNamed("collision_point", {Rv(x), Rv(y - 16), Rv(object::sParentSolid), Rv(0), Rv(0)}).ToReal() >= 0) continue;
                if (CallBuiltinNamed("collision_point", {Rv(x), Rv(y - 32), Rv(object::sParentSolid), Rv(0), Rv(0)}).ToReal() >= 0) continue;
                ledge = w;
                break;
            }
        }
        ASSERT_NE(ledge, nullptr);
        // The player holds still meanwhile, so the view does.
        CInstance* player = All(object::objPlayer_n).at(0);
        const double px = B(player, "x"), py = B(player, "y");
        // Made two cells above the ledge, so it has a free cell to fall through before it meets
        // the wall.
        const SValue id = CallBuiltinNamed("instance_create_depth", {Rv(B(ledge, "x")), Rv(B(ledge, "y") - 32), Rv(0), Rv(object::enmCrawler)});
        CInstance* crawler = Instance_IdMap.Find(id.ToInt32());
        ASSERT_NE(crawler, nullptr);
        const double made = id.ToReal();
        auto alive = [&] { return CallBuiltinNamed("instance_exists", {Rv(made)}).ToBool(); };
        std::pair<double, double> held{0, 0};
        bool holding = false, crawled = false;
        // Up to 600 frames; ends once it has moved after first holding, or if it is gone.
        for (int frame = 0; frame < 600 && alive() && !crawled; ++frame) {
            SetG(var::playerHp, 4);
            SetB(player, "x", px), SetB(player, "y", py);
            Set(player, var::xx, px), Set(player, var::yy, py), Set(player, var::ysp, 0);
            Frames(1);
            if (!alive() || V(crawler, var::latched) <= 0.5) continue;
            const double y = B(crawler, "y");
            // Every holding position must be no more than 16 above the view's top.
            EXPECT_TRUE(y >= CallBuiltinNamed("camera_get_view_y", {camera}).ToReal() - 16) << "in view";
            const std::pair<double, double> at{B(crawler, "x"), y};
            if (!holding) held = at, holding = true;
            else crawled = at != held;
        }
        EXPECT_TRUE(holding) << "it took hold of the wall";
        EXPECT_TRUE(crawled) << "and crawled along it";
        if (alive()) CallBuiltinNamed("instance_destroy", {Rv(made)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

}  // namespace
