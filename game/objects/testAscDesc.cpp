// The rising test cloud: a sinking cloud turned upward. Made beyond the view,
// it rises at a pulsing speed below 1 and, more than 64 pixels above the view,
// hands over to a fast sinking drill at its own position.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

namespace {
VerticalKind Kind() {
    VerticalKind k;
    k.useTargetdir = true;
    k.stompKills = true;
    k.death.sound = sound::sfxSnakeDeath;
    return k;
}
const VerticalKind kKind = Kind();
}  // namespace

void vnx_Object_testAscDesc_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testAscDesc_Create_0");
    event_inherited_native(self, other);
    Set(self, var::stompa, 1);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    BSet(self, builtin::y, Less(Y(self), ViewGet(self, other, kViewY)) ? ViewTopLess(self, other, 4) : ViewBottomPlus(self, other, 4));
    VerticalMotionStart(self, RandomRange(self, 0.5, 1));
    BSet(self, builtin::sprite_index, sprite::sprDescentSphere);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    Set(self, var::targetdir, 90);
    SetDirection(self, 90);
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.4);
    BSet(self, builtin::image_speed, 0.4);
    PuffsCreate(self, 6, 6);
}

void vnx_Object_testAscDesc_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_testAscDesc_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_testAscDesc_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testAscDesc_Step_0");
    VerticalStep(self, other, kKind);
}

// The hand-over: no kill, no gems, also while dying or frozen.
void vnx_Object_testAscDesc_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testAscDesc_Step_2");
    if (Less(V(self, var::yy), ViewGet(self, other, kViewY) - 64)) {
        Create(self, X(self), Y(self), object::gasDescendFast);
        Destroy(self);
    }
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with gasDescend: nothing.
void vnx_Object_testAscDesc_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_testAscDesc_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_testAscDesc_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_testAscDesc_Draw_0");
    DrillDraw(self, other, 255, false);
}
