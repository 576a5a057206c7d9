// The gem block of the shaft: every 3 points of damage it takes flash it and
// drop a small gem, at most one reaction per 4 steps so no damage is lost;
// mined out it bursts into large gems and stays as a broken, maskless block.
// Between hits it glints and sparkles.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

namespace {
// Each flash-and-gem reaction uses up 3 points of the tracked wall health.
constexpr double kPerReaction = 3;
}

void vnx_Object_gemChunk_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gemChunk_Create_0");
    *I(self, var::material) = SValue::String("rock");
    BSet(self, builtin::image_speed, 0);
    // prvWallHp follows wallHp in steps of 3, so 30 health gives 10 reactions before the block
    // breaks.
    Set(self, var::wallHp, 30);
    Set(self, var::prvWallHp, V(self, var::wallHp));
    for (int32_t slot : {var::destroyed, var::flashing, var::opened}) Set(self, slot, 0);
    // Alarm 1 times the next sparkle (30 to 60 steps) and alarm 2 the next glint (180 to 360
    // steps).
    SetAlarm(self, 1, level::IRandomRange(self, 30, 60));
    SetAlarm(self, 2, level::IRandomRange(self, 180, 360));
}

void vnx_Object_gemChunk_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gemChunk_Alarm_0");
    // An opened block keeps its broken sprite, so a flash timer that is still pending does not
    // restore the whole one.
    if (T(self, var::opened)) return;
    BSet(self, builtin::sprite_index, sprite::sprGemChunk);
    BSet(self, builtin::image_index, 0);
    Set(self, var::flashing, 0);
}

void vnx_Object_gemChunk_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gemChunk_Alarm_1");
    // The sparkle appears 14 to 16 pixels to one side and 0 to 16 pixels above the block's
    // position.
    const double x = XOf(self) + level::IRandomRange(self, 14, 16) * Real(Pick(self, {R(-1), R(1)}));
    const double y = YOf(self) + level::IRandomRange(self, -16, 0);
    const double look = Real(Pick(self, {R(sprite::sprChunkSparkle1), R(sprite::sprChunkSparkle2)}));
    level::MovingFx(self, x, y, int32_t(look), RandomRange(self, 0.1, 0.2), 0, 0);
    // Sparkles stop re-arming once the block is destroyed.
    if (!T(self, var::destroyed)) SetAlarm(self, 1, level::IRandomRange(self, 30, 60));
}

void vnx_Object_gemChunk_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gemChunk_Alarm_2");
    if (T(self, var::destroyed)) return;
    // This starts the glint animation. Other_7 stops it again at the animation's end.
    BSet(self, builtin::image_speed, 0.3);
    SetAlarm(self, 2, level::IRandomRange(self, 180, 360));
}

void vnx_Object_gemChunk_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gemChunk_Step_0");
    const double x = XOf(self), y = YOf(self);
    // A destroyed block is held on frame 1 every step. opened makes the burst below happen only
    // once.
    if (T(self, var::destroyed)) {
        BSet(self, builtin::image_index, 1);
        if (T(self, var::opened)) return;
        Set(self, var::opened, 1);
        PlaySound(self, sound::sfxGemChunkBreak, 85, 0, 1);
        BSet(self, builtin::sprite_index, sprite::sprGemChunkBreak);
        BSet(self, builtin::image_index, 1);
        // The burst clears the collision mask, so the broken block no longer blocks.
        BSet(self, builtin::mask_index, sprite::noMask);
        level::MovingFx(self, x, y, sprite::sprSuperFlash, 0.7, 0, 0);
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(3), R(0), R(5)});
        const bool low = GT(var::lowSpec);
        // The burst throws 5 gems on low spec and 10 otherwise, and the low-spec throws differ in
        // one parameter, 20 instead of 10.
        for (int n = 0; n < (low ? 5 : 10); ++n) level::ThrowGem(self, {-2.5, 2.5, -2, -1, low ? 20.0 : 10.0, 1});
        return;
    }
    // This reacts once per queued 3 points of damage, waiting for the 4-step flash to end. For
    // example, if wallHp drops from 30 to 23, prv 30 ≥ 26 gives a reaction and prv becomes 27.
    // After the flash, 27 ≥ 26 gives another and prv becomes 24, and then 24 < 26 waits for more
    // damage.
    if (AtLeast(V(self, var::prvWallHp), V(self, var::wallHp) + kPerReaction) && !T(self, var::flashing)) {
        BSet(self, builtin::sprite_index, sprite::sprGemChunkBreak);
        BSet(self, builtin::image_index, 0);
        SetAlarm(self, 0, 4);
        Set(self, var::flashing, 1);
        level::ThrowGem(self, {-2, 2, -2.5, -1});
        PlaySound(self, sound::sfxGemChunkHit, 50, 0, 1);
        Set(self, var::prvWallHp, V(self, var::prvWallHp) - kPerReaction);
        // When prvWallHp reaches 0 or less the block is marked destroyed, and the burst happens on
        // the next Step.
        if (!Greater(V(self, var::prvWallHp), 0)) Set(self, var::destroyed, 1);
    }
}

// The glint plays once and rests.
void vnx_Object_gemChunk_Other_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gemChunk_Other_7");
    // Setting the speed to 0 stops the glint, and alarm 2 starts it again later.
    BSet(self, builtin::image_speed, 0);
}
