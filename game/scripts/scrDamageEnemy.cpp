// A bullet or explosion (self) hurts the enemy it collided with (other) and
// stuns it, with a one-step hit-stop.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(momentDelay);

GAME_SCRIPT(scrDamageEnemy) {
    Trace trace("vnx_Script_scrDamageEnemy");
    result.SetReal(0);
    if (other) {
        SValue* hp = I(other, var::ehp);
        hp->SetReal(Real(*hp) - Real(Arg(argc, argv, 0)));
        I(other, var::damageStun)->SetReal(1);
    }
    Run(vnx_Script_momentDelay, self, other);
    return result;
}
