// The neon skull: the wandering skull's calm flight in neon. Shots only stop
// it for a moment; a stomp or a time field kills it, leaving a corpse.
#include "../enemies/GasWanderers.h"

using namespace gc;
using namespace game;

void vnx_Object_neonSkull_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSkull_Create_0");
    // The parent's create runs first, so the values below take precedence.
    event_inherited_native(self, other);
    Set(self, var::normalSpr, sprite::sprNeonSkull);
    Set(self, var::stunSpr, sprite::sprNeonSkullHit);
    Set(self, var::deadSpr, sprite::sprDskullDead);
    Set(self, var::ehp, 30);
    // Shots set no damage path for it; only stomps or other causes can kill it.
    Set(self, var::bulletImmune, 1);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // The turn rate and alarm 2, which re-aims through WanderReaim, both start here; the first
    // re-aim comes at 60 steps.
    Set(self, var::rotAmt, NewTurnRate(self, true));
    Set(self, var::rotSwitchAlarm, 60);
    SetAlarm(self, 2, 60);
    // Alarm 0 re-arms itself from emitTimer, so changing emitTimer changes the trail period.
    Set(self, var::emitTimer, 30);
    SetAlarm(self, 0, 30);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    // The speed is random between 0.5 and 1, and maxsp starts equal to it.
    Set(self, var::movesp, RandomRange(self, 0.5, 1));
    Set(self, var::maxsp, V(self, var::movesp));
    Set(self, var::acclamt, 0.05);
    SetDirection(self, Random(self, 359));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
}

// The trail: a white splash drifting up every 30 steps, none while time stands.
void vnx_Object_neonSkull_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSkull_Alarm_0");
    if (!GT(var::pTimeStop)) {
        Set(self, var::emitSpr, sprite::sprFxWhiteSplash);
        // The splash heads 70 to 110 degrees, that is, roughly straight up.
        const double direction = 90 + RandomRange(self, -20, 20);
        Run(vnx_Script_emitMovingFx, self, other,
            {*I(self, var::xx), *I(self, var::yy), *I(self, var::emitSpr), R(0.1), R(direction), R(0.5)});
    }
    // The alarm is re-armed even during a time stop, so the trail resumes on its 30-step rhythm.
    SetAlarm(self, 0, V(self, var::emitTimer));
}

void vnx_Object_neonSkull_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_neonSkull_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_neonSkull_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSkull_Alarm_2");
    WanderReaim(self, other, true);
}

void vnx_Object_neonSkull_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSkull_Step_0");
    // With time stopped, neither movement nor rounding happens, but the death check below still
    // does.
    if (GasTimeRuns(self)) {
        if (T(self, var::active)) {
            // A hit zeroes the speed, restarts the animation and speeds it to 0.4 for the stun.
            if (GasTakeHit(self)) {  // a shot stops it dead
                Set(self, var::movesp, 0);
                BSet(self, builtin::image_index, 0);
                GasStun(self);
                Set(self, var::imgSp, 0.4);
            }
            // Wandering without braking and with recompute on.
            WanderRule rule;
            rule.brake = false;
            rule.recompute = true;
            WanderMove(self, other, rule);
        }
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        // The position is taken before the death scripts run, so the flash appears where it died.
        const double x = X(self), y = Y(self);
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        Run(vnx_Script_scrDeadBody, self, other, {*I(self, var::deadSpr), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
        PlaySoundOL(self, R(sound::sfxJellyDeath), 50, 0, 1, "enemymove");
        Destroy(self);
    }
    // The sprite is picked fresh every step from hitStun, between the stunned and the normal one.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
}

void vnx_Object_neonSkull_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSkull_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    // This runs after the usual out-of-view check, adding a cull for skulls high above the view.
    CullHighAboveView(self, other);
}

// Collision with subparentEnemy.
void vnx_Object_neonSkull_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // Each step of overlap turns it by up to 20 degrees either way, so crowded skulls spread
    // apart.
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_neonSkull_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

void vnx_Object_neonSkull_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_neonSkull_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
