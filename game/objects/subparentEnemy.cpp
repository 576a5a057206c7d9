// The parent of every enemy: the shared enemy variables with their defaults,
// the position on the 16-pixel grid, the time field's kill, the cull and the
// shaded drawing.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_subparentEnemy_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_subparentEnemy_Create_0");
    event_inherited_native(self, other);
    for (int32_t slot : {var::ehp, var::xsp, var::ysp, var::money, var::takenImpact, var::hitAngle})
        Set(self, slot, slot == var::ehp || slot == var::money ? 1 : 0);
    Call(self, other, func::move_snap, {R(16), R(16)});
    for (int32_t slot : {var::timefieldImmune, var::damageStun, var::inWater, var::bulletImmune, var::bulletThrough, var::hit,
                         var::stomped, var::hitStun, var::hitDir, var::hitDmg, var::grounded, var::active})
        Set(self, slot, 0);
}

void vnx_Object_subparentEnemy_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_subparentEnemy_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    if (T(self, var::stomped)) Set(self, var::stomped, 0);
    if (GT(var::wrapMode)) {
        const double xx = V(self, var::xx);
        if (Greater(xx, 320)) Set(self, var::xx, 160);
        else if (Less(xx, 160)) Set(self, var::xx, 320);
    }
}

// Collision with parentTimeField: the field kills all but the immune.
void vnx_Object_subparentEnemy_Collision_d3d1b763_835d_cd20_473d_ab952b932074(CInstance* self, CInstance*) {
    Trace trace(__func__);
    if (!T(self, var::timefieldImmune)) Set(self, var::ehp, 0);
}

void vnx_Object_subparentEnemy_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_subparentEnemy_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    // Every enemy carries a sprite; one still without is skipped rather than
    // stopping the game with the runner's missing-sprite error.
    if (B(self, builtin::sprite_index) < 0) return;
    Call(self, other, func::draw_self);
}
