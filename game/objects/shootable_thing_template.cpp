// The plain shootable prop: fifty hit points, then a puff, a flash, a plip and
// it is gone.
#include "LevelObjectCode.h"

using namespace gc;
using namespace game;

void vnx_Object_shootable_thing_template_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shootable_thing_template_Create_0");
    event_inherited_native(self, other);
    Set(self, var::objHp, 50);
    // Its break waits for active like every other prop's; nothing else would
    // ever set it, so the prop could never break.
    Set(self, var::active, 1);
}

void vnx_Object_shootable_thing_template_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shootable_thing_template_Step_0");
    Run(vnx_Script_scrOutofview, self, other);
    if (Greater(V(self, var::objHp), 0) || !T(self, var::active)) return;
    const double x = XOf(self), y = YOf(self);
    Run(vnx_Script_scrBloodfx, self, other, {R(10), R(3)});
    Run(vnx_Script_scrSmokefx, self, other, {R(x), R(y), R(2), R(1)});
    Run(vnx_Script_scrFlashballfx, self, other, {R(x), R(y), R(2), R(1), R(3)});
    Call(self, other, func::audio_play_sound, {R(sound::sndPlip), R(0), R(0)});
    DestroySelf(self, other);
}
