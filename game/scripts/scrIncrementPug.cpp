// Raises the flag of an upgrade id by one (pugnum keeps the id); ids whose
// upgrade has no flag, and every other number, change nothing.
#include "UpgradeFlags.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrIncrementPug) {
    Trace trace("vnx_Script_scrIncrementPug");
    result.SetReal(0);
    SValue* number = I(self, var::pugnum);
    *number = Arg(argc, argv, 0);
    for (int32_t id = 0; id < int32_t(std::size(kFlagOfUpgrade)); ++id) {
        if (!Equal(*number, R(id))) continue;
        if (kFlagOfUpgrade[id] >= 0) {
            SValue* flag = G(kFlagOfUpgrade[id]);
            flag->SetReal(Real(*flag) + 1);
        }
        break;
    }
    (void)other;
    return result;
}
