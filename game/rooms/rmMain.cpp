// The generated level's room: the camera sizing and control given back; the
// run's first level starts its player already falling; the three entrance
// walls carry the side marks the builder gives the shaft's walls.
#include "RoomCode.h"

using namespace gc;
using namespace game;

void vnx_Room_rmMain_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmMain_Create");
    SizeCamera(self, other);
    G(var::noControl)->SetReal(0);
}

void vnx_RoomCC_rmMain_0_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMain_0_Create");
    if (Equal(*G(var::area), R(1)) && Equal(*G(var::level), R(1))) I(self, var::ysp)->SetReal(7);
}

void vnx_RoomCC_rmMain_1_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMain_1_Create");
    I(self, var::isPillar)->SetReal(-1);
}

void vnx_RoomCC_rmMain_2_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMain_2_Create");
    I(self, var::isPillar)->SetReal(1);
}

void vnx_RoomCC_rmMain_3_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMain_3_Create");
    I(self, var::isPillar)->SetReal(-1);
}
