// Characters the player can talk to: the conversation state and the
// attention sign above them.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

// Runs each step from the Step event below to handle the attention sign.
GAME_SCRIPT(scrCheckThisSignStep);
GAME_SCRIPT(scrCheckThisDraw);

// Starts not speaking, with the sign hidden and interaction allowed. The choice array is emptied
// before slot 0 is set to -1, which is the value releaseNotes' step reads as "no answer yet".
void vnx_Object_parentInteractable_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentInteractable_Create_0");
    Set(self, var::speaking, 0);
    Set(self, var::checkThis, 0);
    Set(self, var::interactOk, 1);
    Set(self, var::textOver, 0);
    SValue* choice = I(self, var::choice);
    *choice = SValue();
    SetAt(choice, 0, R(-1));
}

void vnx_Object_parentInteractable_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentInteractable_Step_0");
    Run(vnx_Script_scrCheckThisSignStep, self, other);
}

// The sign script runs after draw_self, so the sign is painted over the character's own sprite.
void vnx_Object_parentInteractable_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentInteractable_Draw_0");
    Call(self, other, func::draw_self);
    Run(vnx_Script_scrCheckThisDraw, self, other);
}
