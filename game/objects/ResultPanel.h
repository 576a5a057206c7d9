// What the two run-end panels share (the game-over panel and the ending
// panel): the result rows released one by one, the gem total counted up on a
// goal bar toward the next unlock goal with a notice at each goal passed, and
// the drawing of the whole screen. The ending panel stands a little higher,
// holds its choice for the hard-mode notice and can switch its drawing off.
#pragma once
#include <algorithm>
#include <cmath>

#include "MenuCode.h"

GAME_SCRIPT(unlockGoalNum);
GAME_SCRIPT(unlockNotice);
GAME_SCRIPT(smallNumber);
GAME_SCRIPT(smallNumberArea);
GAME_SCRIPT(timerNumber);
GAME_SCRIPT(scrGemmyText);

namespace runend {

using namespace gc;
using namespace game;

// kRows sizes the rs table. StartRows resets rows 0 to 6, StepRows releases them, and rsMax is set
// to kRows - 1 so that RevealRow stops after row 6.
constexpr int32_t kRows = 7;          // result rows 0 to 6
// kLastGoal caps gr. Goal clamps its index to 0..41, FindGoal stops its scan at 41, and
// Acknowledge sets unlockMax once gr reaches it.
constexpr int32_t kLastGoal = 41;     // tng[41] is the sentinel
// The bar's full width in pixels. Draw centres it on vx + 80, so it spans vx + 32 to vx + 128, and
// along() maps a gem total onto 0..96.
constexpr double kBarLength = 96;

inline void SetAlarm(CInstance* self, int32_t k, double steps) { BuiltinSet(self, builtin::alarm, k, R(steps)); }
// The sound goes to the "UI" channel through soundPlayOL. Priority defaults to 90, and the other
// two arguments are always 0 and 1.
inline void Sound(CInstance* self, CInstance* other, int32_t sound, double priority = 90) {
    Run(vnx_Script_soundPlayOL, self, other, {R(sound), R(priority), R(0), R(1), SValue::String("UI")});
}

// rs[row, column]; 0 for a cell not there.
inline double Row(CInstance* self, int32_t row, int32_t column) {
    SValue out;
    // rs is stored flat at row * 32000 + column, as SetRow writes it. menu::Cell reports whether
    // that cell exists, so a missing cell reads as 0.
    return menu::Cell(*I(self, var::rs), row, column, &out) ? Real(out) : 0;
}
inline void SetRow(CInstance* self, int32_t row, int32_t column, double value) {
    // The flat index matches the two-dimensional read in Row. For example, row 5 column 1 lands at
    // 160001.
    SetAt(I(self, var::rs), row * 32000 + column, R(value));
}
// The goal at index n of tng (0 to 41), the sentinel beyond.
inline double Goal(CInstance* self, double n) {
    SValue out;
    // n is clamped and then truncated, so n = 3.7 reads tng[3] and n = -1 reads tng[0]. A missing
    // cell returns 99999999999, which is larger than any total, so the count never stops on it.
    const int32_t k = int32_t(std::clamp(n, 0.0, double(kLastGoal)));
    return menu::Cell(*I(self, var::tng), 0, k, &out) ? Real(out) : 99999999999.0;
}

// The count-up's start, the goals and the index of the first goal above it.
inline void StartCount(CInstance* self) {
    // The count starts from the total before this run. For example, totalGems 1500 with gameGem
    // 200 starts at 1300. A negative result is raised to 0.
    double start = Real(*G(var::totalGems)) - Real(*G(var::gameGem));
    if (start < 0) start = 0;
    // fakeTotalGems is the animated count that Draw advances. fakeTotalSep keeps the start fixed
    // for the marker drawn on the bar.
    I(self, var::fakeTotalGems)->SetReal(start);
    I(self, var::fakeTotalSep)->SetReal(start);
}
inline void FindGoal(CInstance* self, CInstance* other) {
    // FindGoal reads fakeTotalGems, so StartCount must run first. Both notice flags are cleared so
    // that no notice carries over.
    I(self, var::goalPassed)->SetReal(0);
    I(self, var::goalNotif)->SetReal(0);
    SValue* gr = I(self, var::gr);
    gr->SetReal(0);
    // unlockGoalNum runs before tng is scanned.
    Run(vnx_Script_unlockGoalNum, self, other);
    // The scan moves gr past every goal at or below the start, and never past 41. For example,
    // goals 100, 300, 600 with a start of 300 leave gr at 2, which is the 600 goal.
    const double start = Real(*I(self, var::fakeTotalGems));
    while (Real(*gr) < kLastGoal && !Greater(Goal(self, Real(*gr)), start)) gr->SetReal(Real(*gr) + 1);
}
// The row reveal's start and the pop-in counters.
inline void StartRows(CInstance* self) {
    // resultShown starts at -1 so no row shows until alarm 0 first fires 45 steps later. apTimer 8
    // becomes 10 on that first reveal, which sets the first interval.
    I(self, var::resultShown)->SetReal(-1);
    I(self, var::apTimer)->SetReal(8);
    SetAlarm(self, 0, 45);
    I(self, var::sequenceOver)->SetReal(0);
    I(self, var::popFrame)->SetReal(0);
    I(self, var::rsMax)->SetReal(kRows - 1);
    for (int32_t row = 0; row < kRows; ++row) {
        SetRow(self, row, 0, 0);
        // Column 0 is the shown flag. Column 1 is the value's drop-in offset in pixels, which
        // StepRows counts down from 4.
        SetRow(self, row, 1, 4);
    }
    I(self, var::powan)->SetReal(0);
    I(self, var::powanx)->SetReal(0);
    I(self, var::powanMax)->SetReal(1);
    // In Draw, wholePowan offsets the title and the rows, and wholePowan2 offsets the gem line and
    // the bar.
    I(self, var::wholePowan)->SetReal(4);
    I(self, var::wholePowan2)->SetReal(2);
}
inline void UnlockTexts(CInstance* self, CInstance* other) {
    *I(self, var::maxedText) = menu::Text(self, other, "menuMaxed");
    *I(self, var::styleUnlockText) = menu::Text(self, other, "menuStyleUnlock");
    *I(self, var::paletteUnlockText) = menu::Text(self, other, "menuPaletteUnlock");
}

// Alarm 0: the next row, with its sound; the interval grows by 2, except the
// long pause after the row longRow.
inline void RevealRow(CInstance* self, CInstance* other, double longRow) {
    SValue* shown = I(self, var::resultShown);
    // Once resultShown reaches rsMax (6), the alarm is not re-armed, so the reveal ends there.
    if (!Less(Real(*shown), Real(*I(self, var::rsMax)))) return;
    shown->SetReal(Real(*shown) + 1);
    SValue* timer = I(self, var::apTimer);
    timer->SetReal(Real(*timer) + 2);
    // Trace with longRow 2: row 0 shows and the next comes in 10, row 1 in 12, then row 2 waits 30
    // instead of 14. Row 3 follows in 16, because apTimer keeps growing through the pause.
    SetAlarm(self, 0, Equal(*shown, R(longRow)) ? 30 : Real(*timer));
    Sound(self, other, sound::sfxUiNumbers_Appear);
}
// Alarm 1: the goal notice's box, then its text.
inline void AdvanceNotice(CInstance* self, CInstance* other) {
    // goalNotif is 1 when Draw reaches a goal and arms alarm 1 for 45 steps. It then goes to 2
    // (box shown) and to 3 (text shown), 15 steps apart. Stage 3 is never advanced here; only
    // Acknowledge clears it to 0.
    SValue* stage = I(self, var::goalNotif);
    if (Equal(*stage, R(1))) {
        stage->SetReal(2);
        SetAlarm(self, 1, 15);
        Sound(self, other, sound::sfxUiProgress_Bar_Celebration);
    } else if (Equal(*stage, R(2))) {
        stage->SetReal(3);
        SetAlarm(self, 1, 15);
    }
}
// Begin Step 1 to 3: pop, drop-in, the released rows shown and dropping in.
inline void StepRows(CInstance* self) {
    menu::PopIn(self);
    const double shown = Real(*I(self, var::resultShown));
    // Every row up to resultShown is marked shown on each step. While resultShown is -1 the loop
    // body never runs.
    for (int32_t row = 0; row < kRows && !Greater(row, shown); ++row) {
        SetRow(self, row, 0, 1);
        const double drop = Row(self, row, 1);
        // The offset falls by 1 per step, from 4 to 0, so a value slides into place over four
        // steps.
        if (Greater(drop, 0)) SetRow(self, row, 1, drop - 1);
    }
}
// The acknowledgement of a goal notice once its text shows.
inline void Acknowledge(CInstance* self) {
    // Nothing happens unless a goal notice is up and has reached stage 3, so an earlier press
    // cannot dismiss the box before its text appears.
    if (!Truth(*I(self, var::goalPassed)) || Less(Real(*I(self, var::goalNotif)), 3)) return;
    I(self, var::goalPassed)->SetReal(0);
    I(self, var::goalNotif)->SetReal(0);
    SValue* gr = I(self, var::gr);
    // gr moves on to the next goal. Reaching 41 sets the global unlockMax, which makes Draw show
    // maxedText and hide the bar.
    gr->SetReal(std::min(Real(*gr) + 1, double(kLastGoal)));
    if (!Less(Real(*gr), kLastGoal)) G(var::unlockMax)->SetReal(1);
}

// ---- drawing ---------------------------------------------------------------------------

inline void Stretched(CInstance* self, CInstance* other, double frame, double x, double y, double w) {
    // Draws a strip one pixel high and w wide of sprPixel. Frame 1 serves for the bar's background
    // and frame 0 for its fill.
    Call(self, other, func::draw_sprite_stretched, {R(sprite::sprPixel), R(frame), R(x), R(y), R(w), R(1)});
}

// The Draw of both panels; ending selects the ending panel's differences.
inline void Draw(CInstance* self, CInstance* other, bool ending) {
    using namespace menu;
    // The ending panel draws nothing while drawStuff is false, not even the backdrop.
    if (ending && !Truth(*I(self, var::drawStuff))) return;
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    I(self, var::vx)->SetReal(vx);
    I(self, var::vy)->SetReal(vy);
    // A tiled dither at frame 5 covers the whole view first, under the panel.
    Call(self, other, func::draw_sprite_tiled, {R(sprite::sprDitherFade), R(5), R(0), R(0)});

    // The panel.
    const double top = vy + 90 + (ending ? 0 : 6), bottom = top + 112;
    // The game-over panel sits 6 pixels lower, at top = vy + 96 against vy + 90. The bottom is
    // always 112 below the top.
    I(self, var::ditheryTop)->SetReal(top);
    I(self, var::ditheryBottom)->SetReal(bottom);
    SValue* i = I(self, var::i);
    SValue* t = I(self, var::t);
    // Eight bands of dither fade out above and below the panel, each 8 pixels farther out and
    // using the next frame. There are 21 columns from 0 to 160. i and t mirror the loop counters
    // in instance variables.
    for (int32_t row = 0; row <= 7; ++row) {
        i->SetReal(row);
        for (int32_t column = 0; column <= 160; column += 8) {
            t->SetReal(column);
            Sprite(self, other, sprite::sprDitherFade, row, vx + column, top - 8 * row);
            Sprite(self, other, sprite::sprDitherFade, row, vx + column, bottom + 8 * row);
        }
    }
    Colour(self, other, kBlack);
    // A black fill from 16 above the top down to the bottom covers the panel between the dither
    // bands.
    Call(self, other, func::draw_rectangle, {R(vx), R(top - 16), R(vx + 160), R(bottom), R(0)});

    // The title, aligned to the top as the rows' positions assume.
    const double wholePowan = Real(*I(self, var::wholePowan)), wholePowan2 = Real(*I(self, var::wholePowan2));
    HAlign(self, other, kCentre);
    VAlign(self, other, 0);
    BorderText(self, other, vx + 80, vy + 64 + wholePowan, *I(self, var::pauseText));

    // The statistic rows; only a row's value drops in.
    const double labelx = vx + 42, colonx = labelx + 20, valuex = vx + 72;
    I(self, var::resultStuffx)->SetReal(labelx);
    I(self, var::resultColon)->SetReal(colonx);
    SValue* rowy = I(self, var::resultStuffy);
    // The game-over 6 cancels the panel's lower placement, so on both panels the rows start at vy
    // + 88 + wholePowan (96 + 6 - 8 - 6 = 90 + 6 - 8 = 88).
    rowy->SetReal(top + 6 + wholePowan - 8 - (ending ? 0 : 6));
    const struct {
        double label, advance;
    } rows[5] = {{3, 10}, {1, 10}, {4, 14}, {5, 14}, {6, 0}};
    for (int32_t k = 0; k < 5; ++k) {
        const double y = Real(*rowy);
        // A hidden row still advances y, so rows keep their positions as they appear.
        if (Truth(R(Row(self, k, 0)))) {
            Sprite(self, other, sprite::sprResultStuff, rows[k].label, labelx, y);
            Sprite(self, other, sprite::sprResultStuff, 0, colonx, y);
            // Only the value gets the drop offset from column 1. The label and colon stay still.
            const double vy2 = y + Row(self, k, 1);
            switch (k) {
                case 0: Run(vnx_Script_smallNumberArea, self, other, {R(valuex), R(vy2)}); break;
                case 1: Run(vnx_Script_smallNumber, self, other, {R(valuex), R(vy2), *G(var::gameGem)}); break;
                case 2: Run(vnx_Script_smallNumber, self, other, {R(valuex), R(vy2), *G(var::killCount)}); break;
                case 3: Run(vnx_Script_smallNumber, self, other, {R(valuex), R(vy2), *G(var::highCombo)}); break;
                // Row 4 is the timer, drawn 42 pixels further right than the other values.
                default: Run(vnx_Script_timerNumber, self, other, {R(valuex + 42), R(vy2)}); break;
            }
        }
        rowy->SetReal(Real(*rowy) + rows[k].advance);
    }

    // The goal check: the count stops exactly on a goal it reaches.
    SValue* fake = I(self, var::fakeTotalGems);
    SValue* passed = I(self, var::goalPassed);
    SValue* gr = I(self, var::gr);
    // This fires once per goal. When the count reaches the current goal and no notice is pending,
    // the count snaps back to the goal exactly and stage 1 begins with alarm 1 in 45 steps. The
    // box and text offsets restart at 4, and passed holds the count still until Acknowledge clears
    // it.
    if (!Greater(Goal(self, Real(*gr)), Real(*fake)) && !Truth(*passed)) {
        fake->SetReal(Goal(self, Real(*gr)));
        I(self, var::goalNotif)->SetReal(1);
        SetAlarm(self, 1, 45);
        I(self, var::powanDesc)->SetReal(4);
        I(self, var::powanText)->SetReal(4);
        I(self, var::popFrame)->SetReal(0);
        passed->SetReal(1);
        Run(vnx_Script_unlockNotice, self, other, {*gr});
    }
    const double nextGoal = Goal(self, Real(*gr));
    I(self, var::nextGoal)->SetReal(nextGoal);
    const double drop5 = Row(self, 5, 1);
    // Worked example with wholePowan2 2 and no drop. The game-over line is at vy + 96 + 72 + 2 - 8
    // = vy + 162. The ending line is at floor(vy + 164) + 3.
    const double gemProgy = ending ? std::floor(top + 80 + wholePowan2 + drop5 - 8) + 3 : top + 72 + wholePowan2 + drop5 - 8;
    I(self, var::gemProgy)->SetReal(gemProgy);

    const bool maxed = Truth(*G(var::unlockMax));
    // hardNotice is null on the game-over panel. Each later read of it sits behind an ending
    // check.
    SValue* hardNotice = ending ? I(self, var::hardUnlockNotif) : nullptr;
    // The whole gem section, with count, bar, marker and notice, appears only once row 5 is
    // released.
    if (Truth(R(Row(self, 5, 0)))) {
        // The count line: count / goal, the slash on the centre line.
        VAlign(self, other, 0);
        Sprite(self, other, sprite::sprProgress, 0, vx + 80, gemProgy - 8);
        HAlign(self, other, kRight);
        // The count is right-aligned to the slash's left, and the goal or maxedText is
        // left-aligned to its right, so the slash stays at vx + 80.
        BorderText(self, other, vx + 72, gemProgy, Str(self, other, *fake));
        HAlign(self, other, kCentre);
        BorderText(self, other, vx + 80, gemProgy, S("/"));
        HAlign(self, other, kLeft);
        if (!maxed) {
            BorderText(self, other, vx + 88, gemProgy, R(nextGoal));
        } else {
            // A red copy one pixel lower gives the maxed text its shadow under the white.
            Colour(self, other, kRed);
            Text(self, other, vx + 88, gemProgy + 1, *I(self, var::maxedText));
            Colour(self, other, kWhite);
            Text(self, other, vx + 88, gemProgy, *I(self, var::maxedText));
        }

        // The bar.
        const double bary = ending ? std::round(gemProgy) + 17 : std::round(gemProgy + 14 + 3);
        const double barx = vx + 80 - kBarLength / 2;
        I(self, var::progBary)->SetReal(bary);
        I(self, var::progBarx)->SetReal(barx);
        I(self, var::progBarMaxLength)->SetReal(kBarLength);
        if (!maxed) {
            // The background is three strips: a full middle row, and the rows above and below
            // inset by a pixel at each end.
            Stretched(self, other, 1, barx, bary, kBarLength);
            Stretched(self, other, 1, barx + 1, bary + 1, kBarLength - 2);
            Stretched(self, other, 1, barx + 1, bary - 1, kBarLength - 2);
        }
        // prev is the goal just passed, or 0 before the first. For example, prev 300, next 600 and
        // a count of 450 give 96 * 150 / 300 = 48 pixels.
        const double prev = Greater(Real(*gr), 0) ? Goal(self, Real(*gr) - 1) : 0;
        const double span = nextGoal - prev;
        // The goals rise strictly, so the span is positive; a list not filled keeps the bar empty.
        auto along = [&](double total) { return span > 0 ? kBarLength * ((total - prev) / span) : 0.0; };
        const double length = along(Real(*fake));
        I(self, var::progBarLength)->SetReal(length);

        // The count step.
        if (Truth(R(Row(self, 6, 0))) && !Truth(*passed)) {
            const double total = Real(*G(var::totalGems));
            if (Less(Real(*fake), total)) {
                // Each step adds the lesser of a fifteenth of what remains and a thirtieth of the
                // span, both rounded up. For example, total 1000, count 450 and span 300 give
                // min(37, 10) = 10. A step that passes a goal is pulled back to it by the goal
                // check on the next draw.
                const double a = std::ceil((total - Real(*fake)) / 15), b = std::ceil(span / 30);
                fake->SetReal(Real(*fake) + (a < b ? a : b));
                SValue* filling = I(self, var::filling);
                filling->SetReal(Real(*filling) + 1);
                // The fill tick plays on every third count step. Its pitch runs from 1 with the
                // bar empty to 2.2 with it full, measured before this step's increase.
                if (std::fabs(std::fmod(Real(*filling), 3)) <= g_CompareEpsilon) {
                    SValue* tick = I(self, var::fillsnd);
                    *tick = Run(vnx_Script_soundPlayOL,
                                self, other, {R(sound::sfxUiProgress_Bar_Fill), R(90), R(0), R(1), SValue::String("UI")});
                    const double pitch = 1 + (length / kBarLength) * 1.2;
                    I(self, var::fillpitch)->SetReal(pitch);
                    Call(self, other, func::audio_sound_pitch, {*tick, R(pitch)});
                }
            } else {
                // Once caught up, the count is pinned to the total. The game-over panel plays the
                // retry sound once and ends the sequence. The ending panel ends it only at hard
                // stage 0; at stage 1 it plays the hard-mode sound and moves to stage 2, which
                // shows the hard-mode notice.
                fake->SetReal(total);
                SValue* over = I(self, var::sequenceOver);
                if (!ending) {
                    if (!Truth(*over)) {
                        Sound(self, other, sound::sfxUiRetry, 80);
                        over->SetReal(1);
                    }
                } else if (Equal(*hardNotice, R(0))) {
                    over->SetReal(1);
                } else if (Equal(*hardNotice, R(1))) {
                    Sound(self, other, sound::sfxUiHard_Mode_Activate);
                    hardNotice->SetReal(2);
                }
            }
        }
        I(self, var::progBarShow)->SetReal(length);
        if (!maxed) {
            Stretched(self, other, 0, barx, bary, length);
            // The inner rows are only drawn when the fill is longer than 1 pixel, since they are 2
            // shorter.
            if (length > 1) {
                Stretched(self, other, 0, barx + 1, bary + 1, length - 2);
                Stretched(self, other, 0, barx + 1, bary - 1, length - 2);
            }
        }

        // Where this run's gems began.
        double sep = along(Real(*I(self, var::fakeTotalSep)));
        // A marker within 3 pixels of the bar's start is moved to -1000, off screen. This includes
        // a negative position, where the run began below the goal just passed.
        if (!Greater(sep, 3)) sep = -1000;
        I(self, var::sep)->SetReal(sep);
        // The six offsets plot a small mark of pixels around the point (barx + sep, bary).
        const double marks[6][2] = {{0, 0}, {-1, 1}, {-1, -1}, {1, 0}, {0, 1}, {0, -1}};
        for (const auto& m : marks) Sprite(self, other, sprite::sprPixel, 1, barx + sep + m[0], bary + m[1]);

        // The goal notice.
        const double uny = vy + 64 + 16;
        if (Truth(*passed)) {
            SValue* popped = I(self, var::popped);
            // popped makes the finish sound play once per notice. It is cleared whenever no notice
            // is up.
            if (!Truth(*popped)) {
                Sound(self, other, sound::sfxUiProgress_Bar_Finish);
                popped->SetReal(1);
            }
            SValue* popFrame = I(self, var::popFrame);
            Sprite(self, other, sprite::sprProgPop, Real(*popFrame), barx + 95, bary);
            // The pop sprite advances half a frame per draw and stops at frame 4.
            if (Less(Real(*popFrame), 4)) popFrame->SetReal(Real(*popFrame) + 0.5);
            I(self, var::uny)->SetReal(uny);
            const double stage = Real(*I(self, var::goalNotif));
            SValue* powanDesc = I(self, var::powanDesc);
            // The box appears from stage 2 and the text from stage 3. powanDesc and powanText fall
            // by 1 per draw to 0, sliding each into place.
            if (!Less(stage, 2)) {
                Sprite(self, other, sprite::sprShopDesc, 0, vx, uny + Real(*powanDesc));
                if (Greater(Real(*powanDesc), 0)) powanDesc->SetReal(Real(*powanDesc) - 1);
            }
            if (!Less(stage, 3)) {
                HAlign(self, other, kCentre);
                SValue* powanText = I(self, var::powanText);
                SValue* topTxt = I(self, var::topTxt);
                // unlockType 0 shows a style unlock with its animated sprite and name. Any other
                // value shows a palette unlock, named from column 1 of shaderAr's row at
                // shaderArUnlocked, or empty if that cell is missing.
                if (Equal(*I(self, var::unlockType), R(0))) {
                    SValue* frame = I(self, var::styleUnlockSpriteFrame);
                    frame->SetReal(Real(*frame) + 0.3);
                    topTxt->SetReal(uny + 20 + Real(*powanText) - 4);
                    const double y = Real(*topTxt);
                    Run(vnx_Script_scrGemmyText, self, other, {R(vx + 80), R(y), *I(self, var::styleUnlockText)});
                    Call(self, other, func::draw_sprite, {*I(self, var::unlockSprite), *frame, R(vx + 80), R(y + 32)});
                    BorderText(self, other, vx + 80, y + 32 + 16, *I(self, var::unlockName));
                } else {
                    topTxt->SetReal(uny + 16 + Real(*powanText) - 4);
                    const double y = Real(*topTxt);
                    Run(vnx_Script_scrGemmyText, self, other, {R(vx + 80), R(y), *I(self, var::paletteUnlockText)});
                    SValue name;
                    const int32_t palette = int32_t(std::clamp(Real(*G(var::shaderArUnlocked)), -1.0, 1e6));
                    if (!Cell(*G(var::shaderAr), palette, 1, &name)) name = S("");
                    BorderText(self, other, vx + 80, y + 34, name);
                }
                if (Greater(Real(*powanText), 0)) powanText->SetReal(Real(*powanText) - 1);
            }
        } else {
            I(self, var::popped)->SetReal(0);
            // On the ending panel at hard stage 2, with no goal notice, the box slides in with the
            // hard-mode text and the skull.
            if (ending && Equal(*hardNotice, R(2))) {
                I(self, var::uny)->SetReal(uny);
                SValue* powanDesc = I(self, var::powanDesc);
                Sprite(self, other, sprite::sprShopDesc, 0, vx, uny + Real(*powanDesc));
                if (Greater(Real(*powanDesc), 0)) powanDesc->SetReal(Real(*powanDesc) - 1);
                HAlign(self, other, kCentre);
                SValue* powanText = I(self, var::powanText);
                const double y = uny + 20 + Real(*powanText) - 4;
                I(self, var::topTxt)->SetReal(y);
                Run(vnx_Script_scrGemmyText, self, other, {R(vx + 80), R(y), *I(self, var::hardUnlockText)});
                Sprite(self, other, sprite::sprHardSkull, 1, vx + 80, y + 32);
                if (Greater(Real(*powanText), 0)) powanText->SetReal(Real(*powanText) - 1);
            }
        }
    }

    // The choices.
    if (Truth(*passed) || !Equal(*I(self, var::sequenceOver), R(1))) return;
    // The choices wait for sequenceOver to be 1 and no goal notice to be pending. The ending panel
    // also waits while its hard-mode notice is at any stage other than 0.
    if (ending && !Equal(*hardNotice, R(0))) return;
    HAlign(self, other, kLeft);
    VAlign(self, other, 0);
    if (ending)
        DrawItems(self, other, vx + 72, top + 108);
    else
        DrawItems(self, other, vx + 16, top + 92);
}

}  // namespace runend
