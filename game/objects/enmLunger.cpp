// The lunger: sits still, then every 80 steps lunges for 20 steps at where the
// player was; shots do not hurt it.
#include "Faces.h"

using namespace gc;
using namespace game;

void vnx_Object_enmLunger_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmLunger_Create_0");
    event_inherited_native(self, other);
    FaceCreate(self, FaceKind::Lunger);
}

// The lunge cycle: 20 steps of lunge at where the player is now, then 60 of rest.
void vnx_Object_enmLunger_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmLunger_Alarm_0");
    if (T(self, var::lunge)) {
        Set(self, var::lunge, 0);
        SetAlarm(self, 0, V(self, var::lungeCycle));
        return;
    }
    Set(self, var::lunge, 1);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {*I(self, var::movesp), R(Direction(self))})));
    Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {*I(self, var::movesp), R(Direction(self))})));
    SetAlarm(self, 0, 20);
}

void vnx_Object_enmLunger_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmLunger_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmLunger_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmLunger_Step_0");
    FaceStep(self, other, FaceKind::Lunger);
}

void vnx_Object_enmLunger_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmLunger_Step_2");
    FaceEndStep(self, other);
}

// Touching another enemy turns it a little, every step of the touch.
void vnx_Object_enmLunger_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmLunger_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    FaceTouchesPlayer(self, other);
}
