// What the player's routines and the input scripts share beyond GameCode.h:
// numbers of instance and global variables, built-in variables by name,
// collision tests, instance creation and work on every instance of an object.
#pragma once
#include <cmath>

#include "Function/Function_Math.h"
#include "GameCode.h"

GAME_SCRIPT(soundPlay);
GAME_SCRIPT(soundLand);
GAME_SCRIPT(soundFootstep);
GAME_SCRIPT(levelBeginCue);
GAME_SCRIPT(scrRecharge);
GAME_SCRIPT(comboDone);
GAME_SCRIPT(saveStats);
GAME_SCRIPT(styleUpdate);
GAME_SCRIPT(styleSet);
GAME_SCRIPT(loadCheck);
GAME_SCRIPT(groundPlayerSet);
GAME_SCRIPT(scrSpawnCamera);
GAME_SCRIPT(scrPlayerInit);
GAME_SCRIPT(scrGravity_n);
GAME_SCRIPT(scrCheckInWater);
GAME_SCRIPT(scrPlMovement);
GAME_SCRIPT(scrWallCol);
GAME_SCRIPT(scrCheckCollisionWith);
GAME_SCRIPT(scrPlayerPlatformCollision);
GAME_SCRIPT(scrUpButtonFunctions);
GAME_SCRIPT(scrJump);
GAME_SCRIPT(scrFjump);
GAME_SCRIPT(scrPlayerShootN);
GAME_SCRIPT(scrBurstFire);
GAME_SCRIPT(playerSpriteControl);
GAME_SCRIPT(scrAimControl);
GAME_SCRIPT(playerDraw);
GAME_SCRIPT(emitSmoke);
GAME_SCRIPT(scrTimeShard);
GAME_SCRIPT(scrSShake);
GAME_SCRIPT(bgmDuck);
GAME_SCRIPT(scrDmgCalcFxPlayer);
GAME_SCRIPT(scrEffectSpawn);
GAME_SCRIPT(scrTypicalDamage);
GAME_SCRIPT(gainHp);
GAME_SCRIPT(scrFxNol);
GAME_SCRIPT(scrNextLevel);
GAME_SCRIPT(surfaceSet);
GAME_SCRIPT(surfaceReset);
GAME_SCRIPT(scrTouchButtonsBegin);
GAME_SCRIPT(scrControlInput);
GAME_SCRIPT(scrControlInputMobile);

namespace gc {

constexpr double kNoone = -4;

// The rounding of the runtime's round: halves go to the even neighbour.
inline double Round(double x) { return std::fabs(x) < 9.2233720368547758e18 ? double(std::llrint(x)) : x; }
inline double Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
// a >= b and a < b with the runtime's tolerance for reals.
inline bool AtLeast(double a, double b) { return a - b >= -g_CompareEpsilon; }
inline bool Same(double a, double b) { return std::fabs(a - b) <= g_CompareEpsilon; }

inline double V(CInstance* self, int32_t slot) { return Real(*I(self, slot)); }
inline bool T(CInstance* self, int32_t slot) { return Truth(*I(self, slot)); }
inline void Set(CInstance* self, int32_t slot, double v) { I(self, slot)->SetReal(v); }
inline double GV(int32_t slot) { return Real(*G(slot)); }
inline bool GT(int32_t slot) { return Truth(*G(slot)); }
inline void GSet(int32_t slot, double v) { G(slot)->SetReal(v); }

inline double B(CInstance* self, int32_t ref) { return Real(BuiltinGet(self, ref)); }
inline void BSet(CInstance* self, int32_t ref, double v) { BuiltinSet(self, ref, ARRAY_INDEX_NONE, R(v)); }
inline void SetAlarm(CInstance* self, int32_t alarm, double steps) { BuiltinSet(self, game::builtin::alarm, alarm, R(steps)); }

// place_meeting(x, y, object) of the calling instance.
inline bool Meets(CInstance* self, double x, double y, int32_t object) {
    return Truth(Call(self, self, game::func::place_meeting, {R(x), R(y), R(object)}));
}
// target.slot = value; a write through noone or to a gone instance is dropped.
inline void SetOn(const SValue& target, int32_t slot, const SValue& value) {
    Variable_SetInstanceValueForTarget(int32_t(Real(target)), slot, ARRAY_INDEX_NONE, &value);
}
// target.slot, with the runtime's error when the target has no instance.
inline SValue GetOn(double target, int32_t slot) {
    SValue out;
    Variable_GetOnTargetOrError(int32_t(target), 100000 + slot, ARRAY_INDEX_NONE, &out);
    return out;
}
inline SValue BuiltinOn(double target, int32_t ref) {
    SValue out;
    Variable_GetOnTargetOrError(int32_t(target), Game_VariableList()[ref]->id, ARRAY_INDEX_NONE, &out);
    return out;
}

// with (target) { body(instance) }: every instance of an object, or one id.
template <typename Body>
void With(CInstance* self, CInstance* other, double target, Body body) {
    CInstance* s = self;
    CInstance* o = other;
    SWithIterator with;
    if (with.Begin(&s, &o, int32_t(target)) > 0) {
        do body(s);
        while (with.Next(&s, &o));
    }
    with.End(&s, &o);
}

// soundPlay(sound, priority, loop, cut) and its result.
inline SValue PlaySound(CInstance* self, int32_t sound, double priority, double loop, double cut) {
    return Run(vnx_Script_soundPlay, self, self, {R(sound), R(priority), R(loop), R(cut)});
}
inline SValue PlaySoundOL(CInstance* self, const SValue& sound, double priority, double loop, double cut, const char* channel) {
    return Run(vnx_Script_soundPlayOL, self, self, {sound, R(priority), R(loop), R(cut), SValue::String(channel)});
}
inline bool IsPlaying(CInstance* self, const SValue& sound) {
    return Truth(Call(self, self, game::func::audio_is_playing, {sound}));
}

}  // namespace gc

// The contact mover of scrCheckCollisionWith; with stopAtWalls, the platform
// variant whose diagonal step also stops where a wall would be met.
void Player_ContactMove(CInstance* self, int32_t target, bool stopAtWalls);

// Reads gamepad device's buttons and left stick into the pad flags (the
// shared part of the desktop and mobile merges).
void Player_ReadGamepad(CInstance* self, CInstance* other, double device);

// The touch button layouts of the controller.
enum { kLayoutPhone, kLayoutLandscape, kLayoutPortrait, kLayoutAndroidTablet };
void Player_TouchLayout(CInstance* self, int layout);

// Draws the three touch buttons at the controller's buttonsy.
void Player_DrawTouchButtons(CInstance* self, CInstance* other, double leftx, double rightx, double upx, bool wholeFlag);
