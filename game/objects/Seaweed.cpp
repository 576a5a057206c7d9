// A tuft of water weed in one of three looks, swaying slowly, drawn on the
// effect surface.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Seaweed_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Seaweed_Create_0");
    BSet(self, builtin::sprite_index, Real(Pick(self, {R(sprite::sprCweed1), R(sprite::sprCweed2), R(sprite::sprCweed3)})));
    BSet(self, builtin::image_xscale, Real(Pick(self, {R(-1), R(1)})));
    // A random start frame and a speed from 0.05 to 0.1 keep neighbouring tufts out of step.
    BSet(self, builtin::image_index, RandomInt(self, 3));
    BSet(self, builtin::image_speed, RandomRange(self, 0.05, 0.1));
    const double shift = RandomInt(self, 4);
    // x is moved by RandomInt(4) pixels in a random direction, so tufts placed alike do not line
    // up.
    BSet(self, builtin::x, XOf(self) + shift * Real(Pick(self, {R(-1), R(1)})));
}

void vnx_Object_Seaweed_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Seaweed_Step_2");
    // scrOutofview runs on every step.
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_Seaweed_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Seaweed_Draw_0");
    Run(vnx_Script_drawFx, self, other);
}
