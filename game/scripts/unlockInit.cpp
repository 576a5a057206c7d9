// Recounts the unlocks from the gem total: the goals reached, whether all are,
// and from them the highest style and palette that may be chosen. Nothing of
// it is stored; every initialisation counts again.
#include "GameCode.h"
#include "UnlockGoals.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(unlockGoalNum);
GAME_SCRIPT(unlockProgressCheck);

GAME_SCRIPT(unlockInit) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_unlockInit");
    result.SetReal(0);
    G(var::unlockMax)->SetReal(0);
    G(var::playerProgress)->SetReal(0);
    Run(vnx_Script_unlockGoalNum, self, other);
    const SValue total = *G(var::totalGems);
    SValue* list = I(self, var::tng);
    int32_t reached = 0;
    // The sentinel ends the count at 41 at the latest.
    while (reached <= kGoalCount) {
        const SValue goal = At(list, reached);
        if (Value_Compare(total, goal, 0, g_CompareEpsilon) < 0) break;
        ++reached;
    }
    G(var::playerProgress)->SetReal(reached);
    if (reached >= kGoalCount) {
        G(var::playerProgress)->SetReal(kGoalCount);
        G(var::unlockMax)->SetReal(1);
    }
    G(var::styleUnlock)->SetReal(0);
    Run(vnx_Script_unlockProgressCheck, self, other);
    return result;
}
