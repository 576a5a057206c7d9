// The rising burst shooter: waits hidden 160 pixels below its place, rises
// into it once the player comes near, fires three aimed shots and climbs
// away ever faster from the first one on.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

void vnx_Object_enmSTG1_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSTG1_Create_0");
    event_inherited_native(self, other);
    SpriteSetNamed(self, sprite::sprmeh, sprite::sprmeh, sprite::sprEyefishDead, true);
    // targety must take the placed y before the next steps push y 160 pixels lower; in the other
    // order the rise would aim 160 pixels too low.
    Set(self, var::targety, Y(self));
    Set(self, var::shot, 0);
    Set(self, var::shotInterval, 10);
    Set(self, var::shotCount, 0);
    Set(self, var::shotMax, 3);
    Set(self, var::targetReached, 0);
    BSet(self, builtin::y, Y(self) + 160);
    Set(self, var::active, 0);
    EnemyBasics(self, 15, 1, 0.1);
}

void vnx_Object_enmSTG1_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSTG1_Alarm_0");
    HitStunOver(self);
}

// One shot of the burst, aimed at the player up to 5 degrees off.
void vnx_Object_enmSTG1_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSTG1_Alarm_1");
    const SValue bullet = Create(self, X(self), Y(self), object::enmbul1);
    // myBul keeps only the newest bullet, because each shot overwrites it.
    Set(self, var::myBul, Real(bullet));
    const double aim = Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)}));
    SetOn(bullet, var::ebDir, R(aim + RandomRange(self, -5, 5)));
    // With shotMax 3 the count goes 1, 2, 3. The first two passes re-arm this alarm 10 steps on
    // and the third does not, so a burst is three bullets. shot turns 1 on the first pass and
    // stays 1.
    Set(self, var::shotCount, V(self, var::shotCount) + 1);
    if (Less(V(self, var::shotCount), V(self, var::shotMax))) {
        SetAlarm(self, 1, V(self, var::shotInterval));
        Set(self, var::shot, 1);
    }
}

void vnx_Object_enmSTG1_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSTG1_Step_0");
    // Its own freeze: alarm 0 held, the animation left running.
    if (GT(var::pTimeStop)) {
        Run(vnx_Script_alarmStop, self, other, {R(0)});
    } else {
        HitFlash(self, 0);
        const double targety = V(self, var::targety);
        if (!T(self, var::active) && Greater(GV(var::ply), targety - 128)) Set(self, var::active, 1);
        if (T(self, var::active)) {
            if (T(self, var::targetReached)) {
                // Each step lowers ysp by 0.05, so every 20 steps add another pixel per step of
                // upward speed.
                if (T(self, var::shot)) Set(self, var::ysp, V(self, var::ysp) - 0.05);
            } else {
                const double yy = V(self, var::yy);
                // The rise eases in by a twentieth of the remaining gap per step. A 160-pixel gap
                // falls under 3 after 78 steps.
                Set(self, var::yy, yy + (targety - yy) / 20);
                // The easing never quite reaches targety, so the 3-pixel margin is what ends the
                // rise. Alarm 1 at 1 fires the first shot on the next step.
                if (Less(V(self, var::yy), targety + 3)) {
                    Set(self, var::targetReached, 1);
                    SetAlarm(self, 1, 1);
                }
            }
        }
        StunSprite(self);
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        RoundPosition(self);
    }
    // The death check sits outside the time-stop branch, so a kill is handled even while frozen.
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmSTG1_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSTG1_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmSTG1_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}
