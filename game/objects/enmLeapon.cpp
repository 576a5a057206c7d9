// The leaper: bullet-proof and still until the player enters the strip in
// front of it; then one flat leap to that side and a rest after landing.
#include "Hopper.h"

using namespace gc;
using namespace game;

void vnx_Object_enmLeapon_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmLeapon_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bulletImmune, 1);
    Set(self, var::normalSpr, sprite::sprLeapon);
    Set(self, var::stunSpr, sprite::sprLeapon);
    // It uses the eyefish's dead sprite, which is handed to EnemyDeath below.
    Set(self, var::deadSpr, sprite::sprEyefishDead);
    Set(self, var::ehp, 15);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::leapspy, -2);
    Set(self, var::leapspx, 3);
    // The leap state: 0 means ready, 1 means in the air from a leap, and 2 means landed and
    // resting until Alarm 1 sets it back to 0.
    Set(self, var::leapt, 0);
    // Nothing in this file changes facing after this, so every leap and every sighting is on the
    // same side.
    Set(self, var::facing, Choose(self, {R(1), R(-1)}));
    BSet(self, builtin::image_xscale, V(self, var::facing));
    // Out of a wall: up, down, left or right by 16, then likewise by 32.
    if (Meets(self, X(self), Y(self), object::parentWall)) {
        // The second pass starts from wherever the first one left it. For example, moved up 16 and
        // still in a wall, it may then go up 32 more, ending 48 away.
        for (const double step : {16.0, 32.0}) {
            Set(self, var::i, step);
            const double x = X(self), y = Y(self);
            // Up is tried first, then down, left and right; the first free spot wins.
            if (!Meets(self, x, y - step, object::parentWall)) BSet(self, builtin::y, y - step);
            else if (!Meets(self, x, y + step, object::parentWall)) BSet(self, builtin::y, y + step);
            else if (!Meets(self, x - step, y, object::parentWall)) BSet(self, builtin::x, x - step);
            else if (!Meets(self, x + step, y, object::parentWall)) BSet(self, builtin::x, x + step);
        }
        // If it is still inside a wall after both passes, it is removed. The return skips the
        // setup below.
        if (Meets(self, X(self), Y(self), object::parentWall)) {
            Destroy(self);
            return;
        }
    }
    // The home point is recorded after any unsticking.
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 6);
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, 0.1);
}

void vnx_Object_enmLeapon_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmLeapon_Step_0");
    HopGravity(self, GV(var::grav), false);
    const double x = X(self), y = Y(self), facing = V(self, var::facing);
    // The strip runs 160 wide from x toward facing, so facing -1 spans x-160 to x, and 24 tall,
    // from y-16 to y+8.
    const SValue seen = Call(self, other, func::collision_rectangle,
                             {R(x), R(y - 16), R(x + 160 * facing), R(y + 8), R(object::objPlayer_n), R(0), R(0)});
    // A leap also needs it grounded and ready (state 0). Without the state check it would leap
    // again on every landing while the player stays in the strip.
    if (Real(seen) >= 100000 && T(self, var::grounded) && Same(V(self, var::leapt), 0)) {
        Set(self, var::ysp, V(self, var::leapspy));
        Set(self, var::xsp, V(self, var::leapspx) * facing);
        Set(self, var::leapt, 1);
    }
    HopPasses(self, other, -0.3);
    // Landing after a leap starts a 25-step rest. Alarm 1 then sets the state back to 0.
    if (T(self, var::grounded) && Same(V(self, var::leapt), 1)) {
        Set(self, var::leapt, 2);
        SetAlarm(self, 1, 25);
    }
    HopMove(self, true);
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        SetAlarm(self, 0, 5);
    }
    // The stun sprite is the same as the normal one, so a hit only restarts the animation from
    // frame 0.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmLeapon_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmLeapon_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmLeapon_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmLeapon_Alarm_1");
    Set(self, var::leapt, 0);
}

void vnx_Object_enmLeapon_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmLeapon_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmLeapon_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
