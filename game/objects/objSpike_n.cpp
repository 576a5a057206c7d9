// A fixed spike: at its first step it turns away from the floor, wall or
// ceiling it stands on (in that order) or removes itself when there is none,
// then hurts the player by touch.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objSpike_n_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objSpike_n_Create_0");
    BSet(self, builtin::image_speed, 0);
    Set(self, var::set, 0);
    BSet(self, builtin::image_index, RandomInt(self, 2));
}

void vnx_Object_objSpike_n_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objSpike_n_Step_0");
    if (T(self, var::set)) return;
    const double x = XOf(self), y = YOf(self);
    // Tested in this order: the first holder found decides.
    struct Holder {
        double dx, dy, angle, set;
    } const holders[] = {{0, 8, 0, 1}, {8, 0, 90, 2}, {-8, 0, 270, 3}, {0, -8, 180, 4}};
    for (const Holder& h : holders)
        if (Meets(self, x + h.dx, y + h.dy, object::parentWall)) {
            BSet(self, builtin::image_angle, h.angle);
            Set(self, var::set, h.set);
            return;
        }
    DestroySelf(self, other);
}

void vnx_Object_objSpike_n_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objSpike_n_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_objSpike_n_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (GT(var::playerDamaged) || GT(var::death)) return;
    level::Hurt(self, other, GV(var::spikeDmg), 3, 2);
}

void vnx_Object_objSpike_n_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objSpike_n_Draw_0");
    Call(self, other, func::draw_self);
}
