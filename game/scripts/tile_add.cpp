// Adds a tile at a depth: onto the first listed layer of that depth, or onto a
// new layer made for it. Layers the runner made for instances are not listed,
// so a tile never lands on one.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(tile_add) {
    Trace trace("vnx_Script_tile_add");
    result.SetReal(0);
    SValue a[8];
    for (int i = 0; i < 8 && i < argc; ++i) a[i] = *argv[i];
    const SValue& background = a[0];
    const SValue& depth = a[7];
    const SValue layers = Call(self, other, func::layer_get_all);
    const int32_t n = Call(self, other, func::array_length_1d, {layers}).ToInt32();
    SValue layer = R(-1);
    SValue list = layers;
    for (int32_t i = 0; i < n; ++i) {
        const SValue candidate = At(&list, i);
        if (Equal(Call(self, other, func::layer_get_depth, {candidate}), depth)) {
            layer = candidate;
            break;
        }
    }
    if (Equal(layer, R(-1))) layer = Call(self, other, func::layer_create, {depth});
    result = Call(self, other, func::layer_tile_create, {layer, a[5], a[6], background, a[1], a[2], a[3], a[4]});
    return result;
}
