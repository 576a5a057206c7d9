// The enm family's fallers, wall crawlers, walkers, hopper and spider on the
// headless runner: the unichan's view bands, the side-probe crawler's turns,
// the latching crawl's probe and corner table, the walker step's ledge, wall
// and landing cases, the crab's burst and its eyes, the frog's hop, the
// spider's thread and triggers, and the player contact of each. Routines run
// directly on instances made in the boot room, frame by frame in the runner's
// order (alarms, Step, End Step); walls are blocks of 16-pixel cells.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "EnemyFixture.h"
#include "GameAccess.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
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
using gametest::RunEvent;
using gametest::RunScript;
using gametest::Make;
using gametest::CountOf;
using gametest::All;
using gametest::Alive;

using enemytest::Events;
using enemytest::kNone;
using enemytest::ViewAt;

// ---- recorders: the sounds played and the texts and lines drawn ----

struct SCall {
    // The name of the replaced routine that was called; Calls filters on it.
    std::string name;
    // The arguments as reals: the sound for a play, x and y for a text, and every argument for a
    // line.
    std::vector<double> args;
    // Only draw_text fills this, from its third argument when there is one; every other call
    // leaves it empty.
    std::string text;
};
// Every recorded call in the order made. SetUp clears it, and tests clear it again just before a
// draw they inspect.
std::vector<SCall> g_calls;
// Routines saved by name before they are replaced. Only audio_play_sound is saved, because it is
// the only recorder that forwards.
std::map<std::string, BuiltinRoutine> g_original;

// Keeps the sound, or -1 when called with no arguments, and then hands the call to the saved
// routine so the play and its result still happen.
void RecordSound(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    g_calls.push_back({"audio_play_sound", {argc > 0 ? args[0].ToReal() : -1}, ""});
    // SetUp must save the original before replacing it. Saved afterwards, this would forward to
    // itself.
    g_original["audio_play_sound"](result, self, other, argc, args);
}
// Keeps the position and the text, and returns 0 without drawing.
void RecordText(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    g_calls.push_back({"draw_text", {args[0].ToReal(), args[1].ToReal()}, argc > 2 ? TextOf(args[2]) : ""});
    result.SetReal(0);
}
// Keeps every argument, so a line is recorded as x1, y1, x2, y2, which the spider's thread check
// compares.
void RecordLine(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SCall c{"draw_line", {}, ""};
    for (int i = 0; i < argc; ++i) c.args.push_back(args[i].ToReal());
    g_calls.push_back(c);
    result.SetReal(0);
}
// Copies out the calls with that name, in the order they were recorded.
std::vector<SCall> Calls(const std::string& name) {
    std::vector<SCall> out;
    for (const SCall& c : g_calls)
        if (c.name == name) out.push_back(c);
    return out;
}
// Counts the plays of one sound; each match adds 1 through the bool comparison.
int Plays(double sound) {
    int n = 0;
    for (const SCall& c : Calls("audio_play_sound")) n += c.args.at(0) == sound;
    return n;
}

// Destroys by id through the builtin, the same way the game would.
void Destroy(CInstance* instance) { CallBuiltinNamed("instance_destroy", {Rv(instance->id)}); }
// Asks place_meeting, run for e, whether e's mask placed at (x, y) meets the object kind, which is
// solid walls unless one is given.
bool Meets(CInstance* e, double x, double y, int32_t object = g::object::parentWall) {
    return CallBuiltinNamed("place_meeting", {Rv(x), Rv(y), Rv(object)}, e).ToBool();
}
// Puts an instance at a place, its real-valued position with it.
void Place(CInstance* e, double x, double y) {
    // The built-in x and y and the real-valued xx and yy are both written, because collision
    // probes read the first pair and the movement checks read the second; setting only one would
    // leave the two out of step.
    SetB(e, "x", x);
    SetB(e, "y", y);
    Set(e, g::var::xx, x);
    Set(e, g::var::yy, y);
}
// Moves it a pixel at a time along (dx, dy) until the next pixel would meet
// a solid of the kind; it ends flush against it.
void Approach(CInstance* e, double dx, double dy, int32_t object = g::object::parentWall) {
    double x = B(e, "x"), y = B(e, "y");
    // The 400-pixel cap ends the walk when nothing of that kind lies that way; each pass moves
    // both coordinates by one step of (dx, dy).
    for (int k = 0; k < 400 && !Meets(e, x + dx, y + dy, object); ++k) x += dx, y += dy;
    // Only the end point is written, through Place, so the probes above never move the instance.
    Place(e, x, y);
}

}  // namespace

// Fixture for this file. It starts enemy room 1, reads view 0's rectangle from the player's view
// script, and routes sound plays, text draws and line draws into g_calls, so tests can count and
// inspect them.
class GameEnmWalkers : public EnemyRoom {
protected:
    void SetUp() override {
        // The base game start runs first; the enemy room and the player exist only after
        // StartEnemyRoom.
        GameStart::SetUp();
        StartEnemyRoom(1);
        // The script's first argument picks the view value: 1 for its y, 3 for its height, 2 for
        // its width and 0 for its x, as these four reads show.
        m_viewY = RunScript(g::code::vnx_Script___view_get, m_player, {Rv(1), Rv(0)}).ToReal();
        m_viewH = RunScript(g::code::vnx_Script___view_get, m_player, {Rv(3), Rv(0)}).ToReal();
        m_viewW = RunScript(g::code::vnx_Script___view_get, m_player, {Rv(2), Rv(0)}).ToReal();
        m_viewX = RunScript(g::code::vnx_Script___view_get, m_player, {Rv(0), Rv(0)}).ToReal();
        int index = -1;
        // Stops SetUp if the builtin is not registered, so g_original always holds a routine
        // before RecordSound can forward.
        ASSERT_TRUE(Function_Find("audio_play_sound", &index));
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int argc = 0;
        // Only the routine pointer is used; the name and argument count are read and dropped.
        Function_GetInfo(index, &name, &routine, &argc);
        g_original["audio_play_sound"] = routine;
        // Replaced only after its original is saved; draw_text and draw_line are replaced without
        // saving, so their real drawing never runs.
        Function_Replace("audio_play_sound", &RecordSound);
        Function_Replace("draw_text", &RecordText);
        Function_Replace("draw_line", &RecordLine);
        // Drops whatever was recorded during start-up, so Plays and Calls count this test's calls
        // alone.
        g_calls.clear();
        // The fixture's own stub and routine-run logs are cleared too, so RoutineCalls counts only
        // this test's runs.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // Make alone sets the position; Place also sets xx and yy to match, which the movement checks
    // compare against.
    CInstance* MakeAt(int32_t object, double x, double y) {
        CInstance* e = Make(object, x, y);
        Place(e, x, y);
        return e;
    }
    void Frames(CInstance* e, const Events& ev, int n) {
        // Stops as soon as the instance dies, so no frame runs on a destroyed instance.
        for (int f = 0; f < n && Alive(e); ++f) Frame(e, ev);
    }
    // The player at a height, standing or in the air with a vertical speed.
    void PlayerAs(double ply, bool grounded, double ysp) {
        SetG(g::var::ply, ply);
        Set(m_player, g::var::grounded, grounded ? 1 : 0);
        Set(m_player, g::var::ysp, ysp);
        SetG(g::var::playerDamaged, 0);
        SetG(g::var::playerHp, 4);
    }
    // The view's bottom edge in room coordinates; the band and margin tests measure "below" from
    // here.
    double Bottom() const { return m_viewY + m_viewH; }
    double m_viewX = 0, m_viewY = 0, m_viewH = 0, m_viewW = 0;
};

// Each set names an object's events and the alarm numbers Frame runs for it; the rat and crab list
// only alarm 1, so their alarm 0 never runs here.
const Events kUnichan = EV(enmUnichan, AL(enmUnichan, 0));
const Events kCrawler = EV(enmWallCrawler, AL(enmWallCrawler, 0));
const Events kGatherer = EV(enmGatherer, AL(enmGatherer, 0), AL(enmGatherer, 1));
const Events kLurker = EV(enmWallLurker, AL(enmWallLurker, 0), AL(enmWallLurker, 1));
const Events kRat = EV(enmRat, AL(enmRat, 1));
const Events kCrab = EV(enmTentacrab, AL(enmTentacrab, 1));
const Events kEye = EV(enmTentacleye, AL(enmTentacleye, 0));
const Events kFrog = EV(enmVfrog, AL(enmVfrog, 0), AL(enmVfrog, 1));
const Events kSpider = EV(enmSpider, AL(enmSpider, 0), AL(enmSpider, 1));

// ---- the falling unichan ----------------------------------------------------------------------

TEST_F(GameEnmWalkers, TheUnichanFallsByTheViewsBands) {
    // Each case starts a fresh unichan the given distance below the view's bottom, with a set
    // speed, and runs one frame. For example, 1 below with speed 0 moves exactly 8 and leaves the
    // speed at 8, while 160 below with speed 2 stays still and the speed grows to 2.2.
    struct Case {
        double below;  // y below the view's bottom edge
        double ysp;    // gathered before the step
        double moved;  // in one step
        double yspAfter;
    } const cases[] = {
        {-100, 0, 0.2, 0.2},  // in view: gravity alone
        {1, 0, 8, 8},         // the band: exactly 8
        {63, 3, 8, 8},
        {64, 0, 0.2, 0.2},    // past the band, still within 160: gravity
        {159, 2, 2.2, 2.2},
        {160, 2, 0, 2.2},     // waiting: still, the speed grows
        {400, 6.9, 0, 7},     // ... but never past the fall cap
        {400, 7, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        // x 400 is fixed; only the height changes between cases.
        CInstance* u = MakeAt(g::object::enmUnichan, 400, Bottom() + c.below);
        EXPECT_EQ(V(u, g::var::ehp), 10);
        EXPECT_EQ(V(u, g::var::money), 1);
        EXPECT_EQ(B(u, "mask_index"), g::sprite::sprUnichan);
        Set(u, g::var::ysp, c.ysp);
        Frame(u, kUnichan);
        // Measured on yy, the real-valued height, so a 0.2 gravity step shows exactly.
        EXPECT_NEAR(V(u, g::var::yy) - (Bottom() + c.below), c.moved, 1e-9);
        EXPECT_NEAR(V(u, g::var::ysp), c.yspAfter, 1e-9);
        // Destroyed so the next case runs with one unichan only.
        Destroy(u);
    }
}

TEST_F(GameEnmWalkers, TheUnichanLandsOnWallsAndPlatformsAndRisesOutOfAWall) {
    // Solid walls and thin platforms are both expected to stop the fall the same way.
    for (int32_t floor : {g::object::parentWall, g::object::parentThinwall}) {
        SCOPED_TRACE(floor);
        // Two cells wide and one cell high: 384..416 across, with its top at 320.
        CInstance* block = Block(floor, 384, 320, 2, 1);
        CInstance* u = MakeAt(g::object::enmUnichan, 400, 240);
        // With gravity of 0.2 per step it covers the roughly 80 pixels to the floor well inside 60
        // frames, and then stays.
        Frames(u, kUnichan, 60);
        EXPECT_EQ(V(u, g::var::ysp), 0);
        // Flush: free where it stands, but meeting the floor one pixel lower.
        EXPECT_FALSE(Meets(u, B(u, "x"), B(u, "y"), floor));
        EXPECT_TRUE(Meets(u, B(u, "x"), B(u, "y") + 1, floor));
        Destroy(u);
        Destroy(block);
    }
    // Overlapping a wall it rises one pixel per step until it is free.
    Block(g::object::parentWall, 384, 304, 2, 2);
    CInstance* u = MakeAt(g::object::enmUnichan, 400, 306);
    std::vector<double> ys;
    for (int f = 0; f < 4; ++f) {
        Frame(u, kUnichan);
        ys.push_back(B(u, "y"));
    }
    // The built-in y drops by exactly one per frame, 306 to 305 to 304 to 303 to 302, with no
    // gravity step on top.
    EXPECT_EQ(ys, (std::vector<double>{305, 304, 303, 302}));
    // Forty more frames are enough to rise clear and then settle flush on the block's top.
    Frames(u, kUnichan, 40);
    EXPECT_FALSE(Meets(u, B(u, "x"), B(u, "y")));
    EXPECT_TRUE(Meets(u, B(u, "x"), B(u, "y") + 1));
}

TEST_F(GameEnmWalkers, TheUnichanHangsInAStopStillDiesAndLeavesItsDeadSprite) {
    CInstance* u = MakeAt(g::object::enmUnichan, 400, 240);
    // Three frames first so it has started falling before the stop freezes it.
    Frames(u, kUnichan, 3);
    const double yy = V(u, g::var::yy);
    SetG(g::var::pTimeStop, 1);
    Set(u, g::var::hit, 1);
    Frames(u, kUnichan, 5);
    // Five frames in the stop leave yy unchanged, so falling waits for time to run.
    EXPECT_EQ(V(u, g::var::yy), yy);
    EXPECT_EQ(B(u, "image_speed"), 0);
    EXPECT_EQ(V(u, g::var::hit), 1);  // the flash waits for time to run
    // With no hit points left it dies on the next frame even during the stop, leaving one dead
    // body with the unichan's dead sprite.
    Set(u, g::var::ehp, 0);
    Frame(u, kUnichan);
    EXPECT_FALSE(Alive(u));
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprUnichanDead);
}

// ---- the side-probe wall crawler --------------------------------------------------------------

TEST_F(GameEnmWalkers, TheSideProbeCrawlerSpinsInOpenSpaceAndPrintsItsState) {
    // Made in open space with no walls near, so every probe it makes finds nothing.
    CInstance* c = MakeAt(g::object::enmWallCrawler, 400, 240);
    // movesp is read as made and only checked to lie in 1..15.
    const double movesp = V(c, g::var::movesp);
    EXPECT_GE(movesp, 1);
    EXPECT_LT(movesp, 16);
    std::vector<double> headings;
    std::vector<std::string> texts;
    for (int f = 0; f < 5; ++f) {
        // Each frame is followed by a draw, so the text shows the state left by that frame.
        Frame(c, kCrawler);
        headings.push_back(B(c, "direction"));
        // Cleared before each draw, so exactly one draw_text belongs to this frame.
        g_calls.clear();
        RunEvent(g::code::vnx_Object_enmWallCrawler_Draw_0, c);
        ASSERT_EQ(Calls("draw_text").size(), 1u);
        texts.push_back(Calls("draw_text")[0].text);
    }
    // With nothing to follow it turns a further -90 each frame, and after -270 it goes back to 0
    // rather than -360.
    EXPECT_EQ(headings, (std::vector<double>{-90, -180, -270, 0, -90}));
    // The second line of the text is the heading just recorded; the first line reads 0 in open
    // space.
    EXPECT_EQ(texts, (std::vector<std::string>{"0\r\n-90", "0\r\n-180", "0\r\n-270", "0\r\n0", "0\r\n-90"}));
    // xx and yy stay at 400 and 240, so spinning in place never moves it.
    EXPECT_EQ(V(c, g::var::xx), 400);
    EXPECT_EQ(V(c, g::var::yy), 240);
    EXPECT_EQ(B(c, "image_angle"), 0);  // the heading the step began with
}

TEST_F(GameEnmWalkers, TheSideProbeCrawlerFollowsABlockClockwise) {
    // Four by four cells, spanning the ranges given.
    Block(g::object::parentWall, 352, 304, 4, 4);  // 352..416 across, 304..368 down
    struct Case {
        const char* what;
        double x, y, direction;
        std::vector<double> firstHeadings;
    } const cases[] = {
        // A wall 9 pixels ahead: it turns left and does not move.
        {"wall ahead", 343, 320, 0, {90}},
        // On top, heading right: full steps.
        {"on top", 360, 296, 0, {0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CInstance* c = MakeAt(g::object::enmWallCrawler, k.x, k.y);
        // A speed of 2 is fixed so each case does not depend on the made speed.
        Set(c, g::var::movesp, 2);
        SetB(c, "direction", k.direction);
        std::vector<double> headings;
        for (size_t f = 0; f < k.firstHeadings.size(); ++f) {
            Frame(c, kCrawler);
            headings.push_back(B(c, "direction"));
        }
        EXPECT_EQ(headings, k.firstHeadings);
        // Only the wall-ahead case, the one that turns on its first frame, checks that the turn
        // did not move it.
        if (k.direction == 0 && k.firstHeadings[0] == 90) {
            EXPECT_EQ(V(c, g::var::xx), k.x);
        }
        // Destroyed before the next case so the two crawlers never meet.
        Destroy(c);
    }
    // Around the whole block and back: right along the top, down the right
    // face, left along the bottom, up the left face.
    CInstance* c = MakeAt(g::object::enmWallCrawler, 360, 296);
    Set(c, g::var::movesp, 2);
    std::vector<double> turns;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // 200 frames at 2 pixels each is more than enough to go round a 64-by-64 block.
    for (int f = 0; f < 200; ++f) {
        const double before = B(c, "direction");
        Frame(c, kCrawler);
        // Records only the frames whose heading changed, so turns holds the order of the corners.
        if (B(c, "direction") != before) turns.push_back(B(c, "direction"));
        minX = std::min(minX, V(c, g::var::xx)), maxX = std::max(maxX, V(c, g::var::xx));
        minY = std::min(minY, V(c, g::var::yy)), maxY = std::max(maxY, V(c, g::var::yy));
        // At no frame of the circuit does its mask overlap the block.
        EXPECT_FALSE(Meets(c, B(c, "x"), B(c, "y"))) << f;
    }
    ASSERT_GE(turns.size(), 4u);
    // The first four turns are -90, -180, -270, 0: right, down, left, then up, which is clockwise
    // with y growing downward.
    EXPECT_EQ(std::vector<double>(turns.begin(), turns.begin() + 4), (std::vector<double>{-90, -180, -270, 0}));
    // Passing beyond every face shows it went round the corners, not back along the same face.
    EXPECT_GT(maxX, 416);
    EXPECT_LT(minX, 352);
    EXPECT_GT(maxY, 368);
    EXPECT_LT(minY, 304);
}

// ---- the latching crawl -----------------------------------------------------------------------

TEST_F(GameEnmWalkers, TheLatchProbeTakesBelowRightLeftAboveInThatOrder) {
    struct Case {
        const char* what;
        // (1, 0) is the cell to its right and (0, 1) the one below; (0, 0) would be the cell it
        // stands in.
        std::vector<std::pair<int, int>> walls;  // cells next to it, in 16-pixel steps
        double movedir, dx, dy;
    } const cases[] = {
        {"below and right", {{0, 1}, {1, 0}}, 0, 0, 5},
        {"right and left", {{1, 0}, {-1, 0}}, 90, 5, 0},
        {"left and above", {{-1, 0}, {0, -1}}, 270, -5, 0},
        {"above", {{0, -1}}, 180, 0, -5},
        {"none", {}, 0, 0, 0},
    };
    // Both crawlers share the probe, so each case runs for both.
    for (int32_t object : {g::object::enmGatherer, g::object::enmWallLurker}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (object == g::object::enmGatherer ? " gatherer" : " lurker"));
            std::vector<CInstance*> blocks;
            // 392 and 232 are 8 pixels left of and above the instance at (400, 240), so each block
            // is the 16-pixel cell at that offset from the cell it stands in.
            for (auto [cx, cy] : k.walls) blocks.push_back(Block(g::object::parentWall, 392 + 16 * cx, 232 + 16 * cy));
            CInstance* e = MakeAt(object, 400, 240);
            // Only the step runs here; alarm 0, the crawl tick, is never called.
            RunEvent(object == g::object::enmGatherer ? kGatherer.step : kLurker.step, e);
            EXPECT_EQ(V(e, g::var::movedir), k.movedir);
            EXPECT_EQ(B(e, "image_angle"), k.movedir);
            // The 5-pixel move shows on xx and yy.
            EXPECT_EQ(V(e, g::var::xx), 400 + k.dx);
            EXPECT_EQ(V(e, g::var::yy), 240 + k.dy);
            EXPECT_EQ(V(e, g::var::latched), 1);
            EXPECT_EQ(V(e, g::var::allSet), 1);
            Destroy(e);
            for (CInstance* b : blocks) Destroy(b);
        }
    }
}

TEST_F(GameEnmWalkers, TheCrawlTickFollowsTheCornerTableForEachWallSideAndSense) {
    // A 3 x 3-cell block; the crawler is put flush against one face.
    Block(g::object::parentWall, 400, 400, 3, 3);
    // For movedir 90*q these give the unit step toward the wall: q 0 has the wall below, q 1 on
    // the right, q 2 above and q 3 on the left.
    const int sideX[4] = {0, 1, 0, -1}, sideY[4] = {1, 0, -1, 0};  // toward the wall
    // The travel for each q with clockwise sense 1; a sense of -1 reverses it.
    const int alongX[4] = {1, 0, -1, 0}, alongY[4] = {0, -1, 0, 1};  // clockwise travel
    // Flush on a face, just past a corner where the wall side is free, or flush against a second
    // wall ahead on the same face.
    enum Where { kFace, kPastTheEnd, kWallAhead };
    for (int q = 0; q < 4; ++q) {
        for (int sense : {1, -1}) {
            for (Where where : {kFace, kPastTheEnd, kWallAhead}) {
                SCOPED_TRACE("side " + std::to_string(90 * q) + " sense " + std::to_string(sense) + " case " +
                             std::to_string(int(where)));
                // From the block's middle out past its face, then back flush.
                CInstance* e = MakeAt(g::object::enmGatherer, 424 - 48 * sideX[q], 424 - 48 * sideY[q]);
                Approach(e, sideX[q], sideY[q]);
                const double ax = sense * alongX[q], ay = sense * alongY[q];
                CInstance* ahead = nullptr;
                if (where == kPastTheEnd) {
                    // Along the face until the wall side is free.
                    double x = B(e, "x"), y = B(e, "y");
                    while (Meets(e, x + sideX[q], y + sideY[q])) x += ax, y += ay;
                    Place(e, x, y);
                } else if (where == kWallAhead) {
                    // A one-cell wall centred 40 pixels ahead along the travel (the 8 puts the
                    // cell's middle there); Approach then brings it flush against it.
                    ahead = Block(g::object::parentWall, B(e, "x") + 40 * ax - 8, B(e, "y") + 40 * ay - 8);
                    Approach(e, ax, ay);
                }
                Set(e, g::var::clockwise, sense);
                // State is set by hand rather than by the probe, so only the tick decides the
                // result.
                Set(e, g::var::movedir, 90 * q);
                Set(e, g::var::allSet, 1);
                // The start point is read after all placing, so the tick's one-pixel move is
                // measured from here.
                const double x0 = V(e, g::var::xx), y0 = V(e, g::var::yy);
                RunEvent(g::code::vnx_Object_enmGatherer_Alarm_0, e);
                // A face keeps q. Past the end it turns toward the wall, and a wall ahead turns it
                // away. For example, q 0 with sense 1: past the end gives 3, travel (0, 1), down
                // round the corner; a wall ahead gives 1, travel (0, -1), up the wall.
                const int turned = where == kFace ? q : where == kPastTheEnd ? (q + 4 - sense) % 4 : (q + 4 + sense) % 4;
                EXPECT_EQ(V(e, g::var::movedir), 90 * turned);
                // The new speed is one pixel along the new travel, and the tick moves it exactly
                // that far.
                EXPECT_EQ(V(e, g::var::xsp), sense * alongX[turned]);
                EXPECT_EQ(V(e, g::var::ysp), sense * alongY[turned]);
                EXPECT_EQ(V(e, g::var::xx), x0 + sense * alongX[turned]);
                EXPECT_EQ(V(e, g::var::yy), y0 + sense * alongY[turned]);
                EXPECT_EQ(V(e, g::var::latched), 1);  // a diagonal neighbour touches wall
                // The tick sets alarm 0 back to 2, so a crawler moves one pixel every two frames.
                EXPECT_EQ(B(e, "alarm", 0), 2);
                Destroy(e);
                if (ahead) Destroy(ahead);
            }
        }
    }
}

TEST_F(GameEnmWalkers, AGathererInOpenSpaceLetsGoFallsByTheViewAndClingsOnLanding) {
    CInstance* e = MakeAt(g::object::enmGatherer, 400, 240);
    // In open space the probe latches nothing, so the tick lets go.
    RunEvent(kGatherer.step, e);  // the probe finds nothing
    RunEvent(g::code::vnx_Object_enmGatherer_Alarm_0, e);
    EXPECT_EQ(V(e, g::var::latched), 0);
    // Letting go moves it one pixel down, and movedir faces along its sense: 270 for clockwise,
    // otherwise 90.
    EXPECT_EQ(V(e, g::var::yy), 241);
    EXPECT_EQ(V(e, g::var::movedir), V(e, g::var::clockwise) > 0 ? 270 : 90);
    RunEvent(kGatherer.step, e);
    // Speed 1 from the tick plus 0.2 gravity; the step moves it by that 1.2, from 241 to 242.2,
    // and sets movedir back to 0.
    EXPECT_NEAR(V(e, g::var::ysp), 1 + 0.2, 1e-9);  // the tick's step, then gravity
    EXPECT_NEAR(V(e, g::var::yy), 242.2, 1e-9);
    EXPECT_EQ(V(e, g::var::movedir), 0);
    // Below the view: 8 per step within 64 pixels, halted farther down.
    struct Case {
        double below, moved;
    } const cases[] = {{1, 8}, {63, 8}, {64, 0}, {300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        Place(e, 400, Bottom() + c.below);
        Set(e, g::var::ysp, 3);
        RunEvent(kGatherer.step, e);
        EXPECT_EQ(V(e, g::var::yy) - (Bottom() + c.below), c.moved);
    }
    // Landing: flush on the floor, clinging with the wall below.
    Block(g::object::parentWall, 384, 320, 2, 1);
    Place(e, 400, 280);
    Set(e, g::var::ysp, 0);
    // Stops at the frame it clings; 40 frames are ample for a 40-pixel drop.
    for (int f = 0; f < 40 && !V(e, g::var::latched); ++f) RunEvent(kGatherer.step, e);
    EXPECT_EQ(V(e, g::var::latched), 1);
    EXPECT_EQ(V(e, g::var::movedir), 0);
    EXPECT_FALSE(Meets(e, V(e, g::var::xx), V(e, g::var::yy)));
    EXPECT_TRUE(Meets(e, V(e, g::var::xx), V(e, g::var::yy) + 1));
}

TEST_F(GameEnmWalkers, AGathererDiesIntoOneBubbleAndOnePlipAndFlashesInAStop) {
    CInstance* e = MakeAt(g::object::enmGatherer, 400, 240);
    EXPECT_EQ(V(e, g::var::ehp), 1);
    EXPECT_EQ(V(e, g::var::money), 6);
    EXPECT_EQ(B(e, "mask_index"), g::sprite::sprCrawler);
    SetG(g::var::pTimeStop, 1);
    Set(e, g::var::hit, 1);
    // During the stop the hit only sets the stun and the hit sprite; the image is frozen.
    RunEvent(kGatherer.step, e);
    EXPECT_EQ(V(e, g::var::hitStun), 1);
    EXPECT_EQ(B(e, "sprite_index"), g::sprite::sprGathererHit);
    EXPECT_EQ(B(e, "image_speed"), 0);
    // The real-valued position and the built-in one are made to differ, so the bubble's place
    // shows which pair the death reads.
    Place(e, 401.4, 239.6);
    SetB(e, "x", 401);
    SetB(e, "y", 240);
    Set(e, g::var::ehp, 0);
    RunEvent(kGatherer.step, e);
    EXPECT_FALSE(Alive(e));
    ASSERT_EQ(CountOf(g::object::airBubbleS), 1);
    CInstance* bubble = All(g::object::airBubbleS)[0];
    // The bubble sits at the built-in 401, 240, not at 401.4, 239.6.
    EXPECT_EQ(B(bubble, "x"), 401);
    EXPECT_EQ(B(bubble, "y"), 240);
    EXPECT_EQ(Plays(g::sound::sndPlip), 1);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprGathererDead);
    // Currency is spawned once for one death.
    EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
}

TEST_F(GameEnmWalkers, TheLurkerCrawlsOnlyInTheWidenedViewAndDiesWithoutABubble) {
    // A floor half in view, half below it.
    struct Case {
        // Its probe moves it 5 pixels onto a floor whose top lies 10 below it.
        double below;  // its y below the view's bottom edge, 5 more once it clings
        bool crawls;
    } const cases[] = {{-40, true}, {10, true}, {11, false}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        // Centred in the view and snapped to the 16-pixel grid, so the floor's cells line up under
        // it.
        const double x = 16 * std::round((m_viewX + m_viewW / 2) / 16);
        // Six cells from 32 to the left, so it has floor on both sides.
        CInstance* floor = Block(g::object::parentWall, x - 32, Bottom() + c.below + 10, 6, 1);  // flush after the probe
        CInstance* e = MakeAt(g::object::enmWallLurker, x, Bottom() + c.below);
        EXPECT_EQ(V(e, g::var::money), 2);
        EXPECT_EQ(V(e, g::var::harmful), 1);
        Frames(e, kLurker, 1);  // the probe clings it to the floor
        ASSERT_EQ(V(e, g::var::latched), 1);
        const double x0 = V(e, g::var::xx);
        Frames(e, kLurker, 8);
        // The tick moves one pixel each two frames, so 8 frames give 4 pixels, or 0 when outside
        // the band.
        EXPECT_EQ(std::fabs(V(e, g::var::xx) - x0), c.crawls ? 4 : 0);
        Destroy(e);
        Destroy(floor);
    }
    CInstance* e = MakeAt(g::object::enmWallLurker, 400, 240);
    Set(e, g::var::ehp, 0);
    RunEvent(kLurker.step, e);
    EXPECT_FALSE(Alive(e));
    // Unlike the gatherer it leaves no bubble, but plays the plip and leaves a dead body.
    EXPECT_EQ(CountOf(g::object::airBubbleS), 0);
    EXPECT_EQ(Plays(g::sound::sndPlip), 1);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprCrawlerDead);
}

// ---- the walker step --------------------------------------------------------------------------

TEST_F(GameEnmWalkers, TheRatLandsOnTheFreePixelsBelowAndCapsItsFall) {
    // Eight cells from 352 to 480, with the top at 400.
    Block(g::object::parentWall, 352, 400, 8, 1);
    CInstance* r = MakeAt(g::object::enmRat, 400, 300);
    EXPECT_EQ(V(r, g::var::ehp), 15);
    EXPECT_EQ(V(r, g::var::money), 6);
    // Brought flush onto any solid, platforms included, so flush is its standing height.
    Approach(r, 0, 1, g::object::sParentSolid);
    const double flush = B(r, "y");
    struct Case {
        double free, ysp, landed;  // pixels free below, speed before gravity, speed of the landing step
    } const cases[] = {{3, 3.6, 3}, {0, 2, 0}, {6, 6.4, 6}, {1, 1.4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        // x stays at 400; only the free gap above the standing height changes.
        Place(r, 400, flush - c.free);
        Set(r, g::var::xsp, 0);
        Set(r, g::var::ysp, c.ysp);
        Set(r, g::var::grounded, 0);
        Frame(r, kRat);
        EXPECT_NEAR(V(r, g::var::ysp), c.landed, 1e-9);
        EXPECT_EQ(B(r, "y"), flush);
        // The frame after landing sets grounded with the height unchanged.
        Frame(r, kRat);
        EXPECT_EQ(V(r, g::var::grounded), 1);
        EXPECT_EQ(B(r, "y"), flush);
    }
    // No floor at all: the fall never passes 7 and every search ends.
    CInstance* falling = MakeAt(g::object::enmRat, 600, 100);
    double fastest = 0;
    for (int f = 0; f < 100; ++f) {
        Frame(falling, kRat);
        fastest = std::max(fastest, V(falling, g::var::ysp));
    }
    // The speed reaches exactly 7 and never more.
    EXPECT_EQ(fastest, 7);
}

TEST_F(GameEnmWalkers, TheRatClosesUpToAWallAndTurnsAtLedgesOnlyAsAPatroller) {
    // Each floor cell spans 16 pixels, so six cells run from 352 to 448.
    Block(g::object::parentWall, 352, 400, 6, 1);  // a floor 352..448
    // One cell wide from 448, three cells high from 368, standing on the floor's right end.
    Block(g::object::parentWall, 448, 368, 1, 3);  // a wall on its right end
    CInstance* r = MakeAt(g::object::enmRat, 400, 380);
    Approach(r, 0, 1, g::object::sParentSolid);
    const double y = B(r, "y");
    // Walking right it closes up to the wall and is carried back in that step.
    Approach(r, 1, 0, g::object::sParentSolid);
    const double flush = V(r, g::var::xx);
    // Two pixels short of the wall, walking right at 0.8.
    Place(r, flush - 2, y);
    Set(r, g::var::xsp, 0.8);
    int turnedAt = -1;
    for (int f = 0; f < 6 && turnedAt < 0; ++f) {
        const double before = V(r, g::var::xx);
        Frame(r, kRat);
        EXPECT_FALSE(Meets(r, B(r, "x"), B(r, "y"), g::object::sParentSolid));
        // A negative speed marks the frame it turned back from the wall.
        if (V(r, g::var::xsp) < 0) {
            turnedAt = f;
            // The step's move starts from the last whole pixel short of the wall.
            const double closed = V(r, g::var::xx) + 0.8;
            EXPECT_EQ(closed - before, std::floor(closed - before));
            EXPECT_FALSE(Meets(r, closed, y, g::object::sParentSolid));
            EXPECT_TRUE(Meets(r, closed + 1, y, g::object::sParentSolid));
        }
    }
    EXPECT_GE(turnedAt, 0);
    // An image_xscale of 1 means facing left here, the way it now walks.
    EXPECT_EQ(B(r, "image_xscale"), 1);  // facing left, the way it walks
    // At the left end: a rat between the view's top and the player walks off
    // the ledge; one outside that band turns for good.
    struct Case {
        const char* what;
        double ply;
        bool staysOn;
    } const cases[] = {{"in the band", y + 100, false}, {"at the player's height", y, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(g::var::ply, c.ply);
        // At 370 and walking left, it reaches the floor's left end at 352 within the 120 frames.
        Place(r, 370, y);
        Set(r, g::var::xsp, -0.8);
        Set(r, g::var::active, 1);
        Set(r, g::var::ysp, 0);
        Set(r, g::var::grounded, 1);
        Frames(r, kRat, 120);
        EXPECT_EQ(B(r, "y") == y, c.staysOn);
        EXPECT_EQ(V(r, g::var::active), c.staysOn ? 0 : 1);
        if (c.staysOn) {
            // Moving the player back into the band does not set active again; it keeps turning at
            // the ledges.
            SetG(g::var::ply, y + 100);  // back in the band: it stays a patroller
            Frames(r, kRat, 200);
            EXPECT_EQ(B(r, "y"), y);
            EXPECT_EQ(V(r, g::var::active), 0);
        }
    }
}

TEST_F(GameEnmWalkers, AStunnedRatStandsAndItsStunRunsOutInAStop) {
    Block(g::object::parentWall, 352, 400, 8, 1);
    CInstance* r = MakeAt(g::object::enmRat, 400, 380);
    Approach(r, 0, 1, g::object::sParentSolid);
    // The player level with it, so it patrols.
    SetG(g::var::ply, B(r, "y"));
    Set(r, g::var::hit, 1);
    // The walk runs before the hit turns into a stun, so x0 is read after this frame's move.
    Frame(r, kRat);  // the walk comes before the flash
    const double x0 = V(r, g::var::xx);
    EXPECT_EQ(B(r, "sprite_index"), g::sprite::sprRatDmg);
    Frames(r, kRat, 2);
    // Two more frames while stunned leave x unchanged.
    EXPECT_EQ(V(r, g::var::xx), x0);
    SetG(g::var::pTimeStop, 1);
    Frames(r, kRat, 3);
    // Three frames in the stop run the stun out; the stop does not hold it, and the sprite goes
    // back to the plain one.
    EXPECT_EQ(V(r, g::var::hitStun), 0);
    EXPECT_EQ(B(r, "sprite_index"), g::sprite::sprRat);
    SetG(g::var::pTimeStop, 0);
    Frame(r, kRat);
    // The first frame after the stop walks 0.8, one step of its speed.
    EXPECT_NEAR(std::fabs(V(r, g::var::xx) - x0), 0.8, 1e-9);
    Set(r, g::var::ehp, 0);
    Frame(r, kRat);
    EXPECT_FALSE(Alive(r));
    EXPECT_EQ(Plays(g::sound::sndPlip), 1);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprRatDead);
}

// ---- the crab and its eyes --------------------------------------------------------------------

TEST_F(GameEnmWalkers, TheCrabNeverWalksAndBurstsWhenThePlayerDropsPastIt) {
    // A floor 352..480 at 400, and a wall one cell wide at 336, three cells high, standing left of
    // it.
    Block(g::object::parentWall, 352, 400, 8, 1);
    Block(g::object::parentWall, 336, 368, 1, 3);
    CInstance* crab = MakeAt(g::object::enmTentacrab, 400, 380);
    EXPECT_EQ(V(crab, g::var::ehp), 20);
    EXPECT_EQ(V(crab, g::var::money), 10);
    Approach(crab, 0, 1, g::object::sParentSolid);
    const double y = B(crab, "y");
    // The player 8 below its y: it stays.
    SetG(g::var::ply, y + 8);  // level with it: it stays
    Frames(crab, kCrab, 100);
    ASSERT_TRUE(Alive(crab));
    EXPECT_EQ(V(crab, g::var::xx), 400);
    // After 100 frames it has not moved from 400 and still faces its starting way.
    EXPECT_EQ(B(crab, "image_xscale"), 1);
    // Pushed up against the wall on its left, facing it, it turns away.
    Approach(crab, -1, 0, g::object::sParentSolid);
    // 0.2 further left than flush, so the step's next half pixel to the left meets the wall.
    const double left = V(crab, g::var::xx) - 0.2;  // half a pixel ahead meets the wall
    Place(crab, left, y);
    Set(crab, g::var::xsp, -0.5);
    // Facing the wall it reverses to 0.5 without moving that frame.
    Frame(crab, kCrab);
    EXPECT_EQ(V(crab, g::var::xsp), 0.5);
    EXPECT_EQ(V(crab, g::var::xx), left);
    // A burst in a time stop, at full health.
    SetG(g::var::pTimeStop, 1);
    // The player 8.5 below: past it, so it bursts, even in a stop and at full health.
    SetG(g::var::ply, y + 8.5);
    Place(crab, 400, y);
    Frame(crab, kCrab);
    EXPECT_FALSE(Alive(crab));
    const std::vector<CInstance*> eyes = All(g::object::enmTentacleye);
    ASSERT_EQ(eyes.size(), 2u);
    std::vector<std::pair<double, double>> speeds;
    for (CInstance* eye : eyes) {
        speeds.push_back({V(eye, g::var::xsp), V(eye, g::var::ysp)});
        EXPECT_EQ(V(eye, g::var::bulletThrough), 1);
        // Each eye lets bullets through, and its alarm 0 starts at 20.
        EXPECT_EQ(B(eye, "alarm", 0), 20);
    }
    std::sort(speeds.begin(), speeds.end());
    // Sorted by x speed, the two eyes leap up at 3 and out at 2, one each way.
    EXPECT_EQ(speeds, (std::vector<std::pair<double, double>>{{-2, -3}, {2, -3}}));
    EXPECT_EQ(Plays(g::sound::sndPlip), 1);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprTentacrabDead);
}

TEST_F(GameEnmWalkers, ACrabKilledInAStopBurstsInItsNextStep) {
    CInstance* crab = MakeAt(g::object::enmTentacrab, 400, 240);
    // The player at height 100, well above it, so the crab does not burst for the player.
    SetG(g::var::ply, 100);
    SetG(g::var::pTimeStop, 1);
    Set(crab, g::var::hit, 1);
    Frame(crab, kCrab);
    // The stop holds the flash; the death still comes in the next frame and leaves two eyes.
    EXPECT_EQ(V(crab, g::var::hit), 1);  // the flash waits for time
    Set(crab, g::var::ehp, 0);
    Frame(crab, kCrab);
    EXPECT_FALSE(Alive(crab));
    EXPECT_EQ(CountOf(g::object::enmTentacleye), 2);
}

TEST_F(GameEnmWalkers, TheEyeLeapsLandsSlowsAndHangsFarBelowTheView) {
    // Twelve cells from 320 to 512, with the top at 400.
    Block(g::object::parentWall, 320, 400, 12, 1);
    CInstance* eye = MakeAt(g::object::enmTentacleye, 400, 380);
    EXPECT_EQ(V(eye, g::var::ehp), 5);
    EXPECT_EQ(V(eye, g::var::money), 2);
    Set(eye, g::var::xsp, 2);
    Set(eye, g::var::ysp, -3);
    std::vector<double> frames;
    // The player above it, at 100.
    SetG(g::var::ply, 100);
    // Bullets pass for 20 ticks; a time stop does not lengthen that.
    for (int f = 1; f <= 40; ++f) {
        // Frames 5 to 9 run in a stop.
        SetG(g::var::pTimeStop, f >= 5 && f < 10 ? 1 : 0);
        Frame(eye, kEye);
        // Still passing bullets at frame 19 and not at frame 20: the 20-tick alarm counts through
        // the stop.
        if (f == 19) { EXPECT_EQ(V(eye, g::var::bulletThrough), 1); }
        if (f == 20) { EXPECT_EQ(V(eye, g::var::bulletThrough), 0); }
        if (!V(eye, g::var::grounded) && !G(g::var::pTimeStop)) {
            // In the air and outside a stop the frame is 4 while falling and 2 otherwise.
            EXPECT_EQ(B(eye, "image_index"), V(eye, g::var::ysp) > 1e-9 ? 4 : 2) << f;
        }
    }
    EXPECT_EQ(V(eye, g::var::grounded), 1);
    // After landing the speed is cut to 0.5 and it faces image_xscale 1.
    EXPECT_EQ(V(eye, g::var::xsp), 0.5);
    EXPECT_EQ(B(eye, "image_xscale"), 1);
    // 32 pixels or more below the view it keeps its height.
    struct Case {
        double below;
        bool falls;
    } const cases[] = {{31, true}, {32, false}, {200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        Place(eye, 700, Bottom() + c.below);
        Set(eye, g::var::ysp, 2);
        Frame(eye, kEye);
        EXPECT_EQ(V(eye, g::var::yy) > Bottom() + c.below, c.falls);
    }
    // No flash: a hit only costs hit points.
    Set(eye, g::var::hit, 1);
    Frame(eye, kEye);
    // A hit leaves the hit value set and no stun.
    EXPECT_EQ(V(eye, g::var::hit), 1);
    EXPECT_EQ(V(eye, g::var::hitStun), 0);
    Set(eye, g::var::ehp, 0);
    Frame(eye, kEye);
    EXPECT_FALSE(Alive(eye));
    // It dies without a dead body but plays the plip.
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    EXPECT_EQ(Plays(g::sound::sndPlip), 1);
}

// ---- the frog ---------------------------------------------------------------------------------

TEST_F(GameEnmWalkers, TheFrogHopsTwentyEightAndAHalfPixelsAndThinPlatformsHoldFromAbove) {
    // Twelve cells from 192 to 384, with the top at 400.
    Block(g::object::parentWall, 192, 400, 12, 1);
    CInstance* frog = MakeAt(g::object::enmVfrog, 240, 380);
    EXPECT_EQ(V(frog, g::var::ehp), 35);
    EXPECT_EQ(V(frog, g::var::money), 20);
    Frames(frog, kFrog, 1);
    EXPECT_EQ(V(frog, g::var::active), 1);
    // The first frame sets active and a hop timer between 10 and 60.
    EXPECT_GE(B(frog, "alarm", 1), 10);
    EXPECT_LE(B(frog, "alarm", 1), 60);
    // The timer is pushed to 200 so it settles onto the floor before hopping.
    SetB(frog, "alarm", 200, 1);
    for (int f = 0; f < 30 && !V(frog, g::var::grounded); ++f) Frame(frog, kFrog);
    ASSERT_EQ(V(frog, g::var::grounded), 1);
    const double ground = V(frog, g::var::yy), x0 = V(frog, g::var::xx);
    // Alarm 1 at 1 makes it hop on the next frame.
    SetB(frog, "alarm", 1, 1);
    double top = ground;
    int airborne = 0;
    for (int f = 0; f < 80; ++f) {
        Frame(frog, kFrog);
        top = std::min(top, V(frog, g::var::yy));
        airborne += V(frog, g::var::grounded) ? 0 : 1;
        // Stops on the first grounded frame after the first five, which is the landing.
        if (V(frog, g::var::grounded) && f > 5) break;
    }
    // The hop rises 28.5 pixels, and x drifts 0.5 for each airborne frame.
    EXPECT_NEAR(ground - top, 28.5, 1e-6);
    EXPECT_NEAR(V(frog, g::var::xx) - x0, 0.5 * airborne, 1e-6);
    EXPECT_EQ(V(frog, g::var::yy), ground);
    // Landing sets a fresh hop timer in 10..60.
    EXPECT_GE(B(frog, "alarm", 1), 10);
    EXPECT_LE(B(frog, "alarm", 1), 60);
    // A thin platform 20 pixels above its feet: it hops through and lands on it.
    CInstance* thin = Block(g::object::parentThinwall, 192, B(frog, "y") + 3 - 20 - 16, 12, 1);  // its feet: y + 3
    SetB(frog, "alarm", 1, 1);
    Frames(frog, kFrog, 80);
    EXPECT_EQ(V(frog, g::var::grounded), 1);
    EXPECT_LT(V(frog, g::var::yy), B(thin, "y"));
    // Flush on the platform: free where it stands, meeting the platform one pixel lower.
    EXPECT_FALSE(Meets(frog, B(frog, "x"), B(frog, "y"), g::object::parentThinwall));
    EXPECT_TRUE(Meets(frog, B(frog, "x"), B(frog, "y") + 1, g::object::parentThinwall));
}

TEST_F(GameEnmWalkers, TheFrogsStunGrowsByThreeAndItHoldsStillOutsideTheView) {
    CInstance* frog = MakeAt(g::object::enmVfrog, 240, 240);
    // One frame so it is active.
    Frame(frog, kFrog);
    // A hit in a stop waits; then the first stun is two ticks, each hit adds three.
    SetG(g::var::pTimeStop, 1);
    Set(frog, g::var::hit, 1);
    const double alarm1 = B(frog, "alarm", 1);
    // Three frames in the stop leave hit and the hop timer untouched.
    Frames(frog, kFrog, 3);
    EXPECT_EQ(V(frog, g::var::hit), 1);
    EXPECT_EQ(B(frog, "alarm", 1), alarm1);
    SetG(g::var::pTimeStop, 0);
    const double yy = V(frog, g::var::yy);
    Frame(frog, kFrog);
    // The first stun frame sets alarm 0 to 2, and the frog holds its height in the air.
    EXPECT_EQ(B(frog, "alarm", 0), 2);
    EXPECT_EQ(B(frog, "sprite_index"), g::sprite::sprJslimeDmg);
    EXPECT_EQ(V(frog, g::var::yy), yy);  // stunned in the air: still
    Set(frog, g::var::hit, 1);
    Frame(frog, kFrog);
    // The alarm first ticks 2 down to 1, then the step adds 3, giving 4.
    EXPECT_EQ(B(frog, "alarm", 0), 4);
    Frames(frog, kFrog, 4);
    // The stun has run out; the next frame it falls again.
    EXPECT_EQ(V(frog, g::var::hitStun), 0);
    Frame(frog, kFrog);
    EXPECT_GT(V(frog, g::var::yy), yy);
    // Outside the view and its 32-pixel margin below it never moves.
    Place(frog, 240, Bottom() + 40);
    Frames(frog, kFrog, 30);
    EXPECT_EQ(V(frog, g::var::yy), Bottom() + 40);
    Set(frog, g::var::ehp, 0);
    Frame(frog, kFrog);
    EXPECT_FALSE(Alive(frog));
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    EXPECT_EQ(Plays(g::sound::sndPlip), 1);
    // Currency spawns once, but there is no dead body.
    EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
}

// ---- the spider -------------------------------------------------------------------------------

TEST_F(GameEnmWalkers, TheSpidersThreadIsCutShortOverAFloorFortyPixelsDown) {
    // Each seed gives a different thread length, and every one must still be cut above the floor.
    for (double seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        Reseed(seed);
        // A ceiling cell 224..240 right above it, and a floor cell from 280.
        CInstance* ceiling = Block(g::object::parentWall, 392, 224);
        CInstance* floor = Block(g::object::parentWall, 392, 280);  // 40 below y 240
        CInstance* s = Make(g::object::enmSpider, 400, 240);
        EXPECT_EQ(V(s, g::var::hanging), 1);
        EXPECT_EQ(B(s, "mask_index"), g::sprite::sprSpiderHang);
        const double y = B(s, "y"), web = V(s, g::var::webLength);
        EXPECT_EQ(y, 240);
        // The thread's end stays within 8 to 10 pixels of the floor, so it is cut only as far as
        // needed.
        EXPECT_LT(y + web + 8, 280);
        EXPECT_GE(y + web + 10, 280);  // cut only as far as needed
        // The rest point, weby plus the thread, lies more than 16 above the floor.
        EXPECT_GT(280 - (V(s, g::var::weby) + web), 16);
        Destroy(s);
        Destroy(floor);
        Destroy(ceiling);
    }
    struct Case {
        const char* what;
        int32_t above;
        double aboveTop;
        double floorTop;  // 0: none
        double hanging, weby;
    } const cases[] = {
        {"under a wall 16 up", g::object::parentWall, 224, 0, 1, 232},
        {"under a wall 17 up", g::object::parentWall, 207, 0, 0, 232},
        {"under a platform 24 up", g::object::parentThinwall, 201, 0, 1, 220},
        {"under a platform 25 up", g::object::parentThinwall, 199, 0, 0, 232},
        {"a floor 16 below", g::object::parentWall, 224, 256, 0, 232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* a = Block(c.above, 392, c.aboveTop);
        CInstance* f = c.floorTop ? Block(g::object::parentWall, 392, c.floorTop) : nullptr;
        CInstance* s = Make(g::object::enmSpider, 400, 240);
        EXPECT_EQ(V(s, g::var::hanging), c.hanging);
        EXPECT_EQ(V(s, g::var::weby), c.weby);
        // Hanging uses its hanging mask; otherwise it uses its idle mask.
        EXPECT_EQ(B(s, "mask_index"), c.hanging ? g::sprite::sprSpiderHang : g::sprite::sprSpiderIdle);
        Destroy(s);
        Destroy(a);
        if (f) Destroy(f);
    }
}

TEST_F(GameEnmWalkers, TheSpiderDropsWhenThePlayerCrossesItsLineInViewOrItsAnchorGoes) {
    struct Case {
        const char* what;
        double x;         // the spider's
        double gap;       // from the spider's y down to the player's box top
        bool anchorGone;
        bool drops;
    } const cases[] = {
        {"160 below in view", 240, 160, false, true},
        {"161 below in view", 240, 161, false, false},
        {"160 below off screen", 16, 160, false, false},
        {"anchor destroyed", 240, 400, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* ceiling = Block(g::object::parentWall, c.x - 8, 208);
        CInstance* s = Make(g::object::enmSpider, c.x, 224);
        ASSERT_EQ(V(s, g::var::hanging), 1);
        SetB(m_player, "x", c.x);
        SetB(m_player, "y", 224 + c.gap + 6);  // its box's top is 6 above its y
        // The anchor goes before the frame, so this frame sees it missing.
        if (c.anchorGone) Destroy(ceiling);
        Frame(s, kSpider);
        EXPECT_EQ(V(s, g::var::hanging), c.drops ? 0 : 1);
        Destroy(s);
        // The ceiling is destroyed only when the test did not already destroy it.
        if (!c.anchorGone) Destroy(ceiling);
    }
}

TEST_F(GameEnmWalkers, TheSpiderBobsOnItsThreadThenWalksAndTurnsAtLedges) {
    // A ceiling cell 208..224 right above it, so it hangs.
    Block(g::object::parentWall, 392, 208);
    Block(g::object::parentWall, 336, 320, 8, 1);  // a floor 336..464
    CInstance* s = Make(g::object::enmSpider, 400, 224);
    ASSERT_EQ(V(s, g::var::hanging), 1);
    // The player at x 40, far from its line, so it never drops.
    SetB(m_player, "x", 40);
    double fastest = 0;
    for (int f = 0; f < 200; ++f) {
        Frame(s, kSpider);
        fastest = std::max(fastest, std::fabs(V(s, g::var::ysp)));
        // While bobbing, x never leaves 400.
        EXPECT_EQ(B(s, "x"), 400);
    }
    // Bobbing speed never passes 1.
    EXPECT_LE(fastest, 1);
    // It began inside the ceiling's reach: the rest point crept up to 16 below its start.
    const double rest = V(s, g::var::weby) + V(s, g::var::webLength);
    EXPECT_LE(rest, 224 + 16 + 2);
    EXPECT_GT(rest, 224 + 16 - 2);
    EXPECT_NEAR(B(s, "y"), rest, 3);
    g_calls.clear();
    RunEvent(g::code::vnx_Object_enmSpider_Draw_0, s);
    ASSERT_EQ(Calls("draw_line").size(), 1u);
    // The thread runs from its own position straight up to weby.
    EXPECT_EQ(Calls("draw_line")[0].args, (std::vector<double>{400, B(s, "y"), 400, V(s, g::var::weby)}));
    // Let go: it falls, lands, and from then on draws no thread.
    Set(s, g::var::hanging, 0);
    // 60 frames to fall onto the floor at 320 and land.
    Frames(s, kSpider, 60);
    EXPECT_EQ(V(s, g::var::grounded), 1);
    EXPECT_EQ(V(s, g::var::landed), 1);
    EXPECT_EQ(B(s, "mask_index"), g::sprite::sprSpiderIdle);
    // Landing switches it to the idle mask and the landing stun sprite.
    EXPECT_EQ(V(s, g::var::stunSpr), g::sprite::sprSpiderLandDmg);
    g_calls.clear();
    RunEvent(g::code::vnx_Object_enmSpider_Draw_0, s);
    // After landing no thread is drawn.
    EXPECT_EQ(Calls("draw_line").size(), 0u);
    // Walking it stays on the floor, turning at both ends.
    const double y = B(s, "y");
    Set(s, g::var::walking, 1);
    // Alarm 1 is pushed far off so nothing ends the walk during the 600 frames.
    SetB(s, "alarm", 100000, 1);
    double minX = 1e9, maxX = -1e9;
    for (int f = 0; f < 600; ++f) {
        Frame(s, kSpider);
        minX = std::min(minX, V(s, g::var::xx)), maxX = std::max(maxX, V(s, g::var::xx));
        // Its y never changes while walking, so it stays on the floor.
        ASSERT_EQ(B(s, "y"), y) << f;
    }
    // It passes 352 and 448, beyond both ends of the floor's middle, before turning.
    EXPECT_LT(minX, 352);
    EXPECT_GT(maxX, 448);
}

TEST_F(GameEnmWalkers, OverlappingSpidersComeApart) {
    struct Case {
        double walkingA, walkingB, xB;
        double afterA, afterB;
    } const cases[] = {
        {-1, -1, 400, 1, -1},  // two standing: the first to run starts
        {1, 1, 400, 1, -1},    // two walking at one x: the higher id stops
        {1, 1, 401, 1, 1},     // ... not at different x
        {1, -1, 400, 1, -1},
    };
    for (const auto& c : cases) {
        CInstance* a = Make(g::object::enmSpider, 400, 240);
        CInstance* b = Make(g::object::enmSpider, 400, 240);
        SetB(b, "x", c.xB);
        Set(a, g::var::walking, c.walkingA);
        Set(b, g::var::walking, c.walkingB);
        // Run both ways, each as the self with the other.
        RunEvent(g::code::vnx_Object_enmSpider_Collision_b12e816f_970a_470e_a41e_673afa62ebca, a, b);
        RunEvent(g::code::vnx_Object_enmSpider_Collision_b12e816f_970a_470e_a41e_673afa62ebca, b, a);
        EXPECT_EQ(V(a, g::var::walking), c.afterA);
        EXPECT_EQ(V(b, g::var::walking), c.afterB);
        Destroy(a);
        Destroy(b);
    }
}

// ---- the player contact kinds -----------------------------------------------------------------

TEST_F(GameEnmWalkers, EachContactKindMeetsThePlayerByHeightGroundAndFall) {
    // Harmful always hurts. Stompable and lurker compare yy with the player's height plus 2.
    // HeightOnY and frog compare y or yy and need a fall.
    enum Kind { kHarmful, kStompable, kHeightOnY, kFrog, kLurker };
    struct Enemy {
        const char* name;
        int32_t object, touch;
        Kind kind;
    } const enemies[] = {
        {"unichan", g::object::enmUnichan, TOUCH(enmUnichan), kHarmful},
        {"gatherer", g::object::enmGatherer, TOUCH(enmGatherer), kHarmful},
        {"crawler", g::object::enmWallCrawler, TOUCH(enmWallCrawler), kStompable},
        {"spider", g::object::enmSpider, TOUCH(enmSpider), kStompable},
        {"rat", g::object::enmRat, TOUCH(enmRat), kHeightOnY},
        {"crab", g::object::enmTentacrab, TOUCH(enmTentacrab), kHeightOnY},
        {"eye", g::object::enmTentacleye, TOUCH(enmTentacleye), kHeightOnY},
        {"frog", g::object::enmVfrog, TOUCH(enmVfrog), kFrog},
        {"lurker", g::object::enmWallLurker, TOUCH(enmWallLurker), kLurker},
    };
    struct Player {
        double above;  // the player's height above the enemy's y (ply = y - above)
        bool grounded;
        double ysp;
    } const players[] = {{10, false, 2}, {10, false, -2}, {10, true, 0}, {2, false, 2}, {0, false, 2},
                         {-10, false, 2}, {-10, true, 0}, {2.5, false, 2}};
    for (const Enemy& e : enemies) {
        for (const Player& p : players) {
            SCOPED_TRACE(std::string(e.name) + " above " + std::to_string(p.above) + (p.grounded ? " grounded" : " air") +
                         " ysp " + std::to_string(p.ysp));
            // yy half a pixel below y: the height kinds that read y differ from those that read yy.
            CInstance* enemy = MakeAt(e.object, 400, 240);
            // yy is 240.4 against y 240, so kinds that read yy and kinds that read y part ways.
            Set(enemy, g::var::yy, 240.4);
            PlayerAs(240 - p.above, p.grounded, p.ysp);
            g_routineRuns.clear();
            RunEvent(e.touch, enemy, m_player);
            const int stomps = RoutineCalls("vnx_Script_scrEnemyStomped");
            const int hurts = RoutineCalls("vnx_Script_scrTypicalDamage");
            const double y = 240, yy = 240.4, ply = 240 - p.above;
            const bool fallingAbove = !p.grounded && p.ysp > 0;
            int wantStomps = 0, wantHurts = 0;
            switch (e.kind) {
            case kHarmful: wantHurts = 1; break;
            case kStompable:
                // Stompable: 2 above gives 238 + 2 = 240 < 240.4, a stomp; 0 above gives 242, a
                // hurt.
                wantStomps = yy > ply + 2;
                wantHurts = !wantStomps;
                break;
            case kHeightOnY:
                // A falling player above y is stomped on; a grounded player, or one below y, is
                // hurt. A player level and falling is neither.
                wantStomps = y > ply && fallingAbove;
                wantHurts = p.grounded || ply > y;
                break;
            case kFrog:
                // The frog always adds one extra hurt on top of its stomp or hurt.
                wantStomps = yy > ply && fallingAbove;
                wantHurts = (p.grounded || ply > yy) + 1;
                break;
            case kLurker:
                wantStomps = yy > ply + 2;
                // The lurker hurts once always, and once more without a stomp.
                wantHurts = 1 + !wantStomps;
                break;
            }
            EXPECT_EQ(stomps, wantStomps);
            EXPECT_EQ(hurts, wantHurts);
            // A stomp sets the frog's hit; otherwise hit stays 0.
            if (e.kind == kFrog) { EXPECT_EQ(V(enemy, g::var::hit), wantStomps ? 1 : 0); }
            Destroy(enemy);
        }
    }
}

// ---- every object through its life ------------------------------------------------------------

TEST_F(GameEnmWalkers, EachObjectLivesThroughHitStopContactAndDeathOnWrittenRoutines) {
    // A floor twelve cells from 320 at 320, and a ceiling cell above 224, for the spider.
    Block(g::object::parentWall, 320, 320, 12, 1);
    Block(g::object::parentWall, 392, 208);
    struct Life {
        const char* name;
        int32_t object;
        Events ev;
        int32_t touch, draw;
    } const lives[] = {
        {"enmUnichan", g::object::enmUnichan, kUnichan, TOUCH(enmUnichan), kNone},
        {"enmWallCrawler", g::object::enmWallCrawler, kCrawler, TOUCH(enmWallCrawler),
         g::code::vnx_Object_enmWallCrawler_Draw_0},
        {"enmGatherer", g::object::enmGatherer, kGatherer, TOUCH(enmGatherer), g::code::vnx_Object_enmGatherer_Draw_0},
        {"enmWallLurker", g::object::enmWallLurker, kLurker, TOUCH(enmWallLurker), g::code::vnx_Object_enmWallLurker_Draw_0},
        {"enmRat", g::object::enmRat, kRat, TOUCH(enmRat), kNone},
        {"enmTentacrab", g::object::enmTentacrab, kCrab, TOUCH(enmTentacrab), kNone},
        {"enmTentacleye", g::object::enmTentacleye, kEye, TOUCH(enmTentacleye), kNone},
        {"enmVfrog", g::object::enmVfrog, kFrog, TOUCH(enmVfrog), kNone},
        {"enmSpider", g::object::enmSpider, kSpider, TOUCH(enmSpider), g::code::vnx_Object_enmSpider_Draw_0},
    };
    for (const Life& l : lives) {
        SCOPED_TRACE(l.name);
        // The player at 200, above all of them, so none reacts to it.
        SetG(g::var::ply, 200);
        CInstance* e = Make(l.object, 400, 224);
        // 60 frames to settle, and each must survive them.
        for (int f = 0; f < 60 && Alive(e); ++f) Frame(e, l.ev);
        ASSERT_TRUE(Alive(e));
        Set(e, g::var::hit, 1);
        Frame(e, l.ev);
        // Three frames of stop after the hit.
        SetG(g::var::pTimeStop, 1);
        Frames(e, l.ev, 3);
        SetG(g::var::pTimeStop, 0);
        PlayerAs(200, true, 0);
        // Each contact with a grounded player at 200.
        RunEvent(l.touch, e, m_player);
        if (l.draw != kNone) RunEvent(l.draw, e);
        Set(e, g::var::ehp, 0);
        // Three frames are enough to die after hit points reach 0.
        Frames(e, l.ev, 3);
        EXPECT_FALSE(Alive(e));
    }
    // The crab's eyes, made by its death, live through a step too.
    for (CInstance* eye : All(g::object::enmTentacleye)) Frame(eye, kEye);
    // Two frogs at one spot run their touch once.
    RunEvent(g::code::vnx_Object_enmVfrog_Collision_ef2abbdc_e0f7_48d4_b81a_8e1e7c335785, Make(g::object::enmVfrog, 240, 240),
             Make(g::object::enmVfrog, 240, 240));
    EXPECT_EQ(OwnStubs({"enmUnichan", "enmWallCrawler", "enmGatherer", "enmWallLurker", "enmRat", "enmTentacrab",
                        "enmTentacleye", "enmVfrog", "enmSpider"}),
              std::vector<std::string>{});
    // No error text is left from any of it.
    EXPECT_EQ(LastErrorText(), "");
}

// ---- bad input --------------------------------------------------------------------------------

TEST_F(GameEnmWalkers, MadeInsideAWallOrOverNothingEverySearchEndsAndFallsStayCapped) {
    struct Case {
        const char* name;
        int32_t object;
        Events ev;
        bool capped;  // falls at 7 at most over nothing
    } const cases[] = {
        {"enmUnichan", g::object::enmUnichan, kUnichan, true},
        {"enmWallCrawler", g::object::enmWallCrawler, kCrawler, false},
        {"enmGatherer", g::object::enmGatherer, kGatherer, false},
        {"enmWallLurker", g::object::enmWallLurker, kLurker, false},
        {"enmRat", g::object::enmRat, kRat, true},
        {"enmTentacrab", g::object::enmTentacrab, kCrab, true},
        {"enmTentacleye", g::object::enmTentacleye, kEye, true},
        {"enmVfrog", g::object::enmVfrog, kFrog, true},
        {"enmSpider", g::object::enmSpider, kSpider, false},
    };
    // The player at 0, far above, so the crab never bursts.
    SetG(g::var::ply, 0);  // the player far above: no crab bursts
    // Six by six cells from (368, 208), which covers 400, 256.
    CInstance* block = Block(g::object::parentWall, 368, 208, 6, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* e = Make(c.object, 400, 256);
        // 30 frames made inside the wall; each must survive them.
        Frames(e, c.ev, 30);
        EXPECT_TRUE(Alive(e));
        // 256 rises one pixel per frame for 30 frames, to 226.
        if (c.object == g::object::enmUnichan) { EXPECT_EQ(B(e, "y"), 226); } // one pixel up per step
        Destroy(e);
    }
    Destroy(block);
    for (const Case& c : cases) {
        if (!c.capped) continue;
        SCOPED_TRACE(std::string(c.name) + " over nothing");
        // At 208, where the block used to be: nothing below now.
        CInstance* e = Make(c.object, 400, 208);
        double fastest = 0;
        for (int f = 0; f < 80 && Alive(e); ++f) {
            Frame(e, c.ev);
            // Put back each frame to keep it in view, so it never stops for being below the view.
            Place(e, 400, 208);  // kept in view, so it keeps falling
            fastest = std::max(fastest, V(e, g::var::ysp));
        }
        // The speed reaches exactly 7 and never more.
        EXPECT_EQ(fastest, 7);
        Destroy(e);
    }
    // A walker thrown up into a ceiling with nothing below stops under the
    // ceiling: the landing search is for falls only.
    Block(g::object::parentWall, 368, 160, 6, 1);
    CInstance* rat = MakeAt(g::object::enmRat, 400, 184);
    // Thrown up at 9 into a ceiling 8 above.
    Set(rat, g::var::ysp, -9);
    Set(rat, g::var::xsp, 0);
    Frame(rat, kRat);
    // Stopped under the ceiling with speed 0 and y still 184.
    EXPECT_EQ(V(rat, g::var::ysp), 0);
    EXPECT_EQ(B(rat, "y"), 184);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameEnmWalkers, AFallingSpidersThreadIsNeverLongerThan160AndTouchingFrogsTurnApart) {
    CInstance* s = Make(g::object::enmSpider, 400, 224);
    // Nothing above it, so it does not hang.
    ASSERT_EQ(V(s, g::var::hanging), 0);  // nothing above it
    const double weby = V(s, g::var::weby);
    double longest = 0;
    for (int f = 0; f < 40; ++f) {
        Frame(s, kSpider);
        // The thread is measured as its y less weby.
        longest = std::max(longest, B(s, "y") - V(s, g::var::weby));
    }
    // The thread grows to 160 and no further; weby is dragged down after it.
    EXPECT_EQ(longest, 160);
    EXPECT_GT(V(s, g::var::weby), weby);
    // The frog with the lower id heads against the other's way; both hop next tick.
    CInstance* a = Make(g::object::enmVfrog, 240, 240);
    CInstance* b = Make(g::object::enmVfrog, 240, 240);
    // The lower id must come first for the turn to fall on a.
    ASSERT_LT(a->id, b->id);
    Set(a, g::var::xsp, 0.5);
    Set(b, g::var::xsp, 0.5);
    const int32_t touch = g::code::vnx_Object_enmVfrog_Collision_ef2abbdc_e0f7_48d4_b81a_8e1e7c335785;
    RunEvent(touch, a, b);
    RunEvent(touch, b, a);
    // The lower id reverses, and the other keeps its way.
    EXPECT_EQ(V(a, g::var::xsp), -0.5);
    EXPECT_EQ(V(b, g::var::xsp), 0.5);
    // Both hop on the next tick, with alarm 1 set to 1.
    EXPECT_EQ(B(a, "alarm", 1), 1);
    EXPECT_EQ(B(b, "alarm", 1), 1);
}
