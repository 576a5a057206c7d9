// What the two dodgers share: their values, the swerve away from a shot,
// the sprite chosen by the motion and the death without a sound.
#pragma once
#include "ViewCone.h"

namespace gc {

inline void DodgerCreate(CInstance* self, double ehp, double maxsp) {
    using namespace game;
    Set(self, var::ehp, ehp);
    Set(self, var::money, 6);
    Set(self, var::normalSpr, sprite::sprGemcopter);
    Set(self, var::stunSpr, sprite::sprGemcopterDmg);
    Set(self, var::deadSpr, sprite::sprGemcopterDead);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::imgSp, 0.4);
    BSet(self, builtin::image_speed, 0.4);
    Set(self, var::enmdir, IRandom(self, 359));
    Set(self, var::enmsp, 1);
    Set(self, var::pldir, 0);
    Set(self, var::rotsp, 4);
    Set(self, var::maxsp, maxsp);
    Set(self, var::accl, 0.05);
    Set(self, var::dccl, 0.02);
    Set(self, var::viewcone, 25);
}

// Down and away from the player's side, at 2.
inline void DodgerSwerve(CInstance* self) {
    using namespace game;
    if (Less(GV(var::ply), Y(self))) {
        Set(self, var::enmdir, Greater(GV(var::plx), X(self)) ? 225 : 315);
        Set(self, var::enmsp, 2);
    }
}

// The sprite by the motion, then the move.
inline void DodgerMove(CInstance* self) {
    using namespace game;
    const double xsp = V(self, var::xsp);
    Set(self, var::normalSpr,
        Greater(std::fabs(xsp), 0.4) ? (Greater(xsp, 0) ? sprite::sprGemcopterRight : sprite::sprGemcopterLeft)
                                     : sprite::sprGemcopter);
    MoveBySpeed(self);
    RoundPosition(self);
}

// The hit stun's sprite and the death without a sound; answers whether it died.
inline bool DodgerEnd(CInstance* self, CInstance* other) {
    using namespace game;
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
    if (!EnemyDiesNow(self)) return false;
    EnemyDeath(self, other, *I(self, var::deadSpr), -1);
    return true;
}

}  // namespace gc
