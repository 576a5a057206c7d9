// The step the ground walkers share: gravity, turning at ledges and walls,
// landing on the floor and moving while near the view.
#pragma once
#include "../scripts/EnemyCode.h"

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
