// The 4:3 layout's side panels, in GUI space with the play view's top-left at
// (0, 0): on the left the HP gauge, the timer and the first six upgrades; on
// the right the gem counter, the tall charge meter and the further upgrades;
// the gauge band across the top of the play view.
#include "GameCode.h"
#include "HudCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawSpriteHP);
GAME_SCRIPT(drawSpriteGemNumber);
GAME_SCRIPT(drawSpriteAmmoNumber);

namespace {

constexpr double kRowsEnd = 232;  // rows at or below this y are hidden under the panel's foot

void HpGauge(CInstance* self) {
    // -64 - 38 places the gauge at x = -102, left of the play view, whose left edge is x = 0; the
    // HP number below goes at (-58, 15).
    const double x = -64 - 38, y = 6;
    I(self, var::hpgx)->SetReal(x);
    I(self, var::hpgy)->SetReal(y);
    // HpBars comes before any drawing, and HpBarsDraw runs between frame 1 and frame 0 of the
    // gauge sprite, so the bars sit over the back frame and under the front frame.
    HpBars(self, 80);
    DrawSprite(self, sprite::sprPcHudHpGauge, 1, x, y);
    HpBarsDraw(self);
    SetColour(self, kWhite);
    HAlign(self, 1);
    VAlign(self, 1);
    DrawSprite(self, sprite::sprPcHudHpGauge, 0, x, y);
    // The final 0 is this script's third argument; the alignment set just above (1, 1) is in force
    // when the number is drawn.
    Run(vnx_Script_drawSpriteHP, self, nullptr, {R(x + 36 + 8), R(y + 9), R(0)});
}

void GemCounter(CInstance* self) {
    GemCounterStep(self);
    HAlign(self, 1);
    // x = 160 + 64 + 38 - 10 = 252 and y = 18, in the right panel.
    const double x = 160 + 64 + 38 - 10, y = 10 + 8;
    I(self, var::currencyDrawx)->SetReal(x);
    I(self, var::currencyDrawy)->SetReal(y);
    DrawSprite(self, sprite::sprHudCurrency, 0, x, y);
    // Alignment 2 is set only for the number at x - 8 = 244; the currency sprite above was drawn
    // with alignment 1.
    HAlign(self, 2);
    Run(vnx_Script_drawSpriteGemNumber, self, nullptr, {R(x - 8), R(y), *G(var::currencyText)});
}

void ChargeMeter(CInstance* self) {
    const double length = 184;
    // Length, maximum and current are written as 184 on every frame, whatever was stored before.
    I(self, var::meterLengthMax)->SetReal(length);
    I(self, var::meterLength)->SetReal(length);
    I(self, var::gaugeSprite)->SetReal(sprite::sprNewHudGauge);
    const double ammo = Real(*G(var::ammo));
    // These are pixel lengths along the 184-pixel column: with 8 ammo a full charge gives meter
    // 184, and unit is 23.
    const double meter = length * Ratio(ShownCharge(), ammo);
    const double shot = length * Ratio(Real(*G(var::pBulConRate)), ammo);
    const double unit = length * Ratio(1, ammo);
    I(self, var::stammoMeter)->SetReal(meter);
    I(self, var::stammoAmmoCon)->SetReal(shot);
    // meterDivide gets the same value as stammoAmmoCon.
    I(self, var::meterDivide)->SetReal(shot);
    I(self, var::meterScale)->SetReal(unit);

    // The band reads the jiggle before it decays, the gauge and rows after.
    SValue* jiggle = I(self, var::meterJiggle);
    SValue* metery = I(self, var::metery);
    metery->SetReal(21 + Real(*jiggle));
    // The jiggle steps one unit toward zero per frame, e.g. 3 to 2 or -2 to -1, and stays at 0.
    if (!Equal(*jiggle, R(0))) jiggle->SetReal(Real(*jiggle) - (Real(*jiggle) > 0 ? 1 : -1));
    VAlign(self, 0);
    DrawSprite(self, sprite::sprNewHudGauge, 0, 0, Real(*metery));

    const double left = 174;
    I(self, var::chargeMeterx)->SetReal(left);
    // bottom is computed after the decay: a jiggle of 1 gives 233.
    const double bottom = 229 + 4 * Real(*jiggle);
    I(self, var::chargeMetery)->SetReal(bottom);
    DrawSprite(self, sprite::sprPcHudStammoGauge, 0, left, 43 + Real(*jiggle));
    SValue* whiteFoot = I(self, var::whitebardrawy);
    whiteFoot->SetReal(bottom + 5);
    // With bottom 233 the foot would be at 238, so it is held at 232.
    if (Greater(Real(*whiteFoot), kRowsEnd)) whiteFoot->SetReal(kRowsEnd);
    if (Greater(Real(*G(var::stammo)), 0))
        Call(self, nullptr, func::draw_sprite_ext,
             {R(sprite::sprDot), R(0), R(left + 5), *whiteFoot, R(10), R(5 - meter), R(0), R(kWhite), R(1)});

    const double cbl = Real(*I(self, var::cbl));
    SValue* frames = I(self, var::chargeFrame);
    SValue* sprite = I(self, var::chargeSprite);
    SValue* rowY = I(self, var::bardrawy);
    SValue* i = I(self, var::i);
    int k = 0;
    // Filled rows step their frame up by 0.8 until it passes 3, so a row at 3 goes to 3.8. Empty
    // rows step down by 0.8 while the frame is at least 1, e.g. 3.8, 3.0, 2.2, 1.4, 0.6.
    for (; k < int(length); ++k) {
        i->SetReal(k);
        double frame = Real(At(frames, k));
        if (Less(k, meter)) {
            sprite->SetReal(sprite::sprPcHudStammoCharge);
            if (!Greater(frame, 3)) SetAt(frames, k, R(frame += 0.8));
            // Row 0 always uses the divider sprite while it is filled, and a frame of exactly 0
            // there is raised to 1.
            if (k == 0) {
                sprite->SetReal(sprite::sprPcHudStammoDivide);
                if (Equal(R(frame), R(0))) SetAt(frames, k, R(frame = 1));
            }
        } else {
            sprite->SetReal(sprite::sprPcHudStammoPop);
            if (!Less(frame, 1)) SetAt(frames, k, R(frame -= 0.8));
        }
        // With cbl 1 and bottom 229, row 10 is drawn at y = 219.
        rowY->SetReal(std::floor(bottom - k * cbl));
        // Rows at y 232 or more are skipped: with bottom 233, rows 0 and 1 are not drawn.
        if (Less(Real(*rowY), kRowsEnd)) DrawSprite(self, Real(*sprite), frame, left + 4, Real(*rowY));
    }
    i->SetReal(k);

    // The unit ticks, frame 1 of the divider, are drawn only below 20 ammo and only inside the
    // filled part.
    if (Less(ammo, 20))
        StepLoop(self, length, 0, unit, [&](double at) {
            if (Less(at, meter)) DrawSprite(self, sprite::sprPcHudStammoDivide, 1, left + 4, std::floor(bottom - at * cbl));
        });
    // A filled shot mark is frame 0 with frame-1 lines one pixel above and one below. A mark
    // exactly at the fill's top or at 1 gets only the lower line.
    StepLoop(self, length, 0, shot, [&](double at) {
        const double y = bottom - at * cbl;
        if (Less(at, meter)) {
            DrawSprite(self, sprite::sprPcHudStammoDivide, 0, left + 4, std::floor(y));
            DrawSprite(self, sprite::sprPcHudStammoDivide, 1, left + 4, std::floor(y + 1));
            DrawSprite(self, sprite::sprPcHudStammoDivide, 1, left + 4, std::floor(y - 1));
        } else if (Equal(R(at), R(meter)) || Equal(R(at), R(1))) {
            DrawSprite(self, sprite::sprPcHudStammoDivide, 1, left + 4, std::floor(y + 1));
        }
    });
    // The gauge's front frame goes over the rows and the divider marks.
    DrawSprite(self, sprite::sprPcHudStammoGauge, 1, left, 43 + Real(*jiggle));

    SValue* ammoJiggle = I(self, var::hudAmmoJiggle);
    // The ammo jiggle falls by 1 per frame and never goes below 0. A shot this frame sets it to 2,
    // so the number sits 2 px right and lower, then settles over two frames.
    if (Greater(Real(*ammoJiggle), 0)) {
        ammoJiggle->SetReal(Real(*ammoJiggle) - 1);
        if (Less(Real(*ammoJiggle), 0)) ammoJiggle->SetReal(0);
    }
    if (Truth(*G(var::pFired))) ammoJiggle->SetReal(2);
    HAlign(self, 1);
    *I(self, var::chargeText) = Str(self, *G(var::stammo));
    // With no jiggle the text x is 176, and the number is drawn at (180, 239).
    I(self, var::chargeTextx)->SetReal(16 + Real(*ammoJiggle) + 160);
    Run(vnx_Script_drawSpriteAmmoNumber, self, nullptr,
        {R(Real(*I(self, var::chargeTextx)) + 4), R(239 + Real(*ammoJiggle)), *I(self, var::chargeText)});
    // The band's front frame is drawn last, over the whole meter.
    DrawSprite(self, sprite::sprNewHudGauge, 1, 0, Real(*metery));
}

}  // namespace

GAME_SCRIPT(scrDrawHud4x3) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrDrawHud4x3");
    result.SetReal(0);
    // The top-band script copies the view into these slots; this one zeroes them instead.
    for (int32_t slot : {var::viewx, var::vieww, var::viewy, var::viewh}) I(self, slot)->SetReal(0);
    HAlign(self, 0);
    VAlign(self, 1);
    // The order matters because alignment carries over between helpers. GemCounter leaves
    // alignment 2, and ChargeMeter changes the vertical alignment to 0.
    HpGauge(self);
    GemCounter(self);
    ChargeMeter(self);
    if (Truth(*G(var::showTimer))) Run(vnx_Script_timerNumber, self, nullptr, {R(-54), R(30 + 2)});
    // Slot k is drawn at x = -98 + 16(k - 1). From k = 7 on, 178 is added, so k = 6 is at -18 on
    // the left and k = 7 is at 176 on the right.
    UpgradeIcons(self, Real(*G(var::g_cameraHeight)) - 8 - 4, [](int k) { return -98 + 16.0 * (k - 1) + (k > 6 ? 178 : 0); });
    // Alignment is reset to (0, 1) because the helpers left other values set.
    HAlign(self, 0);
    VAlign(self, 1);
    return result;
}
