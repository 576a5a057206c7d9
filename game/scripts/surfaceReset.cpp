// Restores the drawing target that the matching surfaceSet replaced; nothing
// when that set found no surface. Without any record it pops as before.
#include "SurfaceTarget.h"

using namespace gc;

GAME_SCRIPT(surfaceReset) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_surfaceReset");
    result.SetReal(0);
    std::vector<bool>& record = SurfaceSetRecord();
    bool pushed = true;
    if (!record.empty()) {
        pushed = record.back();
        record.pop_back();
    }
    if (pushed) ResetTarget(self, other);
    return result;
}
