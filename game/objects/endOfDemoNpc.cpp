// Says the demo ends here; dismissing its last page restarts the game.
#include "TalkCode.h"

using namespace talk;

void vnx_Object_endOfDemoNpc_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_endOfDemoNpc_Create_0");
    // A backslash before the CRLF appears three times in each language, splitting the text into
    // four parts.
    const std::string crlf = "\r\n";
    const std::string text =
        Japanese() ? "ここまで これるなんて すごい！\\" + crlf + "たいけんばんは ここまでです\\" + crlf +
                         "プレイしてくれて ありがとう！\\" + crlf + "リセットします..."
                   : "Wow you're really" + crlf + "good at this game!\\" + crlf + "Unfortunately" + crlf +
                         "this is the end" + crlf + "of the demo.\\" + crlf + "Thank you very" + crlf +
                         "much for playing!\\" + crlf + "restarting game...";
    TextCreate(self, other, S(text.c_str()), false);
}
void vnx_Object_endOfDemoNpc_Alarm_0(CInstance* self, CInstance*) { MaskFromSprite(self); }

void vnx_Object_endOfDemoNpc_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_endOfDemoNpc_Step_0");
    FacePlayer(self);
    // The restart happens only after the text is over while speaking. The flags are cleared and
    // control is given back first.
    if (Real(*I(self, var::speaking)) == 1) {
        if (Real(*I(self, var::textOver)) == 1) {
            I(self, var::speaking)->SetReal(0);
            I(self, var::textOver)->SetReal(0);
            G(var::noControl)->SetReal(0);
            Call(self, other, func::game_restart);
        }
    } else if (WantsToTalk(self, other)) {
        StartTalking(self);
        Run(vnx_Script_scrTextBoxNormal, self, other, {*I(self, var::npcDialogue)});
    }
    // The parent's interactable step runs after this, every step.
    vnx_Object_parentInteractable_Step_0(self, other);
}
void vnx_Object_endOfDemoNpc_Draw_0(CInstance* self, CInstance* other) { TalkDraw(self, other); }
