// The red fish and the air jelly: one swimmer that homes on the player with a
// slow turn, faster while heading down, is knocked along a shot and stunned
// for five steps by a hit, freezes on its own in a time stop and bursts into
// red droplets. They differ in hit points, look and facing, and in what they
// leave behind.
#pragma once
#include "Homing.h"

namespace gc {

struct SlowSwimmerKind {
    int32_t sprite, hitSprite;
    bool facesMotion;  // turns its sprite to the way it swims
    // What it leaves when it dies: before its death sound, and after it.
    void (*beforeSound)(CInstance* self, CInstance* other);
    void (*afterSound)(CInstance* self, CInstance* other);
};

inline void SlowSwimmerCreate(CInstance* self, CInstance* other, double ehp) {
    using namespace game;
    event_inherited_native(self, other);
    Set(self, var::bulletThrough, 0);
    Set(self, var::ehp, ehp);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 0.2);
    Set(self, var::maxsp, 0.4);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 3);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::money, 4);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

inline void SlowSwimmerStep(CInstance* self, CInstance* other, const SlowSwimmerKind& kind) {
    using namespace game;
    // Its own freeze: no alarm held, no move and no rounding.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            SetDirection(self, V(self, var::hitDir));
            Set(self, var::movesp, 3);
            BSet(self, builtin::image_index, 0);
            PlaySoundOL(self, R(sound::sfxJellyHit), 50, 0, 1, "enemymove");
            Set(self, var::hitStun, 1);
            SetAlarm(self, 1, 5);
        }
        // The limit of the next Step follows the heading: faster downward.
        HomingStep(self, other, {0, false, true});
        if (kind.facesMotion) Run(vnx_Script_xscaleXsp, self, other);
        WallContact(self, other);
        MoveBySpeed(self);
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        if (kind.beforeSound) kind.beforeSound(self, other);
        PlaySoundOL(self, R(sound::sfxJellyDeath), 50, 0, 1, "enemymove");
        if (kind.afterSound) kind.afterSound(self, other);
        Destroy(self);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? kind.hitSprite : kind.sprite);
}

}  // namespace gc
