// The small homing cloud: nine particles around calm eyes, homing on the
// player from the start at speed 1, thrown by hits; walls never turn it back.
#include "Cloud.h"

using namespace gc;
using namespace game;

void vnx_Object_testenm_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testenm_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 50);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    // movesp starts equal to maxsp, both 1; a hit raises movesp to 5.
    Set(self, var::movesp, 1);
    Set(self, var::maxsp, 1);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    // The starting heading points from its own position at the global plx, ply.
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    CloudStart(self, 8, 8);
}

void vnx_Object_testenm_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testenm_Step_0");
    // While time is stopped only the animation halts. Nothing steers or moves, but CloudDeath
    // below still runs every step.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        CloudParticles(self, 0.3, 0.4);
        if (T(self, var::active)) {
            // A hit throws it along hitDir at speed 5 from frame 0 and starts hit stun, which
            // Alarm 1 ends 5 steps later through HitStunOver.
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, 5);
                BSet(self, builtin::image_index, 0);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            // Homing runs only while active, after any throw set above, toward the global player
            // position plx, ply.
            HomingStep(self, other, {}, *G(var::plx), *G(var::ply));
            // The wall test moves it up to a wall, and nothing of its answer is used.
            Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
        }
        // Movement runs whether or not it is active; only the hit check, the homing and the wall
        // test need active.
        CloudMove(self);
    }
    CloudDeath(self, other);
}

void vnx_Object_testenm_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_testenm_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_testenm_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testenm_Step_2");
    CloudEndStep(self, other);
}

// Collision with subparentEnemy: each enemy overlapped jostles the heading.
void vnx_Object_testenm_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // Each step it overlaps an enemy, the heading turns by a random angle between -20 and 20
    // degrees.
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_testenm_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Touching the player hurts them every step they overlap.
    HurtPlayer(self, other);
}

void vnx_Object_testenm_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testenm_Draw_0");
    CloudDraw(self, other, 1.5, false);
}
