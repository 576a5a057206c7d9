// The networking built-ins, the socket table, the per-step poll and the
// network events.
#include "Networking/Network_Functions.h"

#include <sys/socket.h>
#include <netinet/in.h>

#include <algorithm>
#include <string>

#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Networking/ReliableUDP.h"
#include "Networking/klServer.h"
#include "Networking/klSocket.h"
#include "Networking/klSocketM.h"
#include "Object/Object_Event.h"
#include "Run/Run_Async.h"
#include "Run/Run_EventWalk.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

namespace {

// The index into this table is the id that scripts hold. A slot with `socket` set is a plain or
// accepted socket, and a slot with `server` set is a server. `used` is what
// `Network_AllocSocketSlot` tests when it looks for a free slot.
SSocketSlot s_slots[NETWORK_SLOTS];
// `Network_DestroyAll` restores this default, together with blocking mode.
int32_t s_connectTimeout = 50000;  // milliseconds
bool s_nonBlocking = false;
// One ds map is reused for every network event and becomes `async_load` while the handlers run.
int32_t s_eventMap = -1;

// The slot's socket, or for a server slot its listening socket.
klSocket* SlotSocket(int32_t id) {
    // A server slot resolves to its listening socket, so the send and timeout built-ins also
    // accept a server id. Unused or out-of-range ids give null.
    SSocketSlot* slot = Network_Slot(id);
    if (!slot || !slot->used) return nullptr;
    if (slot->socket) return slot->socket;
    return slot->server ? slot->server->listening : nullptr;
}

// The map cleared (or made) for the next event; its id.
int32_t EventMap() {
    // A new map is made when no id is kept yet or the kept id no longer names a map. Otherwise the
    // old map is emptied so that keys from the previous event do not carry over.
    if (s_eventMap < 0 || !DsMap_Get(s_eventMap)) s_eventMap = DsMap_Create(8);
    else DsMap_Get(s_eventMap)->Clear();
    return s_eventMap;
}

// Points `Run_AsyncLoad` at the event map for the walk and restores the earlier value afterwards,
// so a nested event does not lose the outer one's map. With `direct`, each instance runs the event
// of its own object index through `PerformEvent`; otherwise `PerformInstanceEvent` picks it.
void Perform(bool direct) {
    const int32_t previous = Run_AsyncLoad;
    Run_AsyncLoad = s_eventMap;
    // The walk takes the threshold returned by `Run_BeginPass`.
    const int64_t threshold = Run_BeginPass();
    Run_ForEachEventInstance(EVENT_OTHER, ASYNC_NETWORKING, threshold, [direct](CInstance* instance) {
        if (direct)
            PerformEvent(instance, instance, instance->objectIndex, EVENT_OTHER, ASYNC_NETWORKING);
        else
            PerformInstanceEvent(instance, instance, EVENT_OTHER, ASYNC_NETWORKING);
    });
    Run_AsyncLoad = previous;
}

// The bytes of a send: the buffer's first size bytes (at most its size); false
// for a buffer that does not exist.
bool SendBytes(int32_t bufferId, int32_t size, const uint8_t** bytes, int* length) {
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer) return false;
    *bytes = buffer->Data();
    *length = std::clamp(size, 0, buffer->Size());
    return true;
}

// Returns the new slot id or -1 after reporting an error. The slot is reserved before the socket
// is made, and the socket gets its receive buffer at once. Only type `SOCKET_UDP` (datagram) and
// types 4 and 5 (stream) get a descriptor here.
int32_t CreateSocket(int32_t type) {
    if (type == SOCKET_BLUETOOTH) {
        Code_Error_Report("Error: Bluetooth not yet implemented", false);
        return -1;
    }
    const int32_t id = Network_AllocSocketSlot();
    if (id < 0) {
        Code_Error_Report("Cannot allocate any more sockets", false);
        return -1;
    }
    auto* socket = new klSocket(type);
    socket->id = id;
    socket->AllocReceiveBuffer(SOCKET_RECEIVE_SIZE);
    s_slots[id].socket = socket;
    if (type == SOCKET_UDP) socket->MakeDescriptor(false);
    else if (type == 4 || type == 5) socket->MakeDescriptor(true);
    return id;
}

// Makes the socket, then binds it to the wildcard address on `port`. Any failure after the slot is
// taken destroys that slot, so no half-made socket stays in the table.
int32_t CreateSocketExt(int32_t type, int32_t port) {
    const int32_t id = CreateSocket(type);
    if (id < 0) return -1;
    klSocket* socket = s_slots[id].socket;
    // Type 1 is a datagram socket, every other type a stream.
    if (socket->MakeDescriptor(type != SOCKET_UDP) < 0) {
        Network_DestroySocket(id);
        return -1;
    }
    // When no bind happens (type 3 without IPv6), `r` stays 0 and the socket is returned unbound.
    int r = 0;
    if (socket->ipv6) {
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(uint16_t(port));
        // An IPv6 socket always binds the IPv6 wildcard, whatever its type.
        r = socket->Bind(&any, sizeof any);
    } else if (type != 3) {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(uint16_t(port));
        r = socket->Bind(&any, sizeof any);
    }
    if (r != 0) {
        Network_DestroySocket(id);
        return -1;
    }
    return id;
}

// Accepts 1 to `NET_MAX_SERVER_CLIENTS` clients. `raw` is passed to the `klServer` constructor,
// and the server is stored in its slot only after `Open` returns 0.
int32_t CreateServer(int32_t type, int32_t port, int32_t maximum, bool raw) {
    if (maximum > NET_MAX_SERVER_CLIENTS) {
        Code_Error_Report(
            ("Maximum number of clients for server must be less than " + std::to_string(NET_MAX_SERVER_CLIENTS) +
             " on this platform").c_str(),
            false);
        return -1;
    }
    if (maximum < 1) {
        Code_Error_Report("Maximum number of clients for server cannot be less than 1", false);
        return -1;
    }
    if (type == SOCKET_BLUETOOTH) Code_Error_Report("Error: Bluetooth not yet implemented", false);
    const int32_t id = Network_AllocSocketSlot();
    if (id < 0) {
        Code_Error_Report("Cannot allocate anymore sockets", false);
        return -1;
    }
    auto* server = new klServer(raw);
    if (server->Open(type, port, maximum, false) != 0) {
        delete server;
        // A failed open leaves nothing behind: the slot returns to unused, so the next allocation
        // can take it.
        s_slots[id] = SSocketSlot{};
        return -1;
    }
    s_slots[id].server = server;
    // The id is given after the slot holds the server, so events the server raises carry the
    // script's id.
    server->SetId(id);
    return id;
}

// ---- built-ins ------------------------------------------------------------------------

#define NETWORK_BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int argc, SValue* args)

NETWORK_BUILTIN(NetworkCreateSocket) {
    (void)argc;
    // Every built-in returns a slot id, a byte count or a status as a real; on failure
    // `CreateSocket` yields -1.
    result.SetReal(CreateSocket(KLGI32(args, 0)));
}

NETWORK_BUILTIN(NetworkCreateSocketExt) {
    (void)argc;
    result.SetReal(CreateSocketExt(KLGI32(args, 0), KLGI32(args, 1)));
}

NETWORK_BUILTIN(NetworkCreateServer) {
    (void)argc;
    result.SetReal(CreateServer(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), false));
}

NETWORK_BUILTIN(NetworkCreateServerRaw) {
    (void)argc;
    result.SetReal(CreateServer(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), true));
}

// The socket an id names for a connect; null after the runtime error.
klSocket* ConnectTarget(int argc, SValue* args) {
    if (argc != 3) {
        Code_Error_Report("Illegal argument count", false);
        return nullptr;
    }
    SSocketSlot* slot = Network_Slot(KLGI32(args, 0));
    if (!slot || !slot->used || !slot->socket) {
        Code_Error_Report("Illegal socket index", false);
        return nullptr;
    }
    return slot->socket;
}

NETWORK_BUILTIN(NetworkConnect) {
    result.SetReal(0);
    klSocket* socket = ConnectTarget(argc, args);
    if (!socket) return;
    // The connect runs under an `SSocketUse` guard on the socket, the same guard `Network_Process`
    // takes around `Tick`.
    SSocketUse use(socket);
    // The result is the value of `ConnectHandshake` with the handshake flag set, or 0 when the
    // argument count or id is wrong.
    result.SetReal(socket->ConnectHandshake(KLGS(args, 1), KLGI32(args, 2), true));
}

NETWORK_BUILTIN(NetworkConnectRaw) {
    result.SetReal(0);
    klSocket* socket = ConnectTarget(argc, args);
    if (!socket) return;
    SSocketUse use(socket);
    // A raw connect to a websocket still runs `ConnectHandshake`, with the flag off. Every other
    // type goes straight to `Connect`.
    if (socket->type == SOCKET_WEBSOCKET)
        result.SetReal(socket->ConnectHandshake(KLGS(args, 1), KLGI32(args, 2), false));
    else
        result.SetReal(socket->Connect(KLGS(args, 1), KLGI32(args, 2)));
}

// Shared by the packet and raw sends. The result is -1 when the id or buffer is invalid, otherwise
// whatever the chosen write returns. A websocket always writes a frame and passes `withHeader`
// into it; any other socket picks `WritePacket` for packets and `Send` for raw bytes.
void SendStream(SValue& result, SValue* args, bool withHeader) {
    result.SetReal(-1);
    klSocket* socket = SlotSocket(KLGI32(args, 0));
    const uint8_t* bytes;
    int length;
    if (!socket || !SendBytes(KLGI32(args, 1), KLGI32(args, 2), &bytes, &length)) return;
    int sent;
    if (socket->type == SOCKET_WEBSOCKET)
        sent = socket->WriteWebSocketFrame(bytes, length, withHeader);
    else if (withHeader)
        sent = socket->WritePacket(bytes, length);
    else
        sent = socket->Send(bytes, length);
    result.SetReal(sent);
}

NETWORK_BUILTIN(NetworkSendPacket) {
    (void)argc;
    SendStream(result, args, true);
}

NETWORK_BUILTIN(NetworkSendRaw) {
    (void)argc;
    SendStream(result, args, false);
}

// Argument 1 is the port and arguments 2 and 3 are the buffer and size. On success, the result is
// the clamped length rather than the call's own value; for example, 64 bytes sent give 64.
NETWORK_BUILTIN(NetworkSendBroadcast) {
    (void)argc;
    result.SetReal(-1);
    klSocket* socket = SlotSocket(KLGI32(args, 0));
    if (!socket) return;
    const uint8_t* bytes;
    int length;
    if (!SendBytes(KLGI32(args, 2), KLGI32(args, 3), &bytes, &length)) {
        Code_Error_Report("Illegal Buffer ID", false);
        return;
    }
    const int r = socket->Broadcast(KLGI32(args, 1), bytes, length);
    result.SetReal(r >= 0 ? length : r);
}

// A socket in reliable mode hands the bytes to `ReliableUDP_Send`, which adds the header and keeps
// the datagram for resends. Otherwise `SendToPacket` runs with its flag true, whereas
// `Network_SendUDPRaw` passes false.
NETWORK_BUILTIN(NetworkSendUDP) {
    (void)argc;
    result.SetReal(-1);
    const int32_t id = KLGI32(args, 0);
    klSocket* socket = SlotSocket(id);
    const uint8_t* bytes;
    int length;
    if (!socket || !SendBytes(KLGI32(args, 3), KLGI32(args, 4), &bytes, &length)) return;
    if (socket->reliable)
        result.SetReal(ReliableUDP_Send(id, KLGS(args, 1), KLGI32(args, 2), bytes, length));
    else
        result.SetReal(socket->SendToPacket(KLGS(args, 1), KLGI32(args, 2), bytes, length, true));
}

NETWORK_BUILTIN(NetworkSendUDPRaw) {
    (void)argc;
    result.SetReal(Network_SendUDPRaw(KLGI32(args, 0), KLGS(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4)));
}

NETWORK_BUILTIN(NetworkResolve) {
    (void)argc;
    // The built-in returns the string from `klSocketM_AddressText` for the given host text.
    result.SetString(klSocketM_AddressText(KLGS(args, 0)).c_str());
}

NETWORK_BUILTIN(NetworkDestroy) {
    (void)argc;
    (void)result;
    Network_DestroySocket(KLGI32(args, 0));
}

NETWORK_BUILTIN(NetworkSetTimeout) {
    (void)argc;
    result.SetReal(0);
    klSocket* socket = SlotSocket(KLGI32(args, 0));
    if (!socket) return;
    socket->readTimeout = KLGI32(args, 1);
    socket->writeTimeout = KLGI32(args, 2);
    // Both time-outs are stored before `ApplyTimeouts`, whose value becomes the result.
    result.SetReal(socket->ApplyTimeouts());
}

// Key 0 sets the connect time-out and key 1 sets non-blocking mode. Keys 2 and 3 turn reliable
// mode on and off for the socket id in argument 1, and key 4 gives that socket a zeroed
// `SO_LINGER`. Unknown keys report an error and return -1.
NETWORK_BUILTIN(NetworkSetConfig) {
    (void)argc;
    result.SetReal(0);
    const int32_t key = KLGI32(args, 0);
    switch (key) {
        case 0:
            s_connectTimeout = KLGI32(args, 1);
            break;
        case 1:
            s_nonBlocking = KLGB(args, 1);
            break;
        case 2:
        case 3: {
            SSocketSlot* slot = Network_Slot(KLGI32(args, 1));
            if (slot && slot->used && slot->socket) slot->socket->reliable = key == 2;
            break;
        }
        case 4: {
            klSocket* socket = SlotSocket(KLGI32(args, 1));
            if (!socket) break;
            const linger off{0, 0};
            // The result is the `setsockopt` return value: 0 on success, -1 on error.
            result.SetReal(setsockopt(socket->descriptor, SOL_SOCKET, SO_LINGER, &off, sizeof off));
            break;
        }
        default:
            Code_Error_Report("network_set_config : unknown parameter", false);
            result.SetReal(-1);
    }
}

}  // namespace

// ---- the table -------------------------------------------------------------------------

int32_t Network_ConnectTimeout() { return s_connectTimeout; }
bool Network_NonBlocking() { return s_nonBlocking; }
int32_t Network_EventMap() { return s_eventMap; }

// Out-of-range ids give null, so callers only need to check the pointer and `used`.
SSocketSlot* Network_Slot(int32_t id) { return id >= 0 && id < NETWORK_SLOTS ? &s_slots[id] : nullptr; }

// Takes the lowest unused slot and resets it before marking it used, so no stale socket or server
// pointer survives. Returns -1 once all `NETWORK_SLOTS` are taken.
int32_t Network_AllocSocketSlot() {
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i)
        if (!s_slots[i].used) {
            s_slots[i] = SSocketSlot{};
            s_slots[i].used = true;
            return i;
        }
    return -1;
}

// The slot is cleared first, so lookups made while tearing down already see the id as free. A
// destroyed server detaches its accepted clients, which keep their own slots. A server that is
// being polled (`uses` above 0) is only marked doomed and has its listening socket closed; the
// poll loop deletes it when the use ends.
void Network_DestroySocket(int32_t id) {
    SSocketSlot* slot = Network_Slot(id);
    if (!slot || !slot->used) return;
    klSocket* socket = slot->socket;
    klServer* server = slot->server;
    *slot = SSocketSlot{};
    if (server) {
        // Its clients stay in the table as sockets of their own.
        for (SSocketSlot& other : s_slots)
            if (other.used && other.serverClient && other.socket && other.socket->server == server) {
                other.serverClient = false;
                other.socket->server = nullptr;
            }
        for (size_t i = 1; i < server->clients.size(); ++i)
            if (server->clients[i] && server->clients[i]->debugger) Net_ReleaseSocket(server->clients[i]);
        server->clients.clear();
        if (server->uses > 0) {
            server->doomed = true;
            if (server->listening) server->listening->Close();
        } else {
            delete server;
        }
    }
    if (socket) {
        // The socket is taken out of every server's client list before it is closed and released,
        // so no server keeps a pointer to it.
        for (SSocketSlot& other : s_slots)
            if (other.used && other.server) other.server->RemoveClient(socket);
        socket->Close();
        socket->serverState = CLIENT_DISCONNECTED;
        Net_ReleaseSocket(socket);
    }
}

// Looks the socket up by pointer. It frees the slot, and any server in that slot, and returns the
// slot index. A socket not found in the table is still released, and -1 is returned.
int32_t Network_RemoveSocket(klSocket* socket) {
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i)
        if (s_slots[i].used && s_slots[i].socket == socket) {
            klServer* server = s_slots[i].server;
            s_slots[i] = SSocketSlot{};
            delete server;
            Net_ReleaseSocket(socket);
            return i;
        }
    Net_ReleaseSocket(socket);
    return -1;
}

// Polls each server once. A server already in use is skipped, so polls do not nest. The use count
// taken around `Poll` makes a destroy during the poll only mark the server doomed; the server is
// deleted here once the count falls back to 0.
void Network_PollServers() {
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i) {
        klServer* server = s_slots[i].used ? s_slots[i].server : nullptr;
        if (!server || server->uses > 0) continue;
        ++server->uses;
        server->Poll();
        if (--server->uses == 0 && server->doomed) delete server;
    }
}

// The per-step pass over the table. Servers are polled exactly as in `Network_PollServers`. Every
// other socket gets its `Tick` and then, unless skipped below, its pending input read. The
// reliable layer's acknowledgements and resends run once at the end, after every slot.
void Network_Process() {
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i) {
        SSocketSlot& slot = s_slots[i];
        if (!slot.used) continue;
        if (slot.server) {
            klServer* server = slot.server;
            if (server->uses > 0) continue;
            ++server->uses;
            server->Poll();
            if (--server->uses == 0 && server->doomed) delete server;
            continue;
        }
        klSocket* socket = slot.socket;
        if (!socket) continue;
        SSocketUse use(socket);
        socket->Tick();
        // `Tick` may doom the socket or replace the slot's socket, so the old pointer is not read
        // from further.
        if (socket->doomed || slot.socket != socket) continue;
        // Nothing is read when the socket has no receive buffer, is an accepted server client, or
        // is still connecting or in a handshake.
        if (socket->receive.empty() || slot.serverClient || socket->connectPending || socket->handshakeRunning) continue;
        if (Socket_IsDatagram(socket->type))
            socket->ReceiveDatagrams();
        else if (Socket_IsStream(socket->type))
            socket->ReceiveStream(nullptr);
    }
    ReliableUDP_Tick();
}

void Network_DestroyAll() {
    // Runs `Network_DestroySocket` on every id, including unused ones, which it simply skips.
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i) Network_DestroySocket(i);
    ReliableUDP_Reset();
    // The ds pools were freed with the game: the next event makes a new map.
    s_eventMap = -1;
    s_connectTimeout = 50000;
    s_nonBlocking = false;
}

int Network_SendUDPRaw(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size) {
    klSocket* socket = SlotSocket(socketId);
    const uint8_t* bytes;
    int length;
    if (!socket || !SendBytes(buffer, size, &bytes, &length)) return -1;
    // The flag is false here and true in `F_NetworkSendUDP`'s unreliable path; this is also the
    // path the reliable layer sends through.
    return socket->SendToPacket(host, port, bytes, length, false);
}

// ---- events ----------------------------------------------------------------------------

void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* addressText, bool connected) {
    {
        // The lock covers only filling the map; the event runs after the lock is released.
        DsMutexLock lock;
        CDsMap* map = DsMap_Get(EventMap());
        map->AddNamed("type", nullptr, connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
        map->AddNamed("id", nullptr, serverId);
        map->AddNamed("socket", nullptr, clientId);
        map->AddNamed("port", nullptr, port);
        map->AddNamed("other_port", nullptr, otherPort);
        // A null address becomes the empty string, so `ip` is always a string key.
        map->AddNamed("ip", addressText ? addressText : "", 0);
    }
    Perform(false);
}

void Network_PostConnectResultEvent(int32_t socketId, bool succeeded) {
    // `ip` and `port` come from the socket; an id with no socket gives "" and 0. `socket` and `id`
    // both hold `socketId`.
    klSocket* socket = SlotSocket(socketId);
    {
        DsMutexLock lock;
        CDsMap* map = DsMap_Get(EventMap());
        map->AddNamed("type", nullptr, NETWORK_EVENT_CONNECT_RESULT);
        map->AddNamed("socket", nullptr, socketId);
        map->AddNamed("id", nullptr, socketId);
        map->AddNamed("succeeded", nullptr, succeeded ? 1 : 0);
        map->AddNamed("ip", socket ? socket->addressText.c_str() : "", 0);
        map->AddNamed("port", nullptr, socket ? socket->port : 0);
    }
    Perform(false);
}

void Network_PostDataEvent(int32_t socketId, int32_t buffer, int32_t size) {
    klSocket* socket = SlotSocket(socketId);
    {
        DsMutexLock lock;
        CDsMap* map = DsMap_Get(EventMap());
        map->AddNamed("type", nullptr, NETWORK_EVENT_DATA);
        map->AddNamed("id", nullptr, socketId);
        map->AddNamed("buffer", nullptr, buffer);
        map->AddNamed("size", nullptr, size);
        map->AddNamed("ip", socket ? socket->addressText.c_str() : "", 0);
        map->AddNamed("port", nullptr, socket ? socket->port : 0);
    }
    // Data events run each instance's own object event directly, unlike the connect events.
    Perform(true);
}

void InitNetworkFunctions() {
    // The slots are emptied before any built-in can be called. The last argument to
    // `Code_RegisterBuiltin` matches the number of arguments each function reads.
    for (SSocketSlot& slot : s_slots) slot = SSocketSlot{};
    Code_RegisterBuiltin("network_create_socket", F_NetworkCreateSocket, 1);
    Code_RegisterBuiltin("network_create_socket_ext", F_NetworkCreateSocketExt, 2);
    Code_RegisterBuiltin("network_create_server", F_NetworkCreateServer, 3);
    Code_RegisterBuiltin("network_create_server_raw", F_NetworkCreateServerRaw, 3);
    Code_RegisterBuiltin("network_connect", F_NetworkConnect, 3);
    Code_RegisterBuiltin("network_connect_raw", F_NetworkConnectRaw, 3);
    Code_RegisterBuiltin("network_send_packet", F_NetworkSendPacket, 3);
    Code_RegisterBuiltin("network_send_raw", F_NetworkSendRaw, 3);
    Code_RegisterBuiltin("network_send_broadcast", F_NetworkSendBroadcast, 4);
    Code_RegisterBuiltin("network_send_udp", F_NetworkSendUDP, 5);
    Code_RegisterBuiltin("network_send_udp_raw", F_NetworkSendUDPRaw, 5);
    Code_RegisterBuiltin("network_resolve", F_NetworkResolve, 1);
    Code_RegisterBuiltin("network_destroy", F_NetworkDestroy, 1);
    Code_RegisterBuiltin("network_set_timeout", F_NetworkSetTimeout, 3);
    Code_RegisterBuiltin("network_set_config", F_NetworkSetConfig, 2);
}
