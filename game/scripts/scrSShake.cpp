// Asks the main camera to shake: the amount and the remaining steps only ever
// grow while a shake runs.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrSShake) {
    (void)other;
    Trace trace("vnx_Script_scrSShake");
    result.SetReal(0);
    *I(self, var::shakeAmt) = Arg(argc, argv, 0);
    *I(self, var::shakeDur) = Arg(argc, argv, 1);
    // A room without a camera (no player) has nothing to shake: an impact
    // there must not end the game through the missing-instance error.
    if (!Greater(Real(Call(self, other, func::instance_number, {R(object::camMain)})), 0)) return result;
    const SValue one = R(1);
    Variable_SetInstanceValueForTarget(object::camMain, var::camShake, ARRAY_INDEX_NONE, &one);
    SValue amount;
    if (!Variable_GetOnTargetOrError(object::camMain, 100000 + var::camShakeAmt, ARRAY_INDEX_NONE, &amount)) return result;
    if (Less(Real(amount), Real(*I(self, var::shakeAmt))))
        Variable_SetInstanceValueForTarget(object::camMain, var::camShakeAmt, ARRAY_INDEX_NONE, I(self, var::shakeAmt));
    const int32_t alarm = Game_VariableList()[builtin::alarm]->id;
    SValue left;
    if (!Variable_GetOnTargetOrError(object::camMain, alarm, 0, &left)) return result;
    if (Less(Real(left), Real(*I(self, var::shakeDur)))) Variable_SetValueForTarget(object::camMain, alarm, 0, I(self, var::shakeDur));
    return result;
}
