// The treasure chest of the water area in one of four looks: shots show its
// hit look and shake out micro bubbles; when broken (by shots or any touch of
// the player) it bursts into gems, oxygen bubbles and smoke and opens.
#include <algorithm>

#include "ChestCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Clam_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Clam_Create_0");
    event_inherited_native(self, other);
    chest::Intact(self);
    // RandomInt of 3 picks a look. The clamp to 0 to 3 keeps the table index in range whatever
    // value comes back, and the fractional part is dropped by int.
    Set(self, var::tankType, RandomInt(self, 3));
    static const int32_t looks[4][2] = {{sprite::sprClam, sprite::sprClamHit},
                                        {sprite::sprBottle, sprite::sprBottleHit},
                                        {sprite::sprAirChest, sprite::sprAirChestHit},
                                        {sprite::sprBarrel, sprite::sprBarrelHit}};
    const int type = int(std::clamp(V(self, var::tankType), 0.0, 3.0));
    Set(self, var::normalSprite, looks[type][0]);
    Set(self, var::hitSprite, looks[type][1]);
    // The mask follows the chosen normal look, so each look collides with its own shape.
    BSet(self, builtin::mask_index, V(self, var::normalSprite));
    BSet(self, builtin::sprite_index, V(self, var::normalSprite));
    // Chests right of the room's middle face left.
    if (Greater(XOf(self), B(self, builtin::room_width) / 2)) BSet(self, builtin::image_xscale, -1);
}

void vnx_Object_Clam_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Clam_Alarm_0");
    Set(self, var::hitStun, 0);
}

void vnx_Object_Clam_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Clam_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
    chest::HitReaction(self);
    // The burst runs once, since active is cleared at its end. Beyond what the bottle does, it
    // also stops gunshots, plays the tank sound and spawns currency with 2.
    if (!Greater(V(self, var::objHp), 0) && T(self, var::active)) {
        const double x = XOf(self), y = YOf(self);
        chest::MicroBubbles(self);
        Run(vnx_Script_gunshotStop, self, other);
        Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y), R(2), R(1)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(2), R(1), R(3)});
        PlaySound(self, sound::sfxChestOpen, 85, 0, 1);
        PlaySoundOL(self, R(sound::sfxAquiferTankOpen), 85, 0, 1, "waterThings");
        Run(vnx_Script_scrCurrencySpawn, self, other, {R(2)});
        Run(vnx_Script_emitSmoke, self, other, {R(x + 8), R(y), R(10), R(3)});
        Run(vnx_Script_emitSmoke, self, other, {R(x - 8), R(y), R(170), R(3)});
        // The first count is 2 or 3 oxygen bubbles, with 2 twice as likely, before the low-oxygen
        // raise.
        chest::OxygenBubbles(self, Pick(self, {R(2), R(2), R(3)}));
        Set(self, var::active, 0);
    }
    chest::Opening(self);
    // The sprite is the stored hit or normal look for this chest's type, chosen by hitStun.
    BSet(self, builtin::sprite_index, V(self, T(self, var::hitStun) ? var::hitSprite : var::normalSprite));
}

void vnx_Object_Clam_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Only the touch that breaks the intact chest adds the knees blast; later touches do nothing.
    if (chest::Touched(self, other)) level::KneesBlast(self, other);
}
