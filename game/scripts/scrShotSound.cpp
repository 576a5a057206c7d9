// The gun's shot on the gunshot channel, pitched up while half the charge or
// less is left, with the low-charge notice.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShotSound) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrShotSound");
    result.SetReal(0);
    PlaySoundOL(self, *G(var::pBulSound), 80, 0, 1, "gunshot");
    Set(self, var::pitch, Real(Call(self, other, func::audio_sound_get_pitch, {*I(self, var::sndsnd)})));
    const double ammo = GV(var::ammo);
    // An empty capacity counts as low charge rather than dividing by zero.
    const bool low = ammo > 0 ? !Greater(GV(var::stammo) / ammo, 0.5) : true;
    if (low) {
        Set(self, var::pitch, V(self, var::pitch) + (Same(GV(var::area), 3) ? 0.4 : 0.8));
        PlaySoundOL(self, R(sound::sfxNotifLowAmmo), 85, 0, 1, "UI");
    }
    Call(self, other, func::audio_sound_pitch, {*G(var::pBulSound), *I(self, var::pitch)});
    return result;
}
