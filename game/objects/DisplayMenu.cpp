// The desktop display screen: border picture, window scale, full screen,
// the screen layout (4:3, upright, turned) and vertical sync, each applied to
// the window and saved at once.
#include "MenuCode.h"

using namespace gc;
using namespace game;

namespace {

// Asks the window each time rather than keeping a copy, so the label stays in step with the actual
// window state.
bool FullScreen(CInstance* self, CInstance* other) { return Truth(Call(self, other, func::window_get_fullscreen)); }

// Builds "label: on" or "label: off" from the translated texts stored in Create.
SValue FlagText(CInstance* self, CInstance* other, const SValue& label, bool on) {
    return menu::Join(self, other, {label, menu::S(": "), *I(self, on ? var::onText : var::offText)});
}

// Entry n goes into slot n of pauseMenu. Slots 0 to 5 match the rows that Choose checks.
void SetEntry(CInstance* self, int32_t n, const SValue& text) { SetAt(I(self, var::pauseMenu), n, text); }

void BorderEntry(CInstance* self, CInstance* other) {
    SetEntry(self, 1, menu::Join(self, other, {*I(self, var::borderText), *G(var::pcbgNum)}));
}
void ScaleEntry(CInstance* self, CInstance* other, bool fullScreen) {
    // In full screen the scale shows "-", because the window scale does not apply there.
    SetEntry(self, 2, menu::Join(self, other, {*I(self, var::scaleText), fullScreen ? menu::S("-") : *G(var::pcDispScale)}));
}
void FullScreenEntry(CInstance* self, CInstance* other, bool fullScreen) {
    SetEntry(self, 3, FlagText(self, other, *I(self, var::fullscreenText), fullScreen));
}
void LayoutEntry(CInstance* self, CInstance* other) {
    SetEntry(self, 4, menu::Join(self, other, {*I(self, var::tateText), menu::S(": "), *G(var::tateRotation)}));
}
void VsyncEntry(CInstance* self, CInstance* other) {
    SetEntry(self, 5, FlagText(self, other, menu::S("VSYNC"), Truth(*G(var::pcVsync))));
}

// The window centred as a 160 x 284 window at the current scale, whatever the layout.
void CentreTall(CInstance* self, CInstance* other) {
    const double scale = Real(*G(var::pcDispScale));
    const double w = Real(Call(self, other, func::display_get_width));
    const double h = Real(Call(self, other, func::display_get_height));
    // With a 1920 by 1080 display at scale 2, the window goes to 800, 256.
    Call(self, other, func::window_set_position, {R(w / 2 - 160 * scale / 2), R(h / 2 - 284 * scale / 2)});
}
void SetWindowSize(CInstance* self, CInstance* other) {
    Call(self, other, func::window_set_size, {*G(var::windowWidth), *G(var::windowHeight)});
}
void StoreSize(double w, double h) {
    const double scale = Real(*G(var::pcDispScale));
    G(var::windowWidth)->SetReal(w * scale);
    G(var::windowHeight)->SetReal(h * scale);
}

// Reopens the options menu on row 4, then destroys this menu and plays the back sound.
void Back(CInstance* self, CInstance* other) {
    menu::OpenAt(self, other, object::OptionMenuPC, 4);
    menu::Destroy(self, other);
    menu::BackSound(self, other);
}

void Choose(CInstance* self, CInstance* other) {
    // Row 0 returns before the confirm sound, so backing out plays only the back sound.
    if (menu::At(self, 0)) {
        Back(self, other);
        return;
    }
    menu::ConfirmSound(self, other);
    if (menu::At(self, 1)) {
        SValue* border = G(var::pcbgNum);
        border->SetReal(Real(*border) + 1);
        // The border index wraps to 0 after passing pcbgMax.
        if (Greater(Real(*border), Real(*G(var::pcbgMax)))) border->SetReal(0);
        BorderEntry(self, other);
        menu::SaveReal(self, other, "option", "pcbgNum", *border);
    }
    if (menu::At(self, 2)) {
        if (!FullScreen(self, other)) {
            SValue* scale = G(var::pcDispScale);
            scale->SetReal(Real(*scale) + 0.5);
            // The scale steps 1, 1.5, 2, 2.5, 3, 3.5, and 4 wraps to 1. In full screen it is left
            // unchanged but still saved.
            if (!Less(Real(*scale), 4)) scale->SetReal(1);
            if (Truth(*G(var::disp4x3))) StoreSize(380, 284);
            else if (Equal(*G(var::tateRotation), R(1))) StoreSize(160, 284);
            else StoreSize(284, 160);
            SetWindowSize(self, other);
            const double w = Real(Call(self, other, func::display_get_width));
            const double h = Real(Call(self, other, func::display_get_height));
            // Centres using the stored size of the current layout, unlike CentreTall.
            Call(self, other, func::window_set_position,
                 {R(w / 2 - Real(*G(var::windowWidth)) / 2), R(h / 2 - Real(*G(var::windowHeight)) / 2)});
            ScaleEntry(self, other, false);
        }
        menu::SaveReal(self, other, "option", "pcDispScale", *G(var::pcDispScale));
    }
    if (menu::At(self, 3)) {
        // Toggles against the current state, then reads the state again, so the labels and the
        // save show the mode actually reached.
        Call(self, other, func::window_set_fullscreen, {R(FullScreen(self, other) ? 0 : 1)});
        CentreTall(self, other);
        const bool full = FullScreen(self, other);
        FullScreenEntry(self, other, full);
        ScaleEntry(self, other, full);
        menu::SaveReal(self, other, "option", "fullscreenSet", R(full ? 1 : 0));
    }
    if (menu::At(self, 4)) {
        SValue* layout = G(var::tateRotation);
        layout->SetReal(Real(*layout) + 1);
        // The layout cycles 0 to 3. 0 gives 4:3 at 380 by 284, 1 gives 160 by 284, and 2 and 3
        // both give 284 by 160.
        if (Greater(Real(*layout), 3)) layout->SetReal(0);
        const double l = Real(*layout);
        if (Equal(*layout, R(0))) {
            G(var::disp4x3)->SetReal(1);
            StoreSize(380, 284);
        } else if (Equal(*layout, R(1))) {
            G(var::disp4x3)->SetReal(0);
            StoreSize(160, 284);
        } else if (l > 1) {
            G(var::disp4x3)->SetReal(-1);
            StoreSize(284, 160);
        }
        LayoutEntry(self, other);
        SetWindowSize(self, other);
        CentreTall(self, other);
        // The controller centres the window once more two steps later.
        const SValue two = R(2);
        With(self, other, object::objControlerN, [&](CInstance* controller) { BuiltinSet(controller, builtin::alarm, 8, two); });
        menu::SaveReal(self, other, "option", "taterotation", *layout);
    }
    if (menu::At(self, 5)) {
        SValue* vsync = G(var::pcVsync);
        // Negating the value switches it between a value and its negative. The new value is saved
        // before the display is reset with it.
        vsync->SetReal(-Real(*vsync));
        menu::SaveReal(self, other, "option", "vsync", *vsync);
        Call(self, other, func::display_reset, {R(0), *vsync});
        VsyncEntry(self, other);
        SetWindowSize(self, other);
        CentreTall(self, other);
    }
}

}  // namespace

void vnx_Object_DisplayMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DisplayMenu_Create_0");
    // The texts are read once here and reused by the entry builders whenever a row changes.
    menu::Start(self);
    *I(self, var::pauseText) = menu::Text(self, other, "menuDisplay");
    SetEntry(self, 0, menu::Text(self, other, "menuBack"));
    *I(self, var::borderText) = menu::Join(self, other, {menu::Text(self, other, "menuBorder"), menu::S(": ")});
    *I(self, var::fullscreenText) = menu::Text(self, other, "menuFullScreen");
    *I(self, var::tateText) = menu::Text(self, other, "menuTate");
    *I(self, var::scaleText) = menu::Join(self, other, {menu::Text(self, other, "menuScale"), menu::S(" x")});
    *I(self, var::onText) = menu::Text(self, other, "menuOn");
    *I(self, var::offText) = menu::Text(self, other, "menuOff");
    BorderEntry(self, other);
    const bool full = FullScreen(self, other);
    ScaleEntry(self, other, full);
    FullScreenEntry(self, other, full);
    LayoutEntry(self, other);
    VsyncEntry(self, other);
    I(self, var::maxMenu)->SetReal(5);
}

void vnx_Object_DisplayMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DisplayMenu_Step_1");
    menu::PopIn(self);
    menu::MoveCursor(self, other);
    menu::Wrap(self);
    // Confirm is handled before cancel, and the check for the pause ending comes last in the step.
    if (Truth(*G(var::dUp))) Choose(self, other);
    if (menu::Cancelled(self)) Back(self, other);
    menu::CloseAtPauseEnd(self, other);
}

void vnx_Object_DisplayMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DisplayMenu_Draw_0");
    menu::DrawList(self, other, -24, 0, *I(self, var::pauseText));
}
