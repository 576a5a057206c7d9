// The dodging shooter: steers like the dodger but swerves on every shot it
// sees, and every ninety steps halts, charges and puffs a slow shot straight
// up, recoiling downward.
#include "Dodger.h"

using namespace gc;
using namespace game;

void vnx_Object_enmDodgeshot_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDodgeshot_Create_0");
    event_inherited_native(self, other);
    DodgerCreate(self, 20, 1.25);
    Set(self, var::charging, 0);
    Set(self, var::emitTimer, 60);
    SetAlarm(self, 1, 60);
}

void vnx_Object_enmDodgeshot_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDodgeshot_Step_0");
    if (!Frozen(self, other)) {
        if (GT(var::pFired) && !T(self, var::charging)) DodgerSwerve(self);
        // While charging it stands still but keeps turning to face the player.
        ViewConeStep(self, other, GV(var::plx), GV(var::ply) - 8, {true, !T(self, var::charging), true});
        DodgerMove(self);
    }
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::charging, 0);
        Set(self, var::hitStun, 1);
        Set(self, var::enmdir, V(self, var::hitDir));
        Set(self, var::enmsp, 3);
        SetAlarm(self, 0, 5);
    }
    DodgerEnd(self, other);
}

void vnx_Object_enmDodgeshot_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDodgeshot_Alarm_0");
    Set(self, var::hitStun, 0);
}

// The charge: it halts for thirty steps.
void vnx_Object_enmDodgeshot_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDodgeshot_Alarm_1");
    Set(self, var::enmsp, 0);
    Set(self, var::charging, 1);
    SetAlarm(self, 2, 30);
}

// The shot, unless a hit cancelled the charge; the next charge either way.
void vnx_Object_enmDodgeshot_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDodgeshot_Alarm_2");
    if (T(self, var::charging)) {
        Set(self, var::charging, 0);
        const double x = V(self, var::xx) - Sign(V(self, var::xsp)) * 8;
        *I(self, var::myPoof) = Run(vnx_Script_instance_create, self, other, {R(x), *I(self, var::yy), R(object::pooferBullet)});
        SetOn(*I(self, var::myPoof), var::ebDir, R(90));
        Set(self, var::enmdir, 270);
        Set(self, var::enmsp, 2);
    }
    SetAlarm(self, 1, 60);
}

void vnx_Object_enmDodgeshot_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDodgeshot_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmDodgeshot_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushHeadingApart(self, other);
}

void vnx_Object_enmDodgeshot_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
