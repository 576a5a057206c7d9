// The normal fastest-clear record as text ("NO RECORD" while there is none)
// and its leaderboard score, hundredths of a second (thousandths on Android),
// left in the caller's timeDecimalSeconds.
#include "GameCode.h"
#include "RecordTime.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(stringGameTimeConvert) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_stringGameTimeConvert");
    result.SetReal(0);
    const double frames = Real(*G(var::recordFastestGame));
    const TimeFields fields = TimeToText(self, other, frames, 60, true);
    SValue* text = I(self, var::timeString);
    if (!(frames > 0)) text->SetString("NO RECORD");
    // The score comes from the numbers behind the texts, which read back the
    // same for every real time; a "no record" time gives a meaningless score
    // rather than a conversion error.
    double score = TimeScore(fields);
    if (Truth(*G(var::isAndroid))) score *= 10;
    I(self, var::timeDecimalSeconds)->SetReal(score);
    result = *text;
    return result;
}
