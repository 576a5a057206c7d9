// The wandering skull: wanders in slow random curves, turning at the player
// when it passes close by. The first shot makes it angry for good: it
// flashes, flies faster, homes on the player, trails red droplets and hurts
// even when stomped.
#include "../enemies/GasWanderers.h"

using namespace gc;
using namespace game;

// The wander skull's state runs through shared instance variables. Create fills in speeds, a
// turning rate and two alarms. Step_0 takes each hit flag, turns the skull angry on the first one,
// then homes or curves, mirrors off walls and moves, or runs the death sequence. Alarm_0 keeps the
// trail going, Alarm_1 ends hit-stun and Alarm_2 re-aims only while calm. The collision events
// nudge the heading on enemy overlap and apply the extra angry damage.
GAME_SCRIPT(scrTypicalDamage);

void vnx_Object_enmWanderSkull_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWanderSkull_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 50);
    Set(self, var::money, 20);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::normalSpr, sprite::sprSkullCalm);
    Set(self, var::stunSpr, sprite::sprSkullHit);
    Set(self, var::deadSpr, sprite::sprDskullDead);
    // maxsp starts equal to movesp, so the calm branch's speed-up adds nothing unless movesp falls
    // below it.
    Set(self, var::movesp, RandomRange(self, 0.5, 1));
    Set(self, var::maxsp, V(self, var::movesp));
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.05);
    Set(self, var::moyacone, 45);
    Set(self, var::rotatesp, 2);
    SetDirection(self, Random(self, 359));
    Set(self, var::playerDir, Direction(self));
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    Set(self, var::angry, 0);
    // The turn rate is 0.2 to 2 degrees per step with a random sign. For example, 1.5 chosen with
    // -1 makes the heading drop 1.5 degrees each step.
    const double amount = RandomRange(self, 0.2, 2);
    Set(self, var::rotAmt, amount * Choose(self, {R(1), R(-1)}));
    Set(self, var::rotSwitchAlarm, 60);
    SetAlarm(self, 2, 60);
    // Alarm_0 re-arms itself with emitTimer, so this 30 is the calm trail's period.
    Set(self, var::emitTimer, 30);
    SetAlarm(self, 0, 30);
}

void vnx_Object_enmWanderSkull_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWanderSkull_Step_0");
    // In a time stop only the animation halts. The death check further down still runs.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        // This puts the animation back after a time stop and also picks up the faster 0.4 once the
        // skull is angry.
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::active)) {
            // The hit flag is cleared as soon as it is read, so each hit is handled once.
            if (T(self, var::hit)) {
                Set(self, var::hit, 0);
                // The hit knocks the skull toward 270 degrees, give or take 20, with a fresh speed
                // of 2.
                SetDirection(self, 270 + RandomRange(self, -20, 20));
                Set(self, var::movesp, 2);
                BSet(self, builtin::image_index, 0);
                // Only the first hit takes the else branch. It sets angry, plays the angered
                // sound, shows a red flash and throws four red splashes upward (45 to 135 degrees)
                // from xx, yy.
                if (T(self, var::angry)) {
                    PlaySoundOL(self, R(sound::sfxWanderSkullHit), 50, 0, 1, "enemymove");
                } else {
                    PlaySoundOL(self, R(sound::sfxWanderSkullAngered), 50, 0, 1, "enemymove");
                    Set(self, var::angry, 1);
                    Run(vnx_Script_emitMovingFx, self, other,
                        {R(X(self)), R(Y(self)), R(sprite::sprSuperFlashRed), R(0.7), R(0), R(0)});
                    for (int k = 0; k < 4; ++k) {
                        const double speed = RandomRange(self, 0.1, 0.18);
                        const double direction = RandomRange(self, 45, 135);
                        const double life = RandomRange(self, 1, 2);
                        Run(vnx_Script_emitMovingFx, self, other,
                            {*I(self, var::xx), *I(self, var::yy), R(sprite::sprFxRedSplash), R(speed), R(direction), R(life)});
                    }
                }
                // These run on every hit. hitStun shows stunSpr until Alarm_1 clears it 5 steps
                // later.
                Set(self, var::maxsp, 1.8);
                Set(self, var::hitStun, 1);
                SetAlarm(self, 1, 5);
                Set(self, var::normalSpr, sprite::sprSkullAngry);
                Set(self, var::imgSp, 0.4);
            }
            if (T(self, var::angry)) {
                HomingStep(self, other, {});
            } else {
                // Calm: a steady curve at its own speed.
                if (Less(V(self, var::movesp), V(self, var::maxsp)))
                    Set(self, var::movesp, V(self, var::movesp) + V(self, var::acclamt));
                SetDirection(self, Direction(self) + V(self, var::rotAmt));
                const double movesp = V(self, var::movesp);
                Set(self, var::xsp, Real(Call(self, other, func::lengthdir_x, {R(movesp), R(Direction(self))})));
                Set(self, var::ysp, Real(Call(self, other, func::lengthdir_y, {R(movesp), R(Direction(self))})));
            }
            // Wall contact is resolved before the move, so the mirrored speed is the one applied.
            MirrorOffWalls(self, WallContact(self, other));
            const double xsp = V(self, var::xsp);
            // Facing changes only when xsp is nonzero, so a straight vertical path keeps the last
            // facing.
            if (!Same(xsp, 0)) BSet(self, builtin::image_xscale, Sign(xsp));
            MoveBySpeed(self);
        }
        // Rounding runs even while inactive, so the drawn position always sits on whole pixels.
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        // The position is saved first because the scripts after it run on this dying instance.
        const double x = X(self), y = Y(self);
        Run(vnx_Script_scrEnemyDeath, self, other);
        RedDroplets(self, other);
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(0)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        Run(vnx_Script_scrDeadBody, self, other, {*I(self, var::deadSpr), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
        PlaySoundOL(self, R(sound::sfxWanderSkullDeath), 50, 0, 1, "enemymove");
        Create(self, x, y - 5, object::breakablesDebris);
        Create(self, x, y - 5, object::breakablesDebris);
        Destroy(self);
        // Returning skips the sprite update for a destroyed instance.
        return;
    }
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
}

// The trail: white droplets while calm, red and faster once angry.
void vnx_Object_enmWanderSkull_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWanderSkull_Alarm_0");
    if (!GT(var::pTimeStop)) {
        const bool angry = T(self, var::angry);
        Set(self, var::emitSpr, angry ? sprite::sprFxRedSplash : sprite::sprFxWhiteSplash);
        const double direction = 90 + RandomRange(self, -20, 20);
        Run(vnx_Script_emitMovingFx, self, other,
            {*I(self, var::xx), *I(self, var::yy), *I(self, var::emitSpr), R(0.1), R(direction), R(0.5)});
    }
    // Once angry, the period drops to 8 steps. The alarm is re-armed even in a time stop, so the
    // rhythm carries on.
    if (T(self, var::angry)) Set(self, var::emitTimer, 8);
    SetAlarm(self, 0, V(self, var::emitTimer));
}

void vnx_Object_enmWanderSkull_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmWanderSkull_Alarm_1");
    Set(self, var::hitStun, 0);
}

// The calm re-roll of the curve; near the player it aims straight at it.
void vnx_Object_enmWanderSkull_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWanderSkull_Alarm_2");
    // An angry skull homes instead, so this alarm does nothing for it.
    if (T(self, var::angry)) return;
    WanderReaim(self, other, false);
}

void vnx_Object_enmWanderSkull_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWanderSkull_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    CullHighAboveView(self, other);
}

// Collision with subparentEnemy: the heading wavers.
void vnx_Object_enmWanderSkull_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // Each step of overlap turns the heading by up to 20 degrees either way.
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

// An angry skull hurts even when stomped.
void vnx_Object_enmWanderSkull_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
    // The stomp test runs first. An angry skull then always adds scrTypicalDamage with 1, 3 and 2.
    if (T(self, var::angry)) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}

void vnx_Object_enmWanderSkull_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWanderSkull_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
