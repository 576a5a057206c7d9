// The gas clouds on the headless runner: the puff body, the shared frame
// (time stop, hit, death and fade-out), the turn-cone homing with its fixed
// headings and wall mirrors, the chasers and the rising and sinking clouds
// with their placement, recycling and caps. Events are run directly on
// instances made in the menu room (no player, cameras or culling there), with
// the run's globals set by the test; whole frames run for the soaks.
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
#include "GraphicsFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Main.h"

namespace {

namespace g = game;
using gametest::Rv;
using gametest::G;
using gametest::SetG;
using gametest::V;
using gametest::Set;
using gametest::B;
using gametest::SetB;
using gametest::RunScript;
using gametest::RunEvent;
using gametest::CountOf;
using gametest::All;

// ---- recorders ---------------------------------------------------------------------------------

struct SCall {
    // The name of the replaced builtin and every argument it got, each turned into a real so that
    // colours, radii and sound indices compare as numbers.
    std::string name;
    std::vector<double> args;
};
// Every recorded draw and sound call, in the order it was made. The draw test reads positions in
// this log to see which pass came first. SetUp and the tests clear it before the event they check.
std::vector<SCall> g_calls;
// Holds the builtin routine a recorder replaced, so the recorder can still call it. Only the sound
// recorder puts an entry here.
std::map<std::string, BuiltinRoutine> g_original;

// Indexed by RecordDraw's template argument, so the order must match RecordDrawing: 0 for
// draw_circle, 1 for draw_set_colour, 2 for draw_self.
constexpr const char* kDrawn[] = {"draw_circle", "draw_set_colour", "draw_self"};

template <int N>
void RecordDraw(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SCall c{kDrawn[N], {}};
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i].ToReal());
    g_calls.push_back(c);
    result.SetReal(0);
}
// Sounds are recorded and still played, so the sound scripts see their voices.
void RecordSound(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    // The first argument is logged as the sound. A call with no arguments logs -1, and
    // SoundsPlayed then reports that value like any other.
    g_calls.push_back({"audio_play_sound", {argc > 0 ? args[0].ToReal() : -1}});
    // RecordSounds stores the original routine before it installs this recorder, so the lookup
    // here finds the real player.
    g_original["audio_play_sound"](result, self, other, argc, args);
}
// Filters the log by builtin name and keeps the order of the calls, so index 0 is the first call
// of that name.
std::vector<SCall> Calls(const std::string& name) {
    std::vector<SCall> out;
    for (const SCall& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}
// at(0) can read the first argument safely, because RecordSound always logs exactly one.
std::vector<double> SoundsPlayed() {
    std::vector<double> out;
    for (const SCall& c : Calls("audio_play_sound")) out.push_back(c.args.at(0));
    return out;
}

// Counts exact matches of the sound index among every sound played since the log was last cleared.
int Plays(double sound) {
    const std::vector<double> played = SoundsPlayed();
    return int(std::count(played.begin(), played.end(), sound));
}

// ---- the clouds' routines ------------------------------------------------------------------------

struct SEvents {
    // The object index, then the code indices of its Step (Step_0), End Step (Step_2) and Draw
    // events, and of its collision event with the object the tests pass as the player.
    int32_t object, step, endStep, draw, touchPlayer;
};
// Pastes the object's name into the generated code identifiers. Any object named here must have
// all four events generated, or the file does not compile.
#define GAS_EVENTS(o)                                                                                           \
    SEvents {                                                                                                   \
        g::object::o, g::code::vnx_Object_##o##_Step_0, g::code::vnx_Object_##o##_Step_2, g::code::vnx_Object_##o##_Draw_0, \
            g::code::vnx_Object_##o##_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf                           \
    }
const SEvents kChaser = GAS_EVENTS(gasChaser);
const SEvents kLimboChaser = GAS_EVENTS(limboChaser);
const SEvents kDodge = GAS_EVENTS(gasChaserDodge);
const SEvents kDescend = GAS_EVENTS(gasDescend);
const SEvents kDescendFast = GAS_EVENTS(gasDescendFast);
const SEvents kDescendSlow = GAS_EVENTS(gasDescendSlow);
const SEvents kAscend = GAS_EVENTS(gasAscend);
const SEvents kAscend2 = GAS_EVENTS(gasAscend2);
const SEvents kAscendFast = GAS_EVENTS(gasAscendFast);
// The risers' and the chaser's other collision events, run directly with the other instance given
// to RunEvent.
constexpr int32_t kAscendMeetsSinker = g::code::vnx_Object_gasAscend_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366;
constexpr int32_t kAscend2MeetsSinker = g::code::vnx_Object_gasAscend2_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366;
constexpr int32_t kFastMeetsSinker = g::code::vnx_Object_gasAscendFast_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366;
constexpr int32_t kChaserMeetsEnemy = g::code::vnx_Object_gasChaser_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3;

// fPart is one flat array with a row stride of 32000. Puff row r, column c is at r * 32000 + c, so
// row 8, column 2 is index 256002. The first test shows the columns: 0 and 1 hold the position, 2
// the age, 3 and 4 the drift per step on x and y, and 5 the age gained per step.
constexpr int32_t kRow = 32000;
double PuffAt(CInstance* cloud, int row, int column) { return V(cloud, g::var::fPart, row * kRow + column); }

// The id each instance was made with: an instance may be freed once destroyed.
std::map<const CInstance*, int32_t> g_ids;
// A destroyed instance may be freed, so the id recorded at Make is asked about instead of the
// pointer. An instance made any other way falls back to the id it holds now.
bool Exists(const CInstance* instance) {
    const auto made = g_ids.find(instance);
    const int32_t id = made != g_ids.end() ? made->second : instance->id;
    return CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool();
}

// Every view helper works on the camera of view 0. The placement and recycling checks measure
// against that camera's position and height.
void SetView(double x, double y) {
    CallBuiltinNamed("camera_set_view_pos", {CallBuiltinNamed("view_get_camera", {Rv(0)}), Rv(x), Rv(y)});
}
double ViewTop() { return CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }
double ViewLeft() { return CallBuiltinNamed("camera_get_view_x", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }
double ViewHeight() {
    return CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
}
// Counts the moving effects that show this sprite. The death tests compare the count before and
// after a death, to see whether a super flash was added.
int MovingFxWith(double sprite) {
    int n = 0;
    for (CInstance* fx : All(g::object::parentMovingFx)) n += B(fx, "sprite_index") == sprite ? 1 : 0;
    return n;
}

}  // namespace

// SetUp calls GameStart's setup directly and then builds the room itself: an emptied menu room,
// fixed run globals and a fixed seed.
class GameGasClouds : public EnemyRoom {
protected:
    void SetUp() override {
        GameStart::SetUp();
        // Both recorders' logs are cleared before the room starts, so no record from an earlier
        // test carries over.
        g_calls.clear();
        g_ids.clear();
        // The room's ground goes too: the tests lay the walls they need.
        StartEmptiedMenuRoom();
        // A fatal failure while the room starts leaves no controller to read, so setup stops here.
        if (HasFatalFailure()) return;
        // The first controller makes every cloud through instance_create; at(0) throws if the room
        // has none.
        m_controller = All(g::object::objControlerN).at(0);
        // A fixed seed makes the random placements, limits and rates the same in every run.
        Reseed(5);
        // The dying, frozen, boss, count and damage flags all start at 0, so each test turns on
        // only what it needs.
        for (int32_t slot : {g::var::death, g::var::pTimeStop, g::var::bossDead, g::var::killCount, g::var::comboCount,
                             g::var::wrapMode, g::var::lowSpec, g::var::playerDamaged})
            SetG(slot, 0);
        SetG(g::var::hardMode, -1);
        SetG(g::var::area, 4);
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerHpMax, 4);
        // plx/ply and eplx/eply start at the same point. Tests that steer a cloud move only the
        // pair its code reads.
        SetG(g::var::plx, 240);
        SetG(g::var::ply, 100);
        SetG(g::var::eplx, 240);
        SetG(g::var::eply, 100);
        SetB(m_controller, "room_speed", 60);
        // Most placement tests put the view here again, then read the view's top and bottom back
        // rather than assume them.
        SetView(160, 400);
        // Cleared last, so the stub and routine records hold only what the test itself runs, not
        // room setup.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // Replaces the three drawing builtins with the recorders. Nothing is drawn while they are in
    // place.
    void RecordDrawing() {
        Function_Replace("draw_circle", &RecordDraw<0>);
        Function_Replace("draw_set_colour", &RecordDraw<1>);
        Function_Replace("draw_self", &RecordDraw<2>);
    }
    void RecordSounds() {
        int index = -1;
        // An ASSERT in a void helper returns only from the helper. The calling test goes on, but
        // gtest still marks it failed.
        ASSERT_TRUE(Function_Find("audio_play_sound", &index));
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int argc = 0;
        // The routine is fetched by index before the builtin is replaced, so g_original keeps the
        // real player and not the recorder.
        Function_GetInfo(index, &name, &routine, &argc);
        g_original["audio_play_sound"] = routine;
        Function_Replace("audio_play_sound", &RecordSound);
    }
    // instance_create as the game calls it: Create runs before the id returns.
    CInstance* Make(int32_t object, double x, double y) {
        // The game's own instance_create script is run from the controller, so each cloud's Create
        // event and its placement run as in play.
        const SValue id = RunScript(g::code::vnx_Script_instance_create, m_controller, {Rv(x), Rv(y), Rv(object)});
        // The id may no longer resolve when Create removed the cloud, for example at a cap. Only
        // instances that were found get their id recorded.
        CInstance* made = Instance_IdMap.Find(id.ToInt32());
        if (made) g_ids[made] = made->id;
        return made;
    }
    // A cloud made and then put at (x, y) whatever its own placement did.
    CInstance* MakeAt(int32_t object, double x, double y) {
        // Clouds that place themselves beyond the view in Create are moved back. A cloud that
        // removed itself is returned as it is, so the caller can see that.
        CInstance* cloud = Make(object, x, y);
        if (!cloud || !Exists(cloud)) return cloud;
        MoveTo(cloud, x, y);
        return cloud;
    }
    // Both the cloud's own xx/yy and the built-in x/y are set. The Steps move by xx/yy, while
    // drawing and collisions use x/y; after an End Step the drawn position catches up only at the
    // next Step.
    static void MoveTo(CInstance* cloud, double x, double y) {
        Set(cloud, g::var::xx, x);
        Set(cloud, g::var::yy, y);
        SetB(cloud, "x", x);
        SetB(cloud, "y", y);
    }
    void DestroyAll(int32_t object) {
        // Goes through instance_destroy, so each instance's own destroy handling runs.
        for (CInstance* i : All(object)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
    }
    // A solid block of 16-px cells from (left, top).
    CInstance* Block(double left, double top, double cellsWide, double cellsHigh) {
        // mask16 is placed by its centre, so the block is created at left + 8·wide, top + 8·high.
        // For example Block(100, 200, 4, 1) is centred at (132, 208) and covers x 100 to 164 and y
        // 200 to 216.
        CInstance* block = gametest::Make(g::object::parentWall, left + 8 * cellsWide, top + 8 * cellsHigh);
        SetB(block, "x", left + 8 * cellsWide);
        SetB(block, "y", top + 8 * cellsHigh);
        SetB(block, "sprite_index", g::sprite::mask16);
        SetB(block, "mask_index", g::sprite::mask16);
        SetB(block, "image_xscale", cellsWide);
        SetB(block, "image_yscale", cellsHigh);
        return block;
    }
    // The player seen by the enemies at a bearing from the cloud, far away.
    static void PlayerAtBearing(CInstance* cloud, double bearing) {
        // Angles count counter-clockwise while y grows downward, so sin is taken off y: a bearing
        // of 90 puts the player 1000 px straight above.
        const double r = bearing * M_PI / 180;
        // At 1000 px the bearing hardly changes while the cloud moves a few pixels in one step.
        SetG(g::var::eplx, V(cloud, g::var::xx) + 1000 * std::cos(r));
        SetG(g::var::eply, V(cloud, g::var::yy) - 1000 * std::sin(r));
    }
};

// ---- the puff body -------------------------------------------------------------------------------

TEST_F(GameGasClouds, PuffsStartOnTheCentreAgeDriftAndAreRebornOrRetired) {
    // MakeAt at (240, 480) so every puff position below can be compared with exact numbers.
    CInstance* cloud = MakeAt(g::object::gasChaser, 240, 480);
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(V(cloud, g::var::fPartAmt), 8);
    EXPECT_EQ(V(cloud, g::var::rSize), 8);
    // Create fills rows 0 to fPartAmt, nine in all, each on the centre, with ages 0, 0.5, up to 4.
    for (int i = 0; i <= 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PuffAt(cloud, i, 0), 240);
        EXPECT_EQ(PuffAt(cloud, i, 1), 480);
        EXPECT_EQ(PuffAt(cloud, i, 2), i / 2.0);
        EXPECT_DOUBLE_EQ(PuffAt(cloud, i, 3), 0.3);
        EXPECT_DOUBLE_EQ(PuffAt(cloud, i, 4), -0.2);
        EXPECT_DOUBLE_EQ(PuffAt(cloud, i, 5), 0.2);
    }
    // Row 8 (age 4) reaches rSize after 20 steps of 0.2: still live then, reborn at the next step.
    SetG(g::var::eplx, 240), SetG(g::var::eply, 480);  // the player on the centre: it does not move
    // With no speed and no limit the centre cannot move, so the puff drift is measured from a
    // fixed point.
    Set(cloud, g::var::movesp, 0);
    Set(cloud, g::var::maxsp, 0);
    for (int step = 0; step < 20; ++step) RunEvent(kChaser.step, cloud);
    // Row 8 started at age 4 and gains 0.2 a step: 4 + 20 · 0.2 = 8, equal to rSize, and not yet
    // past it.
    EXPECT_NEAR(PuffAt(cloud, 8, 2), 8, 1e-9);
    EXPECT_NEAR(PuffAt(cloud, 8, 0), 240 + 20 * 0.3, 1e-9);
    EXPECT_NEAR(PuffAt(cloud, 8, 1), 480 - 20 * 0.2, 1e-9);
    // The 21st step takes the age past rSize, so the puff starts again at age 0.
    RunEvent(kChaser.step, cloud);
    EXPECT_EQ(PuffAt(cloud, 8, 2), 0);  // reborn at the drawn centre, within 2 px on the diagonal
    const double offset = PuffAt(cloud, 8, 0) - B(cloud, "x");
    EXPECT_LE(std::fabs(offset), 2);
    // The same offset on x and y places the reborn puff on the diagonal through the centre.
    EXPECT_DOUBLE_EQ(PuffAt(cloud, 8, 1) - B(cloud, "y"), offset);
    EXPECT_LE(PuffAt(cloud, 8, 4), 0);  // a positive spread drifts upward or not at all
    EXPECT_GE(PuffAt(cloud, 8, 5), 0.3);
    EXPECT_LE(PuffAt(cloud, 8, 5), 0.4);
    // Once dying no puff is reborn: each finishes its life and retires at rSize + 1.
    Set(cloud, g::var::ehp, 0);
    int steps = 0;
    // The 100-step cap stops the loop if the cloud never goes, and the failure then shows in the
    // EXPECT below.
    while (Exists(cloud) && steps < 100) {
        RunEvent(kChaser.step, cloud);
        ++steps;
        if (Exists(cloud)) {
            for (int i = 0; i <= 8; ++i) EXPECT_TRUE(PuffAt(cloud, i, 2) <= 9 + 1e-9) << i;
        }
    }
    EXPECT_FALSE(Exists(cloud));
    // More than one step shows the cloud fades over several steps rather than going at once.
    EXPECT_GT(steps, 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheDrawPassesPutRimsUnderCoresWithTheCentreDiscsAndSprite) {
    RecordDrawing();
    // For each kind and state: the first and last colour set, how many centre discs come with the
    // puffs, how many sprite draws, whether the sprite comes between the passes, and how many
    // shade runs.
    struct Case {
        SEvents events;
        bool stunned, dying;
        double rimColour, coreColour;
        int centreDiscs, sprites;
        bool spriteBetween;
        int shades;
    } const cases[] = {
        {kChaser, false, false, 255, 0, 2, 1, false, 1},
        {kChaser, true, false, 16777215, 255, 2, 1, false, 1},
        {kLimboChaser, false, false, 255, 0, 2, 1, false, 0},
        {kDodge, false, false, 255, 0, 2, 0, false, 0},
        {kChaser, false, true, 255, 0, 0, 0, false, 0},
        {kDescendFast, false, false, 255, 0, 0, 1, true, 1},
        {kDescendFast, true, false, 255, 16777215, 0, 1, true, 1},
        {kDescendSlow, false, false, 16777215, 0, 0, 1, true, 0},
        {kDescendSlow, true, false, 255, 16777215, 0, 1, true, 0},
        {kDescend, false, false, 255, 0, 0, 1, true, 0},
        {kAscend, true, false, 255, 16777215, 0, 1, true, 0},
        {kAscendFast, false, true, 255, 0, 0, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.events.object) + (c.stunned ? " stunned" : "") + (c.dying ? " dying" : ""));
        CInstance* cloud = MakeAt(c.events.object, 240, 480);
        ASSERT_NE(cloud, nullptr);
        Set(cloud, g::var::hitStun, c.stunned ? 1 : 0);
        // Setting active and alive to 0 puts the cloud in its dying state without running a Step,
        // so only the Draw event runs.
        if (c.dying) Set(cloud, g::var::active, 0), Set(cloud, g::var::alive, 0);
        g_calls.clear();
        g_routineRuns.clear();
        RunEvent(c.events.draw, cloud);
        const double r = V(cloud, g::var::rSize);
        // The puff count is fPartAmt + 1, because row fPartAmt is drawn too.
        const int puffs = int(V(cloud, g::var::fPartAmt)) + 1;
        // Rims first, every one in the rim colour, radius rSize - age.
        std::vector<SCall> circles = Calls("draw_circle");
        // An ASSERT here ends the whole test at the first case that fails. Example: 9 puffs and 2
        // centre discs give 20 circles.
        ASSERT_EQ(int(circles.size()), 2 * puffs + c.centreDiscs);
        for (int i = 0; i < puffs; ++i) EXPECT_DOUBLE_EQ(circles[i].args[2], r - i / 2.0) << i;
        // The first half of the centre discs sits between the rim and core passes. With 9 puffs
        // and 2 discs the rim disc is circle 9 and the cores begin at 10.
        const int coresFrom = puffs + c.centreDiscs / 2;
        // Each core is its rim divided by 1.5: the first is 8 / 1.5 ≈ 5.33 when rSize is 8.
        for (int i = 0; i < puffs; ++i) EXPECT_DOUBLE_EQ(circles[coresFrom + i].args[2], (r - i / 2.0) / 1.5) << i;
        if (c.centreDiscs) {
            EXPECT_DOUBLE_EQ(circles[puffs].args[2], r);
            EXPECT_DOUBLE_EQ(circles.back().args[2], r / 1.5);
            EXPECT_EQ(circles.back().args[0], 240);
        }
        std::vector<SCall> colours = Calls("draw_set_colour");
        // Two colour calls per puff: the first sets the rim colour and the last the core colour.
        ASSERT_EQ(int(colours.size()), 2 * puffs);
        EXPECT_EQ(colours.front().args[0], c.rimColour);
        EXPECT_EQ(colours.back().args[0], c.coreColour);
        EXPECT_EQ(int(Calls("draw_self").size()), c.sprites);
        if (c.sprites) {
            // Where the sprite comes: between the passes (drills) or over everything (eyes).
            size_t at = 0;
            while (g_calls[at].name != "draw_self") ++at;
            int circlesBefore = 0;
            for (size_t k = 0; k < at; ++k) circlesBefore += g_calls[k].name == "draw_circle" ? 1 : 0;
            // Between the passes, only the rims come before the sprite; over everything, all
            // circles do.
            EXPECT_EQ(circlesBefore, c.spriteBetween ? puffs : int(circles.size()));
        }
        int shades = 0;
        // g_routineRuns names each script run while drawing. Only the drawShade script is counted
        // here.
        for (std::string_view run : g_routineRuns) shades += run == "vnx_Script_drawShade" ? 1 : 0;
        EXPECT_EQ(shades, c.shades);
        // Each case's cloud is removed, so the next case starts with no other cloud around.
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

// On the shared headless GL context, for the pixels read back.
class GameGasCloudsDraw : public GameGasClouds {
protected:
    void SetUp() override {
        // The skip comes before the base setup, so no room is started on a machine without the
        // context.
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        GameGasClouds::SetUp();
        DrawPixels();
    }
};

TEST_F(GameGasCloudsDraw, AFreshCloudShowsItsBlackCoreInsideItsRedRim) {
    // The cloud sits in the middle of the 64 px surface, with every read pixel on the surface.
    CInstance* cloud = MakeAt(g::object::gasChaserDodge, 32, 32);
    ASSERT_NE(cloud, nullptr);
    const SValue surface = CallBuiltinNamed("surface_create", {Rv(64), Rv(64)});
    CallBuiltinNamed("surface_set_target", {surface});
    CallBuiltinNamed("draw_clear_alpha", {Rv(16711680), Rv(1)});  // blue ground
    RunEvent(kDodge.draw, cloud);
    CallBuiltinNamed("surface_reset_target", {});
    auto pixel = [&](double x, double y) {
        // Only the low 24 colour bits are kept, so the alpha read back plays no part in the
        // compare.
        return uint32_t(CallBuiltinNamed("surface_getpixel_ext", {surface, Rv(x), Rv(y)}).ToReal()) & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(32, 32), 0u);         // the core: black
    EXPECT_EQ(pixel(32 + 7, 32), 255u);   // inside the rim disc of radius 8, beyond the core's 5.3: red
    // Twelve pixels out is beyond the rim disc of radius 8, so the cleared ground shows there.
    EXPECT_EQ(pixel(32 + 12, 32), 16711680u);
    CallBuiltinNamed("surface_free", {surface});
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the frame -----------------------------------------------------------------------------------

TEST_F(GameGasClouds, ATimeStopFreezesAllButTheDeathWhichPaysAtOnceAndWaits) {
    // A chaser in a time stop: nothing moves or ages, but a death already in progress still pays
    // out once.
    CInstance* cloud = MakeAt(g::object::gasChaser, 240, 480);
    ASSERT_NE(cloud, nullptr);
    SetG(g::var::pTimeStop, 1);
    // Row 3's age is saved, to show the puffs do not age while time is stopped.
    const double xx = V(cloud, g::var::xx), age = PuffAt(cloud, 3, 2);
    Set(cloud, g::var::hit, 1);
    Set(cloud, g::var::hitDir, 90);
    RunEvent(kChaser.step, cloud);
    EXPECT_EQ(B(cloud, "image_speed"), 0);
    EXPECT_EQ(V(cloud, g::var::xx), xx);
    EXPECT_EQ(PuffAt(cloud, 3, 2), age);
    // A pending hit stays set while frozen and is answered when time runs again.
    EXPECT_EQ(V(cloud, g::var::hit), 1);  // answered once time runs
    const int gems = CountOf(g::object::objCurrency);
    // Hit points far below 0 test that the payout does not depend on how low they went.
    Set(cloud, g::var::ehp, -50);
    // Fifty frozen steps: the death pays in the first and must not pay again in the rest.
    for (int k = 0; k < 50; ++k) RunEvent(kChaser.step, cloud);
    EXPECT_TRUE(Exists(cloud));
    EXPECT_EQ(G(g::var::killCount), 1);
    EXPECT_EQ(CountOf(g::object::objCurrency) - gems, 1);
    // The empty mask is set at once on death, even while frozen.
    EXPECT_EQ(B(cloud, "mask_index"), g::sprite::noMask);
    SetG(g::var::pTimeStop, 0);
    int steps = 0;
    while (Exists(cloud) && steps < 60) RunEvent(kChaser.step, cloud), ++steps;
    EXPECT_FALSE(Exists(cloud));
    EXPECT_EQ(G(g::var::killCount), 1);  // one death however low the hit points went
    EXPECT_EQ(CountOf(g::object::objCurrency) - gems, 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, HitsKnockBackAndRestartTheStunWhileDyingCloudsIgnoreThem) {
    RecordSounds();
    // knock is the speed the shot sets, and sound is the hit sound expected, with -1 for none.
    struct Case {
        SEvents events;
        double knock;
        double sound;
    } const cases[] = {
        {kChaser, 5, g::sound::sfxDarksoulHit},
        {kLimboChaser, 5, -1},
        {kDodge, 4, -1},
        {GAS_EVENTS(limboWander), 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.object);
        CInstance* cloud = MakeAt(c.events.object, 240, 480);
        // The player sits on the shot's line at a bearing of 0, so homing does not turn the cloud
        // off it.
        PlayerAtBearing(cloud, 0);
        Set(cloud, g::var::rotAmt, 0);  // the wanderer's own turn held, so it flies the shot's line
        g_calls.clear();
        Set(cloud, g::var::hit, 1);
        Set(cloud, g::var::hitDir, 0);
        RunEvent(c.events.step, cloud);
        EXPECT_EQ(V(cloud, g::var::hit), 0);
        EXPECT_EQ(V(cloud, g::var::hitStun), 1);
        // alarm[1] at 5 is the stun timer the hit restarts.
        EXPECT_EQ(B(cloud, "alarm", 1), 5);
        // Thrown along the shot (inside the cone): the knock-back braked by 0.2 in the same step.
        EXPECT_NEAR(V(cloud, g::var::movesp), c.knock - 0.2, 1e-9);
        // The move uses the braked speed: 240 + 5 - 0.2 = 244.8 for the chaser.
        EXPECT_NEAR(V(cloud, g::var::xx), 240 + c.knock - 0.2, 1e-4);
        EXPECT_EQ(SoundsPlayed(), c.sound < 0 ? std::vector<double>{} : std::vector<double>{c.sound});
        // Another hit two steps later sets the alarm to 5 again.
        RunEvent(c.events.step, cloud);
        Set(cloud, g::var::hit, 1);
        RunEvent(c.events.step, cloud);
        EXPECT_EQ(B(cloud, "alarm", 1), 5);
        // Dying: a hit is left unanswered, silently.
        Set(cloud, g::var::ehp, 0);
        // One step with ehp 0 puts the cloud in its dying state before the hit comes.
        RunEvent(c.events.step, cloud);
        g_calls.clear();
        const double movesp = V(cloud, g::var::movesp);
        Set(cloud, g::var::hit, 1);
        RunEvent(c.events.step, cloud);
        EXPECT_EQ(V(cloud, g::var::hit), 1);
        EXPECT_EQ(V(cloud, g::var::movesp), movesp);
        EXPECT_TRUE(SoundsPlayed().empty());
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    // The drills take no knock-back; the fast ones clank on every hit and show their hit drill.
    for (const SEvents& e : {kDescendFast, kAscendFast, kDescend, kAscend}) {
        SCOPED_TRACE(e.object);
        CInstance* cloud = MakeAt(e.object, 240, 480);
        // Each drill's own heading is saved, to show that two hits leave it unchanged.
        const double direction = B(cloud, "direction");
        g_calls.clear();
        for (int k = 0; k < 2; ++k) {
            Set(cloud, g::var::hit, 1);
            Set(cloud, g::var::hitDir, 0);
            RunEvent(e.step, cloud);
        }
        EXPECT_EQ(B(cloud, "direction"), direction);
        // Neither hit throws the drill: its speed stays at about its normal pace.
        EXPECT_LE(V(cloud, g::var::movesp), 1.1);
        const bool fast = e.object == g::object::gasDescendFast || e.object == g::object::gasAscendFast;
        // The fast drills play one sound for each of the two hits; the slower drills play none.
        EXPECT_EQ(int(SoundsPlayed().size()), fast ? 2 : 0);
        if (fast) {
            EXPECT_EQ(B(cloud, "sprite_index"), g::sprite::sprGasDrillHit);
            SetG(g::var::pTimeStop, 1);  // the drill follows the stun also while frozen
            Set(cloud, g::var::hitStun, 0);
            RunEvent(e.step, cloud);
            // With the stun cleared, the Step sets the normal drill sprite even in a time stop;
            // the rising fast drill uses the same sprite.
            EXPECT_EQ(B(cloud, "sprite_index"), g::sprite::sprDescentDrill);
            SetG(g::var::pTimeStop, 0);
        }
    }
    // A stomp that comes with a hit kills the plain sinker.
    CInstance* sinker = MakeAt(g::object::gasDescend, 240, 480);
    Set(sinker, g::var::hit, 1);
    Set(sinker, g::var::stomped, 1);
    // One Step answers both the hit and the stomp.
    RunEvent(kDescend.step, sinker);
    EXPECT_EQ(V(sinker, g::var::alive), 0);
    EXPECT_EQ(V(sinker, g::var::active), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, EachCloudDiesOnceWithItsSoundFlashAndGems) {
    RecordSounds();
    // gems is the number of objCurrency the death makes; superFlash is whether a super-flash
    // effect is added.
    struct Case {
        SEvents events;
        double sound;
        double gems;  // objCurrency made for its money
        bool superFlash;
    } const cases[] = {
        {kChaser, g::sound::sfxDarksoulDeath, 1, false},
        {kLimboChaser, g::sound::sndPlip, 1, false},
        {kDodge, g::sound::sndPlip, 1, false},
        {kDescend, g::sound::sfxSnakeDeath, 0, true},
        {kDescendFast, g::sound::sfxSnakeDeath, 2, true},
        {kDescendSlow, g::sound::sfxSnakeDeath, 1, true},
        {kAscend, g::sound::sfxSnakeDeath, 1, true},
        {kAscend2, g::sound::sfxSnakeDeath, 1, true},
        {kAscendFast, g::sound::sfxGassyDeath, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.object);
        // Each case's cloud fades away in full, so the next case counts from a clean base.
        CInstance* cloud = MakeAt(c.events.object, 240, 480);
        ASSERT_NE(cloud, nullptr);
        const double kills = G(g::var::killCount);
        // Effects are counted before and after, because earlier cases may leave their own behind.
        const int gems = CountOf(g::object::objCurrency), flashes = CountOf(g::object::fxFlashBall);
        const int superFlashes = MovingFxWith(g::sprite::sprSuperFlash);
        g_calls.clear();
        Set(cloud, g::var::ehp, 0);
        RunEvent(c.events.step, cloud);
        EXPECT_EQ(G(g::var::killCount) - kills, 1);
        EXPECT_EQ(CountOf(g::object::objCurrency) - gems, c.gems);
        EXPECT_EQ(CountOf(g::object::fxFlashBall) - flashes, 1);
        EXPECT_EQ(MovingFxWith(g::sprite::sprSuperFlash) - superFlashes, c.superFlash ? 1 : 0);
        EXPECT_EQ(Plays(c.sound), 1);
        EXPECT_EQ(B(cloud, "mask_index"), g::sprite::noMask);
        // The sounds are taken after the death, so the fading steps must play nothing more.
        const size_t sounds = SoundsPlayed().size();
        EXPECT_EQ(V(cloud, g::var::active), 0);
        // It fades in place, paying nothing more, and goes once every puff is retired.
        int steps = 0;
        while (Exists(cloud) && steps < 60) RunEvent(c.events.step, cloud), ++steps;
        EXPECT_FALSE(Exists(cloud));
        EXPECT_EQ(G(g::var::killCount) - kills, 1);
        EXPECT_EQ(CountOf(g::object::objCurrency) - gems, c.gems);
        EXPECT_EQ(SoundsPlayed().size(), sounds);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, ADyingCloudOverlapsNothing) {
    // The empty mask is the 32 x 32 sprite whose precise mask has no pixel set;
    // the archive's old one-pixel stand-in still collides as a box.
    if (CallBuiltinNamed("sprite_get_width", {Rv(g::sprite::noMask)}).ToReal() < 32)
        GTEST_SKIP() << "noMask is still the one-pixel stand-in";
    CInstance* cloud = MakeAt(g::object::gasDescendFast, 240, 480);
    // The probe is a chaser on the same spot, used to see whether the drill can be found by
    // collision.
    CInstance* probe = MakeAt(g::object::gasChaser, 240, 480);
    auto touching = [&](CInstance* self, int32_t object) {
        // A result of 100000 or more is taken to be an instance id; anything lower counts as no
        // instance found.
        return CallBuiltinNamed("instance_place", {Rv(240), Rv(480), Rv(object)}, self, self).ToReal() >= 100000;
    };
    // Before the death the probe does find the drill, so the later misses come from the death
    // itself.
    EXPECT_TRUE(touching(probe, g::object::gasDescendFast));
    Set(cloud, g::var::ehp, 0);
    RunEvent(kDescendFast.step, cloud);
    ASSERT_TRUE(Exists(cloud));
    // Sixteen positions 8 px apart around the centre, to check that no nearby spot overlaps
    // either.
    for (double x : {224.0, 232.0, 240.0, 248.0})
        for (double y : {464.0, 472.0, 480.0, 488.0}) {
            EXPECT_FALSE(CallBuiltinNamed("instance_place", {Rv(x), Rv(y), Rv(g::object::gasDescendFast)}, probe, probe).ToReal() >=
                         100000)
                << x << " " << y;
            // Checked the other way too: the dying drill finds no enemy, not even the probe lying
            // right on it.
            EXPECT_FALSE(CallBuiltinNamed("place_meeting", {Rv(x), Rv(y), Rv(g::object::subparentEnemy)}, cloud, cloud).ToBool())
                << x << " " << y;
        }
    EXPECT_FALSE(CallBuiltinNamed("collision_point", {Rv(240), Rv(480), Rv(g::object::gasDescendFast), Rv(0), Rv(0)}).ToReal() >=
                 100000);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- homing --------------------------------------------------------------------------------------

TEST_F(GameGasClouds, TheConeTurnsTowardTheBearingOnceFoldedAndSpeedsUpOnlyInsideIt) {
    // A starting heading, bearing and speed, and the heading and speed expected after one Step.
    struct Case {
        double heading, bearing, movesp;
        double headingAfter, movespAfter;
    } const cases[] = {
        {10, 350, 1, 8, 1},          // through 0, clockwise
        {180, 0, 1, 178, 1},         // exactly 180: clockwise
        {0, 180, 1, 2, 1},           // exactly -180: counter-clockwise
        {10, 0, 1.25, 8, 1},         // a difference equal to the cone counts as outside: braked
        {5, 0, 1, 3, 1.05},          // inside: faster
        {0, 0, 1.2, 0, 1.25},        // on the heading: no turn
        {-300, 350, 1, -298, 1},     // one fold only: from a negative heading the long way round
        {0, 0, 0.8, 0, 0.85},
        {90, 270, 0.8, 92, 0.8},     // a slow cloud outside the cone keeps its speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heading) + " toward " + std::to_string(c.bearing));
        // Each case uses a new chaser, so the speed and heading of one case do not reach the next.
        CInstance* cloud = MakeAt(g::object::gasChaser, 240, 480);
        SetB(cloud, "direction", c.heading);
        Set(cloud, g::var::movesp, c.movesp);
        PlayerAtBearing(cloud, c.bearing);
        RunEvent(kChaser.step, cloud);
        EXPECT_NEAR(B(cloud, "direction"), c.headingAfter, 1e-3);
        EXPECT_NEAR(V(cloud, g::var::movesp), c.movespAfter, 1e-9);
        const double d = c.headingAfter * M_PI / 180;
        // The move in the same step uses the new heading and new speed: with 5 toward 0, it is
        // 1.05 along 3 degrees.
        EXPECT_NEAR(V(cloud, g::var::xx), 240 + c.movespAfter * std::cos(d), 1e-3);
        EXPECT_NEAR(V(cloud, g::var::yy), 480 - c.movespAfter * std::sin(d), 1e-3);
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, FixedHeadingsHoldTheLineAndOnlyTheSpeedChanges) {
    struct Case {
        SEvents events;
        // heading and movesp are set on the cloud and maxsp is its origMaxsp. movespAfter is the
        // speed after one Step with the heading held.
        double heading, movesp, maxsp;
        double movespAfter;
    } const cases[] = {
        {kAscendFast, 90, 1, 1.4, 1.05},
        {kAscendFast, 80, 1.2, 1.4, 0.95},   // off the cone by exactly 10: braked, then set back to 90
        {kAscendFast, 85, 1, 1.4, 1.05},
        {kAscendFast, 90, 1.38, 1.4, 1.23},  // the gain passes maxsp: braked by 0.2 in the same step
        {kDescendFast, 270, 1, 2, 1.05},
        {kDescendFast, 260, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.events.object) + " " + std::to_string(c.heading));
        CInstance* cloud = MakeAt(c.events.object, 240, 480);
        SetB(cloud, "direction", c.heading);
        Set(cloud, g::var::movesp, c.movesp);
        Set(cloud, g::var::origMaxsp, c.maxsp);
        PlayerAtBearing(cloud, 0);  // the player plays no part
        RunEvent(c.events.step, cloud);
        const double target = c.events.object == g::object::gasAscendFast ? 90 : 270;
        // Whatever the heading set, the Step puts it back to the fixed line: 90 for the rising
        // drill and 270 for the sinking one.
        EXPECT_EQ(B(cloud, "direction"), target);
        EXPECT_EQ(V(cloud, g::var::playerDir), target);
        EXPECT_NEAR(V(cloud, g::var::movesp), c.movespAfter, 1e-9);
        // No sideways speed, so each cloud moves only up or down by its new speed.
        EXPECT_EQ(V(cloud, g::var::xsp), 0);
        EXPECT_NEAR(V(cloud, g::var::yy), 480 + (target == 90 ? -1 : 1) * c.movespAfter, 1e-6);
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    // The slanted riser flies along its own heading toward the middle, drill pointing the way.
    const double middle = B(m_controller, "room_width") / 2;
    // Made left of the middle, on it, and right of it, to cover both ranges of the slanted
    // heading.
    for (double x : {middle - 32, middle, middle + 64}) {
        CInstance* cloud = Make(g::object::gasAscend2, x, 480);
        const double target = V(cloud, g::var::targetdir);
        // The heading is a whole number of degrees: 45 to 90 at or left of the middle, 90 to 135
        // to the right.
        EXPECT_EQ(target, std::floor(target));
        EXPECT_GE(target, x <= middle ? 45 : 90);
        EXPECT_LE(target, x <= middle ? 90 : 135);
        // The sprite is turned 90 degrees past the heading, so the drill points the way it flies.
        EXPECT_EQ(B(cloud, "image_angle"), target + 90);
        for (int k = 0; k < 3; ++k) RunEvent(kAscend2.step, cloud);
        EXPECT_NEAR(B(cloud, "direction"), target, 1e-3);
    }
    // A sinker keeps pace with a falling player, not with a dead one.
    CInstance* player = Make(g::object::objPlayer_n, 100, 100);
    CInstance* sinker = MakeAt(g::object::gasDescendFast, 240, 480);
    Set(sinker, g::var::origMaxsp, 2);
    // With a fall of 3 the limit goes from origMaxsp 2 to 4; once the run is over it stays at 2.
    for (double death : {0.0, 1.0}) {
        SetG(g::var::death, death);
        Set(player, g::var::ysp, 3);
        RunEvent(kDescendFast.step, sinker);
        EXPECT_NEAR(V(sinker, g::var::maxsp), death ? 2 : 4, 1e-9);
    }
    SetG(g::var::death, 0);
    CallBuiltinNamed("instance_destroy", {Rv(player->id)});
    // With the player destroyed, the limit falls back to origMaxsp.
    RunEvent(kDescendFast.step, sinker);  // no player: its fall reads 0
    EXPECT_NEAR(V(sinker, g::var::maxsp), 2, 1e-9);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, WallsMirrorTheChasersHeading) {
    struct Case {
        double heading;
        // Which blocks are laid beside the cloud, and the heading expected after one Step.
        bool right, ceiling, floor;
        double headingAfter;
    } const cases[] = {
        {30, false, true, false, -30},   // ceiling
        {300, false, false, true, 60},   // floor: 420 stored as 60
        {45, true, false, false, 135},   // side wall
        {315, true, false, false, 225},
        {45, true, true, false, 225},    // corner: both mirrors
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        CInstance* cloud = MakeAt(g::object::gasChaser, 240, 480);
        SetB(cloud, "direction", c.heading);
        PlayerAtBearing(cloud, c.heading);  // on the heading: no turn before the walls
        // The box edges are inclusive, so a block starting at right + 1 or bottom + 1 touches it
        // without overlapping.
        const SBoundingBox box = cloud->GetBoundingBox();  // inclusive edges
        const double left = box.left, right = box.right, top = box.top, bottom = box.bottom;
        std::vector<CInstance*> walls;
        // The side wall is 2 cells wide and 6 high, starting 32 px above the cloud, so it covers
        // its whole side.
        if (c.right) walls.push_back(Block(right + 1, top - 32, 2, 6));
        // One cell high and ending where the cloud's top begins, 32 px wider on the left so it
        // spans the cloud.
        if (c.ceiling) walls.push_back(Block(left - 32, top - 16, 4, 1));
        if (c.floor) walls.push_back(Block(left - 32, bottom + 1, 4, 1));
        RunEvent(kChaser.step, cloud);
        EXPECT_NEAR(B(cloud, "direction"), c.headingAfter, 1e-3);
        if (c.right) {
            // The blocked axis loses its speed while the other keeps its own.
            EXPECT_EQ(V(cloud, g::var::xsp), 0);
        }
        if (c.ceiling || c.floor) {
            EXPECT_EQ(V(cloud, g::var::ysp), 0);
        }
        for (CInstance* w : walls) CallBuiltinNamed("instance_destroy", {Rv(w->id)});
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, ChasersTurnOnOtherEnemiesAndHurtOnlyWhileAlive) {
    CInstance* cloud = MakeAt(g::object::gasChaser, 240, 480);
    SetB(cloud, "direction", 100);
    // The controller stands in as the other enemy. The new heading must differ from 100 but by no
    // more than 20 degrees.
    RunEvent(kChaserMeetsEnemy, cloud, m_controller);
    EXPECT_LE(std::fabs(B(cloud, "direction") - 100), 20);
    EXPECT_NE(B(cloud, "direction"), 100);
    // The player is made once and used by every touch below.
    CInstance* player = Make(g::object::objPlayer_n, 240, 480);
    for (const SEvents& e : {kChaser, kDescendFast, kAscend}) {
        for (double alive : {1.0, 0.0}) {
            SCOPED_TRACE(std::to_string(e.object) + " alive " + std::to_string(alive));
            CInstance* c = MakeAt(e.object, 240, 480);
            Set(c, g::var::alive, alive);
            SetG(g::var::playerHp, 4);
            // The damage flag and hit points are reset each case, so one case's hurt does not
            // block or change the next.
            SetG(g::var::playerDamaged, 0);
            RunEvent(e.touchPlayer, c, player);
            // The chasers test alive; the drills rely on their empty mask instead.
            const bool hurts = alive == 1 || e.object != g::object::gasChaser;
            // One hit point lost per hurting touch, from 4 to 3.
            EXPECT_EQ(G(g::var::playerHp), hurts ? 3 : 4);
            CallBuiltinNamed("instance_destroy", {Rv(c->id)});
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

// ---- placement, recycling and caps ---------------------------------------------------------------

TEST_F(GameGasClouds, CloudsArePlacedBeyondTheViewOnTheSideTheyCameFrom) {
    SetView(160, 400);
    const double top = ViewTop(), bottom = top + ViewHeight();
    // y is where the cloud is made; above says whether it must end above the view; belowCells is
    // the deepest cell it may be put under the view.
    struct Case {
        int32_t object;
        double y;
        bool above;
        int belowCells;
    } const cases[] = {
        {g::object::gasDescend, 384, true, 4},       {g::object::gasDescend, 400, false, 4},
        {g::object::gasDescendFast, 384, true, 4},   {g::object::gasDescendFast, 400, false, 4},
        {g::object::gasDescendSlow, 384, true, 2},   {g::object::gasDescendSlow, 400, false, 2},
        {g::object::gasAscend, 400, false, 4},       {g::object::gasAscend, 416, true, 4},   // made inside: above
        {g::object::gasAscend2, 400, false, 4},      {g::object::gasAscend2, 416, true, 4},
    };
    for (const Case& c : cases) {
        // Six draws per case, so the random cell choice is seen over several values.
        for (int draw = 0; draw < 6; ++draw) {
            SCOPED_TRACE(std::to_string(c.object) + " y " + std::to_string(c.y));
            CInstance* cloud = Make(c.object, 240, c.y);
            ASSERT_TRUE(cloud && Exists(cloud));
            // The placed y is read after Create and must match yy, so the Step does not pull the
            // cloud back.
            const double y = B(cloud, "y");
            EXPECT_EQ(V(cloud, g::var::yy), y);
            EXPECT_EQ(B(cloud, "x"), 240);
            if (c.above) {
                // Above means 1 to 4 whole cells above the top: top - 16 down to top - 64.
                EXPECT_TRUE(y <= top - 16 && y >= top - 64 && std::fmod(top - y, 16) == 0) << y;
            } else {
                EXPECT_TRUE(y >= bottom + 16 && y <= bottom + 16 * c.belowCells && std::fmod(y - bottom, 16) == 0) << y;
            }
            // Row 0's y shows that the puffs were set after the placement, not at the spot where
            // the cloud was made.
            EXPECT_EQ(PuffAt(cloud, 0, 1), y);  // the puffs start where it was placed
            CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
        }
    }
    // The fast riser stays where it is made.
    CInstance* fast = Make(g::object::gasAscendFast, 240, 480);
    EXPECT_EQ(B(fast, "y"), 480);
    EXPECT_EQ(LastErrorText(), "");
}

// A seeded sinker's first draws are its placement and then its speed limit:
// nothing is drawn before, between or after them, so a seed gives the same
// cloud whatever else the game draws. The fast drill then draws its own limit;
// the slow sphere draws its distance again and keeps the parent's sprite choice.
TEST_F(GameGasClouds, ASeededSinkerDrawsItsPlacementThenItsSpeedLimit) {
    SetView(160, 400);
    const double top = ViewTop(), bottom = top + ViewHeight();
    // How the final limit comes about: Parents keeps the parent's draw, OwnDraw draws a new one in
    // 1.8 to 2.2, and Fixed sets 1.2.
    enum class Limit { Parents, OwnDraw, Fixed };
    struct Case {
        int32_t object;
        double y;
        bool above;
        int againCells;  // the second placement's cells (0: placed once)
        Limit limit;
        int32_t ownSprite;  // shown when the parent's limit is not below 2
    } const cases[] = {
        {g::object::gasDescend, 384, true, 0, Limit::Parents, g::sprite::sprDescentDrill},
        {g::object::gasDescend, 400, false, 0, Limit::Parents, g::sprite::sprDescentDrill},
        {g::object::gasDescendFast, 384, true, 0, Limit::OwnDraw, g::sprite::sprDescentDrill},
        {g::object::gasDescendFast, 400, false, 0, Limit::OwnDraw, g::sprite::sprDescentDrill},
        {g::object::gasDescendSlow, 384, true, 4, Limit::Fixed, g::sprite::sprNeonEllipse},
        {g::object::gasDescendSlow, 400, false, 2, Limit::Fixed, g::sprite::sprNeonEllipse},
    };
    // Draws one number with a builtin from the shared random state, the same state that Create
    // uses.
    auto draw = [](const char* name, double low, double high) { return CallBuiltinNamed(name, {Rv(low), Rv(high)}).ToReal(); };
    for (const Case& c : cases) {
        // Several seeds, so the expected order of draws is checked across different values.
        for (double seed : {1, 2, 3, 7, 1000}) {
            SCOPED_TRACE(std::to_string(c.object) + " y " + std::to_string(c.y) + " seed " + std::to_string(seed));
            // The draws Create should make are replayed from the seed first; then the seed is
            // reset and the cloud is made.
            Reseed(seed);
            // First draw: cells 1 to 4 from the view's edge. Second: the parent's limit, 1.7 to 2.
            double cells = draw("irandom_range", 1, 4);
            const double parentsLimit = draw("random_range", 1.7, 2);
            // The slow sphere draws its distance again, in 1 to 4 cells above the view and 1 to 2
            // below.
            if (c.againCells > 0) cells = draw("irandom_range", 1, c.againCells);
            const double limit = c.limit == Limit::OwnDraw ? draw("random_range", 1.8, 2.2) : c.limit == Limit::Fixed ? 1.2 : parentsLimit;
            // The draw after Create's last one; the cloud made from the same seed must leave this
            // as the next value.
            const double next = draw("random_range", 0, 1);
            Reseed(seed);
            CInstance* cloud = Make(c.object, 240, c.y);
            ASSERT_TRUE(cloud && Exists(cloud));
            // Whole cells from the view's edge: above is top - 16·cells, below is bottom +
            // 16·cells.
            EXPECT_EQ(B(cloud, "y"), c.above ? top - 16 * cells : bottom + 16 * cells);
            EXPECT_DOUBLE_EQ(V(cloud, g::var::origMaxsp), limit);
            EXPECT_DOUBLE_EQ(V(cloud, g::var::maxsp), limit);
            const bool drill = c.limit == Limit::OwnDraw;
            // Apart from the drill, a parent's limit under 2 picks the sphere sprite; otherwise
            // the object's own sprite stays.
            EXPECT_EQ(B(cloud, "sprite_index"), !drill && parentsLimit < 2 ? g::sprite::sprDescentSphere : c.ownSprite);
            EXPECT_DOUBLE_EQ(draw("random_range", 0, 1), next) << "the Create drew more than its placement and limits";
            CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, RecyclingLinesMoveCloudsToTheFarSideInAShaftColumn) {
    SetView(160, 400);
    const double top = ViewTop(), bottom = top + ViewHeight();
    struct Case {
        SEvents events;
        // The yy to set before one End Step, whether the cloud must move, and to which side of the
        // view.
        double yy;
        bool moved;
        bool toBelow;
    } const cases[] = {
        {kAscend, top - 64, false, true},        {kAscend, top - 64.001, true, true},
        {kAscend2, top - 64, false, true},       {kAscend2, top - 64.001, true, true},
        {kAscendFast, top - 64, false, true},    {kAscendFast, top - 64.001, true, true},
        {kDodge, top - 16, false, true},         {kDodge, top - 17, true, true},
        {kDescend, bottom + 64, false, false},   {kDescend, bottom + 64.001, true, false},
        {kDescendFast, bottom + 64, false, false}, {kDescendFast, bottom + 64.001, true, false},
        {kDescendSlow, bottom + 64, false, false}, {kDescendSlow, bottom + 64.001, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.events.object) + " yy " + std::to_string(c.yy));
        // Made at x 200, so a move shows in xx as well as in yy.
        CInstance* cloud = MakeAt(c.events.object, 200, 480);
        Set(cloud, g::var::yy, c.yy);
        // Only the End Step runs, so the recycling is seen before any Step moves the cloud again.
        RunEvent(c.events.endStep, cloud);
        ASSERT_TRUE(Exists(cloud));
        const double yy = V(cloud, g::var::yy), xx = V(cloud, g::var::xx);
        if (!c.moved) {
            EXPECT_EQ(yy, c.yy);
            EXPECT_EQ(xx, 200);
        } else {
            // Moved to one or two cells beyond the far edge of the view.
            if (c.toBelow) EXPECT_TRUE(yy == bottom + 16 || yy == bottom + 32) << yy;
            else EXPECT_TRUE(yy == top - 16 || yy == top - 32) << yy;
            // The new column is a multiple of 16 between 176 and 304.
            EXPECT_TRUE(xx >= 176 && xx <= 304 && std::fmod(xx, 16) == 0) << xx;
            EXPECT_EQ(B(cloud, "y"), 480);  // the drawn position follows at the next Step
        }
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, EachCapHoldsAtItsNumberAndRemovesTheNextSilently) {
    SetView(160, 400);
    const double top = ViewTop(), bottom = top + ViewHeight();
    // Fillers of each counted family that never remove themselves at creation.
    struct Case {
        const char* what;
        // The object counted toward the cap. cloudCounted says the cloud itself belongs to that
        // count; n is the cap; atCreate says the check runs at creation rather than on recycling;
        // recycleYy is past the recycling line.
        int32_t filler;  // made (n - 1) times before the cloud, or n times when it is counted apart
        bool cloudCounted;
        int n;
        SEvents events;
        bool atCreate;
        double recycleYy;
    } const cases[] = {
        {"riser at creation", g::object::gasAscendFast, true, 8, kAscend, true, 0},
        {"slow sinker at creation", g::object::gasDescendFast, true, 8, kDescendSlow, true, 0},
        {"riser recycled", g::object::gasAscendFast, true, 8, kAscend, false, top - 80},
        {"fast riser recycled", g::object::gasAscendFast, true, 14, kAscendFast, false, top - 80},
        {"sinker recycled", g::object::gasAscendFast, true, 14, kDescend, false, bottom + 80},
        {"fast sinker recycled", g::object::gasAscendFast, true, 6, kDescendFast, false, bottom + 80},
        {"slow sinker recycled", g::object::gasDescendFast, true, 8, kDescendSlow, false, bottom + 80},
        {"dodger recycled", g::object::gasChaser, false, 8, kDodge, false, top - 32},
        {"slanted riser recycled", g::object::gasAscend, false, 8, kAscend2, false, top - 80},
    };
    for (const Case& c : cases) {
        for (int extra : {0, 1}) {
            // extra 0 is exactly the cap, and extra 1 is one over it.
            const int total = c.n + extra;  // the counted instances, the cloud among them when it counts
            if (c.filler == g::object::gasAscend && extra) continue;  // risers cap themselves at eight
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(total));
            // When the cloud counts too, one filler fewer is made, so the total still comes to n
            // or n + 1.
            const int fillers = c.cloudCounted ? total - 1 : total;
            // Fillers spread over nine columns from 176 to 304 on the same row.
            for (int k = 0; k < fillers; ++k) MakeAt(c.filler, 176 + 16 * (k % 9), 480);
            if (c.atCreate) {
                CInstance* cloud = Make(c.events.object, 240, 480);
                // The removal happens inside Create, so the cloud is gone by the time Make
                // returns.
                EXPECT_EQ(Exists(cloud), extra == 0);
            } else {
                // Made first among few, then recycled among many.
                for (CInstance* f : All(c.filler)) CallBuiltinNamed("instance_deactivate_object", {Rv(f->id)});
                // The active lists are rebuilt so the deactivation takes effect before the cloud
                // is made.
                UpdateActiveLists();
                CInstance* cloud = MakeAt(c.events.object, 240, 480);
                CallBuiltinNamed("instance_activate_all", {});
                UpdateActiveLists();
                ASSERT_TRUE(Exists(cloud));
                const int gems = CountOf(g::object::objCurrency);
                // Past the recycling line, so the End Step both recycles the cloud and counts its
                // family.
                Set(cloud, g::var::yy, c.recycleYy);
                const int counted = CountOf(c.filler);
                RunEvent(c.events.endStep, cloud);
                EXPECT_EQ(Exists(cloud), extra == 0) << counted;
                // Removed at a cap pays nothing: no gem and no kill.
                EXPECT_EQ(CountOf(g::object::objCurrency), gems);
                EXPECT_EQ(G(g::var::killCount), 0);
            }
            // The families the cases make are cleared so the next case counts from nothing.
            for (int32_t o : {g::object::subparentGas, g::object::gasChaser, g::object::gasChaserDodge, g::object::gasAscend2})
                DestroyAll(o);
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, AfterTheBossTheFastDrillsGoWithoutATrace) {
    // With bossDead set, the fast drills leave through the End Step with no kill, gem or sound.
    SetG(g::var::bossDead, 1);
    for (const SEvents& e : {kAscendFast, kDescendFast}) {
        SCOPED_TRACE(e.object);
        CInstance* cloud = MakeAt(e.object, 240, 480);
        // Also when the same End Step recycles it over the cap: one removal, nothing shown.
        for (int k = 0; k < 20; ++k) MakeAt(g::object::gasAscendFast, 176, 480);
        // 100 px past the recycling line on the side each drill leaves by.
        Set(cloud, g::var::yy, e.object == g::object::gasAscendFast ? ViewTop() - 100 : ViewTop() + ViewHeight() + 100);
        RunEvent(e.endStep, cloud);
        EXPECT_FALSE(Exists(cloud));
        DestroyAll(g::object::subparentGas);
    }
    // No kill and no gem are made in either drill case.
    EXPECT_EQ(G(g::var::killCount), 0);
    EXPECT_EQ(CountOf(g::object::objCurrency), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, ARiserAndASinkerMeetingInsideTheViewBothDieAndPay) {
    SetView(160, 400);
    const double left = ViewLeft(), top = ViewTop();
    struct Case {
        int32_t riser;
        int32_t event;
        // Where both are placed, and whether both must die. The view's left edge and its top line
        // are not inside it.
        double x, y;
        bool die;
    } const cases[] = {
        {g::object::gasAscend, kAscendMeetsSinker, 240, 480, true},
        {g::object::gasAscend2, kAscend2MeetsSinker, 240, 480, true},
        {g::object::gasAscend, kAscendMeetsSinker, left, 480, false},   // on the edge
        {g::object::gasAscend, kAscendMeetsSinker, 240, top, false},
        {g::object::gasAscend, kAscendMeetsSinker, 240, top - 16, false},  // outside
        {g::object::gasAscendFast, kFastMeetsSinker, 240, 480, false},   // the fast riser passes them by
    };
    for (const Case& c : cases) {
        for (int32_t sinker : {g::object::gasDescendFast, g::object::gasDescendSlow}) {
            SCOPED_TRACE(std::to_string(c.riser) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
            CInstance* riser = MakeAt(c.riser, c.x, c.y);
            // The sinker is placed right on the riser, so the collision event is run as if they
            // touched.
            CInstance* down = MakeAt(sinker, c.x, c.y);
            const double kills = G(g::var::killCount);
            const int gems = CountOf(g::object::objCurrency);
            // The collision is run on the riser, with the sinker as the other instance.
            RunEvent(c.event, riser, down);
            // The collision only marks both as not alive; the payout comes in their Steps.
            EXPECT_EQ(V(riser, g::var::alive), c.die ? 0 : 1);
            EXPECT_EQ(V(down, g::var::alive), c.die ? 0 : 1);
            // Each cloud's own Step runs, since the kill and the gems are paid there.
            RunEvent(c.riser == g::object::gasAscend2 ? kAscend2.step : c.riser == g::object::gasAscend ? kAscend.step : kAscendFast.step, riser);
            RunEvent(sinker == g::object::gasDescendFast ? kDescendFast.step : kDescendSlow.step, down);
            // Two kills. The gems are 2 + 1 with the fast sinker and 1 + 1 with the slow one,
            // matching each cloud's own death payout.
            EXPECT_EQ(G(g::var::killCount) - kills, c.die ? 2 : 0);
            EXPECT_EQ(CountOf(g::object::objCurrency) - gems, c.die ? (sinker == g::object::gasDescendFast ? 3 : 2) : 0);
            DestroyAll(g::object::subparentGas);
            DestroyAll(g::object::gasAscend2);
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheDodgerMovesSidewaysOnlyInsideTheView) {
    SetView(160, 400);
    const double bottom = ViewTop() + ViewHeight();
    // 48 px below the view's bottom, with heading and player both at 120.
    CInstance* dodger = MakeAt(g::object::gasChaserDodge, 240, bottom + 48);
    SetB(dodger, "direction", 120);
    PlayerAtBearing(dodger, 120);
    RunEvent(kDodge.step, dodger);
    // Outside the view only yy changes; xx stays at 240.
    EXPECT_EQ(V(dodger, g::var::xx), 240);
    EXPECT_LT(V(dodger, g::var::yy), bottom + 48);
    MoveTo(dodger, 240, 480);
    RunEvent(kDodge.step, dodger);
    // Inside the view a heading of 120 has a negative cosine, so the cloud moves left.
    EXPECT_LT(V(dodger, g::var::xx), 240);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- in play -------------------------------------------------------------------------------------

TEST_F(GameGasClouds, FifteenMixedCloudsLiveThroughHitsKillsAndATimeStop) {
    // One of each of the nine first cloud kinds, made in turn so that 15 clouds repeat the first
    // six kinds.
    const std::vector<int32_t> kinds = {g::object::gasChaser,      g::object::limboChaser,  g::object::gasChaserDodge,
                                        g::object::gasDescend,     g::object::gasDescendFast, g::object::gasDescendSlow,
                                        g::object::gasAscend,      g::object::gasAscend2,   g::object::gasAscendFast};
    SetView(160, 400);
    // Spread over nine columns and twelve rows from (176, 400).
    for (int k = 0; k < 15; ++k) Make(kinds[k % kinds.size()], 176 + 16 * (k % 9), 400 + 16 * (k % 12));
    // The enemy count right after creation is the base for the cap checked in every frame.
    const int made = CountOf(g::object::subparentEnemy);
    ASSERT_GT(made, 8);
    // Every shot on a living cloud while time runs is answered in that frame;
    // every cloud shot down dies once and dissolves away.
    int answered = 0;
    std::vector<std::pair<int32_t, int>> shotDown;  // id, frame
    auto exists = [](int32_t id) { return CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool(); };
    for (int frame = 0; frame < 2000; ++frame) {
        // Time is stopped for frames 600 to 699.
        const bool stopped = frame >= 600 && frame < 700;
        SetG(g::var::pTimeStop, stopped ? 1 : 0);
        // The player sways 60 px either side of x 240 on a 50-frame scale, so the chasers keep
        // turning.
        SetG(g::var::eplx, 240 + 60 * std::sin(frame / 50.0));
        SetG(g::var::eply, 500);
        SetG(g::var::plx, G(g::var::eplx));
        SetG(g::var::ply, 500);
        int32_t shot = -1;
        bool wasAlive = false;
        // Every 37 frames a cloud picked by frame number is shot for 4 hit points.
        if (frame % 37 == 0) {
            std::vector<CInstance*> all = All(g::object::subparentEnemy);
            if (!all.empty()) {
                CInstance* target = all[frame % all.size()];
                shot = target->id;
                wasAlive = V(target, g::var::alive) == 1;
                Set(target, g::var::hit, 1);
                Set(target, g::var::hitDir, frame % 360);
                Set(target, g::var::ehp, V(target, g::var::ehp) - 4);
                // Only a living cloud brought to 0 or below is logged as shot down, with its
                // frame.
                if (wasAlive && V(target, g::var::ehp) <= 0) shotDown.push_back({shot, frame});
            }
        }
        // A new cloud every 250 frames, of the next kind in turn.
        if (frame % 250 == 0) Make(kinds[(frame / 250) % kinds.size()], 240, 480);
        Frames(1);
        ASSERT_EQ(LastErrorText(), "") << frame;
        // Capping and recycling must keep the count within 8 of the start.
        ASSERT_LE(CountOf(g::object::subparentEnemy), made + 8) << frame;
        // Checked only for a shot on a living cloud, with time running, that still exists after
        // the frame.
        if (shot >= 0 && wasAlive && !stopped && exists(shot)) {
            EXPECT_EQ(V(Instance_IdMap.Find(shot), g::var::hit), 0) << frame;
            ++answered;
        }
    }
    EXPECT_GT(answered, 30);
    ASSERT_FALSE(shotDown.empty());
    EXPECT_GE(G(g::var::killCount), double(shotDown.size()));
    for (const auto& [id, frame] : shotDown)
        if (frame < 1900) {
            EXPECT_FALSE(exists(id)) << "shot down in frame " << frame;
        }
    // No recorded stub call may have a name containing "gas".
    for (const SStubCall& s : g_stubCalls) EXPECT_EQ(s.name.find("gas"), std::string::npos) << s.name;
}

// ---- the wanderers, bouncers and circlers --------------------------------------------------------

namespace {
// Event sets for the later cloud kinds, used from here on.
const SEvents kWander = GAS_EVENTS(gasWander);
const SEvents kFloat = GAS_EVENTS(neonFloat);
const SEvents kAsdf = GAS_EVENTS(asdf);
const SEvents kBounce = GAS_EVENTS(gasBounce);
const SEvents kStraight = GAS_EVENTS(gasStraightBounce);
const SEvents kCircle = GAS_EVENTS(gasCircle);
const SEvents kSpin = GAS_EVENTS(gasSpin);
const SEvents kTest = GAS_EVENTS(testAscDesc);
const SEvents kWanderUp = GAS_EVENTS(gasWanderUp);
const SEvents kLimboWander = GAS_EVENTS(limboWander);
const SEvents kSkull = GAS_EVENTS(neonSkull);
}  // namespace

TEST_F(GameGasClouds, AReaimAimsAtAPlayerStrictlyWithin96Pixels) {
    struct Case {
        // The object and its Alarm 2 event, which the test runs directly.
        int32_t object, alarm;
    } const kinds[] = {
        {g::object::gasWander, g::code::vnx_Object_gasWander_Alarm_2},
        {g::object::limboWander, g::code::vnx_Object_limboWander_Alarm_2},
        {g::object::neonSkull, g::code::vnx_Object_neonSkull_Alarm_2},
    };
    for (const Case& k : kinds)
        for (double distance : {95.0, 96.0}) {
            SCOPED_TRACE(std::to_string(k.object) + " at " + std::to_string(distance));
            CInstance* cloud = MakeAt(k.object, 240, 480);
            SetB(cloud, "direction", 10);
            SetG(g::var::plx, 240);
            // The player is straight below, 95 or 96 px away.
            SetG(g::var::ply, 480 + distance);
            RunEvent(k.alarm, cloud);
            const double rate = V(cloud, g::var::rotAmt);
            const double next = B(cloud, "alarm", 2);
            // Either way the alarm is set again, to between 30 and 179 steps.
            EXPECT_TRUE(next >= 30 && next <= 179) << next;
            if (distance < 96) {
                // Within 96 px the cloud aims straight at the player, heading 270, and stops
                // turning.
                EXPECT_EQ(rate, 0);
                EXPECT_NEAR(B(cloud, "direction"), 270, 1e-3);
            } else {
                // At 96 px it keeps its heading and takes a new turn rate of 0.2 to 2 in size.
                EXPECT_TRUE(std::fabs(rate) >= 0.2 && std::fabs(rate) <= 2) << rate;
                EXPECT_EQ(B(cloud, "direction"), 10);
            }
            CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
        }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheRisingWanderersRateDriftsWithinTwoDegrees) {
    CInstance* cloud = MakeAt(g::object::gasWanderUp, 240, 480);
    ASSERT_TRUE(Exists(cloud));
    bool clampedUp = false, clampedDown = false;
    // New seeds are tried until both limits have been reached, up to seed 59.
    for (double seed = 1; seed < 60 && !(clampedUp && clampedDown); ++seed) {
        for (double start : {1.8, -1.9}) {
            Reseed(seed);
            // The alarm's draws are replayed from the seed: a change of 0.2 to 1, then a sign.
            const double drift = CallBuiltinNamed("random_range", {Rv(0.2), Rv(1)}).ToReal();
            const double sign = CallBuiltinNamed("choose", {Rv(1), Rv(-1)}).ToReal();
            Reseed(seed);
            Set(cloud, g::var::rotAmt, start);
            RunEvent(g::code::vnx_Object_gasWanderUp_Alarm_2, cloud);
            // The rate is clamped to 2 in size: 1.8 + 0.5 gives 2.3 and is clamped to 2.
            double expected = start + drift * sign;
            if (std::fabs(expected) > 2) expected = expected > 0 ? 2 : -2;
            EXPECT_NEAR(V(cloud, g::var::rotAmt), expected, 1e-9) << seed;
            clampedUp |= expected == 2;
            clampedDown |= expected == -2;
        }
    }
    EXPECT_TRUE(clampedUp && clampedDown);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheBouncerIsDrivenUpAndDownAndPushedByShots) {
    struct Case {
        // ysp, ascending and hit are set before one Step, and yspAfter is the vertical speed after
        // it.
        double ysp, ascending;
        bool hit;
        double yspAfter;
    } const cases[] = {
        {-2, 1, true, -1.05}, {2, -1, true, 2}, {1.5, 1, true, 2.45}, {0, -1, false, 0.05}, {-2, 1, false, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ysp) + (c.hit ? " hit" : ""));
        CInstance* cloud = MakeAt(g::object::gasBounce, 240, 520);
        Set(cloud, g::var::ysp, c.ysp);
        Set(cloud, g::var::ascending, c.ascending);
        Set(cloud, g::var::hit, c.hit ? 1 : 0);
        RunEvent(kBounce.step, cloud);
        EXPECT_NEAR(V(cloud, g::var::ysp), c.yspAfter, 1e-9);
        // The move uses the new speed, and only vertically.
        EXPECT_NEAR(V(cloud, g::var::yy), 520 + c.yspAfter, 1e-9);
        EXPECT_EQ(V(cloud, g::var::xx), 240);
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    // The flip lines: 16 pixels inside the view's top and bottom.
    const double top = ViewTop(), bottom = top + ViewHeight();
    CInstance* cloud = MakeAt(g::object::gasBounce, 240, 520);
    // On the line itself, at bottom - 16, the direction does not flip.
    Set(cloud, g::var::yy, bottom - 16);  // on the line: not yet
    RunEvent(kBounce.step, cloud);
    EXPECT_EQ(V(cloud, g::var::ascending), -1);
    // Just inside the line, the bouncer turns to rising (ascending 1).
    Set(cloud, g::var::yy, bottom - 15.9);
    RunEvent(kBounce.step, cloud);
    EXPECT_EQ(V(cloud, g::var::ascending), 1);
    // Near the top the bouncer turns back to sinking (ascending -1).
    Set(cloud, g::var::yy, top + 15.9);
    RunEvent(kBounce.step, cloud);
    EXPECT_EQ(V(cloud, g::var::ascending), -1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheStraightBouncerSettlesAtItsSpeedStopsWhenShotAndMirrorsOffWalls) {
    struct Case {
        double orig;
        // The limit set as origMaxsp, and the speed expected after each Step from the cloud's
        // starting speed.
        std::vector<double> speeds;
    } const cases[] = {
        {0.9, {0.75, 0.8, 0.85, 0.9, 0.9, 0.9}},
        {0.93, {0.75, 0.8, 0.85, 0.9, 0.7, 0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orig);
        CInstance* cloud = MakeAt(g::object::gasStraightBounce, 240, 480);
        Set(cloud, g::var::origMaxsp, c.orig);
        SetB(cloud, "direction", 45);
        for (double speed : c.speeds) {
            RunEvent(kStraight.step, cloud);
            EXPECT_NEAR(V(cloud, g::var::movesp), speed, 1e-9);
        }
        Set(cloud, g::var::hit, 1);
        RunEvent(kStraight.step, cloud);
        // The hit sets the speed to 0.05 without turning the cloud.
        EXPECT_NEAR(V(cloud, g::var::movesp), 0.05, 1e-9);
        EXPECT_EQ(B(cloud, "sprite_index"), g::sprite::sprGasSpinHit);
        EXPECT_EQ(B(cloud, "direction"), 45);
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    // Off a ceiling it leaves along the mirrored heading in the same step.
    CInstance* cloud = MakeAt(g::object::gasStraightBounce, 240, 480);
    SetB(cloud, "direction", 40);
    Set(cloud, g::var::movesp, 1);
    Set(cloud, g::var::origMaxsp, 1);
    // One cell high, ending where the cloud's bounding box begins, and wide enough to cover it.
    CInstance* ceiling = Block(cloud->GetBoundingBox().left - 32, cloud->GetBoundingBox().top - 16, 4, 1);
    RunEvent(kStraight.step, cloud);
    EXPECT_NEAR(B(cloud, "direction"), -40, 1e-3);
    // Positive ysp means moving down, along the mirrored heading.
    EXPECT_GT(V(cloud, g::var::ysp), 0);
    CallBuiltinNamed("instance_destroy", {Rv(ceiling->id)});
    // Only inside the view band of 32 pixels above and below it does it move.
    const double top = ViewTop();
    struct Band {
        double y;
        bool moves;
    } const bands[] = {{top - 20, true}, {top - 40, false}, {top - 32, false}};
    for (const Band& b : bands) {
        for (const SEvents& e : {kStraight, kWanderUp}) {
            SCOPED_TRACE(std::to_string(e.object) + " y " + std::to_string(b.y));
            CInstance* c = MakeAt(e.object, 240, 480);
            // A cloud that removed itself in Create is skipped.
            if (!Exists(c)) continue;
            MoveTo(c, 240, b.y);
            // Heading 270 with no turn, so any move would show in yy.
            SetB(c, "direction", 270);
            Set(c, g::var::rotAmt, 0);
            RunEvent(e.step, c);
            EXPECT_EQ(V(c, g::var::yy) != b.y, b.moves);
            CallBuiltinNamed("instance_destroy", {Rv(c->id)});
        }
    }
    // On the view's left edge: not strictly inside, so no move.
    CInstance* edge = MakeAt(g::object::gasStraightBounce, ViewLeft(), 480);
    RunEvent(kStraight.step, edge);
    EXPECT_EQ(V(edge, g::var::xx), ViewLeft());
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheWallBouncingRiserSteersBackTowardTheMiddleColumn) {
    const double middle = B(m_controller, "room_width") / 2;
    struct Case {
        // Start x and heading, and the target heading the Step stores in playerDir.
        double x, heading, target;
    } const cases[] = {
        {middle, 270, 90}, {middle - 64, 270, 45}, {middle + 64, 270, 135}, {middle + 64, 90, 90}, {middle, -30, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " heading " + std::to_string(c.heading));
        CInstance* cloud = MakeAt(g::object::asdf, c.x, 480);
        ASSERT_TRUE(Exists(cloud));
        SetB(cloud, "direction", c.heading);
        RunEvent(kAsdf.step, cloud);
        EXPECT_NEAR(V(cloud, g::var::playerDir), c.target, 1e-3);
        // Only the cases already on course check the swing.
        if (c.heading == c.target) {
            // On course it swings 2 degrees to either side.
            EXPECT_NEAR(std::fabs(B(cloud, "direction") - c.target), 2, 1e-3);
        }
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheFloatingCloudIsStompedOnlyByAFallingAirbornePlayerAbove) {
    CInstance* player = Make(g::object::objPlayer_n, 240, 470);
    struct Case {
        // The player's grounded flag, fall speed and y, and whether the cloud is stomped.
        double grounded, ysp, ply;
        bool stomped;
    } const cases[] = {
        {0, 2, 470, true}, {1, 2, 470, false}, {0, 0, 470, false}, {0, -1, 470, false}, {0, 2, 480, false}, {0, 2, 490, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grounded) + " " + std::to_string(c.ysp) + " " + std::to_string(c.ply));
        CInstance* cloud = MakeAt(g::object::neonFloat, 240, 480);
        Set(player, g::var::grounded, c.grounded);
        Set(player, g::var::ysp, c.ysp);
        // ply is a global, so the player is moved here without moving the instance.
        SetG(g::var::ply, c.ply);
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerDamaged, 0);
        RunEvent(kFloat.touchPlayer, cloud, player);
        EXPECT_EQ(V(cloud, g::var::stomped), c.stomped ? 1 : 0);
        EXPECT_EQ(G(g::var::playerHp), 4);  // it never hurts
        RunEvent(kFloat.step, cloud);
        // The stomp is answered in the next Step: the cloud stops being alive.
        EXPECT_EQ(V(cloud, g::var::alive), c.stomped ? 0 : 1);
        EXPECT_EQ(V(cloud, g::var::xx), 240);  // and never moves
        EXPECT_EQ(V(cloud, g::var::yy), 480);
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheLimboWandererTestsItsCoresOnTheirOwnRadius) {
    RecordDrawing();
    CInstance* cloud = MakeAt(g::object::limboWander, 240, 480);
    RunEvent(kLimboWander.draw, cloud);
    std::vector<SCall> circles = Calls("draw_circle");
    // Seven rims, the body, seven cores, then the inner body: 16 circles.
    ASSERT_EQ(circles.size(), 7u + 1 + 7 + 1);
    EXPECT_DOUBLE_EQ(circles[7].args[2], 10);         // the body
    EXPECT_DOUBLE_EQ(circles[8].args[2], 10 / 1.25);  // the first core
    EXPECT_DOUBLE_EQ(circles.back().args[2], 8);      // the inner body
    // Dying with every puff retired: only a dot of 0.8 at each finished puff.
    Set(cloud, g::var::active, 0);
    // Age 11 in column 2 marks every one of its seven puffs as finished.
    for (int i = 0; i <= 6; ++i) Set(cloud, g::var::fPart, 11, i * kRow + 2);
    g_calls.clear();
    RunEvent(kLimboWander.draw, cloud);
    circles = Calls("draw_circle");
    ASSERT_EQ(circles.size(), 7u);
    // Each finished puff still gets one circle, with a radius of -0.8.
    for (const SCall& c : circles) EXPECT_DOUBLE_EQ(c.args[2], -0.8);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, OrbitingSpheresComeInPairsOnOneCircle) {
    CInstance* first = Make(g::object::gasSpin, 240, 480);
    ASSERT_NE(first, nullptr);
    const double angle = V(first, g::var::circleMove), r = V(first, g::var::circleSize), speed = V(first, g::var::circleSpd);
    // Create draws a whole radius of 16 to 32 and a speed of 0.02 to 0.035 in size.
    EXPECT_TRUE(r >= 16 && r <= 32 && r == std::floor(r));
    EXPECT_TRUE(std::fabs(speed) >= 0.02 && std::fabs(speed) <= 0.035);
    // The first Step makes the partner, so there are two spheres after it.
    RunEvent(kSpin.step, first);
    ASSERT_EQ(CountOf(g::object::gasSpin), 2);
    CInstance* second = Instance_IdMap.Find(int32_t(V(first, g::var::son)));
    ASSERT_NE(second, nullptr);
    // mom 0 marks the partner, and it makes no sphere of its own.
    EXPECT_EQ(V(second, g::var::mom), 0);
    EXPECT_EQ(V(second, g::var::circleSize), r);
    EXPECT_EQ(V(second, g::var::circleSpd), speed);
    for (int k = 0; k < 100; ++k) {
        RunEvent(kSpin.step, first);
        RunEvent(kSpin.step, second);
    }
    EXPECT_EQ(CountOf(g::object::gasSpin), 2);  // the partner makes none of its own
    // The first sphere has had 101 steps and the partner 100, starting 3 radians further round.
    const double a1 = angle + 101 * speed, a2 = angle + 3 + 100 * speed;
    // Positions are sin on x and cos on y around the made point, within 1 px.
    EXPECT_NEAR(B(first, "x"), 240 + std::sin(a1) * r, 1);
    EXPECT_NEAR(B(first, "y"), 480 + std::cos(a1) * r, 1);
    EXPECT_NEAR(B(second, "x"), 240 + std::sin(a2) * r, 1);
    EXPECT_NEAR(B(second, "y"), 480 + std::cos(a2) * r, 1);
    // A sphere placed in a time stop still makes its partner; both wait on the centre.
    SetG(g::var::pTimeStop, 1);
    // Made in a time stop, at its centre.
    CInstance* frozen = Make(g::object::gasSpin, 208, 400);
    RunEvent(kSpin.step, frozen);
    // Two from before plus the new pair: four spheres.
    EXPECT_EQ(CountOf(g::object::gasSpin), 4);
    EXPECT_EQ(B(frozen, "x"), 208);
    EXPECT_EQ(B(frozen, "y"), 400);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheCirclerLoopsBackToItsStartInOneHundredTwentySteps) {
    SetG(g::var::plx, 100);
    SetG(g::var::ply, 480);
    CInstance* cloud = MakeAt(g::object::gasCircle, 240, 480);
    // Made at x 240 with the player at x 100, so it starts heading 180.
    EXPECT_NEAR(B(cloud, "direction"), 180, 1e-3);
    double lowest = 480;
    for (int k = 0; k < 120; ++k) {
        // lowest tracks the largest y, the loop's point furthest down.
        RunEvent(kCircle.step, cloud);
        lowest = std::max(lowest, V(cloud, g::var::yy));
    }
    EXPECT_NEAR(V(cloud, g::var::xx), 240, 0.1);
    EXPECT_NEAR(V(cloud, g::var::yy), 480, 0.1);
    // 0.75 px per step turning 3 degrees gives a radius of 0.75 / 0.0524 ≈ 14.3, so the loop is
    // about 28.6 px tall; 120 steps of 3 degrees make 360.
    EXPECT_NEAR(lowest - 480, 2 * 0.75 / (3 * M_PI / 180), 0.2);  // a loop of radius 14.3
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheTestCloudHandsOverToAFastDrillAboveTheView) {
    const double top = ViewTop();
    // On the line at top - 64 and half a pixel past it.
    for (double yy : {top - 64, top - 64.5}) {
        SCOPED_TRACE(yy);
        CInstance* cloud = MakeAt(g::object::testAscDesc, 240, 480);
        Set(cloud, g::var::yy, yy);
        const int drills = CountOf(g::object::gasDescendFast);
        RunEvent(kTest.endStep, cloud);
        // Only strictly past the line does the cloud go, and one fast drill comes in its place.
        const bool over = yy < top - 64;
        EXPECT_EQ(Exists(cloud), !over);
        EXPECT_EQ(CountOf(g::object::gasDescendFast) - drills, over ? 1 : 0);
    }
    // Handing over pays nothing: no kill and no gem.
    EXPECT_EQ(G(g::var::killCount), 0);
    EXPECT_EQ(CountOf(g::object::objCurrency), 0);
    EXPECT_EQ(LastErrorText(), "");
}

// The risers gain slowly and brake hard once past their limit, so from the
// start speed of 1 they pulse in a saw-tooth just under it.
TEST_F(GameGasClouds, TheRisersPulseInASawToothUnderTheirLimit) {
    struct Case {
        SEvents events;
        double limit;
        std::vector<double> speeds;  // after each step
    } const cases[] = {
        {kTest, 0.61, {0.8, 0.6, 0.45, 0.5, 0.55, 0.6, 0.45}},
        {kWanderUp, 0.72, {0.75, 0.5, 0.55, 0.6, 0.65, 0.7, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.object);
        CInstance* cloud = MakeAt(c.events.object, 240, 480);
        ASSERT_TRUE(Exists(cloud));
        // Both start at a speed of 1, and the saw-tooth traced above begins from there.
        ASSERT_EQ(V(cloud, g::var::movesp), 1);
        Set(cloud, g::var::origMaxsp, c.limit);
        for (size_t k = 0; k < c.speeds.size(); ++k) {
            RunEvent(c.events.step, cloud);
            EXPECT_NEAR(V(cloud, g::var::movesp), c.speeds[k], 1e-9) << "step " << k + 1;
        }
        CallBuiltinNamed("instance_destroy", {Rv(cloud->id)});
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheNewerCloudsCapAtTheirNumbers) {
    struct Case {
        const char* what;
        int32_t filler, object;
        int n;
    } const cases[] = {
        {"rising wanderer", g::object::gasAscendFast, g::object::gasWanderUp, 8},
        {"wall-bouncing riser", g::object::gasDescendFast, g::object::asdf, 8},
    };
    for (const Case& c : cases)
        for (int extra : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(extra));
            // asdf counts only the sinkers, itself apart.
            const int fillers = c.object == g::object::asdf ? c.n + extra : c.n + extra - 1;
            for (int k = 0; k < fillers; ++k) MakeAt(c.filler, 176 + 16 * (k % 9), 480);
            // The cap is checked at creation: over it, the cloud is gone when Make returns.
            CInstance* cloud = Make(c.object, 240, 480);
            EXPECT_EQ(Exists(cloud), extra == 0);
            // All gas clouds are destroyed before the next case counts.
            DestroyAll(g::object::subparentGas);
        }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TheNewerCloudsDieWithTheirOwnSoundsAndDrops) {
    RecordSounds();
    struct Case {
        SEvents events;
        double sound;
        double gems;
        // gems is the objCurrency the death makes; superFlash and corpse say whether a super flash
        // and a dead body come with it.
        bool superFlash, corpse;
    } const cases[] = {
        {kWander, g::sound::sfxDarksoulDeath, 4, false, false}, {kFloat, g::sound::sfxSnakeDeath, 1, true, false},
        {kAsdf, g::sound::sfxSnakeDeath, 0, true, false},       {kBounce, g::sound::sndPlip, 1, false, false},
        {kStraight, g::sound::sfxGassyDeath, 1, true, false},   {kCircle, g::sound::sndPlip, 1, false, false},
        {kSpin, g::sound::sfxGassyDeath, 1, true, false},       {kTest, g::sound::sfxSnakeDeath, 1, true, false},
        {kWanderUp, g::sound::sfxSnakeDeath, 1, true, false},   {kLimboWander, g::sound::sndPlip, 1, false, false},
        {kSkull, g::sound::sfxJellyDeath, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.object);
        CInstance* cloud = MakeAt(c.events.object, 240, 480);
        ASSERT_TRUE(Exists(cloud));
        // mom 0 makes the sphere a partner, so its Step makes no new sphere while it dies.
        if (c.events.object == g::object::gasSpin) Set(cloud, g::var::mom, 0);
        const double kills = G(g::var::killCount);
        const int gems = CountOf(g::object::objCurrency), corpses = CountOf(g::object::objDeadBody);
        const int superFlashes = MovingFxWith(g::sprite::sprSuperFlash);
        g_calls.clear();
        Set(cloud, g::var::ehp, 0);
        RunEvent(c.events.step, cloud);
        EXPECT_EQ(G(g::var::killCount) - kills, 1);
        EXPECT_EQ(CountOf(g::object::objCurrency) - gems, c.gems);
        EXPECT_EQ(MovingFxWith(g::sprite::sprSuperFlash) - superFlashes, c.superFlash ? 1 : 0);
        EXPECT_EQ(CountOf(g::object::objDeadBody) - corpses, c.corpse ? 1 : 0);
        EXPECT_EQ(Plays(c.sound), 1);
        int steps = 0;
        while (Exists(cloud) && steps < 80) RunEvent(c.events.step, cloud), ++steps;
        EXPECT_FALSE(Exists(cloud));
        EXPECT_EQ(G(g::var::killCount) - kills, 1);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasClouds, TwentyCloudsOfEveryKindLiveThroughAMovingView) {
    // The fourteen later kinds along with a chaser and the two fast drills.
    const std::vector<int32_t> kinds = {
        g::object::gasWander,     g::object::neonFloat,   g::object::asdf,         g::object::gasBounce,
        g::object::gasStraightBounce, g::object::gasCircle, g::object::gasSpin,     g::object::testAscDesc,
        g::object::gasWanderUp,   g::object::limboWander, g::object::neonSkull,    g::object::gasChaser,
        g::object::gasDescendFast, g::object::gasAscendFast};
    // Spread over nine columns and fourteen rows from (176, 400).
    for (int k = 0; k < 20; ++k) Make(kinds[k % kinds.size()], 176 + 16 * (k % 9), 400 + 16 * (k % 14));
    const int made = CountOf(g::object::subparentEnemy);
    for (int frame = 0; frame < 3000; ++frame) {
        // The view moves 200 px up and down on a 300-frame scale, so clouds keep crossing its
        // edges and recycling lines.
        SetView(160, 400 + 200 * std::sin(frame / 300.0));
        // Time is stopped for frames 1200 to 1299.
        SetG(g::var::pTimeStop, frame >= 1200 && frame < 1300 ? 1 : 0);
        SetG(g::var::plx, 240 + 60 * std::sin(frame / 40.0));
        // The player stays 150 px below the view's top as the view moves.
        SetG(g::var::ply, ViewTop() + 150);
        SetG(g::var::eplx, G(g::var::plx));
        SetG(g::var::eply, G(g::var::ply));
        // Every 29 frames a cloud is shot for 6 hit points, from a direction that turns 7 degrees
        // each time.
        if (frame % 29 == 0) {
            std::vector<CInstance*> all = All(g::object::subparentEnemy);
            if (!all.empty()) {
                CInstance* target = all[frame % all.size()];
                Set(target, g::var::hit, 1);
                Set(target, g::var::hitDir, (frame * 7) % 360);
                Set(target, g::var::ehp, V(target, g::var::ehp) - 6);
            }
        }
        Frames(1);
        ASSERT_EQ(LastErrorText(), "") << frame;
        // The count may grow by at most 20 over the start.
        ASSERT_LE(CountOf(g::object::subparentEnemy), made + 20) << frame;
    }
    EXPECT_GT(G(g::var::killCount), 0);
    // No recorded stub call may have a name containing "gas".
    for (const SStubCall& s : g_stubCalls) EXPECT_EQ(s.name.find("gas"), std::string::npos) << s.name;
}

// ---- in the play room ----------------------------------------------------------------------------

class GameGasCloudsInPlay : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Cleared for the whole test and set back in TearDown.
        Run_FrameWaiting = false;
        Frames(1);
    }
    void TearDown() override {
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // The run globals are set before room_goto, and one frame runs so the play room and its
    // controller exist.
    void Enter(double area, double seed) {
        SetG(g::var::area, area);
        SetG(g::var::level, 1);
        SetG(g::var::hardMode, -1);
        SetG(g::var::firstBoot, 2);
        SetG(g::var::playerHp, 4);
        SetG(g::var::death, 0);
        SetG(g::var::pTimeStop, 0);
        SetG(g::var::bossDead, 0);
        Reseed(seed);
        // The seed is set just before the room change, so the level built from it is the same each
        // run.
        CallBuiltinNamed("room_goto", {Rv(g::room::rmMain)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, g::room::rmMain);
        m_controller = All(g::object::objControlerN).at(0);
    }
    // Unlike the menu-room helper, no id is recorded; these tests read instance ids themselves.
    CInstance* Make(int32_t object, double x, double y) {
        const SValue id = RunScript(g::code::vnx_Script_instance_create, m_controller, {Rv(x), Rv(y), Rv(object)});
        return Instance_IdMap.Find(id.ToInt32());
    }
    CInstance* m_controller = nullptr;
};

TEST_F(GameGasCloudsInPlay, OnlyThePlayRoomCullsAndWanderersGoPast124PixelsAboveTheView) {
    Enter(4, 3);
    // The dither, the camera parent and the player are removed; then a frame runs before the view
    // is placed.
    for (int32_t object : {g::object::objEnterDither, g::object::parentCamera, g::object::objPlayer_n})
        for (CInstance* i : All(object)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
    Frames(1);
    SetView(160, 2000);
    const double top = ViewTop();
    struct Case {
        int32_t object, endStep;
    } const kinds[] = {
        {g::object::gasWander, g::code::vnx_Object_gasWander_Step_2},
        {g::object::gasCircle, g::code::vnx_Object_gasCircle_Step_2},
        {g::object::limboWander, g::code::vnx_Object_limboWander_Step_2},
        {g::object::neonSkull, g::code::vnx_Object_neonSkull_Step_2},
    };
    for (const Case& k : kinds)
        for (double above : {124.0, 125.0}) {
            SCOPED_TRACE(std::to_string(k.object) + " " + std::to_string(above));
            // Made inside the view, then only the built-in y is moved above it, so the End Step
            // judges by y.
            CInstance* cloud = Make(k.object, 240, top + 64);
            const int32_t id = cloud->id;
            SetB(cloud, "y", top - above);
            RunEvent(k.endStep, cloud);
            // 124 px above the top stays; 125 px is past the line, and the cloud is gone.
            EXPECT_EQ(CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool(), above < 125);
            if (above < 125) CallBuiltinNamed("instance_destroy", {Rv(id)});
        }
    // A slow sinker made low goes at its first End Step; a fast one is recycled instead.
    CInstance* slow = Make(g::object::gasDescendSlow, 240, top + 64);
    const int32_t slowId = slow->id;
    RunEvent(g::code::vnx_Object_gasDescendSlow_Step_2, slow);
    EXPECT_FALSE(CallBuiltinNamed("instance_exists", {Rv(slowId)}).ToBool());
    CInstance* fast = Make(g::object::gasDescendFast, 240, top + 64);
    const int32_t fastId = fast->id;
    // The fast sinker from the same spot is recycled and still exists.
    RunEvent(g::code::vnx_Object_gasDescendFast_Step_2, fast);
    EXPECT_TRUE(CallBuiltinNamed("instance_exists", {Rv(fastId)}).ToBool());
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameGasCloudsInPlay, CatacombAndLimboLevelsPlayWithTheirClouds) {
    // Area 4 runs 3000 frames and area 2 runs 1500.
    for (double area : {2.0, 4.0}) {
        SCOPED_TRACE(area);
        Enter(area, 11);
        const int frames = area == 4 ? 3000 : 1500;
        // The loop stops if the game leaves the play room.
        for (int frame = 0; frame < frames && Room_CurrentIndex == g::room::rmMain; ++frame) {
            if (frame % 300 == 0) {
                // The clouds the area's spawner and builder make, put about the view.
                const double top = ViewTop();
                const int32_t kinds[] = {g::object::gasWander,      g::object::gasChaser,  g::object::gasDescendFast,
                                         g::object::gasAscendFast,  g::object::gasStraightBounce, g::object::gasSpin};
                // Six clouds every 300 frames, put in five columns and stepped down from 40 px
                // below the view's top.
                for (int k = 0; k < 6; ++k) Make(kinds[k], 176 + 32 * (k % 5), top + 40 + 30 * k);
            }
            // The damage flag and full hit points each frame keep the player alive through the
            // contacts.
            SetG(g::var::playerDamaged, 1);  // the player stays alive through the contacts
            SetG(g::var::playerHp, 4);
            Frames(1);
            ASSERT_EQ(LastErrorText(), "") << frame;
            // Forty gas clouds at most in any frame, whatever the spawner and the test make.
            ASSERT_LE(CountOf(g::object::subparentGas), 40) << frame;
        }
    }
    for (const SStubCall& s : g_stubCalls) {
        // No recorded stub call may have a name containing "_gas" or "_limbo".
        EXPECT_EQ(s.name.find("_gas"), std::string::npos) << s.name;
        EXPECT_EQ(s.name.find("_limbo"), std::string::npos) << s.name;
    }
}
