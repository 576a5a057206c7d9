// Each use steps the game to the next unlocked palette and saves it.
#include "TalkCode.h"

using namespace talk;

GAME_SCRIPT(scrShaderToggle);

void vnx_Object_shaderToggler_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shaderToggler_Create_0");
    TextCreate(self, other, S(""), true);
}
void vnx_Object_shaderToggler_Alarm_0(CInstance* self, CInstance*) { MaskFromSprite(self); }
void vnx_Object_shaderToggler_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_shaderToggler_Step_0");
    TalkStep(self, other, true, true, [&] { Run(vnx_Script_scrShaderToggle, self, other); });
}
void vnx_Object_shaderToggler_Draw_0(CInstance* self, CInstance* other) { TalkDraw(self, other); }
