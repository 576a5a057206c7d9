// A piercing gun bullet without range: it lodges in an ordinary wall, stays
// there and blinks out; every step it overlaps an enemy halves its damage; an
// enemy it leaves below zero hit points is pulled to it, and a corpse it meets
// is carried along.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletPierce_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPierce_Create_0");
    event_inherited_native(self, other);
    Run(vnx_Script_bulPropertyCheck, self, other);
    BSet(self, builtin::image_speed, 0);
    // Negating 0 leaves it 0, so it stays 0 until Alarm_0 sets it to 1; from then Step_0 negates
    // it every step, alternating 1 and -1, and Draw_0 tests it.
    Set(self, var::disap, 0);
    Set(self, var::allSet, 0);
    BSet(self, builtin::image_index, 0);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::stuck, 0);
    // The gun's first special value is the most speed lost at random: with 2 and a bSpeed of 10
    // the bullet starts anywhere from 8 to 10.
    const double loss = Real(At(G(var::pBulSpecial), 0));
    Set(self, var::bSpeed, V(self, var::bSpeed) + RandomRange(self, -loss, 0));
}

// Armed only once the bullet lodges in a wall; it starts the blink, and Alarm_1 removes the bullet
// 30 steps later, 60 steps after lodging.
void vnx_Object_bulletPierce_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletPierce_Alarm_0");
    Set(self, var::disap, 1);
    SetAlarm(self, 1, 30);
}

void vnx_Object_bulletPierce_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPierce_Alarm_1");
    DestroySelf(self, other);
}

void vnx_Object_bulletPierce_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPierce_Step_0");
    if (Same(V(self, var::allSet), 0)) {
        // Spread is applied once, on the first step: a bdirRand of 5 turns a bDir of 90 into a
        // value from 85 to 95.
        const double spread = V(self, var::bdirRand);
        Set(self, var::bDir, V(self, var::bDir) + RandomRange(self, -spread, spread));
        Set(self, var::allSet, 1);
    }
    const double dir = V(self, var::bDir), speed = V(self, var::bSpeed);
    BSet(self, builtin::image_angle, dir);
    Set(self, var::disap, -V(self, var::disap));
    double xsp = LengthX(self, speed, dir), ysp = LengthY(self, speed, dir);
    Set(self, var::xsp, xsp);
    Set(self, var::ysp, ysp);
    double x = XOf(self), y = YOf(self);
    const double wall = LineHit(self, x, y, x + xsp, y + ysp, object::subparentSolidWall);
    // A wall on this step's path is handled only when no enemy lies on the same segment; otherwise
    // the wall is ignored this step and only the overlap test below runs.
    if (FoundId(wall) && !FoundId(LineHit(self, x, y, x + xsp, y + ysp, object::subparentEnemy))) {
        Set(self, var::thatWall, wall);
        Set(self, var::whileStop, 0);
        // Creeps forward a tenth of the step at a time until inside a solid wall, at most 101
        // moves; with xsp 10 each pass advances 1 pixel.
        for (;;) {
            if (FoundId(PointHit(self, x, y, object::subparentSolidWall))) break;
            y += ysp / 10;
            x += xsp / 10;
            BSet(self, builtin::y, y);
            BSet(self, builtin::x, x);
            Set(self, var::whileStop, V(self, var::whileStop) + 1);
            if (Greater(V(self, var::whileStop), 100)) break;
        }
        CInstance* target = Inst(*I(self, var::thatWall));
        const double parent = target ? ParentOf(self, target) : -100;
        if (target && Same(parent, object::subparentShootableWall)) {
            if (Greater(V(target, var::wallHp), 0)) {
                Set(target, var::wallHp, V(target, var::wallHp) - V(self, var::bdmg));
                // The wall is hit only while its wallHp is above 0; a bullet without bConsistent
                // is destroyed on that hit.
                if (!T(self, var::bConsistent)) DestroySelf(self, other);
            }
        } else if (target && Same(parent, object::subparentSolidWall)) {
            // Lodged: still, harmless, no longer colliding; it blinks out later.
            xsp = ysp = 0;
            Set(self, var::xsp, 0);
            Set(self, var::ysp, 0);
            // The stuck guard arms the alarm once; arming it every step would keep resetting it to
            // 30 and the bullet would never blink out.
            if (Same(V(self, var::stuck), 0)) {
                Set(self, var::stuck, 1);
                BSet(self, builtin::mask_index, sprite::noMask);
                Set(self, var::bdmg, 0);
                SetAlarm(self, 0, 30);
            }
        }
    } else if (Meets(self, x, y, object::parentShootableThing)) {
        Set(self, var::thatThing, PlaceHit(self, x, y, object::parentShootableThing));
        CInstance* thing = Inst(*I(self, var::thatThing));
        if (thing && Greater(V(thing, var::objHp), 0)) {
            Set(thing, var::objHp, V(thing, var::objHp) - V(self, var::bdmg));
            Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(0)});
            if (!T(self, var::bConsistent)) DestroySelf(self, other);
        }
    }
    // Moves from x and y as advanced by the creep loop, so a lodged bullet with zero speed stays
    // where the loop left it.
    BSet(self, builtin::x, x + xsp);
    BSet(self, builtin::y, y + ysp);
}

void vnx_Object_bulletPierce_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPierce_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    Run(vnx_Script_scrBulletOov, self, other);
}

void vnx_Object_bulletPierce_Collision_37f77f3d_7cf9_4b7a_a8a2_6a00385e98b9(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    Set(other, var::xsp, 0);
    Set(other, var::ysp, 0);
    Set(other, var::bouncing, 0);
    // Inside a one-way platform the corpse is left standing.
    if (Meets(self, XOf(self), YOf(self), object::parentThinwall)) return;
    Set(other, var::yy, YOf(self));
    *I(other, var::xsp) = *I(self, var::xsp);
    *I(other, var::ysp) = *I(self, var::ysp);
}

void vnx_Object_bulletPierce_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    Run(vnx_Script_scrTypicalBulletDamage, self, other);
    // A kill below zero dies where the bullet is; one left at exactly 0 stays put.
    if (Less(V(other, var::ehp), 0)) {
        Set(other, var::xx, XOf(self));
        Set(other, var::yy, YOf(self));
    }
    // Halved and rounded on every collision step, so 8 damage falls to 4, 2, then 1 over three
    // steps of overlap.
    Set(self, var::bdmg, Round(V(self, var::bdmg) / 2));
}

void vnx_Object_bulletPierce_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPierce_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_bulletPierce_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletPierce_Draw_0");
    if (T(self, var::allSet) && !T(self, var::disap)) Call(self, other, func::draw_self);
}
