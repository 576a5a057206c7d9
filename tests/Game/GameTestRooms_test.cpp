// The rooms made for testing, for the demo and for the trailer, entered on the
// game's own archive: what each holds, that each runs without a runtime error
// with a camera wherever a player is, the camera stops their markers set, the
// old surface room's well, the trailer's generated level, the filled well and
// the opening wipe in a room without a camera, and the trailer's pool.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Code/Code_Error.h"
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
using gametest::B;
using gametest::CountOf;
using gametest::Rv;
using gametest::SetG;
using gametest::V;

CInstance* FirstOf(int32_t object) {
    return Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(0)}).ToInt32());
}

}  // namespace

class TestRooms : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        Frames(1);
        Reseed(3);
        SetG(g::var::languageJp, 0);
    }
    void TearDown() override {
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    void Enter(int32_t room) {
        CallBuiltinNamed("room_goto", {Rv(room)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, room);
    }
    // The camera's lowest point, as the room's end marker left it.
    static double RoomEnd() {
        CInstance* cam = FirstOf(g::object::camMain);
        return cam ? V(cam, g::var::roomEnd) : -1e300;
    }
};

// Each test room holds what is placed in it and runs 120 frames without a
// runtime error; where a player is, so is a camera, made before the markers.
TEST_F(TestRooms, EveryTestRoomRunsWithItsPlacementsAndACameraWithItsPlayer) {
    struct Count {
        int32_t object;
        int n;
    };
    struct Case {
        int32_t room;
        std::vector<Count> holds;
        double roomEnd;  // the camera's limit from the room's end marker (no camera: -1e300; -2: not checked)
    } const cases[] = {
        {g::room::rmMenuBackup,
         {{g::object::objPlayer_n, 1}, {g::object::roomEndSetter, 1}, {g::object::camLocker, 1}, {g::object::musicDucker, 1},
          {g::object::objTeleportMain, 1}, {g::object::objWell, 1}, {g::object::objTitle, 2}},
         480},
        {g::room::rmDebug, {{g::object::objPlayer_n, 1}, {g::object::roomEndSetter, 1}, {g::object::objThinPlatform, 61}}, 624},
        {g::room::rmTutorialMain,
         {{g::object::objPlayer_n, 1}, {g::object::sideCamLocker, 1}, {g::object::roomEndSetter, 1}, {g::object::fadeReset, 1},
          {g::object::objThinPlatform, 21}, {g::object::objDitherAbove, 1}},
         2560},
        {g::room::rmEndOfDemo,
         {{g::object::objPlayer_n, 1}, {g::object::roomEndSetter, 1}, {g::object::objThinPlatform, 4}, {g::object::objDitherAbove, 1}},
         2560},
        {g::room::rmBossFrog,
         {{g::object::objPlayer_n, 1}, {g::object::roomEndSetter, 1}, {g::object::objThinPlatform, 9}, {g::object::objDitherAbove, 1}},
         1248},
        {g::room::rmEnemyTest, {{g::object::objPlayer_n, 1}, {g::object::objThinPlatform, 10}, {g::object::objDitherAbove, 1}}, -2},
        {g::room::room11, {{g::object::objPlayer_n, 0}, {g::object::objDitherAbove, 1}}, -1e300},
        {g::room::rmWater, {{g::object::objPlayer_n, 0}, {g::object::objDitherAbove, 1}}, -1e300},
        {g::room::rmTrailer,
         {{g::object::objPlayer_n, 1}, {g::object::sideCamLocker, 1}, {g::object::objTitle, 1}, {g::object::objThinPlatform, 13},
          {g::object::objDitherAbove, 1}},
         -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        Enter(c.room);
        for (const Count& k : c.holds) EXPECT_EQ(CountOf(k.object), k.n) << k.object;
        const bool player = CountOf(g::object::objPlayer_n) > 0;
        EXPECT_EQ(CountOf(g::object::camMain) > 0, player);
        if (c.roomEnd != -2) {
            EXPECT_EQ(RoomEnd(), c.roomEnd);
        }
        // The opening wipe of the test levels, over the view from their start.
        if (c.room != g::room::rmMenuBackup && c.room != g::room::rmDebug && c.room != g::room::rmTrailer &&
            c.room != g::room::rmEnemyTest) {
            EXPECT_GE(CountOf(g::object::objEnterDither), 1);
        }
        Frames(119);
        EXPECT_EQ(Room_CurrentIndex, c.room);
        EXPECT_TRUE(Runner_GameRunning());
        EXPECT_EQ(LastErrorText(), "");
        EXPECT_EQ(CountOf(g::object::camMain) > 0, player);
    }
}

// The markers of the tutorial: the side-room lock sits in the middle of the
// left margin, and the restart line lies on the last floor.
TEST_F(TestRooms, TheTutorialsMarkersAndItsRestartAtTheEnd) {
    Enter(g::room::rmTutorialMain);
    CInstance* lock = FirstOf(g::object::sideCamLocker);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(B(lock, "x"), 80);
    CInstance* reset = FirstOf(g::object::fadeReset);
    ASSERT_NE(reset, nullptr);
    // A probe down the middle of the restart line meets the last floor.
    EXPECT_GE(CallBuiltinNamed("collision_line", {Rv(240), Rv(B(reset, "y") - 8), Rv(240), Rv(B(reset, "y") + 24),
                                                  Rv(g::object::objWall_n), Rv(0), Rv(0)})
                  .ToReal(),
              0);
    EXPECT_GE(CallBuiltinNamed("collision_point", {Rv(240), Rv(B(reset, "y")), Rv(g::object::fadeReset), Rv(0), Rv(0)}).ToReal(),
              0);
}

// Debug key 7 leads from a level to the end of the demo, where the player has
// a camera that stops at the room's end marker.
TEST_F(TestRooms, DebugKey7LeadsToTheEndOfTheDemoWithAPlayerAndItsCamera) {
    const std::pair<int32_t, double> run[] = {{g::var::area, 1}, {g::var::level, 1}, {g::var::firstBoot, 2}, {g::var::playerHp, 4},
                                              {g::var::g_cameraHeight, 284}};
    for (const auto& [slot, value] : run) SetG(slot, value);
    Enter(g::room::rmMain);
    CInstance* player = FirstOf(g::object::objPlayer_n);
    ASSERT_NE(player, nullptr);
    SetG(g::var::debugMode, 1);
    gametest::RunEvent(g::code::vnx_Object_objPlayer_n_KeyPress_55, player);
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, g::room::rmEndOfDemo);
    ASSERT_EQ(CountOf(g::object::objPlayer_n), 1);
    ASSERT_EQ(CountOf(g::object::camMain), 1);
    EXPECT_EQ(RoomEnd(), 2736 - 176);
    Frames(120);
    EXPECT_EQ(LastErrorText(), "");
    EXPECT_EQ(Room_CurrentIndex, g::room::rmEndOfDemo);
}

// The old surface room's well works as the surface wells do: its markers sit
// at the surface rooms' offsets from the well, the camera stops where the
// locker looks, and a frozen player at the entrance goes down the shaft into
// the play menu once the title has opened the entrance.
TEST_F(TestRooms, TheOldSurfaceRoomsWellLeadsDownToThePlayMenu) {
    Enter(g::room::rmMenuBackup);
    CInstance* locker = FirstOf(g::object::camLocker);
    CInstance* ducker = FirstOf(g::object::musicDucker);
    CInstance* entrance = FirstOf(g::object::objTeleportMain);
    ASSERT_TRUE(locker && ducker && entrance);
    EXPECT_EQ(V(locker, g::var::pointerx), 1216 + 56);
    EXPECT_EQ(V(locker, g::var::pointery), 544 - 64);
    EXPECT_FLOAT_EQ(B(locker, "image_xscale"), 1.8f);
    EXPECT_FLOAT_EQ(B(locker, "image_yscale"), 2.5f);
    EXPECT_EQ(RoomEnd(), V(locker, g::var::pointery));
    EXPECT_EQ(B(ducker, "x"), 1216 + 16);
    EXPECT_EQ(B(ducker, "image_xscale"), 0.5);
    EXPECT_EQ(B(entrance, "x"), 1216 - 32);
    EXPECT_EQ(B(entrance, "y"), 544 + 128);
    EXPECT_FLOAT_EQ(B(entrance, "image_xscale"), 1.3f);
    // The player dropped onto the entrance, the title's permission given.
    CInstance* player = FirstOf(g::object::objPlayer_n);
    ASSERT_NE(player, nullptr);
    for (auto [builtin, slot, value] : {std::tuple{"x", g::var::xx, 1270.0}, {"y", g::var::yy, 676.0}}) {
        gametest::SetB(player, builtin, value);
        gametest::Set(player, slot, value);  // the player moves through its exact position
    }
    gametest::Set(entrance, g::var::titleOk, 1);
    for (int frame = 0; frame < 200 && Room_CurrentIndex == g::room::rmMenuBackup; ++frame) Frames(1);
    EXPECT_EQ(Room_CurrentIndex, g::room::rmPlayMenu);
    EXPECT_EQ(LastErrorText(), "");
}

// The trailer room's builder lays its three-chunk level below the prepared
// part: its plan has no side rooms (rightRoom -1), which must not end the game.
TEST_F(TestRooms, TheTrailerBuildsItsShortLevelBelowThePreparedPart) {
    Enter(g::room::rmTrailer);
    CInstance* builder = FirstOf(g::object::objBuilder);
    ASSERT_NE(builder, nullptr);
    const double start = B(builder, "y");
    const double camera = CallBuiltinNamed("view_get_camera", {Rv(0)}).ToReal();
    for (CInstance* cam = FirstOf(g::object::parentCamera); cam; cam = FirstOf(g::object::parentCamera))
        CallBuiltinNamed("instance_destroy", {Rv(cam->id)});
    // The view goes down with the build so the builder keeps building.
    for (int frame = 0; frame < 600 && Runner_GameRunning() && V(builder, g::var::endReached) < 0.5; ++frame) {
        CallBuiltinNamed("camera_set_view_pos", {Rv(camera), Rv(160), Rv(B(builder, "y") - 200)});
        Frames(1);
    }
    EXPECT_TRUE(Runner_GameRunning());
    EXPECT_EQ(LastErrorText(), "");
    EXPECT_EQ(V(builder, g::var::endReached), 1);
    EXPECT_GT(B(builder, "y"), start);
    EXPECT_EQ(V(builder, g::var::rightRoomMade), 0);
}

// The filled well: the same rim as the well, solid on both sides, the opening
// between open, and no title of its own.
TEST_F(TestRooms, TheFilledWellHasTheRimAndNoTitle) {
    Enter(g::room::rmGroundDouble);
    CInstance* fill = FirstOf(g::object::wellFill);
    ASSERT_NE(fill, nullptr);
    const double x = B(fill, "x"), y = B(fill, "y");
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 512);
    for (double dx : {-8.0, 7.0, 16.0, 23.0, 88.0, 103.0, 112.0, 119.0})
        EXPECT_GE(CallBuiltinNamed("collision_point", {Rv(x + dx), Rv(y), Rv(g::object::objInvisWall), Rv(0), Rv(0)}).ToReal(),
                  100000)
            << dx;
    for (double dx : {24.0, 56.0, 87.0})
        EXPECT_LT(CallBuiltinNamed("collision_point", {Rv(x + dx), Rv(y), Rv(g::object::objInvisWall), Rv(0), Rv(0)}).ToReal(), 0)
            << dx;
    // A filled well made anywhere brings no title with it.
    const int titles = CountOf(g::object::objTitle);
    gametest::Make(g::object::wellFill, 2000, 900);
    EXPECT_EQ(CountOf(g::object::objTitle), titles);
    EXPECT_EQ(CountOf(g::object::objInvisWall) > 0, true);
}

// The opening wipe in a room without a camera keeps its own x and slides down;
// with a camera it keeps to the camera's x.
TEST_F(TestRooms, TheOpeningWipeKeepsItsOwnXWithoutACamera) {
    Enter(g::room::room11);
    ASSERT_EQ(CountOf(g::object::parentCamera), 0);
    CInstance* wipe = gametest::Make(g::object::objEnterDither, 123, 0);
    ASSERT_NE(wipe, nullptr);
    EXPECT_EQ(B(wipe, "x"), 123);
    const double y = B(wipe, "y");
    gametest::RunEvent(g::code::vnx_Object_objEnterDither_Step_0, wipe);
    EXPECT_EQ(B(wipe, "x"), 123);
    EXPECT_EQ(B(wipe, "y"), y + 16);
    EXPECT_EQ(LastErrorText(), "");
    CInstance* cam = gametest::Make(g::object::camMain, 300, 400);
    ASSERT_NE(cam, nullptr);
    gametest::RunEvent(g::code::vnx_Object_objEnterDither_Step_0, wipe);
    EXPECT_EQ(B(wipe, "x"), B(cam, "x"));
}

// The trailer's pool: a row of 23 water tops across the hall at the foot of
// the prepared shaft, between two side walls, over a floor of boxes the
// player shoots through into the level below. At the first end of step each
// top fills its column down to the boxes and takes the look of its place;
// a player in it is in water, above it not.
TEST_F(TestRooms, TheTrailersPoolFillsDownToItsFloorOfBoxes) {
    Enter(g::room::rmTrailer);
    Frames(1);
    std::vector<CInstance*> tops = gametest::All(g::object::objWaterTop_n);
    std::sort(tops.begin(), tops.end(), [](CInstance* a, CInstance* b) { return B(a, "x") < B(b, "x"); });
    ASSERT_EQ(tops.size(), 23u);
    for (size_t k = 0; k < tops.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(B(tops[k], "x"), 104 + 16 * double(k));
        EXPECT_EQ(B(tops[k], "y"), 2720);
        EXPECT_EQ(V(tops[k], g::var::initialCheck), 1);
        const double frame = B(tops[k], "image_index");
        if (k == 0) EXPECT_EQ(frame, 0) << "a wall on its left";
        else if (k == tops.size() - 1) EXPECT_EQ(frame, 1) << "a wall on its right";
        else EXPECT_TRUE(frame == 2 || frame == 3) << frame;
    }
    // Three cells under each top, the lowest resting on the boxes.
    std::map<double, std::vector<double>> columns;
    for (CInstance* cell : gametest::All(g::object::objWaterUnder_n)) columns[B(cell, "x")].push_back(B(cell, "y"));
    ASSERT_EQ(columns.size(), 23u);
    for (auto& [x, ys] : columns) {
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(ys, (std::vector<double>{2736, 2752, 2768})) << x;
        const SValue below = CallBuiltinNamed("instance_position", {Rv(x), Rv(2784), Rv(g::object::objBox_n)});
        EXPECT_GE(below.ToReal(), 100000) << x;
    }
    CInstance* player = FirstOf(g::object::objPlayer_n);
    ASSERT_NE(player, nullptr);
    for (const auto& [y, wet] : {std::pair{2600.0, false}, std::pair{2756.0, true}}) {
        gametest::SetB(player, "y", y);
        gametest::Set(player, g::var::yy, y);
        gametest::Set(player, g::var::inWater, 0);
        SetG(g::var::gInWater, 0);
        gametest::RunScript(g::code::vnx_Script_scrCheckInWater, player);
        EXPECT_EQ(V(player, g::var::inWater) == 1, wet) << y;
    }
    EXPECT_EQ(LastErrorText(), "");
}
