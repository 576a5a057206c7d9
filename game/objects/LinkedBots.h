// The beam-linked bots: small flyers joined in pairs by a beam that hurts the
// player who crosses it. A twin has one link in plain variables; a friend has
// two link slots held in two-element arrays. A link takes the same slot on
// both sides; the elder side tests and draws the beam.
#pragma once
#include "../scripts/ViewRect.h"
#include "ViewCone.h"

namespace gc {

// One link of a bot: slot -1 is the twin's plain variables, 0 or 1 a
// friend's array element.
struct BotLink {
    CInstance* self;
    int slot;

    SValue Get(int32_t v) const { return slot < 0 ? *I(self, v) : At(I(self, v), slot); }
    double Val(int32_t v) const { return Real(Get(v)); }
    bool Is(int32_t v) const { return Truth(Get(v)); }
    void Put(int32_t v, const SValue& value) const {
        if (slot < 0) *I(self, v) = value;
        else SetAt(I(self, v), slot, value);
    }
    void Put(int32_t v, double value) const { Put(v, R(value)); }
    BotLink On(CInstance* other) const { return {other, slot}; }

    // The live partner, or null. A partner id naming no live instance (or a
    // partner of another kind) ends the link as a cull would, quietly.
    CInstance* Partner() const {
        CInstance* partner = Inst(Get(game::var::brother));
        if (partner && !partner->IsDeleted() && partner->objectIndex == self->objectIndex) return partner;
        if (Is(game::var::broAlive)) Put(game::var::broAlive, 0);
        return nullptr;
    }
};

inline int LinkCount(CInstance* self) { return self->objectIndex == game::object::enmTwinbot ? 1 : 2; }
inline BotLink LinkOf(CInstance* self, int n) { return {self, LinkCount(self) == 1 ? -1 : n}; }

inline double PointDirection(CInstance* self, double x1, double y1, double x2, double y2) {
    return Real(Call(self, self, game::func::point_direction, {R(x1), R(y1), R(x2), R(y2)}));
}
inline double PointDistance(CInstance* self, double x1, double y1, double x2, double y2) {
    return Real(Call(self, self, game::func::point_distance, {R(x1), R(y1), R(x2), R(y2)}));
}

inline void BotCreate(CInstance* self, bool twin) {
    using namespace game;
    Set(self, var::normalSpr, sprite::sprTwinBall);
    Set(self, var::stunSpr, sprite::sprEnmBubbleHit);
    Set(self, var::deadSpr, sprite::sprEyefishDead);
    Set(self, var::ehp, twin ? 10 : 20);
    Set(self, var::money, 6);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::allSet, 0);
    if (twin) {
        Set(self, var::elderBro, 1);
        Set(self, var::broAlive, 1);
    } else {
        Set(self, var::leader, 1);
        for (int s = 0; s < 2; ++s) {
            const BotLink link{self, s};
            link.Put(var::brother, -1);
            link.Put(var::elderBro, 0);
            link.Put(var::broAlive, 0);
            link.Put(var::broDistance, 0);
            link.Put(var::broDir, 0);
        }
    }
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, 0.1);
    BSet(self, builtin::image_speed, 0.1);
    Set(self, var::enmdir, IRandom(self, 359));
    Set(self, var::pldir, 0);
    Set(self, var::rotsp, twin ? 2 : 1);
    Set(self, var::enmsp, 1);
    Set(self, var::maxsp, twin ? 0.5 : 0.4);
    Set(self, var::accl, 0.05);
    Set(self, var::dccl, 0.02);
    Set(self, var::viewcone, 25);
}

// The beam test of an elder and the measuring of every held link; a link
// that has ended leaves the bot without a side. Runs frozen or not.
inline void BotLinkUpkeep(CInstance* self, CInstance* other) {
    using namespace game;
    for (int n = 0; n < LinkCount(self); ++n) {
        const BotLink link = LinkOf(self, n);
        if (link.Is(var::elderBro) && link.Is(var::broAlive))
            if (CInstance* partner = link.Partner()) {
                const SValue found = Call(self, other, func::collision_line,
                                          {R(X(self)), R(Y(self)), R(X(partner)), R(Y(partner)), R(object::objPlayer_n), R(0), R(0)});
                if (!Same(Real(found), -4)) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
            }
        CInstance* partner = link.Is(var::broAlive) ? link.Partner() : nullptr;
        if (partner) {
            link.Put(var::broDistance, PointDistance(self, X(self), Y(self), X(partner), Y(partner)));
            link.Put(var::broDir, PointDirection(self, X(self), Y(self), X(partner), Y(partner)));
        } else if (!Same(link.Val(var::elderBro), 0)) {
            link.Put(var::elderBro, 0);
        }
    }
}

// The steering toward (tx, ty) with the tether: a bot farther than reach
// from a partner heads straight for it (the last slot wins); then the walls
// and the move (a leader of friends never moves by itself).
inline void BotSteer(CInstance* self, CInstance* other, double tx, double ty, double reach, bool moves) {
    using namespace game;
    ViewConeStep(self, other, tx, ty, {true, true, false});
    bool tethered = false;
    for (int n = 0; n < LinkCount(self); ++n) {
        const BotLink link = LinkOf(self, n);
        if (link.Is(var::broAlive) && Greater(link.Val(var::broDistance), reach)) {
            Set(self, var::enmdir, link.Val(var::broDir));
            tethered = true;
        }
    }
    if (tethered) {
        const SValue enmsp = *I(self, var::enmsp), enmdir = *I(self, var::enmdir);
        Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {enmsp, enmdir})));
        Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {enmsp, enmdir})));
    }
    WallContact(self, other);
    if (moves) MoveBySpeed(self);
    RoundPosition(self);
}

// The hit, the sprite and the death; a dying bot flings its partners away.
// Answers false once it died.
inline bool BotHitAndLife(CInstance* self, CInstance* other) {
    using namespace game;
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        Set(self, var::enmdir, V(self, var::hitDir));
        Set(self, var::enmsp, 2);
        SetAlarm(self, 0, 5);
    }
    StunSprite(self);
    if (!EnemyDiesNow(self)) return true;
    DeathExtras fling;
    fling.beforeEnd = [](CInstance* dying, CInstance*) {
        for (int n = 0; n < LinkCount(dying); ++n) {
            const BotLink link = LinkOf(dying, n);
            if (!link.Is(var::broAlive)) continue;
            CInstance* partner = link.Partner();
            if (!partner) continue;
            link.On(partner).Put(var::broAlive, 0);
            Set(partner, var::enmdir, PointDirection(dying, X(dying), Y(dying), X(partner), Y(partner)));
            Set(partner, var::enmsp, 2);
            Set(partner, var::maxsp, 1.5);
        }
    };
    EnemyDeath(self, other, *I(self, var::deadSpr), -1, fling);
    return false;
}

// Far above or below the view in the main room a bot is removed, releasing
// its partners without a fling.
inline void BotCull(CInstance* self, CInstance* other) {
    using namespace game;
    if (!Same(B(self, builtin::room), room::rmMain)) return;
    const double top = ViewGet(self, other, kViewY), y = Y(self);
    if (!Less(y, top - 320) && !Greater(y, top + 3000)) return;
    for (int n = 0; n < LinkCount(self); ++n) {
        const BotLink link = LinkOf(self, n);
        if (!link.Is(var::broAlive)) continue;
        if (CInstance* partner = link.Partner()) link.On(partner).Put(var::broAlive, 0);
    }
    Destroy(self);
}

inline void BotBeam(CInstance* self, CInstance* other, CInstance* partner, double frame, double length) {
    using namespace game;
    const double angle = PointDirection(self, X(self), Y(self), X(partner), Y(partner));
    Call(self, other, func::draw_sprite_ext,
         {R(sprite::sprBond), R(frame), R(X(self)), R(Y(self)), R(length), R(1), R(angle), R(0xFFFFFF), R(1)});
}

// The elder draws its whole pair (beam under, both bodies, beam over); every
// other link draws the bot itself once.
inline void BotDraw(CInstance* self, CInstance* other) {
    using namespace game;
    if (!T(self, var::allSet)) return;
    for (int n = 0; n < LinkCount(self); ++n) {
        const BotLink link = LinkOf(self, n);
        CInstance* partner = link.Is(var::elderBro) && link.Is(var::broAlive) ? link.Partner() : nullptr;
        if (!partner) {
            Call(self, other, func::draw_self);
            continue;
        }
        const double length = link.Val(var::broDistance);
        BotBeam(self, other, partner, 0, length);
        Call(self, other, func::draw_self);
        Call(partner, self, func::draw_self);
        BotBeam(self, other, partner, 1, length);
    }
}

}  // namespace gc
