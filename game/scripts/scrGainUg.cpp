// Gains one row of the upgrade table: counted (and its flag raised, and its
// place in the run's order kept for upgrades) while below its maximum, else
// paid out as 100 gems; the apple, youth, super charge and sudden fortune
// rows also act at once. Shop items are only counted here; the controller
// spends them.
#include "Code/Code_Convert.h"
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrIncrementPug);
GAME_SCRIPT(gainHp);
GAME_SCRIPT(soundPlay);

namespace {
void Add(int32_t slot, double amount) { G(slot)->SetReal(Real(*G(slot)) + amount); }
}  // namespace

GAME_SCRIPT(scrGainUg) {
    Trace trace("vnx_Script_scrGainUg");
    result.SetReal(0);
    SValue* t = I(self, var::t);
    *t = Arg(argc, argv, 0);
    const SValue id = *t;
    // A row lies at id * 32000; an id beyond the array's reach has no row to count.
    const double row = Real(id);
    SValue* ug = G(var::ug);
    bool counted = false;
    if (row >= 0 && row < 67000) {
        const int32_t base = int32_t(row) * 32000;
        const SValue held = At(ug, base + 1);
        const SValue maximum = At(ug, base + 4);
        if (Value_Compare(held, maximum, 0, g_CompareEpsilon) < 0) {
            SetAt(ug, base + 1, R(Real(held) + 1));
            Run(vnx_Script_scrIncrementPug, self, other, {id});
            if (Less(row, 100)) {
                trace.Line(8);
                Add(var::ugHave, 1);
                SetAt(G(var::ugOrder), Real_TruncToInt32(Real(*G(var::ugHave))), id);
            }
            counted = true;
        }
    }
    if (!counted) Add(var::currency, 100);
    if (Equal(id, R(13))) Run(vnx_Script_gainHp, self, other, {R(4)});
    if (Equal(id, R(6))) Run(vnx_Script_gainHp, self, other, {R(1)});
    if (Equal(id, R(19))) {
        Add(var::ammo, 4);
        *G(var::stammo) = *G(var::ammo);
    }
    if (Equal(id, R(21))) {
        trace.Line(20);
        Add(var::currency, 400);
        Add(var::gameGem, 400);
        Run(vnx_Script_soundPlay, self, other, {R(sound::sfxGemGet), R(60), R(0), R(1)});
    }
    return result;
}
