// The end of a run (a death or the clear): the run's gems join the total (once
// per run, however often the run is saved), the
// records rise, everything is stored; a clear keeps the faster time of its
// mode and unlocks hard mode (in the file only: the global follows at the
// next load). The records, not this run's values, then go to the game
// service's leaderboards when it is there.
#include "Leaderboards.h"
#include "SaveFile.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(checkAreaLevel);
GAME_SCRIPT(stringGameTimeConvert);
GAME_SCRIPT(stringGameTimeConvertHard);

namespace {

void PostRecords(CInstance* self, CInstance* other) {
    const SValue osType = BuiltinGet(self, builtin::os_type);
    // The desktop posts to its own boards, whose times count thousandths.
    const bool desktop = Truth(*G(var::isPC));
    const Boards* boards = Equal(osType, R(3))   ? &kIosBoards
                           : Equal(osType, R(4)) ? &kAndroidBoards
                           : desktop             ? &kDesktopBoards
                                                 : nullptr;
    if (!boards) return;  // no leaderboards elsewhere
    const double timeScale = boards == &kDesktopBoards ? 10 : 1;
    I(self, var::lbidGem)->SetString(boards->gems);
    I(self, var::lbidCombo)->SetString(boards->combo);
    I(self, var::lbidTime)->SetString(boards->time);
    I(self, var::lbidTimeHard)->SetString(boards->timeHard);
    Call(self, other, func::achievement_post_score, {*I(self, var::lbidGem), *G(var::recordMaxGemsSingleRun)});
    Call(self, other, func::achievement_post_score, {*I(self, var::lbidCombo), *G(var::recordMaxCombo)});
    if (TimePostable(Real(*G(var::recordFastestGame)))) {
        Run(vnx_Script_stringGameTimeConvert, self, other);
        Call(self, other, func::achievement_post_score, {*I(self, var::lbidTime), R(Real(*I(self, var::timeDecimalSeconds)) * timeScale)});
    }
    if (TimePostable(Real(*G(var::recordFastestGameHard)))) {
        Run(vnx_Script_stringGameTimeConvertHard, self, other);
        Call(self, other, func::achievement_post_score,
             {*I(self, var::lbidTimeHard), R(Real(*I(self, var::timeDecimalSeconds)) * timeScale)});
    }
}

}  // namespace

GAME_SCRIPT(saveStats) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_saveStats");
    result.SetReal(0);
    const SValue runGems = *G(var::gameGem);
    if (Greater(Real(runGems), Real(*G(var::recordMaxGemsSingleRun)))) *G(var::recordMaxGemsSingleRun) = runGems;
    SValue* total = G(var::totalGems);
    // A clear saves twice (the final boss's defeat, then the ending panel),
    // and gems picked up between the two count too: each save adds what the
    // run gathered since the last, so the total holds the run's gems once.
    SValue* banked = G(var::gemsBanked);
    total->SetReal(Real(*total) + Real(runGems) - Real(*banked));
    banked->SetReal(Real(runGems));
    Run(vnx_Script_checkAreaLevel, self, other);

    trace.Line(4);
    IniOpen(self, other, "save.ini");
    IniWriteReal(self, other, "stats", "gems", *total);
    IniWriteReal(self, other, "stats", "recordRunGem", *G(var::recordMaxGemsSingleRun));
    IniWriteReal(self, other, "stats", "recordFurthestReached", *G(var::recordFurthestReached));
    if (Equal(*G(var::bossDead), R(2))) {
        const bool hard = Truth(*G(var::hardMode));
        SValue* best = G(hard ? var::recordFastestGameHard : var::recordFastestGame);
        const SValue time = *G(var::gameTime);
        if (!Greater(Real(*best), 1) || Greater(Real(*best), Real(time))) {
            *best = time;
            IniWriteReal(self, other, "stats", hard ? "recordFastestGameHard" : "recordFastestGame", *best);
        }
        IniWriteReal(self, other, "stats", "hardUnlocked", R(1));
    }
    IniClose(self, other);

    trace.Line(7);
    if (Truth(Call(self, other, func::achievement_available))) PostRecords(self, other);
    return result;
}
