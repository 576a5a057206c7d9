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

// The standard death of an enemy: the kill, the puffs, the gems, the corpse
// (a corpse sprite of -1 leaves none), the sound (-1 none) and the end.
inline void EnemyDeath(CInstance* self, CInstance* other, const SValue& corpse, double sound) {
    const double xx = V(self, game::var::xx), yy = V(self, game::var::yy);
    Run(vnx_Script_scrEnemyDeath, self, other);
    Run(vnx_Script_scrBloodfx, self, other, {R(0), R(0)});
    Run(vnx_Script_scrSmokefx, self, other, {R(xx), R(yy), R(1), R(0)});
    Run(vnx_Script_scrFlashballfx, self, other, {R(xx), R(yy), R(1), R(0), R(0)});
    Run(vnx_Script_scrCurrencySpawn, self, other, {*I(self, game::var::money)});
    if (!Equal(corpse, R(-1)))
        Run(vnx_Script_scrDeadBody, self, other, {corpse, *I(self, game::var::takenImpact), R(game::sprite::sprFxExplosionS)});
    if (sound >= 0) PlaySoundOL(self, R(sound), 50, 0, 1, "enemymove");
    Destroy(self);
}

// Step b and c of every enemy: no hit points left means dead, and a dead
// enemy runs its death. Answers whether it died.
inline bool EnemyDiesNow(CInstance* self) {
    if (!Greater(V(self, game::var::ehp), 0)) Set(self, game::var::alive, 0);
    return !T(self, game::var::alive);
}

}  // namespace gc
