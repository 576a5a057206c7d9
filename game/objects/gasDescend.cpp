// The sinking cloud: placed just beyond the view, it falls straight down,
// faster while the player falls, and comes back above the view when it has
// dropped out below, unless the gas family is crowded. Also the parent whose
// Create the faster and slower sinkers run first.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

namespace {
VerticalKind Kind() {
    VerticalKind k;
    k.heading = 270;
    k.fallBoost = true;
    k.stompKills = true;
    k.death.sound = sound::sfxSnakeDeath;
    return k;
}
const VerticalKind kKind = Kind();
}  // namespace

void vnx_Object_gasDescend_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescend_Create_0");
    event_inherited_native(self, other);
    Set(self, var::stompa, 1);
    Set(self, var::ehp, 100);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // Above the view when made above its top edge, else below its bottom.
    BSet(self, builtin::y, Less(Y(self), ViewGet(self, other, kViewY)) ? ViewTopLess(self, other, 4) : ViewBottomPlus(self, other, 4));
    VerticalMotionStart(self, RandomRange(self, 1.7, 2));
    if (Less(V(self, var::maxsp), 2)) BSet(self, builtin::sprite_index, sprite::sprDescentSphere);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    SetDirection(self, 270);
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 0);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.4);
    BSet(self, builtin::image_speed, 0.4);
    PuffsCreate(self, 6, 6);
}

void vnx_Object_gasDescend_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasDescend_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasDescend_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescend_Step_0");
    VerticalStep(self, other, kKind);
}

void vnx_Object_gasDescend_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescend_Step_2");
    SinkerRecycle(self, other, object::subparentGas, 14);
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with gasDescend: two sinkers ignore each other.
void vnx_Object_gasDescend_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366(CInstance*, CInstance*) {
    Trace trace(__func__);
}

// Collision with objPlayer_n: no stomp, and no test of alive (a dying cloud
// touches nothing).
void vnx_Object_gasDescend_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasDescend_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescend_Draw_0");
    DrillDraw(self, other, 255, false);
}
