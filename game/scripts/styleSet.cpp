// The calling player's animation set for the chosen style; style 2 also
// runs and stands at its own speeds. Any other style changes nothing.
#include "GameCode.h"
#include "PlayStyle.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(styleSet) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_styleSet");
    result.SetReal(0);
    const SValue style = *G(var::playStyle);
    for (int32_t n = 0; n < kStyleCount; ++n) {
        if (!Equal(style, R(n))) continue;
        const StyleSprites& s = kStyleSprites[n];
        I(self, var::spriteIdle)->SetReal(s.idle);
        I(self, var::spriteRun)->SetReal(s.run);
        I(self, var::spriteAir)->SetReal(s.air);
        I(self, var::spriteSpin)->SetReal(s.spin);
        I(self, var::spriteShoot)->SetReal(s.shoot);
        I(self, var::spriteYay)->SetReal(s.yay);
        if (n == 2) {
            I(self, var::imgsprun)->SetReal(0.25);
            I(self, var::imgspstand)->SetReal(0.2);
        }
        break;
    }
    return result;
}
