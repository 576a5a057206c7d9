// Fuzz target: bytes from a network peer, cut at random places, through the
// layers that read them: the packet-header layer of a stream socket, the
// WebSocket layer of a client and of a server end, the reliable-datagram
// layer, and the server's upgrade-request parser. The first byte picks the
// layer, the second seeds the cuts. Nothing reads out of bounds, loops or
// grows without bound.
#include <cstring>
#include <random>

#include "FuzzSupport.h"
#include "InstanceWorld.h"
#include "Buffer/Buffer_Manager.h"
#include "Function/Function_Data_Structures.h"
#include "Networking/Network_Functions.h"
#include "Networking/ReliableUDP.h"
#include "Networking/klServer.h"
#include "Networking/klSocket.h"
#include "Networking/klSocketM.h"
#include "Object/Object_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Digest.h"

using namespace vnfuzz;

namespace {

// Lays a 12-byte header of three words (the magic, the header size 12, the payload length) before
// the payload. Packet("hello") is 17 bytes with 5 in the third word.
Bytes Packet(const std::string& payload) {
    Bytes p(12);
    Net_WriteU32(p.data(), NET_PACKET_MAGIC);
    Net_WriteU32(p.data() + 4, 12);
    Net_WriteU32(p.data() + 8, uint32_t(payload.size()));
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

// The header is written into 14 bytes of room, then cut to the length WebSocket_WriteHeader
// returns. Byte 0 is then replaced by the caller's FIN-and-opcode byte, such as 0x89 for a ping.
// When masked, payload byte i is XORed with key >> 8*(i&3), so byte 0 takes 0xD4 and byte 1 takes
// 0xC3.
Bytes Frame(uint8_t first, const Bytes& payload, bool masked) {
    Bytes f(14);
    const uint32_t key = 0xA1B2C3D4;
    f.resize(size_t(WebSocket_WriteHeader(f.data(), payload.size(), masked, key)));
    f[0] = first;
    for (size_t i = 0; i < payload.size(); ++i) f.push_back(payload[i] ^ (masked ? uint8_t(key >> (8 * (i & 3))) : 0));
    return f;
}

// The layout is a CRC at byte 0, the type at 4 and the sequence at 8, then the payload. The CRC
// covers everything from byte 4 on, so it is written last, after the payload is in.
Bytes Reliable(uint32_t type, uint32_t sequence, const std::string& payload) {
    Bytes d(12);
    Net_WriteU32(d.data() + 4, type);
    Net_WriteU32(d.data() + 8, sequence);
    d.insert(d.end(), payload.begin(), payload.end());
    Net_WriteU32(d.data(), CRC32_Calc(d.data() + 4, int(d.size()) - 4));
    return d;
}

// Every seed uses cut seed 7.
Bytes Seed(uint8_t layer, const Bytes& body) {
    Bytes s{layer, 7};
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each input gets a fresh socket. The bytes arrive in chunks whose sizes come from a generator
// seeded by the input's second byte, and feeding stops at the first chunk the socket refuses.
void Feed(int32_t type, bool serverEnd, const uint8_t* data, size_t size, uint8_t seed) {
    klSocket socket(type);
    socket.serverEnd = serverEnd;
    std::minstd_rand cuts(seed + 1u);
    for (size_t at = 0; at < size;) {
        // cuts() % 64 + 1 gives 1 to 64. The min keeps the last chunk within the input: with 10
        // bytes left and a draw of 40, n is 10.
        const size_t n = std::min(size - at, size_t(cuts() % 64 + 1));
        if (!socket.ProcessStreamBytes(data + at, int(n), nullptr)) break;
        at += n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    InitBufferFunctions();
    InitDSFunctions();
    InitNetworkFunctions();
    // Drops the network layers' log output.
    Platform_SetLogSink([](const char*) {});
    Net_Config().resolverFile = "/nonexistent";
    // Static, so the world outlives every input. The event lists are built after it exists.
    static CInstanceWorld world;
    Object_BuildEventLists();
    const Bytes packets = Join({Packet("hello"), Packet(""), Packet(std::string(300, 'p'))});
    const Bytes request = FromText("GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
                                   "dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    if (WriteSeedsIfAsked({Seed(0, packets), Seed(0, FromText("raw bytes")),
                           Seed(1, Join({Frame(0x02, FromText("frag"), false), Frame(0x80, Packet("ment"), false),
                                         Frame(0x89, FromText("ping"), false), Frame(0x88, {0x03, 0xE8}, false)})),
                           Seed(2, Join({Frame(0x82, Packet("masked"), true), Frame(0x82, Bytes(200, 'w'), true)})),
                           Seed(3, Join({Reliable(1, 5, "data"), Reliable(2, 6, "\x05\0\0\0"), Reliable(0, 0, "u")})),
                           Seed(4, request)}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs shorter than two bytes lack the layer and cut bytes.
    if (size < 2) return 0;
    const uint8_t* body = data + 2;
    const size_t length = size - 2;
    // Layer 0 is the packet header, 1 the client WebSocket, 2 the server-end WebSocket, 3 reliable
    // datagrams, and 4 (by modulo 5) the upgrade parser.
    switch (data[0] % 5) {
        case 0:
            Feed(SOCKET_TCP, false, body, length, data[1]);
            break;
        case 1:
            Feed(SOCKET_WEBSOCKET, false, body, length, data[1]);
            break;
        case 2:
            Feed(SOCKET_WEBSOCKET, true, body, length, data[1]);
            break;
        case 3: {
            // Datagrams of the cut sizes, from one peer.
            std::minstd_rand cuts(data[1] + 1u);
            for (size_t at = 0; at < length;) {
                const size_t n = std::min(length - at, size_t(cuts() % 64 + 1));
                int offset = 0;
                // A datagram the layer accepts must report a payload offset no smaller than 8 and
                // no larger than the datagram it came in.
                if (ReliableUDP_Receive(0, body + at, int(n), "127.0.0.1", 9, &offset) && (offset < 8 || size_t(offset) > n))
                    abort();
                at += n;
            }
            // Clears the peer state so the next input starts without earlier sequences.
            ReliableUDP_Reset();
            break;
        }
        default: {
            std::string key;
            const char* reason = "";
            WebSocket_ParseUpgradeRequest(body, int(length), &key, &reason);
            // The key is read out of the request, so it can never be longer than the bytes given.
            if (key.size() > length) abort();
            break;
        }
    }
    // Run after every layer: a nonzero count means a buffer outlived the input.
    if (Buffer_CountLive() != 0) abort();  // every data event's buffer is gone
    return 0;
}
