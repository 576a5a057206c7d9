// The homing tadpole: below the player it only spins in place, now and then
// facing up; once the player has fallen past it, it homes on the enemies'
// aim point in pulses. It bounces off walls and is drawn by its heading.
#include "Swimmer.h"

using namespace gc;
using namespace game;

// Sets up the spinning state the Step reads while the tadpole is below the player, the homing
// speeds it uses above, and a Draw choice for before the first Draw.
void vnx_Object_enmTadpole_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTadpole_Create_0");
    event_inherited_native(self, other);
    // Degrees turned per step while below the player, 0.2 to 2 either way; a roll of 1.5 and -1
    // spins it 1.5 degrees clockwise per step.
    Set(self, var::rotAmt, RandomRange(self, 0.2, 2) * Choose(self, {R(1), R(-1)}));
    Set(self, var::rotSwitchAlarm, 60);
    // In 60 steps Alarm_2 runs SwimmerSpin and, if the tadpole is still below the player, points
    // it straight up.
    SetAlarm(self, 2, 60);
    GasCap(self);
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    // The Draw multiplies its row bounds by this, so 16 rows of 22.5 degrees cover the circle.
    Set(self, var::ang16, 22.5);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 1);
    Set(self, var::origMaxsp, 1.7);
    Set(self, var::maxsp, 1.7);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    SetDirection(self, 90);
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, 0.1);
    // The Draw's choice before any Draw has made one: its own sprite, unmirrored.
    Set(self, var::eye, sprite::sprMohawk6);
    Set(self, var::eyex, 1);
}

void vnx_Object_enmTadpole_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmTadpole_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmTadpole_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmTadpole_Alarm_2");
    SwimmerSpin(self);
    if (Greater(Y(self), GV(var::ply))) SetDirection(self, 90);
}

void vnx_Object_enmTadpole_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTadpole_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (T(self, var::active)) {
            // Any change made to maxsp elsewhere lasts only until the next active step.
            Set(self, var::maxsp, V(self, var::origMaxsp));
            // A sawtooth: movesp drops 0.01 per step and jumps back to maxsp once it reaches 0.2.
            // From the 1 a hit sets, that takes 80 steps; from 1.7 it takes 150.
            double movesp = V(self, var::movesp) - 0.01;
            if (!Greater(movesp, 0.2)) movesp = V(self, var::maxsp);
            Set(self, var::movesp, movesp);
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                // Knocked 45 degrees off the hit's heading, plus when right of the player and
                // minus when left; exactly level with the player it keeps hitDir.
                SetDirection(self, V(self, var::hitDir) + Sign(X(self) - GV(var::plx)) * 45);
                BSet(self, builtin::image_index, 0);
                Set(self, var::movesp, 1);
                Set(self, var::hitStun, 1);
                // Alarm 1 ends the stun via HitStunOver after 5 steps.
                SetAlarm(self, 1, 5);
            }
            if (Greater(Y(self), GV(var::ply))) SetDirection(self, Direction(self) + V(self, var::rotAmt));
            else HomingStep(self, other, {});
            SwimmerBounce(self, other);
            Run(vnx_Script_xscaleXsp, self, other);
            // It moves only in view and above the player, so while spinning below the player it
            // stays put; at exactly the player's height it homes but does not move.
            if (Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(-32), R(32)})) && Less(Y(self), GV(var::ply)))
                MoveBySpeed(self);
        }
        // Runs for an inactive tadpole too, as long as time is not stopped.
        RoundPosition(self);
    }
    // Runs during a time stop as well; SwimmerDeath fires only while active is still set.
    if (!Greater(V(self, var::ehp), 0)) Set(self, var::alive, 0);
    if (!T(self, var::alive) && T(self, var::active)) SwimmerDeath(self, other, -1);
}

void vnx_Object_enmTadpole_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTadpole_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with enmMohawkmon: it turns away from the swimmer's heading.
void vnx_Object_enmTadpole_Collision_6ebc1d3d_6c93_4d26_89f8_b06decc33fd4(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    // Turns 2 degrees away from the other's heading each step of contact: at 100 against 90 it
    // goes to 102, and at equal headings it keeps its heading.
    SetDirection(self, Direction(self) + 2 * Sign(Direction(self) - B(other, builtin::direction)));
}

void vnx_Object_enmTadpole_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

// The sprite by heading, in sectors of 22.5 degrees, mirrored on the left;
// a heading below 0 or at 359 and beyond keeps the last choice.
void vnx_Object_enmTadpole_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTadpole_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    struct Row {
        double from, to;
        int32_t eye;
        double eyex;
    };
    static const Row rows[] = {
        {0, 1, sprite::sprMohawk6, 1},   {1, 3, sprite::sprMohawk9, 1},   {3, 5, sprite::sprMohawk8, 1},
        {5, 7, sprite::sprMohawk9, -1},  {7, 9, sprite::sprMohawk6, -1},  {9, 11, sprite::sprMohawk3, -1},
        {11, 13, sprite::sprMohawk2, -1}, {13, 15, sprite::sprMohawk3, 1}, {15, 16, sprite::sprMohawk6, 1},
    };
    const double d = Direction(self), a = V(self, var::ang16);
    for (const Row& r : rows) {
        // Example: heading 100 lies in the row from 67.5 to 112.5, giving sprMohawk8 unmirrored.
        const double upper = r.to == 16 ? 16 * a - 1 : r.to * a;
        if (AtLeast(d, r.from * a) && Less(d, upper)) {
            Set(self, var::eye, r.eye);
            Set(self, var::eyex, r.eyex);
            break;
        }
    }
    BSet(self, builtin::sprite_index, V(self, var::eye));
    BSet(self, builtin::image_xscale, V(self, var::eyex));
    // The hit shader is reset right after draw_self so it does not tint whatever is drawn next.
    const bool stunned = T(self, var::hitStun);
    if (stunned) Call(self, other, func::shader_set, {R(shader::shaderHit)});
    Call(self, other, func::draw_self);
    if (stunned) Call(self, other, func::shader_reset);
}
