// The well into the shaft: a black shaft under it, a rim of invisible walls
// with a 64-pixel opening, and the game's title above the opening.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

namespace {
// The rim: 32 pixels on each side of the opening.
void Rim(CInstance* self) {
    const double x = Real(BuiltinGet(self, builtin::x)), y = Real(BuiltinGet(self, builtin::y));
    for (double dx : {0.0, 16.0, 96.0, 112.0}) Create(self, x + dx, y, object::objInvisWall);
}
}  // namespace

void vnx_Object_objWell_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objWell_Create_0");
    Rim(self);
    Create(self, Real(BuiltinGet(self, builtin::x)) + 56, Real(BuiltinGet(self, builtin::y)) - 80, object::objTitle);
}

void vnx_Object_objWell_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objWell_Draw_0");
    const double x = Real(BuiltinGet(self, builtin::x)), y = Real(BuiltinGet(self, builtin::y));
    Call(self, other, func::draw_set_colour, {R(0)});
    Call(self, other, func::draw_rectangle, {R(x - 24), R(y + 64), R(x + 136), R(y + 1000), R(0)});
    Call(self, other, func::draw_self);
}

void vnx_Object_wellFill_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_wellFill_Create_0");
    Rim(self);
}
