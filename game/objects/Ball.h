// The two rolling balls: they fall under gravity, land exactly on the solid
// below and roll at a fixed speed. The samball turns back at walls and drops
// bombs; the straight ball puffs away at the first wall.
#pragma once
#include "../scripts/EnemyCode.h"

GAME_SCRIPT(scrFxNol);

namespace gc {

inline void BallCreate(CInstance* self, double emitTimer) {
    using namespace game;
    Set(self, var::normalSpr, sprite::sprTwinBall);
    Set(self, var::stunSpr, sprite::sprTwinBall);
    Set(self, var::deadSpr, sprite::sprEyefishDead);
    Set(self, var::bouncing, 0);
    Set(self, var::jumpsp, -4);
    Set(self, var::emitTimer, emitTimer);
    SetAlarm(self, 2, emitTimer);
    Set(self, var::ehp, 15);
    Set(self, var::xsp, 0.8);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 6);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
    Set(self, var::grounded, 1);
}

// The pixel walk up to a solid one step at a time along (dx, dy), bounded so
// a ball caught inside a solid can neither cross the room nor hang the frame.
// Answers the steps walked, or -1 when no solid was met within the bound.
inline double WalkToSolid(CInstance* self, double x, double y, double dx, double dy, double bound) {
    using namespace game;
    for (double n = 0; n <= bound; ++n)
        if (Meets(self, x + dx * (n + 1), y + dy * (n + 1), object::sParentSolid)) return n;
    return -1;
}

// The Step; a straight ball that meets a wall is destroyed but the rest of
// its step still runs, so it may also die. Answers false once it died.
inline bool BallStep(CInstance* self, CInstance* other, bool vanishesAtWalls) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        double ysp = V(self, var::ysp) + GV(var::grav);
        if (AtLeast(ysp, GV(var::maxgrav))) ysp = GV(var::maxgrav);
        Set(self, var::ysp, ysp);
        const double xx = V(self, var::xx), yy = V(self, var::yy), xsp = V(self, var::xsp);
        if (Meets(self, xx + xsp, yy, object::sParentSolid)) {
            const double walked = WalkToSolid(self, xx, yy, Sign(xsp), 0, B(self, builtin::room_width));
            if (walked >= 0) Set(self, var::xx, xx + Sign(xsp) * walked);
            if (!vanishesAtWalls) {
                Set(self, var::xsp, -xsp);
            } else if (walked >= 0) {
                Run(vnx_Script_scrFxNol, self, other, {R(sprite::sprFxSmokeball), R(0.3)});
                Destroy(self);
            }
        }
        if (Same(V(self, var::bouncing), 1)) {
            Set(self, var::ysp, V(self, var::jumpsp));
            Set(self, var::bouncing, 0);
        }
        const double x2 = V(self, var::xx);
        ysp = V(self, var::ysp);
        if (Meets(self, x2, yy + ysp, object::sParentSolid)) {
            if (Greater(ysp, 0)) {
                if (Meets(self, x2, yy + 1, object::sParentSolid)) {
                    Set(self, var::ysp, 0);
                    Set(self, var::grounded, 1);
                } else {
                    const double walked = WalkToSolid(self, x2, yy, 0, 1, std::ceil(ysp) + 1);  // the solid lies within ysp
                    Set(self, var::coldis, walked >= 0 ? walked : 0);
                    Set(self, var::i, walked >= 0 ? walked + 1 : 1);
                    if (walked >= 0) Set(self, var::ysp, walked);
                }
            }
        } else {
            Set(self, var::grounded, Meets(self, x2, yy + 1, object::sParentSolid) ? 1 : 0);
        }
        if (!Same(V(self, var::xsp), 0)) BSet(self, builtin::image_xscale, -Sign(V(self, var::xsp)));
        const double roll = T(self, var::hitStun) ? Round(V(self, var::xsp) / 2) : V(self, var::xsp);
        Set(self, var::xx, V(self, var::xx) + roll);
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        RoundPosition(self);
    }
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        SetAlarm(self, 1, 5);
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
    if (EnemyDiesNow(self)) {
        const double xx = V(self, var::xx), yy = V(self, var::yy);
        Run(vnx_Script_scrEnemyDeath, self, other);
        Run(vnx_Script_scrBloodfx, self, other, {R(0), R(0)});
        Run(vnx_Script_scrSmokefx, self, other, {R(xx), R(yy), R(1), R(0)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(xx), R(yy), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        Run(vnx_Script_scrDeadBody, self, other,
            {R(sprite::sprEyefishDead), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
        Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
        Destroy(self);
        return false;
    }
    return true;
}

inline void BallDropBomb(CInstance* self, CInstance* other) {
    using namespace game;
    Run(vnx_Script_instance_create, self, other, {R(X(self)), R(Y(self)), R(object::morphBomb)});
    SetAlarm(self, 2, V(self, var::emitTimer));
}

}  // namespace gc
