// The panel that closes a cleared run: the run is saved, its result rows and
// the gem count-up toward the unlock goals show as on the game-over screen,
// the first clear announces hard mode, and the single choice hides the panel
// and returns to the surface two seconds later.
#include "ResultPanel.h"

GAME_SCRIPT(saveStats);

using namespace gc;
using namespace game;

void vnx_Object_EndMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_EndMenu_Create_0");
    // The final boss's defeat has usually saved the run already; the save adds
    // the run's gems to the total only once, so the count-up below starts at
    // the total without them either way.
    Run(vnx_Script_saveStats, self, other);

    trace.Line(2);
    I(self, var::cursorAt)->SetReal(0);
    runend::Sound(self, other, sound::sfxUiUnlockNotification);
    I(self, var::popped)->SetReal(0);
    I(self, var::filling)->SetReal(0);
    I(self, var::hardUnlockNotif)->SetReal(Truth(*G(var::hardUnlocked)) ? 0 : 1);
    for (int32_t slot : {var::styleUnlockSpriteFrame, var::powanDesc, var::powanText, var::progBarShow}) I(self, slot)->SetReal(0);
    trace.Line(4);
    runend::StartCount(self);
    I(self, var::drawStuff)->SetReal(1);
    runend::FindGoal(self, other);
    runend::StartRows(self);
    trace.Line(6);
    *I(self, var::pauseText) = menu::Text(self, other, "menuCongrats");
    SetAt(I(self, var::pauseMenu), 0, menu::Text(self, other, "menuEnd"));
    runend::UnlockTexts(self, other);
    *I(self, var::hardUnlockText) = menu::Text(self, other, "menuHardUnlock");
    I(self, var::maxMenu)->SetReal(0);
}

void vnx_Object_EndMenu_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_EndMenu_Alarm_0");
    runend::RevealRow(self, other, 3);
}

void vnx_Object_EndMenu_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_EndMenu_Alarm_1");
    runend::AdvanceNotice(self, other);
}

// The wait after the choice is over: back to the surface with a fresh run state.
void vnx_Object_EndMenu_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_EndMenu_Alarm_2");
    Run(vnx_Script_ResetPlayer, self, other);
    Run(vnx_Script_BackToSurface, self, other);
}

void vnx_Object_EndMenu_Step_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_EndMenu_Step_1");
    runend::StepRows(self);
    // The cursor, silent: with one choice a press only restarts the pop.
    SValue* cursor = I(self, var::cursorAt);
    for (auto [flag, step] : {std::pair{var::dRightPressed, 1.0}, std::pair{var::dLeftPressed, -1.0}}) {
        if (!Truth(*G(flag))) continue;
        cursor->SetReal(Real(*cursor) + step);
        I(self, var::powan)->SetReal(0);
        I(self, var::powanx)->SetReal(1);
    }
    menu::Wrap(self);

    trace.Line(5);
    if (!Truth(R(runend::Row(self, 6, 0))) || !Truth(*G(var::dUp))) return;
    if (Truth(*I(self, var::goalPassed))) {
        runend::Acknowledge(self);
    } else if (Truth(*I(self, var::sequenceOver))) {
        if (Equal(*cursor, R(0)) && Truth(*I(self, var::drawStuff))) {
            I(self, var::drawStuff)->SetReal(0);
            runend::SetAlarm(self, 2, 120);
        }
    } else {
        SValue* notice = I(self, var::hardUnlockNotif);
        if (Equal(*notice, R(2))) notice->SetReal(0);
    }
}

void vnx_Object_EndMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_EndMenu_Draw_0");
    runend::Draw(self, other, true);
}
