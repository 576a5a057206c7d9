// The wall frame of a cell by its four neighbours of the given object or
// instance: 1 above, 2 right, 4 below, 8 left, summed into the caller's image.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(autoTileImage) {
    (void)other;
    Trace trace("vnx_Script_autoTileImage");
    *I(self, var::checkTarget) = Arg(argc, argv, 0);
    SValue* i = I(self, var::i);
    i->SetReal(0);
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    const double cells[4][3] = {{0, -16, 1}, {16, 0, 2}, {0, 16, 4}, {-16, 0, 8}};
    for (const auto& c : cells) {
        const SValue meets = Call(self, self, func::place_meeting, {R(x + c[0]), R(y + c[1]), *I(self, var::checkTarget)});
        if (Truth(meets)) i->SetReal(Real(*i) + c[2]);
    }
    BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, *i);
    result.SetReal(0);
    return result;
}
