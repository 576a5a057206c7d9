// What the small pickups share: the free-spot search of a pickup born inside
// a wall and the sub-pixel position made whole.
#pragma once
#include "../scripts/PlayerCode.h"

namespace gc {

// x, y from the sub-pixel position, each rounded to the nearest whole number.
inline void PlaceAtRounded(CInstance* self) {
    BSet(self, game::builtin::y, Round(V(self, game::var::yy)));
    BSet(self, game::builtin::x, Round(V(self, game::var::xx)));
}

// A pickup inside a wall snaps to the 16-pixel grid and tries 33 random
// offsets in a growing square; answers false (after destroying the pickup)
// when none is free.
inline bool LeaveWall(CInstance* self) {
    double x = B(self, game::builtin::x), y = B(self, game::builtin::y);
    if (!Meets(self, x, y, game::object::parentWall)) return true;
    x = Round(x / 16) * 16;
    y = Round(y / 16) * 16;
    BSet(self, game::builtin::x, x);
    BSet(self, game::builtin::y, y);
    Set(self, game::var::wl, 0);
    Set(self, game::var::rr, 4);
    for (;;) {
        const SValue rr = *I(self, game::var::rr);
        *I(self, game::var::rx) = Call(self, self, game::func::irandom_range, {R(-Real(rr)), rr});
        *I(self, game::var::ry) = Call(self, self, game::func::irandom_range, {R(-Real(rr)), rr});
        if (!Meets(self, x + V(self, game::var::rx), y + V(self, game::var::ry), game::object::parentWall)) break;
        if (!Greater(Real(rr), 32)) Set(self, game::var::rr, Real(rr) + 4);
        Set(self, game::var::wl, V(self, game::var::wl) + 1);
        if (Greater(V(self, game::var::wl), 32)) {
            Call(self, self, game::func::instance_destroy);
            return false;
        }
    }
    BSet(self, game::builtin::x, x + V(self, game::var::rx));
    BSet(self, game::builtin::y, y + V(self, game::var::ry));
    return true;
}

// The Create shared by the heart and the tomato.
inline void HomePickupCreate(CInstance* self) {
    Set(self, game::var::xx, B(self, game::builtin::x));
    Set(self, game::var::yy, B(self, game::builtin::y));
    Set(self, game::var::xsp, 0);
    Set(self, game::var::ysp, 0);
    BSet(self, game::builtin::image_speed, 0.3);
    Set(self, game::var::obtainable, 0);
    Set(self, game::var::unobtime, 10);
    SetAlarm(self, 0, V(self, game::var::unobtime));
    LeaveWall(self);
    Set(self, game::var::xx, B(self, game::builtin::x));
    Set(self, game::var::yy, B(self, game::builtin::y));
}

}  // namespace gc
