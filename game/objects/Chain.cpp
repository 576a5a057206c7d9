// A hanging chain: at its first step it measures up to the ceiling (176
// pixels at most) and draws a link every 16 pixels of that; with no wall
// below it shows its free end.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Chain_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Chain_Create_0");
    Set(self, var::allSet, 0);
    Set(self, var::chainLength, 0);
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::image_index, 0);
}

void vnx_Object_Chain_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Chain_Step_0");
    const double x = XOf(self), y = YOf(self);
    if (!T(self, var::allSet)) {
        while (!Meets(self, x, y - V(self, var::chainLength), object::parentWall)) {
            Set(self, var::chainLength, V(self, var::chainLength) + 16);
            if (Greater(V(self, var::chainLength), 160)) break;
        }
        Set(self, var::allSet, 1);
    }
    if (!Meets(self, x, y + 16, object::parentWall)) BSet(self, builtin::image_index, 1);
}

void vnx_Object_Chain_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Chain_Draw_0");
    Call(self, other, func::draw_self);
    const SValue look = BuiltinGet(self, builtin::sprite_index);
    for (Set(self, var::i, 16); Less(V(self, var::i), V(self, var::chainLength)); Set(self, var::i, V(self, var::i) + 16))
        Call(self, other, func::draw_sprite, {look, R(0), R(XOf(self)), R(YOf(self) - V(self, var::i))});
}
