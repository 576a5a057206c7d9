// The closing wipe: a dithered band from just above the view slides down
// until it covers it, with a sound, and stays until the room ends.
#include "../scripts/LevelBuild.h"

using namespace gc;
using namespace game;

namespace {
double View(CInstance* self, double property) { return Real(Run(vnx_Script___view_get, self, self, {R(property), R(0)})); }
}  // namespace

void vnx_Object_objTransDither_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTransDither_Create_0");
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(View(self, 0) + 80));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(View(self, 1) - 100));
    BuiltinSet(self, builtin::alarm, 0, R(15));
}

void vnx_Object_objTransDither_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTransDither_Alarm_0");
    Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxDissipate), R(80), R(0), R(1), SValue::String("UI")});
}

void vnx_Object_objTransDither_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTransDither_Step_0");
    const double y = Real(BuiltinGet(self, builtin::y));
    if (y < View(self, 1) + View(self, 3)) BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(y + 8));
}

void vnx_Object_objTransDither_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTransDither_Draw_0");
    Run(vnx_Script_drawOnSurface, self, other, {*G(var::surfaceFx)});
}
