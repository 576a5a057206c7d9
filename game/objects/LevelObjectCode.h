// What the level objects of the shaft share beyond WeaponCode.h: the random
// draws they make, the player's contact reactions (the hurt, the bounce of a
// landing, the exploding-knees blast), the moving effect, the first camera
// and the gem set-up of the gem blocks.
#pragma once
#include "../scripts/WeaponCode.h"

GAME_SCRIPT(emitMovingFx);
GAME_SCRIPT(scrInView);
GAME_SCRIPT(gunshotStop);
GAME_SCRIPT(limboBreakSound);

namespace gc::level {

inline double IRandomRange(CInstance* self, double a, double b) {
    return Real(Call(self, self, game::func::irandom_range, {R(a), R(b)}));
}
inline double Random(CInstance* self, double n) { return Real(Call(self, self, game::func::random, {R(n)})); }

// emitMovingFx(x, y, sprite, image speed, direction, speed).
inline void MovingFx(CInstance* self, double x, double y, int32_t sprite, double imageSpeed, double direction, double speed) {
    Run(vnx_Script_emitMovingFx, self, self, {R(x), R(y), R(sprite), R(imageSpeed), R(direction), R(speed)});
}

// scrTypicalDamage(damage, x impact, y impact) with the hurting object as self.
inline void Hurt(CInstance* self, CInstance* other, double damage, double ximpact, double yimpact) {
    Run(vnx_Script_scrTypicalDamage, self, other, {R(damage), R(ximpact), R(yimpact)});
}

// The bounce of a prop broken by the player: lower in the second play style.
inline void PropBounce(CInstance* self, CInstance* other) {
    Run(vnx_Script_scrFjump, self, other, {R(0), R(Same(GV(game::var::playStyle), 2) ? 1.5 : 2.5)});
}

// With the exploding-knees upgrade a stomp also sets off a blast.
inline void KneesBlast(CInstance* self, CInstance* other) {
    using namespace game;
    if (!GT(var::pugExplodingKnees)) return;
    Create(self, XOf(self), YOf(self), object::bulletBlast);
    Run(vnx_Script_soundPlay, self, other,
        {Pick(self, {R(sound::sfxEnmExplode1), R(sound::sfxEnmExplode2), R(sound::sfxEnmExplode3)}), R(60), R(0), R(1)});
}

// The first camera instance, null when the room has none.
inline CInstance* FirstCamera(CInstance* self) {
    return Inst(Call(self, self, game::func::instance_find, {R(game::object::parentCamera), R(0)}));
}
// The first player instance, null when there is none.
inline CInstance* FirstPlayer(CInstance* self) {
    return Inst(Call(self, self, game::func::instance_find, {R(game::object::objPlayer_n), R(0)}));
}

// What a gem block sets on each gem right after creating it; a worth or size
// below 0 leaves the gem's own.
struct GemThrow {
    double xspLo, xspHi, yspLo, yspHi;
    double worth = -1, size = -1;
};
inline void ThrowGem(CInstance* self, const GemThrow& t) {
    using namespace game;
    SValue* myGem = I(self, var::myGem);
    *myGem = Create(self, XOf(self), YOf(self), object::objCurrency);
    CInstance* gem = Inst(*myGem);
    if (!gem) return;
    Set(gem, var::ugrav, 0.045);
    Set(gem, var::ugravhard, 0.2);
    Set(gem, var::xsp, RandomRange(self, t.xspLo, t.xspHi));
    Set(gem, var::ysp, RandomRange(self, t.yspLo, t.yspHi));
    SetAlarm(gem, 0, 20);
    SetAlarm(gem, 3, 60);
    if (t.worth >= 0) Set(gem, var::getAmount, t.worth);
    if (t.size >= 0) Set(gem, var::size, t.size);
}

}  // namespace gc::level
