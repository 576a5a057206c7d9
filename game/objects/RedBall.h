// The red eyeballs: they accelerate only while on screen, brake hard when the
// player gets behind them, glance off walls, trail red droplets and hurt on
// any touch. The eye looks toward the player in eight directions.
#pragma once
#include "Homing.h"
#include "../scripts/ViewRect.h"

GAME_SCRIPT(scrTypicalDamage);

namespace gc {

struct RedBallKind {
    double ehp, money;
    double movesp, maxsp;
    int32_t sprite;
    // The eye's sectors end at 359: a bearing beyond keeps the eye of the last
    // Draw (the Create gives the first one). Else the last sector reaches 360
    // and every Draw starts from the right-looking eye.
    bool eyeKeptPast359;
};

inline void RedBallCreate(CInstance* self, CInstance* other, const RedBallKind& kind) {
    using namespace game;
    event_inherited_native(self, other);
    Set(self, var::ehp, kind.ehp);
    Set(self, var::money, kind.money);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::movesp, kind.movesp);
    Set(self, var::maxsp, kind.maxsp);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    Set(self, var::moyacone, 90);
    Set(self, var::rotatesp, 2);
    Set(self, var::ang16, 22.5);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::playerDir, Direction(self));
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    Set(self, var::hitStun, 0);
    Set(self, var::emitTimer, 10);
    SetAlarm(self, 0, 10);
    if (kind.eyeKeptPast359) {
        Set(self, var::eye, sprite::sprOrbEye6);
        Set(self, var::eyex, 1);
    }
}

inline void RedBallStep(CInstance* self, CInstance* other, const RedBallKind& kind) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::active)) {
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, 3);
                BSet(self, builtin::image_index, 0);
                PlaySoundOL(self, R(sound::sfxRedEyeHit), 50, 0, 1, "enemymove");
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            HomingStep(self, other, {0, true, false});
            MirrorOffWalls(self, WallContact(self, other));
            const double xsp = V(self, var::xsp);
            if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        PlaySoundOL(self, R(sound::sfxRedEyeDeath), 50, 0, 1, "enemymove");
        Destroy(self);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprRedballStun : kind.sprite);
}

// The trail: a droplet drifting up every ten steps, none during a time stop.
inline void RedBallTrail(CInstance* self, CInstance* other) {
    using namespace game;
    if (!GT(var::pTimeStop)) {
        const double direction = 90 + RandomRange(self, -20, 20);
        Run(vnx_Script_emitMovingFx, self, other,
            {*I(self, var::xx), *I(self, var::yy), R(sprite::sprFxRedSplash), R(0.1), R(direction), R(0.5)});
    }
    SetAlarm(self, 0, V(self, var::emitTimer));
}

// The view's cull, and its own one 124 pixels above the view in the play room.
inline void RedBallCull(CInstance* self, CInstance* other) {
    using namespace game;
    Run(vnx_Script_scrOutofview, self, other);
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) return;
    if (Less(Y(self), ViewGet(self, other, kViewY) - 124)) Destroy(self);
}

inline void RedBallDraw(CInstance* self, CInstance* other, const RedBallKind& kind) {
    using namespace game;
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
    // Eight 45-degree sectors centred on the compass directions.
    struct Sector {
        double below;
        int32_t eye;
        double scale;
    };
    static constexpr Sector kSectors[] = {
        {1, sprite::sprOrbEye6, 1},  {3, sprite::sprOrbEye9, 1},  {5, sprite::sprOrbEye8, 1},  {7, sprite::sprOrbEye9, -1},
        {9, sprite::sprOrbEye6, -1}, {11, sprite::sprOrbEye3, -1}, {13, sprite::sprOrbEye2, -1}, {15, sprite::sprOrbEye3, 1},
        {16, sprite::sprOrbEye6, 1},
    };
    const double bearing = V(self, var::playerDir), ang16 = V(self, var::ang16);
    if (!kind.eyeKeptPast359) {
        Set(self, var::eye, sprite::sprOrbEye6);
        Set(self, var::eyex, 1);
    }
    for (const Sector& s : kSectors) {
        const double bound = kind.eyeKeptPast359 && s.below == 16 ? 16 * ang16 - 1 : s.below * ang16;
        if (!AtLeast(bearing, 0) || !Less(bearing, bound)) continue;
        Set(self, var::eye, s.eye);
        Set(self, var::eyex, s.scale);
        break;
    }
    Call(self, other, func::draw_sprite_ext,
         {*I(self, var::eye), R(std::floor(B(self, builtin::image_index))), R(X(self)), R(Y(self) - 5), *I(self, var::eyex), R(1),
          R(0), R(16777215), R(1)});
}

}  // namespace gc
