// The ground turtle: a walker that bullets cannot hurt and that switches
// between walking and resting at random.
#include "Walker.h"

using namespace gc;
using namespace game;

void vnx_Object_enmGroundTurtle_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGroundTurtle_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 5);
    Set(self, var::money, 14);
    // Speed 0.25 is the walking speed handed to the walker logic.
    Set(self, var::xsp, 0.25);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, 0.15);
    BSet(self, builtin::image_speed, 0.15);
    // Starts grounded.
    Set(self, var::grounded, 1);
    Set(self, var::bulletImmune, 1);
    // walking is +1 or -1; alarm 1 flips its sign, and Step passes T(walking) to choose between
    // walking and resting.
    Set(self, var::walking, Choose(self, {R(1), R(-1)}));
    // The first switch comes after 60 to 120 steps; later switches after 120 to 300.
    SetAlarm(self, 1, IRandomRange(self, 60, 120));
    // The mask is taken from the sprite set at creation, so later sprite changes do not alter the
    // hit shape.
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
}

void vnx_Object_enmGroundTurtle_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGroundTurtle_Step_0");
    if (GT(var::pTimeStop)) {
        // Only the animation freezes during a time stop.
        BSet(self, builtin::image_speed, 0);
    } else {
        const bool walking = T(self, var::walking);
        WalkerStep(self, other,
                   {12, 64, walking ? sprite::sprGroundedTurtleWalk : sprite::sprGroundedTurtle, sprite::sprGroundedTurtleFall,
                    walking});
    }
    // The death check runs even during a time stop.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(sprite::sprTurtleDead), sound::sfxTurtleDeath);
}

void vnx_Object_enmGroundTurtle_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmGroundTurtle_Alarm_1");
    // Flips between +1 and -1.
    Set(self, var::walking, V(self, var::walking) * -1);
    SetAlarm(self, 1, IRandomRange(self, 120, 300));
}

void vnx_Object_enmGroundTurtle_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGroundTurtle_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmGroundTurtle_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
