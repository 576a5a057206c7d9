// A wall that tiles against its own kind only; it is never turned into a tile
// or put to sleep.
#include "WallDress.h"

using namespace gc;
using namespace game;
using namespace walls;

void vnx_Object_GhostWall_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GhostWall_Create_0");
    event_inherited_native(self, other);
    *I(self, var::material) = SValue::String("rock");
    BSet(self, builtin::image_speed, 0);
    ZeroState(self);
}
void vnx_Object_GhostWall_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GhostWall_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    if (T(self, var::checked)) return;
    Dress(self, object::GhostWall, false);
    if (Same(GV(var::area), 4)) DropAbove(self, object::limboShard);
    if (Same(GV(var::area), 3)) DropAbove(self, object::Seaweed);
    Set(self, var::checked, 1);
}
void vnx_Object_GhostWall_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_GhostWall_Draw_0");
    DrawHighlights(self, other);
}
