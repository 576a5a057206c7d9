// The experience table (not increasing: entry 6 is 10000 and entry 7 1500).
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrPlayerLevelCurve) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_scrPlayerLevelCurve");
    result.SetReal(0);
    static constexpr double kCurve[17] = {0,       50,     100,   150,   400,   500,   10000, 1500, 1000000,
                                          100000,  10000,  10000, 10000, 10000, 10000, 10000, 10000};
    SValue* table = G(var::nextLevel);
    // scrPlayerLevel reads only entries 0 to 4 while the level stays between 1 and 5. For example,
    // level 4 rises once experience passes entry 4, which is 400.
    for (int32_t i = 0; i < 17; ++i) SetAt(table, i, R(kCurve[i]));
    return result;
}
