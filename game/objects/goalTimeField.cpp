// The goal field around the level's exit: a large time field in which the
// player hears one gust of wind after another.
#include "TimeFieldRing.h"

using namespace gc;
using namespace game;

void vnx_Object_goalTimeField_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_goalTimeField_Create_0");
    field::Large(self);
}

// A gust already playing on the shared wind (from here or elsewhere) is
// never cut or doubled.
void vnx_Object_goalTimeField_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (IsPlaying(self, *G(var::voidWind))) return;
    *I(self, var::windsnd) = Pick(self, {R(sound::sfxMagicWind1), R(sound::sfxMagicWind2), R(sound::sfxMagicWind3),
                                         R(sound::sfxMagicWind4), R(sound::sfxMagicWind5), R(sound::sfxMagicWind6),
                                         R(sound::sfxMagicWind7)});
    *G(var::voidWind) = PlaySoundOL(self, *I(self, var::windsnd), 90, 0, 1, "UI");
    Call(self, other, func::audio_sound_gain, {*G(var::voidWind), R(0.5), R(0)});
}

void vnx_Object_goalTimeField_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_goalTimeField_Draw_0");
    field::DrawRing(self, other);
}
