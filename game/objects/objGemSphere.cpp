// The gem sphere of the tutorial: every 10 points of damage flash it, at most
// once per 4 steps; mined out it opens into large and small gems and stops
// being solid.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

namespace {
// Hit points the sphere must lose for each flash and step toward opening.
constexpr double kPerReaction = 10;
}

void vnx_Object_objGemSphere_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objGemSphere_Create_0");
    *I(self, var::material) = SValue::String("rock");
    BSet(self, builtin::image_speed, 0);
    // With 30 hit points, three reactions of 10 bring prvWallHp to 0 and open the sphere.
    Set(self, var::wallHp, 30);
    Set(self, var::prvWallHp, V(self, var::wallHp));
    for (int32_t slot : {var::destroyed, var::flashing, var::opened}) Set(self, slot, 0);
}

void vnx_Object_objGemSphere_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objGemSphere_Alarm_0");
    // Once opened the image stays at frame 2 instead of going back to 0.
    if (T(self, var::opened)) return;
    BSet(self, builtin::image_index, 0);
    Set(self, var::flashing, 0);
}

void vnx_Object_objGemSphere_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objGemSphere_Step_0");
    const double x = XOf(self), y = YOf(self);
    if (T(self, var::destroyed)) {
        // The opened flag makes the opening run only once, even though destroyed stays set.
        if (T(self, var::opened)) return;
        Set(self, var::opened, 1);
        PlaySound(self, sound::sndCaseBreak, 85, 0, 1);
        BSet(self, builtin::image_index, 2);
        // With no mask the sphere stops being solid.
        BSet(self, builtin::mask_index, sprite::noMask);
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(3), R(0), R(5)});
        for (int n = 0; n < 9; ++n) level::ThrowGem(self, {-2, 2, -4, -1, 10, 1});
        for (int n = 0; n < 10; ++n) level::ThrowGem(self, {-2, 2, -4, -1});
        return;
    }
    // Only one reaction per flash: dropping from 30 to 5 at once flashes with prvWallHp going to
    // 20, then to 10 after the flash ends, then stops until wallHp reaches 0.
    if (AtLeast(V(self, var::prvWallHp), V(self, var::wallHp) + kPerReaction) && !T(self, var::flashing)) {
        BSet(self, builtin::image_index, 1);
        SetAlarm(self, 0, 4);
        Set(self, var::flashing, 1);
        PlaySound(self, sound::sndCaseDamage, 50, 0, 1);
        Set(self, var::prvWallHp, V(self, var::prvWallHp) - kPerReaction);
        if (!Greater(V(self, var::prvWallHp), 0)) Set(self, var::destroyed, 1);
    }
}
