// A solid block with spikes hidden inside: the player standing on it makes it
// click, and 30 steps later the spikes shoot up into the cell above, stay out
// for 30 steps and go back. In hard mode the level's pulse fires every trap
// at once instead. A row of traps may be rusty from its left end on: jammed,
// or clicking once and never shooting.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

namespace {

enum Phase { kIdle = 0, kWarning = 1, kExtending = 2, kHeld = 3, kRetracting = 4 };

// The look by the traps beside it, then (at a row's left end or a lone trap)
// the rust roll, and a rusty trap's spread to the next trap on its right.
void SetUp(CInstance* self, CInstance* other) {
    const double x = XOf(self), y = YOf(self);
    const bool right = Meets(self, x + 16, y, object::spikeTrap), left = Meets(self, x - 16, y, object::spikeTrap);
    BSet(self, builtin::image_index, right && left ? 1 : right ? 0 : left ? 2 : 3);
    const double frame = B(self, builtin::image_index);
    if (Same(V(self, var::rusty), 0) && (Same(frame, 0) || Same(frame, 3))) {
        const double lv = GV(var::level);
        // Only levels 1 and 2 roll; any other level number rolls nothing.
        if (Same(lv, 1)) Set(self, var::rusty, Real(Pick(self, {R(0), R(1), R(1)})));
        else if (Same(lv, 2)) Set(self, var::rusty, Real(Pick(self, {R(0), R(0), R(0), R(0), R(1)})));
        else if (Same(lv, 3)) Set(self, var::rusty, 0);
    }
    if (GT(var::hardMode) || Same(GV(var::area), 5)) Set(self, var::rusty, 0);
    if (T(self, var::rusty)) {
        BSet(self, builtin::sprite_index, sprite::sprSpikeTrapRusty);
        Set(self, var::target, PlaceHit(self, x + 16, y, object::spikeTrap));
        With(self, other, V(self, var::target), [](CInstance* next) {
            Set(next, var::rusty, 1);
            BSet(next, builtin::sprite_index, sprite::sprSpikeTrapRusty);
            Set(next, var::allSet, 0);
        });
    }
    if (T(self, var::rusty)) Set(self, var::rusty, Real(Pick(self, {R(2), R(2), R(2), R(2), R(3)})));
    Set(self, var::allSet, 1);
}

}  // namespace

void vnx_Object_spikeTrap_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_spikeTrap_Create_0");
    event_inherited_native(self, other);
    *I(self, var::material) = SValue::String("metal");
    BSet(self, builtin::image_speed, 0);
    for (int32_t slot : {var::allSet, var::rusty, var::activated, var::spikeOut, var::spikeImage, var::shink}) Set(self, slot, 0);
}

void vnx_Object_spikeTrap_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_spikeTrap_Alarm_0");
    Set(self, var::spikeOut, kExtending);
    Set(self, var::spikeImage, 4);
}

void vnx_Object_spikeTrap_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_spikeTrap_Alarm_1");
    Set(self, var::spikeOut, kRetracting);
}

void vnx_Object_spikeTrap_Alarm_2(CInstance*, CInstance*) { Trace trace("vnx_Object_spikeTrap_Alarm_2"); }

void vnx_Object_spikeTrap_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_spikeTrap_Step_0");
    if (GT(var::pTimeStop)) {
        Run(vnx_Script_alarmStop, self, other, {R(2)});
        return;
    }
    if (GT(var::hardSpikeActivate)) Set(self, var::activated, 1);
    if (!T(self, var::allSet)) SetUp(self, other);
    const double x = XOf(self), y = YOf(self);
    const double rusty = V(self, var::rusty);
    if (Same(V(self, var::spikeOut), kIdle)) {
        if (Meets(self, x, y - 2, object::objPlayer_n) && !GT(var::hardMode)) {
            CInstance* player = level::FirstPlayer(self);
            if (player && T(player, var::grounded)) Set(self, var::activated, 1);
        }
        // A jammed trap keeps its trigger and never leaves idle.
        if (T(self, var::activated) && (Same(rusty, 0) || Same(rusty, 3))) {
            Set(self, var::spikeOut, kWarning);
            Set(self, var::spikeImage, 4);
            if (Same(rusty, 0)) SetAlarm(self, 0, 30);
            PlaySound(self, sound::sfxSpikeTrapReady, 80, 0, 1);
            level::MovingFx(self, x, y - 6, sprite::sprFlashBall, 0.7, 0, 0);
            Set(self, var::activated, 0);
        }
        return;
    }
    const double phase = V(self, var::spikeOut);
    double image = V(self, var::spikeImage);
    if (Same(phase, kExtending)) {
        if (Less(image, 7)) {
            image += 0.3;
            Set(self, var::spikeImage, image);
            if (!T(self, var::shink) && Greater(image, 5.5)) {
                PlaySound(self, sound::sfxSpikeTrapOut, 80, 0, 1);
                Run(vnx_Script_bgmDuck, self, other, {R(50), R(0.3)});
                Set(self, var::shink, 1);
            }
        } else {
            Set(self, var::spikeOut, kHeld);
            Set(self, var::shink, 0);
            SetAlarm(self, 1, 30);
        }
    }
    if (Same(phase, kRetracting)) {
        if (Greater(image, 3)) image -= 0.5;
        Set(self, var::spikeImage, image);
        if (Less(image, 4)) Set(self, var::spikeOut, kIdle);
    }
    if (Greater(image, 5) && FoundId(Real(Call(self, other, func::collision_rectangle,
                                                  {R(x - 7), R(y - 16), R(x + 7), R(y - 8), R(object::objPlayer_n), R(0), R(0)}))))
        level::Hurt(self, other, GV(var::spikeDmg), 3, 2);
}

void vnx_Object_spikeTrap_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_spikeTrap_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_spikeTrap_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_spikeTrap_Draw_0");
    Call(self, other, func::draw_self);
    if (T(self, var::spikeOut) && Same(V(self, var::rusty), 0))
        Call(self, other, func::draw_sprite,
             {BuiltinGet(self, builtin::sprite_index), R(std::ceil(V(self, var::spikeImage))), R(XOf(self)), R(YOf(self) - 16)});
}
