// The chasing clouds: the gas frame around the turn-cone homing at the
// player, with the walls mirroring the heading. The three chasers differ only
// in the numbers and switches below.
#pragma once
#include "GasCloud.h"

namespace gc {

// Defaults: 10 hit points, knock-back speed 5, no hit sound, start speed 1 and top speed 1.25.
struct ChaserKind {
    double ehp = 10;
    double knockBack = 5;
    int32_t hitSound = -1;  // soundPlayOL on "enemymove"; -1 silent
    bool randomStart = false;  // movesp = random_range(0.7, 1.2), maxsp 1
    bool sidewaysOnlyInView = false;
    GasDeath death;
    GasLook look;
};

// Runs the inherited create first, then sets the chaser's movement, its heading toward the global
// player position (kept in playerDir too), its money and animation speed.
inline void ChaserCreate(CInstance* self, CInstance* other, const ChaserKind& kind) {
    using namespace game;
    event_inherited_native(self, other);
    Set(self, var::ehp, kind.ehp);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, kind.randomStart ? RandomRange(self, 0.7, 1.2) : 1);
    Set(self, var::maxsp, kind.randomStart ? 1 : 1.25);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.25);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    SetDirection(self, Real(Call(self, other, func::point_direction,
                                 {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::playerDir, Direction(self));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    PuffsCreate(self, 8, 8);
}

// Everything but the death part runs only while gas time runs: a hit turns the heading to hitDir
// at knock-back speed, restarts the animation, plays the optional sound and stuns, and then homing
// and wall mirroring follow.
inline void ChaserStep(CInstance* self, CInstance* other, const ChaserKind& kind) {
    using namespace game;
    if (GasTimeRuns(self)) {
        PuffsStep(self, PuffRebirth{});
        if (T(self, var::active)) {
            if (GasTakeHit(self)) {
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, kind.knockBack);
                BSet(self, builtin::image_index, 0);
                if (kind.hitSound >= 0) PlaySoundOL(self, R(kind.hitSound), 50, 0, 1, "enemymove");
                GasStun(self);
            }
            HomingStep(self, other, {});
            MirrorOffWalls(self, WallContact(self, other));
            const double xsp = V(self, var::xsp);
            // The facing flips only while xsp is nonzero, so a stopped chaser keeps its last
            // facing.
            if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
            // With sidewaysOnlyInView, xx moves only while scrInView returns true; yy moves every
            // step.
            if (!kind.sidewaysOnlyInView || Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)})))
                Set(self, var::xx, V(self, var::xx) + xsp);
            Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        }
        RoundPosition(self);
    }
    // Outside the time check, so the death part runs even while time is stopped.
    GasDeathPart(self, other, kind.death);
}

inline void ChaserDraw(CInstance* self, CInstance* other, const ChaserKind& kind) {
    GasColours(self, 0, 255, 255, 16777215);
    GasDraw(self, other, kind.look);
}

// Touching another enemy: the heading wavers by up to 20 degrees.
inline void ChaserTouchesEnemy(CInstance* self) { SetDirection(self, Direction(self) + RandomRange(self, -20, 20)); }

// Only a chaser whose alive flag is true hurts the player on contact.
inline void ChaserTouchesPlayer(CInstance* self, CInstance* other) {
    if (T(self, game::var::alive)) GasContact(self, other);
}

}  // namespace gc
