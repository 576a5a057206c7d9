// Applies a gun: copies row [type, level] of every gun table into the
// current-gun globals and the aim globals.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

extern const int32_t g_GunStatTables[28];

namespace {

const int32_t kCurrent[28] = {
    var::pBulObject,     var::pBulSprite,   var::pBulSound,         var::pBulMuzzle,  var::pBulConRate,
    var::pBulRof,        var::pBulRecoil,   var::pBulScreenShake,   var::pBulScreenShakeDur, var::pBulDelayKill,
    var::pBulBurst,      var::pBulBurstRate, var::pBulBurstAmount,  var::pBulDamage,  var::pBulSpeed,
    var::pBulAccuracy,   var::pBulPierce,   var::pBulWave,          var::pBulExplode, -1,
    -2,                  var::pBulSpType,   var::pBulSp1,           var::pBulSp2,     var::pBulSp3,
    var::aimAngleAccl,   var::aimAngleDccl, var::aimAngleLimit,
};

}  // namespace

GAME_SCRIPT(bStatUpdate) {
    (void)other;
    Trace trace("vnx_Script_bStatUpdate");
    result.SetReal(0);
    *I(self, var::bnum) = Arg(argc, argv, 0);
    *I(self, var::blvl) = Arg(argc, argv, 1);
    // A row and column whose combined index would not fit the runtime's index
    // give 0; any other index is read by the runtime's own rules.
    const int32_t row = Real_TruncToInt32(Real(*I(self, var::bnum)));
    const int32_t level = Real_TruncToInt32(Real(*I(self, var::blvl)));
    *G(var::pBulName) = At(G(var::bStatName), row);
    *G(var::pBulGunSprite) = At(G(var::bStatGunSprite), row);
    const bool inRange = row >= 0 && row < 67000 && level >= 0 && level < 32000;
    for (int t = 0; t < 28; ++t) {
        const SValue value = inRange ? At(G(g_GunStatTables[t]), row * 32000 + level) : R(0);
        if (kCurrent[t] >= 0) *G(kCurrent[t]) = value;
        else SetAt(G(var::pBulSpecial), kCurrent[t] == -1 ? 0 : 1, value);
    }
    return result;
}
