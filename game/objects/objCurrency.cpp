// A gem: bursts out, falls and bounces, drifts sideways, is slowed in water,
// and once pullable homes on the player who comes near (through walls),
// faster and turning harder every step. It can be collected once obtainable,
// blinks and vanishes if never pulled in, and hangs still in stopped time.
#include "Code/Code_Convert.h"
#include "../scripts/PlayerCode.h"
#include "../scripts/ViewRect.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(TimeStopBound);
GAME_SCRIPT(tile_layer_find);
GAME_SCRIPT(scrGainGem);
GAME_SCRIPT(drawFx);

namespace {

// Calls a runtime function on self and returns its result as a real. It is used for any numeric
// function, not only random ones.
double Random(CInstance* self, int32_t func, std::initializer_list<SValue> args) { return Real(Call(self, self, func, args)); }

// True when tile_layer_find, given 100 and the point, returns a truthy result.
bool TileAt(CInstance* self, double x, double y) {
    return Truth(Run(vnx_Script_tile_layer_find, self, self, {R(100), R(x), R(y)}));
}

// Time flows for the gem unless the player's time stop holds it.
bool TimeFlows(CInstance* self) {
    // While the time stop is on, the gem still moves if TimeStopBound says so.
    return !GT(var::pTimeStop) || Truth(Run(vnx_Script_TimeStopBound, self, self));
}

// A gem moving up or standing still stops vertically. A falling one gets a ysp of 0 or -1 from
// irandom_range, a small hop. The horizontal speed keeps 70%. The sound plays only when yy is
// below the view's top.
void Bounce(CInstance* self) {
    if (!Greater(V(self, var::ysp), 0)) Set(self, var::ysp, 0);
    else Set(self, var::ysp, Random(self, func::irandom_range, {R(0), R(-1)}));
    Set(self, var::xsp, V(self, var::xsp) * 0.7);
    if (Greater(V(self, var::yy), ViewGet(self, self, kViewY)))
        PlaySound(self, Real_TruncToInt32(V(self, var::bounceSnd)), 30, 0, 1);
}

void FreeFlight(CInstance* self) {
    // Restores the stored animation speed, which the time stop set to 0.
    if (!Equal(BuiltinGet(self, builtin::image_speed), *I(self, var::imgSp)))
        BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgSp));
    // Adds ugrav each step until umaxgrav, then holds at the cap.
    if (Less(V(self, var::ysp), V(self, var::umaxgrav))) Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
    else Set(self, var::ysp, V(self, var::umaxgrav));
    Run(vnx_Script_scrCheckCollisionWith, self, self, {R(object::parentThinwall)});
    // A thin wall bounces the gem only when its current position is not already inside one.
    if (Same(V(self, var::ycollision), 1) && !Meets(self, V(self, var::xx), V(self, var::yy), object::parentThinwall))
        Bounce(self);
    Run(vnx_Script_scrCheckCollisionWith, self, self, {R(object::parentWall)});
    if (!Same(V(self, var::xcollision), 0)) Set(self, var::xsp, -V(self, var::xsp) * 0.7);
    if (!Same(V(self, var::ycollision), 0)) Bounce(self);
    // A drift under 0.05 is raised to 0.05 in its own direction, so the gem keeps sliding.
    if (Less(std::fabs(V(self, var::xsp)), 0.05)) Set(self, var::xsp, Sign(V(self, var::xsp)) * 0.05);
    // The heading follows the velocity, so homing starts turning from the way the gem is moving.
    Set(self, var::gemdir, Random(self, func::point_direction, {R(0), R(0), *I(self, var::xsp), *I(self, var::ysp)}));
    const double atr = V(self, var::atr), xx = V(self, var::xx), yy = V(self, var::yy);
    const double plx = GV(var::plx), ply = GV(var::ply);
    // Inside a square of half-side atr around the player, once the gem is suckable, it switches to
    // homing: it aims straight at the player at speed 4 and turns up to 32 degrees per step.
    if (Less(plx - atr, xx) && Less(xx, plx + atr) && Less(ply - atr, yy) && Less(yy, ply + atr) && T(self, var::suckable)) {
        Set(self, var::attracted, 1);
        Set(self, var::gemdir, Random(self, func::point_direction, {R(xx), R(yy), R(plx), R(ply)}));
        Set(self, var::gemsp, 4);
        Set(self, var::rotsp, 32);
    }
    // Water is tested at the rounded built-in position. There, both speeds lose 1% per step.
    if (Truth(Call(self, self, func::position_meeting, {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), R(object::parentWater)}))) {
        Set(self, var::xsp, V(self, var::xsp) * 0.99);
        Set(self, var::ysp, V(self, var::ysp) * 0.99);
    }
    Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
    Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
}

// No wall check is made here, so a homing gem passes through walls.
void Homing(CInstance* self) {
    const double xx = V(self, var::xx), yy = V(self, var::yy);
    Set(self, var::pldir, Random(self, func::point_direction, {R(xx), R(yy), *G(var::plx), *G(var::ply)}));
    double dirdif = V(self, var::gemdir) - V(self, var::pldir);
    // Wraps the difference into -180..180. For example, gemdir 350 and pldir 10 give 340, which
    // becomes -20.
    if (Greater(dirdif, 180)) dirdif -= 360;
    else if (Less(dirdif, -180)) dirdif += 360;
    Set(self, var::dirdif, dirdif);
    const double rotsp = V(self, var::rotsp);
    // Turns by at most rotsp toward the player. Within rotsp, it snaps onto the player's
    // direction.
    if (Greater(dirdif, rotsp)) Set(self, var::gemdir, V(self, var::gemdir) - rotsp);
    else if (Less(dirdif, -rotsp)) Set(self, var::gemdir, V(self, var::gemdir) + rotsp);
    else Set(self, var::gemdir, V(self, var::pldir));
    Set(self, var::rotsp, std::min(32.0, rotsp + 0.6));
    // Speed grows by 0.125 per step up to 9, so going from 4 takes 40 steps.
    Set(self, var::gemsp, std::min(9.0, V(self, var::gemsp) + 0.125));
    const SValue speed = *I(self, var::gemsp), dir = *I(self, var::gemdir);
    Set(self, var::xsp, Random(self, func::lengthdir_x, {speed, dir}));
    Set(self, var::ysp, Random(self, func::lengthdir_y, {speed, dir}));
    Set(self, var::xx, xx + V(self, var::xsp));
    Set(self, var::yy, yy + V(self, var::ysp));
}

}  // namespace

void vnx_Object_objCurrency_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCurrency_Create_0");
    // Each speed starts random in -2..2.
    Set(self, var::xsp, Random(self, func::random_range, {R(-2), R(2)}));
    Set(self, var::ysp, Random(self, func::random_range, {R(-2), R(2)}));
    // In area 5, gems only launch upward, with ysp in -3..0.
    if (Same(GV(var::area), 5)) Set(self, var::ysp, -Random(self, func::random, {R(3)}));
    // getAmount is what a collection passes on. unobtime, obtime and distime chain alarms 0, 1 and
    // 2: the gem is obtainable after 10 steps, blinks from 190 and is gone at 310 unless
    // attracted.
    for (auto [slot, value] : {std::pair{var::allSet, 0.0}, {var::size, 0.0}, {var::getAmount, 2.0}, {var::stuckKamo, 0.0},
                               {var::unobtime, 10.0}, {var::obtime, 180.0}, {var::distime, 120.0}})
        Set(self, slot, value);
    Set(self, var::ugrav, 0.035);
    Set(self, var::umaxgrav, 4);
    // Areas 3 and 4 quarter the gravity to 0.00875, with a fall cap of 0.5.
    if (Same(GV(var::area), 3) || Same(GV(var::area), 4)) {
        Set(self, var::ugrav, V(self, var::ugrav) / 4);
        Set(self, var::umaxgrav, 0.5);
    }
    SetAlarm(self, 0, V(self, var::unobtime));
    *I(self, var::imgSp) = Call(self, self, func::choose, {R(-0.5), R(-0.3), R(0.3), R(0.5)});
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgSp));
    for (int32_t slot : {var::suckable, var::obtainable, var::dissapearing}) Set(self, slot, 0);
    Set(self, var::dflash, -1);
    trace.Line(20);
    // When this ug entry is truthy, the pull radius is 48 and pulling starts after 30 steps.
    // Otherwise it is 24 after 15 steps.
    if (Truth(At(G(var::ug), 10 * 32000 + 1))) {
        Set(self, var::atr, 48);
        SetAlarm(self, 3, 30);
    } else {
        Set(self, var::atr, 24);
        SetAlarm(self, 3, 15);
    }
    Set(self, var::attracted, 0);
    Set(self, var::rotsp, 5);
    Set(self, var::gemsp, 1);
    const SValue right = Call(self, self, func::irandom_range, {R(-60), R(10)});
    const SValue left = R(Random(self, func::irandom_range, {R(-10), R(60)}) + 180);
    *I(self, var::gemdir) = Call(self, self, func::choose, {right, left});
    Set(self, var::bounceSnd, sound::sndCoinbounce1);
    // Born inside a wall or a front tile: look for a free spot nearby, never below.
    double x = B(self, builtin::x), y = B(self, builtin::y);
    if (Meets(self, x, y, object::parentWall) || TileAt(self, x, y)) {
        trace.Line(30);
        // Snaps to the 16-unit grid. For example, x 37 becomes 32.
        x = Round(x / 16) * 16;
        y = Round(y / 16) * 16;
        BSet(self, builtin::x, x);
        BSet(self, builtin::y, y);
        Set(self, var::wl, 0);
        Set(self, var::rr, 4);
        for (;;) {
            const SValue rr = *I(self, var::rr);
            Set(self, var::rx, Random(self, func::irandom_range, {R(-Real(rr)), rr}));
            Set(self, var::ry, Random(self, func::irandom_range, {R(-Real(rr)), R(0)}));
            const double rx = V(self, var::rx), ry = V(self, var::ry);
            if (!Meets(self, x + rx, y + ry, object::parentWall) && !TileAt(self, x + rx, y + ry)) break;
            // Each failed try widens the search by 4, while rr is at most 64, so the widest is 68.
            if (!Greater(Real(rr), 64)) Set(self, var::rr, Real(rr) + 4);
            Set(self, var::wl, V(self, var::wl) + 1);
            // After 33 failed tries the loop ends, and the last offset drawn is kept.
            if (Greater(V(self, var::wl), 32)) break;
        }
        BSet(self, builtin::x, x + V(self, var::rx));
        BSet(self, builtin::y, y + V(self, var::ry));
    }
    // xx and yy hold the fractional position that the steps move. The built-in x and y are rounded
    // from them.
    Set(self, var::xx, B(self, builtin::x));
    Set(self, var::yy, B(self, builtin::y));
}

void vnx_Object_objCurrency_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCurrency_Step_0");
    if (!T(self, var::allSet)) {
        // Chosen on the first step rather than in Create, so a size the creator sets after
        // creation still counts. Size 0 gets a small sound and any other size a big one.
        const SValue pick = Same(V(self, var::size), 0)
                                ? Call(self, self, func::choose, {R(sound::sfxGemBounceSmall1), R(sound::sfxGemBounceSmall2), R(sound::sfxGemBounceSmall3)})
                                : Call(self, self, func::choose, {R(sound::sfxGemBounceBig1), R(sound::sfxGemBounceBig2)});
        *I(self, var::bounceSnd) = pick;
        Set(self, var::allSet, 1);
    }
    if (!T(self, var::attracted)) {
        if (Meets(self, B(self, builtin::x), B(self, builtin::y), object::parentWall)) {
            Set(self, var::stuckKamo, V(self, var::stuckKamo) + 1);
            // A gem inside a wall for three steps in a row is destroyed.
            if (Greater(V(self, var::stuckKamo), 2)) {
                Call(self, self, func::instance_destroy);
                return;
            }
        } else {
            Set(self, var::stuckKamo, 0);
        }
        trace.Line(10);
        if (!TimeFlows(self)) {
            BSet(self, builtin::image_speed, 0);
            for (int alarm = 0; alarm <= 3; ++alarm) {
                const double left = Real(BuiltinGet(self, builtin::alarm, alarm));
                // Pushes alarms 0-3 back by one, so their countdowns stand still during the stop.
                if (Greater(left, 0)) SetAlarm(self, alarm, left + 1);
            }
            // A frozen gem can be collected.
            Set(self, var::obtainable, 1);
        } else {
            FreeFlight(self);
        }
    } else {
        Homing(self);
    }
    // Flips dflash between -1 and 1 each step. Draw skips on the value it reads as true, so the
    // gem shows every other step.
    if (T(self, var::dissapearing)) Set(self, var::dflash, -V(self, var::dflash));
    BSet(self, builtin::x, Round(V(self, var::xx)));
    BSet(self, builtin::y, Round(V(self, var::yy)));
}

void vnx_Object_objCurrency_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCurrency_Alarm_0");
    Set(self, var::obtainable, 1);
    SetAlarm(self, 1, V(self, var::obtime));
}

void vnx_Object_objCurrency_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCurrency_Alarm_1");
    Set(self, var::dissapearing, 1);
    SetAlarm(self, 2, V(self, var::distime));
}

// An attracted gem is not removed when this alarm fires.
void vnx_Object_objCurrency_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCurrency_Alarm_2");
    if (T(self, var::attracted)) return;
    PlaySound(self, sound::sfxGemDisappear, 30, 0, 1);
    Call(self, self, func::instance_destroy);
}

void vnx_Object_objCurrency_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objCurrency_Alarm_3");
    Set(self, var::suckable, 1);
}

void vnx_Object_objCurrency_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Passes the gem's getAmount, 2 from Create, to scrGainGem.
    Run(vnx_Script_scrGainGem, self, other, {*I(self, var::getAmount)});
}

void vnx_Object_objCurrency_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objCurrency_Draw_0");
    const double size = V(self, var::size);
    // Size 0 is small and size 1 medium. Other sizes keep the current sprite.
    if (Same(size, 0)) BSet(self, builtin::sprite_index, sprite::sprGemS);
    else if (Same(size, 1)) BSet(self, builtin::sprite_index, sprite::sprGemM);
    // The mask follows the sprite, so collisions match the drawn size.
    if (!Equal(BuiltinGet(self, builtin::mask_index), BuiltinGet(self, builtin::sprite_index)))
        BuiltinSet(self, builtin::mask_index, ARRAY_INDEX_NONE, BuiltinGet(self, builtin::sprite_index));
    if (T(self, var::dflash)) return;
    Run(vnx_Script_drawFx, self, other);
}
