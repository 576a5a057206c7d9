// An enemy died: one more kill in the combo and the run, the music cue of the
// level (once per level) and a one-step hit-stop.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(gunshotStop);
GAME_SCRIPT(momentDelay);
GAME_SCRIPT(levelBeginCue);

GAME_SCRIPT(scrEnemyDeath) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrEnemyDeath");
    result.SetReal(0);
    G(var::comboCount)->SetReal(Real(*G(var::comboCount)) + 1);
    Run(vnx_Script_gunshotStop, self, other);
    G(var::killCount)->SetReal(Real(*G(var::killCount)) + 1);
    G(var::achNoKill)->SetReal(0);
    Run(vnx_Script_momentDelay, self, other);
    Run(vnx_Script_levelBeginCue, self, other);
    return result;
}
