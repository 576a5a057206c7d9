// A small rock of the caverns: a shot or a falling player breaks it into gems
// and two bits of debris, and it stays as rubble of the same rock. One rock in
// about 300 is the rare one.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Scattered16_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Scattered16_Create_0");
    event_inherited_native(self, other);
    Set(self, var::objHp, 1);
    Set(self, var::hitStun, 0);
    Set(self, var::hitEffect, 1);
    Set(self, var::stomped, 0);
    Set(self, var::active, 1);
    BSet(self, builtin::image_index, 0);
    BSet(self, builtin::image_speed, 0);
    // Each rock faces left or right at random.
    BSet(self, builtin::image_xscale, Real(Pick(self, {R(1), R(-1)})));
    BSet(self, builtin::sprite_index, sprite::sprScattered);
    BSet(self, builtin::mask_index, B(self, builtin::sprite_index));
    const double frames = B(self, builtin::image_number);
    // The common look comes from RandomInt(frames - 2). The last frame is only set when
    // level::Random(self, 300) comes out below 1.
    Set(self, var::scatterType, RandomInt(self, frames - 2));
    if (Less(level::Random(self, 300), 1)) Set(self, var::scatterType, frames - 1);
    BSet(self, builtin::image_index, V(self, var::scatterType));
    BSet(self, builtin::image_speed, 0);
}

void vnx_Object_Scattered16_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Scattered16_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_Scattered16_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Scattered16_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
    // Breaking runs once. A rock with hp left, or already broken (active 0), returns early, and
    // active is cleared at the end, so gems and debris spawn a single time.
    if (Greater(V(self, var::objHp), 0) || !T(self, var::active)) return;
    Run(vnx_Script_scrCurrencySpawn, self, other, {R(2)});
    // Only when stomped is the gem held in myGem marked attracted.
    if (T(self, var::stomped)) SetOn(*I(self, var::myGem), var::attracted, R(1));
    // Two debris pieces are made at the rock, each starting with ysp -0.5.
    for (int n = 0; n < 2; ++n) SetOn(Create(self, XOf(self), YOf(self), object::breakablesDebris), var::ysp, R(-0.5));
    *I(self, var::breakSound) =
        Pick(self, {R(sound::sfxBreakRock1), R(sound::sfxBreakRock2), R(sound::sfxBreakRock3), R(sound::sfxBreakRock4)});
    Run(vnx_Script_soundPlay, self, other, {*I(self, var::breakSound), R(50), R(0), R(1)});
    // The sprite changes but image_index still holds scatterType, so the rubble matches the rock's
    // look.
    BSet(self, builtin::sprite_index, sprite::sprScatteredBreak);
    Set(self, var::active, 0);
}

// Only a falling player breaks it.
void vnx_Object_Scattered16_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // The rock must be unbroken and other must be moving down (ysp above 0). Setting hp to 0 lets
    // the next Step do the breaking.
    if (!T(self, var::active) || !other || !Greater(V(other, var::ysp), 0)) return;
    Set(self, var::objHp, 0);
    Set(self, var::stomped, 1);
    level::PropBounce(self, other);
    Run(vnx_Script_scrSShake, self, other, {R(2), R(4)});
    level::KneesBlast(self, other);
}
