// The step the ground walkers share: gravity, turning at ledges and walls,
// landing on the floor and moving while near the view.
#pragma once
#include "../scripts/EnemyCode.h"
#include "../scripts/ViewRect.h"

namespace gc {

struct WalkerLook {
    double ledgeProbe;       // how far ahead the ledge test looks
    double viewBand;         // scrInView's bottom margin for moving
    int32_t groundSprite;    // standing or walking
    int32_t airSprite;
    bool moveAcross;         // the horizontal move is made
};

// Steps 2 to 9 of a walker's Step (time runs).
inline void WalkerStep(CInstance* self, CInstance* other, const WalkerLook& look) {
    using namespace game;
    if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
    double ysp = V(self, var::ysp) + GV(var::grav);
    if (AtLeast(ysp, GV(var::maxgrav))) ysp = GV(var::maxgrav);
    Set(self, var::ysp, ysp);
    double xx = V(self, var::xx);
    const double yy = V(self, var::yy);
    double xsp = V(self, var::xsp);
    if (T(self, var::grounded) && !Meets(self, xx + Sign(xsp) * look.ledgeProbe, yy + 1, object::sParentSolid)) xsp = -xsp;
    if (Meets(self, xx + xsp, yy, object::sParentSolid)) {
        // Up to the wall a pixel at a time; a walker at rest has nowhere to go.
        for (int k = 0; k < 64 && !Same(xsp, 0) && !Meets(self, xx + Sign(xsp), yy, object::sParentSolid); ++k)
            xx += Sign(xsp);
        xsp = -xsp;
    }
    Set(self, var::xx, xx);
    Set(self, var::xsp, xsp);
    if (Meets(self, xx, yy + ysp, object::sParentSolid)) {
        if (Greater(ysp, 0) && Meets(self, xx, yy + 1, object::sParentSolid)) {
            ysp = 0;
            Set(self, var::grounded, 1);
        } else if (Greater(ysp, 0)) {
            SValue* coldis = I(self, var::coldis);
            SValue* i = I(self, var::i);
            coldis->SetReal(0);
            // The floor lies within the step's fall (at most the fall cap).
            for (i->SetReal(1); Real(*i) <= 64 && !Meets(self, xx, yy + Real(*i), object::sParentSolid);
                 i->SetReal(Real(*i) + 1))
                coldis->SetReal(Real(*coldis) + 1);
            ysp = Real(*coldis);
        }
        Set(self, var::ysp, ysp);
    } else {
        Set(self, var::grounded, Meets(self, xx, yy + 1, object::sParentSolid) ? 1 : 0);
    }
    BSet(self, builtin::sprite_index, T(self, var::grounded) ? look.groundSprite : look.airSprite);
    if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
    if (Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(look.viewBand)}))) {
        if (look.moveAcross) Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        RoundPosition(self);
    }
}

}  // namespace gc

// ---- the walker step of the rat, and the crab's and eye's departures ----

// The current room's size: the pixel searches end within it.
double Game_RoomWidth();
double Game_RoomHeight();

namespace gc {

// How a walker departs from the rat's step.
struct WalkRule {
    bool bandRearms = false;      // back inside the band, it walks off ledges again
    bool artFacesRight = false;   // the sprite art faces right (the rat's faces left)
    bool walks = true;            // its speed moves it (the crab's only turns it)
};

// W1: gravity up to the fall cap.
inline void WalkGravity(CInstance* self) {
    using namespace game;
    double ysp = V(self, var::ysp) + GV(var::grav);
    if (AtLeast(ysp, GV(var::maxgrav))) ysp = GV(var::maxgrav);
    Set(self, var::ysp, ysp);
}

// W4: a solid met at xx + xsp: up to it a pixel at a time (never farther than
// the room is wide), then back the other way.
inline void WalkWall(CInstance* self) {
    using namespace game;
    const double xsp = V(self, var::xsp), yy = V(self, var::yy);
    double xx = V(self, var::xx);
    if (!Meets(self, xx + xsp, yy, object::sParentSolid)) return;
    const double width = Game_RoomWidth();
    for (double k = 0; k < width && !Meets(self, xx + Sign(xsp), yy, object::sParentSolid); ++k) xx += Sign(xsp);
    Set(self, var::xx, xx);
    Set(self, var::xsp, -xsp);
}

// W1 to W8 while time runs: gravity; the band between the view's top and the
// player, outside which a grounded walker turns at ledges for good; the wall;
// the floor (a fall onto it shortened to the free pixels below); facing; the
// move; the rounded copy.
inline void WalkStep(CInstance* self, CInstance* other, const WalkRule& rule = {}) {
    using namespace game;
    WalkGravity(self);
    const double yy = V(self, var::yy);
    const bool inBand = Less(yy, GV(var::ply)) && Greater(yy, ViewGet(self, other, kViewY));
    if (inBand) {
        if (rule.bandRearms && !T(self, var::active)) Set(self, var::active, 1);
    } else if (T(self, var::grounded)) {
        Set(self, var::active, 0);
    }
    if (!T(self, var::active) && T(self, var::grounded) &&
        !Meets(self, V(self, var::xx) + Sign(V(self, var::xsp)) * 8, yy + 1, object::sParentSolid))
        Set(self, var::xsp, -V(self, var::xsp));
    WalkWall(self);
    const double xx = V(self, var::xx);
    const double ysp = V(self, var::ysp);
    if (Meets(self, xx, yy + ysp, object::sParentSolid)) {
        if (Meets(self, xx, yy + 1, object::sParentSolid)) {
            Set(self, var::ysp, 0);
            Set(self, var::grounded, 1);
        } else if (Greater(ysp, 0)) {
            // The landing search ends at the room's height at the latest.
            SValue* coldis = I(self, var::coldis);
            SValue* i = I(self, var::i);
            coldis->SetReal(0);
            i->SetReal(1);
            const double height = Game_RoomHeight();
            while (Real(*i) <= height && !Meets(self, xx, yy + Real(*i), object::sParentSolid)) {
                coldis->SetReal(Real(*coldis) + 1);
                i->SetReal(Real(*i) + 1);
            }
            Set(self, var::ysp, Real(*coldis));
        } else {
            // Rising into a ceiling: the rise ends there; only a fall looks
            // for the floor below.
            Set(self, var::ysp, 0);
        }
    } else {
        Set(self, var::grounded, Meets(self, xx, yy + 1, object::sParentSolid) ? 1 : 0);
    }
    const double xsp = V(self, var::xsp);
    if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, rule.artFacesRight ? Sign(xsp) : -Sign(xsp));
    if (rule.walks) Set(self, var::xx, xx + (T(self, var::hitStun) ? Round(xsp / 2) : xsp));
    Set(self, var::yy, yy + V(self, var::ysp));
    RoundPosition(self);
}

}  // namespace gc
