// Pickups and upgrades of the game on the headless runner: the upgrade table
// and flags, gaining upgrades, gem drops and item gravity, the gem itself,
// the battery, heart and tomato pickups, crates, the drone and the upgrade
// choice of the result screen. Routines run directly on instances of their
// objects (the player's and the result screen's own events are stand-ins
// where another part of the game owns them); timings that depend on the
// frame's alarm phase run whole frames in a room cleared of its player.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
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
using gametest::Rv;
using gametest::Global;
using gametest::Var;
using gametest::V;
using gametest::Set;
using gametest::BuiltinId;
using gametest::B;
using gametest::SetB;
using gametest::RunScript;
using gametest::RunEvent;
using gametest::Make;
// Stride of the flattened index used for two-dimensional game arrays: row r, column c is read at r
// * 32000 + c, so ug[13][5] is index 416005.
constexpr int32_t kRow = 32000;

// Reads a global as a real: the plain value with ARRAY_INDEX_NONE, otherwise one array element.
double G(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Global(slot, index).ToReal(); }
// Writes a global by passing the slot plus 100000 as the variable id to Variable_SetValue. The
// panel test's SetText uses the same offset for an instance's variables.
void SetG(int32_t slot, const SValue& v, int32_t index = ARRAY_INDEX_NONE) { Variable_SetValue(g_pGlobal, 100000 + slot, index, &v); }
void SetG(int32_t slot, double value, int32_t index = ARRAY_INDEX_NONE) { SetG(slot, Rv(value), index); }
// Reads column `column` of upgrade row `id`. The columns checked below are 0 name, 1 count held, 2
// icon sprite, 3 description, 4 maximum, 5 price and 6 the Japanese name.
double Ug(int32_t id, int32_t column) { return G(g::var::ug, id * kRow + column); }
std::string UgText(int32_t id, int32_t column) { return TextOf(Global(g::var::ug, id * kRow + column)); }
// Takes a snapshot of the instances of `object` through instance_number and instance_find, in the
// order instance_find gives them. Because it is a copy, callers may destroy instances while
// walking it.
std::vector<CInstance*> All(int32_t object) {
    std::vector<CInstance*> out;
    const int n = int(CallBuiltinNamed("instance_number", {Rv(object)}).ToReal());
    for (int i = 0; i < n; ++i) out.push_back(Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(i)}).ToInt32()));
    return out;
}
int CountOf(int32_t object) { return int(All(object).size()); }
// Whether the instance still lives: compared by address among the live ones, as
// a destroyed instance's memory may already be gone.
bool Alive(const CInstance* instance) {
    // The value that instance_number and instance_find take to mean every instance of any object,
    // so the scan below covers the whole room.
    constexpr double kAll = -3;
    const int n = int(CallBuiltinNamed("instance_number", {Rv(kAll)}).ToReal());
    for (int i = 0; i < n; ++i)
        if (Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(kAll), Rv(i)}).ToInt32()) == instance) return true;
    return false;
}
// Collects first and destroys afterwards, so destroying does not shift the positions instance_find
// would report in the middle of the loop.
void DestroyAll(int32_t object) {
    for (CInstance* i : All(object)) CallBuiltinNamed("instance_destroy", {Rv(i->id)});
}
// A 16-pixel solid block of the wall family centred at (x, y).
CInstance* Wall(double x, double y) {
    CInstance* wall = Make(g::object::subparentSolidWall, x, y);
    // Edges follow from the centre: a block at y 424 spans 416 to 432, and one at y 120 has its
    // bottom row at 127, as the item and balloon tests rely on.
    SetB(wall, "sprite_index", g::sprite::sprTile1);
    return wall;
}

}  // namespace

// Starts the game, then puts the run into a known state before each test: the first controller
// instance, a fixed random seed, a freshly built English upgrade table, and fixed hit points,
// charge, gems, area, inputs, player position and gun stats.
class GamePickups : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        Start();
        // ASSERT ends SetUp at once if the runner did not start, so no test body runs against a
        // stopped game.
        ASSERT_TRUE(Runner_GameRunning());
        // Set to false for the whole test and set back to true in TearDown, before the base
        // teardown runs.
        Run_FrameWaiting = false;
        // at(0) throws when no controller exists, which fails the test instead of handing scripts
        // a null self. The controller is the self for every upgrade-table script below.
        m_controller = All(g::object::objControlerN).at(0);
        // A fixed seed makes every random draw repeat from run to run, so the random-looking cases
        // (gem directions, module guns, offers, shop stock) behave the same each time.
        Reseed(5);
        SetG(g::var::languageJp, 0);
        // Rebuilds the upgrade table with languageJp at 0, so every row holds its English text and
        // a count of 0.
        RunScript(g::code::vnx_Script_scrUpgrades, m_controller);
        SetG(g::var::playerHp, 4);
        SetG(g::var::playerHpMax, 4);
        SetG(g::var::heartPiece, 0);
        SetG(g::var::heartPieceMax, 4);
        SetG(g::var::ammo, 8);
        SetG(g::var::stammo, 8);
        // Cleared so that no gems, streak, time stop, boss state, pending level-up, held input,
        // play style, heart goal or death carries over into a test.
        for (int32_t slot : {g::var::currency, g::var::gameGem, g::var::gemStreak, g::var::pTimeStop, g::var::area,
                             g::var::pFired, g::var::bossDead, g::var::levelUp, g::var::dUp, g::var::dLeftPressed,
                             g::var::dRightPressed, g::var::playStyle, g::var::heartGoal, g::var::death})
            SetG(slot, 0);
        // Puts the player position far from every instance the tests make, so no gem is pulled and
        // no pickup homes until a test moves it.
        SetG(g::var::plx, 10000);
        SetG(g::var::ply, 10000);
        // The guns as the weapons define them.
        SetG(g::var::bulletMaxNum, 6);
        // Sprite letters of the seven guns, indexed 0 to 6. The module test expects moduleImage to
        // equal the entry for its gun.
        const double letters[] = {12, 18, 11, 19, 15, 1, 13};
        for (int gun = 0; gun < 7; ++gun) SetG(g::var::bStatGunSprite, letters[gun], gun);
        // Gun 2 is the player's own, which modules never carry. Gravity 0.2 is the amount a
        // module's fall speed grows per step.
        SetG(g::var::pGunType, 2);
        SetG(g::var::pGunLevel, 0);
        SetG(g::var::grav, 0.2);
        SetG(g::var::pugEngineer, 0);
        // Emptied so that calls logged during startup do not count in a test.
        g_stubCalls.clear();
    }
    void TearDown() override {
        Run_FrameWaiting = true;
        GameStart::TearDown();
    }
    // The menu room without its player, for timings over whole frames.
    void QuietRoom() {
        // room_goto only takes effect when a frame runs, so one frame is run and the room is
        // checked before anything is made.
        CallBuiltinNamed("room_goto", {Rv(g::room::rmMenu)});
        Frames(1);
        ASSERT_EQ(Room_CurrentIndex, g::room::rmMenu);
        // Without a player, nothing collects or bumps the instances being timed. The player
        // globals are then set far away again, and time runs.
        DestroyAll(g::object::objPlayer_n);
        SetG(g::var::plx, 10000);
        SetG(g::var::ply, 10000);
        SetG(g::var::pTimeStop, 0);
    }
    // The first controller instance, used as self for the upgrade scripts.
    CInstance* m_controller = nullptr;
};

namespace c = game::code;

// ---- the upgrade table and its flags -----------------------------------------------------------

TEST_F(GamePickups, TheUpgradeTableHoldsEveryRowInTheLanguageInUse) {
    // After scrUpgrades, both ugCount and the controller's loop variable i end at 22, and no
    // upgrade is held yet.
    EXPECT_EQ(G(g::var::ugCount), 22);
    EXPECT_EQ(V(m_controller, g::var::i), 22);
    EXPECT_EQ(G(g::var::ugHave), 0);
    // Expected contents of a sample of rows. Ids 0 to 22 are upgrades; ids from 100 up are shop
    // items with maximum 100.
    struct Row {
        int32_t id;
        const char* name;
        double icon, maximum, price;
        const char* description;
    } const rows[] = {
        {0, "BLAST MODULE", g::sprite::sUgBlastMod, 1, 1000, "stomping on#enemies#causes a blast"},
        {2, "DUMBBELL", g::sprite::sUgDumbbell, 0, 500, "less bounce from#stomping"},
        {13, "APPLE", g::sprite::sUgApple, 1, 800, "gain 4 hp"},
        {19, "SUPER CHARGE", g::sprite::sUgSuperBtry, 0, 200, "gain 4 charge"},
        {21, "SUDDEN FORTUNE", g::sprite::sUgFortune, 0, 200, "gain 400 gems"},
        {22, "SAFETY JETPACK", g::sprite::sUgSafety, 1, 200, "jetpack for use#when out of#charge"},
        {100, "RICE BALL", g::sprite::sprItemOnigiri, 100, 300, "heals 1 HP"},
        {101, "BATTERY", g::sprite::sprBatteryCharge, 100, 150, "+1 charge"},
        {105, "CURRY", g::sprite::sprItemCurry, 100, 1000, "HP max +1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(UgText(r.id, 0), r.name);
        // Column 1 is the count held, which is 0 right after a build.
        EXPECT_EQ(Ug(r.id, 1), 0);
        EXPECT_EQ(Ug(r.id, 2), r.icon);
        EXPECT_EQ(UgText(r.id, 3), r.description);
        EXPECT_EQ(Ug(r.id, 4), r.maximum);
        EXPECT_EQ(Ug(r.id, 5), r.price);
    }
    // Rows 23 to 99 are never written: the array grows to 106 rows at row 100.
    EXPECT_EQ(CallBuiltinNamed("array_height_2d", {Global(g::var::ug)}).ToReal(), 106);
    // A row that was never written has length 0, so rows 23 to 99 hold nothing.
    EXPECT_EQ(CallBuiltinNamed("array_length_2d", {Global(g::var::ug), Rv(50)}).ToReal(), 0);
    // In Japanese the names and descriptions are the Japanese columns, which stay.
    SetG(g::var::languageJp, 1);
    // The script reads languageJp when it runs, so the table must be rebuilt after the flag
    // changes. The next test's SetUp rebuilds it in English.
    RunScript(c::vnx_Script_scrUpgrades, m_controller);
    EXPECT_EQ(UgText(13, 0), "リンゴ");
    EXPECT_EQ(UgText(13, 3), "4HP かいふくする");
    EXPECT_EQ(UgText(13, 6), "リンゴ");
    EXPECT_EQ(UgText(105, 0), "カレー");
    EXPECT_EQ(UgText(22, 3), "でんちぎれの ときに つかえる#ジェットパック");
}

TEST_F(GamePickups, EachUpgradeRaisesItsOwnFlagAndAResetClearsThemAll) {
    // Each case resets the flags with scrPugVarSet, then passes one id to scrIncrementPug. Exactly
    // the listed flag must be 1 and every other flag 0. The ids marked -1 (healing rows, money
    // rows, a shop row, 23 and -1) raise no flag.
    struct Case {
        double id;
        int32_t flag;  // -1: none
    } const cases[] = {
        {0, g::var::pugExplodingKnees}, {1, g::var::pugEngineer}, {2, g::var::pugGravsuit}, {7, g::var::pugCandle},
        {9, g::var::pugDrone},          {10, g::var::pugAttractor}, {12, g::var::pugLasersight}, {14, g::var::pugMember},
        {15, g::var::pugDecoy},         {20, g::var::pugLessResist}, {22, g::var::pugJet},
        {13, -1}, {19, -1}, {21, -1}, {100, -1}, {23, -1}, {-1, -1},
    };
    // The 21 flags checked in every case, including pugSuperBtry, which no id in the cases raises.
    const int32_t flags[] = {g::var::pugExplodingKnees, g::var::pugEngineer, g::var::pugGravsuit, g::var::pugRip,
                             g::var::pugGemPowered, g::var::pugChainReaction, g::var::pugYouth, g::var::pugCandle,
                             g::var::pugLeak, g::var::pugDrone, g::var::pugAttractor, g::var::pugKnifefork,
                             g::var::pugLasersight, g::var::pugMember, g::var::pugDecoy, g::var::pugGemPop,
                             g::var::pugTime, g::var::pugRocket, g::var::pugSuperBtry, g::var::pugLessResist, g::var::pugJet};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        RunScript(c::vnx_Script_scrPugVarSet, m_controller);
        RunScript(c::vnx_Script_scrIncrementPug, m_controller, {Rv(k.id)});
        // pugnum keeps the id passed, even when that id raises nothing.
        EXPECT_EQ(V(m_controller, g::var::pugnum), k.id);
        for (int32_t flag : flags) EXPECT_EQ(G(flag), flag == k.flag ? 1 : 0) << flag;
    }
    // Twice DRONE: two drones.
    RunScript(c::vnx_Script_scrIncrementPug, m_controller, {Rv(9)});
    RunScript(c::vnx_Script_scrIncrementPug, m_controller, {Rv(9)});
    EXPECT_EQ(G(g::var::pugDrone), 2);
    // The boss's reset clears the flags (the unused one too) and keeps the counts.
    RunScript(c::vnx_Script_scrGainUg, m_controller, {Rv(4)});
    SetG(g::var::pugSuperBtry, 1);
    RunScript(c::vnx_Script_scrPugReset, m_controller);
    for (int32_t flag : flags) EXPECT_EQ(G(flag), 0) << flag;
    EXPECT_EQ(Ug(4, 1), 1);
    EXPECT_EQ(G(g::var::ugHave), 1);
}

// ---- gaining upgrades ------------------------------------------------------------------------------

TEST_F(GamePickups, GainingCountsBelowTheMaximumElsePaysAndActsOnItsRow) {
    // Each case gains its ids in order, then checks the last id's count, ugHave and the resources.
    // YOUTH twice: the first gain counts it (count 1, ugHave 1); the second finds it at its
    // maximum of 1, so it pays 100 gems instead and still heals. DUMBBELL has maximum 0, so it is
    // never counted and pays 100. SUDDEN FORTUNE pays 100 plus its 400 gems, and gameGem also gets
    // 400.
    struct Case {
        const char* what;
        std::vector<double> ids;
        double count;  // of the last id
        double have, currency, gameGem, hp, ammo, stammo;
    } const cases[] = {
        {"GEM POWERED", {4}, 1, 1, 0, 0, 4, 8, 8},
        {"YOUTH twice: counted once, healed twice", {6, 6}, 1, 1, 100, 0, 4, 8, 8},
        {"APPLE", {13}, 1, 1, 0, 0, 4, 8, 8},
        {"DUMBBELL can never be held", {2}, 0, 0, 100, 0, 4, 8, 8},
        {"SUPER CHARGE", {19}, 0, 0, 100, 0, 4, 12, 12},
        {"SUDDEN FORTUNE", {21}, 0, 0, 500, 400, 4, 8, 8},
        {"RICE BALL: counted only", {100, 100, 100}, 3, 0, 0, 0, 4, 8, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Rebuilt for each case, so counts left by the previous case do not make a row look full.
        RunScript(c::vnx_Script_scrUpgrades, m_controller);
        SetG(g::var::currency, 0);
        SetG(g::var::gameGem, 0);
        // Hit points 1 of 20 leave room for every heal uncapped. stammo 3 below ammo 8 shows
        // whether a gain refills it.
        SetG(g::var::playerHp, 1);
        SetG(g::var::playerHpMax, 20);
        SetG(g::var::ammo, 8);
        SetG(g::var::stammo, 3);
        double hpGain = 0;
        for (double id : k.ids) {
            RunScript(c::vnx_Script_scrGainUg, m_controller, {Rv(id)});
            // Expected heal: APPLE adds 4, and YOUTH adds 1 per gain. YOUTH twice therefore ends
            // at 1 + 2 = 3, though its count stops at 1.
            hpGain += id == 13 ? 4 : id == 6 ? 1 : 0;
            // t holds the id of the most recent gain.
            EXPECT_EQ(V(m_controller, g::var::t), id);
        }
        const int32_t last = int32_t(k.ids.back());
        EXPECT_EQ(Ug(last, 1), k.count);
        EXPECT_EQ(G(g::var::ugHave), k.have);
        // ugOrder starts at index 1, so the first gain is recorded there.
        if (k.have == 1) { EXPECT_EQ(G(g::var::ugOrder, 1), last); }
        EXPECT_EQ(G(g::var::currency), k.currency);
        EXPECT_EQ(G(g::var::gameGem), k.gameGem);
        EXPECT_EQ(G(g::var::playerHp), 1 + hpGain);
        EXPECT_EQ(G(g::var::ammo), k.ammo);
        // Only SUPER CHARGE changes ammo: 8 + 4 = 12, and stammo goes from 3 to 12 with it. In
        // every other case stammo stays 3.
        EXPECT_EQ(G(g::var::stammo), k.ammo == 8 ? 3 : k.stammo);
    }
    // The flag of a counted row is raised, and the order records each gain.
    RunScript(c::vnx_Script_scrUpgrades, m_controller);
    // The second 4 finds GEM POWERED at its maximum of 1, so it pays instead of counting. ugHave
    // is therefore 3, and ugOrder lists 4, 10, 22 with no repeat.
    for (double id : {4.0, 10.0, 4.0, 22.0}) RunScript(c::vnx_Script_scrGainUg, m_controller, {Rv(id)});
    EXPECT_EQ(G(g::var::pugGemPowered), 1);
    EXPECT_EQ(G(g::var::pugJet), 1);
    EXPECT_EQ(G(g::var::ugHave), 3);
    EXPECT_EQ(G(g::var::ugOrder, 1), 4);
    EXPECT_EQ(G(g::var::ugOrder, 2), 10);
    EXPECT_EQ(G(g::var::ugOrder, 3), 22);
    // A shop item held 100 times pays instead of counting a 101st.
    SetG(g::var::ug, 100, 102 * kRow + 1);
    SetG(g::var::currency, 0);
    RunScript(c::vnx_Script_scrGainUg, m_controller, {Rv(102)});
    // The count stays at 100, and currency rises by the same 100 the other full rows pay.
    EXPECT_EQ(Ug(102, 1), 100);
    EXPECT_EQ(G(g::var::currency), 100);
}

// ---- gem drops and item gravity ---------------------------------------------------------------------

TEST_F(GamePickups, AValueDropsLargeGemsThenSmallOnesRoundedUp) {
    // Gems are worth 10 (large) or 2 (small), and the remainder after the large ones is rounded
    // up. For 25: two large gems leave 5, which takes three small gems (6 ≥ 5), so moniAmount ends
    // at 25 - 20 - 6 = -1. For 15: one large and three small. For 2: one small. For 10: one large.
    // Zero and negative values spawn nothing and leave moniAmount as given.
    struct Case {
        double value;
        int large, small;
    } const cases[] = {{0, 0, 0}, {-5, 0, 0}, {1, 0, 1}, {2, 0, 1}, {10, 1, 0}, {15, 1, 3}, {25, 2, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        // Removes the previous case's gems, so only this case's gems are counted.
        DestroyAll(g::object::objCurrency);
        CInstance* box = Make(g::object::objBox_n, 200, 180);
        RunScript(c::vnx_Script_scrCurrencySpawn, box, {Rv(k.value)});
        int large = 0, small = 0;
        for (CInstance* gem : All(g::object::objCurrency)) {
            // Large gems are told apart by getAmount 10, since small ones hold 2. Large gems also
            // carry size 1.
            const bool big = V(gem, g::var::getAmount) == 10;
            (big ? large : small) += 1;
            EXPECT_EQ(V(gem, g::var::size), big ? 1 : 0);
            // A box is not a stomped enemy, so its gems do not fly to the player.
            EXPECT_EQ(V(gem, g::var::attracted), 0);
        }
        EXPECT_EQ(large, k.large);
        EXPECT_EQ(small, k.small);
        // moniAmount drops by the worth of each gem spawned, so rounding up can take it below
        // zero.
        EXPECT_EQ(V(box, g::var::moniAmount), k.value > 0 ? k.value - 10 * k.large - 2 * k.small : k.value);
        CallBuiltinNamed("instance_destroy", {Rv(box->id)});
    }
}

TEST_F(GamePickups, OnlyAnEnemyStompedThisStepDropsGemsThatFlyToThePlayer) {
    // A value of 12 gives one large and one small gem in every case. Only a stomped enemy directly
    // under the enemy parent sets atrState 1 and makes its gems homing. A shot enemy, a stomped
    // enemy one level deeper, or a box does not.
    struct Case {
        const char* what;
        int32_t object;
        double stomped;
        double attracted;
    } const cases[] = {
        {"a stomped enemy of the enemy parent", g::object::enmRat, 1, 1},
        {"the same enemy shot", g::object::enmRat, 0, 0},
        {"an enemy one level further down", g::object::enmTadpole, 1, 0},
        {"a breaking box", g::object::objBox_n, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DestroyAll(g::object::objCurrency);
        CInstance* source = Make(k.object, 208, 176);
        // stomped is set by hand just before the spawn, because the script reads it at that
        // moment.
        Set(source, g::var::stomped, k.stomped);
        RunScript(c::vnx_Script_scrCurrencySpawn, source, {Rv(12)});
        EXPECT_EQ(V(source, g::var::atrState), k.attracted);
        const std::vector<CInstance*> gems = All(g::object::objCurrency);
        ASSERT_EQ(gems.size(), 2u);
        for (CInstance* gem : gems) EXPECT_EQ(V(gem, g::var::attracted), k.attracted);
        // myGem records the id of the gem that All lists last.
        EXPECT_EQ(V(source, g::var::myGem), gems.back()->id);
        CallBuiltinNamed("instance_destroy", {Rv(source->id)});
    }
}

TEST_F(GamePickups, ItemGravityLandsFlushBouncesOffWallsAndStopsAtCeilings) {
    // A floor whose top is at y 416 (block centred at 424).
    Wall(400, 424);
    CInstance* item = Make(g::object::TomatoObtainable, 400, 400);
    // mask16 gives the tomato a 16-pixel box, so at y 408 its bottom meets the floor top at 416.
    SetB(item, "mask_index", g::sprite::mask16);
    // Falling at 8 with the floor met first 5 pixels below: down 4, flush.
    SetB(item, "y", 404);
    Set(item, g::var::xsp, 0);
    Set(item, g::var::ysp, 7.5);
    Set(item, g::var::ugrav, 0.5);
    Set(item, g::var::grounded, 0);
    RunScript(c::vnx_Script_scrTypicalItemGravity, item);
    EXPECT_EQ(B(item, "y"), 408);
    EXPECT_EQ(V(item, g::var::ysp), 4);
    EXPECT_EQ(V(item, g::var::coldis), 4);
    EXPECT_EQ(V(item, g::var::grounded), 0);
    // The next step finds the floor one pixel below: grounded, stopped.
    Set(item, g::var::xsp, 1.5);
    RunScript(c::vnx_Script_scrTypicalItemGravity, item);
    EXPECT_EQ(B(item, "y"), 408);
    EXPECT_EQ(V(item, g::var::ysp), 0);
    EXPECT_EQ(V(item, g::var::grounded), 1);
    EXPECT_EQ(V(item, g::var::xsp), 0);
    // Rising into a ceiling stops without a bounce; a wall beside turns it back at 70 %.
    Wall(400, 384);
    Wall(416, 400);
    SetB(item, "y", 400);
    Set(item, g::var::grounded, 0);
    Set(item, g::var::ysp, -3);
    Set(item, g::var::ugrav, 0);
    Set(item, g::var::xsp, 2);
    // Rising at -3 into the ceiling sets ysp to 0 with no reflected speed. Moving right at 2 into
    // the wall sets xsp to 2 × -0.7 = -1.4, and the item moves by that, to x 398.6.
    RunScript(c::vnx_Script_scrTypicalItemGravity, item);
    EXPECT_EQ(V(item, g::var::ysp), 0);
    EXPECT_DOUBLE_EQ(V(item, g::var::xsp), -1.4);
    EXPECT_NEAR(B(item, "x"), 398.6, 1e-4);  // positions are single precision
}

// ---- gems --------------------------------------------------------------------------------------------

TEST_F(GamePickups, AGemsStartDependsOnTheAreaAndTheAttractor) {
    // Areas 3 and 4 quarter the gravity (0.035 to 0.00875) and cap the fall at 0.5 instead of 4.
    // Area 5 gems start rising. Holding the attractor (ug[10][1] = 1) doubles atr from 24 to 48
    // and alarm 3 from 15 to 30.
    struct Case {
        double area, attractor;
        double ugrav, umaxgrav, atr, pullAlarm;
        bool rising;
    } const cases[] = {
        {1, 0, 0.035, 4, 24, 15, false},  {3, 0, 0.00875, 0.5, 24, 15, false}, {4, 1, 0.00875, 0.5, 48, 30, false},
        {5, 0, 0.035, 4, 24, 15, true},   {2, 1, 0.035, 4, 48, 30, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.area);
        SetG(g::var::area, k.area);
        SetG(g::var::ug, k.attractor, 10 * kRow + 1);
        // Twenty gems per case, because speeds, direction and animation speed are drawn at random.
        // Every gem must fall in the listed ranges.
        for (int n = 0; n < 20; ++n) {
            CInstance* gem = Make(g::object::objCurrency, -600, -600);
            EXPECT_DOUBLE_EQ(V(gem, g::var::ugrav), k.ugrav);
            EXPECT_EQ(V(gem, g::var::umaxgrav), k.umaxgrav);
            EXPECT_EQ(V(gem, g::var::atr), k.atr);
            EXPECT_EQ(B(gem, "alarm", 3), k.pullAlarm);
            // alarm 0 is when a gem becomes obtainable, as the collection test shows.
            EXPECT_EQ(B(gem, "alarm", 0), 10);
            EXPECT_EQ(V(gem, g::var::getAmount), 2);
            EXPECT_EQ(V(gem, g::var::bounceSnd), g::sound::sndCoinbounce1);
            const double ysp = V(gem, g::var::ysp), xsp = V(gem, g::var::xsp);
            EXPECT_TRUE(std::fabs(xsp) <= 2);
            if (k.rising) EXPECT_TRUE(ysp <= 0 && ysp > -3) << ysp;
            else EXPECT_TRUE(std::fabs(ysp) <= 2) << ysp;
            const double dir = V(gem, g::var::gemdir);
            EXPECT_TRUE((dir >= -60 && dir <= 10) || (dir >= 170 && dir <= 240)) << dir;
            const double speed = V(gem, g::var::imgSp);
            // imgSp is one of ±0.3 and ±0.5 and is copied to image_speed, which is single
            // precision, hence the float comparison.
            EXPECT_TRUE(speed == -0.5 || speed == -0.3 || speed == 0.3 || speed == 0.5) << speed;
            EXPECT_FLOAT_EQ(B(gem, "image_speed"), speed);
            CallBuiltinNamed("instance_destroy", {Rv(gem->id)});
        }
    }
}

TEST_F(GamePickups, AGemBornInAWallMovesToAFreeSpotNeverBelow) {
    // The nine blocks span 296 to 344 on both axes, and each gem is created at (322, 323), inside
    // the middle block.
    for (double x : {304.0, 320.0, 336.0})
        for (double y : {304.0, 320.0, 336.0}) Wall(x, y);
    for (int n = 0; n < 10; ++n) {
        CInstance* gem = Make(g::object::objCurrency, 322, 323);
        // wl counts the attempts the search for a free spot made.
        EXPECT_GE(V(gem, g::var::wl), 0);
        EXPECT_LE(B(gem, "y"), 320);  // snapped to 320, then only upward
        EXPECT_EQ(V(gem, g::var::xx), B(gem, "x"));
        EXPECT_EQ(V(gem, g::var::yy), B(gem, "y"));
        // Either the gem ended outside every wall, or the search went past 32 attempts.
        EXPECT_FALSE(CallBuiltinNamed("place_meeting", {Rv(B(gem, "x")), Rv(B(gem, "y")), Rv(g::object::parentWall)}).ToBool() &&
                     V(gem, g::var::wl) <= 32);
        CallBuiltinNamed("instance_destroy", {Rv(gem->id)});
    }
    // Inside a wall for three steps in a row, a gem is removed without a sound.
    CInstance* stuck = Make(g::object::objCurrency, -600, -600);
    // The gem is held still, and both xx/yy and x/y are placed in the block before each step, so
    // it stays inside whichever pair the step reads.
    Set(stuck, g::var::xsp, 0);
    Set(stuck, g::var::ysp, 0);
    Set(stuck, g::var::ugrav, 0);
    Set(stuck, g::var::xx, 320);
    Set(stuck, g::var::yy, 320);
    SetB(stuck, "x", 320);
    SetB(stuck, "y", 320);
    for (int step = 1; step <= 3; ++step) {
        Set(stuck, g::var::xx, 320);
        Set(stuck, g::var::yy, 320);
        SetB(stuck, "x", 320);
        SetB(stuck, "y", 320);
        RunEvent(c::vnx_Object_objCurrency_Step_0, stuck);
        // stuckKamo counts consecutive steps spent inside a wall (1, 2, 3), and the third step
        // removes the gem.
        EXPECT_EQ(V(stuck, g::var::stuckKamo), step);
    }
    EXPECT_FALSE(Alive(stuck));
}

TEST_F(GamePickups, AFreeGemFallsDriftsAndIsPulledInsideTheMagnetSquare) {
    CInstance* gem = Make(g::object::objCurrency, -600, -600);
    // Falling in the open: gravity up to the cap, and a minimum drift of 0.05.
    Set(gem, g::var::xsp, 0.01);
    Set(gem, g::var::ysp, 3.98);
    RunEvent(c::vnx_Object_objCurrency_Step_0, gem);
    EXPECT_DOUBLE_EQ(V(gem, g::var::ysp), 3.98 + 0.035);
    EXPECT_DOUBLE_EQ(V(gem, g::var::xsp), 0.05);
    // The speed is now past the cap, so it is set to 4. The cap applies only once the speed is
    // already beyond it, so one step can overshoot by less than one step of gravity.
    RunEvent(c::vnx_Object_objCurrency_Step_0, gem);
    EXPECT_EQ(V(gem, g::var::ysp), 4);
    EXPECT_EQ(B(gem, "x"), std::round(V(gem, g::var::xx)));
    EXPECT_EQ(B(gem, "y"), std::round(V(gem, g::var::yy)));
    // The magnet square: strictly inside ±atr on both axes, and only once pullable.
    struct Case {
        // Offsets 20 and 23 lie inside ±24. An offset of 24 or 24.5 on one axis does not, because
        // the test is strict. suckable 0 blocks the pull, and 30 is outside.
        double dx, dy, suckable;
        bool pulled;
    } const cases[] = {
        {20, 20, 1, true}, {-23, 23, 1, true}, {24, 0, 1, false}, {0, -24.5, 1, false},
        {20, 20, 0, false}, {30, 30, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dx);
        // Attraction and motion are cleared in each case, so only the distance and suckable
        // decide. gemsp 1 and rotsp 5 make the values set by a pull visible.
        Set(gem, g::var::attracted, 0);
        Set(gem, g::var::xsp, 0);
        Set(gem, g::var::ysp, 0);
        Set(gem, g::var::ugrav, 0);
        Set(gem, g::var::suckable, k.suckable);
        Set(gem, g::var::gemsp, 1);
        Set(gem, g::var::rotsp, 5);
        const double xx = V(gem, g::var::xx), yy = V(gem, g::var::yy);
        // Places the player at the gem's current xx, yy plus the case's offset.
        SetG(g::var::plx, xx + k.dx);
        SetG(g::var::ply, yy + k.dy);
        RunEvent(c::vnx_Object_objCurrency_Step_0, gem);
        EXPECT_EQ(V(gem, g::var::attracted), k.pulled ? 1 : 0);
        // A pull sets gemsp to 4 and rotsp to 32; without a pull they stay at 1 and 5.
        EXPECT_EQ(V(gem, g::var::gemsp), k.pulled ? 4 : 1);
        EXPECT_EQ(V(gem, g::var::rotsp), k.pulled ? 32 : 5);
    }
}

TEST_F(GamePickups, AHomingGemTurnsAndSpeedsUpTowardThePlayer) {
    CInstance* gem = Make(g::object::objCurrency, -600, -600);
    Set(gem, g::var::attracted, 1);
    Set(gem, g::var::xx, 0);
    Set(gem, g::var::yy, 0);
    SetG(g::var::plx, 0);
    SetG(g::var::ply, 100);  // straight down: direction 270
    // Each step the gem first turns toward the player by the current rotsp. gemdir - 270 is
    // wrapped into -180..180: positive turns clockwise, negative counter-clockwise, and a gap
    // within rotsp snaps onto 270. Then rotsp grows by 0.6 (capped at 32) and gemsp by 0.125
    // (capped at 9).
    struct Step {
        double dirBefore, rotsp, gemsp;
        double dirAfter, rotAfter, speedAfter;
    } const steps[] = {
        {0, 5, 1, -5, 5.6, 1.125},        // 0 - 270 = -270, wrapped to 90 > 5: turns clockwise
        {260, 5, 1, 265, 5.6, 1.125},     // -10: counter-clockwise
        {268, 5, 8.9, 270, 5.6, 9},       // within the turn rate: onto the player; speed capped at 9
        {100, 31.8, 2, 131.8, 32, 2.125},  // -170: back by the turn rate, capped at 32
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.dirBefore);
        // xx and yy are reset to 0 before each step, so afterwards they hold exactly the move just
        // made.
        Set(gem, g::var::xx, 0);
        Set(gem, g::var::yy, 0);
        Set(gem, g::var::gemdir, k.dirBefore);
        Set(gem, g::var::rotsp, k.rotsp);
        Set(gem, g::var::gemsp, k.gemsp);
        RunEvent(c::vnx_Object_objCurrency_Step_0, gem);
        EXPECT_NEAR(V(gem, g::var::gemdir), k.dirAfter, 1e-9);
        EXPECT_NEAR(V(gem, g::var::rotsp), k.rotAfter, 1e-9);
        EXPECT_NEAR(V(gem, g::var::gemsp), k.speedAfter, 1e-9);
        // The move is gemsp along gemdir with y pointing down: xx = speed × cos and yy = -speed ×
        // sin. At 270 with speed 9 that is (0, 9).
        const double rad = k.dirAfter * M_PI / 180;
        EXPECT_NEAR(V(gem, g::var::xx), k.speedAfter * std::cos(rad), 1e-6);
        EXPECT_NEAR(V(gem, g::var::yy), -k.speedAfter * std::sin(rad), 1e-6);
    }
    // A homing gem is never removed by its last alarm.
    RunEvent(c::vnx_Object_objCurrency_Alarm_2, gem);
    EXPECT_TRUE(Alive(gem));
}

TEST_F(GamePickups, AGemIsCollectedOnlyOnceObtainable) {
    // The player and the gem start at the same spot, so the collision event has a real other
    // instance.
    CInstance* player = Make(g::object::objPlayer_n, 120, 300);
    CInstance* gem = Make(g::object::objCurrency, 120, 300);
    Set(gem, g::var::getAmount, 10);
    RunEvent(c::vnx_Object_objCurrency_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, gem, player);
    EXPECT_TRUE(Alive(gem));
    EXPECT_EQ(G(g::var::currency), 0);
    // Alarm 0 makes the gem obtainable and sets alarm 1 to 180. In the timed test, blinking starts
    // about 180 steps after the gem becomes obtainable.
    RunEvent(c::vnx_Object_objCurrency_Alarm_0, gem);
    EXPECT_EQ(B(gem, "alarm", 1), 180);
    // Now obtainable: the collision adds getAmount (10) to currency and removes the gem.
    RunEvent(c::vnx_Object_objCurrency_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, gem, player);
    EXPECT_FALSE(Alive(gem));
    EXPECT_EQ(G(g::var::currency), 10);
}

TEST_F(GamePickups, AGemBecomesObtainableBlinksAndVanishesOnSchedule) {
    QuietRoom();
    CInstance* gem = Make(g::object::objCurrency, -600, -600);
    // The gem is held still, so only its alarms change what is checked.
    Set(gem, g::var::ugrav, 0);
    Set(gem, g::var::ysp, 0);
    Set(gem, g::var::xsp, 0);
    // Counted in whole frames: obtainable after frame 10 (alarm 0 = 10) and suckable after frame
    // 15 (alarm 3 = 15). Blinking starts after frame 189 (15 + 173 + 1), and the gem is gone after
    // frame 308 (190 + 117 + 1).
    Frames(9);
    EXPECT_EQ(V(gem, g::var::obtainable), 0);
    Frames(1);
    EXPECT_EQ(V(gem, g::var::obtainable), 1);
    Frames(4);
    EXPECT_EQ(V(gem, g::var::suckable), 0);
    Frames(1);
    EXPECT_EQ(V(gem, g::var::suckable), 1);
    Frames(188 - 15);
    EXPECT_EQ(V(gem, g::var::dissapearing), 0);
    Frames(1);
    EXPECT_EQ(V(gem, g::var::dissapearing), 1);
    // Blinking: drawn on every other step.
    const double phase = V(gem, g::var::dflash);
    Frames(1);
    EXPECT_EQ(V(gem, g::var::dflash), -phase);
    Frames(307 - 190);
    EXPECT_TRUE(Alive(gem));
    Frames(1);
    EXPECT_FALSE(Alive(gem));
}

TEST_F(GamePickups, StoppedTimeHoldsAFreeGemButNotAHomingOne) {
    QuietRoom();
    // In the shaft, where the time stop holds.
    CInstance* gem = Make(g::object::objCurrency, 200, 200);
    Set(gem, g::var::xsp, 1);
    Set(gem, g::var::ysp, 1);
    // Time is stopped before any frame runs, so the gem never moves or animates from its creation
    // on.
    SetG(g::var::pTimeStop, 1);
    Frames(30);
    // The gem is obtainable after 30 frames even though alarm 0 still reads 10. Under a time stop
    // it does not wait for the alarm.
    EXPECT_EQ(V(gem, g::var::obtainable), 1);  // at once
    EXPECT_EQ(B(gem, "image_speed"), 0);
    EXPECT_EQ(V(gem, g::var::xx), 200);
    EXPECT_EQ(V(gem, g::var::yy), 200);
    EXPECT_EQ(B(gem, "alarm", 0), 10);  // the alarms stand still
    EXPECT_EQ(B(gem, "alarm", 3), 15);
    // Once time runs, image_speed returns to imgSp, and one step moves xx by xsp 1, to 201.
    SetG(g::var::pTimeStop, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(B(gem, "image_speed"), V(gem, g::var::imgSp));
    EXPECT_EQ(V(gem, g::var::xx), 201);
    // Homing keeps flying in stopped time.
    Set(gem, g::var::attracted, 1);
    SetG(g::var::pTimeStop, 1);
    const double yy = V(gem, g::var::yy);
    SetG(g::var::plx, V(gem, g::var::xx));
    SetG(g::var::ply, yy + 200);
    Frames(2);
    EXPECT_GT(V(gem, g::var::yy), yy);
}

// ---- battery, heart and tomato -------------------------------------------------------------------

TEST_F(GamePickups, PickupsGiveTheirGainOnlyOnceObtainable) {
    CInstance* player = Make(g::object::objPlayer_n, 120, 300);
    SetG(g::var::playerHpMax, 20);
    // Each pickup is touched twice: once before alarm 0, when nothing happens, and once after
    // alarm 0 has made it obtainable. From hp 1 of 20, ammo 8 and stammo 3: the heart heals 1, and
    // the tomato heals 8 and raises ammo by 10 to 18, with stammo set to match. The battery bonus
    // (itemType 1) counts one BATTERY (row 101) and the heart bonus (itemType 0) one RICE BALL
    // (row 100); neither changes hit points.
    struct Case {
        const char* what;
        int32_t object;
        double itemType;  // the battery bonus's kind, else -1
        double hp, ammo, stammo, riceBalls, batteries;
        int32_t touch, alarm0;
    } const cases[] = {
        {"heart", g::object::Heal1, -1, 2, 8, 3, 0, 0, c::vnx_Object_Heal1_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf,
         c::vnx_Object_Heal1_Alarm_0},
        {"tomato", g::object::TomatoObtainable, -1, 9, 18, 18, 0, 0,
         c::vnx_Object_TomatoObtainable_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, c::vnx_Object_TomatoObtainable_Alarm_0},
        {"battery bonus", g::object::BatteryCharge, 1, 1, 8, 3, 0, 1,
         c::vnx_Object_BatteryCharge_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, c::vnx_Object_BatteryCharge_Alarm_0},
        {"heart bonus", g::object::BatteryCharge, 0, 1, 8, 3, 1, 0,
         c::vnx_Object_BatteryCharge_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, c::vnx_Object_BatteryCharge_Alarm_0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Rebuilt so the counts of rows 100 and 101 start at 0 in every case.
        RunScript(c::vnx_Script_scrUpgrades, m_controller);
        SetG(g::var::playerHp, 1);
        SetG(g::var::ammo, 8);
        SetG(g::var::stammo, 3);
        CInstance* pickup = Make(k.object, 120, 300);
        EXPECT_EQ(B(pickup, "alarm", 0), 10);
        EXPECT_EQ(V(pickup, g::var::obtainable), 0);
        if (k.itemType >= 0) {
            // Forced, because the bonus draws its kind at creation.
            Set(pickup, g::var::itemType, k.itemType);
        }
        RunEvent(k.touch, pickup, player);
        EXPECT_TRUE(Alive(pickup));
        EXPECT_EQ(G(g::var::playerHp), 1);
        RunEvent(k.alarm0, pickup);
        RunEvent(k.touch, pickup, player);
        EXPECT_FALSE(Alive(pickup));
        EXPECT_EQ(G(g::var::playerHp), k.hp);
        EXPECT_EQ(G(g::var::ammo), k.ammo);
        EXPECT_EQ(G(g::var::stammo), k.stammo);
        EXPECT_EQ(Ug(100, 1), k.riceBalls);
        EXPECT_EQ(Ug(101, 1), k.batteries);
    }
}

TEST_F(GamePickups, TheBonusShowsItsKindGlintsAndSinksWithinTheView) {
    CInstance* bonus = Make(g::object::BatteryCharge, 120, 100);
    // The kind is drawn at creation, and the sprite follows it.
    const double kind = V(bonus, g::var::itemType);
    EXPECT_TRUE(kind == 0 || kind == 1);
    EXPECT_EQ(B(bonus, "sprite_index"), kind == 1 ? g::sprite::sprBonusBtry : g::sprite::sprBonusHeart);
    EXPECT_EQ(B(bonus, "image_speed"), 0);
    // alarm 3 (30) ends the still phase, and alarm 4 (10) brings the first glint.
    EXPECT_EQ(B(bonus, "alarm", 3), 30);
    EXPECT_EQ(B(bonus, "alarm", 4), 10);
    // The glint: frame 1 for 5 steps, then frame 0 for 30.
    RunEvent(c::vnx_Object_BatteryCharge_Alarm_4, bonus);
    EXPECT_EQ(B(bonus, "image_index"), 1);
    EXPECT_EQ(B(bonus, "alarm", 4), 5);
    RunEvent(c::vnx_Object_BatteryCharge_Alarm_4, bonus);
    EXPECT_EQ(B(bonus, "image_index"), 0);
    EXPECT_EQ(B(bonus, "alarm", 4), 30);
    // Still until alarm 3; then 0.25 a step with the player level or above, 1 with it below.
    SetG(g::var::ply, 500);
    RunEvent(c::vnx_Object_BatteryCharge_Step_0, bonus);
    EXPECT_EQ(V(bonus, g::var::yy), 100);
    RunEvent(c::vnx_Object_BatteryCharge_Alarm_3, bonus);
    // After alarm 3, it sinks 1 a step with the player below: 100 to 101. With ply 101 equal to yy
    // it sinks 0.25: 101.25. In stopped time it does not move.
    RunEvent(c::vnx_Object_BatteryCharge_Step_0, bonus);
    EXPECT_EQ(V(bonus, g::var::yy), 101);
    SetG(g::var::ply, 101);
    RunEvent(c::vnx_Object_BatteryCharge_Step_0, bonus);
    EXPECT_EQ(V(bonus, g::var::yy), 101.25);
    SetG(g::var::pTimeStop, 1);
    RunEvent(c::vnx_Object_BatteryCharge_Step_0, bonus);
    EXPECT_EQ(V(bonus, g::var::yy), 101.25);
    SetG(g::var::pTimeStop, 0);
    // Held within the view widened by 16 at the top and at the bottom.
    const double top = CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
    const double height = CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
    // With the player far below, a yy 100 above the view top is pulled to top - 16, and one 100
    // below the bottom to bottom + 16. y follows yy.
    SetG(g::var::ply, 100000);
    Set(bonus, g::var::yy, top - 100);
    RunEvent(c::vnx_Object_BatteryCharge_Step_0, bonus);
    EXPECT_EQ(V(bonus, g::var::yy), top - 16);
    Set(bonus, g::var::yy, top + height + 100);
    RunEvent(c::vnx_Object_BatteryCharge_Step_0, bonus);
    EXPECT_EQ(V(bonus, g::var::yy), top + height + 16);
    EXPECT_EQ(B(bonus, "y"), top + height + 16);
}

TEST_F(GamePickups, TheHeartHomesOutsideStoppedTimeAndPickupsLeaveWalls) {
    CInstance* heart = Make(g::object::Heal1, 100, 100);
    EXPECT_FLOAT_EQ(B(heart, "image_speed"), 0.3f);
    // The player at (200, 0) is right of and above the heart at (100, 100). One step moves the
    // heart 10 on each axis toward the player and sets x from xx.
    SetG(g::var::plx, 200);
    SetG(g::var::ply, 0);
    RunEvent(c::vnx_Object_Heal1_Step_0, heart);
    EXPECT_EQ(V(heart, g::var::xx), 110);
    EXPECT_EQ(V(heart, g::var::yy), 90);
    EXPECT_EQ(B(heart, "x"), 110);
    SetG(g::var::pTimeStop, 1);
    RunEvent(c::vnx_Object_Heal1_Step_0, heart);
    EXPECT_EQ(V(heart, g::var::xx), 110);
    SetG(g::var::pTimeStop, 0);
    // Born in a wall with room around: a free spot nearby.
    Wall(400, 400);
    for (int n = 0; n < 5; ++n) {
        CInstance* tomato = Make(g::object::TomatoObtainable, 403, 398);
        ASSERT_TRUE(Alive(tomato));
        EXPECT_FALSE(CallBuiltinNamed("place_meeting", {Rv(B(tomato, "x")), Rv(B(tomato, "y")), Rv(g::object::parentWall)}).ToBool());
        EXPECT_LE(std::fabs(B(tomato, "x") - 400), 36);
        EXPECT_EQ(V(tomato, g::var::xx), B(tomato, "x"));
        EXPECT_EQ(V(tomato, g::var::yy), B(tomato, "y"));
        CallBuiltinNamed("instance_destroy", {Rv(tomato->id)});
    }
    // Deep inside a wall mass: 33 tries fail and the pickup is gone.
    for (double x = 400; x <= 560; x += 16)
        for (double y = 400; y <= 560; y += 16) Wall(x, y);
    const int before = CountOf(g::object::Heal1);
    Make(g::object::Heal1, 480, 480);
    EXPECT_EQ(CountOf(g::object::Heal1), before);
}

// ---- crates ------------------------------------------------------------------------------------------

namespace {
// Counts the one-shot effects (instances of parentNoloopFx) that show `sprite`.
int EffectsOf(double sprite) {
    int n = 0;
    for (CInstance* fx : All(g::object::parentNoloopFx)) n += B(fx, "sprite_index") == sprite ? 1 : 0;
    return n;
}
}  // namespace

TEST_F(GamePickups, ACrateOpensFromItsTopOrFromShotsIntoItsModuleLidAndOpenedCrate) {
    // The player starts away from the crate; each case moves it.
    CInstance* player = Make(g::object::objPlayer_n, 40, 40);
    // The crate sits at (200, 200). A player at y 186 over it counts as standing on its top: the
    // crate opens and the player is thrown. At y 180 the player is outside the checked area. With
    // the player away, wallHp 0 or -3 opens the crate, 0.5 does not, and nobody is thrown.
    struct Case {
        const char* what;
        double playerY;  // the crate sits at (200, 200)
        double wallHp;
        bool opens, thrown;
    } const cases[] = {
        {"standing on its top", 186, 1, true, true},
        {"just above the test area", 180, 1, false, false},
        {"emptied by a shot", 40, 0, true, false},
        {"a shot leaving it a fraction", 40, 0.5, false, false},
        {"overshot below zero", 40, -3, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Removes what the previous opening made, so the counts start at 0.
        for (int32_t object : {g::object::objOpenedCrate, g::object::fxCrateLid, g::object::GunModule, g::object::parentNoloopFx})
            DestroyAll(object);
        // spinJumping 1, yayJumping 0 and image_index 3 are the values a throw changes.
        SetG(g::var::spinJumping, 1);
        SetG(g::var::yayJumping, 0);
        SetB(player, "image_index", 3);
        // The player is over the crate (x 200) in the two standing cases and at (40, 40) in the
        // shot cases.
        SetB(player, "x", k.playerY == 40 ? 40 : 200);
        SetB(player, "y", k.playerY);
        SetG(g::var::plx, B(player, "x"));
        SetG(g::var::ply, k.playerY);
        CInstance* crate = Make(g::object::Crate, 200, 200);
        EXPECT_EQ(TextOf(Var(crate, g::var::material)), "metal");
        EXPECT_EQ(V(crate, g::var::wallHp), 1);
        EXPECT_EQ(B(crate, "image_speed"), 0.5);
        // wallHp is overridden after creation, which had set it to 1.
        Set(crate, g::var::wallHp, k.wallHp);
        RunEvent(c::vnx_Object_Crate_Step_0, crate);
        // Opening removes the crate and makes an opened crate, a lid and a gun module.
        EXPECT_EQ(Alive(crate), !k.opens);
        EXPECT_EQ(CountOf(g::object::objOpenedCrate), k.opens ? 1 : 0);
        EXPECT_EQ(CountOf(g::object::fxCrateLid), k.opens ? 1 : 0);
        EXPECT_EQ(CountOf(g::object::GunModule), k.opens ? 1 : 0);
        if (k.opens) {
            CInstance* open = All(g::object::objOpenedCrate)[0];
            CInstance* lid = All(g::object::fxCrateLid)[0];
            CInstance* module = All(g::object::GunModule)[0];
            // The opened crate sits at y 200, the lid 8 lower at 208, and the module at x 200. The
            // crate records their ids in myOpen and myLid.
            EXPECT_EQ(B(open, "y"), 200);
            EXPECT_EQ(V(crate, g::var::myOpen), open->id);
            EXPECT_EQ(B(lid, "y"), 208);
            EXPECT_EQ(V(crate, g::var::myLid), lid->id);
            EXPECT_EQ(B(module, "x"), 200);
            EXPECT_EQ(V(crate, g::var::opened), 1);
        }
        EXPECT_EQ(EffectsOf(g::sprite::sprFxAmmoCharge), k.thrown ? 1 : 0);
        EXPECT_EQ(EffectsOf(g::sprite::sprCrateGetH), k.thrown ? 1 : 0);
        // A throw sets spinJumping 0, yayJumping 1, the player's image_index 0 and its ysp -4, and
        // adds the two effects.
        EXPECT_EQ(G(g::var::spinJumping), k.thrown ? 0 : 1);
        EXPECT_EQ(G(g::var::yayJumping), k.thrown ? 1 : 0);
        EXPECT_EQ(B(player, "image_index"), k.thrown ? 0 : 3);
        if (k.thrown) { EXPECT_EQ(V(player, g::var::ysp), -4); }
        // Destroyed here only when the case left it alive.
        if (Alive(crate)) CallBuiltinNamed("instance_destroy", {Rv(crate->id)});
    }
}

TEST_F(GamePickups, TheOpenedCrateFallsBlinksAndVanishesOnSchedule) {
    QuietRoom();
    CInstance* open = Make(g::object::objOpenedCrate, 200, 100);
    // ysp grows 0.05 per frame from 0, so it is 0.5 after 10 frames and 2.95 after 59.
    Frames(10);
    EXPECT_NEAR(V(open, g::var::ysp), 0.5, 1e-9);
    EXPECT_FLOAT_EQ(B(open, "image_speed"), 0.8f);
    EXPECT_EQ(B(open, "y"), std::round(V(open, g::var::yy)));
    Frames(49);
    EXPECT_EQ(V(open, g::var::flashing), 0);
    EXPECT_EQ(V(open, g::var::dFlash), 1);
    EXPECT_NEAR(V(open, g::var::ysp), 2.95, 1e-9);
    // At frame 60 the alarm sets flashing, and dFlash then flips every step. At frame 61 ysp
    // reaches its cap of 3. The crate is removed at frame 89 (61 + 27 + 1).
    Frames(1);
    EXPECT_EQ(V(open, g::var::flashing), 1);
    EXPECT_EQ(V(open, g::var::dFlash), -1);  // hidden from the step of the alarm's frame
    Frames(1);
    EXPECT_EQ(V(open, g::var::dFlash), 1);
    EXPECT_EQ(V(open, g::var::ysp), 3);  // at the fall cap
    Frames(27);
    EXPECT_TRUE(Alive(open));
    Frames(1);
    EXPECT_FALSE(Alive(open));
    // In stopped time it hangs but still animates and keeps its alarms.
    SetG(g::var::pTimeStop, 1);
    CInstance* held = Make(g::object::objOpenedCrate, 200, 100);
    Frames(5);
    EXPECT_EQ(V(held, g::var::yy), 100);
    EXPECT_EQ(B(held, "alarm", 0), 55);
}

// ---- the drone ---------------------------------------------------------------------------------------

TEST_F(GamePickups, TheDroneTrailsItsOrbitPoint) {
    // Animates at 0.5 and is not shooting when made.
    CInstance* drone = Make(g::object::objDrone, 100, 100);
    EXPECT_FLOAT_EQ(B(drone, "image_speed"), 0.5f);
    EXPECT_EQ(V(drone, g::var::droneShooting), 0);
    SetG(g::var::plx, 200);
    SetG(g::var::ply, 300);
    // Each step adds 2 to xdir and ydir and places the orbit offset at xl = 24 × cos and yl = -8 ×
    // sin of the new angle. The drone then moves a tenth of the way to (plx + xl, ply + yl - 24).
    // From phase 88 the angle becomes 90, so the offset is (0, -8) and the target (200, 268).
    struct Step {
        double phase;  // before the step
    } const steps[] = {{0}, {88}, {178}, {358}};
    for (const Step& k : steps) {
        SCOPED_TRACE(k.phase);
        Set(drone, g::var::xdir, k.phase);
        // Both are set equal, so one angle drives both offsets.
        Set(drone, g::var::ydir, k.phase);
        const double x = B(drone, "x"), y = B(drone, "y");
        RunEvent(c::vnx_Object_objDrone_Step_0, drone);
        const double rad = (k.phase + 2) * M_PI / 180;
        EXPECT_NEAR(V(drone, g::var::xl), 24 * std::cos(rad), 1e-6);
        EXPECT_NEAR(V(drone, g::var::yl), -8 * std::sin(rad), 1e-6);
        EXPECT_NEAR(B(drone, "x"), x + (200 - x + 24 * std::cos(rad)) / 10, 1e-3);
        EXPECT_NEAR(B(drone, "y"), y + (300 - y - 8 * std::sin(rad) - 24) / 10, 1e-3);
    }
    // It leaves once the final boss is done, not while it dies.
    SetG(g::var::bossDead, 1);
    RunEvent(c::vnx_Object_objDrone_Step_0, drone);
    EXPECT_TRUE(Alive(drone));
    SetG(g::var::bossDead, 2);
    RunEvent(c::vnx_Object_objDrone_Step_0, drone);
    EXPECT_FALSE(Alive(drone));
}

TEST_F(GamePickups, DronesFireDownFourStepsAfterThePlayerAtMostOncePerFour) {
    QuietRoom();
    CInstance* first = Make(g::object::objDrone, 200, 200);
    CInstance* second = Make(g::object::objDrone, 200, 200);
    // The second drone starts half an orbit ahead.
    Set(second, g::var::xdir, 180);
    Set(second, g::var::ydir, 180);
    SetG(g::var::plx, 200);
    SetG(g::var::ply, 300);
    SetG(g::var::pFired, 1);
    // A new id in myBullet counts as a new shot, and the frame it first appears on is logged.
    std::set<double> shotsFirst, shotsSecond;
    std::vector<int> shotFrames;
    for (int frame = 1; frame <= 20; ++frame) {
        SetG(g::var::pFired, 1);  // the player fires every step
        Frames(1);
        const SValue bullet = Var(first, g::var::myBullet);
        // myBullet holds a real only once a bullet has been made.
        if (bullet.Kind() == VALUE_REAL && shotsFirst.insert(bullet.ToReal()).second) {
            shotFrames.push_back(frame);
            CInstance* shot = Instance_IdMap.Find(bullet.ToInt32());
            // bDir 270 is straight down.
            if (shot) { EXPECT_EQ(V(shot, g::var::bDir), 270); }
        }
        const SValue other = Var(second, g::var::myBullet);
        if (other.Kind() == VALUE_REAL) shotsSecond.insert(other.ToReal());
        // Both drones must have fired equally often after every frame.
        EXPECT_EQ(shotsFirst.size(), shotsSecond.size()) << frame;  // together
    }
    // The first shot comes on frame 5 and then one every 4 frames, though the player fires on
    // every frame.
    EXPECT_EQ(shotFrames, (std::vector<int>{5, 9, 13, 17}));
    // Opposite sides of the orbit centre.
    EXPECT_NEAR(V(first, g::var::xl), -V(second, g::var::xl), 1e-4);  // lengthdir works in single precision
    EXPECT_NEAR(V(first, g::var::yl), -V(second, g::var::yl), 1e-4);
}

// ---- the level-end choice ------------------------------------------------------------------------------

namespace {
// A result screen as its own Create leaves it.
CInstance* ResultScreen(double levelUgMax) {
    CInstance* screen = Make(g::object::Result, 0, 142);
    // The cursor starts in the middle: floor(2 / 2) = 1 and floor(3 / 2) = 1, so levelUgX and
    // levelUgSmooth are 80 - 38 = 42 in both cases.
    const double cursor = std::floor(levelUgMax / 2);
    for (auto [slot, value] : std::initializer_list<std::pair<int32_t, double>>{
             {g::var::next, 0}, {g::var::wasHeartGoal, 0}, {g::var::heartReceived, 1}, {g::var::playerHpMem, 4},
             {g::var::showLevelUp, 0}, {g::var::levelUgMax, levelUgMax}, {g::var::ugSprSpace, 38},
             {g::var::cursorAt, cursor}, {g::var::levelUgX, 80 - 38 * cursor}, {g::var::levelUgSmooth, 80 - 38 * cursor},
             {g::var::inputWait, 1}, {g::var::waitTime, 30}, {g::var::time, 0}, {g::var::circle, 0}, {g::var::levely, 270},
             {g::var::yPlace, 142}, {g::var::yy, 142}, {g::var::yyScrollSp, 10}, {g::var::plPos, 160},
             {g::var::plScrollSp, 20}, {g::var::plPosAccl, 0}, {g::var::gemTotal, 0}})
        Set(screen, slot, value);
    return screen;
}
std::vector<double> Offers(CInstance* screen) {
    std::vector<double> out;
    // Offers are indices 0 through levelUgMax inclusive, so levelUgMax 2 gives three offers.
    for (int k = 0; k <= int(V(screen, g::var::levelUgMax)); ++k) out.push_back(V(screen, g::var::levelUg, k));
    return out;
}
}  // namespace

TEST_F(GamePickups, TheChoiceOffersDistinctUpgradesBelowTheirMaximum) {
    // Marks rows 0, 4, 9 and 17 as held once. They must then never be offered, and neither may
    // rows 2, 19 and 21, whose maximum is 0.
    for (int32_t held : {0, 4, 9, 17}) SetG(g::var::ug, 1, held * kRow + 1);
    // Thirty screens per size, because offers are random. Each set must be distinct and lie within
    // 0 to 22.
    for (double levelUgMax : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(levelUgMax);
        for (int round = 0; round < 30; ++round) {
            CInstance* screen = ResultScreen(levelUgMax);
            RunScript(c::vnx_Script_resultRandomizeUg, screen);
            const std::vector<double> offers = Offers(screen);
            EXPECT_EQ(std::set<double>(offers.begin(), offers.end()).size(), offers.size());
            for (double id : offers) {
                EXPECT_TRUE(id >= 0 && id <= 22) << id;
                EXPECT_FALSE(id == 0 || id == 4 || id == 9 || id == 17 || id == 2 || id == 19 || id == 21) << id;
            }
            for (int k = 0; k <= int(levelUgMax); ++k) {
                // Each offer also gets its name and description as strings.
                EXPECT_EQ(Var(screen, g::var::ugNameText, k).Kind(), VALUE_STRING);
                EXPECT_EQ(Var(screen, g::var::ugDescText, k).Kind(), VALUE_STRING);
            }
            CallBuiltinNamed("instance_destroy", {Rv(screen->id)});
        }
    }
    // With every upgrade held, each offer is the rice ball (the fourth one too).
    for (int32_t id = 0; id <= 22; ++id) SetG(g::var::ug, 1, id * kRow + 1);
    CInstance* screen = ResultScreen(3);
    RunScript(c::vnx_Script_resultRandomizeUg, screen);
    EXPECT_EQ(Offers(screen), (std::vector<double>{100, 100, 100, 100}));
    EXPECT_EQ(V(screen, g::var::randLoop), 61);
}

TEST_F(GamePickups, TheChoiceOpensMovesWaitsForInputAndGainsTheHighlightedOffer) {
    SetG(g::var::levelUp, 1);
    SetG(g::var::plx, 80);
    SetG(g::var::ply, 160);
    CInstance* screen = ResultScreen(2);
    // Phase 0 only eases.
    RunScript(c::vnx_Script_scrResult, screen);
    EXPECT_EQ(V(screen, g::var::showLevelUp), 0);
    // Phase 4 with a level-up pending opens the choice. The panel and figure get their targets
    // (yPlace 340, plPos 302), input waits for alarm 3 (30 steps), and the cursor goes to the
    // middle, 1 of 0 to 2.
    Set(screen, g::var::next, 4);
    RunScript(c::vnx_Script_scrResult, screen);
    EXPECT_EQ(V(screen, g::var::showLevelUp), 1);
    EXPECT_EQ(V(screen, g::var::yPlace), 340);
    EXPECT_EQ(V(screen, g::var::plPos), 302);
    EXPECT_EQ(V(screen, g::var::plScrollSp), 10);
    EXPECT_EQ(V(screen, g::var::inputWait), 1);
    EXPECT_EQ(B(screen, "alarm", 3), 30);
    EXPECT_EQ(V(screen, g::var::cursorAt), 1);
    // The cursor stops at both ends.
    struct Move {
        // Each move presses left or right for one step with time at 9. A move that changes the
        // cursor resets time to 0 and sets levelUgX to 80 - 38 × cursor, e.g. 4 at cursor 2. A
        // press at an end leaves both unchanged.
        double left, right, cursor;
    } const moves[] = {{0, 1, 2}, {0, 1, 2}, {1, 0, 1}, {1, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    for (const Move& m : moves) {
        SetG(g::var::dLeftPressed, m.left);
        SetG(g::var::dRightPressed, m.right);
        Set(screen, g::var::time, 9);
        const double before = V(screen, g::var::cursorAt);
        RunScript(c::vnx_Script_scrResult, screen);
        EXPECT_EQ(V(screen, g::var::cursorAt), m.cursor);
        EXPECT_EQ(V(screen, g::var::time), before == m.cursor ? 9 : 0);
        EXPECT_EQ(V(screen, g::var::levelUgX), 80 - 38 * m.cursor);
    }
    SetG(g::var::dLeftPressed, 0);
    SetG(g::var::dRightPressed, 0);
    // Up while waiting is swallowed.
    SetG(g::var::dUp, 1);
    RunScript(c::vnx_Script_scrResult, screen);
    // While inputWait is 1, up is cleared and no choice is made.
    EXPECT_EQ(G(g::var::dUp), 0);
    EXPECT_EQ(G(g::var::levelUp), 1);
    EXPECT_EQ(G(g::var::ugHave), 0);
    // Then the highlighted offer is gained, with the level-up effect at the figure.
    Set(screen, g::var::inputWait, 0);
    // With the wait over, up gains the offer under the cursor (index 1). The row counts 1,
    // ugOrder[1] records it, levelUp drops to 0, the panel closes, t holds the id, and one
    // level-up effect appears.
    const double chosen = V(screen, g::var::levelUg, 1);
    SetG(g::var::dUp, 1);
    RunScript(c::vnx_Script_scrResult, screen);
    EXPECT_EQ(G(g::var::dUp), 0);
    EXPECT_EQ(Ug(int32_t(chosen), 1), 1);
    EXPECT_EQ(G(g::var::ugOrder, 1), chosen);
    EXPECT_EQ(G(g::var::levelUp), 0);
    EXPECT_EQ(V(screen, g::var::showLevelUp), 0);
    EXPECT_EQ(V(screen, g::var::t), chosen);
    int effects = 0;
    for (CInstance* fx : All(g::object::parentNoloopFx)) effects += B(fx, "sprite_index") == g::sprite::sprFxLevelUp ? 1 : 0;
    EXPECT_EQ(effects, 1);
    // The next step leaves: phase 7, alarm 0 in 30 steps, and the figure speeds away.
    RunScript(c::vnx_Script_scrResult, screen);
    // With no level-up left, the next step sets phase 7 and alarm 0 to 30.
    EXPECT_EQ(V(screen, g::var::next), 7);
    EXPECT_EQ(B(screen, "alarm", 0), 30);
    // From then on plPos grows by 0, 0.2 and 0.4 over successive steps, and ply moves a tenth of
    // the way to plPos each step.
    const double accel[] = {0, 0.2, 0.4};
    double plPos = V(screen, g::var::plPos);
    for (double a : accel) {
        const double ply = G(g::var::ply);
        RunScript(c::vnx_Script_scrResult, screen);
        plPos += a;
        EXPECT_NEAR(V(screen, g::var::plPos), plPos, 1e-9);
        EXPECT_NEAR(G(g::var::ply), ply + (plPos - ply) / 10, 1e-9);
    }
}

TEST_F(GamePickups, AFurtherLevelUpOffersANewSetAndAHeartGoalGivesAHeartBeyondTheMaximum) {
    // (the screen's own Create takes its summary first; the run's state is set after it)
    CInstance* screen = ResultScreen(3);
    // Two level-ups are pending and a heart goal was reached, at full health of 4 out of 4.
    SetG(g::var::levelUp, 2);
    SetG(g::var::heartGoal, 1);
    SetG(g::var::playerHp, 4);
    SetG(g::var::playerHpMax, 4);
    Set(screen, g::var::wasHeartGoal, 1);
    Set(screen, g::var::heartReceived, 0);
    Set(screen, g::var::playerHpMem, 4);
    Set(screen, g::var::next, 4);
    RunScript(c::vnx_Script_scrResult, screen);
    // Entering phase 4 grants the heart: hp becomes 5, one above the maximum. heartGoal is cleared
    // and heartReceived set to 1, so the heart is not granted again.
    EXPECT_EQ(G(g::var::playerHp), 5);
    EXPECT_EQ(G(g::var::heartGoal), 0);
    EXPECT_EQ(V(screen, g::var::heartReceived), 1);
    Set(screen, g::var::inputWait, 0);
    // Choosing offer 3, the last of four, uses one level-up. The choice stays open with a fresh
    // draw and the cursor back in the middle, and the row just taken is now held and absent from
    // the draw.
    Set(screen, g::var::cursorAt, 3);
    const double first = V(screen, g::var::levelUg, 3);
    SetG(g::var::dUp, 1);
    RunScript(c::vnx_Script_scrResult, screen);
    EXPECT_EQ(G(g::var::levelUp), 1);
    EXPECT_EQ(V(screen, g::var::showLevelUp), 1);
    EXPECT_EQ(V(screen, g::var::cursorAt), 1);
    for (double id : Offers(screen)) EXPECT_NE(id, first);  // held now, so never offered again
    SetG(g::var::dUp, 1);
    RunScript(c::vnx_Script_scrResult, screen);
    // The second choice uses the last level-up and closes the panel, with two upgrades held.
    EXPECT_EQ(G(g::var::levelUp), 0);
    EXPECT_EQ(V(screen, g::var::showLevelUp), 0);
    EXPECT_EQ(G(g::var::ugHave), 2);
    // Without a level-up (play style 4), phase 4 lasts one step.
    CInstance* quick = ResultScreen(2);
    SetG(g::var::levelUp, 0);
    Set(quick, g::var::next, 4);
    // With no level-up pending, the screen passes from phase 4 to phase 7 in one step without
    // showing the choice.
    RunScript(c::vnx_Script_scrResult, quick);
    EXPECT_EQ(V(quick, g::var::next), 7);
    EXPECT_EQ(V(quick, g::var::showLevelUp), 0);
}

// ---- gun modules -------------------------------------------------------------------------------------

TEST_F(GamePickups, AModuleCarriesAnotherGunAndLeansToHeartsWhenLowOrInTheLastArea) {
    const double letters[] = {12, 18, 11, 19, 15, 1, 13};
    // For each hit-point and area pair, 700 modules are made, and the share carrying a heart
    // (moduleType 1) must fall in the range. That is about half at hp 4 in area 1, most at hp 2 or
    // at hp 1 in area 3, and all of them in area 5.
    struct Case {
        double hp, area;
        double heartsLow, heartsHigh;  // share of heart modules
    } const cases[] = {{4, 1, 0.4, 0.6}, {2, 1, 0.78, 0.93}, {1, 3, 0.78, 0.93}, {4, 5, 1, 1}, {1, 5, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hp * 10 + k.area);
        SetG(g::var::playerHp, k.hp);
        SetG(g::var::area, k.area);
        int hearts = 0;
        int guns[7] = {};
        constexpr int kModules = 700;
        for (int n = 0; n < kModules; ++n) {
            CInstance* module = Make(g::object::GunModule, -600, -600);
            // moduleNum is the gun carried, a whole number from 0 to 6.
            const double type = V(module, g::var::moduleType), gun = V(module, g::var::moduleNum);
            hearts += type == 1 ? 1 : 0;
            EXPECT_EQ(B(module, "sprite_index"), type == 1 ? g::sprite::sprModHeart : g::sprite::sprModBtry);
            ASSERT_TRUE(gun >= 0 && gun <= 6 && gun == std::floor(gun));
            guns[int(gun)] += 1;
            EXPECT_EQ(V(module, g::var::moduleImage), letters[int(gun)]);
            CallBuiltinNamed("instance_destroy", {Rv(module->id)});
        }
        EXPECT_GE(hearts, k.heartsLow * kModules);
        EXPECT_LE(hearts, k.heartsHigh * kModules);
        EXPECT_EQ(guns[2], 0);  // never the player's own gun
        // Every other gun must appear more than 58 times (700 / 6 / 2 in integer division), half
        // its even share.
        for (int gun : {0, 1, 3, 4, 5, 6}) EXPECT_GT(guns[gun], kModules / 6 / 2) << gun;
    }
    CInstance* module = Make(g::object::GunModule, -600, -600);
    // A fresh module has objHp 1, alarms 0 and 3 at 10, and no animation.
    EXPECT_EQ(V(module, g::var::objHp), 1);
    EXPECT_EQ(B(module, "alarm", 0), 10);
    EXPECT_EQ(B(module, "alarm", 3), 10);
    EXPECT_EQ(B(module, "image_speed"), 0);
    RunEvent(c::vnx_Object_GunModule_Alarm_0, module);
    EXPECT_EQ(V(module, g::var::obtainable), 1);
    EXPECT_EQ(B(module, "alarm", 1), 0);  // an alarm of 0 never runs: no time-out
    // Alarm 3 makes the glint: frame 1 for 5 steps, then frame 0 for 60.
    RunEvent(c::vnx_Object_GunModule_Alarm_3, module);
    EXPECT_EQ(B(module, "image_index"), 1);
    EXPECT_EQ(B(module, "alarm", 3), 5);
    RunEvent(c::vnx_Object_GunModule_Alarm_3, module);
    EXPECT_EQ(B(module, "image_index"), 0);
    EXPECT_EQ(B(module, "alarm", 3), 60);
}

TEST_F(GamePickups, TakingAModuleSwitchesTheGunAndGivesChargeOrAHeart) {
    CInstance* player = Make(g::object::objPlayer_n, 120, 300);
    struct Case {
        // The player holds gun 2 at level 1, named SHOTGUN, and every module carries gun 5. A
        // battery module leaves ammo and stammo at 10 (shown amount 2). A heart module heals 1
        // below the maximum, else adds a heart piece. The fourth piece (3 to 4) raises the maximum
        // by one, heals to it and resets pieces to 0 (shown amount 1).
        const char* what;
        double type, hp, hpMax, pieces, ammo, stammo;
        double hpAfter, hpMaxAfter, piecesAfter, ammoAfter, stammoAfter, amount;
    } const cases[] = {
        {"battery, part-charged", 0, 3, 4, 0, 8, 3, 3, 4, 0, 10, 10, 2},
        {"battery, full", 0, 3, 4, 0, 8, 8, 3, 4, 0, 10, 10, 2},
        {"heart below the maximum", 1, 3, 4, 0, 8, 3, 4, 4, 0, 8, 3, 1},
        {"heart at the maximum: a piece", 1, 4, 4, 1, 8, 3, 4, 4, 2, 8, 3, 1},
        {"the fourth piece: a new maximum, healed", 1, 4, 4, 3, 8, 3, 5, 5, 0, 8, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetG(g::var::playerHp, k.hp);
        SetG(g::var::playerHpMax, k.hpMax);
        SetG(g::var::heartPiece, k.pieces);
        SetG(g::var::ammo, k.ammo);
        SetG(g::var::stammo, k.stammo);
        SetG(g::var::pGunType, 2);
        SetG(g::var::pGunLevel, 1);
        SetG(g::var::pBulName, SValue::String("SHOTGUN"));
        // Removes earlier texts, so exactly one text per pickup is found.
        DestroyAll(g::object::moduleText);
        CInstance* module = Make(g::object::GunModule, 120, 300);
        Set(module, g::var::moduleType, k.type);
        Set(module, g::var::moduleNum, 5);
        RunEvent(c::vnx_Object_GunModule_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, module, player);
        // The first touch comes before alarm 0 and does nothing.
        EXPECT_TRUE(Alive(module));  // not yet obtainable
        EXPECT_EQ(G(g::var::pGunType), 2);
        RunEvent(c::vnx_Object_GunModule_Alarm_0, module);
        RunEvent(c::vnx_Object_GunModule_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, module, player);
        EXPECT_FALSE(Alive(module));
        EXPECT_EQ(G(g::var::pGunType), 5);
        // The gun level carries over the switch.
        EXPECT_EQ(G(g::var::pGunLevel), 1);
        EXPECT_EQ(G(g::var::playerHp), k.hpAfter);
        EXPECT_EQ(G(g::var::playerHpMax), k.hpMaxAfter);
        EXPECT_EQ(G(g::var::heartPiece), k.piecesAfter);
        EXPECT_EQ(G(g::var::ammo), k.ammoAfter);
        EXPECT_EQ(G(g::var::stammo), k.stammoAfter);
        const std::vector<CInstance*> texts = All(g::object::moduleText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(V(module, g::var::myModuleText), texts[0]->id);
        // The text shows pBulName as it stands after the switch.
        EXPECT_EQ(TextOf(Var(texts[0], g::var::moduleTxt)), TextOf(Global(g::var::pBulName)));
        EXPECT_EQ(V(texts[0], g::var::moduleType), k.type);
        EXPECT_EQ(V(texts[0], g::var::itemAmount), k.amount);
    }
}

TEST_F(GamePickups, AModuleFallsWithThePlayersGravityAndReverseEngineeringRerollsItOnce) {
    const double top = CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
    const double height = CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
    // Made 20 below the view top, inside the view.
    CInstance* module = Make(g::object::GunModule, 40, top + 20);
    // Two steps of fall at grav 0.2 give ysp 0.2, then 0.4, so yy moves 0.2 + 0.4 = 0.6.
    RunEvent(c::vnx_Object_GunModule_Step_0, module);
    RunEvent(c::vnx_Object_GunModule_Step_0, module);
    EXPECT_NEAR(V(module, g::var::ysp), 0.4, 1e-9);
    EXPECT_NEAR(V(module, g::var::yy), top + 20.6, 1e-6);
    // Below the view's bottom it keeps its speed.
    Set(module, g::var::yy, top + height + 10);
    SetB(module, "y", top + height + 10);
    Set(module, g::var::ysp, 3);
    RunEvent(c::vnx_Object_GunModule_Step_0, module);
    EXPECT_EQ(V(module, g::var::ysp), 3);
    // Shot empty without the upgrade: nothing happens.
    Set(module, g::var::objHp, 0);
    // With the module at objHp 0 and obtainable, and no engineer flag, nothing changes.
    Set(module, g::var::obtainable, 1);
    Set(module, g::var::moduleNum, 4);
    RunEvent(c::vnx_Object_GunModule_Step_0, module);
    EXPECT_EQ(V(module, g::var::moduleNum), 4);
    EXPECT_EQ(V(module, g::var::obtainable), 1);
    // With it: a hop, 30 steps out of reach, another gun, and never again.
    SetG(g::var::pugEngineer, 1);
    for (int n = 0; n < 20; ++n) {
        Set(module, g::var::objHp, -2);
        Set(module, g::var::obtainable, 1);
        Set(module, g::var::moduleNum, 4);
        RunEvent(c::vnx_Object_GunModule_Step_0, module);
        EXPECT_EQ(V(module, g::var::ysp), -2);
        EXPECT_EQ(V(module, g::var::obtainable), 0);
        EXPECT_EQ(B(module, "alarm", 0), 30);
        EXPECT_NE(V(module, g::var::moduleNum), 4);
        EXPECT_EQ(V(module, g::var::reverse), V(module, g::var::moduleNum));
        EXPECT_EQ(V(module, g::var::objHp), 9999);
        const double gun = V(module, g::var::moduleNum);
        Set(module, g::var::objHp, 9998);
        RunEvent(c::vnx_Object_GunModule_Step_0, module);
        EXPECT_EQ(V(module, g::var::moduleNum), gun);
    }
}

// ---- balloons ----------------------------------------------------------------------------------------

TEST_F(GamePickups, AFreeBalloonRisesUntilAWallAndIsGrabbedByItsString) {
    CInstance* balloon = Make(g::object::objBigHeart, 300, 200);
    EXPECT_FLOAT_EQ(B(balloon, "image_speed"), 0.08f);
    // After 45 steps in open air the balloon rises at -0.8 and is not held. Its y is yy rounded.
    for (int step = 1; step <= 45; ++step) RunEvent(c::vnx_Object_objBigHeart_Step_0, balloon);
    EXPECT_NEAR(V(balloon, g::var::ysp), -0.8, 1e-9);
    EXPECT_EQ(V(balloon, g::var::held), 0);
    EXPECT_EQ(B(balloon, "y"), std::round(V(balloon, g::var::yy)));
    // A wall where it would move: it stops.
    Wall(300, B(balloon, "y") - 20);
    for (int step = 0; step < 10; ++step) RunEvent(c::vnx_Object_objBigHeart_Step_0, balloon);
    EXPECT_EQ(V(balloon, g::var::ysp), 0);
    // The string: the line from the origin down 24 pixels.
    CInstance* player = Make(g::object::objPlayer_n, -500, -500);
    struct Case {
        // Offsets (0, 30) and (3, 20) grab the string; 36 below, 12 above or 8 to the side do not.
        // A grab sets held to 1 and ballooning to the balloon's id.
        double dx, dy;
        bool grabbed;
    } const cases[] = {{0, 30, true}, {3, 20, true}, {0, 36, false}, {0, -12, false}, {8, 10, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dy);
        CInstance* free = Make(g::object::decoyBalloon, 100, 100);
        SetB(player, "x", 100 + k.dx);
        SetB(player, "y", 100 + k.dy);
        SetG(g::var::ballooning, 0);
        RunEvent(c::vnx_Object_decoyBalloon_Step_0, free);
        EXPECT_EQ(V(free, g::var::held), k.grabbed ? 1 : 0);
        EXPECT_EQ(G(g::var::ballooning), k.grabbed ? free->id : 0);
        CallBuiltinNamed("instance_destroy", {Rv(free->id)});
    }
}

TEST_F(GamePickups, AHeldBalloonFollowsOnItsStringAndBurstsOnAnEnemy) {
    CInstance* balloon = Make(g::object::decoyBalloon, 100, 100);
    Set(balloon, g::var::held, 1);
    SetG(g::var::ballooning, 0);
    SetG(g::var::spinJumping, 0);
    SetG(g::var::plx, 130);
    SetG(g::var::ply, 140);
    // Held: ballooning becomes 1. xMove is a tenth of the gap to plx (30 / 10 = 3), added to xx
    // for 103. pointy is 140 - 21 + 15 = 134. While the gap is large, the pulling sprite shows
    // frame 1 with no animation.
    RunEvent(c::vnx_Object_decoyBalloon_Step_0, balloon);
    EXPECT_EQ(G(g::var::ballooning), 1);
    EXPECT_EQ(V(balloon, g::var::pointy), 140 - 21 + 15);  // the tie point 21 up, lowered by half the gap
    EXPECT_EQ(V(balloon, g::var::xMove), 3);
    EXPECT_EQ(V(balloon, g::var::xx), 103);
    EXPECT_EQ(B(balloon, "sprite_index"), g::sprite::sprHeartBalloonPull);
    EXPECT_EQ(B(balloon, "image_index"), 1);
    EXPECT_EQ(B(balloon, "image_speed"), 0);
    // The spin jump halves the string: gaps close twice as fast.
    SetG(g::var::spinJumping, 1);
    // With spinJumping, stringLength is 10 and xMove a fifth of the gap: (130 - 103) / 5 = 5.4.
    RunEvent(c::vnx_Object_decoyBalloon_Step_0, balloon);
    EXPECT_EQ(V(balloon, g::var::stringLength), 10);
    EXPECT_EQ(V(balloon, g::var::xMove), (130 - 103) / 5.0);
    // Settled over the player: the calm heart balloon again.
    SetG(g::var::spinJumping, 0);
    // With a gap of 0.1, the calm sprite and its animation return.
    Set(balloon, g::var::xx, 130.1);
    RunEvent(c::vnx_Object_decoyBalloon_Step_0, balloon);
    EXPECT_EQ(B(balloon, "sprite_index"), g::sprite::sprHeartBalloon);
    EXPECT_FLOAT_EQ(B(balloon, "image_speed"), 0.08f);
    // A low ceiling stops the tie point 4 pixels below it.
    Wall(130, 120);  // bottom row 127
    const double gap = std::fabs(130 - V(balloon, g::var::xx));
    RunEvent(c::vnx_Object_decoyBalloon_Step_0, balloon);
    // The tie point is held at 131, four below the block's bottom row, plus half the gap as
    // before.
    EXPECT_NEAR(V(balloon, g::var::pointy), 131 + gap * 0.5, 1e-9);
    // An enemy bursts it into six explosions.
    const int before = CountOf(g::object::bulletExplosion1);
    const int smallBefore = CountOf(g::object::explosionSmall);
    CInstance* enemy = Make(g::object::enmRat, 130, 120);
    // Touching the enemy removes the balloon, clears ballooning, and makes six explosions, three
    // of them explosionSmall.
    RunEvent(c::vnx_Object_decoyBalloon_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3, balloon, enemy);
    EXPECT_FALSE(Alive(balloon));
    EXPECT_EQ(G(g::var::ballooning), 0);
    EXPECT_EQ(CountOf(g::object::bulletExplosion1) - before, 6);  // the small ones are its children
    EXPECT_EQ(CountOf(g::object::explosionSmall) - smallBefore, 3);
    // The upgrade's balloon leaves with the upgrade; the placed one only far from the view.
    CInstance* decoy = Make(g::object::decoyBalloon, 100, 100);
    SetG(g::var::pugDecoy, 1);
    // Step_2 keeps the balloon while pugDecoy is 1 and removes it once pugDecoy is 0.
    RunEvent(c::vnx_Object_decoyBalloon_Step_2, decoy);
    EXPECT_TRUE(Alive(decoy));
    SetG(g::var::pugDecoy, 0);
    RunEvent(c::vnx_Object_decoyBalloon_Step_2, decoy);
    EXPECT_FALSE(Alive(decoy));
}

// ---- the shop ----------------------------------------------------------------------------------------

namespace {
double ShopPrice(double base, double area, bool hard, bool style4, bool member) {
    // Base price plus 200 for each area past the first, so 300 in area 2 is 500. Hard mode doubles
    // that to 1000.
    double price = base + 200 * (area - 1);
    if (hard) price *= 2;
    // Worked case, BATTERY (150) in area 2: 350. Play style 4 removes 3 × 35 = 105, leaving 245.
    // Membership removes nearbyint(24.5) = 24, leaving 221.
    if (style4) price -= std::nearbyint(price / 10) * 3;  // halves to even
    if (member) price -= std::nearbyint(price / 10);
    return price;
}
// Column 0 of saleUg row `slot` holds the item id. Column 1 is 1 while the slot is in stock.
double SaleId(CInstance* shop, int slot) { return V(shop, g::var::saleUg, slot * kRow); }
}  // namespace

TEST_F(GamePickups, TheShopStocksThreeDistinctItemsAndPricesThem) {
    struct Case {
        double area, hp;
        bool hard, style4, member;
    } const cases[] = {{1, 4, false, false, false}, {2, 4, false, true, true}, {4, 2, false, false, false},
                       {2, 1, true, false, false},  {3, 4, true, true, true},   {2, 4, false, false, true}};
    bool sawExample = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.area * 100 + k.hp);
        SetG(g::var::area, k.area);
        SetG(g::var::playerHp, k.hp);
        // hardMode is -1 when off and 1 when on.
        SetG(g::var::hardMode, k.hard ? 1 : -1);
        SetG(g::var::playStyle, k.style4 ? 4 : 0);
        SetG(g::var::pugMember, k.member ? 1 : 0);
        // Twenty-five shops per case, because the stock is random.
        for (int n = 0; n < 25; ++n) {
            CInstance* shop = Make(g::object::Shop, 240, 400);
            const double a = SaleId(shop, 1), b = SaleId(shop, 2), c3 = SaleId(shop, 3);
            // Slot 1 is a rice ball or a battery, always the rice ball at hp 2 or less. Slot 2 is
            // 100 to 103, slot 3 is 102 to 105, and all three differ.
            EXPECT_TRUE(a == 100 || a == 101);
            if (k.hp <= 2) { EXPECT_EQ(a, 100); }
            EXPECT_TRUE(b >= 100 && b <= 103);
            EXPECT_TRUE(c3 >= 102 && c3 <= 105);
            EXPECT_TRUE(a != b && b != c3 && a != c3);
            for (int slot = 1; slot <= 3; ++slot) {
                const double id = SaleId(shop, slot);
                EXPECT_EQ(V(shop, g::var::saleUg, slot * kRow + 1), 1);
                // Each slot's price must equal ShopPrice of the row's base price in column 5.
                EXPECT_EQ(V(shop, g::var::itemPrice, slot), ShopPrice(Ug(int32_t(id), 5), k.area, k.hard, k.style4, k.member));
                // casedItem holds the id of the pickup shown in the case, and its whichUg is the
                // slot's id.
                CInstance* item = Instance_IdMap.Find(int32_t(V(shop, g::var::casedItem, slot)));
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(V(item, g::var::whichUg), id);
                EXPECT_EQ(TextOf(Var(shop, g::var::localItemName, slot)).empty(), false);
            }
            // Checks the worked price whenever a draw puts BATTERY in slot 1 under area 2, play
            // style 4 and membership.
            if (k.area == 2 && k.style4 && k.member && a == 101) {
                EXPECT_EQ(V(shop, g::var::itemPrice, 1), 221);  // 350, less 105, less 24
                sawExample = true;
            }
            // Removes the shop and everything it made, so the next shop starts without leftovers.
            for (int32_t object : {g::object::Shop, g::object::shopTable, g::object::shopCase, g::object::shopKeeper,
                                   g::object::objInvisWall, g::object::objObtainableUg})
                DestroyAll(object);
        }
    }
    // Fails if no draw produced that combination.
    EXPECT_TRUE(sawExample);
    EXPECT_EQ(ShopPrice(300, 2, false, false, false), 500);
    EXPECT_EQ(ShopPrice(300, 2, true, false, false), 1000);
    EXPECT_EQ(ShopPrice(300, 2, false, false, true), 450);
}

TEST_F(GamePickups, TheShopLaysOutItsFurnitureAroundTheCounter) {
    SetG(g::var::area, 1);
    CInstance* shop = Make(g::object::Shop, 240, 400);
    // tablex is 64 right of the shop's x (240 to 304), and the table stands at (304, 400).
    EXPECT_EQ(V(shop, g::var::tablex), 304);
    CInstance* table = All(g::object::shopTable).at(0);
    EXPECT_EQ(B(table, "x"), 304);
    EXPECT_EQ(B(table, "y"), 400);
    EXPECT_EQ(TextOf(Var(table, g::var::material)), "metal");
    // The three cases sit 19 apart around the table, at x 285, 304 and 323 and y 391, each with
    // wallHp 1000000. The item in each is at the same x, at y 390.
    for (int slot = 1; slot <= 3; ++slot) {
        CInstance* glass = Instance_IdMap.Find(int32_t(V(shop, g::var::glassCase, slot)));
        ASSERT_NE(glass, nullptr);
        EXPECT_EQ(B(glass, "x"), 304 + 19 * (slot - 2));
        EXPECT_EQ(B(glass, "y"), 391);
        EXPECT_EQ(V(glass, g::var::wallHp), 1000000);
        CInstance* item = Instance_IdMap.Find(int32_t(V(shop, g::var::casedItem, slot)));
        EXPECT_EQ(B(item, "x"), B(glass, "x"));
        EXPECT_EQ(B(item, "y"), 390);
    }
    // The keeper stands at x 258 and the message at 260. The invisible block is at y 408, the
    // cursor starts on slot 1, and cSp is 0.25.
    CInstance* keeper = Instance_IdMap.Find(int32_t(V(shop, g::var::keeper)));
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(B(keeper, "x"), 258);
    EXPECT_EQ(V(shop, g::var::keeperx), 258);
    EXPECT_EQ(V(shop, g::var::msgx), 260);
    CInstance* block = All(g::object::objInvisWall).at(0);
    EXPECT_EQ(B(block, "y"), 408);
    EXPECT_EQ(V(shop, g::var::cursorAt), 1);
    EXPECT_EQ(V(shop, g::var::cSp), 0.25);
    // No music in the last area.
    SetG(g::var::area, 5);
    // In area 5 no music voice is made, and radio is -1.
    CInstance* quiet = Make(g::object::Shop, 240, 800);
    EXPECT_EQ(V(quiet, g::var::radio), -1);
}

// Adds an area-1 shop at (240, 200) with its keeper and a player on the same spot, plx/ply to
// match, interaction allowed, control with the player and no cancel held.
class GameShop : public GamePickups {
protected:
    void SetUp() override {
        GamePickups::SetUp();
        SetG(g::var::area, 1);
        SetG(g::var::playerHp, 4);
        m_shop = Make(g::object::Shop, 240, 200);
        m_keeper = Instance_IdMap.Find(int32_t(V(m_shop, g::var::keeper)));
        m_player = Make(g::object::objPlayer_n, 240, 200);
        SetG(g::var::plx, 240);
        SetG(g::var::ply, 200);
        SetG(g::var::interactable, 1);
        SetG(g::var::noControl, 0);
        SetG(g::var::padCancel, 0);
    }
    // One step of the shop with these one-step inputs.
    void Step(double up, double right = 0, double left = 0, double cancel = 0) {
        // Sets all four inputs on every call, so a press from an earlier step never lingers.
        SetG(g::var::dUp, up);
        SetG(g::var::dRightPressed, right);
        SetG(g::var::dLeftPressed, left);
        SetG(g::var::padCancel, cancel);
        RunEvent(c::vnx_Object_Shop_Step_0, m_shop);
    }
    // Price of slot `slot` as the shop computed it.
    double Price(int slot) { return V(m_shop, g::var::itemPrice, slot); }
    CInstance* m_shop = nullptr;
    CInstance* m_keeper = nullptr;
    CInstance* m_player = nullptr;
};

TEST_F(GameShop, UpAtTheCounterOpensTheListWithoutBuying) {
    // Nothing opens without up.
    Step(0);
    EXPECT_EQ(V(m_shop, g::var::speaking), 0);
    // Up is ignored while interactable is 0.
    SetG(g::var::interactable, 0);
    Step(1);
    EXPECT_EQ(V(m_shop, g::var::speaking), 0);
    SetG(g::var::interactable, 1);
    SetG(g::var::currency, 100000);
    // A thankful 2 left from an earlier purchase is cleared on opening.
    Set(m_keeper, g::var::thankful, 2);
    // Up opens the list: speaking, active and menuState are 1, and control is taken. Up is
    // cleared, so the same press buys nothing even with 100000 gems. Right in the same step moves
    // the cursor to 2 and sets wfxx to 6.
    Step(1, 1);
    EXPECT_EQ(V(m_shop, g::var::speaking), 1);
    EXPECT_EQ(V(m_shop, g::var::active), 1);
    EXPECT_EQ(V(m_shop, g::var::menuState), 1);
    EXPECT_EQ(G(g::var::noControl), 1);
    EXPECT_EQ(G(g::var::dUp), 0);
    EXPECT_EQ(V(m_keeper, g::var::thankful), 0);
    EXPECT_EQ(G(g::var::currency), 100000);   // the opening press buys nothing
    EXPECT_EQ(V(m_shop, g::var::cursorAt), 2);  // but right already moves
    EXPECT_EQ(V(m_shop, g::var::wfxx), 6);
    // The cursor wraps through the back position.
    const double moves[][3] = {{1, 0, 3}, {1, 0, 0}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& m : moves) {
        Step(0, m[0], m[1]);
        EXPECT_EQ(V(m_shop, g::var::cursorAt), m[2]);
        EXPECT_EQ(V(m_shop, g::var::wfxx), m[0] ? 6 : -6);
    }
}

TEST_F(GameShop, BuyingNeedsThePriceAndEmptiesTheSlot) {
    Step(1);
    ASSERT_EQ(V(m_shop, g::var::speaking), 1);
    const double id = SaleId(m_shop, 1);
    CInstance* item = Instance_IdMap.Find(int32_t(V(m_shop, g::var::casedItem, 1)));
    // One gem short: refused, the keeper puzzled.
    SetG(g::var::currency, Price(1) - 1);
    Step(1);
    EXPECT_EQ(G(g::var::currency), Price(1) - 1);
    EXPECT_EQ(V(m_keeper, g::var::confused), 1);
    EXPECT_EQ(V(m_shop, g::var::thank), 0);
    EXPECT_EQ(Ug(int32_t(id), 1), 0);
    // Exactly the price: bought, with a cancel in the same step dropped.
    SetG(g::var::currency, Price(1));
    Set(m_keeper, g::var::confused, 0);
    Step(1, 0, 0, 1);
    EXPECT_EQ(G(g::var::currency), 0);
    EXPECT_EQ(Ug(int32_t(id), 1), 1);
    EXPECT_EQ(V(m_shop, g::var::saleUg, 1 * kRow + 1), 0);
    EXPECT_FALSE(Alive(item));
    EXPECT_EQ(V(m_keeper, g::var::thankful), 1);
    EXPECT_EQ(V(m_shop, g::var::thank), 1);
    EXPECT_EQ(G(g::var::padCancel), 0);
    EXPECT_EQ(V(m_shop, g::var::speaking), 1);
    // The sold-out slot: nothing bought, a puzzled keeper.
    SetG(g::var::currency, 100000);
    Set(m_keeper, g::var::confused, 0);
    Step(1);
    EXPECT_EQ(G(g::var::currency), 100000);
    EXPECT_EQ(V(m_keeper, g::var::confused), 1);
    // Back after a purchase: the farewell, and the list closes in that step.
    Step(0, 0, 1);
    ASSERT_EQ(V(m_shop, g::var::cursorAt), 0);
    // Up on back after a purchase brings the farewell, clears thank, closes the list and returns
    // control.
    Step(1);
    EXPECT_EQ(V(m_keeper, g::var::goodbye), 1);
    EXPECT_EQ(V(m_shop, g::var::thank), 0);
    EXPECT_EQ(V(m_shop, g::var::speaking), 0);
    EXPECT_EQ(V(m_shop, g::var::active), 0);
    EXPECT_EQ(V(m_shop, g::var::menuState), 0);
    EXPECT_EQ(G(g::var::noControl), 0);
    // Cancel without a purchase: no farewell.
    Set(m_keeper, g::var::goodbye, 0);
    Step(1);
    Step(0, 0, 0, 1);
    EXPECT_EQ(V(m_shop, g::var::speaking), 0);
    EXPECT_EQ(V(m_keeper, g::var::goodbye), 0);
}

TEST_F(GameShop, TheKeeperReactsAndReturnsToIdle) {
    // Idle: facing the counter with the player in front, annoyed at his x or behind.
    SetG(g::var::plx, 200);
    RunEvent(c::vnx_Object_shopKeeper_Step_0, m_keeper);
    EXPECT_EQ(B(m_keeper, "sprite_index"), g::sprite::sprShopKeeper);
    EXPECT_FLOAT_EQ(B(m_keeper, "image_speed"), 0.09f);
    // At exactly his x: the angry sprite, held still, with a blink alarm of 20 to 60. Alarm 0
    // shows frame 1 and sets alarm 1 to 5.
    SetG(g::var::plx, B(m_keeper, "x"));
    RunEvent(c::vnx_Object_shopKeeper_Step_0, m_keeper);
    EXPECT_EQ(B(m_keeper, "sprite_index"), g::sprite::sprShopKeeperAngry);
    EXPECT_EQ(B(m_keeper, "image_speed"), 0);
    const double blink = B(m_keeper, "alarm", 0);
    EXPECT_TRUE(blink >= 20 && blink <= 60);
    RunEvent(c::vnx_Object_shopKeeper_Alarm_0, m_keeper);
    EXPECT_EQ(B(m_keeper, "image_index"), 1);
    EXPECT_EQ(B(m_keeper, "alarm", 1), 5);
    // A purchase plays to its last frame and holds it for 60 steps.
    SetG(g::var::plx, 200);
    // thankful 1 overrides confused, which is cleared, and the cheering sprite plays at 0.4.
    Set(m_keeper, g::var::thankful, 1);
    Set(m_keeper, g::var::confused, 1);  // lost under the purchase
    SetB(m_keeper, "image_index", 0);
    RunEvent(c::vnx_Object_shopKeeper_Step_0, m_keeper);
    EXPECT_EQ(B(m_keeper, "sprite_index"), g::sprite::sprShopKeeperYay);
    EXPECT_FLOAT_EQ(B(m_keeper, "image_speed"), 0.4f);
    EXPECT_EQ(V(m_keeper, g::var::confused), 0);
    // At frame 4.2 or later, thankful becomes 2, the animation stops, and alarm 2 holds for 60
    // steps.
    SetB(m_keeper, "image_index", 4.2);
    RunEvent(c::vnx_Object_shopKeeper_Step_0, m_keeper);
    EXPECT_EQ(V(m_keeper, g::var::thankful), 2);
    EXPECT_EQ(B(m_keeper, "alarm", 2), 60);
    EXPECT_EQ(B(m_keeper, "image_speed"), 0);
    // The farewell waves for 240 steps; the alarm ends every reaction.
    Set(m_keeper, g::var::thankful, 0);
    // goodbye 1 shows the waving sprite, becomes 2 and sets alarm 2 to 240. Alarm 2 then clears
    // goodbye.
    Set(m_keeper, g::var::goodbye, 1);
    RunEvent(c::vnx_Object_shopKeeper_Step_0, m_keeper);
    EXPECT_EQ(B(m_keeper, "sprite_index"), g::sprite::sprShopKeeperBye);
    EXPECT_EQ(V(m_keeper, g::var::goodbye), 2);
    EXPECT_EQ(B(m_keeper, "alarm", 2), 240);
    RunEvent(c::vnx_Object_shopKeeper_Alarm_2, m_keeper);
    EXPECT_EQ(V(m_keeper, g::var::goodbye), 0);
    // Puzzled, in the water area at half speed.
    SetG(g::var::area, 3);
    Set(m_keeper, g::var::confused, 1);
    RunEvent(c::vnx_Object_shopKeeper_Step_0, m_keeper);
    EXPECT_EQ(B(m_keeper, "sprite_index"), g::sprite::sprShopKeeperHuh);
    EXPECT_FLOAT_EQ(B(m_keeper, "image_speed"), 0.1f);
    // Walking behind him clears a reaction at once.
    SetG(g::var::plx, B(m_keeper, "x") + 1);
    RunEvent(c::vnx_Object_shopKeeper_Step_0, m_keeper);
    EXPECT_EQ(V(m_keeper, g::var::confused), 0);
    // Air on contact, never above 100.
    for (auto [before, after] : {std::pair{50.0, 51.0}, {99.5, 100.0}, {100.0, 100.0}, {120.0, 100.0}}) {
        SetG(g::var::oxygen, before);
        RunEvent(c::vnx_Object_shopKeeper_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, m_keeper, m_player);
        EXPECT_EQ(G(g::var::oxygen), after) << before;
    }
}

// ---- upgrade pickups ---------------------------------------------------------------------------------

TEST_F(GamePickups, AnUpgradePickupShowsItsIconAndGivesItsUpgrade) {
    CInstance* player = Make(g::object::objPlayer_n, 120, 300);
    CInstance* pickup = Make(g::object::objObtainableUg, 120, 300);
    // Before any step the pickup shows sUgGravSuit frame 1. Each step sets the sprite to the icon
    // in column 2 of whichUg's row.
    EXPECT_EQ(B(pickup, "sprite_index"), g::sprite::sUgGravSuit);
    EXPECT_EQ(B(pickup, "image_index"), 1);
    Set(pickup, g::var::whichUg, 13);
    RunEvent(c::vnx_Object_objObtainableUg_Step_0, pickup);
    EXPECT_EQ(B(pickup, "sprite_index"), g::sprite::sUgApple);
    EXPECT_EQ(B(pickup, "image_index"), 1);
    Set(pickup, g::var::whichUg, 9);
    RunEvent(c::vnx_Object_objObtainableUg_Step_0, pickup);
    EXPECT_EQ(B(pickup, "sprite_index"), g::sprite::sUgDrone);
    // Touching gains the upgrade, so row 9 raises pugDrone, and removes the pickup.
    RunEvent(c::vnx_Object_objObtainableUg_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, pickup, player);
    EXPECT_FALSE(Alive(pickup));
    EXPECT_EQ(G(g::var::pugDrone), 1);
    // The random one keeps only rows still below their maximum, else a rice ball.
    for (int n = 0; n < 40; ++n) {
        CInstance* random = Make(g::object::objObtainableUgRandom, 120, 300);
        const double id = V(random, g::var::whichUg);
        EXPECT_TRUE(id >= 0 && id <= 22 && id != 9 && id != 2 && id != 19 && id != 21) << id;
        CallBuiltinNamed("instance_destroy", {Rv(random->id)});
    }
    // With all rows held, it falls back to row 100 after tries reaches 51.
    for (int32_t id = 0; id <= 22; ++id) SetG(g::var::ug, 1, id * kRow + 1);
    CInstance* fallback = Make(g::object::objObtainableUgRandom, 120, 300);
    EXPECT_EQ(V(fallback, g::var::whichUg), 100);
    EXPECT_EQ(V(fallback, g::var::tries), 51);
}

// ---- the hostile shopkeeper ----------------------------------------------------------------------------

TEST_F(GamePickups, TheHostileKeeperWaitsHopsTurnsAtWallsAndSlamsInFront) {
    SetG(g::var::maxgrav, 7);
    SetG(g::var::plx, 400);
    SetG(g::var::ply, 0);  // far above
    // Creation gives 600 hp, 50 money, and a hop of ysp -4 with xsp 0.375 toward the player on its
    // right (xscale 1). alarm 0 is 10.
    CInstance* keeper = Make(g::object::shopKeeperEnemy, 304, 208);
    EXPECT_EQ(V(keeper, g::var::ehp), 600);
    EXPECT_EQ(V(keeper, g::var::money), 50);
    EXPECT_EQ(V(keeper, g::var::ysp), -4);  // the creation hop toward the player
    EXPECT_EQ(V(keeper, g::var::xsp), 0.375);
    EXPECT_EQ(B(keeper, "image_xscale"), 1);
    EXPECT_EQ(B(keeper, "alarm", 0), 10);
    const double y = B(keeper, "y");
    // With the player about 208 above, it stays inactive and does not move.
    RunEvent(c::vnx_Object_shopKeeperEnemy_Step_0, keeper);
    EXPECT_EQ(V(keeper, g::var::active), 0);
    EXPECT_EQ(B(keeper, "y"), y);  // frozen, the hop pending
    // With the player 95 above, it activates. The next step moves it up 3.8, its ysp of -4 less
    // 0.2.
    SetG(g::var::ply, y - 95);
    RunEvent(c::vnx_Object_shopKeeperEnemy_Step_0, keeper);
    EXPECT_EQ(V(keeper, g::var::active), 1);
    RunEvent(c::vnx_Object_shopKeeperEnemy_Step_0, keeper);
    EXPECT_NEAR(B(keeper, "y"), y - 3.8, 1e-4);
    // A wall ahead: it turns back at full speed while running, at 0.8 while leaping.
    for (auto [attacking, after] : {std::pair{0.0, -1.5}, {1.0, -1.2}}) {
        CInstance* runner = Make(g::object::shopKeeperEnemy, 504, 300);
        Set(runner, g::var::active, 1);
        Set(runner, g::var::attacking, attacking);
        Set(runner, g::var::xsp, 1.5);
        Set(runner, g::var::ysp, 0);
        Set(runner, g::var::ugrav, 0);
        CInstance* wall = Wall(B(runner, "x") + 17, B(runner, "y"));
        RunEvent(c::vnx_Object_shopKeeperEnemy_Step_0, runner);
        EXPECT_NEAR(V(runner, g::var::xsp), after, 1e-9);
        CallBuiltinNamed("instance_destroy", {Rv(wall->id)});
        CallBuiltinNamed("instance_destroy", {Rv(runner->id)});
    }
    // Landing from a leap: the slam's hit box 24 in front and 10 below, 8 damage.
    CInstance* slammer = Make(g::object::shopKeeperEnemy, 600, 400);
    // Landing on a block 16 below while leaping and facing left sets grounded 1 and landed 2. It
    // makes a hit instance 24 in front (x - 24) and 10 below, with 8 damage and the staff-hit
    // sprite, whose id is stored in myBullet.
    Wall(B(slammer, "x"), B(slammer, "y") + 16);
    Set(slammer, g::var::active, 1);
    Set(slammer, g::var::attacking, 1);
    Set(slammer, g::var::landed, 0);
    Set(slammer, g::var::xsp, -1.5);
    Set(slammer, g::var::ysp, 0);
    SetB(slammer, "image_xscale", -1);
    RunEvent(c::vnx_Object_shopKeeperEnemy_Step_0, slammer);
    EXPECT_EQ(V(slammer, g::var::grounded), 1);
    EXPECT_EQ(V(slammer, g::var::landed), 2);
    CInstance* hit = Instance_IdMap.Find(int32_t(V(slammer, g::var::myBullet)));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(B(hit, "x"), B(slammer, "x") - 24);
    EXPECT_EQ(B(hit, "y"), B(slammer, "y") + 10);
    EXPECT_EQ(V(hit, g::var::bdmg), 8);
    EXPECT_EQ(B(hit, "sprite_index"), g::sprite::sprFxStaffHit);
    // The slam ends at frame 9: running again with a new decision pending.
    SetB(slammer, "image_index", 9);
    RunEvent(c::vnx_Object_shopKeeperEnemy_Step_0, slammer);
    EXPECT_EQ(V(slammer, g::var::attacking), 0);
    EXPECT_EQ(V(slammer, g::var::xsp), -1.5);
    const double wait = B(slammer, "alarm", 0);
    EXPECT_TRUE(wait >= 4 && wait <= 60) << wait;
}

TEST_F(GamePickups, TheHostileKeeperHurtsOrBouncesThePlayerAndDropsGemsWhenShotDown) {
    SetG(g::var::maxgrav, 7);
    CInstance* player = Make(g::object::objPlayer_n, 40, 40);
    CInstance* keeper = Make(g::object::shopKeeperEnemy, 304, 208);
    SetG(g::var::playerHp, 4);
    SetG(g::var::playerDamaged, 0);
    // With the player 8 above the keeper's y, the player is hurt, 4 down to 2.
    SetG(g::var::ply, B(keeper, "y") - 8);
    RunEvent(c::vnx_Object_shopKeeperEnemy_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, keeper, player);
    EXPECT_EQ(G(g::var::playerHp), 2);
    SetG(g::var::playerHp, 4);
    SetG(g::var::playerDamaged, 0);
    // At 9 above, the touch counts as from above: no damage, and the player bounces at -3.5.
    SetG(g::var::ply, B(keeper, "y") - 9);
    RunEvent(c::vnx_Object_shopKeeperEnemy_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf, keeper, player);
    EXPECT_EQ(G(g::var::playerHp), 4);
    EXPECT_EQ(V(player, g::var::ysp), -3.5);
    // Shot down: 50 worth of gems where it fell.
    DestroyAll(g::object::objCurrency);
    // At ehp 0 while active, the keeper is removed and leaves 50 in gems. By the spawn rule, 50 is
    // five large gems of 10.
    Set(keeper, g::var::active, 1);
    Set(keeper, g::var::ehp, 0);
    RunEvent(c::vnx_Object_shopKeeperEnemy_Step_0, keeper);
    EXPECT_FALSE(Alive(keeper));
    int worth = 0;
    for (CInstance* gem : All(g::object::objCurrency)) worth += int(V(gem, g::var::getAmount));
    EXPECT_EQ(worth, 50);
    EXPECT_EQ(CountOf(g::object::objCurrency), 5);
}

// The heart of a reached goal is granted once: a heal taken in the choice that
// follows (a healing upgrade, or the fallback offer) keeps its hit points over
// the next steps of the phase instead of falling back to arrival + 1.
TEST_F(GamePickups, TheHeartGoalIsGrantedOnceAndAHealTakenAfterItStays) {
    struct Case {
        // YOUTH (6) heals 1, from 3 to 4. APPLE (13) heals 4 from 3, held at the maximum 6.
        double offer;      // the upgrade put under the cursor
        double hpAfter;    // hit points once it is taken
    } const cases[] = {{6, 4}, {13, 6}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.offer);
        CInstance* screen = ResultScreen(2);
        SetG(g::var::levelUp, 2);
        SetG(g::var::heartGoal, 1);
        SetG(g::var::playerHp, 2);
        SetG(g::var::playerHpMax, 6);
        // 32000 is kRow, so this clears the row's count column.
        SetG(g::var::ug, 0, int32_t(cs.offer) * 32000 + 1);  // not held yet
        Set(screen, g::var::wasHeartGoal, 1);
        Set(screen, g::var::heartReceived, 0);
        Set(screen, g::var::playerHpMem, 2);
        Set(screen, g::var::next, 4);
        // Arriving with 2 hp and a reached goal gives 3.
        RunScript(c::vnx_Script_scrResult, screen);
        EXPECT_EQ(G(g::var::playerHp), 3);
        Set(screen, g::var::inputWait, 0);
        // Puts the case's offer under the cursor, replacing the drawn one.
        Set(screen, g::var::levelUg, cs.offer, int32_t(V(screen, g::var::cursorAt)));
        SetG(g::var::dUp, 1);
        RunScript(c::vnx_Script_scrResult, screen);
        EXPECT_EQ(G(g::var::playerHp), cs.hpAfter);
        // The choice stays open (a second level-up is pending): more steps of phase 4.
        for (int step = 0; step < 5; ++step) {
            RunScript(c::vnx_Script_scrResult, screen);
            EXPECT_EQ(G(g::var::playerHp), cs.hpAfter) << step;
            EXPECT_EQ(V(screen, g::var::next), 4);
        }
        CallBuiltinNamed("instance_destroy", {Rv(screen->id)});
    }
}

// ---- the shop: stock draws, music, voices and the panel --------------------------------------------

namespace {

// A scripted irandom_range: answers from a queue (then the low bound) and logs
// the bounds of every draw.
std::vector<double> g_draws;
std::vector<std::pair<double, double>> g_drawBounds;
// Logs the bounds of every irandom_range call. It answers the next queued value, or the low bound
// once the queue is empty.
void ScriptedDraw(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_drawBounds.push_back({args[0].ToReal(), args[1].ToReal()});
    double v = args[0].ToReal();
    // Takes from the front, so answers come out in the order they were queued.
    if (!g_draws.empty()) v = g_draws.front(), g_draws.erase(g_draws.begin());
    result.SetReal(v);
}
// Gain changes and stops of the shop's music voice; every voice started.
struct SGain {
    double voice, gain, ms;
};
// Every audio_sound_gain call, logged as (voice, gain, milliseconds).
std::vector<SGain> g_gains;
std::vector<double> g_stops, g_started;
void RecordGain(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_gains.push_back({args[0].ToReal(), args[1].ToReal(), args[2].ToReal()});
    result.SetReal(0);
}
void RecordStop(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_stops.push_back(args[0].ToReal());
    result.SetReal(0);
}
// Answers 1 for any sound asked about.
void AlwaysPlaying(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(1); }
// Logs the sound started and returns 7000 plus the number of starts, so each start gets its own
// voice number.
void RecordStart(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    g_started.push_back(args[0].ToReal());
    result.SetReal(7000 + double(g_started.size()));
}

}  // namespace

// Slot 3 is drawn once and then at least once more until it differs from the
// two others: a first draw that already differs is still drawn again.
TEST_F(GamePickups, TheShopsThirdSlotIsDrawnAtLeastTwice) {
    // Routes the game's irandom_range calls to ScriptedDraw.
    Function_Replace("irandom_range", &ScriptedDraw);
    SetG(g::var::area, 1);
    SetG(g::var::playerHp, 4);
    struct Case {
        // Case 3: slot 1 draws 100 and slot 2 draws 102. Slot 3 draws 102 (equal to slot 2), 102
        // again, then 103, three draws in 102 to 105. Case 4: slot 2's 101 repeats slot 1 and is
        // redrawn as 102. Slot 3 then draws 105, then 102 (equal to slot 2), then 103.
        std::vector<double> draws;  // slot 1, slot 2 (and redraws), slot 3 ...
        double third;
        int thirdDraws;
    } const cases[] = {
        {{101, 100, 104, 105}, 105, 2},
        {{101, 100, 104, 104}, 104, 2},
        {{100, 102, 102, 102, 103}, 103, 3},
        {{101, 101, 102, 105, 102, 103}, 103, 3},  // slot 2 redrawn once first
    };
    for (const Case& k : cases) {
        g_draws = k.draws;
        g_drawBounds.clear();
        CInstance* shop = Make(g::object::Shop, 240, 400);
        EXPECT_EQ(SaleId(shop, 3), k.third);
        int third = 0;
        // Only slot 3 draws with bounds (102, 105); slots 1 and 2 draw from 100 to 101 and 100 to
        // 103.
        for (const auto& b : g_drawBounds) third += b == std::pair{102.0, 105.0} ? 1 : 0;
        EXPECT_EQ(third, k.thirdDraws);
        for (int32_t object : {g::object::Shop, g::object::shopTable, g::object::shopCase, g::object::shopKeeper,
                               g::object::objInvisWall, g::object::objObtainableUg})
            DestroyAll(object);
    }
}

// The shop's music: heard only in a time stop once the player came within 160
// pixels, at full gain in view and 0.3 outside, silent with the music option
// off; muted at once when time runs; stopped at the room's end and when culled.
TEST_F(GameShop, TheShopMusicFollowsTheTimeStopTheViewAndTheOption) {
    // Replaces the gain, stop and is-playing calls, so the shop's music handling can be read from
    // the logs.
    Function_Replace("audio_sound_gain", &RecordGain);
    Function_Replace("audio_stop_sound", &RecordStop);
    Function_Replace("audio_is_playing", &AlwaysPlaying);
    const double radio = V(m_shop, g::var::radio);
    const double camera = CallBuiltinNamed("view_get_camera", {Rv(0)}).ToReal();
    // Returns the latest gain call on the shop's own voice, or all -1 when there is none.
    auto LastGain = [&]() {
        for (auto it = g_gains.rbegin(); it != g_gains.rend(); ++it)
            if (it->voice == radio) return *it;
        return SGain{-1, -1, -1};
    };
    struct Case {
        double timeStop, noBgm, viewY, gain, ms;
    } const cases[] = {
        {1, -1, 100, 1, 100},    // the shop (y 200) inside the view
        {1, -1, 1000, 0.3, 100}, // outside the view
        {1, 1, 100, 0, 100},     // the music option off
        {0, -1, 100, 0, 0},      // time runs again: muted at once
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.gain);
        SetG(g::var::pTimeStop, k.timeStop);
        SetG(g::var::noBgm, k.noBgm);
        CallBuiltinNamed("camera_set_view_pos", {Rv(camera), Rv(160), Rv(k.viewY)});
        g_gains.clear();
        // One shop step per case, with the player standing at the shop.
        Step(0);
        const SGain last = LastGain();
        EXPECT_EQ(last.gain, k.gain);
        EXPECT_EQ(last.ms, k.ms);
    }
    // After time ran again, shopBgm is 0.
    EXPECT_EQ(V(m_shop, g::var::shopBgm), 0);
    // Far from the player in a time stop nothing is heard.
    SetG(g::var::plx, 240 + 161);
    SetG(g::var::pTimeStop, 1);
    g_gains.clear();
    Step(0);
    EXPECT_EQ(LastGain().voice, -1);
    // The room's end stops the voice; so does the cull once the view has passed.
    g_stops.clear();
    // Other event 5 stops exactly the shop's voice, once.
    RunEvent(c::vnx_Object_Shop_Other_5, m_shop);
    EXPECT_EQ(g_stops, (std::vector<double>{radio}));
    g_stops.clear();
    // In rmMain a fresh shop is made. The camera-parent instances are destroyed so the view stays
    // where it is set, then the view moves to y 600, past the shop at 200. Step_2 then stops the
    // voice and removes the shop.
    CallBuiltinNamed("room_goto", {Rv(g::room::rmMain)});
    Frames(1);
    ASSERT_EQ(Room_CurrentIndex, g::room::rmMain);
    CInstance* shop = Make(g::object::Shop, 240, 200);
    const double voice = V(shop, g::var::radio);
    for (CInstance* cam : All(g::object::parentCamera)) CallBuiltinNamed("instance_destroy", {Rv(cam->id)});
    CallBuiltinNamed("camera_set_view_pos", {Rv(camera), Rv(160), Rv(600)});
    g_stops.clear();
    RunEvent(c::vnx_Object_Shop_Step_2, shop);
    EXPECT_EQ(g_stops, (std::vector<double>{voice}));
    EXPECT_FALSE(Alive(shop));
}

// The keeper's voices: one when the shop comes into view, one when the player
// passes behind him (each once per entry), and a purchase's thanks on the
// merchant channel with the battery sound on the UI channel.
TEST_F(GameShop, TheKeeperSpeaksOnItsChannels) {
    Function_Replace("audio_play_sound", &RecordStart);
    const double camera = CallBuiltinNamed("view_get_camera", {Rv(0)}).ToReal();
    auto Count = [](double sound) { return int(std::count(g_started.begin(), g_started.end(), sound)); };
    // The view is moved away and one step is run, so the shop starts out of view. The log is
    // cleared after that.
    CallBuiltinNamed("camera_set_view_pos", {Rv(camera), Rv(160), Rv(1000)});
    Step(0);
    g_started.clear();
    // Back in view, two steps give one in-range voice.
    CallBuiltinNamed("camera_set_view_pos", {Rv(camera), Rv(160), Rv(100)});
    Step(0);
    Step(0);
    EXPECT_EQ(Count(g::sound::sfxSkInRange), 1);
    // keeperx + 1 puts the player behind him. Two steps give one anger voice.
    SetG(g::var::plx, V(m_shop, g::var::keeperx) + 1);
    Step(0);
    Step(0);
    EXPECT_EQ(Count(g::sound::sfxSkAnger), 1);
    // Back in front and then behind again gives a second anger voice.
    SetG(g::var::plx, V(m_shop, g::var::keeperx));
    Step(0);
    SetG(g::var::plx, V(m_shop, g::var::keeperx) + 1);
    Step(0);
    EXPECT_EQ(Count(g::sound::sfxSkAnger), 2);
    // A purchase in slot 1.
    SetG(g::var::plx, 240);
    Step(1);
    ASSERT_EQ(V(m_shop, g::var::active), 1);
    SetG(g::var::currency, Price(1));
    g_started.clear();
    Step(1);
    EXPECT_EQ(Count(g::sound::sfxSkThankCheerful), 1);
    EXPECT_EQ(Count(g::sound::sfxShopBuyBtry), 1);
    EXPECT_EQ(G(g::var::OLchannel, 3), g::sound::sfxSkThankCheerful);  // "merchant"
    EXPECT_EQ(G(g::var::OLchannel, 8), g::sound::sfxShopBuyBtry);      // "UI"
}

namespace {
// Draws of the shop's panel: sprites as (sprite, frame, x, y), texts as (text, x, y, colour).
struct SPanelDraw {
    // "sprite", "sprite_ext" or the text drawn, so texts are found by their content.
    std::string what;
    std::vector<double> args;
    double colour;
};
// Every draw call logged in order by the functions below.
std::vector<SPanelDraw> g_panel;
// The colour most recently set. Each logged draw records the value current at its call.
double g_panelColour = 0;
// Records every argument of draw_sprite as a real, so the entries are sprite, frame, x and y.
void PanelSprite(SValue& r, CInstance*, CInstance*, int argc, SValue* args) {
    SPanelDraw d{"sprite", {}, g_panelColour};
    for (int i = 0; i < argc; ++i) d.args.push_back(args[i].ToReal());
    g_panel.push_back(d), r.SetReal(0);
}
void PanelSpriteExt(SValue& r, CInstance*, CInstance*, int argc, SValue* args) {
    SPanelDraw d{"sprite_ext", {}, g_panelColour};
    for (int i = 0; i < argc; ++i) d.args.push_back(args[i].ToReal());
    g_panel.push_back(d), r.SetReal(0);
}
void PanelColour(SValue& r, CInstance*, CInstance*, int, SValue* args) { g_panelColour = args[0].ToReal(), r.SetReal(0); }
// draw_text takes x, y and text. The text becomes the entry's name, and x and y its arguments.
void PanelText(SValue& r, CInstance*, CInstance*, int, SValue* args) {
    g_panel.push_back({TextOf(args[2]), {args[0].ToReal(), args[1].ToReal()}, g_panelColour});
    r.SetReal(0);
}
}  // namespace

// The panel of the open buy list: the item's icon, name, price (red when the
// gems do not reach it) and description centred in the view, the arrow over
// the case; the back text at the back position, the sold-out text for an
// emptied slot; nothing while the list is closed.
TEST_F(GameShop, ThePanelShowsTheHighlightedSlot) {
    Function_Replace("draw_sprite", &PanelSprite);
    Function_Replace("draw_sprite_ext", &PanelSpriteExt);
    Function_Replace("draw_set_colour", &PanelColour);
    Function_Replace("draw_text", &PanelText);
    const double camera = CallBuiltinNamed("view_get_camera", {Rv(0)}).ToReal();
    CallBuiltinNamed("camera_set_view_pos", {Rv(camera), Rv(160), Rv(100)});
    // With camera height 284 and the view top at 100, boxy = 100 + 142 - 85 = 157.
    SetG(g::var::g_cameraHeight, 284);
    auto SetText = [&](int32_t slot, const char* text, int32_t index = ARRAY_INDEX_NONE) {
        const SValue v = SValue::String(text);
        Variable_SetValue(m_shop, 100000 + slot, index, &v);
    };
    SetText(g::var::localItemName, "NAME", 1);
    // Arguments of the first draw_sprite call of `sprite`, or an empty list when there is none.
    auto Sprite = [](double sprite) {
        for (const SPanelDraw& d : g_panel)
            if (d.what == "sprite" && d.args[0] == sprite) return d.args;
        return std::vector<double>{};
    };
    // Whether `text` was drawn at `y` in colour 16777215, the colour the price check treats as
    // white.
    auto TextAt = [](const std::string& text, double y) {
        for (const SPanelDraw& d : g_panel)
            if (d.what == text && d.args[1] == y && d.colour == 16777215) return true;
        return false;
    };
    // Closed: only the counter (and no panel).
    g_panel.clear();
    // While the list is closed, no description box is drawn.
    RunEvent(c::vnx_Object_Shop_Draw_0, m_shop);
    EXPECT_TRUE(Sprite(g::sprite::sprShopDesc).empty());
    // Open on slot 1 with too few gems, then with enough.
    Step(1);
    ASSERT_EQ(V(m_shop, g::var::menuState), 1);
    const double boxy = 100 + 284 / 2 - 85;
    // The price text is the integer price followed by " G".
    const std::string price = std::to_string(int(Price(1))) + " G";
    for (double gems : {Price(1) - 1, Price(1)}) {
        SCOPED_TRACE(gems);
        SetG(g::var::currency, gems);
        // wfxx is set by right and left presses. It is cleared before each draw.
        Set(m_shop, g::var::wfxx, 0);
        g_panel.clear();
        RunEvent(c::vnx_Object_Shop_Draw_0, m_shop);
        // The description box is drawn at (160, boxy), at the view's x.
        EXPECT_EQ(Sprite(g::sprite::sprShopDesc), (std::vector<double>{double(g::sprite::sprShopDesc), 0, 160, boxy}));
        // The arrow shows frame 1 at case 1's x (tablex - 19 = 285) and 28 above the shop's y, at
        // 172.
        const std::vector<double> arrow = Sprite(g::sprite::sprShopArrowS);
        ASSERT_EQ(arrow.size(), 4u);
        EXPECT_EQ(arrow[1], 1);
        EXPECT_EQ(arrow[2], V(m_shop, g::var::tablex) - 19);
        EXPECT_EQ(arrow[3], 200 - 28);
        // The icon of slot 1's row is drawn at (240, boxy + 36), the name at boxy + 12 and the
        // price at boxy + 54.
        const double icon = Ug(int32_t(SaleId(m_shop, 1)), 2);
        EXPECT_EQ(Sprite(icon), (std::vector<double>{icon, 0, 240, boxy + 36}));
        EXPECT_TRUE(TextAt("NAME", boxy + 12));
        // The price is red when the gems fall short, else white.
        int red = 0, white = 0;
        for (const SPanelDraw& d : g_panel) {
            if (d.what != price || d.args[1] != boxy + 54) continue;
            red += d.colour == 255 ? 1 : 0;
            white += d.colour == 16777215 ? 1 : 0;
        }
        EXPECT_EQ(red > 0, gems < Price(1));
        EXPECT_EQ(white > 0, gems >= Price(1));
    }
    // The back position: the arrow turned to point left and the back text.
    Set(m_shop, g::var::cursorAt, 0);
    SetText(g::var::txtBack, "BACK");
    g_panel.clear();
    RunEvent(c::vnx_Object_Shop_Draw_0, m_shop);
    bool turned = false;
    for (const SPanelDraw& d : g_panel)
        turned = turned || (d.what == "sprite_ext" && d.args[0] == g::sprite::sprShopArrow && d.args[6] == 270);
    EXPECT_TRUE(turned);
    EXPECT_TRUE(TextAt("BACK", boxy + 36));
    // A sold-out slot shows the sold-out text and no icon.
    Set(m_shop, g::var::cursorAt, 2);
    Set(m_shop, g::var::saleUg, 0, 2 * kRow + 1);
    SetText(g::var::txtPurchase, "SOLD");
    g_panel.clear();
    RunEvent(c::vnx_Object_Shop_Draw_0, m_shop);
    EXPECT_TRUE(TextAt("SOLD", boxy + 36));
    EXPECT_TRUE(Sprite(Ug(int32_t(SaleId(m_shop, 2)), 2)).empty());
}
