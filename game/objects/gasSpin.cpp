// The orbiting sphere: circles a fixed centre; the one placed makes, in its
// first Step, a partner on the same orbit 3 radians further on, so they come
// in pairs. A stunned sphere stops on its orbit.
#include "../enemies/GasCloud.h"

using namespace gc;
using namespace game;

namespace {
const PuffRebirth kPuffs{1, 0.1, 0.2, true, 0.3, 0.4};
}  // namespace

void vnx_Object_gasSpin_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasSpin_Create_0");
    event_inherited_native(self, other);
    // xxx and yyy are the orbit centre, fixed at the placed point. Step only ever moves xx and yy
    // around it.
    Set(self, var::xxx, X(self));
    Set(self, var::yyy, Y(self));
    Set(self, var::stompa, 1);
    // The starting angle is in radians, because Step feeds it to std::sin and std::cos, and 0 to 6
    // covers nearly a whole turn (2π ≈ 6.28).
    Set(self, var::circleMove, Random(self, 6));
    // The orbit radius is a whole number of pixels from 16 to 32.
    Set(self, var::circleSize, IRandomRange(self, 16, 32));
    const double speed = RandomRange(self, 0.02, 0.035);
    // The speed is in radians per step and the direction is random. At 0.02 an orbit takes about
    // 314 steps, and at 0.035 about 180.
    Set(self, var::circleSpd, speed * Choose(self, {R(1), R(-1)}));
    // mom marks an instance that still has to make its partner in the next Step.
    Set(self, var::mom, 1);
    Set(self, var::money, 10);
    Set(self, var::ehp, 20);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
    PuffsCreate(self, 8, 6);
}

void vnx_Object_gasSpin_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasSpin_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasSpin_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasSpin_Step_0");
    // The partner, also while time stands still.
    if (T(self, var::mom)) {
        *I(self, var::son) = Create(self, X(self), Y(self), object::gasSpin);
        const SValue son = *I(self, var::son);
        // mom is cleared on the partner so that it does not make a partner of its own.
        SetOn(son, var::mom, R(0));
        SetOn(son, var::circleMove, R(V(self, var::circleMove) + 3));
        // Speed and radius are copied so both spheres turn at the same pace and keep their
        // 3-radian gap.
        SetOn(son, var::circleSpd, *I(self, var::circleSpd));
        SetOn(son, var::circleSize, *I(self, var::circleSize));
        Set(self, var::mom, 0);
    }
    if (GasTimeRuns(self)) {
        PuffsStep(self, kPuffs);
        if (T(self, var::active)) {
            if (GasTakeHit(self)) {
                PlaySoundOL(self, R(sound::sfxGassyHit), 50, 0, 1, "enemymove");
                BSet(self, builtin::image_index, 0);
                GasStun(self);
            }
            // While stunned the angle is frozen, but the position below is still rebuilt from it,
            // which holds the sphere in place on its orbit.
            if (!T(self, var::hitStun)) Set(self, var::circleMove, V(self, var::circleMove) + V(self, var::circleSpd));
            const double angle = V(self, var::circleMove), r = V(self, var::circleSize);
            // x uses sin and y uses cos. At angle 0 the sphere sits r pixels along +y from the
            // centre.
            Set(self, var::xx, V(self, var::xxx) + std::sin(angle) * r);
            Set(self, var::yy, V(self, var::yyy) + std::cos(angle) * r);
        }
        // The hit sprite is shown for as long as hitStun is set, and it is reset from the flag
        // every running step.
        BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprGasSphereHit : sprite::sprDescentSphere);
        RoundPosition(self);
    }
    GasDeathPart(self, other, GasDeath{sound::sfxGassyDeath, false, true});
}

void vnx_Object_gasSpin_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasSpin_Step_2");
    // Destruction is requested before the out-of-view script runs.
    if (GT(var::bossDead)) Destroy(self);
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_gasSpin_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasSpin_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasSpin_Draw_0");
    GasColours(self, 0, 255, 16777215, 255);
    GasLook look;
    look.shadeFirst = true;
    look.spriteBetween = true;
    GasDraw(self, other, look);
}
