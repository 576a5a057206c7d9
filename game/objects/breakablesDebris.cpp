// A piece of rubble in the area's look: flung out, falling, rebounding off
// walls, stopping on floors, spinning, blinking from its 15th step and gone
// after 30. Purely for the eye.
#include "Corpse.h"

using namespace gc;
using namespace game;

// The freeze branch of Step calls this script with the argument 2.
GAME_SCRIPT(alarmStop);

void vnx_Object_breakablesDebris_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_breakablesDebris_Create_0");
    // The sideways speed is drawn from -2 to 2 and the vertical one from -0.5 to 1, so a piece may
    // start with a slight lift or already sinking.
    Set(self, var::xsp, RandomRange(self, -2, 2));
    Set(self, var::ysp, RandomRange(self, -0.5, 1));
    const double area = GV(var::area);
    // Areas 1, 3 and 5 share the rock sprite; any area other than 1 to 5 keeps the object's
    // default sprite.
    if (Same(area, 1) || Same(area, 3) || Same(area, 5)) BSet(self, builtin::sprite_index, sprite::sprDebrisRock);
    else if (Same(area, 2)) BSet(self, builtin::sprite_index, sprite::sprDebrisWood);
    else if (Same(area, 4)) BSet(self, builtin::sprite_index, sprite::sprPoisonPotPieces);
    // Gravity is 0.08 per step, or 0.1 while the piece still rises faster than 1 per step (ysp
    // below -1).
    Set(self, var::ugrav, 0.08);
    Set(self, var::ugravhard, 0.1);
    // The chosen spin speed is kept in imgSp so that Step can restore it after a freeze has set
    // image_speed to 0.
    Set(self, var::imgSp, Choose(self, {R(-0.5), R(-0.3), R(0), R(0.3), R(0.5)}));
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    BSet(self, builtin::image_index, Random(self, 7));
    SetAlarm(self, 0, 30);
    SetAlarm(self, 1, 15);
    // Alarm 2 clears noTouch 7 steps in, before Alarm 1 starts the blinking at 15 and Alarm 0
    // destroys the piece at 30.
    SetAlarm(self, 2, 7);
    Set(self, var::dissapearing, 0);
    Set(self, var::dflash, -1);
    Set(self, var::noTouch, 1);
}

void vnx_Object_breakablesDebris_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_breakablesDebris_Step_0");
    // While frozen the piece neither moves nor animates; the alarmStop script is run with the
    // argument 2 first.
    if (Frozen(self, other)) {
        Run(vnx_Script_alarmStop, self, other, {R(2)});
        BSet(self, builtin::image_speed, 0);
        return;
    }
    BSet(self, builtin::image_speed, V(self, var::imgSp));
    double ysp = V(self, var::ysp);
    // For example, ysp -1.5 becomes -1.4, while ysp -0.5 becomes -0.42.
    ysp += Less(ysp, -1) ? V(self, var::ugravhard) : V(self, var::ugrav);
    double xsp = V(self, var::xsp);
    double x = X(self), y = Y(self);
    // A wall one horizontal step ahead reverses and damps the motion, so xsp 2 becomes -1.4.
    if (Meets(self, x + xsp, y, object::sParentSolid)) xsp *= -0.7;
    // A floor or ceiling one vertical step away stops vertical motion and adds friction; the spin
    // is drawn again on every step the piece rests there.
    if (Meets(self, x, y + ysp, object::sParentSolid)) {
        ysp = 0;
        xsp *= 0.7;
        BSet(self, builtin::image_speed, Choose(self, {R(-0.3), R(-0.1), R(0), R(0.1), R(0.3)}));
    }
    // A slow piece never quite stops: 0.02 becomes 0.05 and -0.01 becomes -0.05.
    if (Less(std::fabs(xsp), 0.05)) xsp = 0.05 * Sign(xsp);
    Set(self, var::xsp, xsp);
    Set(self, var::ysp, ysp);
    x += xsp;
    y += ysp;
    BSet(self, builtin::x, x);
    BSet(self, builtin::y, y);
    Set(self, var::chkrange, 8);
    // If the move left the piece inside a solid, it is pushed 8 pixels sideways (right first, then
    // left) and then 8 vertically (up first, then down); if it is still embedded it is destroyed.
    if (Meets(self, x, y, object::sParentSolid)) {
        if (!Meets(self, x + 8, y, object::sParentSolid)) x += 8;
        else if (!Meets(self, x - 8, y, object::sParentSolid)) x -= 8;
        BSet(self, builtin::x, x);
        if (!Meets(self, x, y - 8, object::sParentSolid)) y -= 8;
        else if (!Meets(self, x, y + 8, object::sParentSolid)) y += 8;
        BSet(self, builtin::y, y);
        if (Meets(self, x, y, object::sParentSolid)) {
            Destroy(self);
            return;
        }
    }
    // CorpseBlink reads the dissapearing flag that Alarm 1 raises.
    CorpseBlink(self, var::dissapearing);
}

void vnx_Object_breakablesDebris_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_breakablesDebris_Alarm_0");
    Destroy(self);
}

void vnx_Object_breakablesDebris_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_breakablesDebris_Alarm_1");
    Set(self, var::dissapearing, 1);
}

void vnx_Object_breakablesDebris_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_breakablesDebris_Alarm_2");
    Set(self, var::noTouch, 0);
}

// Touching enemies or the player does nothing.
void vnx_Object_breakablesDebris_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance*, CInstance*) {
    Trace trace(__func__);
}
void vnx_Object_breakablesDebris_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_breakablesDebris_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_breakablesDebris_Draw_0");
    // Nothing is drawn on any step in which dflash tests true.
    if (T(self, var::dflash)) return;
    Run(vnx_Script_drawFx, self, other);
}
