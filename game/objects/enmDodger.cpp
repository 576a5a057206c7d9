// The dodger: homes in on the player through its cone of view and swerves
// down and away when the player fires from above, once every two seconds;
// with the player far below it dives straight down.
#include "Dodger.h"

using namespace gc;
using namespace game;

void vnx_Object_enmDodger_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDodger_Create_0");
    event_inherited_native(self, other);
    DodgerCreate(self, 50, 1.5);
    Set(self, var::dodgeStun, 0);
}

void vnx_Object_enmDodger_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDodger_Step_0");
    if (!Frozen(self, other)) {
        if (GT(var::pFired) && !T(self, var::dodgeStun)) {
            DodgerSwerve(self);
            // A shot it did not dodge still uses up the swerve.
            Set(self, var::dodgeStun, 1);
            SetAlarm(self, 1, 120);
        }
        if (Greater(GV(var::ply), Y(self) + 48)) {
            Set(self, var::pldir, 270);
            Set(self, var::maxsp, 2);
            ViewConeStep(self, other, 0, 0, {false, true, true});
        } else {
            Set(self, var::maxsp, 1.25);
            ViewConeStep(self, other, GV(var::plx), GV(var::ply) - 8);
        }
        DodgerMove(self);
    }
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        Set(self, var::enmdir, V(self, var::hitDir));
        Set(self, var::enmsp, 3);
        SetAlarm(self, 0, 5);
    }
    DodgerEnd(self, other);
}

void vnx_Object_enmDodger_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDodger_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmDodger_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDodger_Alarm_1");
    Set(self, var::dodgeStun, 0);
}

void vnx_Object_enmDodger_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDodger_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmDodger_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushHeadingApart(self, other);
}

void vnx_Object_enmDodger_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
