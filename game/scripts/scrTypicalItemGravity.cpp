// One step of a falling item among solids: gravity, a wall bounce keeping
// 70 % of the speed, a ceiling that stops the rise, and a landing that ends
// exactly on the floor (grounded once the floor is one pixel below).
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrTypicalItemGravity) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrTypicalItemGravity");
    result.SetReal(0);
    Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
    const double x = B(self, builtin::x);
    const double y = B(self, builtin::y);
    if (Meets(self, x + V(self, var::xsp), y, object::sParentSolid)) {
        Set(self, var::xsp, -V(self, var::xsp));
        Set(self, var::xsp, V(self, var::xsp) * 0.7);
    }
    if (Meets(self, x, y + V(self, var::ysp), object::sParentSolid)) {
        if (!Greater(V(self, var::ysp), 0)) {
            Set(self, var::ysp, 0);
        } else if (Meets(self, x, y + 1, object::sParentSolid)) {
            Set(self, var::ysp, 0);
            Set(self, var::grounded, 1);
        } else {
            trace.Line(12);
            Set(self, var::coldis, 0);
            Set(self, var::i, 1);
            while (!Meets(self, x, y + V(self, var::i), object::sParentSolid)) {
                Set(self, var::coldis, V(self, var::coldis) + 1);
                Set(self, var::i, V(self, var::i) + 1);
                if (Greater(V(self, var::i), 16)) break;
            }
            Set(self, var::ysp, V(self, var::coldis));
        }
    }
    if (T(self, var::grounded)) Set(self, var::xsp, 0);
    BSet(self, builtin::x, B(self, builtin::x) + V(self, var::xsp));
    BSet(self, builtin::y, B(self, builtin::y) + V(self, var::ysp));
    BSet(self, builtin::y, Round(B(self, builtin::y)));
    return result;
}
