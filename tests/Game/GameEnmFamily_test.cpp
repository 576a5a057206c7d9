// The enm family of enemies on the headless runner: the shared event pieces
// (freeze, flash, death, contact kinds) across the members, the shooters'
// timing and the values they set on their bullets, the turret's aim, the
// drifting poofer, the descending hazard, the Mine's drift and chain, and the
// axis chaser. Routines are run directly on instances made in the boot room,
// frame by frame in the runner's order (alarms, Step, End Step); walls are
// blocks of 16-pixel cells. Bullets and bubbles are other objects' work: the
// tests read what is made and what is set on it.
#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Main.h"
#include "EnemyFixture.h"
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
using gametest::Var;
using gametest::V;
using gametest::Set;
using gametest::B;
using gametest::SetB;
using gametest::RunEvent;
using gametest::Make;
using gametest::CountOf;
using gametest::All;
using gametest::Alive;

using enemytest::Events;
using enemytest::kNone;
using enemytest::ViewAt;

// Removes an instance by calling the builtin instance_destroy with its id, the same call a routine
// would make, rather than touching the instance directly.
void Destroy(CInstance* instance) { CallBuiltinNamed("instance_destroy", {Rv(instance->id)}); }
// The list from All(object) is taken once before the loop, so destroying inside it walks a fixed
// list; the active lists are refreshed once at the end, so later lookups by object start from the
// updated lists.
void DestroyAll(int32_t object) {
    for (CInstance* i : All(object)) Destroy(i);
    UpdateActiveLists();
}
// A death's puffs, one smoke and one flash: each moves itself off the place
// it was given by a whole 0 to 2 pixels on each axis, so the part of a pixel
// tells the place.
void ExpectDeathPuffsAt(double x, double y) {
    // Exactly one of each is required before indexing element 0: none would make the index
    // invalid, and two would leave it unclear which puff came from the death being checked.
    ASSERT_EQ(CountOf(g::object::fxSmoke), 1);
    ASSERT_EQ(CountOf(g::object::fxFlashBall), 1);
    // Both the smoke and the flash are held to the same given place, each on both axes.
    for (CInstance* puff : {All(g::object::fxSmoke)[0], All(g::object::fxFlashBall)[0]})
        for (const auto& [axis, at] : {std::pair{"x", x}, std::pair{"y", y}}) {
            // The signed offset of the puff from the given place on this axis.
            const double off = B(puff, axis) - at;
            EXPECT_LE(std::fabs(off), 2) << axis;
            // The fractional part must match the given place. Given x 240.25, a puff at 241.25 has
            // offset 1.0 and passes, while a puff at the rounded 241 has offset 0.75 and fails, so
            // a rounded place cannot pass for the sub-pixel one.
            EXPECT_NEAR(off, std::round(off), 1e-4) << axis << " " << B(puff, axis);
        }
}

}  // namespace

// Every test of the family starts in the enemy room with the player's marks set and the call
// records empty.
class GameEnmFamily : public EnemyRoom {
protected:
    void SetUp() override {
        // Runs GameStart's setup, then StartEnemyRoom(1) builds the room the instances are made
        // in.
        GameStart::SetUp();
        StartEnemyRoom(1);
        // The eplx/eply mark starts at (120, 300) in every test; tests that steer by it set their
        // own values before making the enemy.
        SetG(g::var::eplx, 120);
        SetG(g::var::eply, 300);
        // Both records are emptied after setup, so stub and routine counts read later hold only
        // what the test itself ran.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
};

// ---- the shared pieces ------------------------------------------------------------------------

struct Member {
    // Used only in SCOPED_TRACE, so a failure names the member.
    const char* name;
    int32_t object;
    // The events Frame runs for this member each frame: its Step and End Step plus the listed
    // alarms.
    Events ev;
    // The sprite expected outside the flash and during it. The two are equal for members whose
    // picture does not change when hit.
    double normalSpr, stunSpr;
    // Only the shooter, the chaser and the rising shooter have this set.
    bool freezes;  // the time-stop freeze: still frame, alarm 0 held, a hit waits
    // Values expected right after creation; the emitter's 150 is also the base of the stomp test's
    // 150 - 100 = 50.
    double ehp, money;
};

// A function-local static, built on first use and shared by every test that walks the six standing
// members.
const std::vector<Member>& StandingMembers() {
    static const std::vector<Member> members = {
        {"shooter", g::object::enmShooter, EV(enmShooter, AL(enmShooter, 0), AL(enmShooter, 1)), g::sprite::sprMohawk6,
         g::sprite::sprMohawk6, true, 15, 1},
        {"chaser", g::object::enmXchaser, EV(enmXchaser, AL(enmXchaser, 0)), g::sprite::sprEyefish, g::sprite::sprEyefish, true,
         15, 1},
        {"wisp", g::object::enmFlamewisp, EV(enmFlamewisp, AL(enmFlamewisp, 0)), g::sprite::sprEyefish,
         g::sprite::sprEyefishDmg, false, 15, 6},
        {"turret", g::object::enmGateTurret, EV(enmGateTurret, AL(enmGateTurret, 0), AL(enmGateTurret, 1)),
         g::sprite::sprEnmBubble, g::sprite::sprEnmBubbleHit, false, 15, 6},
        {"emitter", g::object::enmGuntle, EV(enmGuntle, AL(enmGuntle, 0), AL(enmGuntle, 1)), g::sprite::sprGuntleIdle,
         g::sprite::sprGuntleIdle, false, 150, 6},
        {"rising shooter", g::object::enmSTG1, EV(enmSTG1, AL(enmSTG1, 0), AL(enmSTG1, 1)), g::sprite::sprmeh, g::sprite::sprmeh,
         true, 15, 1},
    };
    // Returns a reference to the static table, so no test copies or changes it.
    return members;
}

// Per case, the last stunned frame is the last hit's frame plus 4, a five-frame flash. For {0, 3},
// the second hit lands inside the first flash and the flash runs through frame 7, not 4.
TEST_F(GameEnmFamily, MembersFlashForFiveStepsAndANewHitRestartsIt) {
    // Cells x 224..255 and y 104..119, just under instances made at (240, 96). The turret dies
    // without footing, so it needs this; the others are unaffected.
    Block(g::object::parentWall, 224, 104, 2, 1);  // the turret's footing
    struct Case {
        std::vector<int> hitsAt;
        int lastStunned;
    } const cases[] = {{{0}, 4}, {{0, 3}, 7}, {{0, 4, 8}, 12}};
    for (const Member& m : StandingMembers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " last " + std::to_string(c.lastStunned));
            CInstance* e = Make(m.object, 240, 96);
            EXPECT_EQ(V(e, g::var::ehp), m.ehp);
            EXPECT_EQ(V(e, g::var::money), m.money);
            // Runs three frames past the last stunned one, so the end of the flash and the return
            // of the normal sprite are both seen.
            for (int f = 0; f < c.lastStunned + 3; ++f) {
                // The hit flag is set before the frame's events, where a collision would have set
                // it.
                for (int at : c.hitsAt)
                    if (at == f) Set(e, g::var::hit, 1);
                Frame(e, m.ev);
                // Every frame from the first hit through lastStunned must be stunned, so a gap
                // between restarts would also fail.
                const bool stunned = f <= c.lastStunned;
                EXPECT_EQ(V(e, g::var::hitStun), stunned ? 1 : 0) << f;
                EXPECT_EQ(B(e, "sprite_index"), stunned ? m.stunSpr : m.normalSpr) << f;
            }
            // Hits alone never kill here, since ehp is never lowered.
            EXPECT_TRUE(Alive(e));
            // Each case starts with a fresh instance; the block stays for all members and cases.
            Destroy(e);
        }
    }
    // No routine reported an error over all 18 member and case runs.
    EXPECT_EQ(LastErrorText(), "");
}

// In a stop the freezing members hold their flash alarm and leave a hit flag unread; the others
// count down and flash at once.
TEST_F(GameEnmFamily, ATimeStopHoldsAlarmZeroAndAHitWaitsInMembersThatFreeze) {
    Block(g::object::parentWall, 224, 104, 2, 1);
    for (const Member& m : StandingMembers()) {
        SCOPED_TRACE(m.name);
        CInstance* e = Make(m.object, 240, 96);
        Set(e, g::var::hit, 1);
        Frame(e, m.ev);
        // One frame after the hit, alarm 0 stands at 5, the five-frame flash seen in the previous
        // test.
        ASSERT_EQ(B(e, "alarm", 0), 5);
        SetG(g::var::pTimeStop, 1);
        for (int f = 0; f < 3; ++f) Frame(e, m.ev);
        // Three stopped frames: a freezing member still shows 5, the others have counted to 2.
        EXPECT_EQ(B(e, "alarm", 0), m.freezes ? 5 : 2);
        // The rising shooter is left out, because in a stop it keeps animating at 0.1, as its own
        // stop test checks.
        if (m.object != g::object::enmSTG1) { EXPECT_FLOAT_EQ(B(e, "image_speed"), m.freezes ? 0 : V(e, g::var::imgSp)); }
        // A hit in the stop waits in the freezing members and flashes at once in the others.
        SetG(g::var::pTimeStop, 0);
        // Six running frames let alarm 0, set at 5, run out; the assert confirms the flash is over
        // before the stopped hit.
        for (int f = 0; f < 6; ++f) Frame(e, m.ev);
        ASSERT_EQ(V(e, g::var::hitStun), 0);
        SetG(g::var::pTimeStop, 1);
        Set(e, g::var::hit, 1);
        Frame(e, m.ev);
        // A freezing member leaves the flag at 1 for later; the others take it at once.
        EXPECT_EQ(V(e, g::var::hit), m.freezes ? 1 : 0);
        EXPECT_EQ(B(e, "sprite_index"), m.freezes ? m.normalSpr : m.stunSpr);
        SetG(g::var::pTimeStop, 0);
        // The first running frame after the stop takes the waiting hit in the freezing members, so
        // every member ends flashing with its animation speed restored.
        Frame(e, m.ev);
        EXPECT_EQ(V(e, g::var::hit), 0);
        EXPECT_EQ(B(e, "sprite_index"), m.stunSpr);
        EXPECT_FLOAT_EQ(B(e, "image_speed"), V(e, g::var::imgSp));
        Destroy(e);
    }
}

// A death by hit points goes through the same routines in the same order whether or not time is
// stopped, and outside the level room nothing culls a far-off member.
TEST_F(GameEnmFamily, MembersDieAtNoHitPointsAlsoInATimeStopAndAreNotCulledOutsideTheLevel) {
    Block(g::object::parentWall, 224, 104, 2, 1);
    for (const Member& m : StandingMembers()) {
        for (const double stopped : {0.0, 1.0}) {
            SCOPED_TRACE(std::string(m.name) + (stopped ? " stopped" : ""));
            CInstance* e = Make(m.object, 240, 96);
            // The loop value 0.0 or 1.0 is written straight into the stop flag.
            SetG(g::var::pTimeStop, stopped);
            // One frame is run while alive first, so the death below comes from the hit points and
            // not from creation.
            Frame(e, m.ev);
            ASSERT_TRUE(Alive(e));
            // Zero hit points; the next frame's events carry out the death.
            Set(e, g::var::ehp, 0);
            // Off the whole pixel, so the puffs show which place they were given.
            Set(e, g::var::xx, 240.25);
            Set(e, g::var::yy, 96.75);
            // Puffs from earlier iterations are removed, because ExpectDeathPuffsAt asks for
            // exactly one of each.
            for (int32_t fx : {g::object::fxSmoke, g::object::fxFlashBall}) DestroyAll(fx);
            // The kill counter is compared before and after, so the death must add exactly one.
            const double kills = G(g::var::killCount);
            // Cleared just before the dying frame, so the order check reads this frame's runs
            // only.
            g_routineRuns.clear();
            Frame(e, m.ev);
            EXPECT_FALSE(Alive(e));
            EXPECT_EQ(G(g::var::killCount) - kills, 1);
            EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
            EXPECT_EQ(RoutineCalls("vnx_Script_scrDeadBody"), 1);
            // The kill, blood, smoke, flash, gems and corpse, in that order.
            const std::vector<std::string> death = {"vnx_Script_scrEnemyDeath",    "vnx_Script_scrBloodfx",
                                                    "vnx_Script_scrSmokefx",       "vnx_Script_scrFlashballfx",
                                                    "vnx_Script_scrCurrencySpawn", "vnx_Script_scrDeadBody"};
            std::vector<std::string> ran;
            // Other routines are filtered out and the order of runs is kept. Comparing against the
            // whole list then requires each death routine once, in that order: a repeat or a swap
            // would fail.
            for (std::string_view r : g_routineRuns)
                if (std::find(death.begin(), death.end(), r) != death.end()) ran.emplace_back(r);
            EXPECT_EQ(ran, death);
            // Frozen, the enemy died where it stood, its puffs at its sub-pixel place.
            if (stopped && m.freezes) ExpectDeathPuffsAt(240.25, 96.75);
            // Running time is restored, so the next iteration and the far check start unstopped.
            SetG(g::var::pTimeStop, 0);
        }
        // Far below the view, but this is not the level room: nothing culls it.
        CInstance* far = Make(m.object, 240, 9000);
        // Only the End Step runs, the event the level room culls in, as the band test at the end
        // checks.
        RunEvent(m.ev.endStep, far);
        EXPECT_TRUE(Alive(far));
        Destroy(far);
    }
    // Every corpse left by these deaths carries sprEyefishDead, whichever member died.
    for (CInstance* corpse : All(g::object::objDeadBody)) EXPECT_EQ(B(corpse, "sprite_index"), g::sprite::sprEyefishDead);
}

// Touch kinds: a stompable member, a poofer whose test also reads the player's footing and
// vertical speed, and a Mine that only hurts.
TEST_F(GameEnmFamily, ContactKindsDependOnThePlayersHeightFootingAndFall) {
    struct Case {
        const char* what;
        int32_t object, touch;
        double ply, grounded, ysp;
        bool stomped, hurt;
    } const cases[] = {
        // Stompable (the shooter at yy 320): more than 2 pixels above stomps, else hurts.
        {"stompable, above", g::object::enmShooter, TOUCH(enmShooter), 317, 0, -2, true, false},
        {"stompable, 2 above", g::object::enmShooter, TOUCH(enmShooter), 318, 0, 2, false, true},
        {"stompable, below", g::object::enmShooter, TOUCH(enmShooter), 340, 1, 0, false, true},
        // Height-tested on yy (the poofer at 320).
        {"falling from above", g::object::enmPoofer, TOUCH(enmPoofer), 300, 0, 2, true, false},
        {"rising from above", g::object::enmPoofer, TOUCH(enmPoofer), 300, 0, -2, false, false},
        {"standing above", g::object::enmPoofer, TOUCH(enmPoofer), 300, 1, 0, false, true},
        {"level and falling", g::object::enmPoofer, TOUCH(enmPoofer), 320, 0, 2, false, false},
        {"below, airborne", g::object::enmPoofer, TOUCH(enmPoofer), 330, 0, -1, false, true},
        // Harmful (the Mine): hurts also a player landing on it.
        {"harmful, landing", g::object::Mine, TOUCH(Mine), 300, 0, 3, false, true},
        {"harmful, below", g::object::Mine, TOUCH(Mine), 340, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hit points and the damaged state are reset per case, so one hurt reads as 4 to 3.
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerDamaged, 0);
        SetG(g::var::ply, c.ply);
        Set(m_player, g::var::grounded, c.grounded);
        Set(m_player, g::var::ysp, c.ysp);
        // Made at 320, a whole multiple of 16, so the yy the cases are measured from is 320.
        CInstance* e = Make(c.object, 240, 320);
        const double ehp = V(e, g::var::ehp);
        RunEvent(c.touch, e, m_player);
        EXPECT_EQ(LastErrorText(), "");
        EXPECT_EQ(V(e, g::var::stomped), c.stomped ? 1 : 0);
        // A stomp takes exactly 100 from the enemy's hit points; no stomp takes nothing.
        EXPECT_EQ(V(e, g::var::ehp), c.stomped ? ehp - 100 : ehp);
        // A hurt costs the player exactly one hit point.
        EXPECT_EQ(G(g::var::playerHp), c.hurt ? 3 : 4);
        Destroy(e);
    }
    // Without a player the height test reads the footing and the fall as 0: a
    // player mark above neither stomps nor hurts.
    Destroy(m_player);
    SetG(g::var::ply, 300);
    CInstance* poofer = Make(g::object::enmPoofer, 240, 320);
    // The poofer is passed as its own other, since no player instance is left.
    RunEvent(TOUCH(enmPoofer), poofer, poofer);
    // 60 is the poofer's hit points untouched: no 100 was taken for a stomp.
    EXPECT_EQ(V(poofer, g::var::ehp), 60);
    EXPECT_EQ(LastErrorText(), "");
}

// A stomped emitter keeps its stomped flag while it lives on.
TEST_F(GameEnmFamily, AStompKeepsItsMarkForTheRestOfTheLife) {
    CInstance* emitter = Make(g::object::enmGuntle, 240, 320);
    SetG(g::var::ply, 300);
    // The player mark at 300 is 20 above the emitter at 320, so the contact stomps.
    RunEvent(TOUCH(enmGuntle), emitter, m_player);
    // 150 - 100 = 50: the stomp took its 100 and left the emitter alive.
    EXPECT_EQ(V(emitter, g::var::ehp), 50);
    const Events ev = EV(enmGuntle, AL(enmGuntle, 0), AL(enmGuntle, 1));
    for (int f = 0; f < 5; ++f) Frame(emitter, ev);
    EXPECT_TRUE(Alive(emitter));
    EXPECT_EQ(V(emitter, g::var::stomped), 1);
}

// ---- shooters ---------------------------------------------------------------------------------

TEST_F(GameEnmFamily, TheShooterFiresRightEveryNinetyFramesAlsoInATimeStop) {
    SetG(g::var::plx, 100);  // the player on its left changes nothing
    CInstance* shooter = Make(g::object::enmShooter, 240, 96);
    const Events ev = EV(enmShooter, AL(enmShooter, 0), AL(enmShooter, 1));
    std::vector<int> shots;
    for (int f = 1; f <= 200; ++f) {
        // The stop covers frames 101..200; the shot at 180 shows its fire timer runs through the
        // stop.
        SetG(g::var::pTimeStop, f > 100 ? 1 : 0);
        const int before = CountOf(g::object::enmBulRanged);
        Frame(shooter, ev);
        // A rise in the bullet count marks the frame the shot came out.
        if (CountOf(g::object::enmBulRanged) > before) shots.push_back(f);
    }
    EXPECT_EQ(shots, (std::vector<int>{90, 180}));
    for (CInstance* bullet : All(g::object::enmBulRanged)) {
        // The bullet starts 8 right of the shooter's 240, on its row, heading 0, whatever side the
        // player is on.
        EXPECT_EQ(B(bullet, "x"), 248);
        EXPECT_EQ(B(bullet, "y"), 96);
        EXPECT_EQ(V(bullet, g::var::ebDir), 0);
    }
    EXPECT_EQ(V(shooter, g::var::xx), 240);
    // The stop left the shooter's animation still, and its place was never moved.
    EXPECT_EQ(B(shooter, "image_speed"), 0);  // still in the stop
}

// Wake, rise toward the target, then a burst of three aimed shots while still climbing.
TEST_F(GameEnmFamily, TheRisingShooterWakesRisesAndFiresAnAimedBurstWhileClimbing) {
    // -32 is exactly 128 above the target at 96; being level with that line does not wake it.
    SetG(g::var::ply, 96 - 128);  // level with the wake line: asleep
    CInstance* riser = Make(g::object::enmSTG1, 240, 96);
    // Made at 96, it keeps 96 as its target and starts 160 below, at yy 256.
    EXPECT_EQ(V(riser, g::var::targety), 96);
    EXPECT_EQ(V(riser, g::var::yy), 256);
    const Events ev = EV(enmSTG1, AL(enmSTG1, 0), AL(enmSTG1, 1));
    for (int f = 0; f < 5; ++f) Frame(riser, ev);
    EXPECT_EQ(V(riser, g::var::active), 0);
    // While asleep its drawn place stays at the start, 256.
    EXPECT_EQ(B(riser, "y"), 256);
    // Half a pixel below the wake line is enough to wake it.
    SetG(g::var::ply, 96 - 128 + 0.5);
    SetG(g::var::plx, 240);
    Frame(riser, ev);
    EXPECT_EQ(V(riser, g::var::active), 1);
    // The waking frame already closes a twentieth of the 160 gap: 256 - 8 = 248.
    EXPECT_DOUBLE_EQ(V(riser, g::var::yy), 256 - 160.0 / 20);
    // Arrival once yy is less than 3 below the target, then a shot in the next frame.
    int arrived = 0;
    // arrived ends on the frame whose Step set targetReached, counted from the frame after waking.
    for (int f = 1; f < 200 && !V(riser, g::var::targetReached); ++f) Frame(riser, ev), arrived = f;
    // On arrival yy lies in [96, 99), less than 3 below the target and never above it.
    EXPECT_LT(V(riser, g::var::yy), 99);
    EXPECT_GE(V(riser, g::var::yy), 96);
    EXPECT_EQ(arrived, 77);  // 160 * (19/20)^78 is the first gap below 3
    std::vector<int> shots;
    std::vector<double> ys;
    // Forty frames after arrival: shots on frames 1, 11 and 21, three ten frames apart, the first
    // in the frame after arrival.
    for (int f = 1; f <= 40; ++f) {
        const int before = CountOf(g::object::enmbul1);
        Frame(riser, ev);
        if (CountOf(g::object::enmbul1) > before) shots.push_back(f), ys.push_back(B(riser, "y"));
    }
    EXPECT_EQ(shots, (std::vector<int>{1, 11, 21}));
    // Each shot is made higher up than the last, so the climb goes on between shots.
    EXPECT_GT(ys[0], ys[1]);
    EXPECT_GT(ys[1], ys[2]);
    // The climb speeds up by 0.05 a frame from the first shot on.
    EXPECT_NEAR(V(riser, g::var::ysp), -0.05 * 40, 1e-9);
    for (CInstance* bullet : All(g::object::enmbul1)) {
        // The aim point is the player mark set at waking, (240, -31.5); each bullet's heading may
        // be up to 5 degrees off that bearing.
        const double aim = CallBuiltinNamed("point_direction", {Rv(B(bullet, "x")), Rv(B(bullet, "y")), Rv(240), Rv(96 - 127.5)})
                               .ToReal();
        EXPECT_NEAR(V(bullet, g::var::ebDir), aim, 5.0001);
    }
}

TEST_F(GameEnmFamily, TheRisingShooterInATimeStopKeepsItsBurstAndAnimation) {
    // A player at 400 is well below the wake line, so it wakes on its first frame.
    SetG(g::var::ply, 400);
    CInstance* riser = Make(g::object::enmSTG1, 240, 96);
    const Events ev = EV(enmSTG1, AL(enmSTG1, 0), AL(enmSTG1, 1));
    while (!V(riser, g::var::targetReached)) Frame(riser, ev);
    // Time stops only after arrival; the burst has not started yet.
    SetG(g::var::pTimeStop, 1);
    const double y = B(riser, "y");
    for (int f = 0; f < 25; ++f) Frame(riser, ev);
    // Even in the stop, all three shots of the burst come out within 25 frames (at 1, 11 and 21).
    EXPECT_EQ(CountOf(g::object::enmbul1), 3);
    // Its drawn place does not move in the stop, yet it keeps animating at 0.1.
    EXPECT_EQ(B(riser, "y"), y);
    EXPECT_FLOAT_EQ(B(riser, "image_speed"), 0.1);
}

// Each case runs alarm 1 once on a fresh turret and reads the heading of the newest bullet.
TEST_F(GameEnmFamily, TheTurretAimsUpwardIntoItsConeInBurstsOfThree) {
    Block(g::object::parentWall, 224, 104, 2, 1);
    struct Case {
        const char* what;
        double plx, ply, aim;
    } const cases[] = {
        {"straight right", 400, 96, 45}, {"straight left", 100, 96, 135}, {"below", 240, 300, 90},
        {"above, inside the cone", 240, 0, 90}, {"up and right, steep", 260, 0, 78.2317}, {"up and right, flat", 400, 80, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(g::var::plx, c.plx);
        SetG(g::var::ply, c.ply);
        CInstance* turret = Make(g::object::enmGateTurret, 240, 96);
        // The alarm is run directly, making one shot; All(...).back() is taken to be the bullet it
        // just made.
        RunEvent(g::code::vnx_Object_enmGateTurret_Alarm_1, turret);
        CInstance* bullet = All(g::object::pooferBullet).back();
        EXPECT_NEAR(V(bullet, g::var::ebDir), c.aim, 1e-3);
        // Speed 1.8, starting at the turret's own place.
        EXPECT_EQ(V(bullet, g::var::ebSpeed), 1.8);
        EXPECT_EQ(B(bullet, "x"), 240);
        EXPECT_EQ(B(bullet, "y"), 96);
        Destroy(turret);
    }
    CInstance* turret = Make(g::object::enmGateTurret, 240, 96);
    // The turret is made bullet-immune at creation.
    EXPECT_EQ(V(turret, g::var::bulletImmune), 1);
    const Events ev = EV(enmGateTurret, AL(enmGateTurret, 0), AL(enmGateTurret, 1));
    std::vector<int> shots;
    for (int f = 1; f <= 170; ++f) {
        // The stop flag flips every frame, and the shot frames come out as without it.
        SetG(g::var::pTimeStop, f % 2);  // the stop means nothing to it
        // A hit at frame 65 falls mid-burst, and the burst goes on unbroken.
        if (f == 65) Set(turret, g::var::hit, 1);  // nor does a hit
        const int before = CountOf(g::object::pooferBullet);
        Frame(turret, ev);
        if (CountOf(g::object::pooferBullet) > before) shots.push_back(f);
    }
    // Bursts of three ten frames apart, at 60, 70 and 80, then again 80 frames after each start:
    // 140, 150, 160.
    EXPECT_EQ(shots, (std::vector<int>{60, 70, 80, 140, 150, 160}));
    // The hit at 65 left the starting 15 hit points untouched.
    EXPECT_EQ(V(turret, g::var::ehp), 15);
}

TEST_F(GameEnmFamily, ATurretDiesTheStepAfterItsFootingGoes) {
    // The footing is the same two-cell block under (240, 96) the other tests use.
    CInstance* block = Block(g::object::parentWall, 224, 104, 2, 1);
    CInstance* turret = Make(g::object::enmGateTurret, 240, 96);
    const Events ev = EV(enmGateTurret, AL(enmGateTurret, 0), AL(enmGateTurret, 1));
    Frame(turret, ev);
    EXPECT_TRUE(Alive(turret));
    Destroy(block);
    // The first Step after the block is destroyed kills it, leaving one corpse.
    Frame(turret, ev);
    EXPECT_FALSE(Alive(turret));
    EXPECT_EQ(CountOf(g::object::objDeadBody), 1);
    // Made over nothing, it dies in its first Step.
    CInstance* floating = Make(g::object::enmGateTurret, 240, 200);
    Frame(floating, ev);
    EXPECT_FALSE(Alive(floating));
}

// Two bubbles every fifteen frames, unchanged by a hit at 14 or by a stop from frame 31 on.
TEST_F(GameEnmFamily, TheEmitterReleasesTwoBubblesEveryFifteenFramesWhateverHappens) {
    CInstance* emitter = Make(g::object::enmGuntle, 240, 96);
    const Events ev = EV(enmGuntle, AL(enmGuntle, 0), AL(enmGuntle, 1));
    std::vector<int> pairs;
    for (int f = 1; f <= 60; ++f) {
        if (f == 14) Set(emitter, g::var::hit, 1);
        SetG(g::var::pTimeStop, f > 30 ? 1 : 0);
        const int before = CountOf(g::object::guntleBubble);
        Frame(emitter, ev);
        if (CountOf(g::object::guntleBubble) > before) {
            pairs.push_back(f);
            // Each release frame adds exactly two bubbles, never one or three.
            EXPECT_EQ(CountOf(g::object::guntleBubble) - before, 2);
        }
    }
    EXPECT_EQ(pairs, (std::vector<int>{15, 30, 45, 60}));
    // Every bubble starts on the emitter's x, 240.
    for (CInstance* bubble : All(g::object::guntleBubble)) EXPECT_EQ(B(bubble, "x"), 240);
}

// ---- the poofer -------------------------------------------------------------------------------

TEST_F(GameEnmFamily, ThePooferPuffsFourDiagonalBulletsEverySixtyFramesHeldByTheStop) {
    CInstance* poofer = Make(g::object::enmPoofer, 240, 96);
    const Events ev = EV(enmPoofer, AL(enmPoofer, 0), AL(enmPoofer, 1));
    std::vector<int> volleys;
    for (int f = 1; f <= 140; ++f) {
        // Frames 71..90 are stopped, twenty frames.
        SetG(g::var::pTimeStop, f > 70 && f <= 90 ? 1 : 0);
        const int before = CountOf(g::object::enmBulRanged);
        Frame(poofer, ev);
        if (CountOf(g::object::enmBulRanged) > before) volleys.push_back(f);
    }
    // The first volley comes at 60. The next is 60 running frames later, and the twenty stopped
    // frames in between push it from 120 to 140.
    EXPECT_EQ(volleys, (std::vector<int>{60, 140}));
    std::vector<double> dirs;
    for (CInstance* bullet : All(g::object::enmBulRanged)) {
        dirs.push_back(V(bullet, g::var::ebDir));
        // Every volley bullet is given the circular sprite.
        EXPECT_EQ(B(bullet, "sprite_index"), g::sprite::sprEnmbulCircular);
    }
    std::sort(dirs.begin(), dirs.end());
    // Two volleys of one bullet on each diagonal: each of 45, 135, 225 and 315 appears twice.
    EXPECT_EQ(dirs, (std::vector<double>{45, 45, 135, 135, 225, 225, 315, 315}));
}

TEST_F(GameEnmFamily, ThePooferCreepsTowardThePlayerAndIsTurnedByAHit) {
    SetG(g::var::plx, 400);
    SetG(g::var::ply, 96);
    CInstance* poofer = Make(g::object::enmPoofer, 240, 96);
    // With the player straight right at (400, 96), it starts with heading 0; its mask is the
    // jelly's.
    EXPECT_EQ(B(poofer, "direction"), 0);
    EXPECT_EQ(B(poofer, "mask_index"), g::sprite::sprEnmJelly);
    const Events ev = EV(enmPoofer, AL(enmPoofer, 0), AL(enmPoofer, 1));
    for (int f = 0; f < 50; ++f) Frame(poofer, ev);
    // 50 frames at 0.2 carry it from 240 to 250.
    EXPECT_NEAR(V(poofer, g::var::xx), 250, 1e-6);  // 0.2 a frame, straight at the player
    EXPECT_EQ(V(poofer, g::var::movesp), 0.2);
    Set(poofer, g::var::hit, 1);
    Set(poofer, g::var::hitDir, 90);
    Frame(poofer, ev);
    // Traced: the hit sets heading 90; the same Step turns 3 toward the bearing to the player, 0,
    // giving 87.
    EXPECT_EQ(B(poofer, "direction"), 87);  // the hit's heading, then the turn of the Step
    // The hit also starts the stun and shows the hit sprite.
    EXPECT_EQ(V(poofer, g::var::hitStun), 1);
    EXPECT_EQ(B(poofer, "sprite_index"), g::sprite::sprPooferD);
    // A hit in the stop waits; the stun alarm runs on.
    for (int f = 0; f < 2; ++f) Frame(poofer, ev);
    SetG(g::var::pTimeStop, 1);
    Set(poofer, g::var::hit, 1);
    Set(poofer, g::var::hitDir, 180);
    const double xx = V(poofer, g::var::xx);
    Frame(poofer, ev);
    EXPECT_EQ(V(poofer, g::var::hit), 1);
    // The stun alarm counted on in the stopped frame, while the flag, hitDir 180 and the place
    // were all held.
    EXPECT_EQ(B(poofer, "alarm", 1), 2);
    EXPECT_EQ(V(poofer, g::var::xx), xx);
    SetG(g::var::pTimeStop, 0);
    Frame(poofer, ev);
    // After the stop the waiting hit's 180 is taken and turned by 3 toward the player, so it ends
    // 3 off 180 on one side or the other.
    EXPECT_EQ(std::fabs(B(poofer, "direction") - 180), 3);  // the hit's heading, turned once toward the player
}

TEST_F(GameEnmFamily, ThePooferSlidesAlongAWallAndDiesInSplashesWithoutACorpse) {
    // Cells x 160..319 and y 112..127 under a poofer made at (240, 96).
    Block(g::object::parentWall, 160, 112, 10, 1);  // a floor under it
    SetG(g::var::plx, 400);
    // The player is below and to the right; the floor blocks the way down, so only the sideways
    // part of the creep remains.
    SetG(g::var::ply, 400);
    CInstance* poofer = Make(g::object::enmPoofer, 240, 96);
    const Events ev = EV(enmPoofer, AL(enmPoofer, 0), AL(enmPoofer, 1));
    for (int f = 0; f < 300; ++f) Frame(poofer, ev);
    EXPECT_GT(V(poofer, g::var::xx), 260);  // it slid right
    EXPECT_EQ(B(poofer, "y"), 108);         // its mask reaches 3 below the origin: resting on the floor at 112
    g_routineRuns.clear();
    // A poofer death: four moving effects, one flash, one currency spawn, and no blood and no
    // corpse.
    Set(poofer, g::var::ehp, 0);
    Frame(poofer, ev);
    EXPECT_FALSE(Alive(poofer));
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 4);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrFlashballfx"), 1);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrBloodfx"), 0);
}

// ---- the descending hazard --------------------------------------------------------------------

TEST_F(GameEnmFamily, TheHazardCentresTrailsItsBodyAndSinksUnlessTimeStops) {
    CInstance* hazard = Make(g::object::aboveLaser, 100, 0);
    // The hazard sets its own x to half the room's width when made, whatever x it was given.
    const double width = B(hazard, "room_width");
    EXPECT_EQ(B(hazard, "x"), width / 2);
    EXPECT_EQ(V(hazard, g::var::body), -4);  // follows nobody until told
    // Moved off-centre to watch the centring from x 100.
    SetB(hazard, "x", 100);
    // Centring: a fifteenth of the gap a frame, snapped once within a pixel.
    std::vector<double> xs;
    for (int f = 0; f < 80; ++f) {
        RunEvent(g::code::vnx_Object_aboveLaser_Step_0, hazard);
        xs.push_back(B(hazard, "x"));
    }
    // The first step closes a fifteenth of the 140 gap to the centre at 240: 100 + 9.333.
    EXPECT_NEAR(xs[0], 100 + 140.0 / 15, 1e-4);
    // After 80 steps it sits exactly on 240: the gap was snapped shut once it was within a pixel,
    // not left shrinking by fifteenths.
    EXPECT_EQ(xs.back(), 240);
    // Sinking 0.25 per step for 80 steps gives y 20.
    EXPECT_EQ(B(hazard, "y"), 80 * 0.25);
    // Following: more than 288 above the body closes a fifteenth of the excess, then sinks.
    struct Case {
        double y, bodyY, stopped, yAfter;
    } const cases[] = {
        {0, 1000, 0, (1000 - 288.0) / 15 + 0.25},
        {0, 1000, 1, (1000 - 288.0) / 15},
        {712, 1000, 0, 712.25},  // exactly 288 above: only the sinking
        {900, 1000, 1, 900},
    };
    CInstance* body = Make(g::object::objDeadBody, 240, 1000);
    // The body is given by instance id.
    Set(hazard, g::var::body, body->id);
    for (const auto& c : cases) {
        SetB(body, "y", c.bodyY);
        SetB(hazard, "y", c.y);
        SetG(g::var::pTimeStop, c.stopped);
        RunEvent(g::code::vnx_Object_aboveLaser_Step_0, hazard);
        EXPECT_NEAR(B(hazard, "y"), c.yAfter, 1e-4) << c.y << " " << c.stopped;
    }
    SetG(g::var::pTimeStop, 0);
    // The body gone, it sinks on.
    Destroy(body);
    SetB(hazard, "y", 0);
    RunEvent(g::code::vnx_Object_aboveLaser_Step_0, hazard);
    EXPECT_EQ(B(hazard, "y"), 0.25);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameEnmFamily, TheHazardThrowsThePlayerDownOnEveryFrameOfContact) {
    // The hazard is moved to (120, 300) each frame before checking the player's speed and lock.
    CInstance* hazard = Make(g::object::aboveLaser, 240, 300);
    SetB(hazard, "x", 120);
    SetB(hazard, "y", 300);
    for (int f = 0; f < 3; ++f) {
        // The player is set rising at -2 with the lock off before each step, so each step's effect
        // is seen fresh.
        Set(m_player, g::var::ysp, -2);
        Set(m_player, g::var::jumpShootLock, 0);
        RunEvent(g::code::vnx_Object_aboveLaser_Step_0, hazard);
        // x is put back to 120 after each step, because the Step's centring pulls it toward the
        // middle.
        SetB(hazard, "x", 120);
        // Each contact frame sets the player's vertical speed to 3 and the jump-shoot lock to 1.
        EXPECT_EQ(V(m_player, g::var::ysp), 3) << f;
        EXPECT_EQ(V(m_player, g::var::jumpShootLock), 1) << f;
    }
    EXPECT_EQ(G(g::var::playerHp), 3);  // hurt once: the damaged state shields the rest
}

TEST_F(GameEnmFamily, TheHazardBreaksPlatformsAndWallsButNotPillars) {
    CInstance* hazard = Make(g::object::aboveLaser, 240, 300);
    CInstance* platform = Make(g::object::objThinPlatform, 240, 300);
    // Touching a thin platform destroys it.
    RunEvent(g::code::vnx_Object_aboveLaser_Collision_1abb249a_50fa_436c_a1c9_2e48a688ff01, hazard, platform);
    EXPECT_FALSE(Alive(platform));
    struct Case {
        int32_t object;
        double pillar;
        bool breaks;
    } const cases[] = {{g::object::objWall_n, 0, true}, {g::object::objWall_n, 1, false}, {g::object::parentWall, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.object) + " " + std::to_string(c.pillar));
        CInstance* wall = Make(c.object, 208, 320);
        Set(wall, g::var::isPillar, c.pillar);
        // The wall's y is read after creation; debris is placed relative to it.
        const double wallY = B(wall, "y");
        const int debris = CountOf(g::object::breakablesDebris);
        RunEvent(g::code::vnx_Object_aboveLaser_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8, hazard, wall);
        EXPECT_EQ(Alive(wall), !c.breaks);
        // A break adds exactly two debris pieces; a pillar adds none.
        EXPECT_EQ(CountOf(g::object::breakablesDebris) - debris, c.breaks ? 2 : 0);
        if (c.breaks) {
            const std::vector<CInstance*> pieces = All(g::object::breakablesDebris);
            // The two newest pieces are the ones from this break; both sit 16 above the wall's y.
            for (size_t k = pieces.size() - 2; k < pieces.size(); ++k) EXPECT_EQ(B(pieces[k], "y"), wallY - 16);
        }
        // A surviving pillar is removed so the next case's wall stands alone.
        if (!c.breaks) Destroy(wall);
    }
}

// ---- the Mine ---------------------------------------------------------------------------------

TEST_F(GameEnmFamily, AMineIsStillUntilHitThenDriftsThirtyNineStepsAlongTheShot) {
    CInstance* mine = Make(g::object::Mine, 240, 96);
    const Events ev = EV(Mine, AL(Mine, 1));
    Frame(mine, ev);
    // With no hit, one frame leaves its speed at 0 and its place unchanged.
    EXPECT_EQ(V(mine, g::var::movesp), 0);
    EXPECT_EQ(V(mine, g::var::xx), 240);
    struct Case {
        double angle, dx, dy;
    } const cases[] = {{0, 1, 0}, {180, -1, 0}, {270, 0, 1}};
    double expected = 0;
    int moving = 0;
    // Traced: the speed starts at 1.5, scales by 0.95 each step and moves only while at least 0.2.
    // 1.5 × 0.95^39 ≈ 0.203 still moves and 0.95^40 gives ≈ 0.193, so 39 moving steps sum to 1.425
    // × (1 - 0.95^39) / 0.05 ≈ 24.65.
    for (double s = 1.5 * 0.95; s >= 0.2; s *= 0.95) expected += s, ++moving;
    EXPECT_EQ(moving, 39);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Each case starts where the previous drift ended.
        const double xx = V(mine, g::var::xx), yy = V(mine, g::var::yy);
        Set(mine, g::var::hit, 1);
        Set(mine, g::var::hitAngle, c.angle);
        int steps = 0;
        for (int f = 0; f < 60; ++f) {
            const double before = V(mine, g::var::xx) + V(mine, g::var::yy);
            Frame(mine, ev);
            // A frame counts as a step when the sum of xx and yy changed in it.
            steps += V(mine, g::var::xx) + V(mine, g::var::yy) != before;
        }
        EXPECT_EQ(steps, 39);
        EXPECT_NEAR(V(mine, g::var::xx) - xx, c.dx * expected, 1e-6);
        EXPECT_NEAR(V(mine, g::var::yy) - yy, c.dy * expected, 1e-6);
        // A check on the expected sum itself, kept near 24.6.
        EXPECT_NEAR(expected, 24.6, 0.05);
    }
}

TEST_F(GameEnmFamily, AMineDriftingIntoACeilingTurnsDown) {
    // The ceiling lies 17 pixels above the Mine's y at 96.
    Block(g::object::parentWall, 224, 64, 2, 1);  // y 64..79, over the Mine
    CInstance* mine = Make(g::object::Mine, 240, 96);
    const Events ev = EV(Mine, AL(Mine, 1));
    Set(mine, g::var::hit, 1);
    // Angle 90 is straight up, into the ceiling.
    Set(mine, g::var::hitAngle, 90);
    double top = 96;
    // top keeps the highest point reached, the least yy.
    for (int f = 0; f < 60; ++f) Frame(mine, ev), top = std::min(top, V(mine, g::var::yy));
    // Meeting the ceiling turned its heading to straight down.
    EXPECT_EQ(B(mine, "direction"), 270);
    EXPECT_GT(V(mine, g::var::yy), top);  // the rest of the drift went down
}

// A Mine killed by hits waits out its stun, then explodes once into four bullets, one currency
// spawn and no corpse.
TEST_F(GameEnmFamily, AKilledMineExplodesOnceWhenItsStunEnds) {
    CInstance* mine = Make(g::object::Mine, 240, 96);
    const Events ev = EV(Mine, AL(Mine, 1));
    // Three hits in one collision phase take the last hit points.
    for (int k = 0; k < 3; ++k) Set(mine, g::var::hit, 1), Set(mine, g::var::ehp, V(mine, g::var::ehp) - 5);
    std::vector<double> frames;
    int f = 0;
    double x = 0;
    // x holds the place before the last frame run, the one in which it exploded.
    for (; f < 10 && Alive(mine); ++f) {
        x = B(mine, "x");
        Frame(mine, ev);
        // image_index is recorded only while it is still alive after the frame.
        if (Alive(mine)) frames.push_back(B(mine, "image_index"));
    }
    // The hits carried the default hit angle 0, so it drifted right of 240 before exploding.
    EXPECT_GT(x, 240);  // the hits pushed it along the last bullet's angle (0)
    // Five living frames, each showing image 1.
    EXPECT_EQ(frames, (std::vector<double>{1, 1, 1, 1, 1}));
    EXPECT_EQ(f, 6);  // the Step of the flash and four more stunned, then the explosion
    EXPECT_EQ(CountOf(g::object::bulletExplosion1), 1);
    EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    // The explosion's bullets: four, from one place, one on each axis.
    const std::vector<CInstance*> bullets = All(g::object::enmbul1);
    ASSERT_EQ(bullets.size(), 4u);
    std::vector<double> dirs;
    for (CInstance* b : bullets) {
        dirs.push_back(V(b, g::var::ebDir));
        EXPECT_EQ(B(b, "sprite_index"), g::sprite::sprMineBullet);
        EXPECT_EQ(V(b, g::var::imageAngled), 1);
        // Each is angled, at speed 1.5, with the Mine bullet sprite.
        EXPECT_EQ(V(b, g::var::ebSpeed), 1.5);
        EXPECT_EQ(B(b, "x"), B(bullets[0], "x"));
    }
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs, (std::vector<double>{0, 90, 180, 270}));
}

// With time stopped, a set-off Mine's stun alarm still counts and it explodes.
TEST_F(GameEnmFamily, AStunnedMinesAlarmRunsInTheStopAndItExplodesThere) {
    CInstance* mine = Make(g::object::Mine, 240, 96);
    const Events ev = EV(Mine, AL(Mine, 1));
    Set(mine, g::var::hit, 1);
    // The hit is taken in one running frame, which starts the stun.
    Frame(mine, ev);
    // alive 0 is the state a set-off Mine is left in, as the chain test reads it.
    Set(mine, g::var::alive, 0);
    SetG(g::var::pTimeStop, 1);
    int f = 0;
    for (; f < 10 && Alive(mine); ++f) Frame(mine, ev);
    // It goes within five stopped frames, with one explosion made.
    EXPECT_EQ(f, 5);
    EXPECT_EQ(CountOf(g::object::bulletExplosion1), 1);
}

// Two Mines set each other off only when in view, and one bullet sets off two Mines while being
// spent once.
TEST_F(GameEnmFamily, MinesSetEachOtherOffOnlyInViewAndEnemyBulletsSetThemOff) {
    struct Case {
        double y;
        bool inView;
    } const cases[] = {{300, true}, {2000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        CInstance* a = Make(g::object::Mine, 240, c.y);
        CInstance* b = Make(g::object::Mine, 248, c.y);
        // One Mine-on-Mine collision sets off both or neither.
        RunEvent(g::code::vnx_Object_Mine_Collision_75f9ff9a_ca32_4c3e_8b8b_704d5fc826a4, a, b);
        EXPECT_EQ(V(a, g::var::alive), c.inView ? 0 : 1);
        EXPECT_EQ(V(b, g::var::alive), c.inView ? 0 : 1);
        Destroy(a), Destroy(b);
    }
    // One bullet on two Mines in one phase: spent once, both set off.
    CInstance* a = Make(g::object::Mine, 240, 300);
    CInstance* b = Make(g::object::Mine, 248, 300);
    CInstance* bullet = Make(g::object::enmbul1, 244, 300);
    // The same bullet reaches the second Mine after the first collision already destroyed it, as
    // in one collision phase.
    RunEvent(g::code::vnx_Object_Mine_Collision_8507d856_4448_4e6f_b7b7_6c8d8d2059e0, a, bullet);
    RunEvent(g::code::vnx_Object_Mine_Collision_8507d856_4448_4e6f_b7b7_6c8d8d2059e0, b, bullet);
    // The bullet is gone, and the second collision still set off the second Mine.
    EXPECT_FALSE(Alive(bullet));
    EXPECT_EQ(V(a, g::var::alive), 0);
    EXPECT_EQ(V(b, g::var::alive), 0);
    // Other enemies are no concern of it.
    CInstance* shooter = Make(g::object::enmShooter, 240, 300);
    RunEvent(g::code::vnx_Object_Mine_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3, a, shooter);
    // A Mine touching another enemy leaves its 15 hit points as they were.
    EXPECT_EQ(V(shooter, g::var::ehp), 15);
    // No collision above reported an error, including the one with an already destroyed bullet.
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the axis chaser --------------------------------------------------------------------------

TEST_F(GameEnmFamily, TheChaserAcceleratesPerAxisAndIsCutOnlyBeyondItsLimit) {
    struct Case {
        const char* what;
        double xsp, plx, xspAfter;
    } const cases[] = {
        {"toward the right", 0, 300, 0.075},
        {"reaching the limit exactly", 0.925, 300, 1},
        {"1.05 becomes 1", 0.975, 300, 1},
        {"at the limit", 1, 300, 1},
        {"-1.05 becomes -1", -0.975, 100, -1},
        {"level: to the minus side", 0, 240, -0.075},
        {"turning back", 1, 100, 0.925},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetG(g::var::plx, c.plx);
        SetG(g::var::ply, 96);
        CInstance* chaser = Make(g::object::enmXchaser, 240, 96);
        Set(chaser, g::var::xsp, c.xsp);
        RunEvent(g::code::vnx_Object_enmXchaser_Step_0, chaser);
        EXPECT_NEAR(V(chaser, g::var::xsp), c.xspAfter, 1e-12);
        // ply is 96, level with the chaser, so y also takes -0.075.
        EXPECT_NEAR(V(chaser, g::var::ysp), -0.075, 1e-12);  // level on y as well
        // The Step moves xx by the new speed, not the old one.
        EXPECT_NEAR(V(chaser, g::var::xx), 240 + c.xspAfter, 1e-12);
        Destroy(chaser);
    }
}

TEST_F(GameEnmFamily, TheChaserFliesThroughWallsAndKeepsItsSpeedInAStop) {
    // Cells x 192..223 and y 80..111, across its path to the left.
    Block(g::object::parentWall, 192, 80, 2, 2);  // between it and the player
    SetG(g::var::plx, 100);
    SetG(g::var::ply, 96);
    CInstance* chaser = Make(g::object::enmXchaser, 240, 96);
    const Events ev = EV(enmXchaser, AL(enmXchaser, 0));
    for (int f = 0; f < 60; ++f) Frame(chaser, ev);
    // Traced: -0.075 per frame reaches -0.975 after 13 frames, covering 0.075 × 91 = 6.825, then
    // is cut to -1. 47 more frames at 1 put it near 186, left of the block's edge at 192.
    EXPECT_LT(V(chaser, g::var::xx), 192);
    SetG(g::var::pTimeStop, 1);
    const double xsp = V(chaser, g::var::xsp), xx = V(chaser, g::var::xx);
    for (int f = 0; f < 5; ++f) Frame(chaser, ev);
    // Five stopped frames change neither its speed nor its place.
    EXPECT_EQ(V(chaser, g::var::xsp), xsp);
    EXPECT_EQ(V(chaser, g::var::xx), xx);
}

// ---- every object of the family through its life ----------------------------------------------

TEST_F(GameEnmFamily, EachStandingOrShootingEnemyLivesThroughHitStopContactAndDeathOnWrittenRoutines) {
    Block(g::object::parentWall, 224, 104, 2, 1);
    struct Life {
        const char* name;
        int32_t object;
        Events ev;
        int32_t touch;
    } const lives[] = {
        {"enmShooter", g::object::enmShooter, EV(enmShooter, AL(enmShooter, 0), AL(enmShooter, 1)), TOUCH(enmShooter)},
        {"enmSTG1", g::object::enmSTG1, EV(enmSTG1, AL(enmSTG1, 0), AL(enmSTG1, 1)), TOUCH(enmSTG1)},
        {"enmGateTurret", g::object::enmGateTurret, EV(enmGateTurret, AL(enmGateTurret, 0), AL(enmGateTurret, 1)),
         TOUCH(enmGateTurret)},
        {"enmGuntle", g::object::enmGuntle, EV(enmGuntle, AL(enmGuntle, 0), AL(enmGuntle, 1)), TOUCH(enmGuntle)},
        {"enmFlamewisp", g::object::enmFlamewisp, EV(enmFlamewisp, AL(enmFlamewisp, 0)), TOUCH(enmFlamewisp)},
        {"enmPoofer", g::object::enmPoofer, EV(enmPoofer, AL(enmPoofer, 0), AL(enmPoofer, 1)), TOUCH(enmPoofer)},
        {"Mine", g::object::Mine, EV(Mine, AL(Mine, 1)), TOUCH(Mine)},
        {"enmXchaser", g::object::enmXchaser, EV(enmXchaser, AL(enmXchaser, 0)), TOUCH(enmXchaser)},
    };
    for (const Life& l : lives) {
        SCOPED_TRACE(l.name);
        // The player mark at 200 is set again for each life.
        SetG(g::var::ply, 200);
        CInstance* e = Make(l.object, 240, 96);
        // Mines here are never hit before frame 100, so the first 100 frames only show it standing
        // still.
        for (int f = 0; f < 100; ++f) Frame(e, l.ev);
        Set(e, g::var::hit, 1);
        Frame(e, l.ev);
        SetG(g::var::pTimeStop, 1);
        for (int f = 0; f < 3; ++f) Frame(e, l.ev);
        SetG(g::var::pTimeStop, 0);
        // The damaged state is cleared, so the contact can hurt again.
        SetG(g::var::playerDamaged, 0);
        RunEvent(l.touch, e, m_player);
        Set(e, g::var::ehp, 0);
        // Up to ten frames are allowed, so a death that waits, like the Mine's stun, can finish.
        for (int f = 0; f < 10 && Alive(e); ++f) Frame(e, l.ev);
        EXPECT_FALSE(Alive(e));
    }
    CInstance* hazard = Make(g::object::aboveLaser, 240, 300);
    SetB(hazard, "x", 120);
    // The hazard runs three Steps, a stopped one and both collision kinds, which also leaves them
    // unchecked for errors.
    for (int f = 0; f < 3; ++f) RunEvent(g::code::vnx_Object_aboveLaser_Step_0, hazard);
    SetG(g::var::pTimeStop, 1);
    RunEvent(g::code::vnx_Object_aboveLaser_Step_0, hazard);
    RunEvent(g::code::vnx_Object_aboveLaser_Collision_1abb249a_50fa_436c_a1c9_2e48a688ff01, hazard,
             Make(g::object::objThinPlatform, 120, 300));
    RunEvent(g::code::vnx_Object_aboveLaser_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8, hazard,
             Make(g::object::parentWall, 120, 320));
    // OwnStubs must come back empty for all nine object names.
    EXPECT_EQ(OwnStubs({"enmShooter", "enmSTG1", "enmGateTurret", "enmGuntle", "enmFlamewisp", "enmPoofer", "aboveLaser",
                        "Mine", "enmXchaser"}),
              std::vector<std::string>{});
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the drawing recorder ---------------------------------------------------------------------

namespace {

// One recorded draw call: the builtin's name and its arguments read as reals.
struct SDraw {
    std::string call;
    std::vector<double> args;
};
// Emptied by the steering fixture's SetUp and by tests just before a draw they check.
std::vector<SDraw> g_draws;

// Record<N> takes its name from index N here, so this list and the integer sequence must stay the
// same length.
constexpr const char* kRecorded[] = {"draw_circle", "draw_set_colour", "draw_self", "draw_sprite", "shader_set", "shader_reset"};

// One instantiation per name, because the replaced routine receives only the arguments and not the
// name; it returns 0 so callers get a number back.
template <int N>
void Record(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    SDraw d{kRecorded[N], {}};
    for (int i = 0; i < argc; ++i) d.args.push_back(args[i].ToReal());
    g_draws.push_back(d);
    result.SetReal(0);
}
// The fold expression replaces each recorded builtin with its own Record<N>.
template <int... N>
void InstallRecorder(std::integer_sequence<int, N...>) {
    (Function_Replace(kRecorded[N], &Record<N>), ...);
}
// Returns the recorded calls of one builtin, in the order they were made.
std::vector<SDraw> Calls(const std::string& name) {
    std::vector<SDraw> out;
    for (const SDraw& d : g_draws)
        if (d.call == name) out.push_back(d);
    return out;
}

// Sounds are recorded and still played, so the overlap channels see their voices.
BuiltinRoutine g_playSound = nullptr;
std::vector<double> g_sounds;
// Records the first argument, the sound, or -1 when called without arguments, then passes the call
// on unchanged.
void RecordSound(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    g_sounds.push_back(argc > 0 ? args[0].ToReal() : -1);
    g_playSound(result, self, other, argc, args);
}
// The routine is read before Function_Replace, so what RecordSound passes on to is the builtin as
// it was.
void RecordSounds() {
    int index = -1;
    // ASSERT_TRUE returns from this void function on failure, before anything is replaced.
    ASSERT_TRUE(Function_Find("audio_play_sound", &index));
    const char* name = nullptr;
    int argc = 0;
    Function_GetInfo(index, &name, &g_playSound, &argc);
    Function_Replace("audio_play_sound", &RecordSound);
    g_sounds.clear();
}

}  // namespace

// Adds the drawing recorder to the family fixture for the steering enemies.
class GameEnmSteering : public GameEnmFamily {
protected:
    void SetUp() override {
        GameEnmFamily::SetUp();
        // Builds the sequence 0..5 from kRecorded's size and replaces all six builtins.
        InstallRecorder(std::make_integer_sequence<int, int(std::size(kRecorded))>{});
        g_draws.clear();
    }
};

// ---- turning homers ---------------------------------------------------------------------------

TEST_F(GameEnmSteering, TheJellysSpeedClimbsToItsLimitOrSawsBelowIt) {
    struct Case {
        const char* what;
        double movesp;
        std::vector<double> speeds;
    } const cases[] = {
        {"from creation", 0.2, {0.25, 0.3, 0.35, 0.4, 0.4}},
        {"the saw-tooth", 0.39, {0.24, 0.29, 0.34, 0.39, 0.24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both marks sit straight right at (400, 96), so the heading stays 0 and only speed
        // changes.
        SetG(g::var::eplx, 400);
        SetG(g::var::eply, 96);
        SetG(g::var::plx, 400);
        SetG(g::var::ply, 96);
        CInstance* jelly = Make(g::object::enmJellyAir, 240, 96);
        EXPECT_EQ(B(jelly, "direction"), 0);
        Set(jelly, g::var::movesp, c.movesp);
        for (double expected : c.speeds) {
            RunEvent(g::code::vnx_Object_enmJellyAir_Step_0, jelly);
            EXPECT_NEAR(V(jelly, g::var::movesp), expected, 1e-9);
        }
        Destroy(jelly);
    }
}

// The limit is 0.8 while the stored heading points down and 0.4 otherwise, read after the Step's
// turn.
TEST_F(GameEnmSteering, TheJellysLimitFollowsTheStoredHeading) {
    struct Case {
        double direction, eply, limit;
    } const cases[] = {
        {184, 400, 0.8},   // turned to 181: down
        {182, 96, 0.4},    // to 179 by the player level on the left... (bearing 180)
        {1, 400, 0.4},     // through 0 to -2: a negative heading counts as up
    };
    for (const auto& c : cases) {
        // For the level case the mark sits left at (100, 96), bearing 180; otherwise straight
        // below at (240, 400).
        SetG(g::var::eplx, c.eply == 96 ? 100 : 240);
        SetG(g::var::eply, c.eply);
        CInstance* jelly = Make(g::object::enmJellyAir, 240, 96);
        SetB(jelly, "direction", c.direction);
        RunEvent(g::code::vnx_Object_enmJellyAir_Step_0, jelly);
        EXPECT_EQ(V(jelly, g::var::maxsp), c.limit) << c.direction << " -> " << B(jelly, "direction");
        Destroy(jelly);
    }
}

// A hit throws a homer at high speed along the hit's heading, then it slows back to its limit.
TEST_F(GameEnmSteering, AHitThrowsTheHomersAndTheyWindDownToTheirLimit) {
    SetG(g::var::eplx, 240);
    // The mark straight up lies outside the cone of a fish heading right.
    SetG(g::var::eply, 0);  // straight up: outside the cone of a fish thrown right
    CInstance* fish = Make(g::object::enmFishred, 240, 96);
    SetB(fish, "direction", 270);
    Set(fish, g::var::hit, 1);
    Set(fish, g::var::hitDir, 0);
    RunEvent(g::code::vnx_Object_enmFishred_Step_0, fish);
    // The hit's throw speed after the first Step is 2.799.
    EXPECT_NEAR(V(fish, g::var::movesp), 2.799, 1e-9);
    EXPECT_EQ(B(fish, "sprite_index"), g::sprite::sprFishRedHit);
    // The hit picture is the fish's own size about the same origin: a hit
    // fish does not shrink while stunned.
    for (const char* query : {"sprite_get_width", "sprite_get_height", "sprite_get_xoffset", "sprite_get_yoffset"})
        EXPECT_EQ(CallBuiltinNamed(query, {Rv(g::sprite::sprFishRedHit)}).ToReal(),
                  CallBuiltinNamed(query, {Rv(g::sprite::sprFishRed)}).ToReal())
            << query;
    // The hit picture has a single image.
    EXPECT_EQ(CallBuiltinNamed("sprite_get_number", {Rv(g::sprite::sprFishRedHit)}).ToReal(), 1);
    EXPECT_EQ(B(fish, "image_xscale"), 1);  // faces its motion
    // Thirty more Steps bring it down to its limit, 0.39.
    for (int f = 0; f < 30; ++f) RunEvent(g::code::vnx_Object_enmFishred_Step_0, fish);
    EXPECT_NEAR(V(fish, g::var::movesp), 0.39, 1e-9);
    // A touched enemy turns it straight away; on one spot, anywhere.
    CInstance* other = Make(g::object::enmFishred, 200, 96);
    SetB(fish, "x", 240);
    SetB(fish, "y", 96);
    // Touching another fish at (200, 96), to its left, sets its heading to 0, the bearing from the
    // other to it.
    RunEvent(g::code::vnx_Object_enmFishred_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3, fish, other);
    EXPECT_EQ(B(fish, "direction"), 0);
    // Fish hurt on contact, also from above; the jelly is stomped.
    SetG(g::var::ply, 80);
    RunEvent(TOUCH(enmFishred), fish, m_player);
    EXPECT_EQ(G(g::var::playerHp), 3);
    CInstance* jelly = Make(g::object::enmJellyAir, 240, 96);
    RunEvent(TOUCH(enmJellyAir), jelly, m_player);
    // The jelly touched from the same height is stomped instead.
    EXPECT_EQ(V(jelly, g::var::stomped), 1);
}

// The jelly dies into an air bubble and the fish into a corpse; both give four moving effects.
TEST_F(GameEnmSteering, TheHomersDeathsLeaveABubbleOrACorpse) {
    for (int32_t object : {g::object::enmJellyAir, g::object::enmFishred}) {
        CInstance* e = Make(object, 240, 96);
        Set(e, g::var::ehp, 0);
        g_routineRuns.clear();
        // Only the Step runs; the death happens inside it, with no alarm needed.
        RunEvent(object == g::object::enmJellyAir ? g::code::vnx_Object_enmJellyAir_Step_0 : g::code::vnx_Object_enmFishred_Step_0, e);
        EXPECT_FALSE(Alive(e));
        EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 4);
    }
    EXPECT_EQ(CountOf(g::object::airBubbleS), 1);
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprFishRedDead);
    // The jelly draws its bubble under its body.
    CInstance* jelly = Make(g::object::enmJellyAir, 240, 96);
    RunEvent(g::code::vnx_Object_enmJellyAir_Draw_0, jelly);
    const std::vector<SDraw> bubble = Calls("draw_sprite");
    ASSERT_EQ(bubble.size(), 1u);
    EXPECT_EQ(bubble[0].args[0], g::sprite::sprBubbleSmall);
    // draw_sprite's fourth argument is the y: 102, 6 below the jelly's 96.
    EXPECT_EQ(bubble[0].args[3], 102);
}

// ---- swimmers ---------------------------------------------------------------------------------

TEST_F(GameEnmSteering, WallsMirrorTheSwimmersHeading) {
    struct Case {
        const char* what;
        double direction;
        double wallLeft, wallTop, wide, high;
        double after;
    } const cases[] = {
        {"right and up into a wall on the right", 30, 256, 0, 1, 20, 150},
        {"right and down into a wall on the right", 300, 256, 0, 1, 20, 240},
        {"down and left onto a floor", 200, 160, 104, 10, 1, 160},
        {"up and right into a ceiling", 60, 160, 72, 10, 1, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* wall = Block(g::object::parentWall, c.wallLeft, c.wallTop, c.wide, c.high);
        CInstance* fish = Make(g::object::enmFishredWander, 240, 96);
        SetB(fish, "direction", c.direction);
        // rotAmt 0 keeps its own wandering turn out of the result.
        Set(fish, g::var::rotAmt, 0);
        Set(fish, g::var::movesp, 30);  // far enough to meet the wall in one step
        Set(fish, g::var::origMaxsp, 30);
        RunEvent(g::code::vnx_Object_enmFishredWander_Step_0, fish);
        EXPECT_NEAR(B(fish, "direction"), c.after, 1e-3);
        Destroy(fish), Destroy(wall);
    }
}

// With the player above, the tadpole only spins; with the player below, it homes with a speed
// pulse; a hit turns it away from the player's side.
TEST_F(GameEnmSteering, TheTadpoleSpinsBelowThePlayerAndHomesInPulsesAbove) {
    SetG(g::var::ply, 50);  // the player above
    CInstance* tadpole = Make(g::object::enmTadpole, 240, 96);
    EXPECT_EQ(V(tadpole, g::var::eye), g::sprite::sprMohawk6);
    // The spin rate is chosen at creation, within ±2 degrees per step.
    const double rot = V(tadpole, g::var::rotAmt);
    EXPECT_LE(std::fabs(rot), 2);
    const Events ev = EV(enmTadpole, AL(enmTadpole, 1), AL(enmTadpole, 2));
    for (int f = 0; f < 10; ++f) Frame(tadpole, ev);
    // Ten frames from a heading of 90, turning by rotAmt each frame.
    EXPECT_NEAR(B(tadpole, "direction"), 90 + 10 * rot, 1e-3);
    EXPECT_EQ(V(tadpole, g::var::yy), 96);  // below the player it does not swim
    for (int f = 0; f < 60; ++f) Frame(tadpole, ev);
    // After more frames the spin rate is still within ±2.
    EXPECT_LE(std::fabs(V(tadpole, g::var::rotAmt)), 2);
    // The player falls past: homing, and the pulse.
    SetG(g::var::ply, 300);
    // The mark is straight below, so the bearing is 270.
    SetG(g::var::eplx, 240);
    SetG(g::var::eply, 300);
    Set(tadpole, g::var::movesp, 0.205);
    Frame(tadpole, ev);
    EXPECT_NEAR(V(tadpole, g::var::movesp), 1.7 - 0.25, 1e-9);  // 0.195 jumped to 1.7, outside the cone: -0.25
    EXPECT_EQ(V(tadpole, g::var::yy), 96);  // more than 32 pixels above the view: it turns without moving
    // A hit turns it 45 degrees away from the player's side.
    struct Case {
        double plx, after;
    } const cases[] = {{100, 135}, {400, 45}, {240, 90}};  // then turned 2 toward the aim
    for (const Case& c : cases) {
        SetG(g::var::plx, c.plx);
        SetG(g::var::eplx, 240);
        // x is put back to 240 before each case, so the player's side is measured from the same
        // spot.
        SetB(tadpole, "x", 240);
        Set(tadpole, g::var::hit, 1);
        Set(tadpole, g::var::hitDir, 90);
        RunEvent(g::code::vnx_Object_enmTadpole_Step_0, tadpole);
        EXPECT_NEAR(B(tadpole, "direction"), c.after, 2.0001) << c.plx;
        EXPECT_EQ(V(tadpole, g::var::hitStun), 1);
    }
}

// Touching the mohawk swimmer turns the tadpole 2 degrees further from the
// other's heading, by the difference of the stored headings, also in a time
// stop, and leaves the other alone.
TEST_F(GameEnmSteering, TheTadpoleTurnsAwayFromTheMohawkSwimmersHeading) {
    struct Case {
        double own, others;
        bool stopped;
        double after;
    } const cases[] = {
        {100, 90, false, 102}, {80, 90, false, 78},  {90, 90, false, 90},
        {10, 350, false, 8},  // stored as 10 and 350: the difference is -340, not 20
        {100, 90, true, 102}, {80, 90, true, 78},
    };
    CInstance* mohawk = Make(g::object::enmMohawkmon, 240, 96);
    CInstance* tadpole = Make(g::object::enmTadpole, 240, 96);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " against " + std::to_string(c.others) + (c.stopped ? " stopped" : ""));
        SetG(g::var::pTimeStop, c.stopped ? 1 : 0);
        SetB(tadpole, "direction", c.own);
        SetB(mohawk, "direction", c.others);
        RunEvent(g::code::vnx_Object_enmTadpole_Collision_6ebc1d3d_6c93_4d26_89f8_b06decc33fd4, tadpole, mohawk);
        EXPECT_NEAR(B(tadpole, "direction"), c.after, 1e-9);
        EXPECT_EQ(B(mohawk, "direction"), c.others);
    }
    SetG(g::var::pTimeStop, 0);
    EXPECT_EQ(LastErrorText(), "");
}

// Each heading picks an eye sprite and a facing sign; the mask stays sprMohawk6.
TEST_F(GameEnmSteering, TheTadpoleIsDrawnByTheSectorOfItsHeading) {
    CInstance* tadpole = Make(g::object::enmTadpole, 240, 96);
    struct Case {
        double direction;
        int32_t eye;
        double eyex;
    } const cases[] = {
        {0, g::sprite::sprMohawk6, 1},    {22.4, g::sprite::sprMohawk6, 1},  {22.5, g::sprite::sprMohawk9, 1},
        {90, g::sprite::sprMohawk8, 1},   {135, g::sprite::sprMohawk9, -1},  {180, g::sprite::sprMohawk6, -1},
        {225, g::sprite::sprMohawk3, -1}, {270, g::sprite::sprMohawk2, -1},  {315, g::sprite::sprMohawk3, 1},
        {358, g::sprite::sprMohawk6, 1},
        // Unmatched headings keep the last choice.
        {359.5, g::sprite::sprMohawk6, 1}, {-90, g::sprite::sprMohawk6, 1},
    };
    for (const Case& c : cases) {
        SetB(tadpole, "direction", c.direction);
        RunEvent(g::code::vnx_Object_enmTadpole_Draw_0, tadpole);
        EXPECT_EQ(B(tadpole, "sprite_index"), c.eye) << c.direction;
        EXPECT_EQ(B(tadpole, "image_xscale"), c.eyex) << c.direction;
        EXPECT_EQ(B(tadpole, "mask_index"), g::sprite::sprMohawk6);
    }
    // Heading 270 picks sprMohawk2; -10 then matches nothing, so sprMohawk2 stays.
    SetB(tadpole, "direction", 270);
    RunEvent(g::code::vnx_Object_enmTadpole_Draw_0, tadpole);
    SetB(tadpole, "direction", -10);
    RunEvent(g::code::vnx_Object_enmTadpole_Draw_0, tadpole);
    EXPECT_EQ(B(tadpole, "sprite_index"), g::sprite::sprMohawk2);
    // Not stunned: no shader is set.
    EXPECT_EQ(Calls("shader_set").size(), 0u);
    Set(tadpole, g::var::hitStun, 1);
    RunEvent(g::code::vnx_Object_enmTadpole_Draw_0, tadpole);
    // Stunned: one shader_set and one shader_reset in the draw.
    EXPECT_EQ(Calls("shader_set").size(), 1u);
    EXPECT_EQ(Calls("shader_reset").size(), 1u);
}

TEST_F(GameEnmSteering, TheGasFamilyHoldsAtEightAndADyingSwimmerLosesItsMask) {
    std::vector<CInstance*> made;
    // Nine made one after another, alternating, even n a wandering fish, odd a tadpole, 16 pixels
    // apart.
    for (int n = 0; n < 9; ++n) made.push_back(Make(n % 2 ? g::object::enmTadpole : g::object::enmFishredWander, 160 + 16 * n, 96));
    for (int n = 0; n < 8; ++n) EXPECT_TRUE(Alive(made[n])) << n;
    // The ninth, a fish, is gone at once: the two kinds together hold at eight.
    EXPECT_FALSE(Alive(made[8]));
    // It went only after its Create had set its hit points.
    EXPECT_EQ(V(made[8], g::var::ehp), 20);  // its Create ran to the end
    // The active lists are refreshed so the culled ninth drops out before the deaths are counted.
    UpdateActiveLists();
    CInstance* tadpole = made[1];
    Set(tadpole, g::var::ehp, 0);
    g_routineRuns.clear();
    RunEvent(g::code::vnx_Object_enmTadpole_Step_0, tadpole);
    EXPECT_FALSE(Alive(tadpole));
    // The tadpole's death gives four moving effects and no corpse.
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 4);
    EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    CInstance* fish = made[0];
    Set(fish, g::var::ehp, 0);
    RunEvent(g::code::vnx_Object_enmFishredWander_Step_0, fish);
    EXPECT_FALSE(Alive(fish));
    // The wandering fish's death leaves one corpse, with the red fish's dead sprite.
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprFishRedDead);
}

// ---- ghosts -----------------------------------------------------------------------------------

TEST_F(GameEnmSteering, TheSoulTurnsTheShortWayToStraightUpAndThenSpeedsUp) {
    SetG(g::var::plx, 240);
    SetG(g::var::ply, 300);
    CInstance* soul = Make(g::object::enmSkullSoul, 240, 96);
    EXPECT_EQ(B(soul, "direction"), 270);
    for (int f = 0; f < 57; ++f) RunEvent(g::code::vnx_Object_enmSkullSoul_Step_0, soul);
    // 270 - 171 = 99: it turns down through 180, not up through 360.
    EXPECT_NEAR(B(soul, "direction"), 99, 1e-3);
    EXPECT_EQ(V(soul, g::var::movesp), 0.5);
    RunEvent(g::code::vnx_Object_enmSkullSoul_Step_0, soul);
    // The next Step adds 0.05 once the heading is in place.
    EXPECT_NEAR(V(soul, g::var::movesp), 0.55, 1e-9);
    // A hit pushes it back at 1 until the cone is reached; the wobble swings the travel.
    Set(soul, g::var::hit, 1);
    RunEvent(g::code::vnx_Object_enmSkullSoul_Step_0, soul);
    // The hit sets a push of -1, and the same Step adds 0.05: -0.95.
    EXPECT_NEAR(V(soul, g::var::movesp), -0.95, 1e-9);
    EXPECT_EQ(B(soul, "sprite_index"), g::sprite::sprSkullSoulDmg);
    // The travel heading is the facing heading plus 40 × cos(circle), circle taken in degrees.
    const double expected = B(soul, "direction") + 40 * std::cos(V(soul, g::var::circle) * M_PI / 180);
    EXPECT_NEAR(V(soul, g::var::finalDir), expected, 1e-3);
}

TEST_F(GameEnmSteering, TheSoulKeepsOffTheShaftSidesAndLeavesATrailWhileTimeRuns) {
    // The room width is read through the player instance.
    const double width = B(m_player, "room_width");
    CInstance* soul = Make(g::object::enmSkullSoul, width - 150, 96);
    SetB(soul, "direction", 0);
    // No wobble, so only the side rule moves it.
    Set(soul, g::var::wobblySize, 0);
    const double xx = V(soul, g::var::xx);
    RunEvent(g::code::vnx_Object_enmSkullSoul_Step_0, soul);
    // 150 from the right edge and heading right, the Step gives it no sideways speed and does not
    // move it.
    EXPECT_EQ(V(soul, g::var::xsp), 0);
    EXPECT_EQ(V(soul, g::var::xx), xx);
    const Events ev = EV(enmSkullSoul, AL(enmSkullSoul, 1), AL(enmSkullSoul, 3));
    g_routineRuns.clear();
    for (int f = 0; f < 40; ++f) {
        // Frames 20..39 are stopped.
        SetG(g::var::pTimeStop, f >= 20 ? 1 : 0);
        Frame(soul, ev);
    }
    EXPECT_EQ(RoutineCalls("vnx_Script_emitMovingFx"), 1);  // at 20; the one at 40 falls in the stop
    // Alarm 3 was set back to 20 after the trail at frame 20 and counted on in the stop without
    // making the next trail.
    EXPECT_EQ(B(soul, "alarm", 3), 20);
}

// It homes only while the player's height is strictly within 64 of its own; otherwise it animates
// slower.
TEST_F(GameEnmSteering, TheSeekingSkullHomesOnlyStrictlyWithin64PixelsOfThePlayersHeight) {
    struct Case {
        double ply;
        double imgSp;
    } const cases[] = {{96 + 63.9, 0.5}, {96 + 64, 0.25}, {96 - 64, 0.25}, {96 - 63, 0.5}, {96, 0.5}};
    for (const Case& c : cases) {
        SetG(g::var::ply, c.ply);
        CInstance* skull = Make(g::object::enmDskull, 240, 96);
        RunEvent(g::code::vnx_Object_enmDskull_Step_0, skull);
        EXPECT_EQ(V(skull, g::var::imgSp), c.imgSp) << c.ply;
        // It faces down when the player is below it and up otherwise.
        EXPECT_EQ(B(skull, "sprite_index"), V(skull, g::var::yy) < c.ply - 1e-5 ? g::sprite::sprDskull : g::sprite::sprDskullUp);
        Destroy(skull);
    }
    // A skull above a standing player is stomped and still hurts.
    SetG(g::var::ply, 80);
    CInstance* skull = Make(g::object::enmDownSkull, 240, 96);
    RunEvent(TOUCH(enmDownSkull), skull, m_player);
    EXPECT_EQ(V(skull, g::var::stomped), 1);
    // The stomp kills it in its next Step, leaving a corpse.
    RunEvent(g::code::vnx_Object_enmDownSkull_Step_0, skull);
    EXPECT_FALSE(Alive(skull));
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprDskullDead);
}

// The sinking skull keeps heading 270 at its creation speed; a hit changes only its sprite.
TEST_F(GameEnmSteering, TheSinkingSkullHeadsDownAndAShotOnlyFlashesIt) {
    CInstance* skull = Make(g::object::enmDownSkull, 240, 96);
    const double speed = V(skull, g::var::movesp);
    // The speed is picked at creation within [0.8, 1.25].
    EXPECT_TRUE(speed >= 0.8 && speed <= 1.25);
    for (int f = 0; f < 30; ++f) {
        if (f == 10) Set(skull, g::var::hit, 1);
        RunEvent(g::code::vnx_Object_enmDownSkull_Step_0, skull);
        EXPECT_EQ(B(skull, "direction"), 270);
        EXPECT_GT(V(skull, g::var::ysp), 0);
        EXPECT_EQ(V(skull, g::var::movesp), speed);
    }
    // No alarm runs in this loop, so the hit sprite from frame 10 is still showing.
    EXPECT_EQ(B(skull, "sprite_index"), g::sprite::sprDskullDmg);
}

// The baby ghost starts shot-through, is pushed back by a hit, and on death clears its row in its
// mother and sets her avenge flag.
TEST_F(GameEnmSteering, TheBabyIsShieldedThenPushedAndTellsItsMother) {
    SetG(g::var::plx, 240);
    SetG(g::var::ply, 300);
    CInstance* baby = Make(g::object::enmBabyObake, 240, 96);
    EXPECT_EQ(V(baby, g::var::bulletThrough), 1);
    EXPECT_EQ(V(baby, g::var::mother), 0);
    const Events ev = EV(enmBabyObake, AL(enmBabyObake, 1), AL(enmBabyObake, 2));
    for (int f = 0; f < 30; ++f) {
        // Frames 10..19 are stopped, and the shielding window still runs out by frame 30.
        SetG(g::var::pTimeStop, f >= 10 && f < 20 ? 1 : 0);  // the window runs on in the stop
        Frame(baby, ev);
    }
    EXPECT_EQ(V(baby, g::var::bulletThrough), 0);
    Set(baby, g::var::hit, 1);
    Set(baby, g::var::hitDir, 0);
    std::vector<double> moves;
    for (int f = 0; f < 5; ++f) {
        const double xx = V(baby, g::var::xx), yy = V(baby, g::var::yy);
        RunEvent(g::code::vnx_Object_enmBabyObake_Step_0, baby);
        moves.push_back(std::hypot(V(baby, g::var::xx) - xx, V(baby, g::var::yy) - yy));
    }
    // The push goes 0.8, 0.6, 0.4, 0.2, falling 0.2 per Step, then holds at 0.2.
    EXPECT_NEAR(moves[0], 0.8, 1e-6);
    EXPECT_NEAR(moves[1], 0.6, 1e-6);
    EXPECT_NEAR(moves[2], 0.4, 1e-6);
    EXPECT_NEAR(moves[3], 0.2, 1e-6);
    EXPECT_NEAR(moves[4], 0.2, 1e-6);
    // With a mother: its row is cleared and it avenges.
    CInstance* mother = Make(g::object::objDeadBody, 100, 100);
    // Row 2, column 1 of the mother's myBaby, indexed as row × 32000 + column, the same scheme as
    // fPart.
    Set(mother, g::var::myBaby, 1, 2 * 32000 + 1);
    // The mother link is an instance id; childNum picks the row.
    Set(baby, g::var::mother, mother->id);
    Set(baby, g::var::childNum, 2);
    Set(baby, g::var::ehp, 0);
    RunEvent(g::code::vnx_Object_enmBabyObake_Step_0, baby);
    EXPECT_FALSE(Alive(baby));
    EXPECT_EQ(V(mother, g::var::myBaby, 2 * 32000 + 1), 0);
    EXPECT_EQ(V(mother, g::var::avenge), 1);
    // A mother that is gone: the writes are dropped.
    CInstance* orphan = Make(g::object::enmBabyObake, 240, 96);
    Set(orphan, g::var::mother, mother->id);
    // The mother is destroyed while the orphan still holds her id; its death must write nothing
    // and raise no error.
    Destroy(mother);
    Set(orphan, g::var::ehp, 0);
    RunEvent(g::code::vnx_Object_enmBabyObake_Step_0, orphan);
    EXPECT_FALSE(Alive(orphan));
    EXPECT_EQ(LastErrorText(), "");
}

// ---- clouds -----------------------------------------------------------------------------------

TEST_F(GameEnmSteering, ACloudsSeventeenParticlesAreSpentInTurnAndReborn) {
    CInstance* cloud = Make(g::object::enmDarksoulW, 240, 96);
    // Rows 0..16, seventeen rows, staggered by halves: 0, 0.5 … 8.
    for (int row = 0; row <= 16; ++row) EXPECT_EQ(V(cloud, g::var::fPart, row * 32000 + 2), row / 2.0) << row;
    // Row 16 reaches 10 after 10 steps and is reborn in the next.
    for (int f = 0; f < 10; ++f) RunEvent(g::code::vnx_Object_enmDarksoulW_Step_0, cloud);
    // Row 16 starts at 8: 10 steps of 0.2 reach 10.
    EXPECT_NEAR(V(cloud, g::var::fPart, 16 * 32000 + 2), 10, 1e-9);
    RunEvent(g::code::vnx_Object_enmDarksoulW_Step_0, cloud);
    EXPECT_EQ(V(cloud, g::var::fPart, 16 * 32000 + 2), 0);
    const double growth = V(cloud, g::var::fPart, 16 * 32000 + 5);
    // A reborn row draws its growth from [0.3, 0.4] into column 5, and column 4 is negative.
    EXPECT_TRUE(growth >= 0.3 && growth <= 0.4) << growth;
    EXPECT_LT(V(cloud, g::var::fPart, 16 * 32000 + 4), 0);  // rising
    // Calm, it rises 0.7 a step.
    const double yy = V(cloud, g::var::yy);
    RunEvent(g::code::vnx_Object_enmDarksoulW_Step_0, cloud);
    // Not angered, the cloud rises 0.7 per step.
    EXPECT_NEAR(V(cloud, g::var::yy), yy - 0.7, 1e-6);
    // The drawing: all rims before all cores, the centre discs and the eyes.
    RunEvent(g::code::vnx_Object_enmDarksoulW_Draw_0, cloud);
    const std::vector<SDraw> circles = Calls("draw_circle");
    int live = 0;
    // A row counts as live while column 2 is below 10.
    for (int row = 0; row <= 16; ++row) live += V(cloud, g::var::fPart, row * 32000 + 2) < 10 - 1e-5;
    // Two circles per live row plus two centre discs.
    ASSERT_EQ(int(circles.size()), 2 * live + 2);
    // The first core circle, right after all rims, has radius 10 (draw_circle's third argument).
    EXPECT_EQ(circles[live].args[2], 10);
    EXPECT_EQ(circles.back().args[2], 8);
    EXPECT_EQ(Calls("draw_self").size(), 1u);
    // The first colour set is 255.
    EXPECT_EQ(Calls("draw_set_colour").front().args[0], 255);
}

// The first hit sets angry and raises the limit to 1.5 with the angry eyes.
TEST_F(GameEnmSteering, TheFirstHitMakesTheCloudAngryForGood) {
    SetG(g::var::plx, 240);
    SetG(g::var::ply, 300);
    CInstance* cloud = Make(g::object::enmDarksoulW, 240, 96);
    Set(cloud, g::var::hit, 1);
    Set(cloud, g::var::hitDir, 0);
    RunEvent(g::code::vnx_Object_enmDarksoulW_Step_0, cloud);
    EXPECT_EQ(V(cloud, g::var::angry), 1);
    EXPECT_EQ(V(cloud, g::var::maxsp), 1.5);
    EXPECT_EQ(B(cloud, "sprite_index"), g::sprite::sprDarksoulEyesAngry);
    EXPECT_NEAR(V(cloud, g::var::movesp), 4.75, 1e-9);  // 5, outside the cone: -0.05 and -0.2
    g_draws.clear();
    RunEvent(g::code::vnx_Object_enmDarksoulW_Draw_0, cloud);
    // While stunned the first colour is white, 16777215.
    EXPECT_EQ(Calls("draw_set_colour").front().args[0], 16777215);  // white rims while stunned
}

// All three clouds: at zero hit points each stays alive, loses its mask, spawns currency once, and
// goes after its rows run out, leaving no corpse.
TEST_F(GameEnmSteering, ADeadCloudFadesWithoutAMaskAndGoesWhenEveryRowIsSpent) {
    for (int32_t object : {g::object::enmDarksoulW, g::object::enmDarkWander, g::object::testenm}) {
        SCOPED_TRACE(object);
        // Each object's own Step code.
        const int32_t step = object == g::object::enmDarksoulW ? g::code::vnx_Object_enmDarksoulW_Step_0
                             : object == g::object::enmDarkWander ? g::code::vnx_Object_enmDarkWander_Step_0
                                                                  : g::code::vnx_Object_testenm_Step_0;
        CInstance* cloud = Make(object, 240, 96);
        Set(cloud, g::var::ehp, 0);
        g_routineRuns.clear();
        RunEvent(step, cloud);
        // The first dying Step does not remove it; it only deactivates it.
        EXPECT_TRUE(Alive(cloud));
        EXPECT_EQ(V(cloud, g::var::active), 0);
        EXPECT_EQ(B(cloud, "mask_index"), g::sprite::noMask);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
        int steps = 1;
        // steps counts the first dying Step too.
        for (; steps < 60 && Alive(cloud); ++steps) RunEvent(step, cloud);
        EXPECT_FALSE(Alive(cloud));
        // Within 52 Steps in all, and currency still spawned only once.
        EXPECT_LE(steps, 52);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
        EXPECT_EQ(CountOf(g::object::objDeadBody), 0);
    }
}

// Alarm 2 aims at a player strictly nearer than 96 and rearms itself.
TEST_F(GameEnmSteering, TheWandererAimsAtAPlayerStrictlyWithin96Pixels) {
    struct Case {
        double distance;
        bool aims;
    } const cases[] = {{95, true}, {96, false}, {200, false}};
    for (const Case& c : cases) {
        SetG(g::var::plx, 240 + c.distance);
        SetG(g::var::ply, 96);
        CInstance* cloud = Make(g::object::enmDarkWander, 240, 96);
        SetB(cloud, "direction", 180);
        RunEvent(g::code::vnx_Object_enmDarkWander_Alarm_2, cloud);
        EXPECT_EQ(B(cloud, "direction") == 0, c.aims) << c.distance;
        EXPECT_EQ(V(cloud, g::var::rotAmt) == 0, c.aims) << c.distance;
        const double period = B(cloud, "alarm", 2);
        // The alarm is set again to a period in [30, 180).
        EXPECT_TRUE(period >= 30 && period < 180) << period;
        Destroy(cloud);
    }
}

// fPartAmt 8 gives rows 0..8, nine rows, each drawn twice, plus two discs.
TEST_F(GameEnmSteering, TheSmallCloudHasNineParticlesAndSmallerCores) {
    CInstance* cloud = Make(g::object::testenm, 240, 96);
    EXPECT_EQ(V(cloud, g::var::fPartAmt), 8);
    RunEvent(g::code::vnx_Object_testenm_Draw_0, cloud);
    const std::vector<SDraw> circles = Calls("draw_circle");
    ASSERT_EQ(circles.size(), 2u * 9 + 2);
    // Row 0's size is 0 and its rim has radius 8.
    EXPECT_EQ(circles[0].args[2], 8);          // row 0: size 0
    EXPECT_NEAR(circles[10].args[2], 8 / 1.5, 1e-9);
    // The last disc's radius is 16 / 3.
    EXPECT_NEAR(circles.back().args[2], 16.0 / 3, 1e-9);
}

// ---- the fire bat -----------------------------------------------------------------------------

TEST_F(GameEnmSteering, TheFireBatHangsUntilThePlayerDropsBelowOrItsWallGoes) {
    // Cells x 224..255 and y 64..79 above the bat at 96.
    CInstance* wall = Block(g::object::parentWall, 224, 64, 2, 1);  // y 64..79, above the bat at 96
    SetG(g::var::ply, 50);
    CInstance* bat = Make(g::object::enmFirebat, 240, 96);
    EXPECT_EQ(V(bat, g::var::active), 0);
    for (int f = 0; f < 45; ++f) RunEvent(g::code::vnx_Object_enmFirebat_Step_0, bat);
    EXPECT_EQ(B(bat, "sprite_index"), g::sprite::sprBatHang);
    // While hanging, all five flame rows reach column 2 of at least 8 and stay there.
    for (int row = 0; row <= 4; ++row) EXPECT_GE(V(bat, g::var::fPart, row * 32000 + 2), 8 - 1e-9) << row;  // burnt out
    g_draws.clear();
    RunEvent(g::code::vnx_Object_enmFirebat_Draw_0, bat);
    // Burnt-out flames are not drawn.
    EXPECT_EQ(Calls("draw_sprite").size(), 0u);
    // The player drops below: awake, heading down at 3 before the first flying step.
    SetG(g::var::ply, 97);
    g_routineRuns.clear();
    RunEvent(g::code::vnx_Object_enmFirebat_Step_0, bat);
    EXPECT_EQ(V(bat, g::var::active), 1);
    EXPECT_EQ(B(bat, "sprite_index"), g::sprite::sprBatRed);
    RunEvent(g::code::vnx_Object_enmFirebat_Step_0, bat);
    // 2.8 after one flying step, 0.025 less when the heading difference is at least 20.
    EXPECT_NEAR(V(bat, g::var::movesp), 2.8 - 0.025 * (std::fabs(V(bat, g::var::directionDif)) >= 20), 1e-9);
    // Its wall gone, another wakes.
    CInstance* other = Make(g::object::enmFirebat, 240, 96);
    SetG(g::var::ply, 50);
    // With the player above, this one hangs while the wall stands.
    EXPECT_EQ(V(other, g::var::active), 0);
    Destroy(wall);
    // Once the wall is destroyed, its next Step wakes it.
    RunEvent(g::code::vnx_Object_enmFirebat_Step_0, other);
    EXPECT_EQ(V(other, g::var::active), 1);
}

TEST_F(GameEnmSteering, TheFireBatsFlamesAreRenewedAndDrawnRedUnderWhite) {
    CInstance* bat = Make(g::object::enmFirebat, 240, 96);
    // No wall above it, so it starts awake.
    EXPECT_EQ(V(bat, g::var::active), 1);
    for (int f = 0; f < 60; ++f) RunEvent(g::code::vnx_Object_enmFirebat_Step_0, bat);
    int live = 0;
    for (int row = 0; row <= 4; ++row) live += V(bat, g::var::fPart, row * 32000 + 2) < 8;
    // After 60 steps at least four of the five flames are alive, renewed as they burn out.
    EXPECT_GE(live, 4);
    g_draws.clear();
    RunEvent(g::code::vnx_Object_enmFirebat_Draw_0, bat);
    const std::vector<SDraw> flames = Calls("draw_sprite");
    // Each live flame is drawn twice: all the red ones first, then all the white.
    ASSERT_EQ(int(flames.size()), 2 * live);
    for (int k = 0; k < live; ++k) EXPECT_EQ(flames[k].args[0], g::sprite::sprFxFireRed);
    for (int k = live; k < 2 * live; ++k) EXPECT_EQ(flames[k].args[0], g::sprite::sprFxFireWhite);
    // A stomp kills it and the contact still hurts; the death is at the rounded place.
    SetG(g::var::ply, 80);
    RunEvent(TOUCH(enmFirebat), bat, m_player);
    // The stomp still costs the player a hit point.
    EXPECT_EQ(G(g::var::playerHp), 3);
    // Time stopped, so the bat dies where it is: drawn at (240, 101), held at
    // (240.25, 100.75); the view over it, so its death is heard.
    ViewAt(160, 0);
    SetG(g::var::pTimeStop, 1);
    SetB(bat, "x", 240);
    SetB(bat, "y", 101);
    Set(bat, g::var::xx, 240.25);
    Set(bat, g::var::yy, 100.75);
    for (int32_t fx : {g::object::fxSmoke, g::object::fxFlashBall}) DestroyAll(fx);
    // The sound recorder is installed just before the dying Step and starts empty.
    RecordSounds();
    RunEvent(g::code::vnx_Object_enmFirebat_Step_0, bat);
    SetG(g::var::pTimeStop, 0);
    EXPECT_FALSE(Alive(bat));
    ASSERT_EQ(CountOf(g::object::objDeadBody), 1);
    EXPECT_EQ(B(All(g::object::objDeadBody)[0], "sprite_index"), g::sprite::sprBatDead);
    // Unlike a frozen member, the bat's puffs are at its drawn place (240, 101), not its held
    // 240.25, 100.75.
    ExpectDeathPuffsAt(240, 101);
    // The death sound was played exactly once.
    EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), double(g::sound::sfxBatDeath)), 1);
}

// ---- every steering enemy through its life ----------------------------------------------------

TEST_F(GameEnmSteering, EachSteeringEnemyLivesThroughHitStopContactAndDeathOnWrittenRoutines) {
    struct Life {
        const char* name;
        int32_t object;
        Events ev;
        int32_t touch, draw;
    } const lives[] = {
        {"enmJellyAir", g::object::enmJellyAir, EV(enmJellyAir, AL(enmJellyAir, 1)), TOUCH(enmJellyAir),
         g::code::vnx_Object_enmJellyAir_Draw_0},
        {"enmFishred", g::object::enmFishred, EV(enmFishred, AL(enmFishred, 1)), TOUCH(enmFishred), kNone},
        {"enmTadpole", g::object::enmTadpole, EV(enmTadpole, AL(enmTadpole, 1), AL(enmTadpole, 2)), TOUCH(enmTadpole),
         g::code::vnx_Object_enmTadpole_Draw_0},
        {"enmFishredWander", g::object::enmFishredWander, EV(enmFishredWander, AL(enmFishredWander, 1), AL(enmFishredWander, 2)),
         TOUCH(enmFishredWander), g::code::vnx_Object_enmFishredWander_Draw_0},
        {"enmSkullSoul", g::object::enmSkullSoul, EV(enmSkullSoul, AL(enmSkullSoul, 1), AL(enmSkullSoul, 3)), TOUCH(enmSkullSoul),
         kNone},
        {"enmDownSkull", g::object::enmDownSkull, EV(enmDownSkull, AL(enmDownSkull, 1)), TOUCH(enmDownSkull), kNone},
        {"enmDskull", g::object::enmDskull, EV(enmDskull, AL(enmDskull, 1)), TOUCH(enmDskull), kNone},
        {"enmBabyObake", g::object::enmBabyObake, EV(enmBabyObake, AL(enmBabyObake, 1), AL(enmBabyObake, 2)), TOUCH(enmBabyObake),
         kNone},
        {"enmDarksoulW", g::object::enmDarksoulW, EV(enmDarksoulW, AL(enmDarksoulW, 1)), TOUCH(enmDarksoulW),
         g::code::vnx_Object_enmDarksoulW_Draw_0},
        {"enmDarkWander", g::object::enmDarkWander, EV(enmDarkWander, AL(enmDarkWander, 1), AL(enmDarkWander, 2)),
         TOUCH(enmDarkWander), g::code::vnx_Object_enmDarkWander_Draw_0},
        {"testenm", g::object::testenm, EV(testenm, AL(testenm, 1)), TOUCH(testenm), g::code::vnx_Object_testenm_Draw_0},
        {"enmFirebat", g::object::enmFirebat, EV(enmFirebat), TOUCH(enmFirebat), g::code::vnx_Object_enmFirebat_Draw_0},
    };
    for (const Life& l : lives) {
        SCOPED_TRACE(l.name);
        SetG(g::var::ply, 200);
        CInstance* e = Make(l.object, 240, 96);
        for (int f = 0; f < 40; ++f) Frame(e, l.ev);
        Set(e, g::var::hit, 1);
        Frame(e, l.ev);
        SetG(g::var::pTimeStop, 1);
        for (int f = 0; f < 3; ++f) Frame(e, l.ev);
        SetG(g::var::pTimeStop, 0);
        SetG(g::var::playerDamaged, 0);
        RunEvent(l.touch, e, m_player);
        // Only objects with a draw routine listed run it.
        if (l.draw != kNone) RunEvent(l.draw, e);
        Set(e, g::var::ehp, 0);
        // Up to 60 frames, enough for a cloud to spend its rows after death.
        for (int f = 0; f < 60 && Alive(e); ++f) Frame(e, l.ev);
        EXPECT_FALSE(Alive(e));
    }
    // OwnStubs must come back empty for all twelve object names.
    EXPECT_EQ(OwnStubs({"enmJellyAir", "enmFishred", "enmTadpole", "enmFishredWander", "enmSkullSoul", "enmDownSkull", "enmDskull",
                        "enmBabyObake", "enmDarksoulW", "enmDarkWander", "testenm", "enmFirebat"}),
              std::vector<std::string>{});
    EXPECT_EQ(LastErrorText(), "");
}

// In the level room each keeps to its own band about the view: the common one
// (160 above the top, 3000 below it), the clouds' tighter 124 above, the baby
// ghost's wider 320 above; the menu room keeps them all.
TEST_F(GameEnmSteering, InTheLevelRoomEachIsCulledBeyondItsOwnBand) {
    struct Case {
        const char* what;
        int32_t object, endStep;
        double dy;  // from the view's top
        bool culled;
    } const cases[] = {
        {"jelly 160 above", g::object::enmJellyAir, g::code::vnx_Object_enmJellyAir_Step_2, -161, true},
        {"jelly at 160 above", g::object::enmJellyAir, g::code::vnx_Object_enmJellyAir_Step_2, -160, false},
        {"jelly 3000 below", g::object::enmJellyAir, g::code::vnx_Object_enmJellyAir_Step_2, 3000, false},
        {"jelly past 3000 below", g::object::enmJellyAir, g::code::vnx_Object_enmJellyAir_Step_2, 3001, true},
        {"tadpole above", g::object::enmTadpole, g::code::vnx_Object_enmTadpole_Step_2, -161, true},
        {"fire bat below", g::object::enmFirebat, g::code::vnx_Object_enmFirebat_Step_2, 3001, true},
        {"cloud at 124 above", g::object::enmDarksoulW, g::code::vnx_Object_enmDarksoulW_Step_2, -124, false},
        {"cloud past 124 above", g::object::enmDarksoulW, g::code::vnx_Object_enmDarksoulW_Step_2, -125, true},
        {"cloud past both bands", g::object::enmDarksoulW, g::code::vnx_Object_enmDarksoulW_Step_2, -300, true},
        {"wanderer past 124 above", g::object::enmDarkWander, g::code::vnx_Object_enmDarkWander_Step_2, -125, true},
        {"baby 300 above", g::object::enmBabyObake, g::code::vnx_Object_enmBabyObake_Step_2, -300, false},
        {"baby at 320 above", g::object::enmBabyObake, g::code::vnx_Object_enmBabyObake_Step_2, -320, false},
        {"baby past 320 above", g::object::enmBabyObake, g::code::vnx_Object_enmBabyObake_Step_2, -321, true},
        {"baby past 3000 below", g::object::enmBabyObake, g::code::vnx_Object_enmBabyObake_Step_2, 3001, true},
    };
    for (int32_t where : {g::room::rmMain, g::room::rmMenu}) {
        // Changes room only when needed, and confirms after one frame that the change happened.
        if (Room_CurrentIndex != where) {
            CallBuiltinNamed("room_goto", {Rv(where)});
            Frames(1);
            ASSERT_EQ(Room_CurrentIndex, where);
        }
        // The view is placed at (0, 1000), and its top is then read back from camera 0.
        ViewAt(0, 1000);
        // dy is measured from the camera's actual top.
        const double top = CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (where == g::room::rmMain ? " in the level" : " in the menu"));
            CInstance* e = Make(c.object, 160, top + c.dy);
            // y is set again after creation, because making an instance snaps it to the 16-pixel
            // grid.
            SetB(e, "y", top + c.dy);  // enemies snap to the 16-pixel grid as they are made
            const int before = CountOf(c.object);
            RunEvent(c.endStep, e);
            EXPECT_EQ(!Alive(e), c.culled && where == g::room::rmMain);
            // The count falls by exactly one when culled, so only this instance went.
            EXPECT_EQ(before - CountOf(c.object), c.culled && where == g::room::rmMain ? 1 : 0);
            // Survivors are destroyed so each case starts alone.
            if (Alive(e)) Destroy(e);
        }
    }
    EXPECT_EQ(LastErrorText(), "");
}
