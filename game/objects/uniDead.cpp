// A corpse thrown upward that settles, starts to animate and bursts into
// four needles flying off as enemy bullets. It hurts on contact, can be eaten
// with KNIFE AND FORK, and enemies that touch it kick it.
#include "Corpse.h"

using namespace gc;
using namespace game;

// Declares the damage script that the player collision runs.
GAME_SCRIPT(scrTypicalDamage);

void vnx_Object_uniDead_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_uniDead_Create_0");
    event_inherited_native(self, other);
    Set(self, var::xsp, RandomRange(self, -1, 1));
    // The upward throw meets gravity of 0.05 a step. A ysp of -3.5 stops rising after 70 steps,
    // and later still in area 3.
    Set(self, var::ysp, RandomRange(self, -4, -3));
    Set(self, var::grounded, 0);
    // Without the global pugRip flag, objHp is set to 0 here; with it, objHp keeps whatever the
    // inherited create gave it.
    if (!GT(var::pugRip)) Set(self, var::objHp, 0);
    Set(self, var::active, 0);
    // Alarm 3 sets active after 5 steps, and it cannot be eaten before then.
    SetAlarm(self, 3, 5);
    Set(self, var::hit, 0);
    Set(self, var::ugrav, 0.05);
    Set(self, var::explosionFx, sprite::sprFxExplosionS);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::disappearing, 0);
    Set(self, var::dflash, -1);
    Set(self, var::bouncing, 1);
    Set(self, var::xx, X(self));
    // On this timeline Alarm 1 starts the animation and the blinking at step 45, and Alarm 0
    // bursts the corpse 30 steps later, at step 75.
    SetAlarm(self, 0, 75);
    SetAlarm(self, 1, 45);
}

void vnx_Object_uniDead_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_uniDead_Step_0");
    if (Frozen(self, other)) {
        // While frozen, gravity and movement are skipped, but CorpseBlink below still runs.
        HoldAlarms(self, 2);
    } else {
        Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
        // grounded latches: nothing in this step ever clears it.
        if (CorpseCollide(self, Y(self))) Set(self, var::grounded, 1);
        // In area 3 it moves a quarter of its speed: a ysp of -3.5 moves it only 0.875 pixels.
        // Gravity still adds the full 0.05 to ysp each step.
        const double share = Same(GV(var::area), 3) ? 0.25 : 1;
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp) * share);
        BSet(self, builtin::y, Y(self) + V(self, var::ysp) * share);
        // y is rounded only once grounded, while x is always rounded from the exact xx.
        if (T(self, var::grounded)) BSet(self, builtin::y, Round(Y(self)));
        BSet(self, builtin::x, Round(V(self, var::xx)));
    }
    CorpseBlink(self, var::disappearing);
}

void vnx_Object_uniDead_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_uniDead_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_uniDead_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_uniDead_Alarm_0");
    const double x = X(self), y = Y(self);
    SValue* puff = I(self, var::myExplosion);
    *puff = Create(self, x, y, object::fxJobutsu);
    // The burst effect takes the explosionFx sprite chosen at creation.
    if (CInstance* fx = Inst(*puff)) BuiltinSet(fx, builtin::sprite_index, ARRAY_INDEX_NONE, *I(self, var::explosionFx));
    SValue* i = I(self, var::i);
    // The loop counter is the instance variable i. The four needles head 0, 90, 180 and 270
    // degrees at speed 1.
    for (i->SetReal(0); Real(*i) < 4; i->SetReal(Real(*i) + 1)) {
        SValue* bullet = I(self, var::myBul);
        *bullet = Create(self, x, y, object::enmbul1);
        if (CInstance* needle = Inst(*bullet)) {
            BSet(needle, builtin::sprite_index, sprite::sprUneedle);
            Set(needle, var::ebDir, 90 * Real(*i));
            Set(needle, var::imageAngled, 1);
            Set(needle, var::ebSpeed, 1);
        }
    }
    // The corpse is gone once the needles exist.
    Destroy(self);
}

void vnx_Object_uniDead_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_uniDead_Alarm_1");
    Set(self, var::disappearing, 1);
    BSet(self, builtin::image_speed, 0.4);
}

void vnx_Object_uniDead_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_uniDead_Alarm_2");
    Set(self, var::hit, 0);
}

void vnx_Object_uniDead_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_uniDead_Alarm_3");
    Set(self, var::active, 1);
}

// Collision with subparentEnemy: a slow body is kicked.
void vnx_Object_uniDead_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // Only a slow body is kicked: with an xsp of 0.5, xsp becomes a random value in -3..3 and ysp
    // one in -2..2. At 1 or more nothing changes.
    if (!Less(std::fabs(V(self, var::xsp)), 1)) return;
    Set(self, var::xsp, RandomRange(self, -3, 3));
    Set(self, var::ysp, RandomRange(self, -2, 2));
}

// Collision with objPlayer_n: eaten with the upgrade, and it always hurts.
void vnx_Object_uniDead_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Eating needs both the global pugKnifefork flag and active. The damage call after it runs on
    // every contact either way.
    if (GT(var::pugKnifefork) && T(self, var::active)) EatCorpse(self, false);
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}

void vnx_Object_uniDead_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_uniDead_Draw_0");
    Call(self, other, func::draw_self);
}
