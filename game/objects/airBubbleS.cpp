// An oxygen bubble: it rises in the water (a third as fast in hard mode),
// keeps apart from other bubbles, pops when it leaves the water, and from its
// eleventh step on gives the player 10 oxygen when touched, even in a time
// stop. Released inside a wall it looks around for a free spot, and without
// one after 33 tries it is gone.
#include <algorithm>

#include "FloatCode.h"

using namespace gc;
using namespace game;

void vnx_Object_airBubbleS_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airBubbleS_Create_0");
    Set(self, var::xsp, RandomRange(self, -0.5, 0.5));
    // The start speed is -1 three times in six, -2 twice and -3 once.
    Set(self, var::ysp, Real(Pick(self, {R(-1), R(-1), R(-1), R(-2), R(-2), R(-3)})));
    Set(self, var::ascendsp, RandomRange(self, 0.2, 0.6));
    // The bubble cannot be collected yet: the Step pickup is skipped until alarm 1 sets obtainable
    // after 10 steps.
    Set(self, var::obtainable, 0);
    Set(self, var::attracted, 0);
    SetAlarm(self, 1, 10);
    // The search below runs only when the bubble is created inside a wall; it first snaps the
    // bubble to the 16-pixel grid.
    if (Meets(self, XOf(self), YOf(self), object::parentWall)) {
        Call(self, other, func::move_snap, {R(16), R(16)});
        Set(self, var::wl, 0);
        Set(self, var::rr, 4);
        // Each try picks whole offsets within plus or minus rr. While rr is not above 32 it grows
        // by 4 per failure, from 4 through 32 up to 36, and then stays there. The loop ends at the
        // first free offset, or else destroys the bubble once wl reaches 33 failed tries.
        while (true) {
            const double rr = V(self, var::rr);
            Set(self, var::rx, level::IRandomRange(self, -rr, rr));
            Set(self, var::ry, level::IRandomRange(self, -rr, rr));
            if (!Meets(self, XOf(self) + V(self, var::rx), YOf(self) + V(self, var::ry), object::parentWall)) break;
            if (!Greater(rr, 32)) Set(self, var::rr, rr + 4);
            Set(self, var::wl, V(self, var::wl) + 1);
            if (Greater(V(self, var::wl), 32)) {
                DestroySelf(self, other);
                break;
            }
        }
        // The last drawn offset is applied to the position.
        BSet(self, builtin::x, XOf(self) + V(self, var::rx));
        BSet(self, builtin::y, YOf(self) + V(self, var::ry));
    }
    floating::Start(self, RandomRange(self, 0.03, 0.05));
}

void vnx_Object_airBubbleS_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airBubbleS_Alarm_0");
    DestroySelf(self, other);
}

void vnx_Object_airBubbleS_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_airBubbleS_Alarm_1");
    Set(self, var::obtainable, 1);
}

void vnx_Object_airBubbleS_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airBubbleS_Step_0");
    if (TimeFlows(self, other)) {
        BSet(self, builtin::image_speed, V(self, var::imgSp));
        Set(self, var::ysp, -V(self, var::ascendsp));
        // In hard mode the rise is cut to a third, so an ascendsp of 0.6 gives a ysp of -0.2.
        if (GT(var::hardMode)) Set(self, var::ysp, V(self, var::ysp) / 3);
        floating::SideBounce(self, object::parentWall, 0.2);
        // If the spot ysp away from xx, yy lies in a wall and the bubble is not moving down, it
        // stops rising under a ceiling.
        if (Meets(self, V(self, var::xx), V(self, var::yy) + V(self, var::ysp), object::parentWall) && !Greater(V(self, var::ysp), 0))
            Set(self, var::ysp, 0);
        if (!floating::InWater(self)) DestroySelf(self, other);
        floating::Blink(self);
        // A tiny xsp is raised to 0.05 in its own sign before the move. The snap after the move
        // can still bring it back to zero.
        if (Less(std::fabs(V(self, var::xsp)), 0.05)) Set(self, var::xsp, Sign(V(self, var::xsp)) * 0.05);
        // An attracted bubble ignores its drift: its speeds become a 4-pixel step toward plx, ply.
        if (T(self, var::attracted)) {
            Set(self, var::dir2p, Real(Call(self, other, func::point_direction, {R(XOf(self)), R(YOf(self)), *G(var::plx), *G(var::ply)})));
            Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(4), *I(self, var::dir2p)})));
            Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(4), *I(self, var::dir2p)})));
        }
        floating::Move(self, 0.97, 0.9);
        if (Less(std::fabs(V(self, var::xsp)), 0.05)) Set(self, var::xsp, 0);
        if (Less(std::fabs(V(self, var::ysp)), 0.05)) Set(self, var::ysp, 0);
    } else {
        BSet(self, builtin::image_speed, 0);
    }
    // oxygen100 is the oxygen divided by 100 and clamped to 0.5 through 1. It scales the pickup
    // radius: at 30 oxygen the radius is 16 times 0.5, which is 8, and at 100 oxygen it is 16.
    Set(self, var::oxygen100, std::clamp(GV(var::oxygen) / 100, 0.5, 1.0));
    // Everything below runs even in a time stop, so a ready bubble can still be collected then.
    if (!T(self, var::obtainable)) return;
    const SValue found = Call(self, other, func::collision_circle,
                              {*I(self, var::xx), *I(self, var::yy), R(16 * V(self, var::oxygen100)), R(object::objPlayer_n), R(0), R(0)});
    if (!FoundId(Real(found))) return;
    Run(vnx_Script_gainOxygen, self, other, {R(10)});
    level::MovingFx(self, XOf(self), YOf(self), sprite::sprBubbleGet, 0.2, 0, 0);
    PlaySoundOL(self, R(sound::sfxAquiferGetBubble), 85, 0, 1, "waterThings");
    // The breath comes quicker as the air runs low.
    const double air = GV(var::oxygen);
    With(self, other, double(object::objPlayer_n), [air](CInstance* player) {
        const double breath = V(player, var::breathTimer);
        SetAlarm(player, 8, Greater(air, 40) ? breath : Greater(air, 20) ? breath / 2 : breath / 3);
    });
    DestroySelf(self, other);
}

// Touching bubbles drift apart; at the same x the later one moves right.
void vnx_Object_airBubbleS_Collision_006a449f_f438_f63a_6efb_b6c3ece8ed7c(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    const double dx = XOf(self) - XOf(other);
    // Each bubble pushes away from the other's x. A bubble at x 100 touching one at x 96 gets an
    // xsp of 0.2.
    if (!Same(dx, 0)) Set(self, var::xsp, Sign(dx) * 0.2);
    else if (self->id > other->id) Set(self, var::xsp, 0.2);
}

void vnx_Object_airBubbleS_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airBubbleS_Draw_0");
    // The draw is handed to floating::DrawUnlessBlinkedOut.
    floating::DrawUnlessBlinkedOut(self, other);
}
