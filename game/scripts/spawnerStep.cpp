// The spawner's step: switched on once the player is below it, it counts
// the depth fallen down per channel; a channel that runs out fires a random
// number of enemies from its list onto the shaft's grid just below (or
// above) the view, each deactivated until the player's activation line
// reaches it. Nothing runs while the player is dead, after the level's end
// is built or while the cap of active enemies is reached.
#include "EnemyCode.h"
#include "ViewRect.h"

using namespace gc;
using namespace game;

namespace {

bool PlaceBlocked(CInstance* self, CInstance* other, bool above) {
    const double x = V(self, var::randxGrid), y = V(self, var::randyGrid);
    if (Meets(self, x, y, object::parentWall)) return true;
    if (Meets(self, x, y, object::subparentEnemy)) return true;
    return !above && WallTileAt(self, other, x, y);
}

void Reroll(CInstance* self, bool above) {
    if (above) {
        Set(self, var::randxGrid, IRandomRange(self, 2, 8) * 16 + 160);
        Set(self, var::randyGrid, V(self, var::snappyViewy) - IRandomRange(self, 1, 5) * 16);
    } else {
        Set(self, var::randxGrid, IRandomRange(self, 1, 9) * 16 + 160);
        Set(self, var::randyGrid, V(self, var::snappyViewh) + IRandomRange(self, 1, 5) * 16);
    }
}

void PlaceOne(CInstance* self, CInstance* other, int32_t channel, bool above) {
    const SValue last = At(I(self, var::enemyMax), channel);
    *I(self, var::spawningEnemy) = At(I(self, var::spEnemy), channel * 32000 + int32_t(IRandom(self, Real(last))));
    BuiltinSet(self, builtin::mask_index, ARRAY_INDEX_NONE, Call(self, other, func::object_get_mask, {*I(self, var::spawningEnemy)}));
    Set(self, var::randxGrid, IRandomRange(self, 2, 8) * 16 + 160);
    const double viewY = ViewGet(self, other, kViewY);
    if (above) {
        Set(self, var::snappyViewy, Round(viewY / 16) * 16);
        Set(self, var::randyGrid, V(self, var::snappyViewy) - IRandomRange(self, 1, 5) * 16);
    } else {
        const double bottom = viewY + ViewGet(self, other, kViewHeight);
        Set(self, var::snappyViewh, (std::ceil(bottom / 16) + 1) * 16);
        Set(self, var::randyGrid, V(self, var::snappyViewh) + IRandomRange(self, 1, 5) * 16);
    }
    Set(self, var::wl, 0);
    while (PlaceBlocked(self, other, above)) {
        Reroll(self, above);
        Set(self, var::wl, V(self, var::wl) + 1);
        if (Greater(V(self, var::wl), 32)) break;
    }
    const double x = V(self, var::randxGrid), y = V(self, var::randyGrid);
    if (Meets(self, x, y, object::parentWall) || !Less(V(self, var::wl), 32)) return;
    const SValue made = Run(vnx_Script_instance_create, self, other, {R(x), R(y), *I(self, var::spawningEnemy)});
    if (CInstance* enemy = Inst(made)) Call(enemy, enemy, func::instance_deactivate_object, {made});
}

}  // namespace

GAME_SCRIPT(spawnerStep) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_spawnerStep");
    result.SetReal(0);
    if (!T(self, var::active) && Greater(GV(var::ply), Y(self)) && !Same(GV(var::area), 5)) Set(self, var::active, 1);
    if (!T(self, var::active)) return result;
    const double falldepth = GV(var::falldepth);
    Set(self, var::depthMeasure, falldepth - V(self, var::falldepthMem));
    Set(self, var::falldepthMem, falldepth);
    if (GT(var::death)) return result;
    const SValue builder = Call(self, other, func::instance_find, {R(object::objBuilder), R(0)});
    if (CInstance* b = Inst(builder); b && T(b, var::endReached)) return result;
    if (!Less(Real(Call(self, other, func::instance_number, {R(object::subparentEnemy)})), V(self, var::enemyMaxCount)))
        return result;
    SValue* i = I(self, var::i);
    SValue* channels = I(self, var::spChannel);
    // Outside areas 1 to 5 no set was loaded: there is nothing to count down.
    if (channels->Kind() != VALUE_ARRAY) return result;
    for (i->SetReal(0); !Greater(Real(*i), V(self, var::chanMax)); i->SetReal(Real(*i) + 1)) {
        const double n = Real(*i);
        // Only channels a set has written can run.
        if (n < 0 || n > 64) break;
        const int32_t row = int32_t(n) * 32000;
        SetAt(channels, row, R(Real(At(channels, row)) - V(self, var::depthMeasure)));
        if (Greater(Real(At(channels, row)), 0)) continue;
        const double jitter = IRandom(self, Real(At(channels, row + 2)));
        const double sign = Choose(self, {R(-1), R(1)});
        SetAt(channels, row, R(Real(At(channels, row + 1)) + jitter * sign));
        Set(self, var::spawnAmt, IRandomRange(self, Real(At(channels, row + 3)), Real(At(channels, row + 4))));
        const bool above = Truth(At(channels, row + 5));
        for (double k = 0; Less(k, V(self, var::spawnAmt)); ++k) PlaceOne(self, other, int32_t(n), above);
    }
    return result;
}
