// A diagnostic overlay: the raw state of the first three touches and of the
// mouse, twelve lines in the GUI layer from 80 pixels left of its edge.
#include "../scripts/GameCode.h"
#include "../scripts/LeftAligned.h"

using namespace gc;
using namespace game;

void vnx_Object_debugPrint_Draw_64(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_debugPrint_Draw_64");
    const LeftAligned leftEdge(self, other);  // the lines start at xplacement
    Call(self, other, func::draw_set_valign, {R(0)});
    Call(self, other, func::draw_set_colour, {R(0xFFFFFF)});
    SValue* left = I(self, var::xplacement);
    left->SetReal(-80);
    auto line = [&](double y, const SValue& value) {
        const SValue text = Call(self, other, func::string_hash_to_newline, {Call(self, other, func::string, {value})});
        Call(self, other, func::draw_text, {*left, R(y), text});
    };
    for (int touch = 0; touch < 3; ++touch) {
        const double y = 32.0 * touch;
        line(y, Call(self, other, func::device_mouse_check_button, {R(touch), R(-1)}));
        line(y + 8, Call(self, other, func::device_mouse_x_to_gui, {R(touch)}));
        line(y + 16, Call(self, other, func::device_mouse_y_to_gui, {R(touch)}));
    }
    line(96, Call(self, other, func::mouse_check_button, {R(-1)}));
    const double viewX = Real(Run(vnx_Script___view_get, self, other, {R(0), R(0)}));
    const double viewY = Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
    line(104, R(Real(BuiltinGet(self, builtin::mouse_x)) - viewX));
    line(112, R(Real(BuiltinGet(self, builtin::mouse_y)) - viewY));
}
