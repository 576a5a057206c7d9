// The drawing built-ins: every area's registration runs once at start-up, in
// the order of the areas.
#include "Function/Function_Draw.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Layer.h"
#include "Function/Function_SpriteDraw.h"
#include "Function/Function_Text.h"
#include "Function/Function_Texture.h"

void Graphics_RegisterFunctions() {
    InitDisplayFunctions();
    Draw_RegisterFunctions();
    Texture_RegisterFunctions();
    Text_RegisterFunctions();
    SpriteDraw_RegisterFunctions();
    Tile_RegisterFunctions();
    InitSurfaceFunctions();
    Skeleton_RegisterFunctions();
}
