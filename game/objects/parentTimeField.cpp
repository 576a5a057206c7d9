// The time field: its collision area is the fixed circle of its sprite; the
// ring drawn around it flickers between two radii while time runs and shows
// only while the camera is inside the shaft.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_parentTimeField_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentTimeField_Create_0");
    Set(self, var::radiusMin, 24);
    Set(self, var::radiusMax, 26);
    Set(self, var::radius, RandomRange(self, V(self, var::radiusMin), V(self, var::radiusMax)));
}

void vnx_Object_parentTimeField_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentTimeField_Draw_0");
    if (!GT(var::pTimeStop)) Set(self, var::radius, RandomRange(self, V(self, var::radiusMin), V(self, var::radiusMax)));
    const SValue camera = Call(self, other, func::instance_find, {R(object::parentCamera), R(0)});
    // Without a camera there is no shaft view to draw the ring in.
    CInstance* cam = Inst(camera);
    if (!cam) return;
    const double camx = X(cam);
    if (!Greater(camx, 160) || !Less(camx, B(self, builtin::room_width) - 160)) return;
    const double x = X(self), y = Y(self), radius = V(self, var::radius);
    Call(self, other, func::draw_set_colour, {R(16777215)});
    Call(self, other, func::draw_circle, {R(x), R(y), R(radius), R(1)});
    Call(self, other, func::draw_circle, {R(x), R(y), R(radius - 1), R(1)});
    Call(self, other, func::draw_set_colour, {R(255)});
    Call(self, other, func::draw_circle, {R(x), R(y), R(radius + 1), R(1)});
}
