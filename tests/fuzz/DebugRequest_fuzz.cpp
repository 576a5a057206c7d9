// Fuzz target: debugger requests as they arrive on the link, random and
// truncated, with header lengths that lie. Every field is read within the
// request; answers go to a socket pair that is drained after each one.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "Buffer/Buffer_Manager.h"
#include "Debug/Debug_Link.h"
#include "FuzzSupport.h"
#include "Networking/klSocket.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsList.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

using namespace vnfuzz;

namespace {

std::unique_ptr<klSocket> g_link;
int g_peer = -1;
std::vector<uint8_t> g_reply;
alignas(4) uint8_t g_code[256];

Bytes Seed(uint32_t command, std::initializer_list<uint32_t> words) {
    Bytes b(16);
    const uint32_t header[4] = {DEBUG_MAGIC, 44, uint32_t(16 + 4 * words.size()), command};
    memcpy(b.data(), header, 16);
    for (uint32_t w : words) {
        const size_t at = b.size();
        b.resize(at + 4);
        memcpy(b.data() + at, &w, 4);
    }
    return b;
}

void Drain() {
    for (;;) {
        pollfd p{g_peer, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return;
        uint8_t chunk[65536];
        if (recv(g_peer, chunk, sizeof chunk, 0) <= 0) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    if (WriteSeedsIfAsked({Seed(15, {}), Seed(19, {2, 15, 16, 1, 0, 0}), Seed(16, {1, 0, 5}),
                           Seed(13, {2, 0, 0, 0xFFFFFFFF, 5, 0, 3}), Seed(17, {5, 0, 1, 1, 1, 2, 'a'}),
                           Seed(9, {1, 0, 0, 1, 0}), Seed(10, {1, 1, 1, 0, 0, 0, 0, 0, 0}), Seed(1, {7, 3}),
                           Seed(7, {2, 1, 100001}), Seed(12, {1, 0, 0, 8}), Seed(18, {1, 0, 0}),
                           // watch-like: a count, an id, a text, a code word, names, an end mark
                           Seed(10, {1, 9, 1, 0, 4, 0x04020005u, 1, 1, 0, 1, 1, 0, 0, 0, 1, 4}),
                           Seed(2, {}), Seed(8, {1, 0, 0})}))
        exit(0);
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) abort();
    // Non-blocking like the runner's accepted link: an answer larger than the
    // pair's queue waits the write time-out, instead of for ever for a drain
    // that comes only after the request.
    if (fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK) != 0) abort();
    g_link = std::make_unique<klSocket>(fds[0], SOCKET_TCP, true);
    g_peer = fds[1];
    Debug_AddCodeRange(g_code, sizeof g_code);
    // Names and the global instance, so watch code has a world to read.
    Code_Variable_Init(4, 4);
    Variable_BuiltIn_Init();
    Variable_CreateGlobalInstance(4, 4);
    const int32_t list = DsList_Create();
    for (int i = 0; i < 60; ++i) DsList_Find(list)->Add(SValue::Real(i));
    DsGrid_Create(21, 20);
    Buffer_Create(3000, 0, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so a read past the request is a read past the block.
    std::unique_ptr<uint8_t[]> request(new uint8_t[size ? size : 1]);
    if (size) memcpy(request.get(), data, size);
    ProcessDebugPacket(g_link.get(), g_reply, request.get(), int(size));
    Drain();
    VM_InsertBreakpoints();
    VM_RemoveBreakpoints();
    Debug_ClearQueued();
    return 0;
}
