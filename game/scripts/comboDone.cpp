// The player landed (or the final boss calls it): from 5 kills the reward
// text and a one-step hit-stop; the best combo of the run and the record are
// kept, the record written to the save file only when it rises; the combo
// starts again from 0.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(momentDelay);
GAME_SCRIPT(steamAchGet);

GAME_SCRIPT(comboDone) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_comboDone");
    result.SetReal(0);
    SValue* combo = G(var::comboCount);
    if (Real(*combo) >= 5) {
        trace.Line(3);
        const double top = Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
        Run(vnx_Script_instance_create, self, other, {*I(self, var::xx), R(top + 128), R(object::comboRewardText)});
        Run(vnx_Script_momentDelay, self, other);
        if (Real(*combo) >= 10) {
            Run(vnx_Script_steamAchGet, self, other, {R(4)});
            if (Real(*combo) >= 30) {
                Run(vnx_Script_steamAchGet, self, other, {R(5)});
                if (Real(*combo) >= 100) Run(vnx_Script_steamAchGet, self, other, {R(14)});
            }
        }
    }
    if (Real(*combo) > Real(*G(var::highCombo))) *G(var::highCombo) = *combo;
    if (Real(*G(var::highCombo)) > Real(*G(var::recordMaxCombo))) {
        trace.Line(12);
        *G(var::recordMaxCombo) = *G(var::highCombo);
        Call(self, other, func::ini_open, {SValue::String("save.ini")});
        Call(self, other, func::ini_write_real, {SValue::String("stats"), SValue::String("recordMaxCombo"), *G(var::recordMaxCombo)});
        Call(self, other, func::ini_close);
    }
    combo->SetReal(0);
    return result;
}
