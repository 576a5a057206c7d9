// A flash burst, a little off its point; it shows its last two frames once.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_fxFlashBall_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxFlashBall_Create_0");
    SetBuiltin(self, builtin::image_index, 1);
    SetVar(self, var::vrange, 2);
    const double range = Var(self, var::vrange);
    SetX(self, X(self) + IRandomRange(self, -range, range));
    SetY(self, Y(self) + IRandomRange(self, -range, range));
    SetBuiltin(self, builtin::image_speed, 0.3);
}

void vnx_Object_fxFlashBall_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxFlashBall_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
