// The bats: a flyer that homes on the player with a wobbling aim, stops at
// walls and is knocked along a shot. The standard bat perches under a ceiling
// or against a side wall until woken; the neon bat is awake from the start.
#pragma once
#include "Homing.h"

namespace gc {

struct BatKind {
    double ehp, money;
    bool perches;           // may hang asleep; else awake from its first step
    int32_t flySprite;
    int32_t hitSprite;      // -1: the fly sprite while stunned too
    bool maskFollowsSprite; // else the object's own mask stays
    double deathGems;       // -1: `money`; else this amount whatever `money` says
    bool deathAtDrawn = false;  // the death's smoke and flash at x, y, not xx, yy
};

inline void BatCreate(CInstance* self, CInstance* other, const BatKind& kind) {
    using namespace game;
    event_inherited_native(self, other);
    Set(self, var::ehp, kind.ehp);
    Set(self, var::money, kind.money);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::movesp, 1.25);
    Set(self, var::maxsp, 1.25);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.025);
    Set(self, var::moyacone, 20);
    Set(self, var::rotatesp, 10);
    SetDirection(self, IRandom(self, 359));
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    Set(self, var::hang, 0);
    Set(self, var::allSet, 0);
    if (kind.perches) Call(self, other, func::instance_deactivate_object, {BuiltinGet(self, builtin::id)});
}

inline bool BatWallAt(CInstance* self, double x, double y) { return Meets(self, x, y, game::object::parentWall); }

inline void BatWake(CInstance* self) {
    using namespace game;
    Set(self, var::active, 1);
    PlaySoundOL(self, R(sound::sfxBatFly), 50, 0, 1, "enemymove");
}

// The first step's choice of perch: under a ceiling, else against a side wall
// with open space below.
inline void BatFindPerch(CInstance* self) {
    using namespace game;
    const double x = X(self), y = Y(self);
    if (BatWallAt(self, x, y - 16)) {
        Set(self, var::active, 0);
        Set(self, var::hang, -10);
    } else if (BatWallAt(self, x + 16, y)) {
        if (!BatWallAt(self, x, y + 16)) {
            Set(self, var::active, 0);
            Set(self, var::hang, 1);
        }
    } else if (BatWallAt(self, x - 16, y)) {
        if (!BatWallAt(self, x, y + 16)) {
            Set(self, var::active, 0);
            Set(self, var::hang, -1);
        }
    }
}

inline void BatStep(CInstance* self, CInstance* other, const BatKind& kind) {
    using namespace game;
    if (!T(self, var::allSet)) {
        if (kind.perches) {
            BatFindPerch(self);
        } else {
            Set(self, var::hang, 0);
            Set(self, var::active, 1);
        }
        Set(self, var::allSet, 1);
    }
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 0, 3);
            PlaySoundOL(self, R(sound::sfxBatHit), 50, 0, 1, "enemymove");
            SetDirection(self, V(self, var::hitDir));
            Set(self, var::movesp, 3);
            BSet(self, builtin::image_index, 0);
            Set(self, var::active, 1);
        }
        if (T(self, var::active) && !T(self, var::hitStun)) {
            HomingStep(self, other, {20, false, false});
            WallContact(self, other);
            Run(vnx_Script_xscaleXsp, self, other);
            MoveBySpeed(self);
        } else {
            const double x = X(self), y = Y(self);
            if (Greater(GV(var::ply), y - 4)) BatWake(self);
            const double hang = V(self, var::hang);
            bool perchGone;
            if (Same(hang, -10)) perchGone = !BatWallAt(self, x, y - 16);
            else if (T(self, var::hang)) perchGone = !BatWallAt(self, x + 16, y);
            else perchGone = !BatWallAt(self, x - 16, y);
            if (perchGone) BatWake(self);
        }
        RoundPosition(self);
    }
    if (T(self, var::active)) {
        const bool stunned = kind.hitSprite >= 0 && T(self, var::hitStun);
        BSet(self, builtin::sprite_index, stunned ? kind.hitSprite : kind.flySprite);
        if (kind.maskFollowsSprite) BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    } else {
        const double hang = V(self, var::hang);
        if (Greater(hang, -10)) {
            BSet(self, builtin::sprite_index, sprite::sprBatHangWall);
            BSet(self, builtin::image_xscale, -hang);
        } else {
            BSet(self, builtin::sprite_index, sprite::sprBatHang);
        }
        SetDirection(self, 270);
        Set(self, var::movesp, 2);
    }
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        extras.fixedMoney = kind.deathGems;
        extras.atRoundedPosition = kind.deathAtDrawn;
        EnemyDeath(self, other, R(sprite::sprBatDead), sound::sfxBatDeath, extras);
    }
}

}  // namespace gc
