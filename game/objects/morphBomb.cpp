// A burning charge dropped by the ball enemies: 60 steps later it blows up in
// place; the blast hurts the player throughout and, in its first two steps,
// throws a ball enemy on it upward.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_morphBomb_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_morphBomb_Create_0");
    SetAlarm(self, 0, 60);
    Set(self, var::explode, 0);
}

void vnx_Object_morphBomb_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_morphBomb_Alarm_0");
    Set(self, var::explode, 1);
    BSet(self, builtin::image_index, 0);
    BSet(self, builtin::image_speed, 0.4);
    BSet(self, builtin::sprite_index, sprite::sprExplosion16Outline);
    SetAlarm(self, 1, 2);
}

void vnx_Object_morphBomb_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_morphBomb_Alarm_1");
    Set(self, var::explode, 2);
}

void vnx_Object_morphBomb_Collision_e06c3244_1e2c_6bc1_1a22_6616a74420ad(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (other && Same(V(self, var::explode), 1)) Set(other, var::ysp, V(other, var::jumpsp));
}

void vnx_Object_morphBomb_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    const double state = V(self, var::explode);
    if (Same(state, 1) || Same(state, 2)) level::Hurt(self, other, 1, 3, 2);
}

void vnx_Object_morphBomb_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_morphBomb_Other_7");
    if (T(self, var::explode)) DestroySelf(self, other);
}
