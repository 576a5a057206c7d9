// An unseen player bullet thrown upward to one side: it crosses walls for its
// first steps, then meets them like any bullet, brakes, and dies when slow.
#include "../scripts/WeaponCode.h"

#include <cmath>

using namespace gc;
using namespace game;

void vnx_Object_bulletBounce_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletBounce_Create_0");
    event_inherited_native(self, other);
    // The angle is drawn before the side, as the expression reads.
    const double angle = RandomRange(self, 10, 40);
    Set(self, var::bDir, 90 + angle * Real(Pick(self, {R(1), R(-1)})));
    Set(self, var::allSet, 0);
    Set(self, var::disregardWall, 1);
    SetAlarm(self, 0, 5);
}

void vnx_Object_bulletBounce_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletBounce_Alarm_0");
    Set(self, var::disregardWall, 0);
}

void vnx_Object_bulletBounce_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletBounce_Step_0");
    if (Same(V(self, var::allSet), 0)) {
        Set(self, var::bSpeed, 5);
        const double dir = V(self, var::bDir);
        Set(self, var::xsp, LengthX(self, 5, dir));
        Set(self, var::ysp, LengthY(self, 5, dir));
        BSet(self, builtin::image_angle, dir);
        Set(self, var::allSet, 1);
    }
    if (Same(V(self, var::disregardWall), 0)) Run(vnx_Script_scrBulCheckSolid, self, other);
    BSet(self, builtin::x, XOf(self) + V(self, var::xsp));
    BSet(self, builtin::y, YOf(self) + V(self, var::ysp));
    Set(self, var::ysp, V(self, var::ysp) * 0.9);
    Set(self, var::xsp, V(self, var::xsp) * 0.9);
    // The sum of the components, not the length: a throw at 50 degrees ends at once.
    if (Less(std::fabs(V(self, var::xsp) + V(self, var::ysp)), 0.7)) DestroySelf(self, other);
}
