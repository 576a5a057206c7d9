// An invisible flame emitter: one rising flame every 3 frames; in a time stop
// it emits nothing but keeps its rhythm.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

// The flame emitter keeps its spawn point in xx and yy. Alarm 0 re-arms itself every emitTimer
// steps and emits a particle near that point with a random tilt.
GAME_SCRIPT(emitMovingFx);
GAME_SCRIPT(scrOutofview);

void vnx_Object_firetest_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_firetest_Create_0");
    I(self, var::emitTimer)->SetReal(3);
    // Create arms the first emission. Alarm_0 repeats the same period after that.
    BuiltinSet(self, builtin::alarm, 0, *I(self, var::emitTimer));
    *I(self, var::xx) = BuiltinGet(self, builtin::x);
    *I(self, var::yy) = BuiltinGet(self, builtin::y);
}

void vnx_Object_firetest_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_firetest_Alarm_0");
    if (!Truth(*G(var::pTimeStop))) {
        auto range = [&](double low, double high) { return Real(Call(self, other, func::random_range, {R(low), R(high)})); };
        // Offsets are taken from the stored xx and yy, so each flame lands within 2 pixels of the
        // origin and never drifts.
        const double x = Real(*I(self, var::xx)) + range(-2, 2);
        const double y = Real(*I(self, var::yy)) + range(-2, 2);
        const double direction = 90 + range(-20, 20);
        const double speed = range(0.2, 0.5);
        Run(vnx_Script_emitMovingFx, self, other, {R(x), R(y), R(sprite::sprFxFirePart), R(0.2), R(direction), R(speed)});
    }
    // Re-arming happens outside the time-stop test, so a stop skips flames but keeps the 3-step
    // rhythm.
    BuiltinSet(self, builtin::alarm, 0, *I(self, var::emitTimer));
}

void vnx_Object_firetest_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_firetest_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}
