// A gem pickup (self) touched by the player gives its value to the money, the
// run's gems and the gem streak, restarts the streak timer, runs the POPPING
// GEMS and GEM POWERED upgrades and removes itself. A gem not yet obtainable
// is neither counted nor removed.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(steamAchGet);
GAME_SCRIPT(scrEffectSpawn);
GAME_SCRIPT(soundPlay);
GAME_SCRIPT(soundPlayOL);
GAME_SCRIPT(scrFxNol);
GAME_SCRIPT(scrRechargeGem);

GAME_SCRIPT(scrGainGem) {
    Trace trace("vnx_Script_scrGainGem");
    result.SetReal(0);
    // The early return skips counting, sounds and destroy, so the gem stays in place.
    if (!Truth(*I(self, var::obtainable))) return result;
    SValue* amount = I(self, var::gemAmount);
    *amount = Arg(argc, argv, 0);
    const double gems = Real(*amount);
    SValue* currency = G(var::currency);
    currency->SetReal(Real(*currency) + gems);
    // Achievements 15 and 22 are requested on every pickup while money is at or above 3000 or
    // 5000, not only when the total crosses those values.
    if (Real(*currency) >= 3000) {
        Run(vnx_Script_steamAchGet, self, other, {R(15)});
        if (Real(*currency) >= 5000) Run(vnx_Script_steamAchGet, self, other, {R(22)});
    }
    G(var::gameGem)->SetReal(Real(*G(var::gameGem)) + gems);
    G(var::gemStreak)->SetReal(Real(*G(var::gemStreak)) + gems);
    *G(var::gemStreakTimer) = *G(var::gemStreakTimerStart);
    if (Truth(*G(var::pugLessResist))) G(var::gemStreakTimer)->SetReal(Real(*G(var::gemStreakTimer)) + 180);
    // Every controller's gemStreakAscend is reset, not just one.
    With(self, other, object::objControlerN, [](CInstance* controller) { I(controller, var::gemStreakAscend)->SetReal(0); });
    if (Truth(*G(var::pugGemPop))) {
        trace.Line(9);
        Run(vnx_Script_scrEffectSpawn, self, other,
            {*G(var::plx), R(Real(*G(var::ply)) - 8), R(sprite::sprGemPop), R(0.4), R(0), R(0)});
        SValue* bullet = I(self, var::myBullet);
        *bullet = Run(vnx_Script_instance_create, self, other, {*G(var::plx), *G(var::ply), R(object::bulletDrone)});
        // bDir ends between 88 and 92.
        const double spread = Real(Call(self, other, func::random_range, {R(-2), R(2)}));
        if (CInstance* shot = Inst(*bullet)) {
            I(shot, var::bDir)->SetReal(90 + spread);
            // A gem worth 10 or more gives the B sprite and 30 damage; a gem worth 5 gives 20
            // damage.
            const bool strong = gems >= 10;
            BuiltinSet(shot, builtin::sprite_index, ARRAY_INDEX_NONE, R(strong ? sprite::sprBulTripleB : sprite::sprBulTriple));
            I(shot, var::bdmg)->SetReal(strong ? 30 : 20);
            I(shot, var::bSpeed)->SetReal(6);
        }
        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxUpgradeGem_pickup_shoot), R(70), R(0), R(1)});
    } else {
        // The plain pickup sound plays only when popping gems is off.
        Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxGemGet), R(60), R(0), R(1), SValue::String("UI")});
    }
    Run(vnx_Script_scrFxNol, self, other, {R(sprite::sprFxGemGetS), R(0.8)});
    if (Truth(*G(var::pugGemPowered))) Run(vnx_Script_scrRechargeGem, self, other);
    // The gem is destroyed last, after the effect, the sounds and the recharge.
    Call(self, other, func::instance_destroy);
    return result;
}
