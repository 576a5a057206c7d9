// Creation code of the old surface room's placed instances: the teleport to
// the tutorial and its sign, the invisible floors, the thank-you keeper, the
// records and hint characters, and the help for the debug keys.
#include <string>

#include "RoomCode.h"
#include "Code/Code_Array.h"

using namespace gc;
using namespace game;

namespace {

SValue Text(const char* s) { return SValue::String(s); }
bool Japanese() { return Truth(*G(var::languageJp)); }
// A global's number as the string built-in writes it.
std::string Number(CInstance* self, int32_t slot) {
    const SValue text = Call(self, nullptr, func::string, {*G(slot)});
    return text.Kind() == VALUE_STRING && text.pString ? text.pString->Text() : "";
}

void HideWall(CInstance* self) { BuiltinSet(self, builtin::image_alpha, ARRAY_INDEX_NONE, R(0)); }

}  // namespace

void vnx_RoomCC_rmMenuBackup_0_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMenuBackup_0_Create");
    I(self, var::destination)->SetReal(room::rmTutorialMain);
}

void vnx_RoomCC_rmMenuBackup_1_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMenuBackup_1_Create");
    *I(self, var::text) = Text("tutorial");
}

void vnx_RoomCC_rmMenuBackup_2_Create(CInstance* self, CInstance*) { HideWall(self); }
void vnx_RoomCC_rmMenuBackup_3_Create(CInstance* self, CInstance*) { HideWall(self); }
void vnx_RoomCC_rmMenuBackup_4_Create(CInstance* self, CInstance*) { HideWall(self); }
void vnx_RoomCC_rmMenuBackup_5_Create(CInstance* self, CInstance*) { HideWall(self); }

void vnx_RoomCC_rmMenuBackup_6_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMenuBackup_6_Create");
    *I(self, var::speechText) = Japanese() ? Text("プレイテストしてくれて##ありがとう##(^O^)/") : Text("thank you for##playtesting! :)");
}

// The records: best combo and total gems, with a last word from 10000 gems on.
void vnx_RoomCC_rmMenuBackup_7_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMenuBackup_7_Create");
    const std::string combo = Number(self, var::highCombo);
    const std::string gems = Number(self, var::totalGems);
    const bool lotta = Real(*G(var::totalGems)) >= 10000;
    std::string text;
    if (Japanese()) {
        text = "あなたの#さいだいコンボすう は " + combo + " で";
        text += "\\いままでで ごうけい#" + gems + "こ ジェムを#あつめたよ！";
        if (lotta) text += "\\めちゃ あつめたねー！";
    } else {
        text = "Your max combo#is " + combo + " combo";
        text += Real(*G(var::highCombo)) > 1 ? "s!" : "!";
        text += "\\you have collected#a total of#" + gems + " gems!";
        if (lotta) text += "\\That's a lotta#gems!!!";
    }
    *I(self, var::npcDialogue) = SValue::String(text.c_str());
}

void vnx_RoomCC_rmMenuBackup_8_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMenuBackup_8_Create");
    *I(self, var::npcDialogue) = Text("press jump in#the air\\to shoot your#gunboots!");
}

void vnx_RoomCC_rmMenuBackup_9_Create(CInstance* self, CInstance*) {
    Trace trace("vnx_RoomCC_rmMenuBackup_9_Create");
    *I(self, var::text) = Text("M to skip level#N to skip to Limbo#U to get HP and gems#Z to toggle BGM#T to spawn item#W to change shader#R to reset#Y to upgrade");
}

// The room's own creation code: camera sizing and the surface start.
void vnx_Room_rmMenuBackup_Create(CInstance* self, CInstance* other) {
    Trace trace("vnx_Room_rmMenuBackup_Create");
    SizeCamera(self, other);
    SurfaceStart(self, other);
}
