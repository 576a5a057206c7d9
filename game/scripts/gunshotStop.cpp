// An enemy's death cuts the last gunshot, while the option allows it.
#include "SoundCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(gunshotStop) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_gunshotStop");
    result.SetReal(0);
    if (!Truth(*G(var::toggleGuncut))) return result;
    const SValue gunshot = At(G(var::OLchannel), 1);
    if (AudioPlaying(self, gunshot)) AudioStop(self, gunshot);
    (void)other;
    return result;
}
