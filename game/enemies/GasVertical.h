// The clouds that cross the view in a straight line, rising or sinking: the
// turn-cone speed rule aimed at a fixed heading, a drill sprite between the
// puffs' rims and cores, recycling to the far side of the view, and the caps
// that keep the gas family's numbers down.
#pragma once
#include "GasCloud.h"

GAME_SCRIPT(scrCheckCollisionWith);
GAME_SCRIPT(outOfView);

namespace gc {

struct VerticalKind {
    double heading = 90;        // the fixed heading, unless it is the cloud's own targetdir
    bool useTargetdir = false;
    bool holdHeading = true;    // the heading set back to the target after the turn
    bool fallBoost = false;     // the cruising speed grows with the player's fall
    bool cruiseFromOrig = true; // maxsp = origMaxsp in every moving step
    bool wallTest = false;      // brought to walls without bouncing off them
    bool stompKills = false;    // a hit that comes with a stomp kills
    int32_t hitSound = -1;
    bool drillSprite = false;   // the hit drill while stunned, also in a time stop
    PuffRebirth puffs{1, 0.5, 0.6, true, 0.5, 0.6};
    GasDeath death{-1, false, true};
};

// The vertical speed of the first player, 0 with none.
inline double PlayerFallSpeed(CInstance* self) {
    using namespace game;
    if (!Greater(InstanceCount(self, object::objPlayer_n), 0)) return 0;
    return Real(GetOn(object::objPlayer_n, var::ysp));
}

inline void VerticalStep(CInstance* self, CInstance* other, const VerticalKind& kind) {
    using namespace game;
    if (GasTimeRuns(self)) {
        PuffsStep(self, kind.puffs);
        if (T(self, var::active)) {
            if (kind.cruiseFromOrig) {
                const double orig = V(self, var::origMaxsp);
                double maxsp = orig;
                if (kind.fallBoost && !GT(var::death)) {
                    const double fall = PlayerFallSpeed(self);
                    if (Greater(fall, 0)) maxsp = orig + fall / 1.5;
                }
                Set(self, var::maxsp, maxsp);
            }
            if (GasTakeHit(self)) {
                BSet(self, builtin::image_index, 0);
                GasStun(self);
                if (kind.hitSound >= 0) PlaySoundOL(self, R(kind.hitSound), 50, 0, 1, "enemymove");
                if (kind.stompKills && T(self, var::stomped)) Set(self, var::alive, 0);
            }
            HomingRule rule;
            rule.fixedHeading = true;
            rule.heading = kind.useTargetdir ? V(self, var::targetdir) : kind.heading;
            rule.holdHeading = kind.holdHeading;
            HomingStep(self, other, rule);
            if (kind.wallTest) Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
            const double xsp = V(self, var::xsp);
            if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    if (kind.drillSprite)
        BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprGasDrillHit : sprite::sprDescentDrill);
    GasDeathPart(self, other, kind.death);
}

// The drills' colours: red rims and black cores; white cores while stunned.
inline void DrillDraw(CInstance* self, CInstance* other, double outer, bool shadeFirst) {
    GasColours(self, 0, outer, 16777215, 255);
    GasLook look;
    look.shadeFirst = shadeFirst;
    look.spriteBetween = true;
    GasDraw(self, other, look);
}

// A riser touching a sinker: both die, but only when the riser's centre lies
// strictly inside the view.
inline void RiserMeetsSinker(CInstance* self, CInstance* other) {
    using namespace game;
    if (!Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}))) return;
    if (other) Set(other, var::alive, 0);
    Set(self, var::alive, 0);
}

// Recycling of a riser that left the view through its top more than 64
// pixels: back 16 or 32 pixels below the view in a new column, unless the
// counted family exceeds the cap. Answers whether it was moved.
inline bool RiserRecycle(CInstance* self, CInstance* other, int32_t counted, double cap) {
    using namespace game;
    if (!Less(V(self, var::yy), ViewGet(self, other, kViewY) - 64)) return false;
    Set(self, var::yy, ViewBottomPlus(self, other, 2));
    Set(self, var::xx, ShaftColumn(self));
    if (Greater(InstanceCount(self, counted), cap)) Destroy(self);
    return true;
}

// The sinkers' counterpart: more than 64 pixels below the view, back 16 or 32
// pixels above it.
inline bool SinkerRecycle(CInstance* self, CInstance* other, int32_t counted, double cap) {
    using namespace game;
    const double bottom = ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight);
    if (!Greater(V(self, var::yy), bottom + 64)) return false;
    Set(self, var::yy, ViewTopLess(self, other, 2));
    Set(self, var::xx, ShaftColumn(self));
    if (Greater(InstanceCount(self, counted), cap)) Destroy(self);
    return true;
}

// Create from the position on: the sub-pixel position, the speed rule's
// numbers (the cruising speed drawn or given by the caller) and the stun.
inline void VerticalMotionStart(CInstance* self, double origMaxsp) {
    using namespace game;
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 1);
    Set(self, var::origMaxsp, origMaxsp);
    Set(self, var::maxsp, origMaxsp);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
}

}  // namespace gc

namespace gc {

enum class Riser { Plain, Slanted, Fast };

// The risers' Create: the plain one is capped and placed beyond the view, the
// slanted one placed and aimed toward the middle, the fast one stays put.
inline void RiserCreate(CInstance* self, CInstance* other, Riser which) {
    using namespace game;
    event_inherited_native(self, other);
    if (which == Riser::Plain && Greater(InstanceCount(self, object::subparentGas), 8)) Destroy(self);
    Set(self, var::stompa, 1);
    if (which == Riser::Fast) Set(self, var::money, 10);
    Set(self, var::ehp, which == Riser::Fast ? 20 : 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    if (which != Riser::Fast)  // above the view when made below its top edge, else below it
        BSet(self, builtin::y,
             Greater(Y(self), ViewGet(self, other, kViewY)) ? ViewTopLess(self, other, 4) : ViewBottomPlus(self, other, 4));
    const double orig = which == Riser::Plain ? RandomRange(self, 0.7, 1.2) : which == Riser::Slanted ? RandomRange(self, 0.8, 1.3) : 1.4;
    VerticalMotionStart(self, orig);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    if (which == Riser::Slanted) {
        const bool leftHalf = !Greater(X(self), B(self, builtin::room_width) / 2);
        Set(self, var::targetdir, leftHalf ? IRandomRange(self, 45, 90) : IRandomRange(self, 90, 135));
        BSet(self, builtin::image_angle, V(self, var::targetdir) + 90);
    } else {
        Set(self, var::targetdir, 90);
    }
    SetDirection(self, 90);
    Set(self, var::playerDir, Direction(self));
    if (which != Riser::Fast) Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.4);
    BSet(self, builtin::image_speed, 0.4);
    PuffsCreate(self, 6, 6);
}

inline VerticalKind RiserKind(Riser which) {
    VerticalKind k;
    k.useTargetdir = true;
    k.puffs = which == Riser::Slanted ? PuffRebirth{1, 0.5, 0.6, true, 0.5, 0.6} : PuffRebirth{1, 0.3, 0.4, true, 0.2, 0.3};
    k.death.sound = which == Riser::Fast ? game::sound::sfxGassyDeath : game::sound::sfxSnakeDeath;
    if (which == Riser::Fast) {
        k.hitSound = game::sound::sfxGassyHit;
        k.drillSprite = true;
    }
    return k;
}

}  // namespace gc
