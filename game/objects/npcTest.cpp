// A character that says its text in a dialogue box; placed ones get theirs
// from creation code, the level builder's keep the default.
#include "TalkCode.h"

using namespace talk;

void vnx_Object_npcTest_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_npcTest_Create_0");
    TextCreate(self, other,
               Japanese() ? S("プレイヤーがじゃぶじゃぶ#カキンしたくなるような#シャコウシンをあおりまくる#せつめいぶんしょう")
                          : S("pretty boring in#here"),
               true);
}
void vnx_Object_npcTest_Alarm_0(CInstance* self, CInstance*) { MaskFromSprite(self); }
void vnx_Object_npcTest_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_npcTest_Step_0");
    TextStep(self, other);
}
void vnx_Object_npcTest_Draw_0(CInstance* self, CInstance* other) { TalkDraw(self, other); }
