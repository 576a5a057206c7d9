// The swarm, the beam-linked bots and the sprite flyers (the rising shooter,
// the bouncing faces, the spore spawner, the steering bug and the bubble) on
// the headless runner. The tests stand in the menu room with its ground and
// player taken away, lay the walls they need as 16-pixel cells, set the
// player's globals by hand, and run either single events or whole frames.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "EnemyFixture.h"
#include "ErrorCapture.h"
#include "GameAccess.h"
#include "GameFixture.h"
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
using gametest::RunEvent;
using gametest::Make;
using gametest::CountOf;
using gametest::All;
using gametest::Alive;
using gametest::Var;

using enemytest::ViewAt;
// Looks up the camera of view 0 with view_get_camera, then hands that camera to the camera_get_*
// built-in named by what, and turns the answer into a real. SetUp calls it only after ViewAt has
// moved the view, so the numbers it reads are the view's final bounds.
double ViewGet(const char* what) {
    return CallBuiltinNamed(what, {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
}
// Destroys through the game's own instance_destroy built-in, so the destroy takes the same path in
// the runner as one made by game code.
void Kill(CInstance* i) { CallBuiltinNamed("instance_destroy", {Rv(i->id)}); }
// Destroys every instance that All lists for the object. The tests call it between cases, so later
// counts and collisions do not see instances left from an earlier case.
void KillAll(int32_t object) {
    for (CInstance* i : All(object)) Kill(i);
}

// The live instance of an id, remembered so Alive can be asked after it.
CInstance* InstanceAt(double id) { return gametest::Remember(Instance_IdMap.Find(int32_t(id))); }
// Pastes an object name into the code id of that object's collision event with the fixed suffix.
// The tests run it with a second enemy or the player as the other instance.
#define TOUCH_ENEMY(object) g::code::vnx_Object_##object##_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3
// The code id of an object's step event 0. Most tests run it on one instance with RunEvent instead
// of a whole frame, so only that object's step logic runs.
#define STEP(object) g::code::vnx_Object_##object##_Step_0
// The three constants name collision events that the tests run with two instances of the same
// object, one as self and one as other.
constexpr int32_t kTwinMeetsTwin = g::code::vnx_Object_enmTwinbot_Collision_f46d726f_f88f_3e50_23e2_c4163863d032;
constexpr int32_t kFriendMeetsFriend = g::code::vnx_Object_enmFriends_Collision_fd084608_da6d_f4ba_37ef_f3fd092f1ac8;
constexpr int32_t kBubbleMeetsBubble = g::code::vnx_Object_guntleBubble_Collision_3e4ce5c5_7368_2c06_bf96_f4a8cd7b2168;

}  // namespace

// The fixture for the flyer tests. Each test starts in the emptied menu room with the view at a
// fixed place and no player instance. The enemies read the player only through the position
// globals, until a test makes a player with Player.
class GameFlyers : public EnemyRoom {
protected:
    // Order matters here. The view is moved before its bounds are read, and the player's globals
    // are set from those bounds. Both logs are cleared last, so stub and routine counts start with
    // the test body and not with the room start.
    void SetUp() override {
        GameStart::SetUp();
        StartEmptyMenuRoom(1, {g::var::pFired, g::var::pugTime});
        // Fixes the camera position, so the bounds read next and every position derived from them
        // are the same in each test.
        ViewAt(160, 400);
        // The bounds are read back through the camera built-ins rather than assumed. CentreX,
        // CentreY and the checks above and below the view therefore follow whatever size the
        // camera really has.
        m_left = ViewGet("camera_get_view_x"), m_top = ViewGet("camera_get_view_y");
        m_width = ViewGet("camera_get_view_width"), m_height = ViewGet("camera_get_view_height");
        // Puts the player's position 60 pixels below the view centre, which gives homing enemies a
        // target before a test sets its own.
        PlayerAt(CentreX(), CentreY() + 60);
        // Clears both logs, including anything the room start and the first placement ran.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // The player's position as the enemies read it (no player instance).
    void PlayerAt(double x, double y) { SetG(g::var::plx, x), SetG(g::var::ply, y), SetG(g::var::eplx, x), SetG(g::var::eply, y); }
    // A player standing still at (x, y).
    CInstance* Player(double x, double y) {
        // After the make, x and y are written again, so the player stands at exactly the point
        // asked for.
        CInstance* p = Make(g::object::objPlayer_n, x, y);
        SetB(p, "x", x), SetB(p, "y", y);
        // Zero speed in both axes and grounded 1 give a player at rest on the ground for the
        // contact and stomp events.
        Set(p, g::var::xsp, 0), Set(p, g::var::ysp, 0), Set(p, g::var::grounded, 1);
        // Keeps the globals the enemies read in step with the new player instance.
        PlayerAt(x, y);
        return p;
    }
    // A block of wall cells from (left, top).
    CInstance* Block(double left, double top, double wide = 1, double high = 1) {
        // Cells of objWall_n, 16 pixels each. For example, wide 2 and high 4 from (cx + 16, cy -
        // 32) cover x from cx + 16 to cx + 48 and y from cy - 32 to cy + 32.
        return EnemyRoom::Block(g::object::objWall_n, left, top, wide, high);
    }
    // An instance made and then put at exactly (x, y), its real position too.
    CInstance* At(int32_t object, double x, double y) {
        // Placed again after the make, so a create event that moves or snaps the instance does not
        // change where the test puts it.
        CInstance* i = Make(object, x, y);
        Place(i, x, y);
        return i;
    }
    // Writes both the built-in x and y and the xx and yy variables. The tests read movement from
    // xx and yy, so setting both pairs keeps them agreeing from the first step.
    static void Place(CInstance* i, double x, double y) {
        SetB(i, "x", x), SetB(i, "y", y);
        Set(i, g::var::xx, x), Set(i, g::var::yy, y);
    }
    // Rounded to a whole pixel, so wall edges such as cx + 8 fall on whole pixels. For example, a
    // left edge of 0 and a width of 321 give round(160.5) = 161.
    double CentreX() const { return std::round(m_left + m_width / 2); }
    double CentreY() const { return std::round(m_top + m_height / 2); }
    // Zero until SetUp reads the camera; every position helper depends on them.
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

// ---- the swarm ----------------------------------------------------------------------------------

TEST_F(GameFlyers, TheSwarmPicksItsFrameByTheHeadingsSector) {
    // The swarm sits at the view centre; only the heading varies between cases.
    CInstance* s = At(g::object::swarm, CentreX(), CentreY());
    // Frames sit in 45-degree sectors centred on multiples of 45: frame k covers headings from 45k
    // - 22.5 up to, but not including, 45k + 22.5. So 22.49 gives 0, 22.5 gives 1, and 337.5 wraps
    // back to 0.
    struct Case {
        double heading, frame;  // frame -1: none, the last one stays
    } const cases[] = {
        {0, 0},     {22.49, 0}, {22.5, 1},  {67.4, 1},  {67.5, 2},  {90, 2},   {135, 3},   {180, 4},  {225, 5},
        {270, 6},   {315, 7},   {337.4, 7}, {337.5, 0}, {359.9, 0}, {360, -1}, {365, 0},   {-10, 0},  {-30, 7},
    };
    // image_index is reset to 3 before each step, so a heading that picks no frame shows up as the
    // 3 staying. Exactly 360 picks none, while 365 and negative headings wrap: -30 acts as 330 and
    // gives frame 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        SetB(s, "image_index", 3);
        Set(s, g::var::enmdir, c.heading);
        RunEvent(STEP(swarm), s);
        EXPECT_EQ(B(s, "image_index"), c.frame < 0 ? 3 : c.frame);
    }
    // An empty error text means every event above ran without a runner error.
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFlyers, TheSwarmScattersAboutItsSpawnAndHomesThroughWallsHarmlessly) {
    const double cx = CentreX(), cy = CentreY();
    // The spawn point snaps to the nearest multiple of 16. For example, cy = 161 gives
    // round(10.06) * 16 = 160.
    const double gx = std::round(cx / 16) * 16, gy = std::round(cy / 16) * 16;  // where the spawn point snaps
    std::set<double> xs;
    // Twelve swarms made at the same point. Each must land within 16 pixels of the snapped point
    // on both axes, start with its target at its own position, and start with a speed from 0 up
    // to, but not including, 2.
    for (int k = 0; k < 12; ++k) {
        CInstance* s = Make(g::object::swarm, cx, cy);
        EXPECT_LE(std::fabs(B(s, "x") - gx), 16);
        EXPECT_LE(std::fabs(B(s, "y") - gy), 16);
        EXPECT_EQ(V(s, g::var::xtarget), B(s, "x"));
        EXPECT_EQ(V(s, g::var::ytarget), B(s, "y"));
        EXPECT_GE(V(s, g::var::enmsp), 0);
        EXPECT_LT(V(s, g::var::enmsp), 2);
        xs.insert(B(s, "x"));
    }
    // More than six distinct x positions among twelve swarms shows that the scatter is random and
    // not a fixed offset.
    EXPECT_GT(xs.size(), 6u);
    // The scattered swarms are removed before the single-swarm checks.
    KillAll(g::object::swarm);
    // Fast toward a home inside its cone: capped at 1.25 at once.
    CInstance* s = At(g::object::swarm, cx, cy);
    // The target is 100 pixels to the right, so a heading of 10 points inside its cone. The step
    // caps speed 1.9 down to 1.25 in one go and sets maxsp to 1.25 as well.
    Set(s, g::var::xtarget, cx + 100), Set(s, g::var::ytarget, cy);
    Set(s, g::var::enmdir, 10), Set(s, g::var::enmsp, 1.9);
    RunEvent(STEP(swarm), s);
    EXPECT_EQ(V(s, g::var::enmsp), 1.25);
    EXPECT_EQ(V(s, g::var::maxsp), 1.25);
    // Pointing away: it slows by 0.01 a step and turns by 5.
    Place(s, cx, cy);
    // A heading of 180 points away from the target. Speed 1 drops to 0.99, and the heading turns 5
    // degrees toward home: 180 becomes 175.
    Set(s, g::var::enmdir, 180), Set(s, g::var::enmsp, 1);
    RunEvent(STEP(swarm), s);
    EXPECT_NEAR(V(s, g::var::enmsp), 0.99, 1e-9);
    EXPECT_EQ(V(s, g::var::enmdir), 175);
    // A wall between it and home does not stop it.
    Block(cx + 16, cy - 32, 2, 4);
    Place(s, cx, cy);
    Set(s, g::var::enmdir, 0), Set(s, g::var::enmsp, 1.25);
    // Sixty steps at 1.25 cover at most 75 pixels. Passing cx + 60 means it crossed the block,
    // which spans cx + 16 to cx + 48.
    for (int k = 0; k < 60; ++k) RunEvent(STEP(swarm), s);
    EXPECT_GT(V(s, g::var::xx), cx + 60);
    // Touching it does nothing to either side.
    CInstance* player = Player(B(s, "x"), B(s, "y"));
    const double ehp = V(s, g::var::ehp);
    RunEvent(TOUCH(swarm), s, player);
    RunEvent(TOUCH_ENEMY(swarm), s, player);
    EXPECT_EQ(G(g::var::playerHp), 4);
    EXPECT_EQ(V(s, g::var::ehp), ehp);
    // A hit throws it along the shot at 3, frozen or not, and shows frame 0.
    SetG(g::var::pTimeStop, 1);
    // A hit arriving along 200 degrees: the step copies that heading, sets speed 3, shows frame 0
    // and sets alarm 0 to 5.
    Set(s, g::var::hit, 1), Set(s, g::var::hitDir, 200);
    RunEvent(STEP(swarm), s);
    EXPECT_EQ(V(s, g::var::enmdir), 200);
    EXPECT_EQ(V(s, g::var::enmsp), 3);
    EXPECT_EQ(B(s, "image_index"), 0);
    EXPECT_EQ(B(s, "alarm", 0), 5);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the linked bots ----------------------------------------------------------------------------

TEST_F(GameFlyers, ATwinMakesItsBrotherAndOnlyTheEldersBeamHurts) {
    // The elder starts 30 pixels left of the centre, so the brother it makes lands near the
    // centre.
    const double cx = CentreX(), cy = CentreY();
    CInstance* elder = At(g::object::enmTwinbot, cx - 30, cy);
    // The elder's first step makes the brother, giving two twinbots.
    RunEvent(STEP(enmTwinbot), elder);
    ASSERT_EQ(CountOf(g::object::enmTwinbot), 2);
    CInstance* younger = nullptr;
    // The brother is the one twinbot that is not the elder.
    for (CInstance* t : All(g::object::enmTwinbot))
        if (t != elder) younger = t;
    ASSERT_NE(younger, nullptr);
    // The link is kept on both sides: each holds the other's id. elderBro is 1 on the elder and -1
    // on the younger.
    EXPECT_EQ(V(elder, g::var::brother), younger->id);
    EXPECT_EQ(V(younger, g::var::brother), elder->id);
    EXPECT_EQ(V(elder, g::var::elderBro), 1);
    EXPECT_EQ(V(younger, g::var::elderBro), -1);
    EXPECT_EQ(V(younger, g::var::broAlive), 1);
    // The younger is made one pixel right of the elder, then snapped to the 16-pixel grid. For
    // example, cx = 160 gives (131) / 16 = 8.19, which rounds to 8, so x = 128.
    EXPECT_EQ(B(younger, "x"), std::round((cx - 29) / 16) * 16);  // one pixel right, then on the enemies' grid
    EXPECT_EQ(B(elder, "sprite_index"), g::sprite::sprTwinBall);
    // The younger's own step makes no third bot; only the elder spawns.
    RunEvent(STEP(enmTwinbot), younger);
    EXPECT_EQ(CountOf(g::object::enmTwinbot), 2);  // the younger makes none
    // The pair 60 apart with the player on the segment between them.
    SetG(g::var::pTimeStop, 1);  // frozen: the beam still hurts
    // Sixty pixels apart on one row, with the player exactly midway between them.
    Place(elder, cx - 30, cy), Place(younger, cx + 30, cy);
    Player(cx, cy);
    // The younger's step does no harm; only the elder's step checks the beam.
    RunEvent(STEP(enmTwinbot), younger);
    EXPECT_EQ(G(g::var::playerHp), 4);
    // The younger's position is read after its step, which may have moved it, because the elder
    // measures to where the younger is now.
    const double bx = B(younger, "x"), by = B(younger, "y");
    RunEvent(STEP(enmTwinbot), elder);
    EXPECT_EQ(G(g::var::playerHp), 3);
    // broDistance is the straight-line gap from the elder's placed position to the younger. It is
    // 60 if the younger did not move.
    EXPECT_NEAR(V(elder, g::var::broDistance), std::hypot(bx - (cx - 30), by - cy), 1e-4);
    // Off the segment, no harm.
    SetG(g::var::playerDamaged, 0);
    // Both bots are moved 40 pixels up, so the player at cy is off the line between them.
    Place(elder, cx - 30, cy - 40), Place(younger, cx + 30, cy - 40);
    RunEvent(STEP(enmTwinbot), elder);
    EXPECT_EQ(G(g::var::playerHp), 3);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFlyers, TwinsFlankThePlayerTetheredAndADeathFlingsThePartner) {
    const double cx = CentreX(), cy = CentreY();
    // The player is 100 pixels below the pair.
    PlayerAt(cx, cy + 100);
    CInstance* elder = At(g::object::enmTwinbot, cx, cy);
    RunEvent(STEP(enmTwinbot), elder);
    // The younger is found through the elder's brother id. InstanceAt remembers it, so Alive can
    // be asked about it later.
    CInstance* younger = Alive(elder) ? InstanceAt(V(elder, g::var::brother)) : nullptr;
    ASSERT_NE(younger, nullptr);
    // Near together each aims at its own side of the player.
    Place(elder, cx, cy), Place(younger, cx + 10, cy);
    Set(elder, g::var::enmdir, 0), Set(younger, g::var::enmdir, 0);
    RunEvent(STEP(enmTwinbot), elder);
    RunEvent(STEP(enmTwinbot), younger);
    // The elder aims at the point 48 pixels right of the player, that is, (cx + 48, cy + 100).
    EXPECT_NEAR(V(elder, g::var::pldir),
                CallBuiltinNamed("point_direction", {Rv(cx), Rv(cy), Rv(cx + 48), Rv(cy + 100)}).ToReal(), 1e-3);
    // Farther than 48 apart each heads straight for the other.
    Place(elder, cx - 40, cy), Place(younger, cx + 40, cy);
    RunEvent(STEP(enmTwinbot), elder);
    RunEvent(STEP(enmTwinbot), younger);
    EXPECT_EQ(V(elder, g::var::enmdir), 0);
    EXPECT_EQ(V(younger, g::var::enmdir), 180);
    EXPECT_GT(V(elder, g::var::xsp), 0);
    // The elder dies: the younger is released and flung away from it.
    const int32_t elderId = elder->id;
    // With ehp 0, the elder's step destroys it and releases the younger. The younger, right of the
    // elder, gets heading 0 (away from it), speed 2 and maxsp 1.5.
    Set(elder, g::var::ehp, 0);
    RunEvent(STEP(enmTwinbot), elder);
    EXPECT_FALSE(CallBuiltinNamed("instance_exists", {Rv(elderId)}).ToBool());
    EXPECT_EQ(V(younger, g::var::broAlive), 0);
    EXPECT_EQ(V(younger, g::var::enmdir), 0);
    EXPECT_EQ(V(younger, g::var::enmsp), 2);
    EXPECT_EQ(V(younger, g::var::maxsp), 1.5);
    // After its next step, the released younger has elderBro 0.
    RunEvent(STEP(enmTwinbot), younger);
    EXPECT_EQ(V(younger, g::var::elderBro), 0);  // it now aims at the player itself
    EXPECT_EQ(LastErrorText(), "");
}

// Both collision orders are tried. Whichever twin's event runs first must end as the elder.
TEST_F(GameFlyers, LoneTwinsRepairInEitherCollisionOrderAndAStaleBrotherEndsTheLink) {
    const double cx = CentreX(), cy = CentreY();
    for (bool firstA : {true, false}) {
        SCOPED_TRACE(firstA);
        CInstance* a = At(g::object::enmTwinbot, cx, cy);
        CInstance* b = At(g::object::enmTwinbot, cx + 6, cy);
        // Both start unlinked: broAlive and elderBro 0 on each twin.
        for (CInstance* t : {a, b}) Set(t, g::var::allSet, 1), Set(t, g::var::broAlive, 0), Set(t, g::var::elderBro, 0);
        CInstance* first = firstA ? a : b;
        CInstance* second = firstA ? b : a;
        // The collision is run both ways, as two touching instances would trigger it. The second
        // run must not swap or repeat the link.
        RunEvent(kTwinMeetsTwin, first, second);
        RunEvent(kTwinMeetsTwin, second, first);
        EXPECT_EQ(V(first, g::var::elderBro), 1);
        EXPECT_EQ(V(second, g::var::elderBro), -1);
        EXPECT_EQ(V(first, g::var::brother), second->id);
        EXPECT_EQ(V(second, g::var::brother), first->id);
        // broDistance is the 6-pixel gap.
        EXPECT_EQ(V(first, g::var::broDistance), 6);
        // broDir points from the second twin to the first. If a, at cx, runs first, b at cx + 6
        // looks left: 180. Otherwise a looks right: 0.
        EXPECT_EQ(V(second, g::var::broDir), firstA ? 180 : 0);
        KillAll(g::object::enmTwinbot);
    }
    // A brother id naming nothing live ends the link quietly.
    CInstance* lone = At(g::object::enmTwinbot, cx, cy);
    // A brother id that names no live instance.
    Set(lone, g::var::allSet, 1), Set(lone, g::var::brother, 123456789);
    // Both the step and the draw must get through the dead link without an error.
    RunEvent(STEP(enmTwinbot), lone);
    RunEvent(g::code::vnx_Object_enmTwinbot_Draw_0, lone);
    EXPECT_EQ(V(lone, g::var::broAlive), 0);
    EXPECT_EQ(V(lone, g::var::elderBro), 0);
    // Dying with a stale brother must also raise no error.
    Set(lone, g::var::ehp, 0);
    RunEvent(STEP(enmTwinbot), lone);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFlyers, FriendsLinkOnceInTheLowestFreeSlotWhateverTheOrder) {
    const double cx = CentreX(), cy = CentreY();
    PlayerAt(cx, cy + 100);
    std::set<int> followers;
    for (int seed = 0; seed < 12; ++seed) {
        // Each seed gives a fixed random sequence, so the twelve rounds are repeatable.
        Reseed(seed);
        CInstance* leader = At(g::object::enmFriends, cx, cy);
        // The leader's first step makes its followers. Over the twelve seeds, both one and two
        // followers must appear.
        RunEvent(STEP(enmFriends), leader);
        followers.insert(CountOf(g::object::enmFriends) - 1);
        for (CInstance* f : All(g::object::enmFriends)) {
            // Only the first friend is a leader. No slot is linked yet, because links come only
            // from the touch event.
            EXPECT_EQ(V(f, g::var::leader), f == leader ? 1 : 0);
            for (int s = 0; s < 2; ++s) EXPECT_EQ(V(f, g::var::broAlive, s), 0);  // linked only by touching
        }
        KillAll(g::object::enmFriends);
    }
    EXPECT_EQ(followers, (std::set<int>{1, 2}));
    // Three friends touching in every order: each pair links at most once,
    // every link takes one slot number on both sides, none links itself.
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& order : orders) {
        CInstance* f[3];
        for (int k = 0; k < 3; ++k) {
            // One pixel apart, so all three overlap.
            f[k] = At(g::object::enmFriends, cx + k, cy);
            Set(f[k], g::var::allSet, 1);
        }
        // Two rounds of touches, so repeated meetings are also run, and they must not add a second
        // link for the same pair.
        for (int round = 0; round < 2; ++round)
            for (int k : order)
                for (int j = 0; j < 3; ++j)
                    if (j != k) RunEvent(kFriendMeetsFriend, f[k], f[j]);
        // Each friend's two slots are walked. A live slot must name another friend, a partner must
        // not appear twice, the partner's same slot must point back, and the two elderBro values
        // must be opposites.
        int links = 0;
        for (int k = 0; k < 3; ++k) {
            std::set<double> partners;
            for (int s = 0; s < 2; ++s) {
                if (!V(f[k], g::var::broAlive, s)) continue;
                const double partner = V(f[k], g::var::brother, s);
                EXPECT_NE(partner, f[k]->id);
                EXPECT_TRUE(partners.insert(partner).second) << "linked twice";
                CInstance* p = InstanceAt(partner);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(V(p, g::var::brother, s), f[k]->id);
                EXPECT_EQ(V(p, g::var::elderBro, s), -V(f[k], g::var::elderBro, s));
                ++links;
            }
        }
        // Each link is counted from both sides. A chain of two links gives 4; a triangle of three
        // links gives 6.
        EXPECT_GE(links, 4);  // a star or a chain, each link seen from both sides
        // The first friend to touch ends with speed 2.
        EXPECT_EQ(V(f[order[0]], g::var::enmsp), 2);
        // The first to touch is the elder in slot 0 of its first link.
        EXPECT_EQ(V(f[order[0]], g::var::elderBro, 0), 1);
        KillAll(g::object::enmFriends);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFlyers, TheLeaderStaysAFollowerTethersAndACullReleasesWithoutAFling) {
    const double cx = CentreX(), cy = CentreY();
    // The player is far to the right, so leaving the tether check is the only reason to turn back.
    PlayerAt(cx + 200, cy);
    CInstance* leader = At(g::object::enmFriends, cx, cy);
    CInstance* follower = At(g::object::enmFriends, cx + 2, cy);
    for (CInstance* f : {leader, follower}) Set(f, g::var::allSet, 1);
    // The second friend is made a follower.
    Set(follower, g::var::leader, 0);
    // One touch links them in slot 0.
    RunEvent(kFriendMeetsFriend, leader, follower);
    // The follower is moved 80 pixels right, past the 64 limit. Both broDir and enmdir turn to
    // 180, back toward the leader.
    Place(follower, cx + 80, cy);
    RunEvent(STEP(enmFriends), leader);
    RunEvent(STEP(enmFriends), follower);
    EXPECT_EQ(V(follower, g::var::broDir, 0), 180);
    EXPECT_EQ(V(follower, g::var::enmdir), 180);  // tethered back past 64
    // Over twenty steps the leader stays exactly in place, while the follower is drawn back toward
    // it.
    for (int k = 0; k < 20; ++k) {
        RunEvent(STEP(enmFriends), leader);
        RunEvent(STEP(enmFriends), follower);
    }
    EXPECT_EQ(V(leader, g::var::xx), cx);
    EXPECT_EQ(V(leader, g::var::yy), cy);
    EXPECT_LT(V(follower, g::var::xx), cx + 80);
    // The menu room culls nothing; the main room would. A cull releases.
    Place(follower, cx, m_top - 400);
    // In the menu room, step 2 keeps it alive.
    RunEvent(g::code::vnx_Object_enmFriends_Step_2, follower);
    EXPECT_TRUE(Alive(follower));
    const double speed = V(leader, g::var::enmsp);
    // Switched to the main room for one step only, then back, so the rest of the test runs in the
    // menu room. The cull removes the follower and clears the leader's slot 0. The leader's speed
    // is unchanged, unlike a twin's death, which flings the partner.
    Room_CurrentIndex = g::room::rmMain;
    RunEvent(g::code::vnx_Object_enmFriends_Step_2, follower);
    Room_CurrentIndex = g::room::rmMenu;
    EXPECT_FALSE(Alive(follower));
    EXPECT_EQ(V(leader, g::var::broAlive, 0), 0);
    EXPECT_EQ(V(leader, g::var::enmsp), speed);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the rising shooter -------------------------------------------------------------------------

TEST_F(GameFlyers, TheRisingShooterClimbsShootsOnceAndFallsBackForGood) {
    // The player is 100 pixels below the top of the view; the shooter starts 100 pixels below the
    // bottom.
    const double cx = CentreX(), bottom = m_top + m_height;
    PlayerAt(cx, m_top + 100);
    CInstance* a = At(g::object::enmAscend, cx, bottom + 100);
    // memPlx starts at half the room width.
    EXPECT_EQ(V(a, g::var::memPlx), B(a, "room_width") / 2);
    // Bullets are counted before, so only ones this shooter makes are seen.
    const int bullets = CountOf(g::object::enmbul1);
    // Below the view: a steady climb of 1.
    RunEvent(STEP(enmAscend), a);
    EXPECT_EQ(V(a, g::var::ysp), -1);
    EXPECT_EQ(V(a, g::var::yy), bottom + 99);
    // In view, near the player: it gains upward speed; once close enough it shoots.
    Place(a, cx, m_top + 200);
    RunEvent(STEP(enmAscend), a);
    EXPECT_NEAR(V(a, g::var::ysp), -1.03, 1e-9);
    EXPECT_EQ(CountOf(g::object::enmbul1), bullets);
    Place(a, cx, m_top + 163);
    RunEvent(STEP(enmAscend), a);
    ASSERT_EQ(CountOf(g::object::enmbul1), bullets + 1);
    // The newest bullet is the last one All lists.
    CInstance* bullet = All(g::object::enmbul1).back();
    EXPECT_NEAR(V(bullet, g::var::ebDir), 90, 1e-3);  // straight up at the player, from before the move
    // Five more steps add no bullet, so it shoots only once.
    for (int k = 0; k < 5; ++k) RunEvent(STEP(enmAscend), a);
    EXPECT_EQ(CountOf(g::object::enmbul1), bullets + 1);
    // Well above the player: it turns down, at most 2, and never climbs again.
    Place(a, cx, m_top + 20);
    Set(a, g::var::ysp, 1.99);
    RunEvent(STEP(enmAscend), a);
    EXPECT_EQ(V(a, g::var::ysp), 2);
    EXPECT_EQ(V(a, g::var::descent), 1);
    // Back below the player, it keeps falling at 2 instead of climbing again.
    Place(a, cx, m_top + 120);
    RunEvent(STEP(enmAscend), a);
    EXPECT_EQ(V(a, g::var::ysp), 2);
    // The swing: at the middle or left of it, to the right; right of it, left.
    Place(a, V(a, g::var::memPlx), m_top + 120);
    Set(a, g::var::xsp, 0);
    RunEvent(STEP(enmAscend), a);
    EXPECT_EQ(V(a, g::var::xsp), 0.01);
    Place(a, V(a, g::var::memPlx) + 1, m_top + 120);
    RunEvent(STEP(enmAscend), a);
    EXPECT_EQ(V(a, g::var::xsp), 0);
    // A time stop does not hold it.
    SetG(g::var::pTimeStop, 1);
    const double yy = V(a, g::var::yy);
    RunEvent(STEP(enmAscend), a);
    EXPECT_EQ(V(a, g::var::yy), yy + 2);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the faces ----------------------------------------------------------------------------------

TEST_F(GameFlyers, FacesMirrorOffWallsAndStandStillInACorner) {
    const double cx = CentreX(), cy = CentreY();
    // The face's box is its whole 16x16 sprite: 8 left and up, 7 right and
    // down; it flies at 4 here so that a wall flush on a side is met.
    struct Case {
        const char* wall;
        double heading, after;
        bool still;
    } const cases[] = {
        {"right", 45, 135, false}, {"ceiling", 45, -45, false}, {"corner", 45, 225, true},
        {"left", 135, 45, false},  {"floor", 315, 45, false},  {"none", 45, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        const std::string w = c.wall;
        std::vector<CInstance*> walls;
        // A corner puts both the right wall and the ceiling in the way, so the heading is mirrored
        // on both axes: 45 becomes 225. The face also stops, with xsp and ysp both 0.
        if (w == "right" || w == "corner") walls.push_back(Block(cx + 8, cy - 48, 1, 6));
        if (w == "ceiling" || w == "corner") walls.push_back(Block(cx - 48, cy - 24, 6, 1));
        if (w == "left") walls.push_back(Block(cx - 24, cy - 48, 1, 6));
        if (w == "floor") walls.push_back(Block(cx - 48, cy + 8, 6, 1));
        CInstance* face = At(g::object::enmAngryFace, cx, cy);
        SetB(face, "direction", c.heading);
        Set(face, g::var::movesp, 4);
        RunEvent(STEP(enmAngryFace), face);
        EXPECT_NEAR(B(face, "direction"), c.after, 1e-9);
        if (c.still) {
            EXPECT_EQ(V(face, g::var::xsp), 0);
            EXPECT_EQ(V(face, g::var::ysp), 0);
        }
        // The face and the walls are destroyed, and one frame runs before the next case builds its
        // own walls.
        Kill(face);
        for (CInstance* b : walls) Kill(b);
        Frames(1);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFlyers, FacesTurnOnTouchFreezeInATimeStopAndDieIntoDropletsAndGems) {
    const double cx = CentreX(), cy = CentreY();
    CInstance* face = At(g::object::enmAngryFace, cx, cy);
    // Faces are immune to bullets.
    EXPECT_EQ(V(face, g::var::bulletImmune), 1);
    CInstance* other = At(g::object::enmAngryFace, cx + 4, cy);
    std::set<double> headings;
    // Eight touches from an overlapping face give eight different headings.
    for (int k = 0; k < 8; ++k) {
        RunEvent(TOUCH_ENEMY(enmAngryFace), face, other);
        headings.insert(B(face, "direction"));
    }
    EXPECT_EQ(headings.size(), 8u);
    Kill(other);
    SetB(face, "direction", 0);
    // With the time stop set, the face does not move, keeps its hit flag set and stops its
    // animation.
    SetG(g::var::pTimeStop, 1);
    Set(face, g::var::hit, 1);
    RunEvent(STEP(enmAngryFace), face);
    EXPECT_EQ(V(face, g::var::xx), cx);
    EXPECT_EQ(V(face, g::var::hit), 1);  // not taken while frozen
    EXPECT_EQ(B(face, "image_speed"), 0);
    // Unfrozen, the hit is taken: hitStun becomes 1, and the face moves 0.75 along heading 0.
    SetG(g::var::pTimeStop, 0);
    RunEvent(STEP(enmAngryFace), face);
    EXPECT_EQ(V(face, g::var::xx), cx + 0.75);
    EXPECT_EQ(V(face, g::var::hitStun), 1);
    const int gems = CountOf(g::object::objCurrency), bodies = CountOf(g::object::objDeadBody);
    const double kills = G(g::var::killCount);
    // Killing it drops gems, leaves no dead body, and adds one to the kill count.
    Set(face, g::var::ehp, 0);
    RunEvent(STEP(enmAngryFace), face);
    EXPECT_FALSE(Alive(face));
    EXPECT_GT(CountOf(g::object::objCurrency), gems);
    EXPECT_EQ(CountOf(g::object::objDeadBody), bodies);  // no corpse
    EXPECT_EQ(G(g::var::killCount), kills + 1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFlyers, AShotDownUpshootFallsBouncesOffSidesAndBurstsIntoASporeOnTheFloor) {
    const double cx = CentreX(), cy = CentreY();
    // The floor is 8 cells, 128 pixels, wide, from cx - 64 at cy + 48. The wall on the right spans
    // cx + 24 to cx + 40.
    Block(cx - 64, cy + 48, 8, 1);   // a floor
    Block(cx + 24, cy - 64, 1, 8);   // a wall on the right
    CInstance* up = At(g::object::enmUpshoot, cx, cy);
    // Unlike the faces, the upshoot can be hit by bullets.
    EXPECT_EQ(V(up, g::var::bulletImmune), 0);
    // With ehp 0, the step only deactivates it. The instance stays alive, to fall.
    Set(up, g::var::ehp, 0);
    RunEvent(STEP(enmUpshoot), up);
    EXPECT_EQ(V(up, g::var::active), 0);
    EXPECT_TRUE(Alive(up));
    // It is thrown right at 3 and up at 1, toward the right wall.
    Set(up, g::var::xsp, 3), Set(up, g::var::ysp, -1);
    const int spores = CountOf(g::object::Spore);
    bool bounced = false;
    for (int k = 0; k < 120 && Alive(up); ++k) {
        const double before = V(up, g::var::xsp);
        RunEvent(STEP(enmUpshoot), up);
        if (!Alive(up)) break;
        // A bounce reverses the sideways speed and scales it to 0.3 of its value before the step.
        // For example, 3 becomes -0.9.
        if (before > 0 && V(up, g::var::xsp) < 0) {
            bounced = true;
            EXPECT_NEAR(V(up, g::var::xsp), -0.3 * before, 1e-9);
        }
    }
    // Within 120 steps it must have bounced, landed, and been replaced by exactly one new spore.
    EXPECT_TRUE(bounced);
    EXPECT_FALSE(Alive(up));
    EXPECT_EQ(CountOf(g::object::Spore), spores + 1);
    EXPECT_EQ(LastErrorText(), "");
}

// The timing is measured over whole frames. A frame counts as moving if xx changed. The first
// lunge starts at frame 60 and lasts 20 frames, and the next starts 80 frames later: 20 of lunge
// plus 60 of rest.
TEST_F(GameFlyers, TheLungerWaitsSixtyStepsThenLungesTwentyAndRestsSixty) {
    const double cx = CentreX(), cy = CentreY();
    PlayerAt(cx + 200, cy);
    CInstance* l = At(g::object::enmLunger, cx, cy);
    std::vector<int> starts, stops;
    bool moving = false;
    for (int frame = 1; frame <= 240; ++frame) {
        const double xx = V(l, g::var::xx);
        Frames(1);
        const bool now = V(l, g::var::xx) != xx;
        if (now && !moving) starts.push_back(frame);
        if (!now && moving) stops.push_back(frame);
        moving = now;
    }
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0], 60);
    EXPECT_EQ(stops[0] - starts[0], 20);
    EXPECT_EQ(starts[1] - starts[0], 80);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the spore spawner --------------------------------------------------------------------------

TEST_F(GameFlyers, TheSporeSpawnerFiresNarrowThenWidePairsInItsRhythm) {
    const double cx = CentreX(), cy = CentreY();
    // The time stop is set first, to show that the shooting rhythm runs on through it.
    SetG(g::var::pTimeStop, 1);  // it shoots on through a time stop
    CInstance* spawner = At(g::object::enmSporeSpawn, cx, cy);
    struct Pair {
        int frame;
        double left, right;
    };
    std::vector<Pair> pairs;
    // Any frame that adds spores must add exactly two, taken as the last two All lists. All spores
    // are destroyed each frame, so the next count starts from zero.
    for (int frame = 1; frame <= 240; ++frame) {
        const int before = CountOf(g::object::Spore);
        Frames(1);
        if (CountOf(g::object::Spore) > before) {
            std::vector<CInstance*> spores = All(g::object::Spore);
            ASSERT_EQ(CountOf(g::object::Spore), before + 2) << frame;
            CInstance* a = spores[spores.size() - 2];
            CInstance* b = spores.back();
            pairs.push_back({frame, V(a, g::var::sporeDir), V(b, g::var::sporeDir)});
        }
        KillAll(g::object::Spore);
    }
    ASSERT_GE(pairs.size(), 3u);
    EXPECT_TRUE(Alive(spawner));
    // The first pair comes at frame 101, the second 26 frames later, and the third 101 frames
    // after that. Pairs alternate: even pairs fly at 70 and 110, odd pairs at 45 and 135.
    EXPECT_EQ(pairs[0].frame, 101);
    EXPECT_EQ(pairs[1].frame - pairs[0].frame, 26);
    EXPECT_EQ(pairs[2].frame - pairs[1].frame, 101);
    for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(pairs[k].left, k % 2 ? 45 : 70) << k;
        EXPECT_EQ(pairs[k].right, k % 2 ? 135 : 110) << k;
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameFlyers, AHitDuringTheVolleyRestartsTheAnimationAndDelaysThePair) {
    const double cx = CentreX(), cy = CentreY();
    CInstance* spawner = At(g::object::enmSporeSpawn, cx, cy);
    // Alarm 1 starts the volley directly, switching to the shooting sprite.
    RunEvent(g::code::vnx_Object_enmSporeSpawn_Alarm_1, spawner);
    EXPECT_EQ(B(spawner, "sprite_index"), g::sprite::sprSporenShoot);
    // A hit at image 2.4 fires nothing. The animation restarts at 0 and switches to the hit
    // sprite.
    SetB(spawner, "image_index", 2.4);
    Set(spawner, g::var::hit, 1);
    const int spores = CountOf(g::object::Spore);
    RunEvent(STEP(enmSporeSpawn), spawner);
    EXPECT_EQ(CountOf(g::object::Spore), spores);
    EXPECT_EQ(B(spawner, "image_index"), 0);
    EXPECT_EQ(B(spawner, "sprite_index"), g::sprite::sprSporenHit);
    // With the stun cleared and the shooting sprite back at image 2.2, one step fires the pair
    // from 8 pixels above the spawner and sets alarm 1 to 15.
    Set(spawner, g::var::hitStun, 0);
    SetB(spawner, "sprite_index", g::sprite::sprSporenShoot);
    SetB(spawner, "image_index", 2.2);
    RunEvent(STEP(enmSporeSpawn), spawner);
    ASSERT_EQ(CountOf(g::object::Spore), spores + 2);
    for (CInstance* s : All(g::object::Spore)) {
        EXPECT_EQ(B(s, "x"), cx);
        EXPECT_EQ(B(s, "y"), cy - 8);
    }
    EXPECT_EQ(B(spawner, "alarm", 1), 15);
    // Running Other_7 ends the volley: shooting becomes 0, and normalSpr goes back to the idle
    // sprite.
    RunEvent(g::code::vnx_Object_enmSporeSpawn_Other_7, spawner);
    EXPECT_EQ(V(spawner, g::var::shooting), 0);
    EXPECT_EQ(V(spawner, g::var::normalSpr), g::sprite::sprSporenIdle);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the bug ------------------------------------------------------------------------------------

TEST_F(GameFlyers, TheBugHomesThroughWallsDodgesShotsFromBelowAndIsKnockedEvenFrozen) {
    const double cx = CentreX(), cy = CentreY();
    CInstance* bug = At(g::object::enmBug, cx, cy);
    // Alarm 2 starts at 10, and the test then sets the home to the view centre.
    EXPECT_EQ(B(bug, "alarm", 2), 10);
    SetB(bug, "xstart", cx), SetB(bug, "ystart", cy);
    // Re-aims: home with up to 30 degrees of error; next in 5 to 60 steps.
    Place(bug, cx - 50, cy);
    std::set<double> aims;
    for (int k = 0; k < 40; ++k) {
        RunEvent(g::code::vnx_Object_enmBug_Alarm_2, bug);
        const double e = V(bug, g::var::enmdir);
        EXPECT_LE(std::fabs(e), 30);
        EXPECT_EQ(e, std::round(e));
        EXPECT_GE(B(bug, "alarm", 2), 5);
        EXPECT_LE(B(bug, "alarm", 2), 60);
        aims.insert(e);
    }
    EXPECT_GT(aims.size(), 10u);
    // A shot with the player above turns it; below, it only spends the dodge.
    for (bool above : {true, false}) {
        SCOPED_TRACE(above);
        int turned = 0;
        for (int seed = 1; seed <= 8; ++seed) {
            // Each seed starts from the same place with the dodge unspent, heading 0 and a fresh
            // shot.
            Place(bug, cx - 50, cy);
            Set(bug, g::var::dodgeStun, 0);
            Set(bug, g::var::enmdir, 0);
            PlayerAt(cx, above ? cy - 100 : cy + 100);
            SetG(g::var::pFired, 1);
            Reseed(seed);
            RunEvent(STEP(enmBug), bug);
            // Any shot spends the dodge, setting dodgeStun to 1 and alarm 1 to 120, whether or not
            // the bug turns.
            EXPECT_EQ(V(bug, g::var::dodgeStun), 1);
            EXPECT_EQ(B(bug, "alarm", 1), 120);
            turned += V(bug, g::var::enmdir) != 0 ? 1 : 0;
            // Spent: a second shot at once changes nothing.
            Place(bug, cx - 50, cy);
            Set(bug, g::var::enmdir, 0);
            RunEvent(STEP(enmBug), bug);
            EXPECT_EQ(V(bug, g::var::enmdir), 0);
        }
        // With the player above, at least 6 of the 8 seeds turn the bug; below, none do.
        if (above) EXPECT_GE(turned, 6);
        else EXPECT_EQ(turned, 0);
    }
    SetG(g::var::pFired, 0);
    // Walls do not stop it.
    Block(cx - 40, cy - 32, 2, 4);
    Place(bug, cx - 60, cy);
    Set(bug, g::var::enmdir, 0), Set(bug, g::var::enmsp, 1.25);
    // Forty steps must take it past cx - 20, with its speed kept from 0.25 to 1.25.
    for (int k = 0; k < 40; ++k) RunEvent(STEP(enmBug), bug);
    EXPECT_GT(V(bug, g::var::xx), cx - 20);
    EXPECT_LE(V(bug, g::var::enmsp), 1.25 + 1e-9);
    EXPECT_GE(V(bug, g::var::enmsp), 0.25 - 1e-9);
    // A hit while frozen: heading along the shot, speed 3, no move.
    SetG(g::var::pTimeStop, 1);
    const double xx = V(bug, g::var::xx);
    // A frozen hit along 90 sets heading 90, speed 3 and the hit sprite, but does not move the
    // bug.
    Set(bug, g::var::hit, 1), Set(bug, g::var::hitDir, 90);
    RunEvent(STEP(enmBug), bug);
    EXPECT_EQ(V(bug, g::var::enmdir), 90);
    EXPECT_EQ(V(bug, g::var::enmsp), 3);
    EXPECT_EQ(V(bug, g::var::xx), xx);
    EXPECT_EQ(B(bug, "sprite_index"), g::sprite::sprBugHit);
    // Contact only hurts.
    CInstance* player = Player(B(bug, "x"), B(bug, "y") - 20);
    RunEvent(TOUCH(enmBug), bug, player);
    EXPECT_EQ(G(g::var::playerHp), 3);
    EXPECT_TRUE(Alive(bug));
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the bubble ---------------------------------------------------------------------------------

TEST_F(GameFlyers, BubblesSlowRiseOnScreenShiftSidewaysAndPopAtOneHit) {
    const double cx = CentreX(), cy = CentreY();
    int red = 0;
    // For forty new bubbles: sideways speed from -3 to 3, rise speed from -0.75 to -0.5, and the
    // sprite must match the red flag.
    for (int k = 0; k < 40; ++k) {
        CInstance* b = Make(g::object::guntleBubble, cx, cy);
        EXPECT_GE(V(b, g::var::xsp), -3);
        EXPECT_LE(V(b, g::var::xsp), 3);
        EXPECT_GE(V(b, g::var::ysp), -0.75);
        EXPECT_LE(V(b, g::var::ysp), -0.5);
        EXPECT_EQ(B(b, "sprite_index"), V(b, g::var::red) ? g::sprite::sprRedBall : g::sprite::sprEnmBubble);
        red += V(b, g::var::red) ? 1 : 0;
    }
    // Between 9 and 31 red out of 40 shows a random mix, not a fixed colour.
    EXPECT_GT(red, 8);
    EXPECT_LT(red, 32);
    KillAll(g::object::guntleBubble);
    CInstance* b = At(g::object::guntleBubble, cx, cy);
    // The time stop has no effect here. Sideways speed decays by 0.95, from 3 to 2.85, the rise
    // gains 0.01, from -0.5 to -0.51, and xx moves by the new sideways speed.
    Set(b, g::var::xsp, 3), Set(b, g::var::ysp, -0.5);
    SetG(g::var::pTimeStop, 1);  // bubbles ignore it
    RunEvent(STEP(guntleBubble), b);
    EXPECT_NEAR(V(b, g::var::xsp), 2.85, 1e-9);
    EXPECT_NEAR(V(b, g::var::ysp), -0.51, 1e-9);
    EXPECT_NEAR(V(b, g::var::xx), cx + 2.85, 1e-9);
    // A small sideways speed ends at 0: 0.025 would decay to 0.02375, but the step gives 0.
    Set(b, g::var::xsp, 0.025);
    RunEvent(STEP(guntleBubble), b);
    EXPECT_EQ(V(b, g::var::xsp), 0);
    // Below the view: no sideways motion and no gain in rise.
    Place(b, cx, m_top + m_height + 60);
    Set(b, g::var::xsp, 2), Set(b, g::var::ysp, -0.5);
    RunEvent(STEP(guntleBubble), b);
    EXPECT_EQ(V(b, g::var::xsp), 0);
    EXPECT_EQ(V(b, g::var::ysp), -0.5);
    // Touching bubbles: sideways only; one straight above is not pushed.
    CInstance* c = At(g::object::guntleBubble, cx + 5, cy + 3);
    Place(b, cx, cy);
    RunEvent(kBubbleMeetsBubble, b, c);
    EXPECT_NEAR(V(b, g::var::xx), cx - 5 / std::sqrt(34.0), 1e-5);
    EXPECT_EQ(V(b, g::var::yy), cy);
    // A bubble straight above has no sideways part, so b does not move.
    Place(b, cx, cy), Place(c, cx, cy - 10);
    RunEvent(kBubbleMeetsBubble, b, c);
    EXPECT_NEAR(V(b, g::var::xx), cx, 1e-9);
    // Without a player nothing is stomped, even with its position above.
    PlayerAt(cx, cy - 20);
    RunEvent(TOUCH(guntleBubble), b);
    EXPECT_EQ(V(b, g::var::ehp), 1);
    // A red bubble is stomped and still hurts; one hit pops any bubble.
    Set(b, g::var::red, 1);
    CInstance* player = Player(cx, cy - 20);
    RunEvent(TOUCH(guntleBubble), b, player);
    EXPECT_EQ(G(g::var::playerHp), 3);
    const int gems = CountOf(g::object::objCurrency);
    // One hit pops any bubble, and a popped bubble drops no gems.
    Set(c, g::var::ehp, 0);
    RunEvent(STEP(guntleBubble), c);
    EXPECT_FALSE(Alive(c));
    EXPECT_EQ(CountOf(g::object::objCurrency), gems);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- in play ------------------------------------------------------------------------------------

TEST_F(GameFlyers, EveryFlyerLivesSixHundredFramesOfHitsAndATimeStopWithoutAStub) {
    // Sixteen kinds are played together in real frames.
    const std::vector<int32_t> kinds = {g::object::swarm,         g::object::enmTwinbot, g::object::enmFriends,
                                        g::object::enmAscend,     g::object::enmAngryFace, g::object::enmUpshoot,
                                        g::object::enmLunger,     g::object::enmSporeSpawn, g::object::enmBug,
                                        g::object::guntleBubble,  g::object::enmCrawler, g::object::enmCrawlbot,
                                        g::object::enmDodger,     g::object::enmDodgeshot, g::object::enmSamball,
                                        g::object::enmStraightBall};
    const double cx = CentreX(), cy = CentreY();
    // A floor 2 cells tall across the whole view, starting two cells past each side: m_width / 16
    // + 4 cells from m_left - 32.
    Block(m_left - 32, cy + 96, m_width / 16 + 4, 2);
    Block(cx - 40, cy, 2, 2);
    // Captures the log for the whole run, to be counted at the end.
    LogLines log;
    // Two rows of 8 kinds, 14 pixels apart in a row, with the rows 40 pixels apart.
    for (size_t k = 0; k < kinds.size(); ++k) Make(kinds[k], m_left + 24 + 14 * double(k % 8), cy - 60 + 40 * double(k / 8));
    int hits = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // Frames 300 to 399 run in a time stop. A shot is fired every 50 frames, and the player
        // sways 40 pixels either side of the centre.
        SetG(g::var::pTimeStop, frame >= 300 && frame < 400 ? 1 : 0);
        SetG(g::var::pFired, frame % 50 == 0 ? 1 : 0);
        PlayerAt(cx + 40 * std::sin(frame / 40.0), cy + 50);
        // Every 29 frames, one enemy chosen by frame number is hit from the frame's angle and
        // loses 3 hp. That gives picks at frames 0, 29 and so on up to 580, 21 in all, if enemies
        // remain.
        if (frame % 29 == 0) {
            std::vector<CInstance*> all = All(g::object::subparentEnemy);
            if (!all.empty()) {
                CInstance* target = all[size_t(frame) % all.size()];
                Set(target, g::var::hit, 1);
                Set(target, g::var::hitDir, frame % 360);
                Set(target, g::var::ehp, V(target, g::var::ehp) - 3);
                ++hits;
            }
        }
        Frames(1);
        // Stops at the first frame that raises an error, naming that frame.
        ASSERT_EQ(LastErrorText(), "") << frame;
    }
    EXPECT_GT(hits, 15);
    // The faces' red-splash emitter stays disarmed.
    EXPECT_EQ(RoutineCalls("vnx_Object_enmAngryFace_Alarm_0") + RoutineCalls("vnx_Object_enmUpshoot_Alarm_0"), 0);
    EXPECT_EQ(log.Count("unimplemented"), 0) << log.All();
    // These objects' own events must have run with no placeholder: the sixteen kinds plus four
    // more objects.
    EXPECT_EQ(OwnStubs({"swarm", "enmTwinbot", "enmFriends", "enmAscend", "enmAngryFace", "enmUpshoot", "enmLunger",
                        "enmSporeSpawn", "enmBug", "guntleBubble", "enmCrawler", "enmCrawlbot", "enmDodger", "enmDodgeshot",
                        "enmSamball", "enmStraightBall", "Spore", "enmbul1", "pooferBullet", "morphBomb"}),
              std::vector<std::string>{});
}

// The dodging shooter's rhythm counted in whole frames: the charge set by
// alarm 1 is lowered in the same alarm pass, so it lasts 29 steps, and the
// next charge is 60 steps after the shot: shots 89 apart.
TEST_F(GameFlyers, TheDodgeShooterChargesTwentyNineStepsAndShootsEveryEightyNine) {
    const double cx = CentreX(), cy = CentreY();
    PlayerAt(cx, cy);
    // The shooter starts 40 pixels above the player.
    CInstance* d = At(g::object::enmDodgeshot, cx, cy - 40);
    std::vector<int> charges, shots;
    for (int frame = 1; frame <= 300; ++frame) {
        // The player's globals are set again before each frame, so the target never moves.
        PlayerAt(cx, cy);
        // A charge starts in the frame where charging goes from 0 to nonzero. A shot is any frame
        // that adds a pooferBullet.
        const bool charging = V(d, g::var::charging) != 0;
        const int poofs = CountOf(g::object::pooferBullet);
        Frames(1);
        ASSERT_TRUE(Alive(d)) << frame;
        if (!charging && V(d, g::var::charging) != 0) charges.push_back(frame);
        if (CountOf(g::object::pooferBullet) > poofs) shots.push_back(frame);
        ASSERT_EQ(LastErrorText(), "") << frame;
    }
    ASSERT_GE(charges.size(), 3u);
    ASSERT_GE(shots.size(), 3u);
    // The first charge starts at frame 60. A 29-step charge plus the 60-step wait gives shots 89
    // apart.
    EXPECT_EQ(charges[0], 60);
    EXPECT_EQ(shots[0] - charges[0], 29);  // the runner's alarm order gives 29, not 30
    EXPECT_EQ(shots[1] - shots[0], 89);
    EXPECT_EQ(shots[2] - shots[1], 89);
}
