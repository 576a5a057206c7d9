// The angry face: drifts at a steady speed and bounces off walls; shots do not
// hurt it.
#include "Faces.h"

using namespace gc;
using namespace game;

void vnx_Object_enmAngryFace_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmAngryFace_Create_0");
    event_inherited_native(self, other);
    FaceCreate(self, FaceKind::Angry);
}

// The disarmed emitter (its alarm is set to 0, which never runs).
void vnx_Object_enmAngryFace_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmAngryFace_Alarm_0");
    FaceEmit(self, other);
}

void vnx_Object_enmAngryFace_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmAngryFace_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmAngryFace_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmAngryFace_Step_0");
    FaceStep(self, other, FaceKind::Angry);
}

void vnx_Object_enmAngryFace_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmAngryFace_Step_2");
    FaceEndStep(self, other);
}

// Touching another enemy turns it a little, every step of the touch.
void vnx_Object_enmAngryFace_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmAngryFace_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    FaceTouchesPlayer(self, other);
}
