// The one socket object of the runner: a TCP, UDP or WebSocket client, a
// server's listening socket or a client a server accepted. It owns the
// descriptor and every buffer, and turns received bytes into messages through
// three layers: WebSocket frames, the 12-byte packet header, and delivery to
// scripts as a network data event. Main thread only; descriptors are
// non-blocking and polled once per step.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class klServer;
class DebugConsole;

// Socket types as scripts give them.
constexpr int32_t SOCKET_TCP = 0;
constexpr int32_t SOCKET_UDP = 1;
constexpr int32_t SOCKET_BLUETOOTH = 2;
constexpr int32_t SOCKET_WEBSOCKET = 6;

inline bool Socket_IsStream(int32_t type) { return type == 0 || type == 3 || type == 6; }
inline bool Socket_IsDatagram(int32_t type) { return type == 1 || type == 4 || type == 5; }

// Server-side state of an accepted client.
constexpr int32_t CLIENT_NONE = 0;
constexpr int32_t CLIENT_WAITING_LOGIN = 1;
constexpr int32_t CLIENT_CONNECTED = 2;
constexpr int32_t CLIENT_DISCONNECTED = 3;
constexpr int32_t CLIENT_WAITING_UPGRADE = 4;

// The packet header of non-raw traffic: {magic, 12, payload length}, little-endian.
constexpr uint32_t NET_PACKET_MAGIC = 0xDEADC0DE;
// "-networkdebug": hex dumps of what sockets receive and write.
extern bool Network_DebugFlag;

// A debugger request: {magic, 44, whole length, ...}.
constexpr uint32_t NET_DEBUG_MAGIC = 0xBE11C0DE;
constexpr int32_t NET_PACKET_HEADER_SIZE = 12;
// The largest packet or WebSocket message a peer may send; a frame announcing
// more closes the connection, a packet header announcing more is raw data.
constexpr int64_t NET_MAX_MESSAGE = 16 * 1024 * 1024;

// Receive buffer sizes: sockets made by scripts, clients a server accepted.
constexpr int32_t SOCKET_RECEIVE_SIZE = 65536;
constexpr int32_t SOCKET_ACCEPTED_RECEIVE_SIZE = 4096;

class klSocket {
public:
    // No descriptor yet; the network family is chosen now, once.
    explicit klSocket(int32_t type);
    // Wraps a descriptor from accept; smallReceiveBuffer gives it 4096 bytes.
    klSocket(int descriptor, int32_t type, bool smallReceiveBuffer);
    ~klSocket();
    klSocket(const klSocket&) = delete;
    klSocket& operator=(const klSocket&) = delete;

    void AllocReceiveBuffer(int32_t size);
    // The OS socket of a listening socket: 0, the failing call's result, or -1.
    int CreateSocket();
    // A descriptor of the socket's family for clients: stream (TCP) or datagram (UDP).
    int MakeDescriptor(bool stream);
    int Bind(const void* address, int length);
    int Listen(int backlog);
    int Accept();
    // Sends everything on the descriptor (MSG_NOSIGNAL); the bytes sent or -1.
    int Send(const void* bytes, int length);
    int Recv(void* buffer, int length, int flags);
    int RecvFrom(void* buffer, int length, int flags, std::string* addressText, int32_t* port);
    int BytesAvailable() const;
    int WritePacket(const void* bytes, int length);
    int WriteWebSocketFrame(const void* bytes, int length, bool withHeader);
    // Reads what is available and delivers every complete message: 1 when bytes
    // were read, 0 when none (a server client then counts as disconnected).
    int ReceiveStream(klServer* server);
    void ReceiveDatagrams();
    void DeliverData(int length, const uint8_t* bytes);
    // Waits up to timeoutMs for data (0: one attempt); the message or bytes
    // read go to out. The length, 0 on time-out.
    int ReadSync(int timeoutMs, int wanted, std::vector<uint8_t>& out);
    void GetPeerName();
    void Close();
    // Applies the read and write time-outs (milliseconds) to the descriptor.
    int ApplyTimeouts();

    // Runs one block of received stream bytes through the WebSocket and
    // packet-header layers and hands each packet on (to the server's message
    // handler when given). False when the connection must close (a frame
    // above the maximum size).
    bool ProcessStreamBytes(const uint8_t* bytes, int length, klServer* server);
    // The WebSocket layer alone: each complete message to emit (false from
    // emit stops). False when the connection must close.
    bool DecodeFrames(const uint8_t* bytes, int length, const std::function<bool(const uint8_t*, int)>& emit);

    // ---- addresses, connections, datagrams (klSocketM.cpp) ----------------------
    int Connect(const char* host, int32_t port);
    int SendTo(const char* host, int32_t port, const void* bytes, int length);
    int SendToPacket(const char* host, int32_t port, const void* bytes, int length, bool withHeader);
    int Broadcast(int32_t port, const void* bytes, int length);

    // ---- client handshakes (klServer.cpp) ---------------------------------------
    int ConnectHandshake(const char* host, int32_t port, bool login);
    int HandshakeStep();
    int ReadWebSocketUpgrade(int timeoutMs, bool login);
    void Tick();

    int descriptor = -1;
    int broadcastDescriptor = -1;
    int32_t type = 0;
    int32_t serverState = CLIENT_NONE;
    bool debugger = false;
    bool connectPending = false;
    bool handshakeAfterConnect = false;
    bool loginWanted = false;
    bool handshakeRunning = false;
    bool reliable = false;
    int32_t handshakeState = 0;
    int64_t handshakeClock = 0;
    int64_t connectStart = 0;
    std::vector<uint8_t> receive;  // its size is the receive buffer's size
    std::vector<uint8_t> sendBuffer;
    std::vector<uint8_t> eventCopy;
    std::vector<uint8_t> headerPending;
    std::vector<uint8_t> webSocketPending;
    std::vector<uint8_t> fragment;
    int32_t id = -1;
    std::string addressText;
    int32_t port = 0;
    int32_t otherPort = 0;
    int32_t readTimeout = 120;
    int32_t writeTimeout = 120;
    bool ipv6 = false;
    klServer* server = nullptr;
    // This end belongs to a server (a listening socket or a client it
    // accepted): its WebSocket frames are not masked, also after the server is gone.
    bool serverEnd = false;

    // An event handler may destroy the socket whose message it handles: while
    // the socket is in use its deletion waits for the outermost use to end.
    int32_t uses = 0;
    bool doomed = false;
    uint64_t serial;  // tells a socket from a later one at the same address

private:
    // Frames of a WebSocket socket past the upgrade; every complete message
    // goes to emit. False when the connection must close.
    template <class Emit>
    bool DecodeWebSocket(const uint8_t* bytes, int length, Emit&& emit);
    template <class Emit>
    void SplitPackets(const uint8_t* bytes, int length, Emit&& emit);
    bool HandPacket(const uint8_t* bytes, int length, klServer* server);
};

// Deletes the socket now, or when its outermost use ends.
void Net_ReleaseSocket(klSocket* socket);

// Marks a socket in use for a scope.
class SSocketUse {
public:
    explicit SSocketUse(klSocket* socket) : m_socket(socket) { ++socket->uses; }
    ~SSocketUse() {
        if (--m_socket->uses == 0 && m_socket->doomed) delete m_socket;
    }
    SSocketUse(const SSocketUse&) = delete;
    SSocketUse& operator=(const SSocketUse&) = delete;

private:
    klSocket* m_socket;
};

// One line per 16 bytes: offset, hex bytes, a tab, the printable characters.
void Net_HexDump(DebugConsole* console, const uint8_t* bytes, int length);

// The WebSocket frame (0x82, final binary) the socket writes for a payload of n
// bytes: header bytes into out, 2 to 14. With a mask the key is appended.
int WebSocket_WriteHeader(uint8_t* out, uint64_t n, bool masked, uint32_t key);

// Little-endian words of the wire formats.
inline uint32_t Net_ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void Net_WriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
