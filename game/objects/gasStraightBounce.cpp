// The straight bouncer: flies a diagonal at a steady speed and mirrors its
// heading off every wall like a billiard ball, moving only near the view. A
// shot stops it dead; it vanishes once the final boss is beaten.
#include "../enemies/GasWanderers.h"

using namespace gc;
using namespace game;

namespace {
const PuffRebirth kPuffs{1, 0.5, 0.6, true, 0.5, 0.6};
}  // namespace

void vnx_Object_gasStraightBounce_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasStraightBounce_Create_0");
    event_inherited_native(self, other);
    Set(self, var::stompa, 1);
    Set(self, var::money, 10);
    Set(self, var::ehp, 30);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 1);
    // origMaxsp is the cruising speed limit. Step copies it into maxsp at the start of every
    // active step.
    Set(self, var::origMaxsp, RandomRange(self, 0.8, 1.3));
    Set(self, var::maxsp, V(self, var::origMaxsp));
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    // Each whole value of n gives a diagonal: 0 gives 45, 1 gives 135 and 2 gives 225. The jitter
    // below then moves it by up to 20 degrees, so 135 can become 115.
    const double diagonal = IRandom(self, 3) * 90 + 45;
    SetDirection(self, diagonal + IRandomRange(self, -20, 20));
    // These lines replace both the jittered heading and the speed limit, so here the cloud has no
    // jitter.
    if (Equal(*G(var::area), R(5))) {  // the boss area: up-left or up-right, and faster
        SetDirection(self, Choose(self, {R(45), R(135)}));
        Set(self, var::origMaxsp, RandomRange(self, 1.5, 2));
        Set(self, var::maxsp, V(self, var::origMaxsp));
    }
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
    PuffsCreate(self, 6, 6);
}

void vnx_Object_gasStraightBounce_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasStraightBounce_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasStraightBounce_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasStraightBounce_Step_0");
    if (GasTimeRuns(self)) {
        PuffsStep(self, kPuffs);
        if (T(self, var::active)) {
            // The limit is restored before the hit test, so any change to maxsp made elsewhere
            // lasts at most until the next active step.
            Set(self, var::maxsp, V(self, var::origMaxsp));
            if (GasTakeHit(self)) {
                PlaySoundOL(self, R(sound::sfxGassyHit), 50, 0, 1, "enemymove");
                BSet(self, builtin::image_index, 0);
                // Setting movesp to 0 stops the motion, and nothing in these events sets it back.
                Set(self, var::movesp, 0);
                GasStun(self);
            }
            WanderRule rule;
            // The rule turns off turning and facing flips, rebuilds speeds from the heading every
            // step, and only moves the cloud while it is near the view.
            rule.turn = false;
            rule.recompute = true;
            rule.facing = false;
            rule.viewGate = true;
            WanderMove(self, other, rule);
            // Unlike most gas clouds, this one is rounded only while active.
            RoundPosition(self);
        }
    }
    // The sprite follows hitStun outside the time test, so it is updated even while time stands
    // still.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprGasSpinHit : sprite::sprGasSpin);
    GasDeathPart(self, other, GasDeath{sound::sfxGassyDeath, false, true});
}

void vnx_Object_gasStraightBounce_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasStraightBounce_Step_2");
    // The boss check runs before the out-of-view script, on every step.
    if (GT(var::bossDead)) Destroy(self);
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_gasStraightBounce_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasStraightBounce_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasStraightBounce_Draw_0");
    GasColours(self, 0, 255, 16777215, 255);
    GasLook look;
    look.shadeFirst = true;
    look.spriteBetween = true;
    GasDraw(self, other, look);
}
