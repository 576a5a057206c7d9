// The night sky behind the surface: anchored at x 120, it follows the view
// at 1/1.2 of its horizontal motion and keeps near the view's middle.
#include <cmath>

#include "SceneryCode.h"

using namespace scenery;

void vnx_Object_objBgNightsky_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objBgNightsky_Create_0");
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(120));
    I(self, var::xx)->SetReal(120);
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
}

void vnx_Object_objBgNightsky_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBgNightsky_Step_0");
    const double vx = Real(Run(vnx_Script___view_get, self, other, {R(0), R(0)}));
    const double vy = Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(std::floor(Real(*I(self, var::xx)) + vx / 1.2)));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(std::floor((vy + Real(*G(var::g_cameraHeight)) / 2) / 1.1)));
}
