// The wall crawlers and the view-cone steerers on the headless runner: the
// crawl's turn table, circling a block both ways, the fall and the landing,
// the view limits, the time stop, contact and death. Routines are run
// directly on instances made in the boot room with the run's globals set as
// the player's initialisation would leave them; walls are blocks of 16-pixel
// cells.
#include <cmath>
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
using gametest::V;
using gametest::Set;
using gametest::B;
using gametest::SetB;
using gametest::RunScript;
using gametest::RunEvent;
using gametest::Make;
using gametest::CountOf;
using gametest::All;
using gametest::Alive;

// Reads one value from the camera that view 0 uses, so the result reflects wherever the view is at
// the moment of the call.
double ViewGet(const char* what) {
    return CallBuiltinNamed(what, {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
}
using enemytest::ViewAt;

// Code indices of the two crawlers' collision events; the tests run them with the player instance
// passed as the other instance, to act out a touch.
constexpr int32_t kCrawlerTouchesPlayer = g::code::vnx_Object_enmCrawler_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf;
constexpr int32_t kCrawlbotTouchesPlayer = g::code::vnx_Object_enmCrawlbot_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf;

}  // namespace

// Fixture for every test here. It records the view rectangle once, right after the enemy room
// starts, and builds walls and crawlers at exact pixel positions so that results can be compared
// for exact equality.
class GameCrawlers : public EnemyRoom {
protected:
    void SetUp() override {
        GameStart::SetUp();
        StartEnemyRoom(1);
        // The four view values are read once and never refreshed, so a test that moves the view
        // later must not rely on m_left afterwards.
        m_left = ViewGet("camera_get_view_x"), m_top = ViewGet("camera_get_view_y");
        m_width = ViewGet("camera_get_view_width"), m_height = ViewGet("camera_get_view_height");
        // Both logs are emptied so that later counts and call orders see only what the test itself
        // triggers, not the work done while the room started.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // A block of wall cells from (left, top).
    CInstance* Block(double left, double top, double wide = 1, double high = 1) {
        // Sizes are counted in 16-pixel cells: wide 8 gives a block 128 pixels across.
        return EnemyRoom::Block(g::object::objWall_n, left, top, wide, high);
    }
    // A crawler at exactly (x, y), already clinging or still falling.
    CInstance* Crawler(int32_t object, double x, double y, double clockwise, bool latched) {
        // Both the built-in x, y and the crawl's own xx, yy are set. The crawl moves xx, yy and
        // the step copies them to x only when time runs (see the time-stop test), so a mismatch
        // would show up as a jump on the first step.
        CInstance* c = Make(object, x, y);
        SetB(c, "x", x), SetB(c, "y", y);
        Set(c, g::var::xx, x), Set(c, g::var::yy, y);
        Set(c, g::var::clockwise, clockwise);
        Set(c, g::var::latched, latched ? 1 : 0);
        return c;
    }
    // Destroys by id so that each case's instances are gone before the next case places its own in
    // the same spot.
    void Kill(CInstance* i) { CallBuiltinNamed("instance_destroy", {Rv(i->id)}); }
    // Rounded so the centre lies on a whole pixel; the one-pixel moves are then compared with
    // exact equality.
    double CentreX() const { return std::round(m_left + m_width / 2); }
    double CentreY() const { return std::round(m_top + m_height / 2); }

    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

// ---- the crawl ----------------------------------------------------------------------------------

TEST_F(GameCrawlers, TheTurnTableFollowsOuterCornersAndTurnsAtInnerOnes) {
    // The crawler's box reaches 5 pixels left and up and 4 right and down: a
    // cell flush on a side touches a probe one pixel that way.
    const double cx = CentreX(), cy = CentreY();
    // Places one cell flush against the crawler's box on the given side. For the surface below (dy
    // > 0) the box's lowest pixel is cy + 4, so a cell whose top is cy + 5 sits one pixel away.
    // Above, a cell from cy - 21 ends at cy - 6, just past the box top at cy - 5. The cx - 8 and
    // cy - 8 offsets centre the 16-pixel cell on the crawler.
    auto flush = [&](double dx, double dy) {
        if (dy > 0) return Block(cx - 8, cy + 5);
        if (dy < 0) return Block(cx - 8, cy - 21);
        if (dx > 0) return Block(cx + 5, cy - 8);
        return Block(cx - 21, cy - 8);
    };
    // Headings are in degrees with 90 pointing up. With clockwise 1 and heading 0 on a floor: with
    // no floor (outer) it turns to 270 and goes down round the edge, with a wall ahead (inner) it
    // turns to 90 and climbs, and with only the floor (straight) it keeps 0.
    struct Case {
        double clockwise, movedir;
        double surfaceX, surfaceY;  // where the surface lies
        double aheadX, aheadY;
        const char* corner;  // "outer" (no surface), "inner" (surface and wall ahead), "straight"
        double after;
    } const cases[] = {
        {1, 0, 0, 1, 1, 0, "outer", 270},    {1, 0, 0, 1, 1, 0, "inner", 90},     {1, 0, 0, 1, 1, 0, "straight", 0},
        {1, 90, 1, 0, 0, -1, "outer", 0},    {1, 90, 1, 0, 0, -1, "inner", 180},  {1, 90, 1, 0, 0, -1, "straight", 90},
        {1, 180, 0, -1, -1, 0, "outer", 90}, {1, 180, 0, -1, -1, 0, "inner", 270}, {1, 180, 0, -1, -1, 0, "straight", 180},
        {1, 270, -1, 0, 0, 1, "outer", 180}, {1, 270, -1, 0, 0, 1, "inner", 0},   {1, 270, -1, 0, 0, 1, "straight", 270},
        {-1, 0, 0, -1, 1, 0, "outer", 90},   {-1, 0, 0, -1, 1, 0, "inner", 270},  {-1, 0, 0, -1, 1, 0, "straight", 0},
        {-1, 90, -1, 0, 0, -1, "outer", 180}, {-1, 90, -1, 0, 0, -1, "inner", 0}, {-1, 90, -1, 0, 0, -1, "straight", 90},
        {-1, 180, 0, 1, -1, 0, "outer", 270}, {-1, 180, 0, 1, -1, 0, "inner", 90}, {-1, 180, 0, 1, -1, 0, "straight", 180},
        {-1, 270, 1, 0, 0, 1, "outer", 0},   {-1, 270, 1, 0, 0, 1, "inner", 180}, {-1, 270, 1, 0, 0, 1, "straight", 270},
        // Off the four headings nothing turns and the speeds stay.
        {1, 45, 0, 1, 1, 0, "outer", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clockwise) + " " + std::to_string(c.movedir) + " " + c.corner);
        std::vector<CInstance*> walls;
        // An outer corner has no cell at all, a straight run has one and an inner corner has two.
        if (std::string(c.corner) != "outer") walls.push_back(flush(c.surfaceX, c.surfaceY));
        if (std::string(c.corner) == "inner") walls.push_back(flush(c.aheadX, c.aheadY));
        CInstance* crawler = Crawler(g::object::enmCrawler, cx, cy, c.clockwise, true);
        Set(crawler, g::var::movedir, c.movedir);
        // Preset to 0.5 so that the off-axis case can show the speeds are left untouched.
        Set(crawler, g::var::xsp, 0.5), Set(crawler, g::var::ysp, 0.5);
        RunEvent(g::code::vnx_Object_enmCrawler_Alarm_0, crawler);
        EXPECT_EQ(V(crawler, g::var::movedir), c.after);
        // The new speed is the unit vector of the new heading, rounded to whole pixels. y is
        // negated because screen y grows downward: after 270, cos gives 0 and -round(sin 270)
        // gives 1, one pixel down.
        const double expectX = c.after == 45 ? 0.5 : std::round(std::cos(c.after * M_PI / 180));
        const double expectY = c.after == 45 ? 0.5 : -std::round(std::sin(c.after * M_PI / 180));
        EXPECT_EQ(V(crawler, g::var::xsp), expectX);
        EXPECT_EQ(V(crawler, g::var::ysp), expectY);
        // It moved by those speeds, and let go only with no wall on a diagonal.
        EXPECT_EQ(V(crawler, g::var::xx), cx + expectX);
        EXPECT_EQ(V(crawler, g::var::yy), cy + expectY);
        // Only the outer cases have no walls, so only they let go.
        EXPECT_EQ(V(crawler, g::var::latched), walls.empty() ? 0 : 1);
        // The crawl's alarm is set back to 2 on every move, so the next move comes two frames
        // later.
        EXPECT_EQ(B(crawler, "alarm", 0), 2);
        Kill(crawler);
        for (CInstance* w : walls) Kill(w);
    }
    // An empty error text means no script raised an error during any of the cases.
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameCrawlers, ACrawlerOnALoneBlockCirclesItForEverEitherWay) {
    // A 2 by 2 block, 32 pixels square, with its top-left corner 16 pixels up and left of the view
    // centre.
    const double left = CentreX() - 16, top = CentreY() - 16;
    Block(left, top, 2, 2);
    struct Case {
        double clockwise;
        std::vector<double> headings;  // in the order met
    } const cases[] = {
        {1, {0, 270, 180, 90}},
        {-1, {180, 270, 0, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockwise);
        // Standing on the top, its box flush on the block.
        CInstance* crawler = Crawler(g::object::enmCrawler, left + 16, top - 5, c.clockwise, true);
        // Clockwise starts heading right along the top and anticlockwise heading left, so that
        // each keeps the block on the side its turn table expects.
        Set(crawler, g::var::movedir, c.clockwise > 0 ? 0 : 180);
        // Records each new heading as it first appears, so the sequence of turns can be checked
        // against the expected cycle.
        std::vector<double> met{V(crawler, g::var::movedir)};
        int loopMoves = -1;
        // 600 moves cover several laps. loopMoves keeps the first move at which the crawler is
        // back on its starting pixel.
        for (int move = 1; move <= 600; ++move) {
            RunEvent(g::code::vnx_Object_enmCrawler_Alarm_0, crawler);
            ASSERT_EQ(V(crawler, g::var::latched), 1) << move;
            const double d = V(crawler, g::var::movedir);
            if (d != met.back()) met.push_back(d);
            if (loopMoves < 0 && V(crawler, g::var::xx) == left + 16 && V(crawler, g::var::yy) == top - 5) loopMoves = move;
        }
        // Round the 32-pixel block with a 10-pixel box, about (32 + 10) x 4
        // moves, and back to the start.
        EXPECT_GT(loopMoves, 120);
        EXPECT_LT(loopMoves, 220);
        // Five headings means it rounded all four sides and started a second lap; k % 4 checks
        // each later heading against the same cycle.
        ASSERT_GE(met.size(), 5u);
        // Clockwise goes right, down, left, up (0, 270, 180, 90). Anticlockwise goes left, down
        // the left side, right along the bottom, and up the right side.
        for (size_t k = 0; k < met.size(); ++k) EXPECT_EQ(met[k], c.headings[k % 4]) << k;
        Kill(crawler);
    }
}

TEST_F(GameCrawlers, AFallingCrawlerLandsOnlyFromAboveAndThenCrawls) {
    const double cx = CentreX(), floorTop = CentreY() + 40;
    // A floor 128 pixels wide, centred, 40 pixels below the view centre.
    Block(cx - 64, floorTop, 8, 1);
    for (double clockwise : {1.0, -1.0}) {
        SCOPED_TRACE(clockwise);
        CInstance* crawler = Crawler(g::object::enmCrawler, cx, floorTop - 60, clockwise, false);
        int steps = 0;
        // Steps until it clings, with a cap of 200 so that a crawler that never lands fails the
        // test instead of hanging.
        while (!V(crawler, g::var::latched) && steps < 200) {
            RunEvent(g::code::vnx_Object_enmCrawler_Step_0, crawler);
            ++steps;
        }
        ASSERT_EQ(V(crawler, g::var::latched), 1);
        EXPECT_EQ(V(crawler, g::var::ysp), 0);
        // Its box reaches 4 pixels down, so an origin at floorTop - 5 puts its lowest pixel at
        // floorTop - 1, flush on the floor.
        EXPECT_EQ(V(crawler, g::var::yy), floorTop - 5);
        EXPECT_EQ(V(crawler, g::var::movedir), clockwise > 0 ? 0 : 180);
        RunEvent(g::code::vnx_Object_enmCrawler_Step_0, crawler);
        // fmod because an upright angle may read as 360 as well as 0.
        EXPECT_EQ(std::fmod(B(crawler, "image_angle"), 360), 0);
        // Crawls along the floor, right when clockwise, left otherwise.
        for (int k = 0; k < 10; ++k) RunEvent(g::code::vnx_Object_enmCrawler_Alarm_0, crawler);
        // One pixel per alarm: ten alarms move it ten pixels, to the right when clockwise is 1 and
        // to the left when it is -1.
        EXPECT_EQ(V(crawler, g::var::xx), cx + 10 * clockwise);
        EXPECT_EQ(V(crawler, g::var::yy), floorTop - 5);
        Kill(crawler);
    }
    // A ceiling met while rising does not hold it: it falls on.
    const double ceilingBottom = CentreY() - 40;
    // A single cell whose lowest pixel row is ceilingBottom - 1.
    Block(cx - 8, ceilingBottom - 16);
    // With its box top at ceilingBottom + 2 and ysp -3, one step carries it into the cell's
    // underside.
    CInstance* riser = Crawler(g::object::enmCrawler, cx, ceilingBottom + 7, 1, false);
    Set(riser, g::var::ysp, -3);
    RunEvent(g::code::vnx_Object_enmCrawler_Step_0, riser);
    EXPECT_EQ(V(riser, g::var::latched), 0);
    EXPECT_EQ(LastErrorText(), "");
}

// Positions relative to the view recorded at set-up. A crawler on the top edge or on the left or
// right edge does nothing. From one pixel inside, it both falls and crawls. On the bottom edge and
// up to 63 pixels below the view it still falls but does not crawl, and at 64 below it stops
// falling. The crawlbot falls and crawls in every case.
TEST_F(GameCrawlers, TheCrawlerFallsAndCrawlsOnlyInViewTheCrawlbotEverywhere) {
    struct Case {
        double x, y;
        bool falls, crawls;
    } const cases[] = {
        {CentreX(), CentreY(), true, true},
        {CentreX(), m_top, false, false},
        {CentreX(), m_top + 1, true, true},
        {CentreX(), m_top + m_height - 1, true, true},
        {CentreX(), m_top + m_height, true, false},
        {CentreX(), m_top + m_height + 63, true, false},
        {CentreX(), m_top + m_height + 64, false, false},
        {m_left, CentreY(), false, false},
        {m_left + 1, CentreY(), true, true},
        {m_left + m_width, CentreY(), false, false},
    };
    for (int32_t object : {g::object::enmCrawler, g::object::enmCrawlbot}) {
        const bool bot = object == g::object::enmCrawlbot;
        const int32_t step = bot ? g::code::vnx_Object_enmCrawlbot_Step_0 : g::code::vnx_Object_enmCrawler_Step_0;
        const int32_t alarm = bot ? g::code::vnx_Object_enmCrawlbot_Alarm_0 : g::code::vnx_Object_enmCrawler_Alarm_0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(object) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
            CInstance* faller = Crawler(object, c.x, c.y, 1, false);
            RunEvent(step, faller);
            // Falling shows as yy larger after a single step.
            EXPECT_EQ(V(faller, g::var::yy) > c.y, bot || c.falls);
            Kill(faller);
            // Clinging under a lone cell, crawling left along its underside.
            CInstance* cell = Block(c.x - 8, c.y - 21);
            CInstance* crawler = Crawler(object, c.x, c.y, 1, true);
            Set(crawler, g::var::movedir, 180);
            RunEvent(alarm, crawler);
            EXPECT_EQ(V(crawler, g::var::xx), (bot || c.crawls) ? c.x - 1 : c.x);
            Kill(crawler);
            Kill(cell);
        }
    }
}

TEST_F(GameCrawlers, ATimeStopHoldsTheCrawlerButTheCrawlbotCrawlsOnUnseen) {
    // In the middle of the room, where a time stop freezes enemies.
    const double cx = std::round(B(m_controller, "room_width") / 2), floorTop = CentreY();
    // Moves the view to the room's middle, so the instances placed here are on screen.
    ViewAt(cx - m_width / 2, m_top);
    Block(cx - 64, floorTop, 8, 1);
    CInstance* crawler = Crawler(g::object::enmCrawler, cx - 20, floorTop - 5, 1, true);
    CInstance* bot = Crawler(g::object::enmCrawlbot, cx + 20, floorTop - 5, 1, true);
    // Presets alarm 0 to 2 and alarm 1 to 4 on both instances, so that any change made by the step
    // can be seen.
    for (CInstance* c : {crawler, bot}) SetB(c, "alarm", 2, 0), SetB(c, "alarm", 4, 1);
    SetG(g::var::pTimeStop, 1);
    // The script's result for the crawler is checked first, so a change in it at this spot fails
    // here and not as an alarm mismatch further on.
    ASSERT_EQ(RunScript(g::code::vnx_Script_TimeStopBound, crawler).ToReal(), 0);
    RunEvent(g::code::vnx_Object_enmCrawler_Step_0, crawler);
    RunEvent(g::code::vnx_Object_enmCrawlbot_Step_0, bot);
    // The crawler's alarms are raised to make up for the countdown; the bot's run on.
    EXPECT_EQ(B(crawler, "alarm", 0), 3);
    EXPECT_EQ(B(crawler, "alarm", 1), 5);
    EXPECT_EQ(B(bot, "alarm", 0), 2);
    EXPECT_EQ(B(bot, "alarm", 1), 4);
    for (CInstance* c : {crawler, bot}) EXPECT_EQ(B(c, "image_speed"), 0);
    // Eight alarm-and-step rounds crawl the bot eight pixels right along the floor, from cx + 20
    // to cx + 28, yet x stays at cx + 20 while time is stopped.
    for (int k = 0; k < 8; ++k) {
        RunEvent(g::code::vnx_Object_enmCrawlbot_Alarm_0, bot);
        RunEvent(g::code::vnx_Object_enmCrawlbot_Step_0, bot);
    }
    EXPECT_EQ(V(bot, g::var::xx), cx + 28);
    EXPECT_EQ(B(bot, "x"), cx + 20);
    SetG(g::var::pTimeStop, 0);
    // Once time runs again, a single step copies xx into x and restores the animation speed to
    // 0.2.
    RunEvent(g::code::vnx_Object_enmCrawlbot_Step_0, bot);
    EXPECT_EQ(B(bot, "x"), cx + 28);
    EXPECT_NEAR(B(bot, "image_speed"), 0.2, 1e-6);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameCrawlers, TheCrawlbotIsStompedUprightAndOnAWallAStompStillHurts) {
    struct Case {
        // Only the first case is a clean stomp: the bot is upright, the player is airborne and
        // falling (ysp 2), and the bot is below the player (320 > 300). Stood on a wall at 90, the
        // same touch is a stomp and also hurts. Any other case only hurts.
        double angle, y;  // the crawlbot's; the player stands at 300
        double grounded, playerYsp;
        bool stomped, hurt;
    } const cases[] = {
        {0, 320, 0, 2, true, false},    // upright, the player coming down from above
        {0, 290, 1, 0, false, true},    // upright, touched from below
        {90, 320, 0, 2, true, true},    // on a wall: bounced and hurt
        {90, 320, 1, 0, false, true},
        {180, 320, 0, -1, false, true}, // the player rising
        {270, 290, 0, 2, false, true},  // the player below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.angle) + " " + std::to_string(c.y));
        // Health and the damage flag are reset for each case, so that a hit in one case cannot
        // change the next case's result.
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerDamaged, 0);
        Set(m_player, g::var::grounded, c.grounded);
        Set(m_player, g::var::ysp, c.playerYsp);
        CInstance* bot = Crawler(g::object::enmCrawlbot, 120, c.y, 1, true);
        Set(bot, g::var::yy, c.y);
        SetB(bot, "image_angle", c.angle);
        // The player instance is passed as the other instance of the collision, standing in for a
        // touch between the two.
        RunEvent(kCrawlbotTouchesPlayer, bot, m_player);
        EXPECT_EQ(LastErrorText(), "");
        EXPECT_EQ(V(bot, g::var::stomped), c.stomped ? 1 : 0);
        EXPECT_EQ(G(g::var::playerHp), c.hurt ? 3 : 4);
        Kill(bot);
    }
    // The crawler hurts whichever way it is touched.
    SetG(g::var::playerHp, 4);
    SetG(g::var::playerDamaged, 0);
    Set(m_player, g::var::grounded, 0);
    Set(m_player, g::var::ysp, 2);
    CInstance* crawler = Crawler(g::object::enmCrawler, 120, 320, 1, true);
    RunEvent(kCrawlerTouchesPlayer, crawler, m_player);
    EXPECT_EQ(V(crawler, g::var::stomped), 0);
    EXPECT_EQ(G(g::var::playerHp), 3);
}

TEST_F(GameCrawlers, CrawlersDieWithTheirOwnCorpseGemsAndSound) {
    for (int32_t object : {g::object::enmCrawler, g::object::enmCrawlbot}) {
        SCOPED_TRACE(object);
        const bool bot = object == g::object::enmCrawlbot;
        // Built with Make and not with Crawler, so the values it starts with are the ones its
        // creation sets.
        CInstance* c = Make(object, CentreX(), CentreY());
        EXPECT_EQ(V(c, g::var::ehp), bot ? 15 : 3);
        EXPECT_EQ(V(c, g::var::money), 6);
        EXPECT_EQ(B(c, "alarm", 0), 2);
        if (bot) { EXPECT_EQ(V(c, g::var::clockwise), 1); }
        // A hit makes the next step switch to the damage sprite and set alarm 1 to 5.
        Set(c, g::var::hit, 1);
        RunEvent(bot ? g::code::vnx_Object_enmCrawlbot_Step_0 : g::code::vnx_Object_enmCrawler_Step_0, c);
        EXPECT_EQ(B(c, "sprite_index"), bot ? g::sprite::sprCrawlbotDmg : g::sprite::sprCrawlerDmg);
        EXPECT_EQ(B(c, "alarm", 1), 5);
        // Cleared so that the single currency spawn counted below comes from the death alone.
        g_routineRuns.clear();
        Set(c, g::var::ehp, 0);
        const double kills = G(g::var::killCount);
        RunEvent(bot ? g::code::vnx_Object_enmCrawlbot_Step_0 : g::code::vnx_Object_enmCrawler_Step_0, c);
        EXPECT_FALSE(Alive(c));
        EXPECT_EQ(G(g::var::killCount) - kills, 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), 1);
        EXPECT_EQ(CallBuiltinNamed("audio_is_playing", {Rv(bot ? g::sound::sndPlip : g::sound::sfxCrawlerDeath)}).ToBool(), true);
        // Both types leave exactly one corpse, and both corpses use the crawler's dead sprite. It
        // is destroyed so that the next type's count starts again from zero.
        std::vector<CInstance*> corpses = All(g::object::objDeadBody);
        ASSERT_EQ(corpses.size(), 1u);
        EXPECT_EQ(B(corpses[0], "sprite_index"), g::sprite::sprCrawlerDead);
        Kill(corpses[0]);
    }
    // The crawlbot's sound comes where the death's sound does: after the
    // gems and the corpse, just before it goes.
    int index = -1;
    // Looks up the audio built-in and keeps its routine before swapping in a stub. The stub logs
    // its call into the same list as the scripts, so their relative order can be read; the saved
    // routine is put back straight after the death step.
    ASSERT_TRUE(Function_Find("audio_play_sound", &index));
    const char* name = nullptr;
    BuiltinRoutine original = nullptr;
    int argc = 0;
    Function_GetInfo(index, &name, &original, &argc);
    Function_Replace("audio_play_sound", [](SValue& r, CInstance*, CInstance*, int, SValue*) {
        g_routineRuns.push_back("audio_play_sound");
        r.SetReal(0);
    });
    CInstance* bot = Make(g::object::enmCrawlbot, CentreX(), CentreY());
    Set(bot, g::var::ehp, 0);
    g_routineRuns.clear();
    RunEvent(g::code::vnx_Object_enmCrawlbot_Step_0, bot);
    Function_Replace("audio_play_sound", original);
    std::vector<std::string> order;
    // Keeps only the four entries of interest, so that other logged calls do not disturb the order
    // being checked.
    for (std::string_view r : g_routineRuns)
        if (r == "vnx_Script_scrEnemyDeath" || r == "vnx_Script_scrCurrencySpawn" || r == "vnx_Script_scrDeadBody" ||
            r == "audio_play_sound")
            order.emplace_back(r);
    EXPECT_EQ(order, (std::vector<std::string>{"vnx_Script_scrEnemyDeath", "vnx_Script_scrCurrencySpawn", "vnx_Script_scrDeadBody",
                                               "audio_play_sound"}));
    EXPECT_FALSE(Alive(bot));
}

// ---- the view-cone steerers ---------------------------------------------------------------------

TEST_F(GameCrawlers, TheViewConeStepFoldsTheDifferenceCapsInsideAndFloorsOutside) {
    // A dodger at the view's centre, its target set through the player's position.
    SetG(g::var::pFired, 0);
    // dirdif is the heading minus the direction to the target, folded into -180..180: heading 370
    // against a target at 0 gives 10. Inside the cone the speed rises by 0.05 up to 1.25, and
    // outside it falls by 0.02 down to 0.25. The heading turns 4 toward the target, or is snapped
    // onto it when within 4: 30 becomes 26 and 2 becomes 0.
    struct Case {
        double enmdir, enmsp, targetDx, targetDy;
        double dirdif, enmspAfter, enmdirAfter;
    } const cases[] = {
        {0, 1, 100, 0, 0, 1.05, 0},          // dead ahead: speeds up, heading on target
        {0, 1.25, 100, 0, 0, 1.25, 0},       // at the cap: held there
        {0, 3, 100, 0, 0, 1.25, 0},          // above the cap: snapped to it at once
        {30, 2, 100, 0, 30, 1.98, 26},       // outside the cone: slows, turns 4
        {0, 0.2, -100, 0, -180, 0.25, 4},    // behind: floor 0.25, turns counter-clockwise
        {370, 1, 100, 0, 10, 1.05, 366},     // folded once, the heading left unwrapped
        {2, 1, 100, 0, 2, 1.05, 0},          // within one turn: snapped onto the target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enmdir) + " " + std::to_string(c.targetDx));
        const double cx = CentreX(), cy = CentreY();
        CInstance* d = Make(g::object::enmDodgeshot, cx, cy);
        SetB(d, "x", cx), SetB(d, "y", cy);
        Set(d, g::var::xx, cx), Set(d, g::var::yy, cy);
        Set(d, g::var::enmdir, c.enmdir), Set(d, g::var::enmsp, c.enmsp);
        // ply is set 8 below the intended point, so the point the step aims at lies targetDx,
        // targetDy from the dodger.
        SetG(g::var::plx, cx + c.targetDx), SetG(g::var::ply, cy + c.targetDy + 8);
        RunEvent(g::code::vnx_Object_enmDodgeshot_Step_0, d);
        EXPECT_NEAR(V(d, g::var::dirdif), c.dirdif, 1e-9);
        EXPECT_NEAR(V(d, g::var::enmsp), c.enmspAfter, 1e-9);
        EXPECT_NEAR(V(d, g::var::enmdir), c.enmdirAfter, 1e-9);
        // The step moves xx by its new speed along its new heading: 1.05 at heading 0 moves it
        // 1.05 to the right.
        EXPECT_NEAR(V(d, g::var::xx), cx + c.enmspAfter * std::cos(c.enmdirAfter * M_PI / 180), 1e-6);
        Kill(d);
    }
    // A wall zeroes the blocked axis only: diagonally into a floor it slides.
    const double cx = CentreX(), cy = CentreY();
    // A floor whose top is at cy + 5, flush under the dodger's box.
    Block(cx - 64, cy + 5, 8, 1);
    CInstance* d = Make(g::object::enmDodgeshot, cx, cy);
    SetB(d, "x", cx), SetB(d, "y", cy);
    Set(d, g::var::xx, cx), Set(d, g::var::yy, cy);
    // Heading 315 points down-right, straight at the target 100 right and 100 below. At the capped
    // speed 1.25 that gives an xsp of about 0.88, which is why the check asks for more than 0.8.
    Set(d, g::var::enmdir, 315), Set(d, g::var::enmsp, 1.25);
    SetG(g::var::plx, cx + 100), SetG(g::var::ply, cy + 100 + 8);
    RunEvent(g::code::vnx_Object_enmDodgeshot_Step_0, d);
    EXPECT_EQ(V(d, g::var::ysp), 0);
    EXPECT_GT(V(d, g::var::xsp), 0.8);
    EXPECT_EQ(V(d, g::var::yy), cy);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameCrawlers, TheDodgerSwervesFromShotsAboveOncePerRechargeAndDivesAtAPlayerFarBelow) {
    const double cx = CentreX(), cy = CentreY();
    struct Case {
        double plx, ply, stun;
        double enmdir, enmsp;  // before the steering turns it
        double stunAfter, maxsp;
    } const cases[] = {
        {cx + 50, cy - 40, 0, 225, 2, 1, 1.25},   // above and to the right: down-left
        {cx - 50, cy - 40, 0, 315, 2, 1, 1.25},   // above and to the left: down-right
        {cx + 50, cy, 0, -1, -1, 1, 1.25},        // level: no swerve, the recharge all the same
        {cx + 50, cy - 40, 1, -1, -1, 1, 1.25},   // recharging: no swerve
        {cx + 50, cy + 49, 0, -1, -1, 1, 2},      // far below: the dive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.plx - cx) + "," + std::to_string(c.ply - cy) + " " + std::to_string(c.stun));
        CInstance* d = Make(g::object::enmDodger, cx, cy);
        SetB(d, "x", cx), SetB(d, "y", cy);
        Set(d, g::var::xx, cx), Set(d, g::var::yy, cy);
        Set(d, g::var::enmdir, 90), Set(d, g::var::enmsp, 1);
        Set(d, g::var::dodgeStun, c.stun);
        SetG(g::var::pFired, 1);
        SetG(g::var::plx, c.plx), SetG(g::var::ply, c.ply);
        RunEvent(g::code::vnx_Object_enmDodger_Step_0, d);
        // A heading of -1 in the case marks "no swerve expected", so only real swerves check the
        // turn.
        if (c.enmdir >= 0) {
            // Swerved, then turned 4 toward the target outside its cone, slowed by 0.02.
            EXPECT_NEAR(std::fabs(V(d, g::var::enmdir) - c.enmdir), 4, 1e-9);
            EXPECT_NEAR(V(d, g::var::enmsp), 1.98, 1e-9);
        }
        EXPECT_EQ(V(d, g::var::dodgeStun), c.stunAfter);
        // A recharge starts whenever dodgeStun was 0: alarm 1 is set to 120 and dodgeStun becomes
        // 1, even when no swerve happens, as in the level case.
        if (c.stun == 0) { EXPECT_EQ(B(d, "alarm", 1), 120); }
        EXPECT_EQ(V(d, g::var::maxsp), c.maxsp);
        // With the player 49 pixels below, maxsp rises to 2 and pldir points straight down.
        if (c.maxsp == 2) { EXPECT_EQ(V(d, g::var::pldir), 270); }
        Kill(d);
    }
    SetG(g::var::pFired, 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameCrawlers, TheDodgeShooterChargesThenShootsStraightUpAndAHitCancelsTheShot) {
    const double cx = CentreX(), cy = CentreY();
    SetG(g::var::pFired, 0);
    CInstance* d = Make(g::object::enmDodgeshot, cx, cy);
    // The first charge is scheduled 60 frames after creation.
    EXPECT_EQ(B(d, "alarm", 1), 60);
    // Alarm 1 stops the dodger and starts the charge, scheduling the shot on alarm 2 after 30
    // frames.
    RunEvent(g::code::vnx_Object_enmDodgeshot_Alarm_1, d);
    EXPECT_EQ(V(d, g::var::charging), 1);
    EXPECT_EQ(V(d, g::var::enmsp), 0);
    EXPECT_EQ(B(d, "alarm", 2), 30);
    const int before = CountOf(g::object::pooferBullet);
    // The shot spawns one bullet aimed up (90) and sends the dodger down (270) at speed 2; alarm 1
    // goes back to 60 to begin the next cycle.
    RunEvent(g::code::vnx_Object_enmDodgeshot_Alarm_2, d);
    ASSERT_EQ(CountOf(g::object::pooferBullet), before + 1);
    EXPECT_EQ(V(All(g::object::pooferBullet).back(), g::var::ebDir), 90);
    EXPECT_EQ(V(d, g::var::enmdir), 270);
    EXPECT_EQ(V(d, g::var::enmsp), 2);
    EXPECT_EQ(B(d, "alarm", 1), 60);
    // A hit during the charge cancels the shot.
    CInstance* e = Make(g::object::enmDodgeshot, cx, cy);
    RunEvent(g::code::vnx_Object_enmDodgeshot_Alarm_1, e);
    // hitDir 0 gives the hit a direction; after the step the shot is called off, alarm 1 is back
    // at 60 and the speed is 3.
    Set(e, g::var::hit, 1), Set(e, g::var::hitDir, 0);
    RunEvent(g::code::vnx_Object_enmDodgeshot_Step_0, e);
    const int poofs = CountOf(g::object::pooferBullet);
    RunEvent(g::code::vnx_Object_enmDodgeshot_Alarm_2, e);
    EXPECT_EQ(CountOf(g::object::pooferBullet), poofs);
    EXPECT_EQ(B(e, "alarm", 1), 60);
    EXPECT_EQ(V(e, g::var::enmsp), 3);
    EXPECT_EQ(LastErrorText(), "");
}

// ---- the balls ----------------------------------------------------------------------------------

TEST_F(GameCrawlers, BallsLandExactlyGoingDownAndPassUpIntoCeilings) {
    const double cx = CentreX(), floorTop = CentreY() + 40;
    Block(cx - 64, floorTop, 8, 1);
    struct Case {
        // gap is the free pixels between the ball's lowest pixel and the floor. The ball lands
        // when ysp exceeds gap: with gap 3 and ysp 5 it stops flush at floorTop - 5. With gap 3
        // and ysp 3 it takes the non-landing branch, yet it ends on the same pixel.
        double gap, ysp;  // free pixels between the ball's box and the floor
        bool lands;
    } const cases[] = {
        {0, 3, true}, {3, 5, true}, {6, 7, true}, {3, 3, false}, {20, 1, false}, {3, -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gap) + " " + std::to_string(c.ysp));
        CInstance* ball = Make(g::object::enmSamball, cx, floorTop);
        // The ball's box reaches 4 pixels below its origin.
        const double yy = floorTop - 5 - c.gap;
        Set(ball, g::var::xx, cx), Set(ball, g::var::yy, yy);
        // Presets ysp 0.2 lower, so that after one step the ball has moved by exactly c.ysp, as
        // the non-landing check expects.
        Set(ball, g::var::ysp, c.ysp - 0.2);
        RunEvent(g::code::vnx_Object_enmSamball_Step_0, ball);
        if (c.lands) {
            EXPECT_EQ(V(ball, g::var::yy), floorTop - 5);
            // Only the case that starts resting on the floor (gap 0) checks the grounded flag.
            if (c.gap == 0) { EXPECT_EQ(V(ball, g::var::grounded), 1); }
        } else {
            EXPECT_NEAR(V(ball, g::var::yy), yy + c.ysp, 1e-9);
        }
        Kill(ball);
    }
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameCrawlers, BallsTurnOrPuffAtWallsAndABuriedBallStaysPut) {
    const double cx = CentreX(), cy = CentreY();
    // A wall 16 wide and 64 tall, from cx + 8 to cx + 23, spanning cy - 32 to cy + 31.
    Block(cx + 8, cy - 32, 1, 4);  // a wall to the right
    CInstance* sam = Make(g::object::enmSamball, cx, cy);
    Set(sam, g::var::xx, cx), Set(sam, g::var::yy, cy);
    // Ten steps are enough to reach the wall. Afterwards xsp has turned negative and xx never got
    // past cx + 4, so the ball's box stayed out of the wall.
    for (int k = 0; k < 10; ++k) RunEvent(g::code::vnx_Object_enmSamball_Step_0, sam);
    EXPECT_LT(V(sam, g::var::xsp), 0);
    EXPECT_LE(V(sam, g::var::xx), cx + 4);
    Kill(sam);
    CInstance* straight = Make(g::object::enmStraightBall, cx, cy);
    const int32_t id = straight->id;
    Set(straight, g::var::xx, cx), Set(straight, g::var::yy, cy);
    const double kills = G(g::var::killCount);
    // Steps until the straight ball is gone, checked through its saved id because the instance
    // pointer must not be used once it is destroyed.
    for (int k = 0; k < 10 && CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool(); ++k)
        RunEvent(g::code::vnx_Object_enmStraightBall_Step_0, straight);
    EXPECT_FALSE(CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool());
    // It vanished without adding a kill and without dropping currency, unlike the crawler deaths
    // above.
    EXPECT_EQ(G(g::var::killCount), kills);
    EXPECT_EQ(CountOf(g::object::objCurrency), 0);
    // Buried in a solid as wide as the room, the samball turns where it is.
    const double width = B(m_controller, "room_width");
    // Starts one cell left of the room and runs two cells longer than the room is wide, eight
    // cells tall, so that every probe around the ball meets wall.
    Block(-16, cy - 64, width / 16 + 2, 8);
    CInstance* buried = Make(g::object::enmSamball, cx, cy);
    Set(buried, g::var::xx, cx), Set(buried, g::var::yy, cy);
    RunEvent(g::code::vnx_Object_enmSamball_Step_0, buried);
    // Buried, the ball turns to -0.8 and still moves by that speed in the same step.
    EXPECT_EQ(V(buried, g::var::xsp), -0.8);
    EXPECT_NEAR(V(buried, g::var::xx), cx - 0.8, 1e-9);
    EXPECT_EQ(LastErrorText(), "");
}
