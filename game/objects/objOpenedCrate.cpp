// An opened crate: drops to the floor, blinks after a second and vanishes
// half a second later.
#include "../scripts/PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(action_kill_object);

void vnx_Object_objOpenedCrate_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objOpenedCrate_Create_0");
    // Draw shows the crate only while T holds for dFlash. Once flashing is set, Step flips its
    // sign every step, which makes the crate blink.
    Set(self, var::dFlash, 1);
    Set(self, var::flashing, 0);
    Set(self, var::lightFlashing, 1);
    BSet(self, builtin::image_speed, 0.5);
    BSet(self, builtin::image_index, 0);
    // xx and yy keep the exact, fractional position. y is rounded from yy each step, so slow
    // speeds still add up.
    Set(self, var::xx, B(self, builtin::x));
    Set(self, var::yy, B(self, builtin::y));
    Set(self, var::ysp, 0);
    // The fall speeds up by 0.05 per step up to a cap of 3, which takes 60 steps to reach.
    Set(self, var::ugrav, 0.05);
    Set(self, var::maxsp, 3);
    // Blinking starts after 60 steps and Alarm 1 removes the crate 30 steps later, 90 steps in
    // all.
    SetAlarm(self, 0, 60);
}

void vnx_Object_objOpenedCrate_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objOpenedCrate_Alarm_0");
    Set(self, var::flashing, 1);
    SetAlarm(self, 1, 30);
}

void vnx_Object_objOpenedCrate_Alarm_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objOpenedCrate_Alarm_1");
    Run(vnx_Script_action_kill_object, self, other);
}

void vnx_Object_objOpenedCrate_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objOpenedCrate_Step_0");
    if (T(self, var::flashing)) Set(self, var::dFlash, V(self, var::dFlash) * -1);
    // While time is stopped the crate neither speeds up nor moves, but the blink toggle above
    // still runs.
    if (!GT(var::pTimeStop)) {
        Set(self, var::ysp, V(self, var::ysp) + V(self, var::ugrav));
        if (Greater(V(self, var::ysp), V(self, var::maxsp))) Set(self, var::ysp, V(self, var::maxsp));
        Run(vnx_Script_scrCheckCollisionWith, self, other, {R(object::sParentSolid)});
        // A vertical hit on a solid zeroes the speed before it is added, so yy does not advance
        // that step.
        if (Same(V(self, var::ycollision), 1)) Set(self, var::ysp, 0);
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
    }
    BSet(self, builtin::y, Round(V(self, var::yy)));
    // Create sets lightFlashing to 1, so from the first step the animation speed goes from 0.5 to
    // 0.8.
    if (T(self, var::lightFlashing)) BSet(self, builtin::image_speed, 0.8);
}

void vnx_Object_objOpenedCrate_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objOpenedCrate_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_objOpenedCrate_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objOpenedCrate_Draw_0");
    if (T(self, var::dFlash)) Call(self, other, func::draw_self);
}
