// A metal crate holding one gun module. The player landing on or touching its
// top opens it and is thrown up in a celebration jump; shots and blasts open
// it by taking its one hit point. Opening leaves the opened crate, the lid
// and the module, with flashes and smoke.
#include "../scripts/PlayerCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrOutofview);
GAME_SCRIPT(scrFlashballfx);

void vnx_Object_Crate_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Crate_Create_0");
    *I(self, var::material) = SValue::String("metal");
    Set(self, var::wallHp, 1);
    Set(self, var::opened, 0);
    BSet(self, builtin::image_speed, 0.5);
    BSet(self, builtin::image_index, 0);
    Set(self, var::xx, B(self, builtin::x));
    Set(self, var::yy, B(self, builtin::y));
}

void vnx_Object_Crate_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Crate_Step_0");
    // The drawn y follows the rounded yy every step, before the opened test, so it still happens
    // on the step the crate opens.
    BSet(self, builtin::y, Round(V(self, var::yy)));
    // opened is set just before instance_destroy, so this return stops a second opening should the
    // crate run another Step before it is removed.
    if (T(self, var::opened)) return;
    const double xx = V(self, var::xx), yy = V(self, var::yy);
    // A 16 by 10 box standing on yy, from 8 left to 8 right of xx, tests for the player; the last
    // two arguments turn off exact-shape testing and the skipping of self.
    const SValue found = Call(self, other, func::collision_rectangle,
                              {R(xx - 8), R(yy - 10), R(xx + 8), R(yy), R(object::objPlayer_n), R(0), R(0)});
    if (Truth(found)) {
        trace.Line(8);
        // The touch opens the crate by zeroing its hit points, so the hit point test below opens
        // it in this same step.
        Set(self, var::wallHp, 0);
        Run(vnx_Script_scrFjump, self, other, {R(0), R(4)});
        Run(vnx_Script_scrEffectSpawn, self, other, {*G(var::plx), *G(var::ply), R(sprite::sprFxAmmoCharge), R(1), R(0), R(-50001)});
        Run(vnx_Script_scrEffectSpawn, self, other,
            {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), R(sprite::sprCrateGetH), R(0.5), R(0), R(-50500)});
        // Runs for each player instance: the spin-jump flag is cleared, the celebration flag set
        // and the sprite restarted at frame 0.
        With(self, other, double(object::objPlayer_n), [](CInstance* player) {
            GSet(var::spinJumping, 0);
            GSet(var::yayJumping, 1);
            BSet(player, builtin::image_index, 0);
        });
    }
    // Reads as 0 >= wallHp, so any hit points at or below zero open it, whether from the touch
    // above or from damage dealt elsewhere.
    if (AtLeast(0, V(self, var::wallHp))) {
        trace.Line(20);
        const double x = B(self, builtin::x), y = B(self, builtin::y);
        Set(self, var::opened, 1);
        PlaySound(self, sound::sfxChestOpen, 85, 0, 1);
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(1), R(0), R(2)});
        *I(self, var::myOpen) = Create(self, x, y, object::objOpenedCrate);
        *I(self, var::myLid) = Create(self, x, y + 8, object::fxCrateLid);
        // Four puffs of smoke, two to each side 8 pixels out, angled level (0 and 180) and
        // slightly raised (10 and 170).
        Run(vnx_Script_emitSmoke, self, other, {R(x + 8), R(y), R(0), R(4)});
        Run(vnx_Script_emitSmoke, self, other, {R(x - 8), R(y), R(180), R(4)});
        Run(vnx_Script_emitSmoke, self, other, {R(x + 8), R(y), R(10), R(3)});
        Run(vnx_Script_emitSmoke, self, other, {R(x - 8), R(y), R(170), R(3)});
        Create(self, x, y - 8, object::GunModule);
        Call(self, other, func::instance_destroy);
    }
}

void vnx_Object_Crate_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Crate_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_Crate_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
}
