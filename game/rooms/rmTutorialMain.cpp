// Room creation code of the tutorial level: the camera sizing, then the area
// (after its instances were made, so their Create saw the previous area).
#include "RoomCode.h"

using namespace gc;

void vnx_Room_rmTutorialMain_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmTutorialMain_Create");
    SizeCamera(self, other);
    G(game::var::area)->SetReal(1);
}
