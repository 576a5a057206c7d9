// Drawing state every room starts from: layers draw at a forced depth 0 and
// the drawing colour is black.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(__init_global) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script___init_global");
    result.SetReal(0);
    Call(self, other, func::layer_force_draw_depth, {R(1), R(0)});
    Call(self, other, func::draw_set_colour, {R(0)});
    return result;
}
