// Releases the music groups of areas 2 to 5 other than the one asked for and
// loads the group of the area asked for (area n is group n + 1); answers the
// group it asked for. An area outside 1 to 5 releases nothing and asks again
// for the caller's earlier group (none, and -1, when it never chose one).
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(loadForArea) {
    Trace trace("vnx_Script_loadForArea");
    result.SetReal(-1);
    SValue* loadFor = I(self, var::loadFor);
    *loadFor = Arg(argc, argv, 0);
    int chosen = 0;
    for (int area = 1; area <= 5; ++area)
        if (Equal(*loadFor, R(area))) chosen = area + 1;
    // The group is chosen before anything is released: unloading the group
    // about to be asked for again would leave its music unplayable until a
    // later load, and an area outside 1 to 5 releases nothing.
    SValue* group = I(self, var::loadingGroup);
    if (chosen == 0) {
        // The caller's earlier group is asked for again (it was kept loaded);
        // a caller that never chose one asks for none.
        const uint32_t kind = group->Kind();
        if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return result;
        Call(self, other, func::audio_group_load, {*group});
        result = *group;
        return result;
    }
    for (int group = 3; group <= 6; ++group)
        if (group != chosen && Truth(Call(self, other, func::audio_group_is_loaded, {R(group)})))
            Call(self, other, func::audio_group_unload, {R(group)});
    group->SetReal(chosen);
    Call(self, other, func::audio_group_load, {*group});
    result = *group;
    return result;
}
