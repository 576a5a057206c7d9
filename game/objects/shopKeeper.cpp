// The shopkeeper: idles facing the counter, looks annoyed (and blinks) while
// the player stands level with or behind him, plays the purchase, puzzled
// and farewell reactions the shop starts, tops up the player's air on
// contact, and turns hostile once the player is a criminal.
#include "PickupCode.h"

using namespace gc;
using namespace game;

namespace {
// True when the given sprite is the one currently shown.
bool Showing(CInstance* self, int32_t sprite) { return Same(B(self, builtin::sprite_index), sprite); }
}  // namespace

// Each reaction flag goes from 0 to 1 when something asks for the reaction, then to 2 while it
// plays and alarm 2 runs, then back to 0.
void vnx_Object_shopKeeper_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopKeeper_Create_0");
    BSet(self, builtin::image_speed, 0.09);
    Set(self, var::thankful, 0);
    Set(self, var::goodbye, 0);
    Set(self, var::confused, 0);
}

void vnx_Object_shopKeeper_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeper_Step_0");
    const double x = B(self, builtin::x);
    // With no reaction pending, a player left of him gets the idle loop. Otherwise he shows the
    // frozen angry sprite. Its frame and blink alarm are set only on switching to it, so the blink
    // cycle is not restarted every step.
    if (!T(self, var::goodbye) && !T(self, var::thankful) && !T(self, var::confused)) {
        if (Less(GV(var::plx), x)) {
            BSet(self, builtin::sprite_index, sprite::sprShopKeeper);
            BSet(self, builtin::image_speed, 0.09);
        } else {
            if (!Showing(self, sprite::sprShopKeeperAngry)) {
                BSet(self, builtin::sprite_index, sprite::sprShopKeeperAngry);
                BSet(self, builtin::image_index, 0);
                SetAlarm(self, 0, Real(Call(self, other, func::irandom_range, {R(20), R(60)})));
            }
            BSet(self, builtin::image_speed, 0);
        }
        // Once the player is a criminal past x 170, he is replaced at the same spot by the hostile
        // keeper.
        if (GT(var::criminal) && Greater(GV(var::plx), 170)) {
            trace.Line(14);
            Call(self, other, func::instance_destroy);
            Create(self, x, B(self, builtin::y), object::shopKeeperEnemy);
        }
    } else if (Same(V(self, var::thankful), 1)) {
        SetAlarm(self, 2, 0);
        BSet(self, builtin::image_speed, 0.4);
        BSet(self, builtin::sprite_index, sprite::sprShopKeeperYay);
        if (Greater(B(self, builtin::image_index), 4)) {
            BSet(self, builtin::image_speed, 0);
            SetAlarm(self, 2, 60);
            Set(self, var::thankful, 2);
        }
        Set(self, var::confused, 0);
    } else if (Same(V(self, var::goodbye), 1)) {
        BSet(self, builtin::image_speed, 0.2);
        BSet(self, builtin::sprite_index, sprite::sprShopKeeperBye);
        SetAlarm(self, 2, 240);
        Set(self, var::thankful, 0);
        Set(self, var::confused, 0);
        Set(self, var::goodbye, 2);
    } else if (Same(V(self, var::confused), 1)) {
        BSet(self, builtin::image_speed, 0.2);
        BSet(self, builtin::sprite_index, sprite::sprShopKeeperHuh);
        if (Greater(B(self, builtin::image_index), 1)) {
            BSet(self, builtin::image_speed, 0);
            SetAlarm(self, 2, 60);
            Set(self, var::confused, 2);
        }
        Set(self, var::thankful, 0);
    }
    trace.Line(40);
    // In goodbye state 2 no branch above sets the speed, so this keeps the wave going at 0.2.
    if (T(self, var::goodbye)) BSet(self, builtin::image_speed, 0.2);
    // A player passing right of him cancels every reaction. The next step then shows the angry
    // face.
    if (Greater(GV(var::plx), x)) {
        Set(self, var::thankful, 0);
        Set(self, var::confused, 0);
        Set(self, var::goodbye, 0);
    }
    // Halves whatever speed this step set, for example 0.09 becomes 0.045, or 0.2 becomes 0.1.
    if (Same(GV(var::area), 3)) BSet(self, builtin::image_speed, B(self, builtin::image_speed) / 2);
}

// A blink: frame 1 for 5 steps, then Alarm 1 restores frame 0 and schedules the next blink 20 to
// 60 steps later. Both alarms stop the cycle if the angry sprite is gone.
void vnx_Object_shopKeeper_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopKeeper_Alarm_0");
    if (!Showing(self, sprite::sprShopKeeperAngry)) return;
    BSet(self, builtin::image_index, 1);
    SetAlarm(self, 1, 5);
}

void vnx_Object_shopKeeper_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeper_Alarm_1");
    if (!Showing(self, sprite::sprShopKeeperAngry)) return;
    BSet(self, builtin::image_index, 0);
    SetAlarm(self, 0, Real(Call(self, other, func::irandom_range, {R(20), R(60)})));
}

// Ends any reaction, which returns him to the idle or angry choice.
void vnx_Object_shopKeeper_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_shopKeeper_Alarm_2");
    Set(self, var::thankful, 0);
    Set(self, var::goodbye, 0);
    Set(self, var::confused, 0);
}

// Adds 1 air per step of contact up to 100. The second test clamps a value already above 100.
void vnx_Object_shopKeeper_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
    if (Less(GV(var::oxygen), 100)) GSet(var::oxygen, GV(var::oxygen) + 1);
    if (Greater(GV(var::oxygen), 100)) GSet(var::oxygen, 100);
}

void vnx_Object_shopKeeper_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeper_Draw_0");
    Call(self, other, func::draw_self);
    // In area 3 an air bubble is drawn 6 pixels above his origin.
    if (Same(GV(var::area), 3))
        Call(self, other, func::draw_sprite, {R(sprite::sprAirBubble16), R(0), BuiltinGet(self, builtin::x), R(B(self, builtin::y) - 6)});
}
