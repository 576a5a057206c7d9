// gpu_get_state then gpu_set_state of the 98 entries it returns, through the
// call entry as scripts make the calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Matrix.h"
#include "Run/Run_Lists.h"
#include "Support/Support_DsMap.h"

namespace {

void BM_GpuGetSetState(benchmark::State& state) {
    Run_NewFormat = true;
    Function_Free();
    D3D_RegisterFunctions();
    int get = -1, set = -1;
    Function_Find("gpu_get_state", &get);
    Function_Find("gpu_set_state", &set);
    for (auto _ : state) {
        SValue map;
        VM_CallBuiltin(nullptr, nullptr, map, 0, get, nullptr);
        SValue* args[1] = {&map};
        SValue result;
        VM_CallBuiltin(nullptr, nullptr, result, 1, set, args);
        DsMap_Destroy(int(map.real));
    }
    Function_Free();
}
BENCHMARK(BM_GpuGetSetState)->Unit(benchmark::kMicrosecond);

}  // namespace
