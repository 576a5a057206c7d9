// The flying shots on the headless runner: the ranged bullets of six guns and
// the drone's, the laser beam and its trail, the piercing, rocket and bouncing
// bullets, and the enemies' projectiles (directed bullets, the boss's ball,
// bones, spores and the staff strike), each made directly with what its
// shooter would set. Stand-in enemies and walls are plain instances with a
// 16 x 16 box.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "GameAccess.h"
#include "GameFixture.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Variable/Variable_Main.h"

namespace {

using namespace game;
using gametest::B;
using gametest::Global;
using gametest::RunEvent;
using gametest::RunScript;
using gametest::Rv;
using gametest::SetB;
using gametest::SetG;

// G reads a global slot as a real number, at an array index when one is given.
double G(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Global(slot, index).ToReal(); }
// V reads an instance variable by slot. It returns 0 when the value is unset or undefined, so
// tests can compare fields that the object never assigned without first checking their kind.
double V(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    Variable_GetOnInstance(instance, 100000 + slot, index, &out);
    return out.Kind() == VALUE_UNSET || out.Kind() == VALUE_UNDEFINED ? 0 : out.ToReal();
}
// Set writes a real number into an instance variable slot, at an array index when one is given.
void Set(CInstance* instance, int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) {
    const SValue v = Rv(value);
    Variable_SetValue(instance, 100000 + slot, index, &v);
}
// SetGAt writes one element of a global array. The tests use it for entries 0 and 1 of
// pBulSpecial.
void SetGAt(int32_t slot, int32_t index, double value) {
    const SValue v = Rv(value);
    Variable_SetValue(g_pGlobal, 100000 + slot, index, &v);
}

// Ids of what a test made, so a gone instance is asked after by id only.
std::map<const CInstance*, int32_t> g_made;
// Make creates the instance through instance_create_depth at depth 0 and finds it by the id that
// call returns. When the id map does not find it, nothing is recorded and null is returned.
CInstance* Make(int32_t object, double x, double y) {
    const SValue id = CallBuiltinNamed("instance_create_depth", {Rv(x), Rv(y), Rv(0), Rv(object)});
    CInstance* made = Instance_IdMap.Find(id.ToInt32());
    // Keeping the id lets Alive ask about an instance by id after it has been destroyed, without
    // reading through the pointer.
    if (made) g_made[made] = made->id;
    return made;
}
// All collects every instance of the object through instance_number and instance_find, and drops
// ids the map cannot resolve.
std::vector<CInstance*> All(int32_t object) {
    std::vector<CInstance*> found;
    const int n = int(CallBuiltinNamed("instance_number", {Rv(object)}).ToReal());
    for (int i = 0; i < n; ++i)
        if (CInstance* p = Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(i)}).ToInt32())) found.push_back(p);
    // Sorting by ascending id makes indexes stable, so a test can name made[0] or trail[0] and get
    // the same instance from one run to the next.
    std::sort(found.begin(), found.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
    return found;
}
// Alive asks instance_exists with the id that Make recorded. An instance that was not made through
// Make falls back to its own id field.
bool Alive(const CInstance* instance) {
    const auto made = g_made.find(instance);
    const double id = made != g_made.end() ? made->second : instance->id;
    return CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool();
}
// Destroy goes through instance_destroy by id rather than touching the instance directly.
void Destroy(CInstance* instance) { CallBuiltinNamed("instance_destroy", {Rv(instance->id)}); }
// Clear takes a full list of each object's instances before destroying any of them, so destroying
// does not disturb the walk over the list.
void Clear(std::initializer_list<int32_t> objects) {
    for (int32_t o : objects)
        for (CInstance* i : All(o)) Destroy(i);
}
// A stand-in with a 16 x 16 box centred on its position.
CInstance* Square(int32_t object, double x, double y) {
    // The sprite and mask are both set to mask16, so collisions use the 16 x 16 box. x and y are
    // written again afterwards, so the instance sits at the requested point whatever its creation
    // left there.
    CInstance* p = Make(object, x, y);
    SetB(p, "sprite_index", sprite::mask16);
    SetB(p, "mask_index", sprite::mask16);
    SetB(p, "x", x);
    SetB(p, "y", y);
    return p;
}
CInstance* Enemy(double x, double y, double ehp) {
    CInstance* e = Square(object::subparentEnemy, x, y);
    Set(e, var::ehp, ehp);
    Set(e, var::bulletThrough, 0);
    Set(e, var::bulletImmune, 0);
    Set(e, var::hitDmg, 0);
    return e;
}
// Effects returns the parentNoloopFx instances whose sprite_index equals the given sprite, in id
// order.
std::vector<CInstance*> Effects(double sprite) {
    std::vector<CInstance*> out;
    for (CInstance* fx : All(object::parentNoloopFx))
        if (B(fx, "sprite_index") == sprite) out.push_back(fx);
    return out;
}

// ---- the drawing recorder: circles and colours -----------------------------------------------

struct SDraw {
    // call holds the name of the replaced builtin, so the draw test can tell circles from colour
    // changes.
    std::string call;
    // args holds every argument converted to a real. For draw_circle, entry 2 is the radius.
    std::vector<double> args;
};
// g_draws holds the log in call order. It is cleared in SetUp and again just before the draw event
// under test.
std::vector<SDraw> g_draws;
// RecordCircle stands in for draw_circle. It records all the arguments and returns 0 without
// drawing.
void RecordCircle(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SDraw d{"draw_circle", {}};
    for (int i = 0; i < argc; ++i) d.args.push_back(args[i].ToReal());
    g_draws.push_back(d);
    result.SetReal(0);
}
void RecordColour(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // When called with no arguments, the colour is logged as -1.
    g_draws.push_back({"draw_set_colour", {argc > 0 ? args[0].ToReal() : -1}});
    result.SetReal(0);
}

// The routines these shots run that must all be written: their stubs log
// "unimplemented" when they run.
const char* const kOwned[] = {"bulletRanged", "Shockwave",  "bulletDrone",   "bulletLaser",     "fxLaserTrail",
                              "bulletPierce", "bulletRocket", "bulletBounce", "enmbul1",         "enmBulRanged",
                              "pooferBullet", "bossLargeBullet", "bulletEnmBone", "Spore",       "enemyBulletAni"};
// OwnedStubs keeps each logged stub name that begins with "vnx_Object_" followed by an owned name
// and "_". The trailing underscore stops "Spore" from matching a longer object name. An empty
// result means none of these objects' events fell through to a stub.
std::vector<std::string> OwnedStubs() {
    std::vector<std::string> out;
    for (const SStubCall& c : g_stubCalls)
        for (const char* name : kOwned)
            if (c.name.find(std::string("vnx_Object_") + name + "_") == 0) out.push_back(c.name);
    return out;
}

// The fixture starts the game and empties the room. It records the camera's view rectangle, so
// every test places its instances as offsets from m_left and m_top.
class GameProjectiles : public GameStart {
protected:
    // SetUp runs one frame so the room exists, clears it, and runs twelve more frames. It then
    // reseeds with 7 so random draws repeat from run to run, zeroes the mode flags, and gives the
    // player ammo and health.
    void SetUp() override {
        GameStart::SetUp();
        g_made.clear();
        g_draws.clear();
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        // Run_FrameWaiting is turned off here for the test and turned back on in TearDown.
        Run_FrameWaiting = false;
        Frames(1);
        // No scenery, wall, prop or player of the room in the way; the camera,
        // with nobody to follow, settles at the room's top first.
        Clear({object::objPlayer_n, object::parentWall, object::parentThinwall, object::parentPBullet, object::subparentEnemy,
               object::parentShootableThing, object::objGrass, object::groundTrees, object::objTree, object::objWell,
               object::camLocker});
        Frames(12);
        // A fixed seed makes random spreads, speeds and directions repeat between runs.
        Reseed(7);
        SetG(var::wallTile, sprite::sprTile1);
        for (int32_t slot : {var::area, var::glitchMode, var::pTimeStop, var::pugLasersight, var::pugLeak, var::pugChainReaction,
                             var::pugGemPop, var::lowSpec, var::ending, var::gInWater, var::bossDead, var::playerDamaged,
                             var::death, var::pugTime})
            SetG(slot, 0);
        SetG(var::ammo, 8);
        SetG(var::stammo, 8);
        SetG(var::playerHp, 4);
        SetG(var::playerHpMax, 4);
        const SValue camera = CallBuiltinNamed("view_get_camera", {Rv(0)});
        // The view is read only after the settling frames, so the rectangle matches where the
        // camera stays during the test.
        m_top = CallBuiltinNamed("camera_get_view_y", {camera}).ToReal();
        m_left = CallBuiltinNamed("camera_get_view_x", {camera}).ToReal();
        m_width = CallBuiltinNamed("camera_get_view_width", {camera}).ToReal();
        m_height = CallBuiltinNamed("camera_get_view_height", {camera}).ToReal();
        // The logs are cleared last, so routines run during set-up never count against a test's
        // checks.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    void TearDown() override {
        // A test that leaves a room change pending fails here before the game is torn down.
        EXPECT_EQ(Run_PendingRoom, ROOM_NONE) << "the test's room stays";
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // Shooter makes a player with its aim, leg, burst, jet and charge state zeroed and the sfxGunM
    // sound. The global player position plx and ply is set to match, since enemy shots and helpers
    // read those globals.
    CInstance* Shooter(double x, double y) {
        CInstance* p = Make(object::objPlayer_n, x, y);
        Set(p, var::shootLeg, -1);
        Set(p, var::aimAngle, 0);
        Set(p, var::ysp, 0);
        Set(p, var::burstCount, 0);
        Set(p, var::jetFrame, 0);
        Set(p, var::noChargeMsg, 0);
        Set(p, var::nonAuto, 0);
        Set(p, var::sndsnd, sound::sfxGunM);
        SetG(var::plx, x);
        SetG(var::ply, y);
        return p;
    }
    // Gun sets the gun type and level, then runs bStatUpdate on the first controller so the pBul*
    // globals describe that gun. The ASSERT returns from Gun early when no controller exists.
    void Gun(double type, double level) {
        SetG(var::pGunType, type);
        SetG(var::pGunLevel, level);
        const std::vector<CInstance*> controller = All(object::objControlerN);
        ASSERT_FALSE(controller.empty());
        RunScript(code::vnx_Script_bStatUpdate, controller[0], {Rv(type), Rv(level)});
    }
    // These are the camera view's top, left, width and height, read once in SetUp.
    double m_top = 0, m_left = 0, m_width = 0, m_height = 0;
};

// The steps a ranged bullet moves, from its starting speed and range timer:
// full speed until the timer's frame, then x0.8 a step; closing from the first
// step below 3.
struct Flight {
    std::vector<double> moves;
    int closingStep = -1;  // 1-based
};
// ExpectedFlight lists the move for each step. Worked example with speed 7 and timer 16: steps 1
// to 15 move 7, then steps 16 to 19 move 5.6, 4.48, 3.584 and 2.8672, so closingStep is 19. A
// timer of 0 or less never slows the bullet.
Flight ExpectedFlight(double speed, double timer, int steps) {
    Flight f;
    for (int step = 1; step <= steps; ++step) {
        // The slowdown starts on the timer's own step, and it is applied before that step's move
        // is recorded.
        if (timer > 0 && step >= timer) speed *= 0.8;
        // Closing is judged on the speed the step actually moves, after any slowdown. It stays -1
        // when the speed never falls below 3.
        if (speed < 3 && f.closingStep < 0) f.closingStep = step;
        f.moves.push_back(speed);
    }
    return f;
}

// ---- ranged bullets ----------------------------------------------------------------------------

TEST_F(GameProjectiles, RangedBulletsFlyTheirGunsRangeThenSlowAndClose) {
    // Type 2 is not in this list. The laser tests further down use Gun(2, 0) together with
    // bulletLaser.
    for (double type : {0.0, 1.0, 3.0, 4.0, 5.0, 6.0}) {
        for (double level : {0.0, 1.0}) {
            SCOPED_TRACE("gun " + std::to_string(int(type)) + " level " + std::to_string(int(level)));
            // Bullets left over from the previous gun are removed, so none of them hits or blocks
            // the new one.
            Clear({object::parentPBullet});
            Gun(type, level);
            // pBulSpecial entry 0 is the most the starting speed may lose, and entry 1 is the
            // range timer.
            const double gunSpeed = G(var::pBulSpeed), loss = G(var::pBulSpecial, 0), timer = G(var::pBulSpecial, 1);
            CInstance* b = Make(object::bulletRanged, m_left + 40, m_top - 90);
            ASSERT_NE(b, nullptr);
            // A straight-down direction with no spread makes each step's y change equal the whole
            // speed.
            Set(b, var::bDir, 270);
            Set(b, var::bdirRand, 0);
            EXPECT_EQ(V(b, var::bWave), 0);
            EXPECT_EQ(B(b, "alarm", 0), timer);
            EXPECT_EQ(B(b, "sprite_index"), G(var::pBulSprite));
            // The starting speed must lie between gunSpeed - loss and gunSpeed.
            const double speed = V(b, var::bSpeed);
            EXPECT_LE(speed, gunSpeed);
            EXPECT_GE(speed, gunSpeed - loss);
            const double imgSp = V(b, var::imgSp);
            const double frames = CallBuiltinNamed("sprite_get_number", {Rv(B(b, "sprite_index"))}).ToReal();
            // image_speed stays 0 in flight and becomes imgSp once the bullet starts closing.
            // imgSp itself must lie between 0.4 and 0.6.
            EXPECT_GE(imgSp, 0.4);
            EXPECT_LE(imgSp, 0.6);
            const Flight f = ExpectedFlight(speed, timer, 80);
            double y = B(b, "y");
            int step = 0;
            // Alive is checked before and after each frame, because the bullet may finish closing
            // in any frame.
            for (; step < 80 && Alive(b); ++step) {
                Frames(1);
                if (!Alive(b)) break;
                EXPECT_NEAR(B(b, "y") - y, f.moves[size_t(step)], 1e-4) << "step " << step + 1;
                y = B(b, "y");
                EXPECT_NEAR(B(b, "image_speed"), step + 1 >= f.closingStep ? imgSp : 0, 1e-6) << "step " << step + 1;
            }
            // Closed once its animation has played.
            EXPECT_FALSE(Alive(b));
            // The bullet cannot vanish before closing, and at most one step after its animation
            // has played. For example, a 4-frame sprite at 0.5 allows closingStep + 8 + 1.
            EXPECT_GE(step + 1, f.closingStep);
            EXPECT_LE(step + 1, f.closingStep + int(std::ceil(frames / imgSp)) + 1);
        }
    }
    // None of the owned objects may have fallen through to a stub, and no error may have been
    // raised.
    EXPECT_EQ(OwnedStubs(), std::vector<std::string>{});
    EXPECT_EQ(LastErrorText(), "");
}

// With the laser sight, a positive timer gains 4: 12 becomes 16 and 13 becomes 17. Without the
// sight, or with a timer of 0 or less, the alarm equals the timer. decTimer must always match
// alarm 0.
TEST_F(GameProjectiles, RangeTimersFollowTheLaserSightAndTheirSign) {
    Gun(0, 0);
    struct Case {
        double timer, sight, alarm;
    } const cases[] = {{12, 1, 16}, {13, 1, 17}, {12, 0, 12}, {0, 1, 0}, {-3, 0, -3}};
    for (const Case& c : cases) {
        SetGAt(var::pBulSpecial, 1, c.timer);
        // A loss of 0 keeps the starting speed at the gun's own speed.
        SetGAt(var::pBulSpecial, 0, 0);
        SetG(var::pugLasersight, c.sight);
        CInstance* b = Make(object::bulletRanged, m_left + 40, m_top + 20);
        EXPECT_EQ(B(b, "alarm", 0), c.alarm) << c.timer;
        EXPECT_EQ(V(b, var::decTimer), c.alarm) << c.timer;
        Destroy(b);
    }
    // A timer of 0 or less never runs out: the bullet keeps its speed.
    SetGAt(var::pBulSpecial, 1, 0);
    SetG(var::pugLasersight, 0);
    // Both bulletRanged and Shockwave must hold speed 8 for 30 frames without starting to
    // decelerate.
    for (int32_t object : {object::bulletRanged, object::Shockwave}) {
        CInstance* b = Make(object, m_left + 40, m_top - 90);
        Set(b, var::bDir, 270);
        Set(b, var::bdirRand, 0);
        Frames(30);
        EXPECT_TRUE(Alive(b));
        EXPECT_EQ(V(b, var::bSpeed), 8);
        EXPECT_EQ(V(b, var::decelerate), 0);
        Destroy(b);
    }
    // Starting below 3, it closes in its first step whatever its timer.
    SetGAt(var::pBulSpecial, 1, 30);
    CInstance* slow = Make(object::bulletRanged, m_left + 40, m_top + 20);
    // The speed is overwritten after creation, with the timer at 30, so closing can only come from
    // the speed being below 3.
    Set(slow, var::bSpeed, 2);
    Set(slow, var::bDir, 270);
    Frames(1);
    EXPECT_EQ(V(slow, var::animation), 1);
    // Twelve frames are enough for the closing animation to end and remove it.
    Frames(12);
    EXPECT_FALSE(Alive(slow));
}

TEST_F(GameProjectiles, DroneBulletsFlyTheirOwnStatsAndTheirCreatorsOverrides) {
    struct Case {
        const char* what;
        double speed;  // what the creator leaves
    } const cases[] = {{"as made", 7}, {"sped up", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gun(1, 1) is set before each bullet is made, so any gun stat leaking into the drone
        // bullet would show in its sprite, damage or alarm.
        Gun(1, 1);  // the gun's stats must not reach it
        CInstance* b = Make(object::bulletDrone, m_left + 40, m_top - 90);
        EXPECT_EQ(B(b, "sprite_index"), sprite::sprBulScatter1);
        EXPECT_EQ(V(b, var::bdmg), 4);
        EXPECT_EQ(V(b, var::bdirRand), 0);
        EXPECT_EQ(B(b, "alarm", 0), 16);
        Set(b, var::bDir, 270);
        Set(b, var::bSpeed, c.speed);
        // The expected flight uses the drone bullet's own timer of 16, not the gun's.
        const Flight f = ExpectedFlight(c.speed, 16, 40);
        double y = B(b, "y");
        for (int step = 0; step < 40 && Alive(b); ++step) {
            Frames(1);
            // Moves after the bullet passes the view's bottom edge are not compared.
            if (!Alive(b) || B(b, "y") > m_top + m_height) break;
            EXPECT_NEAR(B(b, "y") - y, f.moves[size_t(step)], 1e-4) << "step " << step + 1;
            EXPECT_NEAR(B(b, "image_speed"), step + 1 >= f.closingStep ? 0.5 : 0, 1e-6) << "step " << step + 1;
            y = B(b, "y");
        }
        if (c.speed == 7) { EXPECT_EQ(f.closingStep, 19) << "5.6, 4.48, 3.584, then 2.8672 closes"; }
        // The sped-up bullet may already be gone, so it is destroyed only if it still exists.
        if (Alive(b)) Destroy(b);
    }
    // The written creators: the drone, a popped gem and a chain-reaction box.
    Clear({object::parentPBullet});
    // The drone's alarm 0 is run directly, which makes the first drone bullet.
    CInstance* drone = Make(object::objDrone, m_left + 40, m_top + 40);
    RunEvent(code::vnx_Object_objDrone_Alarm_0, drone);
    SetG(var::pugGemPop, 1);
    SetG(var::plx, m_left + 60);
    SetG(var::ply, m_top + 120);
    Set(drone, var::obtainable, 1);  // the gem's own flag, read from the caller
    // scrGainGem runs with the drone as its caller, so the obtainable flag set on the drone is the
    // one it reads.
    RunScript(code::vnx_Script_scrGainGem, drone, {Rv(3)});
    SetG(var::pugChainReaction, 1);
    // This frame runs between the gem and the box, so the box's bullet, made afterwards, has not
    // stepped yet and allSet stays 0.
    Frames(1);
    CInstance* box = Make(object::objBox_n, m_left + 100, m_top + 100);
    Set(box, var::wallHp, 0);
    // A box with wallHp 0 and the chain-reaction flag makes the third bullet in its step.
    RunEvent(code::vnx_Object_objBox_n_Step_0, box);
    // In id order the bullets come from the drone, the popped gem and the box. The gem's and the
    // box's bullets carry damage 20.
    const std::vector<CInstance*> made = All(object::bulletDrone);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(V(made[0], var::bDir), 270);
    EXPECT_NEAR(V(made[1], var::bDir), 90, 2);
    EXPECT_EQ(V(made[1], var::bdmg), 20);
    EXPECT_EQ(V(made[2], var::bdmg), 20);
    EXPECT_EQ(V(made[0], var::allSet), 1) << "aimed in its first step";
    EXPECT_EQ(V(made[2], var::allSet), 0);
    EXPECT_EQ(OwnedStubs(), std::vector<std::string>{});
}

TEST_F(GameProjectiles, EveryGunHurtsAStandInAndLeavesNoBulletBehind) {
    for (double type = 0; type <= 6; ++type) {
        for (double level : {0.0, 1.0}) {
            SCOPED_TRACE("gun " + std::to_string(int(type)) + " level " + std::to_string(int(level)));
            // The player is cleared as well, because the previous iteration destroyed its own
            // shooter.
            Clear({object::parentPBullet, object::subparentEnemy, object::objPlayer_n, object::fxLaserTrail});
            CInstance* p = Shooter(m_left + 80, m_top + 30);
            Gun(type, level);
            CInstance* enemy = Enemy(m_left + 80, m_top + 80, 1000);
            // stammo is refilled to 8 before each shot.
            SetG(var::stammo, 8);
            RunScript(code::vnx_Script_scrPlayerShootN, p);
            Destroy(p);  // no more shots, no player in the way
            Frames(12);
            EXPECT_LT(V(enemy, var::ehp), 1000);
            EXPECT_GT(V(enemy, var::hitDmg), 0);
            // After 240 more frames, every bullet and laser trail the gun made must have ended by
            // itself.
            Frames(240);
            EXPECT_EQ(All(object::parentPBullet).size(), 0u);
            EXPECT_EQ(All(object::fxLaserTrail).size(), 0u);
        }
    }
    EXPECT_EQ(OwnedStubs(), std::vector<std::string>{});
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the laser ---------------------------------------------------------------------------------

TEST_F(GameProjectiles, TheLaserBeamsToItsStopAndLaysItsTrail) {
    const double x = m_left + 80, y0 = m_top + 20;
    Gun(2, 0);
    SetG(var::pBulAccuracy, 0);
    // An empty shaft: the beam ends at the first probe below the view.
    CInstance* laser = Make(object::bulletLaser, x + 0.4, y0 + 0.6);
    EXPECT_EQ(B(laser, "x"), x);
    EXPECT_EQ(B(laser, "y"), y0 + 1);
    Set(laser, var::bDir, 270);
    RunEvent(code::vnx_Object_bulletLaser_Step_0, laser);
    // The beam probes in 8-pixel steps until it passes the view's bottom. For example, if the
    // bottom is 100 below the start, reach is floor(100 / 8) * 8 + 8 = 104.
    const double start = y0 + 1, reach = std::floor((m_top + m_height - start) / 8) * 8 + 8;
    EXPECT_EQ(V(laser, var::d2wy), reach);
    EXPECT_EQ(B(laser, "y"), start + reach);
    std::vector<CInstance*> trail = All(object::fxLaserTrail);
    // There is one trail piece per 8 pixels plus one at the start, so 104 / 8 + 1 = 14.
    ASSERT_EQ(trail.size(), size_t(reach / 8 + 1));
    EXPECT_EQ(B(trail[0], "y"), start);
    EXPECT_EQ(B(trail[0], "image_angle"), 360);
    EXPECT_EQ(B(trail[0], "sprite_index"), sprite::spLaserTrail5);
    for (size_t i = 0; i < trail.size(); ++i)
        EXPECT_EQ(B(trail[i], "image_index"), std::max(0.0, 8 - 0.25 * double(i))) << i;
    EXPECT_EQ(V(laser, var::wallMet), 1);
    EXPECT_TRUE(Alive(laser)) << "culled only once more than 32 below the view";

    // The first beam's frames by its length, later beams 4: a piercing wave
    // beam stops at a box, survives, and beams again from inside it.
    struct Frame {
        // boxAt is how far the box's centre sits below the laser's start.
        double boxAt;  // box centre below the start
        // first is the image_index of the first trail piece, which grows with the beam's length.
        double first;
    } const frames[] = {{12, 2}, {60, 5}, {150, 8}};
    for (const Frame& f : frames) {
        Clear({object::parentPBullet, object::fxLaserTrail, object::parentWall, object::parentNoloopFx});
        CInstance* box = Make(object::objBox_n, x, y0 + f.boxAt);
        // The box gets hit points to spare, so it survives and the second beam starts from inside
        // it.
        Set(box, var::wallHp, 1000);
        CInstance* l = Make(object::bulletLaser, x, y0);
        Set(l, var::bDir, 270);
        Set(l, var::bWave, 1);
        Set(l, var::bConsistent, 1);
        RunEvent(code::vnx_Object_bulletLaser_Step_0, l);
        const double d = std::fabs(V(l, var::d2wy));
        // The box's 16 x 16 mask puts its top 8 above its centre.
        EXPECT_EQ(d, f.boxAt - 8) << "stopped at the box's top";
        EXPECT_EQ(B(All(object::fxLaserTrail)[0], "image_index"), f.first) << f.boxAt;
        // One beam takes 25 from the box.
        EXPECT_EQ(V(box, var::wallHp), 975);
        // The first beam's trail is cleared, so the loop below sees only the second beam's pieces.
        Clear({object::fxLaserTrail});
        RunEvent(code::vnx_Object_bulletLaser_Step_0, l);
        ASSERT_TRUE(Alive(l));
        for (CInstance* t : All(object::fxLaserTrail)) EXPECT_EQ(B(t, "image_index"), 4);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameProjectiles, TheLaserStopsAtWallsAndThingsAndRefinesItsSteps) {
    const double x = m_left + 80, y0 = m_top + 20;
    Gun(2, 0);
    struct Case {
        const char* what;
        // block is the object placed 64 pixels below the laser.
        int32_t block;
        double wave, pierce, explode, thingHp;
        bool alive;
        size_t flashes, explosions;
        // hpAfter is the wallHp expected for a box, or the objHp expected for a prop. A live prop
        // with 30 ends at 30 - 25 = 5.
        double hpAfter;
    } const cases[] = {
        {"ordinary wall", object::objWall_n, 0, 0, 0, 0, false, 1, 0, 0},
        {"exploding at a wall", object::objWall_n, 0, 0, 1, 0, false, 1, 1, 0},
        {"box", object::objBox_n, 0, 0, 0, 0, false, 0, 0, 1 - 25},
        {"piercing a box", object::objBox_n, 0, 1, 0, 0, true, 0, 0, 1 - 25},
        {"live prop", object::parentShootableThing, 0, 0, 0, 30, false, 0, 0, 5},
        {"spent prop passed", object::parentShootableThing, 0, 0, 0, 0, true, 0, 0, 0},
        {"wave stops at a spent prop", object::parentShootableThing, 1, 0, 0, 0, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear({object::parentPBullet, object::fxLaserTrail, object::parentWall, object::parentNoloopFx,
               object::parentShootableThing});
        CInstance* block = c.block == object::parentShootableThing ? Square(c.block, x, y0 + 64) : Make(c.block, x, y0 + 64);
        if (c.block == object::parentShootableThing) Set(block, var::objHp, c.thingHp);
        CInstance* l = Make(object::bulletLaser, x, y0);
        Set(l, var::bDir, 270);
        Set(l, var::bdirRand, 0);
        Set(l, var::bWave, c.wave);
        Set(l, var::bConsistent, c.pierce);
        Set(l, var::bExplode, c.explode);
        RunEvent(code::vnx_Object_bulletLaser_Step_0, l);
        EXPECT_EQ(Alive(l), c.alive);
        EXPECT_EQ(Effects(sprite::sprFlashBall).size(), c.flashes);
        EXPECT_EQ(All(object::bulletExplosion1).size(), c.explosions);
        if (c.block == object::objBox_n) { EXPECT_EQ(V(block, var::wallHp), c.hpAfter); }
        if (c.block == object::parentShootableThing) { EXPECT_EQ(V(block, var::objHp), c.hpAfter); }
        if (c.flashes) {
            EXPECT_EQ(B(Effects(sprite::sprFlashBall)[0], "depth"), -10000);
            EXPECT_LE(V(l, var::d2wy), 64 - 8 + 1) << "stopped at the wall's top";
        }
    }
    // At 272 degrees near a wall: y steps 4, 2, 1 and an x step that becomes 1 and stays.
    Clear({object::parentPBullet, object::fxLaserTrail, object::parentWall, object::parentNoloopFx, object::parentShootableThing});
    // The wall sits 8 to the right and 100 below, in the path of a beam angled 2 degrees off
    // straight down.
    Make(object::objWall_n, x + 8, y0 + 100);
    CInstance* slant = Make(object::bulletLaser, x, y0);
    Set(slant, var::bDir, 272);
    Set(slant, var::bdirRand, 0);
    RunEvent(code::vnx_Object_bulletLaser_Step_0, slant);
    EXPECT_EQ(V(slant, var::xadd), 1) << "0.28 at full length, then 1 for good";
    // yadd must have been refined down from 8 but never below 1.
    EXPECT_LT(V(slant, var::yadd), 8);
    EXPECT_GE(V(slant, var::yadd), 1);
    EXPECT_FALSE(Alive(slant));
    // A direction that is not a number neither hangs nor leaves a laser behind.
    CInstance* lost = Make(object::bulletLaser, x, y0);
    Set(lost, var::bDir, std::numeric_limits<double>::quiet_NaN());
    Set(lost, var::bdirRand, 0);
    RunEvent(code::vnx_Object_bulletLaser_Step_0, lost);
    EXPECT_FALSE(Alive(lost));
}

// With damage 3, the enemies with 2 and 3 hit points end at -1 and 0 and are passed. The one with
// 4 ends at 1, survives and stops the beam.
TEST_F(GameProjectiles, APiercingLaserPassesItsKillsAndStopsAtASurvivor) {
    const double x = m_left + 80, y0 = m_top + 10;
    Gun(2, 0);
    CInstance* l = Make(object::bulletLaser, x, y0);
    Set(l, var::bDir, 270);
    Set(l, var::bdirRand, 0);
    Set(l, var::bConsistent, 1);
    Set(l, var::bdmg, 3);
    std::vector<CInstance*> enemies;
    for (double ehp : {2.0, 3.0, 4.0}) enemies.push_back(Enemy(x, y0 + 40 + 40 * double(enemies.size()), ehp));
    // The laser gets at most six frames; the loop also stops as soon as it is gone.
    for (int i = 0; i < 6 && Alive(l); ++i) {
        Frames(1);
        // A killed enemy dies in its own next step; the stand-ins are removed here.
        for (CInstance* e : enemies)
            if (Alive(e) && V(e, var::ehp) <= 0) Destroy(e);
    }
    EXPECT_FALSE(Alive(l));
    EXPECT_FALSE(Alive(enemies[0]));
    EXPECT_FALSE(Alive(enemies[1]));
    ASSERT_TRUE(Alive(enemies[2]));
    // The survivor's hit angle is the beam's direction.
    EXPECT_EQ(V(enemies[2], var::hitAngle), 270);
    EXPECT_EQ(V(enemies[2], var::hitDmg), 3);
    EXPECT_EQ(V(enemies[2], var::ehp), 1) << "the survivor took its hit and ended the beam";
    EXPECT_GE(All(object::fxHit).size(), 1u);
}

// ---- piercing, rocket, bounce, trail -------------------------------------------------------------

TEST_F(GameProjectiles, APiercingBulletLodgesBlinksAndGoes) {
    const double x = m_left + 80, wallY = m_top + 100;
    Gun(0, 0);
    SetG(var::pBulAccuracy, 0);
    SetGAt(var::pBulSpecial, 0, 0);
    // The wall is 30 pixels below the bullet's start, in its path.
    Make(object::objWall_n, x, wallY);
    CInstance* b = Make(object::bulletPierce, x, wallY - 30);
    Set(b, var::bDir, 270);
    int lodged = -1, steps = 0;
    std::vector<int> drawn;
    for (; steps < 120 && Alive(b); ++steps) {
        Frames(1);
        if (!Alive(b)) break;
        // From the first step it is stuck, the bullet does no damage and has no mask. It must not
        // be higher than 8 above the wall's centre.
        if (lodged < 0 && V(b, var::stuck) == 1) {
            lodged = steps;
            EXPECT_EQ(V(b, var::bdmg), 0);
            EXPECT_EQ(B(b, "mask_index"), sprite::noMask);
            EXPECT_GE(B(b, "y"), wallY - 8);
        }
        // Each step after lodging records 1 if the bullet is drawn (disap not 1) and 0 if it is
        // hidden.
        if (lodged >= 0) drawn.push_back(V(b, var::disap) == 1 ? 0 : 1);
    }
    ASSERT_GE(lodged, 0);
    EXPECT_EQ(steps - lodged, 59) << "30 steady, then blinking until alarm 1";
    // The first 30 steps after lodging must all be drawn.
    EXPECT_EQ(std::count(drawn.begin(), drawn.begin() + 30, 1), 30);
    // A lodged piercing bullet must leave no wall-hit effect.
    EXPECT_EQ(Effects(sprite::sprFxBulletHitWall).size(), 0u);

    // Damage halves after every step of overlap, halves to even; kills below 0 are pulled.
    CInstance* p = Make(object::bulletPierce, x + 40, m_top + 40);
    Set(p, var::bdmg, 10);
    Set(p, var::bConsistent, 1);
    CInstance* e = Enemy(x + 40, m_top + 40, 1000);
    // Worked: 10 / 2 = 5; 5 / 2 = 2.5 rounds to even, giving 2; 2 / 2 = 1; 1 / 2 = 0.5 rounds to
    // 0; then it stays 0.
    const double table[] = {5, 2, 1, 0, 0};
    for (double expected : table) {
        // The collision event is run directly, with the enemy as the other instance, five times on
        // the same overlap.
        RunEvent(code::vnx_Object_bulletPierce_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3, p, e);
        EXPECT_EQ(V(p, var::bdmg), expected);
    }
    // Only the first collision takes 10 from the enemy.
    EXPECT_EQ(V(e, var::ehp), 990) << "the hit memory spares it after the first";
    // Starting ehp values of 10 and 9 take the 10 damage down to 0 and -1. Only at -1 are xx and
    // yy moved to the bullet's position; at 0 they keep 1.
    for (double left : {0.0, -1.0}) {
        CInstance* k = Enemy(x + 60, m_top + 60, 10 + left);
        Set(k, var::xx, 1);
        Set(k, var::yy, 1);
        CInstance* q = Make(object::bulletPierce, x + 61, m_top + 62);
        Set(q, var::bdmg, 10);
        Set(q, var::bConsistent, 1);
        RunEvent(code::vnx_Object_bulletPierce_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3, q, k);
        EXPECT_EQ(V(k, var::ehp), left);
        EXPECT_EQ(V(k, var::xx), left < 0 ? x + 61 : 1) << left;
        EXPECT_EQ(V(k, var::yy), left < 0 ? m_top + 62 : 1) << left;
    }
}

TEST_F(GameProjectiles, RocketsSpeedUpAndBurstIntoFourExplosions) {
    Gun(0, 0);
    SetGAt(var::pBulSpecial, 0, 0);
    CInstance* r = Make(object::bulletRocket, m_left + 80, m_top + 20);
    Set(r, var::bSpeed, 5);
    Set(r, var::bdirRand, 0);
    Set(r, var::bDir, 0);
    // The step is run directly 59 times. The speed must still be below 8 and reach 8 on the 60th
    // step.
    for (int i = 0; i < 59; ++i) RunEvent(code::vnx_Object_bulletRocket_Step_0, r);
    EXPECT_LT(V(r, var::bSpeed), 8);
    RunEvent(code::vnx_Object_bulletRocket_Step_0, r);
    EXPECT_NEAR(V(r, var::bSpeed), 8, 1e-9);
    RunEvent(code::vnx_Object_bulletRocket_Step_0, r);
    EXPECT_EQ(V(r, var::bSpeed), 8);
    EXPECT_EQ(V(r, var::bDir), 0) << "no turn after the first step";
    Destroy(r);
    // A wall or an enemy 40 pixels below must stop the rocket within 20 frames and leave four
    // explosions.
    for (int32_t target : {object::objWall_n, object::subparentEnemy}) {
        Clear({object::parentPBullet, object::parentWall, object::subparentEnemy});
        CInstance* t = target == object::subparentEnemy ? Enemy(m_left + 80, m_top + 60, 100) : Make(target, m_left + 80, m_top + 60);
        (void)t;
        CInstance* rocket = Make(object::bulletRocket, m_left + 80, m_top + 20);
        Set(rocket, var::bDir, 270);
        for (int i = 0; i < 20 && Alive(rocket); ++i) Frames(1);
        EXPECT_FALSE(Alive(rocket));
        const std::vector<CInstance*> blasts = All(object::bulletExplosion1);
        // Made on one point, they step off each other as they are born.
        EXPECT_EQ(blasts.size(), 4u) << target;
    }
    // Props do not stop it.
    Clear({object::parentPBullet, object::parentWall, object::subparentEnemy});
    // A prop in the rocket's path neither stops it nor makes an explosion within 15 frames.
    Square(object::parentShootableThing, m_left + 80, m_top + 60);
    CInstance* through = Make(object::bulletRocket, m_left + 80, m_top + 20);
    Set(through, var::bDir, 270);
    Frames(15);
    EXPECT_TRUE(Alive(through));
    EXPECT_EQ(All(object::bulletExplosion1).size(), 0u);
}

TEST_F(GameProjectiles, TrailPiecesPlayOutAndBouncingBulletsBrakeToTheirEnd) {
    CInstance* t = Make(object::fxLaserTrail, m_left + 80, m_top + 40);
    // A trail piece started at image_index 10 must be gone after exactly four frames.
    SetB(t, "image_index", 10);
    int steps = 0;
    for (; steps < 20 && Alive(t); ++steps) Frames(1);
    EXPECT_EQ(steps, 4);
    struct Case {
        double dir;
        int lives;
    } const cases[] = {{50, 1}, {100, 21}};
    // Each bullet is stepped directly, up to 40 times, and the count is the number of steps it
    // lasted for that direction.
    for (const Case& c : cases) {
        CInstance* b = Make(object::bulletBounce, m_left + 80, m_top + 100);
        Set(b, var::bDir, c.dir);
        int n = 0;
        while (n < 40 && Alive(b)) {
            RunEvent(code::vnx_Object_bulletBounce_Step_0, b);
            ++n;
        }
        EXPECT_EQ(n, c.lives) << c.dir;
    }
    // It crosses walls until its alarm 0 (5) clears disregardWall.
    Make(object::objWall_n, m_left + 40, m_top + 90);
    // The wall is 10 pixels above the bullet, and direction 95 sends it almost straight up, yet it
    // must still exist after two frames.
    CInstance* b = Make(object::bulletBounce, m_left + 40, m_top + 100);
    EXPECT_EQ(B(b, "alarm", 0), 5);
    Set(b, var::bDir, 95);
    Frames(2);
    EXPECT_TRUE(Alive(b));
    EXPECT_EQ(OwnedStubs(), std::vector<std::string>{});
}

// ---- enemy projectiles ---------------------------------------------------------------------------

TEST_F(GameProjectiles, DirectedEnemyBulletsSpeedBrakeAndFade) {
    const double x = m_left + 80, y = m_top + 60;
    // The common bullet: speed 0.5 to 2 in 60 steps, each move at the speed before its acceleration.
    CInstance* b = Make(object::enmbul1, x, y);
    EXPECT_EQ(B(b, "sprite_index"), sprite::sprEbulChip);
    Set(b, var::ebDir, 0);
    double xx = V(b, var::xx), speed = 0.5;
    for (int step = 1; step <= 61; ++step) {
        RunEvent(code::vnx_Object_enmbul1_Step_0, b);
        EXPECT_NEAR(V(b, var::xx) - xx, speed, 1e-5) << step;
        xx = V(b, var::xx);
        speed = std::min(2.0, speed + 0.025);
        // The drawn x is xx rounded to the nearest whole pixel.
        EXPECT_EQ(B(b, "x"), std::nearbyint(xx));
    }
    EXPECT_NEAR(V(b, var::ebSpeed), 2, 1e-9);
    Destroy(b);
    // A shooter's speed above the cap: once, then 2.
    CInstance* fast = Make(object::enmbul1, x, y);
    // Starting at 3 straight down, the first move is 3. The cap of 2 then applies, so the total is
    // 5 after two steps.
    Set(fast, var::ebDir, 270);
    Set(fast, var::ebSpeed, 3);
    RunEvent(code::vnx_Object_enmbul1_Step_0, fast);
    EXPECT_NEAR(V(fast, var::yy) - y, 3, 1e-5);
    RunEvent(code::vnx_Object_enmbul1_Step_0, fast);
    EXPECT_NEAR(V(fast, var::yy) - y, 5, 1e-5);
    Destroy(fast);

    // The braking bullet: 16 steps at 2, then x0.9 (and +0.025), fading once below 1.
    CInstance* r = Make(object::enmBulRanged, x, y);
    Set(r, var::ebDir, 0);
    int fadeStep = -1, step = 0;
    for (; step < 60 && Alive(r); ++step) {
        Frames(1);
        if (!Alive(r)) break;
        // fadeStep is the 1-based frame on which animation first becomes 1.
        if (fadeStep < 0 && V(r, var::animation) == 1) fadeStep = step + 1;
    }
    EXPECT_EQ(fadeStep, 16 + 7) << "the speed used falls below 1 on the 8th braking step";
    EXPECT_EQ(step + 1 - fadeStep, 12) << "6 frames at 0.5";

    // The puff keeps its velocity, fades beyond 64 pixels, also in a time stop.
    CInstance* puff = Make(object::pooferBullet, x, y);
    Set(puff, var::ebDir, 0);
    // At speed 8 the puff is 72 pixels out after nine frames, the first time it is past 64.
    Set(puff, var::ebSpeed, 8);
    int farStep = -1;
    for (step = 0; step < 40 && Alive(puff); ++step) {
        // The time stop starts before the tenth frame, after fading has begun, and the puff must
        // still end within 11 more frames.
        if (step == 9) SetG(var::pTimeStop, 1);
        Frames(1);
        if (!Alive(puff)) break;
        if (farStep < 0 && std::fabs(B(puff, "image_speed") - 0.6) < 1e-6) farStep = step + 1;
    }
    EXPECT_EQ(farStep, 9) << "72 pixels out";
    EXPECT_LE(step + 1 - farStep, 11);
    EXPECT_FALSE(Alive(puff));
    SetG(var::pTimeStop, 0);
    EXPECT_EQ(OwnedStubs(), std::vector<std::string>{});
}

TEST_F(GameProjectiles, EnemyBulletsLeaveByTheirViewsTheBossAndThePlayer) {
    // The view test: widened by 32 (64 for the boss ball), strict at the edge.
    struct Case {
        int32_t object;
        // With ebSpeed and accl at 0, the step does not move the bullet, so the checked point is
        // where it was made.
        double dx;  // from the view's left edge, after the move of 0 (ebSpeed 0)
        bool kept;
    } const cases[] = {
        {object::enmbul1, -31, true},     {object::enmbul1, -32, false},        {object::enmBulRanged, 1, true},
        {object::enmBulRanged, 0, false}, {object::bossLargeBullet, -63, true}, {object::bossLargeBullet, -64, false},
    };
    for (const Case& c : cases) {
        CInstance* b = Make(c.object, m_left + c.dx, m_top + 60);
        Set(b, var::ebSpeed, 0);
        Set(b, var::accl, 0);
        // Each bullet's own Step event is run directly.
        RunEvent(c.object == object::enmbul1        ? code::vnx_Object_enmbul1_Step_0
                 : c.object == object::enmBulRanged ? code::vnx_Object_enmBulRanged_Step_0
                                                    : code::vnx_Object_bossLargeBullet_Step_0,
                 b);
        EXPECT_EQ(Alive(b), c.kept) << c.object << " " << c.dx;
        if (Alive(b)) Destroy(b);
    }
    // The boss's death ends its bullets, not the others.
    std::vector<CInstance*> shots;
    // All four kinds are made on one point before bossDead is set and a frame runs.
    for (int32_t o : {object::enmbul1, object::bossLargeBullet, object::enmBulRanged, object::pooferBullet})
        shots.push_back(Make(o, m_left + 80, m_top + 60));
    SetG(var::bossDead, 1);
    Frames(1);
    EXPECT_FALSE(Alive(shots[0]));
    EXPECT_FALSE(Alive(shots[1]));
    EXPECT_TRUE(Alive(shots[2]));
    EXPECT_TRUE(Alive(shots[3]));
    SetG(var::bossDead, 0);
    // A time stop freezes them in place.
    SetG(var::pTimeStop, 1);
    // After five frames in a time stop, the bullet has not moved and its speed is still its
    // starting 0.5.
    CInstance* frozen = Make(object::enmbul1, m_left + 80, m_top + 80);
    Frames(5);
    EXPECT_EQ(V(frozen, var::yy), m_top + 80);
    EXPECT_EQ(V(frozen, var::ebSpeed), 0.5);
    // On the player, in a time stop or not, recovering or not: used up each time.
    CInstance* player = Make(object::objPlayer_n, m_left + 120, m_top + 120);
    SetG(var::plx, m_left + 120);
    SetG(var::ply, m_top + 120);
    struct Touch {
        int32_t object;
        double timeStop, recovering;
        int hurts;
    } const touches[] = {
        {object::enmbul1, 0, 0, 1},       {object::pooferBullet, 1, 0, 1}, {object::enmBulRanged, 0, 1, 0},
        {object::bossLargeBullet, 0, 0, 1}, {object::bulletEnmBone, 1, 0, 0}, {object::Spore, 1, 0, 1},
    };
    // Only the ranged bullet while the player is recovering, and the bone in a time stop, leave
    // scrPDamage uncalled. Every touch runs scrFxNol once and removes the bullet.
    for (const Touch& t : touches) {
        SetG(var::pTimeStop, t.timeStop);
        SetG(var::playerDamaged, t.recovering);
        g_routineRuns.clear();
        CInstance* b = Make(t.object, m_left + 120, m_top + 120);
        const int32_t events[] = {code::vnx_Object_enmbul1_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_pooferBullet_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_enmBulRanged_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_bossLargeBullet_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_bulletEnmBone_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
                                  code::vnx_Object_Spore_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf};
        // k is the case's position in touches, which picks the matching collision event.
        const size_t k = size_t(&t - touches);
        // The log is cleared again after Make, so routines run while creating the bullet are not
        // counted.
        g_routineRuns.clear();
        RunEvent(events[k], b, player);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrPDamage"), t.hurts) << k;
        EXPECT_EQ(RoutineCalls("vnx_Script_scrFxNol"), 1) << k;
        EXPECT_FALSE(Alive(b)) << k;
    }
    SetG(var::pTimeStop, 0);
    SetG(var::playerDamaged, 0);
    // A puff made inside a wall goes in the first collision pass.
    Destroy(player);
    Make(object::objWall_n, m_left + 40, m_top + 140);
    CInstance* walled = Make(object::pooferBullet, m_left + 40, m_top + 140);
    Frames(1);
    EXPECT_FALSE(Alive(walled));
    EXPECT_EQ(OwnedStubs(), std::vector<std::string>{});
}

TEST_F(GameProjectiles, TheBossBallDrawsItsTrailRedUnderWhite) {
    // The draw builtins are replaced by recorders, so the draw event's circles and colours can be
    // read back.
    Function_Replace("draw_circle", &RecordCircle);
    Function_Replace("draw_set_colour", &RecordColour);
    CInstance* b = Make(object::bossLargeBullet, m_left + 80, m_top + 60);
    // On creation, the fPart entry at i * 32000 + 2 holds i and the entry at i * 32000 + 4 holds
    // -0.2, for i from 0 to 10.
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(V(b, var::fPart, i * 32000 + 2), i) << i;
        EXPECT_EQ(V(b, var::fPart, i * 32000 + 4), -0.2) << i;
    }
    g_draws.clear();
    RunEvent(code::vnx_Object_bossLargeBullet_Draw_0, b);
    std::vector<double> radii, colours;
    double colour = -1;
    // Each circle is paired with the colour last set before it, or -1 if none was set yet.
    for (const SDraw& d : g_draws) {
        if (d.call == "draw_set_colour") colour = d.args[0];
        else {
            radii.push_back(d.args[2]);
            colours.push_back(colour);
        }
    }
    ASSERT_EQ(radii.size(), 22u) << "ten live rows and the core, twice";
    // The first pass draws radius 10 - i in 255. The second pass draws the same radii divided by
    // 1.5 in 16777215. Entries 10 and 21 are the core, at 10 and 10 / 1.5.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(radii[size_t(i)], 10 - i);
        EXPECT_EQ(colours[size_t(i)], 255);
        EXPECT_NEAR(radii[size_t(11 + i)], (10 - i) / 1.5, 1e-9);
        EXPECT_EQ(colours[size_t(11 + i)], 16777215);
    }
    EXPECT_EQ(radii[10], 10);
    EXPECT_NEAR(radii[21], 10 / 1.5, 1e-9);
    EXPECT_EQ(colour, 16777215) << "left white";
    // A time stop holds the trail; time flowing respawns row 10 at the ball.
    SetG(var::pTimeStop, 1);
    RunEvent(code::vnx_Object_bossLargeBullet_Step_0, b);
    EXPECT_EQ(V(b, var::fPart, 10 * 32000 + 2), 10);
    SetG(var::pTimeStop, 0);
    RunEvent(code::vnx_Object_bossLargeBullet_Step_0, b);
    // After a step with time flowing, the entry at 10 * 32000 + 2 is back to 0 and entry 0 is near
    // the ball's x. Row 0's entries read 0.7 and m_left + 81.
    EXPECT_EQ(V(b, var::fPart, 10 * 32000 + 2), 0);
    EXPECT_NEAR(V(b, var::fPart, 10 * 32000 + 0), m_left + 80, 2);
    EXPECT_NEAR(V(b, var::fPart, 0 * 32000 + 2), 0.7, 1e-9);
    EXPECT_NEAR(V(b, var::fPart, 0 * 32000 + 0), m_left + 81, 1e-9);
}

// A seeded run draws in the order the expressions read, so the same seed
// gives the same throw and trail whatever else the game draws.
TEST_F(GameProjectiles, SeededShotsDrawTheirValuesInTheOrderTheExpressionsRead) {
    // draw calls a builtin by name and returns its result as a real.
    auto draw = [](const char* name, std::initializer_list<SValue> args) { return CallBuiltinNamed(name, args).ToReal(); };
    for (double seed : {1, 2, 3, 7, 1000}) {
        SCOPED_TRACE(seed);
        // The bouncing bullet: 90 + random_range(10, 40) x choose(1, -1).
        Reseed(seed);
        const double angle = draw("random_range", {Rv(10), Rv(40)});
        const double side = draw("choose", {Rv(1), Rv(-1)});
        Reseed(seed);
        CInstance* bounce = Make(object::bulletBounce, m_left + 80, m_top + 100);
        EXPECT_DOUBLE_EQ(V(bounce, var::bDir), 90 + angle * side);
        Destroy(bounce);
        // The boss ball's first respawn (row 10): random_range(3, 5), then
        // choose(-1, 1, 0), then the offset, then the ageing.
        CInstance* ball = Make(object::bossLargeBullet, m_left + 80, m_top + 60);
        Reseed(seed);
        const double divisor = draw("random_range", {Rv(3), Rv(5)});
        // The divisor is drawn before the choice, matching the order in which the expression
        // reads.
        const double drift = 1 / divisor * draw("choose", {Rv(-1), Rv(1), Rv(0)});
        const double offset = draw("random_range", {Rv(-2), Rv(2)});
        const double ageing = draw("random_range", {Rv(0.5), Rv(0.7)});
        Reseed(seed);
        RunEvent(code::vnx_Object_bossLargeBullet_Step_0, ball);
        EXPECT_DOUBLE_EQ(V(ball, var::fPart, 10 * 32000 + 3), drift);
        EXPECT_DOUBLE_EQ(V(ball, var::fPart, 10 * 32000 + 4), -(1 - std::fabs(drift)));
        EXPECT_DOUBLE_EQ(V(ball, var::fPart, 10 * 32000 + 0), m_left + 80 + offset);
        EXPECT_DOUBLE_EQ(V(ball, var::fPart, 10 * 32000 + 5), ageing);
        Destroy(ball);
    }
}

TEST_F(GameProjectiles, BonesSporesAndTheStaffStrike) {
    const double x = m_left + 80, y = m_top + 80;
    // A bone shot down breaks on its next step with time flowing.
    CInstance* bone = Make(object::bulletEnmBone, x, y);
    Set(bone, var::xsp, 0);
    Set(bone, var::ysp, -2);
    // Worked: ysp -2 plus gravity 0.1 gives a move of -1.9.
    RunEvent(code::vnx_Object_bulletEnmBone_Step_0, bone);
    EXPECT_NEAR(V(bone, var::yy), y - 1.9, 1e-9) << "gravity before the move";
    // A bone with objHp 0 stays, with image_speed 0, while time is stopped. It breaks on the first
    // step after time flows again, leaving one smoke effect.
    Set(bone, var::objHp, 0);
    SetG(var::pTimeStop, 1);
    RunEvent(code::vnx_Object_bulletEnmBone_Step_0, bone);
    EXPECT_TRUE(Alive(bone));
    EXPECT_EQ(B(bone, "image_speed"), 0);
    SetG(var::pTimeStop, 0);
    RunEvent(code::vnx_Object_bulletEnmBone_Step_0, bone);
    EXPECT_FALSE(Alive(bone));
    EXPECT_EQ(Effects(sprite::sprFxSmokeball).size(), 1u);
    // Outside the strict view it goes.
    CInstance* edge = Make(object::bulletEnmBone, m_left, y);
    Set(edge, var::xsp, 0);
    Set(edge, var::ysp, 0);
    // With no speed and no gravity, the bone stays exactly on the view's left edge, and that alone
    // removes it.
    Set(edge, var::ugrav, 0);
    RunEvent(code::vnx_Object_bulletEnmBone_Step_0, edge);
    EXPECT_FALSE(Alive(edge));

    // A spore: a whole-number direction, 1.5 and 0.02, in a time stop too.
    SetG(var::pTimeStop, 1);
    CInstance* spore = Make(object::Spore, x, y);
    const double dir = V(spore, var::sporeDir);
    EXPECT_EQ(dir, std::floor(dir));
    EXPECT_GE(dir, 0);
    EXPECT_LE(dir, 359);
    Set(spore, var::sporeDir, 90);
    RunEvent(code::vnx_Object_Spore_Step_0, spore);
    // Worked: heading up, the first step moves 1.5 - 0.02 = 1.48.
    EXPECT_NEAR(V(spore, var::yy), y - 1.48, 1e-6);
    double lowest = V(spore, var::yy);
    // Over 200 more steps it must climb more than 50 pixels and then end below its start.
    for (int i = 0; i < 200; ++i) {
        RunEvent(code::vnx_Object_Spore_Step_0, spore);
        lowest = std::min(lowest, V(spore, var::yy));
    }
    EXPECT_GT(V(spore, var::yy), y) << "it rose, slowed and fell back through its start";
    EXPECT_LT(lowest, y - 50);
    SetG(var::pTimeStop, 0);

    // The strike: 50 from each shootable wall once, whatever its damage.
    CInstance* strike = Make(object::enemyBulletAni, x, y);
    Set(strike, var::bdmg, 8);
    // Two boxes 16 either side of the strike are each touched three times, and each may lose 50
    // only on the first touch.
    CInstance* box1 = Make(object::objBox_n, x - 16, y);
    CInstance* box2 = Make(object::objBox_n, x + 16, y);
    Set(box1, var::wallHp, 100);
    Set(box2, var::wallHp, 100);
    for (int i = 0; i < 3; ++i) {
        RunEvent(code::vnx_Object_enemyBulletAni_Collision_c366bd95_2222_4351_a533_82fc7566d408, strike, box1);
        RunEvent(code::vnx_Object_enemyBulletAni_Collision_c366bd95_2222_4351_a533_82fc7566d408, strike, box2);
    }
    EXPECT_EQ(V(box1, var::wallHp), 50);
    EXPECT_EQ(V(box2, var::wallHp), 50);
    EXPECT_EQ(V(strike, var::memWallCount), 2);
    // On the player every step of overlap, with its own damage and knock-back.
    CInstance* player = Make(object::objPlayer_n, x, y);
    g_routineRuns.clear();
    // Two touches on the player run scrTypicalDamage twice, and pdmg takes the strike's own damage
    // of 8.
    RunEvent(code::vnx_Object_enemyBulletAni_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, strike, player);
    RunEvent(code::vnx_Object_enemyBulletAni_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, strike, player);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrTypicalDamage"), 2);
    EXPECT_EQ(V(strike, var::pdmg), 8);
    EXPECT_TRUE(Alive(strike));
    int steps = 0;
    // The strike must end by itself after six frames.
    for (; steps < 20 && Alive(strike); ++steps) Frames(1);
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(OwnedStubs(), std::vector<std::string>{});
}

// ---- the ending's fade ---------------------------------------------------------------------------

TEST_F(GameProjectiles, TheEndingsFadeIsUndoneAtTheNextRun) {
    CInstance* p = Shooter(m_left + 80, m_top + 100);
    Gun(0, 1);  // the powered machine gun's own sound
    const double sound = G(var::pBulSound);
    // The sound's gain is set to 0.8 at once, so any change afterwards comes from the ending.
    CallBuiltinNamed("audio_sound_gain", {Rv(sound), Rv(0.8), Rv(0)});
    SetG(var::ending, 1);
    // The player's global y is set 65 above the view's top.
    SetG(var::ply, m_top - 65);
    // shotDelay is reset before each call so every call fires. The loop stops once ending reaches
    // 3, or after 120 tries.
    for (int i = 0; i < 120 && G(var::ending) != 3; ++i) {
        Set(p, var::shotDelay, 0);
        RunScript(code::vnx_Script_scrPlayerShootN, p);
    }
    EXPECT_EQ(G(var::ending), 3);
    EXPECT_LT(CallBuiltinNamed("audio_sound_get_gain", {Rv(sound)}).ToReal(), 0.02);
    // scrInitialize must restore the gain the sound had before the fade.
    RunScript(code::vnx_Script_scrInitialize, p);
    EXPECT_NEAR(CallBuiltinNamed("audio_sound_get_gain", {Rv(sound)}).ToReal(), 0.8, 1e-6);
}

}  // namespace
