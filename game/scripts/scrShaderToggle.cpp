// The surface's palette switcher: the next earned palette (after the last one
// the default again), stored at once. Done through the controller, so nothing
// changes while there is none.
#include "SaveFile.h"
#include "WithEach.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrShaderToggle) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrShaderToggle");
    result.SetReal(0);
    WithEach(self, other, object::objControlerN, [](CInstance* controller, CInstance* caller) {
        SValue* type = G(var::shaderType);
        type->SetReal(Real(*type) + 1);
        if (Greater(Real(*type), Real(*G(var::shaderArUnlocked)))) type->SetReal(0);
        SaveReal(controller, caller, "stats", "shader", *type);
    });
    return result;
}
