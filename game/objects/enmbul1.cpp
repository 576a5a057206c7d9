// The common enemy bullet: it flies along the shooter's direction, speeds up
// to 2 pixels per step, and goes out of the widened view or with the boss.
#include "EnemyBulletCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmbul1_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmbul1_Create_0");
    BSet(self, builtin::sprite_index, sprite::sprEbulChip);
    EnemyBulletDefaults(self, 0.5, 0);
    Set(self, var::accl, 0.025);
    Set(self, var::maxsp, 2);
    BSet(self, builtin::image_speed, 0.2);
}

void vnx_Object_enmbul1_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmbul1_Step_0");
    EnemyBulletAim(self);
    if (!GT(var::pTimeStop)) {
        EnemyBulletVelocity(self);
        EnemyBulletMoveAndAccelerate(self);
    }
    PlaceAtSubPixel(self);
    if (!InView(self, other, -32, -160, 160)) DestroySelf(self, other);
    if (GT(var::bossDead)) DestroySelf(self, other);
}

void vnx_Object_enmbul1_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    EnemyBulletOnPlayer(self, other);
}

void vnx_Object_enmbul1_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmbul1_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
