// The yes/no question over the paused game before abandoning the run (for a
// new run or for the style choice) or quitting; no and cancel bring back the
// pause menu on the item that asked.
#include "MenuCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrNextLevel);

namespace {

// The pause menu's item that asked, by what is being confirmed.
double AskingItem(CInstance* self) {
    const SValue& type = *I(self, var::confirmType);
    if (Equal(type, R(1))) return 2;
    if (Equal(type, R(4))) return 6;
    return 1;
}

void BackToPause(CInstance* self, CInstance* other) {
    menu::OpenAt(self, other, object::objPauseMenu, AskingItem(self));
}

}  // namespace

void vnx_Object_ConfirmMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ConfirmMenu_Create_0");
    menu::Start(self);
    I(self, var::confirmType)->SetReal(0);
    *I(self, var::pauseText) = menu::Text(self, other, "menuConfirmReset");
    SetAt(I(self, var::pauseMenu), 0, menu::Text(self, other, "menuYes"));
    SetAt(I(self, var::pauseMenu), 1, menu::Text(self, other, "menuNo"));
    I(self, var::maxMenu)->SetReal(1);
}

void vnx_Object_ConfirmMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ConfirmMenu_Step_1");
    menu::PopIn(self);
    menu::MoveCursor(self, other);
    menu::Wrap(self);

    trace.Line(2);
    if (Truth(*G(var::dUp))) {
        if (menu::At(self, 0)) {
            menu::ConfirmSound(self, other);
            const SValue& type = *I(self, var::confirmType);
            if (Equal(type, R(0))) {
                Run(vnx_Script_ResetPlayer, self, other);
                Run(vnx_Script_scrNextLevel, self, other, {R(1)});
            }
            if (Equal(type, R(1))) {
                Run(vnx_Script_ResetPlayer, self, other);
                Call(self, other, func::room_goto, {R(room::rmPlayMenu)});
            }
            if (Equal(type, R(4))) {
                SValue ignored;
                F_game_end(ignored, self, other, 0, nullptr);
            }
            menu::Destroy(self, other);
        }
        if (menu::At(self, 1)) {
            BackToPause(self, other);
            menu::BackSound(self, other);
            menu::Destroy(self, other);
        }
        // A confirm and a cancel in one frame: the confirm acts, the cancel is dropped.
        G(var::padCancel)->SetReal(0);
    }

    trace.Line(3);
    if (Truth(*G(var::padCancel))) {
        BackToPause(self, other);
        menu::Destroy(self, other);
    }

    trace.Line(4);
    menu::CloseAtPauseEnd(self, other);
}

void vnx_Object_ConfirmMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ConfirmMenu_Draw_0");
    const menu::Panel p = menu::DrawPanel(self, other);
    menu::DrawTitle(self, other, p.vx + 80, p.vy + 72 + Real(*I(self, var::wholePowan)) + 32, *I(self, var::pauseText));
    menu::DrawItems(self, other, p.vx + 32 + 32, p.top + 20 + 48);
}
