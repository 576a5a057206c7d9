// A text label placed in rooms, drawn centred with a black outline; the
// placement's creation code sets its text ("#" breaks the line).
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(scrDrawBorderTextBlack);

void vnx_Object_floatingText_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_floatingText_Create_0");
    // The title and nine empty lines until a creation code says otherwise.
    *I(self, var::text) = SValue::String("VARSK#########");
}

void vnx_Object_floatingText_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_floatingText_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_floatingText_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_floatingText_Draw_0");
    // The alignment stays centred for later text of the frame.
    Call(self, other, func::draw_set_halign, {R(1)});
    Run(vnx_Script_scrDrawBorderTextBlack, self, other,
        {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), *I(self, var::text)});
}
