// The player's movement step: publishes the position, turns the held
// directions into horizontal speed, hands over the up button, plays the
// landing one frame after the collision step grounded the player, runs the
// death slow-down and picks the sprite. It never moves the player itself.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

// Spawns objJumpSmallerFx at the xx/yy mirror, keeps it in myLandFx and sets its emitTo to side.
// The landing passes Sign(xsp), which is 0 when the player lands at rest.
void TurnPuff(CInstance* self, double side) {
    const SValue fx = Create(self, V(self, var::xx), V(self, var::yy), object::objJumpSmallerFx);
    *I(self, var::myLandFx) = fx;
    SetOn(fx, var::emitTo, R(side));
}

// One held direction (side -1 left, 1 right).
void Steer(CInstance* self, double side, bool otherHeld) {
    double xsp = V(self, var::xsp);
    const bool grounded = Same(V(self, var::grounded), 1);
    // The puff only fires on a grounded start or reversal. For side -1 the speed must be 0 or
    // rightward, the other key must be released and there must be no wall contact.
    if ((side < 0 ? AtLeast(xsp, 0) : AtLeast(0, xsp)) && grounded && !otherHeld && Same(V(self, var::wallColliding), 0))
        TurnPuff(self, side);
    xsp += side * V(self, var::moveaccl);
    const bool water = GT(var::gInWater);
    double cap;
    if (grounded) {
        // Reversing on the ground brakes 2 extra. With xsp 1.5, side -1 and moveaccl 0.2 the speed
        // becomes 1.3, is still opposite, and ends at -0.7; in the air the brake is 1, giving 0.3.
        if (xsp * side < 0) xsp -= 2 * Sign(xsp);  // turn brake
        cap = water ? V(self, var::waterMaxsp) : V(self, var::maxsp);
    } else {
        if (xsp * side < 0) xsp -= Sign(xsp);
        cap = water ? V(self, var::waterAirMaxsp) : V(self, var::airMaxsp);
    }
    // Only speed in the held direction is capped. In the air on land, 2.4 + 0.2 = 2.6 is cut to
    // airMaxsp, which scrPlayerInit sets to 2.5.
    if (xsp * side > cap) xsp = side * cap;
    Set(self, var::xsp, xsp);
    if (Same(GV(var::spinJumping), 0)) BSet(self, builtin::image_xscale, side);
}

}  // namespace

GAME_SCRIPT(scrPlMovement) {
    Trace trace("vnx_Script_scrPlMovement");
    (void)argc, (void)argv;
    result.SetReal(0);
    // eplx/eply follow the decoy balloon instead when the decoy upgrade is on and ballooning names
    // an instance; otherwise they copy plx/ply.
    GSet(var::plx, V(self, var::xx));
    GSet(var::ply, V(self, var::yy));
    CInstance* balloon = GT(var::pugDecoy) && Real(*G(var::ballooning)) != 0 ? InstanceOf(*G(var::ballooning)) : nullptr;
    GSet(var::eplx, balloon ? B(balloon, builtin::x) : GV(var::plx));
    GSet(var::eply, balloon ? B(balloon, builtin::y) : GV(var::ply));

    trace.Line(2);
    if (Same(GV(var::noControl), 0) && Same(V(self, var::napping), 0) && Same(GV(var::death), 0)) {
        const bool left = GT(var::dLeft), right = GT(var::dRight);
        // With both keys held both Steer calls run, left first, and each sees the other key held,
        // so no puff spawns; the speed is then zeroed below.
        if (left) Steer(self, -1, right);
        if (right) Steer(self, 1, left);
        if (!left && !right) {
            const bool grounded = Same(V(self, var::grounded), 1);
            double xsp = V(self, var::xsp);
            // Friction cannot flip the sign, because anything under 0.3 snaps to 0: grounded, 0.5
            // - 0.4 = 0.1 becomes 0, and 0.2 - 0.4 = -0.2 also becomes 0.
            xsp -= (grounded ? V(self, var::decclsp) : V(self, var::airdeccl)) * Sign(xsp);
            if (std::fabs(xsp) < 0.3) xsp = 0;
            Set(self, var::xsp, xsp);
            if (grounded) {
                // A 16-pixel line goes straight down from 5 pixels ahead on the facing side. No
                // sParentSolid there means onEdge 1; solid ground, being airborne or holding a key
                // gives -1.
                const double probe = 5 * B(self, builtin::image_xscale);
                Set(self, var::whoaCheckx, probe);
                const double x = B(self, builtin::x) + probe, y = B(self, builtin::y);
                const SValue hit = Call(self, other, func::collision_line, {R(x), R(y), R(x), R(y + 16), R(object::sParentSolid), R(0), R(0)});
                Set(self, var::onEdge, Same(Real(hit), kNoone) ? 1 : -1);
            } else {
                Set(self, var::onEdge, -1);
            }
        } else {
            Set(self, var::onEdge, -1);
        }
        if (left && right) Set(self, var::xsp, 0);
        Run(vnx_Script_scrUpButtonFunctions, self, other);
    }
    if (GT(var::noControl)) Set(self, var::xsp, 0);

    trace.Line(4);
    if (Same(V(self, var::grounded), 1)) {
        // airstatus is set to 1 on each airborne step, so this block runs once, on the first
        // grounded step after being in the air.
        if (Same(V(self, var::airstatus), 1)) {
            GSet(var::achAreaNoLand, 0);
            GSet(var::achNoLand, 0);
            Set(self, var::airstatus, 0);
            if (!Truth(Run(vnx_Script_groundRoom, self, other))) {
                if (Same(GV(var::bgmOn), 0)) GSet(var::bgmOn, 1);
                Run(vnx_Script_levelBeginCue, self, other);
            }
            TurnPuff(self, Sign(V(self, var::xsp)));
            // A hard landing with a direction held (except in play style 3) bounces into a jump,
            // at 0.75 strength in water; otherwise the landing sound plays. hardLand clears either
            // way.
            if (Same(V(self, var::hardLand), 1)) {
                if ((GT(var::dLeft) || GT(var::dRight)) && !Same(GV(var::playStyle), 3)) {
                    Run(vnx_Script_scrFjump, self, other, {R(0), R(GT(var::gInWater) ? 0.75 : 1)});
                    Set(self, var::hardLandJump, 1);
                    SetAlarm(self, 6, 15);
                    PlaySound(self, sound::sfxPlayerTurn, 30, 0, 1);
                } else {
                    Run(vnx_Script_soundLand, self, other);
                }
                Set(self, var::hardLand, 0);
            } else {
                Run(vnx_Script_soundLand, self, other);
            }
            if (T(self, var::noChargeMsg)) Set(self, var::noChargeMsg, 0);
            GSet(var::spinJumping, 0);
            GSet(var::yayJumping, 0);
            Set(self, var::airborneShot, 0);
        }
        if (Same(GV(var::pTimeStop), 0)) Run(vnx_Script_comboDone, self, other);
        Set(self, var::jetpacking, 0);
        Set(self, var::jetFrame, 0);
        Set(self, var::yy, Round(V(self, var::yy)));
        const double frame = B(self, builtin::image_index);
        const double style = GV(var::playStyle);
        if (Equal(BuiltinGet(self, builtin::sprite_index), *I(self, var::spriteRun)) && !Same(style, 2) && !Same(style, 3)) {
            const double f = std::floor(frame);
            // The footstep plays when frame 1 or 5 was just entered. Frame 5.2 with imgsprun 0.3
            // gives floor(4.9) = 4, a different frame, so it sounds; frame 5.5 gives 5 and stays
            // silent.
            if ((f == 1 || f == 5) && std::floor(frame - V(self, var::imgsprun)) != f) Run(vnx_Script_soundFootstep, self, other);
        }
    } else {
        if (Real(*G(var::pFired)) != 0) {
            if (!T(self, var::airborneShot)) Set(self, var::airborneShot, 1);
            BSet(self, builtin::image_index, 0);
        }
        Set(self, var::airstatus, 1);
    }

    trace.Line(6);
    if (Real(*G(var::death)) != 0) {
        // death is copied into prvdeath at the end of this block, so these run on the first dead
        // step only. Alarm 0 is 1.5 seconds, which is 90 steps at room_speed 60.
        if (Same(V(self, var::prvdeath), 0)) {
            Create(self, V(self, var::xx), V(self, var::yy), object::objDeathFlashFx);
            PlaySound(self, sound::sfxDeath, 100, 0, 0);
            Call(self, other, func::audio_sound_gain, {*G(var::bgm), R(0), R(0)});
            Call(self, other, func::audio_stop_sound, {*G(var::bgm)});
            Run(vnx_Script_saveStats, self, other);
            SetAlarm(self, 0, B(self, builtin::room_speed) * 1.5);
        }
        if (GT(var::dUp)) {
            Set(self, var::forceSkip, V(self, var::forceSkip) + 1);
            // forceSkip keeps rising past 3, so the menu opens once, on the third up-held dead
            // step; after that, deathani -2 fails the at-least -1 test.
            if (Same(V(self, var::forceSkip), 3) && AtLeast(V(self, var::deathani), -1)) {
                Set(self, var::deathani, -2);
                Create(self, 0, 0, object::DeathMenu);
            }
        }
        const double xsp = V(self, var::xsp);
        Set(self, var::xsp, xsp - 0.08 * Sign(xsp));
        if (V(self, var::ysp) < 0) Set(self, var::ysp, V(self, var::ysp) / 2);
        *I(self, var::prvdeath) = *G(var::death);
    }

    trace.Line(7);
    // Sprite choice runs last, after this step's speed, grounding and death changes.
    Run(vnx_Script_playerSpriteControl, self, other);
    return result;
}
