// What the trigger lines and areas share: the first touch arms a 5-frame
// alarm and every touch holds the player's fall; that alarm starts the closing
// wipe and arms the member's own action.
#pragma once
#include "../scripts/LevelBuild.h"
#include "Variable/Variable_Main.h"

namespace gc {

inline void SetOnPlayers(int32_t slot, double value) {
    const SValue v = R(value);
    Variable_SetInstanceValueForTarget(game::object::objPlayer_n, slot, ARRAY_INDEX_NONE, &v);
}

inline void TriggerTouch(CInstance* self) {
    SValue* active = I(self, game::var::active);
    if (!Truth(*active)) BuiltinSet(self, game::builtin::alarm, 0, R(5));
    SetOnPlayers(game::var::ysp, 0);
    active->SetReal(1);
}

inline void TriggerWipe(CInstance* self, double frames) {
    LevelCreate(self, 0, 0, game::object::objTransDither);
    BuiltinSet(self, game::builtin::alarm, 1, R(frames));
}

// The line spans the room's width from its centre and limits the camera to
// 176 pixels above itself.
inline void LineCreate(CInstance* self) {
    I(self, game::var::active)->SetReal(0);
    BuiltinSet(self, game::builtin::x, ARRAY_INDEX_NONE, R(Real(BuiltinGet(self, game::builtin::room_width)) / 2));
    LevelCreate(self, Real(BuiltinGet(self, game::builtin::x)), Real(BuiltinGet(self, game::builtin::y)), game::object::roomEndSetter);
}

}  // namespace gc
