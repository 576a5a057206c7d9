// Takes the hit points of a hit (no lower bound: the player's Begin Step turns
// 0 or less into death), shows the number, sounds, ducks the music, marks the
// hit and slows the game for the controller's 40 steps; dead or not, the
// player becomes invulnerable for hitInvi frames.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDmgCalcFxPlayer);
GAME_SCRIPT(soundPlay);
GAME_SCRIPT(bgmDuck);

GAME_SCRIPT(scrPDamage) {
    Trace trace("vnx_Script_scrPDamage");
    result.SetReal(0);
    const SValue dmg = Arg(argc, argv, 0);
    // The CANDLE upgrade: row 7, column 1 of the upgrade table.
    const bool candle = Truth(At(G(var::ug), 7 * 32000 + 1));
    I(self, var::hitInvi)->SetReal(candle ? 240 : 90);
    if (!Truth(*G(var::death)) && !Truth(*G(var::playerDamaged))) {
        trace.Line(4);
        G(var::playerHp)->SetReal(Real(*G(var::playerHp)) - Real(dmg));
        const SValue dir = Call(self, other, func::point_direction,
                                {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), *G(var::plx), *G(var::ply)});
        Run(vnx_Script_scrDmgCalcFxPlayer, self, other, {dmg, dir});
        Run(vnx_Script_soundPlay, self, other, {R(sound::sndPlayerHurt), R(90), R(0), R(0)});
        Run(vnx_Script_bgmDuck, self, other, {R(500), R(0.7)});
        G(var::pHit)->SetReal(1);
        With(self, other, object::objControlerN, [&](CInstance* controller) {
            BuiltinSet(controller, builtin::room_speed, ARRAY_INDEX_NONE, R(40));
            I(controller, var::slown)->SetReal(23);
            BuiltinSet(controller, builtin::alarm, 0, R(40));
        });
    }
    G(var::playerDamaged)->SetReal(1);
    const SValue invulnerable = *I(self, var::hitInvi);
    With(self, other, object::objPlayer_n, [&](CInstance* player) { BuiltinSet(player, builtin::alarm, 1, invulnerable); });
    return result;
}
