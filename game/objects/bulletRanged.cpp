// The ranged bullets: they fly straight until their range timer runs out, then
// lose a fifth of their speed every step; once slower than 3 pixels per step
// they play their sprite once and vanish. The gun's bullet and the shockwave
// take the gun's stats; the drone bullet (drone companion, popping gems,
// chain-reaction boxes) has fixed ones that its creator may override.
#include "../scripts/WeaponCode.h"

using namespace gc;
using namespace game;

namespace {

// Create shared by the gun's bullet and the shockwave.
void GunBulletCreate(CInstance* self, CInstance* other) {
    event_inherited_native(self, other);
    Run(vnx_Script_bulPropertyCheck, self, other);
    BSet(self, builtin::image_speed, 0);
    // A ranged bullet always stops at ordinary walls, whatever the gun's wave flag.
    Set(self, var::bWave, 0);
    Set(self, var::allSet, 0);
    Set(self, var::animation, 0);
    BSet(self, builtin::image_index, 0);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::imgSp, RandomRange(self, 0.4, 0.6));
    const double loss = Real(At(G(var::pBulSpecial), 0));
    Set(self, var::bSpeed, V(self, var::bSpeed) + RandomRange(self, -loss, 0));
    Set(self, var::declSp, 0.8);
    Set(self, var::decelerate, 0);
    double timer = Real(At(G(var::pBulSpecial), 1));
    // The laser sight adds a third of the range, rounded down.
    if (GT(var::pugLasersight)) timer += std::floor(timer / 3);
    Set(self, var::decTimer, timer);
    SetAlarm(self, 0, timer);
}

// The ranged step: spread once (no muzzle flash), slow down once the timer has
// run out, start the closing animation below speed 3, check the path, move.
void RangedStep(CInstance* self, CInstance* other, double closingSpeed) {
    if (Same(V(self, var::allSet), 0)) {
        const double spread = V(self, var::bdirRand);
        Set(self, var::bDir, V(self, var::bDir) + RandomRange(self, -spread, spread));
        Set(self, var::allSet, 1);
    }
    if (T(self, var::decelerate)) Set(self, var::bSpeed, V(self, var::bSpeed) * V(self, var::declSp));
    const double dir = V(self, var::bDir), speed = V(self, var::bSpeed);
    BSet(self, builtin::image_angle, dir);
    if (Less(speed, 3) && Same(V(self, var::animation), 0)) {
        Set(self, var::animation, 1);
        BSet(self, builtin::image_speed, closingSpeed);
    }
    Set(self, var::xsp, LengthX(self, speed, dir));
    Set(self, var::ysp, LengthY(self, speed, dir));
    Run(vnx_Script_scrBulCheckSolid, self, other);
    BSet(self, builtin::x, XOf(self) + V(self, var::xsp));
    BSet(self, builtin::y, YOf(self) + V(self, var::ysp));
}

void StartDeceleration(CInstance* self) { Set(self, var::decelerate, 1); }

void LeaveView(CInstance* self, CInstance* other) {
    Run(vnx_Script_scrOutofview, self, other);
    Run(vnx_Script_scrBulletOov, self, other);
}

void DrawOnceAimed(CInstance* self, CInstance* other) {
    if (T(self, var::allSet)) Call(self, other, func::draw_self);
}

}  // namespace

// ---- bulletRanged ----------------------------------------------------------------------------------

void vnx_Object_bulletRanged_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRanged_Create_0");
    GunBulletCreate(self, other);
}
void vnx_Object_bulletRanged_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletRanged_Alarm_0");
    StartDeceleration(self);
}
void vnx_Object_bulletRanged_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRanged_Step_0");
    RangedStep(self, other, V(self, var::imgSp));
}
void vnx_Object_bulletRanged_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRanged_Step_2");
    LeaveView(self, other);
}
void vnx_Object_bulletRanged_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalBulletDamage, self, other);
}
void vnx_Object_bulletRanged_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRanged_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
void vnx_Object_bulletRanged_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletRanged_Draw_0");
    DrawOnceAimed(self, other);
}

// ---- Shockwave: the same bullet under another name ---------------------------------------------------

void vnx_Object_Shockwave_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shockwave_Create_0");
    GunBulletCreate(self, other);
}
void vnx_Object_Shockwave_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Shockwave_Alarm_0");
    StartDeceleration(self);
}
void vnx_Object_Shockwave_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shockwave_Step_0");
    RangedStep(self, other, V(self, var::imgSp));
}
void vnx_Object_Shockwave_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shockwave_Step_2");
    LeaveView(self, other);
}
void vnx_Object_Shockwave_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalBulletDamage, self, other);
}
void vnx_Object_Shockwave_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shockwave_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
void vnx_Object_Shockwave_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shockwave_Draw_0");
    DrawOnceAimed(self, other);
}

// ---- bulletDrone: fixed stats, no spread, no random loss -------------------------------------------

void vnx_Object_bulletDrone_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletDrone_Create_0");
    event_inherited_native(self, other);
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::sprite_index, sprite::sprBulScatter1);
    Set(self, var::bdmg, 4);
    Set(self, var::bSpeed, 7);
    for (int32_t flag : {var::bBounce, var::bConsistent, var::bRange, var::bWave, var::bExplode, var::bdirRand}) Set(self, flag, 0);
    Set(self, var::allSet, 0);
    Set(self, var::animation, 0);
    BSet(self, builtin::image_index, 0);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::declSp, 0.8);
    Set(self, var::decelerate, 0);
    Set(self, var::decTimer, 16);
    SetAlarm(self, 0, 16);
}
void vnx_Object_bulletDrone_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_bulletDrone_Alarm_0");
    StartDeceleration(self);
}
void vnx_Object_bulletDrone_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletDrone_Step_0");
    RangedStep(self, other, 0.5);
}
void vnx_Object_bulletDrone_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletDrone_Step_2");
    LeaveView(self, other);
}
void vnx_Object_bulletDrone_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalBulletDamage, self, other);
}
void vnx_Object_bulletDrone_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletDrone_Other_7");
    Run(vnx_Script_action_kill_object, self, other);
}
void vnx_Object_bulletDrone_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bulletDrone_Draw_0");
    DrawOnceAimed(self, other);
}
