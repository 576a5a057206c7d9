// A breakable pot of air in the final arena: one hit breaks it with smoke,
// a flash and debris, and out come three oxygen bubbles (six in hard mode).
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_airTank_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airTank_Create_0");
    // The inherited create runs first, and the fields below then override what it set.
    event_inherited_native(self, other);
    *I(self, var::material) = SValue::String("breakable");
    Set(self, var::breakSound, sound::sfxBreakRock1);
    BSet(self, builtin::image_speed, 0);
    // One hit point. The Step breaks the tank once wallHp is not above 0, which alarm 0 can also
    // force.
    Set(self, var::wallHp, 1);
    Set(self, var::hit, 0);
    Set(self, var::hitStun, 0);
}

void vnx_Object_airTank_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_airTank_Alarm_0");
    Set(self, var::wallHp, 0);
}

void vnx_Object_airTank_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_airTank_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_airTank_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airTank_Step_0");
    // A hit is consumed in the same step it is noticed. It becomes five steps of hitStun, shown as
    // frame 1.
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        Set(self, var::hitStun, 1);
        SetAlarm(self, 1, 5);
    }
    // The position is captured before destruction, so the debris and bubbles still spawn where the
    // tank stood.
    if (!Greater(V(self, var::wallHp), 0)) {
        const double x = XOf(self), y = YOf(self);
        Run(vnx_Script_soundPlay, self, other, {*I(self, var::breakSound), R(50), R(0), R(1)});
        Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y + 4), R(1), R(0)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(2)});
        for (int n = 0; n < 2; ++n) Create(self, x, y - 30, object::breakablesDebris);
        // bubbleAmt is stored before DestroySelf and is read after it to count the bubbles
        // created.
        Set(self, var::bubbleAmt, GT(var::hardMode) ? 6 : 3);
        DestroySelf(self, other);
        for (int n = 0; n < int(V(self, var::bubbleAmt)); ++n) Create(self, x, y, object::airBubbleS);
    }
    BSet(self, builtin::image_index, T(self, var::hitStun) ? 1 : 0);
    Run(vnx_Script_alarmStop, self, other, {R(0)});
}

void vnx_Object_airTank_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airTank_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_airTank_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_airTank_Draw_0");
    Call(self, other, func::draw_self);
}
