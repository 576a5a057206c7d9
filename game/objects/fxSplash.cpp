// A water droplet thrown up where something crossed the surface, higher the
// faster the player fell; it goes after 120 steps or on touching water or a wall.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(action_kill_object);

void vnx_Object_fxSplash_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSplash_Create_0");
    // In hard mode the droplet uses the red bubble sprite instead.
    if (Truth(*G(var::hardMode))) SetBuiltin(self, builtin::sprite_index, sprite::sprBubbleMicroRed);
    SValue fall;
    // If the player's ysp can't be read, v becomes 0 and the gentle branch below is taken.
    const double v = Variable_GetInstanceValueForTarget(object::objPlayer_n, var::ysp, ARRAY_INDEX_NONE, &fall) ? Real(fall) : 0;
    if (Greater(v, 0)) {
        // The throw scales with the fall; for example, v = 6 gives a ysp somewhere between -4 and
        // 0.
        SetVar(self, var::ysp, RandomRange(self, -v / 1.5, 0));
        // Random(2) times a chosen ±1 gives a sideways speed strictly between -2 and 2.
        SetVar(self, var::xsp, Random(self, 2) * Choose(self, {R(1), R(-1)}));
    } else {
        SetVar(self, var::ysp, RandomRange(self, -1, -2));
        // Without a downward fall, the sideways spread is halved to under 1 either way.
        SetVar(self, var::xsp, Random(self, 1) * Choose(self, {R(1), R(-1)}));
    }
    SetAlarm(self, 0, 120);
    // Gravity of 0.02 per step is small; a droplet starting at ysp -2 needs 100 steps to stop
    // rising.
    SetVar(self, var::ugrav, 0.02);
    SetBuiltin(self, builtin::image_speed, 0.3);
    // irandom(7) picks a start frame from 0 to 7, so droplets don't animate in step.
    SetBuiltin(self, builtin::image_index, Real(Call(self, self, func::irandom, {R(7)})));
}

void vnx_Object_fxSplash_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxSplash_Step_0");
    // Dividing by 1.01 removes about 1% of the sideways speed each step.
    SetVar(self, var::xsp, Var(self, var::xsp) / 1.01);
    SetVar(self, var::ysp, Var(self, var::ysp) + Var(self, var::ugrav));
    // The position is not rounded, so the droplet is drawn at fractional coordinates.
    SetX(self, X(self) + Var(self, var::xsp));
    SetY(self, Y(self) + Var(self, var::ysp));
}

void vnx_Object_fxSplash_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxSplash_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}
// The alarm and both collision handlers end the droplet through the same kill action.
void vnx_Object_fxSplash_Collision_aad65ff3_590c_86d8_7c0d_8cc2d4881b78(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_action_kill_object, self, other);
}
void vnx_Object_fxSplash_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_action_kill_object, self, other);
}
