// The shopkeeper's staff strike: a short animated hit area that hurts the
// player while they overlap it and takes 50 hit points once from each
// shootable wall it touches, whatever its own damage.
#include "EnemyBulletCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enemyBulletAni_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enemyBulletAni_Create_0");
    BSet(self, builtin::image_speed, 0.5);
    Set(self, var::bdmg, 1);
    Set(self, var::bimpactx, 3);
    Set(self, var::bimpacty, 2);
    Set(self, var::memWallCount, 0);
    // bulletMemWall becomes an array with its first wall; only entries below
    // memWallCount are ever read.
}

void vnx_Object_enemyBulletAni_Collision_c366bd95_2222_4351_a533_82fc7566d408(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    Set(self, var::noDmg4wall, 0);
    const double count = V(self, var::memWallCount);
    for (Set(self, var::i, 0); Less(V(self, var::i), count); Set(self, var::i, V(self, var::i) + 1)) {
        const double id = Real(At(I(self, var::bulletMemWall), int32_t(V(self, var::i))));
        if (Same(id, other->id)) Set(self, var::noDmg4wall, 1);
    }
    if (!Same(V(self, var::noDmg4wall), 0)) return;
    Set(other, var::wallHp, V(other, var::wallHp) - 50);
    SetAt(I(self, var::bulletMemWall), int32_t(count), R(other->id));
    Set(self, var::memWallCount, count + 1);
}

void vnx_Object_enemyBulletAni_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {*I(self, var::bdmg), *I(self, var::bimpactx), *I(self, var::bimpacty)});
}

void vnx_Object_enemyBulletAni_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enemyBulletAni_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
