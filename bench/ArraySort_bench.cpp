// Array.prototype.sort without a comparator: 100,000 random strings of 4 to
// 19 letters, sorted by their bytes. Good: 100 ms or less per sort.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_ArrayMethods.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Environment.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

constexpr int32_t kCount = 100000;

// The world with the object model on, built once for the program.
void EnsureWorld() {
    // The benchmark function can run more than once, so this static flag keeps the setup from
    // being repeated.
    static bool built = false;
    if (built) return;
    built = true;
    Code_Variable_Init(4, 4);
    // The flag is set before the global instance and the environment are made, after the variable
    // tables exist.
    g_ObjectModel = true;
    Variable_CreateGlobalInstance(4, 4);
    JS_InitEnvironment();
}

std::vector<SValue> RandomStrings() {
    std::vector<SValue> strings;
    strings.reserve(kCount);
    // Xorshift with shifts 13, 7 and 17 from a fixed seed gives the same strings on every run;
    // each length is 4 + 0..15, that is 4 to 19.
    uint64_t r = 88172645463325252ull;
    auto next = [&r] {
        r ^= r << 13, r ^= r >> 7, r ^= r << 17;
        return r;
    };
    for (int32_t i = 0; i < kCount; ++i) {
        std::string text(4 + next() % 16, 'a');
        for (char& c : text) c = static_cast<char>('a' + next() % 26);
        strings.push_back(JS_MakeString(text.c_str()));
    }
    return strings;
}

}  // namespace

static void BM_ArraySortStrings(benchmark::State& state) {
    EnsureWorld();
    const std::vector<SValue> strings = RandomStrings();
    SValue array;
    JS_Array_Create(&array, kCount);
    CScriptObject* store = JS_ElementStore(array.pObj);
    for (auto _ : state) {
        // The sort reorders the slots in place, so they are refilled in the original order, with
        // the clock stopped, before each sort.
        state.PauseTiming();
        GC_PushOwner(store);
        for (int32_t i = 0; i < kCount; ++i) store->slots[i] = strings[static_cast<size_t>(i)];
        GC_PopOwner();
        // The element count is set back to 100,000 after the refill.
        store->variableCount = kCount;
        state.ResumeTiming();
        SValue result;
        // No comparator and no arguments are passed, which takes the sort's default byte order.
        JS_Array_sort(result, JS_AsSelf(array.pObj), nullptr, 0, nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ArraySortStrings)->Unit(benchmark::kMillisecond);
