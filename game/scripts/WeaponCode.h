// What the gun, the player bullets, the explosions and the level blocks share
// beyond PlayerCode.h: random draws, collision queries that answer an id,
// destroying the running instance and the effect and sound scripts they call.
#pragma once
#include "Code/Code_Convert.h"
#include "Function/Function_Game.h"
#include "PlayerCode.h"
#include "ViewRect.h"

GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(action_kill_object);
GAME_SCRIPT(scrFlashballfx);
GAME_SCRIPT(scrSmokefx);
GAME_SCRIPT(scrRisingText);
GAME_SCRIPT(scrBloodfx);
GAME_SCRIPT(soundBullet);
GAME_SCRIPT(momentDelay);
GAME_SCRIPT(scrDamageEnemy);
GAME_SCRIPT(drawFx);
GAME_SCRIPT(TimeStopBound);
GAME_SCRIPT(checkTimeStopArea);
GAME_SCRIPT(alarmStop);
GAME_SCRIPT(scrCurrencySpawn);
GAME_SCRIPT(bStatInitLevel1);
GAME_SCRIPT(bStatUpdate);
GAME_SCRIPT(scrPlayerEmitBullet);
GAME_SCRIPT(scrShotSound);
GAME_SCRIPT(bulPropertyCheck);
GAME_SCRIPT(scrBulletOov);
GAME_SCRIPT(scrBulCheckSolid);
GAME_SCRIPT(bounceAngle);
GAME_SCRIPT(hitIgnoreCheck);
GAME_SCRIPT(scrBulletImpact);
GAME_SCRIPT(scrTypicalBulletDamage);
GAME_SCRIPT(scrTypicalExplosionDamage);
GAME_SCRIPT(tile_add);
GAME_SCRIPT(scrInView);
GAME_SCRIPT(drawShade);

void event_inherited_native(CInstance* self, CInstance* other);

namespace gc {

inline SValue Pick(CInstance* self, std::initializer_list<SValue> values) {
    return Call(self, self, game::func::choose, values);
}
inline double RandomRange(CInstance* self, double lo, double hi) {
    return Real(Call(self, self, game::func::random_range, {R(lo), R(hi)}));
}
inline double RandomInt(CInstance* self, double n) { return Real(Call(self, self, game::func::irandom, {R(n)})); }
// lengthdir_x and lengthdir_y of the runtime (single precision, snapped components).
inline double LengthX(CInstance* self, double length, double dir) {
    return Real(Call(self, self, game::func::lengthdir_x, {R(length), R(dir)}));
}
inline double LengthY(CInstance* self, double length, double dir) {
    return Real(Call(self, self, game::func::lengthdir_y, {R(length), R(dir)}));
}

// Collision queries: the id found, or noone.
inline double LineHit(CInstance* self, double x1, double y1, double x2, double y2, int32_t object) {
    return Real(Call(self, self, game::func::collision_line, {R(x1), R(y1), R(x2), R(y2), R(object), R(0), R(0)}));
}
inline double PointHit(CInstance* self, double x, double y, int32_t object) {
    return Real(Call(self, self, game::func::collision_point, {R(x), R(y), R(object), R(0), R(0)}));
}
inline double PlaceHit(CInstance* self, double x, double y, int32_t object) {
    return Real(Call(self, self, game::func::instance_place, {R(x), R(y), R(object)}));
}
inline bool PointMeets(CInstance* self, double x, double y, int32_t object) {
    return Truth(Call(self, self, game::func::position_meeting, {R(x), R(y), R(object)}));
}
inline bool FoundId(double id) { return id >= 100000; }

// The direct parent of an instance's object (-100 for none).
inline double ParentOf(CInstance* self, CInstance* target) {
    return Real(Call(self, self, game::func::object_get_parent, {BuiltinGet(target, game::builtin::object_index)}));
}

// instance_destroy() of the running instance: its Destroy event runs and it is
// marked, while the running routine goes on to its end.
inline void DestroySelf(CInstance* self, CInstance* other) { instance_destroy_native(self, other, 0, nullptr); }

inline double XOf(CInstance* self) { return B(self, game::builtin::x); }
inline double YOf(CInstance* self) { return B(self, game::builtin::y); }

inline void SpawnEffect(CInstance* self, double x, double y, const SValue& sprite, double speed, double angle, double depth) {
    Run(vnx_Script_scrEffectSpawn, self, self, {R(x), R(y), sprite, R(speed), R(angle), R(depth)});
}
inline bool TimeFlows(CInstance* self, CInstance* other) { return Truth(Run(vnx_Script_TimeStopBound, self, other)); }

}  // namespace gc

namespace gc {

// The first-step aim of a moving player bullet: the spread, the velocity
// (xSpeed for the horizontal part when given, else bSpeed), the turn and,
// when asked, the muzzle flash; then allSet.
inline void BulletAim(CInstance* self, bool flash, const double* xSpeed = nullptr) {
    const double spread = V(self, game::var::bdirRand);
    Set(self, game::var::bDir, V(self, game::var::bDir) + RandomRange(self, -spread, spread));
    const double dir = V(self, game::var::bDir), speed = V(self, game::var::bSpeed);
    Set(self, game::var::xsp, Real(Call(self, self, game::func::lengthdir_x, {R(xSpeed ? *xSpeed : speed), R(dir)})));
    Set(self, game::var::ysp, Real(Call(self, self, game::func::lengthdir_y, {R(speed), R(dir)})));
    BSet(self, game::builtin::image_angle, dir);
    if (flash) SpawnEffect(self, XOf(self), YOf(self), *I(self, game::var::mFlash), 0.5, dir, 0);
    Set(self, game::var::allSet, 1);
}

}  // namespace gc
