// The spent casing of every shot: kicked back against the player's facing, it
// spins, falls under two-stage gravity, bounces off side walls, ends at a floor
// and blinks out. With the hot-casing upgrade it burns what it meets.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bulletCasing_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletCasing_Create_0");
    event_inherited_native(self, other);
    Set(self, var::bdmg, 0);
    // The player's facing; with no player the casing flies as if it faced right.
    double facing = 1;
    // If several players exist, the last one visited sets the facing; only the sign of its
    // image_xscale is used.
    With(self, other, double(object::objPlayer_n), [&](CInstance* p) { facing = B(p, builtin::image_xscale); });
    // A player facing right (facing 1) sends the casing left at 1 to 3 per step; facing left sends
    // it right.
    Set(self, var::xsp, RandomRange(self, -3, -1) * Sign(facing));
    Set(self, var::ysp, RandomRange(self, -3, 0));
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, Pick(self, {R(-0.5), R(-0.3), R(0), R(0.3), R(0.5)}));
    // Without the upgrade, Alarm 0 starts the blinking at step 15 and Alarm 1 removes the casing
    // 15 steps later.
    SetAlarm(self, 0, 15);
    // With pugLeak the casing deals 5 damage and lasts longer; for example, pugLeak 2 delays the
    // blinking to step 60.
    if (GT(var::pugLeak)) {
        Set(self, var::bdmg, 5);
        SetAlarm(self, 0, 30 * GV(var::pugLeak));
        BSet(self, builtin::sprite_index, sprite::sprLeakBullet);
    }
    // Once flashing, dFlash flips between 1 and -1 on each step, and Draw shows the casing only at
    // 1, so it appears on every other step.
    Set(self, var::dFlash, 1);
    Set(self, var::flashing, 0);
    Set(self, var::ugrav, 0.08);
    Set(self, var::ugravhard, 0.2);
}

void vnx_Object_bulletCasing_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletCasing_Alarm_0");
    Set(self, var::flashing, 1);
    SetAlarm(self, 1, 15);
}

void vnx_Object_bulletCasing_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletCasing_Alarm_1");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_bulletCasing_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletCasing_Step_0");
    if (T(self, var::flashing)) Set(self, var::dFlash, -V(self, var::dFlash));
    const double ysp = V(self, var::ysp);
    // Gravity is 0.08, or 0.2 while the casing rises faster than 1 per step.
    Set(self, var::ysp, ysp + (Less(ysp, -1) ? V(self, var::ugravhard) : V(self, var::ugrav)));
    // Hitting a parentWall sideways reverses and damps the motion: -3 becomes 2.1.
    if (Meets(self, XOf(self) + V(self, var::xsp), YOf(self), object::parentWall)) Set(self, var::xsp, -0.7 * V(self, var::xsp));
    // bDir follows the velocity, as the direction from (0,0) to (xsp, ysp).
    Set(self, var::bDir, Real(Call(self, other, func::point_direction, {R(0), R(0), *I(self, var::xsp), *I(self, var::ysp)})));
    const double xsp = V(self, var::xsp);
    // The speed keeps a 0.05 floor with its sign, so a casing never stops sideways.
    if (std::fabs(xsp) < 0.05) Set(self, var::xsp, Sign(xsp) * 0.05);
    Run(vnx_Script_scrBulCheckSolid, self, other);
    // The blinking toggle, gravity and the wall check above still run on steps where time does not
    // flow; only the move is skipped.
    if (!TimeFlows(self, other)) return;
    BSet(self, builtin::x, XOf(self) + V(self, var::xsp));
    BSet(self, builtin::y, YOf(self) + V(self, var::ysp));
}

void vnx_Object_bulletCasing_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletCasing_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    Run(vnx_Script_scrBulletOov, self, other);
}

void vnx_Object_bulletCasing_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Only an upgraded casing damages enemies; otherwise the contact does nothing.
    if (GT(var::pugLeak)) Run(vnx_Script_scrTypicalBulletDamage, self, other);
}

void vnx_Object_bulletCasing_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletCasing_Draw_0");
    // Draw shows the casing only while dFlash is 1.
    if (Same(V(self, var::dFlash), 1)) Call(self, other, func::draw_self);
}
