// The game's most called compatibility scripts and its run reset's
// initialisation, on the started game: instance_create (good: at most 1 µs),
// __view_get(1, 0) (good: at most 1 µs) and a second scrInitialize with its
// later scripts still stubs (good: under 50 µs).
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Global.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "Function/Function_Game.h"
#include "GamePlaceholders.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_Frame.h"
#include "game_ids.h"

namespace {

void Quiet(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

// Starts the game once for every benchmark here; the built-ins the runner
// lacks answer silently so that only the game's own work is timed.
CInstance* StartedGame() {
    static CInstance* controller = nullptr;
    if (controller) return controller;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vn_gameboot_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Runner_SetDirectories(folder.c_str(), folder.c_str());
    Code_SetCompiledGame(gamefixture::FillGame);
    g_Startup = SStartupState{};
    g_RunnerOptions = SRunnerOptions{};
    Runner_SetCommandLine("-game \"games/game.ios\"");
    InitRunner();
    for (const std::string& name : g_placeholderNames) Function_Replace(name.c_str(), &Quiet);
    Game_SetStubHook(nullptr);
    Run_FrameWaiting = false;
    SValue id;
    SValue object = SValue::Real(game::object::objControlerN), zero = SValue::Real(0);
    SValue* args[2] = {&object, &zero};
    int index = -1;
    Function_Find("instance_find", &index);
    VM_CallBuiltin(nullptr, nullptr, id, 2, index, args);
    controller = Instance_IdMap.Find(id.ToInt32());
    return controller;
}

SValue RunScript(int32_t code, CInstance* self, int argc, SValue** args) {
    SValue result;
    reinterpret_cast<ScriptRoutine>(g_GameScripts[code].routine)(self, self, result, argc, args);
    return result;
}

SValue CallNamed(const char* name, std::initializer_list<SValue> values) {
    int index = -1;
    Function_Find(name, &index);
    std::vector<SValue> copies(values);
    std::vector<SValue*> args;
    for (SValue& v : copies) args.push_back(&v);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, int(args.size()), index, args.data());
    return result;
}

// The bats made by a benchmark go before the next one starts: a bat
// deactivates itself in its Create, and instance_destroy passes deactivated
// instances by, so they are woken first. Left behind, they pile up from
// benchmark to benchmark and the next frame steps and collides them all.
void DestroyBats(const std::vector<double>& ids) {
    CallNamed("instance_activate_object", {SValue::Real(game::object::enmBat)});
    for (double id : ids) CallNamed("instance_destroy", {SValue::Real(id)});
    Runner_Tick();
}

// instance_create of a bat, at one spot or spread over a 100 x 100 grid.
double CreateBat(CInstance* self, int n, double spread) {
    SValue x = SValue::Real(10 + spread * (n % 100)), y = SValue::Real(20 + spread * (n / 100 % 100));
    SValue object = SValue::Real(game::object::enmBat);
    SValue* args[3] = {&x, &y, &object};
    return RunScript(game::code::vnx_Script_instance_create, self, 3, args).ToReal();
}

void BM_GameInstanceCreate(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    std::vector<double> ids;
    ids.reserve(2000);
    for (auto _ : state) ids.push_back(CreateBat(self, 0, 0));
    DestroyBats(ids);
}
BENCHMARK(BM_GameInstanceCreate)->Iterations(2000);

// The same with the bats spread 16 pixels apart, as a level places them: the
// collision tree then holds boxes that do not all coincide.
void BM_GameInstanceCreateSpread(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    std::vector<double> ids;
    ids.reserve(2000);
    int n = 0;
    for (auto _ : state) ids.push_back(CreateBat(self, n++, 16));
    DestroyBats(ids);
}
BENCHMARK(BM_GameInstanceCreateSpread)->Iterations(2000);

void BM_GameViewGet(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    SValue property = SValue::Real(1), view = SValue::Real(0);
    SValue* args[2] = {&property, &view};
    for (auto _ : state) benchmark::DoNotOptimize(RunScript(game::code::vnx_Script___view_get, self, 2, args));
}
BENCHMARK(BM_GameViewGet);

void BM_GameSecondInitialise(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    RunScript(game::code::vnx_Script_scrInitialize, self, 0, nullptr);  // the first call makes the surfaces
    for (auto _ : state) benchmark::DoNotOptimize(RunScript(game::code::vnx_Script_scrInitialize, self, 0, nullptr));
}
BENCHMARK(BM_GameSecondInitialise)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The depth lookup alone, to tell the script's share of instance_create from
// the creation's.
void BM_GameObjectGetDepth(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    SValue object = SValue::Real(game::object::enmBat);
    SValue* args[1] = {&object};
    for (auto _ : state) benchmark::DoNotOptimize(RunScript(game::code::vnx_Script_object_get_depth, self, 1, args));
}
BENCHMARK(BM_GameObjectGetDepth);

// CPU time of this thread in microseconds: on a loaded machine the wall clock
// of a short stretch is mostly waiting for a core.
double ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// instance_create must not slow down as instances pile up: 10,000 made one
// after another, the last 1,000 timed against the first 1,000 (good: a ratio
// of at most 1.2). The instances are destroyed afterwards.
void BM_GameInstanceCreateFlat(benchmark::State& state) {
    CInstance* self = StartedGame();
    if (!self) return state.SkipWithError("the game did not start");
    constexpr int kMade = 10000, kTimed = 1000;
    std::vector<double> ids(kMade);
    double first = 0, last = 0, firstCpu = 0, lastCpu = 0;
    for (auto _ : state) {
        for (int part = 0; part < kMade / kTimed; ++part) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = ThreadCpuMicroseconds();
            for (int i = 0; i < kTimed; ++i) ids[size_t(part * kTimed + i)] = CreateBat(self, 0, 0);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            const double cpu = ThreadCpuMicroseconds() - startCpu;
            if (part == 0) first += us / kTimed, firstCpu += cpu / kTimed;
            if (part == kMade / kTimed - 1) last += us / kTimed, lastCpu += cpu / kTimed;
        }
        state.PauseTiming();
        DestroyBats(ids);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["first_us"] = first / n;
    state.counters["last_us"] = last / n;
    state.counters["ratio"] = first > 0 ? last / first : 0;
    state.counters["first_cpu_us"] = firstCpu / n;
    state.counters["last_cpu_us"] = lastCpu / n;
    state.counters["cpu_ratio"] = firstCpu > 0 ? lastCpu / firstCpu : 0;
}
BENCHMARK(BM_GameInstanceCreateFlat)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

