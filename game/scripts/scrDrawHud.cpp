// The heads-up display inside the play view: the HP gauge with its heart
// pieces, the gem counter, the gun's charge meter, the gem-streak bar, the
// run timer, the oxygen count under water and the upgrades taken.
#include "HudCode.h"

using namespace gc;
using namespace game;

namespace {

// hpgx and hpgy keep the gauge's corner, one pixel in from the view. Gauge frame 1 is drawn under
// the bars and frame 0 over them, then the centred text 36 right and 9 down from the corner.
void HpGauge(CInstance* self, double viewx, double viewy) {
    I(self, var::hpgx)->SetReal(viewx + 1);
    I(self, var::hpgy)->SetReal(viewy + 1);
    HpBars(self, 62);
    const double x = viewx + 1, y = viewy + 1;
    DrawSprite(self, sprite::sprHudHpGauge, 1, x, y);
    HpBarsDraw(self);
    SetColour(self, kWhite);
    HAlign(self, 1);
    VAlign(self, 1);
    DrawSprite(self, sprite::sprHudHpGauge, 0, x, y);
    // The text pairs ShownHp with the stored maximum, not playerHp.
    const std::string hp = TextOf(Str(self, R(ShownHp()))) + "/" + TextOf(Str(self, *G(var::playerHpMax)));
    Run(vnx_Script_drawShadedText, self, nullptr, {R(x + 36), R(y + 9), SValue::String(hp.c_str()), R(kWhite), R(kBlack)});
}

// GemCounterStep runs before drawing; the icon sits 150, 10 into the view and the count is
// right-aligned 8 pixels left of it.
void GemCounter(CInstance* self, double viewx, double viewy) {
    GemCounterStep(self);
    HAlign(self, 1);
    SValue* cx = I(self, var::currencyDrawx);
    SValue* cy = I(self, var::currencyDrawy);
    cx->SetReal(viewx + 150);
    cy->SetReal(viewy + 10);
    DrawSprite(self, sprite::sprHudCurrency, 0, Real(*cx), Real(*cy));
    HAlign(self, 2);
    Run(vnx_Script_scrGemmyText, self, nullptr, {R(Real(*cx) - 8), *cy, Str(self, *G(var::currencyText))});
}

// The gun's charge: 123 one-pixel columns in the gauge band, each with its own
// animation (growing when charged, popping when emptied); the next shot's
// share stands one pixel higher; dividers per unit or per shot.
void ChargeMeter(CInstance* self, double viewx, double viewy) {
    // The charge, one shot's cost and one unit are each turned into pixels as length times their
    // Ratio to ammo.
    I(self, var::meterLengthMax)->SetReal(123);
    const double length = 123;
    I(self, var::meterLength)->SetReal(length);
    I(self, var::gaugeSprite)->SetReal(sprite::sprNewHudGauge);
    const double ammo = Real(*G(var::ammo));
    const double meter = length * Ratio(ShownCharge(), ammo);
    const double shot = length * Ratio(Real(*G(var::pBulConRate)), ammo);
    const double unit = length * Ratio(1, ammo);
    I(self, var::stammoMeter)->SetReal(meter);
    I(self, var::stammoAmmoCon)->SetReal(shot);
    I(self, var::meterDivide)->SetReal(shot);
    I(self, var::meterScale)->SetReal(unit);

    // The jiggle offsets the meter vertically and moves one toward 0 per draw, so 3 settles as 3,
    // 2, 1, 0 over four frames.
    SValue* jiggle = I(self, var::meterJiggle);
    SValue* metery = I(self, var::metery);
    metery->SetReal(viewy + 21 + Real(*jiggle));
    if (!Equal(*jiggle, R(0))) jiggle->SetReal(Real(*jiggle) - (Real(*jiggle) > 0 ? 1 : -1));
    VAlign(self, 0);
    const double top = Real(*metery);
    DrawSprite(self, sprite::sprNewHudGauge, 0, viewx, top);
    const double left = viewx + 33;
    I(self, var::chargeMeterx)->SetReal(left);
    const double cbl = Real(*I(self, var::cbl));
    const double frameMax = Real(*I(self, var::chargeFrameMax));

    SValue* frames = I(self, var::chargeFrame);
    SValue* sprite = I(self, var::chargeSprite);
    SValue* consIndic = I(self, var::consIndic);
    SValue* i = I(self, var::i);
    int k = 0;
    // Columns below meter use the charge sprite, whose frame grows 0.8 per draw until past
    // chargeFrameMax, and column 0 uses the divider; other columns pop, shrinking 0.8 while above
    // 1. consIndic lifts by one pixel the columns from meter - shot up, the share the next shot
    // takes.
    for (; k < int(length); ++k) {
        i->SetReal(k);
        double frame = Real(At(frames, k));
        if (Less(k, meter)) {
            sprite->SetReal(sprite::sprHudBigCharge);
            if (!Greater(frame, frameMax)) SetAt(frames, k, R(frame += 0.8));
            if (k == 0) sprite->SetReal(sprite::sprHudBigChargeDivide);
        } else {
            sprite->SetReal(sprite::sprHudBigChargePop);
            if (Greater(frame, 1)) SetAt(frames, k, R(frame -= 0.8));
        }
        consIndic->SetReal(Less(k, meter - shot) ? 0 : 1);
        DrawSprite(self, Real(*sprite), frame, left + k * cbl, top - 3 - Real(*consIndic));
    }
    i->SetReal(k);

    // Under 20 ammo a divider marks every unit, otherwise every shot.
    const bool perUnit = Less(ammo, 20);
    StepLoop(self, length, 0, perUnit ? unit : shot, [&](double at) {
        consIndic->SetReal(Less(at, meter - shot) ? 0 : 1);
        const double x = left + at * cbl, y = top - 3 - Real(*consIndic);
        if (perUnit) {
            if (Less(at, meter)) DrawSprite(self, sprite::sprHudBigChargeDivide, 1, x, y);
            return;
        }
        // Inside the charge a shot divider is two pixels wide plus a left pixel; at exactly meter
        // - shot that left pixel is drawn at the lower height.
        if (Less(at, meter)) {
            DrawSprite(self, sprite::sprHudBigChargeDivide, 0, x, y);
            DrawSprite(self, sprite::sprHudBigChargeDivide, 1, x + 1, y);
            if (Equal(R(at), R(meter - shot)) && Equal(*consIndic, R(1))) consIndic->SetReal(0);
            DrawSprite(self, sprite::sprHudBigChargeDivide, 1, x - 1, top - 3 - Real(*consIndic));
        } else if (Equal(R(at), R(meter)) || Equal(R(at), R(1))) {
            DrawSprite(self, sprite::sprHudBigChargeDivide, 1, x, y);
        }
    });

    // The ammo-text jiggle counts down to 0 and is reset to 2 on any step with pFired, shifting
    // the count that many pixels right and down.
    SValue* ammoJiggle = I(self, var::hudAmmoJiggle);
    if (Greater(Real(*ammoJiggle), 0)) {
        ammoJiggle->SetReal(Real(*ammoJiggle) - 1);
        if (Less(Real(*ammoJiggle), 0)) ammoJiggle->SetReal(0);
    }
    if (Truth(*G(var::pFired))) ammoJiggle->SetReal(2);
    HAlign(self, 1);
    *I(self, var::chargeText) = Str(self, *G(var::stammo));
    I(self, var::chargeTextx)->SetReal(viewx + 16 + Real(*ammoJiggle));
    I(self, var::chargeTexty)->SetReal(top + 3 + Real(*ammoJiggle));
    Run(vnx_Script_scrGemmyText, self, nullptr, {*I(self, var::chargeTextx), *I(self, var::chargeTexty), *I(self, var::chargeText)});
    // Gauge frame 1 goes last, over the columns and the count.
    DrawSprite(self, sprite::sprNewHudGauge, 1, viewx, top);
}

}  // namespace

GAME_SCRIPT(scrDrawHud) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrDrawHud");
    result.SetReal(0);
    // View 0's left, top plus the HUD adjustment, and height are read and stored on self for the
    // parts below.
    const double viewx = Real(Run(vnx_Script___view_get, self, nullptr, {R(0), R(0)}));
    const double viewy = Real(Run(vnx_Script___view_get, self, nullptr, {R(1), R(0)})) + Real(*G(var::g_hudYAdjustment));
    const double viewh = Real(Run(vnx_Script___view_get, self, nullptr, {R(3), R(0)}));
    I(self, var::viewx)->SetReal(viewx);
    I(self, var::viewy)->SetReal(viewy);
    I(self, var::viewh)->SetReal(viewh);
    HAlign(self, 0);
    VAlign(self, 1);
    HpGauge(self, viewx, viewy);
    GemCounter(self, viewx, viewy);
    ChargeMeter(self, viewx, viewy);
    GemStreakBar(self, viewx, viewy, 50, 1);
    // The run timer is drawn only when showTimer is set, 156 right and 40 down in the view.
    if (Truth(*G(var::showTimer))) Run(vnx_Script_timerNumber, self, nullptr, {R(viewx + 160 - 4), R(viewy + 40)});
    OxygenCount(self);
    HAlign(self, 0);
    // Icon k, counted from 1, sits at left + 14 + 12 * (k - 1), so icon 3 is at 38; the row is 8
    // pixels above the view's bottom, with the HUD adjustment taken back out.
    const double viewLeft = Real(Run(vnx_Script___view_get, self, nullptr, {R(0), R(0)}));
    UpgradeIcons(self, viewy + viewh - 8 - Real(*G(var::g_hudYAdjustment)),
                 [&](int k) { return viewLeft + 8 + 6 + 12.0 * (k - 1); });
    // Alignment is left at 0 and 1 for whatever draws next.
    HAlign(self, 0);
    VAlign(self, 1);
    return result;
}
