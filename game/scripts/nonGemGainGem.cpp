// Gems that come from no pickup (the combo reward): booked like a gem, with
// no achievement check, no upgrade effect and nothing removed.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundPlay);
GAME_SCRIPT(scrFxNol);

GAME_SCRIPT(nonGemGainGem) {
    Trace trace("vnx_Script_nonGemGainGem");
    result.SetReal(0);
    SValue* amount = I(self, var::gemAmount);
    *amount = Arg(argc, argv, 0);
    const double gems = Real(*amount);
    for (int32_t slot : {var::currency, var::gameGem, var::gemStreak}) G(slot)->SetReal(Real(*G(slot)) + gems);
    *G(var::gemStreakTimer) = *G(var::gemStreakTimerStart);
    if (Truth(*G(var::pugLessResist))) G(var::gemStreakTimer)->SetReal(Real(*G(var::gemStreakTimer)) + 180);
    With(self, other, object::objControlerN, [](CInstance* controller) { I(controller, var::gemStreakAscend)->SetReal(0); });
    Run(vnx_Script_soundPlay, self, other, {R(sound::sfxGemGet), R(80), R(0), R(1)});
    Run(vnx_Script_scrFxNol, self, other, {R(sprite::sprFxGemGetS), R(0.8)});
    return result;
}
