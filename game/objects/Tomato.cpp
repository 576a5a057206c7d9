// A tomato that says its name.
#include "TalkCode.h"

using namespace talk;

void vnx_Object_Tomato_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Tomato_Create_0");
    // The displayed name depends on Japanese(); TalkCode handles the talking behaviour.
    TextCreate(self, other, Japanese() ? S("トマト") : S("tomato"), true);
}
// Alarm 0 only gives the tomato its collision mask from its sprite.
void vnx_Object_Tomato_Alarm_0(CInstance* self, CInstance*) { MaskFromSprite(self); }
void vnx_Object_Tomato_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Tomato_Step_0");
    TextStep(self, other);
}
void vnx_Object_Tomato_Draw_0(CInstance* self, CInstance* other) { TalkDraw(self, other); }
