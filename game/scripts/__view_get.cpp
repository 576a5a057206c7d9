// View properties by their old numbers: 0-9 read the view's camera, 10-16 the
// view itself; any other number answers -1 without asking anything.
#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

// Indexed by property 0 to 9; each getter is asked of the view's camera, not of the view number.
constexpr int32_t kCameraGetters[10] = {func::camera_get_view_x,        func::camera_get_view_y,
                                        func::camera_get_view_width,    func::camera_get_view_height,
                                        func::camera_get_view_angle,    func::camera_get_view_border_x,
                                        func::camera_get_view_border_y, func::camera_get_view_speed_x,
                                        func::camera_get_view_speed_y,  func::camera_get_view_target};
// Indexed by property minus 10, so property 12 calls view_get_yport; these getters take the view
// number itself.
constexpr int32_t kViewGetters[7] = {func::view_get_visible, func::view_get_xport, func::view_get_yport, func::view_get_wport,
                                     func::view_get_hport,   func::view_get_camera, func::view_get_surface_id};

}  // namespace

GAME_SCRIPT(__view_get) {
    Trace trace("vnx_Script___view_get");
    result.SetReal(0);
    const SValue none;
    // A missing argument is read as a default value instead of reaching past argv.
    const SValue& property = argc > 0 ? *argv[0] : none;
    const SValue& view = argc > 1 ? *argv[1] : none;
    // The property is matched by Equal against each whole number from 0 to 16 rather than
    // converted, so a value such as 2.5 matches none and falls through to -1.
    for (int32_t p = 0; p <= 16; ++p) {
        if (!Equal(property, R(p))) continue;
        if (p < 10) {
            const SValue camera = Call(self, other, func::view_get_camera, {view});
            result = Call(self, other, kCameraGetters[p], {camera});
        } else {
            result = Call(self, other, kViewGetters[p - 10], {view});
        }
        return result;
    }
    result.SetReal(-1);
    return result;
}
