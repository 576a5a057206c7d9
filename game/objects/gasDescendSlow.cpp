// The slow sinking sphere: weaker than the drills and white-rimmed, it is
// brought to walls but sinks on through them, and in the play room it goes
// as soon as it has sunk past the upper part of the view.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

namespace {
VerticalKind Kind() {
    VerticalKind k;
    k.heading = 270;
    k.holdHeading = false;
    k.fallBoost = true;
    k.wallTest = true;
    k.death.sound = sound::sfxSnakeDeath;
    return k;
}
const VerticalKind kKind = Kind();
}  // namespace

void vnx_Object_gasDescendSlow_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendSlow_Create_0");
    event_inherited_native(self, other);
    if (Greater(InstanceCount(self, object::gasDescend), 8)) Destroy(self);
    Set(self, var::stompa, 1);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // The parent placed it already; this keeps the side and draws the distance again.
    BSet(self, builtin::y, Less(Y(self), ViewGet(self, other, kViewY)) ? ViewTopLess(self, other, 4) : ViewBottomPlus(self, other, 2));
    VerticalMotionStart(self, 1.2);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    SetDirection(self, 270);
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.4);
    BSet(self, builtin::image_speed, 0.4);
    PuffsCreate(self, 6, 6);
}

void vnx_Object_gasDescendSlow_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasDescendSlow_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasDescendSlow_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendSlow_Step_0");
    VerticalStep(self, other, kKind);
}

void vnx_Object_gasDescendSlow_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendSlow_Step_2");
    SinkerRecycle(self, other, object::gasDescend, 8);
    Run(vnx_Script_outOfView, self, other, {R(64), R(160)});
}

void vnx_Object_gasDescendSlow_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

// White rims; while stunned white cores in red rims.
void vnx_Object_gasDescendSlow_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendSlow_Draw_0");
    GasColours(self, 0, 16777215, 16777215, 255);
    GasLook look;
    look.spriteBetween = true;
    GasDraw(self, other, look);
}
