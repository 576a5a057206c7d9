// Creation code of the trailer room: the camera keeps the player's height
// (no look-ahead), eight captions read as the player falls, and a builder
// that lays a short level below the prepared part.
#include "RoomCode.h"

using namespace gc;
using namespace game;

namespace {

void Caption(CInstance* self, const char* text) { *I(self, var::text) = SValue::String(text); }

}  // namespace

void vnx_RoomCC_rmTrailer_0_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmTrailer_0_Create");
    if (CInstance* camera = Inst(*I(self, var::myCam))) I(camera, var::daop)->SetReal(0);
}

void vnx_RoomCC_rmTrailer_1_Create(CInstance* self, CInstance*) { Caption(self, "A CURIOUS#GAME"); }
void vnx_RoomCC_rmTrailer_2_Create(CInstance* self, CInstance*) { Caption(self, "ABOUT#A YOUNG MAN"); }
void vnx_RoomCC_rmTrailer_3_Create(CInstance* self, CInstance*) { Caption(self, "FALLING"); }
void vnx_RoomCC_rmTrailer_4_Create(CInstance* self, CInstance*) { Caption(self, "VARSK"); }
void vnx_RoomCC_rmTrailer_5_Create(CInstance* self, CInstance*) { Caption(self, "BATTLING#ENEMIES"); }
void vnx_RoomCC_rmTrailer_6_Create(CInstance* self, CInstance*) { Caption(self, "WITH HIS#GUNBOOTS"); }
void vnx_RoomCC_rmTrailer_7_Create(CInstance* self, CInstance*) { Caption(self, "AND COLLECTING#TREASURES"); }
void vnx_RoomCC_rmTrailer_8_Create(CInstance* self, CInstance*) { Caption(self, "AND SOMETIMES#VISITING SHOPS"); }

// Runs after the builder's Create has set up its level: no side rooms and a
// level of 3 chunks in place of 15.
void vnx_RoomCC_rmTrailer_9_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmTrailer_9_Create");
    I(self, var::rightRoom)->SetReal(-1);
    I(self, var::leftRoom)->SetReal(-1);
    I(self, var::levelLength)->SetReal(3);
    I(self, var::genCount)->SetReal(0);
}

// The room's own creation code: only the camera sizing.
void vnx_Room_rmTrailer_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmTrailer_Create");
    SizeCamera(self, other);
}
