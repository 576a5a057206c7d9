// An enemy (self) loses hit points; no bound here, its own Step judges death.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDamageToEnemy) {
    (void)other;
    Trace trace("vnx_Script_scrDamageToEnemy");
    result.SetReal(0);
    SValue* hp = I(self, var::ehp);
    hp->SetReal(Real(*hp) - Real(Arg(argc, argv, 0)));
    return result;
}
