// An invisible gun: six fast laser shots straight down, one a step, all at
// one small random tilt, then it is gone.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletlaserEmitter_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletlaserEmitter_Create_0");
    Set(self, var::emitTimer, 1);
    SetAlarm(self, 0, V(self, var::emitTimer));
    Set(self, var::emitAmt, 5);
    Set(self, var::emitted, 0);
    Set(self, var::angRand, RandomRange(self, -2, 2));
}

void vnx_Object_bulletlaserEmitter_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletlaserEmitter_Alarm_0");
    SValue* shot = I(self, var::myBullet);
    *shot = Create(self, XOf(self), YOf(self), object::bulletDrone);
    SetOn(*shot, var::bDir, R(270 + V(self, var::angRand)));
    SetOn(*shot, var::bSpeed, R(16));
    SetOn(*shot, var::bdmg, R(5));
    if (CInstance* bullet = Inst(*shot)) BSet(bullet, builtin::sprite_index, sprite::sprBulLaser);
    if (Less(V(self, var::emitted), V(self, var::emitAmt))) SetAlarm(self, 0, V(self, var::emitTimer));
    else DestroySelf(self, other);
    Set(self, var::emitted, V(self, var::emitted) + 1);
}
