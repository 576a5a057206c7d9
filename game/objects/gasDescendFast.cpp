// The fast sinking drill of the limbo area: sturdier than its parent, it
// clanks when hit and shows its hit drill while stunned, follows a falling
// player down, is recycled above the view while at most six gas clouds exist
// and vanishes once the final boss is beaten.
#include "../enemies/GasVertical.h"

using namespace gc;
using namespace game;

namespace {
VerticalKind Kind() {
    VerticalKind k;
    k.heading = 270;
    k.fallBoost = true;
    k.hitSound = sound::sfxGassyHit;
    k.drillSprite = true;
    k.death.sound = sound::sfxSnakeDeath;
    return k;
}
const VerticalKind kKind = Kind();
}  // namespace

void vnx_Object_gasDescendFast_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendFast_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 20);
    Set(self, var::money, 20);
    Set(self, var::origMaxsp, RandomRange(self, 1.8, 2.2));
    Set(self, var::maxsp, V(self, var::origMaxsp));
    BSet(self, builtin::sprite_index, sprite::sprDescentDrill);
}

void vnx_Object_gasDescendFast_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasDescendFast_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasDescendFast_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendFast_Step_0");
    VerticalStep(self, other, kKind);
}

void vnx_Object_gasDescendFast_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendFast_Step_2");
    if (GT(var::bossDead)) Destroy(self);
    SinkerRecycle(self, other, object::subparentGas, 6);
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with gasDescend: sinkers ignore each other.
void vnx_Object_gasDescendFast_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_gasDescendFast_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasDescendFast_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasDescendFast_Draw_0");
    DrillDraw(self, other, 255, true);
}
