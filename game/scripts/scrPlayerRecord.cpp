// The records before they are read from the save file: none of any kind.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPlayerRecord) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrPlayerRecord");
    result.SetReal(0);
    G(var::recordFurthestReached)->SetReal(0);
    G(var::recordMaxGemsSingleRun)->SetReal(0);
    G(var::recordMaxCombo)->SetReal(0);
    G(var::recordFastestGame)->SetReal(-1);
    G(var::recordFastestGameHard)->SetReal(-1);
    return result;
}
