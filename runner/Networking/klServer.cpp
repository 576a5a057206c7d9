// Servers (accept, refuse, the connect exchange, the server-side WebSocket
// upgrade, disconnections) and the client side of the same exchange: the
// synchronous and the step-driven connect handshakes.
#include "Networking/klServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "Base/Base64.h"
#include "Networking/Network_Functions.h"
#include "Networking/klSocket.h"
#include "Networking/klSocketM.h"
#include "Platform/DebugConsole.h"
#include "Platform/Timing.h"
#include "Support/Support_Digest.h"

// The connect text goes out with its trailing NUL, so sizeof gives 18 and IsConnectText compares
// all 18 bytes. The refusal array is brace-initialised with no NUL, so exactly 6 bytes are sent.
const char NET_CONNECT_TEXT[18] = "VN:Kadrel-Connect";
const char NET_REFUSAL_TEXT[6] = {'V', 'N', ':', 'B', 'Y', 'E'};
// Every call site checks each hook pointer for null before calling it, so a default-constructed
// set of hooks makes debugger events do nothing.
SNetDebuggerHooks Net_DebuggerHooks;

namespace {

// The time allowed for each synchronous handshake read. The readers compare clock differences
// against this value times 1000.
constexpr int kHandshakeReadMs = 5000;
// Appended to the client's key before hashing. Both ends must use the same text, or the accept
// value the server returns will not be the one the client expects.
constexpr const char* kWebSocketGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// The 16-byte answer a client sends after it sees the connect text: two login words, the length 16
// and a zero word. The server's CLIENT_WAITING_LOGIN check looks only at the first three words.
void LoginAnswer(uint8_t out[16]) {
    Net_WriteU32(out, NET_LOGIN_WORD_A);
    Net_WriteU32(out + 4, NET_LOGIN_WORD_B);
    Net_WriteU32(out + 8, 16);
    Net_WriteU32(out + 12, 0);
}

// The 12-byte reply the server sends once the answer checks out: two other login words and the
// length 12.
void LoginReply(uint8_t out[12]) {
    Net_WriteU32(out, NET_LOGIN_WORD_C);
    Net_WriteU32(out + 4, NET_LOGIN_WORD_D);
    Net_WriteU32(out + 8, 12);
}

// Longer input passes as long as its first 12 bytes match. A short read, such as 8 bytes left
// after a time-out, fails.
bool IsLoginReply(const std::vector<uint8_t>& bytes) {
    uint8_t reply[12];
    LoginReply(reply);
    return bytes.size() >= 12 && memcmp(bytes.data(), reply, 12) == 0;
}

// Unlike the reply check, the length must be exactly 18 bytes, so a read that also pulled in later
// bytes fails.
bool IsConnectText(const std::vector<uint8_t>& bytes) {
    return bytes.size() == sizeof NET_CONNECT_TEXT && memcmp(bytes.data(), NET_CONNECT_TEXT, sizeof NET_CONNECT_TEXT) == 0;
}

// Sends bytes as this socket's protocol wants them: a frame without header on
// WebSocket, else as they are.
int SendPlain(klSocket* socket, const void* bytes, int length) {
    if (socket->type == SOCKET_WEBSOCKET) return socket->WriteWebSocketFrame(bytes, length, false);
    return socket->Send(bytes, length);
}

// Builds the client's upgrade request. The 16-byte nonce is two clock readings spread low byte
// first. Base64 of 16 bytes is 24 characters plus the NUL, hence key[25].
std::string UpgradeRequest() {
    uint8_t nonce[16];
    const uint64_t first = uint64_t(Timing_Time()), second = uint64_t(Timing_Time());
    for (int i = 0; i < 8; ++i) {
        nonce[i] = uint8_t(first >> (8 * i));
        nonce[8 + i] = uint8_t(second >> (8 * i));
    }
    char key[25];
    Base64Encode(nonce, sizeof nonce, key);
    return std::string("GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: ") + key +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

}  // namespace

// ---- WebSocket upgrade texts -------------------------------------------------------------

std::string WebSocket_AcceptValue(const std::string& key) {
    SHA1Context sha;
    sha.Reset();
    sha.Input(key.data(), key.size());
    sha.Input(kWebSocketGuid, strlen(kWebSocketGuid));
    uint8_t digest[20] = {};
    if (sha.Result())
        for (int i = 0; i < 20; ++i) digest[i] = uint8_t(sha.digest[i / 4] >> (24 - 8 * (i % 4)));
    // 20 bytes encode to 28 Base64 characters, plus the NUL.
    char text[29];
    Base64Encode(digest, sizeof digest, text);
    return text;
}

// Scans the request line by line. Lines without a colon, such as the request line and the blank
// line, are skipped. Header names are matched exactly and case-sensitively. A bad Connection or
// Upgrade value returns at once, before later lines are read. A repeated Sec-WebSocket-Key keeps
// the last value.
bool WebSocket_ParseUpgradeRequest(const uint8_t* bytes, int length, std::string* key, const char** reason) {
    // Only the first three bytes are compared with "GET", but at least 4 bytes are required.
    if (length < 4 || memcmp(bytes, "GET", 3) != 0) {
        *reason = "first packet isn't a HTTP request";
        return false;
    }
    bool haveKey = false, haveConnection = false, haveUpgrade = false;
    int at = 0;
    while (at < length) {
        int end = at;
        while (end < length && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const std::string line(reinterpret_cast<const char*>(bytes) + at, size_t(end - at));
        at = end;
        // Consuming one CR and then one LF handles both CRLF and a bare LF. A CR followed by
        // another CR yields an empty line, which has no colon and is skipped.
        if (at < length && bytes[at] == '\r') ++at;
        if (at < length && bytes[at] == '\n') ++at;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(0, colon);
        // The value starts two characters after the colon; a line that ends
        // sooner has an empty value.
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        if (name == "Sec-WebSocket-Key") {
            *key = value;
            haveKey = true;
        } else if (name == "Connection") {
            haveConnection = true;
            // A substring test, so a value such as "keep-alive, Upgrade" passes.
            if (value.find("Upgrade") == std::string::npos) {
                *reason = "'Connection' does not contain 'Upgrade'";
                return false;
            }
        } else if (name == "Upgrade") {
            haveUpgrade = true;
            // rfind with position 0 is a prefix test: "websocket" passes, while "WebSocket" fails.
            if (value.rfind("websocket", 0) != 0) {
                *reason = "'Upgrade' is not 'websocket'";
                return false;
            }
        }
    }
    // Missing headers are checked in the order key, Connection, Upgrade. Only the first missing
    // one is named in the reason.
    if (!haveKey) *reason = "'Sec-WebSocket-Key' was not sent";
    else if (!haveConnection) *reason = "'Connection' was not sent";
    else if (!haveUpgrade) *reason = "'Upgrade' was not sent";
    else return true;
    return false;
}

// ---- the server ----------------------------------------------------------------------------

klServer::klServer(bool isRaw) : raw(isRaw) {}

klServer::~klServer() {
    // Debugger clients have no slot in the socket table: the server owns them.
    for (size_t i = 1; i < clients.size(); ++i)
        if (clients[i] && clients[i]->debugger) Net_ReleaseSocket(clients[i]);
    // Non-debugger clients are not deleted here; they belong to the socket table. The listening
    // socket, kept in slot 0, is deleted directly below.
    clients.clear();
    delete listening;
    listening = nullptr;
}

// Creates the listening socket and binds it to the any-address of its family. A stream socket then
// listens; a datagram socket gets a receive buffer instead. Only after that does slot 0 of clients
// hold the listening socket. Returns -1 for a rejected type or a failed create, otherwise the
// result of the failing call.
int klServer::Open(int32_t socketType, int32_t serverPort, int32_t maximum, bool debugger) {
    // Types outside 0..6, and Bluetooth, are rejected before anything is allocated.
    if (socketType == SOCKET_BLUETOOTH || socketType > 6 || socketType < 0) return -1;
    type = socketType;
    maximumClients = maximum;
    listening = new klSocket(socketType);
    listening->debugger = debugger;
    listening->server = this;
    // Marking the socket as the server end makes WebSocket frames written through it unmasked.
    listening->serverEnd = true;
    if (listening->CreateSocket() != 0) {
        g_pDebugConsole->Output("Error: Can't open main server socket\n");
        delete listening;
        listening = nullptr;
        return -1;
    }
    int r;
    // The address family follows the socket's ipv6 flag. CreateSocket turns V6ONLY off, so an IPv6
    // listener also takes IPv4 peers.
    if (listening->ipv6) {
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(uint16_t(serverPort));
        r = listening->Bind(&any, sizeof any);
    } else {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(uint16_t(serverPort));
        r = listening->Bind(&any, sizeof any);
    }
    // On a bind or listen failure, clients stays empty, so PollStream finds nothing to watch.
    if (r != 0) {
        g_pDebugConsole->Output("cannot bind port \n");
        return r;
    }
    if (Socket_IsDatagram(socketType)) {
        listening->AllocReceiveBuffer(SOCKET_RECEIVE_SIZE);
    } else if ((r = listening->Listen(5)) != 0) {
        g_pDebugConsole->Output("cannot listen on selected port\n");
        return r;
    }
    // Port 0 asks the system for a free one: the socket's port is the one it chose.
    listening->port = serverPort != 0 ? serverPort : Net_BoundPort(listening->descriptor);
    // From here on, slot 0 is the listening socket, and clients take slots from 1 upward.
    clients.assign(1, listening);
    receive.assign(SOCKET_RECEIVE_SIZE, 0);
    return 0;
}

// The listening socket carries the same id, so events raised through it name this server.
void klServer::SetId(int32_t serverId) {
    id = serverId;
    if (listening) listening->id = serverId;
}

// Clears the slot rather than erasing it, so other clients keep their slot indexes while
// PollStream walks the list. Slot 0 is never searched. clientCount drops only when the socket was
// found.
bool klServer::RemoveClient(klSocket* socket) {
    for (size_t i = 1; i < clients.size(); ++i)
        if (clients[i] == socket) {
            clients[i] = nullptr;
            --clientCount;
            return true;
        }
    return false;
}

void klServer::Poll() {
    if (!listening || listening->descriptor < 0) return;
    if (Socket_IsDatagram(type))
        PollDatagram();
    else
        PollStream();
}

// Checks for input with a zero-wait poll. It then drains datagrams until a read returns less than
// 1 byte, the handler refuses, or the server is doomed. The sender's address and port are written
// into the listening socket before each HandleMessage call, so the handler sees where this
// datagram came from.
void klServer::PollDatagram() {
    pollfd in{listening->descriptor, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return;
    // Holding a use on the listening socket means a release during delivery only marks it doomed
    // instead of deleting it mid-loop.
    SSocketUse use(listening);
    for (;;) {
        const int available = listening->BytesAvailable();
        // The buffer grows by 32768 when FIONREAD reports more bytes than it holds.
        if (int(receive.size()) < available) receive.resize(receive.size() + 32768);
        std::string from;
        int32_t fromPort = 0;
        const int got = listening->RecvFrom(receive.data(), int(receive.size()), MSG_DONTWAIT, &from, &fromPort);
        if (got < 1) break;
        listening->addressText = from;
        listening->port = fromPort;
        listening->otherPort = fromPort;
        // Delivery works on a copy, so a handler that polls again and refills receive does not
        // change these bytes.
        const std::vector<uint8_t> datagram(receive.begin(), receive.begin() + got);
        if (!HandleMessage(listening, datagram.data(), got) || doomed) break;
    }
}

// Builds one pollfd per occupied slot, remembering its socket and serial. It then polls with zero
// wait and visits ready entries in slot order. Readiness on slot 0 means a pending connection.
// Other slots are read through ReceiveStream, and a result of 0 on a socket that is not doomed
// counts as a disconnect.
void klServer::PollStream() {
    // Visited in slot order; a slot is read only while it still holds the
    // socket it held when the poll began.
    struct SWatched {
        size_t slot;
        klSocket* socket;
        uint64_t serial;
    };
    std::vector<pollfd> fds;
    std::vector<SWatched> watched;
    for (size_t i = 0; i < clients.size(); ++i)
        if (clients[i] && clients[i]->descriptor >= 0) {
            fds.push_back({clients[i]->descriptor, POLLIN, 0});
            watched.push_back({i, clients[i], clients[i]->serial});
        }
    if (fds.empty() || poll(fds.data(), nfds_t(fds.size()), 0) <= 0) return;
    for (size_t k = 0; k < fds.size() && !doomed; ++k) {
        if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const SWatched& w = watched[k];
        // A handler run for an earlier entry can empty, replace or refill a slot. Comparing both
        // the pointer and the serial skips any slot whose socket changed since the poll, including
        // a new socket created at the same address.
        if (w.slot >= clients.size() || clients[w.slot] != w.socket || w.socket->serial != w.serial) continue;
        if (w.slot == 0) {
            AcceptClient();
            continue;
        }
        klSocket* client = w.socket;
        int got;
        bool gone;
        {
            // The use keeps the client alive through delivery. doomed is read inside the scope
            // because the last use may delete a doomed socket.
            SSocketUse use(client);
            got = client->ReceiveStream(this);
            gone = client->doomed;
        }
        // ReceiveStream returns 0 in two cases: nothing was read from a readable socket, as when
        // the peer closed, or a frame was too large. Both end in Disconnect.
        if (!gone && got == 0 && !doomed) Disconnect(client);
    }
}

void klServer::Disconnect(klSocket* client) {
    g_pDebugConsole->Output("Client(%d) Disconnected: %s\n", client->id, client->addressText.c_str());
    // The values the event needs are copied before the socket is closed and handed away.
    const int32_t clientPort = client->port, clientOtherPort = client->otherPort, formerId = client->id;
    const std::string text = client->addressText;
    const int32_t state = client->serverState;
    if (client->debugger && Net_DebuggerHooks.disconnected) Net_DebuggerHooks.disconnected(client);
    RemoveClient(client);
    client->Close();
    client->serverState = CLIENT_DISCONNECTED;
    // Debugger clients are released here and post no event. Other clients leave the socket table.
    if (client->debugger) {
        Net_ReleaseSocket(client);
        return;
    }
    Network_RemoveSocket(client);
    // Only states ordered above CLIENT_WAITING_LOGIN post the disconnect event, so a client that
    // never finished the exchange leaves silently.
    if (state > CLIENT_WAITING_LOGIN)
        Network_PostConnectEvent(id, formerId, clientPort, clientOtherPort, text.c_str(), false);
}

// The refused socket never entered clients or the socket table, so it is closed and deleted here
// after the 6-byte refusal.
void klServer::Refuse(klSocket* client) {
    client->GetPeerName();
    g_pDebugConsole->Output("Client Refused: %s\n", client->addressText.c_str());
    if (client->Send(NET_REFUSAL_TEXT, sizeof NET_REFUSAL_TEXT) != int(sizeof NET_REFUSAL_TEXT))
        g_pDebugConsole->Output("send error\n");
    client->Close();
    delete client;
}

void klServer::AcceptClient() {
    const int fd = listening->Accept();
    if (fd < 0) return;
    auto* client = new klSocket(fd, type, true);
    client->server = this;
    client->serverEnd = true;
    // The limit is checked before any table slot is taken. Refuse deletes the socket.
    if (clientCount >= maximumClients) return Refuse(client);
    int32_t slot = -1;
    // Clients of a debugger server get id -1 and stay out of the socket table. Other clients take
    // a table slot, whose index becomes their id.
    if (listening->debugger) {
        client->debugger = true;
        client->id = -1;
    } else {
        slot = Network_AllocSocketSlot();
        if (slot < 0) return Refuse(client);
        SSocketSlot* entry = Network_Slot(slot);
        entry->socket = client;
        entry->serverClient = true;
        client->id = slot;
    }
    ++clientCount;
    // Reuses the first null slot from 1 upward, or appends. For example, clients {L, A, null, C}
    // puts the new client in slot 2.
    size_t free = 1;
    while (free < clients.size() && clients[free]) ++free;
    if (free == clients.size())
        clients.push_back(client);
    else
        clients[free] = client;
    client->GetPeerName();
    g_pDebugConsole->Output("Client(%d) Connected: %s\n", client->id, client->addressText.c_str());
    // port records the server's listening port, while otherPort, set by GetPeerName, is the
    // peer's.
    client->port = listening->port;
    // Non-raw stream clients get the connect text at once and wait for the login answer. WebSocket
    // clients get it only after UpgradeClient. Raw stream clients count as connected straight
    // away.
    if (!raw && type != SOCKET_WEBSOCKET) {
        client->serverState = CLIENT_WAITING_LOGIN;
        if (client->Send(NET_CONNECT_TEXT, sizeof NET_CONNECT_TEXT) != int(sizeof NET_CONNECT_TEXT))
            g_pDebugConsole->Output("send error\n");
    }
    if (type == SOCKET_WEBSOCKET) {
        client->serverState = CLIENT_WAITING_UPGRADE;
    } else if (raw) {
        client->serverState = CLIENT_CONNECTED;
        Network_PostConnectEvent(id, client->id, client->port, client->otherPort, client->addressText.c_str(), true);
    }
}

// Unlike Disconnect, this posts no disconnect event and calls no debugger hook. It is used when a
// client fails the exchange.
void klServer::DropClient(klSocket* client) {
    RemoveClient(client);
    client->serverState = CLIENT_DISCONNECTED;
    if (client->debugger)
        Net_ReleaseSocket(client);
    else
        Network_RemoveSocket(client);
}

bool klServer::UpgradeClient(klSocket* client, const uint8_t* bytes, int length) {
    std::string key;
    const char* reason = "";
    if (!WebSocket_ParseUpgradeRequest(bytes, length, &key, &reason)) {
        if (length < 4 || memcmp(bytes, "GET", 3) != 0) {
            std::string dump = "Request data:";
            char one[8];
            for (int i = 0; i < length; ++i) {
                // Bytes 0x20..0x7F are shown as characters and others as two hex digits. one[8]
                // fits " %02x" plus the NUL.
                if (bytes[i] >= 0x20 && bytes[i] <= 0x7F)
                    snprintf(one, sizeof one, " %c", bytes[i]);
                else
                    snprintf(one, sizeof one, " %02x", bytes[i]);
                dump += one;
            }
            g_pDebugConsole->Output("%s\n", dump.c_str());
        }
        g_pDebugConsole->Output("Socket(%d): WS handshake failed (%s).\n", client->id, reason);
        DropClient(client);
        return false;
    }
    const std::string response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: " + WebSocket_AcceptValue(key) + "\r\n\r\n";
    // After the 101 response, raw servers report the connection at once. Non-raw servers send the
    // connect text inside a frame and wait for the login answer, which will also arrive in frames.
    client->Send(response.data(), int(response.size()));
    g_pDebugConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->id);
    if (raw) {
        client->serverState = CLIENT_CONNECTED;
        Network_PostConnectEvent(id, client->id, client->port, client->otherPort, client->addressText.c_str(), true);
    } else {
        client->serverState = CLIENT_WAITING_LOGIN;
        client->WriteWebSocketFrame(NET_CONNECT_TEXT, sizeof NET_CONNECT_TEXT, false);
    }
    return !client->doomed;
}

bool klServer::HandleMessage(klSocket* client, const uint8_t* bytes, int length) {
    // Datagram servers deliver every message without parsing. Stream servers route each message by
    // the client's serverState.
    if (Socket_IsDatagram(type)) {
        client->DeliverData(length, bytes);
        return !client->doomed;
    }
    switch (client->serverState) {
        case CLIENT_WAITING_LOGIN: {
            // An answer too short to hold the three words fails like a wrong one.
            if (length < 12 || Net_ReadU32(bytes) != NET_LOGIN_WORD_A || Net_ReadU32(bytes + 4) != NET_LOGIN_WORD_B ||
                Net_ReadU32(bytes + 8) != 16) {
                g_pDebugConsole->Output("ERROR: login failed\n");
                DropClient(client);
                return false;
            }
            uint8_t reply[12];
            LoginReply(reply);
            // On WebSocket the reply goes out as a frame without the packet header. On a plain
            // stream it goes out as bare bytes.
            SendPlain(client, reply, sizeof reply);
            client->serverState = CLIENT_CONNECTED;
            if (client->debugger) {
                if (Net_DebuggerHooks.connected) Net_DebuggerHooks.connected(client);
            } else {
                Network_PostConnectEvent(id, client->id, client->port, client->otherPort, client->addressText.c_str(), true);
            }
            return !client->doomed;
        }
        case CLIENT_WAITING_UPGRADE:
            return UpgradeClient(client, bytes, length);
        case CLIENT_CONNECTED:
            // A debugger client's message that starts with the debug magic and 44 goes to the
            // packet hook. Everything else is delivered as data.
            if (client->debugger && length >= 8 && Net_ReadU32(bytes) == NET_DEBUG_MAGIC && Net_ReadU32(bytes + 4) == 44) {
                if (Net_DebuggerHooks.packet) Net_DebuggerHooks.packet(client, bytes, length);
                return !client->doomed;
            }
            client->DeliverData(length, bytes);
            return !client->doomed;
        // Messages in any other state are ignored, and polling goes on.
        default:
            return true;
    }
}

// ---- client handshakes ------------------------------------------------------------------

int klSocket::ConnectHandshake(const char* host, int32_t connectPort, bool login) {
    // In non-blocking mode only the wish is stored, and Tick runs HandshakeStep once the connect
    // completes. In blocking mode, a WebSocket socket first upgrades. A result of 2 means the
    // connect text arrived with the 101 and the answer was already sent, so step 1 is skipped. The
    // remaining steps read the 18-byte text, send the 16-byte answer and read the 12-byte reply.
    const int r = Connect(host, connectPort);
    if (r != 0) return r;
    if (Network_NonBlocking()) {
        handshakeAfterConnect = true;
        loginWanted = login;
        return 0;
    }
    bool answered = false;
    if (type == SOCKET_WEBSOCKET) {
        const std::string request = UpgradeRequest();
        Send(request.data(), int(request.size()));
        const int upgraded = ReadWebSocketUpgrade(kHandshakeReadMs, login);
        if (upgraded == 0) {
            g_pDebugConsole->Output("Socket(%d): synchronous WebSocket handshake failed.\n", id);
            return -1;
        }
        g_pDebugConsole->Output("Socket(%d): synchronous WebSocket handshake completed.\n", id);
        answered = upgraded == 2;
    }
    // Without login, the socket is ready once it is connected and, for WebSocket, upgraded.
    if (!login) return 0;
    std::vector<uint8_t> got;
    if (!answered) {
        // ReadSync returns once 18 bytes arrive or time runs out. IsConnectText then rejects
        // anything that is not exactly the 18 expected bytes.
        ReadSync(kHandshakeReadMs, sizeof NET_CONNECT_TEXT, got);
        if (!IsConnectText(got)) {
            g_pDebugConsole->Output("Socket(%d): synchronous handshake step 1 failed.\n", id);
            Close();
            return -1;
        }
        uint8_t answer[16];
        LoginAnswer(answer);
        SendPlain(this, answer, sizeof answer);
    }
    g_pDebugConsole->Output("Socket(%d): synchronous handshake step 1 completed.\n", id);
    ReadSync(kHandshakeReadMs, 12, got);
    if (!IsLoginReply(got)) {
        g_pDebugConsole->Output("Socket(%d): synchronous handshake step 2 failed.\n", id);
        Close();
        return -1;
    }
    g_pDebugConsole->Output("Socket(%d): synchronous handshake step 2 completed.\n", id);
    return 0;
}

// Returns 0 on failure, with the socket closed. It returns 1 when upgraded but the connect text is
// still to come, or when no login is wanted. It returns 2 when the connect text came in the same
// read and the answer frame was sent.
int klSocket::ReadWebSocketUpgrade(int timeoutMs, bool login) {
    std::vector<uint8_t> got;
    serverState = CLIENT_WAITING_UPGRADE;  // no frame decoding while the response is read
    const int wanted = 65536;
    {
        // The response arrives as one block: read what is there within the time.
        const int64_t start = Timing_Time();
        for (;;) {
            const int available = BytesAvailable();
            if (available > 0) {
                got.resize(size_t(std::min(available, wanted)));
                const int n = Recv(got.data(), int(got.size()), 0);
                got.resize(size_t(std::max(n, 0)));
                if (!got.empty()) break;
            }
            // A timeoutMs of 0 makes this a single attempt. While waiting, the servers keep being
            // polled, so this blocking read does not stall them.
            if (timeoutMs <= 0 || descriptor < 0 || Timing_Time() - start > int64_t(timeoutMs) * 1000) break;
            Network_PollServers();
            pollfd in{descriptor, POLLIN, 0};
            poll(&in, 1, 1);
        }
    }
    serverState = CLIENT_NONE;
    // Anything that does not start with the 12-byte "HTTP/1.1 101" status line counts as a
    // refusal.
    if (got.size() <= 11 || memcmp(got.data(), "HTTP/1.1 101", 12) != 0) {
        Close();
        return 0;
    }
    const char* blank = "\r\n\r\n";
    auto end = std::search(got.begin(), got.end(), blank, blank + 4);
    // When no blank line is found, 1 is returned without looking for frames.
    if (end == got.end()) return 1;
    // rest is the index just past the headers. For example, a blank line found at offset 125 gives
    // rest = 129.
    const size_t rest = size_t(end - got.begin()) + 4;
    std::vector<uint8_t> first;
    bool have = false;
    if (rest < got.size()) {
        SSocketUse use(this);
        // Frames that arrived with the response are decoded now. With login, the first message is
        // kept as the connect-text candidate, and later ones are delivered as data.
        const bool keep = DecodeFrames(got.data() + rest, int(got.size() - rest), [&](const uint8_t* m, int n) {
            if (login && !have) {
                first.assign(m, m + n);
                have = true;
            } else {
                DeliverData(n, m);
            }
            return !doomed;
        });
        if (!keep || doomed) return 0;
    }
    if (!login) return 1;
    if (!have) {
        // Step-driven handshakes wait for the connect text in their next state.
        if (timeoutMs <= 0) return 1;
        ReadSync(timeoutMs, sizeof NET_CONNECT_TEXT, first);
    }
    if (!IsConnectText(first)) {
        Close();
        return 0;
    }
    uint8_t answer[16];
    LoginAnswer(answer);
    // The answer goes out as a frame without the packet header, which is what the server's
    // CLIENT_WAITING_LOGIN check reads.
    WriteWebSocketFrame(answer, sizeof answer, false);
    return 2;
}

// Returns 1 when it should be called again, 2 when done and 0 on failure, with the socket closed.
// The states are 0 (start), 4 (waiting for the 101), 1 (waiting for the connect text) and 3
// (waiting for the login reply). enter restarts the clock, so each state has its own full
// time-out.
int klSocket::HandshakeStep() {
    const int64_t now = Timing_Time();
    // The timeout from Network_ConnectTimeout is scaled by 1000 to match the clock units.
    const bool expired = now - handshakeClock > int64_t(Network_ConnectTimeout()) * 1000;
    auto enter = [&](int32_t state) {
        handshakeState = state;
        handshakeClock = Timing_Time();
    };
    auto fail = [&]() {
        Close();
        return 0;
    };
    // A message of the wanted size: raw bytes on a stream, one frame's payload on WebSocket.
    auto take = [&](int need, std::vector<uint8_t>& out) -> bool {
        const int available = BytesAvailable();
        g_pDebugConsole->Output(need == 18 ? "Socket(%d): Waiting for handshake step 1 (have %d, need %d)\n"
                                           : "Socket(%d): Waiting for handshake step 2 (have %d, need %d)\n",
                                id, available, need);
        // On WebSocket, ReadSync with time 0 reads once and yields the first whole frame. On a
        // plain stream nothing is read until all the needed bytes are there, so a partial message
        // stays queued in the kernel.
        if (type == SOCKET_WEBSOCKET) return ReadSync(0, need, out) > 0;
        if (available < need) return false;
        out.resize(size_t(need));
        return Recv(out.data(), need, 0) == need;
    };
    std::vector<uint8_t> got;
    switch (handshakeState) {
        case 0:
            if (type == SOCKET_WEBSOCKET) {
                g_pDebugConsole->Output("Starting WebSocket handshake for socket(%d) at t=%lld\n", id, (long long)now);
                const std::string request = UpgradeRequest();
                Send(request.data(), int(request.size()));
                enter(4);
                return 1;
            }
            if (!loginWanted) return 2;
            g_pDebugConsole->Output("Starting VRS handshake for socket(%d) at t=%lld\n", id, (long long)now);
            enter(1);
            return 1;
        case 1:
            if (!take(18, got)) {
                if (!expired) return 1;
                g_pDebugConsole->Output("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", id,
                                        (long long)handshakeClock, (long long)now);
                return fail();
            }
            if (!IsConnectText(got)) {
                g_pDebugConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", id);
                return fail();
            }
            {
                uint8_t answer[16];
                LoginAnswer(answer);
                SendPlain(this, answer, sizeof answer);
            }
            g_pDebugConsole->Output("Socket(%d): Handshake step 1 completed.\n", id);
            enter(3);
            return 1;
        case 3:
            if (!take(12, got)) {
                if (!expired) return 1;
                g_pDebugConsole->Output("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", id,
                                        (long long)handshakeClock, (long long)now);
                return fail();
            }
            if (!IsLoginReply(got)) {
                g_pDebugConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", id);
                return fail();
            }
            g_pDebugConsole->Output("Socket(%d): Handshake completed.\n", id);
            return 2;
        case 4: {
            const int available = BytesAvailable();
            g_pDebugConsole->Output("Socket(%d): Waiting for websocket handshake (have %d, need %d)\n", id, available, 13);
            // Reading waits until more than the 12-byte status line is available.
            if (available < 13) {
                if (!expired) return 1;
                g_pDebugConsole->Output("Socket(%d): WebSocket handshake expired (start=%lld, now=%lld).\n", id,
                                        (long long)handshakeClock, (long long)now);
                return fail();
            }
            // Time 0 tells ReadWebSocketUpgrade not to wait for the connect text. A result of 1
            // with login wanted leads to state 1.
            const int upgraded = ReadWebSocketUpgrade(0, loginWanted);
            if (upgraded == 0) return fail();
            g_pDebugConsole->Output("Socket(%d): WebSocket handshake completed.\n", id);
            if (!loginWanted) return 2;
            if (upgraded == 2) {
                g_pDebugConsole->Output("Socket(%d): Handshake step 1 completed (was after WS handshake).\n", id);
                enter(3);
            } else {
                enter(1);
            }
            return 1;
        }
        // Any unknown state fails.
        default:
            return fail();
    }
}

// While a non-blocking connect is pending, a zero-wait poll for writability plus SO_ERROR tells
// success from refusal. Success either starts the handshake machine or posts the result at once.
// After that, each Tick runs one HandshakeStep until it stops returning 1.
void klSocket::Tick() {
    if (connectPending) {
        pollfd out{descriptor, POLLOUT, 0};
        const bool writable = descriptor >= 0 && poll(&out, 1, 0) > 0 && (out.revents & (POLLOUT | POLLERR | POLLHUP));
        int error = 0;
        if (writable) {
            socklen_t length = sizeof error;
            getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
        }
        if (writable && error == 0) {
            connectPending = false;
            if (handshakeAfterConnect) {
                handshakeAfterConnect = false;
                handshakeState = 0;
                handshakeClock = Timing_Time();
                handshakeRunning = true;
            } else {
                Network_PostConnectResultEvent(id, true);
                return;
            }
        } else if ((writable && error != 0) || descriptor < 0 ||
                   Timing_Time() - connectStart > int64_t(Network_ConnectTimeout()) * 1000) {
            // A refused connect fails at once; a silent one at the time-out.
            connectPending = false;
            handshakeAfterConnect = false;
            Close();
            Network_PostConnectResultEvent(id, false);
            return;
        } else {
            return;
        }
    }
    if (handshakeRunning) {
        const int step = HandshakeStep();
        if (step == 1) return;
        handshakeRunning = false;
        // The result event reports success only for step 2. A 0 means HandshakeStep has already
        // closed the socket.
        Network_PostConnectResultEvent(id, step == 2);
    }
}
