// The gunboots and the level blocks on the headless runner: the gun tables,
// shots, emissions and bursts, the player bullets' wall contact and hits, hit
// memory, casings and explosions; level walls that dress themselves by their
// neighbours, breakable boxes and thin platforms. Stand-in enemies and props
// are plain instances of their parents with a 16 x 16 box.
#include <algorithm>
#include <cmath>
#include <map>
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
using gametest::Rv;
using gametest::Global;
using gametest::SetG;
using gametest::BuiltinId;
using gametest::B;
using gametest::SetB;
using gametest::RunScript;
using gametest::RunEvent;

// Reads a global slot as a real number; the default index ARRAY_INDEX_NONE reads the plain value,
// and an explicit index reads one array element, as the pBulSpecial and bStatName checks do.
double G(int32_t slot, int32_t index = ARRAY_INDEX_NONE) { return Global(slot, index).ToReal(); }
// Reads an instance variable by slot. An unset or undefined value comes back as 0, so a test can
// check a variable the object's own code never wrote (for example a fresh casing's bdmg without
// the leak upgrade) without first giving it a value.
double V(CInstance* instance, int32_t slot, int32_t index = ARRAY_INDEX_NONE) {
    SValue out;
    // The same 100000 offset is added here and in Set, so a value written with Set is the one V
    // reads back.
    Variable_GetOnInstance(instance, 100000 + slot, index, &out);
    return out.Kind() == VALUE_UNSET || out.Kind() == VALUE_UNDEFINED ? 0 : out.ToReal();
}
// Writes a real into an instance variable as a plain value (no array index), using the same slot
// offset as V.
void Set(CInstance* instance, int32_t slot, double value) {
    const SValue v = Rv(value);
    Variable_SetValue(instance, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
// The id of every instance a test made, so that an instance may be asked
// after without touching it once it is gone.
std::map<const CInstance*, int32_t> g_made;
// Creates the object at depth 0 through the builtin, then resolves the returned id to a pointer.
// When the lookup fails the result is nullptr and nothing is recorded, so Alive on such a pointer
// could not be asked.
CInstance* Make(int32_t object, double x, double y) {
    const SValue id = CallBuiltinNamed("instance_create_depth", {Rv(x), Rv(y), Rv(0), Rv(object)});
    CInstance* made = Instance_IdMap.Find(id.ToInt32());
    // Recording the id here is what lets Alive answer for this instance after it is destroyed,
    // since Alive then never reads the instance itself.
    if (made) g_made[made] = made->id;
    return made;
}
// Every live instance of an object (and its children), in creation order.
std::vector<CInstance*> All(int32_t object) {
    std::vector<CInstance*> found;
    // instance_number and instance_find index the live instances of the object, children included.
    // An id that no longer resolves is skipped rather than pushed as null.
    const int n = int(CallBuiltinNamed("instance_number", {Rv(object)}).ToReal());
    for (int i = 0; i < n; ++i)
        if (CInstance* p = Instance_IdMap.Find(CallBuiltinNamed("instance_find", {Rv(object), Rv(i)}).ToInt32())) found.push_back(p);
    // Sorting by id gives a fixed order, so tests can rely on made[0], made.back() and the
    // per-index expectations in the emission cases.
    std::sort(found.begin(), found.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
    return found;
}
bool Alive(const CInstance* instance) {
    const auto made = g_made.find(instance);
    // An instance not made through Make falls back to reading its own id, which is only sound
    // while it still exists.
    const double id = made != g_made.end() ? made->second : instance->id;
    return CallBuiltinNamed("instance_exists", {Rv(id)}).ToBool();
}
// Destroys by id through the builtin, so the object's own destroy handling runs; the tests then
// count what that left behind, such as debris or shards.
void Destroy(CInstance* instance) { CallBuiltinNamed("instance_destroy", {Rv(instance->id)}); }
// A stand-in with a 16 x 16 box centred on its position.
CInstance* Square(int32_t object, double x, double y) {
    CInstance* p = Make(object, x, y);
    // Setting the mask as well as the sprite makes collision checks use the 16 x 16 box, not only
    // the drawing.
    SetB(p, "sprite_index", sprite::mask16);
    SetB(p, "mask_index", sprite::mask16);
    // Enemies snap to the grid when made: put it back where the case wants it.
    SetB(p, "x", x);
    SetB(p, "y", y);
    return p;
}
// The one-shot effects showing this sprite.
std::vector<CInstance*> Effects(double sprite) {
    // Filters every one-shot effect by exact sprite_index equality. The result keeps All's id
    // order, so fx[0] is the earliest matching effect.
    std::vector<CInstance*> out;
    for (CInstance* fx : All(object::parentNoloopFx))
        if (B(fx, "sprite_index") == sprite) out.push_back(fx);
    return out;
}

// Fixture for every test below: it starts the game, empties the room of walls, players and
// bullets, and resets the globals the weapon code reads. It also provides helpers that build a
// shooter and apply a gun row.
class GameWeapons : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        // Pointers from an earlier test may be reused by new instances, so stale ids must not
        // answer Alive.
        g_made.clear();
        Start();
        ASSERT_TRUE(Runner_GameRunning());
        Run_FrameWaiting = false;
        // One frame runs first so the room's own instances exist before the clear-out below looks
        // for them.
        Frames(1);
        // No room's own walls, players or props in the way.
        for (int32_t object : {object::objPlayer_n, object::parentWall, object::parentThinwall, object::parentPBullet})
            for (CInstance* p : All(object)) Destroy(p);
        // A second frame lets the destroyed instances leave before any test counts instances of
        // those objects.
        Frames(1);
        // Reseeding with a fixed value at each start keeps the checks that depend on random
        // choices repeatable, such as casing kick, box gems and limbo shards.
        Reseed(5);
        SetG(var::wallTile, sprite::sprTile1);
        // Each test starts in area 0, with no time stop, no upgrades, no ending and out of water.
        // Tests that need one of these set it themselves.
        for (int32_t slot : {var::area, var::glitchMode, var::pTimeStop, var::pugLasersight, var::pugLeak, var::pugChainReaction,
                             var::lowSpec, var::ending, var::gInWater})
            SetG(slot, 0);
        // A full charge of 8 out of 8 keeps a first shot above the half-charge line, so it plays
        // only the shot sound unless a case lowers stammo.
        SetG(var::ammo, 8);
        SetG(var::stammo, 8);
        // The camera position is captured once. Tests place things relative to m_top so they start
        // inside the view, while ViewTop rereads it wherever the camera may have moved since.
        const SValue camera = CallBuiltinNamed("view_get_camera", {Rv(0)});
        m_top = CallBuiltinNamed("camera_get_view_y", {camera}).ToReal();
        m_left = CallBuiltinNamed("camera_get_view_x", {camera}).ToReal();
        // Clearing the recorded calls makes every RoutineCalls count in a test start from zero
        // after setup.
        g_stubCalls.clear(), g_routineRuns.clear();
    }
    // A shooter: the player object with the state its firing reads.
    CInstance* Shooter(double x, double y) {
        // The shooter is a real player object, so the firing scripts run against the player's own
        // variables, which are then put into a known state below.
        CInstance* p = Make(object::objPlayer_n, x, y);
        // shootLeg starts at -1; each emission offsets its bullets' x by it and then flips its
        // sign. In the emission test the first case therefore expects x 239, the second 241 and
        // the third 239 again.
        Set(p, var::shootLeg, -1);
        Set(p, var::aimAngle, 0);
        Set(p, var::ysp, 0);
        Set(p, var::burstCount, 0);
        Set(p, var::jetFrame, 0);
        Set(p, var::noChargeMsg, 0);
        Set(p, var::nonAuto, 0);
        // What the sound script leaves once a shot sound plays (the sound scripts are stubs here).
        Set(p, var::sndsnd, sound::sfxGunM);
        // The player's position globals are kept equal to the shooter's position.
        SetG(var::plx, x);
        SetG(var::ply, y);
        return p;
    }
    // Sets the gun's type and level globals, then runs the stat update on the controller with both
    // values as arguments. The gun-table test shows this copying one row and column of the tables
    // into the pBul* globals.
    void Gun(double type, double level) {
        SetG(var::pGunType, type);
        SetG(var::pGunLevel, level);
        RunScript(code::vnx_Script_bStatUpdate, FirstOrController(), {Rv(type), Rv(level)});
    }
    // The first controller by id, or nullptr when there is none, in which case the stat update
    // runs with no instance.
    CInstance* FirstOrController() {
        std::vector<CInstance*> c = All(object::objControlerN);
        return c.empty() ? nullptr : c[0];
    }
    // Rereads the camera's top on every call, unlike m_top, which keeps the value from setup.
    static double ViewTop() {
        return CallBuiltinNamed("camera_get_view_y", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
    }
    // Camera top and left captured in SetUp; instance positions in the tests are offsets from
    // these.
    double m_top = 0, m_left = 0;
};

// ---- gun tables ------------------------------------------------------------------------------------

TEST_F(GameWeapons, TheGunTablesApplyOneRowAndColumnToTheCurrentGun) {
    // Before any Gun call the globals already hold the starting gun's name, bullet limit and
    // bullet object, as set up by the game's start.
    EXPECT_EQ(TextOf(Global(var::pBulName)), "MACHINEGUN");
    EXPECT_EQ(G(var::bulletMaxNum), 6);
    EXPECT_EQ(G(var::pBulObject), object::bulletRanged);
    // Each case applies gun `type` at `level` and then reads one global slot. `index` selects an
    // element when the slot is an array, such as the two pBulSpecial entries.
    struct Case {
        double type, level;
        int32_t slot;
        int32_t index;
        double expected;
    } const cases[] = {
        {2, 1, var::pBulBurstRate, ARRAY_INDEX_NONE, 0}, {2, 1, var::pBulBurstAmount, ARRAY_INDEX_NONE, 0},
        {2, 1, var::pBulRof, ARRAY_INDEX_NONE, -12},     {2, 1, var::pBulDamage, ARRAY_INDEX_NONE, 35},
        {2, 1, var::pBulObject, ARRAY_INDEX_NONE, object::bulletLaser},
        {2, 0, var::pBulSprite, ARRAY_INDEX_NONE, sprite::spLaserTrail5},
        {4, 0, var::pBulSp2, ARRAY_INDEX_NONE, 5},       {4, 0, var::pBulDamage, ARRAY_INDEX_NONE, 7},
        {4, 1, var::pBulSp2, ARRAY_INDEX_NONE, 6},       {4, 1, var::pBulDamage, ARRAY_INDEX_NONE, 9},
        {4, 1, var::pBulSpType, ARRAY_INDEX_NONE, 2},    {1, 0, var::pBulSpecial, 0, 5},
        {1, 0, var::pBulSpecial, 1, 4},                  {1, 1, var::pBulBurstAmount, ARRAY_INDEX_NONE, 15},
        {1, 1, var::pBulRecoil, ARRAY_INDEX_NONE, -2},   {1, 0, var::pBulSound, ARRAY_INDEX_NONE, sound::sfxGunS},
        {6, 1, var::aimAngleLimit, ARRAY_INDEX_NONE, 25}, {6, 1, var::aimAngleAccl, ARRAY_INDEX_NONE, 4},
        {6, 0, var::pBulGunSprite, ARRAY_INDEX_NONE, 13}, {5, 1, var::pBulAccuracy, ARRAY_INDEX_NONE, 2},
        {0, 1, var::pBulMuzzle, ARRAY_INDEX_NONE, sprite::sprFxBoingRed}, {0, 1, var::pBulSp3, ARRAY_INDEX_NONE, 0.7},
    };
    // The gun is reapplied for every case, so each expectation reads values written by that case's
    // row alone; the failure message names the type, level and slot.
    for (const Case& c : cases) {
        Gun(c.type, c.level);
        EXPECT_EQ(G(c.slot, c.index), c.expected) << c.type << "/" << c.level << " slot " << c.slot;
    }
    // After gun 6 is applied, switching the stat tables to the other language changes the table
    // entry at index 2 but not pBulName, which was copied from the table when the gun was applied.
    Gun(6, 0);
    EXPECT_EQ(TextOf(Global(var::pBulName)), "NOPPY");
    RunScript(code::vnx_Script_bStatJp, FirstOrController());
    EXPECT_EQ(TextOf(Global(var::bStatName, 2)), "レーザービーム");
    EXPECT_EQ(TextOf(Global(var::pBulName)), "NOPPY") << "the applied gun keeps its copy";
    // No runtime error was raised anywhere in the table updates or the language switch.
    EXPECT_EQ(LastErrorText(), "");
}

// ---- shots and emissions ---------------------------------------------------------------------------

TEST_F(GameWeapons, EmissionsFollowTheGunsPatternFromAlternatingBoots) {
    // Bullets are emitted at (240, m_top + 104), 4 below the shooter, pointing 270.
    CInstance* p = Shooter(240, m_top + 100);
    // Per emitted bullet in id order: its bDir and its x/y offset from the emission point, added
    // on top of the boot offset. Gun 3 fans three bullets at 270, 284 and 256 from one point,
    // while gun 4 sets three parallel bullets side by side, with the outer two 5 to either side
    // and 2 higher.
    struct Case {
        double type;
        std::vector<double> dirs, dx, dy;
    } const cases[] = {
        {0, {270}, {0}, {0}},
        {3, {270, 284, 256}, {0, 0, 0}, {0, 0, 0}},
        {4, {270, 270, 270}, {0, 5, -5}, {0, -2, -2}},
    };
    for (const Case& c : cases) {
        Gun(c.type, 0);
        // Earlier cases' bullets are removed so All sees only this emission.
        for (CInstance* b : All(object::parentPBullet)) Destroy(b);
        // The boot is read before emitting because the emission flips it.
        const double leg = V(p, var::shootLeg);
        RunScript(code::vnx_Script_scrPlayerEmitBullet, p, {Rv(240), Rv(m_top + 104), Rv(270)});
        // Every gun used here emits bulletRanged, so counting that object counts the whole
        // emission.
        std::vector<CInstance*> made = All(object::bulletRanged);
        ASSERT_EQ(made.size(), c.dirs.size()) << c.type;
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(V(made[i], var::bDir), c.dirs[i]) << c.type << " " << i;
            EXPECT_EQ(B(made[i], "x"), 240 + leg + c.dx[i]) << c.type << " " << i;
            EXPECT_EQ(B(made[i], "y"), m_top + 104 + c.dy[i]) << c.type << " " << i;
        }
        EXPECT_EQ(V(p, var::shootLeg), -leg) << "the next emission comes from the other boot";
        // myBullet ends up holding the last bullet of the emission, which is the highest id in the
        // sorted list.
        EXPECT_EQ(V(p, var::myBullet), made.back()->id);
    }
}

// Each case fires one full shot with scrPlayerShootN and checks every side effect together:
// bullets, one casing, charge, recoil, alarm 2, nonAuto, the shot delay and the fired flag, texts
// and sounds.
TEST_F(GameWeapons, AShotSpendsChargeRecoilsDropsACasingAndEmptiesTheGun) {
    CInstance* p = Shooter(240, m_top + 100);
    // stammo and ysp are the state before the shot, and the After fields the state after it.
    // alarm2 is the player's alarm 2 right after the shot, and risingTexts counts calls to the
    // rising-text script.
    struct Case {
        double type, level, stammo, ysp;
        size_t bullets;
        double stammoAfter, yspAfter, alarm2, nonAuto;
        int risingTexts;
    } const cases[] = {
        {0, 0, 1, 2, 1, 0, 0, 7, 1, 1},         // emptied by this shot: smoke, text, sound, nonAuto
        {0, 0, 8, 2, 1, 7, 0, 7, 0, 0},         // the machine gun stops a fall
        {1, 0, 3, 2, 8, 0, -1.4, 20, 1, 1},     // the shotgun's 1 + 7 and no charge below 0
        {1, 0, 8, -3, 8, 3, -3, 20, 1, 0},      // recoil never slows a rise
        {1, 1, 8, 0, 16, 3, -2, 15, 1, 0},      // level 1: 16 bullets in one step
        {5, 0, 8, 1, 1, 5, 0, 13, 1, 0},        // the burst's follow-ups come later
    };
    for (const Case& c : cases) {
        Gun(c.type, c.level);
        for (CInstance* b : All(object::parentPBullet)) Destroy(b);
        // These values are reset per case because the previous case's shot left them changed;
        // nonAuto and noChargeMsg in particular would otherwise carry over.
        SetG(var::stammo, c.stammo);
        Set(p, var::ysp, c.ysp);
        Set(p, var::nonAuto, 0);
        Set(p, var::noChargeMsg, 0);
        Set(p, var::burstCount, 0);
        // Recorded calls are cleared per case so the text and sound counts belong to this shot
        // alone.
        g_stubCalls.clear(), g_routineRuns.clear();
        RunScript(code::vnx_Script_scrPlayerShootN, p);
        EXPECT_EQ(All(object::bulletRanged).size(), c.bullets) << c.type;
        // Exactly one casing per shot, even for the 16-bullet shotgun case.
        EXPECT_EQ(All(object::bulletCasing).size(), 1u) << c.type;
        EXPECT_EQ(G(var::stammo), c.stammoAfter) << c.type;
        EXPECT_NEAR(V(p, var::ysp), c.yspAfter, 1e-9) << c.type;
        EXPECT_EQ(B(p, "alarm", 2), c.alarm2) << c.type;
        EXPECT_EQ(V(p, var::nonAuto), c.nonAuto) << c.type;
        // Every shot leaves shotDelay at 1 and pFired at 1, whatever the gun.
        EXPECT_EQ(V(p, var::shotDelay), 1);
        EXPECT_EQ(G(var::pFired), 1);
        EXPECT_EQ(RoutineCalls("vnx_Script_scrRisingText"), c.risingTexts) << c.type;
        // One shot sound however many bullets, and the low-charge notice at half the charge or less.
        EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), c.stammo / 8 <= 0.5 ? 2 : 1) << c.type;
    }
}

TEST_F(GameWeapons, TheEmptyGunClicksAndSaysSoOnce) {
    // Charge starts at 0, so every press below goes down the empty-gun path.
    CInstance* p = Shooter(240, m_top + 100);
    SetG(var::stammo, 0);
    const struct {
        double ysp, after;
    } presses[] = {{5, 3}, {-4, -4}};
    for (const auto& press : presses) {
        Set(p, var::ysp, press.ysp);
        RunScript(code::vnx_Script_scrPlayerShootN, p);
        EXPECT_EQ(V(p, var::ysp), press.after);
        EXPECT_EQ(B(p, "alarm", 2), 16);
    }
    // Two presses produce only one rising text, because the second press does not repeat it.
    EXPECT_EQ(RoutineCalls("vnx_Script_scrRisingText"), 1) << "EMPTY! once";
    // Four smoke emissions in total over the two presses.
    EXPECT_EQ(RoutineCalls("vnx_Script_emitSmoke"), 4);
    EXPECT_TRUE(All(object::parentPBullet).empty());
}

TEST_F(GameWeapons, ABurstShotIsFollowedByItsTimedEmissions) {
    CInstance* p = Shooter(240, m_top + 100);
    // After the opening shot, burstCount is 1 and alarm 3 holds the rate of 5.
    Gun(5, 0);  // rate 5, two follow-ups
    Set(p, var::ysp, 3);
    RunScript(code::vnx_Script_scrPlayerShootN, p);
    EXPECT_EQ(B(p, "alarm", 3), 5);
    EXPECT_EQ(V(p, var::burstCount), 1);
    // The charge is recorded after the opening shot, so the check below isolates what the
    // follow-ups spend.
    const double charge = G(var::stammo);
    // The follow-ups as the player's alarm 3 runs them.
    const double counts[] = {2, 0};
    for (double count : counts) {
        Set(p, var::ysp, 4);
        // The follow-up script is run directly, as alarm 3 would run it, so no frames pass between
        // emissions.
        RunScript(code::vnx_Script_scrBurstFire, p);
        EXPECT_EQ(V(p, var::burstCount), count);
        EXPECT_EQ(V(p, var::ysp), 0) << "a follow-up sets the recoil outright";
    }
    // One opening shot plus two follow-ups gives three bullets, each with its own casing, all at
    // 270.
    EXPECT_EQ(All(object::bulletRanged).size(), 3u);
    EXPECT_EQ(All(object::bulletCasing).size(), 3u);
    EXPECT_EQ(G(var::stammo), charge) << "follow-ups spend no charge";
    std::vector<CInstance*> bullets = All(object::bulletRanged);
    for (CInstance* b : bullets) EXPECT_EQ(V(b, var::bDir), 270);
}

// ---- bullets: wall contact, targets and hits -------------------------------------------------------

TEST_F(GameWeapons, BulletsStopAtWallsDamageShootableWallsAndThings) {
    // The block stands at floorY with a 16-high box, so its top is at floorY - 8. Every bullet
    // starts 20 above its centre.
    const double x = 240, floorY = m_top + 160;
    Gun(0, 0);
    // Zero accuracy spread, so the bullet travels exactly along bDir and the positions below are
    // exact.
    SetG(var::pBulAccuracy, 0);
    struct Case {
        const char* what;
        // Each case sets the bullet's pierce, wave and explode flags and expects whether it
        // survives its second step, how many explosions exist and how many wall-hit effects were
        // made.
        int32_t block;      // what stands below the bullet
        double pierce, wave, explode;
        bool alive;  // the bullet after its step
        size_t explosions, wallFx;
    } const cases[] = {
        {"ordinary wall", object::objWall_n, 0, 0, 0, false, 0, 1},
        {"wave through a wall", object::objWall_n, 0, 1, 0, true, 0, 0},
        {"exploding at a wall", object::objWall_n, 0, 0, 1, false, 1, 1},
        {"box", object::objBox_n, 0, 0, 0, false, 0, 0},
        {"piercing a box", object::objBox_n, 1, 0, 0, true, 0, 0},
        {"piercing, exploding box", object::objBox_n, 1, 0, 1, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bullets, walls and effects from the previous case are cleared so the counts below belong
        // to this case.
        for (int32_t o : {object::parentPBullet, object::parentWall, object::parentNoloopFx})
            for (CInstance* i : All(o)) Destroy(i);
        CInstance* block = Make(c.block, x, floorY);
        CInstance* b = Make(object::bulletStandard, x, floorY - 20);
        Set(b, var::bDir, 270);
        Set(b, var::bConsistent, c.pierce);
        Set(b, var::bWave, c.wave);
        Set(b, var::bExplode, c.explode);
        // First step: ysp 8 moves the bullet from floorY - 20 to floorY - 12, still above the
        // block.
        RunEvent(code::vnx_Object_bulletStandard_Step_0, b);  // aimed: ysp 8, y 20 above the block's centre
        EXPECT_EQ(V(b, var::ysp), 8);
        EXPECT_EQ(B(b, "y"), floorY - 12);
        // A full second step would end at floorY - 4, inside the block, so this step is the one
        // that resolves the contact.
        RunEvent(code::vnx_Object_bulletStandard_Step_0, b);  // the path meets the block's top at floorY - 8
        EXPECT_EQ(Alive(b), c.alive);
        if (c.block == object::objBox_n) {
            // A fresh box has wallHp 1, and the machine gun's 9 takes it to -8. That holds whether
            // or not the bullet pierces.
            EXPECT_EQ(V(block, var::wallHp), 1 - 9) << "the machine gun's 9";
            EXPECT_EQ(V(block, var::hit), 1);
        }
        EXPECT_EQ(All(object::bulletExplosion1).size(), c.explosions);
        const std::vector<CInstance*> fx = Effects(sprite::sprFxBulletHitWall);
        ASSERT_EQ(fx.size(), c.wallFx);
        // Stepped in by tenths of its velocity to the first point inside the block's box.
        if (!fx.empty()) { EXPECT_NEAR(B(fx[0], "y"), floorY - 8, 1e-3); }
    }
    // A box already broken stops nothing.
    for (CInstance* i : All(object::parentWall)) Destroy(i);
    // The box's wallHp is set to 0 before the bullet arrives, and the checks show the bullet
    // passing it unharmed while the box stays at 0.
    CInstance* box = Make(object::objBox_n, x, floorY);
    Set(box, var::wallHp, 0);
    CInstance* b = Make(object::bulletStandard, x, floorY - 20);
    Set(b, var::bDir, 270);
    RunEvent(code::vnx_Object_bulletStandard_Step_0, b);
    RunEvent(code::vnx_Object_bulletStandard_Step_0, b);
    EXPECT_TRUE(Alive(b));
    EXPECT_EQ(V(box, var::wallHp), 0);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(GameWeapons, AnEnemyOnThePathGoesBeforeTheWallAndShootableThingsAreHitWhereTheBulletIs) {
    const double x = 240, floorY = m_top + 160;
    Gun(0, 0);
    SetG(var::pBulAccuracy, 0);
    // The enemy's box spans floorY - 20 to floorY - 4 and the wall's top is floorY - 8, so the
    // enemy lies across the path before the wall does.
    Make(object::objWall_n, x, floorY);
    CInstance* enemy = Square(object::subparentEnemy, x, floorY - 12);
    Set(enemy, var::ehp, 100);
    CInstance* b = Make(object::bulletStandard, x, floorY - 28);
    Set(b, var::bDir, 270);
    // From floorY - 28 the two steps of 8 reach floorY - 20 and then floorY - 12, inside the
    // enemy, with no stop at the wall.
    RunEvent(code::vnx_Object_bulletStandard_Step_0, b);
    RunEvent(code::vnx_Object_bulletStandard_Step_0, b);
    EXPECT_TRUE(Alive(b));
    EXPECT_EQ(B(b, "y"), floorY - 12) << "the full velocity, into the enemy";
    Destroy(enemy);
    Destroy(b);
    // Props: hit where the bullet stands; the spark only with hitEffect.
    for (double effect : {0.0, 1.0}) {
        // Each prop stands 100 to the right, away from the wall used above. The bullet starts 2
        // above the prop's centre, already inside its box.
        CInstance* thing = Square(object::parentShootableThing, x + 100, floorY);
        Set(thing, var::objHp, 20);
        Set(thing, var::hitEffect, effect);
        CInstance* s = Make(object::bulletStandard, x + 100, floorY - 2);
        // allSet and bdmg are set by hand because the bullet is checked directly, without running
        // the steps that would otherwise set them.
        Set(s, var::allSet, 1);
        Set(s, var::bdmg, 9);
        const size_t sparks = Effects(sprite::sprFxImpactSplosion).size();
        RunScript(code::vnx_Script_scrBulCheckSolid, s);
        // Worked: objHp 20 minus bdmg 9 leaves 11, in both the spark and no-spark cases.
        EXPECT_EQ(V(thing, var::objHp), 11);
        EXPECT_EQ(V(thing, var::hit), 1);
        EXPECT_FALSE(Alive(s));
        // The spark count is compared with the count before the check, so sparks from the earlier
        // iteration do not matter.
        EXPECT_EQ(Effects(sprite::sprFxImpactSplosion).size(), sparks + (effect > 0 ? 1 : 0));
        Destroy(thing);
    }
}

TEST_F(GameWeapons, BulletHitsOnEnemiesFollowTheirFlagsAndTheHitMemory) {
    const double x = 240, y = m_top + 120;
    struct Case {
        const char* what;
        // through and immune are the enemy's bulletThrough and bulletImmune flags, and ehp is its
        // health before the hit. Worked for "plain": 30 - 10 leaves 20, and the non-piercing
        // bullet is spent.
        double through, immune, ehp, pierce, explode;
        bool bulletAlive;
        double hit, hitDmg, ehpAfter;
        size_t explosions;
    } const cases[] = {
        {"plain", 0, 0, 30, 0, 0, false, 1, 10, 20, 0},
        {"pass-through", 1, 0, 30, 0, 0, true, 0, 0, 30, 0},
        {"immune spends even a piercing bullet", 0, 1, 30, 1, 0, false, 1, 0, 30, 0},
        {"dying", 0, 0, 0, 0, 0, true, 0, 0, 0, 0},
        {"exploding", 0, 0, 30, 0, 1, false, 1, 10, 20, 1},
        {"piercing", 0, 0, 30, 1, 0, true, 1, 10, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bullets and enemies are cleared per case so the explosion count and the hit fields
        // belong to this case alone.
        for (int32_t o : {object::parentPBullet, object::subparentEnemy}) for (CInstance* i : All(o)) Destroy(i);
        CInstance* enemy = Square(object::subparentEnemy, x, y);
        Set(enemy, var::ehp, c.ehp);
        Set(enemy, var::bulletThrough, c.through);
        Set(enemy, var::bulletImmune, c.immune);
        Set(enemy, var::hit, 0);
        Set(enemy, var::hitDmg, 0);
        // The bullet sits 10 to the left of the enemy's centre, inside its 16 x 16 box, and is
        // passed as the other instance to the damage script.
        CInstance* b = Make(object::bulletStandard, x - 10, y);
        Set(b, var::bdmg, 10);
        Set(b, var::bDir, 300);
        Set(b, var::bConsistent, c.pierce);
        Set(b, var::bExplode, c.explode);
        RunScript(code::vnx_Script_scrTypicalBulletDamage, b, {}, enemy);
        // The piercing case is still expected at ehp 20, not 10, after the second call, so the
        // repeated overlap does no second damage.
        if (c.pierce > 0) RunScript(code::vnx_Script_scrTypicalBulletDamage, b, {}, enemy);  // still overlapping
        EXPECT_EQ(Alive(b), c.bulletAlive);
        EXPECT_EQ(V(enemy, var::hit), c.hit);
        EXPECT_EQ(V(enemy, var::hitDmg), c.hitDmg);
        EXPECT_EQ(V(enemy, var::ehp), c.ehpAfter);
        EXPECT_EQ(All(object::bulletExplosion1).size(), c.explosions);
        if (c.hit > 0) {
            // hitDir takes the bullet's 300, and hitAngle is 0 because the bullet lies straight to
            // the left of the enemy.
            EXPECT_EQ(V(enemy, var::hitDir), 300);
            EXPECT_EQ(V(enemy, var::hitAngle), 0) << "from the bullet to the enemy";
        }
        if (c.hitDmg > 0) { EXPECT_EQ(V(enemy, var::takenImpact), 2); }
    }
    // One hit-stop per hit that did damage, and one for the explosion.
    EXPECT_EQ(RoutineCalls("vnx_Script_momentDelay"), 3 + 1);
}

// ---- casings and explosions ------------------------------------------------------------------------

TEST_F(GameWeapons, ACasingKicksBackFallsAndBlinksOutOrBurnsWithTheUpgrade) {
    // Each pass makes a casing under a different leak level; its bdmg and sprite depend on whether
    // the level is above 0.
    for (double leak : {0.0, 1.0, 2.0}) {
        SetG(var::pugLeak, leak);
        CInstance* c = Make(object::bulletCasing, 240, m_top + 60);
        EXPECT_EQ(V(c, var::bdmg), leak > 0 ? 5 : 0);
        EXPECT_GE(V(c, var::ysp), -3);
        EXPECT_LE(V(c, var::ysp), 0);
        EXPECT_EQ(B(c, "sprite_index"), leak > 0 ? sprite::sprLeakBullet : sprite::sprBulletLeak);
        // Its life: the first alarm, then 15 blinking steps.
        const double life = (leak > 0 ? 30 * leak : 15) + 15;
        int frames = 0, hidden = 0;
        // ysp -3 and xsp 0 are forced so the first-frame gravity check has an exact starting value
        // and the casing meets nothing.
        Set(c, var::ysp, -3);
        Set(c, var::xsp, 0);  // straight up and down, away from everything
        SetB(c, "y", ViewTop() + 100);  // the menu's camera drifts: kept inside the view
        const double firstYsp = V(c, var::ysp);
        // The 200-frame cap stops a casing that never ends from hanging the test.
        while (Alive(c) && frames < 200) {
            Frames(1), ++frames;
            if (!Alive(c)) break;
            // From -3 one frame adds 0.2, giving -2.8.
            if (frames == 1) { EXPECT_NEAR(V(c, var::ysp), firstYsp + 0.2, 1e-9) << "rising fast: the hard gravity"; }
            // Frames where dFlash is -1 are counted as hidden; more than five must occur during
            // the blink.
            if (V(c, var::dFlash) == -1) ++hidden;
            // y is pinned again each frame so the casing cannot leave the view, since leaving
            // could end it early and change the frame count.
            SetB(c, "y", ViewTop() + 100);
        }
        // One short: the runner's alarm order counts alarm 1 down in the pass whose alarm 0 set it.
        EXPECT_EQ(frames, life - 1) << leak;
        EXPECT_GT(hidden, 5);
    }
}

TEST_F(GameWeapons, AnExplosionHitsEachTargetOnceInItsWindowAndStepsOffOthers) {
    const double x = 240, y = m_top + 150;
    // The prop at the centre, the box 8 to the right and the wall 8 to the left all overlap the
    // explosion made at (x, y).
    CInstance* thing = Square(object::parentShootableThing, x, y);
    Set(thing, var::objHp, 120);
    CInstance* box = Make(object::objBox_n, x + 8, y);
    Set(box, var::wallHp, 30);
    CInstance* wall = Make(object::objWall_n, x - 8, y);
    CInstance* e = Make(object::bulletExplosion1, x, y);
    EXPECT_EQ(V(e, var::bdmg), 50);
    EXPECT_EQ(V(e, var::bConsistent), 1);
    // A second explosion made at the same point lands at a non-zero x offset, in whole steps of 3
    // on both axes. It is destroyed at once so it cannot damage the targets.
    CInstance* second = Make(object::bulletExplosion1, x, y);
    const double dx = B(second, "x") - x, dy = B(second, "y") - y;
    EXPECT_NE(dx, 0);
    EXPECT_EQ(std::fmod(std::fabs(dx), 3), 0);
    EXPECT_EQ(std::fmod(std::fabs(dy), 3), 0);
    Destroy(second);
    int frames = 0;
    while (Alive(e) && frames < 80) Frames(1), ++frames;
    EXPECT_FALSE(Alive(e)) << "gone at the end of its animation";
    EXPECT_GE(frames, 28);
    // Worked: 120 - 50 = 70, even though the prop overlapped the explosion for every frame of its
    // life.
    EXPECT_EQ(V(thing, var::objHp), 70) << "50 once, not once per step";
    EXPECT_TRUE(Alive(wall)) << "ordinary walls are never damaged";
    EXPECT_FALSE(Alive(box)) << "the box lost 50 from 30 and broke";
    // The screen-shake script was called twice during the test.
    EXPECT_EQ(RoutineCalls("vnx_Script_scrSShake"), 2);
    // Time stopped: it holds its frame.
    SetG(var::pTimeStop, 1);
    // With time stopped, this explosion outlives 60 frames, far more than the 28 or so an unheld
    // one lasts.
    CInstance* held = Make(object::bulletExplosion1, x, y);
    Frames(60);
    EXPECT_TRUE(Alive(held));
    EXPECT_EQ(LastErrorText(), "");
}

// ---- level walls, boxes and thin platforms ---------------------------------------------------------

TEST_F(GameWeapons, WallsPickTheirFrameFromTheirNeighboursAndEnclosedOnesBecomeTiles) {
    // Area 1 is set because the frame rules differ by area, as the pillar test shows.
    SetG(var::area, 1);
    const double ox = 400, oy = m_top + 160;
    // A 5 x 3 block with a free-standing wall off to the side:
    //   #####
    //   #####
    //   #####      #
    std::vector<CInstance*> grid;
    // Walls lie on a 16-pixel grid, so the neighbours of each one are its cells one step away.
    // Index r * 5 + c makes grid[6] row 1 column 1 and grid[7] the exact middle.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) grid.push_back(Make(object::objWall_n, ox + 16 * c, oy + 16 * r));
    // The lone wall stands 160 to the right, far from the block, and keeps frame 0.
    CInstance* lone = Make(object::objWall_n, ox + 160, oy + 32);
    Frames(1);
    EXPECT_EQ(B(lone, "image_index"), 0);
    // The frame is a sum of bits: above 1, right 2, below 4 and left 8. A top-left corner has
    // right and below, giving 6, while grid[6] has all four, giving 15.
    EXPECT_EQ(B(grid[0], "image_index"), 2 + 4) << "top-left corner: right and below";
    EXPECT_EQ(B(grid[2], "image_index"), 2 + 4 + 8) << "top edge";
    EXPECT_EQ(B(grid[5], "image_index"), 1 + 2 + 4) << "left edge";
    EXPECT_EQ(B(grid[6], "image_index"), 15);
    EXPECT_EQ(V(grid[7], var::surrounded), 1) << "the middle is closed on all eight sides";
    // grid[6] has a wall on its upper-left diagonal, so it gets no inner-corner highlight there.
    EXPECT_EQ(V(grid[6], var::lightUpLeft), 0);
    // checked is 1 after the first frame and 2 after the second, the pass in which enclosed walls
    // are removed.
    EXPECT_EQ(V(grid[6], var::checked), 1);
    Frames(1);
    // grid[6] is removed as well as grid[7], because every cell around it is also filled.
    EXPECT_FALSE(Alive(grid[6])) << "enclosed: a tile now";
    EXPECT_FALSE(Alive(grid[7]));
    // grid[5] sits on the left edge with open cells beside it, so it is dressed but kept.
    EXPECT_TRUE(Alive(grid[5]));
    EXPECT_EQ(V(grid[5], var::checked), 2);
    // The inner-corner highlights of a cross's centre: every diagonal open.
    std::vector<CInstance*> cross;
    const double cx = 240, cy = m_top + 300;
    // A plus shape: centre, above, right, below and left. The centre sees all four sides but no
    // diagonals.
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {0, -16}, {16, 0}, {0, 16}, {-16, 0}})
        cross.push_back(Make(object::objWall_n, cx + dx, cy + dy));
    Frames(1);
    EXPECT_EQ(B(cross[0], "image_index"), 15);
    for (int32_t light : {var::lightUpLeft, var::lightUpRight, var::lightDownLeft, var::lightDownRight})
        EXPECT_EQ(V(cross[0], light), 1);
    // The arm above the centre has only its lower neighbour (4), and the right arm only its left
    // one (8).
    EXPECT_EQ(B(cross[1], "image_index"), 4);
    EXPECT_EQ(B(cross[2], "image_index"), 8);
}

// Each case dresses one wall directly through its end-step event, with its neighbours already
// marked as dressed.
TEST_F(GameWeapons, PillarsSurfaceWallsAndBoxesAsNeighbours) {
    struct Case {
        double area, pillar;
        std::vector<std::pair<int, int>> neighbours;
        double frame;
    } const cases[] = {
        {1, -1, {{0, -16}, {0, 16}}, 13}, {1, 1, {{0, -16}, {0, 16}}, 7},  {1, -1, {{16, 0}}, 15},
        {1, 1, {{-16, 0}}, 15},           {1, -1, {{-16, 0}}, 8},         {0, 0, {}, 14},
        {0, 0, {{0, -16}}, 15},           {0, 0, {{16, 0}, {0, 16}}, 6},  {1, 0, {}, 0},
    };
    double x = 200;
    for (const Case& c : cases) {
        SetG(var::area, c.area);
        // Each case moves 64 to the right, so neighbours at most 16 away never touch another
        // case's walls.
        x += 64;
        const double y = m_top + 160;
        CInstance* w = Make(object::objWall_n, x, y);
        Set(w, var::isPillar, c.pillar);
        for (auto [dx, dy] : c.neighbours) {
            CInstance* n = Make(object::objWall_n, x + dx, y + dy);
            // Without this, the neighbours' own dressing could change what the wall under test
            // sees.
            Set(n, var::checked, 2);  // already dressed: only the wall under test changes
        }
        RunEvent(code::vnx_Object_objWall_n_Step_2, w);
        EXPECT_EQ(B(w, "image_index"), c.frame) << c.area << " " << c.pillar << " " << c.neighbours.size();
    }
    // A box beside a wall is no neighbour.
    SetG(var::area, 1);
    CInstance* w = Make(object::objWall_n, 100, m_top + 400);
    // The box sits in the cell to the right, yet the wall's frame stays 0.
    Make(object::objBox_n, 116, m_top + 400);
    RunEvent(code::vnx_Object_objWall_n_Step_2, w);
    EXPECT_EQ(B(w, "image_index"), 0);
}

TEST_F(GameWeapons, BoxesBreakWithDebrisAndSetOffTheirNeighboursUnderTheChainReaction) {
    // Area 2 is used for the break checks below.
    SetG(var::area, 2);
    const double y = m_top + 200;
    for (double lowSpec : {0.0, 1.0}) {
        SetG(var::lowSpec, lowSpec);
        // Debris from the previous pass is cleared so the count belongs to this box alone.
        for (CInstance* d : All(object::breakablesDebris)) Destroy(d);
        CInstance* box = Make(object::objBox_n, 240, y);
        // Reads the box's material by name through the builtin; a new box has wallHp 1.
        EXPECT_EQ(TextOf(CallBuiltinNamed("variable_instance_get", {Rv(box->id), SValue::String("material")})), "breakable");
        EXPECT_EQ(V(box, var::wallHp), 1);
        Set(box, var::wallHp, 0);
        // Running the box's step with wallHp 0 breaks it: the box is gone and leaves two debris
        // pieces, or one with lowSpec.
        RunEvent(code::vnx_Object_objBox_n_Step_0, box);
        EXPECT_FALSE(Alive(box));
        EXPECT_EQ(All(object::breakablesDebris).size(), lowSpec > 0 ? 1u : 2u);
    }
    // A row of three under the chain reaction: the middle one breaks, its
    // neighbours follow five steps later.
    SetG(var::pugChainReaction, 1);
    CInstance* row[3];
    // Three boxes 16 apart in a row; row[1] is broken directly while its two neighbours are whole.
    for (int i = 0; i < 3; ++i) row[i] = Make(object::objBox_n, 200 + 16 * i, y + 64);
    Set(row[1], var::wallHp, 0);
    RunEvent(code::vnx_Object_objBox_n_Step_0, row[1]);
    // Both neighbours are armed with alarm 0 at 5 rather than broken at once.
    EXPECT_EQ(B(row[0], "alarm", 0), 5);
    EXPECT_EQ(B(row[2], "alarm", 0), 5);
    std::vector<CInstance*> drones = All(object::bulletDrone);
    ASSERT_EQ(drones.size(), 1u);
    // The break also makes one drone, heading 90 with damage 20. It is destroyed before the frames
    // run so it cannot break the neighbours itself.
    EXPECT_EQ(V(drones[0], var::bDir), 90);
    EXPECT_EQ(V(drones[0], var::bdmg), 20);
    for (CInstance* d : drones) Destroy(d);
    // Five frames run the neighbours' alarms down and both break.
    Frames(5);
    EXPECT_FALSE(Alive(row[0]));
    EXPECT_FALSE(Alive(row[2]));
    // Gem boxes: one in 51, never in the aquifer.
    SetG(var::pugChainReaction, 0);
    // Area 3 is used for the gem check; 200 fresh boxes all come out with haveGem 0.
    SetG(var::area, 3);
    for (int i = 0; i < 200; ++i) {
        CInstance* b = Make(object::objBox_n, 300, y + 100);
        EXPECT_EQ(V(b, var::haveGem), 0);
        Destroy(b);
    }
}

TEST_F(GameWeapons, ThinPlatformsShowTheAreasFrameAndCollideOnlyAlongTheirTop) {
    // The area's tile is sprTile4 and glitch mode is on, yet the platform shows sprTile4 at frame
    // 23.
    SetG(var::wallTile, sprite::sprTile4);
    SetG(var::glitchMode, 1);
    CInstance* t = Make(object::objThinPlatform, 240, m_top + 200);
    EXPECT_EQ(B(t, "sprite_index"), sprite::sprTile4) << "no glitch look";
    EXPECT_EQ(B(t, "image_index"), 23);
    const struct {
        double y;
        bool meets;
    } probes[] = {{m_top + 192, true}, {m_top + 193, true}, {m_top + 194, false}, {m_top + 191, false}};
    for (const auto& p : probes)
        EXPECT_EQ(CallBuiltinNamed("position_meeting", {Rv(236), Rv(p.y), Rv(object::parentThinwall)}).ToBool(), p.meets) << p.y;
    CInstance* r = Make(object::ruinBlock, 300, m_top + 200);
    EXPECT_LE(B(r, "image_index"), 1);
    // For the ruin block at 300, x 306 meets along the top and x 307 does not, so its solid band
    // ends at that edge.
    EXPECT_EQ(CallBuiltinNamed("position_meeting", {Rv(307), Rv(m_top + 192), Rv(object::parentThinwall)}).ToBool(), false);
    EXPECT_EQ(CallBuiltinNamed("position_meeting", {Rv(306), Rv(m_top + 192), Rv(object::parentThinwall)}).ToBool(), true);
}

}  // namespace

namespace {

// ---- the bullets no gun fires ----------------------------------------------------------------------

TEST_F(GameWeapons, PhysicsBulletsDriftAndAreaBurstsHitEachTargetOnce) {
    // With zero accuracy spread and a speed of 10, the expected velocity follows only from bDir.
    Gun(0, 0);
    SetG(var::pBulAccuracy, 0);
    SetG(var::pBulSpeed, 10);
    const double y = m_top + 100;
    for (double dir : {270.0, 240.0}) {
        CInstance* b = Make(object::bulletPhysic, 240, y);
        // A fresh physics bullet has bdirRand 0, so the direction set below is used unchanged.
        EXPECT_EQ(V(b, var::bdirRand), 0);
        Set(b, var::bDir, dir);
        RunEvent(code::vnx_Object_bulletPhysic_Step_0, b);
        // Worked for 240: the sideways part is 5 * cos(240) = -2.5, and after one step of drag it
        // is -2.5 * 0.97 = -2.425.
        const double xsp = dir == 270 ? 0 : -2.5;
        // (the degree factors are single precision)
        EXPECT_NEAR(V(b, var::xsp), xsp * 0.97, 1e-5) << "5 sideways, whatever the speed, less the drag";
        EXPECT_NEAR(B(b, "x"), 240 + xsp * 0.97, 1e-4) << dir;
        // Worked: at 270 ysp is 10 + 0.1 = 10.1; at 240 it is about 8.660 + 0.1 = 8.760.
        EXPECT_NEAR(V(b, var::ysp), 10 * -std::sin(dir * 3.14159265358979323846 / 180) + 0.1, 1e-5);
        EXPECT_EQ(B(b, "image_angle"), dir);
        Destroy(b);
    }
    // The area burst over an enemy, a box and a prop for its whole damage window.
    const double x = 240;
    // The enemy, the box and the prop all share the burst's centre; the wall 8 to the right
    // overlaps it too.
    CInstance* enemy = Square(object::subparentEnemy, x, y);
    Set(enemy, var::ehp, 100);
    CInstance* box = Make(object::objBox_n, x, y);
    Set(box, var::wallHp, 100);
    CInstance* thing = Square(object::parentShootableThing, x, y);
    Set(thing, var::objHp, 100);
    CInstance* wall = Make(object::objWall_n, x + 8, y);
    CInstance* area = Make(object::bulletArea, x, y);
    EXPECT_EQ(V(area, var::bConsistent), 1);
    EXPECT_EQ(V(area, var::allSet), 1);
    const double damage = V(area, var::bdmg);
    ASSERT_EQ(damage, 9);
    int frames = 0;
    while (Alive(area) && frames < 60) Frames(1), ++frames;
    EXPECT_FALSE(Alive(area)) << "ended with its animation";
    // Each target loses the 9 exactly once, although the burst overlaps all of them for its whole
    // life.
    EXPECT_EQ(V(enemy, var::ehp), 100 - damage);
    EXPECT_EQ(V(box, var::wallHp), 100 - damage);
    EXPECT_EQ(V(thing, var::objHp), 100 - damage);
    EXPECT_TRUE(Alive(wall));
    // After its damage window it harms nothing.
    CInstance* late = Make(object::bulletArea, x, y);
    // Frame 3.5 is past the damage window, so a step followed by a direct collision with the enemy
    // leaves its health unchanged.
    SetB(late, "image_index", 3.5);
    RunEvent(code::vnx_Object_bulletArea_Step_0, late);
    RunEvent(code::vnx_Object_bulletArea_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3, late, enemy);
    EXPECT_EQ(V(enemy, var::ehp), 100 - damage);
}

TEST_F(GameWeapons, TheBounceReflectsTheDirectionOnTheAxesThatMeetTheWall) {
    const double y = m_top + 100;
    struct Case {
        // Each case sets a direction and a velocity, places solid walls at the given offsets, and
        // expects the direction after bounceAngle.
        double dir, xsp, ysp;
        std::vector<std::pair<double, double>> walls;  // offsets of wall cells from the bullet
        double expected;
    } const cases[] = {
        {300, 4, 7, {{12, 14}}, 120},   // only the whole path ends in the wall: both axes mirrored
        {300, 4, 7, {{-6, 14}}, 420},   // the vertical probe only
        {60, 4, -7, {{-6, -14}}, -60},  // a ceiling on the vertical probe only
        {0, 6, 0, {{12, 0}}, 180},      // straight into a side wall
    };
    for (const Case& c : cases) {
        // Walls from the previous case are cleared so only this case's cells are probed.
        for (CInstance* w : All(object::parentWall)) Destroy(w);
        // The walls are 16 x 16 boxes centred at their offsets, so a cell 12 to the right and 14
        // below covers the end of a 4, 7 step.
        for (auto [dx, dy] : c.walls) Square(object::subparentSolidWall, 240 + dx, y + dy);
        CInstance* b = Make(object::bulletStandard, 240, y);
        Set(b, var::bDir, c.dir);
        Set(b, var::xsp, c.xsp);
        Set(b, var::ysp, c.ysp);
        RunScript(code::vnx_Script_bounceAngle, b);
        EXPECT_EQ(V(b, var::bDir), c.expected) << c.dir;
        Destroy(b);
    }
}

TEST_F(GameWeapons, TheBlastSparesThePlayerAndDamagesFromItsFirstStep) {
    const double x = 240, y = m_top + 120;
    CInstance* enemy = Square(object::subparentEnemy, x, y);
    Set(enemy, var::ehp, 80);
    // The player overlaps the blast too; the check below shows its health unchanged.
    CInstance* player = Make(object::objPlayer_n, x, y);
    const double hp = G(var::playerHp);
    CInstance* blast = Make(object::bulletBlast, x, y);
    // A blast is created pointing 270 with no direction set by the test.
    EXPECT_EQ(V(blast, var::bDir), 270);
    Frames(1);
    // Worked: 80 - 50 = 30 after the first frame, and hitDir takes the blast's 270.
    EXPECT_EQ(V(enemy, var::ehp), 30) << "50, once";
    EXPECT_EQ(V(enemy, var::hitDir), 270);
    EXPECT_EQ(G(var::playerHp), hp);
    (void)player;
    // Immune and pass-through enemies are left alone by explosions.
    for (int32_t flag : {var::bulletImmune, var::bulletThrough}) {
        CInstance* other = Square(object::subparentEnemy, x + 100, y);
        Set(other, var::ehp, 80);
        Set(other, flag, 1);
        CInstance* e = Make(object::bulletExplosion1, x + 100, y);
        RunScript(code::vnx_Script_scrTypicalExplosionDamage, e, {}, other);
        EXPECT_EQ(V(other, var::ehp), 80);
        EXPECT_TRUE(Alive(e));
        Destroy(other);
        Destroy(e);
    }
}

}  // namespace

namespace {

// ---- more of the walls, boxes, casings and shots ---------------------------------------------------

TEST_F(GameWeapons, MarkedWallsSleepAfterDressingAndLimboWallsDropShards) {
    SetG(var::area, 1);
    // A wall marked deactivate is dressed on the first frame and deactivated on the second, when
    // checked becomes 2.
    CInstance* w = Make(object::objWall_n, 240, m_top + 100);
    Set(w, var::deactivate, 1);
    Frames(1);
    EXPECT_EQ(V(w, var::checked), 1);
    EXPECT_EQ(w->flags & INSTANCE_DEACTIVATED, 0u);
    Frames(1);
    EXPECT_NE(w->flags & INSTANCE_DEACTIVATED, 0u) << "asleep until the player comes near";
    EXPECT_EQ(V(w, var::checked), 2);
    // Limbo: a third of the walls open above drop a shard a cell higher; a wall
    // with a wall only below never does.
    SetG(var::area, 4);
    // Area 4 is set. Each trial places a wall with a neighbour to its right (frame 2) and counts
    // whether a shard appeared one cell above it.
    int dropped = 0;
    for (int i = 0; i < 60; ++i) {
        // Trials are 32 apart in rows of 20, with rows 64 apart, so no trial's walls touch
        // another's.
        const double x = 40 + 16 * (i % 20) * 2, y = m_top + 300 + 64 * (i / 20);
        const size_t before = All(object::limboShard).size();
        CInstance* top = Make(object::objWall_n, x, y);
        Make(object::objWall_n, x + 16, y);  // frame 2: open above
        RunEvent(code::vnx_Object_objWall_n_Step_2, top);
        const std::vector<CInstance*> now = All(object::limboShard);
        if (now.size() > before) {
            ++dropped;
            EXPECT_EQ(B(now.back(), "x"), x);
            EXPECT_EQ(B(now.back(), "y"), y - 16);
        }
    }
    // Only a range of drop counts is required over the 60 trials, not an exact number.
    EXPECT_GT(dropped, 8);
    EXPECT_LT(dropped, 35);
    for (CInstance* s : All(object::limboShard)) Destroy(s);
    // A wall with a neighbour directly below is dressed 30 times, with checked reset each time so
    // the event runs its full pass; no shard ever appears.
    CInstance* lower = Make(object::objWall_n, 600, m_top + 500);
    Make(object::objWall_n, 600, m_top + 516);
    for (int i = 0; i < 30; ++i) {
        Set(lower, var::checked, 0);
        RunEvent(code::vnx_Object_objWall_n_Step_2, lower);
    }
    EXPECT_TRUE(All(object::limboShard).empty());
    // A ghost wall tiles against ghost walls only and never becomes a tile.
    SetG(var::area, 1);
    CInstance* ghost = Make(object::GhostWall, 800, m_top + 100);
    Make(object::GhostWall, 816, m_top + 100);
    Make(object::objWall_n, 800, m_top + 116);
    // Worked: the ghost wall has a ghost wall to its right (2) and an ordinary wall below, which
    // would add 4, yet the frame is 2.
    RunEvent(code::vnx_Object_GhostWall_Step_2, ghost);
    EXPECT_EQ(B(ghost, "image_index"), 2);
    EXPECT_EQ(B(ghost, "sprite_index"), sprite::sprGhostWall);
}

TEST_F(GameWeapons, GemBoxesShowTheirFrameAndSpillGemsOutsideLimbo) {
    const double y = m_top + 200;
    for (double area : {1.0, 4.0}) {
        SetG(var::area, area);
        // Area 1 and area 4 each get a box with haveGem 2 and wallHp below zero, broken by its
        // step.
        CInstance* box = Make(object::objBox_n, 240, y);
        Set(box, var::haveGem, 2);
        Set(box, var::wallHp, -3);
        g_stubCalls.clear(), g_routineRuns.clear();
        RunEvent(code::vnx_Object_objBox_n_Step_0, box);
        EXPECT_FALSE(Alive(box));
        // The currency script runs once in area 1 and never in area 4.
        EXPECT_EQ(RoutineCalls("vnx_Script_scrCurrencySpawn"), area == 4 ? 0 : 1) << area;
    }
    // The menu is a surface room: its boxes never hold gems and show frame 16 or 17.
    SetG(var::area, 1);
    // 300 boxes in area 1 all come out with no gem and frame 16 or 17.
    for (int i = 0; i < 300; ++i) {
        CInstance* b = Make(object::objBox_n, 300, y + 100);
        const double frame = B(b, "image_index");
        EXPECT_EQ(V(b, var::haveGem), 0);
        EXPECT_TRUE(frame == 16 || frame == 17) << frame;
        Destroy(b);
    }
    // During the time stop a chain-reaction countdown waits.
    SetG(var::pTimeStop, 1);
    CInstance* waiting = Make(object::objBox_n, 208, y);  // inside the shaft's band of the room
    // Alarm 0 is set to 5 by hand, the same countdown a chain reaction gives a neighbour.
    SetB(waiting, "alarm", 5, 0);
    Frames(10);
    EXPECT_TRUE(Alive(waiting));
    // Ten frames of time stop leave the alarm at 5; once time runs again, five frames break the
    // box.
    EXPECT_EQ(B(waiting, "alarm", 0), 5);
    SetG(var::pTimeStop, 0);
    Frames(5);
    EXPECT_FALSE(Alive(waiting));
}

TEST_F(GameWeapons, ACasingBouncesOffSideWallsAndEndsOnTheFloor) {
    const double y = ViewTop() + 100;
    // The wall's box spans 252 to 268, so a casing at 250 moving 3 to the right reaches it this
    // step.
    Square(object::subparentSolidWall, 260, y);
    CInstance* c = Make(object::bulletCasing, 250, y);
    Set(c, var::xsp, 3);
    Set(c, var::ysp, 0);
    RunEvent(code::vnx_Object_bulletCasing_Step_0, c);
    // Worked: 3 reversed at 70 % is -2.1.
    EXPECT_NEAR(V(c, var::xsp), -2.1, 1e-9) << "reversed at 70 %";
    for (CInstance* w : All(object::parentWall)) Destroy(w);
    // With the walls gone, a speed of 0.01 is raised to the 0.05 minimum.
    Set(c, var::xsp, 0.01);
    RunEvent(code::vnx_Object_bulletCasing_Step_0, c);
    EXPECT_NEAR(V(c, var::xsp), 0.05, 1e-9) << "never slower than 0.05 sideways";
    Destroy(c);
    // Falling onto a floor: gone there with the wall's effect.
    Make(object::objWall_n, 400, y + 40);
    // The floor wall's top is at y + 32; the casing starts at y + 28 falling at 4, so this one
    // step reaches it.
    CInstance* f = Make(object::bulletCasing, 400, y + 28);
    Set(f, var::xsp, 0);
    Set(f, var::ysp, 4);
    // Calls are cleared so the sound count below belongs to this landing alone.
    g_stubCalls.clear(), g_routineRuns.clear();
    RunEvent(code::vnx_Object_bulletCasing_Step_0, f);
    EXPECT_FALSE(Alive(f));
    EXPECT_EQ(Effects(sprite::sprFxBulletHitWall).size(), 1u);
    EXPECT_EQ(RoutineCalls("vnx_Script_soundBullet"), 1);
}

TEST_F(GameWeapons, BulletsLeavingTheViewAreRemoved) {
    const double top = ViewTop();
    const double height = CallBuiltinNamed("camera_get_view_height", {CallBuiltinNamed("view_get_camera", {Rv(0)})}).ToReal();
    const struct {
        double y;
        bool kept;
    } cases[] = {{top + height + 32, true}, {top + height + 33, false}, {top - 100, true}, {top - 101, false}, {top + 10, true}};
    for (const auto& c : cases) {
        CInstance* b = Make(object::bulletStandard, 240, c.y);
        RunScript(code::vnx_Script_scrBulletOov, b);
        EXPECT_EQ(Alive(b), c.kept) << c.y - top;
        // Kept bullets are destroyed so the next case starts without them.
        if (Alive(b)) Destroy(b);
    }
}

TEST_F(GameWeapons, TheLaserSightStraightensTheShotAndTheEndingNeverRunsDry) {
    CInstance* p = Shooter(240, m_top + 100);
    // With the laser sight on, gun 6's shot is a single bullet with bdirRand 0.
    Gun(6, 0);  // spread 6
    SetG(var::pugLasersight, 1);
    RunScript(code::vnx_Script_scrPlayerShootN, p);
    std::vector<CInstance*> made = All(object::bulletRanged);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(V(made[0], var::bdirRand), 0);
    SetG(var::pugLasersight, 0);
    // The ending: the charge is refilled, the player rises at 2.
    SetG(var::ending, 1);
    SetG(var::stammo, 1);
    SetG(var::ply, m_top + 100);
    Set(p, var::ysp, 5);
    RunScript(code::vnx_Script_scrPlayerShootN, p);
    EXPECT_EQ(G(var::stammo), G(var::ammo));
    EXPECT_EQ(V(p, var::ysp), -2);
    EXPECT_EQ(G(var::ending), 1) << "not yet above the view";
    // Moving ply to 65 above the view's top makes the next shot set ending to 2 and noControl to
    // 1, and ysp becomes -3.
    SetG(var::ply, ViewTop() - 65);
    RunScript(code::vnx_Script_scrPlayerShootN, p);
    EXPECT_EQ(G(var::ending), 2);
    EXPECT_EQ(G(var::noControl), 1);
    EXPECT_EQ(V(p, var::ysp), -3);
}

}  // namespace

namespace {

// A gun with no capacity counts as low on charge instead of dividing by zero.
TEST_F(GameWeapons, TheShotSoundOfAGunWithoutCapacityIsTheLowChargeOne) {
    CInstance* p = Shooter(240, m_top + 100);
    // With ammo 0 and stammo 0, the shot sound script calls the sound routine twice.
    SetG(var::ammo, 0);
    SetG(var::stammo, 0);
    RunScript(code::vnx_Script_scrShotSound, p);
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), 2) << "the shot and the low-charge notice";
    SetG(var::ammo, 8);
    SetG(var::stammo, 5);
    RunScript(code::vnx_Script_scrShotSound, p);
    // Worked: 5/8 = 0.625 is over half, so one more call is made. Calls are not cleared between
    // the two runs, so the total is 3.
    EXPECT_EQ(RoutineCalls("vnx_Script_soundPlayOL"), 3) << "more than half left: the shot alone";
    EXPECT_EQ(LastErrorText(), "");
}

}  // namespace
