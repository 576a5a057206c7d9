// The pause menu: freezes the audio, names the area and level, and offers
// resume, a new run, the style choice, the palettes, the records, the
// options and (on desktops) quitting; below the items the gem total against
// the next unlock goal with its progress bar.
#include "MenuCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(unlockGoalNum);
GAME_SCRIPT(scrNextLevel);

namespace {

// Upper bound on goal indices. Goal refuses any n above 41 and the search in Create stops once gr
// reaches 41, so gr never passes 41.
constexpr int32_t kGoalSentinel = 41;

// Entry n of this instance's goal list; false when the list holds no such entry.
bool Goal(CInstance* self, double n, double* goal) {
    // Negative or too-large n is refused before any lookup. Otherwise n is truncated for the read
    // of cell (0, n) of tng, so 2.7 reads entry 2.
    SValue value;
    if (n < 0 || n > kGoalSentinel || !menu::Cell(*I(self, var::tng), 0, int32_t(n), &value)) return false;
    *goal = Real(value);
    return true;
}

}  // namespace

void vnx_Object_objPauseMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPauseMenu_Create_0");
    // The audio stays paused for as long as the menu is open and is resumed in Step when the pause
    // ends. Player Alarm 9 can lower room_speed to 40 for a hit slowdown; setting 60 here runs the
    // menu at full speed.
    Call(self, other, func::audio_pause_all);
    BuiltinSet(self, builtin::room_speed, ARRAY_INDEX_NONE, R(60));

    trace.Line(3);
    // The next goal: the first above the total (the sentinel stops the count at 41).
    SValue* gr = I(self, var::gr);
    // gr is reset so the search below always starts from entry 0.
    gr->SetReal(0);
    Run(vnx_Script_unlockGoalNum, self, other);
    const double total = Real(*G(var::totalGems));
    double goal = 0;
    // Example: with goals 10, 25, 50 and a total of 30, entries 0 and 1 are not greater than 30,
    // so gr ends at 2, pointing at 50. A total equal to a goal counts as reached, and a missing
    // entry stops the search at that index.
    while (Real(*gr) < kGoalSentinel && Goal(self, Real(*gr), &goal) && !Greater(goal, total))
        gr->SetReal(Real(*gr) + 1);

    trace.Line(4);
    const SValue areaKey = menu::Join(self, other, {menu::S("area"), *G(var::area)});
    *I(self, var::localAreaText) = Run(vnx_Script_langString, self, other, {areaKey});
    *I(self, var::maxedText) = menu::Text(self, other, "menuMaxed");

    trace.Line(5);
    menu::Start(self);
    *I(self, var::atSurface) = Run(vnx_Script_groundRoom, self, other);

    trace.Line(7);
    *I(self, var::pauseText) = menu::Text(self, other, "menuPaused");
    SValue* items = I(self, var::pauseMenu);
    const char* keys[] = {"menuResume", "menuRetry", "menuStyleSelect", "menuPalette", "menuStats", "menuOption"};
    for (int32_t n = 0; n < 6; ++n) SetAt(items, n, menu::Text(self, other, keys[n]));
    // Item 1 is labelled quick start when atSurface and retry otherwise; both labels lead to the
    // same branch in Step.
    if (Truth(*I(self, var::atSurface))) SetAt(items, 1, menu::Text(self, other, "menuQuickStart"));
    // maxMenu is the last selectable index: 5 for the six standard items, 6 once quit is added on
    // PC.
    I(self, var::maxMenu)->SetReal(5);
    if (Truth(*G(var::isPC))) {
        SetAt(items, 6, menu::Text(self, other, "menuQuit"));
        I(self, var::maxMenu)->SetReal(6);
    }
}

void vnx_Object_objPauseMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPauseMenu_Step_1");
    menu::PopIn(self);
    menu::MoveCursor(self, other);

    trace.Line(2);
    // In debug mode, holding dLeft and dRight together swaps this menu for the debug menu.
    if (Truth(*G(var::debugMode)) && Truth(*G(var::dLeft)) && Truth(*G(var::dRight))) {
        menu::Open(self, other, object::DebugMenu);
        menu::Destroy(self, other);
        // The debug menu has taken over: a confirm in this same step must not
        // open a second menu beside it.
        return;
    }
    menu::Wrap(self);

    trace.Line(4);
    // While dUp is set, the selected item is acted on. Item 0, resume, plays the back sound and
    // sets pauseInput; every other item plays the confirm sound first.
    if (Truth(*G(var::dUp))) {
        const bool atSurface = Truth(*I(self, var::atSurface));
        if (menu::At(self, 0)) {
            G(var::pauseInput)->SetReal(1);
            menu::BackSound(self, other);
        } else {
            menu::ConfirmSound(self, other);
        }
        // At the surface, this item resets the player and calls scrNextLevel with 1 straight away.
        // Elsewhere a confirm menu with confirmType 0 opens and this menu closes.
        if (menu::At(self, 1)) {
            if (atSurface) {
                Run(vnx_Script_ResetPlayer, self, other);
                Run(vnx_Script_scrNextLevel, self, other, {R(1)});
            } else {
                const SValue confirm = menu::Open(self, other, object::ConfirmMenu);
                menu::SetOn(self, other, confirm, var::confirmType, R(0));
                menu::Destroy(self, other);
            }
        }
        // Style select follows the same split: a direct room change at the surface, and
        // confirmType 1 elsewhere.
        if (menu::At(self, 2)) {
            if (atSurface) {
                Run(vnx_Script_ResetPlayer, self, other);
                Call(self, other, func::room_goto, {R(room::rmPlayMenu)});
            } else {
                const SValue confirm = menu::Open(self, other, object::ConfirmMenu);
                menu::SetOn(self, other, confirm, var::confirmType, R(1));
                menu::Destroy(self, other);
            }
        }
        if (menu::At(self, 3)) {
            menu::Open(self, other, object::ShaderMenu);
            menu::Destroy(self, other);
        }
        if (menu::At(self, 4)) {
            menu::Open(self, other, object::RecordMenu);
            menu::Destroy(self, other);
        }
        if (menu::At(self, 5)) {
            // The platform checks run in a fixed order (Android, PC, tablet, then the default), so
            // a device flagged as more than one gets the first match.
            const int32_t screen = Truth(*G(var::isAndroid)) ? object::OptionMenuAndroid
                                   : Truth(*G(var::isPC))    ? object::OptionMenuPC
                                   : Truth(*G(var::isTablet)) ? object::OptionMenuIpad
                                                              : object::OptionMenu;
            menu::Open(self, other, screen);
            menu::Destroy(self, other);
        }
        // Item 6 exists only on PC. The shared confirm menu is reused: its type becomes 4, and its
        // title and first two items are replaced with the quit question, yes and no.
        if (menu::At(self, 6)) {
            const SValue confirm = menu::Open(self, other, object::ConfirmMenu);
            const SValue question = menu::Text(self, other, "menuConfirmQuit");
            const SValue yes = menu::Text(self, other, "menuYes"), no = menu::Text(self, other, "menuNo");
            With(self, other, confirm.ToInt32(), [&](CInstance* dialog) {
                I(dialog, var::confirmType)->SetReal(4);
                *I(dialog, var::pauseText) = question;
                SetAt(I(dialog, var::pauseMenu), 0, yes);
                SetAt(I(dialog, var::pauseMenu), 1, no);
            });
            menu::Destroy(self, other);
        }
        // padCancel is cleared after any action on an item, so the cancel check below cannot also
        // resume in the same step.
        G(var::padCancel)->SetReal(0);
    }

    trace.Line(5);
    // The cancel button resumes without a sound.
    if (Truth(*G(var::padCancel))) G(var::pauseInput)->SetReal(1);

    trace.Line(6);
    // Until PauseOver holds, nothing below runs and the audio stays paused.
    if (!menu::PauseOver()) return;
    menu::Destroy(self, other);
    Call(self, other, func::audio_resume_all);
    const SValue bgm = *G(var::bgm);
    // The music stays paused while time stands still.
    if (Truth(*G(var::pTimeStop)) && Truth(Call(self, other, func::audio_is_playing, {bgm})))
        Call(self, other, func::audio_pause_sound, {bgm});
}

void vnx_Object_objPauseMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objPauseMenu_Draw_0");
    // Nothing is drawn unless isPaused is set.
    if (!Truth(*G(var::isPaused))) return;
    const menu::Panel p = menu::DrawPanel(self, other, 82);
    const double vx = p.vx, top = p.top;

    trace.Line(3);
    menu::HAlign(self, other, menu::kCentre);
    SValue* areaText = I(self, var::areaText);
    const SValue& local = *I(self, var::localAreaText);
    // Area 0 shows only the area name. Other areas append "-" (or "-H" in hard mode) and the
    // level, so level 3 in hard mode reads name, "-H", 3.
    if (Equal(*G(var::area), R(0))) *areaText = local;
    else *areaText = menu::Join(self, other, {local, menu::S(Truth(*G(var::hardMode)) ? "-H" : "-"), *G(var::level)});
    // wholePowan shifts both title lines vertically by the same amount; the second line sits 14 px
    // below the first.
    const double drop = Real(*I(self, var::wholePowan));
    menu::BorderText(self, other, vx + 80, top - 16 + drop, *I(self, var::pauseText));
    menu::BorderText(self, other, vx + 80, top - 16 + 14 + drop, *areaText);

    trace.Line(5);
    menu::VAlign(self, other, 0);
    menu::DrawItems(self, other, vx + 32 - 16, top + 28);

    trace.Line(7);
    const double gr = Real(*I(self, var::gr));
    double nextGoal = 0;
    // gr is read again here. With no entry at gr, nextGoal is stored as an empty value and no bar
    // is drawn.
    const bool haveGoal = Goal(self, gr, &nextGoal);
    *I(self, var::nextGoal) = haveGoal ? R(nextGoal) : SValue();
    // On PC, where the menu has the extra quit item, the gem line sits 16 px lower.
    const double gemProgy = top + 106 + Real(*I(self, var::wholePowan2)) + (Truth(*G(var::isPC)) ? 16 : 0);
    I(self, var::gemProgy)->SetReal(gemProgy);
    menu::Sprite(self, other, sprite::sprProgress, 0, vx + 80, gemProgy - 8);

    trace.Line(9);
    const double total = Real(*G(var::totalGems));
    menu::HAlign(self, other, menu::kRight);
    menu::BorderText(self, other, vx + 80 - 8, gemProgy, menu::Str(self, other, R(total)));
    menu::HAlign(self, other, menu::kCentre);
    menu::BorderText(self, other, vx + 80, gemProgy, menu::S("/"));
    menu::HAlign(self, other, menu::kLeft);
    const bool maxed = Truth(*G(var::unlockMax));
    if (!maxed) {
        menu::BorderText(self, other, vx + 88, gemProgy, *I(self, var::nextGoal));
    } else {
        menu::Colour(self, other, menu::kRed);
        menu::Text(self, other, vx + 88, gemProgy + 1, *I(self, var::maxedText));
        menu::Colour(self, other, menu::kWhite);
        menu::Text(self, other, vx + 88, gemProgy, *I(self, var::maxedText));
    }

    trace.Line(10);
    // The 96 px bar is centred on vx + 80, so it runs from vx + 32 to vx + 128, 14 px below the
    // gem line.
    const double y = gemProgy + 14, length = 96, x = vx + 80 - length / 2;
    I(self, var::progBary)->SetReal(y);
    I(self, var::progBarMaxLength)->SetReal(length);
    I(self, var::progBarx)->SetReal(x);
    // When maxed or without a goal, only the bar's position and length are stored and nothing more
    // is drawn.
    if (maxed || !haveGoal) return;

    trace.Line(11);
    auto line = [&](double x1, double y1, double x2, double y2) {
        Call(self, other, func::draw_line, {R(x1), R(y1), R(x2), R(y2)});
    };
    menu::Colour(self, other, menu::kRed);
    // The red track is three lines: the centre at full length, and the rows above and below inset
    // by 1 px at each end.
    line(x, y, x + length, y);
    line(x + 1, y + 1, x + length - 1, y + 1);
    line(x + 1, y - 1, x + length - 1, y - 1);
    // The share of the way from the last goal reached to the next.
    double last = 0, fill;
    // Example: with last goal 25, next goal 50 and a total of 30, fill = 96 × 5 / 25 = 19.2 px.
    // With gr 0 or no usable earlier goal, fill counts from 0: 30 of 50 gives 57.6. Greater guards
    // both divisions against a zero denominator.
    if (gr > 0 && Goal(self, gr - 1, &last) && Greater(nextGoal, last))
        fill = length * ((total - last) / (nextGoal - last));
    else
        fill = Greater(nextGoal, 0) ? length * (total / nextGoal) : 0;
    I(self, var::progBarLength)->SetReal(fill);
    I(self, var::progBarShow)->SetReal(fill);
    menu::Colour(self, other, menu::kWhite);
    line(x, y, x + fill, y);
    // The inset rows are drawn only for fills over 1 px, so their end never lies left of their
    // start.
    if (fill > 1) {
        line(x + 1, y + 1, x + fill - 1, y + 1);
        line(x + 1, y - 1, x + fill - 1, y - 1);
    }
}
