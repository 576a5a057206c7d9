// A listening endpoint: polled once per step, it accepts clients up to its
// limit, runs the connect exchange that tells a runner peer from any other
// program, upgrades WebSocket clients, hands every message on and reports
// connections and disconnections to scripts. Also the login words and texts
// of the exchange, which the client handshakes (klSocket) share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class klSocket;

// The connect text the server sends at once (18 bytes with its NUL) and the
// refusal (6 bytes, no NUL).
extern const char NET_CONNECT_TEXT[18];
extern const char NET_REFUSAL_TEXT[6];
// The four login words every peer of this runner shares: the client answers
// {A, B, 16, 0}, the server replies {C, D, 12}.
constexpr uint32_t NET_LOGIN_WORD_A = 0x4E56524Eu;
constexpr uint32_t NET_LOGIN_WORD_B = 0x1D0C5A17u;
constexpr uint32_t NET_LOGIN_WORD_C = 0x6B3E9C21u;
constexpr uint32_t NET_LOGIN_WORD_D = 0x52A7F04Bu;
constexpr int32_t NET_MAX_SERVER_CLIENTS = 1014;

// What the debugger link plugs in; null hooks do nothing.
struct SNetDebuggerHooks {
    void (*connected)(klSocket* client) = nullptr;
    void (*disconnected)(klSocket* client) = nullptr;
    void (*packet)(klSocket* client, const uint8_t* bytes, int length) = nullptr;
};
extern SNetDebuggerHooks Net_DebuggerHooks;

class klServer {
public:
    explicit klServer(bool raw);
    ~klServer();
    klServer(const klServer&) = delete;
    klServer& operator=(const klServer&) = delete;

    // 0 on success, -1 or the failing call's result otherwise.
    int Open(int32_t type, int32_t port, int32_t maximumClients, bool debugger);
    void SetId(int32_t id);
    void Poll();
    // Takes a client out of the watched set; true when it was there.
    bool RemoveClient(klSocket* socket);
    // False when the message made the server drop the client.
    bool HandleMessage(klSocket* socket, const uint8_t* bytes, int length);

    klSocket* listening = nullptr;
    // Slot 0 is the listening socket; empty slots are null. Visited in order.
    std::vector<klSocket*> clients;
    std::vector<uint8_t> receive;
    int32_t id = -1;
    bool raw = false;
    int32_t type = 0;
    int32_t maximumClients = NET_MAX_SERVER_CLIENTS;
    int32_t clientCount = 0;
    int32_t uses = 0;
    bool doomed = false;

private:
    void PollStream();
    void PollDatagram();
    void AcceptClient();
    void Disconnect(klSocket* client);
    void Refuse(klSocket* client);
    void DropClient(klSocket* client);
    bool UpgradeClient(klSocket* client, const uint8_t* bytes, int length);
};

// The accept value of a WebSocket key: Base64 of the SHA-1 of key + the GUID.
std::string WebSocket_AcceptValue(const std::string& key);
// Checks an upgrade request; the key, or the failure reason in reason.
bool WebSocket_ParseUpgradeRequest(const uint8_t* bytes, int length, std::string* key, const char** reason);
