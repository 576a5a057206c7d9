// The palette menu: left and right step through the earned palettes (held,
// they repeat after 30 steps, then every 8), each change saved at once and
// seen at once on the whole frame; a running player and a gem preview it.
#include "MenuCode.h"
#include "../scripts/WithEach.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderTextRed);

namespace {

// One step through the earned palettes, made and saved by each controller
// (so nothing changes without one), then the kick and the change sound.
void Change(CInstance* self, CInstance* other, int step) {
    // The change runs once for each controller instance, so two controllers would step twice.
    // Wrapping, with shaderArUnlocked 3: stepping up from 3 gives 4, above 3, so 0; stepping down
    // from 0 gives -1, so 3. Each step saves shaderType under "stats"/"shader".
    WithEach(self, other, object::objControlerN, [step](CInstance* controller, CInstance* caller) {
        SValue* type = G(var::shaderType);
        const double unlocked = Real(*G(var::shaderArUnlocked));
        type->SetReal(Real(*type) + step);
        if (step > 0 && Greater(Real(*type), unlocked)) type->SetReal(0);
        if (step < 0 && Less(Real(*type), 0)) type->SetReal(unlocked);
        menu::SaveReal(controller, caller, "stats", "shader", *type);
    });
    I(self, var::powan)->SetReal(0);
    // powanx sets a sideways kick of 4 per step, which Draw adds to the text position.
    I(self, var::powanx)->SetReal(4 * step);
    menu::Sound(self, other, sound::sfxUiUpgradeScrollRight);
}

// "n.NAME": the palette's number and the name in column 1 of its row.
SValue PaletteText(CInstance* self, CInstance* other, double n) {
    SValue name;
    // Any n outside 0..1e6, a missing cell, or an undefined or unset name gives an empty name.
    // Palette 2 then reads "2.".
    if (n < 0 || n > 1e6 || !menu::Cell(*G(var::shaderAr), int32_t(n), 1, &name)) name = menu::S("");
    if (name.Kind() == VALUE_UNDEFINED || name.Kind() == VALUE_UNSET) name = menu::S("");
    return menu::Join(self, other, {R(n), menu::S("."), name});
}

}  // namespace

void vnx_Object_ShaderMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ShaderMenu_Create_0");
    menu::Start(self);
    // maxMenu 0 leaves one item, Back, at index 0.
    I(self, var::maxMenu)->SetReal(0);
    *I(self, var::pauseText) = menu::Text(self, other, "menuPalette");
    SetAt(I(self, var::pauseMenu), 0, menu::Text(self, other, "menuBack"));
    I(self, var::runFrame)->SetReal(0);
    I(self, var::buttonHold)->SetReal(0);
}

void vnx_Object_ShaderMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ShaderMenu_Step_1");
    menu::PopIn(self);

    trace.Line(2);
    const bool left = Truth(*G(var::dLeft)), right = Truth(*G(var::dRight));
    SValue* hold = I(self, var::buttonHold);
    // A press changes the palette once. Holding right alone adds 1 per step to buttonHold; at 30
    // it changes again and drops back to 22, so it repeats every 8 steps. Left mirrors this with
    // negative counts down to -30.
    if (Truth(*G(var::dRightPressed))) Change(self, other, 1);
    if (right && !left) {
        hold->SetReal(Real(*hold) + 1);
        if (!Less(Real(*hold), 30)) {
            Change(self, other, 1);
            hold->SetReal(Real(*hold) - 8);
        }
    }
    if (Truth(*G(var::dLeftPressed))) Change(self, other, -1);
    if (left && !right) {
        hold->SetReal(Real(*hold) - 1);
        if (!Greater(Real(*hold), -30)) {
            Change(self, other, -1);
            hold->SetReal(Real(*hold) + 8);
        }
    }
    // Holding both or neither resets the hold count, so switching direction starts the delay over.
    if (left == right) hold->SetReal(0);
    menu::Wrap(self);

    trace.Line(8);
    // Up or cancel while on Back reopens the pause menu at item 3, and then this menu is
    // destroyed.
    if ((Truth(*G(var::dUp)) || Truth(*G(var::padCancel))) && menu::At(self, 0)) {
        menu::OpenAt(self, other, object::objPauseMenu, 3);
        menu::Sound(self, other, sound::sfxUiChange_Palette_Select);
        menu::Destroy(self, other);
    }

    trace.Line(9);
    menu::CloseAtPauseEnd(self, other);
}

void vnx_Object_ShaderMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ShaderMenu_Draw_0");
    const menu::Panel p = menu::DrawPanel(self, other);
    const double vx = p.vx, vy = p.vy;
    const double drop = Real(*I(self, var::wholePowan));
    menu::HAlign(self, other, menu::kCentre);
    menu::BorderText(self, other, vx + 80, vy + 72 + drop, *I(self, var::pauseText));
    menu::HAlign(self, other, menu::kLeft);
    menu::VAlign(self, other, 0);

    trace.Line(3);
    const double kick = Real(*I(self, var::powanx));
    // The kick moves the text by powanx horizontally and by 1.5 times that vertically. A kick of 4
    // shifts it 4 right and 6 down.
    const double tx = vx + 80 + kick - 40, ty = vy + 72 + 48 + drop + 1.5 * kick + 16;
    I(self, var::shaderTextx)->SetReal(tx);
    I(self, var::shaderTexty)->SetReal(ty);
    const double type = Real(*G(var::shaderType));
    const SValue current = PaletteText(self, other, type);
    menu::Colour(self, other, menu::kRed);
    menu::Text(self, other, tx - 1, ty + 1, current);
    menu::Colour(self, other, menu::kWhite);
    menu::Text(self, other, tx, ty, current);

    trace.Line(4);
    // The neighbours wrap over the earned palettes; the second ones only from four palettes on.
    const double unlocked = Real(*G(var::shaderArUnlocked));
    auto neighbour = [&](int32_t slot, int step, double dx, double dy) {
        double n = type + step;
        // Neighbours wrap over shaderArUnlocked + 1 palettes. With 3 unlocked (0 to 3) and type 3,
        // +1 gives 4 - 4 = 0 and +2 gives 1.
        if (step > 0 && Greater(n, unlocked)) n -= unlocked + 1;
        if (step < 0 && Less(n, 0)) n += unlocked + 1;
        // nextShad and prevShad end each draw holding the last neighbour drawn on their side.
        I(self, slot)->SetReal(n);
        Run(vnx_Script_scrDrawBorderTextRed, self, other, {R(tx + dx), R(ty + dy), PaletteText(self, other, n)});
    };
    neighbour(var::nextShad, 1, 10, 12);
    if (Greater(unlocked, 2)) neighbour(var::nextShad, 2, 18, 20);
    neighbour(var::prevShad, -1, -10, -12);
    if (Greater(unlocked, 2)) neighbour(var::prevShad, -2, -18, -20);

    trace.Line(5);
    I(self, var::flvl)->SetReal(7);
    for (int32_t x = 0; x <= 160; x += 8) {
        for (int32_t k = 0; k < 4; ++k) {
            // Four dither rows above and four below the text band fade from frame 7 down to frame
            // 4, 2 pixels apart.
            menu::Sprite(self, other, sprite::sprDitherFade, 7 - k, vx + x, ty - 20 - 2 * k);
            menu::Sprite(self, other, sprite::sprDitherFade, 7 - k, vx + x, ty + 20 + 2 * k);
        }
    }

    trace.Line(6);
    SValue* runFrame = I(self, var::runFrame);
    // runFrame advances a quarter frame per draw and is shared by the running player and the gem.
    runFrame->SetReal(Real(*runFrame) + 0.25);
    menu::Sprite(self, other, sprite::sprPlayerRunExg, Real(*runFrame), vx + 72, vy + 96 + drop);
    menu::Sprite(self, other, sprite::sprGemM, Real(*runFrame), vx + 88, vy + 98 + drop);

    trace.Line(7);
    // Back is drawn centred under the previews.
    menu::DrawItems(self, other, vx + 80, p.top + 20 + 64 + 16, 12, menu::kCentre);
}
