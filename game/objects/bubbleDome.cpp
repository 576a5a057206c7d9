// An air dome: shot open once, it then keeps the player's oxygen full while
// the player is within 24 pixels of it.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_bubbleDome_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bubbleDome_Create_0");
    event_inherited_native(self, other);
    // A single hit point, so any damage that brings objHp to 0 or below opens the dome.
    Set(self, var::objHp, 1);
    Set(self, var::active, 0);
    BSet(self, builtin::image_speed, 0);
}

void vnx_Object_bubbleDome_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_bubbleDome_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
    const double x = XOf(self), y = YOf(self);
    // The active flag keeps the opening effects and sound to one step; frame 1 then shows the open
    // dome.
    if (!Greater(V(self, var::objHp), 0) && !T(self, var::active)) {
        Run(vnx_Script_scrBloodfx, self, other, {R(10), R(3)});
        Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y), R(2), R(1)});
        Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(2), R(1), R(3)});
        Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
        Set(self, var::active, 1);
        BSet(self, builtin::image_index, 1);
    }
    // The dome refills oxygen to 100 on every step in which an active dome has a player within a
    // 24-pixel circle, checked precisely.
    if (T(self, var::active) &&
        FoundId(Real(Call(self, other, func::collision_circle, {R(x), R(y), R(24), R(object::objPlayer_n), R(1), R(0)}))))
        GSet(var::oxygen, 100);
}
