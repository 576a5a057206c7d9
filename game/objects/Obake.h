// The ghosts: a ghost may first rise (or drop) to a little below the player,
// then open with a puff and home on the player through walls, never leaving
// the shaft. A shot pushes it backwards.
#pragma once
#include "Homing.h"
#include "../scripts/ViewRect.h"

namespace gc {

// Per-kind tuning read by ObakeCreate and ObakeStep: ehp and money are copied into instance
// variables at creation, and the rest steer the rise, the sprites and the stun.
struct ObakeKind {
    double ehp, money;
    int32_t riseSprite, openSprite;
    bool alwaysRises;               // else it rises or not at random
    double ascentLo, ascentHi;      // how far below the player the rise aims
    // Length given to alarm 1 each time a shot lands, at the same moment hitStun is set to 1.
    double stunSteps;
};

inline void ObakeCreate(CInstance* self, CInstance* other, const ObakeKind& kind) {
    using namespace game;
    event_inherited_native(self, other);
    Set(self, var::ehp, kind.ehp);
    Set(self, var::money, kind.money);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::idleSpr, kind.riseSprite);
    Set(self, var::dmgSpr, sprite::sprObakeDmg);
    Set(self, var::deadSpr, sprite::sprObakeDead);
    BSet(self, builtin::image_index, IRandom(self, 3));
    Set(self, var::movesp, 0.1);
    Set(self, var::maxsp, 1);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 6);
    // The starting direction points from the ghost at the player's global position, and playerDir
    // keeps that first angle.
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::playerDir, Direction(self));
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    // ascent is the rise phase: 1 climbs, 2 slows and falls back, 0 is open and homing. A kind
    // that need not rise picks 0 or 1 at random here.
    Set(self, var::ascent, kind.alwaysRises ? 1 : Choose(self, {R(0), R(1)}));
    // The offset is drawn once here and then added to the player's y on every step of the climb.
    Set(self, var::randAscent, IRandomRange(self, kind.ascentLo, kind.ascentHi));
    Set(self, var::bulletThrough, 0);
}

inline void ObakeStep(CInstance* self, CInstance* other, const ObakeKind& kind) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::active)) {
            // A shot makes movesp negative and sets ascent to 0, so a rising ghost opens at once
            // through the sprite switch below, without the puffs or the open sound.
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                Set(self, var::movesp, -0.8);
                PlaySoundOL(self, R(sound::sfxGhostHit), 50, 0, 1, "enemymove");
                BSet(self, builtin::image_index, 0);
                Set(self, var::ascent, 0);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, kind.stunSteps);
            }
            // Phase 1 holds ysp at -2.25 and re-aims randLock at the player's current y each step,
            // moving to phase 2 once yy is above that mark.
            if (Same(V(self, var::ascent), 1)) {
                Set(self, var::ysp, -2.25);
                Set(self, var::randLock, GV(var::ply) + V(self, var::randAscent));
                if (Less(V(self, var::yy), V(self, var::randLock))) Set(self, var::ascent, 2);
            } else if (Same(V(self, var::ascent), 2)) {
                Set(self, var::ysp, V(self, var::ysp) + 0.175);
                if (Greater(V(self, var::yy), V(self, var::randLock))) {
                    // It opens: two puffs blown left and right.
                    Set(self, var::ascent, 0);
                    Set(self, var::idleSpr, kind.openSprite);
                    Run(vnx_Script_emitSmoke, self, other, {R(X(self) + 8), R(Y(self)), R(0), R(4)});
                    Run(vnx_Script_emitSmoke, self, other, {R(X(self) - 8), R(Y(self)), R(180), R(4)});
                    PlaySoundOL(self, R(sound::sfxGhostOpen), 50, 0, 1, "enemymove");
                }
            }
            if (Same(V(self, var::ascent), 0)) {
                if (!Same(V(self, var::idleSpr), kind.openSprite)) Set(self, var::idleSpr, kind.openSprite);
                HomingStep(self, other, {});
            }
            // It passes through walls but keeps to the shaft.
            const double xx = V(self, var::xx), xsp = V(self, var::xsp);
            // Only outward motion is cancelled outside the band from 160 to room_width - 160. The
            // test reads xx before this step's move, so a ghost can end a step a little past the
            // edge.
            if (Greater(xx, B(self, builtin::room_width) - 160) && Greater(xsp, 0)) Set(self, var::xsp, 0);
            else if (Less(xx, 160) && Less(xsp, 0)) Set(self, var::xsp, 0);
            Run(vnx_Script_xscalePlx, self, other);
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    // The death check runs even while time is stopped. The early return keeps the sprite lines
    // below from touching a destroyed instance.
    if (EnemyDiesNow(self)) {
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        Run(vnx_Script_scrDeadBody, self, other, {*I(self, var::deadSpr), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
        PlaySoundOL(self, R(sound::sfxGhostDeath), 50, 0, 1, "enemymove");
        Destroy(self);
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::dmgSpr) : V(self, var::idleSpr));
    // The collision mask follows the sprite, so the hit shape changes along with the damage and
    // open sprites.
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
}

// Its own cull: only far behind the view's top (320) or far below it.
inline void ObakeCull(CInstance* self, CInstance* other) {
    using namespace game;
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) return;
    const double top = ViewGet(self, other, kViewY), y = Y(self);
    // Example: with the view's top at 1000, a ghost survives for y from 680 to 4000. Outside
    // rmMain it is never culled here.
    if (Less(y, top - 320) || Greater(y, top + 3000)) Destroy(self);
}

}  // namespace gc
