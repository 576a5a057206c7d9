// What the networking tests share: the built-ins registered, an instance that
// records every network event (the result map's pairs and the data buffer's
// bytes, copied while the event runs), the resolver file that picks the
// network family, the step loop bounded in count and time, and the test's own
// peers on plain loopback sockets.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Array.h"
#include "Function/Function_Data_Structures.h"
#include "Networking/Network_Functions.h"
#include "Networking/klServer.h"
#include "Networking/klSocket.h"
#include "Networking/klSocketM.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/Timing.h"
#include "Run/Run_Async.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

using Bytes = std::vector<uint8_t>;

// The text's bytes, without a terminating null.
inline Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A packet is a 12-byte header of three 32-bit fields (magic, header size 12, payload length)
// followed by the payload. For example, payload "hi" gives 14 bytes whose third field is 2.
inline Bytes Packet(const Bytes& payload) {
    Bytes p(12);
    Net_WriteU32(p.data(), NET_PACKET_MAGIC);
    Net_WriteU32(p.data() + 4, 12);
    Net_WriteU32(p.data() + 8, uint32_t(payload.size()));
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One network event as a handler saw it.
struct SNetEvent {
    std::map<std::string, std::string> text;  // string values
    std::map<std::string, double> real;       // real values
    // The async_load index the event ran with, kept even though the map's contents are copied
    // below.
    int32_t map = -1;
    Bytes data;  // type 3: the buffer's bytes
    // Answers -999 when the key is missing or holds only a text value. This gives tests a value no
    // real entry is expected to hold.
    double Get(const char* key) const {
        auto it = real.find(key);
        return it == real.end() ? -999 : it->second;
    }
};

// One list shared by every test in the process. The fixture clears it in SetUp, so each test sees
// only its own events.
inline std::vector<SNetEvent>& NetEvents() {
    static std::vector<SNetEvent> events;
    return events;
}

inline void RecordNetEvent(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    SNetEvent e;
    e.map = Run_AsyncLoad;
    if (CDsMap* map = DsMap_Get(Run_AsyncLoad))
        for (const SDsMapEntry* entry : map->Entries()) {
            // A key without a string is recorded as the empty text, so a malformed entry still
            // lands in the maps.
            const std::string key = entry->key.pString ? entry->key.pString->Text() : "";
            if (entry->value.Kind() == VALUE_STRING)
                e.text[key] = entry->value.pString ? entry->value.pString->Text() : "";
            else
                e.real[key] = entry->value.real;
        }
    // For type 3 events, size bytes are copied from the start of the named buffer's data, not from
    // its seek position. If the buffer index names no buffer, data stays empty.
    if (e.Get("type") == 3) {
        IBuffer* buffer = Buffer_Get(int(e.Get("buffer")));
        if (buffer) e.data.assign(buffer->Data(), buffer->Data() + int(e.Get("size")));
    }
    NetEvents().push_back(e);
}

// ---- the test's own peers ------------------------------------------------------------

inline int PortOf(int fd) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

// Binds a loopback address with port 0, so the system picks a free port, then listens. Callers
// learn the chosen port with PortOf.
inline int Listener(int backlog = 8, bool v6 = false) {
    const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (v6) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    listen(fd, backlog);
    return fd;
}

// Binds a UDP socket on any address with a system-chosen port, writes that port to *port, and
// answers the descriptor.
inline int Udp(int* port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    *port = PortOf(fd);
    return fd;
}


// Connects with a blocking call and answers -1, having closed the socket, if the connection is
// refused. TCP_NODELAY sends small writes at once instead of holding them back to combine them.
inline int TcpConnect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Waits up to ms milliseconds for a pending connection. The answer is -1 when none arrives in time
// or poll fails.
inline int AcceptWithin(int listener, int ms = 2000) {
    pollfd in{listener, POLLIN, 0};
    if (poll(&in, 1, ms) <= 0) return -1;
    return accept(listener, nullptr, nullptr);
}

// Loops over partial sends until all bytes are out. MSG_NOSIGNAL turns a closed peer into an error
// return instead of a signal, and any error or zero return ends the loop silently.
inline void SendAll(int fd, const Bytes& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t r = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (r <= 0) return;
        at += size_t(r);
    }
}

// Up to n bytes within the time (fewer when the peer closes or time runs out).
inline Bytes RecvUpTo(int fd, size_t n, int ms = 2000) {
    Bytes got;
    // Timing_Time counts microseconds, so the milliseconds are scaled by 1000. StepUntil's 4000000
    // is 4 s on the same clock.
    const int64_t end = Timing_Time() + int64_t(ms) * 1000;
    // The first pass always runs, even when time is already up. With ms 0 this makes exactly one
    // non-blocking attempt, which is how StepRecv polls between network steps.
    for (bool first = true; got.size() < n && (first || Timing_Time() < end); first = false) {
        pollfd in{fd, POLLIN, 0};
        // With a timeout, each wait lasts 10 ms so the deadline is rechecked often. With ms 0 the
        // poll does not wait at all.
        if (poll(&in, 1, ms > 0 ? 10 : 0) <= 0) continue;
        uint8_t chunk[65536];
        // Never asks for more than the bytes still wanted, so data beyond n stays in the socket
        // for the next read.
        const ssize_t r = recv(fd, chunk, std::min(sizeof chunk, n - got.size()), 0);
        // Zero means the peer closed and a negative value means an error; either ends the read
        // with what was gathered.
        if (r <= 0) break;
        got.insert(got.end(), chunk, chunk + r);
    }
    return got;
}

// Receives one datagram of up to 64 KiB. Timeout and error both give empty bytes, as does an empty
// datagram.
inline Bytes RecvDatagram(int fd, int ms = 2000) {
    pollfd in{fd, POLLIN, 0};
    if (poll(&in, 1, ms) <= 0) return {};
    uint8_t chunk[65536];
    const ssize_t r = recv(fd, chunk, sizeof chunk, 0);
    return r < 0 ? Bytes{} : Bytes(chunk, chunk + r);
}

inline void SendDatagram(int fd, int port, const Bytes& bytes) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

// IPv6 is taken as usable when a stream socket can be bound to the loopback address ::1.
inline bool MachineHasIPv6() {
    const int fd = socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// ---- the fixture ------------------------------------------------------------------------

class NetworkTest : public testing::Test {
protected:
    // Built-ins are registered and the IPv4 resolver chosen first. Then the recorder is installed
    // and a "listener" object gets a networking event, and event lists are built before the one
    // instance exists. Finally, events left by earlier tests are cleared.
    void SetUp() override {
        ResetErrorRoad();
        Timing_Init();
        InitBufferFunctions();
        InitDSFunctions();
        InitNetworkFunctions();
        UseFamily(false);
        // Broadcasts and multicasts of every test stay on this machine.
        Net_Config().broadcastAddress = "127.255.255.255";
        Net_Config().interfaceName = "lo";
        EventRecorder_Install();
        // Routine 1 is what the object's networking event, added with the final 1 below, runs.
        // Each delivered network event therefore passes through RecordNetEvent.
        EventRecorder_SetRoutine(1, RecordNetEvent);
        object = world.AddObject("listener");
        AddOwnEvent(object, EVENT_OTHER, ASYNC_NETWORKING, 1);
        Object_BuildEventLists();
        world.Create(object);
        NetEvents().clear();
    }
    // Network objects go first, then the test's own descriptors. Configuration is reset to its
    // defaults last, so the broadcast and interface overrides do not leak into later tests.
    void TearDown() override {
        Network_DestroyAll();
        Network_DebugFlag = false;
        for (int fd : m_fds) close(fd);
        EventRecorder_Remove();
        Ds_FreeAll();
        Buffer_FreeAll();
        Timing_SetVirtual(false);
        std::error_code ignored;
        // Errors are ignored, so a resolver file that was already removed does not fail the
        // teardown.
        std::filesystem::remove(m_resolver, ignored);
        Net_Config() = SNetConfig{};
    }
    // The resolver file names an IPv4 or an IPv6 name server.
    void UseFamily(bool ipv6) {
        // The process id in the name keeps parallel test processes from sharing or deleting each
        // other's file.
        m_resolver = std::filesystem::temp_directory_path() / ("vn_resolv_" + std::to_string(getpid()));
        std::ofstream(m_resolver) << "# test\nnameserver " << (ipv6 ? "::1" : "127.0.0.53") << "\n";
        Net_Config().resolverFile = m_resolver.string();
    }

    // Steps the network until the condition holds: at most 2000 steps and 4 s.
    bool StepUntil(const std::function<bool()>& done) {
        // The budget is 4 s of time and at most 2000 steps, each followed by a wait of about 1 ms.
        const int64_t end = Timing_Time() + 4000000;
        for (int i = 0; i < 2000 && Timing_Time() < end; ++i) {
            Network_Process();
            if (done()) return true;
            poll(nullptr, 0, 1);
        }
        // After the budget runs out the condition is checked once more, so a last step's effect
        // still counts.
        return done();
    }
    bool StepUntilEvents(size_t n) {
        return StepUntil([n] { return NetEvents().size() >= n; });
    }
    // Steps until the socket of the id has read everything waiting for it.
    void Drain(int32_t id) {
        StepUntil([id] {
            SSocketSlot* slot = Network_Slot(id);
            // The wait ends when the slot is gone, has no socket, or has no bytes left to read.
            return !slot || !slot->socket || slot->socket->BytesAvailable() == 0;
        });
    }
    // Steps the network while the test's peer waits for n bytes.
    Bytes StepRecv(int fd, size_t n) {
        Bytes got;
        StepUntil([&] {
            // A zero timeout makes one non-blocking read per step, so the peer collects what has
            // arrived without stalling the network loop. A short total is returned if time runs
            // out.
            const Bytes more = RecvUpTo(fd, n - got.size(), 0);
            got.insert(got.end(), more.begin(), more.end());
            return got.size() >= n;
        });
        return got;
    }
    // Records the descriptor so TearDown closes it, and answers it unchanged for inline use.
    int Keep(int fd) {
        m_fds.push_back(fd);
        return fd;
    }
    // A loopback port that refuses connections: bound for the test's length,
    // never listening, so no parallel test can take it meanwhile.
    int ClosedPort() {
        const int fd = Keep(socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return PortOf(fd);
    }
    // The port the system chose for a server or socket made with port 0.
    static int ServerPort(int32_t id) {
        const SSocketSlot* slot = Network_Slot(id);
        return slot && slot->server && slot->server->listening ? PortOf(slot->server->listening->descriptor) : -1;
    }
    static int SocketPort(int32_t id) {
        const SSocketSlot* slot = Network_Slot(id);
        return slot && slot->socket ? PortOf(slot->socket->descriptor) : -1;
    }
    // Makes a growable buffer exactly as large as the bytes and copies them in. Empty bytes give a
    // zero-sized buffer and skip the copy.
    static int32_t BufferOf(const Bytes& bytes) {
        const int32_t id = Buffer_Create(int(bytes.size()), BUFFER_KIND_GROW, 1);
        if (!bytes.empty()) memcpy(Buffer_Get(id)->Data(), bytes.data(), bytes.size());
        return id;
    }
    // Answers -999 for a non-real result such as undefined, so tests can tell a failed call from a
    // real answer.
    static double Call(const char* name, std::initializer_list<SValue> args) {
        const SValue r = CallBuiltinNamed(name, args);
        return r.Kind() == VALUE_REAL ? r.real : -999;
    }
    // Keeps the recorded order, so tests can check the sequence of events of one type.
    static std::vector<SNetEvent> OfType(int type) {
        std::vector<SNetEvent> out;
        for (const SNetEvent& e : NetEvents())
            if (e.Get("type") == type) out.push_back(e);
        return out;
    }

    CInstanceWorld world;
    int32_t object = -1;
    std::vector<int> m_fds;
    std::filesystem::path m_resolver;
};

inline SValue R(double v) { return SValue::Real(v); }
inline SValue S(const char* t) { return SValue::String(t); }
