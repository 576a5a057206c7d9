// The 23 trophy identifiers by number, in the global achievementNames.
#include "GameCode.h"

using namespace gc;
using namespace game;

namespace {

// A name's position in this list is its trophy number, so its place must not move; the 23 entries
// cover numbers 0 to 22.
constexpr const char* kTrophies[] = {
    "allTrophies", "levelNoDamage", "levelNoSideroom", "levelNoShot",    "combo10",        "combo30",     "areaNoDamage",
    "beatCavern",  "beatCatacombs", "beatAquifer",     "beatLimbo",      "beatAbyss",      "levelNoKill", "levelNoLand",
    "combo100",    "save3000gem",   "areaNoLand",      "beatCavernH",    "beatCatacombsH", "beatAquiferH", "beatLimboH",
    "beatAbyssH",  "save5000gem",
};
// Adding or removing a name without changing 23 stops the build.
static_assert(sizeof(kTrophies) / sizeof(kTrophies[0]) == 23);

}  // namespace

GAME_SCRIPT(steamAchInit) {
    (void)self, (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_steamAchInit");
    result.SetReal(0);
    SValue* names = G(var::achievementNames);
    int32_t n = 0;
    // Writes slots 0 to 22 of the global in list order; running it again overwrites the same
    // slots.
    for (const char* name : kTrophies) SetAt(names, n++, SValue::String(name));
    return result;
}
