// Releases the music groups of areas 2 to 5 and loads the group of the area
// asked for (area n is group n + 1); answers the group it asked for.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(loadForArea) {
    Trace trace("vnx_Script_loadForArea");
    result.SetReal(-1);
    for (int group = 3; group <= 6; ++group)
        if (Truth(Call(self, other, func::audio_group_is_loaded, {R(group)}))) Call(self, other, func::audio_group_unload, {R(group)});
    SValue* loadFor = I(self, var::loadFor);
    *loadFor = Arg(argc, argv, 0);
    SValue* group = I(self, var::loadingGroup);
    for (int area = 1; area <= 5; ++area)
        if (Equal(*loadFor, R(area))) group->SetReal(area + 1);
    // An area outside 1 to 5 asks again for the group this caller chose last;
    // a caller that never chose one asks for none.
    const uint32_t kind = group->Kind();
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return result;
    Call(self, other, func::audio_group_load, {*group});
    result = *group;
    return result;
}
