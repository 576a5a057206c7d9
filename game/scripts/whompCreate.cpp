// Starts the pulsing extrusion of a text line: its phase at 0.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(whompCreate) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_whompCreate");
    I(self, var::time)->SetReal(0);
    result.SetReal(0);
    return result;
}
