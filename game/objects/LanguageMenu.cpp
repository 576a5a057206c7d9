// The language screen: nine languages, each named in its own language; the
// choice sets the section of the language file every later text comes from
// and is saved at once. Back or cancel returns to the platform's option screen.
#include "MenuCode.h"

using namespace gc;
using namespace game;

namespace {

// One row of the menu: shown is the label drawn as the item, and section is the text stored in
// globalLanguage and saved when the row is chosen.
struct Language {
    const char* shown;
    const char* section;
};
// The order matters: menu item n + 1 shows kLanguages[n], and Step maps cursor n back to
// kLanguages[n - 1].
constexpr Language kLanguages[] = {
    {"ENGLISH", "english"},   {"にほんご", "japanese"},  {"FRANÇAIS", "french"},
    {"DEUTSCH", "german"},    {"ITALIANO", "italian"},   {"ESPAÑOL", "spanish"},
    {"TÜRKÇE", "turkish"},    {"PORTUGUÊS", "portuguese"}, {"РУССКИЙ", "russian"},
};

// Opens the recorded return screen with its cursor on the recorded item, keeps the new menu's id
// in myReturningMenu, then destroys this menu, so a later Cancelled in the same step answers
// false.
void Return(CInstance* self, CInstance* other) {
    const int32_t screen = int32_t(Real(*I(self, var::returningMenu)));
    *I(self, var::myReturningMenu) = menu::OpenAt(self, other, screen, Real(*I(self, var::returningCursor)));
    menu::Destroy(self, other);
}

}  // namespace

void vnx_Object_LanguageMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_LanguageMenu_Create_0");
    menu::Start(self);
    *I(self, var::pauseText) = menu::Text(self, other, "menuLanguage");
    SValue* entries = I(self, var::pauseMenu);
    SetAt(entries, 0, menu::Text(self, other, "menuBack"));
    for (int32_t n = 0; n < 9; ++n) SetAt(entries, n + 1, menu::S(kLanguages[n].shown));
    // maxMenu is the last item's index: Back plus nine languages gives items 0 to 9, and Wrap
    // sends 10 to 0 and -1 to 9.
    I(self, var::maxMenu)->SetReal(9);

    trace.Line(4);
    // The way back: the first platform flag that holds decides.
    int32_t screen = object::OptionMenu;
    double cursor = 4;
    if (Truth(*G(var::isAndroid))) screen = object::OptionMenuAndroid, cursor = 5;
    else if (Truth(*G(var::isPC))) screen = object::OptionMenuPC, cursor = 5;
    else if (Truth(*G(var::isTablet))) screen = object::OptionMenuIpad, cursor = 5;
    I(self, var::returningMenu)->SetReal(screen);
    I(self, var::returningCursor)->SetReal(cursor);
}

void vnx_Object_LanguageMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_LanguageMenu_Step_1");
    menu::PopIn(self);
    menu::MoveCursor(self, other);
    menu::Wrap(self);

    trace.Line(6);
    // dUp confirms here. For example, cursor 3 picks kLanguages[2], so globalLanguage becomes
    // "french" and is written to save.ini before the handover.
    if (Truth(*G(var::dUp))) {
        if (menu::At(self, 0)) {
            menu::BackSound(self, other);
            Return(self, other);
        }
        for (int32_t n = 1; n <= 9; ++n) {
            if (!menu::At(self, n)) continue;
            G(var::globalLanguage)->SetString(kLanguages[n - 1].section);
            menu::SaveString(self, other, "option", "globalLanguage", *G(var::globalLanguage));
            menu::ConfirmSound(self, other);
            Return(self, other);
        }
    }

    trace.Line(7);
    if (menu::Cancelled(self)) {
        menu::BackSound(self, other);
        Return(self, other);
    }
    menu::CloseAtPauseEnd(self, other);
}

void vnx_Object_LanguageMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_LanguageMenu_Draw_0");
    // dx of -16 starts the item staircase at vx + 16 instead of vx + 32.
    menu::DrawList(self, other, -16, 0, *I(self, var::pauseText));
}
