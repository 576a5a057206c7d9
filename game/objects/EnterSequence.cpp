// The descent into the well: a falling sound, the camera's lower limit off,
// and the well's look-at point driven down ever faster until it passes 1000;
// 5 frames later the play menu.
#include "../scripts/LevelBuild.h"

using namespace gc;
using namespace game;

namespace {
CInstance* Found(CInstance* self, int32_t slot) { return Instance_IdMap.Find(I(self, slot)->ToInt32()); }
}  // namespace

void vnx_Object_EnterSequence_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_EnterSequence_Create_0");
    Run(vnx_Script_soundPlay, self, other, {R(sound::sfxFallingDown), R(80), R(0), R(1)});
    *I(self, var::myLocker) = Call(self, other, func::instance_find, {R(object::camLocker), R(0)});
    *I(self, var::myCam) = Call(self, other, func::instance_find, {R(object::parentCamera), R(0)});
    if (CInstance* camera = Found(self, var::myCam)) I(camera, var::roomEnd)->SetReal(-1);
    I(self, var::ysp)->SetReal(0);
    if (CInstance* locker = Found(self, var::myLocker)) BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, *I(locker, var::pointery));
    I(self, var::blackSet)->SetReal(0);
}

void vnx_Object_EnterSequence_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_EnterSequence_Step_0");
    SValue* speed = I(self, var::ysp);
    const double y = Real(BuiltinGet(self, builtin::y));
    if (y < 1000) BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(y + Real(*speed)));
    else if (!Truth(*I(self, var::blackSet))) {
        I(self, var::blackSet)->SetReal(1);
        BuiltinSet(self, builtin::alarm, 0, R(5));
    }
    speed->SetReal(Real(*speed) + 0.25);
    if (CInstance* locker = Found(self, var::myLocker)) *I(locker, var::pointery) = BuiltinGet(self, builtin::y);
}

void vnx_Object_EnterSequence_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_EnterSequence_Alarm_0");
    Call(self, other, func::room_goto, {R(room::rmPlayMenu)});
}

// Drawn nothing: the sequence only moves the camera's point.
void vnx_Object_EnterSequence_Draw_0(CInstance*, CInstance*) { Trace trace("vnx_Object_EnterSequence_Draw_0"); }
