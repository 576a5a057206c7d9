// The menu camera: objCam_n's Create always taking the free, surface-room
// branch (whatever the room), and the same Step.
#include "../scripts/GameCode.h"
#include "CameraStep.h"

using namespace gc;

void vnx_Object_camMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_camMenu_Create_0");
    camera::Create(self, other, true);
}

void vnx_Object_camMenu_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_camMenu_Step_0");
    camera::Step(self);
}

void vnx_Object_camMenu_Draw_0(CInstance*, CInstance*) {}

