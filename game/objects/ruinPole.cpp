// A ruined pole: a one-way platform on any of its frames, sunk 0 to 56
// pixels into the ground.
#include "SceneryCode.h"

using namespace scenery;

void vnx_Object_ruinPole_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_ruinPole_Create_0");
    StillOnRandomFrame(self);
    Material(self, "thin");
    const double sink = Real(Call(self, nullptr, func::irandom, {R(56)}));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(Real(BuiltinGet(self, builtin::y)) + sink));
}
