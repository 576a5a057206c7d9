// The goals reached as unlocks: a style for each style goal, a palette for
// each other goal, the palettes no further than the last one.
#include "GameCode.h"
#include "UnlockGoals.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(unlockProgressCheck) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_unlockProgressCheck");
    result.SetReal(0);
    const double progress = Real(*G(var::playerProgress));
    SValue* styles = G(var::styleUnlock);
    SValue* palettes = G(var::shaderArUnlocked);
    for (int32_t n = 1; n <= kGoalCount && !Greater(n, progress); ++n) {
        if (StyleOfGoal(n) > 0) styles->SetReal(Real(*styles) + 1);
        else palettes->SetReal(Real(*palettes) + 1);
    }
    if (Real(*palettes) >= Real(*G(var::shaderArMax))) *palettes = *G(var::shaderArMax);
    return result;
}
