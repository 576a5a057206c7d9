// The body a killed enemy leaves: flung by the killing blow, it falls,
// bounces, slides to rest, blinks for its last minute and vanishes in a puff.
// With REST IN PIECES it can be shot into explosions, with KNIFE AND FORK
// the player eats it.
#include "Corpse.h"

using namespace gc;
using namespace game;

// Alarm 3 after 8 steps makes the body active, alarm 1 after 120 steps starts the blink and alarm
// 0 after 180 steps removes it, so the blink lasts the last 60 steps.
void vnx_Object_objDeadBody_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDeadBody_Create_0");
    event_inherited_native(self, other);
    Set(self, var::xsp, RandomRange(self, -3, 3));
    Set(self, var::ysp, RandomRange(self, -2, 2));
    // Without REST IN PIECES the body has no hit points; with it, hits show an effect, and Step
    // keeps refilling objHp until the body is active.
    if (!GT(var::pugRip)) Set(self, var::objHp, 0);
    else Set(self, var::hitEffect, 1);
    // Until alarm 3 sets active, Step refills objHp to 1 and the player collision ignores the
    // body, so nothing can blow it up or eat it in its first 8 steps.
    Set(self, var::active, 0);
    SetAlarm(self, 3, 8);
    Set(self, var::hit, 0);
    Set(self, var::ugrav, 0.1);
    Set(self, var::ugravhard, 0.2);
    Set(self, var::explosionFx, sprite::sprFxExplosionS);
    BSet(self, builtin::image_speed, Choose(self, {R(-0.5), R(-0.3), R(0), R(0.3), R(0.5)}));
    Set(self, var::disappearing, 0);
    Set(self, var::dflash, -1);
    Set(self, var::bouncing, 1);
    // xx and yy hold the exact fractional position; x and y are only rounded copies written back
    // each Step.
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    SetAlarm(self, 0, 180);
    SetAlarm(self, 1, 120);
    // Out of a wall: onto the grid, then a random nearby free spot, the
    // search widening; the last offset tried is taken in any case.
    if (Meets(self, X(self), Y(self), object::parentWall) || WallTileAt(self, other, X(self), Y(self))) {
        // Snapped to the 16-pixel grid first; the random offsets below are taken from this snapped
        // point, which does not move inside the loop.
        Call(self, other, func::move_snap, {R(16), R(16)});
        Set(self, var::wl, 0);
        // wl counts the tries and rr is the search radius, starting at 4 pixels.
        Set(self, var::rr, 4);
        for (;;) {
            const double rr = V(self, var::rr);
            Set(self, var::rx, IRandomRange(self, -rr, rr));
            Set(self, var::ry, IRandomRange(self, -rr, rr));
            const double x = X(self) + V(self, var::rx), y = Y(self) + V(self, var::ry);
            if (!Meets(self, x, y, object::parentWall) && !WallTileAt(self, other, x, y)) break;
            // The radius grows by 4 while it is not above 32, so it runs 4, 8, … 32, 36 and then
            // stays at 36.
            if (!Greater(rr, 32)) Set(self, var::rr, rr + 4);
            Set(self, var::wl, V(self, var::wl) + 1);
            // The loop gives up after 33 failed tries (wl above 32).
            if (Greater(V(self, var::wl), 32)) break;
        }
        // The offset is applied even when the loop gave up, so the body may still be left inside a
        // wall.
        BSet(self, builtin::x, X(self) + V(self, var::rx));
        BSet(self, builtin::y, Y(self) + V(self, var::ry));
    }
    // Re-synced because the search may have moved x and y away from the values stored above.
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
}

void vnx_Object_objDeadBody_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDeadBody_Step_0");
    // While frozen, motion and the REST IN PIECES check are skipped; only the blink at the end
    // still runs.
    if (Frozen(self, other)) {
        HoldAlarms(self, 2);
    } else {
        const double ysp = V(self, var::ysp);
        // Gravity is 0.2 while the body rises faster than 1 pixel per step, otherwise 0.1: a ysp
        // of -2 becomes -1.8, a ysp of -0.5 becomes -0.4.
        Set(self, var::ysp, ysp + (Less(ysp, -1) ? V(self, var::ugravhard) : V(self, var::ugrav)));
        CorpseCollide(self, V(self, var::yy));
        // In area 3 the body moves a quarter of its speed: an xsp of 2 moves xx by 0.5 per step.
        const double share = Same(GV(var::area), 3) ? 0.25 : 1;
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp) * share);
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp) * share);
        BSet(self, builtin::y, Round(V(self, var::yy)));
        BSet(self, builtin::x, Round(V(self, var::xx)));
        if (GT(var::pugRip)) {
            // Before activation the hit points are refilled every step, so no damage taken then
            // counts.
            if (!T(self, var::active)) Set(self, var::objHp, 1);
            if (!Greater(V(self, var::objHp), 0) && T(self, var::active)) {
                const double x = X(self), yy = V(self, var::yy);
                Create(self, x, yy, object::bulletExplosion1);
                // With pugRip at 2 the burst is five bullet explosions instead of one, plus the
                // three small explosions either way.
                if (Same(GV(var::pugRip), 2))
                    for (int k = 0; k < 4; ++k) Create(self, x, yy, object::bulletExplosion1);
                for (int k = 0; k < 3; ++k) Create(self, x, yy, object::explosionSmall);
                Destroy(self);
                // Returning skips the blink, since the instance has just been destroyed.
                return;
            }
        }
    }
    // The disappearing flag passed here is the one alarm 1 sets after 120 steps.
    CorpseBlink(self, var::disappearing);
}

void vnx_Object_objDeadBody_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDeadBody_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_objDeadBody_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDeadBody_Alarm_0");
    // The puff's id is kept in myExplosion; its sprite is set to explosionFx only when that id
    // resolves to an instance.
    SValue* puff = I(self, var::myExplosion);
    *puff = Create(self, X(self), Y(self), object::fxJobutsu);
    if (CInstance* fx = Inst(*puff)) BuiltinSet(fx, builtin::sprite_index, ARRAY_INDEX_NONE, *I(self, var::explosionFx));
    Destroy(self);
}

void vnx_Object_objDeadBody_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDeadBody_Alarm_1");
    Set(self, var::disappearing, 1);
}

void vnx_Object_objDeadBody_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDeadBody_Alarm_2");
    // Clears the hit flag, which Create also starts at 0.
    Set(self, var::hit, 0);
}

void vnx_Object_objDeadBody_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objDeadBody_Alarm_3");
    Set(self, var::active, 1);
}

// Bullets and enemies touching a corpse change nothing on it.
void vnx_Object_objDeadBody_Collision_58e894fd_891e_786f_2d97_43a202aa72bd(CInstance*, CInstance*) {
    Trace trace(__func__);
}
void vnx_Object_objDeadBody_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance*, CInstance*) {
    Trace trace(__func__);
}

// Collision with objPlayer_n: eaten with KNIFE AND FORK once active.
void vnx_Object_objDeadBody_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // Eating needs all three: KNIFE AND FORK owned, the player not dead and the body already
    // active.
    if (GT(var::pugKnifefork) && !GT(var::death) && T(self, var::active)) EatCorpse(self, true);
}

void vnx_Object_objDeadBody_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objDeadBody_Draw_0");
    if (T(self, var::dflash)) return;
    Run(vnx_Script_drawFx, self, other);
}
