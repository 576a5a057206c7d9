// Offers the release notes: "yes" shows them in a dialogue box, and the
// conversation ends when their last page is dismissed; "no" ends it at once.
#include "TalkCode.h"

using namespace talk;

GAME_SCRIPT(releasenoteText);

void vnx_Object_releaseNotes_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_releaseNotes_Create_0");
    Begin(self, other, 0.1);
    I(self, var::textOver)->SetReal(0);
    *I(self, var::npcDialogue) = Japanese() ? S("へんこうてん きく?") : S("hear about changes?");
    SetAt(I(self, var::answer), 0, S("yes"));
    SetAt(I(self, var::answer), 1, S("no"));
    *I(self, var::npcDialogue2) = Run(vnx_Script_releasenoteText, self, other);
    SetAt(I(self, var::choice), 0, R(-1));
}

void vnx_Object_releaseNotes_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_releaseNotes_Step_0");
    vnx_Object_parentInteractable_Step_0(self, other);
    FacePlayer(self);
    // Requiring speaking to be 0 opens the two-answer box only once per conversation. StartTalking
    // presumably sets speaking to 1, which the check below relies on.
    if (Real(*I(self, var::speaking)) == 0 && WantsToTalk(self, other)) {
        StartTalking(self);
        Run(vnx_Script_scrTextBoxChoice, self, other,
            {*I(self, var::npcDialogue), At(I(self, var::answer), 0), At(I(self, var::answer), 1), R(0), R(0)});
    }
    if (Real(*I(self, var::speaking)) != 1) return;
    // A choice of -1 means no answer yet, or the notes box is open. Once textOver reaches 1, the
    // talk ends and control and interaction return.
    if (Choice(self) == -1) {
        if (Real(*I(self, var::textOver)) == 1) {
            I(self, var::speaking)->SetReal(0);
            I(self, var::textOver)->SetReal(0);
            G(var::noControl)->SetReal(0);
            I(self, var::interactOk)->SetReal(1);
            G(var::interactable)->SetReal(1);
        }
        return;
    }
    // Answer 0 opens the notes and leaves speaking at 1, so the branch above waits for their last
    // page. Any other answer ends the talk at once.
    if (Choice(self) == 0) {
        Run(vnx_Script_scrTextBoxNormal, self, other, {*I(self, var::npcDialogue2)});
    } else {
        G(var::noControl)->SetReal(0);
        I(self, var::speaking)->SetReal(0);
    }
    // Resetting the choice to -1 makes the chosen branch run only once.
    SetAt(I(self, var::choice), 0, R(-1));
}
