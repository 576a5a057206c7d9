// The water area's enemies and their neon variants on the headless runner:
// the swimmers' bounces, hit headings, poses and cap, the turtle's strokes,
// the jellies' bounds, turn-over, pulses and swap, the jellofish's lunge, the
// squids' kicks, turn, dive and ink, and the ink puff's drift. Routines are
// run directly on instances made in the boot room, frame by frame in the
// runner's order (alarms, Step, End Step); sounds and drawing go through
// recorders of the audio and drawing built-ins; walls are 16-pixel cells.
#include <algorithm>
#include <cmath>
#include <map>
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
using gametest::G;
using gametest::SetG;
using gametest::Var;
using gametest::V;
using gametest::Set;
using gametest::B;
using gametest::SetB;
using gametest::RunEvent;
using gametest::RunScript;
using gametest::Make;
using gametest::CountOf;
using gametest::All;
using gametest::Alive;

using enemytest::Events;
using enemytest::kNone;
using enemytest::ViewAt;

// ---- recorders of the audio and drawing built-ins ----

struct SCall {
    std::string name;
    std::vector<double> args;
};
// Every recorded call in the order it was made, shared by all the recorders. SetUp clears it, and
// tests clear it again right before the part they count, so Calls and Plays only see what ran
// since then.
std::vector<SCall> g_calls;
// The routines that the audio recorders forward to, keyed by built-in name. SetUp fills both
// entries before Function_Replace installs the recorders, so a forwarding call always finds the
// routine that was registered before the swap.
std::map<std::string, BuiltinRoutine> g_original;

// Sounds are recorded and still played, so the sound scripts get their voices.
void RecordSound(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    // Only the sound argument is kept, so Plays can match it. With no arguments, -1 is recorded in
    // its place.
    g_calls.push_back({"audio_play_sound", {argc > 0 ? args[0].ToReal() : -1}});
    // Forwarding lets the real built-in fill result. A caller that stores the returned voice then
    // gets a real one, which the squid kick test later compares against the first argument of the
    // gain call.
    g_original["audio_play_sound"](result, self, other, argc, args);
}
void RecordGain(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    SCall c{"audio_sound_gain", {}};
    // Every argument is kept. The squid test reads the voice, the gain and the time at indices 0,
    // 1 and 2.
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i].ToReal());
    g_calls.push_back(c);
    g_original["audio_sound_gain"](result, self, other, argc, args);
}
// Names indexed by RecordDraw's template argument. RecordDrawing installs instances 0, 1 and 2 on
// the built-ins with these same names, in the same order.
constexpr const char* kDrawn[] = {"draw_self", "shader_set", "shader_reset"};
// The template argument fixes the name at compile time, so one body yields three distinct routine
// pointers for Function_Replace.
template <int N>
void RecordDraw(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SCall c{kDrawn[N], {}};
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i].ToReal());
    g_calls.push_back(c);
    // Drawing is never forwarded: the call is recorded and the result is set to 0, so nothing is
    // drawn while Draw events run.
    result.SetReal(0);
}
// Filters the log by built-in name and keeps the call order, so back() is the latest matching
// call.
std::vector<SCall> Calls(const std::string& name) {
    std::vector<SCall> out;
    for (const SCall& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}
int Plays(double sound) {
    int n = 0;
    // RecordSound always pushes exactly one argument, so at(0) exists. The match is exact equality
    // on the sound id.
    for (const SCall& c : Calls("audio_play_sound")) n += c.args.at(0) == sound ? 1 : 0;
    return n;
}
// Looks a built-in up by name and returns the routine registered for it at that moment. Because
// SetUp calls this before Function_Replace, it returns the built-in and not a recorder.
BuiltinRoutine Original(const char* name) {
    int index = -1;
    Function_Find(name, &index);
    const char* found = nullptr;
    BuiltinRoutine routine = nullptr;
    int argc = 0;
    // The name and argument count are filled in too but discarded; only the routine pointer is
    // needed to forward calls.
    Function_GetInfo(index, &found, &routine, &argc);
    return routine;
}

// Top edge of view 0's camera in room pixels. Tests place enemies relative to it because the shaft
// bounds and removal distances are checked against the view.
double ViewTop() { return CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }
// Height of the same camera, used with ViewTop to find the view's bottom edge.
double ViewHeight() {
    return CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
}
// Destroys through the instance_destroy built-in by id, so the runner's own removal path runs.
void Destroy(CInstance* instance) { CallBuiltinNamed("instance_destroy", {Rv(instance->id)}); }
// Sets both coordinate pairs. The game keeps a fractional position in xx and yy besides the
// built-in x and y, and the ink test shows x following nearbyint(xx). Setting both lets the next
// Step start from one consistent place.
void PlaceAt(CInstance* e, double x, double y) {
    Set(e, g::var::xx, x);
    Set(e, g::var::yy, y);
    SetB(e, "x", x);
    SetB(e, "y", y);
}

}  // namespace

// The room fixture for these tests. It adds sound recording to every test, drawing recording on
// request, and a wall helper bound to the parent wall object.
class GameWaterEnemies : public EnemyRoom {
protected:
    // The order matters. Base setup first, then the room, then the globals, then the audio
    // originals are looked up before the recorders replace them, and the call logs are cleared
    // last.
    void SetUp() override {
        GameStart::SetUp();
        g_calls.clear();
        StartEnemyRoom(3, {g::var::easter});
        // A default target for the enemies' player position. Tests that need a particular bearing
        // set eplx and eply themselves.
        SetG(g::var::eplx, 120);
        SetG(g::var::eply, 300);
        // Looked up before the replacements below. Swapping these lines would store a recorder as
        // its own original, and its forwarding call would call itself.
        g_original["audio_play_sound"] = Original("audio_play_sound");
        g_original["audio_sound_gain"] = Original("audio_sound_gain");
        Function_Replace("audio_play_sound", &RecordSound);
        Function_Replace("audio_sound_gain", &RecordGain);
        // The stub and routine-run logs are emptied after the room start, so RoutineCalls counts
        // begin at zero for the test body.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // Opt-in, because only the pose test and the all-events test check drawing. Other tests keep
    // the runner's own draw built-ins.
    void RecordDrawing() {
        Function_Replace("draw_self", &RecordDraw<0>);
        Function_Replace("shader_set", &RecordDraw<1>);
        Function_Replace("shader_reset", &RecordDraw<2>);
    }
    // Places cells of the parent wall object. left and top are in pixels; wide and high count
    // 16-pixel cells.
    CInstance* Block(double left, double top, double wide = 1, double high = 1) {
        return EnemyRoom::Block(g::object::parentWall, left, top, wide, high);
    }
};
// Builds the routine id of an object's collision event with another swimmer. The suffix after
// Collision is the partner's table identifier, and it is the same for both variants.
#define MEETS_SWIMMER(object) g::code::vnx_Object_##object##_Collision_6ebc1d3d_6c93_4d26_89f8_b06decc33fd4

namespace {

// One row per swimmer variant, so every swimmer test loops over both the standard and the neon one
// with the same expectations.
struct Swimmer {
    const char* name;
    // The object id and the routine ids of its Step, Draw and swimmer-collision events.
    int32_t object, step, draw, meetsSwimmer;
    // The five pose sprites Draw chooses by heading band. The left half of the circle reuses them
    // with image_xscale -1, as the pose rows show.
    int32_t side, rising, up, sinking, down;
    // True for the standard swimmer, whose heading returns to 0..360 on the step after a ceiling
    // bounce. The bounce test uses it to expect 330 instead of the neon swimmer's -30.
    bool wraps;
};
const Swimmer kSwimmers[] = {
    {"swimmer", g::object::enmMohawkmon, g::code::vnx_Object_enmMohawkmon_Step_0, g::code::vnx_Object_enmMohawkmon_Draw_0,
     MEETS_SWIMMER(enmMohawkmon), g::sprite::sprMohawk6, g::sprite::sprMohawk9, g::sprite::sprMohawk8, g::sprite::sprMohawk3,
     g::sprite::sprMohawk2, true},
    {"neon swimmer", g::object::neonMohawk, g::code::vnx_Object_neonMohawk_Step_0, g::code::vnx_Object_neonMohawk_Draw_0,
     MEETS_SWIMMER(neonMohawk), g::sprite::sprNeonMohawk6, g::sprite::sprNeonMohawk9, g::sprite::sprNeonMohawk8,
     g::sprite::sprNeonMohawk3, g::sprite::sprNeonMohawk2, false},
};

// The built-in direction in degrees. The neon swimmer's direction can stay negative, so
// comparisons use it as stored.
double Heading(CInstance* e) { return B(e, "direction"); }

}  // namespace

// ---- the swimmers ----------------------------------------------------------------------------------

TEST_F(GameWaterEnemies, SwimmersStartUpwardWithTheirValues) {
    for (const Swimmer& s : kSwimmers) {
        SCOPED_TRACE(s.name);
        // Each variant is made alone and destroyed before the next, so the gas-family cap and
        // collisions play no part.
        CInstance* e = Make(s.object, 240, 352);
        EXPECT_EQ(V(e, g::var::ehp), 10);
        EXPECT_EQ(V(e, g::var::money), 10);
        EXPECT_EQ(V(e, g::var::movesp), 1);
        EXPECT_EQ(V(e, g::var::maxsp), 1.7);
        EXPECT_EQ(V(e, g::var::moyacone), 10);
        EXPECT_EQ(V(e, g::var::rotatesp), 2);
        EXPECT_EQ(Heading(e), 90);
        EXPECT_FLOAT_EQ(B(e, "image_speed"), 0.1);
        // The mask is the standard side sprite for both variants, the neon one included.
        EXPECT_EQ(B(e, "mask_index"), g::sprite::sprMohawk6);
        // Alarm 2 is the drift change tested below. It is first armed at 60 steps.
        EXPECT_EQ(B(e, "alarm", 2), 60);
        // rotAmt is random in both size and sign, so only its magnitude is bounded, 0.2 to 2.
        const double rot = std::fabs(V(e, g::var::rotAmt));
        EXPECT_GE(rot, 0.2);
        EXPECT_LE(rot, 2);
        Destroy(e);
    }
}

TEST_F(GameWaterEnemies, SwimmersBounceOffWallsWithoutRecomputingTheirSpeed) {
    // Drifting below the player (ply 300) with no spin, the heading is the
    // bounce's alone. The mask reaches 6 px left/above and 5 right/below.
    struct Case {
        // Fields: what is a label for traces; heading is set before the first step; right, floor
        // and ceiling select the walls.
        const char* what;
        double heading;
        bool right, floor, ceiling;
        // after is the heading after the bouncing step. nextStd and nextNeon are the headings
        // after one more step, per variant.
        double after, nextStd, nextNeon;
    } const cases[] = {
        {"right wall, 45", 45, true, false, false, 135, 135, 135},
        {"right wall, 300", 300, true, false, false, 240, 240, 240},
        {"floor, 200", 200, false, true, false, 160, 160, 160},
        {"ceiling, 30", 30, false, false, true, -30, 330, -30},
        {"corner, 45", 45, true, false, true, 225, 225, 225},
    };
    for (const Swimmer& s : kSwimmers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.what);
            std::vector<CInstance*> walls;
            // Each wall sits just past the mask at 240, 352. The right cell starts at 246 against
            // 240 + 5, the floor at 358 against 352 + 5, and the ceiling cell ends at 330 + 16 =
            // 346, where the mask's top at 352 - 6 begins.
            if (c.right) walls.push_back(Block(246, 320, 1, 5));
            if (c.floor) walls.push_back(Block(208, 358, 4, 1));
            if (c.ceiling) walls.push_back(Block(208, 330, 2, 1));
            CInstance* e = Make(s.object, 240, 352);
            PlaceAt(e, 240, 352);
            // With no spin, the heading change comes from the bounce alone and can be compared
            // exactly.
            Set(e, g::var::rotAmt, 0);
            SetB(e, "direction", c.heading);
            RunEvent(s.step, e);
            EXPECT_NEAR(Heading(e), c.after, 1e-3);
            // The blocked component is zero this step: no motion into the wall.
            if (c.right) { EXPECT_EQ(V(e, g::var::xsp), 0); }
            if (c.floor || c.ceiling) { EXPECT_EQ(V(e, g::var::ysp), 0); }
            // The second step tells folding apart: the standard swimmer turns -30 into 330, while
            // the neon one keeps -30.
            RunEvent(s.step, e);
            EXPECT_NEAR(Heading(e), s.wraps ? c.nextStd : c.nextNeon, 1e-3);
            Destroy(e);
            // Walls are removed after each case so the next case meets only its own.
            for (CInstance* w : walls) Destroy(w);
        }
    }
    // Besides the headings, no routine raised a runtime error over all the cases.
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameWaterEnemies, AHitTurnsTheSwimmer45DegreesFromTheShotAwayFromThePlayerAndStunsIt) {
    // plx is the player's x; heading is the expected direction after the hit.
    struct Case {
        double plx, heading;
    } const cases[] = {{300, 225}, {120, 315}, {240, 270}};
    for (const Swimmer& s : kSwimmers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + " plx " + std::to_string(int(c.plx)));
            // Cleared per case so Plays counts only this hit's sound.
            g_calls.clear();
            CInstance* e = Make(s.object, 240, 352);
            PlaceAt(e, 240, 352);
            Set(e, g::var::rotAmt, 0);
            SetG(g::var::plx, c.plx);
            // 1.5 before the hit. The hit leaves exactly 1, with no ebb subtracted.
            Set(e, g::var::movesp, 1.5);
            Set(e, g::var::hit, 1);
            Set(e, g::var::hitDir, 270);
            RunEvent(s.step, e);
            EXPECT_NEAR(Heading(e), c.heading, 1e-3);
            EXPECT_NEAR(V(e, g::var::movesp), 1, 1e-9);
            EXPECT_EQ(V(e, g::var::hit), 0);
            EXPECT_EQ(V(e, g::var::hitStun), 1);
            // Alarm 1 ends the stun. The all-events test lists Alarm_1 as the swimmers' stun
            // alarm.
            EXPECT_EQ(B(e, "alarm", 1), 5);
            EXPECT_EQ(Plays(g::sound::sfxTadpoleHit), 1);
            Destroy(e);
        }
    }
}

TEST_F(GameWaterEnemies, SwimmersHomeWhileLevelWithThePlayerAndDriftBelowIt) {
    for (const Swimmer& s : kSwimmers) {
        // One pixel decides the mode: ply equal to the swimmer's y means level, and ply one less
        // puts the player higher on screen, so the swimmer is below.
        for (const double below : {0.0, 1.0}) {
            SCOPED_TRACE(std::string(s.name) + (below ? " below" : " level"));
            CInstance* e = Make(s.object, 240, 288);
            PlaceAt(e, 240, 288);
            SetG(g::var::ply, 288 - below);
            // The target lies at bearing 0 from 240, 288, which is 90 degrees off the starting
            // heading and far outside the 10-degree cone.
            SetG(g::var::eplx, 400);  // straight to the right
            SetG(g::var::eply, 288);
            Set(e, g::var::rotAmt, 1.5);
            Set(e, g::var::movesp, 1.5);
            RunEvent(s.step, e);
            // Homing turns from 90 toward 0 by 2; drifting adds the spin.
            EXPECT_NEAR(Heading(e), below ? 91.5 : 88, 1e-3);
            // The stroke ebbs by 0.01; homing with the player outside the cone brakes by 0.25.
            EXPECT_NEAR(V(e, g::var::movesp), below ? 1.49 : 1.24, 1e-9);
            Destroy(e);
        }
    }
    // Restores the fixture's player y. At 300 the far swimmer's y is below it.
    SetG(g::var::ply, 300);
    // Outside the view band a swimmer turns but does not move.
    CInstance* far = Make(g::object::enmMohawkmon, 240, 288);
    // Forty pixels past the view's bottom edge.
    PlaceAt(far, 240, ViewTop() + ViewHeight() + 40);
    const double y = B(far, "y");
    // Five steps, so any leftover movement would show in y.
    for (int k = 0; k < 5; ++k) RunEvent(g::code::vnx_Object_enmMohawkmon_Step_0, far);
    EXPECT_EQ(B(far, "y"), y);
    // The heading still changes while out of view; only the motion is held.
    EXPECT_NE(Heading(far), 90);
}

TEST_F(GameWaterEnemies, TheSwimmersStrokeEbbsAndRefillsAndTheDriftChangesWithinTwoDegrees) {
    CInstance* e = Make(g::object::enmMohawkmon, 240, 352);
    PlaceAt(e, 240, 352);
    Set(e, g::var::rotAmt, 0);
    // 0.215 stays above 0.2 after one ebb (0.205). The second step would reach 0.195, which is the
    // refill case, so the stroke returns to maxsp 1.7.
    Set(e, g::var::movesp, 0.215);
    RunEvent(g::code::vnx_Object_enmMohawkmon_Step_0, e);
    EXPECT_NEAR(V(e, g::var::movesp), 0.205, 1e-9);
    RunEvent(g::code::vnx_Object_enmMohawkmon_Step_0, e);
    EXPECT_NEAR(V(e, g::var::movesp), 1.7, 1e-9);  // at 0.2 or below: a new stroke
    // A change of 0.2 to 1 either way, held within 2 degrees a step.
    const double starts[] = {0.9, -0.9, 1.9, -1.9};
    // Alarm 2 draws random values, so the bounds are checked over 200 draws rather than one.
    for (int k = 0; k < 200; ++k) {
        const double start = starts[k % 4];
        Set(e, g::var::rotAmt, start);
        SetB(e, "direction", 10);
        RunEvent(g::code::vnx_Object_enmMohawkmon_Alarm_2, e);
        const double rot = V(e, g::var::rotAmt);
        ASSERT_LE(std::fabs(rot), 2 + 1e-9);
        // Once the cap is hit, the change can be clamped below 0.2 (1.9 + 0.5 is held at 2), so
        // the size of the change is checked only below the cap.
        if (std::fabs(rot) < 2 - 1e-9) {
            ASSERT_GE(std::fabs(rot - start), 0.2 - 1e-9);
            ASSERT_LE(std::fabs(rot - start), 1 + 1e-9);
        }
        // Each alarm run re-arms itself between 30 and 179 steps.
        const double alarm = B(e, "alarm", 2);
        ASSERT_GE(alarm, 30);
        ASSERT_LE(alarm, 179);
        // The swimmer's y 352 is greater than ply 300, so it is below the player and alarm 2
        // points it up.
        ASSERT_EQ(Heading(e), 90);  // below the player: straight up
    }
    // With ply 400 the swimmer at 352 is above the player, and alarm 2 leaves the heading alone.
    SetG(g::var::ply, 400);  // above the player now: the heading stays
    SetB(e, "direction", 10);
    RunEvent(g::code::vnx_Object_enmMohawkmon_Alarm_2, e);
    EXPECT_EQ(Heading(e), 10);
}

TEST_F(GameWaterEnemies, OverlappingSwimmersTurnApartAndOnlyTheNeonOneInATimeStop) {
    struct Case {
        const char* what;
        int32_t object, event;
        // stop is the time-stop flag, mine and theirs are the two headings, and after is mine's
        // expected heading.
        double stop, mine, theirs, after;
    } const cases[] = {
        {"swimmer, 100 vs 80", g::object::enmMohawkmon, MEETS_SWIMMER(enmMohawkmon), 0, 100, 80, 102},
        {"swimmer, 80 vs 100", g::object::enmMohawkmon, MEETS_SWIMMER(enmMohawkmon), 0, 80, 100, 78},
        {"swimmer, equal", g::object::enmMohawkmon, MEETS_SWIMMER(enmMohawkmon), 0, 90, 90, 90},
        {"swimmer, time stop", g::object::enmMohawkmon, MEETS_SWIMMER(enmMohawkmon), 1, 100, 80, 100},
        {"neon, 100 vs 80", g::object::neonMohawk, MEETS_SWIMMER(neonMohawk), 0, 100, 80, 102},
        {"neon, time stop", g::object::neonMohawk, MEETS_SWIMMER(neonMohawk), 1, 100, 80, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* mine = Make(c.object, 240, 352);
        // The partner is always a standard swimmer. The neon event uses the same collision suffix,
        // so it meets the standard object too.
        CInstance* theirs = Make(g::object::enmMohawkmon, 240, 352);
        SetB(mine, "direction", c.mine);
        SetB(theirs, "direction", c.theirs);
        SetG(g::var::pTimeStop, c.stop);
        // The collision event runs with mine as self and theirs as other, so only self's heading
        // may change.
        RunEvent(c.event, mine, theirs);
        EXPECT_NEAR(Heading(mine), c.after, 1e-3);
        EXPECT_EQ(Heading(theirs), c.theirs);
        // Reset before the destroys, so later cases and the destroy events run outside the stop.
        SetG(g::var::pTimeStop, 0);
        Destroy(mine);
        Destroy(theirs);
    }
    // The standard swimmer's collision is with its own kind only: the neon one has no such event.
    EXPECT_EQ(std::string(g_GameScripts[MEETS_SWIMMER(enmMohawkmon)].name).find("neon"), std::string::npos);
}

TEST_F(GameWaterEnemies, SwimmersArePosedByTheirHeadingAndKeepTheLastPoseOutsideTheTable) {
    RecordDrawing();
    for (const Swimmer& s : kSwimmers) {
        SCOPED_TRACE(s.name);
        CInstance* e = Make(s.object, 240, 352);
        // Before any Draw has chosen, a heading no row takes shows the first row's pose.
        SetB(e, "direction", 359.5);
        RunEvent(s.draw, e);
        EXPECT_EQ(B(e, "sprite_index"), s.side);
        EXPECT_EQ(B(e, "image_xscale"), 1);
        struct Row {
            // heading is set before Draw; eye and eyex are the expected sprite and image_xscale.
            double heading;
            int32_t eye;
            double eyex;
        } const rows[] = {
            {0, s.side, 1},         {22.4, s.side, 1},      {22.5, s.rising, 1},   {67.5, s.up, 1},
            {112.5, s.rising, -1},  {157.5, s.side, -1},    {202.5, s.sinking, -1}, {247.5, s.down, -1},
            {292.5, s.sinking, 1},  {337.5, s.side, 1},     {358.9, s.side, 1},
            {247.5, s.down, -1},    {359.5, s.down, -1},  // kept
            {112.5, s.rising, -1},  {-30, s.rising, -1},  // kept
        };
        for (const Row& r : rows) {
            SetB(e, "direction", r.heading);
            RunEvent(s.draw, e);
            EXPECT_EQ(B(e, "sprite_index"), r.eye) << r.heading;
            EXPECT_EQ(B(e, "image_xscale"), r.eyex) << r.heading;
        }
        // Stunned, it is drawn through the hit shader.
        g_calls.clear();
        Set(e, g::var::hitStun, 1);
        RunEvent(s.draw, e);
        // One shader_set around one draw_self and one shader_reset, with shaderHit as the shader
        // argument.
        ASSERT_EQ(Calls("shader_set").size(), 1u);
        EXPECT_EQ(Calls("shader_set")[0].args.at(0), g::shader::shaderHit);
        EXPECT_EQ(Calls("draw_self").size(), 1u);
        EXPECT_EQ(Calls("shader_reset").size(), 1u);
        Set(e, g::var::hitStun, 0);
        g_calls.clear();
        // Unstunned, the same Draw calls draw_self alone.
        RunEvent(s.draw, e);
        EXPECT_EQ(Calls("shader_set").size(), 0u);
        EXPECT_EQ(Calls("draw_self").size(), 1u);
        Destroy(e);
    }
}

TEST_F(GameWaterEnemies, TheNeonSwimmersHeadingStaysNegativeAndItTurnsTheLongWay) {
    CInstance* e = Make(g::object::neonMohawk, 240, 288);
    PlaceAt(e, 240, 288);
    SetG(g::var::ply, 300);  // above the player: homing
    // Heading 1 turning clockwise toward a target at 350: -1 and stays so.
    SetB(e, "direction", 1);
    // Puts the target 1000 px away along a bearing. Screen y grows downward while bearings count
    // counter-clockwise, so the sine is subtracted from yy.
    auto aim = [&](double bearing) {
        const double r = bearing * M_PI / 180;
        SetG(g::var::eplx, V(e, g::var::xx) + 1000 * std::cos(r));
        SetG(g::var::eply, V(e, g::var::yy) - 1000 * std::sin(r));
    };
    // directionDif is the heading minus the bearing, folded once by 360. 1 - 350 = -349 becomes
    // 11, which is positive, so the heading drops by 2 to -1.
    aim(350);
    RunEvent(g::code::vnx_Object_neonMohawk_Step_0, e);
    EXPECT_NEAR(Heading(e), -1, 1e-3);
    // Bearing 339 from heading -1: -1 - 339 = -340 becomes 20, so the heading drops again to -3.
    aim(Heading(e) + 360 - 20);
    RunEvent(g::code::vnx_Object_neonMohawk_Step_0, e);
    EXPECT_NEAR(Heading(e), -3, 1e-3);
    // -300 against 250: the single fold leaves -190, so it turns counter-clockwise.
    SetB(e, "direction", -300);
    // aim reads xx and yy, so the swimmer is put back at the start first.
    PlaceAt(e, 240, 288);
    aim(250);
    RunEvent(g::code::vnx_Object_neonMohawk_Step_0, e);
    // -300 - 250 = -550 becomes -190 after one fold. It is negative, so the heading rises by 2 to
    // -298.
    EXPECT_NEAR(V(e, g::var::directionDif), -190, 0.01);
    EXPECT_NEAR(Heading(e), -298, 1e-3);
}

TEST_F(GameWaterEnemies, TheNinthOfTheGasFamilyRemovesItselfYetFinishesItsCreate) {
    for (const Swimmer& s : kSwimmers) {
        // 7 others make the new swimmer the eighth, which is kept. 8 others make it the ninth,
        // which removes itself.
        for (const int others : {7, 8}) {
            SCOPED_TRACE(std::string(s.name) + " after " + std::to_string(others));
            std::vector<CInstance*> made;
            // Standard swimmers 16 px apart along one row. The next line confirms they count as
            // members of subparentGas.
            for (int k = 0; k < others; ++k) made.push_back(Make(g::object::enmMohawkmon, 176 + 16 * k, 352));
            ASSERT_EQ(CountOf(g::object::subparentGas), others);
            // As the spawner does it: made, then addressed by the id it had.
            const SValue id = CallBuiltinNamed("instance_create_depth", {Rv(240), Rv(400), Rv(0), Rv(s.object)});
            const bool kept = others < 8;
            EXPECT_EQ(CallBuiltinNamed("instance_exists", {id}).ToBool(), kept);
            // Deactivating the id takes it out of the count if it still exists. With 7 others: 7 +
            // 1 - 1 = 7. With 8 others nothing is left to deactivate and 8 remain, so no ninth
            // instance lingers.
            CallBuiltinNamed("instance_deactivate_object", {id});
            EXPECT_EQ(CountOf(g::object::subparentGas), 8 - (kept ? 1 : 0));
            // Restores activation before cleanup, so the destroys reach every instance.
            CallBuiltinNamed("instance_activate_all", {});
            for (CInstance* m : made) Destroy(m);
            if (kept) CallBuiltinNamed("instance_destroy", {id});
            // Refreshes the runner's active lists so the next round counts only its own instances.
            UpdateActiveLists();
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameWaterEnemies, ASwimmerDiesAtOnceInSplashesAlsoInATimeStopAndIsFrozenOtherwise) {
    for (const Swimmer& s : kSwimmers) {
        SCOPED_TRACE(s.name);
        CInstance* e = Make(s.object, 240, 288);
        PlaceAt(e, 240, 288);
        // A fraction in xx. In a time stop x must stay 240, so any rounding of xx into x would
        // show.
        Set(e, g::var::xx, 240.4);
        SetG(g::var::pTimeStop, 1);
        Set(e, g::var::hit, 1);
        // The stroke's speed before the frozen step. It must come out unchanged.
        const double speed = V(e, g::var::movesp);
        RunEvent(s.step, e);
        EXPECT_EQ(B(e, "image_speed"), 0);
        EXPECT_EQ(V(e, g::var::hit), 1);  // waits
        EXPECT_EQ(V(e, g::var::movesp), speed);
        EXPECT_EQ(B(e, "x"), 240);  // no rounding either
        EXPECT_DOUBLE_EQ(V(e, g::var::xx), 240.4);
        // Cleared so the death's sound and scripts are counted alone.
        g_calls.clear(), g_routineRuns.clear();
        const double kills = G(g::var::killCount);
        // Zero health during the stop still kills on the next step.
        Set(e, g::var::ehp, 0);
        RunEvent(s.step, e);
        EXPECT_FALSE(Alive(e));
        EXPECT_EQ(G(g::var::killCount) - kills, 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
        // Swimmers leave no corpse. The splash effects are counted instead, at least four runs.
        EXPECT_EQ(RoutineCalls("vnx_Script_scrDeadBody"), 0);
        EXPECT_GE(RoutineCalls("vnx_Script_emitMovingFx"), 4);
        EXPECT_EQ(Plays(g::sound::sfxTadpoleDeath), 1);
        // The swimmer is already gone, so only the global needs resetting.
        SetG(g::var::pTimeStop, 0);
    }
}

// ---- the turtle ----------------------------------------------------------------------------------

TEST_F(GameWaterEnemies, TheTurtlePaddlesInStrokesTurnsAtWallsAndSinksWhenHit) {
    // The turtle's Step and its alarm 0, run by Frame in the runner's order.
    const Events ev = EV(enmTurtle, AL(enmTurtle, 0));
    CInstance* t = Make(g::object::enmTurtle, 240, 288);
    EXPECT_EQ(V(t, g::var::ehp), 50);
    EXPECT_EQ(V(t, g::var::money), 4);
    EXPECT_EQ(V(t, g::var::bulletImmune), 1);
    // The stroke is random between 0.5 and 1. The first horizontal speed has exactly its size, in
    // either direction.
    const double stroke = V(t, g::var::movesp);
    EXPECT_GE(stroke, 0.5);
    EXPECT_LE(stroke, 1);
    EXPECT_EQ(std::fabs(V(t, g::var::xsp)), stroke);
    EXPECT_LE(B(t, "image_index"), 5);
    // Drag, then a new stroke the same way once below 0.03.
    PlaceAt(t, 240, 288);
    // The animation is frozen so the frame index stays where the test puts it.
    SetB(t, "image_index", 0);
    SetB(t, "image_speed", 0);
    Set(t, g::var::imgSp, 0);
    // -0.031 is damped first: -0.031 × 0.95 = -0.02945 is what moves xx. Its size is then under
    // 0.03, so a new stroke of -stroke starts in the same direction.
    Set(t, g::var::xsp, -0.031);
    Frame(t, ev);
    EXPECT_NEAR(V(t, g::var::xsp), -stroke, 1e-9);
    EXPECT_NEAR(V(t, g::var::xx), 240 - 0.031 * 0.95, 1e-9);
    // Every step of frame 3 renews the stroke.
    SetB(t, "image_index", 3.5);
    Set(t, g::var::xsp, -0.5 * stroke);
    Frame(t, ev);
    EXPECT_NEAR(V(t, g::var::xsp), -stroke, 1e-9);
    // A side wall: back at once, away from it at 0.95 of the stroke.
    SetB(t, "image_index", 0);
    // A wall cell to the left, two cells tall, around the turtle's row.
    Block(208, 272, 1, 2);
    PlaceAt(t, 240, 288);
    Set(t, g::var::xsp, -stroke);
    Frame(t, ev);
    // Moving left at -stroke into it gives +0.95 × stroke at once.
    EXPECT_NEAR(V(t, g::var::xsp), 0.95 * stroke, 1e-9);
    // A hit pushes it down without a stun; the push decays by 10 % a step.
    Set(t, g::var::hit, 1);
    Frame(t, ev);
    // The hit sets ysp to 1 and arms alarm 0 for 5 steps, but sets no stun and keeps the sprite.
    EXPECT_EQ(V(t, g::var::ysp), 1);
    EXPECT_EQ(B(t, "alarm", 0), 5);
    EXPECT_EQ(V(t, g::var::hitStun), 0);
    EXPECT_EQ(B(t, "sprite_index"), g::sprite::sprTurtle);
    const double yy = V(t, g::var::yy);
    Frame(t, ev);
    EXPECT_NEAR(V(t, g::var::ysp), 0.9, 1e-9);
    // The push is damped before the move: 1 × 0.9 = 0.9 is both the new ysp and the distance
    // moved.
    EXPECT_NEAR(V(t, g::var::yy) - yy, 0.9, 1e-9);
    // A time stop holds the alarm.
    SetG(g::var::pTimeStop, 1);
    const double alarm = B(t, "alarm", 0);
    // Three frames in the stop, and alarm 0 does not count down.
    for (int k = 0; k < 3; ++k) Frame(t, ev);
    EXPECT_EQ(B(t, "alarm", 0), alarm);
    EXPECT_EQ(B(t, "image_speed"), 0);
    // Its death leaves a shell, also in the stop.
    g_routineRuns.clear();
    Set(t, g::var::ehp, 0);
    // Zero health kills even during the stop.
    Frame(t, ev);
    EXPECT_FALSE(Alive(t));
    EXPECT_EQ(Plays(g::sound::sfxTurtleDeath), 1);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    // The shell is a dead-body instance showing the turtle's dead sprite.
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprTurtleDead);
}

// ---- the jellies ---------------------------------------------------------------------------------

TEST_F(GameWaterEnemies, TheRedJellyTurnsAtTheShaftsSidesAndOverForGoodAboveTheView) {
    // The red jelly's Step with its alarm 0.
    const Events ev = EV(enmRedJelly, AL(enmRedJelly, 0));
    struct Bound {
        double x, xsp;
        bool restarts;
    } const bounds[] = {{159, 1, true}, {160, -1, false}, {320, -1, false}, {321, -1, true}};
    for (const Bound& b : bounds) {
        SCOPED_TRACE(b.x);
        CInstance* j = Make(g::object::enmRedJelly, 240, 288);
        EXPECT_EQ(V(j, g::var::ehp), 25);
        EXPECT_EQ(V(j, g::var::money), 6);
        PlaceAt(j, b.x, 288);
        SetB(j, "image_index", 2);
        Set(j, g::var::xsp, -0.5);
        Frame(j, ev);
        // decclRate is read after the frame and used as the per-frame damping in each expectation.
        const double rate = V(j, g::var::decclRate);
        EXPECT_NEAR(V(j, g::var::xsp), b.restarts ? b.xsp * 0.7 * rate : -0.5 * rate, 1e-9);
        // A forced pulse also restarts the cycle at frame 0. Otherwise frame 2 stays.
        EXPECT_EQ(B(j, "image_index"), b.restarts ? 0 : 2);
        Destroy(j);
    }
    // 8 px above the view top keeps the jelly rising. 9 px turns it over.
    for (const double above : {8.0, 9.0}) {
        SCOPED_TRACE(above);
        CInstance* j = Make(g::object::enmRedJelly, 240, 288);
        PlaceAt(j, 240, ViewTop() - above);
        SetB(j, "image_index", 2);
        Frame(j, ev);
        const bool turns = above > 8;
        const double rate = V(j, g::var::decclRate);
        EXPECT_EQ(B(j, "image_yscale"), turns ? -1 : 1);
        // Unturned it rises at -0.7 × rate. Turned over, the sign flips and it heads down.
        EXPECT_NEAR(V(j, g::var::ysp), turns ? 0.7 * rate : -0.7 * rate, 1e-9);
        if (turns) {  // and never back
            // Back well inside the view, one frame later, image_yscale is still -1.
            PlaceAt(j, 240, ViewTop() + 100);
            Frame(j, ev);
            EXPECT_EQ(B(j, "image_yscale"), -1);
        }
        Destroy(j);
    }
}

TEST_F(GameWaterEnemies, TheRedJellyPulsesOncePerCycleAndAHitDampsAndStunsIt) {
    const Events ev = EV(enmRedJelly, AL(enmRedJelly, 0));
    CInstance* j = Make(g::object::enmRedJelly, 240, 288);
    PlaceAt(j, 240, 288);
    // The animation is frozen so frames 6, 1 and 2 are set by hand.
    Set(j, g::var::imgSp, 0);
    const double rate = V(j, g::var::decclRate);
    SetB(j, "image_index", 6);
    Set(j, g::var::xsp, 0.1);
    Set(j, g::var::ysp, -0.1);
    Frame(j, ev);
    // At frame 6 the pulse replaces both speeds with -0.7, and boost marks this cycle's pulse as
    // spent.
    EXPECT_NEAR(V(j, g::var::xsp), -0.7, 1e-9);
    EXPECT_NEAR(V(j, g::var::ysp), -0.7, 1e-9);
    EXPECT_EQ(V(j, g::var::boost), 1);
    Frame(j, ev);  // still frame 6: no second pulse
    // A second frame at 6 only damps: -0.7 × rate.
    EXPECT_NEAR(V(j, g::var::xsp), -0.7 * rate, 1e-9);
    SetB(j, "image_index", 1);
    Frame(j, ev);
    // Frame 1 clears boost, so the next frame 6 pulses again.
    EXPECT_EQ(V(j, g::var::boost), 0);
    // A hit: its sound, one more damping, five steps of stun.
    SetB(j, "image_index", 2);
    Set(j, g::var::xsp, 0.5);
    Set(j, g::var::ysp, -0.5);
    Set(j, g::var::hit, 1);
    Frame(j, ev);
    // The hit damps once more on top of the frame's own damping: 0.5 × rate × rate.
    EXPECT_NEAR(V(j, g::var::xsp), 0.5 * rate * rate, 1e-9);
    EXPECT_NEAR(V(j, g::var::ysp), -0.5 * rate * rate, 1e-9);
    EXPECT_EQ(Plays(g::sound::sfxRedJellyHit), 1);
    EXPECT_EQ(B(j, "sprite_index"), g::sprite::sprRedJellyHit);
    // Five frames cover the stun alarm, after which the normal sprite returns.
    for (int k = 0; k < 5; ++k) Frame(j, ev);
    EXPECT_EQ(B(j, "sprite_index"), g::sprite::sprRedJelly);
    // Its contact stomps and stings: both scripts every time.
    g_routineRuns.clear();
    // Contact with the player runs the jelly as self and the player as other.
    RunEvent(TOUCH(enmRedJelly), j, m_player);
    EXPECT_EQ(RoutineCalls("vnx_Script_typStompable"), 1);
    EXPECT_GE(RoutineCalls("vnx_Script_scrTypicalDamage"), 1);
    g_calls.clear();
    Set(j, g::var::ehp, 0);
    Frame(j, ev);
    EXPECT_FALSE(Alive(j));
    EXPECT_EQ(Plays(g::sound::sfxRedJellyDeath), 1);
    // The red jelly leaves no corpse.
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
}

TEST_F(GameWaterEnemies, TheFirstRedJellyOfARunMayGiveWayToTheJellofish) {
    struct Case {
        double easter, after;
        bool swapped;
    } const cases[] = {{0, 0, false}, {1, 2, true}, {2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.easter);
        SetG(g::var::easter, c.easter);
        SetG(g::var::eplx, 240);
        SetG(g::var::eply, 400);
        // Made at x 176 through the built-in, so the swap inside Create shows as a dead id.
        const SValue id = CallBuiltinNamed("instance_create_depth", {Rv(176), Rv(288), Rv(0), Rv(g::object::enmRedJelly)});
        EXPECT_EQ(CallBuiltinNamed("instance_exists", {id}).ToBool(), !c.swapped);
        EXPECT_EQ(G(g::var::easter), c.after);
        ASSERT_EQ(CountOf(g::object::enmJellofish), c.swapped ? 1 : 0);
        if (c.swapped) {
            CInstance* f = All(g::object::enmJellofish)[0];
            EXPECT_EQ(B(f, "x"), 240);  // the middle of the shaft, wherever the jelly was
            EXPECT_EQ(B(f, "y"), 288);
            EXPECT_EQ(V(f, g::var::ehp), 100);
            // Facing the player at 240, 400 from 240, 288, which is straight down, 270.
            EXPECT_NEAR(B(f, "direction"), 270, 1e-3);
            Destroy(f);
        } else {
            // Unswapped jellies are removed by id before the next case.
            CallBuiltinNamed("instance_destroy", {id});
        }
    }
    // The next jelly stays a jelly.
    SetG(g::var::easter, 2);
    CInstance* j = Make(g::object::enmRedJelly, 176, 288);
    EXPECT_TRUE(Alive(j));
}

TEST_F(GameWaterEnemies, TheJellofishLungesOncePerCycleGlidesToAStopAndAHitStopsIt) {
    const Events ev = EV(enmJellofish, AL(enmJellofish, 0));
    CInstance* f = Make(g::object::enmJellofish, 176, 288);
    // The jellofish moves to the shaft's middle, 240, even when made at 176.
    EXPECT_EQ(B(f, "x"), 240);
    EXPECT_EQ(V(f, g::var::money), 6);
    Set(f, g::var::imgSp, 0);
    SetG(g::var::eplx, 340);
    // The player sits at bearing 0 from 240, 288.
    SetG(g::var::eply, 288);
    SetB(f, "image_index", 0);
    // Frame 0 with boost 0 is the lunge case.
    Set(f, g::var::boost, 0);
    Frame(f, ev);
    EXPECT_NEAR(B(f, "direction"), 0, 1e-3);
    EXPECT_NEAR(V(f, g::var::xsp), 2, 1e-6);
    // xsp takes the full lunge speed of 2, while movesp is already damped once: 2 × 0.965 = 1.93.
    EXPECT_NEAR(V(f, g::var::movesp), 2 * 0.965, 1e-9);
    // The player moves: the lunge keeps its aim.
    SetG(g::var::eply, 100);
    Frame(f, ev);
    EXPECT_NEAR(B(f, "direction"), 0, 1e-3);
    // Only damping continues: 2 × 0.965².
    EXPECT_NEAR(V(f, g::var::movesp), 2 * 0.965 * 0.965, 1e-9);
    // Slow enough: it stops.
    Set(f, g::var::movesp, 0.051);
    Frame(f, ev);
    EXPECT_EQ(V(f, g::var::movesp), 0);
    // A hit stops it at once and stuns it.
    SetB(f, "image_index", 2);
    // One frame at frame 2 lets the lunge cycle reset before the next frame 0.
    Frame(f, ev);
    Set(f, g::var::movesp, 1.5);
    Set(f, g::var::hit, 1);
    Frame(f, ev);
    // The hit zeroes the speed immediately, from 1.5, together with the hit sprite and sound.
    EXPECT_EQ(V(f, g::var::movesp), 0);
    EXPECT_EQ(B(f, "sprite_index"), g::sprite::sprJellofishHit);
    EXPECT_EQ(Plays(g::sound::sfxJellofishHit), 1);
    // The next lunge on the next frame 0.
    SetB(f, "image_index", 0);
    Frame(f, ev);
    // Frame 0 lunges again at full strength, damped once.
    EXPECT_NEAR(V(f, g::var::movesp), 2 * 0.965, 1e-9);
    g_routineRuns.clear();
    RunEvent(TOUCH(enmJellofish), f, m_player);
    EXPECT_EQ(RoutineCalls("vnx_Script_typStompable"), 1);
}

TEST_F(GameWaterEnemies, TheNeonRedJellyFacesItsWayForLifePulsesAtFrameThreeAndDiesSilently) {
    const Events ev = EV(neonRedJelly, AL(neonRedJelly, 0));
    // At area 3 some of 24 neon jellies face down. At area 5 none do.
    for (const double area : {3.0, 5.0}) {
        SetG(g::var::area, area);
        std::vector<double> facings;
        for (int k = 0; k < 24; ++k) {
            CInstance* j = Make(g::object::neonRedJelly, 240, 288);
            facings.push_back(B(j, "image_yscale"));
            ASSERT_LE(B(j, "image_index"), 6);
            // The starting ysp is -image_yscale: facing up (1) it rises at -1, facing down at +1.
            EXPECT_EQ(V(j, g::var::ysp), -B(j, "image_yscale"));
            Destroy(j);
        }
        const bool someDown = std::count(facings.begin(), facings.end(), -1.0) > 0;
        EXPECT_EQ(someDown, area != 5) << area;
    }
    SetG(g::var::area, 3);
    CInstance* j = Make(g::object::neonRedJelly, 240, 288);
    EXPECT_EQ(V(j, g::var::ehp), 5);
    EXPECT_EQ(V(j, g::var::money), 6);
    // The neon jelly's animation runs at 0.05.
    EXPECT_FLOAT_EQ(B(j, "image_speed"), 0.05);
    PlaceAt(j, 240, 288);
    SetB(j, "image_yscale", -1);
    SetB(j, "image_index", 1);
    Set(j, g::var::xsp, 0.5);
    Set(j, g::var::ysp, 0.5);
    Frame(j, ev);
    EXPECT_NEAR(V(j, g::var::xsp), 0.5 * 0.975, 1e-9);
    // Each frame damps xsp by 0.975 and ysp by 0.989.
    EXPECT_NEAR(V(j, g::var::ysp), 0.5 * 0.989, 1e-9);
    EXPECT_EQ(B(j, "sprite_index"), g::sprite::sprNeonRedJelly);
    // A hit only pushes it down: no sound, no stun.
    Set(j, g::var::hit, 1);
    Frame(j, ev);
    // The hit only sets ysp to 1 and alarm 0 to 5. There is no stun, no hit sprite and no sound.
    EXPECT_EQ(V(j, g::var::ysp), 1);
    EXPECT_EQ(B(j, "alarm", 0), 5);
    EXPECT_EQ(V(j, g::var::hitStun), 0);
    EXPECT_EQ(B(j, "sprite_index"), g::sprite::sprNeonRedJelly);
    // The pulse at frame 3, facing down, reverses it and restarts the cycle.
    SetB(j, "image_index", 3.2);
    Frame(j, ev);
    EXPECT_NEAR(V(j, g::var::xsp), -1, 1e-9);
    EXPECT_NEAR(V(j, g::var::ysp), 1, 1e-9);
    EXPECT_EQ(B(j, "image_index"), 0);
    // It never turns over above the view.
    PlaceAt(j, 240, ViewTop() - 40);
    SetB(j, "image_yscale", 1);
    Frame(j, ev);
    EXPECT_EQ(B(j, "image_yscale"), 1);
    // A time stop holds alarm 0; a hit waits.
    Set(j, g::var::hit, 1);
    SetG(g::var::pTimeStop, 1);
    const double alarm = B(j, "alarm", 0);
    Frame(j, ev);
    // In the stop the hit waits and alarm 0 holds.
    EXPECT_EQ(V(j, g::var::hit), 1);
    EXPECT_EQ(B(j, "alarm", 0), alarm);
    g_calls.clear();
    Set(j, g::var::ehp, 0);
    Frame(j, ev);
    EXPECT_FALSE(Alive(j));
    // It dies with no sound and leaves no corpse.
    EXPECT_TRUE(Calls("audio_play_sound").empty());
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
}

// ---- the squids ----------------------------------------------------------------------------------

namespace {
// One row per squid variant for the shared squid tests.
struct Squid {
    const char* name;
    int32_t object;
    // The Step, End Step and alarms 0 to 2, as Frame runs them.
    Events ev;
    // cycleEnd is the routine of the end-of-animation event. normal is the variant's own sprite.
    int32_t cycleEnd, normal;
};
const Squid kSquids[] = {
    {"squid", g::object::enmSquid, EV(enmSquid, AL(enmSquid, 0), AL(enmSquid, 1), AL(enmSquid, 2)),
     g::code::vnx_Object_enmSquid_Other_7, g::sprite::sprSquid},
    {"neon squid", g::object::neonSquid, EV(neonSquid, AL(neonSquid, 0), AL(neonSquid, 1), AL(neonSquid, 2)),
     g::code::vnx_Object_neonSquid_Other_7, g::sprite::sprNeonSquid},
};
}  // namespace

// offset is y relative to the view top. gain is the expected sndgain: 1 near the view, lower
// further out, and 0 at 360 or more below and 120 or more above.
TEST_F(GameWaterEnemies, SquidsKickOncePerPassWithAGainByTheirDistanceFromTheLine) {
    struct Case {
        bool rising;
        double offset, gain;
    } const cases[] = {
        {true, 160, 1}, {true, 60, 0.5}, {true, 0, 0.2}, {true, 360, 0}, {true, 460, 0},
        {false, 180, 1}, {false, 30, 0.5}, {false, -120, 0}, {false, -150, 0},
    };
    for (const Squid& s : kSquids) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + (c.rising ? " rising " : " diving ") + std::to_string(int(c.offset)));
            CInstance* q = Make(s.object, 240, 288);
            PlaceAt(q, 240, ViewTop() + c.offset);
            // Both animation speeds are zeroed so the frame index stays at the kick frame.
            Set(q, g::var::imgSp, 0);
            SetB(q, "image_speed", 0);
            if (!c.rising) {
                // A diving squid is set up directly: ascending 0 and a dive speed of 3.
                Set(q, g::var::ascending, 0);
                Set(q, g::var::ysp, 3);
            }
            SetB(q, "image_index", 3.6);  // rounds to 4
            g_calls.clear();
            const int bubbles = CountOf(g::object::airBubbleMicro);
            // Only the Step routine runs here, so the kick is seen from that routine alone.
            Frame(q, {s.ev.step, kNone, {}});
            EXPECT_EQ(Plays(c.rising ? g::sound::sfxSquidAscend : g::sound::sfxSquidDescend), 1);
            EXPECT_NEAR(V(q, g::var::sndgain), c.gain, 1e-9);
            // The kick's gain is set last, on the voice the kick started.
            ASSERT_FALSE(Calls("audio_sound_gain").empty());
            const SCall gain = Calls("audio_sound_gain").back();
            // The gain call targets swimKickSnd, the voice stored from the kick's play, with time
            // 0, so it applies at once.
            EXPECT_EQ(gain.args.at(0), V(q, g::var::swimKickSnd));
            EXPECT_NEAR(gain.args.at(1), c.gain, 1e-9);
            EXPECT_EQ(gain.args.at(2), 0);
            // A rising kick sets ysp to -2. A dive keeps its 3.
            EXPECT_EQ(V(q, g::var::ysp), c.rising ? -2 : 3);
            ASSERT_EQ(CountOf(g::object::airBubbleMicro), bubbles + 1);
            // The bubble is found by the id the squid stored in myBubble.
            CInstance* bubble = Instance_IdMap.Find(int32_t(V(q, g::var::myBubble)));
            ASSERT_NE(bubble, nullptr);
            EXPECT_LE(std::fabs(V(bubble, g::var::xsp)), 1.5);
            const double bysp = V(bubble, g::var::ysp);
            // The bubble goes against the squid: 2 to 3 downward while the squid rises, -4 to -3
            // upward while it dives.
            EXPECT_TRUE(c.rising ? (bysp >= 2 && bysp <= 3) : (bysp >= -4 && bysp <= -3)) << bysp;
            // Still at frame 4: no second kick; past it and back: a new one.
            Frame(q, {s.ev.step, kNone, {}});
            // 4.4 still rounds to 4. Neither this frame nor the one before adds a bubble.
            SetB(q, "image_index", 4.4);
            Frame(q, {s.ev.step, kNone, {}});
            EXPECT_EQ(CountOf(g::object::airBubbleMicro), bubbles + 1);
            SetB(q, "image_index", 5);
            Frame(q, {s.ev.step, kNone, {}});
            // Leaving frame 4 for 5 and coming back re-arms the kick, so exactly one more bubble
            // appears.
            SetB(q, "image_index", 4);
            Frame(q, {s.ev.step, kNone, {}});
            EXPECT_EQ(CountOf(g::object::airBubbleMicro), bubbles + 2);
            Destroy(q);
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameWaterEnemies, ASquidTurnsAboveTheViewDivesAfterFiveStepsTrailingInkAndLeavesBelow) {
    for (const Squid& s : kSquids) {
        SCOPED_TRACE(s.name);
        CInstance* q = Make(s.object, 240, 288);
        EXPECT_EQ(V(q, g::var::ehp), 15);
        // The neon squid drops 1 coin, the standard one 10.
        EXPECT_EQ(V(q, g::var::money), s.object == g::object::neonSquid ? 1 : 10);
        Set(q, g::var::imgSp, 0);
        SetB(q, "image_index", 0);
        // Gliding upward, it rests on frame 0 at the end of its cycle.
        RunEvent(s.cycleEnd, q);
        EXPECT_EQ(V(q, g::var::imgSp), 0);
        // Rising at only -0.3 counts as slow, so the animation resumes at 0.2 with the normal
        // sprite.
        Set(q, g::var::ysp, -0.3);  // slow now: the animation runs again
        Frame(q, s.ev);
        EXPECT_NEAR(V(q, g::var::imgSp), 0.2, 1e-9);
        EXPECT_EQ(B(q, "sprite_index"), s.normal);
        // 8 pixels above the view top it rises on; 9 above it turns.
        PlaceAt(q, 240, ViewTop() - 8);
        Set(q, g::var::ysp, 0);
        Frame(q, s.ev);
        EXPECT_EQ(V(q, g::var::ascending), 1);
        PlaceAt(q, 240, ViewTop() - 9);
        Frame(q, s.ev);
        EXPECT_EQ(V(q, g::var::ascending), 0);
        EXPECT_EQ(B(q, "image_yscale"), -1);
        EXPECT_EQ(V(q, g::var::ysp), 0);
        // Turning flips it, stops it and arms alarm 1 for 5 steps.
        EXPECT_EQ(B(q, "alarm", 1), 5);
        SetB(q, "image_speed", 0);
        Set(q, g::var::imgSp, 0);
        SetB(q, "image_index", 1);
        g_calls.clear(), g_routineRuns.clear();
        const int inks = CountOf(g::object::squidInk);
        // Five frames let alarm 1 fire: dive at 3, animation at 0.3, one angered sound, one effect
        // emit, and at least two ink puffs.
        for (int k = 0; k < 5; ++k) Frame(q, s.ev);
        EXPECT_EQ(V(q, g::var::ysp), 3);
        EXPECT_NEAR(V(q, g::var::imgSp), 0.3, 1e-9);
        EXPECT_EQ(Plays(g::sound::sfxSquidAngered), 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 1);
        EXPECT_GE(CountOf(g::object::squidInk) - inks, 2);  // every 2 steps
        // Ink every 2 steps from then on, heading down within 20 degrees.
        const int before = CountOf(g::object::squidInk);
        SetB(q, "image_index", 1);
        Set(q, g::var::imgSp, 0);
        // Ten frames at 2 steps each give exactly 5 puffs, each heading 250 to 290, which is down
        // within 20 degrees.
        for (int k = 0; k < 10; ++k) Frame(q, s.ev);
        EXPECT_EQ(CountOf(g::object::squidInk) - before, 5);
        for (CInstance* ink : All(g::object::squidInk)) {
            EXPECT_GE(B(ink, "direction"), 250 - 1e-3);
            EXPECT_LE(B(ink, "direction"), 290 + 1e-3);
        }
        // The dive speed stays; past 160 below the view it is gone silently.
        EXPECT_EQ(V(q, g::var::ysp), 3);
        g_calls.clear(), g_routineRuns.clear();
        // 161 px past the view's bottom edge removes it with no sound and no coins.
        PlaceAt(q, 240, ViewTop() + ViewHeight() + 161);
        Frame(q, s.ev);
        EXPECT_FALSE(Alive(q));
        EXPECT_TRUE(Calls("audio_play_sound").empty());
        EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 0);
        // Ink is cleared per variant so the next variant's counts start fresh.
        for (CInstance* ink : All(g::object::squidInk)) Destroy(ink);
    }
}

TEST_F(GameWaterEnemies, ASquidIsFrozenInATimeStopYetDiesWithItsCorpseAndFourInkPuffs) {
    for (const Squid& s : kSquids) {
        SCOPED_TRACE(s.name);
        CInstance* q = Make(s.object, 240, 288);
        PlaceAt(q, 240, 288);
        // A rising speed and a pending hit, both to be held by the stop.
        Set(q, g::var::ysp, -1);
        Set(q, g::var::hit, 1);
        SetG(g::var::pTimeStop, 1);
        const double alarm = B(q, "alarm", 2);
        Frame(q, s.ev);
        EXPECT_EQ(V(q, g::var::yy), 288);
        EXPECT_EQ(V(q, g::var::hit), 1);
        EXPECT_EQ(B(q, "image_speed"), 0);
        EXPECT_EQ(B(q, "alarm", 2), alarm);  // held
        // The neon squid shows its own sprite only from its first running step.
        EXPECT_EQ(B(q, "sprite_index"), g::sprite::sprSquid);
        SetG(g::var::pTimeStop, 0);
        Frame(q, s.ev);
        EXPECT_EQ(V(q, g::var::hit), 0);
        EXPECT_EQ(B(q, "sprite_index"), g::sprite::sprSquidHit);
        EXPECT_EQ(Plays(g::sound::sfxSquidHit), 1);
        // Once running, the hit is taken: hit sprite, sound, and alarm 0 at 5.
        EXPECT_EQ(B(q, "alarm", 0), 5);
        SetG(g::var::pTimeStop, 1);
        const int inks = CountOf(g::object::squidInk);
        g_calls.clear(), g_routineRuns.clear();
        Set(q, g::var::ehp, 0);
        // Its position just before death, which the ink puffs start from.
        const double x = B(q, "x"), y = B(q, "y");
        Frame(q, s.ev);
        EXPECT_FALSE(Alive(q));
        EXPECT_EQ(Plays(g::sound::sfxSquidDeath), 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
        // Four puffs appear at death even in a stop.
        ASSERT_EQ(CountOf(g::object::squidInk) - inks, 4);
        const std::vector<CInstance*> all = All(g::object::squidInk);
        // The last four instances are the death's puffs: each starts 16 px below the squid, heads
        // 225 to 315, and moves at 0.2 to 2.
        for (size_t k = all.size() - 4; k < all.size(); ++k) {
            EXPECT_EQ(B(all[k], "x"), x);
            EXPECT_EQ(B(all[k], "y"), y + 16);
            EXPECT_GE(B(all[k], "direction"), 225 - 1e-3);
            EXPECT_LE(B(all[k], "direction"), 315 + 1e-3);
            EXPECT_GE(V(all[k], g::var::movesp), 0.2);
            EXPECT_LE(V(all[k], g::var::movesp), 2);
        }
        SetG(g::var::pTimeStop, 0);
        for (CInstance* ink : all) Destroy(ink);
    }
    // One corpse per variant, both with the standard squid's dead sprite.
    ASSERT_EQ(CountOf(g::object::objDeadBody), 2);
    for (CInstance* corpse : All(g::object::objDeadBody)) EXPECT_EQ(B(corpse, "sprite_index"), g::sprite::sprSquidDead);
}

TEST_F(GameWaterEnemies, NeonSquidsStartTogetherOnTheFirstFrameUnlikeOrdinaryOnes) {
    std::vector<double> ordinary;
    for (int k = 0; k < 20; ++k) {
        CInstance* n = Make(g::object::neonSquid, 240, 288);
        // The neon squid always starts at frame 0.
        EXPECT_EQ(B(n, "image_index"), 0);
        Destroy(n);
        CInstance* q = Make(g::object::enmSquid, 240, 288);
        ordinary.push_back(B(q, "image_index"));
        Destroy(q);
    }
    // Twenty standard squids are enough for at least one random start above frame 0.
    EXPECT_GT(*std::max_element(ordinary.begin(), ordinary.end()), 0);
}

// ---- the ink -------------------------------------------------------------------------------------

TEST_F(GameWaterEnemies, InkDriftsSlowingByAFifthOfATenthAndPlaysOnceFromItsFirstRunningStep) {
    CInstance* squid = Make(g::object::enmSquid, 240, 288);
    // The arguments are x 200, y 250, direction 0 and speed 2. The new puff's id lands in the
    // squid's myInk.
    RunScript(g::code::vnx_Script_emitSquidInk, squid, {Rv(200), Rv(250), Rv(0), Rv(2)});
    CInstance* ink = Instance_IdMap.Find(int32_t(V(squid, g::var::myInk)));
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(B(ink, "sprite_index"), g::sprite::sprFxPoisonSmoke);
    EXPECT_EQ(B(ink, "mask_index"), g::sprite::maskCircleS);
    const double scale = V(ink, g::var::scale);
    EXPECT_GE(scale, 0.2);
    EXPECT_LE(scale, 1);
    // Both scales use the same random scale, 0.2 to 1.
    EXPECT_FLOAT_EQ(B(ink, "image_xscale"), scale);
    EXPECT_FLOAT_EQ(B(ink, "image_yscale"), scale);
    const double imgSp = V(ink, g::var::imgSp);
    EXPECT_GE(imgSp, 0.15);
    EXPECT_LE(imgSp, 0.2);
    // A time stop holds it where it was put.
    SetG(g::var::pTimeStop, 1);
    SetB(ink, "image_index", 3);
    // In a stop it stays at xx 200 with its frame held.
    RunEvent(g::code::vnx_Object_squidInk_Step_0, ink);
    EXPECT_EQ(B(ink, "image_speed"), 0);
    EXPECT_EQ(V(ink, g::var::xx), 200);
    EXPECT_EQ(B(ink, "image_index"), 3);
    SetG(g::var::pTimeStop, 0);
    // Each step moves by the current speed and then damps it by 0.95: 2, then 1.9, then 1.805, for
    // a total of 205.705.
    const double steps[] = {2, 1.9, 1.805};
    double xx = 200;
    for (double step : steps) {
        RunEvent(g::code::vnx_Object_squidInk_Step_0, ink);
        xx += step;
        EXPECT_NEAR(V(ink, g::var::xx), xx, 1e-6);
        // x follows xx rounded, and yy stays 250 because the heading is 0.
        EXPECT_EQ(B(ink, "x"), std::nearbyint(xx));
        EXPECT_EQ(V(ink, g::var::yy), 250);
    }
    EXPECT_EQ(B(ink, "image_index"), 0);  // restarted on its first running step
    EXPECT_FLOAT_EQ(B(ink, "image_speed"), imgSp);
    // At speed 0 it stands and still ends with its animation.
    Set(ink, g::var::movesp, 0);
    // At speed 0 xx does not change.
    RunEvent(g::code::vnx_Object_squidInk_Step_0, ink);
    EXPECT_NEAR(V(ink, g::var::xx), xx, 1e-6);
    RunEvent(TOUCH(squidInk), ink, m_player);
    // Contact with the player leaves playerHp at 4, and the ink is still alive until its animation
    // ends.
    EXPECT_EQ(G(g::var::playerHp), 4);
    // The end-of-animation event removes the puff.
    RunEvent(g::code::vnx_Object_squidInk_Other_7, ink);
    EXPECT_FALSE(Alive(ink));
}

// ---- all of them ---------------------------------------------------------------------------------

TEST_F(GameWaterEnemies, EachObjectLivesThroughAHitATimeStopAndItsDeathWithNoEventUnwritten) {
    struct Member {
        const char* name;
        int32_t object;
        Events ev;
        // touch and draw are the routines of the player contact and Draw events. kNone means the
        // object has no Draw.
        int32_t touch, draw;
    } const members[] = {
        {"enmMohawkmon", g::object::enmMohawkmon, EV(enmMohawkmon, AL(enmMohawkmon, 1), AL(enmMohawkmon, 2)),
         TOUCH(enmMohawkmon), g::code::vnx_Object_enmMohawkmon_Draw_0},
        {"neonMohawk", g::object::neonMohawk, EV(neonMohawk, AL(neonMohawk, 1), AL(neonMohawk, 2)), TOUCH(neonMohawk),
         g::code::vnx_Object_neonMohawk_Draw_0},
        {"enmTurtle", g::object::enmTurtle, EV(enmTurtle, AL(enmTurtle, 0)), TOUCH(enmTurtle), g::code::vnx_Object_enmTurtle_Draw_0},
        {"enmRedJelly", g::object::enmRedJelly, EV(enmRedJelly, AL(enmRedJelly, 0)), TOUCH(enmRedJelly),
         g::code::vnx_Object_enmRedJelly_Draw_0},
        {"enmJellofish", g::object::enmJellofish, EV(enmJellofish, AL(enmJellofish, 0)), TOUCH(enmJellofish),
         g::code::vnx_Object_enmJellofish_Draw_0},
        {"neonRedJelly", g::object::neonRedJelly, EV(neonRedJelly, AL(neonRedJelly, 0)), TOUCH(neonRedJelly),
         g::code::vnx_Object_neonRedJelly_Draw_0},
        {"enmSquid", g::object::enmSquid, EV(enmSquid, AL(enmSquid, 0), AL(enmSquid, 1), AL(enmSquid, 2)), TOUCH(enmSquid),
         g::code::vnx_Object_enmSquid_Draw_0},
        {"neonSquid", g::object::neonSquid, EV(neonSquid, AL(neonSquid, 0), AL(neonSquid, 1), AL(neonSquid, 2)),
         TOUCH(neonSquid), g::code::vnx_Object_neonSquid_Draw_0},
        {"squidInk", g::object::squidInk, Events{g::code::vnx_Object_squidInk_Step_0, kNone, {}}, TOUCH(squidInk), kNone},
    };
    RecordDrawing();
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        CInstance* e = Make(m.object, 240, 288);
        PlaceAt(e, 240, 288);
        // Forty frames with a hit at frame 3 and a time stop over frames 10 to 19. Each enemy has
        // to survive all of them.
        for (int f = 0; f < 40; ++f) {
            if (f == 3) Set(e, g::var::hit, 1);
            SetG(g::var::pTimeStop, f >= 10 && f < 20 ? 1 : 0);
            Frame(e, m.ev);
            ASSERT_TRUE(Alive(e)) << f;
            // Draw runs after each frame so that pose and hit shader code is exercised.
            if (m.draw != kNone) RunEvent(m.draw, e);
        }
        RunEvent(m.touch, e, m_player);
        if (m.object == g::object::squidInk) {
            RunEvent(g::code::vnx_Object_squidInk_Other_7, e);
        } else {
            Set(e, g::var::ehp, 0);
            Frame(e, m.ev);
        }
        EXPECT_FALSE(Alive(e));
        // Reset after each contact so the player's damage from one member does not carry into the
        // next.
        SetG(g::var::playerHp, 4);
    }
    std::vector<std::string> names;
    for (const Member& m : members) names.push_back(m.name);
    // No routine of these objects may fall back to a stub.
    EXPECT_EQ(OwnStubs(names), std::vector<std::string>{});
    // Every event of each object ran as written: its Create, stun or ink
    // alarm, Step, End Step, contact and Draw (the ink: its end of animation).
    // A collision event's routine carries its table name, the other object's
    // identifier after "Collision_": any such run of the object counts.
    auto ran = [](const std::string& routine) {
        // A collision routine is matched by its stem through "Collision_", 10 characters.
        // "vnx_Object_enmTurtle_Collision_objPlayer_n" matches any run that starts with
        // "vnx_Object_enmTurtle_Collision_".
        const size_t collision = routine.find("Collision_");
        const std::string stem = collision == std::string::npos ? routine : routine.substr(0, collision + 10);
        return std::any_of(g_routineRuns.begin(), g_routineRuns.end(), [&](std::string_view run) {
            // rfind from position 0 is a starts-with test. Other routines must match in full.
            return collision == std::string::npos ? run == routine : run.rfind(stem, 0) == 0;
        });
    };
    for (const Member& m : members) {
        const std::string prefix = std::string("vnx_Object_") + m.name + "_";
        // Events every member has. The rest are added by kind below.
        std::vector<std::string> events = {"Create_0", "Step_0", "Collision_objPlayer_n"};
        if (m.object == g::object::squidInk) {
            events.push_back("Other_7");
        } else {
            events.insert(events.end(), {"Step_2", "Draw_0"});
            const bool swimmer = m.object == g::object::enmMohawkmon || m.object == g::object::neonMohawk;
            // The swimmers' stun alarm is 1, everyone else's is 0, and the squids also have alarm
            // 2.
            events.push_back(swimmer ? "Alarm_1" : "Alarm_0");
            if (m.object == g::object::enmSquid || m.object == g::object::neonSquid) events.push_back("Alarm_2");
        }
        for (const std::string& e : events) EXPECT_TRUE(ran(prefix + e)) << prefix + e;
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameWaterEnemies, TheAquiferSpawnMixesLiveThroughAMovingViewForThreeThousandFrames) {
    // Normal and hard spawn tables, negative and positive hardMode.
    for (const double hard : {-1.0, 1.0}) {
        SCOPED_TRACE(hard > 0 ? "hard" : "normal");
        // Every enemy the aquifer's spawn sets name, over its three levels.
        std::vector<int32_t> kinds;
        SetG(g::var::hardMode, hard);
        for (double level = 1; level <= 3; ++level) {
            SetG(g::var::level, level);
            CInstance* spawner = Make(g::object::Spawner, 100, 100);
            // spEnemy is a two-index array flattened as channel × 32000 + slot, with both bounds
            // inclusive.
            for (int c = 0; c <= int(V(spawner, g::var::chanMax)); ++c)
                for (int k = 0; k <= int(V(spawner, g::var::enemyMax, c)); ++k) {
                    const int32_t o = int32_t(V(spawner, g::var::spEnemy, c * 32000 + k));
                    // Spawn entries that are not enemies are skipped.
                    if (CallBuiltinNamed("object_is_ancestor", {Rv(o), Rv(g::object::subparentEnemy)}).ToBool())
                        kinds.push_back(o);
                }
            Destroy(spawner);
        }
        ASSERT_FALSE(kinds.empty());
        for (int32_t o : {g::object::enmMohawkmon, g::object::enmTurtle, g::object::enmRedJelly, g::object::enmSquid})
            EXPECT_NE(std::find(kinds.begin(), kinds.end(), o), kinds.end()) << o;
        // The first red jelly made after this is swapped for the jellofish.
        SetG(g::var::easter, 1);  // one jelly turns into the jellofish
        // Thirty starting enemies over a grid of 9 columns by 12 rows, 16 px apart.
        for (int k = 0; k < 30; ++k) Make(kinds[k % kinds.size()], 176 + 16 * (k % 9), 260 + 16 * (k % 12));
        for (int frame = 0; frame < 3000; ++frame) {
            // The view swings 150 px up and down around y 200, one swing about every 1885 frames.
            ViewAt(160, 200 + 150 * std::sin(frame / 300.0));
            // A time stop over frames 1200 to 1299.
            SetG(g::var::pTimeStop, frame >= 1200 && frame < 1300 ? 1 : 0);
            SetG(g::var::plx, 240 + 60 * std::sin(frame / 40.0));
            // The player stays 150 px below the moving view top and sways 60 px in x. The enemies'
            // copy follows it each frame.
            SetG(g::var::ply, ViewTop() + 150);
            SetG(g::var::eplx, G(g::var::plx));
            SetG(g::var::eply, G(g::var::ply));
            // Every 29 frames one enemy, chosen by the frame number, is hit with a varying shot
            // heading and loses 6 health, so deaths happen.
            if (frame % 29 == 0) {
                const std::vector<CInstance*> all = All(g::object::subparentEnemy);
                if (!all.empty()) {
                    CInstance* target = all[frame % all.size()];
                    Set(target, g::var::hit, 1);
                    Set(target, g::var::hitDir, (frame * 7) % 360);
                    Set(target, g::var::ehp, V(target, g::var::ehp) - 6);
                }
            }
            // Every 100 frames, ten more enemies are added 200 px below the view top whenever
            // fewer than ten remain.
            if (frame % 100 == 0 && CountOf(g::object::subparentEnemy) < 10)
                for (int k = 0; k < 10; ++k) Make(kinds[(frame + k) % kinds.size()], 176 + 16 * (k % 9), ViewTop() + 200);
            // One whole runner frame for the room, not per instance.
            Frames(1);
            ASSERT_EQ(LastErrorText(), "") << frame;
        }
        EXPECT_EQ(OwnStubs({"enmMohawkmon", "enmTurtle", "enmRedJelly", "enmJellofish", "enmSquid", "squidInk"}),
                  std::vector<std::string>{});
        for (CInstance* e : All(g::object::subparentEnemy)) Destroy(e);
        for (CInstance* e : All(g::object::squidInk)) Destroy(e);
    }
    // Across both rounds at least one enemy died from the hits.
    EXPECT_GT(G(g::var::killCount), 0);
}
