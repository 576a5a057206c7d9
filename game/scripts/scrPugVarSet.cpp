// Clears every upgrade flag; the upgrade table and its counts stay.
#include "UpgradeFlags.h"

using namespace gc;

GAME_SCRIPT(scrPugVarSet) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrPugVarSet");
    result.SetReal(0);
    ClearUpgradeFlags();
    return result;
}
