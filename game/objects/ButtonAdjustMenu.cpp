// The button position screen: left and right move the tablet touch buttons
// in or out by 2 GUI pixels (inward at most to 50), the buttons on screen
// following at once; confirming stores the offset, cancel leaves it unsaved.
#include "MenuCode.h"

using namespace gc;
using namespace game;

namespace {

void Back(CInstance* self, CInstance* other) {
    menu::OpenAt(self, other, object::ButtonMenu, 2);
    menu::Destroy(self, other);
}

}  // namespace

void vnx_Object_ButtonAdjustMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ButtonAdjustMenu_Create_0");
    menu::Start(self);
    *I(self, var::pauseText) = menu::Text(self, other, "menuAdjustInst");
    SetAt(I(self, var::pauseMenu), 0, menu::Text(self, other, "menuBack"));
    I(self, var::maxMenu)->SetReal(0);
}

void vnx_Object_ButtonAdjustMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ButtonAdjustMenu_Step_1");
    menu::PopIn(self);
    SValue* cursor = I(self, var::cursorAt);
    SValue* adjust = G(var::tabletButtonAdjustx);
    if (Truth(*G(var::dRightPressed))) {
        cursor->SetReal(Real(*cursor) + 1);
        I(self, var::powan)->SetReal(0);
        I(self, var::powanx)->SetReal(1);
        if (Less(Real(*adjust), 50)) adjust->SetReal(Real(*adjust) + 2);
        menu::MoveSound(self, other);
    }
    if (Truth(*G(var::dLeftPressed))) {
        cursor->SetReal(Real(*cursor) - 1);
        I(self, var::powan)->SetReal(0);
        I(self, var::powanx)->SetReal(1);
        adjust->SetReal(Real(*adjust) - 2);
        menu::MoveSound(self, other);
    }
    menu::Wrap(self);

    trace.Line(5);
    if (Truth(*G(var::dUp))) {
        menu::SaveReal(self, other, "option", "tabletButtonAdjustx", *adjust);
        Back(self, other);
        menu::BackSound(self, other);
    }
    if (menu::Cancelled(self)) Back(self, other);
    menu::CloseAtPauseEnd(self, other);
}

void vnx_Object_ButtonAdjustMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ButtonAdjustMenu_Draw_0");
    // The instruction, an empty line, then the current offset.
    const SValue title = menu::Join(self, other, {*I(self, var::pauseText), menu::S("##"), *G(var::tabletButtonAdjustx)});
    menu::DrawList(self, other, 32, 48, title);
}
