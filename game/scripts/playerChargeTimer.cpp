// Starts the unused charge's depletion.
#include <cmath>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(playerChargeTimer) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_playerChargeTimer");
    result.SetReal(0);
    SValue* rate = G(var::puDepletionRate);
    // Only a rate within the comparison epsilon of zero is set to 0.1; any other rate, including a
    // negative one, stays.
    if (std::fabs(Real(*rate)) <= g_CompareEpsilon) rate->SetReal(0.1);
    return result;
}
