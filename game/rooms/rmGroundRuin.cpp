// The ruin surface room: camera sizing and the surface start; one pole keeps
// its frame and placed position, and five of the blocks are each gone a third
// of the time.
#include "RoomCode.h"

using namespace gc;
using namespace game;

void vnx_Room_rmGroundRuin_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmGroundRuin_Create");
    SizeCamera(self, other);
    SurfaceStart(self, other);
}

void vnx_RoomCC_rmGroundRuin_0_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundRuin_0_Create");
    BuiltinSet(self, builtin::image_index, ARRAY_INDEX_NONE, R(0));
    BuiltinSet(self, builtin::x, ARRAY_INDEX_NONE, BuiltinGet(self, builtin::xstart));
    BuiltinSet(self, builtin::y, ARRAY_INDEX_NONE, BuiltinGet(self, builtin::ystart));
}

namespace {
void MaybeGone(CInstance* self) {
    if (Truth(Call(self, self, func::choose, {R(0), R(0), R(1)}))) Call(self, self, func::instance_destroy);
}
}  // namespace

void vnx_RoomCC_rmGroundRuin_1_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundRuin_1_Create");
    MaybeGone(self);
}
void vnx_RoomCC_rmGroundRuin_2_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundRuin_2_Create");
    MaybeGone(self);
}
void vnx_RoomCC_rmGroundRuin_3_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundRuin_3_Create");
    MaybeGone(self);
}
void vnx_RoomCC_rmGroundRuin_4_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundRuin_4_Create");
    MaybeGone(self);
}
void vnx_RoomCC_rmGroundRuin_5_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmGroundRuin_5_Create");
    MaybeGone(self);
}
