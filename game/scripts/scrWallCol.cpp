// The player's collision step: one-way platforms hold only from above, walls
// stop the speeds that meet them, a head bump breaks the box above, the
// landing frame ends the combo and refills the gun, and a ledge starts the fall.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrWallCol) {
    Trace trace("vnx_Script_scrWallCol");
    (void)argc, (void)argv;
    result.SetReal(0);
    // hardLand becomes 1 whenever it and hardLandJump are both 0; only when it was already 1 can a
    // ysp below hardLandSp clear it.
    if (Same(V(self, var::hardLand), 0) && Same(V(self, var::hardLandJump), 0)) Set(self, var::hardLand, 1);
    else if (Same(V(self, var::hardLand), 1) && V(self, var::ysp) < V(self, var::hardLandSp)) Set(self, var::hardLand, 0);
    if (Same(V(self, var::grounded), 1)) Set(self, var::ysp, 0);

    trace.Line(3);
    Player_ContactMove(self, object::parentThinwall, true);
    // A thin platform holds only from above: it needs a downward collision, no overlap at the new
    // spot, and platform one pixel below.
    if (Same(V(self, var::ycollision), 1) && !Meets(self, V(self, var::xx), V(self, var::yy), object::parentThinwall) &&
        Meets(self, V(self, var::xx), V(self, var::yy) + 1, object::parentThinwall)) {
        Set(self, var::grounded, 1);
        Set(self, var::ysp, 0);
    }

    trace.Line(4);
    Player_ContactMove(self, object::parentWall, false);
    const double xcol = V(self, var::xcollision), ycol = V(self, var::ycollision);
    if (xcol == 0) Set(self, var::wallColliding, 0);
    else {
        Set(self, var::xsp, 0);
        // wallColliding is set only while the player pushes toward the wall that was hit; touching
        // it while moving away leaves the flag as it was.
        if ((xcol == 1 && GT(var::dRight)) || (xcol == -1 && GT(var::dLeft))) Set(self, var::wallColliding, 1);
    }
    const double xx = V(self, var::xx), yy = V(self, var::yy);
    if (ycol == 1) {
        if (Meets(self, xx, yy + 1, object::parentWall)) {
            Set(self, var::grounded, 1);
            Set(self, var::ysp, 0);
        }
    } else if (ycol == -1) {
        Set(self, var::ysp, 0);
        // A box 16 pixels above the head loses all its wall hp, and ysp becomes 1 to push the
        // player down; with no box, instance_place returns noone and ysp stays 0.
        const SValue box = Call(self, other, func::instance_place, {R(xx), R(yy - 16), R(object::objBox_n)});
        *I(self, var::boxAbove) = box;
        if (!Same(Real(box), kNoone)) {
            SetOn(box, var::wallHp, R(0));
            Set(self, var::ysp, 1);
        }
    }

    trace.Line(7);
    if (Same(V(self, var::grounded), 1)) {
        if (Same(V(self, var::airstatus), 1)) {
            // On the landing frame the combo ends only if time is not stopped and no wall was hit
            // sideways, and the recharge always follows.
            if (Same(GV(var::pTimeStop), 0) && xcol == 0) Run(vnx_Script_comboDone, self, other);
            Run(vnx_Script_scrRecharge, self, other, {*G(var::rechargeAmount)});
        }
        // When the player is embedded by exactly one pixel, the player is lifted one pixel; deeper
        // overlaps are left alone.
        if (Meets(self, xx, yy, object::parentWall) && !Meets(self, xx, yy - 1, object::parentWall)) Set(self, var::yy, yy - 1);
    }
    // Reads xx and yy again because the lift above may have changed yy; with no solid below, the
    // player starts falling with one step of gravity added.
    if (!Meets(self, V(self, var::xx), V(self, var::yy) + 1, object::sParentSolid) && Same(V(self, var::grounded), 1)) {
        Set(self, var::grounded, 0);
        Set(self, var::ysp, V(self, var::ysp) + GV(var::grav));
    }
    return result;
}
