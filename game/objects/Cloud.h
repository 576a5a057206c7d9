// The particle cloud that the cloud enemies are drawn as: a table of rows
// (x, y, size, x speed, y speed, growth) rising and shrinking from the
// centre, respawned while the cloud lives and spent one by one once it dies.
#pragma once
#include "Homing.h"

GAME_SCRIPT(__view_get);

namespace gc {

enum { kPartX, kPartY, kPartSize, kPartXsp, kPartYsp, kPartGrowth };

inline double Part(CInstance* self, int row, int column) { return Real(At(I(self, game::var::fPart), row * 32000 + column)); }
inline void SetPart(CInstance* self, int row, int column, double v) { SetAt(I(self, game::var::fPart), row * 32000 + column, R(v)); }
inline int PartRows(CInstance* self) { return int(V(self, game::var::fPartAmt)); }

// Every row at the creation point, sizes 0, 0.5, 1 ... so that they are spent
// one after another, all drifting right and up.
inline void CloudStart(CInstance* self, double rSize, double lastRow) {
    using namespace game;
    Set(self, var::rSize, rSize);
    Set(self, var::fPartAmt, lastRow);
    SValue* i = I(self, var::i);
    for (i->SetReal(0); Real(*i) <= lastRow; i->SetReal(Real(*i) + 1)) {
        const int row = int(Real(*i));
        SetPart(self, row, kPartX, X(self));
        SetPart(self, row, kPartY, Y(self));
        SetPart(self, row, kPartSize, row / 2.0);
        SetPart(self, row, kPartXsp, 0.3);
        SetPart(self, row, kPartYsp, -0.2);
        SetPart(self, row, kPartGrowth, 0.2);
    }
}

// One step of every row: a live one grows and drifts; a spent one is reborn
// at the centre while the cloud lives, else marked spent for good.
inline void CloudParticles(CInstance* self, double growthLow, double growthHigh) {
    using namespace game;
    const double rSize = V(self, var::rSize);
    const bool active = T(self, var::active);
    SValue* i = I(self, var::i);
    for (i->SetReal(0); Real(*i) <= V(self, var::fPartAmt); i->SetReal(Real(*i) + 1)) {
        const int row = int(Real(*i));
        if (Less(Part(self, row, kPartSize), rSize)) {
            SetPart(self, row, kPartSize, Part(self, row, kPartSize) + Part(self, row, kPartGrowth));
            SetPart(self, row, kPartX, Part(self, row, kPartX) + Part(self, row, kPartXsp));
            SetPart(self, row, kPartY, Part(self, row, kPartY) + Part(self, row, kPartYsp));
        } else if (active) {
            SetPart(self, row, kPartSize, 0);
            const double spRand = RandomRange(self, 0.3, 0.6);
            Set(self, var::spRand, spRand);
            const double spRandx = spRand / RandomRange(self, 2, 5) * Choose(self, {R(-1), R(1)});
            Set(self, var::spRandx, spRandx);
            Set(self, var::spRandy, spRand - std::fabs(spRandx));
            const double posRand = RandomRange(self, -2, 2);
            Set(self, var::posRand, posRand);
            SetPart(self, row, kPartX, X(self) + posRand);
            SetPart(self, row, kPartY, Y(self) + posRand);
            SetPart(self, row, kPartXsp, spRandx);
            SetPart(self, row, kPartYsp, -V(self, var::spRandy));
            SetPart(self, row, kPartGrowth, RandomRange(self, growthLow, growthHigh));
        } else {
            SetPart(self, row, kPartSize, rSize + 1);
        }
    }
}

// The walls: a blocked axis stops and the heading mirrors off it; with
// recompute the cloud leaves along the new heading in the same step.
inline void CloudRebound(CInstance* self, CInstance* other, bool recompute) {
    using namespace game;
    Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::parentWall)});
    const Contact c{V(self, var::xcollision), V(self, var::ycollision)};
    if (Same(c.x, 0) && Same(c.y, 0)) return;
    if (!Same(c.x, 0)) Set(self, var::xsp, 0);
    if (!Same(c.y, 0)) Set(self, var::ysp, 0);
    MirrorOffWalls(self, c);
    if (!recompute) return;
    Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {*I(self, var::movesp), R(Direction(self))})));
    Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {*I(self, var::movesp), R(Direction(self))})));
}

// Facing and the move of a live cloud, then the rounded copy.
inline void CloudMove(CInstance* self) {
    using namespace game;
    if (T(self, var::active)) {
        const double xsp = V(self, var::xsp);
        if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
        MoveBySpeed(self);
    }
    RoundPosition(self);
}

// The death (once): the payout and the splash; the eyes, centre and mask go
// at once. Then, every step, the end once every row is spent.
inline void CloudDeath(CInstance* self, CInstance* other) {
    using namespace game;
    if (!Greater(V(self, var::ehp), 0)) Set(self, var::alive, 0);
    if (T(self, var::alive)) return;
    if (T(self, var::active)) {
        Set(self, var::active, 0);
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
        BSet(self, builtin::mask_index, sprite::noMask);
    }
    const double spent = V(self, var::rSize) + 1;
    double dest = 1;
    SValue* i = I(self, var::i);
    for (i->SetReal(0); Real(*i) <= V(self, var::fPartAmt); i->SetReal(Real(*i) + 1))
        if (!Same(Part(self, int(Real(*i)), kPartSize), spent)) dest -= 1;
    Set(self, var::dest, dest);
    if (dest > 0.5) Destroy(self);
}

// The cull of scrOutofview, and more than 124 pixels above the view in the level.
inline void CloudEndStep(CInstance* self, CInstance* other) {
    using namespace game;
    Run(vnx_Script_scrOutofview, self, other);
    if (self->IsDeleted()) return;  // culled once only
    if (Less(Y(self), Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)})) - 124) &&
        Equal(BuiltinGet(self, builtin::room), R(room::rmMain)))
        Destroy(self);
}

// All rims before all cores: a black body outlined in red (red in white
// while stunned), the centre discs and the eyes while it lives.
inline void CloudDraw(CInstance* self, CInstance* other, double coreDivisor, bool useIcr) {
    using namespace game;
    const bool stunned = T(self, var::hitStun);
    Set(self, var::inColor, stunned ? 255 : 0);
    Set(self, var::outColor, stunned ? 16777215 : 255);
    const double rSize = V(self, var::rSize);
    const bool active = T(self, var::active);
    SValue* i = I(self, var::i);
    for (int layer = 0; layer < 2; ++layer) {
        for (i->SetReal(0); Real(*i) <= V(self, var::fPartAmt); i->SetReal(Real(*i) + 1)) {
            const int row = int(Real(*i));
            const double fpx = Round(Part(self, row, kPartX)), fpy = Round(Part(self, row, kPartY));
            const double fpl = Part(self, row, kPartSize);
            Set(self, var::fpx, fpx);
            Set(self, var::fpy, fpy);
            Set(self, var::fpl, fpl);
            double radius = rSize - fpl;
            if (layer == 1) {
                radius /= coreDivisor;
                if (useIcr) Set(self, var::icr, radius);
            }
            if (Less(fpl, rSize)) {
                Call(self, other, func::draw_set_colour, {*I(self, layer == 0 ? var::outColor : var::inColor)});
                Call(self, other, func::draw_circle, {R(fpx), R(fpy), R(radius), R(0)});
            }
        }
        if (active) Call(self, other, func::draw_circle, {R(X(self)), R(Y(self)), R(layer == 0 ? rSize : rSize / coreDivisor), R(0)});
    }
    if (active) Call(self, other, func::draw_self);
}

}  // namespace gc
