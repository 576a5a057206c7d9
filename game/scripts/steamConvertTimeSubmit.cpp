// The run's time as a desktop leaderboard score: thousandths of a second in
// the caller's timeDecimalSeconds (the time fields are set on the way, no text).
#include "GameCode.h"
#include "RecordTime.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(steamConvertTimeSubmit) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_steamConvertTimeSubmit");
    result.SetReal(0);
    SValue* ticks = I(self, var::milliseconds);
    *ticks = *G(var::gameTime);
    const TimeFields fields = TimeToText(self, other, Real(*ticks), 60, false);
    I(self, var::timeDecimalSeconds)->SetReal(TimeScore(fields) * 10);
    return result;
}
