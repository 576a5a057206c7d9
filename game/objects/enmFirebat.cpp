// The fire bat: hangs under a wall until the player drops below it or the
// wall goes, then dives and homes on the player slowly, wreathed in five
// flames. A hit knocks it away along the shot. Its contact always hurts.
#include "Homing.h"

using namespace gc;
using namespace game;

// Five flames live in fPart as a flattened table: one row per flame, with columns x, y, life, x
// speed, y speed and life step. The row * 32000 + column indexing is shared by Flame and SetFlame.
static double Flame(CInstance* self, int row, int column) { return Real(At(I(self, var::fPart), row * 32000 + column)); }
static void SetFlame(CInstance* self, int row, int column, double v) { SetAt(I(self, var::fPart), row * 32000 + column, R(v)); }

void vnx_Object_enmFirebat_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFirebat_Create_0");
    event_inherited_native(self, other);
    // The loops run with <= fPartAmt, so 4 gives rows 0 to 4, which is five flames.
    Set(self, var::fPartAmt, 4);
    SValue* i = I(self, var::i);
    for (i->SetReal(0); Real(*i) <= V(self, var::fPartAmt); i->SetReal(Real(*i) + 1)) {
        const int row = int(Real(*i));
        SetFlame(self, row, 0, X(self));
        SetFlame(self, row, 1, Y(self));
        // Staggered starting lives of 0, 0.5, 1, 1.5 and 2 reach 8 at 0.2 per step after 40, 37.5,
        // 35, 32.5 and 30 steps, so the flames do not burn out together.
        SetFlame(self, row, 2, row / 2.0);
        // Each first flame drifts 0.3 right and 0.2 up per step, and its life grows by 0.2.
        SetFlame(self, row, 3, 0.3);
        SetFlame(self, row, 4, -0.2);
        SetFlame(self, row, 5, 0.2);
    }
    Set(self, var::ehp, 20);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::movesp, 0.8);
    Set(self, var::maxsp, 0.8);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.025);
    Set(self, var::moyacone, 20);
    Set(self, var::rotatesp, 10);
    SetDirection(self, IRandom(self, 359));
    Set(self, var::money, 10);
    // The bat starts hanging (inactive) when a wall touches the point 16 pixels above it at
    // creation.
    Set(self, var::active, Meets(self, X(self), Y(self) - 16, object::parentWall) ? 0 : 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

void vnx_Object_enmFirebat_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFirebat_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        const bool active = T(self, var::active);
        SValue* i = I(self, var::i);
        for (i->SetReal(0); Real(*i) <= V(self, var::fPartAmt); i->SetReal(Real(*i) + 1)) {
            const int row = int(Real(*i));
            // A flame below life 8 advances: life grows by its step, and x and y grow by their
            // speeds.
            if (Less(Flame(self, row, 2), 8)) {
                SetFlame(self, row, 2, Flame(self, row, 2) + Flame(self, row, 5));
                SetFlame(self, row, 0, Flame(self, row, 0) + Flame(self, row, 3));
                SetFlame(self, row, 1, Flame(self, row, 1) + Flame(self, row, 4));
            } else if (active) {
                // Burnt out: a new flame at the bat (a hanging bat has none).
                SetFlame(self, row, 2, 0);
                // spRand is the total drift speed; the steps below split it between x and y.
                const double spRand = RandomRange(self, 0.2, 0.5);
                Set(self, var::spRand, spRand);
                // Worked example: spRand 0.4 divided by 4 gives x speed ±0.1; spRandy is then 0.4
                // - 0.1 = 0.3, stored negated so the flame rises.
                const double spRandx = spRand / RandomRange(self, 2.5, 5) * Choose(self, {R(-1), R(1)});
                Set(self, var::spRandx, spRandx);
                Set(self, var::spRandy, spRand - std::fabs(spRandx));
                // The same offset is added to x and y, so a new flame starts on a diagonal line
                // through the bat, up to 2 pixels away.
                const double posRand = RandomRange(self, -2, 2);
                Set(self, var::posRand, posRand);
                SetFlame(self, row, 0, X(self) + posRand);
                SetFlame(self, row, 1, Y(self) + posRand);
                SetFlame(self, row, 3, spRandx);
                SetFlame(self, row, 4, -V(self, var::spRandy));
                // A life step of 0.4 to 0.6 burns the new flame out in roughly 14 to 20 steps.
                SetFlame(self, row, 5, RandomRange(self, 0.4, 0.6));
            }
        }
        if (active) {
            // A hit points the heading along the shot and sets speed 3, which knocks the bat away.
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                PlaySoundOL(self, R(sound::sfxBatHit), 50, 0, 1, "enemymove");
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, 3);
                BSet(self, builtin::image_index, 0);
            }
            HomingStep(self, other, {20, false, false});
            WallContact(self, other);
            Run(vnx_Script_xscaleXsp, self, other);
            MoveBySpeed(self);
        } else if (!Meets(self, X(self), Y(self) - 16, object::parentWall) || Greater(GV(var::ply), Y(self))) {
            Set(self, var::active, 1);
            PlaySoundOL(self, R(sound::sfxBatFly), 50, 0, 1, "enemymove");
        }
        // Position is rounded even while the bat hangs.
        RoundPosition(self);
    }
    if (T(self, var::active)) {
        BSet(self, builtin::sprite_index, sprite::sprBatRed);
    } else {
        BSet(self, builtin::sprite_index, sprite::sprBatHang);
        // Each hanging step resets the heading to straight down and the speed to 3, so those are
        // the values the bat has when it wakes.
        SetDirection(self, 270);
        Set(self, var::movesp, 3);
    }
    // The death check runs outside the time-stop branch, so a bat can die during a stop.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, R(sprite::sprBatDead), sound::sfxBatDeath, {true});
}

void vnx_Object_enmFirebat_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFirebat_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with subparentEnemy: pushed straight away from the other enemy.
void vnx_Object_enmFirebat_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushApart(self, other);
}

void vnx_Object_enmFirebat_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    StompThenHarm(self, other);
}

// The bat, then its flames: red with white cores while it flies, smoke
// while it hangs; every white core over all the red.
void vnx_Object_enmFirebat_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFirebat_Draw_0");
    Call(self, other, func::draw_self);
    Call(self, other, func::draw_set_colour, {R(255)});
    const bool active = T(self, var::active);
    SValue* i = I(self, var::i);
    // Two passes: the first pass draws red (or smoke) for every flame, and the second draws the
    // white cores, so all cores sit over all the red.
    for (int pass = 0; pass < 2; ++pass) {
        // A hanging bat draws only the smoke pass.
        if (pass == 1 && !active) break;
        for (i->SetReal(0); Real(*i) <= V(self, var::fPartAmt); i->SetReal(Real(*i) + 1)) {
            const int row = int(Real(*i));
            const double fpx = Round(Flame(self, row, 0)), fpy = Round(Flame(self, row, 1)), fpl = Flame(self, row, 2);
            // The rounded position and the life are also written to instance variables.
            Set(self, var::fpx, fpx);
            Set(self, var::fpy, fpy);
            Set(self, var::fpl, fpl);
            // A flame with life 8 or more has burnt out and is not drawn; a hanging bat's flames
            // stay that way.
            if (!Less(fpl, 8)) continue;
            const int32_t look = pass == 1 ? sprite::sprFxFireWhite : (active ? sprite::sprFxFireRed : sprite::sprFxSmallSmoke);
            // The frame is the whole part of the life, so a flame plays frames 0 to 7 as it ages.
            Call(self, other, func::draw_sprite, {R(look), R(std::trunc(fpl)), R(fpx), R(fpy)});
        }
    }
}
