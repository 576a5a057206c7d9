// The seeking skull: heads down or up toward the player's height and homes
// on the player once within 64 pixels of it, with a wide swing.
#include "Ghost.h"

using namespace gc;
using namespace game;

void vnx_Object_enmDskull_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDskull_Create_0");
    event_inherited_native(self, other);
    // The 30 here gives it twice the sinking skull's swing setting.
    GhostWobbleStart(self, 30);
    Set(self, var::ehp, 15);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    // movesp is drawn from 0.5 to 1.5 and maxsp from 0.7 to 1, so it can start faster than its
    // limit.
    Set(self, var::movesp, RandomRange(self, 0.5, 1.5));
    Set(self, var::maxsp, RandomRange(self, 0.7, 1));
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 3);
    // At birth it faces the player.
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
}

void vnx_Object_enmDskull_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDskull_Alarm_1");
    HitStunOver(self);
}

static void Corpse(CInstance* self, CInstance* other) {
    Run(vnx_Script_scrDeadBody, self, other, {R(sprite::sprDskullDead), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
}

void vnx_Object_enmDskull_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDskull_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        Set(self, var::circle, V(self, var::circle) + V(self, var::wobblyAdd));
        if (T(self, var::active)) {
            HitFlash(self, 1);  // a shot only flashes: course and speed stay
            const double yy = V(self, var::yy), ply = GV(var::ply);
            double bearing;
            // Only the vertical gap counts: a player 200 pixels to the side but 10 pixels level is
            // still aimed at straight from xx and yy.
            if (Less(std::fabs(ply - yy), 64)) {
                bearing = Real(Call(self, other, func::point_direction, {R(V(self, var::xx)), R(yy), *G(var::plx), R(ply)}));
                // The faster frame rate of 0.5 marks the homing mode; 0.25 marks the straight run.
                Set(self, var::imgSp, 0.5);
            } else {
                // Farther off it runs straight: if yy is 100 and the player is at 300, y grows
                // downward, so the bearing is 270, down; if the player is above, it is 90.
                bearing = Less(yy, ply) ? 270 : 90;
                Set(self, var::imgSp, 0.25);
            }
            HeadingStep(self, other, {}, bearing);
            Wobble(self, other);
            ShaftSides(self);
            Run(vnx_Script_xscalePlx, self, other);
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    // Death returns early, so no sprite is picked on that step.
    if (EnemyDiesNow(self)) {
        GhostDeath(self, other, Corpse);
        return;
    }
    int32_t shown = sprite::sprDskullDmg;
    // Unlike the sinking skull, which looks at ysp, the sprite here follows where it is against
    // the player: above the player it shows sprDskull, at or below it shows sprDskullUp.
    if (!T(self, var::hitStun)) shown = Less(V(self, var::yy), GV(var::ply)) ? sprite::sprDskull : sprite::sprDskullUp;
    BSet(self, builtin::sprite_index, shown);
}

void vnx_Object_enmDskull_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDskull_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmDskull_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    StompThenHarm(self, other);
}
