// The touch-button screen of Android tablets: show or hide the on-screen
// buttons, or move them on the button position screen.
#include "MenuCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(surfaceClear);

namespace {

// Rebuilds entry 1 as the buttons label, ": " and the on or off text for touchButtonShow. It runs
// at Create and after every confirm, so a toggle shows at once.
void ShownEntry(CInstance* self, CInstance* other) {
    const bool shown = Truth(*G(var::touchButtonShow));
    SetAt(I(self, var::pauseMenu), 1,
          menu::Join(self, other, {*I(self, var::buttonsText), menu::S(": "), *I(self, shown ? var::onText : var::offText)}));
}

// The Back entry and cancel both leave through here, reopening OptionMenuAndroid with 2 and
// destroying this menu.
void Back(CInstance* self, CInstance* other) {
    menu::OpenAt(self, other, object::OptionMenuAndroid, 2);
    menu::Destroy(self, other);
}

}  // namespace

void vnx_Object_ButtonMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ButtonMenu_Create_0");
    menu::Start(self);
    *I(self, var::pauseText) = menu::Text(self, other, "menuButtons");
    // Entry 1 is left to ShownEntry because its text depends on the current setting.
    SValue* entries = I(self, var::pauseMenu);
    SetAt(entries, 0, menu::Text(self, other, "menuBack"));
    SetAt(entries, 2, menu::Text(self, other, "menuAdjust"));
    *I(self, var::buttonsText) = menu::Text(self, other, "menuButtons");
    *I(self, var::onText) = menu::Text(self, other, "menuOn");
    *I(self, var::offText) = menu::Text(self, other, "menuOff");
    ShownEntry(self, other);
    // There are three entries, 0 to 2.
    I(self, var::maxMenu)->SetReal(2);
}

void vnx_Object_ButtonMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ButtonMenu_Step_1");
    menu::PopIn(self);
    menu::MoveCursor(self, other);
    menu::Wrap(self);

    trace.Line(6);
    if (Truth(*G(var::dUp))) {
        if (menu::At(self, 0)) {
            Back(self, other);
            menu::BackSound(self, other);
        }
        if (menu::At(self, 1)) {
            SValue* shown = G(var::touchButtonShow);
            // Toggled flips the stored value. The pause surface is then cleared and the new value
            // saved under section option, key touchShow.
            shown->SetReal(Toggled(*shown));
            Run(vnx_Script_surfaceClear, self, other, {*G(var::surfacePause)});
            menu::SaveReal(self, other, "option", "touchShow", *shown);
            menu::ConfirmSound(self, other);
        }
        if (menu::At(self, 2)) {
            // Beyond its only item: its first Begin Step wraps the cursor to 0.
            menu::OpenAt(self, other, object::ButtonAdjustMenu, 2);
            menu::Destroy(self, other);
            menu::ConfirmSound(self, other);
        }
        // This runs on every confirm, including the steps in which entry 0 or 2 has just destroyed
        // the menu.
        ShownEntry(self, other);
    }

    trace.Line(7);
    // Cancel leaves the same way as entry 0, but without the back sound.
    if (menu::Cancelled(self)) Back(self, other);
    menu::CloseAtPauseEnd(self, other);
}

void vnx_Object_ButtonMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ButtonMenu_Draw_0");
    menu::DrawList(self, other, 0, 8, *I(self, var::pauseText));
}
