// The parent of everything the player can talk to: the conversation's start
// values, the marker's animation each step, and the sprite with the marker.
#include "TalkCode.h"

using namespace gc;
using namespace game;

void vnx_Object_parentInteractable_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_parentInteractable_Create_0");
    I(self, var::speaking)->SetReal(0);
    I(self, var::checkThis)->SetReal(0);
    I(self, var::interactOk)->SetReal(1);
    I(self, var::textOver)->SetReal(0);
    SetAt(I(self, var::choice), 0, R(-1));
}

void vnx_Object_parentInteractable_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentInteractable_Step_0");
    Run(vnx_Script_scrCheckThisSignStep, self, other);
}

void vnx_Object_parentInteractable_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_parentInteractable_Draw_0");
    Call(self, other, func::draw_self);
    Run(vnx_Script_scrCheckThisDraw, self, other);
}
