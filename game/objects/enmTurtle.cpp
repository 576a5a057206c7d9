// The water turtle: paddles sideways across the shaft in strokes, turns back
// at walls, sinks a little when hit, shrugs off bullets and dies to a stomp,
// leaving its shell.
#include "WaterEnemy.h"

GAME_SCRIPT(outOfView);

using namespace gc;
using namespace game;

void vnx_Object_enmTurtle_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTurtle_Create_0");
    event_inherited_native(self, other);
    Set(self, var::money, 4);
    Set(self, var::normalSpr, sprite::sprTurtle);
    Set(self, var::stunSpr, sprite::sprTurtleHit);
    Set(self, var::deadSpr, sprite::sprTurtleDead);
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    Set(self, var::bulletImmune, 1);
    // A random start frame staggers, across turtles, the frame-3 stroke renewal the Step uses.
    BSet(self, builtin::image_index, IRandom(self, B(self, builtin::image_number) - 1));
    Set(self, var::ehp, 50);
    // Stroke speed from 0.5 to 1, sent left or right at random.
    Set(self, var::movesp, RandomRange(self, 0.5, 1));
    Set(self, var::xsp, V(self, var::movesp) * Choose(self, {R(1), R(-1)}));
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, V(self, var::imgSp));
}

void vnx_Object_enmTurtle_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmTurtle_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmTurtle_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTurtle_Step_0");
    if (!TimeStopFreeze(self, other)) {
        const double movesp = V(self, var::movesp);
        Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
        const double xcollision = V(self, var::xcollision);
        // On a wall contact it takes a full stroke scaled by xcollision: with movesp 0.8 and
        // xcollision 1, xsp becomes -0.8.
        if (!Same(xcollision, 0)) Set(self, var::xsp, -movesp * xcollision);
        if (!Same(V(self, var::ycollision), 0)) Set(self, var::ysp, 0);
        // Drag of 5% a step sideways and 10% vertically; a 0.8 stroke left alone falls under 0.03
        // after about 64 steps.
        Set(self, var::xsp, V(self, var::xsp) * 0.95);
        Set(self, var::ysp, V(self, var::ysp) * 0.9);
        MoveBySpeed(self);
        // Slowed to almost nothing: a new stroke the same way.
        if (Less(std::fabs(V(self, var::xsp)), 0.03)) Set(self, var::xsp, movesp * Sign(V(self, var::xsp)));
        RoundPosition(self);
        Run(vnx_Script_xscaleXsp, self, other);
        if (T(self, var::hit)) {  // bullets only push it down; no stun
            Set(self, var::hit, 0);
            // A 1 pixel-per-step sink, which the 10% vertical drag then fades out.
            Set(self, var::ysp, 1);
            // Alarm 0 runs HitStunOver after 5 steps.
            SetAlarm(self, 0, 5);
        }
        // The stroke of each animation cycle, renewed while frame 3 lasts.
        if (Same(std::floor(B(self, builtin::image_index)), 3)) Set(self, var::xsp, movesp * Sign(V(self, var::xsp)));
    }
    // These run during a time stop too, so the sprite and death are handled while frozen.
    StunSprite(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), sound::sfxTurtleDeath, {}, kWaterEnemy);
}

void vnx_Object_enmTurtle_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTurtle_Step_2");
    // The shared outOfView script is called here with 64 and 640, not the scrOutofview the other
    // enemies use.
    Run(vnx_Script_outOfView, self, other, {R(64), R(640)});
}

void vnx_Object_enmTurtle_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

void vnx_Object_enmTurtle_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTurtle_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
