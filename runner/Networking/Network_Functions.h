// The networking built-ins, the 64-slot table of sockets, servers and accepted
// clients whose index is the id scripts hold, the per-step poll after Begin
// Step, and the network events (Other 68) with their one kept result map.
#pragma once
#include <cstdint>

class klSocket;
class klServer;

constexpr int32_t NETWORK_SLOTS = 64;
constexpr int32_t NETWORK_EVENT_CONNECT = 1;
constexpr int32_t NETWORK_EVENT_DISCONNECT = 2;
constexpr int32_t NETWORK_EVENT_DATA = 3;
constexpr int32_t NETWORK_EVENT_CONNECT_RESULT = 4;

struct SSocketSlot {
    bool used = false;
    bool serverClient = false;
    klSocket* socket = nullptr;
    klServer* server = nullptr;
};

// Network settings: the connect time-out (ms) and non-blocking mode.
int32_t Network_ConnectTimeout();
bool Network_NonBlocking();

// Empties the slots and registers the built-ins.
void InitNetworkFunctions();
void Network_Process();
void Network_PollServers();
int32_t Network_AllocSocketSlot();
SSocketSlot* Network_Slot(int32_t id);
void Network_DestroySocket(int32_t id);
int32_t Network_RemoveSocket(klSocket* socket);
void Network_DestroyAll();
void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* addressText, bool connected);
void Network_PostConnectResultEvent(int32_t socketId, bool succeeded);
void Network_PostDataEvent(int32_t socketId, int32_t buffer, int32_t size);
// network_send_udp_raw's work (also the reliable layer's road): bytes sent or negative.
int Network_SendUDPRaw(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size);
// The kept event map's id, -1 before the first event.
int32_t Network_EventMap();
