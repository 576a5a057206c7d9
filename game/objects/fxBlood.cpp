// A drop of blood flying off under gravity; it goes after 120 steps or on
// touching water or a wall.
#include "FxCode.h"

using namespace gc;
using namespace game;

// The drop's speed is set once at creation. Each step then moves it, damps its horizontal speed
// and adds the global gravity. Alarm 0 and both collisions end it.
GAME_SCRIPT(action_kill_object);

void vnx_Object_fxBlood_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxBlood_Create_0");
    // The drop starts with an upward or slight downward push (-2 to 1) and a sideways speed of 0
    // to 1 in either direction.
    SetVar(self, var::ysp, RandomRange(self, -2, 1));
    SetVar(self, var::xsp, Random(self, 1) * Choose(self, {R(1), R(-1)}));
    SetAlarm(self, 0, 120);
    SetBuiltin(self, builtin::image_speed, 0.3);
    // The starting frame is random, 0 to 7.
    SetBuiltin(self, builtin::image_index, Real(Call(self, self, func::irandom, {R(7)})));
}

void vnx_Object_fxBlood_Step_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxBlood_Step_0");
    // The drop moves before its speeds change, so a new speed takes effect the next step.
    SetX(self, X(self) + Var(self, var::xsp));
    SetY(self, Y(self) + Var(self, var::ysp));
    // Dividing by 1.01 each step slowly damps the sideways speed, for example 1 becomes about
    // 0.99.
    SetVar(self, var::xsp, Var(self, var::xsp) / 1.01);
    SetVar(self, var::ysp, Var(self, var::ysp) + Real(*G(var::grav)));
}

void vnx_Object_fxBlood_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxBlood_Alarm_0");
    Run(vnx_Script_action_kill_object, self, other);
}
void vnx_Object_fxBlood_Collision_aad65ff3_590c_86d8_7c0d_8cc2d4881b78(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_action_kill_object, self, other);
}
void vnx_Object_fxBlood_Collision_a8f94fd2_b03b_4ee8_bd53_39a3c3aeb1b8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_action_kill_object, self, other);
}
