// The forced jump of stomps, hits, bounces and crates: throws every player up
// (2.7 px per frame when no speed is given), optionally sideways, and refills
// the gun. The caller keeps the arguments it passed.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrFjump) {
    Trace trace("vnx_Script_scrFjump");
    result.SetReal(0);
    const double xspeed = argc > 0 ? Real(*argv[0]) : 0;
    const double upspeed = argc > 1 ? Real(*argv[1]) : 0;
    Set(self, var::xfjump, xspeed);
    Set(self, var::yfjump, upspeed);
    Set(self, var::yfjumpdef, 2.7);
    const double up = upspeed == 0 ? 2.7 : upspeed;
    GSet(var::spinJumping, 1);
    Run(vnx_Script_scrRecharge, self, other);
    With(self, other, object::objPlayer_n, [&](CInstance* p) {
        Set(p, var::grounded, 0);
        if (xspeed != 0) Set(p, var::xsp, xspeed);
        Set(p, var::ysp, -up);
    });
    return result;
}
