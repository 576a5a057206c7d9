// The drawing built-ins: every area's registration runs once at start-up.
#include "Devize/Devize_Services.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Layer.h"

void Graphics_RegisterFunctions() {
    InitDisplayFunctions();
    InitSurfaceFunctions();
    Tile_RegisterFunctions();
}
