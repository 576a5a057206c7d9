// What the ghost enemies share: the wobble of the travel heading around the
// steered one, the shaft sides that stop a drift toward the room's edges and
// the ghost death in red splashes.
#pragma once
#include "Homing.h"

namespace gc {

// finalDir swings wobblySize degrees about direction with the phase circle;
// the velocity follows the swung heading.
inline void Wobble(CInstance* self, CInstance* other) {
    using namespace game;
    const double finalDir =
        Direction(self) + Real(Call(self, other, func::lengthdir_x, {*I(self, var::wobblySize), *I(self, var::circle)}));
    Set(self, var::finalDir, finalDir);
    Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {*I(self, var::movesp), R(finalDir)})));
    Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {*I(self, var::movesp), R(finalDir)})));
}

// Within 160 pixels of either side of the room the drift toward that side stops.
inline void ShaftSides(CInstance* self) {
    using namespace game;
    const double xx = V(self, var::xx), xsp = V(self, var::xsp);
    if (Greater(xx, B(self, builtin::room_width) - 160)) {
        if (Greater(xsp, 0)) Set(self, var::xsp, 0);
    } else if (Less(xx, 160)) {
        if (Less(xsp, 0)) Set(self, var::xsp, 0);
    }
}

// The ghost death: four red splashes, one flash ball at the rounded place,
// the gems, [beforeSound], the plip, [afterSound], the end.
inline void GhostDeath(CInstance* self, CInstance* other, void (*beforeSound)(CInstance*, CInstance*) = nullptr,
                       void (*afterSound)(CInstance*, CInstance*) = nullptr) {
    using namespace game;
    Run(vnx_Script_scrEnemyDeath, self, other);
    RedDroplets(self, other);
    Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
    Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
    if (beforeSound) beforeSound(self, other);
    Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
    if (afterSound) afterSound(self, other);
    Destroy(self);
}

// The common start of a ghost: a random wobble phase and first frame.
inline void GhostWobbleStart(CInstance* self, double size) {
    using namespace game;
    Set(self, var::bulletThrough, 0);
    Set(self, var::circle, IRandom(self, 359));
    Set(self, var::wobblyAdd, 3);
    Set(self, var::wobblySize, size);
    BSet(self, builtin::image_index, IRandom(self, 3));
}

}  // namespace gc
