// The result screen between levels, once per step: grants the heart of a
// reached heart goal, runs the upgrade choice for every pending level-up
// (cursor, the up button taking the highlighted offer), then lets the
// screen and the player's figure move away until the next level starts.
#include <algorithm>

#include "Code/Code_Convert.h"
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(resultRandomizeUg);
GAME_SCRIPT(scrGainUg);

namespace {

void PlayUi(CInstance* self, int32_t sound) { PlaySoundOL(self, R(sound), 90, 0, 1, "UI"); }

void Choose(CInstance* self, CInstance* other) {
    SValue* cursor = I(self, var::cursorAt);
    if (GT(var::dRightPressed) && Less(Real(*cursor), V(self, var::levelUgMax))) {
        cursor->SetReal(Real(*cursor) + 1);
        PlayUi(self, sound::sfxUiUpgradeScrollRight);
        Set(self, var::time, 0);
    }
    if (GT(var::dLeftPressed) && Greater(Real(*cursor), 0)) {
        cursor->SetReal(Real(*cursor) - 1);
        PlayUi(self, sound::sfxUiUpgradeScrollRight);
        Set(self, var::time, 0);
    }
    if (GT(var::dUp) && !T(self, var::inputWait)) {
        const int32_t at = std::clamp(Real_TruncToInt32(Real(*cursor)), 0, 3);
        Run(vnx_Script_scrGainUg, self, other, {At(I(self, var::levelUg), at)});
        PlayUi(self, sound::sfxUiUpgradeSelect);
        Run(vnx_Script_scrEffectSpawn, self, other, {*G(var::plx), *G(var::ply), R(sprite::sprFxLevelUp), R(0.5), R(0), R(-50500)});
        if (Greater(GV(var::levelUp), 0)) GSet(var::levelUp, GV(var::levelUp) - 1);
        if (Greater(GV(var::levelUp), 0)) {
            cursor->SetReal(1);
            Run(vnx_Script_resultRandomizeUg, self, other);
        } else {
            Set(self, var::showLevelUp, 0);
        }
        GSet(var::dUp, 0);
    }
    Set(self, var::levelUgX, 80 - V(self, var::ugSprSpace) * Real(*cursor));
    Set(self, var::levelUgSmooth, V(self, var::levelUgSmooth) + (V(self, var::levelUgX) - V(self, var::levelUgSmooth)) / 5);
}

}  // namespace

GAME_SCRIPT(scrResult) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrResult");
    result.SetReal(0);
    if (Same(V(self, var::next), 4)) {
        // The heart is granted once: a heal taken in the choice below must not
        // be overwritten by the hit points remembered at arrival.
        if (T(self, var::wasHeartGoal) && !T(self, var::heartReceived)) {
            GSet(var::playerHp, V(self, var::playerHpMem) + 1);
            Set(self, var::heartReceived, 1);
            GSet(var::heartGoal, 0);
        }
        trace.Line(8);
        if (GT(var::levelUp)) {
            if (!T(self, var::showLevelUp)) {
                Set(self, var::showLevelUp, 1);
                Set(self, var::circle, 0);
                Set(self, var::yPlace, V(self, var::levely) + 70);
                Set(self, var::plPos, V(self, var::levely) + 32);
                Set(self, var::plScrollSp, 10);
                Set(self, var::yyScrollSp, 10);
                Run(vnx_Script_resultRandomizeUg, self, other);
                Set(self, var::inputWait, 1);
                SetAlarm(self, 3, V(self, var::waitTime));
            }
        } else {
            Set(self, var::next, 7);
            SetAlarm(self, 0, 30);
            Set(self, var::showLevelUp, 0);
        }
        trace.Line(20);
        if (T(self, var::showLevelUp)) Choose(self, other);
        if (GT(var::dUp)) GSet(var::dUp, 0);
    } else if (AtLeast(V(self, var::next), 7) && !Greater(V(self, var::gemTotal), 0) && T(self, var::heartReceived)) {
        Set(self, var::plPos, V(self, var::plPos) + V(self, var::plPosAccl));
        Set(self, var::plPosAccl, V(self, var::plPosAccl) + 0.2);
    }
    trace.Line(30);
    // A zero divisor would throw the figure and the screen to infinity.
    const double plScroll = V(self, var::plScrollSp), yyScroll = V(self, var::yyScrollSp);
    if (plScroll != 0) GSet(var::ply, GV(var::ply) + (V(self, var::plPos) - GV(var::ply)) / plScroll);
    if (yyScroll != 0) Set(self, var::yy, V(self, var::yy) + (V(self, var::yPlace) - V(self, var::yy)) / yyScroll);
    BSet(self, builtin::y, Round(V(self, var::yy)));
    return result;
}
