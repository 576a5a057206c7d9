// A block that crumbles away once the player stands on it, passing the
// crumble along its row of touching blocks; each goes 10 steps after its own
// start. Bullets fly through it: it is a wall, not a solid wall.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

namespace {
// active 1 marks a block that has just started and has not yet passed the crumble on. The crumble
// sprite plays from frame 0 at disapSpeed.
void StartCrumbling(CInstance* block) {
    Set(block, var::active, 1);
    BSet(block, builtin::image_speed, V(block, var::disapSpeed));
    Set(block, var::touched, 1);
    BSet(block, builtin::image_index, 0);
    BSet(block, builtin::sprite_index, sprite::sprCrumbleBlock);
}
}  // namespace

void vnx_Object_crumbleBlock_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_crumbleBlock_Create_0");
    *I(self, var::material) = SValue::String("breakable");
    Set(self, var::touched, 0);
    Set(self, var::active, 0);
    BSet(self, builtin::image_speed, 0);
    BSet(self, builtin::image_index, 0);
    Set(self, var::checked, 0);
    Set(self, var::disapSpeed, 0.4);
}

void vnx_Object_crumbleBlock_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_crumbleBlock_Step_0");
    const double x = XOf(self), y = YOf(self);
    // This runs once. The frame is picked by touching blocks 8 pixels away: both sides gives 1,
    // left only gives 2, right only gives 0.
    if (!T(self, var::checked)) {
        const bool left = Meets(self, x - 8, y, object::crumbleBlock), right = Meets(self, x + 8, y, object::crumbleBlock);
        if (left && right) BSet(self, builtin::image_index, 1);
        else if (left) BSet(self, builtin::image_index, 2);
        else if (right) BSet(self, builtin::image_index, 0);
        else {
            BSet(self, builtin::sprite_index, sprite::sprCrumbleBlock);
            BSet(self, builtin::image_index, 0);
        }
        Set(self, var::checked, 1);
    }
    // The player counts only when one pixel above the block and grounded, so jumping past it does
    // not start a crumble.
    if (Meets(self, x, y - 1, object::objPlayer_n)) {
        CInstance* player = level::FirstPlayer(self);
        if (player && T(player, var::grounded)) Set(self, var::touched, 1);
    }
    if (T(self, var::touched) && !T(self, var::active)) StartCrumbling(self);
    // Going from 1 to 2 makes each block spread once. Neighbours it starts get active 1 and spread
    // on their own step, so the crumble runs along the row.
    if (Same(V(self, var::active), 1)) {
        Set(self, var::active, 2);
        for (double dx : {-8.0, 8.0}) {
            Set(self, var::neighborBlock, PlaceHit(self, x + dx, y, object::crumbleBlock));
            With(self, other, V(self, var::neighborBlock), [](CInstance* next) {
                // Only neighbours still at active 0 are started, so a block that is already
                // crumbling is never restarted.
                if (Same(V(next, var::active), 0)) StartCrumbling(next);
            });
        }
    }
}

void vnx_Object_crumbleBlock_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_crumbleBlock_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_crumbleBlock_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_crumbleBlock_Alarm_0");
    Run(vnx_Script_scrSmokefx, self, other, {R(XOf(self)), R(YOf(self)), R(2), R(0)});
    DestroySelf(self, other);
}

void vnx_Object_crumbleBlock_Other_7(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_crumbleBlock_Other_7");
    DestroySelf(self, other);
}
