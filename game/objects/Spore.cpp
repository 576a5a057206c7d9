// A spore of the spore enemies: launched in a random direction, it sinks under
// a light gravity until a wall or the player ends it. It ignores time stops
// and the view.
#include "EnemyBulletCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Spore_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Spore_Create_0");
    Set(self, var::sporeDir, RandomInt(self, 359));
    Set(self, var::sporeSpeed, 1.5);
    Set(self, var::ugrav, 0.02);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, XOf(self));
    Set(self, var::yy, YOf(self));
    Set(self, var::allSet, 0);
    BSet(self, builtin::image_speed, 0.2);
}

void vnx_Object_Spore_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Spore_Step_0");
    if (Same(V(self, var::allSet), 0)) {
        const double speed = V(self, var::sporeSpeed), dir = V(self, var::sporeDir);
        Set(self, var::xsp, LengthX(self, speed, dir));
        Set(self, var::ysp, LengthY(self, speed, dir));
        Set(self, var::allSet, 1);
    }
    Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    PlaceAtSubPixel(self);
}

void vnx_Object_Spore_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    DestroySelf(self, other);
    SmokePuff(self, other);
}

void vnx_Object_Spore_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
    SmokePuff(self, other);
    DestroySelf(self, other);
}
