// The fade-in of the surface rooms: a tiled black dither held solid for 30
// steps, then opened frame by frame; at the end control goes back to the player.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(surfaceSet);
GAME_SCRIPT(surfaceReset);

void vnx_Object_ditherFade_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_ditherFade_Create_0");
    SetBuiltin(self, builtin::image_speed, 0);
    SetAlarm(self, 0, 30);
}

void vnx_Object_ditherFade_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_ditherFade_Alarm_0");
    SetBuiltin(self, builtin::image_speed, 0.2);
}

void vnx_Object_ditherFade_Other_7(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_ditherFade_Other_7");
    G(var::noControl)->SetReal(0);
    Destroy(self);
}

void vnx_Object_ditherFade_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_ditherFade_Draw_0");
    const SValue surface = *G(var::surfaceDissipate);
    if (!Truth(Call(self, other, func::surface_exists, {surface}))) return;
    Run(vnx_Script_surfaceSet, self, other, {surface});
    Call(self, other, func::draw_sprite_tiled, {R(sprite::sprDitherFade), BuiltinGet(self, builtin::image_index), R(0), R(0)});
    Run(vnx_Script_surfaceReset, self, other);
}
