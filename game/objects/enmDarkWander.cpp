// The dark wanderer: a particle cloud with a skull at its centre, drifting
// on a heading that turns steadily; now and then it aims straight at a near
// player. A hit slows it and turns it along the shot.
#include "Cloud.h"

using namespace gc;
using namespace game;

void vnx_Object_enmDarkWander_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarkWander_Create_0");
    event_inherited_native(self, other);
    BSet(self, builtin::sprite_index, sprite::sprDskull);
    Set(self, var::ehp, 50);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // The turn rate is 0.2 to 2 degrees per step with a random sign: at -1.5 the heading drops 1.5
    // degrees each step, a full circle in 240 steps.
    Set(self, var::rotAmt, RandomRange(self, 0.2, 2) * Choose(self, {R(1), R(-1)}));
    // Only the first interval of 60 is set here; alarm 2 stores each later one in rotSwitchAlarm.
    Set(self, var::rotSwitchAlarm, 60);
    SetAlarm(self, 2, 60);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, RandomRange(self, 0.5, 1));
    // maxsp starts equal to movesp, so the speed-up in the step does nothing until a hit drops
    // movesp to 0.3.
    Set(self, var::maxsp, V(self, var::movesp));
    Set(self, var::acclamt, 0.05);
    SetDirection(self, Random(self, 359));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    CloudStart(self, 10, 16);
}

// A new turn rate; a player strictly within 96 pixels is aimed at straight.
void vnx_Object_enmDarkWander_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarkWander_Alarm_2");
    Set(self, var::rotAmt, RandomRange(self, 0.2, 2) * Choose(self, {R(1), R(-1)}));
    // Each new interval is 30 to 180 steps. It is stored and then used for the next alarm.
    Set(self, var::rotSwitchAlarm, RandomRange(self, 30, 180));
    SetAlarm(self, 2, V(self, var::rotSwitchAlarm));
    const SValue x = R(X(self)), y = R(Y(self));
    // The distance is taken from x and y, not from xx and yy. It is a strict test, so a player at
    // exactly 96 pixels is not aimed at.
    if (Less(Real(Call(self, other, func::point_distance, {x, y, *G(var::plx), *G(var::ply)})), 96)) {
        SetDirection(self, Real(Call(self, other, func::point_direction, {x, y, *G(var::plx), *G(var::ply)})));
        // With the turn rate at 0 the heading holds on the player until the next alarm picks a new
        // rate.
        Set(self, var::rotAmt, 0);
    }
}

void vnx_Object_enmDarkWander_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarkWander_Step_0");
    // During a time stop only the animation halts. No particles are made and it does not move, yet
    // the death check below still runs.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        CloudParticles(self, 0.25, 0.35);
        if (T(self, var::active)) {
            // A hit turns it along the shot and slows it to 0.3. It shows frame 0 and stays in hit
            // stun until alarm 1, five steps later.
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, 0.3);
                BSet(self, builtin::image_index, 0);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            // The speed climbs 0.05 a step back toward maxsp. The test comes before the add, so it
            // can pass maxsp: with maxsp 0.72 it climbs from 0.3 to 0.75 after nine adds.
            if (Less(V(self, var::movesp), V(self, var::maxsp))) Set(self, var::movesp, V(self, var::movesp) + V(self, var::acclamt));
            // The turn is applied every active step, even on the step of a hit.
            SetDirection(self, Direction(self) + V(self, var::rotAmt));
            const double movesp = V(self, var::movesp);
            // The velocity comes from speed and heading: at speed 1 and heading 90, xsp is 0 and
            // ysp is -1, since lengthdir_y is negative upward.
            Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(movesp), R(Direction(self))})));
            Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(movesp), R(Direction(self))})));
            // The new heading takes effect only in the next step.
            CloudRebound(self, other, false);
        }
        // CloudMove runs even when it is not active, as long as time is not stopped.
        CloudMove(self);
    }
    CloudDeath(self, other);
}

void vnx_Object_enmDarkWander_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDarkWander_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmDarkWander_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarkWander_Step_2");
    CloudEndStep(self, other);
}

// Collision with subparentEnemy: each enemy overlapped jostles the heading.
void vnx_Object_enmDarkWander_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // This runs for each overlapping enemy every step, so a crowd can throw the heading about by
    // up to 20 degrees per overlap.
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmDarkWander_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_enmDarkWander_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarkWander_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    // The shade is drawn under the cloud; the dark soul cloud draws no shade.
    CloudDraw(self, other, 1.25, true);
}
