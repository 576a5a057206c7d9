// The trophy notifier: announces each newly unlocked trophy, lowest number
// first and one at a time, by sliding its notice in and out (drawn by
// scrDrawTrophyNotification), and writes the unlock mask with the best combo
// when a save during play is asked for.
#include "../scripts/SaveFile.h"
#include "../scripts/TrophyMask.h"

using namespace gc;
using namespace game;

namespace {

void NoticeSound(CInstance* self, CInstance* other, int32_t sound) {
    Run(vnx_Script_soundPlayOL, self, other, {R(sound), R(90), R(0), R(1), SValue::String("UI")});
}

double Alarm(CInstance* self, int32_t n) { return Real(BuiltinGet(self, builtin::alarm, n)); }
void SetAlarm(CInstance* self, int32_t n, double steps) { BuiltinSet(self, builtin::alarm, n, R(steps)); }

}  // namespace

void vnx_Object_objTrophy_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTrophy_Create_0");
    // -1 means no notice is showing. The notice starts at y 24 and at rest.
    I(self, var::m_showingTrophy)->SetReal(-1);
    I(self, var::m_notificationY)->SetReal(24);
    I(self, var::m_notificationYSpeed)->SetReal(0);
}

void vnx_Object_objTrophy_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objTrophy_Step_0");
    SValue* showing = I(self, var::m_showingTrophy);
    SValue* y = I(self, var::m_notificationY);
    SValue* speed = I(self, var::m_notificationYSpeed);
    if (Real(*showing) >= 0) {
        // Trace: the notice starts at -20 with speed 2, and speed becomes 3 once y passes 0. It is
        // clamped at 24 until alarm 0 sets -2. Below 12 it speeds up to -6, and at -20 it stops
        // and alarm 1 clears it 30 steps later.
        y->SetReal(Real(*y) + Real(*speed));
        if (Real(*speed) > 0) {
            if (Real(*y) >= 24) y->SetReal(24);
            else if (Real(*y) > 0) speed->SetReal(3);
        }
        if (Real(*speed) < 0) {
            if (Real(*y) <= -20) {
                y->SetReal(-20);
                speed->SetReal(0);
                SetAlarm(self, 1, 30);
            } else if (Real(*y) < 12) {
                speed->SetReal(-6);
            }
        }
        // Alarm 0 starts at 180, so the recharge sound plays 60 steps into the notice.
        if (Alarm(self, 0) == 120) NoticeSound(self, other, sound::sndRecharge);
    } else {
        // Masks are compared only when no notice is showing, so notices never overlap.
        const int64_t unlocked = TrophyMask(*G(var::g_trophyUnlocked));
        const int64_t notified = TrophyMask(*G(var::g_trophyNotified));
        if (unlocked != notified) {
            // The scan goes from bit 0 upward and breaks after the first new trophy, giving one
            // notice per idle step.
            for (int32_t i = 0; i < kTrophyCount; ++i) {
                const int64_t bit = int64_t(1) << i;
                if ((notified & bit) || !(unlocked & bit)) continue;
                showing->SetReal(i);
                *G(var::g_trophyNotified) = SValue::Int64(notified | bit);
                y->SetReal(-20);
                speed->SetReal(2);
                SetAlarm(self, 0, 180);
                NoticeSound(self, other, sound::sfxUiUnlockNotification);
                break;
            }
        }
    }
    trace.Line(3);
    SValue* save = G(var::g_saveDuringGameplayThisFrame);
    // A save is checked every step, whether or not a notice shows. Clearing the flag after closing
    // the file limits each request to one write.
    if (Truth(*save)) {
        IniOpen(self, other, "save.ini");
        IniWriteReal(self, other, "trophy", "trophyFlag", *G(var::g_trophyUnlocked));
        IniWriteReal(self, other, "stats", "recordMaxCombo", *G(var::recordMaxCombo));
        IniClose(self, other);
        save->SetReal(0);
    }
}

void vnx_Object_objTrophy_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTrophy_Alarm_0");
    I(self, var::m_notificationYSpeed)->SetReal(-2);
}

void vnx_Object_objTrophy_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objTrophy_Alarm_1");
    I(self, var::m_showingTrophy)->SetReal(-1);
}
