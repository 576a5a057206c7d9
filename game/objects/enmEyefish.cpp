// The eye fish: swims straight left or right at its own height, turning at
// walls; bullets cannot hurt it.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

// Step_2 runs vnx_Script_outOfView with its own margins, where the other enemies here use
// scrOutofview.
GAME_SCRIPT(outOfView);

void vnx_Object_enmEyefish_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmEyefish_Create_0");
    event_inherited_native(self, other);
    Set(self, var::normalSpr, sprite::sprEyefish);
    Set(self, var::stunSpr, sprite::sprEyefishDmg);
    Set(self, var::deadSpr, sprite::sprEyefishDead);
    Set(self, var::bulletImmune, 1);
    // The collision mask is fixed to the normal sprite, so swapping to the stun sprite in Step
    // never changes the hit shape.
    BSet(self, builtin::mask_index, V(self, var::normalSpr));
    Set(self, var::ehp, 15);
    Set(self, var::movesp, 0.5);
    // Starts at 0.5 pixels per step in a random direction; movesp matches that value, so a wall
    // turn keeps the same speed.
    Set(self, var::xsp, Choose(self, {R(0.5), R(-0.5)}));
    // xx holds the unrounded position, and x is set to its rounding each step; yy is stored but
    // never changes here.
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 6);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

void vnx_Object_enmEyefish_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmEyefish_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        BSet(self, builtin::image_speed, V(self, var::imgSp));
        Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
        const double xcollision = V(self, var::xcollision);
        // A nonzero xcollision reverses the swim. For example, if the script reports 1, xsp
        // becomes 0.5 * -1 = -0.5.
        if (!Same(xcollision, 0)) Set(self, var::xsp, V(self, var::movesp) * -xcollision);
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        BSet(self, builtin::x, Round(V(self, var::xx)));
        Run(vnx_Script_xscaleXsp, self, other);
        // The hit flag is only cleared; the fish has no other reaction to a hit.
        if (T(self, var::hit)) Set(self, var::hit, 0);
    }
    // This sits outside the time-stop branch, so the stun sprite still shows while time is
    // stopped.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
    // The death check also runs during a time stop.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

// Culled with its own margins: 64 above the view's top, 640 below it.
void vnx_Object_enmEyefish_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmEyefish_Step_2");
    Run(vnx_Script_outOfView, self, other, {R(64), R(640)});
}

void vnx_Object_enmEyefish_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmEyefish_Draw_0");
    Call(self, other, func::draw_self);
}

void vnx_Object_enmEyefish_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
