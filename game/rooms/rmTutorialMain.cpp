// Creation code of the tutorial level: its entrance walls and three hint
// characters, each speaking the player's language.
#include "RoomCode.h"

using namespace gc;
using namespace game;

namespace {

void Say(CInstance* self, const char* japanese, const char* english) {
    *I(self, var::npcDialogue) = SValue::String(Truth(*G(var::languageJp)) ? japanese : english);
}

}  // namespace

void vnx_RoomCC_rmTutorialMain_0_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }
void vnx_RoomCC_rmTutorialMain_1_Create(CInstance* self, CInstance*) { I(self, var::isPillar)->SetReal(1); }

void vnx_RoomCC_rmTutorialMain_2_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmTutorialMain_2_Create");
    Say(self, "すばやく たくさんジェムを#あつめると\\すこしのあいだ つよくなるよ!",
        "Collecting a lot#of gems quick\\will give you a#temporal power#boost!");
}

void vnx_RoomCC_rmTutorialMain_3_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmTutorialMain_3_Create");
    Say(self, "くうちゅうで ジャンプ しようと#すると\\ガンブーツが うてるよ！", "Try to jump in#the air\\to shoot your#Gunboots!");
}

void vnx_RoomCC_rmTutorialMain_4_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmTutorialMain_4_Create");
    Say(self, "ちゃくちすると ガンブーツが#サイジュウデン されるよ", "Landing recharges#the battery!");
}

// The room's own creation code: the camera sizing, then the area (after its instances were made, so their
// Create saw the previous area).
void vnx_Room_rmTutorialMain_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmTutorialMain_Create");
    SizeCamera(self, other);
    G(game::var::area)->SetReal(1);
}
