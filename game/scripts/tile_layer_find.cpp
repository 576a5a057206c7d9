// The first tile, over every layer at the depth in layer order and then in
// element order, whose area holds the point; right and bottom edges are
// outside, and a negative scale covers the area on the other side.
#include <utility>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(tile_layer_find) {
    Trace trace("vnx_Script_tile_layer_find");
    result.SetReal(0);
    SValue a[3];
    for (int i = 0; i < 3 && i < argc; ++i) a[i] = *argv[i];
    const double x = Real(a[1]);
    const double y = Real(a[2]);
    SValue layers = Call(self, other, func::layer_get_all);
    const int32_t n = Call(self, other, func::array_length_1d, {layers}).ToInt32();
    for (int32_t i = 0; i < n; ++i) {
        const SValue layer = At(&layers, i);
        if (!Equal(Call(self, other, func::layer_get_depth, {layer}), a[0])) continue;
        SValue elements = Call(self, other, func::layer_get_all_elements, {layer});
        const int32_t m = Call(self, other, func::array_length_1d, {elements}).ToInt32();
        for (int32_t j = 0; j < m; ++j) {
            const SValue element = At(&elements, j);
            if (!Equal(Call(self, other, func::layer_get_element_type, {element}), R(7))) continue;
            const double xs = Real(Call(self, other, func::layer_tile_get_xscale, {element}));
            const double ys = Real(Call(self, other, func::layer_tile_get_yscale, {element}));
            const double tx = Real(Call(self, other, func::layer_tile_get_x, {element}));
            const double ty = Real(Call(self, other, func::layer_tile_get_y, {element}));
            SValue region = Call(self, other, func::layer_tile_get_region, {element});
            double left = tx, right = tx + xs * Real(At(&region, 2));
            double top = ty, bottom = ty + ys * Real(At(&region, 3));
            if (left > right) std::swap(left, right);
            if (top > bottom) std::swap(top, bottom);
            if (left <= x && x < right && top <= y && y < bottom) {
                result = element;
                return result;
            }
        }
    }
    result.SetReal(-1);
    return result;
}
