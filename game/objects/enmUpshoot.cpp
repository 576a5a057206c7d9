// The upshoot: flies like the angry face but can be shot down; it then falls
// and bursts into a spore where it lands.
#include "Faces.h"

using namespace gc;
using namespace game;

void vnx_Object_enmUpshoot_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmUpshoot_Create_0");
    event_inherited_native(self, other);
    FaceCreate(self, FaceKind::Upshoot);
}

// The disarmed emitter (its alarm is set to 0, which never runs).
void vnx_Object_enmUpshoot_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmUpshoot_Alarm_0");
    FaceEmit(self, other);
}

void vnx_Object_enmUpshoot_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmUpshoot_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmUpshoot_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmUpshoot_Step_0");
    FaceStep(self, other, FaceKind::Upshoot);
}

void vnx_Object_enmUpshoot_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmUpshoot_Step_2");
    FaceEndStep(self, other);
}

// Touching another enemy turns it a little, every step of the touch.
void vnx_Object_enmUpshoot_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_enmUpshoot_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    FaceTouchesPlayer(self, other);
}
