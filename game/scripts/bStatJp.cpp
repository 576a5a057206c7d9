// The Japanese gun names over the table's names.
#include "WeaponCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(bStatJp) {
    (void)argc, (void)argv, (void)self, (void)other;
    Trace trace("vnx_Script_bStatJp");
    result.SetReal(0);
    static const char* const kNames[] = {"マシンガン", "ショットガン", "レーザービーム", "トリプルショット", "プンチャー", "バースト", "ノッピー"};
    // Overwrites entries 0 to 6 of bStatName, which bStatUpdate reads by gun type, so this list's
    // order is the gun-type order; any later entries keep the table's names.
    for (int32_t i = 0; i < 7; ++i) SetAt(G(var::bStatName), i, SValue::String(kNames[i]));
    return result;
}
