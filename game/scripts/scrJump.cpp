// A jump from the ground: the rocket's blast when owned, the water or dry
// jump speed with its sound and puff, and the spin when a direction is held.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrJump) {
    Trace trace("vnx_Script_scrJump");
    (void)argc, (void)argv;
    result.SetReal(0);
    // A napping player does not jump: nothing is set and no sound plays.
    if (T(self, var::napping)) return result;
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    // With the rocket upgrade a blast is made 4 below the player and kept in myRocketBlast; its
    // sprite is set only if the instance resolves.
    if (GT(var::pugRocket)) {
        const SValue blast = Create(self, x, y + 4, object::bulletBlast);
        *I(self, var::myRocketBlast) = blast;
        if (CInstance* b = InstanceOf(blast)) BSet(b, builtin::sprite_index, sprite::spSplosion1);
        PlaySound(self, sound::sfxUpgradeRocket_Jump, 60, 0, 1);
        Run(vnx_Script_emitSmoke, self, other, {R(GV(var::plx)), R(GV(var::ply) + 4), R(15), R(3)});
        Run(vnx_Script_emitSmoke, self, other, {R(GV(var::plx)), R(GV(var::ply) + 4), R(165), R(3)});
    }
    const bool water = GT(var::gInWater);
    // Upward is negative, so ysp becomes minus the water or dry jump speed.
    Set(self, var::ysp, -(water ? V(self, var::jumpspWater) : V(self, var::jumpsp)));
    if (water) {
        const SValue splash = Call(self, other, func::choose, {R(sound::sfxFootstepWater3), R(sound::sfxFootstepWater4)});
        PlaySoundOL(self, splash, 80, 0, 1, "waterThings");
        Create(self, x, y, object::airBubbleMicro);
        Create(self, x, y, object::airBubbleMicro);
    } else {
        PlaySound(self, sound::sfxPlayerJump1, 80, 0, 1);
        *I(self, var::myJumpFx) = Create(self, x, y, object::objJumpFx);
    }
    Set(self, var::jumpShootLock, 1);
    Set(self, var::grounded, 0);
    Set(self, var::hardLandJump, 0);
    // spinJumping is written only while a direction is held (0 during the ending); otherwise it
    // keeps its previous value.
    if (GT(var::dLeft) || GT(var::dRight)) GSet(var::spinJumping, GT(var::ending) ? 0 : 1);
    BSet(self, builtin::image_index, 0);
    return result;
}
