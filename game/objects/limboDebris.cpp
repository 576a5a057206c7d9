// Floating rubble of limbo: it bobs gently in place (still in a time stop)
// and bursts under a falling player above it: the player bounces and
// recharges, gems fly to the player and three shards fly out.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_limboDebris_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_limboDebris_Create_0");
    Set(self, var::xx, XOf(self));
    Set(self, var::yy, YOf(self));
    BSet(self, builtin::sprite_index, sprite::sprDebrisSmall);
    // The piece turns big on a 0 from RandomInt(self, 19). Only after that can a 0 from
    // RandomInt(self, 9) make it the rare small one, so the rare sprite needs both draws.
    if (Same(RandomInt(self, 19), 0)) {
        BSet(self, builtin::sprite_index, sprite::sprDebrisBig);
        if (Same(RandomInt(self, 9), 0)) BSet(self, builtin::sprite_index, sprite::sprDebrisSmallRare);
    }
    BSet(self, builtin::image_index, RandomInt(self, B(self, builtin::image_number) - 1));
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::image_xscale, Real(Pick(self, {R(-1), R(1)})));
    Set(self, var::floaty, 1);
    // A random start phase keeps neighbouring pieces from bobbing in step.
    Set(self, var::floatyCircle, RandomInt(self, 359));
    Set(self, var::floatySpeed, RandomRange(self, 1, 2));
    Set(self, var::floatyRange, 3);
}

void vnx_Object_limboDebris_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboDebris_Step_0");
    if (!TimeFlows(self, other)) return;
    double phase = V(self, var::floatyCircle) + V(self, var::floatySpeed);
    if (Greater(phase, 360)) phase -= 360;
    Set(self, var::floatyCircle, phase);
    // lengthdir_y with range 3 keeps floaty within -3..3. At phase 90 it is -3, so the piece sits
    // 3 pixels above ystart and tilts by -6 degrees.
    Set(self, var::floaty, Real(Call(self, other, func::lengthdir_y, {*I(self, var::floatyRange), R(phase)})));
    BSet(self, builtin::image_angle, V(self, var::floaty) * 2);
    // Position is rebuilt from xstart and ystart every step, so the bob cannot drift.
    Set(self, var::xx, B(self, builtin::xstart));
    Set(self, var::yy, B(self, builtin::ystart) + V(self, var::floaty));
    BSet(self, builtin::x, Round(V(self, var::xx)));
    BSet(self, builtin::y, Round(V(self, var::yy)));
}

void vnx_Object_limboDebris_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // The burst needs a player above it (yy greater than ply) who is airborne and moving down;
    // every other touch returns here.
    if (!other || !Greater(V(self, var::yy), GV(var::ply)) || T(other, var::grounded) || !Greater(V(other, var::ysp), 0)) return;
    // Position is read before DestroySelf, for the effect and the three shards.
    const double x = XOf(self), y = YOf(self);
    Run(vnx_Script_scrFjump, self, other, {R(0), R(GT(var::pugGravsuit) ? 0.1 : 2.5)});
    Run(vnx_Script_levelBeginCue, self, other);
    Run(vnx_Script_scrSShake, self, other, {R(2), R(10)});
    SpawnEffect(self, x, y, R(sprite::sprFxImpactSplosion), 0.4, 270, 0);
    Run(vnx_Script_limboBreakSound, self, other, {R(9)});
    Run(vnx_Script_scrRecharge, self, other);
    level::KneesBlast(self, other);
    Run(vnx_Script_scrFlashballfx, self, other, {*I(self, var::xx), *I(self, var::yy), R(1), R(0), R(0)});
    Run(vnx_Script_scrCurrencySpawn, self, other, {R(10)});
    // Only the instance held in myGem when this line runs is marked attracted.
    SetOn(*I(self, var::myGem), var::attracted, R(1));
    for (int n = 0; n < 3; ++n) Create(self, x, y, object::limboShard);
    DestroySelf(self, other);
}
