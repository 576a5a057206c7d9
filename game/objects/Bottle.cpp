// A bottle of air: the chest's single-look kin, bursting into bubbles only (no
// gems), without the chest's second sound or exploding-knees blast.
#include "ChestCode.h"

using namespace gc;
using namespace game;

void vnx_Object_Bottle_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Bottle_Create_0");
    event_inherited_native(self, other);
    chest::Intact(self);
}

void vnx_Object_Bottle_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_Bottle_Alarm_0");
    Set(self, var::hitStun, 0);
}

// Each step culls first, then reacts to a hit, checks for the burst, runs the opening animation
// and sets the sprite, in that order.
void vnx_Object_Bottle_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Bottle_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
    chest::HitReaction(self);
    // objHp at or below 0, whether from shots or from chest::Touched, starts the burst. Clearing
    // active at its end keeps it to one burst and lets chest::Opening start playing.
    if (!Greater(V(self, var::objHp), 0) && T(self, var::active)) {
        const double x = XOf(self), y = YOf(self);
        chest::MicroBubbles(self);
        Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y), R(2), R(1)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(2), R(1), R(3)});
        PlaySound(self, sound::sfxChestOpen, 85, 0, 1);
        Run(vnx_Script_emitSmoke, self, other, {R(x + 8), R(y), R(10), R(3)});
        Run(vnx_Script_emitSmoke, self, other, {R(x - 8), R(y), R(170), R(3)});
        // The first count is 1 to 3 oxygen bubbles, with 2 twice as likely; chest::OxygenBubbles
        // raises it when oxygen is low.
        chest::OxygenBubbles(self, Pick(self, {R(1), R(2), R(2), R(3)}));
        Set(self, var::active, 0);
    }
    chest::Opening(self);
    // The hit sprite shows while hitStun is set, which is the 3 steps until alarm 0 clears it.
    BSet(self, builtin::sprite_index, T(self, var::hitStun) ? sprite::sprBottleHit : sprite::sprBottle);
}

void vnx_Object_Bottle_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    chest::Touched(self, other);
}
