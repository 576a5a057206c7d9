// Everything that hurts the player goes through here, with the hurting
// instance as self: knock-back away from it, the hit points, the screen shake,
// the spark and the time field of the TIMEOUT upgrade. While the player is
// invulnerable only the arguments are kept.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPDamage);
GAME_SCRIPT(scrFjump);
GAME_SCRIPT(scrSShake);
GAME_SCRIPT(scrEffectSpawn);

GAME_SCRIPT(scrTypicalDamage) {
    Trace trace("vnx_Script_scrTypicalDamage");
    result.SetReal(0);
    *I(self, var::pdmg) = Arg(argc, argv, 0);
    *I(self, var::pximpact) = Arg(argc, argv, 1);
    *I(self, var::pyimpact) = Arg(argc, argv, 2);
    if (Truth(*G(var::playerDamaged))) return result;
    trace.Line(5);
    *I(self, var::pdir) = Call(self, other, func::point_direction,
                               {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), *G(var::plx), *G(var::ply)});
    Run(vnx_Script_scrPDamage, self, other, {*I(self, var::pdmg)});
    const SValue push = Call(self, other, func::lengthdir_x, {*I(self, var::pximpact), *I(self, var::pdir)});
    Run(vnx_Script_scrFjump, self, other, {push, *I(self, var::pyimpact)});
    if (!Truth(*G(var::death))) Run(vnx_Script_scrSShake, self, other, {R(5), R(8)});
    if (Real(*G(var::playerHp)) > 0)
        Run(vnx_Script_scrEffectSpawn, self, other,
            {*G(var::plx), *G(var::ply), R(sprite::spPlayerDamageSpark), R(0.4), R(0), R(-100000)});
    if (Truth(*G(var::pugTime))) {
        trace.Line(12);
        With(self, other, object::objPlayer_n, [&](CInstance* player) {
            if (!Truth(*G(var::pTimeStop)))
                Run(vnx_Script_instance_create, player, self,
                    {BuiltinGet(player, builtin::x), BuiltinGet(player, builtin::y), R(object::parentTimeField)});
        });
    }
    G(var::achNoDamage)->SetReal(0);
    G(var::achAreaNoDamage)->SetReal(0);
    return result;
}
