// Leaves the corpse of a dying enemy (self): scrDeadBody(sprite, impact,
// explosionFx). The blow's strength, capped at 4, drops the corpse and scales
// the enemy's horizontal speed; an enemy nearly at rest first gets 1.5 in the
// direction it faces, and a blow of no strength lets the corpse drift at 0.5.
#include <cmath>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDeadBody) {
    Trace trace("vnx_Script_scrDeadBody");
    result.SetReal(0);
    *I(self, var::bodySpr) = Arg(argc, argv, 0);
    SValue* impact = I(self, var::impactSp);
    *impact = Arg(argc, argv, 1);
    if (Real(*impact) > 4) impact->SetReal(4);
    SValue* body = I(self, var::myDeadBody);
    *body = Run(vnx_Script_instance_create, self, other,
                {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), R(object::objDeadBody)});
    CInstance* corpse = Inst(*body);
    const SValue xscale = BuiltinGet(self, builtin::image_xscale);
    if (corpse) {
        BuiltinSet(corpse, builtin::sprite_index, ARRAY_INDEX_NONE, *I(self, var::bodySpr));
        *I(corpse, var::ysp) = *impact;
        BuiltinSet(corpse, builtin::image_xscale, ARRAY_INDEX_NONE, xscale);
        *I(corpse, var::explosionFx) = Arg(argc, argv, 2);
    }
    SValue* xsp = I(self, var::xsp);
    // Below 0.5 by more than the epsilon; equal to 0 within it.
    if (std::fabs(Real(*xsp)) < 0.5 - g_CompareEpsilon) xsp->SetReal(Real(xscale) * 1.5);
    if (corpse) {
        const double speed = Real(*xsp);
        const double sign = speed > 0 ? 1 : speed < 0 ? -1 : 0;
        if (Equal(*impact, R(0))) I(corpse, var::xsp)->SetReal(sign * 0.5);
        else I(corpse, var::xsp)->SetReal(speed * Real(*impact));
    }
    return result;
}
