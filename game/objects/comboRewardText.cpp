// The reward of a finished combo: granted at once (100 gems from 8, a charge
// cell and a full recharge from 15, a hit point from 25), then shown near the
// top of the screen: the count with COMBO! and a white streak, then a banner
// and one row per reward, a line every 10 steps; it blinks its last 15 steps.
#include "../scripts/SurfaceTarget.h"
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundPlayOL);
GAME_SCRIPT(nonGemGainGem);
GAME_SCRIPT(gainHp);
GAME_SCRIPT(scrEffectSpawn);
GAME_SCRIPT(drawComboExc);
GAME_SCRIPT(action_kill_object);

namespace {

// The y of the first camera-parent instance. Create and Step use it to place the popup halfway
// between its own y and the camera's.
double CameraY() { return FirstInstanceBuiltinOrError(object::parentCamera, builtin::y); }

// True once the combo is not below the milestone stored at that index of the global table. With
// milestones 8, 15 and 25, a combo of 15 reaches 0 and 1 but not 2.
bool Reached(double combo, int32_t milestone) { return !Less(combo, Real(At(G(var::comboMilestone), milestone))); }

// The count, the banner and the reward rows about (x, y); each row rises into
// place over its first drawn frames.
void DrawPopup(CInstance* self, CInstance* other, double x, double y) {
    // The count drawn is comboNum, the copy taken at Create, so later changes to the global combo
    // do not change it.
    Run(vnx_Script_drawComboExc, self, other, {R(x), R(y - 13), *I(self, var::comboNum)});
    const double shown = Var(self, var::showBonus);
    if (!Less(shown, 1)) Call(self, other, func::draw_sprite, {R(sprite::sprComboReward), R(0), R(x), R(y)});
    // One reward row: it appears once showBonus reaches line, sits below pixels under y plus its
    // remaining rise, and draws sprComboNumber frames at the listed x offsets.
    struct Row {
        double line, below;
        int32_t rise;
        std::initializer_list<std::pair<double, double>> frames;  // frame, x offset
    };
    const Row rows[] = {
        {2, 12, var::powanGem, {{10, -12}, {1, -6}, {0, 0}, {0, 6}, {11, 13}}},
        {3, 19, var::powanBtry, {{10, -6}, {1, 0}, {12, 6}}},
        {4, 26, var::powanHP, {{10, -6}, {1, 0}, {13, 6}}},
    };
    for (const Row& row : rows) {
        // Rows are in rising line order, so the first row not yet reached ends the loop. For
        // example, showBonus 3 draws the banner and the gem and charge rows.
        if (Less(shown, row.line)) break;
        const double rise = Var(self, row.rise);
        // The row's y is stored in cNumy and passed from there to draw_sprite.
        SetVar(self, var::cNumy, y + row.below + rise);
        for (const auto& [frame, dx] : row.frames)
            Call(self, other, func::draw_sprite, {R(sprite::sprComboNumber), R(frame), R(x + dx), *I(self, var::cNumy)});
        // The rise counts down by one per drawn frame, from the 4 set at Create to 0, so each row
        // starts 4 pixels low and settles into place.
        if (Greater(rise, 0)) SetVar(self, row.rise, rise - 1);
    }
}

}  // namespace

void vnx_Object_comboRewardText_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_comboRewardText_Create_0");
    SetVar(self, var::showBonusTimer, 10);
    // Alarm 2 first fires after 2 steps and then every showBonusTimer steps, revealing one more
    // line each time.
    SetAlarm(self, 2, 2);
    SetVar(self, var::rewardGems, 0);
    SetVar(self, var::showBonus, 0);
    SetVar(self, var::showBonusMax, 0);
    const double combo = Real(*G(var::comboCount));
    // The milestones are tested separately, so a combo of 25 gets all three rewards and sounds.
    // showBonusMax ends at the highest line reached (2, 3 or 4), or stays 0 below the first
    // milestone.
    if (Reached(combo, 0)) {
        SetVar(self, var::showBonusMax, 2);
        Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxCombo1), R(80), R(0), R(1), Str("UI")});
        SetVar(self, var::rewardGems, 100);
        Run(vnx_Script_nonGemGainGem, self, other, {*I(self, var::rewardGems)});
    }
    if (Reached(combo, 1)) {
        SetVar(self, var::showBonusMax, 3);
        Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxCombo2), R(80), R(0), R(1), Str("UI")});
        G(var::ammo)->SetReal(Real(*G(var::ammo)) + 1);
        *G(var::stammo) = *G(var::ammo);
        Run(vnx_Script_scrEffectSpawn, self, other,
            {*G(var::plx), *G(var::ply), R(sprite::sprFxAmmoCharge), R(1), R(0), R(-50500)});
    }
    if (Reached(combo, 2)) {
        SetVar(self, var::showBonusMax, 4);
        Run(vnx_Script_soundPlayOL, self, other, {R(sound::sfxCombo3), R(80), R(0), R(1), Str("UI")});
        Run(vnx_Script_gainHp, self, other, {R(1)});
    }
    // The lifetime grows with the rewards shown. With showBonusMax 4, blinking starts after 45 +
    // 60 + 45 = 150 steps and Alarm 0 removes it at 165. With no reward, these are 90 and 105.
    SetAlarm(self, 1, 45 + 15 * Var(self, var::showBonusMax) + 45);
    SetAlarm(self, 0, Alarm(self, 1) + 15);
    SetVar(self, var::flashing, 0);
    SetVar(self, var::drawing, 1);
    *I(self, var::comboNum) = *G(var::comboCount);
    SetVar(self, var::powanGem, 4);
    SetVar(self, var::powanBtry, 4);
    SetVar(self, var::powanHP, 4);
    SetVar(self, var::relativex, X(self) - ViewGet(self, other, kViewX));
    // Half the distance from its own y to the camera's y; Step recomputes this every step.
    SetVar(self, var::relativey, Y(self) - (Y(self) - CameraY()) / 2);
    SetVar(self, var::flashFrame, 0);
    // During a death the popup is removed at once, but the rewards above have already been
    // granted.
    if (Truth(*G(var::death))) Destroy(self);
}

void vnx_Object_comboRewardText_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_comboRewardText_Alarm_2");
    // Once showBonus reaches showBonusMax, the alarm is not set again, so the reveal stops.
    if (Less(Var(self, var::showBonus), Var(self, var::showBonusMax))) {
        SetVar(self, var::showBonus, Var(self, var::showBonus) + 1);
        SetAlarm(self, 2, Var(self, var::showBonusTimer));
    }
}

void vnx_Object_comboRewardText_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_comboRewardText_Alarm_1");
    // Blinking starts 15 steps before Alarm 0 removes the popup.
    SetVar(self, var::flashing, 1);
}

void vnx_Object_comboRewardText_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_comboRewardText_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_comboRewardText_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_comboRewardText_Step_0");
    SetVar(self, var::relativey, Y(self) - (Y(self) - CameraY()) / 2);
    BlinkStep(self);
}

void vnx_Object_comboRewardText_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_comboRewardText_Draw_0");
    const double viewX = ViewGet(self, other, kViewX), viewY = ViewGet(self, other, kViewY);
    const double viewWidth = ViewGet(self, other, kViewWidth);
    SetVar(self, var::stWidth, 40);
    double over = 0, under = 0;
    if (!Truth(*G(var::lowSpec))) {
        // If the effects surface cannot be targeted, nothing is drawn this frame.
        if (!TargetSurface(self, other, *G(var::surfaceFx))) return;
        if (Truth(*I(self, var::drawing))) {
            // Surface coordinates are relative to the view, so the view's y is taken off and the
            // popup is kept no lower than 80.
            double y = Var(self, var::relativey) - viewY;
            if (Greater(y, 80)) y = 80;
            const double x = ClampIntoView(Var(self, var::relativex), 40, 0, viewWidth, &over, &under);
            SetVar(self, var::xxx, x);
            SetVar(self, var::yyy, y);
            SetVar(self, var::overXview, over);
            SetVar(self, var::underXview, under);
            DrawPopup(self, other, x, y);
            const double frame = Var(self, var::flashFrame);
            // The streak advances 0.75 of a frame per drawn frame, so frames 0 to 7 take 11 draws
            // (0, 0.75, up to 7.5).
            if (Less(frame, 8)) {
                Call(self, other, func::draw_sprite, {R(sprite::sprSuperFlash), R(std::floor(frame)), R(x - 1), R(y - 13)});
                SetVar(self, var::flashFrame, frame + 0.75);
            }
        }
        // The target is reset even when drawing is off, matching the successful TargetSurface
        // above.
        ResetTarget(self, other);
        return;
    }
    // Low-spec: straight into the room, without the streak.
    double y = Var(self, var::relativey);
    // Room coordinates here, so the cap is the view's top plus 112, not 80.
    if (Greater(y, viewY + 112)) y = viewY + 112;
    // relativex is relative to the view, so viewX is added back before clamping within the view.
    const double x = ClampIntoView(viewX + Var(self, var::relativex), 40, viewX, viewWidth, &over, &under);
    SetVar(self, var::xxx, x);
    SetVar(self, var::yyy, y);
    SetVar(self, var::overXview, over);
    SetVar(self, var::underXview, under);
    if (Truth(*I(self, var::drawing))) DrawPopup(self, other, x, y);
}
