// Loads the current area's music group when it is not loaded.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(loadForArea);

GAME_SCRIPT(loadCheck) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_loadCheck");
    result.SetReal(0);
    SValue* loadFor = I(self, var::loadFor);
    *loadFor = *G(var::area);
    SValue* group = I(self, var::loadingGroup);
    // Area n selects group n + 1 (area 3 gives 4); any other area leaves loadingGroup as this
    // instance last held it.
    for (int area = 1; area <= 5; ++area)
        if (Equal(*loadFor, R(area))) group->SetReal(area + 1);
    const uint32_t kind = group->Kind();
    const bool chosen = kind != VALUE_UNDEFINED && kind != VALUE_UNSET;
    // A group that was set and is already loaded needs nothing; otherwise loadForArea is given the
    // area itself, not the group.
    if (chosen && Truth(Call(self, other, func::audio_group_is_loaded, {*group}))) return result;
    Run(vnx_Script_loadForArea, self, other, {*G(var::area)});
    return result;
}
