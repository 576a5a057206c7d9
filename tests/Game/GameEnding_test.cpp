// The clear of a run, played on the headless runner from a seeded final-area
// level to the surface: the boss the level places is brought down through its
// own hit path (the hit, its damage and the lowered ehp a player's bullet
// leaves), then the ending runs on the game's own code with a desktop
// player's keys: the box flash and the finale's save, the credits skipped by
// presses, the pit the credits have the builder lay, the cat caught from
// behind, the shots that lift the player out of the view, the fade-out, the
// ending panel with its first-clear notice and the way back to the surface.
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Global.h"
#include "GameAccess.h"
#include "GameFixture.h"
#include "IO/IO_Main.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"

namespace {

namespace g = game;
using gametest::All;
using gametest::Alive;
using gametest::B;
using gametest::CountOf;
using gametest::G;
using gametest::Rv;
using gametest::Set;
using gametest::SetB;
using gametest::SetG;
using gametest::V;

constexpr int32_t kSpace = 32, kLeft = 65, kRight = 68;

double ViewTop() { return CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal(); }

// One key of [stats] in the save file, "" when it is not there.
std::string Stored(const std::filesystem::path& save, const std::string& key) {
    std::ifstream in(save);
    std::string line;
    const std::string head = key + "=\"";
    while (std::getline(in, line))
        if (line.rfind(head, 0) == 0) return line.substr(head.size(), line.find('"', head.size()) - head.size());
    return "";
}

}  // namespace

class GameEnding : public GameStart {
protected:
    void TearDown() override {
        for (int32_t key : std::set<int32_t>(m_held)) Release(key);
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // Keys as a desktop keyboard gives them: a press is an event, and the key
    // stays held, fed to the runner before every frame, until released.
    void Press(int32_t key) {
        IO_QueueKeyEvent(0, key, 0);
        m_held.insert(key);
    }
    void Release(int32_t key) {
        IO_QueueKeyEvent(1, key, 0);
        m_held.erase(key);
    }
    void Tap(int32_t key) {
        Press(key);
        Tick(2);
        Release(key);
        Tick(3);
    }
    // Holds exactly the one walking key asked for (0: neither).
    void Walk(int32_t key) {
        for (int32_t k : {kLeft, kRight})
            if (k != key && m_held.count(k)) Release(k);
        if (key && !m_held.count(key)) Press(key);
    }
    void Tick(int n = 1) {
        for (int k = 0; k < n; ++k) {
            for (int32_t key : m_held) IO_HoldKey(key);
            Frames(1);
            ASSERT_EQ(LastErrorText(), "") << m_frames;
        }
    }
    // Frames until the condition holds, at most limit; answers whether it did.
    template <typename Until>
    bool TickUntil(int limit, Until until) {
        for (int k = 0; k < limit && !until(); ++k) Tick();
        return until();
    }
    CInstance* First(int32_t object) {
        const std::vector<CInstance*> all = All(object);
        return all.empty() ? nullptr : all.front();
    }
    std::set<int32_t> m_held;
};

TEST_F(GameEnding, ASeededFinalLevelIsClearedToTheEndingPanelAndBackToTheSurface) {
    Start();
    ASSERT_TRUE(Runner_GameRunning());
    Run_FrameWaiting = false;
    Frames(2);
    ASSERT_EQ(Room_CurrentIndex, g::room::rmMenu);
    ASSERT_EQ(G(g::var::hardUnlocked), -1) << "no save yet: this clear is the first";
    constexpr double kTotalBefore = 500;
    SetG(g::var::totalGems, kTotalBefore);
    SetG(g::var::isPC, 1);  // keys, and the desktop's achievement at the clear
    SetG(g::var::g_cameraHeight, 284);
    SetG(g::var::area, 5);
    SetG(g::var::level, 1);
    SetG(g::var::hardMode, -1);
    SetG(g::var::firstBoot, 2);
    SetG(g::var::death, 0);
    Reseed(3);
    CallBuiltinNamed("room_goto", {Rv(g::room::rmMain)});
    Tick();
    ASSERT_EQ(Room_CurrentIndex, g::room::rmMain);
    CInstance* player = First(g::object::objPlayer_n);
    ASSERT_NE(player, nullptr);

    // The level lays its start chunks down to the boss as the player falls.
    ASSERT_TRUE(TickUntil(600, [&] { return First(g::object::FINALBOSS) != nullptr; }));
    CInstance* boss = First(g::object::FINALBOSS);
    EXPECT_EQ(B(boss, "x"), 240);
    // The start chunks' boxes are another test's: the player is carried into
    // the open shaft above the arena and falls onto the boss's platforms.
    for (const char* axis : {"x", "y"}) SetB(player, axis, axis[0] == 'x' ? 240 : B(boss, "y") - 300);
    Set(player, g::var::xx, 240);
    Set(player, g::var::yy, B(boss, "y") - 300);

    // The fight: every fourth frame the open boss takes a shot of 40; the
    // minions are shot down as they come and the player's hit points are
    // kept whole, so the fight is the boss's and the player lives to the end.
    auto shoot = [&](double damage) {
        Set(boss, g::var::hit, 1);
        if (V(boss, g::var::bulletImmune) < 0.5) {
            Set(boss, g::var::ehp, V(boss, g::var::ehp) - damage);
            Set(boss, g::var::hitDmg, V(boss, g::var::hitDmg) + damage);
        }
    };
    shoot(1);
    bool flashed = false;
    int finaleFrame = -1;
    double timeAtFinale = -1, gemsAtFinale = -1;
    for (int f = 0; f < 12000 && Alive(boss); ++f) {
        SetG(g::var::playerHp, G(g::var::playerHpMax));
        for (CInstance* e : All(g::object::subparentEnemy))
            if (e != boss) CallBuiltinNamed("instance_destroy", {Rv(e->id)});
        if (V(boss, g::var::state) == 0 && V(boss, g::var::bulletImmune) < 0.5 && f % 4 == 0) shoot(40);
        const double before = V(boss, g::var::endExplosion);
        Tick();
        flashed = flashed || CountOf(g::object::boxFlash) > 0;
        if (Alive(boss) && before == 10 && V(boss, g::var::endExplosion) == 11) {
            finaleFrame = m_frames;
            timeAtFinale = G(g::var::gameTime);
            gemsAtFinale = G(g::var::gameGem);
            EXPECT_EQ(B(First(g::object::objControlerN), "alarm", 5), 600);
        }
    }
    ASSERT_FALSE(Alive(boss));
    ASSERT_GT(finaleFrame, 0);
    EXPECT_TRUE(flashed);
    for (const char* arena : {"vnx_Script_scrBossPat2", "vnx_Script_scrBossPat3", "vnx_Script_scrBossPat4", "vnx_Script_scrBossPat5"})
        EXPECT_GE(RoutineCalls(arena), 1) << arena;
    EXPECT_EQ(RoutineCalls("vnx_Script_saveStats"), 1);
    EXPECT_GE(RoutineCalls("vnx_Script_steamAchGet"), 1);
    // The finale's save: the run's gems, the clear's time and the unlock.
    const std::filesystem::path save = m_folder / "save.ini";
    EXPECT_EQ(std::stod(Stored(save, "gems")), kTotalBefore + gemsAtFinale);
    EXPECT_EQ(std::stod(Stored(save, "recordFastestGame")), timeAtFinale);
    EXPECT_EQ(Stored(save, "hardUnlocked"), "1.000000");
    EXPECT_EQ(G(g::var::hardUnlocked), -1) << "the global follows at the next load";

    // The credits come 600 + 522 steps after the finale; nine presses skip them.
    ASSERT_TRUE(TickUntil(1200, [&] { return CountOf(g::object::Credit) == 1; }));
    CInstance* credit = First(g::object::Credit);
    for (int press = 0; press < 9; ++press) Tap(kSpace);
    EXPECT_EQ(V(credit, g::var::skipInput), 9);
    EXPECT_EQ(V(credit, g::var::scrolly), -2710);
    // The view comes back, the meow count is past, and the credits have the
    // builder lay the pit; the cat waits in it.
    ASSERT_TRUE(TickUntil(2000, [&] { return !Alive(credit); }));
    EXPECT_EQ(RoutineCalls("vnx_Script_scrBossPatPit"), 1);
    EXPECT_EQ(G(g::var::noControl), 0);
    ASSERT_TRUE(TickUntil(600, [&] { return CountOf(g::object::Cat) == 1; }));
    CInstance* cat = First(g::object::Cat);
    ASSERT_TRUE(TickUntil(600, [&] { return V(player, g::var::grounded) > 0.5; }));
    // On the pit's floor or on the one block beside the cat: where the last shot
    // of the fight left the player decides which, and it differs between compilers.
    EXPECT_NEAR(B(player, "y"), B(cat, "y"), 16) << "the player lands in the pit beside the cat";

    // The cat is caught from behind: the player gets round it, then walks
    // after it, both facing its way.
    ASSERT_TRUE(TickUntil(3000, [&] {
        if (!Alive(cat) || V(cat, g::var::pickedUp) > 0.5) {
            Walk(0);
            return G(g::var::ending) >= 1;
        }
        const double ahead = (B(cat, "x") - B(player, "x")) * V(cat, g::var::xdir);
        const int32_t along = V(cat, g::var::xdir) > 0 ? kRight : kLeft, against = along == kRight ? kLeft : kRight;
        Walk(ahead <= 0 ? against : B(cat, "image_xscale") == V(cat, g::var::xdir) ? along : 0);
        return false;
    }));
    EXPECT_FALSE(Alive(cat));
    EXPECT_EQ(V(player, g::var::spriteIdle), g::sprite::sprPlayerIdleCat);

    // Shots lift the player; once above the view the gun fires by itself,
    // fading, and at its quietest the screen fades out.
    const double viewTop = ViewTop();
    ASSERT_TRUE(TickUntil(3000, [&] {
        if (m_frames % 4 == 0) Press(kSpace);
        if (m_frames % 4 == 2) Release(kSpace);
        return CountOf(g::object::endingFadeOut) > 0;
    }));
    if (m_held.count(kSpace)) Release(kSpace);
    EXPECT_EQ(ViewTop(), viewTop) << "the view stays where the ending left it";
    EXPECT_LT(B(player, "y"), viewTop - 64);
    EXPECT_EQ(G(g::var::ending), 3);
    ASSERT_TRUE(TickUntil(700, [&] { return CountOf(g::object::EndMenu) == 1; }));
    EXPECT_EQ(CountOf(g::object::endingFadeOut), 1);

    // The ending panel saves again: the run's gems are in the total once, the
    // count-up starts from the total before the run, and the first clear
    // announces hard mode before the single choice shows.
    CInstance* menu = First(g::object::EndMenu);
    EXPECT_EQ(RoutineCalls("vnx_Script_saveStats"), 2);
    const double runGems = G(g::var::gameGem);
    EXPECT_EQ(G(g::var::totalGems), kTotalBefore + runGems);
    EXPECT_EQ(std::stod(Stored(save, "gems")), kTotalBefore + runGems);
    EXPECT_EQ(V(menu, g::var::fakeTotalGems), kTotalBefore);
    bool noticeShown = false, choiceAfterNotice = false;
    ASSERT_TRUE(TickUntil(3000, [&] {
        if (m_frames % 30 == 0) Press(kSpace);
        if (m_frames % 30 == 2) Release(kSpace);
        if (Alive(menu)) {
            noticeShown = noticeShown || V(menu, g::var::hardUnlockNotif) == 2;
            choiceAfterNotice = choiceAfterNotice || (noticeShown && V(menu, g::var::sequenceOver) == 1);
        }
        return Room_CurrentIndex != g::room::rmMain;
    }));
    EXPECT_TRUE(noticeShown);
    EXPECT_TRUE(choiceAfterNotice);
    EXPECT_EQ(Room_CurrentIndex, g::room::rmMenu);
    EXPECT_EQ(RoutineCalls("vnx_Script_saveStats"), 2);
    // The next run starts from nothing and with its own gems to bank.
    EXPECT_EQ(G(g::var::gameGem), 0);
    EXPECT_EQ(G(g::var::gemsBanked), 0);
    EXPECT_EQ(G(g::var::ending), 0);
    EXPECT_EQ(std::stod(Stored(save, "gems")), kTotalBefore + runGems);
    EXPECT_TRUE(g_stubCalls.empty());
}
