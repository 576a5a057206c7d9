// What the explosions share: the damage of their collision events inside
// their damage window, once per target through the hit memory.
#pragma once
#include "../scripts/WeaponCode.h"

namespace blast {

using namespace gc;
using namespace game;

// Whether the explosion damages now: the start threshold passed (when it has
// one) and the end threshold not yet.
inline bool Damaging(CInstance* self, bool hasStart) {
    return (!hasStart || Same(V(self, var::damageStart), 1)) && Same(V(self, var::damageEnd), 0);
}

inline void HitThing(CInstance* self, CInstance* other) {
    Run(vnx_Script_hitIgnoreCheck, self, other, {R(other->id)});
    if (!Same(V(self, var::hitIgnore), 0) || !Greater(V(other, var::objHp), 0)) return;
    Set(other, var::objHp, V(other, var::objHp) - V(self, var::bdmg));
    Run(vnx_Script_scrFlashballfx, self, other, {R(XOf(self)), R(YOf(self)), R(1), R(0), R(0)});
}

inline void HitWall(CInstance* self, CInstance* other) {
    Run(vnx_Script_hitIgnoreCheck, self, other, {R(other->id)});
    if (Same(V(self, var::hitIgnore), 0) && Greater(V(other, var::wallHp), 0))
        Set(other, var::wallHp, V(other, var::wallHp) - V(self, var::bdmg));
}

// The common start: damage, flags, shake, sound and hit-stop.
inline void Begin(CInstance* self, CInstance* other, double startFrame, double endFrame) {
    event_inherited_native(self, other);
    Set(self, var::bdmg, 50);
    Set(self, var::bConsistent, 1);
    Set(self, var::bWave, 1);
    Set(self, var::allSet, 1);
    Set(self, var::damageStart, 0);
    Set(self, var::damageStartFrame, startFrame);
    Set(self, var::damageEnd, 0);
    Set(self, var::damageEndFrame, endFrame);
    Run(vnx_Script_scrSShake, self, other, {R(6), R(8)});
    PlaySoundOL(self, Pick(self, {R(sound::sfxEnmExplode1), R(sound::sfxEnmExplode2), R(sound::sfxEnmExplode3)}), 60, 0, 1, "gunwall");
    Run(vnx_Script_momentDelay, self, other);
}

// The step of the kind that holds its frame during the time stop.
inline void Step(CInstance* self, CInstance* other) {
    const double frame = B(self, builtin::image_index);
    if (Greater(frame, V(self, var::damageStartFrame))) Set(self, var::damageStart, 1);
    if (Greater(frame, V(self, var::damageEndFrame))) Set(self, var::damageEnd, 1);
    BSet(self, builtin::image_speed, TimeFlows(self, other) ? V(self, var::imgSp) : 0);
}

}  // namespace blast
