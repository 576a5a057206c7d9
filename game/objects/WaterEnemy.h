// What the water area's swimmers and squids share with their neon variants:
// the swimmer's stroke, homing, drift and pose by heading, and the squid's
// kicks, turn at the top of the view, dive and ink. Hits and deaths sound on
// the "waterEnemy" channel, the squids' swimming on "waterThings".
#pragma once
#include "../scripts/ViewRect.h"
#include "Swimmer.h"

GAME_SCRIPT(emitSquidInk);

namespace gc {

constexpr const char* kWaterEnemy = "waterEnemy";
constexpr const char* kWaterThings = "waterThings";

// ---- the swimmer ----

// The five poses of a swimmer: facing right, up-right, up, down-right, down.
struct SwimmerPoses {
    int32_t side, rising, up, sinking, down;
};

// Create: the drift, the cap on the gas family, then the swimmer's values.
inline void SwimmerCreate(CInstance* self, CInstance* other, const SwimmerPoses& poses) {
    using namespace game;
    event_inherited_native(self, other);
    const double turn = Choose(self, {R(1), R(-1)});
    Set(self, var::rotAmt, turn * RandomRange(self, 0.2, 2));
    Set(self, var::rotSwitchAlarm, 60);
    SetAlarm(self, 2, 60);
    GasCap(self);
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    Set(self, var::ang16, 22.5);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 1);
    Set(self, var::origMaxsp, 1.7);
    Set(self, var::maxsp, V(self, var::origMaxsp));
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    SetDirection(self, 90);
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    // The Draw keeps the last pose for a heading no row takes (359 and up, or
    // below 0); before any Draw has chosen, that is the first row's.
    Set(self, var::eye, poses.side);
    Set(self, var::eyex, 1);
}

// Alarm 2: the drift rate changes by 0.2 to 1 within 2 degrees a step, the
// next change comes in 30 to 179 steps, and a swimmer below the player
// turns straight up.
inline void SwimmerDriftChange(CInstance* self) {
    using namespace game;
    const double turn = Choose(self, {R(1), R(-1)});
    double rot = V(self, var::rotAmt) + turn * RandomRange(self, 0.2, 1);
    if (Greater(std::fabs(rot), 2)) rot = 2 * Sign(rot);
    Set(self, var::rotAmt, rot);
    Set(self, var::rotSwitchAlarm, RandomRange(self, 30, 180));
    SetAlarm(self, 2, V(self, var::rotSwitchAlarm));
    if (Greater(Y(self), GV(var::ply))) SetDirection(self, 90);
}

// Step: strokes, homing at or above the player and drifting below it, the
// wall bounce (the new heading shows in the next step's velocity) and motion
// only near the view. A time stop freezes all but the death. wrapHeading
// brings a negative heading back into 0 to 360 first.
inline void SwimmerStep(CInstance* self, CInstance* other, bool wrapHeading) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (wrapHeading && Less(Direction(self), 0)) SetDirection(self, Direction(self) + 360);
        if (T(self, var::active)) {
            Set(self, var::maxsp, V(self, var::origMaxsp));
            double movesp = V(self, var::movesp) - 0.01;
            if (!Greater(movesp, 0.2)) movesp = V(self, var::maxsp);
            Set(self, var::movesp, movesp);
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                SetDirection(self, V(self, var::hitDir) + 45 * Sign(X(self) - GV(var::plx)));
                PlaySoundOL(self, R(sound::sfxTadpoleHit), 50, 0, 1, kWaterEnemy);
                BSet(self, builtin::image_index, 0);
                Set(self, var::movesp, 1);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
            }
            if (!Greater(Y(self), GV(var::ply))) HomingStep(self, other, {});
            else SetDirection(self, Direction(self) + V(self, var::rotAmt));
            const double speed = V(self, var::movesp), heading = Direction(self);
            Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(speed), R(heading)})));
            Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(speed), R(heading)})));
            const Contact c = WallContact(self, other);
            if (!Same(c.x, 0) || !Same(c.y, 0)) MirrorOffWalls(self, c);
            Run(vnx_Script_xscaleXsp, self, other);
            if (Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(-32), R(32)}))) MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    if (!Greater(V(self, var::ehp), 0)) Set(self, var::alive, 0);
    if (!T(self, var::alive) && T(self, var::active)) SwimmerDeath(self, other, -1, sound::sfxTadpoleDeath, kWaterEnemy);
}

// Overlapping another swimmer: 2 degrees further away from its heading.
inline void SwimmerTurnAway(CInstance* self, CInstance* other) {
    if (!other) return;
    SetDirection(self, Direction(self) + 2 * Sign(Direction(self) - B(other, game::builtin::direction)));
}

// Draw: the pose of the first sector holding the heading (sectors of 45
// degrees about the poses, the last one ending at 359), mirrored on the left
// half; no sector keeps the last pose. The hit shader while stunned.
inline void SwimmerDraw(CInstance* self, CInstance* other, const SwimmerPoses& poses) {
    using namespace game;
    Run(vnx_Script_drawShade, self, other);
    struct Row {
        double from, to;  // in sixteenths of the circle
        int32_t eye;
        double eyex;
    };
    const Row rows[] = {
        {0, 1, poses.side, 1},    {1, 3, poses.rising, 1},  {3, 5, poses.up, 1},
        {5, 7, poses.rising, -1}, {7, 9, poses.side, -1},   {9, 11, poses.sinking, -1},
        {11, 13, poses.down, -1}, {13, 15, poses.sinking, 1}, {15, 16, poses.side, 1},
    };
    const double d = Direction(self), a = V(self, var::ang16);
    for (const Row& r : rows) {
        const double upper = r.to == 16 ? 16 * a - 1 : r.to * a;
        if (AtLeast(d, r.from * a) && Less(d, upper)) {
            Set(self, var::eye, r.eye);
            Set(self, var::eyex, r.eyex);
            break;
        }
    }
    BSet(self, builtin::sprite_index, V(self, var::eye));
    BSet(self, builtin::image_xscale, V(self, var::eyex));
    const bool stunned = T(self, var::hitStun);
    if (stunned) Call(self, other, func::shader_set, {R(shader::shaderHit)});
    Call(self, other, func::draw_self);
    if (stunned) Call(self, other, func::shader_reset);
}

// ---- the squid ----

// Create after the parent's: the live sprite given, a random start frame
// (0 to image_number inclusive) unless randomFrame is false.
inline void SquidCreate(CInstance* self, CInstance* other, int32_t normal, bool randomFrame, double money) {
    using namespace game;
    event_inherited_native(self, other);
    Set(self, var::normalSpr, normal);
    Set(self, var::stunSpr, sprite::sprSquidHit);
    Set(self, var::deadSpr, sprite::sprSquidDead);
    if (randomFrame) BSet(self, builtin::image_index, IRandom(self, B(self, builtin::image_number)));
    BSet(self, builtin::mask_index, sprite::sprSquid);
    Set(self, var::emitTimer, 2);
    SetAlarm(self, 2, V(self, var::emitTimer));
    Set(self, var::ehp, 15);
    Set(self, var::swimKick, 0);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::maxsp, -2);
    Set(self, var::ascending, 1);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, money);
    Set(self, var::defImgSp, 0.2);
    Set(self, var::imgSp, V(self, var::defImgSp));
    BSet(self, builtin::image_speed, V(self, var::imgSp));
}

// A kick's sound, loudest on a line `line` pixels below the view top and
// silent from `reach` pixels away, and its bubble blown out with the given
// vertical speed range.
inline void SquidKick(CInstance* self, CInstance* other, int32_t sound, double line, double reach, double bubbleFrom,
                      double bubbleTo) {
    using namespace game;
    const SValue snd = PlaySoundOL(self, R(sound), 50, 0, 1, kWaterThings);
    *I(self, var::swimKickSnd) = snd;
    double gain = 1 - std::fabs(ViewGet(self, other, kViewY) + line - Y(self)) / reach;
    if (Less(gain, 0)) gain = 0;
    Set(self, var::sndgain, gain);
    Call(self, other, func::audio_sound_gain, {*I(self, var::swimKickSnd), R(gain), R(0)});
    Set(self, var::swimKick, 1);
    const SValue bubble = Create(self, X(self), Y(self), object::airBubbleMicro);
    *I(self, var::myBubble) = bubble;
    const double bxsp = RandomRange(self, -1.5, 1.5);
    SetOn(bubble, var::xsp, R(bxsp));
    const double bysp = RandomRange(self, bubbleFrom, bubbleTo);
    SetOn(bubble, var::ysp, R(bysp));
}

// One kick per pass over frame 4.
inline bool SquidAtKickFrame(CInstance* self) {
    using namespace game;
    if (!Same(Round(B(self, builtin::image_index)), 4)) {
        Set(self, var::swimKick, 0);
        return false;
    }
    return !T(self, var::swimKick);
}

// The death's four ink puffs, spreading downward below the squid.
inline void SquidDeathInk(CInstance* self, CInstance* other) {
    for (int k = 0; k < 4; ++k) {
        const double dir = 270 + RandomRange(self, -45, 45);
        const double speed = RandomRange(self, 0.2, 2);
        Run(vnx_Script_emitSquidInk, self, other, {R(X(self)), R(Y(self) + 16), R(dir), R(speed)});
    }
}

// Step: rises in kicks, turns upside down above the view, dives after its
// alarm; a time stop (the global flag alone) freezes it and holds its alarms
// where the stop reaches it.
inline void SquidStep(CInstance* self, CInstance* other) {
    using namespace game;
    if (!TimeStopFreeze(self, other, 2)) {
        if (T(self, var::hit)) {
            Set(self, var::hit, 0);
            PlaySoundOL(self, R(sound::sfxSquidHit), 50, 0, 1, kWaterEnemy);
            BSet(self, builtin::image_index, 0);
            Set(self, var::hitStun, 1);
            SetAlarm(self, 0, 5);
        }
        StunSprite(self);
        if (T(self, var::ascending)) {
            Set(self, var::ysp, V(self, var::ysp) * 0.95);
            if (Greater(V(self, var::ysp), -0.4)) Set(self, var::imgSp, V(self, var::defImgSp));
            if (SquidAtKickFrame(self)) {
                Set(self, var::ysp, V(self, var::maxsp));
                SquidKick(self, other, sound::sfxSquidAscend, 160, 200, 2, 3);
            }
            if (Less(Y(self), ViewGet(self, other, kViewY) - 8)) {
                SetAlarm(self, 1, 5);
                Set(self, var::ascending, 0);
                BSet(self, builtin::image_yscale, -1);
                Set(self, var::ysp, 0);
            }
        } else {
            if (Less(V(self, var::ysp), 0)) Set(self, var::ysp, V(self, var::ysp) * 0.9);
            if (SquidAtKickFrame(self)) SquidKick(self, other, sound::sfxSquidDescend, 180, 300, -4, -3);
            if (Greater(Y(self), ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) + 160)) Destroy(self);
        }
        MoveBySpeed(self);
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        extras.beforeEnd = SquidDeathInk;
        EnemyDeath(self, other, *I(self, var::deadSpr), sound::sfxSquidDeath, extras, kWaterEnemy);
    }
}

// Alarm 1: the dive, announced by a red flash on the view's top edge.
inline void SquidDive(CInstance* self, CInstance* other) {
    using namespace game;
    Set(self, var::ysp, 3);
    Set(self, var::imgSp, 0.3);
    Run(vnx_Script_emitMovingFx, self, other,
        {R(X(self)), R(ViewGet(self, other, kViewY)), R(sprite::sprSuperFlashRed), R(0.7), R(90), R(0)});
    PlaySoundOL(self, R(sound::sfxSquidAngered), 50, 0, 1, kWaterThings);
}

// Alarm 2: once turned, a puff of ink every period, swinging with the depth.
inline void SquidInkTimer(CInstance* self, CInstance* other) {
    using namespace game;
    if (!T(self, var::ascending)) {
        const double dir = 270 + 20 * std::sin(Y(self) / 10);
        const double speed = RandomRange(self, 1.5, 2.2);
        Run(vnx_Script_emitSquidInk, self, other, {R(X(self)), R(Y(self)), R(dir), R(speed)});
    }
    SetAlarm(self, 2, V(self, var::emitTimer));
}

// Animation End: a rising squid rests on its first frame between kicks.
inline void SquidCycleEnd(CInstance* self) {
    using namespace game;
    if (!T(self, var::ascending)) return;
    Set(self, var::imgSp, 0);
    BSet(self, builtin::image_index, 0);
}

}  // namespace gc
