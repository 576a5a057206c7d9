// The close of the ending: the view dithers to black, thanks the player for
// a while, and the ending panel opens over the black screen.
#include "EndingCode.h"

using namespace gc;
using namespace game;

void vnx_Object_endingFadeOut_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_endingFadeOut_Create_0");
    I(self, var::fadeFrame)->SetReal(11);
    I(self, var::fadeTimer)->SetReal(10);
    ending::SetAlarm(self, 0, 10);
    I(self, var::showThanks)->SetReal(0);
}

// One dither frame darker every fadeTimer steps, then a pause.
void vnx_Object_endingFadeOut_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_endingFadeOut_Alarm_0");
    SValue* frame = I(self, var::fadeFrame);
    if (!Less(Real(*frame), 1)) {
        frame->SetReal(Real(*frame) - 1);
        ending::SetAlarm(self, 0, Real(*I(self, var::fadeTimer)));
    } else {
        ending::SetAlarm(self, 1, 120);
    }
}

void vnx_Object_endingFadeOut_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_endingFadeOut_Alarm_1");
    SValue* thanks = I(self, var::showThanks);
    if (Equal(*thanks, R(2))) {
        menu::Open(self, other, object::EndMenu);
        return;
    }
    thanks->SetReal(Real(*thanks) + 1);
    ending::SetAlarm(self, 1, 180);
}

void vnx_Object_endingFadeOut_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_endingFadeOut_Draw_0");
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    I(self, var::vx)->SetReal(vx);
    I(self, var::vy)->SetReal(vy);
    Call(self, other, func::draw_sprite_tiled, {R(sprite::sprDitherFade), *I(self, var::fadeFrame), R(vx), R(vy)});
    if (Equal(*I(self, var::showThanks), R(1))) {
        menu::HAlign(self, other, menu::kCentre);
        menu::BorderText(self, other, vx + 80, vy + 144, menu::S("THANK YOU FOR# PLAYING!"));
    }
}
