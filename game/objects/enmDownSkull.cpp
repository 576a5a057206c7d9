// The sinking skull: heads straight down the shaft with a narrow swing, at
// the speed it was made with; it hurts even when stomped.
#include "Ghost.h"

using namespace gc;
using namespace game;

void vnx_Object_enmDownSkull_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDownSkull_Create_0");
    event_inherited_native(self, other);
    // The 15 here, against the seeking skull's 30, gives its narrower swing.
    GhostWobbleStart(self, 15);
    Set(self, var::ehp, 15);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    // Its speed is drawn once, 0.8 to 1.25, and kept for life; no limit or acceleration is set for
    // it.
    Set(self, var::movesp, RandomRange(self, 0.8, 1.25));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
}

void vnx_Object_enmDownSkull_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmDownSkull_Alarm_1");
    HitStunOver(self);
}

// GhostDeath is handed this routine, which leaves the body with the impact the skull took and a
// small blast.
static void Corpse(CInstance* self, CInstance* other) {
    Run(vnx_Script_scrDeadBody, self, other, {R(sprite::sprDskullDead), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
}

void vnx_Object_enmDownSkull_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDownSkull_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        // The swing phase advances each step time runs, even while the skull is inactive.
        Set(self, var::circle, V(self, var::circle) + V(self, var::wobblyAdd));
        if (T(self, var::active)) {
            HitFlash(self, 1);  // a shot only flashes: course and speed stay
            // The heading is forced back to 270, straight down, every step, so only the wobble and
            // the shaft sides move it off that line.
            SetDirection(self, 270);
            Wobble(self, other);
            ShaftSides(self);
            Run(vnx_Script_xscalePlx, self, other);
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    // Death returns early, so the sprite below is not touched on that step.
    if (EnemyDiesNow(self)) {
        GhostDeath(self, other, Corpse);
        return;
    }
    int32_t shown = sprite::sprDskullDmg;
    // The damage sprite shows while in hit stun. Otherwise sprDskull shows when moving down (ysp >
    // 0), and sprDskullUp when ysp is 0 or less.
    if (!T(self, var::hitStun)) shown = Greater(V(self, var::ysp), 0) ? sprite::sprDskull : sprite::sprDskullUp;
    BSet(self, builtin::sprite_index, shown);
}

void vnx_Object_enmDownSkull_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmDownSkull_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmDownSkull_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    StompThenHarm(self, other);
}
