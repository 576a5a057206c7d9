// One shot of the gunboots: charge, shake, sound, recoil, the emission, a
// casing, the ending's endless charge and fading gun, the emptied gun, and
// burst follow-ups at once or on alarm 3. Without charge: the jetpack press or
// the empty click.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPlayerShootN) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrPlayerShootN");
    result.SetReal(0);
    const double x = XOf(self), y = YOf(self);
    // The muzzle sits 4 below the player, and the shot angle is 270, straight down in the engine's
    // angles, offset by aimAngle.
    Set(self, var::muzzlex, x);
    Set(self, var::muzzley, y + 4);
    Set(self, var::shotAngle, 270 + V(self, var::aimAngle));
    GSet(var::spinJumping, 0);
    // Two smoke puffs, at 315 and 225, come from just below the published player position.
    auto smokePair = [&] {
        Run(vnx_Script_emitSmoke, self, other, {*G(var::plx), R(GV(var::ply) + 4), R(315), R(4)});
        Run(vnx_Script_emitSmoke, self, other, {*G(var::plx), R(GV(var::ply) + 4), R(225), R(4)});
    };
    if (Greater(GV(var::stammo), 0)) {
        GSet(var::achNoShot, 0);
        Run(vnx_Script_scrSShake, self, other, {*G(var::pBulScreenShake), *G(var::pBulScreenShakeDur)});
        Run(vnx_Script_scrShotSound, self, other);
        // Recoil caps downward speed at pBulRecoil, so it never speeds up a fall or slows a rise.
        // During the ending the player is pushed up at -2 instead.
        if (Greater(V(self, var::ysp), GV(var::pBulRecoil))) Set(self, var::ysp, GV(var::pBulRecoil));
        if (GT(var::ending)) Set(self, var::ysp, -2);
        Run(vnx_Script_scrPlayerEmitBullet, self, other, {*I(self, var::muzzlex), *I(self, var::muzzley), *I(self, var::shotAngle)});
        // myBullet names the last bullet scrPlayerEmitBullet created.
        if (GT(var::pugLasersight)) SetOn(*I(self, var::myBullet), var::bdirRand, R(0));
        // The fire delay is the magnitude of pBulRof, and a negative rate also sets nonAuto, so -8
        // means alarm 8 and nonAuto 1.
        SetAlarm(self, 2, std::fabs(GV(var::pBulRof)));
        if (Less(GV(var::pBulRof), 0)) Set(self, var::nonAuto, 1);
        Create(self, x, y, object::bulletCasing);
        GSet(var::pFired, 1);
        GSet(var::stammo, GV(var::stammo) - GV(var::pBulConRate));
        // In the ending the charge is refilled after every shot, so it never runs out.
        if (GT(var::ending)) {
            *G(var::stammo) = *G(var::ammo);
            // Once the player is more than 64 above the view's top, the first such shot switches
            // to ending 2, takes control away and saves the gun sound with its gain.
            if (Less(GV(var::ply), ViewGet(self, other, kViewY) - 64)) {
                if (!Same(GV(var::ending), 2)) {
                    GSet(var::ending, 2);
                    GSet(var::noControl, 1);
                    // The fade below changes the sound asset itself: keep its
                    // gain so that the next run starts with the gun heard again.
                    *G(var::endGunSound) = *G(var::pBulSound);
                    *G(var::endGunGain) = Call(self, other, func::audio_sound_get_gain, {*G(var::pBulSound)});
                }
                With(self, other, double(object::objPlayer_n), [](CInstance* p) { Set(p, var::ysp, -3); });
                if (Same(GV(var::ending), 2)) {
                    const SValue sound = *G(var::pBulSound);
                    // Each shot in ending 2 scales the current gain by 0.95, so the fade
                    // compounds. From gain 1 it drops below 0.02 on the 77th shot (0.95^77 ≈
                    // 0.019), which starts ending 3 and the fade-out.
                    Set(self, var::bulGain, Real(Call(self, other, func::audio_sound_get_gain, {sound})) * 0.95);
                    Call(self, other, func::audio_sound_gain, {sound, *I(self, var::bulGain), R(0)});
                    if (Less(V(self, var::bulGain), 0.02)) {
                        GSet(var::ending, 3);
                        Set(self, var::goalStop, 1);
                        Create(self, 0, 0, object::endingFadeOut);
                    }
                }
            }
        }
        // Consumption can overshoot below zero, so an emptying shot clamps stammo to 0 and sets
        // nonAuto and noChargeMsg along with the smoke, text and click.
        if (!Greater(GV(var::stammo), 0)) {
            smokePair();
            Run(vnx_Script_scrRisingText, self, other, {*G(var::plx), *G(var::ply), *I(self, var::emptyText)});
            PlaySound(self, sound::sfxGunEmpty, 90, 0, 1);
            GSet(var::stammo, 0);
            Set(self, var::noChargeMsg, 1);
            Set(self, var::nonAuto, 1);
        }
        // A positive burst rate re-fires through alarm 3 until burstCount reaches pBulBurstAmount,
        // then resets the count. Rate 0 emits pBulBurstAmount extra emissions at once (amount 2
        // gives three in all), and a negative rate adds none.
        if (GT(var::pBulBurst)) {
            if (Greater(GV(var::pBulBurstRate), 0)) {
                if (Less(V(self, var::burstCount), GV(var::pBulBurstAmount))) {
                    SetAlarm(self, 3, GV(var::pBulBurstRate));
                    Set(self, var::burstCount, V(self, var::burstCount) + 1);
                } else {
                    Set(self, var::burstCount, 0);
                }
            } else if (Same(GV(var::pBulBurstRate), 0)) {
                for (Set(self, var::i, 0); Less(V(self, var::i), GV(var::pBulBurstAmount)); Set(self, var::i, V(self, var::i) + 1))
                    Run(vnx_Script_scrPlayerEmitBullet, self, other,
                        {*I(self, var::muzzlex), *I(self, var::muzzley), *I(self, var::shotAngle)});
            }
        }
    } else if (Greater(V(self, var::jetFrame), 0.5)) {
        // With no charge but jetFrame above 0.5, each press while falling below jetMax stops the
        // fall and adds 10 to jetFrame.
        if (Less(V(self, var::jetFrame), V(self, var::jetMax)) && Greater(V(self, var::ysp), 0)) {
            Set(self, var::ysp, 0);
            Set(self, var::jetFrame, V(self, var::jetFrame) + 10);
        }
        SetAlarm(self, 2, 16);
    } else {
        smokePair();
        PlaySound(self, sound::sfxGunEmpty, 90, 0, 1);
        Set(self, var::noAmmoYsp, 3);
        if (Greater(V(self, var::ysp), V(self, var::noAmmoYsp))) Set(self, var::ysp, V(self, var::noAmmoYsp));
        // The EMPTY! text shows once until noChargeMsg is cleared, which scrPlMovement does on
        // landing; the click and the fall cap of 3 repeat on every press.
        if (!T(self, var::noChargeMsg)) {
            Run(vnx_Script_scrRisingText, self, other, {*G(var::plx), *G(var::ply), SValue::String("EMPTY!")});
            Set(self, var::noChargeMsg, 1);
        }
        SetAlarm(self, 2, 16);
    }
    Set(self, var::shotDelay, 1);
    return result;
}
