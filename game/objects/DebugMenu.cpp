// The debug menu that stands in for the pause menu: seven rows that heal,
// unlock hard mode, skip to the next area, open the upgrade choice, add gems,
// or reset the saved statistics and restart on the surface.
#include <cmath>

#include "../scripts/ViewRect.h"
#include "../scripts/WithEach.h"
#include "Function/Function_Game.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(soundPlay);
GAME_SCRIPT(gainHp);
GAME_SCRIPT(scrNextLevel);
GAME_SCRIPT(scrDrawBorderTextBlack);

namespace {

// Row labels in cursor order. Each index is the row number that Choose receives, so seven labels
// give a last row of 6.
constexpr const char* kRows[] = {"back", "heal 1", "unlock hard", "next area", "upgrade", "gain 10000", "reset stats"};
constexpr double kRed = 255, kWhite = 0xFFFFFF;

// Plays the gem pickup sound. Every row that takes effect except "back", "next area" and "upgrade"
// calls this.
void Chime(CInstance* self, CInstance* other) { Run(vnx_Script_soundPlay, self, other, {R(sound::sfxGemGet), R(10), R(0), R(1)}); }

void WriteReal(CInstance* self, CInstance* other, const char* section, const char* key, const SValue& value) {
    Call(self, other, func::ini_write_real, {SValue::String(section), SValue::String(key), value});
}

// Reads a global slot as a real and writes back the sum. For example, currency 120 with amount
// 10000 becomes 10120.
void AddTo(int32_t slot, double amount) { G(slot)->SetReal(Real(*G(slot)) + amount); }

// Picks the action for a row. Rows outside 0 to 6 fall to the default and do nothing.
void Choose(CInstance* self, CInstance* other, int32_t row) {
    switch (row) {
        case 0: {
            // The pause menu is created first and its cursor set to 4, so it opens on that row.
            // Only then is this menu destroyed.
            const SValue menu = Run(vnx_Script_instance_create, self, other, {R(0), R(0), R(object::objPauseMenu)});
            const SValue four = R(4);
            Variable_SetInstanceValueForTarget(menu.ToInt32(), var::cursorAt, ARRAY_INDEX_NONE, &four);
            instance_destroy_native(self, other, 0, nullptr);
            break;
        }
        case 1:
            Chime(self, other);
            Run(vnx_Script_gainHp, self, other, {R(1)});
            break;
        case 2:
            Chime(self, other);
            // The flag is set in memory first, and then the file gets the global's value, so the
            // save matches the running game. Each write sits between ini_open and ini_close.
            G(var::hardUnlocked)->SetReal(1);
            Call(self, other, func::ini_open, {SValue::String("save.ini")});
            WriteReal(self, other, "stats", "hardUnlocked", *G(var::hardUnlocked));
            Call(self, other, func::ini_close);
            break;
        case 3:
            // Setting pauseInput makes the end-of-step check in Step destroy this menu and resume
            // the music. The next level is area plus one, so area 2 goes to 3.
            G(var::pauseInput)->SetReal(1);
            Run(vnx_Script_scrNextLevel, self, other, {R(Real(*G(var::area)) + 1)});
            break;
        case 4:
            G(var::pauseInput)->SetReal(1);
            // Leaves for the result room and clears isPaused, so the menu also closes through the
            // check at the end of Step.
            Call(self, other, func::room_goto, {R(room::rmResult)});
            G(var::isPaused)->SetReal(0);
            break;
        case 5: {
            // The amount is kept on the instance, and the loop adds it to each of three globals.
            SValue* amount = I(self, var::getAmount);
            amount->SetReal(10000);
            for (int32_t slot : {var::currency, var::gameGem, var::gemStreak}) AddTo(slot, Real(*amount));
            *G(var::gemStreakTimer) = *G(var::gemStreakTimerStart);
            const SValue zero = R(0);
            // The gem streak's ascent on the controller is cleared after the streak timer is
            // refilled from its start value.
            Variable_SetInstanceValueForTarget(object::objControlerN, var::gemStreakAscend, ARRAY_INDEX_NONE, &zero);
            Call(self, other, func::ini_open, {SValue::String("save.ini")});
            // Runs after ini_open, so the new total is written into the open file.
            AddTo(var::totalGems, Real(*amount));
            WriteReal(self, other, "stats", "gems", *G(var::totalGems));
            Call(self, other, func::ini_close);
            Chime(self, other);
            break;
        }
        case 6: {
            // Zeroes the total in memory. The table below resets the file's keys, using -1 for
            // some of them and 0 for the rest.
            G(var::totalGems)->SetReal(0);
            Call(self, other, func::ini_open, {SValue::String("save.ini")});
            const struct {
                const char* section;
                const char* key;
                double value;
            } kReset[] = {{"stats", "gems", 0},
                          {"stats", "recordRunGem", 0},
                          {"stats", "recordMaxCombo", 0},
                          {"stats", "recordFastestGame", -1},
                          {"stats", "recordFastestGameHard", -1},
                          {"stats", "recordFurthestReached", 0},
                          {"stats", "hardUnlocked", -1},
                          {"option", "hardMode", -1}};
            // Writes each entry as a real into its own section and key.
            for (const auto& entry : kReset) WriteReal(self, other, entry.section, entry.key, R(entry.value));
            Call(self, other, func::ini_close);
            Chime(self, other);
            // The player is reset first, then the game returns to the surface.
            Run(vnx_Script_ResetPlayer, self, other);
            Run(vnx_Script_BackToSurface, self, other);
            break;
        }
        default: break;
    }
}

}  // namespace

// powan is the selected row's pop, climbing toward powanMax. wholePowan and wholePowan2 are
// vertical offsets that Step shrinks by one per step and Draw adds to the title and the rows.
void vnx_Object_DebugMenu_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_DebugMenu_Create_0");
    I(self, var::cursorAt)->SetReal(0);
    I(self, var::powan)->SetReal(0);
    I(self, var::powanMax)->SetReal(1);
    I(self, var::wholePowan)->SetReal(4);
    I(self, var::wholePowan2)->SetReal(2);
    I(self, var::pauseText)->SetString("DEBUG");
    SValue* labels = I(self, var::pauseMenu);
    // Copies all seven labels into the pauseMenu array. The last index is stored as maxMenu.
    for (int32_t i = 0; i < 7; ++i) SetAt(labels, i, SValue::String(kRows[i]));
    I(self, var::maxMenu)->SetReal(6);
}

void vnx_Object_DebugMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DebugMenu_Step_1");
    SValue* powan = I(self, var::powan);
    // The pop rises by 0.4 while it is below powanMax. With powanMax 1 it goes 0, 0.4, 0.8, 1.2
    // and then stops, so it can end above the maximum.
    if (Less(Real(*powan), Real(*I(self, var::powanMax)))) powan->SetReal(Real(*powan) + 0.4);
    for (int32_t slot : {var::wholePowan, var::wholePowan2}) {
        SValue* offset = I(self, slot);
        const double v = Real(*offset);
        // Moves each offset one unit toward zero, so 4 goes 3, 2, 1, 0.
        offset->SetReal(v - (v > 0 ? 1 : v < 0 ? -1 : 0));
    }

    trace.Line(2);
    SValue* cursor = I(self, var::cursorAt);
    const double maxMenu = Real(*I(self, var::maxMenu));
    // Each horizontal press moves the cursor and resets the pop, so the newly selected row pops
    // again.
    if (Truth(*G(var::dRightPressed))) {
        cursor->SetReal(Real(*cursor) + 1);
        powan->SetReal(0);
    }
    if (Truth(*G(var::dLeftPressed))) {
        cursor->SetReal(Real(*cursor) - 1);
        powan->SetReal(0);
    }
    // Wraps at both ends. Pressing left on row 0 gives -1, which becomes 6, and 7 becomes 0.
    if (Greater(Real(*cursor), maxMenu)) cursor->SetReal(0);
    if (Less(Real(*cursor), 0)) cursor->SetReal(maxMenu);

    trace.Line(3);
    // Runs after the wrap, so Choose always gets a row from 0 to 6.
    if (Truth(*G(var::dUp))) Choose(self, other, cursor->ToInt32());

    trace.Line(4);
    // Still paused and no request: the menu stays (and the music stays paused).
    if (!Truth(*G(var::pauseInput)) && Truth(*G(var::isPaused))) return;
    // The menu is destroyed first. The music then resumes only when time is not stopped and the
    // track is actually paused.
    instance_destroy_native(self, other, 0, nullptr);
    const SValue bgm = *G(var::bgm);
    if (!Truth(*G(var::pTimeStop)) && Truth(Call(self, other, func::audio_is_paused, {bgm})))
        Call(self, other, func::audio_resume_sound, {bgm});
}

void vnx_Object_DebugMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DebugMenu_Draw_0");
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    I(self, var::vx)->SetReal(vx);
    I(self, var::vy)->SetReal(vy);
    // The band is 80 pixels tall and starts 90 below the view's top.
    const double top = vy + 90, bottom = top + 80;
    I(self, var::ditheryTop)->SetReal(top);
    I(self, var::ditheryBottom)->SetReal(bottom);

    trace.Line(2);
    // Dither fringes, frame i for the i-th tile row away from the band.
    for (int32_t i = 0; i <= 7; ++i) {
        I(self, var::i)->SetReal(i);
        for (int32_t t = 0; t <= 160; t += 8) {
            I(self, var::t)->SetReal(t);
            Call(self, other, func::draw_sprite, {R(sprite::sprDitherFade), R(i), R(vx + t), R(top - i * 8)});
            Call(self, other, func::draw_sprite, {R(sprite::sprDitherFade), R(i), R(vx + t), R(bottom + i * 8)});
        }
    }
    Call(self, other, func::draw_set_colour, {R(0)});
    // A black filled rectangle covers the band between the two fringes.
    Call(self, other, func::draw_rectangle, {R(vx), R(top), R(vx + 160), R(bottom), R(0)});

    trace.Line(4);
    Call(self, other, func::draw_set_halign, {R(1)});
    // The title is centred at half the band's width, 80, and lowered by the shrinking wholePowan
    // offset.
    Run(vnx_Script_scrDrawBorderTextBlack, self, other,
        {R(vx + 80), R(vy + 72 + Real(*I(self, var::wholePowan))), *I(self, var::pauseText)});
    Call(self, other, func::draw_set_halign, {R(0)});
    Call(self, other, func::draw_set_valign, {R(0)});
    Call(self, other, func::draw_set_colour, {R(kRed)});

    trace.Line(5);
    const double cursor = Real(*I(self, var::cursorAt));
    const double powan = Real(*I(self, var::powan));
    const int32_t last = I(self, var::maxMenu)->ToInt32();
    for (int32_t i = 0; i <= last; ++i) {
        I(self, var::i)->SetReal(i);
        const bool selected = Equal(R(cursor), R(i));
        I(self, var::selected)->SetReal(selected ? 1 : 0);
        // Every row up to and including the cursor is lifted 2 pixels. With the cursor on 2, rows
        // 0, 1 and 2 rise.
        const double powany = !Less(cursor, i) ? -2 : 0;
        I(self, var::powany)->SetReal(powany);
        I(self, var::apartByx)->SetReal(8);
        I(self, var::apartByy)->SetReal(10);
        // The rows form a staircase, 10 down and 8 right per row. Row 3 sits at vx+28 and top+50
        // before its offsets.
        const double y = top + 20 + i * 10 + powany + Real(*I(self, var::wholePowan2));
        const double x = vx + 4 + i * 8;
        I(self, var::menuTexty)->SetReal(y);
        I(self, var::menuTextx)->SetReal(x);
        const SValue label = Call(self, other, func::string_hash_to_newline, {At(I(self, var::pauseMenu), i)});
        Call(self, other, func::draw_set_colour, {R(kRed)});
        // The selected row is drawn twice: a red copy at x+powan-1, y+1, then a white one at
        // x+powan, y+1-floor(powan). At pop 1.2 the white copy sits one pixel above the red one;
        // at pop 0 they share a line.
        if (selected) {
            Call(self, other, func::draw_text, {R(x + powan - 1), R(y + 1), label});
            Call(self, other, func::draw_set_colour, {R(kWhite)});
            Call(self, other, func::draw_text, {R(x + powan), R(y + 1 - std::floor(powan)), label});
        } else {
            Call(self, other, func::draw_text, {R(x), R(y), label});
        }
    }
}
