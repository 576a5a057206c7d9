// HTTP work on the main thread per refresh: 100 concurrent GETs of 1 MB from a
// loopback server; each iteration is one pump of the client (one refresh).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "../tests/support/LoopbackHttpServer.h"
#include "Platform/Platform_Http.h"
#include "Support/Support_HttpJobs.h"

namespace {

int32_t Done(HTTP_REQ_CONTEXT*, void*, int32_t* map) {
    *map = -1;
    return 0;
}

void BM_HttpPumpPerRefresh100x1MB(benchmark::State& state) {
    LoopbackHttpServer server;
    const std::string url = server.Url("/size/1048576");
    int64_t completed = 0;
    for (auto _ : state) {
        if (HttpClient_Running() == 0) {
            Http_FreeAll();
            for (int i = 0; i < 100; ++i) LoadSave_HttpGet(url.c_str(), 0, Done, nullptr, nullptr);
        }
        const auto start = std::chrono::steady_clock::now();
        HttpClient_Pump();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (HttpClient_Running() == 0) completed += 100;
        // The rest of the refresh: the server fills the sockets meanwhile.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    HttpClient_Shutdown();
    Http_FreeAll();
    state.counters["requests_done"] = double(completed);
}
BENCHMARK(BM_HttpPumpPerRefresh100x1MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
