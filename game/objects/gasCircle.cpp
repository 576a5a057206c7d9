// The circling cloud: starts toward the player and turns 3 degrees a step at
// 0.75, so it loops a 14.3-pixel circle every 120 steps near where it was
// made. Walls only hold it back for a step; they never turn it.
#include "../enemies/GasWanderers.h"

using namespace gc;
using namespace game;

void vnx_Object_gasCircle_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasCircle_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 50);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    // movesp is the distance per step that SpeedsFromHeading turns into xsp and ysp.
    Set(self, var::movesp, 0.75);
    // The starting heading points from the placed position to the global player coordinates plx
    // and ply.
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    PuffsCreate(self, 8, 8);
}

void vnx_Object_gasCircle_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasCircle_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasCircle_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasCircle_Step_0");
    if (GasTimeRuns(self)) {
        PuffsStep(self, PuffRebirth{});
        if (T(self, var::active)) {
            if (GasTakeHit(self)) {
                BSet(self, builtin::image_index, 0);
                GasStun(self);
            }
            // The heading gains 3 degrees every running step, even in the step it is hit, so a
            // stun does not stop the circling.
            SetDirection(self, Direction(self) + 3);
            // The speeds are rebuilt from the new heading before the wall check, so the check and
            // the facing test below both see this step's motion.
            SpeedsFromHeading(self, other);
            Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
            const double xsp = V(self, var::xsp);
            // At a heading near 90 or 270, xsp is 0, and the sprite keeps its last facing instead
            // of flipping.
            if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
            // The move comes after scrCheckCollisionWith, so that script's changes to xsp and ysp
            // decide how far it moves in this step.
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    // This runs every step, outside the time and active tests.
    GasDeathPart(self, other, GasDeath{-1, true, false});
}

void vnx_Object_gasCircle_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasCircle_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    // The out-of-view script runs first, then CullHighAboveView.
    CullHighAboveView(self, other);
}

// Collision with subparentEnemy: the circle shifts.
void vnx_Object_gasCircle_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // The turn is applied on every step of overlap, so a long touch can add up to several random
    // shifts.
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_gasCircle_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasCircle_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasCircle_Draw_0");
    GasColours(self, 0, 255, 255, 16777215);
    GasLook look;
    look.centreDiscs = true;
    look.spriteOnTop = true;
    GasDraw(self, other, look);
}
