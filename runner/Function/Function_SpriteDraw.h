// The sprite and background drawing built-ins and their direct-call twins.
#pragma once
#include <cstdint>

class CInstance;

void SpriteDraw_RegisterFunctions();

// The instance whose Draw event runs (set by the room draw; read by draw_self
// and by skeleton sprites).
extern CInstance* Graphics_InstanceBeingDrawn;

// Direct-call twins; a sprite index without a sprite is the fatal
// "Unable to render sprite %d\n".
void draw_self_native(CInstance* instance);
void draw_sprite_native(CInstance* instance, int sprite, int subimage, float x, float y);
void draw_sprite_ext_native(CInstance* instance, int sprite, int subimage, float x, float y, float xscale, float yscale, float angle,
                            uint32_t colour, float alpha);
