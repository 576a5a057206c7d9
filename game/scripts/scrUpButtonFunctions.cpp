// The one action button: a press jumps on the ground or kicks off a wall in a
// spin jump; held in the air it fires the gun-boots (and with the jetpack and
// no shots left it slows the fall); a release cuts a rising jump short.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

// Launches the player away from a wall: side -1 sends the player left at full maxsp and turns the
// jump puff to 90, while side 1 sends the player right and turns it to 270.
void WallKick(CInstance* self, double side) {
    const SValue fx = Create(self, B(self, builtin::x), B(self, builtin::y), object::objJumpFx);
    *I(self, var::myJumpFx) = fx;
    PlaySound(self, sound::sfxPlayerJump1, 80, 0, 1);
    // jumpShootLock stays 1 until the button is released, which stops the gun-boots firing during
    // the kick and stops the end of this press from clearing spin state.
    Set(self, var::jumpShootLock, 1);
    Set(self, var::grounded, 0);
    BSet(self, builtin::image_index, 0);
    SetAlarm(self, 10, 30);
    Set(self, var::tinyJumpThreshold, 1);
    Set(self, var::hardLandJump, 0);
    Set(self, var::ysp, -V(self, var::wallkicksp));
    Set(self, var::xsp, side * V(self, var::maxsp));
    GSet(var::spinJumping, 0);
    CInstance* puff = InstanceOf(fx);
    if (puff) BSet(puff, builtin::image_angle, side < 0 ? 90 : 270);
}

}  // namespace

GAME_SCRIPT(scrUpButtonFunctions) {
    Trace trace("vnx_Script_scrUpButtonFunctions");
    (void)argc, (void)argv;
    result.SetReal(0);
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    if (GT(var::dUp)) {
        if (Same(GV(var::interactable), 0)) {
            if (Same(V(self, var::grounded), 1)) {
                // The short-hop threshold survives only when a wall lies 16 pixels above; in open
                // space it is dropped so that the press jumps.
                if (Same(V(self, var::tinyJumpThreshold), 1) && !Meets(self, x, y - 16, object::parentWall))
                    Set(self, var::tinyJumpThreshold, 0);
                // Under a low ceiling a fresh press shoots instead of jumping, and it spends the
                // threshold so the next press jumps.
                if (Same(V(self, var::tinyJumpThreshold), 1) && Same(V(self, var::hardLandJump), 0)) {
                    Run(vnx_Script_scrPlayerShootN, self, other);
                    Set(self, var::tinyJumpThreshold, 0);
                } else {
                    Run(vnx_Script_scrJump, self, other);
                }
            } else if (Same(V(self, var::hardLandJump), 1)) {
                // A pending hard-land jump tests xx and yy, not the current position: it jumps if
                // solid lies 8 pixels below there, and otherwise the pending jump is dropped.
                if (Meets(self, V(self, var::xx), V(self, var::yy) + 8, object::sParentSolid)) Run(vnx_Script_scrJump, self, other);
                else Set(self, var::hardLandJump, 0);
            } else if (GT(var::spinJumping)) {
                const double reach = V(self, var::wallKickLength);
                // Holding left needs a wall reach pixels to the right and kicks left; holding
                // right mirrors this, and with neither held nothing happens.
                if (GT(var::dLeft)) {
                    if (Meets(self, x + reach, y, object::subparentSolidWall)) WallKick(self, -1);
                } else if (GT(var::dRight)) {
                    if (Meets(self, x - reach, y, object::subparentSolidWall)) WallKick(self, 1);
                }
            }
        }
        // Runs on every press, whether interactable or not; spin and yay state are cleared unless
        // something during this press set jumpShootLock.
        if (Same(V(self, var::jumpShootLock), 0)) {
            GSet(var::spinJumping, 0);
            GSet(var::yayJumping, 0);
        }
    }
    if (GT(var::dUpRel)) {
        const double ysp = V(self, var::ysp);
        // Only a rising jump is cut: a ysp of -6 becomes -3, while a fall keeps its speed.
        if (ysp < 0) Set(self, var::ysp, ysp / 2);
        Set(self, var::jumpShootLock, 0);
        if (Same(GV(var::pBulDelayKill), 1)) Set(self, var::shotDelay, 0);
        Set(self, var::nonAuto, 0);
        Set(self, var::jetpacking, 0);
    }
    if (GT(var::dUpHeld) && Same(V(self, var::grounded), 0)) {
        // Auto-fire needs every lock clear: the shot delay, the jump lock from the press, a
        // pending hard-land jump, nonAuto and the global noShot.
        if (Same(V(self, var::shotDelay), 0) && Same(V(self, var::jumpShootLock), 0) && Same(V(self, var::hardLandJump), 0) &&
            Same(V(self, var::nonAuto), 0) && Same(GV(var::noShot), 0))
            Run(vnx_Script_scrPlayerShootN, self, other);
        if (GT(var::pugJet) && Same(V(self, var::nonAuto), 0)) {
            // The jetpack works only with no shots left and frames still to spend. jetFrame grows
            // by 0.5 each held step, and ysp is capped at 3*jetFrame/jetMax, so jetMax 30 with
            // jetFrame 15 caps the fall at 1.5.
            if (V(self, var::jetFrame) < V(self, var::jetMax) && GV(var::stammo) <= 0) {
                Set(self, var::jetpacking, 1);
                Set(self, var::jetFrame, V(self, var::jetFrame) + 0.5);
                const double power = 3 * V(self, var::jetFrame) / V(self, var::jetMax);
                Set(self, var::jetPower, power);
                if (V(self, var::ysp) > power) Set(self, var::ysp, power);
            } else {
                Set(self, var::jetpacking, 0);
            }
        }
    }
    return result;
}
