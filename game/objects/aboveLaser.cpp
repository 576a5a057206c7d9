// The descending hazard: hangs in the middle of the shaft above the instance
// it follows, sinks a quarter pixel per frame, throws the player down on
// contact and breaks every platform and wall it touches but the pillars.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_aboveLaser_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_aboveLaser_Create_0");
    BSet(self, builtin::image_speed, 0.5);
    BSet(self, builtin::x, B(self, builtin::room_width) / 2);
    // Nobody to follow until a creator names one; unset, body would read as
    // the player object's index.
    Set(self, var::body, kNoone);
}

void vnx_Object_aboveLaser_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_aboveLaser_Step_0");
    if (Meets(self, X(self), Y(self), object::objPlayer_n)) {
        Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(0), R(-2)});
        Run(vnx_Script_scrFjump, self, other, {R(0), R(-2)});
        With(self, other, object::objPlayer_n, [](CInstance* player) {
            Set(player, var::ysp, 3);
            Set(player, var::jumpShootLock, 1);
        });
    }
    Set(self, var::ddd, 288);
    // It trails the followed instance from at most 288 pixels above.
    CInstance* body = InstanceOf(*I(self, var::body));
    if (body && !body->IsDeleted()) {
        const double limit = Y(body) - V(self, var::ddd);
        if (Less(Y(self), limit)) BSet(self, builtin::y, Y(self) + (limit - Y(self)) / 15);
    }
    if (!Same(X(self), 240)) {
        BSet(self, builtin::x, X(self) + (240 - X(self)) / 15);
        if (Less(std::fabs(X(self) - 240), 1)) BSet(self, builtin::x, 240);
    }
    if (!GT(var::pTimeStop)) BSet(self, builtin::y, Y(self) + 0.25);
}

// Collision with objThinPlatform: the platform goes.
void vnx_Object_aboveLaser_Collision_1abb249a_50fa_436c_a1c9_2e48a688ff01(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (other) Destroy(other);
    (void)self;
}

// Collision with parentWall: every wall but the shaft's pillars breaks into
// two pieces of debris.
void vnx_Object_aboveLaser_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    if (B(other, builtin::object_index) == object::objWall_n && T(other, var::isPillar)) return;
    for (int k = 0; k < 2; ++k) Create(other, X(other), Y(other) - 16, object::breakablesDebris);
    Destroy(other);
    (void)self;
}

void vnx_Object_aboveLaser_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_aboveLaser_Draw_0");
    Call(self, other, func::draw_self);
}
