// The level wall: at its first End Step it picks the frame of the area's tile
// image from its four neighbours (with the border pillars' open side, the
// inner-corner highlights, the surface look and the limbo shards); at its
// second a wall enclosed on all eight sides becomes a background tile, and a
// wall the builder marked goes to sleep until the player comes near.
#include "WallDress.h"

using namespace gc;
using namespace game;
using namespace walls;

void vnx_Object_objWall_n_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objWall_n_Create_0");
    BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, *G(var::wallTile));
    if (GT(var::glitchMode))
        BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE,
                   Pick(self, {R(sprite::sprTile1), R(sprite::sprTile2), R(sprite::sprTile3), R(sprite::sprTile4),
                                 R(sprite::sprTileGrowth)}));
    *I(self, var::material) = SValue::String("foliage");
    BSet(self, builtin::image_speed, 0);
    Set(self, var::deactivate, 0);
    ZeroState(self);
}

void vnx_Object_objWall_n_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objWall_n_Step_2");
    if (Same(GV(var::area), 5)) Run(vnx_Script_scrOutofview, self, other);
    if (Same(V(self, var::checked), 1)) {
        if (T(self, var::surrounded)) {
            Run(vnx_Script_tile_add, self, other,
                {R(sprite::tileCavern), R(48), R(48), R(16), R(16), R(XOf(self) - 8), R(YOf(self) - 8), R(100)});
            DestroySelf(self, other);
        } else {
            Set(self, var::checked, 2);
        }
        if (T(self, var::deactivate)) Call(self, other, func::instance_deactivate_object, {R(self->id)});
    }
    if (!Same(V(self, var::checked), 0)) return;
    Dress(self, object::objWall_n, true);
    if (Same(GV(var::area), 4)) DropAbove(self, object::limboShard);
    if (Same(GV(var::area), 0)) {
        if (OneOf(B(self, builtin::image_index), {0, 2, 8, 10, 14})) BSet(self, builtin::image_index, 14);
        if (!OneOf(B(self, builtin::image_index), {14, 6, 12})) BSet(self, builtin::image_index, 15);
    }
    Set(self, var::checked, 1);
}

void vnx_Object_objWall_n_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objWall_n_Draw_0");
    DrawHighlights(self, other);
}
