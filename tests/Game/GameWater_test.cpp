// Water and the final area's objects on the headless runner: water tops and
// their columns, the water lines, oxygen bubbles, micro bubbles and shards,
// air tanks, pockets and big bubbles, and the water weed. Each case builds a
// small fixture; events run directly where the case is about one step,
// frames where it is about time.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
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
using gametest::Alive;
using gametest::B;
using gametest::G;
using gametest::Make;
using gametest::Rv;
using gametest::RunEvent;
using gametest::Set;
using gametest::SetB;
using gametest::SetG;
using gametest::V;

// Holds the arguments of every draw_sprite call made while RecordDraw replaces it; SetUp clears
// it, and so does the lines test before each Draw event, so each check sees only that event's
// calls.
std::vector<std::vector<double>> g_draws;
// Stands in for a builtin through Function_Replace: it converts each argument to a real, keeps
// them in call order and returns 0. The lines test reads index 0 as the sprite, 2 as x and 3 as y.
void RecordDraw(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    std::vector<double> a;
    for (int i = 0; i < argc; ++i) a.push_back(args[i].ToReal());
    g_draws.push_back(a);
    result.SetReal(0);
}

// The live instances of an object, oldest first.
std::vector<CInstance*> All(int32_t object) {
    // gametest::All can hand back null entries, so they are dropped first; sorting by id gives a
    // stable order, which lets the top test match the k-th cell to the row 16*(k+1) below the top.
    std::vector<CInstance*> found = gametest::All(object);
    found.erase(std::remove(found.begin(), found.end(), nullptr), found.end());
    std::sort(found.begin(), found.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
    return found;
}
// Destroys an instance the test made or listed, by the id it had.
void Destroy(CInstance* instance) {
    // Destroys through the id the harness recorded, not the pointer, and only while the instance
    // is still alive. An instance the game already removed, such as a top that turned itself into
    // deep water, is therefore skipped and not destroyed twice.
    const auto known = gametest::KnownIds().find(instance);
    if (known != gametest::KnownIds().end() && Alive(instance)) CallBuiltinNamed("instance_destroy", {Rv(known->second)});
}
// Destroys every live instance of the object; cases call it to start from an empty count.
void Clear(int32_t object) {
    for (CInstance* p : All(object)) Destroy(p);
}
int Count(int32_t object) { return gametest::CountOf(object); }
// A wall is an objWall_n at the given position; the tests use 16-pixel steps from it for rows and
// sides.
CInstance* Wall(double x, double y) { return Make(object::objWall_n, x, y); }

// Fixture for the water tests: a running game whose room has been emptied of players, solids,
// water, shootables, player bullets and currency, with a fixed random seed and full oxygen.
class Water : public GameStart {
protected:
    // Order matters: the game must be running before frames advance, one frame lets the room
    // create its instances so Clear can find them, and a second frame lets the destroys settle
    // before globals are reset.
    void SetUp() override {
        GameStart::SetUp();
        g_draws.clear();
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Cleared so that Frames advances without waiting.
        Run_FrameWaiting = false;
        Frames(1);
        for (int32_t object : {object::objPlayer_n, object::sParentSolid, object::parentWater, object::parentShootableThing,
                               object::parentPBullet, object::objCurrency})
            Clear(object);
        Frames(1);
        // A fixed seed keeps the random cases repeatable, such as the micro-bubble thinning counts
        // and the weed looks.
        Reseed(4);
        for (int32_t slot : {var::area, var::hardMode, var::pTimeStop, var::lowSpec, var::pFired, var::death})
            SetG(slot, 0);
        SetG(var::oxygen, 100);
        // Records of stub calls and routine runs made during startup are dropped so they do not
        // carry into a case.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // Places a player and sets its position in every place code may read it: the built-in x and y,
    // the xx and yy variables, and the global plx and ply. It also gives a mask and a breath timer
    // of 120.
    CInstance* Player(double x, double y) {
        CInstance* p = Make(object::objPlayer_n, x, y);
        SetB(p, "x", x);
        SetB(p, "y", y);
        SetB(p, "mask_index", sprite::mask12);
        Set(p, var::xx, x);
        Set(p, var::yy, y);
        Set(p, var::breathTimer, 120);
        SetG(var::plx, x);
        SetG(var::ply, y);
        return p;
    }
    // A pool of water under everything tested: one line far above.
    CInstance* Sea() { return Make(object::WaterLine, 160, -5000); }
};

// Each case places a floor wall and side walls around a top at 240,240, runs the top's Step_2
// once, then checks the cells, the top's frame, and that a second run adds nothing.
TEST_F(Water, ATopFillsItsColumnDownToTheFirstWallAndTakesTheLookOfItsEnds) {
    struct Case {
        double floorBelow;  // cells below the top to the first wall (0: wall right below)
        std::vector<double> sides;  // walls beside the top (x offsets)
        int cells;
        std::set<double> frames;
    } const cases[] = {
        {0, {}, 0, {2, 3}}, {4, {}, 3, {2, 3}}, {2, {16}, 1, {1}}, {2, {-16}, 1, {0}}, {2, {-16, 16}, 1, {1}},
    };
    for (const Case& c : cases) {
        std::vector<CInstance*> made;
        // A floorBelow of 0 still puts the wall one row down at 256, which leaves room for no
        // cells; 4 puts it at 304, which leaves cells at 256, 272 and 288, so three.
        made.push_back(Wall(240, 240 + 16 * (c.floorBelow ? c.floorBelow : 1)));
        for (double dx : c.sides) made.push_back(Wall(240 + dx, 240));
        // Cells from the previous case would otherwise be counted again.
        Clear(object::objWaterUnder_n);
        CInstance* top = Make(object::objWaterTop_n, 240, 240);
        RunEvent(code::vnx_Object_objWaterTop_n_Step_2, top);
        const std::vector<CInstance*> cells = All(object::objWaterUnder_n);
        EXPECT_EQ(int(cells.size()), c.cells) << c.floorBelow;
        for (size_t k = 0; k < cells.size(); ++k) EXPECT_EQ(B(cells[k], "y"), 240 + 16 * (k + 1));
        // The frame depends on the side walls: none gives 2 or 3, a wall on the right alone or on
        // both sides gives 1, and a wall on the left alone gives 0.
        EXPECT_TRUE(c.frames.count(B(top, "image_index"))) << c.floorBelow << " " << c.sides.size();
        // initialCheck marks the fill as done, which is why the repeated Step_2 below leaves the
        // cell count unchanged.
        EXPECT_EQ(V(top, var::initialCheck), 1);
        const int before = Count(object::objWaterUnder_n);
        RunEvent(code::vnx_Object_objWaterTop_n_Step_2, top);
        EXPECT_EQ(Count(object::objWaterUnder_n), before) << "filled once";
        Destroy(top);
        for (CInstance* w : made) Destroy(w);
    }
    // Under a wall the top becomes deep water itself.
    Clear(object::objWaterUnder_n);
    // With a roof at 224 and a floor at 272, the two cells expected fit the rows at 240 and 256.
    CInstance* roof = Wall(240, 224);
    CInstance* floor = Wall(240, 272);
    CInstance* top = Make(object::objWaterTop_n, 240, 240);
    RunEvent(code::vnx_Object_objWaterTop_n_Step_2, top);
    EXPECT_FALSE(Alive(top));
    EXPECT_EQ(Count(object::objWaterUnder_n), 2);
    Destroy(roof);
    Destroy(floor);
    // With no wall below the fill stops at the room's bottom edge.
    Clear(object::objWaterUnder_n);
    // A top at height-40 has 16-pixel rows at height-24 and height-8 before passing the bottom
    // edge, which gives the two cells expected.
    const double height = Room_Current->m_height;
    CInstance* low = Make(object::objWaterTop_n, 240, height - 40);
    RunEvent(code::vnx_Object_objWaterTop_n_Step_2, low);
    EXPECT_EQ(Count(object::objWaterUnder_n), 2);
    // Reaching the edge must not raise a runtime error.
    EXPECT_EQ(LastErrorText(), "");
}

// The surface is tiled every 16 pixels from x 0 to the room width inclusive, so a width of 320
// gives 21 draws. Each is drawn at the line's own y, with the red sprite while hardMode is set.
TEST_F(Water, LinesDrawTheirSurfaceAcrossTheRoomRedInHardMode) {
    Function_Replace("draw_sprite", &RecordDraw);
    for (double hard : {0.0, 1.0}) {
        SetG(var::hardMode, hard);
        CInstance* line = Make(object::WaterLine, 160, 300);
        g_draws.clear();
        RunEvent(code::vnx_Object_WaterLine_Draw_0, line);
        const double width = B(line, "room_width");
        ASSERT_EQ(g_draws.size(), size_t(std::floor(width / 16)) + 1);
        for (size_t k = 0; k < g_draws.size(); ++k) {
            EXPECT_EQ(g_draws[k][0], hard ? sprite::sprWaterLine16red : sprite::sprWaterLine16);
            EXPECT_EQ(g_draws[k][2], 16.0 * k);
            EXPECT_EQ(g_draws[k][3], 300);
        }
        Destroy(line);
    }
    SetG(var::hardMode, 0);
    Clear(object::airBubbleMicro);
    // Creating a bottom line spawns 20 micro bubbles at once, with xx from 176 to 304 and yy from
    // 320 above the line down to the line itself.
    CInstance* bottom = Make(object::WaterLineBottom, 160, 2000);
    const std::vector<CInstance*> bubbles = All(object::airBubbleMicro);
    EXPECT_EQ(bubbles.size(), 20u);
    for (CInstance* b : bubbles) {
        EXPECT_GE(V(b, var::xx), 176);
        EXPECT_LE(V(b, var::xx), 304);
        EXPECT_LE(V(b, var::yy), 2000);
        EXPECT_GE(V(b, var::yy), 1680);
    }
    EXPECT_TRUE(Alive(bottom));
}

// A top line wets everything below it, where y is greater, and a bottom line wets everything above
// it. The line is at y 3000 and the player is placed dy away from it.
TEST_F(Water, APlayerIsInWaterBelowALineOrAboveABottomLine) {
    struct Case {
        int32_t line;
        double dy;  // the player's y from the line's
        bool wet;
    } const cases[] = {{object::WaterLine, 2000, true}, {object::WaterLine, 40, true}, {object::WaterLine, -40, false},
                       {object::WaterLineBottom, -2000, true}, {object::WaterLineBottom, -40, true},
                       {object::WaterLineBottom, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " " + std::to_string(c.dy));
        CInstance* line = Make(c.line, 160, 3000);
        CInstance* player = Player(240, 3000 + c.dy);
        // gInWater is reset before each check so a previous case cannot make the player wet.
        SetG(var::gInWater, 0);
        gametest::RunScript(code::vnx_Script_scrCheckInWater, player);
        EXPECT_EQ(V(player, var::inWater) == 1, c.wet);
        Destroy(player);
        Destroy(line);
        // Removes the micro bubbles that a bottom line spawns when it is created.
        Clear(object::airBubbleMicro);
    }
    SetG(var::gInWater, 0);
}

// The pickup radius grows with the oxygen: at 100 a bubble is taken at 20 but not at 24, and at 50
// it is taken at 14 but not at 16.
TEST_F(Water, ABubbleIsTakenFromItsEleventhStepWithinARadiusByTheAir) {
    Sea();
    struct Case {
        double oxygen, distance;
        bool taken;
    } const cases[] = {{100, 20, true}, {100, 24, false}, {50, 14, true}, {50, 16, false}, {30, 14, true}, {75, 18, true}};
    for (const Case& c : cases) {
        CInstance* bubble = Make(object::airBubbleS, 240, 400);
        Set(bubble, var::xx, 240);
        Set(bubble, var::yy, 400);
        CInstance* player = Player(240 + c.distance, 400);
        SetG(var::oxygen, c.oxygen);  // after the player's Create, which fills it
        // With obtainable at 0, a bubble inside the radius is left alone.
        Set(bubble, var::obtainable, 0);
        RunEvent(code::vnx_Object_airBubbleS_Step_0, bubble);
        EXPECT_TRUE(Alive(bubble)) << "not before it is obtainable";
        Set(bubble, var::obtainable, 1);
        // The first step may have moved the bubble, so its position and speeds are reset. The
        // second step then measures exactly the case's distance.
        SetB(bubble, "x", 240), SetB(bubble, "y", 400);
        Set(bubble, var::xx, 240), Set(bubble, var::yy, 400);
        Set(bubble, var::xsp, 0), Set(bubble, var::ascendsp, 0);
        RunEvent(code::vnx_Object_airBubbleS_Step_0, bubble);
        EXPECT_EQ(!Alive(bubble), c.taken) << c.oxygen << " at " << c.distance;
        if (Alive(bubble)) Destroy(bubble);
        Destroy(player);
    }
}

// Each taken bubble adds 10 oxygen, capped at 100, so 95 becomes 100. The player's alarm 8 follows
// the oxygen left: 20 gives 40, 35 gives 60, and 41 or 100 give 120. All of this holds with
// pTimeStop set.
TEST_F(Water, ATakenBubbleGivesTenAndSetsTheBreathByTheAirLeftEvenInATimeStop) {
    Sea();
    struct Case {
        double before, after, alarm;
    } const cases[] = {{25, 35, 60}, {31, 41, 120}, {10, 20, 40}, {95, 100, 120}};
    for (const Case& c : cases) {
        CInstance* player = Player(240, 400);
        SetG(var::oxygen, c.before);
        SetG(var::pTimeStop, 1);
        CInstance* bubble = Make(object::airBubbleS, 240, 400);
        Set(bubble, var::obtainable, 1);
        RunEvent(code::vnx_Object_airBubbleS_Step_0, bubble);
        EXPECT_FALSE(Alive(bubble));
        EXPECT_EQ(G(var::oxygen), c.after);
        EXPECT_EQ(B(player, "alarm", 8), c.alarm) << c.after;
        Destroy(player);
    }
    SetG(var::pTimeStop, 0);
}

TEST_F(Water, BubblesRiseInTheWaterAndPopOutOfIt) {
    CInstance* sea = Sea();
    for (double hard : {0.0, 1.0}) {
        SetG(var::hardMode, hard);
        CInstance* bubble = Make(object::airBubbleS, 240, 400);
        Set(bubble, var::xsp, 0);
        Set(bubble, var::ascendsp, 0.6);
        RunEvent(code::vnx_Object_airBubbleS_Step_0, bubble);
        // The rise speed of 0.6 is used as given normally, but hard mode lowers it to a 0.2 step.
        EXPECT_NEAR(V(bubble, var::yy), 400 - (hard ? 0.2 : 0.6), 1e-9);
        Destroy(bubble);
    }
    SetG(var::hardMode, 0);
    // Two at one x: only the later moves, to the right.
    CInstance* a = Make(object::airBubbleS, 240, 400);
    CInstance* b = Make(object::airBubbleS, 240, 400);
    Set(a, var::xsp, 0), Set(b, var::xsp, 0);
    // The collision runs both ways, yet only the later bubble, b, gets an xsp of 0.2. The earlier
    // one keeps 0.
    RunEvent(code::vnx_Object_airBubbleS_Collision_006a449f_f438_f63a_6efb_b6c3ece8ed7c, a, b);
    RunEvent(code::vnx_Object_airBubbleS_Collision_006a449f_f438_f63a_6efb_b6c3ece8ed7c, b, a);
    EXPECT_EQ(V(a, var::xsp), 0);
    EXPECT_EQ(V(b, var::xsp), 0.2);
    // With the sea gone, the following events run out of water.
    Destroy(sea);
    CInstance* dry = Make(object::airBubbleMicro, 240, 400);
    SetG(var::pTimeStop, 1);
    RunEvent(code::vnx_Object_airBubbleMicro_Step_0, dry);
    EXPECT_TRUE(Alive(dry)) << "out of the water in a time stop it waits";
    SetG(var::pTimeStop, 0);
    RunEvent(code::vnx_Object_airBubbleMicro_Step_0, dry);
    EXPECT_FALSE(Alive(dry));
    RunEvent(code::vnx_Object_airBubbleS_Step_0, a);
    EXPECT_FALSE(Alive(a)) << "out of the water it pops";
}

// A bubble created inside a wall moves to a spot where place_meeting finds no parentWall. A wall
// scaled 40 times leaves no such spot, and the bubble is destroyed.
TEST_F(Water, ABubbleReleasedInAWallFindsAFreeSpotOrGoes) {
    Sea();
    CInstance* w = Wall(240, 400);
    CInstance* out = Make(object::airBubbleS, 240, 400);
    ASSERT_TRUE(Alive(out));
    EXPECT_FALSE(CallBuiltinNamed("place_meeting", {Rv(B(out, "x")), Rv(B(out, "y")), Rv(object::parentWall)}, out, out).ToBool());
    Destroy(w);
    CInstance* block = Make(object::objWall_n, 240, 400);
    SetB(block, "image_xscale", 40);
    SetB(block, "image_yscale", 40);
    CInstance* lost = Make(object::airBubbleS, 240, 400);
    EXPECT_FALSE(Alive(lost)) << "walled in after 33 tries";
}

TEST_F(Water, AShardIsPushedOnceAndMicroBubblesThinOutAboveFortyEight) {
    // With pFired set and the player 100 pixels above, the first step marks the shard noTouch and
    // gives it a ysp above 1.
    CInstance* shard = Make(object::limboShard, 240, 600);
    SetG(var::plx, 240);
    SetG(var::ply, 500);
    SetG(var::pFired, 1);
    Set(shard, var::xsp, 0);
    RunEvent(code::vnx_Object_limboShard_Step_0, shard);
    EXPECT_EQ(V(shard, var::noTouch), 1);
    EXPECT_GT(V(shard, var::ysp), 1);
    CInstance* bullet = Make(object::parentPBullet, 240, 600);
    Set(bullet, var::xsp, 3);
    Set(bullet, var::ysp, 9);
    // Because the shard is already noTouch, the bullet's ysp of 9 is not copied into it.
    RunEvent(code::vnx_Object_limboShard_Collision_58e894fd_891e_786f_2d97_43a202aa72bd, shard, bullet);
    EXPECT_NE(V(shard, var::ysp), 9) << "pushed only once";
    CInstance* fresh = Make(object::limboShard, 300, 600);
    Set(bullet, var::xsp, 0);
    Set(bullet, var::ysp, 0);
    // A fresh shard hit by a bullet with zero speed ends with both speeds at 0.
    RunEvent(code::vnx_Object_limboShard_Collision_58e894fd_891e_786f_2d97_43a202aa72bd, fresh, bullet);
    EXPECT_EQ(V(fresh, var::xsp), 0);
    EXPECT_EQ(V(fresh, var::ysp), 0) << "a still bullet leaves only the rise";
    SetG(var::pFired, 0);

    Sea();
    std::vector<CInstance*> bubbles;
    // Sixty micro bubbles exist at once in water. Thinning is random, so the bounds on how many
    // vanish in one step are kept loose even with the fixed seed.
    for (int k = 0; k < 60; ++k) bubbles.push_back(Make(object::airBubbleMicro, 240, 600));
    int gone = 0;
    for (CInstance* b : bubbles) {
        RunEvent(code::vnx_Object_airBubbleMicro_Step_0, b);
        gone += !Alive(b);
    }
    EXPECT_GT(gone, 5);
    EXPECT_LT(gone, 40);
}

TEST_F(Water, ATankBreaksAtOneHitIntoBubblesAndDebris) {
    Sea();
    for (double hard : {0.0, 1.0}) {
        SetG(var::hardMode, hard);
        Clear(object::airBubbleS);
        Clear(object::breakablesDebris);
        CInstance* tank = Make(object::airTank, 240, 400);
        // A tank starts with wallHp 1. A hit shows frame 1 while it survives, and wallHp 0
        // destroys it at its next step.
        EXPECT_EQ(V(tank, var::wallHp), 1);
        Set(tank, var::hit, 1);
        RunEvent(code::vnx_Object_airTank_Step_0, tank);
        EXPECT_EQ(B(tank, "image_index"), 1) << "the hit look";
        Set(tank, var::wallHp, 0);
        RunEvent(code::vnx_Object_airTank_Step_0, tank);
        EXPECT_FALSE(Alive(tank));
        // Breaking releases 3 bubbles, or 6 in hard mode, and always 2 debris.
        EXPECT_EQ(Count(object::airBubbleS), hard ? 6 : 3);
        const std::vector<CInstance*> debris = All(object::breakablesDebris);
        EXPECT_EQ(debris.size(), 2u);
    }
    // Alarm 0 breaks it at its next step.
    CInstance* tank = Make(object::airTank, 300, 400);
    // Alarm 0 alone is not checked; the tank breaks at the step that follows it.
    RunEvent(code::vnx_Object_airTank_Alarm_0, tank);
    RunEvent(code::vnx_Object_airTank_Step_0, tank);
    EXPECT_FALSE(Alive(tank));
}

TEST_F(Water, PocketsAndBigBubblesFillTheAirUpToAHundred) {
    CInstance* pocket = Make(object::airPocket, 240, 400);
    CInstance* player = Player(240, 400);
    SetG(var::oxygen, 50);
    // Ten collisions raise the oxygen from 50 to 80. Ten more stop at the cap of 100, and the
    // pocket stays alive.
    for (int k = 0; k < 10; ++k)
        RunEvent(code::vnx_Object_airPocket_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, pocket, player);
    EXPECT_EQ(G(var::oxygen), 80);
    for (int k = 0; k < 10; ++k)
        RunEvent(code::vnx_Object_airPocket_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, pocket, player);
    EXPECT_EQ(G(var::oxygen), 100);
    EXPECT_TRUE(Alive(pocket));
    SetG(var::oxygen, 99);
    // A big bubble also stops at 100, from 99 here, and is used up on contact.
    CInstance* big = Make(object::airBubble, 240, 400);
    RunEvent(code::vnx_Object_airBubble_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, big, player);
    EXPECT_EQ(G(var::oxygen), 100);
    EXPECT_FALSE(Alive(big));
}

TEST_F(Water, AWeedTuftTakesALookWithinFourPixels) {
    std::set<double> looks;
    // Over 60 tufts at this seed, every tuft stays within 4 pixels of 240 with a frame no higher
    // than 3, and all three sprites appear.
    for (int k = 0; k < 60; ++k) {
        CInstance* weed = Make(object::Seaweed, 240, 400);
        EXPECT_LE(std::fabs(B(weed, "x") - 240), 4);
        looks.insert(B(weed, "sprite_index"));
        EXPECT_LE(B(weed, "image_index"), 3);
        Destroy(weed);
    }
    EXPECT_EQ(looks, (std::set<double>{sprite::sprCweed1, sprite::sprCweed2, sprite::sprCweed3}));
}

}  // namespace
