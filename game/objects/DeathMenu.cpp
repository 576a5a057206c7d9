// The game-over screen after a death: the run's result rows, the gem total
// counted up toward the next unlock goal with a notice at each goal passed,
// then retry, style select or back to the surface. A confirm before the end
// of the count shows every row at once and locks the choices for a moment.
#include "ResultPanel.h"

GAME_SCRIPT(scrNextLevel);

using namespace gc;
using namespace game;

void vnx_Object_DeathMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DeathMenu_Create_0");
    // The cursor starts on item 0, retry.
    I(self, var::cursorAt)->SetReal(0);
    G(var::deathMenuShow)->SetReal(1);
    runend::Sound(self, other, sound::sfxUiGame_Over_Appear);
    for (int32_t slot : {var::inputDisable, var::popped, var::filling, var::powanDesc, var::powanText,
                         var::styleUnlockSpriteFrame, var::progBarShow})
        I(self, slot)->SetReal(0);
    trace.Line(3);
    runend::StartCount(self);
    runend::FindGoal(self, other);
    runend::StartRows(self);
    trace.Line(7);
    *I(self, var::pauseText) = menu::Text(self, other, "menuGameOver");
    SValue* items = I(self, var::pauseMenu);
    SetAt(items, 0, menu::Text(self, other, "menuRetry"));
    SetAt(items, 1, menu::Text(self, other, "menuStyleSelect"));
    SetAt(items, 2, menu::Text(self, other, "menuSurface"));
    runend::UnlockTexts(self, other);
    // maxMenu is the last index, so three items, 0 to 2.
    I(self, var::maxMenu)->SetReal(2);
}

// Alarm 0 reveals row 4.
void vnx_Object_DeathMenu_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DeathMenu_Alarm_0");
    runend::RevealRow(self, other, 4);
}

void vnx_Object_DeathMenu_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DeathMenu_Alarm_1");
    runend::AdvanceNotice(self, other);
}

// Alarm 2 ends the lock that an early confirm sets, 20 steps later.
void vnx_Object_DeathMenu_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_DeathMenu_Alarm_2");
    I(self, var::inputDisable)->SetReal(0);
}

void vnx_Object_DeathMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DeathMenu_Step_1");
    runend::StepRows(self);
    const bool over = Truth(*I(self, var::sequenceOver));
    // The cursor moves only once every row has been shown.
    if (over) {
        menu::MoveCursor(self, other);
        menu::Wrap(self);
    }
    trace.Line(5);
    const bool confirm = Truth(*G(var::dUp));
    // A confirm acts only once row 5 is shown. It always acknowledges, but it picks a choice only
    // after the sequence is over and no lock is running. Item 0 starts a new run through
    // scrNextLevel, item 1 goes to the style-select room and any other goes to the surface; the
    // player is reset first in each case.
    if (Truth(R(runend::Row(self, 5, 0))) && confirm) {
        runend::Acknowledge(self);
        if (over && !Truth(*I(self, var::inputDisable))) {
            const double cursor = Real(*I(self, var::cursorAt));
            Run(vnx_Script_ResetPlayer, self, other);
            if (Equal(R(cursor), R(0)))
                Run(vnx_Script_scrNextLevel, self, other, {R(1)});
            else if (Equal(R(cursor), R(1)))
                Call(self, other, func::room_goto, {R(room::rmPlayMenu)});
            else
                Run(vnx_Script_BackToSurface, self, other);
        }
    }
    trace.Line(6);
    // A confirm during the count raises resultShown to rsMax so every row shows at once. It also
    // sets the 20-step lock, so this same press cannot be taken as a menu choice.
    if (confirm && !over) {
        SValue* shown = I(self, var::resultShown);
        if (Less(Real(*shown), Real(*I(self, var::rsMax)))) *shown = *I(self, var::rsMax);
        I(self, var::inputDisable)->SetReal(1);
        runend::SetAlarm(self, 2, 20);
    }
}

void vnx_Object_DeathMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_DeathMenu_Draw_0");
    // false selects the death version of the shared result panel.
    runend::Draw(self, other, false);
}
