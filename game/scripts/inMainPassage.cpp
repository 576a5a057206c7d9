// 1 while the caller stands inside the shaft, between its side walls.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(inMainPassage) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_inMainPassage");
    const double x = B(self, builtin::x);
    result.SetReal(x > 160 && x < B(self, builtin::room_width) - 160 ? 1 : 0);
    return result;
}
