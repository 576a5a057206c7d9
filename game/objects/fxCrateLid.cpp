// The lid of an opened crate: it flies up toward the room's middle, spinning,
// stops animating on its last frame, then blinks behind everything while it
// falls and goes 60 steps later.
#include "FxCode.h"

using namespace gc;
using namespace game;

// The lid keeps an exact position in xx and yy and moves by xsp and ysp, with ugrav added to ysp
// each step. It draws at the rounded position. Once its animation passes the last frame, it
// toggles dFlash every step and arms a one-time removal.
void vnx_Object_fxCrateLid_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCrateLid_Create_0");
    SetVar(self, var::xx, X(self));
    SetVar(self, var::yy, Y(self));
    // A lid in the right half drifts left and one in the left half drifts right, so it heads
    // toward the room's middle.
    if (Greater(X(self), Builtin(self, builtin::room_width) / 2)) SetVar(self, var::xsp, RandomRange(self, -1, 0));
    else SetVar(self, var::xsp, RandomRange(self, 0, 1));
    SetVar(self, var::ysp, RandomRange(self, -2.8, -3));
    SetVar(self, var::angleAdd, RandomRange(self, -1, 1));
    // With ysp near -3 and 0.1 gravity, the lid rises for about 30 steps before falling.
    SetVar(self, var::ugrav, 0.1);
    SetBuiltin(self, builtin::image_speed, 0.2);
    SetVar(self, var::dFlash, 1);
}

void vnx_Object_fxCrateLid_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCrateLid_Step_0");
    SetVar(self, var::ysp, Var(self, var::ysp) + Var(self, var::ugrav));
    SetVar(self, var::xx, Var(self, var::xx) + Var(self, var::xsp));
    SetVar(self, var::yy, Var(self, var::yy) + Var(self, var::ysp));
    SetX(self, Round(self, Var(self, var::xx)));
    SetY(self, Round(self, Var(self, var::yy)));
    // This holds only once image_index has run past the last frame, and it stays true because
    // image_speed is then 0.
    if (Greater(Builtin(self, builtin::image_index), Builtin(self, builtin::image_number) - 1)) {
        SetBuiltin(self, builtin::image_speed, 0);
        SetBuiltin(self, builtin::depth, 20000);
        // dFlash flips between 1 and -1 each step, and Draw_0 draws only when it tests true, which
        // makes the blink.
        SetVar(self, var::dFlash, Var(self, var::dFlash) * -1);
        // Without this check the alarm would be reset every step and the lid would never go.
        if (Alarm(self, 0) < 0) SetAlarm(self, 0, 60);  // only the first time
    }
    SetBuiltin(self, builtin::image_angle, Builtin(self, builtin::image_angle) + Var(self, var::angleAdd));
}

void vnx_Object_fxCrateLid_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxCrateLid_Alarm_0");
    Destroy(self);
}

void vnx_Object_fxCrateLid_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxCrateLid_Draw_0");
    if (Truth(*I(self, var::dFlash))) Call(self, other, func::draw_self);
}
