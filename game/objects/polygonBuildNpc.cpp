// Thanks the player for reaching the end of the content; it never freezes.
#include "TalkCode.h"

using namespace talk;

void vnx_Object_polygonBuildNpc_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_polygonBuildNpc_Create_0");
    // The '#' and '\\' marks are passed to TextCreate as written. The false flag matches the false
    // this object gives TextStep each step.
    TextCreate(self, other,
               S("Wow you're very#good at this#game!\\This is pretty#much the end#of content.\\Thank you for#playing!#:)"),
               false);
}
// Alarm 0 only rebuilds the collision mask from the current sprite.
void vnx_Object_polygonBuildNpc_Alarm_0(CInstance* self, CInstance*) { MaskFromSprite(self); }
void vnx_Object_polygonBuildNpc_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_polygonBuildNpc_Step_0");
    TextStep(self, other, false);
}
void vnx_Object_polygonBuildNpc_Draw_0(CInstance* self, CInstance* other) { TalkDraw(self, other); }
