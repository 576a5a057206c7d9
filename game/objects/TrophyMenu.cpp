// The trophy screen of the pause: one trophy at a time with its name,
// description and picture (a lock and red texts while locked), the count of
// unlocked trophies, left and right to step, back to a fresh records screen.
// Trophy 0 shows as unlocked only once all 23 are.
#include <cmath>

#include "../scripts/TrophyMask.h"
#include "../scripts/ViewRect.h"
#include "Function/Function_Game.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderTextBlack);

namespace {

// These are colours in GameMaker's BGR integer form: 0x0000FF is red and 0xFFFFFF is white.
constexpr double kRed = 0x0000FF, kWhite = 0xFFFFFF;

// Every menu sound goes through soundPlayOL with the same volume, offset, flag and "UI" group;
// only the sound changes.
void MenuSound(CInstance* self, CInstance* other, int32_t sound) {
    Run(vnx_Script_soundPlayOL, self, other, {R(sound), R(90), R(0), R(1), SValue::String("UI")});
}

// One unit toward 0.
void Settle(SValue* v) { v->SetReal(Real(*v) - (Real(*v) > 0 ? 1 : Real(*v) < 0 ? -1 : 0)); }

// This turns "#" in the language strings into real line breaks before drawing.
SValue Lines(CInstance* self, CInstance* other, const SValue& text) {
    return Call(self, other, func::string_hash_to_newline, {text});
}

}  // namespace

void vnx_Object_TrophyMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TrophyMenu_Create_0");
    *I(self, var::menuTitleText) = Run(vnx_Script_langString, self, other, {SValue::String("menuTrophies")});
    // powan rises by 0.4 per step up to powanMax: 0.4, 0.8, then 1.2, where it stops because 1.2 ≥
    // 1. Draw uses it to slide the back text.
    I(self, var::powan)->SetReal(0);
    I(self, var::powanMax)->SetReal(1);
    // wholePowan counts down one per step (4, 3, 2, 1, 0). Draw adds it to y, so the title, arrows
    // and trophy settle upward by 4 pixels as the menu opens.
    I(self, var::wholePowan)->SetReal(4);
    I(self, var::wholePowan2)->SetReal(2);
    I(self, var::displayedTrophy)->SetReal(0);
    I(self, var::trophyCount)->SetReal(0);
    trace.Line(2);
    // Bit i of the mask says whether trophy i is unlocked.
    const int64_t mask = TrophyMask(*G(var::g_trophyUnlocked));
    bool all = true;
    int32_t count = 0;
    for (int32_t i = 0; i < kTrophyCount; ++i) {
        const SValue number = Call(self, other, func::string, {R(i)});
        // The language keys are "trophyName" and "trophyDesc" followed by the index as text, for
        // example "trophyName0".
        SetAt(I(self, var::trophyNameText), i, Run(vnx_Script_langString, self, other, {SValue::String("trophyName") + number}));
        SetAt(I(self, var::trophyDescText), i, Run(vnx_Script_langString, self, other, {SValue::String("trophyDesc") + number}));
        const bool unlocked = (mask >> i) & 1;
        // The count uses each raw bit, including trophy 0's, even though trophy 0's shown state is
        // replaced below.
        count += unlocked ? 1 : 0;
        all = all && unlocked;
        SetAt(I(self, var::trophyUnlocked), i, R(unlocked ? 1 : 0));
    }
    I(self, var::trophyCount)->SetReal(count);
    // Trophy 0 stands for all of them, whatever its own bit says.
    SetAt(I(self, var::trophyUnlocked), 0, R(all ? 1 : 0));
    trace.Line(4);
    *I(self, var::trophyCountString) = SValue::String("(") + Call(self, other, func::string, {R(count)}) + SValue::String("/") +
                                       Call(self, other, func::string, {R(kTrophyCount)}) + SValue::String(")");
    *I(self, var::backText) = Run(vnx_Script_langString, self, other, {SValue::String("menuBack")});
}

void vnx_Object_TrophyMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TrophyMenu_Step_1");
    SValue* powan = I(self, var::powan);
    if (Real(*powan) < Real(*I(self, var::powanMax))) powan->SetReal(Real(*powan) + 0.4);
    Settle(I(self, var::wholePowan));
    Settle(I(self, var::wholePowan2));

    trace.Line(2);
    SValue* shown = I(self, var::displayedTrophy);
    // A pause input, or the game no longer being paused, closes this menu. The music resumes only
    // if it is paused and no time stop is running.
    if (Truth(*G(var::pauseInput)) || !Truth(*G(var::isPaused))) {
        instance_destroy_native(self, other, 0, nullptr);
        if (!Truth(*G(var::pTimeStop)) && Truth(Call(self, other, func::audio_is_paused, {*G(var::bgm)})))
            Call(self, other, func::audio_resume_sound, {*G(var::bgm)});
    } else if (Truth(*G(var::dLeftPressed))) {
        // Left from trophy 0 wraps to the last trophy, and right from the last wraps to 0.
        shown->SetReal(Real(*shown) - 1);
        if (Real(*shown) < 0) shown->SetReal(kTrophyCount - 1);
        MenuSound(self, other, sound::sfxUiMove_Up_in_menu);
    } else if (Truth(*G(var::dRightPressed))) {
        shown->SetReal(Real(*shown) + 1);
        if (Real(*shown) >= kTrophyCount) shown->SetReal(0);
        MenuSound(self, other, sound::sfxUiMove_Up_in_menu);
    } else if (Truth(*G(var::dUp)) || Truth(*G(var::padCancel))) {
        // Going back opens a new records screen with its cursor at 0 before this menu is
        // destroyed.
        const SValue records = Run(vnx_Script_instance_create, self, other, {R(0), R(0), R(object::RecordMenu)});
        const SValue first = R(0);
        Variable_SetInstanceValueForTarget(records.ToInt32(), var::cursorAt, ARRAY_INDEX_NONE, &first);
        instance_destroy_native(self, other, 0, nullptr);
        MenuSound(self, other, sound::sfxUiMenu_Select_Go_Back);
        // The cancel input is cleared after use, so the same press is not read again as a cancel.
        G(var::padCancel)->SetReal(0);
    }
}

void vnx_Object_TrophyMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_TrophyMenu_Draw_0");
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    const double top = vy + 90, bottom = vy + 170;
    // Eight rows of dither, with frame equal to the row, are drawn at 8-pixel columns from 0 to
    // 160. They fade outward above vy+90 and below vy+170, around the black panel drawn next.
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t column = 0; column <= 160; column += 8) {
            Call(self, other, func::draw_sprite, {R(sprite::sprDitherFade), R(row), R(vx + column), R(top - 8 * row)});
            Call(self, other, func::draw_sprite, {R(sprite::sprDitherFade), R(row), R(vx + column), R(bottom + 8 * row)});
        }
    Call(self, other, func::draw_set_colour, {R(0)});
    Call(self, other, func::draw_rectangle, {R(vx), R(top), R(vx + 160), R(bottom), R(0)});

    trace.Line(2);
    // pop is the settling offset from wholePowan (4 down to 0), added to the title, arrows, frame
    // and trophy texts.
    const double pop = Real(*I(self, var::wholePowan));
    Call(self, other, func::draw_set_valign, {R(0)});
    Call(self, other, func::draw_set_halign, {R(1)});
    Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(vx + 80), R(vy + 48 + pop), *I(self, var::menuTitleText)});
    Run(vnx_Script_scrDrawBorderTextBlack, self, other, {R(vx + 80), R(vy + 60 + pop), *I(self, var::trophyCountString)});

    trace.Line(4);
    const double cx = vx + 80, cy = vy + 144;
    // The two select arrows sit 28 pixels on either side of the trophy; the left one is rotated
    // 180 degrees.
    Call(self, other, func::draw_sprite_ext,
         {R(sprite::sprSelectArrow), R(0), R(cx - 28), R(cy + pop), R(1), R(1), R(180), R(kWhite), R(1)});
    Call(self, other, func::draw_sprite_ext,
         {R(sprite::sprSelectArrow), R(0), R(cx + 28), R(cy + pop), R(1), R(1), R(0), R(kWhite), R(1)});
    Call(self, other, func::draw_sprite, {R(sprite::sprTrophiesBorder), R(0), R(cx), R(cy + pop)});

    trace.Line(5);
    const SValue shown = *I(self, var::displayedTrophy);
    const int32_t index = shown.ToInt32();
    const SValue name = Lines(self, other, At(I(self, var::trophyNameText), index));
    const SValue description = Lines(self, other, At(I(self, var::trophyDescText), index));
    constexpr double kGap = 24;
    auto text = [&](double x, double y, const SValue& what) { Call(self, other, func::draw_text, {R(x), R(y), what}); };
    // Red is set before the branch: a locked trophy's name and description stay entirely red.
    Call(self, other, func::draw_set_colour, {R(kRed)});
    if (Truth(At(I(self, var::trophyUnlocked), index))) {
        // A red shadow one pixel left and down under white text.
        Call(self, other, func::draw_set_valign, {R(2)});
        text(cx - 1, cy - kGap + pop + 1, name);
        Call(self, other, func::draw_set_valign, {R(0)});
        text(cx - 1, cy + kGap + pop + 3, description);
        Call(self, other, func::draw_set_colour, {R(kWhite)});
        Call(self, other, func::draw_set_valign, {R(2)});
        text(cx, cy - kGap + pop, name);
        Call(self, other, func::draw_set_valign, {R(0)});
        text(cx, cy + kGap + pop + 2, description);
        // The trophy picture's frame is the displayed trophy's index.
        Call(self, other, func::draw_sprite, {R(sprite::sprTrophies), shown, R(cx), R(cy + pop)});
    } else {
        Call(self, other, func::draw_set_valign, {R(2)});
        text(cx, cy - kGap + pop, name);
        Call(self, other, func::draw_set_valign, {R(0)});
        text(cx, cy + kGap + pop + 2, description);
        Call(self, other, func::draw_set_colour, {R(kWhite)});
        // A locked trophy shows the lock sprite, 2 pixels higher, in place of its picture.
        Call(self, other, func::draw_sprite, {R(sprite::sprLocked), R(0), R(cx), R(cy - 2 + pop)});
    }

    trace.Line(6);
    const double powan = Real(*I(self, var::powan));
    const double bx = vx + 80, by = vy + 220 + pop;
    const SValue back = Lines(self, other, *I(self, var::backText));
    Call(self, other, func::draw_set_colour, {R(kRed)});
    // The red shadow slides right with powan.
    text(bx + powan - 1, by + 1, back);
    Call(self, other, func::draw_set_colour, {R(kWhite)});
    // floor(powan) becomes 1 once powan reaches 1.2. This lifts the white text one row, so it ends
    // one pixel right of and one pixel above its shadow.
    text(bx + powan, by + 1 - std::floor(powan), back);
    // The vertical alignment is reset to 0 after drawing.
    Call(self, other, func::draw_set_valign, {R(0)});
}
