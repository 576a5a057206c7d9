// A whole final-boss fight in debug mode, headless and unthrottled, from the
// first shot to the boss's removal, in the enemy test room (as wide as the
// play room and deep enough for its three sinks): shot whenever it is open,
// its minions cleared as they come (good: under 2 s a fight).
#include <benchmark/benchmark.h>

#include "GameBenchRoom.h"

namespace {

using namespace gamebench;

double Get(CInstance* instance, int32_t slot) {
    SValue out;
    Variable_GetOnInstance(instance, 100000 + slot, ARRAY_INDEX_NONE, &out);
    return out.ToReal();
}
void Put(CInstance* instance, int32_t slot, double value) {
    const SValue v = SValue::Real(value);
    Variable_SetValue(instance, 100000 + slot, ARRAY_INDEX_NONE, &v);
}
void Shoot(CInstance* boss, double damage) {
    Put(boss, game::var::hit, 1);
    Put(boss, game::var::ehp, Get(boss, game::var::ehp) - damage);
    Put(boss, game::var::hitDmg, Get(boss, game::var::hitDmg) + damage);
}

bool InTheDeepRoom() {
    if (!InTheMenuRoom()) return false;
    Call("room_goto", {SValue::Real(game::room::rmEnemyTest)});
    Runner_Tick();
    for (int32_t object : {game::object::objPlayer_n, game::object::parentCamera, game::object::objTeleportTo, game::object::parentWall})
        DestroyAll(object);
    Runner_Tick();
    return Room_CurrentIndex == game::room::rmEnemyTest;
}

void BM_GameBossDebugFight(benchmark::State& state) {
    if (!InTheDeepRoom()) return state.SkipWithError("the game did not reach the test room");
    int64_t frames = 0;
    for (auto _ : state) {
        SetGlobal(game::var::debugMode, 1);
        SetGlobal(game::var::ply, 100);
        CInstance* boss = Make(game::object::FINALBOSS, 240, 400);
        const int32_t id = boss->id;
        Shoot(boss, 1);
        for (int frame = 0; frame < 20000 && Call("instance_exists", {SValue::Real(id)}).ToBool(); ++frame, ++frames) {
            if (Get(boss, game::var::state) == 0 && Get(boss, game::var::bulletImmune) < 0.5 && frame % 4 == 0) Shoot(boss, 5);
            for (int32_t kind : {game::object::neonBat, game::object::neonJelly, game::object::neonRedBall, game::object::neonObake,
                                 game::object::neonGasChaser, game::object::neonMohawk, game::object::neonSquid,
                                 game::object::gasAscendFast, game::object::gasStraightBounce})
                DestroyAll(kind);
            SValue y;
            Variable_GetOnInstance(boss, Game_VariableList()[game::builtin::y]->id, ARRAY_INDEX_NONE, &y);
            Call("camera_set_view_pos", {Call("view_get_camera", {SValue::Real(0)}), SValue::Real(160), SValue::Real(y.ToReal() - 200)});
            Runner_Tick();
        }
        DestroyAll(game::object::subparentEnemy);
        DestroyAll(game::object::bossTentacle);
    }
    state.counters["frames"] = benchmark::Counter(double(frames) / double(state.iterations()));
}
BENCHMARK(BM_GameBossDebugFight)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
