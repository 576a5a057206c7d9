// The final boss's death flash: a red box with a white core that grows to the
// view's full height with a beam sound and shake, holds, then narrows away.
// It stays centred on the view, at its first height relative to the view.
#include "EndingCode.h"

GAME_SCRIPT(scrSShake);

using namespace gc;
using namespace game;

void vnx_Object_boxFlash_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_boxFlash_Create_0");
    // myy keeps the start height relative to the view at creation. Draw re-places the box from it
    // every frame, so the box follows the view.
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(vx + 80));
    const double myy = Real(BuiltinGet(self, builtin::ystart)) - vy;
    I(self, var::myy)->SetReal(myy);
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(vy + myy));
    I(self, var::xsize)->SetReal(90);
    I(self, var::ysize)->SetReal(0);
    I(self, var::yssp)->SetReal(0.01);
    I(self, var::phase)->SetReal(0);
    // The beam sound plays 3 steps after creation.
    ending::SetAlarm(self, 1, 3);
}

void vnx_Object_boxFlash_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_boxFlash_Alarm_1");
    Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxBossBeam), R(100), R(0), R(1), SValue::String("boss")});
}

void vnx_Object_boxFlash_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_boxFlash_Alarm_0");
    I(self, var::phase)->SetReal(2);
}

void vnx_Object_boxFlash_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_boxFlash_Step_0");
    const SValue phase = *I(self, var::phase);
    // In phase 0 the growth speed multiplies by 1.5 each step, so ysize is 0.02 times (1.5 to the
    // power n, minus 1). It first passes 800 on step 27, at about 1136.
    if (Equal(phase, R(0))) {
        SValue* ysize = I(self, var::ysize);
        SValue* speed = I(self, var::yssp);
        ysize->SetReal(Real(*ysize) + Real(*speed));
        Run(vnx_Script_scrSShake, self, other, {R(1), R(2)});
        With(self, other, object::camMain, [](CInstance* camera) { I(camera, var::camShakeAmt)->SetReal(1); });
        speed->SetReal(Real(*speed) * 1.5);
        if (Greater(Real(*ysize), 800)) {
            I(self, var::phase)->SetReal(1);
            // Phase 1 holds the box at full height for 138 steps, until alarm 0 switches to phase
            // 2.
            ending::SetAlarm(self, 0, 138);
            // The global wallTile is set to sprTile1 once the box is at full height.
            G(var::wallTile)->SetReal(sprite::sprTile1);
        }
    } else if (Equal(phase, R(2))) {
        SValue* xsize = I(self, var::xsize);
        // Each step the width shrinks to 92.5 percent; from 90 it falls below 0.2 after 79 steps
        // and the box is destroyed.
        xsize->SetReal(Real(*xsize) * 0.925);
        if (Less(Real(*xsize), 0.2)) menu::Destroy(self, other);
    }
}

void vnx_Object_boxFlash_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_boxFlash_Draw_0");
    const double x = ViewGet(self, other, kViewX) + 80, y = ViewGet(self, other, kViewY) + Real(*I(self, var::myy));
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, R(x));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, R(y));
    const double w = Real(*I(self, var::xsize)), h = Real(*I(self, var::ysize));
    menu::Colour(self, other, menu::kRed);
    // xsize and ysize are half-extents. The red box covers the full height, and the white core
    // drawn over it covers the middle half.
    Call(self, other, func::draw_rectangle, {R(x - w), R(y - h), R(x + w), R(y + h), R(0)});
    menu::Colour(self, other, menu::kWhite);
    Call(self, other, func::draw_rectangle, {R(x - w), R(y - h * 0.5), R(x + w), R(y + h * 0.5), R(0)});
}
