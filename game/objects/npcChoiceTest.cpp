// Offers a hit point, and another, for as long as the player accepts.
#include "TalkCode.h"

using namespace talk;

void vnx_Object_npcChoiceTest_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_npcChoiceTest_Create_0");
    // The greeting, its two answers, and the choice below all run through the talk helpers.
    Begin(self, other, 0.1);
    *I(self, var::npcDialogue) = S("want hp?");
    Answers(self, "yeah", "nope");
}

void vnx_Object_npcChoiceTest_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_npcChoiceTest_Step_0");
    QuestionStep(self, other, [&] {
        // Choice 0 is the first answer in either box, so each accept adds 1 hp and asks again; any
        // other answer returns control and ends the talk.
        if (Choice(self) == 0) {
            G(var::playerHp)->SetReal(Real(*G(var::playerHp)) + 1);
            Run(vnx_Script_scrTextBoxChoice, self, other, {S("more?"), S("gimme"), S("no"), R(0), R(0)});
        } else {
            G(var::noControl)->SetReal(0);
            I(self, var::speaking)->SetReal(0);
        }
    });
}
