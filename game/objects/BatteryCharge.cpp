// A bonus, battery or heart, that lies still for a moment and then sinks with
// the view; touching it gains a battery or a rice ball.
#include "../scripts/ViewRect.h"
#include "PickupCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(scrGainUg);
GAME_SCRIPT(drawShade);

// Alarm 0 makes the bonus obtainable after unobtime (10) steps, alarm 3 starts it moving at step
// 30 and alarm 4 starts the glint at step 10.
void vnx_Object_BatteryCharge_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_BatteryCharge_Create_0");
    Set(self, var::xx, B(self, builtin::x));
    Set(self, var::yy, B(self, builtin::y));
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    *I(self, var::itemType) = Call(self, self, func::choose, {R(0), R(1)});
    BSet(self, builtin::sprite_index, T(self, var::itemType) ? sprite::sprBonusBtry : sprite::sprBonusHeart);
    Set(self, var::moving, 0);
    SetAlarm(self, 3, 30);
    SetAlarm(self, 4, 10);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::obtainable, 0);
    Set(self, var::unobtime, 10);
    SetAlarm(self, 0, V(self, var::unobtime));
}

void vnx_Object_BatteryCharge_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_BatteryCharge_Alarm_0");
    Set(self, var::obtainable, 1);
}

void vnx_Object_BatteryCharge_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_BatteryCharge_Alarm_3");
    Set(self, var::moving, 1);
}

// A glint: the second frame for 5 steps out of every 35.
void vnx_Object_BatteryCharge_Alarm_4(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_BatteryCharge_Alarm_4");
    // With image_speed 0, only this alarm changes the frame, so its first firing at step 10 shows
    // frame 1 for 5 steps and then frame 0 for 30.
    if (Same(B(self, builtin::image_index), 1)) {
        BSet(self, builtin::image_index, 0);
        SetAlarm(self, 4, 30);
    } else {
        BSet(self, builtin::image_index, 1);
        SetAlarm(self, 4, 5);
    }
}

void vnx_Object_BatteryCharge_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_BatteryCharge_Step_0");
    // The bonus sinks at 0.25 per step once it is at or below the player's y, else at 1 per step.
    // The speed is worked out every step, but yy only changes while moving and time is not
    // stopped.
    Set(self, var::ysp, AtLeast(B(self, builtin::y), GV(var::ply)) ? 0.25 : 1);
    if (!GT(var::pTimeStop) && T(self, var::moving)) {
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        const double top = ViewGet(self, other, kViewY);
        const double height = ViewGet(self, other, kViewHeight);
        // yy is held within 16 pixels beyond the view. For example, with a view top of 100 and a
        // height of 240, it stays between 84 and 356.
        if (Less(V(self, var::yy), top - 16)) Set(self, var::yy, top - 16);
        else if (Greater(V(self, var::yy), top + height + 16)) Set(self, var::yy, top + height + 16);
    }
    // The drawn position follows the rounded yy every step, even while resting or during a time
    // stop.
    PlaceAtRounded(self);
}

void vnx_Object_BatteryCharge_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_BatteryCharge_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_BatteryCharge_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Touches in the first 10 steps are ignored and the bonus stays.
    if (!T(self, var::obtainable)) return;
    if (T(self, var::itemType)) {
        Run(vnx_Script_scrGainUg, self, other, {R(101)});
        // Only the battery plays a pickup sound.
        PlaySound(self, sound::sfxPickupWeapon, 80, 0, 1);
    } else {
        Run(vnx_Script_scrGainUg, self, other, {R(100)});
    }
    Call(self, other, func::instance_destroy);
}

void vnx_Object_BatteryCharge_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_BatteryCharge_Draw_0");
    Call(self, other, func::draw_self);
    Run(vnx_Script_drawShade, self, other);
}
