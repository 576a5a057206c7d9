// Crossing the well's mouth fades the music out over four seconds, once.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_Object_musicDucker_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Call(self, other, func::audio_sound_gain, {*G(var::bgm), R(0), R(4000)});
    Call(self, other, func::instance_destroy);
}
