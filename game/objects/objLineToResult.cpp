// The level exit: a line across the shaft with the exit's time field below it.
// The first live touch freezes the player and its input; the screen closes
// and the result screen follows. A dead player falls through.
#include "TriggerLine.h"
#include "Function/Function_Math.h"

using namespace gc;
using namespace game;

void vnx_Object_objLineToResult_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objLineToResult_Create_0");
    event_inherited_native(self, other);
    LevelCreate(self, Real(BuiltinGet(self, builtin::x)), Real(BuiltinGet(self, builtin::y)) + 32, object::goalTimeField);
}

void vnx_Object_objLineToResult_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SValue* active = I(self, var::active);
    if (Truth(*G(var::death)) || Truth(*active)) return;
    BuiltinSet(self, builtin::alarm, 0, R(5));
    SetOnPlayers(var::goalStop, 1);
    G(var::noControl)->SetReal(1);
    active->SetReal(1);
}

void vnx_Object_objLineToResult_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objLineToResult_Alarm_1");
    Call(self, other, func::room_goto, {R(room::rmResult)});
}
