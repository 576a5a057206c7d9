// The wall-bouncing riser: made beyond the view like a sinking cloud, it
// heads up, wobbles while on course, steers back toward the middle column
// when it turns downward, and mirrors its heading off walls it is not inside.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

namespace {
// These settings are handed to PuffsStep every step.
const PuffRebirth kPuffs{1, 0.5, 0.6, true, 0.5, 0.6};
}  // namespace

void vnx_Object_asdf_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_asdf_Create_0");
    event_inherited_native(self, other);
    // With more than eight gasDescend instances around, the new one is destroyed at creation.
    if (Greater(InstanceCount(self, object::gasDescend), 8)) Destroy(self);
    Set(self, var::stompa, 1);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // It is placed 4 pixels beyond the view top if it started above the view, and otherwise 4
    // pixels beyond the view bottom.
    BSet(self, builtin::y, Less(Y(self), ViewGet(self, other, kViewY)) ? ViewTopLess(self, other, 4) : ViewBottomPlus(self, other, 4));
    VerticalMotionStart(self, RandomRange(self, 0.8, 1.4));
    // This reads maxsp as left by VerticalMotionStart. A slow one, under 2, gets the sphere
    // sprite.
    if (Less(V(self, var::maxsp), 2)) BSet(self, builtin::sprite_index, sprite::sprDescentSphere);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    // A heading of 90 points straight up.
    SetDirection(self, 90);
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 0);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.4);
    BSet(self, builtin::image_speed, 0.4);
    PuffsCreate(self, 6, 6);
}

void vnx_Object_asdf_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_asdf_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_asdf_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_asdf_Step_0");
    if (GasTimeRuns(self)) {
        PuffsStep(self, kPuffs);
        if (T(self, var::active)) {
            // The speed cap is rebuilt every step from origMaxsp, plus two thirds of any downward
            // player speed while the player is alive. An origMaxsp of 1.2 with a fall speed of 3
            // gives 3.2.
            double maxsp = V(self, var::origMaxsp);
            if (!GT(var::death)) {
                const double fall = PlayerFallSpeed(self);
                if (Greater(fall, 0)) maxsp += fall / 1.5;
            }
            Set(self, var::maxsp, maxsp);
            // A hit resets the frame and stuns it.
            if (GasTakeHit(self)) {
                BSet(self, builtin::image_index, 0);
                GasStun(self);
            }
            // Heading down, it aims up and toward the middle column; else straight up.
            HomingRule rule;
            rule.fixedHeading = true;
            rule.heading = Greater(Direction(self), 180)
                               ? Real(Call(self, other, func::point_direction,
                                           {R(X(self)), R(Y(self) + 64), R(B(self, builtin::room_width) / 2), R(Y(self))}))
                               : 90;
            // The wall test below uses the last step's speeds, so keep them past the steering.
            const double lastXsp = V(self, var::xsp), lastYsp = V(self, var::ysp);
            HomingStep(self, other, rule);
            // Once HomingStep reports no difference from the target heading, the heading is nudged
            // by rotatesp, 2 degrees, in a random direction; this nudge is the wobble.
            if (Same(V(self, var::directionDif), 0))
                SetDirection(self, Direction(self) + V(self, var::rotatesp) * Choose(self, {R(-1), R(1)}));
            Set(self, var::xsp, lastXsp);
            Set(self, var::ysp, lastYsp);
            // The mirror test uses the kept speeds and is skipped while the riser overlaps a wall.
            if (!Meets(self, X(self), Y(self), object::parentWall)) {
                const Contact c = WallContact(self, other);
                MirrorOffWalls(self, c);
            }
            // The speeds are rebuilt from movesp along the final heading.
            const double movesp = V(self, var::movesp), d = Direction(self);
            Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(movesp), R(d)})));
            Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(movesp), R(d)})));
            const double xsp = V(self, var::xsp);
            // It faces the way it moves sideways and keeps its facing when xsp is 0.
            if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
            MoveBySpeed(self);
        }
        // The position is rounded even while the riser is inactive.
        RoundPosition(self);
    }
    // The death part runs every step, whether or not time runs.
    GasDeathPart(self, other, GasDeath{sound::sfxSnakeDeath, false, true});
}

void vnx_Object_asdf_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_asdf_Step_2");
    // SinkerRecycle is given the gasDescend object and the limit 8.
    SinkerRecycle(self, other, object::gasDescend, 8);
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with gasDescend: nothing.
void vnx_Object_asdf_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366(CInstance*, CInstance*) {
    // The handler is empty, so touching gasDescend has no effect.
    Trace trace(__func__);
}

void vnx_Object_asdf_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_asdf_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_asdf_Draw_0");
    // Drawn through DrillDraw with 255 and false.
    DrillDraw(self, other, 255, false);
}
