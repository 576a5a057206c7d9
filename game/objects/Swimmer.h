// What the swimmers of the gas family share: the cap on their number, the
// spin they wander with, the bounce off walls and their death in splashes.
#pragma once
#include "Homing.h"

namespace gc {

// A ninth of the gas family removes itself (its Create still finishes).
inline void GasCap(CInstance* self) {
    if (Greater(Real(Call(self, self, game::func::instance_number, {R(game::object::subparentGas)})), 8)) Destroy(self);
}

// The spin of a swimmer: a new rate within 2 degrees a step, a new period.
inline void SwimmerSpin(CInstance* self) {
    double rot = V(self, game::var::rotAmt) + RandomRange(self, 0.2, 1) * Choose(self, {R(1), R(-1)});
    if (Greater(std::fabs(rot), 2)) rot = Sign(rot) * 2;
    Set(self, game::var::rotAmt, rot);
    Set(self, game::var::rotSwitchAlarm, RandomRange(self, 30, 180));
    SetAlarm(self, 2, V(self, game::var::rotSwitchAlarm));
}

// The velocity along the heading; a wall met mirrors the heading and the
// velocity follows it.
inline void SwimmerBounce(CInstance* self, CInstance* other) {
    const double movesp = V(self, game::var::movesp);
    auto along = [&] {
        Set(self, game::var::xsp, Real(Call(self, other, game::func::lengthdir_x, {R(movesp), R(Direction(self))})));
        Set(self, game::var::ysp, Real(Call(self, other, game::func::lengthdir_y, {R(movesp), R(Direction(self))})));
    };
    along();
    Run(vnx_Script_scrCheckCollisionWith, self, other, {R(game::object::parentWall)});
    const Contact c{V(self, game::var::xcollision), V(self, game::var::ycollision)};
    if (Same(c.x, 0) && Same(c.y, 0)) return;
    MirrorOffWalls(self, c);
    along();
}

// The swimmers' death: splashes, flash, gems, [corpse], the sound on its
// overlap channel, the end; the mask goes at once so that nothing meets it
// in the rest of the frame.
inline void SwimmerDeath(CInstance* self, CInstance* other, int32_t corpse, int32_t sound = game::sound::sfxSnakeDeath,
                         const char* channel = "enemymove") {
    Set(self, game::var::active, 0);
    Run(vnx_Script_scrEnemyDeath, self, other);
    RedDroplets(self, other);
    Run(vnx_Script_scrFlashballfx, self, other, {R(X(self)), R(Y(self)), R(1), R(0), R(0)});
    Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, game::var::money)});
    if (corpse >= 0)
        Run(vnx_Script_scrDeadBody, self, other, {R(corpse), *I(self, game::var::takenImpact), R(game::sprite::sprFxExplosionS)});
    PlaySoundOL(self, R(sound), 50, 0, 1, channel);
    Destroy(self);
    BSet(self, game::builtin::mask_index, game::sprite::noMask);
}

}  // namespace gc
