// The caller's own copy of the goal list (tng: the 41 goals, then a total no
// run reaches), and a gem total at that sentinel lowered just below it.
#include "GameCode.h"
#include "UnlockGoals.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(unlockGoalNum) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_unlockGoalNum");
    result.SetReal(0);
    SValue* list = I(self, var::tng);
    for (int32_t k = 0; k < kGoalCount; ++k) SetAt(list, k, R(kGoals[k]));
    SetAt(list, kGoalCount, SValue::Int64(kGoalSentinel));
    SValue* total = G(var::totalGems);
    if (Real(*total) >= double(kGoalSentinel)) *total = SValue::Int64(kGoalSentinel - 9);
    return result;
}
