// Asks for the language of the characters' texts, saves it and restarts.
#include "TalkCode.h"

using namespace talk;

void vnx_Object_langNpc_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_langNpc_Create_0");
    Begin(self, other, 0.1);
    *I(self, var::npcDialogue) = S("language select#(game restarts)");
    Answers(self, "English", "ニホンゴ");
}

void vnx_Object_langNpc_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_langNpc_Step_0");
    QuestionStep(self, other, [&] {
        Call(self, other, func::ini_open, {S("save.ini")});
        // Answer 0 (English) writes 0 under stats/jp, and any other answer writes 1.
        Call(self, other, func::ini_write_real, {S("stats"), S("jp"), R(Choice(self) == 0 ? 0 : 1)});
        Call(self, other, func::ini_close);
        // The file is closed before game_restart, so the written value is on disk when the game
        // starts over.
        Call(self, other, func::game_restart);
    });
}
