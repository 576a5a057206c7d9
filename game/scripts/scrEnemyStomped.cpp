// The player lands on an enemy (self): smoke, a bounce that refills the gun,
// 100 damage, the stomp sound on the footsteps channel, and with the BLAST
// MODULE an explosion and four puffs. Nothing while the player is dead.
// The enemy keeps hit and stomped set; nothing here clears them.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrBloodfx);
GAME_SCRIPT(scrFjump);
GAME_SCRIPT(scrSShake);
GAME_SCRIPT(scrDamageToEnemy);
GAME_SCRIPT(soundPlay);
GAME_SCRIPT(soundPlayOL);
GAME_SCRIPT(scrRecharge);
GAME_SCRIPT(emitSmoke);

GAME_SCRIPT(scrEnemyStomped) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrEnemyStomped");
    result.SetReal(0);
    if (Truth(*G(var::death))) return result;
    Run(vnx_Script_scrBloodfx, self, other, {R(3), R(0)});
    const bool style2 = Equal(*G(var::playStyle), R(2));
    Run(vnx_Script_scrFjump, self, other, {R(0), R(style2 ? 1.5 : 2.5)});
    Run(vnx_Script_scrSShake, self, other, {R(2), R(10)});
    Run(vnx_Script_scrDamageToEnemy, self, other, {R(100)});
    Run(vnx_Script_soundPlayOL, self, other,
        {R(sound::sfxStompEnmUni), R(50), R(0), R(1), SValue::String("footsteps")});
    Run(vnx_Script_scrRecharge, self, other, {*G(var::rechargeAmount)});
    I(self, var::hit)->SetReal(1);
    I(self, var::stomped)->SetReal(1);
    if (Truth(*G(var::pugExplodingKnees))) {
        trace.Line(12);
        Run(vnx_Script_instance_create, self, other,
            {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), R(object::bulletBlast)});
        const SValue blast = Call(self, other, func::choose,
                                  {R(sound::sfxEnmExplode1), R(sound::sfxEnmExplode2), R(sound::sfxEnmExplode3)});
        Run(vnx_Script_soundPlay, self, other, {blast, R(60), R(0), R(1)});
        static constexpr double kPuffs[4][2] = {{0, 4}, {180, 4}, {15, 3}, {165, 3}};
        for (const auto& puff : kPuffs)
            Run(vnx_Script_emitSmoke, self, other, {*G(var::plx), R(Real(*G(var::ply)) + 4), R(puff[0]), R(puff[1])});
    }
    return result;
}
