// The boot object of the first room: logs in to the game service, picks the
// first room (always the menu room: the weighted pick draws 0), centres the
// window and, where a splash sequence runs, steps it before leaving.
#include "../scripts/GameCode.h"

using namespace gc;
using namespace game;

// roomDestSet at 0 makes the first Step_2 do the one-time setup; splashSpeed is the usual gap
// between splash stages.
void vnx_Object_objInitRm_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objInitRm_Create_0");
    I(self, var::roomDestSet)->SetReal(0);
    I(self, var::splashSpeed)->SetReal(180);
}

void vnx_Object_objInitRm_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objInitRm_Alarm_0");
    SValue* splash = G(var::showSplash);
    splash->SetReal(Real(*splash) + 1);
    // The next stage comes after 180 steps, after 240 when the count has just reached 4, and after
    // 60 from 5 onward.
    BuiltinSet(self, builtin::alarm, 0, *I(self, var::splashSpeed));
    if (Equal(*splash, R(4))) BuiltinSet(self, builtin::alarm, 0, R(240));
    if (Real(*splash) >= 5) BuiltinSet(self, builtin::alarm, 0, R(60));
}

void vnx_Object_objInitRm_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objInitRm_Step_2");
    if (!Truth(*I(self, var::roomDestSet))) {
        trace.Line(3);
        Call(self, other, func::achievement_login);
        SValue* roomDest = I(self, var::roomDest);
        roomDest->SetReal(room::rmMenu);
        SValue* weights = I(self, var::r);
        weights->SetUndefined();
        // Five weights of 1, so the running sums below are 1 to 5 and a draw falls into the first
        // slot whose sum exceeds it.
        for (int32_t i = 0; i < 5; ++i) SetAt(weights, i, R(1));
        SValue* total = I(self, var::rTotal);
        total->SetReal(0);
        for (int32_t i = 0; i <= 4; ++i) {
            I(self, var::i)->SetReal(i);
            total->SetReal(Real(*total) + Real(At(weights, i)));
        }
        SValue* draw = I(self, var::rRand);
        draw->SetReal(0);
        static constexpr int32_t kRooms[5] = {room::rmMenu, room::rmGroundRuin, room::rmGroundGrave, room::rmGroundMeteor,
                                              room::rmGroundDouble};
        double sum = 0;
        for (int32_t i = 0; i < 5; ++i) {
            sum += Real(At(weights, i));
            if (Real(*draw) < sum) {
                roomDest->SetReal(kRooms[i]);
                break;
            }
        }
        I(self, var::roomDestSet)->SetReal(1);
        // With a splash the sequence starts in 10 steps and the room change waits until the count
        // reaches 7.
        if (Truth(*G(var::showSplash))) BuiltinSet(self, builtin::alarm, 0, R(10));
        else Call(self, other, func::room_goto, {*roomDest});
        const double width = Real(Call(self, other, func::display_get_width));
        const double height = Real(Call(self, other, func::display_get_height));
        // Centres the window: a 1920-pixel display and a 960-pixel window give an x of 480.
        Call(self, other, func::window_set_position,
             {R(width / 2 - Real(*G(var::windowWidth)) / 2), R(height / 2 - Real(*G(var::windowHeight)) / 2)});
    }
    if (Truth(*G(var::showSplash))) {
        trace.Line(20);
        SValue* splash = G(var::showSplash);
        // Pressing up skips to the next stage at once and restarts the alarm at 60 steps.
        if (Truth(*G(var::dUp))) {
            splash->SetReal(Real(*splash) + 1);
            BuiltinSet(self, builtin::alarm, 0, R(60));
        }
        // Resetting the count to 0 also stops this block from running again.
        if (Real(*splash) >= 7) {
            splash->SetReal(0);
            Call(self, other, func::room_goto, {*I(self, var::roomDest)});
        }
    }
}
