// What the enemies, their spawners and their remains share beyond
// PlayerCode.h: position and random helpers, the time-stop test and the
// standard death sequence of an enemy.
#pragma once
#include <initializer_list>

#include "Function/Function_Game.h"
#include "PlayerCode.h"

GAME_SCRIPT(scrEnemyDeath);
GAME_SCRIPT(scrEnemyStomped);
GAME_SCRIPT(scrBloodfx);
GAME_SCRIPT(scrSmokefx);
GAME_SCRIPT(scrFlashballfx);
GAME_SCRIPT(scrCurrencySpawn);
GAME_SCRIPT(scrDeadBody);
GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(scrInView);
GAME_SCRIPT(typStompable);
GAME_SCRIPT(xscaleXsp);
GAME_SCRIPT(xscalePlx);
GAME_SCRIPT(TimeStopBound);
GAME_SCRIPT(checkTimeStopArea);
GAME_SCRIPT(alarmStop);
GAME_SCRIPT(drawShade);
GAME_SCRIPT(drawFx);
GAME_SCRIPT(tile_layer_find);

namespace gc {

inline double X(CInstance* self) { return B(self, game::builtin::x); }
inline double Y(CInstance* self) { return B(self, game::builtin::y); }
inline double Alarm(CInstance* self, int32_t alarm) { return Real(BuiltinGet(self, game::builtin::alarm, alarm)); }

// The runtime's random draws, in the order the caller makes them.
inline double IRandom(CInstance* self, double n) { return Real(Call(self, self, game::func::irandom, {R(n)})); }
inline double IRandomRange(CInstance* self, double a, double b) {
    return Real(Call(self, self, game::func::irandom_range, {R(a), R(b)}));
}
inline double RandomRange(CInstance* self, double a, double b) {
    return Real(Call(self, self, game::func::random_range, {R(a), R(b)}));
}
inline double Random(CInstance* self, double n) { return Real(Call(self, self, game::func::random, {R(n)})); }
inline double Choose(CInstance* self, std::initializer_list<SValue> values) {
    SValue* pointers[16];
    int n = 0;
    for (const SValue& v : values) pointers[n++] = const_cast<SValue*>(&v);
    SValue result;
    VM_CallBuiltin(self, self, result, n, Game_FunctionList()[game::func::choose]->index, pointers);
    return Real(result);
}

inline void Destroy(CInstance* self) { instance_destroy_native(self, self, 0, nullptr); }

// TimeStopBound(): false while the player's time stop freezes the caller.
inline bool Frozen(CInstance* self, CInstance* other) {
    return !Truth(Run(vnx_Script_TimeStopBound, self, other));
}

// A tile of the depth-100 layer (walls that became plain tiles) under a point.
inline bool WallTileAt(CInstance* self, CInstance* other, double x, double y) {
    return !Equal(Run(vnx_Script_tile_layer_find, self, other, {R(100), R(x), R(y)}), R(-1));
}

// x = round(xx) and y = round(yy), ties to the even whole number.
inline void RoundPosition(CInstance* self) {
    BSet(self, game::builtin::x, Round(V(self, game::var::xx)));
    BSet(self, game::builtin::y, Round(V(self, game::var::yy)));
}

// What some deaths add to the standard one: the puffs at the rounded x, y in
// place of xx, yy; a step of their own (more remains, a released bubble)
// after the corpse; the plain "plip" on no channel before the end.
struct DeathExtras {
    bool atRoundedPosition = false;
    void (*beforeEnd)(CInstance* self, CInstance* other) = nullptr;
    bool plip = false;
    double fixedMoney = -1;  // gems of this amount in place of `money` (-1: money)
};

// The standard death of an enemy: the kill, the puffs, the gems, the corpse
// (a corpse sprite of -1 leaves none), the sound (-1 none) on its overlap
// channel and the end.
inline void EnemyDeath(CInstance* self, CInstance* other, const SValue& corpse, double sound, const DeathExtras& extras = {},
                       const char* channel = "enemymove") {
    const double xx = extras.atRoundedPosition ? X(self) : V(self, game::var::xx);
    const double yy = extras.atRoundedPosition ? Y(self) : V(self, game::var::yy);
    Run(vnx_Script_scrEnemyDeath, self, other);
    Run(vnx_Script_scrBloodfx, self, other, {R(0), R(0)});
    Run(vnx_Script_scrSmokefx, self, other, {R(xx), R(yy), R(1), R(0)});
    Run(vnx_Script_scrFlashballfx, self, other, {R(xx), R(yy), R(1), R(0), R(0)});
    Run(vnx_Script_scrCurrencySpawn, self, other, {extras.fixedMoney >= 0 ? R(extras.fixedMoney) : *I(self, game::var::money)});
    if (!Equal(corpse, R(-1)))
        Run(vnx_Script_scrDeadBody, self, other, {corpse, *I(self, game::var::takenImpact), R(game::sprite::sprFxExplosionS)});
    if (sound >= 0) PlaySoundOL(self, R(sound), 50, 0, 1, channel);
    if (extras.beforeEnd) extras.beforeEnd(self, other);
    if (extras.plip) Call(self, other, game::func::audio_play_sound, {R(game::sound::sndPlip), R(0), R(0)});
    Destroy(self);
}

// Step b and c of every enemy: no hit points left means dead, and a dead
// enemy runs its death. Answers whether it died.
inline bool EnemyDiesNow(CInstance* self) {
    if (!Greater(V(self, game::var::ehp), 0)) Set(self, game::var::alive, 0);
    return !T(self, game::var::alive);
}

// ---- the pieces every enemy event is made of ----

// The sprite set of the Create prologue. Copy form: the sprite the object
// was made with is both the normal and the stun sprite, and the mask.
inline void SpriteSetCopy(CInstance* self, int32_t dead) {
    using namespace game;
    const double own = B(self, builtin::sprite_index);
    Set(self, var::normalSpr, own);
    Set(self, var::stunSpr, own);
    Set(self, var::deadSpr, dead);
    BSet(self, builtin::mask_index, own);
}
// Named form; some objects then take the normal sprite as their mask.
inline void SpriteSetNamed(CInstance* self, int32_t normal, int32_t stun, int32_t dead, bool maskFromNormal) {
    using namespace game;
    Set(self, var::normalSpr, normal);
    Set(self, var::stunSpr, stun);
    Set(self, var::deadSpr, dead);
    if (maskFromNormal) BSet(self, builtin::mask_index, normal);
}

// The values most enemies set after their sprites: still, at their snapped
// place, with their hit points, gems and animation speed.
inline void EnemyBasics(CInstance* self, double ehp, double money, double imgSp) {
    using namespace game;
    Set(self, var::ehp, ehp);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, money);
    Set(self, var::imgSp, imgSp);
    BSet(self, builtin::image_speed, imgSp);
}

// image_speed back to imgSp, written only when it differs beyond the epsilon.
inline void RestoreImageSpeed(CInstance* self) {
    using namespace game;
    if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
}

// The time-stop freeze at the top of a Step: while the player's time stop
// runs, a still frame and alarms 0 to holdTo held (in the frozen area);
// otherwise the animation speed comes back. Answers whether time is stopped.
inline bool TimeStopFreeze(CInstance* self, CInstance* other, int holdTo = 0) {
    using namespace game;
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
        Run(vnx_Script_alarmStop, self, other, {R(holdTo)});
        return true;
    }
    RestoreImageSpeed(self);
    return false;
}

// The hit flash: a recorded hit restarts the animation and the five-step stun
// on the given alarm. Answers whether a hit was taken now.
inline bool HitFlash(CInstance* self, int32_t alarm) {
    using namespace game;
    if (!T(self, var::hit)) return false;
    Set(self, var::hit, 0);
    BSet(self, builtin::image_index, 0);
    Set(self, var::hitStun, 1);
    SetAlarm(self, alarm, 5);
    return true;
}
inline void StunSprite(CInstance* self) {
    using namespace game;
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? V(self, var::stunSpr) : V(self, var::normalSpr));
}

// The hit-stun alarm's whole work.
inline void HitStunOver(CInstance* self) { Set(self, game::var::hitStun, 0); }

// The standard Step of an enemy that only stands: the freeze, the flash with
// its sprite, and the death. Answers false when the enemy died.
inline bool StandardStep(CInstance* self, CInstance* other, int32_t stunAlarm) {
    if (!TimeStopFreeze(self, other)) {
        HitFlash(self, stunAlarm);
        StunSprite(self);
    }
    if (EnemyDiesNow(self)) {
        EnemyDeath(self, other, *I(self, game::var::deadSpr), -1);
        return false;
    }
    return true;
}

// ---- the player contact kinds ----

inline void HurtPlayer(CInstance* self, CInstance* other) {
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}
// A value of the player; 0 when there is no player.
inline double PlayerValue(CInstance* self, int32_t slot) {
    using namespace game;
    CInstance* player = Inst(Call(self, self, func::instance_find, {R(object::objPlayer_n), R(0)}));
    return player ? Real(*I(player, slot)) : 0;
}
// Height-tested on the given height of the enemy (its yy, or y where said):
// a falling player above stomps; a grounded one, or one below, is hurt; a
// rising player above is left alone.
inline void HeightTestedContact(CInstance* self, CInstance* other, double height) {
    using namespace game;
    const double ply = GV(var::ply);
    const bool grounded = PlayerValue(self, var::grounded) > 0.5;
    if (Greater(height, ply) && !grounded && Greater(PlayerValue(self, var::ysp), 0)) Run(vnx_Script_scrEnemyStomped, self, other);
    if (PlayerValue(self, var::grounded) > 0.5) HurtPlayer(self, other);
    else if (Greater(ply, height)) HurtPlayer(self, other);
}
inline void StompThenHarm(CInstance* self, CInstance* other) {
    Run(vnx_Script_typStompable, self, other);
    HurtPlayer(self, other);
}

}  // namespace gc
