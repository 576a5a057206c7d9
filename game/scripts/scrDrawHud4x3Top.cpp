// The 4:3 layout's band inside the play view: the gem-streak bar near the top
// and the oxygen count under water (the rest of the HUD is in the side panels).
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawHud4x3Top) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrDrawHud4x3Top");
    result.SetReal(0);
    const int32_t slots[4] = {var::viewx, var::viewy, var::vieww, var::viewh};
    for (int p = 0; p < 4; ++p) *I(self, slots[p]) = Run(vnx_Script___view_get, self, nullptr, {R(p), R(0)});
    HAlign(self, 0);
    VAlign(self, 1);
    GemStreakBar(self, Real(*I(self, var::viewx)), Real(*I(self, var::viewy)), 24, 1 + 5);
    OxygenCount(self);
    return result;
}
