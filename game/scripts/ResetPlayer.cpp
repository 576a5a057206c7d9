// Ends the run's state: a new initialisation, all audio stopped (then the
// confirm sound), back to the surface area and the controller's timed
// events (alarms 0-6) cancelled.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(ResetPlayer) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_ResetPlayer");
    result.SetReal(0);
    Run(vnx_Script_scrInitialize, self, other);
    Call(self, other, func::audio_resume_all);
    Call(self, other, func::audio_stop_all);
    Run(vnx_Script_soundPlayOL, self, other,
        {R(sound::sfxUiMenu_Select_Confirm), R(90), R(0), R(1), SValue::String("UI")});
    G(var::area)->SetReal(0);
    G(var::level)->SetReal(0);
    // An alarm at 0 steps to -1 without running its event.
    CInstance* s = self;
    CInstance* o = other;
    SWithIterator with;
    if (with.Begin(&s, &o, object::objControlerN) > 0) {
        do {
            for (int32_t k = 0; k <= 6; ++k) BuiltinSet(s, builtin::alarm, k, R(0));
        } while (with.Next(&s, &o));
    }
    with.End(&s, &o);
    return result;
}
