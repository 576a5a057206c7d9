// The steering bug: hovers about where it was made, through walls, re-aimed
// at its home now and then with a random error, scattering from other
// enemies and now and then dodging a shot.
#include "ViewCone.h"

using namespace gc;
using namespace game;

void vnx_Object_enmBug_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBug_Create_0");
    event_inherited_native(self, other);
    SpriteSetNamed(self, sprite::sprBug, sprite::sprBugHit, sprite::sprBugDead, false);
    SetAlarm(self, 2, 10);
    Set(self, var::dodgeStun, 0);
    EnemyBasics(self, 2, 1, 0.4);
    Set(self, var::enmdir, IRandom(self, 359));
    Set(self, var::pldir, 0);
    Set(self, var::rotsp, 8);
    Set(self, var::enmsp, 1);
    Set(self, var::maxsp, 1.75);
    Set(self, var::accl, 0.05);
    Set(self, var::dccl, 0.02);
    Set(self, var::viewcone, 25);
}

// The re-aim at home, off by up to 30 degrees either way; it runs through a
// time stop too.
void vnx_Object_enmBug_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBug_Alarm_2");
    const double home = Real(Call(self, other, func::point_direction,
                                  {R(X(self)), R(Y(self)), BuiltinGet(self, builtin::xstart), BuiltinGet(self, builtin::ystart)}));
    const double error = IRandom(self, 30);
    Set(self, var::enmdir, home + error * Choose(self, {R(-1), R(1)}));
    SetAlarm(self, 2, IRandomRange(self, 5, 60));
}

void vnx_Object_enmBug_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBug_Alarm_1");
    Set(self, var::dodgeStun, 0);
}

void vnx_Object_enmBug_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBug_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmBug_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBug_Step_0");
    if (!Frozen(self, other)) {
        // A shot seen from below turns it anywhere; either way the dodge
        // needs two seconds to come back.
        if (GT(var::pFired) && Same(V(self, var::dodgeStun), 0)) {
            if (Less(GV(var::ply), Y(self))) Set(self, var::enmdir, Random(self, 359));
            Set(self, var::dodgeStun, 1);
            SetAlarm(self, 1, 120);
        }
        Set(self, var::maxsp, 1.25);
        ViewConeStep(self, other, B(self, builtin::xstart), B(self, builtin::ystart), {true, true, false});
        Set(self, var::xcollision, 0);
        Set(self, var::ycollision, 0);
        BSet(self, builtin::image_xscale, Greater(V(self, var::xsp), 0) ? 1 : -1);
        MoveBySpeed(self);
        RoundPosition(self);
    }
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        Set(self, var::enmdir, V(self, var::hitDir));
        Set(self, var::enmsp, 3);
        SetAlarm(self, 0, 5);
    }
    StunSprite(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmBug_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBug_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmBug_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushHeadingApart(self, other);
}

void vnx_Object_enmBug_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}
