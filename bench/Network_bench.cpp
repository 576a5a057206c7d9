// 100,000 packets of 64 bytes sent with network_send_packet over a loopback TCP
// connection, read by the per-step poll and delivered as data events (good:
// 0.5 s or less for all of them).
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Function.h"
#include "Function/Function_Data_Structures.h"
#include "Networking/Network_Functions.h"
#include "Networking/klServer.h"
#include "Networking/klSocket.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

BuiltinRoutine Routine(const char* name) {
    int index = -1;
    const char* found = nullptr;
    BuiltinRoutine routine = nullptr;
    int count = 0;
    if (Function_Find(name, &index)) Function_GetInfo(index, &found, &routine, &count);
    return routine;
}

double Call(BuiltinRoutine routine, std::vector<SValue> args) {
    SValue result;
    routine(result, nullptr, nullptr, int(args.size()), args.data());
    return result.real;
}

}  // namespace

static void BM_NetworkSendPacket100k(benchmark::State& state) {
    MemoryManager::Init();
    Timing_Init();
    Platform_SetLogSink([](const char*) {});
    InitBufferFunctions();
    InitDSFunctions();
    InitNetworkFunctions();
    // Port 0: the system picks a free one, which the server keeps as its port.
    const double server = Call(Routine("network_create_server_raw"), {SValue::Real(0), SValue::Real(0), SValue::Real(4)});
    const int port = server >= 0 ? Network_Slot(int32_t(server))->server->listening->port : 0;
    const double client = Call(Routine("network_create_socket"), {SValue::Real(0)});
    Call(Routine("network_connect_raw"), {SValue::Real(client), SValue::String("127.0.0.1"), SValue::Real(port)});
    klSocket* accepted = nullptr;
    for (int i = 0; i < 1000 && !accepted; ++i) {
        Network_Process();
        for (int id = 0; id < NETWORK_SLOTS; ++id)
            if (Network_Slot(id)->serverClient) accepted = Network_Slot(id)->socket;
        poll(nullptr, 0, 1);
    }
    if (!accepted || server < 0) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const int buffer = Buffer_Create(64, BUFFER_KIND_FIXED, 1);
    const BuiltinRoutine sendPacket = Routine("network_send_packet");
    const std::vector<SValue> send = {SValue::Real(client), SValue::Real(buffer), SValue::Real(64)};
    for (auto _ : state) {
        for (int batch = 0; batch < 100; ++batch) {
            for (int i = 0; i < 1000; ++i) Call(sendPacket, send);
            // Read until the batch is through: every packet became one event.
            while (accepted->BytesAvailable() > 0) Network_Process();
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    Network_DestroyAll();
    Buffer_FreeAll();
}
BENCHMARK(BM_NetworkSendPacket100k)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
