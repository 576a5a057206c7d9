// A debugging aid: offers a jump to level 1 of another area.
#include "TalkCode.h"

using namespace talk;

GAME_SCRIPT(scrNextLevel);

namespace {
// Ask turns teleportTo into text with string and writes the full prompt into npcDialogue. Create
// calls it, and QuestionStep's first callback calls it again, so the prompt follows whatever
// teleportTo holds at that time.
void Ask(CInstance* self, CInstance* other) {
    const SValue area = Call(self, other, func::string, {*I(self, var::teleportTo)});
    *I(self, var::npcDialogue) = Join(Join(S("(debug purposes)#teleport to area "), area), S("?"));
}
}  // namespace

void vnx_Object_Teleporter_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Teleporter_Create_0");
    Begin(self, other, 0.2);
    SetAt(I(self, var::answer), 0, S("yes!"));
    SetAt(I(self, var::answer), 1, S("nope"));
    SetAt(I(self, var::choice), 0, R(-1));
    // With 2 here the prompt reads "(debug purposes)#teleport to area 2?", and 2 is also the
    // argument scrNextLevel receives.
    I(self, var::teleportTo)->SetReal(2);
    Ask(self, other);
}

void vnx_Object_Teleporter_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Teleporter_Step_0");
    QuestionStep(self, other, [&] { Ask(self, other); },
                 [&] {
                     // Control returns and speaking is cleared for either answer, before any jump
                     // to the next level.
                     G(var::noControl)->SetReal(0);
                     I(self, var::speaking)->SetReal(0);
                     // Answer 0 is "yes!" as set in Create; "nope" only closes the question.
                     if (Choice(self) == 0) Run(vnx_Script_scrNextLevel, self, other, {*I(self, var::teleportTo)});
                 });
}
