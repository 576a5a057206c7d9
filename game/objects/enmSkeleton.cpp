// The skeleton: stands where it was placed and lobs bones at the player in
// a steady cycle; shattered, it scatters two pieces of debris.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalDamage);

void vnx_Object_enmSkeleton_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSkeleton_Create_0");
    event_inherited_native(self, other);
    // imgSp and image_speed both start at 0. The throw cycle begins once Step_0 finds the idle
    // sprite or alarm 3 raises imgSp.
    Set(self, var::ehp, 60);
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::eShotDelay, 0);
    Set(self, var::takenImpact, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
}

void vnx_Object_enmSkeleton_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSkeleton_Step_0");
    // Only image_speed is zeroed here. imgSp keeps the wanted pace, and the else branch copies it
    // back once time runs again.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (T(self, var::hit)) {
            Set(self, var::hitStun, 1);
            // A hit adds 5 steps to the stun alarm, so repeated hits stack. It also stops the
            // animation at frame 0, and alarm 3 restarts it 30 steps later.
            SetAlarm(self, 1, Alarm(self, 1) + 5);
            BSet(self, builtin::image_index, 0);
            PlaySoundOL(self, R(sound::sfxSkeletonHit), 50, 0, 1, "enemymove");
            Set(self, var::imgSp, 0);
            SetAlarm(self, 3, 30);
            Set(self, var::hit, 0);
        }
        if (Same(B(self, builtin::sprite_index), sprite::sprEnmSkeletonIdle)) {
            BSet(self, builtin::image_index, 0);
            Set(self, var::imgSp, 0.3);
        }
        // The throw sprite is forced each step, replacing the hit sprite set at the end of the
        // previous stunned step.
        BSet(self, builtin::sprite_index, sprite::sprEnmSkeletonThrow);
        const double frame = B(self, builtin::image_index), x = X(self), plx = GV(var::plx);
        // Facing updates only during frames 0 to 2, so it holds through the throw. A player at or
        // right of x gives 1.
        if (Less(frame, 3)) BSet(self, builtin::image_xscale, AtLeast(plx, x) ? 1 : -1);
        // Only one bone is thrown per cycle: eShotDelay is set right after the throw and cleared
        // only by alarm 2.
        if (Greater(frame, 4) && Same(V(self, var::eShotDelay), 0)) {
            SValue* bone = I(self, var::myBone);
            *bone = Create(self, x, Y(self) - 10, object::bulletEnmBone);
            PlaySoundOL(self, R(sound::sfxSkeletonThrow), 50, 0, 1, "enemymove");
            // yarc points upward, from -3 to -3.2. xarc is the facing times 1, 0.8 or 1.2; facing
            // left with 0.8 gives xsp -0.8. A player at the same x gets 1.
            Set(self, var::yarc, Choose(self, {R(-3), R(-3.1), R(-3.2)}));
            if (Same(plx, x)) Set(self, var::xarc, 1);
            else Set(self, var::xarc, B(self, builtin::image_xscale) * Choose(self, {R(1), R(0.8), R(1.2)}));
            // This block is skipped when the handle resolves to no instance.
            if (CInstance* thrown = Inst(*bone)) {
                Set(thrown, var::ysp, V(self, var::yarc));
                Set(thrown, var::xsp, V(self, var::xarc));
                // A bone thrown right gets its imgSp negated, and one thrown left keeps it.
                Set(thrown, var::imgSp, V(thrown, var::imgSp) * -Sign(V(self, var::xarc)));
            }
            Set(self, var::eShotDelay, 1);
        }
        // Past frame 6 the animation halts and alarm 2 is armed once; the imgSp test stops it
        // being re-armed every step. Alarm 2 after 30 steps plus alarm 3 15 steps later make a
        // 45-step pause.
        if (Greater(B(self, builtin::image_index), 6) && !Same(V(self, var::imgSp), 0)) {
            Set(self, var::imgSp, 0);
            SetAlarm(self, 2, 30);
        }
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        // The effect position is read before scrEnemyDeath runs. The return keeps the destroyed
        // instance out of the code below.
        const double xx = V(self, var::xx), yy = V(self, var::yy);
        Run(vnx_Script_scrEnemyDeath, self, other);
        Run(vnx_Script_scrBloodfx, self, other, {R(10), R(3)});
        Run(vnx_Script_scrSmokefx, self, other, {R(xx), R(yy), R(5), R(1)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(xx), R(yy), R(6), R(2), R(10)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        PlaySoundOL(self, R(sound::sfxSkeletonDeath), 50, 0, 1, "enemymove");
        Run(vnx_Script_scrDeadBody, self, other, {R(sprite::sprSkeletonDead), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
        Create(self, X(self), Y(self) - 5, object::breakablesDebris);
        Create(self, X(self), Y(self) - 5, object::breakablesDebris);
        Destroy(self);
        return;
    }
    // takenImpact is cleared after the death check, so scrDeadBody gets only the impact recorded
    // since the previous step.
    Set(self, var::takenImpact, 0);
    if (T(self, var::hitStun)) {
        BSet(self, builtin::image_index, 0);
        BSet(self, builtin::sprite_index, sprite::sprEnmSkeletonHit);
    }
}

void vnx_Object_enmSkeleton_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSkeleton_Alarm_1");
    Set(self, var::hitStun, 0);
}

// The pause after a throw: back to the first frame, the next bone allowed.
void vnx_Object_enmSkeleton_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSkeleton_Alarm_2");
    BSet(self, builtin::image_index, 0);
    Set(self, var::eShotDelay, 0);
    SetAlarm(self, 3, 15);
}

void vnx_Object_enmSkeleton_Alarm_3(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSkeleton_Alarm_3");
    Set(self, var::imgSp, 0.3);
}

void vnx_Object_enmSkeleton_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSkeleton_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// A falling player above stomps it; standing beside it or below it hurts.
void vnx_Object_enmSkeleton_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    const SValue player = Call(self, other, func::instance_find, {R(object::objPlayer_n), R(0)});
    CInstance* p = Inst(player);
    const bool grounded = p && T(p, var::grounded);
    const double ysp = p ? V(p, var::ysp) : 0;
    // A missing player reads as airborne with ysp 0, so there is no stomp, and damage comes only
    // when ply is below y. An airborne player level with the skeleton triggers neither.
    if (Greater(Y(self), GV(var::ply)) && !grounded && Greater(ysp, 0)) Run(vnx_Script_scrEnemyStomped, self, other);
    if (grounded) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
    else if (Greater(GV(var::ply), Y(self))) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}
