// The notice of a goal reached, on the result screen counting the run's gems
// up: a palette goal makes the next palette selectable at once (the screen
// names palette shaderArUnlocked); a style goal gives the style's name and run
// sprite, the style itself becoming selectable at the next initialisation.
#include "GameCode.h"
#include "PlayStyle.h"
#include "UnlockGoals.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(unlockNotice) {
    Trace trace("vnx_Script_unlockNotice");
    result.SetReal(0);
    const double goal = Real(Arg(argc, argv, 0)) + 1;
    I(self, var::unum)->SetReal(goal);
    I(self, var::unlockType)->SetReal(1);
    I(self, var::unlockSprite)->SetReal(0);
    int32_t style = 0;
    for (int32_t n = 1; n <= kGoalCount; ++n)
        if (StyleOfGoal(n) > 0 && Equal(R(goal), R(n))) style = StyleOfGoal(n);
    if (style == 0) {
        SValue* palettes = G(var::shaderArUnlocked);
        palettes->SetReal(Real(*palettes) + 1);
        return result;
    }
    I(self, var::unlockType)->SetReal(0);
    const SValue key = SValue::String("styleName") + Call(self, other, func::string, {R(style)});
    *I(self, var::unlockName) = Run(vnx_Script_langString, self, other, {key});
    I(self, var::unlockSprite)->SetReal(kStylePreviews[style].run);
    return result;
}
