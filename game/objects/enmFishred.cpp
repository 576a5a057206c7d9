// The red fish: swims toward the player like the air jelly, facing its
// motion; it hurts on any contact and leaves a corpse.
#include "SlowSwimmer.h"

using namespace gc;
using namespace game;

namespace {

const SlowSwimmerKind kFish{sprite::sprFishRed, sprite::sprFishRedHit, true,
                            [](CInstance* self, CInstance* other) {
                                Run(vnx_Script_scrDeadBody, self, other,
                                    {R(sprite::sprFishRedDead), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
                            },
                            nullptr};

}  // namespace

void vnx_Object_enmFishred_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFishred_Create_0");
    SlowSwimmerCreate(self, other, 50);
}

void vnx_Object_enmFishred_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmFishred_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmFishred_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFishred_Step_0");
    SlowSwimmerStep(self, other, kFish);
}

void vnx_Object_enmFishred_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFishred_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with subparentEnemy: straight away from the other enemy.
void vnx_Object_enmFishred_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushApart(self, other);
}

void vnx_Object_enmFishred_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}
