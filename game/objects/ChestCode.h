// What the chest and the bottle share: the hit look with its puff of a micro
// bubble, the burst of micro and oxygen bubbles, the opening animation and the
// break by any touch of the player while intact.
#pragma once
#include "LevelObjectCode.h"

namespace gc::chest {

inline void Intact(CInstance* self) {
    using namespace game;
    Set(self, var::objHp, 30);
    Set(self, var::hitStun, 0);
    Set(self, var::hitEffect, 1);
    Set(self, var::active, 1);
    BSet(self, builtin::image_index, 0);
    BSet(self, builtin::image_speed, 0);
}

// A bullet hit: the hit look for 3 steps and, half the time, a micro bubble.
inline void HitReaction(CInstance* self) {
    using namespace game;
    if (!T(self, var::hit) || !T(self, var::active)) return;
    Set(self, var::hitStun, 1);
    SetAlarm(self, 0, 3);
    Set(self, var::hit, 0);
    if (Same(Real(Pick(self, {R(0), R(1)})), 1)) {
        SValue* bubble = I(self, var::myBubble);
        *bubble = Create(self, XOf(self), YOf(self), object::airBubbleMicro);
        SetOn(*bubble, var::xsp, R(RandomRange(self, -1, 1)));
    }
}

inline void MicroBubbles(CInstance* self) {
    using namespace game;
    for (int n = 0; n < 3; ++n) {
        SValue* bubble = I(self, var::myBubble);
        *bubble = Create(self, XOf(self), YOf(self), object::airBubbleMicro);
        SetOn(*bubble, var::xsp, R(RandomRange(self, -1.5, 1.5)));
        SetOn(*bubble, var::ysp, R(RandomRange(self, -2, -1)));
    }
}

// The oxygen bubbles of a burst: more when the player's air runs low.
inline void OxygenBubbles(CInstance* self, const SValue& first) {
    using namespace game;
    SValue* amount = I(self, var::bubbleAmt);
    *amount = first;
    if (Less(GV(var::oxygen), 50)) *amount = Pick(self, {R(2), R(3)});
    if (Less(GV(var::oxygen), 30)) amount->SetReal(3);
    const double n = Real(*amount);
    for (int k = 0; k < int(n); ++k) Create(self, XOf(self), YOf(self), object::airBubbleS);
}

// Plays the opening once and rests on the last frame.
inline void Opening(CInstance* self) {
    using namespace game;
    if (T(self, var::active)) return;
    const double last = B(self, builtin::image_number) - 1;
    if (Less(B(self, builtin::image_index), last)) {
        BSet(self, builtin::image_speed, 0.5);
    } else {
        BSet(self, builtin::image_speed, 0);
        BSet(self, builtin::image_index, last);
    }
}

// The player's touch while intact breaks it and bounces the player.
inline bool Touched(CInstance* self, CInstance* other) {
    using namespace game;
    if (!T(self, var::active)) return false;
    Set(self, var::objHp, 0);
    level::PropBounce(self, other);
    Run(vnx_Script_scrSShake, self, other, {R(2), R(10)});
    return true;
}

}  // namespace gc::chest
