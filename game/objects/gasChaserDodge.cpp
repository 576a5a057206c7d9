// The dodging chaser: the sturdiest chasing cloud, without eyes. Outside the
// view it only climbs or sinks; a player who leaves it more than 16 pixels
// behind above meets it again from below the view.
#include "../enemies/GasChasers.h"

using namespace gc;
using namespace game;

namespace {
ChaserKind Kind() {
    ChaserKind k;
    k.ehp = 30;
    k.knockBack = 4;
    k.sidewaysOnlyInView = true;
    k.death.plip = true;
    k.look.centreDiscs = true;
    return k;
}
const ChaserKind kKind = Kind();
}  // namespace

void vnx_Object_gasChaserDodge_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasChaserDodge_Create_0");
    ChaserCreate(self, other, kKind);
}

void vnx_Object_gasChaserDodge_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasChaserDodge_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasChaserDodge_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasChaserDodge_Step_0");
    ChaserStep(self, other, kKind);
}

void vnx_Object_gasChaserDodge_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasChaserDodge_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    if (Less(V(self, var::yy), ViewGet(self, other, kViewY) - 16)) {
        Set(self, var::yy, ViewBottomPlus(self, other, 2));
        Set(self, var::xx, ShaftColumn(self));
        // Plain chasers crowd it out; the old puffs fade where they were.
        if (Greater(InstanceCount(self, object::gasChaser), 8)) Destroy(self);
    }
}

// Collision with subparentEnemy.
void vnx_Object_gasChaserDodge_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    ChaserTouchesEnemy(self);
}

// Collision with objPlayer_n.
void vnx_Object_gasChaserDodge_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    ChaserTouchesPlayer(self, other);
}

void vnx_Object_gasChaserDodge_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasChaserDodge_Draw_0");
    ChaserDraw(self, other, kKind);
}
