// A source below the screen: it keeps 32 pixels under the view, drifts toward
// the room's middle and lets four to seven rising enemies out, one every 20
// steps, then goes.
#include "LevelObjectCode.h"
#include "../scripts/ViewRect.h"

using namespace gc;
using namespace game;

void vnx_Object_ascendSpawner_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_ascendSpawner_Create_0");
    BSet(self, builtin::y, YOf(self) + 320);
    Set(self, var::emitAmt, level::IRandomRange(self, 4, 7));
    Set(self, var::emitted, 0);
    Set(self, var::emitRate, 20);
    SetAlarm(self, 0, V(self, var::emitRate));
    Set(self, var::xsp, level::Random(self, 0.5));
    if (Greater(XOf(self), B(self, builtin::room_width) / 2)) Set(self, var::xsp, -V(self, var::xsp));
}

void vnx_Object_ascendSpawner_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ascendSpawner_Step_0");
    const double bottom = ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) + 32;
    if (Less(YOf(self), bottom)) BSet(self, builtin::y, bottom);
    BSet(self, builtin::x, XOf(self) + V(self, var::xsp));
}

void vnx_Object_ascendSpawner_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ascendSpawner_Alarm_0");
    if (Less(V(self, var::emitted), V(self, var::emitAmt))) {
        *I(self, var::myAsc) = Create(self, XOf(self), YOf(self), object::enmAscend);
        Set(self, var::emitted, V(self, var::emitted) + 1);
        SetAlarm(self, 0, V(self, var::emitRate));
    } else {
        DestroySelf(self, other);
    }
}
