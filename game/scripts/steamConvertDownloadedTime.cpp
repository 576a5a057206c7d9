// A downloaded leaderboard time (thousandths of a second) as the records'
// time text, also left in the caller's timeString.
#include "GameCode.h"
#include "RecordTime.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(steamConvertDownloadedTime) {
    Trace trace("vnx_Script_steamConvertDownloadedTime");
    result.SetReal(0);
    SValue* ticks = I(self, var::milliseconds);
    *ticks = Arg(argc, argv, 0);
    TimeToText(self, other, Real(*ticks), 1000, true);
    result = *I(self, var::timeString);
    return result;
}
