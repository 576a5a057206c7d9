// What the debris pieces share: loose bits that fall under their own gravity,
// bounce off solids losing speed, can be kicked by the player, blink before
// they vanish and go when stuck inside a solid. Each member gives its values.
#pragma once
#include <cmath>

#include "FxCode.h"

namespace gc {

struct DebrisKind {
    double ugravhard;
    double alarm1, alarm2;  // blink start and kick re-arm at creation
    double chkrange;        // push distance out of a solid
    bool hops;              // a landing leaves -1 or 0 and a kick is wide (shells and casings)
};

inline bool Solid(CInstance* self, double x, double y) {
    return Truth(Call(self, self, game::func::place_meeting, {R(x), R(y), R(game::object::sParentSolid)}));
}

inline double DebrisAnimationSpeed(CInstance* self) { return Choose(self, {R(-0.5), R(-0.3), R(0), R(0.3), R(0.5)}); }

inline void DebrisAlarmsAndBlink(CInstance* self, const DebrisKind& kind, double alarm0) {
    using namespace game;
    SetAlarm(self, 0, alarm0);
    SetAlarm(self, 1, kind.alarm1);
    SetAlarm(self, 2, kind.alarm2);
    SetVar(self, var::dissapearing, 0);
    SetVar(self, var::dflash, -1);
    SetVar(self, var::noTouch, 1);
}

inline void DebrisGravity(CInstance* self) {
    using namespace game;
    const double ysp = Var(self, var::ysp);
    SetVar(self, var::ysp, ysp + (Less(ysp, -1) ? Var(self, var::ugravhard) : Var(self, var::ugrav)));
}

inline double Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Wall and floor or ceiling contacts seen from (x, y), then the slowest creep.
inline void DebrisBounce(CInstance* self, double x, double y, bool hops) {
    using namespace game;
    if (Solid(self, x + Var(self, var::xsp), y)) SetVar(self, var::xsp, Var(self, var::xsp) * -1 * 0.7);
    if (Solid(self, x, y + Var(self, var::ysp))) {
        if (!Greater(Var(self, var::ysp), 0)) SetVar(self, var::ysp, Var(self, var::ysp) * 0);
        else SetVar(self, var::ysp, hops ? IRandomRange(self, 0, -1) : 0);
        SetVar(self, var::xsp, Var(self, var::xsp) * 0.7);
        SetBuiltin(self, builtin::image_speed, Choose(self, {R(-0.3), R(-0.1), R(0), R(0.1), R(0.3)}));
    }
    const double xsp = Var(self, var::xsp);
    if (Less(std::fabs(xsp), 0.05)) SetVar(self, var::xsp, Sign(xsp) * 0.05);
}

// Out of a solid it is stuck in: to the right or left, then up or down, by
// chkrange; still stuck, it goes (the caller's Step runs on).
inline void DebrisUnstick(CInstance* self, double& x, double& y) {
    using namespace game;
    if (!Solid(self, x, y)) return;
    const double range = Var(self, var::chkrange);
    if (Solid(self, x + range, y)) {
        if (!Solid(self, x - range, y)) x -= range;
    } else {
        x += range;
    }
    if (Solid(self, x, y - range)) {
        if (!Solid(self, x, y + range)) y += range;
    } else {
        y -= range;
    }
    if (Solid(self, x, y)) Destroy(self);
}

inline void DebrisBlink(CInstance* self) {
    using namespace game;
    if (Truth(*I(self, var::dissapearing))) SetVar(self, var::dflash, Var(self, var::dflash) * -1);
    else SetVar(self, var::dflash, -1);
}

// Create of the four plain members from the start speeds on.
inline void DebrisCreate(CInstance* self, const DebrisKind& kind, double xsp, double ysp, bool randomFrame, double alarm0) {
    using namespace game;
    SetVar(self, var::xsp, xsp);
    SetVar(self, var::ysp, ysp);
    SetVar(self, var::ugrav, 0.08);
    SetVar(self, var::ugravhard, kind.ugravhard);
    SetBuiltin(self, builtin::image_speed, DebrisAnimationSpeed(self));
    if (randomFrame) SetBuiltin(self, builtin::image_index, Random(self, 7));
    DebrisAlarmsAndBlink(self, kind, alarm0);
}

// The Step of the four plain members.
inline void DebrisStep(CInstance* self, const DebrisKind& kind) {
    using namespace game;
    DebrisGravity(self);
    DebrisBounce(self, X(self), Y(self), kind.hops);
    SetX(self, X(self) + Var(self, var::xsp));
    SetY(self, Y(self) + Var(self, var::ysp));
    SetVar(self, var::chkrange, kind.chkrange);
    if (Solid(self, X(self), Y(self))) {
        double x = X(self), y = Y(self);
        DebrisUnstick(self, x, y);
        SetX(self, x);
        SetY(self, y);
    }
    DebrisBlink(self);
}

// A kick by the player: a fresh hop and a fresh, common lifetime.
inline void DebrisKick(CInstance* self, const DebrisKind& kind) {
    using namespace game;
    if (Truth(*I(self, var::noTouch))) return;
    SetVar(self, var::xsp, kind.hops ? IRandomRange(self, -2, 2) : IRandomRange(self, -1, 1));
    SetVar(self, var::ysp, kind.hops ? Choose(self, {R(-2), R(-3)}) : Choose(self, {R(-1), R(-2)}));
    SetVar(self, var::noTouch, 1);
    SetAlarm(self, 2, 30);
    SetVar(self, var::dissapearing, 0);
    SetAlarm(self, 1, 60);
    SetAlarm(self, 0, 120);
}

inline void DebrisDraw(CInstance* self, CInstance* other) {
    if (!Truth(*I(self, game::var::dflash))) Call(self, other, game::func::draw_self);
}

// The backward fling of a shell or casing from the player's facing.
inline double FlungBack(CInstance* self) {
    const double facing = FirstInstanceBuiltinOrError(game::object::objPlayer_n, game::builtin::image_xscale);
    return Sign(facing) * IRandomRange(self, -3, -1);
}

}  // namespace gc
