// The hostile shopkeeper: waits until the player comes near, runs at the
// player, leaps and slams its staff down in front of it, bounces off walls,
// splashes through water and, shot down, drops a large sum of gems.
#include <cmath>

#include "../scripts/ViewRect.h"
#include "Code/Code_Convert.h"
#include "PickupCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(scrBloodfx);
GAME_SCRIPT(scrSmokefx);
GAME_SCRIPT(scrFlashballfx);
GAME_SCRIPT(scrCurrencySpawn);
GAME_SCRIPT(scrDeadBody);

namespace {

// Read the built-in position as doubles.
double X(CInstance* self) { return B(self, builtin::x); }
double Y(CInstance* self) { return B(self, builtin::y); }
// Whether the keeper placed at (x, y) would meet any sParentSolid.
bool Solid(CInstance* self, double x, double y) { return Meets(self, x, y, object::sParentSolid); }
double Toward(CInstance* self) { return AtLeast(GV(var::plx), X(self)) ? V(self, var::nsp) : -V(self, var::nsp); }
// A wait between timerMin and timerMax, which is 5 to 60 steps with the Create values.
double RandomWait(CInstance* self) {
    return Real(Call(self, self, func::random_range, {*I(self, var::timerMin), *I(self, var::timerMax)}));
}

// Splashes at the water's surface above the keeper, with the splash sound.
void Splash(CInstance* self, int count) {
    // sp counts up while the point sp pixels above still meets water, so it stops at the first
    // pixel above the surface. The guard caps the scan. Each splash is then offset by -2 to 2
    // pixels horizontally.
    Set(self, var::sp, 0);
    for (int guard = 0; guard < 100000; ++guard) {
        if (!Truth(Call(self, self, func::place_meeting, {R(X(self)), R(Y(self) - V(self, var::sp)), R(object::parentWater)}))) break;
        Set(self, var::sp, V(self, var::sp) + 1);
    }
    for (int k = 0; k < count; ++k) {
        const double dx = Real(Call(self, self, func::choose, {R(-2), R(-1), R(0), R(1), R(2)}));
        Create(self, X(self) + dx, Y(self) - V(self, var::sp), object::fxSplash);
    }
    Call(self, self, func::audio_play_sound, {R(sound::sndSplash), R(0), R(0)});
}

// inWater makes splashes happen only on entering or leaving water. Entering gives trunc(ysp * 3)
// splashes: ysp 2.5 gives 7, while rising or falling slower than 1/3 gives none. Leaving gives 3
// to 8.
void Water(CInstance* self) {
    const bool wet = Meets(self, X(self), Y(self), object::parentWater);
    if (wet && Same(V(self, var::inWater), 0)) {
        Set(self, var::inWater, 1);
        // A splash per third of a pixel of fall speed; a count beyond reason is no splash count.
        const double count = std::trunc(V(self, var::ysp) * 3);
        Splash(self, count >= 1 && count < 1000 ? int(count) : 0);
    } else if (!wet && Same(V(self, var::inWater), 1)) {
        Splash(self, int(Real(Call(self, self, func::irandom, {R(5)}))) + 3);
        Set(self, var::inWater, 0);
    }
}

// landed 2 marks the slam as done for this attack, so it fires once per landing. The hit lands 24
// pixels ahead in the facing direction and 10 below. The spawned bullet wears sprFxStaffHit, the
// sprite shopCase's collision checks, and deals 8 damage.
void Slam(CInstance* self) {
    BSet(self, builtin::image_index, 2);
    Set(self, var::landed, 2);
    Set(self, var::impactPx, X(self) + B(self, builtin::image_xscale) * 24);
    Set(self, var::impactPy, Y(self) + 10);
    *I(self, var::myBullet) = Create(self, V(self, var::impactPx), V(self, var::impactPy), object::enemyBulletAni);
    With(self, self, Real(*I(self, var::myBullet)), [](CInstance* hit) {
        BSet(hit, builtin::sprite_index, sprite::sprFxStaffHit);
        BSet(hit, builtin::image_speed, 0.5);
        BSet(hit, builtin::depth, -500000);
        Set(hit, var::bdmg, 8);
        Set(hit, var::bimpacty, 4);
        Set(hit, var::bimpactx, 4);
    });
    PlaySound(self, sound::sndKeeperStaff, 50, 0, 1);
}

}  // namespace

// Starts inactive and grounded, with landed 1, 600 hit points and 50 money.
void vnx_Object_shopKeeperEnemy_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeperEnemy_Create_0");
    event_inherited_native(self, other);
    for (auto [slot, value] : {std::pair{var::active, 0.0}, {var::grounded, 1.0}, {var::landed, 1.0}, {var::attacking, 0.0},
                               {var::timerMin, 5.0}, {var::timerMax, 60.0}, {var::timefieldImmune, 1.0}, {var::nsp, 1.5},
                               {var::xsp, 0.0}, {var::ysp, 0.0}, {var::ugrav, 0.2}, {var::jumpsp, 4.5}, {var::ehp, 600.0},
                               {var::money, 50.0}, {var::inWater, 0.0}, {var::takenImpact, 0.0},
                               {var::spRun, double(sprite::sprShopKeeperRun)}, {var::spAttack, double(sprite::sprShopKeeperAttack)}})
        Set(self, slot, value);
    BSet(self, builtin::image_speed, 0.2);
    SetAlarm(self, 0, 10);
    // An opening hop if the space a jump's height above is free. The upward speed is 4, and the
    // horizontal speed is a quarter of the run speed toward the player, for example ±0.375.
    if (T(self, var::grounded) && !Solid(self, X(self) + V(self, var::xsp), Y(self) - V(self, var::jumpsp))) {
        Set(self, var::attacking, 0);
        Set(self, var::ysp, V(self, var::ysp) - 4);
        Set(self, var::xsp, Toward(self) / 4);
        BSet(self, builtin::image_xscale, Sign(V(self, var::xsp)));
    }
}

// The decision tick is skipped mid-attack without rearming, because Step rearms it when the attack
// ends. sameRoom holds only while x lies strictly inside the view's width.
void vnx_Object_shopKeeperEnemy_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeperEnemy_Alarm_0");
    if (T(self, var::attacking)) return;
    const double vx = ViewGet(self, other, kViewX);
    Set(self, var::sameRoom, Greater(X(self), vx) && Less(X(self), vx + ViewGet(self, other, kViewWidth)) ? 1 : 0);
    Set(self, var::xsp, Toward(self));
    if (T(self, var::grounded)) {
        Set(self, var::xsp, Toward(self));
        // The jump attack needs the space above-ahead free and the keeper in view. Otherwise he
        // only turns to face his new speed.
        if (!Solid(self, X(self) + V(self, var::xsp), Y(self) + V(self, var::ysp) - V(self, var::jumpsp))) {
            if (T(self, var::sameRoom)) {
                Set(self, var::attacking, 1);
                Set(self, var::ysp, -V(self, var::jumpsp));
                BSet(self, builtin::image_index, 2);
            }
            BSet(self, builtin::image_xscale, Sign(V(self, var::xsp)));
        }
    }
    SetAlarm(self, 0, RandomWait(self));
}

void vnx_Object_shopKeeperEnemy_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeperEnemy_Step_0");
    // Nothing moves until the player's y is more than 96 above the keeper's; after that the keeper
    // stays active.
    if (!T(self, var::active)) {
        if (Greater(GV(var::ply), Y(self) - 96)) Set(self, var::active, 1);
        return;
    }
    // Gravity adds 0.2 per step, capped at maxgrav.
    Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
    if (AtLeast(V(self, var::ysp), GV(var::maxgrav))) Set(self, var::ysp, GV(var::maxgrav));
    // He creeps pixel by pixel to the wall, then bounces back. Mid-attack he keeps 80% of his
    // speed, so 4 becomes -3.2; otherwise the speed is fully reversed. The guard and the dir test
    // stop the creep when there is no motion.
    if (Solid(self, X(self) + V(self, var::xsp), Y(self))) {
        const double dir = Sign(V(self, var::xsp));
        for (int guard = 0; guard < 10000 && dir != 0 && !Solid(self, X(self) + dir, Y(self)); ++guard) BSet(self, builtin::x, X(self) + dir);
        Set(self, var::xsp, T(self, var::attacking) ? -0.8 * V(self, var::xsp) : -V(self, var::xsp));
    }
    Water(self);
    trace.Line(20);
    // If falling with no floor directly below, i scans from 1 to ceil(ysp) + 1. For example, with
    // y+1 free and y+2 solid, coldis ends at 1, so ysp becomes 1 and he lands touching. Hitting a
    // ceiling while rising zeroes ysp.
    if (Solid(self, X(self) + V(self, var::xsp), Y(self) + V(self, var::ysp))) {
        if (Greater(V(self, var::ysp), 0)) {
            if (Solid(self, X(self), Y(self) + 1)) {
                Set(self, var::ysp, 0);
            } else {
                Set(self, var::coldis, 0);
                Set(self, var::i, 1);
                const double limit = std::ceil(V(self, var::ysp)) + 1;
                while (!Solid(self, X(self) + V(self, var::xsp), Y(self) + V(self, var::i)) && V(self, var::i) <= limit) {
                    Set(self, var::coldis, V(self, var::coldis) + 1);
                    Set(self, var::i, V(self, var::i) + 1);
                }
                Set(self, var::ysp, V(self, var::coldis));
            }
        } else {
            Set(self, var::ysp, 0);
        }
    }
    // Zeroes ysp if the corrected move with xsp still collides.
    if (Solid(self, X(self) + V(self, var::xsp), Y(self) + V(self, var::ysp))) Set(self, var::ysp, 0);
    Set(self, var::grounded, Solid(self, X(self), Y(self) + 1) ? 1 : 0);
    const bool attacking = T(self, var::attacking);
    if (!Same(V(self, var::xsp), 0) && !attacking) BSet(self, builtin::image_xscale, Sign(V(self, var::xsp)));
    trace.Line(40);
    // An attack that touches down with landed 0 slams. It ends at frame 9, rearms alarm 0 and
    // restores full run speed in the current direction, undoing any 80% bounce.
    if (T(self, var::grounded)) {
        if (!attacking) {
            BSet(self, builtin::sprite_index, V(self, var::spRun));
            Set(self, var::landed, 1);
        } else {
            BSet(self, builtin::sprite_index, V(self, var::spAttack));
            if (Same(V(self, var::landed), 0)) Slam(self);
            if (AtLeast(B(self, builtin::image_index), 9)) {
                Set(self, var::attacking, 0);
                SetAlarm(self, 0, RandomWait(self));
                Set(self, var::xsp, V(self, var::nsp) * Sign(V(self, var::xsp)));
            }
        }
    } else if (attacking && !Same(V(self, var::landed), 2)) {
        BSet(self, builtin::sprite_index, V(self, var::spAttack));
        BSet(self, builtin::image_index, Greater(V(self, var::ysp), 0) ? 1 : 0);
        if (Same(V(self, var::landed), 1)) Set(self, var::landed, 0);
    }
    // Horizontal movement stops only while a grounded attack is playing.
    if (!T(self, var::attacking) || !T(self, var::grounded)) BSet(self, builtin::x, X(self) + V(self, var::xsp));
    // More than 64 pixels below the view he stops falling.
    if (Greater(Y(self), ViewGet(self, other, kViewY) + ViewGet(self, other, kViewHeight) + 64)) Set(self, var::ysp, 0);
    BSet(self, builtin::y, Y(self) + V(self, var::ysp));
    // Death: effects, a drop worth money (50 from Create), the sound, removal, then a dead body
    // that is given this step's takenImpact.
    if (AtLeast(0, V(self, var::ehp))) Set(self, var::alive, 0);
    if (!T(self, var::alive)) {
        trace.Line(60);
        const SValue x = BuiltinGet(self, builtin::x), y = BuiltinGet(self, builtin::y);
        Run(vnx_Script_scrBloodfx, self, other);
        Run(vnx_Script_scrSmokefx, self, other, {x, y, R(5), R(1)});
        Run(vnx_Script_scrFlashballfx, self, other, {x, y, R(6), R(2), R(10)});
        Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, var::money)});
        Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
        Call(self, other, func::instance_destroy);
        Run(vnx_Script_scrDeadBody, self, other, {R(sprite::sprFrogDead), *I(self, var::takenImpact), R(sprite::sprFxExplosionS)});
    }
    // Cleared each step, so only an impact taken this step reaches the dead body.
    Set(self, var::takenImpact, 0);
}

// The out-of-view check runs only after activation.
void vnx_Object_shopKeeperEnemy_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeperEnemy_Step_2");
    if (T(self, var::active)) Run(vnx_Script_scrOutofview, self, other);
}

// On contact, a player whose y is at least 8 above the keeper's minus 8, that is level with or
// below that line, takes damage; a player higher up is bounced off with scrFjump.
void vnx_Object_shopKeeperEnemy_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (AtLeast(GV(var::ply), Y(self) - 8)) Run(vnx_Script_scrTypicalDamage, self, other, {R(2), R(4), R(4)});
    else Run(vnx_Script_scrFjump, self, other, {R(0), R(3.5)});
}

void vnx_Object_shopKeeperEnemy_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shopKeeperEnemy_Draw_0");
    Call(self, other, func::draw_self);
}
