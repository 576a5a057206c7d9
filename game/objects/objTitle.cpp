// The game's title over the well. On the first visit after start-up it waits
// for the camera to centre on it, then sounds, fades in with sparkles, bursts
// and unlocks the well's entrance; after a reset it stands finished at once
// and unlocks the entrance 10 steps later.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundPlay);
GAME_SCRIPT(emitMovingFx);

namespace {

// image_number is the sprite's frame count; image_index is the current frame.
double Frames(CInstance* self) { return Real(BuiltinGet(self, builtin::image_number)); }
double Frame(CInstance* self) { return Real(BuiltinGet(self, builtin::image_index)); }
double Random(CInstance* self, double low, double high) {
    return Real(Call(self, nullptr, func::random_range, {R(low), R(high)}));
}
// Each sparkle is one of two sprites, chosen with equal chance.
SValue Sparkle(CInstance* self) {
    return Call(self, nullptr, func::choose, {R(sprite::sprTitleSparkle1), R(sprite::sprTitleSparkle2)});
}
// One sparkle drawn upright.
void Emit(CInstance* self, CInstance* other, double spread, double lowSpeed, double highSpeed, double lowRise,
          double highRise) {
    const double x = Real(BuiltinGet(self, builtin::x)), y = Real(BuiltinGet(self, builtin::y));
    // The sparkle starts up to spread pixels left or right of the title and up to 16 above or
    // below it, then moves in direction 90.
    const double fx = x + Random(self, -spread, spread), fy = y + Random(self, -16, 16);
    const SValue sprite = Sparkle(self);
    const double speed = Random(self, lowSpeed, highSpeed);
    // When both rise bounds are equal, the random draw is skipped.
    const double rise = lowRise == highRise ? lowRise : Random(self, lowRise, highRise);
    Run(vnx_Script_emitMovingFx, self, other, {R(fx), R(fy), sprite, R(speed), R(90), R(rise)});
    // myFx is read after emitMovingFx runs, so the effect stored there is the one set upright.
    if (CInstance* fx = Inst(*I(self, var::myFx))) BuiltinSet(fx, builtin::image_angle, ARRAY_INDEX_NONE, R(0));
}
bool PlayerNapping(CInstance* self) {
    const SValue id = Call(self, nullptr, func::instance_find, {R(object::objPlayer_n), R(0)});
    CInstance* player = Inst(id);
    // The result is false when no player exists, so the title's appearance is not blocked then.
    return player && Truth(*I(player, var::napping));
}

}  // namespace

void vnx_Object_objTitle_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTitle_Create_0");
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
    I(self, var::bong)->SetReal(0);
    // From the second initialisation on, bong and firstBoot both start at 1, so neither the
    // appearance nor the burst ever runs. The sprite sits on its last frame, and only the entrance
    // unlock is scheduled.
    if (Real(*G(var::initTimes)) >= 2) {
        I(self, var::bong)->SetReal(1);
        G(var::firstBoot)->SetReal(1);
        BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, R(Frames(self) - 1));
        BuiltinSet(self, builtin::alarm, 1, R(10));
    }
}

void vnx_Object_objTitle_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTitle_Step_0");
    const double x = Real(BuiltinGet(self, builtin::x));
    const double vx = Real(Run(vnx_Script___view_get, self, other, {R(0), R(0)}));
    // The appearance fires once, when the title's x is strictly within 4 pixels of vx + 80. It
    // does not fire while the player naps.
    if (!PlayerNapping(self) && Greater(x, vx + 76) && Less(x, vx + 84) && Real(*G(var::firstBoot)) == 0) {
        BuiltinSet(self, builtin::alarm, 2, R(15));
        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxTitleAppear), R(80), R(0), R(1)});
        G(var::firstBoot)->SetReal(1);
    }
    const double last = Frames(self) - 1;
    if (Real(*G(var::firstBoot)) == 1 && Less(Frame(self), last)) {
        // During the fade, choose between 0 and 1 emits a sparkle on about half of the steps.
        if (Truth(Call(self, other, func::choose, {R(0), R(1)}))) Emit(self, other, 66, 0.1, 0.5, 0.1, 0.1);
    }
    // The burst is armed only once the frame passes the last one; bong limits it to one arming.
    if (Greater(Frame(self), last)) {
        BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
        if (Real(*I(self, var::bong)) == 0) {
            BuiltinSet(self, builtin::alarm, 0, R(1));
            I(self, var::bong)->SetReal(1);
        }
    }
    // The title rises linearly, up to 3 pixels, as the frames advance. With 9 frames the last is
    // 8, so frame 4 lifts it 1.5 pixels. The last > 0 test avoids dividing by zero on a one-frame
    // sprite.
    const double rise = last > 0 ? 3 * Frame(self) / last : 0;
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(Real(BuiltinGet(self, builtin::ystart)) - rise));
}

// The fade-in starts.
void vnx_Object_objTitle_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTitle_Alarm_2");
    // The fade advances 0.32 frames per step.
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0.32));
}

// The burst of 20 sparkles; 75 steps later the entrance opens.
void vnx_Object_objTitle_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTitle_Alarm_0");
    // Burst sparkles spread wider, to 70 pixels, and move slower, at 0.035 to 0.2, than the fade's
    // sparkles.
    for (int k = 0; k < 20; ++k) Emit(self, other, 70, 0.035, 0.2, 0.1, 0.2);
    BuiltinSet(self, builtin::alarm, 1, R(75));
}

void vnx_Object_objTitle_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTitle_Alarm_1");
    // Setting titleOk lets each objTeleportMain start its descent once it has been touched.
    With(self, other, object::objTeleportMain, [](CInstance* entrance) { I(entrance, var::titleOk)->SetReal(1); });
}

void vnx_Object_objTitle_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTitle_Draw_0");
    Call(self, other, func::draw_self);
}
