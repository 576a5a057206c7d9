// Fills the gun tables: one row per gun type, one column per level (normal and
// powered), and the highest type index in bulletMaxNum.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

namespace {

// One gun's row: the name and the gun sprite take one value each, and each of the 28 pairs gives
// level 0 and level 1.
struct Gun {
    const char* name;
    double gunSprite;
    // Every two-dimensional table, as {level 0, level 1}, in the order
    // bStatUpdate copies them.
    double object[2], bulletSprite[2], sound[2], muzzle[2], conRate[2], rof[2], recoil[2], shake[2], shakeDur[2],
        delayKill[2], burst[2], burstRate[2], burstAmount[2], damage[2], speed[2], accuracy[2], pierce[2], wave[2],
        explode[2], rangeRandom[2], rangeTimer[2], spType[2], sp1[2], sp2[2], sp3[2], aimAccl[2], aimDccl[2], aimLimit[2];
};

// Writes the same value for both levels.
#define BOTH(v) {v, v}
// The muzzle pair used by six of the seven guns; LASER has its own.
constexpr double kBoing = sprite::sprFxBoingball, kRed = sprite::sprFxBoingRed;

// Seven guns. A gun's position here is its row number in every table, from MACHINEGUN at row 0 to
// NOPPY at row 6.
const Gun kGuns[] = {
    {"MACHINEGUN", 12, BOTH(object::bulletRanged), {sprite::sprBulScatter1, sprite::sprBulScatter2}, {sound::sfxGunM, sound::sfxGunMB},
     {kBoing, kRed}, BOTH(1), {7, 6}, BOTH(0), {2, 3}, {3, 4}, BOTH(1), BOTH(0), {6, 5}, BOTH(1), {9, 15}, BOTH(8), BOTH(3), BOTH(0),
     BOTH(0), BOTH(0), BOTH(2), {12, 13}, BOTH(0), BOTH(0), BOTH(0), {0.8, 0.7}, BOTH(5), BOTH(2), BOTH(0)},
    {"SHOTGUN", 18, BOTH(object::bulletRanged), {sprite::sprBulTriple, sprite::sprBulTripleB}, {sound::sfxGunS, sound::sfxGunSB},
     {kBoing, kRed}, BOTH(5), {-20, -15}, {-1.4, -2}, {4, 5}, {6, 10}, BOTH(0), BOTH(1), BOTH(0), {7, 15}, BOTH(6), {15, 18},
     {10, 12}, BOTH(0), BOTH(0), BOTH(0), {5, 10}, {4, 5}, BOTH(0), BOTH(0), BOTH(0), {0.8, 0.7}, BOTH(5), BOTH(2), BOTH(0)},
    {"LASER", 11, BOTH(object::bulletLaser), {sprite::spLaserTrail5, sprite::spLaserTrail2}, {sound::sfxGunL, sound::sfxGunLB},
     {kRed, sprite::sprFxExMuzzleSmoke}, BOTH(4), {-5, -12}, {-1, -1.5}, {3, 4}, BOTH(8), BOTH(0), BOTH(0), {6, 0}, {1, 0}, {25, 35},
     BOTH(0), BOTH(0), BOTH(1), BOTH(0), BOTH(0), {3, 5}, {8, 6}, BOTH(0), BOTH(0), BOTH(0), BOTH(0), BOTH(5), BOTH(2), BOTH(0)},
    {"TRIPLE", 19, BOTH(object::bulletRanged), {sprite::sprBulTriple, sprite::sprBulTripleB}, {sound::sfxGun3, sound::sfxGun3B},
     {kBoing, kRed}, BOTH(2), {8, 7}, {-0.3, -0.4}, {3, 4}, BOTH(4), BOTH(1), BOTH(0), {6, 5}, BOTH(1), {5, 8}, BOTH(6), BOTH(1),
     BOTH(0), BOTH(0), BOTH(0), BOTH(0), {14, 20}, BOTH(1), BOTH(1), BOTH(14), {0.8, 0.7}, BOTH(5), BOTH(2), BOTH(0)},
    {"PUNCHER", 15, BOTH(object::bulletRanged), {sprite::sprBulScatter1, sprite::sprBulScatter2}, {sound::sfxGunP, sound::sfxGunPB},
     {kBoing, kRed}, BOTH(2), {11, 10}, BOTH(-0.5), {4, 5}, {4, 5}, BOTH(1), BOTH(0), {6, 5}, BOTH(1), {7, 9}, BOTH(7), BOTH(0),
     BOTH(0), BOTH(0), BOTH(0), BOTH(0), {14, 16}, BOTH(2), BOTH(1), {5, 6}, {0.8, 0.7}, BOTH(5), BOTH(2), BOTH(0)},
    {"BURST", 1, BOTH(object::bulletRanged), {sprite::sprBulTriple, sprite::sprBulTripleB}, {sound::sfxGunB, sound::sfxGunBB},
     {kBoing, kRed}, BOTH(3), {-13, -10}, BOTH(0), {2, 3}, {3, 4}, BOTH(0), BOTH(1), BOTH(5), BOTH(2), {7, 14}, BOTH(8), {2.5, 2},
     BOTH(0), BOTH(0), BOTH(0), BOTH(0), BOTH(20), BOTH(0), BOTH(0), BOTH(0), {0.8, 0.7}, BOTH(5), BOTH(2), BOTH(0)},
    {"NOPPY", 13, BOTH(object::bulletRanged), {sprite::sprBulTriple, sprite::sprBulTripleB}, {sound::sfxGunN, sound::sfxGunNB},
     {kBoing, kRed}, BOTH(1), BOTH(5), BOTH(0), {4, 5}, {2, 3}, BOTH(1), BOTH(0), {6, 5}, BOTH(1), {8, 12}, {8, 9}, {6, 5}, BOTH(0),
     BOTH(0), BOTH(0), BOTH(2), {13, 14}, BOTH(0), BOTH(0), BOTH(0), BOTH(0), BOTH(4), BOTH(2), BOTH(25)},
};
#undef BOTH

}  // namespace

// The two-dimensional tables in the order of their current-gun globals.
extern const int32_t g_GunStatTables[28];
// Entry t is the global that receives the t-th pair of a Gun, counted from object to aimLimit, so
// adding or reordering a table means changing the Gun fields in step.
const int32_t g_GunStatTables[28] = {
    var::bStatObject,      var::bStatBulletSprite, var::bStatSound,         var::bStatMuzzle,     var::bStatConRate,
    var::bStatRof,         var::bStatRecoil,       var::bStatScreenShake,   var::bStatScreenShakeDur, var::bStatDelayKill,
    var::bStatBurst,       var::bStatBurstRate,    var::bStatBurstAmount,   var::bStatDamage,     var::bStatSpeed,
    var::bStatAccuracy,    var::bStatPierce,       var::bStatWave,          var::bStatExplode,    var::bStatRangeRandom,
    var::bStatRangeTimer,  var::bStatSpType,       var::bStatSp1,           var::bStatSp2,        var::bStatSp3,
    var::bStatAimAngleAccl, var::bStatAimAngleDccl, var::bStatAimAngleLimit,
};

GAME_SCRIPT(bStatInitLevel1) {
    (void)argc, (void)argv, (void)other;
    Trace trace("vnx_Script_bStatInitLevel1");
    result.SetReal(0);
    // The row counter is the caller's instance variable gunnum, not a local, and it starts at 0
    // for the first gun.
    SValue* gunnum = I(self, var::gunnum);
    gunnum->SetReal(0);
    // The count comes from the array, so a gun added to kGuns needs no other change in this
    // routine, and bulletMaxNum follows it.
    const size_t count = sizeof(kGuns) / sizeof(kGuns[0]);
    for (size_t g = 0; g < count; ++g) {
        const Gun& gun = kGuns[g];
        const int32_t row = int32_t(Real(*gunnum));
        // Name and gun sprite are one-dimensional tables, indexed by row alone.
        SetAt(G(var::bStatName), row, SValue::String(gun.name));
        SetAt(G(var::bStatGunSprite), row, R(gun.gunSprite));
        // The 28 pairs are read as one array of double[2] starting at object, so they must stay
        // adjacent, in the order of g_GunStatTables, with no other member between them.
        const double (*columns)[2] = &gun.object;
        for (int t = 0; t < 28; ++t)
            for (int level = 0; level < 2; ++level) SetAt(G(g_GunStatTables[t]), row * 32000 + level, R(columns[t][level]));
        // The counter is raised only between guns, so it ends at the last row, 6, and bulletMaxNum
        // receives the highest index rather than the count of seven.
        if (g + 1 < count) gunnum->SetReal(Real(*gunnum) + 1);
    }
    *G(var::bulletMaxNum) = *gunnum;
    return result;
}
