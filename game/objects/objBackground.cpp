// A backdrop that rides view 0 at a fifth of its vertical scroll.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

void vnx_Object_objBackground_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objBackground_Step_0");
    const SValue top = Run(vnx_Script___view_get, self, other, {R(1), R(0)});
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(Real(top) / 5));
}

void vnx_Object_objBackground_Draw_0(CInstance*, CInstance*) {}
