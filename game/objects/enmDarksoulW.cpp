// The dark soul cloud: a boiling cloud of red-rimmed black particles with a
// pair of eyes. Calm it rises with a sway; the first hit throws it, turns its
// eyes angry and sets it hunting the player for good. It fades out in death.
#include "Cloud.h"

using namespace gc;
using namespace game;

void vnx_Object_enmDarksoulW_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarksoulW_Create_0");
    event_inherited_native(self, other);
    // One of three eye sprites is picked at random; the first hit replaces it with the angry eyes,
    // and nothing shown here changes it back.
    BSet(self, builtin::sprite_index,
         Choose(self, {R(sprite::sprDarksoulEyes1), R(sprite::sprDarksoulEyes2), R(sprite::sprDarksoulEyes3)}));
    Set(self, var::ehp, 50);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    // Calm, its speed and its limit are both 0.5.
    Set(self, var::movesp, 0.5);
    Set(self, var::maxsp, 0.5);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.05);
    Set(self, var::moyacone, 45);
    Set(self, var::rotatesp, 4);
    // At birth it faces the player, and playerDir keeps that first bearing.
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::playerDir, Direction(self));
    // The sway phase starts at a random 0 to 359, so clouds made together do not sway in step.
    Set(self, var::wonder, IRandom(self, 359));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    Set(self, var::angry, 0);
    CloudStart(self, 10, 16);
}

void vnx_Object_enmDarksoulW_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarksoulW_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        CloudParticles(self, 0.3, 0.4);
        if (T(self, var::active)) {
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir));
                // The hit throws it at 5, far above the new limit of 1.5, as a burst along the
                // shot.
                Set(self, var::movesp, 5);
                Set(self, var::maxsp, 1.5);
                BSet(self, builtin::image_index, 0);
                // Nothing in this file clears angry, so after the first hit every active step
                // homes.
                Set(self, var::angry, 1);
                BSet(self, builtin::sprite_index, sprite::sprDarksoulEyesAngry);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            if (T(self, var::angry)) {
                // Angry, it homes on the player's current position.
                HomingStep(self, other, {}, *G(var::plx), *G(var::ply));
            } else {
                // Calm, the phase grows 3 degrees a step, one full sway every 120 steps.
                const double wonder = V(self, var::wonder) + 3;
                Set(self, var::wonder, wonder);
                const double movesp = V(self, var::movesp);
                // xsp is lengthdir_x(0.5, phase + 45), so it swings between -0.5 and 0.5.
                Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(movesp), R(wonder + 45)})));
                // ysp is lengthdir_y(0.7, 90), a steady -0.7: it rises 0.7 pixels each step
                // whatever the phase.
                Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(movesp + 0.2), R(90)})));
            }
            // Inside a wall it passes on unhindered until clear.
            if (!Meets(self, V(self, var::xx), V(self, var::yy), object::parentWall)) CloudRebound(self, other, true);
        }
        CloudMove(self);
    }
    // The death check runs even during a time stop.
    CloudDeath(self, other);
}

void vnx_Object_enmDarksoulW_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDarksoulW_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmDarksoulW_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarksoulW_Step_2");
    CloudEndStep(self, other);
}

// Collision with subparentEnemy: each enemy overlapped jostles the heading.
void vnx_Object_enmDarksoulW_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // This runs for each overlapping enemy every step, jostling the heading by up to 20 degrees
    // per overlap.
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmDarksoulW_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_enmDarksoulW_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDarksoulW_Draw_0");
    // Unlike the dark wanderer, it draws no shade.
    CloudDraw(self, other, 1.25, true);
}
